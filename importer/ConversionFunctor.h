// Value conversions applied to imported numbers (lengths, angles, times,
// shininess, weights): the export's functors, with the import's constants.
#pragma once

#include "exporter/ConversionFunctor.h"

namespace Tavrin {

// Degrees to radians, in the single precision the host's angles have.
constexpr float DEGREES_TO_RADIANS = 0.017453292f;

// The shared 0.01 conversion (percent to fraction, shininess).
inline const ScaleConversionFunctor& hundredthFunctor()
{
    static const ScaleConversionFunctor instance(0.01f);
    return instance;
}

}  // namespace Tavrin
