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

}  // namespace WinStandIn
