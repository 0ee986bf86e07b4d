/*
 * Fights a duel between two officers as a small state machine and reports who won. One Duel record
 * holds everything the steps share: side 1 is the first officer named (the challenger), side 0 the
 * second, whichever edge each starts from. RunDuel fills the record, plays the opening, lets the
 * machine run from the approach through the exchanges to a draw, a decision or a flight, and in a
 * battle writes the strength left back as stamina. Rules and presentation are interleaved: each
 * motion, line and sound goes through the current presenter as it happens.
 */
#include "war/duel.h"

#include <algorithm>

#include "war/battle_defeat.h"
#include "war/battle_movement.h"
#include "war/battle_state.h"
#include "war/battle_units.h"
#include "world/game_state.h"
#include "world/ids.h"
#include "world/items.h"
#include "world/officers.h"

// The record RunDuel works on. PrepareDuel overwrites it at the start of each duel, so the last
// result stays readable until then.
Duel g_duel;

namespace {

// Starting places along the x axis, 304 apart. The opening walk brings each fighter 8 closer, so
// the approach begins at a distance of 288.
constexpr u32 LEFT_START = 16;
constexpr u32 RIGHT_START = 320;
constexpr u32 CLOSE_DISTANCE = 64;
constexpr u32 CHARGE_DISTANCE = 120;
constexpr u32 SUBSTITUTE_DISTANCE = 96;
constexpr u32 RAGE_FOR_FURY = 15;
constexpr u32 PERSON_PEERLESS = 2;  // the unmatched warrior: no counters, a bigger roll
constexpr u32 PERSON_SWIFT = 8;  // never charged, rarely cut down
constexpr u32 PERSON_VETERAN = 22;  // grows stronger with age, deadly in a chase
constexpr u32 PERSON_FOUNDER = 1;
constexpr u32 ITEM_HALBERD = 12;
constexpr u32 ITEM_GLAIVE = 13;
constexpr u32 ITEM_GREAT_SPEAR = 15;
constexpr u32 ITEM_SWORD = 20;
// Indexed by bravery 0 to 7: the weaker side runs when its percentage of the two strengths is at
// or below the entry. At bravery 3 a share of 32 is enough to run, 33 is not.
constexpr u8 FLEE_THRESHOLDS[8] = {47, 40, 36, 32, 28, 24, 20, 20};

constexpr u32 MSG_PLAIN_BLOCKED_TAUNT = 11000;
constexpr u32 MSG_WINNING_TAUNT = 11003;
constexpr u32 MSG_LOSING_TAUNT = 11005;
constexpr u32 MSG_FLEE = 11008;
constexpr u32 MSG_ESCAPED = 11009;
constexpr u32 MSG_CHASE = 11010;
constexpr u32 MSG_LET_GO = 11011;
constexpr u32 MSG_FLURRY = 11012;
constexpr u32 MSG_INJURED = 11013;
constexpr u32 MSG_PLEA = 11014;
constexpr u32 MSG_BATTLE_VICTORY = 11015;
constexpr u32 MSG_SPECIAL = 12000;
constexpr u32 MSG_MIGHTY = 12004;
constexpr u32 MSG_FURY = 12005;
constexpr u32 MSG_TURN_BACK = 12008;
constexpr u32 MSG_CUT_DOWN = 12010;
constexpr u32 MSG_MISSED_TURN = 12012;
constexpr u32 MSG_CHARGE = 12013;
constexpr u32 MSG_CHARGE_HIT = 12015;
constexpr u32 MSG_CHARGE_MISSED = 12016;
constexpr u32 MSG_COUNTER = 12017;
constexpr u32 MSG_SUBSTITUTE_GREETED = 12018;
constexpr u32 MSG_SUBSTITUTE = 12019;
constexpr u32 MSG_DRAW_FIRST = 12022;
constexpr u32 MSG_DRAW_SECOND = 12025;
constexpr u32 MSG_OPENING_FIRST = 39000;
constexpr u32 MSG_OPENING_SECOND = 39005;
constexpr u32 MSG_TOURNAMENT_VICTORY = 39019;

constexpr u32 SOUND_NAMING = 33;
constexpr u32 SOUND_HORSE = 34;
constexpr u32 SOUND_HIT = 35;
constexpr u32 SOUND_BLADE = 36;
constexpr u32 SOUND_FALL = 38;
constexpr u32 SOUND_DASH = 40;
constexpr u32 SOUND_STEP = 41;
constexpr u32 SOUND_SHOUT = SOUND_NAMING;  // a strike announced is a battle cry
constexpr u32 ENTRANCE_POSES[] = {30, 29, 7};
constexpr u32 ENTRANCE_FRAMES = 12;
constexpr u32 OPENING_WAIT = 15;  // tenths

// Motion scripts: (move, pose) pairs ended by 255. Move 254 stands; bit 0x80 steps back by the
// low seven bits, else forward by the low six; bit 0x40 of a move plays a step sound. Pose bit
// 0x80 plays a blade (with 0x40) or a horse (without); 0x40 alone a fall.
constexpr u8 STAND = 254;
constexpr u8 BACK = 0x80;
constexpr u8 END = 255;
constexpr u8 STEP_SOUND = 0x40;
constexpr u8 POSE_SOUND = 0x80;
constexpr u8 POSE_SOUND_ALT = 0x40;
constexpr u8 BLADE = POSE_SOUND | POSE_SOUND_ALT;
// A pass carries each fighter 32 forward, closing the gap by 64. The 129 is pose 1 with the horse
// sound bit set.
constexpr u8 APPROACH[] = {8, 129, 8, 2, 8, 3, 8, 4, END};
constexpr u8 IDLE[] = {STAND, 0, STAND, 0, STAND, 0, STAND, 0, END};
// The forward and backward steps cancel out, as they do in HIT, SHOUT, COUNTER and both feints. An
// exchange therefore leaves the distance as it was; a new script for a blow should also add up to
// 0.
constexpr u8 ATTACK[] = {8, 10, 8, 11, BACK | 8, 12, BACK | 8, 0, END};
constexpr u8 HIT[] = {STAND, 0, BACK | 4, 20, 4, 21, STAND, 0, END};
constexpr u8 RETREAT[] = {BACK | 8, 5, BACK | 8, 6, BACK | 8, 5, BACK | 8, 0, END};
constexpr u8 WALK_ON[] = {2, 1, 2, 2, 2, 3, 2, 4, END};
constexpr u8 FLEE[] = {BACK | 16, 40, BACK | 16, 41, BACK | 16, 40, BACK | 16, 41, END};
// 0x58 is a step of 24 forward with the step sound bit. A full pass covers 96 against the 64 of
// FLEE, so the pursuer gains 32.
constexpr u8 CHASE[] = {0x58, 42, 24, 43, 24, 42, 24, 43, END};
// Standing still: a line must not move a fighter.
constexpr u8 TALK[] = {STAND, 13, STAND, 14, STAND, 13, STAND, 0, END};
constexpr u8 SHOUT[] = {STAND, 15, 2, 16, STAND, 16, BACK | 2, 0, END};
constexpr u8 FEINTS[2][9] = {
    {4, 17, BACK | 4, 18, 4, 17, BACK | 4, 0, END},
    {STAND, 22, STEP_SOUND | 2, 23, BACK | 2, 22, STAND, 0, END},
};
constexpr u8 COUNTER[] = {STAND, 24, 4, BLADE | 25, BACK | 4, 26, STAND, 0, END};
// A bout ends without blood: the winner raises his weapon, the loser kneels.
constexpr u8 TOURNAMENT_FINISH[] = {STAND, 31, STAND, 32, STAND, 32, STAND, 7, END};
constexpr u8 KNEEL[] = {STAND, 51, STAND, POSE_SOUND_ALT | 51, STAND, 51, STAND, 51, END};

DuelPresenter g_unseen;
// Never null: SetDuelPresenter falls back to g_unseen, so the code below calls it without a check.
DuelPresenter* g_presenter = &g_unseen;

DuelFighter& F(Duel& d, u32 side) { return d.fighters[side & 1]; }
const DuelFighter& F(const Duel& d, u32 side) { return d.fighters[side & 1]; }
u32 Other(u32 side) { return side ^ 1; }
u32 Clamp7(u32 v) { return std::min<u32>(v, 7); }
u32 Strength(const DuelFighter& f) { return static_cast<u32>(std::max(0, f.strength)); }
u32 Distance(const Duel& d) { return static_cast<u32>(std::abs(d.fighters[0].x - d.fighters[1].x)); }

void Effect(Duel& d, u32 effect, u32 side) { g_presenter->Effect(d, effect, side); }

// One step of a script for a fighter, with the sounds its bytes carry; false at its end.
bool Step(Duel& d, DuelFighter& f, const u8* script, u32 i)
{
    // The end mark is looked for in the move byte only, so each script must hold whole pairs
    // before it.
    if (script == nullptr || script[2 * i] == END) {
        return false;
    }
    u8 move = script[2 * i];
    u8 pose = script[2 * i + 1];
    i32 forward = f.facesRight ? 1 : -1;
    // STAND must be tested before the flag bits. 254 has both 0x80 and 0x40 set and would
    // otherwise be taken for a step back of 126 with a sound.
    if (move != STAND) {
        // Forward follows the way the fighter faces: BACK | 16 moves one who faces right from 100
        // to 84, and one who faces left from 100 to 116.
        i32 n = (move & BACK) ? -(move & 0x7F) : (move & 0x3F);
        f.x += forward * n;
        if (move & STEP_SOUND) {
            Effect(d, DUEL_EFFECT_SOUND, SOUND_STEP);
        }
    }
    if (pose & POSE_SOUND) {
        Effect(d, DUEL_EFFECT_SOUND, (pose & POSE_SOUND_ALT) ? SOUND_BLADE : SOUND_HORSE);
    } else if (pose & POSE_SOUND_ALT) {
        Effect(d, DUEL_EFFECT_SOUND, SOUND_FALL);
    }
    f.pose = pose & 0x3F;
    return true;
}

// Two scripts stepped together until both end (nullptr: that fighter stands).
void PlayMotions(Duel& d, const u8* side0, const u8* side1)
{
    // The index goes on rising until both scripts have ended, so two scripts played together must
    // have the same number of pairs; a shorter one would be read past its end mark. The scripts
    // above all have four.
    for (u32 i = 0;; ++i) {
        // Both steps are taken before either result is tested, so the two fighters move within the
        // same frame.
        bool a = Step(d, d.fighters[0], side0, i);
        bool b = Step(d, d.fighters[1], side1, i);
        if (!a && !b) {
            return;
        }
        g_presenter->Show(d, d.speed);
    }
}

// The push of a blow: the hit one gives a pixel, the other follows.
void Push(Duel& d, u32 hit)
{
    DuelFighter& h = F(d, hit);
    DuelFighter& o = F(d, Other(hit));
    // The fighters face each other, so both shift the same way on the screen and the distance
    // between them does not change.
    h.x -= h.facesRight ? 1 : -1;
    o.x += o.facesRight ? 1 : -1;
}

void PlayMotion(Duel& d, u32 side, const u8* script)
{
    PlayMotions(d, side == 0 ? script : nullptr, side == 1 ? script : nullptr);
}

// Clamped to 7 because the result indexes FLEE_THRESHOLDS; the same limit on calmness keeps the 10
// - defCalm passed to RandomBelow at 3 or more.
u32 Bravery(const DuelFighter& f) { return Clamp7(GetOfficerBravery(f.officer)); }
u32 Calmness(const DuelFighter& f) { return Clamp7(GetOfficerCalmness(f.officer)); }
u32 Person(const DuelFighter& f) { return GetOfficerPersonId(f.officer); }
u32 Doubled(u32 v) { return v == 7 ? 15 : v * 2; }

// 2 for any of the three great weapons, which doubles the odds of announcing a strike; 1 for the
// sword alone; 0 for none. Any value but 0 wins the first blow against an opponent who has 0.
u8 WeaponOf(u32 officer)
{
    if (IsItemOwnedBy(officer, ITEM_HALBERD) || IsItemOwnedBy(officer, ITEM_GLAIVE) ||
        IsItemOwnedBy(officer, ITEM_GREAT_SPEAR)) {
        return 2;
    }
    return IsItemOwnedBy(officer, ITEM_SWORD) ? 1 : 0;
}

u8 AddRage(u32 rage, u32 n) { return static_cast<u8>(std::min<u32>(rage + n, 255)); }

// Fills in what depends on the officer alone. Place and facing are left as they are, and attack
// and defence depend on both fighters, so Balance must be called afterwards. The start strength is
// a percentage of full strength, as stamina is.
void SetUpFighter(DuelFighter& f, u32 officer, u32 startStrength)
{
    f.officer = officer;
    f.war = GetOfficerWar(officer);
    f.power = CalcDuelPower(officer);
    f.strength = PercentOf(static_cast<i32>(std::min(startStrength, OFFICER_VALUE_CAP)), DUEL_FULL_STRENGTH);
    f.pose = 0;
    f.pendingStrikes = 0;
    f.rage = 0;
    f.weapon = WeaponOf(officer);
}

// Derives attack and defence anew from both powers. Attack may rise above 100, defence is held at
// 100.
void Balance(Duel& d)
{
    DuelFighter& g = d.fighters[1];
    DuelFighter& h = d.fighters[0];
    BalanceDuelPowers(g.power, h.power, &g.attack, &h.attack);
    g.defence = std::min(g.attack, 100u);
    h.defence = std::min(h.attack, 100u);
}

bool AreRelatives(u32 a, u32 b) { return AreKinsmen(a, b) || AreSiblings(a, b) || AreParentAndChild(a, b); }

bool StrengthGone(const DuelFighter& f) { return f.strength <= 0; }

// The duel's decision after a blow: true when it ended.
bool CheckDecision(Duel& d)
{
    // Strength is judged only after both losses have been drained, so two fighters who fall in the
    // same exchange get a draw instead of a win for the side tested first.
    bool gone0 = StrengthGone(d.fighters[0]);
    bool gone1 = StrengthGone(d.fighters[1]);
    if (gone0 && gone1) {
        EndDuel(d, DUEL_NO_SIDE);
    } else if (gone0) {
        EndDuel(d, 1);
    } else if (gone1) {
        EndDuel(d, 0);
    } else {
        return false;
    }
    return true;
}

void Approach(Duel& d)
{
    // Only side 0, the challenged officer, can charge, and he gets one chance at it. In a full
    // duel the gap runs 288, 224, 160, 96, 32, so the question comes up at 96.
    const DuelFighter& side0 = d.fighters[0];
    bool mayCharge = d.mode == DUEL_MODE_BATTLE && Person(side0) != PERSON_SWIFT;
    for (u32 pass = 0; Distance(d) > CLOSE_DISTANCE; ++pass) {
        u32 gap = Distance(d);
        if (mayCharge && gap <= CHARGE_DISTANCE) {
            mayCharge = false;
            u32 bravery = GetOfficerBravery(side0.officer);
            // Each of the two skills gives 20 percent and both together 50 instead of 40. A
            // bravery of 0 or 1 charges without a roll.
            u32 chance = (OfficerHasSkill(side0.officer, SKILL_VIGOUR) ? 20 : 0) +
                         (OfficerHasSkill(side0.officer, SKILL_PEERLESS) ? 20 : 0);
            if (chance == 40) {
                chance = 50;
            }
            if (bravery <= 1 || RollChance(chance)) {
                DuelCharge(d);
                break;
            }
        }
        PlayMotions(d, APPROACH, APPROACH);
        // Every second pass takes one off the frame time handed to the presenter, down to 1 at the
        // least, so the fighters gather pace as they close.
        if (pass % 2 == 1 && d.speed > 1) {
            --d.speed;
        }
    }
    d.state = DUEL_EXCHANGE;
}

}  // namespace

