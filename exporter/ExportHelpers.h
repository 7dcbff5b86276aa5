// Small helpers every library exporter shares: host paths, native paths as
// "file" URIs, fragment references and the writing of a whole array source.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/FileSystem.h"
#include "base/URI.h"
#include "writer/Geometries.h"
#include "writer/LibraryBase.h"
#include "writer/StreamWriter.h"

namespace Tavrin {

// A host path (wide text) as the native path (UTF-8) the file functions
// take. Null gives "". A name that has no lossless form (a lone surrogate)
// is refused: throws ExportWriteException with a message naming it; so is a
// long form that stands for no plain name (Orvane::Files::plainName).
std::string hostPath(const char16_t* text);

// The "file" URI of a native path given in UTF-8 (Windows rules).
Orvane::URI fileUriOfNativePath(const std::string& utf8Path);

// The full native path (UTF-8) of a file name: a relative name is taken in
// the current folder; a name that cannot be asked about, or that the file
// calls refuse, stays as it is.
std::string fullNativePath(const std::string& path);

// Whether the name of the file `path` is within what its volume's names may hold.
bool nameFitsItsFolder(const std::string& path);
// A file is written whole under a part name beside its target, then put in its
// place. `attempt` 0 gives the first part name, 1 and up those taken when
// other writers hold the ones before; a name longer than its folder takes is
// shortened (Orvane::Files::partFileName), "" when none fits.
std::string partFilePath(const std::string& target, int attempt = 0);
// Puts in `path` the first part name of `target` that could be made as a new
// file and opens it for writing; null (errno set, EEXIST when every name is
// taken, ENAMETOOLONG when the target's name or every part name is too long for
// its folder) when none could, with `path` the name whose making failed.
Orvane::Files::File newPartFile(const std::string& target, std::string& path);
// The mark a running export holds in a folder where it keeps complete part files
// waiting (removeLeftPartFiles): made as a new file, and held open until it is
// let go of, which removes it.
struct LiveMark {
    std::string path;
    Orvane::Files::File file;
    LiveMark() = default;
    LiveMark(LiveMark&&) = default;
    LiveMark& operator=(LiveMark&&) = default;
    ~LiveMark();
};
// Makes and holds a mark in the folder of each of `targets`, once a folder; a
// folder where no mark could be made has none.
std::vector<LiveMark> holdLiveMarks(const std::vector<std::string>& targets);
// Removes the part files of `target` that no writer holds open: those an
// export or save left when it was stopped. A writer holds its part file open
// without sharing its removal, so Windows refuses to remove that one; one
// written in the last minute stays too, as a writer lets go of its file
// between making it and opening it, and between closing it and putting it
// in place. While another export's mark in the folder is held (or was made in
// the last minute), no part file there is removed: that export keeps complete
// part files waiting for its other documents, none of them open. A mark that
// nothing holds, older than that, is a stopped export's and goes.
void removeLeftPartFiles(const std::string& target);
// The same for each of `targets`, listing each folder once; `ownMarks` are the
// caller's own export's.
void removeLeftPartFiles(const std::vector<std::string>& targets, const std::vector<LiveMark>& ownMarks);
// The name beside `target` that the document there is moved aside to while the
// documents of an export take their places, for `attempt` as partFilePath;
// "" when none fits.
std::string asideFilePath(const std::string& target, int attempt = 0);
// The same for the part files of every picture copy in `folder` (with its
// separator), whatever picture it was.
void removeLeftCopyPartFiles(const std::string& folder);

// The native path of a file that a scene names: a relative name is taken in
// the folder of the scene's file `sceneFile` (native path), or in the
// current folder when the scene was never saved, so that it never becomes a
// URI whose first folder reads as a host.
std::string sceneFilePath(const std::string& path, const std::string& sceneFile);

// The same-document reference "#id".
Orvane::URI fragment(const std::string& id);

// A source of `count` items of `stride` values with one param per name: its
// array "<id>-array" gets the values that `appendValues` writes, then the
// accessor follows.
template <typename AppendValues>
void writeArraySource(Wendric::StreamWriter& writer, Wendric::ArraySource::Kind kind, const std::string& id,
                      std::uint32_t count, std::uint32_t stride, const std::vector<std::string>& names,
                      AppendValues appendValues)
{
    Wendric::ArraySource source(writer, kind);
    source.setId(id);
    // Every library names its arrays alike.
    source.setArrayId(id + Wendric::LibraryGeometries::SUFFIX_ARRAY);
    source.setAccessorCount(count);
    source.setAccessorStride(stride);
    source.getParameterNameList() = names;
    source.openArray();
    appendValues();
    writer.closeElement();
    source.writeAccessor();
    source.closeSource();
}

}  // namespace Tavrin
