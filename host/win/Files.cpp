#include "host/win/DialogScript.h"
#include "host/win/FileNames.h"
#include "host/win/FileSystemMap.h"
#include "host/win/WinApi.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <algorithm>
#include <vector>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

template <typename Char>
DWORD copyOut(const std::basic_string<Char>& s, DWORD size, Char* buffer)
{
    // Windows: the length without the terminator on success, the needed
    // size with it when the buffer is too small.
    if (!buffer || size < s.size() + 1)
        return DWORD(s.size() + 1);
    for (std::size_t i = 0; i < s.size(); ++i)
        buffer[i] = s[i];
    buffer[s.size()] = 0;
    return DWORD(s.size());
}

// False for a name that has no lossless form here: no folder is made or
// entered in the place of the one the name means.
bool localOf(LPCWSTR path, std::string& local)
{
    if (WinStandIn::toLocalPath(path ? std::u16string_view(path) : std::u16string_view(), local))
        return true;
    SetLastError(ERROR_INVALID_NAME);
    return false;
}

// A name in the ANSI code page, as the ...A functions take it, in the wide
// form the ...W ones take: a UTF-8 name reads as other characters here, as
// it would on Windows.
std::u16string fromAnsi(const char* text)
{
    if (!text || !*text)
        return {};
    const int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    std::u16string wide(std::size_t(n > 0 ? n : 1), u'\0');
    MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), n);
    wide.resize(wide.size() - 1);
    return wide;
}

// Wide text as the ANSI code page gives it back: a character it lacks is "?".
std::string toAnsi(const std::u16string& wide)
{
    if (wide.empty())
        return {};
    const int n = WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string text(std::size_t(n > 0 ? n : 1), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, text.data(), n, nullptr, nullptr);
    text.resize(text.size() - 1);
    return text;
}

std::atomic<unsigned long> folderChanges{0};

BOOL changeFolder(const std::string& local)
{
    if (!local.empty() && ::chdir(local.c_str()) == 0) {
        ++folderChanges;
        return TRUE;
    }
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
}

std::string currentFolder()
{
    std::string buf(4096, '\0');
    if (!::getcwd(buf.data(), buf.size()))
        return std::string();
    buf.resize(std::char_traits<char>::length(buf.c_str()));
    return buf;
}

}  // namespace

DWORD GetTempPathW(DWORD size, LPWSTR buffer)
{
    const char* env = std::getenv("TMPDIR");
    std::string dir = env && *env ? env : "/tmp";
    // Windows ends the folder with "\"; a name of this machine's own form keeps its "/".
    if (dir.back() != '/' && dir.back() != '\\')
        dir += dir.find('\\') != std::string::npos ? '\\' : '/';
    return copyOut(WinStandIn::widen(dir), size, buffer);
}

DWORD GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size)
{
    const std::u16string wanted = name ? std::u16string(name) : std::u16string();
    auto upper = [](char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - u'a' + u'A') : c; };
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string_view text(*entry);
        const std::size_t equals = text.find('=');
        if (equals == std::string_view::npos)
            continue;
        const std::u16string entryName = WinStandIn::widen(text.substr(0, equals));
        if (entryName.size() != wanted.size() ||
            !std::equal(entryName.begin(), entryName.end(), wanted.begin(),
                        [&](char16_t a, char16_t b) { return upper(a) == upper(b); }))
            continue;
        return copyOut(WinStandIn::widen(text.substr(equals + 1)), size, buffer);
    }
    SetLastError(ERROR_ENVVAR_NOT_FOUND);
    return 0;
}

BOOL CreateDirectoryA(const char* path, void* security)
{
    return CreateDirectoryW(fromAnsi(path).c_str(), security);
}

BOOL SetCurrentDirectoryW(LPCWSTR path)
{
    std::string local;
    return localOf(path, local) ? changeFolder(local) : FALSE;
}

BOOL SetCurrentDirectoryA(const char* path)
{
    return SetCurrentDirectoryW(fromAnsi(path).c_str());
}

unsigned long WinStandIn::currentFolderChanges()
{
    return folderChanges.load();
}

DWORD GetCurrentDirectoryW(DWORD size, LPWSTR buffer)
{
    return copyOut(WinStandIn::widen(currentFolder()), size, buffer);
}

DWORD GetCurrentDirectoryA(DWORD size, char* buffer)
{
    return copyOut(toAnsi(WinStandIn::widen(currentFolder())), size, buffer);
}

