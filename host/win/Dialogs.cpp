#include "host/win/DialogScript.h"
#include "host/win/ModuleCalls.h"
#include "host/win/WindowInternals.h"

#include <cstdio>
#include <map>
#include <memory>
#include <utility>

namespace WinStandIn {
namespace {

struct RunningDialog {
    HWND__ window;
    std::vector<std::unique_ptr<HWND__>> controls;
    bool ended = false;
    INT_PTR result = 0;
    bool hasTemplate = false;
};

struct State {
    std::map<std::pair<HINSTANCE, int>, DialogTemplate> templates;
    std::vector<DialogAction> script;
    std::optional<DialogRecord> last;
    std::vector<MessageRecord> messages;
    bool printMessages = true;
    int messageAnswer = IDOK;
    // Innermost running dialog last.
    std::vector<RunningDialog*> running;
};

State& state()
{
    static State s;
    return s;
}

RunningDialog* dialogOf(HWND window)
{
    for (RunningDialog* d : state().running)
        if (&d->window == window)
            return d;
    return nullptr;
}

bool isControlOf(HWND window)
{
    if (isLiveWindow(window))
        return true;
    for (RunningDialog* d : state().running) {
        if (&d->window == window)
            return true;
        for (auto& c : d->controls)
            if (c.get() == window)
                return true;
    }
    return false;
}

HWND findControl(RunningDialog& d, int id, bool create)
{
    for (auto& c : d.controls)
        if (c->state.id == id)
            return c.get();
    if (!create || d.hasTemplate)
        return nullptr;
    auto c = std::make_unique<HWND__>();
    c->state.id = id;
    c->parent = &d.window;
    d.controls.push_back(std::move(c));
    return d.controls.back().get();
}

HWND findByLabel(RunningDialog& d, const std::u16string& label)
{
    for (auto& c : d.controls)
        if (c->state.text == label)
            return c.get();
    return nullptr;
}

std::string describe(const DialogAction& a)
{
    return a.id >= 0 ? std::to_string(a.id) : "\"" + narrow(a.label) + "\"";
}

void send(RunningDialog& d, DLGPROC proc, UINT msg, WPARAM w, LPARAM l)
{
    callModule("dialog procedure", [&] { return proc(&d.window, msg, w, l); });
}

}  // namespace

void registerDialogTemplate(HINSTANCE instance, int resourceId, DialogTemplate dialog)
{
    state().templates[{instance, resourceId}] = std::move(dialog);
}

void clearDialogTemplates()
{
    state().templates.clear();
}

std::optional<DialogAction> parseDialogAction(std::string_view text, std::string& error)
{
    DialogAction a;
    if (text == "ok") {
        a.kind = DialogAction::Kind::Ok;
        return a;
    }
    if (text == "cancel") {
        a.kind = DialogAction::Kind::Cancel;
        return a;
    }
    auto colon = text.find(':');
    if (colon == std::string_view::npos) {
        error = "dialog action \"" + std::string(text) +
                "\": expected ok, cancel, click:C, check:C, uncheck:C or set:C=N";
        return std::nullopt;
    }
    std::string_view verb = text.substr(0, colon);
    std::string_view target = text.substr(colon + 1);
    if (verb == "click")
        a.kind = DialogAction::Kind::Click;
    else if (verb == "check")
        a.kind = DialogAction::Kind::Check;
    else if (verb == "uncheck")
        a.kind = DialogAction::Kind::Uncheck;
    else if (verb == "set")
        a.kind = DialogAction::Kind::Set;
    else {
        error = "dialog action \"" + std::string(text) + "\": unknown action \"" + std::string(verb) + "\"";
        return std::nullopt;
    }
    if (a.kind == DialogAction::Kind::Set) {
        auto eq = target.rfind('=');
        if (eq == std::string_view::npos || eq + 1 == target.size()) {
            error = "dialog action \"" + std::string(text) + "\": expected set:C=N";
            return std::nullopt;
        }
        std::string number(target.substr(eq + 1));
        std::size_t used = 0;
        try {
            a.value = std::stoi(number, &used);
        } catch (...) {
            used = 0;
        }
        if (used != number.size()) {
            error = "dialog action \"" + std::string(text) + "\": \"" + number + "\" is not an integer";
            return std::nullopt;
        }
        target = target.substr(0, eq);
    }
    if (target.empty()) {
        error = "dialog action \"" + std::string(text) + "\": no control given";
        return std::nullopt;
    }
    bool digits = true;
    for (char c : target)
        digits = digits && ((c >= '0' && c <= '9') || c == '-');
    if (digits && target.size() < 10)
        a.id = std::stoi(std::string(target));
    else
        a.label = widen(target);
    return a;
}

void setDialogScript(std::vector<DialogAction> actions)
{
    state().script = std::move(actions);
}

const std::optional<DialogRecord>& lastDialog()
{
    return state().last;
}

ControlState* controlState(HWND control)
{
    return control && isControlOf(control) ? &control->state : nullptr;
}

const std::vector<MessageRecord>& messageBoxes()
{
    return state().messages;
}

void clearMessageBoxes()
{
    state().messages.clear();
}

void setPrintMessageBoxes(bool on)
{
    state().printMessages = on;
}

void setMessageBoxAnswer(int answer)
{
    state().messageAnswer = answer;
}

std::string narrow(const std::u16string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::u16string widen(std::string_view s)
{
    std::u16string out;
    std::size_t i = 0;
    while (i < s.size()) {
        unsigned char b = static_cast<unsigned char>(s[i]);
        char32_t c = 0xFFFD;
        std::size_t n = 1;
        if (b < 0x80) {
            c = b;
        } else if ((b & 0xE0) == 0xC0) {
            n = 2;
        } else if ((b & 0xF0) == 0xE0) {
            n = 3;
        } else if ((b & 0xF8) == 0xF0) {
            n = 4;
        }
        if (n > 1) {
            bool ok = i + n <= s.size();
            char32_t v = b & (0x7F >> n);
            for (std::size_t k = 1; ok && k < n; ++k) {
                unsigned char cb = static_cast<unsigned char>(s[i + k]);
                ok = (cb & 0xC0) == 0x80;
                v = (v << 6) | (cb & 0x3F);
            }
            static const char32_t minimum[5] = {0, 0, 0x80, 0x800, 0x10000};
            if (ok && v >= minimum[n] && v <= 0x10FFFF && !(v >= 0xD800 && v < 0xE000))
                c = v;
            else
                n = 1;
        }
        if (c >= 0x10000) {
            c -= 0x10000;
            out += char16_t(0xD800 + (c >> 10));
            out += char16_t(0xDC00 + (c & 0x3FF));
        } else {
            out += char16_t(c);
        }
        i += n;
    }
    return out;
}

}  // namespace WinStandIn

using namespace WinStandIn;

int MessageBoxW(HWND /*owner*/, LPCWSTR text, LPCWSTR caption, UINT type)
{
    MessageRecord r{text ? text : u"", caption ? caption : u"Error", type};
    if (state().printMessages)
        std::fprintf(stderr, "[message box] %s: %s\n", narrow(r.caption).c_str(), narrow(r.text).c_str());
    state().messages.push_back(std::move(r));
    return state().messageAnswer;
}

INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR templateName, HWND owner, DLGPROC proc, LPARAM init)
{
    if (!proc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    int resourceId = int(reinterpret_cast<std::uintptr_t>(templateName) & 0xffff);
    RunningDialog d;
    d.window.parent = owner;
    auto t = state().templates.find({instance, resourceId});
    if (t != state().templates.end()) {
        d.hasTemplate = true;
        d.window.state.text = t->second.caption;
        for (const DialogControl& c : t->second.controls) {
            if (c.id == -1)
                continue;  // group boxes and labels without id
            auto w = std::make_unique<HWND__>();
            w->state.id = c.id;
            w->state.kind = c.kind;
            w->state.text = c.text;
            w->state.visible = c.visible;
            w->parent = &d.window;
            d.controls.push_back(std::move(w));
        }
    }
    std::vector<DialogAction> script = std::move(state().script);
    state().script.clear();
    state().running.push_back(&d);
    DialogRecord record;
    record.resourceId = resourceId;

    send(d, proc, WM_INITDIALOG, 0, init);
    for (const DialogAction& a : script) {
        if (d.ended)
            break;
        if (a.kind == DialogAction::Kind::Ok || a.kind == DialogAction::Kind::Cancel) {
            send(d, proc, WM_COMMAND, MAKEWPARAM(WORD(a.kind == DialogAction::Kind::Ok ? IDOK : IDCANCEL), BN_CLICKED), 0);
            continue;
        }
        HWND c = a.id >= 0 ? findControl(d, a.id, true) : findByLabel(d, a.label);
        if (!c) {
            record.problems.push_back("no control " + describe(a) + " in the dialog");
            continue;
        }
        if (!c->state.enabled || !c->state.visible) {
            record.problems.push_back("control " + describe(a) + " is " +
                                      (c->state.visible ? "disabled" : "hidden") + "; the action is skipped");
            continue;
        }
        switch (a.kind) {
        case DialogAction::Kind::Set:
            c->state.intValue = a.value;
            c->state.floatValue = float(a.value);
            break;
        case DialogAction::Kind::Check:
        case DialogAction::Kind::Uncheck:
            // A click only when the state changes, as a user would do it.
            if (c->state.checked != (a.kind == DialogAction::Kind::Check)) {
                c->state.checked = !c->state.checked;
                send(d, proc, WM_COMMAND, MAKEWPARAM(WORD(c->state.id), BN_CLICKED), LPARAM(c));
            }
            break;
        case DialogAction::Kind::Click:
            if (c->state.kind == ControlKind::CheckBox || (!d.hasTemplate && c->state.kind == ControlKind::Other))
                c->state.checked = !c->state.checked;
            send(d, proc, WM_COMMAND, MAKEWPARAM(WORD(c->state.id), BN_CLICKED), LPARAM(c));
            break;
        default:
            break;
        }
    }
    if (!d.ended)
        send(d, proc, WM_COMMAND, MAKEWPARAM(WORD(IDOK), BN_CLICKED), 0);
    if (!d.ended) {
        record.problems.push_back("the dialog did not end on OK; closed with 0");
        d.result = 0;
    }
    state().running.pop_back();
    record.result = d.result;
    for (auto& c : d.controls)
        record.controls.push_back(c->state);
    for (const std::string& p : record.problems)
        std::fprintf(stderr, "[dialog] %s\n", p.c_str());
    state().last = std::move(record);
    return d.result;
}

BOOL EndDialog(HWND dialog, INT_PTR result)
{
    RunningDialog* d = dialogOf(dialog);
    if (!d)
        return FALSE;
    d->ended = true;
    d->result = result;
    return TRUE;
}

HWND GetDlgItem(HWND dialog, int id)
{
    if (RunningDialog* d = dialogOf(dialog))
        return findControl(*d, id, true);
    if (isLiveWindow(dialog))
        for (HWND child : dialog->children)
            if (isLiveWindow(child) && child->state.id == id)
                return child;
    return nullptr;
}

int GetDlgCtrlID(HWND control)
{
    return controlState(control) ? control->state.id : 0;
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check)
{
    HWND c = GetDlgItem(dialog, id);
    if (!c)
        return FALSE;
    c->state.checked = check == BST_CHECKED;
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id)
{
    HWND c = GetDlgItem(dialog, id);
    return c && c->state.checked ? BST_CHECKED : BST_UNCHECKED;
}

BOOL EnableWindow(HWND window, BOOL enable)
{
    if (!controlState(window))
        return FALSE;
    BOOL wasDisabled = !window->state.enabled;
    window->state.enabled = enable != FALSE;
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND window)
{
    return controlState(window) && window->state.enabled ? TRUE : FALSE;
}

HWND GetParent(HWND window)
{
    return controlState(window) ? window->parent : nullptr;
}

LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value)
{
    if (!controlState(window) || index != GWLP_USERDATA)
        return 0;
    LONG_PTR old = window->userData;
    window->userData = value;
    return old;
}

LONG_PTR GetWindowLongPtrW(HWND window, int index)
{
    if (!controlState(window) || index != GWLP_USERDATA)
        return 0;
    return window->userData;
}

BOOL SetWindowTextW(HWND window, LPCWSTR text)
{
    if (!controlState(window))
        return FALSE;
    window->state.text = text ? text : u"";
    return TRUE;
}

int GetWindowTextW(HWND window, LPWSTR text, int size)
{
    if (!controlState(window) || !text || size <= 0)
        return 0;
    const std::u16string& s = window->state.text;
    int n = int(s.size()) < size - 1 ? int(s.size()) : size - 1;
    for (int i = 0; i < n; ++i)
        text[i] = s[std::size_t(i)];
    text[n] = 0;
    return n;
}
