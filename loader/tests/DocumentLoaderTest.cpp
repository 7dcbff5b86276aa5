// The document loader's tables: unique ids, file ids, symbol and texture-map numbering.
#include "LoaderTestSupport.h"

#include "loader/DocumentProcessor.h"
#include "parser/collada14/Collada14ScopeMaps.h"

#include <gtest/gtest.h>

// Texture maps count from 0 and material symbols from 1. A name asked for again gets its first
// number back, so the answers depend only on the order of first requests.
TEST(DocumentLoaderTables, NumberingOfSymbolsAndTextureMaps) {
    Morrask::DocumentLoader loader(nullptr);
    EXPECT_EQ(loader.getTextureMapId("a"), 0u);
    EXPECT_EQ(loader.getTextureMapId("b"), 1u);
    EXPECT_EQ(loader.getTextureMapId("a"), 0u);
    EXPECT_EQ(loader.getTextureMapId("c"), 2u);
    Morrask::MaterialSymbolTable& symbols = loader.getMaterialSymbolTable();
    EXPECT_EQ(symbols.getMaterialId("x"), 1);
    EXPECT_EQ(symbols.getMaterialId("y"), 2);
    // The empty symbol has the fixed number 0 and uses up none: x is 1, y is 2, and z, asked for
    // after the empty one, is still 3.
    EXPECT_EQ(symbols.getMaterialId(""), 0);
    EXPECT_EQ(symbols.getMaterialId("x"), 1);
    EXPECT_EQ(symbols.getMaterialId("z"), 3);
}

// One URI can own several unique ids, one for each kind it was asked for as. The file loader and
// the document loader must answer from the same table, so the test puts each question to both.
TEST(DocumentLoaderTables, UniqueIdsFollowTheUriTheyWereFirstAskedFor) {
    Morrask::DocumentLoader loader(nullptr);
    Morrask::SaxParserErrorHandler errorAdapter(nullptr);
    Morrask::FileLoader file(loader, Orvane::URI("file:///a/doc.dae"), errorAdapter, Morrask::ObjectKinds::ALL,
                             loader.loadedKinds());
    const Daskel::UniqueId node = file.getUniqueIdById("n", Daskel::ClassIds::NODE);
    EXPECT_EQ(node, loader.getUniqueId(Orvane::URI("file:///a/doc.dae#n"), Daskel::ClassIds::NODE));
    EXPECT_EQ(file.findUniqueIdById("n"), node);
    // A reference of another kind has an id of its own kind; a controller is of a geometry's.
    const Daskel::UniqueId geometry = file.getUniqueIdById("n", Daskel::ClassIds::GEOMETRY);
    EXPECT_NE(geometry, node);
    EXPECT_EQ(geometry.classId, Daskel::ClassIds::GEOMETRY);
    // A controller request finds the entry that the geometry request made, so the id that comes
    // back still has the class GEOMETRY. A reference may name a geometry where a controller
    // stands, or the other way round, and both must meet in one id.
    EXPECT_EQ(file.getUniqueIdById("n", Daskel::ClassIds::CONTROLLER), geometry);
    EXPECT_EQ(loader.getUniqueId(Orvane::URI("file:///a/doc.dae#n"), Daskel::ClassIds::GEOMETRY), geometry);
    EXPECT_EQ(loader.findUniqueId(Orvane::URI("file:///a/doc.dae#n"), Daskel::ClassIds::GEOMETRY), geometry);
    EXPECT_EQ(loader.findUniqueId(Orvane::URI("file:///a/doc.dae#n"), Daskel::ClassIds::NODE), node);
    // Finding registers nothing: the URI is known as a node and a geometry, but as a camera it was
    // never asked for, so the answer is INVALID and not a new id.
    EXPECT_EQ(loader.findUniqueId(Orvane::URI("file:///a/doc.dae#n"), Daskel::ClassIds::CAMERA),
              Daskel::UniqueId::INVALID);
    // The way back from an id drops the kind: two different ids give the same URI.
    EXPECT_EQ(loader.uriOf(geometry), "file:///a/doc.dae#n");
    EXPECT_EQ(loader.uriOf(node), "file:///a/doc.dae#n");
    EXPECT_EQ(file.findUniqueIdById("unknown"), Daskel::UniqueId::INVALID);
    // An empty id and a null id are different keys and must not be merged into one object.
    EXPECT_NE(file.getUniqueIdById("", Daskel::ClassIds::NODE), file.getUniqueIdById(nullptr, Daskel::ClassIds::NODE));
    // "#n" in the document being read never registers a document; another document is queued once.
    EXPECT_EQ(loader.getNextFileId(), 1u);
    // The first reference into another document gives that document file id 1 and moves the next
    // free one to 2.
    const Daskel::UniqueId other = loader.getUniqueId(Orvane::URI("file:///a/other.dae#g"), Daskel::ClassIds::GEOMETRY);
    EXPECT_EQ(other.fileId, 1u);
    // Only the document part of a URI selects the file id, so #h in other.dae gets the same 1 as
    // #g did.
    EXPECT_EQ(loader.getFileId(Orvane::URI("file:///a/other.dae#h")), 1u);
    // A URI that is nothing but a fragment means the current document and takes no new file id,
    // which is why the next one is still 2 below.
    EXPECT_EQ(loader.getFileId(Orvane::URI("#only-fragment")), loader.getCurrentFileId());
    EXPECT_EQ(loader.getNextFileId(), 2u);
}

