/*
 * Checks the plugin module at three levels: linked into the test program, loaded as a built
 * library, and run inside host programs started as child processes. The linked tests go through
 * the entry points to a class descriptor, create an importer or exporter from it and compare what
 * it answers. They share process-wide state (instance handle, loader factory, the core interface's
 * log and progress events), so a test that swaps the handle or factory sets it back as its last
 * step. The host program tests share nothing but files in their folder and judge an export by exit
 * status, log and written documents.
 */
#include "plugin/ColladaExporterClassDesc.h"
#include "hostlink/Module.h"
#include "plugin/ColladaImporterClassDesc.h"
#include "plugin/ModuleExports.h"
#include "plugin/Plugin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <sstream>
#include <thread>
#include <vector>
#ifndef _WIN32
#include <dlfcn.h>
#endif

#include "base/StringUtils.h"
#include "exporter/COLLADAExporter.h"
#include "host/sdk/ImportInterface.h"
#include "host/sdk/Scene.h"
#include "hostlink/testing/ToldRecord.h"
#include "importer/LoaderInterfaces.h"
#include "plugin/tests/HostProgram.h"
#include "mathml/MathML.h"
#include "parser/collada14/Collada14ScopeMaps.h"
#include "parser/collada15/Collada15ScopeMaps.h"

#include <stdexcept>

namespace {

class PluginModule : public ::testing::Test {
protected:
    // gtest runs this once before the first test of the suite, not before each one. Whatever a
    // test changes in the module is therefore still changed when the next test starts.
    static void SetUpTestSuite() { Tavrin::initializeModule(); }
};

TEST_F(PluginModule, EntryPoints)
{
    EXPECT_EQ(LibNumberClasses(), 3);
    EXPECT_EQ(LibVersion(), 0x42682C00u);
    EXPECT_EQ(CanAutoDefer(), 0u);
    EXPECT_EQ(std::u16string(LibDescription()), u"Vellanor Version: 1.4.1");
    // The description stays at one place for the life of the module.
    EXPECT_EQ(LibDescription(), LibDescription());

    ClassDesc* first = LibClassDesc(0);
    ASSERT_NE(first, nullptr);
    // Asked twice, an index must give the same pointer, so a caller may keep a descriptor and
    // compare it by address.
    EXPECT_EQ(first, LibClassDesc(0));
    ClassDesc* second = LibClassDesc(1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second, LibClassDesc(1));
    EXPECT_NE(second, first);
    ClassDesc* third = LibClassDesc(2);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third, LibClassDesc(2));
    // Indices 0 to 2 are valid. 3 is the first past the end and -1 the first before the start, and
    // both must give null.
    for (int index : {3, -1})
        EXPECT_EQ(LibClassDesc(index), nullptr) << index;
}

TEST_F(PluginModule, ImporterDescriptor)
{
    // The importer sits at index 1 and the exporter at index 0. The import tests below fetch their
    // descriptor by this number, so reordering the descriptors breaks them too.
    ClassDesc* desc = LibClassDesc(1);
    ASSERT_NE(desc, nullptr);
    // Compares addresses: the entry point must hand out the module's own descriptor object, not an
    // equal copy.
    EXPECT_EQ(desc, Tavrin::getColladaImporterDesc());
    EXPECT_TRUE(desc->IsPublic());
    EXPECT_EQ(std::u16string(desc->ClassName()), u"VellanorImporter");
    EXPECT_EQ(std::u16string(desc->InternalName()), u"VellanorImporter");
    EXPECT_EQ(std::u16string(desc->Category()), u"Import");
    EXPECT_EQ(desc->SuperClassID(), SClass_ID(0xA10));
    EXPECT_EQ(desc->ClassID(), Class_ID(0x06cc0e3b, 0x28c77f86));
    EXPECT_EQ(desc->HInstance(), Tavrin::getModuleInstance());

    // static_cast checks nothing at run time, so this holds only while index 1 really creates a
    // SceneImport. The test owns what Create gives and deletes it through the unique_ptr.
    std::unique_ptr<SceneImport> importer(static_cast<SceneImport*>(desc->Create(FALSE)));
    std::unique_ptr<SceneImport> another(static_cast<SceneImport*>(desc->Create(TRUE)));
    ASSERT_NE(importer, nullptr);
    // Compares the two pointers: each call to Create makes a new object, whichever flag it is
    // given.
    EXPECT_NE(importer, another);
    EXPECT_EQ(importer->ExtCount(), 1);
    EXPECT_EQ(std::u16string(importer->Ext(0)), u"dae");
    // ExtCount is 1, so 3 is out of range, and the answer is still the one extension rather than
    // null or an empty string.
    EXPECT_EQ(std::u16string(importer->Ext(3)), u"dae");
    EXPECT_EQ(std::u16string(importer->LongDesc()), u"New COLLADA Document");
    EXPECT_EQ(std::u16string(importer->ShortDesc()), u"Vellanor");
    // Compared with the exporter instead of a literal, so importer and exporter cannot drift
    // apart. The temporary exporter lives until the end of the statement, after its text has been
    // copied into the string.
    EXPECT_EQ(std::u16string(importer->AuthorName()), std::u16string(Tavrin::COLLADAExporter().AuthorName()));
    EXPECT_EQ(std::u16string(importer->CopyrightMessage()),
              std::u16string(Tavrin::COLLADAExporter().CopyrightMessage()));
    EXPECT_EQ(std::u16string(importer->OtherMessage1()), u"");
    EXPECT_EQ(std::u16string(importer->OtherMessage2()), u"");
    EXPECT_EQ(importer->Version(), 505u);
    EXPECT_EQ(importer->ZoomExtents(), -1);
}

