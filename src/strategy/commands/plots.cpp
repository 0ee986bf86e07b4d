// The plots as rules on the world.

#include "strategy/commands/plots.h"

#include <algorithm>

#include "strategy/command_helpers.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/officers.h"
#include "world/personnel.h"
#include "world/queries.h"
#include "world/saves.h"
#include "world/yearly_goals.h"

namespace {

// Weighs a plotter against an officer or a city and carries out the plot's effect on the world.
// The percent functions set his abilities and a planted agent against the target's loyalty and
// give 0 where the plot is barred; the chance functions make a date-seeded draw from that
// percentage. The Do functions ask these same functions before they change anything, so a forecast
// agrees with the act while the inputs stay the same. The size of a loss comes from plain random
// draws, and Finish ends each act with its reward and cost.
constexpr u32 AGENT_BONUS = 10;
constexpr u32 REVOLT_MIN_FAME = 200;
constexpr u32 REVOLT_MONTHS = 3;

u32 ForceOf(u32 executor) { return GetOfficerForce(executor); }

void Finish(u32 executor, u32 experience)
{
    const u32 force = ForceOf(executor);
    RewardActingOfficer(executor, PLOT_STAMINA, experience);
    SpendForceCommandPoints(force, 1);
}

// A failed plot may still cost the target some loyalty: the less loyal, the likelier.
u32 MaybeShake(u32 officer)
{
    // Loyalty 70 gives (90 - 70) * 2 = 40 percent, and from 90 upwards there is no chance. The
    // loss is 1 to 3 points.
    if (RollChance(Floored(90 - Signed(GetOfficerLoyalty(officer))) * 2)) {
        SubOfficerLoyalty(officer, 1 + RandomBelow(3));
        return PLOT_FAILED_WITH_EFFECT;
    }
    return PLOT_FAILED;
}

// Bars an officer from being swayed, incited or picked as the victim of a rumour.
bool IsOutOfReach(u32 officer)
{
    return IsOfficerSecretlySworn(officer) || IsOfficerPlantedAgent(officer) || IsSpecialPerson(officer);
}

// Gives the highest intelligence among the serving officers on plot duty, or 0 when there are
// none, so that SabotageDefence then adds nothing for them.
u32 SmartestPlotter(u32 city)
{
    OfficerIdList plotters;
    ListCityOfficers(QUERY_SERVING | (static_cast<u32>(MANAGER_PLOT) << QUERY_DUTY_SHIFT), city, plotters);
    u32 best = 0;
    for (u32 officer : plotters) {
        best = std::max(best, GetOfficerIntelligence(officer));
    }
    return best;
}

}  // namespace

i32 PlotAgentBonus(u32 force, u32 city)
{
    // The null list asks for the count alone. Having an agent instead of none shifts a percentage
    // by 20 points.
    return ListCityPlantedAgents(city, force, nullptr) != 0 ? Signed(AGENT_BONUS) : -Signed(AGENT_BONUS);
}

u32 SwayPercent(u32 executor, u32 officer)
{
    const u32 ruler = GetOfficerRuler(officer);
    if (IsOutOfReach(officer) || IsOfficerRebellious(officer) || IsOfficerRuler(officer) ||
        AreKinsmen(officer, ruler)) {
        return 0;
    }
    const u32 loyalty = GetOfficerLoyalty(officer), faith = GetOfficerFaithfulness(officer);
    const u32 distance = GetCompatibilityDistance(officer, ruler);
    // Any one of three bars is enough: loyalty 100, loyalty 95 with faithfulness 10, or loyalty 90
    // with a ruler no further than 3 away.
    if (loyalty >= 100 || (loyalty > 94 && faith > 9) || (loyalty >= 90 && distance <= 3)) {
        return 0;
    }
    // Intelligence 90 and a ruler's charisma of 90 give 75 + 15, and an agent makes it 110.
    // Against faithfulness 5, distance 30 and loyalty 80 the hold is 5 + 7 + 60 = 72, which leaves
    // 38 percent, or 18 without the agent.
    const i32 pull =
        Signed(GetOfficerIntelligence(executor) * 5 / 6 + GetOfficerCharisma(GetOfficerRuler(executor)) / 6) +
        PlotAgentBonus(ForceOf(executor), GetOfficerCity(officer)) + 10;
    const i32 hold = Signed(faith) + std::max(12 - Signed(distance / 6), 0) + Signed(loyalty * 3 / 4);
    return Floored(pull - hold);
}