// An id that elements of different kinds define is listed once, with every kind that defines
// it; references of other kinds, and elements of one kind that share an id, list nothing.
TEST(DocumentLoaderTables, IdsThatElementsOfDifferentKindsDefineAreListedOnce) {
    Morrask::DocumentLoader loader(nullptr);
    Morrask::SaxParserErrorHandler errorAdapter(nullptr);
    Morrask::FileLoader file(loader, Orvane::URI("file:///a/doc.dae"), errorAdapter, Morrask::ObjectKinds::ALL,
                             loader.loadedKinds());
    // This is a reference, not an element. It makes a camera id for "s" but does not count as a
    // definition, so after the geometry element the list is still empty.
    file.getUniqueIdById("s", Daskel::ClassIds::CAMERA);
    const Daskel::UniqueId geometry = file.getUniqueIdOfElement("s", Daskel::ClassIds::GEOMETRY);
    EXPECT_TRUE(loader.idsSharedAcrossKinds().empty());
    const Daskel::UniqueId camera = file.getUniqueIdOfElement("s", Daskel::ClassIds::CAMERA);
    // A second camera element with the same id adds no kind that is not there already; the set
    // stays geometry and camera until the light comes.
    file.getUniqueIdOfElement("s", Daskel::ClassIds::CAMERA);
    const Daskel::UniqueId light = file.getUniqueIdOfElement("s", Daskel::ClassIds::LIGHT);
    // "r" is defined twice, but by nodes only, and its material is a mere reference. That makes
    // one defining kind, so "r" must be missing from the list.
    file.getUniqueIdOfElement("r", Daskel::ClassIds::NODE);
    file.getUniqueIdOfElement("r", Daskel::ClassIds::NODE);
    file.getUniqueIdById("r", Daskel::ClassIds::MATERIAL);
    EXPECT_NE(geometry, camera);
    EXPECT_NE(camera, light);
    // The camera element takes over the id that the earlier reference reserved, so references read
    // before their element still point at it.
    EXPECT_EQ(camera, file.getUniqueIdById("s", Daskel::ClassIds::CAMERA));
    const std::vector<Morrask::SharedId> shared = loader.idsSharedAcrossKinds();
    // The size is asserted, not just expected, because the lines below index the first entry.
    ASSERT_EQ(shared.size(), 1u);
    EXPECT_EQ(shared[0].uri, "file:///a/doc.dae#s");
    // The kinds are bit flags joined with OR, so the order in which the elements came leaves no
    // trace here.
    EXPECT_EQ(shared[0].kinds, Morrask::ElementKinds::GEOMETRY | Morrask::ElementKinds::CAMERA |
                                   Morrask::ElementKinds::LIGHT);
}

