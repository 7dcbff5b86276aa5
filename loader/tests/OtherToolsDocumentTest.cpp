// Valid documents shaped as other tools write them: positions read through their
// accessor, images declared inside effects, documents reached under several spellings,
// schema-instance attributes.
#include "LoaderTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace LoaderTest;

namespace {

using DocumentFunction = std::string (*)(const std::string&, const std::string&, const std::string&);

// Pairs a schema version with the function that wraps fragments into a whole document of that
// version. The tests that loop over VERSIONS run the same fragments through both parsers, and the
// name goes into the trace so that a failure tells which one it was.
struct Version {
    const char* name;
    // The fragments go in as the first argument; the tests here leave the other two empty.
    DocumentFunction document;
};

const Version VERSIONS[] = {{"1.4.1", &document14}, {"1.5.0", &document15}};

// One triangle whose positions source is `source` (id "pos"), then a second mesh "ok"
// of plain positions.
std::string twoMeshes(const Version& version, const std::string& source) {
    return version.document(R"(<library_geometries><geometry id="g"><mesh>
  )" + source + R"(
  <vertices id="v"><input semantic="POSITION" source="#pos"/></vertices>
  <triangles count="1"><input semantic="VERTEX" source="#v" offset="0"/><p>0 1 2</p></triangles>
</mesh></geometry>
<geometry id="ok"><mesh>
  <source id="okp"><float_array id="okp-a" count="9">0 0 0 1 0 0 0 1 0</float_array>
    <technique_common><accessor source="#okp-a" count="3" stride="3">
      <param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/>
    </accessor></technique_common></source>
  <vertices id="okv"><input semantic="POSITION" source="#okp"/></vertices>
  <triangles count="1"><input semantic="VERTEX" source="#okv" offset="0"/><p>0 1 2</p></triangles>
</mesh></geometry></library_geometries>)",
                            std::string(), std::string());
}

// Builds the source that twoMeshes puts into mesh "g". The ids are fixed on purpose: the vertices
// element there refers to #pos, and the accessors of the cases refer to #pos-a. The count is
// written as given and not worked out from the values, so the two must be kept in step by the
// caller.
std::string floatSource(const std::string& values, uint64_t count, const std::string& accessor) {
    return "<source id=\"pos\"><float_array id=\"pos-a\" count=\"" + std::to_string(count) + "\">" + values +
           "</float_array>\n    <technique_common>" + accessor + "</technique_common></source>";
}

}  // namespace

