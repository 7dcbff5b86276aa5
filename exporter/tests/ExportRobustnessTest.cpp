// The export operation on damaged and unusual scenes: it always ends, and
// every document it leaves is well-formed XML (and valid COLLADA where the
// scene holds no NaN).
#include "exporter/COLLADAExporter.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "exporter/tests/ExportFixture.h"
#include "host/sdk/SceneFile.h"
#include "host/sdk/tests/SceneMutations.h"

namespace {

using ExportTest::readFile;
using ExportTest::writeFile;
using SceneMutations::json;

// Each test builds a scene, either from JSON text through load or directly through scene(), and
// hands it to exportAndCheck, which holds all the shared expectations. GoogleTest makes a fresh
// fixture per test, but exports within one test share its scene, sandbox folder and exporter.
class ExportRobustness : public ExportTest::ExportFixture {
protected:
    void SetUp() override
    {
        // The override replaces the base SetUp, so it has to be called explicitly, and it runs
        // before initWriter.
        ExportFixture::SetUp();
        initWriter();
    }

    // Loads a scene file's text into the fixture's scene; false when refused.
    bool load(const std::string& text, const std::string& name)
    {
        // Only SceneFileError counts as a refusal; any other exception escapes and fails the test.
        try {
            loadSceneText(text, name, scene());
        } catch (const SceneFileError& e) {
            mLastError = e.what();
            return false;
        }
        return true;
    }

