/*
 * Loads face pictures through a one-face buffer backed by a most-recently-used cache, and draws
 * them with speech balloons, item pictures and event pictures in popup panel windows. A face goes
 * from the data file or cache into g_faceBuffer, which DrawFace puts on the canvas. Balloon text
 * is wrapped first, then measured, then the balloon is drawn to that size and the text printed at
 * the cursor it leaves. ResetFaceCache has to run before the cache is used. Item and event
 * pictures pass through g_packMem, so showing one overwrites what that pool held.
 */
#include "screens/faces.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/canvas.h"
#include "platform/draw.h"
#include "platform/input.h"
#include "platform/memory.h"
#include "platform/pack.h"
#include "platform/text_layout.h"
#include "toolkit/message_box.h"
#include "world/officers.h"

std::array<u8, FACE_BYTES> g_faceBuffer{};
u32 g_faceInBuffer = NO_FACE;
// Keys and offsets are parallel: entry i names a face and where its pixels start, counted from
// FaceCacheData(). Entry 0 is the most recently used.
std::array<u32, FACE_CACHE_SLOTS> g_faceCacheKeys{};
std::array<u32, FACE_CACHE_SLOTS> g_faceCacheOffsets{};

namespace {

// The balloon's ink: colour 15 in copy mode; the pictures over a transparent background.
constexpr u32 BALLOON_FILL = 15;
constexpr u32 BALLOON_BITMAP_STYLE = (DRAW_MODE_TRANSPARENT << 8) | 15;
constexpr i32 BALLOON_MIN_HEIGHT = 40;
constexpr i32 BALLOON_LINE = 20;
constexpr i32 BALLOON_TAIL_DROP = 20;
constexpr i32 BALLOON_FRAME_MARGIN = 8;

// Reads n bytes at offset of a data file that is kept open, or (kept null or closed) of the file
// by that name opened for this read.
u32 ReadWholeRecord(DataFile* kept, const char* name, u32 offset, u8* buffer, u32 n)
{
    if (kept != nullptr && (kept->handle != INVALID_FILE_HANDLE || kept->cached))
        return ReadDataFileAt(kept, static_cast<i32>(offset), buffer, n);
    DataFile file;
    if (!OpenDataFile(&file, name, FILE_MODE_READ)) return 0;
    // The byte count goes back to the caller, which compares it with the full record size, so a
    // short read counts as a failure.
    u32 got = ReadDataFileAt(&file, static_cast<i32>(offset), buffer, n);
    CloseDataFile(&file);
    return got;
}

}  // namespace

// ---- Faces

u8* FaceCacheData()
{
    // The pool is checked on each call. Null means there is no cache, and faces are then read from
    // the file alone.
    if (g_faceCacheMem.data == nullptr || g_faceCacheMem.size < FACE_CACHE_DATA_OFFSET + FACE_CACHE_SLOTS * FACE_BYTES)
        return nullptr;
    return g_faceCacheMem.data + FACE_CACHE_DATA_OFFSET;
}

// Returns 1 only for a complete face. A short read may already have changed part of g_faceBuffer,
// and the label g_faceInBuffer is left to the caller.
int ReadFaceFromFile(u32 n)
{
    // Face numbers are 16-bit; a larger one has no place in the file.
    if (n >= NO_FACE) return 0;
    return ReadWholeRecord(&g_faceFile, FACE_FILE_NAME, n * FACE_BYTES, g_faceBuffer.data(), FACE_BYTES) == FACE_BYTES;
}

// Returns the entry index, not the face number; NO_FACE means not cached. The order of entries is
// unchanged.
u32 FindCachedFace(u32 n)
{
    // Empty slots carry the none key; it never names a face.
    if (FaceCacheData() == nullptr || n == NO_FACE) return NO_FACE;
    for (u32 i = 0; i < FACE_CACHE_SLOTS; ++i)
        if (g_faceCacheKeys[i] == n) return i;
    return NO_FACE;
}

