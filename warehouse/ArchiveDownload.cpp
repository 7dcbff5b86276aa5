#include "warehouse/ArchiveDownload.h"

#include "base/FileSystem.h"
#include "base/StringUtils.h"
#include "hostlink/Barrier.h"
#include "hostlink/HostText.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// The redirects a download follows, as many as browsers follow.
constexpr unsigned kMostRedirects = 10;
// How often the download's clock looks at its bounds.
constexpr std::chrono::milliseconds kTick{100};

// The download whose clock the thread's timer runs: one at a time.
DownloadCallback* runningDownload = nullptr;

void onDownloadTick(HWND, UINT, UINT_PTR, DWORD)
{
    if (runningDownload)
        runningDownload->tick();
}

std::u16string megabytes(std::uint64_t bytes)
{
    return Tavrin::utf8ToWideString(std::to_string(bytes >> 20)) + u" MB";
}

std::u16string passedLimit(std::uint64_t maxBytes)
{
    return u"it passed the download limit of " + megabytes(maxBytes) + u" (downloadLimitMB)";
}

// A full disk's cause as the unpacking tells it; empty for any other.
std::u16string fullDisk(int code)
{
    if (!Orvane::Files::isDiskFull(code))
        return {};
    return Tavrin::utf8ToWideString(Orvane::Files::failureCause({}, code));
}

// "1 second", "2 seconds".
std::u16string counted(std::uint64_t n, const char16_t* unit)
{
    return Tavrin::utf8ToWideString(std::to_string(n)) + u" " + unit + (n == 1 ? u"" : u"s");
}

}  // namespace

DownloadCallback::DownloadCallback(HWND progressBar) : progressBar_(progressBar)
{
    limits_.downloadBytes = 0;
    limits_.stallSeconds = 0;
    limits_.downloadSeconds = 0;
}

DownloadCallback::DownloadCallback(HWND progressBar, const Tavrin::WarehouseLimits& limits, HWND frame,
                                   const bool* closeRequested)
    : progressBar_(progressBar), limits_(limits), frame_(frame), closeRequested_(closeRequested)
{
}

DownloadCallback::~DownloadCallback() = default;

ULONG DownloadCallback::AddRef()
{
    return ++refs_;
}

ULONG DownloadCallback::Release()
{
    const ULONG n = --refs_;
    if (n == 0)
        delete this;
    return n;
}

