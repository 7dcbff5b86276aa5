#include "base/Constants.h"

// Composed by literal concatenation, so that the texts need no ordered start-up.
#define ORVANE_VERSION "1.4.1"
#define ORVANE_REVISION ""
#define ORVANE_PLATFORM "x64"
#define ORVANE_CONFIGURATION "Release_Max2015_static"

namespace Orvane {

// Views of literals: constant-initialised under every compiler, so any static
// initialiser may read them.
constinit const std::string_view VERSION_TEXT = "Version: " ORVANE_VERSION;
constinit const std::string_view REVISION = ORVANE_REVISION;
constinit const std::string_view REVISION_TEXT = sizeof(ORVANE_REVISION) > 1 ? "Revision: " ORVANE_REVISION : "";
constinit const std::string_view PLATFORM = ORVANE_PLATFORM;
constinit const std::string_view PLATFORM_TEXT = "Platform: " ORVANE_PLATFORM;
constinit const std::string_view CONFIGURATION = ORVANE_CONFIGURATION;
constinit const std::string_view CONFIGURATION_TEXT = "Configuration: " ORVANE_CONFIGURATION;

}  // namespace Orvane

#undef ORVANE_VERSION
#undef ORVANE_REVISION
#undef ORVANE_PLATFORM
#undef ORVANE_CONFIGURATION
