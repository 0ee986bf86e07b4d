// The registration editor's screens: the wizard, its menu, the name palette, the officer editor
// with its gender and face choices, and the blood relations' choosers and questions.

#include "setup/registration_screens.h"

#include <algorithm>
#include <array>
#include <new>
#include <string>

#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/draw.h"
#include "platform/gbk.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/shell.h"
#include "platform/text_layout.h"
#include "screens/faces.h"
#include "setup/title.h"
#include "strategy/map_drawing.h"
#include "strategy/officer_list.h"
#include "toolkit/message_box.h"
#include "toolkit/modal.h"
#include "toolkit/number_input.h"
#include "toolkit/popup_menu.h"
#include "world/messages.h"
#include "world/queries.h"

namespace {

constexpr u32 ABILITY_COLUMNS = 960;  // war, intelligence, politics, charisma
constexpr u32 LIST_REWRITE_TO_MARKED = 0x40;
constexpr u32 LIST_KEEP_LAYOUT_AND_MARKS = 0x42;
constexpr u32 MENU_MOST_ROWS = 10;
constexpr u32 BUTTON_FILL = 135;
constexpr u32 MENU_ROW_FILL = 134;
constexpr u32 LABEL_COLOUR = 15;
constexpr u32 PALETTE_STYLE = 0x40B;
constexpr u32 NAME_STYLE = 0x40F;
constexpr u32 PRESSED_OFFSET = 400;
constexpr u32 FRAME_UP = 43264;
constexpr u32 FRAME_DOWN = 43664;
constexpr u32 ICON_ERASE = 40896;
constexpr u32 ICON_PREVIOUS = 40640;
constexpr u32 ICON_NEXT = 39104;
constexpr i32 NAME_X = 132;
constexpr i32 NAME_Y = 96;
constexpr i32 CURSOR_Y = 116;
constexpr u32 REPEAT_PAUSE_FRAMES = 10;
constexpr u32 STEP_FRAMES = 3;

const char* const TYPE_NAMES[3] = {"万能型"_gbk, "智谋型"_gbk, "豪杰型"_gbk};
const char* const ABILITY_LABELS[5] = {" 武力 "_gbk, " 智力 "_gbk, "政治力"_gbk, " 魅力 "_gbk, "剩余点数 "_gbk};

// The editor window while it is open, null otherwise. Open sets it and Close clears it. The
// question functions also run during a new officer's set-up, before this window exists, so they
// test it before redrawing any field.
OfficerEditorWindow* g_openEditor = nullptr;

// One step of the wizard: the function to run, then the index of the next step for its true and
// its false result. A next step of -1 ends the wizard.
struct StepEntry {
    bool (*run)();
    i32 success;
    i32 failure;
};
// Indices: 0 menu, 1 and 4 name entry, 2 and 5 clearing the Latin name, 3 the editor. A new
// officer goes 0, 1, 2, 3. Changing the name from the editor goes 3, 4, 5 and back to 3, and a
// cancelled name entry at step 4 returns straight to 3. The numbers are positions in this table,
// so inserting a row means renumbering them.
const StepEntry g_registrationSteps[6] = {
    {RunRegistrationMenu, 1, -1}, {RunNameEntryStep, 2, 0}, {ClearLatinName, 3, -1},
    {RunOfficerEditorStep, 4, 0}, {RunNameEntryStep, 5, 3}, {ClearLatinName, 3, -1},
};

void EndModal(u32 result)
{
    g_modalResult = result;
    g_modalDone = 1;
}

// Puts the shared modal values back to idle once a loop has returned. The caller must read its
// result first, and a loop started later does not begin with the old result or a raised done flag.
void ResetModalAfterLoop()
{
    g_modalDone = 0;
    g_modalResult = NO_EVENT_ID;
}

void Tell(const char* text) { ShowMessageWithOk(text, MESSAGE_BOX_NO_SOUND, MESSAGE_BOX_CENTRED); }

// Drawing into an open window outside its Paint: its coordinates, its canvas on its rectangle.
class WindowDrawing {
public:
    // The window must outlive this object, which keeps a plain pointer to it. Text colours and
    // transparent mode are set here, so the draw functions that open a WindowDrawing need not set
    // them again.
    explicit WindowDrawing(PopupWindow* w) : window_(w)
    {
        w->MakeViewCoordinatesCurrent();
        w->canvas.SetCanvasRect(w->GetScreenRect());
        w->canvas.SetCanvasColours(LABEL_COLOUR, 0);
        w->canvas.SetCanvasTextMode(DRAW_MODE_TRANSPARENT);
    }
    Canvas* operator->() { return &window_->canvas; }
    Canvas* get() { return &window_->canvas; }

private:
    // The members are built in this order and destroyed in reverse: the drawing state is saved
    // before the constructor body changes it, and it is restored last, after the draw section has
    // ended.
    ScopedDrawingState saved_;
    ScopedDraw section_;
    PopupWindow* window_;
};

bool IsOpen(const Window* w) { return w != nullptr && (w->flags & WINDOW_OPEN) != 0; }

// The view leaves its owner before it is destroyed, so the owner holds no pointer to a dead child.
// The caller's pointer is taken by reference and set to null, which makes a second call do
// nothing. Close and the destructors rely on that.
template <typename T>
void Unlink(Window* owner, T*& view)
{
    if (view != nullptr) {
        owner->RemoveChildView(view);
        view->Destroy(DESTROY_FREE);
        view = nullptr;
    }
}

// Returns null, with nothing added to the owner, when the allocation fails. Unlink skips such a
// null entry later.
PushButton* AddPushButton(Window* owner, u32 id, i32 x, i32 y, i32 w, i32 h, const char* label, u32 fill, u32 text)
{
    auto* b = new (std::nothrow) PushButton(id, x, y, w, h, label);
    if (b != nullptr) {
        b->fillColour = fill;
        b->labelColour = text;
        owner->AddChildView(b);
    }
    return b;
}

template <typename T, typename... A>
T* AddView(Window* owner, A... args)
{
    T* v = new (std::nothrow) T(args...);
    owner->AddChildView(v);
    return v;
}

// A 16 x 16 glyph of a GBK code.
void DrawGbkGlyph(Canvas* canvas, i32 x, i32 y, u32 code, u32 style)
{
    // The glyph is rendered as a one-bit bitmap and emboldened in the local buffer before it is
    // drawn, so nothing is kept between calls.
    u8 glyph[WIDE_GLYPH_BYTES];
    RenderGbkGlyph(static_cast<u16>(code), glyph);
    EmboldenGlyph(glyph, 1);
    canvas->PutCanvasMonoBitmap(x, y, 16, 16, style, glyph);
}

// The Latin name's letters, at most its ten bytes and never past a NUL.
void DrawLatinName(Canvas* canvas, i32 x, i32 y, bool skipBlanks)
{
    for (u32 i = 0; i < LATIN_NAME_BYTES && g_latinName[i] != 0; ++i) {
        // A skipped blank still takes up its column, because the position comes from the index and
        // not from a count of drawn letters: the letter at index 3 stands at x + 24 either way.
        if (skipBlanks && g_latinName[i] == ' ') {
            continue;
        }
        // Each letter gets its own terminated string, since the name array cannot be printed as a
        // whole without running past its end.
        const char letter[2] = {g_latinName[i], 0};
        canvas->PrintCanvasTextAt(x + 8 * static_cast<i32>(i), y, letter);
    }
}

std::string EditedNameText()
{
    // Room for four two-byte characters and the closing NUL.
    char name[9];
    GetEditedName(name);
    return name;
}

// Questions that carry the edited officer's name.
const char* FormatWithName(u32 message)
{
    // The string has to stay alive until the message is formatted, because texts holds a pointer
    // into it.
    std::string name = EditedNameText();
    const char* texts[] = {name.c_str()};
    return FormatMessageWithArgs(message, {}, {}, {}, texts);
}

}  // namespace

// ---- the wizard -----------------------------------------------------------------------------

i32 NextRegistrationStep(i32 step, bool ok)
{
    // The range check comes before the table is indexed. A step outside 0..5 gives -1, which ends
    // the wizard's loop.
    if (step < 0 || step >= static_cast<i32>(std::size(g_registrationSteps))) {
        return -1;
    }
    // Modify and delete skip the name entry and go from the menu straight to the editor step,
    // which handles both. A new officer follows the table to step 1.
    if (step == 0 && ok && g_registrationMode != REGISTRATION_NEW) {
        return 3;
    }
    return ok ? g_registrationSteps[step].success : g_registrationSteps[step].failure;
}

