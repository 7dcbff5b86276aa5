// One parse of a file by a generated schema parser per benchmark iteration: the full
// handler and name maps, open content ignored, with or without the schema checks.
#pragma once

#include "parser/runtime/LibxmlSaxAdapter.h"
#include "parser/runtime/ParseError.h"
#include "parser/runtime/SchemaParserDispatcher.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

namespace benchtext {

struct CountingErrors : ParserErrorHandler {
    bool handleError(const ParseErrorRecord&) override {
        ++count;
        return false;
    }
    uint64_t count = 0;
};

struct IgnoringUnknown : UnknownElementHandler {
    bool elementBegin(const char*, const char**) override { return true; }
    bool elementEnd(const char*) override { return true; }
    bool textData(const char*, uint64_t) override { return true; }
};

// state.range(0): 1 with the checks, 0 without. A parse that fails or reports skips the run.
template <typename Parser, typename Callbacks, void (*BuildMap)(Parser&), void (*FillNames)(Parser&)>
void parseSchemaDocument(benchmark::State& state, const std::string& path, uint64_t size) {
    for (auto _ : state) {
        Callbacks callbacks;
        CountingErrors errors;
        IgnoringUnknown unknown;
        Parser parser(&callbacks, &errors);
        BuildMap(parser);
        FillNames(parser);
        parser.unknownElementHandler = &unknown;
        parser.validate = state.range(0) != 0;
        LibxmlSaxAdapter adapter;
        adapter.handler = &parser;
        parser.saxParser = &adapter;
        if (!adapter.parseFile(path.c_str()) || errors.count != 0) {
            state.SkipWithError("parse failed or reported errors");
            return;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}

}  // namespace benchtext
