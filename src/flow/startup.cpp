// The start-up sequence.
#include "flow/startup.h"

#include "flow/splash_palette.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "flow/main_loop.h"
#include "host/host.h"
#include "platform/archive.h"
#include "platform/bitmap.h"
#include "platform/draw.h"
#include "platform/format.h"
#include "platform/gbk.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/memory.h"
#include "platform/movie.h"
#include "platform/music.h"
#include "platform/pack.h"
#include "platform/shell.h"
#include "platform/surface.h"
#include "platform/text_layout.h"
#include "setup/music_room.h"
#include "strategy/main_map_state.h"
#include "strategy/startup_calls.h"
#include "toolkit/message_box.h"
#include "toolkit/modal.h"
#include "toolkit/number_input.h"
#include "toolkit/popup_menu.h"
#include "toolkit/view.h"
#include "war/battle_graphics.h"
#include "war/battle_state.h"
#include "war/startup_calls.h"
#include "world/cities.h"
#include "world/game_state.h"
#include "screens/faces.h"
#include "world/messages.h"
#include "world/world.h"

Point g_speakerPositions[2] = {};
u32 g_faceSize = FACE_PICTURE_BYTES;
u32 g_mapStride = MAP_STRIP_BYTES;
Canvas g_mainCanvas;
Canvas g_bannerCanvas;

ListState g_officerListLayout{};
ListState g_titleListLayout{};
ListState g_forceListLayout{};
ListState g_cityListLayout{};

u32 g_extraGlyphsLoaded = 0;

DataFile g_mapFile;
DataFile g_faceFile;
DataFile g_battleMapArchive;
DataFile g_battleGraphicsArchive;
DataFile g_battleAnimFile;
DataFile g_mapAnimFile;

namespace {
// A pack's header, its literal table and one directory entry; an archive's count.
constexpr u32 PACK_LEAST_SIZE = PACK_DIRECTORY_OFFSET + PACK_DIRECTORY_ENTRY_SIZE;
constexpr u32 ARCHIVE_LEAST_SIZE = 2;
constexpr u32 OVERVIEW_MAP_FILE_SIZE = 360 * 360 / 2;  // FMAP.HN: 16 colours, 4 bits a pixel
}  // namespace

