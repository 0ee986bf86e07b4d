/*
 * Stands in for the player in tests of the monthly events: as the event presenter it records what
 * is shown and answers the questions, menus and officer picks. Answers come from queues the test
 * fills, then from its responder, then from a default. Message blocks are served from a copy in
 * memory that a test may change. Prepare installs all this after the world is built, both at
 * construction and on Restart, and the query methods then search the recorded calls.
 */
#include "monthly_events/event_fixture.h"

#include <algorithm>
#include <functional>
#include <optional>

#include "support/free_messages.h"
#include "support/next_answer.h"
#include "support/own_messages.h"
#include "platform/gbk.h"
#include "platform/surface.h"
#include "toolkit/view.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/messages.h"
#include "world/officers.h"
#include "world/script_vocab.h"

namespace {

// Indexed by block number. It is file-wide because the engine's block reader is a plain function
// without access to the fixture.
std::vector<std::vector<u8>> g_served;

// The next scripted answer; when they are used up, the responder's, or else 0.
u32 ScriptedOrResponded(std::deque<u32>& scripted, const std::function<u32(Shown, u32)>& responder, Shown how,
                        u32 count)
{
    if (const std::optional<u32> next = NextAnswer(scripted)) {
        return *next;
    }
    return responder ? responder(how, count) : 0;
}

int32_t ServeBlock(uint32_t block, uint8_t* dest, uint32_t capacity)
{
    // An unknown block or one larger than the engine's buffer returns -1 before any byte is
    // copied.
    if (block >= g_served.size() || g_served[block].size() > capacity) {
        return -1;
    }
    std::copy(g_served[block].begin(), g_served[block].end(), dest);
    return static_cast<int32_t>(g_served[block].size());
}

}  // namespace

EventTest::EventTest()
{
    harness_.StartGraphics();
    world_.emplace();
    Prepare();
}

EventTest::~EventTest()
{
    // The engine must lose its pointer to this object before the object goes away.
    SetEventPresenter(nullptr);
    ResetScriptVocab();
    // Back to the message file; its blocks are read again when it is next used.
    SetMessageBlockReader(nullptr);
}

void EventTest::Restart()
{
    world_.reset();
    world_.emplace();
    Prepare();
}

// Clears the record and the queued answers but leaves the responder in place, so a responder set
// before Restart keeps answering afterwards.
void EventTest::Prepare()
{
    SetMessageSpeed(0);
    SetDateSeed(0x1234567u);
    SetScenarioNumber(1);
    calls_.clear();
    answers_.clear();
    menus_.clear();
    picks_.clear();
    SetEventPresenter(this);
    g_served = FreeSetMessageBlocks();  // a test may replace a block
    SetMessageBlockReader(ServeBlock);
    ResetMessageVariables();
    ResetScriptVocab();
    // Comes after the reader is installed, because the reset loads block 0 through it.
    ResetMessageEngine();
}

void EventTest::OverrideMessages(std::string_view source)
{
    // The block comes from the first number after an '@': "@18029" gives 18. The whole block is
    // replaced, so its other messages are gone unless the source repeats them.
    u32 block = static_cast<u32>(std::stoul(std::string(source.substr(source.find('@') + 1)))) / 1000;
    if (g_served.size() <= block) {
        g_served.resize(block + 1);
    }
    g_served[block] = AssembleTestBlock(block, source);
    ResetMessageEngine();
}

// ---- the presenter --------------------------------------------------------------------------

void EventTest::Add(ShownCall call, const char* text)
{
    // The text is kept as a UTF-8 copy; a null text is recorded as empty.
    call.text = text != nullptr ? GbkToUtf8(text) : "";
    calls_.push_back(std::move(call));
}

void EventTest::Notice(u32 message, const char* text, u32 sound, u32, bool confirm)
{
    Add({.how = confirm ? Shown::WITH_OK : Shown::NOTICE, .number = message, .sound = sound, .confirm = confirm}, text);
}

bool EventTest::Ask(u32 message, const char* text)
{
    Add({.how = Shown::QUESTION, .number = message}, text);
    // Two choices are reported to the responder. With no queued answer and no responder the result
    // is 0, so the question is declined.
    return ScriptedOrResponded(answers_, responder_, Shown::QUESTION, 2) != 0;
}

u32 EventTest::Menu(u32 count, const char* const* entries)
{
    // The first entry alone is recorded as the text, and an empty menu is not read at all.
    Add({.how = Shown::MENU, .entries = count}, count > 0 ? entries[0] : "");
    return ScriptedOrResponded(menus_, responder_, Shown::MENU, count);
}

void EventTest::Say(u32 officer, u32 message, const char* text)
{
    Add({.how = Shown::SAYS, .number = message, .speaker = officer}, text);
}

void EventTest::SayAt(u32 position, u32 officer, u32 message, const char* text)
{
    Add({.how = Shown::SAYS, .number = message, .speaker = officer, .position = position}, text);
}

void EventTest::OpenSpeech(u32 officer, u32 message, const char* text)
{
    // Later lines carry no officer, so the speaker is remembered here for SpeechLine.
    speaker_ = officer;
    Say(officer, message, text);
}

void EventTest::SpeechLine(u32 message, const char* text) { Say(speaker_, message, text); }

