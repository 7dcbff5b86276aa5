#include "host/win/Ole.h"
#include "host/win/DialogScript.h"
#include "host/win/FileSystemMap.h"
#include "host/win/Http.h"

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
std::string localFile(LPCWSTR file)
{
    std::string local;
    WinStandIn::toLocalPath(std::u16string_view(file), local);
    return local;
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
    ULONG max = 0;
    ULONG received = 0;
    bool writeFailed = false;
    WinStandIn::FetchResult r = WinStandIn::fetchUrl(
        WinStandIn::narrow(url),
        [&](std::size_t announced) {
            max = announced > 0xFFFFFFFFu ? 0xFFFFFFFFu : ULONG(announced);
            if (callback)
                callback->OnProgress(0, max, BINDSTATUS_BEGINDOWNLOADDATA, url);
        },
        [&](const char* data, std::size_t size) {
            if (std::fwrite(data, 1, size, out) != size) {
                writeFailed = true;
                return false;
            }
            received += ULONG(size);
            if (callback)
                callback->OnProgress(received, max, BINDSTATUS_DOWNLOADINGDATA, url);
            return true;
        });
    if (callback)
        callback->OnProgress(received, max, BINDSTATUS_ENDDOWNLOADDATA, url);
    bool closed = std::fclose(out) == 0;
    std::error_code error;
    if (!r.ok || writeFailed || !closed) {
        std::filesystem::remove(part, error);
        if (!r.ok)
            std::fprintf(stderr, "[download] %s: %s\n", WinStandIn::narrow(url).c_str(), r.error.c_str());
        return writeFailed || !closed ? E_FAIL : INET_E_DOWNLOAD_FAILURE;
    }
    std::filesystem::rename(part, target, error);
    if (error) {
        std::filesystem::remove(part, error);
        return E_FAIL;
    }
    return S_OK;
}
