#pragma once
// How the battle's rules speak to the person: officers' lines, notices, questions, picks,
// redraws, effects, waits and the duel. The rules call the Battle* helpers below, which skip
// everything a battle resolved unseen does not show; the presenter installed decides how the
// rest is shown. With none installed the battle is quiet: nothing is drawn, questions are
// confirmed, picks take the first offered and a duel is fought unseen.

#include <initializer_list>
#include <span>

#include "platform/format.h"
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
    // Tactics: casting effects at the actor, list effects at each unit they reach.
    EFFECT_FIRE_CAST,  // toward a cell
    EFFECT_PLOT_CAST,
    EFFECT_COUNTER_PLOT,
    EFFECT_AMBUSH,
    EFFECT_ILLUSION_CAST,
    EFFECT_SORCERY_CAST,
    EFFECT_CURSE,
    EFFECT_WATER_ROSETTE,  // around the actor's cell
    EFFECT_FLOOD,
    EFFECT_WATER_GOD,
    EFFECT_SANDFALL,
    EFFECT_ROCKFALL,
    EFFECT_VOLLEY,
    EFFECT_FIRE_VOLLEY,
    EFFECT_SERPENT_ROSETTE,  // around the actor's cell
    EFFECT_METEOR,  // around a cell
    EFFECT_LIGHTNING,
    EFFECT_DIVINATION_CAST,
    // Supporting and weather tactics.
    EFFECT_CHEER,  // over a list of units
    EFFECT_BLESSING,  // over a list of units
    EFFECT_INSPIRE_CAST,
    EFFECT_RAIN_PRAYER_CAST,
    EFFECT_WEATHER_CAST,
    EFFECT_MAGIC_CIRCLE,  // around the unit's cell, then the whole map redrawn
    EFFECT_ROUSE,  // between the unit and each of the listed enemies
};

inline constexpr u32 NO_CHOICE = 0xFFFF;

// The battle menu's help context.
inline constexpr u32 BATTLE_MENU_HELP = 4880;

// FlashPalette's level that puts the battle palette back.
inline constexpr u32 BATTLE_PALETTE_NORMAL = 0xFFFF;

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
    // One of the `count` attack kinds offered, the kind itself (the menu has no cancel).
    virtual u32 PickAttackKind(u32 attacker, u32 target, const u32* kinds, u32 count) = 0;
    // One of the NO_CITY-terminated cities, NO_CITY when cancelled.
    virtual u32 PickCity(u32 officer, const u32* cities, u32 message) = 0;
    // The duel of an accepted challenge: the winner, or NO_OFFICER for a draw or an escape.
    virtual u32 FightDuel(u32 challenger, u32 acceptor) = 0;

    // ---- tactics ----
    // An effect aimed at a cell (a fire plot's target, a meteor's centre).
    virtual void EffectAtCell(u32, u32, u32, u32) {}
    // A cell for the tactic: true with the cell, false when cancelled. By default the first
    // cell in row order that carries a target or area mark, none when no cell does.
    virtual bool PickCell(u32 officer, u32 message, const char* text, u32* x, u32* y);
    // One of `count` names (the battle's list menu), NO_CHOICE when cancelled; by default the
    // first.
    virtual u32 PickListItem(u32, const char* const*, u32) { return 0; }
    // The tactic area display: while on, the cells without the area mark are dimmed.
    virtual void ShowArea(bool) {}
    // The battle palette at half intensity (the illusion, sorcery, lightning) or back.
    virtual void DimPalette(bool) {}

    // ---- supporting and weather tactics ----
    // An effect over the NO_OFFICER-terminated units, played on all at once; `officer` is the
    // one it starts from. Unless a presenter plays it its own way, it plays at each unit in turn.
    virtual void EffectOnUnits(u32 effect, u32 officer, const u32* units);
    // The first 16 colours full red and green with blue at `level` (0..15), or the battle
    // palette back (BATTLE_PALETTE_NORMAL).
    virtual void FlashPalette(u32) {}
    // The whole map redrawn (after the weather changed).
    virtual void DrawMap();

    // ---- the computer's turn ----
    // The computer takes up a unit's turn (open: the view scrolls to the unit, flashes it and a
    // box names it) and has made up its mind (closed).
    virtual void ShowComputerTurn(u32 /*officer*/, bool /*open*/) {}

    // ---- the battle's days ----
    // A person's cell for an arriving unit among the `count` offered (the pick has no cancel);
    // the rule asks again until an offered cell comes back.
    virtual Point PickArrivalCell(u32 /*officer*/, u32 /*message*/, std::initializer_list<u32> /*values*/,
                                  const Point* cells, u32 /*count*/)
    {
        return cells[0];
    }
    // The panel of a battle resolved unseen, centred on the screen over what it shows. Texts
    // put since the last refresh replace the panel's text at the refresh.
    virtual void OpenUnseenPanel(u32 /*width*/, u32 /*height*/) {}
    virtual void PutUnseenPanelText(u32 /*x*/, u32 /*y*/, u32 /*colour*/, const char* /*text*/) {}
    virtual void RefreshUnseenPanel() {}
    virtual void CloseUnseenPanel() {}

    // ---- the person's phase ----
    // The cell the person points at for his orders (prompt message 21002 with the side's ruler);
    // false for a cancel. By default he cancels, which opens the battle menu.
    virtual bool PickCommandCell(u32 /*side*/, u32* /*x*/, u32* /*y*/) { return false; }
    // The unit menu's icons for the officer while his move range shows: an index into
    // `entries`, UNIT_MENU_CELL with the cell clicked, or NO_CHOICE for a cancel (the default).
    virtual u32 PickUnitMenuEntry(u32 /*officer*/, const u32* /*entries*/, u32 /*count*/, u32* /*x*/, u32* /*y*/)
    {
        return NO_CHOICE;
    }
    // One of the `count` items of the battle menu or one of its menus under help context `help`;
    // NO_CHOICE for a cancel. By default the battle menu ends the phase (its last item) and the
    // other menus are cancelled.
    virtual u32 PickMenuItem(u32 help, const char* const* /*items*/, u32 count)
    {
        return help == BATTLE_MENU_HELP ? count - 1 : NO_CHOICE;
    }
    // The officer's status window: mode 5 for the acting camp's units, 6 for an enemy.
    virtual void ShowUnitInfo(u32 /*officer*/, u32 /*mode*/) {}
    virtual void ShowForceFormations(u32 /*force*/) {}
    // The formation dialog for the officer; the rule reads his formation after it.
    virtual void ChooseUnitFormation(u32 /*officer*/) {}
    // A short window in which the person may ask for his delegated units back (ESC or both
    // buttons); by default the time window polled at the keyboard and mouse.
    virtual bool AsksToTakeBackDelegation(u32 side);

    // ---- attacks ----
    // An attack's effect between the unit that strikes and the unit struck: the melee clash, a
    // charge's blow, a volley's flight. Unless a presenter plays it its own way, it plays at the
    // unit struck.
    virtual void EffectBetween(u32 effect, u32 /*attacker*/, u32 target) { Effect(effect, target); }
};

