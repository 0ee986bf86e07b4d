// The face, item, event-picture and number-pad files of the free data set: each is read back
// through the game's own readers, and contact sheets are left beside the tests for people.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "datakit/event_pictures.h"
#include "datakit/face_pictures.h"
#include "datakit/item_pictures.h"
#include "datakit/number_pad_pictures.h"
#include "datakit/scenario_compiler.h"
#include "platform/bitmap.h"
#include "platform/files.h"
#include "platform/pack.h"
#include "support/golden.h"
#include "support/temp_dirs.h"
#include "screens/faces.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Colour c of a planar picture of `planes` planes at (x, y).
int PlanarColour(const uint8_t* data, int w, int planes, int x, int y)
{
    // Each group of eight pixels holds one byte per plane, side by side, and a row is rounded up
    // to whole groups. In a 10-wide picture of four planes, pixel 9 of row 0 lies in the group
    // that starts at byte 4.
    const uint8_t* group =
        data + (static_cast<size_t>(y) * static_cast<size_t>((w + 7) / 8) + static_cast<size_t>(x / 8)) *
                   static_cast<size_t>(planes);
    int c = 0;
    // Plane p supplies bit p of the colour, and the leftmost pixel of a group is the highest bit
    // of its byte.
    for (int p = 0; p < planes; ++p) c |= ((group[p] >> (7 - x % 8)) & 1) << p;
    return c;
}

// The mask cuts the sketch's colour down to the bits that the planes can hold: 7 for three planes,
// 15 for four.
bool SamePixels(const Sketch& s, const uint8_t* planar, int planes, int mask)
{
    for (int y = 0; y < s.Height(); ++y)
        for (int x = 0; x < s.Width(); ++x)
            if (PlanarColour(planar, s.Width(), planes, x, y) != (s.Get(x, y) & mask)) return false;
    return true;
}

// Pictures side by side on a sheet in the standard 16 colours (offset 8 for three-plane ones).
void WriteSheet(const char* name, const std::vector<Sketch>& pictures, int perRow, int offset)
{
    // The first picture sets the cell size for the whole sheet, so the list must not be empty and
    // the pictures must share one size. The two extra pixels leave a border of one pixel around
    // each picture.
    int w = pictures[0].Width() + 2, h = pictures[0].Height() + 2;
    // Rounds up, so a last row that is only partly filled still gets its space: 32 pictures at 8
    // per row need 4 rows, and 33 would need 5.
    int rows = (static_cast<int>(pictures.size()) + perRow - 1) / perRow;
    IndexedImage sheet;
    sheet.width = w * perRow;
    sheet.height = h * rows;
    sheet.pixels.assign(static_cast<size_t>(sheet.width * sheet.height), 0);
    // Multiplying by 17 stretches a level of 0..15 over 0..255, as 15 * 17 = 255. The table keeps
    // its three components in another order than the sheet, hence the indices 1, 2, 0.
    for (int c = 0; c < 16; ++c)
        sheet.palette[static_cast<size_t>(c)] = {
            static_cast<uint8_t>(STANDARD_PALETTE_16[static_cast<size_t>(c * 3 + 1)] * 17),
            static_cast<uint8_t>(STANDARD_PALETTE_16[static_cast<size_t>(c * 3 + 2)] * 17),
            static_cast<uint8_t>(STANDARD_PALETTE_16[static_cast<size_t>(c * 3)] * 17)};
    for (size_t i = 0; i < pictures.size(); ++i) {
        // Picture 9 at 8 per row goes to column 1 of row 1; the added 1 skips the border of the
        // cell.
        int ox = static_cast<int>(i) % perRow * w + 1, oy = static_cast<int>(i) / perRow * h + 1;
        // An offset of 8 moves the colours 0..7 of a three-plane picture to palette entries 8..15,
        // while the border stays at entry 0.
        for (int y = 0; y < pictures[i].Height(); ++y)
            for (int x = 0; x < pictures[i].Width(); ++x)
                sheet.pixels[static_cast<size_t>((oy + y) * sheet.width + ox + x)] =
                    static_cast<uint8_t>(pictures[i].Get(x, y) + offset);
    }
    WriteIndexedPng(TestArtifactPath("free_data_set", name), sheet);
}

