/*
 * Turns the XML events of a small test schema into calls on a recording callbacks object.
 * fillTables gives each type id its handlers, and resolveElementType picks the type of an opening
 * element from its parent on the element stack. The handlers convert the text and pass the values
 * to the recorder. Pending text, the validation stack and the attribute stack carry state from one
 * handler of an element to the next, so what a start handler pushes must be popped by the matching
 * end or release handler. parseText drives a whole document through this path.
 */
#include "TestVersion.h"

#include "parser/runtime/ElementHash.h"
#include "parser/runtime/Forwarders.h"
#include "parser/runtime/LibxmlSaxAdapter.h"
#include "parser/runtime/TextConverters.h"

#include <map>
#include <sstream>

namespace testversion {

namespace {

struct TypeDef {
    uint64_t id;
    const char* typeName;
    const char* localName;
};

// The order must match the TypeId enum, because typeDef finds an entry by position. The type name
// and the element name differ for the two matrix types, so each entry keeps both.
const TypeDef TYPES[] = {
    {T_COLLADA, "COLLADA", "COLLADA"},
    {T_ASSET, "asset", "asset"},
    {T_AUTHOR, "author", "author"},
    {T_FLOAT_ARRAY, "float_array", "float_array"},
    {T_P, "p", "p"},
    {T_SCALE, "scale", "scale"},
    {T_FLAG, "flag", "flag"},
    {T_NAME_ARRAY, "name_array", "name_array"},
    {T_DATA, "data", "data"},
    {T_FLOAT2X2, "float2x2____float2x2", "float2x2"},
    {T_FLOAT4X2, "float4x2____float4x2", "float4x2"},
    {T_EXTRA, "extra", "extra"},
    {T_TECHNIQUE, "technique", "technique"},
    {T_NODE, "node", "node"},
};

// Ids start at 1, so T_COLLADA (1) reads entry 0 and T_NODE (14) reads entry 13. The id must be
// one of the enum's values.
const TypeDef& typeDef(uint64_t id) {
    return TYPES[id - 1];
}

// Which child names each parent type admits.
const std::map<uint64_t, std::vector<uint64_t>>& children() {
    // Built once, on the first call. T_NODE lists itself, so nodes may nest to any depth; a type
    // with no entry, such as T_P or T_TECHNIQUE, admits no declared child.
    static const std::map<uint64_t, std::vector<uint64_t>> table = {
        {T_COLLADA,
         {T_ASSET, T_FLOAT_ARRAY, T_P, T_SCALE, T_FLAG, T_NAME_ARRAY, T_DATA, T_FLOAT2X2, T_FLOAT4X2, T_EXTRA,
          T_NODE}},
        {T_ASSET, {T_AUTHOR}},
        {T_EXTRA, {T_TECHNIQUE}},
        {T_NODE, {T_NODE, T_EXTRA}},
    };
    return table;
}

// The separator goes before every value but the first, so 1 and 2.5 give "1 2.5" and a count of 0
// gives an empty string.
std::string joinFloats(const float* values, uint64_t count) {
    std::ostringstream out;
    for (uint64_t i = 0; i < count; ++i) {
        out << (i ? " " : "") << values[i];
    }
    return out.str();
}

using CB = RecordingCallbacks;

// The cast is unchecked, so handlers that use it may run only on a TestParser.
TestParser& self(SchemaParserDispatcher& parser) {
    return static_cast<TestParser&>(parser);
}

// Tests the upper limit alone, because a list still being read may yet grow: a count of 3 passes
// here, while checkListLength_4 answers that it is too short.
ParseErrorType checkListLengthStream_4(const void*, uint64_t count) {
    return count > 4 ? ERROR_VALIDATION_MAX_LENGTH : SIMPLE_TYPE_VALIDATION_OK;
}
// For the finished list, where only a count of exactly 4 passes.
ParseErrorType checkListLength_4(const void*, uint64_t count) {
    return count < 4 ? ERROR_VALIDATION_MIN_LENGTH
                     : (count > 4 ? ERROR_VALIDATION_MAX_LENGTH : SIMPLE_TYPE_VALIDATION_OK);
}
ParseErrorType checkListLengthStream_8(const void*, uint64_t count) {
    return count > 8 ? ERROR_VALIDATION_MAX_LENGTH : SIMPLE_TYPE_VALIDATION_OK;
}
ParseErrorType checkListLength_8(const void*, uint64_t count) {
    return count < 8 ? ERROR_VALIDATION_MIN_LENGTH
                     : (count > 8 ? ERROR_VALIDATION_MAX_LENGTH : SIMPLE_TYPE_VALIDATION_OK);
}

// Names must not begin with a digit.
ParseErrorType checkName(const ParserString* token) {
    // The length is tested first so that an empty token passes without its text being read. "2nd"
    // fails, "a2" passes.
    return (token->length > 0 && token->text[0] >= '0' && token->text[0] <= '9') ? ERROR_VALIDATION_PATTERN
                                                                                  : SIMPLE_TYPE_VALIDATION_OK;
}

bool floatArrayData(SchemaParserDispatcher& p, const char* text, uint64_t length) {
    return textToFloatList(p, text, length, &dataTrampoline<CB, float, &CB::data_float_array>);
}
// Names the same trampoline as floatArrayData, so values delivered at the end reach the same
// callback as the earlier ones.
bool floatArrayEnd(SchemaParserDispatcher& p) {
    return finishFloatList(p, &dataTrampoline<CB, float, &CB::data_float_array>);
}
bool pData(SchemaParserDispatcher& p, const char* text, uint64_t length) {
    return textToUnsignedLongList(p, text, length, &dataTrampoline<CB, uint64_t, &CB::data_p>);
}
bool pEnd(SchemaParserDispatcher& p) {
    return finishUnsignedLongList(p, &dataTrampoline<CB, uint64_t, &CB::data_p>);
}
bool nameArrayData(SchemaParserDispatcher& p, const char* text, uint64_t length) {
    return textToStringList(p, text, length, &dataTrampoline<CB, ParserString, &CB::data_name_array>, nullptr,
                            nullptr, &checkName);
}
// Must pass the same checkName as nameArrayData, or a name completed only at the end tag would
// escape the digit rule.
bool nameArrayEnd(SchemaParserDispatcher& p) {
    return finishStringList(p, &dataTrampoline<CB, ParserString, &CB::data_name_array>, nullptr, nullptr,
                            &checkName);
}
bool dataData(SchemaParserDispatcher& p, const char* text, uint64_t length) {
    return textToHexBinary(p, text, length, &dataTrampoline<CB, uint8_t, &CB::data_data>);
}
bool dataEnd(SchemaParserDispatcher& p) {
    return finishHexBinary(p, &dataTrampoline<CB, uint8_t, &CB::data_data>);
}

// Converts the text that accumulateText gathered, at the end tag, when the number is complete.
// Either the value reaches data_scale or an error is reported, not both.
bool scaleEnd(SchemaParserDispatcher& p) {
    const char* cursor = p.pendingTextBegin;
    bool failed = false;
    const float value = toFloatFromRange(&cursor, p.pendingTextEnd, failed);
    bool ok = true;
    if (failed) {
        // The unread remainder goes into the error as its text. A null cursor gives an empty
        // string, since no string can be built from a range that starts at null.
        const std::string rest = cursor != nullptr ? std::string(cursor, static_cast<const char*>(p.pendingTextEnd)) : std::string();
        // The report answers true to stop, while a handler answers false to stop, hence the
        // negation.
        ok = !p.reportErrorAtCurrentElement(ERROR_TEXTDATA_PARSING_FAILED, rest.c_str());
    } else {
        ok = self(p).recorder().data_scale(value);
    }
    // Runs after both branches, and only once the value or the remainder has been taken out of the
    // pending text.
    p.releasePendingText();
    return ok;
}

// Works like scaleEnd, with a bool conversion and data_flag as the target.
bool flagEnd(SchemaParserDispatcher& p) {
    const char* cursor = p.pendingTextBegin;
    bool failed = false;
    const bool value = toBoolFromRange(&cursor, p.pendingTextEnd, failed);
    bool ok = true;
    if (failed) {
        const std::string rest = cursor != nullptr ? std::string(cursor, static_cast<const char*>(p.pendingTextEnd)) : std::string();
        ok = !p.reportErrorAtCurrentElement(ERROR_TEXTDATA_PARSING_FAILED, rest.c_str());
    } else {
        ok = self(p).recorder().data_flag(value);
    }
    p.releasePendingText();
    return ok;
}

// Matrix values: a list-count record on the validation stack.
bool matrixAttributes(SchemaParserDispatcher& p, const char**&, void**, void**) {
    // Without validation nothing is pushed. matrixData and matrixEnd test the same flag, so it
    // must not change between the start and end of a matrix element, or pushes and pops would no
    // longer pair up.
    if (!p.validate) {
        return true;
    }
    auto* record = static_cast<uint64_t*>(p.validationStack.allocate(sizeof(uint64_t)));
    if (record == nullptr) {
        return p.failStackExhausted();
    }
    *record = 0;
    return true;
}

// Relies on the matrix's count being the top block of the validation stack. Null stands for no
// counting when validation is off.
uint64_t* countRecord(SchemaParserDispatcher& p) {
    return p.validate ? static_cast<uint64_t*>(p.validationStack.top()) : nullptr;
}

// Running is the check for a list still being read, so it should test only the upper limit; Data
// is the callback that receives the floats.
template <ListChunkValidator Running, bool (CB::*Data)(const float*, uint64_t)>
bool matrixData(SchemaParserDispatcher& p, const char* text, uint64_t length) {
    return textToFloatList(p, text, length, &dataTrampoline<CB, float, Data>, p.validate ? Running : nullptr,
                           countRecord(p));
}

// Flushes the list, judges its total length and pops the count pushed by matrixAttributes. Final
// is the check that also knows the lower limit.
template <ListChunkValidator Final, bool (CB::*Data)(const float*, uint64_t), uint32_t ElementHashValue>
bool matrixEnd(SchemaParserDispatcher& p) {
    uint64_t* count = countRecord(p);
    // Must come before the count is read, because the last number may be completed and counted
    // only here.
    const bool flushed = finishFloatList(p, &dataTrampoline<CB, float, Data>, p.validate ? Final : nullptr, count);
    if (!p.validate) {
        return flushed;
    }
    // Taken before the pop, since count points into the block being released. For a float2x2
    // holding "1 2 3" the count is 3 and the result is ERROR_VALIDATION_MIN_LENGTH.
    const ParseErrorType result = Final(nullptr, *count);
    p.validationStack.deallocate();
    // The count is already popped, so the stack is balanced on either return. If the report does
    // not ask to stop, the result of the flush stands.
    if (result != SIMPLE_TYPE_VALIDATION_OK && p.reportError(result, ElementHashValue, nullptr, nullptr)) {
        return false;
    }
    return flushed;
}

// Pushes the attribute record first and then lets the list attributes add their blocks above it,
// in document order; nodeRelease depends on that layout.
bool nodeAttributes(SchemaParserDispatcher& p, const char**& attributes, void** attributeData, void**) {
    auto* record = static_cast<NodeAttributes*>(p.attributeStack.allocate(sizeof(NodeAttributes)));
    if (record == nullptr) {
        return p.failStackExhausted();
    }
    // The stack hands out raw memory, so the record is constructed in place to get its null
    // defaults. It is published before any attribute is read, so it can be found even when a later
    // attribute fails.
    new (record) NodeAttributes();
    *attributeData = record;
    constexpr uint32_t node = elementHash("node");
    if (attributes == nullptr) {
        return true;
    }
    // Names and values alternate up to a null name: "id", "a", "color", "1 2", null makes two
    // rounds.
    for (const char** pair = attributes; *pair != nullptr; pair += 2) {
        const uint32_t name = elementHash(pair[0]);
        if (name == elementHash("id")) {
            // Only the pointer is kept, so id is valid no longer than the attribute text it came
            // from.
            record->id = pair[1];
        } else if (name == elementHash("layer")) {
            if (!attributeToStringList(p, pair[1], record->layer, &checkName, node, name)) {
                return false;
            }
        } else if (name == elementHash("color")) {
            if (!attributeToFloatList(p, pair[1], record->color, node, name)) {
                return false;
            }
        } else if (p.reportAttributeError(ERROR_UNKNOWN_ATTRIBUTE, node, name, pair[0])) {
            // Reached only when the report asks to stop; otherwise the unknown attribute is
            // skipped and the loop goes on.
            return false;
        }
    }
    return true;
}

// Pops the list blocks and leaves the record itself on the stack. Comparing addresses with the top
// tells which list was allocated last.
bool nodeRelease(SchemaParserDispatcher& p, void* attributeData) {
    auto* record = static_cast<NodeAttributes*>(attributeData);
    // Blocks above the record, popped in reverse order of their allocation.
    const void* layer = record->layer.data;
    const void* color = record->color.data;
    const void* top = p.attributeStack.top();
    // With layer before color in the document, color is on top and goes first, then layer.
    if (color != nullptr && top == color) {
        p.attributeStack.deallocate();
        top = p.attributeStack.top();
    }
    if (layer != nullptr && top == layer) {
        p.attributeStack.deallocate();
    }
    // Serves the other order, color before layer: the first test fails, layer is popped by the
    // second, and color comes to the top only now.
    if (color != nullptr && layer != nullptr && p.attributeStack.top() == color) {
        p.attributeStack.deallocate();
    }
    return true;
}

} // namespace

// Hashes the type name, not the element name: T_FLOAT2X2 gives the hash of "float2x2____float2x2".
uint32_t typeHashOf(uint64_t typeId) {
    return elementHash(typeDef(typeId).typeName);
}

// The event is stored before the test, so the failing call is in the list too. With failAt at 3
// the third event answers false and a fourth would answer true again.
bool RecordingCallbacks::record(std::string event) {
    events.push_back(std::move(event));
    return !(failAt != 0 && events.size() == failAt);
}

// In summary mode no event is stored, so such calls do not advance the count that failAt is
// compared with.
bool RecordingCallbacks::data_float_array(const float* values, uint64_t count) {
    if (summarize) {
        valuesReceived += count;
        for (uint64_t i = 0; i < count; ++i) {
            valueSum += values[i];
        }
        return true;
    }
    return record("data float_array [" + joinFloats(values, count) + "]");
}

bool RecordingCallbacks::data_p(const uint64_t* values, uint64_t count) {
    if (summarize) {
        valuesReceived += count;
        for (uint64_t i = 0; i < count; ++i) {
            // The sum is a double, so it is exact only while the values and their total stay
            // within 53 bits.
            valueSum += static_cast<double>(values[i]);
        }
        return true;
    }
    std::ostringstream out;
    for (uint64_t i = 0; i < count; ++i) {
        out << (i ? " " : "") << values[i];
    }
    return record("data p [" + out.str() + "]");
}

bool RecordingCallbacks::data_scale(float value) {
    std::ostringstream out;
    out << value;
    return record("data scale " + out.str());
}

bool RecordingCallbacks::data_name_array(const ParserString* values, uint64_t count) {
    std::string text;
    for (uint64_t i = 0; i < count; ++i) {
        // A token is a pointer with a length, so the string is built from both and needs no
        // terminator.
        text += (i ? " " : "") + std::string(values[i].text, values[i].length);
    }
    return record("data name_array [" + text + "]");
}

// The summary counts the bytes but leaves valueSum unchanged.
bool RecordingCallbacks::data_data(const uint8_t* values, uint64_t count) {
    if (summarize) {
        valuesReceived += count;
        return true;
    }
    std::ostringstream out;
    for (uint64_t i = 0; i < count; ++i) {
        // Without the cast the stream would print the byte as a character: 65 would appear as "A".
        out << (i ? " " : "") << static_cast<int>(values[i]);
    }
    return record("data data [" + out.str() + "]");
}

// Each call makes one event, so a matrix delivered in two pieces shows up as two events.
bool RecordingCallbacks::data_float2x2(const float* values, uint64_t count) {
    return record("data float2x2 [" + joinFloats(values, count) + "]");
}

bool RecordingCallbacks::data_float4x2(const float* values, uint64_t count) {
    return record("data float4x2 [" + joinFloats(values, count) + "]");
}

// Absent attributes are left out of the line. With all three present it reads, for example, "begin
// node id=n1 layer=[a b] color=[1 0.5]".
bool RecordingCallbacks::begin_node(const NodeAttributes* attributes) {
    std::string text = "begin node";
    if (attributes != nullptr) {
        if (attributes->id != nullptr) {
            text += std::string(" id=") + attributes->id;
        }
        if (attributes->layer.data != nullptr) {
            text += " layer=[";
            for (size_t i = 0; i < attributes->layer.size; ++i) {
                text += (i ? " " : "") + std::string(attributes->layer.data[i].text, attributes->layer.data[i].length);
            }
            text += "]";
        }
        if (attributes->color.data != nullptr) {
            text += " color=[" + joinFloats(attributes->color.data, attributes->color.size) + "]";
        }
    }
    return record(text);
}

// Accepting only a RecordingCallbacks here is what makes the unchecked cast in recorder() valid.
TestParser::TestParser(RecordingCallbacks* callbacks_, ParserErrorHandler* errorHandler_, uint64_t stackFrameCapacity)
    : SchemaParserDispatcher(callbacks_, errorHandler_, stackFrameCapacity) {
    fillTables();
}

void TestParser::fillTables() {
    // Gives every slot a handler, with handlerReturnTrue for the steps a type does not need; the
    // types below then replace just the slots they use.
    auto plain = [](BeginHandler begin, EndHandler end) {
        ElementHandlers h;
        h.begin = begin;
        h.end = end;
        h.data = &handlerReturnTrue;
        h.parseAttributes = &handlerReturnTrue;
        h.validateEnd = &handlerReturnTrue;
        h.releaseAttributes = &handlerReturnTrue;
        return h;
    };
    // Names are stored under both the type hash and the element hash, so either can be turned back
    // into text. Where the two names are equal, the second store repeats the first.
    auto add = [this](uint64_t id, const ElementHandlers& h) {
        ownHandlerMap.forType(typeHashOf(id), id) = h;
        elementNamespaces[typeHashOf(id)] = NAMESPACE_HASH;
        hashNameMap[typeHashOf(id)] = typeDef(id).typeName;
        hashNameMap[elementHash(typeDef(id).localName)] = typeDef(id).localName;
    };
    add(T_COLLADA, plain(&beginForwarder<CB, void, &CB::begin_COLLADA>, &endForwarder<CB, &CB::end_COLLADA>));
    add(T_ASSET, plain(&beginForwarder<CB, void, &CB::begin_asset>, &endForwarder<CB, &CB::end_asset>));
    ElementHandlers author = plain(&beginForwarder<CB, void, &CB::begin_author>, &endForwarder<CB, &CB::end_author>);
    author.data = &dataForwarder<CB, &CB::data_author>;
    add(T_AUTHOR, author);
    ElementHandlers floatArray =
        plain(&beginForwarder<CB, void, &CB::begin_float_array>, &endForwarder<CB, &CB::end_float_array>);
    floatArray.data = &floatArrayData;
    floatArray.validateEnd = &floatArrayEnd;
    add(T_FLOAT_ARRAY, floatArray);
    ElementHandlers p = plain(&beginForwarder<CB, void, &CB::begin_p>, &endForwarder<CB, &CB::end_p>);
    p.data = &pData;
    p.validateEnd = &pEnd;
    add(T_P, p);
    ElementHandlers scale = plain(&beginForwarder<CB, void, &CB::begin_scale>, &endForwarder<CB, &CB::end_scale>);
    // The text is only collected here, since a number may be split between chunks; scaleEnd
    // converts it whole.
    scale.data = &accumulateText;
    scale.validateEnd = &scaleEnd;
    add(T_SCALE, scale);
    ElementHandlers flag = plain(&beginForwarder<CB, void, &CB::begin_flag>, &endForwarder<CB, &CB::end_flag>);
    flag.data = &accumulateText;
    flag.validateEnd = &flagEnd;
    add(T_FLAG, flag);
    ElementHandlers names =
        plain(&beginForwarder<CB, void, &CB::begin_name_array>, &endForwarder<CB, &CB::end_name_array>);
    names.data = &nameArrayData;
    names.validateEnd = &nameArrayEnd;
    add(T_NAME_ARRAY, names);
    ElementHandlers data = plain(&beginForwarder<CB, void, &CB::begin_data>, &endForwarder<CB, &CB::end_data>);
    data.data = &dataData;
    data.validateEnd = &dataEnd;
    add(T_DATA, data);
    ElementHandlers m22 = plain(&beginForwarder<CB, void, &CB::begin_float2x2>, &endForwarder<CB, &CB::end_float2x2>);
    // The three matrix handlers belong together: the first pushes the count, the second updates it
    // and the third pops it.
    m22.parseAttributes = &matrixAttributes;
    m22.data = &matrixData<&checkListLengthStream_4, &CB::data_float2x2>;
    // Errors carry the hash of the element name, not of the longer type name.
    m22.validateEnd = &matrixEnd<&checkListLength_4, &CB::data_float2x2, elementHash("float2x2")>;
    add(T_FLOAT2X2, m22);
    ElementHandlers m42 = plain(&beginForwarder<CB, void, &CB::begin_float4x2>, &endForwarder<CB, &CB::end_float4x2>);
    m42.parseAttributes = &matrixAttributes;
    m42.data = &matrixData<&checkListLengthStream_8, &CB::data_float4x2>;
    m42.validateEnd = &matrixEnd<&checkListLength_8, &CB::data_float4x2, elementHash("float4x2")>;
    add(T_FLOAT4X2, m42);
    add(T_EXTRA, plain(&beginForwarder<CB, void, &CB::begin_extra>, &endForwarder<CB, &CB::end_extra>));
    add(T_TECHNIQUE, plain(&beginForwarder<CB, void, &CB::begin_technique>, &endForwarder<CB, &CB::end_technique>));
    ElementHandlers node = plain(&beginForwarder<CB, NodeAttributes, &CB::begin_node>, &endForwarder<CB, &CB::end_node>);
    node.parseAttributes = &nodeAttributes;
    // Must be set along with nodeAttributes, whose list blocks it pops.
    node.releaseAttributes = &nodeRelease;
    add(T_NODE, node);
    // Attribute names share the map with element names.
    hashNameMap[elementHash("layer")] = "layer";
    hashNameMap[elementHash("color")] = "color";
}

// Copies every entry except the named type's and leaves the own map unchanged. An id that is not
// in the map yields a full copy.
ElementHandlerMap TestParser::mapWithout(uint64_t typeId) const {
    ElementHandlerMap reduced;
    ownHandlerMap.forEach([&](uint32_t hash, uint64_t id, const ElementHandlers& handlers) {
        if (id != typeId) {
            reduced.forType(hash, id) = handlers;
        }
    });
    return reduced;
}

// Expects the opening element not to be on the stack yet, so the top entry is its parent. When it
// answers false, the entry is left unchanged.
bool TestParser::resolveElementType(ElementStackEntry& entry) {
    if (elementStack.empty()) {
        if (entry.nameHash != elementHash("COLLADA")) {
            return false;
        }
        entry.typeHash = typeHashOf(T_COLLADA);
        entry.typeId = T_COLLADA;
        return true;
    }
    const auto it = children().find(elementStack.back().typeId);
    if (it == children().end()) {
        return false;
    }
    for (uint64_t child : it->second) {
        // Matches by element name, then stores the type's own hash: a float2x2 under COLLADA gets
        // T_FLOAT2X2 and the hash of "float2x2____float2x2".
        if (elementHash(typeDef(child).localName) == entry.nameHash) {
            entry.typeHash = typeHashOf(child);
            entry.typeId = child;
            return true;
        }
    }
    return false;
}

// Looks at the direct parent only, and the root is excluded by the test for an empty stack.
bool TestParser::allowsAnyContent(const ElementStackEntry&) {
    return !elementStack.empty() && elementStack.back().typeId == T_TECHNIQUE;
}

// Unlike allowsAnyContent, this also answers true for the root element, when the stack is still
// empty.
bool TestParser::allowsForeignNamespace() {
    return elementStack.empty() || elementStack.back().typeId == T_TECHNIQUE;
}

bool RecordingErrorHandler::handleError(const ParseErrorRecord& record) {
    // Null names become empty strings, because a std::string cannot be built from a null pointer.
    records.push_back(Entry{record.severity, record.type, record.elementName ? record.elementName : "",
                            record.attributeName ? record.attributeName : "", record.line, record.column,
                            record.additionalText, record.getFullErrorMessage()});
    return stop;
}

// Parser and adapter point at each other only while the document is parsed.
bool parseText(TestParser& parser, const std::string& document) {
    LibxmlSaxAdapter adapter;
    adapter.handler = &parser;
    parser.saxParser = &adapter;
    // The size is passed as a signed 32-bit number, so a document must stay below 2 GiB.
    const bool result = adapter.parseBuffer("test.dae", document.data(), static_cast<int32_t>(document.size()));
    // The adapter is a local object, so the pointer would dangle after the return.
    parser.saxParser = nullptr;
    return result;
}

} // namespace testversion
