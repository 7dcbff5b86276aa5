// The stand-in web browser control: an OLE object that shows pages by
// fetching them and listing their links, and follows a link when the
// window script "clicks" it, asking the container's TranslateUrl first,
// as the real control does before every navigation. A page loads while the
// thread's message loop waits, as the real control loads it: a navigation
// returns at once, and the window goes on taking its messages.
#include "host/win/DialogScript.h"
#include "host/win/Http.h"
#include "host/win/ModuleCalls.h"
#include "host/win/Ole.h"
#include "host/win/WindowInternals.h"

#include <libxml/HTMLparser.h>
#include <libxml/uri.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace WinStandIn {
namespace {

std::vector<BrowserVisit>& visits()
{
    // One list for all controls. A control remembers its record by index, as a push_back may move
    // the records.
    static std::vector<BrowserVisit> v;
    return v;
}

int& liveCount()
{
    static int n = 0;
    return n;
}

struct Link {
    std::string text;
    std::string url;
};

// A page whose server sends nothing for this long cannot be loaded: the time a
// request waits for its answer on Windows (its receive time-out).
constexpr std::chrono::seconds kPageSilence{30};
// The most of a page that is read.
constexpr std::size_t kLargestPage = std::size_t(16) << 20;

// The control's own window, inside its container's: it goes with that window.
constexpr char16_t kOwnWindowClass[] = u"Shell Embedding";
LRESULT ownWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

std::string trim(std::string s)
{
    const char* blanks = " \t\r\n";
    // A text of blanks alone works out too: npos as the count erases everything, and npos + 1
    // wraps to 0 for the second erase on the empty string.
    s.erase(0, s.find_first_not_of(blanks));
    s.erase(s.find_last_not_of(blanks) + 1);
    return s;
}

// Siblings go by the loop and children by recursion, so links come out in document order. That
// order is the numbering that "link:2" refers to in take().
void collectLinks(xmlNode* node, const std::string& base, std::vector<Link>& links)
{
    for (xmlNode* n = node; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE)
            continue;
        if (xmlStrcasecmp(n->name, BAD_CAST "a") == 0) {
            if (xmlChar* href = xmlGetProp(n, BAD_CAST "href")) {
                std::string url = reinterpret_cast<char*>(href);
                if (xmlChar* built = xmlBuildURI(href, BAD_CAST base.c_str())) {
                    url = reinterpret_cast<char*>(built);
                    xmlFree(built);
                }
                // The text of nested elements counts as well, so a link around bold text can still
                // be found by its words.
                xmlChar* content = xmlNodeGetContent(n);
                links.push_back({trim(content ? reinterpret_cast<char*>(content) : ""), url});
                xmlFree(content);
                xmlFree(href);
            }
        }
        collectLinks(n->children, base, links);
    }
}

// One object behind three COM interfaces that share one reference count. DoVerb ties it to a
// window and to the script's actions; navigate() and show() start a load; the message loop then
// drives it through wait() and tell(), and loaded() fills the links that take() clicks. While
// load_ is set, the object is registered as loop work, and stopLoad() ends both together.
class StandInBrowser final : public IOleObject, public IOleInPlaceObject, public IWebBrowser2, public LoopWork {
public:
    StandInBrowser() { ++liveCount(); }
    ~StandInBrowser()
    {
        stopLoad();
        // The window is destroyed only if it still points to this control. The pointer is cleared
        // first, so that WM_DESTROY does not call windowGone() on an object being torn down.
        if (isLiveWindow(ownWindow_) && ownWindow_->userData == LONG_PTR(reinterpret_cast<std::intptr_t>(this))) {
            ownWindow_->userData = 0;
            DestroyWindow(ownWindow_);
        }
        if (taker_)
            removeActionTaker(taker_);
        --liveCount();
    }

