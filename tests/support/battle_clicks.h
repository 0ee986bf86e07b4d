// Clicks on the shown battle's screen as a person gives them: a cell of the field where the view
// shows it, an icon of the icon menu, a row of the list menu, a facing of the direction panel.
#pragma once

#include <optional>

#include "platform/support.h"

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
