// The main map window, its icon and the command pop-up.

#include "strategy/main_map_screen.h"

#include <algorithm>

#include "flow/month.h"
#include "flow/startup.h"
#include "platform/bitmap.h"
#include "platform/draw.h"
#include "platform/format.h"
#include "platform/gbk.h"
#include "platform/input.h"
#include "platform/memory.h"
#include "platform/shell.h"
#include "platform/text_layout.h"
#include "strategy/commands.h"
#include "strategy/entry_points.h"
#include "strategy/main_map_state.h"
#include "strategy/map_drawing.h"
#include "strategy/speech_box.h"
#include "toolkit/message_box.h"
#include "world/cities.h"
#include "screens/faces.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/messages.h"
#include "world/officers.h"
#include "world/queries.h"

// Draws and runs the floating command window of the main map, the small icon it collapses into and
// the row of command icons that pops up from its bar. The handlers carry out few commands
// themselves: they leave a city number or command code in g_modalResult, or set g_modalDone, for
// whoever runs the loop. The windows are globals whose buttons are made by CreateCommandBar,
// InitMainMapIconWindow and ShowCommandPopup, so these must run before the matching Open. Whatever
// changes the map beneath first lifts the window with SaveMapArea and then puts it back with
// RestoreMapArea.
MainMapWindow g_mainMapWindow;
MainMapIconWindow g_mainMapIcon;
CommandPopupWindow g_commandPopup;

