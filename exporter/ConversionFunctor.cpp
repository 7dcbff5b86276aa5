/*
 * Provides the scaling functor's clone, a new object the caller must delete, and one shared
 * radians-to-degrees instance.
 */
#include "exporter/ConversionFunctor.h"

namespace Tavrin {

ConversionFunctor::~ConversionFunctor() = default;

ConversionFunctor* ScaleConversionFunctor::clone() const
{
    return new ScaleConversionFunctor(mFactor);
}

const ScaleConversionFunctor& degreesFunctor()
{
    static const ScaleConversionFunctor functor(RADIANS_TO_DEGREES);
    return functor;
}

}  // namespace Tavrin
