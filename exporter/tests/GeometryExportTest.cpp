// Example scenes through the whole export road, compared byte for byte with
// their documents and checked against the published schema.
#include <gtest/gtest.h>

#include <cstdlib>

#include "exporter/COLLADAExporter.h"
#include "exporter/tests/ExportFixture.h"
#include "host/sdk/SceneFile.h"

namespace {

using ExportTest::readFile;

class GeometryExport : public ExportTest::ExportFixture {
protected:
    void SetUp() override
    {
        ExportFixture::SetUp();
        initWriter();
    }

    // Exports an example scene with the options file `ini` and returns the document.
    std::string exportExample(const std::string& example, const std::string& ini, const std::string& document)
    {
        loadSceneFile(std::string(VELLANOR_SOURCE_DIR) + "/examples/" + example, scene());
        scene().pluginConfigDir = u"C:\\plugcfg\\";
        ExportTest::writeFile(mSandbox / "plugcfg/Vellanor.ini", "[Vellanor]\r\n" + ini);
        std::u16string path = u"C:\\out\\" + std::u16string(document.begin(), document.end());
        EXPECT_EQ(mExporter.DoExport(path.c_str(), nullptr, core(), TRUE, 0), 1);
        return readFile(mSandbox / "out" / document);
    }

    Tavrin::COLLADAExporter mExporter;
};

TEST_F(GeometryExport, ExampleDocuments)
{
    struct Row {
        const char* example;
        const char* ini;
        const char* golden;
    };
    const Row rows[] = {
        {"box.json", "", "box.dae"},
        {"polymesh.json", "triangulate=0\r\n", "polymesh.dae"},
        {"polymesh.json", "tangents=1\r\n", "polymesh-tangents.dae"},
        {"spline.json", "", "spline.dae"},
        {"skinned-cylinder.json", "", "skinned-cylinder.dae"},
        {"physique-cylinder.json", "", "physique-cylinder.dae"},
        {"morph.json", "", "morph.dae"},
    };
    // VELLANOR_UPDATE_GOLDENS=1 writes the documents back as the new goldens.
    bool update = std::getenv("VELLANOR_UPDATE_GOLDENS") != nullptr;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.golden);
        std::string document = exportExample(row.example, row.ini, row.golden);
        if (update)
            ExportTest::writeFile(std::filesystem::path(VELLANOR_SOURCE_DIR) / "exporter/tests/data" / row.golden,
                                  document);
        EXPECT_EQ(document, ExportTest::golden(row.golden));
        std::string output;
        EXPECT_TRUE(ExportTest::validatesAgainstSchema(mSandbox / "out" / row.golden, output)) << output;
    }
}

}  // namespace
