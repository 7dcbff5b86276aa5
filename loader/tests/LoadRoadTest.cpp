// Documents through the whole road: parser, part loaders, post-processing, writer.
#include "LoaderTestSupport.h"

#include "loader/DocumentLoader.h"
#include "parser/runtime/TextConverters.h"

#include "framework/Transformation.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace LoaderTest;

namespace {

// One unit square in the plane z = 0, split into two triangles. Every corner in p is a triple of
// indices in offset order: position, normal, texture coordinate. So "2 0 2" takes position 2 (1 1
// 0), normal 0 and uv 2 (1 1). Six corners times three inputs give the 18 numbers. There is one
// normal, so the middle number is 0 at every corner. The id quad and the symbol mat are what SCENE
// refers to, so a change here must be made there too.
const char* const CUBE_GEOMETRY = R"(
<library_geometries>
  <geometry id="quad" name="Quad">
    <mesh>
      <source id="quad-pos">
        <float_array id="quad-pos-array" count="12">0 0 0 1 0 0 1 1 0 0 1 0</float_array>
        <technique_common><accessor source="#quad-pos-array" count="4" stride="3">
          <param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/>
        </accessor></technique_common>
      </source>
      <source id="quad-nrm">
        <float_array id="quad-nrm-array" count="3">0 0 1</float_array>
        <technique_common><accessor source="#quad-nrm-array" count="1" stride="3">
          <param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/>
        </accessor></technique_common>
      </source>
      <source id="quad-uv">
        <float_array id="quad-uv-array" count="8">0 0 1 0 1 1 0 1</float_array>
        <technique_common><accessor source="#quad-uv-array" count="4" stride="2">
          <param name="S" type="float"/><param name="T" type="float"/>
        </accessor></technique_common>
      </source>
      <vertices id="quad-vtx"><input semantic="POSITION" source="#quad-pos"/></vertices>
      <triangles count="2" material="mat">
        <input semantic="VERTEX" source="#quad-vtx" offset="0"/>
        <input semantic="NORMAL" source="#quad-nrm" offset="1"/>
        <input semantic="TEXCOORD" source="#quad-uv" offset="2" set="0"/>
        <p>0 0 0 1 0 1 2 0 2  0 0 0 2 0 2 3 0 3</p>
      </triangles>
    </mesh>
  </geometry>
</library_geometries>)";

// The url #quad resolves inside the same document, so this text is joined behind CUBE_GEOMETRY
// wherever it is used. Each of the three root nodes carries one special case: root has a name and
// two transformations, joint1 has a type and a sid, and third has nothing but an id. The inner
// node child has an id and no name, which exercises the fallback checked further down.
const char* const SCENE = R"(
<library_visual_scenes>
  <visual_scene id="world">
    <node id="root" name="Root">
      <translate sid="location">1 2 3</translate>
      <rotate sid="rotateZ">0 0 1 90</rotate>
      <node id="child">
        <matrix>1 0 0 4 0 1 0 5 0 0 1 6 0 0 0 1</matrix>
        <instance_geometry url="#quad">
          <bind_material><technique_common>
            <instance_material symbol="mat" target="#material1">
              <bind_vertex_input semantic="UVSET0" input_semantic="TEXCOORD" input_set="0"/>
            </instance_material>
          </technique_common></bind_material>
        </instance_geometry>
      </node>
    </node>
    <node id="joint1" sid="j1" type="JOINT"><scale>2 2 2</scale></node>
    <node id="third"/>
  </visual_scene>
</library_visual_scenes>
<scene><instance_visual_scene url="#world"/></scene>)";

}  // namespace

