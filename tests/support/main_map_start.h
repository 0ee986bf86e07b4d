// The main map on the free data set, for the tests and the benchmarks of its screen: start-up
// with the size menu answered, then a world of three forces whose castles stand on the map, the
// first (cities 20 and 21) played by a person and current.
#pragma once

#include <optional>

#include "platform/support.h"
#include "support/dialog_watch.h"
#include "support/headless_harness.h"
#include "support/world_fixture.h"

// The start-up on the free data set up to the start of a game, the size menu answered with
// `sizeRow` (0: 640 x 480, 1: 800 x 592); false when it fails. `dialogs` keeps answering menus
// with row 0 afterwards. The caller resets the start-up and chooses the glyph source first.
bool StartFreeDataSetGame(HeadlessHarness& harness, u32 sizeRow, std::optional<DialogWatch>& dialogs);
// Gives `force` to the person and makes it the current one.
void PlayAsForce(u32 force);

// Size row 0: 640 x 480, 1: 800 x 592. The person's force, or NO_FORCE when start-up did not
// reach the main map. `dialogs` keeps answering menus with row 0 afterwards.
u32 StartMainMap(HeadlessHarness& harness, u32 sizeRow, std::optional<DialogWatch>& dialogs,
                 std::optional<WorldFixture>& world);

// Puts back the screens, the start-up and the glyph source that StartMainMap changed.
void EndMainMap();
