#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "datakit/splash_picture.h"
#include "flow/startup.h"
#include "flow/startup_fixture.h"
#include "host/headless/media_fake.h"
#include "platform/byte_order.h"
#include "platform/gbk.h"
#include "platform/pack.h"
#include "platform/graphics.h"
#include "platform/memory.h"
#include "platform/shell.h"
#include "platform/surface.h"
#include "platform/text_layout.h"
#include "support/dialog_watch.h"
#include "toolkit/message_box.h"
#include "toolkit/number_input.h"
#include "screens/faces.h"
#include "world/game_state.h"
#include "world/messages.h"

namespace {

constexpr const char* POOLS_256[] = {"MessageMem", "PackMem", "PCMMem",     "GraphMem",     "WindowMem",
                                     "Pal256Mem",  "MGMem",   "MapBackMem", "FaceCacheMem", "MainWinMem",
                                     "SwapMemMgr", "FontMem", "TempMem",    "Temp2Mem",     "WinExMem"};

// The size menus the watch answered.
int MenuCalls(const DialogWatch& watch)
{
    int n = 0;
    for (const std::string& line : watch.Lines()) n += line.rfind("menu ", 0) == 0;
    return n;
}

// The face cache of start-up: every slot empty, slot i's image at i x 1,920.
bool FaceCacheIsReset()
{
    for (u32 i = 0; i < FACE_CACHE_SLOTS; ++i)
        if (g_faceCacheKeys[i] != NO_FACE || g_faceCacheOffsets[i] != i * FACE_BYTES) return false;
    return true;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// What a truncated or damaged file leaves: no pool, no cache, no open file.
void ExpectEverythingReleased()
{
    EXPECT_EQ(GetLiveMemoryBlockCount(), 0);
    EXPECT_EQ(g_swapMemMgr.file.cached, 0);
    EXPECT_EQ(g_faceFile.handle, INVALID_FILE_HANDLE);
    EXPECT_EQ(g_mapFile.handle, INVALID_FILE_HANDLE);
}

TEST_F(StartupTest, ScreenGeometryFollowsTheDisplayAndTheSizeChoice)
{
    const struct {
        int displayW, displayH;
        u32 menuAnswer;
        int menus;  // size menus shown
        int width, height;  // the surface chosen
    } cases[] = {
        {799, 600, 0, 0, 640, 480},  // narrower than 800: never asked
        {800, 600, 1, 1, 800, 592},  // 600 high or more: 592
        {800, 560, 1, 1, 800, 560}, {800, 600, 0, 1, 640, 480},
        {800, 470, 0, 1, 640, 464},  // rounded down to 16 rows
        {799, 470, 0, 0, 640, 464}, {1920, 1080, 0, 1, 640, 480},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.displayW << "x" << c.displayH << " answer " << c.menuAnswer);
        Restart();
        AnswerMenus({c.menuAnswer});
        EXPECT_EQ(RunInitGame(c.displayW, c.displayH), std::nullopt);
        EXPECT_EQ(MenuCalls(*dialogs), c.menus);
        int w = 0, hgt = 0;
        GetSurfaceSize(&w, &hgt);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(hgt, c.height);
        EXPECT_EQ(headless::WindowSize().width, c.width);
        EXPECT_EQ(headless::WindowSize().height, c.height);
        if (c.menus) {
            EXPECT_EQ(headless::WindowPlacement(), HOST_PLACE_CENTRE);
        }
        // The geometry is computed again for the size chosen.
        EXPECT_EQ(g_screenRect, (Rect{{0, 0}, {c.width, c.height / 16 * 16}}));
        const int areaX = (c.width - 640) / 2, areaY = (c.height - 400) / 2;
        EXPECT_EQ(g_gameAreaRect, (Rect{{areaX, areaY}, {640, 400}}));
        EXPECT_EQ(g_speakerPositions[0], (Point{areaX + 16, areaY + 16}));
        EXPECT_EQ(g_speakerPositions[1], (Point{areaX + 256, areaY + 256}));
        EXPECT_EQ(g_mainCanvas.GetCanvasRect(), g_screenRect);
        EXPECT_EQ(g_bannerCanvas.GetCanvasRect(), (Rect{{32, 32}, {128, 64}}));
        EXPECT_EQ(g_mapStride, 9472u);
        EXPECT_EQ(g_windowMemSize, 473600u);
        EXPECT_EQ(GraphicsContext::lineHeight, 20);
        const Rect half{{c.width / 4, c.height / 16 * 16 / 4}, {c.width / 2, c.height / 16 * 16 / 2}};
        for (const ListState* layout :
             {&g_officerListLayout, &g_titleListLayout, &g_forceListLayout, &g_cityListLayout}) {
            EXPECT_EQ(layout->window, half);
            EXPECT_EQ(layout->normalRect, half);
            EXPECT_EQ(layout->leftColumn, 1);
            EXPECT_EQ(layout->listFlags, 16u);
        }
        EXPECT_TRUE(headless::Boxes().empty());
    }
}

TEST_F(StartupTest, StartUpLeavesThePoolsFilesAndEnginesReady)
{
    WriteDataFiles();
    ASSERT_EQ(RunInitGame(), std::nullopt);
    // The interface pictures, the season palettes and the map file's place.
    EXPECT_EQ(g_graphMem.data[0], FixtureByte("BTNGRP.HN", 0));
    EXPECT_EQ(g_graphMem.data[44863], FixtureByte("BTNGRP.HN", 44863));
    EXPECT_EQ(g_graphMem.data[44864 + 19311], FixtureByte("GRAPH.HN", 19311));
    EXPECT_EQ(g_pal256Mem.data[2555], FixtureByte("PAL256.HN", 2555));
    EXPECT_STREQ(g_mapFile.path, "A:MAP256.HN");
    EXPECT_EQ(g_extraGlyphsLoaded, 1u);
    EXPECT_EQ(g_mapGraphicsMem.size, 2 * 236800u);
    EXPECT_EQ(g_mapBackMem.size, 2 * 36096u);
    EXPECT_EQ(g_windowMem.size, 473600u);
    EXPECT_EQ(g_winExMem.size, 960000u);
    EXPECT_TRUE(FaceCacheIsReset());
    EXPECT_NE(g_messageBox.first, nullptr);
    EXPECT_NE(g_numberInput.buttons[0], nullptr);
    // The faces are read, never written.
    EXPECT_EQ(g_faceFile.openMode & 3u, static_cast<u32>(FILE_MODE_READ));
    // The message file is in memory and its first block loaded.
    EXPECT_EQ(g_messageArchive.cached, 1);
    EXPECT_GT(g_messageEngine.block0Size, 0u);
    EXPECT_FALSE(TestOptionFlag(256));

    // After a new game: the map picture strip by strip and the main window's picture.
    ASSERT_EQ(Run([] { LoadMapAndMainWindowImages(); }), std::nullopt);
    for (u32 at : {0u, 9471u, 9472u, 473599u}) EXPECT_EQ(g_mapGraphicsMem.data[at], FixtureByte("MAP256.HN", at)) << at;
    EXPECT_EQ(g_mainWinMem.data[41343], FixtureByte("MAINWIN.HN", 41343));

    // The out-of-memory hook is the closing sequence now.
    EXPECT_EQ(Run([] { LibraryNewHandler(64); }), 1);
}

TEST_F(StartupTest, CompactModeNeedsNeitherThe256ColourPoolNorItsFiles)
{
    WriteDataFiles();
    ASSERT_EQ(unlink(dirs.DataPath("MAP256.HN").c_str()), 0);
    ASSERT_EQ(unlink(dirs.DataPath("PAL256.HN").c_str()), 0);
    std::vector<std::string> pools;
    SetPoolAllocationHook([&pools](const char* pool) {
        pools.push_back(pool);
        return true;
    });
    // 410 rows: the 640 x 400 16-colour screen.
    ASSERT_EQ(RunInitGame(640, 410), std::nullopt);
    EXPECT_TRUE(IsCompactScreen());
    EXPECT_EQ(std::count(pools.begin(), pools.end(), "Pal256Mem"), 0);
    EXPECT_EQ(g_pal256Mem.kind, MEMORY_KIND_NONE);
    EXPECT_STREQ(g_mapFile.path, "A:MAINMAP.HN");
    EXPECT_EQ(g_mapStride, 4736u);
    EXPECT_EQ(g_windowMemSize, 0x30000u);
    EXPECT_EQ(g_mapGraphicsMem.size, 236800u);
    EXPECT_EQ(g_mapBackMem.size, 36096u);
    EXPECT_EQ(g_gameAreaRect, (Rect{{0, 0}, {640, 400}}));
    ASSERT_EQ(Run([] { LoadMapAndMainWindowImages(); }), std::nullopt);
    for (u32 at : {0u, 5 * 4736u - 1, 5 * 4736u, 236799u})
        EXPECT_EQ(g_mapGraphicsMem.data[at], FixtureByte("MAINMAP.HN", at)) << at;
}

TEST_F(StartupTest, PoolsComeInTheirOrderWithTheSwapCarveOutsLast)
{
    WriteDataFiles();
    std::vector<std::string> pools;
    SetPoolAllocationHook([&pools](const char* pool) {
        pools.push_back(pool);
        return true;
    });
    ASSERT_EQ(RunInitGame(), std::nullopt);
    EXPECT_EQ(pools, std::vector<std::string>(std::begin(POOLS_256), std::end(POOLS_256)));
    // The swap carve-outs lie one after the other.
    EXPECT_EQ(g_fontMem.offset, 0u);
    EXPECT_EQ(g_tempMem.offset, FONT_MEM_SIZE);
    EXPECT_EQ(g_temp2Mem.offset, FONT_MEM_SIZE + TEMP_MEM_SIZE);
    EXPECT_EQ(g_winExMem.offset, FONT_MEM_SIZE + TEMP_MEM_SIZE + TEMP2_MEM_SIZE);
}

TEST_F(StartupTest, AFailedFaceCacheKeepsTheProgramRunning)
{
    WriteDataFiles();
    SetPoolAllocationHook([](const char* pool) { return std::strcmp(pool, "FaceCacheMem") != 0; });
    ASSERT_EQ(RunInitGame(), std::nullopt);
    EXPECT_EQ(g_faceCacheMem.kind, MEMORY_KIND_NONE);
    EXPECT_EQ(FaceCacheData(), nullptr);
    EXPECT_EQ(g_mainWinMem.kind, MEMORY_KIND_GLOBAL);
    EXPECT_EQ(g_winExMem.size, WIN_EX_MEM_SIZE);
}

TEST_F(StartupTest, EveryOtherPoolFailureEndsWithCode2AndFreesWhatCameBefore)
{
    for (const char* failing : POOLS_256) {
        if (std::strcmp(failing, "FaceCacheMem") == 0) continue;
        SCOPED_TRACE(failing);
        Restart();
        std::string name = failing;
        SetPoolAllocationHook([name](const char* pool) { return name != pool; });
        EXPECT_EQ(RunInitGame(), 2);
        EXPECT_TRUE(headless::Boxes().empty());
        ExpectEverythingReleased();
    }
}

TEST_F(StartupTest, TheMapBackAndMainWindowPoolsAreAskedTwice)
{
    for (const char* twice : {"MapBackMem", "MainWinMem"}) {
        SCOPED_TRACE(twice);
        Restart();
        std::string name = twice;
        int refusals = 1;
        SetPoolAllocationHook([name, &refusals](const char* pool) { return name != pool || refusals-- <= 0; });
        EXPECT_EQ(RunInitGame(), std::nullopt);
        EXPECT_EQ(refusals, -1);  // refused once, granted the second time
    }
}

TEST_F(StartupTest, AMissingShortOrDamagedDataFileIsNamedAndEndsTheProgram)
{
    struct Case {
        std::string file;
        int keep;  // bytes kept: -1 removes the file
        const char* message;  // the start of the box text
    };
    std::vector<Case> cases;
    for (const RequiredDataFile& required : STARTUP_DATA_FILES) {
        if ((required.modes & DATA_FOR_256) == 0) continue;
        cases.push_back({required.name + 2, -1, "找不到数据文件 "});
        if (required.minimumSize > 0)
            cases.push_back({required.name + 2, static_cast<int>(required.minimumSize) - 1, "数据文件 "});
    }
    // Big enough, but no message file.
    cases.push_back({"MESSAGE.HN", -2, "数据文件 MESSAGE.HN 已损坏。"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + " " + std::to_string(c.keep));
        Restart();
        const std::string path = dirs.DataPath(c.file);
        if (c.keep == -1) {
            ASSERT_EQ(unlink(path.c_str()), 0);
        } else if (c.keep == -2) {
            ASSERT_TRUE(WriteTestFile(path, std::vector<uint8_t>(4096, 0x5A)));
        } else {
            std::filesystem::resize_file(path, static_cast<uintmax_t>(c.keep));
        }
        EXPECT_EQ(RunInitGame(), EXIT_BAD_DATA_FILE);
        const std::vector<std::string> boxes = BoxTexts();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].rfind(c.message, 0), 0u) << boxes[0];
        EXPECT_TRUE(Contains(boxes[0], c.file)) << boxes[0];
        EXPECT_TRUE(Contains(boxes[0], dirs.Root() + "/data\n")) << boxes[0];
        EXPECT_TRUE(Contains(boxes[0], "--data")) << boxes[0];
        if (c.keep >= 0) {
            EXPECT_TRUE(Contains(boxes[0], "只有 " + std::to_string(c.keep) + " 字节")) << boxes[0];
        }
        // Nothing was shown or allocated before the check; the damaged file was found after.
        ExpectEverythingReleased();
        if (c.keep != -2) {
            EXPECT_TRUE(FakeMediaLog().empty());
        }
    }
}

