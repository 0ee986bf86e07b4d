/*
 * Fights a whole battle without the map view, showing just a panel of army sizes. RunAutoBattle
 * sets up a random field, runs the days and then sends the losing camp into retreat. Each day
 * brings in late units and gives each side a phase in which its units act one at a time, strongest
 * first. A unit tries persuasion, retreat, immortal arts and the skills in turn, and strikes the
 * largest enemy army if none of these ends its action. The field group chosen at setup is kept for
 * the damage formula, and the row count fixed before the panel opens limits each later listing.
 */
#include "war/battle_unseen.h"

#include <algorithm>
#include <cstring>

#include "platform/format.h"
#include "platform/gbk.h"
#include "war/battle_ai.h"
#include "war/battle_combat.h"
#include "war/battle_days.h"
#include "war/battle_defeat.h"
#include "war/battle_loop.h"
#include "war/battle_movement.h"
#include "war/battle_presenter.h"
#include "war/battle_state.h"
#include "war/battle_units.h"
#include "war/tactics_support.h"
#include "war/entry_points.h"
#include "world/cities.h"
#include "world/items.h"
#include "world/officers.h"

namespace {

constexpr u32 FIELD_KINDS = 5;
// One castle cell stands for each full 150 points of city defence, on top of the first.
constexpr u32 CASTLE_DEFENCE_STEP = 150;
constexpr u32 DEFENDER_COLOUR = 15;
constexpr u32 ATTACKER_COLOUR = 10;
// A percentage: a unit may retreat when its part of the camp's strength is at most this.
constexpr u32 RETREAT_SHARE = 2;
constexpr u32 IMMORTAL_ARTS_MORALE = 10;
constexpr u32 SKILL_EXPERIENCE = 100;
constexpr u32 FIELD_GROUP_FLAT = 1;
constexpr u32 FIELD_GROUP_MOUNTAIN = 4;
constexpr u32 FIELD_GROUP_WATER = 5;

// Whom a skill can reach. The first three go through the whole enemy list, while FROM_CASTLE and
// IN_AMBUSH stop at the first enemy hit.
enum class SkillTargets { EVERY_UNRESISTING, ON_WATER, ON_HILLS, FROM_CASTLE, IN_AMBUSH };

struct UnseenSkill {
    u32 skill;
    // Both the stamina needed to try the skill and the price paid once it succeeds.
    u32 stamina;
    SkillTargets targets;
};
// The order is the order of trying: the first skill that succeeds ends the unit's action, and the
// later ones are not tried.
constexpr UnseenSkill UNSEEN_SKILLS[] = {
    {SKILL_ILLUSION, 60, SkillTargets::EVERY_UNRESISTING}, {SKILL_SORCERY, 60, SkillTargets::EVERY_UNRESISTING},
    {SKILL_FLOOD_ATTACK, 50, SkillTargets::ON_WATER},      {SKILL_SANDSTORM, 50, SkillTargets::ON_HILLS},
    {SKILL_FALLING_ROCKS, 30, SkillTargets::FROM_CASTLE},  {SKILL_AMBUSH, 30, SkillTargets::IN_AMBUSH},
};

// Set by LayOutField and read by CalcUnseenDamage, so the field must be laid out before damage is
// worked out.
u32 g_fieldGroup = FIELD_GROUP_FLAT;
u32 g_panelRows = 1;

// The percentage that x makes of x + y, rounded down: 3 and 147 give 2. Two zeros give 50, which
// avoids the division by zero and lies well above the retreat limit.
u32 Share(u32 x, u32 y) { return x + y == 0 ? 50 : static_cast<u32>(u64{x} * 100 / (u64{x} + y)); }

u32 Healthy(u32 o) { return GetUnitHealthySoldiers(o); }

// The order in which units act: the largest armies first, rulers last of all.
u32 TurnWeight(u32 o) { return IsOfficerRuler(o) ? 1 : Healthy(o); }

template <typename Action>
void ForEachSideWithForce(Action action)
{
    // Sides are numbered from 1; those without a force are skipped.
    for (u32 side = 1; side <= BATTLE_SIDE_COUNT; ++side) {
        if (GetSideForce(side) != NO_FORCE) {
            action(side);
        }
    }
}

// The enemies of the officer on the map, the largest armies first (list order among equals).
u32 ListEnemiesByHealthy(u32 o, u32* out)
{
    u32 n = 0;
    ForEachSideWithForce([&](u32 side) {
        if (!AreSidesEnemies(GetUnitSide(o), side)) {
            return;
        }
        ForEachSideUnit(side, [&](u32 e) {
            // One place is kept back for the closing NO_OFFICER, so out needs UNIT_LIST_SIZE
            // entries; enemies beyond that are left out.
            if (IsUnitOnMap(e) && n < UNIT_LIST_SIZE - 1) {
                out[n++] = e;
            }
        });
    });
    std::stable_sort(out, out + n, [](u32 a, u32 b) { return Healthy(a) > Healthy(b); });
    out[n] = NO_OFFICER;
    return n;
}

bool CanStand(u32 o, u32 x, u32 y)
{
    // The grid test comes first so that the cell lookups never see coordinates outside it.
    // Attackers are kept off castle cells, which stay free for the defenders.
    return IsOnGrid(x, y) && !IsCellOccupied(x, y) && !TestCellFlag(x, y, CELL_FIRE) &&
           !(IsAttackerUnit(o) && IsCastleTerrain(x, y));
}

void ShowUsed(u32 o, const char* skillName)
{
    char text[64];
    FormatStringBounded(text, sizeof(text), "%s使用了%s。"_gbk, GetOfficerName(o), skillName);
    GetBattlePresenter().Notice(BATTLE_OWN_TEXT, {}, text);
}

const char* SkillName(u32 skill)
{
    switch (skill) {
        case SKILL_IMMORTAL_ARTS: return "仙术"_gbk;
        case SKILL_ILLUSION: return "幻术"_gbk;
        case SKILL_SORCERY: return "妖术"_gbk;
        case SKILL_FLOOD_ATTACK: return "水计"_gbk;
        case SKILL_SANDSTORM: return "落沙"_gbk;
        case SKILL_FALLING_ROCKS: return "落石"_gbk;
        // Stands for ambush, and would also name any skill added to the table without a case of
        // its own.
        default: return "伏兵"_gbk;
    }
}

bool Resists(u32 target)
{
    // The chance is that of being hit, so the roll is negated at the end. Intelligence 90 gives
    // 100 - 30 = 70 percent, and calm halves it to 35.
    u32 chance = SubtractClamped(100, GetOfficerIntelligence(target) / 3);
    if (HasCalm(target)) {
        chance /= 2;
    }
    return !RollChance(chance);
}

u32 HalvedFor(u32 target, u32 terrainClass, u32 damage)
{
    // A unit whose formation belongs to the given terrain suffers half, rounded down.
    return GetUnitFormationClass(target) == terrainClass ? damage / 2 : damage;
}

// The damage the skill does to the target, or false when the target is out of its reach.
bool SkillDamage(const UnseenSkill& s, u32 user, u32 target, u32* damage)
{
    // Drawn before the kind of skill is known, so castle and ambush skills also use up this random
    // number. It runs from 2000 to 2999.
    u32 heavy = 2000 + RandomBelow(1000);
    switch (s.targets) {
        case SkillTargets::EVERY_UNRESISTING:
            if (Resists(target)) {
                return false;
            }
            *damage = heavy;
            return true;
        case SkillTargets::ON_WATER:
            if (!IsUnitOnWater(target)) {
                return false;
            }
            *damage = HalvedFor(target, TERRAIN_WATER, heavy);
            return true;
        case SkillTargets::ON_HILLS:
            if (!IsUnitOnTerrain(target, TERRAIN_CELL_HILL_B)) {
                return false;
            }
            *damage = HalvedFor(target, TERRAIN_MOUNTAIN, heavy);
            return true;
        case SkillTargets::FROM_CASTLE: {
            u32 defence = IsCityIdValid(g_targetCity) ? GetCityDefence(g_targetCity) : 0;
            *damage = static_cast<u32>(u64{Healthy(user)} * (defence / 100 + 5) / 100) + Healthy(target) / 15;
            return true;
        }
        case SkillTargets::IN_AMBUSH:
            if (!IsUnitOnTerrain(target, TERRAIN_CELL_HILL_A)) {
                return false;
            }
            *damage = HalvedFor(target, TERRAIN_MOUNTAIN, RandomBelow(500) + 20 * IntSqrt(Healthy(user)) + 1);
            return true;
    }
    return false;
}

bool TrySkill(const UnseenSkill& s, u32 o)
{
    if (!OfficerHasEffectiveSkill(o, s.skill) || !HasStamina(o, s.stamina)) {
        return false;
    }
    if (s.targets == SkillTargets::FROM_CASTLE && !IsUnitOnCastle(o)) {
        return false;
    }
    u32 enemies[UNIT_LIST_SIZE];
    u32 n = ListEnemiesByHealthy(o, enemies);
    if (n == 0) {
        return false;
    }
    // Cleverness must outweigh fighting strength, and signed 64-bit arithmetic lets the gap go
    // below zero. Intelligence 70 with war 60 gives 40 + 10 = 50 percent; intelligence 50 with war
    // 90 gives the minimum of 10, and 90 is the most.
    i64 gap = i64{GetOfficerIntelligence(o)} + 30 - GetOfficerWar(o);
    if (!RollChance(static_cast<u32>(std::min<i64>(90, std::max<i64>(0, gap) + 10)))) {
        return false;
    }
    bool single = s.targets == SkillTargets::FROM_CASTLE || s.targets == SkillTargets::IN_AMBUSH;
    u32 hit[UNIT_LIST_SIZE];
    u32 hits = 0;
    // The largest armies come first in the list, so a single-target skill takes the largest enemy
    // within its reach.
    for (u32 i = 0; i < n; ++i) {
        u32 damage = 0;
        if (!SkillDamage(s, o, enemies[i], &damage)) {
            continue;
        }
        DealDamage(o, enemies[i], damage, false);
        hit[hits++] = enemies[i];
        if (single) {
            break;
        }
    }
    // Sorcery never tires its user nor ends his action: the next skill follows.
    if (s.skill == SKILL_SORCERY || (hits == 0 && s.skill != SKILL_ILLUSION)) {
        return false;
    }
    // Defeats wait until the damage has been dealt, so the enemy list is not disturbed while it is
    // walked. The map test skips a unit that has already left.
    for (u32 i = 0; i < hits; ++i) {
        if (Healthy(hit[i]) == 0 && IsUnitOnMap(hit[i])) {
            DefeatUnit(hit[i], o);
        }
    }
    // Three enemies hit bring 350 points; an illusion without a hit still brings 50.
    AddOfficerExperience(o, SKILL_EXPERIENCE * hits + 50);
    SpendUnitStamina(o, s.stamina);
    ShowUsed(o, SkillName(s.skill));
    return true;
}

bool TryPersuasion(u32 o)
{
    u32 target = FindPersuasionTarget(o);
    if (target == NO_OFFICER) {
        return false;
    }
    u32 force = GetOfficerForce(o);
    // The message depends on the target's tie to the persuader's force, so it is chosen before
    // PersuadeUnit can change that tie.
    u32 way = IsOfficerAgentOf(target, force) ? 21072 : IsOfficerSwornTo(target, force) ? 21073 : 21047;
    u32 side = GetUnitSide(target);
    PersuadeUnit(o, target);
    // A changed side is the sign of success. The attempt uses up the action either way, but a
    // failure is not announced.
    if (GetUnitSide(target) != side) {
        GetBattlePresenter().Notice(way, {o, target, GetOfficerRuler(o), GetOfficerRuler(target)}, nullptr);
    }
    return true;
}

bool TryRetreat(u32 o, u32 share)
{
    // Stronger units never retreat here. A weak one with no city to go to returns false and goes
    // on to fight.
    if (share > RETREAT_SHARE) {
        return false;
    }
    u32 cities[MAX_CITIES + 1];
    u32 n = ListRetreatCities(o, cities);
    if (n == 0) {
        return false;
    }
    RetreatUnit(o, cities[RandomBelow(n)]);
    return true;
}

bool TryImmortalArts(u32 o)
{
    if (!OfficerHasEffectiveSkill(o, SKILL_IMMORTAL_ARTS) || !HasStamina(o, IMMORTAL_ART_STAMINA)) {
        return false;
    }
    u32 camp[UNIT_LIST_SIZE];
    QueryUnitsOf(o, QUERY_SAME_CAMP | QUERY_ON_MAP, nullptr, camp);
    u32 units = 0;
    for (u32 i = 0; camp[i] != NO_OFFICER; ++i) {
        u32 u = camp[i];
        AddOfficerMorale(u, IMMORTAL_ARTS_MORALE);
        SetUnitWounded(u, 0);
        // Units that have already acted are made ready again, so NextToAct will pick those of the
        // acting side once more in the same phase.
        if (IsUnitConfused(u) || IsUnitDone(u)) {
            ClearUnitConfused(u);
            ClearUnitDone(u);
            // Must follow the clearing of confusion: a confused unit has no effective formation
            // and would get just 1 move point.
            SetUnitMovePoints(u, GetUnitFullMovePoints(u));
        }
        ++units;
    }
    AddOfficerExperience(o, SKILL_EXPERIENCE * units);
    SpendUnitStamina(o, IMMORTAL_ART_STAMINA);
    ShowUsed(o, SkillName(SKILL_IMMORTAL_ARTS));
    return true;
}

void Strike(u32 o, u32 t)
{
    u32 melee = CalcUnseenDamage(o, t, false);
    u32 arrows = CalcUnseenDamage(o, t, true);
    // The stronger form of attack is used, and a tie goes to arrows. Arrows draw no counterblow,
    // whereas melee does.
    if (arrows < melee) {
        DealDamage(o, t, melee, true);
        // Worked out after the first blow has landed, so it reads the target's strength as it
        // stands then.
        DealDamage(t, o, CalcUnseenDamage(t, o, false), true);
    } else {
        DealDamage(o, t, arrows, true);
    }
    if (Healthy(o) == 0) {
        DefeatUnit(o, t);
    } else if (Healthy(t) == 0) {
        DefeatUnit(t, o);
    }
    // A striker who fell in the exchange or otherwise left the map earns nothing; the others get
    // 50 to 75 points.
    if (IsUnitOnMap(o)) {
        AddOfficerExperience(o, 50 + RandomBelow(26));
    }
}

bool CanAct(u32 o) { return IsUnitOnMap(o) && !IsUnitDone(o) && !IsUnitConfused(o); }

u32 NextToAct(u32 side)
{
    u32 best = NO_OFFICER;
    ForEachSideUnit(side, [&best](u32 o) {
        // The strict comparison keeps the earlier unit in the list among equals.
        if (CanAct(o) && (best == NO_OFFICER || TurnWeight(o) > TurnWeight(best))) {
            best = o;
        }
    });
    return best;
}

bool EnemyCampOnMap(u32 side)
{
    bool found = false;
    ForEachSideWithForce([&](u32 s) {
        if (AreSidesEnemies(side, s) && AnySideUnit(s, IsUnitOnMap)) {
            found = true;
        }
    });
    return found;
}

u32 LongestUnitList()
{
    u32 rows = 1;
    ForEachSideWithForce([&rows](u32 side) {
        u32 n = 0;
        // Units still on their way are counted as well, so the panel has room for them when they
        // arrive.
        ForEachSideUnit(side, [&n](u32) { ++n; });
        rows = std::max(rows, n);
    });
    return rows;
}

void LayOutField(u32 city)
{
    u32 kinds[FIELD_KINDS];
    // Five slots are filled with kinds 1 to 3 and each cell later draws one slot, so a kind that
    // fills more slots covers more of the field.
    for (u32& k : kinds) {
        k = 1 + RandomBelow(3);
    }
    u32 battlefield = IsCityIdValid(city) ? GetCityTerrainType(city) : TERRAIN_FLAT;
    g_fieldGroup = FIELD_GROUP_FLAT;
    if (battlefield == TERRAIN_MOUNTAIN) {
        // Two of the five slots make about two fifths of the cells or more hills; on a water field
        // three slots do the same for three fifths.
        kinds[0] = kinds[1] = TERRAIN_CELL_HILL_B;
        g_fieldGroup = FIELD_GROUP_MOUNTAIN;
    } else if (battlefield == TERRAIN_WATER) {
        kinds[0] = kinds[1] = kinds[2] = TERRAIN_CELL_WATER;
        g_fieldGroup = FIELD_GROUP_WATER;
    }
    u8 zones[BATTLE_CELLS];
    u8 terrain[BATTLE_CELLS];
    std::memset(zones, NO_ZONE, sizeof(zones));
    for (u8& t : terrain) {
        t = static_cast<u8>(kinds[RandomBelow(FIELD_KINDS)]);
    }
    u32 defence = IsCityIdValid(city) ? GetCityDefence(city) : 0;
    // Defence 450 gives 450 / 150 + 1 = 4 castle cells, up to the cap. They fill the top row from
    // the left, replacing the terrain drawn there.
    u32 castles = std::min(defence / CASTLE_DEFENCE_STEP + 1, MAX_UNSEEN_CASTLE_CELLS);
    for (u32 x = 0; x < castles; ++x) {
        terrain[CellIndex(x, 0)] = TERRAIN_CELL_CASTLE;
    }
    LoadBattleGrids(zones, terrain);
    SetUpCastleCells();
}

}  // namespace

