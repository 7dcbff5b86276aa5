// Stand-in for the Windows window manager, message loop, common controls
// and the little GDI painting the module does. Windows made here run their
// window procedures as on Windows; the user is a script (WinStandIn::
// setWindowScript) that the message loop plays whenever it has nothing
// else to do.
#pragma once

#include "host/win/WinUser.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using UINT_PTR = std::uintptr_t;
using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);
struct HMENU__;
using HMENU = HMENU__*;
struct HICON__;
using HICON = HICON__*;
using HCURSOR = HICON;
struct HBRUSH__;
using HBRUSH = HBRUSH__*;
struct HDC__;
using HDC = HDC__*;
using HGDIOBJ = void*;
using ATOM = WORD;
using LONG = int;

struct POINT {
    LONG x = 0;
    LONG y = 0;
};
struct RECT {
    LONG left = 0;
    LONG top = 0;
    LONG right = 0;
    LONG bottom = 0;
};
struct MSG {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    DWORD time = 0;
    POINT pt;
};
// As on Windows, a plain C struct: what the caller does not set holds
// whatever was there before.
struct WNDCLASSEXW {
    UINT cbSize;
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCWSTR lpszMenuName;
    LPCWSTR lpszClassName;
    HICON hIconSm;
};
struct CREATESTRUCTW {
    LPVOID lpCreateParams = nullptr;
    HINSTANCE hInstance = nullptr;
    HMENU hMenu = nullptr;
    HWND hwndParent = nullptr;
    int cy = 0;
    int cx = 0;
    int y = 0;
    int x = 0;
    LONG style = 0;
    LPCWSTR lpszName = nullptr;
    LPCWSTR lpszClass = nullptr;
    DWORD dwExStyle = 0;
};

constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_USER = 0x0400;
constexpr UINT PBM_SETRANGE = WM_USER + 1;
constexpr UINT PBM_SETPOS = WM_USER + 2;

constexpr int CW_USEDEFAULT = int(0x80000000u);
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOW = 5;
constexpr int SW_NORMAL = SW_SHOWNORMAL;
constexpr int LTGRAY_BRUSH = 1;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_CHILD = 0x40000000;

constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr DWORD ERROR_INVALID_WINDOW_HANDLE = 1400;
constexpr DWORD ERROR_CLASS_ALREADY_EXISTS = 1410;
constexpr DWORD ERROR_CANNOT_FIND_WND_CLASS = 1407;
constexpr DWORD ERROR_CLASS_DOES_NOT_EXIST = 1411;
constexpr DWORD ERROR_CLASS_HAS_WINDOWS = 1412;

constexpr LPARAM MAKELPARAM(WORD lo, WORD hi) { return LPARAM(DWORD(lo) | (DWORD(hi) << 16)); }

// Refuses (ERROR_INVALID_PARAMETER) a class whose size field is not the
// struct's, whose extra byte counts are negative, or that names an icon,
// cursor, brush or menu: the stand-in hands out none, so such a field holds
// nothing the caller set.
ATOM RegisterClassExW(const WNDCLASSEXW* windowClass);
// Refuses a class that is not registered, or that a live window still has.
BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance);
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
BOOL DestroyWindow(HWND window);
BOOL ShowWindow(HWND window, int command);
BOOL UpdateWindow(HWND window);
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
BOOL GetClientRect(HWND window, RECT* rect);
BOOL IsWindow(HWND window);
LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Marks the thread's quit, as Windows does: quits not yet taken are one, the
// later code standing, and the loop is given it once no posted message is left,
// before the user's next action and the timers.
void PostQuitMessage(int exitCode);
// 1 for a message, 0 for WM_QUIT. When the queue is empty the script's next
// user action runs; when the script is done the user closes the window.
BOOL GetMessageW(MSG* message, HWND window, UINT filterMin, UINT filterMax);
constexpr UINT PM_NOREMOVE = 0;
constexpr UINT PM_REMOVE = 1;
// TRUE with the next queued message, or the thread's quit once none is left;
// FALSE at once when there is neither. While the program polls, the script's
// next user action runs (it may queue a message); a finished script does not
// close the window here.
BOOL PeekMessageW(MSG* message, HWND window, UINT filterMin, UINT filterMax, UINT remove);
BOOL TranslateMessage(const MSG* message);
LRESULT DispatchMessageW(const MSG* message);
// A timer of the thread when `window` is null (the answer is its id): its
// WM_TIMER comes through the message loop once the time is up and the queue
// is empty, and DispatchMessageW calls `proc` for it.
constexpr UINT WM_TIMER = 0x0113;
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT milliseconds, TIMERPROC proc);
BOOL KillTimer(HWND window, UINT_PTR id);
// Registers the progress bar class "msctls_progress32".
void InitCommonControls();

HGDIOBJ GetStockObject(int object);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);

namespace WinStandIn {

// What a window made by CreateWindowExW is and holds.
struct WindowInfo {
    std::u16string className;
    std::u16string text;
    DWORD style = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool visible = false;
    bool alive = false;
    // Progress bars.
    int rangeMin = 0;
    int rangeMax = 100;
    int position = 0;
};
// A copy of a window's record; empty (not alive) for unknown handles.
WindowInfo windowInfo(HWND window);
// Windows made so far, destroyed ones included, in creation order.
std::vector<HWND> allWindows();

// One painting call: a rectangle filled with a brush.
struct PaintRecord {
    HWND window = nullptr;
    HGDIOBJ brush = nullptr;
    RECT rect;
};
const std::vector<PaintRecord>& paintRecords();

// The user of the windows: "click:C" (a button by id or text), "back",
// "forward", "home" (the buttons of that text), "close" (closes the top
// window), "quit:N" (the host ends its loop: PostQuitMessage(N)); any other action goes to the registered action takers (e.g. the
// browser control's "link:N" and "link:TEXT").
bool parseWindowAction(std::string_view text, std::string& error);
void setWindowScript(std::vector<std::string> actions);
// Takes a user action it understands. Registered by stand-in controls while
// they live. `Later`: the user waits for what the action needs (a page still
// loading); the loop waits on its work meanwhile and plays the action again,
// the actions after it waiting too.
enum class Taken { No, Yes, Later };
using ActionTaker = std::function<Taken(const std::string& action)>;
int addActionTaker(ActionTaker taker);
void removeActionTaker(int id);
// What the script could not do, and what would break on Windows (a window
// destroyed while its control calls into its container).
const std::vector<std::string>& windowProblems();
// Of those, the script's actions that could not be carried out (a link the page
// lacks, a button no open window has).
const std::vector<std::string>& scriptProblems();
// Whether a class of that name is registered.
bool isClassRegistered(const std::u16string& className);
// Work the thread's message loop waits on besides its messages (a download's
// transfer). `wait` waits at most `ms` for it and answers whether it has
// something to tell; `tell` tells it, inside DispatchMessageW of a message of
// its own. While work is registered, a finished script waits for it before
// the user closes the window.
class LoopWork {
public:
    virtual bool wait(int ms) = 0;
    virtual void tell() = 0;

protected:
    ~LoopWork() = default;
};
void addLoopWork(LoopWork* work);
void removeLoopWork(LoopWork* work);
// How many are registered now.
std::size_t loopWorkCount();
// SetTimer fails (as when the system has no timer left) until reset.
void failTimers(bool fail);
// Forgets windows, classes, paintings, the queue and the script.
void resetWindows();

}  // namespace WinStandIn
