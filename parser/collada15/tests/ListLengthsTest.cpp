// Lists of a fixed length through the real parser: too few items give 20 and too many 21 at the
// list's end, named by the list's element; a count passed while the text streams in gives 21 at
// once as well, with the text of the block that passed it.
#include "parser/collada15/tests/ModelCases.h"

#include <gtest/gtest.h>

#include <string>

using namespace collada15test;

namespace {

std::string newparam(const std::string& body) {
    return inLibrary("library_effects", "<effect id=\"e\"><newparam sid=\"n\">" + body + "</newparam><profile_COMMON>"
                     "<technique sid=\"t\"><constant/></technique></profile_COMMON></effect>");
}
std::string numbers(int count) { return repeat("1 ", count); }

TEST(Collada15ListLengths, ParameterValues) {
    expectReports({{"<float3x4>" + numbers(12) + "</float3x4>", {}},
                   {"<float3x4>" + numbers(11) + "</float3x4>", {"20 float3x4"}},
                   {"<float3x4>" + numbers(13) + "</float3x4>", {"21 float3x4 1 1 1 1 1 1 1 1 1 1 ", "21 float3x4"}},
                   {"<float3x3>" + numbers(9) + "</float3x3>", {}},
                   {"<float2x4>" + numbers(7) + "</float2x4>", {"20 float2x4"}},
                   {"<float4x2>" + numbers(9) + "</float4x2>", {"21 float4x2 1 1 1 1 1 1 1 1 1 ", "21 float4x2"}},
                   {"<float2x1>1</float2x1>", {"20 float2x1", "20 float2x1"}},
                   {"<float3x1>" + numbers(3) + "</float3x1>", {}},
                   {"<float4x1>" + numbers(4) + "</float4x1>", {}},
                   {"<float2>1 </float2>", {"20 float2"}},
                   {"<float4>" + numbers(5) + "</float4>", {"21 float4 1 1 1 1 1 ", "21 float4"}},
                   {"<int3>1 2 </int3>", {"20 int3"}},
                   {"<int2>1 2 3 </int2>", {"21 int2 1 2 3 ", "21 int2"}},
                   {"<int4>1 2 3 4</int4>", {}},
                   {"<bool2>true false true </bool2>", {"21 bool2 true false true ", "21 bool2"}},
                   {"<sampler2D><border_color>0 0 0 </border_color></sampler2D>", {"20 border_color"}}},
                  newparam);
}

// A list whose text ends inside its last item is finished by the list's end: the finisher
// reports the count with the final check, and the end handler holds the same count to the
// length once more, so a wrong count ending without a blank is reported twice; a list too long
// is reported twice in any case (while its text streams in, and at its end).
TEST(Collada15ListLengths, AShortListEndingInsideAnItemIsReportedByTheFinisherAndTheEnd) {
    expectReports({{"<float3>1 2</float3>", {"20 float3", "20 float3"}},
                   {"<float3>1 2 </float3>", {"20 float3"}},
                   {"<float3>1 2 3 4</float3>", {"21 float3", "21 float3"}},
                   {"<float3>1 2 3 4 </float3>", {"21 float3 1 2 3 4 ", "21 float3"}},
                   {"<float3>1 2 3</float3>", {}}},
                  newparam);
}

TEST(Collada15ListLengths, GeometryLightsPhysicsAndJoints) {
    const std::string line = "<line><origin>0 0</origin><direction>1 0 0 0 </direction></line>";
    expectReports({{"<library_controllers><controller id=\"k\"><skin source=\"#g\"><bind_shape_matrix>" + numbers(15) +
                        "</bind_shape_matrix><source id=\"a\"/><source id=\"b\"/><source id=\"c\"/><joints>" + kInput +
                        kInput + "</joints><vertex_weights count=\"0\">" + kOffsetInput + kOffsetInput +
                        "</vertex_weights></skin></controller></library_controllers>",
                    {"20 bind_shape_matrix"}},
                   {"<library_geometries><geometry id=\"g\"><brep><curves><curve>" + line + "<orient>0 0 1 </orient>"
                    "</curve><curve><ellipse><radius>1 1 1 </radius></ellipse></curve></curves><source id=\"s\"/>"
                    "<vertices id=\"v\">" + kInput + "</vertices></brep></geometry></library_geometries>",
                    {"20 origin", "20 origin", "21 direction 1 0 0 0 ", "21 direction", "20 orient", "21 radius 1 1 1 ",
                     "21 radius"}},
                   {"<library_lights><light><technique_common><ambient><color>1 1 </color></ambient></technique_common>"
                    "</light></library_lights>", {"20 color"}},
                   {"<library_effects><effect id=\"e\"><profile_COMMON><technique sid=\"t\"><constant><emission>"
                    "<color>1 1 1 </color></emission></constant></technique></profile_COMMON></effect>"
                    "</library_effects>", {"20 color"}},
                   {"<library_physics_models><physics_model><rigid_body sid=\"r\"><technique_common><inertia>1 1 "
                    "</inertia><shape><box><half_extents>1 1 1 1 </half_extents></box></shape></technique_common>"
                    "</rigid_body></physics_model></library_physics_models>",
                    {"20 inertia", "21 half_extents 1 1 1 1 ", "21 half_extents"}},
                   {"<library_physics_scenes><physics_scene><technique_common><gravity>0 0 </gravity>"
                    "</technique_common></physics_scene></library_physics_scenes>", {"20 gravity"}},
                   {"<library_joints><joint sid=\"j\"><revolute sid=\"r\"><axis>1 0 0 0 </axis></revolute></joint>"
                    "</library_joints>", {"21 axis 1 0 0 0 ", "21 axis"}}},
                  document);
}

}  // namespace
