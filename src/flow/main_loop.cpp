// The main loop, the unification ending and the ways the program ends.

#include "flow/main_loop.h"

#include "flow/month.h"
#include "flow/startup.h"
#include "host/host.h"
#include "platform/bitmap.h"
#include "platform/draw.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/gbk.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/music.h"
#include "platform/shell.h"
#include "platform/memory.h"
#include "platform/movie.h"
#include "platform/surface.h"
#include "setup/entry_points.h"
#include "toolkit/message_box.h"
#include "toolkit/number_input.h"
#include "strategy/entry_points.h"
#include "toolkit/number_input.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/messages.h"
#include "world/officers.h"
#include "world/outside_calls.h"

namespace {

constexpr u32 HELP_MAIN_MAP = 1300;
constexpr u32 MUSIC_ENDING = 18;
constexpr int PLANE_MODE_16 = 3;
constexpr int PLANE_MODE_256 = 7;

constexpr const char* ENDING_PICTURE_FILE = "A:PRE_END.HN";
constexpr i32 ENDING_STRIP_BYTES = 64000;  // 640 x 100, one byte a pixel
constexpr i32 ENDING_STRIPS = 4;
constexpr const char* LOGO_FILE = "A:LOGO.HN";
constexpr u32 LOGO_HEADER_SIZE = 48;  // the picture's own 16-colour palette, not used
constexpr i32 PICTURE_WIDTH = 640;
constexpr i32 PICTURE_HEIGHT = 400;
constexpr i32 LOGO_TOP = 10;
constexpr u32 EXTRA_GLYPHS_BYTES = 2944;
constexpr u32 MUSIC_POLL_MS = 10;

// The closing logo's colours (components 0..15; entries 3 and 5 are alike on purpose).
constexpr u8 LOGO_PALETTE[16 * 3] = {
    0, 0,  0, 1, 1, 1, 3,  3,  3,  4,  4,  4,  0,  12, 1,  4,  4,  4,  6,  6,  6,  7,  7,  7,
    4, 13, 5, 8, 9, 8, 10, 10, 10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15,
};

// The ending picture's colours: a 6 x 6 x 6 colour cube (entries 0..215) and 40 greys; the free
// data set's PRE_END.HN is drawn for it.
const u8* EndingPalette()
{
    static u8 triples[256 * 3];
    static bool built = false;
    if (!built) {
        for (u32 i = 0; i < 256; ++i) {
            u8* t = triples + 3 * i;
            if (i < 216) {
                t[0] = static_cast<u8>(i / 36 * 51);
                t[1] = static_cast<u8>(i / 6 % 6 * 51);
                t[2] = static_cast<u8>(i % 6 * 51);
            } else {
                t[0] = t[1] = t[2] = static_cast<u8>((i - 216) * 255 / 39);
            }
        }
        built = true;
    }
    return triples;
}

bool EnsurePackMem()
{
    return g_packMem.data != nullptr || AllocMemoryBlock(&g_packMem, PACK_MEM_SIZE, MEMORY_KIND_GLOBAL);
}

// The music player never reporting the end must not hold the program: the wait gives up after
// MUSIC_STOP_WAIT_MS. It does not pump, so no looping track starts again meanwhile.
void WaitForMusicToStop(bool repeatStop)
{
    u32 deadline = HostMilliseconds() + MUSIC_STOP_WAIT_MS;
    while (IsMusicPlaying()) {
        if (static_cast<i32>(HostMilliseconds() - deadline) >= 0) {
            return;
        }
        if (repeatStop) {
            StopCdTrack();
        }
        HostSleepUntil(HostMilliseconds() + MUSIC_POLL_MS);
    }
}

// Strips that cannot be read whole are left out rather than drawn from stale memory.
void DrawEndingPicture()
{
    if (!EnsurePackMem()) {
        return;
    }
    DataFile file;
    if (!OpenGameDataFile(&file, ENDING_PICTURE_FILE, FILE_MODE_READ)) {
        return;
    }
    int planeMode = GetPlaneMode();
    SetPlaneMode(PLANE_MODE_256);
    const SurfaceState& surface = CurrentSurfaceState();
    SetDrawStyle(DRAW_MODE_COPY, surface.lineForeground, surface.lineBackground);
    for (i32 i = 0; i < ENDING_STRIPS; ++i) {
        u32 got = ReadDataFileAt(&file, ENDING_STRIP_BYTES * i, g_packMem.data, ENDING_STRIP_BYTES);
        if (got != static_cast<u32>(ENDING_STRIP_BYTES)) {
            break;
        }
        SurfacePutPixelImage(g_gameAreaRect.pos.x, g_gameAreaRect.pos.y + 100 * i, PICTURE_WIDTH, 100, g_packMem.data);
    }
    SetPlaneMode(planeMode);
    CloseDataFile(&file);
}

// False when LOGO.HN cannot be read whole or does not decode: nothing was drawn.
bool DrawClosingLogo()
{
    if (!EnsurePackMem()) {
        return false;
    }
    DataFile file;
    if (!OpenGameDataFile(&file, LOGO_FILE, FILE_MODE_READ)) {
        return false;
    }
    u32 got = ReadDataFileAt(&file, 0, g_packMem.data, LOGO_FILE_SIZE);
    CloseDataFile(&file);
    if (got != LOGO_FILE_SIZE) {
        return false;
    }
    int planeMode = GetPlaneMode();
    SetPlaneMode(PLANE_MODE_16);
    bool drawn =
        SurfacePutCompressedImage(g_gameAreaRect.pos.x, g_gameAreaRect.pos.y + LOGO_TOP, PICTURE_WIDTH, PICTURE_HEIGHT,
                                  g_packMem.data + LOGO_HEADER_SIZE, LOGO_FILE_SIZE - LOGO_HEADER_SIZE);
    SetPlaneMode(planeMode);
    return drawn;
}

[[noreturn]] void EndProcess(i32 code)
{
    ShutdownSystem(code, 1);
    HostExitProcess(code);  // in case the shutdown came back
}

}  // namespace

