/*
 * Lets the player choose cities, or forces by their cities, in a table or on an overview map.
 * SelectCities bundles the city chooser's globals into a ChooserViews, and RunChooserViews opens
 * one view, runs the modal loop and then closes the view or keeps it for the next call. The
 * windows answer through g_modalResult and g_modalDone. Both views mark rows of one id array in
 * the shared g_officerMarks, which is how picks survive a switch of view, and why they must be
 * read before another chooser clears them. The table's numbers and its sorting both come from
 * GetCitySortKey.
 */
#include "strategy/city_list.h"

#include <algorithm>
#include <cstdio>

#include "flow/month.h"
#include "flow/startup.h"
#include "platform/gbk.h"
#include "platform/shell.h"
#include "platform/text_layout.h"
#include "strategy/entry_points.h"
#include "strategy/map_drawing.h"
#include "toolkit/modal.h"
#include "toolkit/view.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/officers.h"
#include "world/personnel.h"
#include "world/queries.h"

// Set while the table exists, including the time between two calls when a chooser is kept open;
// RunChooserViews clears it before the table is destroyed.
ListWindow* g_openCityList = nullptr;
CitySelectWindow* g_openCityMap = nullptr;
// The last pick of a kept-open chooser, by id for a single choice and by row for a multiple one,
// so that the next call knows which row to refresh.
u32 g_lastChosenCity = NO_CITY;
u32 g_lastChosenCityRow = 0;
// 0xFFFF in either coordinate means that no place is remembered and the map is centred. Dragging
// the map stores its new place here.
Point g_cityMapPosition{0xFFFF, 0xFFFF};

namespace {

// Widths in characters, used directly as printf field widths. The order must match the titles in
// Title and the column numbers in GetCitySortKey.
const u32 WIDTHS[CITY_COLUMN_COUNT] = {6, 8, 8, 7, 7, 7, 4, 4, 4, 4, 4, 4, 4, 4, 8, 4, 4, 4, 4, 4, 4, 4};
// The first condition column and the city value it shows.
constexpr u32 CITY_COLUMN_PLAGUE = 16;
constexpr u32 CITY_QUERY_FOREIGN_NEIGHBOURS = CITY_QUERY_ENEMY_REACHABLE | CITY_QUERY_ADJACENT;

// The map window's pictures in GraphMem.
constexpr u32 MAP_WINDOW_FLAGS = 0xA800;
constexpr u32 MAP_FRAME_FLAGS = 0x302;
constexpr i32 BUTTON_X = 312;
constexpr i32 BUTTON_W = 40;
constexpr i32 BUTTON_H = 20;
constexpr u32 PICTURE_UP = 42464;
constexpr u32 PICTURE_DOWN = 42864;
constexpr u32 PICTURE_ICON = 34240;
constexpr u32 SIDE_UP = 43264;
constexpr u32 SIDE_DOWN = 43664;
constexpr u32 SIDE_ICON = 36032;
constexpr u32 FORMATIONS_ICON = 33472;
constexpr u32 NO_CONDITION_ICON = 37312;
// In the order of the city values from CITY_VALUE_PLAGUE on, because HandleEvent indexes it with
// the distance from that value.
const u32 CONDITION_ICONS[6] = {38592, 38336, 38848, 38080, 37568, 37824};
constexpr i32 BROWSE_CANCEL_Y = 148;
constexpr i32 FORMATIONS_BUTTON_Y = 128;
constexpr u32 FORMATIONS_HELP_CONTEXT = 4500;
// Box colours of the acting force's cities and its allies' while all cities are shown.
const u8 OWN_BOX[8] = {255, 0, 0, 255, 255, 0, 0, 255};
// Four bytes for the even row and four for the odd, the layout that DrawCity also builds from a
// force's colours.
const u8 ALLY_BOX[8] = {255, 0, 255, 255, 255, 0, 255, 255};

const char* Title(u32 column)
{
    static const char* const titles[CITY_COLUMN_COUNT] = {
        "城市"_gbk, "君主名"_gbk, "太守名"_gbk, "人口"_gbk, "士兵数"_gbk, "预备兵"_gbk, "民忠"_gbk,     "农业"_gbk,
        "治水"_gbk, "商业"_gbk,   "城防"_gbk,   "武将"_gbk, "在野"_gbk,   "商人"_gbk,   "邻接敌数"_gbk, "毗邻"_gbk,
        "瘟疫"_gbk, "蝗灾"_gbk,   "洪水"_gbk,   "台风"_gbk, "丰收"_gbk,   "歉收"_gbk};
    return column < CITY_COLUMN_COUNT ? titles[column] : "";
}

// The width counts bytes and the mark takes two in GBK, so a column of width 4 gets two leading
// spaces.
std::string YesNo(bool yes, u32 width)
{
    char text[16];
    std::snprintf(text, sizeof text, "%*s", static_cast<int>(width), yes ? "○"_gbk : "×"_gbk);
    return text;
}

}  // namespace

