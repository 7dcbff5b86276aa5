// Dumping a scene as a scene file: what it holds is collected first, so
// each texture, material and object is written once, with an id.
#include "host/sdk/SceneFileInternal.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace SceneFileInternal {

namespace {

// The shortest text that reads back as the same float, read as a double.
double shortestValue(float f)
{
    // to_chars finds the fewest digits that give the same float, and reading them as a double
    // keeps those digits: 0.1f becomes 0.1, where a plain cast would print as 0.10000000149011612.
    // NaN and the infinities must be handled by the caller.
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, f);
    double d = 0;
    std::from_chars(buf, r.ptr, d);
    return d;
}

}  // namespace

json num(float f)
{
    // JSON has no numbers for these; map vertices read them back.
    if (std::isnan(f))
        return "nan";
    if (std::isinf(f))
        return f > 0 ? "inf" : "-inf";
    return json(shortestValue(f));
}

json point(const Point3& p)
{
    return json::array({num(p.x), num(p.y), num(p.z)});
}

json point4(const Point4& p)
{
    return json::array({num(p.x), num(p.y), num(p.z), num(p.w)});
}

json quat(const Quat& q)
{
    return json::array({num(q.x), num(q.y), num(q.z), num(q.w)});
}

json scaleValue(const ScaleValue& s)
{
    // A scale without orientation is written as three plain numbers; only a turned one needs the
    // object form with factors and orientation.
    if (s.q.IsIdentity())
        return point(s.s);
    return json{{"factors", point(s.s)}, {"orientation", quat(s.q)}};
}

json matrix(const Matrix3& m)
{
    return json::array({point(m[0]), point(m[1]), point(m[2]), point(m[3])});
}

void Dumper::collectTexture(Texmap* t)
{
    collectMaps(t, nullptr);
}

void Dumper::collectMaterial(Mtl* m)
{
    collectMaps(nullptr, m);
}

// Fills textures_ and materials_ in the order found, which is also the order they are numbered and
// written in. A pair has one side set for a real entry; an empty slot arrives as a pair of nulls
// and adds nothing.
void Dumper::collectMaps(Texmap* texture, Mtl* material)
{
    // Depth first, each before what it holds, in the order held; a list of its own
    // instead of a call per level, as chains of maps and materials may be long.
    std::vector<std::pair<Texmap*, Mtl*>> pending{{texture, material}};
    std::vector<std::pair<Texmap*, Mtl*>> held;
    while (!pending.empty()) {
        auto [t, m] = pending.back();
        pending.pop_back();
        held.clear();
        if (t != nullptr) {
            // The seen_ check lists a shared texture once and also ends the walk when maps hold
            // each other in a loop.
            if (!seen_.insert(t).second)
                continue;
            textures_.push_back(t);
            for (Texmap* sub : t->maps)
                held.emplace_back(sub, nullptr);
        } else if (m != nullptr) {
            if (!seen_.insert(m).second)
                continue;
            materials_.push_back(m);
            for (Mtl* sub : m->subMtls)
                held.emplace_back(nullptr, sub);
            if (auto* x = dynamic_cast<XRefMaterial*>(m))
                held.emplace_back(nullptr, x->source);
            for (Texmap* sub : m->maps)
                held.emplace_back(sub, nullptr);
            // Blocks may hold maps and materials that are in no slot of the material, so they are
            // searched too. A reference that is not of the slot's type casts to null and is
            // dropped.
            for (IParamBlock2* b : m->blocks)
                for (int i = 0; i < b->NumParams(); ++i) {
                    ParamSlot& slot = *b->Slot(b->IndextoID(i));
                    for (Animatable* r : slot.refs) {
                        if (slot.type == TYPE_TEXMAP)
                            held.emplace_back(dynamic_cast<Texmap*>(r), nullptr);
                        else if (slot.type == TYPE_MTL)
                            held.emplace_back(nullptr, dynamic_cast<Mtl*>(r));
                    }
                }
        }
        // The list is a stack, so what is held goes on in reverse: of sub-materials A and B, B is
        // pushed first, and A is popped and finished before B.
        pending.insert(pending.end(), held.rbegin(), held.rend());
    }
}

// An object is visited twice: the first visit pushes it again, marked done, with its references
// above it, and the second lists it. For a derived object D over a box B, D goes back below B, so
// objects_ becomes B, D.
void Dumper::collectObject(Object* top)
{
    // What an object refers to comes first: after its references, with a list of its
    // own, as a chain of derived objects may be long.
    std::vector<std::pair<Object*, bool>> pending{{top, false}};
    std::set<Object*> entered;
    while (!pending.empty()) {
        auto [o, referencesDone] = pending.back();
        pending.pop_back();
        if (!o || seen_.count(o))
            continue;
        if (!referencesDone) {
            // entered holds objects whose first visit has begun, so references that lead back to
            // one do not push it again without end.
            if (!entered.insert(o).second)
                continue;
            pending.emplace_back(o, true);
            if (auto* x = dynamic_cast<XRefObject*>(o))
                pending.emplace_back(x->source, false);
            if (auto* d = dynamic_cast<IDerivedObject*>(o))
                pending.emplace_back(d->GetObjRef(), false);
            continue;
        }
        // A light's textures may hang on no material, so they are collected here; otherwise they
        // would be missing from the texture list.
        if (auto* l = dynamic_cast<GenLight*>(o)) {
            collectTexture(l->projMap);
            collectTexture(l->shadowProjMap);
        }
        if (auto* s = dynamic_cast<SkyLight*>(o); s && s->pblock2)
            collectTexture(s->pblock2->GetTexmap(2));
        seen_.insert(o);
        objects_.push_back(o);
    }
}

