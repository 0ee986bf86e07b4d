/*
 * Builds battles directly in the game's global state and stands in for the player. The test
 * constructor installs the recording presenter, creates the two main forces and starts an empty
 * battle; tests then draw terrain and add units, each tied to an officer, a side list and, if
 * placed, a grid cell. Rule code that asks the player something reaches the presenter, which logs
 * the message and takes the next scripted answer. Check compares the state with the battle's
 * invariants and prints the map on failure, and the destructor runs it once more.
 */
#include "war/battle_fixture.h"

#include <cstring>
#include <memory>
#include <optional>

#include "support/next_answer.h"
#include "war/battle_state.h"
#include "war/battle_units.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/officers.h"
#include "world/personnel.h"
#include "world/world.h"

namespace {

u32 SideCity(u32 side)
{
    // Sides count from 1, so the first entry is a filler.
    static constexpr u32 CITIES[] = {0, DEFENDER_CITY, DEFENDER_ALLY_CITY, ATTACKER_CITY, ATTACKER_ALLY_CITY};
    return CITIES[side];
}

u8 TerrainOf(char c)
{
    switch (c) {
        case ' ': return TERRAIN_CELL_NONE;
        case ':': return TERRAIN_CELL_FLAT_B;
        case '^': return TERRAIN_CELL_HILL_A;
        case 'n': return TERRAIN_CELL_HILL_B;
        case '~': return TERRAIN_CELL_WATER;
        case ',': return TERRAIN_CELL_MARSH;
        case '#': return TERRAIN_CELL_CASTLE;
        case 'F': return TERRAIN_CELL_FORT;
        // Takes '.' and the zone digits, and also any character not listed above.
        default: return TERRAIN_CELL_FLAT_A;
    }
}

}  // namespace

// Lines and notices add to all three logs, while a question adds no text. An index into texts
// therefore matches the other two logs just as long as no question was asked.
void RecordingPresenter::Say(u32 speaker, u32 message, std::initializer_list<u32>, const char* text)
{
    messages.push_back(message);
    texts.emplace_back(text != nullptr ? text : "");
    speakers.push_back(speaker);
}

void RecordingPresenter::Notice(u32 message, std::initializer_list<u32>, const char* text)
{
    messages.push_back(message);
    texts.emplace_back(text != nullptr ? text : "");
    speakers.push_back(0xFFFF);
}

bool RecordingPresenter::Ask(u32 message, std::initializer_list<u32>, const char*)
{
    messages.push_back(message);
    speakers.push_back(0xFFFF);
    return NextAnswer(answers).value_or(true);
}

// With no script left the unit gets NO_DIRECTION, not a facing of the presenter's choosing.
u32 RecordingPresenter::ChooseFacing(u32) { return NextAnswer(facings).value_or(NO_DIRECTION); }

u32 RecordingPresenter::PickUnit(u32, const u32* candidates, u32)
{
    return NextAnswer(unitPicks).value_or(candidates[0]);
}

u32 RecordingPresenter::PickAttackKind(u32, u32, const u32* kinds, u32)
{
    return NextAnswer(kindPicks).value_or(kinds[0]);
}

u32 RecordingPresenter::PickCity(u32, const u32* cities, u32) { return NextAnswer(cityPicks).value_or(cities[0]); }

u32 RecordingPresenter::FightDuel(u32, u32)
{
    // Written for each duel, so a substitute from an earlier one is cleared, and the script's own
    // value is reset to serve a single duel.
    g_duelPartner = duelPartner;
    duelPartner = NO_OFFICER;
    return NextAnswer(duelWinners).value_or(NO_OFFICER);
}

// Three outcomes: no script left passes the question to the base class, a scripted x of NO_CELL
// cancels and leaves x and y untouched, and any other point is the answer.
bool RecordingPresenter::PickCell(u32 officer, u32 message, const char* text, u32* x, u32* y)
{
    const std::optional<Point> picked = NextAnswer(cellPicks);
    if (!picked) {
        return BattlePresenter::PickCell(officer, message, text, x, y);
    }
    const Point p = *picked;
    if (static_cast<u32>(p.x) == NO_CELL) {
        return false;
    }
    *x = static_cast<u32>(p.x);
    *y = static_cast<u32>(p.y);
    return true;
}

u32 RecordingPresenter::PickListItem(u32, const char* const*, u32) { return NextAnswer(listPicks).value_or(0); }

// Questions count too. The log is not emptied by StartBattle, so a message from an earlier row of
// a table test is still found.
bool RecordingPresenter::Said(u32 message) const
{
    for (u32 m : messages) {
        if (m == message) {
            return true;
        }
    }
    return false;
}