void RunGame()
{
    InitGame();
    RunMainLoop();
    ExitProgram(1);
}

void RunMainLoop()
{
    PushHelpContext(HELP_MAIN_MAP);
    for (;;) {
        if (TestOptionFlag(OPTION_NEW_GAME) || TestStateFlag(GAME_STATE_RESTART)) {
            ReportTurnStep(TURN_STEP_TITLE_SEQUENCE);
            RunTitleSequence();
        }
        RunMonthStart();
        RunForceTurnsEntry();
        if (TestStateFlag(GAME_STATE_UNIFIED)) {
            ReportTurnStep(TURN_STEP_ENDING);
            RunEndingSequence();
        }
    }
}

void RunEndingSequence()
{
    FadeToBlack();
    ClearScreen();
    CloseMainMap();
    DrawEndingPicture();
    PlayMusic(MUSIC_ENDING);
    SetMusicLooping(0);
    FadeInPalette(EndingPalette(), 0);

    u32 owner = GetCityOwner(1);
    u32 winner = GetForceRuler(owner);
    char text[128];
    FormatStringBounded(text, sizeof text, "%s于%d年统一了天下。"_gbk,
                        MakeFormatArgs(GetOfficerNameOrDash(winner), GetYear()));
    ShowMessageWithOk(text, MESSAGE_BOX_NO_SOUND, MESSAGE_BOX_CENTRED);

    StopCdTrack();
    WaitForMusicToStop(true);
    FadeToBlack();
    if (IsMainMapWindowOpen()) {
        HideMainMapWindow();
    }
    ClearScreen();
    if (IsOfficerIdValid(winner) && IsOfficerOfPlayerForce(winner)) {
        RunPlayerEnding(owner);
        return;
    }
    SetStateFlags(GAME_STATE_RESTART);
    ClearStateFlags(GAME_STATE_UNIFIED);
    FadeInSeasonMapPalette();
}