void Dumper::collectNode(INode* top)
{
    // Depth first in child order, with a list of its own: no call per level.
    std::vector<INode*> pending{top};
    while (!pending.empty()) {
        INode* n = pending.back();
        pending.pop_back();
        // Numbers nodes that share a name in walk order: the first "Lamp" gets 0, the second 1,
        // and the count ends at 2. nodeName relies on the final count.
        nameIndex_[n] = nameCount_[utf16ToUtf8(n->GetName())]++;
        collectObject(n->GetObjectRef());
        collectMaterial(n->GetMtl());
        for (int i = n->NumberOfChildren(); i-- > 0;)
            pending.push_back(n->GetChildNode(i));
    }
}

// A reference to a node: null, its name, or name and index when the name is shared. With two nodes
// "Lamp", the second is {"name": "Lamp", "index": 1}. The counts are final only once all nodes are
// collected, so this must not run before that.
json Dumper::nodeName(INode* n)
{
    if (n == nullptr)
        return json();
    std::string name = utf16ToUtf8(n->GetName());
    auto at = nameIndex_.find(n);
    // A node outside the collected trees, such as the root, has no index and goes by name alone.
    if (at == nameIndex_.end() || nameCount_[name] < 2)
        return json(std::move(name));
    return json{{"name", std::move(name)}, {"index", at->second}};
}

json Dumper::value(const CtrlValue& v, Kind k)
{
    switch (k) {
    case Kind::Float: return num(v.f);
    case Kind::Point3:
    case Kind::Color: return point(v.p);
    case Kind::Rotation: return quat(v.q);
    case Kind::Scale: return scaleValue(v.s);
    case Kind::Point4: return point4(v.p4);
    case Kind::Transform: return matrix(v.m);
    }
    return json();
}

namespace {

// The key type picks the CtrlValue member at compile time and k picks the JSON form at run time,
// so the two must agree; Kind::Color, for one, goes with Point3 keys. value is passed in because
// this function is not a member of Dumper.
template <typename Key>
json keysJson(KeyControl<Key>& c, Kind k, const std::function<json(const CtrlValue&, Kind)>& value)
{
    json keys = json::array();
    for (Key& key : c.Keys()) {
        json j;
        j["time"] = key.time;
        CtrlValue v;
        if constexpr (std::is_same_v<Key, ILinFloatKey> || std::is_same_v<Key, IBezFloatKey>)
            v.f = key.val;
        else if constexpr (std::is_same_v<Key, ILinPoint3Key> || std::is_same_v<Key, IBezPoint3Key>)
            v.p = key.val;
        else if constexpr (std::is_same_v<Key, ILinRotKey> || std::is_same_v<Key, IBezQuatKey>)
            v.q = key.val;
        else if constexpr (std::is_same_v<Key, ILinScaleKey> || std::is_same_v<Key, IBezScaleKey>)
            v.s = key.val;
        else
            v.p4 = key.val;
        j["value"] = value(v, k);
        if constexpr (std::is_same_v<Key, IBezFloatKey> || std::is_same_v<Key, IBezPoint3Key> ||
                      std::is_same_v<Key, IBezScaleKey> || std::is_same_v<Key, IBezPoint4Key> ||
                      std::is_same_v<Key, IBezQuatKey>) {
            j["inType"] = kTangents[GetInTanType(key.flags) % 7];
            j["outType"] = kTangents[GetOutTanType(key.flags) % 7];
            if (key.flags & BEZKEY_SCALEDLENGTHS)
                j["scaledLengths"] = true;
            // Rotation keys stop here, with tangent types but no tangent values or lengths.
            if constexpr (!std::is_same_v<Key, IBezQuatKey>) {
                // The tangents of a scale key are plain Point3 values, which put stores in t.p.
                // With Kind::Scale, value would read t.s, which put does not fill.
                Kind tk = k == Kind::Scale ? Kind::Point3 : k;
                auto put = [&](const char* name, const auto& field) {
                    CtrlValue t;
                    if constexpr (std::is_same_v<std::decay_t<decltype(field)>, float>)
                        t.f = field;
                    else if constexpr (std::is_same_v<std::decay_t<decltype(field)>, Point3>)
                        t.p = field;
                    else
                        t.p4 = field;
                    j[name] = value(t, tk);
                };
                put("inTangent", key.intan);
                put("outTangent", key.outtan);
                put("inLength", key.inLength);
                put("outLength", key.outLength);
            }
        }
        keys.push_back(j);
    }
    return keys;
}

}  // namespace

