// The volume calls of Windows: where a name's volume starts, and what one
// name on it may hold.
#include "host/win/FileNames.h"
#include "host/win/WinUser.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <sys/statvfs.h>

namespace {

// NTFS's limit on one name, in UTF-16 units.
constexpr DWORD kNtfsComponentLimit = 255;

bool isSeparator(char16_t c)
{
    return c == u'\\' || c == u'/';
}

// "\\server\share\" of a name that starts with the server's name (after "\\").
std::u16string shareRoot(std::u16string_view prefix, std::u16string_view rest)
{
    std::u16string root(prefix);
    // Takes at most two pieces, server and share, and ends each with a backslash whichever
    // separator the name used: "srv/data/x" adds "srv\data\" to the prefix. A name that stops
    // after the server adds "srv\" alone.
    for (int piece = 0; piece < 2 && !rest.empty(); ++piece) {
        std::size_t end = 0;
        while (end < rest.size() && !isSeparator(rest[end]))
            ++end;
        root += std::u16string(rest.substr(0, end)) + u"\\";
        // Drops the separator with the piece. The last piece may have none after it: for "data",
        // end + 1 is 5 and the min keeps the removal at 4.
        rest.remove_prefix(std::min(rest.size(), end + 1));
    }
    return root;
}

// Goes by the text alone and asks nothing of the disk. Each answer ends in a backslash, which
// GetVolumeInformationW demands of a root.
std::u16string volumeRoot(std::u16string_view full)
{
    const auto drive = [](std::u16string_view name) {
        return name.size() >= 2 && name[1] == u':' &&
               ((name[0] >= u'A' && name[0] <= u'Z') || (name[0] >= u'a' && name[0] <= u'z'));
    };
    // Must come before the share test: this prefix also starts with two separators, and "?" would
    // be taken for a server's name.
    if (full.substr(0, 4) == u"\\\\?\\") {
        const std::u16string_view rest = full.substr(4);
        if (rest.size() >= 4 && (rest[0] == u'U' || rest[0] == u'u') && (rest[1] == u'N' || rest[1] == u'n') &&
            (rest[2] == u'C' || rest[2] == u'c') && rest[3] == u'\\')
            return shareRoot(u"\\\\?\\UNC\\", rest.substr(4));
        if (drive(rest))
            return std::u16string(u"\\\\?\\") + rest[0] + u":\\";
        return u"\\";
    }
    if (full.size() >= 2 && isSeparator(full[0]) && isSeparator(full[1]))
        return shareRoot(u"\\\\", full.substr(2));
    if (drive(full))
        return std::u16string(1, full[0]) + u":\\";
    return u"\\";
}

// Copies `text` with its terminator into a buffer of `size` units.
bool copyOut(std::u16string_view text, LPWSTR buffer, DWORD size)
{
    // The terminator counts: "NTFS" needs 5 units. A buffer that is too small is left untouched.
    if (text.size() + 1 > size)
        return false;
    std::copy(text.begin(), text.end(), buffer);
    buffer[text.size()] = u'\0';
    return true;
}

}  // namespace

BOOL GetVolumePathNameW(LPCWSTR fileName, LPWSTR volumePath, DWORD size)
{
    if (!fileName || !*fileName || !volumePath) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The name is made full first, so a relative one gets a root too. The root of "C:\a\b" is
    // "C:\", which needs 4 units.
    if (!copyOut(volumeRoot(WinStandIn::fullPathName(fileName)), volumePath, size)) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return FALSE;
    }
    return TRUE;
}

BOOL GetVolumeInformationW(LPCWSTR root, LPWSTR volumeName, DWORD volumeNameSize, DWORD* serialNumber,
                           DWORD* maximumComponentLength, DWORD* fileSystemFlags, LPWSTR fileSystemName,
                           DWORD fileSystemNameSize)
{
    // No root: the current folder's volume.
    const std::u16string given = root ? std::u16string(root) : volumeRoot(WinStandIn::fullPathName(u"."));
    // Only a null root means the current folder; an empty one is refused, and so is "C:" without
    // its backslash.
    if (given.empty() || given.back() != u'\\') {
        SetLastError(ERROR_INVALID_NAME);
        return FALSE;
    }
    WinStandIn::ResolvedName name;
    const DWORD error = WinStandIn::resolveName(given.c_str(), name, MAX_PATH);
    if (error != ERROR_SUCCESS) {
        SetLastError(error);
        return FALSE;
    }
    struct statvfs volume {};
    if (::statvfs(name.local.c_str(), &volume) != 0) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    // The texts go first, so a buffer that is too small fails the call before any of the numbers
    // is written. The volume's name is always empty, and one unit holds it.
    if ((volumeName && !copyOut(u"", volumeName, volumeNameSize)) ||
        (fileSystemName && !copyOut(u"NTFS", fileSystemName, fileSystemNameSize))) {
        SetLastError(ERROR_BAD_LENGTH);
        return FALSE;
    }
    if (serialNumber)
        *serialNumber = 0;
    if (maximumComponentLength)
        *maximumComponentLength = std::min<DWORD>(kNtfsComponentLimit, DWORD(volume.f_namemax));
    if (fileSystemFlags)
        *fileSystemFlags = FILE_CASE_PRESERVED_NAMES | FILE_UNICODE_ON_DISK;
    return TRUE;
}
