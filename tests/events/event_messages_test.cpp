/*
 * Checks how MessageArgs fills its officers from the first braced list and its cities from the
 * second, with an omitted city list counting as none and long lists cut at the limits.
 */
#include <gtest/gtest.h>

#include "events/event_fixture.h"
#include "flow/event_messages.h"

namespace {

using EventMessagesTest = EventTest;

TEST_F(EventMessagesTest, BracketsKeepOfficersAndCitiesApart)
{
    MessageArgs one{{7}, {12}};
    EXPECT_EQ(one.officerCount, 1u);
    EXPECT_EQ(one.officers[0], 7u);
    EXPECT_EQ(one.cityCount, 1u);
    EXPECT_EQ(one.cities[0], 12u);
    MessageArgs three{{1, 2, 3}};
    EXPECT_EQ(three.officerCount, 3u);
    EXPECT_EQ(three.cityCount, 0u);
    MessageArgs many{{1, 2, 3, 4, 5, 6}, {1, 2, 3}};
    EXPECT_EQ(many.officerCount, MessageArgs::MAX_OFFICERS_NAMED);
    EXPECT_EQ(many.cityCount, MessageArgs::MAX_CITIES_NAMED);
}

} // namespace
