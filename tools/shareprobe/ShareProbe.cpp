// What three calls answer against a file that another process holds open for reading,
// in each share mode: a replace of it (MoveFileExW with MOVEFILE_REPLACE_EXISTING), an
// open for deletion (DELETE access) and a move of it to a new name.
//   shareprobe table                         the table, for files in the current folder
//   shareprobe hold FILE r|rw|rwd READY GO   holds FILE, sharing reading, writing and
//                                            deleting as told, makes READY once it holds
//                                            it and lets it go once GO is there
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/FileSystem.h"
#include "base/WindowsApi.h"
#include "base/testing/ChildProcess.h"

namespace {

using Orvane::Win::winText;

// A path for which wideName gives nothing becomes an empty name, which the Windows calls below
// then refuse, so such a path shows up as an ordinary failure of the call.
std::u16string wide(const std::string& path)
{
    return Orvane::Files::wideName(path).value_or(u"");
}

// Asks for attributes instead of opening the file, so looking never collides with a share mode; a
// folder of that name counts as well.
bool exists(const std::string& path)
{
    return GetFileAttributesW(winText(wide(path).c_str())) != INVALID_FILE_ATTRIBUTES;
}

// CREATE_ALWAYS empties a file that is already there. The handle is closed at once, so that it
// cannot disturb a later call on the same file.
bool makeFile(const std::string& path)
{
    const HANDLE file = CreateFileW(winText(wide(path).c_str()), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(file);
    return true;
}

// Waits up to 30 s for a file to be there.
bool waitFor(const std::string& path)
{
    for (int i = 0; i < 3000; ++i) {
        if (exists(path))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// An unknown mode gives nullopt, which hold turns into exit code 2 before it opens anything.
std::optional<DWORD> shareOf(const std::string& mode)
{
    if (mode == "r")
        return FILE_SHARE_READ;
    if (mode == "rw")
        return FILE_SHARE_READ | FILE_SHARE_WRITE;
    if (mode == "rwd")
        return FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    return std::nullopt;
}

int hold(const std::string& path, const std::string& mode, const std::string& ready, const std::string& go)
{
    const std::optional<DWORD> share = shareOf(mode);
    if (!share)
        return 2;
    // OPEN_EXISTING makes a missing file a failure rather than holding a new, empty one.
    const HANDLE file = CreateFileW(winText(wide(path).c_str()), GENERIC_READ, *share, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "shareprobe: %s cannot be held (%lu)\n", path.c_str(), static_cast<unsigned long>(GetLastError()));
        return 1;
    }
    // READY is made only after the handle is open, so whoever sees it knows that the file is held.
    // If it cannot be made, GO is not waited for.
    const bool told = makeFile(ready) && waitFor(go);
    CloseHandle(file);
    return told ? 0 : 1;
}

// Reads the thread's last error, so it has to run before any other Windows call can overwrite it.
// A sharing violation, error 32, reads "fails 32".
std::string answer(BOOL done)
{
    return done ? "succeeds" : "fails " + std::to_string(GetLastError());
}

std::filesystem::path self()
{
#ifdef _WIN32
    std::wstring name(32768, L'\0');
    // The call returns the length without the terminating zero, so the resize trims the buffer to
    // the path itself; a failure returns 0 and leaves an empty path.
    name.resize(GetModuleFileNameW(nullptr, name.data(), DWORD(name.size())));
    return name;
#else
    return std::filesystem::read_symlink("/proc/self/exe");
#endif
}

int table()
{
    struct Mode {
        const char* name;
        const char* argument;
    };
    const Mode modes[] = {{"read", "r"}, {"read and write", "rw"}, {"read, write and delete", "rwd"}};
    const std::filesystem::path folder = std::filesystem::current_path();
    for (const Mode& mode : modes) {
        const std::string target = "held.txt", other = "other.txt", aside = "aside.txt";
        const std::string ready = "ready", go = "go";
        // A "ready" left from an earlier run would end the wait before the holder has the file,
        // and an old "go" would release it at once.
        for (const std::string& name : {target, other, aside, ready, go})
            DeleteFileW(winText(wide(name).c_str()));
        if (!makeFile(target) || !makeFile(other))
            return 1;
        VellanorTesting::ChildProcess holder(self(), {"hold", target, mode.argument, ready, go}, folder,
                                             folder / "holder.log");
        if (!waitFor(ready)) {
            std::fprintf(stderr, "shareprobe: the holder did not hold %s\n", target.c_str());
            return 1;
        }
        // This open shares everything itself, so the holder's share mode decides the answer: under
        // "r" or "rw" the DELETE access is refused.
        const HANDLE forDeletion = CreateFileW(winText(wide(target).c_str()), DELETE,
                                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                               OPEN_EXISTING, 0, nullptr);
        const std::string opened = answer(forDeletion != INVALID_HANDLE_VALUE);
        // Closed before the moves, so that they meet the holder's handle alone.
        if (forDeletion != INVALID_HANDLE_VALUE)
            CloseHandle(forDeletion);
        const BOOL movedAside = MoveFileExW(winText(wide(target).c_str()), winText(wide(aside).c_str()), 0);
        const std::string moved = answer(movedAside);
        // The held file gets its name back, since the replace below would otherwise find nothing
        // at the target and tell nothing about a held file.
        if (movedAside)
            MoveFileExW(winText(wide(aside).c_str()), winText(wide(target).c_str()), 0);
        // Comes last because a success uses up the other file and puts it in the held one's place.
        const std::string replaced = answer(
            MoveFileExW(winText(wide(other).c_str()), winText(wide(target).c_str()), MOVEFILE_REPLACE_EXISTING));
        makeFile(go);
        // The row is printed only after the holder ended with 0, and by then its handle is closed,
        // so the files can be deleted for the next mode.
        if (holder.wait() != 0)
            return 1;
        std::printf("%s: replace %s, open for deletion %s, move aside %s\n", mode.name, replaced.c_str(),
                    opened.c_str(), moved.c_str());
        for (const std::string& name : {target, other, aside, ready, go})
            DeleteFileW(winText(wide(name).c_str()));
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.size() == 1 && arguments[0] == "table")
        return table();
    if (arguments.size() == 5 && arguments[0] == "hold")
        return hold(arguments[1], arguments[2], arguments[3], arguments[4]);
    std::fprintf(stderr, "usage: shareprobe table | shareprobe hold FILE r|rw|rwd READY GO\n");
    return 2;
}
