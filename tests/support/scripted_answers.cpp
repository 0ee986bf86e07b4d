/*
 * Plays a queue of answers against the strategy windows by scripting mouse clicks. A public call
 * only queues a closure; starting the queue runs the first, which asks the headless host to wait
 * for its window, then finds the row or button on the live window and clicks its place on the
 * screen. Most answers then wait until that window has closed or been replaced before they start
 * the next. The queue is global to the process, so answers left over stay until they are cleared.
 */
#include "support/scripted_answers.h"

#include <deque>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "host/headless/headless.h"
#include "strategy/city_list.h"
#include "strategy/command_form.h"
#include "strategy/formation_dialog.h"
#include "strategy/officer_list.h"
#include "strategy/ruler_list.h"
#include "strategy/speech_box.h"
#include "strategy/troops_list.h"
#include "support/toolkit_fixture.h"
#include "toolkit/number_input.h"

namespace {

void Click(Point p, u32 button = HOST_BUTTON_LEFT)
{
    ScriptHeldClick(p.x, p.y, 4, button);
    headless::IdlePolls(3);
}

}  // namespace

// Rows are 20 high and the click lands 10 down, in the middle of one. With topRow 5, row 7 is
// clicked 20 * 2 + 10 = 50 below the list's origin.
Point ListRowPoint(const ListWindow& list, u32 row)
{
    const Point o = list.GetScreenOrigin();
    return {o.x + list.listOrigin.x + 30, o.y + list.listOrigin.y + 20 * static_cast<i32>(row - list.topRow) + 10};
}

