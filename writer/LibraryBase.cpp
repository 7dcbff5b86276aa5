/*
 * Supplies the shared pieces from which element writers build their output: libraries opened on
 * demand, input elements, array sources with accessors, and typed extra parameters. Output goes
 * straight to a StreamWriter, so the order of calls is the order in the document, and an element
 * left open receives whatever is written next. Elements that stay open across calls keep a handle
 * for closeElements. Inputs and extra parameters are collected first and written later, inputs by
 * add and parameters by addExtraTechniques.
 */
#include "writer/LibraryBase.h"

namespace Wendric {

ElementWriter::~ElementWriter() = default;

// Keeps a reference to the name, not a copy, and reads it only in openLibrary; a string built just
// for this call would be gone by then. The destructor writes nothing, so an opened library is
// ended through closeLibrary.
Library::Library(StreamWriter& streamWriter, const std::string& libraryName)
    : ElementWriter(streamWriter), mLibraryName(libraryName) {}

Library::~Library() = default;

void Library::openLibrary() {
    // Item writers can call this before each item: the first call writes the element and the next
    // ones return here.
    if (mOpened) return;
    mLibraryHandle = mSW->openElement(mLibraryName);
    mOpened = true;
}

void Library::closeLibrary() {
    if (!mOpened) return;
    mSW->closeElements(mLibraryHandle);
    // Resetting the flag makes a second close do nothing, and lets a later openLibrary start a new
    // library element with a new handle.
    mOpened = false;
}

// A negative code, or one above 23, takes the default branch just like a gap in the numbering, so
// there is an answer for any int32_t. A new semantic needs a case here as well as its enum value,
// or it gets the empty text.
const std::string& getInputSemanticName(int32_t semantic) {
    switch (semantic) {
        case InputSemantic::BINORMAL: return Pelto::PEL_SEMANTIC_BINORMAL;
        case InputSemantic::INV_BIND_MATRIX: return Pelto::PEL_SEMANTIC_INV_BIND_MATRIX;
        case InputSemantic::COLOR: return Pelto::PEL_SEMANTIC_COLOR;
        case InputSemantic::CONTINUITY: return Pelto::PEL_SEMANTIC_CONTINUITY;
        case InputSemantic::INPUT: return Pelto::PEL_SEMANTIC_INPUT;
        case InputSemantic::IN_TANGENT: return Pelto::PEL_SEMANTIC_IN_TANGENT;
        case InputSemantic::INTERPOLATION: return Pelto::PEL_SEMANTIC_INTERPOLATION;
        case InputSemantic::JOINT: return Pelto::PEL_SEMANTIC_JOINT;
        case InputSemantic::LINEAR_STEPS: return Pelto::PEL_SEMANTIC_LINEAR_STEPS;
        case InputSemantic::MORPH_TARGET: return Pelto::PEL_SEMANTIC_MORPH_TARGET;
        case InputSemantic::MORPH_WEIGHT: return Pelto::PEL_SEMANTIC_MORPH_WEIGHT;
        case InputSemantic::NORMAL: return Pelto::PEL_SEMANTIC_NORMAL;
        case InputSemantic::OUTPUT: return Pelto::PEL_SEMANTIC_OUTPUT;
        case InputSemantic::OUT_TANGENT: return Pelto::PEL_SEMANTIC_OUT_TANGENT;
        case InputSemantic::POSITION: return Pelto::PEL_SEMANTIC_POSITION;
        case InputSemantic::TANGENT: return Pelto::PEL_SEMANTIC_TANGENT;
        case InputSemantic::TEXBINORMAL: return Pelto::PEL_SEMANTIC_TEXBINORMAL;
        case InputSemantic::TEXCOORD: return Pelto::PEL_SEMANTIC_TEXCOORD;
        case InputSemantic::TEXTANGENT: return Pelto::PEL_SEMANTIC_TEXTANGENT;
        case InputSemantic::VERTEX: return Pelto::PEL_SEMANTIC_VERTEX;
        case InputSemantic::WEIGHT: return Pelto::PEL_SEMANTIC_WEIGHT;
        default: return Pelto::PEL_HEADER_EMPTY;
    }
}

Input::~Input() = default;

InputList::~InputList() = default;

void InputList::add() const {
    for (const Input& input : mInputs) {
        mSW->openElement(Pelto::PEL_ELEMENT_INPUT);
        mSW->appendAttribute(Pelto::PEL_ATTRIBUTE_SEMANTIC, getInputSemanticName(input.getSemantic()));
        mSW->appendURIAttribute(Pelto::PEL_ATTRIBUTE_SOURCE, input.getSource());
        // The sign is tested before the cast because -1 stands for no attribute; cast to uint32_t
        // it would become 4294967295. Zero is a real offset, so an input with offset 0 and set -1
        // gets an offset attribute and no set attribute.
        if (input.getOffset() >= 0) {
            mSW->appendAttribute(Pelto::PEL_ATTRIBUTE_OFFSET, static_cast<uint32_t>(input.getOffset()));
        }
        if (input.getSet() >= 0) mSW->appendAttribute(Pelto::PEL_ATTRIBUTE_SET, static_cast<uint32_t>(input.getSet()));
        mSW->closeElement();
    }
}

BaseElement::~BaseElement() = default;

BaseInputElement::~BaseInputElement() = default;

// The element is opened and closed within this call, so mElementName need not outlive this object.
// The attributes go first because XML holds them in the start tag, ahead of the child elements.
void BaseInputElement::add() const {
    mSW->openElement(mElementName);
    mSW->appendAttribute(Pelto::PEL_ATTRIBUTE_ID, mNodeId);
    mSW->appendAttribute(Pelto::PEL_ATTRIBUTE_NAME, mNodeName);
    mInputList.add();
    mSW->closeElement();
}

// MATRIX_SOURCE shares the default with FLOAT_SOURCE: matrices are stored as plain floats, and
// only getParameterTypeName tells the two kinds apart.
const std::string& ArraySource::getArrayElementName() const {
    switch (mKind) {
        case NAME_SOURCE: return Pelto::PEL_ELEMENT_NAME_ARRAY;
        case IDREF_SOURCE: return Pelto::PEL_ELEMENT_IDREF_ARRAY;
        default: return Pelto::PEL_ELEMENT_FLOAT_ARRAY;
    }
}

const std::string& ArraySource::getParameterTypeName() const {
    switch (mKind) {
        case MATRIX_SOURCE: return Pelto::PEL_VALUE_TYPE_FLOAT4X4;
        case NAME_SOURCE: return Pelto::PEL_VALUE_TYPE_NAME;
        case IDREF_SOURCE: return Pelto::PEL_VALUE_TYPE_IDREF;
        default: return Pelto::PEL_VALUE_TYPE_FLOAT;
    }
}

// Ids, name, count and stride must be set before this call, since they are written now. The caller
// ends the array element after the values and before writeAccessor; otherwise technique_common
// would land inside the array.
void ArraySource::openArray(const std::string& arrayElementName) {
    mSourceHandle = mSW->openElement(Pelto::PEL_ELEMENT_SOURCE);
    mSW->appendAttribute(Pelto::PEL_ATTRIBUTE_ID, mId);
    mSW->appendAttribute(Pelto::PEL_ATTRIBUTE_NAME, mName);
    mSW->openElement(arrayElementName);
    mSW->appendAttribute(Pelto::PEL_ATTRIBUTE_ID, mArrayId);
    // The array counts single values and the accessor counts items: 24 positions with stride 3
    // give 72 here and 24 in writeAccessor.
    mSW->appendAttribute(Pelto::PEL_ATTRIBUTE_COUNT, mAccessorCount * mAccessorStride);
}

void ArraySource::writeAccessor(const std::string& parameterType) {
    mSW->openElement(Pelto::PEL_ELEMENT_TECHNIQUE_COMMON);
    mSW->openElement(Pelto::PEL_ELEMENT_ACCESSOR);
    // The accessor points to the array, not to the source around it, by a fragment within the same
    // document: the array id "pos-array" becomes "#pos-array".
    mSW->appendAttribute(Pelto::PEL_ATTRIBUTE_SOURCE, "#" + mArrayId);
    mSW->appendAttribute(Pelto::PEL_ATTRIBUTE_COUNT, mAccessorCount);
    mSW->appendAttribute(Pelto::PEL_ATTRIBUTE_STRIDE, mAccessorStride);
    // The names are independent of the stride: three names X, Y and Z write three params of one
    // type, while a matrix source can have stride 16 and a single float4x4 param.
    for (const std::string& name : mParameterNames) {
        mSW->openElement(Pelto::PEL_ELEMENT_PARAM);
        mSW->appendAttribute(Pelto::PEL_ATTRIBUTE_NAME, name);
        mSW->appendAttribute(Pelto::PEL_ATTRIBUTE_TYPE, parameterType);
        mSW->closeElement();
    }
    mSW->closeElement();
    mSW->closeElement();
}

Profile::~Profile() = default;

BaseExtraTechnique::~BaseExtraTechnique() = default;

// A mere lookup creates the profile, and an empty profile is enough for addExtraTechniques to
// write an extra and a technique element. The reference stays valid while other profiles are
// added, because std::map does not move its entries.
Profile& BaseExtraTechnique::getProfile(const std::string& profileName) { return mProfiles[profileName]; }

namespace {

// The type selects the one value field that writeParameters reads; the other fields keep the
// defaults of the struct.
ExtraTechniqueParameter makeParameter(int32_t type, const std::string& sid) {
    ExtraTechniqueParameter parameter;
    parameter.type = type;
    parameter.sid = sid;
    return parameter;
}

ExtraTechniqueParameter stringParameter(const std::string& value, const std::string& sid) {
    ExtraTechniqueParameter parameter = makeParameter(ExtraTechniqueParameter::STRING, sid);
    parameter.stringValue = value;
    return parameter;
}

ExtraTechniqueParameter intParameter(int32_t value, const std::string& sid) {
    ExtraTechniqueParameter parameter = makeParameter(ExtraTechniqueParameter::INTEGER, sid);
    parameter.intValue = value;
    return parameter;
}

ExtraTechniqueParameter floatParameter(float value, const std::string& sid) {
    ExtraTechniqueParameter parameter = makeParameter(ExtraTechniqueParameter::FLOAT, sid);
    parameter.floatValue = value;
    return parameter;
}

ExtraTechniqueParameter boolParameter(bool value, const std::string& sid) {
    ExtraTechniqueParameter parameter = makeParameter(ExtraTechniqueParameter::BOOL, sid);
    parameter.boolValue = value;
    return parameter;
}

// The map decides the order of the elements, not the order of adding: "b" stored before "a" is
// written after it.
void writeParameters(StreamWriter& sw, const ExtraParameterMap& parameters) {
    for (const auto& [name, parameter] : parameters) {
        sw.openElement(name);
        sw.appendAttribute(Pelto::PEL_ATTRIBUTE_SID, parameter.sid);
        switch (parameter.type) {
            case ExtraTechniqueParameter::STRING:
                // An empty string adds no text, but the element itself is still written.
                if (!parameter.stringValue.empty()) sw.appendText(parameter.stringValue);
                break;
            case ExtraTechniqueParameter::INTEGER: sw.appendValues(parameter.intValue); break;
            case ExtraTechniqueParameter::DOUBLE: sw.appendValues(parameter.doubleValue); break;
            case ExtraTechniqueParameter::FLOAT: sw.appendValues(parameter.floatValue); break;
            case ExtraTechniqueParameter::BOOL: sw.appendValues(parameter.boolValue); break;
            // A type outside the enum leaves the element without content.
            default: break;
        }
        sw.closeElement();
    }
}

}  // namespace

// emplace keeps an existing entry: the first value of a name wins.
void BaseExtraTechnique::addExtraTechniqueParameter(const std::string& profileName, const std::string& paramName,
                                                    const std::string& value, const std::string& sid) {
    getProfile(profileName).parameters.emplace(paramName, stringParameter(value, sid));
}

// Without this overload a literal would select the bool one, because pointer to bool is a standard
// conversion and ranks above the conversion to std::string.
void BaseExtraTechnique::addExtraTechniqueParameter(const std::string& profileName, const std::string& paramName,
                                                    const char* value, const std::string& sid) {
    // The explicit std::string leads to the text overload and not back to this one. Null is
    // replaced first, since a std::string must not be built from a null pointer; it is stored as
    // empty text.
    addExtraTechniqueParameter(profileName, paramName, std::string(value != nullptr ? value : ""), sid);
}

void BaseExtraTechnique::addExtraTechniqueParameter(const std::string& profileName, const std::string& paramName,
                                                    int32_t value, const std::string& sid) {
    // The first value wins across types too: after the integer 1, a text stored under the same
    // name in this profile is dropped and 1 is written.
    getProfile(profileName).parameters.emplace(paramName, intParameter(value, sid));
}

void BaseExtraTechnique::addExtraTechniqueParameter(const std::string& profileName, const std::string& paramName,
                                                    float value, const std::string& sid) {
    getProfile(profileName).parameters.emplace(paramName, floatParameter(value, sid));
}

void BaseExtraTechnique::addExtraTechniqueParameter(const std::string& profileName, const std::string& paramName,
                                                    bool value, const std::string& sid) {
    getProfile(profileName).parameters.emplace(paramName, boolParameter(value, sid));
}

void BaseExtraTechnique::addExtraTechniqueChildParameter(const std::string& profileName, const std::string& childName,
                                                         const std::string& paramName, const std::string& value,
                                                         const std::string& sid) {
    // Every child has a map of its own, so one paramName can exist in the profile and in several
    // children at once. The first value wins only within the same child.
    getProfile(profileName).childElements[childName].emplace(paramName, stringParameter(value, sid));
}

void BaseExtraTechnique::addExtraTechniqueChildParameter(const std::string& profileName, const std::string& childName,
                                                         const std::string& paramName, const char* value,
                                                         const std::string& sid) {
    addExtraTechniqueChildParameter(profileName, childName, paramName, std::string(value != nullptr ? value : ""),
                                    sid);
}

void BaseExtraTechnique::addExtraTechniqueChildParameter(const std::string& profileName, const std::string& childName,
                                                         const std::string& paramName, int32_t value,
                                                         const std::string& sid) {
    getProfile(profileName).childElements[childName].emplace(paramName, intParameter(value, sid));
}

void BaseExtraTechnique::addExtraTechniqueChildParameter(const std::string& profileName, const std::string& childName,
                                                         const std::string& paramName, float value,
                                                         const std::string& sid) {
    getProfile(profileName).childElements[childName].emplace(paramName, floatParameter(value, sid));
}

void BaseExtraTechnique::addExtraTechniqueChildParameter(const std::string& profileName, const std::string& childName,
                                                         const std::string& paramName, bool value,
                                                         const std::string& sid) {
    getProfile(profileName).childElements[childName].emplace(paramName, boolParameter(value, sid));
}

// Each profile becomes one technique, with its direct parameters ahead of its child elements. A
// second call writes the same content again, so call it once per place where the extras belong.
void BaseExtraTechnique::addExtraTechniques(StreamWriter& sw) const {
    if (mProfiles.empty()) return;
    const OpenElementHandle extra = writeExtraElement(sw, EMPTY_TEXT, EMPTY_TEXT, EMPTY_TEXT);
    for (const auto& [profileName, profile] : mProfiles) {
        const OpenElementHandle technique = sw.openElement(Pelto::PEL_ELEMENT_TECHNIQUE);
        sw.appendAttribute(Pelto::PEL_ATTRIBUTE_PROFILE, profileName);
        writeParameters(sw, profile.parameters);
        for (const auto& [childName, parameters] : profile.childElements) {
            sw.openElement(childName);
            writeParameters(sw, parameters);
            sw.closeElement();
        }
        sw.closeElements(technique);
    }
    sw.closeElements(extra);
}

// The element is left open for its content, so the caller has to pass the returned handle to
// closeElements afterwards, as addExtraTechniques does.
OpenElementHandle writeExtraElement(StreamWriter& sw, const std::string& id, const std::string& name,
                                    const std::string& type) {
    const OpenElementHandle handle = sw.openElement(Pelto::PEL_ELEMENT_EXTRA);
    sw.appendAttribute(Pelto::PEL_ATTRIBUTE_ID, id);
    sw.appendAttribute(Pelto::PEL_ATTRIBUTE_NAME, name);
    sw.appendAttribute(Pelto::PEL_ATTRIBUTE_TYPE, type);
    return handle;
}

}  // namespace Wendric
