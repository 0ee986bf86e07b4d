/*
 * Shows information windows about officers, their biographies and their items, and runs the map
 * from which lists of officers, cities and rulers are browsed. The windows share InfoWindow, which
 * owns its buttons, handles dragging and outside presses, and hands other button ids to the
 * derived HandleCommand. A show function guards the modal state with NestedInfoLoop, lays the
 * window out and calls Run, which waits and then closes it. Handlers end that wait through the
 * shared g_modalDone and g_modalResult. Dragged positions outlive the windows, so the next one of
 * its kind opens where the last was left.
 */
#include "strategy/info_screens.h"

#include <algorithm>
#include <cstring>

#include "flow/month.h"
#include "platform/gbk.h"
#include "platform/input.h"
#include "platform/text_layout.h"
#include "platform/shell.h"
#include "screens/faces.h"
#include "strategy/city_list.h"
#include "strategy/main_map_screen.h"
#include "strategy/main_map_state.h"
#include "strategy/ruler_list.h"
#include "toolkit/popup_menu.h"
#include "war/entry_points.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/items.h"
#include "world/messages.h"
#include "world/officers.h"
#include "world/personnel.h"
#include "world/queries.h"

namespace {

// One place for each kind of window, kept for as long as the program runs. The plain, captive and
// battle forms of the officer window share the first.
RememberedPlace s_officerPlace, s_biographyPlace, s_itemPlace;

constexpr u32 CLOSE_COLOURS_FILL = 10;
constexpr u32 CLOSE_COLOURS_LABEL = 15;
// The item button's frame pictures and icon, the biography icon.
constexpr u32 ICON_FRAME_UP = 41664;
constexpr u32 ICON_FRAME_DOWN = 42064;
constexpr u32 ITEMS_ICON = 17344;
constexpr u32 BIOGRAPHY_ICON = 35008;
// Person numbers below this get a biography button.
constexpr u32 HISTORICAL_PERSON_LIMIT = 500;
constexpr u32 SKILL_CELLS = 6;
constexpr u32 FORMATION_CELLS = 12;
constexpr i32 BAR_LENGTH = 200;
constexpr i32 BAR_HEIGHT = 6;
constexpr u8 BAR_TILE[8] = {0, 168, 0, 255, 0, 255, 0, 255};
constexpr int TRANSPARENT_TEXT = 4;

// Lines of a w x h grid of 40 x 20 cells from (x, y).
void DrawCellGrid(Canvas& c, i32 x, i32 y, i32 columns, i32 rows)
{
    // Both loops include the last index because a grid needs one line more than it has cells: 2
    // columns and 3 rows take 3 upright and 4 level lines.
    for (i32 k = 0; k <= columns; ++k) c.DrawCanvasLine(x + 40 * k, y, x + 40 * k, y + 20 * rows, INFO_TEXT_COLOUR);
    for (i32 k = 0; k <= rows; ++k) c.DrawCanvasLine(x, y + 20 * k, x + 40 * columns, y + 20 * k, INFO_TEXT_COLOUR);
}

void DrawBar(Canvas& c, i32 x, i32 y, u32 filled)
{
    // The length is capped at the bar's 200 pixels and the rest is filled with colour 0, so each
    // call paints the full width whatever the value is.
    const i32 n = static_cast<i32>(std::min<u32>(filled, BAR_LENGTH));
    if (n > 0) c.FillCanvasPatternRect(x, y, n, BAR_HEIGHT, BAR_TILE, 2);
    if (n < BAR_LENGTH) c.FillCanvasRect(x + n, y, BAR_LENGTH - n, BAR_HEIGHT, 0);
}

bool IsUndiscovered(u32 officer) { return GetOfficerStatus(officer) == OFFICER_STATUS_UNDISCOVERED; }

const char* DutyName(u32 officer)
{
    static const char* const names[6] = {"军事"_gbk, "人事"_gbk, "内政"_gbk, "计谋"_gbk, "外交"_gbk, "特殊"_gbk};
    // An index past the table is shown as the last duty.
    return names[std::min<u32>(GetOfficerManagerDutyIndex(officer), 5)];
}

// The cell texts of the skill grid: his first six learned skills by number, "？？" for the rest;
// a hidden enemy's learned skills all read "——".
void DrawSkillGrid(Canvas& c, u32 officer, bool hidden)
{
    const u32 mask = GetOfficerSkillMask(officer);
    // Counts the cells filled, not the skill numbers, so skills the officer lacks leave no gap.
    // The third one found goes to column 0 of row 1, at x = 180, y = 234, and the walk stops after
    // six.
    u32 shown = 0;
    for (u32 skill = 0; skill < SPECIAL_SKILL_COUNT && shown < SKILL_CELLS; ++skill) {
        if ((mask & (1u << skill)) == 0) continue;
        c.PrintCanvasTextAt(180 + 40 * static_cast<i32>(shown % 2), 214 + 20 * static_cast<i32>(shown / 2),
                            hidden ? "——"_gbk : GetSkillName(skill));
        ++shown;
    }
    // Goes on from the cell where the skills ended, so an officer with two skills has four cells
    // filled here.
    for (; shown < SKILL_CELLS; ++shown)
        c.PrintCanvasTextAt(180 + 40 * static_cast<i32>(shown % 2), 214 + 20 * static_cast<i32>(shown / 2), "？？"_gbk);
}

}  // namespace

