/*
 * Sets up a document's default unit names, classifies its metre factor as a known linear unit, and
 * copies or extends its list of descriptive texts.
 */
#include "framework/FileInfo.h"

#include <memory>

namespace Daskel {

namespace {

// 0.0001 as the single-precision number the comparison has always used.
constexpr double LINEAR_UNIT_TOLERANCE = static_cast<double>(0.0001f);

struct LinearUnitReference {
    double metres;
    FileInfo::Unit::LinearUnit unit;
};

// Checked in this order; the first match wins.
constexpr LinearUnitReference LINEAR_UNIT_REFERENCES[] = {
    {1000.0, FileInfo::Unit::KILOMETER}, {1.0, FileInfo::Unit::METER},      {0.1, FileInfo::Unit::DECIMETER},
    {0.01, FileInfo::Unit::CENTIMETER},  {0.001, FileInfo::Unit::MILLIMETER}, {0.3048, FileInfo::Unit::FOOT},
    {0.0254, FileInfo::Unit::INCH},      {0.9144, FileInfo::Unit::YARD},
};

}  // namespace

// Sets just the three names; the matching kinds and the 0.01 factor are member initialisers in the
// class, so a changed default has to change in both places.
FileInfo::Unit::Unit()
    : linearUnitName(LINEAR_UNIT_CENTIMETER), angularUnitName(ANGULAR_UNIT_DEGREES), timeUnitName(TIME_UNIT_FILM) {}

void FileInfo::Unit::setLinearUnitMeter(double metres) {
    for (const LinearUnitReference& reference : LINEAR_UNIT_REFERENCES) {
        const double difference = metres - reference.metres;
        // The tolerance is absolute, not relative: 0.3048006 still counts as FOOT, while 0.00005
        // is 0.00095 away from MILLIMETER and ends as unknown. NaN fails both tests and ends there
        // too.
        if (difference > -LINEAR_UNIT_TOLERANCE && difference < LINEAR_UNIT_TOLERANCE) {
            linearUnit = reference.unit;
            return;
        }
    }
    linearUnit = LINEAR_UNIT_UNKNOWN;
}

FileInfo::FileInfo(const FileInfo& other)
    : unit(other.unit), upAxis(other.upAxis), absoluteFileUri(other.absoluteFileUri) {
    valuePairs.cloneElements(other.valuePairs);
}

void FileInfo::appendValuePair(const std::string& name, const std::string& value) {
    auto pair = std::make_unique<ValuePair>(name, value);
    valuePairs.append(pair.get());
    pair.release();
}

}  // namespace Daskel