TEST_F(StartupTest, AnUnwritableUserDirectoryIsNamedWithItsReason)
{
    // Tests run as root, whom permission bits do not stop: a file stands where the directory
    // should be, or the swap file leads to a device that is always full.
    const std::string notADirectory = dirs.Root() + "/not-a-directory";
    const struct {
        const char* what;
        std::string xdgDataHome;
        int error;
    } cases[] = {
        {"a file in the way", notADirectory, ENOTDIR},
        {"a full disk", dirs.Root() + "/xdg", ENOSPC},
    };
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    const std::string savedXdg = oldXdg != nullptr ? oldXdg : "";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.error == ENOSPC && access("/dev/full", W_OK) != 0) continue;
        Restart();
        ASSERT_TRUE(WriteTestFile(notADirectory, {1}));
        ASSERT_EQ(setenv("XDG_DATA_HOME", c.xdgDataHome.c_str(), 1), 0);
        const std::string userDirectory = c.xdgDataHome + "/heshuan";
        SetUserDirectory(DefaultUserDirectory().c_str());
        ASSERT_EQ(std::string(GetUserDirectory()), userDirectory);
        if (c.error == ENOSPC) {
            std::filesystem::create_directories(userDirectory);
            ASSERT_EQ(symlink("/dev/full", (userDirectory + "/SWAPFILE.HN").c_str()), 0);
        }
        testing::internal::CaptureStderr();
        EXPECT_EQ(RunInitGame(), EXIT_USER_DIRECTORY);
        const std::string err = testing::internal::GetCapturedStderr();
        const std::string reason = std::strerror(c.error);
        const std::vector<std::string> boxes = BoxTexts();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].rfind("不能在用户目录中写入交换文件 SWAPFILE.HN：" + reason + "。", 0), 0u) << boxes[0];
        EXPECT_TRUE(Contains(boxes[0], userDirectory + "\n")) << boxes[0];
        EXPECT_TRUE(Contains(err, userDirectory + ": " + reason)) << err;
        ExpectEverythingReleased();
    }
    if (oldXdg != nullptr)
        setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    SetUserDirectory((dirs.Root() + "/user").c_str());
}