// ---- The family ------------------------------------------------------------------------------

void BeginInfoText(Canvas& c, u32 colour)
{
    c.SetCanvasTextMode(TRANSPARENT_TEXT);
    c.SetCanvasTextColour(static_cast<int>(colour));
}

// Frees the buttons of a window that was not closed through Run. After an earlier Close the count
// is 0 and nothing is left to do. Inside a destructor this calls InfoWindow's own Close, even if a
// derived class has another.
InfoWindow::~InfoWindow() { Close(); }

int InfoWindow::Close()
{
    const int closed = (flags & WINDOW_OPEN) != 0 ? ClosePopupWindow() : 0;
    for (u32 i = 0; i < count; ++i) {
        // The button is detached before it is deleted, so the window does not keep a child that no
        // longer exists. Resetting the count afterwards is what allows Close to be called twice.
        RemoveChildView(buttons[i]);
        delete buttons[i];
        buttons[i] = nullptr;
    }
    count = 0;
    return closed;
}

void InfoWindow::HandleEvent(InputEvent* event)
{
    if (event->type != EVENT_LEFT_BUTTON) return;
    // The window's own id means the press hit no button, so the window is dragged. Other ids
    // belong to buttons and go to the derived class.
    if (event->id == id) {
        DragPopupWindow();
        if (place != nullptr) *place = {screenPosition.x, screenPosition.y};
        return;
    }
    HandleCommand(event->id);
}

void InfoWindow::OpenAtPlace(RememberedPlace* where, i32 w, i32 h)
{
    // Kept so that a later drag can write the new position to the same place.
    place = where;
    const Rect& screen = g_screenRect;
    // A remembered place is moved back onto the screen when the window would not fit there. This
    // matters since a taller captive window may open where a lower one was left.
    const Point at = where->x != static_cast<i32>(NO_EVENT_ID)
                         ? KeepWindowOnScreen({where->x, where->y}, {w, h})
                         : Point{CentredWindowStart(w, screen.size.x), CentredWindowStart(h, screen.size.y)};
    MoveTo(screen.pos.x + at.x, screen.pos.y + at.y, w, h);
}

PushButton* InfoWindow::AddCloseButton(u32 buttonId, i32 x, i32 y)
{
    // The button is created with new and handed to Add; from then on the window owns it and Close
    // deletes it.
    auto* button = Add(new PushButton(buttonId, x, y, 20, 20, "消"_gbk));
    button->fillColour = CLOSE_COLOURS_FILL;
    button->labelColour = CLOSE_COLOURS_LABEL;
    return button;
}

BitmapButton* InfoWindow::AddCancelButton(u32 buttonId, i32 x, i32 y)
{
    return Add(new BitmapButton(buttonId, x, y, 40, 20, FRAME_CANCEL_UP_IMAGE, FRAME_CANCEL_DOWN_IMAGE, 0));
}

