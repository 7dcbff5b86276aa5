// Runs a piece of a test on a thread with a small stack, so that a walk whose depth a
// document decides fails there even where the main thread's stack is large.
#pragma once

#include <pthread.h>

#include <cstddef>
#include <exception>
#include <functional>
#include <stdexcept>

namespace VellanorTesting {

constexpr std::size_t SMALL_STACK_BYTES = std::size_t{1} << 20;

// Runs `work` to its end on a new thread of `stackBytes`; an exception it throws is
// thrown again here.
inline void runOnSmallStack(const std::function<void()>& work, std::size_t stackBytes = SMALL_STACK_BYTES) {
    struct Job {
        const std::function<void()>* work;
        std::exception_ptr failure;
    } job{&work, nullptr};
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0 || pthread_attr_setstacksize(&attributes, stackBytes) != 0) {
        throw std::runtime_error("cannot set a thread's stack size");
    }
    pthread_t thread;
    const int started = pthread_create(
        &thread, &attributes,
        [](void* argument) -> void* {
            auto* running = static_cast<Job*>(argument);
            try {
                (*running->work)();
            } catch (...) {
                running->failure = std::current_exception();
            }
            return nullptr;
        },
        &job);
    pthread_attr_destroy(&attributes);
    if (started != 0) {
        throw std::runtime_error("cannot start a thread");
    }
    pthread_join(thread, nullptr);
    if (job.failure) {
        std::rethrow_exception(job.failure);
    }
}

}  // namespace VellanorTesting
