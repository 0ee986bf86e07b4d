/*
 * Fails when the HESHUAN_VERSION text has length zero.
 */
#include <gtest/gtest.h>
#include <cstring>

TEST(Build, VersionIsSet) { EXPECT_GT(std::strlen(HESHUAN_VERSION), 0u); }
