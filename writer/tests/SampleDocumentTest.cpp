// One document written through every element writer: compared byte for byte
// with the golden file and checked against the published COLLADA 1.4.1 schema.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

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

// Writes one small scene through a single StreamWriter and judges the file twice: against a stored
// text and with xmllint. writeSample drives it all. It pins the time zone and the clock, starts
// the document, lets the write functions add one part each in file order, and ends the document
// before reading the file back. Those functions share only the writer and a constant matrix; their
// output is tied together by id strings that one function writes and another refers to, so an id
// has to change in all places at once. The constant clock keeps times in the output the same from
// run to run.
std::time_t sampleClock() { return 1394183102; }  // 2014-03-07T09:05:02 UTC

const Matrix4 IDENTITY = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

// The values are flat, item after item, and the names give the item width: 15 values under X, Y, Z
// make stride 3 and count 5. The names must not be empty, because the count divides by their
// number. The values should fill whole items, since integer division drops a remainder that the
// loop would still write.
void writeFloatSource(StreamWriter& w, const std::string& id, const std::vector<std::string>& names,
                      const std::vector<double>& values) {
    ArraySource source(w, ArraySource::FLOAT_SOURCE);
    source.setId(id);
    source.setArrayId(id + LibraryGeometries::SUFFIX_ARRAY);
    source.setAccessorStride(static_cast<uint32_t>(names.size()));
    source.setAccessorCount(static_cast<uint32_t>(values.size() / names.size()));
    source.getParameterNameList() = names;
    source.openArray();
    for (const double value : values) w.appendValues(value);
    // Ends the array element that openArray started. The accessor describes that array from
    // outside, so it must not be written while the array is still open.
    w.closeElement();
    source.writeAccessor();
    source.closeSource();
}

// A source of one name or IDREF per item, under the parameter `parameter`.
void writeTextSource(StreamWriter& w, ArraySource::Kind kind, const std::string& id, const std::string& parameter,
                     const std::vector<std::string>& values) {
    ArraySource source(w, kind);
    source.setId(id);
    source.setArrayId(id + LibraryGeometries::SUFFIX_ARRAY);
    // One string is one item, so the count is the plain list size and the stride is 1; no division
    // is needed as in the float version.
    source.setAccessorCount(static_cast<uint32_t>(values.size()));
    source.setAccessorStride(1);
    source.getParameterNameList().push_back(parameter);
    source.openArray();
    for (const std::string& value : values) w.appendValues(value);
    w.closeElement();
    source.writeAccessor();
    source.closeSource();
}

void writeAsset(StreamWriter& w) {
    Asset asset(w);
    // The ampersand must be escaped in XML, so the golden text covers escaping in the asset part
    // as well.
    asset.setAuthor("Vellanor & tests");
    asset.setAuthoringTool("Vellanor for 3ds Max");
    asset.setSourceData("file:///C:/scenes/box.max");
    asset.setUnit("inch", 0.0254);
    asset.setUpAxisType(Asset::Z_UP);
    asset.add();
}