// A loader that throws while loading.
class ThrowingLoader : public Tavrin::ImportLoader {
public:
    // Nothing to keep: loadDocument throws before a handler could be of use.
    void registerExtraDataCallbackHandler(Morrask::IExtraDataCallbackHandler*) override {}
    bool loadDocument(const std::string& fileName, Daskel::IWriter*) override
    {
        // Stored before the throw, so the test can still see which name reached the loader.
        seen = fileName;
        throw std::runtime_error("broken");
    }
    // Static because the factory creates the loader inside DoImport and the test never holds the
    // object. The value outlives each import, so a test that relies on it has to set it or cause
    // it to be set first.
    static inline std::string seen;
};

TEST_F(PluginModule, ImportReportsAFileItCannotLoadInsideTheProgressDisplay)
{
    std::unique_ptr<SceneImport> importer(static_cast<SceneImport*>(LibClassDesc(1)->Create(FALSE)));
    StandIn::SceneImpInterface imp;
    Interface* core = GetCOREInterface();
    // One row per combination of loader and prompting. In each row exactly one of messages and
    // logEntries is 1: with prompts the failure is told in a box, with prompts suppressed it goes
    // to the log.
    struct Case {
        bool throws;
        BOOL suppressPrompts;
        int result;
        std::size_t messages;
        std::size_t logEntries;
    };
    // Lives across the whole loop, so its boxes add up from case to case and are counted from a
    // mark taken before each import.
    VellanorTesting::ToldRecord told;
    // The order matters: the two rows without a throw need the module's own loader and must run
    // before the factory is replaced, since the replacement stays until the end of the test.
    for (Case c : {Case{false, FALSE, 0, 1, 0}, Case{false, TRUE, 0, 0, 1}, Case{true, FALSE, 0, 1, 0},
                   Case{true, TRUE, 0, 0, 1}}) {
        if (c.throws)
            Tavrin::setImportLoaderFactory(
                [](Morrask::IErrorHandler*) { return std::make_unique<ThrowingLoader>(); });
        // Progress events are not cleared between imports. The mark makes the checks below look at
        // the two events this import adds: with 4 events before, they are numbers 4 and 5.
        const std::size_t events = core->ProgressEvents().size();
        const std::size_t boxes = told.boxes().size();
        // The log is emptied instead of marked, so its entry count below belongs to this import
        // alone.
        core->Log()->Clear();
        // A file that does not exist, with a name outside the code page: it
        // reaches the loader as the same characters.
        EXPECT_EQ(importer->DoImport(u"/nowhere/中.dae", &imp, core, c.suppressPrompts), c.result);
        // ASSERT, because the next lines index into the list and would read past its end if an
        // event were missing.
        ASSERT_EQ(core->ProgressEvents().size(), events + 2);
        EXPECT_EQ(core->ProgressEvents()[events].kind, Interface::ProgressEvent::Start);
        EXPECT_EQ(core->ProgressEvents()[events].title, u"COLLADA import...");
        // The End event is expected in the throwing cases too: an exception must not leave the
        // progress display open.
        EXPECT_EQ(core->ProgressEvents()[events + 1].kind, Interface::ProgressEvent::End);
        ASSERT_EQ(told.boxes().size(), boxes + c.messages);
        ASSERT_EQ(core->Log()->Entries().size(), c.logEntries);
        if (c.throws) {
            // The name arrives as UTF-8: U+4E2D becomes the three bytes E4 B8 AD.
            EXPECT_EQ(ThrowingLoader::seen, "/nowhere/\xE4\xB8\xAD.dae");
        }
        // One message naming the file as the user gave it, with the loader's reason
        // or what was thrown.
        const std::u16string text =
            c.suppressPrompts ? core->Log()->Entries()[0].text : told.boxes().back().text;
        if (c.throws) {
            // What follows the name is the exception's own text, here "broken" from the
            // runtime_error.
            EXPECT_EQ(text, u"Could not import /nowhere/中.dae: broken");
        } else {
            // With the real loader only the start of the message and the error's name are fixed.
            // The words between them may change without breaking the test.
            EXPECT_TRUE(text.starts_with(u"Could not import /nowhere/中.dae: ")) << Orvane::StringUtils::wideToUtf8(text);
            EXPECT_NE(text.find(u"ERROR_COULD_NOT_OPEN_FILE"), std::u16string::npos) << Orvane::StringUtils::wideToUtf8(text);
        }
        if (c.suppressPrompts) {
            EXPECT_EQ(core->Log()->Entries()[0].type, SYSLOG_ERROR);
        } else {
            EXPECT_EQ(told.boxes().back().caption, u"Vellanor");
        }
    }
    // Takes the test's factory away again. The compressed document test below needs the module's
    // own loader and would otherwise get this one.
    Tavrin::setImportLoaderFactory(nullptr);
}

