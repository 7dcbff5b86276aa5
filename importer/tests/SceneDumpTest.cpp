// A whole import of a scripted document with meshes, materials and their
// textures, a multi/sub material, lights, a skylight, cameras and an up
// axis, compared with its golden scene dump.
#include "importer/tests/ImportFixture.h"

#include <cstring>

namespace ImportTest {
namespace {

const UniqueId MESH = id(Daskel::ClassIds::GEOMETRY, 1);
const UniqueId IMAGE = id(Daskel::ClassIds::IMAGE, 1);
const UniqueId LAMP = id(Daskel::ClassIds::LIGHT, 1);
const UniqueId SKY = id(Daskel::ClassIds::LIGHT, 2);
const UniqueId CAMERA = id(Daskel::ClassIds::CAMERA, 1);

// Load number 0 writes the whole document. A later load stops after the unit, the up axis and the
// skylight's extra.
bool writeDocument(Daskel::IWriter& w, const Load& load)
{
    // One document unit is 0.0254 metres, an inch. The test sets the scene to inches too, so the
    // unit scale is 1 and the crate stays 10 wide.
    auto a = asset(0.0254, Daskel::FileInfo::Y_UP);
    w.writeGlobalAsset(a.get());
    // The skylight's extra comes with the light, in both loads.
    Morrask::IExtraDataCallbackHandler& extra = *load.extra.front();
    // The handler gets the elements only if it accepts them for SKY, the id the light itself is
    // written with below.
    if (extra.parseElement("Vellanor3dsMax", 0x72FDF4, SKY, nullptr)) {
        const char* none[] = {nullptr};
        extra.elementBegin("skylight", none);
        // The second value starts with a newline and two spaces, so whatever reads the flag has to
        // cope with white space before the 1.
        for (auto [name, text] : {std::pair{"multiplier", "2"}, std::pair{"cast_shadows", "\n  1"}}) {
            extra.elementBegin(name, none);
            extra.textData(text, std::strlen(text));
            extra.elementEnd(name);
        }
        extra.elementEnd("skylight");
    }
    if (load.number != 0)
        return true;

    MeshBuilder mesh(1, "Crate");
    mesh.positions({0, 0, 0, 10, 0, 0, 10, 10, 0, 0, 10, 0});
    mesh.normals({0, 0, 1});
    mesh.uvSet({0, 0, 1, 0, 1, 1, 0, 1}, 2);
    // One face of four corners, all using the single normal. The last argument, 1, is the slot
    // that bind later gives material 1.
    P& top = mesh.primitive(P::POLYLIST, {0, 1, 2, 3}, {4}, 1);
    MeshBuilder::normals(top, {0, 0, 0, 0});
    MeshBuilder::uvList(top, 0, 0, {0, 1, 2, 3});
    // Reuses three of the corners, wound the other way, with UVs but no normals. Its slot is 2, so
    // one mesh carries two materials and needs a multi/sub material.
    P& side = mesh.primitive(P::TRIANGLES, {0, 2, 1}, {}, 2);
    MeshBuilder::uvList(side, 0, 0, {0, 2, 1});
    w.writeGeometry(&mesh.mesh());

    Daskel::Image image(IMAGE);
    image.imageURI = Orvane::URI("maps/crate.png");
    w.writeImage(&image);
    auto wood = effect(1, "wood", Daskel::EffectCommon::SHADER_PHONG);
    Daskel::EffectCommon& c = *wood->commonEffects[0];
    sampler(c, IMAGE).wrapT = Daskel::Sampler::WRAP_MODE_MIRROR;
    setTexture(c.diffuse, 0, 1);
    setColor(c.ambient, 0.1, 0.1, 0.1);
    setColor(c.specular, 1, 1, 1);
    setColor(c.transparent, 0.9, 0.9, 0.9);
    c.shininess = 40.0f;
    w.writeEffect(wood.get());
    auto paint = effect(2, "paint", Daskel::EffectCommon::SHADER_LAMBERT);
    setColor(paint->commonEffects[0]->diffuse, 0.8, 0.1, 0.1);
    w.writeEffect(paint.get());
    for (uint64_t n : {1u, 2u}) {
        Daskel::Material m(id(Daskel::ClassIds::MATERIAL, n));
        m.instantiatedEffect = id(Daskel::ClassIds::EFFECT, n);
        w.writeMaterial(&m);
    }

    Daskel::Light lamp(LAMP);
    lamp.name = "Lamp";
    lamp.lightType = Daskel::Light::SPOT_LIGHT;
    lamp.color = Daskel::Color(1, 0.9, 0.8, 1);
    lamp.constantAttenuation.value = 0;
    lamp.linearAttenuation.value = 0.5;
    lamp.fallOffAngle.value = 30;
    w.writeLight(&lamp);
    Daskel::Light sky(SKY);
    sky.name = "Sky";
    // Written as a plain directional light. The extra sent above under the same id is what makes
    // it a skylight.
    sky.lightType = Daskel::Light::DIRECTIONAL_LIGHT;
    sky.color = Daskel::Color(0.5, 0.6, 0.7, 1);
    w.writeLight(&sky);
    // No node below instances this light, unlike the other two.
    Daskel::Light ambient(id(Daskel::ClassIds::LIGHT, 3));
    ambient.lightType = Daskel::Light::AMBIENT_LIGHT;
    ambient.color = Daskel::Color(0.2, 0.2, 0.2, 1);
    w.writeLight(&ambient);
    Daskel::Camera camera(CAMERA);
    camera.name = "Eye";
    camera.cameraType = Daskel::Camera::PERSPECTIVE;
    // Only the vertical angle is given, so the horizontal one depends on the image aspect. At 4:3,
    // 30 degrees gives 2 * atan(tan(15) * 4/3), about 39.3 degrees.
    camera.descriptionType = Daskel::Camera::SINGLE_Y;
    camera.y.value = 30;
    camera.nearClippingPlane.value = 1;
    camera.farClippingPlane.value = 1000;
    w.writeCamera(&camera);

    std::vector<std::unique_ptr<Daskel::Node>> roots;
    auto crate = node(1, "Crate01");
    translate(*crate, 0, 0, 10);
    Daskel::InstanceGeometry& g = instanceGeometry(*crate, MESH);
    bind(g, 1, id(Daskel::ClassIds::MATERIAL, 1), {{1, 0}});
    bind(g, 2, id(Daskel::ClassIds::MATERIAL, 2));
    roots.push_back(std::move(crate));
    auto rig = node(2, "Rig");
    translate(*rig, 0, 50, 0);
    instanceLight(*rig, LAMP);
    instanceCamera(*rig, CAMERA);
    roots.push_back(std::move(rig));
    // The node has no name of its own, so the scene node is named after the light, Sky.
    auto skyNode = node(3, "");
    instanceLight(*skyNode, SKY);
    roots.push_back(std::move(skyNode));
    w.writeVisualScene(visualScene(1, std::move(roots)).get());
    return true;
}

class SceneDumpTest : public ImportTestBase {};

TEST_F(SceneDumpTest, ScriptedDocumentGivesTheGoldenScene)
{
    // Unit and aspect are set before the import because lengths and the camera's angle depend on
    // them.
    scene().unitType = UNITS_INCHES;
    GetCOREInterface()->SetRendImageAspect(4.0f / 3.0f);
    ASSERT_TRUE(importDocument(writeDocument));
    expectGoldenScene("scripted.json");
}

}  // namespace
}  // namespace ImportTest
