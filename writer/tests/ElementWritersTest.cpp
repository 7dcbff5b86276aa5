// One fragment per element writer, with the edge cases of each.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <stdexcept>
#include <string>

#include "base/URI.h"
#include "writer/Animations.h"
#include "writer/Asset.h"
#include "writer/CamerasLights.h"
#include "writer/Controllers.h"
#include "writer/Effects.h"
#include "writer/Geometries.h"
#include "writer/Images.h"
#include "writer/LibraryBase.h"
#include "writer/Samplers.h"
#include "writer/VisualScenes.h"
#include "writer/tests/WriterTestSupport.h"

namespace {

using namespace Wendric;
using Orvane::URI;
using WriterTest::written;

// Shared fixture name for the tests below; AssetTest derives from it to add a fixed clock and time
// zone, so a change here reaches both groups.
class ElementWriters : public WriterTest::WriterFixture {};

// The matrix is symmetric, so its sixteen numbers read the same by rows or by columns: 1 0 0 0 0 1
// 0 0 0 0 1 0 0 0 0 1.
const Matrix4 IDENTITY = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

// ---- library base, inputs, sources, extras

TEST_F(ElementWriters, LibraryWithoutItemsWritesNothing) {
    // Closing a library that never opened an item must leave no trace, because the library's start
    // tag waits for the first item. Two library types are tried so that the rule is checked beyond
    // one element name.
    EXPECT_EQ(written([](StreamWriter& w) {
                  LibraryGeometries library(w);
                  library.closeLibrary();
                  LibraryLights lights(w);
                  lights.closeLibrary();
              }),
              "");
    // The first geometry is still open when the second starts, so the second nests inside it. One
    // closeLibrary then has to close both geometries and the library, and the repeated call must
    // add no further end tag.
    EXPECT_EQ(written([](StreamWriter& w) {
                  LibraryGeometries library(w);
                  library.openGeometry("g");
                  library.openGeometry(EMPTY_TEXT);  // no id, no name: a bare element
                  library.closeLibrary();
                  library.closeLibrary();
              }),
              "\n<library_geometries>\n  <geometry id=\"g\">\n    <geometry/>\n  </geometry>\n</library_geometries>");
}

// Covers which input attributes are written and which are dropped. The arguments after the URI are
// the offset and then the set; an input built without them shows neither attribute.
TEST_F(ElementWriters, InputsAndInputElements) {
    const std::string text = written([](StreamWriter& w) {
        VerticesElement vertices(w);
        vertices.setNodeId("box-vertices");
        InputList& inputs = vertices.getInputList();
        inputs.push_back(Input(InputSemantic::POSITION, URI("#box-positions")));
        // Zero is a real offset and a real set here, so both attributes are expected. Leaving one
        // out takes a negative number or no argument.
        inputs.push_back(Input(InputSemantic::TEXCOORD, URI("#map"), 0, 0));
        // Three rules in one record: code 4 has no name, so the semantic attribute disappears; the
        // empty URI still produces source=""; and offset -1 is dropped while set 3 is kept.
        inputs.push_back(Input(4, URI(), -1, 3));
        // The mirror case: offset 2 is kept and set -5 is dropped, so every negative number tried
        // here counts as absent, not just -1. The ampersand in the URI must come out escaped.
        inputs.push_back(Input(8, URI("#a&b"), 2, -5));
        // Codes 21, 24 and -1 are a gap inside the name table, the first code past its end and one
        // below its start. Each loses only the semantic attribute; the input itself is still
        // written.
        inputs.push_back(Input(21, URI("#c")));
        inputs.push_back(Input(24, URI("#d")));
        inputs.push_back(Input(-1, URI("#e")));
        vertices.add();
        // Without inputs the element collapses to a single self-closed tag, yet it is still
        // written.
        JointsElement joints(w);
        joints.add();
    });
    EXPECT_EQ(text, R"(
<vertices id="box-vertices">
  <input semantic="POSITION" source="#box-positions"/>
  <input semantic="TEXCOORD" source="#map" offset="0" set="0"/>
  <input source="" set="3"/>
  <input source="#a&amp;b" offset="2"/>
  <input source="#c"/>
  <input source="#d"/>
  <input source="#e"/>
</vertices>
<joints/>)");
}

TEST_F(ElementWriters, InputSemanticNames) {
    // The position in the array is the semantic code. Codes 4, 8 and 21 have no name and are
    // expected as empty strings, so inserting or removing an entry shifts every later code.
    const char* names[24] = {"BINORMAL",     "INV_BIND_MATRIX", "COLOR",        "CONTINUITY",  "",
                             "INPUT",        "IN_TANGENT",      "INTERPOLATION", "",           "JOINT",
                             "LINEAR_STEPS", "MORPH_TARGET",    "MORPH_WEIGHT", "NORMAL",      "OUTPUT",
                             "OUT_TANGENT",  "POSITION",        "TANGENT",      "TEXBINORMAL", "TEXCOORD",
                             "TEXTANGENT",   "",                "VERTEX",       "WEIGHT"};
    // The streamed code shows which of the 24 entries failed, since the loop reports them all from
    // one line.
    for (int code = 0; code < 24; ++code) EXPECT_EQ(getInputSemanticName(code), names[code]) << code;
    EXPECT_EQ(getInputSemanticName(24), "");
    EXPECT_EQ(getInputSemanticName(-1), "");
}

// Each source follows the same order: set ids, count and stride, open the array, append the
// values, close the array element, write the accessor, close the source. Accessor and source end
// are written at the call, so swapping steps would change the nesting.
TEST_F(ElementWriters, SourcesWithAccessors) {
    const std::string text = written([](StreamWriter& w) {
        ArraySource positions(w, ArraySource::FLOAT_SOURCE);
        positions.setId("box-positions");
        positions.setArrayId("box-positions-array");
        // The array's own count is derived as accessor count times stride, here 2 * 3 = 6, while
        // the accessor repeats 2 and 3 separately. That is why both are set before openArray.
        positions.setAccessorCount(2);
        positions.setAccessorStride(3);
        // The third name is empty on purpose: its param element must still appear, with the type
        // but without a name attribute, so the accessor keeps three params for a stride of 3.
        positions.getParameterNameList() = {"X", "Y", ""};
        positions.openArray();
        // Appends 0.5, 1, 1.5, 2, 2.5 and 3, which are the six values the array count announces.
        // Whole numbers are expected without a decimal point.
        for (int i = 1; i <= 6; ++i) w.appendValues(static_cast<double>(i) / 2);
        w.closeElement();
        positions.writeAccessor();
        positions.closeSource();

        // The accessor count is left unset and must default to 0, giving an array count of 0 * 16
        // = 0 and a self-closed array. Matrices share float_array with plain floats and differ in
        // the param type, float4x4.
        ArraySource empty(w, ArraySource::MATRIX_SOURCE);
        empty.setId("poses");
        empty.setNodeName("bind poses");
        empty.setArrayId("poses-array");
        empty.setAccessorStride(16);
        empty.getParameterNameList().push_back("TRANSFORM");
        empty.openArray();
        w.closeElement();
        empty.writeAccessor();
        empty.closeSource();

        // No source id is set, so the source tag carries no attribute, while the accessor still
        // refers to the array id as #n. The count is 2 * 1 = 2 and the two strings are joined by
        // one space.
        ArraySource names(w, ArraySource::NAME_SOURCE);
        names.setArrayId("n");
        names.setAccessorCount(2);
        names.setAccessorStride(1);
        names.getParameterNameList().push_back("INTERPOLATION");
        names.openArray();
        w.appendValues(std::string("LINEAR"));
        w.appendValues(std::string("STEP"));
        w.closeElement();
        names.writeAccessor();
        names.closeSource();
        // The temporaries are built on the live writer, but construction alone must write nothing:
        // the expected text has no trace of them.
        EXPECT_EQ(ArraySource(w, ArraySource::IDREF_SOURCE).getArrayElementName(), "IDREF_array");
        EXPECT_EQ(ArraySource(w, ArraySource::IDREF_SOURCE).getParameterTypeName(), "IDREF");
    });
    EXPECT_EQ(text, R"(
<source id="box-positions">
  <float_array id="box-positions-array" count="6">0.5 1 1.5 2 2.5 3</float_array>
  <technique_common>
    <accessor source="#box-positions-array" count="2" stride="3">
      <param name="X" type="float"/>
      <param name="Y" type="float"/>
      <param type="float"/>
    </accessor>
  </technique_common>
</source>
<source id="poses" name="bind poses">
  <float_array id="poses-array" count="0"/>
  <technique_common>
    <accessor source="#poses-array" count="0" stride="16">
      <param name="TRANSFORM" type="float4x4"/>
    </accessor>
  </technique_common>
</source>
<source>
  <Name_array id="n" count="2">LINEAR STEP</Name_array>
  <technique_common>
    <accessor source="#n" count="2" stride="1">
      <param name="INTERPOLATION" type="name"/>
    </accessor>
  </technique_common>
</source>)");
}

// Parameters are added in a scrambled order so that the expected text proves the sorting. The
// profile with the empty name comes first and is written without a profile attribute.
TEST_F(ElementWriters, ExtraStoreInByteOrderFirstValueWins) {
    BaseExtraTechnique store;
    // An empty store must not even produce an empty extra element.
    EXPECT_EQ(written([&](StreamWriter& w) { store.addExtraTechniques(w); }), "");

    store.addExtraTechniqueParameter("Vellanor", "primary_visibility", true);
    // Pairs with the next call: the same profile and name are added again with true and no sid.
    // The expected line keeps both the value 0 and the sid cs, so a duplicate changes neither part
    // of the first entry.
    store.addExtraTechniqueParameter("Vellanor", "cast_shadows", false, "cs");
    store.addExtraTechniqueParameter("Vellanor", "cast_shadows", true);  // keeps the first
    store.addExtraTechniqueParameter("Vellanor", "user_properties", "a&b");
    store.addExtraTechniqueParameter("Vellanor", "empty", "");
    store.addExtraTechniqueParameter("Vellanor3dsMax", "target_distance", 2.5f);
    // Byte order puts upper case before lower case: Z is 90 and a is 97, so Zeta precedes alpha. A
    // sort that ignores case would reverse them.
    store.addExtraTechniqueParameter("Vellanor3dsMax", "Zeta", int32_t{-3});
    // A magnitude this small is expected to print as 0, not in exponent form.
    store.addExtraTechniqueParameter("Vellanor3dsMax", "alpha", 1e-9f);
    // Child parameters sit in an element of their own, and those elements follow all direct
    // parameters of the profile. So depth_of_field comes after target_distance although d sorts
    // before t; among themselves the child elements are sorted again.
    store.addExtraTechniqueChildParameter("Vellanor3dsMax", "motion_blur", "duration", 0.5f, "d");
    store.addExtraTechniqueChildParameter("Vellanor3dsMax", "depth_of_field", "on", true);
    store.addExtraTechniqueParameter("", "P", int32_t{1});
    // Writing the same store twice on one writer must give two equal extra elements side by side,
    // which is why the expected text is the single block joined to itself.
    const std::string text = written([&](StreamWriter& w) {
        store.addExtraTechniques(w);
        store.addExtraTechniques(w);  // the store is not consumed
    });
    const std::string once = R"(
<extra>
  <technique>
    <P>1</P>
  </technique>
  <technique profile="Vellanor">
    <cast_shadows sid="cs">0</cast_shadows>
    <empty/>
    <primary_visibility>1</primary_visibility>
    <user_properties>a&amp;b</user_properties>
  </technique>
  <technique profile="Vellanor3dsMax">
    <Zeta>-3</Zeta>
    <alpha>0</alpha>
    <target_distance>2.5</target_distance>
    <depth_of_field>
      <on>1</on>
    </depth_of_field>
    <motion_blur>
      <duration sid="d">0.5</duration>
    </motion_blur>
  </technique>
</extra>)";
    EXPECT_EQ(text, once + once);
}

