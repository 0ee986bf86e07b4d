/*
 * Plays out a battle day around the sides' turns. StartBattleDay settles weather and wind, spreads
 * fire, brings in reinforcements, applies hunger and readies the units; RunSidePhase gives one
 * side its turn; EndBattleDay feeds the camps, harms the city and lets units recover. The order
 * matters: fire reads the weather and wind just set, and hunger comes before the desertion roll.
 * Sides 1 and 3 hold the provisions for their whole camps, and an arrival delay of 0 marks a unit
 * that is no longer awaited.
 */
#include "war/battle_days.h"

#include <algorithm>

#include "platform/format.h"
#include "platform/gbk.h"
#include "war/battle_ai.h"
#include "war/battle_combat.h"
#include "war/battle_loop.h"
#include "war/battle_movement.h"
#include "war/battle_presenter.h"
#include "war/battle_state.h"
#include "war/battle_units.h"
#include "war/player_phase.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/officers.h"
#include "world/personnel.h"

namespace {

constexpr u32 WEATHER_DRAW = 10;
constexpr u32 WIND_DIRECTIONS = 8;
// The weather after a day of weather w, by region: the first entry a draw of 0..9 stays below.
constexpr u8 WEATHER_TABLE[3][4][4] = {
    {{8, 10, 0, 0}, {5, 9, 10, 0}, {4, 9, 10, 0}, {8, 10, 0, 0}},
    {{4, 8, 10, 0}, {2, 6, 9, 10}, {0, 2, 8, 10}, {0, 0, 3, 10}},
    {{5, 9, 10, 0}, {3, 7, 9, 10}, {1, 4, 8, 10}, {0, 2, 7, 10}},
};
// Fire goes downwind: from the wind's direction to the three cells it blows toward.
constexpr u8 FIRE_SPREAD[WIND_DIRECTIONS + 1][3] = {
    {0, 0, 0}, {1, 5, 8}, {1, 2, 5}, {2, 5, 6}, {2, 3, 6}, {3, 6, 7}, {3, 4, 7}, {4, 7, 8}, {1, 4, 8},
};
constexpr u8 FIRE_CATCH[TERRAIN_CELL_KINDS] = {0, 60, 40, 80, 50, 0, 0, 10, 10};
constexpr u32 RAIN_PUTS_OUT = 70;
constexpr u32 BURNED_MORALE_KEPT = 70;
constexpr u32 FIRST_FAR_SOUTH_CITY = 44;
constexpr u32 LAST_FAR_SOUTH_CITY = 45;
constexpr u32 FIRST_NORTHWEST_CITY = 14;
constexpr u32 LAST_NORTHWEST_CITY = 16;
constexpr u32 WELCOME_LAST_DAY = 20;
constexpr u32 FAMOUS_FAME = 4999;
constexpr u32 FAMOUS_SOLDIERS = 12999;
constexpr u32 DESERTION_MORALE = 20;
constexpr u32 FULL_STAMINA_RECOVERY = 10;
constexpr u32 HUNGER_MORALE = 15;
constexpr u32 HUNGER_MORALE_SPREAD = 16;
constexpr u32 CITY_LOSS_CHANCE = 30;
constexpr u32 CITY_CROWDED_POPULATION = 500;
constexpr u32 HEAL_BASE = 500;
constexpr u32 NEAR_FRIEND_DISTANCE = 3;
constexpr u32 RULER_PULL = 20;

u32 Percent(u32 n, u32 percent) { return static_cast<u32>(u64{n} * percent / 100); }

u32 MainSideOfCamp(u32 camp) { return camp == CAMP_ATTACKER ? 3 : 1; }

const char* CampName(u32 camp) { return camp == CAMP_DEFENDER ? "防御"_gbk : "攻击"_gbk; }

// Covers the camp's sides with their units off the map included, so callers that need a position
// must test IsUnitOnMap themselves.
template <typename Action>
void ForEachUnitOfCamp(u32 camp, Action action)
{
    for (u32 side = 1; side <= BATTLE_SIDE_COUNT; ++side) {
        if (GetSideForce(side) != NO_FORCE && GetSideCamp(side) == camp) {
            ForEachSideUnit(side, action);
        }
    }
}

template <typename Action>
void ForEachUnitOnMap(Action action)
{
    for (u32 side = 1; side <= BATTLE_SIDE_COUNT; ++side) {
        if (GetSideForce(side) != NO_FORCE) {
            ForEachSideUnit(side, [&action](u32 o) {
                if (IsUnitOnMap(o)) {
                    action(o);
                }
            });
        }
    }
}

template <typename Action>
void ForEachCell(Action action)
{
    for (u32 y = 0; y < BATTLE_ROWS; ++y) {
        for (u32 x = 0; x < BATTLE_COLUMNS; ++x) {
            action(x, y);
        }
    }
}

// Every cell once, from a random start, wrapping at the edges.
template <typename Action>
void ForEachCellFromRandomStart(Action action)
{
    u32 x0 = RandomBelow(BATTLE_COLUMNS);
    u32 y0 = RandomBelow(BATTLE_ROWS);
    // Runs along the start row to its edge, then row by row; the quotient carries into y when x
    // wraps. The cells left of x0 in the start row come last.
    for (u32 i = 0; i < BATTLE_CELLS; ++i) {
        u32 x = (x0 + i) % BATTLE_COLUMNS;
        u32 y = (y0 + (x0 + i) / BATTLE_COLUMNS) % BATTLE_ROWS;
        action(x, y);
    }
}

bool IsBurning(u32 x, u32 y) { return TestCellFlag(x, y, CELL_FIRE); }

void SetFire(u32 x, u32 y, bool on) { SetCellFlag(x, y, CELL_FIRE, on); }

u32 ManhattanDistance(i64 x1, i64 y1, i64 x2, i64 y2)
{
    return static_cast<u32>((x1 > x2 ? x1 - x2 : x2 - x1) + (y1 > y2 ? y1 - y2 : y2 - y1));
}

// The first ruler of the officer's camp standing on the map, in side order.
u32 FindCampRulerOnMap(u32 officer)
{
    u32 camp = GetUnitCamp(officer);
    for (u32 side = 1; side <= BATTLE_SIDE_COUNT; ++side) {
        if (GetSideForce(side) == NO_FORCE || GetSideCamp(side) != camp) {
            continue;
        }
        for (u32 o = GetSideUnitListHead(side); o != NO_OFFICER; o = NextListedOfficer(o)) {
            if (IsOfficerRuler(o) && IsUnitOnMap(o)) {
                return o;
            }
        }
    }
    return NO_OFFICER;
}

// Scores a cell for PlaceUnitByComputer; higher is better. For an arriving unit, an untaken castle
// cell with a terrain kind, two friends within 3 and the ruler 5 away scores 1 + 5 + 5 + 12 + 15 =
// 38.
u32 CellWeight(u32 officer, u32 x, u32 y, bool arrivalWeighting, const Point* anchor, u32 ruler)
{
    u32 z = GetZone(x, y);
    // Starts at 1 so that a deployable cell beats the initial best of 0 even with nothing in its
    // favour.
    u32 w = 1;
    // Outside arrivals the zone weighs heavily: zone 7 starts at 700 against 600 for zone 6. The
    // distance from the anchor is added, so cells farther from it score higher; NO_CELL in x means
    // there is no anchor.
    if (z >= 6 && !arrivalWeighting) {
        w = z * 100;
        if (anchor != nullptr && anchor->x != static_cast<i32>(NO_CELL)) {
            w += ManhattanDistance(x, y, anchor->x, anchor->y);
        }
    }
    u32 n = FindCastleCellAt(x, y);
    if (n != NO_CASTLE_CELL && !IsCastleCellTaken(n)) {
        w += 5;
    }
    if (GetTerrainKind(x, y) != TERRAIN_CELL_NONE) {
        w += 5;
    }
    u32 camp = GetUnitCamp(officer);
    ForEachUnitOfCamp(camp, [&](u32 o) {
        if (o != officer && IsUnitOnMap(o) &&
            ManhattanDistance(x, y, GetUnitColumn(o), GetUnitRow(o)) <= NEAR_FRIEND_DISTANCE) {
            w += 6;
        }
    });
    // Measured from the candidate cell, so that an arriving unit gathers near its ruler.
    if (ruler != NO_OFFICER) {
        w += SubtractClamped(RULER_PULL, ManhattanDistance(x, y, GetUnitColumn(ruler), GetUnitRow(ruler)));
    }
    return w;
}

void PlaceAndCheck(u32 officer, u32 x, u32 y)
{
    PlaceUnitAt(officer, x, y, FACING_NORTH + 1);
    BattleStatusBar();
    RunArrivalChecks(officer);
}

}  // namespace