TEST_F(PluginModule, ImportRefusesANameWithNoLosslessFormByName)
{
    std::unique_ptr<SceneImport> importer(static_cast<SceneImport*>(LibClassDesc(1)->Create(FALSE)));
    StandIn::SceneImpInterface imp;
    Interface* core = GetCOREInterface();
    // This loader serves as an alarm: were it reached, it would overwrite seen and the message
    // would end in "broken".
    Tavrin::setImportLoaderFactory([](Morrask::IErrorHandler*) { return std::make_unique<ThrowingLoader>(); });
    ThrowingLoader::seen = "never asked";
    VellanorTesting::ToldRecord told;
    for (BOOL suppressPrompts : {FALSE, TRUE}) {
        const std::size_t boxes = told.boxes().size();
        core->Log()->Clear();
        // 0xDC00 is the second half of a surrogate pair. Without a first half before it, it stands
        // for no character and has no valid UTF-8 form.
        const std::u16string name = std::u16string(u"/nowhere/x") + char16_t(0xDC00) + u".dae";
        EXPECT_EQ(importer->DoImport(name.c_str(), &imp, core, suppressPrompts), 0);
        const std::u16string text =
            suppressPrompts ? core->Log()->Entries().at(0).text : told.boxes().at(boxes).text;
        // The name appears twice in different forms. At the front it is the caller's string
        // unchanged, lone surrogate included; inside the reason the surrogate is shown as U+FFFD.
        EXPECT_EQ(text, u"Could not import " + name +
                            u": The file name \"/nowhere/x\uFFFD.dae\" cannot be converted without loss: it holds a "
                            u"lone surrogate.");
        // Suppressed prompts must add no box, and an interactive import exactly one.
        EXPECT_EQ(told.boxes().size(), boxes + (suppressPrompts ? 0 : 1));
    }
    // No loader was ever given another name.
    EXPECT_EQ(ThrowingLoader::seen, "never asked");
    Tavrin::setImportLoaderFactory(nullptr);
}

// Running out of memory inside the import is a failure told like the others.
class ExhaustedLoader : public Tavrin::ImportLoader {
public:
    void registerExtraDataCallbackHandler(Morrask::IExtraDataCallbackHandler*) override {}
    // Thrown directly, so the path for exhausted memory is tested without using any up.
    bool loadDocument(const std::string&, Daskel::IWriter*) override { throw std::bad_alloc(); }
};

TEST_F(PluginModule, ImportThatRunsOutOfMemoryFailsWithOneMessage)
{
    std::unique_ptr<SceneImport> importer(static_cast<SceneImport*>(LibClassDesc(1)->Create(FALSE)));
    StandIn::SceneImpInterface imp;
    Interface* core = GetCOREInterface();
    Tavrin::setImportLoaderFactory([](Morrask::IErrorHandler*) { return std::make_unique<ExhaustedLoader>(); });
    VellanorTesting::ToldRecord told;
    core->Log()->Clear();
    EXPECT_EQ(importer->DoImport(u"big.dae", &imp, core, TRUE), 0);
    EXPECT_TRUE(told.boxes().empty());
    ASSERT_EQ(core->Log()->Entries().size(), 1u);
    EXPECT_EQ(core->Log()->Entries()[0].type, SYSLOG_ERROR);
    // The wording of bad_alloc::what() differs between standard libraries, so this exact text has
    // to come from the module, unlike "broken" above, which is passed on from the exception.
    EXPECT_EQ(core->Log()->Entries()[0].text, u"Could not import big.dae: out of memory");
    Tavrin::setImportLoaderFactory(nullptr);
}

