#include "host/sdk/Node.h"
#include "host/sdk/Scene.h"

#include <algorithm>
#include <vector>

void INode::AttachChild(INode* child, int keepTM)
{
    if (!child || child == this)
        return;
    Matrix3 world;
    if (keepTM)
        world = child->GetNodeTM(0);
    if (child->parent_) {
        auto& siblings = child->parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), child), siblings.end());
    }
    child->parent_ = this;
    children_.push_back(child);
    if (keepTM)
        child->SetNodeTM(0, world);
}

void INode::Detach(TimeValue t, int keepTM)
{
    if (!parent_)
        return;
    Matrix3 world = GetNodeTM(t);
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    parent_ = nullptr;
    if (keepTM)
        SetNodeTM(t, world);
}

ObjectState INode::EvalWorldState(TimeValue t, BOOL)
{
    return object_ ? object_->Eval(t) : ObjectState();
}

Matrix3 INode::GetNodeTM(TimeValue t, Interval* valid)
{
    if (valid)
        *valid = FOREVER;
    // Each node's transform goes onto its parent's, from the top down; the chain is
    // gathered first, as a scene's nodes may nest deeper than calls may.
    std::vector<INode*> chain;
    for (INode* n = this; n != nullptr && !n->isRoot_; n = n->parent_)
        chain.push_back(n);
    Matrix3 tm;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if ((*it)->tmControl_) {
            Interval iv;
            (*it)->tmControl_->GetValue(t, &tm, iv, CTRL_RELATIVE);
        }
    }
    return tm;
}

Matrix3 INode::GetParentTM(TimeValue t)
{
    return parent_ ? parent_->GetNodeTM(t) : Matrix3();
}

void INode::SetNodeTM(TimeValue t, const Matrix3& tm)
{
    auto* prs = dynamic_cast<PRSControl*>(tmControl_);
    if (!prs)
        return;
    Matrix3 local = tm * Inverse(GetParentTM(t));
    AffineParts parts;
    decomp_affine(local, &parts);
    auto setStatic = [&](Control* c, const CtrlValue& v) {
        if (auto* k = dynamic_cast<BezierPoint3Control*>(c))
            k->Default() = v;
        else if (auto* r = dynamic_cast<BezierRotationControl*>(c))
            r->Default() = v;
        else if (auto* s = dynamic_cast<BezierScaleControl*>(c))
            s->Default() = v;
    };
    CtrlValue p, q, s;
    p.p = parts.t;
    q.q = parts.q;
    s.s = ScaleValue(parts.k * parts.f, parts.u);
    setStatic(prs->GetPositionController(), p);
    setStatic(prs->GetRotationController(), q);
    setStatic(prs->GetScaleController(), s);
    // An Euler rotation takes the angles of the rotation.
    if (auto* e = dynamic_cast<XYZControl*>(prs->GetRotationController())) {
        float ang[3];
        QuatToEuler(parts.q, ang);
        for (int i = 0; i < 3; ++i)
            if (auto* f = dynamic_cast<BezierFloatControl*>(e->SubAnim(i)))
                f->Default().f = ang[i];
    }
}

Matrix3 INode::GetObjOffsetTM()
{
    Matrix3 m;
    Matrix3 u;
    offsetScale_.q.MakeMatrix(u);
    m = Inverse(u) * ScaleMatrix(offsetScale_.s) * u;
    RotateMatrix(m, offsetRot_);
    m.Translate(offsetPos_);
    m.ValidateFlags();
    return m;
}

Matrix3 INode::GetObjectTM(TimeValue t, Interval* valid)
{
    return GetObjOffsetTM() * GetNodeTM(t, valid);
}

AssetUser INode::GetXRefFile(int i)
{
    return i >= 0 && i < XRefFileCount() ? AssetUser(xrefs_[std::size_t(i)].file) : AssetUser();
}

DWORD INode::GetXRefFlags(int i)
{
    return i >= 0 && i < XRefFileCount() ? xrefs_[std::size_t(i)].flags : 0;
}

INode* INode::GetXRefTree(int i)
{
    return i >= 0 && i < XRefFileCount() ? xrefs_[std::size_t(i)].tree : nullptr;
}

INode* INode::GetXRefParent(int i)
{
    return i >= 0 && i < XRefFileCount() ? xrefs_[std::size_t(i)].parent : nullptr;
}
