// COLLADA 1.5 documents through the loader: the root loader's starts, the adapters'
// conversions, and 1.5 twins of 1.4 documents loading alike.
#include "LoaderTestSupport.h"
#include "ObjectDump.h"

#include "framework/Node.h"
#include "parser/runtime/ElementHash.h"

#include <algorithm>

#include <gtest/gtest.h>

using namespace LoaderTest;

namespace {

// The path starts from the VELLANOR_SOURCE_DIR build macro, so when that is absolute the test data
// is found whatever directory the test runs in.
std::string dataFile(const std::string& name) {
    return std::string(VELLANOR_SOURCE_DIR) + "/loader/tests/data/" + name;
}

// Replaces the line that starts with `start` (after indentation) by `replacement`.
void replaceLine(std::vector<std::string>& lines, const std::string& start, const std::string& replacement) {
    // The search takes the first match and leaves later ones alone, so `start` has to be long
    // enough to pick out the intended line.
    const auto it = std::find_if(lines.begin(), lines.end(), [&](const std::string& line) {
        // Comparing from the first non-space character lets callers give `start` without
        // indentation. The whole line is overwritten, though, so `replacement` must bring its own
        // leading spaces.
        return line.compare(line.find_first_not_of(' '), start.size(), start) == 0;
    });
    // A fatal assertion leaves just this helper, not the calling test. The lines then stay as they
    // were, and the caller's later comparison still runs.
    ASSERT_NE(it, lines.end()) << start;
    *it = replacement;
}

// Removes the line that starts with `start` and the deeper-indented lines after it.
void dropBlock(std::vector<std::string>& lines, const std::string& start) {
    // Unlike replaceLine, this matches from column 0, so `start` has to name an unindented line
    // that opens a block.
    const auto it = std::find_if(lines.begin(), lines.end(),
                                 [&](const std::string& line) { return line.compare(0, start.size(), start) == 0; });
    ASSERT_NE(it, lines.end()) << start;
    // The search begins one line further on because the opening line is itself unindented and
    // would end the block at once. With no unindented line after it, the block runs to the end of
    // the dump.
    const auto end = std::find_if(it + 1, lines.end(), [](const std::string& line) { return line[0] != ' '; });
    lines.erase(it, end);
}

// Reaches the first sampler of the first common effect of the first recorded effect. The result
// refers into what the writer recorded, so use it while the writer is alive. With no effect
// recorded, at(0) throws and the test fails.
const Daskel::Sampler& onlySampler(const RecordingWriter& writer) {
    return *writer.effects.at(0)->commonEffects[0]->samplers[0];
}

}  // namespace

TEST(Collada15Load, TwinsOfOneAnotherLoadAlike) {
    // Starting at -1 makes the zero checks after the first pair fail if dumpDocument leaves a
    // count unset.
    int32_t errors14 = -1;
    int32_t errors15 = -1;
    std::vector<std::string> dump14 = dumpDocument(dataFile("every-library.dae"), &errors14);
    std::vector<std::string> dump15 = dumpDocument(dataFile("every-library-15.dae"), &errors15);
    EXPECT_EQ(errors14, 0);
    EXPECT_EQ(errors15, 0);
    // The 1.5 author's e-mail and website are dropped; a 1.5 image carries no format or size.
    replaceLine(dump14, "format=PNG size=64x64x", "  format= size=0x0x1");
    EXPECT_EQ(dump14, dump15);

    dump14 = dumpDocument(dataFile("mesh.dae"), &errors14);
    dump15 = dumpDocument(dataFile("mesh-15.dae"), &errors15);
    EXPECT_EQ(errors14, 0);
    EXPECT_EQ(errors15, 0);
    // A 1.5 spline reaches no loader.
    replaceLine(dump14, "events asset geometry geometry ", "events asset geometry scene visual_scene library_nodes kinematics_scene finish");
    // This goes with the events line above: the spline's own "geometry" event and its dumped block
    // both have to leave the 1.4 dump before the two can match.
    dropBlock(dump14, "geometry UniqueID(359,1,0) type=1 name=s");
    EXPECT_EQ(dump14, dump15);
}

