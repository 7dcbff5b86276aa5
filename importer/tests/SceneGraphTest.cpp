// Scene graph creation: the two node forms, instance nodes and their clones,
// cycles, missing objects and the unit scale of translations.
#include "importer/tests/ImportFixture.h"

#include "base/StringUtils.h"

namespace ImportTest {
namespace {

const UniqueId MESH = id(Daskel::ClassIds::GEOMETRY, 1);
const UniqueId LIGHT = id(Daskel::ClassIds::LIGHT, 1);

// Gives the tests one mesh and one light to instance, so that each test writes little more than
// its nodes. The nodes come from functions, not ready-made vectors: a vector of unique_ptr cannot
// be copied, and the closure handed to importDocument has to be copyable to fit in a
// std::function.
class SceneGraphTest : public ImportTestBase {
protected:
    // Imports a mesh "Tri", a point light "Lamp" and the given roots and library nodes.
    bool importNodes(std::function<std::vector<std::unique_ptr<Daskel::Node>>()> roots,
                     std::function<std::vector<std::unique_ptr<Daskel::Node>>()> library = nullptr,
                     double metres = 1.0)
    {
        // Captures by value, so the closure holds its own copies of both functions and of the
        // unit.
        return importDocument([=](Daskel::IWriter& w, const Load& load) {
            w.writeGlobalAsset(asset(metres).get());
            if (load.number != 0)
                return true;
            MeshBuilder mesh(1, "Tri");
            mesh.positions({0, 0, 0, 1, 0, 0, 0, 1, 0});
            mesh.primitive(Daskel::MeshPrimitive::TRIANGLES, {0, 1, 2});
            w.writeGeometry(&mesh.mesh());
            Daskel::Light light(LIGHT);
            light.name = "Lamp";
            light.lightType = Daskel::Light::POINT_LIGHT;
            light.color = Daskel::Color(1, 1, 1, 1);
            w.writeLight(&light);
            // An empty function tests false, so a test that passes no library writes no library
            // nodes at all.
            if (library) {
                Daskel::LibraryNodes nodes;
                // The list takes raw pointers. Releasing each node keeps the temporary vector from
                // deleting it at the end of the loop, before the list is written.
                for (auto& n : library())
                    nodes.nodes.append(n.release());
                w.writeLibraryNodes(&nodes);
            }
            // Comes after the mesh, the light and the library, so what the roots instance has
            // already been written. The ids that resolve to nothing are left dangling on purpose
            // by the tests.
            w.writeVisualScene(visualScene(1, roots()).get());
            return true;
        });
    }
    // Finds the importer's record for a scene node by comparing pointers, and returns null if
    // there is none. The callers use the result unchecked, so they must pass a node that the
    // importer made from a document node.
    ImpNode* impNodeOf(INode* n)
    {
        for (std::size_t i = 0; i < imp.nodeCount(); ++i)
            if (imp.node(i).GetINode() == n)
                return &imp.node(i);
        return nullptr;
    }
};

// Six roots cover the forms: nothing instanced, a joint, one instance without a name, one instance
// on a joint, two instances, and an instance of an object that does not exist.
TEST_F(SceneGraphTest, NodeForms)
{
    ASSERT_TRUE(importNodes([] {
        std::vector<std::unique_ptr<Daskel::Node>> roots;
        auto empty = node(1, "Empty");
        translate(*empty, 1, 2, 3);
        roots.push_back(std::move(empty));
        auto joint = node(2, "Joint");
        joint->type = Daskel::Node::JOINT;
        roots.push_back(std::move(joint));
        auto single = node(3, "");
        instanceGeometry(*single, MESH);
        roots.push_back(std::move(single));
        auto singleJoint = node(4, "SingleJoint");
        singleJoint->type = Daskel::Node::JOINT;
        instanceLight(*singleJoint, LIGHT);
        roots.push_back(std::move(singleJoint));
        auto group = node(5, "Group");
        translate(*group, 5, 0, 0);
        instanceGeometry(*group, MESH);
        instanceLight(*group, LIGHT);
        roots.push_back(std::move(group));
        auto missing = node(6, "Missing");
        // No geometry is written with number 99, so this id never gets an object.
        instanceGeometry(*missing, id(Daskel::ClassIds::GEOMETRY, 99));
        roots.push_back(std::move(missing));
        return roots;
    }));
    const Tavrin::DocumentImporter& d = *last;
    // Empty, Group and Missing are all compared with this one pointer: the dummies share a single
    // object and differ only in their nodes.
    Object* dummy = d.dummyObject;
    ASSERT_NE(dummy, nullptr);
    EXPECT_EQ(dummy->ClassID(), DUMMY_CLASS_ID);

    INode* empty = findNode(u"Empty");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetObjectRef(), dummy);
    // The flag tells the two forms apart. It is true here, for a node made around the dummy, and
    // false below for Tri, the object's own node.
    EXPECT_TRUE(impNodeOf(empty)->addedToScene);
    EXPECT_EQ(empty->GetNodeTM(0).GetTrans(), Point3(1, 2, 3));
    EXPECT_EQ(empty->GetBoneVis(), 0);
    // Bone display follows the joint type on a dummy. SingleJoint below is a joint too, but as it
    // holds an object its bone display stays 0.
    EXPECT_EQ(findNode(u"Joint")->GetBoneVis(), 1);

