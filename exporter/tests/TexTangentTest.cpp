#include "exporter/TexTangentCalculator.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Tavrin::Vector3;

// A mesh given as plain tables.
struct TableMesh : Tavrin::IMeshAccess {
    std::vector<Vector3> vertices, normals, texCoords;
    std::vector<std::array<int32_t, 3>> faceVertices, faceNormals, faceTexCoords;

    int32_t getFaceCount() const override { return int32_t(faceVertices.size()); }
    int32_t getVerticesPerFace() const override { return 3; }
    int32_t getFaceVertexIndex(int32_t f, int32_t k) const override { return faceVertices[f][k]; }
    Vector3 getVertex(int32_t i) const override { return vertices[i]; }
    int32_t getFaceNormalIndex(int32_t f, int32_t k) const override { return faceNormals[f][k]; }
    Vector3 getNormal(int32_t i) const override { return normals[i]; }
    int32_t getFaceTexCoordIndex(int32_t f, int32_t k) const override { return faceTexCoords[f][k]; }
    Vector3 getTexCoord(int32_t i) const override { return texCoords[i]; }
};

void expectNear(const Vector3& actual, const Vector3& expected)
{
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(actual[c], expected[c], 1e-12) << "component " << c;
}

// Two triangles of the unit square in the XY plane, normals +Z.
TableMesh square()
{
    TableMesh m;
    m.vertices = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}};
    m.normals = {{0, 0, 1}};
    m.texCoords = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    m.faceVertices = {{0, 1, 2}, {0, 2, 3}};
    m.faceNormals = {{0, 0, 0}, {0, 0, 0}};
    m.faceTexCoords = {{0, 1, 2}, {0, 2, 3}};
    return m;
}

TEST(TexTangents, SharedCornersAverageAndSplitAtSeamsAndHardEdges)
{
    struct Row {
        const char* name;
        void (*change)(TableMesh&);
        std::vector<int32_t> corners;
    };
    const Row rows[] = {
        // Corners 0 and 2 are shared by both faces: one entry each, count 2.
        {"shared", [](TableMesh&) {}, {0, 1, 2, 0, 2, 3}},
        // A second texture vertex at corner 0 of face 1 (a seam).
        {"seam", [](TableMesh& m) { m.texCoords.push_back({0, 0, 0}); m.faceTexCoords[1][0] = 4; }, {0, 1, 2, 3, 2, 4}},
        // A second normal at corner 2 of face 1 (a hard edge).
        {"hard edge", [](TableMesh& m) { m.normals.push_back({0, 0, 1}); m.faceNormals[1][1] = 1; }, {0, 1, 2, 0, 3, 4}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TableMesh mesh = square();
        row.change(mesh);
        Tavrin::TexTangentCalculator calculator(mesh);
        calculator.calculate();
        EXPECT_EQ(calculator.getCornerIndices(), row.corners);
        for (const auto& entry : calculator.getEntries()) {
            // u runs along +X: the tangent is +X, the binormal X × Z = -Y.
            expectNear(entry->tangent, {1, 0, 0});
            expectNear(entry->binormal, {0, -1, 0});
        }
        EXPECT_EQ(calculator.getEntries()[0]->count, row.corners[3] == 0 ? 2 : 1);
    }
}

TEST(TexTangents, DegenerateCoordinatesAndProjection)
{
    // All corners share one texture vertex: the tangent is the first edge, normalised.
    TableMesh flat = square();
    flat.texCoords = {{0.5, 0.5, 0}};
    flat.faceTexCoords = {{0, 0, 0}, {0, 0, 0}};
    flat.faceVertices = {{0, 2, 3}};
    flat.faceNormals = {{0, 0, 0}};
    flat.faceTexCoords.resize(1);
    Tavrin::TexTangentCalculator degenerate(flat);
    degenerate.calculate();
    ASSERT_EQ(degenerate.getEntries().size(), 3u);
    double r = 1.0 / std::sqrt(5.0);
    expectNear(degenerate.getEntries()[0]->tangent, {2 * r, r, 0});

    // The corner tangent loses its part along the corner normal and is not normalised again.
    TableMesh tilted = square();
    tilted.normals = {{std::sqrt(0.5), 0, std::sqrt(0.5)}};
    tilted.faceVertices.resize(1);
    tilted.faceNormals.resize(1);
    tilted.faceTexCoords.resize(1);
    Tavrin::TexTangentCalculator projected(tilted);
    projected.calculate();
    expectNear(projected.getEntries()[0]->tangent, {0.5, 0, -0.5});

    // A tangent along the normal leaves a zero binormal, which stays unnormalised.
    TableMesh parallel = square();
    parallel.normals = {{1, 0, 0}};
    parallel.faceVertices.resize(1);
    parallel.faceNormals.resize(1);
    parallel.faceTexCoords.resize(1);
    Tavrin::TexTangentCalculator zero(parallel);
    zero.calculate();
    expectNear(zero.getEntries()[0]->binormal, {0, 0, 0});
    Vector3 tiny{1e-9, 0, 0};
    EXPECT_DOUBLE_EQ(Tavrin::normalizeVector(tiny), 1e-9);
    expectNear(tiny, {1e-9, 0, 0});

    // Released entries leave the corner indices.
    zero.releaseEntries();
    EXPECT_TRUE(zero.getEntries().empty());
    EXPECT_EQ(zero.getCornerIndices().size(), 3u);
}

TEST(TexTangents, DeterminantBoundIsTheSinglePrecisionTenThousandth)
{
    // Texture corners (0, 0), (0, 1), (d, 0) give det = -d and the tangent E2 / d.
    struct Row {
        double d;
        bool firstEdge;
    };
    const Row rows[] = {
        {double(0.0001f), false},
        // Below the double 0.0001 but above the single-precision bound.
        {9.99999985e-05, false},
        {double(0.0001f) * 0.999, true},
        {-double(0.0001f) * 0.999, true},
        {-double(0.0001f), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.d);
        TableMesh m;
        m.vertices = {{0, 0, 0}, {1, 1, 0}, {0, 1, 0}};
        m.normals = {{0, 0, 1}};
        m.texCoords = {{0, 0, 0}, {0, 1, 0}, {row.d, 0, 0}};
        m.faceVertices = {{0, 1, 2}};
        m.faceNormals = {{0, 0, 0}};
        m.faceTexCoords = {{0, 1, 2}};
        Tavrin::TexTangentCalculator calculator(m);
        calculator.calculate();
        double r = std::sqrt(0.5);
        Vector3 expected = row.firstEdge ? Vector3{r, r, 0} : Vector3{0, row.d > 0 ? 1.0 : -1.0, 0};
        expectNear(calculator.getEntries()[0]->tangent, expected);
    }
}

}  // namespace
