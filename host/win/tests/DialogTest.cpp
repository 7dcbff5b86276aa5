/*
 * Runs modal dialogs from scripts and checks what the dialog procedure did with them. Strings are
 * parsed into actions by script, handed over with setDialogScript, and played while
 * DialogBoxParamW runs proc. The outcome is then read from three places: the returned value, the
 * Options that proc filled, and the record in lastDialog. The script has to be set before each
 * dialog is opened.
 */
#include "host/win/DialogScript.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A dialog like an options dialog: a check box that enables a second one,
// OK stores the boxes, Cancel leaves them.
struct Options {
    // Being true at the start, this leaves the second box enabled, so a script can check 1019
    // without touching 1002 first.
    bool a = true;
    bool b = false;
    std::vector<int> commands;
};

constexpr int kA = 1002;
constexpr int kB = 1019;

INT_PTR proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The Options pointer travels in lParam of this message only, so it is stored before the
    // lookup below. A message that arrives earlier finds null and is left unhandled.
    if (message == WM_INITDIALOG)
        SetWindowLongPtrW(dialog, GWLP_USERDATA, lParam);
    auto* o = reinterpret_cast<Options*>(GetWindowLongPtrW(dialog, GWLP_USERDATA));
    if (!o)
        return FALSE;
    switch (message) {
    case WM_INITDIALOG:
        CheckDlgButton(dialog, kA, o->a ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(dialog, kB, o->b ? BST_CHECKED : BST_UNCHECKED);
        // The enabled state of kB follows kA and is set both here and on each kA command; the two
        // places must agree.
        EnableWindow(GetDlgItem(dialog, kB), o->a);
        return TRUE;
    case WM_COMMAND:
        o->commands.push_back(LOWORD(wParam));
        if (LOWORD(wParam) == kA)
            EnableWindow(GetDlgItem(dialog, kB), IsDlgButtonChecked(dialog, kA) == BST_CHECKED);
        // Only this branch writes the boxes back, so cancelling leaves Options as it was. The
        // value given to EndDialog is what DialogBoxParamW returns.
        if (LOWORD(wParam) == IDOK) {
            o->a = IsDlgButtonChecked(dialog, kA) == BST_CHECKED;
            o->b = IsDlgButtonChecked(dialog, kB) == BST_CHECKED;
            EndDialog(dialog, 1);
        }
        if (LOWORD(wParam) == IDCANCEL)
            EndDialog(dialog, 0);
        return FALSE;
    default:
        return FALSE;
    }
}

// A step that does not parse fails the test but is left out, so the remaining steps still run.
std::vector<WinStandIn::DialogAction> script(std::initializer_list<const char*> steps)
{
    std::vector<WinStandIn::DialogAction> out;
    for (const char* s : steps) {
        std::string error;
        auto a = WinStandIn::parseDialogAction(s, error);
        EXPECT_TRUE(a) << error;
        if (a)
            out.push_back(*a);
    }
    return out;
}

HINSTANCE module()
{
    // The address serves as a non-null module handle that is the same on every call, so a template
    // registered under it is found again when the dialog opens.
    static int dummy;
    return reinterpret_cast<HINSTANCE>(&dummy);
}

}  // namespace

TEST(HostWinDialog, ScriptedClicksReachTheDialogProcedure)
{
    struct Case {
        std::vector<WinStandIn::DialogAction> steps;
        INT_PTR result;
        bool a, b;
        std::size_t problems;
    };
    // In the third case, unchecking 1002 disables 1019, so the next step is skipped and counted as
    // one problem; the default OK then stores false for both. In the fourth, two clicks turn 1002
    // off and on again, so 1019 is enabled by the time it is checked.
    const Case cases[] = {
        {script({}), 1, true, false, 0},                        // OK by default
        {script({"check:1019", "ok"}), 1, true, true, 0},
        {script({"uncheck:1002", "check:1019"}), 1, false, false, 1},  // disabled: skipped
        {script({"click:1002", "click:1002", "check:1019"}), 1, true, true, 0},
        {script({"check:1019", "cancel"}), 0, true, false, 0},
        {script({"cancel", "check:1019"}), 0, true, false, 0},  // nothing after the end
    };
    for (const Case& c : cases) {
        // Fresh for each case, so every script starts from a checked and b unchecked.
        Options o;
        WinStandIn::setDialogScript(c.steps);
        INT_PTR r = DialogBoxParamW(module(), MAKEINTRESOURCEW(101), nullptr, proc, reinterpret_cast<LPARAM>(&o));
        EXPECT_EQ(r, c.result);
        EXPECT_EQ(o.a, c.a);
        EXPECT_EQ(o.b, c.b);
        ASSERT_TRUE(WinStandIn::lastDialog());
        EXPECT_EQ(WinStandIn::lastDialog()->problems.size(), c.problems);
        EXPECT_EQ(WinStandIn::lastDialog()->resourceId, 101);
    }
}

