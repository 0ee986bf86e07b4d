// Search, recruitment and luring as rules on the world.

#include "strategy/commands/talent.h"

#include <algorithm>

#include "strategy/command_helpers.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/officers.h"
#include "world/outside_calls.h"
#include "world/personnel.h"
#include "world/queries.h"
#include "world/saves.h"

namespace {

// Decides and carries out the search for hidden officers, the recruiting of free ones and the
// luring of those who serve other forces. Each act asks a date-seeded decision function first,
// then moves officers, gold and hostility, and ends by rewarding the acting officer and charging
// his force a command point. A lure is split into a target's side and a recruiter's side, which
// can be measured apart and combined by GetLureChance; the versions taking plain ids do both steps
// at once.
constexpr u32 SEARCH_NOTHING_EXPERIENCE = 50;
constexpr u32 SEARCH_FOUND_EXPERIENCE = 200;
constexpr u32 SEARCH_JOINED_EXPERIENCE = 350;
constexpr u32 RECRUIT_JOINED_EXPERIENCE = 400;
constexpr u32 RECRUIT_REFUSED_EXPERIENCE = 100;
constexpr u32 LURE_EXPERIENCE = 700;
constexpr u32 LURE_CITY_EXPERIENCE = 850;
constexpr u32 LURE_FAILED_EXPERIENCE = 100;
constexpr u32 TURNED_TARGET_EXPERIENCE = 200;
constexpr u32 BACKFIRE_QUIET_CHANCE = 80;

}  // namespace

u32 FindTalent(u32 city, u32 officer)
{
    // Experience 24000 and politics 85 give (20 + 85) / 3 = 35 percent.
    const u32 chance = (GetOfficerExperience(officer) / 1200 + GetOfficerPolitics(officer)) / 3;
    if (!DateSeededChance(chance, officer, NO_DATE_KEY)) {
        return NO_OFFICER;
    }
    u32 hidden[MAX_OFFICERS + 1];
    const u32 count = ListCityOfficers(QUERY_UNDISCOVERED, city, hidden);
    // An empty list must end here, since the draw below needs at least one officer to choose from.
    if (count == 0) {
        return NO_OFFICER;
    }
    // The pick depends on the length and order of the list, so it repeats only while the city's
    // undiscovered officers stay the same.
    return hidden[DateSeededRandom(count, officer, NO_DATE_KEY)];
}

bool WillFoundOfficerJoin(u32 searcher, u32 found)
{
    if (IsSpecialPerson(found)) {
        return false;
    }
    const u32 ruler = GetOfficerRuler(searcher);
    // Experience 24000, politics 80 and a ruler's charisma of 90 give (20 + 80 + 45) / 3 = 48; a
    // distance of 20 between ruler and found officer leaves 28 percent.
    const i32 chance =
        Signed((GetOfficerExperience(searcher) / 1200 + GetOfficerPolitics(searcher) + GetOfficerCharisma(ruler) / 2) /
               3) -
        Signed(GetCompatibilityDistance(ruler, found));
    return DateSeededChance(Floored(chance), searcher, found);
}

u32 DoSearchForTalent(u32 city, u32 officer, u32* outFound)
{
    const u32 force = GetOfficerForce(officer);
    const u32 found = FindTalent(city, officer);
    u32 outcome = SEARCH_NOTHING, experience = SEARCH_NOTHING_EXPERIENCE;
    if (found != NO_OFFICER) {
        // He is discovered before his answer is known, so one who declines stays discovered.
        DiscoverOfficer(found);
        outcome = SEARCH_FOUND;
        experience = SEARCH_FOUND_EXPERIENCE;
        if (WillFoundOfficerJoin(officer, found)) {
            JoinOfficerToForce(found, force, GetOfficerCity(officer), JOIN_FREE_OFFICER);
            outcome = SEARCH_JOINED;
            experience = SEARCH_JOINED_EXPERIENCE;
        }
    }
    RewardActingOfficer(officer, TALENT_STAMINA, experience);
    SpendForceCommandPoints(force, 1);
    if (outFound != nullptr) {
        *outFound = found;
    }
    return outcome;
}

