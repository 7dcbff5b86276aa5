/*
 * Checks the exporter's options object: its defaults, its setters, the text it writes and the
 * rules by which text is read back. Text passes from iniText() or a literal into readIni(), which
 * updates the object in place and returns messages about values it could not read cleanly; the
 * getters then show the result. Except in the last test, objects are built with a null host, so
 * neither a scene nor a file on disk takes part. The last test instead derives the file's paths
 * from a scene's configuration folder.
 */
#include "exporter/ExportOptions.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "host/sdk/Scene.h"

namespace {

using Tavrin::ExportOptions;

// Compared as a whole string, so the section line, the order of the keys and the CRLF endings are
// all fixed here. The image and XRef folders have no key.
const char* const DEFAULT_INI =
    "[Vellanor]\r\n"
    "normals=1\r\n"
    "triangulate=1\r\n"
    "xrefs=0\r\n"
    "tangents=0\r\n"
    "animations=1\r\n"
    "sampleAnim=0\r\n"
    "createClip=0\r\n"
    "bakeMatrices=0\r\n"
    "relativePaths=0\r\n"
    "checkIfAnimationIsAnimated=0\r\n"
    "animStart=0\r\n"
    "animEnd=2147483647\r\n"
    "copyImages=1\r\n"
    "exportUserdefinedProperties=0\r\n";

TEST(ExportOptions, DefaultsAndTheirFileText)
{
    ExportOptions options(nullptr);
    EXPECT_TRUE(options.exportNormals());
    EXPECT_TRUE(options.triangulate());
    EXPECT_FALSE(options.includeXRefs());
    EXPECT_FALSE(options.exportTangents());
    EXPECT_TRUE(options.exportAnimations());
    EXPECT_FALSE(options.sampleAnimation());
    EXPECT_FALSE(options.createClip());
    EXPECT_FALSE(options.bakeMatrices());
    EXPECT_FALSE(options.relativePaths());
    EXPECT_TRUE(options.copyImages());
    EXPECT_EQ(options.imageFolder(), "images");
    EXPECT_FALSE(options.checkIfAnimationIsAnimated());
    EXPECT_EQ(options.animationStart(), 0);
    EXPECT_EQ(options.animationEnd(), INT_MAX);
    // No fixed XRef folder: XRef documents go beside the document.
    EXPECT_EQ(options.xrefFolder(), "");
    EXPECT_FALSE(options.exportUserDefinedProperties());
    EXPECT_EQ(options.iniText(), DEFAULT_INI);
}

// The exclusive end needs more than 32 bits: with the default end of 2147483647 it is 2147483648.
TEST(ExportOptions, EndPlusOneDoesNotOverflow)
{
    ExportOptions options(nullptr);
    // The constant is widened before 1 is added, because INT_MAX + 1 in plain int would itself be
    // signed overflow.
    EXPECT_EQ(options.animationEndExclusive(), std::int64_t{INT_MAX} + 1);
    options.setAnimationEnd(-5);
    EXPECT_EQ(options.animationEndExclusive(), -4);
}

// Every option is moved off its default first. A key that is written but not read back would leave
// its default in the second object, and the texts would differ.
TEST(ExportOptions, EveryOptionSurvivesTheFileText)
{
    ExportOptions written(nullptr);
    written.setExportNormals(false);
    written.setTriangulate(false);
    written.setIncludeXRefs(true);
    written.setExportTangents(true);
    written.setExportAnimations(false);
    written.setSampleAnimation(true);
    written.setCreateClip(true);
    written.setBakeMatrices(true);
    written.setRelativePaths(true);
    written.setCopyImages(false);
    written.setCheckIfAnimationIsAnimated(true);
    written.setAnimationStart(-160);
    written.setAnimationEnd(16000);
    written.setExportUserDefinedProperties(true);

    ExportOptions read(nullptr);
    read.readIni(written.iniText());
    EXPECT_EQ(read.iniText(), written.iniText());
    // Equal texts alone would not reveal a key missing from both, so a few values are also checked
    // through the getters.
    EXPECT_EQ(read.animationStart(), -160);
    EXPECT_EQ(read.animationEnd(), 16000);
    EXPECT_FALSE(read.exportNormals());
    EXPECT_TRUE(read.exportUserDefinedProperties());
}

// Each key of the file sets its own option and no other.
TEST(ExportOptions, EachKeySetsItsOwnOption)
{
    // Flattens the options into one vector, flags as 0 or 1, so a single comparison also catches a
    // key that changes some other option.
    auto state = [](const ExportOptions& o) {
        return std::vector<long long>{o.exportNormals(),   o.triangulate(),     o.includeXRefs(),
                                      o.exportTangents(),  o.exportAnimations(), o.sampleAnimation(),
                                      o.createClip(),      o.bakeMatrices(),     o.relativePaths(),
                                      o.copyImages(),      o.checkIfAnimationIsAnimated(),
                                      o.animationStart(),  o.animationEnd(),     o.exportUserDefinedProperties()};
    };
    struct Row {
        const char* line;
        std::size_t field;  // index in state()
        long long value;
    };
    // Each value differs from the default, otherwise a key that is ignored would still pass. The
    // indexes follow the order in state(): inserting an option there before animStart shifts 11,
    // 12 and 13 here too.
    const Row rows[] = {
        {"normals=0", 0, 0},      {"triangulate=0", 1, 0},   {"xrefs=1", 2, 1},
        {"tangents=1", 3, 1},     {"animations=0", 4, 0},    {"sampleAnim=1", 5, 1},
        {"createClip=1", 6, 1},   {"bakeMatrices=1", 7, 1},  {"relativePaths=1", 8, 1},
        {"copyImages=0", 9, 0},   {"checkIfAnimationIsAnimated=1", 10, 1},
        {"animStart=-7", 11, -7}, {"animEnd=42", 12, 42},    {"exportUserdefinedProperties=1", 13, 1},
    };
    const std::vector<long long> defaults = state(ExportOptions(nullptr));
    for (const Row& row : rows) {
        ExportOptions options(nullptr);
        options.readIni(std::string("[Vellanor]\r\n") + row.line + "\r\n");
        std::vector<long long> expected = defaults;
        expected[row.field] = row.value;
        EXPECT_EQ(state(options), expected) << row.line;
        // The file text names the option by the same key.
        EXPECT_NE(options.iniText().find(std::string("\r\n") + row.line + "\r\n"), std::string::npos) << row.line;
    }
    // The folders are never read from the file.
    ExportOptions options(nullptr);
    options.readIni("imageFolder=1\r\nxrefFolder=1\r\n");
    EXPECT_EQ(state(options), defaults);
    EXPECT_EQ(options.imageFolder(), "images");
    EXPECT_EQ(options.xrefFolder(), "");
}

// Normals start on, so false means the line was matched and read as 0, while true means it was
// skipped or read as nonzero. An empty value is skipped and keeps the setting, but "x" counts as a
// value and reads as 0.
TEST(ExportOptions, LineRules)
{
    struct Case {
        const char* text;
        bool normals;
    };
    const Case cases[] = {
        {"normals=", true},                 // nothing after "="
        {"normals=  \t\r\n", true},         // only blanks after "="
        {"normals= 0\r\n", false},          // blank, 0, carriage return
        {" \tnormals=7\r\nxrefs=1", true},  // leading blank and tab
        {"normals =0\r\n", true},           // a blank before "=" matches no key
        {"Normals=0\r\n", true},            // keys are compared byte for byte
        {"normals=x\r\n", false},           // no digits read as 0
        {"normals=0\r\nnormals=1\r\n", true},  // the last value wins
        {"normals\r\n", true},              // no "="
    };
    for (const Case& c : cases) {
        ExportOptions options(nullptr);
        options.setExportNormals(true);
        options.readIni(c.text);
        EXPECT_EQ(options.exportNormals(), c.normals) << c.text;
    }
    // The file is read as one NUL-terminated text.
    ExportOptions options(nullptr);
    // The length is passed explicitly because building the string from the bare pointer would stop
    // at the embedded NUL. The 1 subtracted is the literal's own terminator. Were the text after
    // the NUL read, normals would be on again.
    const char contents[] = "normals=0\r\n\0normals=1\r\n";
    options.readIni(std::string(contents, sizeof contents - 1));
    EXPECT_FALSE(options.exportNormals());
}

TEST(ExportOptions, TimesAndLastLine)
{
    ExportOptions options(nullptr);
    // The last line needs no line ending, and options the text does not mention keep their values.
    options.readIni("animEnd=-5");
    EXPECT_EQ(options.animationEnd(), -5);
    EXPECT_EQ(options.animationStart(), 0);
    EXPECT_TRUE(options.exportNormals());

    // A bare newline also ends a line, and empty lines are harmless. Times saturate instead of
    // wrapping: cut to 32 bits, 99999999999 would become 1215752191.
    options.readIni("animStart=+12abc\nanimEnd=99999999999\n\n\n");
    EXPECT_EQ(options.animationStart(), 12);
    EXPECT_EQ(options.animationEnd(), INT_MAX);
    options.readIni("animEnd=-99999999999");
    EXPECT_EQ(options.animationEnd(), INT_MIN);
}

// A value that is no whole number is read as the leading number it holds (0
// without one), and named with what it was read as; any whole number is a
// flag's on or off, and a time past 32 bits is named with its saturated value.
TEST(ExportOptions, ValuesThatAreNoWholeNumberAreNamed)
{
    const std::string flag = " in Vellanor.ini is not a whole number: it is read as ";
    const std::string ticks = " in Vellanor.ini is not a whole number of ticks from -2147483648 to 2147483647: it is "
                              "read as ";
    struct Row {
        std::string line;
        std::string named;  // "" for none
    };
    // The quoted value loses its trailing blanks, shows control bytes as escapes and holds at most
    // 64 bytes before "...". After 63 letters a two-byte character would end at byte 65, so the
    // cut falls before it. That literal is split because "bc" would otherwise be taken as more hex
    // digits of the escape.
    const Row rows[] = {
        {"normals=yes", "The option normals \"yes\"" + flag + "0, which turns the option off."},
        {"normals=no", "The option normals \"no\"" + flag + "0, which turns the option off."},
        {"triangulate=1.5 \t\r", "The option triangulate \"1.5\"" + flag + "1, which turns the option on."},
        {"xrefs=\x1b[2J", "The option xrefs \"\\x1B[2J\"" + flag + "0, which turns the option off."},
        {"animStart=abc", "The option animStart \"abc\"" + ticks + "0."},
        {"animStart=+12abc", "The option animStart \"+12abc\"" + ticks + "12."},
        {"animEnd=99999999999", "The option animEnd \"99999999999\"" + ticks + "2147483647."},
        {"animEnd=-99999999999\r", "The option animEnd \"-99999999999\"" + ticks + "-2147483648."},
        {"animStart=" + std::string(70, '7'), "The option animStart \"" + std::string(64, '7') + "...\"" + ticks +
                                                  "2147483647."},
        // Cut before a character that would not fit whole.
        {"copyImages=" + std::string(63, 'a') + "\xC3\xA9" "bc",
         "The option copyImages \"" + std::string(63, 'a') + "...\"" + flag + "0, which turns the option off."},
        // Whole numbers, and lines the file's rules skip.
        {"normals=7\r", ""},
        {"normals= -0 \t\r", ""},
        {"normals=99999999999", ""},
        {"animEnd=-5", ""},
        {"animStart=+160", ""},
        {"normals=", ""},
        {"Normals=yes", ""},
        {"colour=blue", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        ExportOptions options(nullptr);
        const std::vector<std::string> named = options.readIni("[Vellanor]\r\n" + row.line + "\r\n");
        if (row.named.empty()) {
            // The streamed message is evaluated only on failure, when the list has an element, so
            // front() is never called on an empty one.
            EXPECT_TRUE(named.empty()) << named.front();
        } else {
            // Must be an ASSERT: the next line indexes the list, which is valid only if a message
            // exists.
            ASSERT_EQ(named.size(), 1u);
            EXPECT_EQ(named[0], row.named);
        }
    }
    // The values stay as read: "no" keeps meaning off.
    ExportOptions options(nullptr);
    const std::vector<std::string> named = options.readIni("normals=no\r\nanimStart=abc\r\nanimEnd=480x\r\n");
    EXPECT_EQ(named.size(), 3u);
    EXPECT_FALSE(options.exportNormals());
    EXPECT_EQ(options.animationStart(), 0);
    EXPECT_EQ(options.animationEnd(), 480);
}

}  // namespace

namespace {

TEST(ExportOptionsFile, LiesInTheConfigurationFolder)
{
    Scene scene;
    Interface maxInterface(scene);
    // The expected path adds a backslash only where the folder has no closing separator, and a
    // closing "/" becomes a backslash. The former path keeps the folder up to its last separator,
    // so "C:\max\plugcfg" gives "C:\max\Vellanor.ini", and both paths agree when the folder ends
    // in a separator.
    struct Case {
        const char16_t* folder;
        const char* path;
        const char* former;
    };
    // Inside the folder with or without a closing separator; earlier versions
    // put it beside a folder given without one.
    const Case cases[] = {
        {u"C:\\max\\plugcfg\\", "C:\\max\\plugcfg\\Vellanor.ini", "C:\\max\\plugcfg\\Vellanor.ini"},
        {u"C:\\max\\plugcfg", "C:\\max\\plugcfg\\Vellanor.ini", "C:\\max\\Vellanor.ini"},
        {u"C:\\max\\plugcfg/", "C:\\max\\plugcfg\\Vellanor.ini", "C:\\max\\plugcfg\\Vellanor.ini"},
        {u"C:\\my max\\plug%cfg", "C:\\my max\\plug%cfg\\Vellanor.ini", "C:\\my max\\Vellanor.ini"},
        {u"\\\\server\\share\\plugcfg", "\\\\server\\share\\plugcfg\\Vellanor.ini", "\\\\server\\share\\Vellanor.ini"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Set before the options are built, since each object below is created anew to take its
        // paths from this folder.
        scene.pluginConfigDir = MSTR(c.folder);
        EXPECT_EQ(Tavrin::ExportOptions(&maxInterface).iniPath(), c.path);
        EXPECT_EQ(Tavrin::ExportOptions(&maxInterface).formerIniPath(), c.former);
    }
    // Without a host there is no folder, and the path is empty, not a bare file name.
    EXPECT_EQ(Tavrin::ExportOptions(nullptr).iniPath(), "");
}

}  // namespace