// A failed ASSERT leaves only this function: the test is marked as failed, but the caller goes on,
// so a multiple choice still clicks its OK button afterwards. Nothing here scrolls; the row must
// already be in view.
void ClickRowOf(const IdTableWindow* list, u32 id)
{
    ASSERT_NE(list, nullptr);
    for (u32 row = 0; row < list->rowCount; ++row) {
        if (list->IdAt(row) == id) {
            ASSERT_LT(row, list->topRow + list->rowsPerPage) << "row " << row << " is not in view";
            Click(ListRowPoint(*list, row));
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

namespace {

template <typename W>
W* Front()
{
    // Gives null when no window is in front or the front one is of another type, so the same call
    // serves both as the test for an open window and as the way to reach it.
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

namespace {

void StartNextAnswer()
{
    if (g_answers.empty()) return;
    // Taken off the queue before it runs, because the answer itself leads to the next call of this
    // function, which must find its successor in front.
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
            // Read before act, so that it describes the window being answered and not one that
            // opens as a result of the clicks.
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
    // The soldier distribution also counts as an officer list here, so it is ruled out; otherwise
    // an officer answer could click in it instead of waiting for the real chooser.
    return OpenOfficerList() != nullptr && dynamic_cast<TroopsListWindow*>(OpenOfficerList()) == nullptr;
}
TroopsListWindow* OpenDistribution() { return Front<TroopsListWindow>(); }

}  // namespace

void PickCity(u32 city)
{
    Answer(CityListOpen, [city] { ClickRowOf(OpenCityList(), city); });
}

void PickOfficer(u32 officer)
{
    Answer(OfficerListOpen, [officer] { ClickRowOf(OpenOfficerList(), officer); });
}

void PickRuler(u32 force)
{
    Answer([] { return Front<RulerListWindow>() != nullptr; },
           [force] { ClickRowOf(Front<RulerListWindow>(), force); });
}

void PickTitle(u32 title)
{
    Answer([] { return Front<TitleListWindow>() != nullptr; },
           [title] { ClickRowOf(Front<TitleListWindow>(), title); });
}

void CancelTitleList()
{
    Answer([] { return Front<TitleListWindow>() != nullptr; }, [] { Click({2, 2}, HOST_BUTTON_RIGHT); });
}

void CancelList()
{
    Answer(TableOpen, [] { Click({2, 2}, HOST_BUTTON_RIGHT); });
}

void MarkOfficers(std::vector<u32> officers)
{
    Answer(OfficerListOpen, [officers] {
        OfficerListWindow* list = OpenOfficerList();
        for (u32 officer : officers) ClickRowOf(list, officer);
        ClickOk(*list);
    });
}

void MarkCities(std::vector<u32> cities)
{
    Answer(CityListOpen, [cities] {
        CityListWindow* list = OpenCityList();
        for (u32 city : cities) ClickRowOf(list, city);
        ClickOk(*list);
    });
}

void CancelCityList()
{
    Answer(CityListOpen, [] { Click({2, 2}, HOST_BUTTON_RIGHT); });
}
void CancelOfficerList()
{
    Answer(OfficerListOpen, [] { Click({2, 2}, HOST_BUTTON_RIGHT); });
}

void EnterNumber(u32 value)
{
    Answer(NumberBoxOpen, [value] {
        if (value != 0) {
            PressNumberKey(NUMBER_KEY_CLEAR);
            for (char digit : std::to_string(value)) {
                // Relies on the ids of keys 1 to 9 being consecutive, with 0 apart. For 305 the
                // keys are clear, NUMBER_KEY_1 + 2, NUMBER_KEY_0, NUMBER_KEY_1 + 4, then OK.
                PressNumberKey(digit == '0' ? NUMBER_KEY_0 : NUMBER_KEY_1 + static_cast<u32>(digit - '1'));
            }
        }
        PressNumberKey(NUMBER_OK_ID);
    });
}

void CancelNumber()
{
    Answer(NumberBoxOpen, [] { PressNumberKey(NUMBER_CANCEL_ID); });
}

void ConfirmDistribution()
{
    Answer([] { return OpenDistribution() != nullptr; }, [] { ClickOk(*OpenDistribution()); });
}

void ConfirmForm()
{
    Answer(FormOpen, [] { ClickFormButton(g_infoBox.ok); });
}
void CancelForm()
{
    Answer(FormOpen, [] { ClickFormButton(g_infoBox.cancel); });
}

void ClickFormStep(u32 step)
{
    Answer(FormOpen, [step] { ClickFormButton(g_infoBox.steps[step]); });
}

namespace {

// Unlike Answer, does not wait for the window to go, since act may leave it open for the next
// answer to use. Steps that act scripts come before those of the next answer.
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

void WhileFormOpen(std::function<void()> act) { WhileOpen(FormOpen, std::move(act)); }

void WhileTitleListOpen(std::function<void()> act)
{
    WhileOpen([] { return Front<TitleListWindow>() != nullptr; }, std::move(act));
}

void WhileOfficerListOpen(std::function<void()> act) { WhileOpen(OfficerListOpen, std::move(act)); }

void PickFormation(u32 formation)
{
    const auto open = [] { return Front<FormationDialog>() != nullptr; };
    Answer(open, [formation] {
        const auto centre = [](const View& b) {
            const Point o = Front<FormationDialog>()->GetScreenOrigin();
            return Point{o.x + b.rect.pos.x + b.rect.size.x / 2, o.y + b.rect.pos.y + b.rect.size.y / 2};
        };
        // Formations count from 1 and the buttons from 0, so formation 1 is formationButtons[0]; 0
        // is not a valid argument.
        Click(centre(Front<FormationDialog>()->formationButtons[formation - 1]));
        headless::IdlePolls(3);
        Click(centre(Front<FormationDialog>()->doneButton));
    });
}

// Does not start the next answer itself. Answers queued behind it wait until StartScriptedAnswers
// is called again, which act may do.
void ThenDo(std::function<void()> act)
{
    g_answers.push_back([act] { headless::Do(act); });
}

void StartScriptedAnswers() { StartNextAnswer(); }
// Turns true as the last answer is started, while its wait and clicks may still lie ahead.
bool ScriptedAnswersUsedUp() { return g_answers.empty(); }
// Drops only answers not yet started; steps already handed to the headless host remain there.
void ClearScriptedAnswers() { g_answers.clear(); }