void PlaceUnitByHand(u32 officer)
{
    Point cells[BATTLE_CELLS];
    u32 count = 0;
    ForEachCell([&](u32 x, u32 y) {
        if (IsOfficerDeployCell(x, y, officer, true)) {
            cells[count++] = Point{static_cast<i32>(x), static_cast<i32>(y)};
        }
    });
    if (count == 0) {
        return;
    }
    for (;;) {
        Point p = GetBattlePresenter().PickArrivalCell(
            officer, 21000, {officer, GetEffectiveFormation(officer), GetUnitHealthySoldiers(officer)}, cells, count);
        // The answer is checked again here. A negative point or an illegal cell brings the
        // question back, so the placement cannot be declined.
        if (p.x >= 0 && p.y >= 0 && IsOfficerDeployCell(p.x, p.y, officer, true)) {
            PlaceAndCheck(officer, p.x, p.y);
            return;
        }
    }
}

namespace {

// Decided for the side as a whole: one unit that is not delegated is enough for its delegated
// companions to be placed by hand too.
bool PlacesByHand(u32 side)
{
    return IsPlayerSide(side) && AnySideUnit(side, [](u32 o) { return !IsUnitDelegated(o); });
}

u32 ArrivalMessage(u32 side)
{
    if (IsMainSide(side)) {
        return 21009;
    }
    return IsAttackerSide(side) ? 21010 : 21011;
}

// The commander who welcomes the arrivals: the highest status on the main side's field.
u32 FindWelcomingCommander(u32 mainSide)
{
    if (g_battleDay >= WELCOME_LAST_DAY) {
        return NO_OFFICER;
    }
    u32 best = NO_OFFICER;
    ForEachSideUnit(mainSide, [&best](u32 o) {
        // A lower status number means a higher rank; on a tie the first in the side's list stays.
        if (IsUnitOnMap(o) && (best == NO_OFFICER || GetOfficerStatus(o) < GetOfficerStatus(best))) {
            best = o;
        }
    });
    return best;
}

void LiftMorale(u32 commander, u32 arrival)
{
    u32 fame = GetOfficerFame(arrival);
    u32 war = GetOfficerWar(arrival);
    // A ruler with fame 8000 and war 80 lifts morale by 16 + 16 = 32, another officer with the
    // same figures by 8 + 13 = 21.
    u32 lift = IsOfficerRuler(arrival) ? fame / 500 + war / 5 : war / 10 + fame / 600;
    BattleSay(arrival, 21123, {arrival, commander});
    BattleSay(commander, 35067, {commander, arrival});
    u32 camp = GetUnitCamp(commander);
    ForEachUnitOfCamp(camp, [lift](u32 o) {
        if (IsUnitOnMap(o)) {
            AddOfficerMorale(o, lift);
        }
    });
    char text[64];
    FormatStringBounded(text, sizeof(text), "%s方的士气上升了。"_gbk, CampName(camp));
    BattleNotice(BATTLE_OWN_TEXT, {}, text);
}

void RecoverFromConfusion(u32 o)
{
    u32 training = GetOfficerTraining(o);
    // Morale 50 and training 50 give 10 + 20 = 30 percent; both at 100 give 100. Training counts
    // by its square, so it pays off mainly at high values. A failed roll costs 1 morale, which
    // slowly lowers later chances.
    u32 chance = std::min<u32>(100, GetOfficerMorale(o) / 5 + training * training / 125);
    if (RollChance(chance)) {
        ClearUnitConfused(o);
        BattleSay(o, 35073, {o});
        BattleNotice(21023, {o});
        BattleDrawUnit(o);
    } else {
        SubOfficerMorale(o, 1);
    }
}

void RecoverFromDisorder(u32 o)
{
    // Recovery can fail on marsh alone: training 70 gives (70 + 0..49) / 3, a chance of 23 to 39
    // percent. Elsewhere the disorder ends without a roll.
    if (IsUnitOnMarsh(o) && !RollChance((GetOfficerTraining(o) + RandomBelow(50)) / 3)) {
        return;
    }
    ClearUnitDisordered(o);
    BattleSay(o, 35065, {o});
    BattleDrawUnit(o);
}

// How well the people help the unit's wounded back into the ranks on its cell; none off a
// castle cell of its camp or a fort.
bool HealingFactor(u32 o, u32* f)
{
    u32 loyalty = IsCityIdValid(g_targetCity) ? GetCityLoyalty(g_targetCity) : 0;
    u32 n = FindCastleCellAt(GetUnitColumn(o), GetUnitRow(o));
    if (n != NO_CASTLE_CELL) {
        bool taken = IsCastleCellTaken(n);
        if (IsDefenderUnit(o) && !taken) {
            *f = loyalty;
            return true;
        }
        if (IsAttackerUnit(o) && taken) {
            *f = SubtractClamped(100, loyalty);
            return true;
        }
        return false;
    }
    // Reached only for cells outside the castle. Either camp gets 100 minus loyalty here, the same
    // factor as attackers in a taken castle cell.
    if (IsUnitOnFort(o)) {
        *f = SubtractClamped(100, loyalty);
        return true;
    }
    return false;
}

void HealWounded(u32 o)
{
    u32 f = 0;
    u32 wounded = GetUnitWounded(o);
    if (wounded == 0 || !HealingFactor(o, &f)) {
        return;
    }
    // With f 64 and 4000 wounded, 1000 + 500 = 1500 recover and 2500 remain. HEAL_BASE applies
    // even at f 0, and a unit with fewer wounded than the result ends at 0.
    u32 healed = static_cast<u32>(u64{f} * f * wounded / 16384) + HEAL_BASE;
    SetUnitWounded(o, SubtractClamped(wounded, healed));
    BattleEffectAt(EFFECT_HEALING, o);
}

void EatProvisions(u32 side)
{
    u32 soldiers = 0;
    ForEachUnitOfCamp(GetSideCamp(side), [&soldiers](u32 o) {
        if (IsUnitOnMap(o)) {
            soldiers += GetOfficerSoldiers(o);
        }
    });
    // The given side's store feeds its whole camp: 12000 soldiers on the map eat 61. The extra 1
    // is taken even when none are there.
    SubSideProvisions(side, soldiers / 200 + 1);
}

void CitySuffers(u32 city)
{
    if (!IsCityIdValid(city)) {
        return;
    }
    if (RollChance(CITY_LOSS_CHANCE)) {
        u32 population = GetCityPopulation(city);
        if (population > CITY_CROWDED_POPULATION) {
            // Loyalty is capped at 101 so the unsigned difference cannot wrap. Population 10000 at
            // loyalty 50 loses 2 * 100 * 51 / 1000 = 10; at loyalty 100 the same city loses 0.
            u32 loss = static_cast<u32>(u64{2} * IntSqrt(population) *
                                        (101 - std::min<u32>(GetCityLoyalty(city), 101)) / 1000);
            SubCityPopulation(city, loss);
        }
    }
    if (RollChance(CITY_LOSS_CHANCE)) {
        SubCityLoyalty(city, 1);
        SubCityFloodControl(city, 1);
    }
    if (RollChance(CITY_LOSS_CHANCE)) {
        SubCityAgriculture(city, 2);
        SubCityCommerce(city, 2);
    }
}

}  // namespace