void RunAutoBattle()
{
    u32 sides = 0;
    ForEachSideWithForce([&sides](u32) { ++sides; });
    // Must be set before the height is computed and before ShowUnseenArmies uses it as its limit.
    g_panelRows = LongestUnitList();
    u32 width = std::max<u32>(1, sides) * UNSEEN_COLUMN_WIDTH + 2 * UNSEEN_PANEL_MARGIN;
    u32 height = g_panelRows * UNSEEN_ROW_HEIGHT + 2 * UNSEEN_PANEL_MARGIN;
    BattlePresenter& presenter = GetBattlePresenter();
    presenter.OpenUnseenPanel(width, height);
    SetUpUnseenBattle();
    ShowUnseenArmies();
    presenter.Pause(1);
    RunUnseenDays();
    ShowUnseenArmies();
    presenter.Pause(1);
    ShowBattleResult();
    // Flipping the lowest bit turns the winning camp into the other one, so the two camp numbers
    // must differ in that bit alone.
    RetreatLosingCamp(GetBattleWinner() ^ 1);
    presenter.CloseUnseenPanel();
}

void SetUpUnseenBattle()
{
    // The order matters: the reset comes before the new field, and the field with its castle cells
    // before the units are placed on it.
    ResetBattleGlobals();
    LayOutField(g_targetCity);
    ForEachSideWithForce([](u32 side) {
        ForEachSideUnit(side, [side](u32 o) {
            SetUnitDelegated(o);
            if (GetUnitArrivalDelay(o) != 0) {
                return;
            }
            PlaceUnitUnseen(o);
            // The first unit of side 3 placed at setup marks the food store with its cell. Once
            // the position is set the test fails for the others, and late arrivals do not create a
            // store.
            if (side == 3 && IsUnitOnMap(o) && g_battle.foodStoreCell.x == static_cast<i32>(NO_CELL)) {
                SetCellFlag(GetUnitColumn(o), GetUnitRow(o), CELL_FOOD_STORE, true);
                g_battle.foodStoreCell = GetUnitPosition(o);
            }
        });
    });
}