const std::array<RequiredDataFile, 28> STARTUP_DATA_FILES = {{
    {"A:QUILMOR.HN", SPLASH_FILE_SIZE, DATA_FOR_ALL},
    {"A:BTNGRP.HN", GRAPH_MEM_BTNGRP_SIZE, DATA_FOR_ALL},
    {"A:GRAPH.HN", GRAPH_MEM_GRAPH_SIZE, DATA_FOR_ALL},
    {"A:FONT.HN", FONT_FILE_SIZE, DATA_FOR_ALL},
    {"A:MAINMAP.HN", MAP_STRIP_COUNT* MAP_STRIP_BYTES_COMPACT, DATA_FOR_COMPACT},
    {"A:MAP256.HN", MAP_STRIP_COUNT* MAP_STRIP_BYTES, DATA_FOR_256},
    {"A:PAL256.HN", PAL256_FILE_SIZE, DATA_FOR_256},
    {"A:MAINWIN.HN", MAIN_WIN_MEM_SIZE, DATA_FOR_ALL},
    {"A:KAODATA.HN", 0, DATA_FOR_ALL},
    {"A:MESSAGE.HN", PACK_LEAST_SIZE, DATA_FOR_ALL, DATA_PACK_DECODED},
    {"A:HEXMAP.HN", PACK_LEAST_SIZE, DATA_FOR_ALL, DATA_PACK},
    {"A:HEXGRP.HN", PACK_LEAST_SIZE, DATA_FOR_ALL, DATA_PACK},
    {"A:HANIME.HN", ANIMATION_FILE_BYTES, DATA_FOR_ALL},
    {CALC_FILE_NAME, CALC_FILE_SIZE, DATA_FOR_ALL},
    {"A:MAPANM.HN", 0, DATA_FOR_ALL},
    // Read after start-up: the battle's units and status bar, the event and item pictures, the
    // overview map, the scenarios and the later officers of a new game, the music room, the
    // ending and the closing logo.
    {"A:HUNIT.HN", UNIT_FILE_BYTES, DATA_FOR_ALL},
    {"A:HENV.HN", ENVIRONMENT_FILE_BYTES, DATA_FOR_ALL},
    {"A:ESTL.HN", PACK_LEAST_SIZE, DATA_FOR_ALL, DATA_PACK_DECODED},
    {"A:ITEM.HN", ITEM_PICTURE_COUNT* ITEM_PICTURE_BYTES, DATA_FOR_ALL},
    {"A:FMAP.HN", OVERVIEW_MAP_FILE_SIZE, DATA_FOR_ALL},
    {"A:SNDATA.HN", ARCHIVE_LEAST_SIZE, DATA_FOR_ALL, DATA_ARCHIVE},
    {"A:TAIKI.HN", ARCHIVE_LEAST_SIZE, DATA_FOR_ALL, DATA_ARCHIVE},
    {MUSIC_ROOM_FILE_NAME, MUSIC_ROOM_FILE_SIZE, DATA_FOR_ALL},
    {"A:PRE_END.HN", ENDING_PICTURE_FILE_SIZE, DATA_FOR_ALL},
    {"A:LOGO.HN", LOGO_FILE_SIZE, DATA_FOR_ALL},
    {"A:CANMA.HN", ARCHIVE_LEAST_SIZE, DATA_FOR_ALL, DATA_ARCHIVE},
    {"A:CANMB.HN", ARCHIVE_LEAST_SIZE, DATA_FOR_ALL, DATA_ARCHIVE},
    {"A:CANMD.HN", ARCHIVE_LEAST_SIZE, DATA_FOR_ALL, DATA_ARCHIVE},
}};

