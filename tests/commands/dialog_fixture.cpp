#include "dialog_fixture.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <string_view>

#include "datakit/number_pad_pictures.h"
#include "flow/month.h"
#include "flow/startup.h"
#include "platform/files.h"
#include "platform/gbk.h"
#include "platform/input.h"
#include "platform/memory.h"
#include "screens/faces.h"
#include "strategy/city_list.h"
#include "strategy/command_form.h"
#include "strategy/formation_dialog.h"
#include "strategy/officer_list.h"
#include "strategy/ruler_list.h"
#include "strategy/speech_box.h"
#include "strategy/troops_list.h"
#include "support/free_messages.h"
#include "support/toolkit_fixture.h"
#include "toolkit/number_input.h"
#include "world/game_state.h"

void TextRecorder::Record(const char* kind, u32 message, u32 officer, const char* text, u32 position)
{
    const std::string_view k = kind;
    if (k == "pick") {
        picks.push_back({kind, message, officer, text != nullptr ? GbkToUtf8(text) : std::string()});
        return;
    }
    if (k == "menu" || k == "picture" || k == "picture-ok" || k == "music") return;
    EventRecorder::Record(position != NO_SPEAKER_POSITION ? "at" : kind, message, officer, text, position);
}

void TextRecorder::RecordMenu(u32 count, const char* const* entries)
{
    menus.emplace_back();
    for (u32 i = 0; i < count; ++i) menus.back().push_back(GbkToUtf8(entries[i]));
}

namespace {

void Click(Point p, u32 button = HOST_BUTTON_LEFT)
{
    ScriptHeldClick(p.x, p.y, 4, button);
    headless::IdlePolls(3);
}

Point RowPoint(const ListWindow& list, u32 row)
{
    const Point o = list.GetScreenOrigin();
    return {o.x + list.listOrigin.x + 30, o.y + list.listOrigin.y + 20 * static_cast<i32>(row - list.topRow) + 10};
}

void ClickRowOf(const IdTableWindow* list, u32 id)
{
    ASSERT_NE(list, nullptr);
    for (u32 row = 0; row < list->rowCount; ++row) {
        if (list->IdAt(row) == id) {
            ASSERT_LT(row, list->topRow + list->rowsPerPage) << "row " << row << " is not in view";
            Click(RowPoint(*list, row));
            return;
        }
    }
    std::string listed;
    for (u32 row = 0; row < list->rowCount; ++row) listed += " " + std::to_string(list->IdAt(row));
    ADD_FAILURE() << "id " << id << " is not listed in" << listed;
}

void ClickOk(const ListWindow& list)
{
    const Point o = list.GetScreenOrigin();
    const View& ok = *list.okButton;
    Click({o.x + ok.rect.pos.x + ok.rect.size.x / 2, o.y + ok.rect.pos.y + ok.rect.size.y / 2});
}

template <typename W>
W* Front()
{
    return dynamic_cast<W*>(g_windowManager.front);
}
CityListWindow* OpenCityList() { return Front<CityListWindow>(); }
OfficerListWindow* OpenOfficerList() { return Front<OfficerListWindow>(); }

// The answers wait in order; each one's last step queues the next, so that the steps a click
// adds while the game runs come before the next answer's.
std::deque<std::function<void()>> g_answers;

bool NumberBoxOpen() { return (g_numberInput.flags & WINDOW_OPEN) != 0; }
bool FormOpen() { return (g_infoBox.flags & WINDOW_OPEN) != 0; }

void PressNumberKey(u32 id)
{
    for (BitmapButton* b : g_numberInput.buttons) {
        if (b != nullptr && b->id == id) {
            const Point o = g_numberInput.GetScreenOrigin();
            Click({o.x + b->rect.pos.x + b->rect.size.x / 2, o.y + b->rect.pos.y + b->rect.size.y / 2});
        }
    }
}

void ClickFormButton(const View* button)
{
    const Point o = g_infoBox.GetScreenOrigin();
    Click({o.x + button->rect.pos.x + button->rect.size.x / 2, o.y + button->rect.pos.y + button->rect.size.y / 2});
}

}  // namespace