void writeEffects(StreamWriter& w) {
    LibraryEffects effects(w);
    effects.openEffect("wood-fx");
    EffectProfile profile(w);
    profile.setShaderType(EffectProfile::SHADER_PHONG);
    // CHANNEL1 is only a symbolic name here. woodBinding maps it to texture coordinate set 0
    // wherever the material is bound, so both strings must agree.
    Texture wood("wood", "CHANNEL1");
    Sampler sampler(Sampler::SAMPLER_TYPE_2D, "wood" + Sampler::SUFFIX_SAMPLER, "wood" + Sampler::SUFFIX_SURFACE);
    // Names the image by the id that writeImages gives it later in the document. A forward
    // reference is fine, since ids are looked up in the whole file.
    sampler.setImageId("wood");
    sampler.setMinFilter(Sampler::FILTER_LINEAR_MIPMAP_LINEAR);
    sampler.setMagFilter(Sampler::FILTER_LINEAR);
    // The texture gets the sampler after its image and filters are set, so nothing set on it can
    // come too late.
    wood.setSampler(sampler);
    profile.setAmbient(ColorOrTexture(Color(0.2, 0.2, 0.2, 1)), "ambient");
    profile.setDiffuse(ColorOrTexture(wood));
    profile.setSpecular(ColorOrTexture(Color::WHITE), "specular");
    profile.setShininess(0.35, "shininess");
    profile.setTransparent(ColorOrTexture(Color::BLACK));
    profile.setOpaque(EffectProfile::A_ONE);
    profile.setTransparency(1.0);
    profile.getTechniqueExtra().addExtraTechniqueParameter("Vellanor3dsMax", "faceted", false);
    // Everything above only fills in the profile object; these three calls put it into the
    // document and must come after the last setter, inside the open effect.
    profile.openProfile();
    profile.addProfileElements();
    profile.closeProfile();
    effects.closeEffect();
    effects.closeLibrary();
}

void writeMaterials(StreamWriter& w) {
    LibraryMaterials materials(w);
    materials.openMaterial("wood" + LibraryMaterials::SUFFIX_MATERIAL, "wood");
    // Points at the effect opened as wood-fx. The material's own id is what woodBinding targets as
    // #wood-material.
    materials.addInstanceEffect(URI("#wood-fx"));
    materials.closeMaterial();
    materials.closeLibrary();
}

void writeGeometries(StreamWriter& w) {
    LibraryGeometries geometries(w);
    geometries.openGeometry("geom-box", "box");
    geometries.openMesh();
    // Five positions: indices 0 to 3 are the corners of the base square at height 0, and index 4
    // is the tip at height 1.5.
    writeFloatSource(w, "geom-box" + LibraryGeometries::SUFFIX_POSITIONS, {"X", "Y", "Z"},
                     {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0, 0, 0, 1.5});
    writeFloatSource(w, "geom-box" + LibraryGeometries::SUFFIX_NORMALS, {"X", "Y", "Z"}, {0, 0, -1, 0, 0, 1});
    writeFloatSource(w, "geom-box-map1", {"S", "T"}, {0, 0, 1, 0, 1, 1, 0, 1, 0.5, 0.5});
    VerticesElement vertices(w);
    vertices.setNodeId("geom-box" + LibraryGeometries::SUFFIX_VERTICES);
    // The reference is spelled out while the source id above is built from a suffix constant, so
    // the constant's text and this literal have to match. The same holds for the other references
    // in this document.
    vertices.getInputList().push_back(Input(InputSemantic::POSITION, URI("#geom-box-positions")));
    vertices.add();
    Polylist polylist(w);
    polylist.setMaterial("wood");
    polylist.setCount(3);
    // The last number is the offset, the place of this input in each corner's group of indices.
    // Offsets 0, 1 and 2 mean three indices per corner; the extra 0 on the texture input is its
    // set number.
    polylist.getInputList().push_back(Input(InputSemantic::VERTEX, URI("#geom-box-vertices"), 0));
    polylist.getInputList().push_back(Input(InputSemantic::NORMAL, URI("#geom-box-normals"), 1));
    polylist.getInputList().push_back(Input(InputSemantic::TEXCOORD, URI("#geom-box-map1"), 2, 0));
    // One quad and two triangles, 4 + 3 + 3 = 10 corners. At three indices each, the loop below
    // must write exactly 30 numbers, and the list length must equal the count of 3.
    polylist.getVCountList() = {4, 3, 3};
    polylist.openPrimitive();
    // Each group of three is position, normal, texture coordinate. The first row is the base,
    // walked 0, 3, 2, 1 so that it faces down like normal 0, which is (0, 0, -1). The other rows
    // are two sides, 0 1 4 and 1 2 4, sharing normal 1.
    for (const uint32_t index : {0u, 0u, 0u, 3u, 0u, 3u, 2u, 0u, 2u, 1u, 0u, 1u,  //
                                 0u, 1u, 0u, 1u, 1u, 1u, 4u, 1u, 4u,              //
                                 1u, 1u, 1u, 2u, 1u, 2u, 4u, 1u, 4u}) {
        w.appendValues(index);
    }
    polylist.closePrimitive();
    geometries.closeMesh();
    geometries.closeGeometry();

    // This mesh is the one the morph controller names as its target, and a scene node also
    // instances it directly. It is opened without a name, which exercises the shorter call.
    geometries.openGeometry("geom-box-target");
    geometries.openMesh();
    writeFloatSource(w, "geom-box-target-positions", {"X", "Y", "Z"}, {-1, -1, 0, 1, -1, 0, 0, 1, 2.5e-4});
    VerticesElement targetVertices(w);
    targetVertices.setNodeId("geom-box-target-vertices");
    targetVertices.getInputList().push_back(Input(InputSemantic::POSITION, URI("#geom-box-target-positions")));
    targetVertices.add();
    Triangles triangles(w);
    triangles.setMaterial("wood");
    triangles.setCount(1);
    triangles.getInputList().push_back(Input(InputSemantic::VERTEX, URI("#geom-box-target-vertices"), 0));
    triangles.openPrimitive();
    // With a single input at offset 0 there is one index per corner, so one triangle takes three
    // numbers.
    for (const uint32_t index : {0u, 1u, 2u}) w.appendValues(index);
    triangles.closePrimitive();
    geometries.closeMesh();
    geometries.closeGeometry();
    geometries.closeLibrary();
}

