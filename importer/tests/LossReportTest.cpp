// Documents as other tools write them that hold what the import cannot take whole: sources
// of a width their semantic does not have, curves and skins that fail their checks, index
// lists that end inside a face, instance_node cycles and a skin without a mesh. Each loss is
// one warning in the host's log, once per document, and everything whole still arrives.
#include "importer/tests/HostProgramFixture.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace ImportTest {

namespace {

// Opens the document and leaves the COLLADA element open: sceneOf closes it, and a document
// without a scene has to add the closing tag itself. The unit is one metre and Z is up, so values
// arrive unscaled and unturned in a host scene of metres.
std::string root(const std::string& tool)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" version=\"1.4.1\">\n"
           "<asset><contributor><authoring_tool>" +
           tool +
           "</authoring_tool></contributor><created>2020-01-01T00:00:00Z</created>"
           "<modified>2020-01-01T00:00:00Z</modified><unit meter=\"1\" name=\"meter\"/><up_axis>Z_UP</up_axis>"
           "</asset>\n";
}

// Writes one float source. The array's id is the source's with "-a" added, and the accessor counts
// elements, not values: 12 values with a stride of 3 give a count of 4. The text is not measured,
// so count has to match the numbers in values unless a test wants them to differ.
std::string floats(const std::string& id, const std::string& values, int count, int stride,
                   const std::string& params)
{
    return "<source id=\"" + id + "\"><float_array id=\"" + id + "-a\" count=\"" + std::to_string(count) + "\">" +
           values + "</float_array><technique_common><accessor source=\"#" + id + "-a\" count=\"" +
           std::to_string(count / stride) + "\" stride=\"" + std::to_string(stride) + "\">" + params +
           "</accessor></technique_common></source>\n";
}

// The three parameters of a position or normal. The tangent source below adds a W to them to
// become one value too wide.
const char* const XYZ = R"(<param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/>)";

// A mesh over the four corners of a unit square with normals and the sources given; its
// faces `primitive`, whose inputs read "<id>-v" and "<id>-n".
std::string square(const std::string& id, const std::string& primitive, const std::string& sources = "")
{
    // The ids follow from the geometry's: "-p" for positions, "-n" for the single normal 0 0 1,
    // "-v" for the vertices. Corners 0 to 3 run round the square, so 0 1 2 and 0 2 3 are its two
    // triangles. The positions come first, which a test below uses to find their accessor.
    return "<geometry id=\"" + id + "\" name=\"" + id + "\"><mesh>\n" +
           floats(id + "-p", "0 0 0 1 0 0 1 1 0 0 1 0", 12, 3, XYZ) + floats(id + "-n", "0 0 1", 3, 3, XYZ) +
           sources + "<vertices id=\"" + id + "-v\"><input semantic=\"POSITION\" source=\"#" + id +
           "-p\"/></vertices>\n" + primitive + "\n</mesh></geometry>\n";
}

// Has to be the last piece of a document, since it closes the COLLADA element. Library nodes are
// put before the visual scene that instances them.
std::string sceneOf(const std::string& nodes, const std::string& libraryNodes = "")
{
    return libraryNodes + "<library_visual_scenes><visual_scene id=\"scene\">" + nodes +
           "</visual_scene></library_visual_scenes>\n<scene><instance_visual_scene url=\"#scene\"/></scene>\n"
           "</COLLADA>\n";
}

// Name and id are the same, so a test can find the node again by the text that it passed in here.
std::string shown(const std::string& node, const std::string& geometry)
{
    return "<node id=\"" + node + "\" name=\"" + node + "\"><instance_geometry url=\"#" + geometry +
           "\"/></node>\n";
}

// A skin of one joint "J0" over `source`; `v` its joint and weight index pairs.
std::string skin(const std::string& id, const std::string& source, const std::string& v)
{
    // The source is a url and carries its own "#", while id is bare. Each of the four vertices has
    // one influence, so v must hold eight numbers, a joint index and a weight index for each
    // vertex. There is one joint and one weight, so 0 is the one valid index for both: "0 0 0 5 0
    // 0 0 0" gives the second vertex weight 5, which does not exist.
    return "<controller id=\"" + id + "\" name=\"" + id + "\"><skin source=\"" + source +
           "\">\n<bind_shape_matrix>1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1</bind_shape_matrix>\n<source id=\"" + id +
           "-j\"><Name_array id=\"" + id + "-ja\" count=\"1\">J0</Name_array><technique_common><accessor source=\"#" +
           id + "-ja\" count=\"1\" stride=\"1\"><param name=\"JOINT\" type=\"name\"/></accessor></technique_common>"
           "</source>\n" +
           floats(id + "-m", "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1", 16, 16,
                  "<param name=\"TRANSFORM\" type=\"float4x4\"/>") +
           floats(id + "-w", "1", 1, 1, "<param name=\"WEIGHT\" type=\"float\"/>") +
           "<joints><input semantic=\"JOINT\" source=\"#" + id + "-j\"/><input semantic=\"INV_BIND_MATRIX\" "
           "source=\"#" + id + "-m\"/></joints>\n<vertex_weights count=\"4\"><input semantic=\"JOINT\" source=\"#" +
           id + "-j\" offset=\"0\"/><input semantic=\"WEIGHT\" source=\"#" + id +
           "-w\" offset=\"1\"/><vcount>1 1 1 1</vcount><v>" + v + "</v></vertex_weights>\n</skin></controller>\n";
}

// The joint serves two purposes: skins name it as their skeleton by id, and animations reach its
// translation through the sid "location".
const char* const JOINT =
    R"(<node id="J0" name="J0" sid="J0" type="JOINT"><translate sid="location">0 0 0</translate></node>
)";

std::string skinned(const std::string& node, const std::string& controller)
{
    return "<node id=\"" + node + "\" name=\"" + node + "\"><instance_controller url=\"#" + controller +
           "\"><skeleton>#J0</skeleton></instance_controller></node>\n";
}

// Writes documents into the test's folder, has the host program import them and judges the result
// by the dumped scene and the host's log. A loss test therefore has two halves: the warning must
// be there the right number of times, and what was whole must be in the scene.
class LossReport : public HostProgramTest {
protected:
    // Imports the document into an empty scene; the log holds this import only.
    nlohmann::json import(const std::string& document)
    {
        write("scene.dae", document);
        clearLog();
        return importIntoEmptyScene("scene.dae");
    }
    // The stream is a temporary, closed at the end of the statement, so the text is on disk before
    // the host is started.
    void write(const std::string& name, const std::string& text) { std::ofstream(folder / name) << text; }
    // Searches depth first, a parent before its children, and gives the first match or null. The
    // pointer points into the JSON passed in, so that must outlive it; callers keep the scene in a
    // local variable.
    static const nlohmann::json* node(const nlohmann::json& nodes, const std::string& name)
    {
        for (const nlohmann::json& n : nodes) {
            if (n.value("name", std::string()) == name)
                return &n;
            // The key is tested first because reading a missing key of a const JSON object is
            // undefined.
            if (n.contains("children"))
                if (const nlohmann::json* found = node(n["children"], name))
                    return found;
        }
        return nullptr;
    }
    // The faces of the mesh a node shows; -1 when it shows none.
    static long facesOf(const nlohmann::json& scene, const std::string& name)
    {
        // A missing node gives -1 as well, which keeps both cases apart from a mesh that came in
        // with 0 faces.
        const nlohmann::json* n = node(scene["nodes"], name);
        if (n == nullptr)
            return -1;
        for (const nlohmann::json& object : scene["objects"])
            if (object["id"] == (*n)["object"] && object.contains("mesh"))
                return long(object["mesh"]["faces"].size());
        return -1;
    }
    // The warnings that hold every one of the words.
    std::vector<std::string> warningsWith(const std::vector<std::string>& words) const
    {
        std::vector<std::string> found;
        // All words must stand in the same line. Words spread over two warnings find nothing, so a
        // result of one means that a single warning names both the document and the loss.
        for (const std::string& line : warnings())
            if (std::all_of(words.begin(), words.end(),
                            [&](const std::string& w) { return line.find(w) != std::string::npos; }))
                found.push_back(line);
        return found;
    }
    // How often the text stands in the whole log, warnings and printed lines alike.
    std::size_t inLog(const std::string& text) const
    {
        // Counts in the raw log and not in the list of warnings, so it also sees text that was
        // printed past the host's log.
        const std::string all = log();
        std::size_t count = 0;
        for (std::size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1))
            ++count;
        return count;
    }
    bool loggedErrors() const { return log().find("[log error]") != std::string::npos; }
};

