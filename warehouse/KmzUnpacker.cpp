/*
 * Reads a zip archive whole into memory, judges its entries, and writes a model document and the
 * pictures below an output folder. unpackKmz drives a run: readDirectory turns the central
 * directory into Entry records, names and declared sizes are checked before the first write, then
 * extractZipEntry writes one file at a time. Folders are numbered, and at_ is the current
 * position, which moveTo brings to the folder concerned before a write or a removal. The lists of
 * written files and made folders let removeWritten undo a run. An entry that fails to unpack is
 * reported and passed over, while a passed limit or a full disk ends the run.
 */
#include "warehouse/KmzUnpacker.h"

#include "base/FileSystem.h"
#include "base/StringUtils.h"
#include "base/WindowsNames.h"

#include <zlib.h>
#include <zzip/mmapped.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

namespace {

constexpr std::uint64_t kMB = std::uint64_t(1) << 20;
// The most that one fread, inflate or fwrite handles here, so a large entry needs no buffer of its
// own size and a piece's length fits zlib's uInt.
constexpr std::size_t kChunk = 64 * 1024;

// The zip format's records: signatures, sizes and field offsets.
constexpr std::uint32_t kLocalHeaderSignature = 0x04034b50;
constexpr std::size_t kLocalHeaderSize = 30;
constexpr std::size_t kLocalNameLength = 26;
constexpr std::size_t kLocalExtraLength = 28;

// Flags, method, checksum and sizes are taken from the central directory; the local header
// supplies only its signature and the two lengths that lead to the data.
constexpr std::size_t kCentralHeaderSize = 46;
constexpr std::size_t kCentralFlags = 8;
constexpr std::size_t kCentralMethod = 10;
constexpr std::size_t kCentralCrc = 16;
constexpr std::size_t kCentralPackedSize = 20;
constexpr std::size_t kCentralSize = 24;
constexpr std::size_t kCentralNameLength = 28;
constexpr std::size_t kCentralOffset = 42;

constexpr std::uint32_t kEndRecordSignature = 0x06054b50;
constexpr std::size_t kEndRecordSize = 22;
constexpr std::size_t kEndDiskEntries = 8;
constexpr std::size_t kEndTotalEntries = 10;
constexpr std::size_t kEndDirectorySize = 12;
constexpr std::size_t kEndDirectoryOffset = 16;
constexpr std::size_t kMaxCommentLength = 0xFFFF;

constexpr std::uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr std::size_t kZip64LocatorSize = 20;
// A 16- or 32-bit field at its highest value: the real one is in zip64 records.
constexpr std::uint16_t kZip64Count = 0xFFFF;
constexpr std::uint32_t kZip64Value = 0xFFFFFFFFu;

constexpr std::uint16_t kFlagEncrypted = 1u << 0;
constexpr std::uint16_t kFlagUtf8Name = 1u << 11;
constexpr std::uint16_t kMethodStored = 0;
constexpr std::uint16_t kMethodDeflated = 8;

// An entry may lie this many folders deep: what unpacking costs stays in
// proportion to the archive, and no model's pictures lie deeper.
constexpr std::size_t kMaxFolderDepth = 1000;

// Past this many characters a name is shown as its start and its end.
constexpr std::size_t kShownNameLength = 100;
// Head and tail together, 90 pieces, stay below kShownNameLength, so the jump in
// printableEntryName goes forward: 101 pieces resume at piece 71.
constexpr std::size_t kShownHead = 60;
constexpr std::size_t kShownTail = 30;

// The match is exact and respects case. The list's order matters too, as unpackKmz tries the
// documents in that order.
bool isDocumentEntry(const std::string& name)
{
    for (const char* d : kDocumentEntries)
        if (name == d)
            return true;
    return false;
}

// What earlier versions unpacked: everything below "images".
bool isImageFolderEntry(const std::string& name)
{
    // Without a slash the whole name is compared, so "images" alone passes as well, while
    // "images2/a.txt" and "Images/a.txt" do not.
    return name.substr(0, name.find('/')) == "images";
}

// Changes ASCII letters only, so the result does not depend on the locale and the bytes of a UTF-8
// character stay as they are.
char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    // The sizes are compared first because std::equal takes its length from `a` alone and would
    // read past a shorter `b`.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return lower(x) == lower(y);
           });
}

// Zip fields are little-endian and unaligned.
std::uint16_t le16(const unsigned char* p)
{
    return std::uint16_t(p[0] | (p[1] << 8));
}

std::uint32_t le32(const unsigned char* p)
{
    // Each byte is widened before its shift, since a byte of 0x80 or more moved up 24 bits would
    // not fit a signed int. The bytes 50 4B 03 04 give 0x04034B50, the local header's signature.
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
           (std::uint32_t(p[3]) << 24);
}

