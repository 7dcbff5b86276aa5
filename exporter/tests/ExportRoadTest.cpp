#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <functional>
#include <regex>
#include <thread>

#ifndef _WIN32
#include <sys/resource.h>
#endif

#include "base/FileSystem.h"
#include "base/StringUtils.h"
#include "base/testing/ChildProcess.h"
#include "writer/StreamWriter.h"
#include "exporter/tests/ExportRoadFixture.h"

namespace {

using ExportTest::ExportRoad;
using ExportTest::OLD_DOCUMENT;
using ExportTest::readFile;
using ExportTest::validatesAgainstSchema;
using ExportTest::writeFile;

TEST_F(ExportRoad, EmptySceneDocument)
{
    EXPECT_EQ(exportTo(wide("out\\empty.dae"), true), 1);
    std::filesystem::path document = mSandbox / "out/empty.dae";
    EXPECT_EQ(readFile(document), golden("empty-scene.dae"));
    EXPECT_TRUE(told().empty());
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
    ExportTest::setEnvironment("USERNAME", "");
    ExportTest::setEnvironment("USER", "fallback");
    scene().filePath = u"C:\\scenes\\room.max";
    scene().unitType = UNITS_CENTIMETERS;
    scene().ambient = Point3(0.1f, 0.2f, 0.3f);
    exportTo(wide("out\\author.dae"), true);
    std::string document = readFile(mSandbox / "out/author.dae");
    EXPECT_NE(document.find("<author>fallback</author>"), std::string::npos) << document;
    EXPECT_NE(document.find("<source_data>file:///C:/scenes/room.max</source_data>"), std::string::npos) << document;
    EXPECT_NE(document.find("<unit name=\"centimeter\" meter=\"0.01\"/>"), std::string::npos) << document;
    EXPECT_NE(document.find("<color>0.1 0.2 0.3</color>"), std::string::npos) << document;

    ExportTest::unsetEnvironment("USERNAME");
    ExportTest::unsetEnvironment("USER");
    exportTo(wide("out\\nobody.dae"), true);
    EXPECT_EQ(readFile(mSandbox / "out/nobody.dae").find("<author>"), std::string::npos);
}

// The user's name is written as Windows holds it, in any script: not through the ANSI
// code page, which has no form for most names and a byte no UTF-8 document may hold for
// others.
TEST_F(ExportRoad, AuthorNamedInAnyScriptIsWrittenWhole)
{
    for (const char* name : {"Jos\u00E9", "\u0411\u043E\u0440\u0438\u0441", "\u738B\u82B3"}) {
        SCOPED_TRACE(name);
        ExportTest::setEnvironment("USERNAME", name);
        ASSERT_EQ(exportTo(wide("out\\author.dae"), true), 1);
        EXPECT_NE(readFile(mSandbox / "out/author.dae").find("<author>" + std::string(name) + "</author>"),
                  std::string::npos);
        std::string output;
        EXPECT_TRUE(validatesAgainstSchema(mSandbox / "out/author.dae", output)) << output;
    }
}

// A node moving from x = 0 at tick 0 to x = 10 at tick 3200: its exported
// translation shows the time the transforms were taken at.
class ExportRoadRange : public ExportRoad {
protected:
    void SetUp() override
    {
        ExportRoad::SetUp();
        INode* mover = scene().createNode(u"mover");
        auto* position = static_cast<LinearPoint3Control*>(CreateKeyController(LININTERP_POSITION_CLASS_ID));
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
    exportTo(wide("out\\range.dae"), true);
    EXPECT_EQ(translation(readFile(mSandbox / "out/range.dae")), "5 0 0");
    EXPECT_EQ(readFile(mSandbox / "plugcfg/Vellanor.ini"), stored);

    writeFile(mSandbox / "plugcfg/Vellanor.ini", "sampleAnim=1\r\nanimStart=1920\r\nanimEnd=2560\r\n");
    exportTo(wide("out\\range.dae"), true);
    EXPECT_EQ(translation(readFile(mSandbox / "out/range.dae")), "6 0 0");
    EXPECT_TRUE(core()->Log()->Entries().empty());
}

// A stored range the export cannot use (the scene runs from frame 10 to 20)
// is corrected, and the user told: an inverted one is swapped, one outside
// the scene's is limited to it, and the animation is written over the result.
TEST_F(ExportRoadRange, UnusableRangeIsCorrectedAndSaid)
{
    struct Row {
        const char* stored;
        const char* translation;
        std::size_t samples;
        const char16_t* said;
    };
    const Row rows[] = {
        {"animStart=2560\r\nanimEnd=1920\r\n", "6 0 0", 5,
         u"The animation range was corrected: its start lay after its end (frames 16 to 12), so they were swapped."},
        // Missing the scene's range altogether, it becomes the scene's.
        {"animStart=320\r\nanimEnd=640\r\n", "5 0 0", 11,
         u"The animation range was corrected: frames 2 to 4 reach outside the scene's range (frames 10 to 20), so it "
         u"was limited to frames 10 to 20."},
        {"animStart=320\r\nanimEnd=2560\r\n", "5 0 0", 7,
         u"The animation range was corrected: frames 2 to 16 reach outside the scene's range (frames 10 to 20), so it "
         u"was limited to frames 10 to 16."},
        {"animStart=3520\r\nanimEnd=320\r\n", "5 0 0", 11,
         u"The animation range was corrected: its start lay after its end (frames 22 to 2), so they were swapped; "
         u"frames 2 to 22 reach outside the scene's range (frames 10 to 20), so it was limited to frames 10 to 20."},
        // The stored default end means the scene's end: limited without a word.
        {"animStart=1920\r\n", "6 0 0", 9, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.stored);
        core()->Log()->Clear();
        writeFile(mSandbox / "plugcfg/Vellanor.ini", std::string("sampleAnim=1\r\n") + row.stored);
        EXPECT_EQ(exportTo(wide("out\\range.dae"), true), 1);
        const std::string document = readFile(mSandbox / "out/range.dae");
        EXPECT_EQ(translation(document), row.translation);
        std::smatch times;
        ASSERT_TRUE(std::regex_search(document, times,
                                      std::regex("id=\"node-mover_translation-input-array\" count=\"([0-9]+)\"")))
            << document;
        EXPECT_EQ(std::stoul(times[1]), row.samples);
        std::vector<std::u16string> said;
        for (const auto& entry : core()->Log()->Entries()) {
            EXPECT_EQ(entry.type, DWORD(SYSLOG_WARN));
            said.push_back(entry.text);
        }
        EXPECT_EQ(said, row.said ? std::vector<std::u16string>{row.said} : std::vector<std::u16string>{});
    }
}

TEST_F(ExportRoad, SelectionWithNothingSelectedLeavesTheTargetAndSaysSo)
{
    scene().createNode(u"notSelected");
    writeFile(mSandbox / "out/scene.dae", OLD_DOCUMENT);
    EXPECT_EQ(exportTo(wide("out\\scene.dae"), true, SCENE_EXPORT_SELECTED), 1);
    EXPECT_EQ(readFile(mSandbox / "out/scene.dae"), OLD_DOCUMENT);
    EXPECT_EQ(filesIn(mSandbox / "out"), std::vector<std::filesystem::path>{"scene.dae"});
    EXPECT_TRUE(told().empty());
    ASSERT_EQ(core()->Log()->Entries().size(), 1u);
    EXPECT_EQ(core()->Log()->Entries()[0].type, SYSLOG_WARN);
    EXPECT_EQ(core()->Log()->Entries()[0].text, u"Nothing was exported: no node is selected.");
}

// An options file that is a folder ended the export with an exception: it is named in
// the log and the export takes the defaults.
TEST_F(ExportRoad, OptionsFileThatIsAFolderLeavesTheDefaults)
{
    std::filesystem::create_directories(mSandbox / "plugcfg/Vellanor.ini");
    expectTheDefaultsPastAnOptionsFileThatIsNoRegularFile(true);
    EXPECT_TRUE(told().empty());
}

TEST_F(ExportRoad, OptionValuesThatAreNoWholeNumberAreNamedAndReadAsEver)
{
    expectOptionValuesThatAreNoWholeNumberNamed(true);
}

TEST_F(ExportRoad, MissingFolderIsAFailureToldInTheLog)
{
    expectAMissingFolderToldInABoxOrTheLog(true);
}

// A message names the file as the user gave it, relative names included.
TEST_F(ExportRoad, FailureNamesTheFileAsGiven)
{
    EXPECT_EQ(exportTo(u"no-such-folder\\scene.dae", true), 0);
    ASSERT_EQ(core()->Log()->Entries().size(), 1u);
    EXPECT_EQ(core()->Log()->Entries()[0].text,
              u"Could not open file \"no-such-folder\\scene.dae\" for writing. errno_t = 2 (No such file or directory)");
}

// A temporary name another export holds (open, as a running export holds its
// file) is left to it: this export takes the next free one. The temporary files
// of this target that nothing holds and nothing wrote in the last minute, left
// by exports that were stopped, go; one written just now may be another
// export's between its writer and its replace, and stays, as do another
// target's.
TEST_F(ExportRoad, TemporaryFilesHeldByRunningExportsStayAndThoseLeftByStoppedOnesGo)
{
    scene().createNode(u"kept");
    const char* const held = "<another export's document, still being written";
    const std::string target = native("out\\scene.dae");
    std::vector<Orvane::Files::File> running;
    for (int attempt : {0, 1}) {
        running.push_back(Orvane::Files::openForWriting(Tavrin::ExportSession::temporaryPath(target, attempt)));
        ASSERT_TRUE(running.back());
        std::fputs(held, running.back().get());
        std::fflush(running.back().get());
    }
    std::vector<std::filesystem::path> left;
    for (int attempt : {2, 7, 999})
        left.push_back(local(Tavrin::ExportSession::temporaryPath(target, attempt)));
    left.push_back(mSandbox / "out/SCENE.DAE.3.VELLANOR-PART");
    left.push_back(mSandbox / "out/scene.dae.01.vellanor-part");
    left.push_back(local(Tavrin::ExportSession::temporaryPath(native("out\\other.dae"))));
    const auto anHourAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    for (const std::filesystem::path& file : left) {
        writeFile(file, "<left by a stopped export");
        std::filesystem::last_write_time(file, anHourAgo);
    }
    writeFile(local(Tavrin::ExportSession::temporaryPath(target, 4)), "<written just now");
    EXPECT_EQ(exportTo(wide("out\\scene.dae"), true), 1);
    running.clear();
    EXPECT_TRUE(core()->Log()->Entries().empty());
    for (int attempt : {0, 1})
        EXPECT_EQ(readFile(local(Tavrin::ExportSession::temporaryPath(target, attempt))), held);
    EXPECT_NE(readFile(mSandbox / "out/scene.dae").find("name=\"kept\""), std::string::npos);
    EXPECT_EQ(filesIn(mSandbox / "out"),
              (std::vector<std::filesystem::path>{"other.dae.vellanor-part", "scene.dae", "scene.dae.01.vellanor-part",
                                                  "scene.dae.1.vellanor-part", "scene.dae.4.vellanor-part",
                                                  "scene.dae.vellanor-part"}));
}

// An export with XRefs keeps its complete part files waiting, closed, while it holds
// its mark in their folder: while a mark is held, or was made in the last minute,
// another export's clean-up removes no part file there; a mark that nothing holds and
// an hour old is a stopped export's, and goes with the part files it kept.
TEST_F(ExportRoad, PartFilesStayWhileAnExportsMarkBesideThemIsHeld)
{
    namespace fs = std::filesystem;
    scene().createNode(u"kept");
    const std::string target = native("out\\scene.dae");
    const fs::path mark = mSandbox / "out/export.vellanor-live";
    const auto anHourAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
    for (const char* row : {"held", "made just now", "left by a stopped export"}) {
        SCOPED_TRACE(row);
        fs::remove_all(mSandbox / "out");
        fs::create_directories(mSandbox / "out");
        const fs::path waiting = local(Tavrin::ExportSession::temporaryPath(target, 0));
        writeFile(waiting, "<complete, waiting for the other documents");
        fs::last_write_time(waiting, anHourAgo);
        writeFile(mark, "");
        if (std::string(row) != "made just now")
            fs::last_write_time(mark, anHourAgo);
        Orvane::Files::File holding;
        if (std::string(row) == "held") {
            holding = Orvane::Files::openForReading(native("out\\export.vellanor-live"));
            ASSERT_TRUE(holding);
        }
        EXPECT_EQ(exportTo(wide("out\\scene.dae"), true), 1);
        holding.reset();
        EXPECT_TRUE(core()->Log()->Entries().empty());
        if (std::string(row) == "left by a stopped export") {
            EXPECT_EQ(filesIn(mSandbox / "out"), (std::vector<fs::path>{"scene.dae"}));
        } else {
            EXPECT_EQ(filesIn(mSandbox / "out"),
                      (std::vector<fs::path>{"export.vellanor-live", "scene.dae", "scene.dae.vellanor-part"}));
        }
    }
}

// A target ending in a dot or a blank is refused as given: Windows' full form of
// the name would drop its end and replace the file of the shorter name.
TEST_F(ExportRoad, TargetEndingInADotOrABlankIsRefusedAndTheFileOfTheShorterNameKept)
{
    scene().createNode(u"new");
    const struct {
        const char* target;
        const char* kept;
    } cases[] = {
        {"out\\keep.dae.", "keep.dae"},
        {"out\\y.dae ", "y.dae"},
        {"out\\z.dae. .", "z.dae"},
        {"out\\w.dae..", "w.dae"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        core()->Log()->Clear();
        std::filesystem::remove_all(mSandbox / "out");
        std::filesystem::create_directories(mSandbox / "out");
        writeFile(mSandbox / "out" / c.kept, OLD_DOCUMENT);
        EXPECT_EQ(exportTo(wide(c.target), true), 0);
        ASSERT_EQ(core()->Log()->Entries().size(), 1u);
        EXPECT_EQ(core()->Log()->Entries()[0].text,
                  u"Could not open file \"" + wide(c.target) + u"\" for writing. errno_t = 22 (Invalid argument)");
        EXPECT_EQ(readFile(mSandbox / "out" / c.kept), OLD_DOCUMENT);
        EXPECT_EQ(filesIn(mSandbox / "out"), std::vector<std::filesystem::path>{c.kept});
    }
}

// A target whose name the folder takes is written, however little room that leaves its
// part file's name (255 units a name, bytes of UTF-8 here, UTF-16 units on Windows), and
// the shortened part file a stopped export left beside it goes. A longer name is refused
// for its length before anything is written.
TEST_F(ExportRoad, TargetNamesUpToTheLimitAreWrittenAndLongerOnesRefusedBeforeAnything)
{
    scene().createNode(u"kept");
    std::string accented;
    for (int i = 0; i < 5; ++i)
        accented += "\u00E9";
    const struct {
        std::string leaf;
        bool written;
    } rows[] = {
        {std::string(237, 's') + ".dae", true},  // 241 bytes: its part file's name is 255
        {std::string(238, 's') + ".dae", true},
        {std::string(251, 's') + ".dae", true},
        // 255 bytes, 250 units.
        {accented + std::string(241, 's') + ".dae", true},
        // A surrogate pair where the part file's name is cut.
        {std::string(240, 's') + "\U0001F600s.dae", true},
        {std::string(252, 's') + ".dae", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.leaf.size()) + " bytes");
        core()->Log()->Clear();
        std::filesystem::remove_all(mSandbox / "out");
        std::filesystem::create_directories(mSandbox / "out");
        const std::string target = native("out\\" + row.leaf);
        const auto minutesAgo = std::filesystem::file_time_type::clock::now() - std::chrono::minutes(2);
        if (!row.written) {
            // Another target's part file, of the name this one's would be shortened to.
            const std::string other = std::string(241, 's') + ".vellanor-part";
            writeFile(mSandbox / "out" / other, "<left by a stopped export");
            std::filesystem::last_write_time(mSandbox / "out" / other, minutesAgo);
            EXPECT_EQ(exportTo(wide("out\\" + row.leaf), true), 0);
            ASSERT_EQ(core()->Log()->Entries().size(), 1u);
            EXPECT_EQ(core()->Log()->Entries()[0].text, u"Could not open file \"" + wide("out\\" + row.leaf) +
                                                            u"\" for writing. " +
                                                            Orvane::StringUtils::utf8ToWide(Wendric::errorNumberText(ENAMETOOLONG)));
            EXPECT_EQ(filesIn(mSandbox / "out"), std::vector<std::filesystem::path>{other});
            continue;
        }
        const std::filesystem::path left = local(Tavrin::ExportSession::temporaryPath(target));
        writeFile(left, "<left by a stopped export");
        std::filesystem::last_write_time(left, minutesAgo);
        EXPECT_EQ(exportTo(wide("out\\" + row.leaf), true), 1);
        EXPECT_TRUE(core()->Log()->Entries().empty());
        EXPECT_NE(readFile(at("out/" + row.leaf)).find("name=\"kept\""), std::string::npos);
        EXPECT_EQ(filesIn(mSandbox / "out"), std::vector<std::filesystem::path>{at("out/" + row.leaf).filename()});
    }
}

// Windows replaces no read-only file: the document is not written, the file
// there is kept, and the failure says why.
TEST_F(ExportRoad, ReadOnlyTargetIsKeptAndTheFailureSaysWhy)
{
    scene().createNode(u"new");
    const std::filesystem::path target = mSandbox / "out/scene.dae";
    writeFile(target, OLD_DOCUMENT);
    const auto writable = std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                          std::filesystem::perms::others_write;
    std::filesystem::permissions(target, writable, std::filesystem::perm_options::remove);
    EXPECT_EQ(exportTo(wide("out\\scene.dae"), true), 0);
    std::filesystem::permissions(target, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
    ASSERT_EQ(core()->Log()->Entries().size(), 1u);
    EXPECT_EQ(core()->Log()->Entries()[0].text,
              u"Could not write file \"" + wide("out\\scene.dae") + u"\". errno_t = 13 (Permission denied)");
    EXPECT_EQ(readFile(target), OLD_DOCUMENT);
    EXPECT_EQ(filesIn(mSandbox / "out"), std::vector<std::filesystem::path>{"scene.dae"});
}

// A folder under the target's name is no file for the document to replace: the export
// is refused before anything is written, saying why, and the folder stays as it was.
TEST_F(ExportRoad, FolderTargetIsRefusedBeforeAnythingIsWritten)
{
    scene().createNode(u"new");
    std::filesystem::create_directories(mSandbox / "out/scene.dae");
    writeFile(mSandbox / "out/scene.dae/inside.txt", "kept");
    EXPECT_EQ(exportTo(wide("out\\scene.dae"), true), 0);
    EXPECT_TRUE(told().empty());
    ASSERT_EQ(core()->Log()->Entries().size(), 1u);
    EXPECT_EQ(core()->Log()->Entries()[0].text,
              u"Could not open file \"" + wide("out\\scene.dae") +
                  u"\" for writing: it is not a regular file (a folder, a pipe or a device).");
    EXPECT_EQ(readFile(mSandbox / "out/scene.dae/inside.txt"), "kept");
    EXPECT_EQ(filesIn(mSandbox / "out"), std::vector<std::filesystem::path>{"scene.dae"});
    EXPECT_EQ(filesIn(mSandbox / "out/scene.dae"), std::vector<std::filesystem::path>{"inside.txt"});
}

TEST_F(ExportRoad, AnXRefFileNameWithNoLosslessFormIsRefusedByNameAndTheTargetKept)
{
    const std::u16string refused = u"The file name \"\\\\?\\GLOBALROOT\\x.max\" " +
                                   Orvane::StringUtils::utf8ToWide(Orvane::Files::LONG_FORM_REFUSED);
    const struct {
        std::u16string file;
        std::u16string told;
    } rows[] = {
        {std::u16string(u"C:\\x") + char16_t(0xDC00) + u".max",
         u"The file name \"C:\\x\uFFFD.max\" cannot be converted without loss: it holds a lone surrogate."},
        {u"\\\\?\\GLOBALROOT\\x.max", refused},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.told.begin(), row.told.end()));
        scene().clear();
        core()->Log()->Clear();
        scene().pluginConfigDir = wide("plugcfg\\");
        writeFile(mSandbox / "plugcfg/Vellanor.ini", "xrefs=1\r\n");
        writeFile(mSandbox / "out/scene.dae", OLD_DOCUMENT);
        INode* root = scene().create<INode>();
        root->SetRoot(true);
        scene().root()->XRefScenes().push_back({row.file, 0, root, nullptr});
        EXPECT_EQ(exportTo(wide("out\\scene.dae"), true), 0);
        EXPECT_TRUE(told().empty());
        ASSERT_EQ(core()->Log()->Entries().size(), 1u);
        EXPECT_EQ(core()->Log()->Entries()[0].text, row.told);
        EXPECT_EQ(readFile(mSandbox / "out/scene.dae"), OLD_DOCUMENT);
        EXPECT_EQ(filesIn(mSandbox / "out"), std::vector<std::filesystem::path>{"scene.dae"});
    }
}

// A target whose name ends in a separator names no file, as Windows makes none of it: refused by
// name, and nothing is written, neither under the name without its separator nor beside it.
TEST_F(ExportRoad, ATargetEndingInASeparatorIsRefusedByName)
{
    scene().createNode(u"garden");
    std::filesystem::create_directories(mSandbox / "out");
    for (const std::u16string end : {u"\\", u"/"}) {
        core()->Log()->Clear();
        const std::u16string target = wide("out\\t3.dae") + end;
        EXPECT_EQ(exportTo(target, true), 0);
        EXPECT_TRUE(told().empty());
        ASSERT_EQ(core()->Log()->Entries().size(), 1u);
        EXPECT_EQ(core()->Log()->Entries()[0].text,
                  u"The file name \"" + target +
                      u"\" is refused: it ends in a separator, and Windows makes no file of such a name");
        EXPECT_TRUE(filesIn(mSandbox / "out").empty());
    }
}

// Without XRef export no document of an XRef scene is written, so its file name is refused
// nowhere: the export goes on, and the user is told of the scene by the name as it stands.
TEST_F(ExportRoad, AnXRefFileNameRefusedForItsDocumentDoesNotStopAnExportWithoutXRefs)
{
    const struct {
        std::u16string file;
        std::u16string shown;
        const char* document;
    } rows[] = {
        {std::u16string(u"C:\\x") + char16_t(0xDC00) + u".max", u"C:\\x\uFFFD.max", "x\xEF\xBF\xBD.dae"},
        {u"\\\\?\\GLOBALROOT\\Device\\shed.max", u"\\\\?\\GLOBALROOT\\Device\\shed.max", "shed.dae"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.shown.begin(), row.shown.end()));
        scene().clear();
        core()->Log()->Clear();
        writeFile(mSandbox / "out/scene.dae", OLD_DOCUMENT);
        INode* root = scene().create<INode>();
        root->SetRoot(true);
        scene().root()->XRefScenes().push_back({row.file, 0, root, nullptr});
        scene().createNode(u"garden");
        EXPECT_EQ(exportTo(wide("out\\scene.dae"), true), 1);
        EXPECT_TRUE(told().empty());
        const std::string main = readFile(mSandbox / "out/scene.dae");
        EXPECT_NE(main.find("garden"), std::string::npos) << main;
        EXPECT_EQ(filesIn(mSandbox / "out"), std::vector<std::filesystem::path>{"scene.dae"});
        ASSERT_EQ(core()->Log()->Entries().size(), 1u);
        const std::u16string text = core()->Log()->Entries()[0].text;
        EXPECT_TRUE(text.starts_with(u"The XRef scene " + row.shown + u" was not written"))
            << std::string(text.begin(), text.end());
    }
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
    std::filesystem::create_directories(at("out/写真"));
    EXPECT_EQ(exportTo(wide("out\\写真\\Дом.dae"), true), 1);
    EXPECT_TRUE(told().empty());
    const std::string main = readFile(at("out/写真/Дом.dae"));
    EXPECT_NE(main.find("<instance_node url=\"%D0%A1%D0%B0%D1%80%D0%B0%D0%B9.dae#node-_\"/>"), std::string::npos)
        << main;
    EXPECT_NE(readFile(at("out/写真/Сарай.dae")).find("<node id=\"node-wall\""), std::string::npos);
    EXPECT_EQ(filesIn(at("out/写真")), (std::vector<std::filesystem::path>{ExportTest::utf8Path("Дом.dae"), ExportTest::utf8Path("Сарай.dae")}));