HRESULT DownloadCallback::QueryInterface(REFIID riid, void** object)
{
    if (!object)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IBindStatusCallback)
        *object = static_cast<IBindStatusCallback*>(this);
    else if (riid == IID_IHttpNegotiate)
        *object = static_cast<IHttpNegotiate*>(this);
    else {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

HRESULT DownloadCallback::BeginningTransaction(LPCWSTR, LPCWSTR, DWORD, LPWSTR* additionalHeaders)
{
    if (additionalHeaders)
        *additionalHeaders = nullptr;
    return S_OK;
}

HRESULT DownloadCallback::OnResponse(DWORD responseCode, LPCWSTR, LPCWSTR, LPWSTR* additionalRequestHeaders)
{
    if (additionalRequestHeaders)
        *additionalRequestHeaders = nullptr;
    if (!done_)
        httpStatus_ = responseCode;
    return S_OK;
}

std::u16string DownloadCallback::failure(HRESULT result) const
{
    if (cancelled)
        return {};
    if (!stopReason.empty())
        return stopReason;
    if (httpStatus_ >= 400)
        return u"the server answered with HTTP status " + Tavrin::utf8ToWideString(std::to_string(httpStatus_));
    // The data not available is a connection that broke off too (Wine tells a reset so).
    if (result == INET_E_DOWNLOAD_FAILURE || result == INET_E_DATA_NOT_AVAILABLE)
        return u"the connection broke off before the archive was complete";
    // A call that did not follow the server's redirect may end on its answer as a
    // success (Wine's does), the page of the redirect in the archive's place. (304
    // sends the call to its cached copy, which is the archive.)
    if (result == INET_E_REDIRECT_FAILED || (httpStatus_ >= 300 && httpStatus_ < 400 && httpStatus_ != 304))
        return u"the server sent it on to an address that is not followed";
    if (FAILED(result)) {
        char code[16];
        std::snprintf(code, sizeof code, "0x%08X", unsigned(result));
        return u"the download failed with error " + Tavrin::utf8ToWideString(code);
    }
    // The call does not hold the body against the size the server announced.
    if (announced_ && written_ < announced_)
        return u"the server sent " + Tavrin::utf8ToWideString(std::to_string(written_)) + u" of the " +
               counted(announced_, u"byte") + u" it announced";
    return {};
}

HRESULT DownloadCallback::OnProgress(ULONG progress, ULONG progressMax, ULONG statusCode, LPCWSTR statusText)
{
    // A progress that broke off stops the download; the action tells why.
    return Tavrin::callbackBarrier<HRESULT>(
        E_ABORT, [&] { return progressed(progress, progressMax, statusCode, statusText); },
        [&] {
            stop();
            return E_ABORT;
        });
}

HRESULT DownloadCallback::progressed(ULONG progress, ULONG progressMax, ULONG statusCode, LPCWSTR statusText)
{
    if (stopping_ || done_)
        return E_ABORT;
    showDownloadProgress(progress, progressMax, statusCode, statusText);
    announced_ = progressMax;
    if (progress > lastProgress_)
        lastProgress_ = progress;
    // A call that follows the server on and on never ends by itself.
    if (statusCode == BINDSTATUS_REDIRECTING && ++redirects_ > kMostRedirects) {
        stopReason = u"the server sent it on to an address that is not followed";
        stop();
        return E_ABORT;
    }
    const std::uint64_t maxBytes = limits_.downloadBytes;
    if (maxBytes && statusCode == BINDSTATUS_BEGINDOWNLOADDATA && progressMax > maxBytes) {
        stopReason = u"the server announced more than the download limit of " + megabytes(maxBytes) +
                     u" (downloadLimitMB)";
        stop();
        return E_ABORT;
    }
    // The call may tell of no data before all of it is in: the bound holds at its end too.
    if (maxBytes && progress > maxBytes) {
        stopReason = passedLimit(maxBytes);
        stop();
        return E_ABORT;
    }
    return S_OK;
}

HRESULT DownloadCallback::OnStartBinding(DWORD, IBinding* binding)
{
    if (binding && !binding_ && !done_) {
        binding->AddRef();
        binding_ = binding;
    }
    return S_OK;
}

HRESULT DownloadCallback::GetBindInfo(DWORD* flags, BINDINFO* info)
{
    if (!flags || !info)
        return E_INVALIDARG;
    // On this thread, the data read as it comes, never from or into the cache.
    *flags = BINDF_ASYNCHRONOUS | BINDF_ASYNCSTORAGE | BINDF_PULLDATA | BINDF_GETNEWESTVERSION | BINDF_NOWRITECACHE;
    const ULONG size = info->cbSize;
    std::memset(static_cast<void*>(info), 0, size);
    info->cbSize = size;
    info->dwBindVerb = BINDVERB_GET;
    return S_OK;
}

HRESULT DownloadCallback::OnDataAvailable(DWORD, DWORD, FORMATETC*, STGMEDIUM* medium)
{
    return Tavrin::callbackBarrier<HRESULT>(
        E_ABORT, [&] { return received(medium); },
        [&] {
            stop();
            return E_ABORT;
        });
}

HRESULT DownloadCallback::received(STGMEDIUM* medium)
{
    if (stopping_ || done_)
        return E_ABORT;
    if (!medium || medium->tymed != TYMED_ISTREAM || !medium->pstm)
        return S_OK;
    const std::uint64_t maxBytes = limits_.downloadBytes;
    std::vector<char> buffer(std::size_t(64) << 10);
    for (;;) {
        ULONG n = 0;
        const HRESULT r = medium->pstm->Read(buffer.data(), ULONG(buffer.size()), &n);
        if (n > 0) {
            lastData_ = std::chrono::steady_clock::now();
            // The spans of stallBytes run from the first data; before it, stallSeconds alone.
            if (written_ == 0)
                spanStart_ = lastData_;
            // Not a byte past the limit is written.
            if (maxBytes && written_ + n > maxBytes) {
                stopReason = passedLimit(maxBytes);
                stop();
                return E_ABORT;
            }
            if (!part_ || std::fwrite(buffer.data(), 1, n, part_) != n) {
                failedToWrite(errno);
                stop();
                return E_ABORT;
            }
            written_ += n;
        }
        if (r != S_OK || n == 0)
            return S_OK;
    }
}

HRESULT DownloadCallback::OnStopBinding(HRESULT result, LPCWSTR)
{
    // Told after the download let go of the bind, it changes nothing.
    if (!done_)
        result_ = aborted_ ? E_ABORT : result;
    told_ = true;
    done_ = true;
    return S_OK;
}

void DownloadCallback::failedToWrite(int code)
{
    writeFailed_ = true;
    if (stopReason.empty())
        stopReason = fullDisk(code);
}

void DownloadCallback::abortNow()
{
    if (done_ || aborted_)
        return;
    // After Abort the bind calls nothing but OnStopBinding, inside Abort or
    // later: the download waits for it on its clock.
    aborted_ = true;
    stopping_ = true;
    abortedAt_ = std::chrono::steady_clock::now();
    if (binding_)
        binding_->Abort();
}

void DownloadCallback::stop()
{
    // Told at a callback, which answers E_ABORT: the bind ends there, or at the next tick.
    stopping_ = true;
}

bool DownloadCallback::boundPassed(std::chrono::steady_clock::time_point now)
{
    if (frame_ && (!IsWindow(frame_) || (closeRequested_ && *closeRequested_))) {
        cancelled = true;
        return true;
    }
    if (limits_.downloadSeconds && now - started_ >= std::chrono::seconds(limits_.downloadSeconds)) {
        stopReason = u"it passed the time limit of " + counted(limits_.downloadSeconds, u"second") +
                     u" for the whole download (downloadSeconds)";
        return true;
    }
    const auto stall = std::chrono::seconds(limits_.stallSeconds);
    if (limits_.stallSeconds && now - lastData_ >= stall) {
        stopReason = u"the server sent nothing for " + counted(limits_.stallSeconds, u"second") + u" (stallSeconds)";
        return true;
    }
    // A server that trickles still counts as stalled.
    if (limits_.stallSeconds && now - spanStart_ >= stall) {
        if (written_ - spanBytes_ < limits_.stallBytes) {
            stopReason = u"the server sent fewer than " + counted(limits_.stallBytes, u"byte") + u" in " +
                         counted(limits_.stallSeconds, u"second") + u" (stallBytes)";
            return true;
        }
        spanStart_ = now;
        spanBytes_ = written_;
    }
    return false;
}

void DownloadCallback::tick()
{
    // A timer's procedure is called from Windows' own frames: what breaks the
    // clock off ends the download, and the action tells why.
    Tavrin::callbackBarrier<int>(
        0,
        [&] {
            ticked();
            return 0;
        },
        [&] {
            abortNow();
            return 0;
        });
}

void DownloadCallback::ticked()
{
    if (done_)
        return;
    const auto now = std::chrono::steady_clock::now();
    // A bind that does not tell its end in time is let go of: it keeps
    // the callback it holds, which does nothing more.
    if (aborted_) {
        if (now - abortedAt_ >= kStopWait)
            done_ = true;
        return;
    }
    if (stopping_) {
        abortNow();
        return;
    }
    if (!boundPassed(now))
        return;
    // While data pours in, an abort may wait for all of it: the next data
    // ends the bind, or the next tick.
    if (now - lastData_ < kTick)
        stopping_ = true;
    else
        abortNow();
}

HRESULT DownloadCallback::download(const std::u16string& url, const std::u16string& path)
{
    if (used_)
        return E_FAIL;
    used_ = true;
    const std::u16string part = path + u".download";
    errno = 0;
    Orvane::Files::File file = Orvane::Files::openForWriting(std::u16string_view(part));
    if (!file) {
        stopReason = fullDisk(errno);
        done_ = true;
        return E_FAIL;
    }
    part_ = file.get();
    started_ = lastData_ = spanStart_ = std::chrono::steady_clock::now();
    IMoniker* moniker = nullptr;
    IBindCtx* context = nullptr;
    HRESULT result = CreateURLMonikerEx(nullptr, Orvane::Win::winText(url.c_str()), &moniker, URL_MK_UNIFORM);
    if (SUCCEEDED(result))
        result = CreateAsyncBindCtx(0, this, nullptr, &context);
    bool quit = false;
    WPARAM quitCode = 0;
    if (SUCCEEDED(result)) {
        const UINT_PTR timer = SetTimer(nullptr, 0, UINT(kTick.count()), onDownloadTick);
        if (!timer) {
            // Without its clock no bound would hold: nothing is asked of the server.
            stopReason = u"Windows gave the download no timer to hold its limits";
            result = E_FAIL;
        } else {
            DownloadCallback* outer = runningDownload;
            runningDownload = this;
            void* storage = nullptr;
            result = moniker->BindToStorage(context, nullptr, IID_IStream, &storage);
            // The data comes through OnDataAvailable.
            if (storage)
                static_cast<IUnknown*>(storage)->Release();
            if (SUCCEEDED(result)) {
                // The window's messages and the download's clock, until the bind
                // ends, or has been stopped and told its end, or been let go of.
                MSG message;
                while (!done_) {
                    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
                    if (got == 0 || got == -1) {
                        // The thread is asked to end: the download goes with it,
                        // and the quit is the host's again once it has (quits
                        // merge, the later code standing, as Windows merges them).
                        if (got == 0) {
                            quit = true;
                            quitCode = message.wParam;
                        }
                        cancelled = true;
                        abortNow();
                        if (got == -1)
                            break;
                        continue;
                    }
                    TranslateMessage(&message);
                    DispatchMessageW(&message);
                }
                result = told_ ? result_ : E_ABORT;
            }
            KillTimer(nullptr, timer);
            runningDownload = outer;
        }
        // A bind still running keeps the callback registered: it holds its own reference.
        RevokeBindStatusCallback(context, this);
    }
    done_ = true;
    if (binding_) {
        binding_->Release();
        binding_ = nullptr;
    }
    if (context)
        context->Release();
    if (moniker)
        moniker->Release();
    part_ = nullptr;
    errno = 0;
    if (std::fclose(file.release()) != 0)
        failedToWrite(errno);
    if (quit)
        PostQuitMessage(int(quitCode));
    if (writeFailed_)
        result = E_FAIL;
    const bool whole = SUCCEEDED(result) && !cancelled && failure(result).empty();
    errno = 0;
    if (!whole || !Orvane::Files::moveFile(std::u16string_view(part), std::u16string_view(path), true)) {
        if (whole) {
            stopReason = fullDisk(errno);
            result = E_FAIL;
        }
        Orvane::Files::removeFile(std::u16string_view(part));
    }
    return result;
}

HRESULT DownloadCallback::showDownloadProgress(ULONG progress, ULONG progressMax, ULONG statusCode, LPCWSTR)
{
    switch (statusCode) {
    case BINDSTATUS_BEGINDOWNLOADDATA:
        ShowWindow(progressBar_, SW_NORMAL);
        // A server that announces no size leaves the bar at its start.
        scale = progressMax ? 1000.0 / double(progressMax) : 0.0;
        SendMessageW(progressBar_, PBM_SETRANGE, 0, MAKELPARAM(0, 1000));
        break;
    case BINDSTATUS_DOWNLOADINGDATA: {
        double position = double(progress) * scale;
        SendMessageW(progressBar_, PBM_SETPOS, WPARAM(position > 1000.0 ? 1000u : unsigned(position)), 0);
        break;
    }
    case BINDSTATUS_ENDDOWNLOADDATA:
        ShowWindow(progressBar_, SW_HIDE);
        SendMessageW(progressBar_, PBM_SETRANGE, 0, MAKELPARAM(0, 0));
        SendMessageW(progressBar_, PBM_SETPOS, 0, 0);
        break;
    default:
        break;
    }
    return S_OK;
}
