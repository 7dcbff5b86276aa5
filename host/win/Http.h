// Fetching a URL with libcurl, for the stand-in's browser control and
// download call.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace WinStandIn {

struct FetchResult {
    // How a transfer that is not `ok` failed.
    enum class Failure { None, Status, ShortBody, Redirect, Other };
    bool ok = false;        // transfer finished and the server answered below 400
    long status = 0;        // HTTP status (0 for file URLs or no answer)
    std::string error;      // why it failed
    Failure failure = Failure::None;
};

// Streams the body to `sink` (false stops the transfer). `begin` gets the
// size the server announces before the body starts (0 when none) and the
// HTTP status of the answer.
// `tick`, when given, is called often while the transfer waits or runs
// (about once a second at least); false stops the transfer.
FetchResult fetchUrl(const std::string& url, const std::function<void(std::size_t announced, long status)>& begin,
                     const std::function<bool(const char* data, std::size_t size)>& sink,
                     const std::function<bool()>& tick = {});

// A transfer moved on a step at a time by its caller, on the caller's thread: what
// the asynchronous download binds on. Redirects are followed as fetchUrl follows them.
class StepTransfer {
public:
    explicit StepTransfer(const std::string& url);
    ~StepTransfer();
    StepTransfer(const StepTransfer&) = delete;
    StepTransfer& operator=(const StepTransfer&) = delete;

    // Moves the transfer on, waiting at most `waitMs` for the network when
    // nothing is to be done; true when something new came (a redirect, the
    // headers, data, the end).
    bool step(int waitMs);
    // Takes up to `size` bytes of the body that came.
    std::size_t take(char* data, std::size_t size);
    bool hasBody() const { return !body_.empty(); }

    unsigned redirects = 0;       // followed so far
    bool headed = false;          // the final answer's headers are in
    long status = 0;              // its HTTP status
    std::size_t announced = 0;    // the size it announced, 0 when none
    std::size_t received = 0;     // body bytes so far
    bool done = false;
    FetchResult result;

private:
    static std::size_t onData(char* data, std::size_t size, std::size_t count, void* user);
    static std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user);
    void finish(int code);

    void* multi_ = nullptr;
    void* easy_ = nullptr;
    std::string body_;
    bool paused_ = false;
    bool news_ = false;
    // The answer whose headers come names an address to go on to.
    bool located_ = false;
};

}  // namespace WinStandIn
