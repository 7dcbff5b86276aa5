/*
 * Holds one process-wide state that a DownloadImport object sets up and the free functions read
 * and fill.
 */
#include "hostlink/DownloadImport.h"

#include <set>

namespace Tavrin {

namespace {

struct DownloadState {
    std::string folder;
    std::u16string failure;
    std::set<std::u16string> refused;
};

DownloadState& state()
{
    static DownloadState s;
    return s;
}

}  // namespace

const std::string& downloadFolder()
{
    return state().folder;
}

const std::u16string& importFailure()
{
    return state().failure;
}

void noteImportFailure(const std::u16string& cause)
{
    state().failure = cause;
}

void noteRefusedReference(const std::u16string& what)
{
    state().refused.insert(what);
}

std::size_t refusedReferences()
{
    return state().refused.size();
}

DownloadImport::DownloadImport(std::string folder)
{
    state().folder = std::move(folder);
    state().failure.clear();
    state().refused.clear();
}

DownloadImport::~DownloadImport()
{
    // Only the folder goes: the cause and the refusals stay readable after the import, until the
    // next object's constructor clears them. Objects must not nest, as the inner one's end would
    // empty the outer's folder.
    state().folder.clear();
}

}  // namespace Tavrin
