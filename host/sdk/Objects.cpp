/*
 * Implements the triangle and polygon meshes, conversion between the object types that hold them,
 * and the cameras, lights, references, modifier stacks, skinning and morph channels built around
 * them. Mesh and MNMesh store map channels with an offset of NUM_HIDDENMAPS, so negative channels
 * are valid, and each owns an optional set of specified normals that points back at its mesh.
 * ConvertToType on the geometry classes funnels through MeshToMNMesh and MNMeshToMesh, which
 * rebuild the target from nothing. Camera and light getters read numbered slots of a parameter
 * block and fall back to a default or a member when the slot is absent. The skin and physique
 * modifiers hand out interfaces to themselves, and answer context requests only for the node they
 * deform.
 */
#include "host/sdk/Objects.h"

#include <memory>
#include "host/sdk/Node.h"
#include "host/sdk/Scene.h"

#include <algorithm>
#include <map>
#include <tuple>

// ---------------------------------------------------------------- Object

Object* Object::FindBaseObject()
{
    // Nested derived objects are unwrapped one by one. If the innermost one refers to nothing, the
    // cast of null ends the loop and the result is null.
    Object* o = this;
    while (auto* d = dynamic_cast<IDerivedObject*>(o))
        o = d->GetObjRef();
    return o;
}

// The numbering closes up when a block is missing: with both blocks 0 is pblock and 1 is pblock2,
// while with pblock2 alone it is 0.
Animatable* Object::SubAnim(int i)
{
    if (pblock) {
        if (i == 0)
            return pblock;
        --i;
    }
    return i == 0 ? pblock2 : nullptr;
}

// ---------------------------------------------------------------- normals

namespace {

// A copied mesh gets its own copy of the specified normals, tied to it.
template <typename Spec, typename Owner>
std::unique_ptr<Spec> copyNormals(const std::unique_ptr<Spec>& from, Owner* owner)
{
    if (!from)
        return nullptr;
    auto copy = std::make_unique<Spec>(*from);
    // The copy has to be tied to the new mesh, because CheckNormals reads faces and vertices
    // through the parent.
    copy->SetParent(owner);
    return copy;
}

// Corner normals by smoothing group: corners of one vertex whose faces
// share a smoothing bit get the sum of those faces' normals; a face without
// groups is faceted. Equal normals at one vertex share an index.
struct NormalBuilder {
    std::vector<Point3> normals;
    std::map<std::tuple<int, float, float, float>, int> index;

    // Returns the index of n at this vertex, adding it on first sight. Floats are compared
    // exactly, and the vertex is part of the key, so the same direction at two vertices stays two
    // entries. A cube of six quads gives 24 normals when faceted and 8 when all its faces share
    // one group.
    int add(int vertex, const Point3& n)
    {
        auto key = std::make_tuple(vertex, n.x, n.y, n.z);
        auto it = index.find(key);
        if (it != index.end())
            return it->second;
        int i = int(normals.size());
        normals.push_back(n);
        index.emplace(key, i);
        return i;
    }
};

template <typename GetFaceVerts, typename GetSmooth, typename GetFaceNormal>
void buildCornerNormals(int faceCount, GetFaceVerts verts, GetSmooth smooth, GetFaceNormal faceNormal,
                        std::vector<std::vector<Point3>>& out)
{
    // Faces are gathered per vertex first, so each corner looks only at the faces around its
    // vertex and not at the whole mesh.
    std::map<int, std::vector<int>> facesOfVertex;
    for (int f = 0; f < faceCount; ++f)
        for (int v : verts(f))
            facesOfVertex[v].push_back(f);
    out.assign(std::size_t(faceCount), {});
    for (int f = 0; f < faceCount; ++f) {
        std::vector<int> vs = verts(f);
        DWORD g = smooth(f);
        for (int v : vs) {
            Point3 n;
            if (g == 0) {
                n = faceNormal(f);
            } else {
                // The face itself is in this list, so its own normal is part of the sum. Sharing
                // is not passed on: with groups 1, 3 and 2 around a vertex, the first face sums
                // itself and the second, the second sums all three, and the third sums itself and
                // the second.
                for (int other : facesOfVertex[v])
                    if (smooth(other) & g)
                        n += faceNormal(other);
            }
            // Normalising waits until the sum is done. The face normals come in unnormalised, with
            // lengths that grow with area, so large faces pull the result harder than small ones.
            out[std::size_t(f)].push_back(n.Normalize());
        }
    }
}

}  // namespace

// The parent link stays, so a later CheckNormals can build normals again from the same mesh.
void MeshNormalSpec::ClearNormals()
{
    normals_.clear();
    explicit_.clear();
    faces_.clear();
    flags_ = 0;
}

void MeshNormalSpec::SetNormalExplicit(int i, bool on)
{
    if (explicit_.size() <= std::size_t(i))
        explicit_.resize(std::size_t(i) + 1, false);
    explicit_[std::size_t(i)] = on;
}