// The last force, or the last person's force, is gone.
void EndProgramAfterLastForce()
{
    FadeToBlack();
    ClearScreen();
    ExitProgram(1);
}

void RunPlayerEnding(u32)
{
    ExitProgram(0);
    PlayEndMovieAndQuit();
}

void PlayEndMovieAndQuit()
{
    g_busyFlag = 1;
    ReportTurnStep(TURN_STEP_END_MOVIE);
    PlayMovie("END.AVI", 0, 0, 30);
    QuitProgram(1);
}

void QuitProgram(i32 code)
{
    if (code != 0) {
        g_busyFlag = 1;
    }
    FadeToBlack();
    ShowClosingLogo();
    EndProcess(code);
}

void ExitProgram(i32 mode)
{
    if (mode == 1) {
        ShowClosingLogo();
    }
    SetOutOfMemoryHook(nullptr);
    DestroyGlobalWindowObjects();
    CloseGameDataFiles();
    RestoreSystemGlyphs();
    ReportTurnStep(TURN_STEP_CLOSE_CD_AUDIO);
    CloseCdAudio();
    if (mode == 0) {
        return;
    }
    FreeMemoryPools();
    EndProcess(mode);
}

void AbortAtStartUp()
{
    g_busyFlag = 1;
    ShowClosingLogo();
    SetOutOfMemoryHook(nullptr);
    DestroyGlobalWindowObjects();
    CloseGameDataFiles();
    RestoreSystemGlyphs();
    FreeMemoryPools();
    EndProcess(0);
}

void ShowClosingLogo()
{
    ReportTurnStep(TURN_STEP_CLOSING_LOGO);
    StopMusic();
    FadeToBlack();
    WaitForMusicToStop(false);
    ClearScreen();
    if (!DrawClosingLogo()) {
        return;  // nothing to look at: no wait for a click
    }
    FadeInPalette(LOGO_PALETTE, 1);
    WaitForClick();
    FadeToBlack();
    ClearScreen();
}

void DestroyGlobalWindowObjects()
{
    ReportTurnStep(TURN_STEP_DESTROY_WINDOWS);
    DestroyMessageBoxButtons();
    DestroyNumberInputBox();
    DestroyCommandBar();
    DestroyMainMapIconButton();
    DestroySpeechBoxButtons();
}

void CloseGameDataFiles()
{
    ReportTurnStep(TURN_STEP_CLOSE_DATA_FILES);
    for (DataFile* file : {&g_mapFile, &g_faceFile, &g_messageArchive, &g_battleMapArchive, &g_battleGraphicsArchive,
                           &g_battleAnimFile, &g_calcFile, &g_mapAnimFile}) {
        ReleaseDataFileCache(file);
        CloseDataFile(file);
    }
}

void RestoreSystemGlyphs()
{
    ReportTurnStep(TURN_STEP_RESTORE_GLYPHS);
    // The glyphs go back to the glyph-install operation, which has nothing to undo here; only
    // the saved copy is read back, as the game did.
    if (g_extraGlyphsLoaded && EnsurePackMem()) {
        ReadSwapBlock(&g_fontMem, 0, g_packMem.data, EXTRA_GLYPHS_BYTES);
    }
}

void FreeMemoryPools()
{
    ReportTurnStep(TURN_STEP_FREE_POOLS);
    for (MemoryBlock* pool : {&g_messageMem, &g_packMem, &g_windowMem, &g_pcmMem, &g_graphMem, &g_pal256Mem,
                              &g_mapGraphicsMem, &g_faceCacheMem, &g_mapBackMem, &g_mainWinMem}) {
        FreeMemoryBlock(pool);
    }
    CloseSwapArea(&g_swapMemMgr);
}
