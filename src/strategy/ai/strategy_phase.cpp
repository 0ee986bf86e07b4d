// The computer ruler's strategy phase.

#include "strategy/ai/strategy_phase.h"

#include <algorithm>
#include <array>

#include "flow/month.h"
#include "strategy/ai/ai_sort.h"
#include "strategy/ai/alliances.h"
#include "strategy/ai/assessment.h"
#include "strategy/ai/food_trade.h"
#include "strategy/ai/war_plan.h"
#include "strategy/command_helpers.h"
#include "strategy/commands/officer_affairs.h"
#include "strategy/entry_points.h"
#include "war/battle_state.h"
#include "war/march.h"
#include "war/start_war.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/items.h"
#include "world/officers.h"
#include "world/personnel.h"
#include "world/queries.h"

namespace {

// Plays one computer force's strategy phase: first the war plan, then, if no war began, titles and
// the food trade. AiDecideWar picks a target, gathers an army and starts the war, or gives up at
// the first condition that fails; RunAiWarPlan then turns to diplomacy. The steps pass results on
// through the slots of g_aiWorkspace (target, staging city, tired army, food shortage), which
// RunAiStrategyPhase checks for null once, before anything here writes to them.
constexpr u32 ELITE_THRESHOLD = 2500;
constexpr u32 ELITE_SOLDIER_LIMIT = 150000;
constexpr u32 KINSMAN_MERIT = 1000;
constexpr u32 TIRED_STAMINA = 40;
constexpr u32 WEAK_ARMY_SCORE = 5000;
constexpr u32 FORMATION_FOR_ATTACK = 2;

void SetSlot(u32 index, i32 value) { g_aiWorkspace->slots[index] = value; }

// The owner's own cities next to the target, the one with the most strength to spare; NO_CITY
// when the force has none there.
u32 ChooseStagingCity(u32 force, u32 target)
{
    u32 staging = NO_CITY;
    // Starting from 0 rules out cities whose strength to spare is zero or negative. Of strengths
    // -50, 300 and 300 the first 300 wins.
    i32 best = 0;
    for (u32 slot = 0; slot < CITY_NEIGHBOUR_SLOTS; ++slot) {
        const u32 c = GetNeighbourCity(target, slot);
        if (c == NO_CITY) {
            break;
        }
        if (GetCityOwner(c) == force && GetAiAvailableStrength(c) > best) {
            best = GetAiAvailableStrength(c);
            staging = c;
        }
    }
    return staging;
}

// The marchable officers of the force's cities that can reach the target, strongest first (a
// ruler counts a third), at most an army's worth; NO_OFFICER-terminated.
u32 CollectArmy(u32 force, u32 target, u32 mask, u32* army)
{
    u32 cities[MAX_CITIES + 1];
    ListOwnCitiesThatCanAttack(force, target, cities);
    const u32 found = CollectMarchableOfficers(mask, target, cities, army);
    // Sorting has to come before the cut to MAX_ARMY_OFFICERS, or strong officers late in the list
    // would be lost. A ruler rated 900 sorts as 300, behind an officer rated 400. The caller's
    // buffer must hold every officer found, not just an army's worth.
    SortIdsBy(army, found, [](u32 o) {
        const u32 strength = RateOfficerStrengthByDistance(o);
        return IsOfficerRuler(o) ? strength / 3 : strength;
    });
    const u32 count = std::min(found, MAX_ARMY_OFFICERS);
    army[count] = NO_OFFICER;
    return count;
}

u32 SumArmyStrength(const u32* army, u32 count)
{
    u64 sum = 0;
    for (u32 i = 0; i < count; ++i) {
        sum += RateOfficerStrength(army[i], true);
    }
    // Summed in 64 bits and capped, so a huge army cannot wrap round to a small strength.
    return static_cast<u32>(std::min(sum, u64{0xFFFFFFFF}));
}

// The hostile city in reach that scores best (the first of equal scores), NO_CITY when none.
u32 ChooseWarTarget(u32 force, u32* outScore)
{
    u32 hostile[MAX_CITIES + 1];
    const u32 count = ListAiHostileCities(force, hostile);
    if (count == 0) {
        return NO_CITY;
    }
    std::array<u32, MAX_CITIES + 1> scores{};
    std::array<u32, MAX_CITIES + 1> ranks{};
    for (u32 i = 0; i < count; ++i) {
        const u32 t = hostile[i];
        g_targetCity = t;
        // Strength and threat are signed; without the clamp to 0 a negative value would become an
        // enormous unsigned one.
        scores[i] = AiTargetScore(force, t, static_cast<u32>(std::max(GetAiAvailableStrength(t), 0)),
                                  static_cast<u32>(std::max(GetAiThreat(t), 0)));
        ranks[i] = i;
    }
    g_targetCity = NO_CITY;
    // ranks holds positions in hostile, not city ids, so that the same number finds both the score
    // and the city.
    SortByKeyDescending(ranks.data(), count, scores);
    *outScore = scores[ranks[0]];
    return hostile[ranks[0]];
}

}  // namespace

