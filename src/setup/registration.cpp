// The registration editor's rules: slots, NBDATA.HN, deletion, blood relations, ability rolls,
// the finishing of an edit and the name palette's codes.

#include "setup/registration.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "platform/gbk.h"
#include "world/queries.h"
#include "world/record_format.h"
#include "world/saves.h"

// Keeps the officer being edited in global templates and edit fields until the edit is finished.
// StartNewRegistration or LoadRegisteredOfficerIntoEditor begins an edit, the relation and ability
// functions change it, and FinishRegisteredOfficer writes it to the slot, calling ApplyRelations
// first to bring the relatives' records into line. Families are linked by face: a child's parentId
// equals the parent's personId, and a family shares one kinGroup and compatibility. A slot is in
// use while its base charisma is not zero, so deletion zeroes it. SaveRegisteredOfficers then
// encodes the slots into the user file.
u32 g_registrationMode = REGISTRATION_NEW;
u32 g_editorLoaded = 0;
u32 g_registeredCount = 0;
// Set to 1 by DeleteRegisteredOfficerRecords and FinishRegisteredOfficer; SaveRegisteredOfficers
// does not clear it.
u32 g_registrationModified = 0;
u32 g_currentRegisteredOfficer = FIRST_REGISTERED_OFFICER;
u32 g_isNewRegistration = 0;
// While this is nonzero, FinishRegisteredOfficer draws new formations and skills for the officer;
// at 0 a loaded officer keeps his own.
u32 g_abilitiesRolled = 0;
namespace {

// The templates as the program starts: a new officer is in no list, city, force or title.
OfficerState StartStateTemplate()
{
    OfficerState s{};
    s.prevOfficer = NO_OFFICER;
    s.nextOfficer = NO_OFFICER;
    s.title = NO_TITLE;
    s.city = NO_CITY;
    s.force = NO_FORCE;
    return s;
}

OfficerProfile StartProfileTemplate()
{
    OfficerProfile p{};
    for (u32 i = 0; i < PLANNED_SKILL_SLOTS; ++i) {
        p.plannedSkills[i] = static_cast<u8>(i + 1);
    }
    p.personId = NO_PERSON;
    p.parentId = NO_PERSON;
    return p;
}

}  // namespace

// Despite the name, these two are the working copy of the edited officer: loading overwrites them
// with his records, and finishing encodes them back into his slot.
OfficerState g_stateTemplate = StartStateTemplate();
OfficerProfile g_profileTemplate = StartProfileTemplate();

// One two-byte character code per entry, high byte first when written out; 0 stands for an empty
// place.
u32 g_nameCodes[NAME_CODES];
u32 g_savedNameCodes[NAME_CODES];
char g_latinName[LATIN_NAME_BYTES];
char g_savedLatinName[LATIN_NAME_BYTES];

u32 g_editAge = 0;
u32 g_editGender = 0;
u32 g_editAbilities[5];
u32 g_editFace = 0;
u32 g_capBonuses[4];
// The result of the last roll. It is the floor for LowerAbility and the starting point of the next
// roll while a streak runs.
u32 g_previousRoll[5];
u8 g_officerType = OFFICER_TYPE_ALLROUND;

u32 g_editParent = NO_OFFICER;
// Filled from the front; the first NO_OFFICER ends the list, so it must have no gaps.
u32 g_editChildren[MAX_REGISTERED_CHILDREN];
u32 g_droppedChildren[MAX_REGISTERED_CHILDREN];
// The parent let go by CutEditedParent, kept so that ApplyRelations can take him out of a family
// that has no one else left.
u32 g_previousParent = NO_OFFICER;
u32 g_chosenChildCount = 0;
OfficerEditorFields g_editorFields;