// Normals past the end of the list count as not explicit, since the list grows only as far as
// SetNormalExplicit or CheckNormals has taken it.
bool MeshNormalSpec::GetNormalExplicit(int i) const
{
    return std::size_t(i) < explicit_.size() && explicit_[std::size_t(i)];
}

// Keeps the present normals only if there is a normal face for each mesh face and each corner id
// is in range. A single bad id causes a full rebuild, which discards the specified normals and
// their explicit marks. Without a parent nothing happens and no flag is set.
void MeshNormalSpec::CheckNormals()
{
    if (!parent_)
        return;
    Mesh& m = *parent_;
    bool complete = int(faces_.size()) == m.getNumFaces();
    for (std::size_t f = 0; complete && f < faces_.size(); ++f)
        for (int c = 0; c < 3; ++c)
            if (faces_[f].id[c] < 0 || faces_[f].id[c] >= GetNumNormals())
                complete = false;
    if (complete) {
        // MESH_NORMAL_NORMALS_COMPUTED is left alone here, as nothing was computed on this path.
        SetFlag(MESH_NORMAL_NORMALS_BUILT);
        return;
    }
    std::vector<std::vector<Point3>> corners;
    buildCornerNormals(
        m.getNumFaces(),
        [&](int f) {
            const ::Face& face = m.faces[std::size_t(f)];
            return std::vector<int>{int(face.v[0]), int(face.v[1]), int(face.v[2])};
        },
        [&](int f) { return m.faces[std::size_t(f)].smGroup; }, [&](int f) { return m.FaceNormal(f); }, corners);
    NormalBuilder b;
    faces_.assign(std::size_t(m.getNumFaces()), MeshNormalFace());
    for (int f = 0; f < m.getNumFaces(); ++f)
        for (int c = 0; c < 3; ++c)
            faces_[std::size_t(f)].id[c] = b.add(int(m.faces[std::size_t(f)].v[c]), corners[std::size_t(f)][std::size_t(c)]);
    normals_ = std::move(b.normals);
    // Must follow the move above, since it takes its size from the new list.
    explicit_.assign(normals_.size(), false);
    SetFlag(MESH_NORMAL_NORMALS_BUILT);
    SetFlag(MESH_NORMAL_NORMALS_COMPUTED);
}

void MNNormalSpec::ClearNormals()
{
    normals_.clear();
    faces_.clear();
    flags_ = 0;
}

// Works face by face, unlike the triangle version: a face with the right degree and valid ids
// keeps its normals, and only the others get computed ones, appended behind the existing list.
void MNNormalSpec::CheckNormals()
{
    if (!parent_)
        return;
    MNMesh& m = *parent_;
    // A face whose corners all name normals keeps them; the others get built ones.
    faces_.resize(std::size_t(m.numf()));
    auto faceComplete = [&](int f) {
        const MNNormalFace& nf = faces_[std::size_t(f)];
        if (nf.deg != m.f[std::size_t(f)].deg)
            return false;
        for (int c = 0; c < nf.deg; ++c)
            if (nf.id[std::size_t(c)] < 0 || nf.id[std::size_t(c)] >= GetNumNormals())
                return false;
        return true;
    };
    bool complete = true;
    for (int f = 0; complete && f < m.numf(); ++f)
        complete = faceComplete(f);
    if (complete) {
        SetFlag(MESH_NORMAL_NORMALS_BUILT);
        return;
    }
    std::vector<std::vector<Point3>> corners;
    buildCornerNormals(
        m.numf(), [&](int f) { return m.f[std::size_t(f)].vtx; }, [&](int f) { return m.f[std::size_t(f)].smGroup; },
        [&](int f) { return m.FaceNormal(f); }, corners);
    NormalBuilder b;
    // Built normals are numbered from the end of the existing list: with 10 kept, the first built
    // one gets id 10. They are not merged with equal normals already there.
    const int kept = GetNumNormals();
    for (int f = 0; f < m.numf(); ++f) {
        if (faceComplete(f))
            continue;
        const MNFace& face = m.f[std::size_t(f)];
        faces_[std::size_t(f)].SetDegree(face.deg);
        for (int c = 0; c < face.deg; ++c)
            faces_[std::size_t(f)].id[std::size_t(c)] =
                kept + b.add(face.vtx[std::size_t(c)], corners[std::size_t(f)][std::size_t(c)]);
    }
    // Appending waits until the loop has ended. Growing the list earlier would raise
    // GetNumNormals, and a later face with an out-of-range id could then pass faceComplete and
    // keep it.
    normals_.insert(normals_.end(), b.normals.begin(), b.normals.end());
    SetFlag(MESH_NORMAL_NORMALS_BUILT);
    SetFlag(MESH_NORMAL_NORMALS_COMPUTED);
}

// ---------------------------------------------------------------- Mesh

Mesh::Mesh()
{
    // Channels 0 and 1 exist from the start, but channel 1 is off until someone turns it on.
    setNumMaps(2);
    setMapSupport(1, 0);
}

