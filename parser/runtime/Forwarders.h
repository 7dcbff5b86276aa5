// The begin, data and end forwarders: one instantiation per element type and event,
// stored in the type's ElementHandlers, passing the event unchanged to the
// version's callbacks object (the dispatcher's `callbacks`, not tested for null).
#pragma once

#include "parser/runtime/SchemaParserDispatcher.h"

#include <cstdint>

// begin: hands the attribute data (null for types without) to Callbacks::*Begin.
template <typename Callbacks, typename AttributeData, bool (Callbacks::*Begin)(const AttributeData*)>
bool beginForwarder(SchemaParserDispatcher& parser, const void* attributeData) {
    return (static_cast<Callbacks*>(parser.callbacks)->*Begin)(static_cast<const AttributeData*>(attributeData));
}

// end: calls Callbacks::*End.
template <typename Callbacks, bool (Callbacks::*End)()>
bool endForwarder(SchemaParserDispatcher& parser) {
    return (static_cast<Callbacks*>(parser.callbacks)->*End)();
}

// data of plain-text types: each piece as libxml2 delivered it.
template <typename Callbacks, bool (Callbacks::*Data)(const char*, uint64_t)>
bool dataForwarder(SchemaParserDispatcher& parser, const char* text, uint64_t length) {
    return (static_cast<Callbacks*>(parser.callbacks)->*Data)(text, length);
}

// The delivery handed to the list parsers: one block to Callbacks::*Data.
template <typename Callbacks, typename T, bool (Callbacks::*Data)(const T*, uint64_t)>
bool dataTrampoline(SchemaParserDispatcher& parser, const T* items, uint64_t count) {
    return (static_cast<Callbacks*>(parser.callbacks)->*Data)(items, count);
}