u32 GetUnseenFieldGroup() { return g_fieldGroup; }

void PlaceUnitUnseen(u32 o)
{
    u32 facing = IsAttackerUnit(o) ? FACING_SOUTH : FACING_NORTH;
    if (IsDefenderUnit(o)) {
        // Castle cells are numbered from 1, and the first free one is taken.
        for (u32 n = 1; n <= g_battle.castleCellCount; ++n) {
            Point p = GetCastleCellPosition(n);
            if (CanStand(o, p.x, p.y)) {
                PlaceUnitAt(o, p.x, p.y, facing + 1);
                return;
            }
        }
    }
    // Every castle cell taken (there are at most six, and up to fifteen defenders): the open field.
    for (u32 y = 0; y < BATTLE_ROWS; ++y) {
        for (u32 x = 0; x < BATTLE_COLUMNS; ++x) {
            if (CanStand(o, x, y)) {
                PlaceUnitAt(o, x, y, facing + 1);
                return;
            }
        }
    }
}

bool RunUnseenDays()
{
    // Counts on from the current day. An early end returns at once without advancing the day, so
    // it keeps the day of the decision.
    for (; g_battleDay < BATTLE_DAYS; ++g_battleDay) {
        g_battleActingSide = 1;
        SetDayWeather();
        if (TestBattleFlags(BATTLE_FLAG_DAY_BEGUN)) {  // from the battle's second day on
            ForEachSideWithForce([](u32 side) {
                ForEachSideUnit(side, [](u32 o) {
                    u32 d = GetUnitArrivalDelay(o);
                    if (d == 0) {
                        return;
                    }
                    // A delay of 2 falls to 1 on the second day and to 0 on the third, when the
                    // unit is placed in time to act.
                    SetUnitArrivalDelay(o, d - 1);
                    if (d == 1) {
                        PlaceUnitUnseen(o);
                    }
                });
            });
            ShowUnseenArmies();
            ApplyHunger();
        }
        // Comes after the arrivals, so units placed today are already on the map when it runs.
        RefreshUnits();
        SetBattleFlags(BATTLE_FLAG_DAY_BEGUN);
        for (u32 side = 1; side <= BATTLE_SIDE_COUNT; ++side) {
            if (GetSideForce(side) == NO_FORCE) {
                continue;
            }
            g_battleActingSide = side;
            // The second check covers a phase that ended without any unit acting.
            if (RunUnseenSidePhase(side) || CheckBattleEnd()) {
                return true;
            }
        }
        EndBattleDay();
    }
    // Days running out without a decision count as a victory for the defenders. The false returned
    // here means that no side phase ended the battle, not that there is no winner.
    if (GetBattleWinner() == UNDECIDED) {
        SetBattleWinner(CAMP_DEFENDER);
        SetBattleResult(BATTLE_RESULT_HELD_OUT);
    }
    return false;
}

