/*
 * Plays the battle screen's windows by queuing scripted mouse clicks. A caller hands over a test
 * for readiness and an action; the script waits for the first, runs the second, and queues another
 * round for as long as the action returns true. The click helpers turn cells, icons, rows and
 * facings into screen points from the current view and window positions, so they must be called
 * when the target is already laid out.
 */
#include "support/battle_clicks.h"

#include <cstdint>
#include <memory>
#include <string>

#include "host/headless/headless.h"
#include "toolkit/message_box.h"
#include "war/battle_state.h"
#include "war/battle_units.h"

#include "support/toolkit_fixture.h"
#include "war/battle_view.h"
#include "war/battle_windows.h"

namespace {

bool IsOpen(const Window& w) { return (w.flags & WINDOW_OPEN) != 0; }

Point Middle(const Window& w, const Rect& r)
{
    const Point o = w.GetScreenOrigin();
    return {o.x + r.pos.x + r.size.x / 2, o.y + r.pos.y + r.size.y / 2};
}

void Click(Point p, u32 button = HOST_BUTTON_LEFT) { ScriptHeldClick(p.x, p.y, 4, button); }

// A window asked again after this many polls is answered again.
constexpr u32 REASK_POLLS = 300;

// The window in front and what it shows.
std::string FrontSignature()
{
    // The address alone is not enough, because the same window object can ask a new question; the
    // text, first list item and day tell such questions apart.
    std::string s = std::to_string(reinterpret_cast<std::uintptr_t>(g_windowManager.front));
    for (const Window* w :
         {static_cast<const Window*>(&GetBattlePromptBox()), static_cast<const Window*>(&GetBattleIconMenu()),
          static_cast<const Window*>(&GetBattleListMenu()), static_cast<const Window*>(&GetUnitDirectionPanel())}) {
        s += IsOpen(*w) ? "1" : "0";
    }
    if (IsOpen(GetBattlePromptBox())) s += GetBattlePromptBox().text;
    if (IsOpen(GetBattleListMenu()) && !GetBattleListMenu().items.empty()) s += GetBattleListMenu().items[0];
    return s + std::to_string(g_battleDay) + (IsMessageBoxOpen() ? "m" : "");
}

// Shared by the queued steps of all rounds, which run after the call that queued them has
// returned. An empty answered text matches no signature, so the first round does not wait for a
// change.
struct Answering {
    std::function<bool()> ready, act;
    std::string answered;
    u32 waited = 0;
};

void AnswerNext(const std::shared_ptr<Answering>& a)
{
    headless::When([a] {
        // What was clicked must first have taken effect: the window answered has gone, or it
        // asks again after a while.
        if (FrontSignature() == a->answered && ++a->waited < REASK_POLLS) return false;
        return a->ready();
    });
    headless::Do([a] {
        // Recorded before the action runs, so that the next round compares against the window as
        // it was when answered.
        a->answered = FrontSignature();
        a->waited = 0;
        headless::IdlePolls(3);
        if (a->act()) AnswerNext(a);
    });
}

}  // namespace

void AnswerBattleWindows(std::function<bool()> ready, std::function<bool()> act)
{
    AnswerNext(std::make_shared<Answering>(Answering{std::move(ready), std::move(act), {}, 0}));
}

std::optional<Point> CellOnScreen(u32 column, u32 row)
{
    const BattleView& v = g_battleView;
    if (!v.IsCellVisible(column, row)) return std::nullopt;
    const i32 c = static_cast<i32>(column) - v.originColumn;
    const i32 r = static_cast<i32>(row) - v.originRow;
    // Cells in the outermost columns and rows of the view are refused even though they are
    // visible.
    if (c <= 0 || r <= 0 || c >= v.columns - 1 || r >= v.rows - 1) return std::nullopt;
    const Point p{c * BATTLE_CELL_PIXELS + BATTLE_CELL_PIXELS / 2,
                  BATTLE_STATUS_BAR_HEIGHT + r * BATTLE_CELL_PIXELS + BATTLE_CELL_PIXELS / 2};
    const Window* windows[] = {&GetBattlePromptBox(), &GetBattleIconMenu(), &GetBattleListMenu(),
                               &GetUnitDirectionPanel()};
    for (const Window* w : windows) {
        // A margin: the press and the release both land on the cell.
        Rect around = w->GetScreenRect();
        around.pos.x -= 4;
        around.pos.y -= 4;
        around.size.x += 8;
        around.size.y += 8;
        // A closed window keeps a rectangle but blocks nothing. For an open one at x 100, 60 wide,
        // points from 96 up to about 164 are refused.
        if (IsOpen(*w) && PointInRect(p, around)) return std::nullopt;
    }
    return p;
}

bool ClickBattleCell(u32 column, u32 row)
{
    const std::optional<Point> p = CellOnScreen(column, row);
    if (p) Click(*p);
    return p.has_value();
}

void ClickBattleIcon(u32 index)
{
    BattleIconMenu& menu = GetBattleIconMenu();
    if (index < menu.icons.size()) Click(Middle(menu, menu.icons[index].rect));
}

void ClickBattleListRow(u32 row)
{
    BattleListMenu& menu = GetBattleListMenu();
    const Rect r = menu.GetScreenRect();
    // Finds the row by probing down the middle of the window every 2 pixels. The first hit is near
    // the row's upper edge, so the click goes 4 pixels lower; a row that is not found gets no
    // click.
    for (i32 y = r.pos.y; y < r.pos.y + r.size.y; y += 2) {
        const Point p{r.pos.x + r.size.x / 2, y};
        if (menu.HitTestItem(p) == row) {
            Click({p.x, p.y + 4});
            return;
        }
    }
}

void ClickBattleFacing(u32 facing)
{
    UnitDirectionPanel& panel = GetUnitDirectionPanel();
    if (facing < 4) Click(Middle(panel, panel.facings[facing].rect));
}

void CancelBattleWindow() { Click({4, BATTLE_STATUS_BAR_HEIGHT + 200}, HOST_BUTTON_RIGHT); }

bool ClickDeployCellOfNextUnit(u32 side)
{
    bool clicked = false;
    // The flag makes the remaining visits do nothing after the first click. It is set only if a
    // click was really queued, so a unit whose deploy cells are all off screen or covered gives
    // way to the next one.
    ForEachSideUnit(side, [&clicked](u32 o) {
        if (clicked || IsUnitOnMap(o) || GetUnitArrivalDelay(o) != 0) return;
        ForEachBattleCell([&](u32 x, u32 y) {
            if (!clicked && IsOfficerDeployCell(x, y, o, true)) clicked = ClickBattleCell(x, y);
        });
    });
    return clicked;
}

bool ClickEmptyBattleCell()
{
    bool clicked = false;
    ForEachBattleCell([&clicked](u32 x, u32 y) {
        // An empty cell that cannot be clicked leaves the flag false, and the search goes on.
        if (!clicked && !IsCellOccupied(x, y) && GetTerrainKind(x, y) != TERRAIN_CELL_NONE)
            clicked = ClickBattleCell(x, y);
    });
    return clicked;
}
