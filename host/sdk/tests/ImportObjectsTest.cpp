// What an import drives in the host: animate mode, controller values and
// copies, the objects made by class, and the Skin import interface.
#include "host/sdk/ImportObjects.h"
#include "host/sdk/Scene.h"

#include <gtest/gtest.h>

namespace {

// The tests share one current scene, so it is emptied before and after each of them; otherwise
// nodes made by one test would still be there in the next.
class ImportObjects : public ::testing::Test {
protected:
    void SetUp() override { CurrentScene().clear(); }
    void TearDown() override { CurrentScene().clear(); }
    // Gives null when nothing was made or when the object is of another class, so callers assert
    // on the result before they use it.
    template <typename T>
    T* make(SClass_ID superClass, Class_ID classId)
    {
        return dynamic_cast<T*>(static_cast<Animatable*>(CreateImportObject(CurrentScene(), superClass, classId)));
    }
};

TEST_F(ImportObjects, ValuesBecomeKeysOnlyWhileAnimating)
{
    auto* f = make<LinearFloatControl>(CTRL_FLOAT_CLASS_ID, LININTERP_FLOAT_CLASS_ID);
    ASSERT_NE(f, nullptr);
    float v = 3;
    // Not animating yet: the value becomes the control's default and no key is made.
    f->SetValue(100, &v);
    EXPECT_TRUE(f->Keys().empty());
    EXPECT_EQ(f->Default(), 3.0f);
    // Suspending saves the state "not animating", which ResumeAnimate() brings back after
    // AnimateOn().
    SuspendAnimate();
    AnimateOn();
    EXPECT_TRUE(Animating());
    // Tick 200 comes twice and before 100. Two keys must remain, ordered by time, with the second
    // 200 replacing the first.
    for (TimeValue t : {200, 100, 200}) {
        v = float(t);
        f->SetValue(t, &v);
    }
    ResumeAnimate();
    EXPECT_FALSE(Animating());
    ASSERT_EQ(f->Keys().size(), 2u);
    EXPECT_EQ(f->Keys()[0].time, 100);
    EXPECT_EQ(f->Keys()[1].val, 200.0f);
    // A resumption without a suspension changes nothing.
    ResumeAnimate();
    EXPECT_FALSE(Animating());
}

// The packet carries a world transform and the parent's. The control keeps what is left after
// taking the parent out: (1, 2, 3) less (0, 0, 1) is (1, 2, 2).
TEST_F(ImportObjects, TransformSetDecomposesIntoTheParts)
{
    auto* prs = make<PRSControl>(CTRL_MATRIX3_CLASS_ID, PRS_CONTROL_CLASS_ID);
    ASSERT_NE(prs, nullptr);
    Matrix3 tm;
    tm.SetTrans(Point3(1, 2, 3));
    Matrix3 parent;
    parent.SetTrans(Point3(0, 0, 1));
    SetXFormPacket packet(tm, parent);
    prs->SetValue(0, &packet);
    Matrix3 local;
    Interval valid;
    prs->GetValue(0, &local, valid);
    EXPECT_EQ(local.GetTrans(), Point3(1, 2, 2));
}

// The colour's red part is a control of its own. The copy must have a separate one with equal
// keys, or a later change to one colour would show in the other.
TEST_F(ImportObjects, ClonesCopyKeysAndParts)
{
    auto* colour = make<XYZControl>(CTRL_POINT3_CLASS_ID, POINT3_XYZ_CLASS_ID);
    ASSERT_NE(colour, nullptr);
    auto* red = dynamic_cast<BezierFloatControl*>(colour->SubAnim(0));
    ASSERT_NE(red, nullptr);
    red->Keys().push_back(IBezFloatKey());
    red->Keys()[0].val = 0.5f;
    DefaultRemapDir remap;
    Control* copy = colour->Clone(remap);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->ClassID(), POINT3_XYZ_CLASS_ID);
    auto* copiedRed = dynamic_cast<BezierFloatControl*>(copy->SubAnim(0));
    ASSERT_NE(copiedRed, nullptr);
    EXPECT_NE(copiedRed, red);
    EXPECT_EQ(copiedRed->Keys().at(0).val, 0.5f);
    // Classes the host does not build here make nothing; a class id of the wrong super class neither.
    EXPECT_EQ(CreateImportObject(CurrentScene(), CTRL_FLOAT_CLASS_ID, LININTERP_POSITION_CLASS_ID), nullptr);
    EXPECT_EQ(CreateImportObject(CurrentScene(), OSM_CLASS_ID, Class_ID(1, 2)), nullptr);
}

