#pragma once
// The events of every month start, before the per-force, quarterly, yearly and historical
// events: the food market, the cities' recovery and growth and their revolt countdowns,
// officers leaving and joining forces, healers, the officers' own monthly pass, the uncovering
// of planted agents, the countdowns of joint operations, joint developments and alliances, free
// officers seizing an empty city, found items and the merchant, the people's petitions for a
// governor, the tournament, the January clear of last year's disaster marks, the command points
// and the pull of a force's fame on its officers and people.
//
// A person is told only about his own force; a computer force gets the same effects silently.

#include "platform/support.h"

inline constexpr u32 TECHNOLOGY_NAME_COUNT = 6;
// The technology's name by number 1..6; "" for any other number.
const char* GetTechnologyName(u32 technology);

// Growth of a city value by the table k / m (value index 2..5); 0 for any other index.
struct CityGrowthRow {
    u32 valueIndex;
    u32 k;
    u32 m;
};
extern const CityGrowthRow g_cityGrowthTable[4];
u32 CalcCityGrowth(u32 city, const CityGrowthRow& row);

// All eighteen in order.
void RunMonthlyEvents();

void UpdateMarketRates();
void RunCityMonthlyPass();
void RunSpecialPersonDepartures();
void RunDisloyalDepartures();
void RunFreeOfficerJoining();
void RunHealers();
void RunAgentDetection();
void RunJointOperationCountdown();
void RunJointDevelopment();
void RunAllianceCountdown();
void RunFreeOfficerRebellion();
void RunItemFinds();
void RunPetitions();
void ClearYearlyDisasterFlags();
void SetMonthlyCommandPoints();
void RunFameDrift();

// ---- pieces shared with the officers' pass and the quarterly events ------------------------

// A force id 1..21 whose slot holds a force.
bool IsLivingForce(u32 force);
// The first empty force slot, NO_FORCE when all 21 are taken.
u32 FirstFreeForceSlot();

// A special person leaves force F for a city of another force when there is one.
void SpecialPersonLeaves(u32 officer, u32 force);
// The city an officer leaving `force` goes to: any city, one of another force by preference.
u32 PickDepartureCity(u32 force);
bool WantsToJoin(u32 officer, u32 force);
// The person is asked (player force) or the force decides; true when the officer joined.
bool OfferOfficerToForce(u32 officer, u32 force);
u32 AgentJoinChance(u32 officer, u32 force);
// A planted agent goes back to his secret force in the city of its ruler: from the free list
// (text choice 0: 20005, 1: 20002, 2: 20003 told to a person) or from the serving list.
void ReturnAgentHome(u32 officer, u32 textChoice);
void ExposedAgentFlees(u32 officer);
// A planted agent's soldiers go back to his city's reserve and he serves his secret force in the
// city of its ruler, with 100 experience. False, and he stops being an agent, when that force or
// its ruler's city is gone.
bool BringAgentHome(u32 officer);
void SeizeCity(u32 leader, u32 city, u32 slot);
// NO_ITEM when no item is free (items 0..30, with the seal 0..31).
u32 PickFreeItem(bool withSeal);
bool FindItemForForce();  // true when an item was handed out
void OfferMerchantItem();
void PetitionForGovernor(u32 city);

// Command points of a force of fame f: f x f / 100,000 + 5.
u32 CalcCommandPoints(u32 fame);
// The monthly chance in percent that a special person leaves a force of fame f: 17 - f / 70.
u32 CalcSpecialPersonDepartureChance(u32 fame);