    // Exports the current scene silently with XRefs on and checks what it
    // leaves; `validate` also runs the schema on every document.
    void exportAndCheck(const std::string& label, bool validate, const char* ini = "xrefs=1\r\n")
    {
        scene().pluginConfigDir = wide("plugcfg\\");
        // Rewritten for every export, so options never carry over from the call before. A caller's
        // ini replaces the default whole: passing only bakeMatrices=1 leaves out the xrefs line.
        writeFile(mSandbox / "plugcfg/Vellanor.ini", ini);
        // Output of an earlier export in the same test must go, or an old scene.dae would satisfy
        // the existence check below and old XRef documents would be parsed again.
        std::filesystem::remove_all(mSandbox / "out");
        std::filesystem::remove_all(mSandbox / "Temp");
        std::filesystem::create_directories(mSandbox / "out");
        std::filesystem::create_directories(mSandbox / "Temp/xref");
        clearTold();
        // An error entry left from an earlier export would otherwise pass for this one's failure
        // report.
        core()->Log()->Clear();

        const int result = mExporter.DoExport(wide("out\\scene.dae").c_str(), nullptr, core(), TRUE, 0);
        std::vector<std::filesystem::path> documents;
        // Both folders must still exist after the export, because directory_iterator throws on a
        // missing one.
        for (const char* folder : {"out", "Temp/xref"}) {
            for (const auto& entry : std::filesystem::directory_iterator(mSandbox / folder))
                if (entry.is_regular_file())
                    documents.push_back(entry.path());
        }
        // A silent export tells a failure in the log, never in a box; when it
        // claims success its document is there.
        EXPECT_TRUE(told().empty()) << label;
        if (result == 1) {
            EXPECT_TRUE(std::filesystem::exists(mSandbox / "out/scene.dae")) << label;
        } else {
            // Hides the fixture's told() inside this block; the call above lies outside it.
            bool told = false;
            for (const LogSys::Entry& entry : core()->Log()->Entries())
                told = told || entry.type == SYSLOG_ERROR;
            EXPECT_TRUE(told) << label;
        }
        // Runs after a failed export too, so whatever a failure leaves behind must also parse.
        for (const auto& document : documents) {
            std::string text = readFile(document);
            // XML_PARSE_HUGE lifts libxml2's default nesting limit, which would reject the
            // 2000-level scene. NONET bars network access, and the last two flags keep the
            // parser's own messages out of the test output.
            xmlDocPtr doc = xmlReadMemory(text.data(), int(text.size()), document.string().c_str(), nullptr,
                                          XML_PARSE_NONET | XML_PARSE_HUGE | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
            EXPECT_NE(doc, nullptr) << label << ": " << document << " is not well-formed\n" << text.substr(0, 3000);
            xmlFreeDoc(doc);
            // The document is already freed here; doc is only tested for null, to skip the schema
            // run for text that did not parse. EXPECT_NE does not stop the loop.
            if (validate && doc && haveSchema()) {
                std::string output;
                EXPECT_TRUE(ExportTest::validatesAgainstSchema(document, output))
                    << label << ": " << document << "\n" << output;
            }
        }
    }

    // Without the schema file validation is skipped rather than failed, leaving only the
    // well-formedness check.
    static bool haveSchema()
    {
        return std::filesystem::exists(std::filesystem::path(VELLANOR_SCHEMA_DIR) / "collada-1.4.1.xsd");
    }

    Tavrin::COLLADAExporter mExporter;
    // Set only when load returns false and not cleared by a later success.
    std::string mLastError;
};

// Wraps a test's nodes and XRefs in the header fields. The scene's file path is the one the
// self-referring XRef cases name.
std::string sceneText(json body)
{
    body["format"] = "vellanor-host-scene";
    body["version"] = 1;
    body["scene"] = {{"file", "C:\\scenes\\main.max"}};
    return body.dump();
}

json namedNode(const std::string& name)
{
    return {{"name", name}};
}

TEST_F(ExportRobustness, MutatedScenesThatLoadExportWellFormed)
{
    const auto examples = SceneMutations::examples();
    int exported = 0, validated = 0;
    for (std::size_t e = 0; e < examples.size(); ++e) {
        // The cap is cumulative: if the first example yields only 30 exports, the second may go on
        // until the total is 100. The seed limit ends the loop when too many mutations are
        // refused.
        for (uint32_t seed = 1; seed <= 600 && exported < 50 * int(e + 1); ++seed) {
            // The seed depends only on the loop counters, so a label such as name#7 identifies a
            // repeatable scene.
            SceneMutations::Random r(seed * 104729u + uint32_t(e));
            std::string text = SceneMutations::mutate(examples[e].second, r);
            std::string label = examples[e].first + "#" + std::to_string(seed);
            if (!load(text, label))
                continue;
            std::string dump = dumpScene(scene());
            // The second pattern has no opening quote, so it matches both "inf" and "-inf". A name
            // that happens to match merely skips validation.
            bool finite = dump.find("\"nan\"") == std::string::npos && dump.find("inf\"") == std::string::npos;
            // Tested before the increment, so exports 0, 25, 50 and so on qualify. A non-finite
            // scene at such a mark loses its turn; the next one does not take it.
            bool validate = finite && exported % 25 == 0;
            exportAndCheck(label, validate);
            ++exported;
            validated += validate ? 1 : 0;
        }
    }
    // With 50 exports per example at most, this needs at least five examples.
    EXPECT_GT(exported, 200);
    // validated counts requests, which rise even when no schema is there to run.
    if (haveSchema()) {
        EXPECT_GT(validated, 3);
    }
}

TEST_F(ExportRobustness, UnusualNamesAndXRefs)
{
    const std::vector<std::string> names = {
        "",
        "   ",
        "\t",
        "caf\xc3\xa9 \xe2\x82\xac \xc5\xa0",          // Windows-1252
        "\xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x98\x80",  // beyond it
        "<node id=\"x\">&amp;</node>",
        "\"quoted\" 'single' & < >",
        "%2E%2E%5C%2E%2E%5Cevil",
        "..\\..\\evil",
        "]]>",
        "a\x01" "b\x1f" "c",
        "\xef\xbf\xbe\xef\xbf\xbf",                   // U+FFFE, U+FFFF
    };
    json nodes = json::array();
    for (const std::string& n : names)
        nodes.push_back(namedNode(n));
    struct Case {
        const char* what;
        json body;
    };
    const std::vector<Case> cases = {
        {"unusual names", {{"nodes", nodes}}},
        {"unusual names as children", {{"nodes", json::array({{{"name", "p"}, {"children", nodes}}})}}},
        {"names that repair alike",
         {{"nodes", json::array({namedNode("a b"), namedNode("a_b"), namedNode("a-b"), namedNode("a.b")})}}},
        {"scales",
         {{"nodes", json::array({
                        {{"name", "zero"}, {"transform", {{"type", "prs"}, {"scale", {0, 0, 0}}}}},
                        {{"name", "negative"}, {"transform", {{"type", "prs"}, {"scale", {-1, 2, -3}}}}},
                        {{"name", "huge"}, {"transform", {{"type", "prs"}, {"scale", {1e30, 1e30, 1e30}}}}},
                        {{"name", "tiny"}, {"transform", {{"type", "prs"}, {"scale", {1e-30, 1e-30, 1e-30}}}}},
                        {{"name", "mirrored"}, {"transform", {{"matrix", {{-1, 0, 0}, {0, 1, 0}, {0, 0, 1e20}, {1e30, 2, 3}}}}}},
                    })}}},
        {"xrefs to missing and self-referring scenes",
         {{"nodes", json::array({namedNode("anchor")})},
          {"xrefScenes", json::array({
                             {{"file", "C:\\nowhere\\missing.max"}},
                             {{"file", "C:\\scenes\\main.max"}, {"nodes", json::array({namedNode("inner")})}},
                             {{"file", "C:\\scenes\\main.max"}, {"parent", "anchor"}},
                             {{"file", ""}},
                             {{"file", "C:\\scenes\\%2E%2E%5Cevil.max"}},
                             {{"file", "C:\\scenes\\<x>&\".max"}},
                             {{"file", "C:\\scenes\\caf\xc3\xa9.max"}, {"disabled", true}},
                         })}}},
    };
    for (const Case& c : cases) {
        // ASSERT ends the test at the first case that does not load, so later cases are not run.
        ASSERT_TRUE(load(sceneText(c.body), c.what)) << mLastError;
        exportAndCheck(c.what, true);
    }
}

TEST_F(ExportRobustness, DeepHierarchiesAndNonFiniteTransforms)
{
    // 2000 levels: deeper than a scene file may nest, so built directly.
    INode* parent = nullptr;
    // Each node becomes the parent of the next. Names repeat every 26 levels: i = 0 and i = 26
    // both give "levela".
    for (int i = 0; i < 2000; ++i)
        parent = scene().createNode(u"level" + std::u16string(1, char16_t(u'a' + i % 26)), parent);
    exportAndCheck("2000 levels", false);

    scene().clear();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    INode* a = scene().createNode(u"nan");
    a->SetNodeTM(0, Matrix3(Point3(nan, 0, 0), Point3(0, 1, 0), Point3(0, 0, 1), Point3(0, 0, 0)));
    // A child of the NaN node, so its transform relative to the parent meets non-finite values on
    // both sides.
    INode* b = scene().createNode(u"inf", a);
    b->SetNodeTM(0, Matrix3(Point3(1, 0, 0), Point3(0, 1, 0), Point3(0, 0, 1), Point3(inf, -inf, nan)));
    INode* c = scene().createNode(u"allNan");
    c->SetNodeTM(0, Matrix3(Point3(nan, nan, nan), Point3(nan, nan, nan), Point3(nan, nan, nan),
                            Point3(nan, nan, nan)));
    exportAndCheck("non-finite transforms", false);
    // Same scene again, not rebuilt, with only the ini changed.
    exportAndCheck("non-finite transforms baked", false, "bakeMatrices=1\r\n");
}

}  // namespace
