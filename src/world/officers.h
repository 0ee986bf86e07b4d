#pragma once
// Officers: three parallel records per officer id 1..400 (changing state, profile, and the
// extra record of secret allegiances, stamina, battle links and marks), their accessors with
// caps and floors, effective abilities, kinship, names and the record-block images.
// Ids 401..414 are special persons with a name (401..408 also a face) but no records.

#include <cstddef>

#include "platform/support.h"
#include "world/ids.h"

struct DiskFile;

inline constexpr u32 MAX_OFFICERS = 400;
using OfficerIdList = IdList<MAX_OFFICERS, NO_OFFICER>;
inline constexpr u32 FIRST_SPECIAL_PERSON = 401;
inline constexpr u32 LAST_SPECIAL_PERSON = 414;
inline constexpr u32 LAST_SPECIAL_FACE_PERSON = 408;

inline constexpr std::size_t OFFICER_STATE_SIZE = 31;
inline constexpr std::size_t OFFICER_PROFILE_SIZE = 38;
inline constexpr std::size_t OFFICER_EXTRA_SIZE = 7;

// Statuses (bits 0-2 of stateFlags)
inline constexpr u32 OFFICER_STATUS_RULER = 0;
inline constexpr u32 OFFICER_STATUS_COUNSELLOR = 1;
inline constexpr u32 OFFICER_STATUS_ORDINARY = 2;
inline constexpr u32 OFFICER_STATUS_TRAVELLING = 3;
inline constexpr u32 OFFICER_STATUS_FREE = 4;
inline constexpr u32 OFFICER_STATUS_UNDISCOVERED = 5;
inline constexpr u32 OFFICER_STATUS_WAITING = 6;
inline constexpr u32 OFFICER_STATUS_DEAD = 7;

// stateFlags
inline constexpr u16 STATE_STATUS_MASK = 0x0007;
inline constexpr u16 STATE_LIFESPAN_MASK = 0x0038;
inline constexpr u16 STATE_FLAG_SCRIPT_MARK = 0x0040;
inline constexpr u16 STATE_FLAG_GOVERNOR = 0x0080;
inline constexpr u16 STATE_FLAG_REBELLIOUS = 0x0100;
inline constexpr u16 STATE_FLAG_ACTED = 0x0400;
inline constexpr u16 STATE_SKILL_COUNT_MASK = 0x3800;
inline constexpr u16 STATE_LINEAGE_MASK = 0xC000;

// dutiesAndCharacter
inline constexpr u8 MANAGER_MILITARY = 0x01;
inline constexpr u8 MANAGER_PERSONNEL = 0x02;
inline constexpr u8 MANAGER_DOMESTIC = 0x04;
inline constexpr u8 MANAGER_PLOT = 0x08;
inline constexpr u8 MANAGER_DIPLOMACY = 0x10;
inline constexpr u8 MANAGER_SPECIAL = 0x20;
inline constexpr u8 MANAGER_DUTIES_MASK = 0x3F;
inline constexpr u8 DUTY_CHARACTER_MASK = 0xC0;

// extraFlags
inline constexpr u16 EXTRA_INJURY_MASK = 0x0007;
inline constexpr u16 EXTRA_FLAG_PLANTED_AGENT = 0x0008;
inline constexpr u16 EXTRA_AGENT_MONTHS_MASK = 0x0070;
inline constexpr u16 EXTRA_FLAG_MARCHED = 0x0080;
inline constexpr u16 EXTRA_FLAG_SECRETLY_SWORN = 0x0100;
inline constexpr u16 EXTRA_FLAG_LIST_SELECTED = 0x0400;
inline constexpr u16 EXTRA_TRAVEL_MONTHS_MASK = 0x7800;
inline constexpr u16 EXTRA_FLAG_LIST_UNAVAILABLE = 0x8000;

// traits
inline constexpr u16 TRAIT_FAITHFULNESS_MASK = 0x000F;
inline constexpr u16 TRAIT_AMBITION_MASK = 0x00F0;
inline constexpr u16 TRAIT_CALMNESS_MASK = 0x0700;
inline constexpr u16 TRAIT_BRAVERY_MASK = 0x3800;
inline constexpr u16 TRAIT_FLAG_FEMALE = 0x4000;

