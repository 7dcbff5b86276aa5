// What the model-library utility and the importer share while a downloaded
// model is imported. The import comes back through the host's ImportFromFile,
// whose arguments cannot say that the document is a download, so the utility
// sets this state for the length of that call.
#pragma once

#include <cstddef>
#include <string>

namespace Tavrin {

// The folder (a native path) the running import may read documents and
// pictures from; empty when the import is not a download's (a document the
// user opens reads by the usual rules).
const std::string& downloadFolder();

// Why the last import failed, as the importer logged it; empty when it did
// not fail since the download's import began.
const std::u16string& importFailure();
// The importer's cause of a failed import.
void noteImportFailure(const std::u16string& cause);

// What the importer left out of a download's model for lying outside its
// folder, each once (the importer warns of each in the host's log).
void noteRefusedReference(const std::u16string& what);
std::size_t refusedReferences();

// For its lifetime, imports read only from inside `folder`, and a failure's
// cause and what was refused are kept for the utility.
class DownloadImport {
public:
    explicit DownloadImport(std::string folder);
    ~DownloadImport();
    DownloadImport(const DownloadImport&) = delete;
    DownloadImport& operator=(const DownloadImport&) = delete;
};

}  // namespace Tavrin