// A compressed document is refused by name, not unpacked: this one is 20 KB of 14 MB of
// empty nodes.
TEST_F(PluginModule, ImportRefusesACompressedDocumentNamingIt)
{
    std::unique_ptr<SceneImport> importer(static_cast<SceneImport*>(LibClassDesc(1)->Create(FALSE)));
    StandIn::SceneImpInterface imp;
    Interface* core = GetCOREInterface();
    // The scene is shared by the whole process. It is emptied here so that the child count at the
    // end speaks for this import only.
    CurrentScene().clear();
    core->Log()->Clear();
    const std::string document = std::string(VELLANOR_SOURCE_DIR) + "/importer/tests/data/two-million-nodes.dae.gz";
    // Makes sure the test data is still the small packed file. Unpacked it would be far over 30000
    // bytes, and the refusal below would not be what is tested.
    ASSERT_LT(std::filesystem::file_size(document), 30000u);
    const std::u16string name = Orvane::StringUtils::utf8ToWide(document);
    EXPECT_EQ(importer->DoImport(name.c_str(), &imp, core, TRUE), 0);
    ASSERT_EQ(core->Log()->Entries().size(), 1u);
    const std::u16string text = core->Log()->Entries()[0].text;
    // The front of the message repeats the path as it was passed in, forward slashes included.
    EXPECT_TRUE(text.starts_with(u"Could not import " + name + u": ")) << Orvane::StringUtils::wideToUtf8(text);
    // The reason names the file in its native form, with backslashes: "/data/a.dae.gz" is expected
    // there as "\data\a.dae.gz". The expected text is therefore built from a converted copy of the
    // path.
    std::string native = document;
    std::replace(native.begin(), native.end(), '/', '\\');
    EXPECT_NE(text.find(Orvane::StringUtils::utf8ToWide(native) + u": a compressed (gzip) document, which is not read"),
              std::u16string::npos)
        << Orvane::StringUtils::wideToUtf8(text);
    // Refusal must come before anything is added to the scene.
    EXPECT_EQ(CurrentScene().root()->NumberOfChildren(), 0);
}

TEST_F(PluginModule, ExporterDescriptor)
{
    ClassDesc* desc = LibClassDesc(0);
    ASSERT_NE(desc, nullptr);
    EXPECT_TRUE(desc->IsPublic());
    EXPECT_EQ(std::u16string(desc->ClassName()), u"VellanorExporter");
    EXPECT_EQ(std::u16string(desc->InternalName()), u"VellanorExporter");
    EXPECT_EQ(std::u16string(desc->Category()), u"Export");
    EXPECT_EQ(desc->SuperClassID(), SClass_ID(0xA20));
    EXPECT_EQ(desc->ClassID(), Class_ID(0x7d656d57, 0x6f963848));
    EXPECT_EQ(desc->HInstance(), Tavrin::getModuleInstance());

    std::unique_ptr<SceneExport> exporter(static_cast<SceneExport*>(desc->Create(FALSE)));
    ASSERT_NE(exporter, nullptr);
    EXPECT_EQ(exporter->ExtCount(), 1);
    EXPECT_EQ(std::u16string(exporter->Ext(0)), u"dae");
    // As with the importer, an index past ExtCount still gives the one extension.
    EXPECT_EQ(std::u16string(exporter->Ext(7)), u"dae");
    EXPECT_EQ(std::u16string(exporter->LongDesc()), u"New COLLADA Document");
    EXPECT_EQ(std::u16string(exporter->ShortDesc()), u"Vellanor");
    EXPECT_EQ(std::u16string(exporter->OtherMessage1()), u"");
    EXPECT_EQ(exporter->Version(), 505u);
    EXPECT_TRUE(exporter->SupportsOptions(0, 1));
}

TEST_F(PluginModule, LoadBuildsTheFormulaNamesAndTheScopeMaps)
{
    EXPECT_EQ(MathML::FUNCTION_NODE_SIN, "sin");
    EXPECT_EQ(MathML::MARKUP_MATH_END, "</math>");
    // The size alone would not show an entry left unfilled, so each map pointer is checked as
    // well, and a failure prints the scope flag of the entry concerned. The 1.5 table below is
    // held to the same count.
    ASSERT_EQ(scopeMapTable14().size(), 17u);
    for (const ScopeMapEntry& entry : scopeMapTable14())
        EXPECT_NE(entry.map, nullptr) << entry.scopeFlag;
    ASSERT_EQ(scopeMapTable15().size(), 17u);
    for (const ScopeMapEntry& entry : scopeMapTable15())
        EXPECT_NE(entry.map, nullptr) << entry.scopeFlag;
}

