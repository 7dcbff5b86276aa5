// The dump run shared by the diagnostic programs of both COLLADA versions: parses documents
// through a generated parser into recording callbacks; prints every parse error as one line
// and then "elements N errors M" (N: elements dispatched to generated types), after a line
// "document <path>" when several are given. With --calls it first lists every callback with
// its values, one line each, as the parse runs. Exit status 0 when every parse ran to the end
// of its document, 1 when one did not, 2 on wrong usage; --help prints the usage.
#pragma once

#include "parser/runtime/LibxmlSaxAdapter.h"
#include "parser/runtime/ParseError.h"
#include "parser/runtime/SchemaParserDispatcher.h"
#include "tools/OneLine.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace colladadump {

class PrintingErrors : public ParserErrorHandler {
public:
    bool handleError(const ParseErrorRecord& record) override {
        colladatools::printOneLine(record.getFullErrorMessage());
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
// Parses one document; true when the parse ran to its end.
template <typename Version>
bool dumpOne(const char* path, bool reportUnknown, bool listCalls) {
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
    return parsed && rootEnded && parser.elementStack.empty() && parser.skippedDepth == 0 && parser.unknownDepth == 0;
}

inline void printUsage(std::FILE* out, const char* program) {
    std::fprintf(out,
                 "usage: %s [--report-unknown] [--calls] <document.dae>...\n"
                 "Parses each document through the generated parser; prints every parse error as one\n"
                 "line, then \"elements N errors M\" (after a line \"document <path>\" when several are given).\n"
                 "  --report-unknown  report the elements the schema leaves open instead of passing over them\n"
                 "  --calls           first list every callback with its values, one line each\n"
                 "  --help            print this text\n"
                 "Exit status: 0 every parse ran to the end of its document, 1 one did not, 2 wrong usage.\n",
                 program);
}

// Version: Parser, Callbacks, Recording and CallLog types, and buildMaps(parser) filling the
// handler, namespace and name maps.
template <typename Version>
int dumpMain(int argc, char** argv, const char* program) {
    bool reportUnknown = false;
    bool listCalls = false;
    std::vector<const char*> paths;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--report-unknown") == 0) {
            reportUnknown = true;
        } else if (std::strcmp(argv[i], "--calls") == 0) {
            listCalls = true;
        } else if (std::strcmp(argv[i], "--help") == 0) {
            printUsage(stdout, program);
            return 0;
        } else if (argv[i][0] == '-' && argv[i][1] != '\0') {
            std::fprintf(stderr, "%s: unknown option %s\n", program, argv[i]);
            printUsage(stderr, program);
            return 2;
        } else {
            paths.push_back(argv[i]);
        }
    }
    if (paths.empty()) {
        printUsage(stderr, program);
        return 2;
    }
    bool complete = true;
    for (const char* path : paths) {
        // Several documents: each one's lines follow a line that names it.
        if (paths.size() > 1) {
            std::printf("document %s\n", path);
        }
        complete = dumpOne<Version>(path, reportUnknown, listCalls) && complete;
    }
    std::fflush(stdout);
    return complete ? 0 : 1;
}

}  // namespace colladadump
