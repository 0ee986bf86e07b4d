#pragma once
// Military preparation: conscription, paid recruitment, training and the emergency levy. The
// rules change the world only; the computer rulers call them with their own choices and the
// person's dialogs call them after the choosers.

#include "platform/support.h"

inline constexpr u32 RECRUIT_MIN_POPULATION = 500;  // hundreds
inline constexpr u32 RECRUIT_MAX_SOLDIERS = 50000;
inline constexpr u32 RECRUIT_STAMINA = 30;
inline constexpr u32 RECRUIT_EXPERIENCE = 200;
inline constexpr u32 PAID_RECRUIT_MAX_GOLD = 2000;
inline constexpr u32 PAID_RECRUIT_MIN_SOLDIERS = 100;
inline constexpr u32 TRAINING_STAMINA = 30;
inline constexpr u32 TRAINING_EXPERIENCE = 200;
inline constexpr u32 LEVY_STAMINA = 40;
inline constexpr u32 LEVY_EXPERIENCE = 250;
inline constexpr u32 LEVY_MIN_VALUE = 100;

// Whether soldiers may be raised in the city this month: none raised yet, population and a
// reserve below its cap (the officers and stores are asked separately).
bool CanCityRaiseSoldiers(u32 city);

// The number of serving officers of the city below their soldier maximum; *outRoom their total
// room. *outMax: for conscription the most soldiers the city and the force's stores allow (its
// whole cost payable), for paid recruitment the most gold that may be offered; 0 when the city
// or the stores do not allow it.
u32 GetRecruitLimits(u32 city, bool paid, u32* outMax, u32* outRoom);

// The cost of conscripting n soldiers.
u32 GetConscriptionGoldCost(u32 n);
u32 GetConscriptionFoodCost(u32 n);

// n soldiers join the city's reserve for their cost in gold, food, population and the people's
// loyalty; the officer acts, the force spends a command point and loses fame.
void DoConscription(u32 force, u32 city, u32 officer, u32 soldiers);

// The soldiers `gold` would buy through the officer (date-seeded: the same all month).
u32 ComputePaidRecruits(u32 force, u32 officer, u32 gold);
// The recruits for the gold: fewer than 100 cost nothing but the officer's act and the command
// point. Returns the soldiers that joined (0 when too few came).
u32 DoPaidRecruitment(u32 force, u32 city, u32 officer, u32 gold);

// Serving officers of the city with soldiers whose training is below 100 (NO_OFFICER-terminated).
u32 ListTrainableOfficers(u32 city, u32* out);
// Every such officer gains training and morale by his own war and the trainer's.
void DoTraining(u32 city, u32 trainer);

struct LevyYield {
    u32 gold = 0;
    u32 food = 0;
};
// Whether the city's commerce or agriculture can bear a levy (the month's mark not asked).
bool CanCityBeLevied(u32 city);
// Gold from commerce and food from agriculture, at the cost of both and of the people's
// loyalty and the force's fame.
LevyYield DoEmergencyLevy(u32 city, u32 officer);

// The person's commands (1 when carried out): conscription (paid 0) or paid recruitment (1),
// training and the levy; RunMilitaryCommand (strategy/commands.h) dispatches the group's items.
u32 RunRecruitCommand(u32 paid);
u32 RunTrainingCommand();
u32 RunEmergencyLevyCommand();
