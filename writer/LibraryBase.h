// What every element writer shares: the library base, inputs, elements made
// of inputs, the source writer with its accessor, and the extra/technique store.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/URI.h"
#include "writer/Pelto.h"
#include "writer/StreamWriter.h"

namespace Wendric {

// Base of the element writers: the stream writer they write to (not owned).
class ElementWriter {
public:
    // The writer must outlive the element writer.
    explicit ElementWriter(StreamWriter& streamWriter) : mSW(&streamWriter) {}
    virtual ~ElementWriter();

protected:
    StreamWriter* mSW;
};

// A library element that is opened with its first item, so an empty library writes nothing.
class Library : public ElementWriter {
public:
    // `libraryName` must be a writer constant.
    Library(StreamWriter& streamWriter, const std::string& libraryName);
    ~Library() override;

    // Opens the library element unless it is open already.
    void openLibrary();
    // Closes the library element, and everything still open inside it, when it was opened.
    void closeLibrary();

protected:
    OpenElementHandle mLibraryHandle;
    bool mOpened = false;
    const std::string& mLibraryName;
};

// Input semantic codes; 4, 8 and 21 have no text.
namespace InputSemantic {
enum Semantic : int32_t {
    BINORMAL = 0,
    INV_BIND_MATRIX = 1,
    COLOR = 2,
    CONTINUITY = 3,
    INPUT = 5,
    IN_TANGENT = 6,
    INTERPOLATION = 7,
    JOINT = 9,
    LINEAR_STEPS = 10,
    MORPH_TARGET = 11,
    MORPH_WEIGHT = 12,
    NORMAL = 13,
    OUTPUT = 14,
    OUT_TANGENT = 15,
    POSITION = 16,
    TANGENT = 17,
    TEXBINORMAL = 18,
    TEXCOORD = 19,
    TEXTANGENT = 20,
    VERTEX = 22,
    WEIGHT = 23,
};
}  // namespace InputSemantic

// The text written for an input semantic code; empty for a code without one.
const std::string& getInputSemanticName(int32_t semantic);

// One input of a primitive, vertices, joints, targets, vertex weights, control vertices or sampler.
class Input {
public:
    // An offset or set below 0 writes no attribute.
    Input(int32_t semantic, const Orvane::URI& source, int32_t offset = -1, int32_t set = -1)
        : mSemantic(semantic), mSource(source), mOffset(offset), mSet(set) {}
    virtual ~Input();
    Input(const Input&) = default;
    Input& operator=(const Input&) = default;

    // The code, source and the optional offset and set (-1: none).
    int32_t getSemantic() const { return mSemantic; }
    const Orvane::URI& getSource() const { return mSource; }
    int32_t getOffset() const { return mOffset; }
    int32_t getSet() const { return mSet; }

private:
    int32_t mSemantic;
    Orvane::URI mSource;
    int32_t mOffset;
    int32_t mSet;
};

// Inputs written in the order they were added.
class InputList : public ElementWriter {
public:
    // An empty list over the writer.
    explicit InputList(StreamWriter& streamWriter) : ElementWriter(streamWriter) {}
    ~InputList() override;

    // Appends a copy of the input.
    void push_back(const Input& input) { mInputs.push_back(input); }
    // Writes every input element.
    void add() const;
    size_t size() const { return mInputs.size(); }

private:
    std::vector<Input> mInputs;
};

// An element with an id and a name.
class BaseElement : public ElementWriter {
public:
    BaseElement(StreamWriter& streamWriter, const std::string& elementName)
        : ElementWriter(streamWriter), mElementName(elementName) {}
    ~BaseElement() override;

    // The id and name attributes; omitted when empty.
    void setNodeId(const std::string& id) { mNodeId = id; }
    void setNodeName(const std::string& name) { mNodeName = name; }

protected:
    std::string mElementName;
    std::string mNodeId;
    std::string mNodeName;
};

// An element that holds only inputs (vertices, joints, targets).
class BaseInputElement : public BaseElement {
public:
    BaseInputElement(StreamWriter& streamWriter, const std::string& elementName)
        : BaseElement(streamWriter, elementName), mInputList(streamWriter) {}
    ~BaseInputElement() override;

    // The inputs written by add.
    InputList& getInputList() { return mInputList; }
    // Writes the whole element with its inputs.
    void add() const;

private:
    InputList mInputList;
};

// BaseInputElement with its element name bound by the template argument.
template <PeltoId ElementName>
class BaseInputElementTemplate : public BaseInputElement {
public:
    // An element without id, name or inputs.
    explicit BaseInputElementTemplate(StreamWriter& streamWriter)
        : BaseInputElement(streamWriter, Pelto::get(ElementName)) {}
};

using VerticesElement = BaseInputElementTemplate<PeltoId::ELEMENT_VERTICES>;
using JointsElement = BaseInputElementTemplate<PeltoId::ELEMENT_JOINTS>;
using TargetsElement = BaseInputElementTemplate<PeltoId::ELEMENT_TARGETS>;

// The writer of one source element: an array, then its accessor.
class ArraySource {
public:
    // The array element and parameter type of a source.
    enum Kind { FLOAT_SOURCE, MATRIX_SOURCE, NAME_SOURCE, IDREF_SOURCE };

    ArraySource(StreamWriter& streamWriter, Kind kind) : mSW(&streamWriter), mKind(kind) {}

