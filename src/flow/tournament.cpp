/*
 * Runs the martial tournament from the choice of forces to the prizes. RunTournament checks the
 * month, settles on four forces, gets two fighters from each, and lets DrawTournamentBracket and
 * RunTournamentRounds fill a TournamentBracket, from which the prizes are then paid. The person's
 * pick, the bracket picture and the watched duels go through g_presenter, while notices, questions
 * and speeches go through the event calls. g_tournamentOrder lives on between tournaments and is
 * shuffled further by each draw, so ResetTournament is what brings back the known starting order.
 */
#include "flow/tournament.h"

#include <algorithm>
#include <utility>

#include "flow/event_entry_points.h"
#include "flow/event_presentation.h"
#include "flow/tournament_screen.h"
#include "strategy/officer_list.h"
#include "toolkit/view.h"
#include "war/duel.h"
#include "war/duel_screen.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/ids.h"
#include "world/officers.h"
#include "world/queries.h"

u8 g_tournamentOrder[TOURNAMENT_FORCES] = {0, 1, 2, 3};

namespace {

constexpr u32 TOURNAMENT_SETUP_FLAG = 128;
constexpr u32 FIRST_YEAR = 189;
constexpr u32 LAST_YEAR = 220;
constexpr u32 TOURNAMENT_MONTH = 4;
constexpr u32 SKIP_CHANCE = 50;
constexpr u32 RULER_FIGHTER_WAR = 90;
constexpr u32 FIGHTER_WAR = 80;
constexpr u32 EMPEROR = FIRST_SPECIAL_PERSON;
constexpr u32 PEERLESS_PERSON = 2;
constexpr u32 PICK_COLUMNS = 1049552;
constexpr u32 PICK_SORT_COLUMN = 6;
constexpr u32 CHAMPION_GOLD = 10000;
constexpr u32 RUNNER_UP_GOLD = 2000;
constexpr u32 CHAMPION_FAME = 1000;
constexpr u32 RUNNER_UP_FAME = 500;
// One more than the officers there can be, so that a full list still has room for its NO_OFFICER
// terminator.
constexpr u32 MAX_LISTED = MAX_OFFICERS + 1;

constexpr u32 MSG_HELD = 29040;
constexpr u32 MSG_INVITED = 29041;
constexpr u32 MSG_WATCHED = 29042;
constexpr u32 MSG_EMPEROR_PRAISE = 29043;
constexpr u32 MSG_PRIZE_CHAMPION = 29044;
constexpr u32 MSG_PRIZE_RUNNER_UP = 29045;
constexpr u32 MSG_CLOSING = 29046;
constexpr u32 MSG_CHAMPION_SPEAKS = 29047;
constexpr u32 MSG_THANKS = 29048;
constexpr u32 MSG_ANNOUNCED = 29049;
constexpr u32 MSG_PICK_TITLE = 29050;
constexpr u32 MSG_PICK_TWO = 29051;
constexpr u32 MSG_GOLD_CHAMPION = 29052;
constexpr u32 MSG_GOLD_RUNNER_UP = 29053;
constexpr u32 MSG_WATCH = 29054;
constexpr u32 MSG_RESULT = 29055;

// The person marks two officers in the game's officer list.
class ListPresenter final : public TournamentPresenter {
public:
    bool PickFighters(u32 force, bool again, u32 out[2]) override
    {
        u32 listed[MAX_LISTED];
        // The returned count is also the index just past the last entry. The terminator put there
        // is what the loop below stops at.
        listed[ListForceOfficers(QUERY_SERVING, force, listed)] = NO_OFFICER;
        u32 flags = again ? 3 : 1;  // the marks of the first showing are kept
        if (SelectOfficers(listed, 2, PICK_COLUMNS, flags, PICK_SORT_COLUMN, EventText(MSG_PICK_TITLE)) ==
            NO_EVENT_ID) {
            return false;
        }
        // The marks are read back as flags on the officers, so `out` follows the order of the list
        // and not the order of marking. Fewer than two marks count as no answer.
        u32 n = 0;
        for (u32 i = 0; listed[i] != NO_OFFICER && n < 2; ++i) {
            if (TestOfficerExtraFlags(listed[i], EXTRA_FLAG_LIST_SELECTED)) {
                out[n++] = listed[i];
            }
        }
        return n == 2;
    }
    void ShowBracket(const TournamentBracket& bracket) override { ShowTournamentBracket(bracket); }
    u32 FightBout(u32 a, u32 b) override { return RunShownTournamentDuel(a, b); }
};

ListPresenter g_listPresenter;
// Not null at any time, because SetTournamentPresenter turns nullptr into the list presenter;
// callers use it unchecked. A presenter set from outside is not owned here and must outlive its
// use.
TournamentPresenter* g_presenter = &g_listPresenter;

// Fifty random swaps, in which both places may be the same. Swapping keeps the array a permutation
// of what it held, and DrawTournamentBracket needs that because it uses the entries as slot
// numbers.
void Shuffle(u8 order[TOURNAMENT_FORCES])
{
    for (u32 i = 0; i < 50; ++i) {
        u32 a = RandomBelow(TOURNAMENT_FORCES);
        u32 b = RandomBelow(TOURNAMENT_FORCES);
        std::swap(order[a], order[b]);
    }
}

// War plus 0 to 19, with up to 9 more for PEERLESS_PERSON. A fighter of war 80 can reach 99 and
// beat one of war 95 who rolls below 4, but for anyone else a gap of 20 in war is out of reach.
u32 Score(u32 officer)
{
    u32 s = GetOfficerWar(officer) + RandomBelow(20);
    if (GetOfficerPersonId(officer) == PEERLESS_PERSON) {
        s += RandomBelow(10);
    }
    return s;
}

// Low fame lifts the key, so fresh names can pass better known ones. A counsellor of war 94 gets
// 94 * 94 = 8836, while an unranked officer of war 90 and fame 2000 gets 8100 + 800 = 8900 and
// goes first. From fame 10000 upwards the bonus is 0.
u32 FighterKey(u32 officer)
{
    u32 war = GetOfficerWar(officer);
    bool ranked = IsOfficerRuler(officer) || IsOfficerCounsellor(officer);
    return war * war + (ranked ? 0 : SubtractClamped(10000, GetOfficerFame(officer)) / 10);
}

// The loop ends only on a full pair, so RunTournament can count on both entries of `out` being
// set.
void PickPersonsFighters(u32 force, u32 out[2])
{
    for (bool again = false; !g_presenter->PickFighters(force, again, out); again = true) {
        EventNoticeWithOk(MSG_PICK_TWO, EventText(MSG_PICK_TWO));
    }
}

// Place 0 is the champion and any other value the runner-up. The gold goes to the force the
// officer serves at this moment, the fame to the officer himself.
void GivePrize(u32 officer, u32 place)
{
    bool champion = place == 0;
    u32 prize = champion ? MSG_PRIZE_CHAMPION : MSG_PRIZE_RUNNER_UP;
    u32 gold = champion ? MSG_GOLD_CHAMPION : MSG_GOLD_RUNNER_UP;
    EventSay(EMPEROR, prize, EventText(prize, {officer}));
    EventSay(officer, MSG_THANKS, EventText(MSG_THANKS, {officer}));
    EventNotice(gold, EventText(gold, {officer}));
    AddForceGold(GetOfficerForce(officer), champion ? CHAMPION_GOLD : RUNNER_UP_GOLD);
    AddOfficerFame(officer, champion ? CHAMPION_FAME : RUNNER_UP_FAME);
}

}  // namespace