bool WillFreeOfficerJoin(u32 recruiter, u32 officer)
{
    const u32 force = GetOfficerForce(recruiter);
    // This comes before the test of his former force, so a planted agent agrees even to the force
    // he once left.
    if (IsOfficerPlantedAgent(officer)) {
        return true;
    }
    if (GetOfficerFormerForce(officer) == force) {
        return false;
    }
    const u32 ruler = GetForceRuler(force);
    if (IsSpecialPerson(officer)) {
        // Compatibility plays no part for special persons: fame 600 and charisma 90 give 30 + 9 =
        // 39 percent.
        return DateSeededChance(GetForceFame(force) / 20 + GetOfficerCharisma(ruler) / 10, recruiter, officer);
    }
    // Politics 80, charisma 90 and distance 20 give 125 * 80 / 150 = 66 percent.
    const u32 chance = (GetOfficerPolitics(recruiter) + GetOfficerCharisma(ruler) / 2) *
                       (100 - GetCompatibilityDistance(ruler, officer)) / 150;
    return DateSeededChance(chance, recruiter, officer);
}

bool DoRecruitFreeOfficer(u32 recruiter, u32 officer)
{
    const u32 force = GetOfficerForce(recruiter);
    const bool joined = WillFreeOfficerJoin(recruiter, officer);
    if (joined) {
        JoinOfficerToForce(officer, force, GetOfficerCity(recruiter), JOIN_FREE_OFFICER);
    }
    RewardActingOfficer(recruiter, TALENT_STAMINA, joined ? RECRUIT_JOINED_EXPERIENCE : RECRUIT_REFUSED_EXPERIENCE);
    SpendForceCommandPoints(force, 1);
    return joined;
}

bool CanBeLured(u32 officer, u32 ruler, u32 loyalty)
{
    if (loyalty >= OFFICER_VALUE_CAP || AreKinsmen(officer, ruler) ||
        (loyalty >= 90 && GetCompatibilityDistance(officer, ruler) <= 3) || IsSpecialPerson(officer)) {
        return false;
    }
    // An officer secretly sworn to a force other than the ruler's cannot be drawn away. The
    // callers here pass the ruler he serves.
    return !(IsOfficerSecretlySworn(officer) && GetOfficerSecretForce(officer) != GetOfficerForce(ruler));
}

LureTarget MeasureLureTarget(u32 luringForce, u32 target)
{
    LureTarget t;
    t.officer = target;
    t.force = GetOfficerForce(target);
    // One's own planted agent comes back whatever his loyalty to his cover: decided before
    // the loyalty tests that would otherwise keep him where he is.
    if (IsOfficerPlantedAgent(target)) {
        t.decided = true;
        // Another force's agent gets a fixed 0, so no amount of gold moves him.
        t.fixedChance = IsOfficerAgentOf(target, luringForce) ? 100 : 0;
        return t;
    }
    const u32 hisRuler = GetOfficerRuler(target);
    const u32 loyalty = GetOfficerLoyalty(target);
    if (!CanBeLured(target, hisRuler, loyalty)) {
        // The fixed chance keeps its default of 0, which makes the lure hopeless for every
        // recruiter.
        t.decided = true;
        return t;
    }
    const i32 bond =
        Signed(loyalty + GetOfficerFaithfulness(target)) - Signed(GetCompatibilityDistance(target, hisRuler) / 3);
    // Loyalty 80, faithfulness 6 and distance 30 from his own ruler make a bond of 76; distance 40
    // from the luring ruler adds 10 - 18, so the resistance is 68.
    t.resistance = Signed(GetCompatibilityDistance(target, GetForceRuler(luringForce)) / 4) - 18 + std::max(bond, 0);
    return t;
}

LureRecruiter MeasureLureRecruiter(u32 recruiter)
{
    LureRecruiter r;
    r.officer = recruiter;
    r.pull = GetOfficerPolitics(recruiter) * 3 / 4 + GetOfficerExperience(recruiter) / 3000;
    if (IsOfficerPlantedAgent(recruiter)) {
        // Left at NO_FORCE for anyone who is not an agent; GetLureChance relies on that.
        r.agentOf = GetOfficerSecretForce(recruiter);
    }
    return r;
}

u32 GetLureChance(const LureRecruiter& recruiter, const LureTarget& target, u32 gold)
{
    // A decided target is answered before the recruiter is looked at, so one's own agent comes
    // back even through a recruiter who is an agent himself.
    if (target.decided) {
        return target.fixedChance;
    }
    // An agent does not lure for us from the force he was planted by.
    if (target.force != NO_FORCE && recruiter.agentOf == target.force) {
        return 0;
    }
    // Politics 80 and experience 30000 give a pull of 70, and 1000 gold adds 20; against a
    // resistance of 68 that is 22 percent.
    return Floored(Signed(recruiter.pull + gold / 50) - target.resistance);
}

u32 GetLureChance(u32 recruiter, u32 target, u32 gold)
{
    return GetLureChance(MeasureLureRecruiter(recruiter), MeasureLureTarget(GetOfficerForce(recruiter), target), gold);
}

