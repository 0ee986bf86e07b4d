#pragma once
// Personnel changes: the four officer lists of each city (serving, free, undiscovered,
// travelling) chained through nextOfficer, every move between them and between forces, join
// loyalty, titles by fame, maximum soldiers, skill learning, ability averages and the sorts of
// officer lists.

#include "platform/support.h"
#include "world/cities.h"

// How an officer comes to a force.
enum JoinWay : u32 {
    JOIN_CHANGES_SIDES = 0,  // a serving officer: leaves his serving list
    JOIN_FREE_OFFICER = 1,  // leaves his free list
    JOIN_IN_BATTLE = 3,  // in a battle-side list
    JOIN_NEW_RULER = 4,  // loyalty re-rated at a succession
    JOIN_CAPTIVE = 5,  // a captive joins the victor
};

inline constexpr u32 DISPLAY_STATUS_GENERAL = 8;
inline constexpr u32 DISPLAY_STATUS_GOVERNOR = 9;
inline constexpr u32 DISPLAY_STATUS_EMPEROR = 10;
inline constexpr u32 SKILL_PLAN_COUNT = 16;
inline constexpr u32 RULER_DUTIES = 59;  // every duty but domestic affairs
inline constexpr u32 RULER_MAX_SOLDIERS = 20000;
inline constexpr u32 UNTITLED_MAX_SOLDIERS = 12000;

extern const u16 g_skillThresholds[SKILL_PLAN_COUNT][6];
extern const u16 g_specialPersonIds[8];  // ageless persons: lists show age 100

// ---- list primitives ------------------------------------------------------------------------

void InsertOfficerAtListHead(OfficerListHead head, u32 officer);
// A ruler goes to the head; anyone else to the tail.
void AppendOfficerToList(OfficerListHead head, u32 officer);
// Unlinks him; an officer not in the list is left untouched.
void RemoveOfficerFromList(OfficerListHead head, u32 officer);

// ---- per-city lists -------------------------------------------------------------------------

void RemoveServingOfficer(u32 city, u32 officer);
void RemoveServingOfficerKeepGovernor(u32 city, u32 officer);
void AddServingOfficer(u32 city, u32 officer);
void RemoveFreeOfficer(u32 city, u32 officer);
void RemoveUndiscoveredOfficer(u32 city, u32 officer);
void RemoveTravellingOfficer(u32 city, u32 officer);
void MakeOfficerFree(u32 city, u32 officer);
void MakeOfficerUndiscovered(u32 city, u32 officer);
void MakeOfficerTravelling(u32 city, u32 officer);

// ---- composite moves ------------------------------------------------------------------------

void MoveOfficerToCity(u32 officer, u32 city);
void DismissOfficer(u32 officer, u32 city);
void EnlistFreeOfficer(u32 officer, u32 city);
void DiscoverOfficer(u32 officer);
void SendOfficerTravelling(u32 officer, u32 city);
void ReturnTravellingOfficer(u32 officer, u32 city);
void ReleaseTravellingOfficer(u32 officer);
void ReturnOfficerSoldiersToCity(u32 officer, u32 city, u32 n);

// ---- joining, dying, founding ---------------------------------------------------------------

u32 ComputeJoinLoyalty(u32 officer, u32 force, u32 way);
void JoinOfficerToForce(u32 officer, u32 force, u32 city, u32 way);
void JoinOfficerToCityOwner(u32 officer, u32 city, u32 way);
void KillOfficer(u32 officer);
void MakeOfficerRuler(u32 force, u32 officer);

// ---- lookups --------------------------------------------------------------------------------

