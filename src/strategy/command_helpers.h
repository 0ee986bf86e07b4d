#pragma once
// What the strategic commands, the march, the war's aftermath and the computer rulers share:
// who may carry a command out, the acting officer's reward, the advisor's opinion and remark,
// strength ratings for planning, route lengths, march days, the side an army approaches from,
// the cities in reach for attack and for help, and an officer's best formation. None of them
// shows anything.

#include "platform/support.h"
#include "world/ids.h"

// ---- officers who may carry out a command ---------------------------------------------------

// Set on minStamina: an officer short of stamina is still listed, with the list-unavailable
// mark (the officer list shows him and refuses him).
inline constexpr u32 COMMAND_SHOW_UNAVAILABLE = 0x8000;

// The stamina each command asks of its officers is its rule's own (PLOT_STAMINA,
// TRANSFER_STAMINA, ... in strategy/commands/).
inline constexpr u32 COMMAND_DUTIES_ANY = 0x3F;  // the transfer takes anyone with a duty

using OfficerFilter = bool (*)(u32 officer);

// Serving officers (ruler, counsellors, ordinary officers, governor, title holders) who have not
// acted this month, pass the filter (nullptr: everyone), hold one of the duties of dutyMask and
// have minStamina (bit 15 not counted). The mark is cleared on every serving officer looked at.
// out (optional, room for 401) is NO_OFFICER-terminated; the count is returned.
u32 ListCityOfficersForCommand(u32 city, u32 minStamina, u32 dutyMask, OfficerFilter filter, u32* out);
u32 ListCityCommandOfficers(u32 city, u32 minStamina, u32 dutyMask, u32* out);
u32 ListForceOfficersForCommand(u32 force, u32 minStamina, u32 dutyMask, OfficerFilter filter, u32* out);
u32 ListForceCommandOfficers(u32 force, u32 minStamina, u32 dutyMask, u32* out);

// The officer who carried a command out: stamina spent (floor 0), acted this month, experience
// gained (cap 60000), skills learned by experience.
void RewardActingOfficer(u32 officer, u32 staminaCost, u32 experience);

// ---- the advisor ----------------------------------------------------------------------------

// How often the officer judges right, in thousandths.
u32 GetAdvisorAccuracy(u32 officer);
// The advisor's answer among `choices`: the true one, or (date-seeded by officer and key, so the
// same all month) one of the others. No officer: the true answer.
u32 GetAdvisorOpinion(u32 officer, u32 key, u32 choices, u32 trueAnswer);
// The two-choice case: 1 success, 0 failure.
u32 PredictSuccess(u32 officer, u32 key, u32 trueAnswer);

// Message `message` with the officers [o1, o2, o3, ruler, o5] and the city [city]. Without a
// ruler given: the ruler of the city's owner, or of o3's force when the city is none or
// unowned. o1 none: no remark (nullptr). The text lies in the message buffer until the next.
const char* FormatCommandRemarkFull(u32 message, u32 city, u32 o1, u32 o2, u32 o3, u32 ruler, u32 o5);
const char* FormatCommandRemarkThree(u32 message, u32 city, u32 o1, u32 o2, u32 o3);
const char* FormatCommandRemark(u32 message, u32 city, u32 o1, u32 o2);

// ---- strength ratings -----------------------------------------------------------------------

// Planning strength; byDistance weakens it by the route to g_targetCity (none from 6 steps on),
// otherwise it is halved.
u32 RateOfficerStrength(u32 officer, bool byDistance);
u32 RateOfficerStrengthByDistance(u32 officer);
u32 RateOfficerStrengthHalved(u32 officer);
u32 RateOfficerCombatValue(u32 officer);
// RateOfficerCombatValue summed over the serving officers of every city of the force.
u32 SumForceStrength(u32 force);
using OfficerValue = u32 (*)(u32 officer);
// The officer of a NO_OFFICER-terminated list with the largest value (the first on ties; a value of
// 0 picks nobody) goes to g_queryPicks.officerMax, NO_OFFICER when nobody; the value is returned.
u32 FindOfficerWithMaxValue(const u32* officers, OfficerValue value);

// ---- routes ---------------------------------------------------------------------------------

// Steps from one city to another: through the owner's cities when both have one owner, one
// fewer from a city of the acting force, else through the owner's and allies' cities.
// DISTANCE_UNREACHABLE (0xFFFF) stays unreachable.
u32 GetRouteSteps(u32 from, u32 to);
// 5 days a step, 5 fewer (floor 0) with the forced march skill; unreachable stays 0xFFFF.
u32 GetMarchDays(u32 officer, u32 city);
// To g_targetCity; declared for the lists in strategy/entry_points.h.
u32 GetMarchDaysToWarCity(u32 officer);

inline constexpr u32 APPROACH_IN_CITY = 6;  // the officer stands in the target city
inline constexpr u32 APPROACH_NONE = 255;  // no neighbour of the target qualifies
// The neighbour slot (0..5) of the target an officer's army enters the battle from.
u32 GetApproachDirection(u32 officer, u32 target);

// ---- cities in reach (NO_CITY-terminated lists of room 48; out may be nullptr) ----------------

inline constexpr u32 ALLY_HELP_MAX_STEPS = 5;
inline constexpr u32 ANY_ALLY = NO_FORCE;

u32 ListHostileCitiesInReach(u32 force, u32* out);
u32 ListHostileForcesInReach(u32 force, u32* out);
u32 ListOwnCitiesThatCanAttack(u32 force, u32 target, u32* out);
u32 ListConnectedOwnCities(u32 city, u32* out);
// Allies' cities within 5 steps of a defended city, through its owner's cities; their steps are
// written into the type-2 matrix (GetRouteSteps reads them). ally ANY_ALLY: any ally.
u32 ListAllyCitiesInReach(u32 ally, u32 city, u32* out);
u32 ListAllyForcesInReach(u32 city, u32* out);
// The attacker's allies' cities within 5 steps of the target, directly or through the
// attacker's cities; written into the type-2 matrix as well.
u32 ListAllyCitiesForAttack(u32 attacker, u32 ally, u32 target, u32* out);
u32 ListAllyForcesForAttack(u32 attacker, u32 target, u32* out);
u32 ListHostileCitiesWithAllyHelp(u32 force, u32* out);
// Distinct owners in ascending force number; unowned cities are skipped.
u32 ListOwnersOfCities(const u32* cities, u32* out);

// ---- formations and lists -------------------------------------------------------------------

inline constexpr u32 FORMATION_SITUATION_DEFENCE = 0;
inline constexpr u32 FORMATION_SITUATION_MARCH = 2;
inline constexpr u32 FORMATION_SITUATION_BATTLE_START = 3;
// The known formation with the best score for the situation and the city's battlefield.
u32 ChooseBestFormation(u32 officer, u32 city, u32 situation);

u32 SumOfficerSoldiers(u32 count, const u32* officers);
// Copies a NO_OFFICER-terminated list with its end mark; the count is returned.
u32 CopyOfficerList(const u32* source, u32* destination);

// ---- the rules' sums ------------------------------------------------------------------------

// The rules add and take away in signed numbers and floor what they store at zero.
inline i32 Signed(u32 v) { return static_cast<i32>(v); }
inline u32 Floored(i32 v) { return v > 0 ? static_cast<u32>(v) : 0; }
