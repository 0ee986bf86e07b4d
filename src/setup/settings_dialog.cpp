// The settings dialog and the fictional-mode dialog.

#include "setup/settings_dialog.h"

#include <new>

#include "platform/draw.h"
#include "platform/gbk.h"
#include "platform/music.h"
#include "platform/shell.h"
#include "platform/text_layout.h"
#include "toolkit/modal.h"
#include "world/game_state.h"
#include "world/saves.h"

namespace {

constexpr u32 SETTINGS_FRAME = 2;
// The switches' rows reach 8 pixels above the window's bottom edge: only the narrow frame
// leaves them inside it.
constexpr u32 SWITCHES_FRAME = 1;
// These two values place both the buttons in BuildSettingsDialog and the labels in HandleEvent,
// which keeps each label beside its row.
constexpr i32 ROW_TOP = 36;
constexpr i32 ROW_STEP = 20;
constexpr i32 BUTTON_LEFT = 96;
constexpr i32 BUTTON_HEIGHT = 20;
constexpr u32 CONFIRM_UP = 13952;
constexpr u32 CANCEL_UP = 14752;
// Added to a button's up value to get its pressed one: 13952 gives 14352 for confirm, 14752 gives
// 15152 for cancel.
constexpr u32 PRESSED_OFFSET = 400;
constexpr u32 MESSAGE_SPEEDS = 6;
// The result of a cancelled settings dialog; RunSettingsDialog turns it into 0, as it does
// anything but 1.
constexpr u32 NO_RESULT = 0xFFFF;

const char* const SPEED_LABELS[MESSAGE_SPEEDS] = {"０"_gbk, "１"_gbk, "２"_gbk, "３"_gbk, "４"_gbk, "５"_gbk};
const char* const LEVEL_LABELS[3] = {"初级"_gbk, "中级"_gbk, "高级"_gbk};
// In the order of the rows from the top. The first three belong to rows that exist only at the
// start of a game, so in play the labels begin at index 3.
const char* const START_LABELS[7] = {"模式"_gbk,     "等级"_gbk, "登录武将"_gbk, "战斗"_gbk,
                                     "背景音乐"_gbk, "音效"_gbk, "显示时间"_gbk};
const char* const SWITCH_LABELS[FICTIONAL_SWITCH_COUNT] = {"血  缘"_gbk,   "相  性"_gbk, "性  格"_gbk, "人  格"_gbk,
                                                           "特殊技能"_gbk, "宝  物"_gbk, "敌对心"_gbk, "比武大会"_gbk};

// The position outlives the dialog object, so a dragged window reopens where it was left until
// ResetSettingsDialogs clears it.
bool g_switchesDialogMoved = false;
Point g_switchesDialogPosition{};

// Enters the new button both in the dialog's list, which searching, marking and destroying go
// through, and among its child views. If the allocation fails nothing is added and null is
// returned; the row then merely lacks that button, since SetPressed accepts null.
template <typename Dialog>
PushButton* AddOption(Dialog* dialog, u32 id, i32 x, i32 y, i32 w, const char* label)
{
    PushButton* b = new (std::nothrow) OptionButton(id, x, y, w, BUTTON_HEIGHT, label);
    if (b != nullptr) {
        dialog->buttons.push_back(b);
        dialog->AddChildView(b);
    }
    return b;
}

// Puts cancel 40 pixels to the right of confirm, for example at 248 for x = 208. The two stay out
// of the buttons list, because FictionalModeDialog::MarkRows derives a switch number from the id
// of every button in it.
template <typename Dialog>
void AddConfirmAndCancel(Dialog* dialog, i32 x, i32 y)
{
    dialog->confirm = new (std::nothrow) BitmapButton(DIALOG_CONFIRM_ID, x, y, FRAME_BUTTON_WIDTH, FRAME_BUTTON_HEIGHT,
                                                      CONFIRM_UP, CONFIRM_UP + PRESSED_OFFSET, 0);
    dialog->AddChildView(dialog->confirm);
    dialog->cancel = new (std::nothrow) BitmapButton(DIALOG_CANCEL_ID, x + 40, y, FRAME_BUTTON_WIDTH,
                                                     FRAME_BUTTON_HEIGHT, CANCEL_UP, CANCEL_UP + PRESSED_OFFSET, 0);
    dialog->AddChildView(dialog->cancel);
}

// May run more than once on the same dialog: the list is emptied and both pointers are nulled, so
// the destructor finds nothing left after a normal close.
template <typename Dialog>
void DestroyButtons(Dialog* dialog)
{
    for (PushButton* b : dialog->buttons) {
        // Detached before it is freed, so the dialog keeps no child pointer to a destroyed button.
        dialog->RemoveChildView(b);
        b->Destroy(DESTROY_FREE);
    }
    dialog->buttons.clear();
    for (BitmapButton** b : {&dialog->confirm, &dialog->cancel}) {
        if (*b != nullptr) {
            dialog->RemoveChildView(*b);
            (*b)->Destroy(DESTROY_FREE);
            *b = nullptr;
        }
    }
}

// Redraws only when the pressed bit really changes, which lets MarkRows go over all rows after
// each press without repainting them all.
void SetPressed(PushButton* b, bool on)
{
    if (b == nullptr) {
        return;
    }
    u32 wanted = on ? (b->flags | BUTTON_PRESSED) : (b->flags & ~BUTTON_PRESSED);
    if (wanted != b->flags) {
        b->flags = wanted;
        // While the dialog is still being built its window is not open, so only the flag is set
        // and the drawing is left to the opening.
        if (Window* root = b->GetRootWindow(); root != nullptr && (root->flags & WINDOW_OPEN) != 0) {
            root->MakeViewCoordinatesCurrent();
            b->Draw();
        }
    }
}

// Texts go over the panel once the window and its buttons are drawn.
void PrintLabel(PopupWindow* window, i32 x, i32 y, const char* text)
{
    ScopedDrawingState saved;
    ScopedDraw section;
    // The canvas is laid over the window's screen rectangle, so x and y count from the window's
    // corner wherever it has been dragged.
    window->canvas.SetCanvasRect(window->GetScreenRect());
    window->canvas.SetCanvasColours(15, 0);
    window->canvas.SetCanvasTextMode(DRAW_MODE_TRANSPARENT);
    window->canvas.PrintCanvasTextAt(x, y, text);
}

// Leaves the answer and the end mark in the globals shared by all modal dialogs; the Run functions
// compare the loop's result with 1.
void EndModal(u32 result)
{
    g_modalResult = result;
    g_modalDone = 1;
}

}  // namespace

