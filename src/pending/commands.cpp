// Stand-ins of the commands still to be built: the person's pick of a governor goes through the
// events' officer chooser. Delete each when its command lands.

#include "pending/stand_ins.h"

#include "flow/event_presentation.h"
#include "platform/shell.h"
#include "strategy/commands.h"
#include "strategy/entry_points.h"
#include "strategy/startup_calls.h"
#include "world/outside_calls.h"

// The single-choice officer list titled with the city.
STAND_IN u32 PickCityGovernor(u32 city, u32* officers)
{
    constexpr u32 GOVERNOR_CHOOSER_TITLE = 19026;
    u32 chosen = EventPickOfficer(officers, GOVERNOR_CHOOSER_TITLE, EventText(GOVERNOR_CHOOSER_TITLE, {}, {city}));
    LogPendingCall("PickCityGovernor", city, chosen);
    return chosen;
}
