#include "host/sdk/Maths.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>

namespace {

// A 4x4 column-vector matrix, as the document's transform elements compose.
using M4 = std::array<std::array<double, 4>, 4>;

M4 identity4()
{
    M4 m{};
    for (int i = 0; i < 4; ++i)
        m[i][i] = 1;
    return m;
}

M4 mul(const M4& a, const M4& b)
{
    M4 r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k)
                r[i][j] += a[i][k] * b[k][j];
    return r;
}

// rotate element: counter-clockwise about a unit axis (Rodrigues).
M4 rotate(Point3 axis, double degrees)
{
    Point3 u = axis.Normalize();
    double a = degrees * 3.14159265358979323846 / 180.0, c = std::cos(a), s = std::sin(a), t = 1 - c;
    M4 m = identity4();
    double x = u.x, y = u.y, z = u.z;
    m[0] = {t * x * x + c, t * x * y - s * z, t * x * z + s * y, 0};
    m[1] = {t * x * y + s * z, t * y * y + c, t * y * z - s * x, 0};
    m[2] = {t * x * z - s * y, t * y * z + s * x, t * z * z + c, 0};
    return m;
}

M4 translate(Point3 p)
{
    M4 m = identity4();
    m[0][3] = p.x;
    m[1][3] = p.y;
    m[2][3] = p.z;
    return m;
}

M4 scale(Point3 k)
{
    M4 m = identity4();
    m[0][0] = k.x;
    m[1][1] = k.y;
    m[2][2] = k.z;
    return m;
}

// The host matrix in column form: its rows become columns.
M4 columns(const Matrix3& m)
{
    M4 r = identity4();
    for (int row = 0; row < 4; ++row)
        for (int c = 0; c < 3; ++c)
            r[c][row] = m[row][c];
    return r;
}

void expectNear(const M4& a, const M4& b, double eps)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(a[i][j], b[i][j], eps) << "element " << i << "," << j;
}

void expectNear(const Matrix3& a, const Matrix3& b, float eps)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(a[i][j], b[i][j], eps) << "row " << i << " column " << j;
}

class Random {
public:
    float uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(gen_); }
    Point3 point(float lo, float hi) { return {uniform(lo, hi), uniform(lo, hi), uniform(lo, hi)}; }
    Quat rotation()
    {
        Quat q(uniform(-1, 1), uniform(-1, 1), uniform(-1, 1), uniform(-1, 1));
        return q.Normalize();
    }
    // Scale about rotated axes, rotation, translation; a mirror sometimes.
    Matrix3 affine(bool mirror)
    {
        Matrix3 u;
        rotation().MakeMatrix(u);
        Point3 k = point(0.2f, 3.0f);
        if (mirror)
            k.y = -k.y;
        Matrix3 m = Inverse(u) * ScaleMatrix(k) * u;
        RotateMatrix(m, rotation());
        m.Translate(point(-50, 50));
        return m;
    }

private:
    std::mt19937 gen_{20261222};
};

}  // namespace

TEST(Maths, RowVectorsAndRightHandedRotations)
{
    // A point is a row vector; RotateZMatrix turns counter-clockwise.
    Point3 p = Point3(1.0f, 0.0f, 0.0f) * RotateZMatrix(PI / 2);
    EXPECT_NEAR(p.x, 0.0f, 1e-6f);
    EXPECT_NEAR(p.y, 1.0f, 1e-6f);
    // A * B applies A first.
    Matrix3 m = TransMatrix(Point3(1.0f, 0.0f, 0.0f)) * RotateZMatrix(PI / 2);
    Point3 q = Point3(0.0f, 0.0f, 0.0f) * m;
    EXPECT_NEAR(q.x, 0.0f, 1e-6f);
    EXPECT_NEAR(q.y, 1.0f, 1e-6f);
    EXPECT_EQ(m.GetTrans().z, 0.0f);
}

