#include "host/win/FileSystemMap.h"

#include "host/win/DialogScript.h"

#include <array>
#include <cstddef>
#include <cstdlib>
#include <cstring>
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

// Each counted call names itself with a literal: a fixed table of those
// names, so that counting allocates nothing and so never fails, nor takes an
// allocation a test means to fail on the caller's road.
struct CallCount {
    const char* name;
    unsigned long count;
};
constexpr std::size_t kCountedCalls = 64;
std::mutex callsLock;
std::array<CallCount, kCountedCalls> callTable{};
std::size_t callsUsed = 0;

}  // namespace

std::map<std::string, unsigned long> fileCallCounts()
{
    std::lock_guard<std::mutex> hold(callsLock);
    std::map<std::string, unsigned long> counts;
    for (std::size_t i = 0; i < callsUsed; ++i)
        if (callTable[i].count != 0)
            counts[callTable[i].name] += callTable[i].count;
    return counts;
}

void clearFileCallCounts()
{
    std::lock_guard<std::mutex> hold(callsLock);
    for (std::size_t i = 0; i < callsUsed; ++i)
        callTable[i].count = 0;
}

void countFileCall(const char* name)
{
    std::lock_guard<std::mutex> hold(callsLock);
    for (std::size_t i = 0; i < callsUsed; ++i)
        if (callTable[i].name == name || std::strcmp(callTable[i].name, name) == 0) {
            ++callTable[i].count;
            return;
        }
    if (callsUsed < kCountedCalls)
        callTable[callsUsed++] = CallCount{name, 1};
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
