// How the stand-in's dialogs and message boxes meet a user that is not
// there: the caller scripts the clicks, and reads what was shown.
#pragma once

#include "host/win/WinUser.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace WinStandIn {

// The kinds of dialog controls the stand-in tells apart.
enum class ControlKind { CheckBox, Button, Static, Edit, Spinner, Group, Other };

// One control of a dialog resource.
struct DialogControl {
    int id = -1;
    ControlKind kind = ControlKind::Other;
    std::u16string text;
    bool visible = true;
};

// A dialog resource (the module's resource script in the real build).
struct DialogTemplate {
    std::u16string caption;
    std::vector<DialogControl> controls;
};

// Makes resource `resourceId` of `instance` known. Without a template a
// dialog still runs; its controls come into being when first used and the
// script can name them by id only.
void registerDialogTemplate(HINSTANCE instance, int resourceId, DialogTemplate dialog);
void clearDialogTemplates();

// One user action.
struct DialogAction {
    enum class Kind { Click, Check, Uncheck, Set, Ok, Cancel };
    Kind kind = Kind::Ok;
    // Control by id, or by its text (when id is -1).
    int id = -1;
    std::u16string label;
    int value = 0;
};

// Parses "ok", "cancel", "click:C", "check:C", "uncheck:C" and "set:C=N",
// where C is a control id or text. Returns nothing and sets `error` on bad
// input.
std::optional<DialogAction> parseDialogAction(std::string_view text, std::string& error);

// The actions of the next dialog (consumed by it). A script that does not
// end the dialog is followed by OK, as a user who accepts the dialog.
void setDialogScript(std::vector<DialogAction> actions);

// State of a control as the dialog leaves it.
struct ControlState {
    int id = -1;
    ControlKind kind = ControlKind::Other;
    std::u16string text;
    bool checked = false;
    bool enabled = true;
    bool visible = true;
    // Custom controls (spinners): value and limits.
    int intValue = 0;
    float floatValue = 0;
    int minValue = 0;
    int maxValue = 0;
    bool hasLimits = false;
};

// What the last dialog did.
struct DialogRecord {
    int resourceId = -1;
    INT_PTR result = 0;
    std::vector<ControlState> controls;
    // Script steps that could not be carried out (unknown or disabled
    // control, ...).
    std::vector<std::string> problems;
};
const std::optional<DialogRecord>& lastDialog();

// The state behind a control window (for the host's custom controls).
ControlState* controlState(HWND control);

// Message boxes shown so far, in order.
struct MessageRecord {
    std::u16string text;
    std::u16string caption;
    UINT type = 0;
};
const std::vector<MessageRecord>& messageBoxes();
void clearMessageBoxes();
// Whether message boxes are printed to standard error (on by default).
void setPrintMessageBoxes(bool on);
// The answer of the following message boxes (IDOK by default).
void setMessageBoxAnswer(int answer);

// UTF-8 for printing wide text.
std::string narrow(const std::u16string& text);
std::u16string widen(std::string_view utf8);

}  // namespace WinStandIn
