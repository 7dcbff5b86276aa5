// SID addresses, the SID tree and resolution against it.
#include "LoaderTestSupport.h"

#include "loader/DocumentProcessor.h"
#include "loader/SidTree.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <vector>

using Morrask::SidAddress;
using Morrask::SidTreeNode;

// Each row gives a text and the parts the constructor must split it into. Parts an address lacks
// are expected as 0 or an empty text, so the member selection is compared too: it alone tells an
// index of 0 from no index.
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
    // The last dot starts the member name, so a.b.c has the id a.b. An empty sid between two
    // slashes is kept, but an address that ends in a slash is invalid. An index too big for 32
    // bits wraps: 99999999999 less 23 times 4294967296 is 1215752191.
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
    // An address is written back from its parts. An invalid one gives an empty text, although its
    // id was still read.
    EXPECT_EQ(SidAddress("n/s(1)(2)").toString(), "n/s(1)(2)");
    EXPECT_EQ(SidAddress("node1/rotateX.ANGLE").toString(), "node1/rotateX.ANGLE");
    EXPECT_EQ(SidAddress("a/").toString(), "");
}

// The order of creation would mislead a look-up that simply took the first match: deep is made
// before both nearer nodes, yet near1 must win from a and from the root.
TEST(SidTree, TheNearestDescendantWinsThenTheFirstRegistered) {
    SidTreeNode root("", nullptr);
    SidTreeNode* a = root.createChild("a");
    SidTreeNode* deep = a->createChild("b")->createChild("x");
    SidTreeNode* near1 = a->createChild("x");
    SidTreeNode* near2 = a->createChild("x");
    // A sibling with an empty sid must not disturb the look-ups for x.
    a->createChild("");
    EXPECT_EQ(a->findChildBySid("x"), near1);
    EXPECT_NE(near2, near1);
    // Only deep lies below b, so the nodes beside b are out of reach from there.
    EXPECT_EQ(a->findChildBySid("b")->findChildBySid("x"), deep);
    EXPECT_EQ(root.findChildBySid("x"), near1);
    EXPECT_EQ(root.findChildBySid("missing"), nullptr);
}

// A tree made element by element: each line names the element, the element it is made
// under ("" for the root) and its sid; then what a look-up from an element answers.
struct SidTreeCase {
    const char* name;
    // The rows are made from top to bottom, so an element has to follow the one it is made under,
    // and the order of the rows settles ties.
    std::vector<std::array<const char*, 3>> elements;
    // From, sid, the element found ("" for none).
    std::vector<std::array<const char*, 3>> lookUps;
};

// Which element a sid resolves to: the fewest steps down, where a step is counted for
// every element with a sid above the found one's parent, up to and with the element
// asked (so its parent's own sid never counts, the asked element's does); among equals
// the first made.
const SidTreeCase SID_TREE_CASES[] = {
    {"a child wins over a grandchild made before it",
     {{"a", "", "a"}, {"b", "a", "b"}, {"x1", "b", "x"}, {"x2", "a", "x"}},
     {{"a", "x", "x2"}, {"", "x", "x2"}, {"b", "x", "x1"}, {"x1", "x", ""}}},
    {"among equals the first made", {{"a", "", "a"}, {"x1", "a", "x"}, {"x2", "a", "x"}}, {{"a", "x", "x1"}}},
    {"the parent's sid is no step",
     {{"a", "", ""}, {"p", "a", "p"}, {"x1", "p", "x"}, {"x2", "a", "x"}},
     {{"a", "x", "x1"}, {"", "x", "x1"}, {"p", "x", "x1"}}},
    {"a grandparent's sid is a step",
     {{"a", "", ""}, {"p", "a", "p"}, {"q", "p", "q"}, {"x1", "q", "x"}, {"x2", "a", "x"}},
     {{"a", "x", "x2"}, {"p", "x", "x1"}}},
    {"the asked element's own sid is a step",
     {{"a", "", "a"}, {"p", "a", ""}, {"x1", "p", "x"}, {"x2", "a", "x"}},
     {{"a", "x", "x2"}, {"p", "x", "x1"}}},
    {"elements without a sid are no steps",
     {{"a", "", "a"}, {"n", "a", ""}, {"m", "n", ""}, {"o", "m", ""}, {"x1", "o", "x"}, {"q", "a", "q"}, {"r", "q", "r"},
      {"x2", "r", "x"}},
     {{"a", "x", "x1"}, {"", "x", "x1"}, {"n", "x", "x1"}, {"q", "x", "x2"}}},
    {"the deeper of two made first wins a tie",
     {{"n", "", ""}, {"x1", "n", "x"}, {"x2", "", "x"}},
     {{"", "x", "x1"}, {"n", "x", "x1"}}},
    {"only descendants, and never the asked element",
     {{"a", "", "x"}, {"b", "", "b"}, {"x1", "b", "x"}, {"c", "", "c"}},
     {{"", "x", "a"}, {"a", "x", ""}, {"b", "x", "x1"}, {"c", "x", ""}, {"", "missing", ""}, {"", "", ""}}},
    {"elements made under earlier ones, out of document order",
     {{"a", "", "a"}, {"b", "", "b"}, {"x1", "b", "x"}, {"x2", "a", "x"}, {"x3", "b", "x"}, {"y", "a", "y"},
      {"x4", "y", "x"}},
     {{"", "x", "x1"}, {"a", "x", "x2"}, {"b", "x", "x1"}, {"y", "x", "x4"}}},
};