// An id of the document being read takes a shorter road to its unique id than a whole
// reference: both give the same ids, file ids and queued documents, whatever the document's
// URI and the id hold.
TEST(DocumentLoaderTables, AnIdInItsDocumentHasTheUniqueIdOfItsReference) {
    // The URIs differ in what a "#id" is resolved against: letter case of scheme and host, a
    // relative path, a query, no path at all, and a fragment that the new one has to replace.
    const char* const documents[] = {"file:///a/doc.dae", "FILE://LocalHost/a/doc.dae", "doc.dae", "file:///a/doc.dae?v=1",
                                     "http://host/x.dae", "", "?q", "file:a.dae", "file:///a/doc.dae#frag"};
    // The ids hold characters that a URI may treat specially, such as a space, a percent escape,
    // UTF-8 bytes and a second '#'. "n" occurs twice, so the second round has to find its entry
    // instead of making one.
    const char* const ids[] = {"n", "a b", "%20", "\xc3\xbc", "x#y", "n", "?z", "/p"};
    for (const char* document : documents) {
        // Each document gets a new pair of loaders, so the numbering starts afresh and entries of
        // one document cannot hide a difference in the next.
        Morrask::DocumentLoader whole(nullptr);
        Morrask::DocumentLoader shorter(nullptr);
        const Orvane::URI uri(document);
        for (const char* id : ids) {
            for (Daskel::ClassId classId : {Daskel::ClassIds::NODE, Daskel::ClassIds::GEOMETRY}) {
                const Daskel::UniqueId expected = whole.getUniqueId(Orvane::URI(uri, std::string("#") + id), classId);
                // The short way is asked first and therefore makes the entry. The whole reference
                // after it must find that same entry, not add a second one.
                EXPECT_EQ(shorter.getUniqueIdInDocument(uri, id, classId), expected) << document << " " << id;
                EXPECT_EQ(shorter.getUniqueId(Orvane::URI(uri, std::string("#") + id), classId), expected)
                    << document << " " << id;
            }
            // Other documents queued between two ids change nothing of the document's own.
            whole.getUniqueId(Orvane::URI(std::string("file:///b/") + id + ".dae#g"), Daskel::ClassIds::GEOMETRY);
            // Both loaders queue the same foreign documents; if only one did, their file ids would
            // drift apart for reasons that have nothing to do with the short way.
            shorter.getUniqueId(Orvane::URI(std::string("file:///b/") + id + ".dae#g"), Daskel::ClassIds::GEOMETRY);
        }
        // Equal ids are not enough: a short way that queued the document itself once more would
        // show in this count.
        EXPECT_EQ(shorter.getNextFileId(), whole.getNextFileId()) << document;
        EXPECT_EQ(shorter.uriOf(shorter.findUniqueId(Orvane::URI(uri, "#n"))),
                  whole.uriOf(whole.findUniqueId(Orvane::URI(uri, "#n"))))
            << document;
    }
}

// The comparison has to be a strict order, as sorted containers demand: false in both directions
// for equal keys, and true in exactly one direction for different ones.
TEST(DocumentLoaderTables, SkinControllerKeysOrderStrictly) {
    // The controllers share the unique id 0, so only the skin data, the source and the joints can
    // make a difference.
    auto make = [](int64_t data, int64_t source, std::vector<uint64_t> joints) {
        Daskel::SkinController controller(Daskel::UniqueId(Daskel::ClassIds::CONTROLLER, 0));
        controller.skinControllerData = Daskel::UniqueId(Daskel::ClassIds::SKIN_CONTROLLER_DATA, data);
        controller.source = Daskel::UniqueId(Daskel::ClassIds::GEOMETRY, source);
        // The memory is reserved and the count set first, because the loop writes the joints by
        // index and appends nothing.
        controller.joints.allocMemory(joints.size());
        controller.joints.setCount(joints.size());
        for (std::size_t i = 0; i < joints.size(); ++i) {
            controller.joints[i] = Daskel::UniqueId(Daskel::ClassIds::NODE, joints[i]);
        }
        return controller;
    };
    const auto a = make(1, 1, {1, 2});
    const auto same = make(1, 1, {1, 2});
    EXPECT_FALSE(Morrask::compareSkinControllerKeys(a, same));
    EXPECT_FALSE(Morrask::compareSkinControllerKeys(same, a));
    // The keys stand in rising order. Data 0 comes first although its source 9 is the largest, so
    // data outranks source; source 0 comes before 1 in spite of its joint 9, so source outranks
    // joints. With both equal, no joints come first, and {1, 2} comes before {1, 3}.
    const Daskel::SkinController ordered[] = {make(0, 9, {9}), make(1, 0, {9}), make(1, 1, {}), make(1, 1, {0}),
                                              make(1, 1, {1, 2}), make(1, 1, {1, 3})};
    for (std::size_t i = 0; i + 1 < std::size(ordered); ++i) {
        EXPECT_TRUE(Morrask::compareSkinControllerKeys(ordered[i], ordered[i + 1])) << i;
        EXPECT_FALSE(Morrask::compareSkinControllerKeys(ordered[i + 1], ordered[i])) << i;
    }
}