    // Its window went with the container's: a page still loading stops.
    void windowGone()
    {
        // Forgets the handle, so that the destructor does not destroy the window a second time.
        ownWindow_ = nullptr;
        stopLoad();
    }

    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        if (!object)
            return E_POINTER;
        // Each interface has its own place in the object, so the pointer must be cast to the one
        // asked for. IUnknown always answers with the IOleObject part, since COM compares identity
        // by that pointer.
        if (riid == IID_IUnknown || riid == IID_IOleObject)
            *object = static_cast<IOleObject*>(this);
        else if (riid == IID_IOleInPlaceObject)
            *object = static_cast<IOleInPlaceObject*>(this);
        else if (riid == IID_IWebBrowser2)
            *object = static_cast<IWebBrowser2*>(this);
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
        // The count is kept in a local, as refs_ is gone after the delete.
        ULONG n = --refs_;
        if (n == 0)
            delete this;
        return n;
    }

    // IOleObject
    HRESULT SetClientSite(IOleClientSite* site) override
    {
        // The site is held without a reference: the container has to pass null here before the
        // site goes away. Null also stops the load and the script's clicks.
        site_ = site;
        if (!site_) {
            stopLoad();
            if (taker_) {
                removeActionTaker(taker_);
                taker_ = 0;
            }
        }
        return S_OK;
    }
    HRESULT GetClientSite(IOleClientSite** site) override
    {
        if (!site)
            return E_POINTER;
        *site = site_;
        return S_OK;
    }
    HRESULT SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
    HRESULT Close(DWORD) override { return S_OK; }
    HRESULT DoVerb(LONG_T verb, MSG*, IOleClientSite* activeSite, LONG_T, HWND parent, const RECT*) override
    {
        if (verb != OLEIVERB_SHOW || !activeSite)
            return E_NOTIMPL;
        window_ = parent;
        void* p = nullptr;
        if (SUCCEEDED(activeSite->QueryInterface(IID_IOleInPlaceSite, &p)) && p) {
            auto* s = static_cast<IOleInPlaceSite*>(p);
            // The site hears the steps in a fixed order: may it activate, in-place activation,
            // window context, UI activation. A site that declines gets none of the later ones, but
            // ShowObject still follows.
            if (s->CanInPlaceActivate() == S_OK) {
                s->OnInPlaceActivate();
                IOleInPlaceFrame* frame = nullptr;
                IOleInPlaceUIWindow* document = nullptr;
                RECT position;
                RECT clip;
                OLEINPLACEFRAMEINFO info;
                info.cb = sizeof info;
                s->GetWindowContext(&frame, &document, &position, &clip, &info);
                if (frame)
                    checkRefusal(frame, "in-place frame");
                checkRefusal(s, "in-place site");
                s->OnUIActivate();
            }
        }
        activeSite->ShowObject();
        // A second show keeps the window and the action taker it has; without these checks each
        // click would be offered to the control twice.
        if (!ownWindow_)
            makeOwnWindow();
        if (!taker_)
            taker_ = addActionTaker([this](const std::string& action) { return take(action); });
        return S_OK;
    }

    // IOleWindow / IOleInPlaceObject
    HRESULT GetWindow(HWND* window) override
    {
        if (!window)
            return E_POINTER;
        *window = window_;
        return S_OK;
    }
    HRESULT ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    HRESULT InPlaceDeactivate() override { return S_OK; }
    HRESULT UIDeactivate() override { return S_OK; }
    HRESULT SetObjectRects(const RECT*, const RECT*) override { return S_OK; }
    HRESULT ReactivateAndUndo() override { return E_NOTIMPL; }

    // IWebBrowser2
    HRESULT GoBack() override
    {
        // Steps through the addresses already in history_ by way of show(): the list is not cut,
        // and TranslateUrl is not asked again. At the first entry, or with no history, at_ is 0 or
        // -1 and the call fails.
        if (at_ <= 0)
            return E_FAIL;
        show(history_[std::size_t(--at_)]);
        return S_OK;
    }
    HRESULT GoForward() override
    {
        // With no history this is 0 >= 0, so the call fails before it indexes anything.
        if (at_ + 1 >= int(history_.size()))
            return E_FAIL;
        show(history_[std::size_t(++at_)]);
        return S_OK;
    }
    HRESULT GoHome() override { return navigate("about:blank") ? S_OK : E_FAIL; }
    HRESULT Navigate2(VARIANT* url, VARIANT*, VARIANT*, VARIANT*, VARIANT*) override
    {
        if (!url || url->vt != VT_BSTR || !url->bstrVal)
            return E_FAIL;
        return navigate(narrow(url->bstrVal)) ? S_OK : E_FAIL;
    }
    HRESULT put_Width(LONG_T) override { return S_OK; }
    HRESULT put_Height(LONG_T) override { return S_OK; }

    // LoopWork: the page that loads.
    bool wait(int ms) override
    {
        if (!load_)
            return false;
        // Told again until it is taken: a message of the loop may be dropped.
        if (ready_)
            return true;
        const auto now = std::chrono::steady_clock::now();
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(silentUntil_ - now).count();
        // Waits no longer than the silence limit leaves: with ms 100 and 40 ms left it waits 40,
        // and past the limit 0. A step that answers true moves the limit 30 seconds on, so a slow
        // page may take longer in all.
        if (load_->step(int(std::max<long long>(0, std::min<long long>(ms, left)))))
            silentUntil_ = std::chrono::steady_clock::now() + kPageSilence;
        char piece[16384];
        while (std::size_t n = load_->take(piece, sizeof piece)) {
            // Checked before the append, so page_ never grows past the limit; a page of exactly 16
            // MB still passes.
            if (page_.size() + n > kLargestPage) {
                cause_ = "the page is larger than 16 MB";
                ready_ = true;
                return true;
            }
            page_.append(piece, n);
        }
        // Comes before the silence test, so a transfer that ends just as the time runs out counts
        // as finished.
        if (load_->done) {
            ready_ = true;
        } else if (std::chrono::steady_clock::now() >= silentUntil_) {
            cause_ = "the server sent nothing for " + std::to_string(kPageSilence.count()) + " seconds";
            ready_ = true;
        }
        return ready_;
    }
    void tell() override
    {
        if (load_ && ready_)
            loaded();
    }