void RunOfficerRegistration()
{
    // The records must be loaded before anything counts or lists them. This failure returns before
    // the help context is pushed, so the push and the pop below stay paired.
    if (!LoadRegisteredOfficers()) {
        ShowRegisteredOfficersMissing();
        return;
    }
    PushHelpContext(HELP_REGISTRATION);
    g_abilitiesRolled = 0;
    g_isNewRegistration = 0;
    g_registrationModified = 0;
    g_registrationMode = REGISTRATION_NEW;
    g_currentRegisteredOfficer = FIRST_REGISTERED_OFFICER;
    g_registeredCount = CountRegisteredOfficers();
    ClearEditedRelations(false);
    ClearDroppedChildren();
    // Runs until a step leads to -1. Leaving the menu does that: step 0 returns false and its
    // failure entry is -1.
    for (i32 step = 0; step >= 0;) {
        // Each return to the menu wipes the name and its saved copy, so one officer's name cannot
        // turn up in the next registration. Name codes are emptied with 0, the Latin name with
        // blanks.
        if (step == 0) {
            std::fill(std::begin(g_nameCodes), std::end(g_nameCodes), 0u);
            std::fill(std::begin(g_savedNameCodes), std::end(g_savedNameCodes), 0u);
            std::fill(std::begin(g_latinName), std::end(g_latinName), ' ');
            std::fill(std::begin(g_savedLatinName), std::end(g_savedLatinName), ' ');
            g_isNewRegistration = 0;
        }
        step = NextRegistrationStep(step, g_registrationSteps[step].run());
    }
    PopHelpContext();
}

// ---- the menu -------------------------------------------------------------------------------

bool RunRegistrationMenu()
{
    RegistrationMenuWindow menu;
    menu.Open();
    // New, modify and delete store 0 as the result, while leaving raises the done flag and stores
    // no 0. The test for 0 therefore tells a choice from leaving.
    const u32 result = RunModalLoop();
    menu.Close();
    ResetModalAfterLoop();
    return result == 0;
}

// After Close the entries are already null and this does nothing. It matters when the window goes
// away without having been closed.
RegistrationMenuWindow::~RegistrationMenuWindow()
{
    for (PushButton*& b : buttons) {
        Unlink(this, b);
    }
}

int RegistrationMenuWindow::Open()
{
    InitPopupWindowDefault(this, 0, g_gameAreaRect.pos.x + 200, g_gameAreaRect.pos.y + 144, 240, 112);
    buttons[0] = AddPushButton(this, REG_MENU_LEAVE, 184, 8, 48, 24, "选单"_gbk, BUTTON_FILL, 0);
    buttons[1] = AddPushButton(this, REG_MENU_SAVE, 136, 8, 48, 24, "保存"_gbk, BUTTON_FILL, 0);
    buttons[2] = AddPushButton(this, REG_MENU_NEW, 136, 36, 96, 20, "新登录"_gbk, MENU_ROW_FILL, 0);
    buttons[3] = AddPushButton(this, REG_MENU_MODIFY, 136, 60, 96, 20, "修改内容"_gbk, MENU_ROW_FILL, 0);
    buttons[4] = AddPushButton(this, REG_MENU_DELETE, 136, 84, 96, 20, "删除武将"_gbk, MENU_ROW_FILL, 0);
    return OpenPopupWindow();
}

int RegistrationMenuWindow::Close()
{
    const int closed = ClosePopupWindow();
    for (PushButton*& b : buttons) {
        Unlink(this, b);
    }
    return closed;
}

void RegistrationMenuWindow::Paint()
{
    canvas.SetCanvasRect(GetScreenRect());
    DrawFramedBox(&canvas, 0, 0, rect.size.x, rect.size.y, g_panelColours[0], g_panelColours[1], 0, 0);
    canvas.SetCanvasColours(LABEL_COLOUR, 0);
    canvas.SetCanvasTextMode(DRAW_MODE_TRANSPARENT);
    canvas.PrintCanvasTextAt(8, 10, FormatMessageText(MESSAGE_REGISTRATION_MENU));
    canvas.PrintCanvasTextAt(32, 38, "登录内容"_gbk);
}

void RegistrationMenuWindow::HandleEvent(InputEvent* event)
{
    // The right button counts as the leave button wherever the pointer is. Left clicks pass their
    // id on, and an id that belongs to no button ends in Press as dragging the window.
    if (event->type == EVENT_RIGHT_BUTTON) {
        Press(REG_MENU_LEAVE);
    } else if (event->type == EVENT_LEFT_BUTTON) {
        Press(event->id);
    }
}

void RegistrationMenuWindow::Press(u32 id)
{
    switch (id) {
        case REG_MENU_LEAVE: {
            // The click that chose to leave is let go before the question box appears.
            WaitButtonsReleased();
            // The question comes up when there are unsaved changes. Answering no leaves without
            // writing them. Answering yes leaves after a successful save.
            if (g_registrationModified) {
                ScopedDraw section;
                if (AskYesNo(FormatMessageText(MESSAGE_LEAVE_UNSAVED))) {
                    if (!SaveRegisteredOfficers()) {
                        // The edits are still only in memory: the player stays to try again.
                        Tell("登录武将的文件无法保存。"_gbk);
                        // Puts done and result back to idle, so that the failed save does not end
                        // the menu.
                        ResetModalAfterLoop();
                        return;
                    }
                    Tell("保存完毕。"_gbk);
                }
            }
            g_modalDone = 1;
            return;
        }
        case REG_MENU_SAVE: {
            ScopedDraw section;
            if (!AskYesNo("保存吗？"_gbk)) {
                return;
            }
            if (!SaveRegisteredOfficers()) {
                Tell("登录武将的文件无法保存。"_gbk);
                return;
            }
            AskYesNo("保存结束。"_gbk);
            // Cleared only after a successful save. If the player declined or the file could not
            // be written, the flag stays and leaving still asks.
            g_registrationModified = 0;
            return;
        }
        case REG_MENU_NEW:
            // Either sign of a full table refuses the new officer here, before the player has
            // typed a name. StartNewRegistration checks again when the editor step begins.
            if (g_registeredCount >= REGISTERED_OFFICER_RECORDS || FindFreeRegistrationSlot() == NO_REGISTRATION_SLOT) {
                ScopedDraw section;
                Tell(FormatMessageText(MESSAGE_ALL_SLOTS_USED));
                return;
            }
            g_registrationMode = REGISTRATION_NEW;
            // Marks the editor as loaded already. When the player returns from changing the name,
            // the mode has become modify, and this flag keeps the step from asking which officer
            // to load over the new one.
            g_editorLoaded = 1;
            g_modalResult = 0;
            return;
        case REG_MENU_MODIFY:
        case REG_MENU_DELETE:
            g_registrationMode = id == REG_MENU_MODIFY ? REGISTRATION_MODIFY : REGISTRATION_DELETE;
            // Makes the editor step ask for an officer and load him. It is set to 1 once that has
            // succeeded.
            g_editorLoaded = 0;
            g_modalResult = 0;
            return;
        default: DragPopupWindow(); return;
    }
}

// ---- modify and delete ----------------------------------------------------------------------

u32 ChooseOfficerToModify()
{
    if (ListRegisteredOfficers(g_officerIdList) == 0) {
        // The caller needs no separate test for an empty list: this value goes through the same
        // slot check as a cancelled choice.
        return NO_OFFICER;
    }
    return SelectOneOfficerUnsorted(g_officerIdList, ABILITY_COLUMNS, 0, FormatMessageText(MESSAGE_MODIFY_LIST));
}

bool LoadOfficerForEditing()
{
    if (g_registeredCount == 0) {
        Tell(FormatMessageText(MESSAGE_NO_REGISTERED));
        return false;
    }
    const u32 officer = ChooseOfficerToModify();
    // A cancelled list or any other value that is not a slot in use gives false. The editor step
    // passes that on, and the wizard returns to the menu.
    if (!IsRegistrationSlotInUse(officer)) {
        return false;
    }
    LoadRegisteredOfficerIntoEditor(officer);
    return true;
}