// "1 entry", "2 entries".
std::string counted(std::size_t n, const char* one, const char* more)
{
    return std::to_string(n) + " " + (n == 1 ? one : more);
}

std::string megabytes(std::uint64_t bytes)
{
    return std::to_string(bytes / kMB) + " MB";
}

// The length of the UTF-8 character at `p` (before `end`), 0 when none
// starts there; its code point in `cp`.
std::size_t utf8Character(const unsigned char* p, const unsigned char* end, char32_t& cp)
{
    const unsigned char lead = *p;
    const int length = lead < 0x80 ? 1 : lead < 0xC0 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF8 ? 4 : 0;
    // The room left is tested first, so a name that breaks off inside a character is not read past
    // `end`.
    if (length == 0 || end - p < length || !Orvane::StringUtils::isLegalUtf8(p, length))
        return 0;
    // The mask strips the lead byte's length bits. For C3 A9 the length is 2, 0xC3 & 0x1F leaves
    // 3, and the loop below makes (3 << 6) | 0x29 = 0xE9.
    cp = length == 1 ? lead : char32_t(lead & (0x7F >> length));
    for (int i = 1; i < length; ++i)
        cp = (cp << 6) | (p[i] & 0x3F);
    return std::size_t(length);
}

bool isUtf8(const std::string& text)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    char32_t cp = 0;
    while (p < end) {
        const std::size_t n = utf8Character(p, end, cp);
        if (n == 0)
            return false;
        p += n;
    }
    return true;
}

// Characters that show nothing or move the text: controls, and the
// invisible format, separator and direction characters.
bool isPrintable(char32_t cp)
{
    return !(cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0xAD || cp == 0x061C || cp == 0x180E ||
             (cp >= 0x200B && cp <= 0x200F) || (cp >= 0x2028 && cp <= 0x202E) || (cp >= 0x2060 && cp <= 0x206F) ||
             cp == 0xFEFF || (cp >= 0xFFF9 && cp <= 0xFFFB) || (cp >= 0xE0000 && cp <= 0xE007F));
}

// Code page 437's upper half, which zip tools write names in without the
// UTF-8 flag.
constexpr char16_t kCodePage437[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// `value` as an escape: a backslash, `letter` and `digits` hexadecimal digits.
// Made at its final length and filled in place (an assignment of a short
// literal to a fresh string draws a false uninitialised-read warning from
// GCC at -O3).
std::string escape(char letter, std::uint32_t value, int digits)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string piece(std::size_t(digits) + 2, '\\');
    piece[1] = letter;
    // Fills from the last digit backwards: the value 0x1F with 2 digits puts F at index 3 and 1 at
    // index 2, which gives \x1F.
    for (int i = 0; i < digits; ++i)
        piece[std::size_t(digits + 1 - i)] = hex[(value >> (4 * i)) & 15];
    return piece;
}

namespace files = Orvane::Files;

// The parts of an entry's name that name a folder or its file, the file
// last: an empty part (a doubled slash) and "." name none, as Windows reads
// a path.
std::vector<std::string_view> nameParts(std::string_view name)
{
    // The parts are views into the characters of `name`, so they are valid only while the caller's
    // string lives unchanged.
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = name.find('/', start);
        const std::string_view part =
            name.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        // "images//./a.jpg" gives "images" and "a.jpg", and "images/" gives "images" alone. A name
        // in which no part counts gives an empty list, on which back() must not be called.
        if (!part.empty() && part != ".")
            parts.push_back(part);
        if (end == std::string_view::npos)
            return parts;
        start = end + 1;
    }
}

// The entry's file below the output folder, as a native relative path.
std::string relativePath(const std::vector<std::string_view>& parts)
{
    // No separator is put in front, so callers that prepend the output folder rely on it to end
    // with one.
    std::string path;
    for (const std::string_view part : parts) {
        if (!path.empty())
            path += '\\';
        path += part;
    }
    return path;
}

// The archive's bytes for one unpacking, as zziplib's disk reads them.
struct DiskInUse {
    // A reference to the owner's pointer, so the destructor clears that pointer itself. unpackKmz
    // declares the guard after the bytes and the disk; it is therefore destroyed first, and disk_
    // is cleared before what it points to is gone, whichever return is taken.
    zzip_disk*& disk;
    ~DiskInUse() { disk = nullptr; }
};

}  // namespace