TEST_F(ElementWriters, ExtraElementAttributes) {
    // writeExtraElement leaves its element open for content, so closeElement is needed before the
    // second call; without it the second extra would nest in the first. The second one is left
    // open here and is still expected closed in the text.
    EXPECT_EQ(written([](StreamWriter& w) {
                  writeExtraElement(w, "e1", "n", "t");
                  w.closeElement();
                  writeExtraElement(w);
              }),
              "\n<extra id=\"e1\" name=\"n\" type=\"t\"/>\n<extra/>");
}

// ---- asset

std::time_t fixedClock() { return 1394154302; }  // 2014-03-07T01:05:02 UTC

// Makes the created and modified times predictable: the clock returns one fixed instant and the
// process time zone is set to UTC, so the expected text does not depend on where or when the tests
// run.
class AssetTest : public ElementWriters {
protected:
    // The base set-up runs first, then the environment is changed. TZ has to be set before the
    // tests build an Asset, because the expected timestamps are the UTC reading of the fixed
    // clock.
    void SetUp() override {
        ElementWriters::SetUp();
#ifdef _WIN32
        _putenv_s("TZ", "UTC");
        _tzset();
#else
        // The final 1 replaces a TZ value that is already set, and tzset makes the C library read
        // the variable again. Without either step a machine in another zone could produce a
        // different hour.
        setenv("TZ", "UTC", 1);
        tzset();
#endif
        Asset::setClock(&fixedClock);
    }
    // Takes the fixed clock out again so that it does not stay installed for tests that run later
    // in the same process.
    void TearDown() override { Asset::setClock(nullptr); }
};

// The tm fields count years from 1900 and months from 0, so 114 and 2 stand for 2014-03. The first
// case fills day, hour, minute and second with one-digit numbers to check the padding.
TEST_F(AssetTest, TimestampIsZeroPadded) {
    std::tm time{};
    time.tm_year = 114;
    time.tm_mon = 2;
    time.tm_mday = 1;
    time.tm_hour = 4;
    time.tm_min = 5;
    time.tm_sec = 9;
    EXPECT_EQ(Asset::formatTimestamp(time), "2014-03-01T04:05:09");
    // 8100 + 1900 gives 10000, so the year must grow to five digits and neither be cut to four nor
    // overrun a buffer sized for four. Month 11 is written as 12.
    time.tm_year = 8100;  // a year of five digits
    time.tm_mon = 11;
    time.tm_mday = 31;
    time.tm_hour = 23;
    time.tm_min = 59;
    time.tm_sec = 59;
    EXPECT_EQ(Asset::formatTimestamp(time), "10000-12-31T23:59:59");
}

TEST_F(AssetTest, WithoutContributor) {
    const std::string text = written([](StreamWriter& w) {
        Asset asset(w);
        // An empty unit name drops the name attribute but not the unit element, and 1.0 prints as
        // 1. Since no contributor field is set, the whole contributor element must be missing; the
        // up axis falls back to Z_UP.
        asset.setUnit("", 1.0);
        asset.add();
    });
    EXPECT_EQ(text, R"(
<asset>
  <created>2014-03-07T01:05:02</created>
  <modified>2014-03-07T01:05:02</modified>
  <unit meter="1"/>
  <up_axis>Z_UP</up_axis>
</asset>)");
}

