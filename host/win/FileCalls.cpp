// The wide file calls of Windows over this machine's file system, with
// Windows' rules for names (see WinUser.h).
#include "host/win/DialogScript.h"
#include "host/win/FileSystemMap.h"
#include "host/win/FileNames.h"
#include "host/win/WinUser.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <dirent.h>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <fcntl.h>
#include <linux/magic.h>
#include <string>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <time.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace WinStandIn {
namespace {

// A listing is closed however its reading ends, running out of memory among the ways.
struct DirectoryCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};
using Directory = std::unique_ptr<DIR, DirectoryCloser>;

struct UpperRange {
    char16_t first;
    char16_t last;
    int delta;
    int stride;
};

constexpr UpperRange kUpperRanges[] = {
#include "casemap/UpperRanges.inc"
};

constexpr std::size_t kLongPathLimit = 32767;
constexpr std::size_t kComponentLimit = 255;

bool isSeparator(char16_t c, bool longForm)
{
    return isSeparatorUnit(c, longForm);
}

bool isDriveLetter(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

char16_t asciiUpper(char16_t c)
{
    return c >= u'a' && c <= u'z' ? char16_t(c - u'a' + u'A') : c;
}

// The name Windows reads as a device: the part before the first dot, blanks
// at its end aside.
bool isDeviceName(std::u16string_view name)
{
    std::u16string_view base = name.substr(0, name.find(u'.'));
    while (!base.empty() && base.back() == u' ')
        base.remove_suffix(1);
    // Most names are no device by their length alone.
    if (base.size() < 3 || base.size() > 7)
        return false;
    std::u16string upper;
    for (char16_t c : base)
        upper += asciiUpper(c);
    for (const char16_t* device : {u"CON", u"PRN", u"AUX", u"NUL", u"CONIN$", u"CONOUT$"})
        if (upper == device)
            return true;
    if (upper.size() == 4 && (upper.compare(0, 3, u"COM") == 0 || upper.compare(0, 3, u"LPT") == 0)) {
        const char16_t n = upper[3];
        return (n >= u'0' && n <= u'9') || n == u'\u00B9' || n == u'\u00B2' || n == u'\u00B3';
    }
    return false;
}

bool isForbiddenUnit(char16_t c, bool longForm)
{
    if (c < 0x20)
        return true;
    for (char16_t bad : std::u16string_view(u"<>:\"|?*"))
        if (c == bad)
            return true;
    return longForm && c == u'/';
}

std::u16string upperCased(std::u16string_view name)
{
    std::u16string upper(name);
    for (char16_t& c : upper)
        c = upperCaseUnit(c);
    return upper;
}

// The names of a folder by their upper-cased form, read once and then kept
// true by the kernel's notes of each change made in it, by these calls or by
// any other program: a look-up by any case costs the length of the name,
// whatever the folder holds, and never answers from an old listing. A folder's
// change time would not do: a change within the clock's tick, or one whose
// maker sets the time back (as archivers do), leaves it as it was.
struct FolderIndex {
    int watch = -1;
    unsigned long used = 0;  // when last looked in
    std::multimap<std::u16string, std::string> names;
};

using FolderIdentity = std::pair<dev_t, ino_t>;

struct FolderIndexes {
    int notes = -1;     // the kernel's notes of changes, or none
    pid_t owner = 0;    // the process the notes are read by
    unsigned long clock = 0;
    std::map<FolderIdentity, FolderIndex> folders;
    std::map<int, FolderIdentity> byWatch;
};

std::mutex indexLock;
FolderIndexes& folderIndexes()
{
    static FolderIndexes indexes;
    return indexes;
}
// Enough for the folders a run works in at once; past it the least used is read again.
constexpr std::size_t kIndexedFolders = 64;
// A folder of fewer names is read again as cheaply as its index is kept.
constexpr std::size_t kIndexedNames = 32;

std::string indexKey(const std::string& folder)
{
    std::string key = folder.empty() ? std::string(".") : folder;
    while (key.size() > 1 && key.back() == '/')
        key.pop_back();
    return key;
}

// The name as an index holds it; false for a name Windows could not hold.
bool indexedName(const std::string& local, std::u16string& upper)
{
    if (local.empty() || local == "." || local == "..")
        return false;
    const std::u16string wide = widen(local);
    if (narrow(wide) != local)
        return false;
    upper = upperCased(wide);
    return true;
}

void addName(FolderIndex& index, const std::string& local)
{
    std::u16string upper;
    if (!indexedName(local, upper))
        return;
    const auto [from, to] = index.names.equal_range(upper);
    for (auto match = from; match != to; ++match)
        if (match->second == local)
            return;
    index.names.emplace(std::move(upper), local);
}

void removeName(FolderIndex& index, const std::string& local)
{
    std::u16string upper;
    if (!indexedName(local, upper))
        return;
    const auto [from, to] = index.names.equal_range(upper);
    for (auto match = from; match != to; ++match)
        if (match->second == local) {
            index.names.erase(match);
            return;
        }
}

void dropIndex(FolderIndexes& indexes, std::map<FolderIdentity, FolderIndex>::iterator it)
{
    ::inotify_rm_watch(indexes.notes, it->second.watch);
    indexes.byWatch.erase(it->second.watch);
    indexes.folders.erase(it);
}

void dropIndexes(FolderIndexes& indexes)
{
    while (!indexes.folders.empty())
        dropIndex(indexes, indexes.folders.begin());
}

// Only where every change to a folder passes through this machine's kernel
// do its notes tell them all; a network's or a user-space file system's
// folders are read again for each look-up.
bool changesAreNoted(int folder)
{
    struct statfs system {};
    if (::fstatfs(folder, &system) != 0)
        return false;
    switch (static_cast<unsigned long>(system.f_type)) {
    case EXT4_SUPER_MAGIC:  // ext2 and ext3 too
    case TMPFS_MAGIC:
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case OVERLAYFS_SUPER_MAGIC:
        return true;
    default:
        return false;
    }
}

// Applies the changes noted since the last reading to the indexes they are of.
void readNotes(FolderIndexes& indexes)
{
    alignas(struct inotify_event) char buffer[8192];
    for (;;) {
        const ssize_t got = ::read(indexes.notes, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && errno == EAGAIN)
            return;
        if (got <= 0) {
            // A note may be lost: nothing is known any more.
            dropIndexes(indexes);
            return;
        }
        for (ssize_t at = 0; at < got;) {
            const auto* note = reinterpret_cast<const struct inotify_event*>(buffer + at);
            at += ssize_t(sizeof(struct inotify_event) + note->len);
            if (note->mask & IN_Q_OVERFLOW) {
                dropIndexes(indexes);
                continue;
            }
            const auto watched = indexes.byWatch.find(note->wd);
            if (watched == indexes.byWatch.end())
                continue;
            const auto it = indexes.folders.find(watched->second);
            if (it == indexes.folders.end()) {
                indexes.byWatch.erase(watched);
                continue;
            }
            if (note->mask & (IN_IGNORED | IN_DELETE_SELF | IN_UNMOUNT)) {
                dropIndex(indexes, it);
                continue;
            }
            if (note->len == 0)
                continue;
            const std::string name(note->name);
            if (note->mask & (IN_CREATE | IN_MOVED_TO))
                addName(it->second, name);
            else if (note->mask & (IN_DELETE | IN_MOVED_FROM))
                removeName(it->second, name);
        }
        // Room was left for another note: there was none.
        if (std::size_t(got) + sizeof(struct inotify_event) + NAME_MAX + 1 <= sizeof buffer)
            return;
    }
}

// The notes of this process: a child made by fork() shares its parent's, and
// reading them would take them from the parent, so it starts its own. The
// parent's descriptor is left open there: its number may be another file's by now.
bool notesReady(FolderIndexes& indexes)
{
    const pid_t self = ::getpid();
    if (indexes.owner != self) {
        indexes.folders.clear();
        indexes.byWatch.clear();
        indexes.notes = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        indexes.owner = self;
    }
    return indexes.notes >= 0;
}

// Adds the names of the folder open at `folder` to `index`, read from its start on a
// descriptor of its own; false when it cannot be read.
bool readNames(int folder, FolderIndex& index)
{
    ::lseek(folder, 0, SEEK_SET);
    const int listing = ::dup(folder);
    const Directory dir(listing >= 0 ? ::fdopendir(listing) : nullptr);
    if (!dir) {
        if (listing >= 0)
            ::close(listing);
        return false;
    }
    while (const dirent* entry = ::readdir(dir.get()))
        addName(index, entry->d_name);
    return true;
}

// Reads the folder open at `folder` into an index watched from before the
// reading, so that no change is missed between the two. False, with nothing
// indexed, when the kernel does not note its changes.
bool indexFolder(FolderIndexes& indexes, int folder, const FolderIdentity& identity)
{
    if (!changesAreNoted(folder))
        return false;
    if (indexes.folders.size() >= kIndexedFolders) {
        auto least = indexes.folders.begin();
        for (auto it = indexes.folders.begin(); it != indexes.folders.end(); ++it)
            if (it->second.used < least->second.used)
                least = it;
        dropIndex(indexes, least);
    }
    // Watched through its open descriptor: the folder read, whatever its path names meanwhile.
    const std::string self = "/proc/self/fd/" + std::to_string(folder);
    const int watch = ::inotify_add_watch(indexes.notes, self.c_str(),
                                          IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF |
                                              IN_ONLYDIR);
    if (watch < 0)
        return false;
    FolderIndex index;
    index.watch = watch;
    if (!readNames(folder, index)) {
        ::inotify_rm_watch(indexes.notes, watch);
        return false;
    }
    indexes.folders.insert_or_assign(identity, std::move(index));
    indexes.byWatch[watch] = identity;
    return true;
}

// The first of the names of `names` matching `upper`: this machine may hold
// several names that Windows would take for one.
std::string firstMatch(const std::multimap<std::u16string, std::string>& names, const std::u16string& upper)
{
    std::string first;
    const auto [from, to] = names.equal_range(upper);
    for (auto match = from; match != to; ++match)
        if (first.empty() || match->second < first)
            first = match->second;
    return first;
}

// Closed however the look-up ends.
struct OpenFolder {
    explicit OpenFolder(int opened) : fd(opened) {}
    int fd;
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;
    ~OpenFolder()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

std::string lookedUp(FolderIndexes& indexes, const FolderIdentity& identity, const std::u16string& upper,
                      bool& indexed)
{
    const auto it = indexes.folders.find(identity);
    indexed = it != indexes.folders.end();
    if (!indexed)
        return std::string();
    it->second.used = ++indexes.clock;
    return firstMatch(it->second.names, upper);
}

std::string indexedEntry(FolderIndexes& indexes, const std::string& path, const struct stat& info,
                         const std::u16string& upper)
{
    const bool noted = notesReady(indexes);
    bool indexed = false;
    if (noted) {
        readNotes(indexes);
        std::string found = lookedUp(indexes, FolderIdentity(info.st_dev, info.st_ino), upper, indexed);
        if (indexed)
            return found;
    }
    OpenFolder folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat opened {};
    if (folder.fd < 0 || ::fstat(folder.fd, &opened) != 0)
        return std::string();
    const FolderIdentity identity(opened.st_dev, opened.st_ino);
    if (noted) {
        // The path may name another folder by now, one indexed already.
        std::string found = lookedUp(indexes, identity, upper, indexed);
        if (indexed)
            return found;
    }
    FolderIndex once;
    if (!readNames(folder.fd, once))
        return std::string();
    if (noted && once.names.size() >= kIndexedNames && indexFolder(indexes, folder.fd, identity)) {
        // What changed while the folder was read.
        readNotes(indexes);
        std::string found = lookedUp(indexes, identity, upper, indexed);
        if (indexed)
            return found;
    }
    // Not indexed: this reading answers this look-up alone.
    return firstMatch(once.names, upper);
}

// The entry of `folder` (this machine's path) whose name matches `name` in
// any case, or "" when there is none.
std::string entryInAnyCase(const std::string& folder, const std::u16string& name, const struct stat* known)
{
    const std::string path = indexKey(folder);
    struct stat info {};
    if (known)
        info = *known;
    else if (::stat(path.c_str(), &info) != 0)
        return std::string();
    if (!S_ISDIR(info.st_mode))
        return std::string();
    const std::u16string upper = upperCased(name);
    std::lock_guard<std::mutex> hold(indexLock);
    FolderIndexes& indexes = folderIndexes();
    try {
        return indexedEntry(indexes, path, info, upper);
    } catch (...) {
        // A note read but not applied would leave its index untrue.
        dropIndexes(indexes);
        throw;
    }
}

}  // namespace

char16_t upperCaseUnit(char16_t unit)
{
    const UpperRange* end = std::end(kUpperRanges);
    const UpperRange* range =
        std::upper_bound(std::begin(kUpperRanges), end, unit, [](char16_t u, const UpperRange& r) { return u < r.first; });
    if (range == std::begin(kUpperRanges))
        return unit;
    --range;
    if (unit > range->last || (unit - range->first) % range->stride != 0)
        return unit;
    return char16_t(unit + range->delta);
}

bool sameNameInAnyCase(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && upperCaseUnit(a[i]) != upperCaseUnit(b[i]))
            return false;
    return true;
}

