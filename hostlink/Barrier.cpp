#include "hostlink/Barrier.h"

#include <new>
#include <stdexcept>

#include "base/Exception.h"
#include "hostlink/HostText.h"

namespace Tavrin {
namespace {

// The module runs on the host's one thread: no thread-local state (which a loaded module
// would hold in dynamic thread storage).
EntryScope* innermost = nullptr;

}  // namespace

std::u16string failureCause(const std::exception_ptr& failure)
{
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const std::bad_alloc&) {
        return u"out of memory";
    } catch (const Orvane::Exception& e) {
        return utf8ToWideString(e.getMessage());
    } catch (const std::exception& e) {
        return utf8ToWideString(e.what());
    } catch (...) {
    }
    return u"unknown exception";
}

bool isModuleFailure(const std::exception_ptr& failure) noexcept
{
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const Orvane::Exception&) {
        return true;
    } catch (...) {
    }
    return false;
}

void tellLastResort(const LastResort& how) noexcept
{
    // Nothing is made here: fixed texts only, and a host or a system that
    // fails to show them leaves nothing more to try.
    try {
        if (how.suppressPrompts && how.host)
            how.host->Log()->LogEntry(SYSLOG_ERROR, NO_DIALOG, how.caption, u"%s", FATAL_ERROR_TEXT);
        else
            showMessage(how.owner, FATAL_ERROR_TEXT, how.caption, MB_OK);
    } catch (...) {
    }
}

void logFailure(const MCHAR* caption, const std::exception_ptr& failure)
{
    const std::u16string text = isModuleFailure(failure) ? failureCause(failure) : std::u16string(FATAL_ERROR_TEXT);
    GetCOREInterface()->Log()->LogEntry(SYSLOG_ERROR, NO_DIALOG, caption, u"%s", text.c_str());
}

EntryScope::EntryScope() noexcept : outer_(innermost)
{
    innermost = this;
}

EntryScope::~EntryScope()
{
    innermost = outer_;
}

std::exception_ptr EntryScope::takeCallbackFailure() noexcept
{
    std::exception_ptr failure;
    failure.swap(callbackFailure_);
    return failure;
}

void keepCallbackFailure(const std::exception_ptr& failure) noexcept
{
    if (innermost) {
        if (!innermost->callbackFailure_)
            innermost->callbackFailure_ = failure;
        return;
    }
    // No entry of ours is running: no one else will tell.
    try {
        showMessage(nullptr, failureCause(failure).c_str(), MESSAGE_CAPTION, MB_OK);
    } catch (...) {
        tellLastResort(LastResort{});
    }
}

bool callbackFailed() noexcept
{
    return innermost && innermost->callbackFailure_;
}

void throwCallbackFailure()
{
    if (innermost)
        if (std::exception_ptr failure = innermost->takeCallbackFailure())
            std::rethrow_exception(failure);
}

}  // namespace Tavrin