namespace {

constexpr i32 MAIN_MAP_WINDOW_Y = 32;
constexpr u32 MAIN_MAP_WINDOW_ID = 1;
constexpr u32 POPUP_ID = 0;
constexpr u32 ICON_UP_PICTURE = 12960;
constexpr u32 ICON_DOWN_PICTURE = 13200;
constexpr u32 POPUP_FRAME_UP[2] = {15552, 16320};
constexpr u32 POPUP_FRAME_DOWN[2] = {15936, 16704};
constexpr u32 SEASON_ICONS = 57152;
constexpr u32 PANEL_PICTURES = GRAPH_MEM_GRAPH_OFFSET;
// Eight released pictures of 32 x 48 pixels at 4 bits take 8 x 768 = 6144 bytes, so the pressed
// picture of an entry lies this far behind its released one.
constexpr u32 PANEL_PRESSED_OFFSET = 6144;
constexpr u32 ADVISOR_REMARK = 45000;
constexpr u32 BROWSE_MANAGER_COLUMNS = 0x3F0;  // columns 4 to 9
constexpr u32 BROWSE_MANAGER_FLAGS = 0x180;
constexpr u32 BROWSE_CITY_COLUMNS = 0x1003F8;  // columns 3 to 9 and 20
constexpr u32 BROWSE_CITY_FLAGS = 0x80;
constexpr u32 BROWSE_FORCE_COLUMNS = 0x7E0;  // columns 5 to 10
constexpr u32 ALL_FORCES = NO_FORCE;  // the force queries read none as every force
constexpr u32 QUERY_SERVING_FREE_TRAVELLING = 0x45F;
// One past the last panel index, so it can never be mistaken for a single button; DrawPanelButtons
// shows entries 0 to 6 pressed for it.
constexpr u32 PANEL_ALL_BUT_ADVISOR = 8;

struct CommandButtonSpec {
    i32 x, y;
    u32 up, down;
};
// The index is the command group: CreateCommandBar adds it to COMMAND_BUTTON_FIRST for the
// button's id and HandleEvent subtracts that again. Reordering the rows therefore changes which
// menu a button opens.
constexpr CommandButtonSpec COMMAND_BUTTONS[COMMAND_BUTTON_COUNT] = {
    {10, 120, 0, 480},        {46, 120, 960, 1440},   {82, 120, 1920, 2400},   {118, 120, 4800, 5280},
    {154, 120, 2880, 3360},   {190, 120, 3840, 4320}, {226, 120, 5760, 6240},  {20, 196, 6720, 7200},
    {216, 196, 7680, 8160},   {12, 228, 8640, 9120},  {224, 228, 9600, 10080}, {4, 260, 10560, 11040},
    {232, 260, 11520, 12000},
};
constexpr u32 TRANSPARENT_COMMAND_BUTTONS = 7;

struct PanelPicture {
    u32 picture;
    i32 x, y, w, h;
};
// The sizes here are the areas that react to a press; every picture is drawn 32 x 48 whatever its
// row says. The advisor must stay last, because he is left out by shortening the loops by one
// entry.
constexpr PanelPicture PANEL[PANEL_BUTTON_COUNT] = {
    {4608, 72, 184, 32, 32}, {1536, 168, 184, 32, 32}, {5376, 64, 216, 32, 32}, {2304, 176, 216, 32, 32},
    {3840, 56, 248, 32, 48}, {3072, 184, 248, 32, 48}, {0, 120, 152, 32, 48},   {768, 152, 152, 32, 32},
};
constexpr i32 PANEL_PICTURE_W = 32, PANEL_PICTURE_H = 48;
// The index is not checked and must be 0 to 5. The order has to match DOMAIN_DUTIES and the first
// six rows of PANEL.
const char* DomainName(u32 index)
{
    static const char* const names[6] = {"外交"_gbk, "军事"_gbk, "计谋"_gbk, "人事"_gbk, "特殊"_gbk, "内政"_gbk};
    return names[index];
}
// Duty bits in the order of DomainName, shifted into place by OpenPanelButton: index 0 asks for
// duty 16, index 1 for duty 1.
constexpr u32 DOMAIN_DUTIES[6] = {16, 1, 8, 2, 32, 4};

// These pointers own the buttons, while the window holds the same ones as child views. A button
// has to leave the window before it is deleted.
std::vector<Button*> s_commandButtons;
BitmapButton* s_iconButton = nullptr;

bool IsWindowOpen(const Window& w) { return (w.flags & WINDOW_OPEN) != 0; }

// Null while the picture is not loaded or is shorter than a full window, and the painters then
// leave the background out.
const u8* MainWindowPicture()
{
    return g_mainWinMem.data != nullptr && g_mainWinMem.size >= MAIN_WIN_MEM_SIZE ? g_mainWinMem.data : nullptr;
}

// The offset counts from the start of the graphics pool. The whole picture has to fit: one that
// would run past the end gives null, so callers skip it.
const u8* PoolPicture(u32 offset, i32 w, i32 h)
{
    const size_t n = PlanarImageSize(w, h, 4);
    return g_graphMem.data != nullptr && offset + n <= g_graphMem.size ? g_graphMem.data + offset : nullptr;
}

// The canvas keeps its own screen rectangle, which has to be set again after the window moves or
// drawing would land at the old place.
void SyncCanvas(MainMapWindow* window) { window->canvas.SetCanvasRect(window->GetScreenRect()); }

// The advisor reacts only while he stays in the ruler's city.
bool AdvisorIsPresent()
{
    const u32 force = g_currentForce;
    const u32 advisor = GetForceAdvisor(force);
    const u32 city = GetForceRulerCity(force);
    return advisor != NO_OFFICER && city != NO_CITY && GetOfficerCity(advisor) == city;
}

// A status field: its box in colour 0, then the value in colour 15, text mode 4.
template <typename... A>
void PrintField(Canvas& c, i32 x, i32 y, i32 w, const char* format, const A&... args)
{
    // The box wipes the previous value, so a shorter number leaves no old digits behind. Callers
    // give 8 pixels for each character of the format, as 56 for \"%7lu\".
    c.FillCanvasRect(x, y, w, 16, 0);
    c.SetCanvasColours(15, 0);
    c.SetCanvasTextMode(4);
    c.PrintCanvasFormatAt(x, y, format, args...);
}

bool AnyMerchantCity(u32 owner)
{
    for (u32 city = 1; city <= MAX_CITIES; ++city) {
        // The NO_FORCE test keeps a missing owner from matching cities that belong to nobody.
        if (GetCityOwner(city) == owner && owner != NO_FORCE && HasCityMerchant(city)) {
            return true;
        }
    }
    return false;
}

u32 CountOwnerCities(u32 owner)
{
    u32 n = 0;
    for (u32 city = 1; city <= MAX_CITIES; ++city) {
        n += owner != NO_FORCE && GetCityOwner(city) == owner ? 1 : 0;
    }
    return n;
}

// The outline goes straight onto the main canvas, and drawing the same one a second time takes it
// away again. Callers must therefore pair their calls exactly.
void DrawOutline(const Rect& r)
{
    ScopedDrawingState saved;
    g_mainCanvas.DrawCanvasBox(r.pos.x, r.pos.y, r.size.x, r.size.y, BOX_FRAME, DRAG_OUTLINE_STYLE);
}

// Browse the officers of a list until the chooser is cancelled.
void BrowseOfficerList(u32* officers, u32 columns, u32 flags, const char* title)
{
    // The same list is offered again after each officer's window, so the player can look at
    // several before cancelling.
    for (;;) {
        const u32 chosen = SelectOneOfficerUnsorted(officers, columns, flags, title);
        if (chosen == NO_OFFICER) {
            return;
        }
        ShowOfficerInfo(chosen);
    }
}

}  // namespace

// ---- The main map window -------------------------------------------------------------------

MainMapWindow::~MainMapWindow() = default;

