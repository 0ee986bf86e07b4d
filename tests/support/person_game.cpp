#include "support/person_game.h"

#include <algorithm>
#include <vector>

#include "flow/month.h"
#include "flow/startup.h"
#include "host/glyphs.h"
#include "host/headless/headless_internal.h"
#include "platform/files.h"
#include "platform/shell.h"
#include "strategy/ai/assessment.h"
#include "strategy/commands.h"
#include "strategy/commands/system_commands.h"
#include "strategy/info_screens.h"
#include "strategy/main_map_screen.h"
#include "strategy/main_map_state.h"
#include "strategy/map_drawing.h"
#include "flow/later_officers.h"
#include "support/free_scenarios.h"
#include "toolkit/message_box.h"
#include "toolkit/modal.h"
#include "toolkit/popup_menu.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/officers.h"
#include "world/saves.h"

namespace {

constexpr u32 KEY_AFTER_MS = 300;
constexpr u32 COMMAND_CODE_BASE = 256;  // a command bar result: base + group x 16 + item
PersonGame* s_game = nullptr;

u32 CommandCode(u32 group, u32 item) { return COMMAND_CODE_BASE + group * COMMAND_ITEMS_PER_GROUP + item; }

}  // namespace

void QuietAftermath::AnnounceResult(u32, u32, const char*)
{
    if (onResult) onResult();
}

bool PersonWarPresenter::ChooseArmy(ArmyOrder& order, const u32* candidates, u32 max, bool cancellable, u32 fixedEnvoy)
{
    if (order.side != SIDE_DEFENDER) {
        return QuietWarPresenter::ChooseArmy(order, candidates, max, cancellable, fixedEnvoy);
    }
    u32 n = 0, ruler = NO_OFFICER;
    for (u32 i = 0; candidates[i] != NO_OFFICER; ++i) {
        const u32 o = candidates[i];
        const bool stays = IsOfficerRuler(o) && o != fixedEnvoy && GetOfficerCity(o) != order.targetCity;
        if (stays) ruler = o;
        if (!stays && n < max) order.officers[n++] = o;
    }
    if (n == 0 && ruler != NO_OFFICER) order.officers[n++] = ruler;
    order.officers[n] = NO_OFFICER;
    order.officerCount = n;
    return true;
}

bool QuietAftermath::PickGarrison(const u32* officers, const char*, bool* stays)
{
    std::vector<u32> order;
    for (u32 i = 0; officers[i] != NO_OFFICER; ++i) order.push_back(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](u32 a, u32 b) { return GetOfficerSoldiers(officers[a]) > GetOfficerSoldiers(officers[b]); });
    const size_t keep = order.size() / 2 + 1;
    for (size_t i = 0; i < order.size(); ++i) stays[order[i]] = i < keep;
    return true;
}

u32 QuietAftermath::AskCaptiveFate(u32 captive, u32 mode)
{
    // Asked again: he refused to serve. A ruler whose force still holds a city is not offered
    // service.
    const u32 fate =
        captive == lastAsked_ || mode == OFFICER_INFO_CAPTIVE_NO_HIRE ? CAPTIVE_FATE_RELEASE : CAPTIVE_FATE_RECRUIT;
    lastAsked_ = fate == CAPTIVE_FATE_RECRUIT ? captive : NO_OFFICER;
    return fate;
}

void PersonEvents::Record(const char*, u32, u32, const char* text, u32)
{
    if (text != nullptr) told.emplace_back(text);
}

std::vector<std::string> PersonGame::TakeTold()
{
    std::vector<std::string> taken = std::move(events.told);
    events.told.clear();
    const std::vector<std::string>& lines = dialogs_->Lines();
    for (; dialogLinesTaken_ < lines.size(); ++dialogLinesTaken_) taken.push_back(lines[dialogLinesTaken_]);
    return taken;
}

