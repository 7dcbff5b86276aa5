// The modal dialog that shows and edits the export options (dialog resource 101).
#pragma once

#include "host/sdk/Interface.h"

namespace Tavrin {

class ExportOptions;

// Control ids of the options dialog.
enum ExportOptionsControl : int {
    IDC_NORMALS = 1002,
    IDC_BAKE_MATRICES = 1003,
    IDC_RELATIVE_PATHS = 1006,
    IDC_TRIANGULATE = 1014,
    IDC_TANGENTS = 1015,
    IDC_XREFS = 1016,
    IDC_SAMPLE_ANIMATION = 1019,
    IDC_START_LABEL = 1020,
    IDC_END_LABEL = 1021,
    IDC_CREATE_CLIP = 1022,
    IDC_ENABLE_ANIMATION = 1023,
    IDC_COPY_IMAGES = 1061,
    IDC_USER_PROPERTIES = 1062,
    IDC_START_EDIT = 1161,
    IDC_START_SPINNER = 1162,
    IDC_END_EDIT = 1163,
    IDC_END_SPINNER = 1164,
};

// The dialog resource of the export options.
constexpr int IDD_EXPORT_OPTIONS = 101;

// Makes the options dialog (resource 101) known as a resource of `instance`.
void registerExportOptionsDialog(HINSTANCE instance);

// The window procedure handed to DialogBoxParamW; lParam of WM_INITDIALOG is
// the ExportOptions, kept in the window's user data.
INT_PTR exportOptionsDialogThunk(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

// The dialog logic; ends the dialog with 1 for OK and 0 for Cancel.
INT_PTR exportOptionsDialogProc(ExportOptions& options, HWND hWnd, UINT message, WPARAM wParam);

}  // namespace Tavrin
