// A named pipe that tells whether anything opened it. Opening a pipe blocks until its
// other end is opened too, so a watcher keeps offering that other end: code that
// opens the pipe is let through (to an empty read, or a write that is drained) and
// recorded, instead of hanging the test.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <stdexcept>
#include <string>
#include <thread>

namespace VellanorTesting {

class NamedPipe {
public:
    explicit NamedPipe(std::string path) : mPath(std::move(path)) {
        if (::mkfifo(mPath.c_str(), 0600) != 0) {
            throw std::runtime_error("cannot make the pipe " + mPath);
        }
        mWatcher = std::thread([this] { watch(); });
    }
    ~NamedPipe() {
        mStop = true;
        mWatcher.join();
        ::unlink(mPath.c_str());
    }
    NamedPipe(const NamedPipe&) = delete;
    NamedPipe& operator=(const NamedPipe&) = delete;

    const std::string& path() const { return mPath; }
    // True once something opened the pipe, for reading or for writing.
    bool opened() const { return mOpened; }

private:
    void watch() {
        while (!mStop) {
            // Succeeds only while a reader has the pipe open or waits in its open.
            int fd = ::open(mPath.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                mOpened = true;
                ::close(fd);
            }
            // Always succeeds; a writer is there when reading does not see the end at once.
            fd = ::open(mPath.c_str(), O_RDONLY | O_NONBLOCK);
            if (fd >= 0) {
                char buffer[4096];
                ssize_t got = ::read(fd, buffer, sizeof buffer);
                if (got > 0 || (got < 0 && errno == EAGAIN)) {
                    mOpened = true;
                    // Drained to the end, so the writer is never cut off.
                    pollfd wait{fd, POLLIN, 0};
                    while (got != 0 && ::poll(&wait, 1, 1000) >= 0) {
                        got = ::read(fd, buffer, sizeof buffer);
                        if (got < 0 && errno != EAGAIN) {
                            break;
                        }
                    }
                }
                ::close(fd);
            }
            ::usleep(1000);
        }
    }

    std::string mPath;
    std::atomic<bool> mStop{false};
    std::atomic<bool> mOpened{false};
    std::thread mWatcher;
};

}  // namespace VellanorTesting
