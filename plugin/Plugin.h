// What every plug-in class of the module shares: the module instance handle,
// the module description and the narrow-to-wide text conversion used for
// texts handed to the host and to message boxes.
#pragma once

#include <string>

#include "host/win/WinUser.h"

// Reasons of DllMain.
constexpr DWORD DLL_PROCESS_DETACH = 0;
constexpr DWORD DLL_PROCESS_ATTACH = 1;

namespace Tavrin {

// The scene importer's class id, the two words of a Class_ID: its class descriptor's,
// and the one the model-library utility imports with.
struct ClassIdWords {
    DWORD a;
    DWORD b;
};
constexpr ClassIdWords IMPORTER_CLASS_ID = {0x06CC0E3B, 0x28C77F86};

// The module's instance handle: null until the module is attached to a process.
HINSTANCE getModuleInstance();

// Each byte up to the first NUL widened to the wide character of the same code value.
std::u16string toWideString(const std::string& text);

// A UTF-8 text (a document's names) as wide text, up to its first NUL; text
// that is not well-formed UTF-8 is widened byte by byte as toWideString does.
std::u16string utf8ToWideString(const std::string& text);

// Wide text as UTF-8 with each lone surrogate shown as U+FFFD: a name the user
// gave is kept whole even where one unit is no character.
std::string utf8WithStrayUnitsShown(const std::u16string& text);

// A host file name (wide text) as the module's native path: UTF-8, which keeps
// every character, so the file functions open the very file the host named.
// Null gives "". Throws Orvane::Exception type 4, naming the file, when the
// name holds a unit that is no character (a lone surrogate): no narrow name
// stands for it, and no other file may be opened in its place.
std::string nativeFileName(const char16_t* name);

// A native path (UTF-8, up to its first NUL) as the host's wide text. Throws
// Orvane::Exception type 3, naming the file, when it is not UTF-8: widened
// byte by byte it would name another file.
std::u16string hostFileName(const std::string& nativePath);

// The native path of the file `fileName` inside the plug-in configuration
// folder `folder` (the host's wide text), whether or not the folder ends with
// a separator; an empty or null folder gives the bare file name. Throws as
// nativeFileName does.
std::string pluginConfigFilePath(const char16_t* folder, const std::string& fileName);

// "Vellanor Version: 1.4.1", with " " and the revision text after it when
// there is one. Built once; the reference stays valid until the module is unloaded.
const std::u16string& moduleDescription();

// Builds the plug-in's load-time texts in their fixed order; called once when
// the module is attached, after the base texts exist.
void initializePluginConstants();

}  // namespace Tavrin

// The module entry: keeps the instance handle on process attach. Always TRUE.
BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);