// The first officer whose record carries the person id and who is neither dead nor waiting,
// answered from an index that is rebuilt after the records change. The accessors, the record
// images, GetOfficerProfile, InstallWorld and a loaded game tell it so; code that writes the
// tables any other way (the arrays in place) calls NoteOfficerRecordsChanged before the next
// lookup.
u32 FindOfficerByPersonId(u32 person);
void NoteOfficerRecordsChanged();
void NoteOfficerStatusChange(u32 stateFlagsBefore, u32 stateFlagsAfter);
// The officers whose record names the force, whatever their status, in id order: the first
// after `officer` (NO_OFFICER for the first of all), NO_OFFICER past the last. Answered from an
// index that SetOfficerForce keeps and that is rebuilt after NoteOfficerRecordsChanged, so a
// loop that moves officers between forces as it goes meets those a scan would meet.
u32 NextOfficerOfForce(u32 force, u32 officer);
inline u32 FirstOfficerOfForce(u32 force) { return NextOfficerOfForce(force, NO_OFFICER); }
void NoteOfficerForceChange(u32 officer);
// Tests check every answer of both indices against a scan of the records: a disagreement is
// reported as a world fault, with a line on stderr, and the scan's answer is given.
void SetOfficerPersonIndexCheck(bool on);
u32 FindDeadOfficerSlot();
u32 GetOfficerDisplayStatus(u32 officer);  // status 0..7, 9 governor, 10 emperor
const char* GetOfficerStatusName(u32 officer);  // the name of his display status
u32 GetOfficerStatusSortKey(u32 officer);
bool IsSpecialPerson(u32 officer);
bool IsHistoricalOfficer(u32 officer);

// ---- abilities and rank ---------------------------------------------------------------------

struct OfficerAbilities {
    u32 intelligence;
    u32 war;
    u32 charisma;
    u32 politics;
};
bool IsOfficerTalented(u32 officer);
OfficerAbilities GetOfficerAbilities(u32 officer, bool withItems);
u32 GetOfficerAbilityAverage(u32 officer, bool withItems);
u32 GetOfficerAbilityAverageWithItems(u32 officer);
u32 GetOfficerBestAbility(u32 officer, bool withItems);
u32 GetOfficerBestAbilityWithItems(u32 officer);
u32 GetOfficerMaxSoldiers(u32 officer);
u32 FindReachableTitle(u32 officer, bool ignoreHolders);  // 0..54 or NO_TITLE
bool CanOfficerHoldTitle(u32 officer);
bool CanOfficerBePromoted(u32 officer);
void LearnPlannedSkill(u32 officer, u32 slot);
void LearnSkillsByExperience(u32 officer);

// ---- governors ------------------------------------------------------------------------------

// How strongly the computer favours an officer as governor: ability average with items / 2 +
// fame / 100 + loyalty, 1000 more for a kinsman of his ruler, and 1 so that nobody weighs 0.
u32 GetGovernorWeight(u32 officer);
// A new governor for the city among its serving officers, appointed (AppointCityGovernor): none
// (NO_OFFICER) without any; the only one, or the ruler at their head; otherwise the heaviest by
// GetGovernorWeight, or in a person's city his pick (PickCityGovernor, world/outside_calls.h).
// A cancelled pick appoints nobody and leaves the present governor in office. The shared list
// g_officerIdList is left as it was.
u32 ChooseCityGovernor(u32 city);

// ---- randomisers ----------------------------------------------------------------------------

void RandomizeOfficerCompatibility(u32 officer);  // 0..149, a place on the circle
// Lifespan, ambition, faithfulness, calmness and bravery, drawn in that order.
void RandomizeOfficerTraits(u32 officer);
// Both, for children and for officers who appear.
void RandomizeOfficerAffinityAndTraits(u32 officer);

// ---- sorts (NO_OFFICER-terminated id lists; companions are permuted in step) -----------------

using OfficerKeyRoutine = u32 (*)(u32 officer);
void SortOfficerListWithOrder(u32* list, OfficerKeyRoutine key, bool ascending, u32* companion);
void SortOfficerListByKey(u32* list, OfficerKeyRoutine key, u32* companion);
void SortOfficerListByAttributeWithOrder(u32* list, u32 attributeIndex, bool ascending, u32* companion);
void SortOfficerListByAttribute(u32* list, u32 attributeIndex, u32* companion);
// Collation code of GBK byte b (followed by c, which is not looked at).
u32 GetNameSortCode(u8 b, u8 c);
// Order routine of the name sort: the keys are the officer ids themselves.
bool OrderPairByName(bool ascending, i32 i, i32 j, u32* ids);
void SortOfficerListByName(u32 count, u32* list, bool descending, u32* companion1, u32* companion2);
void ShuffleIdList(u32* list, u32 n);
