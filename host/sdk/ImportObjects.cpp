/*
 * Makes the modifiers and controllers an importer asks for and writes animation values, skin
 * weights and morph data into them. Control::SetValue unpacks a value according to the
 * controller's super class and hands it down through compound controllers until it reaches key
 * controllers, where the shared animate flag decides between a new key and the value at rest.
 * CreateImportObject chooses the object by super class and class id and leaves it owned by the
 * scene. For skin, bones must be added before their transforms or weights are set, because both
 * look the bone up.
 */
#include "host/sdk/ImportObjects.h"

#include "host/sdk/Scene.h"

#include <memory>
#include <vector>

namespace {

bool animateOn = false;
// The animate states that suspensions saved.
std::vector<bool> suspended;

// A key's value from a controller value, per key record.
void putValue(ILinFloatKey& k, const CtrlValue& v) { k.val = v.f; }
void putValue(IBezFloatKey& k, const CtrlValue& v) { k.val = v.f; }
void putValue(ILinPoint3Key& k, const CtrlValue& v) { k.val = v.p; }
void putValue(IBezPoint3Key& k, const CtrlValue& v) { k.val = v.p; }
void putValue(ILinRotKey& k, const CtrlValue& v) { k.val = v.q; }
void putValue(IBezQuatKey& k, const CtrlValue& v) { k.val = v.q; }
void putValue(ILinScaleKey& k, const CtrlValue& v) { k.val = v.s; }
void putValue(IBezScaleKey& k, const CtrlValue& v) { k.val = v.s; }
void putValue(IBezPoint4Key& k, const CtrlValue& v) { k.val = v.p4; }

// While animating, a key at t (replacing one at the same time); else the
// value at rest, or the key at t when there are keys.
template <typename Key>
void setKeyValue(KeyControl<Key>& c, TimeValue t, const CtrlValue& v)
{
    std::vector<Key>& keys = c.Keys();
    // An existing key at `t` takes the value whether or not animation is on, so setting the same
    // time twice doesn't add a second key.
    for (Key& k : keys)
        if (k.time == t) {
            putValue(k, v);
            return;
        }
    if (Animating()) {
        Key k;
        k.time = t;
        putValue(k, v);
        keys.push_back(k);
        c.SortKeys();
    } else {
        // With keys at 0 and 100 and animation off, setting time 50 lands here: the rest value
        // changes and no key is added.
        takeCtrlValue(v, c.Default());
    }
}

template <typename Key>
bool trySet(Control* c, TimeValue t, const CtrlValue& v)
{
    auto* k = dynamic_cast<KeyControl<Key>*>(c);
    if (k)
        setKeyValue(*k, t, v);
    return k != nullptr;
}

void setAnyValue(Control* c, TimeValue t, const CtrlValue& v)
{
    if (c == nullptr)
        return;
    if (trySet<ILinFloatKey>(c, t, v) || trySet<IBezFloatKey>(c, t, v) || trySet<ILinPoint3Key>(c, t, v) ||
        trySet<IBezPoint3Key>(c, t, v) || trySet<ILinRotKey>(c, t, v) || trySet<IBezQuatKey>(c, t, v) ||
        trySet<ILinScaleKey>(c, t, v) || trySet<IBezScaleKey>(c, t, v) || trySet<IBezPoint4Key>(c, t, v))
        return;
    auto* xyz = dynamic_cast<XYZControl*>(c);
    if (xyz == nullptr)
        return;
    // The value is spread over the compound's float sub-controllers. A point (1, 2, 3) sends 1, 2
    // and 3 to subs 0, 1 and 2; a rotation goes as Euler angles, and a scale goes without its axis
    // rotation.
    float parts[4] = {v.p.x, v.p.y, v.p.z, 0.0f};
    if (c->SuperClassID() == CTRL_ROTATION_CLASS_ID)
        QuatToEuler(v.q, parts);
    else if (c->SuperClassID() == CTRL_SCALE_CLASS_ID)
        parts[0] = v.s.s.x, parts[1] = v.s.s.y, parts[2] = v.s.s.z;
    else if (c->SuperClassID() == CTRL_POINT4_CLASS_ID)
        parts[0] = v.p4.x, parts[1] = v.p4.y, parts[2] = v.p4.z, parts[3] = v.p4.w;
    for (int i = 0; i < xyz->NumSubs() && i < 4; ++i) {
        CtrlValue one;
        one.f = parts[i];
        setAnyValue(dynamic_cast<Control*>(xyz->SubAnim(i)), t, one);
    }
}

template <typename Key>
Control* tryClone(Control* c)
{
    auto* k = dynamic_cast<KeyControl<Key>*>(c);
    if (k == nullptr)
        return nullptr;
    // The id a controller was made with and the id it reports are held apart, so both are carried
    // over. Keys and rest value are copied, so later edits to one controller's keys leave the
    // other's alone.
    auto* copy = CurrentScene().create<KeyControl<Key>>(k->KeyClassID(), k->SuperClassID());
    copy->SetReportedClassID(k->ClassID());
    copy->Keys() = k->Keys();
    copy->Default() = k->Default();
    return copy;
}

}  // namespace

