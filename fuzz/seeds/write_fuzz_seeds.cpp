// Writes the seed inputs of every fuzz target into DIR/<target>/, each in the layout its target
// reads: files as the game's own writers make them (saved slots of the free scenarios, scenario
// records, message blocks that ask and speak, pictures, archives, packs), so that the fuzzers
// start past the first checks instead of from zeros.
//
//   heshuan-fuzz-seeds DIR [--sources DATA_SOURCES]
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "datakit/archive_writer.h"
#include "datakit/battle_files.h"
#include "datakit/command_scene_files.h"
#include "datakit/message_asm.h"
#include "datakit/pack_writer.h"
#include "datakit/picture_writer.h"
#include "datakit/scenario_compiler.h"
#include "datakit/sketch.h"
#include "datakit/text_table.h"
#include "platform/byte_order.h"
#include "platform/gbk.h"
#include "platform/pack.h"
#include "world/saves.h"

namespace {

using Bytes = std::vector<uint8_t>;

std::string g_root;
bool g_failed = false;

void Fail(const std::string& what)
{
    std::fprintf(stderr, "heshuan-fuzz-seeds: %s\n", what.c_str());
    g_failed = true;
}

void Write(const std::string& target, const std::string& name, const Bytes& bytes)
{
    const std::string dir = g_root + "/" + target;
    mkdir(g_root.c_str(), 0755);
    mkdir(dir.c_str(), 0755);
    std::ofstream out(dir + "/" + name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) Fail("cannot write " + dir + "/" + name);
}

Bytes Join(const Bytes& head, const Bytes& tail)
{
    Bytes out = head;
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
}

Bytes Text(const char* utf8)
{
    const std::string gbk = Utf8ToGbk(utf8);
    return Bytes(gbk.begin(), gbk.end());
}

// ---- Containers

void WriteArchiveSeeds()
{
    const std::vector<Bytes> sets[] = {{}, {Text("甲"), {}, Bytes(40, 7)}, {Bytes(300, 1), Text("三国")}};
    int n = 0;
    for (const std::vector<Bytes>& entries : sets) {
        Bytes file;
        if (!BuildIndexedArchive(entries, &file)) Fail("archive seed");
        Write("archive_entry_fuzz", "archive" + std::to_string(n++), file);
    }
}

// The pack target reads a flag byte (bit 0: a whole file; bits 1-2: the entry) and a big-endian
// capacity, then either a pack file or a stream wrapped in its own table (literal c is 7c).
void WritePackSeeds()
{
    const std::vector<Bytes> entries = {
        Text("河水东流，河水东流，河水东流。"), Bytes(200, 0x41), Text("abcabcabcabc"), {}};
    Bytes file;
    if (!BuildPackFile(entries, &file)) Fail("pack seed");
    for (uint32_t n = 0; n < entries.size(); ++n) {
        const uint16_t capacity = static_cast<uint16_t>(entries[n].size());
        Bytes head = {static_cast<uint8_t>(1 | n << 1), static_cast<uint8_t>(capacity >> 8),
                      static_cast<uint8_t>(capacity)};
        Write("pack_entry_fuzz", "file" + std::to_string(n), Join(head, file));
    }
    PackLiteralTable table{};
    for (uint32_t c = 0; c < 256; ++c) table[c] = static_cast<uint8_t>(c * 7);
    const Bytes& data = entries[0];
    const Bytes stream = EncodePackStream(data.data(), data.size(), table);
    const uint8_t size = static_cast<uint8_t>(data.size());
    Write("pack_entry_fuzz", "stream", Join({0, 0, size, 0, size}, stream));
}

// The battle map target reads a map number, then the pack: the free set's zones and terrain
// behind empty pictures.
void WriteBattleMapSeeds()
{
    std::vector<Bytes> entries(47);
    for (int m = 0; m < 47; ++m) entries.push_back(BattleFieldZones(m));
    for (int m = 0; m < 47; ++m) entries.push_back(BattleFieldTerrain(m));
    Bytes file;
    if (!BuildPackFile(entries, &file)) Fail("battle map seed");
    for (uint8_t map : {0, 46}) Write("battle_map_fuzz", "map" + std::to_string(map), Join({map}, file));
    // The picture target reads the same layout; the free set's own file, pictures and all.
    const Bytes maps = BuildBattleMapFile();
    for (uint8_t map : {0, 46}) Write("battle_picture_fuzz", "map" + std::to_string(map), Join({map}, maps));
}

// ---- Pictures: 8 bytes of size, place, ring and clip, then the encoded picture.

void WritePictureSeeds()
{
    constexpr int W = 32, H = 24;
    Sketch s(W, H, 1);
    s.FillRect(2, 2, 12, 8, 4);
    s.FillEllipse(20, 14, 8, 6, 12);
    s.Stroke(0, 23, 31, 0, 2, 15);
    s.Dither(4, 12, 10, 10, 1, 9);
    const Bytes head = {W - 1, 0, H - 1, 0, 0, W / 4, 0, 0};
    const uint8_t* px = s.Pixels();
    Write("picture_16_colour", "sketch", Join(head, EncodePicture16Colour(px, W, H)));
    Write("picture_8_colour", "sketch", Join(head, EncodePicture8Colour(px, W, H)));
    Bytes wide(px, px + W * H);
    for (size_t i = 0; i < wide.size(); ++i) wide[i] = static_cast<uint8_t>(wide[i] * 16 + i % 7);
    Write("picture_256_colour", "sketch", Join(head, EncodePicture256Colour(wide.data(), W, H)));
    // Drawn half outside the target, with a clip.
    const Bytes clipped = {W - 1, 0, H - 1, 0xFC, 0xF8, W / 4, 0x45, 0x23};
    Write("picture_16_colour", "clipped", Join(clipped, EncodePicture16Colour(px, W, H)));
}

// ---- Texts through the canvas: a bold and bounds byte, a limit, then the text.

void WriteTextSeeds()
{
    const char* const texts[] = {
        "\x1b"
        "CA黄河\x1b"
        "CF说：「天下大势，分久必合。」",
        "line one\nline two\n\x1a\x01shaded\x1a\x02 plain %d %s",
        "\xa1\xa1\xff\x80 \xb0",  // a lone lead byte and bytes that are no GBK
    };
    int n = 0;
    for (const char* text : texts) {
        Bytes head = {static_cast<uint8_t>(n), static_cast<uint8_t>(16 * n + 3)};
        const bool raw = n == 2;
        const Bytes body = raw ? Bytes(text, text + std::strlen(text)) : Text(text);
        Write("text_stream", "text" + std::to_string(n++), Join(head, body));
    }
}

// ---- Message blocks. The target splits its input after two bytes: block 0 takes data[0] %
// (size - 1) bytes, block 1 a share data[1] / 256 of the rest, block 2 what is left; it runs
// messages 0-2, 1000, 1001, 1005, 2000 and 2003.

Bytes Assemble(uint32_t block, const std::string& source)
{
    Bytes out;
    std::vector<std::string> errors;
    if (!AssembleMessageBlock(source, block, true, &out, &errors))
        Fail("message seed of block " + std::to_string(block) + ": " + (errors.empty() ? "" : errors.front()));
    return out;
}

// The three blocks as one input; block 1 is padded until the split falls on its end.
Bytes SplitInput(const Bytes& b0, const Bytes& b1, const Bytes& b2)
{
    if (b0.size() > 255) Fail("message seed: block 0 is longer than 255 bytes");
    for (size_t pad = 0; pad < 4096; ++pad) {
        const size_t size = 2 + b0.size() + b1.size() + pad + b2.size();
        const size_t rest = size - 1 - b0.size();
        for (uint32_t share = 0; share < 256; ++share) {
            if (b0.size() + rest * share / 256 != b0.size() + b1.size() + pad) continue;
            Bytes out = {static_cast<uint8_t>(b0.size()), static_cast<uint8_t>(share)};
            out.insert(out.end(), b0.begin(), b0.end());
            out.insert(out.end(), b1.begin(), b1.end());
            out.insert(out.end(), pad, 0);
            out.insert(out.end(), b2.begin(), b2.end());
            return out;
        }
    }
    Fail("message seed: no split fits");
    return {};
}

void WriteMessageSeeds()
{
    const Bytes block0 = Assemble(0,
                                  "@0\n{end}\n"
                                  "@1\n{if season = 0}春{end}\n冬{end}\n"
                                  "@2\n{year}年{month}月{o1.name}{n1}{t2}{end}\n");
    const Bytes asks = Assemble(1,
                                "@1000\n{notice 1001}{if ask(1002)}{open}{confirm 1001}{result 1}{close}"
                                "{else}{open}{say 1001, o1}{close}{result 2}\n"
                                "@1001\n{o1.name}来了。{end}\n"
                                "@1002\n要见{o1.name}吗？{end}\n"
                                "@1005\n{open_speech 0, o1}{speak 1001, 0}{clear_text 0}{close_window 0}"
                                "{show_picture 3}{notice_at 1001, 200}{close_picture}{show_item 4}{close_item}"
                                "{say_at 1001, 100, %50, o2}{set r1 = o1.war * 2}{call 2003}{result r1}\n");
    const Bytes block2 = Assemble(2,
                                  "@2000\n{if chance(50) & o1.loyalty > 80}{open}{set_flag 7}{close}"
                                  "{jump 2003}\n"
                                  "@2003\n{c1.owner.fame}{f1.ruler.name}{cb1}{end}\n");
    Write("message_interpreter_fuzz", "scripts", SplitInput(block0, asks, block2));
    Write("message_interpreter_fuzz", "block0_only", SplitInput(block0, {}, {}));
}

// ---- The free scenarios: their records, and a saved slot of the world each one sets up.

void WriteScenarioSeeds(const std::string& sources)
{
    std::string error;
    TextDocument people;
    if (!LoadTextDocument(sources + "/people.txt", &people, &error)) return Fail(error);
    for (uint32_t n = 1; n <= 2; ++n) {
        TextDocument scenario;
        const std::string name = "scenario" + std::to_string(n);
        if (!LoadTextDocument(sources + "/scenarios/" + name + ".txt", &scenario, &error)) return Fail(error);
        CompiledScenario compiled;
        if (!CompileScenario(people, scenario, n, &compiled, &error)) return Fail(error);
        Write("scenario_record_fuzz", name, compiled.record);
        Bytes slot(SAVE_SLOT_SIZE);
        WriteSaveSlot(slot.data());
        if (CheckSaveSlot(slot.data(), slot.size()) != SAVE_PROBLEM_NONE) Fail("the slot of " + name + " is refused");
        Write("save_slot_fuzz", name, slot);
    }
}

// ---- Scenes

// The scene target reads a flag byte (bit 0: a click ends it; bits 1-7: ticks / 16), then an
// entry of CANMD.HN: the free set's scenes, played for 512 ticks either way.
void WriteSceneSeeds()
{
    for (uint32_t n = 0; n < FREE_SCENE_COUNT; ++n)
        Write("command_scene_fuzz", "scene" + std::to_string(n),
              Join({static_cast<uint8_t>(64 | (n & 1))}, BuildSceneEntry(n)));
}

// ---- Byte changes of the world image: (offset low, offset high, value) triples.

void WriteWorldRecordSeeds()
{
    Write("world_records_fuzz", "unchanged", {});
    Write("world_records_fuzz", "three_changes", {0x40, 0x02, 0x05, 0x10, 0x30, 0xFF, 0x00, 0x70, 0x01});
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: heshuan-fuzz-seeds DIR [--sources DATA_SOURCES]\n");
        return 2;
    }
    g_root = argv[1];
    std::string sources = HESHUAN_SOURCE_DIR "/data";
    if (argc >= 4 && std::strcmp(argv[2], "--sources") == 0) sources = argv[3];
    WriteArchiveSeeds();
    WritePackSeeds();
    WriteBattleMapSeeds();
    WritePictureSeeds();
    WriteTextSeeds();
    WriteMessageSeeds();
    WriteScenarioSeeds(sources);
    WriteWorldRecordSeeds();
    WriteSceneSeeds();
    return g_failed ? 1 : 0;
}