namespace {

constexpr u32 COMPATIBILITY_DRAW = COMPATIBILITY_CIRCLE;  // a place on the circle; 150 would be refused on load
constexpr u32 FORMATION_DRAW = 11;
constexpr u32 FILE_STATUS = OFFICER_STATUS_DEAD;
constexpr u32 SLOT_STATUS = OFFICER_STATUS_ORDINARY;
constexpr u32 LAST_STATUS_SLOT = MAX_OFFICERS;  // 393..400 change status with the file's slots

// Entries 0 to 3 are war, intelligence, politics and charisma; base and span have one more for the
// points to give out. key is the index of the ability that decides a lucky roll, and lucky the
// value it then gets.
struct AbilityRow {
    u8 base[5];
    u8 span[5];
    u8 cap[4];
    u8 capBonus[4];
    u8 key;
    u8 lucky;
};
// By officer type: rolls are base + RandomBelow(span).
constexpr AbilityRow ABILITY_ROWS[3] = {
    {{30, 35, 30, 25, 40}, {41, 41, 41, 41, 21}, {85, 90, 85, 80}, {10, 5, 10, 10}, 3, 90},
    {{20, 40, 40, 30, 40}, {21, 41, 41, 41, 21}, {55, 95, 95, 85}, {30, 5, 5, 5}, 1, 100},
    {{60, 30, 20, 30, 40}, {21, 41, 21, 41, 21}, {95, 85, 55, 85}, {5, 10, 30, 5}, 0, 100},
};
// During a streak the points to give out are raised by the step, up to the top, before the draw
// and lowered by the step after it; the eighth lucky roll in a row fills the abilities.
constexpr u32 STREAK_BONUS_STEP = 15;
constexpr u32 STREAK_BONUS_TOP = 60;
constexpr u32 STREAK_FULL = 8;

// The type is held to OFFICER_TYPE_HERO so that a larger value cannot index past the table.
const AbilityRow& Row() { return ABILITY_ROWS[std::min<u32>(g_officerType, OFFICER_TYPE_HERO)]; }

OfficerProfile& Profile(u32 o) { return *GetOfficerProfile(o); }

template <typename F>
void ForEachSlot(F f)
{
    for (u32 o = FIRST_REGISTERED_OFFICER; o <= LAST_REGISTERED_OFFICER; ++o) {
        f(o);
    }
}

// The slots in use whose parent is the face, in ascending order, at most five.
u32 ListChildrenOfFace(u32 face, u32 except, u32* out)
{
    u32 n = 0;
    // Officers without a parent hold NO_PERSON as parentId, so searching for it would return them
    // all as children.
    if (face == NO_PERSON) {
        return 0;
    }
    ForEachSlot([&](u32 o) {
        if (n < MAX_REGISTERED_CHILDREN && o != except && IsRegistrationSlotInUse(o) && Profile(o).parentId == face) {
            out[n++] = o;
        }
    });
    return n;
}

// The exception is for an officer being deleted or edited, whose slot record may still name the
// old parent.
bool HasChildOtherThan(u32 face, u32 except)
{
    u32 children[MAX_REGISTERED_CHILDREN];
    return ListChildrenOfFace(face, except, children) != 0;
}

void SetFamily(u32 o, u32 kinGroup, u32 compatibility)
{
    Profile(o).kinGroup = static_cast<u8>(kinGroup);
    Profile(o).compatibility = static_cast<u8>(compatibility);
}

bool Holds(const u32* list, u32 n, u32 id) { return std::find(list, list + n, id) != list + n; }

u32 EditedFace() { return g_editFace; }

// Writes 2 * NAME_CHARACTERS bytes and a closing zero, so the buffer needs one byte more than the
// characters take. Code 0xB0A1 becomes the bytes B0 and A1.
void WriteNameCodes(char* name)
{
    for (u32 i = 0; i < NAME_CHARACTERS; ++i) {
        name[2 * i] = static_cast<char>(g_nameCodes[i] >> 8);
        name[2 * i + 1] = static_cast<char>(g_nameCodes[i]);
    }
    name[2 * NAME_CHARACTERS] = 0;
}

// The codes of all groups lie one after another; starts holds the index of each group's first
// code.
struct PaletteTable {
    std::array<u16, NAME_PALETTE_CODES> codes{};
    std::array<u16, NAME_PALETTE_GROUPS> starts{};
};

// The table is built on the first call and kept. The first group has 36 codes, so the second
// starts at index 36.
const PaletteTable& Palette()
{
    static const PaletteTable table = [] {
        PaletteTable t;
        u32 at = 0;
        for (u32 g = 0; g < NAME_PALETTE_GROUPS; ++g) {
            t.starts[g] = static_cast<u16>(at);
            u32 code = g_namePaletteGroups[g].firstCode;
            for (u32 k = 0; k < g_namePaletteGroups[g].count && at < NAME_PALETTE_CODES; ++k) {
                t.codes[at++] = static_cast<u16>(code);
                code = NextPaletteCode(code);
            }
        }
        return t;
    }();
    return table;
}

}  // namespace

void ResetRegistration()
{
    g_registrationMode = REGISTRATION_NEW;
    g_editorLoaded = 0;
    g_registeredCount = 0;
    g_registrationModified = 0;
    g_currentRegisteredOfficer = FIRST_REGISTERED_OFFICER;
    g_isNewRegistration = 0;
    g_abilitiesRolled = 0;
    g_stateTemplate = StartStateTemplate();
    g_profileTemplate = StartProfileTemplate();
    std::fill(std::begin(g_nameCodes), std::end(g_nameCodes), 0u);
    std::fill(std::begin(g_savedNameCodes), std::end(g_savedNameCodes), 0u);
    // The Latin name is padded with spaces, which FinishRegisteredOfficer trims from its end.
    std::fill(std::begin(g_latinName), std::end(g_latinName), ' ');
    std::fill(std::begin(g_savedLatinName), std::end(g_savedLatinName), ' ');
    g_editAge = 0;
    g_editGender = 0;
    std::fill(std::begin(g_editAbilities), std::end(g_editAbilities), 0u);
    g_editFace = 0;
    std::fill(std::begin(g_capBonuses), std::end(g_capBonuses), 0u);
    std::fill(std::begin(g_previousRoll), std::end(g_previousRoll), 0u);
    g_officerType = OFFICER_TYPE_ALLROUND;
    ClearEditedRelations(false);
    ClearDroppedChildren();
    g_previousParent = NO_OFFICER;
    g_chosenChildCount = 0;
    g_editorFields = OfficerEditorFields{};
}

// ---- slots and the file ---------------------------------------------------------------------

bool IsRegistrationSlotInUse(u32 officer)
{
    // The range test comes first, so NO_OFFICER or any other number outside the slots never
    // reaches the charisma lookup.
    return officer >= FIRST_REGISTERED_OFFICER && officer <= LAST_REGISTERED_OFFICER &&
           GetOfficerBaseCharisma(officer) != 0;
}

u32 CountRegisteredOfficers()
{
    u32 n = 0;
    ForEachSlot([&](u32 o) { n += IsRegistrationSlotInUse(o) ? 1 : 0; });
    return n;
}

u32 FindFreeRegistrationSlot()
{
    for (u32 o = FIRST_REGISTERED_OFFICER; o <= LAST_REGISTERED_OFFICER; ++o) {
        if (!IsRegistrationSlotInUse(o)) {
            return o;
        }
    }
    return NO_REGISTRATION_SLOT;
}

