// The game settings as one value over the game-state block.

#include "setup/settings.h"

#include "world/game_state.h"

// The result is a snapshot: it does not follow later flag changes, so a caller that has let
// switches change reads again before storing.
GameSettings ReadGameSettings()
{
    GameSettings s;
    s.fictional = TestOptionFlag(OPTION_FICTIONAL);
    s.difficulty = GetDifficulty();
    s.registeredOfficers = TestStateFlag(GAME_STATE_REGISTERED_OFFICERS);
    s.showBattles = TestOptionFlag(OPTION_SHOW_BATTLES);
    s.music = TestOptionFlag(OPTION_MUSIC);
    s.sound = TestOptionFlag(OPTION_SOUND);
    s.messageSpeed = GetMessageSpeed();
    s.setupFlags = GetSetupFlags();
    return s;
}

// The mask and isState must match: GAME_STATE_REGISTERED_OFFICERS goes with true, the OPTION_
// masks with false.
void SetOrClearGameFlag(u32 mask, bool on, bool isState)
{
    if (isState) {
        on ? SetStateFlags(mask) : ClearStateFlags(mask);
    } else {
        on ? SetOptionFlags(mask) : ClearOptionFlags(mask);
    }
}

void StoreGameSettings(const GameSettings& s, bool inGame)
{
    if (!inGame) {
        SetOrClearGameFlag(OPTION_FICTIONAL, s.fictional, false);
        // A difficulty above the maximum is lowered to it; the value is unsigned, so there is no
        // lower bound to check.
        SetDifficulty(s.difficulty > MAX_DIFFICULTY ? MAX_DIFFICULTY : s.difficulty);
        SetOrClearGameFlag(GAME_STATE_REGISTERED_OFFICERS, s.registeredOfficers, true);
        StoreSetupFlags(s.setupFlags);
    }
    SetOrClearGameFlag(OPTION_SHOW_BATTLES, s.showBattles, false);
    SetOrClearGameFlag(OPTION_MUSIC, s.music, false);
    SetOrClearGameFlag(OPTION_SOUND, s.sound, false);
    // Speeds above 5 are stored as 5, so 9 becomes 5.
    SetMessageSpeed(s.messageSpeed > 5 ? 5 : s.messageSpeed);
}
