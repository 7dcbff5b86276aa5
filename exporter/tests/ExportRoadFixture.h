// The whole export road, from DoExport to the files left in the folder. The
// cases that differ only in whether the options dialog is shown share their
// checks here; the dialog can be scripted on the stand-in only.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "exporter/COLLADAExporter.h"
#include "exporter/tests/ExportFixture.h"
#include "host/sdk/SceneFile.h"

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

    // A yard whose fence shows a picture, with the XRef scenes of a house (a picture
    // of its own) and of a shed of `shedNodes` nodes, XRef export on; its pictures lie
    // in maps/ of the test's folder. Exported to out\main.dae it writes main.dae,
    // house.dae, shed.dae and the two copies in images/.
    void loadYardWithXRefs(int shedNodes = 1)
    {
        std::filesystem::create_directories(mSandbox / "maps");
        for (const char* picture : {"wood.jpg", "bricks.png"})
            writeFile(mSandbox / "maps" / picture,
                      readFile(std::filesystem::path(VELLANOR_SOURCE_DIR) / "examples/drive-c/maps" / picture));
        std::string shed;
        for (int i = 0; i < shedNodes; ++i)
            shed += std::string(i == 0 ? "" : ", ") + R"({"name": "Roof)" + std::to_string(i) + R"(", "object": "ball"})";
        const std::string text = R"({"format": "vellanor-host-scene", "version": 1,
  "scene": {"file": "C:\\scenes\\yard.max"},
  "textures": [{"id": "wood", "type": "bitmap", "file": "C:\\maps\\wood.jpg", "mapChannel": 1},
               {"id": "bricks", "type": "bitmap", "file": "C:\\maps\\bricks.png", "mapChannel": 1}],
  "materials": [{"id": "woodMat", "type": "standard", "name": "Wood", "maps": {"diffuse": {"map": "wood"}}},
                {"id": "brickMat", "type": "standard", "name": "Bricks", "maps": {"diffuse": {"map": "bricks"}}}],
  "objects": [{"id": "box", "type": "primitive", "class": "box", "parameters": {"length": 20, "width": 10, "height": 5}},
              {"id": "ball", "type": "primitive", "class": "sphere", "parameters": {"radius": 4, "segments": 8}}],
  "nodes": [{"name": "Fence", "object": "box", "material": "woodMat"}],
  "xrefScenes": [{"file": "C:\\scenes\\house.max", "nodes": [{"name": "Wall", "object": "box", "material": "brickMat"}]},
                 {"file": "C:\\scenes\\shed.max", "nodes": [)" +
                                 shed + "]}]}";
        loadSceneText(jsonInFolder(text), "yard.json", scene());
        scene().pluginConfigDir = wide("plugcfg\\");
        writeFile(mSandbox / "plugcfg/Vellanor.ini", "xrefs=1\r\n");
    }

    // Exports the yard to out\main.dae silently, by an exporter of its own: the XRef
    // scenes' ids, which one exporter keeps from export to export, are the first ones.
    int exportYard()
    {
        Tavrin::COLLADAExporter exporter;
        return exporter.DoExport(wide("out\\main.dae").c_str(), nullptr, core(), TRUE, 0);
    }

    // An export of the yard to out\main.dae that fails, telling `message`: the
    // files in out/ before, `before`, are kept byte for byte,
    // and nothing new is left: no part file, no XRef document, no picture copy.
    void expectTheYardExportToFailReplacingNothing(const std::u16string& message,
                                                   const std::vector<std::filesystem::path>& before)
    {
        std::map<std::filesystem::path, std::string> kept;
        for (const std::filesystem::path& name : before)
            if (std::filesystem::is_regular_file(mSandbox / "out" / name))
                kept[name] = readFile(mSandbox / "out" / name);
        core()->Log()->Clear();
        EXPECT_EQ(exportYard(), 0);
        ASSERT_EQ(core()->Log()->Entries().size(), 1u);
        EXPECT_EQ(core()->Log()->Entries()[0].type, DWORD(SYSLOG_ERROR));
        EXPECT_EQ(core()->Log()->Entries()[0].text, message);
        EXPECT_EQ(filesIn(mSandbox / "out"), before);
        for (const auto& [name, text] : kept)
            EXPECT_EQ(readFile(mSandbox / "out" / name), text) << name;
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
