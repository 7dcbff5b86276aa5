// Documents imported through the host program: every example scene, exported
// through the module and imported back into an empty scene of the same
// settings, gives back its nodes, their hierarchy and their transforms, their
// meshes, materials and textures, lights and cameras; and the documents of
// importer/tests/data give their scenes.
#include "importer/tests/HostProgramFixture.h"

#include <regex>

#include "host/sdk/Scene.h"
#include "host/sdk/SceneFile.h"
#ifndef _WIN32
#include "host/win/FileSystemMap.h"
#endif

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace ImportTest;

// Node name to node; the first of a name.
std::map<std::u16string, INode*> nodesByName(Scene& scene)
{
    std::map<std::u16string, INode*> nodes;
    for (INode* n : scene.allNodes())
        if (n != scene.root())
            nodes.try_emplace(n->GetName(), n);
    return nodes;
}

// A test name for an example: its name with "_" for "-".
std::string exampleTestName(const ::testing::TestParamInfo<std::string>& info)
{
    std::string name = info.param;
    for (char& c : name)
        if (c == '-')
            c = '_';
    return name;
}

// Within the writer's number format: six significant digits.
bool closeTo(float a, float b, float scale = 1.0f)
{
    return std::abs(a - b) <= 2e-5f * std::max({scale, std::abs(a), std::abs(b)});
}
bool closeTo(const Point3& a, const Point3& b, float scale = 1.0f)
{
    return closeTo(a.x, b.x, scale) && closeTo(a.y, b.y, scale) && closeTo(a.z, b.z, scale);
}
void expectNear(const Color& a, const Color& b, const char* what)
{
    EXPECT_TRUE(closeTo(a.r, b.r) && closeTo(a.g, b.g) && closeTo(a.b, b.b))
        << what << ": " << a.r << " " << a.g << " " << a.b << " against " << b.r << " " << b.g << " " << b.b;
}

// A triangle's corners in world space, with their texture coordinates when
// the comparison takes them.
struct Triangle {
    Point3 p[3];
    Point3 uv[3];
};

// The node's evaluated mesh as world-space triangles; empty when it is not
// geometry.
std::vector<Triangle> triangles(INode* node, bool withUVs)
{
    Object* object = node->EvalWorldState(0).obj;
    if (!object || !object->CanConvertToType(TRIOBJ_CLASS_ID))
        return {};
    auto* tri = static_cast<TriObject*>(object->ConvertToType(0, TRIOBJ_CLASS_ID));
    Mesh& mesh = tri->GetMesh();
    const Matrix3 tm = node->GetObjectTM(0);
    const bool uvs = withUVs && mesh.mapSupport(1);
    std::vector<Triangle> result;
    for (int f = 0; f < mesh.getNumFaces(); ++f) {
        Triangle t;
        for (int c = 0; c < 3; ++c) {
            t.p[c] = mesh.verts.at(mesh.faces[std::size_t(f)].v[c]) * tm;
            if (uvs)
                t.uv[c] = mesh.Map(1).tv.at(mesh.Map(1).tf.at(std::size_t(f)).t[c]);
        }
        result.push_back(t);
    }
    if (tri != object)
        tri->DeleteThis();
    return result;
}

// Whether two triangles have the same corners in the same winding.
bool sameTriangle(const Triangle& a, const Triangle& b, float scale)
{
    for (int r = 0; r < 3; ++r) {
        bool all = true;
        for (int c = 0; c < 3 && all; ++c)
            all = closeTo(a.p[c], b.p[(c + r) % 3], scale) && closeTo(a.uv[c], b.uv[(c + r) % 3]);
        if (all)
            return true;
    }
    return false;
}

// Every triangle of one mesh matches one of the other, whatever the faces'
// grouping and order.
void expectSameTriangles(const std::vector<Triangle>& before, const std::vector<Triangle>& after)
{
    ASSERT_EQ(before.size(), after.size());
    float scale = 1.0f;
    for (const Triangle& t : before)
        for (const Point3& p : t.p)
            scale = std::max({scale, std::abs(p.x), std::abs(p.y), std::abs(p.z)});
    std::vector<bool> used(after.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        std::size_t j = 0;
        while (j < after.size() && (used[j] || !sameTriangle(before[i], after[j], scale)))
            ++j;
        ASSERT_LT(j, after.size()) << "triangle " << i << " does not come back: " << before[i].p[0].x << " "
                                   << before[i].p[0].y << " " << before[i].p[0].z;
        used[j] = true;
    }
}

void expectSameLight(LightObject* a, LightObject* b)
{
    // Kind of light: a target light comes back free, its target being a node of its own.
    auto kind = [](LightObject* l) {
        const Class_ID id = l->ClassID();
        if (id == TDIR_LIGHT_CLASS_ID)
            return DIR_LIGHT_CLASS_ID;
        return id == SPOT_LIGHT_CLASS_ID ? FSPOT_LIGHT_CLASS_ID : id;
    };
    ASSERT_EQ(kind(a), kind(b));
    expectNear(Color(a->GetRGBColor(0)), Color(b->GetRGBColor(0)), "colour");
    // An animated colour comes back with its keys: frames 0 to 30, the keys landing on whole ticks.
    for (TimeValue t : {1200, 2400, 4800}) {
        const Point3 before = a->GetRGBColor(t);
        const Point3 after = b->GetRGBColor(t);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(before[c], after[c], 1e-2f) << "colour at " << t;
    }
    auto* ga = dynamic_cast<GenLight*>(a);
    auto* gb = dynamic_cast<GenLight*>(b);
    if (!ga || !gb)
        return;
    EXPECT_EQ(ga->GetDecayType(), gb->GetDecayType());
    // Multiplier, hotspot and falloff are left out: the export writes them only in the light's extra, which
    // the import does not read, and leaves a spot's standard falloff angle at its default of 180 degrees,
    // from which the import takes hotspot and falloff.
}

void expectSameCamera(GenCamera* a, GenCamera* b)
{
    EXPECT_EQ(a->IsOrtho(), b->IsOrtho());
    // An orthographic camera carries its magnification, not a field of view.
    if (!a->IsOrtho()) {
        EXPECT_TRUE(closeTo(a->GetFOV(0), b->GetFOV(0))) << a->GetFOV(0) << " " << b->GetFOV(0);
    }
    for (int which = 0; which < 2; ++which)
        EXPECT_TRUE(closeTo(a->GetClipDist(0, which), b->GetClipDist(0, which)))
            << which << ": " << a->GetClipDist(0, which) << " " << b->GetClipDist(0, which);
}

// The file a bitmap texture names, without its folder.
std::u16string bitmapFile(Texmap* map)
{
    auto* bitmap = dynamic_cast<BitmapTex*>(map);
    if (!bitmap)
        return {};
    std::u16string name = bitmap->GetMapName();
    const std::size_t slash = name.find_last_of(u"/\\");
    return slash == std::u16string::npos ? name : name.substr(slash + 1);
}

