/*
 * Prepares the headless toolkit for tests: global state is reset, graphics are started, and input
 * is scripted before a loop plays it. ToolkitTest gives plain windows and controls their surface,
 * while StartDialogDrawing adds the pictures and palette for dialogs. Both leave advanceRandom at
 * 0.
 */
#include "support/toolkit_fixture.h"

#include "datakit/interface_pictures.h"
#include "flow/startup.h"
#include "host/glyphs.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/draw.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/memory.h"
#include "platform/text_layout.h"
#include "toolkit/message_box.h"
#include "toolkit/number_input.h"
#include "support/temp_dirs.h"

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
    // Nothing is pressed yet: the three steps are queued, with the idle polls holding the button
    // down between them.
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
    // Set after ResetToolkit, which resets the screen rect and would undo this.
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

void StartDialogDrawing(const ScopedGameDirs& dirs)
{
    g_windowManager.advanceRandom = 0;
    ResetDrawState();
    ResetGraphicsContext();
    InitGraphicsContext();
    ResetCanvasModule();
    HostSelectGlyphSource(HOST_GLYPHS_SYNTHETIC);
    // A failed ASSERT leaves this function at once, so the pictures are never loaded without their
    // memory or files.
    ASSERT_EQ(AllocMemoryBlock(&g_packMem, PACK_MEM_SIZE, MEMORY_KIND_GLOBAL), 1);
    ASSERT_EQ(AllocMemoryBlock(&g_graphMem, GRAPH_MEM_SIZE, MEMORY_KIND_GLOBAL), 1);
    ASSERT_TRUE(WriteTestFile(dirs.DataPath("BTNGRP.HN"), BuildButtonPictureFile()));
    ASSERT_TRUE(WriteTestFile(dirs.DataPath("GRAPH.HN"), BuildGraphPictureFile()));
    LoadButtonAndGraphImages();
    LoadStandardPalette();
}