private:
    // COM's callers rely on a refused interface leaving the out-pointer null.
    static void checkRefusal(IUnknown* object, const char* what)
    {
        // The pointer starts out non-null, so that a refusal which forgets to clear it can be told
        // from one that does.
        int sentinel = 0;
        void* p = &sentinel;
        if (FAILED(object->QueryInterface(IID_IWebBrowser2, &p)) && p)
            addWindowProblem(std::string("the container's ") + what +
                             " refused an interface and left the out-pointer set");
    }

    // Every navigation asks the container first.
    bool navigate(std::string url)
    {
        IDocHostUIHandler* handler = nullptr;
        if (site_) {
            void* p = nullptr;
            if (SUCCEEDED(site_->QueryInterface(IID_IDocHostUIHandler, &p)))
                handler = static_cast<IDocHostUIHandler*>(p);
        }
        if (handler) {
            std::u16string wide = widen(url);
            OLECHAR* out = nullptr;
            HRESULT translated;
            {
                // The block ends `inside` right after the container's call, before the history
                // changes.
                ControlCallback inside(window_);
                translated = callModule("IDocHostUIHandler::TranslateUrl",
                                        [&] { return handler->TranslateUrl(0, wide.data(), &out); });
            }
            // Only S_OK with an address replaces `url`. The new address is what goes into the
            // history, so GoBack returns to it and not to the one first asked for.
            if (translated == S_OK && out) {
                url = narrow(out);
                CoTaskMemFree(out);
            }
        }
        // A new navigation drops the pages ahead: with A, B, C and at_ at 0, going to D leaves A,
        // D and at_ at 1. On the first one at_ is -1, and there is nothing to cut.
        if (history_.size() > std::size_t(at_ + 1))
            history_.resize(std::size_t(at_ + 1));
        history_.push_back(url);
        at_ = int(history_.size()) - 1;
        show(url);
        return true;
    }

    // Shows `url`: a page of the web or a file loads from the loop, anything
    // else shows at once, empty.
    void show(const std::string& url)
    {
        // The old load must end first: its page_ and cause_ would otherwise run into the new
        // page's.
        stopLoad();
        links_.clear();
        error_.clear();
        BrowserVisit v;
        v.url = url;
        // Recorded before anything is fetched, so a page that is stopped or never loads still
        // leaves a visit, with status 0.
        visits().push_back(std::move(v));
        visit_ = visits().size() - 1;
        // Other addresses, such as about:blank, leave load_ null, so take() does not put clicks
        // off for them.
        if (url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0 || url.rfind("file://", 0) == 0) {
            load_ = std::make_unique<StepTransfer>(url);
            loading_ = url;
            silentUntil_ = std::chrono::steady_clock::now() + kPageSilence;
            addLoopWork(this);
        }
    }

    // The page that loaded, or why it could not be.
    void loaded()
    {
        // A copy, because stopLoad() below destroys the transfer that owns the result. The page
        // and its address are taken out beforehand for the same reason.
        const FetchResult r = load_->result;
        const bool whole = cause_.empty() && load_->done && r.ok;
        // A cause set by wait() goes first; the transfer's own failure is used only when there is
        // none.
        std::string error = cause_;
        if (error.empty() && !r.ok)
            error = r.failure == FetchResult::Failure::Status
                        ? "the server answered with HTTP status " + std::to_string(r.status)
                        : r.error;
        std::string page = whole ? std::move(page_) : std::string();
        const std::string url = loading_;
        stopLoad();
        // The list may have been cleared since the load began, so both the index and the address
        // have to match. Without a record the page still loads and its links can be clicked.
        BrowserVisit* v = visit_ < visits().size() && visits()[visit_].url == url ? &visits()[visit_] : nullptr;
        if (v)
            v->status = r.status;
        if (!whole) {
            // What the control's error page would tell the user.
            error_ = error;
            std::fprintf(stderr, "[browser] cannot load %s: %s\n", url.c_str(), error_.c_str());
            if (v)
                v->error = error_;
            return;
        }
        if (!page.empty()) {
            // The parser is lenient with broken markup, and NONET keeps it from fetching anything
            // itself. The size fits an int because wait() stops at 16 MB.
            htmlDocPtr doc = htmlReadMemory(page.data(), int(page.size()), url.c_str(), nullptr,
                                            HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING |
                                                HTML_PARSE_NONET);
            if (doc) {
                collectLinks(xmlDocGetRootElement(doc), url, links_);
                xmlFreeDoc(doc);
            }
        }
        if (v)
            for (const Link& l : links_)
                v->links.push_back(l.url);
    }

    // A page still loading stops: its connection closes now.
    void stopLoad()
    {
        // Makes a repeated call harmless: the destructor, windowGone(), show() and SetClientSite()
        // may all come here with nothing loading.
        if (!load_)
            return;
        removeLoopWork(this);
        load_.reset();
        loading_.clear();
        page_.clear();
        cause_.clear();
        ready_ = false;
    }

    void makeOwnWindow()
    {
        if (!isLiveWindow(window_))
            return;
        // The class is shared by all controls and registered by the first one that needs it.
        if (!isClassRegistered(kOwnWindowClass)) {
            WNDCLASSEXW c{};
            c.cbSize = sizeof c;
            c.lpfnWndProc = ownWindowProc;
            c.lpszClassName = kOwnWindowClass;
            RegisterClassExW(&c);
        }
        RECT client;
        GetClientRect(window_, &client);
        ownWindow_ = CreateWindowExW(0, kOwnWindowClass, u"", WS_CHILD | WS_VISIBLE, 0, 0, client.right,
                                     client.bottom, window_, nullptr, nullptr, nullptr);
        // Ties the window to the control: ownWindowProc finds the object through it at WM_DESTROY.
        if (ownWindow_)
            ownWindow_->userData = LONG_PTR(reinterpret_cast<std::intptr_t>(this));
    }

    // Answers No for an action that is no link, Later while a page loads, and Yes once the action
    // is dealt with, even if the link was not found.
    Taken take(const std::string& action)
    {
        if (action.rfind("link:", 0) != 0)
            return Taken::No;
        // A link is on a page the user sees: the user waits for it.
        if (load_)
            return Taken::Later;
        std::string which = action.substr(5);
        const Link* link = nullptr;
        bool numeric = !which.empty() && std::all_of(which.begin(), which.end(), [](char c) { return c >= '0' && c <= '9'; });
        // Digits alone are a position counted from 1: "link:2" is links_[1], even if some link's
        // text is "2". Anything else must equal a link's trimmed text, and the first of several
        // equal ones wins.
        if (numeric) {
            std::size_t n = std::stoul(which);
            if (n >= 1 && n <= links_.size())
                link = &links_[n - 1];
        } else {
            for (const Link& l : links_)
                if (l.text == which) {
                    link = &l;
                    break;
                }
        }
        // The miss is reported and the action counts as taken, so it is not put off. The test for
        // an empty history keeps at_, then -1, from being used as an index.
        if (!link) {
            std::string problem =
                "no link " + which + " on " + (history_.empty() ? "the empty page" : history_[std::size_t(at_)]);
            if (!error_.empty())
                problem += ", which could not be loaded: " + error_;
            addScriptProblem(std::move(problem));
            return Taken::Yes;
        }
        // Copied out, as `link` points into links_, which show() empties during the navigation.
        std::string url = link->url;
        navigate(url);
        return Taken::Yes;
    }

    // Starts at the creator's own reference, which CreateInstance gives back.
    ULONG refs_ = 1;
    IOleClientSite* site_ = nullptr;
    HWND window_ = nullptr;
    int taker_ = 0;
    std::vector<std::string> history_;
    // The place in history_ of the page shown, -1 before the first navigation.
    int at_ = -1;
    std::vector<Link> links_;
    // Why the page shown could not be loaded, empty when it was.
    std::string error_;
    HWND ownWindow_ = nullptr;
    // The page that loads, its address, what came of it, and its record.
    std::unique_ptr<StepTransfer> load_;
    std::string loading_;
    std::string page_;
    std::chrono::steady_clock::time_point silentUntil_;
    // Why it cannot be loaded, when its transfer does not tell.
    std::string cause_;
    // It has loaded, or cannot be: told from the loop.
    bool ready_ = false;
    // An index into visits(), valid only as far as loaded() checks it: the list can be cleared in
    // between.
    std::size_t visit_ = 0;
};

