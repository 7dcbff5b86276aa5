/*
 * Row-by-column product of two row-major matrices.
 */
#include "framework/Matrix4.h"

namespace Orvane::Math {

Matrix4 Matrix4::concatenate(const Matrix4& left, const Matrix4& right) {
    Matrix4 result;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) {
                sum += left.values[4 * r + k] * right.values[4 * k + c];
            }
            result.values[4 * r + c] = sum;
        }
    }
    // Even identity times identity ends up GENERAL, and so compares unequal to IDENTITY, whose
    // flag differs.
    result.kind = GENERAL;
    return result;
}

}  // namespace Orvane::Math
