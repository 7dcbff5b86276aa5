/*
 * Plays the part of the Windows message system in one process-wide record: window classes,
 * windows, posted messages, timers, background work and a script of user actions. GetMessageW and
 * PeekMessageW feed the module's loop by draining the queue first, then a pending quit, and with
 * both empty they turn script actions, due timers and finished work into new posted messages.
 * DispatchMessageW and the direct senders hand a message to the window's procedure through
 * callModule. A procedure may destroy its own window, so code that goes on after such a call asks
 * isLiveWindow again. Breaches of the rules are collected as problems, and resetWindows clears the
 * windows, messages, script and records between runs.
 */
#include "host/win/Windows.h"
#include "host/win/ModuleCalls.h"
#include "host/win/WindowInternals.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>

namespace WinStandIn {
namespace {

struct WindowClass {
    WNDPROC proc = nullptr;
    UINT style = 0;
};

// No lock guards this record, so windows, timers and the loop must be used from one thread.
struct State {
    std::map<std::u16string, WindowClass> classes;
    // Every window ever made; a destroyed one stays (not alive) so a stale
    // handle is recognised instead of read after free.
    std::vector<std::unique_ptr<HWND__>> windows;
    // Holds posted messages; a sent one goes straight to the procedure and does not wait here.
    std::deque<MSG> queue;
    std::vector<std::string> script;
    // Index of the script action to play next; it equals the script's size when the script is
    // done.
    std::size_t next = 0;
    // Set once GetMessageW has closed the window for a finished script, so a window that refuses
    // WM_CLOSE is not asked for ever.
    bool closedByUser = false;
    std::vector<std::pair<int, ActionTaker>> takers;
    int nextTaker = 1;
    // Holds the script problems too, which scriptProblems repeats on their own.
    std::vector<std::string> problems;
    std::vector<std::string> scriptProblems;
    std::vector<PaintRecord> paints;
    // One selection serves every device context; Rectangle records it with each shape.
    HGDIOBJ selected = nullptr;
    // Windows of controls that are calling into their container now.
    std::vector<HWND> inCallback;
    // A timer is known by window and id together. With a null window the id comes from nextTimer.
    struct Timer {
        HWND window = nullptr;
        UINT_PTR id = 0;
        std::chrono::milliseconds interval{0};
        TIMERPROC proc = nullptr;
        std::chrono::steady_clock::time_point due;
    };
    std::vector<Timer> timers;
    // Starts at 1 because SetTimer returns 0 for failure; resetWindows leaves it running, so the
    // id of an old windowless timer is not handed out again.
    UINT_PTR nextTimer = 1;
    // Borrowed pointers: whoever adds a work must remove it before the object goes.
    std::vector<LoopWork*> work;
    bool timersFail = false;
    // PostQuitMessage marks the thread, as Windows does: no message is queued.
    bool quit = false;
    WPARAM quitCode = 0;
};

// The message of a loop work's news (a number of the registered range).
constexpr UINT kLoopWorkMessage = 0xC7A5;

State& state()
{
    // Built on the first call, so it is ready even for code that runs during static
    // initialisation.
    static State s;
    return s;
}

HDC dcOf(HWND window)
{
    // The window handle doubles as its device context, which lets Rectangle cast it back and
    // record the window painted.
    return reinterpret_cast<HDC>(window);
}

LRESULT progressProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowInfo& i = window->info;
    switch (message) {
    case PBM_SETRANGE: {
        // The old range goes back packed as it came, minimum in the low word and maximum in the
        // high word. An lParam of 0x00640000 sets 0 to 100.
        LRESULT old = MAKELPARAM(WORD(i.rangeMin), WORD(i.rangeMax));
        i.rangeMin = LOWORD(std::uintptr_t(lParam));
        i.rangeMax = HIWORD(std::uintptr_t(lParam));
        return old;
    }
    case PBM_SETPOS: {
        LRESULT old = i.position;
        // The position is stored as given, without holding it to the range.
        i.position = int(wParam);
        return old;
    }
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

LRESULT buttonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, message, wParam, lParam);
}

void registerBuiltIn(const std::u16string& name, WNDPROC proc)
{
    // emplace leaves a class already registered under this name as it is.
    state().classes.emplace(name, WindowClass{proc, 0});
}

HWND liveTopWindow()
{
    // Windows are kept in the order they were made, so the oldest open one without WS_CHILD is the
    // answer.
    for (auto& w : state().windows)
        if (w->info.alive && !(w->info.style & WS_CHILD))
            return w.get();
    return nullptr;
}

HWND findButton(const std::u16string& label, int id)
{
    // An id of 0 or more decides alone and the label is ignored; -1 selects by exact label. Among
    // several matches the first one made wins, whether or not it is visible.
    for (auto& w : state().windows)
        if (w->info.alive && w->info.className == u"Button" &&
            (id >= 0 ? w->state.id == id : w->info.text == label))
            return w.get();
    return nullptr;
}

// Plays the next user action; false when the script is done.
bool playNext()
{
    // True means an action was used up, even one that ended as a script problem, so the loop looks
    // at the queue again.
    State& s = state();
    if (s.next >= s.script.size())
        return false;
    // The index moves on before the action runs, so a taker that runs a message loop of its own
    // gets the next action and not this one again.
    std::string a = s.script[s.next++];
    // Shorthand for the button with the capitalised label: "back" becomes "click:Back" and is
    // handled below.
    if (a == "back" || a == "forward" || a == "home") {
        std::string label = a;
        label[0] = char(label[0] - 'a' + 'A');
        a = "click:" + label;
    }
    if (a == "close") {
        if (HWND top = liveTopWindow())
            PostMessageW(top, WM_CLOSE, 0, 0);
        else
            addScriptProblem("close: no window is open");
        return true;
    }
    if (a.rfind("quit:", 0) == 0) {
        // parseWindowAction lets through at most nine digits, so a checked action fits an int
        // here.
        PostQuitMessage(std::stoi(a.substr(5)));
        return true;
    }
    if (a.rfind("click:", 0) == 0) {
        std::string c = a.substr(6);
        // All digits mean a control id, anything else a label: "click:12" finds the button with id
        // 12, "click:Stop" the one that reads "Stop".
        bool numeric = !c.empty() && std::all_of(c.begin(), c.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
        HWND b = findButton(widen(c), numeric ? std::stoi(c) : -1);
        // The click is reported to the parent, so a button without one cannot be pressed.
        if (!b || !b->parent) {
            addScriptProblem("no button " + c + " in an open window");
            return true;
        }
        // Posted, not sent: the click runs when the loop dispatches it, and the next action waits
        // until the queue is empty again.
        PostMessageW(b->parent, WM_COMMAND, MAKEWPARAM(WORD(b->state.id), BN_CLICKED), LPARAM(b));
        return true;
    }
    auto takers = s.takers;  // a taker may remove itself
    for (auto& [id, take] : takers) {
        const Taken taken = take(a);
        // Later puts the action back and reports that nothing was played, so timers and loop work
        // get their turn before it is offered again.
        if (taken == Taken::Later) {
            --s.next;
            return false;
        }
        if (taken == Taken::Yes)
            return true;
    }
    addScriptProblem("no open window takes the action " + a);
    return true;
}

// A window's procedure, run as Windows runs it.
LRESULT callProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The name is taken before the call and tells callModule whose procedure is running.
    const std::string call = "window procedure of \"" + narrow(window->info.className) + "\"";
    return callModule(call.c_str(), [&] { return window->proc(window, message, wParam, lParam); });
}

}  // namespace