// Lets a comrade take over for a tired side 0, at most once in a duel. It needs a battle, a
// strength of 80 or less that is not above the opponent's, and a place near the middle, from 112
// to 224. Returns true when the change took place.
bool CheckDuelSubstitute(Duel& d)
{
    DuelFighter& s0 = d.fighters[0];
    DuelFighter& s1 = d.fighters[1];
    if (d.mode != DUEL_MODE_BATTLE || d.substituteUsed || s0.strength > 80 || s0.strength > s1.strength || s0.x < 112 ||
        s0.x > 224) {
        return false;
    }
    u32 sub = FindDuelSubstitute(s1.officer, s0.officer);
    if (sub == NO_OFFICER) {
        return false;
    }
    d.substituteUsed = true;
    d.substitute = sub;
    DuelSay(d, 0, MSG_FLEE, SAY_TALK);
    PlayMotion(d, 0, FLEE);
    // The stamina of the one who leaves must be stored now: CloseDuel writes back only the two
    // fighters in the record at the end. The minimum of 1 keeps him from ending at 0.
    SetUnitStamina(s0.officer, static_cast<u32>(std::max(1, MulDivSafe(s0.strength, 100, DUEL_FULL_STRENGTH))));
    // The copy keeps the facing of the fighter who leaves. The newcomer is set up in it with no
    // rage and no pending strikes, placed 96 in front of the opponent and then swapped in.
    DuelFighter fresh = s0;
    SetUpFighter(fresh, sub, GetUnitStamina(sub));
    fresh.x = s1.x + (s1.facesRight ? 1 : -1) * static_cast<i32>(SUBSTITUTE_DISTANCE);
    std::swap(s0, fresh);
    // The opponent uses the pause to recover a share of the strength he has lost: 20 percent with
    // a healing skill or a medical book, else 10. Missing 100, he regains 20 or 10.
    u32 share = OfficerHasSkill(s1.officer, SKILL_HEALING) || OfficerHasSkill(s1.officer, SKILL_IMMORTAL_ARTS) ||
                        OwnsMedicalBook(s1.officer)
                    ? 20
                    : 10;
    s1.strength += PercentOf(static_cast<i32>(DUEL_FULL_STRENGTH) - s1.strength, static_cast<i32>(share));
    s1.rage = AddRage(s1.rage, 5);
    Balance(d);
    g_presenter->Show(d, 0);
    DuelSay(d, 0, MSG_SUBSTITUTE, SAY_TALK);
    DuelSay(d, 1, MSG_SUBSTITUTE_GREETED, SAY_TALK);
    return true;
}

