/*
 * Turns the game's dialogs into recorded lines and plans the mouse clicks that answer them, driven
 * by a timer callback that re-arms itself one virtual millisecond ahead. A tick does one of three
 * things: it counts down to a planned press, waits to release a held button, or looks for a new
 * menu or message box. So one click is finished before the next dialog is examined. The watch and
 * its timer callback share one state, while two file-wide pointers tell the free functions whose
 * click is being planned and who records speech.
 */
#include "support/dialog_watch.h"

#include <deque>
#include <functional>

#include "host/headless/headless_internal.h"
#include "host/host.h"
#include "platform/gbk.h"
#include "toolkit/message_box.h"
#include "toolkit/popup_menu.h"
#include "screens/faces.h"
#include "support/next_answer.h"

// Held by shared_ptr because a timer already queued can still fire after the DialogWatch itself is
// gone.
struct DialogWatch::State {
    std::deque<int> answers;
    std::deque<u32> menuChoices;
    std::vector<std::string> lines;
    std::vector<Rect> boxes;
    // The opening counter at the last box handled. Comparing counters instead of texts makes a
    // second box with the same words count as new.
    u32 seen = 0;
    u32 menusSeen = 0;
    u32 otherMenus = NO_EVENT_ID;
    // A press comes a few milliseconds after the dialog appeared and is held for a few more, as
    // a player's is.
    HostEvent press{}, release{};
    // Ticks left before the planned press is posted; 0 means no press is planned.
    int pressIn = 0;
    bool holding = false;
    std::function<bool()> taken;  // the game follows the press: time to let go
    u32 heldSince = 0;
    bool stopped = false;
    State* outerListener = nullptr;
};

namespace {

// Look sets this before anything can reach PostClick, which takes no state of its own.
DialogWatch::State* g_clicking = nullptr;
// The newest watch hears the balloons.
DialogWatch::State* g_listening = nullptr;

void HearSpeech(const char* text)
{
    if (g_listening != nullptr) g_listening->lines.push_back(std::string("speech ") + text);
}

// Only plans the click: nothing reaches the host until Look has counted pressIn down. `taken`
// tells Look when the button may be released.
void PostClick(int x, int y, uint32_t button, std::function<bool()> taken)
{
    HostEvent down{};
    down.kind = HOST_EVENT_BUTTON_DOWN;
    down.x = x;
    down.y = y;
    down.code = button;
    HostEvent up = down;
    up.kind = HOST_EVENT_BUTTON_UP;
    g_clicking->press = down;
    g_clicking->release = up;
    // Look decrements before it tests, so the press goes out on the third tick after this one.
    g_clicking->pressIn = 3;
    g_clicking->taken = std::move(taken);
}

void ClickOn(const PushButton* button)
{
    // Button rectangles are relative to the box, so the origin is added. With origin x 100, button
    // x 20 and width 60 the click lands at x 150, the middle.
    Point o = g_messageBox.GetScreenOrigin();
    PostClick(o.x + button->rect.pos.x + button->rect.size.x / 2, o.y + button->rect.pos.y + button->rect.size.y / 2,
              HOST_BUTTON_LEFT, [button] { return (button->flags & BUTTON_PRESSED) != 0; });
}

// A menu in front is answered once.
bool WatchMenu(DialogWatch::State* state)
{
    auto* menu = dynamic_cast<PopupMenuWindow*>(g_windowManager.front);
    if (menu == nullptr || state->menusSeen == g_popupMenuOpenings) return false;
    state->menusSeen = g_popupMenuOpenings;
    state->lines.push_back("menu " + std::string(menu->GetMenuItemText(0)));
    // One queued choice is used up per menu, even when it names a row that is not visible and so
    // ends in the right click below.
    const u32 choice = NextAnswer(state->menuChoices).value_or(state->otherMenus);
    // Rows are 20 pixels apart starting 16 below the origin, and 10 more reaches the middle of
    // one. With firstRow 2 and rowsShown 5, rows 2 to 6 can be clicked, and row 3 is hit at origin
    // y + 46.
    Point o = menu->GetScreenOrigin();
    if (choice >= menu->firstRow && choice < menu->firstRow + menu->rowsShown)
        PostClick(o.x + 4 + static_cast<int>(menu->textWidth) / 2,
                  o.y + 16 + 20 * static_cast<int>(choice - menu->firstRow) + 10, HOST_BUTTON_LEFT,
                  [menu, choice] { return menu->highlighted == choice; });
    else
        PostClick(o.x + 2, o.y + 2, HOST_BUTTON_RIGHT,
                  [] { return dynamic_cast<PopupMenuWindow*>(g_windowManager.front) == nullptr; });
    return true;
}

void Look(DialogWatch::State* state)
{
    if (state->pressIn > 0) {
        if (--state->pressIn == 0) {
            // The pointer is moved to the spot first, so the press does not arrive with the
            // pointer still elsewhere.
            HostEvent move = state->press;
            move.kind = HOST_EVENT_MOUSE_MOVE;
            move.code = 0;
            HostPostEvent(move);
            HostPostEvent(state->press);
            state->holding = true;
            state->heldSince = headless::Now();
        }
        return;
    }
    // Nothing new is examined while the button is down; a box opened meanwhile still differs from
    // `seen` and is found after the release.
    if (state->holding) {
        // Let go once the game follows the press (or after a second at the latest).
        if (state->taken() || headless::Now() - state->heldSince > 1000) {
            HostPostEvent(state->release);
            state->holding = false;
        }
        return;
    }
    g_clicking = state;
    // A menu takes this tick for itself. `seen` is left alone, so a box that is open too is picked
    // up later.
    if (WatchMenu(state)) return;
    if (!IsMessageBoxOpen() || g_messageBox.openings == state->seen) return;
    state->seen = g_messageBox.openings;
    state->boxes.push_back(g_messageBox.GetScreenRect());
    const char* kind = g_messageBox.mode == MESSAGE_BOX_YES_NO    ? "ask "
                       : g_messageBox.mode == MESSAGE_BOX_CONFIRM ? "confirm "
                                                                  : "timed ";
    state->lines.push_back(kind + g_messageBox.text);
    // A timed box matches neither test, so it is recorded but gets no click.
    if (g_messageBox.mode == MESSAGE_BOX_CONFIRM) ClickOn(g_messageBox.first);
    if (g_messageBox.mode == MESSAGE_BOX_YES_NO) {
        const int answer = NextAnswer(state->answers).value_or(0);
        ClickOn(answer != 0 ? g_messageBox.first : g_messageBox.second);
    }
}

// The watch looks at every millisecond of the virtual clock.
void Schedule(std::shared_ptr<DialogWatch::State> state)
{
    headless::AddTimer(headless::Now() + 1, [state] {
        // Returning without a new Schedule ends the chain and drops the callback's hold on the
        // state.
        if (state->stopped) return;
        Look(state.get());
        Schedule(state);
    });
}

}  // namespace

