#include "host/win/Ole.h"
#include "host/win/DialogScript.h"
#include "host/win/FileNames.h"
#include "host/win/Http.h"
#include "host/win/ModuleCalls.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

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
    if (clsid != CLSID_WebBrowser || !(context & (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER)))
        return REGDB_E_CLASSNOTREG;
    return WinStandIn::webBrowserClassFactory()->QueryInterface(riid, object);
}

void* CoTaskMemAlloc(std::size_t size)
{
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
        },
        [&] { return report(begun ? BINDSTATUS_DOWNLOADINGDATA : BINDSTATUS_SENDINGREQUEST); });
    if (r.failure == WinStandIn::FetchResult::Failure::Status)
        respond(r.status);
    if (negotiate)
        negotiate->Release();
    if (callback)
        WinStandIn::callModule("IBindStatusCallback::OnProgress",
                               [&] { return callback->OnProgress(received, max, BINDSTATUS_ENDDOWNLOADDATA, url); });
    bool closed = std::fclose(out) == 0;
    // Windows does not hold a body that ends early against its announced size.
    const bool whole = r.ok || r.failure == WinStandIn::FetchResult::Failure::ShortBody;
    std::error_code error;
    if (aborted || !whole || writeFailed || !closed) {
        std::filesystem::remove(part, error);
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
