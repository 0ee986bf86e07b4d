#pragma once
// The one-on-one duel of two officers, in a battle (after an accepted challenge) or as a
// tournament bout. The rules below have no screen: they run on the seeded generator and tell a
// DuelPresenter what to show (lines, motions, effects, bar changes); with none installed a duel
// is fought unseen. Side 1 is the first officer passed in, side 0 the second.

#include "platform/support.h"

inline constexpr u32 DUEL_NO_SIDE = 255;
inline constexpr u32 DUEL_FULL_STRENGTH = 272;  // pixels of the strength bar
inline constexpr u32 DUEL_MAX_EXCHANGES = 20;
inline constexpr u32 DUEL_POWER_GAP_CAP = 110;

enum DuelMode : u32 { DUEL_MODE_BATTLE = 0, DUEL_MODE_TOURNAMENT = 1 };

enum DuelStateId : u32 {
    DUEL_APPROACH = 0,
    DUEL_EXCHANGE = 1,
    DUEL_DRAW = 2,
    DUEL_DECIDED = 3,
    DUEL_SUDDEN_VICTORY = 4,
    DUEL_FLIGHT = 5,
};

enum DuelStrikeKind : u32 { STRIKE_PLAIN = 0, STRIKE_SPECIAL = 1, STRIKE_MIGHTY = 2, STRIKE_FURY = 3 };

// What a presenter is asked to play beside the fighters' steps, which the rules make themselves.
enum DuelEffect : u32 {
    DUEL_EFFECT_FLASH,  // at the side's fighter (side DUEL_NO_SIDE: the centre)
    DUEL_EFFECT_SLASH,  // the mighty blow's slash at the side
    DUEL_EFFECT_DASH,
    DUEL_EFFECT_DEATH_BLOW,  // the side strikes the beaten opponent down
    DUEL_EFFECT_FINISH,  // the side's finishing motion
    DUEL_EFFECT_SOUND,  // sound effect `side` (the effect number)
};

struct DuelFighter {
    i32 x;
    u32 officer;
    u32 war;
    u32 power;
    u32 attack;
    u32 defence;
    u8 facesRight;
    i32 strength;
    u8 pose;
    u8 pendingStrikes;
    u8 rage;
    u8 weapon;
};

struct Duel {
    u32 mode;
    u32 state;
    u32 winner;  // side, or DUEL_NO_SIDE
    u32 actor;  // the side that flees, or DUEL_NO_SIDE
    u32 strikeKind;
    u32 striker;
    u32 exchange;
    u32 speed;  // frames per motion step
    bool substituteUsed;
    u32 substitute;  // NO_OFFICER
    DuelFighter fighters[2];
};

extern Duel g_duel;

class DuelPresenter {
public:
    virtual ~DuelPresenter() = default;
    virtual void Open(const Duel&) {}
    virtual void Close(const Duel&) {}
    // Positions, poses, bars or panels changed; the frame after `frames` waits.
    virtual void Show(const Duel&, u32 /*frames*/) {}
    // Side `side` says `message` to its opponent: the line stays up until EndSay; what happens
    // meanwhile (`code`, see DuelSay) the rules play through the other calls.
    virtual void Say(const Duel&, u32 /*side*/, u32 /*message*/, u32 /*code*/) {}
    virtual void EndSay(const Duel&, u32 /*side*/, u32 /*code*/) {}
    // A pause a player may cut short with a click.
    virtual void Wait(const Duel&, u32 /*tenths*/) {}
    virtual void Effect(const Duel&, u32 /*effect*/, u32 /*side*/) {}
};

void SetDuelPresenter(DuelPresenter* presenter);  // nullptr: unseen

// What goes with a line: the talk motion (0), a pause of 1-99 tenths, sound effect code - 100
// (100-199), or the shout motion and sound effect code - 200 (200 and above).
inline constexpr u32 SAY_TALK = 0;
constexpr u32 SayWait(u32 tenths) { return tenths; }
constexpr u32 SaySound(u32 effect) { return 100 + effect; }
constexpr u32 SayShout(u32 effect) { return 200 + effect; }

// ---- entries --------------------------------------------------------------------------------

// The winner's officer: `first` when side 1 wins, `second` when side 0 wins (a substitute's win
// counts for side 0), NO_OFFICER for a draw or an escape. A battle duel hands its substitute
// back in g_duelPartner and writes the strength left to both units' stamina.
u32 RunBattleDuel(u32 first, u32 second);
u32 RunTournamentDuel(u32 first, u32 second);
u32 RunDuel(u32 first, u32 second, u32 mode);

// ---- rules ----------------------------------------------------------------------------------

u32 CalcDuelPower(u32 officer);
// The balanced attack of two powers (g for side 1, h for side 0).
void BalanceDuelPowers(u32 g, u32 h, u32* attackG, u32* attackH);
void PrepareDuel(Duel& d, u32 first, u32 second, u32 mode);
// The side that wins at once on the two powers, or DUEL_NO_SIDE.
u32 PowerGapWinner(const Duel& d);
u32 PowerGapWinnerOf(u32 power1, u32 power0);  // 1, 0 or DUEL_NO_SIDE

struct DuelStrikeValues {
    u32 attack;
    u32 defence;
};
DuelStrikeValues DuelAttackValues(const Duel& d, u32 side);
// The strength a side loses to one blow of the other (before the strike kind's factor).
u32 DuelLoss(const DuelStrikeValues& defender, const DuelStrikeValues& attacker);
u32 DuelBlockChance(const DuelStrikeValues& defender, const DuelStrikeValues& attacker);
// Whether a side flees at these strengths (battle duels only).
u32 DuelFleeingSide(const Duel& d);
u32 FindDuelSubstitute(u32 challenger, u32 challenged);
// Side 0 steps aside for a fresh officer of its camp (battle duels, once): true when one did.
bool CheckDuelSubstitute(Duel& d);

void DuelSay(Duel& d, u32 side, u32 message, u32 code);
void DuelCharge(Duel& d);
void DuelExchange(Duel& d);
void InjureFighter(Duel& d, u32 months, u32 side);
bool DuelPlea(Duel& d, u32 chance, u32 side);
void DrainStrength(Duel& d, u32 loss0, u32 loss1);
void EndDuel(Duel& d, u32 side);
// Runs the states from the current one until the duel ends.
void RunDuelStateMachine(Duel& d);
// The chase after a flight: the pursuer's odds of cutting the fleeing side down at once.
u32 DuelCutDownChance(u32 fleeing, u32 pursuer);
u32 DuelTurnBackChance(u32 fleeing);