void DeleteRegisteredOfficers()
{
    g_currentRegisteredOfficer = NO_OFFICER;
    if (g_registeredCount == 0) {
        Tell(FormatMessageText(MESSAGE_NO_REGISTERED));
        return;
    }
    const u32 listed = ListRegisteredOfficers(g_officerIdList);
    if (listed == 0) {
        return;
    }
    // With the rewrite flag the list itself is changed to hold the marked officers, so its first n
    // entries are the choice and not the full list.
    const u32 n = SelectOfficersUnsorted(g_officerIdList, listed, ABILITY_COLUMNS, LIST_REWRITE_TO_MARKED,
                                         FormatMessageText(MESSAGE_DELETE_LIST));
    if (n == 0 || n == NO_EVENT_ID) {
        return;
    }
    // The question's box may use the shared list: the marked officers are kept apart first.
    u32 marked[REGISTERED_OFFICER_RECORDS];
    u32 count = 0;
    // Three limits stop the copy: the reported number, the size of the local array and the end
    // mark of the list.
    for (u32 i = 0; i < n && count < REGISTERED_OFFICER_RECORDS && g_officerIdList[i] != NO_OFFICER; ++i) {
        marked[count++] = g_officerIdList[i];
    }
    if (!AskYesNo("删除吗？"_gbk)) {
        return;
    }
    DeleteRegisteredOfficerRecords(marked, count);
}

// ---- the editor step ------------------------------------------------------------------------

bool RunOfficerEditorStep()
{
    // Deletion opens no editor. It returns false whatever happened, which leads back to the menu.
    if (g_registrationMode == REGISTRATION_DELETE) {
        DeleteRegisteredOfficers();
        ResetModalAfterLoop();
        return false;
    }
    // The set-up asks its questions in an order that matters: the gender comes before the face
    // because the face window offers one gender's faces, and the type and cap bonuses, which make
    // up the ability caps, are settled before the abilities are rolled. The relations come last.
    // No editor window is open yet, so none of these calls redraws anything.
    if (g_registrationMode == REGISTRATION_NEW) {
        if (!StartNewRegistration()) {
            Tell(FormatMessageText(MESSAGE_ALL_SLOTS_USED));
            return false;
        }
        AskOfficerAge(true);
        ChooseGender();
        RandomizeNewOfficerTraits();
        DetermineOfficerType();
        RollCapBonuses();
        AskOfficerFace(true);
        RollInitialAbilities();
        EditParent(true);
        EditChildren(true);
    } else {
        // True when the step is entered from the menu. On the way back from a name change the flag
        // is 1, and reloading the slot would throw away the edits made so far.
        if (g_editorLoaded == 0) {
            g_editorFields.parentChanged = 0;
            g_editorFields.childrenChanged = 0;
            g_editorFields.formerKinGroup = 0;
            // NO_OFFICER stands for no choice made yet here, which 0 could not, since 0 is a valid
            // count of chosen children.
            g_chosenChildCount = NO_OFFICER;
            g_previousParent = NO_OFFICER;
            g_abilitiesRolled = 0;
            if (!LoadOfficerForEditing()) {
                return false;
            }
            g_editorLoaded = 1;
        }
        DetermineOfficerType();
    }
    // The figures in brackets beside the abilities start out equal to the current values. This
    // also happens on each return from the name entry, and the lucky streak starts afresh then
    // too.
    std::copy(std::begin(g_editAbilities), std::end(g_editAbilities), g_previousRoll);
    g_editorFields.streakOn = 0;
    g_editorFields.streakCount = 0;
    OfficerEditorWindow editor;
    editor.Open();
    const u32 result = RunModalLoop();
    editor.Close();
    ResetModalAfterLoop();
    // A new officer counts as being modified from here on. Otherwise a return from the name entry
    // would start the registration, with all its questions, a second time.
    g_registrationMode = REGISTRATION_MODIFY;
    // The name button stores 0, which leads to step 4. OK and cancel raise the done flag without
    // storing 0, so they lead back to the menu.
    return result == 0;
}

// ---- the name palette -----------------------------------------------------------------------

bool RunNameEntryStep()
{
    NameEntryWindow entry;
    entry.Open();
    const u32 result = RunModalLoop();
    entry.Close();
    ResetModalAfterLoop();
    // OK ends with 0 and both ways of cancelling end with 1, so true means the name was accepted.
    return result == 0;
}

// Close may already have run by now. Its open test and the nulled button pointers make the second
// call harmless.
NameEntryWindow::~NameEntryWindow() { Close(); }

int NameEntryWindow::Open()
{
    maxLength = NAME_CHARACTERS;
    hoverEnabled = 1;
    InitPopupWindowDefault(this, 0, g_gameAreaRect.pos.x, g_gameAreaRect.pos.y, g_gameAreaRect.size.x,
                           g_gameAreaRect.size.y);
    const u32 icons[3] = {ICON_ERASE, ICON_PREVIOUS, ICON_NEXT};
    for (u32 i = 0; i < 3; ++i) {
        // The ids are counted up from the erase button, so the erase, previous and next ids must
        // be consecutive and in the order of the icons. The x positions are 384, 424 and 464.
        iconButtons[i] = AddView<IconButton>(this, NAME_ERASE_ID + i, 384 + 40 * static_cast<i32>(i), 24,
                                             static_cast<i32>(FRAME_BUTTON_WIDTH),
                                             static_cast<i32>(FRAME_BUTTON_HEIGHT), FRAME_UP, FRAME_DOWN, icons[i]);
    }
    const u32 pictures[2] = {FRAME_OK_UP_IMAGE, FRAME_CANCEL_UP_IMAGE};
    for (u32 i = 0; i < 2; ++i) {
        // The OK and cancel ids must be neighbours too. The pressed picture lies 400 after the
        // normal one, the same distance as between FRAME_UP and FRAME_DOWN (43264 and 43664).
        bitmapButtons[i] = AddView<BitmapButton>(
            this, NAME_OK_ID + i, 504 + 40 * static_cast<i32>(i), 24, static_cast<i32>(FRAME_BUTTON_WIDTH),
            static_cast<i32>(FRAME_BUTTON_HEIGHT), pictures[i], pictures[i] + PRESSED_OFFSET, 0u, &g_graphMem);
    }
    page = 0;
    hoverCell = newHoverCell = NO_EVENT_ID;
    group = 0;
    return OpenPopupWindow();
}

int NameEntryWindow::Close()
{
    const int closed = IsOpen(this) ? ClosePopupWindow() : 0;
    for (IconButton*& b : iconButtons) {
        Unlink(this, b);
    }
    for (BitmapButton*& b : bitmapButtons) {
        Unlink(this, b);
    }
    return closed;
}

// Five buttons to a row: group 7 is in column 2 of row 1, so 128 to the right of and 20 below the
// corner of the area. TrackGroupChoice uses the same 64 by 20 grid to find the group under the
// pointer, so the two must change together.
void NameEntryWindow::DrawGroupButton(u32 g, bool pressed)
{
    MakeViewCoordinatesCurrent();
    const i32 x = NAME_GROUPS_RECT.pos.x + 64 * static_cast<i32>(g % 5);
    const i32 y = NAME_GROUPS_RECT.pos.y + 20 * static_cast<i32>(g / 5);
    DrawTextButton(x, y, 64, 20, g_namePaletteGroups[g].label, BUTTON_FILL, pressed ? 1 : 0, LABEL_COLOUR);
}

void NameEntryWindow::DrawNameCell(u32 i)
{
    WindowDrawing d(this);
    const i32 x = NAME_X + 16 * static_cast<i32>(i);
    // The backdrop is painted first, so an erased or replaced character does not show through.
    // Code 0 leaves the cell blank.
    DrawTiledBackdrop(d.get(), x, NAME_Y, 16, 16, g_panelColours, 0);
    if (g_nameCodes[i] != 0) {
        DrawGbkGlyph(d.get(), x, NAME_Y, g_nameCodes[i], NAME_STYLE);
    }
}

void NameEntryWindow::DrawCursorMark()
{
    WindowDrawing d(this);
    // Clears the whole line before the mark is drawn in its new place. With four characters the
    // cursor is 4 and no mark appears, which shows that the name is full.
    DrawTiledBackdrop(d.get(), NAME_X, CURSOR_Y, 16 * static_cast<i32>(maxLength) + 16, 1, g_panelColours, 0);
    if (cursor < maxLength) {
        const i32 x = NAME_X + 16 * static_cast<i32>(cursor);
        d->DrawCanvasLine(x, CURSOR_Y, x + 15, CURSOR_Y, LABEL_COLOUR);
    }
}

