// The whole load road (parse, validation, framework objects built and handed to a
// writer) of a document with one mesh of 1 million triangles, as COLLADA 1.4.1 and as
// its COLLADA 1.5.0 twin, and of two grid documents of 2 million triangles whose inputs
// are indexed separately (two and four offsets), each next to bare libxml2 SAX on the
// same file in the same run; of an animation of 1 million keys, whose key times and
// single values the loader reads in double as well; and of the document-cost node hierarchy
// at N and 4N, timed next to bare SAX in turn (x_bare_sax) in a program that, unlike the
// document-cost one, does not count its allocations. Counters: peak resident memory of the load and the bytes of
// the framework arrays the document fills. The peak is that of the process, so only the
// first load of a run measures from a quiet start: run one document per process
// (--benchmark_filter) for the memory figure of the others.
#include "bench/common/BareSax.h"
#include "bench/common/DocumentText.h"
#include "bench/common/GridDocument.h"
#include "bench/common/SceneDocuments.h"
#include "loader/DiscardingWriter.h"
#include "loader/DocumentLoader.h"

#include "framework/Animation.h"
#include "framework/Geometry.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

namespace {

// The 1.4.1 document, its 1.5.0 twin, the grids with two and with four offsets.
std::string gPaths[4];
uint64_t gFileSizes[4] = {0, 0, 0, 0};
const benchtext::GridShape GRIDS[2] = {{1000, 1000, false}, {1000, 1000, true}};
constexpr uint64_t TRIANGLES = 1000000;
constexpr uint64_t VERTICES = TRIANGLES * 3;

void generate(int index, const char* rootAttributes) {
    gPaths[index] = benchtext::temporaryFile("/tmp/vellanor_loader_benchXXXXXX");
    std::FILE* file = std::fopen(gPaths[index].c_str(), "wb");
    std::mt19937 random(42);
    std::fprintf(file,
                 "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                 "<COLLADA %s>\n"
                 "<asset><created>2014-03-07T09:05:02Z</created><modified>2014-03-07T09:05:02Z</modified></asset>\n"
                 "<library_geometries><geometry id=\"g\"><mesh>\n"
                 "<source id=\"pos\"><float_array id=\"pos-a\" count=\"%llu\">",
                 rootAttributes, static_cast<unsigned long long>(VERTICES * 3));
    benchtext::writeCoordinates(file, VERTICES * 3, random);
    std::fprintf(file,
                 "</float_array><technique_common><accessor source=\"#pos-a\" count=\"%llu\" stride=\"3\">"
                 "<param name=\"X\" type=\"float\"/><param name=\"Y\" type=\"float\"/><param name=\"Z\" type=\"float\"/>"
                 "</accessor></technique_common></source>\n"
                 "<vertices id=\"v\"><input semantic=\"POSITION\" source=\"#pos\"/></vertices>\n"
                 "<triangles count=\"%llu\"><input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/><p>",
                 static_cast<unsigned long long>(VERTICES), static_cast<unsigned long long>(TRIANGLES));
    benchtext::writeIndices(file, VERTICES);
    std::fputs("</p></triangles></mesh></geometry></library_geometries>\n"
               "<library_visual_scenes><visual_scene id=\"w\"><node id=\"n\"><instance_geometry url=\"#g\"/>"
               "</node></visual_scene></library_visual_scenes>\n"
               "<scene><instance_visual_scene url=\"#w\"/></scene>\n</COLLADA>\n",
               file);
    gFileSizes[index] = static_cast<uint64_t>(std::ftell(file));
    std::fclose(file);
}

// One curve of 1 million keys one frame apart on a long timeline, one value each.
constexpr uint64_t KEYS = 1000000;
std::string gAnimationPath;
uint64_t gAnimationSize = 0;

void generateAnimation() {
    gAnimationPath = benchtext::temporaryFile("/tmp/vellanor_loader_benchXXXXXX");
    std::FILE* file = std::fopen(gAnimationPath.c_str(), "wb");
    std::fprintf(file,
                 "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                 "<COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" version=\"1.4.1\">\n"
                 "<asset><created>2014-03-07T09:05:02Z</created><modified>2014-03-07T09:05:02Z</modified></asset>\n"
                 "<library_animations><animation id=\"a\"><source id=\"in\"><float_array id=\"in-a\" count=\"%llu\">",
                 static_cast<unsigned long long>(KEYS));
    for (uint64_t k = 0; k < KEYS; ++k) {
        std::fprintf(file, "%.10g ", 10000.0 + static_cast<double>(k) / 30.0);
    }
    std::fprintf(file,
                 "</float_array><technique_common><accessor source=\"#in-a\" count=\"%llu\" stride=\"1\">"
                 "<param name=\"TIME\" type=\"float\"/></accessor></technique_common></source>\n"
                 "<source id=\"out\"><float_array id=\"out-a\" count=\"%llu\">",
                 static_cast<unsigned long long>(KEYS), static_cast<unsigned long long>(KEYS));
    for (uint64_t k = 0; k < KEYS; ++k) {
        std::fprintf(file, "%.6g ", static_cast<double>(k % 1000) * 0.125);
    }
    std::fprintf(file,
                 "</float_array><technique_common><accessor source=\"#out-a\" count=\"%llu\" stride=\"1\">"
                 "<param name=\"X\" type=\"float\"/></accessor></technique_common></source>\n"
                 "<sampler id=\"s\"><input semantic=\"INPUT\" source=\"#in\"/><input semantic=\"OUTPUT\" "
                 "source=\"#out\"/></sampler><channel source=\"#s\" target=\"n/t.X\"/></animation>"
                 "</library_animations>\n</COLLADA>\n",
                 static_cast<unsigned long long>(KEYS));
    gAnimationSize = static_cast<uint64_t>(std::ftell(file));
    std::fclose(file);
}

class CurveCountingWriter : public Morrask::DiscardingWriter {
public:
    void cancel(const std::string&) override { failed = true; }
    bool writeAnimation(const Daskel::Animation* animation) override {
        keys = static_cast<const Daskel::AnimationCurve&>(*animation).getKeyCount();
        return true;
    }
    uint64_t keys = 0;
    bool failed = false;
};

// Keeps what a client needs to see: the mesh's sizes.
class MeshCountingWriter : public Morrask::DiscardingWriter {
public:
    void cancel(const std::string&) override { failed = true; }
    bool writeGeometry(const Daskel::Geometry* geometry) override {
        const auto& mesh = static_cast<const Daskel::Mesh&>(*geometry);
        values = mesh.positions.getValuesCount() + mesh.normals.getValuesCount() + mesh.colors.getValuesCount() +
                 mesh.uvCoords.getValuesCount();
        indices = 0;
        if (mesh.primitives.getCount() == 1) {
            const Daskel::MeshPrimitive& primitive = *mesh.primitives[0];
            indices = primitive.positionIndices.getCount() + primitive.normalIndices.getCount();
            for (const auto* list : primitive.colorIndices) {
                indices += list->indices.getCount();
            }
            for (const auto* list : primitive.uvCoordIndices) {
                indices += list->indices.getCount();
            }
        }
        return true;
    }

