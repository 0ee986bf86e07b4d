#pragma once
// Small battles built in code for the battle tests: a defending force on side 1 and an
// attacking force on side 3 (allies on 2 and 4 when asked), a map drawn in ASCII, units placed
// on it, and an ASCII picture of the whole battle for failure messages. The battle's
// invariants are checked after every action the tests report through Check().

#include <string>

#include <gtest/gtest.h>

#include "platform/support.h"
#include "support/world_fixture.h"

struct UnitSpec {
    u32 war = 50;
    u32 intelligence = 50;
    u32 soldiers = 1000;
    u32 wounded = 0;
    u32 training = 50;
    u32 morale = 50;
    u32 fame = 0;
    u32 formation = 1;  // 锥行, flat ground, 24 move points
    u32 facing = 0;
};

inline constexpr u32 DEFENDER_CITY = 10;
inline constexpr u32 ATTACKER_CITY = 11;
inline constexpr u32 DEFENDER_ALLY_CITY = 12;
inline constexpr u32 ATTACKER_ALLY_CITY = 13;

class BattleTest : public ::testing::Test {
protected:
    BattleTest();
    ~BattleTest() override;

    // Rows of the map from row 0; characters: ' ' no ground, '.' flat, ':' flat (second kind),
    // '^' hill, 'n' hill (second kind), '~' water, ',' marsh, '#' castle, 'F' fort, digits a zone
    // on flat ground. Cells not drawn are flat.
    void DrawMap(std::initializer_list<const char*> rows);
    // A unit of the side's force on (x, y); NO_CELL leaves it off the map. The force's ruler
    // leads the first unit of sides 1 and 3.
    u32 AddUnit(u32 side, u32 x, u32 y, const UnitSpec& spec = {});
    u32 AddRulerUnit(u32 side, u32 x, u32 y, const UnitSpec& spec = {});
    // An ally force on side 2 or 4.
    void AddAllySide(u32 side);
    // Fails the test when the battle breaks an invariant; `after` names the action.
    void Check(const char* after);
    std::string Dump() const;

    WorldFixture world;
    u32 forces[5] = {255, 255, 255, 255, 255};

private:
    u32 MakeUnit(u32 side, u32 officer, u32 x, u32 y, const UnitSpec& spec);
};