std::string decodeEntryName(const std::string& stored, bool utf8Flag)
{
    // Text that reads as UTF-8 is kept even without the flag, since names in another code page
    // seldom form legal UTF-8 by chance. With the flag set, illegal bytes come through unchanged,
    // and isSafeEntryName turns them down.
    if (utf8Flag || isUtf8(stored))
        return stored;
    std::u16string wide;
    // Each byte is one character here: below 0x80 it stands for itself, above that it is looked
    // up, so 0x81 takes index 1, U+00FC.
    for (unsigned char c : stored)
        wide += c < 0x80 ? char16_t(c) : kCodePage437[c - 0x80];
    return Orvane::StringUtils::wideToUtf8(wide);
}

bool isPictureEntry(const std::string& name)
{
    const std::size_t dot = name.rfind('.');
    // A slash after the last dot means the dot belongs to a folder's name: "a.jpg/readme" has no
    // extension, and "a.jpg/" is a folder.
    if (dot == std::string::npos || name.find('/', dot) != std::string::npos)
        return false;
    const std::string_view extension = std::string_view(name).substr(dot + 1);
    for (const char* picture : {"jpg", "jpeg", "png", "tga", "bmp", "tif", "tiff", "dds", "gif"})
        if (equalsIgnoringCase(extension, picture))
            return true;
    return false;
}

bool isSafeEntryName(const std::string& name)
{
    if (name.empty() || name[0] == '/' || !isUtf8(name))
        return false;
    // The set holds the backslash and the colon because Windows reads them as a separator and as a
    // drive or stream mark, which the split at '/' below would not see.
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F || std::strchr("\\<>:\"|?*", c))
            return false;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = name.find('/', start);
        const std::string_view part =
            std::string_view(name).substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (part == "..")
            return false;
        // A device's name, or one whose trailing dot or blank Windows drops: another file.
        const std::optional<std::u16string> wide = Orvane::StringUtils::tryUtf8ToWide(part);
        if (!wide || !Orvane::WindowsNames::isAcceptedPart(*wide))
            return false;
        if (end == std::string::npos)
            return true;
        start = end + 1;
    }
}

std::string printableEntryName(const std::string& name)
{
    // One piece per character as shown, so a shortened name keeps whole escapes.
    std::vector<std::string> pieces;
    const auto* p = reinterpret_cast<const unsigned char*>(name.data());
    const auto* end = p + name.size();
    while (p < end) {
        char32_t cp = 0;
        std::size_t n = utf8Character(p, end, cp);
        // An illegal byte is passed over singly, so reading picks up again at the very next byte.
        // ASCII controls take the same two-digit form: 0x0A gives \x0A.
        if (n == 0 || (cp < 0x80 && !isPrintable(cp))) {
            n = 1;
            pieces.push_back(escape('x', *p, 2));
        } else if (!isPrintable(cp)) {
            pieces.push_back(cp > 0xFFFF ? escape('U', cp, 8) : escape('u', cp, 4));
        } else {
            pieces.emplace_back(reinterpret_cast<const char*>(p), n);
        }
        p += n;
    }
    std::string out;
    const bool shorten = pieces.size() > kShownNameLength;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (shorten && i == kShownHead) {
            out += "\xE2\x80\xA6";  // an ellipsis
            // With 150 pieces, 0 to 59 are out already, `i` becomes 120, and this same turn goes
            // on to append piece 120.
            i = pieces.size() - kShownTail;
        }
        out += pieces[i];
    }
    return out;
}

std::vector<std::string> KmzUnpacker::getEntryReports() const
{
    std::vector<std::string> lines;
    for (const Report& r : reports_)
        lines.push_back(r.name + ": " + r.cause);
    return lines;
}

// Gives a folder a number on its first mention and the same one after that. Numbers start at 1 and
// index folders_ at id - 1, while 0 stands for the output folder. For "images/a/x.jpg", "images"
// under 0 gets 1 and "a" under 1 gets 2. Names are matched by their comparable form, and the
// spelling met first is the one kept.
std::size_t KmzUnpacker::folderId(std::size_t parent, std::string_view name)
{
    const auto [at, added] = folderIds_.emplace(std::pair(parent, files::comparableForm(name)), folders_.size() + 1);
    if (added)
        folders_.push_back({parent, parent == 0 ? 1 : folders_[parent - 1].depth + 1, std::string(name)});
    return at->second;
}

