/*
 * Checks animation curves and skin data for counts and indices that disagree, and gives animation
 * lists and controllers copies with array blocks of their own. Each check turns null away first,
 * then hands its findings to one local Problems object and returns that object's count, so 0 means
 * nothing disagreed. The checks only read the data they are given; results leave through the
 * return value, the printed lines and the caller's optional string.
 */
#include "framework/Animation.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <type_traits>

namespace Daskel {

namespace {

// The lines print counts as 32-bit integers.
std::string number(uint64_t value) { return std::to_string(static_cast<int32_t>(value)); }

// The problems a check finds: each counted, its line printed when asked, the first one's text kept
// for the caller. A text is made only when it is printed or kept.
class Problems {
public:
    Problems(const std::string& name, bool print, std::string* first) : mName(name), mPrint(print), mFirst(first) {}

    // Wraps the ready text in a callable, so counting, printing and keeping happen in one place,
    // the template below.
    void add(const std::string& text, bool printed = true) {
        add([&text] { return text; }, printed);
    }
    // The constraint leaves string literals to the overload above; without it they would match
    // this template better and fail at the call of text().
    template <typename Text>
        requires std::is_invocable_r_v<std::string, Text>
    void add(Text text, bool printed = true) {
        ++count;
        // The count is already raised here, so 1 means this is the first problem. It is kept even
        // when printing is off or the problem is marked as not printed.
        const bool keep = mFirst != nullptr && count == 1;
        if (!keep && !(printed && mPrint)) {
            return;
        }
        const std::string line = text();
        if (printed && mPrint) {
            std::printf("ERROR: [%s] %s\n", mName.c_str(), line.c_str());
        }
        if (keep) {
            *mFirst = line;
        }
    }

