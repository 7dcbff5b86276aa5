// Dumping the objects of a scene: meshes, modifiers and the object kinds.
#include "host/sdk/SceneFileInternal.h"

#include <algorithm>
#include <span>

namespace SceneFileInternal {

namespace {

// A list of values, each written by `write` at the list's depth: "[]" when
// empty, else one element to a line.
template <typename Items, typename Write>
void lines(DumpText& out, const Items& items, int depth, Write write)
{
    // Taking the empty case first means open() and close() are only ever called around at least
    // one element.
    if (std::empty(items)) {
        out.text() += "[]";
        return;
    }
    out.open('[', depth);
    // The flag is true for the first element alone, so element() can treat it differently from
    // those that follow. `write` puts out only the value itself.
    bool first = true;
    for (const auto& item : items) {
        out.element(depth, first);
        first = false;
        write(item);
    }
    out.close(']', depth);
}

// Indices 0 to count - 1, for lists the mesh gives by index.
std::vector<int> upTo(int count)
{
    // A negative count is raised to 0 before the cast to std::size_t, which would otherwise turn
    // it into a huge size. For example, upTo(3) gives 0, 1, 2, and upTo(-1) gives an empty list.
    std::vector<int> all(std::size_t(std::max(count, 0)));
    for (std::size_t i = 0; i < all.size(); ++i)
        all[i] = int(i);
    return all;
}

}  // namespace

// The members in sorted order: faces, maps, materialIds, normals,
// smoothingGroups, vertices; material ids and smoothing groups only when
// one is not 0.
void Dumper::meshText(Mesh& m, int depth)
{
    // This text goes straight to out_ without passing through a json object, so the sorted order
    // holds only because the calls below are made in that order. A new member has to be put in at
    // its sorted place. The last argument of member() is true for the first member of an object
    // and false for the later ones.
    DumpText& out = out_;
    out.open('{', depth);
    out.member("faces", depth, true);
    lines(out, m.faces, depth + 1, [&](const Face& f) {
        const DWORD v[3] = {f.v[0], f.v[1], f.v[2]};
        out.ints(v);
    });
    std::vector<int> channels;
    // Hidden channels have negative numbers, so the loop starts below 0: with two hidden channels
    // and getNumMaps() at 2, c takes -2, -1, 0 and 1. Channels are collected first so that "maps"
    // can be left out when none is supported.
    for (int c = -NUM_HIDDENMAPS; c < m.getNumMaps(); ++c)
        if (m.mapSupport(c))
            channels.push_back(c);
    if (!channels.empty()) {
        out.member("maps", depth, false);
        lines(out, channels, depth + 1, [&](int c) {
            MeshMap& mm = m.Map(c);
            // The list of maps sits at depth + 1, so each of its elements is an object one level
            // deeper. The lists inside that object go one deeper again, at depth + 3.
            const int at = depth + 2;
            out.open('{', at);
            out.member("channel", at, true);
            out.integer(c);
            out.member("faces", at, false);
            lines(out, mm.tf, at + 1, [&](const TVFace& f) {
                const DWORD t[3] = {f.t[0], f.t[1], f.t[2]};
                out.ints(t);
            });
            out.member("vertices", at, false);
            lines(out, mm.tv, at + 1, [&](const UVVert& p) { out.point(p); });
            out.close('}', at);
        });
    }
    // Both tests scan all faces before anything is written, since a list is either there in full
    // or not at all. Material ids 0, 0, 3 give a list of three, while 0, 0, 0 gives no member.
    const bool anyId = std::any_of(m.faces.begin(), m.faces.end(), [](const Face& f) { return f.getMatID() != 0; });
    const bool anyGroup = std::any_of(m.faces.begin(), m.faces.end(), [](const Face& f) { return f.smGroup != 0; });
    if (anyId) {
        out.member("materialIds", depth, false);
        std::vector<MtlID> ids;
        // Zeros are kept here, so the position in the list is the face index.
        for (const Face& f : m.faces)
            ids.push_back(f.getMatID());
        out.ints(ids);
    }
    // Null means the mesh has no specified normals, and the member is left out. A spec that exists
    // but holds nothing still gets its object, with both lists as "[]".
    if (MeshNormalSpec* n = m.GetSpecifiedNormals()) {
        out.member("normals", depth, false);
        const int at = depth + 1;
        out.open('{', at);
        out.member("faces", at, true);
        // The spec is read through counts and index accessors, so upTo() supplies the indices that
        // lines() needs to iterate over. Each face gives three indices into the normals list
        // below.
        lines(out, upTo(n->GetNumFaces()), at + 1, [&](int i) {
            const int id[3] = {n->Face(i).id[0], n->Face(i).id[1], n->Face(i).id[2]};
            out.ints(id);
        });
        out.member("normals", at, false);
        lines(out, upTo(n->GetNumNormals()), at + 1, [&](int i) { out.point(n->Normal(i)); });
        out.close('}', at);
    }
    if (anyGroup) {
        out.member("smoothingGroups", depth, false);
        std::vector<DWORD> groups;
        for (const Face& f : m.faces)
            groups.push_back(f.smGroup);
        out.ints(groups);
    }
    // Vertices are written even when there are none, as "[]". Their order has to stay that of the
    // mesh, because the faces refer to them by position.
    out.member("vertices", depth, false);
    lines(out, m.verts, depth + 1, [&](const Point3& p) { out.point(p); });
    out.close('}', depth);
}

// Writes the same members in the same sorted order as meshText, so a change to the layout of one
// usually belongs in the other too. The difference is in the faces: corner, map and normal indices
// are written as whole lists, so a face may have any number of corners instead of three.
void Dumper::polyText(MNMesh& m, int depth)
{
    DumpText& out = out_;
    out.open('{', depth);
    out.member("faces", depth, true);
    lines(out, m.f, depth + 1, [&](const MNFace& f) { out.ints(f.vtx); });
    std::vector<int> channels;
    for (int c = -NUM_HIDDENMAPS; c < m.MNum(); ++c) {
        // A channel may have no map, or one flagged dead, and both are passed over. As only
        // channels that pass get into the list, the second lookup below can use its pointer
        // without another check.
        MNMap* mm = m.M(c);
        if (mm && !mm->GetFlag(MN_DEAD))
            channels.push_back(c);
    }
    if (!channels.empty()) {
        out.member("maps", depth, false);
        lines(out, channels, depth + 1, [&](int c) {
            MNMap* mm = m.M(c);
            const int at = depth + 2;
            out.open('{', at);
            out.member("channel", at, true);
            out.integer(c);
            out.member("faces", at, false);
            lines(out, mm->f, at + 1, [&](const MNMapFace& f) { out.ints(f.tv); });
            out.member("vertices", at, false);
            lines(out, mm->v, at + 1, [&](const UVVert& p) { out.point(p); });
            out.close('}', at);
        });
    }
    const bool anyId = std::any_of(m.f.begin(), m.f.end(), [](const MNFace& f) { return f.material != 0; });
    const bool anyGroup = std::any_of(m.f.begin(), m.f.end(), [](const MNFace& f) { return f.smGroup != 0; });
    if (anyId) {
        out.member("materialIds", depth, false);
        std::vector<MtlID> ids;
        for (const MNFace& f : m.f)
            ids.push_back(f.material);
        out.ints(ids);
    }
    // As in meshText, the presence of the spec decides whether the member is written, not the
    // number of normals in it.
    if (MNNormalSpec* n = m.GetSpecifiedNormals()) {
        out.member("normals", depth, false);
        const int at = depth + 1;
        out.open('{', at);
        out.member("faces", at, true);
        lines(out, upTo(n->GetNumFaces()), at + 1, [&](int i) { out.ints(n->Face(i).id); });
        out.member("normals", at, false);
        lines(out, upTo(n->GetNumNormals()), at + 1, [&](int i) { out.point(n->Normal(i)); });
        out.close('}', at);
    }
    if (anyGroup) {
        out.member("smoothingGroups", depth, false);
        std::vector<DWORD> groups;
        for (const MNFace& f : m.f)
            groups.push_back(f.smGroup);
        out.ints(groups);
    }
    out.member("vertices", depth, false);
    lines(out, m.v, depth + 1, [&](const MNVert& p) { out.point(p.p); });
    out.close('}', depth);
}

// Tries the known modifier classes in turn and falls back to the class id. m must not be null:
// each cast would then fail and the last branch would call through it.
json Dumper::modifier(Modifier* m)
{
    json j;
    if (auto* s = dynamic_cast<SkinModifier*>(m)) {
        j["type"] = "skin";
        j["node"] = nodeName(s->skinnedNode);
        j["skinInitTM"] = matrix(s->skinInitTM);
        json bones = json::array();
        for (const auto& b : s->Bones())
            bones.push_back({{"node", nodeName(b.node)}, {"initTM", matrix(b.initTM)}});
        j["bones"] = bones;
        // The weights bypass json: the callback writes them to out_ at the depth it is given. It
        // keeps the raw pointer s, so the modifier has to stay alive until it has run. Each inner
        // element is a pair of bone and weight on one line, such as bone 2 with weight 0.5.
        j["weights"] = defer([this, s](int depth) {
            lines(out_, s->weights, depth, [&](const auto& influences) {
                lines(out_, influences, depth + 1, [&](const auto& w) {
                    out_.text() += '[';
                    out_.integer(w.bone);
                    out_.text() += ", ";
                    out_.number(w.weight);
                    out_.text() += ']';
                });
            });
        });
    } else if (auto* p = dynamic_cast<PhysiqueModifier*>(m)) {
        j["type"] = "physique";
        j["node"] = nodeName(p->skinnedNode);
        // Init transforms in node-name order, for a stable text; nodes of one
        // name in dump order.
        std::map<std::pair<std::string, std::size_t>, json> tms;
        for (auto& [n, tm] : p->initTMs) {
            auto at = nameIndex_.find(n);
            // The dump position breaks ties between equal names. Two nodes called "Arm" at
            // positions 4 and 9 get the keys ("Arm", 4) and ("Arm", 9), so both stay in the map,
            // in that order. A null node sorts under the empty name.
            std::pair<std::string, std::size_t> key{n ? utf16ToUtf8(n->GetName()) : std::string(),
                                                    at == nameIndex_.end() ? 0 : at->second};
            tms[key] = {{"node", n ? nodeName(n) : json(std::string())}, {"tm", matrix(tm)}};
        }
        json list = json::array();
        for (auto& [key, entry] : tms)
            list.push_back(std::move(entry));
        j["initTMs"] = list;
        json verts = json::array();
        for (auto& v : p->vertices) {
            json inf = json::array();
            // The node list sets the length, and a node without a matching weight is written with
            // 0. With three nodes and two weights, the third pair has weight 0.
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
            // Any one sign of use is enough: the active flag, a name, a target, points, or a
            // weight that is animated or not 0. The block is tested first because a channel may
            // have none.
            return c.mActive || !c.mName.isNull() || c.mConnection || !c.mPoints.empty() ||
                   (c.cblock && (c.cblock->GetController(0) || c.cblock->GetFloat(0) != 0.0f));
        };
        // Only the tail is cut. If channels 0 and 4 of 100 are used, count ends at 5 and the
        // unused 1 to 3 are still written, so a position in the list remains the channel's index
        // in the bank.
        std::size_t count = mr->chanBank.size();
        while (count > 0 && !used(mr->chanBank[count - 1]))
            --count;
        for (std::size_t i = 0; i < count; ++i) {
            morphChannel& c = mr->chanBank[i];
            json cj;
            cj["name"] = utf16ToUtf8(c.mName.str());
            cj["active"] = c.mActive;
            cj["target"] = nodeName(c.mConnection);
            // The callback refers to the channel inside the bank, so the bank must not be resized
            // or reordered before it has run.
            cj["points"] = defer([this, &c](int depth) {
                lines(out_, c.mPoints, depth, [&](const Point3& p) { out_.point(p); });
            });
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

// Describes one object by the first class in the chain that it casts to. The order matters: a
// class derived from an earlier one would be taken by the earlier branch. Large meshes are handed
// over as callbacks instead of being built as json, and each callback holds a raw pointer to the
// object.
json Dumper::object(Object* o)
{
    json j;
    // The object must already have an id, since at() does not add a missing entry.
    j["id"] = ids_.at(o);
    if (auto* t = dynamic_cast<TriObject*>(o)) {
        j["type"] = "mesh";
        j["mesh"] = defer([this, t](int depth) { meshText(t->mesh, depth); });
    } else if (auto* p = dynamic_cast<PolyObject*>(o)) {
        j["type"] = "poly";
        j["mesh"] = defer([this, p](int depth) { polyText(p->mm, depth); });
    } else if (auto* pr = dynamic_cast<ParametricObject*>(o)) {
        j["type"] = "primitive";
        const PrimitiveType* type = findPrimitive(pr->ClassID());
        // A primitive not in the table is still dumped, with its numeric class id and its mesh but
        // no "parameters", as there are no names to give its slots.
        if (type)
            j["class"] = type->name;
        else
            j["class"] = json::array({pr->ClassID().PartA(), pr->ClassID().PartB()});
        json params = json::object();
        if (type)
            for (const ParamSpec& s : type->params) {
                // The table entry says which of the two parameter blocks the primitive uses, and
                // the other is not touched. Slots that are absent are left out, so "parameters"
                // may be an empty object.
                ParamSlot* slot = type->block2 ? pr->pblock2->Slot(ParamID(s.index)) : pr->pblock->Slot(s.index);
                if (slot)
                    params[s.name] = param(*slot, kindOf(s.type));
            }
        if (type)
            j["parameters"] = params;
        j["mesh"] = defer([this, pr](int depth) { meshText(pr->mesh, depth); });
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
            // The mask keeps the index within the four names, whatever other bits ktype holds: 2
            // gives "bezier", and 6 gives the same.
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
            // The two tables are wrapped in spans so that the conditional has one type and a
            // single loop can serve either. Without a parameter block, only "enabled" and "effect"
            // are written.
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
        // The kind follows from the class id, counted from 0x1011: 0x1011 gives "omni", 0x1012
        // "targetSpot" and 0x1015 "targetDirect". The names must therefore stay in the order of
        // the ids.
        j["kind"] = kinds[(l->ClassID().PartA() - 0x1011) % 5];
        for (const ParamSpec& p : kLightParams)
            if (p.index != 8 && p.index != 11)
                j[p.name] = param(*l->pblock->Slot(p.index), kindOf(p.type));
        static const char* const decays[] = {"none", "inverse", "inverseSquare"};
        // Values out of range go to the nearest end: -1 gives "none" and 5 gives "inverseSquare".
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
        // The size belongs to the shadow generator. A light without one gets 512, so the member is
        // always present.
        j["shadowMapSize"] = l->shadowGenerator ? l->shadowGenerator->mapSize : 512;
        j["shadowProjectionMap"] = ref(l->shadowProjMap);
        j["shadowColor"] = point(l->shadowColor);
        j["shadowDensity"] = num(l->shadowDensity);
        json nodes = json::array();
        for (INode* n : l->exclusion.nodes)
            nodes.push_back(nodeName(n));
        // There is a single node list, and the mode says whether it names the nodes to include or
        // those to exclude.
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
            // A map is written as a reference to the slot's first entry, not as a value. A missing
            // or empty slot still gives the member, from a null reference, while a missing slot of
            // another type gives no member.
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
        // Written only when it differs from the usual super class, so its absence stands for
        // GEN_DERIVOB_CLASS_ID.
        if (d->SuperClassID() != GEN_DERIVOB_CLASS_ID)
            j["superClass"] = d->SuperClassID();
        j["object"] = ref(d->GetObjRef());
        json mods = json::array();
        // Modifiers are written in index order, and that order is part of the data, as it is the
        // order of the stack.
        for (int i = 0; i < d->NumModifiers(); ++i)
            mods.push_back(modifier(d->GetModifier(i)));
        j["modifiers"] = mods;
    } else if (auto* g = dynamic_cast<GenericObject*>(o)) {
        j["type"] = "generic";
        j["superClass"] = g->SuperClassID();
        j["class"] = json::array({g->ClassID().PartA(), g->ClassID().PartB()});
    } else {
        // Nothing but the id and this type is written, so references to the object by id still
        // have an entry to lead to.
        j["type"] = "unknown";
    }
    return j;
}

}  // namespace SceneFileInternal