bool RunUnseenSidePhase(u32 side)
{
    // With no enemy on the map the side passes, since more enemies may still be on their way.
    if (!EnemyCampOnMap(side)) {
        return false;
    }
    // The choice is made afresh after each action, because losses, arts and changes of side alter
    // who can act and in what order.
    for (u32 o = NextToAct(side); o != NO_OFFICER; o = NextToAct(side)) {
        ActUnseenUnit(o);
        // A unit that left the map is already barred by CanAct. Marking the others done is what
        // lets the loop run out.
        if (IsUnitOnMap(o)) {
            SetUnitDone(o);
        }
        ShowUnseenArmies();
        if (CheckBattleEnd()) {
            return true;
        }
    }
    return false;
}

void ActUnseenUnit(u32 o)
{
    // Without output lists the query serves for its sum of hundreds, so the unit's own strength is
    // divided by 100 to match.
    u32 camp = QueryUnitsOf(o, QUERY_SAME_CAMP | QUERY_ON_MAP | QUERY_SUM_HUNDREDS, nullptr, nullptr);
    u32 share = Share(Healthy(o) / 100, camp);
    u32 enemies[UNIT_LIST_SIZE];
    if (ListEnemiesByHealthy(o, enemies) == 0) {
        return;
    }
    if (TryPersuasion(o) || TryRetreat(o, share) || TryImmortalArts(o) || TryUnseenSkills(o)) {
        return;
    }
    // The target is the largest enemy army as counted before the attempts above.
    Strike(o, enemies[0]);
}

