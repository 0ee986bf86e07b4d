/*
 * Checks the lookup of cursor pictures by id and the settings file, which keeps names and unsigned
 * numbers as lines of text. The settings tests share a path inside a fresh temporary folder; its
 * "heshuan" subfolder does not exist at first, so a first write has to create it. The last test
 * changes environment variables to see which path is chosen.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "host/cursor_pictures.h"
#include "host/settings_file.h"

namespace {

TEST(CursorPictures, EveryGameCursorHasAPictureWithItsHotSpotInside)
{
    // Entry order of the cursor table and the direction each arrow points to.
    const struct {
        int id;
        // -1 is left or up, 1 is right or down, and 0 leaves that axis unchecked. Cursor 116 with
        // (1, -1) needs hotX of 16 or more and hotY below 16.
        int dx, dy;
    } cursors[] = {{0, -1, -1}, {107, 0, -1}, {108, 0, 1},   {114, 1, 0}, {116, 1, -1},
                   {117, 1, 1}, {113, -1, 0}, {115, -1, -1}, {118, -1, 1}};
    for (const auto& c : cursors) {
        CursorPicture p;
        ASSERT_TRUE(FindCursorPicture(c.id, &p)) << c.id;
        EXPECT_EQ(p.width, 32);
        EXPECT_EQ(p.height, 32);
        ASSERT_EQ(p.argb.size(), 32u * 32u);
        // The hot spot is the tip: towards the arrow's direction from the middle.
        if (c.dx != 0) {
            EXPECT_EQ(p.hotX < 16, c.dx < 0) << c.id;
        }
        if (c.dy != 0) {
            EXPECT_EQ(p.hotY < 16, c.dy < 0) << c.id;
        }
        // The top byte of an ARGB value is its alpha, so the hot spot must not fall on a fully
        // transparent pixel.
        EXPECT_NE(p.argb[size_t(p.hotY) * 32 + p.hotX] >> 24, 0u) << "hot spot on the picture, " << c.id;
    }
    CursorPicture none;
    // 109 lies between used ids but has no picture: the lookup must report that instead of taking
    // a neighbour.
    EXPECT_FALSE(FindCursorPicture(109, &none));
}

class SettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // ctest runs each test in its own process at once: only mkdtemp gives each its own folder.
        std::string pattern = (std::filesystem::temp_directory_path() / "heshuan_settings_XXXXXX").string();
        // mkdtemp replaces the X's in the string itself, so pattern holds the real folder name
        // afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        path = (dir / "heshuan" / "settings.ini").string();
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::filesystem::path dir;
    std::string path;
};

TEST_F(SettingsFileTest, ValuesAreWrittenReadAndReplaced)
{
    uint32_t v = 7;
    // There is no file yet, which reads as a missing value.
    EXPECT_FALSE(ReadSettingsValue(path, "MoviePlaySize", &v));
    ASSERT_TRUE(WriteSettingsValue(path, "MoviePlaySize", 5));
    ASSERT_TRUE(WriteSettingsValue(path, "Other", 4294967295u));
    ASSERT_TRUE(WriteSettingsValue(path, "MoviePlaySize", 1));
    ASSERT_TRUE(ReadSettingsValue(path, "MoviePlaySize", &v));
    EXPECT_EQ(v, 1u);
    ASSERT_TRUE(ReadSettingsValue(path, "Other", &v));
    EXPECT_EQ(v, 4294967295u);
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Replacing a value removes its old line and appends the new one: MoviePlaySize was written
    // first but now stands after Other.
    EXPECT_EQ(text, "[heshuan]\nOther=4294967295\nMoviePlaySize=1\n");
}

TEST_F(SettingsFileTest, ValuesThatAreNoNumberReadAsMissing)
{
    std::filesystem::create_directories(dir / "heshuan");
    // Blanks around A's name and value are ignored. D is 2^32, one more than a uint32_t holds, and
    // MoviePlaySizeX must not be taken for MoviePlaySize, whose name is only its beginning.
    std::ofstream(path) << "# comment\nA = 12 \nB=x\nC=-1\nD=4294967296\nE=\nMoviePlaySizeX=3\n";
    uint32_t v = 0;
    EXPECT_TRUE(ReadSettingsValue(path, "A", &v));
    EXPECT_EQ(v, 12u);
    for (const char* name : {"B", "C", "D", "E", "MoviePlaySize"})
        EXPECT_FALSE(ReadSettingsValue(path, name, &v)) << name;
    // B had an unreadable value; writing it must still work and leave A alone.
    EXPECT_TRUE(WriteSettingsValue(path, "B", 0));
    EXPECT_TRUE(ReadSettingsValue(path, "B", &v));
    EXPECT_TRUE(ReadSettingsValue(path, "A", &v));  // other lines kept
}

TEST(SettingsFilePath, FollowsXdgConfigHome)
{
    const char* old = std::getenv("XDG_CONFIG_HOME");
    const std::string saved = old ? old : "";
    setenv("XDG_CONFIG_HOME", "/tmp/cfg", 1);
    EXPECT_EQ(SettingsFilePath(), "/tmp/cfg/heshuan/settings.ini");
    // An empty variable counts as unset, so the path falls back to .config under HOME.
    setenv("XDG_CONFIG_HOME", "", 1);
    setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(SettingsFilePath(), "/home/someone/.config/heshuan/settings.ini");
    if (old)
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