IconButton* InfoWindow::AddIconButton(u32 buttonId, i32 x, i32 y, u32 icon)
{
    return Add(new IconButton(buttonId, x, y, 40, 20, ICON_FRAME_UP, ICON_FRAME_DOWN, icon));
}

int InfoWindow::HandleLeftButton(InputEvent* event)
{
    // Outside presses are dealt with before the buttons. Once CloseOnPressOutside has acted the
    // buttons are deleted, so the event must not be passed on to them.
    if (pressOutside == PressOutside::CLOSES && CloseOnPressOutside()) return 1;
    if (pressOutside == PressOutside::ENDS_LOOP && EndLoopOnPressOutside()) return 1;
    return DispatchLeftButtonToChildren(event);
}

// Ends the wait but leaves the window open, so whoever runs the loop can still use it before
// closing it. A press inside gives false and goes on to the buttons.
bool InfoWindow::EndLoopOnPressOutside()
{
    if (PointInRect(GetMousePosOnScreen(), GetScreenRect())) return false;
    SkipModalReleaseWait();
    g_modalDone = 1;
    return true;
}

bool InfoWindow::CloseOnPressOutside()
{
    if (PointInRect(GetMousePosOnScreen(), GetScreenRect())) return false;
    // The window goes at once, before the loop has ended. The Close that Run makes afterwards then
    // finds nothing open and no buttons.
    Close();
    SkipModalReleaseWait();
    g_modalDone = 1;
    return true;
}

// ---- The officer status window ---------------------------------------------------------------

void LayoutOfficerInfoWindow(OfficerInfoWindow* w, u32 officer, u32 mode)
{
    w->officer = officer;
    w->mode = mode;
    // The captive modes lie next to each other, so a range test covers them. Captive windows are
    // taller, to make room for the row of answers below, and have no close button.
    const bool captive = mode >= OFFICER_INFO_CAPTIVE && mode <= OFFICER_INFO_CAPTIVE_NO_RELEASE;
    InitPopupWindowDefault(w, 0, 0, 0, OFFICER_INFO_WIDTH, captive ? OFFICER_INFO_CAPTIVE_HEIGHT : OFFICER_INFO_HEIGHT);
    const bool historical = GetOfficerPersonId(officer) < HISTORICAL_PERSON_LIMIT;
    w->hasCloseButton = !captive;
    // Only the plain window closes on a press outside: a captive must be answered, and the
    // battle's caller ends its own loop.
    w->pressOutside =
        mode == OFFICER_INFO_PLAIN ? InfoWindow::PressOutside::CLOSES : InfoWindow::PressOutside::PASSES_ON;
    if (!captive) w->AddCloseButton(OFFICER_CLOSE_ID, 236, 8);
    // Called with a null list, the function just counts, and an officer without items gets no
    // button. The button stands at 196 or, when the biography button needs that place, at 156.
    if (ListOfficerItems(officer, nullptr, true) > 0)
        w->AddIconButton(OFFICER_ITEMS_ID, historical ? 156 : 196, 8, ITEMS_ICON);
    if (captive) {
        // The mode itself is the row, so the captive modes' values and the order of these rows
        // must change together. Unfilled entries are 0 and end each row, which is why there are
        // four columns for at most three answers.
        static const u32 choices[5][4] = {{},
                                          {OFFICER_HIRE_ID, OFFICER_RELEASE_ID, OFFICER_BEHEAD_ID},
                                          {OFFICER_RELEASE_ID, OFFICER_BEHEAD_ID},
                                          {OFFICER_BEHEAD_ID},
                                          {OFFICER_HIRE_ID, OFFICER_BEHEAD_ID}};
        static const char* const captions[3] = {"录   用"_gbk, "释   放"_gbk, "斩   首"_gbk};
        for (u32 i = 0; choices[mode][i] != 0; ++i) {
            const u32 buttonId = choices[mode][i];
            // The caption is found by the distance from OFFICER_HIRE_ID, so the ids for hire,
            // release and behead must follow one another in that order. Buttons are 80 pixels
            // apart: x = 16, 96 and 176.
            w->Add(new PushButton(buttonId, 16 + 80 * static_cast<i32>(i), 288, 72, 20,
                                  captions[buttonId - OFFICER_HIRE_ID]));
        }
    }
    if (historical) w->AddIconButton(OFFICER_BIOGRAPHY_ID, 196, 8, BIOGRAPHY_ICON);
    w->OpenAtPlace(&s_officerPlace, OFFICER_INFO_WIDTH, w->rect.size.y);
}