// The file a bitmap texture names, on this machine; a relative name is taken
// in the folder the import ran in.
fs::path bitmapPath(Texmap* map, const fs::path& folder)
{
    auto* bitmap = dynamic_cast<BitmapTex*>(map);
    if (!bitmap)
        return {};
    const std::u16string name = bitmap->GetMapName();
#ifdef _WIN32
    const fs::path local(name);
#else
    const fs::path local = WinStandIn::toLocalPath(std::string(name.begin(), name.end()));
#endif
    return local.is_absolute() ? local : folder / local;
}

void expectSameMaterial(Mtl* a, Mtl* b, const fs::path& folder)
{
    if (!a)
        return;
    // A hardware-shader material is written as a CG profile, which the import does not take.
    if (auto* shader = dynamic_cast<DxMaterial*>(a); shader && !shader->GetEffectFileName().isNull()) {
        EXPECT_EQ(b, nullptr);
        return;
    }
    ASSERT_NE(b, nullptr);
    if (a->IsMultiMtl()) {
        ASSERT_TRUE(b->IsMultiMtl());
        // The sub-materials in order; an empty slot has nothing to be written as, and the import may leave
        // empty entries for ids no binding names.
        auto present = [](Mtl* multi) {
            std::vector<Mtl*> subs;
            for (int j = 0; j < multi->NumSubMtls(); ++j)
                if (multi->GetSubMtl(j))
                    subs.push_back(multi->GetSubMtl(j));
            return subs;
        };
        const std::vector<Mtl*> before = present(a);
        const std::vector<Mtl*> after = present(b);
        ASSERT_EQ(before.size(), after.size());
        for (std::size_t i = 0; i < before.size(); ++i) {
            SCOPED_TRACE("sub-material " + std::to_string(i));
            expectSameMaterial(before[i], after[i], folder);
        }
        return;
    }
    auto* sa = dynamic_cast<StdMat2*>(a);
    if (!sa)
        return;
    auto* sb = dynamic_cast<StdMat2*>(b);
    ASSERT_NE(sb, nullptr);
    // A channel with an enabled map carries the texture instead of the colour, and a textured opacity comes
    // back as 0 beside its texture.
    auto textured = [sa](int slot) { return sa->GetSubTexmap(slot) && sa->GetMapState(slot) == 2; };
    if (!textured(ID_DI))
        expectNear(sa->GetDiffuse(0), sb->GetDiffuse(0), "diffuse");
    if (!textured(ID_AM))
        expectNear(sa->GetAmbient(0), sb->GetAmbient(0), "ambient");
    if (!textured(ID_SP))
        expectNear(sa->GetSpecular(0), sb->GetSpecular(0), "specular");
    if (!textured(ID_OP))
        EXPECT_TRUE(closeTo(sa->GetOpacity(0), sb->GetOpacity(0))) << sa->GetOpacity(0) << " " << sb->GetOpacity(0);
    else
        EXPECT_EQ(sb->GetOpacity(0), 0.0f);
    // The glossiness travels in percent.
    EXPECT_TRUE(closeTo(sa->GetShininess(0), sb->GetShininess(0))) << sa->GetShininess(0) << " " << sb->GetShininess(0);
    // The maps of the channels the import reads: ambient, diffuse, specular, self-illumination, opacity and
    // bump. A disabled map is not written; reflection goes to a channel the import leaves, and the other maps
    // (glossiness, specular level, filter, refraction, displacement) only to the effect's extra.
    for (int slot : {ID_AM, ID_DI, ID_SP, ID_SI, ID_OP, ID_BU}) {
        const std::u16string file = bitmapFile(sa->GetSubTexmap(slot));
        if (file.empty() || !textured(slot))
            continue;
        SCOPED_TRACE("map slot " + std::to_string(slot));
        // The export copies the file under a numbered name: "wood.jpg" as "0_wood.jpg".
        const std::u16string back = bitmapFile(sb->GetSubTexmap(slot));
        EXPECT_TRUE(back.ends_with(u"_" + file)) << std::string(back.begin(), back.end());
        // The document names the copy, and the import finds it in the image folder next to the document.
        const fs::path copy = bitmapPath(sb->GetSubTexmap(slot), folder);
        EXPECT_TRUE(fs::is_regular_file(copy)) << copy;
        EXPECT_EQ(fs::weakly_canonical(copy).parent_path(), fs::weakly_canonical(folder / "images")) << copy;
    }
}

class RoundTrip : public HostProgramTest {};

TEST_P(RoundTrip, ExportedSceneImportsBack)
{
    ASSERT_TRUE(exportAndImport(GetParam()));
    const fs::path source = fs::path(VELLANOR_SOURCE_DIR) / "examples" / (GetParam() + ".json");

    Scene before;
    Scene after;
    {
        ScopedCurrentScene current(before);
        loadSceneFile(source.string(), before);
    }
    {
        ScopedCurrentScene current(after);
        loadSceneFile((folder / "imported.json").string(), after);
    }
    auto imported = nodesByName(after);
    const std::string document = readFile(folder / "scene.dae");
    for (auto& [name, node] : nodesByName(before)) {
        const std::string narrow(name.begin(), name.end());
        SCOPED_TRACE(narrow);
        // Nodes the export leaves out (hidden ones, morph targets) are not in the visual scene to come back;
        // other elements (a target's geometry) may carry the name.
        const std::regex element("<node [^>]*name=\"" + narrow + "\"");
        if (!std::regex_search(document, element))
            continue;
        auto found = imported.find(name);
        ASSERT_NE(found, imported.end());
        INode* back = found->second;
        INode* parent = node->GetParentNode();
        INode* backParent = back->GetParentNode();
        ASSERT_NE(backParent, nullptr);
        EXPECT_EQ(std::u16string(parent->GetName()), std::u16string(backParent->GetName()));
        // Within the writer's number format: six significant digits.
        const Matrix3 a = node->GetNodeTM(0);
        const Matrix3 b = back->GetNodeTM(0);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(a[r][c], b[r][c], 1e-5f * std::max(1.0f, std::abs(a[r][c]))) << r << "," << c;

        // Texture coordinates of a node without a material.
        const bool withUVs = node->GetMtl() == nullptr;
        // An object offset comes back as a child of the same name carrying the geometry.
        std::vector<Triangle> backTriangles = triangles(back, withUVs);
        for (int i = 0; backTriangles.empty() && i < back->NumberOfChildren(); ++i)
            if (back->GetChildNode(i)->GetName() == name)
                backTriangles = triangles(back->GetChildNode(i), withUVs);
        expectSameTriangles(triangles(node, withUVs), backTriangles);
        Object* object = node->EvalWorldState(0).obj;
        Object* backObject = back->EvalWorldState(0).obj;
        // A switched-off light is exported as a plain node.
        auto* light = dynamic_cast<LightObject*>(object);
        if (light && light->GetUseLight()) {
            auto* backLight = dynamic_cast<LightObject*>(backObject);
            ASSERT_NE(backLight, nullptr);
            expectSameLight(light, backLight);
        }
        if (auto* camera = dynamic_cast<GenCamera*>(object)) {
            auto* backCamera = dynamic_cast<GenCamera*>(backObject);
            ASSERT_NE(backCamera, nullptr);
            expectSameCamera(camera, backCamera);
        }
        expectSameMaterial(node->GetMtl(), back->GetMtl(), folder);
    }
}