// The map's edge is tested before cities and buttons, so a press there scrolls even over a city. A
// city is answered through g_modalResult, and what remains goes to the child buttons.
int MainMapWindow::HandleLeftButton(InputEvent* event)
{
    const Point screen = GetMousePosOnScreen();
    const u32 edge = GetMapEdgeDirection(screen);
    if (edge == NO_MAP_EDGE) {
        const u32 city = FindMainMapCityAt(screen);
        if (city == NO_CITY) {
            return DispatchLeftButtonToChildren(event);
        }
        g_modalResult = city;
        return 0;
    }
    // The banner stays where it is while the map moves under it.
    const bool banner = g_turnBannerShown != 0;
    {
        ScopedDraw draw;
        // The banner is wiped and marked as not shown before the map starts to move; the local
        // flag remembers to draw it again at the end.
        if (banner) {
            RedrawMainMapArea(g_turnBannerRect.pos.x, g_turnBannerRect.pos.y, g_turnBannerRect.size.x,
                              g_turnBannerRect.size.y);
            g_turnBannerShown = 0;
        }
        // Takes the window's picture off the screen, so that the steps below scroll a bare map and
        // not the window with it.
        SaveMapArea();
    }
    // The first step is taken even if the button is already up. After that the direction is read
    // anew each frame, so sliding to another edge turns the scroll, and leaving the edge or
    // letting go ends it.
    for (u32 direction = edge; direction != NO_MAP_EDGE;) {
        ScrollMainMap(direction);
        UpdateMainMapCursor();
        // One step a frame: the map glides instead of jumping to its edge.
        WaitFrames(1);
        i32 x = 0, y = 0;
        const u32 buttons = ReadMouseState(&x, &y);
        direction = (buttons & BUTTON_LEFT) != 0 ? GetMapEdgeDirection({x, y}) : NO_MAP_EDGE;
    }
    ScopedDraw draw;
    RestoreMapArea();
    if (banner) {
        DrawTurnBanner(0);
    }
    return 0;
}

int MainMapWindow::HandleRightButton(InputEvent* event) { return CancelOnRightButton(event); }

int MainMapWindow::Open()
{
    g_mapCursorId = MAP_CURSOR_AFTER_OPEN;
    SyncCanvas(this);
    return OpenWindowBase();
}

int MainMapWindow::Close()
{
    if (!IsWindowOpen(*this)) {
        return 0;
    }
    // The rectangle is taken before closing, and the map is redrawn only afterwards, when the
    // window no longer stands there.
    const Rect r = GetScreenRect();
    const int closed = CloseWindowBase();
    RedrawMainMapArea(r.pos.x, r.pos.y, r.size.x, r.size.y);
    return closed;
}

void MainMapWindow::HandleEvent(InputEvent* event)
{
    if (event->type != EVENT_LEFT_BUTTON) {
        return;
    }
    const u32 id = event->id;
    if (id >= COMMAND_BUTTON_FIRST && id < COMMAND_BUTTON_FIRST + COMMAND_BUTTON_COUNT) {
        ScopedDraw draw;
        OpenCommandGroup(id - COMMAND_BUTTON_FIRST);
    } else if (id == BROWSE_OFFICERS_BUTTON) {
        // With tracking off, UpdateMainMapCursor sees no edge and puts the ordinary cursor back,
        // so no scroll arrow stays up while the officer list is open.
        g_mapCursorTracking = 0;
        UpdateMainMapCursor();
        {
            ScopedDraw draw;
            BrowseForceOfficers(g_currentForce);
        }
        g_mapCursorTracking = 1;
        UpdateMainMapCursor();
        // Clears what the nested windows may have left in the shared loop variables, which would
        // otherwise end this window's loop or pass for a choice.
        g_modalDone = 0;
        g_modalResult = NO_EVENT_ID;
    } else if (id == COLLAPSE_BUTTON) {
        g_modalDone = 1;
    } else if (PointInRect({event->x, event->y}, {{0, 0}, rect.size})) {
        // The event's position is relative to the window. The hit test also opens the button it
        // finds and returns after that is over, so a drag starts only from bare ground.
        if (HitTestPanelButtons({event->x, event->y}) == 0) {
            DragMainMapWindow(this);
        }
    }
}

void MainMapWindow::HandleTick(InputEvent*) { UpdateMainMapCursor(); }

void MainMapWindow::Paint() { PaintMainMapWindow(); }

// Reads the window's pixels from the screen, one byte each, and then redraws the map over them.
// The order matters: after the redraw the window's picture would be gone.
void MainMapWindow::SaveMapArea()
{
    liftedRect = GetScreenRect();
    liftedPicture.resize(static_cast<size_t>(liftedRect.size.x) * static_cast<size_t>(liftedRect.size.y));
    ScopedDrawingState saved;
    g_mainCanvas.GetCanvasImage256(liftedRect.pos.x, liftedRect.pos.y, liftedRect.size.x, liftedRect.size.y,
                                   liftedPicture.data());
    RedrawMainMapArea(liftedRect.pos.x, liftedRect.pos.y, liftedRect.size.x, liftedRect.size.y);
}

void MainMapWindow::RestoreMapArea()
{
    // An empty picture means nothing is lifted, so a call without a SaveMapArea before it does
    // nothing.
    if (liftedPicture.empty()) {
        return;
    }
    // The picture goes to where the window stands now, not to where it was lifted, which is how
    // MoveMainMapWindow moves it without a repaint.
    const Rect r = GetScreenRect();
    ScopedDrawingState saved;
    g_mainCanvas.PutCanvasPixelImage(r.pos.x, r.pos.y, liftedRect.size.x, liftedRect.size.y, DRAW_MODE_COPY,
                                     liftedPicture.data());
    liftedPicture.clear();
}

