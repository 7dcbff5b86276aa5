// The archive's download as the browser control asks for it: a model link handed to the
// module's URL translation, which downloads the archive with Windows' own call. No
// window is needed: these run on the stand-in and on Windows alike.
#include "warehouse/tests/TestServer.h"

#include "warehouse/ArchiveDownload.h"
#include "warehouse/GoogleWarehouse.h"
#include "warehouse/WarehouseBrowser.h"
#include "warehouse/WarehouseSettings.h"
#include "warehouse/tests/WarehouseTesting.h"
#include "warehouse/tests/ZipWriter.h"

#include "base/StringUtils.h"
#include "base/WindowsApi.h"
#include "host/sdk/Interface.h"
#include "hostlink/testing/ToldRecord.h"

#ifndef _WIN32
#include "host/win/Ole.h"
#include "host/win/Windows.h"
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace WarehouseTesting;

namespace {

class WarehouseDownload : public WarehouseFiles {
protected:
    struct Fetched {
        HRESULT result = E_FAIL;
        std::u16string address;  // where the browser is sent instead of the link
        bool downloaded = false;
        std::u16string path;
        std::u16string error;
        std::vector<std::string> files;  // what the download's folder holds
    };

    // The model link for `fn` on `server` clicked, its archive's answer `archive`:
    // translated as the browser control asks, with the limits of this run. With
    // `closeAfterMs`, a window stands for the browser's, and the user closes it
    // that long after the click.
    Fetched click(TestServer& server, const std::string& fn, TestServer::Answer archive,
                  const Tavrin::WarehouseLimits& limits = {}, int closeAfterMs = 0)
    {
        // Windows' call escapes a '|' of the address; this machine's sends it as it is.
        std::string escaped = fn;
        Orvane::StringUtils::replaceAll(escaped, "|", "%7C");
        server.serve("/dl?mid=1&rtyp=zs&fn=" + escaped + "&ctyp=k2", archive);
        server.serve("/dl?mid=1&rtyp=zs&fn=" + fn + "&ctyp=k2", std::move(archive));
        const std::string name = "dl" + std::to_string(++downloads_);
        WarehouseBrowser browser;
        browser.serviceHost = w(server.authority());
        browser.limits = limits;
        browser.downloadPath = w(newFolder(name));
        UINT_PTR closer = 0;
        if (closeAfterMs) {
#ifdef _WIN32
            // Wine without a display makes message-only windows alone.
            const HWND parent = HWND_MESSAGE;
#else
            const HWND parent = nullptr;
#endif
            closing = CreateWindowExW(0, Orvane::Win::winText(u"Button"), Orvane::Win::winText(u"frame"), 0, 0, 0,
                                      100, 100, parent, nullptr, nullptr, nullptr);
            EXPECT_NE(closing, nullptr);
            browser.frameWindow = closing;
            closer = SetTimer(nullptr, 0, UINT(closeAfterMs), closeTheWindow);
            EXPECT_NE(closer, 0u);
        }
        std::u16string link = w("skp:getKmz@" + server.url("/dl?mid=1&rtyp=k2&fn=" + fn + "&ctyp=k2"));
        OLECHAR* out = nullptr;
        Fetched f;
        f.result = translateWarehouseUrl(0, Orvane::Win::winText(link.data()), &out);
        if (out) {
            f.address = Orvane::Win::moduleText(out);
            CoTaskMemFree(out);
        }
        if (closer)
            KillTimer(nullptr, closer);
        if (closing && IsWindow(closing))
            DestroyWindow(closing);
        closing = nullptr;
        f.downloaded = browser.downloaded;
        f.path = browser.downloadPath;
        f.error = browser.downloadError;
        // The host's loop goes on: the close it asks of the window, which this test
        // has not, and whatever the download's calls still have to tell.
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
        for (const auto& e : fs::directory_iterator(at(name)))
            f.files.push_back(e.path().filename().string());
        return f;
    }

    std::vector<std::string> logWarnings() const
    {
        std::vector<std::string> warnings;
        for (const auto& e : GetCOREInterface()->Log()->Entries())
            if (e.type == SYSLOG_WARN)
                warnings.push_back(narrow(e.text));
        return warnings;
    }

