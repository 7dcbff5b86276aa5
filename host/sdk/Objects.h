// Scene objects: meshes, polygon meshes, shapes, primitives, cameras,
// lights, helpers, XRef objects, derived objects and modifiers (Skin,
// Physique, Morpher).
#pragma once

#include "host/sdk/Animatable.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class Object;
class INode;
class Texmap;
class Mtl;

// The result of evaluating an object.
class ObjectState {
public:
    ObjectState() = default;
    explicit ObjectState(Object* o) : obj(o) {}
    Object* obj = nullptr;
};

// Base of every scene object.
class Object : public ReferenceTarget {
public:
    virtual ObjectState Eval(TimeValue /*t*/) { return ObjectState(this); }
    virtual int CanConvertToType(Class_ID obtype) { return obtype == ClassID() ? 1 : 0; }
    // The object itself when it already is of that type, otherwise a new
    // object the caller frees (DeleteThis) when it differs from this one.
    virtual Object* ConvertToType(TimeValue /*t*/, Class_ID obtype) { return obtype == ClassID() ? this : nullptr; }
    // The legacy (index-based) block, as the host's parameter array:
    // primitives, standard lights and cameras.
    IParamArray* GetParamBlock() { return pblock; }
    // ParamID-based blocks by number.
    int NumParamBlocks() { return pblock2 ? 1 : 0; }
    IParamBlock2* GetParamBlock(int i) { return i == 0 ? pblock2 : nullptr; }
    virtual BOOL IsShapeObject() { return 0; }
    // Below any derived objects.
    Object* FindBaseObject();
    int NumSubs() override { return (pblock ? 1 : 0) + (pblock2 ? 1 : 0); }
    Animatable* SubAnim(int i) override;

    // The object's parameter blocks (owned by the scene); null when none.
    IParamBlock* pblock = nullptr;
    IParamBlock2* pblock2 = nullptr;
};

class GeomObject : public Object {
public:
    SClass_ID SuperClassID() override { return GEOMOBJECT_CLASS_ID; }
};

// ------------------------------------------------------------ triangle mesh

using MtlID = unsigned short;
using UVVert = Point3;

// Edge visibility flags of a face.
constexpr DWORD EDGE_A = 1 << 0;
constexpr DWORD EDGE_B = 1 << 1;
constexpr DWORD EDGE_C = 1 << 2;
constexpr DWORD FACE_MATID_SHIFT = 16;
constexpr DWORD FACE_MATID_MASK = 0xFFFF;

class Face {
public:
    DWORD v[3] = {0, 0, 0};
    DWORD smGroup = 0;
    // Edge visibility in the low bits, material id in the high 16 bits.
    DWORD flags = 0;
    MtlID getMatID() const { return MtlID((flags >> FACE_MATID_SHIFT) & FACE_MATID_MASK); }
    void setMatID(MtlID id) { flags = (flags & 0xFFFF) | (DWORD(id) << FACE_MATID_SHIFT); }
    void setVerts(int a, int b, int c) { v[0] = DWORD(a); v[1] = DWORD(b); v[2] = DWORD(c); }
    void setSmGroup(DWORD g) { smGroup = g; }
    void setEdgeVisFlags(int a, int b, int c)
    {
        flags = (flags & ~DWORD(7)) | (a ? EDGE_A : 0) | (b ? EDGE_B : 0) | (c ? EDGE_C : 0);
    }
    DWORD getVert(int i) const { return v[i]; }
};

class TVFace {
public:
    DWORD t[3] = {0, 0, 0};
    void setTVerts(int a, int b, int c) { t[0] = DWORD(a); t[1] = DWORD(b); t[2] = DWORD(c); }
    DWORD getTVert(int i) const { return t[i]; }
};

// One map channel of a mesh.
class MeshMap {
public:
    bool supported = false;
    std::vector<UVVert> tv;
    std::vector<TVFace> tf;
    int getNumVerts() const { return int(tv.size()); }
    int getNumFaces() const { return int(tf.size()); }
    void setNumVerts(int n) { tv.resize(n < 0 ? 0 : std::size_t(n)); }
    void setNumFaces(int n, BOOL /*keep*/ = 0, int /*oldCt*/ = 0) { tf.resize(n < 0 ? 0 : std::size_t(n)); }
};

// Channels -2 (alpha) and -1 (illumination) come before the vertex colours
// (0) and the texture channels (1..99).
constexpr int NUM_HIDDENMAPS = 2;
constexpr int MAX_MESHMAPS = 100;
constexpr int MAP_SHADING = -1;
constexpr int MAP_ALPHA = -2;

class Mesh;

// Normals of one face corner set.
class MeshNormalFace {
public:
    int GetNormalID(int corner) const { return id[corner]; }
    void SetNormalID(int corner, int n) { id[corner] = n; }
    bool GetSpecified(int corner) const { return (specified >> corner) & 1; }
    void SetSpecified(int corner, bool on = true)
    {
        specified = on ? (specified | (1 << corner)) : (specified & ~(1 << corner));
    }
    int id[3] = {-1, -1, -1};
    int specified = 0;
};

