/*
 * Turns the parse events of animation and controller libraries into curves, pending channel
 * bindings, skins and morphs. Sources close first and are kept by id; a sampler, skin or morph
 * then looks them up by the ids its inputs name, copies the values their accessors select, and is
 * checked or handed over when its element ends. Samplers leave an entry in mSamplers that a later
 * channel combines with its target address to choose an animation class. Both loaders carry state
 * from one event to the next, so the begin, data and end calls must arrive in document order, and
 * the end calls reset what the next element must not inherit. Most problems are reported through
 * handleLoaderError and the element is skipped or left out, while parsing goes on.
 */
#include "loader/AnimationLoaders.h"

#include "loader/DocumentProcessor.h"
#include "loader/SidTree.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>

namespace Morrask {

namespace {

using Curve = Daskel::AnimationCurve;

// The position of a name is its Curve interpolation value: interpolationOfName casts the index and
// reportShortInterpolations indexes back, so the order must stay that of the enum. Slot 0 is a
// placeholder for no name.
constexpr std::array<std::string_view, 8> INTERPOLATION_NAMES = {
    "", "LINEAR", "BEZIER", "CARDINAL", "HERMITE", "BSPLINE", "STEP", "MIXED",
};

// Compares by length, as the parser's text comes with a length. Null text becomes an empty view,
// and since the search starts at 1 an empty name matches nothing and yields INTERPOLATION_UNKNOWN.
// "STEP", for example, is found at index 6 and returned as 6.
int32_t interpolationOfName(const ParserString& name) {
    const std::string_view text(name.text != nullptr ? name.text : "", name.text != nullptr ? name.length : 0);
    for (std::size_t i = 1; i < INTERPOLATION_NAMES.size(); ++i) {
        if (text == INTERPOLATION_NAMES[i]) {
            return static_cast<int32_t>(i);
        }
    }
    return Curve::INTERPOLATION_UNKNOWN;
}

// The order must match the names array in samplerSemantic, which casts an array index to this
// type.
enum SamplerSemantic : int32_t { SAMPLER_NONE, SAMPLER_INPUT, SAMPLER_OUTPUT, SAMPLER_INTERPOLATION, SAMPLER_IN_TANGENT, SAMPLER_OUT_TANGENT };

// The first problem a check found, and how many more there are.
std::string problemSummary(const std::string& first, int32_t problems) {
    // With the text "Bad key." and 3 problems the result is "Bad key (and 2 more problems)"; with
    // 2 problems it ends in "(and 1 more problem)", and with 1 just the stop is dropped. The
    // callers go on with their own words after it.
    std::string text = first;
    // Sentence ends are the message's to set.
    if (!text.empty() && text.back() == '.') {
        text.pop_back();
    }
    if (problems > 1) {
        text += " (and " + std::to_string(problems - 1) + (problems == 2 ? " more problem)" : " more problems)");
    }
    return text;
}

// The argument goes straight to strcmp and must not be null; begin_sampler_input checks that
// before it calls. A semantic that is not listed gives SAMPLER_NONE, which makes the input be
// ignored.
SamplerSemantic samplerSemantic(const char* semantic) {
    constexpr std::array<const char*, 6> names = {"", "INPUT", "OUTPUT", "INTERPOLATION", "IN_TANGENT", "OUT_TANGENT"};
    for (std::size_t i = 1; i < names.size(); ++i) {
        if (std::strcmp(semantic, names[i]) == 0) {
            return static_cast<SamplerSemantic>(i);
        }
    }
    return SAMPLER_NONE;
}

// One recognised accessor layout: its named params in order, the animation class they stand for,
// and the physical quantity of each value in an element.
struct ParamPattern {
    std::vector<std::pair<std::string, std::string>> params;
    uint32_t animationClass;
    // One entry per value rather than per param: the single float4x4 param of a matrix has
    // sixteen. TIME has none, so an output with that layout gets its dimensions from the padding
    // in begin_sampler_input.
    std::vector<int32_t> quantities;
};

constexpr int32_t LENGTH = Curve::PHYSICAL_DIMENSION_LENGTH;
constexpr int32_t ANGLE = Curve::PHYSICAL_DIMENSION_ANGLE;
constexpr int32_t COLOR = Curve::PHYSICAL_DIMENSION_COLOR;
constexpr int32_t NUMBER = Curve::PHYSICAL_DIMENSION_NUMBER;

using Binding = Daskel::AnimationBinding;

const std::vector<ParamPattern>& paramPatterns() {
    // Built once on the first call and constant afterwards, so the pointers matchParams hands out
    // stay valid. In the matrix row the 4th, 8th and 12th values are lengths, the translation of a
    // row by row matrix, and the others are plain numbers.
    static const std::vector<ParamPattern> patterns = {
        {{{"TIME", "float"}}, Binding::TIME, {}},
        {{{"", "float"}}, Binding::FLOAT, {NUMBER}},
        {{{"X", "float"}}, Binding::X, {LENGTH}},
        {{{"Y", "float"}}, Binding::Y, {LENGTH}},
        {{{"Z", "float"}}, Binding::Z, {LENGTH}},
        {{{"R", "float"}}, Binding::R, {COLOR}},
        {{{"G", "float"}}, Binding::G, {COLOR}},
        {{{"B", "float"}}, Binding::B, {COLOR}},
        {{{"A", "float"}}, Binding::A, {COLOR}},
        {{{"ANGLE", "float"}}, Binding::ANGLE, {ANGLE}},
        {{{"X", "float"}, {"Y", "float"}, {"Z", "float"}}, Binding::XYZ, {LENGTH, LENGTH, LENGTH}},
        {{{"R", "float"}, {"G", "float"}, {"B", "float"}}, Binding::RGB, {COLOR, COLOR, COLOR}},
        {{{"R", "float"}, {"G", "float"}, {"B", "float"}, {"A", "float"}}, Binding::RGBA, {COLOR, COLOR, COLOR, COLOR}},
        {{{"X", "float"}, {"Y", "float"}, {"Z", "float"}, {"ANGLE", "float"}},
         Binding::AXIS_ANGLE,
         {NUMBER, NUMBER, NUMBER, ANGLE}},
        {{{"TRANSFORM", "float4x4"}},
         Binding::MATRIX4X4,
         {NUMBER, NUMBER, NUMBER, LENGTH, NUMBER, NUMBER, NUMBER, LENGTH, NUMBER, NUMBER, NUMBER, LENGTH, NUMBER,
          NUMBER, NUMBER, NUMBER}},
    };
    return patterns;
}

// A layout matches only when the number, order, names and types of the params all agree: R, G, B
// as floats is RGB, while B, G, R matches nothing and gives null.
const ParamPattern* matchParams(const std::vector<std::pair<std::string, std::string>>& params) {
    for (const ParamPattern& pattern : paramPatterns()) {
        if (pattern.params == params) {
            return &pattern;
        }
    }
    return nullptr;
}

}  // namespace

// Gives 0 when no layout matches; channelAnimationClass takes that 0 as input and may still settle
// on a class from the number of values.
uint32_t animationClassOfParams(const std::vector<std::pair<std::string, std::string>>& params) {
    const ParamPattern* pattern = matchParams(params);
    return pattern != nullptr ? pattern->animationClass : 0;
}

// Chooses what a channel drives from three hints in order of weight: a member named in the target,
// then whether the target selects by other means, then the sampler's params checked against its
// number of output values. A result of 0 means that no class was found.
uint32_t channelAnimationClass(const SidAddress& target, uint32_t paramsClass, uint64_t dimension) {
    // The member decides alone here: a target ending in ANGLE gives Binding::ANGLE whatever the
    // sampler's params are called. An unlisted member gives 0, which begin_channel reports.
    if (target.memberSelection == SidAddress::MEMBER_SELECTION_NAME) {
        static const std::array<std::pair<std::string_view, uint32_t>, 8> members = {{
            {"X", Binding::X},
            {"Y", Binding::Y},
            {"Z", Binding::Z},
            {"R", Binding::R},
            {"G", Binding::G},
            {"B", Binding::B},
            {"A", Binding::A},
            {"ANGLE", Binding::ANGLE},
        }};
        for (const auto& [name, animationClass] : members) {
            if (target.memberName == name) {
                return animationClass;
            }
        }
        return 0;
    }
    // A selection by something other than a name, such as an index, gives no word to look up, so
    // the class of the source's params stands.
    if (target.memberSelection != SidAddress::MEMBER_SELECTION_NONE) {
        return paramsClass;
    }
    // The whole target is driven, so the number of values must fit the class. Three values with
    // unknown params count as XYZ, but stay RGB if the params said so; four values are ambiguous
    // without matching params and give 0; sixteen are a matrix whatever the params say.
    switch (dimension) {
    case 3:
        return paramsClass == Binding::XYZ || paramsClass == Binding::RGB ? paramsClass : Binding::XYZ;
    case 4:
        return paramsClass == Binding::RGBA || paramsClass == Binding::AXIS_ANGLE ? paramsClass : 0;
    case 16:
        return Binding::MATRIX4X4;
    default:
        return paramsClass;
    }
}

void InterpolationSource::appendName(const ParserString& name) {
    const int32_t type = interpolationOfName(name);
    // The enum value cannot tell what the document wrote, so the first unrecognised text is kept
    // beside it; begin_sampler_input passes it on to the curve.
    if (type == Curve::INTERPOLATION_UNKNOWN && unknownName.empty()) {
        unknownName.assign(name.text != nullptr ? name.text : "", name.text != nullptr ? name.length : 0);
    }
    appendType(type);
}

InterpolationSource InterpolationSource::accessed() const {
    // Builds a new source through appendType instead of copying the fields, so that commonType and
    // tangentsWanted follow from the entries actually read. If the accessor picks just the LINEAR
    // entries of a LINEAR, BEZIER list, the result is LINEAR and wants no tangents.
    InterpolationSource read(id);
    for (const uint64_t i : accessedIndices(interpolationTypes.size())) {
        read.appendType(interpolationTypes[i]);
    }
    // The text of an unknown name: only the first is kept.
    if (std::find(read.interpolationTypes.begin(), read.interpolationTypes.end(), Curve::INTERPOLATION_UNKNOWN) !=
        read.interpolationTypes.end()) {
        read.unknownName = unknownName;
    }
    return read;
}

std::vector<std::string> NameSource::accessed(const std::vector<std::string>& list) const {
    // The list is passed in because the names live in the loader's tables and not in the source,
    // which knows only how its accessor walks them.
    if (readsWhole(list.size())) {
        return list;
    }
    std::vector<std::string> read;
    for (const uint64_t i : accessedIndices(list.size())) {
        read.push_back(list[i]);
    }
    return read;
}

// Keeps three things in step: the list, whether a type in it needs tangents, and the one type that
// describes the whole list. LINEAR, LINEAR, BEZIER moves commonType from LINEAR to MIXED and sets
// tangentsWanted; once MIXED, it stays so.
void InterpolationSource::appendType(int32_t type) {
    interpolationTypes.push_back(type);
    if (type == Curve::INTERPOLATION_BEZIER || type == Curve::INTERPOLATION_HERMITE) {
        tangentsWanted = true;
    }
    // INTERPOLATION_UNKNOWN doubles as the mark that no type has been taken yet.
    if (commonType == Curve::INTERPOLATION_UNKNOWN) {
        commonType = type;
    } else if (type != commonType) {
        commonType = Curve::INTERPOLATION_MIXED;
    }
}

// ---- Animations

Daskel::UniqueId LibraryAnimationsLoader::getExtraDataUniqueId() const {
    // Extra data can belong to a curve only between begin_sampler and end_sampler; outside them
    // there is no curve to attach it to.
    return mCurve ? mCurve->uniqueId : Daskel::UniqueId::INVALID;
}

bool LibraryAnimationsLoader::begin_animation(const AnimationAttributes& attributes) {
    if (attributes.id != nullptr) {
        mAnimationId = attributes.id;
    } else {
        mAnimationId = "animation_" + std::to_string(mGeneratedIds++);
    }
    // An animation without id or name is told by the name of the animation that holds it, else
    // by the id it was given here; never by the name of the animation read before it.
    mEnclosingNames.push_back(mAnimationName);
    // Remembers how many sources existed when the animation opened. findSamplerSource compares a
    // source's order with it to tell the sources read inside the animation from earlier ones. It
    // is pushed and popped together with mEnclosingNames.
    mAnimationSources.push_back(mSources.size());
    if (attributes.name != nullptr || attributes.id != nullptr) {
        // The name wins over the id. With neither, a nested animation keeps the enclosing name
        // that is still set, and a top-level one, where the stack holds just the entry pushed
        // above, takes its generated id.
        mAnimationName = attributes.name != nullptr ? attributes.name : attributes.id;
    } else if (mEnclosingNames.size() == 1) {
        mAnimationName = mAnimationId;
    }
    return true;
}

bool LibraryAnimationsLoader::end_animation() {
    // Restores the name that begin_animation saved, so a sampler that follows a nested animation
    // is again told by the outer name.
    if (!mEnclosingNames.empty()) {
        mAnimationName = std::move(mEnclosingNames.back());
        mEnclosingNames.pop_back();
        mAnimationSources.pop_back();
    }
    mAnimationId.clear();
    return true;
}

// Opens the curve that the following inputs fill and end_sampler writes. The curve exists before
// its inputs are read, so its unique id can already be recorded for channels.
bool LibraryAnimationsLoader::begin_sampler(const SamplerAttributes& attributes) {
    mCurve = std::make_unique<Curve>(getUniqueIdById(attributes.id, Daskel::ClassIds::ANIMATION));
    mCurve->name = mAnimationName;
    noteSamplerBehaviours(attributes);
    mCurve->originalId = mAnimationId;
    // Cleared before the id is looked at: a sampler without an id gets no entry, and its inputs
    // must not write into the entry of the sampler before it.
    mCurrentSampler = nullptr;
    if (attributes.id != nullptr && *attributes.id != '\0') {
        // Starts with no animation class and dimension 0; the OUTPUT input fills both in.
        // begin_channel later finds the entry by the sampler's id.
        mCurrentSampler = &mSamplers.emplace(attributes.id, SamplerEntry{mCurve->uniqueId, 0}).first->second;
    }
    return true;
}

// Resolves a source id for the open animation. With a single source the plain lookup is enough;
// when several share the id, the open animations are searched from the innermost outwards and the
// nearest one that holds such a source decides.
SourceBase* LibraryAnimationsLoader::findSamplerSource(const std::string& id) {
    SourceBase* first = findSourceById(id);
    const std::vector<SourceBase*>* shared = sourcesSharingId(id);
    if (shared == nullptr) {
        return first;
    }
    // The sources of an id are held in the order they closed, so those of an animation are the
    // tail from the first closed inside it: a search, not a scan, as a library may hold tens of
    // thousands of animations that each name their sources alike.
    for (auto from = mAnimationSources.rbegin(); from != mAnimationSources.rend(); ++from) {
        // Say sources of orders 0, 4 and 7 share the id. An animation opened at 5 finds just 7 and
        // returns it; one opened at 3 finds 4 and 7, which is ambiguous, so 4 is used and
        // reported; one opened at 8 finds none and the search moves to the animation around it.
        const auto found = std::partition_point(shared->begin(), shared->end(),
                                                [from](const SourceBase* source) { return source->order < *from; });
        if (found == shared->end()) {
            continue;
        }
        if (found + 1 == shared->end()) {
            return *found;
        }
        first = *found;
        break;
    }
    // The insert succeeds once per id, so a library that repeats the clash in thousands of
    // samplers reports it a single time. If no open animation holds a source of that id, the
    // result of the plain lookup is used.
    if (mAmbiguousSourceIds.insert(id).second) {
        handleLoaderError(ERROR_DATA_NOT_VALID,
                          "Several sources share the id \"" + id + "\": the sampler of animation \"" + mAnimationName +
                              "\" that names it reads the first of them.",
                          0);
    }
    return first;
}

// Copies one input of the sampler into the open curve. Inputs with a missing attribute, an
// unlisted semantic or an unresolved source are passed over with true, so they do not stop the
// parse; a curve left incomplete is for the check in end_sampler.
bool LibraryAnimationsLoader::begin_sampler_input(const InputAttributes& attributes) {
    if (!mCurve || attributes.source == nullptr || attributes.semantic == nullptr) {
        return true;
    }
    const SamplerSemantic semantic = samplerSemantic(attributes.semantic);
    SourceBase* source = semantic != SAMPLER_NONE ? findSamplerSource(sourceIdFromUri(attributes.source)) : nullptr;
    if (source == nullptr) {
        return true;
    }
    const bool isFloat = source->getDataType() == SourceBase::DATA_TYPE_FLOAT;
    switch (semantic) {
    case SAMPLER_INPUT:
        if (isFloat) {
            mCurve->inPhysicalDimension = animationClassOfParams(source->readParams()) == 1
                                              ? Curve::PHYSICAL_DIMENSION_TIME
                                              : Curve::PHYSICAL_DIMENSION_UNKNOWN;
            copyAccessedValuesIfEmpty(*source, mCurve->inputValues, true);
        }
        break;
    case SAMPLER_OUTPUT:
        if (isFloat) {
            const uint64_t dimension = source->valuesPerElement();
            if (mCurrentSampler != nullptr) {
                // The params give the channel's class and the quantities of the curve's values in
                // one match. They are noted on the sampler's entry because the curve is gone by
                // the time a channel reads them.
                const ParamPattern* pattern = matchParams(source->readParams());
                mCurrentSampler->animationClass = pattern != nullptr ? pattern->animationClass : 0;
                if (pattern != nullptr) {
                    mCurve->outPhysicalDimensions.appendValues(pattern->quantities.data(), pattern->quantities.size());
                }
            }
            copyAccessedValuesIfEmpty(*source, mCurve->outputValues, false);
            if (mCurrentSampler != nullptr && mCurrentSampler->dimension == 0) {
                mCurrentSampler->dimension = dimension;
            }
            // Brings the list up to one quantity per output value. Three values with unmatched
            // params get three UNKNOWN entries; params X, Y, Z already gave three lengths, so
            // nothing is added.
            while (mCurve->outPhysicalDimensions.getCount() < dimension) {
                mCurve->outPhysicalDimensions.append(Curve::PHYSICAL_DIMENSION_UNKNOWN);
            }
            mCurve->outDimension = dimension;
        }
        break;
    case SAMPLER_INTERPOLATION:
        // The type check has to come before the static_cast below, as the input may name a float
        // source. A curve that already has a known interpolation keeps it.
        if (source->getDataType() == SourceBase::DATA_TYPE_INTERPOLATION &&
            mCurve->interpolationType == Curve::INTERPOLATION_UNKNOWN) {
            const auto& names = static_cast<const InterpolationSource&>(*source);
            // Declared outside the conditional so the reference below has an object to bind to
            // that lives to the end of the case. A source read whole is used in place and not
            // copied.
            InterpolationSource reshaped(names.id);
            const InterpolationSource& interpolation = names.readsWhole() ? names : (reshaped = names.accessed());
            mCurve->interpolationType = static_cast<Curve::InterpolationType>(interpolation.commonType);
            mCurve->unknownInterpolation = interpolation.unknownName;
            mTangentsWanted = interpolation.tangentsWanted;
            mInterpolationNames = interpolation.interpolationTypes.size();
            // The list for single keys is needed only when the types differ; a uniform curve is
            // fully described by interpolationType.
            if (interpolation.commonType == Curve::INTERPOLATION_MIXED) {
                mCurve->interpolationTypes.appendValues(interpolation.interpolationTypes.data(),
                                                        interpolation.interpolationTypes.size());
            }
        }
        break;
    case SAMPLER_IN_TANGENT:
    case SAMPLER_OUT_TANGENT:
        // mTangentsWanted is true until an INTERPOLATION input says otherwise, so tangents that
        // come before it are copied and end_sampler releases them if they prove needless. The
        // order of the inputs therefore does not matter.
        if (isFloat && mTangentsWanted) {
            copyAccessedValuesIfEmpty(
                *source, semantic == SAMPLER_IN_TANGENT ? mCurve->inTangentValues : mCurve->outTangentValues, true);
        }
        break;
    case SAMPLER_NONE:
        break;
    }
    return true;
}

// Completes, checks and writes the curve, then resets the sampler state. A curve that fails the
// check is reported and dropped with a true result; a false result can come only from the writer.
bool LibraryAnimationsLoader::end_sampler() {
    bool result = true;
    if (mCurve) {
        // Only now have all inputs been seen. BEZIER and HERMITE are the types that keep their
        // tangents.
        if (!mTangentsWanted) {
            mCurve->inTangentValues.releaseMemory();
            mCurve->outTangentValues.releaseMemory();
        }
        if (wantsKind(ObjectKinds::ANIMATION)) {
            // Covers both a sampler without an INTERPOLATION input and one whose names were not
            // recognised. It is set before the check so that the check sees the type that will be
            // written.
            if (mCurve->interpolationType == Curve::INTERPOLATION_UNKNOWN) {
                mCurve->interpolationType = Curve::INTERPOLATION_LINEAR;
            }
            std::string problem;
            if (const int32_t problems = validateAnimationCurve(mCurve.get(), false, &problem); problems != 0) {
                handleLoaderError(ERROR_DATA_NOT_VALID,
                                  "Animation curve \"" + mCurve->name + "\" not valid! " +
                                      problemSummary(problem, problems) + "; the curve is left out.",
                                  0);
            } else {
                // Must run while mCurve and mInterpolationNames still belong to this sampler, that
                // is, before the resets below.
                reportShortInterpolations();
                result = writer()->writeAnimation(mCurve.get());
            }
        }
    }
    mCurve.reset();
    mCurrentSampler = nullptr;
    // Back to true, not false: the next sampler must accept tangents until its own INTERPOLATION
    // input has been read.
    mTangentsWanted = true;
    mInterpolationNames = 0;
    return result;
}

void LibraryAnimationsLoader::reportShortInterpolations() {
    // Names of one kind that do not reach every segment are read as that kind for the whole
    // curve: the segments past them get an interpolation the document does not give them.
    const uint64_t keys = mCurve->getKeyCount();
    const auto type = static_cast<std::size_t>(mCurve->interpolationType);
    // A curve of n keys has n - 1 segments. With 5 keys, 4 names suffice and nothing is said,
    // while 2 names are reported. No names at all means the default was used, and the bound on
    // type guards the table lookup in the message.
    if (mInterpolationNames == 0 || mInterpolationNames + 1 >= keys || type >= INTERPOLATION_NAMES.size() ||
        mCurve->interpolationType == Curve::INTERPOLATION_MIXED) {
        return;
    }
    handleLoaderError(ERROR_DATA_NOT_VALID,
                      "Animation curve \"" + mCurve->name + "\" names " + std::to_string(mInterpolationNames) +
                          " interpolation(s) for " + std::to_string(keys) + " keys; every segment is read as " +
                          std::string(INTERPOLATION_NAMES[type]) + ".",
                      0);
}

// Joins a target to a sampler that has already been read. The binding is only queued here, on the
// document loader, because the target's address is left to be resolved later.
bool LibraryAnimationsLoader::begin_channel(const ChannelAttributes& attributes) {
    const auto entry = mSamplers.find(sourceIdFromUri(attributes.source));
    // The lookup is made at once, so the sampler must come before its channels. A channel whose
    // sampler is not known is passed over without a message.
    if (entry == mSamplers.end()) {
        return true;
    }
    std::string text = attributes.target != nullptr ? attributes.target : "";
    SidAddress target(text);
    const uint32_t animationClass =
        channelAnimationClass(target, entry->second.animationClass, entry->second.dimension);
    // Such a channel binds nothing; post-processing still records it as unbound. Its member
    // names no value: a reference that does not resolve, as a target that names no element.
    if (target.memberSelection == SidAddress::MEMBER_SELECTION_NAME && animationClass == 0) {
        handleLoaderError(ERROR_UNRESOLVED_REFERENCE,
                          "Animation channel target \"" + text +
                              "\" selects no value a curve can drive; the channel is not bound.",
                          0);
    }
    // The address and the text are moved into the record, so the class and the message above must
    // be worked out before this.
    getDocumentLoader()->pendingAnimationBindings().push_back(
        PendingAnimationBinding{entry->second.curve, animationClass, std::move(target), std::move(text)});
    return true;
}

// Name arrays in an animation library are read as interpolation names. The declared count only
// reserves room; the list grows by the names that really arrive, and it may arrive in several data
// calls.
bool LibraryAnimationsLoader::begin_name_array(const NameArrayAttributes& attributes) {
    auto source = std::make_unique<InterpolationSource>(mCurrentSourceId);
    if ((attributes.presentAttributes & NameArrayAttributes::COUNT_PRESENT) != 0) {
        source->interpolationTypes.reserve(cappedReservation(attributes.count));
    }
    mCurrentSource = std::move(source);
    if (attributes.id != nullptr) {
        mCurrentArrayId = attributes.id;
    }
    return true;
}

bool LibraryAnimationsLoader::data_name_array(const ParserString* values, uint64_t count) {
    // The open source may be absent or of another type, and the static_cast below is valid only
    // after this check.
    if (!mCurrentSource || mCurrentSource->getDataType() != SourceBase::DATA_TYPE_INTERPOLATION) {
        return true;
    }
    auto& source = static_cast<InterpolationSource&>(*mCurrentSource);
    for (uint64_t i = 0; i < count; ++i) {
        source.appendName(values[i]);
    }
    return true;
}

void LibraryAnimationsLoader::noteSamplerBehaviours(const SamplerAttributes& attributes) {
    // The 1.5 behaviours outside the keys, in their schema order; CONSTANT and UNDEFINED need no
    // more than the curve's ends, what lies past the schema (no match, absent) says nothing.
    static const char* const names[] = {"CONSTANT", "CYCLE", "CYCLE_RELATIVE", "GRADIENT", "OSCILLATE", "UNDEFINED"};
    // The attribute value is used as an index into names, so 1 to 4 are CYCLE to OSCILLATE. The
    // range check also keeps values beyond the array from indexing it.
    auto lost = [](uint32_t behaviour) { return behaviour >= 1 && behaviour <= 4; };
    if (!lost(attributes.preBehavior) && !lost(attributes.postBehavior)) {
        return;
    }
    // Every such sampler is counted but only the first is described, which lets
    // end_library_animations give one message instead of one per sampler. Values 1 and 3 produce
    // "pre_behavior CYCLE and post_behavior GRADIENT".
    if (mLostBehaviours++ == 0) {
        std::string what;
        if (lost(attributes.preBehavior)) {
            what = std::string("pre_behavior ") + names[attributes.preBehavior];
        }
        if (lost(attributes.postBehavior)) {
            what += (what.empty() ? "" : " and ") + std::string("post_behavior ") + names[attributes.postBehavior];
        }
        mFirstLostBehaviour = "animation \"" + mAnimationName + "\" (" + what + ")";
    }
}

bool LibraryAnimationsLoader::end_library_animations() {
    if (mLostBehaviours > 0) {
        handleLoaderError(ERROR_DATA_NOT_VALID,
                          std::to_string(mLostBehaviours) +
                              " sampler(s) ask for a behaviour before or after their keys, the first of " +
                              mFirstLostBehaviour +
                              ", which is not imported: each curve keeps its first and last values there.",
                          0);
        // Starts the count afresh, so that the next library describes its own first sampler.
        mLostBehaviours = 0;
    }
    moveUpInSidTree();
    returnParserToCaller();
    return true;
}

// ---- Controllers

namespace {

// The order must match the names array in controllerSemantic, which casts an array index to this
// type.
enum ControllerSemantic : int32_t { C_NONE, C_JOINT, C_INV_BIND_MATRIX, C_WEIGHT, C_MORPH_TARGET, C_MORPH_WEIGHT };

ControllerSemantic controllerSemantic(const char* semantic) {
    constexpr std::array<const char*, 6> names = {"", "JOINT", "INV_BIND_MATRIX", "WEIGHT", "MORPH_TARGET", "MORPH_WEIGHT"};
    for (std::size_t i = 1; i < names.size(); ++i) {
        // Null is tested here and yields C_NONE, as begin_offset_input and begin_input pass the
        // attribute on unchecked.
        if (semantic != nullptr && std::strcmp(semantic, names[i]) == 0) {
            return static_cast<ControllerSemantic>(i);
        }
    }
    return C_NONE;
}

}  // namespace

// A morph still open (the parse stopped inside it) leaves nothing addressable.
LibraryControllersLoader::~LibraryControllersLoader() {
    // The node was given the address of this morph's weights, which are destroyed with mMorph.
    // After end_morph both members are null, so a finished morph keeps its node's target.
    if (mMorph && mMorphWeightsNode != nullptr) {
        mMorphWeightsNode->setTarget(nullptr, SID_TARGET_NONE);
    }
}

Daskel::UniqueId LibraryControllersLoader::getExtraDataUniqueId() const {
    if (mSkin) {
        return mSkin->uniqueId;
    }
    return mMorph ? mMorph->uniqueId : Daskel::UniqueId::INVALID;
}

bool LibraryControllersLoader::end_library_controllers() {
    moveUpInSidTree();
    returnParserToCaller();
    return true;
}

bool LibraryControllersLoader::begin_controller(const ControllerAttributes& attributes) {
    // Nothing of the previous controller names or shapes this one.
    mControllerOriginalId.clear();
    // Fewer than sixteen values in the document leave the remaining cells as this fresh matrix has
    // them.
    mBindShape = Orvane::Math::Matrix4();
    mBindShapeIndex = 0;
    if (attributes.id != nullptr) {
        mControllerId = attributes.id;
        mControllerOriginalId = attributes.id;
    }
    if (attributes.name != nullptr || attributes.id != nullptr) {
        // The name wins over the id; with neither, the name stays empty, as end_controller left
        // it.
        mControllerName = attributes.name != nullptr ? attributes.name : attributes.id;
    }
    return true;
}

bool LibraryControllersLoader::end_controller() {
    mControllerId.clear();
    mControllerName.clear();
    mBindShapeIndex = 0;
    return true;
}

// Opens a skin that the joints and vertex weights then fill. The geometry it deforms is looked up
// here and kept for joints, which needs it to complete waiting instance controllers.
bool LibraryControllersLoader::begin_skin(const SkinAttributes& attributes) {
    mKind = KIND_SKIN;
    mSkin = std::make_unique<Daskel::SkinControllerData>(
        getUniqueIdOfElement(mControllerId.empty() ? nullptr : mControllerId.c_str(), Daskel::ClassIds::SKIN_CONTROLLER_DATA));
    mSkin->originalId = mControllerOriginalId;
    mSkin->name = mControllerName;
    // Sources closed from here on belong to this skin; ownSource prefers them to earlier ones with
    // the same id.
    mOwnSourcesFrom = mSources.size();
    mSourceGeometry = findUniqueIdByUrl(attributes.source, false, Daskel::ClassIds::GEOMETRY);
    // The source address is resolved against the address of the file being read and stored under
    // the skin's unique id, so it outlasts the skin object.
    getDocumentLoader()->controllerSources()[mSkin->uniqueId] = Orvane::URI(getFileUri(), attributes.source.getURIString());
    return true;
}

// The skin is written only if the check finds no problem. A skin left out is reported and the
// result stays true, so the parse goes on.
bool LibraryControllersLoader::end_skin() {
    bool result = true;
    if (mSkin) {
        std::string problem;
        if (const int32_t problems = validateSkinControllerData(mSkin.get(), false, &problem); problems == 0) {
            result = writer()->writeSkinControllerData(mSkin.get());
        } else {
            handleLoaderError(ERROR_DATA_NOT_VALID,
                              "Skin controller \"" + mSkin->name + "\" not valid! " + problemSummary(problem, problems) +
                                  "; the skin is left out.",
                              0);
        }
    }
    mSkin.reset();
    endSkinOrMorph();
    return result;
}

bool LibraryControllersLoader::begin_morph(const MorphAttributes& attributes) {
    mKind = KIND_MORPH;
    mOwnSourcesFrom = mSources.size();
    mMorph = std::make_unique<Daskel::MorphController>(
        getUniqueIdOfElement(mControllerId.empty() ? nullptr : mControllerId.c_str(), Daskel::ClassIds::CONTROLLER));
    mSourceGeometry = getDocumentLoader()->getUniqueId(Orvane::URI(getFileUri(), attributes.source.getURIString()),
                                                       Daskel::ClassIds::GEOMETRY);
    mMorph->source = mSourceGeometry;
    mMorph->originalId = mControllerOriginalId;
    mMorph->name = mControllerName;
    // Any method other than RELATIVE, an absent one included, is read as NORMALIZED.
    mMorph->morphMethod = attributes.method == Daskel::MorphController::RELATIVE ? Daskel::MorphController::RELATIVE
                                                                                : Daskel::MorphController::NORMALIZED;
    return true;
}

bool LibraryControllersLoader::end_morph() {
    if (mMorph) {
        // release gives the morph up to addController, so the loader no longer owns it.
        addController(mMorph.release());
    }
    // The morph has left the loader, and the destructor must not detach its weights.
    mMorphWeightsNode = nullptr;
    endSkinOrMorph();
    return true;
}

// Walks back from the newest source to the first one of the open skin or morph, so the latest
// match wins. Only when there is none does it fall back on the lookup over all sources, which lets
// a controller use a source defined elsewhere.
SourceBase* LibraryControllersLoader::ownSource(const std::string& id) const {
    // A controller copied whole repeats its sources' ids: each copy reads its own.
    for (std::size_t i = mSources.size(); i > mOwnSourcesFrom; --i) {
        if (mSources[i - 1]->id == id) {
            return mSources[i - 1].get();
        }
    }
    return findSourceById(id);
}

// Drops what belongs to one skin or morph. mIdrefArrays keeps its lists; emptying mOwnNameLists is
// what makes the next controller replace a list of the same id rather than add to it. mNameList
// points into one of the tables and must not outlive the clearing.
void LibraryControllersLoader::endSkinOrMorph() {
    mNameArrays.clear();
    mOwnNameLists.clear();
    mNameList = nullptr;
    mSourceGeometry = Daskel::UniqueId::INVALID;
    mKind = KIND_NONE;
}

bool LibraryControllersLoader::end_vertex_weights() {
    // The next vertex_weights works out its own offsets. A larger offset left from this one would
    // lengthen its index groups and shift what data_v reads.
    mJointOffset = mWeightOffset = mLargestOffset = mPosition = 0;
    return true;
}

bool LibraryControllersLoader::begin_offset_input(const OffsetInputAttributes& attributes) {
    const uint64_t offset =
        (attributes.presentAttributes & OffsetInputAttributes::OFFSET_PRESENT) != 0 ? attributes.offset : 0;
    // Done before the source and semantic are looked at, since an input that is not used still
    // takes a slot in each index group and data_v has to step over it.
    if (offset > mLargestOffset) {
        mLargestOffset = offset;
    }
    if (attributes.source == nullptr) {
        return true;
    }
    const ControllerSemantic semantic = controllerSemantic(attributes.semantic);
    if (semantic == C_JOINT) {
        mJointOffset = offset;
    } else if (semantic == C_WEIGHT) {
        mWeightOffset = offset;
        SourceBase* source = ownSource(sourceIdFromUri(attributes.source));
        if (mSkin && source != nullptr && source->getDataType() == SourceBase::DATA_TYPE_FLOAT) {
            // The number of values is questioned only where a stride is set.
            if (source->stride != 0 && source->valuesPerElement() != 1) {
                // Which of the values is the weight the document does not say.
                handleLoaderError(ERROR_DATA_NOT_VALID,
                                  "The WEIGHT source \"" + source->id + "\" of skin controller \"" + mSkin->name +
                                      "\" gives " + std::to_string(source->valuesPerElement()) +
                                      " values an element where a weight is one: the skin takes no weights from it.",
                                  0);
            } else {
                // A source read whole hands its values over once; a later skin naming it gets a copy of none.
                takeAccessedValues(*source, mSkin->weights);
            }
        }
    }
    return true;
}

bool LibraryControllersLoader::data_vcount(const uint64_t* values, uint64_t count) {
    if (mSkin) {
        for (uint64_t i = 0; i < count; ++i) {
            mSkin->jointsPerVertex.append(static_cast<uint32_t>(static_cast<int32_t>(values[i])));
        }
    }
    return true;
}

// Splits the interleaved indices by their place in a group. With JOINT at offset 0 and WEIGHT at
// 1, the values 0 5 1 6 give joints 0, 1 and weights 5, 6. Two inputs at the same offset both
// receive the value.
bool LibraryControllersLoader::data_v(const int64_t* values, uint64_t count) {
    if (!mSkin) {
        return true;
    }
    for (uint64_t i = 0; i < count; ++i) {
        const auto value = static_cast<int32_t>(values[i]);
        if (mPosition == mJointOffset) {
            mSkin->jointIndices.append(value);
        }
        if (mPosition == mWeightOffset) {
            mSkin->weightIndices.append(static_cast<uint32_t>(value));
        }
        // mPosition is a member because a group may be cut between two data calls; a group has
        // mLargestOffset + 1 values.
        mPosition = mPosition == mLargestOffset ? 0 : mPosition + 1;
    }
    return true;
}

// Prepares the list that data_name_array fills, in the table for plain names or in the one for id
// references. Which table it is matters later: joints treats entries of the second as ids, and
// morphTargets looks only there.
void LibraryControllersLoader::beginNameList(NameTable& table, const NameArrayAttributes& attributes) {
    // Cleared first, so that the names of a source without an id are dropped by data_name_array
    // and not added to the list before it.
    mNameList = nullptr;
    if (mCurrentSourceId.empty()) {
        return;
    }
    // Its accessor shapes the list: closed with the source, it is found by the source's id.
    mCurrentSource = std::make_unique<NameSource>(mCurrentSourceId);
    if (attributes.id != nullptr) {
        mCurrentArrayId = attributes.id;
        mCurrentSource->arrayId = attributes.id;
    }
    mNameList = &table[mCurrentSourceId];
    // The list an earlier skin or morph left under the id is replaced, not added to: a controller
    // copied whole repeats its sources' ids.
    if (mOwnNameLists.insert(mCurrentSourceId).second) {
        mNameList->clear();
    }
    if ((attributes.presentAttributes & NameArrayAttributes::COUNT_PRESENT) != 0) {
        // The reservation comes on top of what the list holds, because an appended array continues
        // it.
        mNameList->reserve(mNameList->size() + cappedReservation(attributes.count));
    }
}

bool LibraryControllersLoader::begin_name_array(const NameArrayAttributes& attributes) {
    beginNameList(mNameArrays, attributes);
    return true;
}

bool LibraryControllersLoader::begin_idref_array(const NameArrayAttributes& attributes) {
    beginNameList(mIdrefArrays, attributes);
    return true;
}

bool LibraryControllersLoader::data_name_array(const ParserString* values, uint64_t count) {
    if (mNameList != nullptr) {
        if (mCurrentSource && mCurrentSource->getDataType() == SourceBase::DATA_TYPE_NAMES) {
            // Keeps the source's number of names in step with the list, over as many data calls as
            // it takes.
            static_cast<NameSource&>(*mCurrentSource).names += count;
        }
        for (uint64_t i = 0; i < count; ++i) {
            mNameList->emplace_back(values[i].text != nullptr ? values[i].text : "",
                                    values[i].text != nullptr ? values[i].length : 0);
        }
    }
    return true;
}

bool LibraryControllersLoader::data_bind_shape_matrix(const float* values, uint64_t count) {
    // Values past the sixteenth have no place in the matrix.
    for (uint64_t i = 0; i < count && mBindShapeIndex < 16; ++i) {
        mBindShape.setValue(static_cast<int>(mBindShapeIndex++), static_cast<double>(values[i]));
    }
    return true;
}

bool LibraryControllersLoader::end_bind_shape_matrix() {
    if (mSkin) {
        mSkin->bindShapeMatrix = mBindShape;
    }
    return true;
}

// Routes an input by its semantic, each one applying only while the matching kind, skin or morph,
// is open. The arrays and sources it names must already have been read. Inverse bind matrices and
// morph weights report their problems and go on, while joints and morph targets can stop the
// parse.
bool LibraryControllersLoader::begin_input(const InputAttributes& attributes) {
    if (attributes.source == nullptr) {
        return true;
    }
    const std::string sourceId = sourceIdFromUri(attributes.source);
    switch (controllerSemantic(attributes.semantic)) {
    case C_JOINT:
        return mSkin ? joints(sourceId) : true;
    case C_INV_BIND_MATRIX:
        if (mSkin) {
            inverseBindMatrices(sourceId);
        }
        return true;
    case C_MORPH_TARGET:
        return mMorph ? morphTargets(sourceId) : true;
    case C_MORPH_WEIGHT:
        if (mMorph) {
            morphWeights(sourceId);
        }
        return true;
    default:
        return true;
    }
}

// Hands the joint names to the file loader and to instance controllers that wait for this skin.
// Plain names are tried first; if the id is found only among the id references, namesAreIds tells
// the receivers so.
bool LibraryControllersLoader::joints(const std::string& sourceId) {
    bool namesAreIds = false;
    auto found = mNameArrays.find(sourceId);
    if (found == mNameArrays.end()) {
        found = mIdrefArrays.find(sourceId);
        namesAreIds = found != mIdrefArrays.end();
        if (!namesAreIds) {
            // The answer of handleLoaderError is inverted: if it returns true, the callback
            // returns false.
            return !handleLoaderError(ERROR_CONTROLLER_SOURCE,
                                      "Source with id \"" + sourceId + "\" in skin controller with  id \"" +
                                          mControllerOriginalId +
                                          "\" used in input with semantic SEMANTIC_JOINT could not be found!",
                                      0);
        }
    }
    const std::vector<std::string> names = accessedNames(sourceId, found->second, "JOINT", "skin");
    FileLoader* fileLoader = getFileLoader();
    fileLoader->addSkinJointNames(mSkin->uniqueId, names, namesAreIds);
    // Instance controllers read before this skin get their skin controller now.
    if (wantsKind(ObjectKinds::CONTROLLER) && mSourceGeometry.isValid()) {
        auto& table = getDocumentLoader()->instanceControllers();
        if (auto waiting = table.find(mSkin->uniqueId); waiting != table.end()) {
            auto& records = waiting->second;
            for (auto record = records.begin(); record != records.end();) {
                // A record leaves the queue only when its controller was made; the others stay.
                // erase returns the next record, so the iterator advances in just one of the two
                // branches.
                if (fileLoader->createSkinController(*record, mSkin->uniqueId, mSourceGeometry, names, namesAreIds)) {
                    record = records.erase(record);
                } else {
                    ++record;
                }
            }
        }
    }
    // Counts the names the accessor selects, which may be fewer than the array holds.
    mSkin->jointsCount = names.size();
    return true;
}

// Gives the names as the source's accessor selects them. Without a name source to ask, the whole
// list is returned; if an element holds more than one name, the result is empty, and the
// controller ends up with no joints or targets from it.
std::vector<std::string> LibraryControllersLoader::accessedNames(const std::string& sourceId,
                                                                 const std::vector<std::string>& names,
                                                                 const char* semantic, const char* controller) {
    const SourceBase* source = ownSource(sourceId);
    if (source == nullptr || source->getDataType() != SourceBase::DATA_TYPE_NAMES) {
        return names;
    }
    if (source->stride != 0 && source->valuesPerElement() != 1) {
        // Which of the names is the joint or target the document does not say.
        handleLoaderError(ERROR_DATA_NOT_VALID,
                          std::string("The ") + semantic + " source \"" + sourceId + "\" of " + controller +
                              " controller \"" + mControllerName + "\" gives " +
                              std::to_string(source->valuesPerElement()) + " names an element where one is read: the " +
                              controller + " takes no names from it.",
                          0);
        return {};
    }
    return static_cast<const NameSource&>(*source).accessed(names);
}

void LibraryControllersLoader::inverseBindMatrices(const std::string& sourceId) {
    SourceBase* source = ownSource(sourceId);
    if (source == nullptr || source->getDataType() != SourceBase::DATA_TYPE_FLOAT) {
        handleLoaderError(ERROR_DATA_NOT_VALID,
                          "SourceBase of skin controller with semantic SEMANTIC_INV_BIND_MATRIX not valid!", 0);
        return;
    }
    // Sixteen values an element, as the accessor gives them: from its offset, past the values of
    // unnamed params.
    if (source->stride == 0 || source->valuesPerElement() != 16) {
        handleLoaderError(ERROR_DATA_NOT_VALID,
                          "Stride of sourceBase of skin controller with semantic SEMANTIC_INV_BIND_MATRIX not valid!", 0);
        return;
    }
    const auto& values = static_cast<const FloatSource&>(*source).values;
    const std::vector<uint64_t> indices = source->accessedIndices(values.getCount());
    // Each matrix takes sixteen indices and an incomplete last one is dropped: 40 indices make 2
    // matrices.
    const uint64_t count = indices.size() / 16;
    Daskel::Matrix4Array& matrices = mSkin->inverseBindMatrices;
    matrices.allocMemory(count);
    // The count is set before the loop because the matrices are assigned by index and not
    // appended.
    matrices.setCount(count);
    for (uint64_t m = 0; m < count; ++m) {
        Orvane::Math::Matrix4 matrix;
        for (int i = 0; i < 16; ++i) {
            // The accessor's indices are used rather than the raw position, so an offset or
            // skipped values between elements do not shift the cells.
            matrix.setValue(i, static_cast<double>(values[indices[16 * m + static_cast<uint64_t>(i)]]));
        }
        matrices[m] = matrix;
    }
}

bool LibraryControllersLoader::morphTargets(const std::string& sourceId) {
    const auto found = mIdrefArrays.find(sourceId);
    if (found == mIdrefArrays.end()) {
        // As in joints, a true answer from handleLoaderError becomes false here.
        return !handleLoaderError(ERROR_CONTROLLER_SOURCE,
                                  "Source with id \"" + sourceId + "\" in morph controller with  id \"" +
                                      mControllerOriginalId +
                                      "\" used in input with semantic SEMANTIC_MORPH_TARGET could not be found!",
                                  0);
    }
    const std::vector<std::string> names = accessedNames(sourceId, found->second, "MORPH_TARGET", "morph");
    Daskel::UniqueIdArray& targets = mMorph->morphTargets;
    targets.allocMemory(names.size());
    targets.setCount(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Targets keep the order of the names in the document, so target i is the one that name i
        // gives.
        targets[i] = getUniqueIdById(names[i].c_str(), Daskel::ClassIds::GEOMETRY);
    }
    return true;
}

void LibraryControllersLoader::morphWeights(const std::string& sourceId) {
    SourceBase* source = ownSource(sourceId);
    if (source == nullptr || source->getDataType() != SourceBase::DATA_TYPE_FLOAT) {
        handleLoaderError(ERROR_DATA_NOT_VALID,
                          "SourceBase of skin controller with semantic SEMANTIC_MORPH_WEIGHT not valid!", 0);
        return;
    }
    // A source without a stride is reported and still read, one value per weight. More or fewer
    // than one value an element is reported and leaves the morph without weights from this source.
    if (source->stride == 0) {
        handleLoaderError(ERROR_DATA_NOT_VALID,
                          "Stride of sourceBase of skin controller with semantic SEMANTIC_MORPH_WEIGHT not found! "
                          "Assuming stride 1!",
                          0);
    } else if (source->valuesPerElement() != 1) {
        // One weight an element, as the accessor gives it: from its offset, past unnamed params.
        handleLoaderError(ERROR_DATA_NOT_VALID,
                          "Stride of sourceBase of skin controller with semantic SEMANTIC_MORPH_WEIGHT not valid!", 0);
        return;
    }
    // The node gets the address of the morph's weight array itself, so animations can address it
    // although the values are copied in only below. It is remembered so that the destructor can
    // detach it if the morph is never finished.
    mMorphWeightsNode = addAnimatableToSidTree(sourceId.c_str(), nullptr, &mMorph->morphWeights);
    // Tools address a weight through the source or through its array: both ids name the weights.
    if (mMorphWeightsNode != nullptr && !source->arrayId.empty()) {
        getDocumentLoader()->enterIdSidNode(source->arrayId, mMorphWeightsNode);
    }
    // Leaves the level that addAnimatableToSidTree entered, so what follows is not placed beneath
    // the weights.
    moveUpInSidTree();
    copyAccessedValuesIfEmpty(*source, mMorph->morphWeights, false);
}

}  // namespace Morrask
