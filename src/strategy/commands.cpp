// The command table and its dispatch.

#include "strategy/commands.h"

#include "platform/gbk.h"
#include "platform/shell.h"
#include "strategy/main_map_state.h"
#include "toolkit/message_box.h"

namespace {

// Splits a command number into a group and an item, checks both against the tables, and runs the
// group's routine with its help context pushed. The tables are parallel and indexed by the group
// number, so a group added to or moved in one has to change in the others too. Routines that take
// no item are wrapped here so that every entry fits the one function type. A refused number gives
// the same 0 as a cancelled command.
u32 RunTransferGroup(u32) { return RunTransferCommand(); }
u32 RunWarGroup(u32) { return RunMarchCommand(); }
u32 RunDevelopGroup(u32) { return RunDevelopCommand(); }

constexpr u32 PERSONNEL_HELP[] = {4310, 4320, 4330, 4340, 4350};
constexpr u32 MANAGERS_HELP[] = {4370, 4380, 4390, 4400, 4410, 4420};
constexpr u32 SYSTEM_HELP[] = {4520, 4530, 4540, 4550};
constexpr u32 DIPLOMACY_HELP[] = {4680, 4690, 4700, 4710, 4720, 4730};
constexpr u32 MILITARY_HELP[] = {4590, 4600, 4610, 4620};
constexpr u32 PLOT_HELP[] = {4750, 4760, 4770, 4780, 4790};
constexpr u32 TALENT_HELP[] = {4640, 4650};
constexpr u32 MISSION_HELP[] = {4810, 4820, 4830, 4840};

constexpr u32 PERSONNEL_ICONS[] = {17088, 17344, 17600, 17856, 18112};
constexpr u32 MANAGERS_ICONS[] = {18368, 18624, 18880, 19392, 19136, 39360};
constexpr u32 SYSTEM_ICONS[] = {39872, 40128, 40384, 32960};
constexpr u32 DIPLOMACY_ICONS[] = {19648, 19904, 20160, 20416, 20672, 20928};
constexpr u32 MILITARY_ICONS[] = {23488, 23744, 24000, 24256};
constexpr u32 PLOT_ICONS[] = {21184, 21440, 21696, 21952, 22208};
constexpr u32 TALENT_ICONS[] = {24512, 24768};
constexpr u32 MISSION_ICONS[] = {22464, 22720, 22976, 23232};

}  // namespace

const CommandRoutine g_commandGroups[COMMAND_GROUPS] = {
    RunTransferGroup, RunWarGroup,       RunPersonnelCommand, RunManagerCommand,  RunInformationCommand,
    RunSystemCommand, RunRestCommand,    RunDiplomacyCommand, RunMilitaryCommand, RunPlotCommand,
    RunTalentCommand, RunMissionCommand, RunDevelopGroup,
};
// Apart from the managers, a nonzero count equals the length of the group's help and icon arrays,
// and 0 goes with null in both pointer tables. The managers' 5 leaves out the sixth entry their
// arrays hold.
const u32 g_commandMenuCounts[COMMAND_GROUPS] = {0, 0, 5, 5, 0, 4, 0, 6, 4, 5, 2, 4, 0};
const u32 g_commandHelpIds[COMMAND_GROUPS] = {4270, 4280, 4300, 4360, 4430, 4510, 4560,
                                              4670, 4580, 4740, 4630, 4800, 4660};
const u32* const g_commandHelpTables[COMMAND_GROUPS] = {
    nullptr,        nullptr,       PERSONNEL_HELP, MANAGERS_HELP, nullptr,      SYSTEM_HELP, nullptr,
    DIPLOMACY_HELP, MILITARY_HELP, PLOT_HELP,      TALENT_HELP,   MISSION_HELP, nullptr,
};
const u32* const g_commandButtonImages[COMMAND_GROUPS] = {
    nullptr,         nullptr,        PERSONNEL_ICONS, MANAGERS_ICONS, nullptr,       SYSTEM_ICONS, nullptr,
    DIPLOMACY_ICONS, MILITARY_ICONS, PLOT_ICONS,      TALENT_ICONS,   MISSION_ICONS, nullptr,
};

u32 ExecuteMainCommand(u32 n)
{
    // Code 309 arrives as n = 53: group 3, item 5. Because n is unsigned, a negative difference
    // becomes a huge group number and is refused below.
    const u32 group = n / COMMAND_ITEMS_PER_GROUP, item = n % COMMAND_ITEMS_PER_GROUP;
    if (group >= COMMAND_GROUPS) {
        return 0;
    }
    // The managers' sixth item exists only in some months; the table holds all six.
    const u32 count = group == COMMAND_GROUP_MANAGERS ? MAX_GROUP_ITEMS : g_commandMenuCounts[group];
    // A group without items accepts item 0 alone. The bound also keeps help[item] inside its
    // array, so a count must not exceed the array's length.
    if (count == 0 ? item != 0 : item >= count) {
        return 0;
    }
    const u32* help = g_commandHelpTables[group];
    PushHelpContext(static_cast<int32_t>(help != nullptr ? help[item] : g_commandHelpIds[group]));
    // The result is held in a local so that the help context is popped before returning, whatever
    // the routine answered.
    const u32 result = g_commandGroups[group](item);
    PopHelpContext();
    return result;
}

u32 RunRestCommand(u32) { return AskYesNo("休息吗？"_gbk) ? 1 : 0; }