u32 AiDecideWar(u32 force)
{
    if (IsAiTooEarlyForWar()) {
        return 0;
    }
    u32 best = 0;
    const u32 target = ChooseWarTarget(force, &best);
    if (target == NO_CITY) {
        return 0;
    }
    // Both slots are filled before the checks below, so the chosen target is on record even when
    // no war follows; RunAiWarPlan reads it back for a joint operation.
    SetSlot(AI_TARGET_CITY, static_cast<i32>(target));
    SetSlot(AI_STAGING_CITY, static_cast<i32>(ChooseStagingCity(force, target)));
    const u32 owner = GetCityOwner(target);
    const bool againstPerson = IsPlayerForce(owner);
    // An elite leader with fewer than 150000 soldiers needs a score of 2500 against another
    // computer force. Otherwise the current tension is the bar, and a negative tension counts as
    // 0, which any score meets.
    const u32 threshold = !againstPerson && HasEliteLeadership(force) && GetForceSoldiers(force) < ELITE_SOLDIER_LIMIT
                              ? ELITE_THRESHOLD
                              : static_cast<u32>(std::max(g_aiTension, 0));
    if (best < threshold) {
        return 0;
    }
    // ChooseWarTarget left this at NO_CITY, so it is set again before readiness is judged and the
    // army is rated. A person's city skips the readiness check.
    g_targetCity = target;
    if (!againstPerson && !AiReadyForWar(force, target)) {
        return 0;
    }
    u32 army[MAX_OFFICERS + 1];
    u32 count = CollectArmy(force, target, MARCH_READY | MARCH_STRONG_ONLY, army);
    if (count == 0) {
        return 0;
    }
    const u32 defence = static_cast<u32>(std::max(GetAiThreat(target), 0));
    const u32 score = AiTargetScore(force, target, SumArmyStrength(army, count), defence);
    if (score < threshold) {
        // Too weak without the tired: with them, unless some are too worn out to march.
        count = CollectArmy(force, target, MARCH_STRONG_ONLY, army);
        const bool worn = std::any_of(army, army + count, [](u32 o) { return GetOfficerStamina(o) < TIRED_STAMINA; });
        if (worn) {
            SetSlot(AI_ARMY_TIRED, 1);
            std::for_each(army, army + count, SetOfficerActed);
            AiRestArmy(force, army);
            // Reached only after the shortage, stamina and food checks have no say, so the army
            // rests.
            return 0;
        }
    }
    if (count == 0) {
        return 0;
    }
    // Puts officers from the same city next to each other; the terminator behind them stays in
    // place.
    SortIdsBy(army, count, GetOfficerCity);
    ArmyOrder order;
    order.force = force;
    order.targetCity = target;
    order.side = SIDE_ATTACKER;
    order.camp = 1;
    for (u32 i = 0; i < count; ++i) {
        order.officers[i] = army[i];
        SetOfficerFormation(army[i], ChooseBestFormation(army[i], target, FORMATION_FOR_ATTACK));
        SetOfficerActed(army[i]);
    }
    order.officers[count] = NO_OFFICER;
    order.officerCount = count;
    const u32 need = ComputeArmyFoodNeed(order);
    const u32 food = GetForceFood(force);
    // The stores must cover two thirds of the army's need or of the reserve, whichever is greater.
    // With a need of 30000 and a reserve of 24000 the bar is 20000: 19999 calls the war off, 20000
    // lets it go on and all of it is taken along. The 64-bit product cannot overflow. The slot set
    // here lets AiBuyFood buy later in the same phase.
    if (food < u64{std::max(need, AiFoodReserve())} * 2 / 3) {
        SetSlot(AI_FOOD_SHORTAGE, 1);
        return 0;
    }
    order.food = std::min(food, need);
    if (GetDifficulty() >= 1 && score < WEAK_ARMY_SCORE) {
        AiRequestJointOperation(force, target);
    }
    return StartWar(order) ? 1 : 0;
}

