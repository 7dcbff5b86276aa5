#include "framework/Transformation.h"

#include "base/Math.h"

#include <cmath>
#include <iterator>

namespace Daskel {

namespace {

using Orvane::Math::Matrix4;

// Shorter axes are used as they are.
constexpr double MIN_AXIS_LENGTH = 1e-8;

Matrix4 rotationMatrix(double x, double y, double z, double angle) {
    const double length = std::sqrt(x * x + y * y + z * z);
    if (length > MIN_AXIS_LENGTH) {
        x /= length;
        y /= length;
        z /= length;
    }
    const double half = angle * Orvane::Math::DEGREES_TO_RADIANS * 0.5;
    const double s = std::sin(half);
    const Orvane::Math::Quaternion quaternion(std::cos(half), s * x, s * y, s * z);
    Orvane::Math::Matrix3 rotation;
    quaternion.toRotationMatrix(rotation);
    Matrix4 result;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            result.set(r, c, rotation(r, c));
        }
    }
    result.kind = Matrix4::GENERAL;
    return result;
}

// The element's matrix, from the values in place of its own when there are any; a matrix of its own
// is taken as it stands, flag and all. The identity (flagged) for a lookat or a skew.
Matrix4 elementMatrix(const Transformation& transformation, const std::vector<double>* replaced) {
    const Transformation::TransformationType kind = transformation.getTransformationType();
    if (kind == Transformation::MATRIX && replaced == nullptr) {
        return static_cast<const Matrix&>(transformation).matrix;
    }
    const std::vector<double> values = replaced != nullptr ? *replaced : transformationValues(transformation);
    Matrix4 m;
    switch (kind) {
    case Transformation::MATRIX:
        for (int i = 0; i < 16; ++i) {
            m.setValue(i, values.at(static_cast<std::size_t>(i)));
        }
        return m;
    case Transformation::TRANSLATE:
        m.set(0, 3, values.at(0));
        m.set(1, 3, values.at(1));
        m.set(2, 3, values.at(2));
        return m;
    case Transformation::ROTATE:
        return rotationMatrix(values.at(0), values.at(1), values.at(2), values.at(3));
    case Transformation::SCALE:
        m.set(0, 0, values.at(0));
        m.set(1, 1, values.at(1));
        m.set(2, 2, values.at(2));
        return m;
    default:
        return m;
    }
}

}  // namespace

std::vector<double> transformationValues(const Transformation& transformation) {
    switch (transformation.getTransformationType()) {
    case Transformation::TRANSLATE: {
        const auto& t = static_cast<const Translate&>(transformation);
        return {t.x, t.y, t.z};
    }
    case Transformation::SCALE: {
        const auto& s = static_cast<const Scale&>(transformation);
        return {s.x, s.y, s.z};
    }
    case Transformation::ROTATE: {
        const auto& r = static_cast<const Rotate&>(transformation);
        return {r.axis[0], r.axis[1], r.axis[2], r.angle};
    }
    case Transformation::MATRIX: {
        const auto& m = static_cast<const Matrix&>(transformation).matrix;
        return std::vector<double>(std::begin(m.values), std::end(m.values));
    }
    default:
        return {};
    }
}

Matrix4 composeTransformations(const PointerArray<Transformation>& transformations,
                               const std::vector<std::vector<double>>& values) {
    Matrix4 result = Matrix4::IDENTITY;
    for (uint64_t i = 0; i < transformations.getCount(); ++i) {
        const Transformation* transformation = transformations[i];
        if (transformation == nullptr) {
            continue;
        }
        const bool replaced = i < values.size() && !values[i].empty();
        const Matrix4 m = elementMatrix(*transformation, replaced ? &values[i] : nullptr);
        if (m.isIdentity()) {
            continue;
        }
        result = result.isIdentity() ? m : Matrix4::concatenate(result, m);
    }
    return result;
}

}  // namespace Daskel
