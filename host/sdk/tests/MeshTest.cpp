/*
 * Checks how meshes get their normals, how polygon and triangle meshes convert into each other,
 * and how a parametric box becomes a triangle object. The normals tests share a small folded quad
 * and call SpecifyNormals before they fetch the normal spec, then let CheckNormals fill it or
 * leave it alone. The conversion tests follow vertex indices, materials and map faces through the
 * change, and settle who must delete the result.
 */
#include "host/sdk/Primitives.h"
#include "host/sdk/Scene.h"

#include <gtest/gtest.h>

namespace {

Mesh quad(DWORD groupA, DWORD groupB)
{
    // Two triangles folded along the diagonal 0-2.
    Mesh m;
    // Corner 2 is lifted to z = 1, so the faces point along (0, -1, 1) and (-1, 0, 1): different
    // directions, both with a positive z.
    m.verts = {{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, {0.0f, 1.0f, 0.0f}};
    m.faces.resize(2);
    m.faces[0].setVerts(0, 1, 2);
    m.faces[0].smGroup = groupA;
    m.faces[1].setVerts(0, 2, 3);
    m.faces[1].smGroup = groupB;
    return m;
}

}  // namespace

TEST(Meshes, CheckNormalsBuildsNormalsBySmoothingGroup)
{
    struct Case {
        DWORD a, b;
        int normals;
    };
    // Shared group: one normal per vertex; different or no groups: the
    // shared corners split.
    const Case cases[] = {{1, 1, 4}, {1, 2, 6}, {0, 0, 6}, {3, 2, 4}};
    // Groups are bit masks. 3 and 2 share a bit and smooth to 4 normals; 1 and 2 share none, so
    // corners 0 and 2 each split and give 4 + 2 = 6.
    for (const Case& c : cases) {
        Mesh m = quad(c.a, c.b);
        m.SpecifyNormals();
        MeshNormalSpec* n = m.GetSpecifiedNormals();
        n->CheckNormals();
        EXPECT_TRUE(n->GetFlag(MESH_NORMAL_NORMALS_BUILT));
        EXPECT_EQ(n->GetNumNormals(), c.normals) << c.a << "/" << c.b;
        for (int f = 0; f < 2; ++f)
            for (int k = 0; k < 3; ++k) {
                Point3 v = n->GetNormal(f, k);
                EXPECT_NEAR(v.Length(), 1.0f, 1e-5f);
                EXPECT_GT(v.z, 0.0f);
            }
    }
}

TEST(Meshes, CheckNormalsKeepsSpecifiedNormals)
{
    Mesh m = quad(1, 1);
    m.SpecifyNormals();
    MeshNormalSpec* n = m.GetSpecifiedNormals();
    // One normal serves all six corners. Building by smoothing group would give 4 here, so a count
    // of 1 proves that it was kept.
    n->SetNumNormals(1);
    n->Normal(0) = Point3(0.0f, 0.0f, 1.0f);
    n->SetNumFaces(2);
    for (int f = 0; f < 2; ++f)
        for (int k = 0; k < 3; ++k)
            n->Face(f).SetNormalID(k, 0);
    n->CheckNormals();
    EXPECT_EQ(n->GetNumNormals(), 1);
    EXPECT_FALSE(n->GetFlag(MESH_NORMAL_NORMALS_COMPUTED));
}

TEST(Meshes, PolygonsAndTrianglesConvertWithTheirMaps)
{
    MNMesh poly;
    poly.setNumVerts(5);
    for (int i = 0; i < 5; ++i)
        poly.v[std::size_t(i)].p = Point3(float(i), float(i % 2), 0.0f);
    int pentagon[5] = {0, 1, 2, 3, 4};
    poly.setNumFaces(1);
    poly.f[0].MakePoly(5, pentagon);
    poly.f[0].material = 3;
    poly.InitMap(1);
    EXPECT_FALSE(poly.M(1)->GetFlag(MN_DEAD));
    EXPECT_EQ(poly.M(5), nullptr);

    Mesh tri;
    MNMeshToMesh(poly, tri);
    // Five corners give 5 - 2 = 3 triangles, fanned from corner 0, so the last one is 0, 3, 4.
    ASSERT_EQ(tri.getNumFaces(), 3);
    EXPECT_EQ(tri.faces[2].v[0], 0u);
    EXPECT_EQ(tri.faces[2].v[1], 3u);
    EXPECT_EQ(tri.faces[2].v[2], 4u);
    EXPECT_EQ(tri.faces[1].getMatID(), 3);
    ASSERT_TRUE(tri.mapSupport(1));
    EXPECT_EQ(tri.Map(1).tf[2].t[2], 4u);
    EXPECT_FALSE(tri.mapSupport(0));

    MNMesh back;
    MeshToMNMesh(tri, back);
    // The way back does not join the triangles into the pentagon again.
    EXPECT_EQ(back.numf(), 3);
    EXPECT_EQ(back.f[0].deg, 3);
    EXPECT_FALSE(back.M(1)->GetFlag(MN_DEAD));
}

TEST(Meshes, PrimitivesConvertToMeshesOwnedByTheCaller)
{
    Scene scene;
    ScopedCurrentScene current(scene);
    auto* box = scene.create<ParametricObject>(BOXOBJ_CLASS_ID, u"Box");
    box->pblock = scene.create<IParamBlock>();
    for (const ParamSpec& p : findPrimitive("box")->params) {
        CtrlValue v;
        v.f = p.value;
        box->pblock->AddParam(p.type, v);
    }
    ASSERT_TRUE(buildPrimitiveMesh(*box, box->mesh));
    ASSERT_TRUE(box->CanConvertToType(TRIOBJ_CLASS_ID));
    Object* converted = box->ConvertToType(0, TRIOBJ_CLASS_ID);
    ASSERT_NE(converted, box);
    auto* tri = static_cast<TriObject*>(converted);
    // Eight corners, and six sides of two triangles each.
    EXPECT_EQ(tri->mesh.getNumVerts(), 8);
    EXPECT_EQ(tri->mesh.getNumFaces(), 12);
    EXPECT_FALSE(scene.owns(tri));
    // The scene does not own the converted object, so the test deletes it; the one created below
    // belongs to the scene and is left to it.
    tri->DeleteThis();
    // A triangle object converts to itself.
    TriObject* own = CreateNewTriObject();
    EXPECT_EQ(own->ConvertToType(0, TRIOBJ_CLASS_ID), own);
    EXPECT_TRUE(scene.owns(own));
}
