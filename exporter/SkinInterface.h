// One view of the skinning data of a node, over the Skin or the Physique modifier.
#pragma once

#include <map>
#include <vector>

#include "host/sdk/Interface.h"

namespace Tavrin {

// Bones, bind transforms and per-vertex weights of one skinned node.
class ISkinInterface {
public:
    virtual ~ISkinInterface();
    // True when the skinned node's transform at bind time was delivered.
    virtual bool getSkinInitTM(Matrix3& matrix, bool objectOffset) = 0;
    // True when the bone's transform at bind time was delivered.
    virtual bool getBoneInitTM(INode* bone, Matrix3& matrix) = 0;
    virtual int32_t getNumBones() = 0;
    virtual INode* getBone(int32_t index) = 0;
    virtual int32_t getNumVertices() = 0;
    virtual int32_t getNumAssignedBones(int32_t vertex) = 0;
    virtual float getBoneWeight(int32_t vertex, int32_t influence) = 0;
    // The bone index of an influence; -1 when there is none.
    virtual int32_t getBoneIndex(int32_t vertex, int32_t influence) = 0;
};

// Over the Skin modifier.
class SkinInterface : public ISkinInterface {
public:
    SkinInterface(Modifier* modifier, INode* node);
    ~SkinInterface() override;
    SkinInterface(const SkinInterface&) = delete;
    SkinInterface& operator=(const SkinInterface&) = delete;

    bool getSkinInitTM(Matrix3& matrix, bool objectOffset) override;
    bool getBoneInitTM(INode* bone, Matrix3& matrix) override;
    int32_t getNumBones() override;
    INode* getBone(int32_t index) override;
    int32_t getNumVertices() override;
    int32_t getNumAssignedBones(int32_t vertex) override;
    float getBoneWeight(int32_t vertex, int32_t influence) override;
    int32_t getBoneIndex(int32_t vertex, int32_t influence) override;

private:
    INode* mNode;
    Modifier* mModifier;
    ISkin* mSkin = nullptr;
    ISkinContextData* mContext = nullptr;
};

// Over Physique: the bones are the whole hierarchy below the root bone of vertex 0.
class PhysiqueSkinInterface : public ISkinInterface {
public:
    PhysiqueSkinInterface(Modifier* modifier, INode* node);
    ~PhysiqueSkinInterface() override;
    PhysiqueSkinInterface(const PhysiqueSkinInterface&) = delete;
    PhysiqueSkinInterface& operator=(const PhysiqueSkinInterface&) = delete;

    bool getSkinInitTM(Matrix3& matrix, bool objectOffset) override;
    bool getBoneInitTM(INode* bone, Matrix3& matrix) override;
    int32_t getNumBones() override { return mBoneCount; }
    INode* getBone(int32_t index) override;
    int32_t getNumVertices() override;
    int32_t getNumAssignedBones(int32_t vertex) override;
    float getBoneWeight(int32_t vertex, int32_t influence) override;
    int32_t getBoneIndex(int32_t vertex, int32_t influence) override;

private:
    void addBone(INode* bone);
    int32_t indexOf(INode* bone) const;
    // Reads one vertex; the vertex interface is released again at once.
    template <typename Result, typename Read>
    Result readVertex(int32_t vertex, Result none, Read read);

    INode* mNode;
    Modifier* mModifier;
    IPhysiqueExport* mPhysique = nullptr;
    IPhyContextExport* mContext = nullptr;
    int32_t mBoneCount = 0;
    std::map<INode*, int32_t> mBoneIndices;
    std::vector<INode*> mBones;
};

// Prepares a bone node driven by a Biped controller for export.
void prepareBipedBone(INode* bone);

}  // namespace Tavrin
