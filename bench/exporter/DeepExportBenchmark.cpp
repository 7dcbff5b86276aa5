// A chain of nodes, one per level, through the export road: the document's size and the
// time to write it, as the depth grows four times over. Chains of helpers and of boxes,
// their names repeating every 26 levels as a user's copies do; the time should grow as
// the size does.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "base/IDList.h"
#include "base/StringUtils.h"
#include "exporter/ExportSession.h"
#include "host/sdk/ClassIds.h"
#include "host/sdk/Interface.h"
#include "host/sdk/Objects.h"
#include "host/sdk/Scene.h"
#include "host/sdk/SceneFile.h"
#include "host/win/FileSystemMap.h"
#include "writer/Pelto.h"
#include "writer/StreamWriter.h"

namespace {

// Blanks in the file, in bytes.
std::uintmax_t blanksIn(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<char> block(std::size_t{1} << 20);
    std::uintmax_t blanks = 0;
    while (in.read(block.data(), std::streamsize(block.size())) || in.gcount() > 0)
        blanks += std::uintmax_t(std::count(block.data(), block.data() + in.gcount(), ' '));
    return blanks;
}

enum class Held { Helper, Box };

void exportChain(benchmark::State& state, Held held)
{
    Wendric::initWriterConstants();
    Tavrin::initializeExporterConstants();
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("deep_export_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    WinStandIn::setDriveRoot(folder.string());
    {
        Scene scene;
        GetCOREInterface()->SetScene(scene);
        INode* parent = nullptr;
        for (int64_t i = 0; i < state.range(0); ++i) {
            const std::u16string name = held == Held::Box ? u"Box" : u"Dummy";
            INode* node = scene.createNode(name + std::u16string(1, char16_t(u'a' + i % 26)), parent);
            node->SetObjectRef(held == Held::Box ? makeSceneObject(scene, R"({"type": "primitive", "class": "box"})")
                                                 : scene.create<HelperObject>(DUMMY_CLASS_ID));
            parent = node;
        }
        for (auto _ : state) {
            Orvane::IDList xrefIds(&Orvane::StringUtils::checkID);
            Tavrin::ExportSession session(GetCOREInterface(), "C:\\chain.dae", &xrefIds, false);
            session.getNodeTree().build(false);
            session.writeDocument();
        }
        const std::filesystem::path document = WinStandIn::toLocalPath("C:\\chain.dae");
        state.counters["file MB"] = double(std::filesystem::file_size(document)) / 1e6;
        state.counters["blank MB"] = double(blanksIn(document)) / 1e6;
    }
    std::filesystem::remove_all(folder);
}

void BM_ExportChain(benchmark::State& state)
{
    exportChain(state, Held::Helper);
}
BENCHMARK(BM_ExportChain)->Arg(1000)->Arg(4000)->Arg(16000)->Arg(64000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ExportChainOfBoxes(benchmark::State& state)
{
    exportChain(state, Held::Box);
}
BENCHMARK(BM_ExportChainOfBoxes)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