PersonGame::PersonGame(u32 scenario, i32 seed, const std::function<u32()>& choosePerson)
    : harness_(headless::WatchdogLimits{.pollBudget = 2'000'000'000, .dryPolls = 0, .timeLimitMs = 0})
{
    ResetStartup();
    HostSelectGlyphSource(HOST_GLYPHS_SYNTHETIC);
    // The data are the free set's; saves go to the test's own user directory.
    SetDataDirectory(FreeDataSetDirectory().c_str());
    dialogs_.emplace(std::vector<int>{}, std::vector<u32>{0}, 0);  // the size menu: 640 x 480
    headless::SetUsableDisplaySize(1024, 768);
    if (InitInstance(1, 0) != 1 || harness_.Run([] { InitGame(); }).has_value()) return;
    ResetTurnEngine();
    ResetSaves();
    ResetLaterOfficers();
    ResetAiRulers();
    if (!LoadFreeScenario(scenario)) return;
    // The notices do not wait for the clock: thirty years of them would read as a hung game.
    SetMessageSpeed(0);
    SeedRandom(seed);
    const u32 person = choosePerson();
    if (person == NO_FORCE || IsForceSlotEmpty(person)) return;
    SetForcePlayerControlled(person);
    LoadMapAndMainWindowImages();
    SetEventPresenter(&events);
    SetWarPresenter(&war_);
    SetAftermathPresenter(&aftermath);
    person_ = person;
}

PersonGame::~PersonGame()
{
    stopped_ = true;
    if (s_game == this) s_game = nullptr;
    SetTurnStepObserver(nullptr);
    SetAftermathPresenter(nullptr);
    SetWarPresenter(nullptr);
    SetEventPresenter(nullptr);
    dialogs_.reset();
    ResetMainMapScreen();
    ResetMainMapState();
    ResetMapDrawing();
    ResetStartup();
    ResetHelpContextStack();
    ResetTurnEngine();
    HostSelectGlyphSource(HOST_GLYPHS_SYSTEM_FONT);
}

void PersonGame::ObserveTurns(const TurnStepInfo& info)
{
    if (s_game == nullptr) return;
    if (s_game->onTurnStep) s_game->onTurnStep(info);
    // The closing logo of a lost game waits for a click.
    if (info.step == TURN_STEP_CLOSING_LOGO) headless::Click(320, 240);
    if (info.step != TURN_STEP_PLAYER_TURN && info.step != TURN_STEP_COMPUTER_TURN) return;
    if (s_game->betweenTurns) s_game->betweenTurns();
    if (info.step == TURN_STEP_PLAYER_TURN && info.value == s_game->person_) ++s_game->turn_;
}

// The main map waits for the person's command when its modal loop runs with nothing in front.
void PersonGame::AnswerMainMap()
{
    if (acting_ || g_currentForce != person_ || g_mapCursorTracking != 1 || !IsMainMapWindowOpen() ||
        g_windowManager.front != &g_mainMapWindow || IsMessageBoxOpen() || g_modalResult != NO_EVENT_ID) {
        return;
    }
    acting_ = true;
    const PersonAct act = act_();
    acting_ = false;
    switch (act) {
        case PersonAct::ACTED: g_modalResult = 0; break;  // no city, no command: the war check follows
        case PersonAct::SAVE:
        case PersonAct::LOAD:
            dialogs_->QueueMenuChoice(PERSON_SAVE_SLOT);
            dialogs_->QueueAnswer(1);
            g_modalResult = CommandCode(COMMAND_GROUP_SYSTEM, act == PersonAct::SAVE ? SYSTEM_SAVE : SYSTEM_LOAD);
            break;
        case PersonAct::REST:
            dialogs_->QueueAnswer(1);
            g_modalResult = CommandCode(COMMAND_GROUP_REST, 0);
            break;
    }
}

// A window that waits for a click or a key (a ruler's greeting, a speech) and that neither the
// dialog watch nor the main map answers gets a key once it stood a while.
void PersonGame::PressOnWaitingWindow()
{
    const Window* front = g_windowManager.front;
    if (front != waitingFront_) {
        waitingFront_ = front;
        waitingSince_ = headless::Now();
        return;
    }
    if (front == nullptr || front == &g_mainMapWindow || IsMessageBoxOpen() ||
        dynamic_cast<const PopupMenuWindow*>(front) != nullptr || headless::Now() - waitingSince_ < KEY_AFTER_MS) {
        return;
    }
    headless::Key(' ');
    ++keysPressed_;
    waitingSince_ = headless::Now();
}

// Looks at the screen on every millisecond of the virtual clock, as the dialog watch does.
void PersonGame::Watch()
{
    headless::AddTimer(headless::Now() + 1, [this] {
        if (stopped_) return;
        AnswerMainMap();
        PressOnWaitingWindow();
        Watch();
    });
}

PersonGameEnd PersonGame::Play(u32 months, const std::function<PersonAct()>& act,
                               const std::function<bool()>& afterMonth)
{
    PersonGameEnd end;
    if (!Started()) return end;
    act_ = act;
    s_game = this;
    SetTurnStepObserver(ObserveTurns);
    const u32 first = GetYear() * 12 + GetMonth();
    Watch();
    end.exitCode = harness_.Run([&] {
        for (;;) {
            RunMonthStart();
            RunForceTurns();
            if (TestOptionFlag(OPTION_JUST_LOADED)) continue;  // the loaded game resumes inside its month
            ++end.monthsPlayed;
            end.unified = TestStateFlag(GAME_STATE_UNIFIED);
            end.personFell = IsForceSlotEmpty(person_);
            if (!afterMonth() || end.unified || end.personFell || GetYear() * 12 + GetMonth() - first >= months) {
                return;
            }
        }
    });
    end.personFell = end.personFell || end.exitCode.has_value();
    SetTurnStepObserver(nullptr);
    stopped_ = true;
    s_game = nullptr;
    return end;
}