BattleTest::BattleTest()
{
    SetBattlePresenter(&presenter);
    // The forces must exist before StartBattle, which assigns them to their sides and reads off
    // the attacking and defending force.
    for (u32 side : {1u, 3u}) {
        forces[side] = world.AddForce(SideCity(side));
    }
    StartBattle();
}

BattleTest::~BattleTest()
{
    // Runs while the presenter is still installed, so a test that never calls Check still has its
    // final state examined.
    Check("the test");
    SetBattlePresenter(nullptr);
}

void BattleTest::StartBattle()
{
    ResetBattle();
    ResetBattleRecords();
    u8 zones[BATTLE_CELLS];
    u8 terrain[BATTLE_CELLS];
    std::memset(zones, NO_ZONE, sizeof(zones));
    std::memset(terrain, TERRAIN_CELL_FLAT_A, sizeof(terrain));
    LoadBattleGrids(zones, terrain);
    for (u32 side = 1; side <= BATTLE_SIDE_COUNT; ++side) {
        SetSideForce(side, forces[side]);
        // The camps are set for all sides, even those without a force, so AddAllySide later has to
        // fill in just the force. Provisions are given here alone: a side whose force is 255
        // starts with none.
        SetSideCamp(side, side <= 2 ? CAMP_DEFENDER : CAMP_ATTACKER);
        SetSideProvisions(side, forces[side] == 255 ? 0 : 10000);
    }
    g_targetCity = DEFENDER_CITY;
    g_defendingForce = forces[1];
    g_attackingForce = forces[3];
    g_battleWeather = 0;
    g_battleWind = 0;
    // A fixed seed makes the rolls that depend on the date come out the same in each run.
    SetDateSeed(0x2468ACE1);
}

void BattleTest::AddAllySide(u32 side)
{
    forces[side] = world.AddForce(SideCity(side));
    SetSideForce(side, forces[side]);
}

void BattleTest::DrawMap(std::initializer_list<const char*> rows)
{
    u32 y = 0;
    for (const char* row : rows) {
        // A row may be shorter than the field: its remaining cells keep what they had.
        for (u32 x = 0; x < BATTLE_COLUMNS && row[x] != 0; ++x) {
            char c = row[x];
            u32 i = CellIndex(x, y);
            g_terrainGrid[i] = TerrainOf(c);
            // A digit gives flat ground with that zone; any other character drawn clears the
            // cell's zone.
            g_zoneGrid[i] = c >= '0' && c <= '9' ? static_cast<u8>(c - '0') : NO_ZONE;
        }
        ++y;
    }
    // Comes after the terrain is written, because the castle cells are set up from it.
    ASSERT_TRUE(SetUpCastleCells());
}

u32 BattleTest::MakeUnit(u32 side, u32 o, u32 x, u32 y, const UnitSpec& spec)
{
    // The officer leaves his city's list first, since he now serves in the field.
    RemoveServingOfficer(GetOfficerCity(o), o);
    u32 unit = FindFreeBattleUnit();
    EXPECT_NE(unit, NO_BATTLE_UNIT);
    // Unit and officer refer to each other, and both links have to be set for lookups from either
    // end.
    SetUnitOfficer(unit, o);
    SetOfficerBattleUnit(o, unit);
    BattleUnit& u = GetBattleUnit(unit);
    u.side = side;
    u.zone = side <= 2 ? 6 : 0;
    SetOfficerWar(o, spec.war);
    SetOfficerIntelligence(o, spec.intelligence);
    SetOfficerSoldiers(o, spec.soldiers);
    SetOfficerTraining(o, spec.training);
    SetOfficerMorale(o, spec.morale);
    SetOfficerFame(o, spec.fame);
    SetOfficerFormation(o, spec.formation);
    u.wounded = spec.wounded;
    AddSideUnit(side, o);
    // A unit off the map keeps the column and row of a free unit. For a placed one the unit's own
    // position and the grid cell must name the same place.
    if (x != NO_CELL) {
        u.column = x;
        u.row = y;
        SetGridCell(x, y, o);
        SetUnitFacing(unit, spec.facing);
    }
    return o;
}

u32 BattleTest::AddUnit(u32 side, u32 x, u32 y, const UnitSpec& spec)
{
    u32 o = world.AddOfficer(forces[side], SideCity(side));
    return MakeUnit(side, o, x, y, spec);
}