DWORD resolveName(LPCWSTR path, ResolvedName& out, std::size_t limit)
{
    out = ResolvedName();
    if (!path)
        return ERROR_INVALID_PARAMETER;
    std::u16string_view rest(path);
    if (rest.empty())
        return ERROR_PATH_NOT_FOUND;
    // "\??\" is the object manager's name of the same drives and shares, taken as it is.
    const bool longForm = rest.substr(0, 4) == u"\\\\?\\" || rest.substr(0, 4) == u"\\??\\";
    // Outside the long form the name is read as its full form.
    std::u16string full;
    if (longForm) {
        rest.remove_prefix(4);
        if (rest.size() >= kLongPathLimit)
            return ERROR_FILENAME_EXCED_RANGE;
        // \\?\UNC\server\share is \\server\share, which this machine roots at "/".
        if (rest.size() >= 4 && asciiUpper(rest[0]) == u'U' && asciiUpper(rest[1]) == u'N' &&
            asciiUpper(rest[2]) == u'C' && rest[3] == u'\\')
            rest.remove_prefix(3);
    } else {
        full = fullPathName(rest);
        if (full.size() >= limit)
            return ERROR_FILENAME_EXCED_RANGE;
        rest = full;
        // "\\.\" is the device namespace, no share: of it only a drive's files are
        // this machine's; a disk, a pipe or a volume there is none of its files.
        if (rest.size() >= 3 && isSeparator(rest[0], false) && isSeparator(rest[1], false) &&
            (rest[2] == u'.' || rest[2] == u'?') && (rest.size() == 3 || isSeparator(rest[3], false))) {
            rest.remove_prefix(std::min<std::size_t>(rest.size(), 4));
            if (rest.size() < 2 || !isDriveLetter(rest[0]) || rest[1] != u':')
                return ERROR_FILE_NOT_FOUND;
        }
    }

    // Where the components start: a drive's root, this machine's root, or the current folder.
    std::string local;
    if (rest.size() >= 2 && isDriveLetter(rest[0]) && rest[1] == u':') {
        local = toLocalPath(std::string_view("C:\\"));
        rest.remove_prefix(2);
        if (longForm && (rest.empty() || rest[0] != u'\\'))
            return ERROR_INVALID_NAME;
    } else if (isSeparator(rest[0], longForm)) {
        local = "/";
    } else if (longForm) {
        return ERROR_INVALID_NAME;
    }

    std::vector<std::u16string> components;
    std::size_t at = 0;
    while (at <= rest.size()) {
        std::size_t end = at;
        while (end < rest.size() && !isSeparator(rest[end], longForm))
            ++end;
        std::u16string_view part = rest.substr(at, end - at);
        at = end + 1;
        if (part.empty()) {
            // A doubled separator: Windows folds it outside the long form.
            if (longForm && end < rest.size() && end != 0)
                return ERROR_INVALID_NAME;
            continue;
        }
        if (part == u"." || part == u"..") {
            if (longForm)
                return ERROR_INVALID_NAME;
            if (part == u".." && !components.empty())
                components.pop_back();
            continue;
        }
        for (char16_t c : part)
            if (isForbiddenUnit(c, longForm))
                return ERROR_INVALID_NAME;
        if (part.size() > kComponentLimit)
            return ERROR_FILENAME_EXCED_RANGE;
        if (!longForm && isDeviceName(part))
            out.device = true;
        components.emplace_back(part);
    }

    std::vector<std::string> names;
    names.reserve(components.size());
    for (const std::u16string& component : components) {
        names.push_back(narrow(component));
        if (widen(names.back()) != component)
            return ERROR_INVALID_NAME;
    }
    // The name as written first: most names are there as given, or all but
    // their last component is, and then no folder needs to be read. Each
    // look walks the whole path here, as Windows' one walk does once: what a
    // look learns is kept for the call.
    std::size_t asWritten = 0;
    bool leafMissing = false;
    if (!names.empty()) {
        std::string whole = local;
        for (std::size_t i = 0; i + 1 < names.size(); ++i)
            appendName(whole, names[i]);
        if (::lstat(joined(whole, names.back()).c_str(), &out.entry) == 0) {
            asWritten = names.size();
            out.entryKnown = true;
        } else if (names.size() == 1 || ::stat(whole.c_str(), &out.parentInfo) == 0) {
            asWritten = names.size() - 1;
            out.parentKnown = names.size() > 1;
            leafMissing = asWritten > 0;
        }
        if (asWritten > 0) {
            for (std::size_t i = 0; i + 1 < asWritten; ++i)
                appendName(local, names[i]);
        }
    }
    // Each other component under the case it has here, as NTFS finds it.
    bool found = true;
    for (std::size_t i = asWritten == 0 ? 0 : asWritten - 1; i < names.size(); ++i) {
        std::string next = joined(local, names[i]);
        struct stat info {};
        const bool leaf = leafMissing && i + 1 == names.size();
        if (found && i >= asWritten && (leaf || ::lstat(next.c_str(), &info) != 0)) {
            const std::string other =
                entryInAnyCase(local, components[i], leaf && out.parentKnown ? &out.parentInfo : nullptr);
            out.parentKnown = out.parentKnown && leaf;
            if (other.empty())
                found = false;
            else
                next = joined(local, other);
        }
        out.parent = local;
        out.leaf = names[i];
        local = std::move(next);
    }
    out.local = local.empty() ? std::string(".") : local;
    return ERROR_SUCCESS;
}

}  // namespace WinStandIn