void NameEntryWindow::DrawNamePalette()
{
    WindowDrawing d(this);
    const Rect& r = NAME_PALETTE_RECT;
    // Canvas updates are held back here and let through again at the end, so the page is drawn as
    // one change. No return may be added between the two calls.
    DeferCanvasUpdate(0);
    DrawTiledBackdrop(d.get(), r.pos.x, r.pos.y, r.size.x, r.size.y, g_panelColours, 0);
    const u32 count = g_namePaletteGroups[group].count;
    // A page is 10 columns by 13 rows, 130 cells. The second condition ends a short last page: a
    // group of 150 characters shows 20 cells on page index 1.
    for (u32 cell = 0; cell < NAME_PALETTE_PAGE && page * NAME_PALETTE_PAGE + cell < count; ++cell) {
        DrawGbkGlyph(d.get(), 372 + NAME_CELL * static_cast<i32>(cell % 10),
                     68 + NAME_CELL * static_cast<i32>(cell / 10),
                     GetPaletteCode(group, page * NAME_PALETTE_PAGE + cell), PALETTE_STYLE);
    }
    // The page is counted from 0 inside and shown from 1.
    DrawTextField(d.get(), 328, 48, 16, "%2u", page + 1);
    DrawTextField(d.get(), 352, 48, 16, "%2u", GetPalettePageCount(group));
    DeferCanvasUpdate(1);
}

void NameEntryWindow::Paint()
{
    // The cursor is worked out from the codes and not remembered: it goes to just after the last
    // character. Codes A, B, 0, 0 give 2 and an empty name gives 0.
    cursor = NAME_CHARACTERS;
    while (cursor > 0 && g_nameCodes[cursor - 1] == 0) {
        --cursor;
    }
    canvas.SetCanvasRect(GetScreenRect());
    // The three frames overlap by 4 pixels where they meet (324 against a width of 328, 292
    // against a height of 296), so neighbours share one border.
    DrawFramedBox(&canvas, 324, 0, 316, 400, g_panelColours[0], g_panelColours[1], 0, 0);
    DrawFramedBox(&canvas, 0, 0, 328, 296, g_panelColours[0], g_panelColours[1], 0, 0);
    DrawFramedBox(&canvas, 0, 292, 328, 108, g_panelColours[0], g_panelColours[1], 0, 0);
    for (u32 g = 0; g < NAME_PALETTE_GROUPS; ++g) {
        DrawGroupButton(g, g == group);
    }
    DrawNamePalette();
    WindowDrawing d(this);
    d->PrintCanvasTextAt(8, 8, FormatMessageText(MESSAGE_NAME_ENTRY_HEADING));
    d->PrintCanvasTextAt(344, 48, "/");
    for (u32 i = 0; i < NAME_CHARACTERS; ++i) {
        DrawNameCell(i);
    }
    DrawLatinName(d.get(), NAME_X, 72, false);
    DrawCursorMark();
}

// The cell on the visible page, counted across and then down: column 2 of row 3 is 32. The right
// and bottom edges lie outside. Neither the page nor the size of the group is considered, so a
// valid cell may still be empty, and the caller checks that.
u32 NameEntryWindow::CellAt(Point at)
{
    const Rect& r = NAME_PALETTE_RECT;
    if (at.x < r.pos.x || at.y < r.pos.y || at.x >= r.pos.x + r.size.x || at.y >= r.pos.y + r.size.y) {
        return NO_EVENT_ID;
    }
    return static_cast<u32>((at.x - r.pos.x) / NAME_CELL + (at.y - r.pos.y) / NAME_CELL * 10);
}

void NameEntryWindow::EraseNameCharacter()
{
    if (cursor == 0) {
        return;
    }
    // The cursor points at the next free place, so it steps back first and then stands on the
    // character to erase.
    --cursor;
    g_nameCodes[cursor] = 0;
    DrawNameCell(cursor);
    DrawCursorMark();
}

void NameEntryWindow::ChangePage(bool next)
{
    const u32 pages = GetPalettePageCount(group);
    // Both directions wrap round. Adding pages - 1 instead of subtracting 1 keeps the unsigned
    // value from going below zero: page 0 of 3 turns back to (0 + 2) % 3 = 2. A group with one
    // page stays where it is and is not redrawn.
    const u32 turned = next ? (page + 1) % pages : (page + pages - 1) % pages;
    if (turned != page) {
        page = turned;
        DrawNamePalette();
    }
}

void NameEntryWindow::AppendNameCharacter(Point at)
{
    // Waits for the release, so holding the button down enters one character and not a run of
    // them.
    WaitButtonsReleased();
    if (cursor >= maxLength) {
        return;
    }
    const u32 cell = CellAt(at);
    const u32 k = cell + page * NAME_PALETTE_PAGE;
    // The second test rejects the blank cells after the group's last character. For a point
    // outside the palette k is meaningless, but the first test has caught that case.
    if (cell == NO_EVENT_ID || k >= g_namePaletteGroups[group].count) {
        return;
    }
    g_nameCodes[cursor] = GetPaletteCode(group, k);
    DrawNameCell(cursor);
    ++cursor;
    DrawCursorMark();
}

void NameEntryWindow::TrackGroupChoice()
{
    const u32 start = group;
    u32 shown = group;
    const Rect& r = NAME_GROUPS_RECT;
    // While the button is held, the pressed look follows the pointer from group to group. Outside
    // the area the last group stays pressed. The palette is redrawn after the release, not for
    // each group passed over.
    while (GetMouseLeftButton() != 0) {
        MakeViewCoordinatesCurrent();
        const Point p = GetMousePosInView();
        u32 g = NO_EVENT_ID;
        if (p.x >= r.pos.x && p.y >= r.pos.y && p.x < r.pos.x + r.size.x && p.y < r.pos.y + r.size.y) {
            g = static_cast<u32>((p.x - r.pos.x) / 64 + (p.y - r.pos.y) / 20 * 5);
        }
        if (g < NAME_PALETTE_GROUPS && g != shown) {
            ScopedDrawingState saved;
            ScopedDraw section;
            DrawGroupButton(shown, false);
            DrawGroupButton(g, true);
            shown = g;
        }
    }
    group = shown;
    if (group != start) {
        // The old page number may not exist in the new group, so the page starts again at the
        // first.
        page = 0;
        DrawNamePalette();
    }
}

void NameEntryWindow::HandleEvent(InputEvent* event)
{
    if (event->type == EVENT_RIGHT_BUTTON) {
        // The same as the cancel button: the characters entered in this window are dropped for the
        // saved ones.
        RestoreSavedName();
        EndModal(1);
        return;
    }
    if (event->type != EVENT_LEFT_BUTTON) {
        return;
    }
    switch (event->id) {
        case NAME_ERASE_ID: EraseNameCharacter(); return;
        case NAME_PREVIOUS_PAGE_ID:
        case NAME_NEXT_PAGE_ID: ChangePage(event->id == NAME_NEXT_PAGE_ID); return;
        case NAME_OK_ID:
            if (IsNameEmpty()) {
                // The hover frame is switched off while the message is up, since HandleTick would
                // otherwise go on drawing into the palette behind the box.
                hoverEnabled = 0;
                {
                    ScopedDraw section;
                    Tell("请决定姓名："_gbk);
                }
                hoverEnabled = 1;
                return;
            }
            EndModal(0);
            return;
        case NAME_CANCEL_ID:
            RestoreSavedName();
            EndModal(1);
            return;
        default: {
            // The click hit no button, so its position decides between the group area, the palette
            // and nothing at all.
            const Point at{event->x, event->y};
            const Rect& g = NAME_GROUPS_RECT;
            if (at.x >= g.pos.x && at.y >= g.pos.y && at.x < g.pos.x + g.size.x && at.y < g.pos.y + g.size.y) {
                TrackGroupChoice();
            } else if (CellAt(at) != NO_EVENT_ID) {
                AppendNameCharacter(at);
            }
        }
    }
}

