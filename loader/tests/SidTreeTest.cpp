// SID addresses, the SID tree and resolution against it.
#include "LoaderTestSupport.h"

#include "loader/DocumentProcessor.h"
#include "loader/SidTree.h"

#include <gtest/gtest.h>

using Morrask::SidAddress;
using Morrask::SidTreeNode;

TEST(SidAddress, ParsesIdSidsAndMemberSelection) {
    struct Case {
        const char* text;
        const char* id;
        std::vector<std::string> sids;
        SidAddress::MemberSelection selection;
        const char* member;
        uint32_t first;
        uint32_t second;
        bool valid;
    };
    const Case cases[] = {
        {"node1/rotateX.ANGLE", "node1", {"rotateX"}, SidAddress::MEMBER_SELECTION_NAME, "ANGLE", 0, 0, true},
        {"geom/matrix(1)(2)", "geom", {"matrix"}, SidAddress::MEMBER_SELECTION_TWO_INDICES, "", 1, 2, true},
        {"m(3)", "m", {}, SidAddress::MEMBER_SELECTION_ONE_INDEX, "", 3, 0, true},
        {"m(3)(4)", "m", {}, SidAddress::MEMBER_SELECTION_TWO_INDICES, "", 3, 4, true},
        {"a.b.c", "a.b", {}, SidAddress::MEMBER_SELECTION_NAME, "c", 0, 0, true},
        {"node1", "node1", {}, SidAddress::MEMBER_SELECTION_NONE, "", 0, 0, true},
        {"a/b/c", "a", {"b", "c"}, SidAddress::MEMBER_SELECTION_NONE, "", 0, 0, true},
        {"./s/t", "", {"s", "t"}, SidAddress::MEMBER_SELECTION_NONE, "", 0, 0, true},
        {"a//c", "a", {"", "c"}, SidAddress::MEMBER_SELECTION_NONE, "", 0, 0, true},
        {"a/", "a", {}, SidAddress::MEMBER_SELECTION_NONE, "", 0, 0, false},
        {"n/s(99999999999)", "n", {"s"}, SidAddress::MEMBER_SELECTION_ONE_INDEX, "", 1215752191u, 0, true},
    };
    for (const Case& c : cases) {
        const SidAddress address(c.text);
        EXPECT_EQ(address.id, c.id) << c.text;
        EXPECT_EQ(address.sids, c.sids) << c.text;
        EXPECT_EQ(address.memberSelection, c.selection) << c.text;
        EXPECT_EQ(address.memberName, c.member) << c.text;
        EXPECT_EQ(address.firstIndex, c.first) << c.text;
        EXPECT_EQ(address.secondIndex, c.second) << c.text;
        EXPECT_EQ(address.valid, c.valid) << c.text;
    }
    EXPECT_EQ(SidAddress("n/s(1)(2)").toString(), "n/s(1)(2)");
    EXPECT_EQ(SidAddress("node1/rotateX.ANGLE").toString(), "node1/rotateX.ANGLE");
    EXPECT_EQ(SidAddress("a/").toString(), "");
}

TEST(SidTree, TheNearestDescendantWinsThenTheFirstRegistered) {
    SidTreeNode root("", nullptr);
    SidTreeNode* a = root.createChild("a");
    SidTreeNode* deep = a->createChild("b")->createChild("x");
    SidTreeNode* near1 = a->createChild("x");
    SidTreeNode* near2 = a->createChild("x");
    a->createChild("");
    EXPECT_EQ(a->findChildBySid("x"), near1);
    EXPECT_NE(near2, near1);
    EXPECT_EQ(a->findChildBySid("b")->findChildBySid("x"), deep);
    EXPECT_EQ(root.findChildBySid("x"), near1);
    EXPECT_EQ(root.findChildBySid("missing"), nullptr);
}

TEST(SidTree, ResolvesAddressesThroughTheIdTable) {
    Morrask::DocumentLoader loader(nullptr);
    Morrask::SaxParserErrorHandler errorAdapter(nullptr);
    Morrask::FileLoader file(loader, Orvane::URI("file:///d.dae"), errorAdapter, Morrask::ObjectKinds::ALL,
                             loader.loadedKinds());
    SidTreeNode* joint = file.addToSidTree("joint1", "joint1");
    SidTreeNode* rotate = file.addToSidTree(nullptr, "rotate");
    file.moveUpInSidTree();
    file.moveUpInSidTree();
    EXPECT_EQ(file.getCurrentSidTreeNode(), &loader.getSidTreeRoot());
    file.addToSidTree(nullptr, nullptr);
    EXPECT_EQ(file.resolveSid(SidAddress("joint1/joint1/rotate")), rotate);
    EXPECT_EQ(file.resolveSid(SidAddress("joint1/rotate.ANGLE")), rotate);
    EXPECT_EQ(file.resolveSid(SidAddress("joint1")), joint);
    EXPECT_EQ(file.resolveSid(SidAddress("other/rotate")), nullptr);
    EXPECT_EQ(file.resolveSid(SidAddress("./rotate")), nullptr);
    EXPECT_EQ(file.resolveSid(SidAddress("joint1/")), nullptr);
    EXPECT_EQ(file.resolveSid(SidAddress("joint1/missing")), nullptr);
}