void PaintOfficerInfo(OfficerInfoWindow* w)
{
    Canvas& c = w->canvas;
    const u32 o = w->officer;
    // The battle modes come last in the numbering. In them soldiers, wounded, stamina and the
    // acted mark are read from the unit in the field instead of the officer's own record.
    const bool battle = w->mode >= OFFICER_INFO_BATTLE;
    const bool free = IsOfficerFree(o), undiscovered = IsUndiscovered(o);
    DrawFramedBox(&c, 0, 0, w->rect.size.x, w->rect.size.y, g_panelColours[0], g_panelColours[1], 0, 0);
    DrawOfficerFace(&c, 8, 8, o, 0);
    BeginInfoText(c);
    c.PrintCanvasFormatAt(80, 32, "%-8s", GetOfficerName(o));
    // Free and undiscovered officers serve nobody, so no ruler is named for them.
    if (!free && !undiscovered && GetOfficerRuler(o) != NO_OFFICER)
        c.PrintCanvasFormatAt(160, 32, "%8s军"_gbk, GetOfficerName(GetOfficerRuler(o)));
    if (undiscovered)
        c.PrintCanvasTextAt(80, 52, "身份 未发"_gbk);
    else
        c.PrintCanvasFormatAt(80, 52, "身份 %4s"_gbk, GetOfficerStatusName(o));
    c.PrintCanvasTextAt(160, 52, GetTitleNameOrDash(GetOfficerTitle(o)));
    c.PrintCanvasFormatAt(80, 72, "所在 %s"_gbk, GetCityName(GetOfficerCity(o)));
    // Rulers, free and undiscovered officers hold no duty, so a dash stands in its place. Loyalty
    // further down follows the same rule.
    if (IsOfficerRuler(o) || free || undiscovered)
        c.PrintCanvasTextAt(160, 72, "主管 －－"_gbk);
    else
        c.PrintCanvasFormatAt(160, 72, "主管 %s"_gbk, DutyName(o));
    if (IsSpecialPerson(o))
        c.PrintCanvasTextAt(8, 92, "年龄 --"_gbk);
    else
        c.PrintCanvasFormatAt(8, 92, "年龄 %3u"_gbk, GetOfficerAge(o));
    c.PrintCanvasFormatAt(80, 92, "武力%3u"_gbk, GetOfficerWar(o));
    c.PrintCanvasFormatAt(80, 112, "智力%3u"_gbk, GetOfficerIntelligence(o));
    c.PrintCanvasFormatAt(80, 132, "政治%3u"_gbk, GetOfficerPolitics(o));
    c.PrintCanvasFormatAt(80, 152, "魅力%3u"_gbk, GetOfficerCharisma(o));
    c.PrintCanvasFormatAt(152, 92, "士兵数 %5u"_gbk, battle ? GetUnitHealthySoldiers(o) : GetOfficerSoldiers(o));
    if (battle)
        c.PrintCanvasFormatAt(152, 112, "负伤兵 %5u"_gbk, GetUnitWounded(o));
    else
        c.PrintCanvasTextAt(152, 112, "负伤兵 -----"_gbk);
    if (IsOfficerRuler(o) || free || undiscovered)
        c.PrintCanvasTextAt(8, 112, "忠诚 －－"_gbk);
    else
        c.PrintCanvasFormatAt(8, 112, "忠诚 %3u"_gbk, GetOfficerLoyalty(o));
    // An injury dims the stamina line alone; the normal colour is set again right after it.
    if (GetOfficerInjury(o) != 0) BeginInfoText(c, INFO_DIM_COLOUR);
    c.PrintCanvasFormatAt(8, 132, "体力 %3u"_gbk, battle ? GetUnitStamina(o) : GetOfficerStamina(o));
    BeginInfoText(c);
    c.PrintCanvasFormatAt(160, 132, "训练%7u"_gbk, GetOfficerTraining(o));
    c.PrintCanvasFormatAt(160, 152, "士气%7u"_gbk, GetOfficerMorale(o));
    const char* acted;
    if (battle)
        acted = IsUnitDone(o) ? "完"_gbk : "未"_gbk;
    else if (IsOfficerTravelling(o) || free || undiscovered || !IsPlayerForce(GetOfficerForce(o)))
        acted = "--";
    else
        acted = HasOfficerActed(o) ? "完"_gbk : "未"_gbk;
    c.PrintCanvasFormatAt(8, 152, "行动 %s"_gbk, acted);

    DrawCellGrid(c, 176, 212, 2, 3);
    // In this one mode the number of skills can still be seen, but not which ones they are.
    DrawSkillGrid(c, o, w->mode == OFFICER_INFO_ENEMY_BATTLE);
    DrawCellGrid(c, 8, 212, 4, 3);
    for (u32 k = 1; k <= FORMATION_CELLS; ++k) {
        // All twelve formations are listed, and the colour tells whether he knows them.
        BeginInfoText(c, KnowsFormation(o, k) ? INFO_TEXT_COLOUR : INFO_DIM_COLOUR);
        c.PrintCanvasTextAt(12 + 40 * static_cast<i32>((k - 1) % 4), 214 + 20 * static_cast<i32>((k - 1) / 4),
                            GetFormationName(k));
    }
    BeginInfoText(c);
    c.PrintCanvasTextAt(8, 172, "勇名"_gbk);
    // One pixel for each 50 points, so fame 5000 fills 100 pixels and 10000 the whole bar. The
    // figure beside it is not capped.
    DrawBar(c, 48, 177, GetOfficerFame(o) / 50);
    c.PrintCanvasFormatAt(208, 172, "%5u", GetOfficerFame(o));
    c.PrintCanvasTextAt(8, 192, "经验"_gbk);
    // One pixel for each 300 points; the bar is full at 60000.
    DrawBar(c, 48, 197, GetOfficerExperience(o) / 300);
    c.PrintCanvasFormatAt(208, 192, "%5u", GetOfficerExperience(o));
}

