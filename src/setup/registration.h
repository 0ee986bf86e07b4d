#pragma once
// The officer registration editor: the player's own officers in slots 293..392, kept in
// NBDATA.HN. The rules here have no screen: the slots, the file, deletion and its families, the
// blood relations, the rolls of a new officer's abilities, the name palette's codes and the
// finishing of an edit. The screens (registration_screens.cpp) gather the player's choices and
// call them.

#include "platform/support.h"
#include "setup/new_game.h"
#include "world/ids.h"
#include "world/officers.h"

inline constexpr u32 NO_REGISTRATION_SLOT = LAST_REGISTERED_OFFICER + 1;  // every slot in use
inline constexpr u32 NO_PERSON = 0xFFFF;  // no face, no parent
inline constexpr u32 FIRST_KIN_GROUP = 101;
inline constexpr u32 LAST_KIN_GROUP = 200;
inline constexpr u32 NO_KIN_GROUP_LEFT = LAST_KIN_GROUP + 1;
inline constexpr u32 MAX_REGISTERED_CHILDREN = 5;
inline constexpr u32 RELATIVE_AGE_GAP = 16;
inline constexpr u32 REGISTRATION_BIRTH_BASE = 84;  // birth = 84 - age in the year 183
inline constexpr u32 MAX_REGISTERED_AGE = 49;
inline constexpr u32 HELP_REGISTRATION = 550;
inline constexpr u32 FIRST_REGISTRATION_FACE = 508;
inline constexpr u32 LAST_REGISTRATION_FACE = 782;

inline constexpr u32 MESSAGE_NAME_ENTRY_HEADING = 13045;
inline constexpr u32 MESSAGE_REGISTRATION_MENU = 13047;
inline constexpr u32 MESSAGE_LEAVE_UNSAVED = 13048;
inline constexpr u32 MESSAGE_AGE_PROMPT = 13049;
inline constexpr u32 MESSAGE_FACE_HEADING = 13050;
inline constexpr u32 MESSAGE_NO_REGISTERED = 13051;
inline constexpr u32 MESSAGE_ALL_SLOTS_USED = 13052;
inline constexpr u32 MESSAGE_ASK_PARENTS = 13053;
inline constexpr u32 MESSAGE_ASK_CHILDREN = 13054;
inline constexpr u32 MESSAGE_PARENT_LIST = 13055;
inline constexpr u32 MESSAGE_CHILDREN_LIST = 13056;
inline constexpr u32 MESSAGE_MODIFY_LIST = 13057;
inline constexpr u32 MESSAGE_CUT_RELATIONS = 13059;
inline constexpr u32 MESSAGE_DELETE_LIST = 13061;

// ---- The editor's state ---------------------------------------------------------------------

inline constexpr u32 REGISTRATION_NEW = 0;
inline constexpr u32 REGISTRATION_MODIFY = 1;
inline constexpr u32 REGISTRATION_DELETE = 2;

extern u32 g_registrationMode;
extern u32 g_editorLoaded;
extern u32 g_registeredCount;
extern u32 g_registrationModified;
extern u32 g_currentRegisteredOfficer;  // NO_OFFICER during a deletion
extern u32 g_isNewRegistration;
extern u32 g_abilitiesRolled;
// The records of the officer being edited; finishing copies them into his slot.
extern OfficerState g_stateTemplate;
extern OfficerProfile g_profileTemplate;

inline constexpr u32 NAME_CODES = 6;
inline constexpr u32 NAME_CHARACTERS = 4;
inline constexpr u32 LATIN_NAME_BYTES = 10;
// Name codes (lead byte high), 0 none. The Latin name is blank-padded, not NUL-terminated.
extern u32 g_nameCodes[NAME_CODES];
extern u32 g_savedNameCodes[NAME_CODES];
extern char g_latinName[LATIN_NAME_BYTES];
extern char g_savedLatinName[LATIN_NAME_BYTES];

inline constexpr u32 OFFICER_TYPE_ALLROUND = 0;
inline constexpr u32 OFFICER_TYPE_STRATEGIST = 1;
inline constexpr u32 OFFICER_TYPE_HERO = 2;
inline constexpr u32 EDIT_BONUS = 4;  // g_editAbilities[4]: the points still to give out
extern u32 g_editAge;
extern u32 g_editGender;  // 0 male, 1 female
extern u32 g_editAbilities[5];
extern u32 g_editFace;
extern u32 g_capBonuses[4];
extern u32 g_previousRoll[5];
extern u8 g_officerType;