TEST(Maths, QuaternionsTurnByMinusTheirAngle)
{
    Matrix3 m;
    Quat(AngAxis(Point3::ZAxis, 0.5f)).MakeMatrix(m);
    expectNear(m, RotateZMatrix(-0.5f), 1e-6f);
    // AngAxis of a matrix that turns by +a reports the axis with -a.
    AngAxis aa(RotateXMatrix(0.7f));
    EXPECT_NEAR(aa.angle * aa.axis.x, -0.7f, 1e-5f);
    // Products follow the matrices: MakeMatrix(a * b) == MakeMatrix(a) * MakeMatrix(b).
    Random r;
    for (int i = 0; i < 20; ++i) {
        Quat a = r.rotation(), b = r.rotation();
        Matrix3 ma, mb, mab;
        a.MakeMatrix(ma);
        b.MakeMatrix(mb);
        (a * b).MakeMatrix(mab);
        expectNear(mab, ma * mb, 1e-5f);
        EXPECT_TRUE(Quat(ma).Equals(a, 1e-5f));
    }
}

TEST(Maths, EulerXYZRoundTrips)
{
    Random r;
    for (int i = 0; i < 200; ++i) {
        float ang[3] = {r.uniform(-3.1f, 3.1f), r.uniform(-1.5f, 1.5f), r.uniform(-3.1f, 3.1f)};
        Quat q;
        EulerToQuat(ang, q);
        Matrix3 m;
        q.MakeMatrix(m);
        expectNear(m, RotateXMatrix(ang[0]) * RotateYMatrix(ang[1]) * RotateZMatrix(ang[2]), 1e-5f);
        float back[3];
        QuatToEuler(q, back);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(back[k], ang[k], 2e-4f) << "sample " << i << " angle " << k;
        float x, y, z;
        q.GetEuler(&x, &y, &z);
        EXPECT_EQ(x, back[0]);
        EXPECT_EQ(y, back[1]);
        EXPECT_EQ(z, back[2]);
    }
    // Gimbal lock still gives a rotation that rebuilds the matrix.
    float locked[3] = {0.3f, PI / 2, 0.4f};
    Quat q;
    EulerToQuat(locked, q);
    float back[3];
    QuatToEuler(q, back);
    Quat again;
    EulerToQuat(back, again);
    EXPECT_TRUE(again.Equals(q, 1e-4f));
}

TEST(Maths, InverseTimesMatrixIsIdentity)
{
    Random r;
    for (int i = 0; i < 100; ++i) {
        Matrix3 m = r.affine(i % 3 == 0);
        expectNear(m * Inverse(m), Matrix3(), 1e-4f);
        expectNear(Inverse(m) * m, Matrix3(), 1e-4f);
    }
    // A singular matrix inverts to the identity instead of infinities.
    Matrix3 flat = ScaleMatrix(Point3(1.0f, 0.0f, 1.0f));
    EXPECT_TRUE(Inverse(flat).IsIdentity());
}

TEST(Maths, DecompAffineRecomposes)
{
    Random r;
    for (int i = 0; i < 200; ++i) {
        Matrix3 m = r.affine(i % 4 == 0);
        AffineParts parts;
        decomp_affine(m, &parts);
        EXPECT_GT(parts.k.x, 0.0f);
        EXPECT_GT(parts.k.y, 0.0f);
        EXPECT_GT(parts.k.z, 0.0f);
        EXPECT_EQ(parts.f, m.Determinant() < 0 ? -1.0f : 1.0f);
        expectNear(compose_affine(parts), m, 2e-4f);
    }
}

// Matrices that share a turn and scale, one after another or apart, and one that differs from
// them in a single entry, each come apart into their own parts.
TEST(Maths, DecompAffineOfMatricesInTurnRecomposesEach)
{
    Random r;
    const Matrix3 turned = r.affine(false);
    Matrix3 moved = turned;
    moved.SetTrans(Point3(5.0f, -6.0f, 7.0f));
    Matrix3 sheared = turned;
    sheared[0][1] += 0.5f;
    for (const Matrix3& m : {turned, moved, Matrix3(), sheared, moved, turned}) {
        AffineParts parts;
        decomp_affine(m, &parts);
        EXPECT_EQ(parts.t, m.GetTrans());
        expectNear(compose_affine(parts), m, 2e-4f);
    }
}