u32 ListRegisteredOfficers(u32* out)
{
    u32 n = 0;
    ForEachSlot([&](u32 o) {
        if (IsRegistrationSlotInUse(o)) {
            out[n++] = o;
        }
    });
    // The closing NO_OFFICER is not part of the returned count, so out needs room for one entry
    // more than there are officers.
    out[n] = NO_OFFICER;
    return n;
}

u32 FindRegisteredOfficerByFace(u32 face)
{
    if (face == NO_PERSON) {
        return NO_OFFICER;
    }
    for (u32 o = FIRST_REGISTERED_OFFICER; o <= LAST_REGISTERED_OFFICER; ++o) {
        if (IsRegistrationSlotInUse(o) && Profile(o).personId == face) {
            return o;
        }
    }
    return NO_OFFICER;
}

bool SaveRegisteredOfficers()
{
    // The file holds the officers with FILE_STATUS, so the status is switched for the encoding and
    // set back right after it, also when encoding fails. Leaving between the two loops would keep
    // the officers in the file's status.
    for (u32 o = FIRST_REGISTERED_OFFICER; o <= LAST_STATUS_SLOT; ++o) {
        SetOfficerStatus(o, FILE_STATUS);
    }
    std::vector<u8> image(GetOfficerBlockSize(REGISTERED_OFFICER_RECORDS, false));
    bool encoded =
        EncodeOfficerBlock(FIRST_REGISTERED_OFFICER, REGISTERED_OFFICER_RECORDS, false, image.data(), image.size());
    for (u32 o = FIRST_REGISTERED_OFFICER; o <= LAST_STATUS_SLOT; ++o) {
        SetOfficerStatus(o, SLOT_STATUS);
    }
    // A failed encoding ends here before ReplaceUserFile, so an incomplete image never replaces
    // the file.
    return encoded && ReplaceUserFile(REGISTERED_OFFICERS_FILE_NAME, image.data(), image.size());
}

// ---- families -------------------------------------------------------------------------------

u32 NewKinGroup()
{
    // A freed slot keeps its old number, but nobody shares a family with it any more.
    std::array<bool, LAST_KIN_GROUP + 1> held{};
    ForEachSlot([&](u32 o) {
        if (IsRegistrationSlotInUse(o) && Profile(o).kinGroup <= LAST_KIN_GROUP) {
            held[Profile(o).kinGroup] = true;
        }
    });
    if (g_profileTemplate.kinGroup <= LAST_KIN_GROUP) {
        held[g_profileTemplate.kinGroup] = true;  // the edited officer's, not yet in his slot
    }
    // The lowest free number wins. 0 is not a family but the mark of an officer without relatives;
    // when all numbers are held the result is NO_KIN_GROUP_LEFT.
    for (u32 k = FIRST_KIN_GROUP; k <= LAST_KIN_GROUP; ++k) {
        if (!held[k]) {
            return k;
        }
    }
    return NO_KIN_GROUP_LEFT;
}

// Cuts the officer from his parent and makes him the head of a family of his own, taking his
// children and grandchildren along. The records are changed at once, not at the end of the edit.
void RegroupAsNewFamily(u32 officer)
{
    // Chosen while the officer still holds his old number, so the new one differs from that of the
    // family he leaves.
    u32 group = NewKinGroup();
    u32 compatibility = RandomBelow(COMPATIBILITY_DRAW);
    Profile(officer).parentId = NO_PERSON;
    SetFamily(officer, group, compatibility);
    u32 children[MAX_REGISTERED_CHILDREN];
    u32 n = ListChildrenOfFace(Profile(officer).personId, officer, children);
    // An officer left without children has no family, so the group number goes back to being free;
    // the new compatibility stays.
    if (n == 0) {
        Profile(officer).kinGroup = 0;
        return;
    }
    for (u32 i = 0; i < n; ++i) {
        SetFamily(children[i], group, compatibility);
        u32 grandchildren[MAX_REGISTERED_CHILDREN];
        u32 m = ListChildrenOfFace(Profile(children[i]).personId, children[i], grandchildren);
        for (u32 j = 0; j < m; ++j) {
            SetFamily(grandchildren[j], group, compatibility);
        }
    }
}

// Handles the officers one by one, each seeing the changes made for those before him: if a parent
// and his child are both listed, parent first, the child has already lost his parentId when his
// turn comes.
void DeleteRegisteredOfficerRecords(const u32* officers, u32 count)
{
    g_registrationModified = 1;
    g_registeredCount -= std::min(g_registeredCount, count);
    for (u32 i = 0; i < count; ++i) {
        u32 p = officers[i];
        if (!IsRegistrationSlotInUse(p)) {
            continue;
        }
        u32 parentFace = Profile(p).parentId;
        if (parentFace != NO_PERSON) {
            u32 d = FindRegisteredOfficerByFace(parentFace);
            // The parent loses his group when p was his last link: he has no parent of his own and
            // no other child. With a second child, or a parent above him, the family goes on.
            if (d != NO_OFFICER && Profile(d).parentId == NO_PERSON && !HasChildOtherThan(parentFace, p)) {
                Profile(d).kinGroup = 0;
            }
        }
        u32 children[MAX_REGISTERED_CHILDREN];
        u32 n = ListChildrenOfFace(Profile(p).personId, p, children);
        // p still has his charisma and group here, so NewKinGroup counts his number as held and
        // gives his children's families different ones.
        for (u32 k = 0; k < n; ++k) {
            RegroupAsNewFamily(children[k]);
        }
        // Zero charisma is what frees the slot. It comes after the relatives are dealt with, since
        // p's face and group are needed for that.
        SetOfficerCharisma(p, 0);
        Profile(p).parentId = NO_PERSON;
        // A freed slot keeps no face, so that face can never be found twice.
        Profile(p).personId = NO_PERSON;
    }
}