u32 TournamentPresenter::FightBout(u32 a, u32 b) { return RunTournamentDuel(a, b); }

void SetTournamentPresenter(TournamentPresenter* presenter)
{
    g_presenter = presenter != nullptr ? presenter : &g_listPresenter;
}

void ResetTournament()
{
    for (u32 i = 0; i < TOURNAMENT_FORCES; ++i) {
        g_tournamentOrder[i] = static_cast<u8>(i);
    }
}

// Both year bounds are inclusive. A successful SKIP_CHANCE roll cancels the tournament, and since
// it is rolled anew on each call, a second call in the same month may answer differently.
bool IsTournamentMonth()
{
    u32 year = GetYear();
    return TestSetupFlag(TOURNAMENT_SETUP_FLAG) && year >= FIRST_YEAR && year <= LAST_YEAR &&
           GetMonth() == TOURNAMENT_MONTH && !RollChance(SKIP_CHANCE);
}

// `out` gets no terminator, so callers must use the returned count. It needs room for as many
// officers as the force has serving.
u32 ListTournamentFighters(u32 force, u32* out)
{
    u32 listed[MAX_LISTED];
    u32 count = ListForceOfficers(QUERY_SERVING, force, listed);
    u32 n = 0;
    for (u32 i = 0; i < count; ++i) {
        u32 o = listed[i];
        u32 needed = IsOfficerRuler(o) ? RULER_FIGHTER_WAR : FIGHTER_WAR;
        if (!IsOfficerPlantedAgent(o) && GetOfficerWar(o) >= needed) {
            out[n++] = o;
        }
    }
    return n;
}

