// Skinned, morphed and animated example scenes exported through the module
// and imported back: the same bones, weights, bind poses, morph channels and
// animated transforms, within the writer's number format.
#include "importer/tests/HostProgramFixture.h"

#include "host/sdk/Scene.h"
#include "host/sdk/SceneFile.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace ImportTest {
namespace {

// Six significant digits.
constexpr float TOLERANCE = 1e-5f;

void expectNearMatrix(const Matrix3& a, const Matrix3& b, float tolerance = TOLERANCE)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(a[r][c], b[r][c], tolerance * std::max(1.0f, std::abs(a[r][c]))) << r << "," << c;
}

std::string nameOf(INode* n)
{
    if (n == nullptr)
        return {};
    const std::u16string wide(n->GetName());
    return std::string(wide.begin(), wide.end());
}

template <typename M>
M* modifierOf(INode* node)
{
    auto* derived = node ? dynamic_cast<IDerivedObject*>(node->GetObjectRef()) : nullptr;
    for (int i = 0; derived && i < derived->NumModifiers(); ++i)
        if (auto* m = dynamic_cast<M*>(derived->GetModifier(i)))
            return m;
    return nullptr;
}

// Per vertex, the bone names and weights in bone-name order.
using Influences = std::vector<std::vector<std::pair<std::string, float>>>;

Influences influences(SkinModifier& s)
{
    Influences out;
    for (auto& v : s.weights) {
        out.emplace_back();
        for (auto& i : v)
            out.back().emplace_back(nameOf(s.Bones().at(std::size_t(i.bone)).node), i.weight);
        std::sort(out.back().begin(), out.back().end());
    }
    return out;
}

Influences influences(PhysiqueModifier& p)
{
    Influences out;
    for (auto& v : p.vertices) {
        out.emplace_back();
        for (std::size_t k = 0; k < v.nodes.size(); ++k)
            out.back().emplace_back(nameOf(v.nodes[k]), v.weights[k]);
        std::sort(out.back().begin(), out.back().end());
    }
    return out;
}

class ControllerRoundTrip : public HostProgramTest {
protected:
    void SetUp() override
    {
        HostProgramTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(exportAndImport(GetParam()));
        ScopedCurrentScene a(before);
        loadSceneFile((fs::path(VELLANOR_SOURCE_DIR) / "examples" / (GetParam() + ".json")).string(), before);
        ScopedCurrentScene b(after);
        loadSceneFile((folder / "imported.json").string(), after);
    }
    Scene before;
    Scene after;
};

class SkinRoundTrip : public ControllerRoundTrip {};

TEST_P(SkinRoundTrip, BonesWeightsAndBindPosesComeBack)
{
    ASSERT_NE(readFile(folder / "scene.dae").find("<skin"), std::string::npos);
    INode* skinned = after.findNode(u"Cylinder001");
    ASSERT_NE(skinned, nullptr);
    auto* skin = modifierOf<SkinModifier>(skinned);
    ASSERT_NE(skin, nullptr);
    INode* original = before.findNode(u"Cylinder001");
    Influences expected;
    std::map<std::string, Matrix3> bindPoses;
    if (auto* s = modifierOf<SkinModifier>(original)) {
        expected = influences(*s);
        for (auto& b : s->Bones())
            bindPoses[nameOf(b.node)] = b.initTM;
    } else if (auto* p = modifierOf<PhysiqueModifier>(original)) {
        expected = influences(*p);
        for (auto& [n, tm] : p->initTMs)
            bindPoses[nameOf(n)] = tm;
    }
    ASSERT_FALSE(expected.empty());
    const Influences imported = influences(*skin);
    ASSERT_EQ(imported.size(), expected.size());
    for (std::size_t v = 0; v < expected.size(); ++v) {
        SCOPED_TRACE(v);
        ASSERT_EQ(imported[v].size(), expected[v].size());
        for (std::size_t k = 0; k < expected[v].size(); ++k) {
            EXPECT_EQ(imported[v][k].first, expected[v][k].first);
            EXPECT_NEAR(imported[v][k].second, expected[v][k].second, TOLERANCE);
        }
    }
    for (auto& b : skin->Bones()) {
        SCOPED_TRACE(nameOf(b.node));
        auto pose = bindPoses.find(nameOf(b.node));
        if (pose != bindPoses.end()) {
            expectNearMatrix(pose->second, b.initTM, 1e-4f);
            continue;
        }
        // A joint the original does not bind (a node inside the bone hierarchy) is bound where it stands.
        INode* node = before.findNode(b.node->GetName());
        ASSERT_NE(node, nullptr);
        expectNearMatrix(node->GetNodeTM(0), b.initTM, 1e-4f);
    }
}

