// Example scenes through the whole export road, compared byte for byte with
// their documents and checked against the published schema.
#include <gtest/gtest.h>

#include <cstdlib>

#include "exporter/tests/SceneExportFixture.h"
#include "host/sdk/SceneFile.h"

namespace {

using ExportTest::readFile;

using GeometryExport = ExportTest::SceneExportFixture;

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
        loadExample(row.example);
        std::string document = exportCurrentScene(row.ini, row.golden);
        if (update)
            ExportTest::writeFile(std::filesystem::path(VELLANOR_SOURCE_DIR) / "exporter/tests/data" / row.golden,
                                  document);
        EXPECT_EQ(document, golden(row.golden));
    }
}

}  // namespace
