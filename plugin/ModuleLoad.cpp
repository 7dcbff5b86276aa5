// The module's load hook: on this platform the runtime calls a constructor
// function of the shared object where Windows calls DllMain. It may run
// before the static texts of the libraries exist, so the load-time tables
// are built by the first entry-point call instead. On Windows the system's
// loader calls DllMain itself and the dialog is a resource of the DLL.
#ifndef _WIN32
#include <dlfcn.h>

#include "exporter/ExportOptionsDialog.h"
#include "plugin/ModuleExports.h"
#include "plugin/Plugin.h"

namespace {

__attribute__((constructor)) void attachModule()
{
    Dl_info info{};
    HINSTANCE instance = nullptr;
    if (dladdr(reinterpret_cast<void*>(&attachModule), &info) != 0)
        instance = reinterpret_cast<HINSTANCE>(info.dli_fbase);
    DllMain(instance, DLL_PROCESS_ATTACH, nullptr);
    // The module's resources: the options dialog.
    Tavrin::registerExportOptionsDialog(instance);
}

}  // namespace

#endif