void OfficerInfoWindow::Paint() { PaintOfficerInfo(this); }

int OfficerInfoWindow::HandleRightButton(InputEvent*)
{
    // Without a close button the right button is left unhandled, so a captive's window cannot be
    // dismissed without an answer.
    if (!hasCloseButton) return 0;
    g_modalDone = 1;
    return 1;
}

void OfficerInfoWindow::HandleCommand(u32 command)
{
    switch (command) {
        case OFFICER_ITEMS_ID: {
            u32 items[ITEM_COUNT + 1];
            // The list has one entry more than there are items, for the terminator.
            ListOfficerItems(officer, items, true);
            const u32 item = ChooseItemFromList(items);
            if (item != NO_ITEM) ShowItemInfo(officer, item);
            break;
        }
        case OFFICER_CLOSE_ID: g_modalDone = 1; break;
        // The three captive answers are handed over as the modal result, which Run gives back to
        // its caller. Closing carries no answer and just sets g_modalDone.
        case OFFICER_HIRE_ID: g_modalResult = CAPTIVE_HIRE; break;
        case OFFICER_RELEASE_ID: g_modalResult = CAPTIVE_RELEASE; break;
        case OFFICER_BEHEAD_ID: g_modalResult = CAPTIVE_BEHEAD; break;
        case OFFICER_BIOGRAPHY_ID: ShowBiography(officer); break;
        default: break;
    }
}

// Saves the surrounding modal state for as long as this object lives. It must be declared before
// the window it serves: objects are destroyed in reverse order, so the window is gone before the
// old state returns.
NestedInfoLoop::NestedInfoLoop()
{
    PushModalState();
    WaitButtonsReleased();
}

NestedInfoLoop::~NestedInfoLoop() { PopModalState(); }

u32 InfoWindow::Run()
{
    // The answer is taken before closing, so the caller gets it after the window and its buttons
    // are gone.
    const u32 result = RunModalLoop();
    Close();
    return result;
}