u32 CalcUnseenDamage(u32 a, u32 b, bool ranged)
{
    u32 attackMode = ranged ? POWER_ARROW_ATTACK : POWER_MELEE_ATTACK;
    u32 defenceMode = ranged ? POWER_ARROW_DEFENCE : POWER_MELEE_DEFENCE;
    u32 attack = ApplyFormationFactor(a, CalcCombatPower(a, attackMode, 0), attackMode);
    u32 defence = ApplyFormationFactor(b, CalcCombatPower(b, defenceMode, 0), defenceMode);
    u32 n = Healthy(b);
    u32 x = CalcBaseDamage(attack, defence, Healthy(a), n, ranged ? 12 : 8);
    // Returning here also keeps the subtraction below from wrapping round.
    if (x == 0) {
        return 0;
    }
    // The shown battle's base adds one more than the unseen strike's.
    x -= 1;
    x = ApplyRangeAndArmour(a, b, x, ranged);
    // Mobile attackers hit harder in melee unless the target stands in square formation. With 30
    // move points and an entry cost of 5 the mobility is 6, so 400 becomes 600; mobility 2 to 5
    // makes it 533. A confused or disordered attacker has 1 point and gains nothing.
    if (!ranged && !HasSquareFormation(b)) {
        u32 cost = GetTerrainEnterCost(a, g_fieldGroup);
        u32 mobility = cost == 0 ? 0 : GetUnitFullMovePoints(a) / cost;
        if (mobility > 5) {
            x = x * 3 / 2;
        } else if (mobility > 1) {
            x = x * 4 / 3;
        }
    }
    x = ApplyTerrainFactor(a, b, x, ranged);
    // Once the base is above zero a strike costs at least one man, even if the factors brought it
    // down to 0.
    return std::max<u32>(1, std::min(x, n));
}

