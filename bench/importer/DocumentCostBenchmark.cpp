// What a document costs next to its size, at a count N and at 4N so that growth shows:
// empty nodes (500,000 make a 3.5 MB document), animations (each a two-key translate of a
// node of its own) and a hierarchy five levels deep of nodes that each hold a translate and
// an instance of one cube; each loaded (next to bare libxml2 SAX on the same file) and
// imported, with the peak of the memory taken from the allocator (counter peak_MB, and per
// node or animation); a tree of ten children to a node, five levels deep, each leaf a cube; and
// one skin of N joints and 2N. Also a chain of 4,000 nodes nested by sid next to its twin nested by
// id. The import makes at most its node bound of host nodes and leaves the rest out. Each load
// also reports its time over bare SAX's on the same file, the two run in turn (x_bare_sax).
// The empty nodes, the hierarchy and the tree are also imported by the stand-in host program as
// a user runs it, in a process of its own: its CPU time and its peak resident memory (host_MB),
// each import next to a bare SAX pass on its file. This
// program counts what it allocates, so it stands alone.
#include "bench/common/BareSax.h"
#include "bench/common/CountingAllocator.h"
#include "bench/common/DocumentText.h"
#include "bench/common/StandInImport.h"
#include "bench/common/SceneDocuments.h"
#include "importer/DocumentImporter.h"
#include "loader/DiscardingWriter.h"
#include "loader/DocumentLoader.h"
#include "parser/collada14/Collada14ScopeMaps.h"
#include "parser/collada15/Collada15ScopeMaps.h"

#include "host/sdk/ImportInterface.h"
#include "host/sdk/Interface.h"
#include "host/sdk/Scene.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string gSidChain;
std::string gIdChain;
constexpr int CHAIN_DEPTH = 4000;

// The documents of each shape by count.
struct ShapeDocument {
    benchtext::SceneShape shape;
    int64_t count;
    std::string path;
    uint64_t size = 0;
};
std::vector<ShapeDocument> gShapes = {
    {benchtext::SceneShape::EMPTY_NODES, 125000, {}},  {benchtext::SceneShape::EMPTY_NODES, 500000, {}},
    {benchtext::SceneShape::ANIMATIONS, 2500, {}},     {benchtext::SceneShape::ANIMATIONS, 5000, {}},
    {benchtext::SceneShape::ANIMATIONS, 10000, {}},    {benchtext::SceneShape::ANIMATIONS, 20000, {}},
    {benchtext::SceneShape::HIERARCHY, 25000, {}},     {benchtext::SceneShape::HIERARCHY, 100000, {}},
    {benchtext::SceneShape::TREE, 44445, {}},          {benchtext::SceneShape::SKIN_JOINTS, 16000, {}},
    {benchtext::SceneShape::SKIN_JOINTS, 32000, {}},   {benchtext::SceneShape::VISUAL_SCENES, 40000, {}},
    {benchtext::SceneShape::VISUAL_SCENES, 160000, {}}, {benchtext::SceneShape::NODE_LIBRARIES, 40000, {}},
    {benchtext::SceneShape::NODE_LIBRARIES, 160000, {}},
};

const ShapeDocument& shapeDocument(benchtext::SceneShape shape, int64_t count)
{
    for (const ShapeDocument& document : gShapes)
        if (document.shape == shape && document.count == count)
            return document;
    std::fprintf(stderr, "no document of %lld\n", static_cast<long long>(count));
    std::exit(1);
}

const char* const HEAD = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                         "<COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" version=\"1.4.1\">\n"
                         "<asset><created>2026-01-01T00:00:00</created><modified>2026-01-01T00:00:00</modified>"
                         "</asset>\n<library_visual_scenes><visual_scene id=\"scene\">\n";
const char* const TAIL = "\n</visual_scene></library_visual_scenes>\n"
                         "<scene><instance_visual_scene url=\"#scene\"/></scene>\n</COLLADA>\n";

std::string writeDocument(const char* pattern, const std::string& body)
{
    const std::string path = benchtext::temporaryFile(pattern, 4);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    std::fputs(HEAD, file);
    std::fwrite(body.data(), 1, body.size(), file);
    std::fputs(TAIL, file);
    std::fclose(file);
    return path;
}

