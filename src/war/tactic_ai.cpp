#include "war/tactic_ai.h"

#include <algorithm>
#include <iterator>

#include "war/battle_ai.h"
#include "war/battle_combat.h"
#include "war/battle_movement.h"
#include "war/battle_state.h"
#include "war/battle_units.h"
#include "war/tactics_support.h"
#include "world/game_state.h"
#include "world/ids.h"
#include "world/officers.h"

u32 g_specialTacticCounts[SPECIAL_TACTIC_COUNT];
u32 g_specialTacticStrengths[SPECIAL_TACTIC_COUNT];

namespace {

constexpr u32 MELEE_DIVISOR = 8;
constexpr u32 ARROW_DIVISOR = 12;
constexpr u32 MAX_SUM = 65535;
constexpr u32 HEALING_SHARE = 30;  // percent of wounded above which healing is worth it
constexpr u32 TARGET_NEARBY = 5;  // no time for speeches with the main target this close
constexpr u32 HIGH_MORALE = 50;
constexpr u32 ROUSE_LEAST_ADVANTAGE = 50;
constexpr u32 MORE_THAN_FOUR_FIRES = 4;

u32 Healthy(u32 o) { return GetUnitHealthySoldiers(o); }

bool OnField(i64 x, i64 y) { return x >= 0 && y >= 0 && x < BATTLE_COLUMNS && y < BATTLE_ROWS; }

u32 HighestMorale(const u32* list)
{
    u32 best = 0;
    for (; *list != NO_OFFICER; ++list) {
        best = std::max(best, GetOfficerMorale(*list));
    }
    return best;
}

// The main target stands on the field within a few cells.
bool MainTargetNearby(u32 unit)
{
    u32 target = GetAiTarget();
    return target != NO_OFFICER && IsUnitOnMap(target) && UnitDistance(unit, target) <= TARGET_NEARBY;
}

bool CampUnitInFire(u32 unit) { return QueryUnitsOf(unit, QUERY_SAME_CAMP | QUERY_ON_MAP, IsUnitInFire, nullptr) > 0; }

using Decision = bool (*)(u32 unit);

template <std::size_t N>
bool TryInOrder(u32 unit, const Decision (&decisions)[N])
{
    for (Decision d : decisions) {
        if (d(unit)) {
            return true;
        }
    }
    return false;
}

}  // namespace

void ResetTacticAi()
{
    std::fill(std::begin(g_specialTacticCounts), std::end(g_specialTacticCounts), 0);
    std::fill(std::begin(g_specialTacticStrengths), std::end(g_specialTacticStrengths), 0);
}

// ---- estimates --------------------------------------------------------------------------------

bool RollAiChance(u32 percent, u32 unit, u32 target)
{
    return GetDifficulty() == 0 ? RollChance(percent) : RollBattleChance(percent, unit, target);
}

u32 CountLikelySuccesses(u32 unit, const u32* list, TacticChance chance)
{
    u32 n = 0;
    for (; *list != NO_OFFICER; ++list) {
        n += RollBattleChance(chance != nullptr ? chance(unit, *list) : 100, unit, *list) ? 1 : 0;
    }
    return n;
}

u32 SumLikelyStrength(u32 unit, const u32* list, TacticChance chance)
{
    u32 sum = 0;
    for (; *list != NO_OFFICER; ++list) {
        if (RollBattleChance(chance != nullptr ? chance(unit, *list) : 100, unit, *list)) {
            sum += Healthy(*list) / 10 + 1;
        }
    }
    return sum;
}

bool IsPlainAttackBetter(u32 unit, u32 target, u32 gain)
{
    u32 distance = UnitDistance(unit, target);
    if (distance <= GetUnitRange(unit) && EstimateArrowDamage(unit, target) > gain) {
        return true;
    }
    if (distance != 1) {
        return false;
    }
    u32 facing = GetOfficerFacing(unit);
    FaceUnitToward(unit, target, false);
    bool better = CalcUnitDamage(unit, target, MELEE_DIVISOR, 0, true, false) > gain;
    SetOfficerFacing(unit, facing);
    return better;
}