// Moves face n to the front and returns its pixel offset. Only keys and offsets shift, the pixels
// stay put: with keys A, B, C, touching C takes C's offset, moves A and B down one and gives C, A,
// B. A face not found takes over the last entry and its offset, so the caller must then write the
// pixels there.
u32 TouchCachedFace(u32 n)
{
    u32 i = FindCachedFace(n);
    if (i == 0) return g_faceCacheOffsets[0];
    if (i == NO_FACE) i = FACE_CACHE_SLOTS - 1;
    u32 kept = g_faceCacheOffsets[i];
    for (; i > 0; --i) {
        g_faceCacheKeys[i] = g_faceCacheKeys[i - 1];
        g_faceCacheOffsets[i] = g_faceCacheOffsets[i - 1];
    }
    g_faceCacheKeys[0] = n;
    g_faceCacheOffsets[0] = kept;
    return kept;
}

// Gives each entry its own block of FACE_BYTES. The zero-initialised arrays will not do: every key
// would claim face 0 and all entries would share offset 0.
void ResetFaceCache()
{
    for (u32 i = 0; i < FACE_CACHE_SLOTS; ++i) {
        g_faceCacheKeys[i] = NO_FACE;
        g_faceCacheOffsets[i] = i * FACE_BYTES;
    }
}

int CopyFaceFromCache(u32 n)
{
    // The lookup must come before the touch, because touching a missing face would evict the last
    // entry and return another face's pixels.
    if (FindCachedFace(n) == NO_FACE) return 0;
    u32 offset = TouchCachedFace(n);
    std::memcpy(g_faceBuffer.data(), FaceCacheData() + offset, FACE_BYTES);
    return 1;
}

// Tries the buffer, then the cache, then the file. On failure it returns 0 with the buffer zeroed
// and unlabelled, so the next call for the same face tries again.
int LoadFace(u32 n)
{
    if (g_faceInBuffer == n && n != NO_FACE) return 1;
    // The buffer is labelled only once it really holds the face, so a failed read never leaves
    // stale pixels under a face number.
    g_faceInBuffer = NO_FACE;
    if (CopyFaceFromCache(n)) {
        g_faceInBuffer = n;
        return 1;
    }
    if (!ReadFaceFromFile(n)) {
        g_faceBuffer.fill(0);
        return 0;
    }
    // The cache entry is claimed only after a full read, so a failed read evicts nothing.
    if (u8* data = FaceCacheData()) std::memcpy(data + TouchCachedFace(n), g_faceBuffer.data(), FACE_BYTES);
    g_faceInBuffer = n;
    return 1;
}

// Makes the next LoadFace fetch its face again; needed after other code writes to g_faceBuffer,
// since a matching label is taken as proof of its contents.
void MarkFaceBufferEmpty() { g_faceInBuffer = NO_FACE; }

void DrawFace(Canvas* canvas, i32 x, i32 y, u32 face, u32 flags)
{
    // A failed load leaves a zeroed buffer, which is drawn like any face, and the frame still
    // appears if asked for.
    LoadFace(face);
    DeferCanvasUpdate(0);
    canvas->PutCanvasImage3Plane(x, y, FACE_WIDTH, FACE_HEIGHT, (flags & FACE_LOW_COLOURS) ? 0x8000u : 0u,
                                 g_faceBuffer.data());
    if (flags & FACE_FRAMED) canvas->DrawCanvasFaceFrame(x - 4, y - 4);
    DeferCanvasUpdate(1);
}

void DrawOfficerFace(Canvas* canvas, i32 x, i32 y, u32 officer, u32 flags)
{
    DrawFace(canvas, x, y, GetOfficerPersonId(officer), flags);
}

// The label is cleared along with the pixels; otherwise LoadFace would report the blanked buffer
// as the old face.
void ResetFaces()
{
    g_faceBuffer.fill(0);
    g_faceInBuffer = NO_FACE;
    ResetFaceCache();
}

