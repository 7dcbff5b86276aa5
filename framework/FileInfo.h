// Document information: units, up axis, descriptive texts and the document's URI.
#pragma once

#include "framework/Arrays.h"

#include "base/URI.h"

#include <string>
#include <string_view>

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
    // COLLADA's up axis where a document names none, or has no asset at all.
    static constexpr UpAxis DEFAULT_UP_AXIS = Y_UP;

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

        // Unit names of the model; constants, as other files may construct units while
        // the module loads.
        static constexpr std::string_view LINEAR_UNIT_KILOMETER = "kilometer";
        static constexpr std::string_view LINEAR_UNIT_METER = "meter";
        static constexpr std::string_view LINEAR_UNIT_DECIMETER = "decimeter";
        static constexpr std::string_view LINEAR_UNIT_CENTIMETER = "centimeter";
        static constexpr std::string_view LINEAR_UNIT_MILLIMETER = "millimeter";
        static constexpr std::string_view LINEAR_UNIT_FOOT = "foot";
        static constexpr std::string_view LINEAR_UNIT_INCH = "inch";
        static constexpr std::string_view LINEAR_UNIT_YARD = "yard";
        static constexpr std::string_view ANGULAR_UNIT_DEGREES = "degree";
        static constexpr std::string_view ANGULAR_UNIT_RADIANS = "radian";
        static constexpr std::string_view TIME_UNIT_FILM = "film";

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
    UpAxis upAxis = DEFAULT_UP_AXIS;
    // One per descriptive element, in document order.
    PointerArray<ValuePair> valuePairs;
    // The document the asset belongs to.
    Orvane::URI absoluteFileUri;
};

}  // namespace Daskel