TEST(HostWinDialog, TemplatesLetScriptsNameControlsByText)
{
    WinStandIn::DialogTemplate t;
    // The last field is visibility: "Create clip" exists but is hidden, which is reported
    // differently from a name that matches no control.
    t.controls = {{kA, WinStandIn::ControlKind::CheckBox, u"Normals", true},
                  {kB, WinStandIn::ControlKind::CheckBox, u"Sample animation", true},
                  {1022, WinStandIn::ControlKind::CheckBox, u"Create clip", false}};
    WinStandIn::registerDialogTemplate(module(), 102, t);
    Options o;
    // Only the first step succeeds. The other two each add a problem, in script order, and the
    // dialog still ends with OK and returns 1.
    WinStandIn::setDialogScript(script({"check:Sample animation", "click:Create clip", "check:Nothing"}));
    EXPECT_EQ(DialogBoxParamW(module(), MAKEINTRESOURCEW(102), nullptr, proc, reinterpret_cast<LPARAM>(&o)), 1);
    EXPECT_TRUE(o.b);
    const auto& d = *WinStandIn::lastDialog();
    ASSERT_EQ(d.problems.size(), 2u);
    EXPECT_NE(d.problems[0].find("hidden"), std::string::npos);
    EXPECT_NE(d.problems[1].find("no control \"Nothing\""), std::string::npos);
    WinStandIn::clearDialogTemplates();
}

TEST(HostWinDialog, ActionsParseOrSayWhatIsWrong)
{
    std::string error;
    auto set = WinStandIn::parseDialogAction("set:1162=-20", error);
    ASSERT_TRUE(set);
    EXPECT_EQ(set->kind, WinStandIn::DialogAction::Kind::Set);
    EXPECT_EQ(set->id, 1162);
    EXPECT_EQ(set->value, -20);
    // "okay" shows that a longer word starting with "ok" is not taken for it. Each message must
    // quote the whole rejected action, and clearing the string first keeps an earlier message from
    // passing the check.
    for (const char* bad : {"press:1", "set:1162", "set:1162=x", "check:", "okay"}) {
        error.clear();
        EXPECT_FALSE(WinStandIn::parseDialogAction(bad, error)) << bad;
        EXPECT_NE(error.find(bad), std::string::npos) << error;
    }
}

TEST(HostWinDialog, MessageBoxesAreRecorded)
{
    WinStandIn::setPrintMessageBoxes(false);
    // Empties the record so that the count of one below covers this call alone.
    WinStandIn::clearMessageBoxes();
    EXPECT_EQ(MessageBoxW(nullptr, u"Could not open file x", u"Vellanor", MB_OK), IDOK);
    ASSERT_EQ(WinStandIn::messageBoxes().size(), 1u);
    EXPECT_EQ(WinStandIn::messageBoxes()[0].caption, u"Vellanor");
    EXPECT_EQ(WinStandIn::messageBoxes()[0].text, u"Could not open file x");
    WinStandIn::clearMessageBoxes();
    WinStandIn::setPrintMessageBoxes(true);
    // Windows outside a running dialog are refused.
    EXPECT_EQ(GetDlgItem(nullptr, 1), nullptr);
    EXPECT_EQ(EndDialog(nullptr, 1), FALSE);
    // Failure is -1, distinct from the 0 that cancelling returns.
    EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(1), nullptr, nullptr, 0), -1);
}
