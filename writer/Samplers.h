// Samplers with their surface, parameter elements with typed values, annotations and value-type names.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "writer/LibraryBase.h"

namespace Wendric {

// Value-type codes of parameters and annotations; 23 writes no value element.
namespace ValueType {
enum Type : int32_t {
    BOOL = 0,
    BOOL2 = 1,
    BOOL3 = 2,
    BOOL4 = 3,
    INT = 4,
    INT2 = 5,
    INT3 = 6,
    INT4 = 7,
    FLOAT = 8,
    FLOAT2 = 9,
    FLOAT3 = 10,
    FLOAT4 = 11,
    FLOAT2x2 = 12,
    FLOAT3x3 = 13,
    FLOAT4x4 = 14,
    STRING = 15,
    SURFACE = 16,
    SAMPLER_1D = 17,
    SAMPLER_2D = 18,
    SAMPLER_3D = 19,
    SAMPLER_CUBE = 20,
    SAMPLER_RECT = 21,
    SAMPLER_DEPTH = 22,
    VALUE_TYPE_UNSPECIFIED = 23,
};
}  // namespace ValueType

// The element name of a value type; empty for 23 and codes outside the table.
const std::string& getValueTypeName(int32_t valueType);

// One annotate element: a name and typed values.
struct Annotation {
    // What `values` points to: floats, bools, int32_t values, or one NUL-terminated text (count 1).
    enum ValueKind : int32_t { FLOATS = 0, BOOLS = 1, INTS = 2, TEXT = 3 };

    std::string name;
    int32_t valueType = ValueType::FLOAT;
    const void* values = nullptr;
    size_t count = 0;
    int32_t kind = FLOATS;
    // The writer of the record-only form of writeAnnotation.
    StreamWriter* streamWriter = nullptr;
};

// Writes one annotate element.
void writeAnnotation(StreamWriter& streamWriter, const Annotation& annotation);
// Writes one annotate element through the record's own writer; nothing without one.
void writeAnnotation(const Annotation& annotation);

// A texture's sampler settings; writes its surface and sampler parameters.
class Sampler : public BaseExtraTechnique {
public:
    static const std::string& SUFFIX_SAMPLER;
    static const std::string& SUFFIX_SURFACE;

    // Sampler type codes (0: none).
    enum SamplerType : int32_t {
        SAMPLER_TYPE_UNSPECIFIED = 0,
        SAMPLER_TYPE_1D = 1,
        SAMPLER_TYPE_2D = 2,
        SAMPLER_TYPE_3D = 3,
        SAMPLER_TYPE_CUBE = 4,
        SAMPLER_TYPE_RECT = 5,
        SAMPLER_TYPE_DEPTH = 6,
        SAMPLER_TYPE_STATE = 7,
    };
    // Filter codes.
    enum SamplerFilter : int32_t {
        FILTER_NONE = 1,
        FILTER_NEAREST = 2,
        FILTER_LINEAR = 3,
        FILTER_NEAREST_MIPMAP_NEAREST = 4,
        FILTER_LINEAR_MIPMAP_NEAREST = 5,
        FILTER_NEAREST_MIPMAP_LINEAR = 6,
        FILTER_LINEAR_MIPMAP_LINEAR = 7,
    };
    // Wrap codes (0: not written).
    enum WrapMode : int32_t {
        WRAP_MODE_UNSPECIFIED = 0,
        WRAP_MODE_NONE = 1,
        WRAP_MODE_WRAP = 2,
        WRAP_MODE_MIRROR = 3,
        WRAP_MODE_CLAMP = 4,
        WRAP_MODE_BORDER = 5,
    };

    // Type 0 with empty sids.
    Sampler() : Sampler(SAMPLER_TYPE_UNSPECIFIED, EMPTY_TEXT, EMPTY_TEXT) {}
    // Defaults, then the wraps and mipmap level of the type.
    Sampler(int32_t samplerType, const std::string& samplerSid, const std::string& surfaceSid);
    Sampler(const Sampler&) = default;
    Sampler& operator=(const Sampler&) = default;
    ~Sampler() override;

