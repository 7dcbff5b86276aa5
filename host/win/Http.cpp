#include "host/win/Http.h"

#include <curl/curl.h>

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
    if (!t->begun) {
        t->begun = true;
        curl_off_t length = -1;
        long status = 0;
        curl_easy_getinfo(t->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        curl_easy_getinfo(t->curl, CURLINFO_RESPONSE_CODE, &status);
        (*t->begin)(length > 0 ? std::size_t(length) : 0, status);
    }
    return (*t->sink)(data, size * count) ? size * count : 0;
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
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https,file");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 30L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onData);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    if (tick) {
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onTick);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    }
    CURLcode code = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &r.status);
    if (!t.begun && code == CURLE_OK)
        begin(0, r.status);
    r.ok = code == CURLE_OK;
    if (!r.ok) {
        r.error = curl_easy_strerror(code);
        using F = FetchResult::Failure;
        if (code == CURLE_HTTP_RETURNED_ERROR)
            r.failure = F::Status;
        else if (code == CURLE_PARTIAL_FILE)
            r.failure = F::ShortBody;
        // A redirect to a scheme that is not followed fails on the 3xx answer.
        else if (code == CURLE_TOO_MANY_REDIRECTS || (code == CURLE_UNSUPPORTED_PROTOCOL && r.status / 100 == 3))
            r.failure = F::Redirect;
        else
            r.failure = F::Other;
    }
    curl_easy_cleanup(curl);
    return r;
}

}  // namespace WinStandIn
