// The module's top level: its entry and its description.
#pragma once

#include <string>

#include "base/WindowsApi.h"

// Reasons of DllMain (Windows declares them there).
#ifndef _WIN32
constexpr DWORD DLL_PROCESS_DETACH = 0;
constexpr DWORD DLL_PROCESS_ATTACH = 1;
#endif

namespace Tavrin {

// "Vellanor Version: 1.4.1", with " " and the revision text after it when
// there is one. Built once; the reference stays valid until the module is unloaded.
const std::u16string& moduleDescription();

// Builds the plug-in's load-time texts in their fixed order; called once when
// the module is attached, after the base texts exist.
void initializePluginConstants();

}  // namespace Tavrin

// The module entry: keeps the instance handle on process attach. Always TRUE.
// On Windows the system's loader calls it by its C name.
#ifdef _WIN32
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);
#else
BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);
#endif