// What a document holds, as compared across an export, an import and a second export.
struct DocumentContents {
    std::multiset<std::string> nodeNames;
    std::map<std::string, int> elements;  // geometries, lights, cameras, controllers, materials, effects
    long faces = 0;
    // Channel targets without their member ("node-A/translation" for "node-A/translation.X").
    std::set<std::string> targets;
    std::set<std::string> cameraIds, lightIds, effectIds, commonEffectIds;
};

DocumentContents contentsOf(const std::string& document)
{
    DocumentContents c;
    auto each = [&document](const std::string& pattern, auto visit) {
        const std::regex expression(pattern);
        for (auto it = std::sregex_iterator(document.begin(), document.end(), expression); it != std::sregex_iterator();
             ++it)
            visit(*it);
    };
    each("<node [^>]*name=\"([^\"]*)\"", [&](const std::smatch& m) { c.nodeNames.insert(m[1]); });
    for (const char* element : {"geometry", "light", "camera", "controller", "material", "effect"})
        each(std::string("<") + element + "[ >]", [&](const std::smatch&) { ++c.elements[element]; });
    each("<(?:triangles|polylist|polygons)[^>]*count=\"([0-9]+)\"",
         [&](const std::smatch& m) { c.faces += std::stol(m[1]); });
    each("<channel [^>]*target=\"([^\"]*)\"", [&](const std::smatch& m) {
        const std::string target = m[1];
        const std::size_t slash = target.find('/');
        const std::size_t dot = target.find('.', slash == std::string::npos ? 0 : slash);
        c.targets.insert(target.substr(0, dot));
    });
    each("<camera id=\"([^\"]*)\"", [&](const std::smatch& m) { c.cameraIds.insert(m[1]); });
    each("<light id=\"([^\"]*)\"", [&](const std::smatch& m) { c.lightIds.insert(m[1]); });
    // Each effect up to its end, found by hand: a lazy regex over an effect's text recurses
    // once a character, which overruns a 1 MiB stack.
    const std::string effect = "<effect id=\"";
    for (std::size_t at = document.find(effect); at != std::string::npos; at = document.find(effect, at + 1)) {
        const std::size_t idEnd = document.find('"', at + effect.size());
        const std::size_t end = document.find("</effect>", idEnd);
        if (idEnd == std::string::npos || end == std::string::npos)
            break;
        const std::string id = document.substr(at + effect.size(), idEnd - at - effect.size());
        c.effectIds.insert(id);
        if (document.substr(at, end - at).find("<profile_COMMON") != std::string::npos)
            c.commonEffectIds.insert(id);
    }
    return c;
}

// Exported, imported and exported again, a scene keeps its nodes' names, its
// objects, faces and animated targets, but for what the import does not read:
// camera animation, light animation other than the colour and CG-only effects.
// A node animated as a whole matrix, or with a scale about axes of its own,
// comes back animated by position, rotation and scale.
TEST_P(RoundTrip, ExportingTheImportAgainKeepsNamesObjectsAndAnimatedTargets)
{
    ASSERT_TRUE(exportAndImport(GetParam()));
    ASSERT_EQ(host("export imported.json again.dae --silent", "VELLANOR_DRIVE_ROOT='" + (folder / "drive").string() + "' "),
              0)
        << readFile(folder / "host.log");
    const DocumentContents first = contentsOf(readFile(folder / "scene.dae"));
    const DocumentContents second = contentsOf(readFile(folder / "again.dae"));

    // The same names (an object offset comes back as a child of the same name);
    // the environment's ambient light is the second export's own.
    std::set<std::string> names(second.nodeNames.begin(), second.nodeNames.end());
    EXPECT_EQ(std::set<std::string>(first.nodeNames.begin(), first.nodeNames.end()), names);
    EXPECT_EQ(first.elements, second.elements);
    EXPECT_EQ(first.faces, second.faces);

    auto element = [](const std::string& target) { return target.substr(0, target.find('/')); };
    auto sid = [](const std::string& target) { return target.substr(target.find('/') + 1); };
    auto scaleAxis = [&](const std::string& target) {
        return sid(target) == "ScaleAxisRotation" || sid(target) == "InverseScaleAxisRotation";
    };
    // Nodes animated as a whole matrix, or with a scale about its own axes (a stack the import samples).
    std::set<std::string> matrixNodes;
    for (const std::string& target : first.targets)
        if (sid(target) == "matrix" || scaleAxis(target))
            matrixNodes.insert(element(target));
    for (const std::string& target : first.targets) {
        SCOPED_TRACE(target);
        const std::string id = element(target);
        if (matrixNodes.contains(id)) {
            EXPECT_TRUE(std::any_of(second.targets.begin(), second.targets.end(),
                                    [&](const std::string& t) { return element(t) == id; }));
            continue;
        }
        const bool notRead = first.cameraIds.contains(id) || (first.lightIds.contains(id) && sid(target) != "color") ||
                             (first.effectIds.contains(id) && !first.commonEffectIds.contains(id));
        if (notRead) {
            EXPECT_FALSE(second.targets.contains(target));
            continue;
        }
        EXPECT_TRUE(second.targets.contains(target));
    }
    for (const std::string& target : second.targets) {
        if (!matrixNodes.contains(element(target))) {
            EXPECT_TRUE(first.targets.contains(target)) << target;
        }
    }
}

// Exported and imported three times over, the box scene (its ambient light
// set) keeps one node per node: the node that carries the environment's
// ambient light sets the ambient colour and makes no host node.
class RepeatedRoundTrip : public HostProgramTest {};

TEST_F(RepeatedRoundTrip, BoxKeepsOneNodePerNodeAndItsAmbientColour)
{
    nlohmann::json box = nlohmann::json::parse(readFile(fs::path(VELLANOR_SOURCE_DIR) / "examples/box.json"));
    box["scene"]["ambient"] = {0.25, 0.5, 0.75};
    std::ofstream(folder / "round0.json") << box.dump();
    nlohmann::json empty = {{"format", box["format"]}, {"version", box["version"]}, {"scene", box["scene"]}};
    empty["scene"].erase("ambient");
    std::ofstream(folder / "empty.json") << empty.dump();

    auto nodeNames = [](const fs::path& file) {
        Scene scene;
        ScopedCurrentScene current(scene);
        loadSceneFile(file.string(), scene);
        std::vector<std::u16string> names;
        for (INode* n : scene.allNodes())
            if (n != scene.root())
                names.push_back(n->GetName());
        std::sort(names.begin(), names.end());
        return std::make_pair(names, scene.ambient);
    };
    const auto [original, ambient] = nodeNames(folder / "round0.json");
    ASSERT_EQ(original, std::vector<std::u16string>{u"Box001"});
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        const std::string from = "round" + std::to_string(round - 1) + ".json";
        const std::string document = "round" + std::to_string(round) + ".dae";
        const std::string to = "round" + std::to_string(round) + ".json";
        ASSERT_EQ(host("export " + from + " " + document + " --silent"), 0) << readFile(folder / "host.log");
        ASSERT_EQ(host("import " + document + " --scene empty.json --dump " + to), 0) << readFile(folder / "host.log");
        const auto [names, back] = nodeNames(folder / to);
        EXPECT_EQ(names, original);
        EXPECT_TRUE(closeTo(back, ambient)) << back.x << " " << back.y << " " << back.z;
    }
}

