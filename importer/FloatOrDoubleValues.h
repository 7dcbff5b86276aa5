// Reads the numbers of a float-or-double array in whichever precision the
// document gave them; the host takes floats.
#pragma once

#include "framework/Animatable.h"

#include <cstdint>

namespace Tavrin {

class FloatOrDoubleValues {
public:
    FloatOrDoubleValues() = default;
    explicit FloatOrDoubleValues(const Daskel::FloatOrDoubleArray& array)
        : f(array.getFloatValues()), d(array.getDoubleValues()), count(f ? f->getCount() : d ? d->getCount() : 0)
    {
    }

    // False when the array holds neither floats nor doubles.
    bool known() const { return f != nullptr || d != nullptr; }
    uint64_t size() const { return count; }
    // The value at i; 0 past the end.
    float at(uint64_t i) const
    {
        if (i >= count)
            return 0.0f;
        return f ? (*f)[i] : static_cast<float>((*d)[i]);
    }
    // The value at i in the precision the document gave (key times); 0 past the end.
    double exact(uint64_t i) const
    {
        if (i >= count)
            return 0.0;
        return f ? double((*f)[i]) : (*d)[i];
    }

private:
    const Daskel::ArrayPrimitiveType<float>* f = nullptr;
    const Daskel::ArrayPrimitiveType<double>* d = nullptr;
    uint64_t count = 0;
};

}  // namespace Tavrin
