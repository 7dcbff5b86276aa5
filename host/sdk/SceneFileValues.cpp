// Reading values from a scene file: each with its place in the file, so a
// fault names where it is.
#include "host/sdk/SceneFileInternal.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace SceneFileInternal {

namespace {

// The three number kinds share one wording, so integer() given 1.5 reports "expected an integer,
// found a number".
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

}  // namespace

// Escapes a member name for use as one step of a JSON pointer: "a/b~c" becomes "a~1b~0c". The name
// is read once, character by character, so the tilde of a "~1" just written is not escaped a
// second time.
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

// Ends in fail(), which must not return: callers such as number() read the value straight after
// this call, with no return of their own.
void Val::expected(const std::string& what) const
{
    fail("expected " + what + ", found " + typeName(*j_));
}

void Val::requireObject() const
{
    if (!isObject())
        expected("an object");
}

void Val::members(std::initializer_list<const char*> allowed) const
{
    members(std::vector<std::string>(allowed.begin(), allowed.end()));
}

// Refuses names outside the list but does not ask for those in it; a missing one shows up later,
// in at(). The fault is placed at the unknown member itself, which is why below() builds a value
// for it first.
void Val::members(const std::vector<std::string>& allowed) const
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
            below(*it, "/" + escapePointer(it.key()))
                .fail("unknown member \"" + it.key() + "\" (allowed: " + list + ")");
        }
    }
}

// A missing member has no place of its own, so that fault names the object that should hold it. A
// found member's place is this one's plus the escaped key.
Val Val::at(const char* key) const
{
    requireObject();
    auto it = j_->find(key);
    if (it == j_->end())
        fail(std::string("missing member \"") + key + "\"");
    return below(*it, "/" + escapePointer(key));
}

// Each entry holds its parent's index and its own piece of path, so the walk from a place to NONE
// meets the pieces last first. They are gathered as pointers and joined in reverse: "/0" with
// parent "/nodes" gives "/nodes/0". NONE itself gives an empty path.
std::string Val::Places::pathOf(std::size_t place) const
{
    std::vector<const std::string*> steps;
    for (std::size_t p = place; p != NONE; p = entries_[p].first)
        steps.push_back(&entries_[p].second);
    std::string path;
    for (auto it = steps.rbegin(); it != steps.rend(); ++it)
        path += **it;
    return path;
}

// Gives the same value with its place kept as an entry in the table instead of as a string. The
// result points at the table, so the table must outlive it.
Val Val::placed(Places& places) const
{
    Val v(*j_, std::string(), *file_);
    v.places_ = &places;
    // Already in this table: the new entry hangs under the present one and stores just the steps
    // since. In another table: that table's indices mean nothing here, so the full path is written
    // out as a first entry. In no table: path_ is stored as it stands, also without a parent.
    v.place_ = places.add(places_ == &places ? place_ : Places::NONE, places_ && places_ != &places ? path() : path_);
    return v;
}

std::size_t Val::size() const
{
    if (!isArray())
        expected("an array");
    return j_->size();
}

// size() refuses anything but an array before the first step, and an empty array gives an empty
// vector.
std::vector<Val> Val::items() const
{
    std::vector<Val> out;
    for (std::size_t i = 0, n = size(); i < n; ++i)
        out.push_back((*this)[i]);
    return out;
}

double Val::number() const
{
    if (!isNumber())
        expected("a number");
    double d = j_->get<double>();
    if (!std::isfinite(d))
        fail("expected a finite number");
    return d;
}

// The limit lies just below the largest float, about 3.4028e38, so the conversion cannot overflow.
// Precision may still be lost, as 0.1 has no exact float.
float Val::f() const
{
    double d = number();
    if (std::fabs(d) > 3.4e38)
        fail("number out of the float range");
    return float(d);
}

// Goes by how the number is stored, not by its value: 2.0 is held as a float and is refused
// although it is whole.
int Val::integer() const
{
    if (!j_->is_number_integer() && !j_->is_number_unsigned())
        expected("an integer");
    // Unsigned numbers are compared as unsigned. Read as signed, 18446744073709551615 would turn
    // into -1 and pass the range check.
    if (j_->is_number_unsigned() ? j_->get<std::uint64_t>() > 2147483647u
                                 : (j_->get<std::int64_t>() > 2147483647 || j_->get<std::int64_t>() < -2147483648LL))
        fail("integer out of the 32-bit range");
    return int(j_->get<std::int64_t>());
}

