// What the scene-file reading, loading and dumping share: the value reader,
// the value kinds, the tables of names both directions use, and the loader
// and dumper classes, whose work is spread over several files.
#pragma once

#include "host/sdk/Primitives.h"
#include "host/sdk/Scene.h"
#include "host/sdk/SceneFile.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace SceneFileInternal {

using json = nlohmann::json;

inline constexpr const char* kFormat = "vellanor-host-scene";
inline constexpr int kVersion = 1;

std::string escapePointer(const std::string& key);

// A JSON value with its place, for error messages.
class Val {
public:
    Val(const json& j, std::string path, const std::string& file) : j_(&j), path_(std::move(path)), file_(&file) {}

    const json& raw() const { return *j_; }
    const std::string& path() const { return path_; }
    [[noreturn]] void fail(const std::string& message) const { throw SceneFileError(*file_, path_, message); }
    [[noreturn]] void expected(const std::string& what) const;

    bool isObject() const { return j_->is_object(); }
    bool isArray() const { return j_->is_array(); }
    bool isNumber() const { return j_->is_number(); }
    bool isString() const { return j_->is_string(); }
    bool isNull() const { return j_->is_null(); }

    void requireObject() const;
    // Only these members may appear.
    void members(std::initializer_list<const char*> allowed) const;
    void members(const std::vector<std::string>& allowed) const;
    bool has(const char* key) const { return isObject() && j_->contains(key); }
    Val at(const char* key) const;
    std::size_t size() const;
    Val operator[](std::size_t i) const { return Val((*j_)[i], path_ + "/" + std::to_string(i), *file_); }
    std::vector<Val> items() const;

    double number() const;
    float f() const;
    int integer() const;
    int nonNegative() const;
    bool boolean() const;
    std::string str() const;
    std::u16string wstr() const { return utf8ToUtf16(str()); }
    std::vector<float> floats(std::size_t n, const char* what) const;
    Point3 point3() const;
    // A map vertex: numbers, or "nan", "inf" and "-inf" for the values a
    // broken mapping leaves (JSON has no numbers for them).
    Point3 mapPoint() const;
    Point4 point4() const;
    Color color() const;
    Quat quat() const;
    ScaleValue scale() const;
    Matrix3 matrix() const;
    // A class id [first word, second word]; each word is a 32-bit unsigned
    // number (negative numbers are taken as their 32-bit pattern).
    Class_ID classId() const;
    std::vector<int> ints() const;
    // One of the listed words.
    int word(std::initializer_list<const char*> words) const;

private:
    const json* j_;
    std::string path_;
    const std::string* file_;
};

// Value kinds of controllers and parameters.
enum class Kind { Float, Point3, Rotation, Scale, Point4, Color, Transform };

struct ControllerType {
    const char* name;
    Class_ID cid;
    SClass_ID sid;
    Kind kind;
    bool bezier;
};

