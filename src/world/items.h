#pragma once
// The program's vocabulary tables: 32 items with their owners, 13 battle formations with the
// bonuses of a force's technologies, and 55 general titles unlocked by fame.

#include <cstddef>

#include "platform/support.h"
#include "world/ids.h"

struct DiskFile;

inline constexpr u32 ITEM_COUNT = 32;
inline constexpr u32 ITEM_SEAL = 31;
inline constexpr u32 ITEM_SEAL_MASK = 0x80000000u;
inline constexpr u32 ITEM_KIND_BOOKS_AND_MAPS = 0x000003FFu;
inline constexpr u32 ITEM_KIND_MEDICAL_BOOKS = 0x00000C00u;
inline constexpr u32 ITEM_KIND_WEAPONS = 0x07FFF000u;
inline constexpr u32 ITEM_KIND_HORSES = 0x78000000u;
inline constexpr u32 ITEM_KIND_SEAL = ITEM_SEAL_MASK;
inline constexpr u32 ITEM_INTELLIGENCE_ITEMS = 0x13Bu;  // 0, 1, 3, 4, 5, 8
inline constexpr u32 ITEM_POLITICS_ITEMS = 0x2C4u;  // 2, 6, 7, 9
inline constexpr std::size_t ITEM_OWNER_TABLE_SIZE = 64;

inline constexpr u32 FORMATION_COUNT = 13;
inline constexpr u32 FORMATION_NONE = 0;
inline constexpr u32 FORMATION_WATER = 12;

inline constexpr u32 TERRAIN_FLAT = 0;
inline constexpr u32 TERRAIN_MOUNTAIN = 1;
inline constexpr u32 TERRAIN_WATER = 2;

inline constexpr u32 TITLE_COUNT = 55;

struct __attribute__((packed)) ItemInfo {
    u8 warBonus;
    u8 intelligenceDivisor;
    u8 politicsDivisor;
    char name[13];
};
static_assert(sizeof(ItemInfo) == 16);

struct __attribute__((packed)) FormationInfo {
    char name[5];
    u8 movePoints;
    u16 combatStats;  // attack, defence, bow attack, bow defence: 4 bits each, value - 1
    u16 rangeAndTerrain;  // bits 12-15 range - 1, bits 0-7 terrain
};
static_assert(sizeof(FormationInfo) == 10);

struct __attribute__((packed)) TitleEntry {
    char stem[6];
    u16 requiredFame;
};
static_assert(sizeof(TitleEntry) == 8);

extern const ItemInfo g_items[ITEM_COUNT];
extern const FormationInfo g_formations[FORMATION_COUNT];
extern const TitleEntry g_titleTable[TITLE_COUNT];
extern const u32 g_itemKindMasks[5];
extern u16 (&g_itemOwners)[ITEM_COUNT];  // NO_OFFICER nobody; in g_world (world/world.h)

void ResetItemOwners();  // every item ownerless

// ---- items ----------------------------------------------------------------------------------
// An item number of 32 or more reads item 31.

const ItemInfo* GetItemInfo(u32 item);
const char* GetItemName(u32 item);  // one static buffer
u32 GetItemWarBonus(u32 item);
u32 GetItemIntelligenceDivisor(u32 item);
u32 GetItemPoliticsDivisor(u32 item);
u32 CalcItemIntelligenceBonus(u32 officer, u32 item);
u32 CalcItemPoliticsBonus(u32 officer, u32 item);
u32 GetBestIntelligenceItemBonus(u32 officer);
u32 GetBestPoliticsItemBonus(u32 officer);
u32 GetBestWeaponWarBonus(u32 officer);

bool OwnsItemInMask(u32 officer, u32 mask);
bool OwnsIntelligenceItem(u32 officer);
bool OwnsPoliticsItem(u32 officer);
bool OwnsMedicalBook(u32 officer);
bool OwnsWeaponItem(u32 officer);
bool OwnsHorse(u32 officer);
u32 GetItemKindMask(u32 item);  // 0 none
bool OwnsItemOfSameKind(u32 officer, u32 item);

u16* GetItemOwnerSlot(u32 item);
u32 GetItemOwner(u32 item);
void SetItemOwnerEntry(u32 item, u32 officer);  // the entry only
bool IsItemOwnedBy(u32 officer, u32 item);
void GiveItemToOfficer(u32 officer, u32 item);
void TakeItemFromOfficer(u32 officer, u32 item);
void TakeAllItemsFromOfficer(u32 officer);
void TransferItem(u32 item, u32 officer);  // NO_OFFICER leaves the item ownerless
void TransferAllItems(u32 from, u32 to);
// His items in ascending order (the seal only with includeSeal), NO_ITEM-terminated when out is
// given (room for 33 entries); returns the count.
u32 ListOfficerItems(u32 officer, u32* out, bool includeSeal);

// 64 bytes, little-endian. false, changing nothing, when the buffer is too short.
bool EncodeItemOwners(u8* out, std::size_t capacity);
bool DecodeItemOwners(const u8* image, std::size_t size);
bool ReadItemOwners(DiskFile* file);
bool WriteItemOwners(DiskFile* file);
// count entries from the image into the table from item first on.
bool LoadItemOwners(const u8* image, std::size_t size, u32 first, u32 count);

// ---- formations -----------------------------------------------------------------------------
// A formation number above 12 reads formation 12.

bool KnowsFormation(u32 officer, u32 formation);
u32 ListKnownFormations(u32 officer, u32* out);  // room for 14 entries
const FormationInfo* GetFormationInfo(u32 formation);
const char* GetFormationName(u32 formation);  // 13 rotating buffers; "" above 12
const char* GetFormationFullName(u32 formation);  // with "阵" except for 0 and 12
u32 GetFormationAttack(u32 formation);
u32 GetFormationDefence(u32 formation);
u32 GetFormationBowAttack(u32 formation);
u32 GetFormationBowDefence(u32 formation);
u32 GetFormationRange(u32 formation);
u32 ReadFormationMovePoints(u32 formation);
u32 GetFormationMovePoints(u32 formation);
u32 GetFormationTerrainType(u32 formation);

// The technology that strengthens the formation; 0 for none.
u32 GetFormationTechnology(u32 formation);
// With the technologies of a force (NO_FORCE has none).
u32 CalcForceFormationAttack(u32 formation, u32 force);
u32 CalcForceFormationDefence(u32 formation, u32 force);
u32 CalcForceFormationBowAttack(u32 formation, u32 force);
u32 CalcForceFormationBowDefence(u32 formation, u32 force);
u32 CalcForceFormationRange(u32 formation, u32 force);
u32 GetOfficerFormationAttack(u32 formation, u32 officer);
u32 GetOfficerFormationDefence(u32 formation, u32 officer);
u32 GetOfficerFormationBowAttack(u32 formation, u32 officer);
u32 GetOfficerFormationBowDefence(u32 formation, u32 officer);
u32 GetOfficerFormationRange(u32 formation, u32 officer);

// A formation of the teacher's that the learner lacks, after 100 random transpositions; NO_FORMATION none.
u32 PickFormationToLearn(u32 learner, u32 teacher, bool noWater);

// ---- titles ---------------------------------------------------------------------------------

const char* GetTitleStem(u32 title);  // "" outside 0..54
const char* GetTitleName(u32 title);  // stem + "将军"; "" outside 0..54
const char* GetTitleNameOrDash(u32 title);  // the dash for NO_TITLE
u32 GetTitleRequiredFame(u32 title);  // 300 for NO_TITLE
u32 GetTitleMaxSoldiers(u32 title);  // 12000 for NO_TITLE