    for (char16_t unit : {char16_t(0xD800), char16_t(0xDC00)}) {
        core()->Log()->Clear();
        const std::u16string lossy = std::u16string(wide("out\\x")) + unit + u".dae";
        EXPECT_EQ(exportTo(lossy, true), 0);
        EXPECT_TRUE(told().empty());
        ASSERT_EQ(core()->Log()->Entries().size(), 1u);
        EXPECT_EQ(core()->Log()->Entries()[0].text,
                  u"The file name \"" + wide("out\\x") + u"\uFFFD.dae\" cannot be converted without loss: it holds a lone surrogate.");
        EXPECT_EQ(filesIn(mSandbox / "out"), std::vector<std::filesystem::path>{ExportTest::utf8Path("写真")});
    }

    // So is an options folder with no lossless name.
    core()->Log()->Clear();
    scene().pluginConfigDir = std::u16string(u"C:\\cfg") + char16_t(0xDBFF);
    EXPECT_EQ(exportTo(wide("out\\options.dae"), true), 0);
    EXPECT_TRUE(told().empty());
    ASSERT_EQ(core()->Log()->Entries().size(), 1u);
    EXPECT_EQ(core()->Log()->Entries()[0].text,
              u"The file name \"C:\\cfg\uFFFD\" cannot be converted without loss: it holds a lone surrogate.");
    EXPECT_EQ(filesIn(mSandbox / "out"), std::vector<std::filesystem::path>{ExportTest::utf8Path("写真")});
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
    // A document of an earlier export is replaced.
    writeFile(mSandbox / "out/house.dae", "<old/>");
    writeFile(mSandbox / "plugcfg/Vellanor.ini", "xrefs=1\r\n");
    EXPECT_EQ(exportTo(wide("out\\main.dae"), true), 1);
    EXPECT_TRUE(told().empty());
    EXPECT_TRUE(core()->Log()->Entries().empty());
    std::string main = readFile(mSandbox / "out/main.dae");
    EXPECT_NE(main.find("<node name=\"XRefs\" type=\"NODE\">"), std::string::npos) << main;
    // Beside the main document, referred to relative to it.
    EXPECT_NE(main.find("<instance_node url=\"house.dae#node-_\"/>"), std::string::npos) << main;
    EXPECT_NE(main.find("<instance_node url=\"house_1.dae#node-_\"/>"), std::string::npos) << main;
    for (const char* name : {"out/house.dae", "out/house_1.dae"}) {
        std::string xref = readFile(mSandbox / name);
        // The XRef scene's root is the node the references point at, holding the scene's nodes.
        EXPECT_NE(xref.find("<node id=\"node-_\" name=\"_\" type=\"NODE\">\n"
                            "        <node id=\"node-wall\" name=\"wall\" type=\"NODE\">"),
                  std::string::npos)
            << name << "\n" << xref;
        std::string output;
        EXPECT_TRUE(validatesAgainstSchema(mSandbox / name, output)) << name << "\n" << output;
    }
    EXPECT_FALSE(std::filesystem::exists(mSandbox / "Temp"));
}