    // One instance: the object's own node, named after the object when it has no name.
    INode* single = findNode(u"Tri");
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(single->GetObjectRef(), d.maxObjects.at(MESH));
    EXPECT_FALSE(impNodeOf(single)->addedToScene);
    INode* singleJoint = findNode(u"SingleJoint");
    EXPECT_EQ(singleJoint->GetBoneVis(), 0);
    EXPECT_EQ(singleJoint->GetObjectRef(), d.maxObjects.at(LIGHT));

    // Several instances: a dummy with one child per instance, named after what it instances
    // and placed at the dummy.
    INode* group = findNode(u"Group");
    EXPECT_EQ(group->GetObjectRef(), dummy);
    // Stops the test on a wrong count, since the lines below index both children.
    ASSERT_EQ(group->NumberOfChildren(), 2);
    EXPECT_EQ(group->GetChildNode(0)->GetObjectRef(), d.maxObjects.at(MESH));
    EXPECT_EQ(group->GetChildNode(1)->GetObjectRef(), d.maxObjects.at(LIGHT));
    const char16_t* const childNames[] = {u"Tri", u"Lamp"};
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(std::u16string(group->GetChildNode(i)->GetName()), childNames[i]);
        // GetNodeTM gives the world transform, so (5, 0, 0) means the child has no offset of its
        // own. Applying the group's translation to the child again would give 10.
        EXPECT_EQ(group->GetChildNode(i)->GetNodeTM(0).GetTrans(), Point3(5, 0, 0));
    }

    // An object that was never created: the dummy, recorded all the same.
    INode* missing = findNode(u"Missing");
    EXPECT_EQ(missing->GetObjectRef(), dummy);
    EXPECT_EQ(d.instantiatedObjectIds.at(missing), id(Daskel::ClassIds::GEOMETRY, 99));
    // The two are the node named Tri and the first child of Group. Group itself is not counted.
    EXPECT_EQ(d.instancingNodes.at(MESH).size(), 2u);
    // One entry per document node. The two children of Group come from instances, not from nodes,
    // and add nothing.
    EXPECT_EQ(d.maxNodes.size(), 6u);
}

// The node our export writes for the environment's ambient light only sets the
// ambient colour; any other node holding an ambient light is a node as before.
TEST_F(SceneGraphTest, OnlyTheEnvironmentAmbientNodeMakesNoHostNode)
{
    // The first row is the exported form. Each later row changes one input, and that alone must be
    // enough to get a node. An empty nodeId stands for a node written without an id.
    struct Case {
        const char* label;
        const char* nodeName;
        const char* nodeId;
        const char* lightId;
        bool moved;
        bool makesNode;
    };
    const Case cases[] = {
        {"as exported", "EnvironmentAmbientLight", "", "EnvironmentAmbientLight", false, false},
        {"node with an id", "EnvironmentAmbientLight", "ambient-node", "EnvironmentAmbientLight", false, true},
        {"other light id", "EnvironmentAmbientLight", "", "sky", false, true},
        {"other node name", "Ambient", "", "EnvironmentAmbientLight", false, true},
        {"placed node", "EnvironmentAmbientLight", "", "EnvironmentAmbientLight", true, true},
    };
    const UniqueId ambientId = id(Daskel::ClassIds::LIGHT, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The rows share one scene, so nodes left by the row before would upset the name lookups
        // and the child count. The ambient colour is zeroed so that the previous row's result
        // cannot pass the last check.
        scene().clear();
        scene().ambient = Point3(0, 0, 0);
        ASSERT_TRUE(importDocument([&](Daskel::IWriter& w, const Load& load) {
            w.writeGlobalAsset(asset(1.0).get());
            if (load.number != 0)
                return true;
            Daskel::Light light(ambientId);
            // The unique id is the same in every row; only the original id, the text the document
            // would carry, varies.
            light.originalId = c.lightId;
            light.name = c.lightId;
            light.lightType = Daskel::Light::AMBIENT_LIGHT;
            light.color = Daskel::Color(0.25, 0.5, 0.75, 1);
            w.writeLight(&light);
            std::vector<std::unique_ptr<Daskel::Node>> roots;
            auto holder = node(1, c.nodeName);
            holder->originalId = c.nodeId;
            if (c.moved)
                translate(*holder, 1, 0, 0);
            instanceLight(*holder, ambientId);
            roots.push_back(std::move(holder));
            // A second root shows that leaving out the ambient node does not take its sibling
            // along. The root then has one child, otherwise two.
            roots.push_back(node(2, "Other"));
            w.writeVisualScene(visualScene(1, std::move(roots)).get());
            return true;
        }));
        EXPECT_EQ(findNode(Orvane::StringUtils::utf8ToWide(c.nodeName)) != nullptr, c.makesNode);
        EXPECT_NE(findNode(u"Other"), nullptr);
        EXPECT_EQ(scene().root()->NumberOfChildren(), c.makesNode ? 2 : 1);
        // The colour is set in every row, whether or not a node is made. The three values are
        // exact in binary, so comparing floats for equality works.
        EXPECT_EQ(scene().ambient, Point3(0.25f, 0.5f, 0.75f));
    }
}