// ---- relations of the edited officer --------------------------------------------------------

u32 CountEditedChildren()
{
    u32 n = 0;
    while (n < MAX_REGISTERED_CHILDREN && g_editChildren[n] != NO_OFFICER) {
        ++n;
    }
    return n;
}

// Fills g_officerIdList, ended by NO_OFFICER, with the officers who could be the edited one's
// parent or children, and returns false when there are none. For children it also marks those
// already chosen through EXTRA_FLAG_LIST_SELECTED.
bool BuildRelativeCandidates(bool forChildren)
{
    const i32 birth = static_cast<i32>(REGISTRATION_BIRTH_BASE) - static_cast<i32>(g_editAge);
    const u32 former = g_editorFields.formerKinGroup;
    const u32 children = CountEditedChildren();
    u32 n = 0;
    ForEachSlot([&](u32 o) {
        if (!IsRegistrationSlotInUse(o) || o == g_currentRegisteredOfficer) {
            return;
        }
        const OfficerProfile& p = Profile(o);
        // Positive when the candidate was born before the edited officer. A parent needs at least
        // RELATIVE_AGE_GAP, a child at most its negative; signed arithmetic lets the difference
        // fall below zero.
        const i32 gap = birth - static_cast<i32>(p.birth);
        if (!forChildren) {
            if (gap < static_cast<i32>(RELATIVE_AGE_GAP)) {
                return;
            }
            if (p.kinGroup != 0 && p.kinGroup != former) {
                // A parent who already has MAX_REGISTERED_CHILDREN children is left out. The
                // edited officer's slot is skipped in the listing, and the parentId in his
                // template is counted instead. Members of the former family need no count, because
                // ApplyRelations dissolves that family.
                u32 listed[MAX_REGISTERED_CHILDREN];
                u32 count = ListChildrenOfFace(p.personId, g_currentRegisteredOfficer, listed);
                count += g_profileTemplate.parentId == p.personId ? 1 : 0;
                if (count >= MAX_REGISTERED_CHILDREN) {
                    return;
                }
            }
        } else {
            if (gap > -static_cast<i32>(RELATIVE_AGE_GAP)) {
                return;
            }
            // A child may be taken if he has no parent, is already the edited officer's child, or
            // belongs to the former family, whose ties ApplyRelations cuts first.
            bool free = p.parentId == NO_PERSON || p.parentId == EditedFace() || (former != 0 && p.kinGroup == former);
            if (!free) {
                return;
            }
            if (Holds(g_editChildren, children, o)) {
                SetOfficerExtraFlags(o, EXTRA_FLAG_LIST_SELECTED);
            } else {
                ClearOfficerExtraFlags(o, EXTRA_FLAG_LIST_SELECTED);
            }
        }
        g_officerIdList[n++] = o;
    });
    g_officerIdList[n] = NO_OFFICER;
    return n != 0;
}

// Changes the template alone; the parent's own record joins the family in ApplyRelations. parent
// must be a valid officer number, as his profile is read for the face.
void SetEditedParent(u32 parent)
{
    u32 k = g_profileTemplate.kinGroup;
    // After a parent was cut, the template's number may still belong to the old family, so a new
    // one is taken; NewKinGroup counts the template's number as held and will not return it.
    if (k == 0 || g_editorFields.parentChanged) {
        k = NewKinGroup();
    }
    g_profileTemplate.kinGroup = static_cast<u8>(k);
    g_profileTemplate.parentId = Profile(parent).personId;
    g_editParent = parent;
}

// Nothing is written to the parent's record yet. parentChanged makes ApplyRelations start a new
// family and look at the previous parent.
void CutEditedParent()
{
    g_previousParent = g_editParent;
    g_editParent = NO_OFFICER;
    g_editorFields.parentChanged = 1;
}

// Replaces the chosen children. Those no longer among them are noted in g_droppedChildren when
// childrenChanged is set, and ApplyRelations regroups them. chosen must not point into
// g_editChildren, which is cleared before the copy.
void SetEditedChildren(const u32* chosen, u32 count)
{
    count = std::min(count, MAX_REGISTERED_CHILDREN);
    if (g_editorFields.childrenChanged) {
        ClearDroppedChildren();
        u32 dropped = 0;
        for (u32 i = 0; i < CountEditedChildren(); ++i) {
            if (!Holds(chosen, count, g_editChildren[i])) {
                g_droppedChildren[dropped++] = g_editChildren[i];
            }
        }
    }
    if (g_profileTemplate.kinGroup == 0) {
        g_profileTemplate.kinGroup = static_cast<u8>(NewKinGroup());
    }
    ClearEditedRelations(true);
    std::copy(chosen, chosen + count, g_editChildren);
}

