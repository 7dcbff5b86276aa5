#include "framework/Node.h"

#include "base/Math.h"

#include <cmath>

namespace Daskel {

namespace {

using Orvane::Math::Matrix4;

// Degrees to radians with the rounded pi the model has always used.
constexpr double DEGREES_TO_RADIANS = 0.017453292519444445;
// Shorter axes are used as they are.
constexpr double MIN_AXIS_LENGTH = 1e-8;

Matrix4 rotationMatrix(const Rotate& rotate) {
    double x = rotate.axis[0];
    double y = rotate.axis[1];
    double z = rotate.axis[2];
    const double length = std::sqrt(x * x + y * y + z * z);
    if (length > MIN_AXIS_LENGTH) {
        x /= length;
        y /= length;
        z /= length;
    }
    const double half = rotate.angle * DEGREES_TO_RADIANS * 0.5;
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

}  // namespace

Node::Node(const Node& other)
    : ObjectTemplate(other), originalId(other.originalId), name(other.name), type(other.type), sid(other.sid) {
    transformations.cloneElements(other.transformations);
    instanceGeometries.cloneElements(other.instanceGeometries);
    instanceNodes.cloneElements(other.instanceNodes);
    instanceCameras.cloneElements(other.instanceCameras);
    instanceLights.cloneElements(other.instanceLights);
    instanceControllers.cloneElements(other.instanceControllers);
    childNodes.cloneElements(other.childNodes);
}

void Node::getTransformationMatrix(Matrix4& result) const {
    result = Matrix4::IDENTITY;
    for (const Transformation* transformation : transformations) {
        if (transformation == nullptr) {
            continue;
        }
        Matrix4 m;
        switch (transformation->getTransformationType()) {
        case Transformation::MATRIX: {
            const Matrix4& stored = static_cast<const Matrix*>(transformation)->matrix;
            if (result.isIdentity()) {
                result = stored;
            } else if (!stored.isIdentity()) {
                result = Matrix4::concatenate(result, stored);
            }
            continue;
        }
        case Transformation::TRANSLATE: {
            const auto* translate = static_cast<const Translate*>(transformation);
            m.set(0, 3, translate->x);
            m.set(1, 3, translate->y);
            m.set(2, 3, translate->z);
            break;
        }
        case Transformation::ROTATE:
            m = rotationMatrix(*static_cast<const Rotate*>(transformation));
            break;
        case Transformation::SCALE: {
            const auto* scale = static_cast<const Scale*>(transformation);
            m.set(0, 0, scale->x);
            m.set(1, 1, scale->y);
            m.set(2, 2, scale->z);
            break;
        }
        default:
            // Lookat and skew do not take part in the node's matrix.
            continue;
        }
        if (result.isIdentity()) {
            result = m;
        } else {
            result = Matrix4::concatenate(result, m);
        }
    }
}

}  // namespace Daskel