void AnimateOn() { animateOn = true; }
void AnimateOff() { animateOn = false; }
void SuspendAnimate()
{
    // Suspensions nest: starting from on, two calls store on, then off; the first resume gives off
    // and the second gives on. A resume overwrites the effect of AnimateOn or AnimateOff calls
    // made in between.
    suspended.push_back(animateOn);
    animateOn = false;
}
void ResumeAnimate()
{
    if (suspended.empty())
        return;
    animateOn = suspended.back();
    suspended.pop_back();
}
BOOL Animating() { return animateOn ? 1 : 0; }

void Control::SetValue(TimeValue t, void* val, int, GetSetMethod)
{
    if (val == nullptr)
        return;
    CtrlValue v;
    // `val` carries no type of its own, so the super class decides the cast and the caller must
    // pass a matching object. Super classes not listed are ignored.
    switch (SuperClassID()) {
    case CTRL_FLOAT_CLASS_ID: v.f = *static_cast<float*>(val); break;
    case CTRL_POSITION_CLASS_ID:
    case CTRL_POINT3_CLASS_ID: v.p = *static_cast<Point3*>(val); break;
    case CTRL_POINT4_CLASS_ID: v.p4 = *static_cast<Point4*>(val); break;
    case CTRL_ROTATION_CLASS_ID: v.q = *static_cast<Quat*>(val); break;
    case CTRL_SCALE_CLASS_ID: v.s = *static_cast<ScaleValue*>(val); break;
    case CTRL_MATRIX3_CLASS_ID: {
        const auto* packet = static_cast<SetXFormPacket*>(val);
        if (packet->command != XFORM_SET)
            return;
        AffineParts parts;
        // Dividing out the parent gives the local transform: with no rotation or scale, an axis at
        // x = 15 under a parent at x = 10 leaves x = 5.
        decomp_affine(packet->tmAxis * Inverse(packet->tmParent), &parts);
        CtrlValue p, q, s;
        p.p = parts.t;
        q.q = parts.q;
        // `f` is the sign of the determinant, so a mirrored matrix keeps its mirroring as negative
        // scale: k (2, 2, 2) with f = -1 gives (-2, -2, -2).
        s.s = ScaleValue(parts.k * parts.f, parts.u);
        setAnyValue(GetPositionController(), t, p);
        setAnyValue(GetRotationController(), t, q);
        setAnyValue(GetScaleController(), t, s);
        return;
    }
    default: return;
    }
    setAnyValue(this, t, v);
}

