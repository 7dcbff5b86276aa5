// The frame of library_animations: animations, samplers and channels.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "base/URI.h"
#include "writer/LibraryBase.h"

namespace Wendric {

// The animation library; interpolation names and the id suffixes of its sources are class constants.
class LibraryAnimations : public Library {
public:
    static const std::string& NAME_LINEAR;
    static const std::string& NAME_BEZIER;
    static const std::string& NAME_CARDINAL;
    static const std::string& NAME_HERMITE;
    static const std::string& NAME_BSPLINE;
    static const std::string& NAME_TCB;
    static const std::string& NAME_STEP;
    static const std::string& SUFFIX_INPUT;
    static const std::string& SUFFIX_OUTPUT;
    static const std::string& SUFFIX_IN_TANGENT;
    static const std::string& SUFFIX_OUT_TANGENT;
    static const std::string& SUFFIX_INTERPOLATION;
    static const std::string& SUFFIX_TCBS;
    static const std::string& SUFFIX_EASES;
    static const std::string& SUFFIX_ARRAY;
    static const std::string& SUFFIX_SAMPLER;

    // Interpolation type codes.
    enum InterpolationType : int32_t { LINEAR = 0, BEZIER = 1, CARDINAL = 2, HERMITE = 3, BSPLINE = 4, STEP = 5 };

    // The library over one stream writer; nothing is written until the first animation.
    explicit LibraryAnimations(StreamWriter& streamWriter);
    ~LibraryAnimations() override;

    // Opens an animation element (opening the library first when needed); closeLibrary closes it.
    void openAnimation(const std::string& id = EMPTY_TEXT, const std::string& name = EMPTY_TEXT);

    // The name of an interpolation code; empty for a code outside the table.
    static const std::string& getInterpolationTypeName(int32_t type);

private:
    // An animation element opened by this library.
    struct OpenAnimation {
        StreamWriter* streamWriter;
        OpenElementHandle handle;
    };
    std::deque<std::unique_ptr<OpenAnimation>> mOpenAnimations;
};

// A sampler: its id and inputs.
class AnimationSampler {
public:
    AnimationSampler(StreamWriter& streamWriter, const std::string& id)
        : mSW(&streamWriter), mId(id), mInputs(streamWriter) {}

    // Appends an input without offset and set.
    void addInput(int32_t semantic, const Orvane::URI& source) { mInputs.push_back(Input(semantic, source)); }
    // Writes the sampler with its inputs.
    void add() const;

private:
    StreamWriter* mSW;
    std::string mId;
    InputList mInputs;
};

// A channel binding a sampler to its target.
class AnimationChannel {
public:
    AnimationChannel(StreamWriter& streamWriter, const Orvane::URI& source, const std::string& target)
        : mSW(&streamWriter), mSource(source), mTarget(target) {}
    // Writes the channel element.
    void add() const;

private:
    StreamWriter* mSW;
    Orvane::URI mSource;
    std::string mTarget;
};

}  // namespace Wendric