// Sources of a width their semantic cannot take, a Bezier curve without tangents and a
// skin whose weight index passes its weights, in the opened document and in one it refers
// to: each is one warning naming its document, though both loads read them, and nothing
// of it is printed beside the log.
TEST_F(LossReport, DataTheLoaderLeavesOutIsWarnedOncePerDocument)
{
    // Builds a mesh whose colours have two components: 8 values with a stride of 2 make 4
    // elements, one for each corner, so the width is the one thing wrong. It is used for both
    // documents under different ids.
    auto colored = [](const std::string& id) {
        return square(id,
                      "<triangles count=\"1\"><input semantic=\"VERTEX\" source=\"#" + id +
                          "-v\" offset=\"0\"/><input semantic=\"COLOR\" source=\"#" + id +
                          "-c\" offset=\"0\" set=\"0\"/><p>0 1 2</p></triangles>",
                      floats(id + "-c", "1 0 0 1 1 1 0 0", 8, 2,
                             "<param name=\"R\" type=\"float\"/><param name=\"G\" type=\"float\"/>"));
    };
    // Three sources of a wrong width in one mesh: texture coordinates of 1 component, tangents of
    // 4 and binormals of 2. Each holds four elements, so that the indices 0 1 2 are valid in all
    // of them.
    const std::string widths = square(
        "tb",
        "<triangles count=\"1\"><input semantic=\"VERTEX\" source=\"#tb-v\" offset=\"0\"/>"
        "<input semantic=\"TEXCOORD\" source=\"#tb-t\" offset=\"0\" set=\"0\"/>"
        "<input semantic=\"TEXTANGENT\" source=\"#tb-g\" offset=\"0\" set=\"0\"/>"
        "<input semantic=\"TEXBINORMAL\" source=\"#tb-b\" offset=\"0\" set=\"0\"/><p>0 1 2</p></triangles>",
        floats("tb-t", "0 1 1 0", 4, 1, "<param name=\"S\" type=\"float\"/>") +
            floats("tb-g", "1 0 0 0 1 0 0 0 1 0 0 0 1 0 0 0", 16, 4,
                   XYZ + std::string("<param name=\"W\" type=\"float\"/>")) +
            floats("tb-b", "0 1 0 1 0 1 0 1", 8, 2,
                   "<param name=\"X\" type=\"float\"/><param name=\"Y\" type=\"float\"/>"));
    // Both keys ask for Bezier interpolation, but the sampler has no tangent inputs. The whole
    // curve is lost then, not a single key.
    const std::string curve =
        "<library_animations><animation id=\"move\">" +
        floats("move-in", "0 1", 2, 1, "<param name=\"TIME\" type=\"float\"/>") +
        floats("move-out", "0 5", 2, 1, "<param name=\"X\" type=\"float\"/>") +
        "<source id=\"move-i\"><Name_array id=\"move-ia\" count=\"2\">BEZIER BEZIER</Name_array><technique_common>"
        "<accessor source=\"#move-ia\" count=\"2\" stride=\"1\"><param name=\"INTERPOLATION\" type=\"name\"/>"
        "</accessor></technique_common></source>\n<sampler id=\"move-s\">"
        "<input semantic=\"INPUT\" source=\"#move-in\"/><input semantic=\"OUTPUT\" source=\"#move-out\"/>"
        "<input semantic=\"INTERPOLATION\" source=\"#move-i\"/></sampler>"
        "<channel source=\"#move-s\" target=\"J0/location.X\"/></animation></library_animations>\n";
    // The second document has library nodes but no scene, so its closing tag is written here. It
    // must exist before the import, as the opened document reaches it through an instance_node
    // url.
    write("other.dae", root("Blender 2.79") + "<library_geometries>" + colored("far") +
                           "</library_geometries>\n<library_nodes><node id=\"Far\" name=\"Far\"><instance_geometry "
                           "url=\"#far\"/></node></library_nodes>\n</COLLADA>\n");
    const std::string whole = square("sq", "<triangles count=\"2\"><input semantic=\"VERTEX\" source=\"#sq-v\" "
                                           "offset=\"0\"/><p>0 1 2 0 2 3</p></triangles>");
    // An accessor that counts 2^31 elements over the square's 12 values, and a spline of an
    // interpolation splines do not have.
    std::string counted = square("big", "<triangles count=\"1\"><input semantic=\"VERTEX\" source=\"#big-v\" "
                                        "offset=\"0\"/><p>0 1 2</p></triangles>");
    // The first count of 4 in the text is that of the position accessor (12 values / 3), because
    // square writes the positions first; 9 is the length of the text replaced. The new count,
    // 2147483648, is one more than a signed 32-bit integer can hold.
    counted.replace(counted.find("count=\"4\""), 9, "count=\"2147483648\"");
    // The first interpolation is known and the second is not, so the warning has to name the
    // second and the first can stay.
    const std::string spline =
        "<geometry id=\"path\" name=\"path\"><spline>" + floats("path-p", "0 0 0 1 0 0", 6, 3, XYZ) +
        "<source id=\"path-i\"><Name_array id=\"path-ia\" count=\"2\">LINEAR CARDINAL</Name_array><technique_common>"
        "<accessor source=\"#path-ia\" count=\"2\" stride=\"1\"><param name=\"INTERPOLATION\" type=\"name\"/>"
        "</accessor></technique_common></source>\n<control_vertices><input semantic=\"POSITION\" source=\"#path-p\"/>"
        "<input semantic=\"INTERPOLATION\" source=\"#path-i\"/></control_vertices></spline></geometry>\n";
    // The spline is not shown by any node, and its warning is expected all the same: the loss is
    // reported when the library is read, not when something uses it.
    const nlohmann::json scene =
        import(root("Blender 2.79") + "<library_geometries>" + colored("rg") + widths + whole +
               counted + spline + "</library_geometries>\n<library_controllers>" + skin("bad", "#sq", "0 0 0 5 0 0 0 0") +
               "</library_controllers>\n" + curve +
               sceneOf(JOINT + shown("Red", "rg") + shown("Wide", "tb") + shown("Big", "big") + skinned("Body", "bad") +
                       "<node id=\"There\" name=\"There\"><instance_node url=\"other.dae#Far\"/></node>\n"));
    // The tail of the file name together with the start of the line number. A warning that
    // contains it has told the reader both the document and the place.
    const std::string opened = "scene.dae\", line ";
    const std::vector<std::vector<std::string>> losses = {
        {opened, "The color source #rg-c has a wrong dimension of 2. Dimensions between 3 (RGB) and 4 (RGBA) are "
                 "allowed. The mesh \"rg\" takes no values from it."},
        {opened, "The uv source #tb-t has a wrong dimension of 1. Dimensions between 2 and 4 are allowed. The mesh "
                 "\"tb\" takes no values from it."},
        {opened, "The tangent source #tb-g has a wrong dimension of 4. Dimensions must be 3. The mesh \"tb\" takes no "
                 "values from it."},
        {opened, "The binormal source #tb-b has a wrong dimension of 2. Dimensions must be 3. The mesh \"tb\" takes "
                 "no values from it."},
        {opened, "Animation curve \"move\" not valid! Found 0 IN tangent values for 4 tangents (and 1 more problem); "
                 "the curve is left out."},
        {opened, "Skin controller \"bad\" not valid! weight index 1=5 points outside of weight array of length 1; the "
                 "skin is left out."},
        {"other.dae\", line ", "The color source #far-c has a wrong dimension of 2."},
        {opened, "The source \"big-p\" counts 2147483648 element(s) of 3 value(s), but its array holds 12 value(s): "
                 "only the 4 whole element(s) it holds are read."},
        {opened, "The spline \"path\" has the unknown interpolation \"CARDINAL\"; it and the interpolations after it "
                 "are left out."},
    };
    // The size must be exactly 1. Zero means a silent loss, and two mean that a repeated load of
    // the same document has warned again.
    for (const std::vector<std::string>& words : losses)
        EXPECT_EQ(warningsWith(words).size(), 1u) << words.back() << "\n" << log();
    // Five sources have a wrong width: the colours of the meshes "rg" and "far" and the uv,
    // tangent and binormal sources of "tb". The whole log is counted here, so a sixth hit would be
    // a message printed beside the warnings.
    EXPECT_EQ(inLog("has a wrong dimension of"), 5u) << log();
    EXPECT_EQ(inLog("ERROR: ["), 0u) << log();
    EXPECT_FALSE(loggedErrors()) << log();
    // What is whole still comes in.
    EXPECT_EQ(facesOf(scene, "Red"), 1) << log();
    EXPECT_EQ(facesOf(scene, "Wide"), 1) << log();
    EXPECT_EQ(facesOf(scene, "Far"), 1) << log();
    // The huge count is cut down to the 4 elements that the array holds, and the triangle uses the
    // first three of them, so nothing of the mesh is lost.
    EXPECT_EQ(facesOf(scene, "Big"), 1) << log();
}

