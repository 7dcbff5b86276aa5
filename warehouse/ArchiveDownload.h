// The model archive's download: an asynchronous bind on the host's thread,
// bounded by the utility's limits on a clock of its own.
#pragma once

#include "base/WindowsApi.h"
#include "warehouse/WarehouseSettings.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

// The download of the archive and its progress callback: the archive comes
// through an asynchronous bind on this thread, written to a part file beside
// its path, while a message loop of the download's own runs the window's
// messages and a timer. The callback drives the progress bar from 0 to 1000,
// and stops the download when it passes the limits' `downloadBytes` (at any
// call, its last too, and before a byte past it is written) or
// `downloadSeconds`, when it was sent on more than ten times, when no byte
// came for `stallSeconds` or fewer than `stallBytes` in that span, or when
// the user closed `frame` (or asked to: `closeRequested`). The time bounds
// and the close are checked on the timer, whatever calls the download makes.
// It hears the server's HTTP status (IHttpNegotiate), which the bind's result
// does not tell.
// The bind holds the callback as long as it likes, and may tell its end after
// the download was stopped: the callback lives on the heap, counted (made
// with one reference, the maker's), and once `download` returns it touches
// neither the window nor the part file again.
class DownloadCallback final : public IBindStatusCallback, public IHttpNegotiate {
public:
    // Only the progress bar: no limits.
    explicit DownloadCallback(HWND progressBar);
    DownloadCallback(HWND progressBar, const Tavrin::WarehouseLimits& limits, HWND frame,
                     const bool* closeRequested);
    DownloadCallback(const DownloadCallback&) = delete;
    DownloadCallback& operator=(const DownloadCallback&) = delete;

    // Downloads `url` into `path`: the bind's result (E_ABORT when stopped).
    // The file is there only when the archive came whole; nothing of a
    // download that did not stays. A stopped bind is waited for until it
    // tells its end, for `kStopWait` at most; then the download lets go of it.
    // Once per callback.
    HRESULT download(const std::u16string& url, const std::u16string& path);
    static constexpr std::chrono::milliseconds kStopWait{1000};

    HRESULT showDownloadProgress(ULONG progress, ULONG progressMax, ULONG statusCode, LPCWSTR statusText);
    // Why the download was stopped, or found the disk full; empty when it
    // was not, or when the user cancelled it (`cancelled`).
    std::u16string stopReason;
    bool cancelled = false;
    // Why the download whose bind answered `result` did not bring the
    // archive whole; empty when it did, or when the user cancelled it.
    std::u16string failure(HRESULT result) const;

    // The download's clock: checks the time bounds and the window's close.
    // Nothing thrown leaves it: what breaks it off ends the download.
    void tick();

    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT OnStartBinding(DWORD, IBinding* binding) override;
    HRESULT GetPriority(LONG*) override { return E_NOTIMPL; }
    HRESULT OnLowResource(DWORD) override { return E_NOTIMPL; }
    HRESULT OnProgress(ULONG progress, ULONG progressMax, ULONG statusCode, LPCWSTR statusText) override;
    HRESULT OnStopBinding(HRESULT result, LPCWSTR) override;
    HRESULT GetBindInfo(DWORD* flags, BINDINFO* info) override;
    HRESULT OnDataAvailable(DWORD flags, DWORD size, FORMATETC* format, STGMEDIUM* medium) override;
    HRESULT OnObjectAvailable(REFIID, IUnknown*) override { return E_NOTIMPL; }
    HRESULT BeginningTransaction(LPCWSTR, LPCWSTR, DWORD, LPWSTR* additionalHeaders) override;
    HRESULT OnResponse(DWORD responseCode, LPCWSTR, LPCWSTR, LPWSTR* additionalRequestHeaders) override;

private:
    // Only its last Release deletes it.
    ~DownloadCallback();
    // OnProgress and OnDataAvailable inside their barrier.
    HRESULT progressed(ULONG progress, ULONG progressMax, ULONG statusCode, LPCWSTR statusText);
    HRESULT received(STGMEDIUM* medium);
    // The clock inside its barrier.
    void ticked();
    // The time bounds and the close: true when one ends the download.
    bool boundPassed(std::chrono::steady_clock::time_point now);
    // A write of the part file failed with errno `code`: a full disk is the reason told.
    void failedToWrite(int code);
    // Ends the download from inside a callback, which then answers E_ABORT.
    void stop();
    void abortNow();

    HWND progressBar_;
    double scale = 0;
    Tavrin::WarehouseLimits limits_;
    HWND frame_ = nullptr;
    const bool* closeRequested_ = nullptr;
    ULONG lastProgress_ = 0;
    unsigned redirects_ = 0;
    ULONG announced_ = 0;
    DWORD httpStatus_ = 0;
    std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point lastData_ = started_;
    // The span of `stallSeconds` now running, and the bytes at its start.
    std::chrono::steady_clock::time_point spanStart_ = started_;
    std::uint64_t spanBytes_ = 0;
    // The bind: the binding it handed over, its part file and what it wrote.
    IBinding* binding_ = nullptr;
    std::FILE* part_ = nullptr;
    std::uint64_t written_ = 0;
    bool writeFailed_ = false;
    bool stopping_ = false;
    // Abort was called, at this time.
    bool aborted_ = false;
    std::chrono::steady_clock::time_point abortedAt_;
    // The bind told its end (OnStopBinding).
    bool told_ = false;
    // The download is over for the module: told, let go of, or never begun.
    bool done_ = false;
    bool used_ = false;
    HRESULT result_ = S_OK;
    ULONG refs_ = 1;
};

// The maker's reference to a callback, released with it.
struct ReleaseDownloadCallback {
    void operator()(DownloadCallback* callback) const { callback->Release(); }
};
using DownloadCallbackPtr = std::unique_ptr<DownloadCallback, ReleaseDownloadCallback>;