namespace {

constexpr int PLANE_MODE_16 = 3;
constexpr u32 SPLASH_STRIP_BYTES = SPLASH_PICTURE_WIDTH * SPLASH_STRIP_ROWS;
constexpr u32 SPLASH_STRIPS = SPLASH_PICTURE_HEIGHT / SPLASH_STRIP_ROWS;
constexpr u32 COMPACT_MAP_READS = 10;
constexpr u32 CITY_COUNT = 47;
constexpr int NARROW_WIDTH = 640;
constexpr int NARROW_HEIGHT_MAX = 480;
constexpr int WIDE_WIDTH = 800;
constexpr int WIDE_HEIGHT_MAX = 592;
constexpr u32 WIDE_SIZE_ENTRY = 1;
constexpr u32 MENU_MIN_WIDTH = 112;
constexpr int MESSAGE_BOX_CAPACITY = 1024;

std::function<bool(const char*)> s_poolHook;

const char* NameWithoutPrefix(const char* name)
{
    return name != nullptr && name[0] != '\0' && name[1] == ':' ? name + 2 : (name != nullptr ? name : "");
}

u8 CurrentScreenModes() { return IsCompactScreen() ? DATA_FOR_COMPACT : DATA_FOR_256; }

// Ends the process with `code`; the headless backend unwinds to its test instead.
[[noreturn]] void EndProcess(int code)
{
    ShutdownSystem(code, 1);
    HostExitProcess(code);  // a second exit request comes back from the shutdown
}

// After the player was told why: releases what start-up holds and ends with `code`.
[[noreturn]] void StopAfterMessage(const std::string& gbkText, int code)
{
    HostMessageBox(gbkText.c_str(), "『河川录』新编版执行错误。"_gbk, HOST_BOX_OK, HOST_ICON_WARNING);
    SetOutOfMemoryHook(nullptr);
    CloseGameDataFiles();
    FreeMemoryPools();
    EndProcess(code);
}

bool AllocPool(const char* name, MemoryBlock* block, u32 size)
{
    if (s_poolHook && !s_poolHook(name)) return false;
    return AllocMemoryBlock(block, size, MEMORY_KIND_GLOBAL) != 0;
}

// Pools that are asked for twice before start-up gives up.
bool AllocPoolTwice(const char* name, MemoryBlock* block, u32 size)
{
    return AllocPool(name, block, size) || AllocPool(name, block, size);
}

bool AllocSwapPool(const char* name, SwapBlock* block, u32 size)
{
    if (s_poolHook && !s_poolHook(name)) return false;
    return AllocSwapBlock(block, size) != 0;
}

void RequirePool(bool allocated, const char* name)
{
    if (!allocated) AbortOnPoolFailure(name);
}

// Opens a data file that must be there; a missing one stops the program.
void OpenRequiredFile(DataFile* file, const char* name, u32 flags)
{
    if (!OpenGameDataFile(file, name, flags)) StopOnBadDataFile(name, DataFileFault::Missing);
}

// Reads exactly n bytes at offset into dest; a short read stops the program.
void ReadRequired(DataFile* file, const char* name, i32 offset, void* dest, u32 n)
{
    u32 got = ReadDataFileAt(file, offset, dest, n);
    if (got != n)
        StopOnBadDataFile(name, DataFileFault::Short, static_cast<u32>(std::max<i32>(offset, 0)) + got,
                          static_cast<u32>(offset) + n);
}

// Reads the first n bytes of a file that is closed again afterwards.
void ReadWholeFile(const char* name, void* dest, u32 n)
{
    DataFile file;
    OpenRequiredFile(&file, name, FILE_MODE_READ);
    ReadRequired(&file, name, 0, dest, n);
    CloseDataFile(&file);
}

// Whether an archive's or a pack's directory points inside the file (and a decoded pack's
// entries decode whole). The file is read into memory for the check and let go.
bool ContainerHolds(const RequiredDataFile& required, u32 size)
{
    if (required.container == DATA_PLAIN) return true;
    if (required.container == DATA_ARCHIVE) {
        IndexedArchive archive;
        const bool fits = OpenIndexedArchive(&archive, required.name, FILE_MODE_READ) && ArchiveEntriesFit(&archive);
        CloseIndexedArchive(&archive);
        return fits;
    }
    DataFile pack;
    if (!OpenGameDataFile(&pack, required.name, DATA_FILE_PRELOAD | FILE_MODE_READ)) return false;
    const bool holds = CheckPackDirectory(&pack, size, required.container == DATA_PACK_DECODED ? PACK_MEM_SIZE : 0);
    ReleaseDataFileCache(&pack);
    CloseDataFile(&pack);
    return holds;
}

// A surface to draw on again after a size change failed (the failed change freed the buffers).
bool RestoreStartupSurface(int width, int height)
{
    SetSurfaceSize(width, height);
    return CreateGraphics() == 0;
}

}  // namespace

const std::array<u8, 256 * 3>& SplashPalette()
{
    static const std::array<u8, 256 * 3> palette = BuildSplashPalette();
    return palette;
}

void InitGame()
{
    // The program starts from the world's initial values (the message speed, the new-game
    // option, its own city table), which zeroed memory does not hold.
    ResetWorld();
    // A game that ended inside a dialog (the program's end, a lost game) leaves its modal
    // results stacked; the next one starts with none.
    ResetModalState();
    // The window ticks count from the program's clock: a tick left due from an earlier run's
    // clock would hold back every tick (and every wait on one) until the new clock got there.
    g_windowManager.nextTickTime = 0;
    // No battle is on, and the computer's battle plan of an earlier game names an officer of
    // that game: clearing it later would change an officer of this one.
    ResetBattle();
    // Without graphics there is nothing to show a message on.
    if (!InitSystem()) EndProcess(EXIT_POOL_FAILURE);
    // The audio output and the system font open while the screen is prepared and the data files
    // are checked.
    BeginOpeningCdAudio();
    BeginLoadingGlyphs();
    g_windowManager.advanceRandom = 1;
    ComputeScreenGeometry();
    CheckStartupDataFiles();

    OpenCdAudio();
    PlayMovie("PRESS.AVI", 0, 1, 10);
    ShowSplashPicture();
    InitMoviesAndPlayOpening();

    StoreOptionField(GetOptionField());
    AllocateMemoryPools();
    ClearOptionFlags(256);
    NotifyMusicDeviceOption(0);

    ClearScreen();
    OpenDataFiles();
    LoadStandardPalette();
    ChooseScreenSize();
    InitScreenLayout();
    ResetMessageEngine();
    RebuildCityRoutes();
    // Last, so that an allocation failure inside start-up is not turned into the closing sequence.
    SetOutOfMemoryHook(ExitOnOutOfMemory);
}

