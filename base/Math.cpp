#include "base/Math.h"

namespace Orvane::Math {

void Quaternion::toRotationMatrix(Matrix3& matrix) const
{
    const double x2 = x + x;
    const double y2 = y + y;
    const double z2 = z + z;

    matrix.m[0][0] = 1.0 - (z * z2 + y * y2);
    matrix.m[0][1] = x * y2 - w * z2;
    matrix.m[0][2] = x * z2 + w * y2;

    matrix.m[1][0] = x * y2 + w * z2;
    matrix.m[1][1] = 1.0 - (z * z2 + x * x2);
    matrix.m[1][2] = y * z2 - w * x2;

    matrix.m[2][0] = x * z2 - w * y2;
    matrix.m[2][1] = y * z2 + w * x2;
    matrix.m[2][2] = 1.0 - (y * y2 + x * x2);
}

}  // namespace Orvane::Math
