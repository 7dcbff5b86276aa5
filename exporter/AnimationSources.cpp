// The values of recorded animations: the key road over the host's key
// classes, the sampled road, and the test whether a value changes at all.
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "exporter/AnimationExporter.h"
#include "exporter/ExportHelpers.h"
#include "exporter/ExportSession.h"
#include "host/sdk/Animatable.h"
#include "host/sdk/Interface.h"
#include "host/sdk/Node.h"
#include "hostlink/ConversionFunctor.h"
#include "writer/NumberFormat.h"

namespace Tavrin {
namespace {

// Turns one recorded animation into its input, output, tangent and interpolation sources.
// Controllers whose class stands in KEY_CLASSES have their keys read into a KeyTable and written
// from it; the others, and nodes, are evaluated frame by frame through ValueSampler. isAnimated
// runs at registration and writeSources at writing, and both pick a road from the sampling option,
// the key interface and the class lookup. Rotations on both roads are unwrapped against the member
// mPreviousAngles, which the first key or sample of a record overwrites without comparing.
// writeSources leaves bits on the record that tell which sources exist.
constexpr float PI_FLOAT = 3.1415927f;
constexpr float TWO_PI_FLOAT = 6.2831855f;
// An absolute tolerance, applied to converted values, so its strictness depends on the unit the
// functor produces.
constexpr float TOLERANCE = 1e-4f;
// Handle length of tangents that are neither linear, step nor custom.
constexpr float DEFAULT_LENGTH = 0.333f;
// The sampled road divides by this constant and hands the same number to writeTimeSource. The key
// road uses secondsPerTick and the host's current rate for the same two jobs. Within a road the
// two must agree, or the read-back test in appendTime would compare against the wrong tick.
constexpr float TICKS_PER_SECOND = 4800.0f;

const std::string& NAME_TIME()
{
    static const std::string name = "TIME";
    return name;
}

// The bounds are strict, and a difference that is not a number fails both comparisons, so NaN
// values count as changed.
bool same(float a, float b)
{
    float d = a - b;
    return -TOLERANCE < d && d < TOLERANCE;
}

// GetValue narrows the interval it is given, so each sample starts again from the whole timeline;
// the narrowed result is not used.
Interval anyTime()
{
    return Interval(TIME_NegInfinity, TIME_PosInfinity);
}

// The component a one-value kind reads; `base` is the kind of component 0.
int componentOfKind(int kind, int base)
{
    // ROTATION_Y (8) with base ROTATION_X (7) gives 1. A kind outside the three after the base,
    // such as FLOAT, falls back to component 0 and so stays inside the raw value.
    return kind >= base && kind < base + 3 ? kind - base : 0;
}

// One key with the animation's components in output order.
struct KeyData {
    TimeValue time = 0;
    DWORD flags = 0;
    std::array<float, 4> value{};
    std::array<float, 4> inTangent{};
    std::array<float, 4> outTangent{};
    std::array<float, 4> inLength{};
    std::array<float, 4> outLength{};
};

// Which raw component fills each output component: -1 stands for the constant 1.
struct ComponentMap {
    int count = 0;
    std::array<int, 4> source{};
};

// Lets one reader serve both whole vectors and single axes. `rawCount` is how many components the
// host's key really has, and a negative `componentBase` means that the key has no axes to choose
// from.
ComponentMap componentMap(int kind, int rawCount, int componentBase)
{
    ComponentMap map;
    int dimension = Animation::getDimension(kind);
    if (dimension == 1) {
        // POSITION_Z (6) over a position key with base POSITION_X (4) picks raw component 2. The
        // check on the next assignment keeps the index inside keys with fewer components.
        int c = componentBase < 0 ? 0 : componentOfKind(kind, componentBase);
        map.count = 1;
        map.source[0] = c < rawCount ? c : 0;
        return map;
    }
    // The cap matches the four slots of KeyData. A kind with four values over a three-component
    // key maps to 0, 1, 2, -1, so its last value becomes the constant; a kind of dimension 0 maps
    // nothing.
    map.count = std::min(dimension, 4);
    for (int i = 0; i < map.count; ++i)
        map.source[std::size_t(i)] = i < rawCount ? i : -1;
    return map;
}

// Copies the keys out by index before anything is computed, because later steps look at
// neighbouring keys and at the first and last one. A count of zero or less gives an empty vector.
template <typename Key>
std::vector<Key> readKeyRecords(IKeyControl* keys)
{
    std::vector<Key> records;
    int count = keys->GetNumKeys();
    records.reserve(std::size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        Key key;
        // Set beforehand, so that a key the host does not fill in has time 0 and no flags instead
        // of indeterminate ones.
        key.time = 0;
        key.flags = 0;
        keys->GetKey(i, &key);
        records.push_back(key);
    }
    return records;
}

// The axis and angle (degrees) of a scale orientation; negated for the inverse kind.
std::array<float, 4> scaleAxisAngle(const Quat& orientation, int kind)
{
    // The inverse rotation is written with the same axis and the opposite angle, so both
    // orientation kinds share the axis and differ in the sign of the fourth value alone.
    AngAxis axisAngle(orientation);
    float angle = degreesFunctor()(axisAngle.angle);
    if (kind == Animation::INVERSE_SCALE_ROTATION_AXIS)
        angle = -angle;
    return {axisAngle.axis.x, axisAngle.axis.y, axisAngle.axis.z, angle};
}

bool isAxisAngleKind(int kind)
{
    return kind == Animation::SCALE_ROTATION_AXIS || kind == Animation::INVERSE_SCALE_ROTATION_AXIS;
}

// Fills one output key from raw components.
template <typename Raw>
void mapComponents(const ComponentMap& map, const Raw& raw, std::array<float, 4>& out, float constant)
{
    for (int i = 0; i < map.count; ++i) {
        // The caller picks a constant that suits the array: 1 for values, 0 for tangents and
        // DEFAULT_LENGTH for lengths. A filled-in component therefore stays flat at 1 along the
        // whole curve.
        int s = map.source[std::size_t(i)];
        out[std::size_t(i)] = s < 0 ? constant : raw[s];
    }
}

struct KeyTable {
    std::vector<KeyData> keys;
    // Components per key; just the first `count` slots of each KeyData array are meaningful.
    int count = 0;
    // Bezier keys with tangents to write.
    bool tangents = false;
    // Set for rotation keys: their handles come from rotationHandle over converted angles, as the
    // tangent arrays of KeyData stay unfilled.
    bool rotation = false;
};

// What a key reader is given: the animation and its key interface, whether
// the class holds Bezier keys, and the angles of the previous rotation key.
struct KeySource {
    const Animation& animation;
    IKeyControl* keys;
    bool bezier;
    // Three floats owned by the caller. A rotation reader compares against them from the second
    // key on, so what an earlier record left there has no effect.
    float* previousAngles;
};

template <typename Records>
void setTimes(const Records& records, KeyTable& table)
{
    // Sizes the table, so it has to run before a reader writes values by index. The flags are kept
    // because the tangent types and the scaled-length bit are decoded from them later.
    table.keys.resize(records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        table.keys[i].time = records[i].time;
        table.keys[i].flags = records[i].flags;
    }
}

// Bezier records with values, tangents and lengths of `map.count` components.
template <typename Records>
void takeBezierRecords(const Records& records, const ComponentMap& map, KeyTable& table)
{
    setTimes(records, table);
    table.count = map.count;
    // Makes writeKeySources write both tangent sources and take each key's interpolation from its
    // flags; without it every key is written as linear.
    table.tangents = true;
    for (std::size_t k = 0; k < records.size(); ++k) {
        KeyData& key = table.keys[k];
        const auto& r = records[k];
        mapComponents(map, r.val, key.value, 1.0f);
        mapComponents(map, r.intan, key.inTangent, 0.0f);
        mapComponents(map, r.outtan, key.outTangent, 0.0f);
        mapComponents(map, r.inLength, key.inLength, DEFAULT_LENGTH);
        mapComponents(map, r.outLength, key.outLength, DEFAULT_LENGTH);
    }
}

// Each reader reads every key of its family into output order; false when
// the animation's kind does not fit the family.
bool readLinearFloatKeys(const KeySource& source, KeyTable& table)
{
    // mapComponents indexes its raw value, which a plain float does not allow. The wrapper gives
    // the same number for whatever index is asked.
    struct Scalar {
        float v;
        float operator[](int) const { return v; }
    };
    auto records = readKeyRecords<ILinFloatKey>(source.keys);
    setTimes(records, table);
    ComponentMap map = componentMap(source.animation.getKind(), 1, -1);
    table.count = map.count;
    for (std::size_t k = 0; k < records.size(); ++k)
        mapComponents(map, Scalar{records[k].val}, table.keys[k].value, 1.0f);
    return true;
}

bool readLinearPoint3Keys(const KeySource& source, KeyTable& table)
{
    auto records = readKeyRecords<ILinPoint3Key>(source.keys);
    setTimes(records, table);
    ComponentMap map = componentMap(source.animation.getKind(), 3, Animation::POSITION_X);
    table.count = map.count;
    for (std::size_t k = 0; k < records.size(); ++k)
        mapComponents(map, records[k].val, table.keys[k].value, 1.0f);
    return true;
}

template <typename Records>
void takeRotationRecords(const KeySource& source, const Records& records, KeyTable& table)
{
    setTimes(records, table);
    ComponentMap map = componentMap(source.animation.getKind(), 3, Animation::ROTATION_X);
    table.count = map.count;
    table.rotation = true;
    table.tangents = source.bezier;
    for (std::size_t k = 0; k < records.size(); ++k) {
        // The Euler angles stay in radians here, since makeEulerContinuous works with turns of 2
        // pi; the record's functor is applied later, when the values are compared or written.
        float angles[3];
        records[k].val.GetEuler(&angles[0], &angles[1], &angles[2]);
        // The host turns the short way between keys, linear or not;
        // wrapped angles would make a reader turn the long way.
        if (k > 0)
            AnimationExporter::makeEulerContinuous(source.previousAngles, angles);
        // Stored after the adjustment, so turns add up along the track. In degrees, keys at 170,
        // -170 and -150 become 170, 190 and 210, whereas comparing with the unadjusted key would
        // jump back by a turn.
        std::copy(angles, angles + 3, source.previousAngles);
        // All three angles were unwrapped together, even when the kind wants one of them, because
        // the choice of the equivalent triple depends on the three at once. ROTATION_Y then takes
        // angle 1.
        mapComponents(map, angles, table.keys[k].value, 1.0f);
    }
}

bool readRotationKeys(const KeySource& source, KeyTable& table)
{
    if (source.bezier)
        takeRotationRecords(source, readKeyRecords<IBezQuatKey>(source.keys), table);
    else
        takeRotationRecords(source, readKeyRecords<ILinRotKey>(source.keys), table);
    return true;
}

bool readScaleKeys(const KeySource& source, KeyTable& table)
{
    int kind = source.animation.getKind();
    // Linear scale keys are lifted into Bezier records, so the code below handles one type. Their
    // tangents and lengths are left unset, which holds as long as those fields are read under
    // `source.bezier` alone.
    std::vector<IBezScaleKey> records;
    if (source.bezier) {
        records = readKeyRecords<IBezScaleKey>(source.keys);
    } else {
        for (const ILinScaleKey& key : readKeyRecords<ILinScaleKey>(source.keys)) {
            IBezScaleKey record;
            record.time = key.time;
            record.flags = key.flags;
            record.val = key.val;
            records.push_back(record);
        }
    }
    // Done before the kind is checked: a table refused below still has its times, and
    // writeKeySources writes them before it stops.
    setTimes(records, table);
    if (kind != Animation::POINT3 && !isAxisAngleKind(kind))
        return false;
    // The three scale factors carry tangents of their own, so they go through the common Bezier
    // path. Axis-angle kinds take the path below even for Bezier keys, because the tangents belong
    // to the factors.
    if (kind == Animation::POINT3 && source.bezier) {
        std::vector<IBezPoint3Key> factors;
        for (const IBezScaleKey& key : records) {
            IBezPoint3Key record;
            record.time = key.time;
            record.flags = key.flags;
            record.val = key.val.s;
            record.intan = key.intan;
            record.outtan = key.outtan;
            record.inLength = key.inLength;
            record.outLength = key.outLength;
            factors.push_back(record);
        }
        takeBezierRecords(factors, componentMap(kind, 3, Animation::POSITION_X), table);
        return true;
    }
    // This path leaves `tangents` false, so its keys are written with linear interpolation and no
    // tangent sources. An orientation offers four raw values, the axis and the angle; the factors
    // offer three.
    ComponentMap map = componentMap(kind, kind == Animation::POINT3 ? 3 : 4, Animation::POSITION_X);
    table.count = map.count;
    for (std::size_t k = 0; k < records.size(); ++k) {
        if (kind == Animation::POINT3)
            mapComponents(map, records[k].val.s, table.keys[k].value, 1.0f);
        else
            mapComponents(map, scaleAxisAngle(records[k].val.q, kind), table.keys[k].value, 1.0f);
    }
    return true;
}

bool readBezierFloatKeys(const KeySource& source, KeyTable& table)
{
    // takeBezierRecords indexes each field by component, so the scalar keys are widened to four.
    // With a raw count of 1 the map reads component 0 alone, and the zeros beside it never reach
    // the output.
    std::vector<IBezPoint4Key> wide;
    for (const IBezFloatKey& key : readKeyRecords<IBezFloatKey>(source.keys)) {
        IBezPoint4Key record;
        record.time = key.time;
        record.flags = key.flags;
        record.val = Point4(key.val, 0, 0, 0);
        record.intan = Point4(key.intan, 0, 0, 0);
        record.outtan = Point4(key.outtan, 0, 0, 0);
        record.inLength = Point4(key.inLength, 0, 0, 0);
        record.outLength = Point4(key.outLength, 0, 0, 0);
        wide.push_back(record);
    }
    takeBezierRecords(wide, componentMap(source.animation.getKind(), 1, -1), table);
    return true;
}

bool readBezierPoint3Keys(const KeySource& source, KeyTable& table)
{
    takeBezierRecords(readKeyRecords<IBezPoint3Key>(source.keys),
                      componentMap(source.animation.getKind(), 3, Animation::POSITION_X), table);
    return true;
}

bool readBezierPoint4Keys(const KeySource& source, KeyTable& table)
{
    takeBezierRecords(readKeyRecords<IBezPoint4Key>(source.keys),
                      componentMap(source.animation.getKind(), 4, Animation::POSITION_X), table);
    return true;
}

// How the test whether a value changes treats a key class: its linear keys
// are compared, Bezier keys count as changing, the rest is sampled.
enum class ChangeTest { COMPARE_KEYS, ALWAYS, SAMPLE };

// A host key controller class whose keys are written as they are.
struct KeyClass {
    const Class_ID* id;
    bool bezier;
    // Fills the table from the controller's keys; false means that the animation's kind does not
    // fit this class and that the values are not usable.
    bool (*read)(const KeySource&, KeyTable&);
    ChangeTest changeTest;
};

// The classes by the host's names (their addresses are constants, so the
// table needs no initialisation of its own).
const KeyClass KEY_CLASSES[] = {
    {&LININTERP_FLOAT_CLASS_ID, false, readLinearFloatKeys, ChangeTest::COMPARE_KEYS},
    {&LININTERP_POSITION_CLASS_ID, false, readLinearPoint3Keys, ChangeTest::COMPARE_KEYS},
    {&LININTERP_ROTATION_CLASS_ID, false, readRotationKeys, ChangeTest::COMPARE_KEYS},
    {&LININTERP_SCALE_CLASS_ID, false, readScaleKeys, ChangeTest::COMPARE_KEYS},
    {&HYBRIDINTERP_FLOAT_CLASS_ID, true, readBezierFloatKeys, ChangeTest::ALWAYS},
    {&HYBRIDINTERP_POSITION_CLASS_ID, true, readBezierPoint3Keys, ChangeTest::ALWAYS},
    {&HYBRIDINTERP_ROTATION_CLASS_ID, true, readRotationKeys, ChangeTest::ALWAYS},
    {&HYBRIDINTERP_POINT3_CLASS_ID, true, readBezierPoint3Keys, ChangeTest::ALWAYS},
    {&HYBRIDINTERP_SCALE_CLASS_ID, true, readScaleKeys, ChangeTest::ALWAYS},
    {&HYBRIDINTERP_COLOR_CLASS_ID, true, readBezierPoint3Keys, ChangeTest::ALWAYS},
    {&HYBRIDINTERP_POINT4_CLASS_ID, true, readBezierPoint4Keys, ChangeTest::SAMPLE},
    {&HYBRIDINTERP_FRGBA_CLASS_ID, true, readBezierPoint4Keys, ChangeTest::SAMPLE},
};

// Null sends a controller to the sampled road. keysChange and writeKeySources dereference the
// result unchecked, so they must be given an id that came from this table.
const KeyClass* findKeyClass(const Class_ID& id)
{
    for (const KeyClass& keyClass : KEY_CLASSES)
        if (*keyClass.id == id)
            return &keyClass;
    return nullptr;
}

bool readKeyTable(const Animation& animation, IKeyControl* keys, const KeyClass& keyClass, float previousAngles[3],
                  KeyTable& table)
{
    return keyClass.read(KeySource{animation, keys, keyClass.bezier, previousAngles}, table);
}

// (time in ticks, value) of one tangent handle.
struct Handle {
    double time;
    double value;
};

// The previous and next key times of key k; one second beyond the ends.
void neighbourTimes(const std::vector<KeyData>& keys, std::size_t k, double& previous, double& next)
{
    // Ends have no neighbour, so their outer handles get an assumed segment of one second, about
    // 4800 ticks at 30 frames of 160 ticks. The sums below are made in double, so a key near the
    // limit of TimeValue does not overflow.
    TimeValue oneSecond = static_cast<TimeValue>(1.0f / secondsPerTick());
    TimeValue t = keys[k].time;
    previous = k > 0 ? keys[k - 1].time : double(t) - oneSecond;
    next = k + 1 < keys.size() ? keys[k + 1].time : double(t) + oneSecond;
}

// Works on raw host values for component `c`; the caller converts the resulting value. `in`
// selects the handle before the key, otherwise the one after it.
Handle bezierHandle(const std::vector<KeyData>& keys, std::size_t k, int c, bool in)
{
    const KeyData& key = keys[k];
    std::size_t n = keys.size();
    double previous, next;
    neighbourTimes(keys, k, previous, next);
    double t = key.time;
    double v = key.value[std::size_t(c)];
    int type = in ? GetInTanType(key.flags) : GetOutTanType(key.flags);
    if (type == BEZKEY_LINEAR) {
        if (in) {
            // A linear handle lies a third of the way to the neighbour, which makes a Bezier
            // segment trace a straight line. Keys (0, 0) and (480, 30) give the out handle (160,
            // 10) and the in handle (320, 20). The first key has no predecessor and wraps to the
            // last key's value.
            double vp = keys[k > 0 ? k - 1 : n - 1].value[std::size_t(c)];
            return {t - (t - previous) / 3.0, v - (v - vp) / 3.0};
        }
        double vn = keys[k + 1 < n ? k + 1 : 0].value[std::size_t(c)];
        return {t + (next - t) / 3.0, v + (vn - v) / 3.0};
    }
    if (type == BEZKEY_STEP)
        return {t, v};
    // Length of the segment on the handle's side in ticks. Two keys on the same tick make it 0,
    // which the scaling below must not divide by.
    double span = in ? t - previous : next - t;
    float length = DEFAULT_LENGTH;
    if (type == BEZKEY_USER) {
        length = in ? key.inLength[std::size_t(c)] : key.outLength[std::size_t(c)];
        // With this flag the length counts frames and is turned into a fraction of the segment. At
        // 160 ticks per frame, a length of 5 over a span of 1600 ticks becomes 5 * 160 / 1600 =
        // 0.5.
        if ((key.flags & BEZKEY_SCALEDLENGTHS) && span != 0.0)
            length = length * static_cast<float>(GetTicksPerFrame() / span);
        // A handle past its neighbouring key, or behind its own, cannot be
        // evaluated by a reader that runs forward along the segment; the host
        // keeps lengths inside the segment too. The slope stays.
        length = std::clamp(length, 0.0f, 1.0f);
    }
    // Tangents are value per tick, measured going away from the key on either side, so both
    // directions add `tangent * r`. With r = 800 an in tangent of -0.1 puts the handle 800 ticks
    // before the key and 80 below it.
    double r = span * length;
    double tangent = in ? key.inTangent[std::size_t(c)] : key.outTangent[std::size_t(c)];
    return in ? Handle{t - r, tangent * r + v} : Handle{t + r, tangent * r + v};
}

// Rotation handles over the converted angles: flat, at a third of the segment by default.
Handle rotationHandle(const std::vector<KeyData>& keys, const std::vector<float>& angles, int count, std::size_t k,
                      int c, bool in)
{
    std::size_t n = keys.size();
    double previous, next;
    neighbourTimes(keys, k, previous, next);
    double t = keys[k].time;
    // The angles lie key after key with `count` values each: with three components, component 1 of
    // key 2 is at index 7. The array must be complete before the first handle is asked for, since
    // linear handles read the next key and the ends wrap around.
    auto angle = [&](std::size_t key) { return double(angles[key * std::size_t(count) + std::size_t(c)]); };
    double g = angle(k);
    int type = in ? GetInTanType(keys[k].flags) : GetOutTanType(keys[k].flags);
    if (type == BEZKEY_LINEAR) {
        if (in)
            return {t - (t - previous) / 3.0, g - (g - angle(k > 0 ? k - 1 : n - 1)) / 3.0};
        return {t + (next - t) / 3.0, g + (angle(k + 1 < n ? k + 1 : 0) - g) / 3.0};
    }
    if (type == BEZKEY_STEP)
        return {t, g};
    // User tangents end up here too: their stored lengths and slopes are not consulted for
    // rotations, and the handle keeps the key's own angle.
    double length = DEFAULT_LENGTH;
    return in ? Handle{t - (t - previous) * length, g} : Handle{t + (next - t) * length, g};
}

// Names the segment that starts at key k, so it needs the out type of k and the in type of k + 1.
// Step on either side wins; linear needs both sides. A linear end facing a smooth one gives
// BEZIER, where the handles at a third keep the linear end straight. The last key starts no
// segment and goes by its own out type, which keeps one name per key.
const std::string& keyInterpolation(const std::vector<KeyData>& keys, std::size_t k)
{
    int out = GetOutTanType(keys[k].flags);
    if (out == BEZKEY_STEP)
        return Wendric::LibraryAnimations::NAME_STEP;
    if (k + 1 < keys.size()) {
        int nextIn = GetInTanType(keys[k + 1].flags);
        if (nextIn == BEZKEY_STEP)
            return Wendric::LibraryAnimations::NAME_STEP;
        if (out == BEZKEY_LINEAR && nextIn == BEZKEY_LINEAR)
            return Wendric::LibraryAnimations::NAME_LINEAR;
        return Wendric::LibraryAnimations::NAME_BEZIER;
    }
    return out == BEZKEY_LINEAR ? Wendric::LibraryAnimations::NAME_LINEAR : Wendric::LibraryAnimations::NAME_BEZIER;
}

// One float source: array, accessor and params.
void writeFloatSource(Wendric::StreamWriter& writer, const std::string& sourceId, std::uint32_t count,
                      std::uint32_t stride, const std::vector<std::string>& names, const std::vector<float>& values,
                      Wendric::ArraySource::Kind kind = Wendric::ArraySource::FLOAT_SOURCE)
{
    writeArraySource(writer, kind, sourceId, count, stride, names, [&] {
        if (kind == Wendric::ArraySource::MATRIX_SOURCE) {
            // Each call appends one row of four, so a 4x4 matrix takes four calls, and `count`
            // counts matrices, not floats.
            for (std::size_t i = 0; i + 3 < values.size(); i += 4)
                writer.appendValues(values[i], values[i + 1], values[i + 2], values[i + 3]);
        } else {
            for (float value : values)
                writer.appendValues(static_cast<double>(value));
        }
    });
}

// How near its ticks a time written in seconds must read back, a key's or a handle's: a key comes
// back on its tick, and a handle, which the host keeps as a fraction of its segment (one frame may be
// 80 ticks), keeps its length and slope within a few ten-thousandths.
constexpr double TIME_TOLERANCE = 1.0 / 64.0;

// Whether a time's text reads back near `ticks`.
bool readsBackNear(const char* text, const char* end, double ticks, double ticksPerSecond)
{
    double seconds = 0.0;
    const auto read = std::from_chars(text, end, seconds);
    // The number must use up the whole text; a partly parsed time is refused even if its leading
    // digits happen to be near enough.
    return read.ec == std::errc() && read.ptr == end && std::abs(seconds * ticksPerSecond - ticks) <= TIME_TOLERANCE;
}

// A time: written as the other numbers are (`written`, the float of its seconds) when that reads back
// near its ticks, else with as many more digits of its exact time as put it back there: seven digits
// cannot tell frames apart on a long timeline.
void appendTime(Wendric::StreamWriter& writer, double written, double ticks, double ticksPerSecond)
{
    char text[Wendric::NUMBER_BUFFER_SIZE];
    const int length = Wendric::formatDouble(written, text);
    const double exact = ticks / ticksPerSecond;
    // At 4800 ticks per second, tick 480000160 is 100000.0333 seconds, but the nearest float is
    // 100000.03125, 10 ticks away, so more digits are needed. Zero, and times outside 0.001 to
    // 999999 seconds, keep the ordinary form whatever the read-back says.
    if (written == 0.0 || readsBackNear(text, text + length, ticks, ticksPerSecond) ||
        !(std::abs(exact) >= 0.001 && std::abs(exact) < 999999.0)) {
        writer.appendValues(written);
        return;
    }
    char* end = text;
    // Stops at the shortest text that passes; if none does, the 17-digit one is kept. The digits
    // come from `exact`, because the float in `written` has already lost the difference.
    for (int digits = 8; digits <= 17; ++digits) {
        end = Wendric::formatFixedDouble(exact, text, digits);
        if (readsBackNear(text, end, ticks, ticksPerSecond))
            break;
    }
    writer.appendValues(std::string(text, end));
}

// The key times, each back on its tick when read.
void writeTimeSource(Wendric::StreamWriter& writer, const std::string& sourceId, const std::vector<TimeValue>& ticks,
                     const std::vector<float>& times, double ticksPerSecond)
{
    writeArraySource(writer, Wendric::ArraySource::FLOAT_SOURCE, sourceId, std::uint32_t(ticks.size()), 1,
                     {NAME_TIME()}, [&] {
                         // `times` runs parallel to `ticks` and must be at least as long; the
                         // source's count is taken from `ticks`.
                         for (std::size_t k = 0; k < ticks.size(); ++k)
                             appendTime(writer, times[k], double(ticks[k]), ticksPerSecond);
                     });
}

// The names are held by pointer and read while the source is written, so they must outlive the
// call; the callers pass the library's static names.
void writeInterpolationSource(Wendric::StreamWriter& writer, const std::string& sourceId,
                              const std::vector<const std::string*>& names)
{
    writeArraySource(writer, Wendric::ArraySource::NAME_SOURCE, sourceId, static_cast<std::uint32_t>(names.size()), 1,
                     {"INTERPOLATION"}, [&] {
                         for (const std::string* name : names)
                             writer.appendValues(*name);
                     });
}

// The output parameter names: one per component, empty without names.
std::vector<std::string> outputNames(const Animation& animation, int count)
{
    // A non-null name array must hold at least `count` entries, because its length is not known
    // here. Without names the params still appear, one empty name per component, so they match the
    // stride.
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
        names.push_back(animation.getParameterNames() ? animation.getParameterNames()[i] : std::string());
    return names;
}

std::vector<std::string> tangentNames(int count)
{
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        names.push_back("X");
        names.push_back("Y");
    }
    return names;
}

// One tangent point of a handle: its time in ticks and its value as written.
struct TangentPoint {
    // Fractional, because a handle at a third of a segment seldom falls on a whole tick.
    double ticks;
    float value;
};

// The tangent points of the keys, X (time) and Y (value) for each component: their times written as
// key times are, near their ticks when read.
void writeTangentSource(Wendric::StreamWriter& writer, const std::string& sourceId, std::uint32_t count,
                        int components, const std::vector<TangentPoint>& points, double ticksPerSecond)
{
    // `count` is the number of keys, and the points come key by key with `components` points each.
    // Three components give a stride of 6 and the names X Y X Y X Y.
    writeArraySource(writer, Wendric::ArraySource::FLOAT_SOURCE, sourceId, count, std::uint32_t(2 * components),
                     tangentNames(components), [&] {
                         for (const TangentPoint& point : points) {
                             appendTime(writer, static_cast<float>(point.ticks * secondsPerTick()), point.ticks,
                                        ticksPerSecond);
                             writer.appendValues(static_cast<double>(point.value));
                         }
                     });
}

// Evaluates one record's value at any tick, in output order.
class ValueSampler {
public:
    enum Mode { NONE, FLOAT_VALUE, POINT_VALUE, ROTATION_VALUE, SCALE_VALUE, MATRIX_VALUE };