TEST_F(PluginModule, DllMainKeepsTheHandleOnAttachOnly)
{
    // The calls below overwrite the handle for the whole process, and the descriptor tests compare
    // HInstance() with it, so it is kept for the last line to restore.
    HINSTANCE saved = Tavrin::getModuleInstance();
    int marker = 0;
    // The address of a local serves as a handle that is not null and differs from the real one. It
    // is only compared here, never used as a module.
    HINSTANCE handle = reinterpret_cast<HINSTANCE>(&marker);
    EXPECT_EQ(DllMain(handle, DLL_PROCESS_ATTACH, nullptr), TRUE);
    EXPECT_EQ(Tavrin::getModuleInstance(), handle);
    // Null is passed on purpose: if detaching stored its argument as well, the handle would now be
    // null instead of the marker's address.
    EXPECT_EQ(DllMain(nullptr, DLL_PROCESS_DETACH, nullptr), TRUE);
    EXPECT_EQ(Tavrin::getModuleInstance(), handle);
    DllMain(saved, DLL_PROCESS_ATTACH, nullptr);
}

// The module as the host loads it: a DLL through Windows' loader there, a shared
// object here.
class LoadedModule {
public:
    // A failed load does not throw: it leaves mHandle null and the reason in mWhy. Callers have to
    // check loaded() before symbol(), because with glibc a null handle makes dlsym search the
    // running program, which has entry points of the same names linked in.
    explicit LoadedModule(const std::filesystem::path& file)
    {
#ifdef _WIN32
        // Windows' loader wants backslashes and a name it need not search for.
        const std::u16string name = std::filesystem::absolute(file).make_preferred().u16string();
        mHandle = LoadLibraryW(Orvane::Win::winText(name.c_str()));
        if (!mHandle)
            mWhy = "error " + std::to_string(GetLastError());
#else
        // RTLD_NOW resolves all functions at once, so one that is missing fails the load here and
        // not at its first call. RTLD_LOCAL keeps the library's names from serving other modules.
        mHandle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!mHandle)
            mWhy = dlerror();
#endif
    }
    // Function pointers taken from symbol(), and text inside the module that they return, must not
    // be used after this.
    ~LoadedModule()
    {
        if (!mHandle)
            return;
#ifdef _WIN32
        FreeLibrary(mHandle);
#else
        dlclose(mHandle);
#endif
    }
    // A copy would hold the same handle and release it a second time, so copying is ruled out.
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;

    bool loaded() const { return mHandle != nullptr; }
    const std::string& why() const { return mWhy; }
    // Gives null for a name the module does not export. The caller has to cast the result to the
    // exact signature, since nothing here can check it.
    void* symbol(const char* name) const
    {
#ifdef _WIN32
        return reinterpret_cast<void*>(GetProcAddress(mHandle, name));
#else
        return dlsym(mHandle, name);
#endif
    }

private:
#ifdef _WIN32
    HMODULE mHandle = nullptr;
#else
    void* mHandle = nullptr;
#endif
    std::string mWhy;
};

TEST(PluginLoadedModule, ExportsTheFiveEntryPoints)
{
    LoadedModule module(VELLANOR_PLUGIN_MODULE);
    ASSERT_TRUE(module.loaded()) << module.why();
    // Looked up by plain name, so the functions must be exported without C++ name decoration.
    for (const char* name : {"LibDescription", "LibNumberClasses", "LibClassDesc", "LibVersion", "CanAutoDefer"})
        EXPECT_NE(module.symbol(name), nullptr) << name;
    auto numberClasses = reinterpret_cast<int (*)()>(module.symbol("LibNumberClasses"));
    ASSERT_NE(numberClasses, nullptr);
    EXPECT_EQ(numberClasses(), 3);
    auto description = reinterpret_cast<const char16_t* (*)()>(module.symbol("LibDescription"));
    ASSERT_NE(description, nullptr);
    // The text belongs to the module. It is copied and compared here while module is still in
    // scope and the library loaded.
    EXPECT_EQ(std::u16string(description()), u"Vellanor Version: 1.4.1");
}

using PluginTest::HostProgram;

TEST_F(HostProgram, ExportsAShippedSceneAsAValidDocument)
{
    const std::filesystem::path scene = std::filesystem::path(VELLANOR_SOURCE_DIR) / "examples/hierarchy.json";
    ASSERT_EQ(run({"export", native(scene), "scene.dae", "--silent"}), 0) << read("host.log");
    std::string document = read("scene.dae");
    EXPECT_NE(document.find("<visual_scene id=\"MaxScene\">"), std::string::npos) << document;
    // "</COLLADA>" is 10 characters long, so the closing tag must be the very last thing written,
    // without even a line break after it. A document cut short fails here.
    EXPECT_EQ(document.substr(document.size() - 10), "</COLLADA>");
    std::string reports;
    EXPECT_TRUE(valid("scene.dae", reports)) << reports;
}

