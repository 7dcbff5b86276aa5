// Running out of memory inside an import: the import fails, tells why, and the host goes
// on. This program replaces the global allocation functions, so it stands alone.
#include "importer/ColladaImporter.h"

#include "host/sdk/ImportInterface.h"
#include "host/sdk/Interface.h"
#include "host/sdk/Scene.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

namespace {

// The allocator of this program, as a host that runs out of memory sees it: from a chosen
// allocation on, every request fails, until the import has given back half of what it
// held when the first one failed.
struct Budget {
    std::atomic<bool> armed{false};
    // Inside the host's own calls: the host's memory is not this test's to take.
    std::atomic<bool> paused{false};
    // Allocations still granted before memory runs out; negative: never runs out.
    std::atomic<int64_t> countdown{-1};
    std::atomic<bool> exhausted{false};
    // What the import holds (not the host's objects).
    std::atomic<int64_t> live{0};
    std::atomic<int64_t> liveWhenArmed{0};
    std::atomic<int64_t> recoverAt{0};
    std::atomic<uint64_t> granted{0};
    std::atomic<uint64_t> refused{0};
};

Budget budget;

bool counted()
{
    return budget.armed.load(std::memory_order_relaxed) && !budget.paused.load(std::memory_order_relaxed);
}

bool mayAllocate()
{
    if (!counted())
        return true;
    if (budget.exhausted.load(std::memory_order_relaxed)) {
        if (budget.live.load(std::memory_order_relaxed) > budget.recoverAt.load(std::memory_order_relaxed)) {
            ++budget.refused;
            return false;
        }
        budget.exhausted = false;
    }
    const int64_t left = budget.countdown.load(std::memory_order_relaxed);
    if (left == 0) {
        const int64_t held = budget.live.load(std::memory_order_relaxed) - budget.liveWhenArmed.load();
        budget.recoverAt = budget.liveWhenArmed.load() + held / 2;
        budget.exhausted = true;
        // Once per import.
        budget.countdown = -1;
        ++budget.refused;
        return false;
    }
    if (left > 0)
        budget.countdown = left - 1;
    ++budget.granted;
    return true;
}

// Each block carries its size and the offset of its start in front of what it hands out.
constexpr std::size_t HEADER = 16;
// Marks the blocks the import asked for (not the host's), which are what it gives back.
constexpr std::size_t IMPORT_BIT = std::size_t(1) << 63;

void* allocate(std::size_t size, std::size_t alignment)
{
    if (!mayAllocate())
        return nullptr;
    const bool ofTheImport = counted();
    const std::size_t header = alignment > HEADER ? alignment : HEADER;
    void* block = nullptr;
    if (alignment > HEADER) {
        const std::size_t total = (header + size + alignment - 1) / alignment * alignment;
        block = std::aligned_alloc(alignment, total);
    } else {
        block = std::malloc(header + size);
    }
    if (block == nullptr)
        return nullptr;
    auto* start = static_cast<unsigned char*>(block) + header;
    reinterpret_cast<std::size_t*>(start)[-1] = size;
    reinterpret_cast<std::size_t*>(start)[-2] = header | (ofTheImport ? IMPORT_BIT : 0);
    if (ofTheImport)
        budget.live += static_cast<int64_t>(size);
    return start;
}

void release(void* pointer) noexcept
{
    if (pointer == nullptr)
        return;
    auto* start = static_cast<unsigned char*>(pointer);
    const std::size_t size = reinterpret_cast<std::size_t*>(start)[-1];
    const std::size_t tagged = reinterpret_cast<std::size_t*>(start)[-2];
    const std::size_t header = tagged & ~IMPORT_BIT;
    if ((tagged & IMPORT_BIT) != 0)
        budget.live -= static_cast<int64_t>(size);
    std::free(start - header);
}

void* allocateOrThrow(std::size_t size, std::size_t alignment)
{
    void* pointer = allocate(size, alignment);
    if (pointer == nullptr)
        throw std::bad_alloc();
    return pointer;
}

}  // namespace

void* operator new(std::size_t size) { return allocateOrThrow(size, alignof(std::max_align_t)); }
void* operator new[](std::size_t size) { return allocateOrThrow(size, alignof(std::max_align_t)); }
void* operator new(std::size_t size, std::align_val_t a) { return allocateOrThrow(size, std::size_t(a)); }
void* operator new[](std::size_t size, std::align_val_t a) { return allocateOrThrow(size, std::size_t(a)); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size, alignof(std::max_align_t)); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return allocate(size, alignof(std::max_align_t));
}
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return allocate(size, std::size_t(a));
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return allocate(size, std::size_t(a));
}
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { release(p); }