// ---- the table's values ----------------------------------------------------------------------

u32 GetCityColumnWidth(u32 column) { return column < CITY_COLUMN_COUNT ? WIDTHS[column] : 0; }

// Gives the number a column is sorted by, which GetCityCellText also prints for the plain numeric
// columns. A change here therefore alters what the table shows as well as its order.
u32 GetCitySortKey(u32 city, u32 column)
{
    switch (column) {
        // Ids are turned round so that a lower id has the higher key: city 1 gives 254 and city 3
        // gives 252. The minimum keeps the unsigned subtraction from wrapping for an id above 255.
        case 0: return 255 - std::min(city, 255u);
        case 1: {
            u32 owner = GetCityOwner(city);
            // A missing owner gives 0, as does a missing governor below, which puts such cities at
            // the low end of the order.
            return owner == NO_FORCE ? 0 : 255 - owner;
        }
        case 2: {
            u32 governor = GetCityGovernor(city);
            return governor == NO_OFFICER ? 0 : 0xFFFF - governor;
        }
        case 3: return GetCityPopulation(city);
        case 4: return GetCitySoldiers(city);
        case 5: return GetCityReserveSoldiers(city);
        case 11: return ListCityOfficers(QUERY_SERVING, city, nullptr);
        case 12: return ListCityOfficers(QUERY_FREE, city, nullptr);
        case 13: return HasCityMerchant(city) ? 1 : 0;
        case 14: return ListCitiesAroundCity(CITY_QUERY_FOREIGN_NEIGHBOURS, city, nullptr);
        case CITY_COLUMN_NEIGHBOURING:
            return g_currentForce != NO_FORCE && DoesForceBorderCity(g_currentForce, city) ? 1 : 0;
        default: break;
    }
    // Columns 6 to 10 are the city values 1 to 5 in the same order, so column 8 reads value 3.
    if (column >= 6 && column <= 10) return GetCityValue(city, column - 5);
    // The condition columns are reduced to 0 or 1, since the table shows whether a condition is
    // present and not its amount.
    if (column >= CITY_COLUMN_PLAGUE && column < CITY_COLUMN_COUNT)
        return GetCityValue(city, column - CITY_COLUMN_PLAGUE + CITY_VALUE_PLAGUE) != 0 ? 1 : 0;
    return 0;
}

std::string GetCityCellText(u32 city, u32 column)
{
    char text[32];
    int width = static_cast<int>(GetCityColumnWidth(column));
    switch (column) {
        case 0: return GetCityName(city);
        case 1: return GetForceRulerName(GetCityOwner(city));
        case 2: return GetOfficerNameOrDash(GetCityGovernor(city));
        case 3:
            // The stored population is in hundreds; it is widened to unsigned long and multiplied
            // here, while the sort key keeps the stored figure.
            std::snprintf(text, sizeof text, "%*lu", width, static_cast<unsigned long>(GetCityPopulation(city)) * 100);
            return text;
        case 14: {
            u32 n = GetCitySortKey(city, column);
            if (n == 0) return "无"_gbk;
            // The word behind the number takes four bytes, so the number gets the rest: in a
            // column of width 8 it is padded to 4.
            std::snprintf(text, sizeof text, "%*u", width - 4, n);
            return text + std::string("城市"_gbk);
        }
        default: break;
    }
    // The merchant column and everything from the neighbouring column on are yes or no. Column 14
    // lies between them but has already returned above.
    if (column == 13 || column >= CITY_COLUMN_NEIGHBOURING)
        return YesNo(GetCitySortKey(city, column) != 0, GetCityColumnWidth(column));
    std::snprintf(text, sizeof text, "%*u", width, GetCitySortKey(city, column));
    return text;
}

