// Build and version texts of the module.
#pragma once

#include <string_view>

namespace Orvane {

// "Version: 1.4.1".
extern const std::string_view VERSION_TEXT;
// Source revision of the build; empty in this build.
extern const std::string_view REVISION;
// "Revision: " + REVISION, or "" when REVISION is empty.
extern const std::string_view REVISION_TEXT;
// Platform the module is built for: "x64".
extern const std::string_view PLATFORM;
// "Platform: " + PLATFORM.
extern const std::string_view PLATFORM_TEXT;
// Build configuration: "Release_Max2015_static".
extern const std::string_view CONFIGURATION;
// "Configuration: " + CONFIGURATION.
extern const std::string_view CONFIGURATION_TEXT;

}  // namespace Orvane