u32 RunAiWarPlan(u32 force)
{
    AiChooseAdvisor(force);
    if (AiDecideWar(force) != 0) {
        return 1;
    }
    if (g_aiWorkspace->slots[AI_ARMY_TIRED] != 0) {
        AiRequestJointOperation(force, GetAiTargetCity());
    }
    // Total margin at zero or above counts as secure, so only a negative one leads on to the
    // search for allies.
    if (GetAiTotalMargin() >= 0) {
        AiSeekJointDevelopment(force);
        return 0;
    }
    // In danger: old grudges give way to the search for allies.
    SetForceArchEnemy(force, NO_FORCE);
    // Each success changes the situation, so it is assessed afresh before the margin is read. The
    // search ends when no further alliance is made or the margin is above 0; rising from -200 to
    // exactly 0 is not yet enough.
    while (AiSeekAlliance(force) != 0) {
        AssessMilitarySituation();
        if (GetAiTotalMargin() > 0) {
            break;
        }
    }
    return 0;
}

u32 GetAiTitleMerit(u32 officer)
{
    // Loyalty scales everything but the kinship bonus. Fame 10000, war 80, intelligence 60,
    // charisma 50 and loyalty 90 give (20 + 80 + 12 + 10 + 100) * 90 / 100 = 199, or 1199 for a
    // kinsman of the ruler.
    const u32 merit = (GetOfficerFame(officer) / 500 + GetOfficerWar(officer) + GetOfficerIntelligence(officer) / 5 +
                       GetOfficerCharisma(officer) / 5 + 100) *
                      GetOfficerLoyalty(officer) / 100;
    return merit + (AreKinsmen(officer, GetOfficerRuler(officer)) ? KINSMAN_MERIT : 0);
}

