#include "host/sdk/Maths.h"

#include <algorithm>
#include <cstring>
#include <utility>

const Point3 Point3::Origin{0.0f, 0.0f, 0.0f};
const Point3 Point3::XAxis{1.0f, 0.0f, 0.0f};
const Point3 Point3::YAxis{0.0f, 1.0f, 0.0f};
const Point3 Point3::ZAxis{0.0f, 0.0f, 1.0f};

Point3 Point3::Normalize() const
{
    float len = Length();
    return len == 0.0f ? *this : *this / len;
}

Point3 Normalize(const Point3& p)
{
    return p.Normalize();
}

// ---------------------------------------------------------------- Matrix3

Matrix3::Matrix3()
{
    IdentityMatrix();
}

Matrix3::Matrix3(bool init)
{
    if (init)
        IdentityMatrix();
    else
        Zero();
}

Matrix3::Matrix3(const Point3& r0, const Point3& r1, const Point3& r2, const Point3& r3)
    : m_{r0, r1, r2, r3}, flags_(0)
{
}

void Matrix3::SetColumn(int c, const Point4& p)
{
    m_[0][c] = p.x;
    m_[1][c] = p.y;
    m_[2][c] = p.z;
    m_[3][c] = p.w;
    flags_ = 0;
}

void Matrix3::IdentityMatrix()
{
    m_[0] = Point3::XAxis;
    m_[1] = Point3::YAxis;
    m_[2] = Point3::ZAxis;
    m_[3] = Point3::Origin;
    flags_ = MAT_IDENT;
}

void Matrix3::Zero()
{
    for (auto& r : m_)
        r = Point3();
    flags_ = 0;
}

void Matrix3::ValidateFlags()
{
    flags_ = 0;
    if (m_[3] == Point3::Origin)
        flags_ |= POS_IDENT;
    // Axes of unit length and mutually perpendicular: no scale.
    bool unit = true, orthogonal = true;
    for (int i = 0; i < 3; ++i)
        if (std::fabs(m_[i].LengthSquared() - 1.0f) > 1e-6f)
            unit = false;
    for (int i = 0; i < 3; ++i)
        for (int j = i + 1; j < 3; ++j)
            if (std::fabs(DotProd(m_[i], m_[j])) > 1e-6f)
                orthogonal = false;
    if (unit && orthogonal)
        flags_ |= SCL_IDENT;
    if (m_[0] == Point3::XAxis && m_[1] == Point3::YAxis && m_[2] == Point3::ZAxis)
        flags_ |= ROT_IDENT | SCL_IDENT;
}

bool Matrix3::IsIdentity() const
{
    return m_[0] == Point3::XAxis && m_[1] == Point3::YAxis && m_[2] == Point3::ZAxis &&
           m_[3] == Point3::Origin;
}

Matrix3 Matrix3::operator*(const Matrix3& b) const
{
    Matrix3 r(false);
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 3; ++j) {
            float v = m_[i][0] * b.m_[0][j] + m_[i][1] * b.m_[1][j] + m_[i][2] * b.m_[2][j];
            if (i == 3)
                v += b.m_[3][j];
            r.m_[i][j] = v;
        }
    }
    r.flags_ = 0;
    r.ValidateFlags();
    return r;
}

bool Matrix3::operator==(const Matrix3& b) const
{
    for (int i = 0; i < 4; ++i)
        if (m_[i] != b.m_[i])
            return false;
    return true;
}

bool Matrix3::Equals(const Matrix3& b, float epsilon) const
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j)
            if (std::fabs(m_[i][j] - b.m_[i][j]) > epsilon)
                return false;
    return true;
}

float Matrix3::Determinant() const
{
    return DotProd(m_[0], CrossProd(m_[1], m_[2]));
}

