/*
 * Fetches URLs into memory or into files with libcurl's multi interface. get() and download()
 * queue a request under an id, and its transfer moves forward while poll() runs. poll() drops
 * requests whose owner is gone, resumes paused ones, lets libcurl work, turns ended transfers into
 * results and then runs the callbacks. Failures found while starting a request wait for the same
 * step, so callbacks come from poll() and not from get() or download(). Requests share one byte
 * count per poll, which spreads large replies over several polls.
 */
#include "platform/http.h"

#include <curl/curl.h>

#include <cctype>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/log.h"
#include "platform/runtime.h"

namespace fs = std::filesystem;

namespace platform {
namespace {

bool startsWithWebScheme(const std::string& url) {
    auto startsWith = [&url](std::string_view scheme) {
        if (url.size() < scheme.size()) {
            return false;
        }
        for (std::size_t i = 0; i < scheme.size(); ++i) {
            // The cast matters because tolower() is undefined for negative values, which a plain
            // char can hold for non-ASCII bytes.
            if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) {
                return false;
            }
        }
        return true;
    };
    return startsWith("http://") || startsWith("https://");
}

// libcurl's global setup is process-wide, so the flag makes several clients share a single call.
void initCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

struct HttpClient::Impl {
    // One transfer from start to callback. libcurl keeps raw pointers to this object (private
    // data, write data, error buffer), so it lives behind a unique_ptr and must not move. The
    // destructor cleans up the file but not `easy`, so releaseEasy() has to run first.
    struct Request {
        std::uint64_t id = 0;
        CURL* easy = nullptr;
        bool isDownload = false;
        fs::path target;
        fs::path temp;
        std::FILE* file = nullptr;
        std::size_t received = 0;
        std::size_t limit = 0;
        // Set by onBody() so that complete() can name the size limit instead of libcurl's general
        // write error.
        bool overLimit = false;
        std::size_t* pollBytes = nullptr;  // the client's count for the current poll
        std::size_t pollBudget = 0;        // 0: no bound
        bool pausable = false;             // an http or https transfer
        bool paused = false;
        ScopeToken owner;
        bool cancelled = false;
        HttpCallback onDone;
        HttpResult result;
        bool finished = false;  // result is final (failed at once, or the transfer ended)
        char errorBuffer[CURL_ERROR_SIZE] = {};

        ~Request() { discardTemp(); }

        // Closes and deletes the partial file. It can be called repeatedly, because both members
        // are reset; clearing `temp` beforehand keeps the file on the disk.
        void discardTemp() {
            if (file != nullptr) {
                std::fclose(file);
                file = nullptr;
            }
            if (!temp.empty()) {
                std::error_code ignored;
                fs::remove(temp, ignored);
                temp.clear();
            }
        }

        bool ownerGone() const { return owner.expired(); }
    };

    Options options;
    CURLM* multi = nullptr;
    std::uint64_t nextId = 1;
    std::map<std::uint64_t, std::unique_ptr<Request>> requests;
    // Points at poll()'s local list while callbacks run and is null otherwise. It lets cancel()
    // reach requests that have left `requests`, and makes a nested poll() return at once.
    std::vector<std::unique_ptr<Request>>* delivering = nullptr;
    // Its content is never used: poll() watches it through a weak_ptr to learn whether a callback
    // destroyed the client.
    std::shared_ptr<char> alive = std::make_shared<char>(0);
    std::size_t pollBytes = 0;

    // libcurl's write callback; any return value other than the byte count, apart from the pause
    // code, ends the transfer. The budget is tested before the block is counted, so a poll may
    // overshoot by part of a block: with a budget of 50000 and blocks of 16384, the fourth block
    // still passes (49152 < 50000) and the fifth pauses.
    static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
        auto* request = static_cast<Request*>(user);
        const std::size_t bytes = size * count;
        if (request->pausable && request->pollBudget > 0 &&
            *request->pollBytes >= request->pollBudget) {
            // This poll's share is used up: libcurl keeps the bytes and hands them over again
            // once the transfer is resumed at the next poll.
            request->paused = true;
            return CURL_WRITEFUNC_PAUSE;
        }
        *request->pollBytes += bytes;
        // Exactly `limit` bytes are accepted: with a limit of 10 and 8 received, a block of 2
        // passes and a block of 3 fails. Nothing of the failing block is stored.
        if (request->received + bytes > request->limit) {
            request->overLimit = true;
            return 0;  // makes libcurl end the transfer with a write error
        }
        request->received += bytes;
        if (request->isDownload) {
            // A short count, as on a full disk, differs from `bytes` and so makes libcurl end the
            // transfer.
            return std::fwrite(data, 1, bytes, request->file);
        }
        request->result.body.append(data, bytes);
        return bytes;
    }