int Val::nonNegative() const
{
    int i = integer();
    if (i < 0)
        fail("expected an integer of 0 or more");
    return i;
}

bool Val::boolean() const
{
    if (!j_->is_boolean())
        expected("true or false");
    return j_->get<bool>();
}

std::string Val::str() const
{
    if (!isString())
        expected("a string");
    return j_->get<std::string>();
}

// The length must be exactly n, which lets callers index the result without checks. A wrong length
// is reported with the caller's wording at the array, a bad element at its own place.
std::vector<float> Val::floats(std::size_t n, const char* what) const
{
    if (!isArray() || j_->size() != n)
        fail(std::string("expected ") + what);
    std::vector<float> out;
    for (std::size_t i = 0; i < n; ++i)
        out.push_back((*this)[i].f());
    return out;
}

Point3 Val::point3() const
{
    auto v = floats(3, "an array of 3 numbers");
    return {v[0], v[1], v[2]};
}

// Like point3(), but an element may also be one of three words, since JSON has no number literals
// for infinity or not-a-number.
Point3 Val::mapPoint() const
{
    if (!isArray() || j_->size() != 3)
        fail("expected an array of 3 numbers");
    float c[3];
    for (std::size_t i = 0; i < 3; ++i) {
        Val part = (*this)[i];
        if (part.isString()) {
            // word() returns the position in this list, so the choice below depends on the order:
            // 0 is nan, 1 is inf, 2 is -inf.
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

Point4 Val::point4() const
{
    auto v = floats(4, "an array of 4 numbers");
    return {v[0], v[1], v[2], v[3]};
}

Color Val::color() const
{
    auto v = floats(3, "a colour [red, green, blue]");
    return {v[0], v[1], v[2]};
}

Matrix3 Val::matrix() const
{
    if (!isArray() || j_->size() != 4)
        fail("expected a matrix: 4 rows [x, y, z] (X, Y and Z axes, then the translation)");
    Matrix3 m;
    for (int r = 0; r < 4; ++r)
        m.SetRow(r, (*this)[std::size_t(r)].point3());
    // Comes after the last row because the flags describe the matrix's contents as a whole.
    m.ValidateFlags();
    return m;
}

// A word may be written signed or unsigned: -1 and 4294967295 both give 0xffffffff.
Class_ID Val::classId() const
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
        // The step through 32 bits keeps a negative word from filling the upper half where ULONG
        // has 64 bits.
        w[i] = ULONG(std::uint32_t(part.j_->get<std::int64_t>()));
    }
    return Class_ID(w[0], w[1]);
}

std::vector<int> Val::ints() const
{
    std::vector<int> out;
    for (const Val& v : items())
        out.push_back(v.integer());
    return out;
}

// Returns the index of the match, so reordering a caller's list changes what its results mean. The
// list for the message grows while searching and is complete by the time nothing has matched.
int Val::word(std::initializer_list<const char*> words) const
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

constexpr float kDeg = 3.14159265358979323846f / 180.0f;

// Takes three forms, told apart by type and then by member. "euler" is tested first and then
// allowed alone, so an object with both "euler" and "axis" is refused instead of one being
// silently ignored.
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
        // Checked before Normalize(), which has no direction to work with when the length is 0.
        if (axis.Length() == 0)
            at("axis").fail("the rotation axis has no length");
        // The sign is turned because AngAxis counts the other way round: an angle of 90 is passed
        // as about -1.5708 radians.
        return Quat(AngAxis(axis.Normalize(), -at("angle").f() * kDeg));
    }
    expected("a rotation: [x, y, z, w], {\"euler\": [x, y, z] degrees} or {\"axis\": [x, y, z], \"angle\": degrees}");
}

// A plain array gives just the factors. In the object form "factors" is required, while a missing
// "orientation" means no rotation.
ScaleValue Val::scale() const
{
    if (isArray())
        return ScaleValue(point3());
    members({"factors", "orientation"});
    return ScaleValue(at("factors").point3(), has("orientation") ? at("orientation").quat() : Quat());
}

}  // namespace SceneFileInternal