void ComputeScreenGeometry()
{
    InitGraphicsContext();
    const SurfaceState& surface = CurrentSurfaceState();
    int width = 0, height = 0;
    GetSurfaceSize(&width, &height);
    SetRectXYWH(g_screenRect, surface.originX, surface.originY, width / 16 * 16, height / 16 * 16);
    g_gameAreaRect = GameAreaOfScreen(g_screenRect);
    const Point area = g_gameAreaRect.pos;
    g_speakerPositions[0] = {area.x + 16, area.y + 16};
    g_speakerPositions[1] = {area.x + 640 - 384, area.y + g_gameAreaRect.size.y - 144};
    g_mainCanvas.SetCanvasRect(g_screenRect);
    g_bannerCanvas.SetCanvasBounds(BANNER_CANVAS_X, BANNER_CANVAS_Y, BANNER_CANVAS_W, BANNER_CANVAS_H);
    g_faceSize = FACE_PICTURE_BYTES;
    const bool compact = IsCompactScreen();
    g_mapStride = compact ? MAP_STRIP_BYTES_COMPACT : MAP_STRIP_BYTES;
    g_windowMemSize = compact ? WINDOW_MEM_SIZE_COMPACT : WINDOW_MEM_SIZE_256;
    // The pointer needs no restriction here: the host keeps it to the window.
    GraphicsContext::lineHeight = 20;
    FadeToBlack();
}

void ShowSplashPicture()
{
    const bool ownPackMem = g_packMem.kind == MEMORY_KIND_NONE;
    // The pools come later; without even this much memory the opening goes without its picture.
    if (ownPackMem && !AllocMemoryBlock(&g_packMem, PACK_MEM_SIZE, MEMORY_KIND_GLOBAL)) return;
    const char* name = "A:QUILMOR.HN";
    DataFile file;
    OpenRequiredFile(&file, name, FILE_MODE_READ);
    for (u32 i = 0; i < SPLASH_STRIPS; ++i) {
        ReadRequired(&file, name, static_cast<i32>(i * SPLASH_STRIP_BYTES), g_packMem.data, SPLASH_STRIP_BYTES);
        g_mainCanvas.PutCanvasPixelImage(0, static_cast<int>(SPLASH_STRIP_ROWS * i), SPLASH_PICTURE_WIDTH,
                                         SPLASH_STRIP_ROWS, DRAW_MODE_COPY, g_packMem.data);
    }
    CloseDataFile(&file);
    // Plane mode 3 while fading: triple t goes to palette entry 16 + t.
    SetPlaneMode(PLANE_MODE_16);
    FadeInPalette(SplashPalette().data(), 0);
    WaitMessagePause(1);
    FadeToBlack();
    ClearScreen();
    if (ownPackMem) FreeMemoryBlock(&g_packMem);
}

void InitMoviesAndPlayOpening()
{
    InitMoviePlayer();
    PlayOpeningMovie();
}

void PlayOpeningMovie() { PlayMovie("OPEN.AVI", 0, 1, 30); }