    // What the bound tests serve and bound: servers silent, the connection open, for
    // `silentMs` (before their headers, after them, after some data), and limits of a
    // stall of `seconds`, of the whole download's `seconds` (its stall longer), of 8 MB.
    struct Bounds {
        TestServer::Answer beforeHeaders, afterHeaders, afterData;
        Tavrin::WarehouseLimits stall, whole, eight;
    };
    static Bounds bounds(int silentMs, std::uint32_t seconds)
    {
        Bounds b;
        b.beforeHeaders = {200, "application/zip", "PK\3\4"};
        b.beforeHeaders.silentMs = silentMs;
        b.afterHeaders = {200, "application/zip", ""};
        b.afterHeaders.announce = "100000";
        b.afterHeaders.stallMs = silentMs;
        b.afterData = b.afterHeaders;
        b.afterData.body = "PK\3\4 half of an archive";
        b.stall.stallSeconds = seconds;
        b.whole.stallSeconds = 5;
        b.whole.stallBytes = 1;
        b.whole.downloadSeconds = seconds;
        b.eight.downloadBytes = std::uint64_t(8) << 20;
        return b;
    }

    int downloads_ = 0;

    // The window the user closes, once.
    static inline HWND closing = nullptr;
    static void closeTheWindow(HWND, UINT, UINT_PTR, DWORD)
    {
        if (closing && IsWindow(closing))
            PostMessageW(closing, WM_CLOSE, 0, 0);
    }
};

// The archive comes whole under the page's name, or under one of the module's own
// where Windows would not have a file so named (a device, a character it refuses, too
// long a name), which the host's log tells; nothing else is written, nothing is shown.
TEST_F(WarehouseDownload, ModelLinksDownloadTheArchive)
{
    const std::string tooLong(300, 'x');
    const struct {
        std::string fn;
        std::string file;
        const char* cause;
    } rows[] = {
        {"Red+Chair", "Red_Chair.zip", nullptr},
        {"a%3Cb", "a%3Cb.zip", nullptr},
        {"CON", "model.zip", "Windows takes no such file name"},
        {"lpt1", "model.zip", "Windows takes no such file name"},
        {"a|b", "model.zip", "Windows takes no such file name"},
        // A colon would name a stream of another file.
        {"a:b", "model.zip", "Windows takes no such file name"},
        {"Table:+Oak", "model.zip", "Windows takes no such file name"},
        {tooLong, "model.zip", "it is longer than Windows allows"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fn.substr(0, 20));
        GetCOREInterface()->Log()->Clear();
        VellanorTesting::ToldRecord told;
        TestServer server;
        const Fetched f = click(server, row.fn, {200, "application/zip", goodArchive()});
        EXPECT_EQ(f.result, S_OK);
        EXPECT_EQ(f.address, u" ");
        EXPECT_TRUE(f.downloaded);
        EXPECT_EQ(f.error, u"");
        EXPECT_EQ(f.files, std::vector<std::string>{row.file});
        EXPECT_EQ(narrow(f.path), files_.native("dl" + std::to_string(downloads_) + "\\" + row.file));
        EXPECT_EQ(readNative(narrow(f.path)), goodArchive());
        EXPECT_TRUE(told.boxes().empty());
        const std::vector<std::string> warnings = logWarnings();
        if (!row.cause) {
            EXPECT_TRUE(warnings.empty());
        } else {
            ASSERT_EQ(warnings.size(), 1u);
            std::string shown = row.fn.size() > 100 ? "" : row.fn + ".zip";
            Orvane::StringUtils::replaceAll(shown, "+", "_");
            EXPECT_EQ(warnings[0].rfind("The model page names its archive " + shown, 0), 0u) << warnings[0];
            EXPECT_NE(warnings[0].find(std::string(", which cannot be a file: ") + row.cause), std::string::npos)
                << warnings[0];
            EXPECT_NE(warnings[0].find(". It is downloaded as model.zip."), std::string::npos) << warnings[0];
        }
    }
}

// A server that fails, breaks off, lies, sends the download elsewhere, sends too much,
// goes silent or trickles: the archive is not taken, and the cause is the one the user
// is told. Past a limit the download is stopped long before the server is done.
TEST_F(WarehouseDownload, FailedDownloadsSayWhy)
{
    const std::string archivePath = "/dl?mid=1&rtyp=zs&fn=Red+Chair&ctyp=k2";
    Tavrin::WarehouseLimits small;
    small.downloadBytes = 1u << 20;
    Tavrin::WarehouseLimits impatient;
    impatient.stallSeconds = 1;
    Tavrin::WarehouseLimits brief = impatient;
    brief.stallBytes = 1;
    brief.downloadSeconds = 2;

    TestServer::Answer silent{200, "application/zip", ""};
    silent.announce = "100000";
    silent.stallMs = 3000;
    TestServer::Answer halfSilent = silent;
    halfSilent.body = "PK\3\4 half of an archive";
    // Ten bytes a second, for three seconds.
    TestServer::Answer trickling{200, "application/zip", "PK\3\4" + std::string(26, 'x')};
    trickling.trickleMs = 100;
    TestServer::Answer reset{200, "application/zip", "PK\3\4 part of an archive"};
    reset.announce = "100000";
    reset.reset = true;
    TestServer::Answer shortBody{200, "application/zip", "PK\3\4 part"};
    shortBody.announce = "100000";
    TestServer::Answer elsewhere{302, "text/html", ""};
    elsewhere.location = "file:///etc/passwd";
    TestServer::Answer loop{302, "text/html", ""};

    const std::string resetCause = "the connection broke off before the archive was complete";
    const std::string loopCause = "the server sent it on to an address that is not followed";
#ifdef _WIN32
    // Wine's download tells of data only once some kilobytes of it are in, not as each
    // byte comes: a server that trickles seems silent.
    const std::string tricklingCause = "the server sent nothing for 1 second (stallSeconds)";
    const std::vector<std::string> tricklingLongAlsoOnWine = {tricklingCause};
    // Wine's: a reset that follows the data is, by its timing, the body's end, a break, or,
    // on a loaded machine, neither: then only the stall bound ends the download, and it is
    // made short enough to end it well within the row's time.
    Tavrin::WarehouseLimits resetLimits;
    resetLimits.stallSeconds = 3;
    const std::vector<std::string> resetAlsoOnWine = {"the server sent 23 of the 100000 bytes it announced",
                                                      "the server sent nothing for 3 seconds (stallSeconds)"};
    // Wine's connection stays open a while after the download is stopped, though read no more.
    const bool leavesAtOnce = false;
#else
    const std::string tricklingCause = "the server sent fewer than 1024 bytes in 1 second (stallBytes)";
    const std::vector<std::string> tricklingLongAlsoOnWine;
    const Tavrin::WarehouseLimits resetLimits;
    const std::vector<std::string> resetAlsoOnWine;
    const bool leavesAtOnce = true;
#endif
    // Far more than the limit.
    const std::size_t flood = std::size_t(64) << 20;
    TestServer::Answer announced{200, "application/zip", "PK"};
    announced.announce = "1000000000000";
    announced.zeros = flood;
    TestServer::Answer endless{200, "application/zip", "PK"};
    endless.announceLength = false;
    endless.zeros = flood;
    const struct {
        const char* what;
        TestServer::Answer answer;
        Tavrin::WarehouseLimits limits;
        std::string cause;
        bool stopped;  // by the module, before the server was done
        std::vector<std::string> alsoOnWine = {};
    } cases[] = {
        {"404", {404, "text/plain", "no such model"}, {}, "the server answered with HTTP status 404", false},
        {"500", {500, "text/plain", "oops"}, {}, "the server answered with HTTP status 500", false},
        {"reset", reset, resetLimits, resetCause, false, resetAlsoOnWine},
        {"short body", shortBody, {}, "the server sent 9 of the 100000 bytes it announced", false},
        {"redirect to a file", elsewhere, {}, "the server sent it on to an address that is not followed", false},
        {"redirect loop", loop, {}, loopCause, false},
        {"announced too much", announced, small,
         "the server announced more than the download limit of 1 MB (downloadLimitMB)", true},
        {"endless", endless, small, "it passed the download limit of 1 MB (downloadLimitMB)", true},
        {"silent after its headers", silent, impatient, "the server sent nothing for 1 second (stallSeconds)", true},
        {"silent after half the body", halfSilent, impatient, "the server sent nothing for 1 second (stallSeconds)",
         true},
        {"trickling", trickling, impatient, tricklingCause, true},
        {"trickling too long", trickling, brief,
         "it passed the time limit of 2 seconds for the whole download (downloadSeconds)", true,
         tricklingLongAlsoOnWine},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        VellanorTesting::ToldRecord told;
        TestServer server;
        TestServer::Answer answer = c.answer;
        if (answer.status == 302 && answer.location.empty())
            answer.location = server.url(archivePath);
        const auto start = std::chrono::steady_clock::now();
        const Fetched f = click(server, "Red+Chair", answer, c.limits);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8));
        EXPECT_EQ(f.result, S_OK);
        EXPECT_EQ(f.address, u" ");
        EXPECT_FALSE(f.downloaded);
        if (std::find(c.alsoOnWine.begin(), c.alsoOnWine.end(), narrow(f.error)) == c.alsoOnWine.end()) {
            EXPECT_EQ(narrow(f.error), c.cause);
        }
        EXPECT_TRUE(told.boxes().empty());
        if (c.stopped) {
            const TestServer::Served served = server.servedTo("/dl?");
            if (leavesAtOnce) {
                EXPECT_TRUE(served.clientLeft);
            }
            EXPECT_LT(served.sent, std::size_t(32) << 20);
        }
    }
}