TEST_F(StartupTest, AnArchiveOrPackThatPointsOutsideItselfIsDamaged)
{
    using Bytes = std::vector<uint8_t>;
    const struct {
        const char* file;
        void (*change)(Bytes&);
    } cases[] = {
        // The later blocks' streams lie past the end.
        {"MESSAGE.HN", [](Bytes& b) { b.resize(b.size() / 2); }},
        // The directory is whole, but the last stream ends early.
        {"MESSAGE.HN", [](Bytes& b) { b.pop_back(); }},
        {"ESTL.HN", [](Bytes& b) { b.pop_back(); }},
        // An entry's stream starts inside the directory.
        {"HEXGRP.HN", [](Bytes& b) { StoreU32Be(b.data() + PACK_DIRECTORY_OFFSET + 8, PACK_DIRECTORY_OFFSET); }},
        // Cut behind the first stream's start: the second lies past the end.
        {"HEXMAP.HN", [](Bytes& b) { b.resize(PACK_DIRECTORY_OFFSET + 2 * PACK_DIRECTORY_ENTRY_SIZE + 1); }},
        // The last entry runs past the end; an entry lies far outside.
        {"SNDATA.HN", [](Bytes& b) { b.pop_back(); }},
        {"TAIKI.HN", [](Bytes& b) { StoreU32Le(b.data() + 2, 0x10000); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        Restart();
        Bytes bytes = ReadTestFile(dirs.DataPath(c.file));
        c.change(bytes);
        ASSERT_TRUE(WriteTestFile(dirs.DataPath(c.file), bytes));
        EXPECT_EQ(RunInitGame(), EXIT_BAD_DATA_FILE);
        const std::vector<std::string> boxes = BoxTexts();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].rfind("数据文件 " + std::string(c.file) + " 已损坏。", 0), 0u) << boxes[0];
        ExpectEverythingReleased();
        EXPECT_TRUE(FakeMediaLog().empty());
    }
}