// The place of each element is fixed by the writer, not by the order of the setters: created and
// modified are mixed in among keywords and revision, although no setter is called for them.
TEST_F(AssetTest, AllFieldsEscapedInSchemaOrder) {
    const std::string text = written([](StreamWriter& w) {
        Asset asset(w);
        // Author text is free input, so the ampersand and both angle brackets must be escaped in
        // the element content.
        asset.setAuthor("R&D <team>");
        asset.setAuthoringTool("tool");
        asset.setComments("c");
        asset.setCopyright("(c)");
        asset.setSourceData("file:///C:/scene.max");
        asset.setKeywords("k");
        asset.setRevision("r");
        asset.setSubject("s");
        asset.setTitle("t");
        asset.setUnit("inch", 0.0254);
        asset.setUpAxisType(Asset::Y_UP);
        asset.add();
        // One filled field is enough to bring the contributor element back, and it then holds just
        // that field.
        Asset onlyComments(w);
        onlyComments.setComments("only");
        // 1e-300 is expected to print as 0, which shows that number output uses no exponent form
        // even for a unit factor.
        onlyComments.setUnit("meter", 1e-300);
        onlyComments.setUpAxisType(Asset::X_UP);
        onlyComments.add();
    });
    EXPECT_EQ(text, R"(
<asset>
  <contributor>
    <author>R&amp;D &lt;team&gt;</author>
    <authoring_tool>tool</authoring_tool>
    <comments>c</comments>
    <copyright>(c)</copyright>
    <source_data>file:///C:/scene.max</source_data>
  </contributor>
  <created>2014-03-07T01:05:02</created>
  <keywords>k</keywords>
  <modified>2014-03-07T01:05:02</modified>
  <revision>r</revision>
  <subject>s</subject>
  <title>t</title>
  <unit name="inch" meter="0.0254"/>
  <up_axis>Y_UP</up_axis>
</asset>
<asset>
  <contributor>
    <comments>only</comments>
  </contributor>
  <created>2014-03-07T01:05:02</created>
  <modified>2014-03-07T01:05:02</modified>
  <unit name="meter" meter="0"/>
  <up_axis>X_UP</up_axis>
</asset>)");
}

TEST_F(AssetTest, UpAxisCodes) {
    // Codes 1 and 2 select X and Y. Code 0 and the two codes outside the range, 3 and 7, must all
    // fall back to Z_UP and not yield an empty element.
    const std::pair<int32_t, const char*> cases[] = {{0, "Z_UP"}, {1, "X_UP"}, {2, "Y_UP"}, {3, "Z_UP"}, {7, "Z_UP"}};
    for (const auto& [code, axis] : cases) {
        // The init capture copies the code into the lambda, because C++17 does not let a lambda
        // capture a structured binding by its plain name.
        const std::string text = written([code = code](StreamWriter& w) {
            Asset asset(w);
            asset.setUpAxisType(code);
            asset.add();
        });
        // Looks for the axis element alone, so that changes elsewhere in the asset block do not
        // break this test.
        EXPECT_NE(text.find(std::string("<up_axis>") + axis + "</up_axis>"), std::string::npos) << code;
    }
}

// ---- geometry

TEST_F(ElementWriters, MeshWithPolylistAndTriangles) {
    // Walks a library through two kinds of geometry content. The objects share nothing but the
    // stream writer, so nesting depends purely on the order of the open and close calls.
    const std::string text = written([](StreamWriter& w) {
        LibraryGeometries library(w);
        library.openGeometry("geom-box", "box");
        library.openMesh();
        VerticesElement vertices(w);
        vertices.setNodeId("geom-box-vertices");
        vertices.getInputList().push_back(Input(InputSemantic::POSITION, URI("#geom-box-positions")));
        vertices.add();

        Polylist polylist(w);
        polylist.setMaterial("mat");
        polylist.setCount(3);
        polylist.getInputList().push_back(Input(InputSemantic::VERTEX, URI("#geom-box-vertices"), 0));
        polylist.getInputList().push_back(Input(InputSemantic::NORMAL, URI("#geom-box-normals"), 1));
        // Three polygons, matching the count of 3 set above. The expected text has a space after
        // every count, including the last, unlike values sent through appendValues.
        polylist.getVCountList() = {3, 4, 3};
        polylist.openPrimitive();
        // The indices go straight to the writer, into the p element that openPrimitive opened
        // after the inputs and the vcount. The four values are taken as given and are not compared
        // with the polygon sizes.
        for (uint32_t i = 0; i < 4; ++i) w.appendValues(i);
        polylist.closePrimitive();

        Triangles triangles(w);  // no material, count 0, never a vcount
        // With no argument openPrimitive opens p even though nothing follows, so an empty p
        // element is expected inside the triangles.
        triangles.openPrimitive();
        triangles.closePrimitive();

        // Passing false suppresses the p element, and an empty count list writes no vcount, so all
        // that is left is the self-closed polylist with its default count of 0.
        Polylist noVcount(w);
        noVcount.openPrimitive(false);
        noVcount.closePrimitive();
        library.closeMesh();
        library.closeGeometry();

        library.openGeometry("geom-line");
        // The flag becomes the closed attribute: 0 here and 1 for the ring below. It is written in
        // both cases, not dropped when false.
        library.openSpline(false);
        ControlVertices controlVertices(w);
        controlVertices.getInputList().push_back(Input(InputSemantic::POSITION, URI("#p")));
        controlVertices.add();
        library.closeSpline();
        library.closeGeometry();
        library.openGeometry("geom-ring");
        library.openSpline(true);
        // The ring's spline and geometry are still open at this point; closing the library has to
        // close them too, innermost first.
        library.closeLibrary();
    });
    EXPECT_EQ(text, R"(
<library_geometries>
  <geometry id="geom-box" name="box">
    <mesh>
      <vertices id="geom-box-vertices">
        <input semantic="POSITION" source="#geom-box-positions"/>
      </vertices>
      <polylist material="mat" count="3">
        <input semantic="VERTEX" source="#geom-box-vertices" offset="0"/>
        <input semantic="NORMAL" source="#geom-box-normals" offset="1"/>
        <vcount>3 4 3 </vcount>
        <p>0 1 2 3</p>
      </polylist>
      <triangles count="0">
        <p/>
      </triangles>
      <polylist count="0"/>
    </mesh>
  </geometry>
  <geometry id="geom-line">
    <spline closed="0">
      <control_vertices>
        <input semantic="POSITION" source="#p"/>
      </control_vertices>
    </spline>
  </geometry>
  <geometry id="geom-ring">
    <spline closed="1"/>
  </geometry>
</library_geometries>)");
}

// ---- nodes, instances, scenes

