// Small rotation types of the base libraries.
#pragma once

namespace Orvane::Math {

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