// Names that differ only in case are one file on Windows: two XRef scenes
// named so get documents of their own, each referred to as it is written.
TEST_F(ExportRoad, XRefScenesNamedAlikeInCaseGetDocumentsOfTheirOwn)
{
    struct Row {
        const char16_t* first;
        const char16_t* second;
        const char* firstDocument;
        const char* secondDocument;
        const char* secondReference;
    };
    const Row rows[] = {
        {u"C:\\scenes\\Part.max", u"C:\\scenes\\other\\part.max", "Part.dae", "part_1.dae", "part_1.dae"},
        {u"C:\\scenes\\Été.max", u"C:\\scenes\\other\\été.max", "Été.dae", "été_1.dae",
         "%C3%A9t%C3%A9_1.dae"},
    };
    writeFile(mSandbox / "plugcfg/Vellanor.ini", "xrefs=1\r\n");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.firstDocument);
        std::filesystem::remove_all(mSandbox / "out");
        std::filesystem::create_directories(mSandbox / "out");
        scene().root()->XRefScenes().clear();
        for (const char16_t* file : {row.first, row.second}) {
            INode* root = scene().create<INode>();
            root->SetRoot(true);
            INode* child = scene().create<INode>();
            child->SetName(file == row.first ? u"wall" : u"roof");
            root->AttachChild(child, 0);
            scene().root()->XRefScenes().push_back({file, 0, root, nullptr});
        }
        Tavrin::COLLADAExporter exporter;
        EXPECT_EQ(exporter.DoExport(wide("out\\main.dae").c_str(), nullptr, core(), TRUE, 0), 1);
        EXPECT_TRUE(core()->Log()->Entries().empty());
        std::vector<std::filesystem::path> files = filesIn(mSandbox / "out");
        std::sort(files.begin(), files.end());
        std::vector<std::filesystem::path> expected{"main.dae", std::filesystem::u8path(row.firstDocument),
                                                    std::filesystem::u8path(row.secondDocument)};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(files, expected);
        const std::string main = readFile(mSandbox / "out/main.dae");
        EXPECT_NE(main.find("<instance_node url=\"" + std::string(row.secondReference) + "#node-_\"/>"),
                  std::string::npos)
            << main;
        EXPECT_NE(readFile(mSandbox / "out" / std::filesystem::u8path(row.firstDocument)).find("node-wall"),
                  std::string::npos);
        EXPECT_NE(readFile(mSandbox / "out" / std::filesystem::u8path(row.secondDocument)).find("node-roof"),
                  std::string::npos);
    }
}