Mesh::Mesh(const Mesh& o) : verts(o.verts), faces(o.faces), maps_(o.maps_), normals_(copyNormals(o.normals_, this)) {}

Mesh& Mesh::operator=(const Mesh& o)
{
    if (this != &o) {
        verts = o.verts;
        faces = o.faces;
        maps_ = o.maps_;
        // The target's former normals go too: a source without specified normals leaves the target
        // without them.
        normals_ = copyNormals(o.normals_, this);
    }
    return *this;
}

Mesh::~Mesh() = default;

BOOL Mesh::setNumVerts(int n, BOOL, BOOL)
{
    // A negative count empties the list; otherwise vertices below the new count keep their values.
    // The two flags are ignored.
    verts.resize(std::size_t(n < 0 ? 0 : n));
    return 1;
}

BOOL Mesh::setNumFaces(int n, BOOL, BOOL)
{
    faces.resize(std::size_t(n < 0 ? 0 : n));
    return 1;
}

// The count covers channels from 0 up; the hidden ones come on top and survive even n = 0.
// Lowering the count drops the data of the channels cut off.
void Mesh::setNumMaps(int n, BOOL)
{
    n = std::clamp(n, 0, MAX_MESHMAPS);
    maps_.resize(std::size_t(n + NUM_HIDDENMAPS));
}

// A channel that does not exist is reported as unsupported, where Map would create it or throw.
BOOL Mesh::mapSupport(int c) const
{
    int i = c + NUM_HIDDENMAPS;
    return i >= 0 && i < int(maps_.size()) && maps_[std::size_t(i)].supported ? 1 : 0;
}

void Mesh::setMapSupport(int c, BOOL support)
{
    // Checked here so that a bad channel is ignored; Map would throw on it.
    if (c + NUM_HIDDENMAPS < 0 || c >= MAX_MESHMAPS)
        return;
    // Map grows the array when needed, so even turning a channel off makes it exist. Turning it
    // off also discards its vertices and faces.
    MeshMap& map = Map(c);
    map.supported = support != 0;
    if (!support) {
        map.tv.clear();
        map.tf.clear();
    }
}

// Channel c lives at index c + NUM_HIDDENMAPS. Asking for a channel beyond the present count
// creates it and those below it, which may move the array, so a reference from an earlier call
// must not be used after that.
MeshMap& Mesh::Map(int c)
{
    int i = c + NUM_HIDDENMAPS;
    if (i < 0 || c >= MAX_MESHMAPS)
        throw std::out_of_range("map channel out of range");
    if (i >= int(maps_.size()))
        maps_.resize(std::size_t(i + 1));
    return maps_[std::size_t(i)];
}

void Mesh::SpecifyNormals()
{
    // Existing normals are kept; calling this again only renews the link to this mesh.
    if (!normals_)
        normals_ = std::make_unique<MeshNormalSpec>();
    normals_->SetParent(this);
}

// Not normalised: the length is twice the triangle's area, which buildCornerNormals uses as a
// weight. Corners (0,0,0), (2,0,0), (0,2,0) give (0,0,4) for an area of 2. A bad face or vertex
// index throws.
Point3 Mesh::FaceNormal(int f) const
{
    const Face& face = faces.at(std::size_t(f));
    const Point3& a = verts.at(face.v[0]);
    const Point3& b = verts.at(face.v[1]);
    const Point3& c = verts.at(face.v[2]);
    return CrossProd(b - a, c - a);
}

// ---------------------------------------------------------------- MNMesh

void MNFace::MakePoly(int degree, const int* v)
{
    // The degree is set first because the loop writes into corners that must already exist; v must
    // hold at least that many indices.
    SetDeg(degree);
    for (int i = 0; i < degree; ++i)
        vtx[std::size_t(i)] = v[i];
}

void MNMapFace::MakePoly(int degree, const int* v)
{
    SetSize(degree);
    for (int i = 0; i < degree; ++i)
        tv[std::size_t(i)] = v[i];
}

MNMesh::MNMesh()
{
    SetMapNum(2);
    // M returns null for a missing channel, so this relies on the SetMapNum call before it.
    M(1)->SetFlag(MN_DEAD);
}

MNMesh::MNMesh(const MNMesh& o) : v(o.v), f(o.f), maps_(o.maps_), normals_(copyNormals(o.normals_, this)) {}

MNMesh& MNMesh::operator=(const MNMesh& o)
{
    if (this != &o) {
        v = o.v;
        f = o.f;
        maps_ = o.maps_;
        normals_ = copyNormals(o.normals_, this);
    }
    return *this;
}

MNMesh::~MNMesh() = default;

void MNMesh::SetMapNum(int n)
{
    n = std::clamp(n, 0, MAX_MESHMAPS);
    // The old size marks where new channels begin, so existing ones keep their flags. Shrinking
    // drops the channels at the end.
    std::size_t old = maps_.size();
    maps_.resize(std::size_t(n + NUM_HIDDENMAPS));
    // New channels start unused.
    for (std::size_t i = old; i < maps_.size(); ++i)
        maps_[i].SetFlag(MN_DEAD);
}