// Whatever the layout in the file, the geometry must come out as packed triples. Component k of
// element i is read from offset + i * stride + k, and the param names decide which coordinate it
// becomes. With stride 5, element 1 starts at value 5, so 4 5 6 is taken and the 0.3 0.4 after it
// is passed over.
TEST(OtherToolsDocuments, PositionsAreReadThroughTheirAccessor) {
    // With X and Y alone the missing Z is filled with 0: the pair 1 2 becomes 1 2 0.
    const std::string xy = R"(<param name="X" type="float"/><param name="Y" type="float"/>)";
    const std::string xyz = xy + R"(<param name="Z" type="float"/>)";
    struct Case {
        const char* name;
        std::string source;
        std::vector<float> positions;
    };
    // Two cases need working out. With the params in the order Z, X, Y the values 3 1 2 mean Z=3,
    // X=1, Y=2 and come out as 1 2 3. In the last case 10 values at stride 4 hold 10 / 4 = 2 whole
    // elements, so two positions are expected although the accessor counts 9, and the trailing 7 8
    // is dropped.
    const Case cases[] = {
        {"stride 2, params X and Y", floatSource("1 2 3 4 5 6", 6,
                                                 "<accessor source=\"#pos-a\" count=\"3\" stride=\"2\">" + xy +
                                                     "</accessor>"),
         {1, 2, 0, 3, 4, 0, 5, 6, 0}},
        {"stride 5 shared with texture coordinates",
         floatSource("1 2 3 0.1 0.2 4 5 6 0.3 0.4 7 8 9 0.5 0.6", 15,
                     "<accessor source=\"#pos-a\" count=\"3\" stride=\"5\">" + xyz +
                         R"(<param name="S" type="float"/><param name="T" type="float"/></accessor>)"),
         {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"stride 5 with unnamed params after the three",
         floatSource("1 2 3 0.1 0.2 4 5 6 0.3 0.4 7 8 9 0.5 0.6", 15,
                     "<accessor source=\"#pos-a\" count=\"3\" stride=\"5\">" + xyz +
                         R"(<param type="float"/><param type="float"/></accessor>)"),
         {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"an offset", floatSource("9 9 1 2 3 4 5 6 7 8 9", 11,
                                  "<accessor source=\"#pos-a\" count=\"3\" offset=\"2\" stride=\"3\">" + xyz +
                                      "</accessor>"),
         {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"params named in another order",
         floatSource("3 1 2 6 4 5 9 7 8", 9,
                     R"(<accessor source="#pos-a" count="3" stride="3"><param name="Z" type="float"/>)"
                     R"(<param name="X" type="float"/><param name="Y" type="float"/></accessor>)"),
         {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"a count beyond the array reads the whole elements it holds",
         floatSource("1 2 3 0 4 5 6 0 7 8", 10,
                     "<accessor source=\"#pos-a\" count=\"9\" stride=\"4\">" + xyz + "</accessor>"),
         {1, 2, 3, 4, 5, 6}},
    };
    for (const Version& version : VERSIONS) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(version.name) + ": " + c.name);
            // The error handler, loader and writer are new for each pair of version and case, so
            // neither reports nor ids carry over from one to the next.
            RecordingErrors errors;
            Morrask::DocumentLoader loader(&errors);
            RecordingWriter writer;
            // True is expected for the count beyond the array as well: that is reported, but the
            // load goes on.
            EXPECT_TRUE(loadText(loader, writer, twoMeshes(version, c.source)));
            // A count the array cannot hold is named, once.
            const bool short_ = std::string(c.name).starts_with("a count beyond");
            // An ASSERT, because the block below indexes the first error. The message checks for
            // an empty list itself, since the assertion can also fail when an expected report did
            // not come.
            ASSERT_EQ(errors.errors.size(), short_ ? 1u : 0u)
                << (errors.errors.empty() ? std::string() : errors.errors[0].message);
            if (short_) {
                EXPECT_NE(errors.errors[0].message.find("counts 9 element(s) of 4 value(s), but its array holds 10 "
                                                        "value(s): only the 2 whole element(s) it holds are read."),
                          std::string::npos)
                    << errors.errors[0].message;
            }
            // Both meshes must arrive, the one under test first, in document order; the second
            // shows that an odd accessor does not disturb the mesh after it.
            ASSERT_EQ(writer.geometries.size(), 2u);
            EXPECT_EQ(writer.geometries[0].positions, c.positions);
            ASSERT_EQ(writer.geometries[0].primitives.size(), 1u);
            // The indices count elements, not floats, so repacking the positions must leave them
            // as they stand in the document.
            EXPECT_EQ(writer.geometries[0].primitives[0].positions, (std::vector<uint32_t>{0, 1, 2}));
            EXPECT_EQ(writer.geometries[1].positions.size(), 9u);
        }
    }
}

// A positions source that gives fewer than two coordinates skips its mesh alone, with an
// error that does not stop the import.
TEST(OtherToolsDocuments, PositionsWithoutTwoCoordinatesSkipTheirMeshAlone) {
    // Two ways to fall short: an accessor that names X alone, and a source with no accessor at
    // all, although its array holds nine values.
    const std::string cases[] = {
        floatSource("1 2 3", 3, R"(<accessor source="#pos-a" count="3"><param name="X" type="float"/></accessor>)"),
        "<source id=\"pos\"><float_array id=\"pos-a\" count=\"9\">0 0 0 1 0 0 1 1 0</float_array></source>",
    };
    for (const Version& version : VERSIONS) {
        for (const std::string& source : cases) {
            SCOPED_TRACE(std::string(version.name) + ": " + source);
            RecordingErrors errors;
            Morrask::DocumentLoader loader(&errors);
            RecordingWriter writer;
            EXPECT_TRUE(loadText(loader, writer, twoMeshes(version, source)));
            // Exactly one report for the mesh, so the triangles that refer to the skipped
            // positions must not add another of their own.
            ASSERT_EQ(errors.errors.size(), 1u);
            EXPECT_EQ(errors.errors[0].severity, 0);
            EXPECT_NE(errors.errors[0].message.find("The positions source pos of mesh g gives no two or three "
                                                    "coordinates per vertex"),
                      std::string::npos)
                << errors.errors[0].message;
            // Mesh "g" never reaches the writer, not even as an empty geometry, and "ok" after it
            // is still written.
            ASSERT_EQ(writer.geometries.size(), 1u);
            EXPECT_EQ(writer.geometries[0].originalId, "ok");
        }
    }
}

namespace {

// An effect whose texture's surface names `image`; `effectHead` and `profileHead` are
// the children before the effect's newparams and before the profile's newparams.
std::string texturedEffect(const std::string& effectHead, const std::string& profileHead,
                           const std::string& surfaceInit, const std::string& libraryImages = std::string()) {
    // Builds the chain the loader has to follow: the diffuse texture names "samp", whose sampler
    // names "surf", whose surface is initialised from the image that surfaceInit names. The image
    // itself comes in through one of the two heads or through libraryImages, which is placed
    // before the effects.
    return document14(libraryImages + R"(<library_effects><effect id="fx">)" + effectHead + R"(
  <profile_COMMON>)" + profileHead + R"(
    <newparam sid="surf"><surface type="2D">)" + surfaceInit + R"(</surface></newparam>
    <newparam sid="samp"><sampler2D><source>surf</source></sampler2D></newparam>
    <technique sid="common"><phong><diffuse><texture texture="samp" texcoord="UV0"/></diffuse></phong></technique>
  </profile_COMMON></effect></library_effects>)");
}

// The id and the name differ in their first letter, so the test can tell whether one was taken for
// the other.
const char* const WOOD = R"(<image id="wood" name="Wood"><init_from>maps/wood.png</init_from></image>)";

}  // namespace

// The cases vary where the image is declared and how the surface refers to it. Each must end the
// same way: one image written, and a sampler that points at it.
TEST(OtherToolsDocuments, ImagesOfEffectsAndSurfacesInitialisedForAllResolve) {
    // Here the image id is the text of the element, while the other three forms carry it in the
    // ref attribute of a child.
    const std::string fromWood = "<init_from>wood</init_from>";
    struct Case {
        const char* name;
        std::string document;
    };
    // Each case supplies WOOD in exactly one place, which is why one image is expected throughout.
    // The last case leaves both heads empty and takes it from library_images.
    const Case cases[] = {
        {"an image inside the effect", texturedEffect(WOOD, "", fromWood)},
        {"an image inside profile_COMMON", texturedEffect("", WOOD, fromWood)},
        {"init_planar", texturedEffect(WOOD, "", R"(<init_planar><all ref="wood"/></init_planar>)")},
        {"init_cube", texturedEffect("", WOOD, R"(<init_cube><all ref="wood"/></init_cube>)")},
        {"init_volume", texturedEffect("", "", R"(<init_volume><all ref="wood"/></init_volume>)",
                                       std::string("<library_images>") + WOOD + "</library_images>")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingErrors errors;
        Morrask::DocumentLoader loader(&errors);
        RecordingWriter writer;
        EXPECT_TRUE(loadText(loader, writer, c.document));
        // The text after << is evaluated when the check fails, which is when the list is not
        // empty, so the first error exists by then.
        EXPECT_TRUE(errors.errors.empty()) << errors.errors[0].message;
        ASSERT_EQ(writer.images.size(), 1u);
        EXPECT_EQ(writer.images[0]->originalId, "wood");
        EXPECT_EQ(writer.images[0]->name, "Wood");
        EXPECT_EQ(writer.images[0]->imageURI.getURIString(), "maps/wood.png");
        ASSERT_EQ(writer.effects.size(), 1u);
        ASSERT_EQ(writer.effects[0]->commonEffects.getCount(), 1u);
        const Daskel::EffectCommon& common = *writer.effects[0]->commonEffects[0];
        ASSERT_EQ(common.samplers.getCount(), 1u);
        ASSERT_NE(common.samplers[0], nullptr);
        // The ids have to agree, not just be set: this is what ties the sampler to the image that
        // was written.
        EXPECT_EQ(common.samplers[0]->sourceImage, writer.images[0]->uniqueId);
    }
}

// A document opened by a relative path whose other document refers back to it under
// another spelling is read once: each object is written once, under one unique id.
TEST(OtherToolsDocuments, EverySpellingOfOneFileIsOneDocument) {
    for (const Version& version : VERSIONS) {
        SCOPED_TRACE(version.name);
        // A folder for each version, so the second round does not meet the files of the first.
        const std::filesystem::path folder = scratchFolder(std::string("spellings-") + version.name);
        std::filesystem::create_directories(folder);
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete on disk before the loader opens it. Its node refers to b.dae, whose nodes refer
        // back to the geometry here, which makes the references a circle.
        std::ofstream(folder / "a.dae") << version.document(R"(<library_geometries><geometry id="ga"><mesh>
  <source id="p"><float_array id="pa" count="9">0 0 0 1 0 0 0 1 0</float_array>
    <technique_common><accessor source="#pa" count="3" stride="3"/></technique_common></source>
  <vertices id="v"><input semantic="POSITION" source="#p"/></vertices>
</mesh></geometry></library_geometries>
<library_visual_scenes><visual_scene id="scene"><node id="na"><instance_node url="b.dae#nb"/></node>
</visual_scene></library_visual_scenes>)",
                                                            std::string(), std::string());
        // Two more spellings of the first file: one through "./", one that climbs out of the
        // folder and comes back in by its name. Together with the relative path given to
        // loadDocument they must all lead to the same file.
        std::ofstream(folder / "b.dae") << version.document(
            R"(<library_nodes><node id="nb"><instance_geometry url="./a.dae#ga"/></node>
<node id="nc"><instance_geometry url="../)" +
                folder.filename().string() + R"(/a.dae#ga"/></node></library_nodes>)",
            std::string(), std::string());
        // The working directory belongs to the whole process. It is kept here and put back right
        // after the load, ahead of the checks, because a failing ASSERT leaves the test at once
        // and would strand later tests in the scratch folder.
        const std::filesystem::path before = std::filesystem::current_path();
        std::filesystem::current_path(folder);
        RecordingErrors errors;
        Morrask::DocumentLoader loader(&errors);
        RecordingWriter writer;
        const bool loaded = loader.loadDocument("./a.dae", &writer);
        std::filesystem::current_path(before);
        EXPECT_TRUE(loaded);
        // Two files were read, so two ids were used up. A spelling taken for a file of its own
        // would push the next id to 3 or beyond.
        EXPECT_EQ(loader.getNextFileId(), 2u);
        ASSERT_EQ(writer.geometries.size(), 1u);
        EXPECT_EQ(writer.visualScenes.size(), 1u);
        ASSERT_EQ(writer.libraryNodes.size(), 1u);
        const Daskel::LibraryNodes& nodes = *writer.libraryNodes[0];
        ASSERT_EQ(nodes.nodes.getCount(), 2u);
        for (const Daskel::Node* node : nodes.nodes) {
            ASSERT_EQ(node->instanceGeometries().getCount(), 1u) << node->originalId;
            // Both nodes, each with its own spelling, must point at the one geometry that was
            // written, and not at an id that was handed out for a second reading.
            EXPECT_EQ(node->instanceGeometries()[0]->targetId, writer.geometries[0].uniqueId)
                << node->originalId;
        }
    }
}

// Attributes of the schema-instance namespace, under any prefix and on any element, are
// skipped without a report by both parsers; other undeclared attributes still are reported.
TEST(OtherToolsDocuments, SchemaInstanceAttributesAreSkippedWithoutReport) {
    // The parsers have to recognise the namespace by this URI, since the cases below bind it to
    // different prefixes.
    const std::string instance = "http://www.w3.org/2001/XMLSchema-instance";
    struct Case {
        const char* name;
        std::string rootAttributes;
        std::string nodeAttributes;
        size_t reports;
    };
    // The second case uses another prefix, and on the node as well as on the root. The third keeps
    // the local name schemaLocation but binds its prefix to a different namespace, so it must be
    // reported: the URI decides, neither the prefix nor the attribute's name.
    const Case cases[] = {
        {"xsi:schemaLocation on the root", " xmlns:xsi=\"" + instance + "\" xsi:schemaLocation=\"urn:x x.xsd\"", "", 0},
        {"another prefix", " xmlns:si=\"" + instance + "\" si:schemaLocation=\"urn:x x.xsd\"", " si:nil=\"false\"", 0},
        {"a prefix of another namespace", " xmlns:o=\"urn:other\" o:schemaLocation=\"urn:x x.xsd\"", "", 1},
    };
    for (const Version& version : VERSIONS) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(version.name) + ": " + c.name);
            std::string text = version.document(
                "<library_nodes><node id=\"n\"" + c.nodeAttributes + "/></library_nodes>", std::string(),
                std::string());
            // The search for version starts at the root tag, so a version in an XML declaration
            // before it is not hit. Both the match and the inserted text begin with a space, which
            // keeps the attributes apart: the new ones land between the preceding text and
            // version.
            text.insert(text.find(" version=\"", text.find("<COLLADA")), c.rootAttributes);
            RecordingErrors errors;
            Morrask::DocumentLoader loader(&errors);
            RecordingWriter writer;
            EXPECT_TRUE(loadText(loader, writer, text));
            ASSERT_EQ(errors.errors.size(), c.reports) << (errors.errors.empty() ? "" : errors.errors[0].message);
            if (c.reports != 0) {
                // The report must name the attribute with its prefix, so that the author of a
                // document can find it.
                EXPECT_NE(errors.errors[0].message.find("ERROR_UNKNOWN_ATTRIBUTE"), std::string::npos);
                EXPECT_NE(errors.errors[0].message.find("o:schemaLocation"), std::string::npos);
            }
            // The library is written in the reported case too: an unknown attribute does not cost
            // the element that carries it or what lies inside.
            EXPECT_EQ(writer.libraryNodes.size(), 1u);
        }
    }
}