void NameEntryWindow::DrawHoverFrame(u32 cell, bool on)
{
    if (cell == NO_EVENT_ID) {
        return;
    }
    WindowDrawing d(this);
    // The frame begins 5 pixels left of and above the glyph, which DrawNamePalette puts at 372,
    // 68. The two pairs of offsets have to move together.
    const i32 x = 367 + NAME_CELL * static_cast<i32>(cell % 10);
    const i32 y = 63 + NAME_CELL * static_cast<i32>(cell / 10);
    if (on) {
        d->DrawCanvasLine(x, y, x + 26, y, LABEL_COLOUR);
        d->DrawCanvasLine(x, y + 26, x + 26, y + 26, LABEL_COLOUR);
        d->DrawCanvasLine(x, y, x, y + 26, LABEL_COLOUR);
        d->DrawCanvasLine(x + 26, y, x + 26, y + 26, LABEL_COLOUR);
        return;
    }
    // The frame is removed by repainting its four one-pixel lines and not the whole square, which
    // would wipe out the character inside.
    DrawTiledBackdrop(d.get(), x, y, 27, 1, g_panelColours, 0);
    DrawTiledBackdrop(d.get(), x, y + 26, 27, 1, g_panelColours, 0);
    DrawTiledBackdrop(d.get(), x, y, 1, 27, g_panelColours, 0);
    DrawTiledBackdrop(d.get(), x + 26, y, 1, 27, g_panelColours, 0);
}

void NameEntryWindow::HandleTick(InputEvent*)
{
    if (!hoverEnabled) {
        return;
    }
    MakeViewCoordinatesCurrent();
    newHoverCell = CellAt(GetMousePosInView());
    // Drawing happens when the pointer has changed cells and not on each tick. The old frame goes
    // first, so where two frames touch, the new one stays whole.
    if (newHoverCell != hoverCell) {
        DrawHoverFrame(hoverCell, false);
        DrawHoverFrame(newHoverCell, true);
        hoverCell = newHoverCell;
    }
}

// ---- faces ----------------------------------------------------------------------------------

namespace {

// Both ends belong to the run.
struct FaceRun {
    u16 first, last;
};
// The runs give 117 + 25 = 142 male faces and 108 + 25 = 133 female ones. Together the four runs
// cover 508..782 without a gap or an overlap.
constexpr FaceRun MALE_FACES[2] = {{508, 624}, {733, 757}};
constexpr FaceRun FEMALE_FACES[2] = {{625, 732}, {758, 782}};

const FaceRun* FaceRuns(u32 gender) { return gender != 0 ? FEMALE_FACES : MALE_FACES; }

}  // namespace

u32 GetRegistrationFaceCount(u32 gender)
{
    const FaceRun* runs = FaceRuns(gender);
    return (runs[0].last - runs[0].first + 1u) + (runs[1].last - runs[1].first + 1u);
}

// Treats the two runs as one row of indices. For a man index 116 is face 624 and index 117 moves
// on to 733. An index past the end gives NO_PERSON, which the grid uses to leave cells blank.
u32 GetRegistrationFace(u32 gender, u32 index)
{
    const FaceRun* runs = FaceRuns(gender);
    const u32 first = runs[0].last - runs[0].first + 1u;
    if (index >= GetRegistrationFaceCount(gender)) {
        return NO_PERSON;
    }
    return index < first ? runs[0].first + index : runs[1].first + index - first;
}

// The face now being edited counts as taken, so it is shown with the name and cannot be picked
// again. The officer's own stored face is free again once he has been given another one.
bool IsRegistrationFaceTaken(u32 face)
{
    if (face == g_editFace) {
        return true;
    }
    const u32 holder = FindRegisteredOfficerByFace(face);
    return holder != NO_OFFICER && holder != g_currentRegisteredOfficer;
}

FaceChoiceWindow::~FaceChoiceWindow() { RemoveButtons(); }

void FaceChoiceWindow::RemoveButtons()
{
    for (IconButton*& b : pageButtons) {
        Unlink(this, b);
    }
    Unlink(this, cancelButton);
}

int FaceChoiceWindow::Open()
{
    InitPopupWindowDefault(this, 0, g_gameAreaRect.pos.x + 32, g_gameAreaRect.pos.y + 8, 576, 384);
    pageButtons[0] = AddView<IconButton>(this, 100u, 4, 4, 40, 20, FRAME_UP, FRAME_DOWN, ICON_PREVIOUS);
    pageButtons[1] = AddView<IconButton>(this, 101u, 44, 4, 40, 20, FRAME_UP, FRAME_DOWN, ICON_NEXT);
    // A forced choice has no cancel button, so the player has to take a face.
    if (cancellable) {
        cancelButton = AddView<BitmapButton>(this, 200u, 532, 4, 40, 20, FRAME_CANCEL_UP_IMAGE, FRAME_CANCEL_DOWN_IMAGE,
                                             0u, &g_graphMem);
    }
    return OpenPopupWindow();
}

void FaceChoiceWindow::Paint()
{
    canvas.SetCanvasRect(GetScreenRect());
    DrawTiledBackdrop(&canvas, 0, 0, rect.size.x, rect.size.y, g_panelColours, 0);
    canvas.SetCanvasColours(LABEL_COLOUR, 0);
    canvas.SetCanvasTextMode(DRAW_MODE_TRANSPARENT);
    canvas.PrintCanvasTextAt(216, 4, FormatMessageText(MESSAGE_FACE_HEADING));
    DrawGrid();
}

void FaceChoiceWindow::DrawGrid()
{
    WindowDrawing d(this);
    DeferCanvasUpdate(0);
    for (u32 i = 0; i < FACE_PAGE_FACES; ++i) {
        // Eight faces to a row in cells of 72 by 88, below a heading strip of 32 pixels. Face 10
        // of the page is at x 144, y 120.
        const i32 x = 72 * static_cast<i32>(i % 8);
        const i32 y = 32 + 88 * static_cast<i32>(i / 8);
        const u32 face = GetRegistrationFace(gender, page * FACE_PAGE_FACES + i);
        if (face == NO_PERSON) {
            // Cells past the last face are painted over, since the page shown before may have had
            // faces there.
            DrawTiledBackdrop(d.get(), x, y, 72, 88, g_panelColours, 0);
            continue;
        }
        const bool taken = IsRegistrationFaceTaken(face);
        DrawTiledBackdrop(d.get(), x, y, 72, 88, g_panelColours, 0);
        DrawFace(d.get(), x + 4, y + 36 - 32, face, taken ? FACE_FRAMED | FACE_LOW_COLOURS : FACE_FRAMED);
        if (taken) {
            const u32 holder = FindRegisteredOfficerByFace(face);
            // The officer being edited may have no stored name yet, so his face carries the name
            // codes as they stand in the editor. Other holders are shown with their stored names.
            if (face == g_editFace || holder == NO_OFFICER) {
                for (u32 c = 0; c < NAME_CHARACTERS; ++c) {
                    if (g_nameCodes[c] != 0) {
                        DrawGbkGlyph(d.get(), x + 4 + 16 * static_cast<i32>(c), y + 68, g_nameCodes[c], NAME_STYLE);
                    }
                }
            } else {
                d->PrintCanvasFormatAt(x + 4, y + 68, "%-8s", GetOfficerName(holder));
            }
        }
    }
    DeferCanvasUpdate(1);
}

void FaceChoiceWindow::HandleEvent(InputEvent* event)
{
    if (event->type != EVENT_LEFT_BUTTON) {
        return;
    }
    if (event->id == 100 || event->id == 101) {
        // Going back adds FACE_PAGES - 1 and then takes the remainder, so the first page leads to
        // the last without the unsigned page going below zero.
        page = (page + (event->id == 100 ? FACE_PAGES - 1 : 1)) % FACE_PAGES;
        DrawGrid();
        return;
    }
    if (event->id == 200) {
        g_modalDone = 1;
        return;
    }
    // Clicks in the heading strip are dropped. The limits on x matter as well: 576 / 72 is 8,
    // which would count as the first cell of the next row.
    if (event->y < 32 || event->x < 0 || event->x >= 576) {
        return;
    }
    const u32 cell = static_cast<u32>(event->x / 72 + (event->y - 32) / 88 * 8);
    const u32 face = cell < FACE_PAGE_FACES ? GetRegistrationFace(gender, page * FACE_PAGE_FACES + cell) : NO_PERSON;
    // A click on a taken or blank cell does nothing and the window stays open. Otherwise the face
    // number itself is the result.
    if (face != NO_PERSON && !IsRegistrationFaceTaken(face)) {
        EndModal(face);
    }
}

