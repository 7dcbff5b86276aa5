#include "host/win/DialogScript.h"
#include "host/win/FileSystemMap.h"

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

BOOL makeFolder(const std::string& local)
{
    if (local.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    if (::mkdir(local.c_str(), 0777) == 0)
        return TRUE;
    SetLastError(errno == EEXIST ? ERROR_ALREADY_EXISTS : ERROR_PATH_NOT_FOUND);
    return FALSE;
}

BOOL changeFolder(const std::string& local)
{
    if (!local.empty() && ::chdir(local.c_str()) == 0)
        return TRUE;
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

BOOL CreateDirectoryW(LPCWSTR path, void* /*security*/)
{
    std::string local;
    return localOf(path, local) ? makeFolder(local) : FALSE;
}

BOOL CreateDirectoryA(const char* path, void* /*security*/)
{
    return makeFolder(WinStandIn::toLocalPath(path ? path : ""));
}

BOOL SetCurrentDirectoryW(LPCWSTR path)
{
    std::string local;
    return localOf(path, local) ? changeFolder(local) : FALSE;
}

BOOL SetCurrentDirectoryA(const char* path)
{
    return changeFolder(WinStandIn::toLocalPath(path ? path : ""));
}

DWORD GetCurrentDirectoryW(DWORD size, LPWSTR buffer)
{
    return copyOut(WinStandIn::widen(currentFolder()), size, buffer);
}

DWORD GetCurrentDirectoryA(DWORD size, char* buffer)
{
    return copyOut(currentFolder(), size, buffer);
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
    std::string full = drive || rooted ? name : currentFolder() + "\\" + name;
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
