/*
 * Takes file names in UTF-8 or UTF-16 to Windows' wide calls and brings the failures back as
 * errno. A narrow name is widened by wideName, callName applies the name rules and chooses between
 * the name as given and its long form, and helpers such as openName, kindOfName and checked make
 * the call. Opening, removing, making and moving report through errno, and through the thread's
 * last Windows error once a call was made, so a caller reads either before it does anything else.
 * CheckedPath pays for the name rules once and then goes past callName. The comparing functions at
 * the end work on normalised, upper-cased text and look at no file.
 */
#include "base/FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <iterator>
#include <thread>

#include "base/StringUtils.h"
#include "base/WindowsApi.h"
#include "base/WindowsNames.h"

namespace Orvane::Files {
namespace {

// A run of units, both ends included, in which each unit a whole number of strides after `first`
// maps to itself plus `delta`. A stride of 2 serves stretches where capital and small letters
// alternate.
struct UpperRange {
    char16_t first;
    char16_t last;
    int delta;
    int stride;
};

// Must stay sorted by `first` with no overlaps: upperCaseUnit looks at a single range, the last
// one that starts at or before the unit.
constexpr UpperRange kUpperRanges[] = {
#include "casemap/UpperRanges.inc"
};

// Windows' own limit for a folder leaves room for an 8.3 file name in it.
constexpr std::size_t kFolderPathLimit = MAX_PATH - 12;

using WindowsNames::isAcceptedName;
using WindowsNames::isAcceptedPart;
using WindowsNames::isDeviceName;
using WindowsNames::isDriveLetter;
using WindowsNames::isSeparator;

// Knows the backslash spelling alone; callName has turned the one with "/" into its plain name
// before it asks. A text shorter than four units just compares unequal.
bool hasLongPrefix(std::u16string_view path)
{
    return path.substr(0, 4) == u"\\\\?\\";
}

// A path split into its root ("C:\", "\", "\\" or "") and its components.
struct Parts {
    // Can also be "C:" alone, for a path relative to a drive's current folder: "c:a" splits into
    // "C:" and "a", and joins again as "C:a" without a separator.
    std::u16string root;
    std::vector<std::u16string> names;
};

// "." and ".." resolved by the names alone; a ".." above a root is dropped,
// as Windows drops it, and kept at the start of a relative path.
Parts partsOf(std::u16string_view path)
{
    Parts parts;
    std::size_t at = 0;
    if (path.size() >= 2 && isDriveLetter(path[0]) && path[1] == u':') {
        parts.root = {char16_t(upperCaseUnit(path[0])), u':'};
        at = 2;
        if (at < path.size() && isSeparator(path[at])) {
            parts.root += u'\\';
            ++at;
        }
    } else {
        // The root takes two separators at the most. Further ones give empty names, which the loop
        // below skips.
        while (at < path.size() && isSeparator(path[at]) && at < 2) {
            parts.root += u'\\';
            ++at;
        }
    }
    // The position may equal the size, which gives one last empty name and then ends the loop.
    // "C:\a\..\b" collects "a", drops it at "..", and ends with the root "C:\" and the one name
    // "b".
    while (at <= path.size()) {
        std::size_t end = at;
        while (end < path.size() && !isSeparator(path[end]))
            ++end;
        std::u16string_view name = path.substr(at, end - at);
        at = end + 1;
        if (name.empty() || name == u".")
            continue;
        if (name == u"..") {
            // A ".." that was kept is not taken back by the next one, so "..\..\a" keeps both.
            if (!parts.names.empty() && parts.names.back() != u"..")
                parts.names.pop_back();
            else if (parts.root.empty())
                parts.names.emplace_back(name);
            continue;
        }
        parts.names.emplace_back(name);
    }
    return parts;
}

// The root brings its own separator, so none goes before the first name; a root without names
// comes back unchanged.
std::u16string joinedParts(const Parts& parts)
{
    std::u16string text = parts.root;
    for (std::size_t i = 0; i < parts.names.size(); ++i) {
        if (i > 0)
            text += u'\\';
        text += parts.names[i];
    }
    return text;
}

// Looks at each component, so "C:\CON\a" counts although its last name is harmless. The long
// prefix is stepped over, as its "?" is not a component.
bool namesADevice(std::u16string_view path)
{
    const std::u16string_view rest = hasLongPrefix(path) ? path.substr(4) : path;
    std::size_t at = 0;
    while (at <= rest.size()) {
        std::size_t end = at;
        while (end < rest.size() && !isSeparator(rest[end]))
            ++end;
        if (isDeviceName(rest.substr(at, end - at)))
            return true;
        at = end + 1;
    }
    return false;
}

// The name to hand a Windows call: as given while it fits MAX_PATH, else the
// long form of the normalised absolute path.
std::optional<std::u16string> callName(std::u16string_view path, std::size_t limit = MAX_PATH)
{
    // Has to come before GetFullPathNameW, which strips trailing dots and blanks and would hide
    // the reason to refuse.
    if (!isAcceptedName(path))
        return std::nullopt;
    // The long form with "/" is read as its plain name, which the calls take as it is.
    std::u16string given = WindowsNames::formOf(path) == WindowsNames::Form::LONG_SLASH
                               ? *WindowsNames::plainForm(path)
                               : std::u16string(path);
    // Windows takes a long form literally and without the MAX_PATH limit, so neither the full path
    // nor its length is needed.
    if (hasLongPrefix(given))
        return given;
    // Without a buffer the call returns the size needed including the closing NUL; with one it
    // returns the length without it. A second result that is not smaller than the first means the
    // path grew in between, as when another thread changes the current folder, and the name is
    // given up.
    DWORD needed = GetFullPathNameW(Win::winText(given.c_str()), 0, nullptr, nullptr);
    if (needed == 0)
        return std::nullopt;
    std::u16string full(needed, u'\0');
    const DWORD written =
        GetFullPathNameW(Win::winText(given.c_str()), needed, Win::winText(full.data()), nullptr);
    if (written == 0 || written >= needed)
        return std::nullopt;
    full.resize(written);
    // Both lengths count, because Windows expands a relative name itself: "a\b" is short, but in a
    // current folder of 280 units it needs the long form. A limit of 0 never holds here, which is
    // how CheckedPath::of always gets the long form.
    if (full.size() < limit && given.size() < limit)
        return given;
    const Parts parts = partsOf(full);
    if (parts.root.empty())
        return std::nullopt;
    // For "\\server\share\a" the names are "server", "share" and "a"; with the root cleared they
    // follow the UNC prefix directly, giving "\\?\UNC\server\share\a".
    if (parts.root == u"\\\\") {
        // \\server\share\... is \\?\UNC\server\share\... in the long form.
        Parts unc = parts;
        unc.root.clear();
        return u"\\\\?\\UNC\\" + joinedParts(unc);
    }
    return u"\\\\?\\" + joinedParts(parts);
}

// Text that cannot be widened and a name the rules refuse both come out as nothing, so callers
// handle them alike.
std::optional<std::u16string> callName(std::string_view path, std::size_t limit = MAX_PATH)
{
    const std::optional<std::u16string> wide = wideName(path);
    if (!wide)
        return std::nullopt;
    return callName(*wide, limit);
}

// The failure stays the thread's last Windows error too, for failedOnSharing to read.
void setErrno(DWORD error)
{
    SetLastError(error);
    errno = errnoOfWindowsError(error);
}

// The answer for a name that never reached Windows. It sets the last error as well, so that
// failedOnSharing does not read a sharing violation left by an earlier call.
bool refused()
{
    SetLastError(ERROR_INVALID_NAME);
    errno = EINVAL;
    return false;
}

// Owns the handle from here on and closes it on each failing path. Once _open_osfhandle has
// succeeded the descriptor owns the handle, and once _fdopen has succeeded the stream owns the
// descriptor, so just the outermost owner is closed.
File streamOf(HANDLE handle, bool write)
{
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        CloseHandle(handle);
        errno = EACCES;
        return nullptr;
    }
    // The C runtime fails without a cause when its table of descriptors or of streams
    // is full (Wine's holds 512 streams): too many open files.
    errno = 0;
    const int descriptor = _open_osfhandle(reinterpret_cast<std::intptr_t>(handle), (write ? _O_WRONLY : _O_RDONLY) | _O_BINARY);
    if (descriptor < 0) {
        // Kept aside because closing the handle may change errno.
        const int error = errno;
        CloseHandle(handle);
        errno = error != 0 ? error : EMFILE;
        return nullptr;
    }
    errno = 0;
    std::FILE* file = _fdopen(descriptor, write ? "wb" : "rb");
    if (!file) {
        const int error = errno;
        _close(descriptor);
        errno = error != 0 ? error : EMFILE;
    }
    return File(file);
}

File openName(const std::optional<std::u16string>& name, bool write, Create how)
{
    if (!name) {
        errno = EINVAL;
        return nullptr;
    }
    // What is known to be no file is not opened at all: opening a pipe or a
    // device already acts on it. Anything else is checked once it is open.
    WIN32_FILE_ATTRIBUTE_DATA data{};
    // A failure here is not reported: the file may simply not exist yet, and CreateFileW below
    // either makes it or gives the real cause.
    if (GetFileAttributesExW(Win::winText(name->c_str()), GetFileExInfoStandard, &data) &&
        (data.dwFileAttributes & (FILE_ATTRIBUTE_DEVICE | FILE_ATTRIBUTE_DIRECTORY))) {
        errno = EACCES;
        return nullptr;
    }
    // `how` counts for writing alone; the readers pass REPLACE to fill the place. CREATE_ALWAYS
    // empties an existing file at the moment of opening, before a byte is written.
    const DWORD disposition = !write ? OPEN_EXISTING : how == Create::NEW_ONLY ? CREATE_NEW : CREATE_ALWAYS;
    // A writer lets others read but not write, so a second writer meets a sharing violation. A
    // reader puts up with a writer. Neither shares deleting, so a file open through here cannot be
    // moved or removed until its stream is closed.
    const HANDLE handle = CreateFileW(Win::winText(name->c_str()), write ? GENERIC_WRITE : GENERIC_READ,
                                      write ? FILE_SHARE_READ : FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      disposition, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        setErrno(GetLastError());
        return nullptr;
    }
    return streamOf(handle, write);
}

// `device` comes separately because callName gives no name for a device, which would otherwise be
// reported as MISSING.
Kind kindOfName(const std::optional<std::u16string>& name, bool device)
{
    if (device)
        return Kind::OTHER;
    if (!name)
        return Kind::MISSING;
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(Win::winText(name->c_str()), GetFileExInfoStandard, &data))
        return Kind::MISSING;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        return Kind::FOLDER;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DEVICE)
        return Kind::OTHER;
    // The attributes do not tell a device or a pipe from a file; its handle does.
    const HANDLE handle = CreateFileW(Win::winText(name->c_str()), 0,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      0, nullptr);
    // The attributes were read, so an entry is there; one that cannot be opened even without
    // asking for access counts as a regular file.
    if (handle == INVALID_HANDLE_VALUE)
        return Kind::REGULAR;
    const DWORD type = GetFileType(handle);
    CloseHandle(handle);
    return type == FILE_TYPE_DISK ? Kind::REGULAR : Kind::OTHER;
}