// ---- The icon ------------------------------------------------------------------------------

int MainMapIconWindow::Open()
{
    // Lines the icon up with the top right corner of the big window each time it opens. Dragging
    // the icon does not move the big window, so the next collapse brings it back to that corner.
    screenPosition = {g_mainMapWindow.screenPosition.x + MAIN_MAP_WINDOW_W - MAIN_MAP_ICON_SIZE,
                      g_mainMapWindow.screenPosition.y};
    rect = {{0, 0}, {MAIN_MAP_ICON_SIZE, MAIN_MAP_ICON_SIZE}};
    g_mapCursorId = MAP_CURSOR_AFTER_OPEN;
    SyncCanvas(this);
    return OpenWindowBase();
}

void MainMapIconWindow::HandleEvent(InputEvent* event)
{
    if (event->type != EVENT_LEFT_BUTTON) {
        return;
    }
    // The icon's button has the same id as the window's collapse button, and both just end the
    // loop.
    if (event->id == COLLAPSE_BUTTON) {
        g_modalDone = 1;
    } else if (PointInRect({event->x, event->y}, {{0, 0}, rect.size})) {
        DragMainMapWindow(this);
    }
}

void MainMapIconWindow::Paint()
{
    SyncCanvas(this);
    DrawFramedBox(&canvas, 0, 0, MAIN_MAP_ICON_SIZE, MAIN_MAP_ICON_SIZE, g_panelColours[0], g_panelColours[1], 6, 0);
}

// ---- Set-up --------------------------------------------------------------------------------

void CreateCommandBar()
{
    // Removes earlier buttons first, so a repeated set-up does not add them to the window twice.
    DestroyCommandBar();
    InitWindow(&g_mainMapWindow, MAIN_MAP_WINDOW_ID, WINDOW_SCREEN_FLAGS, MapScreenWidth() - 304, MAIN_MAP_WINDOW_Y,
               MAIN_MAP_WINDOW_W, MAIN_MAP_WINDOW_H);
    for (u32 i = 0; i < COMMAND_BUTTON_COUNT; ++i) {
        const CommandButtonSpec& b = COMMAND_BUTTONS[i];
        s_commandButtons.push_back(new BitmapButton(COMMAND_BUTTON_FIRST + i, b.x, b.y, 36, 24, b.up, b.down,
                                                    i < TRANSPARENT_COMMAND_BUTTONS ? 1 : 0));
    }
    s_commandButtons.push_back(new BitmapButton(BROWSE_OFFICERS_BUTTON, 224, 8, 20, 20, 12480, 12720, 1));
    s_commandButtons.push_back(new BitmapButton(COLLAPSE_BUTTON, 244, 8, 20, 20, 12960, 13200, 1));
    for (Button* b : s_commandButtons) {
        b->flags |= BUTTON_VISIBLE;
        g_mainMapWindow.AddChildView(b);
    }
    SyncCanvas(&g_mainMapWindow);
}

void DestroyCommandBar()
{
    for (Button* b : s_commandButtons) {
        g_mainMapWindow.RemoveChildView(b);
        delete b;
    }
    s_commandButtons.clear();
}

void InitMainMapIconWindow()
{
    DestroyMainMapIconButton();
    // The position given here is provisional, since Open sets it again from the main window.
    InitWindow(&g_mainMapIcon, MAIN_MAP_WINDOW_ID, WINDOW_SCREEN_FLAGS, MapScreenWidth() - MAIN_MAP_ICON_SIZE, 0,
               MAIN_MAP_ICON_SIZE, MAIN_MAP_ICON_SIZE);
    s_iconButton = new BitmapButton(COLLAPSE_BUTTON, 6, 6, 20, 20, ICON_UP_PICTURE, ICON_DOWN_PICTURE, 1);
    s_iconButton->flags |= BUTTON_VISIBLE;
    g_mainMapIcon.AddChildView(s_iconButton);
}

void DestroyMainMapIconButton()
{
    if (s_iconButton != nullptr) {
        g_mainMapIcon.RemoveChildView(s_iconButton);
        delete s_iconButton;
        s_iconButton = nullptr;
    }
}

// ---- Showing, hiding, collapsing -----------------------------------------------------------

void ShowMainMapWindow() { g_mainMapWindow.Open(); }
void HideMainMapWindow() { g_mainMapWindow.Close(); }
bool IsMainMapWindowOpen() { return IsWindowOpen(g_mainMapWindow); }
bool IsMainMapCollapsed() { return IsWindowOpen(g_mainMapIcon); }
void HideMainMapIcon() { g_mainMapIcon.Close(); }

