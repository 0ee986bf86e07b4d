#pragma once
// The January council of a person's force: last year's goal judged (fame won or lost), then the
// advisor and the domain managers within reach of the ruler each propose a goal for the year,
// and the person picks one in the council scene. Computer forces keep no goal.

#include <array>

#include "platform/support.h"
#include "world/forces.h"

// The seats: 0 the ruler, 1 the advisor, 2..7 the managers of military, personnel, domestic
// affairs, plots, diplomacy and the special domain.
inline constexpr u32 COUNCIL_SEATS = 8;
inline constexpr u32 COUNCIL_RULER = 0;
inline constexpr u32 COUNCIL_ADVISOR = 1;
inline constexpr u32 COUNCIL_FIRST_MANAGER = 2;
inline constexpr u32 COUNCIL_DOMAINS = 6;
inline constexpr u32 COUNCIL_NO_SEAT = 0xFFFF;
// Fewer managers within reach than this: no council.
inline constexpr u32 COUNCIL_MIN_MANAGERS = 4;

struct CouncilSeat {
    YearlyGoal goal;  // the proposal; kind none for a seat that has none
    u32 officer = NO_OFFICER;  // nobody: the seat is empty
    u32 message = 0;  // what he says with it
    u32 supports = COUNCIL_NO_SEAT;  // the seat whose proposal he backs
};

struct Council {
    u32 force = NO_FORCE;
    std::array<CouncilSeat, COUNCIL_SEATS> seats{};
};

// The goal formatted with message m for the officer o, with the values each kind names.
const char* DescribeGoal(const YearlyGoal& goal, u32 message, u32 officer);
// The message that describes a fulfilled goal of its kind.
u32 GetGoalDescriptionMessage(const YearlyGoal& goal);

// A person's force with a goal hears how the year went: the goal's fame when it was fulfilled,
// 50 fame lost when not.
void ReportYearlyGoal(u32 force);

// The ruler, the advisor and the best manager of each domain within reach of the ruler; false
// when there is no council (no advisor, the advisor cut off, fewer than four managers).
bool SeatCouncil(u32 force, Council* council);
// Each manager's proposal, or his backing of another's (none proposes: he stands alone).
void ProposeCouncilGoals(Council* council);
// The proposal of one domain 0..5 for the force; kind none when the domain has nothing to say.
// The message is the manager's line with it.
YearlyGoal ProposeDomainGoal(u32 force, u32 domain, u32 manager, u32* message);

// What a press on a speaker of the council scene does: the ruler ends the council without a
// goal, a manager's proposal is taken (both when the person confirms), the advisor opens the
// Information map. COUNCIL_NO_SEAT: the choice goes on.
inline constexpr u32 COUNCIL_ENDED_WITHOUT_GOAL = 0xFFFE;
u32 AnswerCouncilPick(const Council& council, u32 seat);
// The seat whose goal the force takes for a chosen seat: a backer stands for the seat he backs.
u32 ResolveCouncilSeat(const Council& council, u32 seat);

// The council of a person's force: the advisor asks leave to convene it, the managers propose,
// the scene gives the person's choice, and the chosen goal becomes the force's.
void HoldCouncil(u32 force);
// The council scene; the chosen seat, or COUNCIL_NO_SEAT.
u32 RunCouncilScene(const Council& council);