void writeControllers(StreamWriter& w) {
    LibraryControllers controllers(w);
    // The id has to come out as geom-box-skin1: the source ids below and the visual scene's
    // reference both spell it that way.
    controllers.openController("geom-box" + LibraryControllers::SUFFIX_SKIN + "1");
    controllers.openSkin(URI("#geom-box"));
    controllers.addBindShapeMatrix(IDENTITY);

    writeTextSource(w, ArraySource::NAME_SOURCE, "geom-box-skin1" + LibraryControllers::SUFFIX_JOINTS, "JOINT",
                    {"joint0", "joint1"});

    ArraySource poses(w, ArraySource::MATRIX_SOURCE);
    poses.setId("geom-box-skin1" + LibraryControllers::SUFFIX_BIND_POSES);
    poses.setArrayId("geom-box-skin1-bind_poses-array");
    // Two matrices of 16 numbers, one for each joint name above and in the same order, since
    // joints and bind matrices are paired by position.
    poses.setAccessorCount(2);
    poses.setAccessorStride(16);
    poses.getParameterNameList().push_back("TRANSFORM");
    poses.openArray();
    w.appendValues(IDENTITY);
    // Matrices are given in rows with the translation in the last column, so this one moves by
    // -1.5 along Z.
    const Matrix4 shifted = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, -1.5}, {0, 0, 0, 1}};
    w.appendValues(shifted);
    w.closeElement();
    poses.writeAccessor();
    poses.closeSource();

    writeFloatSource(w, "geom-box-skin1" + LibraryControllers::SUFFIX_WEIGHTS, {"WEIGHT"}, {1, 0.75, 0.25});

    JointsElement jointsElement(w);
    jointsElement.getInputList().push_back(Input(InputSemantic::JOINT, URI("#geom-box-skin1-joints")));
    jointsElement.getInputList().push_back(
        Input(InputSemantic::INV_BIND_MATRIX, URI("#geom-box-skin1-bind_poses")));
    jointsElement.add();

    VertexWeightsElement weights(w);
    // One entry for each of the five positions of geom-box, in position order.
    weights.setCount(5);
    weights.getInputList().push_back(Input(InputSemantic::JOINT, URI("#geom-box-skin1-joints"), 0));
    weights.getInputList().push_back(Input(InputSemantic::WEIGHT, URI("#geom-box-skin1-weights"), 1));
    weights.openPrimitive(false);
    // The counts and the index list are opened by hand here. The count element is closed before
    // the index element starts, while the latter is left for closePrimitive to end.
    w.openElement(Pelto::PEL_ELEMENT_VCOUNT);
    for (const int32_t count : {1, 1, 1, 1, 2}) w.appendValues(count);
    w.closeElement();
    w.openElement(Pelto::PEL_ELEMENT_V);
    // Pairs of joint index and weight index, as many as the counts add up to: 1 + 1 + 1 + 1 + 2 =
    // 6 pairs, 12 numbers. The first four vertices use joint 0 with weight 1. The fifth takes (0,
    // 1) and (1, 2), joint 0 at 0.75 and joint 1 at 0.25, which again sum to 1.
    for (const int32_t index : {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 2}) w.appendValues(index);
    weights.closePrimitive();
    controllers.closeSkin();
    controllers.closeController();

    controllers.openController("geom-box" + LibraryControllers::SUFFIX_MORPH + "1");
    controllers.openMorph(URI("#geom-box"), LibraryControllers::METHOD_NORMALIZED);
    writeTextSource(w, ArraySource::IDREF_SOURCE, "geom-box-morph1" + LibraryControllers::SUFFIX_TARGETS,
                    "MORPH_TARGET", {"geom-box-target"});
    // One weight for the one target listed above; targets and weights are matched by position, so
    // both sources need the same length.
    writeFloatSource(w, "geom-box-morph1-weights", {"MORPH_WEIGHT"}, {0.5});
    TargetsElement targetsElement(w);
    targetsElement.getInputList().push_back(Input(InputSemantic::MORPH_TARGET, URI("#geom-box-morph1-targets")));
    targetsElement.getInputList().push_back(Input(InputSemantic::MORPH_WEIGHT, URI("#geom-box-morph1-weights")));
    targetsElement.add();
    controllers.closeMorph();
    controllers.closeController();
    controllers.closeLibrary();
}

