// libFuzzer target: one buffer down the whole import road. The bytes are written as a
// document file, imported by the module's importer (both loads) into a fresh stand-in
// scene, and the scene is dumped as the host program's --dump does; the dump must load
// again and dump to the same text.
#include "importer/ColladaImporter.h"

#include "host/sdk/ImportInterface.h"
#include "host/sdk/Interface.h"
#include "host/sdk/Scene.h"
#include "host/sdk/SceneFile.h"
#include "hostlink/Module.h"

#ifdef _WIN32
#include "base/WindowsApi.h"
#else
#include <unistd.h>
#endif

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The folder of this process; plain storage, so that it outlives every static object
// and the exit handler can still remove it.
#ifdef _WIN32
wchar_t folder[MAX_PATH];
wchar_t document[MAX_PATH + 16];

void removeFolder() {
    DeleteFileW(document);
    RemoveDirectoryW(folder);
}

// One file per process, in a folder of its own in the temporary folder, rewritten for
// every input; both go at exit.
std::u16string documentPath() {
    static const bool made = [] {
        wchar_t temporary[MAX_PATH];
        const DWORD length = GetTempPathW(MAX_PATH, temporary);
        bool created = false;
        for (unsigned attempt = 0; length > 0 && length < MAX_PATH - 40 && attempt < 100 && !created; ++attempt) {
            std::swprintf(folder, MAX_PATH, L"%lsvellanor-import-fuzz-%lu-%u", temporary, GetCurrentProcessId(),
                          attempt);
            created = CreateDirectoryW(folder, nullptr) != 0;
        }
        if (!created) {
            std::fprintf(stderr, "no folder of its own in the temporary folder\n");
            std::abort();
        }
        std::swprintf(document, MAX_PATH + 16, L"%ls\\input.dae", folder);
        std::atexit(removeFolder);
        return true;
    }();
    (void)made;
    return Orvane::Win::moduleText(document);
}

std::FILE* openDocument(const std::u16string& path) {
    return _wfopen(Orvane::Win::winText(path.c_str()), L"wb");
}
#else
char folder[4096];
char document[sizeof(folder) + sizeof("/input.dae")];

void removeFolder() {
    std::remove(document);
    rmdir(folder);
}

// One file per process, in a folder of its own, rewritten for every input; both go at exit.
std::u16string documentPath() {
    static const bool made = [] {
        const char* temporary = std::getenv("TMPDIR");
        if (temporary == nullptr || *temporary == '\0') {
            temporary = "/tmp";
        }
        const int length = std::snprintf(folder, sizeof(folder), "%s/vellanor-import-fuzz-XXXXXX", temporary);
        if (length < 0 || static_cast<std::size_t>(length) >= sizeof(folder) || mkdtemp(folder) == nullptr) {
            std::perror("mkdtemp");
            std::abort();
        }
        std::snprintf(document, sizeof(document), "%s/input.dae", folder);
        std::atexit(removeFolder);
        return true;
    }();
    (void)made;
    const std::string path = document;
    return std::u16string(path.begin(), path.end());
}

std::FILE* openDocument(const std::u16string&) {
    return std::fopen(document, "wb");
}
#endif

// No message box waits for a user while an input runs: each is answered at once.
int answerAtOnce(HWND, const char16_t*, const char16_t*, UINT) {
    return IDOK;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::u16string path = documentPath();
    std::FILE* file = openDocument(path);
    if (file == nullptr) {
        std::abort();
    }
    if (size > 0 && std::fwrite(data, 1, size, file) != size) {
        std::abort();
    }
    std::fclose(file);

    const Tavrin::MessageShower shower = Tavrin::setMessageShower(answerAtOnce);
    CurrentScene().clear();
    {
        StandIn::SceneImpInterface importInterface;
        Tavrin::ColladaImporter importer;
        importer.DoImport(path.c_str(), &importInterface, GetCOREInterface(), 1);
    }
    // Build the whole dump: its text is part of what is tested.
    const std::string dump = dumpScene(CurrentScene());
    if (dump.empty()) {
        std::abort();
    }
    // A dump loads again and dumps to the same text, whatever the import made. Dumps past
    // 16 MB (the node bound's seeds) are left out: their reload costs the replay far more
    // than it finds, and the stand-in's own tests load deep and wide scenes.
    if (dump.size() <= (std::size_t{16} << 20)) {
        Scene again;
        try {
            loadSceneText(dump, "imported.json", again);
        } catch (const SceneFileError& e) {
            std::fprintf(stderr, "the dump does not load again: %s\n", e.what());
            std::abort();
        }
        if (dumpScene(again) != dump) {
            std::fprintf(stderr, "the dump of the loaded dump differs\n");
            std::abort();
        }
    }
    // Nothing of one input may stay for the next: the leak check runs after each.
    CurrentScene().clear();
    Tavrin::setMessageShower(shower);
    GetCOREInterface()->ClearProgressEvents();
    GetCOREInterface()->Log()->Clear();
    return 0;
}