// Fills the channel from the geometry: each vertex position becomes a map vertex and each map face
// repeats the vertex indices of its polygon. What the channel held before is lost.
void MNMesh::InitMap(int c)
{
    if (c + NUM_HIDDENMAPS < 0)
        return;
    if (c >= MNum())
        SetMapNum(c + 1);
    // Taken only after SetMapNum, which may move the array and leave an earlier reference
    // dangling.
    MNMap& m = maps_[std::size_t(c + NUM_HIDDENMAPS)];
    m = MNMap();
    m.setNumVerts(numv());
    for (int i = 0; i < numv(); ++i)
        m.v[std::size_t(i)] = v[std::size_t(i)].p;
    m.setNumFaces(numf());
    for (int i = 0; i < numf(); ++i)
        m.f[std::size_t(i)].MakePoly(f[std::size_t(i)].deg, f[std::size_t(i)].vtx.data());
}

// Points into the channel array, so the pointer must not be kept across a SetMapNum or InitMap
// that grows it. Null for a channel that does not exist.
MNMap* MNMesh::M(int c)
{
    int i = c + NUM_HIDDENMAPS;
    return i >= 0 && i < int(maps_.size()) ? &maps_[std::size_t(i)] : nullptr;
}

void MNMesh::SpecifyNormals()
{
    if (!normals_)
        normals_ = std::make_unique<MNNormalSpec>();
    normals_->SetParent(this);
}

Point3 MNMesh::FaceNormal(int face) const
{
    // Newell's method: right for any planar polygon.
    const MNFace& fc = f.at(std::size_t(face));
    // The modulo joins the last corner to the first. For the unit square (0,0), (1,0), (1,1),
    // (0,1) only the third edge adds to z, 1 * 2, so the result is (0,0,2): twice the area, the
    // same scale as the triangle version.
    Point3 n;
    for (int i = 0; i < fc.deg; ++i) {
        const Point3& a = v.at(std::size_t(fc.vtx[std::size_t(i)])).p;
        const Point3& b = v.at(std::size_t(fc.vtx[std::size_t((i + 1) % fc.deg)])).p;
        n.x += (a.y - b.y) * (a.z + b.z);
        n.y += (a.z - b.z) * (a.x + b.x);
        n.z += (a.x - b.x) * (a.y + b.y);
    }
    return n;
}

void MeshToMNMesh(const Mesh& in, MNMesh& out)
{
    // Starting from an empty mesh drops what out held. Specified normals are not carried over from
    // in either, so they have to be set up again if wanted.
    out = MNMesh();
    out.setNumVerts(in.getNumVerts());
    for (int i = 0; i < in.getNumVerts(); ++i)
        out.v[std::size_t(i)].p = in.verts[std::size_t(i)];
    out.setNumFaces(in.getNumFaces());
    for (int i = 0; i < in.getNumFaces(); ++i) {
        const Face& fc = in.faces[std::size_t(i)];
        int vs[3] = {int(fc.v[0]), int(fc.v[1]), int(fc.v[2])};
        out.f[std::size_t(i)].MakePoly(3, vs);
        out.f[std::size_t(i)].material = fc.getMatID();
        out.f[std::size_t(i)].smGroup = fc.smGroup;
    }
    // Map is not const because it can add channels. It is called below only after mapSupport has
    // shown that the channel exists, so the source is not changed.
    Mesh& src = const_cast<Mesh&>(in);
    out.SetMapNum(std::max(in.getNumMaps(), 0));
    for (int c = -NUM_HIDDENMAPS; c < in.getNumMaps(); ++c) {
        MNMap* m = out.M(c);
        if (!m)
            continue;
        if (!in.mapSupport(c)) {
            m->SetFlag(MN_DEAD);
            continue;
        }
        // SetMapNum marks new channels dead, so a channel in use has to be revived here.
        m->SetFlag(MN_DEAD, false);
        MeshMap& mm = src.Map(c);
        m->v = mm.tv;
        m->setNumFaces(mm.getNumFaces());
        for (int i = 0; i < mm.getNumFaces(); ++i) {
            int ts[3] = {int(mm.tf[std::size_t(i)].t[0]), int(mm.tf[std::size_t(i)].t[1]), int(mm.tf[std::size_t(i)].t[2])};
            m->f[std::size_t(i)].MakePoly(3, ts);
        }
    }
}