void AllocateMemoryPools()
{
    const u32 m = IsCompactScreen() ? 1 : 2;
    RequirePool(AllocPool("MessageMem", &g_messageMem, MESSAGE_MEM_SIZE), "MessageMem");
    RequirePool(AllocPool("PackMem", &g_packMem, PACK_MEM_SIZE), "PackMem");
    RequirePool(AllocPool("PCMMem", &g_pcmMem, PCM_MEM_SIZE), "PCMMem");
    RequirePool(AllocPool("GraphMem", &g_graphMem, GRAPH_MEM_SIZE), "GraphMem");
    RequirePool(AllocPool("WindowMem", &g_windowMem, g_windowMemSize), "WindowMem");
    if (!IsCompactScreen()) RequirePool(AllocPool("Pal256Mem", &g_pal256Mem, PAL256_MEM_SIZE), "Pal256Mem");
    RequirePool(AllocPool("MGMem", &g_mapGraphicsMem, m * MAP_GRAPHICS_MEM_UNIT), "MGMem");
    RequirePool(AllocPoolTwice("MapBackMem", &g_mapBackMem, m * MAP_BACK_MEM_UNIT), "MapBackMem");
    // Without the face cache the faces are read from their file each time.
    if (AllocPool("FaceCacheMem", &g_faceCacheMem, FACE_CACHE_MEM_SIZE)) ResetFaceCache();
    RequirePool(AllocPoolTwice("MainWinMem", &g_mainWinMem, MAIN_WIN_MEM_SIZE), "MainWinMem");
    RequirePool(!s_poolHook || s_poolHook("SwapMemMgr"), "SwapMemMgr");
    // The swap area needs its file in the user directory: one that cannot be written there is
    // told apart from a lack of memory.
    ClearDiskFileError();
    if (!OpenSwapArea(&g_swapMemMgr, SWAP_AREA_SIZE)) {
        if (GetLastDiskFileError() != 0) StopOnUnwritableUserDirectory(GetLastDiskFileError());
        AbortOnPoolFailure("SwapMemMgr");
    }
    RequirePool(AllocSwapPool("FontMem", &g_fontMem, FONT_MEM_SIZE), "FontMem");
    RequirePool(AllocSwapPool("TempMem", &g_tempMem, TEMP_MEM_SIZE), "TempMem");
    RequirePool(AllocSwapPool("Temp2Mem", &g_temp2Mem, TEMP2_MEM_SIZE), "Temp2Mem");
    RequirePool(AllocSwapPool("WinExMem", &g_winExMem, WIN_EX_MEM_SIZE), "WinExMem");
}

void AbortOnPoolFailure(const char*)
{
    FreeMemoryPools();
    EndProcess(EXIT_POOL_FAILURE);
}

void OpenDataFiles()
{
    LoadButtonAndGraphImages();
    LoadFontGlyphs();
    if (IsCompactScreen()) {
        OpenRequiredFile(&g_mapFile, "A:MAINMAP.HN", FILE_MODE_READ);
    } else {
        OpenRequiredFile(&g_mapFile, "A:MAP256.HN", FILE_MODE_READ);
        ReadWholeFile("A:PAL256.HN", g_pal256Mem.data, PAL256_FILE_SIZE);
    }
    // Nothing writes the faces: read only, so that a read-only installation works.
    OpenRequiredFile(&g_faceFile, "A:KAODATA.HN", FILE_MODE_READ);
    OpenRequiredFile(&g_messageArchive, "A:MESSAGE.HN", DATA_FILE_PRELOAD | FILE_MODE_READ);
    // Every message needs block 0; a file that is no pack holding it is damaged.
    uint32_t block0Size = 0;
    if (!GetPackEntrySize(&g_messageArchive, 0, &block0Size) || block0Size == 0 || block0Size > MESSAGE_MEM_SIZE ||
        ReadPackEntry(&g_messageArchive, 0, g_messageMem.data, MESSAGE_MEM_SIZE) != block0Size)
        StopOnBadDataFile("A:MESSAGE.HN", DataFileFault::Damaged);
    OpenRequiredFile(&g_battleMapArchive, "A:HEXMAP.HN", FILE_MODE_READ);
    OpenRequiredFile(&g_battleGraphicsArchive, "A:HEXGRP.HN", FILE_MODE_READ);
    OpenRequiredFile(&g_battleAnimFile, "A:HANIME.HN", FILE_MODE_READ);
    OpenRequiredFile(&g_calcFile, CALC_FILE_NAME, FILE_MODE_READ);
    OpenRequiredFile(&g_mapAnimFile, "A:MAPANM.HN", FILE_MODE_READ);
}

