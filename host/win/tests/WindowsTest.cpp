#include "host/win/WindowInternals.h"
#include "host/win/Windows.h"

#include <gtest/gtest.h>

namespace {

LRESULT quietProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, message, wParam, lParam);
}

WNDCLASSEXW plainClass(const char16_t* name)
{
    WNDCLASSEXW c{};
    c.cbSize = sizeof c;
    c.lpfnWndProc = quietProc;
    c.lpszClassName = name;
    return c;
}

// A field the caller left as the stack had it fails the registration, as it
// would on Windows, instead of passing through a default.
TEST(HostWinWindows, ClassesWithFieldsLeftUnsetAreRefused)
{
    WinStandIn::resetWindows();
    auto* junk = reinterpret_cast<HICON>(std::uintptr_t(0xA5A5A5A5u));
    const struct {
        const char* what;
        void (*spoil)(WNDCLASSEXW&, HICON);
    } rows[] = {
        {"size", [](WNDCLASSEXW& c, HICON) { c.cbSize = 0xA5A5A5A5u; }},
        {"class extra", [](WNDCLASSEXW& c, HICON) { c.cbClsExtra = int(0xA5A5A5A5u); }},
        {"window extra", [](WNDCLASSEXW& c, HICON) { c.cbWndExtra = -1; }},
        {"icon", [](WNDCLASSEXW& c, HICON j) { c.hIcon = j; }},
        {"small icon", [](WNDCLASSEXW& c, HICON j) { c.hIconSm = j; }},
        {"cursor", [](WNDCLASSEXW& c, HICON j) { c.hCursor = j; }},
        {"brush", [](WNDCLASSEXW& c, HICON j) { c.hbrBackground = reinterpret_cast<HBRUSH>(j); }},
        {"menu", [](WNDCLASSEXW& c, HICON j) { c.lpszMenuName = reinterpret_cast<LPCWSTR>(j); }},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        WNDCLASSEXW c = plainClass(u"Spoilt");
        r.spoil(c, junk);
        SetLastError(0);
        EXPECT_EQ(RegisterClassExW(&c), 0);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
        EXPECT_EQ(CreateWindowExW(0, u"Spoilt", u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);
    }
    const WNDCLASSEXW good = plainClass(u"Plain");
    EXPECT_NE(RegisterClassExW(&good), 0);
    WinStandIn::resetWindows();
}

// Destroying a control's window, or one above it, while the control calls
// into its container pulls the control down under its own call on Windows.
TEST(HostWinWindows, WindowsDestroyedInsideTheirControlsCallAreCaught)
{
    WinStandIn::resetWindows();
    const WNDCLASSEXW c = plainClass(u"Plain");
    ASSERT_NE(RegisterClassExW(&c), 0);
    auto make = [](HWND parent) {
        return CreateWindowExW(0, u"Plain", u"", parent ? WS_CHILD : 0, 0, 0, 10, 10, parent, nullptr, nullptr,
                               nullptr);
    };
    HWND frame = make(nullptr);
    HWND control = make(frame);
    HWND other = make(nullptr);
    {
        WinStandIn::ControlCallback inside(control);
        EXPECT_TRUE(DestroyWindow(other));
        EXPECT_TRUE(WinStandIn::windowProblems().empty());
        EXPECT_TRUE(DestroyWindow(frame));
    }
    EXPECT_EQ(WinStandIn::windowProblems(),
              std::vector<std::string>{"a window was destroyed inside its control's callback"});
    WinStandIn::resetWindows();
    // Once the call has returned, the same is fine.
    ASSERT_NE(RegisterClassExW(&c), 0);
    frame = make(nullptr);
    control = make(frame);
    { WinStandIn::ControlCallback inside(control); }
    EXPECT_TRUE(DestroyWindow(frame));
    EXPECT_TRUE(WinStandIn::windowProblems().empty());
    WinStandIn::resetWindows();
}

}  // namespace
