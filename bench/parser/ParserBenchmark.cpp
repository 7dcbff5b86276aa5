// Throughput of a large mesh-like document (float positions and integer indices)
// through the runtime and the test version class, and of a schema-valid 1.4 document
// of the same mesh through the full 1.4 parser (handlers and validation), each next
// to bare libxml2 SAX and bare SAX plus std::from_chars on the same file, in one run.
#include "TestVersion.h"
#include "bench/common/BareSax.h"
#include "bench/common/DocumentText.h"

#include "parser/collada14/Collada14SchemaParser.h"

#include "parser/runtime/ElementHash.h"
#include "parser/runtime/LibxmlSaxAdapter.h"
#include "parser/runtime/ListParsers.h"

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

// These stay empty until main has generated the documents. The registrations further down run
// earlier than main, so they hold the addresses of these variables and not their values.
std::string gPath;
uint64_t gFileSize = 0;
// Numbers in either document: 9,000,000 floats and 3,000,000 indices, 12,000,000 together. The
// benchmarks that convert text compare their own count with it, so a parse that loses or splits a
// number fails instead of looking fast.
uint64_t gValueCount = 0;
std::string gPath14;
uint64_t gFileSize14 = 0;

// 1 million triangles: 3 million positions of 3 floats each, and 3 million indices.
// The 1.4 form wraps the same lists in a geometry with its source, accessor, vertices and
// triangles; the other keeps them as bare lists for the test version class.
uint64_t generate(std::string& path, bool collada14) {
    path = benchtext::temporaryFile("/tmp/vellanor_parser_benchXXXXXX");
    std::FILE* file = std::fopen(path.c_str(), "wb");
    // Seeded anew in each call, so the two documents carry the same coordinates.
    std::mt19937 random(42);
    const uint64_t triangles = 1000000;
    const uint64_t vertices = triangles * 3;
    std::fputs("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
               "<COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\"",
               file);
    // The root's start tag is still open here. The 1.4 form adds its version attribute before
    // closing it, the bare form closes it at once.
    if (collada14) {
        std::fprintf(file,
                     " version=\"1.4.1\">\n<asset><created>2026-01-01T00:00:00Z</created>"
                     "<modified>2026-01-01T00:00:00Z</modified></asset>\n<library_geometries><geometry id=\"g\">"
                     "<mesh>\n<source id=\"p\"><float_array id=\"pa\" count=\"%llu\">",
                     static_cast<unsigned long long>(vertices * 3));
    } else {
        std::fputs(">\n<float_array>", file);
    }
    benchtext::writeCoordinates(file, vertices * 3, random);
    if (collada14) {
        std::fprintf(file,
                     "</float_array>\n<technique_common><accessor source=\"#pa\" count=\"%llu\" stride=\"3\">"
                     "<param name=\"X\" type=\"float\"/><param name=\"Y\" type=\"float\"/>"
                     "<param name=\"Z\" type=\"float\"/></accessor></technique_common></source>\n"
                     "<vertices id=\"v\"><input semantic=\"POSITION\" source=\"#p\"/></vertices>\n"
                     "<triangles count=\"%llu\"><input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/><p>",
                     static_cast<unsigned long long>(vertices), static_cast<unsigned long long>(triangles));
    } else {
        std::fputs("</float_array>\n<p>", file);
    }
    benchtext::writeIndices(file, vertices);
    std::fputs(collada14 ? "</p></triangles>\n</mesh></geometry></library_geometries>\n</COLLADA>\n"
                         : "</p>\n</COLLADA>\n",
               file);
    // Taken before the file is closed, when the position after the last write equals the length in
    // bytes.
    const auto size = static_cast<uint64_t>(std::ftell(file));
    std::fclose(file);
    // Both calls store the same number, since the two forms hold the same lists.
    gValueCount = vertices * 3 + vertices;
    return size;
}