DialogWatch::DialogWatch(std::vector<int> answers, std::vector<u32> menuChoices, u32 otherMenus)
    : state_(std::make_shared<State>())
{
    state_->otherMenus = otherMenus;
    state_->answers.assign(answers.begin(), answers.end());
    state_->menuChoices.assign(menuChoices.begin(), menuChoices.end());
    // Both counters start at their present values, so a box or menu opened before the watch was
    // made is neither recorded nor answered.
    state_->seen = g_messageBox.openings;
    state_->menusSeen = g_popupMenuOpenings;
    state_->outerListener = g_listening;
    g_listening = state_.get();
    g_speechTextObserver = HearSpeech;
    Schedule(state_);
}

DialogWatch::~DialogWatch()
{
    state_->stopped = true;
    // outerListener is a plain pointer, so nested watches must end in the reverse order of their
    // creation. The speech observer is removed only when no listener remains.
    if (g_listening == state_.get()) g_listening = state_->outerListener;
    if (g_listening == nullptr) g_speechTextObserver = nullptr;
}

const std::vector<std::string>& DialogWatch::Lines() const { return state_->lines; }
const std::vector<Rect>& DialogWatch::Boxes() const { return state_->boxes; }
size_t DialogWatch::PendingAnswers() const { return state_->answers.size() + state_->menuChoices.size(); }
void DialogWatch::QueueAnswer(int answer) { state_->answers.push_back(answer); }
void DialogWatch::QueueMenuChoice(u32 row) { state_->menuChoices.push_back(row); }

std::vector<std::string> DialogWatch::Utf8Lines() const
{
    std::vector<std::string> out;
    for (const std::string& line : state_->lines) out.push_back(GbkToUtf8(line));
    return out;
}