void writeCameras(StreamWriter& w) {
    LibraryCameras cameras(w);
    PerspectiveOptic optic(w);
    optic.setXFov(45.0f, "xfov");
    optic.setAspectRatio(1.333333f);
    optic.setZNear(0.1f, "znear");
    optic.setZFar(1000.0f, "zfar");
    // The camera is handed the optic's address, so the optic must stay alive until addCamera has
    // run. Declaring it first in the same function ensures that.
    Camera camera(w, &optic, "cam-camera", "cam");
    camera.addExtraTechniqueParameter("Vellanor3dsMax", "target_distance", 160.0f);
    cameras.addCamera(camera);
    cameras.closeLibrary();
}

void writeLights(StreamWriter& w) {
    LibraryLights lights(w);
    // The four light ids in this function are repeated in the loop of writeVisualScenes, which
    // instances each of them.
    AmbientLight ambient(w, "EnvironmentAmbientLight", "EnvironmentAmbientLight");
    ambient.setColor(Color(0, 0, 0, 1), false);
    lights.addLight(ambient);
    DirectionalLight sun(w, "sun-light", "sun");
    sun.setColor(Color(1, 0.95, 0.8, 1), true);
    lights.addLight(sun);
    PointLight lamp(w, "lamp-light", "lamp");
    lamp.setColor(Color(1, 1, 1, 1), true);
    lamp.setQuadraticAttenuation(0.01f, "quadratic_attenuation");
    lights.addLight(lamp);
    SpotLight spot(w, "spot-light", "spot");
    spot.setColor(Color(1, 0, 0, 1), true);
    spot.setFallOffAngle(45.0f, "falloff_angle");
    spot.setFallOffExponent(2.0f);
    spot.addExtraTechniqueChildParameter("Vellanor3dsMax", "max_light", "multiplier", 1.5f);
    lights.addLight(spot);
    lights.closeLibrary();
}