TEST_F(ElementWriters, NodesTransformsAndInstances) {
    // Capturing has to begin before the nodes are written, because two of them report a problem on
    // stderr and the messages are compared at the end.
    testing::internal::CaptureStderr();
    const std::string text = written([](StreamWriter& w) {
        LibraryVisualScenes library(w);
        library.openVisualScene("MaxScene");
        // The node stays open from start to end, and everything written between the two becomes
        // its content. Transformations therefore go after start and keep the order of the calls.
        Node root(w);
        root.setType(Node::NODE);
        root.start();
        root.addTranslate("translation", 1, 2, 3);
        // The empty sid is dropped from the tag. The four numbers are the axis 0 0 1 followed by
        // the angle of 90 degrees.
        root.addRotate(EMPTY_TEXT, 0, 0, 1, 90);
        root.addMatrix("matrix", IDENTITY);
        root.addScale("scale", 1, 1, 0.5);

        // Nothing links this node to the root: it becomes a child simply because it is started on
        // the same writer while the root is open. Ending the root first would close this one with
        // it.
        Node joint(w);
        joint.setType(Node::JOINT);
        joint.setNodeId("node-bone");
        joint.setNodeName("bone");
        joint.setNodeSid("joint0");
        joint.start();
        // No material was added to the binding, so bind_material is left out and the instance is a
        // single tag.
        InstanceGeometry geometry(w, URI("#geom-box"));
        geometry.add();
        // Extras are collected in the node and written by end, which is why they follow the
        // geometry instance in the text. Added after end, they would miss the output.
        joint.addExtraTechniqueParameter("Vellanor", "cast_shadows", true);
        joint.end();

        // The type keeps its default of 0, so the node is written without a type attribute and a
        // message about the type goes to stderr.
        Node untyped(w);
        untyped.start();
        InstanceElement(w, URI("#cam-camera")).add(Pelto::PEL_ELEMENT_INSTANCE_CAMERA);
        InstanceElement(w, URI("#l-light")).add(Pelto::PEL_ELEMENT_INSTANCE_LIGHT);
        w.openElement(Pelto::PEL_ELEMENT_NODE);  // left open: end closes it too
        untyped.end();

        // An instance node without a URL is still written, as a bare tag, and reports the missing
        // URL on stderr. Its type is also 0, but the expected messages hold one type complaint,
        // the one from the untyped node.
        Node missingUrl(w);
        missingUrl.setIsInstanceNode(true);
        missingUrl.start();
        missingUrl.end();
        Node instance(w);
        instance.setIsInstanceNode(true);
        // The %20 must arrive unchanged in the attribute: the URI is neither decoded nor escaped a
        // second time.
        instance.setNodeURL(URI("file:///C:/x%20ref/a.dae#node-a"));
        instance.start();
        instance.end();
        root.end();
        library.closeVisualScene();
        library.closeLibrary();
        Scene(w, URI("#MaxScene")).add();
    });
    // The two messages run together because neither ends in a line break. Their order follows the
    // order in which the nodes are started.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Not a valid node type: 0No node URL for the instance node!");
    EXPECT_EQ(text, R"(
<library_visual_scenes>
  <visual_scene id="MaxScene">
    <node type="NODE">
      <translate sid="translation">1 2 3</translate>
      <rotate>0 0 1 90</rotate>
      <matrix sid="matrix">1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1</matrix>
      <scale sid="scale">1 1 0.5</scale>
      <node id="node-bone" name="bone" sid="joint0" type="JOINT">
        <instance_geometry url="#geom-box"/>
        <extra>
          <technique profile="Vellanor">
            <cast_shadows>1</cast_shadows>
          </technique>
        </extra>
      </node>
      <node>
        <instance_camera url="#cam-camera"/>
        <instance_light url="#l-light"/>
        <node/>
      </node>
      <instance_node/>
      <instance_node url="file:///C:/x%20ref/a.dae#node-a"/>
    </node>
  </visual_scene>
</library_visual_scenes>
<scene>
  <instance_visual_scene url="#MaxScene"/>
</scene>)");
}

TEST_F(ElementWriters, MaterialBindingsAndSkeletons) {
    const std::string text = written([](StreamWriter& w) {
        InstanceController controller(w, URI("#geom-body-skin1"));
        // Skeleton roots are written as element text, not as attributes, and come before the
        // material binding. The second one checks that an ampersand is escaped there too.
        controller.skeletonList().push_back(URI("#node-hip"));
        controller.skeletonList().push_back(URI("#a&b"));
        InstanceMaterial material("ColorMaterial", URI("#ColorMaterial-material"));
        // The vertex inputs have to be added before the record is pushed into the list below,
        // since the list stores a copy and later changes to this object would not reach it.
        material.bindVertexInputs.push_back(BindVertexInput{"CHANNEL1", "TEXCOORD", 0});
        // Empty strings drop their attributes, but input_set is written even when it is -1. This
        // differs from the set of a plain input, which is dropped when negative.
        material.bindVertexInputs.push_back(BindVertexInput{"", "", -1});
        controller.getBindMaterial().getInstanceMaterialList().push_back(material);
        // An empty symbol is dropped while an empty target is kept as target="", so the element
        // never loses its target attribute.
        controller.getBindMaterial().getInstanceMaterialList().push_back(InstanceMaterial("", URI()));
        controller.add();
    });
    EXPECT_EQ(text, R"(
<instance_controller url="#geom-body-skin1">
  <skeleton>#node-hip</skeleton>
  <skeleton>#a&amp;b</skeleton>
  <bind_material>
    <technique_common>
      <instance_material symbol="ColorMaterial" target="#ColorMaterial-material">
        <bind_vertex_input semantic="CHANNEL1" input_semantic="TEXCOORD" input_set="0"/>
        <bind_vertex_input input_set="-1"/>
      </instance_material>
      <instance_material target=""/>
    </technique_common>
  </bind_material>
</instance_controller>)");
}

// ---- controllers

TEST_F(ElementWriters, SkinAndMorphControllers) {
    const std::string text = written([](StreamWriter& w) {
        LibraryControllers library(w);
        library.openController("geom-body-skin1");
        // Like the target of a material, the source of a skin is written even when the URI is
        // empty.
        library.openSkin(URI());
        library.addBindShapeMatrix(IDENTITY);
        JointsElement joints(w);
        joints.getInputList().push_back(Input(InputSemantic::JOINT, URI("#j")));
        joints.getInputList().push_back(Input(InputSemantic::INV_BIND_MATRIX, URI("#p")));
        joints.add();
        VertexWeightsElement weights(w);
        weights.setCount(3);
        weights.getInputList().push_back(Input(InputSemantic::JOINT, URI("#j"), 0));
        weights.getInputList().push_back(Input(InputSemantic::WEIGHT, URI("#w"), 1));
        // False keeps the writer from opening a p element, because vertex weights need vcount and
        // v instead. The test opens these two itself after the inputs.
        weights.openPrimitive(false);
        w.openElement(Pelto::PEL_ELEMENT_VCOUNT);
        // Three vertices with 1, 0 and 2 influences make 3 influences in all. Each takes one index
        // per offset, joint and weight, so the v element below holds 3 * 2 = 6 numbers. A vertex
        // without influence still needs its 0.
        for (const int32_t count : {1, 0, 2}) w.appendValues(count);
        w.closeElement();
        w.openElement(Pelto::PEL_ELEMENT_V);
        for (const int32_t index : {0, 0, 0, 1, 1, 2}) w.appendValues(index);
        // The v element was not closed by hand; closePrimitive has to close it together with
        // vertex_weights, so that closeSkin finds the right element.
        weights.closePrimitive();
        library.closeSkin();
        library.closeController();
        library.openController("geom-head-morph1", "head");
        library.openMorph(URI("#geom-head"), LibraryControllers::METHOD_NORMALIZED);
        TargetsElement targets(w);
        targets.getInputList().push_back(Input(InputSemantic::MORPH_TARGET, URI("#t")));
        targets.getInputList().push_back(Input(InputSemantic::MORPH_WEIGHT, URI("#mw")));
        targets.add();
        library.closeMorph();
        library.closeController();
        library.openController("c");
        // An empty method leaves the attribute out. The morph and its controller are then left
        // open for closeLibrary to finish.
        library.openMorph(URI("#g"), EMPTY_TEXT);
        library.closeLibrary();
    });
    EXPECT_EQ(text, R"(
<library_controllers>
  <controller id="geom-body-skin1">
    <skin source="">
      <bind_shape_matrix>1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1</bind_shape_matrix>
      <joints>
        <input semantic="JOINT" source="#j"/>
        <input semantic="INV_BIND_MATRIX" source="#p"/>
      </joints>
      <vertex_weights count="3">
        <input semantic="JOINT" source="#j" offset="0"/>
        <input semantic="WEIGHT" source="#w" offset="1"/>
        <vcount>1 0 2</vcount>
        <v>0 0 0 1 1 2</v>
      </vertex_weights>
    </skin>
  </controller>
  <controller id="geom-head-morph1" name="head">
    <morph source="#geom-head" method="NORMALIZED">
      <targets>
        <input semantic="MORPH_TARGET" source="#t"/>
        <input semantic="MORPH_WEIGHT" source="#mw"/>
      </targets>
    </morph>
  </controller>
  <controller id="c">
    <morph source="#g"/>
  </controller>
</library_controllers>)");
}

// ---- animations