ControlCallback::ControlCallback(HWND control) : control_(control)
{
    // Entries nest: a control that calls out again from inside a callback stands here twice.
    state().inCallback.push_back(control);
}

ControlCallback::~ControlCallback()
{
    auto& c = state().inCallback;
    // Removes one entry, so an outer callback of the same control stays marked. The constructor's
    // entry must still be there, which is why resetWindows leaves this list alone.
    c.erase(std::find(c.begin(), c.end(), control_));
}

bool isLiveWindow(HWND window)
{
    if (!window)
        return false;
    // The handle is compared and not dereferenced before it is found, so a stale or foreign
    // pointer simply gives false.
    for (auto& w : state().windows)
        if (w.get() == window)
            return w->info.alive;
    return false;
}

WindowInfo windowInfo(HWND window)
{
    // Gives a copy, for destroyed windows too; an unknown handle gives an empty record.
    for (auto& w : state().windows)
        if (w.get() == window)
            return w->info;
    return {};
}

std::vector<HWND> allWindows()
{
    // A snapshot in order of creation, destroyed windows included; callers that want open ones
    // must ask isLiveWindow.
    std::vector<HWND> all;
    for (auto& w : state().windows)
        all.push_back(w.get());
    return all;
}

const std::vector<PaintRecord>& paintRecords()
{
    return state().paints;
}