namespace {

void ExchangeState(Duel& d)
{
    // Rolled once, before the first blow: a wide gap in power can settle the duel without any
    // exchange.
    u32 sudden = PowerGapWinner(d);
    if (sudden != DUEL_NO_SIDE) {
        Effect(d, DUEL_EFFECT_SOUND, SOUND_HIT);
        Effect(d, DUEL_EFFECT_FLASH, DUEL_NO_SIDE);
        d.winner = sudden;
        d.state = DUEL_SUDDEN_VICTORY;
        return;
    }
    d.exchange = 0;
    while (d.exchange < DUEL_MAX_EXCHANGES) {
        DuelExchange(d);
        // DuelExchange changes the state when the duel is decided, drawn or turns into a flight.
        // The loop must stop then and leave the new state to the state machine.
        if (d.state != DUEL_EXCHANGE) {
            return;
        }
        // The count starts again with a substitute.
        d.exchange = CheckDuelSubstitute(d) ? 0 : d.exchange + 1;
    }
    PlayMotions(d, RETREAT, RETREAT);
    d.winner = DUEL_NO_SIDE;
    d.state = DUEL_DRAW;
}

void DecidedState(Duel& d)
{
    u32 w = d.winner;
    DuelFighter& loser = F(d, Other(w));
    // Runs the loser's bar down to 0 before the end is shown; after a flight or a sudden victory
    // he may still have strength left. In a battle CloseDuel then stores a stamina of 1 for him.
    while (loser.strength > 0) {
        loser.strength = std::max(0, loser.strength - 12);
        g_presenter->Show(d, 1);
    }
    // Relatives do not kill each other on the screen: for them the death blow is left out and only
    // the victory line follows.
    if (!AreRelatives(F(d, w).officer, loser.officer)) {
        Effect(d, DUEL_EFFECT_DEATH_BLOW, w);
    }
    DuelSay(d, w, d.mode == DUEL_MODE_TOURNAMENT ? MSG_TOURNAMENT_VICTORY : MSG_BATTLE_VICTORY, SAY_TALK);
}

void SuddenVictoryState(Duel& d)
{
    ++d.speed;  // walking on, slowing down, into the decisive blow
    PlayMotions(d, WALK_ON, WALK_ON);
    g_presenter->Show(d, 100);
    // The plea is only a spoken line here. Its result is not used and the duel is decided either
    // way.
    DuelPlea(d, 80, Other(d.winner));
    if (d.mode == DUEL_MODE_TOURNAMENT) {
        PlayMotions(d, d.winner == 0 ? TOURNAMENT_FINISH : KNEEL, d.winner == 1 ? TOURNAMENT_FINISH : KNEEL);
    } else {
        Effect(d, DUEL_EFFECT_FINISH, d.winner);
    }
    d.state = DUEL_DECIDED;
}

// The limits of the field for a flight. Caught asks for a place 16 further inside, the length of
// one FLEE step, so a fighter about to leave can no longer be caught.
bool Escaped(const DuelFighter& f) { return f.x < 25 || f.x > 311; }
bool Caught(const Duel& d, const DuelFighter& f) { return Distance(d) <= 48 && f.x >= 41 && f.x <= 295; }

void Escape(Duel& d, u32 fleeing)
{
    DuelSay(d, fleeing, MSG_ESCAPED, SAY_TALK);
    DuelSay(d, Other(fleeing), MSG_LET_GO, SAY_TALK);
    // No winner, and the state stays DUEL_FLIGHT. FlightState returns false after this, which ends
    // the machine without the two lines of a draw.
    d.winner = DUEL_NO_SIDE;
}

void ChaseSteps(Duel& d, u32 fleeing, u32 passes)
{
    for (u32 i = 0; i < passes; ++i) {
        PlayMotions(d, fleeing == 0 ? FLEE : CHASE, fleeing == 0 ? CHASE : FLEE);
    }
}

// True when the flight ended with a decision (state decided), false when the duel is over.
bool FlightState(Duel& d)
{
    u32 fs = d.actor;
    u32 ps = Other(fs);
    DuelFighter& f = F(d, fs);
    DuelFighter& p = F(d, ps);
    // How many passes the pursuer keeps up: 1 or 2, and one more when the powers differ by 20 or
    // less.
    u32 chase = OwnsHorse(p.officer) ? 1 : RandomBelow(2) + 1;
    u32 gap = f.power > p.power ? f.power - p.power : p.power - f.power;
    if (gap < 21) {
        ++chase;
    }
    // The outcomes are tried in a fixed order: cut down from behind, then turning back on the
    // pursuer, then the open chase. The later rolls happen only if the earlier ones failed.
    if (RollChance(DuelCutDownChance(f.officer, p.officer))) {
        ChaseSteps(d, fs, 2);
        DuelSay(d, ps, MSG_CUT_DOWN, SAY_TALK);
        Effect(d, DUEL_EFFECT_DASH, ps);
        d.winner = ps;
        d.state = DUEL_DECIDED;
        return true;
    }
    if (RollChance(DuelTurnBackChance(f.officer))) {
        ChaseSteps(d, fs, 2);
        DuelSay(d, fs, MSG_TURN_BACK, SAY_TALK);
        // The turning fighter wins by his lead in power: 90 against 70 gives 20 percent, and a
        // weaker one gets 0. The veteran adds 10, and against the swift one it is 1 whatever the
        // powers.
        u32 chance = Person(p) == PERSON_SWIFT
                         ? 1
                         : std::min(100u, SubtractClamped(f.power, p.power) + (Person(f) == PERSON_VETERAN ? 10 : 0));
        if (RollChance(chance)) {
            d.winner = fs;
            d.state = DUEL_DECIDED;
            return true;
        }
        DuelSay(d, ps, MSG_MISSED_TURN, SAY_TALK);
        Effect(d, DUEL_EFFECT_DASH, ps);
        Escape(d, fs);
        return false;
    }
    DuelSay(d, ps, MSG_CHASE, SAY_TALK);
    // The pursuer runs for `chase` passes; the fleeing one keeps running until he is off.
    for (u32 pass = 0;; ++pass) {
        for (u32 i = 0;; ++i) {
            bool a = Step(d, f, FLEE, i);
            bool b = pass < chase && Step(d, p, CHASE, i);
            if (!a && !b) {
                break;
            }
            g_presenter->Show(d, d.speed);
            // Escape is tested before capture on each frame. The loop is sure to end, because the
            // fleeing fighter moves 16 outward with each step even after the pursuer has stopped.
            if (Escaped(f)) {
                Escape(d, fs);
                return false;
            }
            if (pass < chase && Caught(d, f)) {
                DuelPlea(d, 70, fs);
                d.winner = ps;
                d.state = DUEL_DECIDED;
                return true;
            }
        }
    }
}

void Opening(Duel& d)
{
    g_presenter->Wait(d, OPENING_WAIT);
    for (u32 side : {1u, 0u}) {
        DuelFighter& f = F(d, side);
        for (u32 pose : ENTRANCE_POSES) {
            f.pose = static_cast<u8>(pose);
            g_presenter->Show(d, ENTRANCE_FRAMES);
        }
        PlayMotion(d, side, WALK_ON);
        // The talking motion is played here because the line below carries a sound code, for which
        // DuelSay plays the sound and no motion.
        PlayMotion(d, side, TALK);
        DuelSay(d, side, side == 1 ? MSG_OPENING_FIRST : MSG_OPENING_SECOND, SaySound(SOUND_NAMING));
    }
}

void CloseDuel(Duel& d)
{
    if (d.mode == DUEL_MODE_BATTLE) {
        for (const DuelFighter& f : d.fighters) {
            // Turns strength back into a percentage, the reverse of SetUpFighter. The loser stands
            // at 0 but keeps a stamina of 1. A tournament leaves stamina alone.
            SetUnitStamina(f.officer, static_cast<u32>(std::max(1, MulDivSafe(f.strength, 100, DUEL_FULL_STRENGTH))));
        }
    }
    g_presenter->Close(d);
}

}  // namespace

