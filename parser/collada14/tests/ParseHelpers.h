// Runs the generated 1.4 parser over a document into recording callbacks.
#pragma once

#include "parser/collada14/Collada14RecordingCallbacks.h"
#include "parser/collada14/Collada14SchemaParser.h"
#include "parser/collada14/tests/RecordingHandlers.h"
#include "parser/runtime/LibxmlSaxAdapter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace collada14test {

struct ParseRun {
    Collada14RecordingCallbacks callbacks;
    RecordingErrors errors;
    RecordingUnknown unknown;
    bool parsed = false;
    bool stackEmpty = false;

    // Local names of the elements whose begin reached the callbacks, in order.
    std::vector<std::string> begunNames() const {
        std::vector<std::string> out;
        for (const auto& e : callbacks.events) {
            if (e.kind == 'b') {
                out.emplace_back(collada14Tables().types[e.typeIndex].localName);
            }
        }
        return out;
    }
    // Generated identifiers of the begun element types, in order.
    std::vector<std::string> begunTypes() const {
        std::vector<std::string> out;
        for (const auto& e : callbacks.events) {
            if (e.kind == 'b') {
                out.emplace_back(collada14Tables().types[e.typeIndex].ident);
            }
        }
        return out;
    }
};

// Parses `text` (or the file at `path` when fromFile) with the full handler map and name map;
// with `activeMap` the elements are dispatched through that map instead, as in a partial load.
inline void runParse(ParseRun& run, const std::string& textOrPath, bool fromFile, bool withUnknownHandler = true,
                     ElementHandlerMap* activeMap = nullptr) {
    Collada14SchemaParser parser(&run.callbacks, &run.errors);
    buildFullHandlerMap14(parser);
    fillNameMap14(parser);
    if (activeMap != nullptr) {
        parser.activeHandlerMap = activeMap;
    }
    if (withUnknownHandler) {
        parser.unknownElementHandler = &run.unknown;
    }
    LibxmlSaxAdapter adapter;
    adapter.handler = &parser;
    parser.saxParser = &adapter;
    run.parsed = fromFile ? adapter.parseFile(textOrPath.c_str())
                          : adapter.parseBuffer("test", textOrPath.data(), static_cast<int32_t>(textOrPath.size()));
    run.stackEmpty = parser.elementStack.empty() && parser.validationStack.top() == nullptr &&
                     parser.attributeStack.top() == nullptr;
}

inline const char* const kNamespace = "http://www.collada.org/2005/11/COLLADASchema";

// A document of `body` inside a root with an asset.
inline std::string document(const std::string& body) {
    return std::string("<COLLADA xmlns=\"") + kNamespace + "\" version=\"1.4.1\"><asset><created>x</created>"
           "<modified>y</modified></asset>" + body + "</COLLADA>";
}

}  // namespace collada14test
