// What a document costs next to its size: 500,000 empty nodes (a 3.5 MB document), loaded
// and imported, with the peak of the memory taken from the allocator (counter peak_MB,
// and per node), and a chain of 4,000 nodes nested by sid next to its twin nested by id.
// The import makes at most its node bound of host nodes and leaves the rest out; the
// empty nodes' import is held under 400 MB. This program counts what it allocates, so it
// stands alone.
#include "bench/common/DocumentText.h"
#include "importer/DocumentImporter.h"
#include "loader/DiscardingWriter.h"
#include "loader/DocumentLoader.h"

#include "host/sdk/ImportInterface.h"
#include "host/sdk/Interface.h"
#include "host/sdk/Scene.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

namespace {

std::atomic<int64_t> gLive{0};
std::atomic<int64_t> gPeak{0};

// Each block carries its size in front of what it hands out.
constexpr std::size_t HEADER = 16;

void* allocate(std::size_t size)
{
    void* block = std::malloc(size + HEADER);
    if (block == nullptr)
        return nullptr;
    *static_cast<std::size_t*>(block) = size;
    const int64_t live = gLive.fetch_add(int64_t(size), std::memory_order_relaxed) + int64_t(size);
    int64_t peak = gPeak.load(std::memory_order_relaxed);
    while (live > peak && !gPeak.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {
    }
    return static_cast<unsigned char*>(block) + HEADER;
}

void release(void* pointer) noexcept
{
    if (pointer == nullptr)
        return;
    void* block = static_cast<unsigned char*>(pointer) - HEADER;
    gLive.fetch_sub(int64_t(*static_cast<std::size_t*>(block)), std::memory_order_relaxed);
    std::free(block);
}

void* allocateOrThrow(std::size_t size)
{
    void* pointer = allocate(size);
    if (pointer == nullptr)
        throw std::bad_alloc();
    return pointer;
}

}  // namespace

void* operator new(std::size_t size) { return allocateOrThrow(size); }
void* operator new[](std::size_t size) { return allocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }

namespace {

std::string gEmptyNodes;
std::string gSidChain;
std::string gIdChain;
constexpr int64_t EMPTY_NODES = 500000;
constexpr int CHAIN_DEPTH = 4000;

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
    std::string body;
    for (int64_t i = 0; i < EMPTY_NODES; ++i)
        body += "<node/>";
    gEmptyNodes = writeDocument("/tmp/vellanor_empty_nodesXXXXXX.dae", body);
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
    PeakMeter() : mBase(gLive.load()) { gPeak = mBase; }
    void report(benchmark::State& state, int64_t elements) const
    {
        const double peak = double(gPeak.load() - mBase);
        state.counters["peak_MB"] = peak / (1024.0 * 1024.0);
        if (elements > 0)
            state.counters["peak_bytes_per_node"] = peak / double(elements);
    }

private:
    int64_t mBase;
};

void load(benchmark::State& state, const std::string& path, int64_t elements)
{
    PeakMeter meter;
    for (auto _ : state) {
        Morrask::DocumentLoader loader(nullptr);
        Morrask::DiscardingWriter writer;
        if (!loader.loadDocument(path, &writer))
            state.SkipWithError("the document did not load");
    }
    meter.report(state, elements);
}

void import(benchmark::State& state, const std::string& path, int64_t elements)
{
    PeakMeter meter;
    for (auto _ : state) {
        CurrentScene().clear();
        GetCOREInterface()->Log()->Clear();
        StandIn::SceneImpInterface imp;
        Tavrin::DocumentImporter importer(GetCOREInterface(), &imp, path);
        if (!importer.import())
            state.SkipWithError("the import failed");
        state.PauseTiming();
        CurrentScene().clear();
        state.ResumeTiming();
    }
    meter.report(state, elements);
}

void BM_LoadEmptyNodes(benchmark::State& state) { load(state, gEmptyNodes, EMPTY_NODES); }
void BM_ImportEmptyNodes(benchmark::State& state) { import(state, gEmptyNodes, EMPTY_NODES); }
void BM_ImportSidChain(benchmark::State& state) { import(state, gSidChain, CHAIN_DEPTH); }
void BM_ImportIdChain(benchmark::State& state) { import(state, gIdChain, CHAIN_DEPTH); }

BENCHMARK(BM_LoadEmptyNodes)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ImportEmptyNodes)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ImportSidChain)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ImportIdChain)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    generate();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::remove(gEmptyNodes.c_str());
    std::remove(gSidChain.c_str());
    std::remove(gIdChain.c_str());
    return 0;
}
