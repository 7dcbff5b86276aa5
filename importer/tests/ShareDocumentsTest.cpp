// Documents on a server's share, imported by the stand-in host: the share's name is
// read as the file calls read a drive's, for the document and every document it refers
// to. The stand-in roots \\server\share at this machine's "/": each command runs in a
// mount namespace of its own where the test's "shares" folder is /srv, so \\srv\share
// is the test's "shares/share", and nothing of this machine is touched.
#include "importer/tests/HostProgramFixture.h"

#include <string>
#include <vector>

namespace ImportTest {

namespace {

const char* const ROOT = R"(<?xml version="1.0" encoding="utf-8"?>
<COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" version="1.4.1">
<asset><created>2020-01-01T00:00:00Z</created><modified>2020-01-01T00:00:00Z</modified>
<unit meter="1" name="meter"/><up_axis>Z_UP</up_axis></asset>
)";

// A document whose library holds the node `id`, a triangle named after it.
std::string libraryDocument(const std::string& id)
{
    return std::string(ROOT) + "<library_geometries><geometry id=\"" + id + "-g\" name=\"" + id +
           "-g\"><mesh>\n<source id=\"" + id + "-p\"><float_array id=\"" + id +
           "-pa\" count=\"9\">0 0 0 1 0 0 0 1 0</float_array>\n<technique_common><accessor source=\"#" + id +
           "-pa\" count=\"3\" stride=\"3\"><param name=\"X\" type=\"float\"/><param name=\"Y\" type=\"float\"/>"
           "<param name=\"Z\" type=\"float\"/></accessor></technique_common></source>\n<vertices id=\"" + id +
           "-v\"><input semantic=\"POSITION\" source=\"#" + id + "-p\"/></vertices>\n<triangles count=\"1\">"
           "<input semantic=\"VERTEX\" source=\"#" + id + "-v\" offset=\"0\"/><p>0 1 2</p></triangles>\n"
           "</mesh></geometry></library_geometries>\n<library_nodes><node id=\"" + id + "\" name=\"" + id +
           "\"><instance_geometry url=\"#" + id + "-g\"/></node></library_nodes>\n</COLLADA>\n";
}

// The main document: a node of its own, one from its relative external document and one
// from the document `far` names.
std::string mainDocument(const std::string& far)
{
    return std::string(ROOT) +
           "<library_visual_scenes><visual_scene id=\"scene\">\n"
           "<node id=\"Near\" name=\"Near\"><instance_node url=\"parts/near.dae#near\"/></node>\n"
           "<node id=\"Far\" name=\"Far\"><instance_node url=\"" + far + "#far\"/></node>\n"
           "</visual_scene></library_visual_scenes>\n<scene><instance_visual_scene url=\"#scene\"/></scene>\n"
           "</COLLADA>\n";
}

// A scene with an XRef scene, for the export.
const char* const XREF_SCENE = R"({"format": "vellanor-host-scene", "version": 1,
 "objects": [{"id": "box", "type": "primitive", "class": "box", "parameters": {"length": 10, "width": 10, "height": 10}}],
 "nodes": [{"name": "Crate", "object": "box"}],
 "xrefScenes": [{"file": "C:\\scenes\\props.max", "nodes": [{"name": "Prop", "object": "box"}]}]})";

}  // namespace

class ShareDocuments : public HostProgramTest {
protected:
    void SetUp() override
    {
        HostProgramTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        fs::create_directories(folder / "drive");
        fs::create_directories(folder / "shares/share");
        // Without a namespace of the test's own, no share can be had here.
        const std::string probe = "unshare -rm sh -c 'mount --bind \"$0\" /srv' '" + (folder / "shares").string() +
                                  "' >/dev/null 2>&1";
        if (std::system(probe.c_str()) != 0) {
            const char* why = "no mount namespace of a test's own here (unshare -rm and mount --bind on /srv)";
            if (std::getenv("VELLANOR_FULL_RUN"))
                FAIL() << why;
            GTEST_SKIP() << why;
        }
    }

    // Writes `text` to `relative` below `root` ("drive" or "shares/share").
    void put(const std::string& root, const std::string& relative, const std::string& text) const
    {
        const fs::path file = folder / root / relative;
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }

    // The host program run with drive C and the share in place.
    int onShare(const std::string& arguments)
    {
        return exitStatus(host(arguments, "VELLANOR_DRIVE_ROOT='" + (folder / "drive").string() +
                                              "' unshare -rm sh -c 'mount --bind \"$0\" /srv && exec \"$@\"' '" +
                                              (folder / "shares").string() + "' "));
    }