// Walks at_ to folder `id` by way of the nearest folder both lie in, keeping atId_ in step: from
// a/b to a/c it drops "b" and adds "c". It makes nothing on disk, so makeFolders can point at_ at
// a folder that is still to be made. False means that at_ holds no path or that a part could not
// be added.
bool KmzUnpacker::moveTo(std::size_t id)
{
    if (!at_)
        return false;
    const auto depth = [&](std::size_t f) { return f == 0 ? 0 : folders_[f - 1].depth; };
    const auto parent = [&](std::size_t f) { return folders_[f - 1].parent; };
    // Up to the folder both lie in, then down the way to `id`.
    std::vector<std::size_t> down;
    std::size_t to = id;
    while (depth(atId_) > depth(to)) {
        at_->drop();
        atId_ = parent(atId_);
    }
    while (depth(to) > depth(atId_)) {
        down.push_back(to);
        to = parent(to);
    }
    // Both now lie at the same depth and step up together; at the latest they meet at 0, the
    // output folder.
    while (atId_ != to) {
        at_->drop();
        atId_ = parent(atId_);
        down.push_back(to);
        to = parent(to);
    }
    // The way down was gathered from `id` upwards, so it is walked backwards. atId_ moves on only
    // after a part was added, so after a failure it names the last folder reached.
    for (auto it = down.rbegin(); it != down.rend(); ++it) {
        if (!at_->add(folders_[*it - 1].name))
            return false;
        atId_ = *it;
    }
    return true;
}

std::string KmzUnpacker::folderPath(std::size_t id) const
{
    std::vector<std::string_view> parts;
    for (; id != 0; id = folders_[id - 1].parent)
        parts.push_back(folders_[id - 1].name);
    std::reverse(parts.begin(), parts.end());
    return folder_ + relativePath(parts);
}

// Makes those folders of `name` that this run has not made yet and leaves at_ in the innermost
// one, where extractZipEntry then puts the file. A name without folders just moves at_ to the
// output folder.
bool KmzUnpacker::makeFolders(const std::string& name, std::string& error)
{
    const std::vector<std::string_view> parts = nameParts(name);
    std::size_t id = 0;
    for (std::size_t level = 0; level + 1 < parts.size(); ++level) {
        id = folderId(id, parts[level]);
        // Taken anew on each turn, since folderId may add to folders_ and a growing vector moves
        // its elements.
        Folder& made = folders_[id - 1];
        if (made.made)
            continue;
        // Only a folder this run made is written into: one that was there
        // already (or a link planted in its place) is not ours, and fails
        // the one call that makes it.
        errno = 0;
        if (!moveTo(id) || !files::makeNewFolder(*at_)) {
            // Out of room, the unpacking ends as at a full write.
            if (const int code = errno; noRoom(code)) {
                error = files::failureCause({}, code);
                return false;
            }
            const std::vector<std::string_view> folder(parts.begin(), parts.begin() + std::ptrdiff_t(level) + 1);
            error = "its folder " + printableEntryName(relativePath(folder)) + " could not be made";
            return false;
        }
        // Marked only after success, so the next entry that needs a failed folder tries it again.
        // The list keeps the order of making, which removeWritten runs backwards.
        made.made = true;
        madeFolders_.push_back(id);
    }
    // The loop passes over folders made earlier without moving, so at_ may still stand at the
    // folder of the entry before.
    if (!moveTo(id)) {
        error = std::string("the file could not be created (") + std::strerror(EINVAL) + ")";
        return false;
    }
    return true;
}

// Deletes what the run wrote, except files whose comparable form is in `keep` and the folders
// above them. It returns the paths of the kept folders that lie directly in the output folder. The
// record is emptied whether or not each removal worked, so a second call finds nothing to do.
std::vector<std::string> KmzUnpacker::removeWritten(const std::set<std::u16string>& keep)
{
    // The folders that hold a kept file, and those they lie in.
    std::vector<bool> keptFolder(folders_.size() + 1, false);
    std::vector<bool> keptFile(written_.size(), false);
    for (std::size_t i = 0; !keep.empty() && i < written_.size(); ++i) {
        if (!keep.count(files::comparableForm(written_[i])))
            continue;
        keptFile[i] = true;
        // A folder already marked ends the climb, because those above it were marked with it. The
        // output folder, 0, needs no mark, as it is never in madeFolders_.
        for (std::size_t f = writtenIn_[i]; f != 0 && !keptFolder[f]; f = folders_[f - 1].parent)
            keptFolder[f] = true;
    }
    for (std::size_t i = written_.size(); i-- > 0;) {
        if (keptFile[i] || !moveTo(writtenIn_[i]))
            continue;
        // The copy takes the file's name, so at_ stays on the folder that atId_ names.
        files::CheckedPath file = *at_;
        if (file.add(written_[i].substr(written_[i].find_last_of("\\/") + 1)))
            files::removeFile(file);
    }
    // The deepest first: a folder is made after the one it lies in.
    std::vector<std::string> staying;
    for (auto it = madeFolders_.rbegin(); it != madeFolders_.rend(); ++it) {
        if (keptFolder[*it]) {
            if (folders_[*it - 1].parent == 0)
                staying.push_back(folderPath(*it));
        } else if (moveTo(*it)) {
            files::removeFolder(*at_);
        }
    }
    written_.clear();
    writtenIn_.clear();
    pictures_.clear();
    madeFolders_.clear();
    // The folders keep their numbers but may be gone from the disk, so a later makeFolders has to
    // make them again.
    for (Folder& f : folders_)
        f.made = false;
    return staying;
}

