// The face cache, face drawing, speech balloons and item pictures on the headless screen.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "datakit/event_pictures.h"
#include "datakit/face_pictures.h"
#include "datakit/item_pictures.h"
#include "platform/canvas.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/surface.h"
#include "platform/text_layout.h"
#include "support/dialog_watch.h"
#include "support/headless_harness.h"
#include "support/temp_dirs.h"
#include "support/toolkit_fixture.h"
#include "dialogs_fixture.h"
#include "screens/faces.h"

namespace {

class FaceCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::vector<Sketch> faces;
        for (uint32_t n = 0; n < 40; ++n) faces.push_back(DrawFacePicture(ChooseFaceLook(n, {})));
        file_ = EncodeFaceFile(faces);
        ASSERT_TRUE(WriteTestFile(dirs_.DataPath("KAODATA.HN"), file_));
        ASSERT_EQ(AllocMemoryBlock(&g_faceCacheMem, FACE_CACHE_MEM_SIZE, MEMORY_KIND_GLOBAL), 1);
        ResetFaces();
    }
    void TearDown() override
    {
        FreeMemoryBlock(&g_faceCacheMem);
        ResetFaces();
    }
    uint32_t Reads() const { return GetDiskFileCounters().reads; }
    bool BufferHolds(uint32_t n) const
    {
        return std::memcmp(g_faceBuffer.data(), file_.data() + n * FACE_BYTES, FACE_BYTES) == 0;
    }

    ScopedGameDirs dirs_;
    std::vector<uint8_t> file_;
};

TEST_F(FaceCacheTest, TheSameFaceTwiceReadsTheFileOnce)
{
    uint32_t before = Reads();
    ASSERT_EQ(LoadFace(7), 1);
    EXPECT_TRUE(BufferHolds(7));
    EXPECT_EQ(Reads(), before + 1);
    LoadFace(8);
    ASSERT_EQ(LoadFace(7), 1);  // from the cache this time
    EXPECT_TRUE(BufferHolds(7));
    EXPECT_EQ(Reads(), before + 2);
    EXPECT_EQ(g_faceCacheKeys[0], 7u);
    EXPECT_EQ(g_faceCacheKeys[1], 8u);
}

TEST_F(FaceCacheTest, AFoundSlotMovesToTheFrontWithItsOffset)
{
    for (uint32_t n = 0; n < 6; ++n) LoadFace(n);  // keys 5 4 3 2 1 0
    ASSERT_EQ(FindCachedFace(0), 5u);
    std::array<uint32_t, FACE_CACHE_SLOTS> offsets = g_faceCacheOffsets;
    EXPECT_EQ(TouchCachedFace(0), offsets[5]);
    EXPECT_EQ(g_faceCacheKeys[0], 0u);
    EXPECT_EQ(g_faceCacheOffsets[0], offsets[5]);
    for (uint32_t i = 1; i <= 5; ++i) {
        EXPECT_EQ(g_faceCacheKeys[i], 6 - i);
        EXPECT_EQ(g_faceCacheOffsets[i], offsets[i - 1]);
    }
    EXPECT_EQ(g_faceCacheKeys[6], NO_FACE);
    // The front slot stays where it is.
    EXPECT_EQ(TouchCachedFace(0), offsets[5]);
}

TEST_F(FaceCacheTest, TheThirtyThirdFaceEvictsTheFirst)
{
    for (uint32_t n = 0; n < 33; ++n) ASSERT_EQ(LoadFace(n), 1);
    EXPECT_EQ(FindCachedFace(0), NO_FACE);
    EXPECT_EQ(FindCachedFace(1), 31u);
    uint32_t before = Reads();
    LoadFace(0);
    EXPECT_EQ(Reads(), before + 1);
    EXPECT_TRUE(BufferHolds(0));
    // Every slot still holds the face its key names.
    for (uint32_t i = 0; i < FACE_CACHE_SLOTS; ++i)
        EXPECT_EQ(std::memcmp(FaceCacheData() + g_faceCacheOffsets[i], file_.data() + g_faceCacheKeys[i] * FACE_BYTES,
                              FACE_BYTES),
                  0)
            << i;
}

TEST_F(FaceCacheTest, WithoutTheCacheEveryChangeReadsTheFile)
{
    FreeMemoryBlock(&g_faceCacheMem);
    uint32_t before = Reads();
    LoadFace(3);
    LoadFace(3);  // still in the buffer
    LoadFace(4);
    LoadFace(3);
    EXPECT_EQ(Reads(), before + 3);
    EXPECT_TRUE(BufferHolds(3));
    EXPECT_EQ(FindCachedFace(3), NO_FACE);
}

