// What following references costs, imported at a count N and at 4N so that growth shows, each
// with the peak of the memory taken from the allocator (counter peak_MB):
// - shared source ids: N animations that each hold sources "in" and "out" (documents merged
//   by hand), next to the same document with ids of their own;
// - a morph chain: N morphs, each over the one before, the first over a mesh; a node shows
//   the last;
// - morphs that name themselves: N morphs, each its own source, each shown by a node.
// This program counts what it allocates (bench/common/CountingAllocator.h), so it stands alone.
#include "bench/common/CountingAllocator.h"
#include "bench/common/DocumentText.h"
#include "bench/common/SceneDocuments.h"
#include "bench/common/StandInImport.h"
#include "importer/DocumentImporter.h"
#include "parser/collada14/Collada14ScopeMaps.h"
#include "parser/collada15/Collada15ScopeMaps.h"

#include "host/sdk/ImportInterface.h"
#include "host/sdk/Interface.h"
#include "host/sdk/Scene.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>

namespace {

enum class Shape { SHARED_SOURCE_IDS, OWN_SOURCE_IDS, MORPH_CHAIN, SELF_MORPHS };

const char* const HEAD = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                         "<COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" version=\"1.4.1\">\n"
                         "<asset><created>2026-01-01T00:00:00</created><modified>2026-01-01T00:00:00</modified>"
                         "</asset>\n";
const char* const TAIL = "</visual_scene></library_visual_scenes>\n"
                         "<scene><instance_visual_scene url=\"#scene\"/></scene>\n</COLLADA>\n";

void put(std::FILE* file, const std::string& text) { std::fwrite(text.data(), 1, text.size(), file); }

// A triangle of three points.
std::string triangle(const std::string& id, const char* points)
{
    return "<geometry id=\"" + id + "\" name=\"" + id + "\"><mesh><source id=\"" + id + "-p\"><float_array id=\"" +
           id + "-pa\" count=\"9\">" + points + "</float_array><technique_common><accessor source=\"#" + id +
           "-pa\" count=\"3\" stride=\"3\"><param name=\"X\" type=\"float\"/><param name=\"Y\" type=\"float\"/>"
           "<param name=\"Z\" type=\"float\"/></accessor></technique_common></source><vertices id=\"" + id +
           "-v\"><input semantic=\"POSITION\" source=\"#" + id + "-p\"/></vertices><triangles count=\"1\">"
           "<input semantic=\"VERTEX\" source=\"#" + id + "-v\" offset=\"0\"/><p>0 1 2</p></triangles></mesh>"
           "</geometry>\n";
}

// A morph over `source` toward the triangle "lift", at half weight.
std::string morph(const std::string& id, const std::string& source)
{
    return "<controller id=\"" + id + "\" name=\"" + id + "\"><morph source=\"#" + source + "\"><source id=\"" + id +
           "-t\"><IDREF_array id=\"" + id + "-ta\" count=\"1\">lift</IDREF_array><technique_common><accessor source=\"#" +
           id + "-ta\" count=\"1\"><param name=\"IDREF\" type=\"IDREF\"/></accessor></technique_common></source>"
           "<source id=\"" + id + "-w\"><float_array id=\"" + id + "-wa\" count=\"1\">0.5</float_array>"
           "<technique_common><accessor source=\"#" + id + "-wa\" count=\"1\"><param name=\"MORPH_WEIGHT\" "
           "type=\"float\"/></accessor></technique_common></source><targets><input semantic=\"MORPH_TARGET\" "
           "source=\"#" + id + "-t\"/><input semantic=\"MORPH_WEIGHT\" source=\"#" + id + "-w\"/></targets></morph>"
           "</controller>\n";
}

std::string node(const std::string& id, const std::string& controller)
{
    return "<node id=\"" + id + "\" name=\"" + id + "\"><instance_controller url=\"#" + controller +
           "\"/></node>\n";
}

void writeDocument(std::FILE* file, Shape shape, int64_t count)
{
    put(file, HEAD);
    switch (shape) {
    case Shape::SHARED_SOURCE_IDS:
    case Shape::OWN_SOURCE_IDS: {
        benchtext::scenedetail::animations(file, uint64_t(count), shape == Shape::SHARED_SOURCE_IDS);
        break;
    }
    case Shape::MORPH_CHAIN:
    case Shape::SELF_MORPHS: {
        put(file, "<library_geometries>" + triangle("base", "0 0 0 1 0 0 0 1 0") +
                      triangle("lift", "0 0 1 1 0 1 0 1 1") + "</library_geometries>\n<library_controllers>\n");
        for (int64_t i = 0; i < count; ++i) {
            const std::string id = "m" + std::to_string(i);
            const std::string source =
                shape == Shape::SELF_MORPHS ? id : i == 0 ? std::string("base") : "m" + std::to_string(i - 1);
            put(file, morph(id, source));
        }
        put(file, "</library_controllers>\n<library_visual_scenes><visual_scene id=\"scene\">\n");
        if (shape == Shape::MORPH_CHAIN) {
            put(file, node("top", "m" + std::to_string(count - 1)));
        } else {
            for (int64_t i = 0; i < count; ++i)
                put(file, node("n" + std::to_string(i), "m" + std::to_string(i)));
        }
        break;
    }
    }
    put(file, TAIL);
}

std::map<std::pair<Shape, int64_t>, std::string> gDocuments;

const std::string& document(Shape shape, int64_t count)
{
    std::string& path = gDocuments[{shape, count}];
    if (path.empty()) {
        path = benchtext::temporaryFile("/tmp/vellanor_referenceXXXXXX.dae", 4);
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr) {
            std::perror(path.c_str());
            std::exit(1);
        }
        writeDocument(file, shape, count);
        std::fclose(file);
    }
    return path;
}

void import(benchmark::State& state, Shape shape)
{
    const std::string& path = document(shape, state.range(0));
    const int64_t base = Bench::resetPeak();
    Bench::importEachIteration(state, path);
    state.counters["peak_MB"] = double(Bench::peakBytes() - base) / (1024.0 * 1024.0);
}

void BM_ImportSharedSourceIds(benchmark::State& state) { import(state, Shape::SHARED_SOURCE_IDS); }
void BM_ImportOwnSourceIds(benchmark::State& state) { import(state, Shape::OWN_SOURCE_IDS); }
void BM_ImportMorphChain(benchmark::State& state) { import(state, Shape::MORPH_CHAIN); }
void BM_ImportSelfMorphs(benchmark::State& state) { import(state, Shape::SELF_MORPHS); }

BENCHMARK(BM_ImportSharedSourceIds)->Arg(16000)->Arg(64000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ImportOwnSourceIds)->Arg(16000)->Arg(64000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ImportMorphChain)->Arg(2500)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ImportSelfMorphs)->Arg(2500)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    // As the module does at its load: partial loads select from these.
    initScopeMapTable14();
    initScopeMapTable15();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const auto& entry : gDocuments)
        std::remove(entry.second.c_str());
    return 0;
}
