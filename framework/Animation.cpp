#include "framework/Animation.h"

#include <cstdio>
#include <cstdlib>

namespace Daskel {

namespace {

// The lines print counts as 32-bit integers.
int asInt(uint64_t value) { return static_cast<int>(static_cast<int32_t>(value)); }

bool needsTangents(int32_t interpolation) {
    return interpolation == AnimationCurve::INTERPOLATION_BEZIER ||
           interpolation == AnimationCurve::INTERPOLATION_HERMITE;
}

}  // namespace

AnimationList::AnimationList(const AnimationList& other) : ObjectTemplate(other) {
    other.bindings.cloneArray(bindings);
}

SkinController::SkinController(const SkinController& other)
    : Controller(other), skinControllerData(other.skinControllerData) {
    other.joints.cloneArray(joints);
}

MorphController::MorphController(const MorphController& other)
    : Controller(other), morphWeights(other.morphWeights), originalId(other.originalId), name(other.name),
      morphMethod(other.morphMethod) {
    other.morphTargets.cloneArray(morphTargets);
}

int32_t validateAnimationCurve(const AnimationCurve* curve, bool print) {
    if (curve == nullptr) {
        return 1;
    }
    const char* name = curve->name.c_str();
    int32_t problems = 0;
    const uint64_t keys = curve->getKeyCount();
    const uint64_t dimension = curve->outDimension;
    if (keys == 0) {
        if (print) {
            std::printf("ERROR: [%s] Animation curve has no keys.\n", name);
        }
        ++problems;
    }
    if (dimension == 0) {
        if (print) {
            std::printf("ERROR: [%s] Animation curve has no dimension.\n", name);
        }
        ++problems;
    }
    if (problems != 0) {
        return problems;
    }

    if (curve->outputValues.getValuesCount() != keys * dimension) {
        ++problems;
    }

    bool tangentsNeeded = false;
    const uint64_t typeCount = curve->interpolationTypes.getCount();
    if (curve->interpolationType == AnimationCurve::INTERPOLATION_MIXED) {
        if (typeCount != keys) {
            if (print) {
                std::printf("ERROR: [%s] Found %d interpolation types for %d keys\n", name, asInt(typeCount),
                            asInt(keys));
            }
            ++problems;
        }
        for (int32_t type : curve->interpolationTypes) {
            tangentsNeeded = tangentsNeeded || needsTangents(type);
        }
    } else {
        if (typeCount != 0) {
            if (print) {
                std::printf("ERROR: [%s] Found %d mixed interpolation types (expected only one type).\n", name,
                            asInt(typeCount));
            }
            ++problems;
        }
        tangentsNeeded = needsTangents(curve->interpolationType);
    }

    // Tangents come as points (two values per key and dimension) or, as older documents write
    // them, as one value per key and dimension.
    const uint64_t expectedTangents = tangentsNeeded ? keys * dimension * 2 : 0;
    const auto tangentCountFits = [&](uint64_t count) {
        return count == expectedTangents || (tangentsNeeded && count == keys * dimension);
    };
    const uint64_t inTangents = curve->inTangentValues.getValuesCount();
    if (!tangentCountFits(inTangents)) {
        if (print) {
            std::printf("ERROR: [%s] Found %d IN tangent values for %d tangents\n", name, asInt(inTangents),
                        asInt(expectedTangents));
        }
        ++problems;
    }
    const uint64_t outTangents = curve->outTangentValues.getValuesCount();
    if (!tangentCountFits(outTangents)) {
        if (print) {
            std::printf("ERROR: [%s] Found %d OUT tangent values for %d tangents\n", name, asInt(outTangents),
                        asInt(expectedTangents));
        }
        ++problems;
    }
    return problems;
}

int32_t validateSkinControllerData(const SkinControllerData* skinData, bool print) {
    if (skinData == nullptr) {
        return 1;
    }
    const char* name = skinData->name.c_str();
    int32_t problems = 0;
    const uint64_t joints = skinData->jointsCount;

    const uint64_t matrices = skinData->inverseBindMatrices.getCount();
    if (matrices != joints) {
        if (print) {
            std::printf("ERROR: [%s] found %d bind matrices and %d joints\n", name, asInt(matrices), asInt(joints));
        }
        ++problems;
    }

    uint64_t pairs = 0;
    for (uint32_t count : skinData->jointsPerVertex) {
        pairs += count;
    }

    const uint64_t weightIndexCount = skinData->weightIndices.getCount();
    if (pairs != weightIndexCount) {
        if (print) {
            std::printf("ERROR: [%s] found %d joint-Vertex Pairs and %d weights\n", name, asInt(pairs),
                        asInt(weightIndexCount));
        }
        ++problems;
    }
    const uint64_t weightCount = skinData->weights.getValuesCount();
    for (uint64_t i = 0; i < weightIndexCount; ++i) {
        const uint32_t index = skinData->weightIndices[i];
        if (index >= weightCount) {
            if (print) {
                std::printf("ERROR: [%s] weight index %d=%d points outside of weight array of length %d\n", name,
                            asInt(i), asInt(index), asInt(weightCount));
            }
            ++problems;
        }
    }

    const uint64_t jointIndexCount = skinData->jointIndices.getCount();
    if (pairs != jointIndexCount) {
        if (print) {
            std::printf("ERROR: [%s] found %d joint-Vertex Pairs and %d joint indices\n", name, asInt(pairs),
                        asInt(jointIndexCount));
        }
        ++problems;
    }
    for (uint64_t i = 0; i < jointIndexCount; ++i) {
        // Widened first so the smallest 32-bit index has an absolute value too.
        const uint64_t index = static_cast<uint64_t>(std::llabs(static_cast<long long>(skinData->jointIndices[i])));
        if (index >= joints) {
            if (print) {
                std::printf("ERROR: [%s] joint index %d=%d points outside of joint array of length %d\n", name,
                            asInt(i), asInt(index), asInt(joints));
            }
            ++problems;
        }
    }
    return problems;
}

}  // namespace Daskel
