// Running out of memory inside an import: the import fails, tells why, and the host goes
// on. This program replaces the global allocation functions, so it stands alone.
#include "importer/ColladaImporter.h"

#include "host/sdk/ImportInterface.h"
#include "host/sdk/Interface.h"
#include "host/sdk/Scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#ifdef _WIN32
#include <malloc.h>
#endif

namespace {

// The allocator of this program, as a host that runs out of memory sees it: from a chosen
// allocation on, every request fails, until the import gives back some of what it held
// when the first one failed: all but a sixteenth while the host's scene holds nothing of
// the import yet (the load is then all there is to give back), else anything.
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
    // What may stay held: 1/keptShare of what was held at the failure; with 0, memory
    // comes back as soon as the import gives any back.
    std::atomic<int64_t> keptShare{0};
    // Allocations granted before the first call that builds in the host's scene.
    std::atomic<uint64_t> grantedBeforeTheScene{0};
    std::atomic<bool> sceneTouched{false};
    std::atomic<uint64_t> granted{0};
    std::atomic<uint64_t> refused{0};
};

Budget budget;

bool counted()
{
    return budget.armed.load(std::memory_order_relaxed) && !budget.paused.load(std::memory_order_relaxed);
}

// `throwing`: the form that answers failure with an exception; the others answer null,
// which their callers are written to meet (a sort falls back to less room), so memory
// runs out at the chosen point only for the throwing forms.
bool mayAllocate(bool throwing)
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
    if (left == 0 && throwing) {
        const int64_t held = budget.live.load(std::memory_order_relaxed) - budget.liveWhenArmed.load();
        const int64_t share = budget.keptShare.load();
        budget.recoverAt = budget.liveWhenArmed.load() + (share > 0 ? held / share : held - 1);
        budget.exhausted = true;
        // Once per import.
        budget.countdown = -1;
        ++budget.refused;
        return false;
    }
    if (left > 0 && throwing)
        budget.countdown = left - 1;
    if (throwing)
        ++budget.granted;
    return true;
}

#ifdef _WIN32
// The host SDK is a DLL with a C++ runtime of its own, and blocks pass both ways between
// it and this program (the host's heap operators are inline), so every block of the plain
// forms is one that the runtime's free takes back: the block itself is handed out, its
// size and mark behind what was asked for. A block of the DLL has no mark and is only
// freed. Over-aligned blocks (never the host's) carry their size in front.
constexpr std::uint64_t MARK = 0x5eb1c0ffee0dd5a1u;
constexpr std::uint64_t IMPORT_BIT = std::uint64_t(1) << 63;
constexpr std::size_t TRAILER = 16;

void* allocate(std::size_t size, std::size_t alignment, bool throwing = false)
{
    if (!mayAllocate(throwing))
        return nullptr;
    const bool ofTheImport = counted();
    const std::uint64_t tag = std::uint64_t(size) | (ofTheImport ? IMPORT_BIT : 0);
    void* pointer = nullptr;
    if (alignment > alignof(std::max_align_t)) {
        auto* block = static_cast<unsigned char*>(_aligned_malloc(alignment + size, alignment));
        if (block == nullptr)
            return nullptr;
        pointer = block + alignment;
        static_cast<std::uint64_t*>(pointer)[-1] = tag;
    } else {
        pointer = std::malloc(size + TRAILER);
        if (pointer == nullptr)
            return nullptr;
        auto* trailer = reinterpret_cast<std::uint64_t*>(static_cast<unsigned char*>(pointer) + _msize(pointer) - TRAILER);
        trailer[0] = MARK;
        trailer[1] = tag;
    }
    if (ofTheImport)
        budget.live += static_cast<int64_t>(size);
    return pointer;
}

void given(std::uint64_t tag)
{
    if ((tag & IMPORT_BIT) != 0)
        budget.live -= static_cast<int64_t>(tag & ~IMPORT_BIT);
}