namespace {

using WinStandIn::ResolvedName;

bool resolved(LPCWSTR path, ResolvedName& out, std::size_t limit = MAX_PATH)
{
    const DWORD error = WinStandIn::resolveName(path, out, limit);
    if (error == ERROR_SUCCESS)
        return true;
    SetLastError(error);
    return false;
}

// Why a name is not there: its folder is (ERROR_FILE_NOT_FOUND) or is not.
DWORD missingError(const ResolvedName& name)
{
    struct stat info {};
    const std::string parent = name.parent.empty() ? std::string(".") : name.parent;
    return ::stat(parent.c_str(), &info) == 0 && S_ISDIR(info.st_mode) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
}

DWORD errorOf(int error, const ResolvedName& name)
{
    switch (error) {
    case ENOENT:
        return missingError(name);
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EEXIST:
        return ERROR_FILE_EXISTS;
    case ENOTEMPTY:
        return ERROR_DIR_NOT_EMPTY;
    case ENAMETOOLONG:
        return ERROR_FILENAME_EXCED_RANGE;
    case EXDEV:
        return ERROR_NOT_SAME_DEVICE;
    // Windows tells a quota's limit as a full disk too.
    case ENOSPC:
    case EDQUOT:
        return ERROR_DISK_FULL;
    case EROFS:
        return ERROR_WRITE_PROTECT;
    case EMFILE:
    case ENFILE:
        return ERROR_TOO_MANY_OPEN_FILES;
    case ELOOP:
        return ERROR_CANT_RESOLVE_FILENAME;
    default:
        return ERROR_ACCESS_DENIED;
    }
}

HANDLE handleOf(int fd)
{
    return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(fd) + 1);
}

