/*
 * Moves soldiers between a city's reserve and the officers serving there, with training and morale
 * averaged by head count. OpenSoldierDistribution copies the reserve into a window, runs it as a
 * modal dialog and writes the reserve back only when the result is 1. Each transfer, for one
 * officer or for the whole list, goes through SetOfficerSoldiersFromReserve, which changes the
 * officer's record at once but only the window's copy of the reserve. The two agree again once
 * that copy is written back, so the window's own cancel paths work only until the first change.
 */
#include "strategy/troops_list.h"

#include <algorithm>
#include <cstdio>

#include "platform/draw.h"
#include "platform/gbk.h"
#include "platform/text_layout.h"
#include "strategy/city_list.h"
#include "screens/world_notices.h"
#include "toolkit/message_box.h"
#include "toolkit/modal.h"
#include "toolkit/number_input.h"
#include "toolkit/view.h"
#include "world/cities.h"
#include "world/messages.h"
#include "world/officers.h"
#include "world/personnel.h"
#include "world/queries.h"

namespace {

constexpr u32 MESSAGE_HOW_MANY_SOLDIERS = 18091;
constexpr u32 MESSAGE_NO_SOLDIERS_TO_GIVE = 14009;
constexpr u32 MESSAGE_LEAVE_RESERVE = 14010;
constexpr u32 TROOPS_SORT_COLUMN = 6;
// The two buttons wear the 40 x 20 plates of the list's own option icons, on the same rows;
// no icon of theirs is known, so they carry none.
constexpr u32 BUTTON_UP = 41664;
constexpr u32 BUTTON_DOWN = 42064;
constexpr i32 BUTTONS_X = 136;
const i32 BUTTON_Y[2] = {34, 58};
// Serves as both the brief and the detailed column set, so the two views show the same columns.
const std::vector<u32> TROOPS_COLUMNS = {0, 6, 7, 10, 14, 19, LIST_COLUMN_END};

// The mean of two groups weighted by their sizes, rounded down: 100 men at 50 and 50 men at 80
// give 9000 / 150 = 60. The products are taken in 64 bits so large counts don't overflow, and two
// empty groups give 0 instead of a division by zero.
u32 WeightedMean(u32 a, u32 countA, u32 b, u32 countB)
{
    u64 total = static_cast<u64>(countA) + countB;
    return total == 0 ? 0 : static_cast<u32>((static_cast<u64>(a) * countA + static_cast<u64>(b) * countB) / total);
}

}  // namespace

SoldierReserve ReadCityReserve(u32 city)
{
    return {GetCityReserveSoldiers(city), GetCityReserveTraining(city), GetCityReserveMorale(city)};
}

void WriteCityReserve(u32 city, const SoldierReserve& r)
{
    SetCityReserveSoldiers(city, r.soldiers);
    SetCityReserveTraining(city, r.training);
    SetCityReserveMorale(city, r.morale);
}

// The most an officer could hold after a transfer. With 600 men, a maximum of 1000 and a reserve
// of 300 the limit is 900; with a reserve of 900 it is 1000.
u32 GetSoldierChoiceLimit(u32 officer, const SoldierReserve& r)
{
    u64 most = static_cast<u64>(GetOfficerSoldiers(officer)) + r.soldiers;
    return static_cast<u32>(std::min<u64>(GetOfficerMaxSoldiers(officer), most));
}

// Sets the officer's count to soldiers as far as the reserve allows, and returns whether anyone
// moved. The officer's own maximum is not checked here, so a caller that raises the count must
// keep to GetSoldierChoiceLimit.
bool SetOfficerSoldiersFromReserve(u32 officer, u32 soldiers, SoldierReserve& r)
{
    u32 now = GetOfficerSoldiers(officer);
    if (soldiers < now) {
        u32 moved = now - soldiers;
        // Both means need the reserve's size from before the transfer, so they are worked out
        // before r.soldiers grows. The officer's figures are also read before his count is
        // changed.
        r.training = WeightedMean(r.training, r.soldiers, GetOfficerTraining(officer), moved);
        r.morale = WeightedMean(r.morale, r.soldiers, GetOfficerMorale(officer), moved);
        r.soldiers += moved;
        SetOfficerSoldiers(officer, soldiers);
        return true;
    }
    // soldiers is at least now at this point, so the subtraction can't wrap. The result is 0 when
    // the count stays the same or the reserve is empty.
    u32 moved = std::min(soldiers - now, r.soldiers);
    if (moved == 0) return false;
    // Passes on the reserve's training and morale, so it must come before they are cleared for an
    // emptied reserve.
    AddOfficerSoldiers(officer, moved, r.training, r.morale);
    r.soldiers -= moved;
    if (r.soldiers == 0) r.training = r.morale = 0;
    return true;
}