// Fills the document with well-formed libraries that produce no writer call of their own, and
// checks that they cause neither errors nor stray output.
TEST(Collada15Load, ADocumentWithNothingTheLoaderTakesWritesNothing) {
    const std::string text =
        "<COLLADA xmlns=\"http://www.collada.org/2008/03/COLLADASchema\" version=\"1.5.0\">"
        "<asset><created>2014-03-07T09:05:02Z</created><modified>2014-03-07T09:05:02Z</modified></asset>"
        "<library_physics_materials><physics_material id=\"pm\"><technique_common><dynamic_friction>0.5"
        "</dynamic_friction></technique_common></physics_material></library_physics_materials>"
        "<library_animation_clips><animation_clip id=\"clip\" start=\"0\"><instance_animation url=\"#a\"/>"
        "</animation_clip></library_animation_clips>"
        "<library_force_fields><force_field><technique profile=\"X\"/></force_field></library_force_fields>"
        "</COLLADA>";
    RecordingErrors errors;
    Morrask::DocumentLoader loader(&errors);
    RecordingWriter writer;
    ASSERT_TRUE(loadText(loader, writer, text));
    // The whole list is compared, so an extra event or a changed order fails too. The kinematics
    // scene is written even though the document holds none.
    EXPECT_EQ(writer.events, (std::vector<std::string>{"asset", "kinematics_scene", "finish"}));
    EXPECT_TRUE(errors.errors.empty());
}

// The library assets say X_UP and meter while the document's own says Z_UP and centimeter, so a
// value taken from the wrong asset shows up in the checks.
TEST(Collada15Load, OnlyTheDocumentsOwnAssetDescribesTheDocument) {
    const std::string libraryAssets =
        "<library_geometries><asset><unit meter=\"1\" name=\"meter\"/><up_axis>X_UP</up_axis></asset>"
        "</library_geometries>"
        "<library_visual_scenes><asset><up_axis>X_UP</up_axis></asset><visual_scene id=\"w\"/>"
        "</library_visual_scenes>";
    const std::string tail = "<unit meter=\"0.01\" name=\"centimeter\"/><up_axis>Z_UP</up_axis>";
    // Both schema versions must behave alike here, and the text is streamed on failure to tell
    // which one broke.
    for (const std::string& text : {document14(libraryAssets, tail), document15(libraryAssets, tail)}) {
        Morrask::DocumentLoader loader(nullptr);
        RecordingWriter writer;
        ASSERT_TRUE(loadText(loader, writer, text));
        // Three asset elements are in the text, yet one asset reaches the writer.
        ASSERT_EQ(writer.assets.size(), 1u) << text;
        EXPECT_EQ(writer.assets[0]->upAxis, Daskel::FileInfo::Z_UP);
        EXPECT_EQ(writer.assets[0]->unit.linearUnitName, "centimeter");
        // The visual scene follows an asset inside its library, so this shows that passing over
        // the asset does not lose the elements after it.
        EXPECT_EQ(writer.visualScenes.size(), 1u);
    }
}

TEST(Collada15Load, EachLibraryAndGeometryStartsItsOwnLoader) {
    const std::string body =
        "<library_effects><effect id=\"a\"><profile_COMMON><technique sid=\"t\"><lambert/></technique>"
        "</profile_COMMON></effect></library_effects>"
        "<library_effects><effect id=\"b\" name=\"B\"><profile_COMMON><technique sid=\"t\"><phong/></technique>"
        "</profile_COMMON></effect></library_effects>"
        "<library_geometries><geometry><mesh><source id=\"p\"><float_array id=\"pa\" count=\"3\">0 0 0"
        "</float_array><technique_common><accessor source=\"#pa\" count=\"1\" stride=\"3\"><param name=\"X\" "
        "type=\"float\"/><param name=\"Y\" type=\"float\"/><param name=\"Z\" type=\"float\"/></accessor>"
        "</technique_common></source><vertices id=\"v\"><input semantic=\"POSITION\" source=\"#p\"/></vertices>"
        "<triangles count=\"1\"><input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/><p>0 0 0</p></triangles>"
        "</mesh></geometry>"
        "<geometry id=\"curve\"><spline><source id=\"cv\"><float_array id=\"cva\" count=\"3\">0 0 0</float_array>"
        "</source><control_vertices><input semantic=\"POSITION\" source=\"#cv\"/></control_vertices></spline>"
        "</geometry></library_geometries>";
    Morrask::DocumentLoader loader(nullptr);
    RecordingWriter writer;
    ASSERT_TRUE(loadText(loader, writer, document15(body)));
    // The effects sit in two separate library_effects elements, so a second library of the same
    // kind must add to the first one's results and not replace them.
    ASSERT_EQ(writer.effects.size(), 2u);
    EXPECT_EQ(writer.effects[0]->originalId, "a");
    EXPECT_EQ(writer.effects[1]->name, "B");
    EXPECT_EQ(writer.effects[1]->commonEffects[0]->shaderType, Daskel::EffectCommon::SHADER_PHONG);
    // The geometry without name or id has neither; the spline reaches no loader.
    ASSERT_EQ(writer.geometries.size(), 1u);
    EXPECT_EQ(writer.geometries[0].name, "");
    EXPECT_EQ(writer.geometries[0].originalId, "");
    // The triangle uses index 0 three times, but positions follow the source array: one vertex
    // gives 3 floats, not the 9 that a copy per corner would give.
    EXPECT_EQ(writer.geometries[0].positions, (std::vector<float>{0, 0, 0}));
}

