/*
 * Brings the game from start-up to a main map that a test can use, and back again. The size menu's
 * answer is prepared before start-up, the world is built only after start-up has succeeded, and
 * the images are loaded last.
 */
#include "support/main_map_start.h"

#include <vector>

#include "flow/month.h"
#include "flow/startup.h"
#include "host/glyphs.h"
#include "platform/files.h"
#include "platform/shell.h"
#include "strategy/main_map_screen.h"
#include "strategy/main_map_state.h"
#include "strategy/map_drawing.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/ids.h"

bool StartFreeDataSetGame(HeadlessHarness& harness, u32 sizeRow, std::optional<DialogWatch>& dialogs)
{
    SetDataDirectory(FreeDataSetDirectory().c_str());
    dialogs.emplace(std::vector<int>{}, std::vector<u32>{sizeRow}, 0);
    headless::SetUsableDisplaySize(1024, 768);
    // A value from the harness is an exit code, meaning the game ended during start-up; it counts
    // as failure.
    return InitInstance(1, 0) == 1 && !harness.Run([] { InitGame(); }).has_value();
}

void PlayAsForce(u32 force)
{
    SetForcePlayerControlled(force);
    g_currentForce = force;
    g_currentRuler = GetForceRuler(force);
}

u32 StartMainMap(HeadlessHarness& harness, u32 sizeRow, std::optional<DialogWatch>& dialogs,
                 std::optional<WorldFixture>& world)
{
    ResetStartup();
    // Captures that do not depend on the fonts installed.
    HostSelectGlyphSource(HOST_GLYPHS_SYNTHETIC);
    // On failure `world` is left as the caller passed it, while the synthetic glyph source stays
    // selected until EndMainMap.
    if (!StartFreeDataSetGame(harness, sizeRow, dialogs)) return NO_FORCE;
    world.emplace();
    const u32 person = world->AddForce(20);
    world->GiveCity(person, 21);
    world->AddOfficer(person, 20);
    world->AddForce(5);
    world->AddForce(40);
    PlayAsForce(person);
    LoadMapAndMainWindowImages();
    return person;
}

void EndMainMap()
{
    ResetMainMapScreen();
    ResetMainMapState();
    ResetMapDrawing();
    ResetStartup();
    ResetHelpContextStack();
    HostSelectGlyphSource(HOST_GLYPHS_SYSTEM_FONT);
}