constexpr DWORD MESH_NORMAL_NORMALS_BUILT = 1;
constexpr DWORD MESH_NORMAL_NORMALS_COMPUTED = 2;

// Explicit (specified) normals of a triangle mesh.
class MeshNormalSpec {
public:
    void SetParent(Mesh* m) { parent_ = m; }
    // Builds the normals that are missing: corners that share a vertex and
    // a smoothing group share one averaged normal; other corners get the
    // face normal. Specified normals are kept.
    void CheckNormals();
    void ClearNormals();
    int GetNumNormals() const { return int(normals_.size()); }
    void SetNumNormals(int n) { normals_.resize(n < 0 ? 0 : std::size_t(n)); }
    Point3& Normal(int i) { return normals_.at(std::size_t(i)); }
    Point3* GetNormalArray() { return normals_.data(); }
    int GetNumFaces() const { return int(faces_.size()); }
    void SetNumFaces(int n) { faces_.resize(n < 0 ? 0 : std::size_t(n)); }
    MeshNormalFace& Face(int i) { return faces_.at(std::size_t(i)); }
    int GetNormalIndex(int face, int corner) { return faces_.at(std::size_t(face)).id[corner]; }
    Point3& GetNormal(int face, int corner) { return Normal(GetNormalIndex(face, corner)); }
    void SetNormalExplicit(int i, bool on = true);
    bool GetNormalExplicit(int i) const;
    DWORD GetFlag(DWORD f) const { return flags_ & f; }
    void SetFlag(DWORD f, bool on = true) { flags_ = on ? (flags_ | f) : (flags_ & ~f); }

private:
    Mesh* parent_ = nullptr;
    std::vector<Point3> normals_;
    std::vector<bool> explicit_;
    std::vector<MeshNormalFace> faces_;
    DWORD flags_ = 0;
};

// The host's triangle mesh.
class Mesh {
public:
    Mesh();
    Mesh(const Mesh& o);
    Mesh& operator=(const Mesh& o);
    ~Mesh();

    std::vector<Point3> verts;
    std::vector<Face> faces;

    int getNumVerts() const { return int(verts.size()); }
    int getNumFaces() const { return int(faces.size()); }
    BOOL setNumVerts(int n, BOOL keep = 0, BOOL synchronize = 0);
    BOOL setNumFaces(int n, BOOL keep = 0, BOOL synchronize = 0);
    Point3& getVert(int i) { return verts.at(std::size_t(i)); }
    void setVert(int i, const Point3& p) { verts.at(std::size_t(i)) = p; }

    // Map channels -2..99.
    int getNumMaps() const { return int(maps_.size()) - NUM_HIDDENMAPS; }
    void setNumMaps(int n, BOOL keep = 0);
    BOOL mapSupport(int c) const;
    void setMapSupport(int c, BOOL support = 1);
    MeshMap& Map(int c);
    int getNumMapVerts(int c) { return Map(c).getNumVerts(); }
    UVVert* mapVerts(int c) { return Map(c).tv.data(); }
    TVFace* mapFaces(int c) { return Map(c).tf.data(); }

    MeshNormalSpec* GetSpecifiedNormals() { return normals_.get(); }
    void SpecifyNormals();
    void ClearSpecifiedNormals() { normals_.reset(); }

    void InvalidateGeomCache() {}
    void InvalidateTopologyCache() {}
    // Face normal (not normalised: its length is twice the area).
    Point3 FaceNormal(int f) const;

private:
    std::vector<MeshMap> maps_;
    std::unique_ptr<MeshNormalSpec> normals_;
};

class TriObject : public GeomObject {
public:
    Class_ID ClassID() override { return TRIOBJ_CLASS_ID; }
    MSTR ClassName() override { return u"Editable Mesh"; }
    int CanConvertToType(Class_ID obtype) override;
    Object* ConvertToType(TimeValue t, Class_ID obtype) override;
    Mesh& GetMesh() { return mesh; }
    Mesh mesh;
};
TriObject* CreateNewTriObject();

// ------------------------------------------------------------ polygon mesh

constexpr DWORD MN_DEAD = 1;

class MNVert {
public:
    Point3 p;
};

class MNFace {
public:
    int deg = 0;
    std::vector<int> vtx;
    MtlID material = 0;
    DWORD smGroup = 0;
    void MakePoly(int degree, const int* v);
    void SetDeg(int d) { deg = d; vtx.resize(std::size_t(d < 0 ? 0 : d)); }
    MtlID GetMatID() const { return material; }
    void SetMatID(MtlID m) { material = m; }
};

class MNMapFace {
public:
    int deg = 0;
    std::vector<int> tv;
    void MakePoly(int degree, const int* v);
    void SetSize(int d) { deg = d; tv.resize(std::size_t(d < 0 ? 0 : d)); }
};