bool TakeAllSoldiersIntoReserve(const u32* officers, SoldierReserve& r)
{
    bool moved = false;
    // The |= form calls the function for every officer; a short-circuiting || would stop after the
    // first one who gave up men. The array must end in NO_OFFICER.
    for (u32 i = 0; officers[i] != NO_OFFICER; ++i) moved |= SetOfficerSoldiersFromReserve(officers[i], 0, r);
    return moved;
}

bool FillOfficersFromReserve(const u32* officers, SoldierReserve& r)
{
    bool moved = false;
    // Officers are served in array order, and each limit is taken from what is left by then. With
    // 500 in reserve and two officers who have room for 400 each, the first gets 400 and the
    // second 100.
    for (u32 i = 0; officers[i] != NO_OFFICER; ++i)
        moved |= SetOfficerSoldiersFromReserve(officers[i], GetSoldierChoiceLimit(officers[i], r), r);
    return moved;
}

// ---- the dialog -----------------------------------------------------------------------------

void TroopsListWindow::UpdateLayout()
{
    // BUTTON_Y has two entries, so allButtons must not hold more than two.
    for (u32 i = 0; i < allButtons.size(); ++i) allButtons[i].SetViewRect(BUTTONS_X, BUTTON_Y[i], 40, 20);
}

void TroopsListWindow::DrawHeading()
{
    char text[64];
    std::snprintf(text, sizeof text, "预备兵:%8ld 训练:%3d 士气:%3d"_gbk, static_cast<long>(reserve.soldiers),
                  static_cast<int>(reserve.training), static_cast<int>(reserve.morale));
    title = text;
    // The title is set even while the window is closed, because OpenSoldierDistribution calls this
    // before opening to get the heading text.
    if (!(flags & WINDOW_OPEN)) return;
    ScopedDraw section;
    canvas.SetCanvasRect(GetScreenRect());
    // Allows 8 pixels per byte, so a two-byte GBK character takes 16. The padded number fields
    // keep the length steady, so the old heading is covered when the figures shrink.
    canvas.DrawCanvasBackground(24, 8, 8 * static_cast<int>(title.size()), 16, g_panelColours[0],
                                static_cast<int>(g_panelColours[1]), 0);
    canvas.SetCanvasTextMode(DRAW_MODE_TRANSPARENT);
    canvas.PrintCanvasFormatAt(24, 8,
                               "\x1B"
                               "CF%s",
                               title.c_str());
}

void TroopsListWindow::AfterChange()
{
    changed = true;
    DrawHeading();
    RedrawListRows();
    // Moved soldiers can't be undone by leaving, so the first change disables Cancel. Later calls
    // find it disabled and skip the redraw; a window without the button skips it too.
    if (cancelButton != nullptr && cancelButton->enabled) {
        cancelButton->enabled = 0;
        ScopedDraw section;
        cancelButton->Draw();
    }
}

void TroopsListWindow::AskForOfficer(u32 row)
{
    u32 officer = IdAt(row);
    u32 have = GetOfficerSoldiers(officer);
    // With no men on either side the only possible answer would be 0, so a message is shown
    // instead of the number input.
    if (have == 0 && reserve.soldiers == 0) {
        ShowFailureMessageNumber(MESSAGE_NO_SOLDIERS_TO_GIVE);
        return;
    }
    u32 chosen = InputNumber(0, GetSoldierChoiceLimit(officer, reserve),
                             FormatMessageOfficerArgs(MESSAGE_HOW_MANY_SOLDIERS, officer), have, 1);
    if (chosen == NO_EVENT_ID) return;
    // Entering the number he already has moves nobody and returns false, which leaves Cancel
    // available.
    if (SetOfficerSoldiersFromReserve(officer, chosen, reserve)) AfterChange();
}

int TroopsListWindow::HandleRightButton(InputEvent* event)
{
    // Same condition as the Cancel button. The event still goes on to the children afterwards.
    if (mode == DISTRIBUTE_PERSONNEL && !changed) {
        g_modalResult = NO_EVENT_ID;
        g_modalDone = 1;
    }
    return DispatchRightButtonToChildren(event);
}