// Each frame takes away the outline before and draws the next: with three outlines the steps are
// draw 0, swap 0 for 1, swap 1 for 2, and the closing call removes 2. At most 32 are shown.
void AnimateWindowCollapse(const Rect& window)
{
    Rect outlines[32];
    const u32 n = CollapseOutlines(window, outlines, 32);
    ScopedDraw draw;
    for (u32 i = 0; i < n; ++i) {
        if (i > 0) {
            DrawOutline(outlines[i - 1]);
        }
        DrawOutline(outlines[i]);
        WaitFrames(1);
    }
    if (n > 0) {
        DrawOutline(outlines[n - 1]);
    }
}

// The animation runs while the window is still on screen, and the icon opens only after the
// window's area has been redrawn.
void CollapseMainMapWindow()
{
    AnimateWindowCollapse(g_mainMapWindow.GetScreenRect());
    HideMainMapWindow();
    g_mainMapIcon.Open();
}

// ---- Cursor and hit tests ------------------------------------------------------------------

void UpdateMainMapCursor()
{
    // An edge cursor is set on every call, but the ordinary one only once, on leaving the edge.
    // Cursors set elsewhere are thus not overwritten at each tick.
    const u32 edge = g_mapCursorTracking ? GetMapEdgeDirection(GetMousePosOnScreen()) : NO_MAP_EDGE;
    if (edge != NO_MAP_EDGE) {
        ShowGameCursor(CursorEntryForScrollCode(edge));
        g_mapCursorId = static_cast<i32>(edge);
    } else if (g_mapCursorId != 0) {
        ShowGameCursor(0);
        g_mapCursorId = 0;
    }
}

i32 GetMainMapCursorIndex()
{
    // A g_mapCursorId of 0 stands for the ordinary cursor and is answered as NO_MAP_EDGE, as is
    // any cursor while tracking is off.
    return g_mapCursorTracking && g_mapCursorId != 0 ? g_mapCursorId : static_cast<i32>(NO_MAP_EDGE);
}

// The window procedure sets this cursor on every pointer move.
uint32_t GetScrollCursorIndex() { return static_cast<uint32_t>(GetMainMapCursorIndex()); }

u32 FindMainMapCityAt(Point screen)
{
    Rect one{};
    SetRectXYWH(one, screen.x, screen.y, 1, 1);
    // A covered point counts as no city. HandleLeftButton then passes the press to the buttons and
    // does not pick a city hidden beneath a window.
    if (IsRectCoveredAbove(&one, nullptr)) {
        return NO_CITY;
    }
    return FindCityAtMapPoint(ScreenToMapPoint(screen));
}

// ---- Command bar and pop-up ----------------------------------------------------------------

void OpenCommandGroup(u32 group)
{
    if (group >= COMMAND_GROUPS) {
        return;
    }
    // The starting place is used only once; later the anchor holds the spot to which the player
    // dragged the pop-up.
    if (!g_commandPopupAnchorSet) {
        g_commandPopupAnchor = {320, 100};
        g_commandPopupAnchorSet = true;
    }
    const u32 count = GetCommandMenuCount(group);
    // A group without a menu is a command in itself, so its first code is answered at once and no
    // pop-up opens.
    if (count == 0) {
        g_modalResult = COMMAND_CODE_FIRST + COMMAND_ITEMS_PER_GROUP * group;
        return;
    }
    // Pushed only while the pop-up is closed, because its Close pops a single context.
    if (!IsWindowOpen(g_commandPopup)) {
        PushHelpContext(static_cast<int32_t>(g_commandHelpIds[group]));
    }
    ShowCommandPopup(group, count, COMMAND_CODE_FIRST + COMMAND_ITEMS_PER_GROUP * group, &g_commandPopupAnchor,
                     g_commandButtonImages[group]);
}

void ShowCommandPopup(u32 group, u32 count, u32 firstId, Point* anchor, const u32* icons)
{
    CommandPopupWindow& p = g_commandPopup;
    // The items array has only this many slots. When icons are given, the list must hold at least
    // as many entries as remain after this cut.
    count = std::min(count, MAX_COMMAND_ITEMS);
    const Point at = PlaceCommandPopup(count, *anchor);
    InitPopupWindowDefault(&p, POPUP_ID, at.x, at.y, CommandPopupWidth(count), COMMAND_POPUP_HEIGHT);
    p.count = count;
    p.anchor = anchor;
    p.firstId = firstId;
    p.group = group;
    const int frames = group <= COMMAND_GROUP_REST ? 0 : 1;
    for (u32 i = 0; i < count; ++i) {
        // The ids run on from firstId, so the pressed id is already the command code. Icons stand
        // 32 pixels apart after a margin of 12: the third one is at x = 12 + 64 = 76.
        p.items[i] = new IconButton(firstId + i, 12 + 32 * static_cast<i32>(i), 12, 32, 24, POPUP_FRAME_UP[frames],
                                    POPUP_FRAME_DOWN[frames], icons != nullptr ? icons[i] : NO_ICON);
        p.items[i]->flags |= BUTTON_VISIBLE;
        p.AddChildView(p.items[i]);
    }
    p.Open();
}

