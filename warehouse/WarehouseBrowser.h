// The model-library browser window: a frame with Back, Forward and Home
// buttons, a progress bar and the system's web browser control. Model links
// of the library's pages are turned into archive downloads.
#pragma once

#include "base/WindowsApi.h"
#include "warehouse/WarehouseSettings.h"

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
    // The window's own message loop runs, and the window it serves is gone,
    // which ends it.
    bool browsing = false;
    bool windowGone = false;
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
