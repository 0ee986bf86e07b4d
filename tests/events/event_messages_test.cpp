#include <string>

#include <gtest/gtest.h>

#include "events/event_fixture.h"
#include "flow/event_messages.h"
#include "flow/pending_display_calls.h"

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

TEST_F(EventMessagesTest, AConversationReplacesItsSpeakersLineAndReopensForAnother)
{
    {
        EventConversation talk;
        talk.Say(0, 5, 100, {{5}});
        talk.Say(0, 5, 101, {{5}});
        talk.Say(1, 6, 102, {{6}});
        talk.Say(0, 7, 103, {{7}});
    }
    std::vector<std::string> calls;
    for (const PendingDisplayCall& call : PendingDisplayCalls()) {
        calls.push_back(call.routine + " " + std::to_string(call.a));
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"OpenOfficerSpeech 5", "ReplaceSpeechText 65535", "OpenOfficerSpeech 6",
                         "DestroyPanelWindow 65535", "OpenOfficerSpeech 7", "DestroyPanelWindow 65535",
                         "DestroyPanelWindow 65535"}));
    EXPECT_EQ(ToldNumbers(EventShowing::SPEECH), (std::vector<u32>{100, 101, 102, 103}));
    EXPECT_EQ(FindTold(102)->window, 1u);
}

} // namespace
