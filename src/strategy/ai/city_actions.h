#pragma once
// What a computer ruler does in each of its cities, through the same rules as a person's
// commands: duties for its officers, soldiers shared out, training, calming the people and
// rewards. Each action returns nonzero when it did something.

#include "platform/support.h"

// The force's cities, most threatened first (equal threats keep ascending city order);
// NO_CITY-terminated, room for 48.
u32 AiSortCitiesByThreat(u32 force, u32* out);

// Gives the officer the one duty he scores best at (domestic when nothing scores above 99): in
// the first month of the year every officer, otherwise only one with no duty or the special one.
void AiAssignManagerDuty(u32 officer);

// The city's officers pool their soldiers with the reserve and the best of them take it back
// up to their maximum. gate 0, or an empty reserve: nothing.
u32 AiDistributeSoldiers(u32 city, u32 gate);

// Officers leave a city that can spare them for a needy city of the force, for one unowned
// city a turn when the force is ready for war, or for the staging city; a crowded city thins
// out towards its emptiest connected city. Nothing moves where there is no destination.
u32 AiMoveOfficers(u32 force, u32 city);
// The first unowned city the city's officers can reach through their own cities, or NO_CITY.
u32 AiFindUnownedNeighbour(u32 city);

// Raises soldiers where the officers have room the reserve does not cover (paid when the people
// need it or gold abounds, else conscripted); a reserve beyond the room goes to the force's
// threatened cities with room, the roomiest first. *outRoom: the officers' room (left as it is
// without command points).
u32 AiRaiseSoldiers(u32 force, u32 city, u32* outRoom);

// The governor, every officer's duty, and at the hardest level an elite leader's military manager.
u32 AiCityPersonnel(u32 force, u32 city);

u32 AiSearch(u32 force, u32 city);
u32 AiDevelop(u32 force, u32 city);
u32 AiTrain(u32 force, u32 city);
u32 AiCalmPeople(u32 force, u32 city);

// How well the officer would serve as an agent in the target city: 0 for a kinsman of his ruler
// or an officer too able to pass unnoticed, else his war over the distance.
u32 RateAgent(u32 officer, u32 target);
// The best-rated agent candidate who is not noticed is planted in the target city.
u32 AiSendAgent(u32 force, u32 target);
// While the army rests: a revolt stirred up in the target city, or one of its officers swayed.
u32 AiPlotTarget(u32 force, u32 city, u32 target);

// One plot against a city of another force: incitement against a person's city, sabotage
// against a hated neighbour, or a rumour.
u32 AiPlotForeign(u32 force, u32 city);

// The most able officer within reach that a personnel manager can win: a free officer who would
// join (unless personsOnly), or another force's officer lured with gold (with personsOnly, only
// a person's). Returns 0 whatever happened, as nobody relies on it.
u32 AiRecruitOfficers(u32 force, u32 city, bool personsOnly);
// Tests have each reuse of a city's lure candidates within a turn listed afresh and compared:
// a mismatch is reported as a world id fault.
void SetLureCandidateCheck(bool on);

// Items the person is known by: the computer gives them to him first and never takes them away.
bool IsSignatureItem(u32 officer, u32 item);

// The ruler's items go to their signature owners, then to officers without an item; governors,
// counsellors and titled officers are rewarded in that order while gold and command points last.
u32 AiManageItemsAndRewards(u32 force);

// Rewards the listed officers (NO_OFFICER-terminated) whose loyalty falls short, in order, while
// the force has command points and gold above its reserve. 0 when it had to stop.
u32 AiRewardOfficers(const u32* officers);
