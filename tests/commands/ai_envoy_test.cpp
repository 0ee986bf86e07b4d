// A computer ruler's envoy before a person: an alliance offered, a joint operation requested and
// a joint development sought, each agreed to or refused from the audience's menu, and what each
// answer leaves between the two forces.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dialog_fixture.h"
#include "flow/month.h"
#include "strategy/ai/alliances.h"
#include "strategy/ai/assessment.h"
#include "strategy/commands/diplomacy.h"
#include "support/world_invariants.h"
#include "world/cities.h"
#include "world/forces.h"
#include "world/game_state.h"
#include "world/officers.h"
#include "world/saves.h"

namespace {

constexpr u32 PERSON_CITY = 7, COMPUTER_CITY = 9;
constexpr u32 TOLD_OF_ENVOY = 34044;
constexpr u32 MENU_AGREE = 0, MENU_REFUSE = 1;
constexpr u32 ALLIANCE_MONTHS = 12;

enum class Proposal { ALLIANCE, JOINT_OPERATION, JOINT_DEVELOPMENT };

struct Case {
    // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
    // or underscores.
    const char* name;
    Proposal proposal;
    bool agreed;
    u32 proposalLine;  // the envoy's words in the audience
};

// GoogleTest prints the case through this in its messages; without it the struct would appear as
// raw bytes.
std::ostream& operator<<(std::ostream& out, const Case& c) { return out << c.name; }

// Sets up two forces of one city each, a person's and a computer's, with an envoy on the
// computer's side. Each test adds what its proposal needs, then calls Propose.
class ComputerEnvoyBeforeAPerson : public CommandDialogTest, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override
    {
        // The base fixture comes first, because its world is used from the next line on.
        CommandDialogTest::SetUp();
        person = world->AddForce(PERSON_CITY);
        computer = world->AddForce(COMPUTER_CITY);
        SetForcePlayerControlled(person);
        SetForceAdvisor(person, NO_OFFICER);  // no advice: the menu has three answers
        OfficerSpec spec;
        spec.war = spec.intelligence = spec.politics = spec.charisma = 95;  // a persuasive envoy
        envoy = world->AddOfficer(computer, COMPUTER_CITY, spec);
        SetOfficerManagerDuties(envoy, MANAGER_DIPLOMACY);
        SetOfficerStamina(envoy, 100);
        SetForceCommandPoints(computer, 5);
        SetForceGold(computer, 30000);
        SetForceFood(computer, 30000);
        SetForceGold(person, 60000);  // enough to share the cheapest technology
        // No grudge on either side is the common start. The refused alliance is measured from this
        // 0, and the joint development raises one side of it.
        SetForceHostility(person, computer, 0);
        SetForceHostility(computer, person, 0);
        g_gameState.elapsedMonths = 24;
        g_currentForce = computer;
        // Routes and neighbours are worked out from the cities' owners, so both calls must follow
        // the AddForce calls. ThirdForceTarget repeats them for the same reason.
        RebuildCityRoutes();
        RecomputeForceNeighbours();
        SetDateSeed(7);
    }
    void TearDown() override
    {
        // GoogleTest calls TearDown even when an ASSERT has ended the test early, so the workspace
        // is released then too.
        FreeAiWorkspace();
        CommandDialogTest::TearDown();
    }

    // The city of a third force next to the person's, which the computer would attack with him.
    u32 ThirdForceTarget()
    {
        const CityInfo* info = GetCityInfo(PERSON_CITY);
        // The neighbour list ends at the first NO_CITY or when its slots are full; the slot is
        // tested first so that nothing past the array is read.
        for (u32 slot = 0; slot < CITY_NEIGHBOUR_SLOTS && info->neighbours[slot] != NO_CITY; ++slot) {
            const u32 city = info->neighbours[slot];
            // The city must be free to receive the new force, and must not touch the computer's
            // city, so that of the two allies only the person borders it.
            if (GetCityOwner(city) == NO_FORCE && !AreCitiesAdjacent(city, COMPUTER_CITY)) {
                world->AddForce(city);
                RebuildCityRoutes();
                RecomputeForceNeighbours();
                return city;
            }
        }
        // No suitable neighbour on the map; the test's ASSERT_NE stops on this.
        return NO_CITY;
    }

    // Makes the computer's proposal inside the dialog harness and returns what the AI function
    // returned. The target matters for a joint operation only.
    u32 Propose(const Case& c, u32 target)
    {
        g_currentForce = computer;
        // Runs after the test has made its own arrangements, so the assessment is made with the
        // third force, the alliance and the added soldiers in place.
        AssessMilitarySituation();
        u32 result = 0;
        // EXPECT and not ASSERT, which cannot be used in a function that returns a value. The
        // result is captured by reference and stays 0 if the call never finishes.
        EXPECT_FALSE(harness
                         .Run([&] {
                             switch (c.proposal) {
                                 case Proposal::ALLIANCE:
                                     result = AiProposeAlliance(computer, person, ALLIANCE_MONTHS);
                                     break;
                                 case Proposal::JOINT_OPERATION:
                                     result = AiRequestJointOperation(computer, target);
                                     break;
                                 // No partner is passed, so the test's arrangement has to make the
                                 // person the one who is asked.
                                 case Proposal::JOINT_DEVELOPMENT: result = AiSeekJointDevelopment(computer); break;
                             }
                         })
                         .has_value());
        return result;
    }

