// The one home of the module's file calls. Names are native Windows paths, in
// UTF-8 (the module's narrow form) or wide; they reach the file system only
// through Windows' wide calls, so a name in any script names its own file.
// A name that holds a NUL or has no lossless UTF-16 form is refused (a
// failure, never another file); so is a reserved device name (CON, NUL,
// COM1...) in any component, a name of the device namespace ("\\.\...") or
// of "\??\", a name that ends with a dot or a blank and a stream
// ("scene.dae:hidden"), which Windows would read as another file, a device or
// a part of another file, and a long form that stands for no plain name
// (plainName below); the rules are base/WindowsNames.h's. A path that would pass
// MAX_PATH is passed in the long form ("\\?\" and the normalised absolute
// path), so long names work. Nothing here throws except std::bad_alloc.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/WindowsNames.h"

namespace Orvane::Files {

// A file name as the wide text of the Windows calls; nothing when it holds a
// NUL or is not UTF-8.
std::optional<std::u16string> wideName(std::string_view path);
// A wide file name as the module's UTF-8; nothing when it holds a NUL or a
// unit that is no character (a lone surrogate).
std::optional<std::string> utf8Name(std::u16string_view path);
// The plain name a name in Windows' long form stands for, as the name rules
// read it (WindowsNames::plainForm): "\\?\X:\..." is "X:\..." and
// "\\?\UNC\server\share\..." is "\\server\share\...", in either separator;
// any other name is itself. Nothing for every other long form, the device
// namespace, "\??\" and a long form whose plain form would name another
// file. The file calls refuse what has no plain name.
std::optional<std::string> plainName(std::string_view path);
// What a message says of a name refused so, after the name.
inline constexpr const char* LONG_FORM_REFUSED = WindowsNames::LONG_FORM_REFUSED;
// The same, told by the name's own form (a long form, the device namespace,
// "\??\"); nullptr for a name plainName takes.
const char* refusalOf(std::string_view path);
// Whether the file calls take the name at all: false for each name refused
// above. A full-path form of a name drops what makes it refused, so this
// looks at the name as given.
bool acceptsName(std::string_view path);

enum class Kind { MISSING, REGULAR, FOLDER, OTHER };  // OTHER: a pipe, a device...
// What the path names, links followed; a refused name is MISSING, a device OTHER.
Kind kindOf(std::string_view path);
Kind kindOf(std::u16string_view path);
// The size of a regular file.
std::optional<std::uint64_t> sizeOf(std::string_view path);
// Whole seconds since a file was last written (0 for a time to come).
std::optional<std::uint64_t> secondsSinceWritten(std::string_view path);
// Whether the entry at `path` is a file marked read-only, which Windows
// replaces with no other. Asked of the entry itself, as Windows lists it: a
// link is replaced as the link, whatever it leads to.
bool isReadOnly(std::string_view path);
// The most a name beside `path` may hold on its volume, in the units Windows
// reports (GetVolumeInformationW); 255, the common limit, when it cannot be asked.
std::size_t nameLengthLimit(std::string_view path);

// errno for a Windows error, as the calls below set it: ENOSPC for a full
// disk (ERROR_DISK_FULL, ERROR_HANDLE_DISK_FULL), EACCES for what has no
// cause of its own here.
int errnoOfWindowsError(std::uint32_t error);

// Whether a call's errno tells of a full disk: ENOSPC, or a full quota,
// which Windows reports as a full disk.
bool isDiskFull(int error);
// Why a file or folder could not be made or written, a call's errno `error`
// given, as messages word it: "the disk is full (...)" for a full disk, else
// `what` and the cause ("the file could not be created (...)").
std::string failureCause(std::string_view what, int error);

struct FileCloser {
    void operator()(std::FILE* file) const noexcept;
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Binary streams, and only on regular files: opening never waits for a pipe,
// and a folder, a pipe or a device is never opened. On failure errno tells
// why, as the C runtime's open sets it (ENOENT, EACCES, EEXIST, EINVAL...).
File openForReading(std::string_view path);
File openForReading(std::u16string_view path);
enum class Create { REPLACE, NEW_ONLY };  // NEW_ONLY never replaces an existing file
File openForWriting(std::string_view path, Create how = Create::REPLACE);
File openForWriting(std::u16string_view path, Create how = Create::REPLACE);

bool removeFile(std::string_view path);
bool removeFile(std::u16string_view path);
// One folder level; a folder that is there already is no failure.
bool makeFolder(std::string_view path);
bool makeFolder(std::u16string_view path);
// An empty folder only.
bool removeFolder(std::string_view path);
bool removeFolder(std::u16string_view path);
// A file or a folder; `replace` replaces a file, never a folder. errno as above.
bool moveFile(std::string_view from, std::string_view to, bool replace);
bool moveFile(std::u16string_view from, std::u16string_view to, bool replace);
// Whether this thread's last call above that failed met an open of the file that does
// not share what the call needs (ERROR_SHARING_VIOLATION): another program holds it.
bool failedOnSharing();

struct Entry {
    std::string name;  // UTF-8; a name with no lossless form is left out
    bool folder = false;
    // A symbolic link or junction: what it names lies elsewhere, so a walk
    // that removes does not go through it.
    bool link = false;
};
// Appends the folder's entries but "." and "..". False when it cannot be listed.
bool listFolder(std::string_view folder, std::vector<Entry>& entries);
bool listFolder(std::u16string_view folder, std::vector<Entry>& entries);

// A path the file calls have taken, held in the long form ("\\?\C:\...")
// in which Windows reads it as it is: a name made below it by `add` costs
// only its own new part, checked once, and a call on it reaches Windows
// without another look at the whole path. For trees deeper than a look at
// every part per call can afford.
class CheckedPath {
public:
    // Nothing for a name the calls refuse, or one with no full form.
    static std::optional<CheckedPath> of(std::string_view path);
    // One more part of a name below the path; false, the path unchanged, for
    // a part the calls refuse or that is empty, ".", ".." or holds a separator.
    bool add(std::string_view part);
    // Drops the part added last; the path taken stays.
    void drop();
    const std::u16string& wide() const { return name_; }

private:
    std::u16string name_;
    std::size_t taken_ = 0;  // the length of the path taken
};

// One folder level that is not there yet: anything in its place (a folder,
// a file, a link) fails it with EEXIST, in the one call that makes it.
bool makeNewFolder(const CheckedPath& path);
bool removeFolder(const CheckedPath& path);
bool removeFile(const CheckedPath& path);
File openForWriting(const CheckedPath& path, Create how);
bool listFolder(const CheckedPath& folder, std::vector<Entry>& entries);

// The one rule for "the same file", as NTFS compares names: each UTF-16 unit
// upper-cased by the simple mapping (no normalisation, no full folding such as
// ß = ss, no locale), either separator, "." and ".." resolved. By the names
// alone: no file is looked at, and a relative path stays relative. A long
// form is its plain name. Empty for a name with no lossless form or no plain
// name (plainName), which is the same as no other.
std::u16string comparableForm(std::string_view path);
std::u16string comparableForm(std::u16string_view path);
bool sameFile(std::string_view a, std::string_view b);
// True when `path` is the folder `folder` (an absolute path) or lies below it.
bool isInsideFolder(std::string_view path, std::string_view folder);

// The simple upper-case mapping of one UTF-16 unit (a surrogate is itself).
char16_t upperCaseUnit(char16_t unit);

}  // namespace Orvane::Files
