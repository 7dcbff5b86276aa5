// Animation curves into host key controllers, and the copy of a float
// controller with converted values that the assignments share.
#pragma once

#include "framework/Animation.h"
#include "hostlink/ConversionFunctor.h"
#include "importer/ImporterBase.h"

#include "host/sdk/Containers.h"
#include "host/sdk/Maths.h"

#include <cstdint>
#include <string>
#include <vector>

class IKeyControl;

namespace Tavrin {

struct ConversionFunctors;

// One sample of a transform: its tick, its matrix (host units) and the tangent types on either side.
struct TransformSample {
    TimeValue time;
    Matrix3 matrix;
    int in;
    int out;
};

// The base of the classes that make or bind key controllers.
class AnimationCreator : public ImporterBase {
public:
    using ImporterBase::ImporterBase;

    // A host copy of the controller; a float key controller's values and
    // Bezier slopes go through the functor (when there is one).
    // Keys whose converted values pass the float range are left out, told once as `what` (a node's
    // position, say).
    Control* cloneWithConversion(Control* controller, const ConversionFunctor* functor,
                                 const std::u16string& what = std::u16string());
    // Gives the transform controller position, Euler rotation and scale keys of the samples: each
    // sample a key, its angles turned the short way from the previous sample's.
    void setTransformSamples(Control* transform, const std::vector<TransformSample>& samples);

protected:
    // The binding at `index` of the list drives a host value, or its loss was told: the channel that
    // made it needs no word. A loss recorded before stays.
    void settleBinding(const Daskel::UniqueId& list, uint64_t index);
    // The binding's channel is named once the import ends: "Animation channel "T"" and then `rest`.
    void loseBinding(const Daskel::UniqueId& list, uint64_t index, const std::u16string& rest);
};

// Every how many frames samples fall for `frames` frames to give at most `limit` of them.
int64_t frameStride(double frames, double limit);
// The ticks of the frames strictly between two ticks, of every `stride`-th frame of the timeline.
std::vector<TimeValue> framesBetween(TimeValue start, TimeValue end, int64_t stride);

// One curve of the first load, recorded under its unique id.
class AnimationImporter : public AnimationCreator {
public:
    AnimationImporter(DocumentImporter* documentImporter, const Daskel::Animation& animation,
                      const ConversionFunctors& conversions);

    // True in every case.
    bool import();

private:
    Control* createFloatController(const Daskel::AnimationCurve& curve, uint64_t dimension);
    bool fillFloatKeys(IKeyControl* keys, const Daskel::AnimationCurve& curve, uint64_t dimension, bool linear);
    bool fillTransformKeys(Control* transform, const Daskel::AnimationCurve& curve);
    // Per key of a matrix curve: whether its time, values and tangents are finite numbers.
    std::vector<bool> soundTransformKeys(const Daskel::AnimationCurve& curve) const;
    // The samples of a matrix curve whose keys are all sound.
    std::vector<TransformSample> transformSamples(const Daskel::AnimationCurve& curve) const;
    // Widens the scene's animation range to the curve's keys (never narrows it).
    void widenAnimationRange(const Daskel::AnimationCurve& curve) const;
    // Keys past the host's time range go to its nearest end: one warning names them.
    void reportKeysPastTimeRange(const Daskel::AnimationCurve& curve) const;
    // Keys that find no tick of their own: one warning counts them.
    void reportCrowdedKeys(const Daskel::AnimationCurve& curve) const;

    const Daskel::Animation& animation;
    const ConversionFunctors& conversions;
    // Keys left out of the curve's controllers: a time or a value that is no finite number.
    uint64_t unsoundKeys = 0;
};

// Key times in ticks: the nearest tick, clamped to the tick range (NaN: 0).
int32_t toTicks(double time);

}  // namespace Tavrin