    // The settings the sampler writes; filters start as NONE, wraps by the type.
    int32_t getSamplerType() const { return mSamplerType; }
    const std::string& getSamplerSid() const { return mSamplerSid; }
    const std::string& getSurfaceSid() const { return mSurfaceSid; }
    void setImageId(const std::string& imageId) { mImageId = imageId; }
    void setMinFilter(int32_t filter) { mMinFilter = filter; }
    void setMagFilter(int32_t filter) { mMagFilter = filter; }
    void setMipFilter(int32_t filter) { mMipFilter = filter; }
    void setWrapS(int32_t wrap) { mWrapS = wrap; }
    void setWrapT(int32_t wrap) { mWrapT = wrap; }
    void setWrapP(int32_t wrap) { mWrapP = wrap; }
    void setBorderColor(double red, double green, double blue, double alpha);
    void setMipmapMaxlevel(uint8_t level) { mMipmapMaxlevel = level; }
    void setMipmapBias(float bias) { mMipmapBias = bias; }

    // Writes the surface newparam, then the sampler newparam; either annotation list may be null.
    void addNewParams(StreamWriter& streamWriter, const std::vector<Annotation>* surfaceAnnotations = nullptr,
                      const std::vector<Annotation>* samplerAnnotations = nullptr) const;
    // Writes the sampler element with its source (not for sampler_state) and settings.
    void addSamplerWithSource(StreamWriter& streamWriter, const std::string& surfaceSid) const;
    // Writes the settings that differ from the schema defaults.
    void addSamplerBody(StreamWriter& streamWriter) const;

    // Names of the codes; empty for codes outside their tables.
    static const std::string& getSamplerTypeName(int32_t samplerType);
    static const std::string& getSurfaceTypeName(int32_t samplerType);
    static const std::string& getFilterName(int32_t filter);
    static const std::string& getWrapName(int32_t wrap);

private:
    int32_t mSamplerType = SAMPLER_TYPE_UNSPECIFIED;
    int32_t mMinFilter = FILTER_NONE;
    int32_t mMagFilter = FILTER_NONE;
    int32_t mMipFilter = FILTER_NONE;
    int32_t mWrapS = WRAP_MODE_UNSPECIFIED;
    int32_t mWrapT = WRAP_MODE_UNSPECIFIED;
    int32_t mWrapP = WRAP_MODE_UNSPECIFIED;
    double mBorderColor[4] = {-1.0, -1.0, -1.0, -1.0};
    bool mUseBorderColor = false;
    uint8_t mMipmapMaxlevel = 0;
    float mMipmapBias = 0.0f;
    std::string mImageId;
    std::string mSamplerSid;
    std::string mSurfaceSid;
};

// A parameter element with an optional value element of its value type.
class ParamBase : public ElementWriter {
public:
    ParamBase(StreamWriter& streamWriter, const std::string& elementName, int32_t valueType)
        : ElementWriter(streamWriter), mElementName(elementName), mValueType(valueType) {}
    ~ParamBase() override;

    // Opens the parameter element with "ref" (omitted when empty).
    virtual void openParam(const std::string& ref = EMPTY_TEXT);

    // Appends values, opening the value element before the first (not for value type 23).
    void appendParamValues(std::span<const double> values);
    void appendParamValues(std::span<const float> values);
    void appendParamValues(std::span<const int32_t> values);
    void appendParamValues(double value) { appendParamValues(std::span<const double>(&value, 1)); }
    void appendParamValues(float value) { appendParamValues(std::span<const float>(&value, 1)); }
    void appendParamValues(int32_t value) { appendParamValues(std::span<const int32_t>(&value, 1)); }
    void appendParamValues(bool value);
    // A text, XML-escaped.
    void appendParamValues(const std::string& value);

    // Closes the value element when open, then the parameter element.
    void closeParam();

protected:
    void openValueElement();

    OpenElementHandle mParamHandle;
    std::string mElementName;
    bool mValueOpen = false;
    int32_t mValueType;
};

// A parameter element whose name and value type are bound by template arguments.
template <PeltoId ElementName, int32_t DefaultValueType>
class BaseParamTemplate : public ParamBase {
public:
    // A parameter of the bound element; the value type may differ from the default.
    explicit BaseParamTemplate(StreamWriter& streamWriter, int32_t valueType = DefaultValueType)
        : ParamBase(streamWriter, Pelto::get(ElementName), valueType) {}
};

// A newparam, opened with its sid.
class NewParam : public BaseParamTemplate<PeltoId::ELEMENT_NEWPARAM, ValueType::VALUE_TYPE_UNSPECIFIED> {
public:
    // A newparam with the value type of its values (23: values go straight into newparam).
    explicit NewParam(StreamWriter& streamWriter, int32_t valueType = ValueType::VALUE_TYPE_UNSPECIFIED)
        : BaseParamTemplate(streamWriter, valueType) {}
    ~NewParam() override;

    // Opens newparam with "sid" (omitted when empty).
    void openParam(const std::string& sid = EMPTY_TEXT) override;
};

}  // namespace Wendric
