/*
 * Turns the list of violations into a gtest result, one line for each, so a failure names every
 * violation found.
 */
#include "support/world_invariants.h"

::testing::AssertionResult WorldInvariantsHold()
{
    std::vector<std::string> lines = FindWorldInvariantViolations();
    if (lines.empty()) {
        return ::testing::AssertionSuccess();
    }
    ::testing::AssertionResult result = ::testing::AssertionFailure();
    for (const std::string& line : lines) {
        result << line << "\n";
    }
    return result;
}
