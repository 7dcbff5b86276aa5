// Skins of the second load and morphs of the first: bones, bind transforms,
// weights, channels and their weights, and hostile controller data.
#include "importer/tests/AnimationFixture.h"

#include "host/sdk/Node.h"

#include <limits>

namespace ImportTest {
namespace {

// Checks how skin and morph controllers of an imported document become modifiers on host nodes.
// Each test has importSkin, importMorph or its own lambda write a small document through the
// import's writer, load by load, then looks the nodes up by name and reads their modifier stacks.
// Skin data goes out in the load numbered 1, while the morph documents are written in load 0
// alone. The scene belongs to the fixture, so a test that imports more than once calls TearDown
// and SetUp in between to start afresh.
const UniqueId BODY = id(Daskel::ClassIds::GEOMETRY, 1);
const UniqueId SKIN = id(Daskel::ClassIds::CONTROLLER, 1);
const UniqueId MORPH = id(Daskel::ClassIds::CONTROLLER, 2);
// Names the skin data from two sides: the controller refers to it in one load and the data itself
// arrives under it in another.
const UniqueId DATA = id(Daskel::ClassIds::SKIN_CONTROLLER_DATA, 1);
// Joint ids start at 11, apart from the low numbers the skinned nodes of the same scene are given.
UniqueId joint(uint64_t n) { return id(Daskel::ClassIds::NODE, 10 + n); }
// geometry(1) is the same id as BODY, so the skin tests' mesh and the morph tests' base mesh are
// both geometry 1.
UniqueId geometry(uint64_t n) { return id(Daskel::ClassIds::GEOMETRY, n); }

// The skin data of the tests: three joints, four vertices.
struct SkinData {
    // Kept apart from the length of `joints`, so that a case can make the stated count disagree
    // with the list.
    uint64_t jointsCount = 3;
    // Says how many pairs each vertex takes, in order, from the two index lists below; the counts
    // add up to their four entries. Vertex 0 takes pairs 0 and 1, vertex 1 none, vertex 2 pair 2
    // and vertex 3 pair 3.
    std::vector<uint32_t> jointsPerVertex = {2, 0, 1, 1};
    std::vector<int32_t> jointIndices = {0, 1, 1, 2};
    // Indexes `weights`, so a value can serve several pairs: pairs 1 and 3 both use entry 1, which
    // is 0.5.
    std::vector<uint32_t> weightIndices = {0, 1, 2, 1};
    std::vector<float> weights = {0.25f, 0.5f, 0.75f};
    std::vector<UniqueId> joints = {joint(1), joint(2), joint(3)};
};

class SkinMorphTest : public ImportTestBase {
protected:
    // A document in centimetres: mesh "Body", joints J1..J3 (J3 only when
    // asked), `skinned` nodes instancing the skin, and the skin data.
    bool importSkin(const SkinData& data, int skinned = 1, bool withJ3 = true, bool twice = false)
    {
        // The lambda runs once for each load and holds copies of the arguments, so each run writes
        // from the same data.
        return importDocument([=](Daskel::IWriter& w, const Load& load) {
            // One unit is 0.01 metre, so the lengths written below come out a hundredth as large
            // in the scene: 500 becomes 5.
            w.writeGlobalAsset(asset(0.01).get());
            Daskel::SkinController skin(SKIN);
            skin.source = BODY;
            skin.skinControllerData = DATA;
            fill(skin.joints, data.joints);
            // This load carries the skin data and nothing of the scene; the meshes, controllers
            // and nodes are written in the other loads.
            if (load.number == 1) {
                Daskel::SkinControllerData d(DATA);
                d.jointsCount = data.jointsCount;
                d.bindShapeMatrix = translation(100, 0, 0);
                // Only the second joint has a matrix that isn't the identity. Its -50 cm must come
                // back as +0.5 m on bone 1, which shows both the inversion and the unit.
                fill(d.inverseBindMatrices, std::vector<Orvane::Math::Matrix4>{Orvane::Math::Matrix4::IDENTITY,
                                                                               translation(-50, 0, 0),
                                                                               Orvane::Math::Matrix4::IDENTITY});
                d.weights.appendValues(data.weights.data(), data.weights.size());
                d.jointsPerVertex.appendValues(data.jointsPerVertex.data(), data.jointsPerVertex.size());
                d.jointIndices.appendValues(data.jointIndices.data(), data.jointIndices.size());
                d.weightIndices.appendValues(data.weightIndices.data(), data.weightIndices.size());
                return w.writeSkinControllerData(&d);
            }
            // Four vertices, one for each entry of the default jointsPerVertex.
            writeMesh(w, 1, "Body", {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0});
            w.writeController(&skin);
            if (twice) {
                // A second controller of the same id (a document with one id twice), over other joints.
                Daskel::SkinController other(SKIN);
                other.source = BODY;
                other.skinControllerData = DATA;
                // The joints are in reverse order, so the bones tell which controller was used:
                // bone 0 is J1 from the first and would be J3 from this one.
                fill(other.joints, std::vector<UniqueId>{joint(3), joint(2), joint(1)});
                w.writeController(&other);
            }
            std::vector<std::unique_ptr<Daskel::Node>> roots;
            // Without J3 the skin still lists joint(3), so its third joint refers to a node the
            // document doesn't have.
            for (uint64_t j = 1; j <= (withJ3 ? 3u : 2u); ++j) {
                auto n = std::make_unique<Daskel::Node>(joint(j));
                n->name = "J" + std::to_string(j);
                n->type = Daskel::Node::JOINT;
                roots.push_back(std::move(n));
            }
            for (int i = 0; i < skinned; ++i) {
                auto n = node(uint64_t(i + 1), "Skinned" + std::to_string(i + 1));
                // Moves the node off the origin, so that a test can see whether it keeps its place
                // once it has the skin.
                translate(*n, 0, 0, 500);
                instanceController(*n, SKIN);
                roots.push_back(std::move(n));
            }
            w.writeVisualScene(visualScene(1, std::move(roots)).get());
            return true;
        });
    }
    // Gives null when the node's object isn't a derived object or its first modifier isn't a skin.
    // The node is used unchecked, so `name` must be in the scene.
    SkinModifier* skinOf(const std::u16string& name)
    {
        auto* derived = dynamic_cast<IDerivedObject*>(findNode(name)->GetObjectRef());
        return derived ? dynamic_cast<SkinModifier*>(derived->GetModifier(0)) : nullptr;
    }
    // Vertex weights as (bone, weight) lists.
    static std::vector<std::vector<std::pair<int, float>>> weightsOf(SkinModifier& s)
    {
        std::vector<std::vector<std::pair<int, float>>> out;
        for (auto& v : s.weights) {
            out.emplace_back();
            for (auto& i : v)
                out.back().emplace_back(i.bone, i.weight);
        }
        return out;
    }
};

TEST_F(SkinMorphTest, SkinGetsBonesBindTransformsAndWeights)
{
    ASSERT_TRUE(importSkin(SkinData{}, 2));
    SkinModifier* skin = skinOf(u"Skinned1");
    ASSERT_NE(skin, nullptr);
    ASSERT_EQ(skin->Bones().size(), 3u);
    // u'1' + j spells J1 to J3, so the bones must stand in the order of the skin's joint list.
    for (int j = 0; j < 3; ++j)
        EXPECT_EQ(skin->Bones()[j].node, findNode(u"J" + std::u16string(1, char16_t(u'1' + j))));
    // Translations in metres; each bone's transform is its inverse bind matrix inverted.
    EXPECT_EQ(skin->skinInitTM.GetTrans(), Point3(1, 0, 0));
    EXPECT_EQ(skin->Bones()[1].initTM.GetTrans(), Point3(0.5f, 0, 0));
    EXPECT_EQ(skin->skinnedNode, findNode(u"Skinned1"));
    using W = std::vector<std::vector<std::pair<int, float>>>;
    // Unchanged (not normalised); the empty vertex takes no pairs.
    EXPECT_EQ(weightsOf(*skin), (W{{{0, 0.25f}, {1, 0.5f}}, {}, {{1, 0.75f}}, {{2, 0.5f}}}));
    // Both nodes share the derived object and keep their places.
    EXPECT_EQ(findNode(u"Skinned1")->GetObjectRef(), findNode(u"Skinned2")->GetObjectRef());
    for (auto name : {u"Skinned1", u"Skinned2"})
        EXPECT_EQ(findNode(name)->GetNodeTM(0).GetTrans(), Point3(0, 0, 5));
}

TEST_F(SkinMorphTest, SecondSkinControllerOfAnIdIsDroppedWhole)
{
    // The table by skin data once named the refused copy, freed as it was refused.
    ASSERT_TRUE(importSkin(SkinData{}, 1, true, true));
    SkinModifier* skin = skinOf(u"Skinned1");
    ASSERT_NE(skin, nullptr);
    ASSERT_EQ(skin->Bones().size(), 3u);
    for (int j = 0; j < 3; ++j)
        EXPECT_EQ(skin->Bones()[j].node, findNode(u"J" + std::u16string(1, char16_t(u'1' + j))));
    EXPECT_EQ(last->skinControllersByData.count(DATA), 1u);
}

TEST_F(SkinMorphTest, SkinsThatCannotBeBuiltLeaveTheirNodesInPlace)
{
    // No node instances the skin.
    ASSERT_TRUE(importSkin(SkinData{}, 0));
    for (auto name : {u"J1", u"J2"})
        EXPECT_EQ(dynamic_cast<IDerivedObject*>(findNode(name)->GetObjectRef()), nullptr);
    TearDown();
    SetUp();
    // The third joint has no host node: two bones, and the weights on them; the vertex
    // on the third joint alone gets none.
    ASSERT_TRUE(importSkin(SkinData{}, 1, false));
    SkinModifier* skin = skinOf(u"Skinned1");
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(skin->Bones().size(), 2u);
    using W = std::vector<std::vector<std::pair<int, float>>>;
    // Vertex 3 hangs on the missing joint alone and loses its only pair. The lists stop at the
    // last vertex that has a weight, hence three here, while the empty vertex 1 between weighted
    // ones keeps its place.
    EXPECT_EQ(weightsOf(*skin), (W{{{0, 0.25f}, {1, 0.5f}}, {}, {{1, 0.75f}}}));
    EXPECT_EQ(findNode(u"Skinned1")->GetNodeTM(0).GetTrans(), Point3(0, 0, 5));
    TearDown();
    SetUp();
    // An invalid joint id adds no bone, and its pairs add no weight.
    SkinData invalid;
    invalid.joints[1] = UniqueId::INVALID;
    ASSERT_TRUE(importSkin(invalid));
    skin = skinOf(u"Skinned1");
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(skin->Bones().size(), 2u);
    // Joints 0 and 2 close up to bones 0 and 1, so vertex 3, written with joint index 2, now names
    // bone 1. Vertex 0 keeps 0.25 as it was, without making up for the 0.5 it lost.
    EXPECT_EQ(weightsOf(*skin), (W{{{0, 0.25f}}, {}, {}, {{1, 0.5f}}}));
}

TEST_F(SkinMorphTest, HostileSkinDataImportsWhatIsSound)
{
    struct Case {
        const char* what;
        SkinData data;
        std::vector<std::vector<std::pair<int, float>>> weights;
    };
    SkinData pastCounts;
    // Joint 7 lies past the three joints and -1 before the first, so pairs 1 and 2 fall away. Pair
    // 3 has a good joint, but weight index 99 is past the three weights. Only pair 0 is left, for
    // vertex 0.
    pastCounts.jointIndices = {0, 7, -1, 2};
    pastCounts.weightIndices = {0, 1, 2, 99};
    SkinData huge;
    // Vertex 0 takes pair 0 and vertex 1 claims four billion but gets the three that remain: (1,
    // 0.5), (1, 0.75) and (2, 0.5). Nothing is left for vertex 2. Bone 1 stands twice in the list,
    // as equal bones aren't merged.
    huge.jointsPerVertex = {1, 4000000000u, 1};
    SkinData manyJoints;
    // The joint list still has three entries, and the expected weights are those of the unchanged
    // data.
    manyJoints.jointsCount = 4000000000u;
    SkinData fewPairs;
    // The counts and weight indices still speak of four pairs, but only one has a joint, so vertex
    // 0 gets its first pair and the rest get none.
    fewPairs.jointIndices = {0};
    const Case cases[] = {
        {"indices past every count", pastCounts, {{{0, 0.25f}}}},
        {"four billion joints for a vertex", huge, {{{0, 0.25f}}, {{1, 0.5f}, {1, 0.75f}, {2, 0.5f}}}},
        {"four billion joints", manyJoints, {{{0, 0.25f}, {1, 0.5f}}, {}, {{1, 0.75f}}, {{2, 0.5f}}}},
        {"fewer pairs than counted", fewPairs, {{{0, 0.25f}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(importSkin(c.data));
        SkinModifier* skin = skinOf(u"Skinned1");
        ASSERT_NE(skin, nullptr);
        EXPECT_EQ(skin->Bones().size(), 3u);
        EXPECT_EQ(weightsOf(*skin), c.weights);
        // Runs after the last case too, which leaves the fixture set up for the test framework's
        // own TearDown.
        TearDown();
        SetUp();
    }
}

class MorphTest : public SkinMorphTest {
protected:
    // Source "Base" and targets B (moved), C (instanced by node "CNode") and D (four vertices), weights
    // (0.25, 0.5, 1); `nodes` nodes instance the morph; with `skinned` a skin uses it as its source.
    bool importMorph(int nodes, std::vector<Binding> animated = {}, bool skinned = false)
    {
        return importDocument([=](Daskel::IWriter& w, const Load& load) {
            // The other loads have nothing to write for these documents, and true lets the import
            // go on.
            if (load.number != 0)
                return true;
            writeMesh(w, 1, "Base", {0, 0, 0, 1, 0, 0, 0, 1, 0});
            writeMesh(w, 2, "B", {0, 0, 10, 1, 0, 10, 0, 1, 10});
            writeMesh(w, 3, "C", {0, 0, 1, 1, 0, 1, 0, 1, 1});
            // One vertex more than the base mesh, so this target can't be matched with it point by
            // point.
            writeMesh(w, 4, "D", {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 1});
            if (!animated.empty()) {
                w.writeAnimation(curve(1, Curve::INTERPOLATION_LINEAR, {0, 1}, {0, 0.5f}, {5}).get());
                w.writeAnimationList(animationList(1, animated).get());
            }
            Daskel::MorphController morph(MORPH);
            morph.source = geometry(1);
            fill(morph.morphTargets, std::vector<UniqueId>{geometry(2), geometry(3), geometry(4)});
            const double weights[] = {0.25, 0.5, 1};
            morph.morphWeights.appendValues(weights, 3);
            // Ties the weights to the animation list written above; its bindings then choose which
            // weight the curve drives.
            if (!animated.empty())
                morph.morphWeights.animationList = listId(1);
            w.writeController(&morph);
            Daskel::SkinController skin(SKIN);
            // The skin's source is the morph controller and not a mesh. No load here writes the
            // skin data it names, so the tests look at the morph alone.
            skin.source = MORPH;
            skin.skinControllerData = DATA;
            if (skinned)
                w.writeController(&skin);
            std::vector<std::unique_ptr<Daskel::Node>> roots;
            for (int i = 0; i < nodes; ++i) {
                roots.push_back(node(uint64_t(i + 1), "M" + std::to_string(i + 1)));
                instanceController(*roots.back(), MORPH);
            }
            roots.push_back(node(9, "CNode"));
            instanceGeometry(*roots.back(), geometry(3));
            if (skinned) {
                roots.push_back(node(8, "S"));
                instanceController(*roots.back(), SKIN);
            }
            w.writeVisualScene(visualScene(1, std::move(roots)).get());
            return true;
        });
    }
    // Collects each Morpher once, however many nodes show it, by comparing pointers. The tests
    // count on this: a size of 1 with two nodes means that they share one.
    std::vector<MorphR3*> morphers()
    {
        std::vector<MorphR3*> out;
        for (INode* n : scene().allNodes())
            if (auto* d = dynamic_cast<IDerivedObject*>(n->GetObjectRef()))
                for (int i = 0; i < d->NumModifiers(); ++i)
                    if (auto* m = dynamic_cast<MorphR3*>(d->GetModifier(i)); m && std::find(out.begin(), out.end(), m) == out.end())
                        out.push_back(m);
        return out;
    }
};

TEST_F(MorphTest, ChannelsTakeTargetsAndWeights)
{
    ASSERT_TRUE(importMorph(1));
    ASSERT_EQ(morphers().size(), 1u);
    MorphR3& m = *morphers()[0];
    morphChannel& b = m.chanBank[0];
    EXPECT_TRUE(b.mActive);
    EXPECT_EQ(std::u16string(b.mName.data()), u"B");
    ASSERT_EQ(b.mNumPoints, 3);
    EXPECT_EQ(b.mPoints[1], Point3(1, 0, 10));
    // A delta is a hundredth of the way from base to target: (1, 0, 10) less (1, 0, 0) is (0, 0,
    // 10), kept as 0.1. This fits weights that count in percent.
    EXPECT_EQ(b.mDeltas[1], Point3(0, 0, 0.1f));
    EXPECT_EQ(b.mWeights, std::vector<double>(3, 1.0));
    // A target that a node instances keeps that node and takes its shape as any other.
    EXPECT_EQ(m.chanBank[1].mConnection, findNode(u"CNode"));
    EXPECT_TRUE(m.chanBank[1].mActive);
    EXPECT_EQ(std::u16string(m.chanBank[1].mName.data()), u"C");
    ASSERT_EQ(m.chanBank[1].mNumPoints, 3);
    EXPECT_EQ(m.chanBank[1].mPoints[2], Point3(0, 1, 1));
    // Another vertex count: an empty channel.
    EXPECT_FALSE(m.chanBank[2].mActive);
    EXPECT_TRUE(m.chanBank[2].mPoints.empty());
    // The document's weights of 0.25, 0.5 and 1 times 100. The empty third channel takes its
    // weight as well.
    const float percent[] = {25, 50, 100};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(m.chanBank[i].cblock->GetFloat(0), percent[i]);
}

TEST_F(MorphTest, AnimatedWeightsTakeConvertedCopies)
{
    // Only the first binding may give a controller, to channel 1. Index 3 is one past the last
    // weight. The next two don't fit a signed 32-bit index: cut to 32 bits, they would turn
    // negative. The last has index 0 but another second number, so channel 0 must stay without a
    // controller.
    ASSERT_TRUE(importMorph(1, {{1, 15, 1}, {1, 15, 3}, {1, 15, (uint64_t(1) << 31) + 1}, {1, 15, UINT64_MAX}, {1, 3, 0}}));
    MorphR3& m = *morphers().at(0);
    Control* weight = m.chanBank[1].cblock->GetController(0);
    ASSERT_NE(weight, nullptr);
    // The channel needs percent, so the curve's 0.5 becomes 50. That is done on a controller of
    // the channel's own, and the one kept for the animation is a different object.
    EXPECT_NE(weight, last->animationControllers.at(animationId(1))[0]);
    EXPECT_FLOAT_EQ(keysOf<ILinFloatKey>(weight).at(1).val, 50.0f);
    for (int i : {0, 2})
        EXPECT_EQ(m.chanBank[std::size_t(i)].cblock->GetController(0), nullptr);
}

TEST_F(MorphTest, EachMorphIsBuiltOnce)
{
    // Not instanced: never built.
    ASSERT_TRUE(importMorph(0));
    EXPECT_TRUE(morphers().empty());
    TearDown();
    SetUp();
    // Two nodes share one Morpher.
    ASSERT_TRUE(importMorph(2));
    ASSERT_EQ(morphers().size(), 1u);
    EXPECT_EQ(findNode(u"M1")->GetObjectRef(), findNode(u"M2")->GetObjectRef());
    auto* derived = dynamic_cast<IDerivedObject*>(findNode(u"M1")->GetObjectRef());
    ASSERT_NE(derived, nullptr);
    EXPECT_EQ(derived->NumModifiers(), 1);
    // The object recorded under the morph's id is the very one the nodes show, so a later use of
    // the id can find it.
    EXPECT_EQ(last->maxObjects.at(MORPH), derived);
}

TEST_F(MorphTest, MorphThatASkinUsesIsBuiltOnceForIt)
{
    ASSERT_TRUE(importMorph(1, {}, true));
    // The node M1 and the skin both refer to the morph. Neither a second Morpher nor a second
    // modifier on M1's stack may come of that.
    ASSERT_EQ(morphers().size(), 1u);
    auto* derived = dynamic_cast<IDerivedObject*>(findNode(u"M1")->GetObjectRef());
    ASSERT_NE(derived, nullptr);
    EXPECT_EQ(derived->NumModifiers(), 1);
}

}  // namespace
}  // namespace ImportTest

namespace ImportTest {
namespace {

TEST_F(MorphTest, MorphOverAMorphGetsAStackOfItsOwn)
{
    const UniqueId second = id(Daskel::ClassIds::CONTROLLER, 3);
    ASSERT_TRUE(importDocument([&](Daskel::IWriter& w, const Load& load) {
        if (load.number != 0)
            return true;
        writeMesh(w, 1, "Base", {0, 0, 0, 1, 0, 0, 0, 1, 0});
        writeMesh(w, 2, "B", {0, 0, 10, 1, 0, 10, 0, 1, 10});
        // Writes two controllers with the same target B: the first over the base mesh, the second
        // with the first controller as its source.
        for (auto [controller, source] : {std::pair{MORPH, geometry(1)}, std::pair{second, MORPH}}) {
            Daskel::MorphController morph(controller);
            morph.source = source;
            fill(morph.morphTargets, std::vector<UniqueId>{geometry(2)});
            const float weights[] = {1};
            morph.morphWeights.appendValues(weights, 1);
            w.writeController(&morph);
        }
        std::vector<std::unique_ptr<Daskel::Node>> roots;
        roots.push_back(node(1, "First"));
        instanceController(*roots.back(), MORPH);
        roots.push_back(node(2, "Second"));
        instanceController(*roots.back(), second);
        w.writeVisualScene(visualScene(1, std::move(roots)).get());
        return true;
    }));
    // The outer Morpher stands over a copy of the inner stack; the inner morph's node shows the inner one only.
    auto* outer = dynamic_cast<IDerivedObject*>(findNode(u"Second")->GetObjectRef());
    auto* inner = dynamic_cast<IDerivedObject*>(findNode(u"First")->GetObjectRef());
    ASSERT_NE(outer, nullptr);
    ASSERT_NE(inner, nullptr);
    EXPECT_NE(outer, inner);
    // Index 0 is the second morph's own Morpher and index 1 the one it shares with the inner
    // stack. Were the inner object itself extended, First would show two modifiers as well.
    ASSERT_EQ(outer->NumModifiers(), 2);
    ASSERT_EQ(inner->NumModifiers(), 1);
    EXPECT_EQ(outer->GetModifier(1), inner->GetModifier(0));
    // Both stacks end in the same base object, so the copy covers the stack and not the mesh below
    // it.
    EXPECT_EQ(outer->GetObjRef(), inner->GetObjRef());
}

}  // namespace
}  // namespace ImportTest
