// Scenes given as scene-file text, exported through the whole export road
// with an options file, and the document searched with patterns.
#pragma once

#include <regex>
#include <string>
#include <vector>

#include "exporter/COLLADAExporter.h"
#include "exporter/tests/ExportFixture.h"
#include "host/sdk/SceneFile.h"

namespace ExportTest {

class SceneExportFixture : public ExportFixture {
protected:
    void SetUp() override
    {
        ExportFixture::SetUp();
        initWriter();
    }

    // Exports the current scene silently to C:\out\<document> with the options
    // file `ini`, checks it against the schema and returns it.
    std::string exportCurrentScene(const std::string& ini = "", const std::string& document = "case.dae")
    {
        scene().pluginConfigDir = wide("plugcfg\\");
        writeFile(mSandbox / "plugcfg/Vellanor.ini", "[Vellanor]\r\n" + ini);
        std::u16string path = wide("out\\") + std::u16string(document.begin(), document.end());
        EXPECT_EQ(mExporter.DoExport(path.c_str(), nullptr, core(), TRUE, 0), 1);
        std::string output;
        EXPECT_TRUE(validatesAgainstSchema(mSandbox / "out" / document, output)) << output;
        return readFile(mSandbox / "out" / document);
    }

    // Loads a scene given by its top-level members ("objects", "nodes", ...) and exports it.
    std::string exportScene(const std::string& members, const std::string& ini = "")
    {
        loadSceneText(R"({"format": "vellanor-host-scene", "version": 1, "scene": {"animationRange": [0, 1600]}, )" +
                          members + "}",
                      "case.json", scene());
        return exportCurrentScene(ini);
    }

    // Every match of `pattern` (its first group when it has one), in document order.
    static std::vector<std::string> all(const std::string& document, const std::string& pattern)
    {
        std::vector<std::string> found;
        std::regex re(pattern);
        for (auto it = std::sregex_iterator(document.begin(), document.end(), re); it != std::sregex_iterator(); ++it)
            found.push_back(it->size() > 1 ? (*it)[1].str() : (*it)[0].str());
        return found;
    }

    Tavrin::COLLADAExporter mExporter;
};

}  // namespace ExportTest