// Caps of the adders
inline constexpr u32 OFFICER_FAME_CAP = 10000;
inline constexpr u32 OFFICER_EXPERIENCE_CAP = 60000;
inline constexpr u32 OFFICER_SOLDIERS_CAP = 20000;
inline constexpr u32 OFFICER_VALUE_CAP = 100;  // abilities, training, morale, loyalty, stamina
inline constexpr u32 COMPATIBILITY_CIRCLE = 150;
inline constexpr u32 SPECIAL_SKILL_COUNT = 32;
inline constexpr u32 PLANNED_SKILL_SLOTS = 6;

// The special skills, by their bit in OfficerState::skills (and their entry in GetSkillName).
enum SpecialSkill : u32 {
    SKILL_FIRE_ATTACK = 0,  // 火计
    SKILL_CONFUSION = 1,  // 混乱
    SKILL_DISCORD = 2,  // 内讧
    SKILL_AWAKENING = 3,  // 清醒
    SKILL_IMMORTAL_ARTS = 4,  // 仙术
    SKILL_ENCOURAGEMENT = 5,  // 鼓舞
    SKILL_HEALING = 6,  // 治疗
    SKILL_RAIN_PRAYER = 7,  // 祈雨
    SKILL_WEATHER_CHANGE = 8,  // 天变
    SKILL_FIRE_FIGHTING = 9,  // 灭火
    SKILL_FALLING_ROCKS = 10,  // 落石
    SKILL_DIVINATION = 11,  // 占卜
    SKILL_AMBUSH = 12,  // 伏兵
    SKILL_ILLUSION = 13,  // 幻术
    SKILL_SORCERY = 14,  // 妖术
    SKILL_RALLY = 15,  // 激励
    SKILL_FLOOD_ATTACK = 16,  // 水计
    SKILL_FIRE_ARROWS = 17,  // 火箭
    SKILL_VIGOUR = 18,  // 奋发
    SKILL_VOLLEY = 19,  // 乱射
    SKILL_SWIFT_ATTACK = 20,  // 速攻
    SKILL_RATTAN_ARMOUR = 21,  // 藤甲
    SKILL_PEERLESS = 22,  // 无双
    SKILL_LONG_ARROWS = 23,  // 远箭
    SKILL_FORCED_MARCH = 24,  // 强行
    SKILL_COMPOSURE = 25,  // 沉着
    SKILL_ARRAY = 26,  // 布阵
    SKILL_RIVER_GOD = 27,  // 水神
    SKILL_COUNTER_PLOT = 28,  // 反计
    SKILL_SANDSTORM = 29,  // 落沙
    SKILL_RETURN_FIRE = 30,  // 回射
    SKILL_MOUNTED_ARCHERY = 31,  // 骑射
};
static_assert(SKILL_MOUNTED_ARCHERY + 1 == SPECIAL_SKILL_COUNT);

struct __attribute__((packed)) OfficerState {
    u16 prevOfficer;
    u16 nextOfficer;
    u16 fame;
    u16 experience;
    u16 soldiers;
    u16 stateFlags;
    u8 war;
    u8 intelligence;
    u8 politics;
    u8 charisma;
    u8 training;
    u8 morale;
    u8 title;
    u8 loyalty;
    u8 city;
    u8 force;
    u8 dutiesAndCharacter;
    u32 heldItems;
    u32 skills;
};
static_assert(sizeof(OfficerState) == OFFICER_STATE_SIZE);
static_assert(offsetof(OfficerState, stateFlags) == 10);
static_assert(offsetof(OfficerState, title) == 18);
static_assert(offsetof(OfficerState, heldItems) == 23);

struct __attribute__((packed)) OfficerProfile {
    char name[20];
    u8 compatibility;
    u8 birth;  // year of birth - 100
    u8 kinGroup;
    u8 skillPlan;
    u8 plannedSkills[6];
    u16 personId;
    u16 parentId;
    u16 traits;
    u16 knownFormations;
};
static_assert(sizeof(OfficerProfile) == OFFICER_PROFILE_SIZE);
static_assert(offsetof(OfficerProfile, personId) == 30);

