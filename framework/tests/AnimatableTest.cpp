#include "framework/Animatable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

namespace {

using Daskel::Color;
using Daskel::FloatOrDoubleArray;
using Daskel::UniqueId;

TEST(ColorTest, DefaultIsInvalidPlaceholder) {
    const Color color;
    EXPECT_EQ(color.red, -1.0);
    EXPECT_EQ(color.green, -1.0);
    EXPECT_EQ(color.blue, -1.0);
    EXPECT_EQ(color.alpha, -1.0);
    EXPECT_TRUE(color.sid.empty());
    EXPECT_FALSE(color.animationList.isValid());
    EXPECT_FALSE(color.isValid());
}

TEST(ColorTest, ValidityTable) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Row {
        double r, g, b, a;
        bool valid;
    };
    const std::vector<Row> rows = {
        {0, 0, 0, 0, true},
        {1, 1, 1, 1, true},
        {0.25, 0.5, 0.75, 1, true},
        {1, 1, 1, 1.0000001, false},
        {0, -0.5, 0, 1, false},
        {-1, -1, -1, -1, false},
        {0, 0, 0, -1e-300, false},
        {1.5, 0, 0, 1, false},
        {nan, 0, 0, 1, false},
        {0, 0, 0, nan, false},
    };
    for (const Row& row : rows) {
        Color color;
        color.set(row.r, row.g, row.b, row.a, "c");
        EXPECT_EQ(color.isValid(), row.valid) << row.r << " " << row.g << " " << row.b << " " << row.a;
    }
}

TEST(ColorTest, SetAndCopyKeepEverything) {
    Color color;
    color.set(0.1, 0.2, 0.3, 0.4, "light_color");
    color.animationList = UniqueId(1000, 7, 0);
    const Color copy(color);
    EXPECT_EQ(copy.red, 0.1);
    EXPECT_EQ(copy.green, 0.2);
    EXPECT_EQ(copy.blue, 0.3);
    EXPECT_EQ(copy.alpha, 0.4);
    EXPECT_EQ(copy.sid, "light_color");
    EXPECT_EQ(copy.animationList, UniqueId(1000, 7, 0));
}

TEST(ColorTest, Constants) {
    struct Row {
        const Color& color;
        double r, g, b, a;
    };
    const std::vector<Row> rows = {
        {Color::WHITE, 1, 1, 1, 1},
        {Color::BLACK, 0, 0, 0, 1},
        {Color::GREY, 0.5, 0.5, 0.5, 1},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.color.red, row.r);
        EXPECT_EQ(row.color.green, row.g);
        EXPECT_EQ(row.color.blue, row.b);
        EXPECT_EQ(row.color.alpha, row.a);
        EXPECT_TRUE(row.color.sid.empty());
        EXPECT_EQ(row.color.animationList, UniqueId::INVALID);
        EXPECT_TRUE(row.color.isValid());
    }
}

TEST(AnimatableFloatTest, DefaultsAndCopy) {
    Daskel::AnimatableFloat value;
    EXPECT_EQ(value.value, 0.0);
    value.value = 2.5;
    value.animationList = UniqueId(1000, 1, 0);
    const Daskel::AnimatableFloat copy(value);
    EXPECT_EQ(copy.value, 2.5);
    EXPECT_EQ(copy.animationList, UniqueId(1000, 1, 0));
}

TEST(FloatOrDoubleArrayTest, AccessorsFollowTheValueType) {
    FloatOrDoubleArray list;
    EXPECT_EQ(list.getType(), FloatOrDoubleArray::DATA_TYPE_UNKNOWN);
    EXPECT_EQ(list.getFloatValues(), nullptr);
    EXPECT_EQ(list.getDoubleValues(), nullptr);
    EXPECT_EQ(list.getValuesCount(), 0u);

    const double doubles[] = {1.0, 2.0};
    ASSERT_TRUE(list.appendValues(doubles, 2));
    EXPECT_EQ(list.getFloatValues(), nullptr);
    ASSERT_NE(list.getDoubleValues(), nullptr);
    EXPECT_EQ(list.getValuesCount(), 2u);
    const float floats[] = {1.0f};
    // A list keeps one precision.
    EXPECT_FALSE(list.appendValues(floats, 1));
    EXPECT_EQ(list.getValuesCount(), 2u);

    FloatOrDoubleArray floatList;
    ASSERT_TRUE(floatList.appendValues(floats, 1));
    EXPECT_EQ(floatList.getDoubleValues(), nullptr);
    ASSERT_NE(floatList.getFloatValues(), nullptr);
    EXPECT_EQ((*floatList.getFloatValues())[0], 1.0f);
}

