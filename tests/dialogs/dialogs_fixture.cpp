#include "dialogs_fixture.h"

#include "datakit/interface_pictures.h"
#include "flow/startup.h"
#include "host/glyphs.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/draw.h"
#include "platform/graphics.h"
#include "platform/memory.h"
#include "platform/surface.h"
#include "support/toolkit_fixture.h"
#include "screens/faces.h"
#include "world/game_state.h"

void DialogTest::SetUp()
{
    harness_.StartGraphics(640, 480);
    ResetGameState();
    ResetToolkit();
    StartDialogDrawing(dirs_);
    ASSERT_EQ(AllocMemoryBlock(&g_faceCacheMem, FACE_CACHE_MEM_SIZE, MEMORY_KIND_GLOBAL), 1);
    ResetFaces();
}

void DialogTest::TearDown()
{
    ResetFaces();
    ResetToolkit();
    ResetGameState();
    ResetMemory();
    HostSelectGlyphSource(HOST_GLYPHS_SYSTEM_FONT);
}

uint8_t DialogTest::Pixel(int x, int y) { return *GetRowAddress(x, y); }

::testing::AssertionResult DialogTest::ScreenMatches(const std::string& golden)
{
    return MatchesGolden(HeadlessHarness::CaptureScreen(), golden);
}

Point ListRowPoint(const ListWindow& l, u32 row)
{
    Point o = l.GetScreenOrigin();
    return {o.x + l.listOrigin.x + 30, o.y + l.listOrigin.y + 20 * static_cast<i32>(row - l.topRow) + 10};
}

Point ListControlCentre(const ListWindow& l, const View& v)
{
    Point o = l.GetScreenOrigin();
    return {o.x + v.rect.pos.x + v.rect.size.x / 2, o.y + v.rect.pos.y + v.rect.size.y / 2};
}
