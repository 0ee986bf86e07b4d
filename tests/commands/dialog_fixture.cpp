/*
 * Builds the setting in which a command's dialogs run without a real screen, and records what they
 * show. SetUp lays down graphics, world, data files, memory pools and list windows before it
 * installs the recorder and the message box watch; TearDown takes them away again and resets the
 * globals they leave behind. Run starts the scripted answers, executes one command inside the
 * harness and checks that the script was consumed. The recorder sorts what is presented into
 * texts, menus and officer picks for the tests to inspect.
 */
#include "dialog_fixture.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <string_view>

#include "datakit/number_pad_pictures.h"
#include "flow/month.h"
#include "flow/startup.h"
#include "platform/files.h"
#include "platform/gbk.h"
#include "platform/input.h"
#include "platform/memory.h"
#include "screens/faces.h"
#include "strategy/city_list.h"
#include "strategy/command_form.h"
#include "strategy/formation_dialog.h"
#include "strategy/officer_list.h"
#include "strategy/ruler_list.h"
#include "strategy/speech_box.h"
#include "strategy/troops_list.h"
#include "support/free_messages.h"
#include "support/toolkit_fixture.h"
#include "toolkit/number_input.h"
#include "world/game_state.h"

void TextRecorder::Record(const char* kind, u32 message, u32 officer, const char* text, u32 position)
{
    // A view compares the characters; comparing the two `const char*` directly would compare
    // addresses.
    const std::string_view k = kind;
    if (k == "pick") {
        // Picks bypass the base class and so stay out of its calls. A null text is stored as an
        // empty string.
        picks.push_back({kind, message, officer, text != nullptr ? GbkToUtf8(text) : std::string()});
        return;
    }
    // Dropped so that the record holds texts alone; the entries of a menu arrive through
    // RecordMenu.
    if (k == "menu" || k == "picture" || k == "picture-ok" || k == "music") return;
    EventRecorder::Record(position != NO_SPEAKER_POSITION ? "at" : kind, message, officer, text, position);
}

void TextRecorder::RecordMenu(u32 count, const char* const* entries)
{
    menus.emplace_back();
    // Each menu gets its own list, even one with no entries, so the index in `menus` is the order
    // of showing.
    for (u32 i = 0; i < count; ++i) menus.back().push_back(GbkToUtf8(entries[i]));
}

void CommandDialogTest::SetUp()
{
    harness.StartGraphics(640, 480);
    ResetToolkit();
    world = std::make_unique<WorldFixture>();
    StartDialogDrawing(dirs);
    // The face cache needs its block before ResetFaces runs.
    ASSERT_EQ(AllocMemoryBlock(&g_faceCacheMem, FACE_CACHE_MEM_SIZE, MEMORY_KIND_GLOBAL), 1);
    ResetFaces();
    ASSERT_TRUE(WriteTestFile(dirs.DataPath("CALC.HN"), BuildNumberPadFile()));
    // The free set's scenes and the pools a scene borrows, so that the commands' scenes play.
    for (const char* name : {"CANMA.HN", "CANMB.HN", "CANMD.HN"}) {
        std::filesystem::copy_file(FreeDataSetDirectory() + "/" + name, dirs.DataPath(name));
    }
    for (auto [pool, size] : {std::pair{&g_windowMem, WINDOW_MEM_SIZE_256}, std::pair{&g_pcmMem, PCM_MEM_SIZE},
                              std::pair{&g_mapGraphicsMem, 2 * MAP_GRAPHICS_MEM_UNIT}}) {
        // A pool that already has a block keeps it; only an empty one is allocated.
        if (pool->data == nullptr) {
            ASSERT_EQ(AllocMemoryBlock(pool, size, MEMORY_KIND_GLOBAL), 1);
        }
    }
    UseFreeSetMessages();
    ResetCommandForms();
    InitSpeechBoxWindow();
    std::fill(std::begin(g_officerMarks), std::end(g_officerMarks), 0u);
    // The list windows share one layout, which makes the positions of their rows predictable for
    // scripted clicks.
    for (ListState* layout : {&g_officerListLayout, &g_cityListLayout, &g_titleListLayout, &g_forceListLayout}) {
        *layout = ListState{};
        layout->window = layout->normalRect = {{48, 40}, {536, 400}};
        layout->leftColumn = 1;
        layout->listFlags = LIST_EXPANDED;
    }
    texts = std::make_unique<TextRecorder>();
    boxes = std::make_unique<DialogWatch>(std::vector<int>(100, 1));
}

void CommandDialogTest::TearDown()
{
    // Answers go first, then the two watchers in the reverse of their creation. The speech box is
    // closed before the toolkit is reset, and the memory is released after its users are gone.
    ClearScriptedAnswers();
    boxes.reset();
    texts.reset();
    CloseSpeechBoxWindow(&g_infoBox);
    DestroySpeechBoxButtons();
    ResetCommandForms();
    ResetFaces();
    ResetToolkit();
    world.reset();
    ResetMemory();
    g_currentForce = NO_FORCE;
}

// Two hashes taken before and after a click tell whether the mark changed. 0 means that no officer
// list is open or the officer has no row in it.
uint64_t CommandDialogTest::OfficerRowLook(u32 officer)
{
    const OfficerListWindow* list = g_openOfficerList;
    if (list == nullptr) return 0;
    for (u32 row = 0; row < list->rowCount; ++row) {
        if (list->IdAt(row) == officer) {
            const Point p = ListRowPoint(*list, row);
            return HeadlessHarness::RegionHash(HeadlessHarness::CaptureScreen(), p.x - 30, p.y - 8, 24,
                                               16);  // the mark column
        }
    }
    return 0;
}

u32 CommandDialogTest::Run(u32 (*command)())
{
    // A value that stands out if the command is broken off before it returns.
    u32 result = 0xDEAD;
    StartScriptedAnswers();
    EXPECT_FALSE(harness
                     .Run([&] {
                         result = command();
                         // The last answer's own closing steps.
                         for (int polls = 0; polls < 1000 && !headless::ScriptDone(); ++polls) PumpMessage();
                     })
                     .has_value());
    EXPECT_TRUE(headless::ScriptDone() && ScriptedAnswersUsedUp()) << "the command ended before the script";
    // Leftover answers must not reach the next command run by the same test.
    ClearScriptedAnswers();
    return result;
}