u32 ChooseFace(u32 gender, bool cancellable)
{
    FadeToBlack();
    std::array<u8, 16 * PALETTE_TRIPLE_BYTES> palette{};
    std::copy(STANDARD_PALETTE_16.begin(), STANDARD_PALETTE_16.end(), palette.begin());
    // The first eight colours are replaced by the last eight at two thirds of their strength, so a
    // component of 63 becomes 42. The source is the constant palette, so overwriting the copy does
    // not disturb the reading.
    for (u32 c = 0; c < 8 * PALETTE_TRIPLE_BYTES; ++c) {
        palette[c] = static_cast<u8>(STANDARD_PALETTE_16[c + 8 * PALETTE_TRIPLE_BYTES] * 2 / 3);
    }
    // This window can open above the running editor, so the outer modal state is put aside. At the
    // end the inner values are reset before the pop, which then brings back the outer ones.
    PushModalState();
    FaceChoiceWindow window;
    window.gender = gender;
    window.cancellable = cancellable;
    window.Open();
    FadeInPalette(palette.data(), 1);
    const u32 result = RunModalLoop();
    // The screen goes dark before the window is closed and the map's colours return, so neither is
    // seen in the wrong palette.
    FadeToBlack();
    window.ClosePopupWindow();
    window.RemoveButtons();
    FadeInSeasonMapPalette();
    ResetModalAfterLoop();
    PopModalState();
    return result;
}

// ---- the editor's questions -----------------------------------------------------------------

bool ConfirmRelationsReset()
{
    // The family number is noted at the first change that could break up the family. A number
    // already noted is not overwritten, and refusing puts back the earlier value. True means the
    // change may go ahead, without any question when the officer has no family.
    const u8 before = g_editorFields.formerKinGroup;
    if (before == 0) {
        g_editorFields.formerKinGroup = g_profileTemplate.kinGroup;
    }
    if (g_profileTemplate.kinGroup == 0) {
        return true;
    }
    GetEditedName(g_profileTemplate.name);
    if (!AskYesNo(FormatWithName(MESSAGE_CUT_RELATIONS))) {
        g_editorFields.formerKinGroup = before;
        return false;
    }
    CutFromFamily();
    return true;
}

// Forced means the set-up of a new officer: the relations question is skipped, and the prompt
// comes back until a number is given. From the editor a cancelled prompt keeps the old age.
void AskOfficerAge(bool forced)
{
    if (!forced && !ConfirmRelationsReset()) {
        return;
    }
    for (;;) {
        const u32 age =
            InputNumber(1, MAX_REGISTERED_AGE, FormatMessageText(MESSAGE_AGE_PROMPT), NUMBER_START_AT_MINIMUM, 1);
        if (age != NO_EVENT_ID) {
            g_editAge = age;
            break;
        }
        if (!forced) {
            return;
        }
        Tell("尚未输入"_gbk);
    }
    if (g_openEditor != nullptr) {
        g_openEditor->DrawAgeField();
        DrawRelations(false);
    }
}

namespace {

class GenderChoiceWindow : public PopupWindow {
public:
    ~GenderChoiceWindow() override
    {
        Unlink(this, male);
        Unlink(this, female);
    }
    int Open() override
    {
        InitPopupWindowDefault(this, 0, g_gameAreaRect.pos.x + 240, g_gameAreaRect.pos.y + 168, 160, 64);
        male = AddPushButton(this, 100, 4, 4, 76, 56, "男"_gbk, BUTTON_FILL, LABEL_COLOUR);
        female = AddPushButton(this, 101, 80, 4, 76, 56, "女"_gbk, 136, LABEL_COLOUR);
        return OpenPopupWindow();
    }
    void Paint() override
    {
        canvas.SetCanvasRect(GetScreenRect());
        DrawFramedBox(&canvas, 0, 0, rect.size.x, rect.size.y, g_panelColours[0], g_panelColours[1], 0, 0);
    }
    void HandleEvent(InputEvent* event) override
    {
        // Clicks beside the two buttons and right clicks are ignored, so the window stays until
        // one is pressed. The ids 100 and 101 become 0 for male and 1 for female.
        if (event->type == EVENT_LEFT_BUTTON && (event->id == 100 || event->id == 101)) {
            EndModal(event->id - 100);
        }
    }
    PushButton* male = nullptr;
    PushButton* female = nullptr;
};

void SetTemplateGender()
{
    // The female bit is cleared and then set again if needed, which leaves the other trait bits as
    // they were.
    g_profileTemplate.traits =
        static_cast<u16>((g_profileTemplate.traits & ~TRAIT_FLAG_FEMALE) | (g_editGender != 0 ? TRAIT_FLAG_FEMALE : 0));
}

}  // namespace

void ChooseGender()
{
    PushModalState();
    GenderChoiceWindow window;
    window.Open();
    const u32 result = RunModalLoop();
    window.ClosePopupWindow();
    ResetModalAfterLoop();
    PopModalState();
    g_editGender = result == 1 ? 1 : 0;
    SetTemplateGender();
}

void ToggleOfficerGender()
{
    if (!ConfirmRelationsReset()) {
        return;
    }
    g_editGender = 1 - g_editGender;
    SetTemplateGender();
    // The old face belongs to the other gender's runs, so a new one must be chosen and cannot be
    // cancelled. A forced call does not redraw the editor, which is why the fields are drawn
    // below.
    AskOfficerFace(true);
    if (g_openEditor != nullptr) {
        g_openEditor->DrawFaceField();
        DrawRelations(false);
        g_openEditor->DrawGenderField();
    }
}

void AskOfficerFace(bool forced)
{
    if (!forced && !ConfirmRelationsReset()) {
        return;
    }
    // Without force the window can be cancelled, and the result is then not a face, so the old
    // face stays.
    const u32 face = ChooseFace(g_editGender, !forced);
    if (face != NO_EVENT_ID) {
        g_editFace = face;
    }
    if (!forced && g_openEditor != nullptr) {
        g_openEditor->DrawFaceField();
        DrawRelations(false);
    }
}

void FinishOfficerEditing()
{
    // Points left over need a confirmation, while an empty name is refused outright. Both returns
    // keep the editor open with its values. The slot is written once both checks are passed.
    if (g_editAbilities[EDIT_BONUS] != 0 && !AskYesNo("还剩余点数，\n继续吗？"_gbk)) {
        return;
    }
    if (IsNameEmpty()) {
        Tell("武将姓名不能为空。"_gbk);
        return;
    }
    FinishRegisteredOfficer();
    g_modalDone = 1;
}

// ---- blood relations ------------------------------------------------------------------------

void DrawRelations(bool skip)
{
    // Skip is passed as true by the set-up calls, when there is no editor to draw into.
    if (skip || g_openEditor == nullptr) {
        return;
    }
    WindowDrawing d(g_openEditor);
    DrawTiledBackdrop(d.get(), 48, 142, 64, 16, g_panelColours, 0);
    // Wide enough for five names: the last starts at 48 + 4 * 72 = 336 and its 64 pixels end at
    // 400, as the strip does.
    DrawTiledBackdrop(d.get(), 48, 166, 352, 16, g_panelColours, 0);
    if (g_editParent != NO_OFFICER) {
        d->PrintCanvasFormatAt(48, 142, "%s", GetOfficerName(g_editParent));
    }
    for (u32 k = 0; k < CountEditedChildren(); ++k) {
        d->PrintCanvasFormatAt(48 + 72 * static_cast<i32>(k), 166, "%s", GetOfficerName(g_editChildren[k]));
    }
}