class MNMap {
public:
    DWORD flags = 0;
    std::vector<UVVert> v;
    std::vector<MNMapFace> f;
    int VNum() const { return int(v.size()); }
    int FNum() const { return int(f.size()); }
    int numv() const { return VNum(); }
    int numf() const { return FNum(); }
    UVVert& V(int i) { return v.at(std::size_t(i)); }
    MNMapFace* F(int i) { return &f.at(std::size_t(i)); }
    void setNumVerts(int n) { v.resize(std::size_t(n < 0 ? 0 : n)); }
    void setNumFaces(int n) { f.resize(std::size_t(n < 0 ? 0 : n)); }
    bool GetFlag(DWORD fl) const { return (flags & fl) != 0; }
    void SetFlag(DWORD fl, bool on = true) { flags = on ? (flags | fl) : (flags & ~fl); }
};

class MNMesh;

class MNNormalFace {
public:
    int deg = 0;
    std::vector<int> id;
    std::vector<bool> specified;
    void SetDegree(int d)
    {
        deg = d;
        id.assign(std::size_t(d < 0 ? 0 : d), -1);
        specified.assign(std::size_t(d < 0 ? 0 : d), false);
    }
    int GetDegree() const { return deg; }
    int GetNormalID(int corner) const { return id.at(std::size_t(corner)); }
    void SetNormalID(int corner, int n) { id.at(std::size_t(corner)) = n; }
    void SetSpecified(int corner, bool on = true) { specified.at(std::size_t(corner)) = on; }
};

// Explicit normals of a polygon mesh.
class MNNormalSpec {
public:
    void SetParent(MNMesh* m) { parent_ = m; }
    // As MeshNormalSpec::CheckNormals, per polygon corner.
    void CheckNormals();
    void ClearNormals();
    int GetNumNormals() const { return int(normals_.size()); }
    void SetNumNormals(int n) { normals_.resize(std::size_t(n < 0 ? 0 : n)); }
    Point3& Normal(int i) { return normals_.at(std::size_t(i)); }
    int GetNumFaces() const { return int(faces_.size()); }
    void SetNumFaces(int n) { faces_.resize(std::size_t(n < 0 ? 0 : n)); }
    MNNormalFace& Face(int i) { return faces_.at(std::size_t(i)); }
    int GetNormalIndex(int face, int corner) { return faces_.at(std::size_t(face)).GetNormalID(corner); }
    DWORD GetFlag(DWORD f) const { return flags_ & f; }
    void SetFlag(DWORD f, bool on = true) { flags_ = on ? (flags_ | f) : (flags_ & ~f); }

private:
    MNMesh* parent_ = nullptr;
    std::vector<Point3> normals_;
    std::vector<MNNormalFace> faces_;
    DWORD flags_ = 0;
};

// The host's polygon mesh.
class MNMesh {
public:
    MNMesh();
    MNMesh(const MNMesh& o);
    MNMesh& operator=(const MNMesh& o);
    ~MNMesh();

    std::vector<MNVert> v;
    std::vector<MNFace> f;
    int numv() const { return int(v.size()); }
    int numf() const { return int(f.size()); }
    int VNum() const { return numv(); }
    int FNum() const { return numf(); }
    MNVert* V(int i) { return &v.at(std::size_t(i)); }
    Point3& P(int i) { return v.at(std::size_t(i)).p; }
    MNFace* F(int i) { return &f.at(std::size_t(i)); }
    void setNumVerts(int n) { v.resize(std::size_t(n < 0 ? 0 : n)); }
    void setNumFaces(int n) { f.resize(std::size_t(n < 0 ? 0 : n)); }

    // Number of map channels from 0 (channels -2 and -1 always exist).
    int MNum() const { return int(maps_.size()) - NUM_HIDDENMAPS; }
    int numm() const { return MNum(); }
    void SetMapNum(int n);
    void InitMap(int c);
    // Map channel c (-2 .. MNum()-1); null outside that range.
    MNMap* M(int c);

    MNNormalSpec* GetSpecifiedNormals() { return normals_.get(); }
    void SpecifyNormals();
    void ClearSpecifiedNormals() { normals_.reset(); }
    void SetDisplayVertexColors(int /*chan*/) {}
    void InvalidateGeomCache() {}
    Point3 FaceNormal(int face) const;

private:
    std::vector<MNMap> maps_;
    std::unique_ptr<MNNormalSpec> normals_;
};

class PolyObject : public GeomObject {
public:
    Class_ID ClassID() override { return EPOLYOBJ_CLASS_ID; }
    MSTR ClassName() override { return u"Editable Poly"; }
    int CanConvertToType(Class_ID obtype) override;
    Object* ConvertToType(TimeValue t, Class_ID obtype) override;
    MNMesh& GetMesh() { return mm; }
    MNMesh mm;
};
PolyObject* CreateEditablePolyObject();

// Conversions between the two mesh forms: one polygon per triangle, and
// polygons fanned into triangles from their first corner.
void MeshToMNMesh(const Mesh& in, MNMesh& out);
void MNMeshToMesh(MNMesh& in, Mesh& out);

// ------------------------------------------------------------ primitives

// A parametric primitive: its creation parameters and the mesh they give.
class ParametricObject : public GeomObject {
public:
    ParametricObject(Class_ID cid, MSTR name) : cid_(cid), name_(std::move(name)) {}
    Class_ID ClassID() override { return cid_; }
    MSTR ClassName() override { return name_; }
    int CanConvertToType(Class_ID obtype) override;
    Object* ConvertToType(TimeValue t, Class_ID obtype) override;
    // The mesh the parameters give (built when the object is made).
    Mesh mesh;

private:
    Class_ID cid_;
    MSTR name_;
};

