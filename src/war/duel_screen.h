#pragma once
// The duel on the screen: the field from IKKIHAI.HN (with a stage for a tournament bout), each
// fighter's panel (face, name, war value and a 272-pixel strength bar), the fighters in their
// poses from IKKI1.HN (the one on the right) and IKKI2.HN (the one on the left), their lines in
// balloons over their faces, and the slash of a mighty blow from HANIME.HN.

#include <string>

#include "platform/canvas.h"
#include "platform/support.h"
#include "war/duel.h"

inline constexpr u32 DUEL_BACKGROUND_BYTES = 309184;  // IKKIHAI.HN
inline constexpr u32 DUEL_POSE_COUNT = 61;
inline constexpr u32 DUEL_POSE_BYTES = 1792;  // 64 x 56 in four planes
inline constexpr u32 DUEL_SLASH_AT = 19456;  // in HANIME.HN: three frames of 32 x 160
inline constexpr u32 DUEL_SLASH_BYTES = 7680;
inline constexpr i32 DUEL_FIELD_X = 120;  // the part of the field the fighters walk on
inline constexpr i32 DUEL_FIELD_Y = 160;
inline constexpr i32 DUEL_FIELD_WIDTH = 400;
inline constexpr i32 DUEL_FIELD_HEIGHT = 224;

// Where a fighter at field position x is drawn (canvas coordinates of the pose's top left): x is
// rounded down to a multiple of 8, also when it is negative.
Point DuelFighterPosition(i32 x);

// The duel's pictures into the screen's own buffers. False with the file and what is wrong in
// `problem` when a file is missing or shorter than the pictures it must hold.
bool ReadDuelPictures(std::string* problem);
// Forgets the pictures read.
void ResetDuelScreen();

class DuelScreen : public DuelPresenter {
public:
    void Open(const Duel& d) override;
    void Close(const Duel& d) override;
    void Show(const Duel& d, u32 frames) override;
    void Say(const Duel& d, u32 side, u32 message, u32 code) override;
    void EndSay(const Duel& d, u32 side, u32 code) override;
    void Wait(const Duel& d, u32 tenths) override;
    void Effect(const Duel& d, u32 effect, u32 side) override;

    // The pieces a line is shown with: the balloon over the speaker's face, then the panels
    // back as they were.
    void DrawLine(const Duel& d, u32 side, const char* text);
    void ClearLine(const Duel& d);
    // Both fighters over the clean field; NO_POSE keeps the fighter's own pose. The fighter of
    // side `whiteSide` is drawn all white.
    void DrawFighters(const Duel& d, u32 pose0 = NO_POSE, u32 pose1 = NO_POSE, u32 whiteSide = DUEL_NO_SIDE);
    void DrawPanels(const Duel& d);

    static constexpr u32 NO_POSE = 0xFF;

private:
    Canvas canvas_;
    bool open_ = false;
    bool closesToBattle_ = true;
    u32 music_ = 0;
};

// A duel on the screen (the battle's shown duel, the tournament's watched bout): the screen is
// installed for the duel and taken away afterwards.
u32 RunShownBattleDuel(u32 first, u32 second);
u32 RunShownTournamentDuel(u32 first, u32 second);
