// Runs the generated 1.4 parser over a document into recording callbacks.
#pragma once

#include "parser/collada14/Collada14RecordingCallbacks.h"
#include "parser/collada14/Collada14SchemaParser.h"
#include "parser/collada14/tests/ParseRun.h"

#include <cstdint>
#include <string>
#include <vector>

namespace collada14test {

struct Collada14Version {
    using Parser = Collada14SchemaParser;
    using Recording = Collada14RecordingCallbacks;
    static void buildMaps(Parser& parser) {
        buildFullHandlerMap14(parser);
        fillNameMap14(parser);
    }
    static const SchemaTables& tables() { return collada14Tables(); }
};

using ParseRun = BasicParseRun<Collada14Version>;

// The generated parser with its full handler map and name map behind a libxml2 adapter.
struct ParserSession {
    explicit ParserSession(Collada14Callbacks* callbacks, ParserErrorHandler* errors,
                           UnknownElementHandler* unknown = nullptr,
                           uint64_t stackFrameCapacity = ParserStackAllocator::DEFAULT_FIRST_FRAME_CAPACITY)
        : parser(callbacks, errors, stackFrameCapacity) {
        buildFullHandlerMap14(parser);
        fillNameMap14(parser);
        parser.unknownElementHandler = unknown;
        adapter.handler = &parser;
        parser.saxParser = &adapter;
    }
    bool parseText(const std::string& text) {
        return adapter.parseBuffer("test", text.data(), static_cast<int32_t>(text.size()));
    }
    bool parseFile(const std::string& path) { return adapter.parseFile(path.c_str()); }
    // Nothing left on the element, validation and attribute stacks.
    bool stacksEmpty() const {
        return parser.elementStack.empty() && parser.validationStack.top() == nullptr &&
               parser.attributeStack.top() == nullptr;
    }

    Collada14SchemaParser parser;
    LibxmlSaxAdapter adapter;
};

inline void runParse(ParseRun& run, const std::string& textOrPath, bool fromFile, bool withUnknownHandler = true,
                     ElementHandlerMap* activeMap = nullptr) {
    run.parse(textOrPath, fromFile, withUnknownHandler, activeMap);
}

inline const char* const kNamespace = "http://www.collada.org/2005/11/COLLADASchema";

// A document of `body` inside a root with an asset.
inline std::string document(const std::string& body) {
    return std::string("<COLLADA xmlns=\"") + kNamespace + "\" version=\"1.4.1\"><asset><created>x</created>"
           "<modified>y</modified></asset>" + body + "</COLLADA>";
}

}  // namespace collada14test
