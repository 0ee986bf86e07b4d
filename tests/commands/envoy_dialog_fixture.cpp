/*
 * Plays a person at the game's dialogs from a script and records what the events' presenter shows.
 * PickCity, EnterNumber and the like click nothing themselves: they put answers in a queue, and
 * Run starts the first before it runs the command. An answer waits for its window, clicks, waits
 * for the front window or its rows to change and then starts the next, so the script must be
 * queued before Run. Questions and menus of the presenter bypass that queue and are answered from
 * the deques of ScriptedPresenter.
 */
#include "envoy_dialog_fixture.h"

#include <algorithm>
#include <filesystem>
#include <functional>

#include "flow/month.h"
#include "host/host.h"
#include "flow/startup.h"
#include "platform/files.h"
#include "platform/gbk.h"
#include "platform/memory.h"
#include "screens/faces.h"
#include "strategy/city_list.h"
#include "strategy/command_form.h"
#include "strategy/officer_list.h"
#include "strategy/ruler_list.h"
#include "strategy/speech_box.h"
#include "support/free_messages.h"
#include "support/toolkit_fixture.h"
#include "datakit/number_pad_pictures.h"
#include "toolkit/number_input.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/game_state.h"

ScriptedPresenter::ScriptedPresenter() { SetEventPresenter(this); }
ScriptedPresenter::~ScriptedPresenter() { SetEventPresenter(nullptr); }

void ScriptedPresenter::Add(u32 message, u32 officer, const char* text)
{
    // Texts come in GBK and are kept as UTF-8; a null text becomes an empty string, since a string
    // may not be built from null.
    shown.push_back({message, officer, text != nullptr ? GbkToUtf8(text) : std::string()});
}

bool ScriptedPresenter::Ask(u32 message, const char* text)
{
    Add(message, NO_OFFICER, text);
    if (answers.empty()) {
        return true;
    }
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
}

u32 ScriptedPresenter::Menu(u32 count, const char* const* entries)
{
    menus.emplace_back();
    for (u32 i = 0; i < count; ++i) {
        menus.back().push_back(GbkToUtf8(entries[i]));
    }
    if (menuChoices.empty()) {
        return 0;
    }
    const u32 choice = menuChoices.front();
    menuChoices.pop_front();
    return choice;
}

std::vector<u32> ScriptedPresenter::Messages() const
{
    std::vector<u32> numbers;
    for (const Shown& s : shown) {
        numbers.push_back(s.message);
    }
    return numbers;
}

bool ScriptedPresenter::Showed(u32 message) const
{
    const std::vector<u32> all = Messages();
    return std::find(all.begin(), all.end(), message) != all.end();
}

namespace {

void Click(Point p, u32 button = HOST_BUTTON_LEFT)
{
    ScriptHeldClick(p.x, p.y, 4, button);
    headless::IdlePolls(3);
}

Point Middle(Point origin, const View& v)
{
    return {origin.x + v.rect.pos.x + v.rect.size.x / 2, origin.y + v.rect.pos.y + v.rect.size.y / 2};
}

IdTableWindow* OpenTable() { return dynamic_cast<IdTableWindow*>(g_windowManager.front); }
template <typename W>
bool IsOpen()
{
    return dynamic_cast<W*>(g_windowManager.front) != nullptr;
}

// Finds the row by its id and not by its place, so a script does not depend on the sort order.
// Rows are 20 pixels high and the click goes to the middle: row 3 in a list scrolled to row 1 is
// hit 20 * 2 + 10 = 50 below the list's origin. A failed assertion leaves this helper without a
// click.
void ClickRow(u32 id)
{
    IdTableWindow* list = OpenTable();
    ASSERT_NE(list, nullptr);
    for (u32 row = 0; row < list->rowCount; ++row) {
        if (list->IdAt(row) == id) {
            ASSERT_LT(row, list->topRow + list->rowsPerPage) << "row " << row << " is not in view";
            const Point o = list->GetScreenOrigin();
            Click({o.x + list->listOrigin.x + 30,
                   o.y + list->listOrigin.y + 20 * static_cast<i32>(row - list->topRow) + 10});
            return;
        }
    }
    ADD_FAILURE() << "id " << id << " is not listed";
}

void PressKey(u32 id)
{
    for (BitmapButton* b : g_numberInput.buttons) {
        if (b != nullptr && b->id == id) {
            Click(Middle(g_numberInput.GetScreenOrigin(), *b));
        }
    }
}

bool NumberPadOpen() { return (g_numberInput.flags & WINDOW_OPEN) != 0; }
bool FormOpen() { return (g_infoBox.flags & WINDOW_OPEN) != 0; }

// The answers wait in order; each one's last step queues the next, so that what a click sets
// going comes before the next answer.
std::deque<std::function<void()>> g_answers;

// The answer leaves the queue before it runs, so an empty queue means that the last one has begun,
// not that it has finished.
void StartNextAnswer()
{
    if (g_answers.empty()) {
        return;
    }
    std::function<void()> answer = std::move(g_answers.front());
    g_answers.pop_front();
    answer();
}

// The outer steps are queued when the answer's turn comes, the inner ones once its window is open,
// because which window is being answered is not known earlier.
void Answer(std::function<bool()> open, std::function<void()> act)
{
    g_answers.push_back([open, act] {
        headless::When(open);
        headless::IdlePolls(5);
        headless::Do([act] {
            // The next chooser may open in the same poll the answered one closes.
            // A new table may even take the answered one's place in memory and on the stack:
            // its rows tell them apart.
            const Window* answered = g_windowManager.front;
            // Read before the click, which may close the table; 0 stands in when the front window
            // is no table.
            const u32 firstRow = OpenTable() != nullptr ? OpenTable()->IdAt(0) : 0;
            act();
            headless::When([answered, firstRow] {
                return g_windowManager.front != answered ||
                       (OpenTable() != nullptr && OpenTable()->IdAt(0) != firstRow);
            });
            headless::Do(StartNextAnswer);
        });
    });
}

}  // namespace

