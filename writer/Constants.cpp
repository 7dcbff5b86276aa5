// Storage of every constant text of the writer. The storage is constant-
// initialised (empty strings), so references to it are valid at any time;
// initWriterConstants fills in the texts in one explicit step at load.
#include "base/ConstantInit.h"
#include "writer/Animations.h"
#include "writer/Controllers.h"
#include "writer/Effects.h"
#include "writer/Geometries.h"
#include "writer/Images.h"
#include "writer/Pelto.h"
#include "writer/Samplers.h"
#include "writer/StreamWriter.h"

namespace Wendric {

namespace {

constexpr const char* PELTO_TEXTS[] = {
#define PELTO(name, text) text,
#include "writer/Pelto.def"
#undef PELTO
};

constexpr const char* CLASS_CONSTANT_TEXTS[] = {
#define CLASS_CONSTANT(scope, member, text) text,
#include "writer/ClassConstants.def"
#undef CLASS_CONSTANT
};

static_assert(static_cast<int>(PeltoId::COUNT) == 464, "the writer has 464 Pelto constants");

// One variable per constant: GCC 12 zero-fills constinit arrays of std::string
// instead of pointing each at its inline buffer, so arrays cannot be used here.
#define PELTO(name, text) ORVANE_STRING_CONSTINIT std::string gPelto_##name;
#include "writer/Pelto.def"
#undef PELTO

#define CLASS_CONSTANT(scope, member, text) ORVANE_STRING_CONSTINIT std::string gClass_##scope##_##member;
#include "writer/ClassConstants.def"
#undef CLASS_CONSTANT

constinit std::string* const PELTO_STORAGE[] = {
#define PELTO(name, text) &gPelto_##name,
#include "writer/Pelto.def"
#undef PELTO
};

constinit std::string* const CLASS_CONSTANT_STORAGE[] = {
#define CLASS_CONSTANT(scope, member, text) &gClass_##scope##_##member,
#include "writer/ClassConstants.def"
#undef CLASS_CONSTANT
};

ORVANE_STRING_CONSTINIT std::string gIndentChunk;
ORVANE_STRING_CONSTINIT std::string gEmptyText;
constinit bool gInitialized = false;

static_assert(std::size(PELTO_TEXTS) == static_cast<size_t>(PeltoId::COUNT));
static_assert(std::size(CLASS_CONSTANT_STORAGE) == std::size(CLASS_CONSTANT_TEXTS));

}  // namespace

#define PELTO(name, text) const std::string& Pelto::PEL_##name = gPelto_##name;
#include "writer/Pelto.def"
#undef PELTO

#define CLASS_CONSTANT(scope, member, text) const std::string& scope::member = gClass_##scope##_##member;
#include "writer/ClassConstants.def"
#undef CLASS_CONSTANT

const std::string& StreamWriter::INDENT_CHUNK = gIndentChunk;
const std::string& EMPTY_TEXT = gEmptyText;

const std::string& Pelto::get(PeltoId id) { return *PELTO_STORAGE[static_cast<size_t>(id)]; }

void initWriterConstants() {
    if (gInitialized) return;
    for (size_t i = 0; i < std::size(PELTO_TEXTS); ++i) *PELTO_STORAGE[i] = PELTO_TEXTS[i];
    for (size_t i = 0; i < std::size(CLASS_CONSTANT_TEXTS); ++i) *CLASS_CONSTANT_STORAGE[i] = CLASS_CONSTANT_TEXTS[i];
    gIndentChunk.assign(1000, ' ');
    gInitialized = true;
}

}  // namespace Wendric
