#include "base/Constants.h"

// Composed by literal concatenation, so that the texts need no ordered start-up.
#define ORVANE_VERSION "1.4.1"
#define ORVANE_REVISION ""
#define ORVANE_PLATFORM "x64"
#define ORVANE_CONFIGURATION "Release_Max2015_static"

namespace Orvane {

// The short texts are constant-initialised, so any static initialiser may read
// them. The configuration texts are too long for that and are built at load.
constinit const std::string VERSION_TEXT = "Version: " ORVANE_VERSION;
constinit const std::string REVISION = ORVANE_REVISION;
constinit const std::string REVISION_TEXT = sizeof(ORVANE_REVISION) > 1 ? "Revision: " ORVANE_REVISION : "";
constinit const std::string PLATFORM = ORVANE_PLATFORM;
constinit const std::string PLATFORM_TEXT = "Platform: " ORVANE_PLATFORM;
const std::string CONFIGURATION = ORVANE_CONFIGURATION;
const std::string CONFIGURATION_TEXT = "Configuration: " ORVANE_CONFIGURATION;

}  // namespace Orvane

#undef ORVANE_VERSION
#undef ORVANE_REVISION
#undef ORVANE_PLATFORM
#undef ORVANE_CONFIGURATION
