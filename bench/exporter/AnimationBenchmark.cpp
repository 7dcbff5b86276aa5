// A sampled export of the animated example: with the options' stored
// default range (to the largest tick) it must cost what the scene's own
// range costs, as the samples stay within the scene's range.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "exporter/COLLADAExporter.h"
#include "exporter/ExportOptionsDialog.h"
#include "exporter/ExportSession.h"
#include "host/sdk/Interface.h"
#include "host/sdk/Scene.h"
#include "host/sdk/SceneFile.h"
#include "host/win/DialogScript.h"
#include "host/win/FileSystemMap.h"
#include "writer/Pelto.h"

namespace {

// Times exports of one scene with `options` as the whole text of the settings file; the setup
// before the loop is not timed.
void exportSampled(benchmark::State& state, const char* options)
{
    std::filesystem::path sandbox = std::filesystem::temp_directory_path() / "vellanor-exporter-bench";
    std::filesystem::create_directories(sandbox / "out");
    std::filesystem::create_directories(sandbox / "plugcfg");
    WinStandIn::setDriveRoot(sandbox.string());
    WinStandIn::setPrintMessageBoxes(false);
    Tavrin::initializeExporterConstants();
    Wendric::initWriterConstants();
    Tavrin::registerExportOptionsDialog(nullptr);

    Scene scene;
    loadSceneFile(std::string(VELLANOR_SOURCE_DIR) + "/examples/animation.json", scene);
    scene.pluginConfigDir = u"C:\\plugcfg\\";
    Scene& previous = GetCOREInterface()->GetScene();
    GetCOREInterface()->SetScene(scene);
    // The temporary stream closes at the end of this statement, so the options are written out
    // before the first export.
    std::ofstream(sandbox / "plugcfg/Vellanor.ini", std::ios::binary) << options;

    Tavrin::COLLADAExporter exporter;
    for (auto _ : state)
        benchmark::DoNotOptimize(exporter.DoExport(u"C:\\out\\sampled.dae", nullptr, GetCOREInterface(), TRUE, 0));
    // `scene` is destroyed on return, so the interface must get the former scene back first.
    GetCOREInterface()->SetScene(previous);
    std::filesystem::remove_all(sandbox);
}

void BM_SampledStoredDefaultRange(benchmark::State& state)
{
    // Neither animStart nor animEnd is given, which leaves the range to the defaults.
    exportSampled(state, "sampleAnim=1\r\n");
}
BENCHMARK(BM_SampledStoredDefaultRange)->Unit(benchmark::kMillisecond);

void BM_SampledSceneRange(benchmark::State& state)
{
    // The same sampling with the range spelled out, 0 to 3200, to compare the default range with.
    exportSampled(state, "sampleAnim=1\r\nanimStart=0\r\nanimEnd=3200\r\n");
}
BENCHMARK(BM_SampledSceneRange)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