// ---- Speech balloons

void (*g_speechTextObserver)(const char* text) = nullptr;

// One-bit pictures: the tails are 16 by 8, two bytes a row, and the corners 8 by 8, one byte a
// row.
const std::array<u8, 16> BALLOON_TAIL_LEFT = {0x00, 0x03, 0x00, 0x0F, 0x00, 0xFF, 0x3F, 0xFF,
                                              0x00, 0xFF, 0x00, 0x0F, 0x00, 0x03, 0x00, 0x00};
const std::array<u8, 16> BALLOON_TAIL_RIGHT = {0xC0, 0x00, 0xF0, 0x00, 0xFF, 0x00, 0xFF, 0xFC,
                                               0xFF, 0x00, 0xF0, 0x00, 0xC0, 0x00, 0x00, 0x00};
const std::array<u8, 8> BALLOON_TOP_LEFT = {0x07, 0x1F, 0x3F, 0x7F, 0x7F, 0xFF, 0xFF, 0xFF};
const std::array<u8, 8> BALLOON_TOP_RIGHT = {0xE0, 0xF8, 0xFC, 0xFE, 0xFE, 0xFF, 0xFF, 0xFF};
const std::array<u8, 8> BALLOON_BOTTOM_LEFT = {0xFF, 0xFF, 0xFF, 0x7F, 0x7F, 0x3F, 0x1F, 0x07};
const std::array<u8, 8> BALLOON_BOTTOM_RIGHT = {0xFF, 0xFF, 0xFF, 0xFE, 0xFE, 0xFC, 0xF8, 0xE0};

// The body grows upwards from a fixed bottom, so the tail position does not depend on the line
// count. Two lines give height 40 and the top at y; four give height 80 and the top at y - 40. In
// both cases y + 40 is where the bottom corners start.
BalloonGeometry GetBalloonBodyGeometry(i32 x, i32 y, i32 columns, i32 lines)
{
    (void)columns;
    i32 h = std::max(BALLOON_MIN_HEIGHT, BALLOON_LINE * lines);
    return {x, y - (h - BALLOON_MIN_HEIGHT), h, x, y + BALLOON_TAIL_DROP};
}

// Here x is the left edge of the tail; the body starts 16 pixels further on, just past it.
BalloonGeometry GetBalloonTailLeftGeometry(i32 x, i32 y, i32 columns, i32 lines)
{
    BalloonGeometry g = GetBalloonBodyGeometry(x + 16, y, columns, lines);
    g.tailX = x;
    return g;
}

// The body is 8 * columns + 16 wide and must end where the tail starts, at x - 8. With x = 280 and
// 20 columns it starts at 96, is 176 wide and ends at 272.
BalloonGeometry GetBalloonTailRightGeometry(i32 x, i32 y, i32 columns, i32 lines)
{
    BalloonGeometry g = GetBalloonBodyGeometry(x - 8 * columns - 24, y, columns, lines);
    g.tailX = x - 8;
    return g;
}

