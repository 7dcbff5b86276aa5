// The full 1.5 parse of a 1-million-triangle mesh beside the 1.4 parse of its 1.4 twin (the
// same mesh in the 1.4 namespace), each with and without the schema checks, in one run.
#include "bench/common/DocumentText.h"
#include "bench/common/SchemaParse.h"
#include "parser/collada14/Collada14SchemaParser.h"
#include "parser/collada15/Collada15SchemaParser.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>

namespace {

// One generated twin: the name of its temporary file and its length in bytes. writeMesh fills both
// fields, and the benchmarks pass them on together.
struct Document {
    std::string path;
    uint64_t size = 0;
};

// The benchmark functions receive nothing but the state, so the twins reach them through these
// globals, which main fills before any benchmark runs.
Document gMesh14;
Document gMesh15;

// Both twins come from this one function, so they differ in the namespace and the version
// attribute alone. Triangles share no vertices: 1,000,000 triangles give 3,000,000 vertices,
// 9,000,000 coordinates and 3,000,000 indices.
void writeMesh(Document& document, const char* ns, const char* version) {
    document.path = benchtext::temporaryFile("/tmp/vellanor_twin_benchXXXXXX");
    std::FILE* file = std::fopen(document.path.c_str(), "wb");
    const uint64_t triangles = 1000000;
    const uint64_t vertices = triangles * 3;
    // The count attribute stands ahead of the list it describes, so it is computed as 3,000,000 *
    // 3 = 9,000,000 and must agree with the number passed to writeCoordinates below.
    std::fprintf(file,
                 "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<COLLADA xmlns=\"%s\" version=\"%s\">\n"
                 "<asset><created>2026-01-01T00:00:00Z</created><modified>2026-01-01T00:00:00Z</modified></asset>\n"
                 "<library_geometries><geometry id=\"g\"><mesh><source id=\"p\"><float_array id=\"pa\" count=\"%llu\">",
                 ns, version, static_cast<unsigned long long>(vertices * 3));
    std::mt19937 random(42);  // the same numbers in both twins
    benchtext::writeCoordinates(file, vertices * 3, random);
    // The accessor reads 3,000,000 groups of 3 from the 9,000,000 floats. The triangles have one
    // input at offset 0, so each corner takes a single index.
    std::fprintf(file,
                 "</float_array><technique_common><accessor source=\"#pa\" count=\"%llu\" stride=\"3\">"
                 "<param name=\"X\" type=\"float\"/><param name=\"Y\" type=\"float\"/><param name=\"Z\" type=\"float\"/>"
                 "</accessor></technique_common></source>\n"
                 "<vertices id=\"v\"><input semantic=\"POSITION\" source=\"#p\"/></vertices>\n"
                 "<triangles count=\"%llu\"><input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/><p>",
                 static_cast<unsigned long long>(vertices), static_cast<unsigned long long>(triangles));
    benchtext::writeIndices(file, vertices);
    std::fputs("</p></triangles></mesh></geometry></library_geometries>\n</COLLADA>\n", file);
    // The position after the last write is the file's length, and it has to be read while the file
    // is still open.
    document.size = static_cast<uint64_t>(std::ftell(file));
    std::fclose(file);
}

void BM_Collada14Twin(benchmark::State& state) {
    benchtext::parseSchemaDocument<Collada14SchemaParser, Collada14Callbacks, &buildFullHandlerMap14, &fillNameMap14>(
        state, gMesh14.path, gMesh14.size);
}
void BM_Collada15Twin(benchmark::State& state) {
    benchtext::parseSchemaDocument<Collada15SchemaParser, Collada15Callbacks, &buildFullHandlerMap15, &fillNameMap15>(
        state, gMesh15.path, gMesh15.size);
}

BENCHMARK(BM_Collada14Twin)->ArgName("checks")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Collada15Twin)->ArgName("checks")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// The twins are written before the benchmarks start, outside their time, and removed once all have
// run.
int main(int argc, char** argv) {
    writeMesh(gMesh14, "http://www.collada.org/2005/11/COLLADASchema", "1.4.1");
    writeMesh(gMesh15, "http://www.collada.org/2008/03/COLLADASchema", "1.5.0");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::remove(gMesh14.path.c_str());
    std::remove(gMesh15.path.c_str());
    return 0;
}
