// The host's spinner control in a dialog the stand-in of Windows plays from a script.
#include "host/sdk/Scene.h"
#include "host/win/DialogScript.h"

#include <gtest/gtest.h>

namespace {

// Filled in by the dialog procedure through a pointer, so it has to live until DialogBoxParamW()
// returns.
struct Times {
    int start = 0;
    int end = 0;
};

// The scripts in the test name this control by number, so the two must agree.
constexpr int kSpinner = 1162;
constexpr int kEdit = 1161;

// Like an options dialog: a time spinner limited to the scene range.
INT_PTR spinnerProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        // The caller's pointer arrives with this message alone, so it is stored in the window for
        // the IDOK branch.
        SetWindowLongPtrW(dialog, GWLP_USERDATA, lParam);
        ISpinnerControl* s = GetISpinner(GetDlgItem(dialog, kSpinner));
        s->LinkToEdit(GetDlgItem(dialog, kEdit), EDITTYPE_TIME);
        s->SetLimits(0, 3200, TRUE);
        s->SetScale(1);
        s->SetValue(800, TRUE);
        // Every GetISpinner() here is paired with a release, also in the IDOK branch.
        ReleaseISpinner(s);
        return TRUE;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
        auto* t = reinterpret_cast<Times*>(GetWindowLongPtrW(dialog, GWLP_USERDATA));
        ISpinnerControl* s = GetISpinner(GetDlgItem(dialog, kSpinner));
        t->start = s->GetIVal();
        ReleaseISpinner(s);
        EndDialog(dialog, 1);
    }
    return FALSE;
}

}  // namespace

TEST(HostInterface, SpinnersKeepTheirValueWithinTheLimits)
{
    struct Case {
        std::vector<const char*> script;
        int expected;
    };
    // With no action the starting value 800 stays; 1600 is within 0 to 3200 and is kept; 99999 is
    // cut to 3200 and -5 raised to 0.
    const Case cases[] = {{{}, 800}, {{"set:1162=1600"}, 1600}, {{"set:1162=99999"}, 3200}, {{"set:1162=-5"}, 0}};
    for (const Case& c : cases) {
        std::vector<WinStandIn::DialogAction> actions;
        for (const char* s : c.script) {
            std::string error;
            actions.push_back(*WinStandIn::parseDialogAction(s, error));
        }
        WinStandIn::setDialogScript(actions);
        Times t;
        // The result 1 comes from EndDialog() in the IDOK branch, so it also shows that the value
        // was read back.
        EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(101), nullptr, spinnerProc, reinterpret_cast<LPARAM>(&t)), 1);
        EXPECT_EQ(t.start, c.expected);
    }
}