    // Ends a request that has no running transfer. The callback is not called here; `finished`
    // makes the next poll() collect the request, by which time the caller has its id.
    void failAtOnce(Request& request, std::string why) {
        request.result.isError = true;
        request.result.errorText = std::move(why);
        request.finished = true;
        request.discardTemp();
        logError("http: " + request.result.url + ": " + request.result.errorText);
    }

    // Registers the request first and sets it up afterwards, so that each failure below still
    // leaves an entry for poll() to deliver. A request that arrives already finished gets its id,
    // URL and callback and then skips the setup.
    HttpRequestId start(std::unique_ptr<Request> request, const std::string& url,
                        HttpCallback onDone, const Scope* scope) {
        request->id = nextId++;
        request->result.url = url;
        request->onDone = std::move(onDone);
        request->owner = tokenOf(scope);
        request->limit = request->isDownload ? options.maxDownloadBytes : options.maxBodyBytes;
        request->pollBytes = &pollBytes;
        request->pollBudget = options.pollByteBudget;
        request->pausable = startsWithWebScheme(url);
        // The map takes over the pointer two lines below; the object stays where it is, so this
        // reference remains valid.
        Request& r = *request;
        const HttpRequestId id{r.id};
        requests.emplace(r.id, std::move(request));

        if (r.isDownload && !r.finished) {
            std::error_code ec;
            if (r.target.filename().empty()) {
                failAtOnce(r, "download target has no file name");
            } else if (!r.target.parent_path().empty() &&
                       !fs::create_directories(r.target.parent_path(), ec) &&
                       !fs::is_directory(r.target.parent_path(), ec)) {
                failAtOnce(r, "cannot create the folder " + r.target.parent_path().string());
            } else {
                r.temp = r.target;
                // For the target pics/a.png and id 7 this gives pics/.a.png.part7. Being in the
                // same folder lets the final rename stay on one file system, and the id keeps two
                // downloads of one target apart.
                r.temp.replace_filename("." + r.target.filename().string() + ".part" +
                                        std::to_string(r.id));
                r.file = std::fopen(r.temp.c_str(), "wb");
                if (r.file == nullptr) {
                    // No file was opened, so the name is forgotten before failAtOnce() would try
                    // to delete it.
                    r.temp.clear();
                    failAtOnce(r, "cannot write into " + r.target.parent_path().string());
                }
            }
        }
        if (r.finished) {
            return id;
        }

        r.easy = curl_easy_init();
        if (r.easy == nullptr) {
            failAtOnce(r, "cannot create a transfer");
            return id;
        }
        curl_easy_setopt(r.easy, CURLOPT_PRIVATE, &r);
        curl_easy_setopt(r.easy, CURLOPT_ERRORBUFFER, r.errorBuffer);
        // Keeps libcurl from using signals for timeouts, which would affect the whole process.
        curl_easy_setopt(r.easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(r.easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(r.easy, CURLOPT_MAXREDIRS, 5L);
        curl_easy_setopt(r.easy, CURLOPT_PROTOCOLS_STR, options.protocols.c_str());
        // Redirects are held to the web schemes even when options.protocols allows others for the
        // first URL, so a web reply cannot redirect to a file link.
        curl_easy_setopt(r.easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(r.easy, CURLOPT_CONNECTTIMEOUT_MS, options.connectTimeoutMs);
        curl_easy_setopt(r.easy, CURLOPT_TIMEOUT_MS, options.timeoutMs);
        curl_easy_setopt(r.easy, CURLOPT_USERAGENT, options.userAgent.c_str());
        // Replies are taken as sent: unpacking a compressed one inside a poll could expand a few
        // kilobytes into megabytes of work for one frame.
        curl_easy_setopt(r.easy, CURLOPT_HTTP_CONTENT_DECODING, 0L);
        curl_easy_setopt(r.easy, CURLOPT_BUFFERSIZE, static_cast<long>(kMaxReadBytes));
        curl_easy_setopt(r.easy, CURLOPT_WRITEFUNCTION, &Impl::onBody);
        curl_easy_setopt(r.easy, CURLOPT_WRITEDATA, &r);
        const CURLcode urlCode = curl_easy_setopt(r.easy, CURLOPT_URL, url.c_str());
        if (urlCode != CURLE_OK) {
            releaseEasy(r);
            failAtOnce(r, curl_easy_strerror(urlCode));
            return id;
        }
        const CURLMcode addCode = curl_multi_add_handle(multi, r.easy);
        if (addCode != CURLM_OK) {
            curl_easy_cleanup(r.easy);
            r.easy = nullptr;
            failAtOnce(r, curl_multi_strerror(addCode));
        }
        return id;
    }

    // Detaches the handle from the set before freeing it, the order libcurl requires. Calling it
    // again does nothing.
    void releaseEasy(Request& r) {
        if (r.easy != nullptr) {
            curl_multi_remove_handle(multi, r.easy);
            curl_easy_cleanup(r.easy);
            r.easy = nullptr;
        }
    }

    // Fills in the result of a transfer that libcurl reports as done.
    void complete(Request& r, CURLcode code) {
        long status = 0;
        // Has to be read before releaseEasy() frees the handle. The error text used below lives in
        // the request and survives that.
        curl_easy_getinfo(r.easy, CURLINFO_RESPONSE_CODE, &status);
        releaseEasy(r);
        r.finished = true;
        r.result.status = status;
        if (code != CURLE_OK) {
            r.result.isError = true;
            if (r.overLimit) {
                r.result.errorText = "reply larger than " + std::to_string(r.limit) + " bytes";
            } else if (r.errorBuffer[0] != '\0') {
                r.result.errorText = r.errorBuffer;
            } else {
                r.result.errorText = curl_easy_strerror(code);
            }
        } else if (status != 0 && (status < 200 || status > 299)) {
            // Only a 2xx reply carries what was asked for; a 204, or a redirect without a
            // location, is no file either. (File links have no status.)
            r.result.isError = true;
            // For get(), the body of the error reply stays in the result beside the error text.
            r.result.errorText = "HTTP status " + std::to_string(status);
        } else if (r.isDownload && r.received == 0) {
            r.result.isError = true;
            r.result.errorText = "empty reply";
        }
        if (r.isDownload) {
            // fclose() writes out what is still buffered, so a full disk may show up only here. It
            // has to succeed before the rename, or a truncated file could replace the target.
            const bool closed = std::fclose(r.file) == 0;
            r.file = nullptr;
            if (!r.result.isError && !closed) {
                r.result.isError = true;
                r.result.errorText = "cannot finish writing " + r.target.string();
            }
            if (!r.result.isError) {
                std::error_code ec;
                fs::rename(r.temp, r.target, ec);
                if (ec) {
                    r.result.isError = true;
                    r.result.errorText = "cannot move the download into place: " + ec.message();
                } else {
                    r.temp.clear();
                    r.result.path = r.target;
                }
            }
            // After a success both members are already cleared and this does nothing; after an
            // error it deletes the partial file, leaving an existing target as it was.
            r.discardTemp();
        }
        if (r.result.isError) {
            logError("http: " + r.result.url + ": " + r.result.errorText);
        }
    }

    void drop(std::map<std::uint64_t, std::unique_ptr<Request>>::iterator it) {
        releaseEasy(*it->second);
        requests.erase(it);  // the request's destructor removes its temporary file
    }
};

HttpClient::HttpClient(Options options) : impl_(std::make_unique<Impl>()) {
    initCurlOnce();
    impl_->options = std::move(options);
    impl_->multi = curl_multi_init();
    if (impl_->multi == nullptr) {
        logError("http: cannot create the transfer set");
    }
}

// Handles are taken out of the set before the set itself is cleaned up. Requests still waiting are
// discarded without a callback, and their partial files are deleted.
HttpClient::~HttpClient() {
    for (auto& [id, request] : impl_->requests) {
        impl_->releaseEasy(*request);
    }
    impl_->requests.clear();
    if (impl_->multi != nullptr) {
        curl_multi_cleanup(impl_->multi);
    }
}

HttpRequestId HttpClient::get(const std::string& url, HttpCallback onDone, const Scope* scope) {
    auto request = std::make_unique<Impl::Request>();
    if (impl_->multi == nullptr) {
        request->finished = true;
        request->result.isError = true;
        request->result.errorText = "no transfer set";
    }
    return impl_->start(std::move(request), url, std::move(onDone), scope);
}

HttpRequestId HttpClient::download(const std::string& url, const fs::path& target,
                                   HttpCallback onDone, const Scope* scope) {
    auto request = std::make_unique<Impl::Request>();
    request->isDownload = true;
    request->target = target;
    if (impl_->multi == nullptr) {
        request->finished = true;
        request->result.isError = true;
        request->result.errorText = "no transfer set";
    }
    return impl_->start(std::move(request), url, std::move(onDone), scope);
}

// A waiting request is dropped together with its transfer. One already in the delivery list is
// only marked, because poll() is iterating over that list; its callback is then skipped if it has
// not run yet. A second call for the same id returns false.
bool HttpClient::cancel(HttpRequestId id) {
    if (auto it = impl_->requests.find(id.value); it != impl_->requests.end()) {
        impl_->drop(it);
        return true;
    }
    if (impl_->delivering != nullptr) {
        for (auto& request : *impl_->delivering) {
            if (request->id == id.value && !request->cancelled) {
                request->cancelled = true;
                return true;
            }
        }
    }
    return false;
}

// Returns the number of callbacks run. A call from inside a callback returns 0 and does no work.
std::size_t HttpClient::poll(int waitMs) {
    Impl& impl = *impl_;
    if (impl.delivering != nullptr) {
        return 0;
    }
    // Requests whose owner is gone are dropped before any transfer work is done for them.
    for (auto it = impl.requests.begin(); it != impl.requests.end();) {
        // Taken before drop(), which erases the entry and invalidates its iterator.
        auto next = std::next(it);
        if (it->second->ownerGone()) {
            impl.drop(it);
        }
        it = next;
    }

    // Reset before the resume loop, because bytes handed over while resuming count toward this
    // poll.
    impl.pollBytes = 0;
    if (impl.multi != nullptr && !impl.requests.empty()) {
        // Transfers paused by the last poll's budget go on; resuming may hand over the bytes
        // libcurl held for them at once.
        for (auto& [id, request] : impl.requests) {
            if (request->paused && request->easy != nullptr) {
                // Cleared before the call, since onBody() may run inside curl_easy_pause() and set
                // it again when the budget is used up once more.
                request->paused = false;
                const CURLcode code = curl_easy_pause(request->easy, CURLPAUSE_CONT);
                if (code != CURLE_OK) {
                    // Completing leaves the entry in the map, so the loop's iterators stay valid;
                    // the request is collected further down.
                    impl.complete(*request, code);
                }
            }
        }
        if (waitMs > 0) {
            curl_multi_poll(impl.multi, nullptr, 0, waitMs, nullptr);
        }
        int running = 0;
        curl_multi_perform(impl.multi, &running);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(impl.multi, &left)) {
            if (message->msg != CURLMSG_DONE) {
                continue;
            }
            Impl::Request* request = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &request);
            if (request != nullptr) {
                // The result code is passed by value, because the message does not outlive the
                // removal of its handle in complete().
                impl.complete(*request, message->data.result);
            }
        }
    }

    // Finished requests leave the map before any callback runs, so callbacks can start or cancel
    // requests without disturbing this loop. Requests they start wait for a later poll, even those
    // that fail at once.
    std::vector<std::unique_ptr<Impl::Request>> ready;
    for (auto it = impl.requests.begin(); it != impl.requests.end();) {
        if (it->second->finished) {
            ready.push_back(std::move(it->second));
            it = impl.requests.erase(it);
        } else {
            ++it;
        }
    }
    if (ready.empty()) {
        return 0;
    }

    std::size_t delivered = 0;
    const std::weak_ptr<char> clientAlive = impl.alive;
    impl.delivering = &ready;
    for (auto& request : ready) {
        // The owner is checked again because an earlier callback in this round may have destroyed
        // it.
        if (request->cancelled || request->ownerGone() || !request->onDone) {
            continue;
        }
        request->onDone(request->result);
        ++delivered;
        if (clientAlive.expired()) {
            // `impl` is dangling here, so `delivering` must not be reset; the list is local and
            // frees its requests by itself.
            return delivered;  // a callback destroyed the client
        }
    }
    impl.delivering = nullptr;
    return delivered;
}

// Counts requests that failed at once until a poll collects them, but not those whose callbacks
// are being delivered.
std::size_t HttpClient::pendingCount() const {
    return impl_->requests.size();
}

// Includes a block that was refused for exceeding the size limit, since onBody() counts it before
// that check.
std::size_t HttpClient::lastPollBytes() const {
    return impl_->pollBytes;
}

void HttpClient::attach(Runtime& runtime) {
    // Cancels the earlier registration first, so attaching twice does not poll twice per frame.
    frameScope_.cancelAll();
    runtime.addFrameListener(frameScope_, [this](const FrameEvent&) { poll(); });
}

void HttpClient::detach() {
    frameScope_.cancelAll();
}

}  // namespace platform