void DrawBalloonBody(Canvas* canvas, i32 x, i32 y, i32 columns, i32 lines)
{
    columns = std::max(columns, 0);
    BalloonGeometry g = GetBalloonBodyGeometry(x, y, columns, lines);
    i32 h = g.bodyHeight;
    // From here y is the raised top, not the caller's y. The drawn balloon is h + 8 high: for h =
    // 40 the top corners cover rows 0-7, the side strips 8-39 and the bottom corners 40-47.
    y = g.bodyY;
    i32 right = x + 8 + 8 * columns;
    DeferCanvasUpdate(0);
    canvas->PutCanvasMonoBitmap(x, y, 8, 8, BALLOON_BITMAP_STYLE, BALLOON_TOP_LEFT.data());
    canvas->FillCanvasRect(x, y + 8, 8, h - 8, BALLOON_FILL);
    canvas->PutCanvasMonoBitmap(x, y + h, 8, 8, BALLOON_BITMAP_STYLE, BALLOON_BOTTOM_LEFT.data());
    // With no columns the middle is left out and the left and right halves touch.
    if (columns > 0) canvas->FillCanvasRect(x + 8, y, 8 * columns, h + 8, BALLOON_FILL);
    canvas->PutCanvasMonoBitmap(right, y, 8, 8, BALLOON_BITMAP_STYLE, BALLOON_TOP_RIGHT.data());
    canvas->FillCanvasRect(right, y + 8, 8, h - 8, BALLOON_FILL);
    canvas->PutCanvasMonoBitmap(right, y + h, 8, 8, BALLOON_BITMAP_STYLE, BALLOON_BOTTOM_RIGHT.data());
    // These settings outlast the call: text printed next lands inside the body at the balloon's
    // line spacing. Callers restore the usual style afterwards.
    canvas->SetCanvasColours(8, 15);
    canvas->SetCanvasLineHeight(BALLOON_LINE);
    canvas->SetCanvasCursor(x + 8, y + 6);
    DeferCanvasUpdate(1);
}

void DrawBalloonTailLeft(Canvas* canvas, i32 x, i32 y, i32 columns, i32 lines)
{
    DeferCanvasUpdate(0);
    // The tail hangs from the caller's y, not the raised top, so it stays level with the speaker
    // however tall the body gets.
    canvas->PutCanvasMonoBitmap(x, y + BALLOON_TAIL_DROP, 16, 8, BALLOON_BITMAP_STYLE, BALLOON_TAIL_LEFT.data());
    DrawBalloonBody(canvas, x + 16, y, columns, lines);
    DeferCanvasUpdate(1);
}

void DrawBalloonTailRight(Canvas* canvas, i32 x, i32 y, i32 columns, i32 lines)
{
    DeferCanvasUpdate(0);
    canvas->PutCanvasMonoBitmap(x - 8, y + BALLOON_TAIL_DROP, 16, 8, BALLOON_BITMAP_STYLE, BALLOON_TAIL_RIGHT.data());
    // The clamp matches the one in DrawBalloonBody; without it a negative count would move the
    // body away from its tail.
    DrawBalloonBody(canvas, x - 8 * std::max(columns, 0) - 24, y, columns, lines);
    DeferCanvasUpdate(1);
}

namespace {

void DrawSpeechBalloon(Canvas* canvas, i32 x, i32 y, const char* text, bool tailLeft)
{
    if (text == nullptr) text = "";
    if (g_speechTextObserver != nullptr) g_speechTextObserver(text);
    // The observer has already had the text unwrapped. From here text points into fitted, which
    // must live until the printing is done; measuring comes after wrapping because wrapping
    // changes both lines and columns.
    const std::string fitted = FitBalloonText(text, BalloonMostColumns(canvas->width, x, tailLeft));
    text = fitted.c_str();
    i32 lines = 0;
    i32 columns = MeasureText(&lines, text);
    DeferCanvasUpdate(0);
    if (tailLeft)
        DrawBalloonTailLeft(canvas, x, y, columns, lines);
    else
        DrawBalloonTailRight(canvas, x, y, columns, lines);
    // Prints at the cursor DrawBalloonBody set. Passing the text as an argument keeps percent
    // signs in it from being read as formats.
    canvas->PrintCanvasFormat("%s", text);
    DeferCanvasUpdate(1);
}

}  // namespace

// With a right tail at x = 280 the room is 248 pixels, or 31 columns; the body then starts at 280
// - 248 - 24 = 8, exactly the margin.
i32 BalloonMostColumns(i32 canvasWidth, i32 x, bool tailLeft)
{
    // The body keeps clear of the window's frame: the left tail's body grows right from x + 16,
    // the right tail's grows left and ends 8 pixels before x.
    const i32 room = tailLeft ? canvasWidth - BALLOON_FRAME_MARGIN - x - 24 : x - 24 - BALLOON_FRAME_MARGIN;
    // A narrow or even negative room still gives two columns.
    return std::max(room / 8, 2);
}

