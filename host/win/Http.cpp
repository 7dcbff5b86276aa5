/*
 * Fetches URLs through libcurl in two ways. The blocking one runs a whole transfer inside one call
 * and pushes the body to the caller's callbacks. The stepped one drives a multi handle a little at
 * a time: libcurl's callbacks run inside step, fill the public fields and a buffer, and mark that
 * there is news; step hands that mark out and take empties the buffer, which in turn lets a held
 * transfer go on. Both share the URL and redirect options and the mapping from libcurl codes to
 * failures.
 */
#include "host/win/Http.h"

#include <curl/curl.h>
#include <strings.h>

#include <string_view>

namespace WinStandIn {
namespace {

struct Transfer {
    CURL* curl = nullptr;
    const std::function<void(std::size_t, long)>* begin = nullptr;
    const std::function<bool(const char*, std::size_t)>* sink = nullptr;
    const std::function<bool()>* tick = nullptr;
    bool begun = false;
};

int onTick(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto* t = static_cast<Transfer*>(user);
    return (*t->tick)() ? 0 : 1;
}

std::size_t onData(char* data, std::size_t size, std::size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    // begin waits for the first body bytes because by then the final answer's headers are in;
    // libcurl does not pass on the bodies of redirects it follows.
    if (!t->begun) {
        t->begun = true;
        curl_off_t length = -1;
        long status = 0;
        curl_easy_getinfo(t->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        curl_easy_getinfo(t->curl, CURLINFO_RESPONSE_CODE, &status);
        (*t->begin)(length > 0 ? std::size_t(length) : 0, status);
    }
    // Returning a count other than the one given makes libcurl end the transfer with a write
    // error.
    return (*t->sink)(data, size * count) ? size * count : 0;
}

// Body bytes held for the reader before the transfer stops reading.
constexpr std::size_t kHeldBody = 1u << 20;

// FAILONERROR turns answers of 400 and up into the first case. CURLE_UNSUPPORTED_PROTOCOL needs
// the status to tell it apart: after a 302, 302 / 100 is 3 and gives Redirect, while a refused
// scheme in the first URL leaves status 0 and gives Other.
FetchResult::Failure failureOf(CURLcode code, long status)
{
    using F = FetchResult::Failure;
    if (code == CURLE_HTTP_RETURNED_ERROR)
        return F::Status;
    if (code == CURLE_PARTIAL_FILE)
        return F::ShortBody;
    // A redirect to a scheme that is not followed fails on the 3xx answer.
    if (code == CURLE_TOO_MANY_REDIRECTS || (code == CURLE_UNSUPPORTED_PROTOCOL && status / 100 == 3))
        return F::Redirect;
    return F::Other;
}


// The schemes and redirects both transfers follow, as Windows' calls follow them.
void followAsWindows(CURL* curl, const std::string& url)
{
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https,file");
    // A file URL may start a transfer, but a server's redirect cannot lead to a local file.
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
}

void initOnce()
{
    static bool done = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
    (void)done;
}

}  // namespace

FetchResult fetchUrl(const std::string& url, const std::function<void(std::size_t, long)>& begin,
                     const std::function<bool(const char*, std::size_t)>& sink, const std::function<bool()>& tick)
{
    initOnce();
    FetchResult r;
    CURL* curl = curl_easy_init();
    if (!curl) {
        r.error = "cannot start a transfer";
        return r;
    }
    Transfer t{curl, &begin, &sink, &tick};
    followAsWindows(curl, url);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 30L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onData);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    // An empty tick must not be installed, since calling it would throw inside libcurl. NOPROGRESS
    // is on by default and would keep onTick silent.
    if (tick) {
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onTick);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    }
    CURLcode code = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &r.status);
    // An answer without a body does not reach onData, so begin is told here, with size 0. A failed
    // transfer with no body gets no begin.
    if (!t.begun && code == CURLE_OK)
        begin(0, r.status);
    r.ok = code == CURLE_OK;
    if (!r.ok) {
        r.error = curl_easy_strerror(code);
        r.failure = failureOf(code, r.status);
    }
    curl_easy_cleanup(curl);
    return r;
}


StepTransfer::StepTransfer(const std::string& url)
{
    initOnce();
    CURL* curl = curl_easy_init();
    CURLM* multi = curl_multi_init();
    // Stored before the check so that the destructor frees whichever handle was made when the
    // other failed.
    easy_ = curl;
    multi_ = multi;
    if (!curl || !multi) {
        finish(CURLE_FAILED_INIT);
        return;
    }
    followAsWindows(curl, url);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onData);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, this);
    curl_multi_add_handle(multi, curl);
}

