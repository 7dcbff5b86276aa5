/*
 * Presents the plug-in to its host through fixed texts and runs a COLLADA export on request.
 * DoExport wraps exportScene in a barrier that turns an exception into a message and the result 0.
 * exportScene opens the progress display, builds a session for the target file, settles the
 * options from the ini file and perhaps a dialog, then builds the node tree and writes the
 * document. Warnings are gathered on the way and shown only after the progress display has closed,
 * ahead of any failure.
 */
#include "exporter/COLLADAExporter.h"

#include <exception>
#include <memory>
#include <vector>

#include "base/StringUtils.h"
#include "base/WindowsNames.h"
#include "exporter/ExportHelpers.h"
#include "exporter/ExportOptionsDialog.h"
#include "exporter/ExportSession.h"
#include "hostlink/Barrier.h"
#include "hostlink/HostText.h"
#include "hostlink/Module.h"

namespace Tavrin {
namespace {

// Bit 0 of the options word: export the selected nodes only.
constexpr DWORD EXPORT_SELECTED = 0x1;

// ProgressStart takes a callback, but the export runs in exportScene itself, so this one has no
// work to do.
DWORD progressFunction(LPVOID)
{
    return 0;
}

}  // namespace

COLLADAExporter::COLLADAExporter() : mXRefIds(&Orvane::StringUtils::checkID) {}

COLLADAExporter::~COLLADAExporter() = default;

int COLLADAExporter::ExtCount()
{
    return 1;
}

// The index is ignored because ExtCount reports a single extension; adding another means changing
// both methods.
const MCHAR* COLLADAExporter::Ext(int)
{
    return u"dae";
}

const MCHAR* COLLADAExporter::LongDesc()
{
    return u"New COLLADA Document";
}

const MCHAR* COLLADAExporter::ShortDesc()
{
    return PRODUCT_NAME;
}

const MCHAR* COLLADAExporter::AuthorName()
{
    return AUTHOR_NAME;
}

const MCHAR* COLLADAExporter::CopyrightMessage()
{
    return COPYRIGHT_MESSAGE;
}

const MCHAR* COLLADAExporter::OtherMessage1()
{
    return u"";
}

const MCHAR* COLLADAExporter::OtherMessage2()
{
    return u"";
}

unsigned int COLLADAExporter::Version()
{
    return PRODUCT_VERSION;
}

void COLLADAExporter::ShowAbout(HWND) {}

// Answers yes whatever the arguments; exportScene acts on bit 0 of the options word and ignores
// the other bits.
BOOL COLLADAExporter::SupportsOptions(int, DWORD)
{
    return TRUE;
}

int COLLADAExporter::DoExport(const MCHAR* name, ExpInterface*, Interface* maxInterface, BOOL suppressPrompts,
                              DWORD options)
{
    // Shared by reference with both lambdas, so the failure handler knows whether the progress
    // display is still open. exportScene clears it after its own ProgressEnd, which keeps a
    // rethrown failure from closing the display twice.
    bool progress = false;
    return hostEntry(
        0, LastResort{maxInterface, suppressPrompts},
        [&] { return exportScene(name, maxInterface, suppressPrompts, options, progress); },
        [&](const std::exception_ptr& failure) {
            if (progress)
                maxInterface->ProgressEnd();
            progress = false;
            // The writer's, the session's and a refused file name's messages.
            tellUser(maxInterface, suppressPrompts, SYSLOG_ERROR,
                     isModuleFailure(failure) ? failureCause(failure) : FATAL_ERROR_TEXT);
        });
}

int COLLADAExporter::exportScene(const MCHAR* name, Interface* maxInterface, BOOL suppressPrompts, DWORD options,
                                 bool& progress)
{
    maxInterface->ProgressStart(u"COLLADA export...", TRUE, progressFunction, nullptr);
    progress = true;
    bool selectedOnly = (options & EXPORT_SELECTED) != 0;

    std::exception_ptr failure;
    std::vector<std::u16string> warnings;
    try {
        // Converted inside the try block, so that a refused name also passes through the closing
        // of the progress display below.
        const std::string target = hostPath(name);
        // Windows makes no file of such a name: the document would be written under another.
        if (Orvane::WindowsNames::endsInSeparator(name ? std::u16string_view(name) : std::u16string_view()))
            throw ExportWriteException(
                1, "The file name \"" + target + "\" " + Orvane::WindowsNames::ENDS_IN_SEPARATOR_REFUSED);
        // Lives only inside the try block: the session is destroyed before the progress display
        // closes and before any message appears, on success and on failure alike.
        ExportSession session(maxInterface, target, &mXRefIds, selectedOnly);
        ExportOptions& exportOptions = session.getOptions();
        // Loaded ahead of the branch, so the dialog starts from the stored settings and a silent
        // export uses them too.
        exportOptions.loadIni();
        bool proceed = true;
        if (!suppressPrompts) {
            INT_PTR result = DialogBoxParamW(getModuleInstance(), MAKEINTRESOURCEW(IDD_EXPORT_OPTIONS),
                                             maxInterface->GetMAXHWnd(), exportOptionsDialogThunk,
                                             reinterpret_cast<LPARAM>(&exportOptions));
            // A dialog that broke off ends the export.
            throwCallbackFailure();
            if (result == 0)
                proceed = false;
            else
                exportOptions.saveIni();
        } else if (!exportOptions.sampleAnimation()) {
            // A silent export with sampling off takes the scene's whole range; with sampling on,
            // the loaded start and end stand until the correction below.
            Interval range = GetCOREInterface()->GetAnimRange();
            exportOptions.setAnimationStart(range.Start());
            exportOptions.setAnimationEnd(range.End());
        }
        // A cancelled or empty export leaves the target as it was.
        if (proceed) {
            Interval range = maxInterface->GetAnimRange();
            if (std::string corrected = exportOptions.correctAnimationRange(range.Start(), range.End());
                !corrected.empty())
                warnings.push_back(utf8ToWideString(corrected));
            // One frame holds no change to sample.
            if (exportOptions.exportAnimations() && exportOptions.sampleAnimation() &&
                exportOptions.animationStart() == exportOptions.animationEnd())
                warnings.push_back(u"No animation was written: the sampled animation starts and ends at the same time.");
            // The document is written only if the build reports something to export.
            if (session.getNodeTree().build(selectedOnly))
                session.writeDocument();
            else if (selectedOnly)
                warnings.push_back(u"Nothing was exported: no node is selected.");
            // Copied out here because the session, which holds them, ends with this block.
            for (const std::string& warning : session.getWarnings())
                warnings.push_back(utf8ToWideString(warning));
        }
    } catch (...) {
        // Told by the barrier, after the warnings gathered so far.
        failure = std::current_exception();
    }
    maxInterface->ProgressEnd();
    progress = false;
    for (const std::u16string& warning : warnings)
        tellUser(maxInterface, suppressPrompts, SYSLOG_WARN, warning);
    if (failure)
        std::rethrow_exception(failure);
    // Reached by cancelled and empty exports too, so 1 means that nothing failed, not that a file
    // was written.
    return 1;
}

}  // namespace Tavrin
