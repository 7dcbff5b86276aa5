#include "warehouse/WarehouseBrowser.h"

#include "base/StringUtils.h"
#include "hostlink/Barrier.h"
#include "hostlink/HostText.h"
#include "hostlink/Module.h"
#include "warehouse/ArchiveDownload.h"
#include "warehouse/GoogleWarehouse.h"
#include "warehouse/KmzUnpacker.h"
#include "warehouse/WarehouseSettings.h"

#include "base/FileSystem.h"
#include "host/sdk/Interface.h"

#include <cstdint>
#include <optional>

namespace {

// The browser the window procedures serve: one window at a time.
WarehouseBrowser* current = nullptr;

constexpr int kChildId = 1000;
constexpr int kBackId = 1001;
constexpr int kForwardId = 1002;
constexpr int kHomeId = 1003;
constexpr int kBand = 40;
constexpr DWORD kButtonStyle = 0x50010C00;

bool startsWith(const std::u16string& s, const char16_t* prefix)
{
    return s.rfind(prefix, 0) == 0;
}

// A new task-memory copy of one blank, the address the browser is sent to
// instead of a link it must not follow.
HRESULT blankAddress(OLECHAR** out)
{
    auto* blank = static_cast<OLECHAR*>(CoTaskMemAlloc(2 * sizeof(OLECHAR)));
    if (!blank) {
        *out = nullptr;
        return S_FALSE;
    }
    blank[0] = u' ';
    blank[1] = 0;
    *out = blank;
    return S_OK;
}

bool sameAuthority(const std::u16string& a, const std::u16string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i] >= u'A' && a[i] <= u'Z' ? char16_t(a[i] + 32) : a[i];
        char16_t y = b[i] >= u'A' && b[i] <= u'Z' ? char16_t(b[i] + 32) : b[i];
        if (x != y)
            return false;
    }
    return true;
}

// What a callback that broke off leaves: no download running, and the
// window closing (through its message loop, never inside a control's call).
void endAfterFailure()
{
    if (!current)
        return;
    current->downloading = false;
    if (current->frameWindow)
        PostMessageW(current->frameWindow, WM_CLOSE, 0, 0);
}

// The window's destruction ends the window's own loop, and no other. It posts
// no quit: Windows would merge it with a quit of the host's not yet taken, and
// the host's would be lost.
void endBrowserLoop()
{
    if (current && current->browsing)
        current->windowGone = true;
}

HRESULT notSupported(OLECHAR** out)
{
    Tavrin::showMessage(nullptr, u"This operation is not supported!", u"Error", MB_OK);
    return blankAddress(out);
}

void navigate(IWebBrowser2* browser, const std::u16string& url)
{
    VARIANT address;
    VariantInit(&address);
    address.vt = VT_BSTR;
    address.bstrVal = SysAllocString(Orvane::Win::winText(url.c_str()));
    VARIANT empty;
    VariantInit(&empty);
    browser->Navigate2(&address, &empty, &empty, &empty, &empty);
    VariantClear(&address);
}

}  // namespace

// ---------------------------------------------------------------- sites

// The automation interface, which the stand-in leaves untyped.
#ifdef _WIN32
using Dispatch = IDispatch;
#else
using Dispatch = void;
#endif

class InPlaceFrame final : public IOleInPlaceFrame {
public:
    explicit InPlaceFrame(HWND frame) : frame_(frame) {}
    // It offers nothing through QueryInterface; a refusal leaves the pointer null, as COM asks.
    HRESULT QueryInterface(REFIID, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT GetWindow(HWND* window) override
    {
        *window = frame_;
        return S_OK;
    }
    HRESULT ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    HRESULT GetBorder(RECT*) override { return E_NOTIMPL; }
    HRESULT RequestBorderSpace(LPCBORDERWIDTHS) override { return E_NOTIMPL; }
    HRESULT SetBorderSpace(LPCBORDERWIDTHS) override { return E_NOTIMPL; }
    HRESULT SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) override { return S_OK; }
    HRESULT InsertMenus(HMENU, OLEMENUGROUPWIDTHS*) override { return E_NOTIMPL; }
    HRESULT SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
    HRESULT RemoveMenus(HMENU) override { return E_NOTIMPL; }
    HRESULT SetStatusText(LPCOLESTR) override { return S_OK; }
    HRESULT EnableModeless(BOOL) override { return S_FALSE; }
    HRESULT TranslateAccelerator(MSG*, WORD) override { return E_NOTIMPL; }

private:
    HWND frame_;
};

