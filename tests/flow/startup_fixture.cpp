/*
 * Writes a full set of data files into a temporary directory and runs the program's startup
 * against them on the headless backend. The files follow the program's own table of required
 * files, each built in the container that the table names. Setting up a test only resets the
 * startup and scripts no menu answers; the files have to be written separately before the game is
 * initialised. A restart does all of this in one call.
 */
#include "flow/startup_fixture.h"

#include <gtest/gtest.h>

#include "datakit/archive_writer.h"
#include "datakit/message_asm.h"
#include "datakit/pack_writer.h"
#include "flow/startup.h"
#include "platform/gbk.h"
#include "platform/shell.h"

namespace {

void ResetEverything() { ResetStartup(); }

const std::vector<uint8_t>& FreeMessageFile()
{
    static std::vector<uint8_t> pack;
    // Built once and kept for the later tests; after a failed build it is still empty and is tried
    // again.
    if (pack.empty()) {
        std::vector<std::string> errors;
        EXPECT_TRUE(BuildMessageFile(std::string(HESHUAN_SOURCE_DIR) + "/data/messages", &pack, &errors))
            << (errors.empty() ? "" : errors.front());
    }
    return pack;
}

}  // namespace

uint8_t FixtureByte(const std::string& name, uint32_t i)
{
    uint32_t h = 0;
    for (char c : name) h = h * 31 + static_cast<uint8_t>(c);
    // Contents depend only on name and position, so a test can work out any byte. For "A" they
    // begin 65, 72, 79; the i / 251 term keeps the pattern from repeating every 256 bytes.
    return static_cast<uint8_t>((i * 7 + h + i / 251) & 0xFF);
}

void StartupTest::SetUp()
{
    ResetEverything();
    AnswerMenus({});
}

void StartupTest::TearDown() { ResetEverything(); }

void StartupTest::Restart()
{
    ResetEverything();
    dialogs.reset();
    // Destroyed before the new one is made; assigning alone would have two harnesses alive for a
    // moment.
    harness.reset();
    harness = std::make_unique<HeadlessHarness>();
    AnswerMenus({});
    WriteDataFiles();
}

void StartupTest::AnswerMenus(std::vector<u32> rows) { dialogs.emplace(std::vector<int>{}, std::move(rows), 0); }

void StartupTest::WriteDataFiles()
{
    for (const RequiredDataFile& file : STARTUP_DATA_FILES) {
        // Names in the table carry a prefix of two characters, which is not part of the file's
        // name on disk.
        std::string name = file.name + 2;
        std::vector<uint8_t> bytes;
        std::vector<uint8_t> entry(300);
        for (uint32_t i = 0; i < entry.size(); ++i) entry[i] = FixtureByte(name, i);
        // Asked before the container kinds, because this file needs real messages and not filler
        // entries.
        if (name == "MESSAGE.HN") {
            bytes = FreeMessageFile();
        } else if (file.container == DATA_ARCHIVE) {
            ASSERT_TRUE(BuildIndexedArchive({entry, entry}, &bytes));
        } else if (file.container != DATA_PLAIN) {
            ASSERT_TRUE(BuildPackFile({entry, entry}, &bytes));
        } else if (name == "LOGO.HN") {
            // Zeros run out long before the picture is full: the closing sequence shows no logo
            // and waits for no click.
            bytes.assign(file.minimumSize, 0);
        } else {
            // A file without a minimum size gets 16 bytes, so it is never empty.
            bytes.resize(file.minimumSize == 0 ? 16 : file.minimumSize);
            for (uint32_t i = 0; i < bytes.size(); ++i) bytes[i] = FixtureByte(name, i);
        }
        ASSERT_TRUE(WriteTestFile(dirs.DataPath(name), bytes)) << name;
    }
}

std::string StartupTest::DataPath(const char* prefixedName) const { return dirs.DataPath(prefixedName + 2); }

void StartupTest::OpenWindow(int displayWidth, int displayHeight)
{
    headless::SetUsableDisplaySize(displayWidth, displayHeight);
    ASSERT_EQ(InitInstance(1, 0), 1);
}

std::optional<int> StartupTest::RunInitGame(int displayWidth, int displayHeight)
{
    OpenWindow(displayWidth, displayHeight);
    return Run([] { InitGame(); });
}

std::vector<std::string> StartupTest::BoxTexts() const
{
    std::vector<std::string> texts;
    for (const auto& box : headless::Boxes()) texts.push_back(GbkToUtf8(box.text));
    return texts;
}