// ---- settings dialog ------------------------------------------------------------------------

SettingsDialog::~SettingsDialog() { DestroyButtons(this); }

// Null is a normal answer: in play the mode, level and registered officers' rows are not built,
// yet MarkRows still asks for their buttons.
PushButton* SettingsDialog::FindButton(u32 id)
{
    for (PushButton* b : buttons) {
        if (b->id == id) {
            return b;
        }
    }
    return nullptr;
}

// Prepares the dialog without opening it. The settings are read into marks before any row is made,
// and MarkRows comes last because it needs the buttons to exist.
void BuildSettingsDialog(SettingsDialog* dialog, bool inGame)
{
    i32 h = inGame ? SETTINGS_HEIGHT_IN_PLAY : SETTINGS_HEIGHT_AT_START;
    // Centred vertically in a height of 400 pixels: a dialog 200 high would start 100 below the
    // top of the game area.
    InitFramedWindow(dialog, g_gameAreaRect.pos.x + 168, g_gameAreaRect.pos.y + (400 - h) / 2, SETTINGS_WIDTH, h,
                     WINDOW_DIALOG_FLAGS, SETTINGS_FRAME);
    DestroyButtons(dialog);
    dialog->inGame = inGame;
    dialog->marks = ReadGameSettings();
    // Music and sound take effect while the dialog is still open, so their state from before is
    // kept here for Cancel, along with the track then playing.
    dialog->openedMusic = TestOptionFlag(OPTION_MUSIC);
    dialog->openedSound = TestOptionFlag(OPTION_SOUND);
    dialog->openedField = GetOptionField();
    dialog->openedDeviceOption = TestOptionFlag(OPTION_MUSIC_DEVICE);
    dialog->openedTrack = g_musicPlayer.currentMusic;

    // y moves down only past rows that are built. The battles row therefore lies at 96 at the
    // start of a game, after three rows, but at 36 in play.
    i32 y = ROW_TOP;
    if (!inGame) {
        AddOption(dialog, SETTINGS_HISTORICAL_ID, BUTTON_LEFT, y, 64, "史实"_gbk);
        AddOption(dialog, SETTINGS_FICTIONAL_ID, BUTTON_LEFT + 64, y, 64, "虚构"_gbk);
        // A plain push button rather than an option: it opens a dialog, and MarkRows enables or
        // disables it instead of marking it as chosen.
        PushButton* setup = new (std::nothrow) PushButton(SETTINGS_SWITCHES_ID, 224, y, 64, BUTTON_HEIGHT, "设定"_gbk);
        if (setup != nullptr) {
            dialog->buttons.push_back(setup);
            dialog->AddChildView(setup);
        }
        y += ROW_STEP;
        for (u32 i = 0; i < 3; ++i) {
            // The three levels stand at x = 96, 160 and 224. Their ids are consecutive, and Press
            // gets the level back by subtracting SETTINGS_LEVEL_ID.
            AddOption(dialog, SETTINGS_LEVEL_ID + i, BUTTON_LEFT + 64 * static_cast<i32>(i), y, 64, LEVEL_LABELS[i]);
        }
        y += ROW_STEP;
        AddOption(dialog, SETTINGS_REGISTERED_ON_ID, BUTTON_LEFT, y, 96, "登场"_gbk);
        AddOption(dialog, SETTINGS_REGISTERED_OFF_ID, BUTTON_LEFT + 96, y, 96, "不登场"_gbk);
        y += ROW_STEP;
    }
    AddOption(dialog, SETTINGS_BATTLES_ON_ID, BUTTON_LEFT, y, 96, "观看"_gbk);
    AddOption(dialog, SETTINGS_BATTLES_OFF_ID, BUTTON_LEFT + 96, y, 96, "不观看"_gbk);
    y += ROW_STEP;
    AddOption(dialog, SETTINGS_MUSIC_ON_ID, BUTTON_LEFT, y, 96, "开"_gbk);
    AddOption(dialog, SETTINGS_MUSIC_OFF_ID, BUTTON_LEFT + 96, y, 96, "关"_gbk);
    y += ROW_STEP;
    AddOption(dialog, SETTINGS_SOUND_ON_ID, BUTTON_LEFT, y, 96, "开"_gbk);
    AddOption(dialog, SETTINGS_SOUND_OFF_ID, BUTTON_LEFT + 96, y, 96, "关"_gbk);
    y += ROW_STEP;
    for (u32 i = 0; i < MESSAGE_SPEEDS; ++i) {
        AddOption(dialog, SETTINGS_SPEED_ID + i, BUTTON_LEFT + 32 * static_cast<i32>(i), y, 32, SPEED_LABELS[i]);
    }
    AddConfirmAndCancel(dialog, 208, 16);
    dialog->MarkRows();
}