void CommandDialogTest::SetUp()
{
    harness.StartGraphics(640, 480);
    ResetToolkit();
    world = std::make_unique<WorldFixture>();
    StartDialogDrawing(dirs);
    ASSERT_EQ(AllocMemoryBlock(&g_faceCacheMem, FACE_CACHE_MEM_SIZE, MEMORY_KIND_GLOBAL), 1);
    ResetFaces();
    ASSERT_TRUE(WriteTestFile(dirs.DataPath("CALC.HN"), BuildNumberPadFile()));
    // The free set's scenes and the pools a scene borrows, so that the commands' scenes play.
    for (const char* name : {"CANMA.HN", "CANMB.HN", "CANMD.HN"}) {
        std::filesystem::copy_file(FreeDataSetDirectory() + "/" + name, dirs.DataPath(name));
    }
    for (auto [pool, size] : {std::pair{&g_windowMem, WINDOW_MEM_SIZE_256}, std::pair{&g_pcmMem, PCM_MEM_SIZE},
                              std::pair{&g_mapGraphicsMem, 2 * MAP_GRAPHICS_MEM_UNIT}}) {
        if (pool->data == nullptr) {
            ASSERT_EQ(AllocMemoryBlock(pool, size, MEMORY_KIND_GLOBAL), 1);
        }
    }
    UseFreeSetMessages();
    ResetCommandForms();
    InitSpeechBoxWindow();
    std::fill(std::begin(g_officerMarks), std::end(g_officerMarks), 0u);
    for (ListState* layout : {&g_officerListLayout, &g_cityListLayout, &g_titleListLayout, &g_forceListLayout}) {
        *layout = ListState{};
        layout->window = layout->normalRect = {{48, 40}, {536, 400}};
        layout->leftColumn = 1;
        layout->listFlags = LIST_EXPANDED;
    }
    texts = std::make_unique<TextRecorder>();
    boxes = std::make_unique<DialogWatch>(std::vector<int>(100, 1));
}

void CommandDialogTest::TearDown()
{
    g_answers.clear();
    boxes.reset();
    texts.reset();
    CloseSpeechBoxWindow(&g_infoBox);
    DestroySpeechBoxButtons();
    ResetCommandForms();
    ResetFaces();
    ResetToolkit();
    world.reset();
    ResetMemory();
    g_currentForce = NO_FORCE;
}

namespace {

void StartNextAnswer()
{
    if (g_answers.empty()) return;
    std::function<void()> answer = std::move(g_answers.front());
    g_answers.pop_front();
    answer();
}

// The front window by its address and, for a list, its title and first row: a new chooser may
// take the answered one's place in memory, and only its title or rows tell them apart.
std::string FrontWindowIdentity()
{
    const Window* front = g_windowManager.front;
    std::string identity = std::to_string(reinterpret_cast<std::uintptr_t>(front));
    if (const auto* list = dynamic_cast<const ListWindow*>(front)) identity += list->title;
    if (const auto* table = dynamic_cast<const IdTableWindow*>(front)) identity += "#" + std::to_string(table->IdAt(0));
    return identity;
}

// When `open` holds, `act` clicks; once `open` no longer holds the next answer starts.
void Answer(std::function<bool()> open, std::function<void()> act)
{
    g_answers.push_back([open, act] {
        headless::When(open);
        headless::IdlePolls(5);
        headless::Do([open, act] {
            const std::string answered = FrontWindowIdentity();
            act();
            // The next window may open at once in its place (a back step, the next chooser).
            headless::When([open, answered] { return !open() || FrontWindowIdentity() != answered; });
            headless::Do(StartNextAnswer);
        });
    });
}

bool CityListOpen() { return OpenCityList() != nullptr; }
bool TableOpen() { return Front<IdTableWindow>() != nullptr; }
bool OfficerListOpen()
{
    return OpenOfficerList() != nullptr && dynamic_cast<TroopsListWindow*>(OpenOfficerList()) == nullptr;
}
TroopsListWindow* OpenDistribution() { return Front<TroopsListWindow>(); }

}  // namespace

void CommandDialogTest::PickCity(u32 city)
{
    Answer(CityListOpen, [city] { ClickRowOf(OpenCityList(), city); });
}

void CommandDialogTest::PickOfficer(u32 officer)
{
    Answer(OfficerListOpen, [officer] { ClickRowOf(OpenOfficerList(), officer); });
}

void CommandDialogTest::PickRuler(u32 force)
{
    Answer([] { return Front<RulerListWindow>() != nullptr; },
           [force] { ClickRowOf(Front<RulerListWindow>(), force); });
}

void CommandDialogTest::PickTitle(u32 title)
{
    Answer([] { return Front<TitleListWindow>() != nullptr; },
           [title] { ClickRowOf(Front<TitleListWindow>(), title); });
}

void CommandDialogTest::CancelTitleList()
{
    Answer([] { return Front<TitleListWindow>() != nullptr; }, [] { Click({2, 2}, HOST_BUTTON_RIGHT); });
}

void CommandDialogTest::CancelList()
{
    Answer(TableOpen, [] { Click({2, 2}, HOST_BUTTON_RIGHT); });
}