inline constexpr u32 UNIT_MENU_CELL = 0xFFFE;

// Shows nothing: questions are confirmed, picks take the first offered, the facing is kept, and
// a duel is fought on the duel screen in a shown battle, unseen otherwise. The battle speaks
// through it while no presenter is installed; scripted presenters build on it.
class QuietBattlePresenter : public BattlePresenter {
public:
    void Say(u32, u32, std::initializer_list<u32>, const char*) override {}
    void Notice(u32, std::initializer_list<u32>, const char*) override {}
    bool Ask(u32, std::initializer_list<u32>, const char*) override { return true; }
    void DrawCell(u32, u32) override {}
    void Effect(u32, u32) override {}
    void Sound(u32, u32) override {}
    void Pause(u32) override {}
    void WaitFrames(u32) override {}
    void StatusBar() override {}
    u32 ChooseFacing(u32) override;
    u32 PickUnit(u32, const u32* candidates, u32) override { return candidates[0]; }
    u32 PickAttackKind(u32, u32, const u32* kinds, u32) override { return kinds[0]; }
    u32 PickCity(u32, const u32* cities, u32) override { return cities[0]; }
    u32 FightDuel(u32 challenger, u32 acceptor) override;
};

// nullptr: the quiet presenter.
void SetBattlePresenter(BattlePresenter* presenter);
BattlePresenter& GetBattlePresenter();
// True while no presenter is installed: nobody watches or scripts the battle.
bool IsBattlePresenterQuiet();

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

// ---- tactics ----
// Formats the message with `values` (officers), then uses that text as a format with the typed
// `args` alone, and passes the finished text on with the message's number (a presenter shows a
// text when it is given one); a stray conversion in the message file finds no argument.
void BattleSayFormatted(u32 speaker, u32 message, std::initializer_list<u32> values,
                        std::initializer_list<FormatArg> args);
void BattleNoticeFormatted(u32 message, std::initializer_list<u32> values, std::initializer_list<FormatArg> args);
void BattleEffectAtCell(u32 effect, u32 officer, u32 x, u32 y);
bool BattlePickCell(u32 officer, u32 message, const char* text, u32* x, u32* y);
u32 BattlePickListItem(u32 officer, const char* const* items, u32 count);
void BattleShowArea(bool on);
void BattleDimPalette(bool on);

// ---- supporting and weather tactics ----
void BattleEffectOnUnits(u32 effect, u32 officer, const u32* units);
void BattleFlashPalette(u32 level);
void BattleDrawMap();

// ---- the computer's turn ----
void BattleShowComputerTurn(u32 officer, bool open);

// ---- attacks ----
void BattleEffectBetween(u32 effect, u32 attacker, u32 target);

// ---- message values ----
// The text of message `message` with `values` in the variables of their kinds. Most of the
// battle's messages name officers only; the few that name a city, a formation or a number take
// those in the order the rules pass them (the formation as its full name).
const char* FormatBattleMessage(u32 message, std::span<const u32> values);
inline const char* FormatBattleMessage(u32 message, std::initializer_list<u32> values)
{
    return FormatBattleMessage(message, std::span<const u32>(values.begin(), values.size()));
}
