// Content models of cameras, controllers, meshes and B-rep geometry through the real parser:
// each row is a fragment and the reports it must give, as "<type> <element>[ <text>]".
#include "parser/collada15/tests/ModelCases.h"

#include <gtest/gtest.h>

#include <string>

using namespace collada15test;

namespace {

// Runs fragments of cameras, controllers, meshes and B-rep shapes through the parser, with a
// wrapper for each holder. The wrappers add the siblings a holder requires, in the order it
// requires them, so a row can be limited to the part under test. Where that order is itself the
// subject, the table uses a barer wrapper such as brep or geometry.
std::string optics(const std::string& body) {
    return inLibrary("library_cameras",
                     "<camera id=\"c\"><optics><technique_common>" + body + "</technique_common></optics></camera>");
}
std::string controller(const std::string& body) {
    return inLibrary("library_controllers", "<controller id=\"k\">" + body + "</controller>");
}
std::string geometry(const std::string& body) {
    return inLibrary("library_geometries", "<geometry id=\"g\">" + body + "</geometry>");
}
// A mesh with a source and vertices, then `body`.
std::string mesh(const std::string& body) {
    // Source and vertices have to come before the primitives, so the rows can start directly with
    // a primitive.
    return geometry("<mesh><source id=\"s\"/><vertices id=\"v\">" + kInput + "</vertices>" + body + "</mesh>");
}
std::string brep(const std::string& body) { return geometry("<brep>" + body + "</brep>"); }
// A B-rep with a source and vertices, then `body`.
std::string brepAfterVertices(const std::string& body) {
    return brep("<source id=\"s\"/><vertices id=\"v\">" + kInput + "</vertices>" + body);
}

const std::string kLine = "<line><origin>0 0 0</origin><direction>1 0 0</direction></line>";
const std::string kCircle = "<circle><radius>1</radius></circle>";
const std::string kOrient = "<orient>0 0 1 0</orient>";
// Curves stand before the source, since a brep reports curves that follow source or vertices. The
// surfaces wrapper below keeps the same order.
std::string curves(const std::string& body) { return brep("<curves>" + body + "</curves><source id=\"s\"/>"
                                                          "<vertices id=\"v\">" + kInput + "</vertices>"); }
std::string surface(const std::string& body) {
    return brep("<surfaces><surface>" + body + "</surface></surfaces><source id=\"s\"/><vertices id=\"v\">" +
                kInput + "</vertices>");
}

const std::string kJoints = "<joints>" + kInput + kInput + "</joints>";
// Two inputs are the least vertex_weights takes; with one it draws 8.
const std::string kWeights = "<vertex_weights count=\"0\">" + kOffsetInput + kOffsetInput + "</vertex_weights>";
const std::string kTargets = "<targets>" + kInput + kInput + "</targets>";
// Two sources are the least a morph takes. The controller table shows the reports for one.
const std::string kMorph = "<morph source=\"#g\"><source id=\"a\"/><source id=\"b\"/>" + kTargets + "</morph>";

TEST(Collada15GeometryModels, Cameras) {
    // When a first child is refused, the element stays at its start and refuses the followers too.
    // An orthographic that begins with aspect_ratio therefore reports aspect_ratio, znear and
    // zfar, then 14 at its end. With ymag before xmag, the xmag alone is refused. In
    // technique_common a perspective beside an orthographic draws 11, two perspectives draw 7, and
    // neither draws 12.
    expectReports({{"<orthographic><xmag>1</xmag><ymag>1</ymag><aspect_ratio>1</aspect_ratio><znear>1</znear>"
                    "<zfar>2</zfar></orthographic>", {}},
                   {"<orthographic><xmag>1</xmag><znear>1</znear><zfar>2</zfar></orthographic>", {}},
                   {"<orthographic><ymag>1</ymag><xmag>1</xmag><znear>1</znear><zfar>2</zfar></orthographic>",
                    {"13 xmag"}},
                   {"<orthographic><aspect_ratio>1</aspect_ratio><znear>1</znear><zfar>2</zfar></orthographic>",
                    {"13 aspect_ratio", "13 znear", "13 zfar", "14 orthographic"}},
                   {"<perspective><xfov>1</xfov><znear>1</znear></perspective>", {"14 perspective"}},
                   {"<perspective><yfov>1</yfov><aspect_ratio>1</aspect_ratio><znear>1</znear><zfar>2</zfar>"
                    "</perspective><orthographic><xmag>1</xmag><znear>1</znear><zfar>2</zfar></orthographic>",
                    {"11 orthographic sibling: perspective"}},
                   {repeat("<perspective><xfov>1</xfov><znear>1</znear><zfar>2</zfar></perspective>", 2),
                    {"7 perspective"}},
                   {"", {"12 technique_common"}}},
                  optics);
}

TEST(Collada15GeometryModels, Controllers) {
    // A skin needs three sources. With two, the shortage is reported twice: as 9 when joints
    // arrives, and as 8 when skin ends. A bind_shape_matrix after the first source draws 10,
    // although the number of sources is right. A controller takes one of skin and morph, so the
    // second is refused. With an empty asset alone, the asset reports its two missing children and
    // the controller ends in 14.
    expectReports({{"<skin source=\"#g\"><source id=\"a\"/><source id=\"b\"/>" + kJoints + kWeights + "</skin>",
                    {"9 joints sibling: source", "8 skin child: source"}},
                   {"<skin source=\"#g\"><source id=\"a\"/><bind_shape_matrix>" + repeat("0 ", 16) +
                        "</bind_shape_matrix><source id=\"b\"/><source id=\"c\"/>" + kJoints + kWeights + "</skin>",
                    {"10 bind_shape_matrix sibling: source"}},
                   {"<morph source=\"#g\"><source id=\"a\"/>" + kTargets + "</morph>",
                    {"9 targets sibling: source", "8 morph child: source"}},
                   {"<skin source=\"#g\"><source id=\"a\"/><source id=\"b\"/><source id=\"c\"/>" + kJoints +
                        "<vertex_weights count=\"0\">" + kOffsetInput + "</vertex_weights></skin>",
                    {"8 vertex_weights child: input"}},
                   {"<skin source=\"#g\"><source id=\"a\"/><source id=\"b\"/><source id=\"c\"/>" + kJoints +
                        kWeights + "</skin>" + kMorph,
                    {"13 morph"}},
                   {"<asset/>", {"8 asset child: created", "8 asset child: modified", "14 controller"}}},
                  controller);
}

TEST(Collada15GeometryModels, Meshes) {
    // A mesh may not be empty, while a convex_mesh may. In the last row the first vertices comes
    // before any source and is refused; the second, after the source, is accepted, so a single
    // report remains.
    expectReports({{"<mesh/>", {"14 mesh"}},
                   {"<convex_mesh/>", {}},
                   {"<mesh><vertices id=\"v\">" + kInput + "</vertices><source id=\"s\"/><vertices id=\"w\">" +
                        kInput + "</vertices></mesh>",
                    {"13 vertices"}}},
                  geometry);
    // Lines and triangles take one p at most, while linestrips, trifans and tristrips take
    // several. An h before its p in a ph gives a pair of reports, 9 for the missing p and 10 for
    // the late one.
    expectReports({{"<polygons count=\"0\"/>", {}},
                   {"<lines count=\"0\"><p>0</p><p>0</p></lines>", {"7 p"}},
                   {"<triangles count=\"0\"><p>0</p><p>0</p></triangles>", {"7 p"}},
                   {"<linestrips count=\"0\"><p>0</p><p>0</p><p>0</p></linestrips>"
                    "<trifans count=\"0\"><p>0</p><p>0</p></trifans><tristrips count=\"0\"><p>0</p><p>0</p>"
                    "</tristrips>", {}},
                   {"<triangles count=\"0\"><p>0</p>" + kOffsetInput + "</triangles>", {"10 input sibling: p"}},
                   {"<polylist count=\"0\"/>", {}},
                   {"<polygons count=\"0\">" + kExtra + "<p>0</p></polygons>", {"13 p"}},
                   {"<polygons count=\"0\"><ph><h>0</h><p>0</p></ph></polygons>",
                    {"9 h sibling: p", "10 p sibling: h"}}},
                  mesh);
}

TEST(Collada15GeometryModels, BoundaryRepresentations) {
    // Three inputs suit faces but are one short for edges, so the same string serves failing and
    // passing rows.
    const std::string edgeInputs = repeat(kOffsetInput, 3);
    // Edges need four inputs: with three, the p draws 9 and the end draws 8, and a fourth input
    // clears both even without a p. Faces pass with three inputs and a vcount. The last row has
    // one vertices element in its body, but the wrapper has already written one, so it counts as
    // the second and draws 7.
    expectReports({{"<edges id=\"e\" count=\"0\">" + edgeInputs + "<p>0</p></edges>",
                    {"9 p sibling: input", "8 edges child: input"}},
                   {"<edges id=\"e\" count=\"0\">" + edgeInputs + kOffsetInput + "</edges>", {}},
                   {"<faces id=\"f\" count=\"0\">" + edgeInputs + "<vcount>0</vcount></faces>", {}},
                   {"<faces id=\"f\" count=\"0\">" + edgeInputs + "</faces>", {"8 faces child: vcount"}},
                   {"<faces id=\"f\" count=\"0\">" + edgeInputs + "<p>0</p><vcount>0</vcount></faces>",
                    {"9 p sibling: vcount", "10 vcount sibling: p"}},
                   {"<wires id=\"w\" count=\"0\">" + kOffsetInput + "<vcount>0</vcount></wires>",
                    {"9 vcount sibling: input", "8 wires child: input"}},
                   {"<vertices id=\"w\">" + kInput + "</vertices>", {"7 vertices"}}},
                  brepAfterVertices);
    // The plain brep wrapper is used because source and vertices are themselves being ordered. A
    // late curves element gives one 10 for each of the two siblings it should precede.
    expectReports({{"<vertices id=\"v\">" + kInput + "</vertices><source id=\"s\"/>",
                    {"9 vertices sibling: source", "10 source sibling: vertices"}},
                   {"<source id=\"s\"/><vertices id=\"v\">" + kInput + "</vertices><curves><curve>" + kLine +
                        "</curve></curves>",
                    {"10 curves sibling: source", "10 curves sibling: vertices"}}},
                  brep);
    // A curve takes one shape, then orient, then origin. An orient before the line is refused and
    // the line still accepted, so the curve ends complete; an orient alone leaves it without a
    // shape and adds 14. An orient after origin is refused as well.
    expectReports({{"<curve>" + kOrient + kLine + "</curve>", {"13 orient"}},
                   {"<curve>" + kLine + kCircle + "</curve>", {"13 circle"}},
                   {"<curve>" + kLine + "<origin>0 0 0</origin>" + kOrient + "</curve>", {"13 orient"}},
                   {"<curve>" + kOrient + "</curve>", {"13 orient", "14 curve"}},
                   {"<curve>" + kLine + "</curve>" + kExtra + "<curve>" + kCircle + "</curve>",
                    {"10 curve sibling: extra"}}},
                  curves);
    const std::string curve = "<curve>" + kLine + "</curve>";
    // After its curve, a swept_surface takes either a direction, or an origin followed by an axis.
    // In the first row the axis is missing, so extra is refused and the element ends in 14. An
    // axis after a direction is refused too. A surface holds one shape, hence the refused sphere,
    // and a cone wants its radius before its angle.
    expectReports({{"<swept_surface>" + curve + "<origin>0 0 0</origin>" + kExtra + "</swept_surface>",
                    {"13 extra", "14 swept_surface"}},
                   {"<swept_surface>" + curve + "<direction>0 0 1</direction><axis>0 0 1</axis></swept_surface>",
                    {"13 axis"}},
                   {"<swept_surface>" + curve + "<origin>0 0 0</origin><axis>0 0 1</axis>" + kExtra + kExtra +
                        "</swept_surface>", {}},
                   {"<plane><equation>0 0 1 0</equation></plane><sphere><radius>1</radius></sphere>",
                    {"13 sphere"}},
                   {"<cone><angle>1</angle><radius>1</radius></cone>",
                    {"9 angle sibling: radius", "10 radius sibling: angle"}}},
                  surface);
}

}  // namespace
