// Host pieces an import drives: animate mode, controller values and copies,
// the Skin modifier's import interface and the Morpher's channel set-up.
#pragma once

#include "host/sdk/Animatable.h"
#include "host/sdk/Objects.h"

class Scene;

// Animate mode: while on, values set on key controllers become keys at
// their times. A suspension turns it off and its resumption restores it.
void AnimateOn();
void AnimateOff();
void SuspendAnimate();
void ResumeAnimate();
BOOL Animating();

// A transform request given to a transform controller's SetValue.
enum SetXFormCommand { XFORM_MOVE, XFORM_ROTATE, XFORM_SCALE, XFORM_SET };
class SetXFormPacket {
public:
    // "Set": the node's world transform and its parent's.
    explicit SetXFormPacket(const Matrix3& tm, const Matrix3& parent = Matrix3()) : tmParent(parent), tmAxis(tm) {}
    SetXFormCommand command = XFORM_SET;
    Matrix3 tmParent;
    Matrix3 tmAxis;
};

// Maps originals to copies while cloning.
class RemapDir {
public:
    virtual ~RemapDir() = default;
};
class DefaultRemapDir : public RemapDir {
public:
    explicit DefaultRemapDir(BOOL /*useWorkFlag*/ = 0) {}
};

// The Skin modifier's import interface (asked for with I_SKINIMPORTDATA).
class ISkinImportData {
public:
    virtual ~ISkinImportData() = default;
    // Adds a bone; false when it is already one.
    virtual BOOL AddBoneEx(INode* boneNode, BOOL update) = 0;
    virtual BOOL SetSkinBaseTm(INode* skinNode, Matrix3 objectTm, Matrix3 nodeTm) = 0;
    // False when the node is not a bone of the skin.
    virtual BOOL SetBoneTm(INode* boneNode, Matrix3 objectTm, Matrix3 nodeTm) = 0;
    // Replaces the weights of a vertex; false when a node is not a bone or the lists differ in length.
    virtual BOOL AddWeights(INode* skinNode, int vertex, Tab<INode*>& bones, Tab<float>& weights) = 0;
};

// The Skin modifier as an import creates it: with the import interface and
// three parameter blocks (block 2 holds the bone limit, parameter 7).
class SkinImportModifier : public SkinModifier, public ISkinImportData {
public:
    SkinImportModifier();
    void* GetInterface(ULONG id) override;
    BaseInterface* GetInterface(Interface_ID id) override { return SkinModifier::GetInterface(id); }
    IParamBlock2* GetParamBlock(int i) override { return i >= 0 && i < 3 ? blocks[std::size_t(i)] : nullptr; }

    BOOL AddBoneEx(INode* boneNode, BOOL update) override;
    BOOL SetSkinBaseTm(INode* skinNode, Matrix3 objectTm, Matrix3 nodeTm) override;
    BOOL SetBoneTm(INode* boneNode, Matrix3 objectTm, Matrix3 nodeTm) override;
    BOOL AddWeights(INode* skinNode, int vertex, Tab<INode*>& bones, Tab<float>& weights) override;

    std::vector<IParamBlock2*> blocks;
};

// The Morpher as an import creates it: 100 channels, each with its weight
// block, and the cache of the base points.
class MorphImportModifier : public MorphR3 {
public:
    static constexpr int CHANNEL_COUNT = 100;
    MorphImportModifier();
};

// The objects of host plug-in classes that an import asks for by class:
// key and compound controllers, the Skin modifier and the Morpher; null for others.
void* CreateImportObject(Scene& scene, SClass_ID superClass, Class_ID classId);
