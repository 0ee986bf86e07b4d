// Stand-ins of the commands still to be built: each command group answers as a command that was
// cancelled; the command forms' speech box does nothing; the person's pick of a governor goes
// through the events' officer chooser. Delete each when its command lands.

#include "pending/stand_ins.h"

#include "flow/event_presentation.h"
#include "strategy/commands.h"
#include "strategy/entry_points.h"
#include "strategy/startup_calls.h"
#include "world/outside_calls.h"

STAND_IN u32 RunTransferCommand() { return 0; }
STAND_IN u32 RunMarchCommand() { return 0; }
STAND_IN u32 RunPersonnelCommand(u32) { return 0; }
STAND_IN u32 RunManagerCommand(u32) { return 0; }
STAND_IN u32 RunInformationCommand(u32) { return 0; }
STAND_IN u32 RunSystemCommand(u32) { return 0; }
STAND_IN u32 RunDiplomacyCommand(u32) { return 0; }
STAND_IN u32 RunMilitaryCommand(u32) { return 0; }
STAND_IN u32 RunPlotCommand(u32) { return 0; }
STAND_IN u32 RunTalentCommand(u32) { return 0; }
STAND_IN u32 RunMissionCommand(u32) { return 0; }
STAND_IN u32 RunDevelopCommand() { return 0; }

STAND_IN u32 GetMarchDaysToWarCity(u32) { return 0; }

STAND_IN void InitSpeechBoxWindow() {}
STAND_IN void DestroySpeechBoxButtons() {}

// The single-choice officer list titled with the city.
STAND_IN u32 PickCityGovernor(u32 city, u32* officers)
{
    constexpr u32 GOVERNOR_CHOOSER_TITLE = 19026;
    u32 chosen = EventPickOfficer(officers, GOVERNOR_CHOOSER_TITLE, EventText(GOVERNOR_CHOOSER_TITLE, {}, {city}));
    LogPendingCall("PickCityGovernor", city, chosen);
    return chosen;
}