TEST_F(StartupTest, AMissingDataDirectoryIsNamed)
{
    SetDataDirectory("/nonexistent/heshuan-data");
    EXPECT_EQ(RunInitGame(), EXIT_BAD_DATA_FILE);
    const std::vector<std::string> boxes = BoxTexts();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind("找不到数据目录 /nonexistent/heshuan-data。", 0), 0u) << boxes[0];
    EXPECT_EQ(GbkToUtf8(headless::Boxes()[0].title), "『河川录』新编版执行错误。");
}

TEST_F(StartupTest, TheSplashIsDrawnInSixStripsAndFadedIn)
{
    WriteDataFiles();
    // Rows of the picture: the strip number in the high bits, so a strip out of place shows.
    std::vector<uint8_t> picture(SPLASH_FILE_SIZE);
    for (u32 i = 0; i < picture.size(); ++i) picture[i] = static_cast<uint8_t>(16 + (i / 51200) * 32 + i % 640 % 32);
    ASSERT_TRUE(WriteTestFile(dirs.DataPath("QUILMOR.HN"), picture));
    const auto& palette = SplashPalette();
    // The free data set's picture is drawn for this palette.
    EXPECT_EQ(palette, BuildSplashPalette());
    bool seen = false;
    headless::When([&palette] {
        // The fade has reached the splash palette (first ramp entry).
        const ColourTableEntry& e = g_colourTable[32];
        return e.blue == palette[48] && e.red == palette[49] && e.green == palette[50];
    });
    headless::Do([&] {
        seen = true;
        const std::vector<uint8_t>& screen = headless::ScreenPixels();
        ASSERT_EQ(screen.size(), picture.size());
        EXPECT_EQ(screen, picture);
    });
    ASSERT_EQ(RunInitGame(), std::nullopt);
    EXPECT_TRUE(seen);
    // Its own PackMem is gone again before the pools; the pools' one stays.
    EXPECT_EQ(g_packMem.kind, MEMORY_KIND_GLOBAL);
}