void DuelSay(Duel& d, u32 side, u32 message, u32 code)
{
    // The code chooses what goes with the line: the talking motion, a plain wait, a sound, or a
    // sound with a shout. The ranges rise in that order, so each test relies on the ones before it
    // having failed.
    g_presenter->Say(d, side, message, code);
    if (code == SAY_TALK) {
        PlayMotion(d, side, TALK);
    } else if (code < SaySound(0)) {
        g_presenter->Wait(d, code);
    } else if (code < SayShout(0)) {
        Effect(d, DUEL_EFFECT_SOUND, code - SaySound(0));
    } else {
        Effect(d, DUEL_EFFECT_SOUND, code - SayShout(0));
        PlayMotion(d, side, SHOUT);
    }
    g_presenter->EndSay(d, side, code);
}

// The pointer is kept, not the object, so the presenter must live until it is replaced. Null
// brings back the default one.
void SetDuelPresenter(DuelPresenter* presenter) { g_presenter = presenter != nullptr ? presenter : &g_unseen; }

u32 CalcDuelPower(u32 officer)
{
    u32 war = GetOfficerWar(officer);
    switch (GetOfficerPersonId(officer)) {
        case PERSON_PEERLESS: return GetOfficerInjuredWar(officer) + 16;
        case PERSON_SWIFT: return war + 7;
        // Grows with age past 60, one point for each five years and one at once: 61 gives +1, 75
        // gives +4, and from 100 on it stays at +9.
        case PERSON_VETERAN: {
            u32 age = GetOfficerAge(officer);
            return age <= 60 ? war : war + std::min(age - 60, 40u) / 5 + 1;
        }
        case PERSON_FOUNDER: return war + 4;
        default: return war;
    }
}