TEST(SidTree, ASidResolvesToTheNearestElementAsItsStepsCountThenToTheFirstMade) {
    for (const SidTreeCase& c : SID_TREE_CASES) {
        SCOPED_TRACE(c.name);
        SidTreeNode root("", nullptr);
        std::map<std::string, SidTreeNode*> made{{"", &root}};
        for (const auto& [name, under, sid] : c.elements) {
            // Indexing the map with an unknown name would insert a null node, and the child would
            // then be made through it.
            ASSERT_TRUE(made.contains(under));
            made[name] = made[under]->createChild(sid);
        }
        for (const auto& [from, sid, expected] : c.lookUps) {
            SCOPED_TRACE(std::string("from \"") + from + "\" for \"" + sid + "\"");
            SidTreeNode* found = made.at(from)->findChildBySid(sid);
            // A node that is not in the map keeps this text, which equals no expected name, so it
            // cannot pass for a look-up that found nothing.
            std::string foundName = found == nullptr ? "" : "(not made here)";
            for (const auto& [name, node] : made) {
                if (node == found) {
                    foundName = name;
                }
            }
            EXPECT_EQ(foundName, expected);
        }
    }
}

// Larger trees, many nodes of few sids, against the ranking as the table above states
// it, worked out the long way: each node's descendants with their steps.
TEST(SidTree, LargeTreesResolveAsTheRankingSays) {
    // The first pass makes nodes in the order a document lists them. The second puts them under
    // any earlier node, so a subtree can grow after later ones were begun.
    for (const bool documentOrder : {true, false}) {
        SCOPED_TRACE(documentOrder ? "in document order" : "out of document order");
        // The fixed seed, set anew for each pass, gives the same tree on every run, so a reported
        // node index can be found again.
        uint32_t seed = 12345;
        auto next = [&seed](uint32_t bound) {
            // The unsigned product wraps modulo 2 to the 32nd. The low eight bits are dropped
            // because they repeat after short periods in such a generator. The bound must not be
            // 0.
            seed = seed * 1103515245u + 12345u;
            return (seed >> 8) % bound;
        };
        SidTreeNode root("", nullptr);
        std::vector<SidTreeNode*> nodes{&root};
        // Ancestors of the last node made, the root first: where the next one may go.
        std::vector<SidTreeNode*> open{&root};
        // Two of the five choices are empty, so many nodes add no step, while three sids spread
        // over 3000 nodes give each look-up many rivals.
        const char* const sids[] = {"", "", "x", "y", "z"};
        for (int i = 0; i < 3000; ++i) {
            SidTreeNode* parent;
            if (documentOrder) {
                // Keeps the root and a random number of the nodes open below it; the last one kept
                // becomes the parent. With the root, a and b open, a draw of 0 leaves the root and
                // a draw of 2 leaves b. The list never grows here, so no null pointer gets in.
                open.resize(1 + next(static_cast<uint32_t>(open.size())));
                parent = open.back();
            } else {
                parent = nodes[next(static_cast<uint32_t>(nodes.size()))];
            }
            SidTreeNode* child = parent->createChild(sids[next(5)]);
            nodes.push_back(child);
            open.push_back(child);
        }
        // Counts the nodes with a sid from the given one up to the root, both included. Null gives
        // 0, which the subtraction below needs when the asked node is the root or the match is a
        // child of the root.
        auto sidSteps = [](const SidTreeNode* node) {
            uint32_t count = 0;
            for (; node != nullptr; node = node->getParent()) {
                count += node->getSid().empty() ? 0 : 1;
            }
            return count;
        };
        // Each question walks the whole node list, so only every seventh of the 3001 nodes is
        // asked: 429 of them, the root first.
        for (std::size_t asked = 0; asked < nodes.size(); asked += 7) {
            for (const char* sid : {"x", "y", "z"}) {
                const SidTreeNode* from = nodes[asked];
                const SidTreeNode* expected = nullptr;
                uint32_t expectedSteps = 0;
                // In the order made: the first of the fewest steps stays.
                for (const SidTreeNode* node : nodes) {
                    if (node->getSid() != sid) {
                        continue;
                    }
                    // Starting at the parent keeps the asked node from counting as its own
                    // descendant.
                    const SidTreeNode* up = node->getParent();
                    while (up != nullptr && up != from) {
                        up = up->getParent();
                    }
                    // The climb went past the root without meeting the asked node, so this node
                    // does not lie below it.
                    if (up == nullptr) {
                        continue;
                    }
                    // What remains are the sids from the match's grandparent up to the asked node.
                    // Directly under the asked node both counts are equal and give 0; with one
                    // parent between them, the asked node's own sid makes it 1. The difference
                    // cannot fall below 0, as the asked node is an ancestor of the match. The
                    // match has a parent, because the root's empty sid was skipped above.
                    const uint32_t steps = sidSteps(node->getParent()->getParent()) - sidSteps(from->getParent());
                    if (expected == nullptr || steps < expectedSteps) {
                        expected = node;
                        expectedSteps = steps;
                    }
                }
                ASSERT_EQ(from->findChildBySid(sid), expected) << "node " << asked << ", sid " << sid;
            }
        }
    }
}

