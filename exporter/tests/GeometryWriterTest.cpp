// Geometry and controller export through the export road, one scene per
// case: material groups, inputs, primitive extras, skins and morphs.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "exporter/GeometryWriter.h"
#include "exporter/tests/SceneExportFixture.h"
#include "base/StringUtils.h"
#include "host/sdk/Materials.h"

namespace {

using ExportTest::readFile;

using GeometryRoad = ExportTest::SceneExportFixture;

// The body of a mesh object without its braces, so that a test can add "materialIds" after it. The
// last two faces repeat the first two. That gives four faces, enough for four face ids, over only
// four vertices.
const char* const QUAD_MESH = R"("vertices": [[0, 0, 0], [1, 0, 0], [1, 1, 0], [0, 1, 0]],
      "faces": [[0, 1, 2], [0, 2, 3], [0, 1, 2], [0, 2, 3]])";

// Each row exports the same quad, with face ids 4, 0, 1, 4, under a different node material. The
// test fills in the node's symbols itself before the write, then checks both the primitives in the
// file and the used flag of each symbol.
TEST_F(GeometryRoad, FacesGroupByMaterialIdInOrderOfFirstUse)
{
    // The material text is the tail of the node's JSON. It starts with its own comma, so an empty
    // string still leaves a valid node. The primitives are the attributes expected on each
    // triangles element, in document order.
    struct Row {
        const char* material;
        std::vector<std::string> primitives;
    };
    // With three sub-materials the face ids 4, 0, 1, 4 fall into groups 1, 0, 1, 1, as 4 mod 3 is
    // 1. Group 1 (Red) therefore has three faces and comes first because face 0 uses it, and group
    // 0 (Green) has one. No face reaches group 2, so Blue gets no primitive. Under a single
    // material, or none, the ids split nothing and all four faces stay together.
    const Row rows[] = {
        // Three sub-materials: id 4 lands in group 1; groups in order of first use.
        {R"(, "material": "multi")", {"material=\"Red\" count=\"3\"", "material=\"Green\" count=\"1\""}},
        {R"(, "material": "red")", {"material=\"Red\" count=\"4\""}},
        {"", {"material=\"ColorMaterial\" count=\"4\""}},
        // A multi-material without sub-materials gives no list: no symbol.
        {R"(, "material": "empty")", {"count=\"4\""}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.material);
        loadSceneText(std::string(R"({"format": "vellanor-host-scene", "version": 1,
            "materials": [
              {"id": "green", "type": "standard", "name": "Green"},
              {"id": "red", "type": "standard", "name": "Red"},
              {"id": "blue", "type": "standard", "name": "Blue"},
              {"id": "empty", "type": "multi", "subMaterials": []},
              {"id": "multi", "type": "multi", "subMaterials": [{"material": "green", "materialId": 1},
                {"material": "red", "materialId": 2}, {"material": "blue", "materialId": 3}]}],
            "objects": [{"id": "quad", "type": "mesh", "mesh": {)") +
                          QUAD_MESH + R"(, "materialIds": [4, 0, 1, 4]}}],
            "nodes": [{"name": "Quad", "object": "quad")" + row.material + "}]}",
                      "case.json", scene());
        // The session is given the address of this list, so the list is declared outside the inner
        // block and outlives it.
        Orvane::IDList xrefIds(&Orvane::StringUtils::checkID);
        {
            Tavrin::ExportSession session(core(), native("out\\groups.dae"), &xrefIds, false);
            ASSERT_TRUE(session.getNodeTree().build(false));
            // The symbols the effect library gives the node's materials.
            Tavrin::ExportNode& quad = *session.getNodeTree().getRoot()->getChildren().at(0);
            // This is null for the row whose node has no material. Nothing is registered then, and
            // the primitive is expected to name ColorMaterial.
            Mtl* material = quad.getINode()->GetMtl();
            std::vector<Mtl*> flattened;
            // The guard is needed because flattening a null material gives a list with one null
            // entry, as MaterialFlattening shows, and the loop below calls GetName on every entry.
            if (material)
                Tavrin::GeometryWriter::flattenMaterials(material, flattened, -1);
            for (Mtl* entry : flattened)
                quad.addMaterialSymbol(entry, Orvane::StringUtils::wideToUtf8(entry->GetName().str()));
            // The symbols must be registered before this call, since the primitives take their
            // material names from them. The used flags are checked after it, while the session
            // that holds the node tree is still alive.
            session.writeDocument();
            // Only the symbols a primitive refers to are used.
            for (const auto& [entry, symbol] : quad.getMaterialSymbols())
                EXPECT_EQ(symbol.used, symbol.symbol != "Blue") << symbol.symbol;
        }
        std::string document = readFile(mSandbox / "out/groups.dae");
        // The outer group captures the optional material attribute together with the count, so a
        // primitive without a symbol shows up as the count alone. That is how the row of the empty
        // multi-material is told from the others.
        EXPECT_EQ(all(document, "<triangles ((material=\"[A-Za-z]+\" )?count=\"[0-9]+\")"), row.primitives);
    }
}

// Flattening turns a material into the list that face groups index by position, so the order and
// the gaps matter as much as the entries. Each call starts with the id -1, which stands for no
// position in a parent.
TEST_F(GeometryRoad, MaterialFlattening)
{
    StdMat2* a = scene().create<StdMat2>();
    StdMat2* b = scene().create<StdMat2>();
    StdMat2* c = scene().create<StdMat2>();
    MultiMtl* inner = scene().create<MultiMtl>();
    // The entries are b and c, and their material ids, set below, differ from their positions. A
    // lookup by position and one by id therefore give different answers.
    inner->SetSubMtl(0, b);
    inner->SetSubMtl(1, c);
    // Entry 0 carries material id 7, entry 1 id 2.
    inner->GetParamBlock(0)->SetValue(3, 0, 7, 0);
    // The arguments are parameter id, time, value and index in the table, so this gives entry 1
    // the id 2. When the outer material reaches position 2, the id matches entry 1 and c is
    // chosen. A lookup by position would find no entry 2 at all.
    inner->GetParamBlock(0)->SetValue(3, 0, 2, 1);
    MultiMtl* outer = scene().create<MultiMtl>();
    outer->SetSubMtl(0, a);
    // The empty slot must stay in the list as a null. If it were dropped, the nested material
    // would move from position 2 to 1, and faces of group 2 would lose their entry.
    outer->SetSubMtl(1, nullptr);
    outer->SetSubMtl(2, inner);
    Mtl* shell = scene().create<Mtl>(Class_ID(0x255, 0));
    // The row for this material expects only a, the second of the two; the first, c, must not
    // appear.
    shell->subMtls = {c, a};
    XRefMaterial* xref = scene().create<XRefMaterial>();
    // A reference adds no entry of its own: the list holds the source material in its place.
    xref->source = b;
    // A multi-material with no entries flattens to an empty list. A null material differs: it
    // gives one null entry, so it still counts as one group.
    MultiMtl* none = scene().create<MultiMtl>();
    struct Row {
        Mtl* material;
        std::vector<Mtl*> list;
    };
    const Row rows[] = {
        {nullptr, {nullptr}},
        {a, {a}},
        {shell, {a}},
        {xref, {b}},
        {none, {}},
        // The nested multi-material at position 2 gives its entry whose material id is 2.
        {outer, {a, nullptr, c}},
    };
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(i);
        // Every row starts with a list of its own, so entries of one row cannot count towards the
        // next.
        std::vector<Mtl*> list;
        Tavrin::GeometryWriter::flattenMaterials(rows[i].material, list, -1);
        EXPECT_EQ(list, rows[i].list);
    }
}