// Tries keyed controllers through the table first, then axis compounds, then PRS; the parts of the
// last two come from further calls to this method. Anything else becomes type "unknown".
json Dumper::controller(Control* c)
{
    json j;
    Class_ID cid = c->ClassID();
    Class_ID keyClass = cid;
    // Notes the key class of the first cast that succeeds; the chain of || below stops there, so
    // later casts are not tried.
    auto keyClassOf = [&](auto* kc) {
        if (kc)
            keyClass = kc->KeyClassID();
        return kc != nullptr;
    };
    [[maybe_unused]] bool isKeyControl = keyClassOf(dynamic_cast<LinearFloatControl*>(c)) || keyClassOf(dynamic_cast<LinearPoint3Control*>(c)) ||
        keyClassOf(dynamic_cast<LinearRotationControl*>(c)) || keyClassOf(dynamic_cast<LinearScaleControl*>(c)) ||
        keyClassOf(dynamic_cast<BezierFloatControl*>(c)) || keyClassOf(dynamic_cast<BezierPoint3Control*>(c)) ||
        keyClassOf(dynamic_cast<BezierRotationControl*>(c)) || keyClassOf(dynamic_cast<BezierScaleControl*>(c)) ||
        keyClassOf(dynamic_cast<BezierPoint4Control*>(c));
    for (const ControllerType& t : kKeyControllers) {
        if (keyClass != t.cid)
            continue;
        j["type"] = t.name;
        // A class with an id of its own may still store keys of a standard kind: type names the
        // kind, and class keeps the id. When both ids are the same, class is left out.
        if (cid != keyClass)
            j["class"] = json::array({cid.PartA(), cid.PartB()});
        auto fn = [this](const CtrlValue& v, Kind k) { return value(v, k); };
        auto put = [&](auto* kc) {
            j["value"] = value(ctrlValue(kc->Default()), t.kind);
            if (!kc->Keys().empty())
                j["keys"] = keysJson(*kc, t.kind, fn);
        };
        if (auto* k1 = dynamic_cast<LinearFloatControl*>(c)) put(k1);
        else if (auto* k2 = dynamic_cast<LinearPoint3Control*>(c)) put(k2);
        else if (auto* k3 = dynamic_cast<LinearRotationControl*>(c)) put(k3);
        else if (auto* k4 = dynamic_cast<LinearScaleControl*>(c)) put(k4);
        else if (auto* k5 = dynamic_cast<BezierFloatControl*>(c)) put(k5);
        else if (auto* k6 = dynamic_cast<BezierPoint3Control*>(c)) put(k6);
        else if (auto* k7 = dynamic_cast<BezierRotationControl*>(c)) put(k7);
        else if (auto* k8 = dynamic_cast<BezierScaleControl*>(c)) put(k8);
        else if (auto* k9 = dynamic_cast<BezierPoint4Control*>(c)) put(k9);
        return j;
    }
    if (auto* x = dynamic_cast<XYZControl*>(c)) {
        for (const CompoundType& t : kCompounds)
            if (cid == t.cid)
                j["type"] = t.name;
        const char* axes[] = {"x", "y", "z", "w"};
        // The names cover four axes, so the loop stops there even if there are more; an axis
        // without a controller is left out.
        for (int i = 0; i < x->NumSubs() && i < 4; ++i)
            if (auto* sub = dynamic_cast<Control*>(x->SubAnim(i)))
                j[axes[i]] = controller(sub);
        return j;
    }
    if (auto* prs = dynamic_cast<PRSControl*>(c)) {
        j["type"] = "prs";
        if (cid != PRS_CONTROL_CLASS_ID)
            j["class"] = json::array({cid.PartA(), cid.PartB()});
        if (prs->GetPositionController())
            j["position"] = controller(prs->GetPositionController());
        if (prs->GetRotationController())
            j["rotation"] = controller(prs->GetRotationController());
        if (prs->GetScaleController())
            j["scale"] = controller(prs->GetScaleController());
        return j;
    }
    j["type"] = "unknown";
    return j;
}

// An animated parameter is written as its controller, which takes precedence over the stored
// value. Only entry 0 is looked at, so lists are passed in one entry at a time.
json Dumper::param(ParamSlot& s, Kind k)
{
    if (!s.controllers.empty() && s.controllers[0])
        return controller(s.controllers[0]);
    CtrlValue v = s.values.empty() ? CtrlValue() : s.values[0];
    if (s.type == TYPE_BOOL)
        return json(v.f != 0);
    // Integers are held as floats too. Rounding turns 2.9999 into 3, where a cast would give 2.
    if (s.type == TYPE_INT)
        return json(int(std::lround(v.f)));
    return value(v, k);
}