void generate()
{
    for (ShapeDocument& document : gShapes) {
        document.path = benchtext::temporaryFile("/tmp/vellanor_shapeXXXXXX.dae", 4);
        document.size = benchtext::writeSceneDocument(document.path, document.shape, uint64_t(document.count));
    }
    std::string body;
    for (const char* attribute : {"sid", "id"}) {
        body.clear();
        for (int i = 0; i < CHAIN_DEPTH; ++i)
            body += std::string("<node ") + attribute + "=\"j" + std::to_string(i) + "\">";
        for (int i = 0; i < CHAIN_DEPTH; ++i)
            body += "</node>";
        (attribute[0] == 's' ? gSidChain : gIdChain) =
            writeDocument(attribute[0] == 's' ? "/tmp/vellanor_sid_chainXXXXXX.dae" : "/tmp/vellanor_id_chainXXXXXX.dae",
                          body);
    }
}

// Peak memory of the allocator from here on, as counters.
class PeakMeter {
public:
    PeakMeter() : mBase(Bench::resetPeak()) {}
    void report(benchmark::State& state, int64_t elements) const
    {
        const double peak = double(Bench::peakBytes() - mBase);
        state.counters["peak_MB"] = peak / (1024.0 * 1024.0);
        if (elements > 0)
            state.counters["peak_bytes_per_node"] = peak / double(elements);
    }

private:
    int64_t mBase;
};

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void load(benchmark::State& state, const std::string& path, int64_t elements,
          Morrask::ObjectKindFlags kinds = Morrask::ObjectKinds::ALL)
{
    PeakMeter meter;
    double loadSeconds = 0;
    double saxSeconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        {
            Morrask::DocumentLoader loader(nullptr);
            loader.setObjectKinds(kinds);
            Morrask::DiscardingWriter writer;
            if (!loader.loadDocument(path, &writer))
                state.SkipWithError("the document did not load");
        }
        loadSeconds += secondsSince(start);
        state.PauseTiming();
        const auto saxStart = std::chrono::steady_clock::now();
        baresax::Counts counts;
        if (!baresax::parseFile(path.c_str(), &counts))
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(counts);
        saxSeconds += secondsSince(saxStart);
        state.ResumeTiming();
    }
    meter.report(state, elements);
    if (saxSeconds > 0)
        state.counters["x_bare_sax"] = loadSeconds / saxSeconds;
}

void import(benchmark::State& state, const std::string& path, int64_t elements)
{
    PeakMeter meter;
    Bench::importEachIteration(state, path);
    meter.report(state, elements);
}

double processSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t half = values.size() / 2;
    return values.size() % 2 != 0 ? values[half] : (values[half - 1] + values[half]) / 2;
}

