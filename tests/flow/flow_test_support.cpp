/*
 * Collects the steps the turn engine reports and builds the world that the flow tests share. The
 * engine calls a plain function, so a static pointer leads from it to the recorder attached last.
 * The test fixture resets the engine and the saves on both sides of a test, which keeps one test's
 * turns out of the next.
 */
#include "flow_test_support.h"

#include <gtest/gtest.h>

#include "platform/memory.h"
#include "support/free_messages.h"
#include "world/forces.h"
#include "world/saves.h"

StepRecorder* StepRecorder::current_ = nullptr;

StepRecorder::StepRecorder() { Attach(); }

void StepRecorder::Attach()
{
    current_ = this;
    SetTurnStepObserver(Observe);
}

StepRecorder::~StepRecorder()
{
    SetTurnStepObserver(nullptr);
    current_ = nullptr;
}

void StepRecorder::Observe(const TurnStepInfo& info)
{
    if (current_ == nullptr) {
        return;
    }
    current_->steps_.push_back(info);
    if (current_->action_) {
        current_->action_(info);
    }
}

std::vector<TurnStep> StepRecorder::Kinds() const
{
    std::vector<TurnStep> kinds;
    for (const TurnStepInfo& s : steps_) {
        kinds.push_back(s.step);
    }
    return kinds;
}

FourForces::FourForces(WorldFixture& world)
{
    // Each row holds a force's first and second city. Force 3 gets war 75 and 1100 soldiers in
    // city 44.
    const u32 homes[4][2] = {{1, 2}, {16, 15}, {35, 34}, {45, 44}};
    for (int i = 0; i < 4; ++i) {
        forces[i] = world.AddForce(homes[i][0], {.war = 60 + 5u * i, .soldiers = 2000});
        world.AddOfficer(forces[i], homes[i][0], {.soldiers = 1500});
        world.AddOfficer(forces[i], homes[i][1], {.soldiers = 800 + 100u * i});
        world.AddOfficer(forces[i], homes[i][1]);
    }
    world.AddFreeOfficer(12);
    world.AddFreeOfficer(23);
    world.AddUndiscoveredOfficer(24);
}

FlowTest::FlowTest()
{
    ResetTurnEngine();
    ResetSaves();
    UseFreeSetMessages();
    // Members are built before this body runs, so the recorder attached itself before the engine
    // was reset and has to do so again.
    recorder.Attach();
}

FlowTest::~FlowTest()
{
    ResetTurnEngine();
    ResetSaves();
    ResetMemory();
}