json Dumper::blocksJson(const std::vector<IParamBlock2*>& list)
{
    json out = json::array();
    for (IParamBlock2* b : list) {
        json params = json::array();
        for (int i = 0; i < b->NumParams(); ++i) {
            ParamSlot& slot = *b->Slot(b->IndextoID(i));
            json p;
            p["id"] = slot.id;
            p["name"] = utf16ToUtf8(slot.internalName);
            const char* tname = "float";
            for (const auto& t : kParamTypes)
                if (t.type == slot.type)
                    tname = t.name;
            p["type"] = tname;
            json values = json::array();
            switch (slot.type) {
            case TYPE_STRING:
            case TYPE_FILENAME:
                for (auto& str : slot.strings)
                    values.push_back(utf16ToUtf8(str));
                break;
            case TYPE_TEXMAP:
            case TYPE_MTL:
                for (Animatable* r : slot.refs)
                    values.push_back(ref(r));
                break;
            case TYPE_INODE:
                for (Animatable* r : slot.refs)
                    values.push_back(nodeName(dynamic_cast<INode*>(r)));
                break;
            case TYPE_BITMAP:
                p["file"] = utf16ToUtf8(slot.bitmap.name.str());
                break;
            default:
                for (std::size_t k = 0; k < slot.values.size(); ++k) {
                    // A slot with just this entry lets param treat it as a single value. The
                    // controller list may be shorter than the values; entries past its end have no
                    // controller.
                    ParamSlot one;
                    one.type = slot.type;
                    one.values.push_back(slot.values[k]);
                    one.controllers.push_back(k < slot.controllers.size() ? slot.controllers[k] : nullptr);
                    values.push_back(param(one, kindOf(slot.type)));
                }
                break;
            }
            if (slot.type != TYPE_BITMAP)
                p["values"] = values;
            params.push_back(p);
        }
        out.push_back({{"id", b->ID()}, {"parameters", params}});
    }
    return out;
}

json Dumper::texture(Texmap* t)
{
    json j;
    // at throws if the texture has no id, so dump must collect and number everything first.
    j["id"] = ids_.at(t);
    if (!t->GetName().isNull())
        j["name"] = utf16ToUtf8(t->GetName().str());
    auto maps = [&]() {
        json m = json::array();
        for (Texmap* sub : t->maps)
            m.push_back(ref(sub));
        return m;
    };
    if (auto* b = dynamic_cast<BitmapTex*>(t)) {
        j["type"] = "bitmap";
        j["file"] = utf16ToUtf8(b->mapName.str());
        j["mapChannel"] = b->GetMapChannel();
        int tiling = b->uvGen->GetTextureTiling();
        // The flag word holds both axes, so each call passes the bits of its own axis.
        auto mode = [](int flags, int wrap, int mirror) {
            return (flags & mirror) ? ((flags & wrap) ? "wrapMirror" : "mirror") : (flags & wrap) ? "wrap" : "none";
        };
        j["tiling"] = {{"u", mode(tiling, U_WRAP, U_MIRROR)}, {"v", mode(tiling, V_WRAP, V_MIRROR)}};
        j["offset"] = json::array({num(b->uvGen->uOffset), num(b->uvGen->vOffset)});
        j["tiles"] = json::array({num(b->uvGen->uTiling), num(b->uvGen->vTiling)});
        j["angle"] = num(b->uvGen->wAngle);
        j["alphaAsMono"] = b->alphaAsMono != 0;
        j["outputAmount"] = num(b->GetTexout()->pblock->GetFloat(2));
        j["bumpAmount"] = num(b->GetTexout()->pblock->GetFloat(3));
    } else if (t->ClassID() == MIX_CLASS_ID && !t->blocks.empty()) {
        // Reached only when there is a block, as the amount and colours are read from the first
        // one.
        j["type"] = "mix";
        j["maps"] = maps();
        j["mixAmount"] = param(*t->blocks[0]->Slot(0), Kind::Float);
        j["color1"] = param(*t->blocks[0]->Slot(4), Kind::Color);
        j["color2"] = param(*t->blocks[0]->Slot(5), Kind::Color);
    } else {
        j["type"] = "generic";
        j["class"] = json::array({t->ClassID().PartA(), t->ClassID().PartB()});
        j["maps"] = maps();
        j["mapChannel"] = t->mapChannel;
        j["blocks"] = blocksJson(t->blocks);
    }
    if (!t->slotOn.empty() && !dynamic_cast<BitmapTex*>(t)) {
        json on = json::array();
        for (int b : t->slotOn)
            on.push_back(b != 0);
        j["mapOn"] = on;
    }
    return j;
}

