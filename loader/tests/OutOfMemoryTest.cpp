// Running out of memory inside a load: whatever allocation fails, the load gives back every
// block it took. This program replaces the global allocation functions, so it stands alone.
#include "base/testing/AllocationFaults.h"
#include "loader/DiscardingWriter.h"
#include "loader/DocumentLoader.h"
#include "loader/tests/LoaderTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using Testing::AllocationFault;

// URIs in attributes and in texts, of elements with and without children, in both versions.
const std::string kBody14 = R"(
  <library_geometries>
    <geometry id="geometry-of-the-first-node" name="g"><mesh>
      <source id="source-of-the-positions"><float_array id="positions-of-the-first-mesh" count="9">0 0 0 1 0 0 0 1 0</float_array>
        <technique_common><accessor source="#positions-of-the-first-mesh" count="3" stride="3">
          <param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/>
        </accessor></technique_common></source>
      <vertices id="vertices-of-the-first-mesh"><input semantic="POSITION" source="#source-of-the-positions"/></vertices>
      <triangles count="1"><input semantic="VERTEX" source="#vertices-of-the-first-mesh" offset="0"/><p>0 1 2</p></triangles>
    </mesh></geometry>
  </library_geometries>
  <library_images><image id="i"><init_from>maps/wood.png</init_from></image></library_images>
  <library_visual_scenes>
    <visual_scene id="the-only-visual-scene"><node id="n"><translate>1 2 3</translate><instance_geometry url="#geometry-of-the-first-node"/></node></visual_scene>
  </library_visual_scenes>
  <scene><instance_visual_scene url="#the-only-visual-scene"/></scene>)";

const std::string kBody15 = R"(
  <library_images><image id="i"><init_from><ref>maps/wood.png</ref></init_from></image></library_images>
  <library_visual_scenes>
    <visual_scene id="the-only-visual-scene"><node id="n"><instance_node url="#the-node-instanced-here"/></node><node id="the-node-instanced-here"/></visual_scene>
  </library_visual_scenes>
  <scene><instance_visual_scene url="#the-only-visual-scene"/></scene>)";

// One load with its own loader and writer; false when it failed or threw.
bool load(const std::string& text)
{
    try {
        Morrask::DiscardingWriter writer;
        Morrask::DocumentLoader loader(nullptr);
        return loader.loadDocument("file:///virtual/doc.dae", text.data(), text.size(), &writer);
    } catch (...) {
        return false;
    }
}

TEST(LoadOutOfMemory, EveryFailedAllocationLeavesNothingBehind)
{
    for (const std::string& text : {LoaderTest::document14(kBody14), LoaderTest::document15(kBody15)}) {
        // Tables made on first use stay: the count is taken after they are.
        ASSERT_TRUE(load(text));
        const std::uint64_t start = Testing::allocationCount();
        ASSERT_TRUE(load(text));
        const std::uint64_t allocations = Testing::allocationCount() - start;
        ASSERT_GT(allocations, 20u);
        for (AllocationFault fault : {AllocationFault::BAD_ALLOC, AllocationFault::RUNTIME_ERROR})
            for (std::uint64_t at = 1; at <= allocations; ++at) {
                SCOPED_TRACE("allocation " + std::to_string(at) + " of " + std::to_string(allocations));
                const std::int64_t before = Testing::liveAllocations();
                Testing::failAllocation(at, fault);
                load(text);
                Testing::clearAllocationFaults();
                EXPECT_EQ(Testing::liveAllocations(), before);
            }
        EXPECT_TRUE(load(text));
    }
}

}  // namespace
