// Unpacking costs in proportion to the archive: many pictures in one folder,
// many folders in one folder, deep chains of folders, and a file call below
// many folders, at N and 4N.
#include "base/FileSystem.h"
#include "warehouse/KmzUnpacker.h"
#include "warehouse/tests/ZipWriter.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
namespace Files = Orvane::Files;

namespace {

fs::path freshFolder(const char* what)
{
    std::string pattern = (fs::temp_directory_path() / (std::string(what) + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data()))
        std::abort();
    return pattern;
}

// Unpacks the archive of `pictures` pictures in `root` into a fresh folder each iteration, the
// folder removed outside the time; the archive and `root` go at the end.
void unpackEachIteration(benchmark::State& state, const fs::path& root, const fs::path& archive,
                         const UnpackLimits& limits, std::uint32_t pictures)
{
    int run = 0;
    for (auto _ : state) {
        const fs::path out = root / ("out" + std::to_string(run++));
        fs::create_directories(out);
        KmzUnpacker unpacker(limits);
        if (!unpacker.unpackKmz(archive.string(), out.string() + "/") || unpacker.getPictureFiles().size() != pictures)
            state.SkipWithError("the archive did not unpack whole");
        state.PauseTiming();
        fs::remove_all(out);
        state.ResumeTiming();
    }
    fs::remove_all(root);
}

// An archive of `count` one-byte pictures in one folder, unpacked whole.
void BM_UnpackPicturesInOneFolder(benchmark::State& state)
{
    const auto count = std::uint32_t(state.range(0));
    const fs::path root = freshFolder("unpack-bench");
    std::vector<ZipEntry> entries{{"models/model.dae", "<COLLADA/>"}};
    for (std::uint32_t i = 0; i < count; ++i)
        entries.push_back({"images/p" + std::to_string(i) + ".png", "x"});
    writeZip((root / "many.zip").string(), entries);
    UnpackLimits limits;
    // The entries and their two folders.
    limits.entryCount = count + 3;
    state.counters["entries"] = count;
    unpackEachIteration(state, root, root / "many.zip", limits, count);
}
BENCHMARK(BM_UnpackPicturesInOneFolder)->Arg(2500)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);

// An archive of `count` folders of one picture each, side by side in one
// folder: each new folder is a new name in a folder that keeps growing.
void BM_UnpackOnePicturePerFolder(benchmark::State& state)
{
    const auto count = std::uint32_t(state.range(0));
    const fs::path root = freshFolder("wide-bench");
    std::vector<ZipEntry> entries{{"models/model.dae", "<COLLADA/>"}};
    for (std::uint32_t i = 0; i < count; ++i)
        entries.push_back({"images/f" + std::to_string(i) + "/p.png", "x"});
    writeZip((root / "wide.zip").string(), entries);
    UnpackLimits limits;
    // The entries, a folder for each picture, and the two folders above them.
    limits.entryCount = 2 * count + 3;
    state.counters["folders"] = count;
    unpackEachIteration(state, root, root / "wide.zip", limits, count);
}
BENCHMARK(BM_UnpackOnePicturePerFolder)->Arg(10000)->Arg(40000)->Iterations(1)->Unit(benchmark::kMillisecond);

// Nine pictures, each at the end of a chain of `depth` folders of its own,
// unpacked and then removed with the folders the unpacking made.
void BM_UnpackFolderChains(benchmark::State& state)
{
    const auto depth = std::size_t(state.range(0));
    const fs::path root = freshFolder("chain-bench");
    std::vector<ZipEntry> entries{{"models/model.dae", "<COLLADA/>"}};
    for (int chain = 0; chain < 9; ++chain) {
        std::string name = "images/c" + std::to_string(chain) + "/";
        for (std::size_t level = 2; level < depth; ++level)
            name += "d/";
        entries.push_back({name + "x.png", "x"});
    }
    writeZip((root / "chains.zip").string(), entries);
    int run = 0;
    for (auto _ : state) {
        const fs::path out = root / ("out" + std::to_string(run++));
        fs::create_directories(out);
        KmzUnpacker unpacker;
        if (!unpacker.unpackKmz((root / "chains.zip").string(), out.string() + "/") ||
            unpacker.getPictureFiles().size() != 9)
            state.SkipWithError("the archive did not unpack whole");
        unpacker.removeWritten();
        if (!fs::is_empty(out))
            state.SkipWithError("the unpacked files were not removed");
    }
    state.counters["depth"] = double(depth);
    fs::remove_all(root);
}
BENCHMARK(BM_UnpackFolderChains)->Arg(250)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond);

// One file made, looked at and removed below `depth` folders (long names).
void BM_FileCallsBelowManyFolders(benchmark::State& state)
{
    const auto depth = int(state.range(0));
    const fs::path root = freshFolder("depth-bench");
    std::string folder = root.string();
    for (int i = 0; i < depth; ++i) {
        folder += "\\d";
        if (!Files::makeFolder(folder)) {
            state.SkipWithError("the folders could not be made");
            break;
        }
    }
    const std::string file = folder + "\\x.png";
    for (auto _ : state) {
        const bool made = bool(Files::openForWriting(file, Files::Create::NEW_ONLY));
        if (!made || Files::kindOf(file) != Files::Kind::REGULAR || !Files::removeFile(file))
            state.SkipWithError("the file calls failed");
    }
    state.counters["depth"] = depth;
    fs::remove_all(root);
}
BENCHMARK(BM_FileCallsBelowManyFolders)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
