#pragma once
// Search for talent, recruiting free officers and luring other forces' officers: the chances
// and the outcomes as rules on the world. Every chance is date-seeded by the people involved,
// so asking again in the same month gives the same answer (the advisor's prediction relies on
// it).

#include "platform/support.h"
#include "world/ids.h"

inline constexpr u32 TALENT_STAMINA = 30;

enum SearchOutcome : u32 {
    SEARCH_NOTHING = 0,
    SEARCH_FOUND = 1,
    SEARCH_JOINED = 2,
};

// The undiscovered officer of the city the officer would find this month, or NO_OFFICER.
u32 FindTalent(u32 city, u32 officer);
// Whether the found officer would join the searcher's force.
bool WillFoundOfficerJoin(u32 searcher, u32 found);
// The search: a found officer is discovered (free in the city) and may join the searcher's
// force in the searcher's city. *outFound (when given): the found officer or NO_OFFICER.
u32 DoSearchForTalent(u32 city, u32 officer, u32* outFound = nullptr);

bool WillFreeOfficerJoin(u32 recruiter, u32 officer);
// True when he joined the recruiter's force in the recruiter's city.
bool DoRecruitFreeOfficer(u32 recruiter, u32 officer);

// Whether an officer of the given loyalty could be drawn away from the ruler at all.
bool CanBeLured(u32 officer, u32 ruler, u32 loyalty);
// The chance in percent that the lure succeeds (before the date-seeded draw).
u32 GetLureChance(u32 recruiter, u32 target, u32 gold);
bool WillLureSucceed(u32 recruiter, u32 target, u32 gold);
// The target's side of a lure by one force, measured once when many of its recruiters weigh
// the same officer (nothing about him changes until one of them acts).
struct LureTarget {
    u32 officer = 0;
    u32 force = 0;  // the target's
    u32 fixedChance = 0;  // the chance whatever the recruiter, when `decided`
    bool decided = false;
    i32 resistance = 0;  // his bond and his distance from the luring ruler

    bool operator==(const LureTarget&) const = default;
};
LureTarget MeasureLureTarget(u32 luringForce, u32 target);
// The recruiter's side, measured once when he weighs many officers.
struct LureRecruiter {
    u32 officer = 0;
    u32 pull = 0;  // his politics and experience
    u32 agentOf = NO_FORCE;  // the force he was planted by as an agent, NO_FORCE when none
};
LureRecruiter MeasureLureRecruiter(u32 recruiter);
u32 GetLureChance(const LureRecruiter& recruiter, const LureTarget& target, u32 gold);
bool WillLureSucceed(const LureRecruiter& recruiter, const LureTarget& target, u32 gold);

enum LureOutcome : u32 {
    LURE_CITY_JOINED = 0,  // a governor alone in his city joined, and the city with him
    LURE_GOVERNOR_JOINED = 1,  // a governor joined and moved to the recruiter's city
    LURE_OFFICER_JOINED = 2,
    LURE_REPORTED = 3,  // refused, and the other side tried to turn the recruiter in vain
    LURE_RECRUITER_TURNED = 4,  // the recruiter went over to the target's force
    LURE_REFUSED = 0xFFFF,
};
// The lure with its cost, its hostility and, on a refusal, the other side's attempt to turn
// the recruiter. The governor's former city of outcome 1 still needs a governor chosen
// (ChooseCityGovernor): *outLeftCity names it (NO_CITY otherwise).
u32 DoLure(u32 recruiter, u32 target, u32 gold, u32* outLeftCity = nullptr);

// The person's commands (1 when carried out); RunTalentCommand (strategy/commands.h)
// dispatches the group's items.
u32 RunSearchCommand();
u32 RunRecruitOrLureCommand();
