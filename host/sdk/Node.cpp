#include "host/sdk/Node.h"
#include "host/sdk/Scene.h"
#include "host/sdk/Interface.h"

#include <algorithm>
#include <typeinfo>
#include <vector>

void INode::AttachChild(INode* child, int keepTM)
{
    if (!child || child == this)
        return;
    Matrix3 world;
    if (keepTM)
        world = child->GetNodeTM(0);
    child->transformChanging();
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
    Matrix3 world;
    if (keepTM)
        world = GetNodeTM(t);
    transformChanging();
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

namespace {

// How a controller's value goes into a kept transform.
enum class Keeping { Never, EveryTime, AtTime };

template <typename... Types>
bool oneOf(const std::type_info& type)
{
    return ((type == typeid(Types)) || ...);
}

// The stand-in's own controllers tell of every change to their value; another class's
// value may hang on anything, so no transform made with it is kept. Marks what it reads
// with `now`.
Keeping keepingOf(Control* control, std::uint64_t now, std::uint64_t& mark(Control&))
{
    // A controller and its parts; a larger tree (or a loop) is worked out every time.
    constexpr int MOST = 32;
    Control* pending[MOST];
    int waiting = 0, seen = 0;
    Keeping keeping = Keeping::EveryTime;
    if (control)
        pending[waiting++] = control;
    while (waiting > 0) {
        Control* c = pending[--waiting];
        if (++seen > MOST)
            return Keeping::Never;
        mark(*c) = now;
        const std::type_info& type = typeid(*c);
        if (oneOf<LinearFloatControl, LinearPoint3Control, LinearRotationControl, LinearScaleControl,
                  BezierFloatControl, BezierPoint3Control, BezierRotationControl, BezierScaleControl,
                  BezierPoint4Control>(type)) {
            if (c->IsAnimated())
                keeping = Keeping::AtTime;
            continue;
        }
        Control* parts[4] = {};
        if (oneOf<PRSControl, OtherTMControl>(type)) {
            parts[0] = c->GetPositionController();
            parts[1] = c->GetRotationController();
            parts[2] = c->GetScaleController();
        } else if (type == typeid(XYZControl)) {
            parts[0] = c->GetXController();
            parts[1] = c->GetYController();
            parts[2] = c->GetZController();
            parts[3] = c->GetWController();
        } else {
            return Keeping::Never;
        }
        for (Control* part : parts)
            if (part) {
                if (waiting == MOST)
                    return Keeping::Never;
                pending[waiting++] = part;
            }
    }
    return keeping;
}

}  // namespace

bool INode::keeps(TimeValue t, std::uint64_t now, int ticksPerFrame) const
{
    return kept_.count == now && kept_.ticksPerFrame == ticksPerFrame && (kept_.everyTime || kept_.time == t);
}

void INode::transformChanging()
{
    if (kept_.count != KeptTransforms::current())
        return;
    // Only the transforms below a kept one can have been worked out from it.
    if (children_.empty())
        kept_.count = 0;
    else
        KeptTransforms::changing(kept_.count);
}

void INode::SetRoot(bool on)
{
    // The nodes below a root were worked out from it whether or not it keeps one itself.
    KeptTransforms::changing(KeptTransforms::current());
    isRoot_ = on;
}

void INode::SetTMController(Control* c)
{
    transformChanging();
    tmControl_ = c;
}

Matrix3 INode::GetNodeTM(TimeValue t, Interval* valid)
{
    if (valid)
        *valid = FOREVER;
    if (isRoot_)
        return Matrix3();
    const std::uint64_t now = KeptTransforms::current();
    const int ticksPerFrame = GetTicksPerFrame();
    if (keeps(t, now, ticksPerFrame))
        return kept_.tm;
    // The chain up to the nearest node whose transform is kept (or the top) is gathered
    // first, as a scene's nodes may nest deeper than calls may; then each node's transform
    // goes onto its parent's, from the top down.
    std::vector<INode*> chain;
    INode* top = this;
    for (; top != nullptr && !top->isRoot_ && (top == this || !top->keeps(t, now, ticksPerFrame)); top = top->parent_)
        chain.push_back(top);
    Matrix3 tm;
    bool keeping = true, everyTime = true;
    if (top != nullptr && !top->isRoot_) {
        tm = top->kept_.tm;
        everyTime = top->kept_.everyTime;
    }
    auto mark = [](Control& c) -> std::uint64_t& { return c.keptAt_; };
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        INode* n = *it;
        if (n->tmControl_) {
            Interval iv;
            n->tmControl_->GetValue(t, &tm, iv, CTRL_RELATIVE);
        }
        if (keeping) {
            const Keeping k = keepingOf(n->tmControl_, now, mark);
            keeping = k != Keeping::Never;
            everyTime = everyTime && k == Keeping::EveryTime;
        }
        if (keeping)
            n->kept_ = KeptTM{now, ticksPerFrame, t, everyTime, tm};
    }
    return tm;
}

Matrix3 INode::GetParentTM(TimeValue t)
{
    return parent_ ? parent_->GetNodeTM(t) : Matrix3();
}

namespace {

// The object as a T; the stand-in's own classes are known by their type alone.
template <typename T>
T* controlAs(Animatable* a)
{
    if (a == nullptr)
        return nullptr;
    return typeid(*a) == typeid(T) ? static_cast<T*>(a) : dynamic_cast<T*>(a);
}

}  // namespace

void INode::SetNodeTM(TimeValue t, const Matrix3& tm)
{
    auto* prs = controlAs<PRSControl>(tmControl_);
    if (!prs)
        return;
    Matrix3 local = tm * Inverse(GetParentTM(t));
    AffineParts parts;
    decomp_affine(local, &parts);
    auto setStatic = [&](Control* c, const CtrlValue& v) {
        if (c == nullptr)
            return;
        // The stand-in's own classes are known by their type alone.
        const std::type_info& type = typeid(*c);
        if (type == typeid(BezierPoint3Control))
            static_cast<BezierPoint3Control*>(c)->Default() = v.p;
        else if (type == typeid(BezierRotationControl))
            static_cast<BezierRotationControl*>(c)->Default() = v.q;
        else if (type == typeid(BezierScaleControl))
            static_cast<BezierScaleControl*>(c)->Default() = v.s;
        else if (type == typeid(XYZControl))
            return;
        else if (auto* k = dynamic_cast<BezierPoint3Control*>(c))
            k->Default() = v.p;
        else if (auto* r = dynamic_cast<BezierRotationControl*>(c))
            r->Default() = v.q;
        else if (auto* s = dynamic_cast<BezierScaleControl*>(c))
            s->Default() = v.s;
    };
    CtrlValue p, q, s;
    p.p = parts.t;
    q.q = parts.q;
    s.s = ScaleValue(parts.k * parts.f, parts.u);
    setStatic(prs->GetPositionController(), p);
    setStatic(prs->GetRotationController(), q);
    setStatic(prs->GetScaleController(), s);
    // An Euler rotation takes the angles of the rotation.
    if (auto* e = controlAs<XYZControl>(prs->GetRotationController())) {
        float ang[3];
        QuatToEuler(parts.q, ang);
        for (int i = 0; i < 3; ++i)
            if (auto* f = controlAs<BezierFloatControl>(e->SubAnim(i)))
                f->Default() = ang[i];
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
