// The generated 1.4 parser with and without its schema checks: the large mesh
// document of the runtime benchmark in a schema-valid 1.4 frame (9 million floats,
// 3 million indices) and an element-heavy node tree (200,000 nodes with a
// transformation, an instance and an extra each).
#include "bench/common/SchemaParse.h"
#include "parser/collada14/Collada14SchemaParser.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <unistd.h>

namespace {

struct Document {
    std::string path;
    // Length in bytes of the finished file, zero until finish() sets it.
    uint64_t size = 0;
};

// main() fills both before any benchmark runs; the benchmarks only read them.
Document gMesh;
Document gNodes;

// Leaves the COLLADA element open: each generator appends one library and finish() writes the
// closing tag.
const char* const kHead =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" version=\"1.4.1\">\n"
    "<asset><created>2026-01-01T00:00:00Z</created><modified>2026-01-01T00:00:00Z</modified></asset>\n";

// Gives the document a new temporary file, already holding the head, and returns it open for
// writing; the caller must pass it to finish() to be closed. mkstemp writes the chosen name over
// the X's, so the name has to be a writable array and not a pointer to a literal.
std::FILE* create(Document& document) {
    char name[] = "/tmp/vellanor_collada14_benchXXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) {
        std::perror("mkstemp");
        std::exit(1);
    }
    close(fd);
    document.path = name;
    std::FILE* file = std::fopen(name, "wb");
    std::fputs(kHead, file);
    return file;
}

void finish(Document& document, std::FILE* file) {
    std::fputs("</COLLADA>\n", file);
    // Read before the close, while the stream still stands at the end of what was written, so the
    // position equals the file's size.
    document.size = static_cast<uint64_t>(std::ftell(file));
    std::fclose(file);
}

// Lets callers append small pieces to a string and write them in blocks of about 60 KB. Text below
// the threshold stays in the string, so the last call has to pass force or the document's tail is
// lost.
void flush(std::string& text, std::FILE* file, bool force = false) {
    if (force || text.size() > 60000) {
        std::fwrite(text.data(), 1, text.size(), file);
        text.clear();
    }
}

void generateMesh() {
    std::FILE* file = create(gMesh);
    // The fixed seed repeats the same coordinates on every run with the same standard library,
    // which keeps timings comparable.
    std::mt19937 random(42);
    std::uniform_real_distribution<float> coordinate(-1000.0f, 1000.0f);
    const uint64_t triangles = 1000000;
    // Triangles share no vertices: 1,000,000 triangles give 3,000,000 vertices and 9,000,000
    // floats, and the indices simply count from 0 to 2,999,999.
    const uint64_t vertices = triangles * 3;
    std::string text = "<library_geometries><geometry id=\"g\"><mesh><source id=\"p\"><float_array id=\"pa\" count=\"" +
                       std::to_string(vertices * 3) + "\">";
    char buffer[64];
    for (uint64_t i = 0; i < vertices * 3; ++i) {
        const int n = std::snprintf(buffer, sizeof buffer, "%.6g", static_cast<double>(coordinate(random)));
        text.append(buffer, static_cast<size_t>(n));
        text += (i % 3 == 2) ? '\n' : ' ';
        flush(text, file);
    }
    // The accessor counts vertices, not floats: 3,000,000 at stride 3 cover the array's 9,000,000
    // values.
    text += "</float_array><technique_common><accessor source=\"#pa\" count=\"" + std::to_string(vertices) +
            "\" stride=\"3\"><param name=\"X\" type=\"float\"/><param name=\"Y\" type=\"float\"/>"
            "<param name=\"Z\" type=\"float\"/></accessor></technique_common></source>\n"
            "<vertices id=\"v\"><input semantic=\"POSITION\" source=\"#p\"/></vertices>\n<triangles count=\"" +
            std::to_string(triangles) + "\"><input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/><p>";
    for (uint64_t i = 0; i < vertices; ++i) {
        text += std::to_string(i);
        text += (i % 3 == 2) ? '\n' : ' ';
        flush(text, file);
    }
    text += "</p></triangles></mesh></geometry></library_geometries>\n";
    flush(text, file, true);
    finish(gMesh, file);
}

void generateNodes() {
    std::FILE* file = create(gNodes);
    std::string text = "<library_visual_scenes><visual_scene id=\"s\">\n";
    for (int i = 0; i < 200000; ++i) {
        text += "<node id=\"n" + std::to_string(i) +
                "\"><translate>1 2 3</translate><rotate>0 0 1 45</rotate><instance_geometry url=\"#g\">"
                "<bind_material><technique_common><instance_material symbol=\"m\" target=\"#m\"/>"
                "</technique_common></bind_material></instance_geometry><extra><technique profile=\"p\"/></extra>"
                "</node>\n";
        flush(text, file);
    }
    text += "</visual_scene></library_visual_scenes>\n";
    flush(text, file, true);
    finish(gNodes, file);
}

void parse(benchmark::State& state, const Document& document) {
    // The handler and name map functions are template arguments, so they are fixed at compile
    // time; only the path and size vary between the two benchmarks.
    benchtext::parseSchemaDocument<Collada14SchemaParser, Collada14Callbacks, &buildFullHandlerMap14, &fillNameMap14>(
        state, document.path, document.size);
}

void BM_Collada14Mesh(benchmark::State& state) {
    parse(state, gMesh);
}
void BM_Collada14Nodes(benchmark::State& state) {
    parse(state, gNodes);
}

// Runs once with checks 0 and once with checks 1 over the same file, measured by wall clock rather
// than CPU time.
BENCHMARK(BM_Collada14Mesh)->ArgName("checks")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Collada14Nodes)->ArgName("checks")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // Both documents are written before the benchmark options are read, so even a filtered run
    // pays for generating both, though outside the timings.
    generateMesh();
    generateNodes();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::remove(gMesh.path.c_str());
    std::remove(gNodes.path.c_str());
    return 0;
}