// ---- weather and wind -----------------------------------------------------------------------

u32 GetWeatherRegion(u32 city)
{
    if (city >= FIRST_NORTHWEST_CITY && city <= LAST_NORTHWEST_CITY) {
        return WEATHER_REGION_NORTHWEST;
    }
    if (city >= FIRST_FAR_SOUTH_CITY && city <= LAST_FAR_SOUTH_CITY) {
        return WEATHER_REGION_FAR_SOUTH;
    }
    return WEATHER_REGION_OTHER;
}

u32 NextWeather(u32 region, u32 weather, u32 r)
{
    // Region and weather are clamped to the table. With the row {5, 9, 10, 0} a draw of 7 passes 5
    // and stops at 9, giving weather 1. r must be below 10: a higher one would run through the row
    // and return 4.
    const u8* row = WEATHER_TABLE[std::min<u32>(region, WEATHER_REGION_OTHER)][std::min<u32>(weather, 3)];
    u32 i = 0;
    while (i < 4 && r >= row[i]) {
        ++i;
    }
    return i;
}

// The meaning of r depends on the wind: from calm it is the new wind itself, 0 to 8; otherwise it
// is a draw of 0 to 9, where 9 brings calm. SetDayWeather picks the range to match.
u32 NextWind(u32 wind, u32 r)
{
    if (wind == 0) {
        return r;
    }
    if (r == 9) {
        return 0;
    }
    // Two steps back, one back, unchanged, one on, two on (mod 8).
    u32 turn = r == 0 ? 6 : r <= 2 ? 7 : r <= 5 ? 0 : r <= 7 ? 1 : 2;
    // Turns on 0 to 7 and adds the 1 back, keeping 0 for calm. Wind 1 with r 0 gives (0 + 6) % 8 +
    // 1 = 7.
    return (wind - 1 + turn) % WIND_DIRECTIONS + 1;
}