json Dumper::material(Mtl* m)
{
    json j;
    j["id"] = ids_.at(m);
    j["name"] = utf16ToUtf8(m->GetName().str());
    if (auto* s = dynamic_cast<StdMat2*>(m)) {
        j["type"] = "standard";
        Class_ID sc = s->GetShader()->ClassID();
        for (const auto& k : kShaders)
            if (k.id == sc)
                j["shader"] = k.name;
        IParamBlock2* b = s->GetShader()->pblock;
        j["ambient"] = param(*b->Slot(0), Kind::Color);
        j["diffuse"] = param(*b->Slot(1), Kind::Color);
        j["specular"] = param(*b->Slot(2), Kind::Color);
        j["useSelfIllumColor"] = param(*b->Slot(6), Kind::Float);
        j["selfIllumination"] = param(*b->Slot(7), Kind::Float);
        j["selfIllumColor"] = param(*b->Slot(8), Kind::Color);
        j["specularLevel"] = param(*b->Slot(9), Kind::Float);
        j["glossiness"] = param(*b->Slot(10), Kind::Float);
        j["soften"] = param(*b->Slot(11), Kind::Float);
        j["opacity"] = param(*s->extended->Slot(1), Kind::Float);
        j["twoSided"] = s->twoSided != 0;
        j["faceted"] = s->faceted != 0;
        json maps = json::object();
        // kStdSlots runs parallel to the material's map slots, so i names both the slot and its
        // key. Empty slots are left out, and so is maps itself when no slot is filled.
        for (int i = 0; i < NTEXMAPS; ++i)
            if (Texmap* t = s->GetSubTexmap(i))
                maps[kStdSlots[i]] = {{"map", ref(t)}, {"amount", num(s->GetTexmapAmt(i, 0))},
                                      {"enabled", s->SubTexmapOn(i) != 0}};
        if (!maps.empty())
            j["maps"] = maps;
    } else if (auto* mm = dynamic_cast<MultiMtl*>(m)) {
        j["type"] = "multi";
        json subs = json::array();
        for (int i = 0; i < mm->NumSubMtls(); ++i) {
            json e{{"material", ref(mm->GetSubMtl(i))}, {"materialId", mm->GetMatID(i)}};
            if (!mm->GetSubMtlSlotName(i).isNull())
                e["name"] = utf16ToUtf8(mm->GetSubMtlSlotName(i).str());
            subs.push_back(e);
        }
        j["subMaterials"] = subs;
    } else if (auto* x = dynamic_cast<XRefMaterial*>(m)) {
        j["type"] = "xref";
        j["source"] = ref(x->source);
    } else if (auto* dx = dynamic_cast<DxMaterial*>(m)) {
        j["type"] = "directx";
        j["effectFile"] = utf16ToUtf8(dx->effectFile.str());
        j["blocks"] = blocksJson(dx->blocks);
    } else {
        j["type"] = "generic";
        j["class"] = json::array({m->ClassID().PartA(), m->ClassID().PartB()});
        j["blocks"] = blocksJson(m->blocks);
        json subs = json::array();
        for (Mtl* sub : m->subMtls)
            subs.push_back(ref(sub));
        j["subMaterials"] = subs;
        json maps = json::array();
        for (Texmap* t : m->maps)
            maps.push_back(ref(t));
        j["maps"] = maps;
        j["ambient"] = point(m->ambient);
        j["diffuse"] = point(m->diffuse);
        j["specular"] = point(m->specular);
    }
    return j;
}

// Makes all of a node's members but its real children, so the JSON of one node does not grow with
// its subtree.
json Dumper::nodeMembers(INode* n)
{
    json j;
    j["name"] = utf16ToUtf8(n->GetName());
    j["object"] = ref(n->GetObjectRef());
    j["material"] = ref(n->GetMtl());
    // The red byte is the lowest: 0x0000FF is pure red and gives [255, 0, 0].
    DWORD c = n->GetWireColor();
    j["wireColor"] = json::array({GetRValue(c), GetGValue(c), GetBValue(c)});
    j["selected"] = n->Selected() != 0;
    j["hidden"] = n->IsHidden() != 0;
    j["castShadows"] = n->CastShadows() != 0;
    j["receiveShadows"] = n->RcvShadows() != 0;
    j["primaryVisibility"] = n->GetPrimaryVisibility() != 0;
    j["secondaryVisibility"] = n->GetSecondaryVisibility() != 0;
    MSTR props;
    n->GetUserPropBuffer(props);
    j["userProperties"] = utf16ToUtf8(props.str());
    j["target"] = nodeName(n->GetTarget());
    if (n->GetTMController())
        j["transform"] = controller(n->GetTMController());
    j["pivot"] = {{"position", point(n->GetObjOffsetPos())},
                  {"rotation", quat(n->GetObjOffsetRot())},
                  {"scale", scaleValue(n->GetObjOffsetScale())}};
    // A placeholder that run replaces with the child nodes; without the key, the children would
    // not be written at all.
    j["children"] = json::array();
    return j;
}

// ------------------------------------------------------------ text