// The parser, adapter and callbacks are built anew in each iteration, so no state carries over
// from one parse to the next and their construction is part of the time.
void BM_Runtime(benchmark::State& state) {
    for (auto _ : state) {
        testversion::RecordingCallbacks callbacks;
        callbacks.summarize = true;
        testversion::RecordingErrorHandler errors;
        testversion::TestParser parser(&callbacks, &errors);
        LibxmlSaxAdapter adapter;
        // The two objects point at each other: the adapter hands its events to the parser, and the
        // parser can reach the adapter. Both links must be in place before parseFile.
        adapter.handler = &parser;
        parser.saxParser = &adapter;
        // Three things must hold: the parse succeeds, no error was recorded, and all 12,000,000
        // values arrived. Otherwise the return leaves the loop and no throughput is reported.
        if (!adapter.parseFile(gPath.c_str()) || !errors.records.empty() || callbacks.valuesReceived != gValueCount) {
            state.SkipWithError("parse failed");
            return;
        }
        benchmark::DoNotOptimize(callbacks.valueSum);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * gFileSize));
}

// Bare SAX plus conversion: numbers split at piece ends are joined in a small buffer.
struct ConvertingCounts {
    // Text of other elements (the 1.4 asset) is not converted.
    bool convert = true;
    // Chooses the number type for the current element: float when true, unsigned integer when
    // false.
    bool floats = true;
    uint64_t values = 0;
    double sum = 0;
    // The start of a number whose end has not been seen yet. It is empty whenever the last piece
    // ended in whitespace.
    std::string carry;
};

// Takes one whole token without whitespace. Adding the result to sum gives the conversion a
// visible use, and values goes up by one per token for the check in BM_BareSaxFromChars.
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

// Picks the treatment of the text that follows from the element's name: "p" is read as integers,
// "float_array" as floats, and for a name such as "created" convert becomes false and the text is
// skipped.
void convertingStart(void* user, const xmlChar* name, const xmlChar**) {
    auto& counts = *static_cast<ConvertingCounts*>(user);
    const char* text = reinterpret_cast<const char*>(name);
    counts.floats = std::strcmp(text, "p") != 0;
    counts.convert = !counts.floats || std::strcmp(text, "float_array") == 0;
}
// The last number of a list is followed by the end tag and not by whitespace, so it is still in
// carry. With "12 7" before the tag, 12 was converted from the text and 7 is converted here. This
// must happen before another start tag changes floats.
void convertingEnd(void* user, const xmlChar*) {
    auto& counts = *static_cast<ConvertingCounts*>(user);
    if (!counts.carry.empty()) {
        convertToken(counts, counts.carry.data(), counts.carry.data() + counts.carry.size());
        counts.carry.clear();
    }
}
// Converts the numbers of one piece of text. A number can be cut between pieces: "1.5 2." followed
// by "25 3 " converts 1.5, keeps "2.", completes it to 2.25 and then converts 3.
void convertingCharacters(void* user, const xmlChar* text, int length) {
    auto& counts = *static_cast<ConvertingCounts*>(user);
    if (!counts.convert) {
        return;
    }
    const char* p = reinterpret_cast<const char*>(text);
    const char* end = p + length;
    auto space = [](char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; };
    // A number left from the previous piece is completed first. If this piece begins with
    // whitespace nothing is appended, and what was carried is already the whole number.
    if (!counts.carry.empty()) {
        const char* head = p;
        while (head < end && !space(*head)) {
            ++head;
        }
        counts.carry.append(p, head);
        // The piece held no whitespace, so the number may go on in the next one and stays in
        // carry.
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
        // A number that touches the end of the piece cannot be known to be complete, so it waits
        // for the next piece or for the end tag.
        if (p == end) {
            counts.carry.assign(start, end);
            return;
        }
        convertToken(counts, start, p);
    }
}

// Path and size come as pointers because the arguments are captured at registration, when the
// documents do not exist yet. They are read here, after main has filled them.
void BM_BareSax(benchmark::State& state, const std::string* path, const uint64_t* size) {
    for (auto _ : state) {
        baresax::Counts counts;
        if (!baresax::parseFile(path->c_str(), &counts)) {
            state.SkipWithError("parse failed");
            return;
        }
        benchmark::DoNotOptimize(counts.characters);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * *size));
}

void BM_BareSaxFromChars(benchmark::State& state, const std::string* path, const uint64_t* size) {
    for (auto _ : state) {
        ConvertingCounts counts;
        if (!baresax::parseFile(path->c_str(), &counts, &convertingStart, &convertingEnd, &convertingCharacters) ||
            counts.values != gValueCount) {
            state.SkipWithError("parse failed");
            return;
        }
        benchmark::DoNotOptimize(counts.sum);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * *size));
}