TEST_F(SceneGraphTest, TranslationsTakeTheUnitScale)
{
    // The document's unit is 0.01 metres and the scene's is 1 metre, so 100 units become 100 *
    // 0.01 = 1.
    scene().unitType = UNITS_METERS;
    ASSERT_TRUE(importNodes(
        [] {
            std::vector<std::unique_ptr<Daskel::Node>> roots;
            auto n = node(1, "Moved");
            translate(*n, 100, 0, 0);
            // Shows that the unit scale touches translations only: the factor must stay 2, not
            // become 0.02. It follows the translation in the list, so it does not stretch the
            // translation either.
            n->transformations().append(new Daskel::Scale(2, 2, 2));
            roots.push_back(std::move(n));
            return roots;
        },
        nullptr, 0.01));
    Matrix3 tm = findNode(u"Moved")->GetNodeTM(0);
    EXPECT_NEAR(tm.GetTrans().x, 1.0f, 1e-6f);
    EXPECT_NEAR(tm.GetRow(0).x, 2.0f, 1e-6f);
}

// A comes first, so its child is the original and B's child is the clone. The clone is a node of
// its own but shares the object and the controller.
TEST_F(SceneGraphTest, LibraryNodeInstancedTwiceIsCreatedOnceAndCloned)
{
    ASSERT_TRUE(importNodes(
        [] {
            std::vector<std::unique_ptr<Daskel::Node>> roots;
            auto a = node(1, "A");
            translate(*a, 10, 0, 0);
            instanceNode(*a, id(Daskel::ClassIds::NODE, 100));
            roots.push_back(std::move(a));
            auto b = node(2, "B");
            translate(*b, 0, 10, 0);
            instanceNode(*b, id(Daskel::ClassIds::NODE, 100));
            roots.push_back(std::move(b));
            return roots;
        },
        [] {
            std::vector<std::unique_ptr<Daskel::Node>> library;
            auto part = node(100, "Part");
            translate(*part, 1, 0, 0);
            instanceGeometry(*part, MESH);
            // A child without an instance, there to show that cloning goes below the top node.
            child(*part, node(101, "Tip"));
            library.push_back(std::move(part));
            return library;
        }));
    const Tavrin::DocumentImporter& d = *last;
    INode* a = findNode(u"A");
    INode* b = findNode(u"B");
    ASSERT_EQ(a->NumberOfChildren(), 1);
    ASSERT_EQ(b->NumberOfChildren(), 1);
    INode* original = a->GetChildNode(0);
    INode* clone = b->GetChildNode(0);
    EXPECT_EQ(std::u16string(clone->GetName()), u"Part");
    EXPECT_EQ(clone->GetObjectRef(), original->GetObjectRef());
    // The same controller, not an equal copy, so a change to one node's local transform also moves
    // the other.
    EXPECT_EQ(clone->GetTMController(), original->GetTMController());
    ASSERT_EQ(clone->NumberOfChildren(), 1);
    EXPECT_EQ(std::u16string(clone->GetChildNode(0)->GetName()), u"Tip");
    EXPECT_TRUE(impNodeOf(clone)->addedToScene);
    // The shared controller still places both where the library says, under their own parents.
    EXPECT_EQ(original->GetNodeTM(0).GetTrans(), Point3(11, 0, 0));
    // Part's own (1, 0, 0) is added to each parent's offset: 10 + 1 along x under A, and (1, 10,
    // 0) under B.
    EXPECT_EQ(clone->GetNodeTM(0).GetTrans(), Point3(1, 10, 0));
    // One pair for Part and one for Tip, each with the clone first and its original second. Part
    // comes before Tip, so a parent is recorded ahead of its child.
    ASSERT_EQ(d.clonedNodes.size(), 2u);
    EXPECT_EQ(d.clonedNodes[0], std::make_pair(clone, original));
    EXPECT_EQ(d.instancingNodes.at(MESH).size(), 2u);
    // The clone is recorded under the mesh as if the document had instanced it there, which also
    // makes the count above 2.
    EXPECT_EQ(d.instantiatedObjectIds.at(clone), MESH);
}