// Reads the thread's last error, so no other Windows call may come between the failing one and
// this. checked(FALSE) reports an error that is already set.
bool checked(BOOL result)
{
    if (!result)
        setErrno(GetLastError());
    return result != FALSE;
}

// Appends as it goes, so entries found before a failure stay in the list. errno is not set here.
bool listName(const std::optional<std::u16string>& pattern, std::vector<Entry>& entries)
{
    if (!pattern)
        return false;
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW(Win::winText(pattern->c_str()), &found);
    // No match at all, as in the empty root of a drive, which has no "." entry, is a listing with
    // nothing in it and no failure.
    if (search == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_FILE_NOT_FOUND;
    // Closed however the listing ends: an open search holds its folder on Windows.
    struct SearchCloser {
        HANDLE search;
        ~SearchCloser() { FindClose(search); }
    } closer{search};
    // The first entry came with FindFirstFileW, so the body runs before the first FindNextFileW. A
    // `continue` goes to the loop's condition and thus still moves on to the next entry.
    do {
        const std::u16string_view name(Win::moduleText(found.cFileName));
        if (name == u"." || name == u"..")
            continue;
        if (std::optional<std::string> utf8 = utf8Name(name))
            entries.push_back(Entry{*std::move(utf8), (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0,
                                    (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0});
    } while (FindNextFileW(search, &found));
    // FindNextFileW returns false both at the end and on an error, and the last error tells them
    // apart. It is read before the closer's FindClose runs.
    return GetLastError() == ERROR_NO_MORE_FILES;
}

// "C:\a" becomes "C:\a\*", while "C:\" gets no second separator and becomes "C:\*".
std::u16string searchPattern(std::u16string_view folder)
{
    std::u16string pattern(folder);
    if (!pattern.empty() && !isSeparator(pattern.back()))
        pattern += u'\\';
    return pattern + u"*";
}

}  // namespace

char16_t upperCaseUnit(char16_t unit)
{
    // Finds the first range that starts past the unit, so the one before it is the only candidate.
    // When there is none before it, the unit lies below the whole table.
    const UpperRange* range = std::upper_bound(std::begin(kUpperRanges), std::end(kUpperRanges), unit,
                                               [](char16_t u, const UpperRange& r) { return u < r.first; });
    if (range == std::begin(kUpperRanges))
        return unit;
    --range;
    // With `first` 0x101 and a stride of 2, 0x103 is two units on and is mapped, while 0x102 is
    // one unit on and stays as it is.
    if (unit > range->last || (unit - range->first) % range->stride != 0)
        return unit;
    return char16_t(unit + range->delta);
}

std::optional<std::u16string> wideName(std::string_view path)
{
    // The Windows calls read up to the first NUL, so "a\0b" would reach them as "a".
    if (path.find('\0') != std::string_view::npos)
        return std::nullopt;
    return StringUtils::tryUtf8ToWide(path);
}

// Text that is not UTF-8 comes back unchanged rather than refused; the file calls turn it down
// later. A name already plain is returned in its own bytes, without a round trip through UTF-16.
std::optional<std::string> plainName(std::string_view path)
{
    const std::optional<std::u16string> wide = wideName(path);
    if (!wide)
        return std::string(path);
    const std::optional<std::u16string> plain = WindowsNames::plainForm(*wide);
    if (!plain)
        return std::nullopt;
    return WindowsNames::formOf(*wide) != WindowsNames::Form::PLAIN ? utf8Name(*plain) : std::string(path);
}

// Also nullptr for text that cannot be widened, so nullptr alone does not mean the file calls take
// the name; acceptsName answers that.
const char* refusalOf(std::string_view path)
{
    const std::optional<std::u16string> wide = wideName(path);
    return wide ? WindowsNames::refusalOf(*wide) : nullptr;
}

bool acceptsName(std::string_view path)
{
    const std::optional<std::u16string> wide = wideName(path);
    return wide && isAcceptedName(*wide);
}

std::optional<std::string> utf8Name(std::u16string_view path)
{
    if (path.find(u'\0') != std::u16string_view::npos)
        return std::nullopt;
    return StringUtils::tryWideToUtf8(path);
}

Kind kindOf(std::string_view path)
{
    const std::optional<std::u16string> wide = wideName(path);
    return kindOfName(wide ? callName(*wide) : std::nullopt, wide && namesADevice(*wide));
}

Kind kindOf(std::u16string_view path)
{
    // Does wideName's NUL test for the wide overload, so that such a text is not searched for
    // device names in either.
    const bool device = path.find(u'\0') == std::u16string_view::npos && namesADevice(path);
    return kindOfName(callName(path), device);
}

std::optional<std::uint64_t> sizeOf(std::string_view path)
{
    const std::optional<std::u16string> name = callName(path);
    // `device` can be false, since a device name has already failed in callName. The kind is asked
    // first because the attributes give a size field for folders too.
    if (!name || kindOfName(name, false) != Kind::REGULAR)
        return std::nullopt;
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(Win::winText(name->c_str()), GetFileExInfoStandard, &data))
        return std::nullopt;
    // Windows splits the size into two 32-bit halves: a high half of 1 and a low half of 0 make
    // 4294967296 bytes. Widening before the shift keeps the high half.
    return (std::uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

std::optional<std::uint64_t> secondsSinceWritten(std::string_view path)
{
    const std::optional<std::u16string> name = callName(path);
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!name || !GetFileAttributesExW(Win::winText(name->c_str()), GetFileExInfoStandard, &data))
        return std::nullopt;
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    const auto units = [](const FILETIME& time) {
        return (std::uint64_t(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    };
    const std::uint64_t written = units(data.ftLastWriteTime);
    // File times count units of 100 ns, ten million to the second, so 25000000 units give 2. The
    // comparison keeps a write time ahead of the clock from wrapping the unsigned difference into
    // a huge age.
    return units(now) > written ? (units(now) - written) / 10000000 : 0;
}

// The wildcard search starts after the long prefix, whose own "?" would otherwise make each long
// path look like a pattern. False also covers an entry that cannot be found.
bool isReadOnly(std::string_view path)
{
    const std::optional<std::u16string> name = callName(path);
    // A pattern would list other entries than the one named.
    if (!name || name->find_first_of(u"*?", hasLongPrefix(*name) ? 4 : 0) != std::u16string::npos)
        return false;
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW(Win::winText(name->c_str()), &found);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    FindClose(search);
    const DWORD attributes = found.dwFileAttributes;
    return (attributes & FILE_ATTRIBUTE_READONLY) &&
           !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));
}

std::size_t nameLengthLimit(std::string_view path)
{
    constexpr std::size_t COMMON_LIMIT = 255;
    const std::optional<std::u16string> name = callName(path);
    if (!name)
        return COMMON_LIMIT;
    // The volume's root is no longer than the name with a separator added.
    std::u16string root(name->size() + 2, u'\0');
    if (!GetVolumePathNameW(Win::winText(name->c_str()), Win::winText(root.data()), DWORD(root.size())))
        return COMMON_LIMIT;
    // The buffer is larger than the root written into it, so the text is cut at its closing NUL.
    root.resize(root.find(u'\0'));
    DWORD most = 0;
    if (!GetVolumeInformationW(Win::winText(root.c_str()), nullptr, 0, nullptr, &most, nullptr, nullptr, 0) ||
        most == 0)
        return COMMON_LIMIT;
    return most;
}

// The default takes in ERROR_ACCESS_DENIED and ERROR_SHARING_VIOLATION alike. errno therefore
// cannot tell a file held by another program from one without permission, and failedOnSharing
// reads the Windows error instead.
int errnoOfWindowsError(std::uint32_t error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return ENOENT;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    case ERROR_DIR_NOT_EMPTY:
        return ENOTEMPTY;
    case ERROR_NOT_SAME_DEVICE:
        return EXDEV;
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_PARAMETER:
        return EINVAL;
    // A create or a write on a full volume, or past the user's quota.
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_TOO_MANY_OPEN_FILES:
        return EMFILE;
    default:
        return EACCES;
    }
}

bool isDiskFull(int error)
{
#ifdef EDQUOT
    if (error == EDQUOT)
        return true;
#endif
    return error == ENOSPC;
}

// `error` is an errno value, not a Windows error code. For ENOSPC `what` is left out altogether,
// so the message names the full disk instead of the step that met it.
std::string failureCause(std::string_view what, int error)
{
    const std::string cause = std::string(" (") + std::strerror(error) + ")";
    return isDiskFull(error) ? "the disk is full" + cause : std::string(what) + cause;
}

// unique_ptr calls this for a non-null stream alone. The result of fclose is dropped, so a writer
// that must know its last buffered bytes were written has to flush and check before the stream
// goes.
void FileCloser::operator()(std::FILE* file) const noexcept
{
    std::fclose(file);
}

File openForReading(std::string_view path)
{
    return openName(callName(path), false, Create::REPLACE);
}

File openForReading(std::u16string_view path)
{
    return openName(callName(path), false, Create::REPLACE);
}

File openForWriting(std::string_view path, Create how)
{
    return openName(callName(path), true, how);
}

File openForWriting(std::u16string_view path, Create how)
{
    return openName(callName(path), true, how);
}

bool removeFile(std::string_view path)
{
    const std::optional<std::u16string> name = callName(path);
    return name ? checked(DeleteFileW(Win::winText(name->c_str()))) : refused();
}

bool removeFile(std::u16string_view path)
{
    const std::optional<std::u16string> name = callName(path);
    return name ? checked(DeleteFileW(Win::winText(name->c_str()))) : refused();
}

bool makeFolder(std::u16string_view path)
{
    // The limit is 260 - 12 = 248 units, so a folder path of 250 already goes in the long form,
    // though a file call would still pass it as given.
    const std::optional<std::u16string> name = callName(path, kFolderPathLimit);
    if (!name)
        return refused();
    if (CreateDirectoryW(Win::winText(name->c_str()), nullptr))
        return true;
    // Saved at once, as kindOfName makes Windows calls that overwrite it. A file in the folder's
    // place keeps ERROR_ALREADY_EXISTS and so ends as EEXIST.
    const DWORD error = GetLastError();
    if (error == ERROR_ALREADY_EXISTS && kindOfName(name, false) == Kind::FOLDER)
        return true;
    setErrno(error);
    return false;
}

bool makeFolder(std::string_view path)
{
    const std::optional<std::u16string> wide = wideName(path);
    return wide ? makeFolder(std::u16string_view(*wide)) : refused();
}

bool removeFolder(std::string_view path)
{
    const std::optional<std::u16string> name = callName(path);
    return name ? checked(RemoveDirectoryW(Win::winText(name->c_str()))) : refused();
}

bool removeFolder(std::u16string_view path)
{
    const std::optional<std::u16string> name = callName(path);
    return name ? checked(RemoveDirectoryW(Win::winText(name->c_str()))) : refused();
}

bool moveFile(std::u16string_view from, std::u16string_view to, bool replace)
{
    const std::optional<std::u16string> source = callName(from);
    const std::optional<std::u16string> target = callName(to);
    if (!source || !target)
        return refused();
    // Windows replaces no read-only file, and no wait makes one replaceable. Asked here
    // too, as where the caller may write anything (Wine as root) a rename would replace it.
    if (replace) {
        const DWORD attributes = GetFileAttributesW(Win::winText(target->c_str()));
        // INVALID_FILE_ATTRIBUTES has all its bits set, so without the first test a missing target
        // would pass for a read-only one.
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) &&
            !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return checked(FALSE);
        }
    }
    // Windows replaces no file that is open, whatever sharing its opener allows, and moves
    // none that an open does not share deleting: another program's short look at the
    // target (its kind, a reader, another export's replace) fails the move until it is
    // closed, so a move is tried again for a while.
    for (int attempt = 1;; ++attempt) {
        // Copying is not allowed in the flags, so a file move to another volume fails with
        // ERROR_NOT_SAME_DEVICE, which errno shows as EXDEV.
        if (MoveFileExW(Win::winText(source->c_str()), Win::winText(target->c_str()),
                        replace ? MOVEFILE_REPLACE_EXISTING : 0))
            return true;
        const DWORD error = GetLastError();
        // Replacing an open target can be answered with "access denied" as well, so with `replace`
        // that is worth another try; without it, it is final. The waits grow from 10 to 90 ms, 450
        // ms in all over ten attempts, and block the calling thread.
        const bool held = error == ERROR_SHARING_VIOLATION || (replace && error == ERROR_ACCESS_DENIED);
        if (attempt == 10 || !held)
            return checked(FALSE);
        std::this_thread::sleep_for(std::chrono::milliseconds(10 * attempt));
    }
}

