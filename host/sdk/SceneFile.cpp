#include "host/sdk/SceneFile.h"
#include "host/sdk/Primitives.h"
#include "host/sdk/Scene.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <span>
#include <sstream>

using json = nlohmann::json;

SceneFileError::SceneFileError(std::string file, std::string path, std::string message)
    : std::runtime_error(file + ": " + (path.empty() ? std::string("/") : path) + ": " + message),
      file_(std::move(file)), path_(std::move(path)), message_(std::move(message))
{
}

namespace {

constexpr const char* kFormat = "vellanor-host-scene";
constexpr int kVersion = 1;

// ---------------------------------------------------------------- reading

std::string typeName(const json& j)
{
    switch (j.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return "a boolean";
    case json::value_t::string: return "a string";
    case json::value_t::array: return "an array";
    case json::value_t::object: return "an object";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
    case json::value_t::number_float: return "a number";
    default: return "a value";
    }
}

std::string escapePointer(const std::string& key)
{
    std::string out;
    for (char c : key) {
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
    return out;
}

// A JSON value with its place, for error messages.
class Val {
public:
    Val(const json& j, std::string path, const std::string& file) : j_(&j), path_(std::move(path)), file_(&file) {}

    const json& raw() const { return *j_; }
    const std::string& path() const { return path_; }
    [[noreturn]] void fail(const std::string& message) const { throw SceneFileError(*file_, path_, message); }
    [[noreturn]] void expected(const std::string& what) const
    {
        fail("expected " + what + ", found " + typeName(*j_));
    }

    bool isObject() const { return j_->is_object(); }
    bool isArray() const { return j_->is_array(); }
    bool isNumber() const { return j_->is_number(); }
    bool isString() const { return j_->is_string(); }
    bool isNull() const { return j_->is_null(); }

    void requireObject() const
    {
        if (!isObject())
            expected("an object");
    }
    // Only these members may appear.
    void members(std::initializer_list<const char*> allowed) const
    {
        members(std::vector<std::string>(allowed.begin(), allowed.end()));
    }
    void members(const std::vector<std::string>& allowed) const
    {
        requireObject();
        for (auto it = j_->begin(); it != j_->end(); ++it) {
            bool ok = false;
            for (const std::string& a : allowed)
                ok = ok || it.key() == a;
            if (!ok) {
                std::string list;
                for (const std::string& a : allowed)
                    list += std::string(list.empty() ? "" : ", ") + "\"" + a + "\"";
                Val(*it, path_ + "/" + escapePointer(it.key()), *file_)
                    .fail("unknown member \"" + it.key() + "\" (allowed: " + list + ")");
            }
        }
    }
    bool has(const char* key) const { return isObject() && j_->contains(key); }
    Val at(const char* key) const
    {
        requireObject();
        auto it = j_->find(key);
        if (it == j_->end())
            fail(std::string("missing member \"") + key + "\"");
        return Val(*it, path_ + "/" + escapePointer(key), *file_);
    }
    std::size_t size() const
    {
        if (!isArray())
            expected("an array");
        return j_->size();
    }
    Val operator[](std::size_t i) const { return Val((*j_)[i], path_ + "/" + std::to_string(i), *file_); }
    std::vector<Val> items() const
    {
        std::vector<Val> out;
        for (std::size_t i = 0, n = size(); i < n; ++i)
            out.push_back((*this)[i]);
        return out;
    }

    double number() const
    {
        if (!isNumber())
            expected("a number");
        double d = j_->get<double>();
        if (!std::isfinite(d))
            fail("expected a finite number");
        return d;
    }
    float f() const
    {
        double d = number();
        if (std::fabs(d) > 3.4e38)
            fail("number out of the float range");
        return float(d);
    }
    int integer() const
    {
        if (!j_->is_number_integer() && !j_->is_number_unsigned())
            expected("an integer");
        if (j_->is_number_unsigned() ? j_->get<std::uint64_t>() > 2147483647u
                                     : (j_->get<std::int64_t>() > 2147483647 || j_->get<std::int64_t>() < -2147483648LL))
            fail("integer out of the 32-bit range");
        return int(j_->get<std::int64_t>());
    }
    int nonNegative() const
    {
        int i = integer();
        if (i < 0)
            fail("expected an integer of 0 or more");
        return i;
    }
    bool boolean() const
    {
        if (!j_->is_boolean())
            expected("true or false");
        return j_->get<bool>();
    }
    std::string str() const
    {
        if (!isString())
            expected("a string");
        return j_->get<std::string>();
    }
    std::u16string wstr() const { return utf8ToUtf16(str()); }
    std::vector<float> floats(std::size_t n, const char* what) const
    {
        if (!isArray() || j_->size() != n)
            fail(std::string("expected ") + what);
        std::vector<float> out;
        for (std::size_t i = 0; i < n; ++i)
            out.push_back((*this)[i].f());
        return out;
    }
    Point3 point3() const
    {
        auto v = floats(3, "an array of 3 numbers");
        return {v[0], v[1], v[2]};
    }
    // A map vertex: numbers, or "nan", "inf" and "-inf" for the values a
    // broken mapping leaves (JSON has no numbers for them).
    Point3 mapPoint() const
    {
        if (!isArray() || j_->size() != 3)
            fail("expected an array of 3 numbers");
        float c[3];
        for (std::size_t i = 0; i < 3; ++i) {
            Val part = (*this)[i];
            if (part.isString()) {
                int w = part.word({"nan", "inf", "-inf"});
                c[i] = w == 0 ? std::numeric_limits<float>::quiet_NaN()
                              : (w == 1 ? std::numeric_limits<float>::infinity()
                                        : -std::numeric_limits<float>::infinity());
            } else {
                c[i] = part.f();
            }
        }
        return {c[0], c[1], c[2]};
    }
    Point4 point4() const
    {
        auto v = floats(4, "an array of 4 numbers");
        return {v[0], v[1], v[2], v[3]};
    }
    Color color() const
    {
        auto v = floats(3, "a colour [red, green, blue]");
        return {v[0], v[1], v[2]};
    }
    Quat quat() const;
    ScaleValue scale() const;
    Matrix3 matrix() const
    {
        if (!isArray() || j_->size() != 4)
            fail("expected a matrix: 4 rows [x, y, z] (X, Y and Z axes, then the translation)");
        Matrix3 m;
        for (int r = 0; r < 4; ++r)
            m.SetRow(r, (*this)[std::size_t(r)].point3());
        m.ValidateFlags();
        return m;
    }
    // A class id [first word, second word]; each word is a 32-bit unsigned
    // number (negative numbers are taken as their 32-bit pattern).
    Class_ID classId() const
    {
        if (!isArray() || j_->size() != 2)
            fail("expected a class id [first word, second word]");
        ULONG w[2];
        for (std::size_t i = 0; i < 2; ++i) {
            Val part = (*this)[i];
            if (!part.j_->is_number_integer() && !part.j_->is_number_unsigned())
                part.expected("a 32-bit class id word");
            if (part.j_->is_number_unsigned() ? part.j_->get<std::uint64_t>() > 0xffffffffu
                                              : part.j_->get<std::int64_t>() < -2147483648LL)
                part.fail("class id word out of the 32-bit range");
            w[i] = ULONG(std::uint32_t(part.j_->get<std::int64_t>()));
        }
        return Class_ID(w[0], w[1]);
    }
    std::vector<int> ints() const
    {
        std::vector<int> out;
        for (const Val& v : items())
            out.push_back(v.integer());
        return out;
    }
    // One of the listed words.
    int word(std::initializer_list<const char*> words) const
    {
        std::string s = str();
        int i = 0;
        std::string list;
        for (const char* w : words) {
            if (s == w)
                return i;
            list += std::string(list.empty() ? "" : ", ") + "\"" + w + "\"";
            ++i;
        }
        fail("unknown value \"" + s + "\" (expected one of " + list + ")");
    }

private:
    const json* j_;
    std::string path_;
    const std::string* file_;
};

constexpr float kDeg = 3.14159265358979323846f / 180.0f;

Quat Val::quat() const
{
    if (isArray())
        return Quat(point4().x, point4().y, point4().z, point4().w).Normalize();
    if (has("euler")) {
        members({"euler"});
        Point3 e = at("euler").point3() * kDeg;
        float ang[3] = {e.x, e.y, e.z};
        Quat q;
        EulerToQuat(ang, q);
        return q;
    }
    if (has("axis")) {
        members({"axis", "angle"});
        // Counter-clockwise about the axis, as a user means it.
        Point3 axis = at("axis").point3();
        if (axis.Length() == 0)
            at("axis").fail("the rotation axis has no length");
        return Quat(AngAxis(axis.Normalize(), -at("angle").f() * kDeg));
    }
    expected("a rotation: [x, y, z, w], {\"euler\": [x, y, z] degrees} or {\"axis\": [x, y, z], \"angle\": degrees}");
}

ScaleValue Val::scale() const
{
    if (isArray())
        return ScaleValue(point3());
    members({"factors", "orientation"});
    return ScaleValue(at("factors").point3(), has("orientation") ? at("orientation").quat() : Quat());
}

// ---------------------------------------------------------------- loader

// Value kinds of controllers and parameters.
enum class Kind { Float, Point3, Rotation, Scale, Point4, Color, Transform };

struct ControllerType {
    const char* name;
    Class_ID cid;
    SClass_ID sid;
    Kind kind;
    bool bezier;
};

const ControllerType kKeyControllers[] = {
    {"linearFloat", LININTERP_FLOAT_CLASS_ID, CTRL_FLOAT_CLASS_ID, Kind::Float, false},
    {"linearPosition", LININTERP_POSITION_CLASS_ID, CTRL_POSITION_CLASS_ID, Kind::Point3, false},
    {"linearRotation", LININTERP_ROTATION_CLASS_ID, CTRL_ROTATION_CLASS_ID, Kind::Rotation, false},
    {"linearScale", LININTERP_SCALE_CLASS_ID, CTRL_SCALE_CLASS_ID, Kind::Scale, false},
    {"bezierFloat", HYBRIDINTERP_FLOAT_CLASS_ID, CTRL_FLOAT_CLASS_ID, Kind::Float, true},
    {"bezierPosition", HYBRIDINTERP_POSITION_CLASS_ID, CTRL_POSITION_CLASS_ID, Kind::Point3, true},
    {"bezierRotation", HYBRIDINTERP_ROTATION_CLASS_ID, CTRL_ROTATION_CLASS_ID, Kind::Rotation, true},
    {"bezierPoint3", HYBRIDINTERP_POINT3_CLASS_ID, CTRL_POINT3_CLASS_ID, Kind::Point3, true},
    {"bezierScale", HYBRIDINTERP_SCALE_CLASS_ID, CTRL_SCALE_CLASS_ID, Kind::Scale, true},
    {"bezierColor", HYBRIDINTERP_COLOR_CLASS_ID, CTRL_POINT3_CLASS_ID, Kind::Point3, true},
    {"bezierPoint4", HYBRIDINTERP_POINT4_CLASS_ID, CTRL_POINT4_CLASS_ID, Kind::Point4, true},
    {"bezierFRGBA", HYBRIDINTERP_FRGBA_CLASS_ID, CTRL_POINT4_CLASS_ID, Kind::Point4, true},
};

struct CompoundType {
    const char* name;
    Class_ID cid;
    SClass_ID sid;
    int count;
};

const CompoundType kCompounds[] = {
    {"euler", EULER_CONTROL_CLASS_ID, CTRL_ROTATION_CLASS_ID, 3},
    {"positionXYZ", IPOS_CONTROL_CLASS_ID, CTRL_POSITION_CLASS_ID, 3},
    {"point3XYZ", POINT3_XYZ_CLASS_ID, CTRL_POINT3_CLASS_ID, 3},
    {"scaleXYZ", SCALE_XYZ_CLASS_ID, CTRL_SCALE_CLASS_ID, 3},
    {"point4XYZW", Class_ID(0x118f7c01, 0xfeee238c), CTRL_POINT4_CLASS_ID, 4},
};

const struct {
    const char* name;
    ParamType2 type;
} kParamTypes[] = {
    {"float", TYPE_FLOAT},     {"int", TYPE_INT},           {"color", TYPE_RGBA},     {"point3", TYPE_POINT3},
    {"bool", TYPE_BOOL},       {"angle", TYPE_ANGLE},       {"percent", TYPE_PCNT_FRAC}, {"world", TYPE_WORLD},
    {"string", TYPE_STRING},   {"filename", TYPE_FILENAME}, {"material", TYPE_MTL},   {"texmap", TYPE_TEXMAP},
    {"bitmap", TYPE_BITMAP},   {"node", TYPE_INODE},        {"point4", TYPE_POINT4},  {"frgba", TYPE_FRGBA},
    {"matrix3", TYPE_MATRIX3},
};

const char* const kTangents[] = {"smooth", "linear", "step", "fast", "slow", "custom", "flat"};

int tangentType(const Val& v)
{
    return v.word({"smooth", "linear", "step", "fast", "slow", "custom", "flat"});
}

CtrlValue readValue(const Val& v, Kind k)
{
    CtrlValue c;
    switch (k) {
    case Kind::Float: c.f = v.f(); break;
    case Kind::Point3:
    case Kind::Color:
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

Kind kindOf(ParamType2 t);

struct Fixup {
    std::string path;
    std::string name;
    std::function<void(INode*)> apply;
};

class Loader {
public:
    Loader(Scene& scene, const std::string& file) : scene_(scene), file_(file) {}

    void load(const json& doc);
    // One object of the objects list, made and filled.
    Object* object(const json& description);

private:
    Scene& scene_;
    const std::string& file_;
    std::map<std::string, Texmap*> textures_;
    std::map<std::string, Mtl*> materials_;
    std::map<std::string, Object*> objects_;
    std::map<std::string, INode*> nodesByName_;
    std::set<std::string> sharedNames_;
    std::vector<Fixup> fixups_;

    TimeValue time(const Val& key);
    Control* controller(const Val& v, Kind expectedKind);
    template <typename Key>
    void keys(KeyControl<Key>& c, const Val& list, Kind k, bool bezier);
    void settings(const Val& v);
    Texmap* makeTexture(const Val& v);
    void fillTexture(Texmap* t, const Val& v);
    Mtl* makeMaterial(const Val& v);
    void fillMaterial(Mtl* m, const Val& v);
    Object* makeObject(const Val& v);
    void fillObject(Object* o, const Val& v);
    void mesh(Mesh& m, const Val& v);
    void poly(MNMesh& m, const Val& v);
    Modifier* modifier(const Val& v);
    INode* node(const Val& v, INode* parent, int depth = 1);
    // The host allows no reference cycles: a material or map that holds
    // itself, or XRef objects that refer round in a circle.
    void checkCycles(const std::vector<std::pair<Texmap*, Val>>& texs, const std::vector<std::pair<Mtl*, Val>>& mats,
                     const std::vector<std::pair<Object*, Val>>& objs);
    void nodeRef(const Val& v, std::function<void(INode*)> apply);
    Texmap* textureRef(const Val& v);
    Mtl* materialRef(const Val& v);
    Object* objectRef(const Val& v);
    // A parameter slot value: a plain value or a controller.
    void param(ParamSlot& slot, const Val& v, Kind k);
    // Generic ParamID-based blocks: [{"id", "parameters": [...]}].
    void blocks(std::vector<IParamBlock2*>& out, const Val& v);
    template <typename Map, typename T>
    void uniqueId(Map& map, const Val& idVal, T* item);
};

TimeValue Loader::time(const Val& key)
{
    if (key.has("time") && key.has("frame"))
        key.fail("give either \"time\" (ticks) or \"frame\", not both");
    if (key.has("frame")) {
        double f = key.at("frame").number();
        double t = f * scene_.ticksPerFrame;
        if (t > 2147483647.0 || t < -2147483648.0)
            key.at("frame").fail("frame out of the tick range");
        return TimeValue(std::lround(t));
    }
    return key.at("time").integer();
}

template <typename Key>
void Loader::keys(KeyControl<Key>& c, const Val& list, Kind k, bool bezier)
{
    TimeValue last = TIME_NegInfinity;
    bool first = true;
    for (const Val& kv : list.items()) {
        if (bezier)
            kv.members({"time", "frame", "value", "inTangent", "outTangent", "inType", "outType", "inLength",
                        "outLength", "scaledLengths"});
        else
            kv.members({"time", "frame", "value"});
        Key key;
        key.time = time(kv);
        if (!first && key.time <= last)
            kv.fail("key times must grow from key to key");
        first = false;
        last = key.time;
        CtrlValue v = readValue(kv.at("value"), k);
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
        if constexpr (std::is_same_v<Key, IBezFloatKey> || std::is_same_v<Key, IBezPoint3Key> ||
                      std::is_same_v<Key, IBezScaleKey> || std::is_same_v<Key, IBezPoint4Key> ||
                      std::is_same_v<Key, IBezQuatKey>) {
            int in = kv.has("inType") ? tangentType(kv.at("inType")) : BEZKEY_SMOOTH;
            int out = kv.has("outType") ? tangentType(kv.at("outType")) : BEZKEY_SMOOTH;
            key.flags = SetOutTanType(SetInTanType(0, in), out);
            if (kv.has("scaledLengths") && kv.at("scaledLengths").boolean())
                key.flags |= BEZKEY_SCALEDLENGTHS;
            if constexpr (!std::is_same_v<Key, IBezQuatKey>) {
                Kind tk = k == Kind::Scale ? Kind::Point3 : k;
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
                for (const char* name : {"inTangent", "outTangent", "inLength", "outLength"})
                    if (kv.has(name))
                        kv.at(name).fail("rotation keys have no tangents");
            }
        }
        c.Keys().push_back(key);
    }
}

Control* Loader::controller(const Val& v, Kind expectedKind)
{
    v.requireObject();
    std::string type = v.at("type").str();
    for (const ControllerType& t : kKeyControllers) {
        if (type != t.name)
            continue;
        bool compatible = t.kind == expectedKind || (expectedKind == Kind::Color && t.kind == Kind::Point3) ||
                          (expectedKind == Kind::Point3 && t.kind == Kind::Point3) ||
                          (expectedKind == Kind::Color && t.kind == Kind::Point4);
        if (!compatible)
            v.at("type").fail("controller \"" + type + "\" does not fit here");
        v.members({"type", "class", "value", "keys"});
        Control* c = CreateKeyController(t.cid);
        scene_.adopt(std::unique_ptr<Animatable>(c));
        auto fill = [&](auto* kc) {
            // A controller of another class, evaluated from these keys.
            if (v.has("class"))
                kc->SetReportedClassID(v.at("class").classId());
            if (v.has("value"))
                kc->Default() = readValue(v.at("value"), t.kind);
            else if (t.kind == Kind::Scale)
                kc->Default().s = ScaleValue();
            if (v.has("keys"))
                keys(*kc, v.at("keys"), t.kind, t.bezier);
        };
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
                Control* sub = a.isObject() ? controller(a, Kind::Float) : nullptr;
                if (!sub) {
                    auto* f = scene_.create<BezierFloatControl>(HYBRIDINTERP_FLOAT_CLASS_ID, CTRL_FLOAT_CLASS_ID);
                    // Euler angles are given in radians like the keys.
                    f->Default().f = a.f();
                    sub = f;
                }
                c->AssignController(sub, i);
            } else {
                auto* f = scene_.create<BezierFloatControl>(HYBRIDINTERP_FLOAT_CLASS_ID, CTRL_FLOAT_CLASS_ID);
                if (t.sid == CTRL_SCALE_CLASS_ID)
                    f->Default().f = 1.0f;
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
        if (v.has("class")) {
            const Class_ID id = v.at("class").classId();
            prs = scene_.create<OtherTMControl>(id);
        } else {
            prs = scene_.create<PRSControl>();
        }
        PRSControl* rest = scene_.createDefaultPRS();
        auto part = [&](const char* name, Kind k, Control* fallback) {
            if (!v.has(name))
                return fallback;
            Val p = v.at(name);
            if (p.isObject() && p.has("type"))
                return controller(p, k);
            Control* c = fallback;
            CtrlValue value = readValue(p, k);
            if (auto* b3 = dynamic_cast<BezierPoint3Control*>(c))
                b3->Default() = value;
            else if (auto* bs = dynamic_cast<BezierScaleControl*>(c))
                bs->Default() = value;
            else if (auto* e = dynamic_cast<XYZControl*>(c)) {
                float ang[3];
                QuatToEuler(value.q, ang);
                for (int i = 0; i < 3; ++i)
                    static_cast<BezierFloatControl*>(e->SubAnim(i))->Default().f = ang[i];
            }
            return c;
        };
        prs->SetPositionController(part("position", Kind::Point3, rest->GetPositionController()));
        prs->SetRotationController(part("rotation", Kind::Rotation, rest->GetRotationController()));
        prs->SetScaleController(part("scale", Kind::Scale, rest->GetScaleController()));
        return prs;
    }
    v.at("type").fail("unknown controller type \"" + type + "\"");
}

void Loader::param(ParamSlot& slot, const Val& v, Kind k)
{
    if (v.isObject() && v.has("type")) {
        Control* c = controller(v, k == Kind::Color ? Kind::Color : k);
        slot.values.assign(1, CtrlValue());
        slot.controllers.assign(1, c);
        return;
    }
    CtrlValue value;
    // Blocks hold ints as floats: a larger int would come back as another.
    auto exactInt = [&v]() {
        int n = v.integer();
        if (n > (1 << 24) || n < -(1 << 24))
            v.fail("expected an integer from -16777216 to 16777216");
        return float(n);
    };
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

void Loader::settings(const Val& v)
{
    v.members({"file", "frameRate", "ticksPerFrame", "animationRange", "unit", "ambient", "pluginConfigDir",
               "bitmapPaths"});
    if (v.has("file")) {
        scene_.filePath = v.at("file").wstr();
        std::u16string p = scene_.filePath.str();
        std::size_t cut = p.find_last_of(u"/\\");
        scene_.fileName = cut == std::u16string::npos ? p : p.substr(cut + 1);
    }
    if (v.has("frameRate")) {
        int rate = v.at("frameRate").integer();
        if (rate <= 0 || TIME_TICKSPERSEC % rate != 0)
            v.at("frameRate").fail("the frame rate must divide 4800 (the host's ticks per second)");
        scene_.frameRate = rate;
        scene_.ticksPerFrame = TIME_TICKSPERSEC / rate;
    }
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

template <typename Map, typename T>
void Loader::uniqueId(Map& map, const Val& idVal, T* item)
{
    std::string id = idVal.str();
    if (id.empty())
        idVal.fail("an id must not be empty");
    if (!map.emplace(id, item).second)
        idVal.fail("the id \"" + id + "\" is used twice");
    scene_.setId(item, id);
}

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

void Loader::nodeRef(const Val& v, std::function<void(INode*)> apply)
{
    if (v.isNull()) {
        apply(nullptr);
        return;
    }
    fixups_.push_back({v.path(), v.str(), std::move(apply)});
}

void Loader::blocks(std::vector<IParamBlock2*>& out, const Val& list)
{
    for (const Val& b : list.items()) {
        b.members({"id", "parameters"});
        int id = b.at("id").integer();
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
                    slot.refs.assign(entries.size(), nullptr);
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
                        ParamSlot one;
                        one.type = type->type;
                        param(one, e, k);
                        slot.values.push_back(one.values[0]);
                        slot.controllers.push_back(one.controllers[0]);
                    }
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

// ------------------------------------------------------------ textures

Texmap* Loader::makeTexture(const Val& v)
{
    v.requireObject();
    int type = v.at("type").word({"bitmap", "mix", "generic"});
    Texmap* t = nullptr;
    if (type == 0) {
        t = scene_.create<BitmapTex>();
    } else if (type == 1) {
        t = scene_.create<Texmap>(MIX_CLASS_ID);
        t->className = u"Mix";
    } else {
        const Class_ID id = v.at("class").classId();
        t = scene_.create<Texmap>(id);
    }
    uniqueId(textures_, v.at("id"), t);
    return t;
}

void Loader::fillTexture(Texmap* t, const Val& v)
{
    if (auto* b = dynamic_cast<BitmapTex*>(t)) {
        v.members({"id", "type", "name", "file", "mapChannel", "tiling", "offset", "tiles", "angle", "alphaAsMono",
                   "outputAmount", "bumpAmount"});
        if (v.has("file"))
            b->SetMapName(v.at("file").wstr().c_str());
        if (v.has("mapChannel")) {
            int c = v.at("mapChannel").integer();
            if (c < 0 || c >= MAX_MESHMAPS)
                v.at("mapChannel").fail("a map channel is 0 to 99");
            b->SetMapChannel(c);
        }
        if (v.has("tiling")) {
            Val tl = v.at("tiling");
            tl.members({"u", "v"});
            int flags = 0;
            static const int bits[2][2] = {{U_WRAP, U_MIRROR}, {V_WRAP, V_MIRROR}};
            const char* axes[] = {"u", "v"};
            for (int a = 0; a < 2; ++a) {
                // "wrapMirror": both switches on (the host keeps them apart).
                int mode = tl.has(axes[a]) ? tl.at(axes[a]).word({"wrap", "mirror", "none", "wrapMirror"}) : 0;
                if (mode < 2)
                    flags |= bits[a][mode];
                else if (mode == 3)
                    flags |= bits[a][0] | bits[a][1];
            }
            b->uvGen->SetTextureTiling(flags);
        }
        if (v.has("offset")) {
            auto o = v.at("offset").floats(2, "[u, v]");
            b->uvGen->uOffset = o[0];
            b->uvGen->vOffset = o[1];
        }
        if (v.has("tiles")) {
            auto o = v.at("tiles").floats(2, "[u, v]");
            b->uvGen->uTiling = o[0];
            b->uvGen->vTiling = o[1];
        }
        if (v.has("angle"))
            b->uvGen->wAngle = v.at("angle").f();
        if (v.has("alphaAsMono"))
            b->SetAlphaAsMono(v.at("alphaAsMono").boolean());
        if (v.has("outputAmount"))
            b->GetTexout()->pblock->SetValue(2, 0, v.at("outputAmount").f());
        if (v.has("bumpAmount"))
            b->GetTexout()->pblock->SetValue(3, 0, v.at("bumpAmount").f());
    } else if (t->ClassID() == MIX_CLASS_ID) {
        v.members({"id", "type", "name", "maps", "mapOn", "mixAmount", "color1", "color2"});
        IParamBlock2* b = scene_.create<IParamBlock2>(BlockID(0));
        auto add = [&](ParamID id, ParamType2 type, const char16_t* name, const char* key, Kind k, CtrlValue def) {
            ParamSlot& s = b->AddParam(id, type, name);
            s.values.assign(1, def);
            s.controllers.assign(1, nullptr);
            if (v.has(key))
                param(s, v.at(key), k);
        };
        CtrlValue zero, white, black;
        white.p = Point3(1.0f, 1.0f, 1.0f);
        add(0, TYPE_FLOAT, u"mixAmount", "mixAmount", Kind::Float, zero);
        add(4, TYPE_RGBA, u"color1", "color1", Kind::Color, black);
        add(5, TYPE_RGBA, u"color2", "color2", Kind::Color, white);
        t->blocks.push_back(b);
        t->maps.assign(3, nullptr);
        t->slotNames = {u"Color #1", u"Color #2", u"Mix Amount"};
    } else {
        v.members({"id", "type", "class", "name", "maps", "mapOn", "mapChannel", "blocks"});
        if (v.has("mapChannel"))
            t->mapChannel = v.at("mapChannel").integer();
        if (v.has("blocks"))
            blocks(t->blocks, v.at("blocks"));
    }
    if (v.has("name"))
        t->SetName(v.at("name").wstr());
    if (v.has("maps")) {
        Val maps = v.at("maps");
        std::size_t n = maps.size();
        if (t->ClassID() == MIX_CLASS_ID && n > 3)
            maps.fail("a mix map has 3 slots");
        if (t->maps.size() < n)
            t->maps.resize(n, nullptr);
        for (std::size_t i = 0; i < n; ++i) {
            Texmap* sub = textureRef(maps[i]);
            if (sub == t)
                maps[i].fail("a map cannot hold itself");
            t->maps[i] = sub;
        }
    }
    if (v.has("mapOn")) {
        Val on = v.at("mapOn");
        t->slotOn.clear();
        for (const Val& b : on.items())
            t->slotOn.push_back(b.boolean() ? 1 : 0);
    }
}

// ------------------------------------------------------------ materials

const char* const kStdSlots[NTEXMAPS] = {"ambient",    "diffuse", "specular", "specularLevel",
                                         "glossiness", "selfIllumination", "opacity", "filter",
                                         "bump",       "reflection", "refraction", "displacement"};

const struct {
    const char* name;
    Class_ID id;
} kShaders[] = {
    {"phong", PHONGShaderClassID},           {"blinn", BLINNShaderClassID},
    {"metal", METALShaderClassID},           {"anisotropic", ANISOShaderClassID},
    {"multiLayer", MULTILAYERShaderClassID}, {"orenNayarBlinn", ONBShaderClassID},
};

Mtl* Loader::makeMaterial(const Val& v)
{
    v.requireObject();
    int type = v.at("type").word({"standard", "multi", "xref", "generic", "directx"});
    Mtl* m = nullptr;
    if (type == 4)
        m = scene_.create<DxMaterial>();
    else if (type == 0)
        m = scene_.create<StdMat2>();
    else if (type == 1)
        m = scene_.create<MultiMtl>();
    else if (type == 2)
        m = scene_.create<XRefMaterial>();
    else {
        const Class_ID id = v.at("class").classId();
        m = scene_.create<Mtl>(id);
    }
    uniqueId(materials_, v.at("id"), m);
    return m;
}

void Loader::fillMaterial(Mtl* m, const Val& v)
{
    if (auto* s = dynamic_cast<StdMat2*>(m)) {
        v.members({"id", "type", "name", "shader", "ambient", "diffuse", "specular", "glossiness", "specularLevel",
                   "selfIllumination", "useSelfIllumColor", "selfIllumColor", "soften", "opacity", "twoSided",
                   "faceted", "maps"});
        if (v.has("shader")) {
            Val sh = v.at("shader");
            std::string name = sh.str();
            bool found = false;
            for (const auto& k : kShaders)
                if (name == k.name) {
                    if (k.id != BLINNShaderClassID)
                        s->SwitchShader(k.id);
                    found = true;
                }
            if (!found)
                sh.fail("unknown shader \"" + name + "\"");
        }
        IParamBlock2* b = s->GetShader()->pblock;
        const struct {
            const char* key;
            ParamID id;
            Kind kind;
        } shaderParams[] = {{"ambient", 0, Kind::Color},         {"diffuse", 1, Kind::Color},
                            {"specular", 2, Kind::Color},        {"useSelfIllumColor", 6, Kind::Float},
                            {"selfIllumination", 7, Kind::Float}, {"selfIllumColor", 8, Kind::Color},
                            {"specularLevel", 9, Kind::Float},   {"glossiness", 10, Kind::Float},
                            {"soften", 11, Kind::Float}};
        for (const auto& p : shaderParams)
            if (v.has(p.key))
                param(*b->Slot(p.id), v.at(p.key), p.kind);
        if (v.has("opacity"))
            param(*s->extended->Slot(1), v.at("opacity"), Kind::Float);
        if (v.has("twoSided"))
            s->SetTwoSided(v.at("twoSided").boolean());
        if (v.has("faceted"))
            s->SetFaceted(v.at("faceted").boolean());
        if (v.has("maps")) {
            Val maps = v.at("maps");
            maps.members({"ambient", "diffuse", "specular", "specularLevel", "glossiness", "selfIllumination",
                          "opacity", "filter", "bump", "reflection", "refraction", "displacement"});
            for (int i = 0; i < NTEXMAPS; ++i) {
                if (!maps.has(kStdSlots[i]))
                    continue;
                Val slot = maps.at(kStdSlots[i]);
                slot.members({"map", "amount", "enabled"});
                s->SetSubTexmap(i, textureRef(slot.at("map")));
                if (slot.has("amount"))
                    s->SetTexmapAmt(i, slot.at("amount").f(), 0);
                if (slot.has("enabled"))
                    s->EnableMap(i, slot.at("enabled").boolean());
            }
        }
    } else if (auto* mm = dynamic_cast<MultiMtl*>(m)) {
        v.members({"id", "type", "name", "subMaterials"});
        if (v.has("subMaterials")) {
            Val subs = v.at("subMaterials");
            mm->SetNumSubMtls(int(subs.size()));
            std::set<int> used;
            for (std::size_t i = 0; i < subs.size(); ++i) {
                Val e = subs[i];
                e.members({"material", "materialId", "name"});
                Mtl* sub = materialRef(e.at("material"));
                if (sub == m)
                    e.at("material").fail("a material cannot hold itself");
                mm->SetSubMtlAndName(int(i), sub, e.has("name") ? MSTR(e.at("name").wstr()) : MSTR());
                int id = e.has("materialId") ? e.at("materialId").nonNegative() : int(i);
                if (!used.insert(id).second)
                    e.at("materialId").fail("material id " + std::to_string(id) + " is used twice");
                mm->blocks[0]->Slot(3)->values[i].f = float(id);
            }
        }
    } else if (auto* x = dynamic_cast<XRefMaterial*>(m)) {
        v.members({"id", "type", "name", "source", "file"});
        x->source = materialRef(v.at("source"));
        if (x->source == m)
            v.at("source").fail("an XRef material cannot be its own source");
    } else if (auto* dx = dynamic_cast<DxMaterial*>(m)) {
        v.members({"id", "type", "name", "effectFile", "blocks"});
        dx->effectFile = v.at("effectFile").wstr();
        if (v.has("blocks"))
            blocks(dx->blocks, v.at("blocks"));
    } else {
        v.members({"id", "type", "class", "name", "subMaterials", "maps", "ambient", "diffuse", "specular", "blocks"});
        if (v.has("blocks"))
            blocks(m->blocks, v.at("blocks"));
        if (v.has("subMaterials"))
            for (const Val& e : v.at("subMaterials").items())
                m->subMtls.push_back(materialRef(e));
        if (v.has("maps"))
            for (const Val& e : v.at("maps").items())
                m->maps.push_back(textureRef(e));
        if (v.has("ambient"))
            m->ambient = v.at("ambient").color();
        if (v.has("diffuse"))
            m->diffuse = v.at("diffuse").color();
        if (v.has("specular"))
            m->specular = v.at("specular").color();
    }
    if (v.has("name"))
        m->SetName(v.at("name").wstr());
}

// ------------------------------------------------------------ objects

// An index into a list of `limit` items.
int listIndex(const Val& x, std::size_t limit, const char* what)
{
    int i = x.nonNegative();
    if (std::size_t(i) >= limit)
        x.fail(std::string("index ") + std::to_string(i) + " is past the " + what + " (" + std::to_string(limit) + ")");
    return i;
}

// The material ids (0 to 65535) and smoothing group words of a mesh's
// faces, one per face, the same for triangle and polygon meshes.
template <typename FaceT, typename SetMatID>
void faceWords(const Val& v, std::vector<FaceT>& faces, SetMatID setMatID)
{
    if (v.has("materialIds")) {
        Val ids = v.at("materialIds");
        if (ids.size() != faces.size())
            ids.fail("expected one material id per face (" + std::to_string(faces.size()) + ")");
        for (std::size_t i = 0; i < faces.size(); ++i) {
            int id = ids[i].nonNegative();
            if (id > 0xFFFF)
                ids[i].fail("a material id is 0 to 65535");
            setMatID(faces[i], MtlID(id));
        }
    }
    if (v.has("smoothingGroups")) {
        Val g = v.at("smoothingGroups");
        if (g.size() != faces.size())
            g.fail("expected one smoothing group word per face (" + std::to_string(faces.size()) + ")");
        for (std::size_t i = 0; i < faces.size(); ++i)
            faces[i].smGroup = DWORD(unsigned(g[i].integer()));
    }
}

void Loader::mesh(Mesh& m, const Val& v)
{
    v.members({"vertices", "faces", "materialIds", "smoothingGroups", "maps", "normals"});
    Val verts = v.at("vertices");
    m.setNumVerts(int(verts.size()));
    for (std::size_t i = 0; i < verts.size(); ++i)
        m.verts[i] = verts[i].point3();
    Val faces = v.at("faces");
    m.setNumFaces(int(faces.size()));
    for (std::size_t i = 0; i < faces.size(); ++i) {
        Val f = faces[i];
        if (f.size() != 3)
            f.fail("a triangle face has 3 vertex indices");
        m.faces[i].setVerts(listIndex(f[0], verts.size(), "vertices"), listIndex(f[1], verts.size(), "vertices"),
                            listIndex(f[2], verts.size(), "vertices"));
        m.faces[i].setEdgeVisFlags(1, 1, 1);
    }
    faceWords(v, m.faces, [](Face& f, MtlID id) { f.setMatID(id); });
    if (v.has("maps")) {
        for (const Val& mp : v.at("maps").items()) {
            mp.members({"channel", "vertices", "faces"});
            int c = mp.at("channel").integer();
            if (c < -NUM_HIDDENMAPS || c >= MAX_MESHMAPS)
                mp.at("channel").fail("a map channel is -2 to 99");
            if (m.mapSupport(c))
                mp.at("channel").fail("map channel " + std::to_string(c) + " is given twice");
            m.setMapSupport(c, 1);
            MeshMap& map = m.Map(c);
            Val tv = mp.at("vertices");
            map.setNumVerts(int(tv.size()));
            for (std::size_t i = 0; i < tv.size(); ++i)
                map.tv[i] = tv[i].mapPoint();
            Val tf = mp.at("faces");
            if (tf.size() != faces.size())
                tf.fail("a map has one face per mesh face (" + std::to_string(faces.size()) + ")");
            map.setNumFaces(int(tf.size()));
            for (std::size_t i = 0; i < tf.size(); ++i) {
                if (tf[i].size() != 3)
                    tf[i].fail("a map face has 3 indices");
                map.tf[i].setTVerts(listIndex(tf[i][0], tv.size(), "map vertices"),
                                    listIndex(tf[i][1], tv.size(), "map vertices"),
                                    listIndex(tf[i][2], tv.size(), "map vertices"));
            }
        }
    }
    if (v.has("normals")) {
        Val nv = v.at("normals");
        nv.members({"normals", "faces"});
        m.SpecifyNormals();
        MeshNormalSpec* normalSet = m.GetSpecifiedNormals();
        Val list = nv.at("normals");
        normalSet->SetNumNormals(int(list.size()));
        for (std::size_t i = 0; i < list.size(); ++i) {
            normalSet->Normal(int(i)) = list[i].point3();
            normalSet->SetNormalExplicit(int(i), true);
        }
        Val nf = nv.at("faces");
        if (nf.size() != faces.size())
            nf.fail("expected one normal face per mesh face (" + std::to_string(faces.size()) + ")");
        normalSet->SetNumFaces(int(nf.size()));
        for (std::size_t i = 0; i < nf.size(); ++i) {
            if (nf[i].size() != 3)
                nf[i].fail("a normal face has 3 indices");
            for (int c = 0; c < 3; ++c) {
                normalSet->Face(int(i)).SetNormalID(c, listIndex(nf[i][std::size_t(c)], list.size(), "normals"));
                normalSet->Face(int(i)).SetSpecified(c);
            }
        }
        normalSet->SetFlag(MESH_NORMAL_NORMALS_BUILT);
    }
}

void Loader::poly(MNMesh& m, const Val& v)
{
    v.members({"vertices", "faces", "materialIds", "smoothingGroups", "maps", "normals"});
    Val verts = v.at("vertices");
    m.setNumVerts(int(verts.size()));
    for (std::size_t i = 0; i < verts.size(); ++i)
        m.v[i].p = verts[i].point3();
    Val faces = v.at("faces");
    auto indices = [](const Val& f, std::size_t limit, const char* what, std::size_t degree) {
        if (degree == 0 && f.size() < 3)
            f.fail("a polygon has 3 or more corners");
        if (degree != 0 && f.size() != degree)
            f.fail("expected " + std::to_string(degree) + " indices, one per polygon corner");
        std::vector<int> out;
        for (const Val& x : f.items())
            out.push_back(listIndex(x, limit, what));
        return out;
    };
    m.setNumFaces(int(faces.size()));
    for (std::size_t i = 0; i < faces.size(); ++i) {
        std::vector<int> vs = indices(faces[i], verts.size(), "vertices", 0);
        m.f[i].MakePoly(int(vs.size()), vs.data());
    }
    faceWords(v, m.f, [](MNFace& f, MtlID id) { f.material = id; });
    if (v.has("maps")) {
        for (const Val& mp : v.at("maps").items()) {
            mp.members({"channel", "vertices", "faces"});
            int c = mp.at("channel").integer();
            if (c < -NUM_HIDDENMAPS || c >= MAX_MESHMAPS)
                mp.at("channel").fail("a map channel is -2 to 99");
            if (c >= m.MNum())
                m.SetMapNum(c + 1);
            MNMap* map = m.M(c);
            if (!map->GetFlag(MN_DEAD))
                mp.at("channel").fail("map channel " + std::to_string(c) + " is given twice");
            map->SetFlag(MN_DEAD, false);
            Val tv = mp.at("vertices");
            map->setNumVerts(int(tv.size()));
            for (std::size_t i = 0; i < tv.size(); ++i)
                map->v[i] = tv[i].mapPoint();
            Val tf = mp.at("faces");
            if (tf.size() != faces.size())
                tf.fail("a map has one face per polygon (" + std::to_string(faces.size()) + ")");
            map->setNumFaces(int(tf.size()));
            for (std::size_t i = 0; i < tf.size(); ++i) {
                std::vector<int> ts = indices(tf[i], tv.size(), "map vertices", std::size_t(m.f[i].deg));
                map->f[i].MakePoly(int(ts.size()), ts.data());
            }
        }
    }
    if (v.has("normals")) {
        Val nv = v.at("normals");
        nv.members({"normals", "faces"});
        m.SpecifyNormals();
        MNNormalSpec* normalSet = m.GetSpecifiedNormals();
        Val list = nv.at("normals");
        normalSet->SetNumNormals(int(list.size()));
        for (std::size_t i = 0; i < list.size(); ++i)
            normalSet->Normal(int(i)) = list[i].point3();
        Val nf = nv.at("faces");
        if (nf.size() != faces.size())
            nf.fail("expected one normal face per polygon (" + std::to_string(faces.size()) + ")");
        normalSet->SetNumFaces(int(nf.size()));
        for (std::size_t i = 0; i < nf.size(); ++i) {
            std::vector<int> ns = indices(nf[i], list.size(), "normals", std::size_t(m.f[i].deg));
            normalSet->Face(int(i)).SetDegree(int(ns.size()));
            for (std::size_t c = 0; c < ns.size(); ++c) {
                normalSet->Face(int(i)).SetNormalID(int(c), ns[c]);
                normalSet->Face(int(i)).SetSpecified(int(c));
            }
        }
        normalSet->SetFlag(MESH_NORMAL_NORMALS_BUILT);
    }
}

Object* Loader::makeObject(const Val& v)
{
    v.requireObject();
    int type = v.at("type").word(
        {"mesh", "poly", "primitive", "spline", "camera", "light", "helper", "bone", "xref", "derived", "generic"});
    Object* o = nullptr;
    switch (type) {
    case 0: o = scene_.create<TriObject>(); break;
    case 1: o = scene_.create<PolyObject>(); break;
    case 2: {
        // A class id gives a primitive without a parameter list here (the
        // extended primitives, stairs and the like): only its mesh.
        if (v.at("class").isArray()) {
            o = scene_.create<ParametricObject>(v.at("class").classId(), u"Primitive");
            break;
        }
        const PrimitiveType* p = findPrimitive(v.at("class").str());
        if (!p)
            v.at("class").fail("unknown primitive \"" + v.at("class").str() + "\"");
        o = scene_.create<ParametricObject>(p->cid, utf8ToUtf16(p->name));
        break;
    }
    case 3: {
        Class_ID cid = SPLINESHAPE_CLASS_ID;
        if (v.has("class") && v.at("class").isArray()) {
            const Class_ID id = v.at("class").classId();
            cid = id;
        } else if (v.has("class") && v.at("class").word({"editableSpline", "line"}) == 1) {
            cid = LINE_CLASS_ID;
        }
        o = scene_.create<SplineShape>(cid);
        break;
    }
    case 4: {
        int kind = v.has("kind") ? v.at("kind").word({"free", "target"}) : 0;
        o = scene_.create<GenCamera>(kind == 1 ? LOOKAT_CAM_CLASS_ID : SIMPLE_CAM_CLASS_ID);
        break;
    }
    case 5: {
        int kind = v.at("kind").word({"omni", "targetSpot", "freeSpot", "freeDirect", "targetDirect", "skylight"});
        static const Class_ID ids[] = {OMNI_LIGHT_CLASS_ID, SPOT_LIGHT_CLASS_ID, FSPOT_LIGHT_CLASS_ID,
                                       DIR_LIGHT_CLASS_ID, TDIR_LIGHT_CLASS_ID};
        if (kind == 5)
            o = scene_.create<SkyLight>();
        else
            o = scene_.create<GenLight>(ids[kind]);
        break;
    }
    case 6: {
        if (v.has("kind") && v.has("class"))
            v.at("class").fail("a helper has a kind or a class, not both");
        if (v.has("class")) {
            o = scene_.create<HelperObject>(v.at("class").classId());
            break;
        }
        int kind = v.has("kind") ? v.at("kind").word({"dummy", "point"}) : 0;
        o = scene_.create<HelperObject>(kind == 1 ? POINTHELP_CLASS_ID : DUMMY_CLASS_ID);
        break;
    }
    case 7: o = scene_.create<BoneObject>(); break;
    case 8: o = scene_.create<XRefObject>(); break;
    case 9: o = scene_.create<IDerivedObject>(); break;
    default: {
        v.members({"id", "type", "superClass", "class"});
        int sid = v.at("superClass").integer();
        // These super classes promise an object interface (derived object,
        // camera, light, shape) the generic object does not have.
        for (SClass_ID typed : {GEN_DERIVOB_CLASS_ID, DERIVOB_CLASS_ID, WSM_DERIVOB_CLASS_ID, CAMERA_CLASS_ID,
                                LIGHT_CLASS_ID, SHAPE_CLASS_ID})
            if (SClass_ID(sid) == typed)
                v.at("superClass").fail("objects of this super class have their own type here");
        const Class_ID cid = v.at("class").classId();
        if (SClass_ID(sid) == MATERIAL_CLASS_ID && cid == XREFMATERIAL_CLASS_ID)
            v.at("class").fail("an XRef material cannot be a node's object here");
        o = scene_.create<GenericObject>(SClass_ID(sid), cid);
        break;
    }
    }
    uniqueId(objects_, v.at("id"), o);
    return o;
}

const ParamSpec kCameraParams[] = {
    {"fov", 0, TYPE_FLOAT, 0.785398f}, {"targetDistance", 1, TYPE_FLOAT, 160.0f},
    {"near", 2, TYPE_FLOAT, 1.0f},     {"far", 3, TYPE_FLOAT, 1000.0f},
    {"envNear", 4, TYPE_FLOAT, 0.0f},  {"envFar", 5, TYPE_FLOAT, 1000.0f},
};

// The multi-pass effects' blocks (block 0, by ParamID).
const ParamSpec kMotionBlurParams[] = {
    {"displayPasses", 0, TYPE_BOOL, 1.0f},       {"totalPasses", 1, TYPE_INT, 12.0f},
    {"duration", 2, TYPE_FLOAT, 1.0f},           {"bias", 3, TYPE_FLOAT, 0.5f},
    {"normalizedWeights", 4, TYPE_BOOL, 1.0f},   {"ditherStrength", 5, TYPE_FLOAT, 0.4f},
    {"tileSize", 6, TYPE_INT, 32.0f},            {"disableFiltering", 7, TYPE_BOOL, 0.0f},
    {"disableAntialiasing", 8, TYPE_BOOL, 0.0f},
};

const ParamSpec kDepthOfFieldParams[] = {
    {"useTargetDistance", 0, TYPE_BOOL, 1.0f},   {"focalDepth", 1, TYPE_FLOAT, 100.0f},
    {"displayPasses", 2, TYPE_BOOL, 1.0f},       {"totalPasses", 3, TYPE_INT, 12.0f},
    {"sampleRadius", 4, TYPE_FLOAT, 1.0f},       {"sampleBias", 5, TYPE_FLOAT, 0.5f},
    {"normalizedWeights", 6, TYPE_BOOL, 1.0f},   {"ditherStrength", 7, TYPE_FLOAT, 0.4f},
    {"tileSize", 8, TYPE_INT, 32.0f},            {"disableFiltering", 9, TYPE_BOOL, 0.0f},
    {"disableAntialiasing", 10, TYPE_BOOL, 0.0f}, {"useOriginalLocation", 11, TYPE_BOOL, 0.0f},
};

const ParamSpec kLightParams[] = {
    {"color", 0, TYPE_RGBA, 1.0f},           {"intensity", 1, TYPE_FLOAT, 1.0f},
    {"contrast", 2, TYPE_FLOAT, 0.0f},       {"diffuseSoften", 3, TYPE_FLOAT, 0.0f},
    {"hotspot", 4, TYPE_FLOAT, 43.0f},       {"falloff", 5, TYPE_FLOAT, 45.0f},
    {"aspect", 6, TYPE_FLOAT, 1.0f},         {"nearAttenuationStart", 7, TYPE_FLOAT, 0.0f},
    {"spotDecay", 8, TYPE_INT, 0.0f},        {"nearAttenuationEnd", 9, TYPE_FLOAT, 40.0f},
    {"farAttenuationStart", 10, TYPE_FLOAT, 80.0f}, {"omniDecay", 11, TYPE_INT, 0.0f},
    {"farAttenuationEnd", 12, TYPE_FLOAT, 200.0f},  {"decayRadius", 13, TYPE_FLOAT, 40.0f},
    {"useShadowProjection", 14, TYPE_INT, 0.0f},
};

// The names the host gives these parameters as sub-animations, by index.
const char16_t* const kCameraTrackNames[] = {u"FOV", u"Target Distance", u"Near Clip", u"Far Clip",
                                             u"Environment Near Range", u"Environment Far Range"};
const char16_t* const kLightTrackNames[] = {
    u"Color",         u"Multiplier",    u"Contrast",      u"Diffuse Soften",        u"Hotspot",
    u"Falloff",       u"Aspect Ratio",  u"Near Atten Start", u"Decay",              u"Near Atten End",
    u"Far Atten Start", u"Decay",       u"Far Atten End", u"Decay Start",           u"Shadow Projection",
};
static_assert(std::size(kCameraTrackNames) == std::size(kCameraParams));
static_assert(std::size(kLightTrackNames) == std::size(kLightParams));

const ParamSpec kSkylightParams[] = {
    {"color", 0, TYPE_RGBA, 1.0f},       {"colorMapAmount", 1, TYPE_FLOAT, 1.0f},
    {"colorMap", 2, TYPE_TEXMAP, 0.0f},  {"colorMapOn", 3, TYPE_BOOL, 1.0f},
    {"raysPerSample", 4, TYPE_INT, 20.0f}, {"mode", 7, TYPE_INT, 0.0f},
    {"multiplier", 10, TYPE_FLOAT, 1.0f}, {"rayBias", 11, TYPE_FLOAT, 0.005f},
    {"castShadows", 12, TYPE_BOOL, 0.0f}, {"intensityOn", 13, TYPE_BOOL, 1.0f},
};

Kind kindOf(ParamType2 t)
{
    return t == TYPE_RGBA || t == TYPE_COLOR || t == TYPE_FRGBA ? Kind::Color
           : t == TYPE_POINT3                                  ? Kind::Point3
           : t == TYPE_POINT4                                  ? Kind::Point4
                                                               : Kind::Float;
}

CtrlValue defaultOf(const ParamSpec& p)
{
    CtrlValue v;
    v.f = p.value;
    v.p = Point3(p.value, p.value, p.value);
    v.p4 = Point4(v.p, 1.0f);
    return v;
}

void Loader::fillObject(Object* o, const Val& v)
{
    if (auto* t = dynamic_cast<TriObject*>(o)) {
        v.members({"id", "type", "mesh"});
        mesh(t->mesh, v.at("mesh"));
    } else if (auto* p = dynamic_cast<PolyObject*>(o)) {
        v.members({"id", "type", "mesh"});
        poly(p->mm, v.at("mesh"));
    } else if (auto* pr = dynamic_cast<ParametricObject*>(o)) {
        v.members({"id", "type", "class", "parameters", "mesh"});
        if (v.at("class").isArray()) {
            if (v.has("parameters"))
                v.at("parameters").fail("a primitive given by its class id has no parameters here");
            if (!v.has("mesh"))
                v.fail("a primitive given by its class id needs \"mesh\"");
            mesh(pr->mesh, v.at("mesh"));
            return;
        }
        const PrimitiveType* type = findPrimitive(v.at("class").str());
        std::map<std::string, Val> given;
        if (v.has("parameters")) {
            Val ps = v.at("parameters");
            ps.requireObject();
            for (auto it = ps.raw().begin(); it != ps.raw().end(); ++it) {
                bool known = false;
                for (const ParamSpec& s : type->params)
                    known = known || it.key() == s.name;
                Val pv(*it, ps.path() + "/" + escapePointer(it.key()), file_);
                if (!known)
                    pv.fail("primitive \"" + std::string(type->name) + "\" has no parameter \"" + it.key() + "\"");
                given.emplace(it.key(), pv);
            }
        }
        auto fill = [&](ParamSlot& slot, const ParamSpec& s) {
            slot.internalName = utf8ToUtf16(s.name);
            slot.values.assign(1, defaultOf(s));
            slot.controllers.assign(1, nullptr);
            auto g = given.find(s.name);
            if (g != given.end())
                param(slot, g->second, kindOf(s.type));
        };
        if (type->block2) {
            pr->pblock2 = scene_.create<IParamBlock2>(BlockID(0));
            for (const ParamSpec& s : type->params)
                fill(pr->pblock2->AddParam(ParamID(s.index), s.type, utf8ToUtf16(s.name)), s);
        } else {
            pr->pblock = scene_.create<IParamBlock>();
            int count = 0;
            for (const ParamSpec& s : type->params)
                count = std::max(count, s.index + 1);
            for (int i = 0; i < count; ++i)
                pr->pblock->AddParam(TYPE_INT, CtrlValue());
            for (const ParamSpec& s : type->params) {
                ParamSlot& slot = *pr->pblock->Slot(s.index);
                slot.type = s.type;
                fill(slot, s);
            }
        }
        if (v.has("mesh"))
            mesh(pr->mesh, v.at("mesh"));
        else if (!buildPrimitiveMesh(*pr, pr->mesh))
            v.fail("primitive \"" + std::string(type->name) + "\" has no mesh of its own here: give \"mesh\"");
    } else if (auto* s = dynamic_cast<SplineShape*>(o)) {
        v.members({"id", "type", "class", "splines"});
        for (const Val& sp : v.at("splines").items()) {
            sp.members({"closed", "knots"});
            Spline3D* spline = s->shape.NewSpline();
            if (sp.has("closed"))
                spline->SetClosed(sp.at("closed").boolean());
            for (const Val& k : sp.at("knots").items()) {
                k.members({"type", "point", "in", "out"});
                SplineKnot knot;
                knot.ktype = k.has("type") ? k.at("type").word({"auto", "corner", "bezier", "bezierCorner"}) : KTYPE_CORNER;
                knot.point = k.at("point").point3();
                knot.inVec = k.has("in") ? k.at("in").point3() : knot.point;
                knot.outVec = k.has("out") ? k.at("out").point3() : knot.point;
                spline->AddKnot(knot);
            }
        }
    } else if (auto* c = dynamic_cast<GenCamera*>(o)) {
        v.members({"id", "type", "kind", "fov", "targetDistance", "near", "far", "envNear", "envFar", "ortho",
                   "fovType", "manualClip", "multiPass"});
        c->pblock = scene_.create<IParamBlock>();
        for (const ParamSpec& p : kCameraParams) {
            c->pblock->AddParam(p.type, defaultOf(p), kCameraTrackNames[p.index]);
            if (v.has(p.name))
                param(*c->pblock->Slot(p.index), v.at(p.name), Kind::Float);
        }
        if (v.has("ortho"))
            c->SetOrtho(v.at("ortho").boolean());
        if (v.has("fovType"))
            c->SetFOVType(v.at("fovType").word({"width", "height", "diagonal"}));
        if (v.has("manualClip"))
            c->SetManualClip(v.at("manualClip").boolean());
        if (v.has("multiPass")) {
            Val mp = v.at("multiPass");
            int e = mp.at("effect").word({"motionBlur", "depthOfField"});
            std::vector<std::string> allowed{"enabled", "effect"};
            std::span<const ParamSpec> specs = e == 0 ? std::span<const ParamSpec>(kMotionBlurParams)
                                                      : std::span<const ParamSpec>(kDepthOfFieldParams);
            for (const ParamSpec& p : specs)
                allowed.push_back(p.name);
            mp.members(allowed);
            c->multiPassEnabled = mp.has("enabled") && mp.at("enabled").boolean();
            c->effect = scene_.create<IMultiPassCameraEffect>(e == 0 ? MOTION_BLUR_CLASS_ID : DEPTH_OF_FIELD_CLASS_ID);
            c->effect->pblock = scene_.create<IParamBlock2>(BlockID(0));
            for (const ParamSpec& p : specs) {
                ParamSlot& slot = c->effect->pblock->AddParam(ParamID(p.index), p.type, utf8ToUtf16(p.name));
                slot.values.assign(1, defaultOf(p));
                slot.controllers.assign(1, nullptr);
                if (mp.has(p.name))
                    param(slot, mp.at(p.name), kindOf(p.type));
            }
        }
    } else if (auto* l = dynamic_cast<GenLight*>(o)) {
        v.members({"id", "type", "kind", "color", "intensity", "contrast", "diffuseSoften", "hotspot", "falloff",
                   "aspect", "nearAttenuationStart", "nearAttenuationEnd", "farAttenuationStart",
                   "farAttenuationEnd", "decayRadius", "useShadowProjection", "decay", "on", "overshoot",
                   "affectSpecular", "affectDiffuse", "useNearAttenuation", "useFarAttenuation",
                   "targetDistance", "spotShape", "projectorMap", "castShadows", "shadowType", "shadowMapSize",
                   "exclusion", "shadowProjectionMap", "shadowColor", "shadowDensity", "lightAffectsShadow"});
        l->pblock = scene_.create<IParamBlock>();
        for (const ParamSpec& p : kLightParams) {
            l->pblock->AddParam(p.type, defaultOf(p), kLightTrackNames[p.index]);
            if (v.has(p.name))
                param(*l->pblock->Slot(p.index), v.at(p.name), kindOf(p.type));
        }
        if (v.has("decay")) {
            l->decayType = v.at("decay").word({"none", "inverse", "inverseSquare"});
            l->pblock->Slot(8)->values[0].f = float(l->decayType);
            l->pblock->Slot(11)->values[0].f = float(l->decayType);
        }
        for (int i = 0; i < 4; ++i)
            l->atten[i] = l->pblock->GetFloat(i == 0 ? 7 : i == 1 ? 9 : i == 2 ? 10 : 12);
        l->decayRadius = l->pblock->GetFloat(13);
        auto flag = [&](const char* key, BOOL& field) {
            if (v.has(key))
                field = v.at(key).boolean() ? 1 : 0;
        };
        if (v.has("on"))
            l->SetUseLight(v.at("on").boolean());
        flag("overshoot", l->overshoot);
        flag("affectSpecular", l->affectSpecular);
        flag("affectDiffuse", l->affectDiffuse);
        flag("useNearAttenuation", l->useAttenNear);
        flag("useFarAttenuation", l->useAttenFar);
        flag("lightAffectsShadow", l->lightAffectsShadow);
        if (v.has("targetDistance"))
            l->targetDistance = v.at("targetDistance").f();
        if (v.has("spotShape"))
            l->spotShape = v.at("spotShape").word({"circle", "rectangle"});
        if (v.has("projectorMap")) {
            l->projMap = textureRef(v.at("projectorMap"));
            l->projector = l->projMap ? 1 : 0;
        }
        if (v.has("castShadows"))
            l->castShadows = v.at("castShadows").boolean() ? 1 : 0;
        if (v.has("shadowType"))
            l->shadowType = v.at("shadowType").word({"map", "raytrace"});
        l->shadowGenerator = scene_.create<ShadowType>();
        if (v.has("shadowMapSize"))
            l->shadowGenerator->mapSize = v.at("shadowMapSize").nonNegative();
        if (v.has("shadowProjectionMap"))
            l->shadowProjMap = textureRef(v.at("shadowProjectionMap"));
        if (v.has("shadowColor"))
            l->shadowColor = v.at("shadowColor").point3();
        if (v.has("shadowDensity"))
            l->shadowDensity = v.at("shadowDensity").f();
        if (v.has("exclusion")) {
            Val ex = v.at("exclusion");
            ex.members({"mode", "illumination", "shadows", "nodes"});
            ExclList& list = l->exclusion;
            if (ex.has("mode") && ex.at("mode").word({"exclude", "include"}) == 1)
                list.SetFlag(NT_INCLUDE);
            if (!ex.has("illumination") || ex.at("illumination").boolean())
                list.SetFlag(NT_AFFECTILLUM);
            if (!ex.has("shadows") || ex.at("shadows").boolean())
                list.SetFlag(NT_AFFECTSHADOWCAST);
            Val nodes = ex.at("nodes");
            list.nodes.assign(nodes.size(), nullptr);
            for (std::size_t i = 0; i < nodes.size(); ++i)
                nodeRef(nodes[i], [&list, i](INode* n) { list.nodes[i] = n; });
        }
    } else if (auto* sky = dynamic_cast<SkyLight*>(o)) {
        v.members({"id", "type", "kind", "color", "colorMapAmount", "colorMap", "colorMapOn", "raysPerSample", "mode",
                   "multiplier", "rayBias", "castShadows", "intensityOn", "on"});
        sky->pblock2 = scene_.create<IParamBlock2>(BlockID(0));
        for (const ParamSpec& p : kSkylightParams) {
            ParamSlot& slot = sky->pblock2->AddParam(ParamID(p.index), p.type, utf8ToUtf16(p.name));
            if (p.type == TYPE_TEXMAP) {
                slot.refs.assign(1, v.has(p.name) ? textureRef(v.at(p.name)) : nullptr);
                continue;
            }
            slot.values.assign(1, defaultOf(p));
            slot.controllers.assign(1, nullptr);
            if (v.has(p.name))
                param(slot, v.at(p.name), kindOf(p.type));
        }
        if (v.has("on"))
            sky->SetUseLight(v.at("on").boolean());
    } else if (dynamic_cast<HelperObject*>(o)) {
        v.members({"id", "type", "kind", "class"});
    } else if (dynamic_cast<BoneObject*>(o)) {
        v.members({"id", "type"});
    } else if (auto* x = dynamic_cast<XRefObject*>(o)) {
        v.members({"id", "type", "file", "source"});
        if (v.has("file"))
            x->fileName = v.at("file").wstr();
        x->source = objectRef(v.at("source"));
        if (x->source == o)
            v.at("source").fail("an XRef object cannot be its own source");
    } else if (auto* d = dynamic_cast<IDerivedObject*>(o)) {
        v.members({"id", "type", "superClass", "object", "modifiers"});
        if (v.has("superClass")) {
            int sid = v.at("superClass").integer();
            if (sid != int(GEN_DERIVOB_CLASS_ID) && sid != int(DERIVOB_CLASS_ID) && sid != int(WSM_DERIVOB_CLASS_ID))
                v.at("superClass").fail("a derived object's super class is 2, 3 or 4");
            d->SetSuperClassID(SClass_ID(sid));
        }
        Object* base = objectRef(v.at("object"));
        if (!base)
            v.at("object").fail("a derived object needs an object below it");
        for (Object* b = base; b; b = dynamic_cast<IDerivedObject*>(b) ? static_cast<IDerivedObject*>(b)->GetObjRef() : nullptr)
            if (b == o)
                v.at("object").fail("the modifier stack refers to itself");
        d->ReferenceObject(base);
        if (v.has("modifiers")) {
            Val mods = v.at("modifiers");
            for (std::size_t i = 0; i < mods.size(); ++i)
                d->AddModifier(modifier(mods[i]), nullptr, d->NumModifiers());
        }
    }
}

Modifier* Loader::modifier(const Val& v)
{
    v.requireObject();
    int type = v.at("type").word({"skin", "physique", "morpher", "generic"});
    if (type == 0) {
        v.members({"type", "node", "skinInitTM", "bones", "weights", "enabled"});
        auto* s = scene_.create<SkinModifier>();
        nodeRef(v.at("node"), [s](INode* n) { s->skinnedNode = n; });
        if (v.has("skinInitTM"))
            s->skinInitTM = v.at("skinInitTM").matrix();
        Val bones = v.at("bones");
        s->bones.resize(bones.size());
        for (std::size_t i = 0; i < bones.size(); ++i) {
            Val b = bones[i];
            b.members({"node", "initTM"});
            nodeRef(b.at("node"), [s, i](INode* n) { s->bones[i].node = n; });
            if (b.has("initTM"))
                s->bones[i].initTM = b.at("initTM").matrix();
        }
        if (v.has("weights")) {
            Val w = v.at("weights");
            s->weights.resize(w.size());
            for (std::size_t i = 0; i < w.size(); ++i)
                for (const Val& inf : w[i].items()) {
                    if (inf.size() != 2)
                        inf.fail("expected an influence [bone index, weight]");
                    int bone = inf[0].nonNegative();
                    if (std::size_t(bone) >= bones.size())
                        inf[0].fail("bone index " + std::to_string(bone) + " is past the bones (" +
                                    std::to_string(bones.size()) + ")");
                    s->weights[i].push_back({bone, inf[1].f()});
                }
        }
        if (v.has("enabled"))
            s->enabled = v.at("enabled").boolean();
        return s;
    }
    if (type == 1) {
        v.members({"type", "node", "initTMs", "vertices", "enabled"});
        auto* p = scene_.create<PhysiqueModifier>();
        nodeRef(v.at("node"), [p](INode* n) { p->skinnedNode = n; });
        if (v.has("initTMs"))
            for (const Val& e : v.at("initTMs").items()) {
                e.members({"node", "tm"});
                Matrix3 tm = e.at("tm").matrix();
                nodeRef(e.at("node"), [p, tm](INode* n) { p->initTMs[n] = tm; });
            }
        Val verts = v.at("vertices");
        p->vertices.resize(verts.size());
        for (std::size_t i = 0; i < verts.size(); ++i) {
            std::size_t n = verts[i].size();
            p->vertices[i].nodes.assign(n, nullptr);
            p->vertices[i].weights.assign(n, 0.0f);
            for (std::size_t k = 0; k < n; ++k) {
                Val inf = verts[i][k];
                if (inf.size() != 2)
                    inf.fail("expected an influence [node name, weight]");
                p->vertices[i].weights[k] = inf[1].f();
                nodeRef(inf[0], [p, i, k](INode* node) { p->vertices[i].nodes[k] = node; });
            }
        }
        if (v.has("enabled"))
            p->enabled = v.at("enabled").boolean();
        return p;
    }
    if (type == 2) {
        v.members({"type", "channels", "enabled"});
        auto* m = scene_.create<MorphR3>();
        Val chans = v.at("channels");
        m->chanBank.resize(chans.size());
        for (std::size_t i = 0; i < chans.size(); ++i) {
            Val c = chans[i];
            c.members({"name", "active", "target", "points", "weight"});
            morphChannel& ch = m->chanBank[i];
            if (c.has("name"))
                ch.mName = c.at("name").wstr();
            ch.mActive = !c.has("active") || c.at("active").boolean();
            if (c.has("target"))
                nodeRef(c.at("target"), [m, i](INode* n) { m->chanBank[i].mConnection = n; });
            if (c.has("points"))
                for (const Val& p : c.at("points").items())
                    ch.mPoints.push_back(p.point3());
            ch.mNumPoints = int(ch.mPoints.size());
            ch.mWeights.assign(ch.mPoints.size(), 1.0);
            ch.mSel.SetSize(ch.mNumPoints);
            ch.cblock = scene_.create<IParamBlock>();
            CtrlValue w;
            ch.cblock->AddParam(TYPE_FLOAT, w);
            if (c.has("weight"))
                param(*ch.cblock->Slot(0), c.at("weight"), Kind::Float);
        }
        if (v.has("enabled"))
            m->enabled = v.at("enabled").boolean();
        return m;
    }
    v.members({"type", "class", "enabled"});
    const Class_ID id = v.at("class").classId();
    struct GenericModifier : Modifier {
        explicit GenericModifier(Class_ID c) : cid(c) {}
        Class_ID ClassID() override { return cid; }
        Class_ID cid;
    };
    auto* g = scene_.create<GenericModifier>(id);
    if (v.has("enabled"))
        g->enabled = v.at("enabled").boolean();
    return g;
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
    std::vector<Pending> pending{Pending{top, topParent, topDepth}};
    INode* first = nullptr;
    while (!pending.empty()) {
    const Pending next = std::move(pending.back());
    pending.pop_back();
    const Val& v = next.v;
    INode* parent = next.parent;
    const int depth = next.depth;
    // Deeper chains than any scene has would only exhaust the stack of
    // whoever walks them.
    if (depth > 1000)
        v.fail("nodes are nested more than 1000 levels deep");
    v.members({"name", "object", "material", "wireColor", "selected", "hidden", "castShadows", "receiveShadows",
               "primaryVisibility", "secondaryVisibility", "userProperties", "target", "transform", "pivot",
               "children"});
    INode* n = scene_.create<INode>();
    n->SetName(v.at("name").wstr().c_str());
    std::string name = v.at("name").str();
    // A host allows one name on several nodes; only a reference to such a name is ambiguous.
    if (!nodesByName_.emplace(name, n).second)
        sharedNames_.insert(name);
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
    if (v.has("target"))
        nodeRef(v.at("target"), [n](INode* t) { n->SetTarget(t); });
    if (v.has("transform")) {
        Val t = v.at("transform");
        if (t.isObject() && t.has("matrix")) {
            t.members({"matrix"});
            n->SetTMController(scene_.createDefaultPRS());
            Matrix3 local = t.at("matrix").matrix();
            AffineParts parts;
            decomp_affine(local, &parts);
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
    if (first == nullptr)
        first = n;
    if (v.has("children")) {
        std::vector<Val> children = v.at("children").items();
        for (auto c = children.rbegin(); c != children.rend(); ++c)
            pending.push_back(Pending{std::move(*c), n, depth + 1});
    }
    }
    return first;
}

void Loader::checkCycles(const std::vector<std::pair<Texmap*, Val>>& texs,
                         const std::vector<std::pair<Mtl*, Val>>& mats, const std::vector<std::pair<Object*, Val>>& objs)
{
    // Depth-first search over "holds" edges; a grey node met again closes a
    // cycle.
    std::map<Animatable*, int> colour;
    std::map<Animatable*, const Val*> where;
    for (auto& [t, v] : texs)
        where[t] = &v;
    for (auto& [m, v] : mats)
        where[m] = &v;
    for (auto& [o, v] : objs)
        where[o] = &v;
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
            Animatable* a = frame.a;
            Animatable* next = frame.next[frame.at++];
            if (!next)
                continue;
            if (colour[next] == 1) {
                const Val* v = where.count(next) ? where[next] : where[a];
                v->fail("\"" + scene_.idOf(next) + "\" holds itself through its references (the host allows no cycles)");
            }
            if (colour[next] == 0) {
                colour[next] = 1;
                frames.push_back(Frame{next, edges(next), 0});
            }
        }
    };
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

void Loader::load(const json& doc)
{
    Val root(doc, "", file_);
    root.members({"format", "version", "scene", "textures", "materials", "objects", "nodes", "xrefScenes"});
    if (root.at("format").str() != kFormat)
        root.at("format").fail(std::string("expected \"") + kFormat + "\"");
    if (root.at("version").integer() != kVersion)
        root.at("version").fail("this host reads version " + std::to_string(kVersion));
    if (root.has("scene"))
        settings(root.at("scene"));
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
            xs.tree = scene_.create<INode>();
            xs.tree->SetRoot(true);
            xs.tree->SetName(u"XRef Scene Root");
            std::size_t index = scene_.root()->XRefScenes().size();
            scene_.root()->XRefScenes().push_back(xs);
            if (x.has("parent"))
                nodeRef(x.at("parent"), [this, index](INode* p) { scene_.root()->XRefScenes()[index].parent = p; });
            if (x.has("nodes"))
                for (const Val& n : x.at("nodes").items())
                    node(n, xs.tree);
        }
    }
    for (const Fixup& f : fixups_) {
        auto it = nodesByName_.find(f.name);
        if (it == nodesByName_.end())
            throw SceneFileError(file_, f.path, "no node named \"" + f.name + "\"");
        if (sharedNames_.count(f.name))
            throw SceneFileError(file_, f.path, "more than one node is named \"" + f.name +
                                                    "\" (references to nodes go by name)");
        f.apply(it->second);
    }
}

Object* Loader::object(const json& description)
{
    Val v(description, "", file_);
    Object* o = makeObject(v);
    fillObject(o, v);
    // Built, not read from a file: the dump names it.
    scene_.setId(o, std::string());
    return o;
}

// ---------------------------------------------------------------- dumping

json num(float f)
{
    // JSON has no numbers for these; map vertices read them back.
    if (std::isnan(f))
        return "nan";
    if (std::isinf(f))
        return f > 0 ? "inf" : "-inf";
    // The shortest text that reads back as the same float.
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, f);
    return json(std::stod(std::string(buf, r.ptr)));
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
    if (s.q.IsIdentity())
        return point(s.s);
    return json{{"factors", point(s.s)}, {"orientation", quat(s.q)}};
}

json matrix(const Matrix3& m)
{
    return json::array({point(m[0]), point(m[1]), point(m[2]), point(m[3])});
}

class Dumper {
public:
    explicit Dumper(Scene& s) : scene_(s) {}
    json dump();

private:
    Scene& scene_;
    std::vector<Texmap*> textures_;
    std::vector<Mtl*> materials_;
    std::vector<Object*> objects_;
    std::set<Animatable*> seen_;
    std::set<std::string> usedIds_;
    std::map<Animatable*, std::string> ids_;

    void collectTexture(Texmap* t);
    void collectMaterial(Mtl* m);
    void collectObject(Object* o);
    void collectNode(INode* n);
    // A texture or a material and all that it holds.
    void collectMaps(Texmap* texture, Mtl* material);
    json value(const CtrlValue& v, Kind k);
    json controller(Control* c);
    json param(ParamSlot& s, Kind k);
    json texture(Texmap* t);
    json blocksJson(const std::vector<IParamBlock2*>& list);
    json material(Mtl* m);
    json object(Object* o);
    json meshJson(Mesh& m);
    json polyJson(MNMesh& m);
    json modifier(Modifier* m);
    json node(INode* n);
    // A node's members, its children left empty.
    json nodeMembers(INode* n);
    json nodeName(INode* n) { return n ? json(utf16ToUtf8(n->GetName())) : json(); }
    json ref(Animatable* a) { return a ? json(ids_.at(a)) : json(); }
};

void Dumper::collectTexture(Texmap* t)
{
    collectMaps(t, nullptr);
}

void Dumper::collectMaterial(Mtl* m)
{
    collectMaps(nullptr, m);
}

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
        pending.insert(pending.end(), held.rbegin(), held.rend());
    }
}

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
            if (!entered.insert(o).second)
                continue;
            pending.emplace_back(o, true);
            if (auto* x = dynamic_cast<XRefObject*>(o))
                pending.emplace_back(x->source, false);
            if (auto* d = dynamic_cast<IDerivedObject*>(o))
                pending.emplace_back(d->GetObjRef(), false);
            continue;
        }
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
        collectObject(n->GetObjectRef());
        collectMaterial(n->GetMtl());
        for (int i = n->NumberOfChildren(); i-- > 0;)
            pending.push_back(n->GetChildNode(i));
    }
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
            if constexpr (!std::is_same_v<Key, IBezQuatKey>) {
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

json Dumper::controller(Control* c)
{
    json j;
    Class_ID cid = c->ClassID();
    Class_ID keyClass = cid;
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
        if (cid != keyClass)
            j["class"] = json::array({cid.PartA(), cid.PartB()});
        auto fn = [this](const CtrlValue& v, Kind k) { return value(v, k); };
        auto put = [&](auto* kc) {
            j["value"] = value(kc->Default(), t.kind);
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

json Dumper::param(ParamSlot& s, Kind k)
{
    if (!s.controllers.empty() && s.controllers[0])
        return controller(s.controllers[0]);
    CtrlValue v = s.values.empty() ? CtrlValue() : s.values[0];
    if (s.type == TYPE_BOOL)
        return json(v.f != 0);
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

json Dumper::meshJson(Mesh& m)
{
    json j;
    json verts = json::array(), faces = json::array(), ids = json::array(), groups = json::array();
    bool anyId = false, anyGroup = false;
    for (const Point3& p : m.verts)
        verts.push_back(point(p));
    for (const Face& f : m.faces) {
        faces.push_back(json::array({f.v[0], f.v[1], f.v[2]}));
        ids.push_back(f.getMatID());
        groups.push_back(f.smGroup);
        anyId = anyId || f.getMatID() != 0;
        anyGroup = anyGroup || f.smGroup != 0;
    }
    j["vertices"] = verts;
    j["faces"] = faces;
    if (anyId)
        j["materialIds"] = ids;
    if (anyGroup)
        j["smoothingGroups"] = groups;
    json maps = json::array();
    for (int c = -NUM_HIDDENMAPS; c < m.getNumMaps(); ++c) {
        if (!m.mapSupport(c))
            continue;
        MeshMap& mm = m.Map(c);
        json tv = json::array(), tf = json::array();
        for (const UVVert& p : mm.tv)
            tv.push_back(point(p));
        for (const TVFace& f : mm.tf)
            tf.push_back(json::array({f.t[0], f.t[1], f.t[2]}));
        maps.push_back({{"channel", c}, {"vertices", tv}, {"faces", tf}});
    }
    if (!maps.empty())
        j["maps"] = maps;
    if (MeshNormalSpec* n = m.GetSpecifiedNormals()) {
        json list = json::array(), nf = json::array();
        for (int i = 0; i < n->GetNumNormals(); ++i)
            list.push_back(point(n->Normal(i)));
        for (int i = 0; i < n->GetNumFaces(); ++i)
            nf.push_back(json::array({n->Face(i).id[0], n->Face(i).id[1], n->Face(i).id[2]}));
        j["normals"] = {{"normals", list}, {"faces", nf}};
    }
    return j;
}

json Dumper::polyJson(MNMesh& m)
{
    json j;
    json verts = json::array(), faces = json::array(), ids = json::array(), groups = json::array();
    bool anyId = false, anyGroup = false;
    for (const MNVert& p : m.v)
        verts.push_back(point(p.p));
    for (const MNFace& f : m.f) {
        faces.push_back(f.vtx);
        ids.push_back(f.material);
        groups.push_back(f.smGroup);
        anyId = anyId || f.material != 0;
        anyGroup = anyGroup || f.smGroup != 0;
    }
    j["vertices"] = verts;
    j["faces"] = faces;
    if (anyId)
        j["materialIds"] = ids;
    if (anyGroup)
        j["smoothingGroups"] = groups;
    json maps = json::array();
    for (int c = -NUM_HIDDENMAPS; c < m.MNum(); ++c) {
        MNMap* mm = m.M(c);
        if (!mm || mm->GetFlag(MN_DEAD))
            continue;
        json tv = json::array(), tf = json::array();
        for (const UVVert& p : mm->v)
            tv.push_back(point(p));
        for (const MNMapFace& f : mm->f)
            tf.push_back(f.tv);
        maps.push_back({{"channel", c}, {"vertices", tv}, {"faces", tf}});
    }
    if (!maps.empty())
        j["maps"] = maps;
    if (MNNormalSpec* n = m.GetSpecifiedNormals()) {
        json list = json::array(), nf = json::array();
        for (int i = 0; i < n->GetNumNormals(); ++i)
            list.push_back(point(n->Normal(i)));
        for (int i = 0; i < n->GetNumFaces(); ++i)
            nf.push_back(n->Face(i).id);
        j["normals"] = {{"normals", list}, {"faces", nf}};
    }
    return j;
}

json Dumper::modifier(Modifier* m)
{
    json j;
    if (auto* s = dynamic_cast<SkinModifier*>(m)) {
        j["type"] = "skin";
        j["node"] = nodeName(s->skinnedNode);
        j["skinInitTM"] = matrix(s->skinInitTM);
        json bones = json::array();
        for (auto& b : s->bones)
            bones.push_back({{"node", nodeName(b.node)}, {"initTM", matrix(b.initTM)}});
        j["bones"] = bones;
        json weights = json::array();
        for (auto& v : s->weights) {
            json inf = json::array();
            for (auto& w : v)
                inf.push_back(json::array({w.bone, num(w.weight)}));
            weights.push_back(inf);
        }
        j["weights"] = weights;
    } else if (auto* p = dynamic_cast<PhysiqueModifier*>(m)) {
        j["type"] = "physique";
        j["node"] = nodeName(p->skinnedNode);
        // Init transforms in node-name order, for a stable text.
        std::map<std::string, json> tms;
        for (auto& [n, tm] : p->initTMs)
            tms[n ? utf16ToUtf8(n->GetName()) : std::string()] = matrix(tm);
        json list = json::array();
        for (auto& [name, tm] : tms)
            list.push_back({{"node", name}, {"tm", tm}});
        j["initTMs"] = list;
        json verts = json::array();
        for (auto& v : p->vertices) {
            json inf = json::array();
            for (std::size_t k = 0; k < v.nodes.size(); ++k)
                inf.push_back(json::array({nodeName(v.nodes[k]), num(k < v.weights.size() ? v.weights[k] : 0.0f)}));
            verts.push_back(inf);
        }
        j["vertices"] = verts;
    } else if (auto* mr = dynamic_cast<MorphR3*>(m)) {
        j["type"] = "morpher";
        json chans = json::array();
        // Unused channels at the end of the bank (a new Morpher has 100) are left out.
        auto used = [](morphChannel& c) {
            return c.mActive || !c.mName.isNull() || c.mConnection || !c.mPoints.empty() ||
                   (c.cblock && (c.cblock->GetController(0) || c.cblock->GetFloat(0) != 0.0f));
        };
        std::size_t count = mr->chanBank.size();
        while (count > 0 && !used(mr->chanBank[count - 1]))
            --count;
        for (std::size_t i = 0; i < count; ++i) {
            morphChannel& c = mr->chanBank[i];
            json cj;
            cj["name"] = utf16ToUtf8(c.mName.str());
            cj["active"] = c.mActive;
            cj["target"] = nodeName(c.mConnection);
            json pts = json::array();
            for (const Point3& p : c.mPoints)
                pts.push_back(point(p));
            cj["points"] = pts;
            if (c.cblock)
                cj["weight"] = param(*c.cblock->Slot(0), Kind::Float);
            chans.push_back(cj);
        }
        j["channels"] = chans;
    } else {
        j["type"] = "generic";
        j["class"] = json::array({m->ClassID().PartA(), m->ClassID().PartB()});
    }
    j["enabled"] = m->IsEnabled() != 0;
    return j;
}

json Dumper::object(Object* o)
{
    json j;
    j["id"] = ids_.at(o);
    if (auto* t = dynamic_cast<TriObject*>(o)) {
        j["type"] = "mesh";
        j["mesh"] = meshJson(t->mesh);
    } else if (auto* p = dynamic_cast<PolyObject*>(o)) {
        j["type"] = "poly";
        j["mesh"] = polyJson(p->mm);
    } else if (auto* pr = dynamic_cast<ParametricObject*>(o)) {
        j["type"] = "primitive";
        const PrimitiveType* type = findPrimitive(pr->ClassID());
        if (type)
            j["class"] = type->name;
        else
            j["class"] = json::array({pr->ClassID().PartA(), pr->ClassID().PartB()});
        json params = json::object();
        if (type)
            for (const ParamSpec& s : type->params) {
                ParamSlot* slot = type->block2 ? pr->pblock2->Slot(ParamID(s.index)) : pr->pblock->Slot(s.index);
                if (slot)
                    params[s.name] = param(*slot, kindOf(s.type));
            }
        if (type)
            j["parameters"] = params;
        j["mesh"] = meshJson(pr->mesh);
    } else if (auto* s = dynamic_cast<SplineShape*>(o)) {
        j["type"] = "spline";
        if (s->ClassID() == LINE_CLASS_ID)
            j["class"] = "line";
        else if (s->ClassID() == SPLINESHAPE_CLASS_ID)
            j["class"] = "editableSpline";
        else
            j["class"] = json::array({s->ClassID().PartA(), s->ClassID().PartB()});
        json splines = json::array();
        static const char* const kinds[] = {"auto", "corner", "bezier", "bezierCorner"};
        for (const Spline3D& sp : s->shape.splines) {
            json knots = json::array();
            for (const SplineKnot& k : sp.knots)
                knots.push_back({{"type", kinds[k.ktype & 3]}, {"point", point(k.point)}, {"in", point(k.inVec)},
                                 {"out", point(k.outVec)}});
            splines.push_back({{"closed", sp.closed}, {"knots", knots}});
        }
        j["splines"] = splines;
    } else if (auto* c = dynamic_cast<GenCamera*>(o)) {
        j["type"] = "camera";
        j["kind"] = c->ClassID() == LOOKAT_CAM_CLASS_ID ? "target" : "free";
        for (const ParamSpec& p : kCameraParams)
            j[p.name] = param(*c->pblock->Slot(p.index), Kind::Float);
        j["ortho"] = c->ortho != 0;
        static const char* const fovTypes[] = {"width", "height", "diagonal"};
        j["fovType"] = fovTypes[c->fovType % 3];
        j["manualClip"] = c->manualClip != 0;
        if (c->effect) {
            bool blur = c->effect->ClassID() == MOTION_BLUR_CLASS_ID;
            json mp = {{"enabled", c->multiPassEnabled != 0}, {"effect", blur ? "motionBlur" : "depthOfField"}};
            if (c->effect->pblock)
                for (const ParamSpec& p : blur ? std::span<const ParamSpec>(kMotionBlurParams)
                                               : std::span<const ParamSpec>(kDepthOfFieldParams))
                    if (ParamSlot* slot = c->effect->pblock->Slot(ParamID(p.index)))
                        mp[p.name] = param(*slot, kindOf(p.type));
            j["multiPass"] = mp;
        }
    } else if (auto* l = dynamic_cast<GenLight*>(o)) {
        j["type"] = "light";
        static const char* const kinds[] = {"omni", "targetSpot", "freeDirect", "freeSpot", "targetDirect"};
        j["kind"] = kinds[(l->ClassID().PartA() - 0x1011) % 5];
        for (const ParamSpec& p : kLightParams)
            if (p.index != 8 && p.index != 11)
                j[p.name] = param(*l->pblock->Slot(p.index), kindOf(p.type));
        static const char* const decays[] = {"none", "inverse", "inverseSquare"};
        j["decay"] = decays[std::clamp(l->decayType, 0, 2)];
        j["on"] = l->useLight != 0;
        j["overshoot"] = l->overshoot != 0;
        j["affectSpecular"] = l->affectSpecular != 0;
        j["affectDiffuse"] = l->affectDiffuse != 0;
        j["useNearAttenuation"] = l->useAttenNear != 0;
        j["useFarAttenuation"] = l->useAttenFar != 0;
        j["lightAffectsShadow"] = l->lightAffectsShadow != 0;
        j["targetDistance"] = num(l->targetDistance);
        j["spotShape"] = l->spotShape ? "rectangle" : "circle";
        j["projectorMap"] = ref(l->projMap);
        j["castShadows"] = l->castShadows != 0;
        j["shadowType"] = l->shadowType ? "raytrace" : "map";
        j["shadowMapSize"] = l->shadowGenerator ? l->shadowGenerator->mapSize : 512;
        j["shadowProjectionMap"] = ref(l->shadowProjMap);
        j["shadowColor"] = point(l->shadowColor);
        j["shadowDensity"] = num(l->shadowDensity);
        json nodes = json::array();
        for (INode* n : l->exclusion.nodes)
            nodes.push_back(nodeName(n));
        j["exclusion"] = {{"mode", l->exclusion.TestFlag(NT_INCLUDE) ? "include" : "exclude"},
                          {"illumination", l->exclusion.TestFlag(NT_AFFECTILLUM) != 0},
                          {"shadows", l->exclusion.TestFlag(NT_AFFECTSHADOWCAST) != 0},
                          {"nodes", nodes}};
    } else if (auto* sky = dynamic_cast<SkyLight*>(o)) {
        j["type"] = "light";
        j["kind"] = "skylight";
        j["on"] = sky->useLight != 0;
        for (const ParamSpec& p : kSkylightParams) {
            ParamSlot* slot = sky->pblock2->Slot(ParamID(p.index));
            if (p.type == TYPE_TEXMAP)
                j[p.name] = ref(slot && !slot->refs.empty() ? slot->refs[0] : nullptr);
            else if (slot)
                j[p.name] = param(*slot, kindOf(p.type));
        }
    } else if (auto* h = dynamic_cast<HelperObject*>(o)) {
        j["type"] = "helper";
        if (h->ClassID() == POINTHELP_CLASS_ID)
            j["kind"] = "point";
        else if (h->ClassID() == DUMMY_CLASS_ID)
            j["kind"] = "dummy";
        else
            j["class"] = json::array({h->ClassID().PartA(), h->ClassID().PartB()});
    } else if (dynamic_cast<BoneObject*>(o)) {
        j["type"] = "bone";
    } else if (auto* x = dynamic_cast<XRefObject*>(o)) {
        j["type"] = "xref";
        j["file"] = utf16ToUtf8(x->fileName.str());
        j["source"] = ref(x->source);
    } else if (auto* d = dynamic_cast<IDerivedObject*>(o)) {
        j["type"] = "derived";
        if (d->SuperClassID() != GEN_DERIVOB_CLASS_ID)
            j["superClass"] = d->SuperClassID();
        j["object"] = ref(d->GetObjRef());
        json mods = json::array();
        for (int i = 0; i < d->NumModifiers(); ++i)
            mods.push_back(modifier(d->GetModifier(i)));
        j["modifiers"] = mods;
    } else if (auto* g = dynamic_cast<GenericObject*>(o)) {
        j["type"] = "generic";
        j["superClass"] = g->SuperClassID();
        j["class"] = json::array({g->ClassID().PartA(), g->ClassID().PartB()});
    } else {
        j["type"] = "unknown";
    }
    return j;
}

json Dumper::nodeMembers(INode* n)
{
    json j;
    j["name"] = utf16ToUtf8(n->GetName());
    j["object"] = ref(n->GetObjectRef());
    j["material"] = ref(n->GetMtl());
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
    j["children"] = json::array();
    return j;
}

json Dumper::node(INode* top)
{
    // Children are dumped from a list of their own, so a deep chain of nodes
    // takes no call per level.
    struct Frame {
        INode* n;
        json j;
        int next;
    };
    std::vector<Frame> frames;
    frames.push_back(Frame{top, nodeMembers(top), 0});
    while (true) {
        Frame& frame = frames.back();
        if (frame.next < frame.n->NumberOfChildren()) {
            INode* child = frame.n->GetChildNode(frame.next++);
            json members = nodeMembers(child);
            frames.push_back(Frame{child, std::move(members), 0});
            continue;
        }
        json done = std::move(frame.j);
        frames.pop_back();
        if (frames.empty())
            return done;
        frames.back().j["children"].push_back(std::move(done));
    }
}

json Dumper::dump()
{
    INode* root = scene_.root();
    for (int i = 0; i < root->NumberOfChildren(); ++i)
        collectNode(root->GetChildNode(i));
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
    usedIds_.erase(std::string());
    auto assign = [&](Animatable* a, const char* prefix) {
        std::string given = scene_.idOf(a);
        if (!given.empty() && !ids_.count(a)) {
            bool clash = false;
            for (auto& [other, id] : ids_)
                clash = clash || id == given;
            if (!clash) {
                ids_[a] = given;
                return;
            }
        }
        for (int i = 1;; ++i) {
            std::string id = prefix + std::to_string(i);
            if (!usedIds_.count(id)) {
                usedIds_.insert(id);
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

    json doc;
    doc["format"] = kFormat;
    doc["version"] = kVersion;
    json s;
    s["file"] = utf16ToUtf8(scene_.filePath.str());
    s["frameRate"] = scene_.frameRate;
    s["ticksPerFrame"] = scene_.ticksPerFrame;
    s["animationRange"] = json::array({scene_.animRange.Start(), scene_.animRange.End()});
    static const char* const units[] = {"inches", "feet", "miles", "millimeters", "centimeters", "meters", "kilometers"};
    s["unit"] = {{"type", units[std::clamp(scene_.unitType, 0, 6)]}, {"scale", num(scene_.unitScale)}};
    s["ambient"] = scene_.ambientControl ? controller(scene_.ambientControl) : point(scene_.ambient);
    s["pluginConfigDir"] = utf16ToUtf8(scene_.pluginConfigDir.str());
    json paths = json::array();
    for (const MSTR& p : scene_.bitmapPaths)
        paths.push_back(utf16ToUtf8(p.str()));
    s["bitmapPaths"] = paths;
    doc["scene"] = s;
    json list = json::array();
    for (Texmap* t : textures_)
        list.push_back(texture(t));
    doc["textures"] = list;
    list = json::array();
    for (Mtl* m : materials_)
        list.push_back(material(m));
    doc["materials"] = list;
    list = json::array();
    for (Object* o : objects_)
        list.push_back(object(o));
    doc["objects"] = list;
    list = json::array();
    for (int i = 0; i < root->NumberOfChildren(); ++i)
        list.push_back(node(root->GetChildNode(i)));
    // Moved, not copied: a copy of a deep tree takes a call per level.
    doc["nodes"] = std::move(list);
    list = json::array();
    for (auto& x : root->XRefScenes()) {
        json xj;
        xj["file"] = utf16ToUtf8(x.file.str());
        xj["disabled"] = (x.flags & XREF_DISABLED) != 0;
        xj["parent"] = nodeName(x.parent);
        json nodes = json::array();
        if (x.tree)
            for (int i = 0; i < x.tree->NumberOfChildren(); ++i)
                nodes.push_back(node(x.tree->GetChildNode(i)));
        xj["nodes"] = std::move(nodes);
        list.push_back(std::move(xj));
    }
    doc["xrefScenes"] = std::move(list);
    return doc;
}

}  // namespace

void loadSceneText(const std::string& text, const std::string& name, Scene& scene)
{
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::parse_error& e) {
        std::string what = e.what();
        // Drop the library's "[json.exception.parse_error.101] " prefix.
        auto cut = what.find("] ");
        throw SceneFileError(name, "", "not valid JSON: " + (cut == std::string::npos ? what : what.substr(cut + 2)));
    }
    scene.clear();
    ScopedCurrentScene current(scene);
    try {
        Loader(scene, name).load(doc);
    } catch (...) {
        scene.clear();
        throw;
    }
}

void loadSceneFile(const std::string& fileName, Scene& scene)
{
    std::ifstream in(fileName, std::ios::binary);
    if (!in)
        throw SceneFileError(fileName, "", "cannot open the file");
    std::ostringstream text;
    text << in.rdbuf();
    loadSceneText(text.str(), fileName, scene);
}

namespace {

// Past this depth a value is written on one line: indentation would make a
// deep chain of nodes grow with the square of its depth.
constexpr int kIndentedDepth = 200;

// Two-space indentation with members in sorted order; arrays of plain
// values (points, indices) stay on one line so dumps read and diff well.
void print(const json& top, int topDepth, std::string& out)
{
    auto plain = [](const json& a) {
        for (const json& e : a)
            if (e.is_structured())
                return false;
        return true;
    };
    // What is left to write, last first: a value at a depth, or text. A list of its
    // own, so a deeply nested dump takes no call per level.
    struct Piece {
        const json* value;
        int depth;
        std::string text;
    };
    std::vector<Piece> pending;
    pending.push_back(Piece{&top, topDepth, std::string()});
    std::vector<Piece> parts;
    while (!pending.empty()) {
        Piece piece = std::move(pending.back());
        pending.pop_back();
        if (piece.value == nullptr) {
            out += piece.text;
            continue;
        }
        const json& j = *piece.value;
        const int depth = piece.depth;
        const bool oneLine = depth >= kIndentedDepth;
        const std::string newLine = oneLine ? "" : "\n";
        const std::string pad = oneLine ? "" : std::string(std::size_t(depth + 1) * 2, ' ');
        const std::string close = oneLine ? "" : std::string(std::size_t(depth) * 2, ' ');
        parts.clear();
        if (j.is_object()) {
            if (j.empty()) {
                out += "{}";
                continue;
            }
            out += "{" + newLine;
            bool first = true;
            for (auto it = j.begin(); it != j.end(); ++it) {
                parts.push_back(Piece{nullptr, 0, (first ? std::string() : "," + newLine) + pad + json(it.key()).dump() + ": "});
                first = false;
                parts.push_back(Piece{&*it, depth + 1, std::string()});
            }
            parts.push_back(Piece{nullptr, 0, newLine + close + "}"});
        } else if (j.is_array()) {
            if (j.empty() || plain(j)) {
                out += "[";
                for (std::size_t i = 0; i < j.size(); ++i)
                    out += (i ? ", " : "") + j[i].dump(-1, ' ', false, json::error_handler_t::replace);
                out += "]";
                continue;
            }
            out += "[" + newLine;
            for (std::size_t i = 0; i < j.size(); ++i) {
                parts.push_back(Piece{nullptr, 0, (i ? "," + newLine : std::string()) + pad});
                parts.push_back(Piece{&j[i], depth + 1, std::string()});
            }
            parts.push_back(Piece{nullptr, 0, newLine + close + "]"});
        } else {
            out += j.dump(-1, ' ', false, json::error_handler_t::replace);
            continue;
        }
        for (auto it = parts.rbegin(); it != parts.rend(); ++it)
            pending.push_back(std::move(*it));
    }
}

}  // namespace

std::string dumpScene(Scene& scene)
{
    std::string out;
    print(Dumper(scene).dump(), 0, out);
    return out + "\n";
}

Object* makeSceneObject(Scene& scene, const std::string& description)
{
    static const std::string kName = "<object description>";
    json j = json::parse(description, nullptr, false);
    if (j.is_discarded() || !j.is_object())
        throw SceneFileError(kName, "", "expected a JSON object");
    if (!j.contains("id"))
        j["id"] = "object";
    return Loader(scene, kName).object(j);
}

void dumpSceneFile(Scene& scene, const std::string& fileName)
{
    std::ofstream out(fileName, std::ios::binary);
    if (!out)
        throw std::runtime_error(fileName + ": cannot write the file");
    out << dumpScene(scene);
    if (!out)
        throw std::runtime_error(fileName + ": writing failed");
}
