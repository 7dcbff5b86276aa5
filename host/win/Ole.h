// Stand-in for the COM and OLE pieces the module uses: the container
// interfaces of an embedded web browser control, string and variant
// helpers, and file download from a URL. The browser control itself is a
// stand-in too (see WebBrowser.cpp): it fetches pages over HTTP and "clicks"
// their links as the window script says.
#pragma once

#include "host/win/Windows.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using HRESULT = std::int32_t;
using ULONG = std::uint32_t;
using LONG_T = std::int32_t;
using OLECHAR = char16_t;
using BSTR = OLECHAR*;
using LPOLESTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;
using VARTYPE = unsigned short;
using VARIANT_BOOL = short;

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = HRESULT(0x80004001u);
constexpr HRESULT E_NOINTERFACE = HRESULT(0x80004002u);
constexpr HRESULT E_POINTER = HRESULT(0x80004003u);
constexpr HRESULT E_FAIL = HRESULT(0x80004005u);
constexpr HRESULT E_INVALIDARG = HRESULT(0x80070057u);
constexpr HRESULT E_OUTOFMEMORY = HRESULT(0x8007000Eu);
constexpr HRESULT REGDB_E_CLASSNOTREG = HRESULT(0x80040154u);
constexpr HRESULT E_ABORT = HRESULT(0x80004004u);
constexpr HRESULT INET_E_DATA_NOT_AVAILABLE = HRESULT(0x800C0007u);
constexpr HRESULT INET_E_DOWNLOAD_FAILURE = HRESULT(0x800C0008u);
constexpr HRESULT INET_E_REDIRECT_FAILED = HRESULT(0x800C0014u);
constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }

struct GUID {
    std::uint32_t Data1 = 0;
    std::uint16_t Data2 = 0;
    std::uint16_t Data3 = 0;
    std::uint8_t Data4[8] = {};
    friend bool operator==(const GUID&, const GUID&) = default;
};
using IID = GUID;
using CLSID = GUID;
using REFIID = const IID&;
using REFCLSID = const CLSID&;

