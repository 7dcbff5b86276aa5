// The dump run shared by the diagnostic programs of both COLLADA versions: parses one
// document through a generated parser into recording callbacks; prints every parse error
// as one line and then "elements N errors M" (N: elements dispatched to generated types).
// With --calls it first lists every callback with its values, one line each, as the parse
// runs. Exit status 0 when the parse ran to the end of the document.
#pragma once

#include "parser/runtime/LibxmlSaxAdapter.h"
#include "parser/runtime/ParseError.h"
#include "parser/runtime/SchemaParserDispatcher.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace colladadump {

class PrintingErrors : public ParserErrorHandler {
public:
    bool handleError(const ParseErrorRecord& record) override {
        // One line per error: libxml2's own texts end with a line feed.
        std::string message = record.getFullErrorMessage();
        while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) {
            message.pop_back();
        }
        for (char& c : message) {
            if (c == '\n' || c == '\r') {
                c = ' ';
            }
        }
        std::printf("%s\n", message.c_str());
        ++count;
        return false;
    }
    uint64_t count = 0;
};

// Takes the subtrees the schema leaves open (technique content in extras and the like).
class IgnoringUnknown : public UnknownElementHandler {
public:
    bool elementBegin(const char*, const char**) override { return true; }
    bool elementEnd(const char*) override { return true; }
    bool textData(const char*, uint64_t) override { return true; }
};

// Version: Parser, Callbacks, Recording and CallLog types, and buildMaps(parser) filling the
// handler, namespace and name maps.
template <typename Version>
int dumpMain(int argc, char** argv, const char* program) {
    bool reportUnknown = false;
    bool listCalls = false;
    const char* path = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--report-unknown") == 0) {
            reportUnknown = true;
        } else if (std::strcmp(argv[i], "--calls") == 0) {
            listCalls = true;
        } else if (path == nullptr) {
            path = argv[i];
        } else {
            path = nullptr;
            break;
        }
    }
    if (path == nullptr) {
        std::fprintf(stderr, "usage: %s [--report-unknown] [--calls] <document.dae>\n", program);
        return 2;
    }
    typename Version::Recording recording;
    typename Version::CallLog log;
    log.sink = stdout;
    typename Version::Callbacks* callbacks =
        listCalls ? static_cast<typename Version::Callbacks*>(&log) : &recording;
    PrintingErrors errors;
    IgnoringUnknown unknown;
    typename Version::Parser parser(callbacks, &errors);
    Version::buildMaps(parser);
    if (!reportUnknown) {
        parser.unknownElementHandler = &unknown;
    }
    LibxmlSaxAdapter adapter;
    adapter.handler = &parser;
    parser.saxParser = &adapter;
    const bool parsed = adapter.parseFile(path);

    uint64_t elements = log.begins;
    for (const auto& event : recording.events) {
        elements += event.kind == 'b';
    }
    std::printf("elements %llu errors %llu\n", static_cast<unsigned long long>(elements),
                static_cast<unsigned long long>(errors.count));
    // To the end: the root's end was delivered and nothing is left open.
    const bool rootEnded = listCalls ? log.lastEnd == 0
                                     : !recording.events.empty() && recording.events.back().kind == 'e' &&
                                           recording.events.back().typeIndex == 0;
    const bool complete = parsed && rootEnded && parser.elementStack.empty() && parser.skippedDepth == 0 &&
                          parser.unknownDepth == 0;
    return complete ? 0 : 1;
}

}  // namespace colladadump
