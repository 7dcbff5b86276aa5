#include "plugin/Plugin.h"

#include "base/Constants.h"
#include "hostlink/HostText.h"
#include "hostlink/Module.h"

namespace Tavrin {

const std::u16string& moduleDescription()
{
    // Built at load by initializePluginConstants; first use builds it too, so
    // a caller that runs before the load hook still gets the whole text.
    static const std::u16string description = [] {
        std::u16string text = PRODUCT_NAME;
        text += u' ';
        text += toWideString(std::string(Orvane::VERSION_TEXT));
        if (!Orvane::REVISION_TEXT.empty()) {
            text += u' ';
            text += toWideString(std::string(Orvane::REVISION_TEXT));
        }
        return text;
    }();
    return description;
}

void initializePluginConstants()
{
    moduleDescription();
}

}  // namespace Tavrin

#ifdef _WIN32
BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
#else
BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID)
#endif
{
    if (reason == DLL_PROCESS_ATTACH)
        Tavrin::setModuleInstance(instance);
    return TRUE;
}