int CommandPopupWindow::HandleLeftButton(InputEvent* event)
{
    const Point screen = GetMousePosOnScreen();
    // A press outside only closes the pop-up and leaves g_modalResult as it was, so no command is
    // chosen.
    if (!PointInRect(screen, GetScreenRect())) {
        Close();
        return 1;
    }
    return DispatchLeftButtonToChildren(event);
}

int CommandPopupWindow::HandleRightButton(InputEvent*)
{
    Close();
    // Waits for the release so that the press which closed the pop-up is not also taken by the
    // main window, whose right button cancels.
    WaitButtonsReleased();
    return 1;
}

int CommandPopupWindow::Close()
{
    // Read before closing, since the flag decides whether a help context is popped. The buttons
    // are freed in either case, and emptied slots make a second call harmless.
    const bool wasOpen = (flags & WINDOW_OPEN) != 0;
    if (wasOpen) {
        PopHelpContext();
    }
    const int closed = ClosePopupWindow();
    for (u32 i = 0; i < MAX_COMMAND_ITEMS; ++i) {
        if (items[i] != nullptr) {
            RemoveChildView(items[i]);
            delete items[i];
            items[i] = nullptr;
        }
    }
    return closed;
}

void CommandPopupWindow::HandleEvent(InputEvent* event)
{
    if (event->type != EVENT_LEFT_BUTTON || (flags & WINDOW_OPEN) == 0) {
        return;
    }
    if (event->id >= firstId && event->id < firstId + count) {
        // The code is copied first because Close deletes the buttons, and the answer is set only
        // once the pop-up is gone.
        const u32 code = event->id;
        Close();
        // The pop-up's own id means its body was pressed. The place after the drag goes back to
        // the caller's anchor, from which the next pop-up is placed.
        g_modalResult = code;
    } else if (event->id == id) {
        DragPopupWindow();
        if (anchor != nullptr) {
            *anchor = screenPosition;
        }
    }
}

void CommandPopupWindow::Paint()
{
    DrawFramedBox(&canvas, 0, 0, rect.size.x, rect.size.y, g_panelColours[0], g_panelColours[1],
                  group <= COMMAND_GROUP_REST ? 1 : 0, 0);
}

// ---- Status panel --------------------------------------------------------------------------

u32 HitTestPanelButtons(Point window)
{
    // Leaves out the last entry, the advisor, when he is away, so his spot then counts as bare
    // ground and can be dragged.
    const u32 entries = AdvisorIsPresent() ? PANEL_BUTTON_COUNT : PANEL_BUTTON_COUNT - 1;
    for (u32 i = 0; i < entries; ++i) {
        Rect box{};
        SetRectXYWH(box, PANEL[i].x, PANEL[i].y, PANEL[i].w, PANEL[i].h);
        if (PointInRect(window, box)) {
            OpenPanelButton(i);
            return 1;
        }
    }
    return 0;
}

void OpenPanelButton(u32 index)
{
    ScopedDraw draw;
    // The button is shown pressed until its window or message is finished; the last line of the
    // method releases it.
    DrawPanelButtons(index);
    WaitButtonsReleased();
    const u32 force = g_currentForce;
    if (index == 6) {
        ShowYearlyGoalWindow(force);
    } else if (index == 7) {
        const u32 advisor = GetForceAdvisor(force);
        OfficerSays(advisor, FormatMessageTwoOfficers(ADVISOR_REMARK, advisor, GetForceRuler(force)));
    } else if (index < 6) {
        // One slot more than there are officers leaves room for the end mark. The buffer is
        // static, so each call overwrites the list of the one before.
        static u32 officers[MAX_OFFICERS + 1];
        // Combines the domain's duty with serving officers who are not rulers. For index 1 the
        // duty part is 1 shifted by QUERY_DUTY_SHIFT.
        const u32 mask = (DOMAIN_DUTIES[index] << QUERY_DUTY_SHIFT) | QUERY_NO_RULERS | QUERY_SERVING;
        char text[64];
        if (ListForceOfficers(mask, force, officers) > 0) {
            FormatStringBounded(text, sizeof text, "%s主管官浏览"_gbk, DomainName(index));
            BrowseOfficerList(officers, BROWSE_MANAGER_COLUMNS, BROWSE_MANAGER_FLAGS, text);
        } else {
            FormatStringBounded(text, sizeof text, "没有任命%s主管官。"_gbk, DomainName(index));
            ShowMessageTimed(text, MESSAGE_BOX_NO_SOUND, 2, MESSAGE_BOX_CENTRED);
        }
    }
    DrawPanelButtons(PANEL_NONE_PRESSED);
}

