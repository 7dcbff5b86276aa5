// The import road's fuzz target keeps nothing of one input for the next: libFuzzer's
// leak check after each input counts on it.
#include "host/sdk/Interface.h"
#include "host/sdk/Scene.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size);

namespace {

// Logs a warning (a mesh of lines) and runs the progress display.
const char* const LINES_ONLY = R"(<?xml version="1.0" encoding="utf-8"?>
<COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" version="1.4.1">
<asset><created>2020-01-01T00:00:00Z</created><modified>2020-01-01T00:00:00Z</modified></asset>
<library_geometries><geometry id="wire"><mesh>
  <source id="p"><float_array id="pa" count="6">0 0 0 1 0 0</float_array>
    <technique_common><accessor source="#pa" count="2" stride="3">
      <param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/></accessor></technique_common></source>
  <vertices id="v"><input semantic="POSITION" source="#p"/></vertices>
  <lines count="1"><input semantic="VERTEX" source="#v" offset="0"/><p>0 1</p></lines>
</mesh></geometry></library_geometries>
<library_visual_scenes><visual_scene id="s"><node id="n" name="n"><instance_geometry url="#wire"/></node></visual_scene></library_visual_scenes>
<scene><instance_visual_scene url="#s"/></scene>
</COLLADA>
)";

TEST(ImportFuzzTarget, EachInputLeavesNoProgressLogOrSceneBehind)
{
    const std::string input = LINES_ONLY;
    for (int run = 0; run < 2; ++run) {
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.data()), input.size());
        EXPECT_TRUE(GetCOREInterface()->ProgressEvents().empty()) << run;
        EXPECT_TRUE(GetCOREInterface()->Log()->Entries().empty()) << run;
        EXPECT_EQ(CurrentScene().root()->NumberOfChildren(), 0) << run;
    }
}

}  // namespace