// The form depends on the object and on the settings together. A mesh gives triangles even with
// triangulate=0. A box or a poly gives a polylist with that setting, but tangents=1 brings the
// poly back to triangles. With an empty ini both are triangulated.
TEST_F(GeometryRoad, ObjectKindsAndOptionsChooseTheMeshForm)
{
    struct Row {
        const char* object;
        const char* ini;
        const char* primitive;
    };
    const Row rows[] = {
        {R"({"id": "o", "type": "primitive", "class": "box", "parameters": {"length": 2}})", "triangulate=0\r\n",
         "polylist"},
        {R"({"id": "o", "type": "primitive", "class": "box", "parameters": {"length": 2}})", "", "triangles"},
        {R"({"id": "o", "type": "mesh", "mesh": {"vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0]], "faces": [[0, 1, 2]]}})",
         "triangulate=0\r\n", "triangles"},
        {R"({"id": "o", "type": "poly", "mesh": {"vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0]], "faces": [[0, 1, 2]]}})",
         "triangulate=0\r\n", "polylist"},
        {R"({"id": "o", "type": "poly", "mesh": {"vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0]], "faces": [[0, 1, 2]]}})",
         "triangulate=0\r\ntangents=1\r\n", "triangles"},
        {R"({"id": "o", "type": "poly", "mesh": {"vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0]], "faces": [[0, 1, 2]]}})",
         "", "triangles"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.object) + " " + row.ini);
        std::string document = exportScene(std::string(R"("objects": [)") + row.object +
                                               R"(], "nodes": [{"name": "N", "object": "o"}])",
                                           row.ini);
        // The space after the name ends the tag name in the pattern. Comparing with a list of one
        // also proves that the object gives a single primitive element, not one of each form.
        EXPECT_EQ(all(document, "<(triangles|polylist) "), std::vector<std::string>{row.primitive});
    }
}