void DrawPanelButtons(u32 pressed)
{
    MainMapWindow& w = g_mainMapWindow;
    const u8* back = MainWindowPicture();
    if (!IsWindowOpen(w) || back == nullptr) {
        return;
    }
    ScopedDrawingState saved;
    SyncCanvas(&w);
    // Updates are held until the call with 1 at the end, so the bare ground does not flicker
    // between the pictures. No return may come between the two calls.
    DeferCanvasUpdate(0);
    // The ground under every picture first: the pictures overlap one another.
    static u8 piece[PANEL_PICTURE_W * PANEL_PICTURE_H / 2];
    // The ground is restored for all eight places, the advisor's too, which is what makes him
    // vanish when he leaves the ruler's city.
    for (const PanelPicture& p : PANEL) {
        ExtractPlanarRect(back, MAIN_MAP_WINDOW_W, MAIN_MAP_WINDOW_H, p.x, p.y, PANEL_PICTURE_W, PANEL_PICTURE_H,
                          piece);
        w.canvas.PutCanvasImage(p.x, p.y, PANEL_PICTURE_W, PANEL_PICTURE_H, DRAW_MODE_COPY, piece);
    }
    const u32 shown = AdvisorIsPresent() ? PANEL_BUTTON_COUNT : PANEL_BUTTON_COUNT - 1;
    for (u32 i = 0; i < shown; ++i) {
        const bool down = pressed == i || (pressed == PANEL_ALL_BUT_ADVISOR && i != 7);
        // For example, entry 1 pressed is read at 1536 + 6144 = 7680 bytes behind PANEL_PICTURES.
        const u32 offset = PANEL_PICTURES + PANEL[i].picture + (down ? PANEL_PRESSED_OFFSET : 0);
        if (const u8* picture = PoolPicture(offset, PANEL_PICTURE_W, PANEL_PICTURE_H)) {
            w.canvas.PutCanvasImage(PANEL[i].x, PANEL[i].y, PANEL_PICTURE_W, PANEL_PICTURE_H, DRAW_MODE_TRANSPARENT,
                                    picture);
        }
    }
    DeferCanvasUpdate(1);
}

void DrawStatusPanel()
{
    MainMapWindow& w = g_mainMapWindow;
    if (!IsWindowOpen(w)) {
        return;
    }
    ScopedDrawingState saved;
    SyncCanvas(&w);
    Canvas& c = w.canvas;
    const u32 force = g_currentForce;
    const u32 ruler = GetForceRuler(force);
    const u32 rulerCity = GetForceRulerCity(force);
    // The merchant test and the city count below go by the owner of the ruler's city, while gold,
    // food, fame and officers are asked of the force itself.
    const u32 owner = GetCityOwner(rulerCity);
    DeferCanvasUpdate(0);
    PrintField(c, 184, 8, 32, "%4s", GetCityName(rulerCity));
    // Food rates are shown only when at least one of the owner's cities has a merchant; otherwise
    // both fields show dashes.
    if (AnyMerchantCity(owner)) {
        PrintField(c, 232, 32, 16, "%2u", GetFoodSellRate());
        PrintField(c, 232, 52, 16, "%2u", GetFoodBuyRate());
    } else {
        PrintField(c, 232, 32, 16, "--");
        PrintField(c, 232, 52, 16, "--");
    }
    PrintField(c, 120, 52, 64, "%8s", GetOfficerNameOrDash(GetForceAdvisor(force)));
    PrintField(c, 120, 72, 56, "%7lu", GetForceGold(force));
    PrintField(c, 120, 92, 56, "%7lu", GetForceFood(force));
    PrintField(c, 40, 92, 32, "%4u", GetForceFame(force));
    // Without a list to fill, the query serves only for its count.
    PrintField(c, 240, 72, 24, "%3u", ListForceOfficers(QUERY_SERVING, force, nullptr));
    PrintField(c, 248, 92, 16, "%2u", CountOwnerCities(owner));
    PrintField(c, 80, 156, 16, "%2u", GetForceCommandPoints(force));
    (void)ruler;
    // Ends this method's hold on updates before DrawPanelButtons starts its own.
    DeferCanvasUpdate(1);
    DrawPanelButtons(PANEL_NONE_PRESSED);
}

void PaintMainMapWindow()
{
    MainMapWindow& w = g_mainMapWindow;
    SyncCanvas(&w);
    Canvas& c = w.canvas;
    if (const u8* back = MainWindowPicture()) {
        // The background covers the whole window, so it must come first. The face, names and date
        // follow, and DrawStatusPanel adds the values that can also be refreshed alone.
        c.PutCanvasImage(0, 0, MAIN_MAP_WINDOW_W, MAIN_MAP_WINDOW_H, DRAW_MODE_COPY, back);
    }
    const u32 force = g_currentForce;
    const u32 ruler = GetForceRuler(force);
    if (ruler != NO_OFFICER) {
        DrawOfficerFace(&c, 8, 8, ruler, 0);
    }
    PrintField(c, 120, 32, 64, "%8s", GetOfficerNameOrDash(ruler));
    PrintField(c, 80, 8, 24, "%3u", GetYear());
    PrintField(c, 120, 8, 16, "%2u", GetMonth());
    // A 16 x 16 icon at 4 bits takes 128 bytes, so season 2 lies 256 bytes behind the first. The
    // remainder keeps the index within the four icons.
    if (const u8* icon = PoolPicture(SEASON_ICONS + 128 * (GetSeason() % 4), 16, 16)) {
        c.PutCanvasImage(160, 8, 16, 16, DRAW_MODE_COPY, icon);
    }
    DrawStatusPanel();
}