void LoadButtonAndGraphImages()
{
    ReadWholeFile("A:BTNGRP.HN", g_graphMem.data + GRAPH_MEM_BTNGRP_OFFSET, GRAPH_MEM_BTNGRP_SIZE);
    ReadWholeFile("A:GRAPH.HN", g_graphMem.data + GRAPH_MEM_GRAPH_OFFSET, GRAPH_MEM_GRAPH_SIZE);
}

void LoadFontGlyphs()
{
    for (u32 i = 0; i < EXTRA_GLYPH_COUNT; ++i)
        RenderGbkGlyph(static_cast<u16>(EXTRA_GLYPH_FIRST_CODE + i), g_packMem.data + WIDE_GLYPH_BYTES * i);
    WriteSwapBlock(&g_fontMem, 0, g_packMem.data, FONT_FILE_SIZE);
    ReadWholeFile("A:FONT.HN", g_packMem.data, FONT_FILE_SIZE);
    // Each glyph would now go to the glyph-install operation, which has nothing to do here: the
    // host draws every character itself.
    g_extraGlyphsLoaded = 1;
}

void LoadMapAndMainWindowImages()
{
    // Before start-up there is no map memory to fill (a saved game loaded by a test).
    if (g_mapGraphicsMem.data == nullptr || g_mainWinMem.data == nullptr || g_packMem.data == nullptr) return;
    const char* mapName = IsCompactScreen() ? "A:MAINMAP.HN" : "A:MAP256.HN";
    if (IsCompactScreen()) {
        const u32 piece = 5 * g_mapStride;
        for (u32 i = 0; i < COMPACT_MAP_READS; ++i)
            ReadRequired(&g_mapFile, mapName, static_cast<i32>(i * piece), g_mapGraphicsMem.data + i * piece, piece);
    } else {
        for (u32 i = 0; i < MAP_STRIP_COUNT; ++i)
            ReadRequired(&g_mapFile, mapName, static_cast<i32>(i * g_mapStride),
                         g_mapGraphicsMem.data + i * g_mapStride, g_mapStride);
    }
    for (u32 city = 1; city <= CITY_COUNT; ++city) {
        SaveCityBackground(city);
        DrawCityCastle(city);
    }
    ReadWholeFile("A:MAINWIN.HN", g_packMem.data, MAIN_WIN_MEM_SIZE);
    WriteToBlock(&g_mainWinMem, 0, g_packMem.data, MAIN_WIN_MEM_SIZE);
}

bool IsLargeDisplay(int width) { return width >= WIDE_WIDTH; }

void ChooseScreenSize()
{
    const HostSize full = HostUsableDisplaySize();
    if (!IsLargeDisplay(full.width)) {
        SetNarrowScreenSize(full.height);
        return;
    }
    while (!ChooseWideScreenSize(full.height)) {}
}

void SetNarrowScreenSize(int fullHeight)
{
    const int height = std::min(fullHeight / 16 * 16, NARROW_HEIGHT_MAX);
    if (SetSurfaceSize(NARROW_WIDTH, height)) {
        FitWindowToClient(NARROW_WIDTH, height, 0);
        return;
    }
    ShowErrorBox("内存不足，不能执行程序。先关闭几个已打开的应用程序。请重新输入。"_gbk);
    // The closing sequence draws; without a surface it cannot.
    if (!RestoreStartupSurface(NARROW_WIDTH, NARROW_HEIGHT_MAX)) EndProcess(EXIT_POOL_FAILURE);
    AbortAtStartUp();
}