// Callbacks that only count what the mesh lists deliver.
class CountingCallbacks14 : public Collada14Callbacks {
public:
    // Just the first value of each batch goes into the sum, so the time is that of the parser and
    // not of adding numbers up. An empty batch has no first value to read.
    bool data_float_array(const float* values, uint64_t count) override {
        values_ += count;
        sum += count != 0 ? values[0] : 0.0f;
        return true;
    }
    bool data_p(const uint64_t* values, uint64_t count) override {
        values_ += count;
        sum += count != 0 ? static_cast<double>(values[0]) : 0.0;
        return true;
    }
    uint64_t values_ = 0;
    double sum = 0;
};

// BM_Collada14 accepts no count but 0, so a document with a schema error fails the benchmark.
struct CountingErrors14 : ParserErrorHandler {
    bool handleError(const ParseErrorRecord&) override {
        ++count;
        return false;
    }
    uint64_t count = 0;
};

void BM_Collada14(benchmark::State& state) {
    for (auto _ : state) {
        CountingCallbacks14 callbacks;
        CountingErrors14 errors;
        Collada14SchemaParser parser(&callbacks, &errors);
        // The handler and name maps are filled before the parse, inside the loop, so their cost
        // belongs to the measured time.
        buildFullHandlerMap14(parser);
        fillNameMap14(parser);
        LibxmlSaxAdapter adapter;
        adapter.handler = &parser;
        parser.saxParser = &adapter;
        if (!adapter.parseFile(gPath14.c_str()) || errors.count != 0 || callbacks.values_ != gValueCount) {
            state.SkipWithError("parse failed");
            return;
        }
        benchmark::DoNotOptimize(callbacks.sum);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * gFileSize14));
}


// One hex token of `range(0)` MiB arriving in 300-byte pieces, as libxml2 hands over
// long texts: the time should grow linearly with the token.
bool countBytes(SchemaParserDispatcher&, const uint8_t*, uint64_t count) {
    benchmark::DoNotOptimize(count);
    return true;
}

// Calls the converter directly, with neither a file nor libxml2, so that the time is that of
// joining and converting the pieces.
void BM_LongHexToken(benchmark::State& state) {
    const std::string piece(300, 'a');
    // The argument counts units of 1,048,576 characters. For 2 that is 2,097,152, sent as 6,991
    // whole pieces of 300.
    const uint64_t total = static_cast<uint64_t>(state.range(0)) << 20;
    for (auto _ : state) {
        testversion::RecordingCallbacks callbacks;
        testversion::RecordingErrorHandler errors;
        testversion::TestParser parser(&callbacks, &errors);
        // No start tag is parsed here, so the element that the text belongs to is put on the stack
        // by hand.
        parser.elementStack.push_back(ElementStackEntry{elementHash("data"), 0, testversion::T_DATA, 0});
        for (uint64_t sent = 0; sent < total; sent += piece.size()) {
            textToHexBinary(parser, piece.data(), piece.size(), &countBytes);
        }
        // Ends the token once the last piece is in, inside the time like the pieces themselves.
        finishHexBinary(parser, &countBytes);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * total));
}

BENCHMARK_CAPTURE(BM_BareSax, lists, &gPath, &gFileSize)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_BareSaxFromChars, lists, &gPath, &gFileSize)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Runtime)->Unit(benchmark::kMillisecond)->Iterations(3);
// The second token is four times as long as the first: linear work takes about four times as long,
// quadratic work about sixteen times.
BENCHMARK(BM_LongHexToken)->Arg(2)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BareSax, collada14, &gPath14, &gFileSize14)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_BareSaxFromChars, collada14, &gPath14, &gFileSize14)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_Collada14)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

// The documents are generated after the flags are read and before the first benchmark, which needs
// both paths and sizes. The files go when all benchmarks are done.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    gFileSize = generate(gPath, false);
    gFileSize14 = generate(gPath14, true);
    std::fprintf(stderr, "documents: %.1f MB and %.1f MB (1.4), %llu values each\n",
                 static_cast<double>(gFileSize) / 1e6, static_cast<double>(gFileSize14) / 1e6,
                 static_cast<unsigned long long>(gValueCount));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::remove(gPath.c_str());
    std::remove(gPath14.c_str());
    return 0;
}
