// What the exporter, the importer and the model-library utility share of the
// module itself: its instance handle, the texts it shows the host under its
// name, the importer's class id and the one way of telling the user.
#pragma once

#include <string>

#include "host/sdk/Interface.h"
#include "base/WindowsApi.h"

namespace Tavrin {

// The module's instance handle: null until the module is attached to a process.
HINSTANCE getModuleInstance();
void setModuleInstance(HINSTANCE instance);

// The texts both document classes show the host.
constexpr const MCHAR* PRODUCT_NAME = u"Vellanor";
constexpr const MCHAR* AUTHOR_NAME = u"The Vellanor developers";
constexpr const MCHAR* COPYRIGHT_MESSAGE = u"Copyright the Vellanor developers. All rights reserved.";
constexpr unsigned int PRODUCT_VERSION = 505;

// Caption of every message box of the export and the import.
constexpr const MCHAR* MESSAGE_CAPTION = PRODUCT_NAME;

// The scene importer's class id, the two words of a Class_ID: its class descriptor's,
// and the one the model-library utility imports with.
struct ClassIdWords {
    DWORD a;
    DWORD b;
};
constexpr ClassIdWords IMPORTER_CLASS_ID = {0x06CC0E3B, 0x28C77F86};

// Every message box of the module is shown here. A test puts its own shower
// in place to read what the user is told, since Windows' own box waits for
// a user; `setMessageShower` returns the one it replaces (null: Windows').
using MessageShower = int (*)(HWND owner, const char16_t* text, const char16_t* caption, UINT type);
int showMessage(HWND owner, const char16_t* text, const char16_t* caption, UINT type);
MessageShower setMessageShower(MessageShower shower);

// Tells the user: a message box, or with prompts suppressed an entry of
// `logType` (SYSLOG_ERROR, SYSLOG_WARN) in the host's log.
void tellUser(Interface* i, BOOL suppressPrompts, DWORD logType, const std::u16string& text);

}  // namespace Tavrin