bool TryUnseenSkills(u32 o)
{
    // Sorcery deals its damage but reports false, so the skills after it in the table still get
    // their turn.
    for (const UnseenSkill& s : UNSEEN_SKILLS) {
        if (TrySkill(s, o)) {
            return true;
        }
    }
    return false;
}

void ShowUnseenArmies()
{
    BattlePresenter& presenter = GetBattlePresenter();
    u32 column = 0;
    ForEachSideWithForce([&](u32 side) {
        char text[UNIT_LIST_SIZE * 24];
        u32 used = 0;
        u32 listed = 0;
        // A side with no unit to list still needs a valid empty string for the panel.
        text[0] = 0;
        ForEachSideUnit(side, [&](u32 o) {
            // Units that have not arrived use up a row of the limit although they are not printed.
            // A side that grows past the longest list at the start is cut off at that length.
            if (listed++ >= g_panelRows || GetUnitArrivalDelay(o) != 0) {
                return;
            }
            used += FormatStringBounded(text + used, sizeof(text) - used, "%8s %5u\n", GetOfficerName(o), Healthy(o));
        });
        u32 colour = GetSideCamp(side) == CAMP_DEFENDER ? DEFENDER_COLOUR : ATTACKER_COLOUR;
        presenter.PutUnseenPanelText(UNSEEN_PANEL_MARGIN + column * UNSEEN_COLUMN_WIDTH, UNSEEN_PANEL_MARGIN, colour,
                                     text);
        ++column;
    });
    presenter.RefreshUnseenPanel();
}
