/*
 * Holds two process-wide values, the instance handle and the replaceable message shower, and sends
 * what the user is told to the host's log or to a box through that shower.
 */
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

namespace {
MessageShower gMessageShower = nullptr;
}  // namespace

int showMessage(HWND owner, const char16_t* text, const char16_t* caption, UINT type)
{
    if (gMessageShower)
        return gMessageShower(owner, text, caption, type);
    return MessageBoxW(owner, Orvane::Win::winText(text), Orvane::Win::winText(caption), type);
}

MessageShower setMessageShower(MessageShower shower)
{
    const MessageShower previous = gMessageShower;
    gMessageShower = shower;
    return previous;
}

void tellUser(Interface* i, BOOL suppressPrompts, DWORD logType, const std::u16string& text)
{
    // The text is an argument of the fixed format, so a percent sign in it is printed, not
    // interpreted.
    if (suppressPrompts)
        i->Log()->LogEntry(logType, NO_DIALOG, MESSAGE_CAPTION, u"%s", text.c_str());
    else
        showMessage(nullptr, text.c_str(), MESSAGE_CAPTION, MB_OK);
}

}  // namespace Tavrin