// Besides testing `error` it remembers: once a full disk was seen it answers true for any later
// code, until unpackKmz resets diskFull_. The ended() check in unpackKmz reads that mark.
bool KmzUnpacker::noRoom(int error)
{
    if (files::isDiskFull(error))
        diskFull_ = true;
    return diskFull_;
}

// Writes one entry and returns its path, or returns an empty string with the cause in `error`.
// Header, data range, encryption and method are checked before makeFolders, so an entry refused
// for one of these leaves no new folder behind.
std::string KmzUnpacker::extractZipEntry(const Entry& entry, const std::string& folder, std::string& error)
{
    const unsigned char* base = disk_->buffer;
    const std::uint64_t size = std::uint64_t(disk_->endbuf - disk_->buffer);
    const char* const damaged = "its data in the archive is damaged";
    // The offset is first known not to pass `size`, so the subtraction cannot wrap and the
    // signature is read only from within the archive.
    if (entry.offset > size || size - entry.offset < kLocalHeaderSize ||
        le32(base + entry.offset) != kLocalHeaderSignature) {
        error = damaged;
        return {};
    }
    const unsigned char* header = base + entry.offset;
    // The lengths come from the local header, since its extra field may differ from the central
    // one. At offset 0, with a 7-byte name and no extra field, the data starts at 30 + 7 = 37.
    const std::uint64_t dataAt =
        entry.offset + kLocalHeaderSize + le16(header + kLocalNameLength) + le16(header + kLocalExtraLength);
    if (dataAt > size || size - dataAt < entry.packedSize ||
        (entry.method == kMethodStored && entry.packedSize != entry.size)) {
        error = damaged;
        return {};
    }
    if (entry.flags & kFlagEncrypted) {
        error = "it is encrypted";
        return {};
    }
    if (entry.method != kMethodStored && entry.method != kMethodDeflated) {
        error = "it is compressed by method " + std::to_string(entry.method) + ", which is not supported";
        return {};
    }
    if (!makeFolders(entry.name, error))
        return {};
    const std::vector<std::string_view> parts = nameParts(entry.name);
    const std::string path = folder + relativePath(parts);
    files::CheckedPath name = *at_;
    // What a failed write leaves: its cause, and whether the disk is full.
    auto failed = [&](const char* what) {
        const int code = errno;
        noRoom(code);
        error = files::failureCause(what, code);
        return false;
    };
    // A new file only: never one that is there, never through a link.
    errno = name.add(parts.back()) ? 0 : EINVAL;
    // A part that could not be added leaves EINVAL in errno, which skips the opening and gives
    // failed() a cause to report.
    files::File file = errno ? nullptr : files::openForWriting(name, files::Create::NEW_ONLY);
    if (!file) {
        failed("the file could not be created");
        return {};
    }
    std::FILE* out = file.get();
    // Recorded only once the file is open, so removeWritten does not touch a file that was there
    // before. written_ and writtenIn_ run in parallel: one index gives a file and its folder.
    written_.push_back(path);
    writtenIn_.push_back(atId_);

    const unsigned char* data = base + dataAt;
    std::uint64_t produced = 0;
    std::uint32_t crc = std::uint32_t(crc32(0, nullptr, 0));
    std::vector<unsigned char> buffer(kChunk);
    // Takes n bytes of the entry's content; false when they cannot be kept.
    auto take = [&](const unsigned char* bytes, std::size_t n) {
        // `produced` never passes entry.size, so the subtraction cannot wrap. With a size of 100
        // and 64 bytes written, a piece of 40 is refused before any of it reaches the file.
        if (n > entry.size - produced) {
            error = "it holds more than the " + std::to_string(entry.size) + " bytes the archive says";
            return false;
        }
        // totalWritten_ runs over the whole archive and keeps the bytes of files removed after a
        // failure. overLimit_ is what makes ended() stop the run; `error` alone would only have
        // the entry reported.
        if (n > limits_.totalBytes - totalWritten_) {
            error = "the archive's files pass the limit of " + megabytes(limits_.totalBytes) +
                    " for one archive (unpackLimitMB)";
            overLimit_ = true;
            return false;
        }
        if (std::fwrite(bytes, 1, n, out) != n)
            return failed("the file could not be written");
        crc = std::uint32_t(crc32(crc, bytes, uInt(n)));
        produced += n;
        totalWritten_ += n;
        return true;
    };
    bool whole = true;
    if (entry.method == kMethodStored) {
        // 150000 stored bytes go out as pieces of 65536, 65536 and 18928. An entry of 0 bytes
        // skips the loop and goes straight to the checks below.
        for (std::uint64_t at = 0; whole && at < entry.packedSize; at += kChunk)
            whole = take(data + at, std::size_t(std::min<std::uint64_t>(kChunk, entry.packedSize - at)));
    } else {
        z_stream z{};
        // The negative window size asks zlib for a bare deflate stream, as zip stores it. Such a
        // stream has no checksum of its own, so the entry's CRC is compared below.
        if (inflateInit2(&z, -MAX_WBITS) != Z_OK) {
            error = "it could not be uncompressed";
            whole = false;
        } else {
            z.next_in = const_cast<Bytef*>(data);
            z.avail_in = uInt(entry.packedSize);
            int rc = Z_OK;
            while (whole && rc != Z_STREAM_END) {
                z.next_out = buffer.data();
                z.avail_out = uInt(buffer.size());
                rc = inflate(&z, Z_NO_FLUSH);
                // Input that runs out before the stream's end also lands here: inflate can make no
                // progress and returns Z_BUF_ERROR, so a cut-off entry cannot keep the loop
                // running.
                if (rc != Z_OK && rc != Z_STREAM_END) {
                    error = damaged;
                    whole = false;
                    break;
                }
                // avail_out is the room left, so the difference is what this call produced. The
                // last call's output is taken too, before the loop sees Z_STREAM_END.
                whole = take(buffer.data(), buffer.size() - z.avail_out);
            }
            inflateEnd(&z);
        }
    }
    if (whole && produced != entry.size) {
        error = "it holds fewer than the " + std::to_string(entry.size) + " bytes the archive says";
        whole = false;
    }
    if (whole && crc != entry.crc) {
        error = "its checksum does not match the archive's (the data is damaged)";
        whole = false;
    }
    // Buffered bytes may reach the disk only at the close, so a failure here counts as a failed
    // write. fclose stands first in the condition to run for a bad file too, whose earlier cause
    // is then kept, and release() prevents a second close.
    if (std::fclose(file.release()) != 0 && whole)
        whole = failed("the file could not be written");
    if (!whole) {
        // A cut-short or altered file must not pass for the archive's content.
        files::removeFile(name);
        written_.pop_back();
        writtenIn_.pop_back();
        return {};
    }
    return path;
}

