#include "warehouse/WarehouseSettings.h"

#include "base/Exception.h"
#include "host/sdk/Interface.h"
#include "host/win/FileSystemMap.h"
#include "hostlink/HostText.h"

#include <fstream>
#include <functional>
#include <string>

namespace Tavrin {
namespace {

// Calls `take` with each "key=value" line of the [VellanorWarehouse] section.
void readSettings(const std::function<void(const std::string& key, const std::string& value)>& take)
{
    const MCHAR* dir = GetCOREInterface()->GetDir(APP_PLUGCFG_DIR);
    if (!dir || !*dir)
        return;
    std::string settings;
    try {
        settings = pluginConfigFilePath(dir, "VellanorWarehouse.ini");
    } catch (const Orvane::Exception&) {
        // A folder with no lossless name holds no settings file of ours.
        return;
    }
    std::ifstream in(WinStandIn::toLocalPath(settings));
    std::string line;
    bool inSection = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line[0] == '[') {
            inSection = line == "[VellanorWarehouse]";
            continue;
        }
        std::size_t equals = line.find('=');
        if (inSection && equals != std::string::npos && equals > 0 && equals + 1 < line.size())
            take(line.substr(0, equals), line.substr(equals + 1));
    }
}

// A whole number from 1 to `max`, else 0.
std::uint64_t positiveNumber(const std::string& text, std::uint64_t max)
{
    if (text.empty() || text.size() > 12)
        return 0;
    std::uint64_t n = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return 0;
        n = n * 10 + std::uint64_t(c - '0');
    }
    return n <= max ? n : 0;
}

}  // namespace

std::u16string warehouseServiceHost()
{
    std::u16string host = kDefaultWarehouseHost;
    readSettings([&](const std::string& key, const std::string& value) {
        // A host name and port only: no path, query or credentials.
        if (key == "host" && value.find_first_of("/?#@\\ ") == std::string::npos)
            host.assign(value.begin(), value.end());
    });
    return host;
}

std::u16string warehouseStartPage(const std::u16string& host)
{
    return u"http://" + host + u"/3dwarehouse/?ctyp=sm&cv=p8.0.4811&hl=en_US";
}

WarehouseLimits warehouseLimits()
{
    WarehouseLimits limits;
    constexpr std::uint64_t kMaxMB = std::uint64_t(1) << 30;
    readSettings([&](const std::string& key, const std::string& value) {
        if (key == "downloadLimitMB") {
            if (std::uint64_t n = positiveNumber(value, 4095))
                limits.downloadBytes = n * WarehouseLimits::kMB;
        } else if (key == "unpackLimitMB") {
            if (std::uint64_t n = positiveNumber(value, kMaxMB))
                limits.unpackBytes = n * WarehouseLimits::kMB;
        } else if (key == "entryLimitMB") {
            if (std::uint64_t n = positiveNumber(value, kMaxMB))
                limits.entryBytes = n * WarehouseLimits::kMB;
        } else if (key == "entryCountLimit") {
            if (std::uint64_t n = positiveNumber(value, 0xFFFFFFFFu))
                limits.entryCount = std::uint32_t(n);
        } else if (key == "stallSeconds") {
            if (std::uint64_t n = positiveNumber(value, 86400))
                limits.stallSeconds = std::uint32_t(n);
        }
    });
    return limits;
}

}  // namespace Tavrin