// Each bound acts on its own clock, whatever the download's calls bring: a server
// silent before or after its headers (past the stall's time, or the whole download's),
// one that sends the download on and on or to a file, one that announces and pours out
// far more than the limit. Each ends within its bound and a second, and nothing of
// the download stays.
TEST_F(WarehouseDownload, BoundsActOnTheirOwnClock)
{
    using std::chrono::milliseconds;
    // Every silence outlasts its bound by far: the server does not end the download.
    const auto [beforeHeaders, afterHeaders, afterData, stall, whole, eight] = bounds(9000, 2);
    TestServer::Answer loop{302, "text/html", ""};
    TestServer::Answer toFile{302, "text/html", ""};
    toFile.location = "file:///etc/passwd";
    TestServer::Answer flood{200, "application/zip", "PK"};
    flood.announce = "1000000000000";
    flood.zeros = std::size_t(1) << 30;
    const std::string notFollowed = "the server sent it on to an address that is not followed";
    const struct {
        const char* what;
        TestServer::Answer answer;
        Tavrin::WarehouseLimits limits;
        milliseconds bound;
        std::string cause;
    } cases[] = {
        {"silent before its headers", beforeHeaders, stall, milliseconds(3000),
         "the server sent nothing for 2 seconds (stallSeconds)"},
        {"silent after its headers", afterHeaders, stall, milliseconds(3000),
         "the server sent nothing for 2 seconds (stallSeconds)"},
        {"silent after some data", afterData, stall, milliseconds(3000),
         "the server sent nothing for 2 seconds (stallSeconds)"},
        {"silent past the whole time", afterData, whole, milliseconds(3000),
         "it passed the time limit of 2 seconds for the whole download (downloadSeconds)"},
        {"a redirect loop", loop, stall, milliseconds(3000), notFollowed},
        {"a redirect to a file", toFile, stall, milliseconds(3000), notFollowed},
        {"10^12 bytes announced", flood, eight, milliseconds(3000),
         "the server announced more than the download limit of 8 MB (downloadLimitMB)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestServer server;
        TestServer::Answer answer = c.answer;
        if (answer.status == 302 && answer.location.empty())
            answer.location = server.url("/dl?mid=1&rtyp=zs&fn=Red+Chair&ctyp=k2");
        const auto start = std::chrono::steady_clock::now();
        const Fetched f = click(server, "Red+Chair", answer, c.limits);
        EXPECT_LT(std::chrono::steady_clock::now() - start, c.bound);
        EXPECT_FALSE(f.downloaded);
        EXPECT_EQ(narrow(f.error), c.cause);
        EXPECT_EQ(f.files, std::vector<std::string>{});
        if (answer.zeros) {
            EXPECT_LT(server.servedTo("/dl?").sent, std::size_t(64) << 20);
        }
    }
}

// Windows may tell a stopped download's end (OnStopBinding) after Abort has returned,
// from the message loop. Each bound, the size limit and the window's close: the
// download waits for that end, on a bound of its own after which it lets go of the
// bind, and an end told later still finds the callback alive; nothing of the
// download stays.
TEST_F(WarehouseDownload, StopsToldLateFindTheCallback)
{
    using std::chrono::milliseconds;
    const auto [beforeHeaders, afterHeaders, afterData, stall, whole, eight] = bounds(6000, 1);
    TestServer::Answer endless{200, "application/zip", "PK"};
    endless.announceLength = false;
    endless.zeros = std::size_t(1) << 30;
    const struct {
        const char* what;
        TestServer::Answer answer;
        Tavrin::WarehouseLimits limits;
        int closeAfterMs;
        milliseconds bound;  // the bound's own time and a second
        std::string cause;
    } cases[] = {
        {"silent before its headers", beforeHeaders, stall, 0, milliseconds(2000),
         "the server sent nothing for 1 second (stallSeconds)"},
        {"silent after its headers", afterHeaders, stall, 0, milliseconds(2000),
         "the server sent nothing for 1 second (stallSeconds)"},
        {"silent after some data", afterData, stall, 0, milliseconds(2000),
         "the server sent nothing for 1 second (stallSeconds)"},
        {"silent past the whole time", afterData, whole, 0, milliseconds(2000),
         "it passed the time limit of 1 second for the whole download (downloadSeconds)"},
        {"past the size limit", endless, eight, 0, milliseconds(2000),
         "it passed the download limit of 8 MB (downloadLimitMB)"},
        // Cancelled: nothing to tell.
        {"the window closed", afterData, {}, 300, milliseconds(1300), ""},
    };
#ifdef _WIN32
    // Windows' own order, whichever it is.
    const int toldAfter[] = {0};
#else
    // At the loop's next turn, and after the download stopped waiting.
    const int toldAfter[] = {0, int(DownloadCallback::kStopWait.count()) + 500};
#endif
    for (const int after : toldAfter) {
#ifndef _WIN32
        WinStandIn::setStopToldAfter(after);
#endif
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", told after " + std::to_string(after) + " ms");
            TestServer server;
            const auto start = std::chrono::steady_clock::now();
            const Fetched f = click(server, "Red+Chair", c.answer, c.limits, c.closeAfterMs);
            const milliseconds waited = after ? DownloadCallback::kStopWait : milliseconds(0);
            EXPECT_LT(std::chrono::steady_clock::now() - start, c.bound + waited);
            EXPECT_FALSE(f.downloaded);
            EXPECT_EQ(narrow(f.error), c.cause);
            EXPECT_EQ(f.files, std::vector<std::string>{});
#ifndef _WIN32
            // The end the download no longer waited for comes, to a callback that
            // does nothing with it.
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (WinStandIn::loopWorkCount() > 0 && std::chrono::steady_clock::now() < end) {
                MSG message;
                if (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
                    DispatchMessageW(&message);
                else
                    std::this_thread::sleep_for(milliseconds(10));
            }
            EXPECT_EQ(WinStandIn::loopWorkCount(), 0u);
            EXPECT_EQ(std::distance(fs::directory_iterator(at("dl" + std::to_string(downloads_))),
                                    fs::directory_iterator()),
                      0);
#endif
        }
    }
#ifndef _WIN32
    WinStandIn::setStopToldAfter(0);
#endif
}