TEST_F(StartupTest, TheNarrowSizeThatCannotBeSetEndsTheProgram)
{
    WriteDataFiles();
    OpenWindow(640, 480);
    ASSERT_EQ(CreateGraphics(), 0);
    SetSurfaceAllocationFailures(1);
    EXPECT_EQ(Run([] { ChooseScreenSize(); }), 0);
    const std::vector<std::string> boxes = BoxTexts();
    ASSERT_GE(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "内存不足，不能执行程序。先关闭几个已打开的应用程序。请重新输入。");
}

TEST_F(StartupTest, TheWideSizeThatCannotBeSetOffersRetryAndCancel)
{
    for (bool retry : {true, false}) {
        SCOPED_TRACE(retry);
        Restart();
        OpenWindow(1024, 768);
        ASSERT_EQ(CreateGraphics(), 0);
        SetSurfaceAllocationFailures(1);
        AnswerMenus({1, 1});
        headless::QueueBoxAnswer(retry ? HOST_CHOICE_RETRY : HOST_CHOICE_CANCEL);
        const std::optional<int> code = Run([] { ChooseScreenSize(); });
        const std::vector<std::string> boxes = BoxTexts();
        ASSERT_GE(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], "内存不足，\n画面大小不能改变。请先关闭一些已打开的应用程序。请重新试一下。");
        EXPECT_EQ(headless::Boxes()[0].buttons, HOST_BOX_RETRY_CANCEL);
        if (retry) {
            // Back to the menu, and the second choice works.
            EXPECT_EQ(code, std::nullopt);
            EXPECT_EQ(MenuCalls(*dialogs), 2);
            int w = 0, hgt = 0;
            GetSurfaceSize(&w, &hgt);
            EXPECT_EQ(w, 800);
            EXPECT_EQ(hgt, 592);
        } else {
            EXPECT_EQ(code, 0);
            EXPECT_EQ(MenuCalls(*dialogs), 1);
        }
    }
}

}  // namespace

