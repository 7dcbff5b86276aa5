// Documents whose one start tag holds very many attributes, or one very long value,
// through the adapter: refused from their bytes, before libxml2 compares the
// attributes pair by pair or builds the value. Counter: the process's peak memory.
#include "parser/runtime/LibxmlSaxAdapter.h"
#include "parser/runtime/ParseError.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <string>

namespace {

class Ignoring : public SaxEventHandler {
public:
    bool elementBegin(const char*, const char**&) override { return true; }
    bool elementEnd(const char*) override { return true; }
    bool textData(const char*, uint64_t) override { return true; }
};

class CountingErrors : public ParserErrorHandler {
public:
    bool handleError(const ParseErrorRecord&) override {
        ++count;
        return false;
    }
    int count = 0;
};

std::string manyAttributes(int64_t count) {
    std::string document = "<a><b";
    for (int64_t i = 0; i < count; ++i) {
        document += " a" + std::to_string(i) + "=\"1\"";
    }
    return document + "/></a>";
}

double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) * 1024.0 / 1e6;
}

void parse(benchmark::State& state, const std::string& document, int expectedErrors) {
    for (auto _ : state) {
        LibxmlSaxAdapter adapter;
        Ignoring handler;
        CountingErrors errors;
        adapter.handler = &handler;
        handler.saxParser = &adapter;
        handler.errorHandler = &errors;
        adapter.parseBuffer("many.dae", document.data(), static_cast<int32_t>(document.size()));
        if (errors.count != expectedErrors) {
            state.SkipWithError("unexpected errors");
            return;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * document.size()));
    state.counters["peak_MB"] = peakMegabytes();
}

// 1,000 attributes are read; more are refused.
void BM_ManyAttributes(benchmark::State& state) {
    parse(state, manyAttributes(state.range(0)), state.range(0) > 1000 ? 1 : 0);
}

// One value of the argument's megabytes.
void BM_LongValue(benchmark::State& state) {
    parse(state, "<a><b v=\"" + std::string(static_cast<std::size_t>(state.range(0)) * 1000000, 'v') + "\"/></a>", 1);
}

} // namespace

BENCHMARK(BM_ManyAttributes)->Arg(1000)->Arg(4000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LongValue)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
