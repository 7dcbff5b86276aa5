/*
 * Implements a number list that holds either floats or doubles. The value type selects the array
 * in use; the first append settles it, and values of the other precision are then refused, not
 * converted.
 */
#include "framework/Animatable.h"

namespace Daskel {

FloatOrDoubleArray::FloatOrDoubleArray(const FloatOrDoubleArray& other)
    : Animatable(other), mValueType(other.mValueType) {
    if (mValueType == DATA_TYPE_FLOAT) {
        other.mFloatValues.cloneArray(mFloatValues);
    } else if (mValueType == DATA_TYPE_DOUBLE) {
        other.mDoubleValues.cloneArray(mDoubleValues);
    }
}

FloatOrDoubleArray& FloatOrDoubleArray::operator=(const FloatOrDoubleArray& other) {
    // Without this test, self-assignment would empty the arrays below before they are cloned.
    if (this == &other) {
        return *this;
    }
    Animatable::operator=(other);
    // An empty allocation frees an owned block and lets go of a borrowed one, so the flags 3 that
    // follow never claim a block this list was only lent.
    mFloatValues.allocMemory(0, 0);
    // Both arrays are emptied whatever the type, so values left behind by setType do not survive
    // the assignment.
    mDoubleValues.allocMemory(0, 0);
    mFloatValues.setFlags(ArrayFlags::DEFAULT);
    mDoubleValues.setFlags(ArrayFlags::DEFAULT);
    mValueType = other.mValueType;
    if (mValueType == DATA_TYPE_FLOAT) {
        other.mFloatValues.cloneArray(mFloatValues);
    } else if (mValueType == DATA_TYPE_DOUBLE) {
        other.mDoubleValues.cloneArray(mDoubleValues);
    }
    return *this;
}

uint64_t FloatOrDoubleArray::getValuesCount() const {
    switch (mValueType) {
    case DATA_TYPE_FLOAT:
        return mFloatValues.getCount();
    case DATA_TYPE_DOUBLE:
        return mDoubleValues.getCount();
    default:
        return 0;
    }
}

// Even an append of zero values settles the type, after which doubles are refused.
bool FloatOrDoubleArray::appendValues(const float* values, uint64_t count) {
    if (mValueType == DATA_TYPE_DOUBLE) {
        return false;
    }
    mValueType = DATA_TYPE_FLOAT;
    mFloatValues.appendValues(values, count);
    return true;
}

bool FloatOrDoubleArray::appendValues(const double* values, uint64_t count) {
    if (mValueType == DATA_TYPE_FLOAT) {
        return false;
    }
    mValueType = DATA_TYPE_DOUBLE;
    mDoubleValues.appendValues(values, count);
    return true;
}

// The type stays as it is, so an emptied float list still refuses doubles until setType changes
// it.
void FloatOrDoubleArray::releaseMemory() {
    if (mValueType == DATA_TYPE_FLOAT) {
        mFloatValues.releaseMemory();
    } else if (mValueType == DATA_TYPE_DOUBLE) {
        mDoubleValues.releaseMemory();
    }
}

}  // namespace Daskel
