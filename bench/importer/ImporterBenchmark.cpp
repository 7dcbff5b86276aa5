// Import of a 1-million-triangle document, and of a 2-million-triangle grid whose
// positions and texture coordinates are indexed separately (argument 2), through the
// stand-in host, next to one plain load of the same document by the document loader.
// The import loads the document twice, so it is held to twice the plain load plus 30%.
#include "bench/common/GridDocument.h"
#include "bench/common/StandInImport.h"
#include "importer/DocumentImporter.h"
#include "loader/DiscardingWriter.h"
#include "loader/DocumentLoader.h"

#include "host/sdk/ImportInterface.h"
#include "host/sdk/Scene.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <unistd.h>

namespace {

// Both paths are filled in main before the benchmarks run, and the files are removed after them.
std::string gPath;
std::string gGridPath;

// Argument 2 picks the separately indexed grid; another value gives the document from generate().
const std::string& documentPath(const benchmark::State& state)
{
    return state.range(0) == 2 ? gGridPath : gPath;
}

// One mesh of 1 million triangles over 1.5 million vertices (strips of quads),
// with normals, one texture-coordinate set and one node.
void generate()
{
    // A writable array, because mkstemps replaces the X characters in place. The 4 is the length
    // of the ".dae" suffix it must leave alone.
    char name[] = "/tmp/vellanor_import_benchXXXXXX.dae";
    const int fd = mkstemps(name, 4);
    if (fd < 0) {
        std::perror("mkstemps");
        std::exit(1);
    }
    // The descriptor served only to create the file under a unique name; fopen below opens it
    // again for writing.
    close(fd);
    gPath = name;
    std::FILE* file = std::fopen(name, "wb");
    const uint64_t columns = 1000;
    const uint64_t rows = 500;  // (rows) x (columns) quads, two triangles each
    // A grid has one more line of vertices than of quads each way: 501 * 1001 = 501,501 vertices.
    const uint64_t vertices = (rows + 1) * (columns + 1);
    std::string text;
    // Writes the text out only once it passes 60,000 characters, which keeps memory small without
    // a write for each line. Whatever is left at the end needs the final fwrite.
    auto flush = [&] {
        if (text.size() > 60000) {
            std::fwrite(text.data(), 1, text.size(), file);
            text.clear();
        }
    };
    text += "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
            "<COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" version=\"1.4.1\">\n"
            "<asset><created>2026-01-01T00:00:00</created><modified>2026-01-01T00:00:00</modified>"
            "<unit meter=\"0.01\"/><up_axis>Z_UP</up_axis></asset>\n"
            "<library_geometries><geometry id=\"grid\" name=\"Grid\"><mesh>\n";
    char buffer[96];
    // Writes one source, asking value(i, c) for component c of item i. The array's count is in
    // floats and the accessor's in items: the positions have 1,504,503 floats but 501,501 items.
    auto source = [&](const char* id, uint64_t count, int stride, auto value) {
        text += std::string("<source id=\"") + id + "\"><float_array id=\"" + id + "-array\" count=\"" +
                std::to_string(count * uint64_t(stride)) + "\">";
        for (uint64_t i = 0; i < count; ++i) {
            for (int c = 0; c < stride; ++c) {
                const int n = std::snprintf(buffer, sizeof buffer, "%.6g ", value(i, c));
                text.append(buffer, std::size_t(n));
            }
            text += '\n';
            flush();
        }
        text += std::string("</float_array><technique_common><accessor source=\"#") + id + "-array\" count=\"" +
                std::to_string(count) + "\" stride=\"" + std::to_string(stride) + "\">";
        for (int c = 0; c < stride; ++c)
            text += "<param type=\"float\"/>";
        text += "</accessor></technique_common></source>\n";
    };
    // The vertex number splits into column and row by the row length of 1001: vertex 1001 is at x
    // = 0, y = 1. The uv source splits it the same way and scales to 0 to 1.
    source("positions", vertices, 3, [&](uint64_t i, int c) {
        return c == 0 ? double(i % (columns + 1)) : c == 1 ? double(i / (columns + 1)) : 0.0;
    });
    // The sheet is flat, so a single normal along z serves every corner.
    source("normals", 1, 3, [](uint64_t, int c) { return c == 2 ? 1.0 : 0.0; });
    source("uv", vertices, 2, [&](uint64_t i, int c) {
        return c == 0 ? double(i % (columns + 1)) / double(columns) : double(i / (columns + 1)) / double(rows);
    });
    text += "<vertices id=\"verts\"><input semantic=\"POSITION\" source=\"#positions\"/></vertices>\n";
    // VERTEX and TEXCOORD share offset 0, so one index picks both position and texture coordinate,
    // and the normal has offset 1. A corner is thus two numbers and a triangle six.
    text += "<triangles count=\"" + std::to_string(rows * columns * 2) + "\">"
            "<input semantic=\"VERTEX\" source=\"#verts\" offset=\"0\"/>"
            "<input semantic=\"NORMAL\" source=\"#normals\" offset=\"1\"/>"
            "<input semantic=\"TEXCOORD\" source=\"#uv\" offset=\"0\" set=\"0\"/><p>";
    for (uint64_t r = 0; r < rows; ++r) {
        for (uint64_t c = 0; c < columns; ++c) {
            // For the first quad a, b, d and e are 0, 1, 1001 and 1002, giving triangles (0, 1,
            // 1002) and (0, 1002, 1001).
            const uint64_t a = r * (columns + 1) + c;
            const uint64_t b = a + 1;
            const uint64_t d = a + columns + 1;
            const uint64_t e = d + 1;
            // The zero after each vertex index is the index of the only normal. The largest index,
            // 501500, has six digits, so a line takes at most 54 characters and fits the buffer;
            // append relies on that, since snprintf returns the untruncated length.
            const int n = std::snprintf(buffer, sizeof buffer, "%llu 0 %llu 0 %llu 0 %llu 0 %llu 0 %llu 0\n",
                                        (unsigned long long)a, (unsigned long long)b, (unsigned long long)e,
                                        (unsigned long long)a, (unsigned long long)e, (unsigned long long)d);
            text.append(buffer, std::size_t(n));
            flush();
        }
    }
    text += "</p></triangles>\n</mesh></geometry></library_geometries>\n"
            "<library_visual_scenes><visual_scene id=\"scene\"><node id=\"n\" name=\"Grid\">"
            "<instance_geometry url=\"#grid\"/></node></visual_scene></library_visual_scenes>\n"
            "<scene><instance_visual_scene url=\"#scene\"/></scene>\n</COLLADA>\n";
    // Writes what flush left below its threshold, including the closing tags.
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
}

void BM_PlainLoad(benchmark::State& state)
{
    const std::string& path = documentPath(state);
    for (auto _ : state) {
        // Loader and writer are made anew in each iteration, so their construction and destruction
        // are part of the measured time.
        Morrask::DocumentLoader loader(nullptr);
        Morrask::DiscardingWriter writer;
        if (!loader.loadDocument(path, &writer))
            state.SkipWithError("the document did not load");
    }
}

void BM_Import(benchmark::State& state)
{
    const std::string& path = documentPath(state);
    Bench::importEachIteration(state, path);
}

// Both benchmarks take the same arguments and iteration count, so each import can be set against
// the plain load of the same document.
BENCHMARK(BM_PlainLoad)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Import)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv)
{
    // Both documents are written before the benchmarks start, so making them is in no measured
    // time.
    generate();
    gGridPath = benchtext::temporaryFile("/tmp/vellanor_import_gridXXXXXX.dae", 4);
    benchtext::writeGridDocument(gGridPath, benchtext::GridShape{});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::remove(gPath.c_str());
    std::remove(gGridPath.c_str());
    return 0;
}