void ShowOfficerInfo(u32 officer)
{
    if (officer == NO_OFFICER) return;
    NestedInfoLoop nested;
    OfficerInfoWindow window;
    LayoutOfficerInfoWindow(&window, officer, OFFICER_INFO_PLAIN);
    window.Run();
}

// ---- The biography -----------------------------------------------------------------------------

u32 GetBiographyMessage(u32 person) { return 1000 * (person / 50 + 1) + person % 50; }

void BiographyWindow::Paint()
{
    Canvas& c = canvas;
    DrawFramedBox(&c, 0, 0, rect.size.x, rect.size.y, g_panelColours[0], g_panelColours[1], 2, 0);
    BeginInfoText(c);
    c.PrintCanvasTextAt(104, 12, "河川录武将列传"_gbk);
    c.PrintCanvasFormatAt(32, 36, "%-8s %-12s", GetOfficerName(officer), "");
    // The message follows from the person number, in blocks of 50 people to each thousand. Person
    // 123 is in block 2 at place 23, which gives 1000 * 3 + 23 = 3023.
    c.PrintCanvasTextAt(16, 60, FormatMessageOfficerArgs(GetBiographyMessage(GetOfficerPersonId(officer)), officer));
}

void BiographyWindow::HandleCommand(u32 command)
{
    // 256 is the id ShowBiography gives the close button, the one button of this window.
    if (command == 256) g_modalDone = 1;
}

void ShowBiography(u32 officer)
{
    if (officer == NO_OFFICER) return;
    NestedInfoLoop nested;
    BiographyWindow window;
    window.officer = officer;
    InitPopupWindowDefault(&window, 0, 0, 0, 320, 144);
    window.AddCloseButton(256, 292, 8);
    window.OpenAtPlace(&s_biographyPlace, 320, 144);
    window.Run();
}

// ---- The item window ---------------------------------------------------------------------------

namespace {

// The texts for one item. effect is used as a format string, so a literal percent sign in it would
// have to be doubled.
struct ItemText {
    const char* kind;
    const char* effect;  // may hold one %s: the places
    const char* places;
    const char* skills;
};

const ItemText& GetItemText(u32 item)
{
    // Items of these two kinds have no texts of their own, so their entries in the table are
    // copies. Both must be declared ahead of the table that uses them.
    static const ItemText history{"史书"_gbk, "", "", ""}, weapon{"武器"_gbk, "", "", ""};
    static const ItemText table[ITEM_PICTURE_COUNT] = {
        {"兵书"_gbk, "", "", "反计·沉着·水神"_gbk},
        {"兵书"_gbk, "", "", "布阵"_gbk},
        history,
        {"兵书"_gbk, "", "", "反计"_gbk},
        {"异书"_gbk, "", "", "幻术"_gbk},
        {"异书"_gbk, "", "", "妖术"_gbk},
        {"地图"_gbk, "速攻·强行->%s"_gbk, "成都·\n梓潼·永安·江州"_gbk, ""},
        {"地图"_gbk, "速攻·强行->%s"_gbk, "云南·\n建宁"_gbk, ""},
        {"兵书"_gbk, "", "", "沉着"_gbk},
        history,
        {"医书"_gbk, "１个月后恢复健康\n"_gbk, "", "仙术"_gbk},
        {"医书"_gbk, "１个月后恢复健康\n"_gbk, "", "治疗"_gbk},
        weapon,
        weapon,
        weapon,
        weapon,
        weapon,
        weapon,
        weapon,
        weapon,
        weapon,
        weapon,
        weapon,
        weapon,
        weapon,
        weapon,
        weapon,
        {"名马"_gbk, "撤退成功率100\n"_gbk, "", "速攻·强行·骑射"_gbk},
        {"名马"_gbk, "撤退成功率100\n"_gbk, "", "速攻·强行"_gbk},
        {"名马"_gbk, "撤退成功率100\n"_gbk, "", "速攻"_gbk},
        {"名马"_gbk, "撤退成功率100\n"_gbk, "", "强行"_gbk},
        {"玉玺"_gbk, "只对君主有效\n魅力100名声 +100"_gbk, "", ""},
    };
    // The index is not tested here; ShowItemInfo turns away larger numbers before a window is
    // made.
    return table[item];
}

}  // namespace

