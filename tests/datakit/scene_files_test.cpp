// The free set's scene files hold every entry the scene tables name, at the size they give.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "datakit/command_scene_files.h"
#include "platform/archive.h"
#include "screens/command_scenes.h"

namespace {

std::vector<std::vector<uint8_t>> Entries(const std::vector<uint8_t>& file)
{
    IndexedArchive archive;
    EXPECT_EQ(OpenIndexedArchiveFromBytes(&archive, file.data(), static_cast<uint32_t>(file.size())), 1);
    std::vector<std::vector<uint8_t>> out;
    for (uint32_t n = 0; n < archive.count; ++n) {
        std::vector<uint8_t> entry(GetArchiveEntrySize(&archive, n));
        EXPECT_EQ(ReadArchiveEntry(&archive, n, entry.data(), static_cast<uint32_t>(entry.size())), entry.size());
        out.push_back(std::move(entry));
    }
    CloseIndexedArchive(&archive);
    return out;
}

bool AnySet(const std::vector<uint8_t>& bytes)
{
    return std::any_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b != 0; });
}

TEST(FreeSceneFiles, EveryFigureFrameBackgroundAndMaskIsThereAndDrawn)
{
    const auto frames = Entries(BuildSceneFramesFile());
    ASSERT_EQ(frames.size(), SCENE_FRAME_ENTRY_COUNT);
    SceneFrameGrid grid;
    BuildFrameEntryGrid(&grid);
    for (uint32_t a = 0; a < SCENE_ANIMATION_COUNT; ++a)
        for (uint32_t f = 0; f < SCENE_FIGURE_COUNT; ++f) {
            if (grid[f][a] == SCENE_NO_FRAME_ENTRY) continue;
            const std::vector<uint8_t>& e = frames[grid[f][a]];
            ASSERT_EQ(e.size(), SceneFrameEntrySize(a)) << a << "/" << f;
            for (uint32_t g = 0; g < SceneFrameCount(a) / 2; ++g) {
                const auto first = e.begin() + g * SceneFrameBytes(a);
                EXPECT_TRUE(std::any_of(first, first + SceneFrameBytes(a), [](uint8_t b) { return b != 0; }))
                    << a << "/" << f << " frame " << g;
            }
        }
    const auto pictures = Entries(BuildSceneBackgroundsFile());
    ASSERT_EQ(pictures.size(), SCENE_MASK_FIRST_ENTRY + 9);
    for (const SceneBackground& bg : g_sceneBackgrounds) {
        const size_t b = static_cast<size_t>(&bg - g_sceneBackgrounds.data());
        EXPECT_EQ(pictures[b].size(), bg.width * bg.height / 2u) << b;
        EXPECT_TRUE(AnySet(pictures[b])) << b;
        for (uint32_t r = 0; r < bg.regionCount; ++r) {
            const std::vector<uint8_t>& mask = pictures[bg.regions[r].maskEntry];
            ASSERT_EQ(mask.size(), bg.regions[r].width * bg.regions[r].height / 8u) << b;
            // Stored inverted: set bits are open ground, clear bits the object in front.
            EXPECT_TRUE(AnySet(mask)) << b;
            EXPECT_TRUE(std::any_of(mask.begin(), mask.end(), [](uint8_t m) { return m != 0xFF; })) << b;
        }
    }
    EXPECT_EQ(Entries(BuildSceneScriptsFile()).size(), FREE_SCENE_COUNT);
}

}  // namespace