TEST_F(ElementWriters, AnimationSamplersAndChannels) {
    const std::string text = written([](StreamWriter& w) {
        LibraryAnimations library(w);
        // Opened without id or name, so the tag has no attributes. It is kept open, which makes
        // the animation opened further down its child and not its sibling.
        library.openAnimation();
        AnimationSampler sampler(w, "node-box_translation.X-sampler");
        sampler.addInput(InputSemantic::INPUT, URI("#in"));
        sampler.addInput(InputSemantic::OUTPUT, URI("#out"));
        sampler.add();
        // The source is a URL made of # and the sampler's id, so the two strings must be kept in
        // step when either is changed. The empty target of the next channel drops that attribute.
        AnimationChannel(w, URI("#node-box_translation.X-sampler"), "node-box/translation.X").add();
        AnimationChannel(w, URI("#s"), EMPTY_TEXT).add();
        library.openAnimation("inner", "n");
        library.closeLibrary();
    });
    EXPECT_EQ(text, R"(
<library_animations>
  <animation>
    <sampler id="node-box_translation.X-sampler">
      <input semantic="INPUT" source="#in"/>
      <input semantic="OUTPUT" source="#out"/>
    </sampler>
    <channel source="#node-box_translation.X-sampler" target="node-box/translation.X"/>
    <channel source="#s"/>
    <animation id="inner" name="n"/>
  </animation>
</library_animations>)");
}

TEST_F(ElementWriters, InterpolationNames) {
    // The array position is the interpolation code, from 0 to 5. The codes just outside, 6 and -1,
    // must give an empty name.
    const char* names[] = {"LINEAR", "BEZIER", "CARDINAL", "HERMITE", "BSPLINE", "STEP"};
    for (int code = 0; code < 6; ++code) EXPECT_EQ(LibraryAnimations::getInterpolationTypeName(code), names[code]);
    EXPECT_EQ(LibraryAnimations::getInterpolationTypeName(6), "");
    EXPECT_EQ(LibraryAnimations::getInterpolationTypeName(-1), "");
}

// ---- samplers and parameters

TEST_F(ElementWriters, SamplerDefaultsByType) {
    const std::string text = written([](StreamWriter& w) {
        // The arguments are the type, the sampler sid and the surface sid. addNewParams writes the
        // surface parameter first and then the sampler parameter, whose source repeats the surface
        // sid.
        Sampler plain(Sampler::SAMPLER_TYPE_2D, "wood-sampler", "wood-surface");
        plain.setImageId("wood");
        plain.addNewParams(w);
        // Writes the inner settings alone, with no parameter, sampler tag or source around them.
        // The 1D and DEPTH samplers are expected to write mipmap_maxlevel at its default of 0,
        // while the 2D sampler above leaves it out.
        Sampler(Sampler::SAMPLER_TYPE_1D, "s1", "f1").addSamplerBody(w);
        Sampler(Sampler::SAMPLER_TYPE_DEPTH, "s6", "f6").addSamplerWithSource(w, "f6");
        // This kind has no surface type name, so the surface has no type attribute, and the
        // sampler element itself stays empty: neither a source nor a mipmap level is written.
        Sampler(Sampler::SAMPLER_TYPE_STATE, "s7", "f7").addNewParams(w);
    });
    EXPECT_EQ(text, R"(
<newparam sid="wood-surface">
  <surface type="2D">
    <init_from>wood</init_from>
  </surface>
</newparam>
<newparam sid="wood-sampler">
  <sampler2D>
    <source>wood-surface</source>
  </sampler2D>
</newparam>
<mipmap_maxlevel>0</mipmap_maxlevel>
<samplerDEPTH>
  <source>f6</source>
  <mipmap_maxlevel>0</mipmap_maxlevel>
</samplerDEPTH>
<newparam sid="f7">
  <surface>
    <init_from/>
  </surface>
</newparam>
<newparam sid="s7">
  <sampler_state/>
</newparam>)");
}

TEST_F(ElementWriters, SamplerSettingsAndAnnotations) {
    const float floats[] = {1.0f, 0.5f};
    const int32_t ints[] = {-1, 2};
    const bool bools[] = {true, false};
    // Each record gives a name, a value type, the data, the number of values and the kind of data.
    // An empty name drops the attribute, and a value count of 0, used in the second list, leaves
    // an empty value element.
    const std::vector<Annotation> surfaceAnnotations = {
        Annotation{"ResourceName", ValueType::STRING, "a.dds", 1, Annotation::TEXT},
        Annotation{"", ValueType::FLOAT2, floats, 2, Annotation::FLOATS},
    };
    const std::vector<Annotation> samplerAnnotations = {
        Annotation{"i", ValueType::INT2, ints, 2, Annotation::INTS},
        Annotation{"b", ValueType::BOOL2, bools, 2, Annotation::BOOLS},
        Annotation{"none", ValueType::FLOAT, floats, 0, Annotation::FLOATS},
    };
    const std::string text = written([&](StreamWriter& w) {
        // The empty sampler sid leaves its newparam without an attribute. The surface sid is used
        // twice, as an attribute and as source text, and must be escaped in both places.
        Sampler sampler(Sampler::SAMPLER_TYPE_CUBE, EMPTY_TEXT, "s&f");
        sampler.setWrapS(Sampler::WRAP_MODE_MIRROR);
        // WRAP is expected to be left out of the text, whereas the unknown code 9 on the next line
        // still writes wrap_p, with empty content.
        sampler.setWrapT(Sampler::WRAP_MODE_WRAP);
        sampler.setWrapP(9);
        sampler.setMinFilter(Sampler::FILTER_LINEAR);
        // A filter of NONE writes no element, so magfilter is missing between minfilter and
        // mipfilter.
        sampler.setMagFilter(Sampler::FILTER_NONE);
        sampler.setMipFilter(Sampler::FILTER_LINEAR_MIPMAP_LINEAR);
        sampler.setBorderColor(0, 0.5, 1, 1);
        sampler.setMipmapMaxlevel(8);
        sampler.setMipmapBias(-0.5f);
        // Stored once but written twice: the extra appears in the surface and again in the
        // sampler.
        sampler.addExtraTechniqueParameter("Vellanor3dsMax", "tiling", int32_t{2});
        // The first list belongs to the surface parameter and the second to the sampler parameter.
        // In both, the annotations come before the surface or sampler element.
        sampler.addNewParams(w, &surfaceAnnotations, &samplerAnnotations);
    });
    EXPECT_EQ(text, R"(
<newparam sid="s&amp;f">
  <annotate name="ResourceName">
    <string>a.dds</string>
  </annotate>
  <annotate>
    <float2>1 0.5</float2>
  </annotate>
  <surface type="CUBE">
    <init_from/>
    <extra>
      <technique profile="Vellanor3dsMax">
        <tiling>2</tiling>
      </technique>
    </extra>
  </surface>
</newparam>
<newparam>
  <annotate name="i">
    <int2>-1 2</int2>
  </annotate>
  <annotate name="b">
    <bool2>1 0</bool2>
  </annotate>
  <annotate name="none">
    <float/>
  </annotate>
  <samplerCUBE>
    <source>s&amp;f</source>
    <wrap_s>MIRROR</wrap_s>
    <wrap_p></wrap_p>
    <minfilter>LINEAR</minfilter>
    <mipfilter>LINEAR_MIPMAP_LINEAR</mipfilter>
    <border_color>0 0.5 1 1</border_color>
    <mipmap_maxlevel>8</mipmap_maxlevel>
    <mipmap_bias>-0.5</mipmap_bias>
    <extra>
      <technique profile="Vellanor3dsMax">
        <tiling>2</tiling>
      </technique>
    </extra>
  </samplerCUBE>
</newparam>)");
}

TEST_F(ElementWriters, AnnotationRecordCarriesItsWriter) {
    const int32_t three[] = {3};
    const std::string text = written([&](StreamWriter& w) {
        // The last field carries the writer, so this form needs no writer argument. The record
        // after it leaves that field at its default and must be skipped without failing.
        writeAnnotation(Annotation{"n", ValueType::INT, three, 1, Annotation::INTS, &w});
        writeAnnotation(Annotation{"lost", ValueType::INT, three, 1, Annotation::INTS});  // no writer: nothing
    });
    EXPECT_EQ(text, "\n<annotate name=\"n\">\n  <int>3</int>\n</annotate>");
}