bool parseWindowAction(std::string_view text, std::string& error)
{
    if (text == "back" || text == "forward" || text == "home" || text == "close")
        return true;
    // Something must follow the colon: "click:" itself is 6 characters long and is refused.
    if ((text.rfind("click:", 0) == 0 && text.size() > 6) || (text.rfind("link:", 0) == 0 && text.size() > 5))
        return true;
    // Five characters of "quit:" and at most nine digits make 14, so the largest code, 999999999,
    // fits an int. The error text is written only for a refused action.
    if (text.rfind("quit:", 0) == 0 && text.size() > 5 && text.size() < 15 &&
        std::all_of(text.begin() + 5, text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return true;
    error = "unknown window action \"" + std::string(text) +
            "\" (back, forward, home, close, click:C, link:N, link:TEXT, quit:N)";
    return false;
}

void setWindowScript(std::vector<std::string> actions)
{
    // Actions are taken as they are, so parseWindowAction has to be asked beforehand. A new script
    // also allows the closing by the user once more.
    state().script = std::move(actions);
    state().next = 0;
    state().closedByUser = false;
}

int addActionTaker(ActionTaker taker)
{
    // Ids are not reused, so removing a taker twice cannot hit a later one. Takers are offered an
    // action in the order they were added.
    int id = state().nextTaker++;
    state().takers.emplace_back(id, std::move(taker));
    return id;
}

void removeActionTaker(int id)
{
    auto& t = state().takers;
    t.erase(std::remove_if(t.begin(), t.end(), [id](const auto& p) { return p.first == id; }), t.end());
}

void addWindowProblem(std::string problem)
{
    std::fprintf(stderr, "[window] %s\n", problem.c_str());
    state().problems.push_back(std::move(problem));
}

void addScriptProblem(std::string problem)
{
    // Copied here first, since the next line moves the text away.
    state().scriptProblems.push_back(problem);
    state().problems.push_back(std::move(problem));
}

const std::vector<std::string>& scriptProblems()
{
    return state().scriptProblems;
}

bool isClassRegistered(const std::u16string& className)
{
    return state().classes.count(className) != 0;
}

const std::vector<std::string>& windowProblems()
{
    return state().problems;
}

void resetWindows()
{
    // Windows are dropped without WM_DESTROY, and handles from before must not be dereferenced
    // afterwards. Action takers, loop work and callbacks in progress are kept; their owners take
    // them out.
    State& s = state();
    s.classes.clear();
    s.windows.clear();
    s.queue.clear();
    s.timers.clear();
    s.script.clear();
    s.next = 0;
    s.closedByUser = false;
    s.problems.clear();
    s.scriptProblems.clear();
    s.paints.clear();
    s.selected = nullptr;
    s.timersFail = false;
    s.quit = false;
    s.quitCode = 0;
}

void failTimers(bool fail)
{
    // Affects new SetTimer calls; timers already set run on.
    state().timersFail = fail;
}

}  // namespace WinStandIn

using namespace WinStandIn;

ATOM RegisterClassExW(const WNDCLASSEXW* c)
{
    // Icons, cursors, brushes and menus are refused rather than silently ignored, so a class that
    // asks for one fails at once.
    if (!c || c->cbSize != sizeof(WNDCLASSEXW) || !c->lpszClassName || !c->lpfnWndProc || c->cbClsExtra < 0 ||
        c->cbWndExtra < 0 || c->hIcon || c->hCursor || c->hbrBackground || c->lpszMenuName || c->hIconSm) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // emplace does not replace, so a second class of the same name fails and the first keeps its
    // procedure.
    if (!state().classes.emplace(c->lpszClassName, WindowClass{c->lpfnWndProc, c->style}).second) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    // A count of classes, hence not 0 on success; classes are found by name here, not by this
    // number.
    return ATOM(state().classes.size());
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE /*instance*/)
{
    auto c = className ? state().classes.find(className) : state().classes.end();
    if (c == state().classes.end()) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    // Destroyed windows stay in the list but do not hold the class back.
    for (HWND w : allWindows())
        if (isLiveWindow(w) && w->info.className == c->first) {
            SetLastError(ERROR_CLASS_HAS_WINDOWS);
            return FALSE;
        }
    state().classes.erase(c);
    return TRUE;
}

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
    // Buttons need no set-up call, whereas the progress bar's class is there only after
    // InitCommonControls. The check is repeated here because resetWindows empties the classes.
    if (state().classes.count(u"Button") == 0)
        registerBuiltIn(u"Button", buttonProc);
    auto c = className ? state().classes.find(className) : state().classes.end();
    if (c == state().classes.end()) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    // A parent that is already destroyed counts as none.
    if (parent && !isLiveWindow(parent))
        parent = nullptr;
    auto w = std::make_unique<HWND__>();
    HWND h = w.get();
    h->proc = c->second.proc;
    h->parent = parent;
    h->info.className = className;
    h->info.text = windowName ? windowName : u"";
    h->state.text = h->info.text;
    h->info.style = style;
    h->info.x = x == CW_USEDEFAULT ? 0 : x;
    h->info.y = y == CW_USEDEFAULT ? 0 : y;
    h->info.width = width == CW_USEDEFAULT ? 800 : width;
    h->info.height = height == CW_USEDEFAULT ? 600 : height;
    h->info.visible = (style & WS_VISIBLE) != 0;
    h->info.alive = true;
    // For a child window the menu argument carries the control id, which WM_COMMAND reports later.
    if (style & WS_CHILD)
        h->state.id = int(reinterpret_cast<std::uintptr_t>(menu));
    // The record must be listed before WM_CREATE, or calls the procedure makes on its new window
    // would find it not alive. Moving the pointer leaves h valid, as the record itself stays where
    // it is.
    state().windows.push_back(std::move(w));
    if (parent)
        parent->children.push_back(h);

    // Lives on this stack frame: a procedure may read it during WM_CREATE but must not keep the
    // pointer.
    CREATESTRUCTW cs;
    cs.lpCreateParams = param;
    cs.hInstance = instance;
    cs.hMenu = menu;
    cs.hwndParent = parent;
    cs.cx = h->info.width;
    cs.cy = h->info.height;
    cs.x = h->info.x;
    cs.y = h->info.y;
    cs.style = LONG(style);
    cs.lpszName = windowName;
    cs.lpszClass = className;
    cs.dwExStyle = exStyle;
    // An answer of -1 refuses the window; it still gets WM_DESTROY, unless it has already
    // destroyed itself.
    if (callProcedure(h, WM_CREATE, 0, LPARAM(&cs)) == -1) {
        DestroyWindow(h);
        return nullptr;
    }
    // A window made visible is sized now; a hidden one when first shown.
    if (isLiveWindow(h) && h->info.visible) {
        // Set before the call, so a ShowWindow from inside WM_SIZE does not send the first size
        // again.
        h->sized = true;
        callProcedure(h, WM_SIZE, 0, MAKELPARAM(WORD(h->info.width), WORD(h->info.height)));
    }
    // WM_CREATE or WM_SIZE may have destroyed the window, and then the caller gets null.
    return isLiveWindow(h) ? h : nullptr;
}