// Lets the picked children go and closes the gaps among the rest, so the list stays packed. picked
// must not point into g_editChildren, which is cleared before picked is read.
void CutEditedChildren(const u32* picked, u32 count)
{
    u32 present[MAX_REGISTERED_CHILDREN];
    const u32 had = CountEditedChildren();
    std::copy(g_editChildren, g_editChildren + had, present);
    ClearEditedRelations(true);
    ClearDroppedChildren();
    u32 kept = 0;
    u32 dropped = 0;
    // From the children as the editor holds them: those chosen in this edit are not yet in
    // any record, and are let go without touching their own families.
    for (u32 i = 0; i < had; ++i) {
        const u32 child = present[i];
        if (!Holds(picked, count, child)) {
            g_editChildren[kept++] = child;
        } else if (Profile(child).parentId == EditedFace()) {
            g_droppedChildren[dropped++] = child;
        }
    }
    // With no child and no parent left the template belongs to no family.
    if (kept == 0 && g_editParent == NO_OFFICER) {
        g_profileTemplate.kinGroup = 0;
    }
    for (u32 i = 0; i < dropped; ++i) {
        RegroupAsNewFamily(g_droppedChildren[i]);
    }
}

void ClearEditedRelations(bool keepParent)
{
    std::fill(std::begin(g_editChildren), std::end(g_editChildren), NO_OFFICER);
    if (!keepParent) {
        g_editParent = NO_OFFICER;
    }
}

void ClearDroppedChildren() { std::fill(std::begin(g_droppedChildren), std::end(g_droppedChildren), NO_OFFICER); }

// Clears the ties in the template and the edit fields; the relatives' records stay as they are
// until ApplyRelations.
void CutFromFamily()
{
    g_profileTemplate.kinGroup = 0;
    g_profileTemplate.parentId = NO_PERSON;
    ClearEditedRelations(false);
}

// Carries the ties chosen in the editor into the relatives' records and settles the template's
// kinGroup, parentId and compatibility. It must run before the template is encoded. The order is:
// dissolve the former family, take a new group if the parent changed, then children, parent,
// dropped children, and last the test for having relatives at all.
void ApplyRelations()
{
    const u32 self = g_currentRegisteredOfficer;
    const u32 former = g_editorFields.formerKinGroup;
    // Members of the former family become single officers with a compatibility of their own. Those
    // chosen again as relatives are taken back in by the steps below.
    if (former != 0) {
        ForEachSlot([&](u32 o) {
            if (o != self && Profile(o).kinGroup == former) {
                Profile(o).kinGroup = 0;
                Profile(o).parentId = NO_PERSON;
                Profile(o).compatibility = static_cast<u8>(RandomBelow(COMPATIBILITY_DRAW));
            }
        });
    }
    // The template's present number counts as held, so the edited officer gets a different one and
    // the old family keeps its own.
    if (g_editorFields.parentChanged) {
        g_profileTemplate.kinGroup = static_cast<u8>(NewKinGroup());
        g_profileTemplate.compatibility = static_cast<u8>(RandomBelow(COMPATIBILITY_DRAW));
    }
    const u32 kin = g_profileTemplate.kinGroup;
    const u32 compatibility = g_profileTemplate.compatibility;
    for (u32 i = 0; i < CountEditedChildren(); ++i) {
        const u32 child = g_editChildren[i];
        // Two generations below the child follow him into the family. A child with group 0 has no
        // relatives, so there is nobody to move.
        if (Profile(child).kinGroup != 0) {
            u32 grandchildren[MAX_REGISTERED_CHILDREN];
            u32 n = ListChildrenOfFace(Profile(child).personId, self, grandchildren);
            for (u32 j = 0; j < n; ++j) {
                SetFamily(grandchildren[j], kin, compatibility);
                u32 below[MAX_REGISTERED_CHILDREN];
                u32 m = ListChildrenOfFace(Profile(grandchildren[j]).personId, self, below);
                for (u32 k = 0; k < m; ++k) {
                    SetFamily(below[k], kin, compatibility);
                }
            }
        }
        SetFamily(child, kin, compatibility);
        Profile(child).parentId = static_cast<u16>(EditedFace());
    }
    if (g_editParent != NO_OFFICER) {
        // Read before the loop, because the loop changes the parent's own group too. All slots
        // with his old number are moved, which merges the two families; a parent with group 0 is
        // set alone below.
        const u32 family = Profile(g_editParent).kinGroup;
        if (family != 0) {
            ForEachSlot([&](u32 o) {
                if (Profile(o).kinGroup == family) {
                    SetFamily(o, kin, compatibility);
                }
            });
        }
        SetFamily(g_editParent, kin, compatibility);
    } else {
        if (g_editorFields.parentChanged) {
            g_profileTemplate.parentId = NO_PERSON;
        }
        const u32 q = g_previousParent;
        // The previous parent may be NO_OFFICER, so he is first tested for being a slot in use.
        // The edited officer's record may still name him as parent and is therefore not counted as
        // a child.
        if (IsRegistrationSlotInUse(q) && Profile(q).parentId == NO_PERSON &&
            !HasChildOtherThan(Profile(q).personId, self)) {
            Profile(q).kinGroup = 0;
        }
    }
    // Must come before the test for relatives below: until they are regrouped, these officers
    // still name the edited face as parent and would count as his children.
    if (g_editorFields.childrenChanged) {
        for (u32 i = 0; i < MAX_REGISTERED_CHILDREN && g_droppedChildren[i] != NO_OFFICER; ++i) {
            RegroupAsNewFamily(g_droppedChildren[i]);
        }
    }
    // A group number without a registered parent or child behind it is dropped, so that nobody
    // holds a family of one.
    const bool hasParent = FindRegisteredOfficerByFace(g_profileTemplate.parentId) != NO_OFFICER;
    const bool relatives = g_profileTemplate.kinGroup != 0 && (hasParent || HasChildOtherThan(EditedFace(), self));
    if (!relatives) {
        g_profileTemplate.kinGroup = 0;
        g_profileTemplate.parentId = NO_PERSON;
    }
}