constexpr IID IID_IUnknown{0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr IID IID_IClassFactory{0x00000001, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr IID IID_IOleObject{0x00000112, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr IID IID_IOleClientSite{0x00000118, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr IID IID_IOleInPlaceSite{0x00000119, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr IID IID_IOleInPlaceFrame{0x00000116, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr IID IID_IOleInPlaceObject{0x00000113, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr IID IID_IDocHostUIHandler{0xBD3F23C0, 0xD43E, 0x11CF, {0x89, 0x3B, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x1A}};
constexpr IID IID_IWebBrowser2{0xD30C1661, 0xCDAF, 0x11D0, {0x8A, 0x3E, 0x00, 0xC0, 0x4F, 0xC9, 0xE2, 0x6E}};
constexpr IID IID_IBindStatusCallback{0x79EAC9C1, 0xBAF9, 0x11CE, {0x8C, 0x82, 0x00, 0xAA, 0x00, 0x4B, 0xA9, 0x0B}};
constexpr IID IID_IHttpNegotiate{0x79EAC9D2, 0xBAF9, 0x11CE, {0x8C, 0x82, 0x00, 0xAA, 0x00, 0x4B, 0xA9, 0x0B}};
constexpr CLSID CLSID_WebBrowser{0x8856F961, 0x340A, 0x11D0, {0xA9, 0x6B, 0x00, 0xC0, 0x4F, 0xD7, 0x05, 0xA2}};

constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;
constexpr LONG_T OLEIVERB_SHOW = -1;

constexpr VARTYPE VT_EMPTY = 0;
constexpr VARTYPE VT_I4 = 3;
constexpr VARTYPE VT_BSTR = 8;

struct VARIANT {
    VARTYPE vt = VT_EMPTY;
    union {
        LONG_T lVal;
        BSTR bstrVal;
    };
    VARIANT() : bstrVal(nullptr) {}
};

// Status codes of a download's progress, as Windows numbers them.
constexpr ULONG BINDSTATUS_REDIRECTING = 3;
constexpr ULONG BINDSTATUS_BEGINDOWNLOADDATA = 4;
constexpr ULONG BINDSTATUS_DOWNLOADINGDATA = 5;
constexpr ULONG BINDSTATUS_ENDDOWNLOADDATA = 6;
constexpr ULONG BINDSTATUS_SENDINGREQUEST = 11;

class IUnknown {
public:
    virtual HRESULT QueryInterface(REFIID riid, void** object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default;
};

class IClassFactory : public IUnknown {
public:
    virtual HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object) = 0;
    virtual HRESULT LockServer(BOOL lock) = 0;
};

class IOleWindow : public IUnknown {
public:
    virtual HRESULT GetWindow(HWND* window) = 0;
    virtual HRESULT ContextSensitiveHelp(BOOL enterMode) = 0;
};

class IOleInPlaceActiveObject;
struct OLEMENUGROUPWIDTHS;
using HOLEMENU = void*;
using LPCBORDERWIDTHS = const RECT*;
using HACCEL = void*;

class IOleInPlaceUIWindow : public IOleWindow {
public:
    virtual HRESULT GetBorder(RECT* border) = 0;
    virtual HRESULT RequestBorderSpace(LPCBORDERWIDTHS widths) = 0;
    virtual HRESULT SetBorderSpace(LPCBORDERWIDTHS widths) = 0;
    virtual HRESULT SetActiveObject(IOleInPlaceActiveObject* object, LPCOLESTR name) = 0;
};

class IOleInPlaceFrame : public IOleInPlaceUIWindow {
public:
    virtual HRESULT InsertMenus(HMENU shared, OLEMENUGROUPWIDTHS* widths) = 0;
    virtual HRESULT SetMenu(HMENU shared, HOLEMENU ole, HWND activeObject) = 0;
    virtual HRESULT RemoveMenus(HMENU shared) = 0;
    virtual HRESULT SetStatusText(LPCOLESTR text) = 0;
    virtual HRESULT EnableModeless(BOOL enable) = 0;
    virtual HRESULT TranslateAccelerator(MSG* message, WORD id) = 0;
};

struct SIZE {
    LONG cx = 0;
    LONG cy = 0;
};

struct OLEINPLACEFRAMEINFO {
    UINT cb = 0;
    BOOL fMDIApp = FALSE;
    HWND hwndFrame = nullptr;
    HACCEL haccel = nullptr;
    UINT cAccelEntries = 0;
};

class IOleInPlaceSite : public IOleWindow {
public:
    virtual HRESULT CanInPlaceActivate() = 0;
    virtual HRESULT OnInPlaceActivate() = 0;
    virtual HRESULT OnUIActivate() = 0;
    virtual HRESULT GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, RECT* position,
                                     RECT* clip, OLEINPLACEFRAMEINFO* info) = 0;
    virtual HRESULT Scroll(SIZE extent) = 0;
    virtual HRESULT OnUIDeactivate(BOOL undoable) = 0;
    virtual HRESULT OnInPlaceDeactivate() = 0;
    virtual HRESULT DiscardUndoState() = 0;
    virtual HRESULT DeactivateAndUndo() = 0;
    virtual HRESULT OnPosRectChange(const RECT* position) = 0;
};

class IMoniker;
class IOleContainer;

class IOleClientSite : public IUnknown {
public:
    virtual HRESULT SaveObject() = 0;
    virtual HRESULT GetMoniker(DWORD assign, DWORD which, IMoniker** moniker) = 0;
    virtual HRESULT GetContainer(IOleContainer** container) = 0;
    virtual HRESULT ShowObject() = 0;
    virtual HRESULT OnShowWindow(BOOL show) = 0;
    virtual HRESULT RequestNewObjectLayout() = 0;
};

class IOleObject : public IUnknown {
public:
    virtual HRESULT SetClientSite(IOleClientSite* site) = 0;
    virtual HRESULT GetClientSite(IOleClientSite** site) = 0;
    virtual HRESULT SetHostNames(LPCOLESTR containerApp, LPCOLESTR containerObject) = 0;
    virtual HRESULT Close(DWORD saveOption) = 0;
    virtual HRESULT DoVerb(LONG_T verb, MSG* message, IOleClientSite* activeSite, LONG_T index, HWND parent,
                           const RECT* position) = 0;
};

class IOleInPlaceObject : public IOleWindow {
public:
    virtual HRESULT InPlaceDeactivate() = 0;
    virtual HRESULT UIDeactivate() = 0;
    virtual HRESULT SetObjectRects(const RECT* position, const RECT* clip) = 0;
    virtual HRESULT ReactivateAndUndo() = 0;
};

struct DOCHOSTUIINFO {
    ULONG cbSize = 0;
    DWORD dwFlags = 0;
    DWORD dwDoubleClick = 0;
    OLECHAR* pchHostCss = nullptr;
    OLECHAR* pchHostNS = nullptr;
};
constexpr DWORD DOCHOSTUIFLAG_NO3DBORDER = 0x00000004;
constexpr DWORD DOCHOSTUIFLAG_NO3DOUTERBORDER = 0x00200000;

class IDropTarget;
class IDataObject;
class IOleCommandTarget;

class IDocHostUIHandler : public IUnknown {
public:
    virtual HRESULT ShowContextMenu(DWORD id, POINT* point, IUnknown* commandTarget, void* object) = 0;
    virtual HRESULT GetHostInfo(DOCHOSTUIINFO* info) = 0;
    virtual HRESULT ShowUI(DWORD id, IOleInPlaceActiveObject* active, IOleCommandTarget* target,
                           IOleInPlaceFrame* frame, IOleInPlaceUIWindow* document) = 0;
    virtual HRESULT HideUI() = 0;
    virtual HRESULT UpdateUI() = 0;
    virtual HRESULT EnableModeless(BOOL enable) = 0;
    virtual HRESULT OnDocWindowActivate(BOOL activate) = 0;
    virtual HRESULT OnFrameWindowActivate(BOOL activate) = 0;
    virtual HRESULT ResizeBorder(const RECT* border, IOleInPlaceUIWindow* window, BOOL frameWindow) = 0;
    virtual HRESULT TranslateAccelerator(MSG* message, const GUID* group, DWORD id) = 0;
    virtual HRESULT GetOptionKeyPath(LPOLESTR* key, DWORD reserved) = 0;
    virtual HRESULT GetDropTarget(IDropTarget* target, IDropTarget** replacement) = 0;
    virtual HRESULT GetExternal(void** dispatch) = 0;
    // Asked before every navigation: S_OK with a new address in *out (from
    // CoTaskMemAlloc) goes there instead; S_FALSE follows `url`.
    virtual HRESULT TranslateUrl(DWORD translate, OLECHAR* url, OLECHAR** out) = 0;
    virtual HRESULT FilterDataObject(IDataObject* object, IDataObject** replacement) = 0;
};

class IWebBrowser2 : public IUnknown {
public:
    virtual HRESULT GoBack() = 0;
    virtual HRESULT GoForward() = 0;
    virtual HRESULT GoHome() = 0;
    virtual HRESULT Navigate2(VARIANT* url, VARIANT* flags, VARIANT* targetFrame, VARIANT* postData,
                              VARIANT* headers) = 0;
    virtual HRESULT put_Width(LONG_T width) = 0;
    virtual HRESULT put_Height(LONG_T height) = 0;
};

constexpr HRESULT E_PENDING = HRESULT(0x8000000Au);
constexpr HRESULT MK_S_ASYNCHRONOUS = HRESULT(0x000401E8);
constexpr IID IID_IStream{0x0000000C, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr IID IID_IBinding{0x79EAC9C0, 0xBAF9, 0x11CE, {0x8C, 0x82, 0x00, 0xAA, 0x00, 0x4B, 0xA9, 0x0B}};

// What a binding asks of its callback (GetBindInfo), and how it tells of data.
constexpr DWORD BINDF_ASYNCHRONOUS = 0x1;
constexpr DWORD BINDF_ASYNCSTORAGE = 0x2;
constexpr DWORD BINDF_GETNEWESTVERSION = 0x10;
constexpr DWORD BINDF_NOWRITECACHE = 0x20;
constexpr DWORD BINDF_PULLDATA = 0x80;
constexpr DWORD BINDVERB_GET = 0;
constexpr DWORD BSCF_FIRSTDATANOTIFICATION = 0x1;
constexpr DWORD BSCF_INTERMEDIATEDATANOTIFICATION = 0x2;
constexpr DWORD BSCF_LASTDATANOTIFICATION = 0x4;
constexpr DWORD TYMED_ISTREAM = 4;
constexpr DWORD URL_MK_UNIFORM = 1;

// A stream of the data that came: Read answers S_OK with bytes, E_PENDING
// when none has come yet, S_FALSE at the end.
class IStream : public IUnknown {
public:
    virtual HRESULT Read(void* data, ULONG size, ULONG* read) = 0;
};

struct FORMATETC {
    unsigned short cfFormat = 0;
    void* ptd = nullptr;
    DWORD dwAspect = 0;
    LONG_T lindex = -1;
    DWORD tymed = 0;
};
struct STGMEDIUM {
    DWORD tymed = 0;
    IStream* pstm = nullptr;
    IUnknown* pUnkForRelease = nullptr;
};

struct BINDINFO {
    ULONG cbSize = 0;
    LPWSTR szExtraInfo = nullptr;
    STGMEDIUM stgmedData;
    DWORD grfBindInfoF = 0;
    DWORD dwBindVerb = 0;
};

// A running download. Abort stops it: OnStopBinding (E_ABORT) comes later,
// from the message loop, and no other callback after the call.
class IBinding : public IUnknown {
public:
    virtual HRESULT Abort() = 0;
};

class IBindCtx : public IUnknown {};

class IBindStatusCallback;

class IMoniker : public IUnknown {
public:
    // With an asynchronous context (CreateAsyncBindCtx) and a callback
    // asking BINDF_ASYNCHRONOUS: OnStartBinding inside the call, which
    // answers MK_S_ASYNCHRONOUS and no object; everything after comes while
    // the thread's message loop runs (GetMessageW, PeekMessageW), inside
    // DispatchMessageW, and only as the transfer goes on: a silent server
    // brings no callback. A stop (IBinding::Abort, or a callback that answers
    // E_ABORT) is told to OnStopBinding later, from the message loop, as
    // Windows may; nothing else is told after it. The context and the
    // binding hold the callback as Windows does: the context until it is
    // released or the callback revoked, the binding until OnStopBinding.
    virtual HRESULT BindToStorage(IBindCtx* context, IMoniker* left, REFIID riid, void** object) = 0;
};

class IBindStatusCallback : public IUnknown {
public:
    virtual HRESULT OnStartBinding(DWORD reserved, IBinding* binding) = 0;
    virtual HRESULT GetPriority(LONG_T* priority) = 0;
    virtual HRESULT OnLowResource(DWORD reserved) = 0;
    virtual HRESULT OnProgress(ULONG progress, ULONG progressMax, ULONG statusCode, LPCWSTR statusText) = 0;
    virtual HRESULT OnStopBinding(HRESULT result, LPCWSTR error) = 0;
    virtual HRESULT GetBindInfo(DWORD* flags, BINDINFO* info) = 0;
    virtual HRESULT OnDataAvailable(DWORD flags, DWORD size, FORMATETC* format, STGMEDIUM* medium) = 0;
    virtual HRESULT OnObjectAvailable(REFIID riid, IUnknown* object) = 0;
};

// Asked of a download's callback: the HTTP exchange's headers and status.
class IHttpNegotiate : public IUnknown {
public:
    virtual HRESULT BeginningTransaction(LPCWSTR url, LPCWSTR headers, DWORD reserved, LPWSTR* additionalHeaders) = 0;
    virtual HRESULT OnResponse(DWORD responseCode, LPCWSTR responseHeaders, LPCWSTR requestHeaders,
                               LPWSTR* additionalRequestHeaders) = 0;
};

HRESULT OleInitialize(LPVOID reserved);
void OleUninitialize();
HRESULT CoInitialize(LPVOID reserved);
void CoUninitialize();
HRESULT OleSetContainedObject(IUnknown* object, BOOL contained);
// Only the web browser control's class is known.
HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, void* serverInfo, REFIID riid, void** object);
void* CoTaskMemAlloc(std::size_t size);
void CoTaskMemFree(void* block);
BSTR SysAllocString(const OLECHAR* text);
void SysFreeString(BSTR text);
void VariantInit(VARIANT* v);
HRESULT VariantClear(VARIANT* v);

// Downloads `url` (http, https or file) into `file`, reporting progress
// with the status codes 4, 5 and 6 and the size the server announces (0
// when it announces none). As on Windows, progress comes only as the
// transfer does: a silent server holds the call, and no callback runs. E_ABORT from OnProgress cancels the download, which then
// answers E_ABORT. As on Windows, the HTTP status reaches only a callback
// that offers IHttpNegotiate (OnResponse); an answer of 400 or more, a
// connection that breaks off, and a file that cannot be written answer
// INET_E_DOWNLOAD_FAILURE (E_FAIL for the file), a redirect that is not
// followed (to another scheme, or more than 10) INET_E_REDIRECT_FAILED.
// A body that ends short of the size the server announced is no failure:
// the call answers S_OK, and only the progress at status 6 shows it. The
// file is replaced only when the call answers S_OK.
HRESULT URLDownloadToFileW(IUnknown* caller, LPCWSTR url, LPCWSTR file, DWORD reserved,
                           IBindStatusCallback* callback);

// An http, https or file address; only the uniform flag is known.
HRESULT CreateURLMonikerEx(IMoniker* context, LPCWSTR url, IMoniker** moniker, DWORD flags);
HRESULT CreateAsyncBindCtx(DWORD reserved, IBindStatusCallback* callback, void* formats, IBindCtx** context);
// The callback is no longer the context's; a binding already made keeps it.
HRESULT RevokeBindStatusCallback(IBindCtx* context, IBindStatusCallback* callback);

namespace WinStandIn {

// What the stand-in browser control did, for tests and the host program.
struct BrowserVisit {
    std::string url;
    long status = 0;  // HTTP status, 0 when nothing was fetched
    std::string error;  // why the page could not be loaded, empty when it was
    std::vector<std::string> links;
};
const std::vector<BrowserVisit>& browserVisits();
void clearBrowserVisits();
// Live browser controls; the sanitizer build checks the tear-down.
int liveBrowserControls();
// How long after a stop a download's binding tells OnStopBinding, at the
// earliest (0, the default: at the message loop's next turn).
void setStopToldAfter(int ms);

}  // namespace WinStandIn