// Derives the look of every row from marks alone, so a press only has to change marks and call
// this. Within a row the button pressed before is released by the same pass.
void SettingsDialog::MarkRows()
{
    const GameSettings& m = marks;
    SetPressed(FindButton(SETTINGS_HISTORICAL_ID), !m.fictional);
    SetPressed(FindButton(SETTINGS_FICTIONAL_ID), m.fictional);
    if (PushButton* setup = FindButton(SETTINGS_SWITCHES_ID); setup != nullptr) {
        // The switches can be opened only in fictional mode. The button is redrawn only when this
        // changes and the window is already open.
        u32 enabled = m.fictional ? 1 : 0;
        if (setup->enabled != enabled) {
            setup->enabled = enabled;
            if ((flags & WINDOW_OPEN) != 0) {
                MakeViewCoordinatesCurrent();
                setup->Draw();
            }
        }
    }
    for (u32 i = 0; i < 3; ++i) {
        SetPressed(FindButton(SETTINGS_LEVEL_ID + i), m.difficulty == i);
    }
    SetPressed(FindButton(SETTINGS_REGISTERED_ON_ID), m.registeredOfficers);
    SetPressed(FindButton(SETTINGS_REGISTERED_OFF_ID), !m.registeredOfficers);
    SetPressed(FindButton(SETTINGS_BATTLES_ON_ID), m.showBattles);
    SetPressed(FindButton(SETTINGS_BATTLES_OFF_ID), !m.showBattles);
    SetPressed(FindButton(SETTINGS_MUSIC_ON_ID), m.music);
    SetPressed(FindButton(SETTINGS_MUSIC_OFF_ID), !m.music);
    SetPressed(FindButton(SETTINGS_SOUND_ON_ID), m.sound);
    SetPressed(FindButton(SETTINGS_SOUND_OFF_ID), !m.sound);
    for (u32 i = 0; i < MESSAGE_SPEEDS; ++i) {
        SetPressed(FindButton(SETTINGS_SPEED_ID + i), m.messageSpeed == i);
    }
}