TEST(FreeFaceFile, EveryFaceReadsBackThroughTheFaceReader)
{
    std::vector<FacePerson> women(11);
    // The index in this list is the face number. Face 10 is among those read below, so a woman's
    // picture is compared as well.
    women[3].female = women[10].female = true;
    Bytes file = BuildFaceFile(women);
    // The records have a fixed size and no header before them, so face n starts at n *
    // FACE_RECORD_BYTES.
    ASSERT_EQ(file.size(), FREE_FACE_COUNT * FACE_RECORD_BYTES);
    ScopedGameDirs dirs;
    ASSERT_TRUE(WriteTestFile(dirs.DataPath("KAODATA.HN"), file));
    // The face reader keeps state between calls, so it is reset once the new file is in place and
    // before the first read.
    ResetFaces();
    // Number 10 is the last one with a person in the list; the higher ones must be drawn without
    // any person to go by. 507 and 508 lie on both sides of the start of the editor's faces, and
    // 782 is the last of those.
    for (uint32_t n : {0u, 10u, 499u, 500u, 507u, 508u, 782u}) {
        ASSERT_EQ(ReadFaceFromFile(n), 1) << n;
        Sketch face = DrawFacePicture(ChooseFaceLook(n, women));
        EXPECT_TRUE(SamePixels(face, g_faceBuffer.data(), 3, 7)) << n;
    }
    // The first number past the end has to be refused.
    EXPECT_EQ(ReadFaceFromFile(FREE_FACE_COUNT), 0);
}

TEST(FreeFaceFile, FacesDifferAndFollowTheSexes)
{
    std::vector<FacePerson> women(11);
    women[10].female = true;
    Bytes file = BuildFaceFile(women);
    // A set keeps equal records only once, so two faces with the same bytes would make it smaller
    // than the face count.
    std::set<Bytes> distinct;
    for (uint32_t n = 0; n < FREE_FACE_COUNT; ++n)
        distinct.insert(Bytes(file.begin() + n * FACE_RECORD_BYTES, file.begin() + (n + 1) * FACE_RECORD_BYTES));
    EXPECT_EQ(distinct.size(), FREE_FACE_COUNT);
    // The registration editor offers men 508..624 and 733..757, women 625..732 and 758..782.
    EXPECT_TRUE(IsFemaleFace(10, women));
    // Number 11 is just past the end of the list and counts as a man. The numbers after it test
    // both sides of the borders between the editor's ranges.
    EXPECT_FALSE(IsFemaleFace(11, women));
    EXPECT_FALSE(IsFemaleFace(624, women));
    EXPECT_TRUE(IsFemaleFace(625, women));
    EXPECT_TRUE(IsFemaleFace(732, women));
    EXPECT_FALSE(IsFemaleFace(757, women));
    EXPECT_TRUE(IsFemaleFace(758, women));
    // 501 lies above the persons of the list and below the editor's faces, so its sex comes from
    // the number alone.
    EXPECT_TRUE(IsFemaleFace(501, women));
    for (uint32_t n = 0; n < FREE_FACE_COUNT; ++n) {
        FaceLook look = ChooseFaceLook(n, women);
        // The drawn look and IsFemaleFace must agree over the whole range, because the editor's
        // choice of faces by sex depends on it.
        EXPECT_EQ(look.female, IsFemaleFace(n, women)) << n;
        if (look.female) {
            EXPECT_EQ(look.beard, Beard::NONE) << n;
        }
    }
    std::vector<Sketch> sheet;
    for (uint32_t n : {1u,   2u,   3u,   4u,   5u,   6u,   7u,   8u,   9u,   10u,  11u,  12u,  13u,  14u,  15u,  16u,
                       500u, 501u, 502u, 503u, 504u, 505u, 506u, 507u, 625u, 626u, 627u, 628u, 629u, 630u, 631u, 632u})
        sheet.push_back(DrawFacePicture(ChooseFaceLook(n, women)));
    WriteSheet("faces.png", sheet, 8, 8);
}