// What three round trips must keep of a scene: its nodes by name with their
// transforms, its materials' names and its morph channels' names.
struct SceneContents {
    std::map<std::u16string, Matrix3> transforms;
    std::multiset<std::u16string> nodes;
    std::multiset<std::u16string> materials;
    std::vector<std::u16string> channels;
};

void collectMaterialNames(Mtl* material, std::multiset<std::u16string>& names)
{
    if (material == nullptr)
        return;
    names.insert(material->GetName().str());
    for (int i = 0; i < material->NumSubMtls(); ++i)
        collectMaterialNames(material->GetSubMtl(i), names);
}

SceneContents contentsOfScene(const fs::path& file)
{
    Scene scene;
    ScopedCurrentScene current(scene);
    loadSceneFile(file.string(), scene);
    SceneContents c;
    std::set<Mtl*> materials;
    for (INode* node : scene.allNodes()) {
        if (node == scene.root())
            continue;
        c.nodes.insert(node->GetName());
        c.transforms.emplace(node->GetName(), node->GetNodeTM(0));
        if (Mtl* material = node->GetMtl(); material && materials.insert(material).second)
            collectMaterialNames(material, c.materials);
        auto* derived = dynamic_cast<IDerivedObject*>(node->GetObjectRef());
        for (int m = 0; derived && m < derived->NumModifiers(); ++m)
            if (auto* morpher = dynamic_cast<MorphR3*>(derived->GetModifier(m)))
                for (const morphChannel& channel : morpher->chanBank)
                    if (channel.mActive && channel.mNumPoints > 0)
                        c.channels.push_back(std::u16string(node->GetName()) + u": " + channel.mName.str());
    }
    return c;
}

std::size_t filesIn(const fs::path& folder)
{
    std::size_t count = 0;
    if (fs::is_directory(folder))
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder))
            ++count;
    return count;
}

// Exported, imported and exported again to the same place, three times over,
// an example keeps its nodes, their names and transforms, its materials' and
// morph channels' names, and its images folder does not grow: the pictures an
// import refers to in that folder are the copies, not copied again.
class ThreeRoundTrips : public HostProgramTest {};

TEST_P(ThreeRoundTrips, KeepTheScene)
{
    const fs::path source = fs::path(VELLANOR_SOURCE_DIR) / "examples" / (GetParam() + ".json");
    fs::copy(fs::path(VELLANOR_SOURCE_DIR) / "examples/drive-c", folder / "drive", fs::copy_options::recursive);
    const std::string drive = "VELLANOR_DRIVE_ROOT='" + (folder / "drive").string() + "' ";
    nlohmann::json original = nlohmann::json::parse(readFile(source));
    nlohmann::json empty = {{"format", original["format"]}, {"version", original["version"]}};
    if (original.contains("scene"))
        empty["scene"] = original["scene"];
    std::ofstream(folder / "empty.json") << empty.dump();
    fs::copy_file(sceneOnDrive(source), folder / "round0.json");

    SceneContents first;
    std::size_t images = 0;
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        const std::string from = "round" + std::to_string(round - 1) + ".json";
        const std::string to = "round" + std::to_string(round) + ".json";
        ASSERT_EQ(host("export " + from + " scene.dae --silent", drive), 0) << readFile(folder / "host.log");
        ASSERT_EQ(host("import scene.dae --scene empty.json --dump " + to, drive), 0) << readFile(folder / "host.log");
        const SceneContents back = contentsOfScene(folder / to);
        if (round == 1) {
            first = back;
            images = filesIn(folder / "images");
            // Every channel the export writes comes back under its own name.
            EXPECT_EQ(back.channels, contentsOfScene(source).channels);
            continue;
        }
        EXPECT_EQ(filesIn(folder / "images"), images);
        EXPECT_EQ(back.nodes, first.nodes);
        // The first import leaves out the CG-only materials (README), whose nodes then carry
        // their wire colour's: from the second round on the materials are kept too.
        if (round == 2 && GetParam() == "directx-material")
            first.materials = back.materials;
        EXPECT_EQ(back.materials, first.materials);
        EXPECT_EQ(back.channels, first.channels);
        for (const auto& [name, transform] : first.transforms) {
            auto found = back.transforms.find(name);
            ASSERT_NE(found, back.transforms.end()) << std::string(name.begin(), name.end());
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 3; ++c)
                    EXPECT_NEAR(transform[r][c], found->second[r][c], 1e-4f * std::max(1.0f, std::abs(transform[r][c])))
                        << std::string(name.begin(), name.end()) << " " << r << "," << c;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Examples, ThreeRoundTrips,
                         ::testing::Values("animation", "box", "cameras", "directx-material", "hierarchy", "lights",
                                           "lights-cameras", "materials", "mix-map", "morph", "multi-material",
                                           "names-in-scripts", "physique-cylinder", "polymesh", "same-file-names",
                                           "skinned-cylinder", "spline", "standard-material"),
                         exampleTestName);

// One scene exported and imported back.
class SceneRoundTrip : public HostProgramTest {
protected:
    // Exports `scene` (a scene file's text) with the options file `ini` and imports it into an empty
    // scene with the same range; both scenes loaded into `before` and `after`.
    void roundTrip(const std::string& scene, const std::string& ini, Scene& before, Scene& after)
    {
        std::ofstream(folder / "scene.json") << scene;
        fs::create_directories(folder / "plugcfg");
        std::ofstream(folder / "plugcfg/Vellanor.ini") << ini;
        nlohmann::json original = nlohmann::json::parse(scene);
        nlohmann::json empty = {{"format", original["format"]}, {"version", original["version"]},
                                {"scene", original["scene"]}};
        std::ofstream(folder / "empty.json") << empty.dump();
        ASSERT_EQ(host("--plugcfg plugcfg export scene.json scene.dae --silent"), 0) << readFile(folder / "host.log");
        ASSERT_EQ(host("import scene.dae --scene empty.json --dump imported.json"), 0) << readFile(folder / "host.log");
        {
            ScopedCurrentScene current(before);
            loadSceneFile((folder / "scene.json").string(), before);
        }
        ScopedCurrentScene current(after);
        loadSceneFile((folder / "imported.json").string(), after);
    }
};