// ---- abilities ------------------------------------------------------------------------------

void RandomizeNewOfficerTraits()
{
    u32 ambition = RandomBelow(16);
    u32 faithfulness = RandomBelow(16);
    u32 calmness = RandomBelow(8);
    u32 bravery = RandomBelow(8);
    // Faithfulness takes bits 0 to 3, ambition 4 to 7, calmness 8 to 10 and bravery 11 to 13; the
    // female flag is kept. Faithfulness 5, ambition 9, calmness 3 and bravery 6 give 0x3395.
    g_profileTemplate.traits = static_cast<u16>((g_profileTemplate.traits & TRAIT_FLAG_FEMALE) | faithfulness |
                                                ambition << 4 | calmness << 8 | bravery << 11);
    u32 lifespan = RandomBelow(3) + 5;
    g_stateTemplate.stateFlags = static_cast<u16>((g_stateTemplate.stateFlags & ~STATE_LIFESPAN_MASK) | lifespan << 3);
    u32 character = RandomBelow(4);
    g_stateTemplate.dutiesAndCharacter =
        static_cast<u8>((g_stateTemplate.dutiesAndCharacter & MANAGER_DUTIES_MASK) | character << 6);
    g_profileTemplate.compatibility = static_cast<u8>(RandomBelow(COMPATIBILITY_DRAW));
}

void DetermineOfficerType()
{
    const i32 calmness = (g_profileTemplate.traits & TRAIT_CALMNESS_MASK) >> 8;
    const i32 bravery = (g_profileTemplate.traits & TRAIT_BRAVERY_MASK) >> 11;
    // Calmness 3 and bravery 6 give -3, a hero; 6 and 4 give 2, a strategist; 5 and 4 give 1, an
    // all-round officer.
    const i32 d = calmness - bravery;
    g_officerType = d <= -2 ? OFFICER_TYPE_HERO : d >= 2 ? OFFICER_TYPE_STRATEGIST : OFFICER_TYPE_ALLROUND;
}

// Depends on g_officerType, so the type must be settled first. The bonus stays below the row's
// number: a cap of 85 with capBonus 10 ends between 85 and 94.
void RollCapBonuses()
{
    for (u32 i = 0; i < 4; ++i) {
        g_capBonuses[i] = RandomBelow(Row().capBonus[i]);
    }
}

void RollInitialAbilities()
{
    for (u32 i = 0; i < 5; ++i) {
        g_editAbilities[i] = Row().base[i] + RandomBelow(Row().span[i]);
        g_previousRoll[i] = g_editAbilities[i];
    }
}

u32 GetLuckyChance()
{
    const OfficerEditorFields& f = g_editorFields;
    // Without a streak the chance is 1. After one lucky roll it is 80, then 60, 40 and 20, and
    // from the fifth on 10.
    return f.streakOn == 0 ? 1 : f.streakCount > 4 ? 10 : 100 - 20 * f.streakCount;
}

// Draws all abilities and the points to give out anew. A lucky key ability starts or continues a
// streak, in which the other values build on the last roll instead of being drawn from the base; a
// miss ends it.
void RerollAbilities()
{
    g_abilitiesRolled = 1;
    const AbilityRow& row = Row();
    OfficerEditorFields& f = g_editorFields;
    for (u32 i = 0; i < 5; ++i) {
        const u32 top = row.base[i] + row.span[i];
        // The key decides the streak when the loop reaches it. Values before it follow the flag of
        // the roll before, those after it the new one: with key 3, war, intelligence and politics
        // still use the old flag.
        if (i == row.key) {
            if (RollChance(GetLuckyChance())) {
                f.streakOn = 1;
                ++f.streakCount;
                g_editAbilities[i] = row.lucky;
                continue;
            }
            f.streakOn = 0;
            f.streakCount = 0;
        }
        if (f.streakOn) {
            if (i == EDIT_BONUS) {
                // Gives back the step taken off after the last streak roll. From 40 the base
                // becomes 55, the draw gives 56 to 60, and the step taken off below leaves 41 to
                // 45.
                g_previousRoll[i] = std::min(g_previousRoll[i] + STREAK_BONUS_STEP, STREAK_BONUS_TOP);
            }
            // Points given out may have lifted the previous value above the range: the draw
            // then takes a wrapped bound, and the result is held below the top.
            const u64 value = u64{g_previousRoll[i]} + 1 + RandomBelow(top - g_previousRoll[i]);
            // With top 71 and a previous value of 50, the sum lies between 51 and 71 and is held
            // to 70; a previous 70 stays at 70.
            g_editAbilities[i] = static_cast<u32>(std::min<u64>(value, top - 1));
        } else {
            g_editAbilities[i] = row.base[i] + RandomBelow(row.span[i]);
        }
    }
    if (f.streakOn) {
        g_editAbilities[EDIT_BONUS] -= std::min(g_editAbilities[EDIT_BONUS], STREAK_BONUS_STEP);
    }
    if (f.streakCount >= STREAK_FULL) {
        for (u32 i = 0; i < 4; ++i) {
            g_editAbilities[i] = OFFICER_VALUE_CAP;
        }
        g_editAbilities[EDIT_BONUS] = 0;
        f.streakOn = 0;
        f.streakCount = 0;
    }
    // Makes this roll the floor for LowerAbility and the base of the next streak roll, so it must
    // come after the streak's corrections.
    std::copy(std::begin(g_editAbilities), std::end(g_editAbilities), g_previousRoll);
}