// Splits each polygon into a fan around its first corner: degree n gives n - 2 triangles, and a
// face with fewer than three corners gives none. Material and smoothing group go to each triangle;
// specified normals are not carried over.
void MNMeshToMesh(MNMesh& in, Mesh& out)
{
    out = Mesh();
    out.setNumVerts(in.numv());
    for (int i = 0; i < in.numv(); ++i)
        out.verts[std::size_t(i)] = in.v[std::size_t(i)].p;
    // Remembers how each triangle was cut, so that the map faces below are cut the same way and
    // match the triangles one for one.
    std::vector<std::pair<int, int>> corners;  // (face, first corner) per triangle
    for (int fi = 0; fi < in.numf(); ++fi) {
        const MNFace& fc = in.f[std::size_t(fi)];
        for (int k = 1; k + 1 < fc.deg; ++k) {
            Face t;
            t.setVerts(fc.vtx[0], fc.vtx[std::size_t(k)], fc.vtx[std::size_t(k + 1)]);
            t.setMatID(fc.material);
            t.smGroup = fc.smGroup;
            // Only true polygon edges are visible; the cuts inside the fan are hidden. A pentagon
            // gives the flags 1,1,0 then 0,1,0 then 0,1,1.
            t.setEdgeVisFlags(k == 1, 1, k + 2 == fc.deg);
            out.faces.push_back(t);
            corners.emplace_back(fi, k);
        }
    }
    out.setNumMaps(std::max(in.MNum(), 0));
    for (int c = -NUM_HIDDENMAPS; c < in.MNum(); ++c) {
        MNMap* m = in.M(c);
        if (!m || m->GetFlag(MN_DEAD)) {
            out.setMapSupport(c, 0);
            continue;
        }
        out.setMapSupport(c, 1);
        MeshMap& mm = out.Map(c);
        mm.tv = m->v;
        mm.setNumFaces(int(corners.size()));
        for (std::size_t i = 0; i < corners.size(); ++i) {
            // A channel in use needs a map face for each polygon that yields triangles, with the
            // same degree, because k counts the polygon's corners. A missing map face throws.
            const MNMapFace& mf = m->f.at(std::size_t(corners[i].first));
            int k = corners[i].second;
            mm.tf[i].setTVerts(mf.tv[0], mf.tv[std::size_t(k)], mf.tv[std::size_t(k + 1)]);
        }
    }
}

// ---------------------------------------------------------------- objects

namespace {

// The mesh types every geometry here converts to.
bool isMeshType(const Class_ID& obtype)
{
    return obtype == TRIOBJ_CLASS_ID || obtype == POLYOBJ_CLASS_ID || obtype == EPOLYOBJ_CLASS_ID;
}

// Parameter i of a legacy block, or the fallback where the block has no such
// parameter.
float blockFloat(IParamBlock* block, int i, TimeValue t, float fallback)
{
    return block && block->NumParams() > i ? block->GetFloat(i, t) : fallback;
}

void setBlockFloat(IParamBlock* block, int i, float f)
{
    // Writes the stored value directly, so the time passed to the callers' setters plays no part.
    // Without a block or slot the value is dropped.
    if (block && block->Slot(i))
        block->Slot(i)->values[0].f = f;
}

}  // namespace

TriObject* CreateNewTriObject()
{
    return CurrentScene().create<TriObject>();
}

PolyObject* CreateEditablePolyObject()
{
    return CurrentScene().create<PolyObject>();
}

int TriObject::CanConvertToType(Class_ID obtype)
{
    return isMeshType(obtype) ? 1 : 0;
}

Object* TriObject::ConvertToType(TimeValue, Class_ID obtype)
{
    // Returns this object itself, not a copy, while the other branch makes a new one. A caller
    // must compare the result with the source before deleting it.
    if (obtype == TRIOBJ_CLASS_ID)
        return this;
    if (obtype == POLYOBJ_CLASS_ID || obtype == EPOLYOBJ_CLASS_ID) {
        auto* p = new PolyObject();
        MeshToMNMesh(mesh, p->mm);
        return p;
    }
    return nullptr;
}

int PolyObject::CanConvertToType(Class_ID obtype)
{
    return isMeshType(obtype) ? 1 : 0;
}

Object* PolyObject::ConvertToType(TimeValue, Class_ID obtype)
{
    if (obtype == POLYOBJ_CLASS_ID || obtype == EPOLYOBJ_CLASS_ID)
        return this;
    if (obtype == TRIOBJ_CLASS_ID) {
        // Nothing is left behind when the copy runs out of memory.
        std::unique_ptr<TriObject> t(new TriObject());
        MNMeshToMesh(mm, t->mesh);
        return t.release();
    }
    return nullptr;
}

int ParametricObject::CanConvertToType(Class_ID obtype)
{
    return isMeshType(obtype) ? 1 : 0;
}

// Never returns itself: each successful call copies the current mesh into a new object, and the
// time is ignored. The smart pointer frees the object if the copy throws.
Object* ParametricObject::ConvertToType(TimeValue, Class_ID obtype)
{
    if (obtype == TRIOBJ_CLASS_ID) {
        std::unique_ptr<TriObject> t(new TriObject());
        t->mesh = mesh;
        return t.release();
    }
    if (obtype == POLYOBJ_CLASS_ID || obtype == EPOLYOBJ_CLASS_ID) {
        std::unique_ptr<PolyObject> p(new PolyObject());
        MeshToMNMesh(mesh, p->mm);
        return p.release();
    }
    return nullptr;
}