Matrix3& Matrix3::Invert()
{
    // Inverse of the 3x3 part through the adjugate, in double for accuracy.
    double a[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            a[i][j] = m_[i][j];
    double c00 = a[1][1] * a[2][2] - a[1][2] * a[2][1];
    double c01 = a[1][2] * a[2][0] - a[1][0] * a[2][2];
    double c02 = a[1][0] * a[2][1] - a[1][1] * a[2][0];
    double det = a[0][0] * c00 + a[0][1] * c01 + a[0][2] * c02;
    if (det == 0.0 || !std::isfinite(det)) {
        IdentityMatrix();
        return *this;
    }
    double inv[3][3];
    inv[0][0] = c00 / det;
    inv[1][0] = c01 / det;
    inv[2][0] = c02 / det;
    inv[0][1] = (a[0][2] * a[2][1] - a[0][1] * a[2][2]) / det;
    inv[1][1] = (a[0][0] * a[2][2] - a[0][2] * a[2][0]) / det;
    inv[2][1] = (a[0][1] * a[2][0] - a[0][0] * a[2][1]) / det;
    inv[0][2] = (a[0][1] * a[1][2] - a[0][2] * a[1][1]) / det;
    inv[1][2] = (a[0][2] * a[1][0] - a[0][0] * a[1][2]) / det;
    inv[2][2] = (a[0][0] * a[1][1] - a[0][1] * a[1][0]) / det;
    double t[3] = {m_[3].x, m_[3].y, m_[3].z};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m_[i][j] = float(inv[i][j]);
    // p * A + t = q  =>  p = (q - t) * inv
    for (int j = 0; j < 3; ++j)
        m_[3][j] = float(-(t[0] * inv[0][j] + t[1] * inv[1][j] + t[2] * inv[2][j]));
    ValidateFlags();
    return *this;
}

void Matrix3::Translate(const Point3& p)
{
    m_[3] += p;
    ValidateFlags();
}

void Matrix3::RotateX(float angle) { *this = *this * RotateXMatrix(angle); }
void Matrix3::RotateY(float angle) { *this = *this * RotateYMatrix(angle); }
void Matrix3::RotateZ(float angle) { *this = *this * RotateZMatrix(angle); }

void Matrix3::Scale(const Point3& s, bool alsoTrans)
{
    Point3 t = m_[3];
    *this = *this * ScaleMatrix(s);
    if (!alsoTrans) {
        m_[3] = t;
        ValidateFlags();
    }
}

void Matrix3::PreTranslate(const Point3& p) { *this = TransMatrix(p) * *this; }
void Matrix3::PreRotateX(float angle) { *this = RotateXMatrix(angle) * *this; }
void Matrix3::PreRotateY(float angle) { *this = RotateYMatrix(angle) * *this; }
void Matrix3::PreRotateZ(float angle) { *this = RotateZMatrix(angle) * *this; }
void Matrix3::PreScale(const Point3& s) { *this = ScaleMatrix(s) * *this; }

Point3 Matrix3::PointTransform(const Point3& p) const
{
    return VectorTransform(p) + m_[3];
}

Point3 Matrix3::VectorTransform(const Point3& v) const
{
    return {v.x * m_[0].x + v.y * m_[1].x + v.z * m_[2].x, v.x * m_[0].y + v.y * m_[1].y + v.z * m_[2].y,
            v.x * m_[0].z + v.y * m_[1].z + v.z * m_[2].z};
}

Point3 operator*(const Point3& p, const Matrix3& m)
{
    return m.PointTransform(p);
}

Point3 VectorTransform(const Matrix3& m, const Point3& v)
{
    return m.VectorTransform(v);
}

Matrix3 Inverse(const Matrix3& m)
{
    Matrix3 r = m;
    r.Invert();
    return r;
}

Matrix3 TransMatrix(const Point3& p)
{
    Matrix3 m;
    m.SetTrans(p);
    m.ValidateFlags();
    return m;
}

Matrix3 RotateXMatrix(float angle)
{
    float c = std::cos(angle), s = std::sin(angle);
    Matrix3 m({1.0f, 0.0f, 0.0f}, {0.0f, c, s}, {0.0f, -s, c}, {0.0f, 0.0f, 0.0f});
    m.ValidateFlags();
    return m;
}

Matrix3 RotateYMatrix(float angle)
{
    float c = std::cos(angle), s = std::sin(angle);
    Matrix3 m({c, 0.0f, -s}, {0.0f, 1.0f, 0.0f}, {s, 0.0f, c}, {0.0f, 0.0f, 0.0f});
    m.ValidateFlags();
    return m;
}

Matrix3 RotateZMatrix(float angle)
{
    float c = std::cos(angle), s = std::sin(angle);
    Matrix3 m({c, s, 0.0f}, {-s, c, 0.0f}, {0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f});
    m.ValidateFlags();
    return m;
}

Matrix3 ScaleMatrix(const Point3& s)
{
    Matrix3 m({s.x, 0.0f, 0.0f}, {0.0f, s.y, 0.0f}, {0.0f, 0.0f, s.z}, {0.0f, 0.0f, 0.0f});
    m.ValidateFlags();
    return m;
}

Matrix3 RotAngleAxisMatrix(const Point3& axis, float angle)
{
    // A quaternion turns by minus its angle, so build it with -angle.
    Matrix3 m;
    Quat(AngAxis(axis, -angle)).MakeMatrix(m);
    return m;
}

void RotateMatrix(Matrix3& m, const Quat& q)
{
    Matrix3 r;
    q.MakeMatrix(r);
    m = m * r;
}

void PreRotateMatrix(Matrix3& m, const Quat& q)
{
    Matrix3 r;
    q.MakeMatrix(r);
    m = r * m;
}

void ApplyScaling(Matrix3& m, const Point3& s)
{
    m = m * ScaleMatrix(s);
}

void ApplyScaling(Matrix3& m, const ScaleValue& s)
{
    Matrix3 u;
    s.q.MakeMatrix(u);
    m = m * (Inverse(u) * ScaleMatrix(s.s) * u);
}

// ---------------------------------------------------------------- Quat

Quat::Quat(const AngAxis& aa)
{
    Point3 a = aa.axis.Normalize();
    float h = aa.angle * 0.5f;
    float s = std::sin(h);
    x = a.x * s;
    y = a.y * s;
    z = a.z * s;
    w = std::cos(h);
}

Quat::Quat(const Matrix3& mIn)
{
    // Remove the scale from the axes first.
    Point3 r[3];
    for (int i = 0; i < 3; ++i)
        r[i] = mIn[i].Normalize();
    // The matrix holds the quaternion's standard rotation matrix element for
    // element (MakeMatrix); this is the standard extraction.
    double m00 = r[0].x, m01 = r[0].y, m02 = r[0].z;
    double m10 = r[1].x, m11 = r[1].y, m12 = r[1].z;
    double m20 = r[2].x, m21 = r[2].y, m22 = r[2].z;
    double tr = m00 + m11 + m22;
    double qx, qy, qz, qw;
    if (tr > 0) {
        double s = std::sqrt(tr + 1.0) * 2;
        qw = 0.25 * s;
        qx = (m21 - m12) / s;
        qy = (m02 - m20) / s;
        qz = (m10 - m01) / s;
    } else if (m00 > m11 && m00 > m22) {
        double s = std::sqrt(1.0 + m00 - m11 - m22) * 2;
        qw = (m21 - m12) / s;
        qx = 0.25 * s;
        qy = (m01 + m10) / s;
        qz = (m02 + m20) / s;
    } else if (m11 > m22) {
        double s = std::sqrt(1.0 + m11 - m00 - m22) * 2;
        qw = (m02 - m20) / s;
        qx = (m01 + m10) / s;
        qy = 0.25 * s;
        qz = (m12 + m21) / s;
    } else {
        double s = std::sqrt(1.0 + m22 - m00 - m11) * 2;
        qw = (m10 - m01) / s;
        qx = (m02 + m20) / s;
        qy = (m12 + m21) / s;
        qz = 0.25 * s;
    }
    x = float(qx);
    y = float(qy);
    z = float(qz);
    w = float(qw);
    Normalize();
}

Quat& Quat::Normalize()
{
    float len = std::sqrt(x * x + y * y + z * z + w * w);
    if (len == 0.0f) {
        Identity();
    } else {
        x /= len;
        y /= len;
        z /= len;
        w /= len;
    }
    return *this;
}

Quat Quat::Inverse() const
{
    float n = x * x + y * y + z * z + w * w;
    if (n == 0.0f)
        return {};
    return {-x / n, -y / n, -z / n, w / n};
}

Quat Quat::operator*(const Quat& q) const
{
    // Standard product q * this: MakeMatrix holds the standard matrix, which
    // as a row-vector transform is applied in reverse, so applying this
    // rotation first and q second multiplies the standard matrices as
    // R(this) * R(q) = R(this * q) (Hamilton product).
    const Quat& a = *this;
    const Quat& b = q;
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

void Quat::MakeMatrix(Matrix3& m, bool flagsOn) const
{
    float xx = x * x, yy = y * y, zz = z * z;
    float xy = x * y, xz = x * z, yz = y * z;
    float wx = w * x, wy = w * y, wz = w * z;
    m[0] = Point3(1 - 2 * (yy + zz), 2 * (xy - wz), 2 * (xz + wy));
    m[1] = Point3(2 * (xy + wz), 1 - 2 * (xx + zz), 2 * (yz - wx));
    m[2] = Point3(2 * (xz - wy), 2 * (yz + wx), 1 - 2 * (xx + yy));
    m[3] = Point3::Origin;
    if (flagsOn)
        m.ValidateFlags();
    else
        m.SetIdentFlags(0);
}

void Quat::GetEuler(float* X, float* Y, float* Z) const
{
    float ang[3];
    QuatToEuler(*this, ang, EULERTYPE_XYZ);
    *X = ang[0];
    *Y = ang[1];
    *Z = ang[2];
}

bool Quat::Equals(const Quat& q, float epsilon) const
{
    auto within = [epsilon](const Quat& a, const Quat& b) {
        return std::fabs(a.x - b.x) <= epsilon && std::fabs(a.y - b.y) <= epsilon &&
               std::fabs(a.z - b.z) <= epsilon && std::fabs(a.w - b.w) <= epsilon;
    };
    return within(*this, q) || within(*this, Quat(-q.x, -q.y, -q.z, -q.w));
}

Quat Slerp(const Quat& a, const Quat& bIn, float t)
{
    Quat b = bIn;
    double cosom = double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z + double(a.w) * b.w;
    if (cosom < 0) {
        cosom = -cosom;
        b = Quat(-b.x, -b.y, -b.z, -b.w);
    }
    double s0, s1;
    if (1.0 - cosom > 1e-6) {
        double omega = std::acos(std::min(1.0, cosom));
        double sinom = std::sin(omega);
        s0 = std::sin((1.0 - t) * omega) / sinom;
        s1 = std::sin(t * omega) / sinom;
    } else {
        s0 = 1.0 - t;
        s1 = t;
    }
    Quat r(float(s0 * a.x + s1 * b.x), float(s0 * a.y + s1 * b.y), float(s0 * a.z + s1 * b.z),
           float(s0 * a.w + s1 * b.w));
    return r.Normalize();
}

// ---------------------------------------------------------------- AngAxis

AngAxis::AngAxis(const Quat& qIn)
{
    Quat q = qIn;
    q.Normalize();
    // atan2 keeps small angles exact, where acos(w) would round them off.
    double s = std::sqrt(double(q.x) * q.x + double(q.y) * q.y + double(q.z) * q.z);
    if (s < 1e-12) {
        axis = Point3::XAxis;
        angle = 0.0f;
        return;
    }
    axis = Point3(float(q.x / s), float(q.y / s), float(q.z / s));
    angle = float(2.0 * std::atan2(s, double(q.w)));
}

AngAxis::AngAxis(const Matrix3& m) : AngAxis(Quat(m))
{
}

// ---------------------------------------------------------------- Euler

void QuatToEuler(const Quat& q, float* ang, int /*type*/, bool /*flag*/)
{
    Matrix3 m;
    q.MakeMatrix(m);
    // With P = RotX(a) * RotY(b) * RotZ(c):
    //   P[0] = (cb cc, cb sc, -sb), P[1][2] = sa cb, P[2][2] = ca cb.
    double cb = std::hypot(double(m[0][0]), double(m[0][1]));
    double b = std::atan2(-double(m[0][2]), cb);
    double a, c;
    if (cb > 1e-5) {
        a = std::atan2(double(m[1][2]), double(m[2][2]));
        c = std::atan2(double(m[0][1]), double(m[0][0]));
    } else {
        // Gimbal lock: put the whole turn on X.
        c = 0.0;
        a = std::atan2(-double(m[2][1]), double(m[1][1]));
    }
    ang[0] = float(a);
    ang[1] = float(b);
    ang[2] = float(c);
}

void EulerToQuat(const float* ang, Quat& q, int /*type*/)
{
    Matrix3 m = RotateXMatrix(ang[0]) * RotateYMatrix(ang[1]) * RotateZMatrix(ang[2]);
    q = Quat(m);
}

// ---------------------------------------------------------------- decomp_affine

namespace {

using M3 = double[3][3];

void mul(const M3 a, const M3 b, M3 out)
{
    double r[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            out[i][j] = r[i][j];
}

double det(const M3 a)
{
    return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
           a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
}

// Inverse transpose; false when singular.
bool invTranspose(const M3 a, M3 out)
{
    double d = det(a);
    if (std::fabs(d) < 1e-300)
        return false;
    // cofactor matrix / det is the inverse transpose
    out[0][0] = (a[1][1] * a[2][2] - a[1][2] * a[2][1]) / d;
    out[0][1] = (a[1][2] * a[2][0] - a[1][0] * a[2][2]) / d;
    out[0][2] = (a[1][0] * a[2][1] - a[1][1] * a[2][0]) / d;
    out[1][0] = (a[0][2] * a[2][1] - a[0][1] * a[2][2]) / d;
    out[1][1] = (a[0][0] * a[2][2] - a[0][2] * a[2][0]) / d;
    out[1][2] = (a[0][1] * a[2][0] - a[0][0] * a[2][1]) / d;
    out[2][0] = (a[0][1] * a[1][2] - a[0][2] * a[1][1]) / d;
    out[2][1] = (a[0][2] * a[1][0] - a[0][0] * a[1][2]) / d;
    out[2][2] = (a[0][0] * a[1][1] - a[0][1] * a[1][0]) / d;
    return true;
}

// Symmetric eigen decomposition by Jacobi rotations: s = Vt * diag(k) * V,
// the rows of V being the eigenvectors.
void jacobi(const M3 sIn, double k[3], M3 v)
{
    double a[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            a[i][j] = sIn[i][j];
            v[i][j] = i == j ? 1.0 : 0.0;
        }
    for (int sweep = 0; sweep < 50; ++sweep) {
        double off = std::fabs(a[0][1]) + std::fabs(a[0][2]) + std::fabs(a[1][2]);
        if (off < 1e-15)
            break;
        for (int p = 0; p < 2; ++p) {
            for (int q = p + 1; q < 3; ++q) {
                if (std::fabs(a[p][q]) < 1e-300)
                    continue;
                double theta = (a[q][q] - a[p][p]) / (2.0 * a[p][q]);
                double t = (theta >= 0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
                double c = 1.0 / std::sqrt(t * t + 1.0), s = t * c;
                // a = J^T a J with J the rotation in the (p, q) plane
                for (int r = 0; r < 3; ++r) {
                    double arp = a[r][p], arq = a[r][q];
                    a[r][p] = c * arp - s * arq;
                    a[r][q] = s * arp + c * arq;
                }
                for (int r = 0; r < 3; ++r) {
                    double apr = a[p][r], aqr = a[q][r];
                    a[p][r] = c * apr - s * aqr;
                    a[q][r] = s * apr + c * aqr;
                }
                // V accumulates J^T so that s = V^T diag V
                for (int r = 0; r < 3; ++r) {
                    double vpr = v[p][r], vqr = v[q][r];
                    v[p][r] = c * vpr - s * vqr;
                    v[q][r] = s * vpr + c * vqr;
                }
            }
        }
    }
    for (int i = 0; i < 3; ++i)
        k[i] = a[i][i];
}

Quat quatOf(const M3 r)
{
    Matrix3 m({float(r[0][0]), float(r[0][1]), float(r[0][2])}, {float(r[1][0]), float(r[1][1]), float(r[1][2])},
              {float(r[2][0]), float(r[2][1]), float(r[2][2])}, {0.0f, 0.0f, 0.0f});
    return Quat(m);
}

// The parts of m; the translation aside, they hang on the rows of its turn and scale alone.
void decompose(const Matrix3& m, AffineParts* parts)
{
    parts->t = m.GetTrans();
    double a[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            a[i][j] = m[i][j];

    // Orthogonal polar factor by Newton's iteration Q = (Q + Q^-T) / 2.
    double q[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            q[i][j] = a[i][j];
    bool singular = false;
    for (int iter = 0; iter < 100; ++iter) {
        double it[3][3];
        if (!invTranspose(q, it)) {
            singular = true;
            break;
        }
        double diff = 0;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                double n = 0.5 * (q[i][j] + it[i][j]);
                diff += std::fabs(n - q[i][j]);
                q[i][j] = n;
            }
        if (diff < 1e-14)
            break;
    }
    if (singular) {
        // Nothing sensible to factor: report the identity parts.
        parts->q.Identity();
        parts->u.Identity();
        parts->k = Point3(0.0f, 0.0f, 0.0f);
        parts->f = 1.0f;
        return;
    }
    double f = det(q) < 0 ? -1.0 : 1.0;
    double r[3][3];  // proper rotation R = f * Q
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[i][j] = f * q[i][j];
    // Stretch S = A * Q^T (symmetric, positive): A = S * Q.
    double qt[3][3], s[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            qt[i][j] = q[j][i];
    mul(a, qt, s);
    for (int i = 0; i < 3; ++i)
        for (int j = i + 1; j < 3; ++j)
            s[i][j] = s[j][i] = 0.5 * (s[i][j] + s[j][i]);
    double k[3], v[3][3];
    jacobi(s, k, v);
    // The eigenvectors' order and signs are free: take the proper rotation
    // closest to the identity, so that the stretch rotation is as small as
    // it can be (fewer and smaller rotate elements, less rounding).
    {
        static const int perms[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
        double best = -10, bv[3][3] = {}, bk[3] = {};
        for (const auto& p : perms)
            for (int signs = 0; signs < 8; ++signs) {
                double cand[3][3], ck[3];
                for (int i = 0; i < 3; ++i) {
                    double s = (signs >> i) & 1 ? -1.0 : 1.0;
                    for (int j = 0; j < 3; ++j)
                        cand[i][j] = s * v[p[i]][j];
                    ck[i] = k[p[i]];
                }
                if (det(cand) < 0)
                    continue;
                double trace = cand[0][0] + cand[1][1] + cand[2][2];
                if (trace > best + 1e-12) {
                    best = trace;
                    std::copy(&cand[0][0], &cand[0][0] + 9, &bv[0][0]);
                    std::copy(ck, ck + 3, bk);
                }
            }
        std::copy(&bv[0][0], &bv[0][0] + 9, &v[0][0]);
        std::copy(bk, bk + 3, k);
    }
    parts->k = Point3(float(k[0]), float(k[1]), float(k[2]));
    parts->u = quatOf(v);
    parts->q = quatOf(r);
    parts->f = float(f);
}

}  // namespace

void decomp_affine(const Matrix3& m, AffineParts* parts)
{
    // Nodes placed alike, most often with no turn or scale at all, come one after another:
    // the last turn and scale decomposed are kept, bit for bit.
    struct Last {
        bool held = false;
        float rows[9] = {};
        AffineParts parts;
    };
    thread_local Last last;
    float rows[9];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            rows[3 * i + j] = m[i][j];
    if (last.held && std::memcmp(rows, last.rows, sizeof rows) == 0) {
        *parts = last.parts;
        parts->t = m.GetTrans();
        return;
    }
    decompose(m, parts);
    last.held = true;
    std::memcpy(last.rows, rows, sizeof rows);
    last.parts = *parts;
}

Matrix3 compose_affine(const AffineParts& p)
{
    Matrix3 u, q;
    p.u.MakeMatrix(u);
    p.q.MakeMatrix(q);
    Matrix3 ut = Inverse(u);
    Matrix3 m = ut * ScaleMatrix(p.k) * u * ScaleMatrix(Point3(p.f, p.f, p.f)) * q;
    m.SetTrans(p.t);
    m.ValidateFlags();
    return m;
}