namespace {

constexpr std::size_t kFlushSize = std::size_t(1) << 20;

// Two spaces a level, up to kIndentedDepth. Deeper levels get neither indents nor line breaks, so
// a long chain of nodes does not add ever wider indents.
void pad(std::string& text, int depth)
{
    if (depth < kIndentedDepth)
        text.append(std::size_t(depth) * 2, ' ');
}

void key(std::string& text, std::string_view k)
{
    // Where char is signed, the bytes of non-ASCII text are negative and fail the first test, so
    // such keys go to the library for quoting, as do those with quotes, backslashes or control
    // characters.
    bool plain = std::all_of(k.begin(), k.end(), [](char c) { return c >= 0x20 && c != '"' && c != '\\'; });
    if (plain) {
        text += '"';
        text += k;
        text += '"';
    } else {
        text += json(std::string(k)).dump();
    }
}

// Tells whether an array fits on one line. A binary element is a deferred piece that writes its
// own text, so it counts as not plain.
bool plainArray(const json& a)
{
    return std::none_of(a.begin(), a.end(), [](const json& e) { return e.is_structured() || e.is_binary(); });
}

}  // namespace

void DumpText::flush()
{
    if (sink_ == nullptr)
        return;
    sink_->write(text_.data(), std::streamsize(text_.size()));
    text_.clear();
}

void DumpText::open(char c, int depth)
{
    text_ += c;
    if (depth < kIndentedDepth)
        text_ += '\n';
}

// depth is that of the object, not of the member: a member of the object at depth 0 is indented by
// one level.
void DumpText::member(const char* k, int depth, bool first)
{
    element(depth, first);
    key(text_, k);
    text_ += ": ";
}

// Starts an item with the comma that ends the one before, so the caller must say which is first.
// This is also the point where full text is flushed, so the buffer can pass the limit by about one
// item.
void DumpText::element(int depth, bool first)
{
    if (sink_ && text_.size() >= kFlushSize)
        flush();
    if (!first) {
        text_ += ',';
        if (depth < kIndentedDepth)
            text_ += '\n';
    }
    pad(text_, depth + 1);
}

void DumpText::close(char c, int depth)
{
    if (depth < kIndentedDepth)
        text_ += '\n';
    pad(text_, depth);
    text_ += c;
}

void DumpText::number(float f)
{
    if (std::isnan(f)) {
        text_ += "\"nan\"";
        return;
    }
    if (std::isinf(f)) {
        text_ += f > 0 ? "\"inf\"" : "\"-inf\"";
        return;
    }
    // As the JSON library prints the double num makes.
    char buf[64];
    char* end = nlohmann::detail::to_chars(buf, buf + sizeof buf, shortestValue(f));
    text_.append(buf, end);
}

void DumpText::integer(long long i)
{
    whole(i);
}

void DumpText::point(const Point3& p)
{
    text_ += '[';
    number(p.x);
    text_ += ", ";
    number(p.y);
    text_ += ", ";
    number(p.z);
    text_ += ']';
}

void DumpText::scalar(const json& j)
{
    char buf[64];
    switch (j.type()) {
    case json::value_t::null: text_ += "null"; return;
    case json::value_t::boolean: text_ += j.get<bool>() ? "true" : "false"; return;
    case json::value_t::number_integer: integer(j.get<json::number_integer_t>()); return;
    // Kept apart from the signed case, as the largest unsigned values would not fit the long long
    // that integer takes.
    case json::value_t::number_unsigned: whole(j.get<json::number_unsigned_t>()); return;
    case json::value_t::number_float: {
        double d = j.get<double>();
        if (!std::isfinite(d)) {
            text_ += "null";
            return;
        }
        char* end = nlohmann::detail::to_chars(buf, buf + sizeof buf, d);
        text_.append(buf, end);
        return;
    }
    // Strings end here: bytes that are not valid UTF-8 are replaced, where the library's default
    // would throw.
    default: text_ += j.dump(-1, ' ', false, json::error_handler_t::replace); return;
    }
}

// One pending step of the printer. Its pointers only borrow: the JSON they point into must live
// until the piece is written, either with the caller of print or in a Keep piece lower in the
// stack.
struct Dumper::Piece {
    enum class Kind : unsigned char { Value, Member, Element, Close, Children, Node, Keep };
    Piece(Kind k, int d = 0, bool f = false, char c = 0, const json* v = nullptr, const std::string* name = nullptr,
          INode* n = nullptr)
        : kind(k), depth(d), first(f), close(c), value(v), key(name), node(n)
    {
    }
    Kind kind;
    int depth = 0;
    bool first = false;
    char close = 0;
    const json* value = nullptr;
    const std::string* key = nullptr;
    INode* node = nullptr;
    // What the pieces above it refer to, kept until they are written.
    json kept;
};

// Puts a writer in the place of a value that would be large as JSON. The binary value is empty and
// its subtype is the index in deferred_: the first writer gets 0, the next 1. run looks the writer
// up by that index and calls it.
json Dumper::defer(std::function<void(int depth)> write)
{
    deferred_.push_back(std::move(write));
    return json::binary({}, deferred_.size() - 1);
}