// Each enabled input takes the next free offset, so switching one off moves all later ones down.
// With normals=0 the colour goes from offset 2 to 1 and the texture coordinates from 3 to 2.
// Tangents are left out as well then, although tangents=1 is set.
TEST_F(GeometryRoad, InputOffsetsAndSets)
{
    // The three channels are treated differently: 0 becomes the COLOR input, 1 becomes TEXCOORD,
    // and -2 only gets a source. The first two have one vertex that all corners share, so their
    // indices differ from those of the positions.
    const std::string mesh = R"("objects": [{"id": "o", "type": "mesh", "mesh": {
        "vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0]], "faces": [[0, 1, 2]],
        "maps": [{"channel": -2, "vertices": [[1, 1, 1]], "faces": [[0, 0, 0]]},
                 {"channel": 0, "vertices": [[1, 0, 0]], "faces": [[0, 0, 0]]},
                 {"channel": 1, "vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0]], "faces": [[0, 1, 2]]}]}}],
      "nodes": [{"name": "N", "object": "o"}])";
    // An input is written as semantic, offset and set, with a dash where there is no set
    // attribute. The values per corner equal the highest offset plus one, not the number of
    // inputs: TEXTANGENT and TEXBINORMAL share offset 4, so six inputs need five values.
    struct Row {
        const char* ini;
        std::vector<std::string> inputs;
        std::size_t valuesPerCorner;
    };
    const Row rows[] = {
        {"tangents=1\r\n",
         {"VERTEX 0 -", "NORMAL 1 -", "COLOR 2 0", "TEXCOORD 3 0", "TEXTANGENT 4 1", "TEXBINORMAL 4 1"}, 5},
        {"", {"VERTEX 0 -", "NORMAL 1 -", "COLOR 2 0", "TEXCOORD 3 0"}, 4},
        {"normals=0\r\ntangents=1\r\n", {"VERTEX 0 -", "COLOR 1 0", "TEXCOORD 2 0"}, 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.ini);
        std::string document = exportScene(mesh, row.ini);
        std::vector<std::string> inputs;
        // Group 3 is the whole optional set attribute and group 4 its number, so group 4 is
        // unmatched when the attribute is absent. The offset is required, which keeps out inputs
        // that have none.
        std::regex input("<input semantic=\"([A-Z]+)\" source=\"[^\"]+\" offset=\"([0-9]+)\"( set=\"([0-9]+)\")?/>");
        for (auto it = std::sregex_iterator(document.begin(), document.end(), input); it != std::sregex_iterator(); ++it)
            inputs.push_back((*it)[1].str() + " " + (*it)[2].str() + " " + ((*it)[4].matched ? (*it)[4].str() : "-"));
        EXPECT_EQ(inputs, row.inputs);
        // Channel -2 is written but nothing refers to it.
        EXPECT_NE(document.find("<source id=\"geom-N-map-2\">"), std::string::npos);
        std::vector<std::string> p = all(document, "<p>([^<]*)</p>");
        // The test stops here unless there is exactly one index list, because the next check reads
        // p[0].
        ASSERT_EQ(p.size(), 1u);
        // Single spaces separate the indices and none trails, so their number is the spaces plus
        // one. For the first row that is 3 corners times 5 values, 15 indices with 14 spaces
        // between them.
        EXPECT_EQ(std::size_t(std::count(p[0].begin(), p[0].end(), ' ') + 1), 3 * row.valuesPerCorner);
    }
}

TEST_F(GeometryRoad, PolygonMeshFacesAndChannels)
{
    // A face of degree 0 adds 0 to vcount and nothing to p; a dead channel is left out.
    Mesh source;
    PolyObject* poly = CreateEditablePolyObject();
    MNMesh& mm = poly->GetMesh();
    mm.setNumVerts(4);
    // The low bit of i gives x and the next bit y, so the vertices are (0,0), (1,0), (0,1) and
    // (1,1).
    for (int i = 0; i < 4; ++i)
        mm.P(i) = Point3(float(i & 1), float(i >> 1), 0.0f);
    // Going round the square means visiting vertex 3 before vertex 2. The order 0, 1, 2, 3 would
    // make the outline cross itself.
    int quad[] = {0, 1, 3, 2};
    mm.f.resize(2);
    mm.f[0].MakePoly(4, quad);
    mm.f[1].SetDeg(0);
    // Three channels are allocated, 0 to 2, but the loop below fills only 1 and 2. Channel 0 stays
    // without data and no source is expected for it.
    mm.SetMapNum(3);
    for (int c = 1; c < 3; ++c) {
        mm.InitMap(c);
        MNMap* map = mm.M(c);
        map->setNumVerts(4);
        // A map has a face for each mesh face, in the same order, so the empty second face needs
        // its empty counterpart here too.
        map->setNumFaces(2);
        map->F(0)->MakePoly(4, quad);
        map->F(1)->SetSize(0);
    }
    // Channel 2 has the same contents as channel 1, so this flag alone is the reason it is missing
    // from the output.
    mm.M(2)->SetFlag(MN_DEAD);
    INode* node = scene().createNode(u"Poly");
    node->SetObjectRef(poly);
    scene().pluginConfigDir = wide("plugcfg\\");
    // Without triangulate=0 the poly would be written as triangles, which have no vcount to check.
    ExportTest::writeFile(mSandbox / "plugcfg/Vellanor.ini", "[Vellanor]\r\ntriangulate=0\r\n");
    ASSERT_EQ(mExporter.DoExport(wide("out\\poly.dae").c_str(), nullptr, core(), TRUE, 0), 1);
    std::string document = readFile(mSandbox / "out/poly.dae");
    EXPECT_EQ(all(document, "<vcount>([^<]*)</vcount>"), std::vector<std::string>{"4 0 "});
    // Each corner is a triple of vertex, normal and map index: 0 0 0, 1 1 1, 3 2 3, 2 3 2. Vertex
    // and map index follow the quad's order 0, 1, 3, 2, while the normals are numbered corner by
    // corner.
    EXPECT_EQ(all(document, "<p>([^<]*)</p>"), std::vector<std::string>{"0 0 0 1 1 1 3 2 3 2 3 2"});
    EXPECT_EQ(all(document, "source id=\"(geom-Poly-map[0-9]+)\""), std::vector<std::string>{"geom-Poly-map1"});
}

// The extra also lists parameters the scene does not set, such as the box's heightsegments, with
// the values the object has for them. An animated parameter is written with its value at the start
// (height is 1, from keys 1 to 5) and gets a sid. That sid completes the channel target, as in
// geom-N/height.
TEST_F(GeometryRoad, PrimitiveParameterExtras)
{
    // The expected text joins the matched tags, each followed by a bar, so one string checks
    // names, sids, values and order at once. Channels default to none, which is right for the rows
    // without an animated float.
    struct Row {
        const char* object;
        // The parameters written, in name order, with their sids; empty: no extra at all.
        std::string parameters;
        // The targets of the animation channels.
        std::vector<std::string> channels = {};
    };
    const Row rows[] = {
        {R"({"id": "o", "type": "primitive", "class": "box", "parameters": {"length": 2, "width": 3,
            "height": {"type": "bezierFloat", "keys": [{"frame": 0, "value": 1}, {"frame": 10, "value": 5}]}}})",
         "<max_box>|<generateuvs>1|<height sid=\"height\">1|<heightsegments>1|<length>2|<lengthsegments>1|"
         "<width>3|<widthsegments>1|",
         {"geom-N/height"}},
        // An animated int gets its sid but no animation; the ParamID-based block registers like the legacy one.
        {R"({"id": "o", "type": "primitive", "class": "geosphere", "parameters": {
            "radius": {"type": "linearFloat", "keys": [{"frame": 0, "value": 1}, {"frame": 10, "value": 2}]},
            "segments": {"type": "linearFloat", "keys": [{"frame": 0, "value": 1}, {"frame": 10, "value": 2}]}},
            "mesh": {"vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0]], "faces": [[0, 1, 2]]}})",
         "<max_geosphere>|<basetopivot>0|<generateuvs>1|<geodesicbasetype>0|<hemisphere>0|"
         "<radius sid=\"radius\">1|<segments sid=\"segments\">1|<smooth>1|",
         {"geom-N/radius"}},
        {R"({"id": "o", "type": "primitive", "class": "teapot", "parameters": {"radius": 4}, "mesh": {"vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0]], "faces": [[0, 1, 2]]}})",
         // Eight rows (index 3 is not listed); the host's block holds the switches as integers.
         "<max_teapot>|<body>1|<generateuvs>1|<handle>1|<lid>1|<radius>4|<segments>4|<smooth>1|<spout>1|"},
        {R"({"id": "o", "type": "primitive", "class": "plane", "parameters": {"lenght": 7}, "mesh": {"vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0]], "faces": [[0, 1, 2]]}})",
         "<max_plane>|<density>1|<generateuvs>1|<lenght>7|<lenghtsegments>1|<renderscale>1|<width>10|"
         "<widthsegments>1|"},
        {R"({"id": "o", "type": "primitive", "class": [457654080, 1223298967], "mesh": {"vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0]], "faces": [[0, 1, 2]]}})",
         ""},
        {R"({"id": "o", "type": "mesh", "mesh": {"vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0]], "faces": [[0, 1, 2]]}})",
         ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.object);
        std::string document =
            exportScene(std::string(R"("objects": [)") + row.object + R"(], "nodes": [{"name": "N", "object": "o"}])");
        std::size_t start = document.find("<technique profile=\"Vellanor3dsMax\">");
        // The last two rows expect no extra: a primitive known only by a pair of class numbers,
        // and a plain mesh. The continue also keeps npos away from the substr below.
        if (row.parameters.empty()) {
            EXPECT_EQ(start, std::string::npos);
            continue;
        }
        ASSERT_NE(start, std::string::npos);
        // The text is cut at the end of the technique so that elements after it cannot add
        // matches.
        std::string extra = document.substr(start, document.find("</technique>", start) - start);
        std::string found;
        // The value part may be empty, which is how the enclosing element, such as max_box, comes
        // first in the result with nothing after its tag. Closing tags do not match because of
        // their slash.
        for (const std::string& tag : all(extra, "(<[a-z_]+( sid=\"[a-z]+\")?>(true|false|[0-9.]*))"))
            found += tag + "|";
        EXPECT_EQ(found, row.parameters);
        EXPECT_EQ(all(document, "<channel source=\"[^\"]+\" target=\"([^\"]+)\""), row.channels);
    }
}

