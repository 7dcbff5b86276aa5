// What the import-bounds tests share: a document imported into an empty scene, told
// through the host's log, and a fresh folder per test.
#pragma once

#include "importer/tests/HostProgramFixture.h"

#include "importer/ColladaImporter.h"

#include "host/sdk/ImportInterface.h"
#include "host/sdk/Interface.h"
#include "host/sdk/Node.h"
#include "host/sdk/Scene.h"
#include "host/sdk/SceneFile.h"

#include <set>
#include <string>
#include <vector>

namespace ImportTest {

struct Outcome {
    int result = -1;
    std::vector<std::u16string> log;
    // The scene's dump, when asked for, and the names of its nodes.
    std::string dump;
    std::set<std::u16string> names;
};

// The document imported with prompts suppressed (so every message goes to the log)
// into an empty scene, through `importInterface`.
inline Outcome importFile(const std::string& path, ImpInterface& importInterface, bool dump = true)
{
    CurrentScene().clear();
    GetCOREInterface()->Log()->Clear();
    Outcome outcome;
    {
        Tavrin::ColladaImporter importer;
        const std::u16string wide(path.begin(), path.end());
        outcome.result = importer.DoImport(wide.c_str(), &importInterface, GetCOREInterface(), 1);
    }
    for (const auto& entry : GetCOREInterface()->Log()->Entries())
        outcome.log.push_back(entry.text);
    if (dump)
        outcome.dump = dumpScene(CurrentScene());
    std::vector<INode*> pending{CurrentScene().root()};
    while (!pending.empty()) {
        INode* node = pending.back();
        pending.pop_back();
        outcome.names.insert(node->GetName());
        for (int i = 0; i < node->NumberOfChildren(); ++i)
            pending.push_back(node->GetChildNode(i));
    }
    CurrentScene().clear();
    GetCOREInterface()->Log()->Clear();
    return outcome;
}

inline Outcome importFile(const std::string& path)
{
    StandIn::SceneImpInterface importInterface;
    return importFile(path, importInterface);
}

inline fs::path freshFolder(const std::string& name)
{
    const fs::path folder = fs::path(VELLANOR_BINARY_DIR) / "importer-bounds" / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

}  // namespace ImportTest