void writeImages(StreamWriter& w) {
    LibraryImages images(w);
    images.openLibrary();
    // The space in the file name is already percent-encoded in the URI text. The id wood is the
    // one the sampler refers to.
    Image(URI("file:///C:/maps/wood%20grain.png"), "wood", "wood").add(w);
    images.closeLibrary();
}

// Ties the polygon symbol wood to the material and the effect's CHANNEL1 to TEXCOORD set 0, the
// set number given to the polylist's texture input. The symbol must equal the one passed to
// setMaterial on the primitives.
InstanceMaterial woodBinding() {
    InstanceMaterial material("wood", URI("#wood-material"));
    material.bindVertexInputs.push_back(BindVertexInput{"CHANNEL1", "TEXCOORD", 0});
    return material;
}

void writeVisualScenes(StreamWriter& w) {
    LibraryVisualScenes scenes(w);
    scenes.openVisualScene("MaxScene");

    Node box(w);
    box.setType(Node::NODE);
    box.setNodeId("node-box");
    box.setNodeName("box");
    box.start();
    // The id node-box and the sid translation together form the animation's target path, so
    // neither can change alone.
    box.addTranslate("translation", 10, -2.5, 0);
    box.addRotate("rotateZ", 0, 0, 1, 90);
    box.addScale("scale", 1, 1, 2);
    InstanceController skin(w, URI("#geom-box-skin1"));
    // Joint names of the skin are looked up as sids starting from this node, which is why the bone
    // below carries the sid joint0.
    skin.skeletonList().push_back(URI("#node-bone"));
    skin.getBindMaterial().getInstanceMaterialList().push_back(woodBinding());
    skin.add();
    // The schema fixes the order inside a node: transforms, then instances, then child nodes, then
    // extras. Hence the bone is started and ended after the controller and before the extra
    // parameters.
    Node bone(w);
    bone.setType(Node::JOINT);
    bone.setNodeId("node-bone");
    bone.setNodeName("bone");
    bone.setNodeSid("joint0");
    bone.start();
    bone.addMatrix(EMPTY_TEXT, IDENTITY);
    bone.end();
    box.addExtraTechniqueParameter("Vellanor", "cast_shadows", true);
    box.addExtraTechniqueParameter("Vellanor", "user_properties", "a=1");
    box.end();

    Node target(w);
    target.setType(Node::NODE);
    target.setNodeId("node-target");
    target.start();
    InstanceController morph(w, URI("#geom-box-morph1"));
    morph.getBindMaterial().getInstanceMaterialList().push_back(woodBinding());
    morph.add();
    // Comes after the controller because the schema lists controller instances ahead of geometry
    // instances.
    InstanceGeometry geometry(w, URI("#geom-box-target"));
    geometry.getBindMaterial().getInstanceMaterialList().push_back(woodBinding());
    geometry.add();
    target.end();

    Node camera(w);
    camera.setType(Node::NODE);
    camera.setNodeId("node-cam");
    camera.start();
    InstanceElement(w, URI("#cam-camera")).add(Pelto::PEL_ELEMENT_INSTANCE_CAMERA);
    camera.end();

    Node lights(w);
    lights.setType(Node::NODE);
    lights.setNodeId("node-lights");
    lights.start();
    for (const char* light : {"#EnvironmentAmbientLight", "#sun-light", "#lamp-light", "#spot-light"}) {
        InstanceElement(w, URI(light)).add(Pelto::PEL_ELEMENT_INSTANCE_LIGHT);
    }
    lights.end();

    scenes.closeVisualScene();
    scenes.closeLibrary();
}

