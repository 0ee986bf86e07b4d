#pragma once
// Forces 1..21 (a ruler with his officers and cities), their caps and effective fame, the
// technologies, joint operations and joint development, the relation matrix between forces
// (alliances, borders, unrepaid aid), force colours, and clearing or destroying a force.

#include <cstddef>

#include "platform/support.h"
#include "world/ids.h"

struct DiskFile;

inline constexpr u32 MAX_FORCES = 21;
using ForceIdList = IdList<MAX_FORCES, NO_FORCE>;
inline constexpr std::size_t FORCE_STATE_SIZE = 77;
inline constexpr std::size_t FORCE_TABLE_SIZE = FORCE_STATE_SIZE * MAX_FORCES;  // 1,617

inline constexpr u32 TECH_CHARIOTS = 1;
inline constexpr u32 TECH_ARMOUR = 2;
inline constexpr u32 TECH_CROSSBOWS = 3;
inline constexpr u32 TECH_HEAVY_CAVALRY = 4;
inline constexpr u32 TECH_TOWER_SHIPS = 5;
inline constexpr u32 TECH_CATAPULTS = 6;

// flags
inline constexpr u16 FORCE_JOINT_OPERATION_MONTHS_MASK = 0x0003;
inline constexpr u16 FORCE_FLAG_EMPEROR = 0x0004;
inline constexpr u16 FORCE_FLAG_SUCCESSION_MARK = 0x0008;  // cleared by a successor, read by nothing
inline constexpr u16 FORCE_PAYMENT_KIND_MASK = 0x0030;
inline constexpr u16 FORCE_TECHNOLOGIES_MASK = 0x0FC0;
inline constexpr u16 FORCE_JOINT_TECHNOLOGY_MASK = 0x7000;
inline constexpr u16 FORCE_JOINT_DEVELOPMENT_MONTHS_MASK = 0x003F;

inline constexpr u32 PAYMENT_GOLD = 0;
inline constexpr u32 PAYMENT_FOOD = 1;
inline constexpr u32 PAYMENT_ITEM = 2;

inline constexpr u32 FORCE_STORE_CAP = 3000000;
inline constexpr u32 FAME_CAP = 1000;
inline constexpr u32 HOSTILITY_CAP = 100;
inline constexpr u32 HOSTILITY_ARCH_ENEMY = 80;
inline constexpr u32 HOSTILITY_CLEAR_ENEMY = 30;

// Relation byte [21a + b]
inline constexpr u8 RELATION_ALLIANCE_MONTHS = 0x3F;
inline constexpr u8 RELATION_BORDERING = 0x40;
inline constexpr u8 RELATION_AID_GIVEN = 0x80;

inline constexpr u32 FORCE_COLOUR_COUNT = 24;  // plus the entry for no force
inline constexpr u32 NO_FORCE_COLOUR = FORCE_COLOUR_COUNT;

// The force's goal for the year, judged and renewed by the yearly council.
struct __attribute__((packed)) YearlyGoal {
    i16 kind;  // -1 none
    i16 city;
    i16 force;
    i16 person;
    i16 amount;
    i16 valueIndex;
    i16 flags;  // 1 void, 2 done, 4 started
};
static_assert(sizeof(YearlyGoal) == 14);
inline constexpr i16 GOAL_FLAG_VOID = 1;

struct __attribute__((packed)) ForceState {
    u16 ruler;  // 0xFFFF: empty slot
    u16 troopStrength;
    u16 jointOperationPayment;
    u16 flags;
    u16 jointDevelopment;
    u16 fame;
    u16 advisor;
    u32 gold;
    u32 food;
    u8 firstCity;
    u8 reserved23;
    u8 archEnemy;
    u8 hostility[21];  // toward force i at entry i - 1
    u8 jointOperationPartner;
    u8 jointOperationTargetCity;
    u8 jointOperationTargetForce;
    u8 reserved49;
    u8 jointDevelopmentPartner;
    u8 commandPoints;
    u8 commissionCity;
    YearlyGoal yearlyGoal;
    u16 warsWon;
    u16 warsLost;
    u8 reserved71[6];
};
static_assert(sizeof(ForceState) == FORCE_STATE_SIZE);
static_assert(offsetof(ForceState, gold) == 14);
static_assert(offsetof(ForceState, hostility) == 25);
static_assert(offsetof(ForceState, jointOperationPartner) == 46);
static_assert(offsetof(ForceState, yearlyGoal) == 53);
static_assert(offsetof(ForceState, warsWon) == 67);

