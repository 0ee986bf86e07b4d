/*
 * Gives each event test a fresh world and known global settings, and collects the messages told
 * while it runs. The constructor and Restart() share Prepare(), which registers a static observer
 * that passes reports to the live fixture through s_current. Tests queue answers and choices
 * before running an event, then query the collected reports in the order they arrived.
 */
#include "events/event_fixture.h"

#include "flow/pending_display_calls.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/officers.h"

EventTest* EventTest::s_current = nullptr;

EventTest::EventTest()
{
    world_.emplace();
    Prepare();
}

void EventTest::Restart()
{
    world_.reset();
    world_.emplace();
    Prepare();
    told_.clear();
}

void EventTest::Prepare()
{
    SetMessageSpeed(0);
    SetDateSeed(0x1234567u);
    SetScenarioNumber(1);
    ResetPendingDisplayCalls();
    s_current = this;
    SetEventMessageObserver(Observe);
}

EventTest::~EventTest()
{
    // The observer goes first, so no report can look for a fixture that is being destroyed.
    SetEventMessageObserver(nullptr);
    s_current = nullptr;
    ResetPendingDisplayCalls();
}

void EventTest::Observe(const EventMessageReport& report)
{
    if (s_current != nullptr) {
        s_current->told_.push_back(report);
    }
}

void EventTest::SetDate(u32 year, u32 month)
{
    SetYear(year);
    g_worldHeader.month = static_cast<u8>(month);
    // Months 1 to 3 give season 0 and month 12 gives 3. The month must be at least 1, because the
    // subtraction is unsigned and would wrap.
    g_worldHeader.season = static_cast<u8>((month - 1) / 3);
}

void EventTest::MakePlayer(u32 force) { SetForcePlayerControlled(force); }

namespace {
// Appends, so a second call adds to the values still waiting.
void Queue(std::vector<u32>& queue, std::initializer_list<u32> values) { queue.insert(queue.end(), values); }
} // namespace

void EventTest::QueueAnswers(std::initializer_list<u32> yesNo) { Queue(PendingYesNoQueue(), yesNo); }
void EventTest::QueueMenuChoices(std::initializer_list<u32> choices) { Queue(PendingMenuQueue(), choices); }
void EventTest::QueueOfficerChoices(std::initializer_list<u32> officers) { Queue(PendingOfficerChoiceQueue(), officers); }
void EventTest::QueueScriptResults(std::initializer_list<u32> results) { Queue(PendingScriptResultQueue(), results); }

u32 EventTest::TimesTold(u32 number) const
{
    u32 n = 0;
    for (const EventMessageReport& r : told_) {
        n += r.number == number ? 1 : 0;
    }
    return n;
}

// The pointer leads into told_, so a later report, ForgetTold() or Restart() can leave it
// dangling.
const EventMessageReport* EventTest::FindTold(u32 number) const
{
    for (const EventMessageReport& r : told_) {
        if (r.number == number) {
            return &r;
        }
    }
    return nullptr;
}

std::vector<u32> EventTest::ToldNumbers() const
{
    std::vector<u32> numbers;
    for (const EventMessageReport& r : told_) {
        numbers.push_back(r.number);
    }
    return numbers;
}

std::vector<u32> EventTest::ToldNumbers(EventShowing how) const
{
    std::vector<u32> numbers;
    for (const EventMessageReport& r : told_) {
        if (r.how == how) {
            numbers.push_back(r.number);
        }
    }
    return numbers;
}

void SetTraits(u32 officer, u32 faithfulness, u32 ambition, u32 calmness, u32 bravery)
{
    SetOfficerFaithfulness(officer, faithfulness);
    SetOfficerAmbition(officer, ambition);
    SetOfficerCalmness(officer, calmness);
    SetOfficerBravery(officer, bravery);
}

void SetAge(u32 officer, u32 age)
{
    ASSERT_LE(age + 99, GetYear()) << "the birth year is stored as year - 100";
    // The birth year counts as the first year of age: in year 200 an age of 30 stores 71, meaning
    // 171.
    SetOfficerBirth(officer, GetYear() - 99 - age);
    EXPECT_EQ(GetOfficerAge(officer), age);
}

void SetFame(u32 force, u32 fame)
{
    for (u32 city : ForceCityChain(force)) {
        SetCityLoyalty(city, 60);
    }
    // Rounded up so that truncation lands on the wanted value: fame 100 stores 143, and 70 percent
    // of that is 100.1, while 142 would give only 99.
    SetForceStoredFame(force, (fame * 100 + 69) / 70);
    EXPECT_EQ(GetForceFame(force), fame);
}

void MakeSpecialPerson(u32 officer, u32 person) { GetOfficerProfile(officer)->personId = static_cast<u16>(person); }