    int32_t count = 0;

private:
    // A reference, so the checked object must outlive this one.
    const std::string& mName;
    bool mPrint;
    std::string* mFirst;
};

// Other types, CARDINAL and BSPLINE included, need none, and a curve using only those is reported
// if it has tangents.
bool needsTangents(int32_t interpolation) {
    return interpolation == AnimationCurve::INTERPOLATION_BEZIER ||
           interpolation == AnimationCurve::INTERPOLATION_HERMITE;
}

}  // namespace

// The array type has no copy constructor, so the body clones it. The copied bindings still name
// the same curves by id.
AnimationList::AnimationList(const AnimationList& other) : ObjectTemplate(other) {
    other.bindings.cloneArray(bindings);
}

SkinController::SkinController(const SkinController& other)
    : Controller(other), skinControllerData(other.skinControllerData) {
    other.joints.cloneArray(joints);
}

// Fields are listed by hand: one added to the class but not here would silently keep its default
// in copies.
MorphController::MorphController(const MorphController& other)
    : Controller(other), morphWeights(other.morphWeights), originalId(other.originalId), name(other.name),
      morphMethod(other.morphMethod) {
    other.morphTargets.cloneArray(morphTargets);
}

int32_t validateAnimationCurve(const AnimationCurve* curve, bool print, std::string* firstProblem) {
    // Null counts as one problem but prints nothing and leaves firstProblem untouched.
    if (curve == nullptr) {
        return 1;
    }
    Problems problems(curve->name, print, firstProblem);
    const uint64_t keys = curve->getKeyCount();
    const uint64_t dimension = curve->outDimension;
    if (keys == 0) {
        problems.add("Animation curve has no keys.");
    }
    if (dimension == 0) {
        problems.add("Animation curve has no dimension.");
    }
    // Stops here because the sizes below are products of both numbers and would all be 0.
    if (problems.count != 0) {
        return problems.count;
    }

    // Counted and offered as first problem, but never printed, so the result can exceed the number
    // of lines.
    if (curve->outputValues.getValuesCount() != keys * dimension) {
        problems.add("Found " + number(curve->outputValues.getValuesCount()) + " output values for " + number(keys) +
                         " keys of dimension " + number(dimension),
                     false);
    }

    bool tangentsNeeded = false;
    const uint64_t typeCount = curve->interpolationTypes.getCount();
    if (curve->interpolationType == AnimationCurve::INTERPOLATION_MIXED) {
        if (typeCount != keys) {
            problems.add("Found " + number(typeCount) + " interpolation types for " + number(keys) + " keys");
        }
        // One BEZIER or HERMITE key is enough to require tangents for the whole curve.
        for (int32_t type : curve->interpolationTypes) {
            tangentsNeeded = tangentsNeeded || needsTangents(type);
        }
    } else {
        if (typeCount != 0) {
            problems.add("Found " + number(typeCount) + " mixed interpolation types (expected only one type).");
        }
        tangentsNeeded = needsTangents(curve->interpolationType);
    }

    // Tangents come as points (two values per key and dimension) or, as older documents write
    // them, as one value per key and dimension.
    const uint64_t expectedTangents = tangentsNeeded ? keys * dimension * 2 : 0;
    // With 4 keys of dimension 3, a BEZIER curve fits 24 or 12 values, a LINEAR one only 0. IN and
    // OUT are tested separately.
    const auto tangentCountFits = [&](uint64_t count) {
        return count == expectedTangents || (tangentsNeeded && count == keys * dimension);
    };
    const uint64_t inTangents = curve->inTangentValues.getValuesCount();
    if (!tangentCountFits(inTangents)) {
        problems.add("Found " + number(inTangents) + " IN tangent values for " + number(expectedTangents) + " tangents");
    }
    const uint64_t outTangents = curve->outTangentValues.getValuesCount();
    if (!tangentCountFits(outTangents)) {
        problems.add("Found " + number(outTangents) + " OUT tangent values for " + number(expectedTangents) +
                     " tangents");
    }
    return problems.count;
}

int32_t validateSkinControllerData(const SkinControllerData* skinData, bool print, std::string* firstProblem) {
    if (skinData == nullptr) {
        return 1;
    }
    Problems problems(skinData->name, print, firstProblem);
    const uint64_t joints = skinData->jointsCount;

    const uint64_t matrices = skinData->inverseBindMatrices.getCount();
    if (matrices != joints) {
        problems.add("found " + number(matrices) + " bind matrices and " + number(joints) + " joints");
    }

    // Summed in 64 bits so large 32-bit counts do not wrap. Vertices with 2, 3 and 1 joints give 6
    // pairs, so 6 weight indices and 6 joint indices are expected.
    uint64_t pairs = 0;
    for (uint32_t count : skinData->jointsPerVertex) {
        pairs += count;
    }

    const uint64_t weightIndexCount = skinData->weightIndices.getCount();
    if (pairs != weightIndexCount) {
        problems.add("found " + number(pairs) + " joint-Vertex Pairs and " + number(weightIndexCount) + " weights");
    }
    const uint64_t weightCount = skinData->weights.getValuesCount();
    // Runs to the array's own count, not to pairs, so a mismatch reported above cannot cause a
    // read past its end.
    for (uint64_t i = 0; i < weightIndexCount; ++i) {
        const uint32_t index = skinData->weightIndices[i];
        if (index >= weightCount) {
            // Passed as a callable because a bad skin can fail at every index, and most of those
            // texts may be neither printed nor kept.
            problems.add([&] {
                return "weight index " + number(i) + "=" + number(index) + " points outside of weight array of length " +
                       number(weightCount);
            });
        }
    }

    const uint64_t jointIndexCount = skinData->jointIndices.getCount();
    if (pairs != jointIndexCount) {
        problems.add("found " + number(pairs) + " joint-Vertex Pairs and " + number(jointIndexCount) + " joint indices");
    }
    for (uint64_t i = 0; i < jointIndexCount; ++i) {
        // Widened first so the smallest 32-bit index has an absolute value too.
        const uint64_t index = static_cast<uint64_t>(std::llabs(static_cast<long long>(skinData->jointIndices[i])));
        // The sign is ignored: with 3 joints, -2 passes as 2, while -3 is reported as 3.
        if (index >= joints) {
            problems.add([&] {
                return "joint index " + number(i) + "=" + number(index) + " points outside of joint array of length " +
                       number(joints);
            });
        }
    }
    return problems.count;
}

}  // namespace Daskel
