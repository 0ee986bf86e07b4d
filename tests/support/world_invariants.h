#pragma once
// The world's own consistency rules (world/world_invariants.h) as a test assertion.

#include <gtest/gtest.h>

#include "world/world_invariants.h"

// For EXPECT_TRUE / ASSERT_TRUE: lists the violations of g_world on failure.
::testing::AssertionResult WorldInvariantsHold();
