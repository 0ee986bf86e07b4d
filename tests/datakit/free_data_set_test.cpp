/*
 * Builds the complete free data set from its text and picture sources and checks the result as the
 * game would read it: file sizes, archives and packs, battle maps, interface pictures, the
 * strategy map, the splash picture and the sound effects. The set is built once and shared through
 * FreeSet, and File looks up a single image by name. The last two tests build again, to show that
 * the output is repeatable, that unchanged files are not rewritten and that an error names its
 * source.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "datakit/battle_files.h"
#include "datakit/free_data_set.h"
#include "datakit/interface_pictures.h"
#include "datakit/sound_effects.h"
#include "datakit/splash_picture.h"
#include "datakit/strategy_map.h"
#include "platform/archive.h"
#include "platform/files.h"
#include "platform/music.h"
#include "platform/pack.h"
#include "support/temp_dirs.h"
#include "world/cities.h"

namespace {

const std::vector<DataFileImage>& FreeSet()
{
    // Built on the first call and kept for the rest of the run, because several tests read it. A
    // failed build is reported in whichever test asks first, and the others then work on what was
    // left in the list.
    static const std::vector<DataFileImage> files = [] {
        std::vector<DataFileImage> out;
        std::string error;
        EXPECT_TRUE(BuildFreeDataSet(HESHUAN_SOURCE_DIR "/data", &out, &error)) << error;
        return out;
    }();
    return files;
}

const std::vector<uint8_t>& File(const std::string& name)
{
    // A missing file counts as a failure but still gives the caller a valid, empty vector. Both
    // this and the found bytes live in static storage, so the reference may be kept.
    static const std::vector<uint8_t> none;
    for (const DataFileImage& f : FreeSet())
        if (f.name == name) return f.bytes;
    ADD_FAILURE() << name << " is not in the set";
    return none;
}

TEST(FreeDataSet, HoldsEveryFileAtTheSizeTheGameReads)
{
    const std::map<std::string, size_t> sizes = {
        {"QUILMOR.HN", 307200},     {"BTNGRP.HN", 44864},   {"GRAPH.HN", 19312},    {"MAINWIN.HN", 41344},
        {"CALC.HN", 28096},         {"MAPANM.HN", 22336},   {"FONT.HN", 2944},      {"MAP256.HN", 473600},
        {"MAINMAP.HN", 236800},     {"PAL256.HN", 2556},    {"FMAP.HN", 64800},     {"NBDATA.HN", 6900},
        {"KAODATA.HN", 783 * 1920}, {"HANIME.HN", 124288},  {"PRE_END.HN", 256000}, {"LOGO.HN", 30356},
        {"HUNIT.HN", 32384},        {"HENV.HN", 30720},     {"IKKIHAI.HN", 309184}, {"IKKI1.HN", 109536},
        {"IKKI2.HN", 109536},       {"BUDOUKAI.HN", 52704},
    };
    for (const auto& [name, size] : sizes) EXPECT_EQ(File(name).size(), size) << name;
    // The containers: the scenario and appearing-officer archives, the battle packs.
    for (const char* name : {"SNDATA.HN", "TAIKI.HN"}) {
        IndexedArchive archive;
        const std::vector<uint8_t>& bytes = File(name);
        ASSERT_EQ(OpenIndexedArchiveFromBytes(&archive, bytes.data(), static_cast<uint32_t>(bytes.size())), 1) << name;
        EXPECT_EQ(archive.count, 7u) << name;
        CloseIndexedArchive(&archive);
    }
    // This one is a pack and not an indexed archive, so it goes through the pack reader; being
    // able to size block 0 is all that is asked of it.
    DataFile messages;
    const std::vector<uint8_t>& bytes = File("MESSAGE.HN");
    ASSERT_EQ(OpenDataFileFromBytes(&messages, bytes.data(), static_cast<uint32_t>(bytes.size())), 1);
    uint32_t size = 0;
    EXPECT_EQ(GetPackEntrySize(&messages, 0, &size), 1) << "MESSAGE.HN holds block 0";
    ReleaseDataFileCache(&messages);
    std::vector<std::string> names;
    for (const DataFileImage& f : FreeSet()) names.push_back(f.name);
    // Sorting brings equal names together for adjacent_find. File returns the first match, so a
    // second image of the same name would otherwise go unnoticed.
    std::sort(names.begin(), names.end());
    EXPECT_TRUE(std::adjacent_find(names.begin(), names.end()) == names.end()) << "a file is built twice";
}

// Decodes every entry of a pack held in memory.
std::vector<std::vector<uint8_t>> UnpackAll(const std::vector<uint8_t>& bytes, uint32_t count)
{
    DataFile file;
    EXPECT_EQ(OpenDataFileFromBytes(&file, bytes.data(), static_cast<uint32_t>(bytes.size())), 1);
    std::vector<std::vector<uint8_t>> out;
    for (uint32_t n = 0; n < count; ++n) {
        uint32_t size = 0;
        // The size has to be asked for first, since it determines the buffer, and the read must
        // then fill that buffer completely.
        EXPECT_EQ(GetPackEntrySize(&file, n, &size), 1) << n;
        std::vector<uint8_t> entry(size);
        EXPECT_EQ(ReadPackEntry(&file, n, entry.data(), size), size) << n;
        out.push_back(std::move(entry));
    }
    ReleaseDataFileCache(&file);
    return out;
}

TEST(FreeDataSet, BattleMapsGiveEveryCityAFieldWithItsCastleAndZones)
{
    std::vector<std::vector<uint8_t>> entries = UnpackAll(File("HEXMAP.HN"), BATTLE_MAP_ENTRIES);
    ASSERT_EQ(entries.size(), BATTLE_MAP_ENTRIES);
    std::set<uint8_t> kinds;
    // The pack holds three runs of 47 entries, so map m has its picture at m, its zones at 47 + m
    // and its terrain at 94 + m; the last map, 46, uses entries 46, 93 and 140.
    for (uint32_t m = 0; m < 47; ++m) {
        EXPECT_EQ(entries[m].size(), BATTLE_MAP_PICTURE_SIZE);
        const std::vector<uint8_t>& zones = entries[47 + m];
        const std::vector<uint8_t>& terrain = entries[94 + m];
        ASSERT_EQ(zones.size(), BATTLE_GRID_CELLS);
        ASSERT_EQ(terrain.size(), BATTLE_GRID_CELLS);
        EXPECT_EQ(std::count(terrain.begin(), terrain.end(), 7), 9);
        for (uint8_t kind : terrain) EXPECT_TRUE(kind >= 1 && kind <= 8);
        // Each of the seven zones needs at least one cell on every map.
        for (uint8_t zone = 0; zone <= 6; ++zone)
            EXPECT_NE(std::count(zones.begin(), zones.end(), zone), 0) << int(zone);
        for (uint32_t i = 0; i < BATTLE_GRID_CELLS; ++i) {
            // 255 marks a cell outside all zones, and only there may the terrain be water, which
            // is kind 5.
            EXPECT_FALSE(zones[i] != 255 && terrain[i] == 5) << "an army deploys into water on map " << m;
            kinds.insert(terrain[i]);
        }
    }
    // Collected over all maps, because a single field need not show all eight kinds.
    EXPECT_EQ(kinds.size(), 8u) << "the fields between them show every kind of ground";
    std::vector<std::vector<uint8_t>> tiles = UnpackAll(File("HEXGRP.HN"), 1);
    ASSERT_EQ(tiles.size(), 1u);
    // The tiles must fit into what lies beyond the first 0x20000 bytes of a 236800-byte space:
    // 236800 - 131072 = 105728.
    EXPECT_LE(tiles[0].size(), 236800u - 0x20000u);
}

TEST(FreeDataSet, EveryInterfacePictureIsDrawnAndNoneOverlaps)
{
    // Picture offsets count through both files laid end to end, so they are joined here in the
    // same order.
    std::vector<uint8_t> pool = File("BTNGRP.HN");
    const std::vector<uint8_t>& graph = File("GRAPH.HN");
    pool.insert(pool.end(), graph.begin(), graph.end());
    std::vector<std::pair<uint32_t, uint32_t>> ranges;
    for (const InterfacePicture& p : InterfacePictures()) {
        // Rows are rounded up to whole bytes, and a coloured picture takes four times the space of
        // a mono one. At 20 by 10 pixels a row is (20 + 7) / 8 = 3 bytes, giving 30 bytes mono and
        // 120 in colour.
        uint32_t size = p.mono ? (p.width + 7) / 8 * p.height : (p.width + 7) / 8 * 4 * p.height;
        ASSERT_LE(p.poolOffset + size, pool.size()) << p.poolOffset;
        // The two files are separate on disk, so a picture has to end before the seam or begin at
        // or after it.
        EXPECT_TRUE(p.poolOffset + size <= GRAPH_FILE_POOL_OFFSET || p.poolOffset >= GRAPH_FILE_POOL_OFFSET)
            << p.poolOffset << " lies across the two files";
        EXPECT_TRUE(std::any_of(pool.begin() + p.poolOffset, pool.begin() + p.poolOffset + size,
                                [](uint8_t b) { return b != 0; }))
            << "nothing drawn at " << p.poolOffset;
        ranges.emplace_back(p.poolOffset, p.poolOffset + size);
    }
    std::sort(ranges.begin(), ranges.end());
    // With the ranges sorted by start, comparing neighbours is enough to find any overlap. The end
    // is exclusive, so pictures may touch.
    for (size_t i = 1; i < ranges.size(); ++i) EXPECT_LE(ranges[i - 1].second, ranges[i].first) << ranges[i].first;
    // The four season tiles fill the last 4,096 bytes of GRAPH.HN, each with a pattern.
    for (int t = 0; t < 4; ++t) {
        auto tile = graph.begin() + BACKGROUND_TILE_FILE_OFFSET + 1024 * t;
        EXPECT_TRUE(std::any_of(tile, tile + 1024, [](uint8_t b) { return b != 0; })) << t;
    }
}

TEST(FreeDataSet, TheMapShowsEveryTownAndChangesWithTheSeasons)
{
    const std::vector<uint8_t>& map = File("MAP256.HN");
    auto pixel = [&](int x, int y) {
        // The map is stored in vertical strips, each one complete from top to bottom before the
        // next begins. The pixel at x = MAP_STRIP_WIDTH, y = 0 therefore lies MAP_HEIGHT *
        // MAP_STRIP_WIDTH bytes into the file.
        return map[static_cast<size_t>(x / MAP_STRIP_WIDTH) * MAP_HEIGHT * MAP_STRIP_WIDTH +
                   static_cast<size_t>(y) * MAP_STRIP_WIDTH + static_cast<size_t>(x % MAP_STRIP_WIDTH)];
    };
    // The lowest and highest variation bound the palette entries that count as town.
    uint8_t townFirst = MapPixelEntry(MapTerrain::TOWN, 0), townLast = MapPixelEntry(MapTerrain::TOWN, 255);
    for (u32 city = 1; city <= MAX_CITIES; ++city) {
        const CityInfo* info = GetBuiltInCityInfo(city);
        // Sampled 16 pixels right of and 8 below the stored position, which must fall on the drawn
        // town.
        uint8_t v = pixel(info->mainMapPos[0] + 16, info->mainMapPos[1] + 8);
        EXPECT_TRUE(v >= townFirst && v <= townLast) << "city " << city;
    }
    for (uint8_t v : map) {
        // Every pixel has to stay within the map's own share of the palette.
        ASSERT_GE(v, MAP_PALETTE_FIRST_ENTRY);
        ASSERT_LT(v, MAP_PALETTE_FIRST_ENTRY + MAP_PALETTE_COLOURS);
    }
    const std::vector<uint8_t>& palettes = File("PAL256.HN");
    // The file holds four palettes of 639 bytes, 2556 in all. The other three are compared with
    // the first, not with one another.
    for (int s = 1; s < 4; ++s)
        EXPECT_FALSE(std::equal(palettes.begin(), palettes.begin() + 639, palettes.begin() + 639 * s)) << s;
}

// The picture is drawn for the palette the game fades in under it (flow/splash_palette.h).
TEST(FreeDataSet, TheSplashIsDrawnForTheGamesSplashPalette)
{
    const std::vector<uint8_t>& splash = File("QUILMOR.HN");
    const std::array<uint8_t, 256 * 3> palette = BuildSplashPalette();
    int top = SPLASH_FIRST_RAMP_VALUE + SPLASH_RAMPS * SPLASH_RAMP_LENGTH;
    for (uint8_t v : splash) {
        // Splash values start at 16, and the 16 is taken off again wherever a value is turned into
        // a palette index.
        ASSERT_GE(v, 16);
        ASSERT_LT(v, top);
    }
    auto shown = [&](int x, int y) {
        size_t t = splash[static_cast<size_t>(y * SPLASH_WIDTH + x)] - 16u;
        // The palette keeps red at offset 1, green at 2 and blue at 0 of each triple, so the bytes
        // are reordered here.
        return SplashRgb{palette[t * 3 + 1], palette[t * 3 + 2], palette[t * 3]};
    };
    auto near = [](SplashRgb a, SplashRgb b, int by) {
        return std::abs(a.r - b.r) <= by && std::abs(a.g - b.g) <= by && std::abs(a.b - b.b) <= by;
    };
    // The sun's disc is painted in the sun's ramp base, the top of the sky in the first ramp's.
    EXPECT_TRUE(near(shown(470, 212), SPLASH_RAMP_BASES[8], 0));
    // The sky may be off by 8 per channel, two ramp steps of 4, while the sun has to match
    // exactly.
    EXPECT_TRUE(near(shown(2, 0), SPLASH_RAMP_BASES[0], 8));
    // Within a ramp every step is 4 darker.
    int t = SPLASH_FIRST_RAMP_VALUE - 16;
    EXPECT_EQ(palette[static_cast<size_t>(t * 3 + 1)], SPLASH_RAMP_BASES[0].r);
    EXPECT_EQ(palette[static_cast<size_t>((t + 1) * 3 + 1)], SPLASH_RAMP_BASES[0].r - 4);
}

// Every effect of the game's table: a short, loud, unclipped 8-bit mono PCM wave of its own.
TEST(FreeDataSet, EveryWaveEffectIsAShortSoundOfItsOwn)
{
    // Holds whole files, so two effects with identical bytes collapse into one and the count at
    // the end falls short.
    std::set<std::vector<uint8_t>> distinct;
    for (u32 n = 0; n < WAVE_EFFECT_COUNT; ++n) {
        const std::vector<uint8_t>& wav = File(WAVE_FILES[n]);
        SCOPED_TRACE(WAVE_FILES[n]);
        // Stops before the fixed header offsets are read from a file too short to have them.
        ASSERT_GT(wav.size(), WAVE_HEADER_SIZE);
        auto tag = [&](size_t at) {
            return std::string(wav.begin() + static_cast<ptrdiff_t>(at), wav.begin() + static_cast<ptrdiff_t>(at + 4));
        };
        auto le = [&](size_t at, int bytes) {
            uint32_t v = 0;
            // Starts at the highest byte, as the values are stored lowest byte first: 2C 01
            // becomes 0x012C = 300.
            for (int i = bytes - 1; i >= 0; --i) v = v << 8 | wav[at + static_cast<size_t>(i)];
            return v;
        };
        EXPECT_EQ(tag(0), "RIFF");
        // The RIFF length leaves out the tag and the length field itself, 8 bytes together.
        EXPECT_EQ(le(4, 4), wav.size() - 8);
        EXPECT_EQ(tag(8), "WAVE");
        EXPECT_EQ(tag(12), "fmt ");
        EXPECT_EQ(le(16, 4), 16u);
        EXPECT_EQ(le(20, 2), 1u) << "PCM";
        EXPECT_EQ(le(22, 2), 1u) << "mono";
        EXPECT_EQ(le(24, 4), EFFECT_SAMPLE_RATE);
        // Bytes per second equal the sample rate because a mono 8-bit sample takes one byte.
        EXPECT_EQ(le(28, 4), EFFECT_SAMPLE_RATE);
        EXPECT_EQ(le(32, 2), 1u);
        EXPECT_EQ(le(34, 2), 8u);
        EXPECT_EQ(tag(36), "data");
        const uint32_t samples = le(40, 4);
        // RIFF chunks are padded to an even length: 1001 samples take 1002 bytes after the header,
        // yet the length field still says 1001.
        EXPECT_EQ(WAVE_HEADER_SIZE + samples + (samples & 1), wav.size());
        // Between a fifth of a second and a full second.
        EXPECT_GE(samples, EFFECT_SAMPLE_RATE / 5);
        EXPECT_LE(samples, EFFECT_SAMPLE_RATE);
        auto [low, high] =
            std::minmax_element(wav.begin() + WAVE_HEADER_SIZE, wav.begin() + WAVE_HEADER_SIZE + samples);
        EXPECT_GT(*high - *low, 160) << "loud enough to hear";
        EXPECT_TRUE(*low > 0 && *high < 255) << "not clipped";
        distinct.insert(wav);
    }
    EXPECT_EQ(distinct.size(), WAVE_EFFECT_COUNT);
}

TEST(FreeDataSet, IsTheSameOnEveryBuildAndRewritesOnlyWhatChanged)
{
    std::vector<DataFileImage> again;
    std::string error;
    ASSERT_TRUE(BuildFreeDataSet(HESHUAN_SOURCE_DIR "/data", &again, &error)) << error;
    // Equal counts are required before the two builds are compared index by index.
    ASSERT_EQ(again.size(), FreeSet().size());
    for (size_t i = 0; i < again.size(); ++i) EXPECT_TRUE(again[i].bytes == FreeSet()[i].bytes) << again[i].name;

    ScopedGameDirs dirs;
    std::string dir = dirs.Root() + "/set";
    ASSERT_TRUE(WriteDataFiles(dir, again, &error)) << error;
    for (const DataFileImage& f : again) EXPECT_EQ(ReadTestFile(dir + "/" + f.name), f.bytes) << f.name;
    auto stamp = std::filesystem::last_write_time(dir + "/SNDATA.HN");
    // Setting the time back an hour makes any rewrite visible, since writing the file would give
    // it a current time.
    std::filesystem::last_write_time(dir + "/SNDATA.HN", stamp - std::chrono::hours(1));
    // A single changed bit in the first image must be enough to have it written again. The test
    // relies on that image not being SNDATA.HN, whose time has to stay old.
    again[0].bytes[0] ^= 1;
    ASSERT_TRUE(WriteDataFiles(dir, again, &error)) << error;
    EXPECT_EQ(std::filesystem::last_write_time(dir + "/SNDATA.HN"), stamp - std::chrono::hours(1));
    EXPECT_EQ(ReadTestFile(dir + "/" + again[0].name), again[0].bytes);
    // SNDATA.HN is a regular file, so no directory can be made beneath it, and the error has to
    // mention the path.
    EXPECT_FALSE(WriteDataFiles(dir + "/SNDATA.HN/x", again, &error));
    EXPECT_NE(error.find("SNDATA.HN"), std::string::npos) << error;
}

TEST(FreeDataSet, ABrokenSourceIsNamed)
{
    ScopedGameDirs dirs;
    // The sources are copied first, so the damage below never touches the real ones.
    std::filesystem::copy(HESHUAN_SOURCE_DIR "/data", dirs.Root() + "/sources",
                          std::filesystem::copy_options::recursive);
    std::string people = dirs.Root() + "/sources/people.txt";
    std::vector<uint8_t> text = ReadTestFile(people);
    std::string s(text.begin(), text.end());
    // Changes the first such field only. If no person had this year, find would give npos and
    // replace would throw, so the test cannot pass without the edit.
    s.replace(s.find("| 150 |"), 7, "| 99 |");  // a birth year the records cannot hold
    ASSERT_TRUE(WriteTestFile(people, std::vector<uint8_t>(s.begin(), s.end())));
    std::vector<DataFileImage> files;
    std::string error;
    EXPECT_FALSE(BuildFreeDataSet(dirs.Root() + "/sources", &files, &error));
    // The message must lead to the source file and to the field at fault, not merely report a
    // failure.
    EXPECT_NE(error.find("people.txt:"), std::string::npos) << error;
    EXPECT_NE(error.find("born"), std::string::npos) << error;
}

}  // namespace