TEST(FreeFaceFile, PersonsLookLikeWhatTheyAre)
{
    FacePerson warrior{.known = true, .age = 34, .war = 97, .intelligence = 40, .politics = 30, .charisma = 55};
    FacePerson scholar{.known = true, .age = 63, .war = 25, .intelligence = 94, .politics = 70, .charisma = 60};
    FacePerson girl{.known = true, .female = true, .age = 19, .war = 30, .intelligence = 60, .politics = 50};
    FacePerson swordswoman{.known = true, .female = true, .age = 30, .war = 85, .intelligence = 60};
    FacePerson brother{.known = true, .age = 30, .war = 40, .intelligence = 50, .politics = 80, .kin = 7};
    // The empty first entry makes the list index equal to the person number used below.
    std::vector<FacePerson> persons = {{}, warrior, scholar, girl, swordswoman, brother, brother};
    // Person 6 starts as a copy of person 5 and keeps his kin number 7, but gets another age and
    // war value. What the two faces still share must then come from the kin.
    persons[6].age = 20;
    persons[6].war = 80;

    const FaceLook w = ChooseFaceLook(1, persons);
    EXPECT_TRUE(w.armour);
    // Several kinds of headgear suit a warrior, so the test only rules out the others.
    EXPECT_TRUE(w.headgear == Headgear::HELMET || w.headgear == Headgear::HEADBAND || w.headgear == Headgear::NONE);
    EXPECT_EQ(w.brow, 1);  // fierce
    EXPECT_GE(w.headWidth, 15);  // broad-jawed
    EXPECT_TRUE(w.scar);
    EXPECT_NE(w.beard, Beard::NONE);

    const FaceLook s = ChooseFaceLook(2, persons);
    EXPECT_FALSE(s.armour);
    EXPECT_EQ(s.age, 2);
    EXPECT_EQ(s.beard, Beard::LONG);
    EXPECT_EQ(s.hair, 7);  // white
    EXPECT_EQ(s.eyes, 1);  // narrowed

    const FaceLook g = ChooseFaceLook(3, persons);
    EXPECT_TRUE(g.female);
    EXPECT_EQ(g.age, 0);
    EXPECT_EQ(g.beard, Beard::NONE);
    EXPECT_FALSE(g.armour);
    // War 85 gives this woman armour and a headband, while the girl above with war 30 gets no
    // armour.
    EXPECT_EQ(ChooseFaceLook(4, persons).headgear, Headgear::HEADBAND);
    EXPECT_TRUE(ChooseFaceLook(4, persons).armour);

    // Kin share the shape of the face, whatever else differs.
    const FaceLook a = ChooseFaceLook(5, persons), b = ChooseFaceLook(6, persons);
    // std::tie compares the three measures of the face as one value.
    EXPECT_EQ(std::tie(a.headHeight, a.eyeGap, a.foreheadShift), std::tie(b.headHeight, b.eyeGap, b.foreheadShift));
    EXPECT_NE(a.armour, b.armour);
    EXPECT_EQ(a.headgear, Headgear::OFFICIAL_HAT);
    // A face is drawn the same every time, and an unknown person as before.
    EXPECT_EQ(EncodeFaceRecord(DrawFacePicture(ChooseFaceLook(1, persons))),
              EncodeFaceRecord(DrawFacePicture(ChooseFaceLook(1, persons))));
    // The list ends at person 6, so number 7 has nobody behind it and must look just as it does
    // with an empty list.
    EXPECT_EQ(EncodeFaceRecord(DrawFacePicture(ChooseFaceLook(7, persons))),
              EncodeFaceRecord(DrawFacePicture(ChooseFaceLook(7, {}))));
}

TEST(FreeFaceFile, EveryPersonOfTheScenariosIsDrawnAtHisAge)
{
    std::vector<CompiledScenario> scenarios;
    std::vector<FacePerson> persons;
    std::string error;
    ASSERT_TRUE(CompileFreeScenarios(HESHUAN_SOURCE_DIR "/data", &scenarios, &error)) << error;
    ASSERT_TRUE(ListFacePersons(HESHUAN_SOURCE_DIR "/data", scenarios, &persons, &error)) << error;
    // Person 1 first rules in the year 190 and was born in 150.
    ASSERT_GT(persons.size(), 1u);
    EXPECT_TRUE(persons[1].known);
    // 190 - 150 = 40, a plain difference with no year added for the year of birth.
    EXPECT_EQ(persons[1].age, 40);
    u32 known = 0;
    std::vector<Sketch> sheet;
    for (uint32_t n = 1; n < persons.size(); ++n) {
        // Numbers without a person stay in the list as unknown entries and must not count towards
        // the 250.
        if (!persons[n].known) continue;
        ++known;
        EXPECT_GE(persons[n].age, 10) << n;
        EXPECT_LE(persons[n].age, 90) << n;
        // Takes persons 5, 12, 19 and so on, up to 40 pictures, which fill four rows of ten.
        if (n % 7 == 5 && sheet.size() < 40) sheet.push_back(DrawFacePicture(ChooseFaceLook(n, persons)));
    }
    EXPECT_GE(known, 250u);
    // Character and kin choose much of a face, yet no two persons look alike.
    Bytes file = BuildFaceFile(persons);
    std::set<Bytes> distinct;
    // Compares the faces below the special ones, including numbers that have no known person.
    for (uint32_t n = 0; n < FIRST_SPECIAL_FACE; ++n)
        distinct.insert(Bytes(file.begin() + n * FACE_RECORD_BYTES, file.begin() + (n + 1) * FACE_RECORD_BYTES));
    EXPECT_EQ(distinct.size(), FIRST_SPECIAL_FACE);
    WriteSheet("person_faces.png", sheet, 10, 8);
}

