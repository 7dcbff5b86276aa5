/*
 * Answers the COM, BSTR and VARIANT calls a module makes, and downloads URLs in two ways.
 * URLDownloadToFileW blocks: it streams the body into a side file, reports progress from inside
 * the transfer and renames the file at the end. The asynchronous way joins a moniker, which holds
 * the URL, and a bind context, which holds the callback, into a binding that registers itself with
 * the message loop. There wait moves the transfer and tell passes the news to the callback, which
 * reads the body back through the binding's own stream. A stop is marked first and told later,
 * from the loop.
 */
#include "host/win/Ole.h"
#include "host/win/DialogScript.h"
#include "host/win/FileNames.h"
#include "host/win/Http.h"
#include "host/win/ModuleCalls.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

namespace WinStandIn {
IClassFactory* webBrowserClassFactory();
}

HRESULT OleInitialize(LPVOID /*reserved*/)
{
    return S_OK;
}

void OleUninitialize() {}

HRESULT CoInitialize(LPVOID /*reserved*/)
{
    return S_OK;
}

void CoUninitialize() {}

HRESULT OleSetContainedObject(IUnknown* object, BOOL /*contained*/)
{
    return object ? S_OK : E_POINTER;
}

HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, void* /*serverInfo*/, REFIID riid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    // Another class, or a context without either in-process flag, such as a local server alone,
    // reads as not registered.
    if (clsid != CLSID_WebBrowser || !(context & (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER)))
        return REGDB_E_CLASSNOTREG;
    return WinStandIn::webBrowserClassFactory()->QueryInterface(riid, object);
}

void* CoTaskMemAlloc(std::size_t size)
{
    // malloc(0) may return null, which a caller would take for lack of memory.
    return std::malloc(size ? size : 1);
}

void CoTaskMemFree(void* block)
{
    std::free(block);
}

BSTR SysAllocString(const OLECHAR* text)
{
    if (!text)
        return nullptr;
    std::size_t n = std::char_traits<OLECHAR>::length(text);
    // The block starts at the text, with no length stored before it, so the string ends at its
    // first null. For "ab" it is three units: two letters and the terminator.
    auto* b = static_cast<BSTR>(std::malloc((n + 1) * sizeof(OLECHAR)));
    if (b)
        std::memcpy(b, text, (n + 1) * sizeof(OLECHAR));
    return b;
}

void SysFreeString(BSTR text)
{
    std::free(text);
}

void VariantInit(VARIANT* v)
{
    v->vt = VT_EMPTY;
    v->bstrVal = nullptr;
}

HRESULT VariantClear(VARIANT* v)
{
    if (v->vt == VT_BSTR)
        SysFreeString(v->bstrVal);
    // Back to VT_EMPTY, so that a second clear does not free the same string again.
    VariantInit(v);
    return S_OK;
}

namespace {

// A wide Windows path as this machine names the file; "" when the name has
// no lossless form here.
// The file a download writes, as CreateFileW reads its name: a name it
// refuses (a device, a character Windows does not allow, a trailing dot or
// blank, a path past MAX_PATH) is no file, and nothing is written for it.
std::string localFile(LPCWSTR file)
{
    WinStandIn::ResolvedName name;
    if (WinStandIn::resolveName(file, name, MAX_PATH) != ERROR_SUCCESS || name.device)
        return {};
    return name.local;
}

}  // namespace

