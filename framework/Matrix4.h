// 4x4 matrix of doubles used across the framework model.
#pragma once

#include <cstdint>

namespace Orvane::Math {

// Row-major 4x4 matrix (translation in elements 3, 7 and 11) behind a kind flag.
class Matrix4 {
public:
    // Kind flag values.
    enum Kind : int32_t {
        // Any matrix.
        GENERAL = 0,
        // Known to be the identity.
        IDENTITY_MATRIX = 1,
    };

    // The identity, flagged as such.
    constexpr Matrix4()
        : kind(IDENTITY_MATRIX), values{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1} {}
    // A general matrix from 16 values in row-major order.
    explicit constexpr Matrix4(const double (&rowMajor)[16]) : kind(GENERAL), values{} {
        for (int i = 0; i < 16; ++i) {
            values[i] = rowMajor[i];
        }
    }

    // The identity constant (kind flag 1).
    static const Matrix4 IDENTITY;

    // left × right, kind flag 0.
    static Matrix4 concatenate(const Matrix4& left, const Matrix4& right);

    // Element at (row, column), both from 0.
    constexpr double get(int row, int column) const { return values[4 * row + column]; }
    // Stores one element; the matrix is no longer known to be the identity.
    constexpr void set(int row, int column, double value) {
        values[4 * row + column] = value;
        kind = GENERAL;
    }
    // Stores element i of the row-major order, clearing the identity flag.
    constexpr void setValue(int index, double value) {
        values[index] = value;
        kind = GENERAL;
    }
    // True while the kind flag says identity.
    constexpr bool isIdentity() const { return kind == IDENTITY_MATRIX; }

    // Equal when the flag and all 16 values are equal.
    friend constexpr bool operator==(const Matrix4&, const Matrix4&) = default;

    // 1 for the known identity, 0 otherwise.
    int32_t kind;
    // Element (r, c) is values[4 * r + c].
    double values[16];
};

inline constexpr Matrix4 Matrix4::IDENTITY{};

}  // namespace Orvane::Math