// Follows one document from text to recorded writer calls, first the order of the calls and then
// the content of each object. The content checks lean on one another: ids taken from the geometry
// are compared with those in the scene graph, so both sides must have come through the same load.
TEST(LoadRoad, AssetSceneNodesAndMeshReachTheWriterInOrder) {
    RecordingErrors errors;
    Morrask::DocumentLoader loader(&errors);
    RecordingWriter writer;
    ASSERT_TRUE(loadText(loader, writer,
                         document14(std::string(CUBE_GEOMETRY) + SCENE,
                                    "<unit meter=\"0.0254\" name=\"inch\"/><up_axis>Z_UP</up_axis>",
                                    "<contributor><author>Ann</author></contributor>"
                                    "<contributor><author>Bo</author></contributor>")));
    // The document is expected to load without a single report. Each one becomes a failure of its
    // own that shows the message, which tells more than a wrong count would.
    for (const auto& error : errors.errors) {
        ADD_FAILURE() << error.message;
    }
    // Buffer loads send no start; the visual scene waits for post-processing.
    EXPECT_EQ(writer.events, (std::vector<std::string>{"asset", "geometry", "scene", "visual_scene", "kinematics_scene", "finish"}));

    const Daskel::FileInfo& asset = *writer.assets.at(0);
    // The two contributors give one author pair each, in document order, and the creation date
    // follows them. The count is an ASSERT because the next lines index into the array.
    ASSERT_EQ(asset.valuePairs.getCount(), 4u);
    EXPECT_EQ(asset.valuePairs[0]->name, "author");
    EXPECT_EQ(asset.valuePairs[0]->value, "Ann");
    EXPECT_EQ(asset.valuePairs[1]->value, "Bo");
    EXPECT_EQ(asset.valuePairs[2]->name, "created");
    EXPECT_EQ(asset.unit.linearUnitName, "inch");
    EXPECT_EQ(asset.unit.linearUnit, Daskel::FileInfo::Unit::INCH);
    // The meter passes through a float on its way to the double. 0.0254f widened to double differs
    // from the double literal 0.0254 by far more than this comparison tolerates, so the expected
    // value has to take the same detour.
    EXPECT_DOUBLE_EQ(asset.unit.linearUnitMeter, static_cast<double>(0.0254f));
    EXPECT_EQ(asset.upAxis, Daskel::FileInfo::Z_UP);
    EXPECT_EQ(asset.absoluteFileUri.getURIString(), "file:///virtual/doc.dae");

    const GeometryCopy& mesh = writer.geometries.at(0);
    EXPECT_EQ(mesh.name, "Quad");
    EXPECT_EQ(mesh.originalId, "quad");
    EXPECT_EQ(mesh.uniqueId.classId, Daskel::ClassIds::GEOMETRY);
    EXPECT_EQ(mesh.positions, (std::vector<float>{0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}));
    EXPECT_EQ(mesh.normals, (std::vector<float>{0, 0, 1}));
    EXPECT_EQ(mesh.uvs, (std::vector<float>{0, 0, 1, 0, 1, 1, 0, 1}));
    ASSERT_EQ(mesh.primitives.size(), 1u);
    const PrimitiveCopy& triangles = mesh.primitives[0];
    EXPECT_EQ(triangles.type, Daskel::MeshPrimitive::TRIANGLES);
    EXPECT_EQ(triangles.faceCount, 2u);
    EXPECT_EQ(triangles.material, "mat");
    // The number stands for the symbol mat within this mesh. Its exact value matters less than the
    // later check that the material binding of the instance carries the same one.
    EXPECT_EQ(triangles.materialId, 1u);
    // The interleaved p list arrives split by input. Taking every third number from offset 0 gives
    // 0 1 2 for the first triangle and 0 2 3 for the second; offset 1 gives six zeros, and offset
    // 2 repeats the position indices because the uvs are numbered like the corners.
    EXPECT_EQ(triangles.positions, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(triangles.normals, (std::vector<uint32_t>{0, 0, 0, 0, 0, 0}));
    ASSERT_EQ(triangles.uvs.size(), 1u);
    EXPECT_EQ(triangles.uvs[0], (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(triangles.uvNames[0], "quad-uv");

    const Daskel::VisualScene& world = *writer.visualScenes.at(0);
    // The scene is written before the visual scene, so it can hold nothing but an id. That id has
    // to be the one the visual scene carries when it is written later.
    EXPECT_EQ(writer.scenes.at(0).visualScene, world.uniqueId);
    EXPECT_EQ(world.uniqueId.classId, Daskel::ClassIds::VISUAL_SCENE);
    ASSERT_EQ(world.rootNodes.getCount(), 3u);
    const Daskel::Node& root = *world.rootNodes[0];
    EXPECT_EQ(root.name, "Root");
    EXPECT_EQ(root.originalId, "root");
    ASSERT_EQ(root.transformations().getCount(), 2u);
    // The static casts here and below rest on the transformations keeping document order:
    // translate at 0, rotate at 1. Reordering the elements in SCENE means changing these indices
    // as well.
    const auto& translate = static_cast<const Daskel::Translate&>(*root.transformations()[0]);
    EXPECT_EQ(translate.getTransformationType(), Daskel::Transformation::TRANSLATE);
    EXPECT_EQ(translate.x, 1.0);
    EXPECT_EQ(translate.z, 3.0);
    const auto& rotate = static_cast<const Daskel::Rotate&>(*root.transformations()[1]);
    EXPECT_EQ(rotate.axis[2], 1.0);
    EXPECT_EQ(rotate.angle, 90.0);
    ASSERT_EQ(root.childNodes().getCount(), 1u);
    const Daskel::Node& child = *root.childNodes()[0];
    // The inner node has no name attribute, so its id takes that place. Compare root, whose name
    // Root wins over its id root.
    EXPECT_EQ(child.name, "child");
    const auto& matrix = static_cast<const Daskel::Matrix&>(*child.transformations()[0]);
    EXPECT_FALSE(matrix.matrix.isIdentity());
    // The document lists the matrix row by row, and get takes the row first, then the column. The
    // fourth number, 4, is therefore (0, 3) and the twelfth, 6, is (2, 3). A transposed matrix
    // would have zeros at both places.
    EXPECT_EQ(matrix.matrix.get(0, 3), 4.0);
    EXPECT_EQ(matrix.matrix.get(2, 3), 6.0);
    ASSERT_EQ(child.instanceGeometries().getCount(), 1u);
    const Daskel::InstanceGeometry& instance = *child.instanceGeometries()[0];
    EXPECT_EQ(instance.targetId, mesh.uniqueId);
    // The instance_geometry element has no name either, and the expected one equals that of the
    // node it hangs on.
    EXPECT_EQ(instance.name, "child");
    ASSERT_EQ(instance.materialBindings.getCount(), 1u);
    // Mesh and binding meet through the symbol mat: both sides must turn it into the same number,
    // or a writer could not tell which triangles the material belongs to. The target #material1 is
    // defined in neither text and is not checked.
    EXPECT_EQ(instance.materialBindings[0].materialId, triangles.materialId);
    EXPECT_EQ(instance.materialBindings[0].name, "mat");
    ASSERT_EQ(instance.materialBindings[0].textureCoordinateBindings.getCount(), 1u);
    EXPECT_EQ(instance.materialBindings[0].textureCoordinateBindings[0].semantic, "UVSET0");
    EXPECT_EQ(instance.materialBindings[0].textureCoordinateBindings[0].textureMapId, 0u);

    const Daskel::Node& joint = *world.rootNodes[1];
    EXPECT_EQ(joint.type, Daskel::Node::JOINT);
    EXPECT_EQ(joint.sid, "j1");
    // A missing sid stays empty. Unlike the name, it is not filled from the id, which is "third"
    // here.
    EXPECT_TRUE(world.rootNodes[2]->sid.empty());
}

TEST(LoadRoad, SceneReadBeforeItsVisualSceneGetsTheSameId) {
    Morrask::DocumentLoader loader(nullptr);
    RecordingWriter writer;
    ASSERT_TRUE(loadText(loader, writer,
                         document14("<library_visual_scenes><visual_scene id=\"a\"/><visual_scene id=\"b\"/>"
                                    "<visual_scene/></library_visual_scenes>"
                                    "<scene><instance_visual_scene url=\"#b\"/></scene>")));
    // The scene points at the second of three visual scenes, so an id simply taken from the first
    // or the last one would be noticed. Index 1 is b because the visual scenes are written in
    // document order.
    ASSERT_EQ(writer.visualScenes.size(), 3u);
    EXPECT_EQ(writer.scenes.at(0).visualScene, writer.visualScenes[1]->uniqueId);
    EXPECT_NE(writer.visualScenes[0]->uniqueId, writer.visualScenes[1]->uniqueId);
    // Without id a visual scene still gets an id of its class.
    EXPECT_EQ(writer.visualScenes[2]->uniqueId.classId, Daskel::ClassIds::VISUAL_SCENE);
}

TEST(LoadRoad, AssetWithoutUnitIsInMetresAndWithoutUpAxisYUp) {
    Morrask::DocumentLoader loader(nullptr);
    RecordingWriter writer;
    ASSERT_TRUE(loadText(loader, writer, document14("")));
    const Daskel::FileInfo& asset = *writer.assets.at(0);
    EXPECT_EQ(asset.unit.linearUnitName, "meter");
    // Exact comparison is fine here, since 1.0 has no rounding error in either float or double.
    EXPECT_EQ(asset.unit.linearUnitMeter, 1.0);
    EXPECT_EQ(asset.unit.linearUnit, Daskel::FileInfo::Unit::METER);
    EXPECT_EQ(asset.upAxis, Daskel::FileInfo::Y_UP);
}

TEST(LoadRoad, UnitAttributesChooseTheKind) {
    struct Case {
        const char* unit;
        Daskel::FileInfo::Unit::LinearUnit kind;
        const char* name;
    };
    // The three outcomes: no attributes at all give metres together with the name, a length that
    // matches no known kind is unknown but keeps its own name, and 0.01 is recognised as
    // centimetres.
    const Case cases[] = {
        {"<unit/>", Daskel::FileInfo::Unit::METER, "meter"},
        {"<unit meter=\"0.5\" name=\"half\"/>", Daskel::FileInfo::Unit::LINEAR_UNIT_UNKNOWN, "half"},
        {"<unit meter=\"0.01\" name=\"centimeter\"/>", Daskel::FileInfo::Unit::CENTIMETER, "centimeter"},
    };
    for (const Case& c : cases) {
        // A fresh loader and writer for each case keep assets.at(0) the asset of that very case.
        Morrask::DocumentLoader loader(nullptr);
        RecordingWriter writer;
        ASSERT_TRUE(loadText(loader, writer, document14("", c.unit)));
        EXPECT_EQ(writer.assets.at(0)->unit.linearUnit, c.kind) << c.unit;
        EXPECT_EQ(writer.assets.at(0)->unit.linearUnitName, c.name) << c.unit;
    }
}

// The meter value as written: a decimal comma stands for the point; a value that is still no
// finite positive number (or that passes a float) is metres, with one error that names it.
TEST(LoadRoad, UnitMetresAreReadFromTheValueAsWritten) {
    struct Case {
        const char* meter;
        // The value as the parser reads it with a point; none: metres.
        const char* pointed;
    };
    // Surrounding blanks and an exponent are accepted along with the comma. The refused values
    // each fail for a different reason: no number, zero, negative, 1e39 beyond the largest float
    // (about 3.4e38), a comma beside a point, which would read 1.000.5, and NaN, which is not
    // finite.
    const Case cases[] = {
        {"0.0254", "0.0254"}, {"0,0254", "0.0254"}, {" 0,01 ", "0.01"}, {"1,5e-2", "1.5e-2"},
        {"abc", nullptr},     {"0", nullptr},       {"-1", nullptr},    {"1e39", nullptr},
        {"1,000.5", nullptr}, {"NaN", nullptr},
    };
    for (const Case& c : cases) {
        for (const bool v15 : {false, true}) {
            SCOPED_TRACE(std::string(c.meter) + (v15 ? " 1.5" : " 1.4"));
            const std::string unit = std::string("<unit meter=\"") + c.meter + "\" name=\"u\"/>";
            // A library's asset says nothing of the document's unit.
            const std::string library = v15 ? "<library_nodes><asset><unit meter=\"0,5\"/></asset>"
                                              "<node id=\"n\"/></library_nodes>"
                                            : "";
            RecordingErrors errors;
            Morrask::DocumentLoader loader(&errors);
            RecordingWriter writer;
            ASSERT_TRUE(loadText(loader, writer, v15 ? document15(library, unit) : document14(library, unit)));
            ASSERT_EQ(writer.assets.size(), 1u);
            bool failed = false;
            // The expected value goes through the parser's own float conversion and is then
            // widened, so it can be compared for exact equality. For "0,0254" both sides are
            // 0.0254f as a double.
            const double metres = c.pointed != nullptr ? double(toFloat(c.pointed, failed)) : 1.0;
            EXPECT_EQ(writer.assets.at(0)->unit.linearUnitMeter, metres);
            std::size_t reports = 0;
            for (const RecordedError& e : errors.errors) {
                // Just the reports about the unit are counted. The message must quote the
                // attribute as it stands in the document, for example meter="1,000.5", and not a
                // version with its comma replaced. Severity 0 goes with a load that carries on and
                // succeeds.
                if (e.message.find("ERROR_UNIT_NOT_READ") != std::string::npos) {
                    ++reports;
                    EXPECT_NE(e.message.find(std::string("meter=\"") + c.meter + "\""), std::string::npos)
                        << e.message;
                    EXPECT_EQ(e.severity, 0);
                }
            }
            EXPECT_EQ(reports, c.pointed != nullptr ? 0u : 1u);
        }
    }
}

TEST(LoadRoad, ObjectKindsDecideWhatIsWritten) {
    Morrask::DocumentLoader loader(nullptr);
    // The kinds are bits, so masking three of them out of ALL leaves the rest switched on.
    // Compared with the full load, exactly asset, geometry and scene vanish from the events. The
    // visual scene is still written although the geometry it instances is not, and the closing
    // calls stay.
    loader.setObjectKinds(Morrask::ObjectKinds::ALL & ~(Morrask::ObjectKinds::GLOBAL_ASSET |
                                                        Morrask::ObjectKinds::GEOMETRY |
                                                        Morrask::ObjectKinds::SCENE));
    RecordingWriter writer;
    ASSERT_TRUE(loadText(loader, writer, document14(std::string(CUBE_GEOMETRY) + SCENE)));
    EXPECT_EQ(writer.events, (std::vector<std::string>{"visual_scene", "kinematics_scene", "finish"}));
}

TEST(LoadRoad, TwoLoadsThroughOneLoaderKeepIdsAndWriteThePendingObjectsAgain) {
    const std::string folder = scratchFolder("two-loads");
    // A real file is needed, because loading by path is what produces the start event.
    writeTextFile(folder + "/doc.dae", document14(std::string(CUBE_GEOMETRY) + SCENE));
    Morrask::DocumentLoader loader(nullptr);
    RecordingWriter first;
    RecordingWriter second;
    ASSERT_TRUE(loader.loadDocument(folder + "/doc.dae", &first));
    ASSERT_TRUE(loader.loadDocument(folder + "/doc.dae", &second));
    EXPECT_EQ(first.events.front(), "start");
    // The visual scene comes twice: the loader still holds the one from the first load when
    // post-processing of the second load writes its pending objects.
    EXPECT_EQ(second.events, (std::vector<std::string>{"start", "asset", "geometry", "scene", "visual_scene",
                                                       "visual_scene", "kinematics_scene", "finish"}));
    // An id that belongs to a URI survives from load to load. Both loads read the same path, so
    // doc.dae#quad is the same URI and must give the same id, and likewise for the visual scene.
    EXPECT_EQ(first.geometries.at(0).uniqueId, second.geometries.at(0).uniqueId);
    EXPECT_EQ(first.scenes.at(0).visualScene, second.scenes.at(0).visualScene);
    // Ids without a URI are new in every load and carry the second document's file id.
    EXPECT_NE(first.scenes.at(0).uniqueId, second.scenes.at(0).uniqueId);
    EXPECT_EQ(second.scenes.at(0).uniqueId.fileId, 1u);
    // Index 1 on the right follows from the doubled visual scene above. The node root has an id in
    // the document and thus a URI, so its id is the same in both loads.
    EXPECT_EQ(first.visualScenes.at(0)->rootNodes[0]->uniqueId, second.visualScenes.at(1)->rootNodes[0]->uniqueId);
}

TEST(LoadRoad, AReferencedDocumentIsLoadedOnceUnderTheNextFileId) {
    const std::string folder = scratchFolder("references");
    writeTextFile(folder + "/other.dae", document14(CUBE_GEOMETRY));
    // Both instances name the same geometry in the other document. Loading per reference instead
    // of per document would show up below as a further asset and geometry.
    writeTextFile(folder + "/main.dae",
                  document14("<library_visual_scenes><visual_scene id=\"w\"><node id=\"n\">"
                             "<instance_geometry url=\"other.dae#quad\"/>"
                             "<instance_geometry url=\"other.dae#quad\"/>"
                             "</node></visual_scene></library_visual_scenes>"));
    Morrask::DocumentLoader loader(nullptr);
    RecordingWriter writer;
    ASSERT_TRUE(loader.loadDocument(folder + "/main.dae", &writer));
    // The second asset belongs to other.dae. Its objects come before the visual scene, which waits
    // until the referenced document has been read, and a single finish closes both documents.
    EXPECT_EQ(writer.events, (std::vector<std::string>{"start", "asset", "asset", "geometry", "visual_scene",
                                                       "kinematics_scene", "finish"}));
    const auto& node = *writer.visualScenes.at(0)->rootNodes[0];
    EXPECT_EQ(node.instanceGeometries()[0]->targetId, writer.geometries.at(0).uniqueId);
    // File ids count documents in the order they are loaded: main.dae has 0, other.dae has 1. The
    // geometry carries the number of the document that holds it, not of the one that refers to it.
    EXPECT_EQ(writer.geometries.at(0).uniqueId.fileId, 1u);
    EXPECT_EQ(node.uniqueId.fileId, 0u);
}

// A moved or unreadable external document loses only what it held: the referring
// document is delivered whole, and the report names both documents.
TEST(LoadRoad, AReferenceThatCannotBeOpenedLosesOnlyItsDocument) {
    const std::string folder = scratchFolder("missing");
    writeTextFile(folder + "/main.dae",
                  document14("<library_geometries><geometry id=\"own\"><mesh>"
                             "<source id=\"p\"><float_array id=\"pa\" count=\"3\">0 0 0</float_array>"
                             "<technique_common><accessor source=\"#pa\" count=\"1\" stride=\"3\">"
                             "<param name=\"X\" type=\"float\"/><param name=\"Y\" type=\"float\"/>"
                             "<param name=\"Z\" type=\"float\"/></accessor></technique_common></source>"
                             "<vertices id=\"v\"><input semantic=\"POSITION\" source=\"#p\"/></vertices>"
                             "</mesh></geometry></library_geometries>"
                             "<library_visual_scenes><visual_scene id=\"w\"><node>"
                             "<instance_geometry url=\"missing.dae#g\"/><instance_geometry url=\"#own\"/>"
                             "</node></visual_scene></library_visual_scenes>"));
    // An external document that is no XML at all is read no further, as a missing one.
    writeTextFile(folder + "/broken.dae", "not a document");
    writeTextFile(folder + "/other.dae",
                  document14("<library_visual_scenes><visual_scene id=\"w\"><node>"
                             "<instance_node url=\"broken.dae#n\"/>"
                             "</node></visual_scene></library_visual_scenes>"));
    // The first document fails on a file that does not exist, the second on one that exists but
    // cannot be parsed. Both go through the same checks, and a part for main.dae alone follows at
    // the end of the loop.
    for (const char* main : {"main.dae", "other.dae"}) {
        RecordingErrors errors;
        Morrask::DocumentLoader loader(&errors);
        RecordingWriter writer;
        EXPECT_TRUE(loader.loadDocument(folder + "/" + main, &writer)) << main;
        EXPECT_EQ(writer.events.back(), "finish") << main;
        // Ending with finish is not enough: a cancel sent earlier would mean that the writer had
        // been told to drop the output.
        EXPECT_EQ(std::count(writer.events.begin(), writer.events.end(), "cancel:Generic error"), 0) << main;
        ASSERT_EQ(writer.visualScenes.size(), 1u) << main;
        ASSERT_FALSE(errors.errors.empty()) << main;
        for (const auto& error : errors.errors) {
            EXPECT_EQ(error.severity, 0) << error.message;
        }
        EXPECT_NE(errors.errors[0].message.find("external document"), std::string::npos) << errors.errors[0].message;
        // The closing quote after the name ties the match to the end of a quoted path, so the
        // scratch folder in front of it does not matter.
        EXPECT_NE(errors.errors[0].message.find(std::string(main) + "\""), std::string::npos)
            << errors.errors[0].message;
        if (std::string(main) == "main.dae") {
            // The geometry own survives, although its instance stands beside the one that points
            // to the missing file.
            EXPECT_EQ(writer.geometries.size(), 1u);
            EXPECT_NE(errors.errors[0].message.find("ERROR_COULD_NOT_OPEN_FILE"), std::string::npos);
            EXPECT_NE(errors.errors[0].message.find("missing.dae"), std::string::npos);
        }
    }
    // The document asked for still fails when it cannot be opened itself.
    RecordingErrors errors;
    Morrask::DocumentLoader loader(&errors);
    RecordingWriter writer;
    EXPECT_FALSE(loader.loadDocument(folder + "/missing.dae", &writer));
    ASSERT_EQ(errors.errors.size(), 1u);
    // The same missing file has severity 1 when it is the document asked for and severity 0 when
    // it is merely referred to. That difference decides the return value.
    EXPECT_EQ(errors.errors[0].severity, 1);
}

TEST(LoadRoad, OnlyLocalFilesAreOpened) {
    // Another host's share, another scheme, a NUL in the path: never opened.
    const char* const references[] = {"file://host/share/x.dae#g", "http://127.0.0.1/x.dae#g",
                                      "file:///tmp/x%00.dae#g"};
    for (const char* reference : references) {
        RecordingErrors errors;
        Morrask::DocumentLoader loader(&errors);
        RecordingWriter writer;
        // Reported like a missing file; the referring document is still delivered.
        EXPECT_TRUE(loadText(loader, writer,
                             document14(std::string("<library_visual_scenes><visual_scene><node>"
                                                    "<instance_geometry url=\"") +
                                        reference + "\"/></node></visual_scene></library_visual_scenes>")))
            << reference;
        EXPECT_EQ(writer.events.back(), "finish");
        EXPECT_EQ(writer.visualScenes.size(), 1u) << reference;
        // Exactly one report for one reference; an additional error from trying to open the file
        // would break this.
        ASSERT_EQ(errors.errors.size(), 1u) << reference;
        EXPECT_EQ(errors.errors[0].severity, 0) << reference;
        EXPECT_NE(errors.errors[0].message.find("ERROR_COULD_NOT_OPEN_FILE"), std::string::npos);
    }
}

TEST(LoadRoad, DocumentsThatLoadNothingSaySo) {
    struct Case {
        const char* text;
        const char* says;
    };
    // In the first case a COLLADA element with the right namespace sits below another root, and it
    // must not start the parser. The other two have the right root name with a foreign namespace
    // and with none.
    const Case cases[] = {
        {"<scene><COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" version=\"1.4.1\"/></scene>",
         "root element is scene"},
        {"<COLLADA xmlns=\"http://example.org/other\" version=\"1.4.1\"><asset/></COLLADA>", "namespace"},
        {"<COLLADA version=\"1.4.1\"><asset/></COLLADA>", "namespace"},
    };
    for (const Case& c : cases) {
        RecordingErrors errors;
        Morrask::DocumentLoader loader(&errors);
        RecordingWriter writer;
        // Loading nothing still counts as success: the closing calls arrive without an asset, and
        // the report is the one sign that the document was not understood.
        EXPECT_TRUE(loadText(loader, writer, c.text)) << c.text;
        EXPECT_EQ(writer.events, (std::vector<std::string>{"kinematics_scene", "finish"})) << c.text;
        ASSERT_EQ(errors.errors.size(), 1u) << c.text;
        EXPECT_EQ(errors.errors[0].errorClass, 1);
        EXPECT_EQ(errors.errors[0].severity, 0);
        EXPECT_NE(errors.errors[0].message.find(c.says), std::string::npos) << errors.errors[0].message;
    }
}

// A loader message reads as a sentence: the kind, the place, then the text.
TEST(LoadRoad, ARefusedRootIsToldWithItsPlace) {
    RecordingErrors errors;
    Morrask::DocumentLoader loader(&errors);
    RecordingWriter writer;
    EXPECT_TRUE(loadText(loader, writer, "<?xml version=\"1.0\"?>\n<foo/>\n"));
    ASSERT_EQ(errors.errors.size(), 1u);
    EXPECT_EQ(errors.errors[0].message,
              "Error: ERROR_DATA_NOT_VALID: Line: 2, Column: 5: The document's root element is foo, not COLLADA: "
              "nothing is loaded.");
}

TEST(LoadRoad, APrefixedRootStartsTheParser) {
    Morrask::DocumentLoader loader(nullptr);
    RecordingWriter writer;
    ASSERT_TRUE(loadText(loader, writer,
                         "<c:COLLADA xmlns:c=\"http://www.collada.org/2005/11/COLLADASchema\" version=\"1.4.1\">"
                         "<c:asset><c:created>2014-03-07T09:05:02Z</c:created>"
                         "<c:modified>2014-03-07T09:05:02Z</c:modified></c:asset></c:COLLADA>"));
    // The asset event shows that the elements below the root are recognised by their prefix as
    // well, not just the root.
    EXPECT_EQ(writer.events, (std::vector<std::string>{"asset", "kinematics_scene", "finish"}));
}

TEST(LoadRoad, TheRootTakesThePrefixOfANameAsTheParserDoes) {
    // With several colons the prefix is the segment before the last one, for the root's
    // declarations as for every element of the document.
    const std::string asset = "<c:asset><c:created>2014-03-07T09:05:02Z</c:created>"
                              "<c:modified>2014-03-07T09:05:02Z</c:modified></c:asset>";
    struct Case {
        const char* root;
        bool loads;
    };
    // In a:xmlns:c the last segment is c and the one before it is xmlns, so the attribute declares
    // the prefix c and the leading a is ignored. In xmlns:a:c the segment before the last is a, so
    // c stays undeclared and the root has no namespace.
    const Case cases[] = {
        {"<c:COLLADA a:xmlns:c=\"http://www.collada.org/2008/03/COLLADASchema\" version=\"1.5.0\">", true},
        {"<c:COLLADA xmlns:c=\"http://www.collada.org/2008/03/COLLADASchema\" version=\"1.5.0\">", true},
        // The prefix is "a" or empty: no declaration.
        {"<c:COLLADA xmlns:a:c=\"http://www.collada.org/2008/03/COLLADASchema\" version=\"1.5.0\">", false},
        {"<c:COLLADA :xmlns=\"http://www.collada.org/2008/03/COLLADASchema\" version=\"1.5.0\">", false},
    };
    for (const Case& c : cases) {
        RecordingErrors errors;
        Morrask::DocumentLoader loader(&errors);
        RecordingWriter writer;
        // The return value is true for accepted and refused roots alike, so the events and errors
        // have to tell them apart.
        EXPECT_TRUE(loadText(loader, writer, c.root + asset + "</c:COLLADA>")) << c.root;
        if (c.loads) {
            EXPECT_EQ(writer.events, (std::vector<std::string>{"asset", "kinematics_scene", "finish"})) << c.root;
            EXPECT_TRUE(errors.errors.empty()) << c.root;
        } else {
            EXPECT_EQ(writer.events, (std::vector<std::string>{"kinematics_scene", "finish"})) << c.root;
            ASSERT_EQ(errors.errors.size(), 1u) << c.root;
            EXPECT_NE(errors.errors[0].message.find("namespace"), std::string::npos) << errors.errors[0].message;
        }
    }
}

TEST(LoadRoad, ANullWriterLoadsNothing) {
    Morrask::DocumentLoader loader(nullptr);
    const std::string text = document14("");
    // The text is a document that loads with a writer, as the test of the default unit shows, so
    // the false comes from the null writer alone.
    EXPECT_FALSE(loader.loadDocument("file:///x.dae", text.data(), text.size(), nullptr));
}
