#pragma once
// The computer ruler's picture of its situation: every city's and force's strength, the threat
// to each own city and the help it can get, the hostile cities in reach with the strength that
// can be brought against them, and the gold and food the force keeps back. Rebuilt for the
// acting force at each assessment and dropped at the end of its turn; nothing here is saved.

#include "platform/support.h"

inline constexpr u32 AI_WORKSPACE_SLOTS = 367;

// Slot layout of the workspace: the per-city fields take city 1..47 added to their base, the
// force strengths force 1..21; slot 0 of each range stays unused.
inline constexpr u32 AI_FORCE_STRENGTH = 0;
inline constexpr u32 AI_CITY_STRENGTH = 22;  // + city
inline constexpr u32 AI_CITY_MARGIN = 70;
inline constexpr u32 AI_TOTAL_MARGIN = 118;
inline constexpr u32 AI_AVAILABLE_STRENGTH = 119;
inline constexpr u32 AI_THREAT = 167;
inline constexpr u32 AI_SOLDIER_ROOM = 215;
inline constexpr u32 AI_TARGET_CITY = 263;
inline constexpr u32 AI_STAGING_CITY = 264;
inline constexpr u32 AI_DEFENDING_ALLY = 265;
inline constexpr u32 AI_ATTACKING_ALLY = 313;
inline constexpr u32 AI_FOOD_SHORTAGE = 361;
inline constexpr u32 AI_EXPANDED_THIS_TURN = 362;
inline constexpr u32 AI_ARMY_TIRED = 363;
inline constexpr u32 AI_DIPLOMAT_COUNT = 364;
inline constexpr u32 AI_GOLD_RESERVE = 365;
inline constexpr u32 AI_FOOD_RESERVE = 366;

struct AiWorkspace {
    i32 slots[AI_WORKSPACE_SLOTS];
};

// nullptr outside a computer turn.
extern AiWorkspace* g_aiWorkspace;
// The score a war target must reach; shared by every computer force, not saved.
extern i32 g_aiTension;
inline constexpr i32 AI_TENSION_START = 2500;
// After a computer strategy phase: a war started raises the tension, a peaceful phase lowers it
// the faster the easier the level and the fewer the forces.
void UpdateAiTension(bool startedWar);

void AssessMilitarySituation();  // for g_currentForce
void FreeAiWorkspace();
// As at program start: no workspace, the tension at its start value.
void ResetAiRulers();

// 0 (or NO_CITY for the cities) when no assessment is held or the id is out of range.
i32 GetAiForceStrength(u32 force);
i32 GetAiCityStrength(u32 city);
i32 GetAiCityMargin(u32 city);
i32 GetAiTotalMargin();
i32 GetAiAvailableStrength(u32 city);
i32 GetAiThreat(u32 city);
i32 GetAiSoldierRoom(u32 city);
u32 GetAiTargetCity();
u32 GetAiStagingCity();
u32 GetAiDefendingAlly(u32 city);
u32 GetAiAttackingAlly(u32 city);
i32 GetAiGoldReserve();
i32 GetAiFoodReserve();
// The reserves as amounts of gold and food, never below 0.
u32 AiGoldReserve();
u32 AiFoodReserve();

// The strength of a city's officers as the computer rates them for planning.
u32 RateAiCityStrength(u32 city);
// Tests have what the assessment keeps for later (the officers' ratings, the hostile cities)
// worked out afresh at each reuse and compared: a mismatch is reported as a world id fault.
void SetAssessmentCheck(bool on);
// The hostile cities in reach of the force, as its assessment in this turn found them (listed
// afresh when the turn's assessment was another force's); NO_CITY-terminated.
u32 ListAiHostileCities(u32 force, u32* out);

// The people's loyalty the force's ruler expects.
u32 GetAiLoyaltyTarget(u32 force);
// Whether the computer dares a plot or lure against the city this time.
bool AiRollAgainstOwner(u32 city);
bool IsElitePerson(u32 officer);
bool HasEliteLeadership(u32 force);

// How attractive the city t is as a war target for force a, given the attack and defence.
u32 AiTargetScore(u32 force, u32 target, u32 attack, u32 defence);
// Whether the force may start a war against t (NO_CITY: any war at all).
bool AiReadyForWar(u32 force, u32 target);
// The first months of a game, in which no computer force goes to war.
bool IsAiTooEarlyForWar();
