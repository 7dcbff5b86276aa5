// Building the textures and materials of a scene file.
#include "host/sdk/SceneFileInternal.h"

#include <set>

namespace SceneFileInternal {

// ------------------------------------------------------------ textures

Texmap* Loader::makeTexture(const Val& v)
{
    // Makes the bare texture and enters its id; the other members wait for fillTexture, whose
    // references to other textures need those textures to be made first.
    v.requireObject();
    // word gives the place in this list, so the tests below depend on its order: "bitmap" is 0,
    // "mix" is 1, and "generic" falls to the else.
    int type = v.at("type").word({"bitmap", "mix", "generic"});
    Texmap* t = nullptr;
    if (type == 0) {
        t = scene_.create<BitmapTex>();
    } else if (type == 1) {
        t = scene_.create<Texmap>(MIX_CLASS_ID);
        t->className = u"Mix";
    } else {
        const Class_ID id = v.at("class").classId();
        t = scene_.create<Texmap>(id);
    }
    // Comes after creation because the id table stores the pointer. An empty or repeated id throws
    // here, before the texture is returned.
    uniqueId(textures_, v.at("id"), t);
    return t;
}

// The object made earlier picks the branch, not the "type" word, and each branch begins by naming
// the members it accepts. Name, maps and map switches are handled after the branches, for all of
// them.
void Loader::fillTexture(Texmap* t, const Val& v)
{
    if (auto* b = dynamic_cast<BitmapTex*>(t)) {
        v.members({"id", "type", "name", "file", "mapChannel", "tiling", "offset", "tiles", "angle", "alphaAsMono",
                   "outputAmount", "bumpAmount"});
        if (v.has("file"))
            b->SetMapName(v.at("file").wstr().c_str());
        if (v.has("mapChannel")) {
            int c = v.at("mapChannel").integer();
            // The upper bound is exclusive, and fail throws, so a channel out of range is never
            // set.
            if (c < 0 || c >= MAX_MESHMAPS)
                v.at("mapChannel").fail("a map channel is 0 to 99");
            b->SetMapChannel(c);
        }
        if (v.has("tiling")) {
            Val tl = v.at("tiling");
            tl.members({"u", "v"});
            // The flags start from nothing, so "tiling" replaces the whole setting. An axis left
            // out counts as "wrap", and "none" adds no bit: {"u": "mirror"} gives U_MIRROR |
            // V_WRAP.
            int flags = 0;
            static const int bits[2][2] = {{U_WRAP, U_MIRROR}, {V_WRAP, V_MIRROR}};
            const char* axes[] = {"u", "v"};
            for (int a = 0; a < 2; ++a) {
                // "wrapMirror": both switches on (the host keeps them apart).
                int mode = tl.has(axes[a]) ? tl.at(axes[a]).word({"wrap", "mirror", "none", "wrapMirror"}) : 0;
                if (mode < 2)
                    flags |= bits[a][mode];
                else if (mode == 3)
                    flags |= bits[a][0] | bits[a][1];
            }
            b->uvGen->SetTextureTiling(flags);
        }
        if (v.has("offset")) {
            auto o = v.at("offset").floats(2, "[u, v]");
            b->uvGen->uOffset = o[0];
            b->uvGen->vOffset = o[1];
        }
        if (v.has("tiles")) {
            auto o = v.at("tiles").floats(2, "[u, v]");
            b->uvGen->uTiling = o[0];
            b->uvGen->vTiling = o[1];
        }
        if (v.has("angle"))
            b->uvGen->wAngle = v.at("angle").f();
        if (v.has("alphaAsMono"))
            b->SetAlphaAsMono(v.at("alphaAsMono").boolean());
        // The output amounts are not fields of the bitmap but parameters 2 and 3 of its output
        // object's block, written at time 0.
        if (v.has("outputAmount"))
            b->GetTexout()->pblock->SetValue(2, 0, v.at("outputAmount").f());
        if (v.has("bumpAmount"))
            b->GetTexout()->pblock->SetValue(3, 0, v.at("bumpAmount").f());
    } else if (t->ClassID() == MIX_CLASS_ID) {
        v.members({"id", "type", "name", "maps", "mapOn", "mixAmount", "color1", "color2"});
        IParamBlock2* b = scene_.create<IParamBlock2>(BlockID(0));
        // Adds one parameter with a single value and no controller, then lets the file override
        // it. The default has to be in place first, because an absent key leaves the slot as it is
        // here.
        auto add = [&](ParamID id, ParamType2 type, const char16_t* name, const char* key, Kind k, CtrlValue def) {
            ParamSlot& s = b->AddParam(id, type, name);
            s.values.assign(1, def);
            s.controllers.assign(1, nullptr);
            if (v.has(key))
                param(s, v.at(key), k);
        };
        CtrlValue zero, white, black;
        white.p = Point3(1.0f, 1.0f, 1.0f);
        add(0, TYPE_FLOAT, u"mixAmount", "mixAmount", Kind::Float, zero);
        add(4, TYPE_RGBA, u"color1", "color1", Kind::Color, black);
        add(5, TYPE_RGBA, u"color2", "color2", Kind::Color, white);
        t->blocks.push_back(b);
        // The three slots exist even if the file lists fewer maps; the code below only ever
        // lengthens the list. With one map given, slots 1 and 2 stay null.
        t->maps.assign(3, nullptr);
        t->slotNames = {u"Color #1", u"Color #2", u"Mix Amount"};
    } else {
        v.members({"id", "type", "class", "name", "maps", "mapOn", "mapChannel", "blocks"});
        if (v.has("mapChannel"))
            t->mapChannel = v.at("mapChannel").integer();
        if (v.has("blocks"))
            blocks(t->blocks, v.at("blocks"));
    }
    if (v.has("name"))
        t->SetName(v.at("name").wstr());
    if (v.has("maps")) {
        Val maps = v.at("maps");
        std::size_t n = maps.size();
        // Checked before the resize, so a mix map keeps exactly three slots. Other textures grow
        // to the length of the list.
        if (t->ClassID() == MIX_CLASS_ID && n > 3)
            maps.fail("a mix map has 3 slots");
        if (t->maps.size() < n)
            t->maps.resize(n, nullptr);
        for (std::size_t i = 0; i < n; ++i) {
            Texmap* sub = textureRef(maps[i]);
            // Catches only a map that names itself directly; a longer circle, such as A holding B
            // holding A, passes here and is the business of checkCycles.
            if (sub == t)
                maps[i].fail("a map cannot hold itself");
            t->maps[i] = sub;
        }
    }
    if (v.has("mapOn")) {
        Val on = v.at("mapOn");
        // The list replaces the switches as a whole; entries are not merged with earlier ones.
        t->slotOn.clear();
        for (const Val& b : on.items())
            t->slotOn.push_back(b.boolean() ? 1 : 0);
    }
}

// ------------------------------------------------------------ materials

Mtl* Loader::makeMaterial(const Val& v)
{
    v.requireObject();
    // The numbers tested below are places in this list, so a new word belongs at its end.
    // "directx" is 4 although it is tested first, and "generic", 3, is what remains for the else.
    int type = v.at("type").word({"standard", "multi", "xref", "generic", "directx"});
    Mtl* m = nullptr;
    if (type == 4)
        m = scene_.create<DxMaterial>();
    else if (type == 0)
        m = scene_.create<StdMat2>();
    else if (type == 1)
        m = scene_.create<MultiMtl>();
    else if (type == 2)
        m = scene_.create<XRefMaterial>();
    else {
        const Class_ID id = v.at("class").classId();
        m = scene_.create<Mtl>(id);
    }
    uniqueId(materials_, v.at("id"), m);
    return m;
}

// Fills a material from makeMaterial. The branch follows the object's dynamic type, and its
// members call settles which keys are legal for that type.
void Loader::fillMaterial(Mtl* m, const Val& v)
{
    if (auto* s = dynamic_cast<StdMat2*>(m)) {
        v.members({"id", "type", "name", "shader", "ambient", "diffuse", "specular", "glossiness", "specularLevel",
                   "selfIllumination", "useSelfIllumColor", "selfIllumColor", "soften", "opacity", "twoSided",
                   "faceted", "maps"});
        // The shader has to be settled before any shader parameter is read, since the values go
        // into the block of the shader in use.
        if (v.has("shader")) {
            Val sh = v.at("shader");
            std::string name = sh.str();
            bool found = false;
            for (const auto& k : kShaders)
                if (name == k.name) {
                    // Blinn needs no switch: the code counts on a new standard material already
                    // having that shader.
                    if (k.id != BLINNShaderClassID)
                        s->SwitchShader(k.id);
                    found = true;
                }
            if (!found)
                sh.fail("unknown shader \"" + name + "\"");
        }
        // Fetched after the switch on purpose; a block taken earlier would be that of the shader
        // in use before it.
        IParamBlock2* b = s->GetShader()->pblock;
        const struct {
            const char* key;
            ParamID id;
            Kind kind;
        } shaderParams[] = {{"ambient", 0, Kind::Color},         {"diffuse", 1, Kind::Color},
                            {"specular", 2, Kind::Color},        {"useSelfIllumColor", 6, Kind::Float},
                            {"selfIllumination", 7, Kind::Float}, {"selfIllumColor", 8, Kind::Color},
                            {"specularLevel", 9, Kind::Float},   {"glossiness", 10, Kind::Float},
                            {"soften", 11, Kind::Float}};
        // Slot's result is dereferenced unchecked, so the block must have every id in the table.
        // "glossiness", for example, goes to slot 10, as a plain value or a controller.
        for (const auto& p : shaderParams)
            if (v.has(p.key))
                param(*b->Slot(p.id), v.at(p.key), p.kind);
        // Opacity is kept in the material's extended block, not in the shader's, so it is missing
        // from the table above.
        if (v.has("opacity"))
            param(*s->extended->Slot(1), v.at("opacity"), Kind::Float);
        if (v.has("twoSided"))
            s->SetTwoSided(v.at("twoSided").boolean());
        if (v.has("faceted"))
            s->SetFaceted(v.at("faceted").boolean());
        if (v.has("maps")) {
            Val maps = v.at("maps");
            // These words must match kStdSlots. One missing here is refused even though the loop
            // knows it; one missing there would be accepted and then ignored.
            maps.members({"ambient", "diffuse", "specular", "specularLevel", "glossiness", "selfIllumination",
                          "opacity", "filter", "bump", "reflection", "refraction", "displacement"});
            // The place in kStdSlots is the slot number, so "bump" fills slot 8. An absent slot is
            // left untouched, and so are the amount and the switch when a slot omits them.
            for (int i = 0; i < NTEXMAPS; ++i) {
                if (!maps.has(kStdSlots[i]))
                    continue;
                Val slot = maps.at(kStdSlots[i]);
                slot.members({"map", "amount", "enabled"});
                s->SetSubTexmap(i, textureRef(slot.at("map")));
                if (slot.has("amount"))
                    s->SetTexmapAmt(i, slot.at("amount").f(), 0);
                if (slot.has("enabled"))
                    s->EnableMap(i, slot.at("enabled").boolean());
            }
        }
    } else if (auto* mm = dynamic_cast<MultiMtl*>(m)) {
        v.members({"id", "type", "name", "subMaterials"});
        if (v.has("subMaterials")) {
            Val subs = v.at("subMaterials");
            // Sized before the loop, which writes to the slots by index.
            mm->SetNumSubMtls(int(subs.size()));
            std::set<int> used;
            for (std::size_t i = 0; i < subs.size(); ++i) {
                Val e = subs[i];
                e.members({"material", "materialId", "name"});
                Mtl* sub = materialRef(e.at("material"));
                if (sub == m)
                    e.at("material").fail("a material cannot hold itself");
                mm->SetSubMtlAndName(int(i), sub, e.has("name") ? MSTR(e.at("name").wstr()) : MSTR());
                // Without a "materialId" the entry's place serves as its id: entries with 4, none
                // and 0 get 4, 1 and 0. Defaults go into the same set as given ids, so the two
                // kinds may not clash either.
                int id = e.has("materialId") ? e.at("materialId").nonNegative() : int(i);
                if (!used.insert(id).second)
                    e.at("materialId").fail("material id " + std::to_string(id) + " is used twice");
                // The ids sit in the block's parameter 3 as floats, parallel to the sub-materials;
                // values must already have an entry at i.
                mm->blocks[0]->Slot(3)->values[i].f = float(id);
            }
        }
    } else if (auto* x = dynamic_cast<XRefMaterial*>(m)) {
        v.members({"id", "type", "name", "source", "file"});
        x->source = materialRef(v.at("source"));
        // Only the direct case is caught here. XRef materials that refer to each other in a longer
        // circle need checkCycles.
        if (x->source == m)
            v.at("source").fail("an XRef material cannot be its own source");
    } else if (auto* dx = dynamic_cast<DxMaterial*>(m)) {
        v.members({"id", "type", "name", "effectFile", "blocks"});
        dx->effectFile = v.at("effectFile").wstr();
        if (v.has("blocks"))
            blocks(dx->blocks, v.at("blocks"));
    } else {
        v.members({"id", "type", "class", "name", "subMaterials", "maps", "ambient", "diffuse", "specular", "blocks"});
        if (v.has("blocks"))
            blocks(m->blocks, v.at("blocks"));
        // items() returns its own vector, and its values point into the JSON document, so looping
        // over the result of a temporary is sound. The order of the list becomes the slot order.
        if (v.has("subMaterials"))
            for (const Val& e : v.at("subMaterials").items())
                m->subMtls.push_back(materialRef(e));
        if (v.has("maps"))
            for (const Val& e : v.at("maps").items())
                m->maps.push_back(textureRef(e));
        if (v.has("ambient"))
            m->ambient = v.at("ambient").color();
        if (v.has("diffuse"))
            m->diffuse = v.at("diffuse").color();
        if (v.has("specular"))
            m->specular = v.at("specular").color();
    }
    // Shared by all the branches, which is why "name" stands in each list of allowed members.
    if (v.has("name"))
        m->SetName(v.at("name").wstr());
}

}  // namespace SceneFileInternal