void release(void* pointer, std::size_t alignment = alignof(std::max_align_t)) noexcept
{
    if (pointer == nullptr)
        return;
    if (alignment > alignof(std::max_align_t)) {
        given(static_cast<std::uint64_t*>(pointer)[-1]);
        _aligned_free(static_cast<unsigned char*>(pointer) - alignment);
        return;
    }
    const std::size_t total = _msize(pointer);
    if (total >= TRAILER) {
        auto* trailer = reinterpret_cast<std::uint64_t*>(static_cast<unsigned char*>(pointer) + total - TRAILER);
        if (trailer[0] == MARK) {
            trailer[0] = 0;
            given(trailer[1]);
        }
    }
    std::free(pointer);
}
#else
// Each block carries its size and the offset of its start in front of what it hands out.
constexpr std::size_t HEADER = 16;
// Marks the blocks the import asked for (not the host's), which are what it gives back.
constexpr std::size_t IMPORT_BIT = std::size_t(1) << 63;

void* allocate(std::size_t size, std::size_t alignment, bool throwing = false)
{
    if (!mayAllocate(throwing))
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

void release(void* pointer, std::size_t = 0) noexcept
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
#endif

void* allocateOrThrow(std::size_t size, std::size_t alignment)
{
    void* pointer = allocate(size, alignment, true);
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
void operator delete(void* p, std::align_val_t a) noexcept { release(p, std::size_t(a)); }
void operator delete[](void* p, std::align_val_t a) noexcept { release(p, std::size_t(a)); }
void operator delete(void* p, std::size_t, std::align_val_t a) noexcept { release(p, std::size_t(a)); }
void operator delete[](void* p, std::size_t, std::align_val_t a) noexcept { release(p, std::size_t(a)); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete(void* p, std::align_val_t a, const std::nothrow_t&) noexcept { release(p, std::size_t(a)); }
void operator delete[](void* p, std::align_val_t a, const std::nothrow_t&) noexcept { release(p, std::size_t(a)); }

// What running out of memory still leaks (nothing ends, nothing is freed twice): the
// parser context when the failure unwinds through the XML library's own frames, and a
// formula operator node whose operands did not all fit in it.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libxml2.so\n"
           "leak:MathFormulaLoader::createArithmeticNode\n"
           "leak:MathFormulaLoader::createLogicNode\n"
           "leak:MathFormulaLoader::createFunctionNode\n"
           "leak:MathFormulaLoader::endCn\n";
}

namespace {

namespace fs = std::filesystem;

// The stand-in's scene objects are the host's: made whatever this test's allocator says.
template <typename F>
auto outsideBudget(F&& call)
{
    if (!budget.sceneTouched.exchange(true))
        budget.grantedBeforeTheScene = budget.granted.load();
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
    uint64_t grantedBeforeTheScene = 0;
    // Out of memory left the import: the host would end.
    bool escaped = false;
};

// The document imported with prompts suppressed into an empty scene; memory runs out
// after `allowed` allocations (never when negative).
Outcome importWithin(const std::string& path, int64_t allowed, int64_t keptShare = 0)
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
        budget.keptShare = keptShare;
        budget.sceneTouched = false;
        budget.grantedBeforeTheScene = 0;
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
    outcome.grantedBeforeTheScene = budget.sceneTouched ? budget.grantedBeforeTheScene.load() : budget.granted.load();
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

// A kinematics model as robot tools write one: a chain of links, each attached to the
// next through a joint, with formulas beside them.
std::string armDocument(int depth)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                       "<COLLADA xmlns=\"http://www.collada.org/2008/03/COLLADASchema\" version=\"1.5.0\">\n"
                       "  <asset><created>2026-01-01T00:00:00Z</created><modified>2026-01-01T00:00:00Z</modified>"
                       "</asset>\n"
                       "  <library_kinematics_models>\n    <kinematics_model id=\"arm\">\n      <technique_common>\n";
    for (int i = 0; i < depth; ++i)
        text += "<joint sid=\"k" + std::to_string(i) + "\"><revolute sid=\"r\"><axis>0 0 1</axis></revolute></joint>";
    text += "<link sid=\"base\"><translate sid=\"t\">1 2 3</translate>";
    for (int i = 0; i < depth; ++i) {
        const std::string n = std::to_string(i);
        text += "<attachment_full joint=\"arm/k" + n + "\"><rotate>0 0 1 90</rotate><link sid=\"l" + n +
                "\"><translate>0 0 1</translate>";
    }
    for (int i = 0; i < depth; ++i)
        text += "</link></attachment_full>";
    text += "</link>";
    for (int i = 0; i < depth; ++i) {
        const std::string n = std::to_string(i);
        text += "<formula id=\"f" + n + "\" sid=\"f" + n + "\"><target><param>h</param></target><technique_common>"
                "<math xmlns=\"http://www.w3.org/1998/Math/MathML\"><apply><times/><cn>2</cn><apply><sin/><ci>t</ci>"
                "</apply></apply></math></technique_common></formula>";
    }
    text += "\n      </technique_common>\n    </kinematics_model>\n  </library_kinematics_models>\n</COLLADA>\n";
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

// What the C++ runtime allocates in its own compiled code (an error's copy of its
// message here) comes to this program's allocator too: the sweep reaches the runtime's
// allocations, wherever the runtime lives.
TEST(OutOfMemoryAllocator, SeesTheRuntimesOwnAllocations)
{
    const std::string message(200, 'm');
    budget.exhausted = false;
    budget.liveWhenArmed = budget.live.load();
    budget.countdown = 0;
    budget.armed = true;
    bool refused = false;
    try {
        const std::runtime_error error(message);
    } catch (const std::bad_alloc&) {
        refused = true;
    }
    budget.armed = false;
    budget.countdown = -1;
    budget.exhausted = false;
    EXPECT_TRUE(refused);
}

class OutOfMemory : public ::testing::TestWithParam<std::string> {};

// Memory runs out at points spread over the whole import, the load's deepest parts
// included: each time the import fails with the one message, and nothing ends the process.
TEST_P(OutOfMemory, AnImportThatRunsOutOfMemoryFailsAndTellsWhy)
{
    const std::string path = GetParam() == "rig"   ? writeDocument("rig.dae", riggedDocument(30, 20)).string()
                             : GetParam() == "arm" ? writeDocument("arm.dae", armDocument(30)).string()
                                                   : (fs::path(VELLANOR_SOURCE_DIR) / GetParam()).string();
    const Outcome whole = importWithin(path, -1);
    ASSERT_EQ(whole.result, 1);
    ASSERT_EQ(whole.refused, 0u);
    ASSERT_GT(whole.granted, 100u);
    const std::u16string widePath(path.begin(), path.end());
    const std::u16string told = u"Could not import " + widePath + u": out of memory";
    // Points spread over the import. The first allocations are the host's own, for its
    // progress bar, before the import begins: memory runs out after them.
    const uint64_t steps = 997;
    const uint64_t hosts = 32;
    for (uint64_t step = 0; step < steps; ++step) {
        const int64_t allowed = int64_t(hosts + (whole.granted - hosts) * step / steps);
        SCOPED_TRACE("memory runs out after " + std::to_string(allowed) + " of " + std::to_string(whole.granted) +
                     " allocations");
        const bool beforeTheScene = uint64_t(allowed) < whole.grantedBeforeTheScene;
        const Outcome outcome = importWithin(path, allowed, beforeTheScene ? 16 : 0);
        EXPECT_FALSE(outcome.escaped);
        // Some counts vary from one import to the next (tables hashed by address), and
        // where the refusal met code that does with less (formulas taken apart the
        // recursive way) the import completes.
        if (outcome.result == 1) {
            EXPECT_EQ(outcome.log, whole.log);
            continue;
        }
        EXPECT_EQ(outcome.result, 0);
        // Told last; before it only what the whole import tells too (warnings of the part
        // made before memory ran out).
        ASSERT_FALSE(outcome.log.empty());
        EXPECT_EQ(outcome.log.back(), told);
        for (std::size_t i = 0; i + 1 < outcome.log.size(); ++i)
            EXPECT_NE(std::find(whole.log.begin(), whole.log.end(), outcome.log[i]), whole.log.end());
    }
    // The host goes on: the same document imports whole afterwards.
    EXPECT_EQ(importWithin(path, -1).result, 1);
}

INSTANTIATE_TEST_SUITE_P(Documents, OutOfMemory,
                         ::testing::Values(std::string("rig"), std::string("arm"), std::string("importer/tests/data/meshes.dae"),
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