HRESULT URLDownloadToFileW(IUnknown* /*caller*/, LPCWSTR url, LPCWSTR file, DWORD /*reserved*/,
                           IBindStatusCallback* callback)
{
    if (!url || !file)
        return E_POINTER;
    const std::string target = localFile(file);
    if (target.empty())
        return E_FAIL;
    // The body goes to a neighbour file first, so an existing target stays as it was until the
    // download has succeeded.
    const std::string part = target + ".download";
    std::FILE* out = std::fopen(part.c_str(), "wb");
    if (!out)
        return E_FAIL;
    IHttpNegotiate* negotiate = nullptr;
    if (void* p = nullptr; callback && SUCCEEDED(WinStandIn::callModule("IBindStatusCallback::QueryInterface", [&] {
                        return callback->QueryInterface(IID_IHttpNegotiate, &p);
                    })) &&
                    p)
        negotiate = static_cast<IHttpNegotiate*>(p);
    bool responded = false;
    auto respond = [&](long status) {
        // Status 0, as for a file URL, is not an HTTP answer and is not told. respond has two
        // callers, begin and the error path below, and responded keeps it to one call.
        if (negotiate && status > 0 && !responded) {
            responded = true;
            WinStandIn::callModule("IHttpNegotiate::OnResponse",
                                   [&] { return negotiate->OnResponse(DWORD(status), u"", nullptr, nullptr); });
        }
    };
    ULONG max = 0;
    ULONG received = 0;
    bool begun = false;
    bool writeFailed = false;
    bool aborted = false;
    // Just E_ABORT stops the download; other results are ignored. Once aborted is set, the
    // callback gets no more reports through here.
    auto report = [&](ULONG status) {
        if (callback && !aborted &&
            WinStandIn::callModule("IBindStatusCallback::OnProgress",
                                   [&] { return callback->OnProgress(received, max, status, url); }) == E_ABORT)
            aborted = true;
        return !aborted;
    };
    WinStandIn::FetchResult r = WinStandIn::fetchUrl(
        WinStandIn::narrow(url),
        [&](std::size_t announced, long status) {
            begun = true;
            respond(status);
            max = announced > 0xFFFFFFFFu ? 0xFFFFFFFFu : ULONG(announced);
            // begin has no way to stop the transfer: an abort here takes effect when the sink gets
            // its first bytes, or in the check after the transfer if there is no body.
            report(BINDSTATUS_BEGINDOWNLOADDATA);
        },
        [&](const char* data, std::size_t size) {
            if (aborted)
                return false;
            if (std::fwrite(data, 1, size, out) != size) {
                writeFailed = true;
                return false;
            }
            // The count saturates as the call's 32-bit progress does.
            received = size > 0xFFFFFFFFu - received ? 0xFFFFFFFFu : ULONG(received + size);
            return report(BINDSTATUS_DOWNLOADINGDATA);
        });
    // As a rule libcurl gives up on an answer of 400 or more before its body, so begin did not run
    // and the status is told here.
    if (r.failure == WinStandIn::FetchResult::Failure::Status)
        respond(r.status);
    if (negotiate)
        negotiate->Release();
    if (callback)
        WinStandIn::callModule("IBindStatusCallback::OnProgress",
                               [&] { return callback->OnProgress(received, max, BINDSTATUS_ENDDOWNLOADDATA, url); });
    // fclose writes out what is still buffered, so a full disk may show up just here.
    bool closed = std::fclose(out) == 0;
    // Windows does not hold a body that ends early against its announced size.
    const bool whole = r.ok || r.failure == WinStandIn::FetchResult::Failure::ShortBody;
    std::error_code error;
    if (aborted || !whole || writeFailed || !closed) {
        std::filesystem::remove(part, error);
        // The order matters: an abort and a failed write both make the sink return false, which
        // libcurl reports as a failed transfer, so they are tested before r.failure picks a code.
        if (aborted)
            return E_ABORT;
        if (!r.ok)
            std::fprintf(stderr, "[download] %s: %s\n", WinStandIn::narrow(url).c_str(), r.error.c_str());
        if (writeFailed || !closed)
            return E_FAIL;
        return r.failure == WinStandIn::FetchResult::Failure::Redirect ? INET_E_REDIRECT_FAILED
                                                                       : INET_E_DOWNLOAD_FAILURE;
    }
    std::filesystem::rename(part, target, error);
    if (error) {
        std::filesystem::remove(part, error);
        return E_FAIL;
    }
    return S_OK;
}

// ---------------------------------------------------------------- asynchronous binding

