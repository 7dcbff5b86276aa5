/*
 * Moves the export options between an ExportOptions object and the controls of a Win32 dialog. The
 * thunk finds the options that belong to the window and passes each message on to the dialog
 * logic, which fills the controls at WM_INITDIALOG and reads them back on OK. One table ties the
 * check boxes to their getters and setters, so filling and reading walk the same rows. The object
 * is edited in place: the time limits applied at opening and clicks on the two animation boxes
 * reach it before OK is pressed.
 */
#include "exporter/ExportOptionsDialog.h"

#include <algorithm>

#include "exporter/ExportOptions.h"
#include "hostlink/Barrier.h"
#include "base/WindowsApi.h"

namespace Tavrin {
namespace {

// The host's edit type for times.
constexpr int EDITTYPE_TIME_VALUE = 6;

bool isChecked(HWND dialog, int control)
{
    // Only a plain tick counts as on; an indeterminate box, or a control id the dialog lacks,
    // reads as false.
    return IsDlgButtonChecked(dialog, control) == BST_CHECKED;
}

void check(HWND dialog, int control, bool on)
{
    CheckDlgButton(dialog, control, on ? BST_CHECKED : BST_UNCHECKED);
}

void enable(HWND dialog, int control, bool on)
{
    EnableWindow(GetDlgItem(dialog, control), on ? TRUE : FALSE);
}

// Gives one time spinner its edit field, limits and value, and greys its label along with it. The
// limits go in before the value, so the value is set against the scene's range and not the
// spinner's earlier limits. A dialog without the spinner is left as it is.
void setUpSpinner(HWND dialog, int spinnerControl, int editControl, int labelControl, const Interval& range,
                  int value, bool notify, bool enabled)
{
    ISpinnerControl* spinner = GetISpinner(GetDlgItem(dialog, spinnerControl));
    if (!spinner)
        return;
    spinner->LinkToEdit(GetDlgItem(dialog, editControl), EDITTYPE_TIME_VALUE);
    spinner->SetLimits(range.Start(), range.End(), TRUE);
    spinner->SetScale(1.0f);
    spinner->SetValue(value, notify ? TRUE : FALSE);
    spinner->Enable(enabled ? TRUE : FALSE);
    enable(dialog, labelControl, enabled);
    ReleaseISpinner(spinner);
}

// Callers pass the option's present value as `fallback`, so a missing spinner leaves that option
// unchanged.
int spinnerValue(HWND dialog, int spinnerControl, int fallback)
{
    ISpinnerControl* spinner = GetISpinner(GetDlgItem(dialog, spinnerControl));
    if (!spinner)
        return fallback;
    int value = spinner->GetIVal();
    // Each GetISpinner is paired with one release, and the value is read first because the pointer
    // must not be used afterwards.
    ReleaseISpinner(spinner);
    return value;
}

void enableSpinner(HWND dialog, int spinnerControl, bool on)
{
    ISpinnerControl* spinner = GetISpinner(GetDlgItem(dialog, spinnerControl));
    if (!spinner)
        return;
    spinner->Enable(on ? TRUE : FALSE);
    ReleaseISpinner(spinner);
}

// The check boxes that stand for one option each.
struct CheckOption {
    int control;
    bool (ExportOptions::*get)() const;
    void (ExportOptions::*set)(bool);
};
// A new row is enough to have an option both shown and stored, provided its control is in the
// dialog: OK stores false for a box that isn't there. Options without a row, such as the image and
// XRef folders, pass through the dialog unchanged.
const CheckOption kCheckOptions[] = {
    {IDC_NORMALS, &ExportOptions::exportNormals, &ExportOptions::setExportNormals},
    {IDC_TRIANGULATE, &ExportOptions::triangulate, &ExportOptions::setTriangulate},
    {IDC_XREFS, &ExportOptions::includeXRefs, &ExportOptions::setIncludeXRefs},
    {IDC_TANGENTS, &ExportOptions::exportTangents, &ExportOptions::setExportTangents},
    {IDC_ENABLE_ANIMATION, &ExportOptions::exportAnimations, &ExportOptions::setExportAnimations},
    {IDC_SAMPLE_ANIMATION, &ExportOptions::sampleAnimation, &ExportOptions::setSampleAnimation},
    {IDC_CREATE_CLIP, &ExportOptions::createClip, &ExportOptions::setCreateClip},
    {IDC_BAKE_MATRICES, &ExportOptions::bakeMatrices, &ExportOptions::setBakeMatrices},
    {IDC_RELATIVE_PATHS, &ExportOptions::relativePaths, &ExportOptions::setRelativePaths},
    {IDC_COPY_IMAGES, &ExportOptions::copyImages, &ExportOptions::setCopyImages},
    {IDC_USER_PROPERTIES, &ExportOptions::exportUserDefinedProperties, &ExportOptions::setExportUserDefinedProperties},
};

// Sampling and clip creation only mean something while animations are exported.
void enableAnimationChoices(HWND dialog, bool animations)
{
    enable(dialog, IDC_SAMPLE_ANIMATION, animations);
    enable(dialog, IDC_CREATE_CLIP, animations);
}

// The spinners and their labels follow sampling and animation export together.
void updateSampling(ExportOptions& options, HWND dialog)
{
    options.setSampleAnimation(isChecked(dialog, IDC_SAMPLE_ANIMATION));
    // Export of animations is taken from the options, not from its box, so a caller must store
    // that box first. With sampling ticked and animations off this is false, yet the sampling tick
    // is kept and the spinners come back when animations are switched on again.
    bool on = options.sampleAnimation() && options.exportAnimations();
    enableSpinner(dialog, IDC_START_SPINNER, on);
    enableSpinner(dialog, IDC_END_SPINNER, on);
    enable(dialog, IDC_START_LABEL, on);
    enable(dialog, IDC_END_LABEL, on);
}

}  // namespace

#ifdef _WIN32
// The module's resource script carries the dialog (plugin/Module.rc).
void registerExportOptionsDialog(HINSTANCE) {}
#else
// Builds the dialog in code where no resource script supplies it. Each control id that the table
// and the spinner calls use has to appear here; the group boxes take -1 because no code addresses
// them.
void registerExportOptionsDialog(HINSTANCE instance)
{
    using WinStandIn::ControlKind;
    WinStandIn::DialogTemplate dialog;
    dialog.caption = u"Vellanor Export";
    dialog.controls = {
        {-1, ControlKind::Group, u"Standard Options", true},
        {IDC_BAKE_MATRICES, ControlKind::CheckBox, u"Bake Matrices", true},
        {IDC_RELATIVE_PATHS, ControlKind::CheckBox, u"Relative Paths", true},
        {IDC_COPY_IMAGES, ControlKind::CheckBox, u"Copy Images", true},
        {IDC_USER_PROPERTIES, ControlKind::CheckBox, u"Export user defined properties", true},
        {-1, ControlKind::Group, u"Geometry", true},
        {IDC_NORMALS, ControlKind::CheckBox, u"Normals", true},
        {IDC_TRIANGULATE, ControlKind::CheckBox, u"Triangulate", true},
        {IDC_XREFS, ControlKind::CheckBox, u"Include XRefs", true},
        {IDC_TANGENTS, ControlKind::CheckBox, u"Tangents/Binormals", true},
        {-1, ControlKind::Group, u"Animation", true},
        {IDC_ENABLE_ANIMATION, ControlKind::CheckBox, u"Enable export", true},
        {IDC_CREATE_CLIP, ControlKind::CheckBox, u"Create clip", false},
        {IDC_SAMPLE_ANIMATION, ControlKind::CheckBox, u"Sample animation", true},
        {IDC_START_LABEL, ControlKind::Static, u"Start:", true},
        {IDC_START_EDIT, ControlKind::Edit, u"", true},
        {IDC_START_SPINNER, ControlKind::Spinner, u"", true},
        {IDC_END_LABEL, ControlKind::Static, u"End:", true},
        {IDC_END_EDIT, ControlKind::Edit, u"", true},
        {IDC_END_SPINNER, ControlKind::Spinner, u"", true},
        {IDOK, ControlKind::Button, u"OK", true},
        {IDCANCEL, ControlKind::Button, u"Cancel", true},
    };
    WinStandIn::registerDialogTemplate(instance, IDD_EXPORT_OPTIONS, std::move(dialog));
}
#endif

INT_PTR exportOptionsDialogThunk(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // What breaks the dialog off ends it as a cancel; the export tells why.
    return callbackBarrier<INT_PTR>(
        FALSE,
        [&]() -> INT_PTR {
            ExportOptions* options = nullptr;
            if (message == WM_INITDIALOG) {
                options = reinterpret_cast<ExportOptions*>(lParam);
                // Later messages carry something else in lParam, so the pointer is stored now. The
                // window doesn't own the options, which must outlive the dialog.
                SetWindowLongPtrW(hWnd, GWLP_USERDATA, static_cast<LONG_PTR>(lParam));
            } else {
                options = reinterpret_cast<ExportOptions*>(GetWindowLongPtrW(hWnd, GWLP_USERDATA));
            }
            // Windows sends some messages, such as WM_SETFONT, before WM_INITDIALOG, while the
            // user data is still zero; FALSE leaves them to the default handling.
            if (!options)
                return FALSE;
            return exportOptionsDialogProc(*options, hWnd, message, wParam);
        },
        [&]() -> INT_PTR {
            EndDialog(hWnd, 0);
            return FALSE;
        });
}

INT_PTR exportOptionsDialogProc(ExportOptions& options, HWND hWnd, UINT message, WPARAM wParam)
{
    Interface* maxInterface = options.getMaxInterface();
    // Without a host interface the range is the single time 0, which then becomes both start and
    // end.
    Interval range = maxInterface ? maxInterface->GetAnimRange() : Interval(0, 0);

    switch (message) {
    case WM_INITDIALOG: {
        CenterWindow(hWnd, GetParent(hWnd));
        // Each bound is limited on its own, without swapping the two. With a scene range of 0 to
        // 16000, a start of -500 becomes 0 and the default end of 2147483647 becomes 16000.
        options.setAnimationStart(std::min(range.End(), std::max(options.animationStart(), range.Start())));
        options.setAnimationEnd(std::min(range.End(), std::max(options.animationEnd(), range.Start())));

        for (const CheckOption& c : kCheckOptions)
            check(hWnd, c.control, (options.*c.get)());

        enableAnimationChoices(hWnd, options.exportAnimations());

        bool sampling = options.sampleAnimation() && options.exportAnimations();
        setUpSpinner(hWnd, IDC_START_SPINNER, IDC_START_EDIT, IDC_START_LABEL, range, options.animationStart(), true,
                     sampling);
        setUpSpinner(hWnd, IDC_END_SPINNER, IDC_END_EDIT, IDC_END_LABEL, range, options.animationEnd(), false,
                     sampling);
        return TRUE;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
            for (const CheckOption& c : kCheckOptions)
                (options.*c.set)(isChecked(hWnd, c.control));
            // Sampling alone decides here: with animations off but sampling still ticked, the
            // greyed spinners are read all the same. Without sampling the scene's whole range
            // replaces any narrower one held before.
            if (options.sampleAnimation()) {
                options.setAnimationStart(spinnerValue(hWnd, IDC_START_SPINNER, options.animationStart()));
                options.setAnimationEnd(spinnerValue(hWnd, IDC_END_SPINNER, options.animationEnd()));
            } else {
                options.setAnimationStart(range.Start());
                options.setAnimationEnd(range.End());
            }
            EndDialog(hWnd, 1);
            return FALSE;
        case IDCANCEL:
            EndDialog(hWnd, 0);
            return FALSE;
        case IDC_ENABLE_ANIMATION:
            // Stored before the two calls below, since updateSampling reads this option back to
            // decide whether the spinners are usable.
            options.setExportAnimations(isChecked(hWnd, IDC_ENABLE_ANIMATION));
            enableAnimationChoices(hWnd, options.exportAnimations());
            updateSampling(options, hWnd);
            return FALSE;
        case IDC_SAMPLE_ANIMATION:
            updateSampling(options, hWnd);
            return FALSE;
        default:
            return FALSE;
        }
    default:
        return FALSE;
    }
}

}  // namespace Tavrin