bool NeedsHealing(const u32* list)
{
    u64 wounded = 0;
    u64 soldiers = 0;
    for (; *list != NO_OFFICER; ++list) {
        wounded += GetUnitWounded(*list);
        soldiers += GetOfficerSoldiers(*list);
    }
    u64 w = wounded / 10;
    u64 s = soldiers / 10;
    u64 share = w + s == 0 ? 50 : w * 100 / (w + s);
    return share > HEALING_SHARE;
}

bool AnyImmortalArtEffect(u32 unit, const u32* list)
{
    u32 intelligence = GetOfficerIntelligence(unit);
    for (; *list != NO_OFFICER; ++list) {
        if (IsUnitConfused(*list) && RollBattleChance(intelligence / 3, unit, *list)) {
            return true;
        }
        if (IsUnitDone(*list) && RollBattleChance(intelligence / 10 + 1, unit, *list)) {
            return true;
        }
    }
    return false;
}

bool IsThreatenedByFire(u32 unit)
{
    if (!IsUnitOnMap(unit)) {
        return false;
    }
    i64 cx = GetUnitColumn(unit);
    i64 cy = GetUnitRow(unit);
    u32 fires = 0;
    for (i64 y = cy - 1; y <= cy + 1; ++y) {
        for (i64 x = cx - 1; x <= cx + 1; ++x) {
            if (!OnField(x, y) || !TestCellFlag(static_cast<u32>(x), static_cast<u32>(y), CELL_FIRE)) {
                continue;
            }
            u32 o = GetUnitAt(static_cast<u32>(x), static_cast<u32>(y));
            if (o != NO_OFFICER && AreOfficersAllied(unit, o)) {
                return true;
            }
            if (o == NO_OFFICER || !AreOfficersEnemies(unit, o)) {
                ++fires;
            }
        }
    }
    return fires > MORE_THAN_FOUR_FIRES;
}

u32 RouseAdvantage(u32 unit, const u32* enemies)
{
    u32 healthy = Healthy(unit);
    u32 dealt[UNIT_LIST_SIZE] = {};
    u32 s = 0;
    u32 n = 0;
    for (; enemies[n] != NO_OFFICER && n < UNIT_LIST_SIZE - 1; ++n) {
        dealt[n] = CalcDamage(unit, enemies[n], healthy, Healthy(enemies[n]), MELEE_DIVISOR, 0, true, false);
        s = std::min(MAX_SUM, s + dealt[n]);
    }
    u32 d = 0;
    u32 left = healthy;
    for (u32 i = 0; i < n; ++i) {
        u32 strike = CalcDamage(enemies[i], unit, SubtractClamped(Healthy(enemies[i]), dealt[i]), left, MELEE_DIVISOR,
                                0, true, false);
        d += strike;
        left = SubtractClamped(left, strike);
        if (d > healthy) {
            d = healthy;
            break;
        }
    }
    // A unit with no healthy soldiers deals nothing and has nothing to lose.
    if (s + d == 0) {
        return 0;
    }
    return static_cast<u32>(u64{s} * 100 / (u64{s} + d));
}

u32 VolleyAdvantage(u32 unit, const u32* targets)
{
    u32 f = static_cast<u32>(MulDivSafe(static_cast<i32>(SubtractClamped(120, GetOfficerTraining(unit))), 2, 3));
    u32 friendly = 0;
    u32 enemy = 0;
    u32 counted = 0;
    for (; *targets != NO_OFFICER; ++targets) {
        u32 t = *targets;
        if (OfficerHasEffectiveSkill(t, SKILL_RATTAN_ARMOUR)) {
            continue;
        }
        u32 e = CalcUnitDamage(unit, t, ARROW_DIVISOR, 0, true, true);
        e = e == 0 ? 0 : e / 10 + 1;
        if (IsOfficerRuler(t)) {
            e = std::min(MAX_SUM, e + 500);
        }
        if (AreOfficersAllied(unit, t)) {
            if (RollBattleChance(f + 1, unit, t)) {
                friendly = std::min(MAX_SUM, friendly + e);
            }
        } else if (RollBattleChance(100, unit, t)) {
            enemy = std::min(MAX_SUM, enemy + e);
            ++counted;
        }
    }
    if (enemy == 0 || counted < 2) {
        return 0;
    }
    return static_cast<u32>(u64{enemy} * 100 / (u64{enemy} + friendly));
}