int descriptorOf(HANDLE handle)
{
    return static_cast<int>(reinterpret_cast<std::intptr_t>(handle) - 1);
}

// A file its owner may not write is Windows' read-only file, whoever runs here (root too).
bool isReadOnly(const struct stat& info)
{
    return S_ISREG(info.st_mode) && !(info.st_mode & S_IWUSR);
}

void fillAttributes(const struct stat& info, DWORD& attributes, DWORD& high, DWORD& low)
{
    // A pipe or a device of this machine lies in a folder; on Windows only a device could be there.
    attributes = S_ISDIR(info.st_mode)   ? FILE_ATTRIBUTE_DIRECTORY
                 : isReadOnly(info)      ? FILE_ATTRIBUTE_READONLY
                 : S_ISREG(info.st_mode) ? FILE_ATTRIBUTE_NORMAL
                                         : FILE_ATTRIBUTE_DEVICE;
    const auto size = S_ISREG(info.st_mode) ? static_cast<std::uint64_t>(info.st_size) : 0;
    high = DWORD(size >> 32);
    low = DWORD(size & 0xFFFFFFFFu);
}

// Windows' time: 100 ns units since 1601.
FILETIME fileTime(const struct timespec& time)
{
    constexpr std::int64_t SECONDS_BEFORE_1970 = 11644473600;
    const std::int64_t units = (std::int64_t(time.tv_sec) + SECONDS_BEFORE_1970) * 10000000 + time.tv_nsec / 100;
    const auto value = static_cast<std::uint64_t>(units < 0 ? 0 : units);
    return FILETIME{DWORD(value & 0xFFFFFFFFu), DWORD(value >> 32)};
}

// The opens made by CreateFileW, as Windows keeps them to enforce sharing:
// by the file they are of, with the access they have and the sharing they allow.
struct OpenFile {
    int fd;
    dev_t device;
    ino_t inode;
    DWORD access;
    DWORD share;
};

std::mutex openFilesLock;
std::vector<OpenFile>& openFiles()
{
    static std::vector<OpenFile> files;
    return files;
}

// The opens still held: a descriptor closed by its C stream, or now another
// file's, is no open of the file any more.
std::vector<OpenFile> heldOpens(const struct stat& file)
{
    std::vector<OpenFile>& files = openFiles();
    files.erase(std::remove_if(files.begin(), files.end(),
                               [](const OpenFile& open) {
                                   struct stat now {};
                                   return ::fstat(open.fd, &now) != 0 || now.st_dev != open.device ||
                                          now.st_ino != open.inode;
                               }),
                files.end());
    std::vector<OpenFile> held;
    for (const OpenFile& open : files)
        if (open.device == file.st_dev && open.inode == file.st_ino)
            held.push_back(open);
    return held;
}

// Both called with openFilesLock held. A descriptor's number was free when it was
// opened: what was recorded under it is closed.
void forgetOpen(int fd)
{
    std::vector<OpenFile>& files = openFiles();
    files.erase(std::remove_if(files.begin(), files.end(), [fd](const OpenFile& o) { return o.fd == fd; }),
                files.end());
}

void recordOpen(int fd, const struct stat& file, DWORD access, DWORD share)
{
    forgetOpen(fd);
    openFiles().push_back(OpenFile{fd, file.st_dev, file.st_ino, access, share});
}