// Tries each key type, then the two compounds, whose sub-controllers are cloned in turn; other
// kinds give null. `remap` is passed down but not consulted, so a controller reachable twice is
// copied twice.
Control* Control::Clone(RemapDir& remap)
{
    if (Control* c = tryClone<ILinFloatKey>(this)) return c;
    if (Control* c = tryClone<IBezFloatKey>(this)) return c;
    if (Control* c = tryClone<ILinPoint3Key>(this)) return c;
    if (Control* c = tryClone<IBezPoint3Key>(this)) return c;
    if (Control* c = tryClone<ILinRotKey>(this)) return c;
    if (Control* c = tryClone<IBezQuatKey>(this)) return c;
    if (Control* c = tryClone<ILinScaleKey>(this)) return c;
    if (Control* c = tryClone<IBezScaleKey>(this)) return c;
    if (Control* c = tryClone<IBezPoint4Key>(this)) return c;
    if (auto* xyz = dynamic_cast<XYZControl*>(this)) {
        auto* copy = CurrentScene().create<XYZControl>(ClassID(), SuperClassID(), xyz->NumSubs());
        for (int i = 0; i < xyz->NumSubs(); ++i)
            if (auto* sub = dynamic_cast<Control*>(xyz->SubAnim(i)))
                copy->AssignController(sub->Clone(remap), i);
        return copy;
    }
    if (auto* prs = dynamic_cast<PRSControl*>(this)) {
        auto* copy = CurrentScene().create<PRSControl>();
        for (int i = 0; i < 3; ++i)
            if (auto* sub = dynamic_cast<Control*>(prs->SubAnim(i)))
                copy->AssignController(sub->Clone(remap), i);
        return copy;
    }
    return nullptr;
}

BOOL IParamBlock::AssignController(Animatable* control, int subAnim)
{
    auto* c = dynamic_cast<Control*>(control);
    ParamSlot* s = Slot(subAnim);
    if (c == nullptr || s == nullptr)
        return 0;
    if (s->controllers.empty())
        s->controllers.resize(1, nullptr);
    s->controllers[0] = c;
    return 1;
}

BOOL IParamBlock::SetValue(int i, TimeValue, float v)
{
    ParamSlot* s = Slot(i);
    if (s == nullptr || s->values.empty())
        return 0;
    s->values[0].f = v;
    return 1;
}

BOOL IParamBlock2::AssignController(Animatable* control, int subAnim)
{
    auto* c = dynamic_cast<Control*>(control);
    if (c == nullptr || subAnim < 0)
        return 0;
    // GetAnimNum maps a parameter and table index to a sub-anim number; the reverse is found by
    // trying each pair until one matches.
    for (int i = 0; i < NumParams(); ++i) {
        const ParamID id = IndextoID(i);
        for (int tab = 0; tab < Count(id); ++tab)
            if (GetAnimNum(id, tab) == subAnim) {
                SetController(id, tab, c);
                return 1;
            }
    }
    return 0;
}

SkinImportModifier::SkinImportModifier()
{
    for (BlockID b = 0; b < 3; ++b)
        blocks.push_back(CurrentScene().create<IParamBlock2>(b));
    CtrlValue limit;
    limit.f = 20.0f;
    blocks[2]->AddParam(7, TYPE_INT, u"bone_Limit").values.assign(1, limit);
}

void* SkinImportModifier::GetInterface(ULONG id)
{
    // The cast matters because the caller gets a void pointer: it must already point at the
    // ISkinImportData base, whose address can differ from that of the modifier.
    return id == I_SKINIMPORTDATA ? static_cast<ISkinImportData*>(this) : SkinModifier::GetInterface(id);
}

BOOL SkinImportModifier::AddBoneEx(INode* boneNode, BOOL)
{
    if (boneNode == nullptr || BoneIndex(boneNode) >= 0)
        return 0;
    AddBone(boneNode, Matrix3());
    return 1;
}

BOOL SkinImportModifier::SetSkinBaseTm(INode* skinNode, Matrix3, Matrix3 nodeTm)
{
    skinnedNode = skinNode;
    skinInitTM = nodeTm;
    return 1;
}