// A server that sends the download on is followed, as Windows' calls follow it, up to
// ten times; one more is the module's bound, and is refused.
TEST_F(WarehouseDownload, RedirectsAreFollowedUpToTen)
{
    for (const int hops : {1, 10, 11}) {
        SCOPED_TRACE(hops);
        TestServer server;
        // The archive's address sends the download to "/hop/1", and so on, the last
        // one to the archive.
        auto next = [&](int i) { return server.url(i < hops ? "/hop/" + std::to_string(i) : "/archive"); };
        for (int i = 1; i < hops; ++i) {
            TestServer::Answer on{302, "text/html", ""};
            on.location = next(i + 1);
            server.serve("/hop/" + std::to_string(i), on);
        }
        server.serve("/archive", {200, "application/zip", goodArchive()});
        TestServer::Answer first{302, "text/html", ""};
        first.location = next(1);
        const Fetched f = click(server, "Red+Chair", first);
        if (hops <= 10) {
            EXPECT_TRUE(f.downloaded);
            EXPECT_EQ(f.error, u"");
            EXPECT_EQ(f.files, std::vector<std::string>{"Red_Chair.zip"});
            EXPECT_EQ(readNative(narrow(f.path)), goodArchive());
        } else {
            EXPECT_FALSE(f.downloaded);
            EXPECT_EQ(narrow(f.error), "the server sent it on to an address that is not followed");
            EXPECT_EQ(f.files, std::vector<std::string>{});
        }
    }
}

