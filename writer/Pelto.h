// The writer's constant texts: element and attribute names, input semantics,
// value types, sampler and render-state names and the document header texts.
#pragma once

#include <cstddef>
#include <string>

namespace Wendric {

// One id per constant of Pelto, in the order of Pelto.def; lets templates bind a name.
enum class PeltoId : int {
#define PELTO(name, text) name,
#include "writer/Pelto.def"
#undef PELTO
    COUNT
};

// The 464 constant texts of the writer. Empty until initWriterConstants has run.
class Pelto {
public:
    Pelto() = delete;

#define PELTO(name, text) static const std::string& PEL_##name;
#include "writer/Pelto.def"
#undef PELTO

    // The constant of an id.
    static const std::string& get(PeltoId id);
};

// An empty text passed where an optional id, name or sid has no value.
extern const std::string& EMPTY_TEXT;

// Builds every constant text of the writer (Pelto and the class constants).
// The module's load-time initialisation calls it once, before any export;
// later calls do nothing.
void initWriterConstants();

}  // namespace Wendric