struct ForceColour {
    u8 evenRow[4];
    u8 oddRow[4];
};
static_assert(sizeof(ForceColour) == 8);

extern ForceState (&g_forces)[MAX_FORCES];  // in g_world (world/world.h)
extern u8* const g_forceRelations;  // 463 bytes inside g_gameState
extern const ForceColour g_forceColours[FORCE_COLOUR_COUNT + 1];

// Every slot empty.
void ResetForces();

// Force 1..21; any other id gets a zeroed scratch record that is never saved.
ForceState* GetForceState(u32 force);
bool IsForceIdValid(u32 force);

// ---- fields ---------------------------------------------------------------------------------

u32 GetForceRuler(u32 force);  // 0xFFFF for 255
void SetForceRuler(u32 force, u32 officer);
bool IsForceSlotEmpty(u32 force);
void SetForceTroopStrength(u32 force, u32 strength);
u32 GetJointOperationPayment(u32 force);
void SetJointOperationPayment(u32 force, u32 amount);
bool TestForceFlags(u32 force, u32 mask);
void SetForceFlags(u32 force, u32 mask);
void ClearForceFlags(u32 force, u32 mask);
u32 GetJointOperationMonths(u32 force);
void SetJointOperationMonths(u32 force, u32 months);
u32 CountDownJointOperation(u32 force);
bool HasForceEmperorTitle(u32 force);
void SetForceEmperorTitle(u32 force);
u32 GetJointOperationPaymentKind(u32 force);
void SetJointOperationPaymentKind(u32 force, u32 kind);
bool HasForceTechnology(u32 force, u32 technology);  // false outside 1..6
void GiveForceTechnology(u32 force, u32 technology);
u32 GetJointDevelopmentTechnology(u32 force);
void SetJointDevelopmentTechnology(u32 force, u32 technology);
u32 GetJointDevelopmentMonthsLeft(u32 force);
void SetJointDevelopmentMonthsLeft(u32 force, u32 months);
u32 CountDownJointDevelopment(u32 force);

u32 GetForceStoredFame(u32 force);
void SetForceStoredFame(u32 force, u32 fame);
u32 AddForceFame(u32 force, u32 n);
u32 SubForceFame(u32 force, u32 n);
u32 GetForceFame(u32 force);  // effective fame, 0..1000

u32 GetForceAdvisor(u32 force);  // 0xFFFF for 255
void SetForceAdvisor(u32 force, u32 officer);
u32 GetAvailableForceAdvisor(u32 force);

u32 GetForceGold(u32 force);
void SetForceGold(u32 force, u32 gold);
u32 AddForceGold(u32 force, u32 n);
u32 SubForceGold(u32 force, u32 n);
u32 GetForceFood(u32 force);
void SetForceFood(u32 force, u32 food);
u32 AddForceFood(u32 force, u32 n);
u32 SubForceFood(u32 force, u32 n);
u32 GetForceStore(u32 force, u32 kind);  // 0 gold, 1 food
u32 GetForceStoreCap(u32 kind);

u32 GetForceFirstCity(u32 force);
u8* GetForceCityChainAddress(u32 force);

u32 GetForceArchEnemy(u32 force);
void SetForceArchEnemy(u32 force, u32 other);
u32 GetForceHostility(u32 force, u32 other);
// 80 or more makes the other the arch-enemy; 30 or less leaves the force without one.
void SetForceHostility(u32 force, u32 other, u32 value);
u32 RaiseForceHostility(u32 force, u32 other, u32 n);
u32 LowerForceHostility(u32 force, u32 other, u32 n);