u32 GetItemDescriptionMessage(u32 item)
{
    static const u16 messages[ITEM_PICTURE_COUNT] = {
        18114, 18115, 18116, 18117, 18120, 18121, 18124, 18125, 18118, 18119, 18122, 18123, 18131, 18132, 18133, 18134,
        18135, 18136, 18138, 18137, 18130, 18140, 18139, 18141, 18142, 18143, 18144, 18126, 18127, 18128, 18129, 18145,
    };
    // The table follows the item numbers. The message numbers do not run in the same order, so
    // they cannot be calculated from the item.
    return item < ITEM_PICTURE_COUNT ? messages[item] : 0xFFFF;
}

void ItemInfoWindow::Paint()
{
    Canvas& c = canvas;
    const ItemText& text = GetItemText(item);
    DrawFramedBox(&c, 0, 0, rect.size.x, rect.size.y, g_panelColours[0], g_panelColours[1], 2, 0);
    c.DrawCanvasFrame(32, 92, 176, 4, 2);
    BeginInfoText(c);
    c.PrintCanvasTextAt(96, 12, "种类"_gbk);
    DrawItemPicture(&c, item);
    BeginInfoText(c);
    c.PrintCanvasTextAt(136, 12, text.kind);
    // One bonus at most is shown, the first that is not 0 in the order intelligence, politics,
    // war. The variable declared in the first condition stays usable in the later branches. Two of
    // the three also depend on the officer who holds the item.
    if (u32 bonus = CalcItemIntelligenceBonus(officer, item); bonus != 0)
        c.PrintCanvasFormatAt(96, 32, "智力 +%u"_gbk, bonus);
    else if (bonus = CalcItemPoliticsBonus(officer, item); bonus != 0)
        c.PrintCanvasFormatAt(96, 32, "政治 +%u"_gbk, bonus);
    else if (bonus = GetItemWarBonus(item); bonus != 0)
        c.PrintCanvasFormatAt(96, 32, "武力 +%u"_gbk, bonus);
    char lines[128];
    // An effect without %s simply ignores the places passed along with it.
    FormatStringBounded(lines, sizeof lines, text.effect, text.places);
    // The bound is the space left after the effect text, less one for the terminator, so long
    // texts are cut off and do not run past the array.
    std::strncat(lines, text.skills, sizeof lines - std::strlen(lines) - 1);
    if (lines[0] != '\0') c.PrintCanvasTextAt(96, 52, lines);
    const char* name = GetItemName(item);
    // Centres the name at 8 pixels a byte, which suits GBK, where a Chinese character takes two
    // bytes. A name of 6 bytes is 48 pixels wide and starts at (224 - 48) / 2 + 8 = 96.
    c.PrintCanvasTextAt((224 - 8 * static_cast<i32>(std::strlen(name))) / 2 + 8, 100, name);
    c.PrintCanvasTextAt(16, 120, FormatMessageText(GetItemDescriptionMessage(item)));
}

void ItemInfoWindow::HandleCommand(u32 command)
{
    if (command == 256) g_modalDone = 1;
}

void ShowItemInfo(u32 officer, u32 item)
{
    // Also turns away NO_ITEM if that lies beyond the pictures, and keeps both item tables within
    // their bounds.
    if (item >= ITEM_PICTURE_COUNT) return;
    NestedInfoLoop nested;
    ItemInfoWindow window;
    window.officer = officer;
    window.item = item;
    InitPopupWindowDefault(&window, 0, 0, 0, 240, 184);
    window.AddCloseButton(256, 212, 8);
    window.OpenAtPlace(&s_itemPlace, 240, 184);
    window.Run();
}

u32 ChooseItemFromList(const u32* items)
{
    const char* names[ITEM_COUNT];
    // Being static, the buffers start as zeros. At most 15 bytes are copied into each, so the
    // sixteenth stays 0 and ends even a name that was cut short.
    static char buffers[ITEM_COUNT][16];
    u32 n = 0;
    for (; n < ITEM_COUNT && items[n] != NO_ITEM; ++n) {
        std::strncpy(buffers[n], GetItemName(items[n]), sizeof buffers[n] - 1);
        names[n] = buffers[n];
    }
    if (n == 0) return NO_ITEM;
    // A row outside the list means nothing was chosen. An empty list gives the same answer without
    // opening a menu.
    const u32 row = ShowMenu(n, names, 1, 10, 120);
    return row < n ? items[row] : NO_ITEM;
}

