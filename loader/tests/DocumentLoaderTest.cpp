// The document loader's tables: unique ids, file ids, symbol and texture-map numbering.
#include "LoaderTestSupport.h"

#include "loader/DocumentProcessor.h"

#include <gtest/gtest.h>

TEST(DocumentLoaderTables, NumberingOfSymbolsAndTextureMaps) {
    Morrask::DocumentLoader loader(nullptr);
    EXPECT_EQ(loader.getTextureMapId("a"), 0u);
    EXPECT_EQ(loader.getTextureMapId("b"), 1u);
    EXPECT_EQ(loader.getTextureMapId("a"), 0u);
    EXPECT_EQ(loader.getTextureMapId("c"), 2u);
    Morrask::MaterialSymbolTable& symbols = loader.getMaterialSymbolTable();
    EXPECT_EQ(symbols.getMaterialId("x"), 1);
    EXPECT_EQ(symbols.getMaterialId("y"), 2);
    EXPECT_EQ(symbols.getMaterialId(""), 0);
    EXPECT_EQ(symbols.getMaterialId("x"), 1);
    EXPECT_EQ(symbols.getMaterialId("z"), 3);
}

TEST(DocumentLoaderTables, UniqueIdsFollowTheUriTheyWereFirstAskedFor) {
    Morrask::DocumentLoader loader(nullptr);
    Morrask::SaxParserErrorHandler errorAdapter(nullptr);
    Morrask::FileLoader file(loader, Orvane::URI("file:///a/doc.dae"), errorAdapter, Morrask::ObjectKinds::ALL,
                             loader.loadedKinds());
    const Daskel::UniqueId node = file.getUniqueIdById("n", Daskel::ClassIds::NODE);
    EXPECT_EQ(node, file.getUniqueIdById("n", Daskel::ClassIds::GEOMETRY));
    EXPECT_EQ(node, loader.getUniqueId(Orvane::URI("file:///a/doc.dae#n"), Daskel::ClassIds::NODE));
    EXPECT_EQ(file.findUniqueIdById("n"), node);
    EXPECT_EQ(file.findUniqueIdById("unknown"), Daskel::UniqueId::INVALID);
    EXPECT_NE(file.getUniqueIdById("", Daskel::ClassIds::NODE), file.getUniqueIdById(nullptr, Daskel::ClassIds::NODE));
    // "#n" in the document being read never registers a document; another document is queued once.
    EXPECT_EQ(loader.getNextFileId(), 1u);
    const Daskel::UniqueId other = loader.getUniqueId(Orvane::URI("file:///a/other.dae#g"), Daskel::ClassIds::GEOMETRY);
    EXPECT_EQ(other.fileId, 1u);
    EXPECT_EQ(loader.getFileId(Orvane::URI("file:///a/other.dae#h")), 1u);
    EXPECT_EQ(loader.getFileId(Orvane::URI("#only-fragment")), loader.getCurrentFileId());
    EXPECT_EQ(loader.getNextFileId(), 2u);
}

TEST(DocumentLoaderTables, SkinControllerKeysOrderStrictly) {
    auto make = [](int64_t data, int64_t source, std::vector<uint64_t> joints) {
        Daskel::SkinController controller(Daskel::UniqueId(Daskel::ClassIds::CONTROLLER, 0));
        controller.skinControllerData = Daskel::UniqueId(Daskel::ClassIds::SKIN_CONTROLLER_DATA, data);
        controller.source = Daskel::UniqueId(Daskel::ClassIds::GEOMETRY, source);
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
    const Daskel::SkinController ordered[] = {make(0, 9, {9}), make(1, 0, {9}), make(1, 1, {}), make(1, 1, {0}),
                                              make(1, 1, {1, 2}), make(1, 1, {1, 3})};
    for (std::size_t i = 0; i + 1 < std::size(ordered); ++i) {
        EXPECT_TRUE(Morrask::compareSkinControllerKeys(ordered[i], ordered[i + 1])) << i;
        EXPECT_FALSE(Morrask::compareSkinControllerKeys(ordered[i + 1], ordered[i])) << i;
    }
}

TEST(DocumentLoaderTables, ScopeSelectionMarksWhatIsLoaded) {
    struct Case {
        Morrask::ObjectKindFlags kinds;
        Morrask::ObjectKindFlags loadedBefore;
        Morrask::ObjectKindFlags loadedAfter;
    };
    const Case cases[] = {
        {Morrask::ObjectKinds::ALL, 0x1, 0x1},
        {Morrask::ObjectKinds::CONTROLLER, 0, 0x200C},
        {Morrask::ObjectKinds::ANIMATION_LIST, 0x1, 0x84D},
        {Morrask::ObjectKinds::VISUAL_SCENE, 0x8, 0xC},
    };
    for (const Case& c : cases) {
        Morrask::ObjectKindFlags loaded = c.loadedBefore;
        ElementHandlerMap selection;
        Morrask::RootParser::selectScopeMaps14(c.kinds, loaded, selection);
        EXPECT_EQ(loaded, c.loadedAfter) << c.kinds;
        // Until the partial-load maps exist every selection is the parser's full map.
        EXPECT_TRUE(selection.empty());
    }
}