    // Picks the mode once from the controller's super class, or from the node when there is no
    // controller. NONE marks a record that cannot be evaluated, and callers test for it before
    // they sample.
    ValueSampler(const Animation& animation, float previousAngles[3])
        : mAnimation(animation), mPrevious(previousAngles)
    {
        if (Control* controller = animation.getController()) {
            switch (controller->SuperClassID()) {
            case CTRL_FLOAT_CLASS_ID:
                mMode = FLOAT_VALUE;
                break;
            case CTRL_POINT3_CLASS_ID:
            case CTRL_POSITION_CLASS_ID:
                mMode = POINT_VALUE;
                break;
            case CTRL_ROTATION_CLASS_ID:
                mMode = ROTATION_VALUE;
                break;
            case CTRL_SCALE_CLASS_ID:
                // Sampled like the keys: factors, or the axis and angle of their orientation.
                mMode = SCALE_VALUE;
                break;
            default:
                break;
            }
        } else if (animation.getNode()) {
            mMode = MATRIX_VALUE;
        }
        int dimension = animation.getDimension();
        mCount = mMode == MATRIX_VALUE ? 16 : std::min(dimension, 4);
        // A controller's sample passes through four raw values, so a kind that wants more than
        // that is refused; a matrix writes straight to the output instead.
        if (mMode != MATRIX_VALUE && dimension > 4)
            mMode = NONE;
    }