    // The scene dump of an import of `document`, which must succeed without a warning.
    std::string imported(const std::string& document)
    {
        clearLog();
        fs::remove(folder / "dump.json");
        EXPECT_EQ(onShare("import '" + document + "' --dump dump.json"), 0) << log();
        EXPECT_EQ(log().find("[log"), std::string::npos) << log();
        return readFile(folder / "dump.json");
    }
};

// A document on a share, its relative external document and an absolute reference to a
// share give the scene the same documents give from a drive, named as a share is or in
// its long form; a drive's document reads a share's too. localhost is this machine.
TEST_F(ShareDocuments, ADocumentOnAShareImportsAsFromADrive)
{
    for (const char* root : {"drive", "shares/share"}) {
        put(root, "dir/parts/near.dae", libraryDocument("near"));
        put(root, "lib/far.dae", libraryDocument("far"));
    }
    put("drive", "dir/main.dae", mainDocument("file:///C:/lib/far.dae"));
    const std::string fromDrive = imported("C:\\dir\\main.dae");
    ASSERT_NE(fromDrive.find("\"name\": \"near\""), std::string::npos) << fromDrive;
    ASSERT_NE(fromDrive.find("\"name\": \"far\""), std::string::npos) << fromDrive;

    struct Row {
        const char* what;
        std::string root;       // where the main document lies
        std::string far;        // its absolute reference
        std::string document;   // the name the host is given
    };
    const std::vector<Row> rows = {
        {"a share", "shares/share", "file://srv/share/lib/far.dae", "\\\\srv\\share\\dir\\main.dae"},
        {"a share in the long form", "shares/share", "file://srv/share/lib/far.dae",
         "\\\\?\\UNC\\srv\\share\\dir\\main.dae"},
        {"a drive's document naming a share", "drive", "file://srv/share/lib/far.dae", "C:\\dir\\main.dae"},
        {"a share's document naming a drive", "shares/share", "file:///C:/lib/far.dae",
         "\\\\srv\\share\\dir\\main.dae"},
        {"localhost in a reference", "drive", "file://localhost/C:/lib/far.dae", "C:\\dir\\main.dae"},
        {"LOCALHOST in a reference", "drive", "file://LOCALHOST/C:/lib/far.dae", "C:\\dir\\main.dae"},
        {"localhost as the document's name", "drive", "file:///C:/lib/far.dae", "file://localhost/C:/dir/main.dae"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        put(row.root, "dir/main.dae", mainDocument(row.far));
        EXPECT_EQ(imported(row.document), fromDrive);
        fs::remove(folder / row.root / "dir/main.dae");
    }
}

// An export to a share writes what an export to a drive writes, and its documents, the
// XRef document with them, import again as the drive's do.
TEST_F(ShareDocuments, AnExportToAShareImportsAgain)
{
    put("drive", "cfg/Vellanor.ini", "[Vellanor]\r\nxrefs=1\r\n");
    put("drive", "scene.json", XREF_SCENE);
    fs::create_directories(folder / "drive/out");
    fs::create_directories(folder / "shares/share/out");
    // The host program reads the scene file by this machine's name.
    const std::string scene = (folder / "drive/scene.json").string();
    ASSERT_EQ(onShare("--plugcfg 'C:\\cfg' export '" + scene + "' 'C:\\out\\main.dae' --silent"), 0) << log();
    ASSERT_EQ(onShare("--plugcfg 'C:\\cfg' export '" + scene + "' '\\\\srv\\share\\out\\main.dae' --silent"), 0)
        << log();
    for (const char* document : {"main.dae", "props.dae"}) {
        SCOPED_TRACE(document);
        const std::string onDrive = readFile(folder / "drive/out" / document);
        ASSERT_FALSE(onDrive.empty());
        std::string onShareBytes = readFile(folder / "shares/share/out" / document);
        // Only the times it was made at differ.
        for (const char* tag : {"<created>", "<modified>"}) {
            const std::size_t a = onDrive.find(tag);
            const std::size_t b = onShareBytes.find(tag);
            ASSERT_NE(a, std::string::npos);
            ASSERT_NE(b, std::string::npos);
            onShareBytes.replace(b, onShareBytes.find('<', b + 1) - b, onDrive.substr(a, onDrive.find('<', a + 1) - a));
        }
        EXPECT_EQ(onShareBytes, onDrive);
    }
    const std::string fromDrive = imported("C:\\out\\main.dae");
    ASSERT_NE(fromDrive.find("\"name\": \"Prop\""), std::string::npos) << fromDrive;
    EXPECT_EQ(imported("\\\\srv\\share\\out\\main.dae"), fromDrive);
    EXPECT_EQ(imported("\\\\?\\UNC\\srv\\share\\out\\main.dae"), fromDrive);
}

}  // namespace ImportTest
