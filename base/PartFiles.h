// A file is written whole under a part name beside its target, then moved into
// its place, so that no reader ever meets it half-written. The names of those
// part files, held within what one name may hold in their folder, and how a
// part file is told from other files: every writer and every clean-up asks here.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Orvane::Files {

// What every part name ends with.
inline constexpr std::string_view PART_FILE_SUFFIX = ".vellanor-part";
// Part names tried beside one target before a writer gives up.
inline constexpr int PART_FILE_ATTEMPTS = 1000;

// A name's length as the file calls count it: in UTF-16 units on Windows, in
// UTF-8 bytes where names are kept as UTF-8.
std::size_t nameLength(std::string_view name);
// Whether a name (UTF-8, no folder) fits a volume whose names hold at most
// `limit` units (nameLengthLimit).
bool nameFits(std::string_view name, std::size_t limit);

// The part name of the file `leaf` (a name, UTF-8) for `attempt`: 0 gives
// "leaf.vellanor-part", 1 and up "leaf.N.vellanor-part", taken when other
// writers hold the names before. A name too long for `limit` is shortened at
// the end of `leaf`, by whole characters; "" when not one character of it
// would be left.
std::string partFileName(std::string_view leaf, int attempt, std::size_t limit);
// Whether `name` (a folder's entry, in any case) is a part name that
// partFileName gives for `leaf` under `limit`.
bool isPartFileNameOf(std::string_view name, std::string_view leaf, std::size_t limit);
// Whether `name` (a folder's entry, in any case) is a part file's name, of
// whatever file.
bool isPartFileName(std::string_view name);

}  // namespace Orvane::Files