std::string FitBalloonText(const char* text, i32 mostColumns)
{
    if (text == nullptr) return {};
    if (MeasureText(nullptr, text) <= mostColumns) return text;
    // Twice the length leaves room for one added byte per byte of text, plus the terminator. The
    // string is cut to the terminator afterwards, as its size would otherwise include the unused
    // zeros.
    std::string out(std::strlen(text) * 2 + 1, '\0');
    WrapText(text, out.data(), out.size(), mostColumns);
    out.resize(std::strlen(out.c_str()));
    return out;
}

void DrawSpeechBalloonLeft(Canvas* canvas, i32 x, i32 y, const char* text)
{
    DrawSpeechBalloon(canvas, x, y, text, true);
}

void DrawSpeechBalloonRight(Canvas* canvas, i32 x, i32 y, const char* text)
{
    DrawSpeechBalloon(canvas, x, y, text, false);
}

// ---- Pictures

void DrawItemPicture(Canvas* canvas, u32 n)
{
    if (n >= ITEM_PICTURE_COUNT) return;
    u8* buffer = GetBlockPointer(&g_packMem, 0);
    if (buffer == nullptr || g_packMem.size < ITEM_PICTURE_BYTES) return;
    // The file is opened just for this read. An incomplete picture is not drawn, and the canvas
    // stays as it was.
    if (ReadWholeRecord(nullptr, ITEM_FILE_NAME, n * ITEM_PICTURE_BYTES, buffer, ITEM_PICTURE_BYTES) !=
        ITEM_PICTURE_BYTES)
        return;
    canvas->PutCanvasImage(8, 8, ITEM_PICTURE_SIZE, ITEM_PICTURE_SIZE, DRAW_MODE_COPY, buffer);
}

i32 GetEventPictureY()
{
    if (IsWideScreen()) return 96;
    if (IsCompactScreen()) return 32;
    return 64;
}

Point OpenEventPicture(PanelWindow* window, u32 n)
{
    // Centres the picture with x rounded down to a multiple of 8: 100 spare pixels give 48, not
    // 50. OpenPanelWindow would drop the remainder anyway.
    Point at{(g_screenRect.size.x - static_cast<i32>(EVENT_PICTURE_WIDTH)) / 16 * 8, GetEventPictureY()};
    OpenPanelWindow(window, at.x, at.y, EVENT_PICTURE_WIDTH, EVENT_PICTURE_HEIGHT, 0, 0);
    u8* buffer = GetBlockPointer(&g_packMem, 0);
    DataFile pack;
    bool drawn = false;
    if (buffer != nullptr && OpenDataFile(&pack, EVENT_PICTURE_FILE_NAME, FILE_MODE_READ)) {
        // Only an entry of exactly the expected size is drawn; otherwise the window is filled with
        // colour 0, so it opens either way.
        drawn = ReadPackEntry(&pack, n, buffer, g_packMem.size) == EVENT_PICTURE_BYTES;
        CloseDataFile(&pack);
    }
    ScopedDraw section;
    if (drawn)
        window->canvas.PutCanvasImage3Plane(0, 0, EVENT_PICTURE_WIDTH, EVENT_PICTURE_HEIGHT, 0, buffer);
    else
        window->canvas.FillCanvasRect(0, 0, EVENT_PICTURE_WIDTH, EVENT_PICTURE_HEIGHT, 0);
    return window->screenPosition;
}

void CloseEventPicture(PanelWindow* window) { window->Close(); }