// The geometry is written once, with the symbols of the first node's material. The second node
// must map its own materials to those symbols group by group, or its bindings would name symbols
// that no primitive has.
TEST_F(GeometryRoad, SharedObjectTakesTheFirstNodesSymbols)
{
    // Each entry reads material, used or not, and the symbol it is bound to, for the second node
    // only. In the row without a first material D is absent: there is a single group, index 0, and
    // only C belongs to it.
    struct Row {
        const char* firstMaterial;
        std::vector<std::string> symbols;
    };
    const Row rows[] = {
        // Face ids 0 and 1: C takes A's symbol, D takes B's (the effect exporter
        // registers each material under its name).
        {R"(, "material": "ab")", {"C used A", "D used B"}},
        // The first node has no material (one group, index 0): its primitives name the colour material.
        {"", {"C used ColorMaterial"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.firstMaterial);
        // The id and the name are the same text, so the names in the expected lists are also the
        // ids used in the scene.
        auto standard = [](const char* id) {
            return std::string(R"({"id": ")") + id + R"(", "type": "standard", "name": ")" + id + R"("})";
        };
        loadSceneText(std::string(R"({"format": "vellanor-host-scene", "version": 1, "materials": [)") + standard("A") +
                          ", " + standard("B") + ", " + standard("C") + ", " + standard("D") + R"(,
              {"id": "ab", "type": "multi", "subMaterials": [{"material": "A", "materialId": 1}, {"material": "B", "materialId": 2}]},
              {"id": "cd", "type": "multi", "subMaterials": [{"material": "C", "materialId": 1}, {"material": "D", "materialId": 2}]}],
            "objects": [{"id": "quad", "type": "mesh", "mesh": {)" + QUAD_MESH + R"(, "materialIds": [0, 1, 0, 1]}}],
            "nodes": [{"name": "First", "object": "quad")" + row.firstMaterial + R"(},
                      {"name": "Second", "object": "quad", "material": "cd"}]})",
                      "case.json", scene());
        Orvane::IDList xrefIds(&Orvane::StringUtils::checkID);
        Tavrin::ExportSession session(core(), native("out\\shared.dae"), &xrefIds, false);
        ASSERT_TRUE(session.getNodeTree().build(false));
        // The effect exporter gives each material its symbol.
        const auto& children = session.getNodeTree().getRoot()->getChildren();
        // Unlike the test of material groups, no symbol is added by hand here. The write supplies
        // them, so the map must be read after this call.
        session.writeDocument();
        std::vector<std::string> symbols;
        for (const auto& [material, symbol] : children.at(1)->getMaterialSymbols())
            symbols.push_back(Orvane::StringUtils::wideToUtf8(material->GetName().str()) + (symbol.used ? " used " : " ") +
                              symbol.symbol);
        // The map is keyed by material pointer, so its order says nothing about the scene. Sorting
        // makes the comparison independent of it.
        std::sort(symbols.begin(), symbols.end());
        EXPECT_EQ(symbols, row.symbols);
        // One geometry, instanced by both nodes.
        std::string document = readFile(mSandbox / "out/shared.dae");
        EXPECT_EQ(all(document, "<instance_geometry url=\"([^\"]+)\""),
                  (std::vector<std::string>{"#geom-First", "#geom-First"}));
    }
}