// Bones must be added before they get a matrix or weights; the calls report a refusal by returning
// false.
TEST_F(ImportObjects, SkinImportInterfaceChecksItsBones)
{
    auto* skin = make<SkinImportModifier>(OSM_CLASS_ID, SKIN_CLASSID);
    ASSERT_NE(skin, nullptr);
    auto* import = static_cast<ISkinImportData*>(skin->GetInterface(I_SKINIMPORTDATA));
    ASSERT_NE(import, nullptr);
    INode* a = CurrentScene().createNode(u"A");
    INode* b = CurrentScene().createNode(u"B");
    EXPECT_TRUE(import->AddBoneEx(a, 1));
    EXPECT_FALSE(import->AddBoneEx(a, 1));
    Matrix3 tm;
    tm.SetTrans(Point3(0, 0, 1));
    EXPECT_TRUE(import->SetBoneTm(a, tm, tm));
    EXPECT_FALSE(import->SetBoneTm(b, tm, tm));
    Tab<INode*> bones;
    Tab<float> weights;
    float w = 0.5f;
    // Node b was never added as a bone, so the weights are refused until it is replaced by a.
    bones.Append(1, &b);
    weights.Append(1, &w);
    EXPECT_FALSE(import->AddWeights(a, 2, bones, weights));
    bones[0] = a;
    EXPECT_TRUE(import->AddWeights(a, 2, bones, weights));
    // Weights were given for vertex 2 alone, and the table has grown to reach that index.
    ASSERT_EQ(skin->weights.size(), 3u);
    EXPECT_EQ(skin->GetBoneWeight(2, 0), 0.5f);
    EXPECT_EQ(skin->Bones()[0].initTM.GetTrans(), Point3(0, 0, 1));
    ASSERT_NE(skin->GetParamBlock(2), nullptr);
    EXPECT_EQ(skin->GetParamBlock(2)->GetInt(7), 20);
}

// A bone is found by its node's first place in the bones, also after a scene file has named
// the nodes of bones already asked for.
TEST_F(ImportObjects, SkinBonesAreFoundByTheirNodesFirstPlace)
{
    auto* skin = make<SkinImportModifier>(OSM_CLASS_ID, SKIN_CLASSID);
    ASSERT_NE(skin, nullptr);
    INode* a = CurrentScene().createNode(u"A");
    INode* b = CurrentScene().createNode(u"B");
    skin->ResizeBones(3);
    // No bone has a node yet. Asking now also makes a look-up happen before the nodes are named,
    // so an answer remembered from here would show below.
    EXPECT_EQ(skin->BoneIndex(a), -1);
    Matrix3 tm;
    EXPECT_EQ(skin->GetBoneInitTM(nullptr, tm), SKIN_INVALID_NODE_PTR);
    skin->SetBoneNode(0, a);
    skin->SetBoneNode(1, b);
    // Node a now stands at 0 and 2, and the first place, 0, is the one to be found.
    skin->SetBoneNode(2, a);
    // Bone i is moved by i along X, so a matrix read back tells which bone it came from.
    for (std::size_t i = 0; i < 3; ++i)
        skin->SetBoneInitTM(i, TransMatrix(Point3(float(i), 0, 0)));
    EXPECT_EQ(skin->BoneIndex(a), 0);
    EXPECT_EQ(skin->BoneIndex(b), 1);
    ASSERT_EQ(skin->GetBoneInitTM(b, tm), SKIN_OK);
    EXPECT_EQ(tm.GetTrans(), Point3(1, 0, 0));
    // Bone 0 changes from a to b: a's first place becomes 2, and b is found at 0 although it is
    // still at 1 too. An index kept from the look-ups above would be wrong for both.
    skin->SetBoneNode(0, b);
    EXPECT_EQ(skin->BoneIndex(a), 2);
    EXPECT_EQ(skin->BoneIndex(b), 0);
    ASSERT_EQ(skin->GetBoneInitTM(a, tm), SKIN_OK);
    EXPECT_EQ(tm.GetTrans(), Point3(2, 0, 0));
    // Bones added after look-ups are found too; a node already a bone is not added again.
    INode* c = CurrentScene().createNode(u"C");
    auto* import = static_cast<ISkinImportData*>(skin->GetInterface(I_SKINIMPORTDATA));
    EXPECT_TRUE(import->AddBoneEx(c, 1));
    EXPECT_FALSE(import->AddBoneEx(a, 1));
    // The three bones made by ResizeBones() take 0 to 2, so the added one is 3. The refused second
    // a leaves the count at 4.
    EXPECT_EQ(skin->BoneIndex(c), 3);
    EXPECT_EQ(skin->GetNumBones(), 4);
}

}  // namespace