struct __attribute__((packed)) OfficerExtra {
    u8 secretForce;
    u8 formerForce;
    u8 stamina;
    u8 battleUnit;
    u8 formation;
    u16 extraFlags;
};
static_assert(sizeof(OfficerExtra) == OFFICER_EXTRA_SIZE);

// The tables live in g_world (world/world.h); these names reach them.
extern OfficerState (&g_officerStates)[MAX_OFFICERS];
extern OfficerProfile (&g_officerProfiles)[MAX_OFFICERS];
extern OfficerExtra (&g_officerExtras)[MAX_OFFICERS];
extern const OfficerExtra g_defaultOfficerExtra;  // FF FF 64 FF FF 00 00

// Every record unused (dead), every extra the default.
void ResetOfficers();
// One officer's records as an unused one's: dead, in no city and no force, of no person, his
// extra the default. Writers of new officers start from it.
void ClearOfficerRecords(u32 officer);

// Records of officer 1..400; any other id gets a zeroed scratch record that is never saved.
OfficerState* GetOfficerState(u32 officer);
OfficerProfile* GetOfficerProfile(u32 officer);
OfficerExtra* GetOfficerExtra(u32 officer);
bool IsOfficerIdValid(u32 officer);
// The record of an officer to read: the accessors the month calls most read it in place for
// officers 1..400 and leave any other id to the checked lookup, which reports it.
const OfficerState& GetOfficerStateChecked(u32 officer);
inline const OfficerState& ReadOfficerState(u32 officer)
{
    return officer - 1 < MAX_OFFICERS ? g_officerStates[officer - 1] : GetOfficerStateChecked(officer);
}

// ---- OfficerState plain fields --------------------------------------------------------------

u32 GetOfficerFame(u32 officer);
void SetOfficerFame(u32 officer, u32 v);
u32 AddOfficerFame(u32 officer, u32 n);
u32 GetOfficerExperience(u32 officer);
void SetOfficerExperience(u32 officer, u32 v);
u32 AddOfficerExperience(u32 officer, u32 n);

inline u32 GetOfficerSoldiers(u32 officer) { return ReadOfficerState(officer).soldiers; }
void SetOfficerSoldiers(u32 officer, u32 n);  // 0 also zeroes training and morale
u32 AddOfficerSoldiers(u32 officer, u32 n, u32 trainingOfAdded, u32 moraleOfAdded);
u32 RemoveOfficerSoldiers(u32 officer, u32 n);

u32 GetOfficerBaseWar(u32 officer);
void SetOfficerWar(u32 officer, u32 v);
u32 AddOfficerWar(u32 officer, u32 n);
u32 GetOfficerBaseIntelligence(u32 officer);
void SetOfficerIntelligence(u32 officer, u32 v);
u32 AddOfficerIntelligence(u32 officer, u32 n);
u32 GetOfficerBasePolitics(u32 officer);
void SetOfficerPolitics(u32 officer, u32 v);
u32 AddOfficerPolitics(u32 officer, u32 n);
u32 GetOfficerBaseCharisma(u32 officer);
void SetOfficerCharisma(u32 officer, u32 v);
u32 AddOfficerCharisma(u32 officer, u32 n);

u32 GetOfficerTraining(u32 officer);
void SetOfficerTraining(u32 officer, u32 v);
u32 AddOfficerTraining(u32 officer, u32 n);
u32 SubOfficerTraining(u32 officer, u32 n);
u32 GetOfficerMorale(u32 officer);
void SetOfficerMorale(u32 officer, u32 v);
u32 AddOfficerMorale(u32 officer, u32 n);
u32 SubOfficerMorale(u32 officer, u32 n);
u32 GetOfficerTitle(u32 officer);
void SetOfficerTitle(u32 officer, u32 title);
u32 GetOfficerLoyalty(u32 officer);
void SetOfficerLoyalty(u32 officer, u32 v);
u32 AddOfficerLoyalty(u32 officer, u32 n);
u32 SubOfficerLoyalty(u32 officer, u32 n);