// Goes by the stored option flag, not by marks, so callers must write the flag first. In play it
// resumes the track noted at opening, or the season's music if there was none; at the start of a
// game it plays the title music.
void ApplyMusicSetting(const SettingsDialog* dialog)
{
    if (!TestOptionFlag(OPTION_MUSIC)) {
        StopMusic();
    } else if (!dialog->inGame) {
        PlayMusic(MUSIC_TITLE);
    } else if (dialog->openedTrack != NO_MUSIC) {
        PlayMusic(dialog->openedTrack);
    } else {
        PlaySeasonMusic();
    }
}

// Undoes what was applied while the dialog was open. Difficulty, battles and message speed were
// changed only in marks, which are simply dropped.
void SettingsDialog::Cancel()
{
    SetOrClearGameFlag(OPTION_MUSIC, openedMusic, false);
    SetOrClearGameFlag(OPTION_SOUND, openedSound, false);
    StoreOptionField(openedField);
    SetOrClearGameFlag(OPTION_MUSIC_DEVICE, openedDeviceOption, false);
    // Comes after the flags are restored, because it reads OPTION_MUSIC to choose between stopping
    // and playing.
    ApplyMusicSetting(this);
    NotifyMusicDeviceOption(openedDeviceOption ? OPTION_MUSIC_DEVICE : 0);
    EndModal(NO_RESULT);
}

