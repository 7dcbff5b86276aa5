/*
 * Collects animated values of the scene as Animation records and writes them out as one animation
 * library. The add methods turn a controller, a parameter or a node into one or more records, and
 * most of them pass through addIfAnimated, which drops what does not change. writeLibrary then
 * goes over the collected list three times, for sources, samplers and channels. The three are tied
 * together by ids that getBaseId derives from the record, so equal records give equal ids. The
 * tick length is state shared by the whole process and is set separately from the exporter.
 */
#include "exporter/AnimationExporter.h"

#include <set>

#include "exporter/ExportSession.h"
#include "host/sdk/Animatable.h"
#include "host/sdk/Interface.h"
#include "hostlink/ConversionFunctor.h"

namespace Tavrin {
namespace {

// Holds 1/4800 until initializeSecondsPerTick replaces it with the host's value.
float gSecondsPerTick = 1.0f / 4800.0f;

// The class ids that containsSpecialController looks for. They are compared whole, both parts of
// the id.
const Class_ID SPECIAL_CONTROLLERS[] = {Class_ID(0x2019, 0), Class_ID(0x2020, 0), Class_ID(0x2021, 0)};

// Writes one sampler input per written source, in source order.
void addSamplerInputs(Wendric::AnimationSampler& sampler, const std::string& baseId, int writtenSources)
{
    // One row of the table below: the bit that marks a source as written, the semantic of its
    // input and the ending of its id.
    struct SourceInput {
        int bit;
        int semantic;
        const std::string& suffix;
    };
    const SourceInput inputs[] = {
        {Animation::INPUT_SOURCE, Wendric::InputSemantic::INPUT, Wendric::LibraryAnimations::SUFFIX_INPUT},
        {Animation::OUTPUT_SOURCE, Wendric::InputSemantic::OUTPUT, Wendric::LibraryAnimations::SUFFIX_OUTPUT},
        {Animation::IN_TANGENT_SOURCE, Wendric::InputSemantic::IN_TANGENT,
         Wendric::LibraryAnimations::SUFFIX_IN_TANGENT},
        {Animation::OUT_TANGENT_SOURCE, Wendric::InputSemantic::OUT_TANGENT,
         Wendric::LibraryAnimations::SUFFIX_OUT_TANGENT},
        {Animation::INTERPOLATION_SOURCE, Wendric::InputSemantic::INTERPOLATION,
         Wendric::LibraryAnimations::SUFFIX_INTERPOLATION},
    };
    // The order of the table is the order of the inputs. If the bits for input, output and
    // interpolation are set, those three are written in that order and the tangents are left out.
    for (const SourceInput& input : inputs)
        if (writtenSources & input.bit)
            sampler.addInput(input.semantic, Orvane::URI("", baseId + input.suffix));
}

}  // namespace

float secondsPerTick()
{
    return gSecondsPerTick;
}

// Has to run again if the host's frame rate changes, since the result is stored. For example, 30
// frames per second of 160 ticks make 4800 ticks per second.
void initializeSecondsPerTick()
{
    int ticksPerSecond = GetFrameRate() * GetTicksPerFrame();
    gSecondsPerTick = 1.0f / static_cast<float>(ticksPerSecond);
}

// The names are static because a record keeps just the pointer. Callers may also pass a pointer
// into the array: adding 1 makes "Y" the first name.
const std::string* point3ParameterNames()
{
    static const std::string names[] = {"X", "Y", "Z"};
    return names;
}

const std::string* axisAngleParameterNames()
{
    static const std::string names[] = {"X", "Y", "Z", "ANGLE"};
    return names;
}

// A single name for all sixteen values. It does not become part of an address, because joinAddress
// appends a name to records of dimension 1 alone.
const std::string* matrixParameterNames()
{
    static const std::string names[] = {"TRANSFORM"};
    return names;
}

const std::string* angleParameterNames()
{
    static const std::string names[] = {"ANGLE"};
    return names;
}

// ------------------------------------------------------------ Animation

Animation::Animation(Control* controller, const std::string& id, const std::string& sid,
                     const std::string* parameterNames, int kind, const ConversionFunctor* conversion)
    : mController(controller), mId(id), mSid(sid), mParameterNames(parameterNames), mKind(kind),
      mConversion(conversion ? conversion->clone() : nullptr)
{
}

// Records are copied into the exporter's list, so each copy gets its own clone of the conversion.
// The controller, the node and the parameter names are shared pointers to things the record does
// not own.
Animation::Animation(const Animation& other)
    : mController(other.mController), mNode(other.mNode), mId(other.mId), mSid(other.mSid),
      mParameterNames(other.mParameterNames), mIndex(other.mIndex), mKind(other.mKind),
      mWrittenSources(other.mWrittenSources),
      mConversion(other.mConversion ? other.mConversion->clone() : nullptr)
{
}

// Copies first and then takes over the parts of the copy, so a failure while cloning or copying
// strings leaves this record as it was.
Animation& Animation::operator=(const Animation& other)
{
    if (this != &other) {
        Animation copy(other);
        mController = copy.mController;
        mNode = copy.mNode;
        mId = std::move(copy.mId);
        mSid = std::move(copy.mSid);
        mParameterNames = copy.mParameterNames;
        mIndex = copy.mIndex;
        mKind = copy.mKind;
        mWrittenSources = copy.mWrittenSources;
        mConversion = std::move(copy.mConversion);
    }
    return *this;
}

Animation::~Animation() = default;

// Without a conversion the value passes through unchanged.
float Animation::convert(float value) const
{
    return mConversion ? (*mConversion)(value) : value;
}

// How many floats one value of this kind has. Besides sizing the data, a result of 1 lets
// joinAddress append the parameter name.
int Animation::getDimension(int kind)
{
    switch (kind) {
    case FLOAT:
    case POSITION_X:
    case POSITION_Y:
    case POSITION_Z:
    case ROTATION_X:
    case ROTATION_Y:
    case ROTATION_Z:
        return 1;
    case POINT3:
        return 3;
    case COLOR:
    // Three numbers for the axis and one for the angle.
    case SCALE_ROTATION_AXIS:
    case INVERSE_SCALE_ROTATION_AXIS:
        return 4;
    case MATRIX:
        return 16;
    default:
        return 0;
    }
}

// ------------------------------------------------------------ registration

AnimationExporter::AnimationExporter(Wendric::StreamWriter& streamWriter, ExportSession& session)
    : Wendric::LibraryAnimations(streamWriter), mSession(session)
{
}

AnimationExporter::~AnimationExporter() = default;

// The gate for most records. A record with a controller needs that controller to be animated, one
// without needs a node; after this quick test isAnimated decides. The record is copied into the
// list, and the result tells the caller whether it was added.
bool AnimationExporter::addIfAnimated(const Animation& animation)
{
    Control* controller = animation.getController();
    bool candidate = controller ? controller->IsAnimated() != 0 : animation.getNode() != nullptr;
    if (!candidate || !isAnimated(animation))
        return false;
    mAnimations.push_back(animation);
    return true;
}

bool AnimationExporter::addAnimatedFloat(Control* controller, const std::string& id, const std::string& sid,
                                         const std::string* parameterNames, const ConversionFunctor* conversion)
{
    // Tested before the record is built, so a controller that is not animated costs no strings and
    // no cloned conversion.
    if (!controller || !controller->IsAnimated())
        return false;
    return addIfAnimated(Animation(controller, id, sid, parameterNames, Animation::FLOAT, conversion));
}

bool AnimationExporter::addAnimatedIndexedFloat(Control* controller, const std::string& id, const std::string& sid,
                                                int index, const ConversionFunctor* conversion)
{
    if (!controller || !controller->IsAnimated())
        return false;
    Animation animation(controller, id, sid, nullptr, Animation::FLOAT, conversion);
    // The index takes the place of a parameter name: with id "g", sid "w" and index 2 the target
    // becomes "g/w(2)".
    animation.setIndex(index);
    return addIfAnimated(animation);
}

// If the controller has separate X, Y and Z controllers, each animated one gets a float record of
// its own; otherwise one record covers all three values.
bool AnimationExporter::addAnimatedPoint3(Control* controller, const std::string& id, const std::string& sid)
{
    if (!controller || !controller->IsAnimated())
        return false;
    Control* parts[3] = {controller->GetXController(), controller->GetYController(), controller->GetZController()};
    if (parts[0] && parts[1] && parts[2]) {
        bool added = false;
        // Moving the name pointer by i gives the record "X", "Y" or "Z" as its name, so the three
        // targets differ. One added part is enough for the result to be true.
        for (int i = 0; i < 3; ++i)
            if (parts[i]->IsAnimated())
                added |= addIfAnimated(Animation(parts[i], id, sid, point3ParameterNames() + i, Animation::FLOAT));
        return added;
    }
    return addIfAnimated(Animation(controller, id, sid, point3ParameterNames(), Animation::POINT3));
}

// Unlike the point version, a single part controller is enough to treat the colour by its parts,
// and missing parts are passed over. A parameterNames that is not null must have four entries, one
// for each possible part.
bool AnimationExporter::addAnimatedColor(Control* controller, const std::string& id, const std::string& sid,
                                         const std::string* parameterNames, const ConversionFunctor* conversion)
{
    if (!controller)
        return false;
    Control* parts[4] = {controller->GetXController(), controller->GetYController(), controller->GetZController(),
                         controller->GetWController()};
    if (parts[0] || parts[1] || parts[2] || parts[3]) {
        bool added = false;
        for (int i = 0; i < 4; ++i)
            if (parts[i] && parts[i]->IsAnimated())
                added |= addIfAnimated(Animation(parts[i], id, sid, parameterNames ? parameterNames + i : nullptr,
                                                 Animation::FLOAT, conversion));
        return added;
    }
    // Reached when there are no parts, so the animation can lie in the controller itself and is
    // asked for there.
    if (!controller->IsAnimated())
        return false;
    return addIfAnimated(Animation(controller, id, sid, parameterNames, Animation::COLOR, conversion));
}

// With check false the record skips isAnimated and is added as soon as the controller reports that
// it is animated. The kind tells a plain rotation axis from an inverse one.
bool AnimationExporter::addAnimatedAngleAxis(Control* controller, const std::string& id, const std::string& sid,
                                             int kind, bool check)
{
    if (!controller || !controller->IsAnimated())
        return false;
    Animation animation(controller, id, sid, axisAngleParameterNames(), kind);
    if (check)
        return addIfAnimated(animation);
    mAnimations.push_back(animation);
    return true;
}

// Has no controller, so the node makes the record a candidate in addIfAnimated. With id "n" the
// target is "n/matrix".
bool AnimationExporter::addAnimatedTransformation(INode* node, const std::string& id)
{
    Animation animation(nullptr, id, "matrix", matrixParameterNames(), Animation::MATRIX);
    animation.setNode(node);
    return addIfAnimated(animation);
}

namespace {

bool isColorParameter(int type)
{
    return type == TYPE_RGBA || type == TYPE_COLOR;
}

// A percentage is a float that the host shows a hundred times larger; its
// controller is a float controller like any other.
bool isFloatParameter(int type)
{
    return type == TYPE_FLOAT || type == TYPE_PCNT_FRAC;
}

}  // namespace

// Sends the controller to the float or colour method by parameter type. Parameters of other types
// are not exported, and the result is then false.
bool AnimationExporter::addAnimatedParameterValue(Control* controller, int type, const std::string& id,
                                                  const std::string& sid, const std::string* parameterNames,
                                                  const ConversionFunctor* conversion)
{
    if (!controller || !controller->IsAnimated())
        return false;
    if (isFloatParameter(type))
        return addAnimatedFloat(controller, id, sid, parameterNames, conversion);
    if (isColorParameter(type))
        return addAnimatedColor(controller, id, sid, parameterNames, conversion);
    return false;
}

// The index selects the controller and the type alike. The conversion comes before the parameter
// names here, while addAnimatedParameter2 takes them the other way round.
bool AnimationExporter::addAnimatedParameter(IParamBlock* block, int index, const std::string& id,
                                             const std::string& sid, const ConversionFunctor* conversion,
                                             const std::string* parameterNames)
{
    if (!block)
        return false;
    return addAnimatedParameterValue(block->GetController(index), block->GetParameterType(index), id, sid,
                                     parameterNames, conversion);
}

bool AnimationExporter::addAnimatedParameter2(IParamBlock2* block, int paramId, const std::string& id,
                                              const std::string& sid, const std::string* parameterNames,
                                              const ConversionFunctor* conversion)
{
    if (!block)
        return false;
    ParamID param = static_cast<ParamID>(paramId);
    // Controllers are found by animation number and types by parameter id, so the id is translated
    // first. A result of -1 means the parameter has no such number and nothing is added.
    int animNum = block->GetAnimNum(param, 0);
    if (animNum == -1)
        return false;
    return addAnimatedParameterValue(block->GetControllerByAnimNum(animNum), block->GetParameterType(param), id, sid,
                                     parameterNames, conversion);
}

// Adds the record without any test, so the caller must already know that it belongs in the
// library.
void AnimationExporter::addAnimation(const Animation& animation)
{
    mAnimations.push_back(animation);
}

// Searches the controller and everything below it, depth first, and stops at the first match. Null
// and float controllers answer false at once, without a look at their class id or their subs.
bool AnimationExporter::containsSpecialController(Control* controller)
{
    if (!controller || controller->SuperClassID() == CTRL_FLOAT_CLASS_ID)
        return false;
    Class_ID cid = controller->ClassID();
    for (const Class_ID& special : SPECIAL_CONTROLLERS)
        if (cid == special)
            return true;
    for (int i = 0; i < controller->NumSubs(); ++i) {
        Animatable* sub = controller->SubAnim(i);
        // Every sub-animatable of a controller that is tested is a controller.
        if (sub && containsSpecialController(static_cast<Control*>(sub)))
            return true;
    }
    return false;
}

// ------------------------------------------------------------ ids and library

namespace {

// The record's id, sid, index or first parameter name, joined with the separators of ids or of targets.
std::string joinAddress(const Animation& animation, const char* sidSeparator, const char* indexOpen,
                        const char* indexClose)
{
    std::string text = animation.getId();
    // With an empty sid its separator is left out as well, so the text is never left with a stray
    // one.
    if (!animation.getSid().empty())
        text += sidSeparator + animation.getSid();
    // Index 0 is a real index, and a negative one means there is none. An index takes precedence
    // over a parameter name.
    if (animation.getIndex() >= 0)
        text += indexOpen + std::to_string(static_cast<unsigned>(animation.getIndex())) + indexClose;
    else if (animation.getDimension() == 1 && animation.getParameterNames())
        text += "." + animation.getParameterNames()[0];
    return text;
}

}  // namespace

// Used as the stem of element ids, so slash and parentheses become underscores. Id "g", sid "w"
// and index 2 give "g_w_2_"; id "g", sid "t" and the name "X" give "g_t.X".
std::string AnimationExporter::getBaseId(const Animation& animation)
{
    return joinAddress(animation, "_", "_", "_");
}

// The address of the animated value, as a channel names it: "g/w(2)" or "g/t.X" for the same two
// records.
std::string AnimationExporter::getTarget(const Animation& animation)
{
    return joinAddress(animation, "/", "(", ")");
}

void AnimationExporter::writeLibrary()
{
    // Leaves before anything is opened, so a scene without animation gets no empty library.
    if (mAnimations.empty())
        return;
    openAnimation();
    // A second record with a base id already written would repeat its element ids.
    std::vector<bool> written(mAnimations.size(), false);
    std::set<std::string> baseIds;
    for (std::size_t i = 0; i < mAnimations.size(); ++i) {
        // The first record with a base id wins. A later one stays unmarked in written, and the two
        // passes below skip it too.
        if (!baseIds.insert(getBaseId(mAnimations[i])).second)
            continue;
        written[i] = true;
        // Must come before the passes below, which read from the record which sources were
        // written.
        writeSources(mAnimations[i]);
    }
    for (std::size_t i = 0; i < mAnimations.size(); ++i) {
        const Animation& animation = mAnimations[i];
        // A record without written sources would give a sampler without inputs. The channel pass
        // makes the same test, so no channel refers to a sampler that was left out.
        if (!written[i] || animation.getWrittenSources() == 0)
            continue;
        std::string baseId = getBaseId(animation);
        Wendric::AnimationSampler sampler(*mSW, baseId + SUFFIX_SAMPLER);
        addSamplerInputs(sampler, baseId, animation.getWrittenSources());
        sampler.add();
    }
    for (std::size_t i = 0; i < mAnimations.size(); ++i) {
        const Animation& animation = mAnimations[i];
        if (!written[i] || animation.getWrittenSources() == 0)
            continue;
        // The source is built from the same base id and suffix as the sampler's id above. Both
        // must change together, or the channel points at nothing.
        Wendric::AnimationChannel channel(*mSW, Orvane::URI("", getBaseId(animation) + SUFFIX_SAMPLER),
                                          getTarget(animation));
        channel.add();
    }
    closeLibrary();
}

}  // namespace Tavrin