StepTransfer::~StepTransfer()
{
    if (multi_ && easy_)
        curl_multi_remove_handle(static_cast<CURLM*>(multi_), static_cast<CURL*>(easy_));
    if (easy_)
        curl_easy_cleanup(static_cast<CURL*>(easy_));
    if (multi_)
        curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

std::size_t StepTransfer::onHeader(char* data, std::size_t size, std::size_t count, void* user)
{
    auto* t = static_cast<StepTransfer*>(user);
    const std::size_t n = size * count;
    const std::string_view line(data, n);
    // Each answer starts with its status line. libcurl tells no address of a
    // redirect it follows itself: the answer's own Location header does.
    if (line.rfind("HTTP/", 0) == 0)
        t->located_ = false;
    else if (line.size() > 9 && strncasecmp(line.data(), "location:", 9) == 0 &&
             line.find_first_not_of(" \t\r\n", 9) != std::string_view::npos)
        t->located_ = true;
    // The blank line ends one answer's headers: a redirect that is followed, or the answer.
    if (n <= 2 && (n == 0 || data[0] == '\r' || data[0] == '\n')) {
        auto* curl = static_cast<CURL*>(t->easy_);
        long code = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
        if (code / 100 == 1)
            return n;
        // The answers libcurl follows, as Windows follows them.
        const bool followed = code == 301 || code == 302 || code == 303 || code == 307 || code == 308;
        // A 301 with a Location and then a 200 gives redirects 1 and status 200. A 302 without a
        // Location is not followed, so it counts as the answer itself.
        if (followed && t->located_) {
            ++t->redirects;
        } else if (!t->headed) {
            t->headed = true;
            t->status = code;
            curl_off_t length = -1;
            curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
            t->announced = length > 0 ? std::size_t(length) : 0;
        }
        t->news_ = true;
    }
    return n;
}

std::size_t StepTransfer::onData(char* data, std::size_t size, std::size_t count, void* user)
{
    auto* t = static_cast<StepTransfer*>(user);
    const std::size_t n = size * count;
    // A reader that does not keep up holds the transfer: the server waits.
    if (t->body_.size() >= kHeldBody) {
        // libcurl keeps the refused chunk and delivers it again after the pause, so it is not
        // counted here. The limit is tested before appending, so body_ can pass it by part of a
        // chunk: with 1048575 bytes held, 16384 more are still taken.
        t->paused_ = true;
        return CURL_WRITEFUNC_PAUSE;
    }
    t->body_.append(data, n);
    t->received += n;
    t->news_ = true;
    return n;
}

void StepTransfer::finish(int code)
{
    done = true;
    news_ = true;
    if (easy_)
        curl_easy_getinfo(static_cast<CURL*>(easy_), CURLINFO_RESPONSE_CODE, &result.status);
    result.ok = code == CURLE_OK;
    if (!result.ok) {
        result.error = curl_easy_strerror(CURLcode(code));
        result.failure = failureOf(CURLcode(code), result.status);
    }
}

bool StepTransfer::step(int waitMs)
{
    // finish leaves news behind, so the end is reported once, also when the constructor failed;
    // later steps return false.
    if (done) {
        const bool news = news_;
        news_ = false;
        return news;
    }
    auto* multi = static_cast<CURLM*>(multi_);
    auto* curl = static_cast<CURL*>(easy_);
    // paused_ is cleared first because curl_easy_pause may call onData at once, which may pause
    // again; cleared afterwards, that new pause would be lost and the transfer would not resume.
    if (paused_ && body_.size() < kHeldBody) {
        paused_ = false;
        curl_easy_pause(curl, CURLPAUSE_CONT);
    }
    int running = 0;
    curl_multi_perform(multi, &running);
    if (running && !news_ && !paused_) {
        curl_multi_poll(multi, nullptr, 0, waitMs, nullptr);
        curl_multi_perform(multi, &running);
    }
    int left = 0;
    while (CURLMsg* m = curl_multi_info_read(multi, &left))
        if (m->msg == CURLMSG_DONE)
            finish(m->data.result);
    const bool news = news_;
    news_ = false;
    return news;
}

std::size_t StepTransfer::take(char* data, std::size_t size)
{
    const std::size_t n = size < body_.size() ? size : body_.size();
    body_.copy(data, n);
    body_.erase(0, n);
    return n;
}

}  // namespace WinStandIn