TEST(FreeItemFile, ThirtyTwoPicturesInFourPlanes)
{
    Bytes file = BuildItemFile();
    ASSERT_EQ(file.size(), FREE_ITEM_COUNT * ITEM_RECORD_BYTES);
    std::vector<Sketch> pictures;
    for (uint32_t n = 0; n < FREE_ITEM_COUNT; ++n) {
        pictures.push_back(PaintItemPicture(n));
        // The picture painted here is compared with the one stored earlier, so this also shows
        // that painting the same number twice gives the same pixels.
        EXPECT_TRUE(SamePixels(pictures.back(), file.data() + n * ITEM_RECORD_BYTES, 4, 15)) << n;
    }
    std::set<Bytes> distinct;
    for (uint32_t n = 0; n < FREE_ITEM_COUNT; ++n)
        distinct.insert(Bytes(file.begin() + n * ITEM_RECORD_BYTES, file.begin() + (n + 1) * ITEM_RECORD_BYTES));
    EXPECT_EQ(distinct.size(), FREE_ITEM_COUNT);
    WriteSheet("items.png", pictures, 8, 0);
}

TEST(FreeEventPictureFile, EntriesUnpackToThreePlanePictures)
{
    Bytes file = BuildEventPictureFile();
    ASSERT_FALSE(file.empty());
    DataFile pack;
    ASSERT_EQ(OpenDataFileFromBytes(&pack, file.data(), static_cast<uint32_t>(file.size())), 1);
    std::vector<Sketch> pictures;
    // Must hold at least EVENT_RECORD_BYTES, since the reader refuses an entry that does not fit
    // into the given room.
    Bytes buffer(65536);
    for (uint32_t n = 0; n < FREE_EVENT_PICTURE_COUNT; ++n) {
        // Stops the test on a wrong size; otherwise the comparison below would look at bytes left
        // over from the picture before.
        ASSERT_EQ(ReadPackEntry(&pack, n, buffer.data(), static_cast<uint32_t>(buffer.size())), EVENT_RECORD_BYTES)
            << n;
        pictures.push_back(PaintEventPicture(n));
        EXPECT_TRUE(SamePixels(pictures.back(), buffer.data(), 3, 7)) << n;
    }
    // The first index past the last entry yields 0 bytes.
    EXPECT_EQ(ReadPackEntry(&pack, FREE_EVENT_PICTURE_COUNT, buffer.data(), static_cast<uint32_t>(buffer.size())), 0u);
    ReleaseDataFileCache(&pack);
    WriteSheet("events.png", pictures, 4, 8);
}

TEST(FreeNumberPadFile, PicturesLieAtTheirOffsets)
{
    Bytes file = BuildNumberPadFile();
    ASSERT_EQ(file.size(), NUMBER_PAD_FILE_SIZE);
    EXPECT_TRUE(SamePixels(PaintNumberPadBackground(), file.data(), 4, 15));
    for (int k = 0; k < 15; ++k) {
        // Each key has two pictures in a row, first the one painted with false, then the one with
        // true. Key 3 therefore has pictures 6 and 7 of the block.
        uint32_t at = NUMBER_PAD_DIGIT_KEYS_OFFSET + static_cast<uint32_t>(k) * 2 * NUMBER_PAD_KEY_BYTES;
        EXPECT_TRUE(SamePixels(PaintNumberPadKey(k, false), file.data() + at, 4, 15)) << k;
        EXPECT_TRUE(SamePixels(PaintNumberPadKey(k, true), file.data() + at + NUMBER_PAD_KEY_BYTES, 4, 15)) << k;
    }
    // Nine keys of two pictures end exactly where the other keys begin, which is why the loop
    // above can run over both blocks with one step width.
    EXPECT_EQ(NUMBER_PAD_DIGIT_KEYS_OFFSET + 9 * 2 * NUMBER_PAD_KEY_BYTES, NUMBER_PAD_OTHER_KEYS_OFFSET);
    // The buttons also come in pairs, so the second button starts two pictures in, and its second
    // picture lies one further.
    uint32_t cancel = NUMBER_PAD_BUTTONS_OFFSET + 2 * NUMBER_PAD_BUTTON_BYTES;
    EXPECT_TRUE(SamePixels(PaintNumberPadButton(true, true), file.data() + cancel + NUMBER_PAD_BUTTON_BYTES, 4, 15));
    // The second pair of buttons ends the file, with no bytes after it.
    EXPECT_EQ(cancel + 2 * NUMBER_PAD_BUTTON_BYTES, NUMBER_PAD_FILE_SIZE);
    std::vector<Sketch> parts{PaintNumberPadBackground()};
    WriteSheet("number_pad.png", parts, 1, 0);
}

}  // namespace
