/*
 * Checks the texts behind the monthly and quarterly events: how the officers and cities given to a
 * message are kept apart, that the listed message numbers give text, and that death scripts run
 * for two persons. The fixture serves the message blocks from memory, so what is formatted here
 * comes from the free data set. A test gets its own fixture and with it a fresh world.
 */
#include <gtest/gtest.h>

#include "monthly_events/event_fixture.h"
#include "flow/event_messages.h"
#include "flow/quarterly_events.h"
#include "world/officers.h"

namespace {

using EventMessagesTest = EventTest;

TEST_F(EventMessagesTest, BracketsKeepOfficersAndCitiesApart)
{
    // The first inner list names officers and the second cities; the counts come from the list
    // lengths, so one entry in each gives 1 and 1.
    MessageArgs one{{7}, {12}};
    EXPECT_EQ(one.officerCount, 1u);
    EXPECT_EQ(one.officers[0], 7u);
    EXPECT_EQ(one.cityCount, 1u);
    EXPECT_EQ(one.cities[0], 12u);
    // With a single inner list all three numbers must go to the officers and leave the city count
    // at 0.
    MessageArgs three{{1, 2, 3}};
    EXPECT_EQ(three.officerCount, 3u);
    EXPECT_EQ(three.cityCount, 0u);
    // Lists longer than the limits are cut: the counts stop at the two maxima instead of running
    // past the arrays.
    MessageArgs many{{1, 2, 3, 4, 5, 6}, {1, 2, 3}};
    EXPECT_EQ(many.officerCount, MessageArgs::MAX_OFFICERS_NAMED);
    EXPECT_EQ(many.cityCount, MessageArgs::MAX_CITIES_NAMED);
}

// Every message the monthly and quarterly events show is in the free data set.
TEST_F(EventMessagesTest, TheFreeDataSetHoldsEveryMessageTheEventsShow)
{
    const u32 numbers[] = {
        18081, 19000, 19001, 19021, 19022, 19023, 19024, 19025, 19026, 19027, 19028, 19029, 19030, 19031, 19032, 19033,
        19034, 19035, 19036, 19038, 19039, 19040, 19041, 19042, 19043, 19044, 19045, 19046, 19047, 19048, 19049, 19050,
        19051, 19052, 19053, 19054, 20000, 20001, 20002, 20003, 20004, 20005, 20006, 20007, 20008, 20009, 20018, 20020,
        20022, 20023, 20024, 20025, 20026, 20027, 20028, 20029, 20030, 20032, 20033, 20035, 20036, 20038, 20041, 20042,
        20043, 20049, 20054, 20055, 20056, 20057, 20058, 20059, 20060, 20061, 20062, 20063, 20064, 20065, 20066, 20067,
        20075, 26000, 26001, 26002, 26003, 26004, 26005, 26006, 26007, 26008, 26009, 26010, 26011, 26012, 26013, 26014,
        26016, 26025, 26030, 26031, 26032, 26033, 26035, 26036, 26037, 26038, 26039, 26040, 26041, 26042, 26043, 26044,
        26045, 26046, 26047, 26048, 26049, 26051, 26052, 26054, 26055, 26057, 26058, 26060, 26061, 26062, 26064, 26065,
        26067, 26068, 37000, 37001, 37002, 37003, 37004, 37005, 37006, 37007, 37008, 37009, 37010, 37011, 37012, 37013,
        37014, 37015, 37016, 37017, 37018, 37019, 37020, 37021, 37022, 37023, 37024, 37025, 37026, 37027, 37028, 37029,
        37030, 37031, 37033, 37034, 37035, 37036, 37037, 37038, 37039, 37041, 37042, 37044, 37045, 37047, 37048, 37049,
        37050, 37051, 37052, 37053, 37054, 37055, 37056, 37057, 37058, 37059, 37060, 37061, 37062, 37063, 37064, 37065,
        37066, 37067, 37068, 37069, 37070, 37071, 37072, 37073, 37074, 37075, 37076, 38000, 38001, 38002, 38003, 38004,
        38005, 38006, 38007, 38008, 38009, 38010, 38011, 38012, 38013, 38014, 38015, 38016, 38017, 38018, 38019, 38020,
        38021, 38022, 38023, 38024, 38025, 38026, 38027, 38028, 38029, 38030, 38031, 38032, 38033, 38034,
    };
    // The same three officers and one city are passed whatever a message names. An empty text
    // fails, and the number in the output tells which one is lacking.
    for (u32 number : numbers) {
        const char* text = FormatEventText(number, {{1, 2, 3}, {1}});
        EXPECT_NE(text[0], 0) << "message " << number;
    }
}

TEST_F(EventMessagesTest, TheFreeDataSetsDeathScriptsApplyTheLastWishes)
{
    u32 force = world().AddForce(34);
    u32 first = world().AddOfficer(force, 34);
    GetOfficerProfile(first)->personId = 44;
    u32 second = world().AddOfficer(force, 34);
    GetOfficerProfile(second)->personId = 100;
    EXPECT_TRUE(RunDeathScript(first));
    EXPECT_TRUE(RunDeathScript(second));
}

}  // namespace