namespace {

// The holder of the title among the listed officers, or NO_OFFICER.
u32 FindTitleHolder(const u32* officers, u32 title)
{
    for (u32 i = 0; officers[i] != NO_OFFICER; ++i) {
        if (GetOfficerTitle(officers[i]) == title) {
            return officers[i];
        }
    }
    return NO_OFFICER;
}

// The titles held in a force, counted once for all its promotions: the same holders the
// world's search for a free title counts, kept up as titles are granted.
class ForceTitleHolders {
public:
    explicit ForceTitleHolders(u32 force) : force_(force)
    {
        for (u32 o = FirstOfficerOfForce(force); o != NO_OFFICER; o = NextOfficerOfForce(force, o)) {
            Count(o, 1);
        }
    }
    // The first title the officer's fame reaches that nobody of the force holds, or NO_TITLE.
    u32 FindFreeTitle(u32 officer) const
    {
        const u32 fame = GetOfficerFame(officer);
        for (u32 title = 0; title < TITLE_COUNT; ++title) {
            if (fame >= GetTitleRequiredFame(title) && holders_[title] == 0) {
                return title;
            }
        }
        return NO_TITLE;
    }
    void Grant(u32 officer, u32 title)
    {
        // The old title is released before the change and the new one counted after it, since
        // Count reads the officer's present title. While this object lives, a title changed by
        // another route would leave the counts stale.
        Count(officer, -1);
        ApplyTitle(officer, title);
        Count(officer, 1);
    }

private:
    void Count(u32 officer, i32 step)
    {
        const u32 title = GetOfficerTitle(officer);
        // The range check keeps officers without a title from indexing outside the array.
        if (title < TITLE_COUNT && !IsOfficerDead(officer) && !IsOfficerWaiting(officer) &&
            GetOfficerForce(officer) == force_) {
            holders_[title] += step;
        }
    }
    u32 force_;
    std::array<i32, TITLE_COUNT> holders_{};
};

// p takes q's title and q his; soldiers q can no longer lead go over to p.
void ExchangeTitles(u32 p, u32 q)
{
    const u32 title = GetOfficerTitle(q);
    SetOfficerTitle(q, GetOfficerTitle(p));
    SetOfficerTitle(p, title);
    // Read after the exchange, because the maximum depends on the title. If q leads 12000 and may
    // now lead 8000, 4000 go to p with q's training and morale.
    const u32 maximum = GetOfficerMaxSoldiers(q);
    const u32 soldiers = GetOfficerSoldiers(q);
    if (soldiers > maximum) {
        SetOfficerSoldiers(q, maximum);
        AddOfficerSoldiers(p, soldiers - maximum, GetOfficerTraining(q), GetOfficerMorale(q));
    }
}

}  // namespace

void AiGrantTitles(u32 force)
{
    OfficerIdList officers;
    const u32 count = ListForceOfficers(QUERY_SERVING, force, officers);
    if (GetMonth() == 1) {
        // In the first month the ablest choose first, and the order also holds for the promotions
        // below. In other months officers are promoted in the order the query listed them.
        SortIdsBy(static_cast<u32*>(officers), count, GetAiTitleMerit);
        for (u32 i = 0; i < count; ++i) {
            const u32 p = officers[i];
            if (!CanOfficerHoldTitle(p)) {
                continue;
            }
            const u32 title = FindReachableTitle(p, true);
            if (title == NO_TITLE || GetTitleMaxSoldiers(title) <= GetOfficerMaxSoldiers(p)) {
                continue;
            }
            const u32 q = FindTitleHolder(officers, title);
            // An exchange needs another holder of strictly lower merit; a title nobody holds is
            // left to the promotions below.
            if (q == NO_OFFICER || q == p || GetAiTitleMerit(q) >= GetAiTitleMerit(p)) {
                continue;
            }
            ExchangeTitles(p, q);
        }
    }
    ForceTitleHolders holders(force);
    for (u32 i = 0; i < count; ++i) {
        const u32 p = officers[i];
        if (!CanOfficerBePromoted(p)) {
            continue;
        }
        const u32 title = holders.FindFreeTitle(p);
        // A title that would not raise the number of soldiers he can lead is not granted, and
        // stays free for the next officer.
        if (title != NO_TITLE && GetTitleMaxSoldiers(title) > GetOfficerMaxSoldiers(p)) {
            holders.Grant(p, title);
        }
    }
}

void RunAiStrategyPhase()
{
    const u32 force = g_currentForce;
    if (!g_aiWorkspace || IsForceSlotEmpty(force)) {
        return;
    }
    if (GetDifficulty() > 1 && HasEliteLeadership(force)) {
        // Tripled before the war plan, so that war, diplomacy and trade all draw on the larger
        // amount.
        SetForceCommandPoints(force, GetForceCommandPoints(force) * 3);
    }
    const bool war = RunAiWarPlan(force) != 0;
    // Tension is updated whether or not war began, so this has to stand before the early return.
    UpdateAiTension(war);
    if (war) {
        return;
    }
    AiGrantTitles(force);
    AiSellFood(force);
    AiBuyFood(force);
}
