// Watches the game's message box, pop-up menus and speech balloons on the headless backend and
// answers them as a player would: every box, menu and balloon text while the watch lives is
// recorded, a notice with
// "确认" is confirmed, a question gets the next queued answer (then "否") and a menu the next
// queued row (NO_EVENT_ID: a right click; none left: otherMenus), each by a click.
//
// The watch looks at the screen on every millisecond of the virtual clock (a timer of the
// headless backend), so scripted input of the test runs beside it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/support.h"
#include "toolkit/view.h"

class DialogWatch {
public:
    explicit DialogWatch(std::vector<int> answers = {}, std::vector<u32> menuChoices = {},
                         u32 otherMenus = NO_EVENT_ID);
    ~DialogWatch();
    DialogWatch(const DialogWatch&) = delete;
    DialogWatch& operator=(const DialogWatch&) = delete;

    // "timed <text>", "confirm <text>", "ask <text>" with the text as shown (GBK),
    // "menu <first item>" for menus and "speech <text>" for balloons, in order.
    const std::vector<std::string>& Lines() const;
    // Where each box was shown.
    const std::vector<Rect>& Boxes() const;
    // Menus and questions still unanswered.
    size_t PendingAnswers() const;
    // More answers, after those queued: the next question (nonzero: yes) and the next menu row.
    void QueueAnswer(int answer);
    void QueueMenuChoice(u32 row);
    // The same with the texts in UTF-8.
    std::vector<std::string> Utf8Lines() const;

    struct State;

private:
    std::shared_ptr<State> state_;
};
