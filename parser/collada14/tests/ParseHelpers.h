// Runs the generated 1.4 parser over a document into recording callbacks.
#pragma once

#include "parser/collada14/Collada14RecordingCallbacks.h"
#include "parser/collada14/Collada14SchemaParser.h"
#include "parser/runtime/LibxmlSaxAdapter.h"
#include "parser/runtime/ParseError.h"

#include <cstdint>
#include <string>
#include <vector>

namespace collada14test {

struct RecordingErrors : ParserErrorHandler {
    bool handleError(const ParseErrorRecord& record) override {
        types.push_back(record.type);
        texts.push_back(record.additionalText);
        messages.push_back(record.getFullErrorMessage());
        // "<type> <element>[ <text>]": the form the model tables compare.
        std::string brief = std::to_string(record.type) + " " + (record.elementName ? record.elementName : "-");
        if (!record.additionalText.empty()) {
            brief += " " + record.additionalText;
        }
        briefs.push_back(brief);
        return stopAtFirst;
    }
    bool stopAtFirst = false;
    std::vector<int32_t> types;
    std::vector<std::string> texts;
    std::vector<std::string> messages;
    std::vector<std::string> briefs;
};

struct RecordingUnknown : UnknownElementHandler {
    bool elementBegin(const char* name, const char**) override {
        names.emplace_back(name);
        return true;
    }
    bool elementEnd(const char*) override {
        ++ends;
        return true;
    }
    bool textData(const char*, uint64_t) override { return true; }
    std::vector<std::string> names;
    uint64_t ends = 0;
};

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

// Parses `text` (or the file at `path` when fromFile) with the full handler map and name map;
// with `activeMap` the elements are dispatched through that map instead, as in a partial load.
inline void runParse(ParseRun& run, const std::string& textOrPath, bool fromFile, bool withUnknownHandler = true,
                     ElementHandlerMap* activeMap = nullptr) {
    ParserSession session(&run.callbacks, &run.errors, withUnknownHandler ? &run.unknown : nullptr);
    if (activeMap != nullptr) {
        session.parser.activeHandlerMap = activeMap;
    }
    run.parsed = fromFile ? session.parseFile(textOrPath) : session.parseText(textOrPath);
    run.stackEmpty = session.stacksEmpty();
}

inline const char* const kNamespace = "http://www.collada.org/2005/11/COLLADASchema";

// A document of `body` inside a root with an asset.
inline std::string document(const std::string& body) {
    return std::string("<COLLADA xmlns=\"") + kNamespace + "\" version=\"1.4.1\"><asset><created>x</created>"
           "<modified>y</modified></asset>" + body + "</COLLADA>";
}

// `item` written `n` times.
inline std::string repeated(const std::string& item, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) {
        out += item;
    }
    return out;
}

}  // namespace collada14test
