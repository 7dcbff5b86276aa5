/*
 * Answers questions about the bones, weights and bind transforms of one skinned node, from either
 * a Skin or a Physique modifier. Each constructor fetches the modifier's interface and then a
 * context for the node; when either is absent, the queries that need it answer false, null, zero
 * or -1. The Skin version forwards to the host, which numbers the bones itself. The Physique
 * version numbers them in its constructor, and getBone() and getBoneIndex() both rely on that
 * numbering.
 */
#include "exporter/SkinInterface.h"

#include "host/sdk/Biped.h"

namespace Tavrin {
namespace {

// Decides which of the two vertex classes the pointer may be cast to, so it has to be asked before
// any cast.
bool isBlended(IPhyVertexExport* vertex)
{
    return (vertex->GetVertexType() & BLENDED_TYPE) != 0;
}

}  // namespace

ISkinInterface::~ISkinInterface() = default;

// ------------------------------------------------------------ Skin

SkinInterface::SkinInterface(Modifier* modifier, INode* node) : mNode(node), mModifier(modifier)
{
    if (mModifier)
        mSkin = static_cast<ISkin*>(mModifier->GetInterface(I_SKIN));
    if (mSkin && mNode)
        mContext = mSkin->GetContextInterface(mNode);
}

SkinInterface::~SkinInterface()
{
    if (mModifier && mSkin)
        mModifier->ReleaseInterface(I_SKIN, mSkin);
}

bool SkinInterface::getSkinInitTM(Matrix3& matrix, bool objectOffset)
{
    return mSkin && mSkin->GetSkinInitTM(mNode, matrix, objectOffset) == SKIN_OK;
}

bool SkinInterface::getBoneInitTM(INode* bone, Matrix3& matrix)
{
    return mSkin && mSkin->GetBoneInitTM(bone, matrix, false) == SKIN_OK;
}

int32_t SkinInterface::getNumBones()
{
    return mSkin ? mSkin->GetNumBones() : 0;
}

INode* SkinInterface::getBone(int32_t index)
{
    return mSkin ? mSkin->GetBone(index) : nullptr;
}

int32_t SkinInterface::getNumVertices()
{
    return mContext ? mContext->GetNumPoints() : 0;
}

int32_t SkinInterface::getNumAssignedBones(int32_t vertex)
{
    return mContext ? mContext->GetNumAssignedBones(vertex) : 0;
}

float SkinInterface::getBoneWeight(int32_t vertex, int32_t influence)
{
    return mContext ? mContext->GetBoneWeight(vertex, influence) : 0.0f;
}

int32_t SkinInterface::getBoneIndex(int32_t vertex, int32_t influence)
{
    return mContext ? mContext->GetAssignedBone(vertex, influence) : -1;
}

// ------------------------------------------------------------ Physique

PhysiqueSkinInterface::PhysiqueSkinInterface(Modifier* modifier, INode* node) : mNode(node), mModifier(modifier)
{
    if (mModifier)
        mPhysique = static_cast<IPhysiqueExport*>(mModifier->GetInterface(I_PHYINTERFACE));
    if (mPhysique && mNode)
        mContext = mPhysique->GetContextInterface(mNode);
    if (!mContext)
        return;
    // These two settings come before any vertex is read: the code below and readVertex() cast
    // vertices to the rigid classes only, and blending lets one vertex keep several bones.
    mContext->ConvertToRigid(TRUE);
    mContext->AllowBlending(TRUE);
    // Without vertices there is no bone to start from, so the bone list stays empty and
    // getNumBones() gives 0.
    if (mContext->GetNumberVertices() < 1)
        return;
    INode* bone = nullptr;
    // The first bone of vertex 0 is only a way into the hierarchy; which of its bones is picked
    // matters little, as the climb below goes on to the top.
    if (IPhyVertexExport* vertex = mContext->GetVertexInterface(0)) {
        if (isBlended(vertex)) {
            auto* blended = static_cast<IPhyBlendedRigidVertex*>(vertex);
            bone = blended->GetNumberNodes() > 0 ? blended->GetNode(0) : nullptr;
        } else {
            bone = static_cast<IPhyRigidVertex*>(vertex)->GetNode();
        }
        mContext->ReleaseVertexInterface(vertex);
    }
    if (!bone)
        return;
    // Up to the topmost ancestor that Physique knows.
    Matrix3 unused;
    // The climb stops below the scene root, or at the first ancestor without an initial transform.
    // With root > A > B > C, where vertex 0 hangs on C and Physique knows A and B, the list starts
    // at A. The matrix is fetched only for the return code.
    for (INode* parent = bone->GetParentNode();
         parent && !parent->IsRootNode() && mPhysique->GetInitNodeTM(parent, unused) != NODE_NOT_FOUND;
         parent = bone->GetParentNode())
        bone = parent;
    addBone(bone);
}

PhysiqueSkinInterface::~PhysiqueSkinInterface()
{
    // The context goes first, because it is released through the interface that the next step
    // gives back.
    if (mPhysique && mContext)
        mPhysique->ReleaseContextInterface(mContext);
    if (mModifier && mPhysique)
        mModifier->ReleaseInterface(I_PHYINTERFACE, mPhysique);
}

void PhysiqueSkinInterface::addBone(INode* top)
{
    // The bone and its descendants depth first, each before its children: a list of its own,
    // not a call per level, as a hierarchy may be deeper than any stack.
    std::vector<INode*> pending{top};
    while (!pending.empty()) {
        INode* bone = pending.back();
        pending.pop_back();
        prepareBipedBone(bone);
        // The number given here is the bone's position in mBones, so the counter, the map and the
        // vector have to grow together.
        mBoneIndices[bone] = mBoneCount++;
        mBones.push_back(bone);
        // Children are pushed last to first because the list is taken from its end: of children A
        // and B, A is popped first, and all its descendants are numbered before B.
        for (int i = bone->NumberOfChildren(); i-- > 0;)
            if (INode* child = bone->GetChildNode(i))
                pending.push_back(child);
    }
}

// A bone outside the collected hierarchy gives -1, which getBoneIndex() passes on to its caller.
int32_t PhysiqueSkinInterface::indexOf(INode* bone) const
{
    auto found = mBoneIndices.find(bone);
    return found == mBoneIndices.end() ? -1 : found->second;
}

bool PhysiqueSkinInterface::getSkinInitTM(Matrix3& matrix, bool /*objectOffset*/)
{
    // The object offset flag has no effect here; the node's initial transform is asked for in the
    // same way as a bone's.
    return mPhysique && mPhysique->GetInitNodeTM(mNode, matrix) == MATRIX_RETURNED;
}

bool PhysiqueSkinInterface::getBoneInitTM(INode* bone, Matrix3& matrix)
{
    return mPhysique && mPhysique->GetInitNodeTM(bone, matrix) == MATRIX_RETURNED;
}

INode* PhysiqueSkinInterface::getBone(int32_t index)
{
    return index >= 0 && index < int32_t(mBones.size()) ? mBones[std::size_t(index)] : nullptr;
}

int32_t PhysiqueSkinInterface::getNumVertices()
{
    return mContext ? mContext->GetNumberVertices() : 0;
}

// Calls `read` with exactly one non-null pointer, the blended or the rigid vertex, and returns
// `none` when there is no context or vertex. The vertex is released before the result is returned,
// so `read` must hand back a plain value and not a pointer into the vertex.
template <typename Result, typename Read>
Result PhysiqueSkinInterface::readVertex(int32_t vertex, Result none, Read read)
{
    IPhyVertexExport* v = mContext ? mContext->GetVertexInterface(vertex) : nullptr;
    if (!v)
        return none;
    Result result = isBlended(v) ? read(static_cast<IPhyBlendedRigidVertex*>(v), nullptr)
                                 : read(nullptr, static_cast<IPhyRigidVertex*>(v));
    mContext->ReleaseVertexInterface(v);
    return result;
}

int32_t PhysiqueSkinInterface::getNumAssignedBones(int32_t vertex)
{
    return readVertex(vertex, int32_t(0), [](IPhyBlendedRigidVertex* blended, IPhyRigidVertex*) {
        // A rigid vertex hangs on one bone, reported as a single influence with weight 1 so that
        // callers need not tell the two kinds apart.
        return blended ? int32_t(blended->GetNumberNodes()) : int32_t(1);
    });
}

float PhysiqueSkinInterface::getBoneWeight(int32_t vertex, int32_t influence)
{
    return readVertex(vertex, 0.0f, [influence](IPhyBlendedRigidVertex* blended, IPhyRigidVertex*) {
        if (blended)
            return blended->GetWeight(influence);
        return influence == 0 ? 1.0f : 0.0f;
    });
}

int32_t PhysiqueSkinInterface::getBoneIndex(int32_t vertex, int32_t influence)
{
    return readVertex(vertex, int32_t(-1), [this, influence](IPhyBlendedRigidVertex* blended, IPhyRigidVertex* rigid) {
        if (blended)
            return indexOf(blended->GetNode(influence));
        return influence == 0 && rigid ? indexOf(rigid->GetNode()) : int32_t(-1);
    });
}

// ------------------------------------------------------------ Biped

void prepareBipedBone(INode* bone)
{
    if (!bone || bone->IsRootNode())
        return;
    Control* controller = bone->GetTMController();
    // Nodes without a Biped controller are left untouched, so addBone() can call this for every
    // bone.
    if (!controller || !isBipedControllerClass(controller->ClassID()))
        return;
    auto* biped = static_cast<IBipedExport*>(controller->GetInterface(I_BIPINTERFACE));
    auto* footsteps = static_cast<IBipedFootsteps*>(controller->GetInterface(I_BIPFOOTSTEP));
    if (biped)
        biped->RemoveNonUniformScale(FALSE);
    if (footsteps)
        footsteps->ExportPose(FOREVER, 0x1000, 0x50, -16, 1, 0);
    // Both interfaces are given back to the controller they came from, after their last use;
    // either may have been absent on its own.
    if (footsteps)
        controller->ReleaseInterface(I_BIPFOOTSTEP, footsteps);
    if (biped)
        controller->ReleaseInterface(I_BIPINTERFACE, biped);
}

}  // namespace Tavrin