TEST_F(FaceCacheTest, AFailedReadLeavesNoFaceInTheBuffer)
{
    ASSERT_EQ(LoadFace(5), 1);
    EXPECT_EQ(LoadFace(40), 0);  // beyond the file
    EXPECT_EQ(g_faceInBuffer, NO_FACE);
    EXPECT_EQ(FindCachedFace(40), NO_FACE);
    EXPECT_EQ(LoadFace(NO_FACE), 0);
    EXPECT_EQ(g_faceInBuffer, NO_FACE);
    // The next request for the same number tries the file again.
    uint32_t before = Reads();
    EXPECT_EQ(LoadFace(40), 0);
    EXPECT_GT(Reads(), before);
    // The sorts' scratch use forgets the buffer.
    LoadFace(6);
    MarkFaceBufferEmpty();
    EXPECT_EQ(g_faceInBuffer, NO_FACE);
}

class FaceDrawingTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        std::vector<Sketch> faces;
        for (uint32_t n = 0; n < 13; ++n) faces.push_back(DrawFacePicture(ChooseFaceLook(n, {})));
        ASSERT_TRUE(WriteTestFile(dirs_.DataPath("KAODATA.HN"), EncodeFaceFile(faces)));
    }
};

TEST_F(FaceDrawingTest, FacesDrawInBrightOrDimColoursWithOrWithoutTheCache)
{
    Canvas canvas;
    canvas.InitCanvas();
    Sketch face = DrawFacePicture(ChooseFaceLook(12, {}));
    for (bool cache : {true, false}) {
        if (!cache) FreeMemoryBlock(&g_faceCacheMem);
        ResetFaces();
        DrawFace(&canvas, 40, 20, 12, 0);
        DrawFace(&canvas, 160, 20, 12, FACE_LOW_COLOURS | FACE_FRAMED);
        int wrong = 0;
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 64; ++x) {
                wrong += Pixel(40 + x, 20 + y) != 16 + 8 + face.Get(x, y);
                // The frame's corners round off the dim face's corners.
                if (x >= 4 && x < 60 && y >= 4 && y < 76) wrong += Pixel(160 + x, 20 + y) != 16 + face.Get(x, y);
            }
        EXPECT_EQ(wrong, 0) << cache;
        EXPECT_NE(Pixel(157, 40), Pixel(156, 40)) << "the frame is drawn";
    }
}

TEST(BalloonGeometry, BodiesGrowUpwardAndRightTailsSitRightOfTheBody)
{
    struct Case {
        int lines, bodyY, height;
    } cases[] = {{1, 40, 40}, {2, 40, 40}, {3, 20, 60}, {5, -20, 100}};
    for (const Case& c : cases) {
        BalloonGeometry g = GetBalloonBodyGeometry(80, 40, 10, c.lines);
        EXPECT_EQ(g.bodyY, c.bodyY) << c.lines;
        EXPECT_EQ(g.bodyHeight, c.height) << c.lines;
    }
    BalloonGeometry right = GetBalloonTailRightGeometry(280, 40, 10, 1);
    EXPECT_EQ(right.bodyX, 176);
    EXPECT_EQ(right.tailX, 272);
    EXPECT_EQ(right.tailY, 60);
    BalloonGeometry left = GetBalloonTailLeftGeometry(80, 40, 10, 3);
    EXPECT_EQ(left.bodyX, 96);
    EXPECT_EQ(left.tailX, 80);
    EXPECT_EQ(left.tailY, 60);  // the tail stays where it was asked for
}

// The speech window is 368 wide: a left balloon at 80 holds 32 columns, a right one at 280 holds
// 31; a longer line is wrapped so the body stays inside the window, a line that fits is kept.
TEST(BalloonText, ALineTooWideForTheWindowIsWrappedToFit)
{
    EXPECT_EQ(BalloonMostColumns(368, 80, true), 32);
    EXPECT_EQ(BalloonMostColumns(368, 280, false), 31);
    const std::string fits =
        "\x1b"
        "C1"
        "abc\nde";
    EXPECT_EQ(FitBalloonText(fits.c_str(), 32), fits);
    const std::string wide(40, 'x');
    const std::string wrapped = FitBalloonText(wide.c_str(), 32);
    int lines = 0;
    EXPECT_EQ(MeasureText(&lines, wrapped.c_str()), 32);
    EXPECT_EQ(lines, 2);
    // Double-byte characters are never split across lines.
    std::string gbk;
    for (int i = 0; i < 17; ++i) gbk += "\xd0\xc2";
    const std::string split = FitBalloonText(gbk.c_str(), 31);
    EXPECT_EQ(split.find('\n'), 30u);
}

