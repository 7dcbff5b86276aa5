// One barrier at every call the host or Windows makes into the module: an
// entry point (an export, an import, a menu action) or a callback (a window
// or dialog procedure, the browser control's and the download's callbacks).
// Nothing thrown inside crosses back into the caller, which knows nothing of
// C++ exceptions: the user is told once, and the call answers failure as its
// caller expects.
#pragma once

#include <exception>
#include <string>

#include "host/sdk/Interface.h"
#include "base/WindowsApi.h"
#include "hostlink/Module.h"

namespace Tavrin {

// The text of a failure that carries no message of its own, and the last
// thing told when even a message cannot be made.
constexpr const MCHAR* FATAL_ERROR_TEXT = u"Fatal Error: exception caught.";

// Why a call broke off, for the user: "out of memory", the message of the
// module's own exception, a standard exception's text, or "unknown exception".
std::u16string failureCause(const std::exception_ptr& failure);
// Whether the failure is the module's own exception, whose message is meant
// for the user as it is.
bool isModuleFailure(const std::exception_ptr& failure) noexcept;

// How an entry tells the user when its own message cannot be made (memory
// ran out again): the fixed text in a message box, or with prompts
// suppressed in the host's log.
struct LastResort {
    Interface* host = nullptr;
    BOOL suppressPrompts = FALSE;
    HWND owner = nullptr;
    const MCHAR* caption = MESSAGE_CAPTION;
};
void tellLastResort(const LastResort& how) noexcept;

// The entry that runs now on this thread: callbacks made inside it hand it
// what broke them off, so that the entry tells the user once, in its own way.
class EntryScope {
public:
    EntryScope() noexcept;
    ~EntryScope();
    EntryScope(const EntryScope&) = delete;
    EntryScope& operator=(const EntryScope&) = delete;
    // What a callback inside kept (the first one), taken away.
    std::exception_ptr takeCallbackFailure() noexcept;

private:
    friend void keepCallbackFailure(const std::exception_ptr&) noexcept;
    friend bool callbackFailed() noexcept;
    EntryScope* outer_;
    std::exception_ptr callbackFailure_;
};

// A callback's failure: kept for the entry it runs in, or, outside any
// entry, told here at once.
void keepCallbackFailure(const std::exception_ptr& failure) noexcept;
// Whether a callback inside the current entry has failed.
bool callbackFailed() noexcept;
// Throws what a callback inside the current entry kept, if anything: the
// entry stops where the Windows call that ran the callbacks returns.
void throwCallbackFailure();

// An entry point: runs `work` and answers what it answers. When anything is
// thrown inside, or a callback inside it failed, `onFailure` (given what was
// thrown) undoes what must be and tells the user, and the entry answers
// `failed`; should that throw too, the user is told the last resort.
template <class Result, class Work, class OnFailure>
Result hostEntry(Result failed, const LastResort& lastResort, Work&& work, OnFailure&& onFailure) noexcept
{
    EntryScope scope;
    std::exception_ptr failure;
    try {
        Result result = work();
        failure = scope.takeCallbackFailure();
        if (!failure)
            return result;
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        onFailure(failure);
    } catch (...) {
        tellLastResort(lastResort);
    }
    return failed;
}

// A call the host makes of the module on its own, no user's action behind
// it (loading the module, asking a descriptor or the utility for what it
// offers): what breaks it off goes to the host's log under `caption`, and
// the call answers `failed`.
void logFailure(const MCHAR* caption, const std::exception_ptr& failure);
template <class Result, class Work>
Result hostQuery(Result failed, Work&& work, const MCHAR* caption = MESSAGE_CAPTION) noexcept
{
    return hostEntry<Result>(failed, LastResort{GetCOREInterface(), TRUE, nullptr, caption}, work,
                             [caption](const std::exception_ptr& failure) { logFailure(caption, failure); });
}

// A callback from Windows or a system object: runs `work` and answers what
// it answers. When anything is thrown inside, the failure goes to the entry
// it runs in and `onFailure` answers what the caller expects (and ends what
// cannot go on: a dialog, a window, a download); should that throw too, the
// callback answers `failed`.
template <class Result, class Work, class OnFailure>
Result callbackBarrier(Result failed, Work&& work, OnFailure&& onFailure) noexcept
{
    try {
        return work();
    } catch (...) {
        keepCallbackFailure(std::current_exception());
    }
    try {
        return onFailure();
    } catch (...) {
        keepCallbackFailure(std::current_exception());
    }
    return failed;
}

}  // namespace Tavrin