u32 GetJointOperationPartner(u32 force);
void SetJointOperationPartner(u32 force, u32 partner);
u32 GetJointOperationTargetCity(u32 force);
void SetJointOperationTargetCity(u32 force, u32 city);
u32 GetJointOperationTargetForce(u32 force);
void SetJointOperationTargetForce(u32 force, u32 target);
void ClearJointOperation(u32 force);
u32 GetJointDevelopmentPartner(u32 force);
void SetJointDevelopmentPartner(u32 force, u32 partner);

u32 GetForceCommandPoints(u32 force);
void SetForceCommandPoints(u32 force, u32 points);
u32 SpendForceCommandPoints(u32 force, u32 n);
bool CheckForceCommandPoints(u32 force);  // tells message 18029 when none is left

u32 GetForceCommissionCity(u32 force);
void SetForceCommissionCity(u32 force, u32 city);

void SetForceYearlyGoal(u32 force, const YearlyGoal& goal);
YearlyGoal GetForceYearlyGoal(u32 force);
void ResetForceYearlyGoal(u32 force);  // also zeroes wars won and lost

u32 GetForceWarsWon(u32 force);
void SetForceWarsWon(u32 force, u32 n);
u32 IncrementForceWarsWon(u32 force);
u32 GetForceWarsLost(u32 force);
void SetForceWarsLost(u32 force, u32 n);
u32 IncrementForceWarsLost(u32 force);

// ---- relations ------------------------------------------------------------------------------

void SetForceRelationField(u32 a, u32 b, u32 value, u32 mask);  // both ways
u32 GetForceRelationField(u32 a, u32 b, u32 mask);
u32 GetAllianceMonths(u32 a, u32 b);  // 0 when either is 255
bool AreForcesAllied(u32 a, u32 b);
// Both ways; an alliance that begins or ends rebuilds the city routes.
void SetAllianceMonths(u32 a, u32 b, u32 months);
void CountDownAlliance(u32 a, u32 b);
void SetForcesBordering(u32 a, u32 b, u32 flag);
u32 AreForcesBordering(u32 a, u32 b);  // 0 or 1
u32 HasGivenAid(u32 giver, u32 receiver);  // 0 or 128
void MarkAidGiven(u32 giver, u32 receiver);
void ClearAidGiven(u32 giver, u32 receiver);
bool DoesForceBorderCity(u32 force, u32 city);
bool CanForceReachEnemyCity(u32 force, u32 city);

// ---- lookups --------------------------------------------------------------------------------

bool IsPlayerForce(u32 force);
u32 GetForceRulerCity(u32 force);  // 255 unless the ruler stays in a city of his force
const char* GetForceRulerName(u32 force);  // the dash for an empty slot
const ForceColour* GetForceColours(u32 force);
u32 FindForceOfficerWithTitle(u32 force, u32 title);
u32 GetForceSoldiers(u32 force);
u32 GetForceOfficerCount(u32 force);
void ShuffleIdsFixed(u32* ids, u32 n);

// ---- clearing and destroying ----------------------------------------------------------------

void ReleaseForceCities(u32 force);
void FreeForceTravellers(u32 force);
void RecallForceAgents(u32 force);
void EndForceTechnologiesAndJointDevelopment(u32 force);
// Clears the slot; hostility, arch-enemy, stored fame and the reserved bytes stay.
void DissolveForce(u32 force);
// Destroys a force in play; may end the program. Returns the number of living forces.
u32 EliminateForce(u32 force);
// The submitter passes whole to the receiver: its ruler's items, its gold and food, its living
// officers (each where he is, with a loyalty by compatibility and hostility) and its cities,
// whose governors keep their posts; then the submitter is eliminated.
void AnnexForce(u32 receiver, u32 submitter);

// ---- record images --------------------------------------------------------------------------

bool EncodeForceTable(u8* out, std::size_t capacity);
bool DecodeForceTable(const u8* image, std::size_t size);
bool ReadForceTable(DiskFile* file);
bool WriteForceTable(DiskFile* file);
bool LoadForceRecords(const u8* image, std::size_t size, u32 first, u32 count);