    Mode mode() const { return mMode; }
    int count() const { return mCount; }

    // The values at t; the functor is applied to every value but a matrix's.
    void sample(TimeValue t, float* out)
    {
        Interval valid = anyTime();
        Control* controller = mAnimation.getController();
        int kind = mAnimation.getKind();
        // Components that the controller does not supply stay 1, the same filler the key road uses
        // for values, so both roads agree on a fourth component.
        std::array<float, 4> raw{1.0f, 1.0f, 1.0f, 1.0f};
        int base = -1;
        switch (mMode) {
        case FLOAT_VALUE:
            controller->GetValue(t, &raw[0], valid, CTRL_ABSOLUTE);
            break;
        case POINT_VALUE: {
            Point3 p;
            controller->GetValue(t, &p, valid, CTRL_ABSOLUTE);
            raw = {p.x, p.y, p.z, 1.0f};
            base = Animation::POSITION_X;
            break;
        }
        case ROTATION_VALUE: {
            float angles[3] = {0.0f, 0.0f, 0.0f};
            if (mCount == 1) {
                Quat q;
                controller->GetValue(t, &q, valid, CTRL_ABSOLUTE);
                QuatToEuler(q, angles, EULERTYPE_XYZ);
            } else {
                AngAxis axisAngle;
                controller->GetValue(t, &axisAngle, valid, CTRL_ABSOLUTE);
                Quat(axisAngle).GetEuler(&angles[0], &angles[1], &angles[2]);
            }
            // The first sample has nothing to continue from, as the buffer may still hold another
            // record's angles. Later ones are compared with their predecessor, so a sampler has to
            // be called in rising time order.
            if (!mFirst)
                AnimationExporter::makeEulerContinuous(mPrevious, angles);
            std::copy(angles, angles + 3, mPrevious);
            raw = {angles[0], angles[1], angles[2], 1.0f};
            base = Animation::ROTATION_X;
            break;
        }
        case SCALE_VALUE: {
            ScaleValue value;
            controller->GetValue(t, &value, valid, CTRL_ABSOLUTE);
            if (isAxisAngleKind(kind))
                raw = scaleAxisAngle(value.q, kind);
            else
                raw = {value.s.x, value.s.y, value.s.z, 1.0f};
            base = Animation::POSITION_X;
            break;
        }
        case MATRIX_VALUE: {
            // The host keeps its axes and the translation in rows, and the loops write them as
            // columns. Row 3, the translation, therefore lands in out[3], out[7] and out[11], and
            // the fixed last row is 0 0 0 1.
            Matrix3 m = localTransform(mAnimation.getNode(), t);
            for (int c = 0; c < 3; ++c) {
                for (int r = 0; r < 4; ++r)
                    out[c * 4 + r] = m.GetRow(r)[c];
            }
            out[12] = 0.0f;
            out[13] = 0.0f;
            out[14] = 0.0f;
            out[15] = 1.0f;
            mFirst = false;
            return;
        }
        case NONE:
            return;
        }
        mFirst = false;
        if (mCount == 1) {
            // `base` is still -1 for a plain float, which reads component 0. For the others it is
            // the kind of component 0, so POSITION_Y picks raw[1].
            out[0] = mAnimation.convert(raw[std::size_t(base < 0 ? 0 : componentOfKind(kind, base))]);
            return;
        }
        for (int i = 0; i < mCount; ++i)
            out[i] = mAnimation.convert(raw[std::size_t(i)]);
    }

private:
    // Held by reference, so the record must outlive the sampler and its vector must not grow
    // meanwhile if the record lives in one.
    const Animation& mAnimation;
    float* mPrevious;
    Mode mMode = NONE;
    int mCount = 0;
    bool mFirst = true;
};

}  // namespace

