#include "exporter/COLLADAExporter.h"

#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <sys/resource.h>

#include "exporter/tests/ExportFixture.h"

namespace {

using ExportTest::readFile;
using ExportTest::validatesAgainstSchema;
using ExportTest::writeFile;
using WinStandIn::DialogAction;

const char* const OLD_DOCUMENT = "<old document/>";

class ExportRoad : public ExportTest::ExportFixture {
protected:
    void SetUp() override
    {
        ExportFixture::SetUp();
        initWriter();
    }
    int exportTo(const std::u16string& path, bool suppressPrompts, DWORD options = 0)
    {
        return mExporter.DoExport(path.c_str(), nullptr, core(), suppressPrompts ? TRUE : FALSE, options);
    }
    std::vector<std::filesystem::path> filesIn(const std::filesystem::path& folder)
    {
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            files.push_back(entry.path().filename());
        return files;
    }
    DialogAction action(DialogAction::Kind kind, int id = -1, int value = 0)
    {
        DialogAction a;
        a.kind = kind;
        a.id = id;
        a.value = value;
        return a;
    }

    Tavrin::COLLADAExporter mExporter;
};

TEST_F(ExportRoad, EmptySceneDocument)
{
    EXPECT_EQ(exportTo(u"C:\\out\\empty.dae", true), 1);
    std::filesystem::path document = mSandbox / "out/empty.dae";
    EXPECT_EQ(readFile(document), ExportTest::golden("empty-scene.dae"));
    EXPECT_TRUE(WinStandIn::messageBoxes().empty());
    // Only the document is left in the folder.
    EXPECT_EQ(filesIn(mSandbox / "out"), std::vector<std::filesystem::path>{"empty.dae"});
    std::string output;
    EXPECT_TRUE(validatesAgainstSchema(document, output)) << output;
    // The progress display is opened and closed around the export.
    const auto& progress = core()->ProgressEvents();
    ASSERT_GE(progress.size(), 2u);
    EXPECT_EQ(progress[progress.size() - 2].title, u"COLLADA export...");
    EXPECT_EQ(progress.back().kind, Interface::ProgressEvent::End);
}

TEST_F(ExportRoad, AuthorFallsBackToUserAndSourceDataNamesTheScene)
{
    setenv("USERNAME", "", 1);
    setenv("USER", "fallback", 1);
    scene().filePath = u"C:\\scenes\\room.max";
    scene().unitType = UNITS_CENTIMETERS;
    scene().ambient = Point3(0.1f, 0.2f, 0.3f);
    exportTo(u"C:\\out\\author.dae", true);
    std::string document = readFile(mSandbox / "out/author.dae");
    EXPECT_NE(document.find("<author>fallback</author>"), std::string::npos) << document;
    EXPECT_NE(document.find("<source_data>file:///C:/scenes/room.max</source_data>"), std::string::npos) << document;
    EXPECT_NE(document.find("<unit name=\"centimeter\" meter=\"0.01\"/>"), std::string::npos) << document;
    EXPECT_NE(document.find("<color>0.1 0.2 0.3</color>"), std::string::npos) << document;

    unsetenv("USERNAME");
    unsetenv("USER");
    exportTo(u"C:\\out\\nobody.dae", true);
    EXPECT_EQ(readFile(mSandbox / "out/nobody.dae").find("<author>"), std::string::npos);
}

TEST_F(ExportRoad, CancelLeavesTheTargetAndTheOptionsFileAlone)
{
    writeFile(mSandbox / "out/scene.dae", OLD_DOCUMENT);
    WinStandIn::setDialogScript({action(DialogAction::Kind::Check, Tavrin::IDC_BAKE_MATRICES),
                                 action(DialogAction::Kind::Cancel)});
    EXPECT_EQ(exportTo(u"C:\\out\\scene.dae", false), 1);
    ASSERT_TRUE(WinStandIn::lastDialog().has_value());
    EXPECT_EQ(WinStandIn::lastDialog()->resourceId, 101);
    EXPECT_EQ(WinStandIn::lastDialog()->result, 0);
    EXPECT_EQ(readFile(mSandbox / "out/scene.dae"), OLD_DOCUMENT);
    EXPECT_EQ(filesIn(mSandbox / "out"), std::vector<std::filesystem::path>{"scene.dae"});
    EXPECT_TRUE(filesIn(mSandbox / "plugcfg").empty());
    EXPECT_TRUE(WinStandIn::messageBoxes().empty());
}

TEST_F(ExportRoad, OkWritesTheOptionsFileAndReadingItBackRestoresEveryOption)
{
    scene().animRange = Interval(160, 3200);
    WinStandIn::setDialogScript({
        action(DialogAction::Kind::Uncheck, Tavrin::IDC_NORMALS),
        action(DialogAction::Kind::Check, Tavrin::IDC_XREFS),
        action(DialogAction::Kind::Check, Tavrin::IDC_TANGENTS),
        action(DialogAction::Kind::Check, Tavrin::IDC_BAKE_MATRICES),
        action(DialogAction::Kind::Check, Tavrin::IDC_RELATIVE_PATHS),
        action(DialogAction::Kind::Uncheck, Tavrin::IDC_COPY_IMAGES),
        action(DialogAction::Kind::Check, Tavrin::IDC_USER_PROPERTIES),
        action(DialogAction::Kind::Click, Tavrin::IDC_SAMPLE_ANIMATION),
        action(DialogAction::Kind::Set, Tavrin::IDC_START_SPINNER, 320),
        action(DialogAction::Kind::Set, Tavrin::IDC_END_SPINNER, 9999),
        action(DialogAction::Kind::Ok),
    });
    EXPECT_EQ(exportTo(u"C:\\out\\scene.dae", false), 1);
    ASSERT_TRUE(WinStandIn::lastDialog().has_value());
    EXPECT_TRUE(WinStandIn::lastDialog()->problems.empty());
    const char* const expected =
        "[Vellanor]\r\n"
        "normals=0\r\n"
        "triangulate=1\r\n"
        "xrefs=1\r\n"
        "tangents=1\r\n"
        "animations=1\r\n"
        "sampleAnim=1\r\n"
        "createClip=0\r\n"
        "bakeMatrices=1\r\n"
        "relativePaths=1\r\n"
        "checkIfAnimationIsAnimated=0\r\n"
        "animStart=320\r\n"
        "animEnd=3200\r\n"
        "copyImages=0\r\n"
        "exportUserdefinedProperties=1\r\n";
    EXPECT_EQ(readFile(mSandbox / "plugcfg/Vellanor.ini"), expected);

    Tavrin::ExportOptions options(core());
    options.loadIni();
    EXPECT_EQ(options.iniText(), expected);
    EXPECT_EQ(options.animationStart(), 320);
    EXPECT_EQ(options.animationEnd(), 3200);
    EXPECT_TRUE(options.sampleAnimation());
    EXPECT_FALSE(options.exportNormals());
}

TEST_F(ExportRoad, DialogEnableRules)
{
    scene().animRange = Interval(0, 1600);
    writeFile(mSandbox / "plugcfg/Vellanor.ini", "animations=0\r\nsampleAnim=1\r\nanimStart=-50\r\nanimEnd=99999\r\n");
    WinStandIn::setDialogScript({action(DialogAction::Kind::Cancel)});
    exportTo(u"C:\\out\\scene.dae", false);
    auto state = [](int id) {
        for (const WinStandIn::ControlState& control : WinStandIn::lastDialog()->controls)
            if (control.id == id)
                return control;
        ADD_FAILURE() << "no control " << id;
        return WinStandIn::ControlState{};
    };
    ASSERT_TRUE(WinStandIn::lastDialog().has_value());
    // Animation export off: sampling, clip, spinners and labels are all disabled.
    for (int id : {Tavrin::IDC_SAMPLE_ANIMATION, Tavrin::IDC_CREATE_CLIP, Tavrin::IDC_START_SPINNER,
                   Tavrin::IDC_END_SPINNER, Tavrin::IDC_START_LABEL, Tavrin::IDC_END_LABEL})
        EXPECT_FALSE(state(id).enabled) << id;
    // The stored range is clamped into the scene's.
    EXPECT_EQ(state(Tavrin::IDC_START_SPINNER).intValue, 0);
    EXPECT_EQ(state(Tavrin::IDC_END_SPINNER).intValue, 1600);

    // Enabling the export enables sampling again, and the spinners because sampling is ticked.
    WinStandIn::setDialogScript({action(DialogAction::Kind::Click, Tavrin::IDC_ENABLE_ANIMATION),
                                 action(DialogAction::Kind::Cancel)});
    exportTo(u"C:\\out\\scene.dae", false);
    for (int id : {Tavrin::IDC_SAMPLE_ANIMATION, Tavrin::IDC_CREATE_CLIP, Tavrin::IDC_START_SPINNER,
                   Tavrin::IDC_END_SPINNER, Tavrin::IDC_START_LABEL, Tavrin::IDC_END_LABEL})
        EXPECT_TRUE(state(id).enabled) << id;

    // Unticking sampling disables the spinners only.
    WinStandIn::setDialogScript({action(DialogAction::Kind::Click, Tavrin::IDC_ENABLE_ANIMATION),
                                 action(DialogAction::Kind::Click, Tavrin::IDC_SAMPLE_ANIMATION),
                                 action(DialogAction::Kind::Cancel)});
    exportTo(u"C:\\out\\scene.dae", false);
    EXPECT_TRUE(state(Tavrin::IDC_SAMPLE_ANIMATION).enabled);
    EXPECT_FALSE(state(Tavrin::IDC_START_SPINNER).enabled);
    EXPECT_FALSE(state(Tavrin::IDC_END_LABEL).enabled);

    // OK without sampling stores the scene's range whatever the spinners hold.
    WinStandIn::setDialogScript({action(DialogAction::Kind::Click, Tavrin::IDC_ENABLE_ANIMATION),
                                 action(DialogAction::Kind::Click, Tavrin::IDC_SAMPLE_ANIMATION),
                                 action(DialogAction::Kind::Ok)});
    exportTo(u"C:\\out\\scene.dae", false);
    Tavrin::ExportOptions options(core());
    options.loadIni();
    EXPECT_EQ(options.animationStart(), 0);
    EXPECT_EQ(options.animationEnd(), 1600);
    EXPECT_FALSE(options.sampleAnimation());
}

// A node moving from x = 0 at tick 0 to x = 10 at tick 3200: its exported
// translation shows the time the transforms were taken at.
class ExportRoadRange : public ExportRoad {
protected:
    void SetUp() override
    {
        ExportRoad::SetUp();
        INode* mover = scene().createNode(u"mover");
        auto* position = static_cast<LinearPoint3Control*>(CreateKeyController(Class_ID(0x2002, 0)));
        scene().adopt(std::unique_ptr<Animatable>(position));
        ILinPoint3Key first;
        first.time = 0;
        first.val = Point3(0.0f, 0.0f, 0.0f);
        ILinPoint3Key second;
        second.time = 3200;
        second.val = Point3(10.0f, 0.0f, 0.0f);
        position->AppendKey(&first);
        position->AppendKey(&second);
        mover->GetTMController()->SetPositionController(position);
        scene().animRange = Interval(1600, 3200);
    }
    std::string translation(const std::string& document)
    {
        std::size_t start = document.find("<translate");
        start = start == std::string::npos ? start : document.find('>', start);
        std::size_t end = document.find("</translate>");
        if (start == std::string::npos || end == std::string::npos)
            return "";
        return document.substr(start + 1, end - start - 1);
    }
};

TEST_F(ExportRoadRange, SilentExportTakesTheSceneRangeUnlessSampling)
{
    const char* const stored = "sampleAnim=0\r\nanimStart=320\r\nanimEnd=640\r\n";
    writeFile(mSandbox / "plugcfg/Vellanor.ini", stored);
    exportTo(u"C:\\out\\range.dae", true);
    EXPECT_EQ(translation(readFile(mSandbox / "out/range.dae")), "5 0 0");
    EXPECT_EQ(readFile(mSandbox / "plugcfg/Vellanor.ini"), stored);

    writeFile(mSandbox / "plugcfg/Vellanor.ini", "sampleAnim=1\r\nanimStart=320\r\nanimEnd=640\r\n");
    exportTo(u"C:\\out\\range.dae", true);
    EXPECT_EQ(translation(readFile(mSandbox / "out/range.dae")), "1 0 0");
}

TEST_F(ExportRoad, SelectionWithNothingSelectedLeavesTheTargetAndSaysSo)
{
    scene().createNode(u"notSelected");
    writeFile(mSandbox / "out/scene.dae", OLD_DOCUMENT);
    EXPECT_EQ(exportTo(u"C:\\out\\scene.dae", true, SCENE_EXPORT_SELECTED), 1);
    EXPECT_EQ(readFile(mSandbox / "out/scene.dae"), OLD_DOCUMENT);
    EXPECT_EQ(filesIn(mSandbox / "out"), std::vector<std::filesystem::path>{"scene.dae"});
    EXPECT_TRUE(WinStandIn::messageBoxes().empty());
    ASSERT_EQ(core()->Log()->Entries().size(), 1u);
    EXPECT_EQ(core()->Log()->Entries()[0].type, SYSLOG_WARN);
    EXPECT_EQ(core()->Log()->Entries()[0].text, u"Nothing was exported: no node is selected.");
}

// A failed export answers 0 and tells the user once: in a message box, or in
// the host's log when prompts are suppressed.
TEST_F(ExportRoad, MissingFolderIsAFailureToldInABoxOrTheLog)
{
    for (bool silent : {true, false}) {
        WinStandIn::clearMessageBoxes();
        core()->Log()->Clear();
        if (!silent)
            WinStandIn::setDialogScript({action(DialogAction::Kind::Ok)});
        EXPECT_EQ(exportTo(u"C:\\missing\\scene.dae", silent), 0) << silent;
        const std::u16string expected =
            u"Could not open file \"C:\\missing\\scene.dae\" for writing. errno_t = 2 (No such file or directory)";
        if (silent) {
            EXPECT_TRUE(WinStandIn::messageBoxes().empty());
            ASSERT_EQ(core()->Log()->Entries().size(), 1u);
            EXPECT_EQ(core()->Log()->Entries()[0].type, SYSLOG_ERROR);
            EXPECT_EQ(core()->Log()->Entries()[0].title, u"Vellanor");
            EXPECT_EQ(core()->Log()->Entries()[0].text, expected);
        } else {
            EXPECT_TRUE(core()->Log()->Entries().empty());
            ASSERT_EQ(WinStandIn::messageBoxes().size(), 1u);
            EXPECT_EQ(WinStandIn::messageBoxes()[0].text, expected);
            EXPECT_EQ(WinStandIn::messageBoxes()[0].caption, u"Vellanor");
            EXPECT_EQ(WinStandIn::messageBoxes()[0].type, MB_OK);
        }
        EXPECT_FALSE(std::filesystem::exists(mSandbox / "missing"));
    }
}

// A message names the file as the user gave it, relative names included.
TEST_F(ExportRoad, FailureNamesTheFileAsGiven)
{
    EXPECT_EQ(exportTo(u"no-such-folder\\scene.dae", true), 0);
    ASSERT_EQ(core()->Log()->Entries().size(), 1u);
    EXPECT_EQ(core()->Log()->Entries()[0].text,
              u"Could not open file \"no-such-folder\\scene.dae\" for writing. errno_t = 2 (No such file or directory)");
}

TEST_F(ExportRoad, WriteFailureIsReportedAndTheTargetKept)
{
    writeFile(mSandbox / "out/full.dae", OLD_DOCUMENT);
    // No file of this process may grow past a few bytes: the document cannot be written.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 256;
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const int result = exportTo(u"C:\\out\\full.dae", true);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(WinStandIn::messageBoxes().empty());
    ASSERT_EQ(core()->Log()->Entries().size(), 1u);
    EXPECT_EQ(core()->Log()->Entries()[0].text,
              u"Could not write file \"C:\\out\\full.dae\". errno_t = 27 (File too large)");
    EXPECT_EQ(readFile(mSandbox / "out/full.dae"), OLD_DOCUMENT);
    EXPECT_EQ(filesIn(mSandbox / "out"), std::vector<std::filesystem::path>{"full.dae"});
}

// A temporary name another export holds is left to it: this export takes the
// next free one, and only its own temporary file goes.
TEST_F(ExportRoad, TemporaryNameHeldByAnotherExportIsLeftAlone)
{
    scene().createNode(u"kept");
    const char* const held = "<another export's document, still being written";
    writeFile(local(Tavrin::ExportSession::temporaryPath("C:\\out\\scene.dae")), held);
    writeFile(local(Tavrin::ExportSession::temporaryPath("C:\\out\\scene.dae", 1)), held);
    EXPECT_EQ(exportTo(u"C:\\out\\scene.dae", true), 1);
    EXPECT_TRUE(core()->Log()->Entries().empty());
    EXPECT_EQ(readFile(local(Tavrin::ExportSession::temporaryPath("C:\\out\\scene.dae"))), held);
    EXPECT_EQ(readFile(local(Tavrin::ExportSession::temporaryPath("C:\\out\\scene.dae", 1))), held);
    EXPECT_NE(readFile(mSandbox / "out/scene.dae").find("name=\"kept\""), std::string::npos);
    EXPECT_EQ(filesIn(mSandbox / "out").size(), 3u);
}

TEST_F(ExportRoad, AnXRefFileNameWithNoLosslessFormIsRefusedByNameAndTheTargetKept)
{
    writeFile(mSandbox / "out/scene.dae", OLD_DOCUMENT);
    INode* root = scene().create<INode>();
    root->SetRoot(true);
    scene().root()->XRefScenes().push_back({std::u16string(u"C:\\x") + char16_t(0xDC00) + u".max", 0, root, nullptr});
    EXPECT_EQ(exportTo(u"C:\\out\\scene.dae", true), 0);
    EXPECT_TRUE(WinStandIn::messageBoxes().empty());
    ASSERT_EQ(core()->Log()->Entries().size(), 1u);
    EXPECT_EQ(core()->Log()->Entries()[0].text,
              u"The file name \"C:\\x\uFFFD.max\" cannot be converted without loss: it holds a lone surrogate.");
    EXPECT_EQ(readFile(mSandbox / "out/scene.dae"), OLD_DOCUMENT);
    EXPECT_EQ(filesIn(mSandbox / "out"), std::vector<std::filesystem::path>{"scene.dae"});
}

// A document name in any script is the file written; a name with no lossless
// form is refused by name, and no other file is written in its place.
TEST_F(ExportRoad, OutputAndXRefNamesInAnyScript)
{
    INode* root = scene().create<INode>();
    root->SetRoot(true);
    INode* child = scene().create<INode>();
    child->SetName(u"wall");
    root->AttachChild(child, 0);
    scene().root()->XRefScenes().push_back({u"C:\\scenes\\Сарай.max", 0, root, nullptr});
    scene().createNode(u"garden");
    writeFile(mSandbox / "plugcfg/Vellanor.ini", "xrefs=1\r\n");
    std::filesystem::create_directories(mSandbox / "Temp/xref");
    std::filesystem::create_directories(mSandbox / "out/写真");
    EXPECT_EQ(exportTo(u"C:\\out\\写真\\Дом.dae", true), 1);
    EXPECT_TRUE(WinStandIn::messageBoxes().empty());
    const std::string main = readFile(mSandbox / "out/写真/Дом.dae");
    EXPECT_NE(main.find("<instance_node url=\"/C:/Temp/xref/%D0%A1%D0%B0%D1%80%D0%B0%D0%B9.dae#node-_\"/>"),
              std::string::npos)
        << main;
    EXPECT_NE(readFile(mSandbox / "Temp/xref/Сарай.dae").find("<node id=\"node-wall\""), std::string::npos);
    EXPECT_EQ(filesIn(mSandbox / "out/写真"), std::vector<std::filesystem::path>{"Дом.dae"});

    for (char16_t unit : {char16_t(0xD800), char16_t(0xDC00)}) {
        core()->Log()->Clear();
        const std::u16string lossy = std::u16string(u"C:\\out\\x") + unit + u".dae";
        EXPECT_EQ(exportTo(lossy, true), 0);
        EXPECT_TRUE(WinStandIn::messageBoxes().empty());
        ASSERT_EQ(core()->Log()->Entries().size(), 1u);
        EXPECT_EQ(core()->Log()->Entries()[0].text,
                  u"The file name \"C:\\out\\x\uFFFD.dae\" cannot be converted without loss: it holds a lone surrogate.");
        EXPECT_EQ(filesIn(mSandbox / "out"), std::vector<std::filesystem::path>{"写真"});
    }

    // So is an options folder with no lossless name.
    core()->Log()->Clear();
    scene().pluginConfigDir = std::u16string(u"C:\\cfg") + char16_t(0xDBFF);
    EXPECT_EQ(exportTo(u"C:\\out\\options.dae", true), 0);
    EXPECT_TRUE(WinStandIn::messageBoxes().empty());
    ASSERT_EQ(core()->Log()->Entries().size(), 1u);
    EXPECT_EQ(core()->Log()->Entries()[0].text,
              u"The file name \"C:\\cfg\uFFFD\" cannot be converted without loss: it holds a lone surrogate.");
    EXPECT_EQ(filesIn(mSandbox / "out"), std::vector<std::filesystem::path>{"写真"});
}

TEST_F(ExportRoad, XRefScenesBecomeDocumentsOfTheirOwn)
{
    for (const char16_t* file : {u"C:\\scenes\\house.max", u"C:\\elsewhere\\house.max"}) {
        INode* root = scene().create<INode>();
        root->SetRoot(true);
        INode* child = scene().create<INode>();
        child->SetName(u"wall");
        root->AttachChild(child, 0);
        scene().root()->XRefScenes().push_back({file, 0, root, nullptr});
    }
    writeFile(mSandbox / "plugcfg/Vellanor.ini", "xrefs=1\r\n");
    std::filesystem::create_directories(mSandbox / "Temp/xref");
    exportTo(u"C:\\out\\main.dae", true);
    EXPECT_TRUE(WinStandIn::messageBoxes().empty());
    std::string main = readFile(mSandbox / "out/main.dae");
    EXPECT_NE(main.find("<node name=\"XRefs\" type=\"NODE\">"), std::string::npos) << main;
    // The folder's URI carries no scheme, so the references stay absolute paths.
    EXPECT_NE(main.find("<instance_node url=\"/C:/Temp/xref/house.dae#node-_\"/>"), std::string::npos) << main;
    EXPECT_NE(main.find("<instance_node url=\"/C:/Temp/xref/house_1.dae#node-_\"/>"), std::string::npos) << main;
    for (const char* name : {"Temp/xref/house.dae", "Temp/xref/house_1.dae"}) {
        std::string xref = readFile(mSandbox / name);
        // The XRef scene's root is the node the references point at, holding the scene's nodes.
        EXPECT_NE(xref.find("<node id=\"node-_\" name=\"_\" type=\"NODE\">\n"
                            "        <node id=\"node-wall\" name=\"wall\" type=\"NODE\">"),
                  std::string::npos)
            << name << "\n" << xref;
        std::string output;
        EXPECT_TRUE(validatesAgainstSchema(mSandbox / name, output)) << name << "\n" << output;
    }
}

// An XRef scene named like the document being exported, in the XRef folder,
// gets a document of its own instead of replacing that document.
TEST_F(ExportRoad, XRefDocumentNeverReplacesTheExportedDocument)
{
    INode* root = scene().create<INode>();
    root->SetRoot(true);
    INode* child = scene().create<INode>();
    child->SetName(u"wall");
    root->AttachChild(child, 0);
    scene().root()->XRefScenes().push_back({u"C:\\scenes\\HOUSE.max", 0, root, nullptr});
    scene().createNode(u"garden");
    writeFile(mSandbox / "plugcfg/Vellanor.ini", "xrefs=1\r\n");
    std::filesystem::create_directories(mSandbox / "Temp/xref");
    exportTo(u"C:\\Temp\\xref\\house.dae", true);
    EXPECT_TRUE(WinStandIn::messageBoxes().empty());
    std::string main = readFile(mSandbox / "Temp/xref/house.dae");
    EXPECT_NE(main.find("<node id=\"node-garden\""), std::string::npos) << main;
    EXPECT_NE(main.find("<instance_node url=\"/C:/Temp/xref/HOUSE_1.dae#node-_\"/>"), std::string::npos) << main;
    std::string xref = readFile(mSandbox / "Temp/xref/HOUSE_1.dae");
    EXPECT_NE(xref.find("<node id=\"node-wall\""), std::string::npos) << xref;
    EXPECT_EQ(xref.find("garden"), std::string::npos) << xref;
}

// An XRef document that cannot be created is reported; the main document was
// complete before and stays.
TEST_F(ExportRoad, MissingXRefFolderLeavesTheMainDocumentComplete)
{
    INode* root = scene().create<INode>();
    root->SetRoot(true);
    scene().root()->XRefScenes().push_back({u"C:\\scenes\\house.max", 0, root, nullptr});
    writeFile(mSandbox / "plugcfg/Vellanor.ini", "xrefs=1\r\n");
    EXPECT_EQ(exportTo(u"C:\\out\\main.dae", true), 0);
    ASSERT_EQ(core()->Log()->Entries().size(), 1u);
    EXPECT_EQ(core()->Log()->Entries()[0].text,
              u"Could not open file \"C:\\Temp\\xref\\house.dae\" for writing. "
              u"errno_t = 2 (No such file or directory)");
    EXPECT_EQ(filesIn(mSandbox / "out"), std::vector<std::filesystem::path>{"main.dae"});
    std::string output;
    EXPECT_TRUE(validatesAgainstSchema(mSandbox / "out/main.dae", output)) << output;
}

}  // namespace