bool ChooseWideScreenSize(int fullHeight)
{
    LoadStandardPalette();
    const char* const entries[2] = {"游戏视窗大小  640 × 480"_gbk, "游戏视窗大小  800 × 600"_gbk};
    const u32 choice = ShowMenu(2, entries, 0, 2, MENU_MIN_WIDTH);
    FadeToBlack();
    const int rounded = fullHeight / 16 * 16;
    const bool wide = choice == WIDE_SIZE_ENTRY;
    const int width = wide ? WIDE_WIDTH : NARROW_WIDTH;
    const int height = std::min(rounded, wide ? WIDE_HEIGHT_MAX : NARROW_HEIGHT_MAX);
    if (SetSurfaceSize(width, height)) {
        FitWindowToClient(width, height, 1);
        return true;
    }
    const int retry =
        ShowRetryErrorBox("内存不足，\n画面大小不能改变。请先关闭一些已打开的应用程序。请重新试一下。"_gbk);
    if (!RestoreStartupSurface(NARROW_WIDTH, NARROW_HEIGHT_MAX)) EndProcess(EXIT_POOL_FAILURE);
    InitGraphicsContext();
    SetBlackPalette();
    if (!retry) AbortAtStartUp();
    return false;
}

void InitScreenLayout()
{
    ComputeScreenGeometry();
    BuildMessageBox();
    BuildNumberInputBox();
    CreateCommandBar();
    InitMainMapIconWindow();
    InitSpeechBoxWindow();
    Rect half;
    SetRectXYWH(half, g_screenRect.size.x / 4, g_screenRect.size.y / 4, g_screenRect.size.x / 2,
                g_screenRect.size.y / 2);
    for (ListState* layout : {&g_officerListLayout, &g_titleListLayout, &g_forceListLayout, &g_cityListLayout}) {
        layout->window = half;
        layout->normalRect = half;
        layout->unused = Point{0, 0};
        layout->topRow = 0;
        layout->leftColumn = 1;
        layout->sortColumn = 0;
        layout->listFlags = 16;
    }
    InitBattleViewObjects();
}

void ExitOnOutOfMemory(std::size_t) { ExitProgram(1); }

// --- Data files ---------------------------------------------------------------------------------

void CheckStartupDataFiles()
{
    struct stat info {};
    if (stat(GetDataDirectory(), &info) != 0 || !S_ISDIR(info.st_mode)) StopOnBadDataFile("", DataFileFault::Missing);
    const u8 mode = CurrentScreenModes();
    for (const RequiredDataFile& required : STARTUP_DATA_FILES) {
        if ((required.modes & mode) == 0) continue;
        DiskFile disk;
        if (!OpenDiskFile(&disk, required.name, FILE_MODE_READ))
            StopOnBadDataFile(required.name, DataFileFault::Missing);
        const i32 size = GetDiskFileSize(&disk);
        CloseFileHandle(disk.handle);
        if (size < 0 || static_cast<u32>(size) < required.minimumSize)
            StopOnBadDataFile(required.name, DataFileFault::Short, static_cast<u32>(std::max(size, 0)),
                              required.minimumSize);
        if (!ContainerHolds(required, static_cast<u32>(size))) StopOnBadDataFile(required.name, DataFileFault::Damaged);
    }
}

std::string BadDataFileMessage(const char* name, DataFileFault fault, u32 size, u32 needed)
{
    char first[MESSAGE_BOX_CAPACITY];
    const char* file = NameWithoutPrefix(name);
    if (file[0] == '\0') {
        FormatStringBounded(first, sizeof first, "找不到数据目录 %s。"_gbk, GetDataDirectory());
    } else if (fault == DataFileFault::Missing) {
        FormatStringBounded(first, sizeof first, "找不到数据文件 %s。"_gbk, file);
    } else if (fault == DataFileFault::Short) {
        FormatStringBounded(first, sizeof first, "数据文件 %s 不完整：只有 %u 字节，至少要 %u 字节。"_gbk, file, size,
                            needed);
    } else {
        FormatStringBounded(first, sizeof first, "数据文件 %s 已损坏。"_gbk, file);
    }
    char text[MESSAGE_BOX_CAPACITY];
    FormatStringBounded(text, sizeof text,
                        "%s\n数据文件（*.HN）应放在数据目录中，现在的数据目录是：\n%s\n"
                        "可以用 --data 目录 指定数据目录；不指定时，用含有 MESSAGE.HN 的当前目录，"
                        "否则用程序旁边的 data 目录（自由数据集）。"_gbk,
                        static_cast<const char*>(first), GetDataDirectory());
    return text;
}