Matrix3 localTransform(INode* node, TimeValue t)
{
    Matrix3 m = node->GetNodeTM(t);
    INode* parent = node->GetParentNode();
    // Host matrices act on row vectors, so the node's transform is local times parent, and
    // multiplying by the parent's inverse on the right leaves the local part. Both are taken at
    // the same time; a child of the scene root keeps its world transform.
    if (parent && !parent->IsRootNode())
        m = m * Inverse(parent->GetNodeTM(t));
    return m;
}

void AnimationExporter::makeEulerContinuous(const float previous[3], float angles[3])
{
    // Brings each angle within half a turn of its predecessor. In degrees, -170 after 170 differs
    // by -340 and becomes 190.
    auto adjust = [previous](float* e) {
        for (int k = 0; k < 3; ++k) {
            while (e[k] - previous[k] > PI_FLOAT)
                e[k] -= TWO_PI_FLOAT;
            while (e[k] - previous[k] < -PI_FLOAT)
                e[k] += TWO_PI_FLOAT;
        }
    };
    auto distance = [previous](const float* e) {
        float sum = 0.0f;
        for (int k = 0; k < 3; ++k)
            sum += (e[k] - previous[k]) * (e[k] - previous[k]);
        return sum;
    };
    adjust(angles);
    // Adding pi to X and Z and mirroring Y gives the same orientation. In degrees, after (0, 85,
    // 0) the host may report (180, 85, 180) for a turn of 95 about Y; the alternative, brought
    // near, is (0, 95, 0) and wins. It needs an adjustment of its own before the distances can be
    // compared, and a tie keeps the host's triple.
    float alternative[3] = {angles[0] + PI_FLOAT, PI_FLOAT - angles[1], angles[2] + PI_FLOAT};
    adjust(alternative);
    if (distance(alternative) < distance(angles))
        std::copy(alternative, alternative + 3, angles);
}