// These five give 255 for the none id 0xFFFF.
inline u32 GetOfficerCity(u32 officer) { return officer == NO_OFFICER ? NO_CITY : ReadOfficerState(officer).city; }
void SetOfficerCity(u32 officer, u32 city);  // the field only; moves are personnel's
inline u32 GetOfficerForce(u32 officer) { return officer == NO_OFFICER ? NO_FORCE : ReadOfficerState(officer).force; }
void SetOfficerForce(u32 officer, u32 force);

// ---- stateFlags -----------------------------------------------------------------------------

bool TestOfficerStateFlags(u32 officer, u32 mask);
void SetOfficerStateFlags(u32 officer, u32 mask);
void ClearOfficerStateFlags(u32 officer, u32 mask);
inline u32 GetOfficerStatus(u32 officer) { return ReadOfficerState(officer).stateFlags & STATE_STATUS_MASK; }
void SetOfficerStatus(u32 officer, u32 status);
bool IsOfficerCounsellor(u32 officer);
bool IsOfficerTravelling(u32 officer);
bool IsOfficerFree(u32 officer);
inline bool IsOfficerWaiting(u32 officer) { return GetOfficerStatus(officer) == OFFICER_STATUS_WAITING; }
inline bool IsOfficerDead(u32 officer) { return GetOfficerStatus(officer) == OFFICER_STATUS_DEAD; }
u32 GetOfficerLifespan(u32 officer);
void SetOfficerLifespan(u32 officer, u32 lifespan);
bool HasOfficerScriptMark(u32 officer);
bool IsOfficerGovernor(u32 officer);
void SetOfficerGovernor(u32 officer);
void ClearOfficerGovernor(u32 officer);
bool IsOfficerRebellious(u32 officer);
void SetOfficerRebellious(u32 officer);
void ClearOfficerRebellious(u32 officer);
bool HasOfficerActed(u32 officer);
void SetOfficerActed(u32 officer);
void ClearOfficerActed(u32 officer);
u32 GetOfficerLearnedSkillCount(u32 officer);
void SetOfficerLearnedSkillCount(u32 officer, u32 count);
u32 IncOfficerLearnedSkillCount(u32 officer);  // at most 6
u32 GetOfficerLineageMark(u32 officer);
void SetOfficerLineageMark(u32 officer, u32 mark);

// ---- duties, items, skills ------------------------------------------------------------------

bool HasOfficerManagerDuty(u32 officer, u32 mask);
void AddOfficerManagerDuties(u32 officer, u32 duties);
void RemoveOfficerManagerDuties(u32 officer, u32 duties);
void SetOfficerManagerDuties(u32 officer, u32 duties);  // character bits stay
u32 GetOfficerManagerDutyIndex(u32 officer);  // 6 ruler, 0..5 lowest duty, 5 none
u32 GetOfficerCharacter(u32 officer);
void SetOfficerCharacter(u32 officer, u32 grade);
inline u32 GetOfficerItemMask(u32 officer) { return ReadOfficerState(officer).heldItems; }
void AddOfficerItemBits(u32 officer, u32 bits);  // raw; the item routines keep the owners
void RemoveOfficerItemBits(u32 officer, u32 bits);  // in step
u32 GetOfficerSkillMask(u32 officer);
void GiveOfficerSkill(u32 officer, u32 skill);
bool OfficerHasSkill(u32 officer, u32 skill);
void TakeOfficerSkill(u32 officer, u32 skill);

// ---- OfficerExtra ---------------------------------------------------------------------------

