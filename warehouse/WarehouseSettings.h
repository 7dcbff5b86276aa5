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

// The library's start page on `host`.
std::u16string warehouseStartPage(const std::u16string& host);

// What one model download may bring and how long it may take (sizes in MB,
// each a whole number above 0).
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
    // "stallSeconds": how long a download may go without a byte, and the
    // span in which it must bring "stallBytes".
    std::uint32_t stallSeconds = 60;
    std::uint32_t stallBytes = 1024;
    // "downloadSeconds": the whole download.
    std::uint32_t downloadSeconds = 600;
};

// What "VellanorWarehouse.ini" in the host's plug-in configuration folder
// says under "[VellanorWarehouse]": the host (a line "host=NAME[:PORT]") and
// the limits, by the keys above; a missing key keeps the default. As Windows
// reads such files: the section and the keys in any case, the file in UTF-8
// (with or without a byte-order mark) or in UTF-16 with its byte-order mark.
// Blanks around keys and values do not count, and of a key given twice the
// first counts. A value that cannot be taken
// is one warning in the host's log, naming it and the default used instead,
// and so is a file that holds no such section; each call reads the file and
// warns anew.
struct WarehouseSettings {
    std::u16string host = kDefaultWarehouseHost;
    WarehouseLimits limits;
};
WarehouseSettings warehouseSettings();

}  // namespace Tavrin
