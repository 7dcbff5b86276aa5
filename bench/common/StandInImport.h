// A benchmark's timed loop of whole imports of one document into the stand-in host's scene,
// each into an empty scene and log; the scene is cleared outside the time.
#pragma once

#include "importer/DocumentImporter.h"

#include "host/sdk/ImportInterface.h"
#include "host/sdk/Interface.h"
#include "host/sdk/Scene.h"

#include <benchmark/benchmark.h>

#include <string>

namespace Bench {

inline void importEachIteration(benchmark::State& state, const std::string& path)
{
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
}

}  // namespace Bench
