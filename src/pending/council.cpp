// Stand-in of the council scene: it needs the command scenes, so no speaker is chosen and the
// council ends without a goal. Delete it when the scene lands.

#include "pending/stand_ins.h"

#include "flow/yearly_council.h"
#include "platform/shell.h"

STAND_IN u32 RunCouncilScene(const Council& council)
{
    LogPendingCall("RunCouncilScene", council.force, static_cast<u32>(GetCurrentHelpContext()));
    return COUNCIL_NO_SEAT;
}
