#pragma once
// Small battles built in code for the battle tests: a defending force on side 1 and an
// attacking force on side 3 (allies on 2 and 4 when asked), a map drawn in ASCII, units placed
// on it, and an ASCII picture of the whole battle for failure messages. The battle's
// invariants are checked after every action the tests report through Check().

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/support.h"
#include "support/world_fixture.h"
#include "war/battle_presenter.h"
#include "war/start_war.h"
#include "world/ids.h"

// Sees every line, notice and question in order and answers from the scripts (questions yes,
// picks the first offered and duels a draw when a script runs out).
class RecordingPresenter : public BattlePresenter {
public:
    void Say(u32 speaker, u32 message, std::initializer_list<u32>, const char*) override;
    void Notice(u32 message, std::initializer_list<u32>, const char*) override;
    bool Ask(u32 message, std::initializer_list<u32>, const char*) override;
    void DrawCell(u32, u32) override {}
    void Effect(u32 effect, u32) override { effects.push_back(effect); }
    void EffectBetween(u32 effect, u32 from, u32 to) override
    {
        between.push_back({effect, from, to});
        Effect(effect, to);
    }
    void Sound(u32, u32) override {}
    void Pause(u32) override {}
    void WaitFrames(u32) override {}
    void StatusBar() override {}
    u32 ChooseFacing(u32) override;
    u32 PickUnit(u32, const u32* candidates, u32) override;
    u32 PickAttackKind(u32, u32, const u32* kinds, u32 count) override;
    u32 PickCity(u32, const u32* cities, u32) override;
    u32 FightDuel(u32 challenger, u32 acceptor) override;
    bool PickCell(u32 officer, u32 message, const char* text, u32* x, u32* y) override;
    u32 PickListItem(u32, const char* const*, u32) override;
    void ShowArea(bool on) override { areaShown = on; }
    void DimPalette(bool on) override { paletteDimmed = on; }

    bool Said(u32 message) const;  // a line or a notice
    std::vector<u32> messages;  // lines and notices in order
    std::vector<u32> speakers;  // of the lines (NO_OFFICER for notices)
    std::vector<std::string> texts;  // of lines and notices given as finished text, else empty
    std::vector<u32> effects;
    struct EffectBetweenUnits {
        u32 effect, from, to;
        bool operator==(const EffectBetweenUnits&) const = default;
    };
    std::vector<EffectBetweenUnits> between;  // effects that play from one unit to another
    std::deque<bool> answers;
    std::deque<u32> facings;
    std::deque<u32> unitPicks;
    std::deque<u32> kindPicks;
    std::deque<u32> cityPicks;
    std::deque<u32> duelWinners;
    u32 duelPartner = NO_OFFICER;  // stepped in for the acceptor in the next duel
    std::deque<Point> cellPicks;  // x NO_CELL: cancelled; when they run out, the base's choice
    std::deque<u32> listPicks;
    bool areaShown = false;
    bool paletteDimmed = false;
};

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

// How a run of seeded battles seeds the random numbers and the date: run * step + start.
struct BattleSeeds {
    u32 randomStep;
    u32 randomStart;
    u32 dateStep;
    u32 dateStart;
};

// The force's march on the target city as the attacker, with these officers (the list ended)
// and that food.
ArmyOrder AttackOrder(u32 force, u32 target, const std::vector<u32>& officers, u32 food);

inline constexpr u32 DEFENDER_CITY = 10;
inline constexpr u32 ATTACKER_CITY = 11;
inline constexpr u32 DEFENDER_ALLY_CITY = 12;
inline constexpr u32 ATTACKER_ALLY_CITY = 13;

class BattleTest : public ::testing::Test {
protected:
    BattleTest();
    ~BattleTest() override;

    // The battle afresh: sides 1..4 with the forces made so far, an open field of flat ground
    // without zones, no unit. Units made before stay with their officers but out of the battle.
    void StartBattle();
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
    // Off the map on each of sides 1 and 3: the ruler's unit and unitsPerSide - 1 more; their
    // officers.
    std::vector<u32> AddTwoArmies(u32 unitsPerSide);
    // Fights `runs` battles, each from the world and the battle as they stand now, seeded by the
    // run and shown to `shown`; stops at the first fatal failure.
    void FightSeededBattles(u32 runs, const BattleSeeds& seeds, BattlePresenter& shown,
                            const std::function<void(u32 run)>& fight);
    // Fails the test when the battle breaks an invariant; `after` names the action.
    void Check(const char* after);
    std::string Dump() const;

    WorldFixture world;
    RecordingPresenter presenter;
    u32 forces[5] = {NO_FORCE, NO_FORCE, NO_FORCE, NO_FORCE, NO_FORCE};

private:
    u32 MakeUnit(u32 side, u32 officer, u32 x, u32 y, const UnitSpec& spec);
};