inline const ControllerType kKeyControllers[] = {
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

inline const CompoundType kCompounds[] = {
    {"euler", EULER_CONTROL_CLASS_ID, CTRL_ROTATION_CLASS_ID, 3},
    {"positionXYZ", IPOS_CONTROL_CLASS_ID, CTRL_POSITION_CLASS_ID, 3},
    {"point3XYZ", POINT3_XYZ_CLASS_ID, CTRL_POINT3_CLASS_ID, 3},
    {"scaleXYZ", SCALE_XYZ_CLASS_ID, CTRL_SCALE_CLASS_ID, 3},
    {"point4XYZW", Class_ID(0x118f7c01, 0xfeee238c), CTRL_POINT4_CLASS_ID, 4},
};

struct ParamTypeName {
    const char* name;
    ParamType2 type;
};

inline const ParamTypeName kParamTypes[] = {
    {"float", TYPE_FLOAT},     {"int", TYPE_INT},           {"color", TYPE_RGBA},     {"point3", TYPE_POINT3},
    {"bool", TYPE_BOOL},       {"angle", TYPE_ANGLE},       {"percent", TYPE_PCNT_FRAC}, {"world", TYPE_WORLD},
    {"string", TYPE_STRING},   {"filename", TYPE_FILENAME}, {"material", TYPE_MTL},   {"texmap", TYPE_TEXMAP},
    {"bitmap", TYPE_BITMAP},   {"node", TYPE_INODE},        {"point4", TYPE_POINT4},  {"frgba", TYPE_FRGBA},
    {"matrix3", TYPE_MATRIX3},
};

inline const char* const kTangents[] = {"smooth", "linear", "step", "fast", "slow", "custom", "flat"};

Kind kindOf(ParamType2 t);

inline const char* const kStdSlots[NTEXMAPS] = {"ambient",    "diffuse", "specular", "specularLevel",
                                                "glossiness", "selfIllumination", "opacity", "filter",
                                                "bump",       "reflection", "refraction", "displacement"};

struct ShaderName {
    const char* name;
    Class_ID id;
};

inline const ShaderName kShaders[] = {
    {"phong", PHONGShaderClassID},           {"blinn", BLINNShaderClassID},
    {"metal", METALShaderClassID},           {"anisotropic", ANISOShaderClassID},
    {"multiLayer", MULTILAYERShaderClassID}, {"orenNayarBlinn", ONBShaderClassID},
};

inline const ParamSpec kCameraParams[] = {
    {"fov", 0, TYPE_FLOAT, 0.785398f}, {"targetDistance", 1, TYPE_FLOAT, 160.0f},
    {"near", 2, TYPE_FLOAT, 1.0f},     {"far", 3, TYPE_FLOAT, 1000.0f},
    {"envNear", 4, TYPE_FLOAT, 0.0f},  {"envFar", 5, TYPE_FLOAT, 1000.0f},
};

// The multi-pass effects' blocks (block 0, by ParamID).
inline const ParamSpec kMotionBlurParams[] = {
    {"displayPasses", 0, TYPE_BOOL, 1.0f},       {"totalPasses", 1, TYPE_INT, 12.0f},
    {"duration", 2, TYPE_FLOAT, 1.0f},           {"bias", 3, TYPE_FLOAT, 0.5f},
    {"normalizedWeights", 4, TYPE_BOOL, 1.0f},   {"ditherStrength", 5, TYPE_FLOAT, 0.4f},
    {"tileSize", 6, TYPE_INT, 32.0f},            {"disableFiltering", 7, TYPE_BOOL, 0.0f},
    {"disableAntialiasing", 8, TYPE_BOOL, 0.0f},
};

inline const ParamSpec kDepthOfFieldParams[] = {
    {"useTargetDistance", 0, TYPE_BOOL, 1.0f},   {"focalDepth", 1, TYPE_FLOAT, 100.0f},
    {"displayPasses", 2, TYPE_BOOL, 1.0f},       {"totalPasses", 3, TYPE_INT, 12.0f},
    {"sampleRadius", 4, TYPE_FLOAT, 1.0f},       {"sampleBias", 5, TYPE_FLOAT, 0.5f},
    {"normalizedWeights", 6, TYPE_BOOL, 1.0f},   {"ditherStrength", 7, TYPE_FLOAT, 0.4f},
    {"tileSize", 8, TYPE_INT, 32.0f},            {"disableFiltering", 9, TYPE_BOOL, 0.0f},
    {"disableAntialiasing", 10, TYPE_BOOL, 0.0f}, {"useOriginalLocation", 11, TYPE_BOOL, 0.0f},
};

inline const ParamSpec kLightParams[] = {
    {"color", 0, TYPE_RGBA, 1.0f},           {"intensity", 1, TYPE_FLOAT, 1.0f},
    {"contrast", 2, TYPE_FLOAT, 0.0f},       {"diffuseSoften", 3, TYPE_FLOAT, 0.0f},
    {"hotspot", 4, TYPE_FLOAT, 43.0f},       {"falloff", 5, TYPE_FLOAT, 45.0f},
    {"aspect", 6, TYPE_FLOAT, 1.0f},         {"nearAttenuationStart", 7, TYPE_FLOAT, 0.0f},
    {"spotDecay", 8, TYPE_INT, 0.0f},        {"nearAttenuationEnd", 9, TYPE_FLOAT, 40.0f},
    {"farAttenuationStart", 10, TYPE_FLOAT, 80.0f}, {"omniDecay", 11, TYPE_INT, 0.0f},
    {"farAttenuationEnd", 12, TYPE_FLOAT, 200.0f},  {"decayRadius", 13, TYPE_FLOAT, 40.0f},
    {"useShadowProjection", 14, TYPE_INT, 0.0f},
};

inline const ParamSpec kSkylightParams[] = {
    {"color", 0, TYPE_RGBA, 1.0f},       {"colorMapAmount", 1, TYPE_FLOAT, 1.0f},
    {"colorMap", 2, TYPE_TEXMAP, 0.0f},  {"colorMapOn", 3, TYPE_BOOL, 1.0f},
    {"raysPerSample", 4, TYPE_INT, 20.0f}, {"mode", 7, TYPE_INT, 0.0f},
    {"multiplier", 10, TYPE_FLOAT, 1.0f}, {"rayBias", 11, TYPE_FLOAT, 0.005f},
    {"castShadows", 12, TYPE_BOOL, 0.0f}, {"intensityOn", 13, TYPE_BOOL, 1.0f},
};

// A reference to a node, resolved once all nodes are made: by name, or with
// an index (`indexed`) by name and place among the nodes of that name.
struct Fixup {
    std::string path;
    std::string name;
    bool indexed;
    std::size_t index;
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
    // The nodes of each name in file order (depth first, each node before
    // its children, then those of the XRef scenes).
    std::map<std::string, std::vector<INode*>> nodesByName_;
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

// JSON for values, shortest float text first.
json num(float f);
json point(const Point3& p);
json point4(const Point4& p);
json quat(const Quat& q);
json scaleValue(const ScaleValue& s);
json matrix(const Matrix3& m);

// Past this depth a value is written on one line: indentation would make a
// deep chain of nodes grow with the square of its depth.
inline constexpr int kIndentedDepth = 200;

// The dump's text, written as it is made: two-space indentation, members in
// sorted order, arrays of plain values on one line, and whatever lies
// kIndentedDepth or more levels deep on one line. With a stream, the text
// goes to it in pieces, so a dump to a file holds no whole text.
class DumpText {
public:
    explicit DumpText(std::ostream* sink = nullptr) : sink_(sink) {}

    std::string& text() { return text_; }
    // Hands what is written to the stream (with one).
    void flush();

    // A container's parts; `depth` is the container's. open and close write
    // "{" or "[" and its partner, member the separator and key before a
    // member's value, element the separator before an element.
    void open(char c, int depth);
    void member(const char* key, int depth, bool first);
    void element(int depth, bool first);
    void close(char c, int depth);
    // Plain values, as the JSON forms of num, point and the scalars print.
    void number(float f);
    void integer(long long i);
    void point(const Point3& p);
    template <typename Ints>
    void ints(const Ints& list)
    {
        text_ += '[';
        bool first = true;
        for (auto i : list) {
            if (!first)
                text_ += ", ";
            first = false;
            whole(i);
        }
        text_ += ']';
    }
    template <typename Int>
    void whole(Int i)
    {
        char buf[32];
        auto r = std::to_chars(buf, buf + sizeof buf, i);
        text_.append(buf, r.ptr);
    }
    void scalar(const json& j);

private:
    std::string text_;
    std::ostream* sink_;
};

class Dumper {
public:
    Dumper(Scene& s, DumpText& out) : scene_(s), out_(out) {}
    // The whole document, without its last line feed.
    void dump();

private:
    Scene& scene_;
    DumpText& out_;
    std::vector<Texmap*> textures_;
    std::vector<Mtl*> materials_;
    std::vector<Object*> objects_;
    std::set<Animatable*> seen_;
    std::set<std::string> usedIds_;
    std::map<Animatable*, std::string> ids_;
    // Each node's place among the nodes of its name, in dump order, and how
    // many nodes have each name.
    std::map<INode*, std::size_t> nameIndex_;
    std::map<std::string, std::size_t> nameCount_;
    // Parts of a value written straight to the text where the value holds
    // their place (a binary value whose subtype is the index here): large
    // arrays and node lists are never built as JSON.
    std::vector<std::function<void(int depth)>> deferred_;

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
    void meshText(Mesh& m, int depth);
    void polyText(MNMesh& m, int depth);
    json modifier(Modifier* m);
    // A node's members, its children left empty.
    json nodeMembers(INode* n);
    // A reference to a node: its name, or where other nodes of the dump
    // have that name too, {"name", "index"} with its place among them.
    json nodeName(INode* n);
    json ref(Animatable* a) { return a ? json(ids_.at(a)) : json(); }
    // A value that `write` writes into the text where it meets it.
    json defer(std::function<void(int depth)> write);
    // Writes a value at a depth (the top document is at 0).
    void print(const json& value, int depth);
    // The children of a node as a list of node values, the list at `depth`.
    void nodeList(INode* parent, int depth);
    struct Piece;
    // Writes what is pending, last first: a list of its own, so a deep
    // chain of nodes takes no call per level.
    void run(std::vector<Piece>& pending);
};

}  // namespace SceneFileInternal