BOOL SplineShape::CurveClosed(TimeValue, int curve)
{
    return curve >= 0 && curve < shape.SplineCount() ? shape.splines[std::size_t(curve)].Closed() : 0;
}

int SplineShape::CanConvertToType(Class_ID obtype)
{
    return isMeshType(obtype) ? 1 : 0;
}

// Each closed spline with at least three knots becomes one polygon with its own vertices; open or
// shorter ones are skipped. Only knot points are used, so curved segments turn into straight
// edges. A shape with no usable spline still gives an object, with an empty mesh.
Object* SplineShape::ConvertToType(TimeValue t, Class_ID obtype)
{
    if (!CanConvertToType(obtype))
        return nullptr;
    auto* p = new PolyObject();
    for (const Spline3D& s : shape.splines) {
        if (!s.closed || s.KnotCount() < 3)
            continue;
        std::vector<int> vs;
        for (const SplineKnot& k : s.knots) {
            vs.push_back(p->mm.numv());
            p->mm.v.push_back(MNVert{k.point});
        }
        MNFace f;
        f.MakePoly(int(vs.size()), vs.data());
        p->mm.f.push_back(f);
    }
    if (obtype == TRIOBJ_CLASS_ID) {
        // The polygon object is only a step on the way here. Its conversion builds a separate
        // triangle object, so it can be deleted afterwards.
        Object* tri = p->ConvertToType(t, TRIOBJ_CLASS_ID);
        delete p;
        return tri;
    }
    return p;
}

// ---------------------------------------------------------------- cameras

float GenCamera::GetFOV(TimeValue t, Interval& valid)
{
    valid = FOREVER;
    // The fallback is pi/4, an angle of 45 degrees in radians.
    return pblock ? pblock->GetFloat(0, t) : 0.785398f;
}

void GenCamera::SetFOV(TimeValue, float f)
{
    setBlockFloat(pblock, 0, f);
}

float GenCamera::GetTDist(TimeValue t, Interval& valid)
{
    valid = FOREVER;
    return blockFloat(pblock, 1, t, 160.0f);
}

void GenCamera::SetTDist(TimeValue, float f)
{
    setBlockFloat(pblock, 1, f);
}

float GenCamera::GetClipDist(TimeValue t, int which, Interval& valid)
{
    valid = FOREVER;
    // Anything other than CAM_HITHER_CLIP selects slot 3; SetClipDist makes the same choice, so
    // both reach the same slot.
    int i = which == CAM_HITHER_CLIP ? 2 : 3;
    return blockFloat(pblock, i, t, which == CAM_HITHER_CLIP ? 1.0f : 1000.0f);
}

void GenCamera::SetClipDist(TimeValue, int which, float f)
{
    int i = which == CAM_HITHER_CLIP ? 2 : 3;
    setBlockFloat(pblock, i, f);
}

float GenCamera::GetEnvRange(TimeValue t, int which)
{
    int i = which == 0 ? 4 : 5;
    return blockFloat(pblock, i, t, 0.0f);
}

// ---------------------------------------------------------------- lights

Point3 LightObject::GetRGBColor(TimeValue, Interval& valid)
{
    valid = FOREVER;
    return color_;
}

void LightObject::SetRGBColor(TimeValue, const Point3& rgb)
{
    color_ = rgb;
}

MSTR GenLight::ClassName()
{
    switch (cid_.PartA()) {
    case 0x1011: return u"Omni";
    case 0x1012: return u"Target Spot";
    case 0x1014: return u"Free Spot";
    case 0x1013: return u"Free Direct";
    case 0x1015: return u"Target Direct";
    default: return u"Light";
    }
}

Point3 GenLight::GetRGBColor(TimeValue t, Interval& valid)
{
    valid = FOREVER;
    // The block wins over the member, which serves only lights whose block is missing or empty.
    return pblock && pblock->NumParams() > 0 ? pblock->GetPoint3(0, t) : color_;
}

void GenLight::SetRGBColor(TimeValue t, const Point3& rgb)
{
    if (pblock && pblock->Slot(0)) {
        pblock->Slot(0)->values[0].p = rgb;
        // The colour is stored in both the three- and four-component forms so that they agree. The
        // member is updated below as well, which keeps the fallback of GetRGBColor in step.
        pblock->Slot(0)->values[0].p4 = Point4(rgb, 1.0f);
    }
    LightObject::SetRGBColor(t, rgb);
}

void GenLight::SetDecayType(BOOL type)
{
    // Kept in the member and in two slots. A light without a block still has the member.
    decayType = type;
    setBlockFloat(pblock, 8, float(type));
    setBlockFloat(pblock, 11, float(type));
}

void GenLight::SetHotspot(TimeValue, float f)
{
    setBlockFloat(pblock, 4, f);
}

void GenLight::SetFallsize(TimeValue, float f)
{
    setBlockFloat(pblock, 5, f);
}

float GenLight::GetIntensity(TimeValue t, Interval& valid)
{
    valid = FOREVER;
    return blockFloat(pblock, 1, t, 1.0f);
}

