#pragma once
// The consistency of the whole world, for tests and long runs (after every month): values
// within their caps, ids in range, each living officer in exactly one city list that fits his
// status and city, governors heading serving lists, city chains matching owners, forces with
// living rulers and a force count that matches the slots, item owners in step with the
// officers' item bits.

#include <string>
#include <vector>

#include <gtest/gtest.h>

// Every broken rule, one line each; empty when the world is consistent.
std::vector<std::string> FindWorldInvariantViolations();

// For EXPECT_TRUE / ASSERT_TRUE: lists the violations on failure.
::testing::AssertionResult WorldInvariantsHold();