u32 GetOfficerSecretForce(u32 officer);  // 255 for 0xFFFF
void SetOfficerSecretForce(u32 officer, u32 force);
u32 GetOfficerFormerForce(u32 officer);  // 255 for 0xFFFF
void SetOfficerFormerForce(u32 officer, u32 force);
u32 GetOfficerBattleUnit(u32 officer);  // 255 for 0xFFFF
void SetOfficerBattleUnit(u32 officer, u32 unit);
u32 GetOfficerStamina(u32 officer);
void SetOfficerStamina(u32 officer, u32 v);
u32 AddOfficerStamina(u32 officer, u32 n);
u32 SubOfficerStamina(u32 officer, u32 n);
bool TestOfficerExtraFlags(u32 officer, u32 mask);
void SetOfficerExtraFlags(u32 officer, u32 mask);
void ClearOfficerExtraFlags(u32 officer, u32 mask);
u32 GetOfficerInjury(u32 officer);
void SetOfficerInjury(u32 officer, u32 months);  // nonzero months also empty the stamina
u32 DecOfficerInjury(u32 officer);
bool IsOfficerPlantedAgent(u32 officer);
void SetOfficerPlantedAgent(u32 officer);
void ClearOfficerPlantedAgent(u32 officer);
bool IsOfficerAgentOf(u32 officer, u32 force);
u32 GetOfficerAgentMonths(u32 officer);
void SetOfficerAgentMonths(u32 officer, u32 months);
u32 IncOfficerAgentMonths(u32 officer);  // at most 6
bool IsOfficerSecretlySworn(u32 officer);
void SetOfficerSecretlySworn(u32 officer);
void ClearOfficerSecretlySworn(u32 officer);
bool IsOfficerSwornTo(u32 officer, u32 force);
u32 GetOfficerTravelMonths(u32 officer);
void SetOfficerTravelMonths(u32 officer, u32 months);
u32 DecOfficerTravelMonths(u32 officer);
u32 GetOfficerFormation(u32 officer);  // 255 stored: the first known formation 1..12, else 0
void SetOfficerFormation(u32 officer, u32 formation);
u32 GetOfficerFormationTerrain(u32 officer);
void ResetOfficerExtra(u32 officer);

// ---- OfficerProfile -------------------------------------------------------------------------

u32 GetOfficerCompatibility(u32 officer);
void SetOfficerCompatibility(u32 officer, u32 v);
u32 GetOfficerBirth(u32 officer);
void SetOfficerBirth(u32 officer, u32 v);
u32 GetOfficerKinGroup(u32 officer);
void SetOfficerKinGroup(u32 officer, u32 v);
u32 GetOfficerSkillPlan(u32 officer);
void SetOfficerSkillPlan(u32 officer, u32 v);
u32 GetOfficerPlannedSkill(u32 officer, u32 slot);
void SetOfficerPlannedSkill(u32 officer, u32 slot, u32 skill);
u32 GetOfficerParentId(u32 officer);
void SetOfficerParentId(u32 officer, u32 person);
u32 GetOfficerKnownFormations(u32 officer);
void TeachOfficerFormation(u32 officer, u32 formation);
u32 GetOfficerFaithfulness(u32 officer);
void SetOfficerFaithfulness(u32 officer, u32 v);
u32 GetOfficerAmbition(u32 officer);
void SetOfficerAmbition(u32 officer, u32 v);
u32 GetOfficerCalmness(u32 officer);
void SetOfficerCalmness(u32 officer, u32 v);
u32 GetOfficerBravery(u32 officer);
void SetOfficerBravery(u32 officer, u32 v);
bool IsOfficerFemale(u32 officer);
bool IsOfficerMale(u32 officer);
// 1..400 the profile's person id, 401..408 the special face; 0xFFFF for every other id.
u32 GetOfficerPersonId(u32 officer);
u32 GetOfficerAge(u32 officer);  // a person is 1 in the year of his birth

// ---- effective abilities --------------------------------------------------------------------

u32 GetOfficerInjuredWar(u32 officer);  // war - 4 x injury months, at least 1
u32 GetOfficerWar(u32 officer);  // injured war + the best weapon (may exceed 100)
u32 GetOfficerIntelligence(u32 officer);
u32 GetOfficerPolitics(u32 officer);
u32 GetOfficerCharisma(u32 officer);  // 100 with the seal

// ---- relations to his force -----------------------------------------------------------------

u32 GetOfficerRuler(u32 officer);  // 0xFFFF without a force
bool IsOfficerRuler(u32 officer);
bool IsOfficerEmperor(u32 officer);
bool IsOfficerAdvisor(u32 officer);
bool IsOfficerOfPlayerForce(u32 officer);

// ---- pairs ----------------------------------------------------------------------------------