namespace {

// An object that answers IUnknown alone, deleted with its last reference.
template <class Interface>
class OnlyUnknown : public Interface {
public:
    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = riid == IID_IUnknown ? static_cast<IUnknown*>(this) : nullptr;
        if (!*object)
            return E_NOINTERFACE;
        ++refs_;
        return S_OK;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override
    {
        // Copied first, because refs_ is gone after the delete.
        const ULONG n = --refs_;
        if (n == 0)
            delete this;
        return n;
    }

protected:
    // Protected, so that these objects go by Release and not by a direct delete from outside;
    // virtual, so that delete this runs the derived destructor.
    virtual ~OnlyUnknown() = default;

private:
    ULONG refs_ = 1;
};

// The callback registered with the context is held until the context goes or
// the callback is revoked.
class StandInBindCtx final : public OnlyUnknown<IBindCtx> {
public:
    explicit StandInBindCtx(IBindStatusCallback* callback) : callback(callback)
    {
        WinStandIn::callModule("IBindStatusCallback::AddRef", [&] { return callback->AddRef(); });
    }
    void revoke()
    {
        // Cleared before Release, so that a revoke from inside that call, or the later destructor,
        // does not release twice.
        if (IBindStatusCallback* c = callback) {
            callback = nullptr;
            WinStandIn::callModule("IBindStatusCallback::Release", [&] { return c->Release(); });
        }
    }
    IBindStatusCallback* callback;

private:
    ~StandInBindCtx() override { revoke(); }
};

// How long after a stop OnStopBinding is told, at the earliest.
int stopToldAfterMs = 0;

// One download: the transfer runs while the thread's message loop waits, and
// what it brings is told to the callback inside DispatchMessageW.
class StandInBinding final : public IBinding, public IStream, public WinStandIn::LoopWork {
public:
    StandInBinding(const std::string& url, const std::u16string& wideUrl, IBindStatusCallback* callback)
        : transfer_(url), url_(wideUrl), callback_(callback)
    {
        WinStandIn::callModule("IBindStatusCallback::AddRef", [&] { return callback_->AddRef(); });
    }
    ~StandInBinding() { letGoOfCallback(); }

    // Asks the callback for its flags, tells it the binding has begun and joins the loop. Refusal
    // comes before the loop's reference is taken, so in that case BindToStorage's Release deletes
    // the binding and OnStopBinding is not called.
    HRESULT start()
    {
        if (void* p = nullptr; SUCCEEDED(WinStandIn::callModule("IBindStatusCallback::QueryInterface", [&] {
                return callback_->QueryInterface(IID_IHttpNegotiate, &p);
            })) && p)
            negotiate_ = static_cast<IHttpNegotiate*>(p);
        DWORD flags = 0;
        BINDINFO info;
        info.cbSize = sizeof info;
        WinStandIn::callModule("IBindStatusCallback::GetBindInfo", [&] { return callback_->GetBindInfo(&flags, &info); });
        // Only the asynchronous form is here: a blocking bind is URLDownloadToFileW's.
        if (!(flags & BINDF_ASYNCHRONOUS))
            return E_NOTIMPL;
        // The callback gets the binding here and may call Abort at once; the binding still joins
        // the loop below, since that is where OnStopBinding is told.
        WinStandIn::callModule("IBindStatusCallback::OnStartBinding",
                               [&] { return callback_->OnStartBinding(0, this); });
        AddRef();  // the loop's, until the binding stops
        inLoop_ = true;
        WinStandIn::addLoopWork(this);
        // Stopped already: the stop is told from the loop, as any other.
        if (!stopping_)
            progress(0, 0, BINDSTATUS_SENDINGREQUEST);
        return MK_S_ASYNCHRONOUS;
    }

    // IUnknown
    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        if (!object)
            return E_POINTER;
        // Both bases carry an IUnknown; COM wants one fixed pointer for it, so a query for it gets
        // the IBinding side.
        if (riid == IID_IUnknown || riid == IID_IBinding)
            *object = static_cast<IBinding*>(this);
        else if (riid == IID_IStream)
            *object = static_cast<IStream*>(this);
        else {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        ++refs_;
        return S_OK;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override
    {
        const ULONG n = --refs_;
        if (n == 0)
            delete this;
        return n;
    }

    HRESULT Abort() override
    {
        if (stopping_)
            return E_FAIL;
        halt();
        return S_OK;
    }

    HRESULT Read(void* data, ULONG size, ULONG* read) override
    {
        const std::size_t n = transfer_.take(static_cast<char*>(data), size);
        if (read)
            *read = ULONG(n);
        if (n > 0)
            return S_OK;
        // With 100 bytes held and 4096 asked for, the first read gives S_OK and 100; the next
        // gives E_PENDING while the transfer runs and S_FALSE once it is done.
        return transfer_.done ? S_FALSE : E_PENDING;
    }

    // LoopWork
    bool wait(int ms) override
    {
        if (stopped_)
            return false;
        if (stopping_) {
            // With 500 ms left and ms 50 this sleeps 50 and returns false; with 20 left it sleeps
            // 20 and returns true, so tell can end the binding.
            const auto left = stopDue_ - std::chrono::steady_clock::now();
            if (left > std::chrono::milliseconds(ms)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(ms));
                return false;
            }
            std::this_thread::sleep_for(left);
            return true;
        }
        // Unread bytes count as something to tell, so a callback that leaves part of the body is
        // notified again even when the network brings nothing.
        return transfer_.step(ms) || transfer_.hasBody();
    }
    void tell() override
    {
        if (stopped_)
            return;
        // The callbacks may drop their references and stop gives up the loop's; this one keeps the
        // object alive until the Release below.
        AddRef();
        if (!stopping_)
            tellNews();
        else if (std::chrono::steady_clock::now() >= stopDue_)
            stop(E_ABORT);
        settle();
        Release();
    }

private:
    // A stop asked for: told later, from the loop; the transfer is read no more.
    void halt()
    {
        if (stopping_)
            return;
        stopping_ = true;
        stopDue_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(stopToldAfterMs);
    }

