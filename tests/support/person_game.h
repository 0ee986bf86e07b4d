// A whole game as a person plays it, headless: the real start-up on the free data set, a free
// scenario with one force given to the person, then the real month and force turns. Whenever
// the person's main map waits for a command, the player is asked what he does: he carries out
// his commands himself (through the commands' rules) or ends the turn, saves or loads through
// the system and rest commands, whose menus and questions are answered by clicks. His battles
// are shown and fought through whatever battle presenter the caller installs; the rest of what
// a war asks him is answered quietly (all he may send defend, captives are asked to serve).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "flow/event_presentation.h"
#include "flow/month.h"
#include "support/dialog_watch.h"
#include "support/headless_harness.h"
#include "support/recording_presenter.h"
#include "support/temp_dirs.h"
#include "toolkit/view.h"
#include "war/start_war.h"
#include "war/war_aftermath.h"

enum class PersonAct {
    ACTED,  // he carried out a command; the main map waits again (after any war it started)
    SAVE,  // the system command's save into PERSON_SAVE_SLOT; it ends the turn
    LOAD,  // the system command's load of PERSON_SAVE_SLOT
    REST,  // the rest command: the turn ends
};

inline constexpr u32 PERSON_SAVE_SLOT = 3;

// Tells the war's result; the person leaves his strongest officers in a city he took (the
// conquered city borders his enemies) and asks each captive to serve, releasing the one who
// refused and a ruler who may not be hired.
class QuietAftermath : public AftermathPresenter {
public:
    void RedrawMap(bool, const u32*) override {}
    void AnnounceResult(u32, u32, const char*) override;
    void Notice(u32, const char*) override {}
    bool Ask(u32, const char*) override { return true; }
    bool PickGarrison(const u32* officers, const char*, bool* stays) override;
    u32 AskCaptiveFate(u32 captive, u32 mode) override;
    void CaptiveAnswers(u32, u32, const char*) override {}

    std::function<void()> onResult;  // while the result is told: the battle's records still stand

private:
    u32 lastAsked_ = NO_OFFICER;
};

// The person's armies: the first candidates offered (the strongest first), his ruler kept out of
// a defence unless it is his own city's or nobody else can go (a captured ruler loses the
// battle for his whole camp).
class PersonWarPresenter : public QuietWarPresenter {
public:
    bool ChooseArmy(ArmyOrder& order, const u32* candidates, u32 max, bool cancellable, u32 fixedEnvoy) override;
};

// The month's and the commands' texts, kept for the person's game to read back; questions are
// answered no.
class PersonEvents : public QuietPresenter {
public:
    std::vector<std::string> told;  // GBK, in order

protected:
    void Record(const char* kind, u32 message, u32 officer, const char* text, u32 position) override;
};

struct PersonGameEnd {
    u32 monthsPlayed = 0;  // month turns played, a month replayed after the load counted again
    bool unified = false;
    bool personFell = false;  // his last city lost, or the program ended for it
    std::optional<int> exitCode;  // the program ended inside the game
};

class PersonGame {
public:
    // `choosePerson`: the force the person takes, asked once the scenario is loaded.
    PersonGame(u32 scenario, i32 seed, const std::function<u32()>& choosePerson);
    ~PersonGame();
    PersonGame(const PersonGame&) = delete;
    PersonGame& operator=(const PersonGame&) = delete;

    bool Started() const { return person_ != NO_FORCE; }
    u32 Person() const { return person_; }
    // The person's turns so far; a new number each time the main map opens for him.
    u32 Turn() const { return turn_; }
    // Keys pressed on windows that waited for one.
    u32 KeysPressed() const { return keysPressed_; }

    // Plays until `months` months of the calendar passed since the start, the realm is unified,
    // the person's force is gone, or `afterMonth` returns false. `act` is asked each time the
    // person's main map waits.
    PersonGameEnd Play(u32 months, const std::function<PersonAct()>& act, const std::function<bool()>& afterMonth);

    QuietAftermath aftermath;
    PersonEvents events;
    // What he was told since the last call (GBK): the notices, pictures and words of the events
    // and every message box, menu or balloon the game showed.
    std::vector<std::string> TakeTold();
    std::function<void()> betweenTurns;  // as each force's turn begins: the last one is over
    std::function<void(const TurnStepInfo&)> onTurnStep;  // every step of the month's turns

private:
    void Watch();
    void AnswerMainMap();
    void PressOnWaitingWindow();
    static void ObserveTurns(const TurnStepInfo& info);

    HeadlessHarness harness_;
    ScopedGameDirs dirs_;
    std::optional<DialogWatch> dialogs_;
    PersonWarPresenter war_;
    u32 person_ = NO_FORCE;
    u32 turn_ = 0;
    std::function<PersonAct()> act_;
    bool stopped_ = false;
    bool acting_ = false;
    const Window* waitingFront_ = nullptr;
    u32 waitingSince_ = 0;
    u32 keysPressed_ = 0;
    size_t dialogLinesTaken_ = 0;
};