// Without XRef export the document still refers to every XRef scene, and the
// user is told, once per scene, which is not written and what would write it.
TEST_F(ExportRoad, XRefScenesNotWrittenAreTold)
{
    for (const char16_t* file : {u"C:\\scenes\\house.max", u"C:\\scenes\\shed.max", u"C:\\scenes\\Été.max"}) {
        INode* root = scene().create<INode>();
        root->SetRoot(true);
        scene().root()->XRefScenes().push_back({file, 0, root, nullptr});
    }
    scene().createNode(u"garden");
    EXPECT_EQ(exportTo(wide("out\\main.dae"), true), 1);
    std::string main = readFile(mSandbox / "out/main.dae");
    EXPECT_NE(main.find("<instance_node url=\"house.dae#node-_\"/>"), std::string::npos) << main;
    EXPECT_NE(main.find("<instance_node url=\"shed.dae#node-_\"/>"), std::string::npos) << main;
    EXPECT_EQ(filesIn(mSandbox / "out"), std::vector<std::filesystem::path>{"main.dae"});
    std::vector<std::u16string> told;
    for (const auto& entry : core()->Log()->Entries()) {
        EXPECT_EQ(entry.type, DWORD(SYSLOG_WARN));
        told.push_back(entry.text);
    }
    EXPECT_EQ(told, (std::vector<std::u16string>{
                        u"The XRef scene C:\\scenes\\house.max was not written: the document refers to it as "
                        u"house.dae, which only an export with \"Include XRefs\" (the option xrefs) writes.",
                        u"The XRef scene C:\\scenes\\shed.max was not written: the document refers to it as "
                        u"shed.dae, which only an export with \"Include XRefs\" (the option xrefs) writes.",
                        // Named by its own characters, as the user knows the file.
                        u"The XRef scene C:\\scenes\\Été.max was not written: the document refers to it as "
                        u"Été.dae, which only an export with \"Include XRefs\" (the option xrefs) writes."}));
}

