// Export road cases that need the stand-in: its scripted options dialog, and
// this machine's own named pipes, links and file size limit.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <optional>

#include <sys/resource.h>

#include "base/FileSystem.h"
#include "base/testing/NamedPipe.h"
#include "exporter/ExportHelpers.h"
#include "exporter/tests/ExportRoadFixture.h"
#include "host/win/FileSystemMap.h"
#include "host/win/DialogScript.h"

namespace {

using ExportTest::OLD_DOCUMENT;
using ExportTest::readFile;
using ExportTest::writeFile;
using WinStandIn::DialogAction;

class ExportRoadDialog : public ExportTest::ExportRoad {
protected:
    void answerTheOptionsDialogWithOk() override { WinStandIn::setDialogScript({action(DialogAction::Kind::Ok)}); }
    static DialogAction action(DialogAction::Kind kind, int id = -1, int value = 0)
    {
        DialogAction a;
        a.kind = kind;
        a.id = id;
        a.value = value;
        return a;
    }
};

TEST_F(ExportRoadDialog, CancelLeavesTheTargetAndTheOptionsFileAlone)
{
    writeFile(mSandbox / "out/scene.dae", OLD_DOCUMENT);
    WinStandIn::setDialogScript({action(DialogAction::Kind::Check, Tavrin::IDC_BAKE_MATRICES),
                                 action(DialogAction::Kind::Cancel)});
    EXPECT_EQ(exportTo(wide("out\\scene.dae"), false), 1);
    ASSERT_TRUE(WinStandIn::lastDialog().has_value());
    EXPECT_EQ(WinStandIn::lastDialog()->resourceId, 101);
    EXPECT_EQ(WinStandIn::lastDialog()->result, 0);
    EXPECT_EQ(readFile(mSandbox / "out/scene.dae"), OLD_DOCUMENT);
    EXPECT_EQ(filesIn(mSandbox / "out"), std::vector<std::filesystem::path>{"scene.dae"});
    EXPECT_TRUE(filesIn(mSandbox / "plugcfg").empty());
    EXPECT_TRUE(told().empty());
}

TEST_F(ExportRoadDialog, OkWritesTheOptionsFileAndReadingItBackRestoresEveryOption)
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
    EXPECT_EQ(exportTo(wide("out\\scene.dae"), false), 1);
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

TEST_F(ExportRoadDialog, DialogEnableRules)
{
    scene().animRange = Interval(0, 1600);
    writeFile(mSandbox / "plugcfg/Vellanor.ini", "animations=0\r\nsampleAnim=1\r\nanimStart=-50\r\nanimEnd=99999\r\n");
    WinStandIn::setDialogScript({action(DialogAction::Kind::Cancel)});
    exportTo(wide("out\\scene.dae"), false);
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
    exportTo(wide("out\\scene.dae"), false);
    for (int id : {Tavrin::IDC_SAMPLE_ANIMATION, Tavrin::IDC_CREATE_CLIP, Tavrin::IDC_START_SPINNER,
                   Tavrin::IDC_END_SPINNER, Tavrin::IDC_START_LABEL, Tavrin::IDC_END_LABEL})
        EXPECT_TRUE(state(id).enabled) << id;

    // Unticking sampling disables the spinners only.
    WinStandIn::setDialogScript({action(DialogAction::Kind::Click, Tavrin::IDC_ENABLE_ANIMATION),
                                 action(DialogAction::Kind::Click, Tavrin::IDC_SAMPLE_ANIMATION),
                                 action(DialogAction::Kind::Cancel)});
    exportTo(wide("out\\scene.dae"), false);
    EXPECT_TRUE(state(Tavrin::IDC_SAMPLE_ANIMATION).enabled);
    EXPECT_FALSE(state(Tavrin::IDC_START_SPINNER).enabled);
    EXPECT_FALSE(state(Tavrin::IDC_END_LABEL).enabled);

    // OK without sampling stores the scene's range whatever the spinners hold.
    WinStandIn::setDialogScript({action(DialogAction::Kind::Click, Tavrin::IDC_ENABLE_ANIMATION),
                                 action(DialogAction::Kind::Click, Tavrin::IDC_SAMPLE_ANIMATION),
                                 action(DialogAction::Kind::Ok)});
    exportTo(wide("out\\scene.dae"), false);
    Tavrin::ExportOptions options(core());
    options.loadIni();
    EXPECT_EQ(options.animationStart(), 0);
    EXPECT_EQ(options.animationEnd(), 1600);
    EXPECT_FALSE(options.sampleAnimation());
}

// An options file that is a pipe held the export in its open until something wrote to
// it; one that is a folder ended it with an exception. Either is named in the log, the
// export takes the defaults, and a pipe is neither read nor written.
TEST_F(ExportRoadDialog, OptionsFileThatIsNoRegularFileLeavesTheDefaults)
{
    for (bool silent : {true, false}) {
        for (bool pipe : {true, false}) {
            SCOPED_TRACE(std::string(silent ? "silent, " : "dialog, ") + (pipe ? "pipe" : "folder"));
            std::filesystem::remove_all(mSandbox / "plugcfg");
            std::filesystem::create_directories(mSandbox / "plugcfg");
            std::optional<VellanorTesting::NamedPipe> namedPipe;
            if (pipe)
                namedPipe.emplace((mSandbox / "plugcfg/Vellanor.ini").string());
            else
                std::filesystem::create_directories(mSandbox / "plugcfg/Vellanor.ini");
            expectTheDefaultsPastAnOptionsFileThatIsNoRegularFile(silent);
            EXPECT_FALSE(namedPipe && namedPipe->opened());
        }
    }
    EXPECT_TRUE(told().empty());
}

TEST_F(ExportRoadDialog, OptionValuesThatAreNoWholeNumberAreNamedAndReadAsEverWithTheDialog)
{
    expectOptionValuesThatAreNoWholeNumberNamed(false);
}

TEST_F(ExportRoadDialog, MissingFolderIsAFailureToldInABox)
{
    expectAMissingFolderToldInABoxOrTheLog(false);
}

TEST_F(ExportRoadDialog, WriteFailureIsReportedAndTheTargetKept)
{
    writeFile(mSandbox / "out/full.dae", OLD_DOCUMENT);
    // No file of this process may grow past a few bytes: the document cannot be written.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 256;
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const int result = exportTo(wide("out\\full.dae"), true);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(told().empty());
    ASSERT_EQ(core()->Log()->Entries().size(), 1u);
    EXPECT_EQ(core()->Log()->Entries()[0].text,
              u"Could not write file \"" + wide("out\\full.dae") + u"\". errno_t = 27 (File too large)");
    EXPECT_EQ(readFile(mSandbox / "out/full.dae"), OLD_DOCUMENT);
    EXPECT_EQ(filesIn(mSandbox / "out"), std::vector<std::filesystem::path>{"full.dae"});
}

// The document takes its target's place: a target that is a pipe, or a link to a
// pipe or to a device, was replaced by a file, and the export answered success.
// Each is refused before anything is written, saying why, and stays as it was; a
// link to a file is replaced by the document, and the file it leads to is kept.
TEST_F(ExportRoadDialog, TargetsThatAreNoRegularFileAreRefusedAndKept)
{
    namespace fs = std::filesystem;
    scene().createNode(u"new");
    const fs::path out = mSandbox / "out";
    const fs::path target = out / "scene.dae";
    struct Row {
        const char* what;
        bool pipeThere;    // a pipe at out/pipe
        const char* linkTo;  // what out/scene.dae links to, "" for the pipe itself
        bool refused;
    } rows[] = {
        {"a pipe", true, "", true},
        {"a link to a pipe", true, "pipe", true},
        {"a link to a device", false, "/dev/null", true},
        {"a link to a regular file", false, "old.dae", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        fs::remove_all(out);
        fs::create_directories(out);
        core()->Log()->Clear();
        std::optional<VellanorTesting::NamedPipe> pipe;
        if (row.pipeThere)
            pipe.emplace((std::string(row.linkTo).empty() ? target : out / "pipe").string());
        if (!std::string(row.linkTo).empty())
            fs::create_symlink(row.linkTo, target);
        writeFile(out / "old.dae", OLD_DOCUMENT);
        const int answer = exportTo(wide("out\\scene.dae"), true);
        EXPECT_TRUE(told().empty());
        if (row.refused) {
            EXPECT_EQ(answer, 0);
            EXPECT_EQ(core()->Log()->Entries().size(), 1u);
            if (!core()->Log()->Entries().empty()) {
                EXPECT_EQ(core()->Log()->Entries()[0].text,
                          u"Could not open file \"" + wide("out\\scene.dae") +
                              u"\" for writing: it is not a regular file (a folder, a pipe or a device).");
            }
            EXPECT_EQ(fs::symlink_status(target).type(),
                      std::string(row.linkTo).empty() ? fs::file_type::fifo : fs::file_type::symlink);
            if (!std::string(row.linkTo).empty() && fs::is_symlink(target)) {
                EXPECT_EQ(fs::read_symlink(target), row.linkTo);
            }
            EXPECT_FALSE(pipe && pipe->opened());
            // Nothing written beside it either.
            std::vector<fs::path> expected{"old.dae", "scene.dae"};
            if (pipe && !std::string(row.linkTo).empty())
                expected.insert(expected.begin() + 1, "pipe");
            EXPECT_EQ(filesIn(out), expected);
        } else {
            EXPECT_EQ(answer, 1);
            EXPECT_TRUE(core()->Log()->Entries().empty());
            EXPECT_EQ(fs::symlink_status(target).type(), fs::file_type::regular);
            EXPECT_NE(readFile(target).find("name=\"new\""), std::string::npos);
            EXPECT_EQ(readFile(out / "old.dae"), OLD_DOCUMENT);
            EXPECT_EQ(filesIn(out), (std::vector<fs::path>{"old.dae", "scene.dae"}));
        }
    }
}

}  // namespace

// The XRef targets only this machine makes: a pipe under the second XRef document's
// name, and a disk that fills while the second XRef document is written (no file
// may grow past 32 KiB; the shed's document is longer, the others shorter). Either
// fails the export with none of the documents replaced and nothing new left.
TEST_F(ExportRoadDialog, XRefTargetsOfThisMachineThatCannotTakeTheirDocumentReplaceNothing)
{
    namespace fs = std::filesystem;
    for (bool pipe : {true, false}) {
        SCOPED_TRACE(pipe ? "a pipe" : "a disk that fills");
        scene().clear();
        fs::remove_all(mSandbox / "out");
        fs::create_directories(mSandbox / "out");
        loadYardWithXRefs(pipe ? 1 : 400);
        writeFile(mSandbox / "out/main.dae", OLD_DOCUMENT);
        writeFile(mSandbox / "out/house.dae", "<old house/>");
        std::optional<VellanorTesting::NamedPipe> namedPipe;
        if (pipe) {
            namedPipe.emplace((mSandbox / "out/shed.dae").string());
            expectTheYardExportToFailReplacingNothing(
                u"Could not open file \"" + wide("out\\shed.dae") +
                    u"\" for writing: it is not a regular file (a folder, a pipe or a device).",
                {"house.dae", "main.dae", "shed.dae"});
            EXPECT_FALSE(namedPipe->opened());
            continue;
        }
        writeFile(mSandbox / "out/shed.dae", "<old shed/>");
        rlimit saved{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
        rlimit small = saved;
        small.rlim_cur = 32768;
        auto previous = std::signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        expectTheYardExportToFailReplacingNothing(
            u"Could not write file \"" + wide("out\\shed.dae") + u"\". errno_t = 27 (File too large)",
            {"house.dae", "main.dae", "shed.dae"});
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);
    }
}

// An XRef document whose target another open holds without sharing its removal (in
// this process here; another program in the table of held targets) cannot be moved
// aside: the export fails before any document is replaced, names it, and leaves no
// XRef document, picture copy or part file.
TEST_F(ExportRoadDialog, XRefTargetHeldOpenFailsTheExportBeforeAnyDocumentIsReplaced)
{
    loadYardWithXRefs();
    writeFile(mSandbox / "out/main.dae", OLD_DOCUMENT);
    writeFile(mSandbox / "out/house.dae", "<old house/>");
    writeFile(mSandbox / "out/shed.dae", "<old shed/>");
    Orvane::Files::File held = Orvane::Files::openForReading(native("out\\shed.dae"));
    ASSERT_TRUE(held);
    expectTheYardExportToFailReplacingNothing(
        u"Could not write file \"" + wide("out\\shed.dae") + u"\": another program holds it open. No document was replaced.",
        {"house.dae", "main.dae", "shed.dae"});
}

// An XRef document whose target is the file another XRef document is written to
// (a link to it, or a second name of it) is written under its own name: each link
// or name is replaced, and each document is whole.
TEST_F(ExportRoadDialog, XRefTargetsThatAreOneFileEachTakeTheirOwnDocument)
{
    namespace fs = std::filesystem;
    for (bool symbolic : {true, false}) {
        SCOPED_TRACE(symbolic ? "a link" : "a second name");
        scene().clear();
        fs::remove_all(mSandbox / "out");
        fs::create_directories(mSandbox / "out");
        loadYardWithXRefs();
        writeFile(mSandbox / "out/house.dae", "<old house/>");
        if (symbolic)
            fs::create_symlink("house.dae", mSandbox / "out/shed.dae");
        else
            fs::create_hard_link(mSandbox / "out/house.dae", mSandbox / "out/shed.dae");
        EXPECT_EQ(exportYard(), 1);
        EXPECT_TRUE(core()->Log()->Entries().empty());
        EXPECT_EQ(fs::symlink_status(mSandbox / "out/shed.dae").type(), fs::file_type::regular);
        EXPECT_NE(readFile(mSandbox / "out/house.dae").find("node-Wall"), std::string::npos);
        EXPECT_NE(readFile(mSandbox / "out/shed.dae").find("node-Roof0"), std::string::npos);
        EXPECT_EQ(filesIn(mSandbox / "out"), (std::vector<fs::path>{"house.dae", "images", "main.dae", "shed.dae"}));
    }
}

// A complete document waits in its part file until every XRef document is written,
// which may take long. Meanwhile another export's clean-up of part files left by
// stopped exports (one an hour old, here) leaves it: the export holds its mark.
TEST_F(ExportRoadDialog, PartFilesWaitingForTheOtherDocumentsAreHeldFromOtherExportsCleanUps)
{
    namespace fs = std::filesystem;
    loadYardWithXRefs();
    const fs::path part = local(Tavrin::ExportSession::temporaryPath(native("out\\main.dae")));
    bool sweptWhileWaiting = false;
    WinStandIn::setRenameHook([&] {
        // The house's picture has moved into place: the main document is complete by then.
        if (sweptWhileWaiting || !fs::exists(mSandbox / "out/images/0_bricks.png") || !fs::exists(part))
            return;
        sweptWhileWaiting = true;
        // Only holding keeps them: the export's mark is as quiet as its part file.
        const auto anHourAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
        fs::last_write_time(part, anHourAgo);
        for (const auto& entry : fs::directory_iterator(mSandbox / "out"))
            if (entry.path().extension() == ".vellanor-live")
                fs::last_write_time(entry.path(), anHourAgo);
        Tavrin::removeLeftPartFiles(native("out\\main.dae"));
    });
    const int answer = exportYard();
    WinStandIn::setRenameHook(nullptr);
    EXPECT_TRUE(sweptWhileWaiting);
    EXPECT_EQ(answer, 1);
    EXPECT_TRUE(core()->Log()->Entries().empty());
    EXPECT_NE(readFile(mSandbox / "out/main.dae").find("node-Fence"), std::string::npos);
    EXPECT_EQ(filesIn(mSandbox / "out"), (std::vector<fs::path>{"house.dae", "images", "main.dae", "shed.dae"}));
}
