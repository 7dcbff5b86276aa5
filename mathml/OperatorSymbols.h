// Operator symbol lookups shared by the operator nodes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace FormulaOwnership {

// The operator of the first symbol equal to `text` (same length, same bytes);
// `op` keeps its value when none is.
template <typename Operator, size_t N>
void setOperatorBySymbol(const std::string* const (&symbols)[N], const std::string& text, Operator& op) {
    for (size_t i = 0; i < N; ++i) {
        if (*symbols[i] == text) {
            op = static_cast<Operator>(i);
            return;
        }
    }
}

// The symbol of `value`, or `illegal` outside the enumeration.
template <size_t N>
const std::string& operatorSymbol(const std::string* const (&symbols)[N], int32_t value,
                                  const std::string& illegal) {
    return value >= 0 && static_cast<size_t>(value) < N ? *symbols[value] : illegal;
}

}  // namespace FormulaOwnership