std::vector<u32> GetCityBriefColumns(u32 columnMask) { return GetBriefColumnList(columnMask, CITY_COLUMN_COUNT); }

std::vector<u32> GetCityDetailedColumns()
{
    std::vector<u32> columns;
    // Without an acting force nothing can be neighbouring, so that column is left out instead of
    // showing a cross in each row.
    for (u32 c = 0; c < CITY_COLUMN_COUNT; ++c)
        if (c != CITY_COLUMN_NEIGHBOURING || g_currentForce != NO_FORCE) columns.push_back(c);
    columns.push_back(LIST_COLUMN_END);
    return columns;
}

bool SortCitiesByColumn(u32* cities, u32 count, u32 column, bool ascending, u32* marks)
{
    // Columns 1 and 2 by the rulers' and the governors' names.
    return SortIdsByKey(cities, count, column == 1 || column == 2 ? SortBy::NAMES : SortBy::KEYS, ascending, marks,
                        [column](u32 city) {
                            if (column == 1) return GetCityOwnerRuler(city);
                            if (column == 2) return GetCityGovernor(city);
                            return GetCitySortKey(city, column);
                        });
}

const char* CityListWindow::GetColumnTitle(u32 column) { return Title(column); }

// ---- the map view ----------------------------------------------------------------------------

CitySelectWindow::CitySelectWindow() : marks(g_officerMarks)
{
    // The browse mode uses this full list in place of the caller's, with city c at index c - 1 and
    // a terminator after the last.
    for (u32 c = 1; c <= MAX_CITIES; ++c) allCities[c - 1] = c;
    allCities[MAX_CITIES] = NO_CITY;
}

CitySelectWindow::~CitySelectWindow()
{
    // The global is cleared only if it still points to this window, so destroying one map cannot
    // drop the reference to another.
    if (g_openCityMap == this) g_openCityMap = nullptr;
}

// Translates a city into its row, or LIST_NO_ROW when it cannot be chosen. When forces are chosen
// the rows hold force ids, so all cities of a force share one row: if force 2 owns cities 4 and 9,
// both give the row of force 2.
u32 CitySelectWindow::RowOfCity(u32 city) const
{
    if (city < 1 || city > MAX_CITIES) return LIST_NO_ROW;
    u32 id = mode == CITY_MAP_FORCES ? GetCityOwner(city) : city;
    for (u32 row = 0; row < rowCount; ++row)
        if (ids[row] == id) return row;
    return LIST_NO_ROW;
}

void CitySelectWindow::SetMark(u32 row, bool on)
{
    // A request that changes nothing returns early, which keeps markedCount equal to the number of
    // set marks.
    if (row >= rowCount || IsMarked(row) == on) return;
    marks[row] = on ? 1 : 0;
    markedCount = on ? markedCount + 1 : markedCount - 1;
}

// Brings the shared marks into line with this list. Marks beyond its rows, or above the limit, are
// erased and the earliest ones stay. rowCount, markLimit and listFlags must be set before the
// call.
void CitySelectWindow::RecountMarks()
{
    bool one = (listFlags & LIST_SINGLE_CHOICE) && markLimit == 1;
    markedCount = 0;
    for (u32 row = 0; row < LIST_MAX_ROWS; ++row) {
        if (marks[row] == 0) continue;
        if (row >= rowCount || markedCount >= markLimit || (one && markedCount == 1))
            marks[row] = 0;
        else
            ++markedCount;
    }
}