bool AnimationExporter::sampleRange(std::int64_t& start, std::int64_t& end) const
{
    const ExportOptions& options = mSession.getOptions();
    start = options.animationStart();
    end = options.animationEndExclusive();
    // A stored range far beyond the scene's (the default ends at the largest
    // tick) would ask for millions of samples.
    Interface* host = mSession.getMaxInterface() ? mSession.getMaxInterface() : GetCOREInterface();
    Interval sceneRange = host->GetAnimRange();
    start = std::max<std::int64_t>(start, sceneRange.Start());
    // The scene's end is inclusive and the result is exclusive, so a scene from 0 to 16000 ends at
    // 16001 and its last frame is still sampled. Widening before the + 1 keeps the largest tick
    // from overflowing.
    end = std::min<std::int64_t>(end, std::int64_t{sceneRange.End()} + 1);
    // The check on ticks per frame also guards the callers, which use it as loop step and divisor.
    return start < end && GetTicksPerFrame() > 0;
}

bool AnimationExporter::isAnimated(const Animation& animation)
{
    Control* controller = animation.getController();
    if (controller && !mSession.getOptions().sampleAnimation()) {
        if (IKeyControl* keys = GetKeyControlInterface(controller)) {
            // A single key cannot make a curve, so a key-based controller with fewer than two is
            // settled here without sampling, whether or not its class is in the table.
            if (keys->GetNumKeys() < 2)
                return false;
            if (const KeyClass* keyClass = findKeyClass(controller->ClassID())) {
                if (keyClass->changeTest == ChangeTest::COMPARE_KEYS)
                    return keysChange(animation, keys, keyClass->id);
                // Equal Bezier keys may still have tangents that bend the curve between them, so
                // comparing the keys would not prove that the value stands still. Classes marked
                // SAMPLE fall through to the sampled test.
                if (keyClass->changeTest == ChangeTest::ALWAYS)
                    return true;
            }
        }
    }
    return samplesChange(animation);
}

