// Document information: units, up axis, descriptive texts and the document's URI.
#pragma once

#include "framework/Arrays.h"

#include "base/URI.h"

#include <string>

namespace Daskel {

// What one document's asset element says.
class FileInfo {
public:
    // Up axis of the document.
    enum UpAxis : int32_t {
        X_UP = 1,
        Y_UP = 2,
        Z_UP = 3,
    };

    // One descriptive text ("author", "authoring_tool", ...).
    class ValuePair {
    public:
        ValuePair(const std::string& name, const std::string& value) : name(name), value(value) {}
        ValuePair(const ValuePair&) = default;
        ValuePair& operator=(const ValuePair&) = default;
        virtual ~ValuePair() = default;

        std::string name;
        std::string value;
    };

    // The document's linear, angular and time units.
    class Unit {
    public:
        // Linear units recognised by their metre value.
        enum LinearUnit : int32_t {
            KILOMETER = 0,
            METER = 1,
            DECIMETER = 2,
            CENTIMETER = 3,
            MILLIMETER = 4,
            FOOT = 5,
            INCH = 6,
            YARD = 7,
            LINEAR_UNIT_UNKNOWN = 8,
        };
        // Angular units.
        enum AngularUnit : int32_t {
            DEGREES = 0,
            RADIANS = 1,
        };
        // Time units.
        enum TimeUnit : int32_t {
            FILM = 0,
        };

        // Unit names of the model.
        static const std::string LINEAR_UNIT_KILOMETER;
        static const std::string LINEAR_UNIT_METER;
        static const std::string LINEAR_UNIT_DECIMETER;
        static const std::string LINEAR_UNIT_CENTIMETER;
        static const std::string LINEAR_UNIT_MILLIMETER;
        static const std::string LINEAR_UNIT_FOOT;
        static const std::string LINEAR_UNIT_INCH;
        static const std::string LINEAR_UNIT_YARD;
        static const std::string ANGULAR_UNIT_DEGREES;
        static const std::string ANGULAR_UNIT_RADIANS;
        static const std::string TIME_UNIT_FILM;

        // Centimetres, degrees, film.
        Unit();
        Unit(const Unit&) = default;
        Unit& operator=(const Unit&) = default;
        virtual ~Unit() = default;

        // Sets only the linear unit kind from a metre factor; the factor and name are the caller's to store.
        void setLinearUnitMeter(double metres);

        LinearUnit linearUnit = CENTIMETER;
        std::string linearUnitName;
        double linearUnitMeter = 0.01;
        std::string angularUnitName;
        AngularUnit angularUnit = DEGREES;
        std::string timeUnitName;
        TimeUnit timeUnit = FILM;
    };

    FileInfo() = default;
    // Copies the unit, up axis, pairs and URI.
    FileInfo(const FileInfo& other);
    FileInfo& operator=(const FileInfo&) = delete;
    virtual ~FileInfo() = default;

    // Appends a new pair holding copies of both texts.
    void appendValuePair(const std::string& name, const std::string& value);

    Unit unit;
    // Y up unless the document says X or Z.
    UpAxis upAxis = Y_UP;
    // One per descriptive element, in document order.
    PointerArray<ValuePair> valuePairs;
    // The document the asset belongs to.
    Orvane::URI absoluteFileUri;
};

// Constant initialisation: other files may construct units while the module loads.
inline constinit const std::string FileInfo::Unit::LINEAR_UNIT_KILOMETER = "kilometer";
inline constinit const std::string FileInfo::Unit::LINEAR_UNIT_METER = "meter";
inline constinit const std::string FileInfo::Unit::LINEAR_UNIT_DECIMETER = "decimeter";
inline constinit const std::string FileInfo::Unit::LINEAR_UNIT_CENTIMETER = "centimeter";
inline constinit const std::string FileInfo::Unit::LINEAR_UNIT_MILLIMETER = "millimeter";
inline constinit const std::string FileInfo::Unit::LINEAR_UNIT_FOOT = "foot";
inline constinit const std::string FileInfo::Unit::LINEAR_UNIT_INCH = "inch";
inline constinit const std::string FileInfo::Unit::LINEAR_UNIT_YARD = "yard";
inline constinit const std::string FileInfo::Unit::ANGULAR_UNIT_DEGREES = "degree";
inline constinit const std::string FileInfo::Unit::ANGULAR_UNIT_RADIANS = "radian";
inline constinit const std::string FileInfo::Unit::TIME_UNIT_FILM = "film";

}  // namespace Daskel
