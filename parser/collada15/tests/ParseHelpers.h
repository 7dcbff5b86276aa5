// Runs the generated 1.5 parser over a document into recording callbacks.
#pragma once

#include "parser/collada14/tests/RecordingHandlers.h"
#include "parser/collada15/Collada15RecordingCallbacks.h"
#include "parser/collada15/Collada15SchemaParser.h"
#include "parser/runtime/LibxmlSaxAdapter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace collada15test {

using collada14test::RecordingErrors;
using collada14test::RecordingUnknown;

struct ParseRun {
    Collada15RecordingCallbacks callbacks;
    RecordingErrors errors;
    RecordingUnknown unknown;
    bool parsed = false;
    bool stackEmpty = false;

    std::vector<std::string> begunNames() const {
        std::vector<std::string> out;
        for (const auto& e : callbacks.events) {
            if (e.kind == 'b') {
                out.emplace_back(collada15Tables().types[e.typeIndex].localName);
            }
        }
        return out;
    }
    std::vector<std::string> begunTypes() const {
        std::vector<std::string> out;
        for (const auto& e : callbacks.events) {
            if (e.kind == 'b') {
                out.emplace_back(collada15Tables().types[e.typeIndex].ident);
            }
        }
        return out;
    }
};

// Parses `text` (or the file at `path` when fromFile) with the full handler map and name map.
inline void runParse(ParseRun& run, const std::string& textOrPath, bool fromFile) {
    Collada15SchemaParser parser(&run.callbacks, &run.errors);
    buildFullHandlerMap15(parser);
    fillNameMap15(parser);
    parser.unknownElementHandler = &run.unknown;
    LibxmlSaxAdapter adapter;
    adapter.handler = &parser;
    parser.saxParser = &adapter;
    run.parsed = fromFile ? adapter.parseFile(textOrPath.c_str())
                          : adapter.parseBuffer("test", textOrPath.data(), static_cast<int32_t>(textOrPath.size()));
    run.stackEmpty = parser.elementStack.empty() && parser.validationStack.top() == nullptr &&
                     parser.attributeStack.top() == nullptr;
}

inline const char* const kNamespace = "http://www.collada.org/2008/03/COLLADASchema";

// A document of `body` inside a root with an asset.
inline std::string document(const std::string& body) {
    return std::string("<COLLADA xmlns=\"") + kNamespace + "\" version=\"1.5.0\"><asset><created>x</created>"
           "<modified>y</modified></asset>" + body + "</COLLADA>";
}

}  // namespace collada15test
