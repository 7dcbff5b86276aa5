// Storage of the MathML constants. The storage is constant-initialised
// (empty strings), so references to it are valid at any time;
// initMathMLConstants fills in the texts in one explicit step at load.
#include "mathml/MathML.h"

#include "base/ConstantInit.h"

#include <iterator>

namespace MathML {

namespace {

constexpr const char* TEXTS[] = {
#define MATHML_CONSTANT(name, text) text,
#include "mathml/MathML.def"
#undef MATHML_CONSTANT
};

// One variable per constant: GCC 12 zero-fills constinit arrays of std::string
// instead of pointing each at its inline buffer.
#define MATHML_CONSTANT(name, text) ORVANE_STRING_CONSTINIT std::string g_##name;
#include "mathml/MathML.def"
#undef MATHML_CONSTANT

constinit std::string* const STORAGE[] = {
#define MATHML_CONSTANT(name, text) &g_##name,
#include "mathml/MathML.def"
#undef MATHML_CONSTANT
};

static_assert(std::size(TEXTS) == CONSTANT_COUNT && std::size(STORAGE) == CONSTANT_COUNT);

constinit bool gInitialized = false;

}  // namespace

#define MATHML_CONSTANT(name, text) const std::string& name = g_##name;
#include "mathml/MathML.def"
#undef MATHML_CONSTANT

void initMathMLConstants() {
    if (gInitialized) {
        return;
    }
    for (size_t i = 0; i < std::size(TEXTS); ++i) {
        *STORAGE[i] = TEXTS[i];
    }
    gInitialized = true;
}

}  // namespace MathML
