// Faces, speech balloons, speech windows and the event and item pictures.
//
// Faces are 64 x 80 three-plane pictures in KAODATA.HN, face n at n x 1,920, read through a
// 32-slot most-recently-used cache. When the cache block could not be had every face comes from
// the file. Face numbers are person numbers: historical persons below 500, special persons
// 500..507, the registered officers' faces 508..782.
#pragma once

#include <array>
#include <string>

#include "platform/files.h"
#include "platform/support.h"
#include "toolkit/modal.h"

constexpr u32 FACE_WIDTH = 64;
constexpr u32 FACE_HEIGHT = 80;
constexpr u32 FACE_BYTES = 1920;  // three planes
constexpr u32 FACE_CACHE_SLOTS = 32;
constexpr u32 FACE_CACHE_DATA_OFFSET = 2048;  // in g_faceCacheMem
constexpr u32 NO_FACE = 0xFFFF;

// DrawFace flags.
constexpr u32 FACE_FRAMED = 1;
constexpr u32 FACE_LOW_COLOURS = 2;  // colours 0..7 (the fourth plane clear): dimmed

constexpr u32 ITEM_PICTURE_SIZE = 80;
constexpr u32 ITEM_PICTURE_BYTES = 3200;  // four planes
constexpr u32 ITEM_PICTURE_COUNT = 32;
constexpr u32 EVENT_PICTURE_WIDTH = 240;
constexpr u32 EVENT_PICTURE_HEIGHT = 160;
constexpr u32 EVENT_PICTURE_BYTES = 14400;  // three planes, unpacked

constexpr const char* FACE_FILE_NAME = "A:KAODATA.HN";
constexpr const char* ITEM_FILE_NAME = "A:ITEM.HN";
constexpr const char* EVENT_PICTURE_FILE_NAME = "A:ESTL.HN";

// The face window: 368 x 128.
constexpr i32 FACE_WINDOW_WIDTH = 368;
constexpr i32 FACE_WINDOW_HEIGHT = 128;
constexpr u32 FACE_ON_LEFT = 1;
constexpr u32 FACE_ON_RIGHT = 0;

// ---- Faces

extern std::array<u8, FACE_BYTES> g_faceBuffer;
extern u32 g_faceInBuffer;  // NO_FACE: nothing trustworthy in the buffer
extern std::array<u32, FACE_CACHE_SLOTS> g_faceCacheKeys;  // most recent first
extern std::array<u32, FACE_CACHE_SLOTS> g_faceCacheOffsets;  // into g_faceCacheData
// The images, inside g_faceCacheMem; null when the cache is absent.
u8* FaceCacheData();

// 1 when the 1,920 bytes were read into g_faceBuffer (a face beyond the file's end is not).
int ReadFaceFromFile(u32 n);
u32 FindCachedFace(u32 n);
u32 TouchCachedFace(u32 n);
void ResetFaceCache();
int CopyFaceFromCache(u32 n);
// 1 when g_faceBuffer holds face n afterwards.
int LoadFace(u32 n);
// The officer sorts use the face buffer as scratch.
void MarkFaceBufferEmpty();
void DrawFace(Canvas* canvas, i32 x, i32 y, u32 face, u32 flags);
void DrawOfficerFace(Canvas* canvas, i32 x, i32 y, u32 officer, u32 flags);

// The face file stays open for the whole run once start-up opened it; while it is closed each
// read opens the file by name for itself.
extern DataFile g_faceFile;
// Face buffer, cache keys and counters back to the start; the file and the block stay as they are.
void ResetFaces();

// ---- Speech balloons

// The 1-bit pictures of the balloon, rows from the top, MSB leftmost.
extern const std::array<u8, 16> BALLOON_TAIL_LEFT;
extern const std::array<u8, 16> BALLOON_TAIL_RIGHT;
extern const std::array<u8, 8> BALLOON_TOP_LEFT;
extern const std::array<u8, 8> BALLOON_TOP_RIGHT;
extern const std::array<u8, 8> BALLOON_BOTTOM_LEFT;
extern const std::array<u8, 8> BALLOON_BOTTOM_RIGHT;

// Where a body of c columns and n lines lies when its tail sits at (x, y): a taller body grows
// upward; the right tail's body ends 8 pixels left of x.
struct BalloonGeometry {
    i32 bodyX, bodyY;  // top-left corner of the body (the corner picture)
    i32 bodyHeight;  // at least 40
    i32 tailX, tailY;
};
BalloonGeometry GetBalloonBodyGeometry(i32 x, i32 y, i32 columns, i32 lines);
BalloonGeometry GetBalloonTailLeftGeometry(i32 x, i32 y, i32 columns, i32 lines);
BalloonGeometry GetBalloonTailRightGeometry(i32 x, i32 y, i32 columns, i32 lines);