// Each key is compared with the first instead of its neighbour, so slow drift is noticed: 0,
// 0.00006, 0.00012 moves by less than the tolerance per key, but the third differs from the first
// by more. Unfit kinds and empty tables count as unchanged.
bool AnimationExporter::keysChange(const Animation& animation, IKeyControl* keys, const Class_ID* keyClassId)
{
    KeyTable table;
    if (!readKeyTable(animation, keys, *findKeyClass(*keyClassId), mPreviousAngles, table) || table.keys.empty())
        return false;
    const KeyData& first = table.keys.front();
    for (const KeyData& key : table.keys)
        for (int c = 0; c < table.count; ++c)
            if (!same(animation.convert(key.value[std::size_t(c)]), animation.convert(first.value[std::size_t(c)])))
                return true;
    return false;
}

bool AnimationExporter::samplesChange(const Animation& animation)
{
    std::int64_t start, end;
    if (!sampleRange(start, end))
        return false;
    std::int64_t step = GetTicksPerFrame();
    // A range shorter than one frame has a single sample and nothing to compare it with.
    if ((end - start) / step < 1)
        return false;
    ValueSampler sampler(animation, mPreviousAngles);
    if (sampler.mode() == ValueSampler::NONE)
        return false;
    // Sixteen floats, the largest count a sampler reports, which is that of a matrix.
    float first[16];
    float values[16];
    sampler.sample(static_cast<TimeValue>(start), first);
    // Starts from the second frame and stops at the first difference. The 64-bit counter lets the
    // last step pass the end of TimeValue without wrapping.
    for (std::int64_t t = start + step; t < end; t += step) {
        sampler.sample(static_cast<TimeValue>(t), values);
        for (int i = 0; i < sampler.count(); ++i)
            if (!same(values[i], first[i]))
                return true;
    }
    return false;
}