// Every shipped scene and the test scenes beside them, under the default
// options and under the options that change the visual scene's form, give a
// document the 1.4.1 schema accepts.
TEST_F(HostProgram, EveryExampleExportsAsAValidDocument)
{
    const std::filesystem::path schema = std::filesystem::path(VELLANOR_SCHEMA_DIR) / "collada-1.4.1.xsd";
    if (!std::filesystem::exists(schema))
        GTEST_SKIP() << "no schema folder at " << VELLANOR_SCHEMA_DIR;
    // A null ini means that no options file is written for the row, so its exports run on the
    // defaults.
    struct OptionRow {
        const char* name;
        const char* ini;
    };
    const OptionRow optionRows[] = {
        {"defaults", nullptr},
        {"baked", "[Vellanor]\r\nbakeMatrices=1\r\nexportUserdefinedProperties=1\r\nxrefs=1\r\n"},
    };
    std::vector<std::filesystem::path> scenes;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(VELLANOR_SOURCE_DIR) / "examples"))
        if (entry.path().extension() == ".json")
            scenes.push_back(entry.path());
    // Directory iteration has no fixed order. Sorting gives the same sequence of exports on each
    // machine.
    std::sort(scenes.begin(), scenes.end());
    // Guards against a wrong or empty folder, with which the loops below would pass without
    // exporting anything. New examples may be added freely.
    ASSERT_GE(scenes.size(), 6u);
    // Scenes shaped as users make them: morph channel names with blanks and markup.
    scenes.push_back(std::filesystem::path(VELLANOR_SOURCE_DIR) / "plugin/tests/data/morph-channel-names.json");

    // The files the scenes name on drive C, entry by entry: MinGW's runtime copies no
    // folder into one that is there.
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(VELLANOR_SOURCE_DIR) / "examples/drive-c"))
        std::filesystem::copy(entry.path(), mFolder / entry.path().filename(), std::filesystem::copy_options::recursive);

    for (const OptionRow& row : optionRows) {
        std::filesystem::path config = mFolder / row.name;
        std::filesystem::create_directories(config);
        if (row.ini) {
            // Binary, so that Windows does not turn each \r\n into \r\r\n. The bytes are compared
            // with row.ini after the exports.
            std::ofstream out(config / "Vellanor.ini", std::ios::binary);
            out << row.ini;
        }
        for (const std::filesystem::path& scene : scenes) {
            // The row's name keeps the two rounds apart: hierarchy.json gives
            // defaults-hierarchy.dae and baked-hierarchy.dae.
            std::string document = std::string(row.name) + "-" + scene.stem().string() + ".dae";
            SCOPED_TRACE(document);
            // Drive letters in the scenes (XRef folder, textures) stay inside the sandbox.
            ASSERT_EQ(run({"--plugcfg", nativeFolder(config), "export",
                           sceneOn(scene, mFolder), document, "--silent"},
                          mFolder),
                      0)
                << read("host.log");
            std::string text = read(document);
            EXPECT_EQ(text.substr(text.size() - 10), "</COLLADA>");
            std::string reports;
            EXPECT_TRUE(valid(document, reports, scene.stem().string())) << reports;
        }
        // The options file is only read by a silent export.
        if (row.ini) {
            EXPECT_EQ(read(std::string(row.name) + "/Vellanor.ini"), row.ini);
        }
    }
}

// Several host programs export to one target at once: each export succeeds
// on a temporary file of its own, and the target is one whole document.
TEST_F(HostProgram, ExportsToOneTargetAtOnceDoNotBreakEachOther)
{
    const std::filesystem::path scene = std::filesystem::path(VELLANOR_SOURCE_DIR) / "examples/skinned-cylinder.json";
    constexpr int EXPORTS = 8;
    std::vector<std::unique_ptr<VellanorTesting::ChildProcess>> exports;
    // All are started before the first is waited for, so that they overlap. Each has a log of its
    // own, host1.log to host8.log, because a shared one could not tell which export failed.
    for (int i = 1; i <= EXPORTS; ++i)
        exports.push_back(start({"export", native(scene), "same.dae", "--silent"}, "host" + std::to_string(i) + ".log"));
    for (int i = 1; i <= EXPORTS; ++i) {
        const std::string n = std::to_string(i);
        EXPECT_EQ(exports[std::size_t(i - 1)]->wait(), 0) << read("host" + n + ".log");
    }
    std::string reports;
    EXPECT_TRUE(valid("same.dae", reports)) << reports;
    // A temporary file that was not renamed or removed would still be here under its part name.
    for (const auto& entry : std::filesystem::directory_iterator(mFolder))
        EXPECT_EQ(entry.path().string().find(".vellanor-part"), std::string::npos) << entry.path();
}