bool moveFile(std::string_view from, std::string_view to, bool replace)
{
    const std::optional<std::u16string> source = wideName(from);
    const std::optional<std::u16string> target = wideName(to);
    if (!source || !target)
        return refused();
    return moveFile(std::u16string_view(*source), std::u16string_view(*target), replace);
}

// The last error belongs to the thread and later Windows calls may change it, so this is asked
// right after the failure.
bool failedOnSharing()
{
    return GetLastError() == ERROR_SHARING_VIOLATION;
}

bool listFolder(std::u16string_view folder, std::vector<Entry>& entries)
{
    // An empty folder would turn into the pattern "*" and list the current folder. The name is
    // checked as given because the pattern adds "\*" behind its end, where a closing dot or blank
    // would otherwise be seen.
    if (folder.empty() || !isAcceptedName(folder))
        return false;
    return listName(callName(searchPattern(folder)), entries);
}

bool listFolder(std::string_view folder, std::vector<Entry>& entries)
{
    const std::optional<std::u16string> wide = wideName(folder);
    return wide && listFolder(std::u16string_view(*wide), entries);
}

std::optional<CheckedPath> CheckedPath::of(std::string_view path)
{
    // The long form of the full path, whatever its length.
    std::optional<std::u16string> name = callName(path, 0);
    if (!name)
        return std::nullopt;
    CheckedPath checked;
    checked.name_ = *std::move(name);
    // Marks the end of the base path, below which drop never cuts.
    checked.taken_ = checked.name_.size();
    return checked;
}

