// Scene nodes: hierarchy, transforms, object and material, display and
// render flags, user properties and XRef scenes.
#pragma once

#include "host/sdk/Animatable.h"
#include "host/sdk/Objects.h"

#include <string>
#include <vector>

class Mtl;

// A file the scene refers to (an XRef scene).
class AssetUser {
public:
    AssetUser() = default;
    explicit AssetUser(MSTR file) : file_(std::move(file)) {}
    const MSTR& GetFileName() const { return file_; }
    MSTR GetFullFilePath() const { return file_; }

private:
    MSTR file_;
};

// XRef scene flags.
constexpr DWORD XREF_DISABLED = 0x8;

class INode;
using INodeTab = Tab<INode*>;

class INode : public ReferenceTarget {
public:
    SClass_ID SuperClassID() override { return BASENODE_CLASS_ID; }
    Class_ID ClassID() override { return Class_ID(BASENODE_CLASS_ID, 0); }
    int NumSubs() override { return tmControl_ ? 1 : 0; }
    Animatable* SubAnim(int i) override { return i == 0 ? tmControl_ : nullptr; }
    MSTR SubAnimName(int i) override { return i == 0 ? u"Transform" : u""; }

    const MCHAR* GetName() { return name_.data(); }
    void SetName(const MCHAR* s) { name_ = WStr(s); }

    int Selected() { return selected_ ? 1 : 0; }
    void SetSelected(bool on) { selected_ = on; }
    int IsHidden(DWORD /*hflags*/ = 0, BOOL /*forRenderer*/ = 0) { return hidden_ ? 1 : 0; }
    void Hide(BOOL on) { hidden_ = on != 0; }

    int NumberOfChildren() { return int(children_.size()); }
    INode* GetChildNode(int i) { return i >= 0 && i < NumberOfChildren() ? children_[std::size_t(i)] : nullptr; }
    INode* GetParentNode() { return parent_; }
    int IsRootNode() { return isRoot_ ? 1 : 0; }
    void SetRoot(bool on);
    // Links a child (from any former parent). With keepTM the child keeps
    // its world transform (its local transform is recomputed at time 0).
    void AttachChild(INode* child, int keepTM = 1);
    void Detach(TimeValue t, int keepTM = 1);

    Object* GetObjectRef() { return object_; }
    void SetObjectRef(Object* o) { object_ = o; }
    // The object at the top of the node's pipeline.
    ObjectState EvalWorldState(TimeValue t, BOOL evalHidden = 1);

    Control* GetTMController() { return tmControl_; }
    void SetTMController(Control* c);
    // World transform of the node at t (local transform times the parent's). It is kept,
    // so a node whose parent's is known costs one product.
    Matrix3 GetNodeTM(TimeValue t, Interval* valid = nullptr);
    // Sets the world transform at t through the transform controller
    // (parent's transform divided out); the node needs a PRS controller.
    void SetNodeTM(TimeValue t, const Matrix3& tm);
    Matrix3 GetParentTM(TimeValue t);
    // The object offset followed by the node transform.
    Matrix3 GetObjectTM(TimeValue t, Interval* valid = nullptr);
    Matrix3 GetObjTMAfterWSM(TimeValue t, Interval* valid = nullptr) { return GetObjectTM(t, valid); }
    Matrix3 GetObjTMBeforeWSM(TimeValue t, Interval* valid = nullptr) { return GetObjectTM(t, valid); }
    Point3 GetObjOffsetPos() { return offsetPos_; }
    void SetObjOffsetPos(const Point3& p) { offsetPos_ = p; }
    Quat GetObjOffsetRot() { return offsetRot_; }
    void SetObjOffsetRot(const Quat& q) { offsetRot_ = q; }
    ScaleValue GetObjOffsetScale() { return offsetScale_; }
    void SetObjOffsetScale(const ScaleValue& s) { offsetScale_ = s; }
    // The offset as a matrix: scale, then rotation, then translation.
    Matrix3 GetObjOffsetTM();

    INode* GetTarget() { return target_; }
    void SetTarget(INode* t) { target_ = t; }

    int CastShadows() { return castShadows_; }
    void SetCastShadows(int on) { castShadows_ = on; }
    int RcvShadows() { return rcvShadows_; }
    void SetRcvShadows(int on) { rcvShadows_ = on; }
    BOOL GetPrimaryVisibility() { return primaryVisibility_; }
    void SetPrimaryVisibility(BOOL on) { primaryVisibility_ = on; }
    BOOL GetSecondaryVisibility() { return secondaryVisibility_; }
    void SetSecondaryVisibility(BOOL on) { secondaryVisibility_ = on; }
    void GetUserPropBuffer(MSTR& buf) { buf = userProps_; }
    void SetUserPropBuffer(const MSTR& buf) { userProps_ = buf; }

    Mtl* GetMtl() { return mtl_; }
    void SetMtl(Mtl* m) { mtl_ = m; }
    DWORD GetWireColor() { return wireColor_; }
    void SetWireColor(DWORD c) { wireColor_ = c; }
    void SetVertexColorType(int /*type*/) {}
    // Vertex-colour display and its shading.
    void SetCVertMode(int on) { cvertMode_ = on; }
    int GetCVertMode() { return cvertMode_; }
    void SetShadeCVerts(int on) { shadeCVerts_ = on; }
    int GetShadeCVerts() { return shadeCVerts_; }
    // Bone display.
    void ShowBone(int boneVis) { boneVis_ = boneVis; }
    int GetBoneVis() { return boneVis_; }

    // XRef scenes (attached to the scene root).
    int XRefFileCount() { return int(xrefs_.size()); }
    AssetUser GetXRefFile(int i);
    DWORD GetXRefFlags(int i);
    INode* GetXRefTree(int i);
    INode* GetXRefParent(int i);
    struct XRefScene {
        MSTR file;
        DWORD flags = 0;
        INode* tree = nullptr;
        INode* parent = nullptr;
    };
    std::vector<XRefScene>& XRefScenes() { return xrefs_; }
    const std::vector<INode*>& Children() const { return children_; }

private:
    // A world transform as last worked out: in which count of changes, at which time and
    // ticks per frame (scaled key handles hang on them), and whether it holds at every time.
    struct KeptTM {
        std::uint64_t count = 0;
        int ticksPerFrame = 0;
        TimeValue time = 0;
        bool everyTime = false;
        Matrix3 tm;
    };
    bool keeps(TimeValue t, std::uint64_t now, int ticksPerFrame) const;
    // Before a change to this node's link or transform controller.
    void transformChanging();

    KeptTM kept_;
    WStr name_;
    bool selected_ = false;
    bool hidden_ = false;
    bool isRoot_ = false;
    INode* parent_ = nullptr;
    std::vector<INode*> children_;
    Object* object_ = nullptr;
    Control* tmControl_ = nullptr;
    Point3 offsetPos_;
    Quat offsetRot_;
    ScaleValue offsetScale_;
    INode* target_ = nullptr;
    int castShadows_ = 1;
    int rcvShadows_ = 1;
    BOOL primaryVisibility_ = 1;
    BOOL secondaryVisibility_ = 1;
    MSTR userProps_;
    Mtl* mtl_ = nullptr;
    DWORD wireColor_ = 0;
    int cvertMode_ = 0;
    int shadeCVerts_ = 0;
    int boneVis_ = 0;
    std::vector<XRefScene> xrefs_;
};