// ---- Moving the window ---------------------------------------------------------------------

void DragMainMapWindow(MainMapWindow* window)
{
    const Point press = GetMousePosOnScreen();
    const Rect start = window->GetScreenRect();
    // The pointer is read afresh and may have left the window since the press, in which case no
    // drag starts.
    if (!PointInRect(press, start)) {
        return;
    }
    Point offset{0, 0};
    ScopedDraw draw;
    auto outline = [&](Point d) { DrawOutline({{start.pos.x + d.x, start.pos.y + d.y}, start.size}); };
    outline(offset);
    for (;;) {
        i32 x = 0, y = 0;
        if ((ReadMouseState(&x, &y) & BUTTON_LEFT) == 0) {
            break;
        }
        // The offset is measured from the press, not from the last frame: a press at 500, 40 with
        // the pointer now at 480, 60 gives -20, 20 before the clamp. Rounding or clamping
        // therefore never adds up.
        const Point next = ClampMapWindowDrag(start, {x - press.x, y - press.y});
        if (next.x != offset.x || next.y != offset.y) {
            // The old outline is removed before the new one is drawn, and only when the offset has
            // changed, so a still pointer causes no flicker.
            outline(offset);
            outline(next);
            offset = next;
        }
        WaitFrames(1);
    }
    outline(offset);
    // Only the outline follows the pointer; the window itself moves once, after the release, and
    // not at all for a plain click.
    if (offset.x != 0 || offset.y != 0) {
        MoveMainMapWindow(window, {start.pos.x + offset.x, start.pos.y + offset.y});
    }
}

void MoveMainMapWindow(MainMapWindow* window, Point position)
{
    ScopedDraw draw;
    // Must come before the position changes, since it lifts whatever stands at the window's
    // current rectangle. The canvas is then matched to the new place before the picture is put
    // down.
    window->SaveMapArea();
    window->screenPosition = position;
    SyncCanvas(window);
    window->RestoreMapArea();
}

// ---- Officer browsers ----------------------------------------------------------------------

void BrowseCityOfficers(u32 city)
{
    static u32 officers[MAX_OFFICERS + 1];
    // A city without such officers opens nothing and shows no message.
    if (ListCityOfficers(QUERY_SERVING_AND_FREE, city, officers) == 0) {
        return;
    }
    BrowseOfficerList(officers, BROWSE_CITY_COLUMNS, BROWSE_CITY_FLAGS, nullptr);
}

void BrowseForceOfficers(u32 force)
{
    static u32 officers[MAX_OFFICERS + 1];
    // For all forces at once the query is wider than for a single force, which lists its serving
    // officers only.
    const u32 mask = force == ALL_FORCES ? QUERY_SERVING_FREE_TRAVELLING : QUERY_SERVING;
    if (ListForceOfficers(mask, force, officers) == 0) {
        return;
    }
    BrowseOfficerList(officers, BROWSE_FORCE_COLUMNS, BROWSE_CITY_FLAGS, nullptr);
}

// ---- Lifting the window off the map --------------------------------------------------------

MainMapWindow* LiftMainMapWindow()
{
    // Takes the big window if it is open, else the icon, else null. The caller has to hand this
    // same pointer to PutBackMainMapWindow.
    MainMapWindow* w = IsWindowOpen(g_mainMapWindow) ? &g_mainMapWindow
                       : IsWindowOpen(g_mainMapIcon) ? static_cast<MainMapWindow*>(&g_mainMapIcon)
                                                     : nullptr;
    if (w != nullptr) {
        // Drawing stays begun until PutBackMainMapWindow ends it, so each lift of an open window
        // needs exactly one put back.
        BeginDraw();
        w->SaveMapArea();
    }
    return w;
}

void PutBackMainMapWindow(MainMapWindow* lifted)
{
    // Null means nothing was lifted and no drawing was begun, so callers can pass the result on
    // unchecked.
    if (lifted != nullptr) {
        lifted->RestoreMapArea();
        EndDraw();
    }
}

void ResetMainMapScreen()
{
    // The pop-up goes through its own Close, which also pops its help context and frees its icons.
    if (IsWindowOpen(g_commandPopup)) {
        g_commandPopup.Close();
    }
    for (Window* w : {static_cast<Window*>(&g_mainMapIcon), static_cast<Window*>(&g_mainMapWindow)}) {
        if (IsWindowOpen(*w)) {
            // Closes through the base method because MainMapWindow::Close would redraw the map
            // beneath.
            w->CloseWindowBase();
        }
    }
    // Drops any lifted picture, so a later RestoreMapArea cannot put stale pixels on the screen.
    g_mainMapWindow.liftedPicture.clear();
    g_mainMapIcon.liftedPicture.clear();
    DestroyCommandBar();
    DestroyMainMapIconButton();
    CloseSpeechBoxWindow(&g_infoBox);
    DestroySpeechBoxButtons();
}