// Three cycles and one dangling id: a node instancing itself, a child instancing its parent, and
// two library nodes instancing each other. The import must still succeed, dropping the instance
// but keeping the node that holds it.
TEST_F(SceneGraphTest, CyclicAndUnresolvedInstanceNodesAreSkipped)
{
    ASSERT_TRUE(importNodes(
        [] {
            std::vector<std::unique_ptr<Daskel::Node>> roots;
            auto self = node(1, "Self");
            instanceNode(*self, id(Daskel::ClassIds::NODE, 1));
            roots.push_back(std::move(self));
            auto top = node(2, "Top");
            Daskel::Node& middle = child(*top, node(3, "Middle"));
            instanceNode(middle, id(Daskel::ClassIds::NODE, 2));
            // No node is written with number 77, so this instance has nothing to resolve to.
            instanceNode(middle, id(Daskel::ClassIds::NODE, 77));
            roots.push_back(std::move(top));
            auto user = node(4, "User");
            instanceNode(*user, id(Daskel::ClassIds::NODE, 200));
            roots.push_back(std::move(user));
            return roots;
        },
        [] {
            // Two library nodes that instance each other.
            std::vector<std::unique_ptr<Daskel::Node>> library;
            auto ping = node(200, "Ping");
            instanceNode(*ping, id(Daskel::ClassIds::NODE, 201));
            library.push_back(std::move(ping));
            auto pong = node(201, "Pong");
            instanceNode(*pong, id(Daskel::ClassIds::NODE, 200));
            library.push_back(std::move(pong));
            return library;
        }));
    EXPECT_EQ(findNode(u"Self")->NumberOfChildren(), 0);
    EXPECT_EQ(findNode(u"Middle")->NumberOfChildren(), 0);
    INode* user = findNode(u"User");
    ASSERT_EQ(user->NumberOfChildren(), 1);
    // User instances Ping, Ping instances Pong, and Pong's instance of Ping is dropped because
    // Ping is already above it. The chain therefore ends at Pong, with no children.
    INode* ping = user->GetChildNode(0);
    ASSERT_EQ(ping->NumberOfChildren(), 1);
    EXPECT_EQ(std::u16string(ping->GetChildNode(0)->GetName()), u"Pong");
    EXPECT_EQ(ping->GetChildNode(0)->NumberOfChildren(), 0);
}

// First needs node 2 before the roots reach it, so a Second is made under First and another when
// its own turn comes. Third then adds one more.
TEST_F(SceneGraphTest, InstanceOfANodeCreatedLaterIsCreatedTwice)
{
    ASSERT_TRUE(importNodes([] {
        std::vector<std::unique_ptr<Daskel::Node>> roots;
        auto first = node(1, "First");
        instanceNode(*first, id(Daskel::ClassIds::NODE, 2));
        roots.push_back(std::move(first));
        auto second = node(2, "Second");
        instanceGeometry(*second, MESH);
        roots.push_back(std::move(second));
        auto third = node(3, "Third");
        instanceNode(*third, id(Daskel::ClassIds::NODE, 2));
        roots.push_back(std::move(third));
        return roots;
    }));
    EXPECT_EQ(findNode(u"First")->NumberOfChildren(), 1);
    EXPECT_EQ(findNode(u"Third")->NumberOfChildren(), 1);
    // Each of the three nodes named Second instances the mesh, so all of them are listed for it.
    EXPECT_EQ(last->instancingNodes.at(MESH).size(), 3u);
    // Counts by name over the whole scene: one under First, one at the root and one under Third.
    int seconds = 0;
    for (INode* n : scene().allNodes())
        seconds += std::u16string(n->GetName()) == u"Second" ? 1 : 0;
    EXPECT_EQ(seconds, 3);
}

}  // namespace
}  // namespace ImportTest