void SetDayWeather()
{
    // A pending entry, weather at 0 and wind at 1, replaces the day's draw and is used up, so it
    // decides one morning. The following day's draw then starts from it.
    u32* pending = g_battle.pendingWeather;
    if (pending[0] != UNDECIDED) {
        g_battleWeather = pending[0];
        pending[0] = UNDECIDED;
    } else {
        g_battleWeather = NextWeather(GetWeatherRegion(g_targetCity), g_battleWeather, RandomBelow(WEATHER_DRAW));
    }
    if (pending[1] != UNDECIDED) {
        g_battleWind = pending[1];
        pending[1] = UNDECIDED;
    } else {
        g_battleWind = NextWind(g_battleWind, RandomBelow(g_battleWind == 0 ? WIND_DIRECTIONS + 1 : WEATHER_DRAW));
    }
}

// ---- fire -----------------------------------------------------------------------------------

u32 GetFireCatchChance(u32 kind) { return kind < TERRAIN_CELL_KINDS ? FIRE_CATCH[kind] : 0; }

const u8* GetFireSpreadDirections(u32 wind)
{
    return wind >= 1 && wind <= WIND_DIRECTIONS ? FIRE_SPREAD[wind] : nullptr;
}

void RainPutsOutFires()
{
    u32 weather = GetWeatherClass();
    if (weather == 0) {
        return;
    }
    // Class 2 puts out every fire, another class rolls for each. Cells are redrawn here because
    // RunFirePhase takes its comparison snapshot afterwards and would not notice these changes.
    ForEachCell([weather](u32 x, u32 y) {
        if (IsBurning(x, y) && (weather == 2 || RollChance(RAIN_PUTS_OUT))) {
            SetFire(x, y, false);
            BattleDrawCell(x, y);
        }
    });
}