// Fills `entries` from the central directory. On false lastError has the cause and `entries` may
// be partly filled. opened_ is set as soon as an end record is found, so it can be true although
// the call fails.
bool KmzUnpacker::readDirectory(std::vector<Entry>& entries)
{
    const unsigned char* base = disk_->buffer;
    const std::size_t size = std::size_t(disk_->endbuf - disk_->buffer);
    // The end record lies in the last 64 KB and 22 bytes (its comment may
    // be up to 64 KB long).
    std::size_t end = size;
    // The search runs backwards from the last place the record fits: in 100 bytes, `at` starts at
    // 79 and the condition lowers it to 78 before its first use. A hit lies at least 22 bytes
    // before the end, so `end` equal to `size` can stand for none found.
    if (size >= kEndRecordSize)
        for (std::size_t at = size - kEndRecordSize + 1;
             at-- > 0 && size - at <= kEndRecordSize + kMaxCommentLength;)
            if (le32(base + at) == kEndRecordSignature) {
                end = at;
                break;
            }
    if (end == size) {
        lastError = "it is not a zip archive";
        return false;
    }
    opened_ = true;
    const unsigned char* record = base + end;
    const char* const zip64 = "it is in the zip64 format (for very large archives), which is not supported";
    // The zip64 locator lies directly before the end record; `end` is tested first so that the
    // look back stays within the buffer.
    if ((end >= kZip64LocatorSize && le32(record - kZip64LocatorSize) == kZip64LocatorSignature) ||
        le16(record + kEndDiskEntries) == kZip64Count || le16(record + kEndTotalEntries) == kZip64Count ||
        le32(record + kEndDirectorySize) == kZip64Value || le32(record + kEndDirectoryOffset) == kZip64Value) {
        lastError = zip64;
        return false;
    }
    for (ZZIP_DISK_ENTRY* e = zzip_disk_findfirst(disk_); e; e = zzip_disk_findnext(disk_, e)) {
        const auto* q = reinterpret_cast<const unsigned char*>(e);
        // The fixed part is known to lie in the buffer before the name's length is read from it,
        // and the name before it is copied.
        if (q < base || std::size_t(q - base) + kCentralHeaderSize > size ||
            std::size_t(q - base) + kCentralHeaderSize + le16(q + kCentralNameLength) > size) {
            lastError = "its directory is damaged";
            return false;
        }
        if (entries.size() >= limits_.entryCount) {
            lastError = "it holds more than " + std::to_string(limits_.entryCount) + " entries (entryCountLimit)";
            return false;
        }
        Entry x;
        x.flags = le16(q + kCentralFlags);
        x.name = decodeEntryName(std::string(reinterpret_cast<const char*>(q + kCentralHeaderSize),
                                             le16(q + kCentralNameLength)),
                                 (x.flags & kFlagUtf8Name) != 0);
        x.method = le16(q + kCentralMethod);
        x.crc = le32(q + kCentralCrc);
        x.packedSize = le32(q + kCentralPackedSize);
        x.size = le32(q + kCentralSize);
        x.offset = le32(q + kCentralOffset);
        if (x.packedSize == kZip64Value || x.size == kZip64Value || x.offset == kZip64Value) {
            lastError = zip64;
            return false;
        }
        entries.push_back(std::move(x));
    }
    // A directory that cannot be read to its end would hide entries.
    if (entries.size() != le16(record + kEndTotalEntries)) {
        lastError = "its directory is damaged";
        return false;
    }
    return true;
}

