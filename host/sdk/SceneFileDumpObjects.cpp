// Dumping the objects of a scene: meshes, modifiers and the object kinds.
#include "host/sdk/SceneFileInternal.h"

#include <algorithm>
#include <span>

namespace SceneFileInternal {

json Dumper::meshJson(Mesh& m)
{
    json j;
    json verts = json::array(), faces = json::array(), ids = json::array(), groups = json::array();
    bool anyId = false, anyGroup = false;
    for (const Point3& p : m.verts)
        verts.push_back(point(p));
    for (const Face& f : m.faces) {
        faces.push_back(json::array({f.v[0], f.v[1], f.v[2]}));
        ids.push_back(f.getMatID());
        groups.push_back(f.smGroup);
        anyId = anyId || f.getMatID() != 0;
        anyGroup = anyGroup || f.smGroup != 0;
    }
    j["vertices"] = verts;
    j["faces"] = faces;
    if (anyId)
        j["materialIds"] = ids;
    if (anyGroup)
        j["smoothingGroups"] = groups;
    json maps = json::array();
    for (int c = -NUM_HIDDENMAPS; c < m.getNumMaps(); ++c) {
        if (!m.mapSupport(c))
            continue;
        MeshMap& mm = m.Map(c);
        json tv = json::array(), tf = json::array();
        for (const UVVert& p : mm.tv)
            tv.push_back(point(p));
        for (const TVFace& f : mm.tf)
            tf.push_back(json::array({f.t[0], f.t[1], f.t[2]}));
        maps.push_back({{"channel", c}, {"vertices", tv}, {"faces", tf}});
    }
    if (!maps.empty())
        j["maps"] = maps;
    if (MeshNormalSpec* n = m.GetSpecifiedNormals()) {
        json list = json::array(), nf = json::array();
        for (int i = 0; i < n->GetNumNormals(); ++i)
            list.push_back(point(n->Normal(i)));
        for (int i = 0; i < n->GetNumFaces(); ++i)
            nf.push_back(json::array({n->Face(i).id[0], n->Face(i).id[1], n->Face(i).id[2]}));
        j["normals"] = {{"normals", list}, {"faces", nf}};
    }
    return j;
}

json Dumper::polyJson(MNMesh& m)
{
    json j;
    json verts = json::array(), faces = json::array(), ids = json::array(), groups = json::array();
    bool anyId = false, anyGroup = false;
    for (const MNVert& p : m.v)
        verts.push_back(point(p.p));
    for (const MNFace& f : m.f) {
        faces.push_back(f.vtx);
        ids.push_back(f.material);
        groups.push_back(f.smGroup);
        anyId = anyId || f.material != 0;
        anyGroup = anyGroup || f.smGroup != 0;
    }
    j["vertices"] = verts;
    j["faces"] = faces;
    if (anyId)
        j["materialIds"] = ids;
    if (anyGroup)
        j["smoothingGroups"] = groups;
    json maps = json::array();
    for (int c = -NUM_HIDDENMAPS; c < m.MNum(); ++c) {
        MNMap* mm = m.M(c);
        if (!mm || mm->GetFlag(MN_DEAD))
            continue;
        json tv = json::array(), tf = json::array();
        for (const UVVert& p : mm->v)
            tv.push_back(point(p));
        for (const MNMapFace& f : mm->f)
            tf.push_back(f.tv);
        maps.push_back({{"channel", c}, {"vertices", tv}, {"faces", tf}});
    }
    if (!maps.empty())
        j["maps"] = maps;
    if (MNNormalSpec* n = m.GetSpecifiedNormals()) {
        json list = json::array(), nf = json::array();
        for (int i = 0; i < n->GetNumNormals(); ++i)
            list.push_back(point(n->Normal(i)));
        for (int i = 0; i < n->GetNumFaces(); ++i)
            nf.push_back(n->Face(i).id);
        j["normals"] = {{"normals", list}, {"faces", nf}};
    }
    return j;
}

json Dumper::modifier(Modifier* m)
{
    json j;
    if (auto* s = dynamic_cast<SkinModifier*>(m)) {
        j["type"] = "skin";
        j["node"] = nodeName(s->skinnedNode);
        j["skinInitTM"] = matrix(s->skinInitTM);
        json bones = json::array();
        for (auto& b : s->bones)
            bones.push_back({{"node", nodeName(b.node)}, {"initTM", matrix(b.initTM)}});
        j["bones"] = bones;
        json weights = json::array();
        for (auto& v : s->weights) {
            json inf = json::array();
            for (auto& w : v)
                inf.push_back(json::array({w.bone, num(w.weight)}));
            weights.push_back(inf);
        }
        j["weights"] = weights;
    } else if (auto* p = dynamic_cast<PhysiqueModifier*>(m)) {
        j["type"] = "physique";
        j["node"] = nodeName(p->skinnedNode);
        // Init transforms in node-name order, for a stable text.
        std::map<std::string, json> tms;
        for (auto& [n, tm] : p->initTMs)
            tms[n ? utf16ToUtf8(n->GetName()) : std::string()] = matrix(tm);
        json list = json::array();
        for (auto& [name, tm] : tms)
            list.push_back({{"node", name}, {"tm", tm}});
        j["initTMs"] = list;
        json verts = json::array();
        for (auto& v : p->vertices) {
            json inf = json::array();
            for (std::size_t k = 0; k < v.nodes.size(); ++k)
                inf.push_back(json::array({nodeName(v.nodes[k]), num(k < v.weights.size() ? v.weights[k] : 0.0f)}));
            verts.push_back(inf);
        }
        j["vertices"] = verts;
    } else if (auto* mr = dynamic_cast<MorphR3*>(m)) {
        j["type"] = "morpher";
        json chans = json::array();
        // Unused channels at the end of the bank (a new Morpher has 100) are left out.
        auto used = [](morphChannel& c) {
            return c.mActive || !c.mName.isNull() || c.mConnection || !c.mPoints.empty() ||
                   (c.cblock && (c.cblock->GetController(0) || c.cblock->GetFloat(0) != 0.0f));
        };
        std::size_t count = mr->chanBank.size();
        while (count > 0 && !used(mr->chanBank[count - 1]))
            --count;
        for (std::size_t i = 0; i < count; ++i) {
            morphChannel& c = mr->chanBank[i];
            json cj;
            cj["name"] = utf16ToUtf8(c.mName.str());
            cj["active"] = c.mActive;
            cj["target"] = nodeName(c.mConnection);
            json pts = json::array();
            for (const Point3& p : c.mPoints)
                pts.push_back(point(p));
            cj["points"] = pts;
            if (c.cblock)
                cj["weight"] = param(*c.cblock->Slot(0), Kind::Float);
            chans.push_back(cj);
        }
        j["channels"] = chans;
    } else {
        j["type"] = "generic";
        j["class"] = json::array({m->ClassID().PartA(), m->ClassID().PartB()});
    }
    j["enabled"] = m->IsEnabled() != 0;
    return j;
}

json Dumper::object(Object* o)
{
    json j;
    j["id"] = ids_.at(o);
    if (auto* t = dynamic_cast<TriObject*>(o)) {
        j["type"] = "mesh";
        j["mesh"] = meshJson(t->mesh);
    } else if (auto* p = dynamic_cast<PolyObject*>(o)) {
        j["type"] = "poly";
        j["mesh"] = polyJson(p->mm);
    } else if (auto* pr = dynamic_cast<ParametricObject*>(o)) {
        j["type"] = "primitive";
        const PrimitiveType* type = findPrimitive(pr->ClassID());
        if (type)
            j["class"] = type->name;
        else
            j["class"] = json::array({pr->ClassID().PartA(), pr->ClassID().PartB()});
        json params = json::object();
        if (type)
            for (const ParamSpec& s : type->params) {
                ParamSlot* slot = type->block2 ? pr->pblock2->Slot(ParamID(s.index)) : pr->pblock->Slot(s.index);
                if (slot)
                    params[s.name] = param(*slot, kindOf(s.type));
            }
        if (type)
            j["parameters"] = params;
        j["mesh"] = meshJson(pr->mesh);
    } else if (auto* s = dynamic_cast<SplineShape*>(o)) {
        j["type"] = "spline";
        if (s->ClassID() == LINE_CLASS_ID)
            j["class"] = "line";
        else if (s->ClassID() == SPLINESHAPE_CLASS_ID)
            j["class"] = "editableSpline";
        else
            j["class"] = json::array({s->ClassID().PartA(), s->ClassID().PartB()});
        json splines = json::array();
        static const char* const kinds[] = {"auto", "corner", "bezier", "bezierCorner"};
        for (const Spline3D& sp : s->shape.splines) {
            json knots = json::array();
            for (const SplineKnot& k : sp.knots)
                knots.push_back({{"type", kinds[k.ktype & 3]}, {"point", point(k.point)}, {"in", point(k.inVec)},
                                 {"out", point(k.outVec)}});
            splines.push_back({{"closed", sp.closed}, {"knots", knots}});
        }
        j["splines"] = splines;
    } else if (auto* c = dynamic_cast<GenCamera*>(o)) {
        j["type"] = "camera";
        j["kind"] = c->ClassID() == LOOKAT_CAM_CLASS_ID ? "target" : "free";
        for (const ParamSpec& p : kCameraParams)
            j[p.name] = param(*c->pblock->Slot(p.index), Kind::Float);
        j["ortho"] = c->ortho != 0;
        static const char* const fovTypes[] = {"width", "height", "diagonal"};
        j["fovType"] = fovTypes[c->fovType % 3];
        j["manualClip"] = c->manualClip != 0;
        if (c->effect) {
            bool blur = c->effect->ClassID() == MOTION_BLUR_CLASS_ID;
            json mp = {{"enabled", c->multiPassEnabled != 0}, {"effect", blur ? "motionBlur" : "depthOfField"}};
            if (c->effect->pblock)
                for (const ParamSpec& p : blur ? std::span<const ParamSpec>(kMotionBlurParams)
                                               : std::span<const ParamSpec>(kDepthOfFieldParams))
                    if (ParamSlot* slot = c->effect->pblock->Slot(ParamID(p.index)))
                        mp[p.name] = param(*slot, kindOf(p.type));
            j["multiPass"] = mp;
        }
    } else if (auto* l = dynamic_cast<GenLight*>(o)) {
        j["type"] = "light";
        static const char* const kinds[] = {"omni", "targetSpot", "freeDirect", "freeSpot", "targetDirect"};
        j["kind"] = kinds[(l->ClassID().PartA() - 0x1011) % 5];
        for (const ParamSpec& p : kLightParams)
            if (p.index != 8 && p.index != 11)
                j[p.name] = param(*l->pblock->Slot(p.index), kindOf(p.type));
        static const char* const decays[] = {"none", "inverse", "inverseSquare"};
        j["decay"] = decays[std::clamp(l->decayType, 0, 2)];
        j["on"] = l->useLight != 0;
        j["overshoot"] = l->overshoot != 0;
        j["affectSpecular"] = l->affectSpecular != 0;
        j["affectDiffuse"] = l->affectDiffuse != 0;
        j["useNearAttenuation"] = l->useAttenNear != 0;
        j["useFarAttenuation"] = l->useAttenFar != 0;
        j["lightAffectsShadow"] = l->lightAffectsShadow != 0;
        j["targetDistance"] = num(l->targetDistance);
        j["spotShape"] = l->spotShape ? "rectangle" : "circle";
        j["projectorMap"] = ref(l->projMap);
        j["castShadows"] = l->castShadows != 0;
        j["shadowType"] = l->shadowType ? "raytrace" : "map";
        j["shadowMapSize"] = l->shadowGenerator ? l->shadowGenerator->mapSize : 512;
        j["shadowProjectionMap"] = ref(l->shadowProjMap);
        j["shadowColor"] = point(l->shadowColor);
        j["shadowDensity"] = num(l->shadowDensity);
        json nodes = json::array();
        for (INode* n : l->exclusion.nodes)
            nodes.push_back(nodeName(n));
        j["exclusion"] = {{"mode", l->exclusion.TestFlag(NT_INCLUDE) ? "include" : "exclude"},
                          {"illumination", l->exclusion.TestFlag(NT_AFFECTILLUM) != 0},
                          {"shadows", l->exclusion.TestFlag(NT_AFFECTSHADOWCAST) != 0},
                          {"nodes", nodes}};
    } else if (auto* sky = dynamic_cast<SkyLight*>(o)) {
        j["type"] = "light";
        j["kind"] = "skylight";
        j["on"] = sky->useLight != 0;
        for (const ParamSpec& p : kSkylightParams) {
            ParamSlot* slot = sky->pblock2->Slot(ParamID(p.index));
            if (p.type == TYPE_TEXMAP)
                j[p.name] = ref(slot && !slot->refs.empty() ? slot->refs[0] : nullptr);
            else if (slot)
                j[p.name] = param(*slot, kindOf(p.type));
        }
    } else if (auto* h = dynamic_cast<HelperObject*>(o)) {
        j["type"] = "helper";
        if (h->ClassID() == POINTHELP_CLASS_ID)
            j["kind"] = "point";
        else if (h->ClassID() == DUMMY_CLASS_ID)
            j["kind"] = "dummy";
        else
            j["class"] = json::array({h->ClassID().PartA(), h->ClassID().PartB()});
    } else if (dynamic_cast<BoneObject*>(o)) {
        j["type"] = "bone";
    } else if (auto* x = dynamic_cast<XRefObject*>(o)) {
        j["type"] = "xref";
        j["file"] = utf16ToUtf8(x->fileName.str());
        j["source"] = ref(x->source);
    } else if (auto* d = dynamic_cast<IDerivedObject*>(o)) {
        j["type"] = "derived";
        if (d->SuperClassID() != GEN_DERIVOB_CLASS_ID)
            j["superClass"] = d->SuperClassID();
        j["object"] = ref(d->GetObjRef());
        json mods = json::array();
        for (int i = 0; i < d->NumModifiers(); ++i)
            mods.push_back(modifier(d->GetModifier(i)));
        j["modifiers"] = mods;
    } else if (auto* g = dynamic_cast<GenericObject*>(o)) {
        j["type"] = "generic";
        j["superClass"] = g->SuperClassID();
        j["class"] = json::array({g->ClassID().PartA(), g->ClassID().PartB()});
    } else {
        j["type"] = "unknown";
    }
    return j;
}

}  // namespace SceneFileInternal
