/*
 * Turns the sources in sourceDir and the picture and sound generators into a list of named byte
 * images, and stores such a list on disk. BuildFreeDataSet first compiles what comes from the
 * sources, because the scenario results feed SNDATA.HN, TAIKI.HN and the persons behind the faces.
 * A table of names and build functions then runs from top to bottom, and the sound effects follow.
 * WriteDataFiles takes the finished list and replaces only the files whose bytes differ.
 */
#include "datakit/free_data_set.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <system_error>

#include "datakit/archive_writer.h"
#include "datakit/battle_files.h"
#include "datakit/command_scene_files.h"
#include "datakit/duel_pictures.h"
#include "datakit/ending_pictures.h"
#include "datakit/event_pictures.h"
#include "datakit/face_pictures.h"
#include "datakit/interface_pictures.h"
#include "datakit/item_pictures.h"
#include "datakit/later_officers_writer.h"
#include "datakit/message_asm.h"
#include "datakit/music_room_pictures.h"
#include "datakit/number_pad_pictures.h"
#include "datakit/scenario_compiler.h"
#include "datakit/sound_effects.h"
#include "datakit/splash_picture.h"
#include "datakit/strategy_map.h"
#include "platform/music.h"

namespace {

// The build function takes no arguments, so one table can hold plain generators as well as lambdas
// that hand over bytes compiled earlier.
struct FileBuilder {
    const char* name;
    std::function<std::vector<uint8_t>()> build;
};

// A file that cannot be opened gives an empty vector, which differs from any image with content,
// so the caller goes on to write it.
std::vector<uint8_t> ReadWholeFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// A failure in the compiling steps leaves *files as it was; one in the table loop leaves the
// entries finished so far. The list is complete only when the result is true.
bool BuildFreeDataSet(const std::string& sourceDir, std::vector<DataFileImage>* files, std::string* error)
{
    std::vector<CompiledScenario> scenarios;
    std::vector<uint8_t> sndata, taiki, nbdata;
    std::vector<FacePerson> persons;
    // The order matters: ListFacePersons reads the scenarios that the first call fills, and the
    // short-circuit stops at the first failure so that its message stays in *error.
    if (!CompileFreeScenarios(sourceDir, &scenarios, error) || !CompileRegisteredOfficers(sourceDir, &nbdata, error) ||
        !ListFacePersons(sourceDir, scenarios, &persons, error))
        return false;
    // Both lists keep the order of the scenarios, so entry n of each belongs to scenario n.
    std::vector<std::vector<uint8_t>> records, appearing;
    for (const CompiledScenario& s : scenarios) {
        records.push_back(s.record);
        appearing.push_back(s.appearing);
    }
    if (!BuildIndexedArchive(records, &sndata)) {
        *error = "SNDATA.HN: an entry is too large for the archive";
        return false;
    }
    if (!BuildLaterOfficersFile(appearing, &taiki, error)) return false;
    std::vector<uint8_t> messages;
    std::vector<std::string> messageErrors;
    // The message compiler can report several errors; only the first is passed on.
    if (!BuildMessageFile(sourceDir + "/messages", &messages, &messageErrors)) {
        *error = "MESSAGE.HN: " + (messageErrors.empty() ? std::string("cannot be built") : messageErrors.front());
        return false;
    }
    // The three map pictures come from one generated map.
    std::shared_ptr<StrategyMap> map;
    // The map is generated at the first call, for MAP256.HN, and then reused for MAINMAP.HN and
    // FMAP.HN, so the three pictures agree.
    auto strategyMap = [&map]() -> const StrategyMap& {
        if (!map) map = std::make_shared<StrategyMap>(GenerateStrategyMap());
        return *map;
    };
    // The table order is the order of the output list. The lambdas refer to locals of this
    // function, so the table must not outlive it.
    const FileBuilder builders[] = {
        {"MESSAGE.HN", [&] { return messages; }},
        {"QUILMOR.HN", BuildSplashPicture},
        {"BTNGRP.HN", BuildButtonPictureFile},
        {"GRAPH.HN", BuildGraphPictureFile},
        {"MAINWIN.HN", BuildMainWindowPicture},
        {"CALC.HN", BuildNumberPadFile},
        {"MAPANM.HN", BuildMapAnimationFile},
        {"FONT.HN", BuildFontGlyphFile},
        {"MAP256.HN", [&] { return EncodeMap256File(strategyMap()); }},
        {"MAINMAP.HN", [&] { return EncodeMainMapFile(strategyMap()); }},
        {"PAL256.HN", BuildSeasonPaletteFile},
        {"FMAP.HN", [&] { return EncodeOverviewMapFile(strategyMap()); }},
        {"SNDATA.HN", [&] { return sndata; }},
        {"TAIKI.HN", [&] { return taiki; }},
        {"NBDATA.HN", [&] { return nbdata; }},
        {"KAODATA.HN", [&] { return BuildFaceFile(persons); }},
        {"ITEM.HN", BuildItemFile},
        {"ESTL.HN", BuildEventPictureFile},
        {"HEXMAP.HN", BuildBattleMapFile},
        {"HEXGRP.HN", BuildBattleTileFile},
        {"HANIME.HN", BuildBattleAnimationFile},
        {"HUNIT.HN", BuildBattleUnitFile},
        {"HENV.HN", BuildBattleEnvironmentFile},
        {"IKKIHAI.HN", BuildDuelBackgroundFile},
        {"IKKI1.HN", [] { return BuildDuelPoseFile(false); }},
        {"IKKI2.HN", [] { return BuildDuelPoseFile(true); }},
        {"BUDOUKAI.HN", BuildBracketFile},
        {"PRE_END.HN", BuildEndingPicture},
        {"LOGO.HN", BuildClosingLogo},
        {"SOUNDGRP.HN", BuildMusicRoomFile},
        {"CANMA.HN", BuildSceneFramesFile},
        {"CANMB.HN", BuildSceneBackgroundsFile},
        {"CANMD.HN", BuildSceneScriptsFile},
    };
    files->clear();
    for (const FileBuilder& builder : builders) {
        std::vector<uint8_t> bytes = builder.build();
        // Empty bytes are the one sign of failure a builder can give here, and this also catches
        // an empty result from the compiling steps above.
        if (bytes.empty()) {
            *error = std::string(builder.name) + ": the generator produced nothing";
            return false;
        }
        files->push_back({builder.name, std::move(bytes)});
    }
    // The effects come after the table, one for each name in WAVE_FILES, with the index choosing
    // both name and sound.
    for (u32 n = 0; n < WAVE_EFFECT_COUNT; ++n) files->push_back({WAVE_FILES[n], BuildSoundEffect(n)});
    return true;
}

bool WriteDataFiles(const std::string& dir, const std::vector<DataFileImage>& files, std::string* error)
{
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        *error = dir + ": " + ec.message();
        return false;
    }
    for (const DataFileImage& file : files) {
        std::filesystem::path path = std::filesystem::path(dir) / file.name;
        // Skipping equal files keeps their modification times. Otherwise the new bytes go to a
        // neighbour such as MAP256.HN.new first, so the old file stays whole while they are
        // written.
        if (std::filesystem::exists(path) && ReadWholeFile(path) == file.bytes) continue;
        std::filesystem::path temp = path;
        temp += ".new";
        {
            // The stream lives in its own block so that it is closed before the rename; Windows
            // refuses to rename a file that is still open this way.
            std::ofstream out(temp, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(file.bytes.data()),
                      static_cast<std::streamsize>(file.bytes.size()));
            if (!out) {
                *error = path.string() + ": cannot be written";
                return false;
            }
        }
        // The rename replaces an existing file of that name. If it fails, files handled earlier in
        // the loop keep their new contents.
        std::filesystem::rename(temp, path, ec);
        if (ec) {
            *error = path.string() + ": " + ec.message();
            return false;
        }
    }
    return true;
}