class InPlaceSite final : public IOleInPlaceSite {
public:
    InPlaceSite(IOleClientSite* site, InPlaceFrame* frame, IOleObject* object, HWND child)
        : site_(site), frame_(frame), object_(object), child_(child)
    {
    }
    HRESULT QueryInterface(REFIID riid, void** object) override { return site_->QueryInterface(riid, object); }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT GetWindow(HWND* window) override
    {
        *window = child_;
        return S_OK;
    }
    HRESULT ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    HRESULT CanInPlaceActivate() override { return S_OK; }
    HRESULT OnInPlaceActivate() override { return S_OK; }
    HRESULT OnUIActivate() override { return S_OK; }
    HRESULT GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, RECT*, RECT*,
                             OLEINPLACEFRAMEINFO* info) override
    {
        *frame = frame_;
        *document = nullptr;
        info->fMDIApp = FALSE;
        info->hwndFrame = child_;
        info->haccel = nullptr;
        info->cAccelEntries = 0;
        return S_OK;
    }
    HRESULT Scroll(SIZE) override { return E_NOTIMPL; }
    HRESULT OnUIDeactivate(BOOL) override { return S_OK; }
    HRESULT OnInPlaceDeactivate() override { return S_OK; }
    HRESULT DiscardUndoState() override { return E_NOTIMPL; }
    HRESULT DeactivateAndUndo() override { return E_NOTIMPL; }
    HRESULT OnPosRectChange(const RECT* position) override
    {
        void* p = nullptr;
        if (SUCCEEDED(object_->QueryInterface(IID_IOleInPlaceObject, &p)) && p) {
            auto* o = static_cast<IOleInPlaceObject*>(p);
            o->SetObjectRects(position, position);
            o->Release();
        }
        return S_OK;
    }

private:
    IOleClientSite* site_;
    InPlaceFrame* frame_;
    IOleObject* object_;
    HWND child_;
};

class UiHandler final : public IDocHostUIHandler {
public:
    explicit UiHandler(IOleClientSite* site) : site_(site) {}
    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        if (!site_) {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        return site_->QueryInterface(riid, object);
    }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT ShowContextMenu(DWORD, POINT*, IUnknown*, Dispatch*) override { return S_OK; }
    HRESULT GetHostInfo(DOCHOSTUIINFO* info) override
    {
        info->cbSize = 32;
        info->dwFlags = DOCHOSTUIFLAG_NO3DBORDER | DOCHOSTUIFLAG_NO3DOUTERBORDER;
        info->dwDoubleClick = 0;
        return S_OK;
    }
    HRESULT ShowUI(DWORD, IOleInPlaceActiveObject*, IOleCommandTarget*, IOleInPlaceFrame*,
                   IOleInPlaceUIWindow*) override
    {
        return S_OK;
    }
    HRESULT HideUI() override { return S_OK; }
    HRESULT UpdateUI() override { return S_OK; }
    HRESULT EnableModeless(BOOL) override { return S_FALSE; }
    HRESULT OnDocWindowActivate(BOOL) override { return S_OK; }
    HRESULT OnFrameWindowActivate(BOOL) override { return S_OK; }
    HRESULT ResizeBorder(const RECT*, IOleInPlaceUIWindow*, BOOL) override { return S_OK; }
    HRESULT TranslateAccelerator(MSG*, const GUID*, DWORD) override { return S_FALSE; }
    HRESULT GetOptionKeyPath(LPOLESTR*, DWORD) override { return S_FALSE; }
    HRESULT GetDropTarget(IDropTarget*, IDropTarget**) override { return S_FALSE; }
    HRESULT GetExternal(Dispatch** dispatch) override
    {
        *dispatch = nullptr;
        return S_FALSE;
    }
    HRESULT TranslateUrl(DWORD flags, OLECHAR* url, OLECHAR** out) override
    {
        return Tavrin::callbackBarrier<HRESULT>(
            E_FAIL, [&] { return translateWarehouseUrl(flags, url, out); },
            [&] {
                // The link is not followed, and the window closes: the action
                // tells why.
                endAfterFailure();
                return out ? blankAddress(out) : E_FAIL;
            });
    }
    HRESULT FilterDataObject(IDataObject*, IDataObject**) override { return E_NOTIMPL; }

private:
    IOleClientSite* site_;
};

