// A mesh of about a million triangles through the export road (host mesh,
// node tree, geometry exporter and the rest of the document), next to the
// same geometry written with the stream writer alone, in one run.
#include <benchmark/benchmark.h>

#include <array>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "base/IDList.h"
#include "base/StringUtils.h"
#include "exporter/ExportSession.h"
#include "host/sdk/Interface.h"
#include "host/sdk/Scene.h"
#include "host/win/FileSystemMap.h"
#include "writer/Geometries.h"
#include "writer/LibraryBase.h"
#include "writer/StreamWriter.h"

namespace {

// A grid of 709 x 709 vertices: 1,002,528 triangles.
constexpr int GRID = 709;

// The host's triangle mesh of the grid, with its normals and one map channel.
void buildGrid(Mesh& mesh)
{
    mesh.setNumVerts(GRID * GRID);
    mesh.setMapSupport(1);
    MeshMap& map = mesh.Map(1);
    map.setNumVerts(GRID * GRID);
    for (int y = 0; y < GRID; ++y) {
        for (int x = 0; x < GRID; ++x) {
            // Dividing by GRID - 1 makes the last column and row reach exactly 1 (708 / 708), so
            // the coordinates span 0 to 1 inclusive.
            float u = float(x) / (GRID - 1), v = float(y) / (GRID - 1);
            // Positions and map vertices share the row-major index y * GRID + x, which lets the
            // faces below use one set of indices for both. The u * v term bends the sheet, so its
            // normals vary.
            mesh.verts[std::size_t(y * GRID + x)] = Point3(x * 0.1234567f - 40.0f, y * 0.0987654f - 35.0f, u * v * 3.75f);
            map.tv[std::size_t(y * GRID + x)] = Point3(u, v, 0.0f);
        }
    }
    int faces = 2 * (GRID - 1) * (GRID - 1);
    mesh.setNumFaces(faces);
    map.setNumFaces(faces);
    int f = 0;
    for (int y = 0; y + 1 < GRID; ++y) {
        for (int x = 0; x + 1 < GRID; ++x) {
            // a to d are the corners of one cell. At x = 0, y = 0 they are 0, 1, 709 and 710,
            // giving triangles (0, 1, 710) and (0, 710, 709), which share the diagonal and wind
            // the same way.
            int a = y * GRID + x, b = a + 1, c = a + GRID, d = c + 1;
            for (auto [p, q, r] : {std::array<int, 3>{a, b, d}, std::array<int, 3>{a, d, c}}) {
                mesh.faces[std::size_t(f)].setVerts(p, q, r);
                mesh.faces[std::size_t(f)].setSmGroup(1);
                map.tf[std::size_t(f)].setTVerts(p, q, r);
                ++f;
            }
        }
    }
    // The normals depend on the faces and smoothing groups, so this comes after both are filled.
    // writeWithWriterAlone dereferences the specified normals without a null check and relies on
    // this step.
    mesh.SpecifyNormals();
    MeshNormalSpec* normals = mesh.GetSpecifiedNormals();
    normals->SetParent(&mesh);
    normals->CheckNormals();
}

struct Fixture {
    Fixture()
    {
        // Both sets of constants are set up here, before either benchmark creates a writer or a
        // session.
        Wendric::initWriterConstants();
        Tavrin::initializeExporterConstants();
        // The process id in the name keeps two runs at the same time out of each other's folder.
        folder = std::filesystem::temp_directory_path() / ("exporter_bench_" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        // Host paths on the C: drive now land in this folder, so the destructor's remove_all also
        // takes the exported document.
        WinStandIn::setDriveRoot(folder.string());
        GetCOREInterface()->SetScene(scene);
        TriObject* object = CreateNewTriObject();
        buildGrid(object->GetMesh());
        INode* node = scene.createNode(u"Grid");
        node->SetObjectRef(object);
    }
    ~Fixture() { std::filesystem::remove_all(folder); }
    Scene scene;
    std::filesystem::path folder;
};

Fixture& fixture()
{
    // Built on the first call and kept until exit, so the mesh is made once however often the
    // benchmark functions are entered, and outside their timed loops.
    static Fixture f;
    return f;
}

// The same mesh element as the export road writes, from the host mesh, with the writer alone.
void writeWithWriterAlone(const std::string& path, Mesh& mesh)
{
    using namespace Wendric;
    StreamWriter w(path);
    w.startDocument();
    LibraryGeometries geometries(w);
    geometries.openGeometry("geom-Grid", "Grid");
    geometries.openMesh();
    MeshNormalSpec& normals = *mesh.GetSpecifiedNormals();
    // Writes one source of three floats per item. The count is in items, not floats, and the array
    // element must be closed before the accessor that describes it is written.
    auto source = [&w](const std::string& id, const Point3* values, int count, std::vector<std::string> names) {
        ArraySource s(w, ArraySource::FLOAT_SOURCE);
        s.setId(id);
        s.setArrayId(id + "-array");
        s.setAccessorCount(uint32_t(count));
        s.setAccessorStride(3);
        s.getParameterNameList() = std::move(names);
        s.openArray();
        for (int i = 0; i < count; ++i)
            w.appendValues(double(values[i].x), double(values[i].y), double(values[i].z));
        w.closeElement();
        s.writeAccessor();
        s.closeSource();
    };
    source("geom-Grid-positions", mesh.verts.data(), mesh.getNumVerts(), {"X", "Y", "Z"});
    source("geom-Grid-normals", normals.GetNormalArray(), normals.GetNumNormals(), {"X", "Y", "Z"});
    source("geom-Grid-map1", mesh.mapVerts(1), mesh.getNumMapVerts(1), {"S", "T", "P"});
    VerticesElement vertices(w);
    vertices.setNodeId("geom-Grid-vertices");
    vertices.getInputList().push_back(Input(InputSemantic::POSITION, Orvane::URI("#geom-Grid-positions")));
    vertices.add();
    Triangles triangles(w);
    triangles.setMaterial("ColorMaterial");
    triangles.setCount(uint32_t(mesh.getNumFaces()));
    // The offsets 0, 1 and 2 fix the order of the three appendValues calls per corner below. Each
    // triangle therefore takes nine indices, and a change to one side needs the same change to the
    // other.
    triangles.getInputList().push_back(Input(InputSemantic::VERTEX, Orvane::URI("#geom-Grid-vertices"), 0));
    triangles.getInputList().push_back(Input(InputSemantic::NORMAL, Orvane::URI("#geom-Grid-normals"), 1));
    triangles.getInputList().push_back(Input(InputSemantic::TEXCOORD, Orvane::URI("#geom-Grid-map1"), 2, 0));
    triangles.openPrimitive();
    const TVFace* texFaces = mesh.mapFaces(1);
    for (int f = 0; f < mesh.getNumFaces(); ++f) {
        for (int k = 0; k < 3; ++k) {
            w.appendValues(uint32_t(mesh.faces[std::size_t(f)].v[k]));
            // Normals have an index list of their own, so the number is asked for per face and
            // corner instead of reusing the vertex index.
            w.appendValues(int32_t(normals.GetNormalIndex(f, k)));
            w.appendValues(uint32_t(texFaces[f].t[k]));
        }
    }
    triangles.closePrimitive();
    geometries.closeMesh();
    geometries.closeGeometry();
    geometries.closeLibrary();
    w.endDocument();
}

void BM_WriterAlone(benchmark::State& state)
{
    Fixture& f = fixture();
    // The unchecked cast holds because the fixture gives the scene's root one child, the grid
    // node, whose object is a TriObject.
    Mesh& mesh = static_cast<TriObject*>(f.scene.root()->GetChildNode(0)->GetObjectRef())->GetMesh();
    std::string path = (f.folder / "writer.dae").string();
    for (auto _ : state)
        writeWithWriterAlone(path, mesh);
    // Read after the loop, this is the size of the file left by the last iteration, in units of a
    // million bytes.
    state.counters["file MB"] = double(std::filesystem::file_size(path)) / 1e6;
}
BENCHMARK(BM_WriterAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ExportRoad(benchmark::State& state)
{
    // Called for its effect alone: the scene and the drive mapping must exist before a session
    // starts.
    fixture();
    for (auto _ : state) {
        // The session gets a pointer to this list, so the list is declared first and is destroyed
        // after it. Both are new in each iteration, so no ids carry over.
        Orvane::IDList xrefIds(&Orvane::StringUtils::checkID);
        Tavrin::ExportSession session(GetCOREInterface(), "C:\\road.dae", &xrefIds, false);
        // The node tree is built before the document is written, and both steps count towards the
        // time.
        session.getNodeTree().build(false);
        session.writeDocument();
    }
    state.counters["file MB"] = double(std::filesystem::file_size(WinStandIn::toLocalPath("C:\\road.dae"))) / 1e6;
}
BENCHMARK(BM_ExportRoad)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