namespace {

bool isNameSeparator(char16_t c)
{
    return c == u'\\' || c == u'/';
}

// A name's components as Windows reads them outside the long form: "." and
// ".." resolved (never above the root) and the dots and blanks that end a
// component dropped.
void addComponents(std::vector<std::u16string>& parts, std::u16string_view text)
{
    std::size_t at = 0;
    while (at <= text.size()) {
        std::size_t end = at;
        while (end < text.size() && !isNameSeparator(text[end]))
            ++end;
        std::u16string_view part = text.substr(at, end - at);
        at = end + 1;
        if (part.empty() || part == u".")
            continue;
        if (part == u"..") {
            if (!parts.empty())
                parts.pop_back();
            continue;
        }
        while (!part.empty() && (part.back() == u'.' || part.back() == u' '))
            part.remove_suffix(1);
        if (!part.empty())
            parts.emplace_back(part);
    }
}

// The current folder as a name on drive C: when it lies in the drive root
// (and the drive root is a folder of its own), so drive-relative and rooted
// names are on that drive as on Windows; else this machine's own path.
std::optional<std::u16string> currentFolderOnDrive(const std::string& here)
{
    std::string root = WinStandIn::driveRoot();
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
    if (root == "/" || here.compare(0, root.size(), root) != 0 ||
        (here.size() > root.size() && here[root.size()] != '/'))
        return std::nullopt;
    return WinStandIn::widen(here.substr(root.size()));
}

std::u16string joinedName(const std::u16string& root, const std::vector<std::u16string>& parts, char16_t separator)
{
    std::u16string text = root;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0 || (!text.empty() && !isNameSeparator(text.back())))
            text += separator;
        text += parts[i];
    }
    return text;
}

}  // namespace

std::u16string WinStandIn::fullPathName(std::u16string_view name)
{
    // The long form is taken as it is.
    if (name.substr(0, 4) == u"\\\\?\\")
        return std::u16string(name);
    const std::string here = currentFolder();
    const std::optional<std::u16string> onDrive = currentFolderOnDrive(here);
    std::vector<std::u16string> parts;
    const bool drive = name.size() >= 2 && name[1] == u':' &&
                       ((name[0] >= u'A' && name[0] <= u'Z') || (name[0] >= u'a' && name[0] <= u'z'));
    if (name.size() >= 2 && isNameSeparator(name[0]) && isNameSeparator(name[1])) {
        // \\server\share: ".." stops at the share.
        std::u16string_view rest = name.substr(2);
        std::u16string root = u"\\\\";
        for (int piece = 0; piece < 2 && !rest.empty(); ++piece) {
            std::size_t end = 0;
            while (end < rest.size() && !isNameSeparator(rest[end]))
                ++end;
            root += std::u16string(rest.substr(0, end)) + (piece == 0 && end < rest.size() ? u"\\" : u"");
            rest.remove_prefix(std::min(rest.size(), end + 1));
        }
        addComponents(parts, rest);
        return joinedName(root, parts, u'\\');
    }
    if (drive) {
        const std::u16string root = {name[0], u':', u'\\'};
        const std::u16string_view rest = name.substr(2);
        // "C:name" is relative to the current folder when that is on the drive.
        const bool relative = rest.empty() || !isNameSeparator(rest[0]);
        if (relative && onDrive && (name[0] == u'C' || name[0] == u'c'))
            addComponents(parts, *onDrive);
        addComponents(parts, rest);
        return joinedName(root, parts, u'\\');
    }
    if (onDrive) {
        // A rooted name is on the current drive, a relative one in the current folder.
        if (!isNameSeparator(name[0]))
            addComponents(parts, *onDrive);
        addComponents(parts, name);
        return joinedName(u"C:\\", parts, u'\\');
    }
    if (isNameSeparator(name[0])) {
        addComponents(parts, name);
        return joinedName(std::u16string(1, name[0]), parts, name[0]);
    }
    // Relative to this machine's current folder, which keeps its own form.
    const std::u16string folder = WinStandIn::widen(here);
    addComponents(parts, folder);
    const std::size_t fromFolder = parts.size();
    addComponents(parts, name);
    std::u16string text = u"/";
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            text += i < fromFolder ? u'/' : u'\\';
        text += parts[i];
    }
    return text;
}

namespace {

template <typename Char>
DWORD fullPathOut(const std::basic_string<Char>& full, DWORD size, Char* buffer, Char** filePart)
{
    const DWORD result = copyOut(full, size, buffer);
    if (filePart) {
        *filePart = nullptr;
        std::size_t at = full.size();
        while (at > 0 && full[at - 1] != Char('\\') && full[at - 1] != Char('/'))
            --at;
        if (buffer && result < size && at < full.size())
            *filePart = buffer + at;
    }
    return result;
}

}  // namespace

DWORD GetFullPathNameA(const char* fileName, DWORD size, char* buffer, char** filePart)
{
    if (!fileName || !*fileName) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return 0;
    }
    return fullPathOut(toAnsi(WinStandIn::fullPathName(fromAnsi(fileName))), size, buffer, filePart);
}

DWORD GetFullPathNameW(LPCWSTR fileName, DWORD size, LPWSTR buffer, LPWSTR* filePart)
{
    WinStandIn::countFileCall("GetFullPathNameW");
    if (!fileName || !*fileName) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return 0;
    }
    return fullPathOut(WinStandIn::fullPathName(fileName), size, buffer, filePart);
}