// The user's road with a target another program holds open (a viewer may), the
// exported document or an XRef document: where the holder shares deleting, the export
// ends with exit status 0 and every document new; where it does not, with 1, the held
// document named, every old document byte for byte and no picture copy or part file.
TEST_F(HostProgram, AnExportWithXRefsReplacesEveryDocumentOrNoneWhereAnotherProgramHoldsOne)
{
    namespace fs = std::filesystem;
    const fs::path drive = mFolder / "drive";
    fs::copy(fs::path(VELLANOR_SOURCE_DIR) / "examples/drive-c", drive, fs::copy_options::recursive);
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // before a host reads it. The scene refers to two others, which makes one export write
    // main.dae, house.dae and shed.dae.
    std::ofstream(mFolder / "yard.json") << R"({"format": "vellanor-host-scene", "version": 1,
  "textures": [{"id": "wood", "type": "bitmap", "file": "C:\\maps\\wood.jpg", "mapChannel": 1},
               {"id": "bricks", "type": "bitmap", "file": "C:\\maps\\bricks.png", "mapChannel": 1}],
  "materials": [{"id": "woodMat", "type": "standard", "name": "Wood", "maps": {"diffuse": {"map": "wood"}}},
                {"id": "brickMat", "type": "standard", "name": "Bricks", "maps": {"diffuse": {"map": "bricks"}}}],
  "objects": [{"id": "box", "type": "primitive", "class": "box", "parameters": {"length": 2, "width": 1, "height": 1}}],
  "nodes": [{"name": "Fence", "object": "box", "material": "woodMat"}],
  "xrefScenes": [{"file": "C:\\scenes\\house.max", "nodes": [{"name": "Wall", "object": "box", "material": "brickMat"}]},
                 {"file": "C:\\scenes\\shed.max", "nodes": [{"name": "Roof", "object": "box"}]}]})";
    const std::string scene = sceneOn(mFolder / "yard.json", drive);
    fs::create_directories(mFolder / "plugcfg");
    std::ofstream(mFolder / "plugcfg/Vellanor.ini") << "xrefs=1\r\n";
    // In sorted order, since it is compared directly with the sorted list from filesInOut.
    const std::vector<std::string> old{"house.dae", "main.dae", "shed.dae"};
    const fs::path out = mFolder / "out";
    // Lists one level without descending, so a folder for pictures shows up as the single name
    // "images".
    const auto filesInOut = [&] {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(out))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    for (const char* held : {"main.dae", "shed.dae"}) {
        // The letters say what the holder lets others do: read, write, delete. Replacing a file
        // that is open needs the right to delete it, so success is expected with rwd, while r and
        // rw must both fail.
        for (const char* share : {"r", "rw", "rwd"}) {
            SCOPED_TRACE(std::string(held) + " held, sharing " + share);
            fs::remove_all(out);
            fs::create_directories(out);
            for (const std::string& name : old)
                std::ofstream(out / name) << "<old " << name << "/>";
            // Both signal files have to go before the next holder starts. An old ready would let
            // the export begin before the document is held, and an old go would tell the holder to
            // let go at once.
            fs::remove(mFolder / "ready");
            fs::remove(mFolder / "go");
            VellanorTesting::ChildProcess holder(
                VELLANOR_SHARE_PROBE, {"hold", native(out / held), share, native(mFolder / "ready"), native(mFolder / "go")},
                mFolder, mFolder / "holder.log");
            // Polls for at most 3000 times 10 ms, about 30 seconds, so a holder that fails to
            // start ends the test instead of hanging it.
            for (int i = 0; i < 3000 && !fs::exists(mFolder / "ready"); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            ASSERT_TRUE(fs::exists(mFolder / "ready")) << read("holder.log");
            const int status = run({"export", scene, native(out / "main.dae"), "--silent", "--plugcfg",
                                    nativeFolder(mFolder / "plugcfg")},
                                   drive);
            // Written once the export has ended, so the document stayed held throughout. Waiting
            // for the holder next makes sure the file is closed before the following round deletes
            // the folder.
            std::ofstream(mFolder / "go") << "";
            EXPECT_EQ(holder.wait(), 0);
            if (std::string(share) == "rwd") {
                EXPECT_EQ(status, 0) << read("host.log");
                EXPECT_EQ(filesInOut(), (std::vector<std::string>{"house.dae", "images", "main.dae", "shed.dae"}));
                // The old content was "<old main.dae/>" and the like, so finding "<COLLADA" proves
                // that the document was replaced.
                for (const std::string& name : old)
                    EXPECT_NE(readFile(out / name).find("<COLLADA"), std::string::npos) << name;
                continue;
            }
            EXPECT_EQ(status, 1) << read("host.log");
            // An XRef document is named by the path its referring document's URI gives.
            EXPECT_NE(read("host.log").find(std::string(held) +
                                            "\": another program holds it open. No document was replaced."),
                      std::string::npos)
                << read("host.log");
            // Equality with the old list also rules out an images folder and leftover part files,
            // which would be extra names.
            EXPECT_EQ(filesInOut(), old);
            for (const std::string& name : old)
                EXPECT_EQ(readFile(out / name), "<old " + name + "/>");
        }
    }
}