// Draws the coloured box first and the flag and marker over it. While a condition is shown there
// are no boxes or flags, just the marker that tells whether the city has it.
void CitySelectWindow::DrawCity(u32 city)
{
    Point pos{};
    GetCityOverviewMapPos(pos, city);
    if (condition == CITY_MAP_NO_CONDITION) {
        const u8* box = nullptr;
        u8 pattern[8];
        // When every city is listed, boxes in all owners' colours would single out nothing, so
        // only the acting force's cities and its allies' get one. In a shorter list, or with no
        // acting force, each city gets its owner's colours.
        bool allShown = mode != CITY_MAP_FORCES && rowCount == MAX_CITIES;
        u32 owner = GetCityOwner(city);
        if (allShown && g_currentForce != NO_FORCE) {
            if (owner == g_currentForce)
                box = OWN_BOX;
            else if (owner != NO_FORCE && AreForcesAllied(owner, g_currentForce))
                box = ALLY_BOX;
        } else {
            const ForceColour* colours = GetForceColours(owner);
            std::copy(colours->evenRow, colours->evenRow + 4, pattern);
            std::copy(colours->oddRow, colours->oddRow + 4, pattern + 4);
            box = pattern;
        }
        if (box != nullptr) canvas.FillCanvasPatternRect(pos.x - 2, pos.y - 2, 24, 24, box, 2);
    }
    u32 row = RowOfCity(city);
    if (condition != CITY_MAP_NO_CONDITION) {
        // Conditions 8 to 13 become markers 3 to 8. Marker 2 stands for a city without the
        // condition and, further down, for one that cannot be chosen.
        DrawOverviewCityMarker(&canvas, city, GetCityValue(city, condition) != 0 ? condition - 5 : 2);
    } else if (row == LIST_NO_ROW) {
        DrawOverviewCityMarker(&canvas, city, 2);
    } else {
        DrawOverviewCityFlag(&canvas, city);
        DrawOverviewCityMarker(&canvas, city, IsMarked(row) ? 1 : 0);
    }
}

void CitySelectWindow::RedrawRow(u32 row)
{
    ScopedDraw section;
    // All cities are tried because one row can stand for several of them when forces are chosen.
    for (u32 city = 1; city <= MAX_CITIES; ++city)
        if (RowOfCity(city) == row) DrawCity(city);
}

void CitySelectWindow::RedrawAllCities()
{
    ScopedDraw section;
    for (u32 city = 1; city <= MAX_CITIES; ++city) DrawCity(city);
}

void CitySelectWindow::Paint()
{
    canvas.SetCanvasColours(15, 0);
    canvas.SetCanvasTextMode(4);
    DrawOverviewMap(&canvas, 0, 0);
    for (u32 city = 1; city <= MAX_CITIES; ++city) DrawCity(city);
}

// Sets which buttons are visible from the list flags and the mode, then stacks the visible ones.
// It depends on mode and listFlags, so InitCityMap calls it after setting them.
void CitySelectWindow::PlaceButtons()
{
    auto show = [](Button* b, bool on) {
        if (b == nullptr) return;
        b->flags = on ? (b->flags | BUTTON_VISIBLE) : (b->flags & ~BUTTON_VISIBLE);
    };
    bool browse = mode == CITY_MAP_BROWSE;
    show(okButton, !(listFlags & LIST_SINGLE_CHOICE));
    show(cancelButton, !(listFlags & LIST_NO_CANCEL));
    show(&pictureButton, (listFlags & LIST_PICTURE_BUTTON) != 0);
    for (IconButton& b : sideButtons) show(&b, browse);
    // Each shown button of the column moves up when the one above it is hidden.
    i32 y = browse ? BROWSE_CANCEL_Y : 8;
    // In a single choice the OK button is hidden, so cancel moves up to 8 and the picture button
    // follows at 28. In browse mode OK is left out of the stacking and the column starts lower,
    // under the side buttons.
    for (Button* b : {static_cast<Button*>(browse ? nullptr : okButton), static_cast<Button*>(cancelButton),
                      static_cast<Button*>(&pictureButton)}) {
        if (b == nullptr || !(b->flags & BUTTON_VISIBLE)) continue;
        b->SetViewRect(BUTTON_X, y, BUTTON_W, BUTTON_H);
        y += BUTTON_H;
    }
    // The flag test above may have made OK visible, so browse mode hides it again at the end.
    if (browse) show(okButton, false);
}