TEST_F(ElementWriters, SamplerAndValueTypeNames) {
    // The two tables share their codes but have different gaps: code 0 has a surface name,
    // UNTYPED, but no sampler name, and code 7 is the reverse. That is why a state sampler's
    // surface is written without a type.
    const char* samplers[] = {"", "sampler1D", "sampler2D", "sampler3D", "samplerCUBE", "samplerRECT",
                              "samplerDEPTH", "sampler_state"};
    const char* surfaces[] = {"UNTYPED", "1D", "2D", "3D", "CUBE", "RECT", "DEPTH", ""};
    for (int code = 0; code < 8; ++code) {
        EXPECT_EQ(Sampler::getSamplerTypeName(code), samplers[code]);
        EXPECT_EQ(Sampler::getSurfaceTypeName(code), surfaces[code]);
    }
    // Filter codes run from 1 to 7; 0 and 8 are the empty names on either side of that range.
    const char* filters[] = {"", "NONE", "NEAREST", "LINEAR", "NEAREST_MIPMAP_NEAREST", "LINEAR_MIPMAP_NEAREST",
                             "NEAREST_MIPMAP_LINEAR", "LINEAR_MIPMAP_LINEAR", ""};
    for (int code = 0; code < 9; ++code) EXPECT_EQ(Sampler::getFilterName(code), filters[code]);
    // There are 23 named value types, codes 0 to 22. The closing empty string stands for code 23,
    // the first one past the end.
    const char* values[] = {"bool",     "bool2",    "bool3",     "bool4",     "int",         "int2",
                            "int3",     "int4",     "float",     "float2",    "float3",      "float4",
                            "float2x2", "float3x3", "float4x4",  "string",    "surface",     "sampler1D",
                            "sampler2D", "sampler3D", "samplerCUBE", "samplerRECT", "samplerDEPTH", ""};
    for (int code = 0; code < 24; ++code) EXPECT_EQ(getValueTypeName(code), values[code]);
    EXPECT_EQ(getValueTypeName(-1), "");
}

// Checks the order openParam, appendParamValues, closeParam, and how the value type chosen at
// construction decides the element around the values.
TEST_F(ElementWriters, ParametersWithAndWithoutValueElement) {
    const std::string text = written([](StreamWriter& w) {
        NewParam floats(w, ValueType::FLOAT3);
        floats.openParam("Color<1>");
        const float values[] = {1.0f, 0.5f, 0.25f};
        floats.appendParamValues(std::span<const float>(values));
        floats.closeParam();
        // Without a value type the text goes directly into newparam, with no inner element.
        NewParam text(w);
        text.openParam("file");
        text.appendParamValues(std::string("a.png"));
        text.closeParam();
        NewParam flag(w, ValueType::BOOL);
        flag.openParam();
        flag.appendParamValues(true);
        flag.closeParam();
        // A setparam refers to an existing parameter, so the name passed to openParam becomes ref
        // and not sid. The two appends share one int element and are joined by a space.
        BaseParamTemplate<PeltoId::ELEMENT_SETPARAM, ValueType::INT> setparam(w);
        setparam.openParam("ref1");
        setparam.appendParamValues(int32_t{3});
        setparam.appendParamValues(int32_t{4});
        setparam.closeParam();
        // A FLOAT parameter that gets no value has no float element inside, so the value element
        // is not written by openParam but waits for the first value.
        BaseParamTemplate<PeltoId::ELEMENT_PARAM, ValueType::FLOAT> empty(w);
        empty.openParam();
        empty.closeParam();
    });
    EXPECT_EQ(text, R"(
<newparam sid="Color&lt;1&gt;">
  <float3>1 0.5 0.25</float3>
</newparam>
<newparam sid="file">a.png</newparam>
<newparam>
  <bool>1</bool>
</newparam>
<setparam ref="ref1">
  <int>3 4</int>
</setparam>
<param/>)");
}