void ShowEventPicture(u32 n, const char* text, u32 soundEffect, u32 confirm)
{
    PanelWindow window;
    Point at = OpenEventPicture(&window, n);
    // The message goes 176 pixels below the top of the picture window: with the top at 64, at 240.
    u32 y = static_cast<u32>(at.y + 176);
    if (confirm)
        ShowMessageWithOk(text, soundEffect, y);
    else
        ShowMessageTimed(text, soundEffect, 2, y);
    CloseEventPicture(&window);
}

// ---- Face windows

void OpenPanelWindow(PanelWindow* window, i32 x, i32 y, i32 w, i32 h, u32 framed, u32 frameStyle)
{
    window->frameStyle = frameStyle;
    window->framed = framed;
    window->faceSide = FACE_ON_LEFT;
    InitPopupWindowDefault(window, 0, x, y, w, h);
    // x is snapped down to a multiple of 8, so 45 becomes 40. After the move the canvas is set
    // again, from the rectangle the window reports.
    window->canvas.SetCanvasRect({{x - x % 8, y}, {w, h}});
    ResetMessageTextStyle(&window->canvas);
    window->MoveTo(x - x % 8, y, w, h);
    window->canvas.SetCanvasRect(window->GetScreenRect());
    ResetMessageTextStyle(&window->canvas);
}

// The caller owns the window and gives it back through DestroyPanelWindow.
PanelWindow* CreatePanelWindow() { return new PanelWindow; }

void PrintPanelText(PanelWindow* window, i32 x, i32 y, u32 colour, const char* text)
{
    ScopedDraw section;
    window->canvas.SetCanvasTextColour(static_cast<int>(colour));
    window->canvas.PrintCanvasFormatAt(x, y, "%s", text != nullptr ? text : "");
    // The colour holds for this one text; the reset puts the message style back.
    ResetMessageTextStyle(&window->canvas);
}

void DestroyPanelWindow(PanelWindow* window)
{
    if (window == nullptr) return;
    window->Close();
    delete window;
}

void ClearSpeechText(PanelWindow* window)
{
    ScopedDraw section;
    // The cleared area lies beside the face: from 80 with the face on the left, or 4 to 288 with
    // it on the right, where the face's frame begins.
    window->canvas.DrawCanvasBackground(window->faceSide == FACE_ON_LEFT ? 80 : 4, 12, 284, 80, g_panelColours[0],
                                        static_cast<int>(g_panelColours[1]), 0);
}

void DrawSpeechText(PanelWindow* window, const char* text)
{
    ScopedDraw section;
    if (window->faceSide == FACE_ON_LEFT)
        DrawSpeechBalloonLeft(&window->canvas, 80, 40, text);
    else
        DrawSpeechBalloonRight(&window->canvas, 280, 40, text);
    ResetMessageTextStyle(&window->canvas);
}

void ReplaceSpeechText(PanelWindow* window, const char* text)
{
    DeferCanvasUpdate(0);
    ClearSpeechText(window);
    DrawSpeechText(window, text);
    DeferCanvasUpdate(1);
}

namespace {

// The face, the name and the words inside an open face window.
void DrawFaceSpeech(PanelWindow* window, u32 face, const char* text, const char* name, u32 faceOnLeft)
{
    // Must be set before the text is drawn, because DrawSpeechText picks the balloon's side from
    // it.
    window->faceSide = faceOnLeft ? FACE_ON_LEFT : FACE_ON_RIGHT;
    DeferCanvasUpdate(0);
    {
        ScopedDraw section;
        DrawFace(&window->canvas, faceOnLeft ? 12 : 292, 12, face, FACE_FRAMED);
        ResetMessageTextStyle(&window->canvas);
        if (name != nullptr) window->canvas.PrintCanvasFormatAt(faceOnLeft ? 8 : 296, 100, "%s", name);
    }
    // With null text the window opens with no balloon, ready for one to be added later.
    if (text != nullptr) DrawSpeechText(window, text);
    DeferCanvasUpdate(1);
}

}  // namespace