// ------------------------------------------------------------ shapes

constexpr int KTYPE_AUTO = 0;
constexpr int KTYPE_CORNER = 1;
constexpr int KTYPE_BEZIER = 2;
constexpr int KTYPE_BEZIER_CORNER = 3;

class SplineKnot {
public:
    SplineKnot() = default;
    SplineKnot(int type, int /*ltype*/, const Point3& p, const Point3& in, const Point3& out)
        : ktype(type), point(p), inVec(in), outVec(out)
    {
    }
    int Ktype() const { return ktype; }
    Point3 Knot() const { return point; }
    Point3 InVec() const { return inVec; }
    Point3 OutVec() const { return outVec; }
    int ktype = KTYPE_CORNER;
    Point3 point, inVec, outVec;
};

class Spline3D {
public:
    int KnotCount() const { return int(knots.size()); }
    SplineKnot GetKnot(int i) const { return knots.at(std::size_t(i)); }
    void AddKnot(const SplineKnot& k) { knots.push_back(k); }
    int Closed() const { return closed ? 1 : 0; }
    void SetClosed(int c = 1) { closed = c != 0; }
    Point3 GetKnotPoint(int i) const { return knots.at(std::size_t(i)).point; }
    Point3 GetInVec(int i) const { return knots.at(std::size_t(i)).inVec; }
    Point3 GetOutVec(int i) const { return knots.at(std::size_t(i)).outVec; }
    std::vector<SplineKnot> knots;
    bool closed = false;
};

class BezierShape {
public:
    int SplineCount() const { return int(splines.size()); }
    Spline3D* GetSpline(int i) { return &splines.at(std::size_t(i)); }
    Spline3D* NewSpline() { splines.emplace_back(); return &splines.back(); }
    std::vector<Spline3D> splines;
    // Flat access as the host's shape keeps it.
    int splineCount() const { return SplineCount(); }
};

class ShapeObject : public GeomObject {
public:
    SClass_ID SuperClassID() override { return SHAPE_CLASS_ID; }
    BOOL IsShapeObject() override { return 1; }
    virtual int NumberOfCurves() = 0;
    virtual BOOL CurveClosed(TimeValue t, int curve) = 0;
    virtual BOOL CanMakeBezier() { return 0; }
    virtual void MakeBezier(TimeValue /*t*/, BezierShape& /*shape*/) {}
};

// An editable spline (or a line) made of Bezier splines.
class SplineShape : public ShapeObject {
public:
    explicit SplineShape(Class_ID cid = SPLINESHAPE_CLASS_ID) : cid_(cid) {}
    Class_ID ClassID() override { return cid_; }
    MSTR ClassName() override { return u"Editable Spline"; }
    int NumberOfCurves() override { return shape.SplineCount(); }
    BOOL CurveClosed(TimeValue t, int curve) override;
    BOOL CanMakeBezier() override { return 1; }
    void MakeBezier(TimeValue t, BezierShape& out) override { out = shape; }
    // Closed splines become polygons of their knots; open ones give nothing.
    int CanConvertToType(Class_ID obtype) override;
    Object* ConvertToType(TimeValue t, Class_ID obtype) override;
    BezierShape shape;

private:
    Class_ID cid_;
};

// ------------------------------------------------------------ cameras

constexpr int FOV_W = 0;
constexpr int FOV_H = 1;
constexpr int FOV_D = 2;
constexpr int CAM_HITHER_CLIP = 0;
constexpr int CAM_YON_CLIP = 1;

class IMultiPassCameraEffect : public ReferenceTarget {
public:
    explicit IMultiPassCameraEffect(Class_ID cid) : cid_(cid) {}
    Class_ID ClassID() override { return cid_; }
    int NumParamBlocks() { return pblock ? 1 : 0; }
    IParamBlock2* GetParamBlock(int i) { return i == 0 ? pblock : nullptr; }
    IParamBlock2* pblock = nullptr;

private:
    Class_ID cid_;
};

class CameraObject : public Object {
public:
    SClass_ID SuperClassID() override { return CAMERA_CLASS_ID; }
};