TEST(SidTree, ResolvesAddressesThroughTheIdTable) {
    Morrask::DocumentLoader loader(nullptr);
    Morrask::SaxParserErrorHandler errorAdapter(nullptr);
    Morrask::FileLoader file(loader, Orvane::URI("file:///d.dae"), errorAdapter, Morrask::ObjectKinds::ALL,
                             loader.loadedKinds());
    // Each call makes its node under the current one and steps down to it, so two moves up are
    // needed to get back to the loader's root.
    SidTreeNode* joint = file.addToSidTree("joint1", "joint1");
    SidTreeNode* rotate = file.addToSidTree(nullptr, "rotate");
    file.moveUpInSidTree();
    file.moveUpInSidTree();
    EXPECT_EQ(file.getCurrentSidTreeNode(), &loader.getSidTreeRoot());
    // No move up follows, so the addresses below are resolved with this call still open: they
    // start from their id, not from the current node.
    file.addToSidTree(nullptr, nullptr);
    // The node found by the id may itself answer to the first sid, so the repeated joint1 stays on
    // joint and rotate is looked up from there. A member name, as in the next address, has no say
    // in which node is found.
    EXPECT_EQ(file.resolveSid(SidAddress("joint1/joint1/rotate")), rotate);
    EXPECT_EQ(file.resolveSid(SidAddress("joint1/rotate.ANGLE")), rotate);
    EXPECT_EQ(file.resolveSid(SidAddress("joint1")), joint);
    // An unknown id, an empty id, an invalid address and a sid that is not below the id's node all
    // give null, not the part that did resolve.
    EXPECT_EQ(file.resolveSid(SidAddress("other/rotate")), nullptr);
    EXPECT_EQ(file.resolveSid(SidAddress("./rotate")), nullptr);
    EXPECT_EQ(file.resolveSid(SidAddress("joint1/")), nullptr);
    EXPECT_EQ(file.resolveSid(SidAddress("joint1/missing")), nullptr);
}

// The ids are listed until the first resolution, their texts kept in blocks: ids that fill
// several blocks, one longer than a block's share, one entered twice (the later node wins)
// and one entered after the list became the table all come out whole.
TEST(SidTree, TheIdTableHoldsEveryIdEnteredWhole) {
    Morrask::DocumentLoader loader(nullptr);
    SidTreeNode& root = loader.getSidTreeRoot();
    std::map<std::string, SidTreeNode*> expected;
    // Gives every entry a new node without a sid and remembers the last one for each id, so a
    // repeated id must lead to its later node.
    const auto enter = [&](const std::string& id) {
        SidTreeNode* node = root.createChild({});
        loader.enterIdSidNode(id, node);
        expected[id] = node;
    };
    for (int i = 0; i < 30000; ++i) {
        enter("node-" + std::to_string(i));
        // Done midway, so that ordinary ids lie on both sides of the 40003-character id and the
        // empty one.
        if (i == 12345) {
            enter(std::string(40000, 'L') + "ong");
            enter("");
        }
    }
    enter("node-7");
    // The numbered ids, the long one and the empty one make 30002; the second node-7 adds none.
    EXPECT_EQ(loader.getIdSidNodes().size(), expected.size());
    for (const auto& [id, node] : expected) {
        const auto found = loader.getIdSidNodes().find(id);
        // Stops the test before an end iterator is read. The message is cut to 20 characters
        // because of the long id.
        ASSERT_NE(found, loader.getIdSidNodes().end()) << id.substr(0, 20);
        EXPECT_EQ(found->second, node) << id.substr(0, 20);
    }
    // The table has been read by now: late must still be added, making 30003 entries, and node-9
    // must change its node without adding one.
    enter("late");
    enter("node-9");
    EXPECT_EQ(loader.getIdSidNodes().at("late"), expected["late"]);
    EXPECT_EQ(loader.getIdSidNodes().at("node-9"), expected["node-9"]);
    EXPECT_EQ(loader.getIdSidNodes().size(), expected.size());
}