TEST(Collada15Load, RootTechniquesAreOfferedWithTheInvalidIdAndNoObject) {
    RecordingExtraHandler mine("MINE");
    Morrask::DocumentLoader loader(nullptr);
    // The handler is registered before the load, as techniques are offered while the document is
    // read. It is declared before the loader and so outlives it.
    loader.registerExtraDataCallbackHandler(&mine);
    RecordingWriter writer;
    ASSERT_TRUE(loadText(loader, writer,
                         document15("<library_geometries><extra><technique profile=\"MINE\"><lib/></technique>"
                                    "</extra></library_geometries>"
                                    "<extra><technique profile=\"MINE\"><top/></technique></extra>")));
    ASSERT_EQ(mine.offers.size(), 2u);
    for (const auto& offer : mine.offers) {
        EXPECT_EQ(offer.uniqueId, Daskel::UniqueId::INVALID);
        EXPECT_FALSE(offer.hasObject);
    }
    // With no object or id to go by, the element hash is what tells the two offers apart: it names
    // the element that holds the extra, first the library and then the document root.
    EXPECT_EQ(mine.offers[0].elementHash, elementHash("library_geometries"));
    EXPECT_EQ(mine.offers[1].elementHash, elementHash("COLLADA"));
    // The handler sees the content of its techniques in document order, without the technique
    // elements themselves.
    EXPECT_EQ(mine.events, (std::vector<std::string>{"<lib", "</lib", "<top", "</top"}));
}

TEST(Collada15Load, SamplerWrapModesAreRemapped) {
    struct Case {
        const char* wrap;
        int32_t mode;
    };
    const Case cases[] = {
        {"WRAP", Daskel::Sampler::WRAP_MODE_WRAP},     {"CLAMP", Daskel::Sampler::WRAP_MODE_CLAMP},
        {"BORDER", Daskel::Sampler::WRAP_MODE_BORDER}, {"MIRROR", Daskel::Sampler::WRAP_MODE_MIRROR},
        // The framework has no mode for it: the sampler keeps its default.
        {"MIRROR_ONCE", Daskel::Sampler::WRAP_MODE_WRAP},
    };
    for (const Case& c : cases) {
        const std::string body =
            std::string("<library_images><image id=\"img\"><init_from><ref>a.png</ref></init_from></image>"
                        "</library_images><library_effects><effect id=\"fx\"><profile_COMMON><newparam sid=\"s\">"
                        "<sampler2D><instance_image url=\"#img\"/><wrap_s>") +
            c.wrap + "</wrap_s></sampler2D></newparam><technique sid=\"t\"><lambert><diffuse>"
                     "<texture texture=\"s\" texcoord=\"UV\"/></diffuse></lambert></technique></profile_COMMON>"
                     "</effect></library_effects>";
        // A fresh loader and writer for each case keep index 0 of the effects and images pointing
        // at the current case's objects.
        Morrask::DocumentLoader loader(nullptr);
        RecordingWriter writer;
        ASSERT_TRUE(loadText(loader, writer, document15(body)));
        const Daskel::Sampler& sampler = onlySampler(writer);
        // The 1.5 sampler names its image through instance_image, and that "#img" must resolve to
        // the id under which the image was written.
        EXPECT_EQ(sampler.sourceImage, writer.images.at(0)->uniqueId) << c.wrap;
        EXPECT_EQ(sampler.wrapS, c.mode) << c.wrap;
    }
}

