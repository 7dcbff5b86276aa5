/*
 * Compares the rotation matrices made from quaternions with a table of expected rows, including
 * quaternions that are not of unit length.
 */
#include "base/Math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using Orvane::Math::Matrix3;
using Orvane::Math::Quaternion;

TEST(BaseMath, QuaternionToRotationMatrix)
{
    // Both the cosine and the sine of 45 degrees: a quaternion holds half the turn's angle, so the
    // 90 degree cases use this value twice, with the scalar part first.
    const double h = std::sqrt(0.5);
    struct Case {
        const char* what;
        Quaternion q;
        double rows[3][3];
    };
    const std::vector<Case> cases = {
        {"identity", {1, 0, 0, 0}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
        {"90 degrees about z", {h, 0, 0, h}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}},
        {"90 degrees about x", {h, h, 0, 0}, {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}},
        {"90 degrees about y", {h, 0, h, 0}, {{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}}},
        {"180 degrees about x", {0, 1, 0, 0}, {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}},
        // Not normalised first: a zero quaternion gives the identity's diagonal only.
        {"zero", {0, 0, 0, 0}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
        {"scaled", {2, 0, 0, 0}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
    };
    for (const auto& c : cases) {
        Matrix3 m;
        c.q.toRotationMatrix(m);
        for (int r = 0; r < 3; ++r)
            for (int col = 0; col < 3; ++col)
                EXPECT_NEAR(m(r, col), c.rows[r][col], 1e-12) << c.what << " at " << r << "," << col;
    }

    // A non-unit quaternion is taken as it is.
    Matrix3 m;
    // The middle diagonal entry is 1 - 2(x² + z²), here 1 - 2 * 4 = -7; normalising first would
    // give -1.
    Quaternion(0, 2, 0, 0).toRotationMatrix(m);
    EXPECT_DOUBLE_EQ(m(1, 1), -7.0);
}
