/*
 * Checks mesh, primitive and spline records: how they start, how vertex data from several sources
 * is joined, and who frees the nested objects. Vertex data is one flat list of numbers, float or
 * double, with a description per appended source. Primitives hold index lists into such data, and
 * the mesh owns the primitives appended to it. The ownership test has few assertions of its own,
 * because its real check is the teardown when the mesh leaves scope.
 */
#include "framework/Geometry.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Daskel::MeshPrimitive;
using Daskel::UniqueId;

TEST(MeshTest, NewMeshHasUnknownEmptyVertexData) {
    const Daskel::Mesh mesh(UniqueId(359, 0, 0));
    EXPECT_EQ(mesh.getType(), Daskel::Geometry::GEO_TYPE_MESH);
    for (const Daskel::MeshVertexData* data :
         {&mesh.positions, &mesh.normals, &mesh.colors, &mesh.uvCoords, &mesh.tangents, &mesh.binormals}) {
        // The element type is undecided until the first append, so code reading the data has to
        // handle the unknown type as well as float and double.
        EXPECT_EQ(data->getType(), Daskel::FloatOrDoubleArray::DATA_TYPE_UNKNOWN);
        EXPECT_EQ(data->getValuesCount(), 0u);
        EXPECT_EQ(data->inputInfos.getCount(), 0u);
        EXPECT_EQ(data->inputInfos.getFlags(), 0u);
    }
    // The primitives array starts with flags 3, unlike the input descriptions above, which start
    // with 0.
    EXPECT_EQ(mesh.primitives.getFlags(), 3u);
}

TEST(MeshTest, SourcesAreConcatenatedWithTheirDescriptions) {
    Daskel::Mesh mesh(UniqueId(359, 0, 0));
    const std::vector<float> first(12, 1.0f);   // 4 normals
    const std::vector<float> second(18, 2.0f);  // 6 normals
    ASSERT_TRUE(mesh.normals.appendValues(first.data(), first.size(), "normals-a", 3));
    ASSERT_TRUE(mesh.normals.appendValues(second.data(), second.size(), "normals-b", 3));
    EXPECT_EQ(mesh.normals.getType(), Daskel::FloatOrDoubleArray::DATA_TYPE_FLOAT);
    // The lists are joined end to end: 12 + 18 = 30 values, or 10 normals of 3 components.
    EXPECT_EQ(mesh.normals.getValuesCount() / 3, 10u);
    ASSERT_EQ(mesh.normals.inputInfos.getCount(), 2u);
    EXPECT_EQ(mesh.normals.inputInfos[1]->name, "normals-b");
    EXPECT_EQ(mesh.normals.inputInfos[1]->stride, 3u);
    // The length counts single values, not normals: 18 values at a stride of 3 are 6 normals.
    EXPECT_EQ(mesh.normals.inputInfos[1]->length, 18u);
    // A double source cannot join a float list.
    const double doubles[] = {1.0, 2.0, 3.0};
    // The first append fixed the type as float. A mismatch is reported by returning false, and no
    // description is added, so descriptions and data stay in step.
    EXPECT_FALSE(mesh.normals.appendValues(doubles, 3, "normals-c", 3));
    EXPECT_EQ(mesh.normals.inputInfos.getCount(), 2u);
    // Colours stay empty when no primitive uses them.
    EXPECT_EQ(mesh.colors.getType(), Daskel::FloatOrDoubleArray::DATA_TYPE_UNKNOWN);
}

