#pragma once
// A battle shown on the headless screen: start-up on the free data set (640 x 480, or 640 x 400
// on a display too low for 480), then a battle of the battle fixture on the defending city's own
// field, with the battle graphics and the field's picture loaded, the battle palette set and the
// view at the top-left corner.

#include <optional>
#include <string>

#include "support/dialog_watch.h"
#include "support/headless_harness.h"
#include "war/battle_fixture.h"

class ShownBattleStart {
protected:
    explicit ShownBattleStart(int displayWidth = 1024, int displayHeight = 768);
    ~ShownBattleStart();

    HeadlessHarness harness;
    std::optional<DialogWatch> dialogs;
    bool realFont = false;
};

class ShownBattleTest : public ShownBattleStart, public BattleTest {
protected:
    explicit ShownBattleTest(int displayWidth = 1024, int displayHeight = 768);

    // A unit of each side, a confused one, fire, a target mark and the food store near both
    // corners of the field.
    void PlaceEverything();
    // The whole screen at twice its size against the golden `name` (real font only).
    void ExpectScreen(const std::string& name);
};