void BalanceDuelPowers(u32 g, u32 h, u32* attackG, u32* attackH)
{
    // Moves both powers by the same amount so that their sum comes near a level set by the
    // stronger, which keeps the gap between them. 90 and 60 have a level of 140 and become 86 and
    // 56; 60 and 30 have a level of 160 and become 95 and 65. When lowered, neither falls below 1.
    u32 m = std::max(g, h);
    u32 level = 200 - std::min(m, 99u) / 3 * 2;
    if (g + h < level) {
        u32 add = (level - g - h) / 2;
        *attackG = g + add;
        *attackH = h + add;
    } else {
        u32 cut = (g + h - level) / 2;
        *attackG = SubtractClamped(g, cut) + 1;
        *attackH = SubtractClamped(h, cut) + 1;
    }
}

void PrepareDuel(Duel& d, u32 first, u32 second, u32 mode)
{
    d = Duel{};
    d.mode = mode;
    // Only the place on the screen is drawn by lot. The side numbers stay fixed, so the rules that
    // name side 0 or 1 do not depend on who stands on the left.
    bool firstOnLeft = RandomBelow(2) == 0;
    DuelFighter& s1 = d.fighters[1];
    DuelFighter& s0 = d.fighters[0];
    s1.x = firstOnLeft ? LEFT_START : RIGHT_START;
    s1.facesRight = firstOnLeft ? 1 : 0;
    s0.x = firstOnLeft ? RIGHT_START : LEFT_START;
    s0.facesRight = firstOnLeft ? 0 : 1;
    bool tournament = mode == DUEL_MODE_TOURNAMENT;
    SetUpFighter(s1, first, tournament ? 100 : GetUnitStamina(first));
    SetUpFighter(s0, second, tournament ? 100 : GetUnitStamina(second));
    // Must follow both set-ups, since each attack value is worked out from the two powers
    // together.
    Balance(d);
    d.strikeKind = STRIKE_PLAIN;
    d.striker = DUEL_NO_SIDE;
    d.winner = DUEL_NO_SIDE;
    d.actor = DUEL_NO_SIDE;
    d.speed = 4;
    d.state = DUEL_APPROACH;
    d.exchange = 0;
    d.substituteUsed = false;
    d.substitute = NO_OFFICER;
}

// Above a gap of 10 the stronger side wins with the excess as a percentage: a gap of 25 gives 15.
// Otherwise there is a 1 percent chance that a coin toss names either side. The first argument
// belongs to side 1. Usually the answer is DUEL_NO_SIDE.
u32 PowerGapWinnerOf(u32 power1, u32 power0)
{
    u32 a = std::min(power1, DUEL_POWER_GAP_CAP);
    u32 b = std::min(power0, DUEL_POWER_GAP_CAP);
    u32 gap = a > b ? a - b : b - a;
    if (gap > 10) {
        return RollChance(gap - 10) ? (a > b ? 1 : 0) : DUEL_NO_SIDE;
    }
    return RollChance(1) ? (RandomBelow(2) == 0 ? 1 : 0) : DUEL_NO_SIDE;
}

u32 PowerGapWinner(const Duel& d) { return PowerGapWinnerOf(d.fighters[1].power, d.fighters[0].power); }

DuelStrikeValues DuelAttackValues(const Duel& d, u32 side)
{
    const DuelFighter& f = F(d, side);
    // Lost strength makes a fighter fiercer: bravery turns it into attack, calmness into defence.
    // With 100 spent, an attack of 80 and bravery 5 (doubled to 10), the gain is 100 * 80 * 10 /
    // 10000 = 8, so 88.
    i32 spent = static_cast<i32>(SubtractClamped(232, Strength(f)));
    i32 b = static_cast<i32>(Doubled(Bravery(f)));
    i32 c = static_cast<i32>(Doubled(Calmness(f)));
    i32 attack = static_cast<i32>(f.attack);
    i32 defence = static_cast<i32>(f.defence);
    i32 a = attack + MulDivSafe(spent * attack, b, 10000);
    // c is already doubled, so this takes in calmness 0, 1 and 2, with bonuses of 20, 14 and 8
    // percent during the first five exchanges.
    if (d.exchange <= 4 && c <= 4) {
        a += PercentOf(a, 20 - 3 * c);  // a hothead starts wild
    }
    i32 dv = defence + MulDivSafe(spent * defence, c, 10000);
    return {static_cast<u32>(std::max(0, a)), static_cast<u32>(std::max(0, dv))};
}