extern u32 g_editParent;
extern u32 g_editChildren[MAX_REGISTERED_CHILDREN];  // in order, NO_OFFICER after the last
extern u32 g_droppedChildren[MAX_REGISTERED_CHILDREN];
extern u32 g_previousParent;
extern u32 g_chosenChildCount;

// What the editor screen keeps between its actions: the lucky streak and the relation changes.
struct OfficerEditorFields {
    u32 streakOn = 0;
    u32 streakCount = 0;
    u32 parentChanged = 0;
    u32 childrenChanged = 0;
    u8 formerKinGroup = 0;
};
extern OfficerEditorFields g_editorFields;

// Templates, names and editing values back to how the program starts.
void ResetRegistration();

// ---- Slots and the file ---------------------------------------------------------------------

bool IsRegistrationSlotInUse(u32 officer);
u32 CountRegisteredOfficers();
// The first slot not in use, NO_REGISTRATION_SLOT when all 100 are.
u32 FindFreeRegistrationSlot();
// The slots in use in ascending order, NO_OFFICER-terminated (room 101); their number.
u32 ListRegisteredOfficers(u32* out);
// The slot in use whose face it is (the first), NO_OFFICER for none.
u32 FindRegisteredOfficerByFace(u32 face);
// NBDATA.HN written anew (status 7 in every record, 2 again in memory) and renamed over the
// old one; false, with the old file untouched, when it could not be written whole.
bool SaveRegisteredOfficers();

// ---- Deletion and families ------------------------------------------------------------------

// The smallest family number 101..200 that no slot in use holds; NO_KIN_GROUP_LEFT when all do.
u32 NewKinGroup();
// The officer heads a family of his own with a new number and compatibility; his children and
// grandchildren join it. Without children he has no family.
void RegroupAsNewFamily(u32 officer);
// The marked slots freed with what that does to their families; the count and the modified
// flag follow.
void DeleteRegisteredOfficerRecords(const u32* officers, u32 count);

// ---- Blood relations of the officer being edited --------------------------------------------

u32 CountEditedChildren();
// Candidates into g_officerIdList (ascending, NO_OFFICER-terminated); false when none. For
// children the present ones get the list mark.
bool BuildRelativeCandidates(bool forChildren);
// The parent chosen: his family number (a new one when the parent changed or none was held).
void SetEditedParent(u32 parent);
void CutEditedParent();
// The children chosen (at most five, in order): children no longer chosen are dropped when the
// children changed.
void SetEditedChildren(const u32* chosen, u32 count);
// The picked children are cut off at once: each heads a family of his own.
void CutEditedChildren(const u32* picked, u32 count);
void ClearEditedRelations(bool keepParent);
void ClearDroppedChildren();
// Before a change of age, gender or face, once the player agreed: the officer leaves his family
// (dissolved at finishing).
void CutFromFamily();
// At finishing: the families brought in line with the edit.
void ApplyRelations();

// ---- Abilities ------------------------------------------------------------------------------

void RandomizeNewOfficerTraits();
void DetermineOfficerType();
void RollCapBonuses();
void RollInitialAbilities();
// The chance of the key ability's lucky roll: 1 while no streak runs, then 80, 60, 40, 20, 10.
u32 GetLuckyChance();
void RerollAbilities();
u32 GetAbilityCap(u32 ability);  // the type's cap plus the officer's cap bonus
bool RaiseAbility(u32 ability);
bool LowerAbility(u32 ability);

// ---- The edit -------------------------------------------------------------------------------

// A new officer in the first free slot: editing values and relations cleared. False when the
// table is full.
bool StartNewRegistration();
// The slot's records and values into the editing state.
void LoadRegisteredOfficerIntoEditor(u32 officer);
// The edit written into the officer's slot (name, relations, face, formations, abilities,
// skills). The caller has checked the name and the points left.
void FinishRegisteredOfficer();
// The name as GBK bytes (up to eight), for questions and lists.
void GetEditedName(char out[9]);

// ---- The name palette -----------------------------------------------------------------------

inline constexpr u32 NAME_PALETTE_GROUPS = 25;
inline constexpr u32 NAME_PALETTE_CODES = 3879;
inline constexpr u32 NAME_PALETTE_PAGE = 130;
struct NamePaletteGroup {
    const char* label;  // GBK
    u16 firstCode;
    u16 count;
};
extern const NamePaletteGroup g_namePaletteGroups[NAME_PALETTE_GROUPS];
u32 NextPaletteCode(u32 code);
// The k-th character of the group, 0 beyond its end.
u32 GetPaletteCode(u32 group, u32 k);
u32 GetPalettePageCount(u32 group);
bool IsNameEmpty();
bool ClearLatinName();
// The four codes back to the saved ones.
void RestoreSavedName();