// A sampled range of one instant holds no change: the export says that no
// animation was written.
TEST_F(ExportRoad, SampledAnimationOverOneInstantIsTold)
{
    loadExample("animation.json");
    scene().pluginConfigDir = wide("plugcfg\\");
    writeFile(mSandbox / "plugcfg/Vellanor.ini", "sampleAnim=1\r\nanimStart=160\r\nanimEnd=160\r\n");
    EXPECT_EQ(exportTo(wide("out\\still.dae"), true), 1);
    EXPECT_EQ(readFile(mSandbox / "out/still.dae").find("library_animations"), std::string::npos);
    ASSERT_EQ(core()->Log()->Entries().size(), 1u);
    EXPECT_EQ(core()->Log()->Entries()[0].text,
              u"No animation was written: the sampled animation starts and ends at the same time.");
}

// An XRef scene named like the document being exported gets a document of its
// own instead of replacing that document.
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
    exportTo(wide("out\\house.dae"), true);
    EXPECT_TRUE(told().empty());
    std::string main = readFile(mSandbox / "out/house.dae");
    EXPECT_NE(main.find("<node id=\"node-garden\""), std::string::npos) << main;
    EXPECT_NE(main.find("<instance_node url=\"HOUSE_1.dae#node-_\"/>"), std::string::npos) << main;
    std::string xref = readFile(mSandbox / "out/HOUSE_1.dae");
    EXPECT_NE(xref.find("<node id=\"node-wall\""), std::string::npos) << xref;
    EXPECT_EQ(xref.find("garden"), std::string::npos) << xref;
}