void OpenFaceSpeech(PanelWindow* window, u32 x, u32 y, u32 face, const char* text, const char* name, u32 faceOnLeft)
{
    i32 px = static_cast<i32>(x), py = static_cast<i32>(y);
    // NO_FACE as x asks for a centred window on both axes, and y is then ignored.
    if (x == NO_FACE) {
        px = (g_screenRect.size.x - FACE_WINDOW_WIDTH) / 16 * 8;
        py = (g_screenRect.size.y - FACE_WINDOW_HEIGHT) / 16 * 8;
    }
    OpenPanelWindow(window, px, py, FACE_WINDOW_WIDTH, FACE_WINDOW_HEIGHT, 1, 4);
    DrawFaceSpeech(window, face, text, name, faceOnLeft);
}

void ReplaceSpeaker(PanelWindow* window, u32 officer, const char* text)
{
    {
        ScopedDraw section;
        // Repaints the window before the new speaker is drawn, on the side the last one used.
        window->Paint();
    }
    DrawFaceSpeech(window, GetOfficerPersonId(officer), text, GetOfficerName(officer),
                   window->faceSide == FACE_ON_LEFT);
}

void OpenOfficerSpeech(PanelWindow* window, u32 x, u32 y, u32 officer, const char* text, u32 faceOnLeft)
{
    OpenFaceSpeech(window, x, y, GetOfficerPersonId(officer), text, GetOfficerName(officer), faceOnLeft);
}

void OpenOfficerSpeechCentred(PanelWindow* window, u32 officer, const char* text, u32 faceOnLeft)
{
    OpenOfficerSpeech(window, NO_FACE, NO_FACE, officer, text, faceOnLeft);
}

// Returns after the pause, with the window closed again.
void OfficerSaysAt(u32 x, u32 y, u32 officer, const char* text)
{
    PanelWindow window;
    OpenOfficerSpeech(&window, x, y, officer, text, FACE_ON_LEFT);
    WaitMessagePause(3);
    window.Close();
}

void OfficerSays(u32 officer, const char* text) { OfficerSaysAt(NO_FACE, NO_FACE, officer, text); }

// ---- The scripts' windows

PanelWindow* OpenScriptSpeechWindow(u32 x, u32 y, u32 officer)
{
    // The caller owns the window and ends it with CloseScriptWindow. It starts without words;
    // DrawScriptWindowBalloon adds them.
    auto* window = new PanelWindow;
    OpenOfficerSpeech(window, x, y, officer, nullptr, FACE_ON_LEFT);
    return window;
}

void ClearScriptWindowText(PanelWindow* window)
{
    ScopedDraw section;
    // The area is fixed for a face on the left, which is how OpenScriptSpeechWindow opens its
    // windows.
    window->canvas.DrawCanvasBackground(80, 8, 280, 96, g_panelColours[0], static_cast<int>(g_panelColours[1]), 0);
}

void DrawScriptWindowBalloon(PanelWindow* window, const char* text)
{
    DeferCanvasUpdate(0);
    ClearScriptWindowText(window);
    {
        ScopedDraw section;
        DrawSpeechBalloonLeft(&window->canvas, 80, 40, text);
        ResetMessageTextStyle(&window->canvas);
    }
    DeferCanvasUpdate(1);
}

PanelWindow* OpenScriptEventPicture(u32 picture)
{
    auto* window = new PanelWindow;
    OpenEventPicture(window, picture);
    return window;
}

PanelWindow* OpenScriptItemWindow(i32 x, i32 y, u32 item)
{
    auto* window = new PanelWindow;
    OpenPanelWindow(window, x, y, 96, 96, 1, 4);
    ScopedDraw section;
    // If the picture cannot be read, the framed window still opens, without a picture.
    DrawItemPicture(&window->canvas, item);
    return window;
}

// Only for windows made with new, as it deletes them; null is ignored.
void CloseScriptWindow(PanelWindow* window)
{
    if (window == nullptr) return;
    window->Close();
    delete window;
}
