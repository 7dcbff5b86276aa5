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

BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH)
        Tavrin::setModuleInstance(instance);
    return TRUE;
}