u32 ListTournamentForces(u32* out)
{
    u32 forces[MAX_FORCES + 1];
    u32 count = ListForces(0, NO_FORCE, forces);
    u32 n = 0;
    for (u32 i = 0; i < count; ++i) {
        u32 fighters[MAX_LISTED];
        if (ListTournamentFighters(forces[i], fighters) > 1) {
            out[n++] = forces[i];
        }
    }
    return n;
}

// The stable sort keeps officers with equal keys in list order. A missing fighter becomes
// NO_OFFICER, which RunTournament does not meet because its forces come from ListTournamentForces
// and have at least two.
void ChooseTournamentFighters(u32 force, u32 out[2])
{
    u32 fighters[MAX_LISTED];
    u32 n = ListTournamentFighters(force, fighters);
    std::stable_sort(fighters, fighters + n, [](u32 a, u32 b) { return FighterKey(a) > FighterKey(b); });
    out[0] = n > 0 ? fighters[0] : NO_OFFICER;
    out[1] = n > 1 ? fighters[1] : NO_OFFICER;
}

void DrawTournamentBracket(const u32 fighters[TOURNAMENT_FORCES][2], TournamentBracket& bracket)
{
    // Each half is placed with one whole permutation, so no two forces share a slot.
    Shuffle(g_tournamentOrder);
    u32 upper[TOURNAMENT_FORCES];
    for (u32 i = 0; i < TOURNAMENT_FORCES; ++i) {
        // The draw decides which of the pair goes to the upper half; 1 - upper[i] sends the other
        // to the lower one. The halves meet only in the final, so two fighters of one force cannot
        // face each other before it.
        upper[i] = RandomBelow(2);
        bracket.slots[g_tournamentOrder[i]] = fighters[i][upper[i]];
    }
    // A second shuffle gives the lower half pairings of its own. With the order {2, 0, 3, 1}, the
    // second fighter of force 0 lands in slot 4 + 2 = 6.
    Shuffle(g_tournamentOrder);
    for (u32 i = 0; i < TOURNAMENT_FORCES; ++i) {
        bracket.slots[TOURNAMENT_FORCES + g_tournamentOrder[i]] = fighters[i][1 - upper[i]];
    }
    std::fill(std::begin(bracket.progress), std::end(bracket.progress), u8{1});
    bracket.champion = NO_OFFICER;
    bracket.runnerUp = NO_OFFICER;
}

// A tie is rolled again for both fighters, so the loop is left only with a winner.
u32 TournamentBoutWinner(u32 a, u32 b)
{
    for (;;) {
        u32 sa = Score(a);
        u32 sb = Score(b);
        if (sa != sb) {
            return sa > sb ? a : b;
        }
    }
}

void RunTournamentRounds(TournamentBracket& bracket, bool watching, bool showBracket)
{
    bool first = true;
    for (u32 round = 0; round < TOURNAMENT_ROUNDS; ++round) {
        // TOURNAMENT_SLOTS is no valid slot and here means that nobody waits for an opponent. The
        // first fighter still in is remembered and meets the next one found, so the pairs form in
        // slot order whatever gaps the losers leave.
        u32 waiting = TOURNAMENT_SLOTS;
        for (u32 slot = 0; slot < TOURNAMENT_SLOTS; ++slot) {
            // The fighter must have won the round before and still be in; in round 0 both tests
            // read bit 0. One who wins round 0 holds 1 | 2 = 3, and if he then loses round 1 he
            // holds 2 and is passed over in the final.
            if ((bracket.progress[slot] & (1u << round)) == 0 || (bracket.progress[slot] & 1) == 0) {
                continue;
            }
            if (waiting == TOURNAMENT_SLOTS) {
                waiting = slot;
                continue;
            }
            // Without a watcher the bracket is shown once, before the very first bout.
            if (showBracket && (watching || first)) {
                g_presenter->ShowBracket(bracket);
            }
            first = false;
            u32 a = bracket.slots[waiting];
            u32 b = bracket.slots[slot];
            u32 winner = NO_OFFICER;
            // A watched bout that stays undecided is settled by the quick roll.
            for (u32 tries = 0; watching && winner == NO_OFFICER && tries < TOURNAMENT_DUEL_TRIES; ++tries) {
                winner = g_presenter->FightBout(a, b);
            }
            if (winner == NO_OFFICER) {
                winner = TournamentBoutWinner(a, b);
            }
            u32 ws = winner == a ? waiting : slot;
            u32 ls = winner == a ? slot : waiting;
            bracket.progress[ws] = static_cast<u8>(bracket.progress[ws] | (2u << round));
            bracket.progress[ls] = static_cast<u8>(bracket.progress[ls] & ~1u);
            // Only the final names them: the bracket shown before a bout has no champion yet.
            if (round + 1 == TOURNAMENT_ROUNDS) {
                bracket.champion = winner;
                bracket.runnerUp = winner == a ? b : a;
            }
            waiting = TOURNAMENT_SLOTS;
        }
    }
}