// The strength the defender loses to an ordinary blow, 60 at most. An attack of 90 against a
// defence of 60 has a share of 60 percent and costs 36; equal values cost 30.
u32 DuelLoss(const DuelStrikeValues& defender, const DuelStrikeValues& attacker)
{
    return static_cast<u32>(PercentOf(60, static_cast<i32>(CalcSharePercent(attacker.attack, defender.defence))));
}

// Defence counts by a third and attack by a half, so equal values favour the attacker: 90 against
// 90 compares 30 with 45 and blocks 40 percent of the time.
u32 DuelBlockChance(const DuelStrikeValues& defender, const DuelStrikeValues& attacker)
{
    // Two weak fighters (both thirds and halves 0) block at even odds.
    return CalcSharePercent(defender.defence / 3, attacker.attack / 2);
}

u32 DuelFleeingSide(const Duel& d)
{
    if (d.mode != DUEL_MODE_BATTLE) {
        return DUEL_NO_SIDE;
    }
    u32 s0 = Strength(d.fighters[0]);
    u32 s1 = Strength(d.fighters[1]);
    // p is side 0's share, so only the side behind is considered, and it needs at least 40
    // strength left to run. With 80 against 120 the share is 40: bravery 1 flees, bravery 2 (36)
    // stays. Equal fighters never flee, as the highest threshold is 47.
    u32 p = CalcSharePercent(s0, s1);
    if (p >= 50) {
        if (s1 > 39 && FLEE_THRESHOLDS[Bravery(d.fighters[1])] >= 100 - p) {
            return 1;
        }
    } else if (s0 >= 40 && FLEE_THRESHOLDS[Bravery(d.fighters[0])] >= p) {
        return 0;
    }
    return DUEL_NO_SIDE;
}

u32 FindDuelSubstitute(u32 challenger, u32 challenged)
{
    u32 side = GetUnitSide(challenged);
    u32 best = NO_OFFICER;
    for (u32 unit = 1; unit <= MAX_BATTLE_UNITS; ++unit) {
        u32 o = GetUnitOfficer(unit);
        // A candidate must be on the challenged officer's side, on the map, less than 4 away and
        // not a ruler.
        if (o == NO_OFFICER || o == challenged || !IsUnitOnMap(o) || GetUnitSide(o) != side || IsOfficerRuler(o) ||
            UnitDistance(o, challenged) >= 4) {
            continue;
        }
        // On difficulty 0 he must match the challenger in both stamina and war; otherwise
        // WillAcceptDuel decides. The duel has not written the challenger's stamina back yet, so
        // losses in this fight do not count.
        bool willing = GetDifficulty() == 0 ? GetUnitStamina(o) >= GetUnitStamina(challenger) &&
                                                  GetOfficerWar(o) >= GetOfficerWar(challenger)
                                            : WillAcceptDuel(challenger, o);
        // The highest war wins; among equals the lower unit number keeps the place.
        if (willing && (best == NO_OFFICER || GetOfficerWar(o) > GetOfficerWar(best))) {
            best = o;
        }
    }
    return best;
}

void DuelCharge(Duel& d)
{
    DuelFighter& s0 = d.fighters[0];
    DuelFighter& s1 = d.fighters[1];
    DuelSay(d, 0, MSG_CHARGE, SAY_TALK);
    Effect(d, DUEL_EFFECT_SOUND, SOUND_DASH);
    Effect(d, DUEL_EFFECT_DASH, 0);
    // Puts side 0 right in front of the opponent at the closing distance, whatever gap was left,
    // so the exchanges can begin at once.
    s0.x = s1.x + (s1.facesRight ? 1 : -1) * static_cast<i32>(CLOSE_DISTANCE);
    u32 compat = GetCompatibilityDistance(s0.officer, s1.officer);
    // An injury can leave both at 0: then it is an even chance.
    u32 a = CalcSharePercent(s0.attack, s1.defence);
    if (RollChance(a)) {
        // One number serves as both the loss and the odds of an injury: a hit chance of 60 costs
        // 30 strength and carries a 30 percent risk.
        u32 c = a * 50 / 100;
        DrainStrength(d, 0, c);
        s1.rage = AddRage(s1.rage, compat / 15 + 10);
        if (RollChance(c)) {
            InjureFighter(d, 1, 1);
        }
        DuelSay(d, 1, MSG_CHARGE_HIT, SAY_TALK);
    } else {
        s1.rage = AddRage(s1.rage, compat / 15 + 5);
        DuelSay(d, 1, MSG_CHARGE_MISSED, SAY_TALK);
    }
}

namespace {

// A side's odds of announcing a strike: doubled with a great weapon.
bool AnnounceRoll(const DuelFighter& f, u32 chance) { return RollChance(f.weapon == 2 ? 2 * chance : chance); }

// Tries a mighty strike, a special strike, a flurry and a fury in turn and stops at the first that
// comes up; if none does, the fighters only feint. The caller makes sure that no strike is still
// pending, so one announcement cannot overlap another.
void Announce(Duel& d)
{
    DuelFighter* f = d.fighters;
    // The fighter rolled here only opens the chance. The mighty strike goes to whichever side
    // PowerGapWinner names, which may be the other one.
    if (AnnounceRoll(f[RandomBelow(2)], 4)) {
        u32 side = PowerGapWinner(d);
        if (side != DUEL_NO_SIDE) {
            ++f[side].pendingStrikes;
            d.strikeKind = STRIKE_MIGHTY;
            d.striker = side;
            DuelSay(d, side, MSG_MIGHTY, SayShout(SOUND_SHOUT));
            return;
        }
    }
    u32 side = RandomBelow(2);
    if (AnnounceRoll(f[side], 2)) {
        ++f[side].pendingStrikes;
        d.strikeKind = STRIKE_SPECIAL;
        d.striker = side;
        DuelSay(d, side, MSG_SPECIAL, SayShout(SOUND_SHOUT));
        return;
    }
    side = RandomBelow(2);
    if (AnnounceRoll(f[side], 2)) {
        // Four to seven blows in a row. The strike kind is left plain, so they can be blocked and
        // are not multiplied.
        f[side].pendingStrikes = static_cast<u8>(RandomBelow(4) + 4);
        DuelSay(d, side, MSG_FLURRY, SAY_TALK);
        return;
    }
    for (side = 0; side < 2; ++side) {
        if (f[side].rage >= RAGE_FOR_FURY) {
            ++f[side].pendingStrikes;
            f[side].rage = 0;
            d.strikeKind = STRIKE_FURY;
            d.striker = side;
            DuelSay(d, side, MSG_FURY, SayShout(SOUND_SHOUT));
            return;
        }
    }
    for (u32 n = RandomBelow(2) + 2; n > 0; --n) {
        const u8* feint0 = FEINTS[RollChance(80) ? 0 : 1];
        const u8* feint1 = FEINTS[RollChance(80) ? 0 : 1];
        PlayMotions(d, feint0, feint1);
    }
}

}  // namespace