void writeAnimations(StreamWriter& w) {
    LibraryAnimations animations(w);
    animations.openAnimation();
    const std::string base = "node-box_translation.X";
    // Three key times, three outputs and three interpolation names: the sources are read in
    // parallel, so all need the same length. The first output, 10, equals the box's own X
    // translation.
    writeFloatSource(w, base + LibraryAnimations::SUFFIX_INPUT, {"TIME"}, {0, 0.5, 1});
    writeFloatSource(w, base + LibraryAnimations::SUFFIX_OUTPUT, {"X"}, {10, 12.5, -3});
    std::vector<std::string> interpolations;
    for (const int32_t type : {LibraryAnimations::LINEAR, LibraryAnimations::BEZIER, LibraryAnimations::LINEAR}) {
        interpolations.push_back(LibraryAnimations::getInterpolationTypeName(type));
    }
    writeTextSource(w, ArraySource::NAME_SOURCE, base + LibraryAnimations::SUFFIX_INTERPOLATION, "INTERPOLATION",
                    interpolations);

    AnimationSampler sampler(w, base + LibraryAnimations::SUFFIX_SAMPLER);
    sampler.addInput(InputSemantic::INPUT, URI("#" + base + LibraryAnimations::SUFFIX_INPUT));
    sampler.addInput(InputSemantic::OUTPUT, URI("#" + base + LibraryAnimations::SUFFIX_OUTPUT));
    sampler.addInput(InputSemantic::INTERPOLATION, URI("#" + base + LibraryAnimations::SUFFIX_INTERPOLATION));
    sampler.add();
    // The target reads as node id, slash, transform sid, dot, component: the X value of the
    // translation in node-box. The source must be the sampler's id with a leading hash.
    AnimationChannel(w, URI("#" + base + LibraryAnimations::SUFFIX_SAMPLER), "node-box/translation.X").add();
    animations.closeLibrary();
}

// Returns the finished file's text and leaves the file on disk for the caller to remove.
std::string writeSample(const std::string& path) {
#ifdef _WIN32
    _putenv_s("TZ", "UTC");
    _tzset();
#else
    setenv("TZ", "UTC", 1);
    tzset();
#endif
    // Must be in place before writeAsset runs; the nullptr passed further down takes the fixed
    // clock out again, so it does not reach other tests.
    Asset::setClock(&sampleClock);
    {
        // The block destroys the writer before readFile opens the path, so the text read is the
        // complete file. Within it the asset must come first and the scene last, as the schema
        // demands.
        StreamWriter w(path);
        w.startDocument();
        writeAsset(w);
        writeEffects(w);
        writeMaterials(w);
        writeGeometries(w);
        writeControllers(w);
        writeCameras(w);
        writeLights(w);
        writeImages(w);
        writeVisualScenes(w);
        writeAnimations(w);
        Scene(w, URI("#MaxScene")).add();
        w.endDocument();
        EXPECT_TRUE(w.finish());
    }
    Asset::setClock(nullptr);
    return WriterTest::readFile(path);
}

class SampleDocument : public WriterTest::WriterFixture {};

TEST_F(SampleDocument, MatchesTheGoldenFile) {
    const std::string path = WriterTest::scratchPath("sample");
    const std::string text = writeSample(path);
    const std::string golden = WriterTest::readFile(std::string(VELLANOR_SOURCE_DIR) + "/writer/tests/data/sample.dae");
    EXPECT_EQ(text, golden) << "the document written is kept in " << path;
    // On a mismatch the file stays, so it can be compared with the golden one by hand.
    if (text == golden) std::filesystem::remove(path);
}

TEST_F(SampleDocument, ValidatesAgainstTheSchema) {
    const std::string schema = std::string(VELLANOR_SCHEMA_DIR) + "/collada-1.4.1.xsd";
    // A missing schema or missing tool skips the test with a reason instead of failing it, and the
    // skip returns at once, before a file is written.
    if (!std::filesystem::exists(schema)) GTEST_SKIP() << "schema folder absent: " << VELLANOR_SCHEMA_DIR;
    if (std::system("xmllint --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "xmllint not installed";
    const std::string path = WriterTest::scratchPath("sample");
    writeSample(path);
    // The single quotes keep paths with spaces in one piece, and joining the error stream to the
    // output puts the validator's messages in the test log.
    const std::string command = "xmllint --noout --schema '" + schema + "' '" + path + "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::filesystem::remove(path);
}

}  // namespace