bool SwayChance(u32 executor, u32 officer)
{
    return DateSeededChance(SwayPercent(executor, officer), executor, officer);
}

u32 InciteKeeper(u32 city)
{
    const u32 governor = GetCityGovernor(city);
    // The test for NO_OFFICER comes first because the tests after it look up the governor's own
    // data.
    if (governor == NO_OFFICER || IsOfficerRuler(governor) || IsOutOfReach(governor) || IsOfficerRebellious(governor) ||
        AreKinsmen(governor, GetCityOwnerRuler(city))) {
        return NO_OFFICER;
    }
    const u32 loyalty = GetOfficerLoyalty(governor), faith = GetOfficerFaithfulness(governor);
    if (loyalty >= 100 || faith > 12 || (loyalty >= 90 && faith >= 10)) {
        return NO_OFFICER;
    }
    return governor;
}

u32 IncitePercent(u32 executor, u32 city)
{
    const u32 governor = InciteKeeper(city);
    if (governor == NO_OFFICER) {
        return 0;
    }
    // Intelligence 90, politics 80 and a governor's ambition of 10 give 60 + 8 + 10, and an agent
    // makes it 98. Loyalty 75 and faithfulness 6 hold with 50 + 12, which leaves 36 percent.
    const i32 pull = Signed(GetOfficerIntelligence(executor) * 2 / 3 + GetOfficerPolitics(executor) / 10 +
                            GetOfficerAmbition(governor)) +
                     PlotAgentBonus(ForceOf(executor), city) + 10;
    const i32 hold = Signed(GetOfficerLoyalty(governor) * 2 / 3 + 2 * GetOfficerFaithfulness(governor));
    return Floored(pull - hold);
}

bool InciteChance(u32 executor, u32 city) { return DateSeededChance(IncitePercent(executor, city), executor, city); }

u32 RevoltPercent(u32 executor, u32 city)
{
    const u32 loyalty = GetCityLoyalty(city);
    // A revolt still running bars another, so DoRevolt does not start the months afresh.
    if (GetCityRevoltMonths(city) != 0 || GetForceFame(ForceOf(executor)) < REVOLT_MIN_FAME || loyalty >= 70) {
        return 0;
    }
    // Intelligence 90 and politics 80 give 68, or 88 with an agent; against a city loyalty of 50
    // that is 38 percent.
    const i32 pull = Signed(GetOfficerIntelligence(executor) * 2 / 3 + GetOfficerPolitics(executor) / 10) +
                     PlotAgentBonus(ForceOf(executor), city) + 10;
    return Floored(pull - Signed(loyalty));
}

bool RevoltChance(u32 executor, u32 city)
{
    // The draw is keyed by the plotter alone; the city counts only through its percentage.
    return DateSeededChance(RevoltPercent(executor, city), executor, NO_DATE_KEY);
}

u32 SabotageDefence(u32 city)
{
    const u32 governor = GetCityGovernor(city);
    const u32 defender = governor != NO_OFFICER ? governor : GetCityOwnerRuler(city);
    // War 80 and intelligence 90 make 130. A governor then defends with 130 * 7 / 15 = 60, a ruler
    // standing in for him with 260.
    const u32 wit = GetOfficerWar(defender) / 2 + GetOfficerIntelligence(defender);
    // Without a governor the ruler himself must mind the walls, and he weighs double.
    const u32 d = governor == NO_OFFICER ? 2 * wit : wit * 7 / 15;
    return d + SmartestPlotter(city) / 5;
}

