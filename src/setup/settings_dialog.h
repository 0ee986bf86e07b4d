#pragma once
// The settings dialog (all seven rows at the start of a game, the last four in play) and the
// fictional-mode dialog with its eight switches. Music and sound take effect at once; the rest
// is stored on confirming. Cancelling gives back what was there when the dialog opened.

#include <vector>

#include "setup/settings.h"
#include "toolkit/button.h"

// Settings dialog button ids.
inline constexpr u32 SETTINGS_HISTORICAL_ID = 100;
inline constexpr u32 SETTINGS_FICTIONAL_ID = 101;
inline constexpr u32 SETTINGS_LEVEL_ID = 102;  // .. 104
inline constexpr u32 SETTINGS_REGISTERED_ON_ID = 105;
inline constexpr u32 SETTINGS_REGISTERED_OFF_ID = 106;
inline constexpr u32 SETTINGS_BATTLES_ON_ID = 107;
inline constexpr u32 SETTINGS_BATTLES_OFF_ID = 108;
inline constexpr u32 SETTINGS_MUSIC_ON_ID = 109;
inline constexpr u32 SETTINGS_MUSIC_OFF_ID = 110;
inline constexpr u32 SETTINGS_SOUND_ON_ID = 111;
inline constexpr u32 SETTINGS_SOUND_OFF_ID = 112;
inline constexpr u32 SETTINGS_SPEED_ID = 118;  // .. 123 for speeds 0..5
inline constexpr u32 SETTINGS_SWITCHES_ID = 126;
inline constexpr u32 DIALOG_CONFIRM_ID = 1000;
inline constexpr u32 DIALOG_CANCEL_ID = 1001;
inline constexpr u32 HELP_NEW_GAME_SETTINGS = 500;
inline constexpr u32 MUSIC_TITLE = 14;

inline constexpr i32 SETTINGS_WIDTH = 304;
inline constexpr i32 SETTINGS_HEIGHT_AT_START = 192;
inline constexpr i32 SETTINGS_HEIGHT_IN_PLAY = 128;
inline constexpr i32 SWITCHES_WIDTH = 208;
inline constexpr i32 SWITCHES_HEIGHT = 200;
inline constexpr u32 FICTIONAL_SWITCH_COUNT = 8;

class SettingsDialog : public FramedWindow {
public:
    ~SettingsDialog() override;
    int HandleRightButton(InputEvent* event) override;  // cancels
    void HandleEvent(InputEvent* event) override;

    // What a press of the button does (the dialog's handler, callable without a click).
    void Press(u32 id);
    // The marked button's index in each row.
    const GameSettings& Marks() const { return marks; }
    PushButton* FindButton(u32 id);

    bool inGame = false;
    GameSettings marks;
    // The values given back on cancelling.
    bool openedMusic = false;
    bool openedSound = false;
    u32 openedField = 0;
    bool openedDeviceOption = false;
    u32 openedTrack = 0;
    std::vector<PushButton*> buttons;
    BitmapButton* confirm = nullptr;
    BitmapButton* cancel = nullptr;

    void MarkRows();
    void Cancel();
};

// Fills a closed dialog: its buttons, the current values and what to give back on cancel.
void BuildSettingsDialog(SettingsDialog* dialog, bool inGame);
void CloseSettingsDialog(SettingsDialog* dialog);
// Builds, runs and closes it: 1 confirmed, 0 cancelled.
u32 RunSettingsDialog(bool inGame);
// At the start of a game, under its help context.
u32 RunNewGameSettings();
// Music off stops it; otherwise in play the music of the dialog's opening plays again (the
// season's without one), at the start of a game the title's.
void ApplyMusicSetting(const SettingsDialog* dialog);

class FictionalModeDialog : public FramedWindow {
public:
    ~FictionalModeDialog() override;
    void HandleEvent(InputEvent* event) override;
    void Press(u32 id);

    bool openedByMode = false;
    u32 openedSwitches = 0;
    std::vector<PushButton*> buttons;
    BitmapButton* confirm = nullptr;
    BitmapButton* cancel = nullptr;

    void MarkRows();
};

// Opened by choosing the fictional mode all switches start on, and cancelling answers 0; opened
// by "设定" they start as they are, and cancelling puts them back and answers 1.
u32 RunFictionalModeDialog(bool openedByMode);
// Where the switch dialog opens: centred on the 8-pixel grid until it was dragged.
Point GetFictionalModeDialogPosition();
void ResetSettingsDialogs();