void RunTournament()
{
    if (!IsTournamentMonth()) {
        return;
    }
    u32 candidates[MAX_FORCES + 1];
    u32 count = ListTournamentForces(candidates);
    if (count < TOURNAMENT_FORCES) {
        return;
    }
    u32 forces[TOURNAMENT_FORCES];
    if (count == TOURNAMENT_FORCES) {
        std::copy(candidates, candidates + TOURNAMENT_FORCES, forces);
    } else {
        // The flags are indexed by place in `candidates`, not by force number. More than four
        // candidates exist here and at most three are taken at a draw, so the redraw can find a
        // free one.
        bool taken[MAX_FORCES] = {};
        for (u32 i = 0; i < TOURNAMENT_FORCES; ++i) {
            u32 k;
            do {
                k = RandomBelow(count);
            } while (taken[k]);
            taken[k] = true;
            forces[i] = candidates[k];
        }
    }
    u32 host = GetForceRuler(forces[RandomBelow(TOURNAMENT_FORCES)]);
    EventNotice(MSG_ANNOUNCED, EventText(MSG_ANNOUNCED));
    EventOpenSpeech(EMPEROR, MSG_HELD, EventText(MSG_HELD, {host}));
    EventPause(3);
    u32 r[TOURNAMENT_FORCES];
    for (u32 i = 0; i < TOURNAMENT_FORCES; ++i) {
        r[i] = GetForceRuler(forces[i]);
    }
    u32 others[3];
    // The host is one of these four rulers, so at most three names remain and `others` cannot
    // overflow.
    for (u32 i = 0, n = 0; i < TOURNAMENT_FORCES; ++i) {
        if (r[i] != host) {
            others[n++] = r[i];
        }
    }
    EventSpeechLine(MSG_INVITED, EventText(MSG_INVITED, {host, others[0], others[1], others[2]}));
    EventPause(3);
    EventCloseSpeech();

    u32 fighters[TOURNAMENT_FORCES][2];
    for (u32 i = 0; i < TOURNAMENT_FORCES; ++i) {
        // The person may name any serving officer, while the war limits bind a computer force's
        // pick. A player force still had to meet those limits to be among the candidates.
        if (IsPlayerForce(forces[i])) {
            PickPersonsFighters(forces[i], fighters[i]);
        } else {
            ChooseTournamentFighters(forces[i], fighters[i]);
        }
    }
    bool watching = false;
    // Player forces are asked in turn until one agrees, and a single yes makes the whole
    // tournament a watched one.
    for (u32 i = 0; i < TOURNAMENT_FORCES && !watching; ++i) {
        if (IsPlayerForce(forces[i]) && EventAsk(MSG_WATCH, EventText(MSG_WATCH, {r[i]}))) {
            watching = true;
            EventSay(EMPEROR, MSG_WATCHED, EventText(MSG_WATCHED));
        }
    }

    TournamentBracket bracket;
    DrawTournamentBracket(fighters, bracket);
    RunTournamentRounds(bracket, watching, true);
    // The rounds show the bracket before a bout, so the state after the final, with the champion
    // named, needs a showing of its own.
    g_presenter->ShowBracket(bracket);

    u32 champion = bracket.champion;
    u32 runnerUp = bracket.runnerUp;
    EventNotice(MSG_RESULT, EventText(MSG_RESULT, {champion, runnerUp}));
    EventSay(champion, MSG_CHAMPION_SPEAKS, EventText(MSG_CHAMPION_SPEAKS, {champion}));
    EventSay(EMPEROR, MSG_EMPEROR_PRAISE, EventText(MSG_EMPEROR_PRAISE, {champion}));
    GivePrize(champion, 0);
    GivePrize(runnerUp, 1);
    EventSay(EMPEROR, MSG_CLOSING, EventText(MSG_CLOSING));
}
