// A recorder of the turn engine's steps for the flow tests, and a world of four computer forces.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "flow/month.h"
#include "support/headless_harness.h"
#include "support/temp_dirs.h"
#include "support/world_fixture.h"

class StepRecorder {
public:
    StepRecorder();
    ~StepRecorder();
    StepRecorder(const StepRecorder&) = delete;
    StepRecorder& operator=(const StepRecorder&) = delete;
    // Becomes the turn engine's observer (again, after a reset of the engine).
    void Attach();

    const std::vector<TurnStepInfo>& Steps() const { return steps_; }
    std::vector<TurnStep> Kinds() const;
    void Clear() { steps_.clear(); }
    // Runs for every step after it has been recorded.
    void OnStep(std::function<void(const TurnStepInfo&)> action) { action_ = std::move(action); }

private:
    static void Observe(const TurnStepInfo& info);
    std::vector<TurnStepInfo> steps_;
    std::function<void(const TurnStepInfo&)> action_;
    static StepRecorder* current_;
};

// Four computer forces in distant corners of the map, each with officers in two cities, and
// free officers about.
struct FourForces {
    explicit FourForces(WorldFixture& world);
    u32 forces[4] = {};
};

class FlowTest : public ::testing::Test {
protected:
    FlowTest();
    ~FlowTest() override;

    HeadlessHarness harness;
    ScopedGameDirs dirs;
    WorldFixture world;
    StepRecorder recorder;
};