// The transform elements the exporter writes from decomp_affine (translate,
// rotate by q negated, rotate by u negated, scale k * f, rotate by u)
// compose, as column vectors, to the host matrix with rows as columns.
TEST(Maths, ExportedTransformElementsRebuildTheNodeMatrix)
{
    Random r;
    for (int i = 0; i < 100; ++i) {
        Matrix3 m = r.affine(i % 5 == 0);
        AffineParts p;
        decomp_affine(m, &p);
        Matrix3 qm;
        p.q.MakeMatrix(qm);
        AngAxis q(qm);
        Matrix3 um;
        p.u.MakeMatrix(um);
        AngAxis u(um);
        const double deg = 180.0 / 3.14159265358979323846;
        M4 composed = mul(mul(mul(mul(translate(p.t), rotate(q.axis, -q.angle * deg)), rotate(u.axis, -u.angle * deg)),
                              scale(p.k * p.f)),
                          rotate(u.axis, u.angle * deg));
        expectNear(composed, columns(m), 2e-3);

        // The animated road: Euler angles as rotate Z, then Y, then X.
        float e[3];
        QuatToEuler(p.q, e);
        M4 euler = mul(mul(rotate(Point3::ZAxis, e[2] * deg), rotate(Point3::YAxis, e[1] * deg)),
                       rotate(Point3::XAxis, e[0] * deg));
        M4 axisAngle = rotate(q.axis, -q.angle * deg);
        expectNear(euler, axisAngle, 1e-4);
    }
}

TEST(Maths, IdentityFlagsFollowTheValues)
{
    Matrix3 m;
    EXPECT_EQ(m.GetIdentFlags(), MAT_IDENT);
    ApplyScaling(m, Point3(1.0f, 1.0f, 1.0f));
    RotateMatrix(m, Quat());
    m.Translate(Point3());
    m.ValidateFlags();
    EXPECT_EQ(m.GetIdentFlags() & MAT_IDENT, MAT_IDENT);
    m.Translate(Point3(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(m.GetIdentFlags() & POS_IDENT, 0);
    Matrix3 s = ScaleMatrix(Point3(2.0f, 2.0f, 2.0f));
    EXPECT_EQ(s.GetIdentFlags() & SCL_IDENT, 0);
}

TEST(Maths, SlerpTakesTheShortWay)
{
    Quat a;
    Quat b(AngAxis(Point3::ZAxis, 1.0f));
    Quat negB(-b.x, -b.y, -b.z, -b.w);
    Quat mid = Slerp(a, negB, 0.5f);
    EXPECT_TRUE(mid.Equals(Quat(AngAxis(Point3::ZAxis, 0.5f)), 1e-5f));
}

TEST(Maths, ColumnsTakeAColumnVectorMatrixTransposed)
{
    // Row r of a column-vector 4x4 matrix becomes column r of the host
    // matrix, so its translation lands in the last row.
    const float doc[3][4] = {{0, -1, 0, 5}, {1, 0, 0, 6}, {0, 0, 1, 7}};
    Matrix3 m;
    for (int r = 0; r < 3; ++r)
        m.SetColumn(r, Point4(doc[r][0], doc[r][1], doc[r][2], doc[r][3]));
    expectNear(m, RotateZMatrix(PI / 2) * TransMatrix(Point3(5.0f, 6.0f, 7.0f)), 1e-6f);
    EXPECT_EQ(m.GetColumn(0).w, 5.0f);
    EXPECT_EQ(m.GetIdentFlags(), 0);
}

TEST(Maths, OffsetsScaleThenRotateThenTranslate)
{
    Matrix3 m;
    ApplyScaling(m, ScaleValue(Point3(2.0f, 1.0f, 1.0f)));
    RotateMatrix(m, Quat(AngAxis(Point3::ZAxis, -PI / 2)));  // +90 degrees
    m.Translate(Point3(0.0f, 0.0f, 3.0f));
    Point3 p = Point3(1.0f, 0.0f, 0.0f) * m;
    EXPECT_NEAR(p.x, 0.0f, 1e-6f);
    EXPECT_NEAR(p.y, 2.0f, 1e-6f);
    EXPECT_NEAR(p.z, 3.0f, 1e-6f);
    // A scale about rotated axes stretches along them.
    Matrix3 s;
    ApplyScaling(s, ScaleValue(Point3(3.0f, 1.0f, 1.0f), Quat(AngAxis(Point3::ZAxis, -PI / 2))));
    Point3 alongY = Point3(0.0f, 1.0f, 0.0f) * s;
    EXPECT_NEAR(alongY.y, 3.0f, 1e-5f);
    EXPECT_NEAR((Point3(1.0f, 0.0f, 0.0f) * s).x, 1.0f, 1e-5f);
}
