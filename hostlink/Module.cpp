#include "hostlink/Module.h"

namespace Tavrin {
namespace {

HINSTANCE gModuleInstance = nullptr;

}  // namespace

HINSTANCE getModuleInstance()
{
    return gModuleInstance;
}

void setModuleInstance(HINSTANCE instance)
{
    gModuleInstance = instance;
}

void tellUser(Interface* i, BOOL suppressPrompts, DWORD logType, const std::u16string& text)
{
    if (suppressPrompts)
        i->Log()->LogEntry(logType, NO_DIALOG, MESSAGE_CAPTION, u"%s", text.c_str());
    else
        MessageBoxW(nullptr, text.c_str(), MESSAGE_CAPTION, MB_OK);
}

}  // namespace Tavrin