bool sharingAllows(DWORD access, DWORD share, const OpenFile& other)
{
    const auto reads = [](DWORD a) { return (a & GENERIC_READ) != 0; };
    const auto writes = [](DWORD a) { return (a & GENERIC_WRITE) != 0; };
    if ((reads(access) && !(other.share & FILE_SHARE_READ)) || (writes(access) && !(other.share & FILE_SHARE_WRITE)))
        return false;
    if ((reads(other.access) && !(share & FILE_SHARE_READ)) || (writes(other.access) && !(share & FILE_SHARE_WRITE)))
        return false;
    // Deleting and renaming, as an open for deletion asks for them, need every other open to share deleting.
    if ((access & DELETE) && (other.access & (GENERIC_READ | GENERIC_WRITE | DELETE)) &&
        !(other.share & FILE_SHARE_DELETE))
        return false;
    return !(other.access & DELETE) || (share & FILE_SHARE_DELETE);
}

// The table above holds this process's opens only. So that another process sees
// an open that does not share deleting, the open's own description holds a lock
// of one byte far past any data; it goes with the descriptor's close, however the
// descriptor is closed, and with the process.
// Every open of the data holds such a byte in a second range, so that another
// process sees it too: Windows replaces no file that is open, whatever its opener shares.
constexpr off_t NO_DELETE_MARKS = off_t(1) << 62;
constexpr off_t NO_DELETE_SLOTS = 256;
constexpr off_t OPEN_MARKS = NO_DELETE_MARKS + NO_DELETE_SLOTS;
constexpr off_t OPEN_SLOTS = 256;

void markRange(int fd, int mode, off_t start, off_t slots)
{
    struct flock lock {};
    // A lock needs the access of its kind: a writer's marks are exclusive, so each takes a byte of its own.
    lock.l_type = (mode & O_ACCMODE) == O_WRONLY ? F_WRLCK : F_RDLCK;
    lock.l_whence = SEEK_SET;
    lock.l_len = 1;
    for (off_t slot = 0; slot < slots; ++slot) {
        lock.l_start = start + slot;
        if (::fcntl(fd, F_OFD_SETLK, &lock) == 0)
            return;
    }
}

void markNoDeleteSharing(int fd, int mode)
{
    markRange(fd, mode, NO_DELETE_MARKS, NO_DELETE_SLOTS);
}

void markOpen(int fd, int mode)
{
    markRange(fd, mode, OPEN_MARKS, OPEN_SLOTS);
}

