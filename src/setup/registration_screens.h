#pragma once
// The registration editor's screens: the wizard and its menu, the name palette, the editor of
// one officer with the gender and face choices, and the choosers of his blood relations. Each
// gathers the player's choice and hands it to the rules of setup/registration.h.

#include "platform/support.h"
#include "setup/entry_points.h"
#include "setup/registration.h"
#include "toolkit/button.h"

// The wizard's step after `step` ended with `ok`; negative ends the wizard. The menu's success
// goes to the editor at once for modify and delete.
i32 NextRegistrationStep(i32 step, bool ok);

bool RunRegistrationMenu();
bool RunNameEntryStep();
bool RunOfficerEditorStep();
u32 ChooseOfficerToModify();
bool LoadOfficerForEditing();
void DeleteRegisteredOfficers();

inline constexpr u32 REG_MENU_LEAVE = 100;
inline constexpr u32 REG_MENU_SAVE = 101;
inline constexpr u32 REG_MENU_NEW = 102;
inline constexpr u32 REG_MENU_MODIFY = 103;
inline constexpr u32 REG_MENU_DELETE = 104;

class RegistrationMenuWindow : public PopupWindow {
public:
    ~RegistrationMenuWindow() override;
    int Open() override;
    int Close() override;
    int HandleRightButton(InputEvent* event) override { return CancelOnRightButton(event); }
    void HandleEvent(InputEvent* event) override;
    void Paint() override;
    void Press(u32 id);

    PushButton* buttons[5] = {};
};

inline constexpr u32 NAME_ERASE_ID = 100;
inline constexpr u32 NAME_PREVIOUS_PAGE_ID = 101;
inline constexpr u32 NAME_NEXT_PAGE_ID = 102;
inline constexpr u32 NAME_OK_ID = 200;
inline constexpr u32 NAME_CANCEL_ID = 201;
inline constexpr Rect NAME_PALETTE_RECT{{368, 64}, {240, 312}};
inline constexpr Rect NAME_GROUPS_RECT{{4, 296}, {320, 100}};
inline constexpr i32 NAME_CELL = 24;

class NameEntryWindow : public PopupWindow {
public:
    ~NameEntryWindow() override;
    int Open() override;  // InitNameEntry
    int Close() override;  // CloseNameEntry
    int HandleRightButton(InputEvent* event) override { return CancelOnRightButton(event); }
    void HandleEvent(InputEvent* event) override;
    void HandleTick(InputEvent* event) override;
    void Paint() override;

    void DrawNamePalette();
    void DrawGroupButton(u32 g, bool pressed);
    void DrawNameCell(u32 i);
    void DrawCursorMark();
    void DrawHoverFrame(u32 cell, bool on);
    void EraseNameCharacter();
    void ChangePage(bool next);
    void AppendNameCharacter(Point at);
    void TrackGroupChoice();
    // The palette cell under a window point, NO_EVENT_ID outside the palette.
    static u32 CellAt(Point at);

    u32 group = 0;
    u32 page = 0;
    u32 cursor = 0;
    u32 maxLength = NAME_CHARACTERS;
    u32 hoverCell = NO_EVENT_ID;
    u32 newHoverCell = NO_EVENT_ID;
    u32 hoverEnabled = 1;
    IconButton* iconButtons[3] = {};
    BitmapButton* bitmapButtons[2] = {};
};

inline constexpr u32 EDITOR_OK_ID = 1000;
inline constexpr u32 EDITOR_CANCEL_ID = 1001;
inline constexpr u32 EDITOR_NAME_ID = 100;
inline constexpr u32 EDITOR_AGE_ID = 101;
inline constexpr u32 EDITOR_GENDER_ID = 102;
inline constexpr u32 EDITOR_REROLL_ID = 103;
inline constexpr u32 EDITOR_PARENT_ID = 104;
inline constexpr u32 EDITOR_CHILDREN_ID = 105;
inline constexpr u32 EDITOR_FACE_ID = 106;
inline constexpr u32 EDITOR_PLUS_ID = 200;  // .. 203
inline constexpr u32 EDITOR_MINUS_ID = 204;  // .. 207
inline constexpr i32 EDITOR_WIDTH = 416;
inline constexpr i32 EDITOR_HEIGHT = 192;

class OfficerEditorWindow : public PopupWindow {
public:
    ~OfficerEditorWindow() override;
    int Open() override;
    int Close() override;
    void HandleEvent(InputEvent* event) override;
    void Paint() override;

    void DrawFaceField();
    void DrawNameFields();
    void DrawAgeField();
    void DrawGenderField();
    void DrawAbilities();
    void DrawMark(u32 ability, bool minus, bool pressed);
    void StepAbility(u32 ability, bool minus);

    BitmapButton* okButton = nullptr;
    BitmapButton* cancelButton = nullptr;
    PushButton* pushButtons[7] = {};
    View* marks[8] = {};
};

// The gender's faces in the chooser's order: 142 male, 133 female.
u32 GetRegistrationFaceCount(u32 gender);
u32 GetRegistrationFace(u32 gender, u32 index);
// Taken: the edited officer's own, or the face of another officer in use.
bool IsRegistrationFaceTaken(u32 face);

inline constexpr u32 FACE_PAGE_FACES = 32;
inline constexpr u32 FACE_PAGES = 5;

class FaceChoiceWindow : public PopupWindow {
public:
    ~FaceChoiceWindow() override;
    int Open() override;
    void HandleEvent(InputEvent* event) override;
    void Paint() override;
    void DrawGrid();
    void RemoveButtons();

    u32 gender = 0;
    u32 page = 0;
    bool cancellable = false;
    IconButton* pageButtons[2] = {};
    BitmapButton* cancelButton = nullptr;
};

// The screens' steps of a new officer and the editor's buttons.
void AskOfficerAge(bool forced);
void ChooseGender();
void ToggleOfficerGender();
void AskOfficerFace(bool forced);
u32 ChooseFace(u32 gender, bool cancellable);
// True when the change may go ahead (no family, or the player agreed to leave it).
bool ConfirmRelationsReset();
void FinishOfficerEditing();
void EditParent(bool forced);
void EditChildren(bool forced);
void RemoveChildren();
void DrawRelations(bool skip);