// A queued pick is an officer number, returned as it stands, while a responder gives an index into
// the list. The list ends at NO_OFFICER; an index at or beyond the count returns NO_OFFICER. With
// neither, the first officer is taken.
u32 EventTest::PickOfficer(u32* officers, u32 message, const char* title)
{
    Add({.how = Shown::PICK, .number = message}, title);
    if (const std::optional<u32> next = NextAnswer(picks_)) {
        return *next;
    }
    if (!responder_) {
        return officers[0];
    }
    u32 count = 0;
    while (officers[count] != NO_OFFICER) {
        ++count;
    }
    const u32 index = responder_(Shown::PICK, count);
    return index < count ? officers[index] : NO_OFFICER;
}

void EventTest::Picture(u32 picture, const char* text, u32 sound, bool confirm)
{
    ShownCall call{.how = Shown::PICTURE, .sound = sound, .picture = picture, .confirm = confirm};
    if (const Window* front = g_windowManager.front) {
        call.panel = front->GetScreenRect();
        const SurfaceState& surface = CurrentSurfaceState();
        // The panel is clipped to the surface, so a window partly off the screen is counted
        // without reading outside the pixels.
        for (i32 y = std::max(call.panel.pos.y, 0); y < std::min(call.panel.pos.y + call.panel.size.y, surface.height);
             ++y) {
            for (i32 x = std::max(call.panel.pos.x, 0);
                 x < std::min(call.panel.pos.x + call.panel.size.x, surface.width); ++x) {
                // Turns a surface byte back into a colour number: 16 becomes 0 and 31 becomes 15.
                // The mask keeps other bytes within the 16 counters.
                ++call.panelColourPixels[(*GetRowAddress(x, y) - 16) & 15];
            }
        }
    }
    Add(call, text);
}

// ---- what was shown -------------------------------------------------------------------------

std::map<u32, std::set<u32>> EventTest::SpeakerPositions() const
{
    std::map<u32, std::set<u32>> seats;
    for (const ShownCall& c : calls_) {
        // Speeches recorded with position 0xFFFF have no seat and are passed over.
        if (c.how == Shown::SAYS && c.position != 0xFFFF) {
            seats[c.speaker].insert(c.position);
        }
    }
    return seats;
}

u32 EventTest::TimesTold(u32 number) const
{
    return static_cast<u32>(
        std::count_if(calls_.begin(), calls_.end(), [&](const ShownCall& c) { return c.number == number; }));
}

// Returns the first match, or null. The pointer leads into the recorded calls, so it must not be
// kept across a Restart, which clears them.
const ShownCall* EventTest::FindTold(u32 number) const
{
    for (const ShownCall& c : calls_) {
        if (c.number == number) {
            return &c;
        }
    }
    return nullptr;
}

std::vector<u32> EventTest::ToldNumbers() const
{
    std::vector<u32> numbers;
    for (const ShownCall& c : calls_) {
        // Calls without a message number are left out, such as menus and pictures. The overload
        // for one kind keeps them, so its result has an entry for each call of that kind.
        if (c.number != 0) {
            numbers.push_back(c.number);
        }
    }
    return numbers;
}

std::vector<u32> EventTest::ToldNumbers(Shown how) const
{
    std::vector<u32> numbers;
    for (const ShownCall& c : calls_) {
        if (c.how == how) {
            numbers.push_back(c.number);
        }
    }
    return numbers;
}

std::vector<u32> EventTest::PicturesShown() const
{
    std::vector<u32> pictures;
    for (const ShownCall& c : calls_) {
        if (c.how == Shown::PICTURE) {
            pictures.push_back(c.picture);
        }
    }
    return pictures;
}

// ---- world helpers --------------------------------------------------------------------------

void EventTest::SetDate(u32 year, u32 month)
{
    SetYear(year);
    g_worldHeader.month = static_cast<u8>(month);
    // Months run from 1 to 12: 1 to 3 give season 0, and 10 to 12 give 3.
    g_worldHeader.season = static_cast<u8>((month - 1) / 3);
}

void EventTest::MakePlayer(u32 force) { SetForcePlayerControlled(force); }

void SetFame(u32 force, u32 fame)
{
    for (u32 city : ForceCityChain(force)) {
        SetCityLoyalty(city, 60);
    }
    // With loyalty at 60 in all the force's cities, 70 percent of the stored fame counts. Rounding
    // up makes the later division land exactly: for 100 the stored value is 143, and 143 * 70 /
    // 100 is 100, where 142 would give 99.
    SetForceStoredFame(force, (fame * 100 + 69) / 70);
    EXPECT_EQ(GetForceFame(force), fame);
}

void MakeSpecialPerson(u32 officer, u32 person) { GetOfficerProfile(officer)->personId = static_cast<u16>(person); }

void SetAge(u32 officer, u32 age)
{
    ASSERT_LE(age + 99, GetYear()) << "the birth year is stored as year - 100";
    // The birth year itself counts as age 1. In year 190 an age of 30 stores 61, meaning 161, and
    // 190 - 161 + 1 is 30. The assertion above keeps the unsigned subtraction from wrapping, so 91
    // is the highest age in that year.
    SetOfficerBirth(officer, GetYear() - 99 - age);
    EXPECT_EQ(GetOfficerAge(officer), age);
}