// Prints with a stack in place of recursion, so deep trees do not use up the call stack. Whatever
// must be written first is pushed last. For {"a": 1, "b": 2} the pushes are close, 2, b, 1, a, and
// they are popped as a, 1, b, 2, close.
void Dumper::run(std::vector<Piece>& pending)
{
    using Kind = Piece::Kind;
    // An object's members: its opening, then each key and value, then its close.
    auto members = [&pending, this](const json::object_t& object, int depth, INode* node) {
        if (object.empty()) {
            out_.text() += "{}";
            return;
        }
        out_.open('{', depth);
        pending.push_back(Piece{Kind::Close, depth, false, '}'});
        // Counts down beside the reverse iterator, so i is 1 at the first member, which takes no
        // comma.
        std::size_t i = object.size();
        for (auto it = object.rbegin(); it != object.rend(); ++it, --i) {
            if (node != nullptr && it->first == "children")
                pending.push_back(Piece{Kind::Children, depth + 1, false, 0, nullptr, nullptr, node});
            else
                pending.push_back(Piece{Kind::Value, depth + 1, false, 0, &it->second});
            pending.push_back(Piece{Kind::Member, depth, i == 1, 0, nullptr, &it->first});
        }
    };
    while (!pending.empty()) {
        Piece piece = std::move(pending.back());
        pending.pop_back();
        const int depth = piece.depth;
        switch (piece.kind) {
        // The pieces that pointed into kept are done by now; it is freed when piece goes out of
        // scope.
        case Kind::Keep: break;
        case Kind::Member: out_.member(piece.key->c_str(), depth, piece.first); break;
        case Kind::Element: out_.element(depth, piece.first); break;
        case Kind::Close: out_.close(piece.close, depth); break;
        case Kind::Children: {
            const int count = piece.node->NumberOfChildren();
            if (count == 0) {
                out_.text() += "[]";
                break;
            }
            out_.open('[', depth);
            pending.push_back(Piece{Kind::Close, depth, false, ']'});
            // Backwards, and Node before Element, so each child's comma and indent come out ahead
            // of the child itself.
            for (int i = count; i-- > 0;) {
                pending.push_back(Piece{Kind::Node, depth + 1, false, 0, nullptr, nullptr, piece.node->GetChildNode(i)});
                pending.push_back(Piece{Kind::Element, depth, i == 0});
            }
            break;
        }
        case Kind::Node: {
            // The members stay below the pieces that refer to them; the
            // object they sit in does not move when the list grows.
            Piece keep{Kind::Keep};
            // Made when the node's turn comes, so only the nodes on the current path hold their
            // members in memory.
            keep.kept = nodeMembers(piece.node);
            const json::object_t* object = keep.kept.get_ptr<const json::object_t*>();
            pending.push_back(std::move(keep));
            members(*object, depth, piece.node);
            break;
        }
        case Kind::Value: {
            const json& j = *piece.value;
            if (j.is_binary()) {
                // A copy: what it writes may defer more.
                const std::function<void(int)> write = deferred_.at(std::size_t(j.get_binary().subtype()));
                // Writes straight to out_ at the current place, by a run of its own when it calls
                // nodeList.
                write(depth);
            } else if (j.is_object()) {
                members(*j.get_ptr<const json::object_t*>(), depth, nullptr);
            } else if (j.is_array()) {
                if (j.empty() || plainArray(j)) {
                    out_.text() += '[';
                    for (std::size_t i = 0; i < j.size(); ++i) {
                        if (i)
                            out_.text() += ", ";
                        out_.scalar(j[i]);
                    }
                    out_.text() += ']';
                    break;
                }
                out_.open('[', depth);
                pending.push_back(Piece{Kind::Close, depth, false, ']'});
                for (std::size_t i = j.size(); i-- > 0;) {
                    pending.push_back(Piece{Kind::Value, depth + 1, false, 0, &j[i]});
                    pending.push_back(Piece{Kind::Element, depth, i == 0});
                }
            } else {
                out_.scalar(j);
            }
            break;
        }
        }
    }
}

// value is only pointed to, so it must outlive the call; a temporary passed straight in does.
void Dumper::print(const json& value, int depth)
{
    std::vector<Piece> pending;
    pending.push_back(Piece{Piece::Kind::Value, depth, false, 0, &value});
    run(pending);
}

void Dumper::nodeList(INode* parent, int depth)
{
    std::vector<Piece> pending;
    pending.push_back(Piece{Piece::Kind::Children, depth, false, 0, nullptr, nullptr, parent});
    run(pending);
}