    void letGoOfCallback()
    {
        // The pointers are cleared before their Release, so re-entry and the destructor after a
        // stop find nothing left to release.
        if (negotiate_) {
            IHttpNegotiate* n = negotiate_;
            negotiate_ = nullptr;
            WinStandIn::callModule("IHttpNegotiate::Release", [&] { return n->Release(); });
        }
        if (IBindStatusCallback* c = callback_) {
            callback_ = nullptr;
            WinStandIn::callModule("IBindStatusCallback::Release", [&] { return c->Release(); });
        }
    }

    // false when the callback stopped the download.
    bool progress(ULONG done, ULONG max, ULONG status)
    {
        if (!stopping_ && WinStandIn::callModule("IBindStatusCallback::OnProgress", [&] {
                return callback_->OnProgress(done, max, status, url_.c_str());
            }) == E_ABORT)
            halt();
        return !stopping_;
    }

    static ULONG saturated(std::size_t n) { return n > 0xFFFFFFFFu ? 0xFFFFFFFFu : ULONG(n); }

    void respond(long status)
    {
        if (negotiate_ && status > 0 && !responded_) {
            responded_ = true;
            WinStandIn::callModule("IHttpNegotiate::OnResponse",
                                   [&] { return negotiate_->OnResponse(DWORD(status), u"", nullptr, nullptr); });
        }
    }

    // Tells what has come since the last tell in a fixed order: redirects, headers, data, end. A
    // small page that arrives whole can go through begin, first data, end, last data and stop in
    // one call. A callback that stops the download ends the pass at that point.
    void tellNews()
    {
        while (redirectsTold_ < transfer_.redirects) {
            ++redirectsTold_;
            if (!progress(0, 0, BINDSTATUS_REDIRECTING))
                return;
        }
        if (transfer_.headed && !begun_) {
            begun_ = true;
            respond(transfer_.status);
            if (stopping_ || !progress(0, saturated(transfer_.announced), BINDSTATUS_BEGINDOWNLOADDATA))
                return;
        }
        if (transfer_.hasBody()) {
            const ULONG done = saturated(transfer_.received);
            const ULONG max = saturated(transfer_.announced);
            if (!progress(done, max, BINDSTATUS_DOWNLOADINGDATA))
                return;
            if (!data(firstData_ ? BSCF_FIRSTDATANOTIFICATION : BSCF_INTERMEDIATEDATANOTIFICATION))
                return;
            firstData_ = false;
        }
        if (!transfer_.done)
            return;
        const WinStandIn::FetchResult& r = transfer_.result;
        if (r.failure == WinStandIn::FetchResult::Failure::Status)
            respond(r.status);
        // A body shorter than announced still counts as whole, as in URLDownloadToFileW; other
        // failures skip the last data notice and go to stop with an error.
        const bool whole = r.ok || r.failure == WinStandIn::FetchResult::Failure::ShortBody;
        if (!progress(saturated(transfer_.received), saturated(transfer_.announced), BINDSTATUS_ENDDOWNLOADDATA))
            return;
        if (whole && !data(BSCF_LASTDATANOTIFICATION))
            return;
        if (!r.ok)
            std::fprintf(stderr, "[download] %s: %s\n", WinStandIn::narrow(url_.c_str()).c_str(), r.error.c_str());
        stop(whole ? S_OK
                   : r.failure == WinStandIn::FetchResult::Failure::Redirect ? INET_E_REDIRECT_FAILED
                                                                             : INET_E_DOWNLOAD_FAILURE);
    }

