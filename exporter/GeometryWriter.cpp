/*
 * Writes one geometry, either the mesh of a node or morph channel or the curve of a spline node.
 * For a mesh, the source object is first turned into a polygon or triangle object, and that choice
 * steers the later steps. The sources for positions, normals, map channels and tangents are
 * written first, then the vertices element, then one primitive per material index in use, and last
 * the primitive's parameters as an extra. The primitives repeat the channel list and the normal
 * state that the sources were written with, so the order of these steps matters. A node that
 * shares an object already exported writes no geometry and only takes over the material symbols of
 * the first node.
 */
#include "exporter/GeometryWriter.h"

#include <algorithm>
#include <cmath>

#include "base/StringUtils.h"
#include "exporter/ControllerExporter.h"
#include "exporter/ControllerList.h"
#include "exporter/ExportHelpers.h"
#include "exporter/ExportNodeTree.h"
#include "exporter/ExportSession.h"
#include "exporter/GeometriesExporter.h"
#include "exporter/GeometryExtra.h"
#include "exporter/MaterialExporter.h"
#include "host/sdk/ClassIds.h"
#include "host/sdk/Materials.h"
#include "hostlink/HostText.h"
#include "hostlink/MeshClasses.h"
#include "writer/Geometries.h"

namespace Tavrin {
namespace {

// The highest map channel probed on a triangle mesh. A polygon mesh reports its own channel count
// instead.
constexpr int LAST_MESH_CHANNEL = 99;
// The symbol of primitives whose node has no material. copyInstanceSymbols relies on the same
// text, so that an instance with a material can bind to such primitives.
const char* const COLOR_MATERIAL = "ColorMaterial";

// A derived object as the geometry sees it: evaluated when it has modifiers.
Object* evaluateDerived(Object* object)
{
    // Objects that are not derived, and null, come back unchanged, so callers need no check of
    // their own beforehand.
    if (!object || !isDerivedObject(object))
        return object;
    auto* derived = static_cast<IDerivedObject*>(object);
    // With modifiers the result of the stack at time 0 is used; without any, the referenced object
    // is taken directly and nothing is evaluated.
    if (derived->NumModifiers() > 0)
        return derived->Eval(0).obj;
    return derived->GetObjRef();
}

// One bad component makes the whole normal unusable, as its direction is then unknown; map values
// are treated component by component instead.
bool isFinite(const Point3& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// What a normal that is not finite is written as.
const Point3 NOT_FINITE_REPLACEMENT(0.0f, 0.0f, 1.0f);

// A map value's components are independent: only one that is not finite is lost (written as 0).
Point3 finiteComponents(const Point3& p)
{
    // For example, (NaN, 0.5, 1) becomes (0, 0.5, 1).
    auto finite = [](float v) { return std::isfinite(v) ? v : 0.0f; };
    return Point3(finite(p.x), finite(p.y), finite(p.z));
}

// The name goes through checkNCName before it is written. A node that is null is passed on as a
// null name.
std::string nodeName(INode* node)
{
    return Orvane::StringUtils::checkNCName(hostName(node ? node->GetName() : nullptr));
}

void appendTriple(Wendric::StreamWriter& w, const Point3& p)
{
    w.appendValues(double(p.x), double(p.y), double(p.z));
}

void appendTriple(Wendric::StreamWriter& w, const Vector3& v)
{
    w.appendValues(v[0], v[1], v[2]);
}

// A float source of `count` items of three values each.
template <typename Item>
void writeTripleSource(Wendric::StreamWriter& w, const std::string& id, const char* const (&names)[3],
                       uint32_t count, Item item)
{
    // count is the number of items, not of floats: 8 points make 24 values. The item function is
    // called once per index in ascending order, so the position in the source equals the index the
    // primitives later write.
    writeArraySource(w, Wendric::ArraySource::FLOAT_SOURCE, id, count, 3, {names[0], names[1], names[2]}, [&] {
        for (uint32_t i = 0; i < count; ++i)
            appendTriple(w, item(i));
    });
}

// Component names: XYZ for positions, normals and tangents, STP for map channels above 0, RGB for
// channel 0 and the hidden channels below it.
const char* const XYZ[3] = {"X", "Y", "Z"};
const char* const STP[3] = {"S", "T", "P"};
const char* const RGB[3] = {"R", "G", "B"};

// Both the sources and the inputs that refer to them build their ids here, which keeps the
// references intact. Channel 2 ends in "2", hidden channel -1 in "-1".
std::string channelSourceId(const std::string& geometryId, int channel)
{
    return geometryId + Wendric::LibraryGeometries::SUFFIX_MAP + std::to_string(channel);
}

}  // namespace

// The tangent option counts only together with the normal option, since the tangents are
// calculated from the mesh's normals. A null morph target means the node's own geometry.
GeometryWriter::GeometryWriter(GeometriesExporter& exporter, ExportNode& node, const MorphTargetRecord* morphTarget)
    : mNode(node), mMorphTarget(morphTarget), mExporter(exporter), mSession(exporter.getSession())
{
    const ExportOptions& options = mSession.getOptions();
    mExportNormals = options.exportNormals();
    mExportTangents = options.exportNormals() && options.exportTangents();
}

// Covers the paths where an exception leaves writeMesh before its own release, so that a converted
// object is not leaked.
GeometryWriter::~GeometryWriter()
{
    releaseMeshObject();
}

// Only an object made by a conversion is deleted; one that belongs to the scene is just forgotten.
// Clearing the flag and the pointers makes a second call harmless, which happens whenever
// writeMesh has finished and the destructor runs.
void GeometryWriter::releaseMeshObject()
{
    if (mConverted && mMeshObject)
        mMeshObject->DeleteMe();
    mConverted = false;
    mMeshObject = nullptr;
    mPolyObject = nullptr;
    mTriObject = nullptr;
}

void GeometryWriter::writeMesh()
{
    // A node needs at least one of the two flags to be written. A morph channel is exempt, as it
    // was chosen through its record.
    if (!mMorphTarget && !mNode.hasFlag(ExportNode::FLAG_EXPORTED) && !mNode.hasFlag(ExportNode::FLAG_MORPH_TARGET))
        return;
    Object* object = nullptr;
    if (mMorphTarget) {
        ExportNode* morphed = mMorphTarget->node;
        object = morphed && morphed->getINode() ? morphed->getINode()->GetObjectRef() : nullptr;
        // The morpher of an XRef object sits on its source.
        if (morphed && morphed->hasFlag(ExportNode::FLAG_XREF_OBJECT))
            object = resolveXRefObject(object);
    } else
        object = mNode.getExportObject();
    if (!object)
        return;

    // For a morph channel too, the materials are those of the node this writer was made for.
    INode* host = mNode.getINode();
    std::vector<Mtl*> materials;
    if (Mtl* material = host ? host->GetMtl() : nullptr)
        flattenMaterials(material, materials, -1);
    // The list belongs to the exporter and is keyed by the object before any evaluation or
    // conversion. That is how a later instance of the same object finds the indices its shared
    // primitives were written with. The reference stays valid when other objects are added, as a
    // std::map does not move its elements.
    std::vector<int64_t>& usedIndices = mExporter.materialIndices(object);

    if (!mMorphTarget) {
        // Another node has already written this object: the geometry is shared, and only the
        // symbols this node must bind are worked out. Morph channels do not take this way, because
        // they have points of their own.
        if (ExportNode* first = mSession.findExportedObjectNode(object, 0)) {
            copyInstanceSymbols(mNode, *first, usedIndices);
            return;
        }
    }

    selectMeshObject(object);
    // Nothing could be turned into a mesh. The node loses its kind, and as the object has not been
    // recorded yet, no instance will refer to a geometry that does not exist.
    if (!mMeshObject) {
        mNode.setKind(ExportNode::KIND_NONE);
        return;
    }
    if (mMorphTarget) {
        mGeometryId = mExporter.getNodeTree().helperGeometryId(*mMorphTarget);
        // The morph controller refers to the channel's geometry only once it is written.
        if (const morphChannel* channel = morphTargetChannel())
            mSession.recordExportedObject(channel, 0, &mNode);
    } else {
        mGeometryId = GeometriesExporter::getGeometryId(mNode);
        // Recorded under the unconverted object, the same key the instance lookup above uses.
        mSession.recordExportedObject(object, 0, &mNode);
    }
    // A channel's own points are that channel's shape, named after it.
    const morphChannel* channel = mMorphTarget ? morphTargetChannel() : nullptr;
    mExporter.openGeometry(mGeometryId, channel ? Orvane::StringUtils::checkNCName(hostName(channel->mName.str()))
                                                : nodeName(host));
    mExporter.openMesh();
    // Also closes the mesh element, so that the extra it writes afterwards stands beside the mesh
    // within the geometry. That leaves only the geometry to close here.
    writeMeshBody(object, materials, usedIndices);
    mExporter.closeGeometry();
    releaseMeshObject();
}

// Expects the geometry and mesh elements to be open and one of the two mesh pointers to be set.
// Throughout, a set mTriObject means triangles, and otherwise the polygon object is used.
void GeometryWriter::writeMeshBody(Object* object, const std::vector<Mtl*>& materials, std::vector<int64_t>& usedIndices)
{
    if (mMorphTarget)
        writeMorphTargetPositions();
    else
        writePositions();
    if (mExportNormals) {
        if (mTriObject)
            writeNormals();
        else
            writePolyNormals();
    }
    // Worked out once and handed to every later step. The sources, the input offsets and the
    // indices per corner all follow this one list, so a different list in any of them would shift
    // the indices.
    std::vector<int> channels = channelList();
    for (int channel : channels)
        writeMapChannelSource(channel);
    // Has to follow the map channel sources, which leave behind the coordinates the tangents are
    // calculated from.
    if (mTriObject && mExportTangents)
        writeTextureTangents(channels);

    int64_t materialCount = int64_t(materials.size());
    std::map<int64_t, uint32_t> faceCounts;
    PolylistGroups polylists;
    groupFaces(materialCount, usedIndices, faceCounts, polylists);

    writeVertices();
    static const std::vector<uint32_t> noFaces;
    // One primitive per index, in the order of first use. The list may already hold indices from
    // an earlier geometry of the same object; an index without faces here gives a primitive with
    // count 0.
    for (int64_t index : usedIndices) {
        std::string symbol = materialSymbol(materials, index);
        // With fewer than two materials there is nothing to separate: all faces go into one
        // primitive, and -1 stands for no particular material.
        int64_t materialId = materialCount < 2 ? -1 : index;
        if (mTriObject) {
            writeTriangles(symbol, faceCounts[index], materialId, materialCount, channels);
        } else {
            auto group = polylists.find(index);
            writePolylist(symbol, group == polylists.end() ? noFaces : group->second, materialId, materialCount,
                          channels);
        }
    }
    mExporter.closeMesh();

    // Gets the object from before the conversion, since its class id and parameter block are what
    // identify the primitive.
    GeometryExtra extra(mSession.getWriter(), mSession, object, mGeometryId);
    extra.writePrimitiveParameters();
}

// Sorts the faces by material index. Triangles need only a count per index, polygons need the
// corner count of each face, so only one of the two output maps is filled.
void GeometryWriter::groupFaces(int64_t materialCount, std::vector<int64_t>& usedIndices,
                                std::map<int64_t, uint32_t>& faceCounts, PolylistGroups& polylists) const
{
    // Keeps the order of first use and adds no index twice, as the list is shared by all
    // geometries of the object and may not be empty on entry.
    auto use = [&usedIndices](int64_t index) {
        if (std::find(usedIndices.begin(), usedIndices.end(), index) == usedIndices.end())
            usedIndices.push_back(index);
    };
    if (mTriObject) {
        Mesh& mesh = mTriObject->GetMesh();
        if (materialCount < 2) {
            faceCounts[0] = uint32_t(mesh.getNumFaces());
            use(0);
            return;
        }
        // Material ids wrap around the number of materials: with 3 materials, id 5 uses index 2.
        // The primitive writers apply the same remainder, otherwise the counts here would not
        // match the faces they write.
        for (const Face& face : mesh.faces) {
            int64_t index = int64_t(face.getMatID()) % materialCount;
            // The count before the increment is 0 just at the first face of an index, which is
            // when the index is noted.
            if (faceCounts[index]++ == 0)
                use(index);
        }
        return;
    }
    MNMesh& mesh = mPolyObject->GetMesh();
    for (const MNFace& face : mesh.f) {
        int64_t index = materialCount < 2 ? 0 : int64_t(face.material) % materialCount;
        auto [group, created] = polylists.try_emplace(index);
        if (created)
            use(index);
        // A face without corners is still listed, with 0. writePolylist writes no indices for it,
        // so the corner counts and the index data stay in step.
        group->second.push_back(uint32_t(std::max(face.deg, 0)));
    }
    // A mesh without faces has noted nothing in the loop. Index 0 makes sure that it still gets
    // one primitive, though an empty one.
    if (materialCount < 2)
        use(0);
}

// Gives the symbol that the faces of an index name, and marks it as used on the node. The result
// is empty when the index leads to a null material or to one that has no symbol registered on the
// node, so the symbols must be registered before the geometry is written.
std::string GeometryWriter::materialSymbol(const std::vector<Mtl*>& materials, int64_t index) const
{
    INode* host = mNode.getINode();
    if (!host || !host->GetMtl())
        return COLOR_MATERIAL;
    // A multi-material without sub-materials gives no list to index.
    if (materials.empty())
        return {};
    // The index wraps here as well, so one taken from the shared list of the object stays in range
    // even if this node has fewer materials.
    Mtl* material = materials[std::size_t(index % int64_t(materials.size()))];
    if (!material)
        return {};
    if (mSession.getOptions().includeXRefs() && material->ClassID() == XREFMATERIAL_CLASS_ID &&
        material->SuperClassID() == MATERIAL_CLASS_ID)
        material = resolveXRefMaterial(material);
    auto& symbols = mNode.getMaterialSymbols();
    auto entry = symbols.find(material);
    if (entry == symbols.end())
        return {};
    entry->second.used = true;
    return entry->second.symbol;
}

// Sets exactly one of the polygon and triangle pointers, or neither if the object cannot become a
// mesh. An object that already is a fitting mesh is used as it is, and conversion comes after
// that. mConverted tells whether the result is a new object that this writer must delete.
void GeometryWriter::selectMeshObject(Object* object)
{
    mPolyObject = nullptr;
    mTriObject = nullptr;
    mMeshObject = nullptr;
    mConverted = false;
    object = evaluateDerived(object);
    if (!object)
        return;
    TimeValue t0 = mSession.getOptions().animationStart();
    // Tangents are calculated on triangle meshes only, so asking for them forces triangles even if
    // the triangulation option is off.
    bool toTriangles = mSession.getOptions().triangulate() || mExportTangents;
    bool geometric = object->SuperClassID() == GEOMOBJECT_CLASS_ID;

    if (!toTriangles && geometric && isPolygonMeshClass(object->ClassID())) {
        mPolyObject = static_cast<PolyObject*>(object);
    } else if (geometric && isTriangleMeshClass(object->ClassID())) {
        // A triangle mesh stays one even where polygons are allowed; it is not converted to a
        // polygon object.
        mTriObject = static_cast<TriObject*>(object);
    } else if (!toTriangles && object->CanConvertToType(POLYOBJ_CLASS_ID)) {
        mPolyObject = static_cast<PolyObject*>(object->ConvertToType(t0, POLYOBJ_CLASS_ID));
        // A conversion may hand back the object itself. That one belongs to the scene, so only a
        // different result counts as converted and gets deleted.
        mConverted = mPolyObject && mPolyObject != object;
    } else if (object->CanConvertToType(TRIOBJ_CLASS_ID)) {
        Object* converted = object->ConvertToType(t0, TRIOBJ_CLASS_ID);
        mTriObject = static_cast<TriObject*>(converted);
        mConverted = converted && converted != object;
        // Held from here on, so that it goes again however this ends.
        mMeshObject = mTriObject;
        // The triangle object takes over the polygon object's references from 2 on.
        int references = object->NumRefs();
        // Each reference moves down by one place: with 4 references, 2 goes to 1 and 3 goes to 2.
        // Place 1 is emptied first. This is done only on a newly made object, so the references of
        // a scene object are never rearranged.
        if (mConverted && isPolygonMeshClass(object->ClassID()) && references > 2) {
            mTriObject->ReplaceReference(1, nullptr, TRUE);
            for (int i = 2; i < references; ++i)
                mTriObject->ReplaceReference(i - 1, object->GetReference(i), FALSE);
        }
    } else if (toTriangles && object->CanConvertToType(POLYOBJ_CLASS_ID)) {
        // The object offers no direct way to triangles, so it goes through a polygon object, which
        // is needed only until the second conversion is done.
        Object* poly = object->ConvertToType(t0, POLYOBJ_CLASS_ID);
        if (poly) {
            Object* tri = nullptr;
            try {
                tri = poly->ConvertToType(t0, TRIOBJ_CLASS_ID);
            } catch (...) {
                // No member holds the intermediate object yet, so the destructor would not free it
                // if the second conversion throws.
                if (poly != object)
                    poly->DeleteMe();
                throw;
            }
            // The intermediate object goes, unless it is the source object itself or the second
            // conversion returned it as the result.
            if (poly != object && poly != tri)
                poly->DeleteMe();
            mTriObject = static_cast<TriObject*>(tri);
            mConverted = tri && tri != object;
        }
    }
    if (mPolyObject)
        mMeshObject = mPolyObject;
    else
        mMeshObject = mTriObject;
}

// Turns a material tree into a flat list whose positions are the material indices of the faces.
// With topIndex -1 a multi-material is opened up; with an index of 0 or more it is replaced by its
// entry for that id. A top multi-material with plain A, an empty slot and plain B gives {A, null,
// B}: the null keeps B at index 2.
void GeometryWriter::flattenMaterials(Mtl* top, std::vector<Mtl*>& list, int topIndex)
{
    // Sub-materials in their order, each whole before the next; the ones still to flatten
    // are a list of their own, not a call per level, as multi-materials may nest deep.
    struct Pending {
        Mtl* material;
        int index;
    };
    std::vector<Pending> pending{{top, topIndex}};
    while (!pending.empty()) {
        auto [material, index] = pending.back();
        pending.pop_back();
        for (;;) {
            if (!material) {
                list.push_back(nullptr);
                break;
            }
            if (material->SuperClassID() == MATERIAL_CLASS_ID && material->ClassID() == XREFMATERIAL_CLASS_ID) {
                // The loop goes round again with the index unchanged, so a reference to another
                // reference, or to a multi-material, is handled like the material it leads to. A
                // reference that cannot be resolved keeps its place as null.
                material = resolveXRefMaterial(material);
                if (!material) {
                    list.push_back(nullptr);
                    break;
                }
                continue;
            }
            Class_ID id = material->ClassID();
            if (id == MULTI_CLASS_ID) {
                if (index < 0) {
                    // Pushed from last to first, because the list is worked off from its end: slot
                    // 0 is then the next one taken. Each slot carries its own number, which a
                    // multi-material nested in it uses to pick its entry.
                    for (int i = material->NumSubMtls(); i-- > 0;)
                        pending.push_back({material->GetSubMtl(i), i});
                    break;
                }
                // A multi-material inside a multi-material: the entry for the material id.
                Mtl* sub = MaterialExporter::getSubMaterialById(material, index);
                if (!sub)
                    break;
                material = sub;
                // The index has been spent on this level. With -1, a multi-material found as the
                // entry is opened up in full.
                index = -1;
                continue;
            }
            if (id == BAKE_SHELL_CLASS_ID) {
                // Sub-material 1 stands in for the shell, and the shell's own index is dropped.
                material = material->GetSubMtl(1);
                index = -1;
                continue;
            }
            list.push_back(material);
            break;
        }
    }
}

// An instance shares the geometry and thereby the symbols written for the first node, but may have
// other materials. For each index in use, the material of this node is therefore tied to the
// symbol that the first node's material has at that index. The first node must have been written
// already, or its symbols and the index list would be missing.
void GeometryWriter::copyInstanceSymbols(ExportNode& node, ExportNode& first, const std::vector<int64_t>& usedIndices)
{
    std::vector<Mtl*> own, firsts;
    Mtl* material = node.getINode() ? node.getINode()->GetMtl() : nullptr;
    Mtl* firstMaterial = first.getINode() ? first.getINode()->GetMtl() : nullptr;
    if (material)
        flattenMaterials(material, own, -1);
    if (firstMaterial)
        flattenMaterials(firstMaterial, firsts, -1);
    auto& symbols = node.getMaterialSymbols();
    // Symbols registered for this node earlier do not occur in the shared geometry, so they are
    // dropped before the new ones are entered.
    symbols.clear();
    node.getColorSymbols().clear();
    const auto& firstSymbols = first.getMaterialSymbols();
    if (!material) {
        // The shared primitives name the first node's symbols: those are what
        // this node binds, to the material of its wire colour.
        for (int64_t index : usedIndices) {
            // Neither node has a material: the primitives then name the colour material, and there
            // is no symbol to take over.
            if (firsts.empty())
                break;
            // Each side wraps by the length of its own list. With 3 materials on the first node,
            // index 4 reads its entry 1.
            auto found = firstSymbols.find(firsts[std::size_t(index % int64_t(firsts.size()))]);
            if (found == firstSymbols.end() || found->second.symbol.empty())
                continue;
            auto& colorSymbols = node.getColorSymbols();
            // Several indices can lead to the same material and so to the same symbol, which must
            // be listed only once.
            if (std::find(colorSymbols.begin(), colorSymbols.end(), found->second.symbol) == colorSymbols.end())
                colorSymbols.push_back(found->second.symbol);
        }
        return;
    }
    if (own.empty())
        return;
    for (int64_t index : usedIndices) {
        Mtl* entry = own[std::size_t(index % int64_t(own.size()))];
        if (!entry)
            continue;
        // Creates the entry if it is new. If the first node has no symbol for this index, the
        // entry remains without a text but is still marked as used.
        ExportNode::MaterialSymbol& symbol = symbols[entry];
        symbol.used = true;
        // The first node may have no material: its primitives then name the colour material.
        if (firsts.empty()) {
            symbol.symbol = COLOR_MATERIAL;
            continue;
        }
        auto found = firstSymbols.find(firsts[std::size_t(index % int64_t(firsts.size()))]);
        if (found != firstSymbols.end())
            symbol.symbol = found->second.symbol;
    }
}

// ------------------------------------------------------------ sources

std::vector<int> GeometryWriter::channelList()
{
    // Channels come out in ascending order, the hidden negative ones first, then 0 for colours,
    // then the texture coordinates. Polygon maps flagged as dead are left out, so later steps can
    // fetch the map of a listed channel without a null check.
    std::vector<int> channels;
    if (mTriObject) {
        Mesh& mesh = mTriObject->GetMesh();
        for (int c = -NUM_HIDDENMAPS; c <= LAST_MESH_CHANNEL; ++c)
            if (mesh.mapSupport(c))
                channels.push_back(c);
    } else if (mPolyObject) {
        MNMesh& mesh = mPolyObject->GetMesh();
        for (int c = -NUM_HIDDENMAPS; c < mesh.MNum(); ++c)
            if (MNMap* map = mesh.M(c); map && !map->GetFlag(MN_DEAD))
                channels.push_back(c);
    }
    return channels;
}

// All points are written in mesh order, including those no face uses, so the vertex indices of the
// faces can be written unchanged. The transform of the node is not applied here.
void GeometryWriter::writePositions()
{
    Wendric::StreamWriter& w = mSession.getWriter();
    std::string id = mGeometryId + Wendric::LibraryGeometries::SUFFIX_POSITIONS;
    if (mTriObject) {
        Mesh& mesh = mTriObject->GetMesh();
        writeTripleSource(w, id, XYZ, uint32_t(mesh.getNumVerts()), [&](uint32_t i) { return mesh.verts[i]; });
    } else {
        MNMesh& mesh = mPolyObject->GetMesh();
        writeTripleSource(w, id, XYZ, uint32_t(mesh.numv()), [&](uint32_t i) { return mesh.v[i].p; });
    }
}

// Null if this is no morph target, if the controller has no modifier, or if the channel number
// lies outside the bank. The pointer leads into the modifier's own bank and is not owned. The cast
// takes for granted that the controller of a morph record belongs to a morpher.
const morphChannel* GeometryWriter::morphTargetChannel() const
{
    auto* morpher = mMorphTarget ? static_cast<MorphR3*>(mMorphTarget->controller->getModifier()) : nullptr;
    if (!morpher || mMorphTarget->channel < 0 || std::size_t(mMorphTarget->channel) >= morpher->chanBank.size())
        return nullptr;
    return &morpher->chanBank[std::size_t(mMorphTarget->channel)];
}

// Replaces only the points; the faces, normals and maps of the geometry still come from the
// selected mesh object. Without a channel the source is written with 0 points, so the vertices
// element still has something to refer to.
void GeometryWriter::writeMorphTargetPositions()
{
    const morphChannel* channel = morphTargetChannel();
    const std::vector<Point3> points =
        channel ? ControllerExporter::morphTargetPoints(mMorphTarget->node, *mMorphTarget->controller, *channel,
                                                        mSession.getOptions().animationStart())
                : std::vector<Point3>();
    writeTripleSource(mSession.getWriter(), mGeometryId + Wendric::LibraryGeometries::SUFFIX_POSITIONS, XYZ,
                      uint32_t(points.size()), [&](uint32_t i) { return points[i]; });
}

// Serves the triangle and the polygon normals, which offer the same calls. A normal that is not
// finite is replaced and not left out, since leaving it out would shift the index of each normal
// after it.
template <typename NormalSpec>
void GeometryWriter::writeNormalsSource(NormalSpec& normals)
{
    writeTripleSource(mSession.getWriter(), mGeometryId + Wendric::LibraryGeometries::SUFFIX_NORMALS, XYZ,
                      uint32_t(normals.GetNumNormals()), [&](uint32_t i) {
                          const Point3& n = normals.Normal(int(i));
                          return isFinite(n) ? n : NOT_FINITE_REPLACEMENT;
                      });
    // Set nowhere else. The inputs and the corner indices both check it, so normals are referred
    // to only if their source exists.
    mNormalsWritten = true;
}

// Normals are created if the mesh has none and rebuilt while they are empty or not flagged as both
// built and computed. The count is looked at again after that, as the flags may be set while the
// list is still empty.
void GeometryWriter::writeNormals()
{
    Mesh& mesh = mTriObject->GetMesh();
    MeshNormalSpec* normals = mesh.GetSpecifiedNormals();
    if (!normals) {
        mesh.SpecifyNormals();
        normals = mesh.GetSpecifiedNormals();
    }
    auto rebuild = [&] {
        normals->SetParent(&mesh);
        normals->CheckNormals();
    };
    if (normals->GetNumNormals() == 0)
        rebuild();
    if (!normals->GetFlag(MESH_NORMAL_NORMALS_BUILT) || !normals->GetFlag(MESH_NORMAL_NORMALS_COMPUTED))
        rebuild();
    if (normals->GetNumNormals() == 0)
        rebuild();
    writeNormalsSource(*normals);
}

// Unlike the triangle version, this one may write nothing. mNormalsWritten then stays false, and
// the first map channel moves up to offset 1.
void GeometryWriter::writePolyNormals()
{
    MNMesh& mesh = mPolyObject->GetMesh();
    MNNormalSpec* normals = mesh.GetSpecifiedNormals();
    if (!normals) {
        mesh.SpecifyNormals();
        normals = mesh.GetSpecifiedNormals();
    }
    if (!normals)
        return;
    // The normals are tied to this mesh and brought up to date before they are counted, whatever
    // state they were in.
    normals->SetParent(&mesh);
    normals->CheckNormals();
    if (normals->GetNumNormals() == 0)
        return;
    writeNormalsSource(*normals);
}

// The first texture map that is set decides for the whole geometry; later ones are not looked at.
// False means that the coordinates are written as they are, either because there is no map or
// because its transform is the identity.
bool GeometryWriter::uvTransform(Matrix3& transform) const
{
    Mtl* material = mNode.getINode() ? mNode.getINode()->GetMtl() : nullptr;
    if (!material)
        return false;
    for (int i = 0; i < material->NumSubTexmaps(); ++i) {
        if (Texmap* map = material->GetSubTexmap(i)) {
            map->GetUVTransform(transform);
            return (transform.GetIdentFlags() & MAT_IDENT) != MAT_IDENT;
        }
    }
    return false;
}

void GeometryWriter::writeMapChannelSource(int channel)
{
    std::vector<UVVert>* vertices = nullptr;
    if (mTriObject)
        vertices = &mTriObject->GetMesh().Map(channel).tv;
    else if (MNMap* map = mPolyObject->GetMesh().M(channel))
        vertices = &map->v;
    if (!vertices)
        return;
    Matrix3 transform(true);
    bool transformed = uvTransform(transform);
    auto written = [&](uint32_t i) {
        // Cleaned before the transform: a product with NaN would otherwise spread it to the other
        // components as well.
        const UVVert v = finiteComponents((*vertices)[i]);
        return transformed ? v * transform : v;
    };
    uint32_t count = uint32_t(vertices->size());
    // The tangents read the coordinates as written.
    if (mTriObject && mExportTangents && channel > 0) {
        // Only triangle meshes with tangents need this copy, and only for texture coordinates. It
        // is filled by the same function that feeds the source, so both hold the same values.
        std::vector<UVVert>& copy = mWrittenTexCoords[channel];
        copy.resize(count);
        for (uint32_t i = 0; i < count; ++i)
            copy[i] = written(i);
    }
    writeTripleSource(mSession.getWriter(), channelSourceId(mGeometryId, channel), channel > 0 ? STP : RGB, count,
                      written);
}

// Writes a tangent and a binormal source for each texture channel and keeps the calculator, whose
// corner indices writeTriangles needs later. Colour and hidden channels are passed over.
void GeometryWriter::writeTextureTangents(const std::vector<int>& channels)
{
    Mesh& mesh = mTriObject->GetMesh();
    if (!mesh.GetSpecifiedNormals())
        mesh.SpecifyNormals();
    MeshNormalSpec& normals = *mesh.GetSpecifiedNormals();
    // The calculation goes through the normals face by face, so a face count that differs from the
    // mesh's has them rebuilt first.
    if (normals.GetNumFaces() != mesh.getNumFaces()) {
        normals.SetParent(&mesh);
        normals.CheckNormals();
    }
    Wendric::StreamWriter& w = mSession.getWriter();
    for (int channel : channels) {
        if (channel <= 0)
            continue;
        auto written = mWrittenTexCoords.find(channel);
        MeshAccess access(mesh, normals, mesh.Map(channel),
                          written == mWrittenTexCoords.end() ? nullptr : &written->second);
        auto calculator = std::make_unique<TexTangentCalculator>(access);
        calculator->calculate();
        const auto& entries = calculator->getEntries();
        std::string base = channelSourceId(mGeometryId, channel);
        uint32_t count = uint32_t(entries.size());
        // Tangent n and binormal n come from the same entry. That is why the two inputs can share
        // one offset and each corner needs only one index for both.
        writeTripleSource(w, base + Wendric::LibraryGeometries::SUFFIX_TEXTANGENTS, XYZ, count,
                          [&](uint32_t i) { return entries[i]->tangent; });
        writeTripleSource(w, base + Wendric::LibraryGeometries::SUFFIX_TEXBINORMALS, XYZ, count,
                          [&](uint32_t i) { return entries[i]->binormal; });
        // The entries are no longer needed once both sources are written, but the corner indices
        // are, so the calculator itself is kept under its channel.
        calculator->releaseEntries();
        mTangentCalculators[channel] = std::move(calculator);
    }
    mWrittenTexCoords.clear();
}

// The primitives refer to this element and not to the positions directly; its only input leads on
// to the positions source.
void GeometryWriter::writeVertices()
{
    Wendric::VerticesElement vertices(mSession.getWriter());
    vertices.setNodeId(mGeometryId + Wendric::LibraryGeometries::SUFFIX_VERTICES);
    vertices.getInputList().push_back(Wendric::Input(Wendric::InputSemantic::POSITION,
                                                     fragment(mGeometryId + Wendric::LibraryGeometries::SUFFIX_POSITIONS)));
    vertices.add();
}

// Lays out the indices of a corner. With normals, tangents and the channels -1, 0, 1 and 2, the
// offsets are: vertex 0, normal 1, colour 2, coordinates of channel 1 at 3 and its tangents at 4,
// coordinates of channel 2 at 5 and its tangents at 6. The writers below must put out their
// indices in exactly this order.
void GeometryWriter::addPrimitiveInputs(Wendric::InputList& inputs, const std::vector<int>& channels,
                                        bool tangents) const
{
    using namespace Wendric::InputSemantic;
    bool normals = mExportNormals && mNormalsWritten;
    inputs.push_back(Wendric::Input(VERTEX, fragment(mGeometryId + Wendric::LibraryGeometries::SUFFIX_VERTICES), 0));
    if (normals)
        inputs.push_back(Wendric::Input(NORMAL, fragment(mGeometryId + Wendric::LibraryGeometries::SUFFIX_NORMALS), 1));
    int32_t offset = normals ? 2 : 1;
    for (int c : channels) {
        // Hidden channels have a source but no input, so the writers leave them out of the corner
        // indices too.
        if (c < 0)
            continue;
        std::string source = channelSourceId(mGeometryId, c);
        if (c == 0) {
            inputs.push_back(Wendric::Input(COLOR, fragment(source), offset++, 0));
            continue;
        }
        // Texture sets count from 0 and channels from 1, so channel 1 becomes set 0.
        inputs.push_back(Wendric::Input(TEXCOORD, fragment(source), offset++, c - 1));
        if (tangents) {
            // The offset moves on only after the binormal, as both read the same index.
            inputs.push_back(Wendric::Input(TEXTANGENT, fragment(source + Wendric::LibraryGeometries::SUFFIX_TEXTANGENTS), offset, c));
            inputs.push_back(Wendric::Input(TEXBINORMAL, fragment(source + Wendric::LibraryGeometries::SUFFIX_TEXBINORMALS), offset++, c));
        }
    }
}

// count must equal the number of faces that pass the material test in the loop, as it is written
// before them. groupFaces counts with the same remainder, which is what keeps the two equal.
void GeometryWriter::writeTriangles(const std::string& symbol, uint32_t count, int64_t materialId,
                                    int64_t materialCount, const std::vector<int>& channels)
{
    Wendric::StreamWriter& w = mSession.getWriter();
    Mesh& mesh = mTriObject->GetMesh();
    Wendric::Triangles triangles(w);
    triangles.setMaterial(symbol);
    triangles.setCount(count);
    addPrimitiveInputs(triangles.getInputList(), channels, mExportTangents);
    triangles.openPrimitive();

    bool normals = mExportNormals && mNormalsWritten;
    MeshNormalSpec* spec = normals ? mesh.GetSpecifiedNormals() : nullptr;
    // The texture faces and tangent indices of each channel, looked up once.
    struct ChannelFaces {
        const std::vector<TVFace>* faces;
        const std::vector<int32_t>* tangents;
    };
    std::vector<ChannelFaces> channelFaces;
    for (int c : channels) {
        // Skips the same channels as addPrimitiveInputs, so each entry of this list stands for one
        // coordinate input, plus the tangent inputs if it has corner indices.
        if (c < 0)
            continue;
        const std::vector<int32_t>* tangents = nullptr;
        if (mExportTangents && c > 0)
            if (auto found = mTangentCalculators.find(c); found != mTangentCalculators.end())
                tangents = &found->second->getCornerIndices();
        channelFaces.push_back({&mesh.Map(c).tf, tangents});
    }
    int faceCount = mesh.getNumFaces();
    for (int f = 0; f < faceCount; ++f) {
        const Face& face = mesh.faces[std::size_t(f)];
        if (materialCount >= 2 && int64_t(face.getMatID()) % materialCount != materialId)
            continue;
        for (int k = 0; k < 3; ++k) {
            // Per corner: the vertex, the normal if there is one, then for each channel the
            // coordinate and, with tangents, their index.
            w.appendValues(uint32_t(face.v[k]));
            if (spec)
                w.appendValues(int32_t(spec->GetNormalIndex(f, k)));
            for (const ChannelFaces& channel : channelFaces) {
                // A map with fewer faces than the mesh (built in code) reads as index 0.
                const std::vector<TVFace>& faces = *channel.faces;
                w.appendValues(std::size_t(f) < faces.size() ? uint32_t(faces[std::size_t(f)].t[k]) : uint32_t(0));
                // The corner indices run through the whole mesh, three to a face: corner 1 of face
                // 2 is found at 2 * 3 + 1 = 7. Faces of other materials are counted as well, so f
                // must be the mesh's face number.
                if (channel.tangents)
                    w.appendValues(uint32_t((*channel.tangents)[std::size_t(f) * 3 + std::size_t(k)]));
            }
        }
    }
    triangles.closePrimitive();
}

// vcount holds the corner counts of just those faces the loop below selects, in the same order,
// since both go through the mesh from its first face to its last.
void GeometryWriter::writePolylist(const std::string& symbol, const std::vector<uint32_t>& vcount, int64_t materialId,
                                   int64_t materialCount, const std::vector<int>& channels)
{
    Wendric::StreamWriter& w = mSession.getWriter();
    MNMesh& mesh = mPolyObject->GetMesh();
    Wendric::Polylist polylist(w);
    polylist.setMaterial(symbol);
    polylist.setCount(uint32_t(vcount.size()));
    polylist.getVCountList() = vcount;
    // No tangent inputs, as tangents exist only for triangle meshes.
    addPrimitiveInputs(polylist.getInputList(), channels, false);
    polylist.openPrimitive();

    bool normals = mExportNormals && mNormalsWritten;
    MNNormalSpec* spec = normals ? mesh.GetSpecifiedNormals() : nullptr;
    // In the order of the inputs. None of the pointers is null, because channelList lists only
    // channels that have a map.
    std::vector<MNMap*> maps;
    for (int c : channels)
        if (c >= 0)
            maps.push_back(mesh.M(c));
    int faceCount = mesh.numf();
    for (int f = 0; f < faceCount; ++f) {
        const MNFace& face = mesh.f[std::size_t(f)];
        // Such a face stands in vcount with 0 corners and thus has no indices to write.
        if (face.deg <= 0)
            continue;
        if (materialCount >= 2 && int64_t(face.material) % materialCount != materialId)
            continue;
        for (int k = 0; k < face.deg; ++k) {
            w.appendValues(int32_t(face.vtx[std::size_t(k)]));
            if (spec)
                w.appendValues(int32_t(spec->GetNormalIndex(f, k)));
            for (MNMap* map : maps) {
                const MNMapFace* mapFace = std::size_t(f) < map->f.size() ? &map->f[std::size_t(f)] : nullptr;
                // A map face may be absent or have fewer corners than the mesh face. Index 0 fills
                // the gap, since a missing value would shift all indices after it.
                bool known = mapFace && std::size_t(k) < mapFace->tv.size();
                w.appendValues(known ? int32_t(mapFace->tv[std::size_t(k)]) : int32_t(0));
            }
        }
    }
    polylist.closePrimitive();
}

// ------------------------------------------------------------ spline

void GeometryWriter::writeSpline()
{
    // The curve is read from the evaluated object, so modifiers are included. If they turn the
    // shape into something else, such as a mesh, nothing is written here.
    Object* object = evaluateDerived(mNode.getExportObject());
    if (!object || object->SuperClassID() != SHAPE_CLASS_ID)
        return;
    auto* shape = static_cast<ShapeObject*>(object);
    if (!shape->CanMakeBezier())
        return;
    BezierShape bezier;
    shape->MakeBezier(0, bezier);
    // The smaller of the two counts is used, so curve 0 exists both in the converted shape and in
    // the object asked for its closed state. Curve 0 is the one that is written.
    int curves = std::min(bezier.SplineCount(), shape->NumberOfCurves());
    if (curves < 1)
        return;
    Spline3D* spline = bezier.GetSpline(0);
    if (!spline)
        return;
    bool closed = shape->CurveClosed(0, 0) == 1;

    std::string geometryId = GeometriesExporter::getGeometryId(mNode);
    if (!mMorphTarget) {
        // Recorded under the evaluated object as well as the original one, as the two differ when
        // the object has modifiers.
        mSession.recordExportedObject(object, 0, &mNode);
        // The visual scene looks the shape up before evaluation.
        mSession.recordExportedObject(mNode.getExportObject(), 0, &mNode);
    }
    mExporter.openGeometry(geometryId, nodeName(mNode.getINode()));
    mExporter.openSpline(closed);

    Wendric::StreamWriter& w = mSession.getWriter();
    uint32_t knots = uint32_t(spline->KnotCount());
    // The four sources have one item per knot each, so knot i has its point, both tangents and its
    // interpolation at the same index.
    writeTripleSource(w, geometryId + Wendric::LibraryGeometries::SUFFIX_POSITIONS, XYZ, knots, [&](uint32_t i) { return spline->GetKnotPoint(int(i)); });
    writeTripleSource(w, geometryId + Wendric::LibraryGeometries::SUFFIX_IN_TANGENTS, XYZ, knots,
                      [&](uint32_t i) { return spline->GetInVec(int(i)); });
    writeTripleSource(w, geometryId + Wendric::LibraryGeometries::SUFFIX_OUT_TANGENTS, XYZ, knots,
                      [&](uint32_t i) { return spline->GetOutVec(int(i)); });
    writeArraySource(w, Wendric::ArraySource::NAME_SOURCE, geometryId + Wendric::LibraryGeometries::SUFFIX_INTERPOLATIONS,
                     knots, 1, {"INTERPOLATION"}, [&] {
                         // Each knot gets the same interpolation name, since the shape was
                         // converted to Bezier form above.
                         for (uint32_t i = 0; i < knots; ++i)
                             w.appendValues(std::string("BEZIER"));
                     });
    Wendric::ControlVertices vertices(w);
    using namespace Wendric::InputSemantic;
    vertices.getInputList().push_back(
        Wendric::Input(POSITION, fragment(geometryId + Wendric::LibraryGeometries::SUFFIX_POSITIONS)));
    vertices.getInputList().push_back(
        Wendric::Input(IN_TANGENT, fragment(geometryId + Wendric::LibraryGeometries::SUFFIX_IN_TANGENTS)));
    vertices.getInputList().push_back(
        Wendric::Input(OUT_TANGENT, fragment(geometryId + Wendric::LibraryGeometries::SUFFIX_OUT_TANGENTS)));
    vertices.getInputList().push_back(
        Wendric::Input(INTERPOLATION, fragment(geometryId + Wendric::LibraryGeometries::SUFFIX_INTERPOLATIONS)));
    vertices.add();
    // The spline element is closed before the extra and the geometry after it, which puts the
    // extra beside the spline within the geometry.
    mExporter.closeSpline();

    GeometryExtra extra(w, mSession, object, geometryId);
    extra.writePrimitiveParameters();
    mExporter.closeGeometry();
}

}  // namespace Tavrin