u32 GetCompatibilityDistance(u32 a, u32 b);  // 0..75 on the circle of 150
bool AreKinsmen(u32 a, u32 b);
u32 GetElderOfficer(u32 a, u32 b);
void PutElderOfficerFirst(u32& a, u32& b);
bool AreSiblings(u32 a, u32 b);
bool AreParentAndChild(u32 a, u32 b);

// ---- attributes by index --------------------------------------------------------------------

enum OfficerAttribute : u32 {
    OFFICER_ATTRIBUTE_STATUS = 0,
    OFFICER_ATTRIBUTE_STAMINA = 1,
    OFFICER_ATTRIBUTE_LOYALTY = 2,
    OFFICER_ATTRIBUTE_WAR = 3,
    OFFICER_ATTRIBUTE_INTELLIGENCE = 4,
    OFFICER_ATTRIBUTE_POLITICS = 5,
    OFFICER_ATTRIBUTE_CHARISMA = 6,
    OFFICER_ATTRIBUTE_SOLDIERS = 7,
    OFFICER_ATTRIBUTE_TRAINING = 8,
    OFFICER_ATTRIBUTE_MORALE = 9,
    OFFICER_ATTRIBUTE_FAME = 10,
    OFFICER_ATTRIBUTE_EXPERIENCE = 11,
    OFFICER_ATTRIBUTE_FAITHFULNESS = 12,
    OFFICER_ATTRIBUTE_AMBITION = 13,
    OFFICER_ATTRIBUTE_CALMNESS = 14,
    OFFICER_ATTRIBUTE_BRAVERY = 15,
    OFFICER_ATTRIBUTE_AGE = 16,
    OFFICER_ATTRIBUTE_PERSON_ID = 17,
    OFFICER_ATTRIBUTE_PARENT_ID = 18,
    OFFICER_ATTRIBUTE_GOVERNOR = 19,
    OFFICER_ATTRIBUTE_FEMALE = 20,
    OFFICER_ATTRIBUTE_MALE = 21,
    OFFICER_ATTRIBUTE_EMPEROR = 22,
    OFFICER_ATTRIBUTE_SCRIPT_MARK = 23,
    OFFICER_ATTRIBUTE_CITY = 24,
    OFFICER_ATTRIBUTE_FORCE = 25,
    OFFICER_ATTRIBUTE_COUNT = 26,
};
using OfficerAttributeGetter = u32 (*)(u32 officer);
extern const OfficerAttributeGetter g_officerAttributeGetters[OFFICER_ATTRIBUTE_COUNT];
u32 GetOfficerAttribute(u32 officer, u32 index);  // 0 for an unknown index

// ---- names (GBK) ----------------------------------------------------------------------------

const char* GetSkillName(u32 skill);  // g_skillNames, 32 entries
// The next of ten rotating 9-byte buffers: "" for 0, the profile name for 1..400, the special
// person's name for 401..414, "" for every other id.
const char* GetOfficerName(u32 officer);
const char* GetOfficerNameOrDash(u32 officer);  // the dash for 0xFFFF
const char* GetOfficerNameCentred(u32 officer);  // 8 columns, one static buffer
const char* GetBlankNameField();

// ---- record images --------------------------------------------------------------------------
// Little-endian, field by field. A block holds count states, then count profiles, then (with
// extras) count extras. Each returns false, changing nothing, when the range of officers or
// the buffer size does not fit.

std::size_t GetOfficerBlockSize(u32 count, bool withExtras);
bool EncodeOfficerBlock(u32 first, u32 count, bool withExtras, u8* out, std::size_t capacity);
bool DecodeOfficerBlock(const u8* image, std::size_t size, u32 first, u32 count, bool withExtras);
// Scenario records: count states then count profiles from the start of the image.
// Saved games use (1, 400, with extras), the registered-officers file (293, 100, without).
bool ReadOfficerTables(DiskFile* file, u32 first, u32 count, bool withExtras);
bool WriteOfficerTables(DiskFile* file, u32 first, u32 count, bool withExtras);
bool CopyOfficersFromBlock(const u8* image, std::size_t size, u32 first, u32 count);
void CopyOfficerIn(const u8* stateBuffer, const u8* profileBuffer, u32 officer);
void CopyOfficerOut(u32 officer, u8* stateBuffer, u8* profileBuffer);