// A scale whose keys stretch along axes of their own, turned (1, 1, 0) by 40
// degrees or about Z by 30, and whose first key is uniform, as a user keys a
// squash: the node's transform comes back exact at its keys, and with sampled
// animation at every frame.
TEST_F(SceneRoundTrip, ScaleAboutItsOwnAxesFromAUniformFirstKey)
{
    struct Row {
        const char* orientation;
        const char* ini;
    };
    const Row rows[] = {
        {R"({"axis": [1, 1, 0], "angle": 40})", ""},
        {R"({"axis": [1, 1, 0], "angle": 40})", "[Vellanor]\r\nsampleAnim=1\r\n"},
        {R"({"axis": [0, 0, 1], "angle": 30})", ""},
        {R"({"axis": [0, 0, 1], "angle": 30})", "[Vellanor]\r\nsampleAnim=1\r\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.orientation) + " " + row.ini);
        const std::string scene = std::string(R"({"format": "vellanor-host-scene", "version": 1,
          "scene": {"animationRange": [0, 3200]},
          "objects": [{"id": "point", "type": "helper", "kind": "point"}],
          "nodes": [{"name": "Squash", "object": "point", "transform": {"type": "prs", "position": [1, 2, 3],
            "scale": {"type": "linearScale", "keys": [
              {"frame": 0, "value": {"factors": [1, 1, 1], "orientation": )") + row.orientation + R"(}},
              {"frame": 10, "value": {"factors": [2, 1, 0.5], "orientation": )" + row.orientation + R"(}},
              {"frame": 20, "value": {"factors": [1, 3, 1], "orientation": )" + row.orientation + R"(}}]}}}]})";
        Scene before;
        Scene after;
        roundTrip(scene, row.ini, before, after);
        if (HasFatalFailure())
            return;
        INode* original = before.findNode(u"Squash");
        INode* back = after.findNode(u"Squash");
        ASSERT_NE(back, nullptr);
        const bool sampled = std::string(row.ini).find("sampleAnim=1") != std::string::npos;
        for (int frame = 0; frame <= 20; frame += sampled ? 1 : 10) {
            const Matrix3 a = original->GetNodeTM(frame * 160);
            const Matrix3 b = back->GetNodeTM(frame * 160);
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 3; ++c)
                    EXPECT_NEAR(a[r][c], b[r][c], 1e-4f) << "frame " << frame << " " << r << "," << c;
        }
    }
}

// Keys one frame apart far along the timeline, past where seven digits of seconds tell frames apart
// (10,000 and 100,000 s at 30 frames per second), by keys and sampled: each key comes back on its tick.
TEST_F(SceneRoundTrip, KeysOneFrameApartOnALongTimelineKeepTheirTicks)
{
    for (int64_t first : {300000, 3000000}) {
        for (const char* ini : {"", "[Vellanor]\r\nsampleAnim=1\r\n"}) {
            SCOPED_TRACE(std::to_string(first) + " " + ini);
            const int64_t start = first * 160;
            std::string keys;
            for (int i = 0; i < 4; ++i)
                keys += std::string(i ? ", " : "") + "{\"frame\": " + std::to_string(first + i) + ", \"value\": [" +
                        std::to_string(i) + ", 0, " + std::to_string(i % 2) + "]}";
            const std::string scene = R"({"format": "vellanor-host-scene", "version": 1,
              "scene": {"animationRange": [)" + std::to_string(start) + ", " + std::to_string(start + 480) + R"(]},
              "objects": [{"id": "point", "type": "helper", "kind": "point"}],
              "nodes": [{"name": "Mover", "object": "point", "transform": {"type": "prs",
                "position": {"type": "linearPosition", "keys": [)" + keys + "]}}}]}";
            Scene before;
            Scene after;
            roundTrip(scene, ini, before, after);
            if (HasFatalFailure())
                return;
            INode* back = after.findNode(u"Mover");
            ASSERT_NE(back, nullptr);
            for (int i = 0; i < 4; ++i) {
                const Point3 p = back->GetNodeTM(TimeValue(start + 160 * i)).GetTrans();
                EXPECT_NEAR(p.x, float(i), 1e-4f) << "frame " << first + i;
                EXPECT_NEAR(p.z, float(i % 2), 1e-4f) << "frame " << first + i;
            }
        }
    }
}

