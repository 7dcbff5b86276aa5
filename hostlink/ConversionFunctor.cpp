/*
 * Clones scaling functors and hands out two shared ones, each built on the first call and kept
 * until the program ends.
 */
#include "hostlink/ConversionFunctor.h"

#include "base/Math.h"

namespace Tavrin {

ConversionFunctor::~ConversionFunctor() = default;

ConversionFunctor* ScaleConversionFunctor::clone() const
{
    return new ScaleConversionFunctor(mFactor);
}

const ScaleConversionFunctor& degreesFunctor()
{
    static const ScaleConversionFunctor functor(static_cast<float>(Orvane::Math::RADIANS_TO_DEGREES));
    return functor;
}

const ScaleConversionFunctor& hundredthFunctor()
{
    // An input of 50 gives 0.5.
    static const ScaleConversionFunctor functor(0.01f);
    return functor;
}

}  // namespace Tavrin