    // Ids and name of the source and its array, omitted when empty.
    void setId(const std::string& id) { mId = id; }
    void setNodeName(const std::string& name) { mName = name; }
    void setArrayId(const std::string& arrayId) { mArrayId = arrayId; }
    // Number of items (not of values).
    void setAccessorCount(uint32_t count) { mAccessorCount = count; }
    // Values per item.
    void setAccessorStride(uint32_t stride) { mAccessorStride = stride; }
    // One param element per name.
    std::vector<std::string>& getParameterNameList() { return mParameterNames; }

    // "float_array", "Name_array" or "IDREF_array", by kind.
    const std::string& getArrayElementName() const;
    // "float", "float4x4", "name" or "IDREF", by kind.
    const std::string& getParameterTypeName() const;

    // Opens the source and the array element and leaves the array element open for the values.
    void openArray(const std::string& arrayElementName);
    void openArray() { openArray(getArrayElementName()); }
    // Writes technique_common with the accessor; the source stays open.
    void writeAccessor(const std::string& parameterType);
    void writeAccessor() { writeAccessor(getParameterTypeName()); }
    // Closes down to the source element.
    void closeSource() { mSW->closeElements(mSourceHandle); }
    const OpenElementHandle& getSourceHandle() const { return mSourceHandle; }

private:
    StreamWriter* mSW;
    OpenElementHandle mSourceHandle;
    std::string mId;
    std::string mName;
    std::string mArrayId;
    uint32_t mAccessorCount = 0;
    uint32_t mAccessorStride = 0;
    std::vector<std::string> mParameterNames;
    Kind mKind;
};

// One typed value of an extra technique.
struct ExtraTechniqueParameter {
    // Which value field is written.
    enum Type : int32_t { STRING = 0, INTEGER = 1, DOUBLE = 2, FLOAT = 3, BOOL = 4 };

    std::string sid;
    std::string stringValue;
    int32_t intValue = 0;
    double doubleValue = 0.0;
    float floatValue = 0.0f;
    bool boolValue = false;
    int32_t type = STRING;
};

// Parameters by name, in byte-wise name order.
using ExtraParameterMap = std::map<std::string, ExtraTechniqueParameter>;

// The content of one technique element.
class Profile {
public:
    virtual ~Profile();

    ExtraParameterMap parameters;
    // Child elements by name, each with parameters of its own.
    std::map<std::string, ExtraParameterMap> childElements;
};

// Typed parameters and child elements grouped by profile, written as extra and technique elements.
class BaseExtraTechnique {
public:
    // An empty store; copies copy every profile.
    BaseExtraTechnique() = default;
    BaseExtraTechnique(const BaseExtraTechnique&) = default;
    BaseExtraTechnique& operator=(const BaseExtraTechnique&) = default;
    virtual ~BaseExtraTechnique();

    // The profile of that name, created empty when there is none.
    Profile& getProfile(const std::string& profileName);

    // Stores a parameter; a name already in the profile keeps its first value.
    void addExtraTechniqueParameter(const std::string& profileName, const std::string& paramName,
                                    const std::string& value, const std::string& sid = EMPTY_TEXT);
    // A literal is text, not a boolean.
    void addExtraTechniqueParameter(const std::string& profileName, const std::string& paramName,
                                    const char* value, const std::string& sid = EMPTY_TEXT);
    void addExtraTechniqueParameter(const std::string& profileName, const std::string& paramName, int32_t value,
                                    const std::string& sid = EMPTY_TEXT);
    void addExtraTechniqueParameter(const std::string& profileName, const std::string& paramName, float value,
                                    const std::string& sid = EMPTY_TEXT);
    void addExtraTechniqueParameter(const std::string& profileName, const std::string& paramName, bool value,
                                    const std::string& sid = EMPTY_TEXT);

    // Stores a parameter inside a child element of the profile (created on first use).
    void addExtraTechniqueChildParameter(const std::string& profileName, const std::string& childName,
                                         const std::string& paramName, const std::string& value,
                                         const std::string& sid = EMPTY_TEXT);
    // A literal is text, not a boolean.
    void addExtraTechniqueChildParameter(const std::string& profileName, const std::string& childName,
                                         const std::string& paramName, const char* value,
                                         const std::string& sid = EMPTY_TEXT);
    void addExtraTechniqueChildParameter(const std::string& profileName, const std::string& childName,
                                         const std::string& paramName, int32_t value,
                                         const std::string& sid = EMPTY_TEXT);
    void addExtraTechniqueChildParameter(const std::string& profileName, const std::string& childName,
                                         const std::string& paramName, float value,
                                         const std::string& sid = EMPTY_TEXT);
    void addExtraTechniqueChildParameter(const std::string& profileName, const std::string& childName,
                                         const std::string& paramName, bool value,
                                         const std::string& sid = EMPTY_TEXT);

    // Writes the store as one extra element; nothing when it has no profile. The store is not changed.
    void addExtraTechniques(StreamWriter& streamWriter) const;

    // True when the store holds a profile.
    bool hasExtraTechniques() const { return !mProfiles.empty(); }

private:
    std::map<std::string, Profile> mProfiles;
};

// Opens an extra element with its optional id, name and type attributes; returns its handle.
OpenElementHandle writeExtraElement(StreamWriter& streamWriter, const std::string& id = EMPTY_TEXT,
                                    const std::string& name = EMPTY_TEXT, const std::string& type = EMPTY_TEXT);

}  // namespace Wendric
