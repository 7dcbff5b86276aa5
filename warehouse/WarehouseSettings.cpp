#include "warehouse/WarehouseSettings.h"

#include "base/Exception.h"
#include "host/sdk/Interface.h"
#include "host/win/FileSystemMap.h"
#include "plugin/Plugin.h"

#include <fstream>
#include <string>

namespace Tavrin {

std::u16string warehouseServiceHost()
{
    const MCHAR* dir = GetCOREInterface()->GetDir(APP_PLUGCFG_DIR);
    std::u16string host = kDefaultWarehouseHost;
    if (!dir || !*dir)
        return host;
    std::string settings;
    try {
        settings = pluginConfigFilePath(dir, "VellanorWarehouse.ini");
    } catch (const Orvane::Exception&) {
        // A folder with no lossless name holds no settings file of ours.
        return host;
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
        if (inSection && line.rfind("host=", 0) == 0 && line.size() > 5) {
            std::string value = line.substr(5);
            // A host name and port only: no path, query or credentials.
            if (value.find_first_of("/?#@\\ ") != std::string::npos)
                continue;
            host.assign(value.begin(), value.end());
        }
    }
    return host;
}

std::u16string warehouseStartPage(const std::u16string& host)
{
    return u"http://" + host + u"/3dwarehouse/?ctyp=sm&cv=p8.0.4811&hl=en_US";
}

}  // namespace Tavrin
