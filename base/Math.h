// Small rotation types of the base libraries, and the angle units' one pair of factors.
#pragma once

#include <numbers>

namespace Orvane::Math {

// Radians per degree and degrees per radian; single-precision users round these.
inline constexpr double DEGREES_TO_RADIANS = std::numbers::pi / 180.0;
inline constexpr double RADIANS_TO_DEGREES = 180.0 / std::numbers::pi;

// 3x3 matrix of doubles, stored row by row.
class Matrix3 {
public:
    // Element at (row, column), both from 0.
    double& operator()(int row, int column) { return m[row][column]; }
    double operator()(int row, int column) const { return m[row][column]; }

    double m[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
};

// Rotation as a quaternion; w is the scalar part.
class Quaternion {
public:
    Quaternion() = default;
    Quaternion(double w, double x, double y, double z) : w(w), x(x), y(y), z(z) {}

    // Fills `matrix` with the rotation; the quaternion is taken as it is (not normalised).
    void toRotationMatrix(Matrix3& matrix) const;

    double w = 1.0;
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

}  // namespace Orvane::Math
