// Chains of nodes, one per level, through the export road: the document's size and the
// time to write it, as the depth grows four times over. Chains of helpers and of boxes,
// their names repeating every 26 levels as a user's copies do, and a chain of bones that
// skins one cylinder; the time should grow as the size does.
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

// Exports the scene `make` builds as often as the benchmark asks.
template <typename Make>
void exportScene(benchmark::State& state, Make make)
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
        make(scene);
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

// One node per level, each holding what `held` makes.
template <typename Held>
void exportChain(benchmark::State& state, const std::u16string& name, Held held)
{
    exportScene(state, [&](Scene& scene) {
        INode* parent = nullptr;
        for (int64_t i = 0; i < state.range(0); ++i) {
            parent = scene.createNode(name + std::u16string(1, char16_t(u'a' + i % 26)), parent);
            parent->SetObjectRef(held(scene));
        }
    });
}

void BM_ExportChain(benchmark::State& state)
{
    exportChain(state, u"Dummy", [](Scene& scene) { return scene.create<HelperObject>(DUMMY_CLASS_ID); });
}
BENCHMARK(BM_ExportChain)->Arg(1000)->Arg(4000)->Arg(16000)->Arg(64000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ExportChainOfBoxes(benchmark::State& state)
{
    exportChain(state, u"Box",
                [](Scene& scene) { return makeSceneObject(scene, R"({"type": "primitive", "class": "box"})"); });
}
BENCHMARK(BM_ExportChainOfBoxes)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond)->UseRealTime();

// A cylinder skinned by a chain of bones: each joint's skeleton is found once.
void BM_ExportSkinnedChain(benchmark::State& state)
{
    exportScene(state, [&](Scene& scene) {
        const int64_t bones = state.range(0);
        std::string list, weights, nodes;
        for (int64_t i = 0; i < bones; ++i) {
            list += std::string(i ? ", " : "") + R"({"node": "Bone)" + std::to_string(i) +
                    R"(", "initTM": [[1, 0, 0], [0, 1, 0], [0, 0, 1], [0, 0, 0]]})";
            nodes += std::string(i ? "" : ", ") + R"({"name": "Bone)" + std::to_string(i) +
                     R"(", "object": "bone", "children": [)";
        }
        for (int64_t i = 0; i < bones; ++i)
            nodes += "]}";
        // The cylinder's 14 vertices, one bone each.
        for (int64_t v = 0; v < 14; ++v)
            weights += std::string(v ? ", " : "") + "[[" + std::to_string(v % bones) + ", 1]]";
        loadSceneText(
            R"({"format": "vellanor-host-scene", "version": 1, "objects": [)"
            R"({"id": "cylinder", "type": "primitive", "class": "cylinder",)"
            R"( "parameters": {"sides": 4, "heightsegments": 2}}, {"id": "bone", "type": "bone"},)"
            R"({"id": "skinned", "type": "derived", "object": "cylinder", "modifiers": [{"type": "skin",)"
            R"( "node": "Cylinder", "skinInitTM": [[1, 0, 0], [0, 1, 0], [0, 0, 1], [0, 0, 0]], "bones": [)" +
                list + R"(], "weights": [)" + weights + R"(]}]}], "nodes": [{"name": "Cylinder", "object": "skinned"})" +
                nodes + "]}",
            "skinned-chain.json", scene);
    });
}
BENCHMARK(BM_ExportSkinnedChain)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
