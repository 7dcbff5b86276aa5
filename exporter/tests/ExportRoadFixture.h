// The whole export road, from DoExport to the files left in the folder. The
// cases that differ only in whether the options dialog is shown share their
// checks here; the dialog can be scripted on the stand-in only.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "exporter/COLLADAExporter.h"
#include "exporter/tests/ExportFixture.h"

namespace ExportTest {

inline const char* const OLD_DOCUMENT = "<old document/>";

class ExportRoad : public ExportFixture {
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
    // Closes the options dialog of the next export with prompts with OK.
    virtual void answerTheOptionsDialogWithOk() { ADD_FAILURE() << "no options dialog can be answered here"; }
    // The names in a folder, sorted: file systems list in orders of their own.
    std::vector<std::filesystem::path> filesIn(const std::filesystem::path& folder)
    {
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            files.push_back(entry.path().filename());
        std::sort(files.begin(), files.end());
        return files;
    }

    // An export past an options file that is no regular file (already in place): the
    // file is named in the log, and the export takes the defaults.
    void expectTheDefaultsPastAnOptionsFileThatIsNoRegularFile(bool silent)
    {
        core()->Log()->Clear();
        std::filesystem::remove(mSandbox / "out/scene.dae");
        if (!silent)
            answerTheOptionsDialogWithOk();
        EXPECT_EQ(exportTo(wide("out\\scene.dae"), silent), 1);
        EXPECT_TRUE(std::filesystem::exists(mSandbox / "out/scene.dae"));
        ASSERT_EQ(core()->Log()->Entries().size(), 1u);
        EXPECT_EQ(core()->Log()->Entries()[0].type, SYSLOG_WARN);
        EXPECT_EQ(core()->Log()->Entries()[0].title, u"Vellanor");
        EXPECT_EQ(core()->Log()->Entries()[0].text,
                  u"The options file " + wide("plugcfg\\Vellanor.ini") +
                      u" is not a regular file: the default options are used.");
    }

    // Values of the options file that are no whole number are each named once in the
    // host's log, and the export goes by them as they were read: "normals=yes" reads as
    // 0, and the box's mesh has no normals.
    void expectOptionValuesThatAreNoWholeNumberNamed(bool silent)
    {
        const std::u16string named[] = {
            u"The option normals \"yes\" in Vellanor.ini is not a whole number: it is read as 0, which turns the "
            u"option off.",
            u"The option animStart \"abc\" in Vellanor.ini is not a whole number of ticks from -2147483648 to "
            u"2147483647: it is read as 0.",
        };
        loadExample("box.json");
        scene().pluginConfigDir = wide("plugcfg\\");
        writeFile(mSandbox / "plugcfg/Vellanor.ini", "[Vellanor]\r\nnormals=yes\r\nanimStart=abc\r\ntriangulate=1\r\n");
        core()->Log()->Clear();
        if (!silent)
            answerTheOptionsDialogWithOk();
        ASSERT_EQ(exportTo(wide("out\\scene.dae"), silent), 1);
        const auto& log = core()->Log()->Entries();
        ASSERT_EQ(log.size(), std::size(named));
        for (std::size_t i = 0; i < log.size(); ++i) {
            EXPECT_EQ(log[i].type, SYSLOG_WARN);
            EXPECT_EQ(log[i].title, u"Vellanor");
            EXPECT_EQ(log[i].text, named[i]);
        }
        const std::string document = readFile(mSandbox / "out/scene.dae");
        EXPECT_NE(document.find("-positions\""), std::string::npos);
        EXPECT_EQ(document.find("-normals\""), std::string::npos);
        EXPECT_TRUE(told().empty());
    }

    // A failed export answers 0 and tells the user once: in a message box, or in the
    // host's log when prompts are suppressed.
    void expectAMissingFolderToldInABoxOrTheLog(bool silent)
    {
        clearTold();
        core()->Log()->Clear();
        if (!silent)
            answerTheOptionsDialogWithOk();
        EXPECT_EQ(exportTo(wide("missing\\scene.dae"), silent), 0) << silent;
        const std::u16string expected = u"Could not open file \"" + wide("missing\\scene.dae") +
                                        u"\" for writing. errno_t = 2 (No such file or directory)";
        if (silent) {
            EXPECT_TRUE(told().empty());
            ASSERT_EQ(core()->Log()->Entries().size(), 1u);
            EXPECT_EQ(core()->Log()->Entries()[0].type, SYSLOG_ERROR);
            EXPECT_EQ(core()->Log()->Entries()[0].title, u"Vellanor");
            EXPECT_EQ(core()->Log()->Entries()[0].text, expected);
        } else {
            EXPECT_TRUE(core()->Log()->Entries().empty());
            ASSERT_EQ(told().size(), 1u);
            EXPECT_EQ(told()[0].text, expected);
            EXPECT_EQ(told()[0].caption, u"Vellanor");
            EXPECT_EQ(told()[0].type, UINT(MB_OK));
        }
        EXPECT_FALSE(std::filesystem::exists(mSandbox / "missing"));
    }

    Tavrin::COLLADAExporter mExporter;
};

}  // namespace ExportTest
