// The colour value of the effect and light writers.
#pragma once

namespace Wendric {

// A colour of four doubles; a colour never set holds -1 in all four.
struct Color {
    static const Color WHITE;
    static const Color BLACK;

    constexpr Color() = default;
    constexpr Color(double r, double g, double b, double a = 1.0) : red(r), green(g), blue(b), alpha(a) {}

    double red = -1.0;
    double green = -1.0;
    double blue = -1.0;
    double alpha = -1.0;
};

inline constexpr Color Color::WHITE{1.0, 1.0, 1.0, 1.0};
inline constexpr Color Color::BLACK{0.0, 0.0, 0.0, 1.0};

}  // namespace Wendric
