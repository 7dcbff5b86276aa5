// The MathML vocabulary of the formula model: element, attribute and value
// names, constants and their value texts, operator, relation and function
// names with the model's symbols, the names function nodes carry and pieces
// of markup text. Empty until initMathMLConstants has run.
#pragma once

#include <cstddef>
#include <string>

namespace MathML {

#define MATHML_CONSTANT(name, text) extern const std::string& name;
#include "mathml/MathML.def"
#undef MATHML_CONSTANT

// The number of constants above.
inline constexpr size_t CONSTANT_COUNT = 0
#define MATHML_CONSTANT(name, text) +1
#include "mathml/MathML.def"
#undef MATHML_CONSTANT
    ;

// Builds every constant text above. The module's load-time initialisation
// calls it once, before any formula is loaded; later calls do nothing.
void initMathMLConstants();

}  // namespace MathML
