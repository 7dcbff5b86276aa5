// Throughput of a large mesh-like document (float positions and integer indices)
// through the runtime and the test version class, next to bare libxml2 SAX and
// bare SAX plus std::from_chars on the same file, in the same run.
#include "TestVersion.h"

#include "parser/runtime/LibxmlSaxAdapter.h"

#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <unistd.h>

namespace {

std::string gPath;
uint64_t gFileSize = 0;
uint64_t gValueCount = 0;

// 1 million triangles: 3 million positions of 3 floats each, and 3 million indices.
void generate() {
    char name[] = "/tmp/vellanor_parser_benchXXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) {
        std::perror("mkstemp");
        std::exit(1);
    }
    close(fd);
    gPath = name;
    std::FILE* file = std::fopen(name, "wb");
    std::mt19937 random(42);
    std::uniform_real_distribution<float> coordinate(-1000.0f, 1000.0f);
    const uint64_t triangles = 1000000;
    const uint64_t vertices = triangles * 3;
    std::fputs("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
               "<COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\">\n<float_array>",
               file);
    std::string line;
    char buffer[64];
    for (uint64_t i = 0; i < vertices * 3; ++i) {
        const int n = std::snprintf(buffer, sizeof buffer, "%.6g", static_cast<double>(coordinate(random)));
        line.append(buffer, static_cast<size_t>(n));
        line += (i % 3 == 2) ? '\n' : ' ';
        if (line.size() > 60000) {
            std::fwrite(line.data(), 1, line.size(), file);
            line.clear();
        }
    }
    std::fwrite(line.data(), 1, line.size(), file);
    line.clear();
    std::fputs("</float_array>\n<p>", file);
    for (uint64_t i = 0; i < vertices; ++i) {
        line += std::to_string(i);
        line += (i % 3 == 2) ? '\n' : ' ';
        if (line.size() > 60000) {
            std::fwrite(line.data(), 1, line.size(), file);
            line.clear();
        }
    }
    std::fwrite(line.data(), 1, line.size(), file);
    std::fputs("</p>\n</COLLADA>\n", file);
    gFileSize = static_cast<uint64_t>(std::ftell(file));
    std::fclose(file);
    gValueCount = vertices * 3 + vertices;
}

void BM_Runtime(benchmark::State& state) {
    for (auto _ : state) {
        testversion::RecordingCallbacks callbacks;
        callbacks.summarize = true;
        testversion::RecordingErrorHandler errors;
        testversion::TestParser parser(&callbacks, &errors);
        LibxmlSaxAdapter adapter;
        adapter.handler = &parser;
        parser.saxParser = &adapter;
        if (!adapter.parseFile(gPath.c_str()) || !errors.records.empty() || callbacks.valuesReceived != gValueCount) {
            state.SkipWithError("parse failed");
            return;
        }
        benchmark::DoNotOptimize(callbacks.valueSum);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * gFileSize));
}

// libxml2 in SAX1 mode with the same handler entries, doing nothing with the text.
struct BareCounts {
    uint64_t elements = 0;
    uint64_t characters = 0;
};

void bareStart(void* user, const xmlChar*, const xmlChar**) {
    ++static_cast<BareCounts*>(user)->elements;
}
void bareEnd(void*, const xmlChar*) {}
void bareCharacters(void* user, const xmlChar*, int length) {
    static_cast<BareCounts*>(user)->characters += static_cast<uint64_t>(length);
}

// Bare SAX plus conversion: numbers split at piece ends are joined in a small buffer.
struct ConvertingCounts {
    bool floats = true;
    uint64_t values = 0;
    double sum = 0;
    std::string carry;
};

void convertToken(ConvertingCounts& counts, const char* begin, const char* end) {
    if (counts.floats) {
        float value = 0;
        std::from_chars(begin, end, value);
        counts.sum += value;
    } else {
        uint64_t value = 0;
        std::from_chars(begin, end, value);
        counts.sum += static_cast<double>(value);
    }
    ++counts.values;
}

void convertingStart(void* user, const xmlChar* name, const xmlChar**) {
    static_cast<ConvertingCounts*>(user)->floats = std::strcmp(reinterpret_cast<const char*>(name), "p") != 0;
}
void convertingEnd(void* user, const xmlChar*) {
    auto& counts = *static_cast<ConvertingCounts*>(user);
    if (!counts.carry.empty()) {
        convertToken(counts, counts.carry.data(), counts.carry.data() + counts.carry.size());
        counts.carry.clear();
    }
}
void convertingCharacters(void* user, const xmlChar* text, int length) {
    auto& counts = *static_cast<ConvertingCounts*>(user);
    const char* p = reinterpret_cast<const char*>(text);
    const char* end = p + length;
    auto space = [](char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; };
    if (!counts.carry.empty()) {
        const char* head = p;
        while (head < end && !space(*head)) {
            ++head;
        }
        counts.carry.append(p, head);
        if (head == end) {
            return;
        }
        convertToken(counts, counts.carry.data(), counts.carry.data() + counts.carry.size());
        counts.carry.clear();
        p = head;
    }
    for (;;) {
        while (p < end && space(*p)) {
            ++p;
        }
        if (p == end) {
            return;
        }
        const char* start = p;
        while (p < end && !space(*p)) {
            ++p;
        }
        if (p == end) {
            counts.carry.assign(start, end);
            return;
        }
        convertToken(counts, start, p);
    }
}

template <typename Counts>
bool runBare(Counts& counts, startElementSAXFunc start, endElementSAXFunc end, charactersSAXFunc characters) {
    xmlSAXHandler handler;
    std::memset(&handler, 0, sizeof handler);
    handler.startElement = start;
    handler.endElement = end;
    handler.characters = characters;
    xmlParserCtxtPtr context = xmlCreateURLParserCtxt(gPath.c_str(), XML_PARSE_NONET);
    if (context == nullptr) {
        return false;
    }
    xmlFree(context->sax);
    context->sax = &handler;
    context->userData = &counts;
    xmlParseDocument(context);
    context->sax = nullptr;
    const bool wellFormed = context->wellFormed != 0;
    if (context->myDoc != nullptr) {
        xmlFreeDoc(context->myDoc);
    }
    xmlFreeParserCtxt(context);
    return wellFormed;
}

void BM_BareSax(benchmark::State& state) {
    for (auto _ : state) {
        BareCounts counts;
        if (!runBare(counts, &bareStart, &bareEnd, &bareCharacters)) {
            state.SkipWithError("parse failed");
            return;
        }
        benchmark::DoNotOptimize(counts.characters);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * gFileSize));
}

void BM_BareSaxFromChars(benchmark::State& state) {
    for (auto _ : state) {
        ConvertingCounts counts;
        if (!runBare(counts, &convertingStart, &convertingEnd, &convertingCharacters) || counts.values != gValueCount) {
            state.SkipWithError("parse failed");
            return;
        }
        benchmark::DoNotOptimize(counts.sum);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * gFileSize));
}

BENCHMARK(BM_BareSax)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BareSaxFromChars)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Runtime)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    generate();
    std::fprintf(stderr, "document: %s, %.1f MB, %llu values\n", gPath.c_str(), static_cast<double>(gFileSize) / 1e6,
                 static_cast<unsigned long long>(gValueCount));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::remove(gPath.c_str());
    return 0;
}