// Names that differ only in case, in any script, are one file on Windows: an
// XRef document named so takes a name of its own.
TEST_F(ExportRoad, XRefDocumentNamedLikeTheExportedOneInAnyCaseTakesANameOfItsOwn)
{
    struct Row {
        const char16_t* scene;
        std::u16string output;
        const char* main;
        const char* xref;
    };
    const Row rows[] = {
        {u"C:\\scenes\\été.max", wide("out\\Été.dae"), "Été.dae", "été_1.dae"},
        {u"C:\\scenes\\ЯЩИК.max", wide("out\\ящик.dae"), "ящик.dae", "ЯЩИК_1.dae"},
    };
    writeFile(mSandbox / "plugcfg/Vellanor.ini", "xrefs=1\r\n");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.main);
        std::filesystem::remove_all(mSandbox / "out");
        std::filesystem::create_directories(mSandbox / "out");
        scene().root()->XRefScenes().clear();
        INode* root = scene().create<INode>();
        root->SetRoot(true);
        INode* child = scene().create<INode>();
        child->SetName(u"wall");
        root->AttachChild(child, 0);
        scene().root()->XRefScenes().push_back({row.scene, 0, root, nullptr});
        scene().createNode(u"garden");
        EXPECT_EQ(exportTo(row.output, true), 1);
        EXPECT_TRUE(told().empty());
        std::vector<std::filesystem::path> files = filesIn(mSandbox / "out");
        std::vector<std::filesystem::path> expected{std::filesystem::u8path(row.xref), std::filesystem::u8path(row.main)};
        std::sort(files.begin(), files.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(files, expected);
        const std::string main = readFile(mSandbox / "out" / std::filesystem::u8path(row.main));
        EXPECT_NE(main.find("<node id=\"node-garden\""), std::string::npos) << main;
        const std::string xref = readFile(mSandbox / "out" / std::filesystem::u8path(row.xref));
        EXPECT_NE(xref.find("<node id=\"node-wall\""), std::string::npos) << xref;
        EXPECT_EQ(xref.find("garden"), std::string::npos) << xref;
    }
}