    u32 person = NO_FORCE, computer = NO_FORCE, envoy = NO_OFFICER;
};

// Runs once for each case: arrange, note gold and hostility, queue the answer, propose, compare.
// An alliance needs nothing beyond SetUp.
TEST_P(ComputerEnvoyBeforeAPerson, ThePersonsAnswerIsWhatHappens)
{
    const Case& c = GetParam();
    u32 target = NO_CITY;
    if (c.proposal == Proposal::JOINT_OPERATION) {
        target = ThirdForceTarget();
        ASSERT_NE(target, NO_CITY);
        // The two must be allies before one can ask the other to march with it.
        world->Ally(person, computer, 12);
        OfficerSpec soldier;  // the person has someone to march
        soldier.soldiers = 3000;
        SetOfficerStamina(world->AddOfficer(person, PERSON_CITY, soldier), 100);
    } else if (c.proposal == Proposal::JOINT_DEVELOPMENT) {
        // Allied long enough for any technology; his grudge high enough that the computer does
        // not hesitate, his own towards the person low enough to ask at all.
        world->Ally(person, computer, 60);
        SetForceHostility(person, computer, 30);
        SetDifficulty(2);
    }
    // Noted after the arrangements and before the proposal, so the differences below come from the
    // proposal alone.
    const u32 computerGold = GetForceGold(computer), personGold = GetForceGold(person);
    const u32 hostility = GetForceHostility(computer, person);
    boxes =
        std::make_unique<DialogWatch>(std::vector<int>(100, 1), std::vector<u32>{c.agreed ? MENU_AGREE : MENU_REFUSE});
    const u32 result = Propose(c, target);

    EXPECT_TRUE(texts->Showed(TOLD_OF_ENVOY)) << "the person hears of the envoy first";
    EXPECT_TRUE(texts->Showed(c.proposalLine));
    switch (c.proposal) {
        case Proposal::ALLIANCE:
            EXPECT_EQ(result, c.agreed ? 1u : 0u);
            // No alliance exists beforehand in this case, so a refusal must leave 0 months.
            EXPECT_EQ(GetAllianceMonths(computer, person), c.agreed ? ALLIANCE_MONTHS : 0u);
            // What was offered changes hands only when he agrees.
            EXPECT_EQ(GetForceGold(computer) + GetForceGold(person), computerGold + personGold);
            if (!c.agreed) {
                EXPECT_EQ(GetForceGold(person), personGold);
                // Starting from the 0 of SetUp, a refusal must leave a hostility of 10.
                EXPECT_EQ(GetForceHostility(computer, person), hostility + 10);
            }
            break;
        case Proposal::JOINT_OPERATION:
            EXPECT_EQ(result, c.agreed ? 1u : 0u);
            EXPECT_EQ(GetJointOperationPartner(computer), c.agreed ? person : NO_FORCE);
            // The target is compared only after agreement, since a refusal leaves no partner to
            // march with.
            if (c.agreed) {
                EXPECT_EQ(GetJointOperationTargetCity(computer), target);
            }
            break;
        case Proposal::JOINT_DEVELOPMENT: {
            // Here 1 is expected for both answers, unlike the other proposals, whose result
            // follows the answer. The partners tell whether he agreed.
            EXPECT_EQ(result, 1u) << "the proposal was made";
            EXPECT_EQ(GetJointDevelopmentPartner(computer), c.agreed ? person : NO_FORCE);
            EXPECT_EQ(GetJointDevelopmentPartner(person), c.agreed ? computer : NO_FORCE);
            const u32 technology = GetJointDevelopmentTechnology(person);
            // A refusal sets no technology, so its cost is not looked up and both treasuries must
            // be unchanged. After agreement each side pays the full cost, not half of it.
            const u32 cost = c.agreed ? GetTechnologyCost(technology) : 0;
            EXPECT_EQ(GetForceGold(person), personGold - cost);
            EXPECT_EQ(GetForceGold(computer), computerGold - cost);
            break;
        }
    }
    // Whatever the answer, the world as a whole must still be consistent.
    EXPECT_TRUE(WorldInvariantsHold());
}

// Each proposal appears once with each answer, and both share one line number because the envoy
// speaks before he is answered. The lambda turns the case name into the test's suffix, as in
// Answers/ComputerEnvoyBeforeAPerson.ThePersonsAnswerIsWhatHappens/AllianceAgreed.
INSTANTIATE_TEST_SUITE_P(Answers, ComputerEnvoyBeforeAPerson,
                         ::testing::Values(Case{"AllianceAgreed", Proposal::ALLIANCE, true, 33000},
                                           Case{"AllianceRefused", Proposal::ALLIANCE, false, 33000},
                                           Case{"JointOperationAgreed", Proposal::JOINT_OPERATION, true, 33018},
                                           Case{"JointOperationRefused", Proposal::JOINT_OPERATION, false, 33018},
                                           Case{"JointDevelopmentAgreed", Proposal::JOINT_DEVELOPMENT, true, 33055},
                                           Case{"JointDevelopmentRefused", Proposal::JOINT_DEVELOPMENT, false, 33055}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