namespace {

const char* const RELATIVE_KINDS[2] = {"父母"_gbk, "子女"_gbk};

// The chosen parent, 0 when children were chosen (their list in g_officerIdList), NO_OFFICER
// when there were none or the list was cancelled.
u32 ChooseRelatives(bool forChildren)
{
    if (!BuildRelativeCandidates(forChildren)) {
        char text[64];
        FormatString(text, "没有能成为%s的武将。"_gbk, RELATIVE_KINDS[forChildren ? 1 : 0]);
        Tell(text);
        return NO_OFFICER;
    }
    if (!forChildren) {
        return SelectOneOfficerUnsorted(g_officerIdList, ABILITY_COLUMNS, 0, FormatMessageText(MESSAGE_PARENT_LIST));
    }
    // Marking nobody and confirming gives 0, which is a valid answer and differs from cancelling.
    // The caller needs the difference, as it may mean that all children are to be cut off.
    const u32 n = SelectOfficersUnsorted(g_officerIdList, MAX_REGISTERED_CHILDREN, ABILITY_COLUMNS,
                                         LIST_KEEP_LAYOUT_AND_MARKS, FormatMessageText(MESSAGE_CHILDREN_LIST));
    if (n == NO_EVENT_ID) {
        return NO_OFFICER;
    }
    g_chosenChildCount = std::min(n, MAX_REGISTERED_CHILDREN);
    // Ends the list after the chosen children. With two chosen, entries 2 to 6 are overwritten, so
    // no unchosen candidate follows directly.
    for (u32 i = g_chosenChildCount; i < g_chosenChildCount + MAX_REGISTERED_CHILDREN && i <= MAX_OFFICERS; ++i) {
        g_officerIdList[i] = NO_OFFICER;
    }
    return 0;
}

// The new officer's set-up asks only when there is somebody to choose.
bool AskToRegisterRelatives(bool forChildren)
{
    if (!BuildRelativeCandidates(forChildren)) {
        return false;
    }
    GetEditedName(g_profileTemplate.name);
    return AskYesNo(FormatWithName(forChildren ? MESSAGE_ASK_CHILDREN : MESSAGE_ASK_PARENTS)) != 0;
}

u32 ShowRelationMenu(const char* again)
{
    // Row 0 chooses again and row 1 cuts the relation. The callers take any other value as a
    // dismissed menu.
    const char* rows[2] = {again, "断绝血缘关系"_gbk};
    return ShowMenuAt(MENU_CENTRED, MENU_CENTRED, 2, rows, 1, MENU_MOST_ROWS, 0);
}

}  // namespace

// Forced is the set-up of a new officer, which first asks whether he has a parent at all. From the
// editor an existing parent leads to a menu, and a new choice has to be confirmed before it is
// stored.
void EditParent(bool forced)
{
    if (forced && !AskToRegisterRelatives(false)) {
        return;
    }
    if (g_editParent != NO_OFFICER) {
        const u32 row = ShowRelationMenu("重新登录父母"_gbk);
        if (row == 1) {
            if (AskYesNo("断绝血缘关系吗？"_gbk)) {
                CutEditedParent();
                DrawRelations(false);
            }
            return;
        }
        if (row != 0) {
            return;
        }
        g_editorFields.parentChanged = 1;
        // The old parent is noted before SetEditedParent replaces him.
        g_previousParent = g_editParent;
    }
    const u32 parent = ChooseRelatives(false);
    // Covers a cancelled list and the case without candidates, both of which come back as
    // NO_OFFICER.
    if (!IsRegistrationSlotInUse(parent)) {
        return;
    }
    if (!forced && !AskYesNo("与此人建立血缘关系吗？"_gbk)) {
        return;
    }
    SetEditedParent(parent);
    DrawRelations(forced);
}

void EditChildren(bool forced)
{
    if (forced && !AskToRegisterRelatives(true)) {
        return;
    }
    const u32 present = CountEditedChildren();
    if (present > 0) {
        BuildRelativeCandidates(true);
        bool cut = false;
        // The present children are among the candidates. With two of them and an end mark at index
        // 2 there is nobody else to choose, so cutting them off is all that can be offered.
        if (g_officerIdList[present] == NO_OFFICER) {
            cut = AskYesNo("没有其他能认作子女的武将，断绝血缘关系吗？"_gbk) != 0;
            if (!cut) {
                return;
            }
        } else {
            const u32 row = ShowRelationMenu("重新登录子女"_gbk);
            if (row > 1) {
                return;
            }
            cut = row == 1;
        }
        if (cut) {
            RemoveChildren();
            g_editorFields.childrenChanged = 1;
            DrawRelations(false);
            return;
        }
        if (!AskYesNo("改变血缘设定吗？"_gbk)) {
            return;
        }
        g_editorFields.childrenChanged = 1;
    }
    if (ChooseRelatives(true) == NO_OFFICER) {
        return;
    }
    // The choice is copied out of the shared list before the next question, whose box may use that
    // list.
    u32 chosen[MAX_REGISTERED_CHILDREN];
    const u32 n = std::min(g_chosenChildCount, MAX_REGISTERED_CHILDREN);
    std::copy(g_officerIdList, g_officerIdList + n, chosen);
    // Each result has its own question: children chosen, or none chosen although there were some.
    // With none before and none now there is nothing to ask. Refusing takes back the changed mark.
    if (n > 0 && !forced && !AskYesNo("承认吗？"_gbk)) {
        g_editorFields.childrenChanged = 0;
        return;
    }
    if (n == 0 && present > 0 && !AskYesNo("断绝血缘关系吗？"_gbk)) {
        g_editorFields.childrenChanged = 0;
        return;
    }
    SetEditedChildren(chosen, n);
    DrawRelations(forced);
}

// Expects at least one child. A single child is named in the question without a list. For several,
// the player marks those to cut off, and marking none or cancelling ends without a change.
void RemoveChildren()
{
    const u32 present = CountEditedChildren();
    u32 picked[MAX_REGISTERED_CHILDREN];
    u32 count = 0;
    char question[96];
    if (present == 1) {
        FormatString(question, "与%s断绝血缘关系吗？"_gbk, GetOfficerName(g_editChildren[0]));
        picked[count++] = g_editChildren[0];
    } else {
        std::copy(g_editChildren, g_editChildren + present, g_officerIdList);
        g_officerIdList[present] = NO_OFFICER;
        const u32 n = SelectOfficersUnsorted(g_officerIdList, MAX_REGISTERED_CHILDREN, ABILITY_COLUMNS,
                                             LIST_REWRITE_TO_MARKED, "与谁断绝血缘关系？"_gbk);
        if (n == 0 || n == NO_EVENT_ID) {
            return;
        }
        // The list now holds the marked children. They are copied to a local array before the
        // question is asked.
        for (u32 i = 0; i < n && i < MAX_REGISTERED_CHILDREN && g_officerIdList[i] != NO_OFFICER; ++i) {
            picked[count++] = g_officerIdList[i];
        }
        FormatString(question, "%s", "断绝血缘关系吗？"_gbk);
    }
    if (!AskYesNo(question)) {
        return;
    }
    CutEditedChildren(picked, count);
}

// ---- the editor screen ----------------------------------------------------------------------

OfficerEditorWindow::~OfficerEditorWindow() { Close(); }

int OfficerEditorWindow::Open()
{
    InitPopupWindowDefault(this, 0, g_gameAreaRect.pos.x + 112, g_gameAreaRect.pos.y + 104, EDITOR_WIDTH,
                           EDITOR_HEIGHT);
    okButton = AddView<BitmapButton>(this, EDITOR_OK_ID, 332, 8, 40, 20, FRAME_OK_UP_IMAGE, FRAME_OK_DOWN_IMAGE, 0u,
                                     &g_graphMem);
    cancelButton = AddView<BitmapButton>(this, EDITOR_CANCEL_ID, 372, 8, 40, 20, FRAME_CANCEL_UP_IMAGE,
                                         FRAME_CANCEL_DOWN_IMAGE, 0u, &g_graphMem);
    struct Layout {
        u32 id;
        i32 x, y, w;
        const char* label;
    };
    // The labels double as buttons, and their ids decide what HandleEvent opens.
    const Layout layout[7] = {
        {EDITOR_NAME_ID, 80, 48, 56, "武将名"_gbk}, {EDITOR_AGE_ID, 80, 70, 56, "年龄"_gbk},
        {EDITOR_GENDER_ID, 80, 92, 56, "性别"_gbk}, {EDITOR_REROLL_ID, 240, 32, 168, "变更能力值"_gbk},
        {EDITOR_PARENT_ID, 8, 140, 32, "亲"_gbk},   {EDITOR_CHILDREN_ID, 8, 164, 32, "子"_gbk},
        {EDITOR_FACE_ID, 8, 116, 64, "脸"_gbk},
    };
    for (u32 i = 0; i < 7; ++i) {
        const Layout& l = layout[i];
        pushButtons[i] = AddPushButton(this, l.id, l.x, l.y, l.w, 20, l.label, BUTTON_FILL, LABEL_COLOUR);
    }
    for (u32 i = 0; i < 4; ++i) {
        // Plain views that give the plus and minus areas their ids. DrawMark paints them at the
        // same coordinates, so both places must change together. The first four entries are plus,
        // the last four minus.
        marks[i] = AddView<View>(this, EDITOR_PLUS_ID + i, 368, 56 + 20 * static_cast<i32>(i), 16, 16);
        marks[4 + i] = AddView<View>(this, EDITOR_MINUS_ID + i, 392, 56 + 20 * static_cast<i32>(i), 16, 16);
    }
    // Set before the window opens, because DrawRelations, which Paint calls, draws nothing while
    // this is null.
    g_openEditor = this;
    return OpenPopupWindow();
}

