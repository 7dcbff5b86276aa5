// Documents shaped to hold the host for good: references to pipes and devices, and a
// document that is one. Each import ends and tells what it left out.
#include "importer/tests/ImportBoundsSupport.h"

#include "base/testing/NamedPipe.h"

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace ImportTest {
namespace {

// An assembly whose parts lie in another document, as CAD exporters write them; REF
// stands for the reference to that document.
const char* const ASSEMBLY = R"(<?xml version="1.0" encoding="utf-8"?>
<COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" version="1.4.1">
  <asset>
    <contributor><authoring_tool>CAD Assembly Exporter 2.1</authoring_tool></contributor>
    <created>2024-03-01T10:00:00Z</created><modified>2024-03-01T10:00:00Z</modified>
    <unit name="millimeter" meter="0.001"/><up_axis>Z_UP</up_axis>
  </asset>
  <library_geometries>
    <geometry id="base-mesh" name="base"><mesh>
      <source id="base-positions"><float_array id="base-array" count="9">0 0 0 10 0 0 0 10 0</float_array>
        <technique_common><accessor source="#base-array" count="3" stride="3">
          <param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/>
        </accessor></technique_common></source>
      <vertices id="base-vertices"><input semantic="POSITION" source="#base-positions"/></vertices>
      <triangles count="1"><input semantic="VERTEX" source="#base-vertices" offset="0"/><p>0 1 2</p></triangles>
    </mesh></geometry>
  </library_geometries>
  <library_visual_scenes>
    <visual_scene id="Assembly" name="Assembly">
      <node id="base" name="base"><instance_geometry url="#base-mesh"/></node>
      <node id="wheel" name="wheel"><instance_geometry url="REF#wheel-mesh"/></node>
      <node id="axle" name="axle"><instance_node url="REF#axle"/></node>
    </visual_scene>
  </library_visual_scenes>
  <scene><instance_visual_scene url="SCENE"/></scene>
</COLLADA>
)";

std::string assembly(const std::string& reference, bool externalScene)
{
    std::string text = ASSEMBLY;
    for (std::size_t at; (at = text.find("REF")) != std::string::npos;)
        text.replace(at, 3, reference);
    text.replace(text.find("SCENE"), 5, externalScene ? reference + "#Assembly" : "#Assembly");
    return text;
}

// A pipe would hold the import in its open until something wrote to it, and a device
// may never end: whatever refers to one, under any spelling, comes in as a reference
// to a missing file does, and the pipe is never opened.
TEST(ImportBounds, ReferencesToAPipeAreRefusedLikeAMissingFile)
{
    const fs::path folder = freshFolder("pipe-references");
    const std::string parts = (folder / "parts.dae").string();
    const std::string references[] = {"parts.dae", parts, "file://" + parts, "/dev/zero"};
    for (const std::string& reference : references) {
        for (bool externalScene : {false, true}) {
            SCOPED_TRACE(reference + (externalScene ? " (visual scene)" : ""));
            std::ofstream(folder / "assembly.dae", std::ios::binary) << assembly(reference, externalScene);
            const Outcome missing = importFile((folder / "assembly.dae").string());
            EXPECT_EQ(missing.result, 1);
            VellanorTesting::NamedPipe pipe(parts);
            const Outcome refused = importFile((folder / "assembly.dae").string());
            EXPECT_FALSE(pipe.opened());
            EXPECT_EQ(refused.result, missing.result);
            // The same lines, the reason told: the pipe is no regular file.
            std::vector<std::u16string> expected(missing.log.begin(), missing.log.end());
            for (std::u16string& line : expected)
                if (const std::size_t at = line.find(u": does not exist."); at != std::u16string::npos)
                    line.replace(at, 17, u": not a regular file.");
            EXPECT_EQ(std::vector<std::u16string>(refused.log.begin(), refused.log.end()), expected);
            EXPECT_EQ(refused.dump, missing.dump);
        }
    }
}

// The document itself: refused by name, as a failed import.
TEST(ImportBounds, ADocumentThatIsNoRegularFileIsRefusedByName)
{
    const fs::path folder = freshFolder("pipe-document");
    fs::create_directories(folder / "folder.dae");
    VellanorTesting::NamedPipe pipe((folder / "pipe.dae").string());
    for (const std::string& path : {pipe.path(), (folder / "folder.dae").string(), std::string("/dev/zero")}) {
        SCOPED_TRACE(path);
        const Outcome outcome = importFile(path);
        EXPECT_EQ(outcome.result, 0);
        // The loader names the document by its native (Windows) path.
        std::string native = path;
        std::replace(native.begin(), native.end(), '/', '\\');
        const std::string expected = "Could not import " + path +
                                     ": Critical error: ERROR_COULD_NOT_OPEN_FILE Additional: " + native +
                                     ": not a regular file";
        EXPECT_EQ(outcome.log, std::vector<std::u16string>{std::u16string(expected.begin(), expected.end())});
    }
    EXPECT_FALSE(pipe.opened());
}

}  // namespace
}  // namespace ImportTest