bool CheckedPath::add(std::string_view part)
{
    // Windows resolves nothing in a long form, so "..", "." or "/" would be taken as literal text
    // there. Such parts are turned away before name_ is touched, which leaves the path unchanged
    // on failure.
    const std::optional<std::u16string> wide = wideName(part);
    if (!wide || wide->empty() || *wide == u"." || *wide == u".." || !isAcceptedPart(*wide) ||
        std::any_of(wide->begin(), wide->end(), [](char16_t c) { return isSeparator(c) || c == u':'; }))
        return false;
    if (!isSeparator(name_.back()))
        name_ += u'\\';
    name_ += *wide;
    return true;
}

void CheckedPath::drop()
{
    // With the base "\\?\C:\a" (8 units) and "b" added, the last separator is at 8 and the cut
    // restores the base. With the base "\\?\C:\" (7 units) it is at 6, and the maximum keeps the
    // root's own separator. With nothing added, nothing is dropped.
    if (name_.size() > taken_)
        name_.resize(std::max(name_.rfind(u'\\'), taken_));
}

bool makeNewFolder(const CheckedPath& path)
{
    // Unlike makeFolder, does not accept a folder that is already there, so success means that
    // this call made it.
    return checked(CreateDirectoryW(Win::winText(path.wide().c_str()), nullptr));
}

