#pragma once
// Asynchronous HTTP GET and download into a file, on libcurl's multi interface.
//
// Nothing runs in the background of its own: transfers advance inside poll(), which the runtime
// calls once per frame on the UI thread, so every completion callback runs there too. Every
// callback is delivered from poll(), never from get() or download(), even for a request that
// fails at once (a download folder that cannot be created, say).
//
// Lifetime: cancel(id) ends a request without a callback. A request started with a Scope belongs
// to that scope's owner: once the scope is destroyed (or cancelAll() is called) the request is
// dropped at the next poll() and never calls back, even when its reply had already arrived.
// Destroying the client drops every request quietly. A callback may start new requests and cancel
// others; a request cancelled by a callback in the same poll() is not delivered.
//
// Downloads are written to a hidden temporary file in the target's folder (created when missing)
// and renamed onto the target only when the whole body arrived, was not empty and came with a
// 2xx status, so a failed or dropped download leaves no file behind and never replaces a good
// file with a broken one.
//
// Work per frame is bounded: replies are taken as sent (no compressed encodings are asked for or
// unpacked, so no small reply can expand into a long stall), and one poll() takes in at most
// Options::pollByteBudget body bytes over all transfers (plus at most one network read,
// kMaxReadBytes); a transfer that reaches the budget is paused and resumes at the next poll.
//
// attach(runtime) makes the runtime poll the client in every frame (as a frame listener that ends
// with the client); tools without a runtime call poll() themselves.
//
// No frame and no exit waits on name resolution: host names are looked up by the client's own
// NameResolver (platform/name_resolver.h, threads that are never waited for) and libcurl is handed
// the addresses (CURLOPT_RESOLVE), so it never resolves a name itself and never has a resolver
// thread to wait for when a transfer is removed. The link keeps its host name, so certificates
// are checked against it and the server is told it. A name that gets no answer within
// Options::connectTimeoutMs fails its requests from poll(). Answers are kept for a minute.
// Redirects are followed by the client too (at most five, to http and https links only), each
// new host looked up the same way.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/name_resolver.h"
#include "platform/scope.h"

namespace platform {

class Runtime;

// The largest reply a download may have (Options::maxDownloadBytes by default).
inline constexpr std::size_t kDefaultMaxDownloadBytes = 64u << 20;
// Body bytes one poll() takes in over all transfers by default (Options::pollByteBudget): taking
// in and writing 1 MiB from a loopback server costs about 1.5 ms (bench/downloads), a tenth of
// a 60 Hz frame, and still lets downloads run at 60 MiB/s.
inline constexpr std::size_t kDefaultPollByteBudget = 1u << 20;
// The most one network read hands over at once; one poll() may exceed its budget by this much.
inline constexpr std::size_t kMaxReadBytes = 16u << 10;

struct HttpResult {
    // True for a transport failure (no connection, unreadable file, timeout, reply too large),
    // for an HTTP status outside 200-299 (a redirect that was not followed included) and for a
    // download whose body is empty.
    bool isError = false;
    long status = 0;  // the HTTP status; 0 when there was none (file: links, transport failures)
    std::string url;
    std::string body;            // GET: the reply body (kept for HTTP error statuses too)
    std::filesystem::path path;  // download: the target file, present only on success
    std::string errorText;       // why it failed; empty on success
};

using HttpCallback = std::function<void(const HttpResult&)>;

struct HttpRequestId {
    std::uint64_t value = 0;
    explicit operator bool() const { return value != 0; }
    bool operator==(const HttpRequestId&) const = default;
};

class HttpClient {
  public:
    struct Options {
        long connectTimeoutMs = 10'000;
        long timeoutMs = 60'000;                                  // whole transfer
        std::size_t maxBodyBytes = 8u << 20;                      // a larger GET reply fails
        std::size_t maxDownloadBytes = kDefaultMaxDownloadBytes;  // a larger download fails
        // Body bytes one poll() takes in over all transfers (see above); 0 for no bound.
        std::size_t pollByteBudget = kDefaultPollByteBudget;
        std::string userAgent = "BriskTileWords/1.0";
        // Allowed link schemes, in libcurl's list form. Redirects may only lead to http and https.
        // Tests add "file" to work without a network.
        std::string protocols = "http,https";
        // Looks host names up, on the client's resolver threads (see above); tests give one that
        // answers from a table, or never.
        ResolveFunction resolveName = resolveWithSystem;
        std::size_t resolverThreads = 2;  // names looked up at once
        // Milliseconds of a steady clock, for the time a name may take; default the real one.
        std::function<double()> nowMs{};
    };

    HttpClient() : HttpClient(Options{}) {}
    explicit HttpClient(Options options);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Fetches the link's body as text.
    HttpRequestId get(const std::string& url, HttpCallback onDone, const Scope* scope = nullptr);
    // Fetches the link into `target`; missing folders on the way are created, an existing file
    // is replaced only on success.
    HttpRequestId download(const std::string& url, const std::filesystem::path& target,
                           HttpCallback onDone, const Scope* scope = nullptr);

    // Ends the request without a callback; false when it is unknown or already delivered.
    bool cancel(HttpRequestId id);

    // Advances the transfers and delivers completions; returns how many callbacks ran. With
    // waitMs > 0 it first waits up to that long for network activity (for tools and tests; the
    // frame loop passes 0). A poll() from inside a callback does nothing.
    std::size_t poll(int waitMs = 0);

    // Requests started and neither delivered nor dropped yet.
    std::size_t pendingCount() const;
    // Body bytes the last poll() took in, over all transfers.
    std::size_t lastPollBytes() const;

    // Polls once per frame of `runtime` from now on, until the client is destroyed or detached.
    // Attaching again moves the polling to the new runtime.
    void attach(Runtime& runtime);
    void detach();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    Scope frameScope_;  // ends the frame listener with the client
};

}  // namespace platform
