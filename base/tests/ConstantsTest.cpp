/*
 * Pins the version, platform, configuration and shared separator texts to their exact values, so
 * whoever changes one of those constants has to change the expected text here as well.
 */
#include "base/Constants.h"
#include "base/Utils.h"

#include <gtest/gtest.h>

TEST(BaseConstants, BuildTexts)
{
    EXPECT_EQ(Orvane::VERSION_TEXT, "Version: 1.4.1");
    EXPECT_EQ(Orvane::REVISION, "");
    EXPECT_EQ(Orvane::REVISION_TEXT, "");
    EXPECT_EQ(Orvane::PLATFORM, "x64");
    EXPECT_EQ(Orvane::PLATFORM_TEXT, "Platform: x64");
    EXPECT_EQ(Orvane::CONFIGURATION, "Release_Max2015_static");
    EXPECT_EQ(Orvane::CONFIGURATION_TEXT, "Configuration: Release_Max2015_static");
}

TEST(BaseConstants, SharedTexts)
{
    EXPECT_TRUE(Orvane::Utils::EMPTY_STRING.empty());
    EXPECT_EQ(Orvane::Utils::SLASH, "/");
    EXPECT_EQ(Orvane::Utils::BACKSLASH, "\\");
}