BOOL DestroyWindow(HWND window)
{
    if (!isLiveWindow(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // On Windows the control goes with its window while its own call is
    // still on the stack (told once, not again for each child).
    bool inCallback = false;
    // Walks up from each calling control through its parents; meeting this window means the
    // control would go with it.
    for (HWND control : state().inCallback)
        for (HWND w = control; w && !inCallback; w = w->parent)
            inCallback = w == window;
    if (inCallback && !(window->parent && window->parent->destroying)) {
        state().problems.push_back("a window was destroyed inside its control's callback");
        std::fprintf(stderr, "[window] %s\n", state().problems.back().c_str());
    }
    // Must be set before the children go, as each child reads its parent's mark to tell whether
    // the breach was already reported.
    window->destroying = true;
    window->info.visible = false;
    // The window and its children are still alive here, so the procedure can use them while it
    // cleans up. The children follow, and only then does the window itself count as dead.
    callProcedure(window, WM_DESTROY, 0, 0);
    for (HWND child : window->children)
        if (isLiveWindow(child))
            DestroyWindow(child);
    window->info.alive = false;
    // Messages still queued for it are dropped, as Windows does.
    auto& q = state().queue;
    q.erase(std::remove_if(q.begin(), q.end(), [window](const MSG& m) { return m.hwnd == window; }), q.end());
    return TRUE;
}

BOOL ShowWindow(HWND window, int command)
{
    if (!isLiveWindow(window))
        return FALSE;
    // The result is the earlier visibility, not success: FALSE for a hidden window that is now
    // shown.
    BOOL was = window->info.visible ? TRUE : FALSE;
    window->info.visible = command != SW_HIDE;
    // A window made hidden gets its first WM_SIZE here, unless MoveWindow has sized it before.
    if (window->info.visible && !window->sized) {
        window->sized = true;
        callProcedure(window, WM_SIZE, 0, MAKELPARAM(WORD(window->info.width), WORD(window->info.height)));
    }
    return was;
}

BOOL UpdateWindow(HWND window)
{
    if (!isLiveWindow(window))
        return FALSE;
    // Erases and paints on every call; no record is kept of which part needs painting.
    callProcedure(window, WM_ERASEBKGND, WPARAM(dcOf(window)), 0);
    // The procedure may have destroyed the window while erasing.
    if (isLiveWindow(window))
        callProcedure(window, WM_PAINT, 0, 0);
    return TRUE;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL /*repaint*/)
{
    if (!isLiveWindow(window))
        return FALSE;
    window->info.x = x;
    window->info.y = y;
    window->info.width = width;
    window->info.height = height;
    window->sized = true;
    // Sent even when only the position changed. The message carries 16 bits of each measure, while
    // the record keeps the full values.
    callProcedure(window, WM_SIZE, 0, MAKELPARAM(WORD(width), WORD(height)));
    return TRUE;
}

BOOL GetClientRect(HWND window, RECT* rect)
{
    if (!isLiveWindow(window) || !rect)
        return FALSE;
    *rect = RECT{0, 0, window->info.width, window->info.height};
    return TRUE;
}

BOOL IsWindow(HWND window)
{
    return isLiveWindow(window) ? TRUE : FALSE;
}

LRESULT DefWindowProcW(HWND window, UINT message, WPARAM /*wParam*/, LPARAM /*lParam*/)
{
    // A procedure that passes WM_CLOSE on loses its window; one that answers it itself keeps the
    // window open.
    if (message == WM_CLOSE)
        DestroyWindow(window);
    return 0;
}

LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!isLiveWindow(window))
        return 0;
    return callProcedure(window, message, wParam, lParam);
}

BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A null window is allowed: news of loop work and timers without a window travel that way.
    if (window && !isLiveWindow(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    MSG m;
    m.hwnd = window;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    state().queue.push_back(m);
    return TRUE;
}

void PostQuitMessage(int exitCode)
{
    // Quits not yet taken are one, the later code standing.
    state().quit = true;
    state().quitCode = WPARAM(exitCode);
}

namespace {

// The thread's quit, as the loop is given it: only once no posted message is
// left, before the user's input and the timers.
MSG quitMessage()
{
    MSG m{};
    m.message = WM_QUIT;
    m.wParam = state().quitCode;
    return m;
}

// Posts the WM_TIMER of a timer whose time is up; true when it did.
bool postDueTimer()
{
    State& s = state();
    const auto now = std::chrono::steady_clock::now();
    // Posts one message per call, for the first due timer in the list, so the loop handles it
    // before looking for another.
    for (State::Timer& t : s.timers)
        if (t.due <= now) {
            // Counted from now and not from the missed time, so late ticks are not made up: a 10
            // ms timer due at 100 and noticed at 135 is next due at 145.
            t.due = now + t.interval;
            PostMessageW(t.window && isLiveWindow(t.window) ? t.window : nullptr, WM_TIMER, WPARAM(t.id),
                         LPARAM(reinterpret_cast<std::uintptr_t>(t.proc)));
            return true;
        }
    return false;
}

// Waits for the loop's work until the next timer is due (at most `most` ms);
// true when a work's news was posted.
bool waitForWork(int most)
{
    State& s = state();
    if (s.work.empty())
        return false;
    const auto now = std::chrono::steady_clock::now();
    int ms = most;
    for (const State::Timer& t : s.timers) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(t.due - now).count();
        // The nearest timer shortens the wait and an overdue one makes it 0: with 50 allowed and
        // timers due in 30 and 20 ms, the wait is 20.
        ms = int(std::max<long long>(0, std::min<long long>(ms, left)));
    }
    // A copy, so that the loop stays valid if wait() adds or removes a work.
    const std::vector<LoopWork*> work = s.work;
    bool news = false;
    for (LoopWork* w : work)
        if (w->wait(ms)) {
            // The work is not told here but when the message is dispatched, which lets
            // removeLoopWork still withdraw the news.
            PostMessageW(nullptr, kLoopWorkMessage, 0, LPARAM(reinterpret_cast<std::uintptr_t>(w)));
            news = true;
        }
    return news;
}

}  // namespace

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT milliseconds, TIMERPROC proc)
{
    State& s = state();
    if (s.timersFail) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    if (window && !isLiveWindow(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // The caller's id is ignored without a window; the new id returned is the one KillTimer needs.
    if (!window)
        id = s.nextTimer++;
    // At least 10 ms: 0 becomes 10, 25 stays 25.
    const auto interval = std::chrono::milliseconds(std::max<UINT>(milliseconds, 10));
    for (State::Timer& t : s.timers)
        if (t.window == window && t.id == id) {
            // Setting the same timer again replaces its interval and procedure and starts its time
            // afresh.
            t = State::Timer{window, id, interval, proc, std::chrono::steady_clock::now() + interval};
            // A window's timer may have id 0, which would read as failure, so 1 is returned for
            // it.
            return window ? 1 : id;
        }
    s.timers.push_back(State::Timer{window, id, interval, proc, std::chrono::steady_clock::now() + interval});
    return window ? 1 : id;
}

BOOL KillTimer(HWND window, UINT_PTR id)
{
    State& s = state();
    auto t = std::find_if(s.timers.begin(), s.timers.end(),
                          [&](const State::Timer& x) { return x.window == window && x.id == id; });
    if (t == s.timers.end())
        return FALSE;
    s.timers.erase(t);
    // A WM_TIMER already queued is not called any more.
    std::erase_if(s.queue, [&](const MSG& m) { return m.message == WM_TIMER && m.hwnd == window && m.wParam == id; });
    return TRUE;
}

namespace WinStandIn {

void addLoopWork(LoopWork* work)
{
    state().work.push_back(work);
}

void removeLoopWork(LoopWork* work)
{
    State& s = state();
    std::erase(s.work, work);
    // News still queued holds the work's address, so it has to go together with the work.
    std::erase_if(s.queue, [&](const MSG& m) {
        return m.message == kLoopWorkMessage && m.lParam == LPARAM(reinterpret_cast<std::uintptr_t>(work));
    });
}

std::size_t loopWorkCount()
{
    return state().work.size();
}

}  // namespace WinStandIn

BOOL GetMessageW(MSG* message, HWND /*window*/, UINT /*filterMin*/, UINT /*filterMax*/)
{
    State& s = state();
    for (;;) {
        // Queued messages come before everything else, so what one action set off is handled
        // before the next is played.
        if (!s.queue.empty()) {
            *message = s.queue.front();
            s.queue.pop_front();
            return message->message == WM_QUIT ? 0 : 1;
        }
        // Taking the quit clears it, so a later message loop starts afresh.
        if (s.quit) {
            s.quit = false;
            *message = quitMessage();
            return 0;
        }
        if (playNext())
            continue;
        if (postDueTimer())
            continue;
        // A download runs: the user waits for it (its bounds are the module's).
        if (!s.work.empty()) {
            // Waits in short spells, so that timers, and actions a taker put off, are looked at
            // again in between.
            waitForWork(50);
            continue;
        }
        // The script is done: the user closes the window, once.
        HWND top = liveTopWindow();
        // A timer that is not yet due does not hold this off.
        if (top && !s.closedByUser) {
            s.closedByUser = true;
            PostMessageW(top, WM_CLOSE, 0, 0);
            continue;
        }
        // Windows would wait for ever here.
        s.problems.push_back(top ? "the window did not close" : "the message loop waits with no window open");
        std::fprintf(stderr, "[window] %s; the loop is ended\n", s.problems.back().c_str());
        *message = MSG{};
        // Ends the loop with exit code 0 instead of hanging; the recorded problem tells it from a
        // normal quit.
        message->message = WM_QUIT;
        return 0;
    }
}

BOOL PeekMessageW(MSG* message, HWND /*window*/, UINT /*filterMin*/, UINT /*filterMax*/, UINT remove)
{
    State& s = state();
    // Plays at most one action per call, and only when nothing is waiting to be delivered.
    if (s.queue.empty() && !s.quit)
        playNext();
    // Polls the work without waiting, as this call must return at once.
    if (s.queue.empty() && !s.quit && !postDueTimer())
        waitForWork(0);
    if (!s.queue.empty()) {
        *message = s.queue.front();
        if (remove & PM_REMOVE)
            s.queue.pop_front();
        return TRUE;
    }
    // With nothing to give it returns FALSE and leaves the window open; closing it after the
    // script is left to GetMessageW.
    if (!s.quit)
        return FALSE;
    *message = quitMessage();
    if (remove & PM_REMOVE)
        s.quit = false;
    return TRUE;
}

BOOL TranslateMessage(const MSG* /*message*/)
{
    return FALSE;
}

LRESULT DispatchMessageW(const MSG* message)
{
    if (!message)
        return 0;
    State& s = state();
    if (message->message == kLoopWorkMessage && !message->hwnd) {
        auto* work = reinterpret_cast<LoopWork*>(std::uintptr_t(message->lParam));
        // The address is looked up in the list before it is used, so news of a work that is gone
        // does nothing.
        if (std::find(s.work.begin(), s.work.end(), work) != s.work.end())
            work->tell();
        return 0;
    }
    if (message->message == WM_TIMER && message->lParam) {
        auto* proc = reinterpret_cast<TIMERPROC>(std::uintptr_t(message->lParam));
        // The timer must still be set with this procedure and id, otherwise the message is
        // dropped.
        const bool live = std::any_of(s.timers.begin(), s.timers.end(), [&](const State::Timer& t) {
            return t.proc == proc && t.id == UINT_PTR(message->wParam);
        });
        if (live)
            WinStandIn::callModule("TIMERPROC", [&] {
                // The last argument, the tick count on Windows, is passed as 0.
                proc(message->hwnd, WM_TIMER, UINT_PTR(message->wParam), 0);
                return 0;
            });
        return 0;
    }
    // Drops messages without a window as well, such as a WM_TIMER that has neither window nor
    // procedure.
    if (!isLiveWindow(message->hwnd))
        return 0;
    return callProcedure(message->hwnd, message->message, message->wParam, message->lParam);
}

void InitCommonControls()
{
    if (state().classes.count(u"msctls_progress32") == 0)
        registerBuiltIn(u"msctls_progress32", progressProc);
}

HGDIOBJ GetStockObject(int object)
{
    static int brushes[8];
    // The address of a static element serves as the handle: it is the same on each call, so
    // recorded paints can be compared with it, and there is nothing to free.
    return object >= 0 && object < 8 ? &brushes[object] : nullptr;
}

HGDIOBJ SelectObject(HDC /*dc*/, HGDIOBJ object)
{
    HGDIOBJ old = state().selected;
    state().selected = object;
    return old;
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom)
{
    // Nothing is drawn; the window, the selected object and the corners are kept for paintRecords.
    state().paints.push_back(PaintRecord{reinterpret_cast<HWND>(dc), state().selected, RECT{left, top, right, bottom}});
    return TRUE;
}