// Nodes that share one geometry bind the symbols its primitives name, whichever
// of them has a material: a node without one binds them to the material of its
// wire colour.
TEST_F(GeometryRoad, SharedGeometryIsBoundByTheSymbolsItsPrimitivesName)
{
    // The first two fields are the tails of the two nodes' JSON. A binding is written as the
    // symbol, a space and the target material.
    struct Row {
        const char* first;
        const char* second;
        std::vector<std::string> primitives;
        std::vector<std::string> firstBindings;
        std::vector<std::string> secondBindings;
    };
    const Row rows[] = {
        // As Ball and Bare in the materials example (a standard material's symbol is
        // the second one its node is given).
        {R"(, "material": "red")", "", {"Red_Plastic_1"}, {"Red_Plastic_1 #Red_Plastic-material"},
         {"Red_Plastic_1 #ColorEffectR255G0B0-material"}},
        {"", R"(, "material": "red")", {"ColorMaterial"}, {"ColorMaterial #ColorEffectR255G0B0-material"},
         {"ColorMaterial #Red_Plastic-material"}},
        // Two groups of a multi-material: both are bound to the colour.
        {R"(, "material": "multi")", "", {"Red_Plastic_1", "Wood"},
         {"Red_Plastic_1 #Red_Plastic-material", "Wood #Wood-material"},
         {"Red_Plastic_1 #ColorEffectR255G0B0-material", "Wood #ColorEffectR255G0B0-material"}},
        // Neither has a material.
        {"", "", {"ColorMaterial"}, {"ColorMaterial #ColorEffectR255G0B0-material"},
         {"ColorMaterial #ColorEffectR255G0B0-material"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.first) + " / " + row.second);
        // Both nodes have the wire colour (255, 0, 0), so every binding to a colour has the same
        // target, ColorEffectR255G0B0-material, whichever node it belongs to. The face ids 0, 1,
        // 0, 1 give the multi-material two groups of two faces each.
        std::string document = exportScene(std::string(R"("materials": [
              {"id": "red", "type": "standard", "name": "Red Plastic", "diffuse": [0.8, 0.1, 0.1]},
              {"id": "wood", "type": "standard", "name": "Wood", "diffuse": [0.6, 0.4, 0.2]},
              {"id": "multi", "type": "multi", "subMaterials": [{"material": "red", "materialId": 0},
                                                                {"material": "wood", "materialId": 1}]}],
            "objects": [{"id": "quad", "type": "mesh", "mesh": {)") + QUAD_MESH + R"(, "materialIds": [0, 1, 0, 1]}}],
            "nodes": [{"name": "First", "object": "quad", "wireColor": [255, 0, 0])" + row.first + R"(},
                      {"name": "Second", "object": "quad", "wireColor": [255, 0, 0])" + row.second + "}]");
        EXPECT_EQ(all(document, "<triangles material=\"([^\"]+)\""), row.primitives);
        // Collects the bindings of one node by cutting the text from its opening tag to the next
        // end of a bind_material. If either is missing the list is empty, so the comparison fails
        // with a readable message and substr never gets npos.
        auto bindings = [&document](const std::string& node) {
            std::size_t from = document.find("<node id=\"node-" + node + "\"");
            std::size_t to = document.find("</bind_material>", from);
            std::vector<std::string> found;
            if (from == std::string::npos || to == std::string::npos)
                return found;
            const std::string part = document.substr(from, to - from);
            // The outer pattern yields symbol and target as one string, and the second pattern
            // splits it. The match refers to that string, so its parts are copied with str()
            // before the loop moves on.
            for (const std::string& pair : all(part, "<instance_material (symbol=\"[^\"]*\" target=\"[^\"]*\")")) {
                std::smatch m;
                std::regex_search(pair, m, std::regex("symbol=\"([^\"]*)\" target=\"([^\"]*)\""));
                found.push_back(m[1].str() + " " + m[2].str());
            }
            return found;
        };
        EXPECT_EQ(bindings("First"), row.firstBindings);
        EXPECT_EQ(bindings("Second"), row.secondBindings);
    }
}