void DuelExchange(Duel& d)
{
    DuelFighter* f = d.fighters;
    u32 r = d.exchange;
    // Nothing is announced in the first exchange, nor while blows already announced are still to
    // come.
    if (r != 0 && f[0].pendingStrikes == 0 && f[1].pendingStrikes == 0) {
        Announce(d);
    }

    // Worked out once before the blow, so what happens in this exchange only counts in the next.
    // loss[side] is what that side would lose.
    DuelStrikeValues v[2] = {DuelAttackValues(d, 0), DuelAttackValues(d, 1)};
    u32 loss[2] = {DuelLoss(v[0], v[1]), DuelLoss(v[1], v[0])};

    u32 att;
    // Pending strikes come first, then in the opening exchange the only armed fighter. After that
    // the attack shares are squared to favour the stronger: 60 against 40 gives 3600 * 100 / 5200,
    // or 69 percent. p and q add up to 100, so the divisor is never 0.
    if (f[0].pendingStrikes > 0) {
        att = 0;
        --f[0].pendingStrikes;
    } else if (f[1].pendingStrikes > 0) {
        att = 1;
        --f[1].pendingStrikes;
    } else if (r == 0 && (f[0].weapon != 0) != (f[1].weapon != 0)) {
        att = f[0].weapon != 0 ? 0 : 1;
    } else {
        u32 p = CalcSharePercent(v[0].attack, v[1].attack);
        u32 q = 100 - p;
        att = RollChance(p * p * 100 / (p * p + q * q)) ? 0 : 1;
    }
    u32 def = Other(att);
    // An announced strike counts only for the side that announced it.
    u32 kind = d.striker == att ? d.strikeKind : STRIKE_PLAIN;
    if (kind == STRIKE_SPECIAL || kind == STRIKE_FURY) {
        loss[def] *= 3;
    } else if (kind == STRIKE_MIGHTY) {
        loss[def] *= 6;
    }

    u32 take[2] = {0, 0};
    bool blocked = false;
    bool countered = false;
    u32 defCalm = Calmness(f[def]);
    u32 defBrave = Bravery(f[def]);
    if (kind == STRIKE_PLAIN) {
        if (RollChance(DuelBlockChance(v[def], v[att]))) {
            blocked = true;
            // A blocked blow hurts both: with losses of 30 each, the attacker gives up 10 and the
            // defender 15.
            take[att] = loss[att] / 3;
            take[def] = loss[def] / 2;
        } else {
            take[def] = loss[def];
            f[def].rage = AddRage(f[def].rage, RandomBelow(10 - defCalm));
        }
    } else {
        // Only special and fury strikes can be countered, and never those of the unmatched
        // warrior. Calmness and bravery add up to 14 at most, so the odds reach 14 percent against
        // a special strike and 70 against a fury.
        if (kind != STRIKE_MIGHTY && Person(f[att]) != PERSON_PEERLESS) {
            countered = RollChance(kind == STRIKE_SPECIAL ? defCalm + defBrave : 5 * (defCalm + defBrave));
        }
        if (countered) {
            // The attacker suffers in the defender's place, twice over if the defender has the
            // lower attack. The kind goes back to plain so that no injury or finishing effect
            // follows.
            take[att] = f[def].attack < f[att].attack ? loss[att] * 2 : loss[att];
            f[att].rage = AddRage(f[att].rage, 10);
            kind = STRIKE_PLAIN;
            DuelSay(d, def, MSG_COUNTER, SAY_TALK);
        } else if (kind == STRIKE_FURY) {
            // A fury can miss: the attacker's war is its chance in percent, and on a miss nobody
            // loses strength.
            if (RollChance(std::min(f[att].war, 100u))) {
                take[def] = loss[def];
            } else {
                kind = STRIKE_PLAIN;
            }
        } else {
            take[def] = loss[def];
            f[def].rage = AddRage(f[def].rage, RandomBelow(10 - defCalm));
        }
    }

    const u8* defence = countered ? COUNTER : HIT;
    PlayMotions(d, att == 0 ? ATTACK : defence, att == 1 ? ATTACK : defence);
    if (kind == STRIKE_MIGHTY) {
        Effect(d, DUEL_EFFECT_SLASH, def);
    }
    if (kind != STRIKE_PLAIN && static_cast<i32>(take[def]) > f[def].strength) {
        Effect(d, DUEL_EFFECT_FLASH, def);
        Effect(d, DUEL_EFFECT_FINISH, att);
    }
    Effect(d, DUEL_EFFECT_SOUND, SOUND_HIT);
    DrainStrength(d, take[0], take[1]);

    if (kind != STRIKE_PLAIN && take[def] > 0) {
        if (kind == STRIKE_MIGHTY) {
            // The plea is rolled only when the mighty strike has used up the defender's strength,
            // and a successful one spares him the injury. Special and fury strikes injure less
            // often and for a shorter time.
            if (!(f[def].strength <= 0 && DuelPlea(d, 80, def))) {
                InjureFighter(d, 4, def);
            }
        } else if (RollChance(30)) {
            InjureFighter(d, 2, def);
        }
    }
    // Clears the announcement once its strike is used up or has turned plain. The mask keeps the
    // index valid while there is no striker.
    if (f[d.striker & 1].pendingStrikes == 0 || kind == STRIKE_PLAIN) {
        d.strikeKind = STRIKE_PLAIN;
        d.striker = DUEL_NO_SIDE;
    }

    // Comes before the flight test, so a fighter without strength loses instead of running.
    if (CheckDecision(d)) {
        return;
    }
    u32 flees = DuelFleeingSide(d);
    if (flees != DUEL_NO_SIDE) {
        d.actor = flees;
        DuelSay(d, flees, MSG_FLEE, SAY_TALK);
        PlayMotion(d, flees, FLEE);
        d.state = DUEL_FLIGHT;
        return;
    }
    // Taunts are for quiet moments: not in the first or last exchange, and not before a pending
    // strike. The side picked at random speaks only if its share of strength fits the blow just
    // seen.
    if (r != 0 && r != DUEL_MAX_EXCHANGES - 1 && f[0].pendingStrikes == 0 && f[1].pendingStrikes == 0) {
        u32 b = RandomBelow(2);
        u32 q = CalcSharePercent(Strength(f[b]), Strength(f[Other(b)]));
        if (q > 55 && b == att) {
            if (RollChance(50)) {
                DuelSay(d, b, MSG_WINNING_TAUNT, SAY_TALK);
            }
        } else if (q < 45 && b == def) {
            if (RollChance(50)) {
                DuelSay(d, b, MSG_LOSING_TAUNT, SAY_TALK);
            }
        } else if (blocked && q >= 45 && q <= 55 && RollChance(30)) {
            DuelSay(d, b, MSG_PLAIN_BLOCKED_TAUNT, SAY_TALK);
        }
    }
}