void SettingsDialog::Press(u32 id)
{
    switch (id) {
        case SETTINGS_HISTORICAL_ID: marks.fictional = false; break;
        case SETTINGS_FICTIONAL_ID:
            // Marked before the inner dialog opens, so the row already shows fictional behind it.
            // Cancelling there returns 0, which puts the mode back to historical.
            marks.fictional = true;
            MarkRows();
            // The inner dialog ends through the same modal globals, so this dialog's modal state
            // is set aside around it.
            PushModalState();
            marks.fictional = RunFictionalModeDialog(true) != 0;
            PopModalState();
            break;
        case SETTINGS_SWITCHES_ID:
            PushModalState();
            // The result is not used: however this dialog closes, the mode stays as it is.
            RunFictionalModeDialog(false);
            PopModalState();
            break;
        case SETTINGS_REGISTERED_ON_ID:
        case SETTINGS_REGISTERED_OFF_ID: marks.registeredOfficers = id == SETTINGS_REGISTERED_ON_ID; break;
        case SETTINGS_BATTLES_ON_ID:
        case SETTINGS_BATTLES_OFF_ID: marks.showBattles = id == SETTINGS_BATTLES_ON_ID; break;
        case SETTINGS_MUSIC_ON_ID:
        case SETTINGS_MUSIC_OFF_ID:
            marks.music = id == SETTINGS_MUSIC_ON_ID;
            if (!marks.music) {
                StopMusic();
            }
            // Stored at once instead of on confirmation, so the player hears the choice;
            // ApplyMusicSetting depends on this flag being set already.
            SetOrClearGameFlag(OPTION_MUSIC, marks.music, false);
            ApplyMusicSetting(this);
            break;
        case SETTINGS_SOUND_ON_ID:
        case SETTINGS_SOUND_OFF_ID:
            marks.sound = id == SETTINGS_SOUND_ON_ID;
            SetOrClearGameFlag(OPTION_SOUND, marks.sound, false);
            break;
        case DIALOG_CONFIRM_ID: {
            // Read afresh because the fictional-mode dialog writes its switches straight to the
            // game state, while marks still holds those from the opening. Storing marks whole
            // would put the old switches back.
            GameSettings stored = ReadGameSettings();
            if (!inGame) {
                stored.fictional = marks.fictional;
                stored.difficulty = marks.difficulty;
                stored.registeredOfficers = marks.registeredOfficers;
            }
            stored.showBattles = marks.showBattles;
            stored.music = marks.music;
            stored.sound = marks.sound;
            stored.messageSpeed = marks.messageSpeed;
            StoreGameSettings(stored, inGame);
            EndModal(1);
            return;
        }
        // Like confirm, this returns without reaching MarkRows, since the dialog is ending.
        case DIALOG_CANCEL_ID: Cancel(); return;
        default:
            // Consecutive ids carry the value: SETTINGS_LEVEL_ID + 2 gives difficulty 2,
            // SETTINGS_SPEED_ID + 4 gives speed 4. Other ids leave everything unchanged.
            if (id >= SETTINGS_LEVEL_ID && id < SETTINGS_LEVEL_ID + 3) {
                marks.difficulty = id - SETTINGS_LEVEL_ID;
            } else if (id >= SETTINGS_SPEED_ID && id < SETTINGS_SPEED_ID + MESSAGE_SPEEDS) {
                marks.messageSpeed = id - SETTINGS_SPEED_ID;
            } else {
                return;
            }
    }
    MarkRows();
}

void SettingsDialog::HandleEvent(InputEvent* event)
{
    if (event->type == EVENT_LEFT_BUTTON) {
        Press(event->id);
    } else if (event->type == EVENT_DRAWN) {
        // In play the first label is number 3, and subtracting first puts it at y = 36, level with
        // the first row built.
        u32 first = inGame ? 3 : 0;
        for (u32 row = first; row < 7; ++row) {
            PrintLabel(this, 16, ROW_TOP + ROW_STEP * static_cast<i32>(row - first), START_LABELS[row]);
        }
    }
}

int SettingsDialog::HandleRightButton(InputEvent* event)
{
    (void)event;
    Cancel();
    return 1;
}

void CloseSettingsDialog(SettingsDialog* dialog)
{
    dialog->Close();
    DestroyButtons(dialog);
}

// The dialog lives on the stack for one run: build, open, wait in the modal loop, close. Returns 1
// when confirmed and 0 when cancelled.
u32 RunSettingsDialog(bool inGame)
{
    SettingsDialog dialog;
    BuildSettingsDialog(&dialog, inGame);
    dialog.Open();
    u32 result = RunModalLoop();
    CloseSettingsDialog(&dialog);
    return result == 1 ? 1 : 0;
}

u32 RunNewGameSettings()
{
    // Pushed and popped around the whole run, so the previous help context is back whether the
    // player confirmed or cancelled.
    PushHelpContext(HELP_NEW_GAME_SETTINGS);
    u32 result = RunSettingsDialog(false);
    PopHelpContext();
    return result;
}

// ---- fictional-mode dialog ------------------------------------------------------------------

FictionalModeDialog::~FictionalModeDialog() { DestroyButtons(this); }

// Reads the switches from the game state, as this dialog keeps no marks. Switch k has the ids 100
// + 2k for historical and 101 + 2k for fictional: 104 and 105 both give k = 2, and 105 is pressed
// when bit 2 is set, 104 when it is clear.
void FictionalModeDialog::MarkRows()
{
    for (PushButton* b : buttons) {
        u32 k = (b->id - 100) / 2;
        bool on = TestSetupFlag(1u << k);
        SetPressed(b, (b->id % 2 == 1) == on);
    }
}