// Vertex by vertex, u = 0 becomes -0.5, u = 1 becomes 1.5, and the u that is not a number counts
// as 0 and becomes -0.5 too; v tiles once and keeps its value. The tangent follows from the
// written steps, (2, 0.5) along the first edge and (0, 1) along the second: (1, -0.5, 0) divided
// by its length 1.118 is (0.894, -0.447, 0).
TEST_F(GeometryRoad, UvTransformAndMissingNormals)
{
    // The first texture map tiles u twice about the centre: u' = 2 (u - 0.5) + 0.5.
    std::string document = exportScene(R"("textures": [{"id": "wood", "type": "bitmap", "file": "C:\\maps\\wood.png", "tiles": [2, 1]}],
        "materials": [{"id": "m", "type": "standard", "name": "M", "maps": {"diffuse": {"map": "wood"}}}],
        "objects": [{"id": "o", "type": "mesh", "mesh": {"vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0]], "faces": [[0, 1, 2]],
          "maps": [{"channel": 1, "vertices": [[0, 0, 0], [1, 0.5, 0], ["nan", 1, 0]], "faces": [[0, 1, 2]]}]}}],
        "nodes": [{"name": "N", "object": "o", "material": "m"}])",
                                       "tangents=1\r\n");
    // Only the u that is not a number is lost (0, then tiled as any u); its valid v stays.
    EXPECT_EQ(all(document, "id=\"geom-N-map1-array\" count=\"9\">([^<]*)<"),
              std::vector<std::string>{"-0.5 0 0 1.5 0.5 0 -0.5 1 0"});
    // The tangent reads the written coordinates: u grows along the first edge (+X) while v
    // climbs a quarter of it, so the tangent is (1, -1/2, 0) made unit.
    EXPECT_EQ(all(document, "id=\"geom-N-map1-textangents-array\" count=\"[0-9]+\">([^<]*)<"),
              std::vector<std::string>{"0.8944272 -0.4472136 0 0.8944272 -0.4472136 0 0.8944272 -0.4472136 0"});

    // One vertex and no face: the geometry is still written, with an empty polylist. The
    // triangulate=0 setting is what makes it a polylist rather than triangles.
    document = exportScene(R"("objects": [{"id": "empty", "type": "poly", "mesh": {"vertices": [[0, 0, 0]], "faces": []}}],
        "nodes": [{"name": "E", "object": "empty"}])",
                           "triangulate=0\r\n");
    // The polygon mesh without faces gives no normals: no source, no input, no index.
    EXPECT_EQ(document.find("geom-E-normals"), std::string::npos);
    EXPECT_EQ(all(document, "<polylist material=\"ColorMaterial\" count=\"0\">\\s*<input semantic=\"([A-Z]+)\""), std::vector<std::string>{"VERTEX"});
    // The searched text includes the line break and the indent. Any second input between VERTEX
    // and the empty index list would make the search fail.
    EXPECT_NE(document.find("<input semantic=\"VERTEX\" source=\"#geom-E-vertices\" offset=\"0\"/>\n          <p/>"),
              std::string::npos);
}