void RunFirePhase()
{
    RainPutsOutFires();
    ClearCellFlagEverywhere(CELL_SCRATCH);
    bool before[BATTLE_CELLS];
    ForEachCell([&before](u32 x, u32 y) {
        before[CellIndex(x, y)] = IsBurning(x, y);
        if (IsBurning(x, y)) {
            SetCellFlag(x, y, CELL_SCRATCH, true);
        }
    });
    const u8* directions = GetFireSpreadDirections(g_battleWind);
    // With wind, the old fires go out and burn on only where a neighbour relights them; in calm
    // they stay where they are. Spreading reads CELL_SCRATCH, not CELL_FIRE, so a cell lit now
    // does not spread again the same morning.
    if (directions != nullptr) {
        ForEachCell([](u32 x, u32 y) { SetFire(x, y, false); });
        ForEachCell([directions](u32 x, u32 y) {
            if (!TestCellFlag(x, y, CELL_SCRATCH)) {
                return;
            }
            for (u32 i = 0; i < 3; ++i) {
                u32 nx = x;
                u32 ny = y;
                u32 kind = StepCell(nx, ny, directions[i]);
                // Each burning neighbour rolls on its own: a cell of a 40 percent kind downwind of
                // two fires catches with 64 percent.
                if (kind != TERRAIN_CELL_NONE && RollChance(GetFireCatchChance(kind))) {
                    SetFire(nx, ny, true);
                }
            }
        });
    }
    ForEachCell([&before](u32 x, u32 y) {
        if (before[CellIndex(x, y)] != IsBurning(x, y)) {
            BattleDrawCell(x, y);
        }
        if (!IsBurning(x, y)) {
            return;
        }
        u32 o = GetUnitAt(x, y);
        if (o != NO_OFFICER) {
            // CELL_SCRATCH still holds the fires from before the spread, which is why it is
            // cleared only after this pass.
            BurnUnitInFire(o, TestCellFlag(x, y, CELL_SCRATCH));
        }
        if (TestCellFlag(x, y, CELL_FOOD_STORE)) {
            SetSideProvisions(3, Percent(GetSideProvisions(3), 61 + RandomBelow(20)));
        }
    });
    ClearCellFlagEverywhere(CELL_SCRATCH);
}

