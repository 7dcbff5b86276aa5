// Building the objects of a scene file: meshes, primitives, shapes,
// cameras, lights, helpers, XRefs and modifier stacks.
#include "host/sdk/SceneFileInternal.h"

#include <algorithm>
#include <span>

namespace SceneFileInternal {

namespace {

// An index into a list of `limit` items.
int listIndex(const Val& x, std::size_t limit, const char* what)
{
    // The range check works for empty lists too: with a limit of 8, index 7 passes and 8 fails,
    // while a limit of 0 turns down every index.
    int i = x.nonNegative();
    if (std::size_t(i) >= limit)
        x.fail(std::string("index ") + std::to_string(i) + " is past the " + what + " (" + std::to_string(limit) + ")");
    return i;
}

// The material ids (0 to 65535) and smoothing group words of a mesh's
// faces, one per face, the same for triangle and polygon meshes.
template <typename FaceT, typename SetMatID>
void faceWords(const Val& v, std::vector<FaceT>& faces, SetMatID setMatID)
{
    // Both lists are optional. A face whose list is left out keeps the value it had when the face
    // array was sized, so the caller must size the faces first.
    if (v.has("materialIds")) {
        Val ids = v.at("materialIds");
        if (ids.size() != faces.size())
            ids.fail("expected one material id per face (" + std::to_string(faces.size()) + ")");
        for (std::size_t i = 0; i < faces.size(); ++i) {
            int id = ids[i].nonNegative();
            // The range is checked on the int, before the cast to MtlID, so that an id such as
            // 65536 is reported instead of being cut down to 16 bits.
            if (id > 0xFFFF)
                ids[i].fail("a material id is 0 to 65535");
            setMatID(faces[i], MtlID(id));
        }
    }
    if (v.has("smoothingGroups")) {
        Val g = v.at("smoothingGroups");
        if (g.size() != faces.size())
            g.fail("expected one smoothing group word per face (" + std::to_string(faces.size()) + ")");
        // A group word is a bit mask, so it is read as a signed integer and its bits are kept: -1
        // becomes 0xFFFFFFFF, which is all 32 groups.
        for (std::size_t i = 0; i < faces.size(); ++i)
            faces[i].smGroup = DWORD(unsigned(g[i].integer()));
    }
}

}  // namespace

// Fills a triangle mesh from its description. Vertices come first because the face indices are
// checked against their number, and faces come before the per-face lists because ids, maps and
// normals all have to match the face count. Primitives with an explicit mesh are read through here
// as well.
void Loader::mesh(Mesh& m, const Val& v)
{
    // These are the keys read below; a new key needs a place in this list too.
    v.members({"vertices", "faces", "materialIds", "smoothingGroups", "maps", "normals"});
    Val verts = v.at("vertices");
    m.setNumVerts(int(verts.size()));
    for (std::size_t i = 0; i < verts.size(); ++i)
        m.verts[i] = verts[i].point3();
    Val faces = v.at("faces");
    m.setNumFaces(int(faces.size()));
    // Indices are zero-based and are range checked before they reach the face, so no face can
    // point past the vertex array.
    for (std::size_t i = 0; i < faces.size(); ++i) {
        Val f = faces[i];
        if (f.size() != 3)
            f.fail("a triangle face has 3 vertex indices");
        m.faces[i].setVerts(listIndex(f[0], verts.size(), "vertices"), listIndex(f[1], verts.size(), "vertices"),
                            listIndex(f[2], verts.size(), "vertices"));
        // The format has no key for edge visibility, so all three edges of each triangle are
        // shown.
        m.faces[i].setEdgeVisFlags(1, 1, 1);
    }
    // The id setter is passed in because the two face types store it differently: Face through
    // setMatID, MNFace in its material member.
    faceWords(v, m.faces, [](Face& f, MtlID id) { f.setMatID(id); });
    if (v.has("maps")) {
        for (const Val& mp : v.at("maps").items()) {
            mp.members({"channel", "vertices", "faces"});
            // The channel is read as a plain integer, not through nonNegative, since the hidden
            // map channels have negative numbers.
            int c = mp.at("channel").integer();
            if (c < -NUM_HIDDENMAPS || c >= MAX_MESHMAPS)
                mp.at("channel").fail("a map channel is -2 to 99");
            // Channel support doubles as the duplicate test. It is turned on just below, so a
            // second entry for the same channel ends here. This relies on the mesh arriving with
            // these channels still off.
            if (m.mapSupport(c))
                mp.at("channel").fail("map channel " + std::to_string(c) + " is given twice");
            m.setMapSupport(c, 1);
            MeshMap& map = m.Map(c);
            Val tv = mp.at("vertices");
            map.setNumVerts(int(tv.size()));
            for (std::size_t i = 0; i < tv.size(); ++i)
                map.tv[i] = tv[i].mapPoint();
            // Map faces pair with mesh faces by position, so the two counts must agree. The number
            // of map vertices is free: 12 triangles need 12 map faces but may share 4 map vertices
            // or use 36.
            Val tf = mp.at("faces");
            if (tf.size() != faces.size())
                tf.fail("a map has one face per mesh face (" + std::to_string(faces.size()) + ")");
            map.setNumFaces(int(tf.size()));
            for (std::size_t i = 0; i < tf.size(); ++i) {
                if (tf[i].size() != 3)
                    tf[i].fail("a map face has 3 indices");
                // These indices point into this channel's own vertices, not into the mesh
                // vertices.
                map.tf[i].setTVerts(listIndex(tf[i][0], tv.size(), "map vertices"),
                                    listIndex(tf[i][1], tv.size(), "map vertices"),
                                    listIndex(tf[i][2], tv.size(), "map vertices"));
            }
        }
    }
    if (v.has("normals")) {
        Val nv = v.at("normals");
        nv.members({"normals", "faces"});
        // SpecifyNormals has to come first, as it sets up the normal set that the next line
        // fetches and uses without a null test.
        m.SpecifyNormals();
        MeshNormalSpec* normalSet = m.GetSpecifiedNormals();
        Val list = nv.at("normals");
        normalSet->SetNumNormals(int(list.size()));
        for (std::size_t i = 0; i < list.size(); ++i) {
            normalSet->Normal(int(i)) = list[i].point3();
            // An explicit normal is kept as given, where others may be recomputed from the
            // smoothing groups.
            normalSet->SetNormalExplicit(int(i), true);
        }
        Val nf = nv.at("faces");
        if (nf.size() != faces.size())
            nf.fail("expected one normal face per mesh face (" + std::to_string(faces.size()) + ")");
        normalSet->SetNumFaces(int(nf.size()));
        for (std::size_t i = 0; i < nf.size(); ++i) {
            if (nf[i].size() != 3)
                nf[i].fail("a normal face has 3 indices");
            // A normal id counts for a corner once that corner is marked as specified, so both
            // calls are made for each of the three corners.
            for (int c = 0; c < 3; ++c) {
                normalSet->Face(int(i)).SetNormalID(c, listIndex(nf[i][std::size_t(c)], list.size(), "normals"));
                normalSet->Face(int(i)).SetSpecified(c);
            }
        }
        // Set last, when normals and faces are complete: it declares the normal list built, so
        // that it isn't built again over the values just stored.
        normalSet->SetFlag(MESH_NORMAL_NORMALS_BUILT);
    }
}

// The polygon counterpart of mesh(). Faces may have any number of corners from 3 up, and each map
// face and normal face must have as many corners as its polygon. That is why the polygons are made
// before maps and normals are read.
void Loader::poly(MNMesh& m, const Val& v)
{
    v.members({"vertices", "faces", "materialIds", "smoothingGroups", "maps", "normals"});
    Val verts = v.at("vertices");
    m.setNumVerts(int(verts.size()));
    for (std::size_t i = 0; i < verts.size(); ++i)
        m.v[i].p = verts[i].point3();
    Val faces = v.at("faces");
    // Reads one face's index list and checks it. A degree of 0 means the corner count is still
    // open and needs to be 3 or more; any other degree is the exact count wanted. Polygons pass 0,
    // maps and normals pass the degree of the polygon at the same position.
    auto indices = [](const Val& f, std::size_t limit, const char* what, std::size_t degree) {
        if (degree == 0 && f.size() < 3)
            f.fail("a polygon has 3 or more corners");
        if (degree != 0 && f.size() != degree)
            f.fail("expected " + std::to_string(degree) + " indices, one per polygon corner");
        std::vector<int> out;
        for (const Val& x : f.items())
            out.push_back(listIndex(x, limit, what));
        return out;
    };
    m.setNumFaces(int(faces.size()));
    for (std::size_t i = 0; i < faces.size(); ++i) {
        std::vector<int> vs = indices(faces[i], verts.size(), "vertices", 0);
        m.f[i].MakePoly(int(vs.size()), vs.data());
    }
    faceWords(v, m.f, [](MNFace& f, MtlID id) { f.material = id; });
    if (v.has("maps")) {
        for (const Val& mp : v.at("maps").items()) {
            mp.members({"channel", "vertices", "faces"});
            int c = mp.at("channel").integer();
            if (c < -NUM_HIDDENMAPS || c >= MAX_MESHMAPS)
                mp.at("channel").fail("a map channel is -2 to 99");
            // Channels are grown on demand: channel 3 on a mesh with one map leads to
            // SetMapNum(4), which gives maps 0 to 3. Those in between stay dead until an entry
            // claims them. A negative channel never triggers the growth.
            if (c >= m.MNum())
                m.SetMapNum(c + 1);
            // The pointer is fetched after the growth above, which may move the maps, and is
            // fetched anew for each entry.
            MNMap* map = m.M(c);
            // A channel not in use carries MN_DEAD. Clearing the flag claims the channel, so
            // finding it already clear means an earlier entry used this number.
            if (!map->GetFlag(MN_DEAD))
                mp.at("channel").fail("map channel " + std::to_string(c) + " is given twice");
            map->SetFlag(MN_DEAD, false);
            Val tv = mp.at("vertices");
            map->setNumVerts(int(tv.size()));
            for (std::size_t i = 0; i < tv.size(); ++i)
                map->v[i] = tv[i].mapPoint();
            Val tf = mp.at("faces");
            if (tf.size() != faces.size())
                tf.fail("a map has one face per polygon (" + std::to_string(faces.size()) + ")");
            map->setNumFaces(int(tf.size()));
            for (std::size_t i = 0; i < tf.size(); ++i) {
                // The polygon's own degree sets the count: a map face for a five-cornered polygon
                // needs exactly 5 indices.
                std::vector<int> ts = indices(tf[i], tv.size(), "map vertices", std::size_t(m.f[i].deg));
                map->f[i].MakePoly(int(ts.size()), ts.data());
            }
        }
    }
    if (v.has("normals")) {
        Val nv = v.at("normals");
        nv.members({"normals", "faces"});
        m.SpecifyNormals();
        MNNormalSpec* normalSet = m.GetSpecifiedNormals();
        Val list = nv.at("normals");
        normalSet->SetNumNormals(int(list.size()));
        for (std::size_t i = 0; i < list.size(); ++i)
            normalSet->Normal(int(i)) = list[i].point3();
        Val nf = nv.at("faces");
        if (nf.size() != faces.size())
            nf.fail("expected one normal face per polygon (" + std::to_string(faces.size()) + ")");
        normalSet->SetNumFaces(int(nf.size()));
        for (std::size_t i = 0; i < nf.size(); ++i) {
            std::vector<int> ns = indices(nf[i], list.size(), "normals", std::size_t(m.f[i].deg));
            // The degree is set before the ids, since the corners have to exist before they can be
            // given a normal.
            normalSet->Face(int(i)).SetDegree(int(ns.size()));
            for (std::size_t c = 0; c < ns.size(); ++c) {
                normalSet->Face(int(i)).SetNormalID(int(c), ns[c]);
                normalSet->Face(int(i)).SetSpecified(int(c));
            }
        }
        normalSet->SetFlag(MESH_NORMAL_NORMALS_BUILT);
    }
}

// Chooses the concrete class and enters the object under its id, leaving its contents to
// fillObject. That function tells the types apart by dynamic_cast, so a new type here needs a
// branch there. The generic type is the exception: its members are checked here.
Object* Loader::makeObject(const Val& v)
{
    v.requireObject();
    // word() gives the position in this list, so the order must match the case numbers below:
    // "camera" is 4, and "generic", at 10, lands in the default case.
    int type = v.at("type").word(
        {"mesh", "poly", "primitive", "spline", "camera", "light", "helper", "bone", "xref", "derived", "generic"});
    Object* o = nullptr;
    switch (type) {
    case 0: o = scene_.create<TriObject>(); break;
    case 1: o = scene_.create<PolyObject>(); break;
    case 2: {
        // A class id gives a primitive without a parameter list here (the
        // extended primitives, stairs and the like): only its mesh.
        if (v.at("class").isArray()) {
            o = scene_.create<ParametricObject>(v.at("class").classId(), u"Primitive");
            break;
        }
        const PrimitiveType* p = findPrimitive(v.at("class").str());
        // The lines after this use p without another test, so they depend on fail() not returning.
        if (!p)
            v.at("class").fail("unknown primitive \"" + v.at("class").str() + "\"");
        o = scene_.create<ParametricObject>(p->cid, utf8ToUtf16(p->name));
        break;
    }
    case 3: {
        // Without a class the shape is an editable spline. An array is taken as a class id as it
        // stands, while a string is one of two words, of which "line" switches to the line class.
        Class_ID cid = SPLINESHAPE_CLASS_ID;
        if (v.has("class") && v.at("class").isArray()) {
            const Class_ID id = v.at("class").classId();
            cid = id;
        } else if (v.has("class") && v.at("class").word({"editableSpline", "line"}) == 1) {
            cid = LINE_CLASS_ID;
        }
        o = scene_.create<SplineShape>(cid);
        break;
    }
    case 4: {
        int kind = v.has("kind") ? v.at("kind").word({"free", "target"}) : 0;
        o = scene_.create<GenCamera>(kind == 1 ? LOOKAT_CAM_CLASS_ID : SIMPLE_CAM_CLASS_ID);
        break;
    }
    case 5: {
        int kind = v.at("kind").word({"omni", "targetSpot", "freeSpot", "freeDirect", "targetDirect", "skylight"});
        // The order follows the kind words above, so "freeDirect", at 3, picks DIR_LIGHT_CLASS_ID.
        // There is no entry for "skylight", at 5, which would read past the end; it is made as a
        // SkyLight before the table is used.
        static const Class_ID ids[] = {OMNI_LIGHT_CLASS_ID, SPOT_LIGHT_CLASS_ID, FSPOT_LIGHT_CLASS_ID,
                                       DIR_LIGHT_CLASS_ID, TDIR_LIGHT_CLASS_ID};
        if (kind == 5)
            o = scene_.create<SkyLight>();
        else
            o = scene_.create<GenLight>(ids[kind]);
        break;
    }
    case 6: {
        // Kind and class are two ways to choose the same class id, so giving both would be
        // ambiguous. With neither, the helper is a dummy.
        if (v.has("kind") && v.has("class"))
            v.at("class").fail("a helper has a kind or a class, not both");
        if (v.has("class")) {
            o = scene_.create<HelperObject>(v.at("class").classId());
            break;
        }
        int kind = v.has("kind") ? v.at("kind").word({"dummy", "point"}) : 0;
        o = scene_.create<HelperObject>(kind == 1 ? POINTHELP_CLASS_ID : DUMMY_CLASS_ID);
        break;
    }
    case 7: o = scene_.create<BoneObject>(); break;
    case 8: o = scene_.create<XRefObject>(); break;
    case 9: o = scene_.create<IDerivedObject>(); break;
    default: {
        // Checked here because fillObject has no branch for generic objects; these four keys are
        // their whole description.
        v.members({"id", "type", "superClass", "class"});
        int sid = v.at("superClass").integer();
        // These super classes promise an object interface (derived object,
        // camera, light, shape) the generic object does not have.
        for (SClass_ID typed : {GEN_DERIVOB_CLASS_ID, DERIVOB_CLASS_ID, WSM_DERIVOB_CLASS_ID, CAMERA_CLASS_ID,
                                LIGHT_CLASS_ID, SHAPE_CLASS_ID})
            if (SClass_ID(sid) == typed)
                v.at("superClass").fail("objects of this super class have their own type here");
        const Class_ID cid = v.at("class").classId();
        // Both ids must match for this to apply; the class id alone does not tell, since it is
        // read together with its super class.
        if (SClass_ID(sid) == MATERIAL_CLASS_ID && cid == XREFMATERIAL_CLASS_ID)
            v.at("class").fail("an XRef material cannot be a node's object here");
        o = scene_.create<GenericObject>(SClass_ID(sid), cid);
        break;
    }
    }
    uniqueId(objects_, v.at("id"), o);
    return o;
}

namespace {

// The names the host gives these parameters as sub-animations, by index.
const char16_t* const kCameraTrackNames[] = {u"FOV", u"Target Distance", u"Near Clip", u"Far Clip",
                                             u"Environment Near Range", u"Environment Far Range"};
// Looked up by parameter index. "Decay" stands at 8 and again at 11, matching the two slots that
// fillObject sets together from the light's decay word.
const char16_t* const kLightTrackNames[] = {
    u"Color",         u"Multiplier",    u"Contrast",      u"Diffuse Soften",        u"Hotspot",
    u"Falloff",       u"Aspect Ratio",  u"Near Atten Start", u"Decay",              u"Near Atten End",
    u"Far Atten Start", u"Decay",       u"Far Atten End", u"Decay Start",           u"Shadow Projection",
};
// The asserts catch a table that has become longer or shorter than its parameters. They do not
// catch a change of order, so a moved parameter needs its name moved by hand.
static_assert(std::size(kCameraTrackNames) == std::size(kCameraParams));
static_assert(std::size(kLightTrackNames) == std::size(kLightParams));

}  // namespace

// Tells param() how to read a value of this type. Types not named here, whole numbers and switches
// among them, are read as a float. Texture parameters are not values and are sorted out before
// this is called.
Kind kindOf(ParamType2 t)
{
    return t == TYPE_RGBA || t == TYPE_COLOR || t == TYPE_FRGBA ? Kind::Color
           : t == TYPE_POINT3                                  ? Kind::Point3
           : t == TYPE_POINT4                                  ? Kind::Point4
                                                               : Kind::Float;
}

namespace {

// Spreads the one default number over the scalar and both vector forms, so a slot of any kind
// finds its own. A default of 0.5 gives 0.5, (0.5, 0.5, 0.5) and (0.5, 0.5, 0.5, 1), which makes a
// color default a grey.
CtrlValue defaultOf(const ParamSpec& p)
{
    CtrlValue v;
    v.f = p.value;
    v.p = Point3(p.value, p.value, p.value);
    v.p4 = Point4(v.p, 1.0f);
    return v;
}

}  // namespace

// Reads the contents of an object that makeObject has created. The branch follows the object's
// real class, not the "type" word, and each branch names the keys it accepts. Members left out
// generally keep a default, from the parameter tables or from the object itself.
void Loader::fillObject(Object* o, const Val& v)
{
    if (auto* t = dynamic_cast<TriObject*>(o)) {
        v.members({"id", "type", "mesh"});
        mesh(t->mesh, v.at("mesh"));
    } else if (auto* p = dynamic_cast<PolyObject*>(o)) {
        v.members({"id", "type", "mesh"});
        poly(p->mm, v.at("mesh"));
    } else if (auto* pr = dynamic_cast<ParametricObject*>(o)) {
        v.members({"id", "type", "class", "parameters", "mesh"});
        // Same split as in makeObject. There is no parameter table for a bare class id, so the
        // shape must come from "mesh", and the parameter code below is skipped by the return.
        if (v.at("class").isArray()) {
            if (v.has("parameters"))
                v.at("parameters").fail("a primitive given by its class id has no parameters here");
            if (!v.has("mesh"))
                v.fail("a primitive given by its class id needs \"mesh\"");
            mesh(pr->mesh, v.at("mesh"));
            return;
        }
        // Used without a null test: makeObject has already turned down an unknown primitive name,
        // so it must have run on this description first.
        const PrimitiveType* type = findPrimitive(v.at("class").str());
        // The given parameters are collected and checked by name before a block is made, so the
        // filling below can go by the table and look values up.
        std::map<std::string, Val> given;
        if (v.has("parameters")) {
            Val ps = v.at("parameters");
            ps.requireObject();
            for (auto it = ps.raw().begin(); it != ps.raw().end(); ++it) {
                bool known = false;
                for (const ParamSpec& s : type->params)
                    known = known || it.key() == s.name;
                // This Val is built by hand because the loop runs over the raw object. The key is
                // escaped in the path so that errors point at the right parameter even if the key
                // contains a slash.
                Val pv(*it, ps.path() + "/" + escapePointer(it.key()), file_);
                if (!known)
                    pv.fail("primitive \"" + std::string(type->name) + "\" has no parameter \"" + it.key() + "\"");
                given.emplace(it.key(), pv);
            }
        }
        // Gives a slot its default and an empty controller first, then lets param() replace them
        // if the file names the parameter. A parameter left out therefore still has a usable
        // value.
        auto fill = [&](ParamSlot& slot, const ParamSpec& s) {
            slot.internalName = utf8ToUtf16(s.name);
            slot.values.assign(1, defaultOf(s));
            slot.controllers.assign(1, nullptr);
            auto g = given.find(s.name);
            if (g != given.end())
                param(slot, g->second, kindOf(s.type));
        };
        if (type->block2) {
            pr->pblock2 = scene_.create<IParamBlock2>(BlockID(0));
            // In this block the table index becomes the parameter's id, so gaps in the numbering
            // need no filler.
            for (const ParamSpec& s : type->params)
                fill(pr->pblock2->AddParam(ParamID(s.index), s.type, utf8ToUtf16(s.name)), s);
        } else {
            pr->pblock = scene_.create<IParamBlock>();
            int count = 0;
            // The older block is addressed by position, so it needs a slot for each index up to
            // the highest. With indices 0, 1 and 4 the count is 5, and slots 2 and 3 stay as plain
            // integer fillers.
            for (const ParamSpec& s : type->params)
                count = std::max(count, s.index + 1);
            for (int i = 0; i < count; ++i)
                pr->pblock->AddParam(TYPE_INT, CtrlValue());
            for (const ParamSpec& s : type->params) {
                // The slot is fetched after all slots have been added, so growth of the block
                // cannot leave the reference behind. The filler's type is then replaced by the
                // real one.
                ParamSlot& slot = *pr->pblock->Slot(s.index);
                slot.type = s.type;
                fill(slot, s);
            }
        }
        // A given mesh wins over a built one. The build gets the whole primitive and so has to
        // wait until its parameter block is filled; if it returns false, the file must supply the
        // mesh.
        if (v.has("mesh"))
            mesh(pr->mesh, v.at("mesh"));
        else if (!buildPrimitiveMesh(*pr, pr->mesh))
            v.fail("primitive \"" + std::string(type->name) + "\" has no mesh of its own here: give \"mesh\"");
    } else if (auto* s = dynamic_cast<SplineShape*>(o)) {
        v.members({"id", "type", "class", "splines"});
        for (const Val& sp : v.at("splines").items()) {
            sp.members({"closed", "knots"});
            Spline3D* spline = s->shape.NewSpline();
            if (sp.has("closed"))
                spline->SetClosed(sp.at("closed").boolean());
            for (const Val& k : sp.at("knots").items()) {
                k.members({"type", "point", "in", "out"});
                SplineKnot knot;
                // The word's position is stored directly as the knot type, so this list has to
                // stay in the order of the KTYPE_ constants.
                knot.ktype = k.has("type") ? k.at("type").word({"auto", "corner", "bezier", "bezierCorner"}) : KTYPE_CORNER;
                knot.point = k.at("point").point3();
                // Handles are positions, not offsets from the knot. A missing one falls on the
                // knot itself, which gives it zero length.
                knot.inVec = k.has("in") ? k.at("in").point3() : knot.point;
                knot.outVec = k.has("out") ? k.at("out").point3() : knot.point;
                spline->AddKnot(knot);
            }
        }
    } else if (auto* c = dynamic_cast<GenCamera*>(o)) {
        v.members({"id", "type", "kind", "fov", "targetDistance", "near", "far", "envNear", "envFar", "ortho",
                   "fovType", "manualClip", "multiPass"});
        c->pblock = scene_.create<IParamBlock>();
        for (const ParamSpec& p : kCameraParams) {
            // AddParam appends while Slot() goes by index, so the camera table must be listed in
            // index order, starting at 0.
            c->pblock->AddParam(p.type, defaultOf(p), kCameraTrackNames[p.index]);
            if (v.has(p.name))
                param(*c->pblock->Slot(p.index), v.at(p.name), Kind::Float);
        }
        if (v.has("ortho"))
            c->SetOrtho(v.at("ortho").boolean());
        if (v.has("fovType"))
            c->SetFOVType(v.at("fovType").word({"width", "height", "diagonal"}));
        if (v.has("manualClip"))
            c->SetManualClip(v.at("manualClip").boolean());
        if (v.has("multiPass")) {
            Val mp = v.at("multiPass");
            // The effect word is read before the keys are checked, because the allowed keys depend
            // on it: each effect has its own parameter table, joined to "enabled" and "effect".
            int e = mp.at("effect").word({"motionBlur", "depthOfField"});
            std::vector<std::string> allowed{"enabled", "effect"};
            std::span<const ParamSpec> specs = e == 0 ? std::span<const ParamSpec>(kMotionBlurParams)
                                                      : std::span<const ParamSpec>(kDepthOfFieldParams);
            for (const ParamSpec& p : specs)
                allowed.push_back(p.name);
            mp.members(allowed);
            // Without "enabled" the effect is still created with its parameters, but left switched
            // off.
            c->multiPassEnabled = mp.has("enabled") && mp.at("enabled").boolean();
            c->effect = scene_.create<IMultiPassCameraEffect>(e == 0 ? MOTION_BLUR_CLASS_ID : DEPTH_OF_FIELD_CLASS_ID);
            c->effect->pblock = scene_.create<IParamBlock2>(BlockID(0));
            for (const ParamSpec& p : specs) {
                ParamSlot& slot = c->effect->pblock->AddParam(ParamID(p.index), p.type, utf8ToUtf16(p.name));
                slot.values.assign(1, defaultOf(p));
                slot.controllers.assign(1, nullptr);
                if (mp.has(p.name))
                    param(slot, mp.at(p.name), kindOf(p.type));
            }
        }
    } else if (auto* l = dynamic_cast<GenLight*>(o)) {
        v.members({"id", "type", "kind", "color", "intensity", "contrast", "diffuseSoften", "hotspot", "falloff",
                   "aspect", "nearAttenuationStart", "nearAttenuationEnd", "farAttenuationStart",
                   "farAttenuationEnd", "decayRadius", "useShadowProjection", "decay", "on", "overshoot",
                   "affectSpecular", "affectDiffuse", "useNearAttenuation", "useFarAttenuation",
                   "targetDistance", "spotShape", "projectorMap", "castShadows", "shadowType", "shadowMapSize",
                   "exclusion", "shadowProjectionMap", "shadowColor", "shadowDensity", "lightAffectsShadow"});
        l->pblock = scene_.create<IParamBlock>();
        for (const ParamSpec& p : kLightParams) {
            l->pblock->AddParam(p.type, defaultOf(p), kLightTrackNames[p.index]);
            if (v.has(p.name))
                param(*l->pblock->Slot(p.index), v.at(p.name), kindOf(p.type));
        }
        // The decay type lives in three places: the light's own field and the two "Decay" slots, 8
        // and 11. They are set together so that they agree; "inverse" gives 1 in the field and 1.0
        // in both slots.
        if (v.has("decay")) {
            l->decayType = v.at("decay").word({"none", "inverse", "inverseSquare"});
            l->pblock->Slot(8)->values[0].f = float(l->decayType);
            l->pblock->Slot(11)->values[0].f = float(l->decayType);
        }
        // Copies the attenuation distances from the block into the light's own array, in the order
        // near start, near end, far start, far end. Slots 8 and 11 are passed over because they
        // hold the decay type. This must follow the parameter loop, or the array would miss the
        // values from the file.
        for (int i = 0; i < 4; ++i)
            l->atten[i] = l->pblock->GetFloat(i == 0 ? 7 : i == 1 ? 9 : i == 2 ? 10 : 12);
        l->decayRadius = l->pblock->GetFloat(13);
        // Changes a switch just when its key is present, so an absent key leaves the light's own
        // default in place.
        auto flag = [&](const char* key, BOOL& field) {
            if (v.has(key))
                field = v.at(key).boolean() ? 1 : 0;
        };
        if (v.has("on"))
            l->SetUseLight(v.at("on").boolean());
        flag("overshoot", l->overshoot);
        flag("affectSpecular", l->affectSpecular);
        flag("affectDiffuse", l->affectDiffuse);
        flag("useNearAttenuation", l->useAttenNear);
        flag("useFarAttenuation", l->useAttenFar);
        flag("lightAffectsShadow", l->lightAffectsShadow);
        if (v.has("targetDistance"))
            l->targetDistance = v.at("targetDistance").f();
        if (v.has("spotShape"))
            l->spotShape = v.at("spotShape").word({"circle", "rectangle"});
        if (v.has("projectorMap")) {
            // The projector switch follows the map: a reference that yields no texture leaves it
            // off.
            l->projMap = textureRef(v.at("projectorMap"));
            l->projector = l->projMap ? 1 : 0;
        }
        if (v.has("castShadows"))
            l->castShadows = v.at("castShadows").boolean() ? 1 : 0;
        if (v.has("shadowType"))
            l->shadowType = v.at("shadowType").word({"map", "raytrace"});
        // Made for each of these lights, whether or not it casts shadows, so a map size can be
        // stored on its own.
        l->shadowGenerator = scene_.create<ShadowType>();
        if (v.has("shadowMapSize"))
            l->shadowGenerator->mapSize = v.at("shadowMapSize").nonNegative();
        if (v.has("shadowProjectionMap"))
            l->shadowProjMap = textureRef(v.at("shadowProjectionMap"));
        if (v.has("shadowColor"))
            l->shadowColor = v.at("shadowColor").point3();
        if (v.has("shadowDensity"))
            l->shadowDensity = v.at("shadowDensity").f();
        if (v.has("exclusion")) {
            Val ex = v.at("exclusion");
            ex.members({"mode", "illumination", "shadows", "nodes"});
            ExclList& list = l->exclusion;
            // The list excludes unless "include" is given, and it applies to illumination and
            // shadows unless one is set to false. An exclusion with nothing but nodes therefore
            // shuts them out of both.
            if (ex.has("mode") && ex.at("mode").word({"exclude", "include"}) == 1)
                list.SetFlag(NT_INCLUDE);
            if (!ex.has("illumination") || ex.at("illumination").boolean())
                list.SetFlag(NT_AFFECTILLUM);
            if (!ex.has("shadows") || ex.at("shadows").boolean())
                list.SetFlag(NT_AFFECTSHADOWCAST);
            Val nodes = ex.at("nodes");
            // The list gets its full length first, and each callback fills its own position, so
            // the file order holds whatever order the nodes are resolved in. The captured
            // reference names the light's own list, not a local, so it outlives this function.
            list.nodes.assign(nodes.size(), nullptr);
            for (std::size_t i = 0; i < nodes.size(); ++i)
                nodeRef(nodes[i], [&list, i](INode* n) { list.nodes[i] = n; });
        }
    } else if (auto* sky = dynamic_cast<SkyLight*>(o)) {
        v.members({"id", "type", "kind", "color", "colorMapAmount", "colorMap", "colorMapOn", "raysPerSample", "mode",
                   "multiplier", "rayBias", "castShadows", "intensityOn", "on"});
        sky->pblock2 = scene_.create<IParamBlock2>(BlockID(0));
        for (const ParamSpec& p : kSkylightParams) {
            ParamSlot& slot = sky->pblock2->AddParam(ParamID(p.index), p.type, utf8ToUtf16(p.name));
            // A texture parameter keeps its map in refs, with null for no map, and has no value or
            // controller, so the rest of the loop is skipped.
            if (p.type == TYPE_TEXMAP) {
                slot.refs.assign(1, v.has(p.name) ? textureRef(v.at(p.name)) : nullptr);
                continue;
            }
            slot.values.assign(1, defaultOf(p));
            slot.controllers.assign(1, nullptr);
            if (v.has(p.name))
                param(slot, v.at(p.name), kindOf(p.type));
        }
        if (v.has("on"))
            sky->SetUseLight(v.at("on").boolean());
    } else if (dynamic_cast<HelperObject*>(o)) {
        // makeObject has already chosen the class from kind or class, so nothing is left to store
        // and just the keys are checked.
        v.members({"id", "type", "kind", "class"});
    } else if (dynamic_cast<BoneObject*>(o)) {
        v.members({"id", "type"});
    } else if (auto* x = dynamic_cast<XRefObject*>(o)) {
        v.members({"id", "type", "file", "source"});
        if (v.has("file"))
            x->fileName = v.at("file").wstr();
        x->source = objectRef(v.at("source"));
        if (x->source == o)
            v.at("source").fail("an XRef object cannot be its own source");
    } else if (auto* d = dynamic_cast<IDerivedObject*>(o)) {
        v.members({"id", "type", "superClass", "object", "modifiers"});
        if (v.has("superClass")) {
            int sid = v.at("superClass").integer();
            // Without this key the derived object keeps the super class it was created with.
            if (sid != int(GEN_DERIVOB_CLASS_ID) && sid != int(DERIVOB_CLASS_ID) && sid != int(WSM_DERIVOB_CLASS_ID))
                v.at("superClass").fail("a derived object's super class is 2, 3 or 4");
            d->SetSuperClassID(SClass_ID(sid));
        }
        Object* base = objectRef(v.at("object"));
        if (!base)
            v.at("object").fail("a derived object needs an object below it");
        // Walks down through the derived objects below, ending at a plain object or at one not
        // linked yet. If A rests on B and B on A, filling A passes because B has no link, and
        // filling B then meets itself through A. Checking before the link is made keeps the
        // existing chains free of loops, so the walk ends.
        for (Object* b = base; b; b = dynamic_cast<IDerivedObject*>(b) ? static_cast<IDerivedObject*>(b)->GetObjRef() : nullptr)
            if (b == o)
                v.at("object").fail("the modifier stack refers to itself");
        d->ReferenceObject(base);
        if (v.has("modifiers")) {
            Val mods = v.at("modifiers");
            // Each modifier is inserted at the current count, that is, after those already there,
            // so the stack indices follow the order in the file.
            for (std::size_t i = 0; i < mods.size(); ++i)
                d->AddModifier(modifier(mods[i]), nullptr, d->NumModifiers());
        }
    }
}

// Builds one modifier with all its contents in a single pass. Nodes are named through nodeRef,
// whose callbacks store the pointer; they capture the modifier and indices by value, so they do
// not depend on locals of this function.
Modifier* Loader::modifier(const Val& v)
{
    v.requireObject();
    int type = v.at("type").word({"skin", "physique", "morpher", "generic"});
    if (type == 0) {
        v.members({"type", "node", "skinInitTM", "bones", "weights", "enabled"});
        auto* s = scene_.create<SkinModifier>();
        nodeRef(v.at("node"), [s](INode* n) { s->skinnedNode = n; });
        if (v.has("skinInitTM"))
            s->skinInitTM = v.at("skinInitTM").matrix();
        Val bones = v.at("bones");
        // The bone list gets its full size before the callbacks are set up, because they store by
        // bone index.
        s->ResizeBones(bones.size());
        for (std::size_t i = 0; i < bones.size(); ++i) {
            Val b = bones[i];
            b.members({"node", "initTM"});
            nodeRef(b.at("node"), [s, i](INode* n) { s->SetBoneNode(i, n); });
            if (b.has("initTM"))
                s->SetBoneInitTM(i, b.at("initTM").matrix());
        }
        // The outer list goes by vertex, and each entry is a list of [bone index, weight] pairs.
        // [[0, 0.75], [2, 0.25]] gives one vertex two influences; with 3 bones, index 3 would
        // fail.
        if (v.has("weights")) {
            Val w = v.at("weights");
            s->weights.resize(w.size());
            for (std::size_t i = 0; i < w.size(); ++i)
                for (const Val& inf : w[i].items()) {
                    if (inf.size() != 2)
                        inf.fail("expected an influence [bone index, weight]");
                    int bone = inf[0].nonNegative();
                    if (std::size_t(bone) >= bones.size())
                        inf[0].fail("bone index " + std::to_string(bone) + " is past the bones (" +
                                    std::to_string(bones.size()) + ")");
                    s->weights[i].push_back({bone, inf[1].f()});
                }
        }
        if (v.has("enabled"))
            s->enabled = v.at("enabled").boolean();
        return s;
    }
    if (type == 1) {
        v.members({"type", "node", "initTMs", "vertices", "enabled"});
        auto* p = scene_.create<PhysiqueModifier>();
        nodeRef(v.at("node"), [p](INode* n) { p->skinnedNode = n; });
        if (v.has("initTMs"))
            for (const Val& e : v.at("initTMs").items()) {
                e.members({"node", "tm"});
                // The matrix is read now and captured by value, as the entry it comes from is gone
                // after this turn. The map is keyed by the node pointer, so storing has to wait
                // for the callback.
                Matrix3 tm = e.at("tm").matrix();
                nodeRef(e.at("node"), [p, tm](INode* n) { p->initTMs[n] = tm; });
            }
        Val verts = v.at("vertices");
        p->vertices.resize(verts.size());
        for (std::size_t i = 0; i < verts.size(); ++i) {
            std::size_t n = verts[i].size();
            // Nodes and weights are parallel arrays. Both are sized here so that the weight stored
            // now and the node filled in by callback k meet at the same position.
            p->vertices[i].nodes.assign(n, nullptr);
            p->vertices[i].weights.assign(n, 0.0f);
            for (std::size_t k = 0; k < n; ++k) {
                Val inf = verts[i][k];
                if (inf.size() != 2)
                    inf.fail("expected an influence [node name, weight]");
                p->vertices[i].weights[k] = inf[1].f();
                nodeRef(inf[0], [p, i, k](INode* node) { p->vertices[i].nodes[k] = node; });
            }
        }
        if (v.has("enabled"))
            p->enabled = v.at("enabled").boolean();
        return p;
    }
    if (type == 2) {
        v.members({"type", "channels", "enabled"});
        auto* m = scene_.create<MorphR3>();
        Val chans = v.at("channels");
        // Sized once before the loop, so the reference to a channel stays valid while it is being
        // filled. The target callback goes through the modifier and the index instead.
        m->chanBank.resize(chans.size());
        for (std::size_t i = 0; i < chans.size(); ++i) {
            Val c = chans[i];
            c.members({"name", "active", "target", "points", "weight"});
            morphChannel& ch = m->chanBank[i];
            if (c.has("name"))
                ch.mName = c.at("name").wstr();
            // A channel is active unless the file says otherwise.
            ch.mActive = !c.has("active") || c.at("active").boolean();
            if (c.has("target"))
                nodeRef(c.at("target"), [m, i](INode* n) { m->chanBank[i].mConnection = n; });
            if (c.has("points"))
                for (const Val& p : c.at("points").items())
                    ch.mPoints.push_back(p.point3());
            // The count, weights and selection are all derived from the points, so they come after
            // the points are read and must keep the same length. Three points give a count of 3,
            // three weights of 1.0 and a selection of size 3; no points give empty ones.
            ch.mNumPoints = int(ch.mPoints.size());
            ch.mWeights.assign(ch.mPoints.size(), 1.0);
            ch.mSel.SetSize(ch.mNumPoints);
            // The channel weight sits in a block of its own with a single float slot, which exists
            // even when the file gives no weight.
            ch.cblock = scene_.create<IParamBlock>();
            CtrlValue w;
            ch.cblock->AddParam(TYPE_FLOAT, w);
            if (c.has("weight"))
                param(*ch.cblock->Slot(0), c.at("weight"), Kind::Float);
        }
        if (v.has("enabled"))
            m->enabled = v.at("enabled").boolean();
        return m;
    }
    v.members({"type", "class", "enabled"});
    const Class_ID id = v.at("class").classId();
    // Stands in for a modifier class that has no type of its own here. It keeps the class id from
    // the file and reports it through ClassID(), and carries no other data besides the enabled
    // switch.
    struct GenericModifier : Modifier {
        explicit GenericModifier(Class_ID c) : cid(c) {}
        Class_ID ClassID() override { return cid; }
        Class_ID cid;
    };
    auto* g = scene_.create<GenericModifier>(id);
    if (v.has("enabled"))
        g->enabled = v.at("enabled").boolean();
    return g;
}

}  // namespace SceneFileInternal