TEST(DocumentLoaderTables, ScopeSelectionMarksWhatIsLoaded) {
    initScopeMapTable14();  // the module does this at load
    struct Case {
        Morrask::ObjectKindFlags kinds;
        Morrask::ObjectKindFlags loadedBefore;
        Morrask::ObjectKindFlags loadedAfter;
    };
    // Flags that were set before must survive: 0x1 is still part of 0x84D, and 0x8 becomes 0xC
    // when 0x4 joins it. Asking for everything leaves the flags as they were.
    const Case cases[] = {
        {Morrask::ObjectKinds::ALL, 0x1, 0x1},
        {Morrask::ObjectKinds::CONTROLLER, 0, 0x200C},
        {Morrask::ObjectKinds::ANIMATION_LIST, 0x1, 0x84D},
        {Morrask::ObjectKinds::VISUAL_SCENE, 0x8, 0xC},
    };
    for (const Case& c : cases) {
        // The selection updates this variable in place, so it works on a copy and the table keeps
        // its starting value.
        Morrask::ObjectKindFlags loaded = c.loadedBefore;
        ElementHandlerMap selection;
        Morrask::RootParser::selectScopeMaps14(c.kinds, loaded, selection);
        EXPECT_EQ(loaded, c.loadedAfter) << c.kinds;
        // Every kind asked for: the parser's full map serves.
        EXPECT_EQ(selection.empty(), c.kinds == Morrask::ObjectKinds::ALL) << c.kinds;
    }
}

// A load that asks for one kind of object delivers only that kind, and no error,
// from a document that holds every library.
TEST(DocumentLoaderTables, PartialLoadsDeliverOnlyTheirKind) {
    // The scope maps are set up here again because a test may be run alone, without the one above.
    initScopeMapTable14();
    // The scene's node refers to the geometry and the light. A load of the scene alone therefore
    // meets references to objects that it does not deliver, and these must not count as errors.
    const std::string document = LoaderTest::document14(R"(
  <library_cameras><camera id="c"><optics><technique_common><perspective><yfov>30</yfov><aspect_ratio>1</aspect_ratio>
    <znear>1</znear><zfar>100</zfar></perspective></technique_common></optics></camera></library_cameras>
  <library_lights><light id="l"><technique_common><point><color>1 1 1</color></point></technique_common></light>
  </library_lights>
  <library_geometries><geometry id="g"><mesh>
    <source id="p"><float_array id="pa" count="9">0 0 0 1 0 0 0 1 0</float_array>
      <technique_common><accessor source="#pa" count="3" stride="3"><param name="X" type="float"/>
      <param name="Y" type="float"/><param name="Z" type="float"/></accessor></technique_common></source>
    <vertices id="v"><input semantic="POSITION" source="#p"/></vertices>
    <triangles count="1"><input semantic="VERTEX" source="#v" offset="0"/><p>0 1 2</p></triangles>
  </mesh></geometry></library_geometries>
  <library_visual_scenes><visual_scene id="vs"><node id="n"><instance_geometry url="#g"/>
    <instance_light url="#l"/></node></visual_scene></library_visual_scenes>
  <scene><instance_visual_scene url="#vs"/></scene>)");
    struct Case {
        Morrask::ObjectKindFlags kinds;
        std::vector<std::string> events;
    } cases[] = {
        {Morrask::ObjectKinds::GEOMETRY, {"geometry", "finish"}},
        {Morrask::ObjectKinds::VISUAL_SCENE, {"visual_scene", "finish"}},
        {Morrask::ObjectKinds::SCENE, {"scene", "finish"}},
        {Morrask::ObjectKinds::LIGHT, {"light", "finish"}},
        {Morrask::ObjectKinds::CAMERA, {"camera", "finish"}},
    };
    for (const Case& c : cases) {
        LoaderTest::RecordingErrors errors;
        // The loader is new for each case, so kinds loaded by one case cannot change what the next
        // one delivers.
        Morrask::DocumentLoader loader(&errors);
        loader.setObjectKinds(c.kinds);
        LoaderTest::RecordingWriter writer;
        ASSERT_TRUE(LoaderTest::loadText(loader, writer, document)) << c.kinds;
        std::vector<std::string> events;
        for (const std::string& e : writer.events)
            if (e != "start")
                events.push_back(e);
        EXPECT_EQ(events, c.events) << c.kinds;
        // The message after the check is built only when the check fails, and then the list holds
        // at least one error, so at(0) has something to return.
        EXPECT_TRUE(errors.errors.empty()) << c.kinds << ": " << errors.errors.at(0).message;
    }
}