void BurnUnitInFire(u32 o, bool burnedYesterday)
{
    if (burnedYesterday) {
        u32 healthy = GetUnitHealthySoldiers(o);
        // Of the healthy, 15 to 25 percent are lost; 20 to 40 percent of those are wounded and the
        // rest killed. With 10000 healthy and draws giving 20 and 30 percent: 2000 lost, 600
        // wounded, 1400 killed.
        u32 lost = std::min(healthy, Percent(healthy, 15 + RandomBelow(11)));
        u32 wounded = Percent(lost, 20 + RandomBelow(21));
        KillUnitSoldiers(o, lost - wounded);
        AddUnitWounded(o, wounded);
        SetOfficerMorale(o, Percent(GetOfficerMorale(o), BURNED_MORALE_KEPT));
    } else {
        BurnUnit(o);
    }
    BattleEffectAt(EFFECT_BURN, o);
}

// ---- reinforcements and the morning ---------------------------------------------------------

void PlaceUnitByComputer(u32 officer, bool arrivalWeighting, Point* anchor)
{
    u32 ruler = FindCampRulerOnMap(officer);
    u32 best = 0;
    Point at{-1, -1};
    ForEachCellFromRandomStart([&](u32 x, u32 y) {
        if (!IsOfficerDeployCell(x, y, officer, true)) {
            return;
        }
        u32 w = CellWeight(officer, x, y, arrivalWeighting, anchor, ruler);
        // The strict comparison keeps the first of equal cells, and the random start of the scan
        // varies which one that is.
        if (w > best) {
            best = w;
            at = Point{static_cast<i32>(x), static_cast<i32>(y)};
        }
    });
    if (at.x < 0) {
        return;
    }
    PlaceAndCheck(officer, at.x, at.y);
    // The anchor serves a single defender: clearing it makes CellWeight ignore it for the next
    // one.
    if (anchor != nullptr && IsDefenderUnit(officer)) {
        *anchor = Point{static_cast<i32>(NO_CELL), static_cast<i32>(NO_CELL)};
    }
}

