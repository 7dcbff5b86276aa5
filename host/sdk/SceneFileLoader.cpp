// Building a scene from a scene file: controllers, parameters, the scene
// settings, references, the node tree, and the order the parts are built in.
#include "host/sdk/SceneFileInternal.h"

#include <cmath>
#include <cstdint>

namespace SceneFileInternal {

namespace {

// The int from word() goes straight into SetInTanType and SetOutTanType with no mapping between
// them, so the order of this list is tied to the host's tangent codes. A new word cannot be put in
// the middle without shifting the types after it.
int tangentType(const Val& v)
{
    return v.word({"smooth", "linear", "step", "fast", "slow", "custom", "flat"});
}

// Fills just the member of CtrlValue that belongs to the kind and leaves the others at their
// defaults, so the caller must read back the member of the same kind.
CtrlValue readValue(const Val& v, Kind k)
{
    CtrlValue c;
    switch (k) {
    case Kind::Float: c.f = v.f(); break;
    case Kind::Point3:
    case Kind::Color:
        // Three components also fill the four-component member with a last component of 1, so
        // [0.2, 0.4, 0.6] is readable as p and as p4 (0.2, 0.4, 0.6, 1). A colour can then be used
        // wherever four components are wanted.
        c.p = v.point3();
        c.p4 = Point4(c.p, 1.0f);
        break;
    case Kind::Rotation: c.q = v.quat(); break;
    case Kind::Scale: c.s = v.scale(); break;
    case Kind::Point4: c.p4 = v.point4(); break;
    case Kind::Transform: c.m = v.matrix(); break;
    }
    return c;
}

}  // namespace

// Gives a key time in ticks. Frames are scaled by the scene's ticksPerFrame, so the scene settings
// must have been read first: at 160 ticks per frame, frame 10 is 1600 and frame 2.5 is 400.
TimeValue Loader::time(const Val& key)
{
    if (key.has("time") && key.has("frame"))
        key.fail("give either \"time\" (ticks) or \"frame\", not both");
    if (key.has("frame")) {
        double f = key.at("frame").number();
        double t = f * scene_.ticksPerFrame;
        // Tested as a double before rounding, since lround returns a long, which has only 32 bits
        // on some platforms, and TimeValue takes the result without a further check.
        if (t > 2147483647.0 || t < -2147483648.0)
            key.at("frame").fail("frame out of the tick range");
        return TimeValue(std::lround(t));
    }
    return key.at("time").integer();
}

// Appends the keys of a list to a controller, with the key type deduced from the controller. k
// says how a value is written in the file, and bezier which member names a key may have.
template <typename Key>
void Loader::keys(KeyControl<Key>& c, const Val& list, Kind k, bool bezier)
{
    TimeValue last = TIME_NegInfinity;
    // The first key has nothing to be compared with. Without this flag, a first key at the lowest
    // possible tick would count as not later than the starting value of last and be refused.
    bool first = true;
    for (const Val& kv : list.items()) {
        if (bezier)
            kv.members({"time", "frame", "value", "inTangent", "outTangent", "inType", "outType", "inLength",
                        "outLength", "scaledLengths"});
        else
            kv.members({"time", "frame", "value"});
        Key key;
        key.time = time(kv);
        // Equal times are refused as well as falling ones, so 0, 160, 160 fails at the third key.
        // Nothing sorts the keys later; this test is what keeps the list in time order.
        if (!first && key.time <= last)
            kv.fail("key times must grow from key to key");
        first = false;
        last = key.time;
        CtrlValue v = readValue(kv.at("value"), k);
        // The choice is made at compile time because key.val has a different type in each key
        // class, and the other assignments would not compile. The last branch serves the
        // four-component keys.
        if constexpr (std::is_same_v<Key, ILinFloatKey> || std::is_same_v<Key, IBezFloatKey>)
            key.val = v.f;
        else if constexpr (std::is_same_v<Key, ILinPoint3Key> || std::is_same_v<Key, IBezPoint3Key>)
            key.val = v.p;
        else if constexpr (std::is_same_v<Key, ILinRotKey> || std::is_same_v<Key, IBezQuatKey>)
            key.val = v.q;
        else if constexpr (std::is_same_v<Key, ILinScaleKey> || std::is_same_v<Key, IBezScaleKey>)
            key.val = v.s;
        else
            key.val = v.p4;
        // Linear keys have no flags or tangent fields, so this part must not even be compiled for
        // them.
        if constexpr (std::is_same_v<Key, IBezFloatKey> || std::is_same_v<Key, IBezPoint3Key> ||
                      std::is_same_v<Key, IBezScaleKey> || std::is_same_v<Key, IBezPoint4Key> ||
                      std::is_same_v<Key, IBezQuatKey>) {
            // The two sides are independent: a key that gives only "outType" still gets a smooth
            // incoming tangent.
            int in = kv.has("inType") ? tangentType(kv.at("inType")) : BEZKEY_SMOOTH;
            int out = kv.has("outType") ? tangentType(kv.at("outType")) : BEZKEY_SMOOTH;
            // Built up from 0, so no other flag is set on a loaded key unless it is added here, as
            // the scaled lengths flag is.
            key.flags = SetOutTanType(SetInTanType(0, in), out);
            if (kv.has("scaledLengths") && kv.at("scaledLengths").boolean())
                key.flags |= BEZKEY_SCALEDLENGTHS;
            if constexpr (!std::is_same_v<Key, IBezQuatKey>) {
                // A scale value carries an axis rotation beside its three factors, but its
                // tangents are plain three-component vectors, so they are read as Point3.
                Kind tk = k == Kind::Scale ? Kind::Point3 : k;
                // One reader serves both tangents and both lengths. The type of the field selects
                // the member to copy, and a name that is absent leaves the key's own default in
                // place.
                auto get = [&](const char* name, auto& field) {
                    if (kv.has(name)) {
                        CtrlValue t = readValue(kv.at(name), tk);
                        if constexpr (std::is_same_v<std::decay_t<decltype(field)>, float>)
                            field = t.f;
                        else if constexpr (std::is_same_v<std::decay_t<decltype(field)>, Point3>)
                            field = t.p;
                        else
                            field = t.p4;
                    }
                };
                get("inTangent", key.intan);
                get("outTangent", key.outtan);
                get("inLength", key.inLength);
                get("outLength", key.outLength);
            } else {
                // Quaternion keys lack these fields. They are named as errors instead of being
                // dropped in silence, while "inType" and "outType" are still accepted for rotation
                // keys.
                for (const char* name : {"inTangent", "outTangent", "inLength", "outLength"})
                    if (kv.has(name))
                        kv.at(name).fail("rotation keys have no tangents");
            }
        }
        c.Keys().push_back(key);
    }
}

// Builds a controller from its description and checks that it yields the kind the caller needs.
// Recursion stays shallow: a "prs" asks for position, rotation and scale parts, a compound asks
// for float axes, and neither a compound nor a "prs" passes as a float, so the calls go three deep
// at most.
Control* Loader::controller(const Val& v, Kind expectedKind)
{
    v.requireObject();
    std::string type = v.at("type").str();
    for (const ControllerType& t : kKeyControllers) {
        if (type != t.name)
            continue;
        // Kinds must match, except that a colour may also be driven by a Point3 or a Point4
        // controller. The reverse does not hold: a Point4 controller is refused for a position.
        bool compatible = t.kind == expectedKind || (expectedKind == Kind::Color && t.kind == Kind::Point3) ||
                          (expectedKind == Kind::Point3 && t.kind == Kind::Point3) ||
                          (expectedKind == Kind::Color && t.kind == Kind::Point4);
        if (!compatible)
            v.at("type").fail("controller \"" + type + "\" does not fit here");
        v.members({"type", "class", "value", "keys"});
        Control* c = CreateKeyController(t.cid);
        // Handed to the scene before anything more is read, so a failure in the values or keys
        // below does not leak the controller.
        scene_.adopt(std::unique_ptr<Animatable>(c));
        // Generic because the controller classes differ in the type of their default and of their
        // keys. It is called with the concrete pointer, from which keys() deduces the key type.
        auto fill = [&](auto* kc) {
            // A controller of another class, evaluated from these keys.
            if (v.has("class"))
                kc->SetReportedClassID(v.at("class").classId());
            // The file's kind is the controller's own, not the expected one: a Point3 controller
            // on a colour still reads Point3 values.
            if (v.has("value"))
                takeCtrlValue(readValue(v.at("value"), t.kind), kc->Default());
            if (v.has("keys"))
                keys(*kc, v.at("keys"), t.kind, t.bezier);
        };
        // Finds the concrete class behind the base pointer. A new entry in kKeyControllers with a
        // class of its own needs a line here, or its "class", "value" and "keys" would be accepted
        // and have no effect.
        if (auto* k1 = dynamic_cast<LinearFloatControl*>(c)) fill(k1);
        else if (auto* k2 = dynamic_cast<LinearPoint3Control*>(c)) fill(k2);
        else if (auto* k3 = dynamic_cast<LinearRotationControl*>(c)) fill(k3);
        else if (auto* k4 = dynamic_cast<LinearScaleControl*>(c)) fill(k4);
        else if (auto* k5 = dynamic_cast<BezierFloatControl*>(c)) fill(k5);
        else if (auto* k6 = dynamic_cast<BezierPoint3Control*>(c)) fill(k6);
        else if (auto* k7 = dynamic_cast<BezierRotationControl*>(c)) fill(k7);
        else if (auto* k8 = dynamic_cast<BezierScaleControl*>(c)) fill(k8);
        else if (auto* k9 = dynamic_cast<BezierPoint4Control*>(c)) fill(k9);
        return c;
    }
    for (const CompoundType& t : kCompounds) {
        if (type != t.name)
            continue;
        // The superclass decides what the compound yields. Whatever is not rotation, scale or
        // Point4 counts as Point3.
        Kind need = t.sid == CTRL_ROTATION_CLASS_ID ? Kind::Rotation
                    : t.sid == CTRL_SCALE_CLASS_ID  ? Kind::Scale
                    : t.sid == CTRL_POINT4_CLASS_ID ? Kind::Point4
                                                    : Kind::Point3;
        if (need != expectedKind && !(expectedKind == Kind::Color && (need == Kind::Point3 || need == Kind::Point4)))
            v.at("type").fail("controller \"" + type + "\" does not fit here");
        if (t.count == 4)
            v.members({"type", "x", "y", "z", "w"});
        else
            v.members({"type", "x", "y", "z"});
        auto* c = scene_.create<XYZControl>(t.cid, t.sid, t.count);
        const char* axes[] = {"x", "y", "z", "w"};
        for (int i = 0; i < t.count; ++i) {
            if (v.has(axes[i])) {
                Val a = v.at(axes[i]);
                // An axis is either an object, read as a full float controller, or a plain number,
                // which becomes the default of a Bezier float controller without keys. {"x": 1.5}
                // therefore gives a constant x.
                Control* sub = a.isObject() ? controller(a, Kind::Float) : nullptr;
                if (!sub) {
                    auto* f = scene_.create<BezierFloatControl>(HYBRIDINTERP_FLOAT_CLASS_ID, CTRL_FLOAT_CLASS_ID);
                    // Euler angles are given in radians like the keys.
                    f->Default() = a.f();
                    sub = f;
                }
                c->AssignController(sub, i);
            } else {
                // Each axis gets a controller even when the file leaves it out. For scale the
                // default has to be 1, the factor that leaves a size unchanged.
                auto* f = scene_.create<BezierFloatControl>(HYBRIDINTERP_FLOAT_CLASS_ID, CTRL_FLOAT_CLASS_ID);
                if (t.sid == CTRL_SCALE_CLASS_ID)
                    f->Default() = 1.0f;
                c->AssignController(f, i);
            }
        }
        return c;
    }
    if (type == "prs") {
        if (expectedKind != Kind::Transform)
            v.at("type").fail("a transform controller does not fit here");
        v.members({"type", "class", "position", "rotation", "scale"});
        PRSControl* prs;
        // With "class" the controller carries that class id, but its three parts are read in the
        // same way as for an ordinary one.
        if (v.has("class")) {
            const Class_ID id = v.at("class").classId();
            prs = scene_.create<OtherTMControl>(id);
        } else {
            prs = scene_.create<PRSControl>();
        }
        // Serves as a source of ready sub-controllers: each part the file leaves out, or gives as
        // a plain value, uses the matching one from here.
        PRSControl* rest = scene_.createDefaultPRS();
        // Returns one of three things: the untouched fallback if the part is absent, a new
        // controller if it is described as one, or the fallback with the given value as its
        // default.
        auto part = [&](const char* name, Kind k, Control* fallback) {
            if (!v.has(name))
                return fallback;
            Val p = v.at(name);
            // Being an object is not enough to be a controller, since a plain value may be written
            // as an object too. The "type" member tells them apart.
            if (p.isObject() && p.has("type"))
                return controller(p, k);
            Control* c = fallback;
            CtrlValue value = readValue(p, k);
            // The class of the fallback picks the member of the value: Point3 for position, scale
            // for scale, and the Euler controller for rotation.
            if (auto* b3 = dynamic_cast<BezierPoint3Control*>(c))
                b3->Default() = value.p;
            else if (auto* bs = dynamic_cast<BezierScaleControl*>(c))
                bs->Default() = value.s;
            else if (auto* e = dynamic_cast<XYZControl*>(c)) {
                float ang[3];
                // The default rotation is held as three float axes, so the quaternion is split
                // into angles first. The cast below relies on createDefaultPRS giving Bezier float
                // controllers for those axes.
                QuatToEuler(value.q, ang);
                for (int i = 0; i < 3; ++i)
                    static_cast<BezierFloatControl*>(e->SubAnim(i))->Default() = ang[i];
            }
            return c;
        };
        prs->SetPositionController(part("position", Kind::Point3, rest->GetPositionController()));
        prs->SetRotationController(part("rotation", Kind::Rotation, rest->GetRotationController()));
        prs->SetScaleController(part("scale", Kind::Scale, rest->GetScaleController()));
        return prs;
    }
    // There is no return after this call, so the function depends on fail() never coming back.
    v.at("type").fail("unknown controller type \"" + type + "\"");
}

void Loader::param(ParamSlot& slot, const Val& v, Kind k)
{
    if (v.isObject() && v.has("type")) {
        Control* c = controller(v, k == Kind::Color ? Kind::Color : k);
        // values and controllers run in parallel. With a controller present the value is only a
        // placeholder that keeps the two lists the same length.
        slot.values.assign(1, CtrlValue());
        slot.controllers.assign(1, c);
        return;
    }
    CtrlValue value;
    // Blocks hold ints as floats: a larger int would come back as another.
    auto exactInt = [&v]() {
        // 2 to the power of 24 is the last point up to which a float holds every integer: 16777217
        // would be stored as 16777216.
        int n = v.integer();
        if (n > (1 << 24) || n < -(1 << 24))
            v.fail("expected an integer from -16777216 to 16777216");
        return float(n);
    };
    // A boolean may also be written as a number, which is kept as given and not reduced to 0 or 1.
    if (slot.type == TYPE_BOOL) {
        if (v.raw().is_boolean())
            value.f = v.boolean() ? 1.0f : 0.0f;
        else
            value.f = exactInt();
    } else if (slot.type == TYPE_INT) {
        value.f = exactInt();
    } else {
        value = readValue(v, k);
    }
    slot.values.assign(1, value);
    slot.controllers.assign(1, nullptr);
}

// Copies the scene settings that are present and leaves the rest as they were. The frame rate is
// handled before the ambient controller, since keys given in frames are converted with
// ticksPerFrame.
void Loader::settings(const Val& v)
{
    v.members({"file", "frameRate", "ticksPerFrame", "animationRange", "unit", "ambient", "pluginConfigDir",
               "bitmapPaths"});
    if (v.has("file")) {
        scene_.filePath = v.at("file").wstr();
        std::u16string p = scene_.filePath.str();
        // Both separators count, so "C:\work/a.max" gives "a.max". A path without any separator is
        // itself the file name.
        std::size_t cut = p.find_last_of(u"/\\");
        scene_.fileName = cut == std::u16string::npos ? p : p.substr(cut + 1);
    }
    if (v.has("frameRate")) {
        int rate = v.at("frameRate").integer();
        // The test for 0 or less comes first and keeps the remainder from dividing by zero. 30
        // gives 160 ticks per frame; 29 is refused, as it leaves a remainder of 15.
        if (rate <= 0 || TIME_TICKSPERSEC % rate != 0)
            v.at("frameRate").fail("the frame rate must divide 4800 (the host's ticks per second)");
        scene_.frameRate = rate;
        scene_.ticksPerFrame = TIME_TICKSPERSEC / rate;
    }
    // Only a cross-check: the value is not stored, because it already follows from the frame rate.
    // If "frameRate" is absent, it is compared with the rate the scene already has.
    if (v.has("ticksPerFrame")) {
        int tpf = v.at("ticksPerFrame").integer();
        // In 64 bits: a huge count must be refused, not overflow.
        if (int64_t(tpf) * scene_.frameRate != TIME_TICKSPERSEC)
            v.at("ticksPerFrame").fail("frame rate times ticks per frame must be 4800 (the host's ticks per second)");
    }
    if (v.has("animationRange")) {
        Val r = v.at("animationRange");
        std::vector<int> ends = r.ints();
        if (ends.size() != 2)
            r.fail("expected [start, end] in ticks");
        // Equal ends pass, so a range may cover a single tick.
        if (ends[0] > ends[1])
            r.fail("the animation range ends before it starts");
        scene_.animRange = Interval(ends[0], ends[1]);
    }
    if (v.has("unit")) {
        Val u = v.at("unit");
        u.members({"type", "scale"});
        scene_.unitType = u.at("type").word({"inches", "feet", "miles", "millimeters", "centimeters", "meters", "kilometers"});
        if (u.has("scale")) {
            scene_.unitScale = u.at("scale").f();
            // Written as a negated comparison so that a NaN is refused along with zero and
            // negative scales.
            if (!(scene_.unitScale > 0))
                u.at("scale").fail("the unit scale must be above 0");
        }
    }
    if (v.has("ambient")) {
        Val a = v.at("ambient");
        if (a.isObject())
            scene_.ambientControl = controller(a, Kind::Color);
        else
            scene_.ambient = a.color();
    }
    if (v.has("pluginConfigDir"))
        scene_.pluginConfigDir = v.at("pluginConfigDir").wstr();
    if (v.has("bitmapPaths"))
        for (const Val& p : v.at("bitmapPaths").items())
            scene_.bitmapPaths.push_back(p.wstr());
}

// Finds a texture by id, with JSON null meaning none. It looks only among textures already
// registered, so those must have been made before any description that refers to them is filled.
Texmap* Loader::textureRef(const Val& v)
{
    if (v.isNull())
        return nullptr;
    auto it = textures_.find(v.str());
    if (it == textures_.end())
        v.fail("no texture with the id \"" + v.str() + "\"");
    return it->second;
}

Mtl* Loader::materialRef(const Val& v)
{
    if (v.isNull())
        return nullptr;
    auto it = materials_.find(v.str());
    if (it == materials_.end())
        v.fail("no material with the id \"" + v.str() + "\"");
    return it->second;
}

Object* Loader::objectRef(const Val& v)
{
    if (v.isNull())
        return nullptr;
    auto it = objects_.find(v.str());
    if (it == objects_.end())
        v.fail("no object with the id \"" + v.str() + "\"");
    return it->second;
}

// Nodes can be named before they exist, so apply is kept and run at the end of load(). Only null
// is applied at once. Whatever apply captures must therefore live, at the same place, until then.
void Loader::nodeRef(const Val& v, std::function<void(INode*)> apply)
{
    if (v.isNull()) {
        apply(nullptr);
        return;
    }
    if (!v.isObject()) {
        // The path is stored with the name so that a failure found at the end can still point to
        // the reference. The false marks a reference without an index, which is valid only if the
        // name is unique.
        fixups_.push_back({v.path(), v.str(), false, 0, std::move(apply)});
        return;
    }
    // {"name", "index"}: one of several nodes of a name.
    v.members({"name", "index"});
    fixups_.push_back({v.path(), v.at("name").str(), true, std::size_t(v.at("index").nonNegative()), std::move(apply)});
}

// Builds parameter blocks and appends them to out in file order; the scene creates the blocks and
// out holds plain pointers.
void Loader::blocks(std::vector<IParamBlock2*>& out, const Val& list)
{
    for (const Val& b : list.items()) {
        b.members({"id", "parameters"});
        int id = b.at("id").integer();
        // The range is checked on the int, before the conversion to the narrower id type could
        // change the number.
        if (id < 0 || id > 32767)
            b.at("id").fail("a block id is 0 to 32767");
        auto* block = scene_.create<IParamBlock2>(BlockID(id));
        std::set<int> ids;
        if (b.has("parameters"))
            for (const Val& p : b.at("parameters").items()) {
                p.members({"id", "name", "type", "value", "values", "file"});
                int pid = p.at("id").integer();
                if (pid < 0 || pid > 32767)
                    p.at("id").fail("a parameter id is 0 to 32767");
                // Ids need to be unique only inside one block; the set is new for each block.
                if (!ids.insert(pid).second)
                    p.at("id").fail("parameter id " + std::to_string(pid) + " is used twice");
                Val tv = p.at("type");
                std::string tname = tv.str();
                const auto* type = std::find_if(std::begin(kParamTypes), std::end(kParamTypes),
                                                [&](const auto& t) { return tname == t.name; });
                if (type == std::end(kParamTypes))
                    tv.fail("unknown parameter type \"" + tname + "\"");
                ParamSlot& slot = block->AddParam(ParamID(pid), type->type, p.has("name") ? p.at("name").wstr() : u"");
                if (p.has("value") && p.has("values"))
                    p.fail("give either \"value\" or \"values\" (a table)");
                // A single value becomes a table of one entry, so the cases below handle both
                // forms alike.
                std::vector<Val> entries;
                if (p.has("values"))
                    entries = p.at("values").items();
                else if (p.has("value"))
                    entries.push_back(p.at("value"));
                switch (type->type) {
                case TYPE_STRING:
                case TYPE_FILENAME:
                    for (const Val& e : entries)
                        slot.strings.push_back(e.wstr());
                    break;
                case TYPE_TEXMAP:
                    for (const Val& e : entries)
                        slot.refs.push_back(textureRef(e));
                    break;
                case TYPE_MTL:
                    for (const Val& e : entries)
                        slot.refs.push_back(materialRef(e));
                    break;
                case TYPE_INODE:
                    // Sized before the references are queued, so each callback finds its element
                    // i. Until load() applies them, the entries stay null.
                    slot.refs.assign(entries.size(), nullptr);
                    // The callback keeps a reference to the slot while further parameters are
                    // added, so this relies on AddParam not moving the slots it has already given
                    // out.
                    for (std::size_t i = 0; i < entries.size(); ++i)
                        nodeRef(entries[i], [&slot, i](INode* n) { slot.refs[i] = n; });
                    break;
                case TYPE_BITMAP:
                    if (p.has("file"))
                        slot.bitmap.name = p.at("file").wstr();
                    break;
                default: {
                    Kind k = kindOf(type->type);
                    for (const Val& e : entries) {
                        // param() overwrites its slot with one entry, so each table entry is read
                        // into a temporary and then appended. The type is copied first because
                        // param() looks at it.
                        ParamSlot one;
                        one.type = type->type;
                        param(one, e, k);
                        slot.values.push_back(one.values[0]);
                        slot.controllers.push_back(one.controllers[0]);
                    }
                    // Without any value, or with an empty table, the slot still gets one default
                    // entry, so code that reads entry 0 finds something.
                    if (entries.empty()) {
                        slot.values.emplace_back();
                        slot.controllers.push_back(nullptr);
                    }
                    break;
                }
                }
            }
        out.push_back(block);
    }
}

// ------------------------------------------------------------ nodes

INode* Loader::node(const Val& top, INode* topParent, int topDepth)
{
    // Children are read from a list of their own, depth first in file order:
    // no call per level.
    struct Pending {
        Val v;
        INode* parent;
        int depth;
    };
    // Used as a stack: the entry pushed last is handled next.
    std::vector<Pending> pending{Pending{top, topParent, topDepth}};
    INode* first = nullptr;
    while (!pending.empty()) {
    // Moved out before the pop, because children are pushed further down and that may reallocate
    // the vector under a reference.
    const Pending next = std::move(pending.back());
    pending.pop_back();
    const Val& v = next.v;
    INode* parent = next.parent;
    const int depth = next.depth;
    // Every walk of a scene's nodes takes a list of its own, so the bound only
    // keeps a file within what any scene holds: an import creates at most
    // 50,000 nodes, so its dump always loads.
    if (depth > kMaxNodeDepth)
        v.fail("nodes are nested more than " + std::to_string(kMaxNodeDepth) + " levels deep");
    v.members({"name", "object", "material", "wireColor", "selected", "hidden", "castShadows", "receiveShadows",
               "primaryVisibility", "secondaryVisibility", "userProperties", "target", "transform", "pivot",
               "children"});
    INode* n = scene_.create<INode>();
    n->SetName(v.at("name").wstr().c_str());
    std::string name = v.at("name").str();
    // A host allows one name on several nodes; a reference to such a name
    // says which of them it means.
    nodesByName_[name].push_back(n);
    // Attached before the transform is read, since a matrix transform needs the parent's world
    // transform. A parent is finished before its children come off the stack.
    parent->AttachChild(n, 0);
    if (v.has("object"))
        n->SetObjectRef(objectRef(v.at("object")));
    if (v.has("material"))
        n->SetMtl(materialRef(v.at("material")));
    if (v.has("wireColor")) {
        Val c = v.at("wireColor");
        std::vector<int> rgb = c.ints();
        if (rgb.size() != 3)
            c.fail("expected [red, green, blue], each 0 to 255");
        for (std::size_t i = 0; i < 3; ++i)
            if (rgb[i] < 0 || rgb[i] > 255)
                c[i].fail("a colour byte is 0 to 255");
        n->SetWireColor(RGB(unsigned(rgb[0]), unsigned(rgb[1]), unsigned(rgb[2])));
    }
    auto flag = [&](const char* key, auto set) {
        if (v.has(key))
            set(v.at(key).boolean());
    };
    flag("selected", [n](bool b) { n->SetSelected(b); });
    flag("hidden", [n](bool b) { n->Hide(b); });
    flag("castShadows", [n](bool b) { n->SetCastShadows(b); });
    flag("receiveShadows", [n](bool b) { n->SetRcvShadows(b); });
    flag("primaryVisibility", [n](bool b) { n->SetPrimaryVisibility(b); });
    flag("secondaryVisibility", [n](bool b) { n->SetSecondaryVisibility(b); });
    if (v.has("userProperties"))
        n->SetUserPropBuffer(v.at("userProperties").wstr());
    // The target may stand anywhere in the file, even later than this node, so it is set when the
    // references are resolved.
    if (v.has("target"))
        nodeRef(v.at("target"), [n](INode* t) { n->SetTarget(t); });
    if (v.has("transform")) {
        Val t = v.at("transform");
        if (t.isObject() && t.has("matrix")) {
            t.members({"matrix"});
            // SetNodeTM writes through the node's transform controller, so one has to be in place
            // first.
            n->SetTMController(scene_.createDefaultPRS());
            // The file's matrix is relative to the parent, while SetNodeTM takes a world
            // transform. With an unrotated, unscaled parent at x = 10 and a local x of 5, the
            // world x passed in is 15, and the node keeps 5 relative to its parent.
            Matrix3 local = t.at("matrix").matrix();
            AffineParts parts;
            decomp_affine(local, &parts);
            // Asks only whether all three stretch factors are zero.
            if (parts.k.x == 0 && parts.k.y == 0 && parts.k.z == 0)
                t.at("matrix").fail("the matrix is singular (its axes do not span space)");
            // Local to the parent: set through a world transform.
            n->SetNodeTM(0, local * n->GetParentTM(0));
        } else {
            n->SetTMController(controller(t, Kind::Transform));
        }
    } else {
        n->SetTMController(scene_.createDefaultPRS());
    }
    if (v.has("pivot")) {
        Val p = v.at("pivot");
        p.members({"position", "rotation", "scale"});
        if (p.has("position"))
            n->SetObjOffsetPos(p.at("position").point3());
        if (p.has("rotation"))
            n->SetObjOffsetRot(p.at("rotation").quat());
        if (p.has("scale"))
            n->SetObjOffsetScale(p.at("scale").scale());
    }
    // The top node is the first to come off the list, so this keeps it and not one of its
    // descendants.
    if (first == nullptr)
        first = n;
    if (v.has("children")) {
        std::vector<Val> children = v.at("children").items();
        // Pushed in reverse so that they come off in file order. For children A and B, B is pushed
        // first, then A; A and its whole subtree are done before B. The indexes of nodes sharing a
        // name depend on this order.
        for (auto c = children.rbegin(); c != children.rend(); ++c)
            pending.push_back(Pending{c->placed(nodePlaces_), n, depth + 1});
    }
    }
    return first;
}

// Refuses textures, materials and objects that hold themselves, directly or through others. It has
// to run after all of them are filled, as the edges are read from the built parts, not from the
// file.
void Loader::checkCycles(const std::vector<std::pair<Texmap*, Val>>& texs,
                         const std::vector<std::pair<Mtl*, Val>>& mats, const std::vector<std::pair<Object*, Val>>& objs)
{
    // Depth-first search over "holds" edges; a grey node met again closes a
    // cycle.
    std::map<Animatable*, int> colour;
    // Leads from a built part back to its description for the error message. The pointers go into
    // the caller's vectors, which must stay unchanged during the search.
    std::map<Animatable*, const Val*> where;
    for (auto& [t, v] : texs)
        where[t] = &v;
    for (auto& [m, v] : mats)
        where[m] = &v;
    for (auto& [o, v] : objs)
        where[o] = &v;
    // Lists what a part holds. Block references are followed only to materials and textures, and
    // the list may contain nulls, which the search skips.
    auto edges = [](Animatable* a) {
        std::vector<Animatable*> out;
        if (auto* mb = dynamic_cast<MtlBase*>(a)) {
            for (Texmap* t : mb->maps)
                out.push_back(t);
            for (IParamBlock2* b : mb->blocks)
                for (int i = 0; i < b->NumParams(); ++i)
                    for (Animatable* r : b->Slot(b->IndextoID(i))->refs)
                        if (dynamic_cast<MtlBase*>(r))
                            out.push_back(r);
        }
        if (auto* m = dynamic_cast<Mtl*>(a))
            for (Mtl* sub : m->subMtls)
                out.push_back(sub);
        if (auto* x = dynamic_cast<XRefMaterial*>(a))
            out.push_back(x->source);
        if (auto* x = dynamic_cast<XRefObject*>(a))
            out.push_back(x->source);
        if (auto* d = dynamic_cast<IDerivedObject*>(a))
            out.push_back(d->GetObjRef());
        return out;
    };
    // With a list of its own: chains of references may be long.
    auto visit = [&](Animatable* start) {
        struct Frame {
            Animatable* a;
            std::vector<Animatable*> next;
            std::size_t at;
        };
        colour[start] = 1;
        std::vector<Frame> frames;
        frames.push_back(Frame{start, edges(start), 0});
        while (!frames.empty()) {
            Frame& frame = frames.back();
            if (frame.at == frame.next.size()) {
                colour[frame.a] = 2;
                frames.pop_back();
                continue;
            }
            // Copied out of the frame, because the push_back below may move the frames and leave
            // the reference dangling; frame must not be used after it.
            Animatable* a = frame.a;
            Animatable* next = frame.next[frame.at++];
            if (!next)
                continue;
            if (colour[next] == 1) {
                // Blames the part that closes the cycle if it has a description of its own,
                // otherwise the one that holds it.
                const Val* v = where.count(next) ? where[next] : where[a];
                v->fail("\"" + scene_.idOf(next) + "\" holds itself through its references (the host allows no cycles)");
            }
            if (colour[next] == 0) {
                colour[next] = 1;
                frames.push_back(Frame{next, edges(next), 0});
            }
        }
    };
    // The colours are shared by all three loops, so a part already reached from an earlier start
    // is not searched again.
    for (auto& [t, v] : texs)
        if (colour[t] == 0)
            visit(t);
    for (auto& [m, v] : mats)
        if (colour[m] == 0)
            visit(m);
    for (auto& [o, v] : objs)
        if (colour[o] == 0)
            visit(o);
}

// Builds the whole scene in a fixed order: settings, textures, materials, objects, the cycle
// check, nodes, xref scenes, and last the node references. Each step relies on what the earlier
// ones have registered.
void Loader::load(const json& doc)
{
    Val root(doc, "", file_);
    root.members({"format", "version", "scene", "textures", "materials", "objects", "nodes", "xrefScenes"});
    // Format and version are checked before any content, so a different kind of file is refused
    // before the scene is touched.
    if (root.at("format").str() != kFormat)
        root.at("format").fail(std::string("expected \"") + kFormat + "\"");
    if (root.at("version").integer() != kVersion)
        root.at("version").fail("this host reads version " + std::to_string(kVersion));
    if (root.has("scene"))
        settings(root.at("scene"));
    // Made in one pass and filled in a second, so a texture can refer to one that comes later in
    // the list. Materials and objects below follow the same pattern.
    std::vector<std::pair<Texmap*, Val>> texs;
    if (root.has("textures"))
        for (const Val& t : root.at("textures").items())
            texs.emplace_back(makeTexture(t), t);
    for (auto& [t, v] : texs)
        fillTexture(t, v);
    std::vector<std::pair<Mtl*, Val>> mats;
    if (root.has("materials"))
        for (const Val& m : root.at("materials").items())
            mats.emplace_back(makeMaterial(m), m);
    for (auto& [m, v] : mats)
        fillMaterial(m, v);
    std::vector<std::pair<Object*, Val>> objs;
    if (root.has("objects"))
        for (const Val& o : root.at("objects").items())
            objs.emplace_back(makeObject(o), o);
    for (auto& [o, v] : objs)
        fillObject(o, v);
    // Done before the nodes are built, so no node is given an object or material that holds
    // itself.
    checkCycles(texs, mats, objs);
    if (root.has("nodes"))
        for (const Val& n : root.at("nodes").items())
            node(n, scene_.root());
    if (root.has("xrefScenes")) {
        for (const Val& x : root.at("xrefScenes").items()) {
            x.members({"file", "disabled", "parent", "nodes"});
            INode::XRefScene xs;
            xs.file = x.at("file").wstr();
            xs.flags = x.has("disabled") && x.at("disabled").boolean() ? XREF_DISABLED : 0;
            // Each xref scene has a root of its own, so its nodes do not hang under the main
            // scene's root.
            xs.tree = scene_.create<INode>();
            xs.tree->SetRoot(true);
            xs.tree->SetName(u"XRef Scene Root");
            // The callback keeps the index and not a pointer, because adding further xref scenes
            // may move the entries of the list.
            std::size_t index = scene_.root()->XRefScenes().size();
            scene_.root()->XRefScenes().push_back(xs);
            if (x.has("parent"))
                nodeRef(x.at("parent"), [this, index](INode* p) { scene_.root()->XRefScenes()[index].parent = p; });
            // These nodes go into the same name table as the main ones. A name used in both places
            // is therefore ambiguous, and the main scene's nodes take the lower indexes.
            if (x.has("nodes"))
                for (const Val& n : x.at("nodes").items())
                    node(n, xs.tree);
        }
    }
    // Runs once all nodes exist, so the order in the file does not matter. Errors are thrown
    // directly, since a fixup keeps only the path and not the description.
    for (const Fixup& f : fixups_) {
        auto it = nodesByName_.find(f.name);
        if (it == nodesByName_.end())
            throw SceneFileError(file_, f.path, "no node named \"" + f.name + "\"");
        const std::vector<INode*>& named = it->second;
        // Two nodes named "Box" make a plain "Box" an error that offers index 0 to 1; with a
        // single "Box" the plain name is enough.
        if (!f.indexed && named.size() > 1)
            throw SceneFileError(file_, f.path, "more than one node is named \"" + f.name +
                                                    "\" (say which: {\"name\": \"" + f.name + "\", \"index\": 0 to " +
                                                    std::to_string(named.size() - 1) + "})");
        // Indexes start at 0, so with two nodes of the name, index 2 is already out of range.
        if (f.indexed && f.index >= named.size())
            throw SceneFileError(file_, f.path + "/index", "there " +
                                                    (named.size() == 1 ? std::string("is one node") : "are " + std::to_string(named.size()) + " nodes") +
                                                    " named \"" + f.name + "\"");
        f.apply(named[f.indexed ? f.index : 0]);
    }
}

// Builds a single object outside load(), with the same make and fill steps. References by id in
// the description are looked up among the parts this loader has already registered.
Object* Loader::object(const json& description)
{
    Val v(description, "", file_);
    Object* o = makeObject(v);
    fillObject(o, v);
    // Built, not read from a file: the dump names it.
    scene_.setId(o, std::string());
    return o;
}

}  // namespace SceneFileInternal
