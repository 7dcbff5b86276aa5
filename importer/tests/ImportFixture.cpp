/*
 * Builds small framework documents in memory and runs them through a document importer, so that a
 * test can look at the scene that comes out. The builder functions return the top object in a
 * unique_ptr and hand nested objects as raw pointers to their parent's arrays, often returning a
 * reference through which the test goes on filling them. The fixture has two ways in:
 * importDocument plays a script through a loader factory that it installs, and importer() gives
 * one lazily made importer for single writes. Scene, core interface and loader factory are shared
 * by the whole process, so SetUp and TearDown reset them around each test.
 */
#include "importer/tests/ImportFixture.h"

#include "framework/Transformation.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace ImportTest {

std::unique_ptr<Daskel::FileInfo> asset(double metres, Daskel::FileInfo::UpAxis up)
{
    auto a = std::make_unique<Daskel::FileInfo>();
    a->unit.linearUnitMeter = metres;
    a->upAxis = up;
    a->absoluteFileUri = Orvane::URI("file:///work/scenes/doc.dae");
    return a;
}

std::unique_ptr<Daskel::Node> node(uint64_t objectId, const std::string& name)
{
    auto n = std::make_unique<Daskel::Node>(id(Daskel::ClassIds::NODE, objectId));
    n->name = name;
    return n;
}

void translate(Daskel::Node& n, double x, double y, double z)
{
    n.transformations().append(new Daskel::Translate(x, y, z));
}

Daskel::InstanceGeometry& instanceGeometry(Daskel::Node& n, const UniqueId& target)
{
    // The instance has no id or name of its own; target alone links it to a geometry. The light,
    // camera and node instances below are made in the same way.
    auto* g = new Daskel::InstanceGeometry(UniqueId::INVALID, "", target);
    n.instanceGeometries().append(g);
    return *g;
}

void instanceLight(Daskel::Node& n, const UniqueId& target)
{
    n.instanceLights().append(new Daskel::InstanceLight(UniqueId::INVALID, "", target));
}

void instanceCamera(Daskel::Node& n, const UniqueId& target)
{
    n.instanceCameras().append(new Daskel::InstanceCamera(UniqueId::INVALID, "", target));
}

void instanceNode(Daskel::Node& n, const UniqueId& target)
{
    n.instanceNodes().append(new Daskel::InstanceNode(UniqueId::INVALID, "", target));
}

Daskel::Node& child(Daskel::Node& parent, std::unique_ptr<Daskel::Node> c)
{
    // The raw pointer is taken before the append, so the reference returned stays usable after c
    // has given the node up, and grandchildren can be added through it.
    Daskel::Node* raw = c.release();
    parent.childNodes().append(raw);
    return *raw;
}

std::unique_ptr<Daskel::VisualScene> visualScene(uint64_t objectId, std::vector<std::unique_ptr<Daskel::Node>> roots)
{
    auto v = std::make_unique<Daskel::VisualScene>(id(Daskel::ClassIds::VISUAL_SCENE, objectId));
    // Each root is released into the scene in the order given; the vector is left holding null
    // pointers.
    for (auto& r : roots)
        v->rootNodes.append(r.release());
    return v;
}

Daskel::MaterialBinding& bind(Daskel::InstanceGeometry& g, uint32_t materialId, const UniqueId& material,
                              std::initializer_list<std::pair<uint32_t, uint64_t>> texcoords)
{
    // Grow the binding array by one, keeping the earlier bindings.
    Daskel::MaterialBindingArray& bindings = g.materialBindings;
    // The copies are taken before allocMemory and written back after it. With two earlier bindings
    // the count becomes 3, slots 0 and 1 are refilled and the new binding is slot 2. The reference
    // returned points into this array, and a later bind on the same instance allocates it again,
    // so finish with one binding before adding the next.
    std::vector<Daskel::MaterialBinding> kept(bindings.begin(), bindings.end());
    bindings.allocMemory(kept.size() + 1);
    bindings.setCount(kept.size() + 1);
    for (std::size_t i = 0; i < kept.size(); ++i)
        bindings[i] = kept[i];
    Daskel::MaterialBinding& b = bindings[kept.size()];
    b.materialId = materialId;
    b.material = material;
    b.textureCoordinateBindings.allocMemory(texcoords.size());
    b.textureCoordinateBindings.setCount(texcoords.size());
    std::size_t i = 0;
    for (auto [mapId, set] : texcoords) {
        b.textureCoordinateBindings[i].textureMapId = mapId;
        b.textureCoordinateBindings[i].setIndex = set;
        ++i;
    }
    return b;
}