INSTANTIATE_TEST_SUITE_P(Examples, SkinRoundTrip, ::testing::Values("skinned-cylinder", "physique-cylinder"),
                         [](const auto& info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

class MorphRoundTrip : public ControllerRoundTrip {};

TEST_P(MorphRoundTrip, ChannelsAndWeightsComeBack)
{
    ASSERT_NE(readFile(folder / "scene.dae").find("<morph"), std::string::npos);
    INode* face = after.findNode(u"Face");
    ASSERT_NE(face, nullptr);
    auto* morpher = modifierOf<MorphR3>(face);
    ASSERT_NE(morpher, nullptr);
    auto* original = modifierOf<MorphR3>(before.findNode(u"Face"));
    ASSERT_NE(original, nullptr);
    // Only channels in use travel: they come back in order, the unused ones stay behind.
    std::size_t back = 0;
    for (std::size_t i = 0; i < original->chanBank.size(); ++i) {
        SCOPED_TRACE(i);
        morphChannel& a = original->chanBank[i];
        if (!a.mActive || a.mNumPoints == 0)
            continue;
        ASSERT_LT(back, morpher->chanBank.size());
        morphChannel& b = morpher->chanBank[back++];
        // A target node's points come with the channel, the node itself stays behind.
        std::vector<Point3> points = a.mPoints;
        if (points.empty() && a.mConnection)
            if (auto* tri = dynamic_cast<TriObject*>(a.mConnection->GetObjectRef()))
                points = tri->GetMesh().verts;
        ASSERT_EQ(b.mPoints.size(), points.size());
        for (std::size_t k = 0; k < points.size(); ++k)
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(b.mPoints[k][c], points[k][c], TOLERANCE * std::max(1.0f, std::abs(points[k][c])));
        if (a.cblock && b.cblock) {
            EXPECT_NEAR(b.cblock->GetFloat(0), a.cblock->GetFloat(0), 1e-3f);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Examples, MorphRoundTrip, ::testing::Values("morph"));

class AnimationRoundTrip : public ControllerRoundTrip {};

TEST_P(AnimationRoundTrip, AnimatedTransformsComeBack)
{
    ASSERT_NE(readFile(folder / "scene.dae").find("<animation"), std::string::npos);
    // Nodes without an animated scale: their whole transform comes back.
    for (auto name : {u"PositionXYZ", u"EulerXYZ"}) {
        SCOPED_TRACE(std::string(name, name + std::char_traits<char16_t>::length(name)));
        INode* a = before.findNode(name);
        INode* b = after.findNode(name);
        ASSERT_NE(b, nullptr);
        ASSERT_TRUE(b->GetTMController() && b->GetTMController()->IsAnimated());
        // Relative to the parent, whose scale axis does not travel; at the key times (frames 0, 10
        // and 20) and between them.
        for (TimeValue t : {0, 480, 1600, 2400, 3200})
            expectNearMatrix(a->GetNodeTM(t) * Inverse(a->GetParentNode()->GetNodeTM(t)),
                             b->GetNodeTM(t) * Inverse(b->GetParentNode()->GetNodeTM(t)), 1e-3f);
    }
    // Nodes with an animated scale, which the export writes between two rotations about the scale axis:
    // position, rotation and scale factors come back; the scale axis stays behind.
    for (auto name : {u"Linear", u"Bezier"}) {
        SCOPED_TRACE(std::string(name, name + std::char_traits<char16_t>::length(name)));
        Control* a = before.findNode(name)->GetTMController();
        INode* node = after.findNode(name);
        ASSERT_NE(node, nullptr);
        Control* b = node->GetTMController();
        ASSERT_TRUE(b && b->GetPositionController() && b->GetRotationController() && b->GetScaleController());
        EXPECT_TRUE(b->GetPositionController()->IsAnimated());
        EXPECT_TRUE(b->GetRotationController()->IsAnimated());
        EXPECT_TRUE(b->GetScaleController()->IsAnimated());
        // At the key times (frames 0, 10 and 20); the imported keys land on whole ticks, so up to one tick
        // early (a third of a second in six digits), and between keys a rotation is interpolated by angle.
        for (TimeValue t : {0, 1600, 3200}) {
            SCOPED_TRACE(t);
            Interval valid;
            Point3 pa, pb;
            a->GetPositionController()->GetValue(t, &pa, valid);
            b->GetPositionController()->GetValue(t, &pb, valid);
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(pa[c], pb[c], 1e-2f * std::max(1.0f, std::abs(pa[c])));
            Quat qa, qb;
            a->GetRotationController()->GetValue(t, &qa, valid);
            b->GetRotationController()->GetValue(t, &qb, valid);
            Matrix3 ra, rb;
            qa.MakeMatrix(ra);
            qb.MakeMatrix(rb);
            expectNearMatrix(ra, rb, 1e-2f);
            ScaleValue sa, sb;
            a->GetScaleController()->GetValue(t, &sa, valid);
            b->GetScaleController()->GetValue(t, &sb, valid);
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(sa.s[c], sb.s[c], 1e-2f);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Examples, AnimationRoundTrip, ::testing::Values("animation"));

}  // namespace
}  // namespace ImportTest
