#include "host/win/FileSystemMap.h"

#include "host/win/DialogScript.h"

#include <cstdlib>
#include <mutex>

namespace WinStandIn {
namespace {

std::string& rootStorage()
{
    static std::string root = [] {
        const char* fromEnv = std::getenv("VELLANOR_DRIVE_ROOT");
        return std::string(fromEnv && *fromEnv ? fromEnv : "/");
    }();
    return root;
}

bool isDriveLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

std::mutex callsLock;
std::map<std::string, unsigned long>& callCounts()
{
    static std::map<std::string, unsigned long> counts;
    return counts;
}

}  // namespace

std::map<std::string, unsigned long> fileCallCounts()
{
    std::lock_guard<std::mutex> hold(callsLock);
    return callCounts();
}

void clearFileCallCounts()
{
    std::lock_guard<std::mutex> hold(callsLock);
    callCounts().clear();
}

void countFileCall(const char* name)
{
    // Counting must not fail the call it counts.
    try {
        std::lock_guard<std::mutex> hold(callsLock);
        ++callCounts()[name];
    } catch (...) {
    }
}

void setDriveRoot(std::string root)
{
    if (root.empty())
        root = "/";
    rootStorage() = std::move(root);
}

const std::string& driveRoot()
{
    return rootStorage();
}

std::string toLocalPath(std::string_view nativePath)
{
    std::string local;
    local.reserve(nativePath.size() + driveRoot().size());
    std::string_view rest = nativePath;
    if (rest.size() >= 2 && isDriveLetter(rest[0]) && rest[1] == ':') {
        local = driveRoot();
        rest.remove_prefix(2);
        // "C:" and "C:\" both name the drive root.
        if (!local.empty() && local.back() == '/' && !rest.empty() && (rest[0] == '\\' || rest[0] == '/'))
            rest.remove_prefix(1);
        else if (!local.empty() && local.back() != '/' && !rest.empty() && rest[0] != '\\' && rest[0] != '/')
            local += '/';
    }
    for (char c : rest)
        local += (c == '\\') ? '/' : c;
    return local;
}

bool toLocalPath(std::u16string_view nativePath, std::string& local)
{
    local.clear();
    const std::u16string wide(nativePath);
    const std::string utf8 = narrow(wide);
    // narrow() stands U+FFFD in for a lone surrogate: the round trip shows it.
    if (widen(utf8) != wide)
        return false;
    local = toLocalPath(utf8);
    return true;
}

}  // namespace WinStandIn