TEST(Collada15Load, ImagesTakeTheirUriAndNotTheirEmbeddedData) {
    const std::string body =
        "<library_images><image id=\"a\" sid=\"s\" name=\"A\"><init_from><ref>tex/a.png</ref></init_from></image>"
        "<image id=\"b\"><init_from><hex format=\"PNG\">89504E47</hex></init_from></image></library_images>";
    Morrask::DocumentLoader loader(nullptr);
    RecordingWriter writer;
    ASSERT_TRUE(loadText(loader, writer, document15(body)));
    // The image with nothing but embedded data is still written, so references to it have an
    // object to reach; it just has no source.
    ASSERT_EQ(writer.images.size(), 2u);
    const Daskel::Image& a = *writer.images[0];
    EXPECT_EQ(a.name, "A");
    EXPECT_EQ(a.sourceKind, Daskel::Image::SOURCE_KIND_URI);
    // The reference is kept relative, as the document spells it.
    EXPECT_EQ(a.imageURI.getURIString(), "tex/a.png");
    // The format is not derived from the ".png" suffix.
    EXPECT_EQ(a.format, "");
    EXPECT_EQ(a.width, 0u);
    EXPECT_EQ(a.height, 0u);
    const Daskel::Image& b = *writer.images[1];
    EXPECT_EQ(b.sourceKind, Daskel::Image::SOURCE_KIND_NONE);
    EXPECT_EQ(b.imageURI.getURIString(), "");
}

TEST(Collada15Load, InstanceNodesCarryProxyAndUrl) {
    const std::string body =
        "<library_nodes><node id=\"part\"/></library_nodes>"
        "<library_visual_scenes><visual_scene id=\"w\"><node id=\"n\">"
        "<instance_node proxy=\"#part\" url=\"#part\"/><instance_node url=\"#part\"/></node></visual_scene>"
        "</library_visual_scenes>";
    Morrask::DocumentLoader loader(nullptr);
    RecordingWriter writer;
    ASSERT_TRUE(loadText(loader, writer, document15(body)));
    ASSERT_EQ(writer.visualScenes.size(), 1u);
    const Daskel::Node& node = *writer.visualScenes[0]->rootNodes[0];
    // The proxy is an attribute of the first instance and adds no instance of its own, so two
    // elements give two instances.
    ASSERT_EQ(node.instanceNodes().getCount(), 2u);
    // The expected target is read from the written library node, which proves that the reference
    // was resolved to that object's id.
    const Daskel::UniqueId part = writer.libraryNodes.at(0)->nodes[0]->uniqueId;
    EXPECT_EQ(node.instanceNodes()[0]->targetId, part);
    EXPECT_EQ(node.instanceNodes()[1]->targetId, part);
}


TEST(Collada15Load, TheSceneKeepsItsKinematicsInstance) {
    const std::string body =
        "<library_visual_scenes><visual_scene id=\"w\"><node id=\"n\"/></visual_scene></library_visual_scenes>"
        "<scene><instance_visual_scene url=\"#w\"/><instance_kinematics_scene url=\"#ks\">"
        "<bind_kinematics_model node=\"w/n\"><param>model</param></bind_kinematics_model>"
        "<bind_joint_axis target=\"n/j\"><axis><param>axis_p</param></axis><value><float>0</float></value>"
        "</bind_joint_axis></instance_kinematics_scene></scene>";
    RecordingErrors errors;
    Morrask::DocumentLoader loader(&errors);
    RecordingWriter writer;
    ASSERT_TRUE(loadText(loader, writer, document15(body), "file:///k/doc.dae"));
    // The document has no kinematics scene for the instance.
    ASSERT_EQ(errors.errors.size(), 1u);
    EXPECT_EQ(errors.errors[0].message,
              "Error: ERROR_UNRESOLVED_REFERENCE: Kinematics scene \"file:///k/doc.dae#ks\" could not be found.");
    ASSERT_EQ(writer.scenes.size(), 1u);
    EXPECT_TRUE(writer.scenes[0].hasInstance);
    // These records are read from the loader, not the writer, so the loader must still be alive
    // when they are checked.
    const auto& records = loader.kinematicsData().instanceKinematicsScenes;
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]->url.getURIString(), "file:///k/doc.dae#ks");
    // The instance also holds a bind_kinematics_model, which is not counted here: the one binding
    // is the joint axis, as its target "n/j" confirms.
    ASSERT_EQ(records[0]->bindings.size(), 1u);
    EXPECT_EQ(records[0]->bindings[0]->target.toString(), "n/j");
    // The axis was given as a param, so its name pointer must be set. The assertion is fatal
    // because the next line dereferences it.
    ASSERT_NE(records[0]->bindings[0]->axis.parameterName, nullptr);
    EXPECT_EQ(*records[0]->bindings[0]->axis.parameterName, "axis_p");
}