// A shape that cannot give Bezier splines.
class FlatShape : public ShapeObject {
public:
    Class_ID ClassID() override { return Class_ID(0x1234, 0); }
    // One curve is reported, so the shape is not left out for having none. What keeps it from
    // being written is that it cannot supply splines.
    int NumberOfCurves() override { return 1; }
    BOOL CurveClosed(TimeValue, int) override { return 0; }
};

// Both shapes are classed as spline nodes and yet write nothing. The instance has to go along with
// the geometry, since a reference to an element that is not in the document could not be resolved.
TEST_F(GeometryRoad, ShapesThatWriteNoSpline)
{
    // The second shape is newly created and no spline is added to it, so it covers a count of
    // zero, beside the one curve that FlatShape reports.
    std::vector<Object*> objects = {scene().create<FlatShape>(), scene().create<SplineShape>()};
    for (std::size_t i = 0; i < objects.size(); ++i) {
        INode* node = scene().createNode(u"S" + std::u16string(1, char16_t(u'0' + i)));
        node->SetObjectRef(objects[i]);
    }
    Orvane::IDList xrefIds(&Orvane::StringUtils::checkID);
    {
        Tavrin::ExportSession session(core(), native("out\\shapes.dae"), &xrefIds, false);
        ASSERT_TRUE(session.getNodeTree().build(false));
        session.writeDocument();
        // The kinds are checked inside the block because the nodes are reached through the
        // session.
        for (const auto& node : session.getNodeTree().getRoot()->getChildren())
            EXPECT_EQ(node->getKind(), Tavrin::ExportNode::KIND_SPLINE);
    }
    // The empty editable spline has no curve either.
    std::string document = readFile(mSandbox / "out/shapes.dae");
    EXPECT_EQ(document.find("<library_geometries>"), std::string::npos);
    EXPECT_EQ(document.find("<instance_geometry"), std::string::npos);
}

