#pragma once
// Asynchronous HTTP GET and download into a file, on libcurl's multi interface.
//
// Nothing runs in the background of its own: transfers advance inside poll(), which the runtime
// calls once per frame on the UI thread, so every completion callback runs there too. Every
// callback is delivered from poll(), never from get() or download(), even for a request that
// fails at once (a malformed link, a missing target folder).
//
// Lifetime: cancel(id) ends a request without a callback. A request started with an HttpScope
// belongs to that scope's owner: once the scope is destroyed (or cancelAll() is called) the
// request is dropped at the next poll() and never calls back. Destroying the client drops every
// request quietly. A callback may start new requests and cancel others; a request cancelled by a
// callback in the same poll() is not delivered.
//
// Downloads are written to a hidden temporary file in the target's folder and renamed onto the
// target only when the whole body arrived, so a failed or dropped download leaves no file behind
// and never replaces a good file with a broken one.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace platform {

struct HttpResult {
    // True for a transport failure (no connection, unreadable file, timeout, reply too large) and
    // for an HTTP status of 400 or more.
    bool isError = false;
    long status = 0;  // the HTTP status; 0 when there was none (file: links, transport failures)
    std::string url;
    std::string body;             // GET: the reply body (kept for HTTP error statuses too)
    std::filesystem::path path;   // download: the target file, present only on success
    std::string errorText;        // why it failed; empty on success
};

using HttpCallback = std::function<void(const HttpResult&)>;

struct HttpRequestId {
    std::uint64_t value = 0;
    explicit operator bool() const { return value != 0; }
    bool operator==(const HttpRequestId&) const = default;
};

// Owned by an object that starts requests; its destruction drops the owner's requests.
class HttpScope {
public:
    HttpScope() = default;
    HttpScope(const HttpScope&) = delete;
    HttpScope& operator=(const HttpScope&) = delete;
    // Drops every request started with this scope so far; later requests are unaffected.
    void cancelAll() { token_ = std::make_shared<char>(0); }

private:
    friend class HttpClient;
    std::shared_ptr<char> token_ = std::make_shared<char>(0);
};

struct HttpClientOptions {
    long connectTimeoutMs = 10'000;
    long timeoutMs = 60'000;  // whole transfer
    std::size_t maxBodyBytes = 8u << 20;       // a larger GET reply fails
    std::size_t maxDownloadBytes = 64u << 20;  // a larger download fails
    std::string userAgent = "BriskTileWords/1.0";
    // Allowed link schemes, in libcurl's list form. Redirects may only lead to http and https.
    // Tests add "file" to work without a network.
    std::string protocols = "http,https";
};

class HttpClient {
public:
    explicit HttpClient(HttpClientOptions options = {});
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Fetches the link's body as text.
    HttpRequestId get(const std::string& url, HttpCallback onDone,
                      const HttpScope* scope = nullptr);
    // Fetches the link into `target` (its folder must exist; an existing file is replaced only
    // on success).
    HttpRequestId download(const std::string& url, const std::filesystem::path& target,
                           HttpCallback onDone, const HttpScope* scope = nullptr);

    // Ends the request without a callback; false when it is unknown or already delivered.
    bool cancel(HttpRequestId id);

    // Advances the transfers and delivers completions; returns how many callbacks ran. With
    // waitMs > 0 it first waits up to that long for network activity (for tools and tests; the
    // frame loop passes 0). A poll() from inside a callback does nothing.
    std::size_t poll(int waitMs = 0);

    // Requests started and neither delivered nor dropped yet.
    std::size_t pendingCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