// Bezier keys one frame apart with custom handles a third of their segments long, at the start and far
// along the timeline (100,000 s at 30 frames per second): after one round trip each handle keeps its
// length and its slope.
TEST_F(SceneRoundTrip, BezierHandlesOnALongTimelineKeepTheirLengths)
{
    const float slopes[] = {0.004f, -0.006f, 0.0025f};
    for (int64_t first : {0, 3000000}) {
        SCOPED_TRACE(first);
        const int64_t start = first * 160;
        std::string keys;
        for (int i = 0; i < 3; ++i)
            keys += std::string(i ? ", " : "") + "{\"frame\": " + std::to_string(first + i) + ", \"value\": " +
                    std::to_string(i % 2) + R"(, "inType": "custom", "outType": "custom", "inTangent": )" +
                    std::to_string(slopes[i]) + R"(, "outTangent": )" + std::to_string(slopes[i]) +
                    R"(, "inLength": 0.33333333, "outLength": 0.33333333})";
        const std::string scene = R"({"format": "vellanor-host-scene", "version": 1,
          "scene": {"animationRange": [)" + std::to_string(start) + ", " + std::to_string(start + 320) + R"(]},
          "objects": [{"id": "point", "type": "helper", "kind": "point"}],
          "nodes": [{"name": "Mover", "object": "point", "transform": {"type": "prs",
            "position": {"type": "positionXYZ", "x": {"type": "bezierFloat", "keys": [)" + keys + "]}, \"y\": 0, \"z\": 0}}}]}";
        Scene before;
        Scene after;
        roundTrip(scene, "", before, after);
        if (HasFatalFailure())
            return;
        INode* back = after.findNode(u"Mover");
        ASSERT_NE(back, nullptr);
        Control* position = back->GetTMController()->GetPositionController();
        ASSERT_NE(position, nullptr);
        ASSERT_GE(position->NumSubs(), 1);
        IKeyControl* x = GetKeyControlInterface(dynamic_cast<Control*>(position->SubAnim(0)));
        ASSERT_NE(x, nullptr);
        ASSERT_EQ(x->GetNumKeys(), 3);
        for (int i = 0; i < 3; ++i) {
            IBezFloatKey key;
            x->GetKey(i, &key);
            EXPECT_EQ(key.time, start + 160 * i);
            // The ends' outer sides have no segment of their own.
            if (i > 0) {
                EXPECT_NEAR(key.inLength, 1.0f / 3.0f, 1e-3f) << "key " << i;
                EXPECT_NEAR(key.intan, slopes[i], 2e-3f * std::abs(slopes[i])) << "key " << i;
            }
            if (i < 2) {
                EXPECT_NEAR(key.outLength, 1.0f / 3.0f, 1e-3f) << "key " << i;
                EXPECT_NEAR(key.outtan, slopes[i], 2e-3f * std::abs(slopes[i])) << "key " << i;
            }
        }
    }
}

// The morph example with its target node shown: after export and import each
// channel has its own name, and the channel whose target node is exported is
// linked to that node again; the one with points of its own to none.
TEST_F(SceneRoundTrip, MorphChannelsKeepTheirNamesAndTargets)
{
    nlohmann::json scene = nlohmann::json::parse(readFile(fs::path(VELLANOR_SOURCE_DIR) / "examples/morph.json"));
    for (nlohmann::json& node : scene["nodes"])
        node.erase("hidden");
    Scene before;
    Scene after;
    roundTrip(scene.dump(), "", before, after);
    if (HasFatalFailure())
        return;
    INode* face = after.findNode(u"Face");
    ASSERT_NE(face, nullptr);
    auto* derived = dynamic_cast<IDerivedObject*>(face->GetObjectRef());
    ASSERT_NE(derived, nullptr);
    MorphR3* morpher = nullptr;
    for (int m = 0; m < derived->NumModifiers() && !morpher; ++m)
        morpher = dynamic_cast<MorphR3*>(derived->GetModifier(m));
    ASSERT_NE(morpher, nullptr);
    ASSERT_GE(morpher->chanBank.size(), 2u);
    EXPECT_EQ(std::u16string(morpher->chanBank[0].mName.str()), u"smile");
    EXPECT_EQ(std::u16string(morpher->chanBank[1].mName.str()), u"frown");
    EXPECT_EQ(morpher->chanBank[0].mConnection, after.findNode(u"Smile"));
    EXPECT_NE(morpher->chanBank[0].mConnection, nullptr);
    EXPECT_EQ(morpher->chanBank[1].mConnection, nullptr);
}

// Where a skin puts each vertex at time t, in world space: the vertex in the
// skin's bind space, taken from each bone's bind pose to where the bone is now.
std::vector<Point3> skinnedPositions(INode* node, TimeValue t)
{
    std::vector<Point3> positions;
    auto* derived = dynamic_cast<IDerivedObject*>(node->GetObjectRef());
    SkinModifier* skin = nullptr;
    for (int m = 0; derived && m < derived->NumModifiers() && !skin; ++m)
        skin = dynamic_cast<SkinModifier*>(derived->GetModifier(m));
    if (!skin)
        return positions;
    auto* mesh = dynamic_cast<TriObject*>(derived->GetObjRef());
    if (!mesh)
        return positions;
    const std::vector<Point3>& vertices = mesh->GetMesh().verts;
    for (std::size_t v = 0; v < vertices.size() && v < skin->weights.size(); ++v) {
        Point3 p(0.0f, 0.0f, 0.0f);
        for (const SkinModifier::Influence& influence : skin->weights[v]) {
            const SkinModifier::Bone& bone = skin->Bones().at(std::size_t(influence.bone));
            p += (vertices[v] * skin->skinInitTM * Inverse(bone.initTM) * bone.node->GetNodeTM(t)) * influence.weight;
        }
        positions.push_back(p);
    }
    return positions;
}

// A skinned node with a transform of its own, as modelling tools make them
// (the skin bound where the node stood): after export and import the node
// stands where it stood, its child on it, and every skinned vertex is where
// it was, at the bind pose and with the bones turned.
TEST_F(SceneRoundTrip, SkinnedNodeKeepsItsTransformAndItsSkin)
{
    std::ofstream(folder / "skinned.json") << R"({"format": "vellanor-host-scene", "version": 1,
      "scene": {"animationRange": [0, 4800]},
      "objects": [
        {"id": "shape", "type": "mesh", "mesh": {"vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0], [0, 0, 1]],
          "faces": [[0, 1, 2], [0, 1, 3]]}},
        {"id": "bone", "type": "bone"},
        {"id": "skinned", "type": "derived", "object": "shape", "modifiers": [{"type": "skin", "node": "Body",
          "skinInitTM": [[0.8660254, 0.5, 0], [-0.5, 0.8660254, 0], [0, 0, 1], [3, 0, 0]],
          "bones": [{"node": "Root", "initTM": [[1, 0, 0], [0, 1, 0], [0, 0, 1], [0, 0, 0]]},
                    {"node": "Tip", "initTM": [[1, 0, 0], [0, 1, 0], [0, 0, 1], [0, 0, 1]]}],
          "weights": [[[0, 1]], [[0, 0.5], [1, 0.5]], [[1, 1]], [[0, 0.25], [1, 0.75]]]}]}],
      "nodes": [
        {"name": "Body", "object": "skinned",
         "transform": {"type": "prs", "position": [3, 0, 0], "rotation": {"axis": [0, 0, 1], "angle": 30}},
         "children": [{"name": "Hat", "object": "bone", "transform": {"type": "prs", "position": [0, 0, 2]}}]},
        {"name": "Root", "object": "bone", "children": [{"name": "Tip", "object": "bone",
         "transform": {"type": "prs", "position": [0, 0, 1], "rotation": {"type": "bezierRotation", "keys": [
           {"frame": 0, "value": [0, 0, 0, 1]}, {"frame": 30, "value": {"axis": [0, 1, 0], "angle": 45}}]}}}]}]})";
    std::ofstream(folder / "empty.json") << R"({"format": "vellanor-host-scene", "version": 1,
      "scene": {"animationRange": [0, 4800]}})";
    ASSERT_EQ(host("export skinned.json skinned.dae --silent"), 0) << readFile(folder / "host.log");
    ASSERT_EQ(host("import skinned.dae --scene empty.json --dump imported.json"), 0) << readFile(folder / "host.log");
    // The bind shape is the Skin's base as the Skin holds it, whatever the node's own transform.
    std::smatch bindShape;
    const std::string document = readFile(folder / "skinned.dae");
    ASSERT_TRUE(std::regex_search(document, bindShape, std::regex("<bind_shape_matrix>([^<]*)<"))) << document;
    std::istringstream values(bindShape[1].str());
    const double skinBase[16] = {0.8660254, -0.5, 0, 3, 0.5, 0.8660254, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (int i = 0; i < 16; ++i) {
        double value = 0.0;
        values >> value;
        EXPECT_NEAR(value, skinBase[i], 1e-6) << i << " in " << bindShape[1];
    }

    Scene before;
    Scene after;
    {
        ScopedCurrentScene current(before);
        loadSceneFile((folder / "skinned.json").string(), before);
    }
    {
        ScopedCurrentScene current(after);
        loadSceneFile((folder / "imported.json").string(), after);
    }
    INode* body = after.findNode(u"Body");
    INode* hat = after.findNode(u"Hat");
    ASSERT_NE(body, nullptr);
    ASSERT_NE(hat, nullptr);
    const Matrix3 stood = before.findNode(u"Body")->GetNodeTM(0);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(body->GetNodeTM(0)[r][c], stood[r][c], 1e-5f) << r << "," << c;
    EXPECT_TRUE(closeTo(hat->GetNodeTM(0).GetTrans(), Point3(3.0f, 0.0f, 2.0f)))
        << hat->GetNodeTM(0).GetTrans().x << " " << hat->GetNodeTM(0).GetTrans().y << " "
        << hat->GetNodeTM(0).GetTrans().z;
    for (TimeValue t : {0, 2400, 4800}) {
        SCOPED_TRACE(t);
        const std::vector<Point3> expected = skinnedPositions(before.findNode(u"Body"), t);
        const std::vector<Point3> got = skinnedPositions(body, t);
        ASSERT_EQ(expected.size(), 4u);
        ASSERT_EQ(got.size(), expected.size());
        for (std::size_t v = 0; v < got.size(); ++v)
            EXPECT_TRUE(closeTo(got[v], expected[v], 4.0f))
                << v << ": " << got[v].x << " " << got[v].y << " " << got[v].z << " instead of " << expected[v].x
                << " " << expected[v].y << " " << expected[v].z;
    }
}