bool removeFolder(const CheckedPath& path)
{
    return checked(RemoveDirectoryW(Win::winText(path.wide().c_str())));
}

bool removeFile(const CheckedPath& path)
{
    return checked(DeleteFileW(Win::winText(path.wide().c_str())));
}

File openForWriting(const CheckedPath& path, Create how)
{
    return openName(path.wide(), true, how);
}

bool listFolder(const CheckedPath& folder, std::vector<Entry>& entries)
{
    // Goes to listName without callName: the base and each added part were checked when they were
    // taken, and the long form needs no further change.
    return listName(searchPattern(folder.wide()), entries);
}

std::u16string comparableForm(std::u16string_view path)
{
    if (path.empty() || path.find(u'\0') != std::u16string_view::npos)
        return std::u16string();
    // A long form is its plain name; one that stands for none is the same as no other.
    std::u16string plain;
    if (WindowsNames::formOf(path) != WindowsNames::Form::PLAIN) {
        std::optional<std::u16string> form = WindowsNames::plainForm(path);
        if (!form)
            return std::u16string();
        plain = *std::move(form);
        // `path` now views `plain`, which is declared outside this block so that it outlives the
        // use below.
        path = plain;
    }
    // "c:/Work/../a.txt" becomes "C:\a.txt" here and "C:\A.TXT" after the loop. Names that cancel
    // out, as in "a\..", leave an empty text.
    std::u16string text = joinedParts(partsOf(path));
    for (char16_t& c : text)
        c = upperCaseUnit(c);
    return text;
}