void InjureFighter(Duel& d, u32 months, u32 side)
{
    DuelFighter& f = F(d, side);
    // An injury already there is neither lengthened nor counted a second time.
    if (GetOfficerInjury(f.officer) != 0) {
        return;
    }
    SetOfficerInjury(f.officer, months);
    // War is read again after the injury is set, and the difference comes off the duel values
    // directly. A fall from 90 to 80 takes 10 from power, attack and defence, with 0 as the floor.
    // The opponent's values stay as they are.
    u32 war = GetOfficerWar(f.officer);
    u32 drop = SubtractClamped(f.war, war);
    f.war = war;
    f.power = SubtractClamped(f.power, drop);
    f.attack = SubtractClamped(f.attack, drop);
    f.defence = SubtractClamped(f.defence, drop);
    DuelSay(d, side, MSG_INJURED, SAY_TALK);
    g_presenter->Show(d, 0);
}

bool DuelPlea(Duel& d, u32 chance, u32 side)
{
    const DuelFighter& f = F(d, side);
    if (d.mode != DUEL_MODE_BATTLE || IsOfficerRuler(f.officer)) {
        return false;
    }
    // The stronger the fighter, the less likely he is to beg: with 80 passed in, a power of 60
    // leaves 20 percent and 80 or more leaves 0.
    if (!RollChance(SubtractClamped(chance, f.power))) {
        return false;
    }
    DuelSay(d, side, MSG_PLEA, SAY_TALK);
    return true;
}

void DrainStrength(Duel& d, u32 loss0, u32 loss1)
{
    // Takes the losses point by point so that the bars sink together. A side stops at 0 strength
    // even if loss remains. The side with the larger loss is pushed back one pixel every seventh
    // step; a loss of 30 moves it 4, and equal losses move nobody.
    u32 left[2] = {std::min(loss0, DUEL_FULL_STRENGTH), std::min(loss1, DUEL_FULL_STRENGTH)};
    u32 hit = left[0] == left[1] ? DUEL_NO_SIDE : (left[0] > left[1] ? 0 : 1);
    for (u32 step = 1;; ++step) {
        bool moved = false;
        for (u32 s = 0; s < 2; ++s) {
            if (left[s] > 0 && d.fighters[s].strength > 0) {
                --d.fighters[s].strength;
                --left[s];
                moved = true;
            }
        }
        if (!moved) {
            break;
        }
        if (step % 7 == 0 && hit != DUEL_NO_SIDE) {
            Push(d, hit);
        }
        if (step % 4 == 0) {
            g_presenter->Show(d, 1);
        }
    }
    g_presenter->Show(d, 2);
}

void EndDuel(Duel& d, u32 side)
{
    // Sets the result and state first, then plays the closing motion at a slower pace: both step
    // back after a draw, otherwise only the winner moves.
    d.winner = side;
    d.state = side == DUEL_NO_SIDE ? DUEL_DRAW : DUEL_DECIDED;
    d.speed = 10;
    if (side == DUEL_NO_SIDE) {
        PlayMotions(d, RETREAT, RETREAT);
    } else {
        PlayMotion(d, side, IDLE);
    }
}

u32 DuelCutDownChance(u32 fleeing, u32 pursuer)
{
    // The fleeing officer's advantages are tested first, so a horse brings the chance to 0 even
    // against the veteran's 55.
    if (OwnsHorse(fleeing)) {
        return 0;
    }
    if (GetOfficerPersonId(fleeing) == PERSON_SWIFT) {
        return 1;
    }
    switch (GetOfficerPersonId(pursuer)) {
        case PERSON_SWIFT: return 0;
        case PERSON_VETERAN: return 55;
        default: return 10;
    }
}

u32 DuelTurnBackChance(u32 fleeing)
{
    switch (GetOfficerPersonId(fleeing)) {
        case PERSON_SWIFT: return 0;
        case PERSON_VETERAN: return 45;
        default: return 10;
    }
}

// Each state function leaves the next state in the record. A draw and a decision end the duel
// after their lines; a flight ends it on an escape and otherwise goes on to the decision.
void RunDuelStateMachine(Duel& d)
{
    for (;;) {
        switch (d.state) {
            case DUEL_APPROACH: Approach(d); break;
            case DUEL_EXCHANGE: ExchangeState(d); break;
            case DUEL_DRAW:
                DuelSay(d, 1, MSG_DRAW_FIRST, SAY_TALK);
                DuelSay(d, 0, MSG_DRAW_SECOND, SAY_TALK);
                return;
            case DUEL_DECIDED: DecidedState(d); return;
            case DUEL_SUDDEN_VICTORY: SuddenVictoryState(d); break;
            case DUEL_FLIGHT:
                if (!FlightState(d)) {
                    return;
                }
                break;
            default: return;
        }
    }
}

u32 RunDuel(u32 first, u32 second, u32 mode)
{
    PrepareDuel(g_duel, first, second, mode);
    g_presenter->Open(g_duel);
    Opening(g_duel);
    RunDuelStateMachine(g_duel);
    CloseDuel(g_duel);
    if (mode == DUEL_MODE_BATTLE) {
        // Tells the battle who stepped in for the second officer, NO_OFFICER if nobody did.
        g_duelPartner = g_duel.substitute;
    }
    if (g_duel.winner == DUEL_NO_SIDE) {
        return NO_OFFICER;
    }
    // The result names the officers the duel was called with. If a substitute wins for side 0, the
    // answer is still `second`.
    return g_duel.winner == 1 ? first : second;
}

u32 RunBattleDuel(u32 first, u32 second) { return RunDuel(first, second, DUEL_MODE_BATTLE); }
u32 RunTournamentDuel(u32 first, u32 second) { return RunDuel(first, second, DUEL_MODE_TOURNAMENT); }