bool isMarkedIn(const std::string& local, off_t start, off_t slots)
{
    const int fd = ::open(local.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = start;
    probe.l_len = slots;
    const bool marked = ::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
    ::close(fd);
    return marked;
}

bool isMarkedNoDeleteSharing(const std::string& local)
{
    return isMarkedIn(local, NO_DELETE_MARKS, NO_DELETE_SLOTS);
}

// False when an open of the file, in this process or another, does not let it be
// deleted or renamed.
bool mayRemove(const std::string& local)
{
    struct stat info {};
    if (::lstat(local.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return true;
    if (isMarkedNoDeleteSharing(local))
        return false;
    std::lock_guard<std::mutex> hold(openFilesLock);
    for (const OpenFile& open : heldOpens(info))
        if ((open.access & (GENERIC_READ | GENERIC_WRITE)) && !(open.share & FILE_SHARE_DELETE))
            return false;
    return true;
}

// Whether the file is open at all, in this process or another: Windows replaces no
// open file, whatever its opener shares.
bool isOpen(const std::string& local)
{
    struct stat info {};
    if (::lstat(local.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    if (isMarkedIn(local, OPEN_MARKS, OPEN_SLOTS))
        return true;
    std::lock_guard<std::mutex> hold(openFilesLock);
    return !heldOpens(info).empty();
}

// Files deleted while opens that share deleting still hold them: Windows keeps the
// name, refusing every open of it, until the last of those opens is closed.
struct PendingDelete {
    dev_t device;
    ino_t inode;
    std::string local;
};

std::vector<PendingDelete>& pendingDeletes()
{
    static std::vector<PendingDelete> pending;
    return pending;
}

// Removes the names whose last open is gone; called with openFilesLock held.
void settlePendingDeletes()
{
    std::vector<PendingDelete>& pending = pendingDeletes();
    pending.erase(std::remove_if(pending.begin(), pending.end(),
                                 [](const PendingDelete& file) {
                                     struct stat info {};
                                     if (::lstat(file.local.c_str(), &info) != 0 || info.st_dev != file.device ||
                                         info.st_ino != file.inode)
                                         return true;
                                     if (!heldOpens(info).empty())
                                         return false;
                                     ::unlink(file.local.c_str());
                                     return true;
                                 }),
                  pending.end());
}

// Whether the file at `local` is deleted already and waits for its opens to go.
bool isPendingDelete(const std::string& local)
{
    std::lock_guard<std::mutex> hold(openFilesLock);
    settlePendingDeletes();
    struct stat info {};
    if (::lstat(local.c_str(), &info) != 0)
        return false;
    for (const PendingDelete& file : pendingDeletes())
        if (file.device == info.st_dev && file.inode == info.st_ino)
            return true;
    return false;
}

std::function<void()>& renameHook()
{
    static std::function<void()> hook;
    return hook;
}

// Windows renames a file through an open of it with DELETE access (sharing all), closed
// only once the name has moved: until then an open that does not share deleting is
// refused, and the file cannot be replaced.
class RenameOpen {
public:
    explicit RenameOpen(const std::string& local)
    {
        struct stat info {};
        mFd = ::open(local.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        if (mFd < 0)
            return;
        if (::fstat(mFd, &info) != 0 || !S_ISREG(info.st_mode)) {
            ::close(mFd);
            mFd = -1;
            return;
        }
        std::lock_guard<std::mutex> hold(openFilesLock);
        recordOpen(mFd, info, DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    }
    RenameOpen(const RenameOpen&) = delete;
    RenameOpen& operator=(const RenameOpen&) = delete;
    ~RenameOpen()
    {
        if (mFd < 0)
            return;
        // The close is a call of its own: other threads may open the file meanwhile.
        if (mMoved) {
            const std::function<void()> hook = renameHook();
            if (hook)
                hook();
        }
        std::this_thread::yield();
        std::lock_guard<std::mutex> hold(openFilesLock);
        forgetOpen(mFd);
        ::close(mFd);
        settlePendingDeletes();
    }

    void moved() { mMoved = true; }

private:
    int mFd = -1;
    bool mMoved = false;
};

struct Search {
    std::vector<WIN32_FIND_DATAW> found;
    std::size_t next = 0;
};

}  // namespace

void WinStandIn::setRenameHook(std::function<void()> hook)
{
    renameHook() = std::move(hook);
}

HANDLE CreateFileW(LPCWSTR name, DWORD access, DWORD share, void* /*security*/, DWORD disposition, DWORD flags,
                   HANDLE /*templateFile*/)
{
    WinStandIn::countFileCall("CreateFileW");
    ResolvedName file;
    if (!resolved(name, file))
        return INVALID_HANDLE_VALUE;
    if (disposition < CREATE_NEW || disposition > TRUNCATE_EXISTING) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    int mode = (access & GENERIC_WRITE) ? ((access & GENERIC_READ) ? O_RDWR : O_WRONLY) : O_RDONLY;
    if (file.device) {
        // The device, whatever folder and extension the name has.
        const int fd = ::open("/dev/null", mode | O_CLOEXEC);
        if (fd < 0) {
            SetLastError(ERROR_ACCESS_DENIED);
            return INVALID_HANDLE_VALUE;
        }
        SetLastError(ERROR_SUCCESS);
        return handleOf(fd);
    }
    if (isPendingDelete(file.local)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    struct stat info {};
    const bool existed = ::stat(file.local.c_str(), &info) == 0;
    if (existed && S_ISDIR(info.st_mode)) {
        if (disposition == CREATE_NEW) {
            SetLastError(ERROR_FILE_EXISTS);
            return INVALID_HANDLE_VALUE;
        }
        if (!(flags & FILE_FLAG_BACKUP_SEMANTICS) || (access & GENERIC_WRITE)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return INVALID_HANDLE_VALUE;
        }
        mode = O_RDONLY;
    }
    switch (disposition) {
    case CREATE_NEW: mode |= O_CREAT | O_EXCL; break;
    case CREATE_ALWAYS: mode |= O_CREAT | O_TRUNC; break;
    case OPEN_ALWAYS: mode |= O_CREAT; break;
    case TRUNCATE_EXISTING: mode |= O_TRUNC; break;
    default: break;
    }
    if ((mode & (O_CREAT | O_TRUNC)) && (mode & O_ACCMODE) == O_RDONLY) {
        if (disposition == TRUNCATE_EXISTING || !(access & GENERIC_WRITE)) {
            // Windows needs write access to empty a file.
            if (disposition == TRUNCATE_EXISTING) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return INVALID_HANDLE_VALUE;
            }
        }
    }
    // A name that is taken fails a new file before any sharing is asked.
    if (existed && disposition == CREATE_NEW) {
        SetLastError(ERROR_FILE_EXISTS);
        return INVALID_HANDLE_VALUE;
    }
    if (existed && isReadOnly(info) && (access & GENERIC_WRITE)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    // An open for deletion meets another process's opens too.
    if (existed && (access & DELETE) && S_ISREG(info.st_mode) && isMarkedNoDeleteSharing(file.local)) {
        SetLastError(ERROR_SHARING_VIOLATION);
        return INVALID_HANDLE_VALUE;
    }
    std::lock_guard<std::mutex> hold(openFilesLock);
    if (existed && (access & (GENERIC_READ | GENERIC_WRITE | DELETE))) {
        for (const OpenFile& other : heldOpens(info)) {
            if (!sharingAllows(access, share, other)) {
                SetLastError(ERROR_SHARING_VIOLATION);
                return INVALID_HANDLE_VALUE;
            }
        }
    }
    // Never waits for a pipe's other end, as Windows' open never does.
    const int fd = ::open(file.local.c_str(), mode | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
        SetLastError(errorOf(errno, file));
        return INVALID_HANDLE_VALUE;
    }
    const int status = ::fcntl(fd, F_GETFL);
    if (status >= 0)
        ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
    struct stat opened {};
    // An open without access to the data shares nothing, yet it is an open all the same.
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode)) {
        recordOpen(fd, opened, access, share);
        if (access & (GENERIC_READ | GENERIC_WRITE))
            markOpen(fd, mode);
        if ((access & (GENERIC_READ | GENERIC_WRITE)) && !(share & FILE_SHARE_DELETE))
            markNoDeleteSharing(fd, mode);
    }
    SetLastError(existed && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS) ? ERROR_ALREADY_EXISTS
                                                                                          : ERROR_SUCCESS);
    return handleOf(fd);
}

HANDLE CreateFileA(const char* name, DWORD access, DWORD share, void* security, DWORD disposition, DWORD flags,
                   HANDLE templateFile)
{
    std::u16string wide;
    if (name && *name) {
        const int n = MultiByteToWideChar(CP_ACP, 0, name, -1, nullptr, 0);
        wide.assign(std::size_t(n > 0 ? n : 1), u'\0');
        MultiByteToWideChar(CP_ACP, 0, name, -1, wide.data(), n);
        wide.resize(wide.size() - 1);
    }
    return CreateFileW(name ? wide.c_str() : nullptr, access, share, security, disposition, flags, templateFile);
}

DWORD GetFileType(HANDLE file)
{
    WinStandIn::countFileCall("GetFileType");
    struct stat info {};
    if (file == INVALID_HANDLE_VALUE || file == nullptr || ::fstat(descriptorOf(file), &info) != 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FILE_TYPE_UNKNOWN;
    }
    if (S_ISREG(info.st_mode) || S_ISDIR(info.st_mode))
        return FILE_TYPE_DISK;
    if (S_ISCHR(info.st_mode))
        return FILE_TYPE_CHAR;
    if (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode))
        return FILE_TYPE_PIPE;
    return FILE_TYPE_UNKNOWN;
}

BOOL CloseHandle(HANDLE object)
{
    if (object != INVALID_HANDLE_VALUE && object != nullptr) {
        std::lock_guard<std::mutex> hold(openFilesLock);
        forgetOpen(descriptorOf(object));
    }
    if (object == INVALID_HANDLE_VALUE || object == nullptr || ::close(descriptorOf(object)) != 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::lock_guard<std::mutex> hold(openFilesLock);
    settlePendingDeletes();
    return TRUE;
}

int _open_osfhandle(std::intptr_t handle, int /*flags*/)
{
    const HANDLE h = reinterpret_cast<HANDLE>(handle);
    if (h == INVALID_HANDLE_VALUE || h == nullptr) {
        errno = EBADF;
        return -1;
    }
    return descriptorOf(h);
}

std::FILE* _fdopen(int descriptor, const char* mode)
{
    return ::fdopen(descriptor, mode);
}

int _close(int descriptor)
{
    return ::close(descriptor);
}

BOOL GetFileAttributesExW(LPCWSTR name, GET_FILEEX_INFO_LEVELS level, void* information)
{
    WinStandIn::countFileCall("GetFileAttributesExW");
    if (level != GetFileExInfoStandard || !information) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    ResolvedName file;
    if (!resolved(name, file))
        return FALSE;
    auto* data = static_cast<WIN32_FILE_ATTRIBUTE_DATA*>(information);
    *data = WIN32_FILE_ATTRIBUTE_DATA{};
    if (file.device) {
        data->dwFileAttributes = FILE_ATTRIBUTE_ARCHIVE;
        return TRUE;
    }
    struct stat info {};
    if (::stat(file.local.c_str(), &info) != 0) {
        SetLastError(errorOf(errno, file));
        return FALSE;
    }
    fillAttributes(info, data->dwFileAttributes, data->nFileSizeHigh, data->nFileSizeLow);
    data->ftLastWriteTime = fileTime(info.st_mtim);
    return TRUE;
}

void GetSystemTimeAsFileTime(FILETIME* time)
{
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    *time = fileTime(now);
}

DWORD GetFileAttributesW(LPCWSTR path)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    return GetFileAttributesExW(path, GetFileExInfoStandard, &data) ? data.dwFileAttributes : INVALID_FILE_ATTRIBUTES;
}

namespace {

// The entry behind a name that names no device; false, with the error set, when there is none.
bool entryOf(LPCWSTR name, ResolvedName& file, struct stat& info, bool followLinks)
{
    if (!resolved(name, file))
        return false;
    if (file.device) {
        SetLastError(ERROR_INVALID_NAME);
        return false;
    }
    if (file.entryKnown && (!followLinks || !S_ISLNK(file.entry.st_mode))) {
        info = file.entry;
        return true;
    }
    if ((followLinks ? ::stat(file.local.c_str(), &info) : ::lstat(file.local.c_str(), &info)) != 0) {
        SetLastError(errorOf(errno, file));
        return false;
    }
    return true;
}

}  // namespace

BOOL SetFileAttributesW(LPCWSTR name, DWORD attributes)
{
    WinStandIn::countFileCall("SetFileAttributesW");
    ResolvedName file;
    struct stat info {};
    if (!entryOf(name, file, info, true))
        return FALSE;
    // Of a folder the flag is kept by Windows and obeyed by nothing: no change here.
    if (!S_ISREG(info.st_mode))
        return TRUE;
    const mode_t writable = S_IWUSR | S_IWGRP | S_IWOTH;
    const mode_t mode = (attributes & FILE_ATTRIBUTE_READONLY) ? info.st_mode & ~writable : info.st_mode | S_IWUSR;
    if (::chmod(file.local.c_str(), mode & 07777) != 0) {
        SetLastError(errorOf(errno, file));
        return FALSE;
    }
    return TRUE;
}

BOOL CreateDirectoryW(LPCWSTR path, void* /*security*/)
{
    WinStandIn::countFileCall("CreateDirectoryW");
    ResolvedName folder;
    if (!resolved(path, folder, MAX_PATH - 12))
        return FALSE;
    if (folder.device || folder.leaf.empty() || folder.entryKnown) {
        SetLastError(folder.device ? ERROR_INVALID_NAME : ERROR_ALREADY_EXISTS);
        return FALSE;
    }
    if (::mkdir(folder.local.c_str(), 0777) == 0)
        return TRUE;
    // A folder missing on the way is the path's, not the new folder's.
    SetLastError(errno == EEXIST   ? ERROR_ALREADY_EXISTS
                 : errno == ENOENT ? ERROR_PATH_NOT_FOUND
                                   : errorOf(errno, folder));
    return FALSE;
}

BOOL DeleteFileW(LPCWSTR name)
{
    WinStandIn::countFileCall("DeleteFileW");
    ResolvedName file;
    struct stat info {};
    if (!entryOf(name, file, info, false))
        return FALSE;
    if (S_ISDIR(info.st_mode) || isReadOnly(info)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (isPendingDelete(file.local)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (!mayRemove(file.local)) {
        SetLastError(ERROR_SHARING_VIOLATION);
        return FALSE;
    }
    {
        std::lock_guard<std::mutex> hold(openFilesLock);
        if (!heldOpens(info).empty()) {
            pendingDeletes().push_back(PendingDelete{info.st_dev, info.st_ino, file.local});
            return TRUE;
        }
    }
    if (::unlink(file.local.c_str()) != 0) {
        SetLastError(errorOf(errno, file));
        return FALSE;
    }
    return TRUE;
}

BOOL RemoveDirectoryW(LPCWSTR name)
{
    WinStandIn::countFileCall("RemoveDirectoryW");
    ResolvedName folder;
    struct stat info {};
    if (!entryOf(name, folder, info, false))
        return FALSE;
    if (!S_ISDIR(info.st_mode)) {
        SetLastError(ERROR_DIRECTORY);
        return FALSE;
    }
    if (::rmdir(folder.local.c_str()) != 0) {
        SetLastError(errorOf(errno, folder));
        return FALSE;
    }
    return TRUE;
}

BOOL MoveFileExW(LPCWSTR existingName, LPCWSTR newName, DWORD flags)
{
    WinStandIn::countFileCall("MoveFileExW");
    if (flags & ~(MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    ResolvedName from;
    ResolvedName to;
    if (!resolved(existingName, from) || !resolved(newName, to))
        return FALSE;
    if (from.device || to.device) {
        SetLastError(ERROR_INVALID_NAME);
        return FALSE;
    }
    struct stat source {};
    if (::lstat(from.local.c_str(), &source) != 0) {
        SetLastError(errorOf(errno, from));
        return FALSE;
    }
    if (isPendingDelete(from.local)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (!mayRemove(from.local)) {
        SetLastError(ERROR_SHARING_VIOLATION);
        return FALSE;
    }
    // A replace over a file another open holds is denied whatever that open shares, deleting too.
    if ((flags & MOVEFILE_REPLACE_EXISTING) && to.local != from.local && isOpen(to.local)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    RenameOpen renaming(from.local);
    std::string target = to.local;
    if (target == from.local) {
        // The same file under another case of its name: a rename of the name alone.
        target = WinStandIn::joined(to.parent, to.leaf);
        if (target == from.local)
            return TRUE;
        if (::rename(from.local.c_str(), target.c_str()) == 0) {
            renaming.moved();
            return TRUE;
        }
        SetLastError(errorOf(errno, to));
        return FALSE;
    }
    struct stat existing {};
    const bool taken = ::lstat(target.c_str(), &existing) == 0;
    if (taken && (!(flags & MOVEFILE_REPLACE_EXISTING) || S_ISDIR(existing.st_mode) || S_ISDIR(source.st_mode) ||
                  isReadOnly(existing))) {
        SetLastError(!(flags & MOVEFILE_REPLACE_EXISTING) ? ERROR_ALREADY_EXISTS : ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // Without replacing, the name is taken in one step, however many callers race for it.
    const int result = (flags & MOVEFILE_REPLACE_EXISTING)
                           ? ::rename(from.local.c_str(), target.c_str())
                           : ::renameat2(AT_FDCWD, from.local.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
    if (result != 0) {
        SetLastError(errno == EEXIST ? ERROR_ALREADY_EXISTS : errorOf(errno, to));
        return FALSE;
    }
    renaming.moved();
    return TRUE;
}

BOOL MoveFileW(LPCWSTR existingName, LPCWSTR newName)
{
    return MoveFileExW(existingName, newName, 0);
}

HANDLE FindFirstFileW(LPCWSTR pattern, WIN32_FIND_DATAW* found)
{
    WinStandIn::countFileCall("FindFirstFileW");
    if (!pattern || !found) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::u16string text(pattern);
    const bool longForm = text.compare(0, 4, u"\\\\?\\") == 0;
    std::size_t cut = text.size();
    while (cut > 0 && !WinStandIn::isSeparatorUnit(text[cut - 1], longForm))
        --cut;
    const std::u16string last = text.substr(cut);
    std::u16string folderName = text.substr(0, cut);
    if (folderName.empty())
        folderName = u".";
    const bool all = last == u"*" || last == u"*.*";
    if (last.empty() || (!all && last.find_first_of(u"*?<>\"") != std::u16string::npos)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    ResolvedName folder;
    if (!resolved(folderName.c_str(), folder))
        return INVALID_HANDLE_VALUE;
    struct stat info {};
    if (folder.device || ::stat(folder.local.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    const WinStandIn::Directory dir(::opendir(folder.local.c_str()));
    if (!dir) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    auto search = std::make_unique<Search>();
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string local = entry->d_name;
        const std::u16string wide = WinStandIn::widen(local);
        // A name Windows could not hold is none of its folder's.
        if (WinStandIn::narrow(wide) != local || wide.size() >= MAX_PATH)
            continue;
        if (!all && !WinStandIn::sameNameInAnyCase(wide, last))
            continue;
        WIN32_FIND_DATAW data{};
        // Looked at from the open folder, as Windows reads a listing from the
        // folder itself: no walk of the whole path for each entry.
        const int at = ::dirfd(dir.get());
        struct stat entryInfo {};
        struct stat linkInfo {};
        const bool listed = ::fstatat(at, entry->d_name, &linkInfo, AT_SYMLINK_NOFOLLOW) == 0;
        const bool link = listed && S_ISLNK(linkInfo.st_mode);
        if (listed && (!link || ::fstatat(at, entry->d_name, &entryInfo, 0) == 0))
            fillAttributes(link ? entryInfo : linkInfo, data.dwFileAttributes, data.nFileSizeHigh, data.nFileSizeLow);
        else
            data.dwFileAttributes = FILE_ATTRIBUTE_NORMAL;
        // Windows marks a link as what it is, wherever it leads.
        if (link)
            data.dwFileAttributes |= FILE_ATTRIBUTE_REPARSE_POINT;
        std::copy(wide.begin(), wide.end(), data.cFileName);
        data.cFileName[wide.size()] = 0;
        search->found.push_back(data);
    }
    if (search->found.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    *found = search->found[0];
    search->next = 1;
    return reinterpret_cast<HANDLE>(search.release());
}

BOOL FindNextFileW(HANDLE handle, WIN32_FIND_DATAW* found)
{
    WinStandIn::countFileCall("FindNextFileW");
    auto* search = static_cast<Search*>(handle);
    if (!search || handle == INVALID_HANDLE_VALUE || !found) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (search->next >= search->found.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    *found = search->found[search->next++];
    return TRUE;
}

BOOL FindClose(HANDLE handle)
{
    WinStandIn::countFileCall("FindClose");
    if (!handle || handle == INVALID_HANDLE_VALUE) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    delete static_cast<Search*>(handle);
    return TRUE;
}
