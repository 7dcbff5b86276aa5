// The stand-in host's scene dump, the oracle of every import test, of two imported scenes:
// a deep one (a document whose library nodes each instance the next twice, 30 levels: the
// import's node bound keeps about 33,000 nodes, 31 deep) and a large one (a grid of 2 million
// triangles). Each is dumped as text (what tests compare) and to a file (what the host
// program writes). Counters: the heap's peak above what it held before the dump (every
// operator new of the process is counted here), the growth of the peak resident memory
// (only a process's first dump starts quiet: run one benchmark per process with
// --benchmark_filter for that figure of the others) and the text's size.
#include "bench/common/DocumentText.h"
#include "bench/common/GridDocument.h"
#include "importer/DocumentImporter.h"

#include "host/sdk/ImportInterface.h"
#include "host/sdk/Scene.h"
#include "host/sdk/SceneFile.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/resource.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>

namespace {

std::atomic<long long> gLive{0};
std::atomic<long long> gPeak{0};

void* counted(std::size_t size)
{
    void* p = std::malloc(size ? size : 1);
    if (p == nullptr)
        throw std::bad_alloc();
    const long long live = gLive += (long long)malloc_usable_size(p);
    long long peak = gPeak.load();
    while (live > peak && !gPeak.compare_exchange_weak(peak, live)) {
    }
    return p;
}

void uncounted(void* p)
{
    if (p == nullptr)
        return;
    gLive -= (long long)malloc_usable_size(p);
    std::free(p);
}

}  // namespace

void* operator new(std::size_t size) { return counted(size); }
void* operator new[](std::size_t size) { return counted(size); }
void operator delete(void* p) noexcept { uncounted(p); }
void operator delete[](void* p) noexcept { uncounted(p); }
void operator delete(void* p, std::size_t) noexcept { uncounted(p); }
void operator delete[](void* p, std::size_t) noexcept { uncounted(p); }

namespace {

std::string gDeepPath;
std::string gLargePath;
std::string gOutPath;
int gLoaded = 0;

// Library nodes l0 .. l(levels-1), each instancing the next twice; the scene instances l0.
void writeInstancingDocument(const std::string& path, int levels)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    std::fputs("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
               "<COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" version=\"1.4.1\">\n"
               "<asset><created>2024-03-01T10:00:00Z</created><modified>2024-03-01T10:00:00Z</modified>"
               "<unit meter=\"1\"/><up_axis>Z_UP</up_axis></asset>\n<library_nodes>\n",
               file);
    for (int i = 0; i < levels; ++i) {
        std::fprintf(file, "<node id=\"l%d\" name=\"l%d\">", i, i);
        if (i + 1 < levels)
            std::fprintf(file, "<instance_node url=\"#l%d\"/><instance_node url=\"#l%d\"/>", i + 1, i + 1);
        std::fputs("</node>\n", file);
    }
    std::fputs("</library_nodes>\n<library_visual_scenes><visual_scene id=\"s\"><node id=\"top\" name=\"top\">"
               "<instance_node url=\"#l0\"/></node></visual_scene></library_visual_scenes>\n"
               "<scene><instance_visual_scene url=\"#s\"/></scene>\n</COLLADA>\n",
               file);
    std::fclose(file);
}

// Imports the deep (1) or the large (2) document into the current scene, unless it is there.
bool loadScene(int which)
{
    if (gLoaded == which)
        return true;
    CurrentScene().clear();
    gLoaded = 0;
    StandIn::SceneImpInterface imp;
    Tavrin::DocumentImporter importer(GetCOREInterface(), &imp, which == 1 ? gDeepPath : gLargePath);
    if (!importer.import())
        return false;
    gLoaded = which;
    return true;
}

long peakResidentKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Argument 1 the deep scene, 2 the large one; `toFile` dumps to a file instead of to text.
void dumpBenchmark(benchmark::State& state, bool toFile)
{
    if (!loadScene(int(state.range(0)))) {
        state.SkipWithError("the import failed");
        return;
    }
    const long residentBefore = peakResidentKilobytes();
    long long heapPeak = 0;
    std::size_t size = 0;
    for (auto _ : state) {
        const long long before = gLive.load();
        gPeak = before;
        if (toFile) {
            dumpSceneFile(CurrentScene(), gOutPath);
            size = std::size_t(std::filesystem::file_size(gOutPath));
        } else {
            std::string text = dumpScene(CurrentScene());
            size = text.size();
            benchmark::DoNotOptimize(text.data());
        }
        heapPeak = std::max(heapPeak, gPeak.load() - before);
    }
    state.counters["heap_peak_MB"] = double(heapPeak) / 1e6;
    state.counters["rss_growth_MB"] = double(peakResidentKilobytes() - residentBefore) * 1024.0 / 1e6;
    state.counters["text_MB"] = double(size) / 1e6;
}

void BM_DumpText(benchmark::State& state) { dumpBenchmark(state, false); }
void BM_DumpFile(benchmark::State& state) { dumpBenchmark(state, true); }

BENCHMARK(BM_DumpFile)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_DumpText)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv)
{
    gDeepPath = benchtext::temporaryFile("/tmp/vellanor_dump_deepXXXXXX.dae", 4);
    writeInstancingDocument(gDeepPath, 30);
    gLargePath = benchtext::temporaryFile("/tmp/vellanor_dump_gridXXXXXX.dae", 4);
    benchtext::writeGridDocument(gLargePath, benchtext::GridShape{});
    gOutPath = benchtext::temporaryFile("/tmp/vellanor_dump_outXXXXXX.json", 5);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    CurrentScene().clear();
    std::remove(gDeepPath.c_str());
    std::remove(gLargePath.c_str());
    std::remove(gOutPath.c_str());
    return 0;
}
