// How Windows calls what a module gave it: window and dialog procedures and
// the methods of the module's COM objects. An exception that leaves such a
// call crosses Windows' own frames, which know nothing of C++ exceptions: on
// 64-bit Windows the process ends there. The stand-in ends it too, saying
// which call was crossed.
#pragma once

#include <functional>

namespace WinStandIn {

// Called as each such call begins (`entering` true) and as it returns:
// tests make the module's own code fail inside one.
using ModuleCallHook = std::function<void(const char* call, bool entering)>;
void setModuleCallHook(ModuleCallHook hook);

void moduleCallHook(const char* call, bool entering);
[[noreturn]] void exceptionCrossedWindows(const char* call) noexcept;

// Runs `f`, a call into the module, as Windows runs it.
template <class F>
auto callModule(const char* call, F&& f) noexcept -> decltype(f())
{
    try {
        moduleCallHook(call, true);
        auto result = f();
        moduleCallHook(call, false);
        return result;
    } catch (...) {
        exceptionCrossedWindows(call);
    }
}

}  // namespace WinStandIn