u32 BattleTest::AddRulerUnit(u32 side, u32 x, u32 y, const UnitSpec& spec)
{
    // Each call fields the same officer, so a side takes one such unit in a battle.
    return MakeUnit(side, GetForceRuler(forces[side]), x, y, spec);
}

ArmyOrder AttackOrder(u32 force, u32 target, const std::vector<u32>& officers, u32 food)
{
    ArmyOrder order;
    order.force = force;
    order.targetCity = target;
    order.side = SIDE_ATTACKER;
    order.camp = CAMP_ATTACKER;
    for (u32 o : officers) {
        order.officers[order.officerCount++] = o;
    }
    // The list needs room for this end mark beyond the officers themselves.
    order.officers[order.officerCount] = NO_OFFICER;
    order.food = food;
    return order;
}

std::vector<u32> BattleTest::AddTwoArmies(u32 unitsPerSide)
{
    std::vector<u32> units;
    for (u32 side : {1u, 3u}) {
        // The ruler comes first on each side, so with 3 units a side the rulers are at index 0 and
        // 3 of the result. He is added even when unitsPerSide is 0.
        units.push_back(AddRulerUnit(side, NO_CELL, NO_CELL));
        for (u32 i = 1; i < unitsPerSide; ++i) {
            units.push_back(AddUnit(side, NO_CELL, NO_CELL));
        }
    }
    return units;
}

void BattleTest::FightSeededBattles(u32 runs, const BattleSeeds& seeds, BattlePresenter& shown,
                                    const std::function<void(u32 run)>& fight)
{
    // Both copies are taken before the first run and restored before each one, so no run sees
    // losses from the last. With a step of 7 and a start of 3 the runs are seeded 3, 10, 17. The
    // state of the final run stays in place afterwards.
    const auto startWorld = std::make_unique<World>(g_world);
    const auto startBattle = std::make_unique<Battle>(g_battle);
    SetBattlePresenter(&shown);
    for (u32 run = 0; run < runs && !HasFatalFailure(); ++run) {
        InstallWorld(*startWorld);
        g_battle = *startBattle;
        SeedRandom(static_cast<i32>(run * seeds.randomStep + seeds.randomStart));
        SetDateSeed(run * seeds.dateStep + seeds.dateStart);
        fight(run);
    }
    SetBattlePresenter(&presenter);
}

void BattleTest::Check(const char* after)
{
    BattleProblem problem;
    if (!CheckBattle(&problem)) {
        // A broken invariant is recorded but does not stop the test.
        ADD_FAILURE() << "after " << after << ": " << problem.what << " (" << problem.id << ")\n" << Dump();
    }
}

std::string BattleTest::Dump() const
{
    // Indexed by terrain kind, so the order of the characters must follow the TERRAIN_CELL values.
    // A unit hides fire, and fire hides a food store.
    static const char TERRAIN[] = " .:^n~,#F";
    std::string out;
    for (u32 y = 0; y < BATTLE_ROWS; ++y) {
        for (u32 x = 0; x < BATTLE_COLUMNS; ++x) {
            u32 o = GetUnitAt(x, y);
            char c = TERRAIN[GetTerrainKind(x, y) % TERRAIN_CELL_KINDS];
            if (o != NO_OFFICER) {
                u32 unit = GetOfficerUnit(o);
                // Defenders are lower case and attackers upper case. The letters repeat after 26
                // units: unit 1 and unit 27 both show as a or A, and the list below the map tells
                // them apart.
                c = static_cast<char>((IsDefenderUnit(o) ? 'a' : 'A') + (unit - 1) % 26);
            } else if (TestCellFlag(x, y, CELL_FIRE)) {
                c = '*';
            } else if (TestCellFlag(x, y, CELL_FOOD_STORE)) {
                c = '$';
            }
            out += c;
        }
        out += '\n';
    }
    for (u32 unit = 1; unit <= MAX_BATTLE_UNITS; ++unit) {
        u32 o = GetUnitOfficer(unit);
        if (o == NO_OFFICER) {
            continue;
        }
        const BattleUnit& u = GetBattleUnit(unit);
        out += "unit " + std::to_string(unit) + " officer " + std::to_string(o) + " side " + std::to_string(u.side) +
               " at (" + std::to_string(static_cast<i32>(u.column == NO_CELL ? -1 : u.column)) + ", " +
               std::to_string(static_cast<i32>(u.row == NO_CELL ? -1 : u.row)) + ") soldiers " +
               std::to_string(GetOfficerSoldiers(o)) + " wounded " + std::to_string(u.wounded) + " points " +
               std::to_string(u.movePoints) + " flags " + std::to_string(u.flags) + "\n";
    }
    return out;
}