// Forgets the run before, without deleting its files, and unpacks `archive` below `folder`. False
// means the archive was given up as a whole, with the cause in lastError; entries turned down
// singly are found through getEntryReports.
bool KmzUnpacker::unpackKmz(const std::string& archive, const std::string& folder)
{
    lastError.clear();
    modelPath.clear();
    modelEntry_.clear();
    documents_.clear();
    reports_.clear();
    opened_ = false;
    overLimit_ = false;
    diskFull_ = false;
    totalWritten_ = 0;
    skipped_ = 0;
    written_.clear();
    writtenIn_.clear();
    pictures_.clear();
    madeFolders_.clear();
    folders_.clear();
    folderIds_.clear();
    folder_ = folder;
    at_.reset();
    atId_ = 0;

    // The archive is read whole through the file calls, and zziplib reads
    // its directory from those bytes.
    auto cannotRead = [&](int code) {
        lastError = std::string("it cannot be read (") + std::strerror(code ? code : EIO) + ")";
        return false;
    };
    errno = 0;
    files::File in = files::openForReading(archive);
    if (!in)
        return cannotRead(errno);
    const std::optional<std::uint64_t> fileSize = files::sizeOf(archive);
    if (!fileSize)
        return cannotRead(errno);
    if (*fileSize < kEndRecordSize) {
        lastError = "it is not a zip archive";
        return false;
    }
    const std::size_t size = std::size_t(*fileSize);
    // Where std::size_t has 32 bits, a file of 4 GB or more changes its value in the cast; that
    // gives a null pointer and ends like a failed allocation.
    std::unique_ptr<unsigned char[]> bytes(size == *fileSize ? new (std::nothrow) unsigned char[size] : nullptr);
    if (!bytes)
        return cannotRead(ENOMEM);
    for (std::size_t at = 0; at < size;) {
        const std::size_t n = std::fread(bytes.get() + at, 1, std::min(size - at, kChunk), in.get());
        // No bytes and no error means that the file ended short of the size found before, which is
        // reported as EIO.
        if (n == 0)
            return cannotRead(std::ferror(in.get()) ? errno : EIO);
        at += n;
    }
    in.reset();
    ZZIP_DISK disk{};
    zzip_disk_init(&disk, bytes.get(), size);
    disk_ = &disk;
    DiskInUse inUse{disk_};
    std::vector<Entry> entries;
    if (!readDirectory(entries))
        return false;

    // The whole archive is judged before anything is written.
    std::set<std::string> names;
    // The files entries write, as Windows tells files apart: two names that
    // differ only in case are one file.
    std::map<std::u16string, const Entry*> targets;
    std::uint64_t declared = 0;
    std::vector<const Entry*> documents;
    std::vector<const Entry*> pictures;
    for (const Entry& e : entries) {
        // This goes for entries that would be skipped as well: one name given twice fails the
        // whole archive.
        if (!names.insert(e.name).second) {
            lastError = "it holds the entry " + printableEntryName(e.name) + " more than once";
            return false;
        }
        const bool document = isDocumentEntry(e.name);
        // Folder entries (of every zip -r) make no file.
        if (!document && !e.name.empty() && e.name.back() == '/')
            continue;
        if (!document && !isPictureEntry(e.name) && !isImageFolderEntry(e.name)) {
            ++skipped_;
            continue;
        }
        if (!isSafeEntryName(e.name)) {
            reports_.push_back({printableEntryName(e.name), "refused, it is no safe file name"});
            continue;
        }
        const std::vector<std::string_view> parts = nameParts(e.name);
        // The file is a part too, so 1000 folders and a file make 1001 parts and are still taken.
        if (parts.size() > kMaxFolderDepth + 1) {
            reports_.push_back({printableEntryName(e.name), "refused, it lies more than " +
                                                                std::to_string(kMaxFolderDepth) + " folders deep"});
            continue;
        }
        // Doubled slashes collide here as well: "images//a.jpg" and "images/a.jpg" both come to
        // images\a.jpg.
        if (const auto [first, added] = targets.emplace(files::comparableForm(folder + relativePath(parts)), &e);
            !added) {
            lastError = "it holds the entry " + printableEntryName(first->second->name) + " more than once (also as " +
                        printableEntryName(e.name) + ", which Windows takes for the same file)";
            return false;
        }
        if (e.size > limits_.entryBytes) {
            lastError = "its file " + printableEntryName(e.name) + " would take " + std::to_string(e.size) +
                        " bytes, more than the limit of " + megabytes(limits_.entryBytes) + " for one file (entryLimitMB)";
            return false;
        }
        // These are the sizes the directory declares. extractZipEntry holds each file to its
        // declared size, so this sum also bounds what gets written.
        declared += e.size;
        if (declared > limits_.totalBytes) {
            lastError = "its files would take more than the limit of " + megabytes(limits_.totalBytes) +
                        " for one archive (unpackLimitMB)";
            return false;
        }
        (document ? documents : pictures).push_back(&e);
    }
    // An archive may list its documents in any order; the one that comes first in kDocumentEntries
    // is to be tried first. Names are unique by now, so no two compare equal.
    std::sort(documents.begin(), documents.end(), [](const Entry* a, const Entry* b) {
        return std::find(std::begin(kDocumentEntries), std::end(kDocumentEntries), a->name) <
               std::find(std::begin(kDocumentEntries), std::end(kDocumentEntries), b->name);
    });
    for (const Entry* d : documents)
        documents_.push_back(d->name);
    // The folders the entries need count against the entry limit as the
    // entries do.
    for (const std::vector<const Entry*>* taken : {&documents, &pictures})
        for (const Entry* e : *taken) {
            // This only numbers the folders and makes none on disk; makeFolders later gets the
            // same ids for the same parts.
            const std::vector<std::string_view> parts = nameParts(e->name);
            std::size_t id = 0;
            for (std::size_t level = 0; level + 1 < parts.size(); ++level)
                id = folderId(id, parts[level]);
        }
    // Skipped entries count too. Three entries, two of them in "images", come to 3 + 1 = 4.
    if (entries.size() + folders_.size() > limits_.entryCount) {
        lastError = "its " + counted(entries.size(), "entry", "entries") + " and the " +
                    counted(folders_.size(), "folder", "folders") + (entries.size() == 1 ? " it needs" : " they need") +
                    " pass the limit of " + std::to_string(limits_.entryCount) + " entries (entryCountLimit)";
        return false;
    }

    // The output folder is checked once; what lies below it, a part at a time.
    at_ = files::CheckedPath::of(folder);

    // Over a limit or out of room, nothing of the archive stays.
    auto ended = [&](const Entry& e, const std::string& error) {
        // Goes by the two flags and not by `error`: after an ordinary failure it returns false,
        // and the caller reports that entry and goes on.
        if (!overLimit_ && !diskFull_)
            return false;
        removeWritten();
        modelPath.clear();
        modelEntry_.clear();
        reports_.clear();
        lastError = printableEntryName(e.name) + ": " + error;
        return true;
    };
    // The first document that unpacks whole is the model; a damaged one
    // does not hide the next.
    std::string causes;
    for (const Entry* d : documents) {
        std::string error;
        const std::string written = extractZipEntry(*d, folder, error);
        if (ended(*d, error))
            return false;
        if (!written.empty()) {
            modelPath = written;
            modelEntry_ = d->name;
            // Documents after this one are not written, though documents_ lists them all.
            break;
        }
        reports_.push_back({printableEntryName(d->name), error});
        causes += (causes.empty() ? "" : "; ") + reports_.back().name + ": " + error;
    }
    // An archive without a document leaves `causes` and so lastError empty. The pictures are
    // unpacked all the same and the result is still true, so a caller has to look at modelPath to
    // learn whether there is a model.
    if (modelPath.empty())
        lastError = causes;
    for (const Entry* e : pictures) {
        std::string error;
        const std::string written = extractZipEntry(*e, folder, error);
        if (ended(*e, error))
            return false;
        if (written.empty())
            reports_.push_back({printableEntryName(e->name), error});
        else
            pictures_.push_back(written);
    }
    return true;
}
