#include "host/win/DialogScript.h"
#include "host/win/FileSystemMap.h"
#include "host/win/WinApi.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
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
    if (dir.back() != '/')
        dir += '/';
    return copyOut(WinStandIn::widen(dir), size, buffer);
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

DWORD GetFullPathNameA(const char* fileName, DWORD size, char* buffer, char** filePart)
{
    std::string name = fileName ? fileName : "";
    if (name.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return 0;
    }
    const bool drive = name.size() >= 2 && name[1] == ':' &&
                       ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
    const bool rooted = name[0] == '\\' || name[0] == '/';
    std::string full = drive || rooted ? name : toAnsi(WinStandIn::widen(currentFolder())) + "\\" + name;
    DWORD result = copyOut(full, size, buffer);
    if (filePart && buffer && result < size) {
        std::size_t at = full.find_last_of("\\/");
        *filePart = at + 1 < full.size() ? buffer + at + 1 : nullptr;
    }
    return result;
}

DWORD GetFullPathNameW(LPCWSTR fileName, DWORD size, LPWSTR buffer, LPWSTR* filePart)
{
    std::u16string name = fileName ? fileName : u"";
    if (name.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return 0;
    }
    const bool drive = name.size() >= 2 && name[1] == u':' &&
                       ((name[0] >= u'A' && name[0] <= u'Z') || (name[0] >= u'a' && name[0] <= u'z'));
    const bool rooted = name[0] == u'\\' || name[0] == u'/';
    std::u16string full = drive || rooted ? name : WinStandIn::widen(currentFolder()) + u"\\" + name;
    DWORD result = copyOut(full, size, buffer);
    if (filePart && buffer && result < size) {
        std::size_t at = full.find_last_of(u"\\/");
        *filePart = at + 1 < full.size() ? buffer + at + 1 : nullptr;
    }
    return result;
}
