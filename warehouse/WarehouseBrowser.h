// The model-library browser window: a frame with Back, Forward and Home
// buttons, a progress bar and the system's web browser control. Model links
// of the library's pages are turned into archive downloads.
#pragma once

#include "base/WindowsApi.h"
#include "warehouse/WarehouseSettings.h"

#include <chrono>
#include <cstdint>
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
    // A download is running (its progress lets the window's messages in).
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

// The data description of a download's callback, which the stand-in leaves untyped.
#ifdef _WIN32
using DataFormat = FORMATETC;
using DataMedium = STGMEDIUM;
#else
using DataFormat = void;
using DataMedium = void;
#endif

// The download's progress callback: drives the progress bar from 0 to 1000,
// and stops the download (E_ABORT) when it passes the limits'
// `downloadBytes` (at any call, its last too) or `downloadSeconds`, when it was sent
// on more than ten times, when no byte came for `stallSeconds`
// or fewer than `stallBytes` in that span, or when the user closed `frame`
// (or asked to: `closeRequested`), whose messages it lets in while the
// download runs. It hears the server's HTTP status (IHttpNegotiate), which
// the download call's result does not tell.
class DownloadCallback final : public IBindStatusCallback, public IHttpNegotiate {
public:
    // Only the progress bar: no limits.
    explicit DownloadCallback(HWND progressBar);
    DownloadCallback(HWND progressBar, const Tavrin::WarehouseLimits& limits, HWND frame,
                     const bool* closeRequested);
    HRESULT showDownloadProgress(ULONG progress, ULONG progressMax, ULONG statusCode, LPCWSTR statusText);
    // Why the download was stopped; empty when it was not, or when the
    // user cancelled it (`cancelled`).
    std::u16string stopReason;
    bool cancelled = false;
    // Why the download whose call answered `result` did not bring the
    // archive whole; empty when it did, or when the user cancelled it.
    std::u16string failure(HRESULT result) const;

    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override { return 0; }
    ULONG Release() override { return 0; }
    HRESULT OnStartBinding(DWORD, IBinding*) override { return E_NOTIMPL; }
    HRESULT GetPriority(LONG*) override { return E_NOTIMPL; }
    HRESULT OnLowResource(DWORD) override { return E_NOTIMPL; }
    HRESULT OnProgress(ULONG progress, ULONG progressMax, ULONG statusCode, LPCWSTR statusText) override;
    HRESULT OnStopBinding(HRESULT, LPCWSTR) override { return E_NOTIMPL; }
    HRESULT GetBindInfo(DWORD*, BINDINFO*) override { return E_NOTIMPL; }
    HRESULT OnDataAvailable(DWORD, DWORD, DataFormat*, DataMedium*) override { return E_NOTIMPL; }
    HRESULT OnObjectAvailable(REFIID, IUnknown*) override { return E_NOTIMPL; }
    HRESULT BeginningTransaction(LPCWSTR, LPCWSTR, DWORD, LPWSTR* additionalHeaders) override;
    HRESULT OnResponse(DWORD responseCode, LPCWSTR, LPCWSTR, LPWSTR* additionalRequestHeaders) override;

private:
    // OnProgress inside its barrier.
    HRESULT progressed(ULONG progress, ULONG progressMax, ULONG statusCode, LPCWSTR statusText);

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
    // The span of `stallSeconds` now running, and the progress at its start.
    std::chrono::steady_clock::time_point spanStart_ = started_;
    ULONG spanProgress_ = 0;
};