int CitySelectWindow::HandleLeftButton(InputEvent* event)
{
    // The buttons get the press first; only one that no child takes is tested as a press outside,
    // which may cancel the list.
    if (DispatchLeftButtonToChildren(event) != 0) return 1;
    return CancelListOnPressOutside(listFlags) ? 1 : 0;
}

int CitySelectWindow::HandleRightButton(InputEvent* event)
{
    CancelListOnRightButton(listFlags);
    return DispatchRightButtonToChildren(event);
}

int CitySelectWindow::Close()
{
    int closed = ClosePopupWindow();
    // These buttons are members of the window and not separate objects, so they are taken out of
    // the child list one by one before the frame's own buttons are destroyed.
    RemoveChildView(&pictureButton);
    for (IconButton& b : sideButtons) RemoveChildView(&b);
    DestroyFrameButtons();
    return closed;
}

void CitySelectWindow::HandleTick(InputEvent*)
{
    // Input is off while a kept-open map waits behind another window, and the caption must not
    // follow the mouse then.
    if (!inputEnabled || !(flags & WINDOW_OPEN)) return;
    u32 city = FindOverviewCityAt(GetMousePosInView());
    // The caption is redrawn only when the mouse reaches another city, not at each tick.
    if (city == hoverCity) return;
    ScopedDraw section;
    DrawCityCaption(&canvas, city);
    hoverCity = city;
}

// Follows the mouse for as long as the left button is held, so one drag can mark several cities. A
// single choice carries its one mark along and is settled on release.
void CitySelectWindow::PressOnMap()
{
    bool single = (listFlags & LIST_SINGLE_CHOICE) && markLimit == 1;
    u32 entered = LIST_NO_ROW;
    do {
        u32 row = RowOfCity(FindOverviewCityAt(GetMousePosInView()));
        // The row entered last is skipped, otherwise holding the button still would switch its
        // mark on and off. The continue still goes through the loop's button test, so releasing
        // over empty map ends the loop.
        if (row == LIST_NO_ROW || row == entered) continue;
        if (single && entered != LIST_NO_ROW && IsMarked(entered)) {
            SetMark(entered, false);
            RedrawRow(entered);
        }
        // Also removes a mark that was there before the press, so the limit of one cannot block
        // the new row.
        if (single)
            for (u32 other = 0; other < rowCount; ++other)
                if (other != row && IsMarked(other)) {
                    SetMark(other, false);
                    RedrawRow(other);
                }
        // Entering a marked row takes its mark away; entering an unmarked one when the limit is
        // reached changes nothing.
        if (IsMarked(row))
            SetMark(row, false);
        else if (markedCount < markLimit)
            SetMark(row, true);
        RedrawRow(row);
        entered = row;
    } while (GetMouseLeftButton() != 0);
    if (single && markedCount == 1) {
        g_modalResult = 1;
        g_modalDone = 1;
    }
    // Replaces the plain result of 1 with the row's own, which RunChooserViews recognises by
    // LIST_ROW_RESULT and answers by keeping the window open.
    if ((listFlags & LIST_END_ON_MARK) && entered != LIST_NO_ROW && IsMarked(entered))
        g_modalResult = LIST_ROW_RESULT + entered;
}