BOOL SkinImportModifier::SetBoneTm(INode* boneNode, Matrix3, Matrix3 nodeTm)
{
    const int i = BoneIndex(boneNode);
    if (i < 0)
        return 0;
    SetBoneInitTM(std::size_t(i), nodeTm);
    return 1;
}

BOOL SkinImportModifier::AddWeights(INode*, int vertex, Tab<INode*>& boneNodes, Tab<float>& boneWeights)
{
    if (vertex < 0 || boneNodes.Count() != boneWeights.Count())
        return 0;
    // Gathered aside and stored at the end, so an unknown bone leaves the vertex's earlier weights
    // untouched.
    std::vector<Influence> influences;
    for (int k = 0; k < boneNodes.Count(); ++k) {
        const int bone = BoneIndex(boneNodes[k]);
        if (bone < 0)
            return 0;
        influences.push_back({bone, boneWeights[k]});
    }
    // Vertices may come in any order: weights for vertex 5 on an empty table grow it to 6 entries,
    // with 0 to 4 left without influences.
    if (weights.size() <= std::size_t(vertex))
        weights.resize(std::size_t(vertex) + 1);
    weights[std::size_t(vertex)] = std::move(influences);
    return 1;
}

void morphCache::MakeCache(Object* object)
{
    // Cleared first, so a null object or one that evaluates to neither a TriObject nor a
    // PolyObject leaves the cache empty.
    oPoints.clear();
    Object* evaluated = object ? object->Eval(0).obj : nullptr;
    if (auto* tri = dynamic_cast<TriObject*>(evaluated))
        oPoints = tri->GetMesh().verts;
    else if (auto* poly = dynamic_cast<PolyObject*>(evaluated))
        for (const MNVert& v : poly->GetMesh().v)
            oPoints.push_back(v.p);
}

MorphImportModifier::MorphImportModifier()
{
    chanBank.resize(CHANNEL_COUNT);
    for (morphChannel& c : chanBank) {
        c.mActive = false;
        c.cblock = CurrentScene().create<IParamBlock>();
        c.cblock->AddParam(TYPE_FLOAT, CtrlValue());
    }
}

void* CreateImportObject(Scene& scene, SClass_ID superClass, Class_ID classId)
{
    if (superClass == OSM_CLASS_ID && classId == SKIN_CLASSID)
        return scene.create<SkinImportModifier>();
    if (superClass == OSM_CLASS_ID && classId == MORPHER_CLASS_ID)
        return scene.create<MorphImportModifier>();
    if (superClass == CTRL_MATRIX3_CLASS_ID && classId == PRS_CONTROL_CLASS_ID)
        return scene.createDefaultPRS();
    const struct {
        SClass_ID superClass;
        Class_ID classId;
        int parts;
    } compounds[] = {
        {CTRL_SCALE_CLASS_ID, SCALE_XYZ_CLASS_ID, 3},
        {CTRL_POINT3_CLASS_ID, POINT3_XYZ_CLASS_ID, 3},
        {CTRL_POSITION_CLASS_ID, IPOS_CONTROL_CLASS_ID, 3},
    };
    for (const auto& c : compounds)
        if (superClass == c.superClass && classId == c.classId) {
            auto* xyz = scene.create<XYZControl>(c.classId, c.superClass, c.parts);
            for (int i = 0; i < c.parts; ++i)
                xyz->AssignController(scene.create<BezierFloatControl>(HYBRIDINTERP_FLOAT_CLASS_ID, CTRL_FLOAT_CLASS_ID), i);
            return xyz;
        }
    Control* key = CreateKeyController(classId);
    if (key == nullptr)
        return nullptr;
    // CreateKeyController is given just the class id, so the super class is checked afterwards.
    // The scene doesn't own the controller yet, hence the explicit delete.
    if (key->SuperClassID() != superClass) {
        delete key;
        return nullptr;
    }
    scene.adopt(std::unique_ptr<Animatable>(key));
    return key;
}
