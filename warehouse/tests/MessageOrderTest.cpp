// The order in which a thread's loop is given its posted messages and its quit, which
// the browser window's and the download's loops rely on: these run on the stand-in and
// on Windows alike, so the stand-in's order is held against Windows' own.
#include "base/WindowsApi.h"

#ifndef _WIN32
#include "host/win/Windows.h"
#endif

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

// What a loop was given: "WM_CLOSE", "quit N", or the message's number.
std::vector<std::string> taken;

std::string shown(const MSG& m)
{
    if (m.message == WM_QUIT)
        return "quit " + std::to_string(m.wParam);
    if (m.message == WM_CLOSE)
        return "WM_CLOSE";
    if (m.message == WM_TIMER)
        return "WM_TIMER";
    return std::to_string(m.message);
}

// A window whose destruction ends a loop as a program's main window does.
LRESULT quittingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

class MessageOrder : public ::testing::Test {
protected:
    void SetUp() override
    {
        taken.clear();
        drain();
        WNDCLASSEXW c{};
        c.cbSize = sizeof c;
        c.lpfnWndProc = quittingProc;
        c.hInstance = instance();
        c.lpszClassName = Orvane::Win::winText(u"Message order");
        ASSERT_NE(RegisterClassExW(&c), 0);
    }
    void TearDown() override
    {
        if (window_ && IsWindow(window_))
            DestroyWindow(window_);
        drain();
        UnregisterClassW(Orvane::Win::winText(u"Message order"), instance());
    }

    static HINSTANCE instance()
    {
#ifdef _WIN32
        return GetModuleHandleW(nullptr);
#else
        return nullptr;
#endif
    }

    HWND makeWindow()
    {
#ifdef _WIN32
        // Wine without a display makes message-only windows alone.
        const HWND parent = HWND_MESSAGE;
#else
        const HWND parent = nullptr;
#endif
        window_ = CreateWindowExW(0, Orvane::Win::winText(u"Message order"), Orvane::Win::winText(u"order"), 0, 0,
                                  0, 100, 100, parent, nullptr, instance(), nullptr);
        return window_;
    }

    // The loop of a program: until its quit, each message dispatched.
    static void loop()
    {
        MSG m;
        for (;;) {
            const BOOL got = GetMessageW(&m, nullptr, 0, 0);
            taken.push_back(shown(m));
            if (got != 1)
                return;
            DispatchMessageW(&m);
        }
    }

    // What is left for the thread once the loop is done, taken away.
    static std::vector<std::string> left()
    {
        std::vector<std::string> rest;
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE))
            rest.push_back(shown(m));
        return rest;
    }
    static void drain() { left(); }

    HWND window_ = nullptr;
};

// A quit posted before a window's close, whose destruction quits too: the close
// comes first, then one quit, with the later code.
TEST_F(MessageOrder, QuitsComeAfterThePostedMessagesAndMerge)
{
    ASSERT_NE(makeWindow(), nullptr);
    PostQuitMessage(9);
    ASSERT_TRUE(PostMessageW(window_, WM_CLOSE, 0, 0));
    loop();
    EXPECT_EQ(taken, (std::vector<std::string>{"WM_CLOSE", "quit 0"}));
    EXPECT_FALSE(IsWindow(window_));
    EXPECT_EQ(left(), std::vector<std::string>{});
}

// Quits posted one after another are one, the last code standing; the messages
// posted between them come first, in the order of their posting.
TEST_F(MessageOrder, QuitsPostedTogetherAreOne)
{
    ASSERT_NE(makeWindow(), nullptr);
    PostQuitMessage(3);
    ASSERT_TRUE(PostMessageW(window_, WM_USER + 1, 0, 0));
    PostQuitMessage(4);
    ASSERT_TRUE(PostMessageW(window_, WM_USER + 2, 0, 0));
    PostQuitMessage(5);
    loop();
    EXPECT_EQ(taken, (std::vector<std::string>{std::to_string(WM_USER + 1), std::to_string(WM_USER + 2), "quit 5"}));
    EXPECT_EQ(left(), std::vector<std::string>{});
    // Taken, the quit is gone: the next one stands alone.
    PostQuitMessage(6);
    EXPECT_EQ(left(), std::vector<std::string>{"quit 6"});
    EXPECT_EQ(left(), std::vector<std::string>{});
}

// A timer whose time is up waits behind the quit.
TEST_F(MessageOrder, QuitsComeBeforeATimerThatIsDue)
{
    const UINT_PTR timer = SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR, DWORD) {});
    ASSERT_NE(timer, 0u);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    PostQuitMessage(2);
    MSG m;
    EXPECT_EQ(GetMessageW(&m, nullptr, 0, 0), 0);
    EXPECT_EQ(shown(m), "quit 2");
    KillTimer(nullptr, timer);
}

}  // namespace