void TroopsListWindow::HandleEvent(InputEvent* event)
{
    if (event->type == EVENT_LEFT_BUTTON) {
        switch (event->id) {
            case FRAME_OK_ID:
                // An empty reserve closes at once; otherwise the player has to confirm leaving men
                // behind, and a refusal keeps the dialog open.
                if (reserve.soldiers == 0 || AskYesNo(FormatMessageText(MESSAGE_LEAVE_RESERVE)) != 0) {
                    g_modalResult = 1;
                    g_modalDone = 1;
                }
                return;
            case FRAME_CANCEL_ID:
                if (mode == DISTRIBUTE_PERSONNEL && !changed) {
                    g_modalResult = NO_EVENT_ID;
                    g_modalDone = 1;
                }
                // Returns even when the cancel is refused, so the base class doesn't get to act on
                // this id.
                return;
            case TROOPS_TAKE_ALL_ID:
                if (TakeAllSoldiersIntoReserve(ids, reserve)) AfterChange();
                return;
            case TROOPS_FILL_ALL_ID:
                if (FillOfficersFromReserve(ids, reserve)) AfterChange();
                return;
            default: break;
        }
        // A click on a row asks for that officer's number here instead of reaching the base class;
        // clicks on the header or outside the rows go on to OfficerListWindow.
        if (event->id == id && HitTestListHeader(GetMousePosInView()) == LIST_NO_ROW) {
            u32 row = HitTestListRow(GetMousePosInView());
            if (row != LIST_NO_ROW) {
                AskForOfficer(row);
                return;
            }
        }
    }
    OfficerListWindow::HandleEvent(event);
}

u32 OpenSoldierDistribution(u32 city, u32 mode, bool* changed)
{
    // A record of its own, which keeps the player's column set and direction between openings;
    // the window itself always opens over the centred half of the screen.
    static ListState layout{{}, {}, {}, 0, 1, 0, 0};
    // A quarter of the screen is left on each side: at 640 x 480 the window starts at 160, 120 and
    // is 320 x 240.
    Rect half{{g_screenRect.size.x / 4, g_screenRect.size.y / 4}, {g_screenRect.size.x / 2, g_screenRect.size.y / 2}};
    layout.window = layout.normalRect = half;
    layout.listFlags &= ~LIST_EXPANDED;
    // One slot more than MAX_OFFICERS, for the NO_OFFICER that ends the list.
    std::vector<u32> officers(MAX_OFFICERS + 1);
    u32 n = ListCityOfficers(QUERY_SERVING, city, officers.data());
    officers[n] = NO_OFFICER;

    TroopsListWindow w;
    w.city = city;
    w.mode = mode;
    w.reserve = ReadCityReserve(city);
    w.ids = officers.data();
    w.DrawHeading();
    // A separate copy, so that the pointer given to InitListWindow does not point into the
    // window's own title.
    std::string heading = w.title;
    u32 flags = mode == DISTRIBUTE_AFTER_RAISING ? LIST_NO_CANCEL : 0;
    w.InitListWindow(&layout, TROOPS_COLUMNS.data(), TROOPS_COLUMNS.data(), n, 0, flags, TROOPS_SORT_COLUMN,
                     heading.c_str());
    for (u32 i = 0; i < w.allButtons.size(); ++i) {
        SetUpIconButton(w.allButtons[i], TROOPS_TAKE_ALL_ID + i, {BUTTONS_X, BUTTON_Y[i]}, BUTTON_UP, BUTTON_DOWN,
                        NO_ICON);
        w.AddChildView(&w.allButtons[i]);
    }
    if (w.okButton != nullptr) w.okButton->flags |= BUTTON_VISIBLE;
    for (PushButton& b : w.selectButtons) b.flags &= ~BUTTON_VISIBLE;  // nothing is marked here
    w.Open();
    u32 result = RunModalLoop();
    // Puts the shared modal state back, so that a later loop doesn't start with this dialog's
    // result or its done flag.
    g_modalResult = NO_EVENT_ID;
    g_modalDone = 0;
    w.Close();
    // These buttons are part of w and not allocated one by one, so they are taken off the child
    // list before the list window is torn down.
    for (IconButton& b : w.allButtons) w.RemoveChildView(&b);
    w.TeardownListWindow();
    // Reported for every way of closing, before the result is looked at.
    if (changed != nullptr) *changed = w.changed;
    if (result != 1) return 0;
    WriteCityReserve(city, w.reserve);
    return 1;
}
