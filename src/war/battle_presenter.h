#pragma once
// How the battle's rules speak to the person: officers' lines, notices, questions, picks,
// redraws, effects, waits and the duel. The rules call the Battle* helpers below, which skip
// everything a battle resolved unseen does not show; the presenter installed decides how the
// rest is shown. With none installed the battle is quiet: nothing is drawn, questions are
// confirmed, picks take the first offered and a duel is fought unseen.

#include <initializer_list>

#include "platform/support.h"

inline constexpr u32 BATTLE_OWN_TEXT = 0;  // a text of the program's own, not of the message file

// Effects a rule asks for at a unit.
enum BattleEffect : u32 {
    EFFECT_MELEE,
    EFFECT_CHARGE,
    EFFECT_ARROWS,
    EFFECT_FIRE_ARROWS,
    EFFECT_JOINT_ATTACK,
    EFFECT_RATTAN,
    EFFECT_CRITICAL_HIT,
    EFFECT_BURN,
    EFFECT_HEALING,
    EFFECT_LEAVE,  // the unit leaves the map
    EFFECT_HIT,  // the unit took losses
};

class BattlePresenter {
public:
    virtual ~BattlePresenter() = default;
    // Officer `speaker` says message `message` (or the program's own `text`) with `values` as
    // its variables: officers, cities or numbers in the message's order.
    virtual void Say(u32 speaker, u32 message, std::initializer_list<u32> values, const char* text) = 0;
    virtual void Notice(u32 message, std::initializer_list<u32> values, const char* text) = 0;
    virtual bool Ask(u32 message, std::initializer_list<u32> values, const char* text) = 0;
    virtual void DrawCell(u32 x, u32 y) = 0;
    virtual void Effect(u32 effect, u32 officer) = 0;
    virtual void Sound(u32 sound, u32 tenths) = 0;
    virtual void Pause(u32 tenths) = 0;
    virtual void WaitFrames(u32 frames) = 0;
    virtual void StatusBar() = 0;
    // The direction panel for a person's unit: 0..3, or NO_DIRECTION to keep the facing.
    virtual u32 ChooseFacing(u32 officer) = 0;
    // A unit among the NO_OFFICER-terminated candidates, NO_OFFICER when cancelled.
    virtual u32 PickUnit(u32 officer, const u32* candidates, u32 message) = 0;
    // One of `count` attack kinds offered (the menu has no cancel).
    virtual u32 PickAttackKind(u32 attacker, u32 target, const u32* kinds, u32 count) = 0;
    // One of the NO_CITY-terminated cities, NO_CITY when cancelled.
    virtual u32 PickCity(u32 officer, const u32* cities, u32 message) = 0;
    // The duel of an accepted challenge: the winner, or NO_OFFICER for a draw or an escape.
    virtual u32 FightDuel(u32 challenger, u32 acceptor) = 0;
};

// nullptr: the quiet presenter.
void SetBattlePresenter(BattlePresenter* presenter);
BattlePresenter& GetBattlePresenter();

// A duel nobody watches: the power-gap test of the duel on the two officers' war (each at most
// 110). One more than 10 above the other wins with a chance of the gap - 10 percent; two within
// 10 of each other leave it to a 1 percent chance of either; otherwise neither wins.
u32 DecideUnseenDuel(u32 first, u32 second);

// The rules' ways to the presenter. Lines, notices, redraws, effects and waits are skipped
// while the battle is resolved unseen; questions, picks and the duel are not.
void BattleSay(u32 speaker, u32 message, std::initializer_list<u32> values = {}, const char* text = nullptr);
void BattleNotice(u32 message, std::initializer_list<u32> values = {}, const char* text = nullptr);
bool BattleAsk(u32 message, std::initializer_list<u32> values = {}, const char* text = nullptr);
void BattleDrawCell(u32 x, u32 y);
void BattleDrawUnit(u32 officer);
void BattleEffectAt(u32 effect, u32 officer);
void BattleSound(u32 sound, u32 tenths);
void BattlePause(u32 tenths);
void BattleWaitFrames(u32 frames);
void BattleStatusBar();