int OfficerEditorWindow::Close()
{
    const int closed = IsOpen(this) ? ClosePopupWindow() : 0;
    // The test keeps one window from clearing the pointer of another that was opened since.
    if (g_openEditor == this) {
        g_openEditor = nullptr;
    }
    Unlink(this, okButton);
    Unlink(this, cancelButton);
    for (PushButton*& b : pushButtons) {
        Unlink(this, b);
    }
    for (View*& v : marks) {
        Unlink(this, v);
    }
    return closed;
}

void OfficerEditorWindow::DrawFaceField()
{
    WindowDrawing d(this);
    // A value outside the registration faces, such as no face chosen yet, gives an empty field.
    if (g_editFace >= FIRST_REGISTRATION_FACE && g_editFace <= LAST_REGISTRATION_FACE) {
        DrawFace(d.get(), 8, 32, g_editFace, 0);
    } else {
        DrawTiledBackdrop(d.get(), 8, 32, FACE_WIDTH, FACE_HEIGHT, g_panelColours, 0);
    }
}

void OfficerEditorWindow::DrawNameFields()
{
    WindowDrawing d(this);
    DrawTiledBackdrop(d.get(), 144, 32, 80, 16, g_panelColours, 0);
    DrawLatinName(d.get(), 144, 32, true);
    DrawTiledBackdrop(d.get(), 144, 50, 64, 16, g_panelColours, 0);
    for (u32 i = 0; i < NAME_CHARACTERS; ++i) {
        if (g_nameCodes[i] != 0) {
            DrawGbkGlyph(d.get(), 144 + 16 * static_cast<i32>(i), 50, g_nameCodes[i], NAME_STYLE);
        }
    }
}

void OfficerEditorWindow::DrawAgeField()
{
    WindowDrawing d(this);
    // Age 0 means that none has been entered, since the prompt accepts nothing below 1.
    if (g_editAge == 0) {
        DrawTextField(d.get(), 144, 72, 16, "--", 0);
    } else {
        DrawTextField(d.get(), 144, 72, 16, "%2u", g_editAge);
    }
}

void OfficerEditorWindow::DrawGenderField()
{
    WindowDrawing d(this);
    DrawTextField(d.get(), 144, 94, 16, g_editGender != 0 ? "女"_gbk : "男"_gbk, 0);
}

void OfficerEditorWindow::DrawAbilities()
{
    WindowDrawing d(this);
    for (u32 i = 0; i < 4; ++i) {
        const i32 y = 56 + 20 * static_cast<i32>(i);
        DrawTextField(d.get(), 296, y, 24, "%3u", g_editAbilities[i]);
        // The bracketed figure is the previous roll and does not follow the plus and minus
        // buttons, so the player can compare.
        DrawTextField(d.get(), 320, y, 32, "(%3u)", g_previousRoll[i]);
    }
    DrawTextField(d.get(), 336, 136, 16, "%2u", g_editAbilities[EDIT_BONUS]);
}

void OfficerEditorWindow::DrawMark(u32 ability, bool minus, bool pressed)
{
    WindowDrawing d(this);
    const i32 x = minus ? 392 : 368;
    const i32 y = 56 + 20 * static_cast<i32>(ability);
    Draw3DBox(x, y, x + 15, y + 15, BUTTON_FILL, pressed ? 1 : 0);
    // A pressed mark moves one pixel right and down with its box. Plus is the minus bar with an
    // upright added.
    const i32 shift = pressed ? 1 : 0;
    d->DrawCanvasLine(x + 4 + shift, y + 7 + shift, x + 11 + shift, y + 7 + shift, LABEL_COLOUR);
    d->DrawCanvasLine(x + 4 + shift, y + 8 + shift, x + 11 + shift, y + 8 + shift, LABEL_COLOUR);
    if (!minus) {
        d->DrawCanvasLine(x + 7 + shift, y + 4 + shift, x + 7 + shift, y + 11 + shift, LABEL_COLOUR);
        d->DrawCanvasLine(x + 8 + shift, y + 4 + shift, x + 8 + shift, y + 11 + shift, LABEL_COLOUR);
    }
}

void OfficerEditorWindow::Paint()
{
    canvas.SetCanvasRect(GetScreenRect());
    DrawFramedBox(&canvas, 0, 0, EDITOR_WIDTH, EDITOR_HEIGHT, g_panelColours[0], g_panelColours[1], 0, 0);
    {
        // Limited to this block, so the drawing state is restored before the field functions below
        // open their own.
        WindowDrawing d(this);
        d->PrintCanvasTextAt(8, 8, "新武将登录处理。"_gbk);
        d->PrintCanvasTextAt(144, 8, "类型"_gbk);
        // The type is held to the last of the three names, so a larger value cannot read past the
        // table.
        d->PrintCanvasTextAt(184, 8, TYPE_NAMES[std::min<u32>(g_officerType, OFFICER_TYPE_HERO)]);
        d->PrintCanvasTextAt(160, 72, "岁"_gbk);
        for (u32 i = 0; i < 5; ++i) {
            d->PrintCanvasTextAt(240, 56 + 20 * static_cast<i32>(i), ABILITY_LABELS[i]);
        }
    }
    DrawFaceField();
    DrawNameFields();
    DrawAgeField();
    DrawGenderField();
    DrawAbilities();
    for (u32 i = 0; i < 4; ++i) {
        DrawMark(i, false, false);
        DrawMark(i, true, false);
    }
    DrawRelations(false);
}

void OfficerEditorWindow::StepAbility(u32 ability, bool minus)
{
    if (minus ? LowerAbility(ability) : RaiseAbility(ability)) {
        DrawAbilities();
    }
    // The wait comes even when nothing changed, since it sets the pace of the repeat: at a cap or
    // without points left, a held button would otherwise loop without pause.
    WaitFrames(STEP_FRAMES);
}

void OfficerEditorWindow::HandleEvent(InputEvent* event)
{
    if (event->type != EVENT_LEFT_BUTTON) {
        return;
    }
    const u32 id = event->id;
    // One range covers both groups, so the four plus ids must be followed directly by the four
    // minus ids.
    if (id >= EDITOR_PLUS_ID && id < EDITOR_MINUS_ID + 4) {
        const bool minus = id >= EDITOR_MINUS_ID;
        const u32 ability = id - (minus ? EDITOR_MINUS_ID : EDITOR_PLUS_ID);
        DrawMark(ability, minus, true);
        StepAbility(ability, minus);
        // The first step has been made already. Up to ten frames pass before the repeat begins, so
        // a short click changes the value once and holding the button goes on changing it.
        for (u32 i = 0; i < REPEAT_PAUSE_FRAMES && GetMouseLeftButton() != 0; ++i) {
            WaitFrames(1);
        }
        while (GetMouseLeftButton() != 0) {
            StepAbility(ability, minus);
        }
        DrawMark(ability, minus, false);
        return;
    }
    ScopedDraw section;
    switch (id) {
        // The result 0 sends the wizard to the name entry, which returns here with the edits kept.
        case EDITOR_NAME_ID: g_modalResult = 0; return;
        case EDITOR_AGE_ID: AskOfficerAge(false); break;
        case EDITOR_GENDER_ID: ToggleOfficerGender(); return;
        case EDITOR_REROLL_ID:
            RerollAbilities();
            DrawAbilities();
            break;
        case EDITOR_PARENT_ID: EditParent(false); break;
        case EDITOR_CHILDREN_ID: EditChildren(false); break;
        case EDITOR_FACE_ID: AskOfficerFace(false); break;
        case EDITOR_OK_ID: FinishOfficerEditing(); return;
        case EDITOR_CANCEL_ID: g_modalDone = 1; return;
        default: DragPopupWindow(); return;
    }
    // The questions run modal loops of their own. Clearing the flag keeps a value they left from
    // closing the editor. OK and cancel return above, because here their own flag would be lost.
    g_modalDone = 0;
}