// The host's standard cameras (free and target). Index-based block 0:
// 0 field of view (radians), 1 target distance, 2 near clip, 3 far clip,
// 4 near environment range, 5 far environment range.
class GenCamera : public CameraObject {
public:
    explicit GenCamera(Class_ID cid = SIMPLE_CAM_CLASS_ID) : cid_(cid) {}
    Class_ID ClassID() override { return cid_; }
    MSTR ClassName() override { return cid_ == LOOKAT_CAM_CLASS_ID ? u"Target Camera" : u"Free Camera"; }
    BOOL IsOrtho() { return ortho; }
    void SetOrtho(BOOL b) { ortho = b; }
    float GetFOV(TimeValue t, Interval& valid);
    float GetFOV(TimeValue t) { Interval v = FOREVER; return GetFOV(t, v); }
    void SetFOV(TimeValue t, float f);
    int GetFOVType() { return fovType; }
    void SetFOVType(int type) { fovType = type; }
    float GetTDist(TimeValue t, Interval& valid);
    float GetTDist(TimeValue t) { Interval v = FOREVER; return GetTDist(t, v); }
    void SetTDist(TimeValue t, float f);
    float GetClipDist(TimeValue t, int which, Interval& valid);
    float GetClipDist(TimeValue t, int which) { Interval v = FOREVER; return GetClipDist(t, which, v); }
    void SetClipDist(TimeValue t, int which, float f);
    int GetManualClip() { return manualClip; }
    void SetManualClip(int on) { manualClip = on; }
    float GetEnvRange(TimeValue t, int which);
    BOOL GetMultiPassEffectEnabled(TimeValue /*t*/, Interval& /*valid*/) { return multiPassEnabled; }
    IMultiPassCameraEffect* GetIMultiPassCameraEffect() { return effect; }
    void Enable(int on) { enabled = on; }

    BOOL ortho = 0;
    int fovType = FOV_W;
    int manualClip = 0;
    BOOL multiPassEnabled = 0;
    IMultiPassCameraEffect* effect = nullptr;
    int enabled = 1;

private:
    Class_ID cid_;
};

// ------------------------------------------------------------ lights

constexpr int DECAY_NONE = 0;
constexpr int DECAY_INV = 1;
constexpr int DECAY_INVSQ = 2;
constexpr int ATTEN1_START = 0;
constexpr int ATTEN1_END = 1;
constexpr int ATTEN_START = 2;
constexpr int ATTEN_END = 3;
constexpr int NT_INCLUDE = 1;
constexpr int NT_AFFECTILLUM = 2;
constexpr int NT_AFFECTSHADOWCAST = 4;

// Include or exclude list of a light.
class ExclList {
public:
    int Count() const { return int(nodes.size()); }
    INode* operator[](int i) const { return nodes.at(std::size_t(i)); }
    BOOL TestFlag(ULONG f) const { return (flags & f) != 0; }
    void SetFlag(ULONG f, BOOL on = 1) { flags = on ? (flags | f) : (flags & ~f); }
    std::vector<INode*> nodes;
    ULONG flags = 0;
};

// A light's shadow generator.
class ShadowType : public ReferenceTarget {
public:
    int GetMapSize(TimeValue /*t*/) { return mapSize; }
    int mapSize = 512;
};

class LightObject : public Object {
public:
    SClass_ID SuperClassID() override { return LIGHT_CLASS_ID; }
    virtual Point3 GetRGBColor(TimeValue t, Interval& valid);
    Point3 GetRGBColor(TimeValue t) { Interval v = FOREVER; return GetRGBColor(t, v); }
    virtual void SetRGBColor(TimeValue t, const Point3& rgb);
    virtual int GetUseLight() { return useLight; }
    virtual void SetUseLight(int on) { useLight = on; }
    int useLight = 1;

protected:
    Point3 color_{1.0f, 1.0f, 1.0f};
};

// The host's standard lights (omni, spot, directional). Index-based block
// 0: 0 colour, 1 intensity, 2 contrast, 3 diffuse soften, 4 hotspot, 5
// falloff, 6 aspect, 7 attenuation start, 8 spot decay, ... 11 omni decay,
// 14 shadow-projection switch (the module reads 0, 8, 11 and 14).
class GenLight : public LightObject {
public:
    explicit GenLight(Class_ID cid = OMNI_LIGHT_CLASS_ID) : cid_(cid) {}
    Class_ID ClassID() override { return cid_; }
    MSTR ClassName() override;
    using LightObject::GetRGBColor;
    Point3 GetRGBColor(TimeValue t, Interval& valid) override;
    void SetRGBColor(TimeValue t, const Point3& rgb) override;

    BOOL GetOvershoot() { return overshoot; }
    BOOL GetAffectSpecular() { return affectSpecular; }
    BOOL GetAffectDiffuse() { return affectDiffuse; }
    int GetDecayType() { return decayType; }
    float GetIntensity(TimeValue t, Interval& valid);
    float GetIntensity(TimeValue t) { Interval v = FOREVER; return GetIntensity(t, v); }
    // From the block at t (7/9 near start/end, 10/12 far start/end, 13 the
    // decay radius) when it holds them, so animated ranges give their value
    // at t; otherwise the fields.
    float GetDecayRadius(TimeValue t);
    BOOL GetUseAttenNear() { return useAttenNear; }
    BOOL GetUseAtten() { return useAttenFar; }
    float GetAtten(TimeValue t, int which);
    float GetHotspot(TimeValue t, Interval& valid);
    float GetHotspot(TimeValue t) { Interval v = FOREVER; return GetHotspot(t, v); }
    float GetFallsize(TimeValue t, Interval& valid);
    float GetFallsize(TimeValue t) { Interval v = FOREVER; return GetFallsize(t, v); }
    float GetTDist(TimeValue /*t*/) { return targetDistance; }
    int GetSpotShape() { return spotShape; }
    // What an importer sets (hotspot, falloff and decay in the block too).
    void SetTDist(TimeValue /*t*/, float d) { targetDistance = d; }
    void SetOvershoot(int on) { overshoot = on; }
    void SetDecayType(BOOL type);
    void SetSpotShape(int shape) { spotShape = shape; }
    void SetHotspot(TimeValue t, float f);
    void SetFallsize(TimeValue t, float f);
    void Enable(int on) { enabled = on; }
    int enabled = 1;
    BOOL GetProjector() { return projector; }
    Texmap* GetProjMap() { return projMap; }
    int GetShadow() { return castShadows; }
    int GetShadowType() { return shadowType; }
    ShadowType* GetShadowGenerator() { return shadowGenerator; }
    ExclList* GetExclList() { return &exclusion; }
    Texmap* GetShadowProjMap() { return shadowProjMap; }
    Point3 GetShadColor(TimeValue /*t*/) { return shadowColor; }
    float GetShadMult(TimeValue /*t*/) { return shadowDensity; }
    BOOL GetLightAffectsShadow() { return lightAffectsShadow; }