    uint64_t values = 0;
    uint64_t indices = 0;
    bool failed = false;
};

class CountingErrors : public Morrask::IErrorHandler {
public:
    bool handleError(const Morrask::IError*) override {
        ++count;
        return false;
    }
    uint64_t count = 0;
};

long peakResidentKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Argument 14 loads the 1.4.1 document, 15 its 1.5.0 twin, 2 and 4 the grid with two and with four offsets.
int documentIndex(int64_t argument) {
    switch (argument) {
    case 15:
        return 1;
    case 2:
        return 2;
    case 4:
        return 3;
    default:
        return 0;
    }
}

void BM_LoadDocument(benchmark::State& state) {
    const int index = documentIndex(state.range(0));
    const uint64_t values = index < 2 ? VERTICES * 3 : GRIDS[index - 2].floatValues();
    const uint64_t indices = index < 2 ? VERTICES : GRIDS[index - 2].indexValues();
    const long before = peakResidentKilobytes();
    for (auto _ : state) {
        CountingErrors errors;
        MeshCountingWriter writer;
        Morrask::DocumentLoader loader(&errors);
        if (!loader.loadDocument(gPaths[index], &writer) || writer.failed || errors.count != 0 ||
            writer.values != values || writer.indices != indices) {
            state.SkipWithError("load failed");
            return;
        }
        benchmark::DoNotOptimize(writer.values);
    }
    const double frameworkBytes = static_cast<double>(values * sizeof(float) + indices * sizeof(uint32_t));
    state.counters["framework_MB"] = frameworkBytes / 1e6;
    state.counters["peak_growth_MB"] = static_cast<double>(peakResidentKilobytes() - before) * 1024.0 / 1e6;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * gFileSizes[index]));
}