// ---- The Information command -------------------------------------------------------------------

namespace {

constexpr u32 INFO_FORCE_OFFICERS = 256;
constexpr u32 INFO_ALL_OFFICERS = 257;
constexpr u32 INFO_FORCE_CITIES = 258;
constexpr u32 INFO_ALL_CITIES = 259;
constexpr u32 INFO_RULERS = 260;
constexpr i32 INFO_HELP_FIRST = 4440;  // 10 apart, one for each choice
constexpr u32 RULER_BROWSE_COLUMNS = 0x1E;  // columns 1..4
constexpr u32 CITY_MAP_CLICKED = 1;

// The all-cities map: each city clicked shows its window and the map waits again; a side
// button's answer (256..260) or a cancel (NO_EVENT_ID) ends it.
u32 RunInformationMap()
{
    CitySelectWindow map;
    InitCityMapBrowse(&map, map.allCities.data(), 1, LIST_SINGLE_CHOICE | LIST_OUTSIDE_CANCELS);
    for (;;) {
        const u32 answer = RunModalLoop();
        // Both are reset before the map waits again, so the last answer does not carry over into
        // the next round.
        g_modalResult = NO_EVENT_ID;
        g_modalDone = 0;
        if (answer != CITY_MAP_CLICKED) {
            map.Close();
            return answer;
        }
        // The map stays on display below the city's window, so its input is switched off until
        // that window has closed.
        map.inputEnabled = false;
        for (u32 row = 0; row < map.rowCount; ++row) {
            if (!map.IsMarked(row)) continue;
            ShowCityInfoWindow(map.ids[row]);
            // The mark is taken off after the city was shown; otherwise the next click would show
            // this city again as well.
            map.SetMark(row, false);
            map.RedrawRow(row);
        }
        map.inputEnabled = true;
    }
}

void BrowseRulers()
{
    u32 forces[MAX_FORCES + 1];
    // With no force to list there is no choice to offer.
    if (ListAllForces(0, forces) == 0) return;
    for (;;) {
        const u32 chosen = SelectOneRuler(g_currentForce, forces, RULER_BROWSE_COLUMNS, LIST_END_ON_MARK, nullptr);
        // Cancelling the list ends the browsing; closing a ruler's window leads back to the list.
        if (chosen == NO_FORCE) return;
        ShowRulerInfo(chosen);
    }
}

}  // namespace

// Returns to the map after each list and leaves when the map gives none of the five choices. The
// result is 0 every time, as looking at information is not an action carried out.
u32 RunInformationCommand(u32 item)
{
    for (;;) {
        // Tracking is on while the map waits, unless the command was called with NO_EVENT_ID, and
        // it is off while the lists are shown.
        if (item != NO_EVENT_ID) g_mapCursorTracking = 1;
        const u32 choice = RunInformationMap();
        g_mapCursorTracking = 0;
        // NO_EVENT_ID, the answer to a cancelled map, falls outside 256 to 260 and ends the
        // command here.
        if (choice < INFO_FORCE_OFFICERS || choice > INFO_RULERS) return 0;
        // The five choices have help pages ten apart: 4440 for the first and 4440 + 10 * 4 = 4480
        // for the rulers. Each push is matched by the pop after the switch, so the cases must not
        // return from inside it.
        PushHelpContext(INFO_HELP_FIRST + 10 * static_cast<i32>(choice - INFO_FORCE_OFFICERS));
        switch (choice) {
            case INFO_FORCE_OFFICERS: BrowseForceOfficers(g_currentForce); break;
            case INFO_ALL_OFFICERS: BrowseForceOfficers(NO_FORCE); break;
            case INFO_FORCE_CITIES: BrowseCities(GetForceFirstCity(g_currentForce), 0, nullptr); break;
            case INFO_ALL_CITIES: BrowseCities(NO_CITY, 0, nullptr); break;
            default: BrowseRulers(); break;
        }
        PopHelpContext();
    }
}