// Follows the same choice as isAnimated with one difference: the four-component Bezier classes are
// tested by sampling but written from their keys.
void AnimationExporter::writeSources(Animation& animation)
{
    Control* controller = animation.getController();
    if (controller && !mSession.getOptions().sampleAnimation()) {
        if (IKeyControl* keys = GetKeyControlInterface(controller)) {
            // A record added without a test can arrive here with one key or none. It gets no
            // sources and its written bits stay as they were.
            if (keys->GetNumKeys() <= 1)
                return;
            if (const KeyClass* keyClass = findKeyClass(controller->ClassID())) {
                writeKeySources(animation, keys, keyClass->id);
                return;
            }
        }
    }
    writeSampledSources(animation);
}

void AnimationExporter::writeKeySources(Animation& animation, IKeyControl* keys, const Class_ID* keyClassId)
{
    const KeyClass& keyClass = *findKeyClass(*keyClassId);
    KeyTable table;
    bool valid = readKeyTable(animation, keys, keyClass, mPreviousAngles, table);
    std::string baseId = getBaseId(animation);
    std::uint32_t n = static_cast<std::uint32_t>(table.keys.size());

    std::vector<TimeValue> ticks;
    std::vector<float> times;
    for (const KeyData& key : table.keys) {
        ticks.push_back(key.time);
        times.push_back(static_cast<float>(key.time) * secondsPerTick());
    }
    // The rate is built from the same two host settings as secondsPerTick, 30 * 160 = 4800 for
    // instance, so the seconds in `times` and the tick test refer to one scale.
    writeTimeSource(*mSW, baseId + SUFFIX_INPUT, ticks, times, double(GetFrameRate()) * GetTicksPerFrame());
    if (!valid)
        return;

    int count = table.count;
    std::vector<float> output;
    output.reserve(std::size_t(n) * std::size_t(count));
    if (table.rotation)
        mRotationAngles.reserve(std::size_t(n) * std::size_t(count));
    for (const KeyData& key : table.keys) {
        for (int c = 0; c < count; ++c) {
            float value = animation.convert(key.value[std::size_t(c)]);
            output.push_back(value);
            // Kept aside for rotationHandle, which interpolates between converted angles. All keys
            // must be in before the tangent loop below starts.
            if (table.rotation)
                mRotationAngles.push_back(value);
        }
    }
    writeFloatSource(*mSW, baseId + SUFFIX_OUTPUT, n, std::uint32_t(count), outputNames(animation, count), output);

    std::vector<const std::string*> interpolations;
    if (table.tangents) {
        for (bool in : {true, false}) {
            std::vector<TangentPoint> handles;
            for (std::size_t k = 0; k < table.keys.size(); ++k) {
                for (int c = 0; c < count; ++c) {
                    Handle handle = table.rotation ? rotationHandle(table.keys, mRotationAngles, count, k, c, in)
                                                   : bezierHandle(table.keys, k, c, in);
                    float value = static_cast<float>(handle.value);
                    // Rotation handles were computed from converted angles, so converting them
                    // again would apply the functor twice. The other handles are still in host
                    // units and go through it here.
                    handles.push_back({handle.time, table.rotation ? value : animation.convert(value)});
                }
            }
            writeTangentSource(*mSW, baseId + (in ? SUFFIX_IN_TANGENT : SUFFIX_OUT_TANGENT), n, count, handles,
                               double(GetFrameRate()) * GetTicksPerFrame());
        }
        for (std::size_t k = 0; k < table.keys.size(); ++k)
            interpolations.push_back(&keyInterpolation(table.keys, k));
    } else {
        // Classes without tangents to write get one LINEAR entry per key, so this source has the
        // same count as the input source.
        interpolations.assign(n, &NAME_LINEAR);
    }
    // rotationHandle indexes from the start of this member, so angles left over would be taken for
    // those of the next rotation record. Clearing has to wait until both tangent sources are
    // written.
    mRotationAngles.clear();
    writeInterpolationSource(*mSW, baseId + SUFFIX_INTERPOLATION, interpolations);
    // 0x1f is all five source bits. 0x13 is input (0x01), output (0x02) and interpolation (0x10),
    // without the two tangents.
    animation.addWrittenSources(table.tangents ? 0x1f : 0x13);
}