bool WillLureSucceed(const LureRecruiter& recruiter, const LureTarget& target, u32 gold)
{
    return DateSeededChance(GetLureChance(recruiter, target, gold), recruiter.officer, target.officer);
}

bool WillLureSucceed(u32 recruiter, u32 target, u32 gold)
{
    // The keys are the same as in the measured version, so both give the same answer for the same
    // pair.
    return DateSeededChance(GetLureChance(recruiter, target, gold), recruiter, target);
}

u32 DoLure(u32 recruiter, u32 target, u32 gold, u32* outLeftCity)
{
    // Forces and governorship are read before anything happens, because joining changes them and
    // the hostility and costs below need the old values.
    const u32 force = GetOfficerForce(recruiter), targetForce = GetOfficerForce(target);
    const bool governor = IsOfficerGovernor(target);
    u32 outcome = LURE_REFUSED, experience = LURE_FAILED_EXPERIENCE, leftCity = NO_CITY;
    if (WillLureSucceed(recruiter, target, gold)) {
        // Gold is paid only when someone changes sides: here, or when the recruiter himself is
        // turned.
        SubForceGold(force, gold);
        const u32 city = GetOfficerCity(target);
        if (!governor) {
            JoinOfficerToForce(target, force, GetOfficerCity(recruiter), JOIN_CHANGES_SIDES);
            outcome = LURE_OFFICER_JOINED;
        } else if (ListCityOfficers(QUERY_SERVING, city, nullptr) > 1) {
            JoinOfficerToForce(target, force, GetOfficerCity(recruiter), JOIN_CHANGES_SIDES);
            outcome = LURE_GOVERNOR_JOINED;
            leftCity = city;
        } else {
            // Alone in his city: he stays, and the city comes over with him.
            ChangeCityOwner(city, force);
            // The city has already changed hands, so he joins in a city of his new force and not
            // in the recruiter's.
            JoinOfficerToForce(target, force, city, JOIN_CHANGES_SIDES);
            RedrawCityMarker(city);
            outcome = LURE_CITY_JOINED;
        }
        experience = outcome == LURE_CITY_JOINED ? LURE_CITY_EXPERIENCE : LURE_EXPERIENCE;
        RaiseForceHostility(targetForce, force, governor ? 15 : 10);
    } else if (!DateSeededChance(BACKFIRE_QUIET_CHANCE, recruiter, target)) {
        const u32 hisRuler = GetOfficerRuler(recruiter);
        // Rulers, governors, planted agents and those who cannot be lured are not tried, and the
        // outcome stays LURE_REFUSED.
        const bool immune = IsOfficerRuler(recruiter) || IsOfficerGovernor(recruiter) ||
                            IsOfficerPlantedAgent(recruiter) ||
                            !CanBeLured(recruiter, hisRuler, GetOfficerLoyalty(recruiter));
        if (!immune) {
            const i32 pull = Signed(GetOfficerCharisma(GetOfficerRuler(target)) + GetOfficerPolitics(target));
            // A ruler's charisma of 80 and the target's politics of 70 pull with 150. Loyalty 60,
            // distance 40 and faithfulness 4 hold with 60 + 35 + 24 = 119, which leaves 31
            // percent.
            const i32 hold = Signed(GetOfficerLoyalty(recruiter)) +
                             std::max(75 - Signed(GetCompatibilityDistance(recruiter, hisRuler)), 0) +
                             6 * Signed(GetOfficerFaithfulness(recruiter));
            if (DateSeededChance(Floored(pull - hold), target, recruiter)) {
                SubForceGold(force, gold);
                JoinOfficerToForce(recruiter, targetForce, GetOfficerCity(target), JOIN_CHANGES_SIDES);
                AddOfficerExperience(target, TURNED_TARGET_EXPERIENCE);
                // The direction is reversed compared with the other cases, since here the
                // recruiter's old force has lost a man.
                RaiseForceHostility(force, targetForce, 10);
                outcome = LURE_RECRUITER_TURNED;
            } else {
                outcome = LURE_REPORTED;
            }
        }
    }
    if (outcome == LURE_REPORTED || outcome == LURE_REFUSED) {
        RaiseForceHostility(targetForce, force, governor ? 8 : 5);
    }
    RewardActingOfficer(recruiter, TALENT_STAMINA, experience);
    // The saved force pays, even when the recruiter now belongs to the other side.
    SpendForceCommandPoints(force, 1);
    if (outLeftCity != nullptr) {
        *outLeftCity = leftCity;
    }
    return outcome;
}
