// Error and unknown-element handlers that record what reaches them, for the parser tests.
#pragma once

#include "parser/runtime/ParseError.h"
#include "parser/runtime/SchemaParserDispatcher.h"

#include <cstdint>
#include <string>
#include <vector>

namespace collada14test {

// Keeps what the parser reports in plain vectors that a test reads after the parse. Each error
// adds one entry to all four vectors, so the same index means the same record, while unknown
// elements are accepted and logged by a separate handler.
struct RecordingErrors : ParserErrorHandler {
    bool handleError(const ParseErrorRecord& record) override {
        types.push_back(record.type);
        texts.push_back(record.additionalText);
        messages.push_back(record.getFullErrorMessage());
        // "<type> <element>[ <text>]": the form the model tables compare.
        std::string brief = std::to_string(record.type) + " " + (record.elementName ? record.elementName : "-");
        // With no text the trailing space is left off too: type 7 without an element gives "7 -".
        if (!record.additionalText.empty()) {
            brief += " " + record.additionalText;
        }
        briefs.push_back(brief);
        return stopAtFirst;
    }
    // While false, parsing goes on and later records are collected too.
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
    // Equals names.size() when every unknown element begun was also ended.
    uint64_t ends = 0;
};

}  // namespace collada14test
