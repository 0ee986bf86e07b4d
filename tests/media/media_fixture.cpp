#include "media/media_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/files.h"
#include "platform/input.h"
#include "platform/movie.h"
#include "platform/music.h"
#if __has_include("world/game_state.h")
#include "world/game_state.h"
#else
#include "platform/pending_media_calls.h"
#endif

namespace {

// Media notices go to the handlers as the main window routes them, the audio one first.
void RouteMediaNotices(const HostEvent& event) {
    if (event.kind == HOST_EVENT_MUSIC_ENDED || event.kind == HOST_EVENT_MOVIE_ENDED) {
        OnMciNotify(event.flags, event.device);
        OnMovieNotify(event.flags, event.device);
    }
    LibraryWindowProc(event);
}

}  // namespace

void MediaTest::SetUp() {
    harness_.StartGraphics();
    SetWindowProc(RouteMediaNotices);
    ResetMusic();
    ResetMovie();
    ResetGameState();
    SetOptionFlags(OPTION_MUSIC | OPTION_SOUND);
    std::string base = ::testing::TempDir() + "media_XXXXXX";
    ASSERT_NE(mkdtemp(base.data()), nullptr);
    dataDir_ = base;
    std::filesystem::create_directories(dataDir_ + "/music");
    SetDataDirectory(dataDir_.c_str());
    ASSERT_EQ(OpenCdAudio(), 1);
}

void MediaTest::TearDown() {
    ResetMusic();
    ResetMovie();
    ResetFiles();
    std::error_code ignored;
    std::filesystem::remove_all(dataDir_, ignored);
}

void MediaTest::AddDataFiles(std::initializer_list<const char*> names) {
    for (const char* name : names) std::ofstream(dataDir_ + "/" + name).put('\0');
}

void MediaTest::PumpFor(int ms) { WaitSixtieths(ms * 3 / 50 + 1); }

int MediaTest::PlaysOf(const std::string& file) {
    int plays = 0;
    for (const std::string& line : FakeMediaLog()) {
        if (line.rfind(".play ") != std::string::npos && line.size() >= file.size() &&
            line.compare(line.size() - file.size(), file.size(), file) == 0) {
            ++plays;
        }
    }
    return plays;
}

bool MediaTest::LogHas(const std::string& line) {
    const auto& log = FakeMediaLog();
    return std::find(log.begin(), log.end(), line) != log.end();
}