TEST(MeshTest, PrimitivesAndTheirListsAreDestroyedWithTheMesh) {
    Daskel::Mesh mesh(UniqueId(359, 0, 0));
    // Allocated with new because the mesh deletes its primitives; a primitive on the stack would
    // be destroyed twice.
    auto* triangles = new Daskel::Triangles(UniqueId(520, 0, 0));
    triangles->material = "mat";
    triangles->materialId = 1;
    const uint32_t indices[] = {0, 1, 2};
    triangles->positionIndices.appendValues(indices, 3);
    triangles->normalIndices.appendValues(indices, 3);
    triangles->tangentIndices.appendValues(indices, 3);
    triangles->binormalIndices.append(6);
    triangles->faceCount = 1;
    auto* list = new Daskel::IndexList();
    list->name = "uv";
    list->initialIndex = 4;
    list->setIndex = 1;
    list->indices.appendValues(indices, 3);
    // The list now belongs to the primitive, which itself goes to the mesh below, so ownership
    // forms a chain from mesh to primitive to list.
    triangles->uvCoordIndices.append(list);
    triangles->colorIndices.append(new Daskel::MeshPrimitive::IndexList());
    mesh.primitives.append(triangles);
    // A null entry is allowed and takes up a position, which is why the polylist is found at index
    // 2 and the fans at index 3.
    mesh.primitives.append(nullptr);

    auto* polylist = new Daskel::Polylist(UniqueId(520, 1, 0));
    polylist->faceVertexCounts.append(4);
    mesh.primitives.append(polylist);
    // This type is told its primitive kind by the caller, whereas Triangles, Polylist and Lines
    // set their own.
    auto* fans = new Daskel::MeshPrimitiveWithGroupCount(UniqueId(520, 2, 0), MeshPrimitive::TRIANGLE_FANS);
    fans->groupCount = 1;
    mesh.primitives.append(fans);

    EXPECT_EQ(mesh.primitives[0]->getPrimitiveType(), MeshPrimitive::TRIANGLES);
    EXPECT_EQ(mesh.primitives[2]->getPrimitiveType(), MeshPrimitive::POLYLIST);
    EXPECT_EQ(mesh.primitives[3]->getPrimitiveType(), MeshPrimitive::TRIANGLE_FANS);
    EXPECT_EQ(Daskel::Lines(UniqueId(520, 3, 0)).getPrimitiveType(), MeshPrimitive::LINES);
    // The sanitizer build checks that each of these is freed exactly once.
}

TEST(MeshPrimitiveTest, Defaults) {
    const Daskel::MeshPrimitiveWithFaceVertexCount primitive(UniqueId(520, 0, 0), MeshPrimitive::POLYGONS);
    EXPECT_EQ(primitive.faceCount, 0u);
    EXPECT_TRUE(primitive.material.empty());
    EXPECT_EQ(primitive.materialId, 0u);
    // Index arrays do not all start alike: positions, normals and face vertex counts have flags 3,
    // tangents and binormals 0.
    EXPECT_EQ(primitive.positionIndices.getFlags(), 3u);
    EXPECT_EQ(primitive.normalIndices.getFlags(), 3u);
    EXPECT_EQ(primitive.tangentIndices.getFlags(), 0u);
    EXPECT_EQ(primitive.binormalIndices.getFlags(), 0u);
    EXPECT_EQ(primitive.colorIndices.getCount(), 0u);
    EXPECT_EQ(primitive.faceVertexCounts.getFlags(), 3u);
    const Daskel::IndexList list;
    EXPECT_EQ(list.stride, 0u);
    EXPECT_EQ(list.setIndex, 0u);
    EXPECT_EQ(list.initialIndex, 0u);
}

TEST(SplineTest, InterpolationsInOrder) {
    Daskel::Spline spline(UniqueId(359, 1, 0));
    EXPECT_EQ(spline.getType(), Daskel::Geometry::GEO_TYPE_SPLINE);
    EXPECT_EQ(spline.interpolations.getFlags(), 0u);
    // The enumerators are stored as plain int32_t values, LINEAR as 0 and BEZIER as 1, and repeats
    // are kept.
    for (int32_t value : {Daskel::Spline::LINEAR, Daskel::Spline::BEZIER, Daskel::Spline::BEZIER}) {
        spline.interpolations.append(value);
    }
    ASSERT_EQ(spline.interpolations.getCount(), 3u);
    EXPECT_EQ(spline.interpolations[0], 0);
    EXPECT_EQ(spline.interpolations[1], 1);
    EXPECT_EQ(spline.interpolations[2], 1);
    const double cvs[] = {0, 0, 0, 1, 1, 1};
    // Six values at a stride of 3 make two control points. As the first append, it turns the
    // unknown type into double.
    spline.controlVertices.appendValues(cvs, 6, "cvs", 3);
    EXPECT_EQ(spline.controlVertices.getType(), Daskel::FloatOrDoubleArray::DATA_TYPE_DOUBLE);
}

}  // namespace
