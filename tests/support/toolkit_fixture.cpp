#include "support/toolkit_fixture.h"

#include "platform/canvas.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/memory.h"
#include "platform/text_layout.h"
#include "toolkit/message_box.h"
#include "toolkit/number_input.h"

void ResetToolkit()
{
    ResetScreenSaveStack();
    ResetMessageBox();
    ResetNumberInput();
    ResetModalState();
    ResetWindowManager();
    ResetScreenRect();
}

void ScriptHeldClick(int x, int y, uint32_t polls, uint32_t button)
{
    headless::Press(x, y, button);
    headless::IdlePolls(polls);
    headless::Release(x, y, button);
}

void ToolkitTest::SetUp()
{
    harness.StartGraphics(width_, height_);
    InitGraphicsContext();
    ResetCanvasModule();
    ResetToolkit();
    SetRectXYWH(g_screenRect, 0, 0, width_, height_);
    // Tests count polls; the random advance per poll only matters to the game.
    g_windowManager.advanceRandom = 0;
}

void ToolkitTest::TearDown()
{
    ResetToolkit();
    ResetMemory();
}

std::vector<Window*> WindowOrder()
{
    std::vector<Window*> order;
    for (Window* w = g_windowManager.front; w != nullptr; w = static_cast<Window*>(w->next)) {
        order.push_back(w);
    }
    return order;
}