namespace {

namespace fs = std::filesystem;

// The stand-in's scene objects are the host's: made whatever this test's allocator says.
template <typename F>
auto outsideBudget(F&& call)
{
    const bool paused = budget.paused.exchange(true);
    struct Resume {
        bool paused;
        ~Resume() { budget.paused = paused; }
    } resume{paused};
    return call();
}

class HostImpInterface : public StandIn::SceneImpInterface {
public:
    ImpNode* CreateNode() override { return outsideBudget([&] { return SceneImpInterface::CreateNode(); }); }
    GenCamera* CreateCameraObject(int type) override
    {
        return outsideBudget([&] { return SceneImpInterface::CreateCameraObject(type); });
    }
    GenLight* CreateLightObject(int type) override
    {
        return outsideBudget([&] { return SceneImpInterface::CreateLightObject(type); });
    }
    void* Create(SClass_ID sclass, Class_ID classId) override
    {
        return outsideBudget([&] { return SceneImpInterface::Create(sclass, classId); });
    }
    int AddNodeToScene(ImpNode* node) override
    {
        return outsideBudget([&] { return SceneImpInterface::AddNodeToScene(node); });
    }
};

struct Outcome {
    int result = -1;
    std::vector<std::u16string> log;
    uint64_t granted = 0;
    uint64_t refused = 0;
    // Out of memory left the import: the host would end.
    bool escaped = false;
};

// The document imported with prompts suppressed into an empty scene; memory runs out
// after `allowed` allocations (never when negative).
Outcome importWithin(const std::string& path, int64_t allowed)
{
    CurrentScene().clear();
    GetCOREInterface()->Log()->Clear();
    Outcome outcome;
    const std::u16string wide(path.begin(), path.end());
    {
        Tavrin::ColladaImporter importer;
        HostImpInterface importInterface;
        budget.granted = 0;
        budget.refused = 0;
        budget.exhausted = false;
        budget.countdown = allowed;
        budget.liveWhenArmed = budget.live.load();
        budget.armed = true;
        try {
            outcome.result = importer.DoImport(wide.c_str(), &importInterface, GetCOREInterface(), 1);
        } catch (const std::bad_alloc&) {
            outcome.escaped = true;
        }
        budget.armed = false;
    }
    outcome.granted = budget.granted;
    outcome.refused = budget.refused;
    for (const auto& entry : GetCOREInterface()->Log()->Entries())
        outcome.log.push_back(entry.text);
    CurrentScene().clear();
    GetCOREInterface()->Log()->Clear();
    return outcome;
}

// Nodes as rigs and scene tools write them: a chain of joints with sids, each with its
// transformation and a row of empty nodes beside the next joint.
std::string riggedDocument(int depth, int width)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                       "<COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" version=\"1.4.1\">\n"
                       "  <asset><created>2014-03-07T09:05:02Z</created><modified>2014-03-07T09:05:02Z</modified>"
                       "</asset>\n"
                       "  <library_visual_scenes>\n    <visual_scene id=\"scene\">\n";
    for (int i = 0; i < depth; ++i) {
        const std::string n = std::to_string(i);
        text += "<node id=\"j" + n + "\" sid=\"j" + n + "\" type=\"JOINT\"><translate sid=\"t\">0 1 0</translate>";
        for (int k = 0; k < width; ++k)
            text += "<node sid=\"e" + std::to_string(k) + "\"/>";
    }
    for (int i = 0; i < depth; ++i)
        text += "</node>";
    text += "\n    </visual_scene>\n  </library_visual_scenes>\n"
            "  <scene><instance_visual_scene url=\"#scene\"/></scene>\n</COLLADA>\n";
    return text;
}

fs::path writeDocument(const std::string& name, const std::string& text)
{
    const fs::path folder = fs::path(VELLANOR_BINARY_DIR) / "importer-out-of-memory";
    fs::create_directories(folder);
    const fs::path path = folder / name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

class OutOfMemory : public ::testing::TestWithParam<std::string> {};

// Memory runs out at points spread over the whole import, the load's deepest parts
// included: each time the import fails with the one message, and nothing ends the process.
TEST_P(OutOfMemory, AnImportThatRunsOutOfMemoryFailsAndTellsWhy)
{
    const std::string path = GetParam() == "rig"
                                 ? writeDocument("rig.dae", riggedDocument(30, 20)).string()
                                 : (fs::path(VELLANOR_SOURCE_DIR) / GetParam()).string();
    const Outcome whole = importWithin(path, -1);
    ASSERT_EQ(whole.result, 1);
    ASSERT_EQ(whole.refused, 0u);
    ASSERT_GT(whole.granted, 100u);
    const std::u16string widePath(path.begin(), path.end());
    const std::vector<std::u16string> told{u"Could not import " + widePath + u": out of memory"};
    const uint64_t steps = 97;
    for (uint64_t step = 1; step < steps; ++step) {
        const int64_t allowed = int64_t(whole.granted * step / steps);
        SCOPED_TRACE("memory runs out after " + std::to_string(allowed) + " of " + std::to_string(whole.granted) +
                     " allocations");
        const Outcome outcome = importWithin(path, allowed);
        ASSERT_GT(outcome.refused, 0u);
        EXPECT_FALSE(outcome.escaped);
        EXPECT_EQ(outcome.result, 0);
        EXPECT_EQ(outcome.log, told);
    }
    // The host goes on: the same document imports whole afterwards.
    EXPECT_EQ(importWithin(path, -1).result, 1);
}

INSTANTIATE_TEST_SUITE_P(Documents, OutOfMemory,
                         ::testing::Values(std::string("rig"), std::string("importer/tests/data/meshes.dae"),
                                           std::string("importer/tests/data/joint-chain-300-levels.dae"),
                                           std::string("loader/tests/data/every-library.dae"),
                                           std::string("loader/tests/data/every-library-15.dae"),
                                           std::string("loader/tests/data/kinematics-15.dae"),
                                           std::string("loader/tests/data/formulas-15.dae")),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = fs::path(info.param).stem().string();
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

}  // namespace
