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
// What the name of a target moved aside ends with, while the documents of its
// export take their places: no clean-up of part files takes it, since it may be
// the only copy left of a document.
inline constexpr std::string_view ASIDE_FILE_SUFFIX = ".vellanor-old";
// What the name of an export's mark ends with: held open by a running export
// that keeps complete part files waiting in its folder, so that another
// export's clean-up leaves them.
inline constexpr std::string_view LIVE_MARK_SUFFIX = ".vellanor-live";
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

// The name `leaf` is moved aside to, as partFileName names parts ("leaf.vellanor-old",
// "leaf.N.vellanor-old").
std::string asideFileName(std::string_view leaf, int attempt, std::size_t limit);
// An export's mark for `attempt`: "export.vellanor-live", then "export.N.vellanor-live".
std::string liveMarkName(int attempt);
// Whether `name` (a folder's entry, in any case) is an export's mark.
bool isLiveMarkName(std::string_view name);

}  // namespace Orvane::Files
