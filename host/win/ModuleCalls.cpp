/*
 * Keeps the one process-wide hook that callModule runs around a call, and ends the process when an
 * exception leaves such a call.
 */
#include "host/win/ModuleCalls.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace WinStandIn {
namespace {

ModuleCallHook& hook()
{
    static ModuleCallHook h;
    return h;
}

}  // namespace

void setModuleCallHook(ModuleCallHook h)
{
    hook() = std::move(h);
}

void moduleCallHook(const char* call, bool entering)
{
    // Calling an empty hook would throw, and callModule would take that for the module's
    // exception.
    if (hook())
        hook()(call, entering);
}

void exceptionCrossedWindows(const char* call) noexcept
{
    std::fprintf(stderr, "[windows] an exception left the module's %s: the process ends\n", call);
    std::fflush(stderr);
    std::abort();
}

}  // namespace WinStandIn