TEST(FloatOrDoubleArrayTest, CopyClonesOnlyTheCurrentArray) {
    FloatOrDoubleArray list;
    list.animationList = UniqueId(1000, 3, 0);
    const float floats[] = {0.5f, 1.5f, 2.5f};
    list.appendValues(floats, 3);
    // Stale doubles from an earlier type are not copied.
    list.setType(FloatOrDoubleArray::DATA_TYPE_DOUBLE);
    const double doubles[] = {9.0};
    list.appendValues(doubles, 1);
    list.setType(FloatOrDoubleArray::DATA_TYPE_FLOAT);

    const FloatOrDoubleArray copy(list);
    EXPECT_EQ(copy.animationList, UniqueId(1000, 3, 0));
    EXPECT_EQ(copy.getType(), FloatOrDoubleArray::DATA_TYPE_FLOAT);
    ASSERT_NE(copy.getFloatValues(), nullptr);
    ASSERT_EQ(copy.getFloatValues()->getCount(), 3u);
    EXPECT_NE(copy.getFloatValues()->getData(), list.getFloatValues()->getData());
    EXPECT_EQ((*copy.getFloatValues())[2], 2.5f);
    EXPECT_EQ(copy.getFloatValues()->getFlags(), 3u);

    FloatOrDoubleArray asDouble(copy);
    asDouble.setType(FloatOrDoubleArray::DATA_TYPE_DOUBLE);
    EXPECT_EQ(asDouble.getDoubleValues()->getCount(), 0u);

    FloatOrDoubleArray assigned;
    assigned = list;
    EXPECT_EQ(assigned.getValuesCount(), 3u);
    EXPECT_EQ(assigned.animationList, UniqueId(1000, 3, 0));
}

TEST(FloatOrDoubleArrayTest, ReleaseMemoryEmptiesTheCurrentArray) {
    FloatOrDoubleArray list;
    const double doubles[] = {1.0, 2.0, 3.0};
    list.appendValues(doubles, 3);
    list.releaseMemory();
    EXPECT_EQ(list.getType(), FloatOrDoubleArray::DATA_TYPE_DOUBLE);
    EXPECT_EQ(list.getValuesCount(), 0u);
    EXPECT_EQ(list.getDoubleValues()->getData(), nullptr);
    EXPECT_EQ(list.getDoubleValues()->getCapacity(), 0u);
}

TEST(FloatOrDoubleArrayTest, ReleaseMemoryLeavesABorrowedBlock) {
    FloatOrDoubleArray list;
    list.setType(FloatOrDoubleArray::DATA_TYPE_FLOAT);
    auto* values = list.getFloatValues();
    values->setFlags(0);
    values->allocMemory(2, 0);
    values->setCount(2);
    float* block = values->getData();
    list.releaseMemory();
    EXPECT_EQ(values->getData(), block);
    EXPECT_EQ(values->getCount(), 2u);
    // Hand the block back so the test does not leak it.
    values->setFlags(1);
}

TEST(FloatOrDoubleArrayTest, AssignmentLeavesABlockTheListDoesNotOwn) {
    const float floats[] = {0.5f, 1.5f, 2.5f};
    FloatOrDoubleArray floatSource;
    floatSource.appendValues(floats, 3);
    const double doubles[] = {7.0};
    FloatOrDoubleArray doubleSource;
    doubleSource.appendValues(doubles, 1);
    // Assigned from a list of the same type, and of the other type.
    for (const FloatOrDoubleArray* source : {&floatSource, &doubleSource}) {
        FloatOrDoubleArray list;
        list.setType(FloatOrDoubleArray::DATA_TYPE_FLOAT);
        auto* values = list.getFloatValues();
        // A block the float array holds but does not own.
        values->setFlags(0);
        values->allocMemory(2, 0);
        float* block = values->getData();
        block[0] = 4.0f;

        list = *source;
        EXPECT_EQ(list.getType(), source->getType());
        EXPECT_EQ(list.getValuesCount(), source->getValuesCount());
        list.setType(FloatOrDoubleArray::DATA_TYPE_FLOAT);
        EXPECT_NE(list.getFloatValues()->getData(), block);
        EXPECT_EQ(list.getFloatValues()->getFlags(), 3u);
        // Still there for its owner to read and free.
        EXPECT_EQ(block[0], 4.0f);
        std::free(block);
    }
}

TEST(FloatOrParamTest, DefaultsAndAssignment) {
    Daskel::FloatOrParam value;
    EXPECT_EQ(value.floatValue, -1.0f);
    EXPECT_EQ(value.type, Daskel::FloatOrParam::FLOAT);
    EXPECT_EQ(value.param.valueType, 23);
    EXPECT_TRUE(value.param.name.empty());
    value.type = Daskel::FloatOrParam::PARAM;
    value.param.reference = "ref";
    value.animationList = UniqueId(1000, 2, 0);
    const Daskel::FloatOrParam copy(value);
    EXPECT_EQ(copy.param.reference, "ref");
    EXPECT_EQ(copy.animationList, UniqueId(1000, 2, 0));
    value = 0.25f;
    EXPECT_EQ(value.floatValue, 0.25f);
    EXPECT_EQ(value.type, Daskel::FloatOrParam::FLOAT);
    EXPECT_TRUE(value.param.reference.empty());
    // The binding to an animation list stays.
    EXPECT_EQ(value.animationList, UniqueId(1000, 2, 0));
}

}  // namespace
