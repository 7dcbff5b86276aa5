// A small hand-written version parser over the runtime, with a callbacks object
// that records every call, for the dispatch, list and adapter tests.
#pragma once

#include "parser/runtime/AttributeLists.h"
#include "parser/runtime/ListParsers.h"
#include "parser/runtime/ParseError.h"
#include "parser/runtime/SchemaParserDispatcher.h"

#include <cstdint>
#include <string>
#include <vector>

namespace testversion {

// Type ids of the test version.
enum TypeId : uint64_t {
    T_COLLADA = 1,
    T_ASSET,
    T_AUTHOR,
    T_FLOAT_ARRAY,
    T_P,
    T_SCALE,
    T_FLAG,
    T_NAME_ARRAY,
    T_DATA,
    T_FLOAT2X2,
    T_FLOAT4X2,
    T_EXTRA,
    T_TECHNIQUE,
    T_NODE,
};

// "http://www.collada.org/2005/11/COLLADASchema"
inline constexpr uint32_t NAMESPACE_HASH = 0x0D2CBC11;

// Attribute record of node.
struct NodeAttributes {
    const char* id = nullptr;
    ParserArray<ParserString> layer;
    ParserArray<float> color;
};

// Records every call as one line of text; answers false at a chosen call.
class RecordingCallbacks {
public:
    virtual ~RecordingCallbacks() = default;

    bool begin_COLLADA(const void*) { return record("begin COLLADA"); }
    bool end_COLLADA() { return record("end COLLADA"); }
    bool begin_asset(const void*) { return record("begin asset"); }
    bool end_asset() { return record("end asset"); }
    bool begin_author(const void*) { return record("begin author"); }
    bool data_author(const char* text, uint64_t length) { return record("data author '" + std::string(text, length) + "'"); }
    bool end_author() { return record("end author"); }
    bool begin_float_array(const void*) { return record("begin float_array"); }
    bool data_float_array(const float* values, uint64_t count);
    bool end_float_array() { return record("end float_array"); }
    bool begin_p(const void*) { return record("begin p"); }
    bool data_p(const uint64_t* values, uint64_t count);
    bool end_p() { return record("end p"); }
    bool begin_scale(const void*) { return record("begin scale"); }
    bool data_scale(float value);
    bool end_scale() { return record("end scale"); }
    bool begin_flag(const void*) { return record("begin flag"); }
    bool data_flag(bool value) { return record(std::string("data flag ") + (value ? "1" : "0")); }
    bool end_flag() { return record("end flag"); }
    bool begin_name_array(const void*) { return record("begin name_array"); }
    bool data_name_array(const ParserString* values, uint64_t count);
    bool end_name_array() { return record("end name_array"); }
    bool begin_data(const void*) { return record("begin data"); }
    bool data_data(const uint8_t* values, uint64_t count);
    bool end_data() { return record("end data"); }
    bool begin_float2x2(const void*) { return record("begin float2x2"); }
    bool data_float2x2(const float* values, uint64_t count);
    bool end_float2x2() { return record("end float2x2"); }
    bool begin_float4x2(const void*) { return record("begin float4x2"); }
    bool data_float4x2(const float* values, uint64_t count);
    bool end_float4x2() { return record("end float4x2"); }
    bool begin_extra(const void*) { return record("begin extra"); }
    bool end_extra() { return record("end extra"); }
    bool begin_technique(const void*) { return record("begin technique"); }
    bool end_technique() { return record("end technique"); }
    bool begin_node(const NodeAttributes* attributes);
    bool end_node() { return record("end node"); }

    // The recorded calls.
    std::vector<std::string> events;
    // The 1-based call number that answers false (0: never).
    size_t failAt = 0;
    // For large data: list values are only counted and summed, not recorded.
    bool summarize = false;
    uint64_t valuesReceived = 0;
    double valueSum = 0;

private:
    bool record(std::string event);
};

// The test version parser.
class TestParser : public SchemaParserDispatcher {
public:
    TestParser(RecordingCallbacks* callbacks, ParserErrorHandler* errorHandler,
               uint64_t stackFrameCapacity = ParserStackAllocator::DEFAULT_FIRST_FRAME_CAPACITY);

    bool resolveElementType(ElementStackEntry& entry) override;
    bool allowsAnyContent(const ElementStackEntry& entry) override;
    bool allowsForeignNamespace() override;

    // Fills the own map, the namespace map and the name map.
    void fillTables();
    // A map like the own one without the named type.
    ElementHandlerMap mapWithout(uint64_t typeId) const;

    RecordingCallbacks& recorder() { return *static_cast<RecordingCallbacks*>(callbacks); }
};

// Hash of a type's generated name.
uint32_t typeHashOf(uint64_t typeId);

// Error handler that records the one-line messages and records.
class RecordingErrorHandler : public ParserErrorHandler {
public:
    bool handleError(const ParseErrorRecord& record) override;

    struct Entry {
        int32_t severity;
        int32_t type;
        std::string element;
        std::string attribute;
        uint64_t line;
        uint64_t column;
        std::string text;
        std::string message;
    };
    std::vector<Entry> records;
    // Answer of handleError (true = stop).
    bool stop = false;
};

// Parses a document held in a string through the adapter into the parser.
bool parseText(TestParser& parser, const std::string& document);

} // namespace testversion
