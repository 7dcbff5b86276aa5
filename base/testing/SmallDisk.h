// A small file system of its own for a test's command: a tmpfs mounted on a
// folder in a user and mount namespace of the command's own, so no root is
// needed, nothing of this machine's mounts is touched, and it goes with the
// command, whatever becomes of the test.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

// Ends a test that has no small file system here: a skip, but a failure in
// the full run, where every test must run.
#define VELLANOR_NO_SMALL_DISK(why)                 \
    do {                                            \
        if (std::getenv("VELLANOR_FULL_RUN"))       \
            FAIL() << (why);                        \
        GTEST_SKIP() << (why);                      \
    } while (false)

namespace VellanorTesting {

// `command` (a shell command line) run with a tmpfs of `options` (such as
// "nr_inodes=5,size=1m") on `folder`, then `after` on it before it goes.
// The command line's exit status is `command`'s; 125 when no such file
// system can be made.
inline std::string onSmallDisk(const std::filesystem::path& folder, const std::string& options,
                               const std::string& command, const std::string& after = "true")
{
    std::string line = "mount -t tmpfs -o '" + options + "' tmpfs '" + folder.string() + "' || exit 125; " + command +
                       "; status=$?; " + after + "; exit $status";
    std::string quoted;
    for (char c : line)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return "unshare -rm sh -c '" + quoted + "'";
}

// Whether this machine gives a test such a file system; why not, when not.
inline bool smallDisksWork(std::string& why)
{
    std::error_code e;
    const std::filesystem::path probe =
        std::filesystem::temp_directory_path(e) / ("small-disk-probe-" + std::to_string(::getpid()));
    std::filesystem::create_directories(probe, e);
    const int status = std::system((onSmallDisk(probe, "nr_inodes=2,size=64k", "true") + " >/dev/null 2>&1").c_str());
    std::filesystem::remove(probe, e);
    if (status == 0)
        return true;
    why = "no tmpfs of a test's own here (unshare -rm and mount -t tmpfs)";
    return false;
}

// `body` (answering a string) run in a child of this process that has a
// tmpfs of `options` on `folder` (mounted on a folder of this machine, as
// given); its answer, nothing when no such file system can be made. The
// child is one thread, as a fork is, so it may take namespaces of its own.
template <class Body>
std::optional<std::string> inSmallDisk(const std::filesystem::path& folder, const std::string& options, Body body)
{
    int channel[2];
    if (::pipe(channel) != 0)
        return std::nullopt;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        const uid_t user = ::geteuid();
        const gid_t group = ::getegid();
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            ::_exit(125);
        std::ofstream("/proc/self/setgroups") << "deny";
        std::ofstream("/proc/self/uid_map") << "0 " << user << " 1";
        std::ofstream("/proc/self/gid_map") << "0 " << group << " 1";
        if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) != 0)
            ::_exit(125);
        const std::string answer = body();
        for (std::size_t at = 0; at < answer.size();) {
            const ssize_t n = ::write(channel[1], answer.data() + at, answer.size() - at);
            if (n <= 0)
                ::_exit(1);
            at += std::size_t(n);
        }
        ::_exit(0);
    }
    ::close(channel[1]);
    std::string answer;
    char buffer[4096];
    for (ssize_t n; child > 0 && (n = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        answer.append(buffer, std::size_t(n));
    ::close(channel[0]);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || (WIFEXITED(status) && WEXITSTATUS(status) == 125))
        return std::nullopt;
    // A child that broke off answers that, which no test expects.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "the child ended with status " + std::to_string(status);
    return answer;
}

}  // namespace VellanorTesting