void AnimationExporter::writeSampledSources(Animation& animation)
{
    std::int64_t start, end;
    if (!sampleRange(start, end))
        return;
    std::int64_t step = GetTicksPerFrame();
    // Must equal the number of passes of the loops below, since the sources state their count.
    // From 0 to an exclusive end of 16001 in steps of 160 it is 16000 / 160 + 1 = 101.
    std::uint32_t n = static_cast<std::uint32_t>((end - 1 - start) / step + 1);
    std::string baseId = getBaseId(animation);

    std::vector<TimeValue> ticks;
    std::vector<float> times;
    ticks.reserve(n);
    times.reserve(n);
    for (std::int64_t t = start; t < end; t += step) {
        ticks.push_back(static_cast<TimeValue>(t));
        times.push_back(static_cast<float>(t) / TICKS_PER_SECOND);
    }
    writeTimeSource(*mSW, baseId + SUFFIX_INPUT, ticks, times, TICKS_PER_SECOND);

    // A fresh sampler, so the first frame is taken as it is and rotation continuity starts over,
    // whatever the test at registration left in mPreviousAngles.
    ValueSampler sampler(animation, mPreviousAngles);
    if (sampler.mode() != ValueSampler::NONE) {
        int count = sampler.count();
        std::vector<float> output;
        output.reserve(std::size_t(n) * std::size_t(count));
        float values[16];
        for (std::int64_t t = start; t < end; t += step) {
            sampler.sample(static_cast<TimeValue>(t), values);
            output.insert(output.end(), values, values + count);
        }
        if (sampler.mode() == ValueSampler::MATRIX_VALUE) {
            // A matrix is one parameter of sixteen floats, so a single name goes with the stride
            // of 16, unlike the other kinds with a name per component.
            std::vector<std::string> names = {animation.getParameterNames() ? animation.getParameterNames()[0]
                                                                            : std::string()};
            writeFloatSource(*mSW, baseId + SUFFIX_OUTPUT, n, 16, names, output,
                             Wendric::ArraySource::MATRIX_SOURCE);
        } else {
            writeFloatSource(*mSW, baseId + SUFFIX_OUTPUT, n, std::uint32_t(count), outputNames(animation, count),
                             output);
        }
        // The same bits as key classes without tangents: input, output and interpolation.
        animation.addWrittenSources(0x13);
    }
    // Samples lie one frame apart and are joined by straight lines, with one name per sample.
    writeInterpolationSource(*mSW, baseId + SUFFIX_INTERPOLATION,
                             std::vector<const std::string*>(n, &NAME_LINEAR));
}

}  // namespace Tavrin