// What a skin holds after a round trip, for comparing trips: its node's
// transform, the Skin's base, each bone's bind pose by the bone's name and
// the skinned positions at three times.
struct SkinState {
    Matrix3 node;
    Matrix3 base;
    std::map<std::u16string, Matrix3> bones;
    std::vector<Point3> positions;
};

SkinState skinStateOf(INode* node)
{
    SkinState state;
    state.node = node->GetNodeTM(0);
    auto* derived = dynamic_cast<IDerivedObject*>(node->GetObjectRef());
    for (int m = 0; derived && m < derived->NumModifiers(); ++m)
        if (auto* skin = dynamic_cast<SkinModifier*>(derived->GetModifier(m))) {
            state.base = skin->skinInitTM;
            for (const SkinModifier::Bone& bone : skin->Bones())
                state.bones.emplace(bone.node->GetName(), bone.initTM);
        }
    for (TimeValue t : {0, 2400, 4800})
        for (const Point3& p : skinnedPositions(node, t))
            state.positions.push_back(p);
    return state;
}

void expectSameMatrix(const Matrix3& expected, const Matrix3& got, const std::string& what)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(got[r][c], expected[r][c], 1e-4f * std::max(1.0f, std::abs(expected[r][c])))
                << what << " " << r << "," << c;
}

void expectSameSkin(const SkinState& expected, const SkinState& got)
{
    expectSameMatrix(expected.node, got.node, "node transform");
    expectSameMatrix(expected.base, got.base, "skin base");
    ASSERT_EQ(got.bones.size(), expected.bones.size());
    for (const auto& [name, tm] : expected.bones) {
        auto found = got.bones.find(name);
        ASSERT_NE(found, got.bones.end()) << std::string(name.begin(), name.end());
        expectSameMatrix(tm, found->second, "bind pose of " + std::string(name.begin(), name.end()));
    }
    ASSERT_EQ(got.positions.size(), expected.positions.size());
    for (std::size_t v = 0; v < got.positions.size(); ++v)
        EXPECT_TRUE(closeTo(got.positions[v], expected.positions[v], 4.0f))
            << v << ": " << got.positions[v].x << " " << got.positions[v].y << " " << got.positions[v].z
            << " instead of " << expected.positions[v].x << " " << expected.positions[v].y << " "
            << expected.positions[v].z;
}

// Skinned nodes bound where they stand, one moved, one turned and moved, one
// where the world's origin is, exported and imported three times over: every
// trip gives back the node's transform, the Skin's base and the bones' bind
// poses of the scene, and with them every skinned position, at the bind pose
// and with the bones turned.
TEST_F(RepeatedRoundTrip, SkinnedNodesKeepTheirBindData)
{
    struct Body {
        const char* name;
        const char* transform;  // the node's, "" for none
        const char* bound;      // the Skin's base: where the node stood when it was bound
    };
    const Body bodies[] = {
        {"Moved", R"("transform": {"type": "prs", "position": [3, 0, 0]},)", "[[1, 0, 0], [0, 1, 0], [0, 0, 1], [3, 0, 0]]"},
        {"Turned",
         R"("transform": {"type": "prs", "position": [0, -2, 1], "rotation": {"axis": [1, 1, 0], "angle": 40}},)",
         "[[0.883022, 0.116978, -0.454519], [0.116978, 0.883022, 0.454519], [0.454519, -0.454519, 0.766044], "
         "[0, -2, 1]]"},
        {"Still", "", "[[1, 0, 0], [0, 1, 0], [0, 0, 1], [0, 0, 0]]"},
    };
    std::string objects = R"({"id": "bone", "type": "bone"})";
    std::string nodes;
    for (const Body& body : bodies) {
        const std::string name = body.name;
        objects += R"(, {"id": ")" + name + R"(-shape", "type": "mesh", "mesh": {"vertices": [[0, 0, 0], [1, 0, 0],
            [0, 1, 0], [0, 0, 1]], "faces": [[0, 1, 2], [0, 1, 3]]}},
          {"id": ")" + name + R"(-skinned", "type": "derived", "object": ")" + name + R"(-shape", "modifiers": [
            {"type": "skin", "node": ")" + name + R"(", "skinInitTM": )" + body.bound + R"(,
             "bones": [{"node": "Root", "initTM": [[1, 0, 0], [0, 1, 0], [0, 0, 1], [1, 0, 0]]},
                       {"node": "Tip", "initTM": [[1, 0, 0], [0, 1, 0], [0, 0, 1], [1, 0, 1]]}],
             "weights": [[[0, 1]], [[0, 0.5], [1, 0.5]], [[1, 1]], [[0, 0.25], [1, 0.75]]]}]})";
        nodes += R"({"name": ")" + name + R"(", "object": ")" + name + R"(-skinned", )" + body.transform +
                 R"( "wireColor": [10, 20, 30]}, )";
    }
    std::ofstream(folder / "round0.json") << R"({"format": "vellanor-host-scene", "version": 1,
      "scene": {"animationRange": [0, 4800]}, "objects": [)" + objects + R"(],
      "nodes": [)" + nodes + R"({"name": "Root", "object": "bone", "transform": {"type": "prs", "position": [1, 0, 0]},
        "children": [{"name": "Tip", "object": "bone", "transform": {"type": "prs", "position": [0, 0, 1],
          "rotation": {"type": "bezierRotation", "keys": [{"frame": 0, "value": [0, 0, 0, 1]},
            {"frame": 30, "value": {"axis": [0, 1, 0], "angle": 45}}]}}}]}]})";
    std::ofstream(folder / "empty.json") << R"({"format": "vellanor-host-scene", "version": 1,
      "scene": {"animationRange": [0, 4800]}})";

    auto statesOf = [&](const std::string& file) {
        Scene scene;
        ScopedCurrentScene current(scene);
        loadSceneFile((folder / file).string(), scene);
        std::map<std::string, SkinState> states;
        for (const Body& body : bodies) {
            const std::string name = body.name;
            INode* node = scene.findNode(std::u16string(name.begin(), name.end()));
            EXPECT_NE(node, nullptr) << body.name << " in " << file;
            if (node)
                states[body.name] = skinStateOf(node);
        }
        return states;
    };
    const std::map<std::string, SkinState> original = statesOf("round0.json");
    std::map<std::string, SkinState> first;
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::string from = "round" + std::to_string(round - 1) + ".json";
        const std::string to = "round" + std::to_string(round) + ".json";
        ASSERT_EQ(host("export " + from + " scene.dae --silent"), 0) << readFile(folder / "host.log");
        ASSERT_EQ(host("import scene.dae --scene empty.json --dump " + to), 0) << readFile(folder / "host.log");
        const std::map<std::string, SkinState> back = statesOf(to);
        if (round == 1)
            first = back;
        for (const Body& body : bodies) {
            SCOPED_TRACE(body.name);
            ASSERT_TRUE(back.contains(body.name));
            // The first trip gives back the scene's own; every later one the first's.
            expectSameSkin(original.at(body.name), back.at(body.name));
            expectSameSkin(first.at(body.name), back.at(body.name));
        }
    }
}