float GenLight::GetDecayRadius(TimeValue t)
{
    return blockFloat(pblock, 13, t, decayRadius);
}

float GenLight::GetAtten(TimeValue t, int which)
{
    // The four values are not contiguous: the table steps over slots 8 and 11, which SetDecayType
    // writes. Masking wraps the index instead of rejecting it, so 5 reads entry 1, slot 9.
    static const int index[4] = {7, 9, 10, 12};
    which &= 3;
    return blockFloat(pblock, index[which], t, atten[which]);
}

float GenLight::GetHotspot(TimeValue t, Interval& valid)
{
    valid = FOREVER;
    return blockFloat(pblock, 4, t, 43.0f);
}

float GenLight::GetFallsize(TimeValue t, Interval& valid)
{
    valid = FOREVER;
    return blockFloat(pblock, 5, t, 45.0f);
}

Point3 SkyLight::GetRGBColor(TimeValue t, Interval& valid)
{
    valid = FOREVER;
    // Unlike GenLight, the colour comes from pblock2, with the member used only when that block is
    // missing.
    return pblock2 ? pblock2->GetPoint3(0, t) : color_;
}

// ---------------------------------------------------------------- XRef

BaseInterface* XRefObject::GetInterface(Interface_ID id)
{
    if (id == IID_XREF_OBJECT)
        return static_cast<IXRefObject*>(this);
    return Object::GetInterface(id);
}

Object* XRefObject::GetSourceObject(bool resolveNested)
{
    // If this object refers to a second XRefObject that refers to a mesh, the plain call returns
    // the second and resolveNested returns the mesh. A nested reference without a source gives
    // null.
    Object* o = source;
    while (resolveNested && o) {
        auto* x = dynamic_cast<XRefObject*>(o);
        if (!x)
            break;
        o = x->source;
    }
    return o;
}

// ---------------------------------------------------------------- derived

void IDerivedObject::AddModifier(Modifier* mod, ModContext*, int before)
{
    // Out-of-range positions are pulled to the nearest end: with three modifiers, 99 appends and
    // -1 inserts at the front.
    before = std::clamp(before, 0, NumModifiers());
    modifiers_.insert(modifiers_.begin() + before, mod);
}

void IDerivedObject::DeleteModifier(int index)
{
    // Only takes the pointer out of the list; the modifier itself is not deleted. A bad index is
    // ignored.
    if (index >= 0 && index < NumModifiers())
        modifiers_.erase(modifiers_.begin() + index);
}

ObjectState IDerivedObject::Eval(TimeValue t, int /*modIndex*/)
{
    // With no referenced object the result is a default ObjectState, so callers should expect one
    // that holds no object.
    return obj_ ? obj_->Eval(t) : ObjectState();
}

IDerivedObject* CreateDerivedObject(Object* obj)
{
    auto* d = CurrentScene().create<IDerivedObject>();
    d->ReferenceObject(obj);
    return d;
}

// ---------------------------------------------------------------- skin

void* SkinModifier::GetInterface(ULONG id)
{
    // The cast matters because the result is a void pointer: it must address the ISkin part of
    // this object, which is what the caller will cast it back to.
    if (id == I_SKIN)
        return static_cast<ISkin*>(this);
    return Modifier::GetInterface(id);
}

void SkinModifier::AddBone(INode* node, const Matrix3& initTM)
{
    bones_.push_back({node, initTM});
    // The node index is either empty, meaning not built, or complete. A new bone is entered only
    // if that stays true; with earlier bones and an empty index, BoneIndex builds it later.
    // try_emplace keeps the first position of a node added twice.
    if (!boneIndices_.empty() || bones_.size() == 1)
        boneIndices_.try_emplace(node, int(bones_.size()) - 1);
}

void SkinModifier::ResizeBones(std::size_t count)
{
    bones_.resize(count);
    // Positions may have gone or new entries appeared, so the index is dropped and rebuilt at the
    // next lookup.
    boneIndices_.clear();
}

void SkinModifier::SetBoneNode(std::size_t i, INode* node)
{
    bones_.at(i).node = node;
    boneIndices_.clear();
}

int SkinModifier::BoneIndex(INode* node) const
{
    // Built on first use, running backwards so that the lowest position is written last and wins.
    // Bones A, B, A write A = 2, B = 1, A = 0, so A is found at 0, as AddBone would have it.
    if (boneIndices_.empty())
        for (std::size_t i = bones_.size(); i-- > 0;)
            boneIndices_[bones_[i].node] = int(i);
    const auto found = boneIndices_.find(node);
    return found != boneIndices_.end() ? found->second : -1;
}

int SkinModifier::GetBoneInitTM(INode* bone, Matrix3& tm, bool objOffset)
{
    const int i = bone != nullptr ? BoneIndex(bone) : -1;
    if (i < 0)
        return SKIN_INVALID_NODE_PTR;
    const Matrix3& initTM = bones_[std::size_t(i)].initTM;
    // The offset is on the left, so it applies before the initial transform, in the same order as
    // INode::GetObjectTM. On failure tm is left untouched.
    tm = objOffset ? bone->GetObjOffsetTM() * initTM : initTM;
    return SKIN_OK;
}