void StopOnUnreadableDataFile(const char* name, u32 size, u32 needed)
{
    StopOnBadDataFile(name, needed == 0 ? DataFileFault::Missing : DataFileFault::Short, size, needed);
}

void StopOnBadDataFile(const char* name, DataFileFault fault, u32 size, u32 needed)
{
    const char* file = NameWithoutPrefix(name);
    if (file[0] == '\0') {
        std::fprintf(stderr, "heshuan: the data directory %s does not exist\n", GetDataDirectory());
    } else if (fault == DataFileFault::Missing) {
        std::fprintf(stderr, "heshuan: data file %s is missing from %s\n", file, GetDataDirectory());
    } else if (fault == DataFileFault::Short) {
        std::fprintf(stderr, "heshuan: data file %s in %s is too short (%u bytes, %u needed)\n", file,
                     GetDataDirectory(), static_cast<unsigned>(size), static_cast<unsigned>(needed));
    } else {
        std::fprintf(stderr, "heshuan: data file %s in %s is damaged\n", file, GetDataDirectory());
    }
    std::fprintf(stderr,
                 "heshuan: data files go in the data directory: --data DIR, else the current directory when it "
                 "holds MESSAGE.HN, else the free data set beside the program (%s)\n",
                 FreeDataSetDirectory().c_str());
    StopAfterMessage(BadDataFileMessage(name, fault, size, needed), EXIT_BAD_DATA_FILE);
}

void StopOnUnwritableUserDirectory(int error)
{
    const char* reason = std::strerror(error);
    std::fprintf(stderr, "heshuan: cannot write the swap file SWAPFILE.HN in the user directory %s: %s\n",
                 GetUserDirectory(), reason);
    std::fprintf(stderr,
                 "heshuan: saved games, registered officers and the swap file go there ($XDG_DATA_HOME/heshuan, "
                 "else ~/.local/share/heshuan)\n");
    char text[MESSAGE_BOX_CAPACITY];
    FormatStringBounded(text, sizeof text,
                        "不能在用户目录中写入交换文件 SWAPFILE.HN：%s。\n用户目录是：\n%s\n"
                        "存档、登录武将和交换文件都写在这里（$XDG_DATA_HOME/heshuan，否则 ~/.local/share/heshuan）。"
                        "请确认这个目录可以写入，磁盘上还有空间。"_gbk,
                        reason, GetUserDirectory());
    StopAfterMessage(text, EXIT_USER_DIRECTORY);
}

// --- Tests --------------------------------------------------------------------------------------

void SetPoolAllocationHook(std::function<bool(const char* pool)> hook) { s_poolHook = std::move(hook); }

void ResetStartup()
{
    CloseGameDataFiles();
    g_gameAreaRect = Rect{{0, 0}, {640, 400}};
    for (Point& p : g_speakerPositions) p = Point{};
    g_faceSize = FACE_PICTURE_BYTES;
    g_mapStride = MAP_STRIP_BYTES;
    g_mainCanvas = Canvas{};
    g_bannerCanvas = Canvas{};
    for (ListState* layout : {&g_officerListLayout, &g_titleListLayout, &g_forceListLayout, &g_cityListLayout})
        *layout = ListState{};
    g_extraGlyphsLoaded = 0;
    s_poolHook = nullptr;
    ResetScreenRect();
    ResetMemory();
    ResetMovie();
    ResetMusic();
    ResetMainMapScreen();
    ResetMainMapState();
    ResetMapDrawing();
    ResetCanvasModule();
    ResetGraphicsContext();
    SetMessageBlockReader(nullptr);
    ResetWorld();
}