// Whatever the download call's progress brings, the bounds hold at each of its calls:
// all of a large archive told only at its end, and a server that sends the download on
// and on (a call that follows it without end).
TEST(WarehouseDownloadCallback, BoundsHoldWhateverTheCallsBring)
{
    Tavrin::WarehouseLimits limits;
    limits.downloadBytes = 1u << 20;
    {
        const DownloadCallbackPtr c(new DownloadCallback(nullptr, limits, nullptr, nullptr));
        EXPECT_EQ(c->OnProgress(0, 0, BINDSTATUS_SENDINGREQUEST, nullptr), S_OK);
        EXPECT_EQ(c->OnProgress(8192, 0, BINDSTATUS_BEGINDOWNLOADDATA, nullptr), S_OK);
        c->OnProgress(64u << 20, 0, BINDSTATUS_ENDDOWNLOADDATA, nullptr);
        EXPECT_EQ(narrow(c->failure(S_OK)), "it passed the download limit of 1 MB (downloadLimitMB)");
    }
    // A redirect's own answer, not followed, in the archive's place.
    for (const DWORD status : {301u, 302u, 307u}) {
        SCOPED_TRACE(status);
        const DownloadCallbackPtr c(new DownloadCallback(nullptr, limits, nullptr, nullptr));
        EXPECT_EQ(c->OnResponse(status, nullptr, nullptr, nullptr), S_OK);
        EXPECT_EQ(narrow(c->failure(S_OK)), "the server sent it on to an address that is not followed");
    }
    // A bind that ends on a broken connection, by either of the codes it is told with.
    for (const HRESULT broken : {INET_E_DOWNLOAD_FAILURE, INET_E_DATA_NOT_AVAILABLE}) {
        const DownloadCallbackPtr c(new DownloadCallback(nullptr, limits, nullptr, nullptr));
        EXPECT_EQ(narrow(c->failure(broken)), "the connection broke off before the archive was complete");
    }
    for (int redirects : {10, 11}) {
        SCOPED_TRACE(redirects);
        const DownloadCallbackPtr c(new DownloadCallback(nullptr, limits, nullptr, nullptr));
        HRESULT last = S_OK;
        for (int i = 0; i < redirects && last == S_OK; ++i)
            last = c->OnProgress(0, 0, BINDSTATUS_REDIRECTING, nullptr);
        if (redirects <= 10) {
            EXPECT_EQ(last, S_OK);
            EXPECT_EQ(c->failure(S_OK), u"");
        } else {
            EXPECT_EQ(last, E_ABORT);
            EXPECT_EQ(narrow(c->failure(E_ABORT)), "the server sent it on to an address that is not followed");
        }
    }
}

}  // namespace