void CitySelectWindow::HandleEvent(InputEvent* event)
{
    FramedWindow::HandleEvent(event);
    if (event->type != EVENT_LEFT_BUTTON) return;
    u32 eventId = event->id;
    // The side buttons before the condition button end the loop and hand their id less one to the
    // caller; the two after them are dealt with inside the window.
    if (eventId >= CITY_MAP_FIRST_SIDE_ID && eventId < CITY_MAP_CONDITION_ID) {
        g_modalResult = eventId - 1;
        g_modalDone = 1;
        return;
    }
    switch (eventId) {
        case CITY_MAP_CONDITION_ID: {
            // Each press goes one condition further, and after the last one the map returns to
            // showing none.
            if (condition == CITY_MAP_NO_CONDITION)
                condition = CITY_VALUE_PLAGUE;
            else
                condition = condition == CITY_VALUE_BAD_HARVEST_NOW ? CITY_MAP_NO_CONDITION : condition + 1;
            IconButton& b = sideButtons[CITY_MAP_CONDITION_ID - CITY_MAP_FIRST_SIDE_ID];
            b.icon =
                condition == CITY_MAP_NO_CONDITION ? NO_CONDITION_ICON : CONDITION_ICONS[condition - CITY_VALUE_PLAGUE];
            ScopedDraw section;
            b.Draw();
            RedrawAllCities();
            return;
        }
        case CITY_MAP_FORMATIONS_ID: {
            // Keeps the map from reacting to the mouse while the formations are shown. The earlier
            // value is restored, not simply true.
            bool was = inputEnabled;
            inputEnabled = false;
            PushHelpContext(FORMATIONS_HELP_CONTEXT);
            ShowForceFormations(g_currentForce);
            PopHelpContext();
            inputEnabled = was;
            return;
        }
        case LIST_PICTURE_ID:
            g_modalResult = CHOOSER_SWITCHED;
            g_modalDone = 1;
            return;
        case FRAME_OK_ID:
            // The count of marks is the answer, so OK with nothing marked returns 0, which differs
            // from the cancel value.
            g_modalResult = markedCount;
            g_modalDone = 1;
            return;
        case FRAME_CANCEL_ID:
            g_modalResult = NO_EVENT_ID;
            g_modalDone = 1;
            return;
        default: break;
    }
    if (eventId != id) return;
    // A press on open map, or on a city that cannot be chosen, drags the window. The place is
    // stored afterwards so that the next map opens there.
    if (RowOfCity(FindOverviewCityAt(GetMousePosInView())) == LIST_NO_ROW) {
        DragPopupWindow();
        g_cityMapPosition = GetScreenRect().pos;
        return;
    }
    PressOnMap();
}

void SetUpIconButton(IconButton& b, u32 buttonId, Point at, u32 up, u32 down, u32 icon)
{
    b.id = buttonId;
    b.rect = {at, {BUTTON_W, BUTTON_H}};
    b.flags = BUTTON_VISIBLE;
    b.upImage = up;
    b.downImage = down;
    b.transparent = 0;
    b.icon = icon;
    b.enabled = 1;
}

namespace {

// Prepares and opens a map for one of the three modes. The fields are set in a needed order: the
// rows are counted before the limit is cut to them, and both are ready before the marks are
// recounted.
void InitCityMap(CitySelectWindow* w, const u32* ids, u32 mode, u32 limit, u32 flags)
{
    i32 x = g_cityMapPosition.x, y = g_cityMapPosition.y;
    if (x == 0xFFFF || y == 0xFFFF) {
        x = CentredWindowStart(static_cast<i32>(CITY_MAP_SIZE), g_screenRect.size.x);
        y = CentredWindowStart(static_cast<i32>(CITY_MAP_SIZE), g_screenRect.size.y);
    }
    InitFramedWindow(w, x, y, CITY_MAP_SIZE, CITY_MAP_SIZE, MAP_WINDOW_FLAGS, MAP_FRAME_FLAGS);
    w->mode = mode;
    // Browse mode ignores the caller's list and shows every city.
    w->ids = mode == CITY_MAP_BROWSE ? w->allCities.data() : ids;
    w->rowCount = CountListedIds(w->ids, NO_CITY);
    w->markLimit = std::min(limit, w->rowCount);
    w->listFlags = flags;
    w->inputEnabled = true;
    w->hoverCity = NO_CITY;
    w->condition = CITY_MAP_NO_CONDITION;
    // After a switch of view the marks belong to the same ids and are kept. Otherwise the whole
    // shared array is emptied, since another list may have left marks in it.
    if (flags & (LIST_KEEP_MARKS | LIST_RESTORE))
        w->RecountMarks();
    else {
        std::fill(g_officerMarks, g_officerMarks + LIST_MAX_ROWS, 0u);
        w->markedCount = 0;
    }
    // The place {0, 0} is provisional; PlaceButtons gives the button its real one if it is
    // visible.
    SetUpIconButton(w->pictureButton, LIST_PICTURE_ID, {0, 0}, PICTURE_UP, PICTURE_DOWN, PICTURE_ICON);
    w->AddChildView(&w->pictureButton);
    for (u32 i = 0; i < w->sideButtons.size(); ++i) {
        // The last side button has its own place and icon. The others are stacked from 8 in steps
        // of 20 with icons 256 apart, so the third stands at 48.
        bool formations = i == w->sideButtons.size() - 1;
        SetUpIconButton(w->sideButtons[i], CITY_MAP_FIRST_SIDE_ID + i,
                        {BUTTON_X, formations ? FORMATIONS_BUTTON_Y : 8 + BUTTON_H * static_cast<i32>(i)}, SIDE_UP,
                        SIDE_DOWN, formations ? FORMATIONS_ICON : SIDE_ICON + 256 * i);
        w->AddChildView(&w->sideButtons[i]);
    }
    w->sideButtons[CITY_MAP_CONDITION_ID - CITY_MAP_FIRST_SIDE_ID].icon = NO_CONDITION_ICON;
    w->PlaceButtons();
    w->Open();
}

}  // namespace