    BOOL overshoot = 0;
    BOOL affectSpecular = 1;
    BOOL affectDiffuse = 1;
    int decayType = DECAY_NONE;
    float decayRadius = 40.0f;
    BOOL useAttenNear = 0;
    BOOL useAttenFar = 0;
    float atten[4] = {0.0f, 40.0f, 80.0f, 200.0f};
    float targetDistance = 240.0f;
    int spotShape = 0;
    BOOL projector = 0;
    Texmap* projMap = nullptr;
    int castShadows = 0;
    int shadowType = 0;
    ShadowType* shadowGenerator = nullptr;
    ExclList exclusion;
    Texmap* shadowProjMap = nullptr;
    Point3 shadowColor{0.0f, 0.0f, 0.0f};
    float shadowDensity = 1.0f;
    BOOL lightAffectsShadow = 0;

private:
    Class_ID cid_;
};

// The skylight: ParamID-based block 0 (colour 0, colour map amount 1,
// colour map 2, colour map on 3, rays per sample 4, mode 7, multiplier
// 10, ray bias 11, cast shadows 12, intensity on 13).
class SkyLight : public LightObject {
public:
    Class_ID ClassID() override { return SKY_LIGHT_CLASS_ID; }
    MSTR ClassName() override { return u"Skylight"; }
    using LightObject::GetRGBColor;
    Point3 GetRGBColor(TimeValue t, Interval& valid) override;
};

// ------------------------------------------------------------ helpers

class HelperObject : public Object {
public:
    explicit HelperObject(Class_ID cid = DUMMY_CLASS_ID) : cid_(cid) {}
    SClass_ID SuperClassID() override { return HELPER_CLASS_ID; }
    Class_ID ClassID() override { return cid_; }
    MSTR ClassName() override { return cid_ == DUMMY_CLASS_ID ? u"Dummy" : u"Helper"; }

private:
    Class_ID cid_;
};

// An object of any other class and super class (one the stand-in does not
// build, or of a super class the host has no objects of here); it has no
// geometry and converts to nothing.
class GenericObject : public Object {
public:
    GenericObject(SClass_ID sid, Class_ID cid) : sid_(sid), cid_(cid) {}
    SClass_ID SuperClassID() override { return sid_; }
    Class_ID ClassID() override { return cid_; }
    MSTR ClassName() override { return u"Object"; }

private:
    SClass_ID sid_;
    Class_ID cid_;
};

// The host's bone object (a geometric object of its own class).
class BoneObject : public GeomObject {
public:
    Class_ID ClassID() override { return BONE_OBJ_CLASSID; }
    MSTR ClassName() override { return u"Bone"; }
};

// ------------------------------------------------------------ XRef object

class IXRefObject : public BaseInterface {
public:
    Interface_ID GetID() override { return IID_XREF_OBJECT; }
    // The referenced object; with `resolveNested` XRefs inside are followed.
    virtual Object* GetSourceObject(bool resolveNested = false) = 0;
    // Whether the source lives in world space (answer unused).
    virtual bool IsWorldSpaceObject(INode*& worldSpaceNode) = 0;
};

// An object taken from another scene file.
class XRefObject : public Object, public IXRefObject {
public:
    Class_ID ClassID() override { return XREFOBJ_CLASS_ID; }
    SClass_ID SuperClassID() override { return source ? source->SuperClassID() : GEOMOBJECT_CLASS_ID; }
    BaseInterface* GetInterface(Interface_ID id) override;
    void* GetInterface(ULONG id) override { return Object::GetInterface(id); }
    Object* GetSourceObject(bool resolveNested = false) override;
    bool IsWorldSpaceObject(INode*& worldSpaceNode) override
    {
        worldSpaceNode = nullptr;
        return false;
    }
    Object* source = nullptr;
    MSTR fileName;
};

// ------------------------------------------------------------ modifiers

class ModContext;

class Modifier : public ReferenceTarget {
public:
    SClass_ID SuperClassID() override { return OSM_CLASS_ID; }
    virtual BOOL IsEnabled() { return enabled; }
    // ParamID-based blocks by number; null when none.
    virtual IParamBlock2* GetParamBlock(int /*i*/) { return nullptr; }
    BOOL enabled = 1;
};