// One rule says which shapes are meshes: the node tree's. Every other shape of the
// same family, whatever its id, is a spline node and is written as its spline.
TEST_F(GeometryRoad, ShapesAreWrittenAsTheNodeTreeClassifiesThem)
{
    // The first three ids share their first half, and only the first full pair is treated as a
    // mesh. A test on the first half alone would turn S1 and S2 into meshes as well.
    const Class_ID classes[] = {Class_ID(0x76a11646, 0x12a822fb), Class_ID(0x76a11646, 0x0badbeff),
                                Class_ID(0x76a11646, 0x1), SPLINESHAPE_CLASS_ID};
    for (std::size_t i = 0; i < std::size(classes); ++i) {
        auto* shape = scene().create<SplineShape>(classes[i]);
        // All four shapes get the same closed triangle, so only the class id can account for a
        // difference in the output.
        Spline3D* spline = shape->shape.NewSpline();
        // Both tangent handles of a knot lie on the knot itself, so the segments are straight.
        for (const Point3& p : {Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0)})
            spline->AddKnot(SplineKnot(KTYPE_CORNER, 0, p, p, p));
        spline->SetClosed();
        scene().createNode(u"S" + std::u16string(1, char16_t(u'0' + i)))->SetObjectRef(shape);
    }
    Orvane::IDList xrefIds(&Orvane::StringUtils::checkID);
    {
        Tavrin::ExportSession session(core(), native("out\\shapes.dae"), &xrefIds, false);
        ASSERT_TRUE(session.getNodeTree().build(false));
        session.writeDocument();
    }
    // The capture runs from the id to the name of the first child element, so the expected strings
    // contain the writer's line break and indent. S0 must hold a mesh and the other three a
    // spline.
    EXPECT_EQ(all(readFile(mSandbox / "out/shapes.dae"), "<geometry (id=\"geom-S[0-9]\"[^>]*>\\s*<[a-z]+)"),
              (std::vector<std::string>{"id=\"geom-S0\" name=\"S0\">\n      <mesh",
                                        "id=\"geom-S1\" name=\"S1\">\n      <spline",
                                        "id=\"geom-S2\" name=\"S2\">\n      <spline",
                                        "id=\"geom-S3\" name=\"S3\">\n      <spline"}));
}

}  // namespace