// Documents of importer/tests/data imported through the host program.
class DocumentImport : public HostProgramTest {
protected:
    // Imports a document into an empty scene in metres; the dump's text. The host program's status is the
    // importer's answer, whatever the import logged.
    std::string import(const std::string& document, int status = 0)
    {
        std::ofstream(folder / "empty.json")
            << R"({"format": "vellanor-host-scene", "version": 1, "scene": {"unit": {"type": "meters", "scale": 1}}})";
        const fs::path source = fs::path(VELLANOR_SOURCE_DIR) / "importer/tests/data" / document;
        EXPECT_EQ(exitStatus(host("import '" + source.string() + "' --scene empty.json --dump imported.json")),
                  status)
            << readFile(folder / "host.log");
        return readFile(folder / "imported.json");
    }
};

// Meshes of every primitive kind with normals, texture coordinates and
// colours, library nodes instanced twice and a self-instancing node, Y up.
TEST_P(DocumentImport, MeshesAndNodesGiveTheGoldenScene)
{
    EXPECT_EQ(import("meshes.dae"), readFile(fs::path(VELLANOR_SOURCE_DIR) / "importer/tests/data/meshes.json"));
}

// Indices past every count, a huge count, cyclic instance nodes and unsorted
// material bindings: the import ends with what is sound, face by face.
TEST_P(DocumentImport, HostileDocumentImportsWhatIsSound)
{
    // The faces with indices past their counts are dropped (the triangle and the strip's second one), and
    // the log says so.
    const std::string dump = import("hostile.dae");
    const std::string log = readFile(folder / "host.log");
    // Told as an error in the log.
    const std::size_t told = log.find("Mesh \"bad\": 2 face(s) dropped");
    ASSERT_NE(told, std::string::npos) << log;
    const std::size_t line = log.rfind('\n', told);
    EXPECT_EQ(log.compare(line == std::string::npos ? 0 : line + 1, 11, "[log error]"), 0) << log;
    // A document read with errors is imported: the importer itself reports success, and so does the host.
    EXPECT_EQ(log.find("the import reported failure"), std::string::npos);
    Scene imported;
    ScopedCurrentScene current(imported);
    ASSERT_NO_THROW(loadSceneText(dump, "imported.json", imported));
    INode* loop = imported.findNode(u"Loop");
    ASSERT_NE(loop, nullptr);
    // The strip's first triangle, the fan and the polylist's first face, the one whose vertices it holds.
    auto* object = dynamic_cast<PolyObject*>(loop->GetObjectRef());
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetMesh().numf(), 3);
    EXPECT_NE(log.find("Mesh \"bad\": left out of a polylist element: 1 face of its vcount whose vertices it does not "
                       "hold."),
              std::string::npos)
        << log;
    auto* multi = dynamic_cast<MultiMtl*>(loop->GetMtl());
    ASSERT_NE(multi, nullptr);
    EXPECT_EQ(multi->NumSubMtls(), 4);
}

// Files that hold no document to import: the host program reports the failure
// with the file's name and the loader's reason, and the scene stays empty.
TEST_P(DocumentImport, UnreadableFilesAreReportedAsFailures)
{
    const std::string document =
        R"(<?xml version="1.0" encoding="utf-8"?><COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema")"
        R"( version="1.4.1"><asset><created>2026-01-01T00:00:00Z</created><modified>2026-01-01T00:00:00Z</modified>)"
        R"(</asset><library_visual_scenes><visual_scene id="s"><node id="n" name="n"/></visual_scene>)"
        R"(</library_visual_scenes><scene><instance_visual_scene url="#s"/></scene></COLLADA>)";
    struct Case {
        const char* file;
        std::string content;  // none: the file does not exist
        const char* reason;
    };
    const Case cases[] = {
        {"missing.dae", "", "ERROR_COULD_NOT_OPEN_FILE Additional: missing.dae: does not exist"},
        {"named.dae.", "", "named.dae.: a name Windows refuses"},
        {"cut.dae", document.substr(0, document.size() / 2), ""},
        // The module reads no entities: the message says so, not only that the entity is missing.
        {"entity.dae",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE COLLADA [<!ENTITY i \"inner\">]>\n" +
             document.substr(document.find("<COLLADA")).replace(document.find("name=\"n\"") - document.find("<COLLADA"),
                                                               8, "name=\"&i;\""),
         "Entity 'i' not defined: entities are not read, not even those the document declares"},
        // The open tag of a mismatch is named with its line.
        {"mismatch.dae", "<?xml version=\"1.0\"?>\n<COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" "
                         "version=\"1.4.1\">\n<library_visual_scenes>\n<visual_scene id=\"s\">\n<node id=\"n\">\n"
                         "</visual_scene></library_visual_scenes></COLLADA>\n",
         "Line: 6, Column: 16, Additional: Opening and ending tag mismatch: node line 5 and visual_scene"},
        {"text.dae", "These are notes, not a document.\n", ""},
        {"page.dae", "<html><head><title>Not found</title></head><body><p>404</p></body></html>", "not COLLADA"},
        {"foreign.dae", R"(<COLLADA xmlns="http://example.org/other"><asset/></COLLADA>)", "namespace"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        if (!c.content.empty())
            std::ofstream(folder / c.file) << c.content;
        std::ofstream(folder / "host.log", std::ios::trunc);
        EXPECT_EQ(exitStatus(host(std::string("import ") + c.file + " --dump imported.json")), 1);
        const std::string log = readFile(folder / "host.log");
        EXPECT_NE(log.find(std::string("Could not import ") + c.file + ": "), std::string::npos) << log;
        EXPECT_NE(log.find(c.reason), std::string::npos) << log;
        EXPECT_NE(log.find("the import reported failure"), std::string::npos) << log;
        Scene imported;
        ScopedCurrentScene current(imported);
        loadSceneFile((folder / "imported.json").string(), imported);
        EXPECT_EQ(imported.root()->NumberOfChildren(), 0);
    }
    // The whole document imports.
    std::ofstream(folder / "whole.dae") << document;
    EXPECT_EQ(host("import whole.dae --dump imported.json"), 0) << readFile(folder / "host.log");
}

INSTANTIATE_TEST_SUITE_P(Data, DocumentImport, ::testing::Values("document"));

// Left out: "spline" (shapes are not imported).
INSTANTIATE_TEST_SUITE_P(Examples, RoundTrip,
                         ::testing::Values("animation", "box", "cameras", "directx-material", "hierarchy", "lights",
                                           "lights-cameras", "materials", "mix-map", "morph", "multi-material",
                                           "physique-cylinder", "polymesh", "same-file-names", "skinned-cylinder",
                                           "standard-material"),
                         exampleTestName);

}  // namespace