MeshBuilder::MeshBuilder(uint64_t objectId, const std::string& name)
    : mesh_(std::make_unique<Daskel::Mesh>(id(Daskel::ClassIds::GEOMETRY, objectId)))
{
    mesh_->name = name;
}

MeshBuilder& MeshBuilder::positions(std::vector<float> values)
{
    mesh_->positions.appendValues(values.data(), values.size(), "positions", 3);
    return *this;
}

MeshBuilder& MeshBuilder::normals(std::vector<float> values)
{
    mesh_->normals.appendValues(values.data(), values.size(), "normals", 3);
    return *this;
}

MeshBuilder& MeshBuilder::uvSet(std::vector<float> values, uint64_t stride)
{
    mesh_->uvCoords.appendValues(values.data(), values.size(), "uv", stride);
    return *this;
}

MeshBuilder& MeshBuilder::colorSet(std::vector<float> values, uint64_t stride)
{
    mesh_->colors.appendValues(values.data(), values.size(), "colors", stride);
    return *this;
}

// Adds a primitive to the mesh and returns it, so that index lists can be attached afterwards. It
// needs mesh_, so it must run before take() moves the mesh out.
Daskel::MeshPrimitive& MeshBuilder::primitive(Daskel::MeshPrimitive::PrimitiveType type, std::vector<uint32_t> positions,
                                              std::vector<int32_t> counts, uint32_t materialId)
{
    // Numbers start at 0 in each builder, so the first primitives of two meshes have the same id.
    const UniqueId pid = id(Daskel::ClassIds::MESH_PRIMITIVE, primitives_++);
    Daskel::MeshPrimitive* p = nullptr;
    uint64_t faces = 0;
    // Triangles ignore counts: 6 indices make 2 faces, and 7 make 2 as well, as the division drops
    // the rest.
    if (type == Daskel::MeshPrimitive::TRIANGLES) {
        p = new Daskel::Triangles(pid);
        faces = positions.size() / 3;
    } else {
        Daskel::MeshPrimitiveWithFaceVertexCount* withCounts =
            type == Daskel::MeshPrimitive::POLYLIST ? new Daskel::Polylist(pid)
            : type == Daskel::MeshPrimitive::POLYGONS
                ? new Daskel::MeshPrimitiveWithFaceVertexCount(pid, type)
                : new Daskel::MeshPrimitiveWithGroupCount(pid, type);
        withCounts->faceVertexCounts.appendValues(counts.data(), counts.size());
        // A polygon or polylist count is one face when it is above zero: 4 and -3 give 1 face. For
        // the other types a count of c vertices makes c - 2 triangles: 4, 2 and 3 give 2 + 0 + 1 =
        // 3. The test for c > 2 keeps a short or negative count from wrapping round in the
        // unsigned sum.
        for (int32_t c : counts) {
            if (type == Daskel::MeshPrimitive::POLYGONS || type == Daskel::MeshPrimitive::POLYLIST)
                faces += c > 0 ? 1 : 0;
            else
                faces += c > 2 ? uint64_t(c - 2) : 0;
        }
        p = withCounts;
    }
    p->faceCount = faces;
    p->materialId = materialId;
    p->positionIndices.appendValues(positions.data(), positions.size());
    mesh_->primitives.append(p);
    return *p;
}

void MeshBuilder::normals(Daskel::MeshPrimitive& p, std::vector<uint32_t> indices)
{
    p.normalIndices.appendValues(indices.data(), indices.size());
}

namespace {

Daskel::IndexList* indexList(uint64_t set, uint64_t initialIndex, const std::vector<uint32_t>& indices)
{
    auto* list = new Daskel::IndexList();
    list->setIndex = set;
    list->initialIndex = initialIndex;
    list->indices.appendValues(indices.data(), indices.size());
    return list;
}

}  // namespace

void MeshBuilder::uvList(Daskel::MeshPrimitive& p, uint64_t set, uint64_t initialIndex, std::vector<uint32_t> indices)
{
    p.uvCoordIndices.append(indexList(set, initialIndex, indices));
}