// Several exports of a textured scene to one target at once, trial after
// trial: each succeeds, none reports a failed copy, and the images folder
// holds one whole copy per picture, as after a single export.
TEST_F(HostProgram, TexturedExportsToOneTargetAtOnceShareTheirCopies)
{
    const std::filesystem::path drive = mFolder / "drive";
    std::filesystem::copy(std::filesystem::path(VELLANOR_SOURCE_DIR) / "examples/drive-c", drive,
                          std::filesystem::copy_options::recursive);
    const std::string scene =
        sceneOn(std::filesystem::path(VELLANOR_SOURCE_DIR) / "examples/standard-material.json", drive);
    std::filesystem::create_directories(mFolder / "single");
    // One export on its own provides the reference for the names and bytes of the copied pictures.
    ASSERT_EQ(run({"export", scene, native(mFolder / "single/scene.dae"), "--silent"}, drive), 0) << read("host.log");
    auto picturesIn = [](const std::filesystem::path& folder) {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> single = picturesIn(mFolder / "single/images");
    // With no pictures the comparisons below would hold without testing anything.
    ASSERT_FALSE(single.empty());
    constexpr int EXPORTS = 8;
    // Whether the exports collide depends on timing, so the round is repeated: 4 trials of 8 make
    // 32 exports.
    for (int trial = 0; trial < 4; ++trial) {
        SCOPED_TRACE(trial);
        // Starting without the folder makes the exports of each trial copy the pictures anew.
        std::filesystem::remove_all(mFolder / "same");
        std::filesystem::create_directories(mFolder / "same");
        std::vector<std::unique_ptr<VellanorTesting::ChildProcess>> exports;
        for (int i = 1; i <= EXPORTS; ++i)
            exports.push_back(start({"export", scene, native(mFolder / "same/scene.dae"), "--silent"},
                                    "host" + std::to_string(i) + ".log", drive));
        for (int i = 1; i <= EXPORTS; ++i) {
            const std::string n = std::to_string(i);
            EXPECT_EQ(exports[std::size_t(i - 1)]->wait(), 0) << read("host" + n + ".log");
            // Exit status 0 is not enough: the log is searched too, so that a copy error reported
            // beside a successful export is noticed.
            EXPECT_EQ(read("host" + n + ".log").find("[log error]"), std::string::npos) << read("host" + n + ".log");
        }
        EXPECT_EQ(picturesIn(mFolder / "same/images"), single);
        // Compares whole contents, so a picture cut short or mixed from two writers is found even
        // if its name is right.
        for (const std::string& picture : single)
            EXPECT_EQ(read("same/images/" + picture), read("single/images/" + picture)) << picture;
    }
}

// A scene whose textures are missing exports whole: each missing picture is a
// warning (on a line of its own, no blank line after it), and the export
// succeeds.
TEST_F(HostProgram, WarningsBesideASuccessfulExportAreNoFailure)
{
    const std::filesystem::path scene = std::filesystem::path(VELLANOR_SOURCE_DIR) / "examples/materials.json";
    // On Windows drive C is the machine's own: the scene names an empty folder instead.
    const std::string given = sceneOn(scene, mFolder / "empty");
    EXPECT_EQ(run({"export", given, "scene.dae", "--silent"}), 0) << read("host.log");
    std::string log = read("host.log");
#ifdef _WIN32
    // What Windows' runtime writes as a line ends so.
    for (std::size_t at = log.find("\r\n"); at != std::string::npos; at = log.find("\r\n", at))
        log.erase(at, 1);
#endif
    // The "\n[" at the end of the expected text requires the next log entry to start on the very
    // next line. The path begins with C: if sceneOn returned the scene's own path, otherwise with
    // the empty folder's.
    EXPECT_NE(log.find("[log warning] Image export problem: The source texture file doesn't exist! Filename = " +
                       (given == scene.string() ? std::string("C:") : native(mFolder / "empty")) +
                       "\\maps\\wood.jpg\n["),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("[log error]"), std::string::npos) << log;
    EXPECT_EQ(log.find("\n\n"), std::string::npos) << log;
    EXPECT_EQ(read("scene.dae").substr(read("scene.dae").size() - 10), "</COLLADA>");
}

}  // namespace