namespace {

u32 SabotageAgainst(u32 executor, u32 city, i32 agentBonus, u32 defence)
{
    const u32 war = GetOfficerWar(executor);
    // Intelligence 88 and war 80 give 66 + 10, and an agent makes it 96; a defence of 76 leaves 20
    // percent.
    const i32 p = Signed(GetOfficerIntelligence(executor) * 3 / 4 + war / 8) + agentBonus + 10 - Signed(defence);
    if (!DateSeededChance(Floored(p), executor, city)) {
        return PLOT_FAILED;
    }
    // The keys are swapped to separate this draw from the one above. War 90 gives 18 percent for a
    // great success.
    return DateSeededChance(war / 5, city, executor) ? SABOTAGE_GREAT_SUCCESS : 1;
}

u32 RumourAgainst(u32 executor, u32 city, u32 fame)
{
    const u32 loyalty = GetCityLoyalty(city);
    // Even at loyalty 100 the bound is (102 - 100) / 2 = 1, so the range of the draw is not empty
    // there.
    const u32 r = DateSeededRandom(Floored(102 - Signed(loyalty)) / 2, executor, NO_DATE_KEY);
    // Fame is capped at 1000 so that the unsigned subtraction cannot wrap; the less famous the
    // owner, the stronger the rumour.
    const i32 h = Signed((1000 - std::min(fame, 1000u)) / 50 + GetOfficerIntelligence(executor)) -
                  Signed(loyalty + r + GetOfficerCharisma(GetCityOwnerRuler(city)) / 10);
    if (h < 20) {
        return 0;
    }
    // Values of h from 20 to 49 give strength 1, from 50 to 79 strength 2, and from 80 on strength
    // 3.
    return std::min(static_cast<u32>(h - 20) / 30 + 1, 3u);
}

}  // namespace

u32 SabotageResult(u32 executor, u32 city)
{
    return SabotageAgainst(executor, city, PlotAgentBonus(ForceOf(executor), city), SabotageDefence(city));
}

u32 RumourStrength(u32 executor, u32 city) { return RumourAgainst(executor, city, GetForceFame(GetCityOwner(city))); }

PlotTarget MeasurePlotTarget(u32 force, u32 city, bool forSabotage, u32 ownerFame)
{
    // The values are matched to the fields by position, so the order of the fields in PlotTarget
    // matters here.
    PlotTarget t{city, ownerFame, forSabotage};
    if (forSabotage) {
        t.agentBonus = PlotAgentBonus(force, city);
        t.sabotageDefence = SabotageDefence(city);
    }
    return t;
}

u32 SabotageResult(u32 executor, const PlotTarget& target)
{
    // A target measured for a rumour holds zeros for the agent and the defence, so both are worked
    // out afresh instead of being taken as real values.
    if (!target.forSabotage) {
        return SabotageResult(executor, target.city);
    }
    return SabotageAgainst(executor, target.city, target.agentBonus, target.sabotageDefence);
}

u32 RumourStrength(u32 executor, const PlotTarget& target)
{
    return RumourAgainst(executor, target.city, target.ownerFame);
}

u32 FindRumourTarget(u32 city)
{
    OfficerIdList serving;
    ListCityOfficers(QUERY_SERVING | QUERY_NO_RULERS, city, serving);
    // Picks among equals in one pass: with three officers at the lowest loyalty, the second
    // replaces the first with chance 1/2 and the third replaces the holder with chance 1/3, so
    // they are equally likely. The draw is not date-seeded, so a second call may name another
    // officer.
    u32 chosen = NO_OFFICER, lowest = 0, ties = 0;
    for (u32 officer : serving) {
        if (IsOutOfReach(officer)) {
            continue;
        }
        const u32 loyalty = GetOfficerLoyalty(officer);
        if (chosen == NO_OFFICER || loyalty < lowest) {
            chosen = officer;
            lowest = loyalty;
            ties = 1;
        } else if (loyalty == lowest && RandomBelow(++ties) == 0) {
            chosen = officer;
        }
    }
    return chosen;
}

u32 DoSway(u32 executor, u32 officer)
{
    u32 result;
    if (SwayChance(executor, officer)) {
        // Once sworn he is out of reach, and SwayPercent gives 0 for him from then on.
        SetOfficerSecretlySworn(officer);
        SetOfficerSecretForce(officer, ForceOf(executor));
        SubOfficerLoyalty(officer, 1 + RandomBelow(3));
        result = PLOT_SUCCEEDED;
    } else {
        result = MaybeShake(officer);
    }
    Finish(executor, result == PLOT_SUCCEEDED ? 400 : 50);
    return result;
}