// Index lists that end inside a face keep the whole faces before it; what makes none is
// named once, with the mesh.
TEST_F(LossReport, IndicesThatMakeNoWholeFaceAreLeftOutAndNamed)
{
    // 333333 triples are 999999 indices, and the last "3" makes a million, one more than a
    // multiple of three. This puts the surplus index at the end of a long list, where a loader
    // that works in portions could lose track of whole triangles.
    std::string million;
    for (int i = 0; i < 333333; ++i)
        million += "0 1 2 ";
    million += "3";
    const std::string vertex = "<input semantic=\"VERTEX\" source=\"#sq-v\" offset=\"0\"/>";
    const std::string normal = "<input semantic=\"NORMAL\" source=\"#sq-n\" offset=\"1\"/>";
    struct Case {
        const char* name;
        std::string primitive;
        long faces;
        std::string words;
    };
    // Each case ends its list at a different place. Four indices are one triangle and 1 over. With
    // two inputs a vertex takes two values, so seven values are three vertices and 1 value over.
    // Ten values are five vertices, enough for one of the two faces of three. Six indices after a
    // vcount of 4 leave 2. A strip of four vertices makes two triangles, and a strip of two makes
    // none.
    const Case cases[] = {
        {"one index past a triangle", "<triangles count=\"1\">" + vertex + "<p>0 1 2 0</p></triangles>", 1,
         "left out of a triangles element: 1 vertex past its last whole triangle."},
        {"a million indices one past a whole triangle", "<triangles count=\"333333\">" + vertex + "<p>" + million +
                                                            "</p></triangles>",
         333333, "left out of a triangles element: 1 vertex past its last whole triangle."},
        {"a vertex cut short", "<triangles count=\"1\">" + vertex + normal + "<p>0 0 1 0 2 0 3</p></triangles>", 1,
         "left out of a triangles element: 1 index value of vertices cut short (a vertex takes 2)."},
        {"a polylist short of its vcount",
         "<polylist count=\"2\">" + vertex + normal + "<vcount>3 3</vcount><p>0 0 1 0 2 0 0 0 2 0</p></polylist>", 1,
         "left out of a polylist element: 1 face of its vcount whose vertices it does not hold."},
        {"a polylist past its vcount",
         "<polylist count=\"1\">" + vertex + "<vcount>4</vcount><p>0 1 2 3 0 2</p></polylist>", 1,
         "left out of a polylist element: 2 vertices past the faces of its vcount."},
        {"a strip of two", "<tristrips count=\"2\">" + vertex + "<p>0 1 3 2</p><p>0 1</p></tristrips>", 2,
         "left out of a tristrips element: 1 strip or fan of fewer than three vertices."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const nlohmann::json scene =
            import(root("SketchUp 8") + "<library_geometries>" + square("sq", c.primitive) + "</library_geometries>\n" +
                   sceneOf(shown("Shown", "sq")));
        EXPECT_EQ(facesOf(scene, "Shown"), c.faces) << log();
        const std::vector<std::string> lines = warnings();
        // The number of warnings is checked before the text, so the loss has one message and
        // nothing else is reported. The assertion also guards the access to the first line that
        // follows.
        ASSERT_EQ(lines.size(), 1u) << log();
        EXPECT_NE(lines[0].find("Mesh \"sq\": " + c.words + " Its whole faces are kept."), std::string::npos) << log();
        EXPECT_FALSE(loggedErrors()) << log();
    }
}

// A curve of three keys on the X of node "Mover"'s translation, or on the matrix of node "Turned".
std::string moving(const std::string& times, const std::string& values)
{
    // The counts are fixed at three, so times and values must hold three numbers each. The sampler
    // names no interpolation, which leaves the curve without any other oddity to warn about.
    return "<library_animations><animation id=\"move\">" +
           floats("move-in", times, 3, 1, "<param name=\"TIME\" type=\"float\"/>") +
           floats("move-out", values, 3, 1, "<param name=\"X\" type=\"float\"/>") +
           "<sampler id=\"move-s\"><input semantic=\"INPUT\" source=\"#move-in\"/><input semantic=\"OUTPUT\" "
           "source=\"#move-out\"/></sampler><channel source=\"#move-s\" target=\"Mover/location.X\"/></animation>"
           "</library_animations>\n";
}

std::string turning(const std::string& second)
{
    // Two keys at 0 and 1 s. The first is the identity, and the second is the sixteen numbers
    // given: 32 values with a stride of 16 make two matrices.
    return "<library_animations><animation id=\"turn\">" +
           floats("turn-in", "0 1", 2, 1, "<param name=\"TIME\" type=\"float\"/>") +
           floats("turn-out", "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1 " + second, 32, 16,
                  "<param name=\"TRANSFORM\" type=\"float4x4\"/>") +
           "<sampler id=\"turn-s\"><input semantic=\"INPUT\" source=\"#turn-in\"/><input semantic=\"OUTPUT\" "
           "source=\"#turn-out\"/></sampler><channel source=\"#turn-s\" target=\"Turned/transform\"/></animation>"
           "</library_animations>\n";
}

// The sids "location" here and "transform" below are what the channel targets of the two
// animations name. Change them together, or the curves find nothing to move.
const char* const MOVER = "<node id=\"Mover\" name=\"Mover\"><translate sid=\"location\">0 0 0</translate></node>\n";
const char* const TURNED =
    "<node id=\"Turned\" name=\"Turned\"><matrix sid=\"transform\">1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1</matrix></node>\n";

// What is no finite number in host units (positions, normals, map values, key times and values, transforms,
// colours, the unit's scale) and polygons of one or two corners: each is left out, named once, and the
// dump of the import loads again to the same text.
TEST_F(LossReport, ValuesThatAreNoNumbersAndFacesOfTwoCornersAreLeftOutAndNamed)
{
    const std::string vertex = "<input semantic=\"VERTEX\" source=\"#sq-v\" offset=\"0\"/>";
    const std::string normal = "<input semantic=\"NORMAL\" source=\"#sq-n\" offset=\"0\"/>";
    // Corner 3 belongs to the second triangle alone. A fourth corner that is no number therefore
    // costs exactly one face, and the first stays: this is why so many cases below expect 1.
    const std::string two = "<triangles count=\"2\">" + vertex + "<p>0 1 2 0 2 3</p></triangles>";
    // A square whose fourth corner is `corner`, its two triangles sharing the first three.
    auto cornered = [&](const std::string& corner, const std::string& unit = "1") {
        // The mesh is written out here because square has fixed positions. The unit is changed in
        // the finished header by replacing the nine characters that give the metre value.
        std::string head = root("SketchUp 8");
        head.replace(head.find("meter=\"1\""), 9, "meter=\"" + unit + "\"");
        return head + "<library_geometries><geometry id=\"sq\" name=\"sq\"><mesh>\n" +
               floats("sq-p", "0 0 0 1 0 0 1 1 0 " + corner, 12, 3, XYZ) + "<vertices id=\"sq-v\"><input "
               "semantic=\"POSITION\" source=\"#sq-p\"/></vertices>\n" + two + "\n</mesh></geometry>"
               "</library_geometries>\n" + sceneOf(shown("Shown", "sq"));
    };
    auto squared = [&](const std::string& primitive, const std::string& sources = "") {
        return root("SketchUp 8") + "<library_geometries>" + square("sq", primitive, sources) +
               "</library_geometries>\n" + sceneOf(shown("Shown", "sq"));
    };
    // The common part of the messages. The full sentence is checked for some cases, and the others
    // check just the part that differs.
    const std::string noNumber = "no finite numbers (NaN, infinite, or past the float range in host units) are left out: ";
    struct Case {
        const char* name;
        std::string document;
        std::string unit;
        long faces;
        std::string words;
    };
    // A float ends near 3.4e38, so 1e39, 3.5e38 and a number of 91 nines are past it, although a
    // double holds them. 1e38 fits in metres but is 1e41 in a scene of millimetres, which is why
    // some cases name that unit. A unit of 3e38 metres fails in the same way; the document is then
    // read in metres and keeps both faces. In the polylist the corner counts 1, 2 and 3 leave one
    // face. A face count of -1 marks documents without a mesh.
    const Case cases[] = {
        {"a position NaN", cornered("NaN 1 0"), "meters", 1, "Mesh \"sq\": values that are " + noNumber + "1 position, with 1 face that uses them."},
        {"a position -INF", cornered("0 -INF 0"), "meters", 1, "1 position, with 1 face that uses them."},
        {"a position 1e39", cornered("0 1 1e39"), "meters", 1, "1 position, with 1 face that uses them."},
        {"a position 3.5e38", cornered("3.5e38 1 0"), "meters", 1, "1 position, with 1 face that uses them."},
        {"a position of 91 digits", cornered(std::string(91, '9') + " 1 0"), "meters", 1,
         "1 position, with 1 face that uses them."},
        {"a position past the float range in millimetres", cornered("1e38 1 0"), "millimeters", 1,
         "1 position, with 1 face that uses them."},
        {"a normal NaN",
         squared("<triangles count=\"2\">" + vertex + "<input semantic=\"NORMAL\" source=\"#sq-nn\" offset=\"0\"/>"
                 "<p>0 1 2 0 2 3</p></triangles>",
                 floats("sq-nn", "0 0 1 0 0 1 0 0 1 0 NaN 1", 12, 3, XYZ)),
         "meters", 1, "Mesh \"sq\": values that are " + noNumber + "1 normal, with 1 face that uses them."},
        {"a texture coordinate INF",
         squared("<triangles count=\"2\">" + vertex + "<input semantic=\"TEXCOORD\" source=\"#sq-t\" offset=\"0\" "
                 "set=\"0\"/><p>0 1 2 0 2 3</p></triangles>",
                 floats("sq-t", "0 0 1 0 1 1 INF 1", 8, 2, "<param name=\"S\" type=\"float\"/><param name=\"T\" type=\"float\"/>")),
         "meters", 1, "1 texture coordinate or colour, with 1 face that uses them."},
        {"a polylist of one and two corners",
         squared("<polylist count=\"3\">" + vertex + "<vcount>1 2 3</vcount><p>0 0 1 0 1 2</p></polylist>"), "meters", 1,
         "Mesh \"sq\": 2 faces of fewer than three corners left out: a polygon has three at least."},
        {"polygons of two corners",
         squared("<polygons count=\"2\">" + vertex + "<p>0 1</p><p>0 1 2</p></polygons>"), "meters", 1,
         "Mesh \"sq\": 1 face of fewer than three corners left out"},
        {"a key value NaN", root("SketchUp 8") + moving("0 1 2", "0 NaN 2") + sceneOf(MOVER), "meters", -1,
         "Animation \"move\": 1 key whose time or value is no finite number"},
        {"a key value INF", root("SketchUp 8") + moving("0 1 2", "0 1 INF") + sceneOf(MOVER), "meters", -1,
         "Animation \"move\": 1 key whose time or value is no finite number"},
        {"a key time NaN", root("SketchUp 8") + moving("0 NaN 2", "0 1 2") + sceneOf(MOVER), "meters", -1,
         "Animation \"move\": 1 key whose time or value is no finite number"},
        {"a key past the float range in millimetres", root("SketchUp 8") + moving("0 1 2", "0 1 1e38") + sceneOf(MOVER),
         "millimeters", -1, "Node \"Mover\", its position: 1 key is left out, as the conversion to host units"},
        {"a matrix key NaN", root("SketchUp 8") + turning("1 0 0 0 0 NaN 0 0 0 0 1 0 0 0 0 1") + sceneOf(TURNED), "meters", -1,
         "Animation \"turn\": 1 key whose time or value is no finite number"},
        {"a transform past the float range in millimetres",
         root("SketchUp 8") + sceneOf("<node id=\"Far\" name=\"Far\"><translate>1e38 0 0</translate></node>\n"),
         "millimeters", -1, "Node \"Far\": its transform is no finite number"},
        {"a unit past the float range in millimetres", cornered("0 1 0", "3e38"), "millimeters", 2,
         "gives meter=\"3e+38\", which host units cannot hold (past the float range): the document is read in metres."},
        {"a light colour NaN",
         root("SketchUp 8") + "<library_lights><light id=\"lamp\" name=\"lamp\"><technique_common><point><color>1 NaN 1"
         "</color></point></technique_common></light></library_lights>\n" +
         sceneOf("<node id=\"L\" name=\"L\"><instance_light url=\"#lamp\"/></node>\n"),
         "meters", -1, "Light \"lamp\": its colour is no finite number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write("scene.dae", c.document);
        clearLog();
        // Calls the host directly and not through import(), because the unit of the receiving
        // scene changes from case to case.
        const nlohmann::json scene = importIntoEmptyScene("scene.dae", c.unit);
        if (c.faces >= 0) {
            EXPECT_EQ(facesOf(scene, "Shown"), c.faces) << log();
        }
        EXPECT_EQ(warningsWith({c.words}).size(), 1u) << log();
        // Together with the line above: the expected words are found once, and that warning is the
        // only one.
        EXPECT_EQ(warnings().size(), 1u) << log();
        // Has the host load its own dump and write it again. JSON has no way to write NaN or
        // infinity, so such a value left in the scene would not come back as it was, and the two
        // texts would differ.
        EXPECT_EQ(host("dump imported.json again.json"), 0) << log();
        EXPECT_EQ(readFile(folder / "again.json"), readFile(folder / "imported.json"));
        // Without this, a host that failed to write the file in the next case would leave the old
        // one to be compared.
        fs::remove(folder / "again.json");
    }
}

// A camera of the optics given; `kind` perspective or orthographic.
std::string camera(const std::string& kind, const std::string& optics)
{
    // Gives a whole document. The kind is used as the element's name, so it must be spelled as the
    // schema has it, and optics is put inside it unchanged.
    return root("SketchUp 8") + "<library_cameras><camera id=\"cam\" name=\"cam\"><optics><technique_common><" + kind +
           ">" + optics + "</" + kind + "></technique_common></optics></camera></library_cameras>\n" +
           sceneOf("<node id=\"C\" name=\"C\"><instance_camera url=\"#cam\"/></node>\n");
}

// A skin of joints J0 (at the origin) and J1 (at 1 0 0) over "sq", as the square's four vertices weigh them.
std::string twoJointSkin(const std::string& bindShape, const std::string& inverseBinds, const std::string& weights,
                         int matrices = 2)
{
    // The vcount of 1 2 1 1 splits the five index pairs like this: vertex 1 has joint 0 with
    // weight 0; vertex 2 has joint 0 with weight 0 and joint 1 with weight 1; vertex 3 has joint 1
    // with weight 0; vertex 4 has joint 1 with weight 1. The second weight is thus used by
    // vertices 2 and 4. Passing 1 for matrices declares a single bind matrix for the two joints.
    return root("SketchUp 8") + "<library_geometries>" + square("sq", "<triangles count=\"2\"><input "
           "semantic=\"VERTEX\" source=\"#sq-v\" offset=\"0\"/><p>0 1 2 0 2 3</p></triangles>") +
           "</library_geometries>\n<library_controllers><controller id=\"sk\" name=\"sk\"><skin source=\"#sq\">\n"
           "<bind_shape_matrix>" + bindShape + "</bind_shape_matrix>\n<source id=\"sk-j\"><Name_array id=\"sk-ja\" "
           "count=\"2\">J0 J1</Name_array><technique_common><accessor source=\"#sk-ja\" count=\"2\" stride=\"1\"><param "
           "name=\"JOINT\" type=\"name\"/></accessor></technique_common></source>\n" +
           floats("sk-m", inverseBinds, 16 * matrices, 16, "<param name=\"TRANSFORM\" type=\"float4x4\"/>") +
           floats("sk-w", weights, 2, 1, "<param name=\"WEIGHT\" type=\"float\"/>") +
           "<joints><input semantic=\"JOINT\" source=\"#sk-j\"/><input semantic=\"INV_BIND_MATRIX\" source=\"#sk-m\"/>"
           "</joints>\n<vertex_weights count=\"4\"><input semantic=\"JOINT\" source=\"#sk-j\" offset=\"0\"/><input "
           "semantic=\"WEIGHT\" source=\"#sk-w\" offset=\"1\"/><vcount>1 2 1 1</vcount><v>0 0 0 0 1 1 1 0 1 1</v>"
           "</vertex_weights>\n</skin></controller></library_controllers>\n" +
           sceneOf("<node id=\"J0\" name=\"J0\" sid=\"J0\" type=\"JOINT\"><node id=\"J1\" name=\"J1\" sid=\"J1\" "
                   "type=\"JOINT\"><translate>1 0 0</translate></node></node>\n<node id=\"Skinned\" name=\"Skinned\">"
                   "<instance_controller url=\"#sk\"><skeleton>#J0</skeleton></instance_controller></node>\n");
}

const char* const IDENTITY = "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1";
// The identity for J0, then a matrix with -1 in the X of its translation. That undoes the place of
// J1, which stands at 1 0 0, so the skin is at rest in its bind pose.
const char* const TWO_BINDS = "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1 1 0 0 -1 0 1 0 0 0 0 1 0 0 0 0 1";

// A morph of "sq" over the targets `up` (with faces) and `flat` (positions alone), their weights given.
std::string twoTargetMorph(const std::string& flatPositions, const std::string& weights)
{
    // The base square lies at Z = 0 and the target "up" at Z = 1. The target "flat" has no
    // primitives, so no face can be dropped for a bad position there, and the importer has to deal
    // with the vertices themselves.
    const std::string triangles =
        "<triangles count=\"2\"><input semantic=\"VERTEX\" source=\"#sq-v\" offset=\"0\"/><p>0 1 2 0 2 3</p></triangles>";
    return root("SketchUp 8") + "<library_geometries>" + square("sq", triangles) +
           "<geometry id=\"up\" name=\"up\"><mesh>" + floats("up-p", "0 0 1 1 0 1 1 1 1 0 1 1", 12, 3, XYZ) +
           "<vertices id=\"up-v\"><input semantic=\"POSITION\" source=\"#up-p\"/></vertices>" +
           "<triangles count=\"2\"><input semantic=\"VERTEX\" source=\"#up-v\" offset=\"0\"/><p>0 1 2 0 2 3</p>"
           "</triangles></mesh></geometry>\n<geometry id=\"flat\" name=\"flat\"><mesh>" +
           floats("flat-p", flatPositions, 12, 3, XYZ) +
           "<vertices id=\"flat-v\"><input semantic=\"POSITION\" source=\"#flat-p\"/></vertices></mesh></geometry>\n"
           "</library_geometries>\n<library_controllers><controller id=\"mo\" name=\"mo\"><morph source=\"#sq\">\n"
           "<source id=\"mo-t\"><IDREF_array id=\"mo-ta\" count=\"2\">up flat</IDREF_array><technique_common><accessor "
           "source=\"#mo-ta\" count=\"2\" stride=\"1\"><param name=\"IDREF\" type=\"IDREF\"/></accessor>"
           "</technique_common></source>\n" +
           floats("mo-w", weights, 2, 1, "<param name=\"MORPH_WEIGHT\" type=\"float\"/>") +
           "<targets><input semantic=\"MORPH_TARGET\" source=\"#mo-t\"/><input semantic=\"MORPH_WEIGHT\" "
           "source=\"#mo-w\"/></targets></morph></controller></library_controllers>\n" +
           sceneOf("<node id=\"Morphed\" name=\"Morphed\"><instance_controller url=\"#mo\"/></node>\n");
}

// Two triangle elements of a square with normals, the second's NORMAL input naming `source`.
std::string secondNormalsFrom(const std::string& source, const std::string& element = "triangles")
{
    const std::string vertex = "<input semantic=\"VERTEX\" source=\"#sq-v\" offset=\"0\"/>";
    const std::string counts = element == "polylist" ? "<vcount>3</vcount>" : "";
    return root("SketchUp 8") + "<library_geometries>" +
           square("sq", "<triangles count=\"1\">" + vertex + "<input semantic=\"NORMAL\" source=\"#sq-n\" "
                  "offset=\"1\"/><p>0 0 1 0 2 0</p></triangles>\n<" + element + " count=\"1\">" + vertex +
                  "<input semantic=\"NORMAL\" source=\"" + source + "\" offset=\"1\"/>" + counts +
                  "<p>0 0 2 0 3 0</p></" + element + ">") +
           "</library_geometries>\n" + sceneOf(shown("Shown", "sq"));
}

// The rest of what is no finite number (a camera's optics, a light's falloff, a skin's bind
// matrices and weights, a morph's weights and the positions of a target without faces) and a
// normal input that names no source: each is left out with one warning naming it and where,
// nothing that is no number reaches the scene, and the dump of the import loads again to the
// same text.
TEST_F(LossReport, TheRestOfWhatIsNoNumberAndNormalsOfNoSourceAreLeftOutAndNamed)
{
    using Check = std::function<void(const nlohmann::json&)>;
    // The object the node shows.
    auto objectOf = [](const nlohmann::json& scene, const std::string& name) {
        // Gives a copy of the object, or a null JSON value when the node or its object is not
        // found. A null value contains no keys, so a check that something is absent would pass for
        // a missing node too and needs a second check beside it.
        const nlohmann::json* n = node(scene["nodes"], name);
        for (const nlohmann::json& object : scene["objects"])
            if (n != nullptr && object["id"] == (*n)["object"])
                return object;
        return nlohmann::json();
    };
    auto keeps = [objectOf](const char* key, float value) -> Check {
        // The inner function copies key and value, because it is called in the loop at the end of
        // the test, long after keeps has returned. A key missing from the dump reads as -1 and
        // fails the comparison.
        return [=](const nlohmann::json& scene) {
            EXPECT_FLOAT_EQ(objectOf(scene, "C").value(key, -1.0f), value) << key;
        };
    };
    auto noSkin = [objectOf](const nlohmann::json& scene) {
        // Absent modifiers alone would also be true of a node that did not come in. The face count
        // shows that the node is there and still has its plain mesh.
        EXPECT_FALSE(objectOf(scene, "Skinned").contains("modifiers")) << scene.dump();
        EXPECT_EQ(facesOf(scene, "Skinned"), 2);
    };
    // Ends in a space, because in some messages a word follows. The bind shape case cuts that last
    // character off, as a semicolon follows there.
    const std::string noNumber = "(NaN, infinite, or past the float range in host units) ";
    const std::string normals = "<input semantic=\"NORMAL\" source=\"#sq-n\" offset=\"0\"/>";
    // A case may leave out its check when the warning is all that matters. The number of warnings
    // is 1 unless the case says otherwise; the morph target with positions that are no numbers
    // sets 2, as its import gives another warning beside the one searched for.
    struct Case {
        const char* name;
        std::string document;
        std::vector<std::string> words;
        Check check;
        std::size_t warnings = 1;
    };
    // Some values are finite in the document and pass the float range on the way to the host. A
    // morph weight of 3e37 becomes 3e39 as a percentage, and a bind translation of -1e38 metres
    // becomes -1e41 millimetres. The camera cases also show that one bad value does not spoil its
    // neighbours: with aspect_ratio and zfar lost, an xfov of 45 degrees still gives 0.785398
    // radians.
    const Case cases[] = {
        {"a perspective camera's xfov NaN", camera("perspective", "<xfov>NaN</xfov><znear>0.1</znear><zfar>100</zfar>"),
         {"Camera \"cam\": its xfov is no finite number " + noNumber, "the camera keeps the host's default."},
         keeps("near", 0.1f)},
        {"a perspective camera's yfov INF", camera("perspective", "<yfov>INF</yfov><znear>0.1</znear><zfar>100</zfar>"),
         {"Camera \"cam\": its yfov is no finite number"}, {}},
        {"a camera's aspect_ratio and zfar NaN",
         camera("perspective", "<xfov>45</xfov><aspect_ratio>NaN</aspect_ratio><znear>0.1</znear><zfar>NaN</zfar>"),
         {"Camera \"cam\": its aspect_ratio and zfar are no finite numbers", "the host's defaults."},
         keeps("fov", 0.785398185f)},
        {"a camera's znear 1e39", camera("perspective", "<xfov>45</xfov><znear>1e39</znear><zfar>100</zfar>"),
         {"Camera \"cam\": its znear is no finite number"}, keeps("far", 100.0f)},
        {"an orthographic camera's xmag INF and ymag NaN",
         camera("orthographic", "<xmag>INF</xmag><ymag>NaN</ymag><znear>0.1</znear><zfar>100</zfar>"),
         {"Camera \"cam\": its xmag and ymag are no finite numbers"}, {}},
        {"an orthographic camera's ymag 1e39", camera("orthographic", "<ymag>1e39</ymag><znear>0.1</znear><zfar>100</zfar>"),
         {"Camera \"cam\": its ymag is no finite number"}, {}},
        {"a spot light's falloff angle NaN",
         root("SketchUp 8") + "<library_lights><light id=\"lamp\" name=\"lamp\"><technique_common><spot><color>1 1 1"
         "</color><falloff_angle>NaN</falloff_angle></spot></technique_common></light></library_lights>\n" +
         sceneOf("<node id=\"L\" name=\"L\"><instance_light url=\"#lamp\"/></node>\n"),
         {"Light \"lamp\": its falloff angle is no finite number"}, {}},
        {"a skin's bind shape matrix INF", twoJointSkin("1 0 0 INF 0 1 0 0 0 0 1 0 0 0 0 1", TWO_BINDS, "1 0.5"),
         {"Skin \"sk\": its bind shape matrix is no finite number " + noNumber.substr(0, noNumber.size() - 1) +
          "; the skin is left out, and its nodes show its mesh without it."},
         noSkin},
        {"a skin short of an inverse bind matrix", twoJointSkin(IDENTITY, IDENTITY, "1 0.5", 1),
         {"Skin controller \"sk\" not valid! found 1 bind matrices and 2 joints; the skin is left out."}, noSkin},
        {"a skin's inverse bind matrix NaN",
         twoJointSkin(IDENTITY, "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1 1 0 0 -1 0 NaN 0 0 0 0 1 0 0 0 0 1", "1 0.5"),
         {"Skin \"sk\": the inverse bind matrix of joint 2 is no finite number", "the skin is left out"}, noSkin},
        {"a skin's inverse bind matrix past the float range in millimetres",
         twoJointSkin(IDENTITY, "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1 1 0 0 -1e38 0 1 0 0 0 0 1 0 0 0 0 1", "1 0.5"),
         {"Skin \"sk\": the inverse bind matrix of joint 2 is no finite number"}, {}},
        {"a skin weight NaN", twoJointSkin(IDENTITY, TWO_BINDS, "1 NaN"),
         {"Skin \"sk\": 2 vertices have weights that are no finite numbers",
          "those weights are left out of their influences."},
         [objectOf](const nlohmann::json& scene) {
             // The weights are "1 NaN". Vertex 2 loses its influence of joint 1 and keeps joint 0
             // with weight 1. Vertex 4 had the NaN weight alone and is left with no influence, so
             // the list ends after vertex 3.
             EXPECT_EQ(objectOf(scene, "Skinned")["modifiers"][0]["weights"],
                       nlohmann::json::parse("[[[0, 1.0]], [[0, 1.0]], [[1, 1.0]]]"));
         }},
        {"morph weights NaN and INF", twoTargetMorph("0 0 2 1 0 2 1 1 2 0 1 2", "NaN INF"),
         {"Morph \"mo\": the weight of target(s) 1, 2 is no finite number", "those channels keep a weight of 0."},
         [objectOf](const nlohmann::json& scene) {
             const nlohmann::json morphed = objectOf(scene, "Morphed");
             // Both weights are bad, NaN and infinite, yet both channels must still exist: the
             // targets' shapes are whole, and just the weights fall back to 0.
             for (const nlohmann::json& channel : morphed["modifiers"][0]["channels"])
                 EXPECT_EQ(channel["weight"], 0.0) << channel.dump();
         }},
        {"a morph weight past the float range as a percentage", twoTargetMorph("0 0 2 1 0 2 1 1 2 0 1 2", "0.5 3e37"),
         {"Morph \"mo\": the weight of target(s) 2 is no finite number"}, {}},
        {"positions NaN of a morph target without faces", twoTargetMorph("0 0 NaN 1 0 2 1 1 INF 0 1 2", "0.5 0.5"),
         {"Morph \"mo\": target 2 (\"flat\"): 2 position(s) that are no finite numbers",
          "those vertices keep the base mesh's place in its channel."},
         [objectOf](const nlohmann::json& scene) {
             // Channel 1 is the target "flat". Its first and third positions are bad, so these two
             // vertices take the base corners 0 0 0 and 1 1 0, while the second and fourth keep
             // the target's own 1 0 2 and 0 1 2. One bad component rejects the whole position: the
             // 0 0 and 1 1 beside it are not used by themselves.
             const nlohmann::json channel = objectOf(scene, "Morphed")["modifiers"][0]["channels"][1];
             EXPECT_EQ(channel["points"], nlohmann::json::parse("[[0.0, 0.0, 0.0], [1.0, 0.0, 2.0], [1.0, 1.0, 0.0], "
                                                                "[0.0, 1.0, 2.0]]"))
                 << channel.dump();
         },
         2},
        {"a NORMAL input of no source", secondNormalsFrom("#no_such_source"),
         {"line 9: The NORMAL input's source \"#no_such_source\" names no source of the mesh"},
         [objectOf](const nlohmann::json& scene) {
             // The second face must not reuse the first one's normal from the file. It has an
             // entry of its own at index 1, pointing along 0 0 1 as the flat square does, so the
             // mesh looks right although its normals could not be read.
             const nlohmann::json n = objectOf(scene, "Shown")["mesh"]["normals"];
             EXPECT_EQ(n["faces"], nlohmann::json::parse("[[0, 0, 0], [1, 1, 1]]")) << n.dump();
             EXPECT_EQ(n["normals"][1], nlohmann::json::parse("[0.0, 0.0, 1.0]")) << n.dump();
         }},
        {"a NORMAL input of an empty source", secondNormalsFrom(""), {"The NORMAL input's source \"\" names no source"}, {}},
        {"a NORMAL input of the geometry", secondNormalsFrom("#sq"), {"The NORMAL input's source \"#sq\" names no"}, {}},
        {"a NORMAL input of the vertices", secondNormalsFrom("#sq-v"), {"The NORMAL input's source \"#sq-v\" names"}, {}},
        {"a NORMAL input of an array", secondNormalsFrom("#sq-n-a"), {"The NORMAL input's source \"#sq-n-a\" names"}, {}},
        {"a NORMAL input of no source in a polylist", secondNormalsFrom("#no_such_source", "polylist"),
         {"The NORMAL input's source \"#no_such_source\" names no source"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write("scene.dae", c.document);
        // Takes the last case's log away, so that the counts below belong to this document alone.
        fs::remove(folder / "host.log");
        // The case's name decides the unit of the host scene: "millimetres" in it selects
        // millimetres. Rewording such a name would change what the case tests, and 1e38 would then
        // simply fit.
        const bool millimetres = std::string(c.name).find("millimetres") != std::string::npos;
        const nlohmann::json scene = importIntoEmptyScene("scene.dae", millimetres ? "millimeters" : "meters");
        EXPECT_EQ(warningsWith(c.words).size(), 1u) << log();
        EXPECT_EQ(warnings().size(), c.warnings) << log();
        // An empty function tests as false, and calling one would throw, so the cases without a
        // check are passed over here.
        if (c.check)
            c.check(scene);
        EXPECT_EQ(host("dump imported.json again.json"), 0) << log();
        EXPECT_EQ(readFile(folder / "again.json"), readFile(folder / "imported.json"));
    }
}

// Six linear matrix keys at 1 to 6 s moving node "Turned" to X = 1 to 6, key `bad` (from 1)
// holding `value` as its X, or `time` as its time.
std::string sixMatrixKeys(int bad, const std::string& value, const std::string& time)
{
    std::string times, matrices;
    for (int k = 1; k <= 6; ++k) {
        // The bad key takes the text given in place of its number. An empty value or time leaves
        // the normal number, so one call spoils one side of the key. No space goes before the
        // first time.
        times += (k == 1 ? "" : " ") + (k == bad && !time.empty() ? time : std::to_string(k));
        // Each key adds a whole matrix of sixteen numbers, with its X in the fourth place, the
        // translation of the first row. Six keys make the 96 values declared below.
        matrices += "1 0 0 " + (k == bad && !value.empty() ? value : std::to_string(k)) + " 0 1 0 0 0 0 1 0 0 0 0 1 ";
    }
    return root("SketchUp 8") + "<library_animations><animation id=\"turn\">" +
           floats("turn-in", times, 6, 1, "<param name=\"TIME\" type=\"float\"/>") +
           floats("turn-out", matrices, 96, 16, "<param name=\"TRANSFORM\" type=\"float4x4\"/>") +
           "<sampler id=\"turn-s\"><input semantic=\"INPUT\" source=\"#turn-in\"/><input semantic=\"OUTPUT\" "
           "source=\"#turn-out\"/></sampler><channel source=\"#turn-s\" target=\"Turned/transform\"/></animation>"
           "</library_animations>\n" + sceneOf(TURNED);
}

// A matrix key whose value or time is no finite number, wherever it stands among six, is left
// out alone: the keys beside it keep their times and values, and the log counts one key.
TEST_F(LossReport, AMatrixKeyThatIsNoNumberIsLeftOutAloneWhereverItStands)
{
    // Eighteen imports: each of the six keys in turn with a NaN value, an infinite value and a NaN
    // time. The first and last keys matter most, as they have a neighbour on one side only.
    for (int bad = 1; bad <= 6; ++bad)
        for (const auto& [value, time] : {std::pair<std::string, std::string>{"NaN", ""}, {"-INF", ""}, {"", "NaN"}}) {
            SCOPED_TRACE("key " + std::to_string(bad) + (value.empty() ? " time " + time : " value " + value));
            const nlohmann::json scene = import(sixMatrixKeys(bad, value, time));
            const nlohmann::json* turned = node(scene["nodes"], "Turned");
            // Stops this test before the pointer is used. A missing node would otherwise crash the
            // run instead of showing the log.
            ASSERT_NE(turned, nullptr) << log();
            nlohmann::json expected = nlohmann::json::array();
            // The host counts 4800 ticks to the second. With key 3 bad the expected times are
            // 4800, 9600, 19200, 24000 and 28800, with the values 1, 2, 4, 5 and 6: a gap stays
            // where the key was, and nothing moves up to fill it.
            for (int k = 1; k <= 6; ++k)
                if (k != bad)
                    expected.push_back({{"time", 4800 * k}, {"value", double(k)}});
            // Copies just the time and value of each key, so that whatever else the dump holds for
            // a key cannot make the comparison fail.
            nlohmann::json keys = nlohmann::json::array();
            for (const nlohmann::json& key : (*turned)["transform"]["position"]["x"]["keys"])
                keys.push_back({{"time", key["time"]}, {"value", key["value"]}});
            EXPECT_EQ(keys, expected);
            // Compares the complete list, so there is exactly one warning. The text says 1 key
            // even though the matrix key feeds several curves of the node.
            EXPECT_EQ(warnings(), std::vector<std::string>{"[log warning] COLLADA import: Animation \"turn\": 1 key "
                                                           "whose time or value is no finite number (NaN, infinite, or "
                                                           "past the float range in host units) is left out."});
        }
}

// Nodes that neither the document nor an object names (no name, id or instance; an empty
// name; a sid alone; only an instance_node; only child nodes) are named after what holds them,
// with their number there, as the nodes of a node's instances are; a joint by its sid. The
// names come back whole from an export and import.
TEST_F(LossReport, NodesThatNothingNamesAreNamedAfterWhatHoldsThem)
{
    // The nodes are arranged to cover each way of having no name: nothing at all, an empty name, a
    // sid on a plain node, a node that holds only an instance, nodes inside a named and an unnamed
    // parent, and a joint with a sid.
    const std::string document =
        root("SketchUp 8") + "<library_geometries>" +
        square("sq", "<triangles count=\"1\"><input semantic=\"VERTEX\" source=\"#sq-v\" offset=\"0\"/><p>0 1 2</p>"
                     "</triangles>") +
        "</library_geometries>\n" +
        sceneOf("<node/>\n<node name=\"\"/>\n<node sid=\"s\"/>\n<node><instance_node url=\"#part\"/></node>\n"
                "<node name=\"Group\"><node/><node><node/></node></node>\n<node><node name=\"Inner\"/></node>\n"
                "<node type=\"JOINT\" sid=\"hip\"/>\n",
                "<library_nodes><node id=\"part\" name=\"Part\"><instance_geometry url=\"#sq\"/></node>"
                "</library_nodes>\n");
    const nlohmann::json scene = import(document);
    std::vector<std::string> names;
    // A std::function, because the walk has to call itself. It adds to names in document order, a
    // parent before its children, so the list also shows the order of the nodes.
    std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& nodes) {
        for (const nlohmann::json& n : nodes) {
            names.push_back(n.value("name", std::string()));
            if (n.contains("children"))
                walk(n["children"]);
        }
    };
    walk(scene["nodes"]);
    // Numbers count the nameless nodes and not the places. "Group" is the fifth root node but uses
    // up no number, so the nameless node after it is "node5". Inside it the two nameless children
    // are "Group1" and "Group2", and the child of the latter adds its own 1 to give "Group21". The
    // plain node with the sid "s" is numbered like the others, while the joint takes its sid "hip"
    // as its name.
    const std::vector<std::string> expected = {"node1", "node2", "node3", "node4",  "Part",  "Group", "Group1",
                                               "Group2", "Group21", "node5", "Inner", "hip"};
    EXPECT_EQ(names, expected) << log();
    ASSERT_EQ(host("export imported.json back.dae --silent"), 0) << log();
    // The scene that the exported document is imported into: metres and no nodes. The stream is
    // closed at the end of the statement, before the host reads the file.
    std::ofstream(folder / "empty.json")
        << R"({"format": "vellanor-host-scene", "version": 1, "scene": {"unit": {"type": "meters", "scale": 1}}})";
    ASSERT_EQ(host("import back.dae --scene empty.json --dump again.json"), 0) << log();
    // The first result is set aside before the list is emptied, since the walk appends to names
    // and would otherwise mix the two imports.
    std::vector<std::string> imported = names;
    names.clear();
    walk(nlohmann::json::parse(readFile(folder / "again.json"))["nodes"]);
    // Compares with the first import and not with the expected list, so this checks the round trip
    // by itself: given names must be written as real names and must not be numbered a second time.
    EXPECT_EQ(names, imported);
}

// A node that instances a node holding it, in one document or through another, comes in
// once; the instance that would repeat it is left out with one warning.
TEST_F(LossReport, InstanceNodeCyclesAreCutWithOneWarningEach)
{
    // This document refers back to the one that is opened, so the cycle passes through two files
    // and cannot be seen by looking at either of them alone.
    write("far.dae", root("Maya 2018") +
                         "<library_nodes><node id=\"Far\" name=\"Far\"><instance_node url=\"scene.dae#Other\"/></node>"
                         "</library_nodes>\n</COLLADA>\n");
    // Three cycles of growing length: "Self" instances itself; "User" leads to "Ping", then "Pong"
    // and back to "Ping"; "Other" leads into the second document and back. The second cycle is
    // entered from outside, as "User" is not a part of it.
    const nlohmann::json scene = import(
        root("Maya 2018") +
        sceneOf("<node id=\"Self\" name=\"Self\"><instance_node url=\"#Self\"/></node>\n"
                "<node id=\"User\" name=\"User\"><instance_node url=\"#Ping\"/></node>\n"
                "<node id=\"Other\" name=\"Other\"><instance_node url=\"far.dae#Far\"/></node>\n",
                "<library_nodes><node id=\"Ping\" name=\"Ping\"><instance_node url=\"#Pong\"/></node>\n"
                "<node id=\"Pong\" name=\"Pong\"><instance_node url=\"#Ping\"/></node></library_nodes>\n"));
    const std::string cut = ", which holds it: the instance would repeat without end and is left out.";
    // The warning names the node that holds the repeated instance and the node that would come
    // again. For the second cycle these are "Pong" and "Ping": "Ping" comes in under "User",
    // "Pong" under it, and the cut is made at the next "Ping".
    const std::vector<std::string> expected = {
        "Node \"Self\" instances node \"Self\"" + cut,
        "Node \"Pong\" instances node \"Ping\"" + cut,
        "Node \"Far\" instances node \"Other\"" + cut,
    };
    const std::vector<std::string> lines = warnings();
    // As many warnings as expected texts, and each text found once below, means that no cycle is
    // reported twice and nothing else is said.
    ASSERT_EQ(lines.size(), expected.size()) << log();
    for (const std::string& text : expected)
        EXPECT_EQ(warningsWith({text}).size(), 1u) << text << "\n" << log();
    const nlohmann::json* self = node(scene["nodes"], "Self");
    ASSERT_NE(self, nullptr);
    // A childless node may be dumped with an empty list or with none, and both are accepted.
    EXPECT_TRUE(!self->contains("children") || (*self)["children"].empty());
    const nlohmann::json* pong = node(scene["nodes"], "Pong");
    // Both ends of a cut are checked: the node just before the repeat must have come in, and it
    // must have nothing below it.
    ASSERT_NE(pong, nullptr) << log();
    EXPECT_TRUE(!pong->contains("children") || (*pong)["children"].empty());
    ASSERT_NE(node(scene["nodes"], "Far"), nullptr) << log();
}

// A skin whose source is itself has no mesh to stand on: its node stays, empty, and the
// loss is one warning, as for a morph of that kind.
TEST_F(LossReport, ASkinThatCannotBeBuiltIsOneWarning)
{
    // The index pairs are all 0 here and therefore valid, so the skin passes the checks of its
    // data. Its source, which names the controller itself, is the one thing wrong.
    const nlohmann::json scene =
        import(root("Blender 2.79") + "<library_controllers>" + skin("loop", "#loop", "0 0 0 0 0 0 0 0") +
               "</library_controllers>\n" + sceneOf(JOINT + skinned("Body", "loop")));
    ASSERT_NE(node(scene["nodes"], "Body"), nullptr) << log();
    const std::vector<std::string> lines = warnings();
    // One line in all. The loss must not be reported again from a second place, such as the node
    // that instances the controller.
    ASSERT_EQ(lines.size(), 1u) << log();
    EXPECT_NE(lines[0].find("Skin \"loop\": its source is no mesh or morph of the document that could be imported; "
                            "the skin is left out."),
              std::string::npos)
        << log();
}

// Skins and a morph whose source names nothing (an id no element has, "#", a controller that is
// not there, a file that is not there) or a camera: each is one warning naming it, its node stays
// and nothing is built over what is not a mesh; the camera keeps its node.
TEST_F(LossReport, ASkinOrMorphWithoutAMeshIsOneWarningEach)
{
    // The document is kept as a data file. It is read from the source tree and written again as
    // the scene of this test.
    const std::string text = readFile(fs::path(VELLANOR_SOURCE_DIR) / "importer/tests/data/skin-sources.dae");
    const nlohmann::json scene = import(text);
    const std::string leftOut = "its source is no mesh or morph of the document that could be imported; the ";
    // The kind and id of each broken controller. The node that instances it is expected to be
    // called "N-" followed by the id.
    const std::vector<std::pair<std::string, std::string>> controllers = {
        {"Skin", "nothing"}, {"Skin", "bare"}, {"Skin", "lostcontroller"}, {"Skin", "lostfile"},
        {"Skin", "oncamera"}, {"Morph", "morphcamera"},
    };
    for (const auto& [kind, id] : controllers) {
        SCOPED_TRACE(id);
        EXPECT_EQ(warningsWith({kind + " \"" + id + "\": " + leftOut}).size(), 1u) << log();
        // Searches for the quoted id alone, in whatever words. Together with the line above it
        // shows that no other warning speaks of the same controller.
        EXPECT_EQ(warningsWith({"\"" + id + "\""}).size(), 1u) << log();
        const nlohmann::json* n = node(scene["nodes"], "N-" + id);
        ASSERT_NE(n, nullptr) << log();
        for (const nlohmann::json& object : scene["objects"]) {
            // The object key is tested before it is read: a node whose controller was left out may
            // have no object at all, and reading a missing key of a const JSON object is
            // undefined.
            if (n->contains("object") && object["id"] == (*n)["object"]) {
                EXPECT_FALSE(object.contains("modifiers")) << object.dump();
            }
        }
    }
    const nlohmann::json* camera = node(scene["nodes"], "Camera");
    ASSERT_NE(camera, nullptr);
    // Starts as false, so a camera node without an object, or with one that is not in the list,
    // fails the test as well. A skin and a morph naming the camera as their source must not take
    // its object away or change it.
    bool cameraKept = false;
    for (const nlohmann::json& object : scene["objects"])
        if (camera->contains("object") && object["id"] == (*camera)["object"])
            cameraKept = object.value("type", std::string()) == "camera";
    EXPECT_TRUE(cameraKept) << scene.dump();
}

// A document referred to that cannot be read is named once, with the reason, as the opened
// document would be; the references into it say no more.
TEST_F(LossReport, AReferredDocumentThatCannotBeReadIsNamedWithItsReason)
{
    // A directory with a document's name: the path exists, so the reason must be a different one
    // from that of a missing file.
    fs::create_directories(folder / "folder.dae");
    struct Case {
        const char* file;
        const char* reason;
    };
    // Nothing is created for "CON.dae" and "dot.dae.", and still their reason is not that they do
    // not exist: the name alone is refused. The first is a device name on Windows, and the second
    // ends in a dot. The reasons are the same on other systems, so a document behaves alike
    // wherever it is opened.
    const Case cases[] = {
        {"missing.dae", "missing.dae: does not exist"},
        {"folder.dae", "folder.dae: not a regular file"},
        {"CON.dae", "CON.dae: not a regular file"},
        {"dot.dae.", "dot.dae.: a name Windows refuses"},
#ifndef _WIN32
        // A pipe of this machine's own.
        {"pipe.dae", "pipe.dae: not a regular file"},
#endif
    };
#ifndef _WIN32
    // Opening a pipe for reading waits until someone writes to it, and nobody does here. The kind
    // of file must therefore be checked before it is opened, or the import would hang. If the pipe
    // could not be made, the case would meet a missing file, hence the assertion.
    ASSERT_EQ(mkfifo((folder / "pipe.dae").c_str(), 0600), 0);
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Two nodes refer to two different ids in the same unreadable document. A warning for each
        // reference would give two lines, and the test allows one for the document.
        const std::string refer = std::string("<node id=\"A\" name=\"A\"><instance_node url=\"") + c.file +
                                  "#n\"/></node>\n<node id=\"B\" name=\"B\"><instance_node url=\"" + c.file +
                                  "#m\"/></node>\n";
        import(root("Maya 2018") + sceneOf(refer));
        ASSERT_EQ(warnings().size(), 1u) << log();
        // The closing quote after the file name makes sure that the whole name is quoted, not just
        // the start of a longer one.
        EXPECT_EQ(warningsWith({"Left out: the document \"", std::string(c.file) + "\", referred to by \"",
                                "could not be read: ", c.reason})
                      .size(),
                  1u)
            << log();
        EXPECT_EQ(inLog("which the document does not hold"), 0u) << log();
    }
}

// Smaller losses of documents as tools write them, each named once with its cause.
TEST_F(LossReport, SmallerLossesAreNamedOnceWithTheirCause)
{
    // A header of the other schema version, for the behaviour attributes used below. Like root, it
    // leaves the COLLADA element open for sceneOf to close.
    const std::string v15 = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<COLLADA xmlns=\"http://www.collada.org/"
                            "2008/03/COLLADASchema\" version=\"1.5.0\">\n<asset><created>2020-01-01T00:00:00Z</created>"
                            "<modified>2020-01-01T00:00:00Z</modified><up_axis>Z_UP</up_axis></asset>\n";
    // Builds one animation of three keys. The sampler's name is added to every id in it, so two
    // animations can stand in one document. Attributes must start with a space, or be empty for an
    // animation without id. The number of interpolation names is a separate argument, so it can
    // fall short of the three keys. A sampler called "b" moves Y and the others X, which keeps two
    // animations from driving the same value.
    auto animation = [](const std::string& attributes, const std::string& sampler, const std::string& names,
                        int nameCount) {
        return "<animation" + attributes + ">" + floats("in" + sampler, "0 1 2", 3, 1, "<param name=\"TIME\" type=\"float\"/>") +
               floats("out" + sampler, "0 5 10", 3, 1, "<param name=\"X\" type=\"float\"/>") + "<source id=\"i" +
               sampler + "\"><Name_array id=\"ia" + sampler + "\" count=\"" + std::to_string(nameCount) + "\">" + names +
               "</Name_array><technique_common><accessor source=\"#ia" + sampler + "\" count=\"" +
               std::to_string(nameCount) + "\" stride=\"1\"><param name=\"INTERPOLATION\" type=\"name\"/></accessor>"
               "</technique_common></source>\n<sampler id=\"" + sampler + "\"><input semantic=\"INPUT\" source=\"#in" +
               sampler + "\"/><input semantic=\"OUTPUT\" source=\"#out" + sampler + "\"/><input semantic=\"INTERPOLATION\" "
               "source=\"#i" + sampler + "\"/></sampler><channel source=\"#" + sampler + "\" target=\"J0/location." +
               (sampler == "b" ? "Y" : "X") + "\"/></animation>\n";
    };
    auto withBehaviours = [&](std::string text) {
        // Adds the two behaviours after the id in the sampler's opening tag; 15 is the length of
        // the text replaced. It fits only an animation whose sampler is called "s".
        text.replace(text.find("<sampler id=\"s\""), 15,
                     "<sampler id=\"s\" pre_behavior=\"CYCLE\" post_behavior=\"OSCILLATE\"");
        return text;
    };
    // The count is -1, but the index list holds one whole triangle. An unreadable count is treated
    // as absent, so it has to give one warning about the attribute and no other.
    const std::string negative = square("neg", "<triangles count=\"-1\"><input semantic=\"VERTEX\" source=\"#neg-v\" "
                                               "offset=\"0\"/><p>0 1 2</p></triangles>");
    struct Case {
        const char* what;
        std::string document;
        std::string warning;
    };
    // In the last case the first animation is in order and the nameless one after it is at fault.
    // The warning must use the generated name "animation_0" and not "first", the id of the
    // animation read before it. In the two cases with a single STEP for three keys, that one name
    // is applied to each segment.
    const Case cases[] = {
        {"a face count below zero",
         root("SketchUp 8") + "<library_geometries>" + negative + "</library_geometries>\n" +
             sceneOf(shown("Neg", "neg")),
         "The attribute \"count\" of <triangles> holds \"-1\", which cannot be read: it is taken as not given."},
        {"behaviours outside the keys",
         v15 + "<library_animations>" + withBehaviours(animation(" id=\"spin\"", "s", "LINEAR LINEAR LINEAR", 3)) +
             "</library_animations>\n" + sceneOf(JOINT),
         "1 sampler(s) ask for a behaviour before or after their keys, the first of animation \"spin\" (pre_behavior "
         "CYCLE and post_behavior OSCILLATE), which is not imported: each curve keeps its first and last values "
         "there."},
        {"one interpolation name for three keys",
         root("Blender 2.79") + "<library_animations>" + animation(" id=\"hop\"", "s", "STEP", 1) +
             "</library_animations>\n" + sceneOf(JOINT),
         "Animation curve \"hop\" names 1 interpolation(s) for 3 keys; every segment is read as STEP."},
        {"an animation without id or name after a named one",
         root("Blender 2.79") + "<library_animations>" + animation(" id=\"first\"", "a", "LINEAR LINEAR LINEAR", 3) +
             animation("", "b", "STEP", 1) + "</library_animations>\n" + sceneOf(JOINT),
         "Animation curve \"animation_0\" names 1 interpolation(s) for 3 keys"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        import(c.document);
        // Each document holds one loss, so one warning is the full expected output; the line after
        // it checks the text and that it names the document with a line.
        ASSERT_EQ(warnings().size(), 1u) << log();
        EXPECT_EQ(warningsWith({"scene.dae\", line ", c.warning}).size(), 1u) << log();
    }
}

}  // namespace
}  // namespace ImportTest