TEST_F(FaceDrawingTest, ItemPicturesDrawAtEightEightOfTheCanvas)
{
    ASSERT_TRUE(WriteTestFile(dirs_.DataPath("ITEM.HN"), BuildItemFile()));
    Canvas canvas;
    canvas.InitCanvas();
    canvas.SetCanvasBounds(100, 50, 96, 96);
    DrawItemPicture(&canvas, 31);
    Sketch seal = PaintItemPicture(31);
    int wrong = 0;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 80; ++x) wrong += Pixel(108 + x, 58 + y) != 16 + seal.Get(x, y);
    EXPECT_EQ(wrong, 0);
    // Items beyond the 32 draw nothing.
    canvas.ClearCanvas(0);
    DrawItemPicture(&canvas, 32);
    EXPECT_EQ(Pixel(120, 70), 16);
}

// White pixels (colour 15) of the screen inside a rectangle.
int WhitePixels(int x, int y, int w, int h)
{
    int n = 0;
    for (int yy = y; yy < y + h; ++yy)
        for (int xx = x; xx < x + w; ++xx) n += *GetRowAddress(xx, yy) == 16 + 15;
    return n;
}

TEST_F(FaceDrawingTest, BalloonsOnBothSidesGrowUpwardWithTheirLines)
{
    PanelWindow left;
    OpenFaceSpeech(&left, 0xFFFF, 0xFFFF, 3, "ab\ncd\nef", "Left", FACE_ON_LEFT);
    Point o = left.GetScreenOrigin();
    EXPECT_EQ(o, (Point{136, 176}));
    // Three lines: a 60-pixel body from y 20, its tail at (80, 60), the name at (8, 100).
    EXPECT_EQ(*GetRowAddress(o.x + 110, o.y + 21), 16 + 15);
    EXPECT_NE(*GetRowAddress(o.x + 110, o.y + 18), 16 + 15);
    EXPECT_EQ(*GetRowAddress(o.x + 102, o.y + 20), 16 + 15);  // the corner's last three pixels
    EXPECT_NE(*GetRowAddress(o.x + 96, o.y + 20), 16 + 15);
    EXPECT_EQ(WhitePixels(o.x + 88, o.y + 62, 8, 1), 8);  // the tail's third row: 00 FF
    EXPECT_GT(WhitePixels(o.x + 8, o.y + 100, 32, 16), 0);
    // The next line of the conversation: four lines reach the top of the text area.
    ReplaceSpeechText(&left, "a\nb\nc\nd");
    EXPECT_EQ(*GetRowAddress(o.x + 106, o.y + 1), 16 + 15);
    left.Close();

    PanelWindow right;
    OpenFaceSpeech(&right, 0xFFFF, 0xFFFF, 3, "ab\ncd\nef", "Right", FACE_ON_RIGHT);
    // The body ends 8 pixels left of x 280 (it starts at 280 - 16 - 24); the tail at (272, 60).
    EXPECT_EQ(*GetRowAddress(o.x + 250, o.y + 21), 16 + 15);
    EXPECT_EQ(WhitePixels(o.x + 272, o.y + 61, 4, 1), 4);  // the tail's second row: F0 00
    EXPECT_NE(*GetRowAddress(o.x + 276, o.y + 61), 16 + 15);
    EXPECT_GT(WhitePixels(o.x + 296, o.y + 100, 40, 16), 0);
    EXPECT_EQ(WhitePixels(o.x + 8, o.y + 100, 32, 16), 0);
    right.Close();
    EXPECT_TRUE(WindowOrder().empty());
}

TEST_F(FaceDrawingTest, EventPicturesOpenAtTheirHeightForEachScreen)
{
    ASSERT_TRUE(WriteTestFile(dirs_.DataPath("ESTL.HN"), BuildEventPictureFile()));
    struct Case {
        int w, h, x, y;
    } cases[] = {{640, 400, 200, 32}, {640, 480, 200, 64}, {800, 592, 280, 96}};
    for (const Case& c : cases) {
        g_screenRect = {{0, 0}, {c.w, c.h}};
        EXPECT_EQ(GetEventPictureY(), c.y);
        PanelWindow window;
        EXPECT_EQ(OpenEventPicture(&window, 3), (Point{c.x, c.y}));
        CloseEventPicture(&window);
    }
    ResetScreenRect();
    // A picture that is not in the file leaves its panel black.
    PanelWindow window;
    OpenEventPicture(&window, 99);
    EXPECT_EQ(WhitePixels(200, 64, 240, 160), 0);
    EXPECT_EQ(*GetRowAddress(300, 100), 16);
    CloseEventPicture(&window);
    // Shown with its text: the box stands 176 pixels below the picture's top.
    DialogWatch watch;
    ShowEventPicture(2, "locusts", 0xFFFF, 1);
    ASSERT_EQ(watch.Boxes().size(), 1u);
    EXPECT_EQ(watch.Boxes()[0].pos.y, 64 + 176);
    EXPECT_TRUE(WindowOrder().empty());
}

}  // namespace