    bool data(DWORD flags)
    {
        FORMATETC format;
        format.tymed = TYMED_ISTREAM;
        STGMEDIUM medium;
        medium.tymed = TYMED_ISTREAM;
        // Lent without a reference: a callback that keeps the stream past this call must AddRef
        // it.
        medium.pstm = this;
        const HRESULT r = WinStandIn::callModule("IBindStatusCallback::OnDataAvailable", [&] {
            return callback_->OnDataAvailable(flags, saturated(transfer_.received), &format, &medium);
        });
        // A failure code of whatever kind stops the download here, while progress heeds E_ABORT
        // alone.
        if (FAILED(r))
            halt();
        return !stopping_;
    }

    // The end: the transfer goes with the loop's reference, the callback is
    // told once, never again, and is let go of.
    void stop(HRESULT result)
    {
        if (stopped_)
            return;
        // Set before the module is called, so that an Abort from inside OnStopBinding gets E_FAIL
        // and a nested tell returns at once.
        stopped_ = true;
        stopping_ = true;
        if (inLoop_) {
            inLoop_ = false;
            WinStandIn::removeLoopWork(this);
            loopRefLeft_ = true;
        }
        WinStandIn::callModule("IBindStatusCallback::OnStopBinding",
                               [&] { return callback_->OnStopBinding(result, nullptr); });
        letGoOfCallback();
    }

public:
    // Drops the loop's reference once the binding stopped; the caller holds one of its own.
    void settle()
    {
        if (loopRefLeft_) {
            loopRefLeft_ = false;
            // A bare decrement that does not delete at zero, hence the need for the caller's own
            // reference.
            --refs_;
        }
    }

private:

    WinStandIn::StepTransfer transfer_;
    std::u16string url_;
    IBindStatusCallback* callback_;
    IHttpNegotiate* negotiate_ = nullptr;
    ULONG refs_ = 1;
    // Stopped (told or not), and told.
    bool stopping_ = false;
    bool stopped_ = false;
    std::chrono::steady_clock::time_point stopDue_;
    bool inLoop_ = false;
    bool loopRefLeft_ = false;
    bool responded_ = false;
    bool begun_ = false;
    bool firstData_ = true;
    unsigned redirectsTold_ = 0;
};

class StandInUrlMoniker final : public OnlyUnknown<IMoniker> {
public:
    explicit StandInUrlMoniker(std::u16string url) : url_(std::move(url)) {}
    HRESULT BindToStorage(IBindCtx* context, IMoniker*, REFIID riid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        // The cast is unchecked: the context has to come from CreateAsyncBindCtx. A revoked
        // callback is null and fails the test below.
        auto* c = static_cast<StandInBindCtx*>(context);
        if (!c || !c->callback || riid != IID_IStream)
            return E_INVALIDARG;
        auto* binding = new StandInBinding(WinStandIn::narrow(url_.c_str()), url_, c->callback);
        const HRESULT r = binding->start();
        binding->settle();
        // After a good start the loop's reference keeps the binding; after a refused one this
        // deletes it. The stream reaches the callback through OnDataAvailable, and *object stays
        // null.
        binding->Release();
        return r;
    }

private:
    std::u16string url_;
};

}  // namespace

HRESULT CreateURLMonikerEx(IMoniker* /*context*/, LPCWSTR url, IMoniker** moniker, DWORD flags)
{
    if (!url || !moniker)
        return E_POINTER;
    *moniker = nullptr;
    if (flags != URL_MK_UNIFORM)
        return E_INVALIDARG;
    *moniker = new StandInUrlMoniker(url);
    return S_OK;
}

HRESULT CreateAsyncBindCtx(DWORD /*reserved*/, IBindStatusCallback* callback, void* /*formats*/, IBindCtx** context)
{
    if (!context)
        return E_POINTER;
    *context = callback ? new StandInBindCtx(callback) : nullptr;
    return callback ? S_OK : E_INVALIDARG;
}

HRESULT RevokeBindStatusCallback(IBindCtx* context, IBindStatusCallback* callback)
{
    auto* c = static_cast<StandInBindCtx*>(context);
    if (!c || !callback || c->callback != callback)
        return E_INVALIDARG;
    // Bindings already started hold their own reference to the callback and go on.
    c->revoke();
    return S_OK;
}

void WinStandIn::setStopToldAfter(int ms)
{
    // Read when a stop is asked for, so a change does not move a stop already due. A negative
    // value such as -5 becomes 0.
    stopToldAfterMs = ms < 0 ? 0 : ms;
}
