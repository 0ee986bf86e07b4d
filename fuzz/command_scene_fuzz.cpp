// A scene entry from outside: byte 0 says whether a click ends it (bit 0) and how many ticks to
// play before the click (bits 1-7, x 16), the rest is entry 0 of CANMD.HN beside the free set's
// frames and backgrounds. The scene plays, drawn every few ticks, then a click ends it. Afterwards
// no scene is open and the pools it borrowed are as they were. The seeds are the free set's
// scenes.
#include <stdlib.h>
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "datakit/archive_writer.h"
#include "datakit/command_scene_files.h"
#include "fuzz_host.h"
#include "platform/byte_order.h"
#include "platform/files.h"
#include "screens/command_scenes.h"

namespace {

constexpr u32 SCENE_MARKERS_BEFORE_END = 10000;

std::string g_dir;

void WriteFile(const std::string& name, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(g_dir + "/" + name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void StartOnce()
{
    char pattern[] = "/tmp/heshuan-scene-fuzz-XXXXXX";
    g_dir = mkdtemp(pattern);
    WriteFile("CANMA.HN", BuildSceneFramesFile());
    WriteFile("CANMB.HN", BuildSceneBackgroundsFile());
    StartFuzzScreen(640, 480);
    SetDataDirectory(g_dir.c_str());
    SetUserDirectory(g_dir.c_str());
    AllocMemoryBlock(&g_packMem, PACK_MEM_SIZE, MEMORY_KIND_GLOBAL);
    AllocMemoryBlock(&g_pcmMem, PCM_MEM_SIZE, MEMORY_KIND_GLOBAL);
    AllocMemoryBlock(&g_mapGraphicsMem, MAP_GRAPHICS_MEM_UNIT, MEMORY_KIND_GLOBAL);
    OpenSwapArea(&g_swapMemMgr, SWAP_AREA_SIZE);
    AllocSwapBlock(&g_tempMem, TEMP_MEM_SIZE);
    AllocSwapBlock(&g_temp2Mem, TEMP2_MEM_SIZE);
    for (uint32_t i = 0; i < 65536; ++i) g_mapGraphicsMem.data[i] = static_cast<uint8_t>(i * 7);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = false;
    if (!ready) {
        StartOnce();
        ready = true;
    }
    QuietWatchdog();
    if (size < 1 || size > 1 + ARCHIVE_MAX_ENTRY_SIZE) return 0;
    std::vector<uint8_t> file;
    if (!BuildIndexedArchive({std::vector<uint8_t>(data + 1, data + size)}, &file)) return 0;
    WriteFile("CANMD.HN", file);

    const uint32_t swapBefore = g_swapUsed;
    const uint32_t mgBefore = LoadU32Le(g_mapGraphicsMem.data) ^ LoadU32Le(g_mapGraphicsMem.data + 65530);
    SceneSprite* sprites = OpenCommandAnimation(0, data[0] & 1);
    CommandAnimationWindow* w = g_currentAnimationWindow;
    const uint32_t ticks = (data[0] >> 1) * 16u;
    for (uint32_t t = 0; w != nullptr && t < ticks; ++t)
        if (w->StepSceneTick(t % 5 == 0) == SCENE_ENDED) break;
    if (w != nullptr) {
        // The caller may switch sprites off at any time.
        sprites[data[0] % SCENE_SPRITE_COUNT].figure = SPRITE_SWITCHED_OFF;
        w->clickEnds = 1;
        headless::Press(300, 300);
        headless::IdlePolls(2);
        headless::Release(300, 300);
        // A scene may stop at its markers for the caller before it ends; the click ends it soon.
        u32 r = StepCommandAnimation(1);
        for (u32 n = 0; r != SCENE_ENDED && n < SCENE_MARKERS_BEFORE_END; ++n) r = StepCommandAnimation(1);
        if (r != SCENE_ENDED) __builtin_trap();
    }
    if (g_currentAnimationWindow != nullptr || StepCommandAnimation(1) != SCENE_ENDED) __builtin_trap();
    if (g_swapUsed != swapBefore) __builtin_trap();
    if ((LoadU32Le(g_mapGraphicsMem.data) ^ LoadU32Le(g_mapGraphicsMem.data + 65530)) != mgBefore) __builtin_trap();
    return 0;
}
