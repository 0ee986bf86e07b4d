#pragma once
// A test of the month's events: a fresh world (WorldFixture), no message pauses, the stand-ins
// of the display calls emptied, a fixed date seed, and a record of every message the events
// told, by number. Restart() begins again from a fresh world (tests that replay a seed).

#include <initializer_list>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "flow/event_messages.h"
#include "support/world_fixture.h"

class EventTest : public ::testing::Test {
protected:
    EventTest();
    ~EventTest() override;

    // The calendar: the season follows the month (1-3 spring ...).
    static void SetDate(u32 year, u32 month);
    static void MakePlayer(u32 force);
    // Answers of the next yes/no questions, menus and officer choices.
    static void QueueAnswers(std::initializer_list<u32> yesNo);
    static void QueueMenuChoices(std::initializer_list<u32> choices);
    static void QueueOfficerChoices(std::initializer_list<u32> officers);
    static void QueueScriptResults(std::initializer_list<u32> results);

    u32 TimesTold(u32 number) const;
    bool Told(u32 number) const { return TimesTold(number) != 0; }
    // The first report of the message, nullptr when it was not told.
    const EventMessageReport* FindTold(u32 number) const;
    std::vector<u32> ToldNumbers() const;
    std::vector<u32> ToldNumbers(EventShowing how) const;
    void ForgetTold() { told_.clear(); }

    WorldFixture& world() { return *world_; }
    void Restart();

private:
    void Prepare();
    std::optional<WorldFixture> world_;
    static void Observe(const EventMessageReport& report);
    static EventTest* s_current;
    std::vector<EventMessageReport> told_;
};

// An officer's traits in one call (faithfulness 0..15, ambition 0..15, calmness, bravery 0..7).
void SetTraits(u32 officer, u32 faithfulness, u32 ambition, u32 calmness = 3, u32 bravery = 3);
// Effective fame f (0..700) for a force: its cities' loyalty 60 and the stored fame to match.
void SetFame(u32 force, u32 fame);
// The person number of a special person (492..499).
void MakeSpecialPerson(u32 officer, u32 person = 493);
// Born so that he is `age` in the current year.
void SetAge(u32 officer, u32 age);