// The modifier stack on an object. Modifier 0 is the top (applied last).
class IDerivedObject : public Object {
public:
    Class_ID ClassID() override { return Class_ID(0xe2ac3f05, 0); }
    SClass_ID SuperClassID() override { return sid_; }
    // The older derived object (3) and that of world-space modifiers (4)
    // report their own super classes; 2 by default.
    void SetSuperClassID(SClass_ID sid) { sid_ = sid; }
    MSTR ClassName() override { return u"Derived Object"; }
    int NumModifiers() { return int(modifiers_.size()); }
    Modifier* GetModifier(int i) { return i >= 0 && i < NumModifiers() ? modifiers_[std::size_t(i)] : nullptr; }
    Object* GetObjRef() { return obj_; }
    void ReferenceObject(Object* o) { obj_ = o; }
    // Inserts at `before` (0: on top).
    void AddModifier(Modifier* mod, ModContext* mc = nullptr, int before = 0);
    void DeleteModifier(int index);
    // The object with the modifiers from index `modIndex` down applied. The
    // stand-in's modifiers do not deform: the state is the base object's.
    ObjectState Eval(TimeValue t, int modIndex);
    ObjectState Eval(TimeValue t) override { return Eval(t, 0); }
    int CanConvertToType(Class_ID obtype) override { return obj_ ? obj_->CanConvertToType(obtype) : 0; }
    Object* ConvertToType(TimeValue t, Class_ID obtype) override
    {
        return obj_ ? obj_->ConvertToType(t, obtype) : nullptr;
    }

private:
    SClass_ID sid_ = GEN_DERIVOB_CLASS_ID;
    Object* obj_ = nullptr;
    std::vector<Modifier*> modifiers_;
};
IDerivedObject* CreateDerivedObject(Object* obj = nullptr);

// Skin: return values of the init-transform queries.
constexpr int SKIN_INVALID_NODE_PTR = 0;
constexpr int SKIN_OK = 1;

class ISkinContextData {
public:
    virtual ~ISkinContextData() = default;
    virtual int GetNumPoints() = 0;
    virtual int GetNumAssignedBones(int vertex) = 0;
    virtual int GetAssignedBone(int vertex, int influence) = 0;
    virtual float GetBoneWeight(int vertex, int influence) = 0;
};

class ISkin {
public:
    virtual ~ISkin() = default;
    virtual int GetBoneInitTM(INode* bone, Matrix3& tm, bool objOffset = false) = 0;
    virtual int GetSkinInitTM(INode* node, Matrix3& tm, bool objOffset = false) = 0;
    virtual int GetNumBones() = 0;
    virtual INode* GetBone(int i) = 0;
    virtual ISkinContextData* GetContextInterface(INode* node) = 0;
};

// The Skin modifier with its bones, bind transforms and weights.
class SkinModifier : public Modifier, public ISkin, public ISkinContextData {
public:
    Class_ID ClassID() override { return SKIN_CLASSID; }
    MSTR ClassName() override { return u"Skin"; }
    void* GetInterface(ULONG id) override;
    BaseInterface* GetInterface(Interface_ID id) override { return Modifier::GetInterface(id); }

    int GetBoneInitTM(INode* bone, Matrix3& tm, bool objOffset = false) override;
    int GetSkinInitTM(INode* node, Matrix3& tm, bool objOffset = false) override;
    int GetNumBones() override { return int(bones_.size()); }
    INode* GetBone(int i) override;
    ISkinContextData* GetContextInterface(INode* node) override;
    int GetNumPoints() override { return int(weights.size()); }
    int GetNumAssignedBones(int vertex) override;
    int GetAssignedBone(int vertex, int influence) override;
    float GetBoneWeight(int vertex, int influence) override;

    struct Bone {
        INode* node = nullptr;
        Matrix3 initTM;
    };
    struct Influence {
        int bone = 0;
        float weight = 0;
    };
    // The bones in order; each node's first place in them is kept with them, so that a bone
    // is found in one look-up however many there are.
    const std::vector<Bone>& Bones() const { return bones_; }
    void AddBone(INode* node, const Matrix3& initTM);
    // Bones without node yet (a scene file names their nodes after).
    void ResizeBones(std::size_t count);
    void SetBoneNode(std::size_t i, INode* node);
    void SetBoneInitTM(std::size_t i, const Matrix3& initTM) { bones_.at(i).initTM = initTM; }
    // The first place of the node in the bones; -1 when it is none of them.
    int BoneIndex(INode* node) const;

    std::vector<std::vector<Influence>> weights;
    // The skinned node and its transform at bind time (without the object
    // offset; with it, the offset is applied first).
    INode* skinnedNode = nullptr;
    Matrix3 skinInitTM;

private:
    std::vector<Bone> bones_;
    // Empty while the nodes of the bones have changed since it was made.
    mutable std::unordered_map<INode*, int> boneIndices_;
};