class ClientSite final : public IOleClientSite {
public:
    void link(InPlaceSite* site, UiHandler* handler)
    {
        inPlaceSite_ = site;
        uiHandler_ = handler;
    }
    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        if (riid == IID_IUnknown || riid == IID_IOleClientSite)
            *object = static_cast<IOleClientSite*>(this);
        else if (riid == IID_IOleInPlaceSite && inPlaceSite_)
            *object = inPlaceSite_;
        else if (riid == IID_IDocHostUIHandler && uiHandler_)
            *object = uiHandler_;
        else {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        return S_OK;
    }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT SaveObject() override { return E_NOTIMPL; }
    HRESULT GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
    HRESULT GetContainer(IOleContainer** container) override
    {
        *container = nullptr;
        return E_NOINTERFACE;
    }
    HRESULT ShowObject() override { return S_OK; }
    HRESULT OnShowWindow(BOOL) override { return E_NOTIMPL; }
    HRESULT RequestNewObjectLayout() override { return E_NOTIMPL; }

private:
    InPlaceSite* inPlaceSite_ = nullptr;
    UiHandler* uiHandler_ = nullptr;
};

// ---------------------------------------------------------------- browser

WarehouseBrowser::WarehouseBrowser()
{
    current = this;
}

WarehouseBrowser::~WarehouseBrowser()
{
    // The control must forget its site before the site objects go.
    if (oleObject)
        oleObject->SetClientSite(nullptr);
    delete inPlaceFrame;
    delete inPlaceSite;
    delete uiHandler;
    delete clientSite;
    if (webBrowser)
        webBrowser->Release();
    if (oleObject)
        oleObject->Release();
    if (current == this)
        current = nullptr;
}

