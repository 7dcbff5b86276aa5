#include "importer/ColladaImporter.h"

#include "hostlink/Barrier.h"
#include "hostlink/HostText.h"
#include "hostlink/Module.h"
#include "importer/DocumentImporter.h"
#include "hostlink/DownloadImport.h"

#include "base/Exception.h"
#include "base/StringUtils.h"
#include "base/WindowsNames.h"

#include "base/WindowsApi.h"

#include <cctype>
#include <exception>
#include <new>
#include <string>

namespace Tavrin {

namespace {

DWORD progressFunction(LPVOID)
{
    return 0;
}

// A loader message as wide text, without the line end it may carry.
std::u16string readable(std::string message)
{
    while (!message.empty() && std::isspace(static_cast<unsigned char>(message.back())))
        message.pop_back();
    return utf8ToWideString(message);
}

std::u16string readable(std::u16string message)
{
    while (!message.empty() && message.back() < 0x80 && std::isspace(static_cast<unsigned char>(message.back())))
        message.pop_back();
    return message;
}

// One message naming the file and the cause; what was created before the
// failure stays in the scene.
void tellFailure(const MCHAR* name, Interface* i, BOOL suppressPrompts, const std::u16string& cause)
{
    tellUser(i, suppressPrompts, SYSLOG_ERROR, u"Could not import " + std::u16string(name ? name : u"") + u": " + cause);
    // The model-library utility names the cause in its own box.
    noteImportFailure(cause);
}

}  // namespace

int ColladaImporter::ExtCount()
{
    return 1;
}

const MCHAR* ColladaImporter::Ext(int)
{
    return u"dae";
}

const MCHAR* ColladaImporter::LongDesc()
{
    return u"New COLLADA Document";
}

const MCHAR* ColladaImporter::ShortDesc()
{
    return PRODUCT_NAME;
}

const MCHAR* ColladaImporter::AuthorName()
{
    return AUTHOR_NAME;
}

const MCHAR* ColladaImporter::CopyrightMessage()
{
    return COPYRIGHT_MESSAGE;
}

const MCHAR* ColladaImporter::OtherMessage1()
{
    return u"";
}

const MCHAR* ColladaImporter::OtherMessage2()
{
    return u"";
}

unsigned int ColladaImporter::Version()
{
    return PRODUCT_VERSION;
}

void ColladaImporter::ShowAbout(HWND) {}

int ColladaImporter::DoImport(const MCHAR* name, ImpInterface* ii, Interface* i, BOOL suppressPrompts)
{
    bool progress = false;
    return hostEntry(
        0, LastResort{i, suppressPrompts},
        [&] {
            // Windows makes no file of such a name: the document would be read as a folder's.
            if (name && Orvane::WindowsNames::endsInSeparator(name)) {
                tellFailure(name, i, suppressPrompts,
                            u"the name " + utf8ToWideString(Orvane::WindowsNames::ENDS_IN_SEPARATOR_REFUSED));
                return 0;
            }
            i->ProgressStart(u"COLLADA import...", TRUE, progressFunction, nullptr);
            progress = true;
            // Set when nothing of the document could be loaded: the loader's own message.
            std::string failure;
            bool failed = false;
            {
                DocumentImporter importer(i, ii, nativeFileName(name));
                if (!importer.import() && importer.nothingImported()) {
                    failed = true;
                    failure = importer.loadFailure();
                }
            }
            i->ProgressEnd();
            progress = false;
            if (!failed)
                return 1;
            tellFailure(name, i, suppressPrompts, readable(failure));
            return 0;
        },
        // Also a name with no lossless form: refused, never taken for another file.
        [&](const std::exception_ptr& failure) {
            if (progress)
                i->ProgressEnd();
            progress = false;
            tellFailure(name, i, suppressPrompts, readable(failureCause(failure)));
        });
}

int ColladaImporter::ZoomExtents()
{
    return -1;
}

}  // namespace Tavrin