void EnvoyDialogTest::SetUp()
{
    harness.StartGraphics(640, 480);
    ResetToolkit();
    world = std::make_unique<WorldFixture>();
    StartDialogDrawing(dirs);
    ASSERT_EQ(AllocMemoryBlock(&g_faceCacheMem, FACE_CACHE_MEM_SIZE, MEMORY_KIND_GLOBAL), 1);
    ResetFaces();
    ASSERT_TRUE(WriteTestFile(dirs.DataPath("CALC.HN"), BuildNumberPadFile()));
    // The free set's scenes, so that the audience plays through its markers.
    for (const char* name : {"CANMA.HN", "CANMB.HN", "CANMD.HN"}) {
        std::filesystem::copy_file(FreeDataSetDirectory() + "/" + name, dirs.DataPath(name));
    }
    UseFreeSetMessages();
    ResetCommandForms();
    InitSpeechBoxWindow();
    std::fill(std::begin(g_officerMarks), std::end(g_officerMarks), 0u);
    for (ListState* layout : {&g_officerListLayout, &g_cityListLayout, &g_forceListLayout}) {
        *layout = ListState{};
        // Inside the 640 by 480 screen: 48 + 536 = 584 and 40 + 400 = 440. The top left corner
        // stays free for the click of CancelList.
        layout->window = layout->normalRect = {{48, 40}, {536, 400}};
        layout->leftColumn = 1;
        layout->listFlags = LIST_EXPANDED;
    }
    texts = std::make_unique<ScriptedPresenter>();
    us = world->AddForce(7);
    them = world->AddForce(9);
    world->GiveCity(us, 6);
    world->AddOfficer(us, 6);  // its governor
    SetForcePlayerControlled(us);
    g_currentForce = us;
    g_currentRuler = GetForceRuler(us);
    SetForceCommandPoints(us, 5);
    RebuildCityRoutes();
    SetDateSeed(99);
}

void EnvoyDialogTest::TearDown()
{
    // The queue outlives the test object, so answers left by a test that stopped early must not
    // reach the next one.
    g_answers.clear();
    CloseSpeechBoxWindow(&g_infoBox);
    DestroySpeechBoxButtons();
    // Destroying the presenter also unregisters it from the events.
    texts.reset();
    ResetFaces();
    ResetToolkit();
    world.reset();
    ResetMemory();
    g_currentForce = NO_FORCE;
}

void EnvoyDialogTest::PickCity(u32 city)
{
    Answer(IsOpen<CityListWindow>, [city] { ClickRow(city); });
}

void EnvoyDialogTest::PickOfficer(u32 officer)
{
    Answer(IsOpen<OfficerListWindow>, [officer] { ClickRow(officer); });
}

void EnvoyDialogTest::PickRuler(u32 force)
{
    Answer(IsOpen<RulerListWindow>, [force] { ClickRow(force); });
}

// Takes a table of whatever kind is in front. The right button cancels, at a point outside the
// tables' normal place.
void EnvoyDialogTest::CancelList()
{
    Answer([] { return OpenTable() != nullptr; }, [] { Click({2, 2}, HOST_BUTTON_RIGHT); });
}

void EnvoyDialogTest::EnterNumber(u32 value)
{
    Answer(NumberPadOpen, [value] {
        if (value != 0) {
            PressKey(NUMBER_KEY_CLEAR);
            for (char digit : std::to_string(value)) {
                // The digits 1 to 9 count up from the key for 1, and zero has its own id: 12
                // presses NUMBER_KEY_1 + 0, then NUMBER_KEY_1 + 1.
                PressKey(digit == '0' ? NUMBER_KEY_0 : NUMBER_KEY_1 + static_cast<u32>(digit - '1'));
            }
        }
        PressKey(NUMBER_OK_ID);
    });
}

void EnvoyDialogTest::ConfirmForm()
{
    Answer(FormOpen, [] {
        const Point p = Middle(g_infoBox.GetScreenOrigin(), *g_infoBox.ok);
        Click(p);
    });
}

u32 EnvoyDialogTest::Run(u32 (*command)())
{
    // Neither 0 nor 1, so a command that never returned is not mistaken for one that was cancelled
    // or carried out.
    u32 result = 0xDEAD;
    StartNextAnswer();
    EXPECT_FALSE(harness.Run([&] { result = command(); }).has_value());
    EXPECT_TRUE(g_answers.empty()) << "the command ended before the script";
    g_answers.clear();
    // The last answer's wait for its window to close is still queued when the command ended
    // at once; it holds by now.
    EXPECT_FALSE(harness
                     .Run([] {
                         // The limit of 100 polls keeps a stuck script from looping forever; the
                         // check of ScriptDone below then reports it.
                         for (u32 i = 0; i < 100 && !headless::ScriptDone(); ++i) {
                             HostEvent event;
                             HostPollEvent(&event);
                         }
                     })
                     .has_value());
    EXPECT_TRUE(headless::ScriptDone());
    return result;
}