// Every document of an export with XRefs is put in place, an XRef scene's own XRef
// document too, each whole, with the pictures they show copied once.
TEST_F(ExportRoad, EveryDocumentOfAnExportWithXRefsIsPutInPlaceWhole)
{
    loadYardWithXRefs();
    INode* attic = scene().create<INode>();
    attic->SetRoot(true);
    scene().createNode(u"Beam", attic);
    scene().root()->XRefScenes()[0].tree->XRefScenes().push_back({u"C:\\scenes\\attic.max", 0, attic, nullptr});
    writeFile(mSandbox / "out/main.dae", OLD_DOCUMENT);
    writeFile(mSandbox / "out/attic.dae", "<old attic/>");
    EXPECT_EQ(exportYard(), 1);
    EXPECT_TRUE(core()->Log()->Entries().empty());
    EXPECT_EQ(filesIn(mSandbox / "out"),
              (std::vector<std::filesystem::path>{"attic.dae", "house.dae", "images", "main.dae", "shed.dae"}));
    EXPECT_EQ(filesIn(mSandbox / "out/images"), (std::vector<std::filesystem::path>{"0_bricks.png", "0_wood.jpg"}));
    const struct {
        const char* document;
        const char* holds;
    } documents[] = {{"main.dae", "house.dae#node-XRef_Scene_Root"},
                     {"house.dae", "attic.dae#node-_"},
                     {"attic.dae", "node-Beam"},
                     {"shed.dae", "node-Roof0"}};
    for (const auto& row : documents) {
        const std::string text = readFile(mSandbox / "out" / row.document);
        EXPECT_NE(text.find(row.holds), std::string::npos) << row.document << "\n" << text;
        std::string output;
        EXPECT_TRUE(validatesAgainstSchema(mSandbox / "out" / row.document, output)) << row.document << "\n" << output;
    }
}

