// Where the model library lives. The host name is a setting so a library
// mirror (or a test server) can stand in for the public service.
#pragma once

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

}  // namespace Tavrin