namespace {

TEST_F(StartupTest, TheProgramStartsOnTheFreeDataSetAndReachesTheTitle)
{
    // The set the build writes beside the programs.
    SetDataDirectory(FreeDataSetDirectory().c_str());
    headless::SetUsableDisplaySize(1024, 768);
    // The main loop opens on the title, under its help context; the close box then ends the
    // program.
    headless::When([] { return GetCurrentHelpContext() == 390; });
    headless::IdlePolls(20);
    headless::CloseRequest();
    headless::QueueBoxAnswer(HOST_CHOICE_OK);
    // The free set's closing logo (its red, colour 4, faded in) stays until a click.
    uint32_t logoAt = 0;
    headless::When([] {
        const HostRgb red = headless::ScreenPalette()[16 + 4];
        return red.r == 192 && red.g == 16 && red.b == 0;
    });
    headless::Do([&] { logoAt = headless::Now(); });
    headless::When([&] { return headless::Now() > logoAt + 500; });
    headless::Click(5, 5);
    EXPECT_EQ(Run([] { WinMain(1, 0, "", 0); }), 1);
    EXPECT_TRUE(headless::ScriptDone());
    ASSERT_EQ(headless::Boxes().size(), 1u) << BoxTexts().front();
    EXPECT_EQ(GbkToUtf8(headless::Boxes()[0].text), "结束『河川录』新编版。");
    ExpectEverythingReleased();
    // The splash was faded in to its palette on the way.
    const auto& splash = SplashPalette();
    bool shown = false;
    for (const auto& palette : headless::PaletteChanges())
        shown = shown || (palette[32].r == splash[49] && palette[32].g == splash[50] && palette[32].b == splash[48] &&
                          palette[200].r == splash[3 * 184 + 1] && palette[200].b == splash[3 * 184]);
    EXPECT_TRUE(shown);
}

}  // namespace
