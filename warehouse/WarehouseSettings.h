// Where the model library lives, and how much a download may bring. The host
// name is a setting so a library mirror (or a test server) can stand in for
// the public service; the limits are settings so a user with a larger model
// can raise them.
#pragma once

#include "warehouse/KmzUnpacker.h"

#include <cstdint>
#include <string>

namespace Tavrin {

// The public service's host.
inline constexpr const char16_t* kDefaultWarehouseHost = u"3dwarehouse.sketchup.com";

// The host from "VellanorWarehouse.ini" in the host's plug-in configuration
// folder (a line "host=NAME[:PORT]" under "[VellanorWarehouse]"), else the
// default.
std::u16string warehouseServiceHost();

// The library's start page on `host`.
std::u16string warehouseStartPage(const std::u16string& host);

// What one model download may bring, from the same section of the same file
// (sizes in MB, each a whole number above 0; a missing or bad value keeps
// the default).
struct WarehouseLimits {
    static constexpr std::uint64_t kMB = std::uint64_t(1) << 20;
    // "downloadLimitMB": the archive itself. The download's progress counts
    // in 32 bits, so at most 4095 MB.
    std::uint64_t downloadBytes = 512 * kMB;
    // "unpackLimitMB": everything one archive writes.
    std::uint64_t unpackBytes = UnpackLimits{}.totalBytes;
    // "entryLimitMB": one file of the archive.
    std::uint64_t entryBytes = UnpackLimits{}.entryBytes;
    // "entryCountLimit": the entries one archive may hold.
    std::uint32_t entryCount = UnpackLimits{}.entryCount;
    // "stallSeconds": how long a download may go without a byte.
    std::uint32_t stallSeconds = 60;
};
WarehouseLimits warehouseLimits();

}  // namespace Tavrin