void BM_LoadAnimation(benchmark::State& state) {
    const long before = peakResidentKilobytes();
    for (auto _ : state) {
        CountingErrors errors;
        CurveCountingWriter writer;
        Morrask::DocumentLoader loader(&errors);
        if (!loader.loadDocument(gAnimationPath, &writer) || writer.failed || errors.count != 0 || writer.keys != KEYS) {
            state.SkipWithError("load failed");
            return;
        }
        benchmark::DoNotOptimize(writer.keys);
    }
    state.counters["peak_growth_MB"] = static_cast<double>(peakResidentKilobytes() - before) * 1024.0 / 1e6;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * gAnimationSize));
}

// The hierarchy of that node count, written once.
std::map<int64_t, std::string> gHierarchies;

const std::string& hierarchy(int64_t nodes) {
    std::string& path = gHierarchies[nodes];
    if (path.empty()) {
        path = benchtext::temporaryFile("/tmp/vellanor_loader_benchXXXXXX");
        benchtext::writeSceneDocument(path, benchtext::SceneShape::HIERARCHY, static_cast<uint64_t>(nodes));
    }
    return path;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_LoadHierarchy(benchmark::State& state) {
    const std::string& path = hierarchy(state.range(0));
    double loadSeconds = 0;
    double saxSeconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        {
            CountingErrors errors;
            Morrask::DiscardingWriter writer;
            Morrask::DocumentLoader loader(&errors);
            if (!loader.loadDocument(path, &writer) || errors.count != 0) {
                state.SkipWithError("load failed");
                return;
            }
        }
        loadSeconds += secondsSince(start);
        state.PauseTiming();
        const auto saxStart = std::chrono::steady_clock::now();
        baresax::Counts counts;
        if (!baresax::parseFile(path.c_str(), &counts)) {
            state.SkipWithError("parse failed");
            return;
        }
        benchmark::DoNotOptimize(counts);
        saxSeconds += secondsSince(saxStart);
        state.ResumeTiming();
    }
    state.counters["x_bare_sax"] = loadSeconds / saxSeconds;
}

void BM_BareSax(benchmark::State& state) {
    const int index = documentIndex(state.range(0));
    for (auto _ : state) {
        baresax::Counts counts;
        if (!baresax::parseFile(gPaths[index].c_str(), &counts)) {
            state.SkipWithError("parse failed");
            return;
        }
        benchmark::DoNotOptimize(counts);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * gFileSizes[index]));
}

}  // namespace

// The 1.4.1 load runs first so that its peak memory is measured from a quiet start; each
// document's bare SAX follows its load, so that both meet the same machine load (on a
// shared machine add --benchmark_repetitions=N --benchmark_enable_random_interleaving=true).
BENCHMARK(BM_LoadDocument)->Arg(14)->Arg(15)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BareSax)->Arg(14)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoadDocument)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BareSax)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoadDocument)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BareSax)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoadAnimation)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoadHierarchy)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv) {
    generate(0, "xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" version=\"1.4.1\"");
    generate(1, "xmlns=\"http://www.collada.org/2008/03/COLLADASchema\" version=\"1.5.0\"");
    for (int g = 0; g < 2; ++g) {
        gPaths[2 + g] = benchtext::temporaryFile("/tmp/vellanor_loader_benchXXXXXX");
        gFileSizes[2 + g] = benchtext::writeGridDocument(gPaths[2 + g], GRIDS[g]);
    }
    generateAnimation();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const std::string& path : gPaths) {
        std::remove(path.c_str());
    }
    std::remove(gAnimationPath.c_str());
    for (const auto& [nodes, path] : gHierarchies) {
        std::remove(path.c_str());
    }
    return 0;
}