void DrawBalloonBody(Canvas* canvas, i32 x, i32 y, i32 columns, i32 lines);
void DrawBalloonTailLeft(Canvas* canvas, i32 x, i32 y, i32 columns, i32 lines);
void DrawBalloonTailRight(Canvas* canvas, i32 x, i32 y, i32 columns, i32 lines);
// Called with every text put in a speech balloon, so that a watcher (a test) can read what the
// officers say; null when nobody watches.
extern void (*g_speechTextObserver)(const char* text);
// A balloon has no room for lines wider than its window allows: such text is wrapped to the
// most columns that fit (the stream codes are dropped then); text that fits stays as it is.
i32 BalloonMostColumns(i32 canvasWidth, i32 x, bool tailLeft);
std::string FitBalloonText(const char* text, i32 mostColumns);
void DrawSpeechBalloonLeft(Canvas* canvas, i32 x, i32 y, const char* text);
void DrawSpeechBalloonRight(Canvas* canvas, i32 x, i32 y, const char* text);

// ---- Pictures

// Reads item picture n into the pack memory and draws it at (8, 8) of the canvas; nothing for
// an item beyond the file or a read that fails.
void DrawItemPicture(Canvas* canvas, u32 n);
// The y of an event picture on the current screen: 32, 64 or 96.
i32 GetEventPictureY();
// Opens the window as a 240 x 160 panel without frame, centred on the 8-pixel grid at
// GetEventPictureY, with event picture n; answers its position. A picture that cannot be read
// leaves the panel black.
Point OpenEventPicture(PanelWindow* window, u32 n);
void CloseEventPicture(PanelWindow* window);
// The picture with the text in the message box 176 pixels below its top: with "确认" when
// confirm is set, else for the standard pause; then the picture closes.
void ShowEventPicture(u32 n, const char* text, u32 soundEffect, u32 confirm);

// ---- Face windows (x 0xFFFF centres)

// A pop-up panel at (x, y) (x on the 8-pixel grid), face side left, message text style.
void OpenPanelWindow(PanelWindow* window, i32 x, i32 y, i32 w, i32 h, u32 framed, u32 frameStyle);
// A panel of its own on the heap, printed on and destroyed by its user (the city lists of the
// events); destroying closes it first when it is open.
PanelWindow* CreatePanelWindow();
void PrintPanelText(PanelWindow* window, i32 x, i32 y, u32 colour, const char* text);
void DestroyPanelWindow(PanelWindow* window);
void ClearSpeechText(PanelWindow* window);
void DrawSpeechText(PanelWindow* window, const char* text);
void ReplaceSpeechText(PanelWindow* window, const char* text);
// A framed 368 x 128 panel with the face, the name (when given) and the text in a balloon (when
// given). The caller closes the window.
void OpenFaceSpeech(PanelWindow* window, u32 x, u32 y, u32 face, const char* text, const char* name, u32 faceOnLeft);
void OpenOfficerSpeech(PanelWindow* window, u32 x, u32 y, u32 officer, const char* text, u32 faceOnLeft);
// Another officer speaks in the open face window, drawn in place: a window closed under another
// one could not put back what it covers.
void ReplaceSpeaker(PanelWindow* window, u32 officer, const char* text);
void OpenOfficerSpeechCentred(PanelWindow* window, u32 officer, const char* text, u32 faceOnLeft);
// A temporary face window for one line: the message pause (a click or key ends it), then closed.
void OfficerSaysAt(u32 x, u32 y, u32 officer, const char* text);
void OfficerSays(u32 officer, const char* text);

// ---- The message scripts' windows, each a heap PanelWindow closed and freed by CloseScriptWindow

// A centred-capable speech window with the officer's face on the left and his name, no text.
PanelWindow* OpenScriptSpeechWindow(u32 x, u32 y, u32 officer);
// The rectangle (80, 8) of 280 x 96 refilled with the panel background.
void ClearScriptWindowText(PanelWindow* window);
// Cleared as above, then the text in a balloon with its tail on the left at (80, 40).
void DrawScriptWindowBalloon(PanelWindow* window, const char* text);
PanelWindow* OpenScriptEventPicture(u32 picture);
// A framed 96 x 96 window at (x, y) with item picture n.
PanelWindow* OpenScriptItemWindow(i32 x, i32 y, u32 item);
void CloseScriptWindow(PanelWindow* window);