// The stand-in host program imports the document in a process of its own, as a user runs it:
// the time is that process's CPU time, host_MB its peak resident memory. Each import is
// followed by bare SAX on the file in this process (its CPU time too), so that the two meet
// the same machine load; x_bare_sax is the median import over the median SAX pass.
void hostImport(benchmark::State& state, const std::string& path)
{
    double peakMegabytes = 0;
    std::vector<double> imports;
    std::vector<double> passes;
    for (auto _ : state) {
        const pid_t child = fork();
        if (child == 0) {
            const int quiet = ::open("/dev/null", O_WRONLY);
            if (quiet >= 0) {
                dup2(quiet, 1);
                dup2(quiet, 2);
            }
            execl(STANDIN_HOST, STANDIN_HOST, "--module", VELLANOR_MODULE, "import", path.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        rusage usage{};
        if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0) {
            state.SkipWithError("the host program's import failed");
            break;
        }
        const double cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
        state.SetIterationTime(cpu);
        imports.push_back(cpu);
        peakMegabytes = std::max(peakMegabytes, double(usage.ru_maxrss) / 1024.0);
        const double saxStart = processSeconds();
        baresax::Counts counts;
        if (!baresax::parseFile(path.c_str(), &counts))
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(counts);
        passes.push_back(processSeconds() - saxStart);
    }
    state.counters["host_MB"] = peakMegabytes;
    state.counters["median_ms"] = median(imports) * 1e3;
    state.counters["bare_sax_ms"] = median(passes) * 1e3;
    if (median(passes) > 0)
        state.counters["x_bare_sax"] = median(imports) / median(passes);
}

void bareSax(benchmark::State& state, const ShapeDocument& document)
{
    for (auto _ : state) {
        baresax::Counts counts;
        if (!baresax::parseFile(document.path.c_str(), &counts))
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(counts);
    }
    state.SetBytesProcessed(int64_t(state.iterations() * document.size));
}

using benchtext::SceneShape;

void BM_LoadEmptyNodes(benchmark::State& state)
{
    load(state, shapeDocument(SceneShape::EMPTY_NODES, state.range(0)).path, state.range(0));
}
void BM_ImportEmptyNodes(benchmark::State& state)
{
    import(state, shapeDocument(SceneShape::EMPTY_NODES, state.range(0)).path, state.range(0));
}
void BM_LoadAnimations(benchmark::State& state)
{
    load(state, shapeDocument(SceneShape::ANIMATIONS, state.range(0)).path, state.range(0));
}
void BM_BareSaxAnimations(benchmark::State& state) { bareSax(state, shapeDocument(SceneShape::ANIMATIONS, state.range(0))); }
void BM_ImportAnimations(benchmark::State& state)
{
    import(state, shapeDocument(SceneShape::ANIMATIONS, state.range(0)).path, state.range(0));
}
void BM_LoadHierarchy(benchmark::State& state)
{
    load(state, shapeDocument(SceneShape::HIERARCHY, state.range(0)).path, state.range(0));
}
// A load that asks for the global asset alone: its scope map holds every element that an
// extra can be reached from, nodes among them, so the nodes are read and built, each top node
// let go at its end.
void BM_LoadHierarchyAssetOnly(benchmark::State& state)
{
    load(state, shapeDocument(SceneShape::HIERARCHY, state.range(0)).path, state.range(0),
         Morrask::ObjectKinds::GLOBAL_ASSET);
}
void BM_BareSaxHierarchy(benchmark::State& state) { bareSax(state, shapeDocument(SceneShape::HIERARCHY, state.range(0))); }
void BM_ImportHierarchy(benchmark::State& state)
{
    import(state, shapeDocument(SceneShape::HIERARCHY, state.range(0)).path, state.range(0));
}
void BM_HostImportEmptyNodes(benchmark::State& state)
{
    hostImport(state, shapeDocument(SceneShape::EMPTY_NODES, state.range(0)).path);
}
void BM_HostImportHierarchy(benchmark::State& state)
{
    hostImport(state, shapeDocument(SceneShape::HIERARCHY, state.range(0)).path);
}
// Ten children to a node, five levels deep, each leaf a cube: 44,445 nodes stay within the
// import's node bound, so every node is made.
void BM_HostImportTree(benchmark::State& state)
{
    hostImport(state, shapeDocument(SceneShape::TREE, state.range(0)).path);
}
// One skin of N joints: each bone is looked up as it is added, placed and weighted.
void BM_ImportSkinJoints(benchmark::State& state)
{
    import(state, shapeDocument(SceneShape::SKIN_JOINTS, state.range(0)).path, state.range(0));
}
// Many node trees, each kept by the import whole: its cost follows their number.
void BM_ImportVisualScenes(benchmark::State& state)
{
    import(state, shapeDocument(SceneShape::VISUAL_SCENES, state.range(0)).path, state.range(0));
}
void BM_ImportNodeLibraries(benchmark::State& state)
{
    import(state, shapeDocument(SceneShape::NODE_LIBRARIES, state.range(0)).path, state.range(0));
}
void BM_ImportSidChain(benchmark::State& state) { import(state, gSidChain, CHAIN_DEPTH); }
void BM_ImportIdChain(benchmark::State& state) { import(state, gIdChain, CHAIN_DEPTH); }

// The host program's imports run first: a child's peak resident memory is at least its
// parent's at the fork, which stays small so. Then the 500,000 empty nodes' import, so that
// its peak is measured from a quiet start. Each load is followed by bare SAX on its file, so
// both meet the same machine load.
BENCHMARK(BM_HostImportEmptyNodes)->Arg(125000)->Arg(500000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_HostImportHierarchy)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_HostImportTree)->Arg(44445)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);
BENCHMARK(BM_ImportEmptyNodes)->Arg(500000)->Arg(125000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LoadEmptyNodes)->Arg(125000)->Arg(500000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LoadHierarchy)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BareSaxHierarchy)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoadHierarchyAssetOnly)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ImportHierarchy)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LoadAnimations)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BareSaxAnimations)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ImportAnimations)->Arg(2500)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ImportSkinJoints)->Arg(16000)->Arg(32000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ImportVisualScenes)->Arg(40000)->Arg(160000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ImportNodeLibraries)->Arg(40000)->Arg(160000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ImportSidChain)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ImportIdChain)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    // As the module does at its load: partial loads select from these.
    initScopeMapTable14();
    initScopeMapTable15();
    generate();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const ShapeDocument& document : gShapes)
        std::remove(document.path.c_str());
    std::remove(gSidChain.c_str());
    std::remove(gIdChain.c_str());
    return 0;
}