std::u16string runBrowserWindow(const std::u16string& folder, HWND owner)
{
    WarehouseBrowser* b = current;
    if (!b || FAILED(OleInitialize(nullptr)))
        return {};
    b->downloadPath = folder;
    b->downloaded = false;
    const Tavrin::WarehouseSettings settings = Tavrin::warehouseSettings();
    b->serviceHost = settings.host;
    b->limits = settings.limits;
    HINSTANCE instance = Tavrin::getModuleInstance();
    bool hostQuit = false;
    WPARAM hostQuitCode = 0;

    // No icon, cursor, brush or menu: every other field zero.
    WNDCLASSEXW frameClass{};
    frameClass.cbSize = sizeof frameClass;
    frameClass.style = 0x10CB;
    frameClass.lpfnWndProc = browserFrameProc;
    frameClass.hInstance = instance;
    frameClass.lpszClassName = Orvane::Win::winText(u"Browser Example");
    RegisterClassExW(&frameClass);
    WNDCLASSEXW childClass = frameClass;
    childClass.style = 0x0003;
    childClass.lpfnWndProc = browserChildProc;
    childClass.lpszClassName = Orvane::Win::winText(u"Browser Object");
    RegisterClassExW(&childClass);

    b->frameWindow = CreateWindowExW(0, Orvane::Win::winText(u"Browser Example"), Orvane::Win::winText(u"D3A Riveridod Ozerare Dudadur"), 0x00CF0000,
                                     CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr,
                                     instance, nullptr);
    if (b->frameWindow) {
        HWND frame = b->frameWindow;
        const struct {
            const char16_t* text;
            int x;
            int id;
        } buttons[] = {{u"Back", 6, kBackId}, {u"Forward", 86, kForwardId}, {u"Home", 166, kHomeId}};
        for (const auto& button : buttons)
            CreateWindowExW(0, Orvane::Win::winText(u"Button"), Orvane::Win::winText(button.text), kButtonStyle, button.x, 6, 70, 26, frame,
                            reinterpret_cast<HMENU>(std::uintptr_t(button.id)), instance, nullptr);
        InitCommonControls();
        b->progressBar = CreateWindowExW(0, Orvane::Win::winText(u"msctls_progress32"), Orvane::Win::winText(u""), 0x40000001, 246, 10, 300, 18, frame,
                                         nullptr, instance, nullptr);
        HWND child = CreateWindowExW(0, Orvane::Win::winText(u"Browser Object"), nullptr, 0x50000000, 0, kBand, 0, 0, frame,
                                     reinterpret_cast<HMENU>(std::uintptr_t(kChildId)), instance, nullptr);
        // Without a shown control there is nothing to browse.
        if (child && b->webBrowser) {
            ShowWindow(frame, SW_SHOWNORMAL);
            UpdateWindow(frame);
            navigate(b->webBrowser, Tavrin::warehouseStartPage(b->serviceHost));
            b->browsing = true;
            b->windowGone = false;
            MSG message;
            while (!b->windowGone) {
                const BOOL got = GetMessageW(&message, nullptr, 0, 0);
                // Every quit is the host's: the window closes, and the host gets it back.
                if (got == 0) {
                    hostQuit = true;
                    hostQuitCode = message.wParam;
                }
                if (got != 1)
                    break;
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
            b->browsing = false;
        } else if (!Tavrin::callbackFailed()) {
            Tavrin::showMessage(frame, u"Can't create browser child window!", u"ERROR", MB_OK);
        }
        DestroyWindow(frame);
    }
    // Windows keeps a module's classes past its unload: none outlives the window.
    UnregisterClassW(Orvane::Win::winText(u"Browser Object"), instance);
    UnregisterClassW(Orvane::Win::winText(u"Browser Example"), instance);
    OleUninitialize();
    if (hostQuit)
        PostQuitMessage(int(hostQuitCode));
    // A callback of the window that broke off ends the action here.
    Tavrin::throwCallbackFailure();
    if (!b->downloaded || b->downloadPath == folder)
        return {};
    return b->downloadPath;
}

namespace {

LRESULT frameMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_DESTROY:
        endBrowserLoop();
        return 1;
    case WM_SIZE: {
        int width = LOWORD(std::uintptr_t(lParam));
        int height = HIWORD(std::uintptr_t(lParam));
        MoveWindow(GetDlgItem(window, kChildId), 0, kBand, width, height > kBand ? height - kBand : 0, TRUE);
        return 0;
    }
    case WM_CLOSE:
        // While the archive comes, the browser control is inside its call
        // to us (the download): its window must outlive that call.
        if (current && current->downloading) {
            current->closeRequested = true;
            return 1;
        }
        DestroyWindow(window);
        return 1;
    case WM_ERASEBKGND: {
        RECT client;
        GetClientRect(window, &client);
        HDC dc = reinterpret_cast<HDC>(wParam);
        HGDIOBJ old = SelectObject(dc, GetStockObject(LTGRAY_BRUSH));
        Rectangle(dc, 0, 0, client.right, kBand);
        SelectObject(dc, old);
        return 1;
    }
    case WM_COMMAND:
        if (current && current->webBrowser) {
            switch (LOWORD(wParam)) {
            case kBackId:
                current->webBrowser->GoBack();
                break;
            case kForwardId:
                current->webBrowser->GoForward();
                break;
            case kHomeId:
                navigate(current->webBrowser, Tavrin::warehouseStartPage(current->serviceHost));
                break;
            default:
                break;
            }
        }
        break;
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT childMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    WarehouseBrowser* b = current;
    switch (message) {
    case WM_CREATE: {
        if (!b)
            return 0;
        IClassFactory* factory = nullptr;
        if (FAILED(CoGetClassObject(CLSID_WebBrowser, CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER, nullptr,
                                    IID_IClassFactory, reinterpret_cast<void**>(&factory))) ||
            !factory)
            return 0;
        void* object = nullptr;
        if (SUCCEEDED(factory->CreateInstance(nullptr, IID_IOleObject, &object)) && object) {
            b->oleObject = static_cast<IOleObject*>(object);
            b->clientSite = new ClientSite;
            b->inPlaceFrame = new InPlaceFrame(b->frameWindow);
            b->inPlaceSite = new InPlaceSite(b->clientSite, b->inPlaceFrame, b->oleObject, window);
            b->uiHandler = new UiHandler(b->clientSite);
            b->clientSite->link(b->inPlaceSite, b->uiHandler);
            b->oleObject->SetClientSite(b->clientSite);
            b->oleObject->SetHostNames(Orvane::Win::winText(u"Host Name"), nullptr);
            RECT client;
            GetClientRect(window, &client);
            if (OleSetContainedObject(b->oleObject, TRUE) == S_OK &&
                b->oleObject->DoVerb(OLEIVERB_SHOW, nullptr, b->clientSite, -1, window, &client) == S_OK) {
                void* browser = nullptr;
                if (SUCCEEDED(b->oleObject->QueryInterface(IID_IWebBrowser2, &browser)))
                    b->webBrowser = static_cast<IWebBrowser2*>(browser);
            }
        }
        factory->Release();
        return 0;
    }
    case WM_SIZE:
        if (b && b->webBrowser) {
            b->webBrowser->put_Width(LOWORD(std::uintptr_t(lParam)));
            b->webBrowser->put_Height(HIWORD(std::uintptr_t(lParam)));
        }
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

LRESULT browserFrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return Tavrin::callbackBarrier<LRESULT>(
        0, [&] { return frameMessage(window, message, wParam, lParam); },
        [&]() -> LRESULT {
            // A window that broke off closes; the action tells why.
            if (message == WM_CREATE)
                return -1;
            if (message == WM_DESTROY)
                endBrowserLoop();
            else if (message != WM_CLOSE)
                endAfterFailure();
            else if (current && current->downloading)
                current->closeRequested = true;
            else
                DestroyWindow(window);
            return 0;
        });
}

LRESULT browserChildProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return Tavrin::callbackBarrier<LRESULT>(
        0, [&] { return childMessage(window, message, wParam, lParam); },
        [&]() -> LRESULT {
            if (message == WM_CREATE)
                return -1;
            endAfterFailure();
            return 0;
        });
}

// ---------------------------------------------------------------- links

namespace {

// The download's own name when the page's cannot be a file.
constexpr const char16_t* kOwnArchiveName = u"model.zip";
// A name in a folder, as Windows counts it; the archive keeps to the short form every call takes.
constexpr std::size_t kLongestComponent = 255;
constexpr std::size_t kLongestPath = 259;

}  // namespace

std::u16string downloadNameProblem(const std::u16string& folder, const std::u16string& fileName)
{
    const std::optional<std::string> name = Orvane::Files::utf8Name(fileName);
    if (!name)
        return u"it has no lossless form";
    // The rule for the archive's own entries, for a name in no folder.
    if (name->find('/') != std::string::npos || !isSafeEntryName(*name))
        return u"Windows takes no such file name (a device's, one with a character of <>:\"|?* or a control "
               u"character, or one that ends with a dot or a blank)";
    if (fileName.size() > kLongestComponent || folder.size() + fileName.size() > kLongestPath)
        return u"it is longer than Windows allows";
    return {};
}

ModelLink rewriteModelLink(const std::u16string& link)
{
    ModelLink r;
    std::u16string l = link;
    std::size_t type = l.find(u"rtyp=");
    std::size_t name = l.find(u"&fn=");
    if (type == std::u16string::npos || name == std::u16string::npos || type > name)
        return r;
    l.replace(type, name - type, u"rtyp=zs");
    std::size_t http = l.find(u"http://");
    if (http == std::u16string::npos)
        return r;
    l = l.substr(http);
    std::size_t from = l.find(u"&fn=") + 4;
    std::size_t to = l.find(u"&ctyp=", from);
    std::u16string n = l.substr(from, to == std::u16string::npos ? std::u16string::npos : to - from);
    for (char16_t& c : n)
        if (c == u'+')
            c = u'_';
    std::size_t start = 7;
    std::size_t end = l.find_first_of(u"/?#", start);
    r.authority = l.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
    // The page names the file, not where it goes: keep a plain file name. A
    // name Windows cannot hold is the download's to replace; a name of no
    // file at all is refused.
    const std::u16string named = n;
    std::size_t slash = n.find_last_of(u"/\\");
    if (slash != std::u16string::npos)
        n = n.substr(slash + 1);
    if (named.empty()) {
        r.problem = u"The model page names no file for its archive: the model is not downloaded.";
        return r;
    }
    if (n.empty() || n == u"." || n == u"..") {
        r.problem = u"The model page names its archive " +
                    Tavrin::utf8ToWideString(printableEntryName(Tavrin::utf8WithStrayUnitsShown(named))) +
                    u", which is a folder, not a file: the model is not downloaded.";
        return r;
    }
    r.downloadUrl = l;
    r.fileName = n + u".zip";
    r.ok = !r.authority.empty();
    return r;
}

HRESULT translateWarehouseUrl(DWORD /*flags*/, OLECHAR* url, OLECHAR** out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    const std::u16string u = url ? Orvane::Win::moduleText(url) : u"";
    if (u.size() < 11 || !(startsWith(u, u"skp:getSkp@") || startsWith(u, u"skp:getKmz@"))) {
        if (u.size() < 4 || !startsWith(u, u"skp:"))
            return S_FALSE;
        return notSupported(out);
    }
    WarehouseBrowser* b = current;
    // One model at a time: a link clicked while an archive comes is dropped.
    if (b && b->downloading)
        return blankAddress(out);
    ModelLink link = rewriteModelLink(u);
    // Only the library itself may hand out models.
    if (!b || (!link.ok && link.problem.empty()) || !sameAuthority(link.authority, b->serviceHost))
        return notSupported(out);
    if (!link.ok) {
        Tavrin::showMessage(nullptr, link.problem.c_str(), u"Error", MB_OK);
        return blankAddress(out);
    }
    const std::u16string folder = b->downloadPath;
    // A name Windows would refuse, or read as another file or a device, is
    // never written: the download takes a name of the module's own.
    if (const std::u16string problem = downloadNameProblem(folder, link.fileName); !problem.empty()) {
        const std::string shown = printableEntryName(Tavrin::utf8WithStrayUnitsShown(link.fileName));
        GetCOREInterface()->Log()->LogEntry(
            SYSLOG_WARN, NO_DIALOG, Tavrin::kWarehouseTitle, u"%s",
            (u"The model page names its archive " + Tavrin::utf8ToWideString(shown) + u", which cannot be a file: " +
             problem + u". It is downloaded as " + kOwnArchiveName + u".")
                .c_str());
        link.fileName = kOwnArchiveName;
    }
    b->downloadPath = folder + link.fileName;
    b->downloadError.clear();
    b->downloadCancelled = false;
    if (SUCCEEDED(CoInitialize(nullptr))) {
        b->closeRequested = false;
        // The bind may hold the callback past the download: it keeps it alive.
        const DownloadCallbackPtr progress(
            new DownloadCallback(b->progressBar, b->limits, b->frameWindow, &b->closeRequested));
        b->downloading = true;
        const HRESULT result = progress->download(link.downloadUrl, b->downloadPath);
        b->downloading = false;
        b->downloadCancelled = progress->cancelled;
        b->downloadError = progress->failure(result);
        b->downloaded = SUCCEEDED(result) && !progress->cancelled && b->downloadError.empty();
        CoUninitialize();
    }
    // The control is inside its own call: destroying its window here would
    // pull it down under that call. The message loop closes the window.
    PostMessageW(b->frameWindow, WM_CLOSE, 0, 0);
    return blankAddress(out);
}
