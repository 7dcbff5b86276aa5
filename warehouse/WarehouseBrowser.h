// The model-library browser window: a frame with Back, Forward and Home
// buttons, a progress bar and the system's web browser control. Model links
// of the library's pages are turned into archive downloads.
#pragma once

#include "base/WindowsApi.h"
#include "warehouse/WarehouseSettings.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

class InPlaceFrame;
class InPlaceSite;
class UiHandler;
class ClientSite;

class WarehouseBrowser {
public:
    // Makes itself the browser the window procedures serve.
    WarehouseBrowser();
    ~WarehouseBrowser();
    WarehouseBrowser(const WarehouseBrowser&) = delete;
    WarehouseBrowser& operator=(const WarehouseBrowser&) = delete;

    std::u16string downloadPath;
    HWND frameWindow = nullptr;
    HWND progressBar = nullptr;
    IOleObject* oleObject = nullptr;
    IWebBrowser2* webBrowser = nullptr;
    InPlaceFrame* inPlaceFrame = nullptr;
    InPlaceSite* inPlaceSite = nullptr;
    UiHandler* uiHandler = nullptr;
    ClientSite* clientSite = nullptr;
    // The library's host ("name" or "name:port"); model links elsewhere are
    // not followed.
    std::u16string serviceHost;
    // This run's limits, read with the host.
    Tavrin::WarehouseLimits limits;
    // Whether this run's download wrote the archive whole.
    bool downloaded = false;
    // A download is running (its own loop runs the window's messages).
    bool downloading = false;
    // The user closed the window while the archive came.
    bool downloadCancelled = false;
    // The user asked to close the window while the archive comes: the
    // download stops first, and its end closes the window.
    bool closeRequested = false;
    // Why the download did not bring the archive whole (a limit, the
    // server's answer, the connection); empty otherwise.
    std::u16string downloadError;
};

// Runs the window on folder `folder` (ending with a separator); the path of
// the downloaded archive, or empty when the user picked no model or the
// download failed.
std::u16string runBrowserWindow(const std::u16string& folder, HWND owner);

LRESULT browserFrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT browserChildProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The browser control's URL translation: model links become downloads.
HRESULT translateWarehouseUrl(DWORD flags, OLECHAR* url, OLECHAR** out);

// A model link rewritten for the archive download.
struct ModelLink {
    bool ok = false;
    std::u16string downloadUrl;  // the http address asking for the zip form
    std::u16string fileName;     // the archive's plain file name, ".zip" included
    std::u16string authority;    // host[:port] of downloadUrl
    // Why a link the rewriting applies to names no file (`ok` false): the
    // sentence the user is shown. Empty otherwise.
    std::u16string problem;
};
ModelLink rewriteModelLink(const std::u16string& link);
// Why the archive cannot be downloaded as `fileName` in `folder` (which ends
// with a separator): the name fails the rule for the archive's entries, or
// the path is longer than Windows allows. Empty when it can.
std::u16string downloadNameProblem(const std::u16string& folder, const std::u16string& fileName);

// The download of the archive and its progress callback: the archive comes
// through an asynchronous bind on this thread, written to a part file beside
// its path, while a message loop of the download's own runs the window's
// messages and a timer. The callback drives the progress bar from 0 to 1000,
// and stops the download when it passes the limits' `downloadBytes` (at any
// call, its last too, and before a byte past it is written) or
// `downloadSeconds`, when it was sent on more than ten times, when no byte
// came for `stallSeconds` or fewer than `stallBytes` in that span, or when
// the user closed `frame` (or asked to: `closeRequested`). The time bounds
// and the close are checked on the timer, whatever calls the download makes.
// It hears the server's HTTP status (IHttpNegotiate), which the bind's result
// does not tell.
class DownloadCallback final : public IBindStatusCallback, public IHttpNegotiate {
public:
    // Only the progress bar: no limits.
    explicit DownloadCallback(HWND progressBar);
    DownloadCallback(HWND progressBar, const Tavrin::WarehouseLimits& limits, HWND frame,
                     const bool* closeRequested);
    DownloadCallback(const DownloadCallback&) = delete;
    DownloadCallback& operator=(const DownloadCallback&) = delete;

    // Downloads `url` into `path`: the bind's result (E_ABORT when stopped).
    // The file is there only when the archive came whole; nothing of a
    // download that did not stays.
    HRESULT download(const std::u16string& url, const std::u16string& path);

    HRESULT showDownloadProgress(ULONG progress, ULONG progressMax, ULONG statusCode, LPCWSTR statusText);
    // Why the download was stopped; empty when it was not, or when the
    // user cancelled it (`cancelled`).
    std::u16string stopReason;
    bool cancelled = false;
    // Why the download whose bind answered `result` did not bring the
    // archive whole; empty when it did, or when the user cancelled it.
    std::u16string failure(HRESULT result) const;

    // The download's clock: checks the time bounds and the window's close.
    void tick();

    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override { return 0; }
    ULONG Release() override { return 0; }
    HRESULT OnStartBinding(DWORD, IBinding* binding) override;
    HRESULT GetPriority(LONG*) override { return E_NOTIMPL; }
    HRESULT OnLowResource(DWORD) override { return E_NOTIMPL; }
    HRESULT OnProgress(ULONG progress, ULONG progressMax, ULONG statusCode, LPCWSTR statusText) override;
    HRESULT OnStopBinding(HRESULT result, LPCWSTR) override;
    HRESULT GetBindInfo(DWORD* flags, BINDINFO* info) override;
    HRESULT OnDataAvailable(DWORD flags, DWORD size, FORMATETC* format, STGMEDIUM* medium) override;
    HRESULT OnObjectAvailable(REFIID, IUnknown*) override { return E_NOTIMPL; }
    HRESULT BeginningTransaction(LPCWSTR, LPCWSTR, DWORD, LPWSTR* additionalHeaders) override;
    HRESULT OnResponse(DWORD responseCode, LPCWSTR, LPCWSTR, LPWSTR* additionalRequestHeaders) override;

private:
    // OnProgress and OnDataAvailable inside their barrier.
    HRESULT progressed(ULONG progress, ULONG progressMax, ULONG statusCode, LPCWSTR statusText);
    HRESULT received(STGMEDIUM* medium);
    // The time bounds and the close: true when one ends the download.
    bool boundPassed(std::chrono::steady_clock::time_point now);
    // Ends the download from inside a callback, which then answers E_ABORT.
    void stop();
    void abortNow();

    HWND progressBar_;
    double scale = 0;
    Tavrin::WarehouseLimits limits_;
    HWND frame_ = nullptr;
    const bool* closeRequested_ = nullptr;
    ULONG lastProgress_ = 0;
    unsigned redirects_ = 0;
    ULONG announced_ = 0;
    DWORD httpStatus_ = 0;
    std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point lastData_ = started_;
    // The span of `stallSeconds` now running, and the bytes at its start.
    std::chrono::steady_clock::time_point spanStart_ = started_;
    std::uint64_t spanBytes_ = 0;
    // The bind: the binding it handed over, its part file and what it wrote.
    IBinding* binding_ = nullptr;
    std::FILE* part_ = nullptr;
    std::uint64_t written_ = 0;
    bool writeFailed_ = false;
    bool stopping_ = false;
    bool done_ = false;
    HRESULT result_ = S_OK;
};