void InitCityMapForCities(CitySelectWindow* w, const u32* cities, u32 limit, u32 flags)
{
    InitCityMap(w, cities, CITY_MAP_CITIES, limit, flags);
}

void InitCityMapForForces(CitySelectWindow* w, const u32* forces, u32 limit, u32 flags)
{
    InitCityMap(w, forces, CITY_MAP_FORCES, limit, flags);
}

void InitCityMapBrowse(CitySelectWindow* w, const u32* cities, u32 limit, u32 flags)
{
    InitCityMap(w, cities, CITY_MAP_BROWSE, limit, flags);
}

// ---- the choosers ---------------------------------------------------------------------------

u32 RunChooserViews(const ChooserViews& v, u32* ids, u32 markLimit, u32 flags, u32 sortColumn, const char* title)
{
    ListWindow* table = *v.openTable;
    CitySelectWindow* map = *v.openMap;
    // A flag alone is not enough to resume: one of the two windows must still exist, otherwise a
    // new view is opened.
    bool open = (v.layout->listFlags & CHOOSER_STILL_OPEN) && (table != nullptr || map != nullptr);
    if (open) {
        // A kept-open chooser takes the previous pick back first. A chooser opened in between (a
        // nested one) may have changed the shared marks, so every marked row goes.
        ScopedDraw section;
        u32 rows = table != nullptr ? table->rowCount : map->rowCount;
        for (u32 row = 0; row < rows; ++row) {
            bool marked = table != nullptr ? table->IsMarked(row) : map->IsMarked(row);
            // A single pick is looked up by id as well as by mark, while a multiple choice
            // refreshes just the row remembered from the last call and leaves its mark.
            if (markLimit != 1 ? row != *v.lastChosenRow : !(marked || ids[row] == *v.lastChosen)) continue;
            if (markLimit == 1) {
                if (table != nullptr)
                    table->SetMark(row, false);
                else
                    map->SetMark(row, false);
            }
            if (table != nullptr)
                table->RedrawListRow(row);
            else
                map->RedrawRow(row);
        }
        if (table != nullptr) table->RecountListMarks();
        if (map != nullptr) {
            map->RecountMarks();
            // Input was switched off when the map was left open at the end of the previous call.
            map->inputEnabled = true;
        }
    } else if (v.layout->listFlags & CHOOSER_MAP_VIEW) {
        map = new CitySelectWindow;
        InitCityMap(map, ids, v.mapMode, markLimit, flags);
        *v.openMap = map;
    } else {
        table = v.openTableOver(ids, markLimit, flags, sortColumn, title, v.extra);
        *v.openTable = table;
    }
    u32 result = RunModalLoop();
    // Both globals are reset at once, so that the next modal loop does not start with this one's
    // answer.
    g_modalResult = NO_EVENT_ID;
    g_modalDone = 0;
    // A row result means that the caller wants to act on a pick and come back. The window stays
    // open with its input off, and CHOOSER_STILL_OPEN tells the next call to resume it.
    if (result != NO_EVENT_ID && (result & LIST_ROW_RESULT)) {
        if (map != nullptr) map->inputEnabled = false;
        v.layout->listFlags |= CHOOSER_STILL_OPEN;
        if (markLimit == 1) {
            *v.lastChosen = GetFirstMarkedId(ids, NO_CITY);
            return 1;
        }
        *v.lastChosenRow = result & ~LIST_ROW_RESULT;
        return result;
    }
    // Read while the window still exists, because the marked ids are compacted after it has been
    // destroyed.
    u32 rows = table != nullptr ? table->rowCount : map->rowCount;
    if (table != nullptr) {
        table->Close();
        table->TeardownListWindow();
        *v.openTable = nullptr;
        table->Destroy(DESTROY_FREE);
    } else {
        map->Close();
        *v.openMap = nullptr;
        map->Destroy(DESTROY_FREE);
    }
    // Teardown wrote the table's flags back; the chooser's own bits are kept here.
    v.layout->listFlags &= ~CHOOSER_STILL_OPEN;
    // Flipping the bit makes the caller's next call open the other view.
    if (result == CHOOSER_SWITCHED) v.layout->listFlags ^= CHOOSER_MAP_VIEW;
    // With CHOOSER_REWRITE the caller's array is reduced to the marked ids. A cancel or a switch
    // of view leaves it whole, as the choice has not been made.
    if (result != NO_EVENT_ID && result != CHOOSER_SWITCHED && (flags & CHOOSER_REWRITE))
        KeepMarkedIds(ids, rows, NO_CITY);
    return result;
}