void RunReinforcements(u32 camp)
{
    u32 mainSide = MainSideOfCamp(camp);
    // Chosen before anyone is placed, so an officer arriving now cannot be the one who welcomes.
    u32 commander = FindWelcomingCommander(mainSide);
    u32 famous = NO_OFFICER;
    u32 lastCity = NO_CITY;
    bool arrived = false;
    for (u32 side : {mainSide, mainSide + 1}) {
        if (GetSideForce(side) == NO_FORCE) {
            continue;
        }
        bool byHand = PlacesByHand(side);
        ForEachSideUnit(side, [&](u32 o) {
            // Delay 0 is no longer awaited, 1 comes today, more counts down: a delay of 3 becomes
            // 2, then 1, and the unit arrives on the third call. Without a free cell it stays at 1
            // and tries again the next morning.
            u32 delay = GetUnitArrivalDelay(o);
            if (delay == 0) {
                return;
            }
            if (delay > 1) {
                SetUnitArrivalDelay(o, delay - 1);
                return;
            }
            if (CountDeployCells(o, true) == 0) {
                return;
            }
            SetUnitArrivalDelay(o, 0);
            arrived = true;
            if (GetOfficerCity(o) != lastCity) {
                lastCity = GetOfficerCity(o);
                BattleNotice(ArrivalMessage(side), {GetOfficerRuler(o), o});
            }
            if (OfficerHasEffectiveSkill(o, SKILL_FORCED_MARCH)) {
                BattleSay(o, 35053, {o});
            }
            if (byHand) {
                PlaceUnitByHand(o);
            } else {
                PlaceUnitByComputer(o, true, nullptr);
            }
            if (GetOfficerFame(o) > FAMOUS_FAME && GetUnitHealthySoldiers(o) > FAMOUS_SOLDIERS &&
                (famous == NO_OFFICER || GetOfficerFame(o) > GetOfficerFame(famous))) {
                famous = o;
            }
        });
    }
    if (commander != NO_OFFICER && arrived && famous != NO_OFFICER) {
        LiftMorale(commander, famous);
    }
}

void ApplyHunger()
{
    for (u32 side : {1u, 3u}) {
        if (GetSideForce(side) == NO_FORCE || GetSideProvisions(side) != 0) {
            continue;
        }
        // Units off the map go hungry as well, since nothing tests for it here; the loss is 15 to
        // 30.
        ForEachUnitOfCamp(GetSideCamp(side),
                          [](u32 o) { SubOfficerMorale(o, HUNGER_MORALE + RandomBelow(HUNGER_MORALE_SPREAD)); });
    }
}

void RunDesertion(u32 o)
{
    u32 morale = GetOfficerMorale(o);
    if (morale >= DESERTION_MORALE) {
        return;
    }
    // Morale 10 with a draw of 5 gives 5 - 10 + 25 = 20 percent, so 1000 of 5000 healthy soldiers
    // leave. A small unit can round down to 0, and then no notice appears.
    i64 percent = i64{RandomBelow(10)} - morale + 25;
    u32 deserters = static_cast<u32>(std::max<i64>(0, i64{GetUnitHealthySoldiers(o)} * percent / 100));
    if (deserters == 0) {
        return;
    }
    BattleNotice(21022, {o, deserters});
    KillUnitSoldiers(o, deserters);
    BattleEffectAt(EFFECT_HIT, o);
    BattleStatusBar();
}

void RefreshUnits()
{
    for (u32 side = 1; side <= BATTLE_SIDE_COUNT; ++side) {
        if (GetSideForce(side) == NO_FORCE) {
            continue;
        }
        ForEachSideUnit(side, [](u32 o) {
            // Units still awaited are not refreshed. Those that came this morning have delay 0 by
            // now and start with full move points.
            if (GetUnitArrivalDelay(o) != 0) {
                return;
            }
            SetUnitMovePoints(o, GetUnitFullMovePoints(o));
            u32 stamina = GetUnitStamina(o) + SubtractClamped(FULL_STAMINA_RECOVERY, GetOfficerInjury(o));
            SetUnitStamina(o, std::min(stamina, MAX_UNIT_STAMINA));
            ClearUnitDone(o);
            LearnSkillsByExperience(o);
            RunDesertion(o);
        });
    }
}

// ---- the day --------------------------------------------------------------------------------

