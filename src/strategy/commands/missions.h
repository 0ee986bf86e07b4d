#pragma once
// The special duty's missions as rules on the world: planting an agent, a journey, food traded
// at a market and an inspection tour with its local situations. The draws are date-seeded by
// the officer, so they hold all month.

#include "platform/support.h"

inline constexpr u32 AGENT_STAMINA = 40;
inline constexpr u32 JOURNEY_STAMINA = 80;
inline constexpr u32 TRADE_STAMINA = 20;
inline constexpr u32 INSPECTION_STAMINA = 30;
inline constexpr u32 JOURNEY_MONTHS = 12;
inline constexpr u32 MARKET_MAX_FOOD = 50000;

enum MissionItem : u32 {
    MISSION_AGENT = 0,
    MISSION_JOURNEY = 1,
    MISSION_MARKET = 2,
    MISSION_INSPECTION = 3,
};

// ---- agents and journeys --------------------------------------------------------------------

// Special-duty officers with stamina (COMMAND_SHOW_UNAVAILABLE: the tired marked, not left out)
// who have not acted, hold no rule and no governorship, and are wholly loyal. NO_OFFICER-terminated.
u32 ListAgentCandidatesInCity(u32 city, u32 minStamina, u32* out);
// The force's cities with an agent candidate (NO_CITY-terminated); the count.
u32 ListAgentCities(u32 force, bool showTired, u32* out);
// Cities of other forces reachable from one of the cities (NO_CITY-terminated).
u32 ListAgentTargets(u32 force, const u32* cities, u32* out);
// The candidates of those cities that can reach the target.
u32 ListAgentCandidates(u32 target, const u32* cities, bool showTired, u32* out);
// A famous or able officer is noticed: 0 from 125 x his best ability or a fame of 12000.
u32 AgentPercent(u32 officer);
bool AgentChance(u32 officer);

enum AgentOutcome : u32 {
    AGENT_PLANTED = 0,
    AGENT_FAILED = 1,
    AGENT_DEFECTED_THERE = 2,  // another force's agent went over to it in the target city
    AGENT_DEFECTED_HOME = 3,  // ... to his secret master's city
};
u32 DoPlantAgent(u32 fromCity, u32 targetCity, u32 officer);

u32 ListJourneyCandidates(u32 force, bool showTired, u32* out);
enum JourneyOutcome : u32 {
    JOURNEY_SET_OUT = 0,
    JOURNEY_AGENT_WENT_HOME = 1,
};
u32 SendOnJourney(u32 officer);

// ---- the market -----------------------------------------------------------------------------

// The force's cities with a merchant (NO_CITY-terminated).
u32 ListMarketCities(u32 force, u32* out);
u32 ListTraders(const u32* cities, bool showTired, u32* out);
// The refusal message of a sale or a purchase now, 0 when it can be made.
u32 CheckSellFood(u32 force);
u32 CheckBuyFood(u32 force);
void GetSellLimits(u32 force, u32* outMax, u32* outMin);
void GetBuyLimits(u32 force, u32* outMax, u32* outMin);
// Gold for food at the sell rate, rounded down; the reward and the command point with reward.
void DoSellFood(u32 force, u32 officer, u32 food, bool reward);
// Food for gold at the buy rate, the gold rounded up.
void DoBuyFood(u32 force, u32 officer, u32 food, bool reward);

// ---- inspection tours -----------------------------------------------------------------------

enum InspectionSituation : u32 {
    INSPECT_LOCUSTS = 0,
    INSPECT_PLAGUE = 1,
    INSPECT_BAD_HARVEST = 2,
    INSPECT_FLOOD = 3,
    INSPECT_HARVEST_FESTIVAL = 4,
    INSPECT_BANDITS = 5,
    INSPECT_VOLUNTEERS = 6,
    INSPECT_ALMS = 7,
    INSPECT_PETITION = 8,
};

// The force's cities not inspected this month with an officer for it (NO_CITY-terminated).
u32 ListInspectionCities(u32 force, u32* out);
u32 ListInspectors(u32 city, bool showTired, u32* out);
InspectionSituation ChooseInspectionSituation(u32 city, u32 officer);

// What a situation came to: the experience bonus, whether it ended well (the sound) and the
// reply that closes it (with its number) and what follows, 0 for none.
struct InspectionOutcome {
    u32 bonus = 0;
    bool success = true;
    u32 message = 0;
    u32 amount = 0;
    u32 followUp = 0;  // the message shown after it, 0 for none
};

enum ReliefChoice : u32 { RELIEF_GOLD = 0, RELIEF_FOOD, RELIEF_FLOOD_CONTROL, RELIEF_ENCOURAGE };
u32 ReliefGold(u32 city);  // 60 x the root of the population
u32 ReliefFood(u32 city);  // 250 x the root of the population
InspectionOutcome DoDisasterRelief(u32 city, u32 officer, u32 situation, u32 choice);

enum FestivalChoice : u32 { FESTIVAL_END = 0, FESTIVAL_JOIN, FESTIVAL_WATCH };
InspectionOutcome DoHarvestFestival(u32 city, u32 officer, u32 choice);

enum BanditChoice : u32 { BANDITS_NEGOTIATE = 0, BANDITS_SUBDUE, BANDITS_IGNORE, BANDITS_PAY };
inline constexpr u32 BANDIT_PAYMENT = 1000;
InspectionOutcome DoBandits(u32 city, u32 officer, u32 choice);

InspectionOutcome DoVolunteers(u32 city, u32 officer, bool accept);

// Whether the poor ask for food (else gold).
bool AlmsAskFood(u32 officer);
// amount 0: ignored.
InspectionOutcome DoAlms(u32 city, u32 officer, bool food, u32 amount);

// Whether the petitioners ask for food at all.
bool PetitionAsksFood(u32 city, u32 officer);
// give false: refused; outcome.message 36084 when the people's loyalty rose.
InspectionOutcome DoPetition(u32 city, u32 officer, bool give, u32 amount);

// The tour's end: the officer's reward with the bonus, the command point, the inspected mark.
void FinishInspection(u32 city, u32 officer, u32 bonus);
