#include "importer/ColladaImporter.h"

#include "exporter/COLLADAExporter.h"
#include "importer/DocumentImporter.h"

#include "host/win/WinApi.h"
#include "host/win/WinUser.h"

#include <string>

namespace Tavrin {

namespace {

DWORD progressFunction(LPVOID)
{
    return 0;
}

// The file name in the ANSI code page, as the loader opens it.
std::string ansiFileName(const MCHAR* name)
{
    const int size = WideCharToMultiByte(CP_ACP, 0, name, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 0)
        return std::string();
    std::string text(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, 0, name, -1, text.data(), size, nullptr, nullptr);
    text.resize(static_cast<std::size_t>(size - 1));
    return text;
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
    return COLLADAExporter().ShortDesc();
}

const MCHAR* ColladaImporter::AuthorName()
{
    return COLLADAExporter().AuthorName();
}

const MCHAR* ColladaImporter::CopyrightMessage()
{
    return COLLADAExporter().CopyrightMessage();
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
    return COLLADAExporter().Version();
}

void ColladaImporter::ShowAbout(HWND) {}

int ColladaImporter::DoImport(const MCHAR* name, ImpInterface* ii, Interface* i, BOOL)
{
    i->ProgressStart(u"COLLADA import...", TRUE, progressFunction, nullptr);
    try {
        DocumentImporter importer(i, ii, ansiFileName(name));
        importer.import();
    } catch (...) {
        MessageBoxW(nullptr, u"Fatal Error: exception caught.", COLLADAExporter::MESSAGE_CAPTION, MB_OK);
    }
    i->ProgressEnd();
    return 1;
}

int ColladaImporter::ZoomExtents()
{
    return -1;
}

}  // namespace Tavrin