// Physique's export interfaces.
constexpr int RIGID_TYPE = 1;
constexpr int DEFORMABLE_TYPE = 2;
constexpr int BLENDED_TYPE = 4;
constexpr int RIGID_BLENDED_TYPE = RIGID_TYPE | BLENDED_TYPE;
constexpr int MATRIX_RETURNED = 0;
constexpr int NODE_NOT_FOUND = 1;

class IPhyVertexExport {
public:
    virtual ~IPhyVertexExport() = default;
    virtual int GetVertexType() = 0;
};
class IPhyRigidVertex : public IPhyVertexExport {
public:
    virtual INode* GetNode() = 0;
};
class IPhyBlendedRigidVertex : public IPhyVertexExport {
public:
    virtual int GetNumberNodes() = 0;
    virtual INode* GetNode(int i) = 0;
    virtual float GetWeight(int i) = 0;
};

class IPhyContextExport {
public:
    virtual ~IPhyContextExport() = default;
    virtual int GetNumberVertices() = 0;
    virtual IPhyVertexExport* GetVertexInterface(int i) = 0;
    virtual void ReleaseVertexInterface(IPhyVertexExport* v) = 0;
    virtual void ConvertToRigid(BOOL on = 1) = 0;
    virtual void AllowBlending(BOOL on = 1) = 0;
};

class IPhysiqueExport {
public:
    virtual ~IPhysiqueExport() = default;
    virtual IPhyContextExport* GetContextInterface(INode* node) = 0;
    virtual void ReleaseContextInterface(IPhyContextExport* c) = 0;
    virtual int GetInitNodeTM(INode* node, Matrix3& tm) = 0;
};

// The Physique modifier: per vertex one rigid node or blended weights.
class PhysiqueModifier : public Modifier, public IPhysiqueExport, public IPhyContextExport {
public:
    Class_ID ClassID() override { return PHYSIQUE_CLASS_ID; }
    MSTR ClassName() override { return u"Physique"; }
    void* GetInterface(ULONG id) override;
    BaseInterface* GetInterface(Interface_ID id) override { return Modifier::GetInterface(id); }

    IPhyContextExport* GetContextInterface(INode* node) override;
    void ReleaseContextInterface(IPhyContextExport*) override {}
    int GetInitNodeTM(INode* node, Matrix3& tm) override;
    int GetNumberVertices() override { return int(vertices.size()); }
    IPhyVertexExport* GetVertexInterface(int i) override;
    void ReleaseVertexInterface(IPhyVertexExport* v) override;
    void ConvertToRigid(BOOL on = 1) override { rigid = on; }
    void AllowBlending(BOOL on = 1) override { blending = on; }

    struct Vertex {
        std::vector<INode*> nodes;
        std::vector<float> weights;
    };
    std::vector<Vertex> vertices;
    std::map<INode*, Matrix3> initTMs;
    INode* skinnedNode = nullptr;
    BOOL rigid = 0;
    BOOL blending = 0;
};

// One channel of the morpher.
class morphChannel {
public:
    bool mActive = false;
    int mNumPoints = 0;
    std::vector<Point3> mPoints;
    std::vector<Point3> mDeltas;
    std::vector<double> mWeights;
    BitArray mSel;
    INode* mConnection = nullptr;
    MSTR mName;
    // Parameter 0: the weight in percent (with its controller).
    IParamBlock* cblock = nullptr;
    bool mInvalid = false;
    bool mActiveOverride = true;

    // Sizes the point, delta and weight buffers.
    void AllocBuffers(int points, int deltas)
    {
        mPoints.assign(std::size_t(points < 0 ? 0 : points), Point3());
        mDeltas.assign(std::size_t(deltas < 0 ? 0 : deltas), Point3());
        mWeights.assign(std::size_t(points < 0 ? 0 : points), 0.0);
    }
};

// The points a Morpher's channels measure their deltas from.
class morphCache {
public:
    // Takes the points of the object (a triangle or polygon object, evaluated).
    void MakeCache(Object* object);
    std::vector<Point3> oPoints;
    int Count() const { return int(oPoints.size()); }
};

// Parts and messages of a dependents' notification.
using PartID = unsigned long;
using RefMessage = unsigned int;
constexpr RefMessage REFMSG_CHANGE = 0x50;
constexpr RefMessage REFMSG_SUBANIM_STRUCTURE_CHANGED = 0x102;
constexpr SClass_ID NOTIFY_ALL = 0xFFFFFFF0;

// The morpher modifier and its channel bank.
class MorphR3 : public Modifier {
public:
    Class_ID ClassID() override { return MORPHER_CLASS_ID; }
    MSTR ClassName() override { return u"Morpher"; }
    int NumSubs() override { return int(chanBank.size()); }
    Animatable* SubAnim(int i) override;
    MSTR SubAnimName(int i) override;
    // The stand-in's channels need no rebuilding: these only count the calls.
    void NotifyDependents(Interval, PartID, RefMessage, SClass_ID = NOTIFY_ALL, BOOL = 1) { ++notifications; }
    void Update_channelFULL() {}
    void Update_channelParams() {}
    std::vector<morphChannel> chanBank;
    morphCache MC_Local;
    int notifications = 0;
};
