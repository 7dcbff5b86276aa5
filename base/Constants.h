// Build and version texts of the module.
#pragma once

#include <string>

namespace Orvane {

// "Version: 1.4.1".
extern const std::string VERSION_TEXT;
// Source revision of the build; empty in this build.
extern const std::string REVISION;
// "Revision: " + REVISION, or "" when REVISION is empty.
extern const std::string REVISION_TEXT;
// Platform the module is built for: "x64".
extern const std::string PLATFORM;
// "Platform: " + PLATFORM.
extern const std::string PLATFORM_TEXT;
// Build configuration: "Release_Max2015_static". Built at load; do not read it
// from another file's static initialiser.
extern const std::string CONFIGURATION;
// "Configuration: " + CONFIGURATION. Built at load, after the texts above; do not
// read it from another file's static initialiser.
extern const std::string CONFIGURATION_TEXT;

}  // namespace Orvane
