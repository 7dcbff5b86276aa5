// A disk with no room left, for the tests of failed writes: while it lives,
// no file of the process may grow (writes fail with EFBIG, as a full disk's
// fail with ENOSPC), and the signal that would end the process is ignored.
#pragma once

#include <csignal>
#include <sys/resource.h>

namespace VellanorTesting {

class FullDisk {
public:
    FullDisk()
    {
        ::getrlimit(RLIMIT_FSIZE, &mSaved);
        mHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit none = mSaved;
        none.rlim_cur = 0;
        ::setrlimit(RLIMIT_FSIZE, &none);
    }
    ~FullDisk()
    {
        ::setrlimit(RLIMIT_FSIZE, &mSaved);
        std::signal(SIGXFSZ, mHandler);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

private:
    rlimit mSaved{};
    void (*mHandler)(int) = nullptr;
};

}  // namespace VellanorTesting