// ability must be 0 to 3; the points to give out have no cap.
u32 GetAbilityCap(u32 ability) { return Row().cap[ability] + g_capBonuses[ability]; }

// Moves one point from the points to give out to the ability, so their sum stays the same. Returns
// false and changes nothing when no points are left or the cap is reached.
bool RaiseAbility(u32 ability)
{
    if (g_editAbilities[EDIT_BONUS] == 0 || g_editAbilities[ability] >= GetAbilityCap(ability)) {
        return false;
    }
    ++g_editAbilities[ability];
    --g_editAbilities[EDIT_BONUS];
    return true;
}

bool LowerAbility(u32 ability)
{
    // Never below the last roll, also when a streak left a value under it.
    if (g_editAbilities[ability] <= g_previousRoll[ability]) {
        return false;
    }
    --g_editAbilities[ability];
    ++g_editAbilities[EDIT_BONUS];
    return true;
}

// ---- the edit -------------------------------------------------------------------------------

bool StartNewRegistration()
{
    // A full register is reported before anything is reset. The slot is merely noted and still
    // counts as free until FinishRegisteredOfficer gives it a charisma.
    const u32 slot = FindFreeRegistrationSlot();
    if (slot == NO_REGISTRATION_SLOT) {
        return false;
    }
    g_editorFields = OfficerEditorFields{};
    g_chosenChildCount = NO_OFFICER;
    g_previousParent = NO_OFFICER;
    ClearEditedRelations(false);
    ClearDroppedChildren();
    g_abilitiesRolled = 1;
    g_editAge = 0;
    g_editGender = 0;
    std::fill(std::begin(g_editAbilities), std::end(g_editAbilities), 0u);
    g_editFace = 0;
    std::fill(std::begin(g_capBonuses), std::end(g_capBonuses), 0u);
    g_isNewRegistration = 1;
    g_profileTemplate.kinGroup = 0;
    g_profileTemplate.parentId = NO_PERSON;
    g_currentRegisteredOfficer = slot;
    return true;
}

void LoadRegisteredOfficerIntoEditor(u32 officer)
{
    g_currentRegisteredOfficer = officer;
    // Must come before the children are listed: ListChildrenOfFace writes just the entries it
    // finds, and the NO_OFFICER left behind them ends the list.
    ClearEditedRelations(false);
    g_stateTemplate = *GetOfficerState(officer);
    g_profileTemplate = Profile(officer);
    // Read as unsigned bytes, since a GBK byte such as 0xB0 would be negative in a signed char and
    // spoil the combined code. Bytes B0 and A1 give 0xB0A1.
    const auto* name = reinterpret_cast<const u8*>(g_profileTemplate.name);
    for (u32 i = 0; i < NAME_CHARACTERS; ++i) {
        g_nameCodes[i] = g_savedNameCodes[i] = u32{name[2 * i]} << 8 | name[2 * i + 1];
    }
    std::memcpy(g_latinName, g_profileTemplate.name + 9, LATIN_NAME_BYTES);
    std::memcpy(g_savedLatinName, g_latinName, LATIN_NAME_BYTES);
    g_editFace = g_profileTemplate.personId;
    ListChildrenOfFace(g_editFace, officer, g_editChildren);
    const u32 children = CountEditedChildren();
    ForEachSlot([&](u32 o) {
        if (o != officer && IsRegistrationSlotInUse(o) && !Holds(g_editChildren, children, o) &&
            g_profileTemplate.parentId != NO_PERSON && Profile(o).personId == g_profileTemplate.parentId) {
            g_editParent = o;
        }
    });
    // The file is outside input: a birth beyond the editor's range still gives an age it takes.
    const u32 birth = g_profileTemplate.birth;
    g_editAge = birth < REGISTRATION_BIRTH_BASE ? std::min(REGISTRATION_BIRTH_BASE - birth, MAX_REGISTERED_AGE) : 1;
    g_editGender = (g_profileTemplate.traits & TRAIT_FLAG_FEMALE) != 0 ? 1 : 0;
    g_editAbilities[0] = GetOfficerBaseWar(officer);
    g_editAbilities[1] = GetOfficerBaseIntelligence(officer);
    g_editAbilities[2] = GetOfficerBasePolitics(officer);
    g_editAbilities[3] = GetOfficerBaseCharisma(officer);
    g_editAbilities[EDIT_BONUS] = 0;
    // Needs the loaded template, whose traits decide the type; RollCapBonuses in turn needs that
    // type.
    DetermineOfficerType();
    RollCapBonuses();
}

void GetEditedName(char out[9]) { WriteNameCodes(out); }