std::u16string comparableForm(std::string_view path)
{
    const std::optional<std::u16string> wide = wideName(path);
    return wide ? comparableForm(std::u16string_view(*wide)) : std::u16string();
}

bool sameFile(std::string_view a, std::string_view b)
{
    const std::u16string first = comparableForm(a);
    // Empty stands for "no file", so two refused names are not the same as each other. Testing the
    // first is enough, since a non-empty text cannot equal an empty one.
    return !first.empty() && first == comparableForm(b);
}

bool isInsideFolder(std::string_view path, std::string_view folder)
{
    const std::u16string inside = comparableForm(folder);
    const std::u16string candidate = comparableForm(path);
    // Only an absolute folder has a place of its own.
    const bool absolute = (inside.size() >= 3 && inside[1] == u':' && inside[2] == u'\\') ||
                          (!inside.empty() && inside[0] == u'\\');
    if (!absolute || candidate.empty() || candidate.compare(0, inside.size(), inside) != 0)
        return false;
    // A shared beginning is not enough: for the folder "C:\WORK", "C:\WORK\A" goes on with a
    // separator and is inside, while "C:\WORKS" goes on with "S" and is not. A root such as "C:\"
    // already ends with its separator. The equal sizes are tested first, so the index stays within
    // the text.
    return candidate.size() == inside.size() || inside.back() == u'\\' || candidate[inside.size()] == u'\\';
}

}  // namespace Orvane::Files
