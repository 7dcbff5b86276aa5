// Throughput of the stream writer on a large mesh, next to the cost of the
// number formatting alone, to show where the time goes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "base/URI.h"
#include "writer/Geometries.h"
#include "writer/LibraryBase.h"
#include "writer/NumberFormat.h"
#include "writer/Pelto.h"
#include "writer/StreamWriter.h"

namespace {

using namespace Wendric;

// A grid of 709 x 709 vertices: 1,002,528 triangles.
constexpr uint32_t GRID = 709;

// Every attribute has one entry per vertex, so a single index serves all: vertex i has its
// position and normal at 3 * i and its texture coordinates at 2 * i.
struct Mesh {
    std::vector<double> positions;
    std::vector<double> normals;
    std::vector<double> uvs;
    std::vector<uint32_t> triangles;  // vertex indices, three per triangle
};

// Built on the first call and kept for the rest of the run, so the benchmarks work on the same
// 502,681 vertices and pay for them once. Callers fetch it before their timed loop.
const Mesh& gridMesh() {
    static const Mesh mesh = [] {
        Mesh m;
        for (uint32_t y = 0; y < GRID; ++y) {
            for (uint32_t x = 0; x < GRID; ++x) {
                // Dividing by GRID - 1 = 708 makes the parameters run from 0 to exactly 1 at the
                // last vertex.
                const double u = static_cast<double>(x) / (GRID - 1);
                const double v = static_cast<double>(y) / (GRID - 1);
                m.positions.insert(m.positions.end(), {x * 0.1234567 - 40.0, y * 0.0987654 - 35.0, u * v * 3.75});
                m.normals.insert(m.normals.end(), {-0.1 * v, -0.2 * u, 0.97467943448});
                m.uvs.insert(m.uvs.end(), {u, v});
            }
        }
        // The last row and column start no cell, which leaves 708 * 708 cells of two triangles.
        for (uint32_t y = 0; y + 1 < GRID; ++y) {
            for (uint32_t x = 0; x + 1 < GRID; ++x) {
                // The corners of one cell, where c and d lie one row further. The first cell has
                // 0, 1, 709 and 710 and gives the triangles 0, 1, 710 and 0, 710, 709, which share
                // the diagonal.
                const uint32_t a = y * GRID + x, b = a + 1, c = a + GRID, d = c + 1;
                m.triangles.insert(m.triangles.end(), {a, b, d, a, d, c});
            }
        }
        return m;
    }();
    return mesh;
}

// Writes one source: the array with its values, then the accessor that describes them. The number
// of names is the stride, so values must hold a multiple of it: 1,508,043 position numbers with 3
// names make 502,681 entries.
void writeSource(StreamWriter& w, const std::string& id, const std::vector<double>& values,
                 std::vector<std::string> names) {
    ArraySource source(w, ArraySource::FLOAT_SOURCE);
    source.setId(id);
    source.setArrayId(id + "-array");
    // Stride and count are taken from names before the list is moved into the source below.
    // Afterwards its size could no longer be relied on.
    source.setAccessorStride(static_cast<uint32_t>(names.size()));
    source.setAccessorCount(static_cast<uint32_t>(values.size() / names.size()));
    source.getParameterNameList() = std::move(names);
    source.openArray();
    for (const double value : values) w.appendValues(value);
    w.closeElement();
    source.writeAccessor();
    source.closeSource();
}

// Streams the document in order, so each element must be closed before its parent: primitive,
// mesh, geometry, library, document.
void writeMesh(const std::string& path, const Mesh& mesh) {
    StreamWriter w(path);
    w.startDocument();
    LibraryGeometries geometries(w);
    geometries.openGeometry("geom-grid", "grid");
    geometries.openMesh();
    writeSource(w, "geom-grid-positions", mesh.positions, {"X", "Y", "Z"});
    writeSource(w, "geom-grid-normals", mesh.normals, {"X", "Y", "Z"});
    writeSource(w, "geom-grid-map1", mesh.uvs, {"S", "T"});
    VerticesElement vertices(w);
    vertices.setNodeId("geom-grid-vertices");
    // The references here and below are plain strings and must match the ids given to writeSource
    // and setNodeId.
    vertices.getInputList().push_back(Input(InputSemantic::POSITION, Orvane::URI("#geom-grid-positions")));
    vertices.add();
    Triangles triangles(w);
    triangles.setMaterial("grid");
    triangles.setCount(static_cast<uint32_t>(mesh.triangles.size() / 3));
    triangles.getInputList().push_back(Input(InputSemantic::VERTEX, Orvane::URI("#geom-grid-vertices"), 0));
    triangles.getInputList().push_back(Input(InputSemantic::NORMAL, Orvane::URI("#geom-grid-normals"), 1));
    // The offsets 0, 1 and 2 make each corner take three numbers, which is why the loop below
    // writes every index three times.
    triangles.getInputList().push_back(Input(InputSemantic::TEXCOORD, Orvane::URI("#geom-grid-map1"), 2, 0));
    triangles.openPrimitive();
    for (const uint32_t index : mesh.triangles) {
        // Positions, normals and texture coordinates share the vertex index here.
        w.appendValues(index);
        w.appendValues(index);
        w.appendValues(index);
    }
    triangles.closePrimitive();
    geometries.closeMesh();
    geometries.closeGeometry();
    geometries.closeLibrary();
    w.endDocument();
}

// The process id keeps two runs at the same time from writing to one file.
std::string benchPath() {
    return (std::filesystem::temp_directory_path() / ("writer_bench_" + std::to_string(getpid()) + ".dae")).string();
}

// The whole document: 1,002,528 triangles with positions, normals and one UV set.
void BM_WriteMillionTriangleMesh(benchmark::State& state) {
    initWriterConstants();
    const Mesh& mesh = gridMesh();
    const std::string path = benchPath();
    // Numbers in one document: 4,021,448 doubles and 3,007,584 indices written three times each,
    // 13,044,200 in all.
    const double numbers =
        static_cast<double>(mesh.positions.size() + mesh.normals.size() + mesh.uvs.size() + mesh.triangles.size() * 3);
    uintmax_t bytes = 0;
    for (auto _ : state) {
        writeMesh(path, mesh);
        // The size is read after writeMesh has returned and its writer is gone. Each pass writes
        // the same mesh, so the last size stands for all of them.
        bytes = std::filesystem::file_size(path);
    }
    // This kind of counter multiplies by the number of iterations itself, so it is given the
    // amount of a single one.
    state.counters["MB/s"] = benchmark::Counter(static_cast<double>(bytes) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["numbers/s"] = benchmark::Counter(numbers, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["file MB"] = static_cast<double>(bytes) / 1e6;
    std::filesystem::remove(path);
}
BENCHMARK(BM_WriteMillionTriangleMesh)->Unit(benchmark::kMillisecond)->UseRealTime();

// Number formatting alone, on the same doubles, for comparison.
void BM_FormatDoublesOnly(benchmark::State& state) {
    const Mesh& mesh = gridMesh();
    char buffer[NUMBER_BUFFER_SIZE];
    size_t length = 0;
    for (auto _ : state) {
        // Formats the positions alone, 1,508,043 doubles. Summing the lengths keeps the calls from
        // being optimized away, while the text is overwritten each time.
        for (const double value : mesh.positions) length += static_cast<size_t>(formatDouble(value, buffer));
        benchmark::DoNotOptimize(length);
    }
    state.counters["numbers/s"] =
        benchmark::Counter(static_cast<double>(mesh.positions.size()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_FormatDoublesOnly)->Unit(benchmark::kMillisecond);

// Index digits alone, for comparison with the index part of the document.
void BM_FormatIndicesOnly(benchmark::State& state) {
    const Mesh& mesh = gridMesh();
    // A 32-bit index has at most ten digits; the largest one here, 502,680, has six.
    char buffer[16];
    size_t length = 0;
    for (auto _ : state) {
        // Each index is formatted once here, against three times in the document, so compare the
        // rates and not the times.
        for (const uint32_t index : mesh.triangles) length += static_cast<size_t>(writeUnsignedDigits(index, buffer));
        benchmark::DoNotOptimize(length);
    }
    state.counters["numbers/s"] =
        benchmark::Counter(static_cast<double>(mesh.triangles.size()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_FormatIndicesOnly)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
