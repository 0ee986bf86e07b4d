#pragma once
// The April martial tournament: four forces send two champions each to a knockout of three
// rounds. The rules below have no screen; the person's pick of his champions and the bracket
// picture go through a TournamentPresenter, the texts through the event presenter.

#include "platform/support.h"

inline constexpr u32 TOURNAMENT_FORCES = 4;
inline constexpr u32 TOURNAMENT_SLOTS = 8;
inline constexpr u32 TOURNAMENT_ROUNDS = 3;
// Undecided watched duels of one bout before the quick roll settles it.
inline constexpr u32 TOURNAMENT_DUEL_TRIES = 3;

struct TournamentBracket {
    u32 slots[TOURNAMENT_SLOTS];  // officers; 0-3 the upper half, 4-7 the lower
    u8 progress[TOURNAMENT_SLOTS];  // bit 0 still in; bit r + 1 won in round r
    u32 champion;  // NO_OFFICER until the final
    u32 runnerUp;
};

class TournamentPresenter {
public:
    virtual ~TournamentPresenter() = default;
    // The person marks two of his force's serving officers (`again` after a wrong answer):
    // false while he has not.
    virtual bool PickFighters(u32 force, bool again, u32 out[2]) = 0;
    // The bracket so far; the presenter waits for the person when one of his officers is in it.
    virtual void ShowBracket(const TournamentBracket& bracket) = 0;
    // A watched bout: the winner, or NO_OFFICER when the duel left it undecided. Unless a
    // presenter shows it, the duel is fought unseen.
    virtual u32 FightBout(u32 a, u32 b);
};

void SetTournamentPresenter(TournamentPresenter* presenter);  // nullptr: the game's windows

// The permutation kept between tournaments.
extern u8 g_tournamentOrder[TOURNAMENT_FORCES];
void ResetTournament();

void RunTournament();

// Whether this month holds one (the chance is drawn only when the rest allows it).
bool IsTournamentMonth();
// A force's fighters: officers not planted as agents with war 90 (the ruler) or 80 (others).
u32 ListTournamentFighters(u32 force, u32* out);
// The forces with two fighters or more.
u32 ListTournamentForces(u32* out);
// A computer force's two champions: by war squared, plus (10000 - fame) / 10 for the ranks below
// ruler and counsellor.
void ChooseTournamentFighters(u32 force, u32 out[2]);
// One of each force's two fighters in each half: `fighters[i]` is force i's pair.
void DrawTournamentBracket(const u32 fighters[TOURNAMENT_FORCES][2], TournamentBracket& bracket);
// The quick roll of an unwatched bout.
u32 TournamentBoutWinner(u32 a, u32 b);
// The three rounds; watched bouts are fought as duels.
void RunTournamentRounds(TournamentBracket& bracket, bool watching, bool showBracket);