LRESULT ownWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Does nothing once the control's destructor has set userData to 0.
    if (message == WM_DESTROY)
        if (auto* b = reinterpret_cast<StandInBrowser*>(window->userData))
            b->windowGone();
    return DefWindowProcW(window, message, wParam, lParam);
}

// Its only instance is a static, so the reference counts are fixed at 1 and Release never deletes
// it.
class BrowserFactory final : public IClassFactory {
public:
    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        if (!object)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IClassFactory) {
            *object = this;
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (outer)
            return E_NOINTERFACE;
        auto* b = new StandInBrowser;
        // On success this adds the caller's reference and Release drops the creator's, leaving 1.
        // For an unknown interface Release brings the count to 0 and deletes the control, and
        // *object stays null.
        HRESULT hr = b->QueryInterface(riid, object);
        b->Release();
        return hr;
    }
    HRESULT LockServer(BOOL) override { return S_OK; }
};

}  // namespace

IClassFactory* webBrowserClassFactory()
{
    static BrowserFactory factory;
    return &factory;
}

const std::vector<BrowserVisit>& browserVisits()
{
    return visits();
}

void clearBrowserVisits()
{
    // Controls may still hold an index into the list; loaded() copes with a record that is gone.
    visits().clear();
}

int liveBrowserControls()
{
    return liveCount();
}

}  // namespace WinStandIn