// An export cut short leaves elements open whose writer objects are gone; the writer still closes them by name.
TEST_F(ElementWriters, ElementsOutliveTheObjectsThatOpenedThem) {
    // startDocument writes the XML declaration and the root element, which is why this expected
    // text begins with them and is indented one level deeper.
    const std::string text = written([](StreamWriter& w) {
        w.startDocument();
        LibraryGeometries library(w);
        library.openGeometry("g");
        library.openMesh();
        try {
            // Held by a pointer inside the try block so that the object is destroyed when the
            // exception leaves it, while its triangles and p elements are still open on the
            // writer.
            auto triangles = std::make_unique<Triangles>(w);
            triangles->setCount(1);
            triangles->openPrimitive();
            w.appendValues(uint32_t{0});
            // Opened inside p after a number was already written, so p holds mixed content: the
            // text 0, then the child on a new line, with the end tag of p directly behind the
            // child's.
            auto param = std::make_unique<NewParam>(w, ValueType::FLOAT);
            param->openParam("s");
            param->appendParamValues(1.5);
            // Unwinding destroys the parameter first and the triangles second. Nothing calls
            // closeParam or closePrimitive, so the end tags must come from the names the writer
            // keeps itself.
            throw std::runtime_error("cut short");
        } catch (const std::runtime_error&) {
        }
    });
    EXPECT_EQ(text, std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>") + R"(
<COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" version="1.4.1">
  <library_geometries>
    <geometry id="g">
      <mesh>
        <triangles count="1">
          <p>0
            <newparam sid="s">
              <float>1.5</float>
            </newparam></p>
        </triangles>
      </mesh>
    </geometry>
  </library_geometries>
</COLLADA>)");
}

// ---- effects

Texture woodTexture(const std::string& id = "wood") {
    Texture texture(id, "CHANNEL1");
    // The sampler sid stays empty so that the texture derives one from its id, while the surface
    // sid is built here: wood becomes wood-surface.
    Sampler sampler(Sampler::SAMPLER_TYPE_2D, EMPTY_TEXT, id + Sampler::SUFFIX_SURFACE);
    // The image id ends up in the surface's init_from; the texture id decides the sampler name.
    // Both get the same string here, which makes them look like one value.
    sampler.setImageId(id);
    texture.setSampler(sampler);
    return texture;
}

TEST_F(ElementWriters, ColorOrTextureTests) {
    // A default object is neither colour nor texture, the state in which a shading channel is left
    // out.
    EXPECT_FALSE(ColorOrTexture().isColor());
    // A colour counts when its components lie in [0, 1], with 0 and 1 themselves allowed. The 1.5
    // in the next check is enough to reject the whole colour, and so is a Color that was never
    // given components.
    EXPECT_TRUE(ColorOrTexture(Color(0, 1, 0.5, 1)).isColor());
    EXPECT_FALSE(ColorOrTexture(Color(1.5, 0, 0, 1)).isColor());
    EXPECT_FALSE(ColorOrTexture(Color()).isColor());
    // A texture needs both a non-empty id and a sampler with a type. The checks below remove one
    // of these conditions at a time.
    EXPECT_TRUE(ColorOrTexture(woodTexture()).isTexture());
    EXPECT_FALSE(ColorOrTexture(woodTexture()).isColor());
    EXPECT_FALSE(ColorOrTexture(Texture("")).isTexture());
    EXPECT_FALSE(ColorOrTexture(Texture("wood")).isTexture());  // sampler type 0
    // With no sid of its own the sampler is named after the texture id plus a suffix. A sid set on
    // the sampler, as with mine below, takes precedence.
    EXPECT_EQ(woodTexture().getSamplerSid(), "wood-sampler");
    Texture own = woodTexture();
    own.setSampler(Sampler(Sampler::SAMPLER_TYPE_2D, "mine", "s"));
    EXPECT_EQ(own.getSamplerSid(), "mine");
}

TEST_F(ElementWriters, DefaultProfileHasOnlyTheTechnique) {
    const std::string text = written([](StreamWriter& w) {
        LibraryEffects library(w);
        library.openEffect("e");
        EffectProfile profile(w);
        profile.openProfile();
        profile.addProfileElements();
        profile.closeProfile();
        // An empty technique sid leaves out the entire technique, although a shader and a diffuse
        // texture are set. The surface and sampler parameters of that texture are still written.
        EffectProfile noTechnique(w, "p1");
        noTechnique.setTechniqueSid(EMPTY_TEXT);
        noTechnique.setShaderType(EffectProfile::SHADER_PHONG);
        noTechnique.setDiffuse(ColorOrTexture(woodTexture()));
        noTechnique.openProfile();
        noTechnique.addProfileElements();
        noTechnique.closeProfile();
        // The GLES profile gets no default technique, unlike the common profile above, so its
        // extra is the sole content.
        EffectProfile gles(w);
        gles.setProfileType(EffectProfile::GLES);
        gles.getProfileExtra().addExtraTechniqueParameter("P", "x", int32_t{1});
        gles.openProfile();
        gles.addProfileElements();
        gles.closeProfile();
        library.closeEffect();
        library.closeLibrary();
    });
    EXPECT_EQ(text, R"(
<library_effects>
  <effect id="e">
    <profile_COMMON>
      <technique sid="common"/>
    </profile_COMMON>
    <profile_COMMON id="p1">
      <newparam sid="wood-surface">
        <surface type="2D">
          <init_from>wood</init_from>
        </surface>
      </newparam>
      <newparam>
        <sampler2D>
          <source>wood-surface</source>
        </sampler2D>
      </newparam>
    </profile_COMMON>
    <profile_GLES>
      <extra>
        <technique profile="P">
          <x>1</x>
        </technique>
      </extra>
    </profile_GLES>
  </effect>
</library_effects>)");
}

TEST_F(ElementWriters, ShadingChannels) {
    const std::string text = written([](StreamWriter& w) {
        // The profile is never opened, so the parameters and the technique land at the top level
        // of the fragment. addShadingTechnique writes all texture parameters first and the
        // technique after them.
        EffectProfile profile(w);
        profile.setShaderType(EffectProfile::SHADER_BLINN);
        profile.setEmission(ColorOrTexture(Color(1.5, 0, 0, 1)));  // outside [0, 1]: omitted
        profile.setAmbient(ColorOrTexture(Texture("")));            // no texture id: omitted
        // The second argument becomes the sid of the inner color element, not of the diffuse
        // channel around it.
        profile.setDiffuse(ColorOrTexture(Color(0.5, 0.5, 0.5, 1)), "diffuse");
        profile.setSpecular(ColorOrTexture(woodTexture()));
        // A negative number leaves the channel out, while the reflectivity of 0 on the next line
        // is a real value and is written. NaN, used for the index of refraction below, is left out
        // as well.
        profile.setShininess(-1);
        profile.setReflectivity(0, "r");
        // The expected text places reflective before reflectivity even though it is set
        // afterwards: the shader element has a fixed channel order.
        profile.setReflective(ColorOrTexture(woodTexture()));  // same texture id: one parameter pair
        profile.setTransparent(ColorOrTexture(Color::BLACK), "t");
        // The opaque mode is written as an attribute of transparent, so it shows up together with
        // the transparent colour set just above.
        profile.setOpaque(EffectProfile::RGB_ZERO);
        profile.setTransparency(0.25);
        profile.setIndexOfRefraction(std::numeric_limits<double>::quiet_NaN());
        Texture bump = woodTexture("bumps");
        // Profile name and child element name decide where the extra texture goes: into an extra
        // of the technique, under that profile, wrapped in an element named bump.
        bump.setProfileName("Vellanor3dsMax");
        bump.setChildElementName("bump");
        // This value belongs to the texture itself and is nested inside its texture element. The
        // float must print as 0.3, not as the longer digits it has when widened to double.
        bump.addExtraTechniqueParameter("Vellanor3dsMax", "amount", 0.3f);
        // The pairs become attributes of the bump element, and a pair with an empty value is
        // dropped.
        profile.addExtraColorOrTexture(ColorOrTexture(bump), {{"bumptype", "HEIGHTFIELD"}, {"empty", ""}});
        profile.addExtraColorOrTexture(ColorOrTexture(Color::WHITE));  // not a texture: ignored
        // Technique extras form a separate extra element after the one for textures, even though
        // both use the same profile name.
        profile.getTechniqueExtra().addExtraTechniqueParameter("Vellanor3dsMax", "faceted", false);
        profile.addShadingTechnique();
    });
    EXPECT_EQ(text, R"(
<newparam sid="wood-surface">
  <surface type="2D">
    <init_from>wood</init_from>
  </surface>
</newparam>
<newparam>
  <sampler2D>
    <source>wood-surface</source>
  </sampler2D>
</newparam>
<newparam sid="bumps-surface">
  <surface type="2D">
    <init_from>bumps</init_from>
  </surface>
</newparam>
<newparam>
  <sampler2D>
    <source>bumps-surface</source>
  </sampler2D>
</newparam>
<technique sid="common">
  <blinn>
    <diffuse>
      <color sid="diffuse">0.5 0.5 0.5 1</color>
    </diffuse>
    <specular>
      <texture texture="wood-sampler" texcoord="CHANNEL1"/>
    </specular>
    <reflective>
      <texture texture="wood-sampler" texcoord="CHANNEL1"/>
    </reflective>
    <reflectivity>
      <float sid="r">0</float>
    </reflectivity>
    <transparent opaque="RGB_ZERO">
      <color sid="t">0 0 0 1</color>
    </transparent>
    <transparency>
      <float>0.25</float>
    </transparency>
  </blinn>
  <extra>
    <technique profile="Vellanor3dsMax">
      <bump bumptype="HEIGHTFIELD">
        <texture texture="bumps-sampler" texcoord="CHANNEL1">
          <extra>
            <technique profile="Vellanor3dsMax">
              <amount>0.3</amount>
            </technique>
          </extra>
        </texture>
      </bump>
    </technique>
  </extra>
  <extra>
    <technique profile="Vellanor3dsMax">
      <faceted>0</faceted>
    </technique>
  </extra>
</technique>)");
}

TEST_F(ElementWriters, ShaderProfileCodeAndInclude) {
    const std::string text = written([](StreamWriter& w) {
        EffectProfile profile(w);
        // A shader profile gets code and include but no technique, although no technique sid was
        // cleared. Source code is element text, so its angle bracket and ampersands are escaped.
        profile.setProfileType(EffectProfile::CG);
        profile.setCode("main", "a < b && c");
        profile.setIncludeSid("my\"shader");  // a file base name: escaped like every attribute
        profile.setIncludeURI(URI("file:///C:/fx/my%22shader.fx"));
        profile.openProfile();
        profile.addProfileElements();
        profile.closeProfile();
        // With neither code nor include the profile shrinks to one self-closed tag, which is still
        // written.
        EffectProfile glsl(w);
        glsl.setProfileType(EffectProfile::GLSL);
        glsl.openProfile();
        glsl.addProfileElements();
        glsl.closeProfile();
    });
    EXPECT_EQ(text, R"(
<profile_CG>
  <code sid="main">a &lt; b &amp;&amp; c</code>
  <include sid="my&quot;shader" url="file:///C:/fx/my%22shader.fx"/>
</profile_CG>
<profile_GLSL/>)");
}

// ---- images, materials, cameras, lights

TEST_F(ElementWriters, ImagesAndMaterials) {
    const std::string text = written([](StreamWriter& w) {
        LibraryImages images(w);
        // Opened by hand, because an image writes itself to the stream writer and does not go
        // through the library object that would otherwise open the element.
        images.openLibrary();
        Image(URI("file:///C:/maps/a&b.png"), "a_b_png", "a&b").add(w);
        // An empty URI is expected as a start and an end tag with nothing between. The comparison
        // is on raw text, so the self-closed form would fail here even though it means the same in
        // XML.
        Image empty(URI(), "none");
        empty.addExtraTechniqueParameter("Vellanor3dsMax", "f", int32_t{1});
        empty.add(w);
        images.closeLibrary();
        LibraryMaterials materials(w);
        materials.openMaterial("m-material");
        // The url attribute is kept when empty, as with the other instance elements that take a
        // required reference.
        materials.addInstanceEffect(URI());
        materials.closeMaterial();
        materials.openMaterial("n-material", "n");
        materials.addInstanceEffect(URI("#n"));
        // The second material is left open deliberately; closing the library must finish it.
        materials.closeLibrary();
    });
    EXPECT_EQ(text, R"(
<library_images>
  <image id="a_b_png" name="a&amp;b">
    <init_from>file:///C:/maps/a&amp;b.png</init_from>
  </image>
  <image id="none">
    <init_from></init_from>
    <extra>
      <technique profile="Vellanor3dsMax">
        <f>1</f>
      </technique>
    </extra>
  </image>
</library_images>
<library_materials>
  <material id="m-material">
    <instance_effect url=""/>
  </material>
  <material id="n-material" name="n">
    <instance_effect url="#n"/>
  </material>
</library_materials>)");
}

TEST_F(ElementWriters, CameraOptics) {
    const std::string text = written([](StreamWriter& w) {
        LibraryCameras library(w);
        // With only the horizontal angle set, neither yfov nor aspect_ratio may appear. Each
        // value's optional second argument becomes its sid.
        PerspectiveOptic onlyXfov(w);
        onlyXfov.setXFov(45.0f, "xfov");
        onlyXfov.setZNear(0.1f);
        onlyXfov.setZFar(1000.0f, "zfar");
        // The camera takes the address of the optic, so the optic is declared first and stays
        // alive until addCamera has written it.
        Camera camera(w, &onlyXfov, "cam-camera", "cam");
        camera.addExtraTechniqueParameter("Vellanor3dsMax", "target_distance", 2.5f);
        library.addCamera(camera);
        // Clipping distances are not set here and are expected as 0, whereas unset angles and
        // ratios are left out.
        PerspectiveOptic full(w);
        full.setXFov(40.0f);
        full.setYFov(30.0f, "y");
        full.setAspectRatio(1.5f);
        library.addCamera(Camera(w, &full, "full"));
        OrthographicOptic ortho(w);
        ortho.setXMag(2.0f, "xmag");
        ortho.setYMag(1.5f);
        ortho.setAspectRatio(1.333333f);
        library.addCamera(Camera(w, &ortho, "ortho"));
        // Nothing is set, which shows the split between optional and required values:
        // magnifications and ratio vanish, and znear and zfar remain at 0.
        OrthographicOptic plain(w);
        library.addCamera(Camera(w, &plain, "plain"));
        library.closeLibrary();
    });
    EXPECT_EQ(text, R"(
<library_cameras>
  <camera id="cam-camera" name="cam">
    <optics>
      <technique_common>
        <perspective>
          <xfov sid="xfov">45</xfov>
          <znear>0.1</znear>
          <zfar sid="zfar">1000</zfar>
        </perspective>
      </technique_common>
    </optics>
    <extra>
      <technique profile="Vellanor3dsMax">
        <target_distance>2.5</target_distance>
      </technique>
    </extra>
  </camera>
  <camera id="full">
    <optics>
      <technique_common>
        <perspective>
          <xfov>40</xfov>
          <yfov sid="y">30</yfov>
          <aspect_ratio>1.5</aspect_ratio>
          <znear>0</znear>
          <zfar>0</zfar>
        </perspective>
      </technique_common>
    </optics>
  </camera>
  <camera id="ortho">
    <optics>
      <technique_common>
        <orthographic>
          <xmag sid="xmag">2</xmag>
          <ymag>1.5</ymag>
          <aspect_ratio>1.333333</aspect_ratio>
          <znear>0</znear>
          <zfar>0</zfar>
        </orthographic>
      </technique_common>
    </optics>
  </camera>
  <camera id="plain">
    <optics>
      <technique_common>
        <orthographic>
          <znear>0</znear>
          <zfar>0</zfar>
        </orthographic>
      </technique_common>
    </optics>
  </camera>
</library_cameras>)");
}

// Light colours are written with three components; the fourth one passed to Color does not appear
// in any of the light elements.
TEST_F(ElementWriters, FourLightKinds) {
    const std::string text = written([](StreamWriter& w) {
        LibraryLights library(w);
        AmbientLight ambient(w, "EnvironmentAmbientLight", "EnvironmentAmbientLight");
        ambient.setColor(Color(0.1, 0.1, 0.1, 1), true);  // an ambient light never writes a colour sid
        library.addLight(ambient);
        DirectionalLight sun(w, "sun-light");
        // True asks for the default sid, so the tag reads sid="color". With false the third
        // argument decides: empty gives no sid, and a name such as c below is used as it stands.
        sun.setColor(Color(1, 1, 0.5, 1), true);
        library.addLight(sun);
        PointLight lamp(w, "lamp-light");
        lamp.setColor(Color(1, 1, 1, 1), false, EMPTY_TEXT);
        library.addLight(lamp);
        SpotLight spot(w, "spot-light");
        spot.setColor(Color(1, 0, 0, 1), false, "c");
        // The point and spot lights write all three attenuations even when unset, with defaults 1,
        // 0 and 0. Only the linear one is changed here, so it alone has a sid.
        spot.setLinearAttenuation(0.5f, "la");
        spot.setFallOffAngle(45.0f, "fa");
        spot.addExtraTechniqueParameter("Vellanor3dsMax", "decay_type", int32_t{0});
        library.addLight(spot);
        SpotLight defaults(w, "d");
        // An angle this close to 180 and an exponent this close to 0 must be left out, so the
        // comparison with those values uses a tolerance and not exact equality. The colour was
        // never set and is expected as -1 -1 -1.
        defaults.setFallOffAngle(180.00001f);
        defaults.setFallOffExponent(0.00005f);
        library.addLight(defaults);
        library.closeLibrary();
    });
    EXPECT_EQ(text, R"(
<library_lights>
  <light id="EnvironmentAmbientLight" name="EnvironmentAmbientLight">
    <technique_common>
      <ambient>
        <color>0.1 0.1 0.1</color>
      </ambient>
    </technique_common>
  </light>
  <light id="sun-light">
    <technique_common>
      <directional>
        <color sid="color">1 1 0.5</color>
      </directional>
    </technique_common>
  </light>
  <light id="lamp-light">
    <technique_common>
      <point>
        <color>1 1 1</color>
        <constant_attenuation>1</constant_attenuation>
        <linear_attenuation>0</linear_attenuation>
        <quadratic_attenuation>0</quadratic_attenuation>
      </point>
    </technique_common>
  </light>
  <light id="spot-light">
    <technique_common>
      <spot>
        <color sid="c">1 0 0</color>
        <constant_attenuation>1</constant_attenuation>
        <linear_attenuation sid="la">0.5</linear_attenuation>
        <quadratic_attenuation>0</quadratic_attenuation>
        <falloff_angle sid="fa">45</falloff_angle>
      </spot>
    </technique_common>
    <extra>
      <technique profile="Vellanor3dsMax">
        <decay_type>0</decay_type>
      </technique>
    </extra>
  </light>
  <light id="d">
    <technique_common>
      <spot>
        <color>-1 -1 -1</color>
        <constant_attenuation>1</constant_attenuation>
        <linear_attenuation>0</linear_attenuation>
        <quadratic_attenuation>0</quadratic_attenuation>
      </spot>
    </technique_common>
  </light>
</library_lights>)");
}

}  // namespace
