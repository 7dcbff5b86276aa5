/*
 * Writes samplers, parameters and annotations as nested elements through a StreamWriter.
 * Sampler::addNewParams emits a surface parameter and then a sampler parameter that refers to it
 * by sid, while addSamplerWithSource writes just the sampler element. A parameter object opens its
 * element, opens a typed value element at the first append and closes both in closeParam, so its
 * calls must run in the order open, append, close. Type, filter and wrap names are references to
 * the Pelto constants, so initWriterConstants must have run before anything here is used.
 */
#include "writer/Samplers.h"

namespace Wendric {

namespace {

// Appends the values one by one, each by the writer's rule for its type.
template <typename T>
void appendEach(StreamWriter& sw, std::span<const T> values) {
    // The element type T selects the appendValues form, so bools, integers and floating-point
    // values each keep their own text rule.
    for (const T value : values) sw.appendValues(value);
}

template <typename T>
void appendEach(StreamWriter& sw, const void* values, size_t count) {
    // The cast is unchecked: T must be the real element type of the array, and count is a number
    // of elements, not bytes.
    appendEach(sw, std::span<const T>(static_cast<const T*>(values), count));
}

// Opens a parameter element under a name the writer keeps: the element may outlive
// its parameter object when an export is cut short.
OpenElementHandle openKeptParam(StreamWriter& sw, const std::string& elementName, const std::string& attribute,
                                const std::string& value) {
    const OpenElementHandle handle = sw.openElement(sw.keepName(elementName));
    // An attribute belongs to the start tag, so it is appended before any content enters the
    // element.
    sw.appendAttribute(attribute, value);
    return handle;
}

void writeAnnotations(StreamWriter& sw, const std::vector<Annotation>* annotations) {
    // A null list means that there are no annotations, just as an empty one does.
    if (annotations == nullptr) return;
    for (const Annotation& annotation : *annotations) writeAnnotation(sw, annotation);
}

}  // namespace

// Returns a reference to a shared constant, so no string is built per call. Values without a case,
// such as VALUE_TYPE_UNSPECIFIED, end in PEL_HEADER_EMPTY; openValueElement tests for that one
// before asking.
const std::string& getValueTypeName(int32_t valueType) {
    switch (valueType) {
        case ValueType::BOOL: return Pelto::PEL_VALUE_TYPE_BOOL;
        case ValueType::BOOL2: return Pelto::PEL_VALUE_TYPE_BOOL2;
        case ValueType::BOOL3: return Pelto::PEL_VALUE_TYPE_BOOL3;
        case ValueType::BOOL4: return Pelto::PEL_VALUE_TYPE_BOOL4;
        case ValueType::INT: return Pelto::PEL_VALUE_TYPE_INT;
        case ValueType::INT2: return Pelto::PEL_VALUE_TYPE_INT2;
        case ValueType::INT3: return Pelto::PEL_VALUE_TYPE_INT3;
        case ValueType::INT4: return Pelto::PEL_VALUE_TYPE_INT4;
        case ValueType::FLOAT: return Pelto::PEL_VALUE_TYPE_FLOAT;
        case ValueType::FLOAT2: return Pelto::PEL_VALUE_TYPE_FLOAT2;
        case ValueType::FLOAT3: return Pelto::PEL_VALUE_TYPE_FLOAT3;
        case ValueType::FLOAT4: return Pelto::PEL_VALUE_TYPE_FLOAT4;
        case ValueType::FLOAT2x2: return Pelto::PEL_VALUE_TYPE_FLOAT2X2;
        case ValueType::FLOAT3x3: return Pelto::PEL_VALUE_TYPE_FLOAT3X3;
        case ValueType::FLOAT4x4: return Pelto::PEL_VALUE_TYPE_FLOAT4X4;
        case ValueType::STRING: return Pelto::PEL_VALUE_TYPE_STRING;
        case ValueType::SURFACE: return Pelto::PEL_VALUE_TYPE_SURFACE;
        case ValueType::SAMPLER_1D: return Pelto::PEL_VALUE_TYPE_SAMPLER1D;
        case ValueType::SAMPLER_2D: return Pelto::PEL_VALUE_TYPE_SAMPLER2D;
        case ValueType::SAMPLER_3D: return Pelto::PEL_VALUE_TYPE_SAMPLER3D;
        case ValueType::SAMPLER_CUBE: return Pelto::PEL_VALUE_TYPE_SAMPLERCUBE;
        case ValueType::SAMPLER_RECT: return Pelto::PEL_VALUE_TYPE_SAMPLERRECT;
        case ValueType::SAMPLER_DEPTH: return Pelto::PEL_VALUE_TYPE_SAMPLERDEPTH;
        default: return Pelto::PEL_HEADER_EMPTY;
    }
}

void writeAnnotation(StreamWriter& sw, const Annotation& annotation) {
    const OpenElementHandle annotate = sw.openElement(Pelto::PEL_ELEMENT_ANNOTATE);
    sw.appendAttribute(Pelto::PEL_ATTRIBUTE_NAME, annotation.name);
    // The value element is opened before the values are checked, so an annotation without values
    // still shows its type.
    sw.openElement(getValueTypeName(annotation.valueType));
    if (annotation.values != nullptr && annotation.count >= 1) {
        // The kind tells how to read the untyped pointer, while valueType only names the element;
        // the two are not compared, so the caller must keep them consistent.
        switch (annotation.kind) {
            case Annotation::FLOATS: appendEach<float>(sw, annotation.values, annotation.count); break;
            case Annotation::BOOLS: appendEach<bool>(sw, annotation.values, annotation.count); break;
            case Annotation::INTS: appendEach<int32_t>(sw, annotation.values, annotation.count); break;
            // Text is read up to its NUL. Here count only has to be at least 1 and is not used as
            // a length.
            case Annotation::TEXT: sw.appendValues(std::string(static_cast<const char*>(annotation.values))); break;
            default: break;
        }
    }
    // Closes the value element first; the handle then closes the annotate element around it.
    sw.closeElement();
    sw.closeElements(annotate);
}

void writeAnnotation(const Annotation& annotation) {
    // Uses the writer stored in the annotation; without one, nothing is written.
    if (annotation.streamWriter != nullptr) writeAnnotation(*annotation.streamWriter, annotation);
}

Sampler::Sampler(int32_t samplerType, const std::string& samplerSid, const std::string& surfaceSid)
    : mSamplerType(samplerType), mSamplerSid(samplerSid), mSurfaceSid(surfaceSid) {
    // Sets a wrap mode for each direction that the type uses: S for 1D, S and T for 2D, state and
    // depth, all three for the rest. As addSamplerBody leaves out WRAP, an untouched sampler
    // writes no wrap elements for them.
    switch (samplerType) {
        case SAMPLER_TYPE_1D:
            mWrapS = WRAP_MODE_WRAP;
            // Unlike 255, this level is written out: an untouched 1D sampler gets a maximum level
            // element holding 0.
            mMipmapMaxlevel = 0;
            break;
        case SAMPLER_TYPE_2D:
        case SAMPLER_TYPE_STATE:
            mWrapS = WRAP_MODE_WRAP;
            mWrapT = WRAP_MODE_WRAP;
            mMipmapMaxlevel = 255;
            break;
        case SAMPLER_TYPE_3D:
        case SAMPLER_TYPE_CUBE:
        case SAMPLER_TYPE_RECT:
            mWrapS = WRAP_MODE_WRAP;
            mWrapT = WRAP_MODE_WRAP;
            mWrapP = WRAP_MODE_WRAP;
            mMipmapMaxlevel = 255;
            break;
        case SAMPLER_TYPE_DEPTH:
            mWrapS = WRAP_MODE_WRAP;
            mWrapT = WRAP_MODE_WRAP;
            mMipmapMaxlevel = 0;
            break;
        default: break;
    }
}

Sampler::~Sampler() = default;

void Sampler::setBorderColor(double red, double green, double blue, double alpha) {
    mBorderColor[0] = red;
    mBorderColor[1] = green;
    mBorderColor[2] = blue;
    mBorderColor[3] = alpha;
    // The flag, not the colour, decides whether the element is written, so a colour of four zeros
    // set here still appears.
    mUseBorderColor = true;
}

// Covers SAMPLER_TYPE_STATE but not SAMPLER_TYPE_UNSPECIFIED; getSurfaceTypeName does the reverse.
// A new sampler type needs a case in both and in the constructor's switch.
const std::string& Sampler::getSamplerTypeName(int32_t samplerType) {
    switch (samplerType) {
        case SAMPLER_TYPE_1D: return Pelto::PEL_VALUE_TYPE_SAMPLER1D;
        case SAMPLER_TYPE_2D: return Pelto::PEL_VALUE_TYPE_SAMPLER2D;
        case SAMPLER_TYPE_3D: return Pelto::PEL_VALUE_TYPE_SAMPLER3D;
        case SAMPLER_TYPE_CUBE: return Pelto::PEL_VALUE_TYPE_SAMPLERCUBE;
        case SAMPLER_TYPE_RECT: return Pelto::PEL_VALUE_TYPE_SAMPLERRECT;
        case SAMPLER_TYPE_DEPTH: return Pelto::PEL_VALUE_TYPE_SAMPLERDEPTH;
        case SAMPLER_TYPE_STATE: return Pelto::PEL_VALUE_TYPE_SAMPLER_STATE;
        default: return Pelto::PEL_HEADER_EMPTY;
    }
}

const std::string& Sampler::getSurfaceTypeName(int32_t samplerType) {
    switch (samplerType) {
        case SAMPLER_TYPE_UNSPECIFIED: return Pelto::PEL_SURFACE_TYPE_UNTYPED;
        case SAMPLER_TYPE_1D: return Pelto::PEL_SURFACE_TYPE_1D;
        case SAMPLER_TYPE_2D: return Pelto::PEL_SURFACE_TYPE_2D;
        case SAMPLER_TYPE_3D: return Pelto::PEL_SURFACE_TYPE_3D;
        case SAMPLER_TYPE_CUBE: return Pelto::PEL_SURFACE_TYPE_CUBE;
        case SAMPLER_TYPE_RECT: return Pelto::PEL_SURFACE_TYPE_RECT;
        case SAMPLER_TYPE_DEPTH: return Pelto::PEL_SURFACE_TYPE_DEPTH;
        default: return Pelto::PEL_HEADER_EMPTY;
    }
}

const std::string& Sampler::getFilterName(int32_t filter) {
    switch (filter) {
        // NONE has a name here, but addSamplerBody skips that filter and never asks for it.
        case FILTER_NONE: return Pelto::PEL_FILTER_NONE;
        case FILTER_NEAREST: return Pelto::PEL_FILTER_NEAREST;
        case FILTER_LINEAR: return Pelto::PEL_FILTER_LINEAR;
        case FILTER_NEAREST_MIPMAP_NEAREST: return Pelto::PEL_FILTER_NEAREST_MIPMAP_NEAREST;
        case FILTER_LINEAR_MIPMAP_NEAREST: return Pelto::PEL_FILTER_LINEAR_MIPMAP_NEAREST;
        case FILTER_NEAREST_MIPMAP_LINEAR: return Pelto::PEL_FILTER_NEAREST_MIPMAP_LINEAR;
        case FILTER_LINEAR_MIPMAP_LINEAR: return Pelto::PEL_FILTER_LINEAR_MIPMAP_LINEAR;
        default: return Pelto::PEL_HEADER_EMPTY;
    }
}

const std::string& Sampler::getWrapName(int32_t wrap) {
    switch (wrap) {
        case WRAP_MODE_NONE: return Pelto::PEL_WRAP_NONE;
        case WRAP_MODE_WRAP: return Pelto::PEL_WRAP_WRAP;
        case WRAP_MODE_MIRROR: return Pelto::PEL_WRAP_MIRROR;
        case WRAP_MODE_CLAMP: return Pelto::PEL_WRAP_CLAMP;
        case WRAP_MODE_BORDER: return Pelto::PEL_WRAP_BORDER;
        // WRAP_MODE_UNSPECIFIED would end here; addSamplerBody filters it out beforehand.
        default: return Pelto::PEL_HEADER_EMPTY;
    }
}

void Sampler::addNewParams(StreamWriter& sw, const std::vector<Annotation>* surfaceAnnotations,
                           const std::vector<Annotation>* samplerAnnotations) const {
    // The surface parameter is written first, so the sid that the sampler names as its source is
    // already defined when the sampler follows.
    NewParam surfaceParam(sw, ValueType::SURFACE);
    surfaceParam.openParam(mSurfaceSid);
    writeAnnotations(sw, surfaceAnnotations);
    // The surface element is opened by hand because it needs a type attribute, which
    // openValueElement does not write. As no value is appended through surfaceParam, its
    // closeParam has only the parameter element to close.
    sw.openElement(Pelto::PEL_ELEMENT_SURFACE);
    sw.appendAttribute(Pelto::PEL_ATTRIBUTE_TYPE, getSurfaceTypeName(mSamplerType));
    sw.openElement(Pelto::PEL_ELEMENT_INIT_FROM);
    // Without an image id the init_from element is still written, only without text.
    if (!mImageId.empty()) sw.appendText(mImageId);
    sw.closeElement();
    addExtraTechniques(sw);
    sw.closeElement();
    surfaceParam.closeParam();

    NewParam samplerParam(sw);
    samplerParam.openParam(mSamplerSid);
    writeAnnotations(sw, samplerAnnotations);
    addSamplerWithSource(sw, mSurfaceSid);
    samplerParam.closeParam();
}

void Sampler::addSamplerWithSource(StreamWriter& sw, const std::string& surfaceSid) const {
    sw.openElement(getSamplerTypeName(mSamplerType));
    // A state sampler gets no source element, so surfaceSid is ignored for it.
    if (mSamplerType != SAMPLER_TYPE_STATE) sw.appendTextElement(Pelto::PEL_ELEMENT_SOURCE, surfaceSid);
    addSamplerBody(sw);
    sw.closeElement();
}

void Sampler::addSamplerBody(StreamWriter& sw) const {
    // WRAP is the schema default and never written.
    const auto writeWrap = [&sw](const std::string& element, int32_t wrap) {
        if (wrap != WRAP_MODE_UNSPECIFIED && wrap != WRAP_MODE_WRAP) sw.appendTextElement(element, getWrapName(wrap));
    };
    // The order of the calls from here on is the order of the child elements in the output; moving
    // a block moves its element.
    writeWrap(Pelto::PEL_ELEMENT_WRAP_S, mWrapS);
    writeWrap(Pelto::PEL_ELEMENT_WRAP_T, mWrapT);
    writeWrap(Pelto::PEL_ELEMENT_WRAP_P, mWrapP);

    const auto writeFilter = [&sw](const std::string& element, int32_t filter) {
        if (filter != FILTER_NONE) sw.appendTextElement(element, getFilterName(filter));
    };
    writeFilter(Pelto::PEL_ELEMENT_MINFILTER, mMinFilter);
    writeFilter(Pelto::PEL_ELEMENT_MAGFILTER, mMagFilter);
    writeFilter(Pelto::PEL_ELEMENT_MIPFILTER, mMipFilter);

    if (mUseBorderColor) {
        sw.openElement(Pelto::PEL_ELEMENT_BORDER_COLOR);
        sw.appendValues(mBorderColor[0], mBorderColor[1], mBorderColor[2], mBorderColor[3]);
        sw.closeElement();
    }
    // A level of 255 is left out for most types, but 1D and depth samplers write their level
    // whatever it is, because their starting value is 0 rather than 255.
    if (mMipmapMaxlevel != 255 || mSamplerType == SAMPLER_TYPE_1D || mSamplerType == SAMPLER_TYPE_DEPTH) {
        sw.openElement(Pelto::PEL_ELEMENT_MIPMAP_MAXLEVEL);
        sw.appendValues(static_cast<uint32_t>(mMipmapMaxlevel));
        sw.closeElement();
    }
    // A bias of exactly zero counts as not set and is left out.
    if (mMipmapBias != 0.0f) {
        sw.openElement(Pelto::PEL_ELEMENT_MIPMAP_BIAS);
        sw.appendValues(mMipmapBias);
        sw.closeElement();
    }
    addExtraTechniques(sw);
}

// Destroying a parameter closes no element, so closeParam has to be called on the normal path.
ParamBase::~ParamBase() = default;

void ParamBase::openParam(const std::string& ref) {
    // The handle is kept for closeParam. NewParam::openParam differs only in writing a sid, which
    // defines the parameter, instead of a ref to an existing one.
    mParamHandle = openKeptParam(*mSW, mElementName, Pelto::PEL_ATTRIBUTE_REF, ref);
}

void ParamBase::openValueElement() {
    // Repeated calls do nothing, so several appends share one value element: for FLOAT2, appending
    // 1 and then 2 fills a single element. Without a value type, the values go straight into the
    // parameter element.
    if (mValueOpen || mValueType == ValueType::VALUE_TYPE_UNSPECIFIED) return;
    mSW->openElement(getValueTypeName(mValueType));
    mValueOpen = true;
}

void ParamBase::appendParamValues(std::span<const double> values) {
    openValueElement();
    appendEach(*mSW, values);
}

void ParamBase::appendParamValues(std::span<const float> values) {
    openValueElement();
    appendEach(*mSW, values);
}

void ParamBase::appendParamValues(std::span<const int32_t> values) {
    openValueElement();
    appendEach(*mSW, values);
}

// Between this form and the std::string one, a string literal would choose this one, since pointer
// to bool is a standard conversion; pass a std::string for text.
void ParamBase::appendParamValues(bool value) {
    openValueElement();
    mSW->appendValues(value);
}

void ParamBase::appendParamValues(const std::string& value) {
    openValueElement();
    mSW->appendValues(value);
}

void ParamBase::closeParam() {
    if (mValueOpen) {
        mSW->closeElement();
        // Cleared so that a parameter opened again with the same object gets a new value element.
        mValueOpen = false;
    }
    // Runs after the inner element is closed, so that the elements end in reverse order of
    // opening.
    mSW->closeElements(mParamHandle);
}

NewParam::~NewParam() = default;

void NewParam::openParam(const std::string& sid) {
    mParamHandle = openKeptParam(*mSW, mElementName, Pelto::PEL_ATTRIBUTE_SID, sid);
}

}  // namespace Wendric