// Writes the edited officer into his slot. The template is completed first, with name, relations,
// face and formations, then encoded and copied in, and the edited values are set on top.
void FinishRegisteredOfficer()
{
    const u32 officer = g_currentRegisteredOfficer;
    if (g_isNewRegistration) {
        ++g_registeredCount;
        g_isNewRegistration = 0;  // a second finish of the same officer counts him once
    }
    char* name = g_profileTemplate.name;
    WriteNameCodes(name);
    std::memcpy(name + 9, g_latinName, LATIN_NAME_BYTES);
    u32 end = 0;
    // Finds the end of the text without its trailing spaces while keeping those inside: "AB C"
    // followed by spaces gives 4. If no space trails, the closing zero goes one byte past the
    // Latin name, so the record must have room for it.
    for (u32 i = 0; i < LATIN_NAME_BYTES; ++i) {
        if (g_latinName[i] != ' ') {
            end = i + 1;
        }
    }
    name[9 + end] = 0;
    ApplyRelations();
    g_profileTemplate.personId = static_cast<u16>(g_editFace);
    if (g_abilitiesRolled) {
        SetOfficerFormation(officer, NO_FORMATION);
        const u32 a = RandomBelow(FORMATION_DRAW);
        u32 b = RandomBelow(FORMATION_DRAW);
        // Draws again until the two formations differ, so the officer always knows two besides bit
        // 0.
        while (b == a) {
            b = RandomBelow(FORMATION_DRAW);
        }
        // Bit 0 is always set and the draws take bits 1 to 11: draws 2 and 5 set bits 3 and 6,
        // giving 0x49.
        g_profileTemplate.knownFormations = static_cast<u16>(1u | 1u << (a + 1) | 1u << (b + 1));
    }
    u8 state[OFFICER_STATE_SIZE];
    u8 profile[OFFICER_PROFILE_SIZE];
    EncodeRecord(g_stateTemplate, state);
    EncodeRecord(g_profileTemplate, profile);
    // The copy comes before the setters below, so that the edited birth, abilities, status and
    // duties are applied to the new records.
    CopyOfficerIn(state, profile, officer);
    SetOfficerBirth(officer, REGISTRATION_BIRTH_BASE - g_editAge);
    SetOfficerWar(officer, g_editAbilities[0]);
    SetOfficerIntelligence(officer, g_editAbilities[1]);
    SetOfficerPolitics(officer, g_editAbilities[2]);
    SetOfficerCharisma(officer, g_editAbilities[3]);
    SetOfficerStatus(officer, SLOT_STATUS);
    SetOfficerManagerDuties(officer, MANAGER_SPECIAL);
    // An officer whose abilities were not rolled in this edit keeps the skills he had.
    if (g_abilitiesRolled) {
        RandomizeSkillsForAbilities(officer, g_editAbilities[0], g_editAbilities[1]);
    }
    g_registrationModified = 1;
}

// ---- the name palette -----------------------------------------------------------------------

const NamePaletteGroup g_namePaletteGroups[NAME_PALETTE_GROUPS] = {
    {"Ａ"_gbk, 0xB0A1, 36},   {"Ｂ"_gbk, 0xB0C5, 184}, {"Ｃ"_gbk, 0xB2C1, 233}, {"Ｄ"_gbk, 0xB4EE, 184},
    {"Ｅ"_gbk, 0xB6EA, 22},   {"Ｆ"_gbk, 0xB7A2, 125}, {"Ｇ"_gbk, 0xB8C1, 155}, {"Ｈ"_gbk, 0xB9FE, 181},
    {"Ｊ"_gbk, 0xBBF7, 295},  {"Ｋ"_gbk, 0xBFA6, 100}, {"Ｌ"_gbk, 0xC0AC, 248}, {"Ｍ"_gbk, 0xC2E8, 151},
    {"Ｎ"_gbk, 0xC4C3, 81},   {"Ｏ"_gbk, 0xC5B6, 8},   {"Ｐ"_gbk, 0xC5BE, 122}, {"Ｑ"_gbk, 0xC6DA, 157},
    {"Ｒ"_gbk, 0xC8BB, 59},   {"Ｓ"_gbk, 0xC8F6, 286}, {"Ｔ"_gbk, 0xCBFA, 156}, {"Ｗ"_gbk, 0xCDDA, 120},
    {"Ｘ"_gbk, 0xCEF4, 223},  {"Ｙ"_gbk, 0xD1B9, 306}, {"Ｚ"_gbk, 0xD4D1, 323}, {"英文"_gbk, 0xA3C1, 52},
    {"数字"_gbk, 0xA2B1, 72},
};

// Steps through the character codes in GB2312 order, skipping places without a character. Within a
// row the second byte runs from A1 to FE.
u32 NextPaletteCode(u32 code)
{
    switch (code) {
        // Breaks in the symbol rows: between the runs of numbers in row A2, and between the
        // capital and small letters in row A3. The last two palette groups cross them.
        case 0xA2E2: return 0xA2E5;
        case 0xA2EE: return 0xA2F1;
        case 0xA3DA: return 0xA3E1;
        // The end of a row leads to the start of the next: 0xB0FE + 0xA3 is 0xB1A1.
        default: return (code & 0xFF) == 0xFE ? code + 0xA3 : code + 1;
    }
}

u32 GetPaletteCode(u32 group, u32 k)
{
    if (group >= NAME_PALETTE_GROUPS || k >= g_namePaletteGroups[group].count) {
        // 0 is also the code of an empty place in the name, so a position outside the group reads
        // as no character.
        return 0;
    }
    // The second group starts at 0xB0C5, so its k of 57 is 0xB0FE and 58 is 0xB1A1.
    return Palette().codes[Palette().starts[group] + k];
}

u32 GetPalettePageCount(u32 group)
{
    return group < NAME_PALETTE_GROUPS ? g_namePaletteGroups[group].count / NAME_PALETTE_PAGE + 1 : 1;
}

// Looks at the character codes alone; the Latin name has no say here.
bool IsNameEmpty()
{
    return std::all_of(std::begin(g_nameCodes), std::end(g_nameCodes), [](u32 c) { return c == 0; });
}

// Changes the first byte alone: the zero ends the text for a reader of C strings, while the bytes
// after it stay. The result is always true.
bool ClearLatinName()
{
    g_latinName[0] = 0;
    return true;
}

// Brings back the codes saved when the officer was loaded; the Latin name is not restored.
void RestoreSavedName() { std::copy(g_savedNameCodes, g_savedNameCodes + NAME_CHARACTERS, g_nameCodes); }