u32 DoIncite(u32 executor, u32 city)
{
    const u32 governor = GetCityGovernor(city);
    u32 result = PLOT_FAILED;
    if (InciteChance(executor, city)) {
        SetOfficerRebellious(governor);
        const u32 force = ForceOf(executor);
        YearlyGoal goal = GetForceYearlyGoal(force);
        // The goal is changed in a local copy and stored back only when the call reports a change.
        if (MarkPlotGoalStarted(goal, GetCityOwner(city))) {
            SetForceYearlyGoal(force, goal);
        }
        result = PLOT_SUCCEEDED;
    } else if (governor != NO_OFFICER) {
        result = MaybeShake(governor);
    }
    Finish(executor, result == PLOT_SUCCEEDED ? 300 : 100);
    return result;
}

u32 DoRevolt(u32 executor, u32 city)
{
    u32 result = PLOT_FAILED;
    if (RevoltChance(executor, city)) {
        SetCityRevoltMonths(city, REVOLT_MONTHS);
        SetCityRevoltForce(city, ForceOf(executor));
        result = PLOT_SUCCEEDED;
    } else if (RollChance(GetCityLoyalty(city) / 6)) {
        // The people saw through it and side more firmly with their lord.
        AddCityLoyalty(city, 1 + RandomBelow(3));
        // Here the effect is a gain for the target city, not a loss. At loyalty 60 the chance of
        // it is 10 percent.
        result = PLOT_FAILED_WITH_EFFECT;
    }
    Finish(executor, result == PLOT_SUCCEEDED ? 400 : 50);
    return result;
}

u32 DoSabotage(u32 executor, u32 city)
{
    const u32 r = SabotageResult(executor, city);
    if (r != PLOT_FAILED) {
        const u32 defence = GetCityDefence(city);
        // With defence 500 and intelligence 90, a success takes (500 / 50 + 2) * (90 / 24 + 1) =
        // 48 and a great success (500 / 36 + 2) * (90 / 15 + 1) = 105. Both divisors stay positive
        // because r is 1 or 2 here.
        SubCityDefence(city, (defence / (64 - 14 * r) + 2) * (GetOfficerIntelligence(executor) / (33 - 9 * r) + 1));
    } else {
        RaiseForceHostility(GetCityOwner(city), ForceOf(executor), 5);
    }
    Finish(executor, r != PLOT_FAILED ? 350 + 50 * r : 100);
    return r;
}

u32 DoRumour(u32 executor, u32 city, u32* outOfficer)
{
    static constexpr u32 GAINS[4] = {100, 150, 250, 400};
    const u32 s = RumourStrength(executor, city);
    // The officer is drawn once and kept, since a second draw could fall on someone else.
    const u32 target = s != 0 ? FindRumourTarget(city) : NO_OFFICER;
    bool people = s != 0, officer = false, fame = false;
    u32 count = s;
    // Strength 1 hits either the officer or the people, strength 2 the people and one of officer
    // or fame, strength 3 all that can be hit. The count tells the caller which case it was.
    if (s == 1) {
        officer = target != NO_OFFICER && RandomBelow(2) == 1;
        people = !officer;
        count = officer ? 2 : 1;
    } else if (s == 2) {
        officer = target != NO_OFFICER && RandomBelow(2) == 0;
        fame = !officer;
        count = officer ? 3 : 4;
    } else if (s == 3) {
        // Without an officer to work on, the strongest rumour hits what a middling one does.
        officer = target != NO_OFFICER;
        fame = true;
        count = officer ? 5 : 4;
    }
    if (people) {
        // The loss runs from s to 2s, so 3 to 6 points at strength 3.
        SubCityLoyalty(city, s + RandomBelow(s + 1));
    }
    if (officer) {
        SubOfficerLoyalty(target, s + RandomBelow(s + 1));
        // The roll reads the loyalty after the loss above: a fall from 40 to 35 makes it 65
        // percent.
        if (s == 3 && RollChance(100 - GetOfficerLoyalty(target)) && GetOfficerFaithfulness(target) <= 5 &&
            GetOfficerAmbition(target) > 9) {
            SetOfficerRebellious(target);
        }
    }
    if (fame) {
        SubForceFame(GetCityOwner(city), s + RandomBelow(s));
    }
    Finish(executor, GAINS[s]);
    // The drawn officer is handed out even when the rumour left him alone (counts 1 and 4), so the
    // count must be read with him.
    if (outOfficer != nullptr) {
        *outOfficer = target;
    }
    return count;
}