void CommandDialogTest::MarkOfficers(std::vector<u32> officers)
{
    Answer(OfficerListOpen, [officers] {
        OfficerListWindow* list = OpenOfficerList();
        for (u32 officer : officers) ClickRowOf(list, officer);
        ClickOk(*list);
    });
}

void CommandDialogTest::MarkCities(std::vector<u32> cities)
{
    Answer(CityListOpen, [cities] {
        CityListWindow* list = OpenCityList();
        for (u32 city : cities) ClickRowOf(list, city);
        ClickOk(*list);
    });
}

void CommandDialogTest::CancelCityList()
{
    Answer(CityListOpen, [] { Click({2, 2}, HOST_BUTTON_RIGHT); });
}
void CommandDialogTest::CancelOfficerList()
{
    Answer(OfficerListOpen, [] { Click({2, 2}, HOST_BUTTON_RIGHT); });
}

void CommandDialogTest::EnterNumber(u32 value)
{
    Answer(NumberBoxOpen, [value] {
        if (value != 0) {
            PressNumberKey(NUMBER_KEY_CLEAR);
            for (char digit : std::to_string(value)) {
                PressNumberKey(digit == '0' ? NUMBER_KEY_0 : NUMBER_KEY_1 + static_cast<u32>(digit - '1'));
            }
        }
        PressNumberKey(NUMBER_OK_ID);
    });
}

void CommandDialogTest::CancelNumber()
{
    Answer(NumberBoxOpen, [] { PressNumberKey(NUMBER_CANCEL_ID); });
}

void CommandDialogTest::ConfirmDistribution()
{
    Answer([] { return OpenDistribution() != nullptr; }, [] { ClickOk(*OpenDistribution()); });
}

void CommandDialogTest::ConfirmForm()
{
    Answer(FormOpen, [] { ClickFormButton(g_infoBox.ok); });
}
void CommandDialogTest::CancelForm()
{
    Answer(FormOpen, [] { ClickFormButton(g_infoBox.cancel); });
}

void CommandDialogTest::ClickFormStep(u32 step)
{
    Answer(FormOpen, [step] { ClickFormButton(g_infoBox.steps[step]); });
}

namespace {

void WhileOpen(std::function<bool()> open, std::function<void()> act)
{
    g_answers.push_back([open, act] {
        headless::When(open);
        headless::IdlePolls(5);
        headless::Do([act] {
            act();
            StartNextAnswer();
        });
    });
}

}  // namespace

void CommandDialogTest::WhileFormOpen(std::function<void()> act) { WhileOpen(FormOpen, std::move(act)); }

void CommandDialogTest::WhileTitleListOpen(std::function<void()> act)
{
    WhileOpen([] { return Front<TitleListWindow>() != nullptr; }, std::move(act));
}

void CommandDialogTest::WhileOfficerListOpen(std::function<void()> act) { WhileOpen(OfficerListOpen, std::move(act)); }

uint64_t CommandDialogTest::OfficerRowLook(u32 officer)
{
    const OfficerListWindow* list = g_openOfficerList;
    if (list == nullptr) return 0;
    for (u32 row = 0; row < list->rowCount; ++row) {
        if (list->IdAt(row) == officer) {
            const Point p = RowPoint(*list, row);
            return HeadlessHarness::RegionHash(HeadlessHarness::CaptureScreen(), p.x - 30, p.y - 8, 24,
                                               16);  // the mark column
        }
    }
    return 0;
}

void CommandDialogTest::PickFormation(u32 formation)
{
    const auto open = [] { return Front<FormationDialog>() != nullptr; };
    Answer(open, [formation] {
        const auto centre = [](const View& b) {
            const Point o = Front<FormationDialog>()->GetScreenOrigin();
            return Point{o.x + b.rect.pos.x + b.rect.size.x / 2, o.y + b.rect.pos.y + b.rect.size.y / 2};
        };
        Click(centre(Front<FormationDialog>()->formationButtons[formation - 1]));
        headless::IdlePolls(3);
        Click(centre(Front<FormationDialog>()->doneButton));
    });
}

u32 CommandDialogTest::Run(u32 (*command)())
{
    u32 result = 0xDEAD;
    StartNextAnswer();
    EXPECT_FALSE(harness
                     .Run([&] {
                         result = command();
                         // The last answer's own closing steps.
                         for (int polls = 0; polls < 1000 && !headless::ScriptDone(); ++polls) PumpMessage();
                     })
                     .has_value());
    EXPECT_TRUE(headless::ScriptDone() && g_answers.empty()) << "the command ended before the script";
    g_answers.clear();
    return result;
}