// Works in three steps whose order matters: collect everything reachable, give each item an id,
// then write. Writing needs the ids and the final name counts. The collected lists are not emptied
// here, so a Dumper serves one dump.
void Dumper::dump()
{
    INode* root = scene_.root();
    for (int i = 0; i < root->NumberOfChildren(); ++i)
        collectNode(root->GetChildNode(i));
    // Nodes of referenced scenes come after the scene's own and share their name counts, so an
    // equal name there also gets an index.
    for (auto& x : root->XRefScenes())
        if (x.tree)
            for (int i = 0; i < x.tree->NumberOfChildren(); ++i)
                collectNode(x.tree->GetChildNode(i));
    // Ids: kept where the file gave them, else made up in dump order.
    for (Texmap* t : textures_)
        usedIds_.insert(scene_.idOf(t));
    for (Mtl* m : materials_)
        usedIds_.insert(scene_.idOf(m));
    for (Object* o : objects_)
        usedIds_.insert(scene_.idOf(o));
    // idOf gives an empty string for an object without an id, and that must not count as an id in
    // use.
    usedIds_.erase(std::string());
    std::set<std::string> assigned;
    auto assign = [&](Animatable* a, const char* prefix) {
        std::string given = scene_.idOf(a);
        // The first to carry a given id keeps it; a second with the same id gets a made-up one.
        // The insert stands last in the test so that it runs only when the id is to be taken.
        if (!given.empty() && !ids_.count(a) && assigned.insert(given).second) {
            ids_[a] = given;
            return;
        }
        // The given ids were gathered above, so a made-up one cannot clash: if some texture was
        // given "texture1", the first without an id becomes "texture2".
        for (int i = 1;; ++i) {
            std::string id = prefix + std::to_string(i);
            if (!usedIds_.count(id)) {
                usedIds_.insert(id);
                assigned.insert(id);
                ids_[a] = id;
                return;
            }
        }
    };
    for (Texmap* t : textures_)
        assign(t, "texture");
    for (Mtl* m : materials_)
        assign(m, "material");
    for (Object* o : objects_)
        assign(o, "object");

    // Written member by member in sorted order, each list item as it is made.
    auto each = [this](const auto& items, auto make) {
        if (items.empty()) {
            out_.text() += "[]";
            return;
        }
        out_.open('[', 1);
        bool first = true;
        for (auto* item : items) {
            out_.element(1, first);
            first = false;
            // The JSON made for an item lives until print returns and is then freed, so one item
            // at a time is in memory.
            print(make(item), 2);
            // The item's placeholders are used up once it is printed, so numbering can start at 0
            // again for the next.
            deferred_.clear();
        }
        out_.close(']', 1);
    };
    // The member names below are put in alphabetical order by hand, so a new one belongs at its
    // sorted place.
    out_.open('{', 0);
    out_.member("format", 0, true);
    out_.scalar(json(kFormat));
    out_.member("materials", 0, false);
    each(materials_, [this](Mtl* m) { return material(m); });
    out_.member("nodes", 0, false);
    nodeList(root, 1);
    out_.member("objects", 0, false);
    each(objects_, [this](Object* o) { return object(o); });
    out_.member("scene", 0, false);
    json s;
    s["file"] = utf16ToUtf8(scene_.filePath.str());
    s["frameRate"] = scene_.frameRate;
    s["ticksPerFrame"] = scene_.ticksPerFrame;
    s["animationRange"] = json::array({scene_.animRange.Start(), scene_.animRange.End()});
    static const char* const units[] = {"inches", "feet", "miles", "millimeters", "centimeters", "meters", "kilometers"};
    // A unit type out of range takes the nearest end: 9 is written as "kilometers".
    s["unit"] = {{"type", units[std::clamp(scene_.unitType, 0, 6)]}, {"scale", num(scene_.unitScale)}};
    s["ambient"] = scene_.ambientControl ? controller(scene_.ambientControl) : point(scene_.ambient);
    s["pluginConfigDir"] = utf16ToUtf8(scene_.pluginConfigDir.str());
    json paths = json::array();
    for (const MSTR& p : scene_.bitmapPaths)
        paths.push_back(utf16ToUtf8(p.str()));
    s["bitmapPaths"] = std::move(paths);
    print(s, 1);
    out_.member("textures", 0, false);
    each(textures_, [this](Texmap* t) { return texture(t); });
    out_.member("version", 0, false);
    out_.integer(kVersion);
    out_.member("xrefScenes", 0, false);
    std::vector<INode::XRefScene*> xrefs;
    // By reference, so the pointers lead to the root's own entries and not to a loop copy.
    for (auto& x : root->XRefScenes())
        xrefs.push_back(&x);
    each(xrefs, [this](INode::XRefScene* x) {
        json xj;
        xj["file"] = utf16ToUtf8(x->file.str());
        xj["disabled"] = (x->flags & XREF_DISABLED) != 0;
        xj["parent"] = nodeName(x->parent);
        INode* tree = x->tree;
        // The tree is written when print reaches this member and is not turned into JSON first;
        // without a tree the list is empty.
        xj["nodes"] = tree ? defer([this, tree](int depth) { nodeList(tree, depth); }) : json::array();
        return xj;
    });
    out_.close('}', 0);
}

}  // namespace SceneFileInternal
