// The stand-in's window record, shared by its dialog and window code.
#pragma once

#include "host/win/DialogScript.h"
#include "host/win/Windows.h"

#include <string>
#include <vector>

// A window of the stand-in: a dialog, a dialog control, or a window made by
// CreateWindowExW (then `proc` is set).
struct HWND__ {
    WinStandIn::ControlState state;
    HWND__* parent = nullptr;
    LONG_PTR userData = 0;
    // Windows made by CreateWindowExW.
    WNDPROC proc = nullptr;
    WinStandIn::WindowInfo info;
    std::vector<HWND__*> children;
    bool sized = false;
    bool destroying = false;
};

namespace WinStandIn {
// A window made by CreateWindowExW and not yet destroyed.
bool isLiveWindow(HWND window);
// A breach of Windows' rules, for windowProblems().
void addWindowProblem(std::string problem);
// An action of the window script that could not be carried out.
void addScriptProblem(std::string problem);

// Held by a stand-in control while it calls into its container, so that
// destroying its window (or one above it) meanwhile is caught.
class ControlCallback {
public:
    explicit ControlCallback(HWND control);
    ~ControlCallback();
    ControlCallback(const ControlCallback&) = delete;
    ControlCallback& operator=(const ControlCallback&) = delete;

private:
    HWND control_;
};
}  // namespace WinStandIn
