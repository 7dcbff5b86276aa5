// The host's maths types: single-precision points, the 4x3 row-vector
// matrix, quaternions and angle-axis rotations, and the affine
// decomposition. Conventions (docs/host.md):
// - a point is a row vector: p' = p * M; rows 0..2 are the X, Y and Z axes,
//   row 3 the translation; A * B applies A first, then B;
// - RotateXMatrix(a) etc. turn counter-clockwise by a (right-handed);
// - a Quat's matrix (MakeMatrix) turns by minus its angle: Quat(AngAxis(axis,
//   a)) turns by -a, and AngAxis of a matrix that turns by a reports -a;
// - Euler order XYZ: MakeMatrix(q) == RotateXMatrix(x) * RotateYMatrix(y) *
//   RotateZMatrix(z) for the angles QuatToEuler gives.
#pragma once

#include <cmath>
#include <cstdint>

#include "base/WindowsApi.h"

constexpr float PI = 3.14159265358979323846f;
constexpr float TWOPI = 6.28318530717958647692f;

// Three floats: a point, a vector or a colour.
class Point3 {
public:
    float x = 0, y = 0, z = 0;
    Point3() = default;
    Point3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
    Point3 operator+(const Point3& p) const { return {x + p.x, y + p.y, z + p.z}; }
    Point3 operator-(const Point3& p) const { return {x - p.x, y - p.y, z - p.z}; }
    Point3 operator-() const { return {-x, -y, -z}; }
    Point3 operator*(float f) const { return {x * f, y * f, z * f}; }
    Point3 operator/(float f) const { return {x / f, y / f, z / f}; }
    Point3& operator+=(const Point3& p) { x += p.x; y += p.y; z += p.z; return *this; }
    Point3& operator-=(const Point3& p) { x -= p.x; y -= p.y; z -= p.z; return *this; }
    Point3& operator*=(float f) { x *= f; y *= f; z *= f; return *this; }
    bool operator==(const Point3& p) const { return x == p.x && y == p.y && z == p.z; }
    bool operator!=(const Point3& p) const { return !(*this == p); }
    float Length() const { return std::sqrt(x * x + y * y + z * z); }
    float LengthSquared() const { return x * x + y * y + z * z; }
    // Unit length; the zero vector stays zero.
    Point3 Normalize() const;
    static const Point3 Origin;
    static const Point3 XAxis;
    static const Point3 YAxis;
    static const Point3 ZAxis;
};
inline Point3 operator*(float f, const Point3& p) { return p * f; }
inline float DotProd(const Point3& a, const Point3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Point3 CrossProd(const Point3& a, const Point3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// Unit length; the zero vector stays zero.
Point3 Normalize(const Point3& p);
inline float Length(const Point3& p) { return p.Length(); }

// Four floats (a point3 with w, or a colour with alpha).
class Point4 {
public:
    float x = 0, y = 0, z = 0, w = 0;
    Point4() = default;
    Point4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    Point4(const Point3& p, float w_) : x(p.x), y(p.y), z(p.z), w(w_) {}
    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
    bool operator==(const Point4& p) const { return x == p.x && y == p.y && z == p.z && p.w == w; }
};

// Two floats (texture vertices of some queries).
class Point2 {
public:
    float x = 0, y = 0;
    Point2() = default;
    Point2(float x_, float y_) : x(x_), y(y_) {}
};

// The host's colour: red, green and blue as floats, usually 0 to 1.
class Color {
public:
    float r = 0, g = 0, b = 0;
    Color() = default;
    Color(float r_, float g_, float b_) : r(r_), g(g_), b(b_) {}
    explicit Color(const Point3& p) : r(p.x), g(p.y), b(p.z) {}
    operator Point3() const { return {r, g, b}; }
    bool operator==(const Color& c) const { return r == c.r && g == c.g && b == c.b; }
};

// A colour with alpha.
class AColor {
public:
    float r = 0, g = 0, b = 0, a = 1;
    AColor() = default;
    AColor(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
};

// 32-bit colour, red in the low byte; Windows has its own.
#ifndef _WIN32
using COLORREF = std::uint32_t;
constexpr COLORREF RGB(unsigned r, unsigned g, unsigned b)
{
    return COLORREF((r & 0xff) | ((g & 0xff) << 8) | ((b & 0xff) << 16));
}
constexpr unsigned GetRValue(COLORREF c) { return c & 0xff; }
constexpr unsigned GetGValue(COLORREF c) { return (c >> 8) & 0xff; }
constexpr unsigned GetBValue(COLORREF c) { return (c >> 16) & 0xff; }
#endif

class Quat;

// Identity flags of a Matrix3: set when that part is known to be identity.
constexpr int POS_IDENT = 1;
constexpr int ROT_IDENT = 2;
constexpr int SCL_IDENT = 4;
constexpr int MAT_IDENT = POS_IDENT | ROT_IDENT | SCL_IDENT;

// 4 rows of 3 floats: X, Y and Z axes, then the translation.
class Matrix3 {
public:
    // Identity.
    Matrix3();
    // Identity when `init` is true (the host's form), zero otherwise.
    explicit Matrix3(bool init);
    Matrix3(const Point3& r0, const Point3& r1, const Point3& r2, const Point3& r3);

    Point3& operator[](int row) { return m_[row]; }
    const Point3& operator[](int row) const { return m_[row]; }
    Point3 GetRow(int row) const { return m_[row]; }
    void SetRow(int row, const Point3& p) { m_[row] = p; flags_ = 0; }
    // Column c of the four rows, translation component last.
    Point4 GetColumn(int c) const { return {m_[0][c], m_[1][c], m_[2][c], m_[3][c]}; }
    void SetColumn(int c, const Point4& p);
    Point3 GetTrans() const { return m_[3]; }
    void SetTrans(const Point3& p) { m_[3] = p; flags_ &= ~POS_IDENT; }
    void NoTrans() { m_[3] = Point3(); flags_ |= POS_IDENT; }
    void IdentityMatrix();
    void Zero();

    int GetIdentFlags() const { return flags_; }
    void SetIdentFlags(int f) { flags_ = f; }
    void ClearIdentFlag(int f) { flags_ &= ~f; }
    // Recomputes the identity flags from the values.
    void ValidateFlags();
    bool IsIdentity() const;

    // Applies this matrix and then `b`.
    Matrix3 operator*(const Matrix3& b) const;
    Matrix3& operator*=(const Matrix3& b) { return *this = *this * b; }
    bool operator==(const Matrix3& b) const;
    bool Equals(const Matrix3& b, float epsilon = 1e-6f) const;

    // The matrix that undoes this one; a singular matrix gives the identity.
    Matrix3& Invert();
    float Determinant() const;

    // Post-multiplication by elementary transforms (applied after this one).
    void Translate(const Point3& p);
    void RotateX(float angle);
    void RotateY(float angle);
    void RotateZ(float angle);
    void Scale(const Point3& s, bool alsoTrans = false);
    // Pre-multiplication: the elementary transform is applied first.
    void PreTranslate(const Point3& p);
    void PreRotateX(float angle);
    void PreRotateY(float angle);
    void PreRotateZ(float angle);
    void PreScale(const Point3& s);

    // Transforms a point (with translation) and a vector (without).
    Point3 PointTransform(const Point3& p) const;
    Point3 VectorTransform(const Point3& v) const;

private:
    Point3 m_[4];
    int flags_ = MAT_IDENT;
};

Point3 operator*(const Point3& p, const Matrix3& m);
Point3 VectorTransform(const Matrix3& m, const Point3& v);
Matrix3 Inverse(const Matrix3& m);
Matrix3 TransMatrix(const Point3& p);
Matrix3 RotateXMatrix(float angle);
Matrix3 RotateYMatrix(float angle);
Matrix3 RotateZMatrix(float angle);
Matrix3 ScaleMatrix(const Point3& s);
// Rotation counter-clockwise by `angle` about the unit `axis`.
Matrix3 RotAngleAxisMatrix(const Point3& axis, float angle);
// m = m * rotation of q.
void RotateMatrix(Matrix3& m, const Quat& q);
void PreRotateMatrix(Matrix3& m, const Quat& q);
// m = m * scale.
void ApplyScaling(Matrix3& m, const Point3& s);
class ScaleValue;
// m = m * scale about the value's axes.
void ApplyScaling(Matrix3& m, const ScaleValue& s);

class AngAxis;

// Unit quaternion (x, y, z, w); see the conventions above.
class Quat {
public:
    float x = 0, y = 0, z = 0, w = 1;
    Quat() = default;
    Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    explicit Quat(const AngAxis& aa);
    // The rotation part of a matrix (its scale removed).
    explicit Quat(const Matrix3& m);
    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }

    void Identity() { x = y = z = 0; w = 1; }
    bool IsIdentity() const { return x == 0 && y == 0 && z == 0 && w == 1; }
    Quat& Normalize();
    Quat Conjugate() const { return {-x, -y, -z, w}; }
    Quat Inverse() const;
    // The rotation of this quaternion followed by that of q (as matrices:
    // MakeMatrix(a * b) == MakeMatrix(a) * MakeMatrix(b)).
    Quat operator*(const Quat& q) const;
    bool operator==(const Quat& q) const { return x == q.x && y == q.y && z == q.z && w == q.w; }
    // Writes the rotation into m's axes; the translation is cleared.
    void MakeMatrix(Matrix3& m, bool flagsOn = true) const;
    // Euler angles in the order XYZ (see QuatToEuler).
    void GetEuler(float* X, float* Y, float* Z) const;
    // Same rotation (q and -q) within epsilon.
    bool Equals(const Quat& q, float epsilon = 1e-6f) const;
};

// Spherical interpolation from a to b (b's sign chosen for the short way).
Quat Slerp(const Quat& a, const Quat& b, float t);

// An axis (unit vector) and an angle in radians.
class AngAxis {
public:
    Point3 axis{0.0f, 0.0f, 1.0f};
    float angle = 0;
    AngAxis() = default;
    AngAxis(const Point3& a, float ang) : axis(a), angle(ang) {}
    AngAxis(float x, float y, float z, float ang) : axis(x, y, z), angle(ang) {}
    explicit AngAxis(const Quat& q);
    explicit AngAxis(const Matrix3& m);
    void Set(const Point3& a, float ang) { axis = a; angle = ang; }
};

// Euler orders of QuatToEuler / EulerToQuat; only XYZ is used.
constexpr int EULERTYPE_XYZ = 0;

// Angles (radians) x, y, z with MakeMatrix(q) == RotateXMatrix(x) *
// RotateYMatrix(y) * RotateZMatrix(z).
void QuatToEuler(const Quat& q, float* ang, int type = EULERTYPE_XYZ, bool flag = false);
void EulerToQuat(const float* ang, Quat& q, int type = EULERTYPE_XYZ);

// Scale factors and the orientation of the scale axes.
class ScaleValue {
public:
    Point3 s{1.0f, 1.0f, 1.0f};
    Quat q;
    ScaleValue() = default;
    explicit ScaleValue(const Point3& s_) : s(s_) {}
    ScaleValue(const Point3& s_, const Quat& q_) : s(s_), q(q_) {}
};

// The factors of an affine matrix M (row vectors):
//   M = Transpose(U) * K * U * F * Q * T
// U = MakeMatrix(u) (stretch rotation), K = diag(k) (stretch factors, > 0),
// F = f * identity (f = sign of the determinant, +1 or -1),
// Q = MakeMatrix(q) (essential rotation), T = translation t.
struct AffineParts {
    Point3 t;
    Quat q;
    Quat u;
    Point3 k;
    float f = 1;
};
void decomp_affine(const Matrix3& m, AffineParts* parts);
// The matrix that decomp_affine decomposed.
Matrix3 compose_affine(const AffineParts& parts);
