// Clicks on the shown battle's screen as a person gives them: a cell of the field where the view
// shows it, an icon of the icon menu, a row of the list menu, a facing of the direction panel.
#pragma once

#include <functional>
#include <optional>

#include "platform/support.h"
#include "war/battle_state.h"

// Where a click lands on the cell: the middle of it on the screen, when the view shows it clear
// of its edges (which scroll) and of the battle's open windows.
std::optional<Point> CellOnScreen(u32 column, u32 row);
// Clicks the cell; false (and no click) when it cannot be clicked.
bool ClickBattleCell(u32 column, u32 row);
void ClickBattleIcon(u32 index);  // of the open icon menu
void ClickBattleListRow(u32 row);  // of the open list menu, which shows that row
void ClickBattleFacing(u32 facing);  // 0..3 in the direction panel
// A right click, which cancels the battle window open.
void CancelBattleWindow();

// Every cell of the field, row by row.
template <typename Action>
void ForEachBattleCell(Action action)
{
    for (u32 y = 0; y < BATTLE_ROWS; ++y) {
        for (u32 x = 0; x < BATTLE_COLUMNS; ++x) action(x, y);
    }
}
// Clicks a free cell in view where the first unit of `side` that has arrived and stands
// nowhere yet may be placed; false when there is none to click.
bool ClickDeployCellOfNextUnit(u32 side);
// Clicks a free cell of the field in view (at the order prompt, it opens the battle menu); false
// when there is none to click.
bool ClickEmptyBattleCell();

// Answers the battle's windows one after another as a person does: once `ready` holds and the
// window in front is not the one last answered (or still asks after a while), a few polls pass
// and `act` answers it with its clicks; the answers end when `act` returns false.
void AnswerBattleWindows(std::function<bool()> ready, std::function<bool()> act);
