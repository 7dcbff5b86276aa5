// Material creation: identities and sharing, shaders, opacity, textures with
// their channels and tiling, multi/sub materials, bump maps, clones and
// vertex colours.
#include "importer/tests/ImportFixture.h"

#include "importer/MaterialCreator.h"

namespace ImportTest {
namespace {

// These ids must agree with what importScene writes: geometries 1 and 2, image 1, and for effect n
// a material n. MATERIAL therefore leads to EFFECT and MATERIAL2 to EFFECT2, provided the test
// hands in an effect of that number.
const UniqueId MESH = id(Daskel::ClassIds::GEOMETRY, 1);
const UniqueId MESH2 = id(Daskel::ClassIds::GEOMETRY, 2);
const UniqueId IMAGE = id(Daskel::ClassIds::IMAGE, 1);
const UniqueId EFFECT = id(Daskel::ClassIds::EFFECT, 1);
const UniqueId EFFECT2 = id(Daskel::ClassIds::EFFECT, 2);
const UniqueId MATERIAL = id(Daskel::ClassIds::MATERIAL, 1);
const UniqueId MATERIAL2 = id(Daskel::ClassIds::MATERIAL, 2);


// A mesh of one triangle with uv sets 0 and 1 (so set 1 lands on channel 2).
std::unique_ptr<Daskel::Mesh> texturedMesh(uint64_t objectId, bool colors = false)
{
    // The name is built from the id, mesh1 for id 1, and SeveralBindingsMakeAMultiMaterial expects
    // it again as the name of the multi material.
    MeshBuilder b(objectId, "mesh" + std::to_string(objectId));
    b.positions({0, 0, 0, 1, 0, 0, 0, 1, 0});
    b.uvSet({0, 0, 1, 0, 0, 1}, 2).uvSet({0, 0, 1, 0, 0, 1}, 2);
    P& p = b.primitive(Daskel::MeshPrimitive::TRIANGLES, {0, 1, 2}, {}, 1);
    MeshBuilder::uvList(p, 0, 0, {0, 1, 2});
    // Indices of set 1 run on from the three pairs of set 0, so they are 3, 4, 5 and not 0, 1, 2.
    MeshBuilder::uvList(p, 1, 3, {3, 4, 5});
    if (colors) {
        b.colorSet({1, 0, 0, 0, 1, 0, 0, 0, 1}, 3);
        MeshBuilder::colorList(p, 0, 0, {0, 1, 2});
    }
    return b.take();
}

// Runs whole imports from effects built in memory. A test passes its effects and a node builder to
// importScene, then looks up the result by node name with materialOf. The image, the two meshes
// and the materials are the same in all scenes, so a test states just its effects, nodes and
// bindings.
class MaterialTest : public ImportTestBase {
protected:
    using Nodes = std::vector<std::unique_ptr<Daskel::Node>>;
    // Imports the effects (each with a material of the same number) and the nodes.
    void importScene(std::vector<std::unique_ptr<Daskel::Effect>> effects, std::function<Nodes()> nodes,
                     std::function<void(Daskel::IWriter&, const Load&)> extra = nullptr)
    {
        // A vector of unique_ptr cannot be copied, and the lambda below captures by copy. Holding
        // the vector through a shared_ptr makes the lambda copyable and keeps the effects alive
        // for as long as a copy of it exists.
        auto shared = std::make_shared<std::vector<std::unique_ptr<Daskel::Effect>>>(std::move(effects));
        // A failed assertion returns from importScene alone; the calling test runs on, which is
        // why most tests check the material for null before they use it.
        ASSERT_TRUE(importDocument([=, this](Daskel::IWriter& w, const Load& load) {
            auto a = asset();
            // With this authoring tool in the asset, the same transparent colour is expected to
            // give the opposite opacity, see OpacityFromTheTransparentValue.
            if (invert)
                a->appendValuePair("authoring_tool", "Google SketchUp 6");
            w.writeGlobalAsset(a.get());
            if (extra)
                extra(w, load);
            // Content is written for load number 0 alone. Any other load gets the asset and
            // whatever extra writes, so meshes and materials are not delivered twice.
            if (load.number != 0)
                return true;
            w.writeGeometry(texturedMesh(1).get());
            // Mesh 2 is the one with vertex colours; tests that need them bind to MESH2.
            w.writeGeometry(texturedMesh(2, true).get());
            Daskel::Image image(IMAGE);
            // The escaped space is deliberate: the texture test expects it decoded in the bitmap's
            // path.
            image.imageURI = Orvane::URI("textures/wood%20grain.png");
            w.writeImage(&image);
            for (const auto& e : *shared) {
                w.writeEffect(e.get());
                // The material takes the object number of its effect, so effect 2 is reached
                // through material 2. Two effects with one number would give two materials with
                // one id.
                Daskel::Material m(id(Daskel::ClassIds::MATERIAL, e->getUniqueId().objectId));
                m.instantiatedEffect = e->getUniqueId();
                w.writeMaterial(&m);
            }
            // The nodes are built here, inside the callback, because they are held by unique_ptr
            // and are handed over to the scene; a builder can make new ones whenever it is called.
            w.writeVisualScene(visualScene(1, nodes()).get());
            return true;
        }));
    }
    // Each texcoords pair is a texture map id, as given last to setTexture, and the uv set bound
    // to it. With {5, 1} a texture of map id 5 reads set 1, which is channel 2.
    static Nodes oneNode(const std::string& name, const UniqueId& mesh, uint32_t materialId, const UniqueId& material,
                         std::initializer_list<std::pair<uint32_t, uint64_t>> texcoords = {})
    {
        Nodes nodes;
        auto n = node(1, name);
        bind(instanceGeometry(*n, mesh), materialId, material, texcoords);
        nodes.push_back(std::move(n));
        return nodes;
    }
    // Null has three causes: no such node, a node without a material, or a material of another
    // class such as a MultiMtl. The first alone is also recorded as a failure. It is an EXPECT
    // because a fatal assertion cannot be used in a function that returns a value.
    StdMat2* materialOf(const std::u16string& name)
    {
        INode* n = findNode(name);
        EXPECT_NE(n, nullptr);
        return n ? dynamic_cast<StdMat2*>(n->GetMtl()) : nullptr;
    }
    // Read through the captured this while importScene runs, so it has to be set before that call.
    bool invert = false;
};

// An identity is compared by effect, then mask, then the channels whose mask bit is set. Equality
// and order must agree on this, since identities are the keys under which the creator keeps its
// materials.
TEST(MaterialIdentityTest, BytesOfClearedBitsPlayNoPart)
{
    Tavrin::MaterialIdentity a;
    a.effectId = EFFECT;
    a.textureMask = Tavrin::MaterialIdentity::AMBIENT;
    a.ambientChannel = 1;
    Tavrin::MaterialIdentity b = a;
    // The mask holds AMBIENT alone, so the diffuse channel is a leftover value and 7 must not make
    // the two differ.
    b.diffuseChannel = 7;
    EXPECT_EQ(a, b);
    // The ambient bit is set, so this channel does count: 1 sorts before 2.
    b.ambientChannel = 2;
    EXPECT_LT(a, b);
    Tavrin::MaterialIdentity c = a;
    c.textureMask |= Tavrin::MaterialIdentity::BUMP;
    EXPECT_LT(a, c);
    // The effect outranks the mask: d has the smaller mask of the two, yet sorts after c because
    // its effect id is larger.
    Tavrin::MaterialIdentity d = a;
    d.effectId = EFFECT2;
    EXPECT_LT(c, d);
}

TEST_F(MaterialTest, ShadersColoursAndShininess)
{
    // The expected outcome for a shader type. A false ambientSet or shininessSet means that the
    // effect's value must not reach the material. The specular colour is compared for all types
    // but Lambert, which is checked against a fresh material instead.
    struct Case {
        Daskel::EffectCommon::ShaderType kind;
        Class_ID shader;
        bool faceted;
        bool ambientSet;
        bool shininessSet;
        Color specular;
    };
    const Color diffuse(0.1f, 0.2f, 0.3f);
    const Color specular(0.7f, 0.8f, 0.9f);
    // Each row gets the same effect values, so differences come from the shader type alone.
    // Constant and unknown expect the diffuse colour as specular, 0.1, 0.2, 0.3, although the
    // effect says 0.7, 0.8, 0.9.
    const Case cases[] = {
        {Daskel::EffectCommon::SHADER_BLINN, BLINNShaderClassID, false, true, true, specular},
        {Daskel::EffectCommon::SHADER_PHONG, PHONGShaderClassID, false, true, true, specular},
        {Daskel::EffectCommon::SHADER_LAMBERT, PHONGShaderClassID, false, true, false, Color()},
        {Daskel::EffectCommon::SHADER_CONSTANT, BLINNShaderClassID, true, false, false, diffuse},
        {Daskel::EffectCommon::SHADER_UNKNOWN, PHONGShaderClassID, false, false, false, diffuse},
    };
    for (const Case& c : cases) {
        // Every case makes a node called Box; without clearing the scene, the lookup by name could
        // return the one of an earlier case.
        CurrentScene().clear();
        scene().unitType = UNITS_METERS;
        auto e = effect(1, "fx", c.kind);
        Daskel::EffectCommon& common = *e->commonEffects[0];
        setColor(common.diffuse, 0.1, 0.2, 0.3);
        setColor(common.ambient, 0.4, 0.5, 0.6);
        setColor(common.specular, 0.7, 0.8, 0.9);
        setColor(common.emission, 0.25, 0.5, 0.75);
        common.shininess = 20.0f;
        std::vector<std::unique_ptr<Daskel::Effect>> effects;
        effects.push_back(std::move(e));
        importScene(std::move(effects), [] { return oneNode("Box", MESH, 1, MATERIAL); });
        StdMat2* m = materialOf(u"Box");
        ASSERT_NE(m, nullptr) << int(c.kind);
        // A fresh material's values, to tell "not set" apart.
        StdMat2* fresh = NewDefaultStdMat();
        EXPECT_EQ(std::u16string(m->GetName().data()), u"fx");
        EXPECT_EQ(m->GetShader()->ClassID(), c.shader) << int(c.kind);
        EXPECT_EQ(m->GetFaceted() != 0, c.faceted) << int(c.kind);
        EXPECT_EQ(m->GetDiffuse(0), diffuse);
        // The comparison itself is compared with the flag, so a row with ambientSet false fails if
        // the effect's ambient colour gets through.
        EXPECT_EQ(m->GetAmbient(0) == Color(0.4f, 0.5f, 0.6f), c.ambientSet) << int(c.kind);
        // The condition is false for Lambert alone, whose specular must stay at the default.
        EXPECT_EQ(m->GetSpecular(0), c.shininessSet || c.kind == Daskel::EffectCommon::SHADER_CONSTANT ||
                                             c.kind == Daskel::EffectCommon::SHADER_UNKNOWN
                                         ? c.specular
                                         : fresh->GetSpecular(0))
            << int(c.kind);
        // Shininess is scaled by a hundredth: 20 in the effect becomes 0.2, and the shininess
        // strength takes the same number.
        EXPECT_FLOAT_EQ(m->GetShininess(0), c.shininessSet ? 0.2f : fresh->GetShininess(0)) << int(c.kind);
        EXPECT_FLOAT_EQ(m->GetShinStr(0), c.shininessSet ? 0.2f : fresh->GetShinStr(0)) << int(c.kind);
        EXPECT_TRUE(m->GetSelfIllumColorOn());
        EXPECT_EQ(m->GetSelfIllumColor(0), Color(0.25f, 0.5f, 0.75f));
    }
}

// A shininess given as a parameter has no number of its own and counts as 1, which the same
// scaling turns into 0.01. No emission is set here, so self-illumination must stay off, unlike in
// the test above.
TEST_F(MaterialTest, ShininessOfAParameterIsOne)
{
    auto e = effect(1, "fx", Daskel::EffectCommon::SHADER_PHONG);
    e->commonEffects[0]->shininess.type = Daskel::FloatOrParam::PARAM;
    std::vector<std::unique_ptr<Daskel::Effect>> effects;
    effects.push_back(std::move(e));
    importScene(std::move(effects), [] { return oneNode("Box", MESH, 1, MATERIAL); });
    EXPECT_FLOAT_EQ(materialOf(u"Box")->GetShininess(0), 0.01f);
    EXPECT_FALSE(materialOf(u"Box")->GetSelfIllumColorOn());
    EXPECT_FLOAT_EQ(materialOf(u"Box")->GetSelfIllum(0), 0.0f);
}

// The expected 0.4 is the mean of 0.2, 0.4 and 0.6, and the inverted case gives 1 - 0.4 = 0.6. A
// texture in place of the colour leaves the opacity value at 0 and fills the opacity slot with a
// map.
TEST_F(MaterialTest, OpacityFromTheTransparentValue)
{
    struct Case {
        bool invertTransparency;
        bool texture;
        float opacity;
    };
    for (Case c : {Case{false, false, 0.4f}, Case{true, false, 0.6f}, Case{false, true, 0.0f}}) {
        CurrentScene().clear();
        scene().unitType = UNITS_METERS;
        invert = c.invertTransparency;
        auto e = effect(1, "fx", Daskel::EffectCommon::SHADER_BLINN);
        Daskel::EffectCommon& common = *e->commonEffects[0];
        if (c.texture) {
            sampler(common, IMAGE);
            // Sampler index 0 is the one added just above; 5 is a map id that the node leaves
            // unbound, which does not keep the map from being created.
            setTexture(common.transparent, 0, 5);
        } else {
            setColor(common.transparent, 0.2, 0.4, 0.6);
        }
        std::vector<std::unique_ptr<Daskel::Effect>> effects;
        effects.push_back(std::move(e));
        importScene(std::move(effects), [] { return oneNode("Box", MESH, 1, MATERIAL); });
        StdMat2* m = materialOf(u"Box");
        ASSERT_NE(m, nullptr);
        // The value comes out of floating-point arithmetic, so it is compared with a tolerance.
        EXPECT_NEAR(m->GetOpacity(0), c.opacity, 1e-6f);
        EXPECT_EQ(m->GetSubTexmap(ID_OP) != nullptr, c.texture);
    }
}

TEST_F(MaterialTest, TexturesTakeTheirChannelTilingAndPath)
{
    auto e = effect(1, "fx", Daskel::EffectCommon::SHADER_BLINN);
    Daskel::EffectCommon& common = *e->commonEffects[0];
    Daskel::Sampler& s = sampler(common, IMAGE);
    s.wrapS = Daskel::Sampler::WRAP_MODE_WRAP;
    s.wrapT = Daskel::Sampler::WRAP_MODE_MIRROR;
    // The second sampler gets index 1. Clamp and border both stand for no repetition, so its map
    // must end up with no tiling flag at all.
    Daskel::Sampler& clamp = sampler(common, IMAGE);
    clamp.wrapS = Daskel::Sampler::WRAP_MODE_CLAMP;
    clamp.wrapT = Daskel::Sampler::WRAP_MODE_BORDER;
    setTexture(common.diffuse, 0, 5);   // bound to set 1: channel 2
    setTexture(common.ambient, 1, 6);   // no binding: channel 1
    setTexture(common.specular, 7, 5);  // no such sampler: no map
    std::vector<std::unique_ptr<Daskel::Effect>> effects;
    effects.push_back(std::move(e));
    // Map id 5 is the one bound. The ambient texture uses id 6, finds no binding and falls back to
    // channel 1.
    importScene(std::move(effects), [] { return oneNode("Box", MESH, 1, MATERIAL, {{5, 1}}); });
    StdMat2* m = materialOf(u"Box");
    ASSERT_NE(m, nullptr);
    auto* diffuse = dynamic_cast<BitmapTex*>(m->GetSubTexmap(ID_DI));
    ASSERT_NE(diffuse, nullptr);
    EXPECT_EQ(diffuse->GetMapChannel(), 2);
    // The S mode sets the U flag and the T mode the V flag; unequal modes would show them swapped.
    EXPECT_EQ(diffuse->uvGen->GetTextureTiling(), U_WRAP | V_MIRROR);
    // The relative URI is resolved against the document's folder, its %20 decoded and its slashes
    // turned into backslashes.
    EXPECT_EQ(std::u16string(diffuse->GetMapName()), u"\\work\\scenes\\textures\\wood grain.png");
    EXPECT_EQ(m->activeTexmap, diffuse);
    EXPECT_TRUE(m->TestMtlFlag(MTL_TEX_DISPLAY_ENABLED));
    auto* ambient = dynamic_cast<BitmapTex*>(m->GetSubTexmap(ID_AM));
    ASSERT_NE(ambient, nullptr);
    EXPECT_EQ(ambient->GetMapChannel(), 1);
    EXPECT_EQ(ambient->uvGen->GetTextureTiling(), 0);
    EXPECT_FLOAT_EQ(m->GetTexmapAmt(ID_AM, 0), 1.0f);
    EXPECT_EQ(m->GetSubTexmap(ID_SP), nullptr);
}

// One document material can become several scene materials, as the uv channel is part of the
// identity. N1 and N2 agree in effect and channel and must share one object; N3 reads the same
// texture through another channel and needs its own.
TEST_F(MaterialTest, MaterialsAreSharedByIdentity)
{
    auto e = effect(1, "fx", Daskel::EffectCommon::SHADER_BLINN);
    sampler(*e->commonEffects[0], IMAGE);
    setTexture(e->commonEffects[0]->diffuse, 0, 5);
    std::vector<std::unique_ptr<Daskel::Effect>> effects;
    effects.push_back(std::move(e));
    importScene(std::move(effects), [] {
        Nodes nodes;
        for (uint64_t i = 1; i <= 3; ++i) {
            auto n = node(i, "N" + std::to_string(i));
            // N1 and N2: set 1 on channel 2; N3: set 0 on channel 1.
            bind(instanceGeometry(*n, i == 3 ? MESH2 : MESH), 1, MATERIAL, {{5, i == 3 ? 0u : 1u}});
            nodes.push_back(std::move(n));
        }
        return nodes;
    });
    EXPECT_EQ(materialOf(u"N1"), materialOf(u"N2"));
    EXPECT_NE(materialOf(u"N1"), materialOf(u"N3"));
    EXPECT_EQ(dynamic_cast<BitmapTex*>(materialOf(u"N3")->GetSubTexmap(ID_DI))->GetMapChannel(), 1);
}

// The binding's id is the slot index, so the multi material needs as many slots as the largest id
// plus one. Ids 3, 2 and 1 give four slots, where slot 0 belongs to no binding and slot 2 names a
// material that does not exist.
TEST_F(MaterialTest, SeveralBindingsMakeAMultiMaterial)
{
    std::vector<std::unique_ptr<Daskel::Effect>> effects;
    effects.push_back(effect(1, "red", Daskel::EffectCommon::SHADER_BLINN));
    effects.push_back(effect(2, "blue", Daskel::EffectCommon::SHADER_BLINN));
    importScene(std::move(effects), [] {
        Nodes nodes;
        auto n = node(1, "Box01");
        Daskel::InstanceGeometry& g = instanceGeometry(*n, MESH);
        // Unsorted: the last binding's id is not the largest.
        bind(g, 3, MATERIAL2).name = "trim";
        bind(g, 2, id(Daskel::ClassIds::MATERIAL, 99)).name = "lost";  // no such material
        bind(g, 1, MATERIAL).name = "bricks";
        nodes.push_back(std::move(n));
        auto single = node(2, "Lonely");
        // A single binding to an unknown material yields no material at all, rather than an empty
        // multi material.
        bind(instanceGeometry(*single, MESH), 1, id(Daskel::ClassIds::MATERIAL, 98));
        nodes.push_back(std::move(single));
        return nodes;
    });
    auto* multi = dynamic_cast<MultiMtl*>(findNode(u"Box01")->GetMtl());
    ASSERT_NE(multi, nullptr);
    // Named after the mesh whose faces index it, each slot by its symbol.
    EXPECT_EQ(std::u16string(multi->GetName().data()), u"mesh1");
    ASSERT_EQ(multi->NumSubMtls(), 4);
    EXPECT_EQ(multi->GetSubMtl(0), nullptr);
    EXPECT_EQ(std::u16string(multi->GetSubMtl(1)->GetName().data()), u"red");
    EXPECT_EQ(multi->GetSubMtl(2), nullptr);
    EXPECT_EQ(std::u16string(multi->GetSubMtl(3)->GetName().data()), u"blue");
    // Slot 2 keeps its symbol even though its material is null, so the gap can still be recognised
    // by name.
    const char16_t* const slots[] = {u"", u"bricks", u"lost", u"trim"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(std::u16string(multi->GetSubMtlSlotName(i).data()), slots[i]) << i;
    EXPECT_EQ(findNode(u"Lonely")->GetMtl(), nullptr);
}

TEST_F(MaterialTest, HeightFieldBumpGoesToTheBumpSlot)
{
    auto e = effect(1, "bumpy", Daskel::EffectCommon::SHADER_BLINN);
    sampler(*e->commonEffects[0], IMAGE);
    std::vector<std::unique_ptr<Daskel::Effect>> effects;
    effects.push_back(std::move(e));
    importScene(std::move(effects), [] { return oneNode("Box", MESH, 1, MATERIAL, {{8, 1}}); });
    // The extra handler appends the bump's texture record to the effect, here to the kept copy.
    Tavrin::DocumentImporter& d = *last;
    // A reference to the importer's own copy, so that what the handler adds is seen by the creator
    // further down.
    Daskel::Effect& kept = d.effects.at(EFFECT);
    Morrask::IExtraDataCallbackHandler& h = *d.extraDataHandler;
    // This call tells the handler which effect the following elements belong to, so it has to come
    // before the first elementBegin.
    ASSERT_TRUE(h.parseElement("Vellanor3dsMax", Tavrin::ExtraDataHandler::TECHNIQUE_HASH, EFFECT, &kept));
    // Attributes are a flat list of names and values in turn, ended by a null pointer.
    const char* bumpAttributes[] = {"bumptype", "HEIGHTFIELD", nullptr};
    h.elementBegin("bump", bumpAttributes);
    const char* textureAttributes[] = {"texture", "sampler0", "texcoord", "CHANNEL1", nullptr};
    h.elementBegin("texture", textureAttributes);
    h.elementEnd("texture");
    h.elementEnd("bump");
    ASSERT_EQ(kept.extraTextureAttributes.getCount(), 1u);
    EXPECT_EQ(kept.extraTextureAttributes[0]->textureSampler, "sampler0");
    // What the loader resolves at the end of the profile.
    kept.extraTextureAttributes[0]->samplerId = 0;
    // Map id 8 is the one the node binds to set 1, hence channel 2 below.
    kept.extraTextureAttributes[0]->textureMapId = 8;
    // The bump parameters refer to the texture by its index in extraTextureAttributes, here the
    // first.
    ASSERT_EQ(d.bumpParameters.at(EFFECT).textureIndex, std::optional<uint64_t>(0));
    // The import has already given Box a material without the bump. A second creator over the same
    // importer starts with no created materials, builds one with the bump and assigns it to the
    // node.
    Tavrin::MaterialCreator creator(&d);
    ASSERT_TRUE(creator.create());
    StdMat2* m = materialOf(u"Box");
    ASSERT_NE(m, nullptr);
    auto* bump = dynamic_cast<BitmapTex*>(m->GetSubTexmap(ID_BU));
    ASSERT_NE(bump, nullptr);
    EXPECT_EQ(bump->GetMapChannel(), 2);
    ASSERT_EQ(creator.createdMaterials.size(), 1u);
    // The effect has no other texture, so the mask must equal the bump bit exactly.
    EXPECT_EQ(creator.createdMaterials.begin()->first.textureMask, Tavrin::MaterialIdentity::BUMP);
}

TEST_F(MaterialTest, ClonesTakeTheSourceMaterialAndVertexColoursShow)
{
    std::vector<std::unique_ptr<Daskel::Effect>> effects;
    effects.push_back(effect(1, "fx", Daskel::EffectCommon::SHADER_BLINN));
    importScene(std::move(effects), [] {
        Nodes nodes;
        auto a = node(1, "A");
        bind(instanceGeometry(*a, MESH2), 1, MATERIAL);
        nodes.push_back(std::move(a));
        auto b = node(2, "B");
        // B refers to node 1, which is A, so the import must put a clone of A below B.
        instanceNode(*b, id(Daskel::ClassIds::NODE, 1));
        nodes.push_back(std::move(b));
        return nodes;
    });
    INode* a = findNode(u"A");
    INode* clone = findNode(u"B")->GetChildNode(0);
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(a->GetMtl(), nullptr);
    // The same pointer is expected, not an equal copy.
    EXPECT_EQ(clone->GetMtl(), a->GetMtl());
    // Vertex colour display is set on the node and not on the shared mesh, so the clone has to be
    // checked as well.
    for (INode* n : {a, clone}) {
        EXPECT_EQ(n->GetCVertMode(), 1);
        EXPECT_EQ(n->GetShadeCVerts(), 1);
    }
}

}  // namespace
}  // namespace ImportTest
