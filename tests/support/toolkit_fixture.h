// Tests of windows and controls on the headless backend: graphics started, the window manager,
// the modal state and the screen-save stack reset, and windows that record what they receive.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/headless_harness.h"
#include "toolkit/button.h"

// The whole toolkit back to its start-up state.
void ResetToolkit();

class ScopedGameDirs;
// Drawing as the dialogs need it: the graphics context and canvases fresh, synthetic glyphs,
// "PackMem" and "GraphMem" allocated, and the free set's button and interface pictures written
// into the data directory and loaded, with the standard palette. Fails the test when it cannot.
void StartDialogDrawing(const ScopedGameDirs& dirs);

// A held press as a player makes it: the button stays down for a few polls.
void ScriptHeldClick(int x, int y, uint32_t polls = 4, uint32_t button = HOST_BUTTON_LEFT);

// Graphics started on a surface of the given size, as the program starts them.
class ToolkitTest : public ::testing::Test {
protected:
    explicit ToolkitTest(int width = 640, int height = 480) : width_(width), height_(height) {}
    void SetUp() override;
    void TearDown() override;

    HeadlessHarness harness;

private:
    int width_;
    int height_;
};

struct EventRecord {
    u32 type;
    u32 id;
    i32 x, y;
    bool operator==(const EventRecord&) const = default;
};

// A window that logs its events ("name+" activated, "name-" deactivated) into a shared log and
// keeps every HandleEvent call; onEvent runs after recording.
template <typename Base>
class Recording : public Base {
public:
    explicit Recording(std::string windowName, std::vector<std::string>* sharedLog = nullptr)
        : name(std::move(windowName)), log(sharedLog)
    {}

    void HandleEvent(InputEvent* event) override
    {
        events.push_back({event->type, event->id, event->x, event->y});
        if (log != nullptr && event->type == EVENT_ACTIVATED) {
            log->push_back(name + "+");
        } else if (log != nullptr && event->type == EVENT_DEACTIVATED) {
            log->push_back(name + "-");
        }
        if (onEvent) {
            onEvent(event);
        }
        Base::HandleEvent(event);
    }
    void HandleTick(InputEvent* event) override
    {
        ++ticks;
        Base::HandleTick(event);
    }
    void Paint() override
    {
        ++paints;
        Base::Paint();
    }

    // The events of one type, in order.
    std::vector<EventRecord> Of(u32 type) const
    {
        std::vector<EventRecord> out;
        for (const EventRecord& e : events) {
            if (e.type == type) {
                out.push_back(e);
            }
        }
        return out;
    }

    std::string name;
    std::vector<std::string>* log;
    std::vector<EventRecord> events;
    std::function<void(InputEvent*)> onEvent;
    int ticks = 0;
    int paints = 0;
};

using RecordingWindow = Recording<Window>;
using RecordingPopup = Recording<PopupWindow>;

// The open windows, front to back.
std::vector<Window*> WindowOrder();