void MeshBuilder::colorList(Daskel::MeshPrimitive& p, uint64_t set, uint64_t initialIndex,
                            std::vector<uint32_t> indices)
{
    p.colorIndices.append(indexList(set, initialIndex, indices));
}

std::unique_ptr<Daskel::Effect> effect(uint64_t objectId, const std::string& name, Daskel::EffectCommon::ShaderType kind)
{
    auto e = std::make_unique<Daskel::Effect>(id(Daskel::ClassIds::EFFECT, objectId));
    e->name = name;
    auto* common = new Daskel::EffectCommon();
    common->shaderType = kind;
    e->commonEffects.append(common);
    return e;
}

Daskel::Sampler& sampler(Daskel::EffectCommon& common, const UniqueId& image)
{
    // The count is read before the append, so the number in the id is also the sampler's position
    // in the array: 0 for the first, 1 for the second.
    auto* s = new Daskel::Sampler(id(Daskel::ClassIds::SAMPLER, common.samplers.getCount()));
    s->sourceImage = image;
    common.samplers.append(s);
    return *s;
}

void setColor(Daskel::ColorOrTexture& slot, double r, double g, double b, double a)
{
    slot.type = Daskel::ColorOrTexture::COLOR;
    slot.color = Daskel::Color(r, g, b, a);
}

void setTexture(Daskel::ColorOrTexture& slot, uint64_t samplerIndex, uint32_t textureMapId)
{
    slot.type = Daskel::ColorOrTexture::TEXTURE;
    slot.texture.samplerId = samplerIndex;
    slot.texture.textureMapId = textureMapId;
}

void ImportTestBase::SetUp()
{
    CurrentScene().clear();
    CurrentScene().unitType = UNITS_METERS;
    CurrentScene().unitScale = 1.0f;
    // Tests may add classes to this directory, and an entry left behind would change what later
    // tests can create.
    GetCOREInterface()->GetDllDir().ClassDir().Clear();
    GetCOREInterface()->SetRendImageAspect(640.0f / 480.0f);
}

void ImportTestBase::TearDown()
{
    // The factory goes first, as it holds a copy of the last script. The importers are destroyed
    // before the scene that they wrote into is cleared.
    Tavrin::setImportLoaderFactory(nullptr);
    direct.reset();
    last.reset();
    GetCOREInterface()->GetDllDir().ClassDir().Clear();
    CurrentScene().clear();
}

bool ImportTestBase::importDocument(DocumentScript script)
{
    // The script is captured by value because the factory outlives this call: it stays installed
    // until TearDown or the next importDocument. Each loader gets its own copy and counts its
    // loads from 0.
    Tavrin::setImportLoaderFactory([script](Morrask::IErrorHandler* errors) {
        return std::make_unique<ScriptedLoader>(script, errors);
    });
    last = std::make_unique<Tavrin::DocumentImporter>(GetCOREInterface(), &imp, "doc.dae");
    return last->import();
}

Tavrin::DocumentImporter& ImportTestBase::importer()
{
    // One importer serves the whole test, so its maps and counters add up over successive writes.
    if (!direct)
        direct = std::make_unique<Tavrin::DocumentImporter>(GetCOREInterface(), &imp, "doc.dae");
    return *direct;
}

void ImportTestBase::expectGoldenScene(const std::string& file)
{
    namespace fs = std::filesystem;
    const std::string dump = dumpScene(scene());
    const fs::path golden = fs::path(VELLANOR_SOURCE_DIR) / "importer/tests/data" / file;
    // Binary mode on both sides keeps line ends as they are. A golden file that cannot be opened
    // reads as empty text, so the comparison fails and the dump is still written out, ready to be
    // looked at.
    std::ifstream in(golden, std::ios::binary);
    std::ostringstream expected;
    expected << in.rdbuf();
    if (expected.str() != dump) {
        const fs::path out = fs::path(VELLANOR_BINARY_DIR) / ("importer-" + file);
        std::ofstream(out, std::ios::binary) << dump;
        ADD_FAILURE() << "the scene differs from " << golden << "; it is in " << out;
    }
}

INode* ImportTestBase::findNode(const std::u16string& name)
{
    return CurrentScene().findNode(name);
}

}  // namespace ImportTest