int SkinModifier::GetSkinInitTM(INode* node, Matrix3& tm, bool objOffset)
{
    if (!node || node != skinnedNode)
        return SKIN_INVALID_NODE_PTR;
    tm = objOffset ? node->GetObjOffsetTM() * skinInitTM : skinInitTM;
    return SKIN_OK;
}

INode* SkinModifier::GetBone(int i)
{
    return i >= 0 && i < GetNumBones() ? bones_[std::size_t(i)].node : nullptr;
}

ISkinContextData* SkinModifier::GetContextInterface(INode* node)
{
    return node && node == skinnedNode ? static_cast<ISkinContextData*>(this) : nullptr;
}

int SkinModifier::GetNumAssignedBones(int vertex)
{
    return vertex >= 0 && vertex < GetNumPoints() ? int(weights[std::size_t(vertex)].size()) : 0;
}

int SkinModifier::GetAssignedBone(int vertex, int influence)
{
    // A bad vertex has zero assigned bones, so this one test rejects bad vertices as well as bad
    // influences.
    if (influence < 0 || influence >= GetNumAssignedBones(vertex))
        return -1;
    return weights[std::size_t(vertex)][std::size_t(influence)].bone;
}

float SkinModifier::GetBoneWeight(int vertex, int influence)
{
    if (influence < 0 || influence >= GetNumAssignedBones(vertex))
        return 0.0f;
    return weights[std::size_t(vertex)][std::size_t(influence)].weight;
}

// ---------------------------------------------------------------- physique

namespace {

class RigidVertex : public IPhyRigidVertex {
public:
    explicit RigidVertex(INode* n) : node_(n) {}
    int GetVertexType() override { return RIGID_TYPE; }
    INode* GetNode() override { return node_; }

private:
    INode* node_;
};

class BlendedVertex : public IPhyBlendedRigidVertex {
public:
    explicit BlendedVertex(const PhysiqueModifier::Vertex& v) : v_(v) {}
    int GetVertexType() override { return RIGID_BLENDED_TYPE; }
    int GetNumberNodes() override { return int(v_.nodes.size()); }
    INode* GetNode(int i) override { return i >= 0 && i < GetNumberNodes() ? v_.nodes[std::size_t(i)] : nullptr; }
    // Checked against the weights and not the nodes, as the two lists can differ in length; a node
    // without a weight counts as 0.
    float GetWeight(int i) override { return i >= 0 && std::size_t(i) < v_.weights.size() ? v_.weights[std::size_t(i)] : 0.0f; }

private:
    // Refers to the modifier's own vertex instead of copying it, so the interface must be released
    // before the vertices are changed or destroyed.
    const PhysiqueModifier::Vertex& v_;
};

}  // namespace

void* PhysiqueModifier::GetInterface(ULONG id)
{
    if (id == I_PHYINTERFACE)
        return static_cast<IPhysiqueExport*>(this);
    return Modifier::GetInterface(id);
}

IPhyContextExport* PhysiqueModifier::GetContextInterface(INode* node)
{
    return node && node == skinnedNode ? static_cast<IPhyContextExport*>(this) : nullptr;
}

int PhysiqueModifier::GetInitNodeTM(INode* node, Matrix3& tm)
{
    auto it = initTMs.find(node);
    // A node without a stored transform is reported by the return code and tm keeps its old value.
    if (it == initTMs.end())
        return NODE_NOT_FOUND;
    tm = it->second;
    return MATRIX_RETURNED;
}

// Makes a new object on each call, which the caller gives back through ReleaseVertexInterface. A
// single node without weights or with weight 1 is rigid; a single node of weight 0.5 is blended. A
// bad index or a vertex without nodes gives null, so the result needs a check.
IPhyVertexExport* PhysiqueModifier::GetVertexInterface(int i)
{
    if (i < 0 || i >= GetNumberVertices())
        return nullptr;
    const Vertex& v = vertices[std::size_t(i)];
    // A vertex with one full influence is rigid; the rest are blended.
    if (v.nodes.size() == 1 && (v.weights.empty() || v.weights[0] == 1.0f))
        return new RigidVertex(v.nodes[0]);
    if (v.nodes.empty())
        return nullptr;
    return new BlendedVertex(v);
}

void PhysiqueModifier::ReleaseVertexInterface(IPhyVertexExport* v)
{
    delete v;
}

// ---------------------------------------------------------------- morpher

Animatable* MorphR3::SubAnim(int i)
{
    // Sub-animation i is the parameter block of channel i, and SubAnimName uses the same
    // numbering, so names and blocks match. Out of range gives null here and an empty name there.
    return i >= 0 && i < NumSubs() ? chanBank[std::size_t(i)].cblock : nullptr;
}

MSTR MorphR3::SubAnimName(int i)
{
    return i >= 0 && i < NumSubs() ? chanBank[std::size_t(i)].mName : MSTR();
}