// ---- decisions --------------------------------------------------------------------------------

bool AiCalm(u32 unit)
{
    if (!CanUseCalm(unit)) {
        return false;
    }
    u32 targets[UNIT_LIST_SIZE];
    ListCalmTargets(unit, targets);
    return ApplyCalm(unit, targets);
}

bool AiHealing(u32 unit)
{
    if (!CanUseHealing(unit)) {
        return false;
    }
    u32 targets[UNIT_LIST_SIZE];
    ListHealingTargets(unit, targets);
    return NeedsHealing(targets) && ApplyHealing(unit, targets);
}

bool AiImmortalArt(u32 unit)
{
    if (!CanUseImmortalArt(unit)) {
        return false;
    }
    u32 camp[UNIT_LIST_SIZE];
    ListCampUnits(unit, camp);
    if (!NeedsHealing(camp) && !AnyImmortalArtEffect(unit, camp)) {
        return false;
    }
    return ApplyImmortalArt(unit, camp);
}

bool AiInspire(u32 unit)
{
    if (!CanUseInspire(unit) || MainTargetNearby(unit)) {
        return false;
    }
    u32 targets[UNIT_LIST_SIZE];
    ListInspireTargets(unit, targets);
    if (HighestMorale(targets) >= HIGH_MORALE && ListCalmTargets(unit, nullptr) == 0) {
        return false;
    }
    return ApplyInspire(unit, targets);
}

bool AiEncourage(u32 unit)
{
    if (!CanUseEncourage(unit) || MainTargetNearby(unit)) {
        return false;
    }
    u32 targets[UNIT_LIST_SIZE];
    ListEncourageTargets(unit, targets);
    if (HighestMorale(targets) >= HIGH_MORALE &&
        QueryUnitsOf(unit, QUERY_SAME_CAMP | QUERY_ON_MAP | QUERY_CONFUSED, nullptr, nullptr) == 0) {
        return false;
    }
    return ApplyEncourage(unit, targets);
}

bool AiPrayForRain(u32 unit) { return CanUsePrayForRain(unit) && CampUnitInFire(unit) && ApplyPrayForRain(unit); }

bool AiWeatherChange(u32 unit)
{
    return CanUseWeatherChange(unit) && CampUnitInFire(unit) && ApplyWeatherChange(unit, WEATHER_STORM);
}

bool AiExtinguish(u32 unit)
{
    if (!CanUseExtinguish(unit) || !(IsUnitInFire(unit) || IsThreatenedByFire(unit))) {
        return false;
    }
    return ApplyExtinguish(unit);
}

bool AiRouse(u32 unit)
{
    if (!CanUseRouse(unit)) {
        return false;
    }
    u32 enemies[UNIT_LIST_SIZE];
    if (ListRouseTargets(unit, enemies) < 2) {
        return false;
    }
    u32 a = RouseAdvantage(unit, enemies);
    return a >= ROUSE_LEAST_ADVANTAGE && RollChance(a) && ApplyRouse(unit);
}

// ---- groups -----------------------------------------------------------------------------------

bool AiFireTactics(u32 unit)
{
    static constexpr Decision ORDER[] = {AiExtinguish, AiPrayForRain, AiWeatherChange};
    return TryInOrder(unit, ORDER);
}

bool AiSupportTactics(u32 unit)
{
    static constexpr Decision ORDER[] = {AiHealing, AiCalm, AiImmortalArt, AiEncourage, AiInspire};
    return TryInOrder(unit, ORDER);
}

bool AiAttackTactics(u32 unit)
{
    static constexpr Decision ORDER[] = {AiRouse};
    return TryInOrder(unit, ORDER);
}

bool AiFallbackTactics(u32 unit)
{
    static constexpr Decision ORDER[] = {AiImmortalArt, AiEncourage, AiInspire};
    return TryInOrder(unit, ORDER);
}
