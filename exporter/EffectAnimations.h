// The animation registrations that effect values make.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/sdk/Animatable.h"

namespace Tavrin {

// Receives the animated effect values; the document's animation exporter
// answers them. Each call returns true when it recorded an animation, and the
// value then carries the sid so that the channel can address it.
class EffectAnimations {
public:
    virtual ~EffectAnimations();

    // A parameter of a ParamID-based block, with optional component names and
    // an optional scale applied to its values.
    virtual bool addAnimatedParameter2(IParamBlock2* block, ParamID id, const std::string& elementId,
                                       const std::string& sid, const std::vector<std::string>* names,
                                       std::optional<float> scale) = 0;
    // A float addressed as element `index` of the value with `sid`.
    virtual bool addAnimatedIndexedFloat(Control* controller, const std::string& elementId, const std::string& sid,
                                         int index) = 0;
};

}  // namespace Tavrin
