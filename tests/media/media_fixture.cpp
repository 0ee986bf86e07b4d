/*
 * Gives each media test its own data directory and freshly reset players, and reads the fake
 * devices' log to tell what was played. Set-up resets the players before it opens the CD device,
 * and tear-down resets them before it deletes the directory. Both log queries work on the whole
 * log since it was last cleared, so a test that counts plays must allow for earlier ones.
 */
#include "media/media_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/files.h"
#include "platform/input.h"
#include "platform/movie.h"
#include "platform/music.h"
#include "platform/shell.h"
#include "world/game_state.h"

void MediaTest::SetUp()
{
    harness_.StartGraphics();
    SetWindowProc(MainWindowProc);  // it hands the end notices to the players
    ResetMusic();
    ResetMovie();
    ResetGameState();
    SetOptionFlags(OPTION_MUSIC | OPTION_SOUND);
    std::string base = ::testing::TempDir() + "media_XXXXXX";
    // mkdtemp writes the unique name over the X's in base itself.
    ASSERT_NE(mkdtemp(base.data()), nullptr);
    dataDir_ = base;
    std::filesystem::create_directories(dataDir_ + "/music");
    SetDataDirectory(dataDir_.c_str());
    ASSERT_EQ(OpenCdAudio(), 1);
}

void MediaTest::TearDown()
{
    ResetMusic();
    ResetMovie();
    ResetFiles();
    std::error_code ignored;
    std::filesystem::remove_all(dataDir_, ignored);
}

void MediaTest::AddDataFiles(std::initializer_list<const char*> names)
{
    for (const char* name : names) std::ofstream(dataDir_ + "/" + name).put('\0');
}

// 1500 ms gives 90 + 1 = 91 sixtieths; the extra one makes up for the division rounding down.
void MediaTest::PumpFor(int ms) { WaitSixtieths(ms * 3 / 50 + 1); }

int MediaTest::PlaysOf(const std::string& file)
{
    int plays = 0;
    for (const std::string& line : FakeMediaLog()) {
        if (line.rfind(".play ") != std::string::npos && line.size() >= file.size() &&
            line.compare(line.size() - file.size(), file.size(), file) == 0) {
            ++plays;
        }
    }
    return plays;
}

bool MediaTest::LogHas(const std::string& line)
{
    const auto& log = FakeMediaLog();
    return std::find(log.begin(), log.end(), line) != log.end();
}