// A switch is written to the game state at once, so confirming has nothing left to store. Id 107,
// for example, gives k = 3 and sets bit 8; id 106 clears it.
void FictionalModeDialog::Press(u32 id)
{
    if (id >= 100 && id < 100 + 2 * FICTIONAL_SWITCH_COUNT) {
        u32 bit = 1u << ((id - 100) / 2);
        id % 2 == 1 ? SetSetupFlags(bit) : ClearSetupFlags(bit);
        MarkRows();
    } else if (id == DIALOG_CONFIRM_ID) {
        EndModal(1);
    } else if (id == DIALOG_CANCEL_ID) {
        // After choosing the fictional mode, cancel answers 0 and the settings dialog returns to
        // historical. Opened from the switches' button, it restores the switches instead and
        // answers 1, as the mode itself was not in question.
        if (openedByMode) {
            EndModal(0);
        } else {
            StoreSetupFlags(openedSwitches);
            EndModal(1);
        }
    }
}

void FictionalModeDialog::HandleEvent(InputEvent* event)
{
    if (event->type == EVENT_LEFT_BUTTON) {
        Press(event->id);
    } else if (event->type == EVENT_DRAWN) {
        PrintLabel(this, 8, 8, "虚构模式"_gbk);
        for (u32 k = 0; k < FICTIONAL_SWITCH_COUNT; ++k) {
            // Two pixels below the top of the matching buttons, which start at 32 with the same
            // step of 20.
            PrintLabel(this, 16, 34 + 20 * static_cast<i32>(k), SWITCH_LABELS[k]);
        }
    }
}

Point GetFictionalModeDialogPosition()
{
    if (g_switchesDialogMoved) {
        return g_switchesDialogPosition;
    }
    // Centred, then rounded up to a multiple of 8 in both directions: 213 becomes 220 and, with
    // the low three bits cleared, 216.
    return {((g_screenRect.size.x - SWITCHES_WIDTH) / 2 + 7) & ~7,
            ((g_screenRect.size.y - SWITCHES_HEIGHT) / 2 + 7) & ~7};
}

u32 RunFictionalModeDialog(bool openedByMode)
{
    if (openedByMode) {
        // Choosing the fictional mode starts with all eight switches on. This precedes the reading
        // of openedSwitches, which therefore holds the full set in that case.
        StoreSetupFlags(0xFF);
    }
    FictionalModeDialog dialog;
    Point at = GetFictionalModeDialogPosition();
    InitFramedWindow(&dialog, at.x, at.y, SWITCHES_WIDTH, SWITCHES_HEIGHT, WINDOW_DIALOG_FLAGS, SWITCHES_FRAME);
    dialog.openedByMode = openedByMode;
    dialog.openedSwitches = GetSetupFlags();
    for (u32 k = 0; k < FICTIONAL_SWITCH_COUNT; ++k) {
        // The rows run from y = 32 for the first switch to 172 for the eighth.
        i32 y = 32 + 20 * static_cast<i32>(k);
        AddOption(&dialog, 100 + 2 * k, 100, y, 48, "史实"_gbk);
        AddOption(&dialog, 101 + 2 * k, 148, y, 48, "虚构"_gbk);
    }
    AddConfirmAndCancel(&dialog, 116, 6);
    dialog.MarkRows();
    dialog.Open();
    u32 result = RunModalLoop();
    // A drag moved the window: it opens there next time.
    if (dialog.screenPosition.x != at.x || dialog.screenPosition.y != at.y) {
        g_switchesDialogMoved = true;
        g_switchesDialogPosition = dialog.screenPosition;
    }
    dialog.Close();
    DestroyButtons(&dialog);
    return result == 1 ? 1 : 0;
}

// Forgets a dragged position, so the fictional-mode dialog opens centred again.
void ResetSettingsDialogs()
{
    g_switchesDialogMoved = false;
    g_switchesDialogPosition = {};
}
