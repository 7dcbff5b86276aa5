// Node transformations, each animatable as a whole or member by member, and the one rule that
// composes a stack of them.
#pragma once

#include "framework/Animatable.h"
#include "framework/Arrays.h"
#include "framework/Matrix4.h"

#include <vector>

namespace Daskel {

// Base of the six transformation kinds.
class Transformation : public Animatable {
public:
    // Kind of a transformation.
    enum TransformationType : int32_t {
        MATRIX = 0,
        TRANSLATE = 1,
        ROTATE = 2,
        SCALE = 3,
        LOOKAT = 4,
        SKEW = 5,
    };

    ~Transformation() override = default;

    // A new object of the same class with the same animation-list id, kind and values.
    virtual Transformation* clone() const = 0;

    // The kind, fixed by the class.
    TransformationType getTransformationType() const { return mTransformationType; }

protected:
    explicit Transformation(TransformationType type) : mTransformationType(type) {}
    Transformation(const Transformation&) = default;
    Transformation& operator=(const Transformation&) = default;

private:
    TransformationType mTransformationType;
};

// A full matrix.
class Matrix : public Transformation {
public:
    // The identity (kind flag 1).
    Matrix() : Transformation(MATRIX) {}
    Matrix(const Matrix&) = default;
    Matrix* clone() const override { return new Matrix(*this); }

    // The matrix.
    Orvane::Math::Matrix4 matrix;
};

// A translation.
class Translate : public Transformation {
public:
    // (0, 0, 0).
    Translate() : Transformation(TRANSLATE) {}
    // The given offset.
    Translate(double x, double y, double z) : Transformation(TRANSLATE), x(x), y(y), z(z) {}
    Translate(const Translate&) = default;
    Translate* clone() const override { return new Translate(*this); }

    // Offset.
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

// A rotation about an axis.
class Rotate : public Transformation {
public:
    // Axis (0, 0, 0), angle 0.
    Rotate() : Transformation(ROTATE) {}
    // The given axis and angle in degrees.
    Rotate(double axisX, double axisY, double axisZ, double angle)
        : Transformation(ROTATE), axis{axisX, axisY, axisZ}, angle(angle) {}
    Rotate(const Rotate&) = default;
    Rotate* clone() const override { return new Rotate(*this); }

    // Axis x, y, z.
    double axis[3] = {0.0, 0.0, 0.0};
    // Angle in degrees.
    double angle = 0.0;
};

// A scale; same layout as a translation.
class Scale : public Transformation {
public:
    // (1, 1, 1).
    Scale() : Transformation(SCALE) {}
    // The given factors.
    Scale(double x, double y, double z) : Transformation(SCALE), x(x), y(y), z(z) {}
    Scale(const Scale&) = default;
    Scale* clone() const override { return new Scale(*this); }

    // Factors.
    double x = 1.0;
    double y = 1.0;
    double z = 1.0;
};

// A look-at transformation; not part of a node's matrix.
class Lookat : public Transformation {
public:
    // All zeros.
    Lookat() : Transformation(LOOKAT) {}
    Lookat(const Lookat&) = default;
    Lookat* clone() const override { return new Lookat(*this); }

    // Eye position, point of interest and up vector.
    double eye[3] = {0.0, 0.0, 0.0};
    double interest[3] = {0.0, 0.0, 0.0};
    double up[3] = {0.0, 0.0, 0.0};
};

// A skew; not part of a node's matrix.
class Skew : public Transformation {
public:
    // All zeros.
    Skew() : Transformation(SKEW) {}
    Skew(const Skew&) = default;
    Skew* clone() const override { return new Skew(*this); }

    // Rotation axis and translation axis.
    double rotateAxis[3] = {0.0, 0.0, 0.0};
    double translateAxis[3] = {0.0, 0.0, 0.0};
    // Angle in degrees.
    float angle = 0.0f;
};

// The values of a transformation as its element writes them: a translation's or a scale's three, a
// rotation's axis and angle (degrees), a matrix's sixteen row by row; none for a lookat or a skew,
// which take no part in a node's matrix.
std::vector<double> transformationValues(const Transformation& transformation);

// The product of the transformations in document order, lookat and skew skipped. A non-empty entry
// of `values` (one per transformation, as transformationValues gives them) stands in for that
// transformation's own values: a sampler composes the stack with its animated values in place.
Orvane::Math::Matrix4 composeTransformations(const PointerArray<Transformation>& transformations,
                                             const std::vector<std::vector<double>>& values = {});

}  // namespace Daskel
