// Whatever is thrown inside a call from the host (memory that runs out, any
// other exception) is told once and answered as a failure, and the host goes
// on: the export, the import, the module's load and the host's own calls.
// Windows ends the process when an exception leaves a call into the module,
// so each of these fails without the barrier.
#include "plugin/tests/EntryBarrier.h"

#include "hostlink/Barrier.h"
#include "warehouse/GoogleWarehouse.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>

namespace {

using PluginTest::EntryBarrier;
using PluginTest::kFaults;
using PluginTest::name;
using Testing::AllocationFault;

TEST_F(EntryBarrier, AnExportThatBreaksOffIsToldOnceAndFails)
{
    checkExportBreaksOff(TRUE);
}

TEST_F(EntryBarrier, AnImportThatBreaksOffIsToldOnceAndFails)
{
    useScene("hierarchy.json");
    ASSERT_EQ(exportScene(TRUE), 1);
    const std::u16string document = this->document();
    CurrentScene().clear();
    const std::uint64_t before = Testing::allocationCount();
    ASSERT_EQ(importDocument(document), 1);
    const std::uint64_t allocations = Testing::allocationCount() - before;
    ASSERT_TRUE(told().empty());
    for (AllocationFault fault : kFaults)
        for (std::uint64_t at : {std::uint64_t(1), allocations / 4, allocations / 2, allocations * 3 / 4}) {
            SCOPED_TRACE(std::string(name(fault)) + " at allocation " + std::to_string(at) + " of " +
                         std::to_string(allocations));
            CurrentScene().clear();
            Testing::failAllocation(at, fault);
            EXPECT_EQ(importDocument(document), 0);
            EXPECT_TRUE(Testing::allocationFaultThrown());
            Testing::clearAllocationFaults();
            EXPECT_EQ(told(), std::vector<std::u16string>{u"[log] Could not import " + document + u": " +
                                                          std::u16string(fault == AllocationFault::BAD_ALLOC
                                                                             ? u"out of memory"
                                                                             : u"failed on purpose")});
            EXPECT_TRUE(progressEnded());
            CurrentScene().clear();
            EXPECT_EQ(importDocument(document), 1);
            EXPECT_TRUE(told().empty());
        }
}

// The module's five exports build its load-time tables on their first call,
// each in a process of its own here (the other tests build them first):
// whichever allocation fails, the export answers as a module that offers
// nothing, tells it in the host's log, and a later call finds the module
// whole.
struct ModuleExport {
    const char* name;
    std::function<bool(bool whole)> answers;
};
const ModuleExport kModuleExports[] = {
    {"LibNumberClasses", [](bool whole) { return LibNumberClasses() == (whole ? 3 : 0); }},
    {"LibClassDesc", [](bool whole) { return (LibClassDesc(0) != nullptr) == whole; }},
    {"LibDescription",
     [](bool whole) { return std::u16string(LibDescription()) == (whole ? u"Vellanor Version: 1.4.1" : u""); }},
    {"LibVersion", [](bool whole) { return LibVersion() == (whole ? 0x42682C00u : 0u); }},
    {"CanAutoDefer", [](bool) { return CanAutoDefer() == 0u; }},
};

void loadModuleWithFaults(const ModuleExport& e)
{
    std::string problems;
    auto expect = [&problems, &e](bool holds, const std::string& what) {
        if (!holds)
            problems += std::string(e.name) + " " + what + "\n";
    };
    // Each failed call leaves part of the tables built: the next one fails
    // further on, until none fails.
    std::uint64_t at = 1;
    for (;; ++at) {
        GetCOREInterface()->Log()->Clear();
        Testing::failAllocation(at);
        bool answered = false;
        try {
            answered = e.answers(false);
        } catch (...) {
            Testing::clearAllocationFaults();
            expect(false, "threw at allocation " + std::to_string(at));
            break;
        }
        const bool thrown = Testing::allocationFaultThrown();
        Testing::clearAllocationFaults();
        if (!thrown)
            break;
        expect(answered, "answered as a whole module at allocation " + std::to_string(at));
        const auto& log = GetCOREInterface()->Log()->Entries();
        expect(log.size() == 1 && log[0].text == u"Fatal Error: exception caught.",
               "told no failure, or more than one, at allocation " + std::to_string(at));
    }
    expect(at > 1, "made no allocation");
    GetCOREInterface()->Log()->Clear();
    expect(e.answers(true), "did not answer as a whole module once memory was back");
    expect(GetCOREInterface()->Log()->Entries().empty(), "told something of a whole module");
    std::fputs(problems.c_str(), stderr);
    std::_Exit(problems.empty() ? 0 : 1);
}

TEST(ModuleLoadBarrier, TheExportsAnswerAsAModuleThatOffersNothingWhenItsTablesCannotBeBuilt)
{
    // A process that starts again from the program's beginning: nothing built.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const ModuleExport& e : kModuleExports)
        EXPECT_EXIT(loadModuleWithFaults(e), ::testing::ExitedWithCode(0), "") << e.name;
}

// What the host asks of the module on its own: whichever allocation fails,
// nothing crosses into the host, the call answers as that call's failure
// (no object, no table, an aborted start, the text left as it was), and the
// host's log tells it once.
TEST_F(EntryBarrier, TheHostsOwnCallsAnswerFailureAndTellItInTheLog)
{
    struct Call {
        const char* name;
        const char16_t* caption;
        // Makes the call and answers whether it answered success.
        std::function<bool()> call;
    };
    auto created = [](ClassDesc* desc) {
        void* made = desc->Create(FALSE);
        if (!made)
            return false;
        // Each class is deleted as the host deletes it.
        if (desc == LibClassDesc(2))
            static_cast<GUP*>(made)->DeleteThis();
        else if (desc == LibClassDesc(0))
            delete static_cast<SceneExport*>(made);
        else
            delete static_cast<SceneImport*>(made);
        return true;
    };
    auto titled = [](void (Tavrin::GoogleWarehouseActionItem::*getter)(MSTR&)) {
        Tavrin::GoogleWarehouseActionItem item;
        MSTR text;
        (item.*getter)(text);
        return text.str() == u"Vedizo Vuzodeduz";
    };
    const Call calls[] = {
        {"the exporter's Create", u"Vellanor", [&] { return created(LibClassDesc(0)); }},
        {"the importer's Create", u"Vellanor", [&] { return created(LibClassDesc(1)); }},
        {"the utility's Create", u"Vedizo Vuzodeduz", [&] { return created(LibClassDesc(2)); }},
        {"the utility's action table", u"Vedizo Vuzodeduz",
         [] {
             std::unique_ptr<ActionTable> table(static_cast<ActionTable*>(LibClassDesc(2)->GetActionTable(0)));
             return table != nullptr;
         }},
        {"the utility's Start", u"Vedizo Vuzodeduz",
         [] {
             Tavrin::GoogleWarehouse utility;
             return utility.Start() == GUPRESULT_KEEP;
         }},
        {"GetButtonText", u"Vedizo Vuzodeduz", [&] { return titled(&Tavrin::GoogleWarehouseActionItem::GetButtonText); }},
        {"GetMenuText", u"Vedizo Vuzodeduz", [&] { return titled(&Tavrin::GoogleWarehouseActionItem::GetMenuText); }},
        {"GetDescriptionText", u"Vedizo Vuzodeduz",
         [&] { return titled(&Tavrin::GoogleWarehouseActionItem::GetDescriptionText); }},
        {"GetCategoryText", u"Vedizo Vuzodeduz",
         [&] { return titled(&Tavrin::GoogleWarehouseActionItem::GetCategoryText); }},
    };
    for (const Call& c : calls) {
        SCOPED_TRACE(c.name);
        const std::uint64_t before = Testing::allocationCount();
        ASSERT_TRUE(c.call());
        const std::uint64_t allocations = Testing::allocationCount() - before;
        ASSERT_TRUE(told().empty());
        ASSERT_GT(allocations, 0u);
        for (std::uint64_t at = 1; at <= allocations; ++at) {
            SCOPED_TRACE("allocation " + std::to_string(at) + " of " + std::to_string(allocations));
            bool answered = true;
            Testing::failAllocation(at);
            EXPECT_NO_THROW(answered = c.call());
            const bool thrown = Testing::allocationFaultThrown();
            Testing::clearAllocationFaults();
            if (!thrown)
                continue;
            EXPECT_FALSE(answered);
            const auto& log = GetCOREInterface()->Log()->Entries();
            ASSERT_EQ(log.size(), 1u);
            EXPECT_EQ(log[0].title, c.caption);
            EXPECT_EQ(told(), std::vector<std::u16string>{u"[log] Fatal Error: exception caught."});
            EXPECT_TRUE(c.call());
        }
        ASSERT_TRUE(told().empty());
    }
}

// Telling may fail too: the barrier then answers failure all the same.
TEST_F(EntryBarrier, TellingThatFailsTooNeverThrows)
{
    int answer = -1;
    Testing::failAllocationsFrom(1);
    answer = Tavrin::hostEntry(
        0, Tavrin::LastResort{GetCOREInterface(), TRUE}, []() -> int { throw std::bad_alloc(); },
        [](const std::exception_ptr& failure) {
            Tavrin::tellUser(GetCOREInterface(), TRUE, SYSLOG_ERROR, Tavrin::failureCause(failure));
        });
    Testing::clearAllocationFaults();
    EXPECT_EQ(answer, 0);
    // The host's log is the host's. On Windows the host SDK DLL allocates through a
    // runtime of its own, which the module's failing allocations leave alone: the
    // telling fails in the module and the last resort's line reaches the log. Here the
    // host's allocations fail as well and nothing is told.
#ifdef _WIN32
    EXPECT_EQ(told(), std::vector<std::u16string>{u"[log] Fatal Error: exception caught."});
#else
    EXPECT_EQ(told(), std::vector<std::u16string>{});
#endif
    // A callback outside any entry tells at once.
    EXPECT_EQ(Tavrin::callbackBarrier<int>(
                  -1, []() -> int { throw std::runtime_error("broken"); }, [] { return 7; }),
              7);
    EXPECT_EQ(told(), std::vector<std::u16string>{u"Vellanor: broken"});
}

}  // namespace
