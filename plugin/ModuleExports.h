// The module's exports through which the host finds its plug-in classes.
#pragma once

#include "host/sdk/Interface.h"

// The DLL exports these by name, and nothing else.
#ifdef _WIN32
#define VELLANOR_MODULE_EXPORT __declspec(dllexport)
#else
#define VELLANOR_MODULE_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {
// "Vellanor Version: 1.4.1" (and the revision when there is one).
VELLANOR_MODULE_EXPORT const MCHAR* LibDescription();
// The number of plug-in classes: 3.
VELLANOR_MODULE_EXPORT int LibNumberClasses();
// The descriptor of class `i`: 0 the exporter; 1 and 2 (importer and model
// library utility) once they are built; null for any other index.
VELLANOR_MODULE_EXPORT ClassDesc* LibClassDesc(int i);
// The host version the module was built for.
VELLANOR_MODULE_EXPORT ULONG LibVersion();
// 0: the host must not defer loading the module.
VELLANOR_MODULE_EXPORT ULONG CanAutoDefer();
}

namespace Tavrin {

// Builds every load-time table of the module in its fixed order, once.
// The host's first call of an entry point runs it, right after loading,
// when every static text of the libraries exists.
void initializeModule();

}  // namespace Tavrin
