/*
 * Checks the information kept about a document: its units, up axis, URI and name-value pairs. The
 * main logic under test is setLinearUnitMeter, which picks a unit kind by comparing a metre value
 * with known sizes. It leaves the stored number and name alone, so a caller that changes units has
 * to set all three.
 */
#include "framework/FileInfo.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Unit = Daskel::FileInfo::Unit;

TEST(FileInfoTest, NewDocumentInformation) {
    const Daskel::FileInfo info;
    // Kind, name and metre value start out in agreement: a centimetre is 0.01 metres.
    EXPECT_EQ(info.unit.linearUnit, Unit::CENTIMETER);
    EXPECT_EQ(info.unit.linearUnitName, "centimeter");
    EXPECT_EQ(info.unit.linearUnitMeter, 0.01);
    EXPECT_EQ(info.unit.angularUnitName, "degree");
    EXPECT_EQ(info.unit.angularUnit, Unit::DEGREES);
    EXPECT_EQ(info.unit.timeUnitName, "film");
    EXPECT_EQ(info.unit.timeUnit, Unit::FILM);
    EXPECT_EQ(info.upAxis, Daskel::FileInfo::Y_UP);
    EXPECT_EQ(info.valuePairs.getCount(), 0u);
    EXPECT_TRUE(info.absoluteFileUri.getURIString().empty());
}

TEST(FileInfoTest, UnitNames) {
    EXPECT_EQ(Unit::LINEAR_UNIT_KILOMETER, "kilometer");
    EXPECT_EQ(Unit::LINEAR_UNIT_METER, "meter");
    EXPECT_EQ(Unit::LINEAR_UNIT_DECIMETER, "decimeter");
    EXPECT_EQ(Unit::LINEAR_UNIT_CENTIMETER, "centimeter");
    EXPECT_EQ(Unit::LINEAR_UNIT_MILLIMETER, "millimeter");
    EXPECT_EQ(Unit::LINEAR_UNIT_FOOT, "foot");
    EXPECT_EQ(Unit::LINEAR_UNIT_INCH, "inch");
    EXPECT_EQ(Unit::LINEAR_UNIT_YARD, "yard");
    EXPECT_EQ(Unit::ANGULAR_UNIT_DEGREES, "degree");
    EXPECT_EQ(Unit::ANGULAR_UNIT_RADIANS, "radian");
    EXPECT_EQ(Unit::TIME_UNIT_FILM, "film");
}

TEST(FileInfoTest, LinearUnitByMetreValue) {
    // The tolerance is a float widened to double, which is not quite the double 0.0001. The
    // boundary rows need this exact value to land on the edge.
    const double tolerance = static_cast<double>(0.0001f);
    struct Row {
        double metres;
        Unit::LinearUnit expected;
    };
    // The tolerance is absolute, not relative to the unit's size. 0.02545 is 0.00005 away from an
    // inch and matches, while 0.0256 is 0.0002 away and does not. For a kilometre the same margin
    // is tiny, so 999.9 is unknown.
    const std::vector<Row> rows = {
        {1000.0, Unit::KILOMETER},
        {1000.00005, Unit::KILOMETER},
        {999.9, Unit::LINEAR_UNIT_UNKNOWN},
        {1.0, Unit::METER},
        {0.1, Unit::DECIMETER},
        {0.01, Unit::CENTIMETER},
        {0.001, Unit::MILLIMETER},
        {0.3048, Unit::FOOT},
        {0.0254, Unit::INCH},
        {0.02545, Unit::INCH},
        {0.0256, Unit::LINEAR_UNIT_UNKNOWN},
        {0.9144, Unit::YARD},
        {0.5, Unit::LINEAR_UNIT_UNKNOWN},
        {0.0, Unit::LINEAR_UNIT_UNKNOWN},
        // Within the tolerance of both 0.001 and 0.0: the earlier reference wins.
        {0.00095, Unit::MILLIMETER},
        // A difference of exactly the tolerance is outside the open interval.
        {1.0 + tolerance, Unit::LINEAR_UNIT_UNKNOWN},
        {1.0 + tolerance * 0.999, Unit::METER},
    };
    for (const Row& row : rows) {
        Unit unit;
        // Values that match no unit, so that any write to these fields by the setter would show.
        unit.linearUnitMeter = 123.0;
        unit.linearUnitName = "name";
        unit.setLinearUnitMeter(row.metres);
        EXPECT_EQ(unit.linearUnit, row.expected) << row.metres;
        // Only the kind changes.
        EXPECT_EQ(unit.linearUnitMeter, 123.0);
        EXPECT_EQ(unit.linearUnitName, "name");
    }
}

TEST(FileInfoTest, ValuePairsInOrderAndCopies) {
    Daskel::FileInfo info;
    std::string author = "someone";
    info.appendValuePair("author", author);
    // Changing the caller's string after the append must not affect the stored pair, which holds
    // its own copy.
    author = "changed";
    info.appendValuePair("authoring_tool", "tool 1.0");
    // An empty value is still recorded as a pair, not skipped.
    info.appendValuePair("title", "");
    ASSERT_EQ(info.valuePairs.getCount(), 3u);
    EXPECT_EQ(info.valuePairs[0]->name, "author");
    EXPECT_EQ(info.valuePairs[0]->value, "someone");
    EXPECT_EQ(info.valuePairs[1]->value, "tool 1.0");
    EXPECT_EQ(info.valuePairs[2]->name, "title");
    // Axis and metre value are moved off their defaults, so the copy passes only if it carries
    // them over.
    info.upAxis = Daskel::FileInfo::Z_UP;
    info.unit.linearUnitMeter = 1.0;
    const Daskel::FileInfo copy(info);
    // Different pointers show that the pairs themselves were duplicated; each FileInfo can then
    // free its own.
    EXPECT_NE(copy.valuePairs[0], info.valuePairs[0]);
    EXPECT_EQ(copy.valuePairs[1]->name, "authoring_tool");
    EXPECT_EQ(copy.upAxis, Daskel::FileInfo::Z_UP);
    EXPECT_EQ(copy.unit.linearUnitMeter, 1.0);
}

}  // namespace