void StartBattleDay()
{
    g_battleActingSide = 1;
    SetDayWeather();
    BattleStatusBar();
    RunFirePhase();
    if (TestBattleFlags(BATTLE_FLAG_DAY_BEGUN)) {  // from the battle's second day on
        RunReinforcements(CAMP_DEFENDER);
        RunReinforcements(CAMP_ATTACKER);
        BattleStatusBar();
        g_battleActingSide = 1;
        ApplyHunger();
    }
    RefreshUnits();
    // Set last, so that the first morning skips reinforcements and hunger, and arrival delays
    // start counting on the second day.
    SetBattleFlags(BATTLE_FLAG_DAY_BEGUN);
}

void EndBattleDay()
{
    g_battleActingSide = 1;
    for (u32 side : {1u, 3u}) {
        if (GetSideForce(side) != NO_FORCE) {
            EatProvisions(side);
        }
    }
    // Clears the store once its provisions are gone, so that a fire on that cell no longer touches
    // side 3; NO_CELL keeps this from running again.
    if (GetSideProvisions(3) == 0 && g_battle.foodStoreCell.x != static_cast<i32>(NO_CELL)) {
        SetCellFlag(g_battle.foodStoreCell.x, g_battle.foodStoreCell.y, CELL_FOOD_STORE, false);
        g_battle.foodStoreCell = Point{static_cast<i32>(NO_CELL), static_cast<i32>(NO_CELL)};
    }
    BattleStatusBar();
    CitySuffers(g_targetCity);
    ForEachUnitOnMap(RecoverUnit);
    BattleStatusBar();
}

void RecoverUnit(u32 o)
{
    if (IsUnitConfused(o)) {
        RecoverFromConfusion(o);
    }
    if (IsUnitDisordered(o)) {
        RecoverFromDisorder(o);
    }
    HealWounded(o);
}

bool RunSidePhase(u32 side)
{
    bool persons = AnySideUnit(side, [](u32 o) { return IsOfficerOfPlayerSide(o); });
    if (persons && !AnySideUnit(side, [](u32 o) { return !IsUnitDelegated(o); })) {
        OfferToTakeBackDelegation(side);
    }
    if (IsPlayerSide(side) && RunPlayerPhase(side)) {
        return true;
    }
    return RunComputerSidePhase();
}

void ShowBattleResult()
{
    u32 winner = GetBattleWinner();
    if (winner == UNDECIDED) {
        return;
    }
    // Relies on the two camps being numbered 0 and 1.
    u32 loser = winner ^ 1;
    u32 result = GetBattleResult();
    char text[96];
    const char* sentence = nullptr;
    // The first three results set a sentence about the loser, joined below to its force's name.
    // The others show a notice of their own, or nothing, and return, so sentence is set whenever
    // the code after the switch runs.
    switch (result) {
        case BATTLE_RESULT_RULER_DEFEATED: sentence = "的君主被打倒了。"_gbk; break;
        case BATTLE_RESULT_ANNIHILATED: sentence = "全军覆没。"_gbk; break;
        case BATTLE_RESULT_RETREATED: sentence = "从战场撤退。"_gbk; break;
        case BATTLE_RESULT_CASTLES_TAKEN:
            GetBattlePresenter().Notice(BATTLE_OWN_TEXT, {}, "全部城池都被攻陷。"_gbk);
            return;
        case BATTLE_RESULT_HELD_OUT: {
            u32 force = GetCampMainForce(winner);
            if (force != NO_FORCE && IsPlayerForce(force)) {
                GetBattlePresenter().Notice(BATTLE_OWN_TEXT, {}, "坚守城池。"_gbk);
            } else {
                GetBattlePresenter().Notice(21015, {GetForceRuler(force), GetForceRuler(GetCampMainForce(loser))},
                                            nullptr);
            }
            return;
        }
        default: return;
    }
    u32 force = GetCampMainForce(loser);
    FormatStringBounded(text, sizeof(text), "%s军%s"_gbk, force == NO_FORCE ? "" : GetForceRulerName(force), sentence);
    GetBattlePresenter().Notice(BATTLE_OWN_TEXT, {}, text);
}