// Every document of an export with XRefs is written whole before any takes its
// target's place: an XRef target that cannot take its document, at any depth, fails
// the export with none of the documents replaced and nothing new left beside them.
TEST_F(ExportRoad, XRefTargetThatCannotTakeItsDocumentFailsTheExportReplacingNothing)
{
    namespace fs = std::filesystem;
    const auto readOnly = [](const fs::path& file) {
        fs::permissions(file, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
    };
    struct Row {
        const char* what;
        std::function<void()> prepare;
        std::u16string message;
        std::vector<fs::path> before;
    };
    const std::u16string notAFile = u"\" for writing: it is not a regular file (a folder, a pipe or a device).";
    const std::u16string denied = u"\". errno_t = 13 (Permission denied)";
    const Row rows[] = {
        {"the first XRef document read-only", [&] { readOnly(mSandbox / "out/house.dae"); },
         u"Could not write file \"" + wide("out\\house.dae") + denied, {"house.dae", "main.dae", "shed.dae"}},
        {"a folder under the second XRef document's name",
         [&] {
             fs::remove(mSandbox / "out/shed.dae");
             fs::create_directories(mSandbox / "out/shed.dae/inside");
         },
         u"Could not open file \"" + wide("out\\shed.dae") + notAFile, {"house.dae", "main.dae", "shed.dae"}},
        {"an XRef scene's own XRef document read-only",
         [&] {
             INode* attic = scene().create<INode>();
             attic->SetRoot(true);
             scene().createNode(u"Beam", attic);
             scene().root()->XRefScenes()[0].tree->XRefScenes().push_back({u"C:\\scenes\\attic.max", 0, attic, nullptr});
             writeFile(mSandbox / "out/attic.dae", "<old attic/>");
             readOnly(mSandbox / "out/attic.dae");
         },
         u"Could not write file \"" + wide("out\\attic.dae") + denied,
         {"attic.dae", "house.dae", "main.dae", "shed.dae"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        scene().clear();
        fs::remove_all(mSandbox / "out");
        fs::create_directories(mSandbox / "out");
        loadYardWithXRefs();
        writeFile(mSandbox / "out/main.dae", OLD_DOCUMENT);
        writeFile(mSandbox / "out/house.dae", "<old house/>");
        writeFile(mSandbox / "out/shed.dae", "<old shed/>");
        row.prepare();
        expectTheYardExportToFailReplacingNothing(row.message, row.before);
        for (const fs::path& name : row.before)
            if (fs::is_regular_file(mSandbox / "out" / name))
                fs::permissions(mSandbox / "out" / name, fs::perms::owner_write, fs::perm_options::add);
    }
}

// A target another program holds open, as a viewer may, the exported document or an
// XRef document: where the holder shares deleting, every document takes its place
// all the same; where it does not, the export fails before any is replaced, names the
// held document, and leaves every old one byte for byte with no picture copy or part
// file. Never some documents new and others old.
TEST_F(ExportRoad, TargetsAnotherProgramHoldsAreAllReplacedOrAllKept)
{
    namespace fs = std::filesystem;
    const auto utf8 = [](const fs::path& path) {
        const std::u8string text = path.u8string();
        return std::string(text.begin(), text.end());
    };
    const std::vector<fs::path> old{"house.dae", "main.dae", "shed.dae"};
    for (const char* held : {"main.dae", "shed.dae"}) {
        for (const char* share : {"r", "rw", "rwd"}) {
            SCOPED_TRACE(std::string(held) + " held, sharing " + share);
            scene().clear();
            fs::remove_all(mSandbox / "out");
            fs::create_directories(mSandbox / "out");
            loadYardWithXRefs();
            for (const fs::path& name : old)
                writeFile(mSandbox / "out" / name, "<old " + name.string() + "/>");
            const fs::path ready = mSandbox / "ready";
            const fs::path go = mSandbox / "go";
            fs::remove(ready);
            fs::remove(go);
            VellanorTesting::ChildProcess holder(VELLANOR_SHARE_PROBE,
                                                 {"hold", utf8(mSandbox / "out" / held), share, utf8(ready), utf8(go)},
                                                 mSandbox, mSandbox / "holder.log");
            for (int i = 0; i < 3000 && !fs::exists(ready); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            ASSERT_TRUE(fs::exists(ready)) << readFile(mSandbox / "holder.log");
            core()->Log()->Clear();
            const int answer = exportYard();
            writeFile(go, "");
            EXPECT_EQ(holder.wait(), 0);
            if (std::string(share) == "rwd") {
                EXPECT_EQ(answer, 1);
                EXPECT_TRUE(core()->Log()->Entries().empty());
                EXPECT_EQ(filesIn(mSandbox / "out"), (std::vector<fs::path>{"house.dae", "images", "main.dae", "shed.dae"}));
                for (const fs::path& name : old)
                    EXPECT_NE(readFile(mSandbox / "out" / name).find("<COLLADA"), std::string::npos) << name;
                continue;
            }
            EXPECT_EQ(answer, 0);
            ASSERT_EQ(core()->Log()->Entries().size(), 1u);
            EXPECT_EQ(core()->Log()->Entries()[0].text,
                      u"Could not write file \"" + wide(std::string("out\\") + held) +
                          u"\": another program holds it open. No document was replaced.");
            EXPECT_EQ(filesIn(mSandbox / "out"), old);
            for (const fs::path& name : old)
                EXPECT_EQ(readFile(mSandbox / "out" / name), "<old " + name.string() + "/>");
        }
    }
}

// An export of many XRef scenes keeps no file open for each while they wait for the
// others: past Windows' C runtime's 512 streams and this machine's 1,024 descriptors.
TEST_F(ExportRoad, ThousandsOfXRefScenesAreExported)
{
    constexpr int SCENES = 2000;
#ifndef _WIN32
    // This machine's default limit, whatever the test runs under.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit usual = saved;
    usual.rlim_cur = std::min<rlim_t>(saved.rlim_cur, 1024);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &usual), 0);
    struct Restore {
        rlimit limit;
        ~Restore() { setrlimit(RLIMIT_NOFILE, &limit); }
    } restore{saved};
#endif
    loadExample("box.json");
    scene().pluginConfigDir = wide("plugcfg\\");
    writeFile(mSandbox / "plugcfg/Vellanor.ini", "xrefs=1\r\n");
    for (int i = 0; i < SCENES; ++i) {
        INode* root = scene().create<INode>();
        root->SetRoot(true);
        scene().createNode(u"Part", root);
        char name[32];
        std::snprintf(name, sizeof name, "C:\\scenes\\x%04d.max", i);
        scene().root()->XRefScenes().push_back({Orvane::StringUtils::utf8ToWide(name), 0, root, nullptr});
    }
    core()->Log()->Clear();
    ASSERT_EQ(exportTo(wide("out\\main.dae"), true), 1) << (core()->Log()->Entries().empty()
                                                                ? std::string()
                                                                : Orvane::StringUtils::wideToUtf8(
                                                                      core()->Log()->Entries()[0].text));
    const std::vector<std::filesystem::path> files = filesIn(mSandbox / "out");
    ASSERT_EQ(files.size(), std::size_t(SCENES + 1));
    EXPECT_EQ(files.front(), "main.dae");
    EXPECT_EQ(files.back(), "x1999.dae");
    EXPECT_NE(readFile(mSandbox / "out/x1999.dae").find("node-Part"), std::string::npos);
}

}  // namespace