namespace {

ListWindow* OpenCityTable(u32* cities, u32 markLimit, u32 flags, u32 sortColumn, const char* title, const void* extra)
{
    // The chooser hands this pointer through untyped; for cities it is the address of the column
    // mask that SelectCities holds while the views run.
    const u32* mask = static_cast<const u32*>(extra);
    auto* table = new CityListWindow;
    table->ids = cities;
    std::vector<u32> brief = GetCityBriefColumns(*mask);
    std::vector<u32> detailed = GetCityDetailedColumns();
    table->InitListWindow(&g_cityListLayout, brief.data(), detailed.data(), CountListedIds(cities, NO_CITY), markLimit,
                          flags, sortColumn, title);
    table->Open();
    return table;
}

}  // namespace

// Relies on the marks that the last chooser left behind, so it has to be called before another
// list is opened.
u32 GetFirstMarkedCity(const u32* cities) { return GetFirstMarkedId(cities, NO_CITY); }

u32 SelectCities(u32* cities, u32 markLimit, u32 columnMask, u32 flags, u32 sortColumn, const char* title)
{
    ChooserViews views{&g_cityListLayout, CITY_MAP_CITIES,      &g_openCityList, &g_openCityMap,
                       &g_lastChosenCity, &g_lastChosenCityRow, OpenCityTable,   &columnMask};
    u32 run = flags | LIST_PICTURE_BUTTON;
    u32 result = RunChooserViews(views, cities, markLimit, run, sortColumn, title);
    // Repeats until the player does something other than switch views. The first switch passes
    // LIST_KEEP_MARKS and later ones LIST_RESTORE; both make the new view take over the marks
    // instead of clearing them.
    for (u32 again = LIST_KEEP_MARKS; result == CHOOSER_SWITCHED; again = LIST_RESTORE)
        result = RunChooserViews(views, cities, markLimit, run | again, sortColumn, title);
    return result;
}

u32 SelectCitiesByCity(u32* cities, u32 markLimit, u32 columnMask, u32 flags, const char* title)
{
    return SelectCities(cities, markLimit, columnMask, flags, 0, title);
}

u32 SelectOneCitySorted(u32* cities, u32 columnMask, u32 flags, u32 sortColumn, const char* title)
{
    // Cancelling is told apart here, before the marks are read, because a cancelled list may still
    // have a row marked.
    if (SelectCities(cities, 1, columnMask, flags | LIST_SINGLE_CHOICE, sortColumn, title) == NO_EVENT_ID)
        return NO_CITY;
    return GetFirstMarkedCity(cities);
}

u32 SelectOneCity(u32* cities, u32 columnMask, u32 flags, const char* title)
{
    return SelectOneCitySorted(cities, columnMask, flags, 0, title);
}
