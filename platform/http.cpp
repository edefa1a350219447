#include "platform/http.h"

#include <curl/curl.h>

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <set>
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

constexpr int kMaxRedirects = 5;
// How long a host name's addresses are used before it is looked up again.
constexpr double kNameKeepMs = 60'000;

double steadyNowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// The host and port of an http or https link; nothing for other links (file: links have no host
// to look up) and for those libcurl's parser refuses (libcurl fails them itself).
struct WebHost {
    std::string host;  // as libcurl writes it: an IPv6 address in brackets
    long port = 0;
};

std::optional<WebHost> webHostOf(const std::string& url) {
    CURLU* parsed = curl_url();
    if (parsed == nullptr) {
        return std::nullopt;
    }
    std::optional<WebHost> out;
    char* scheme = nullptr;
    char* host = nullptr;
    char* port = nullptr;
    if (curl_url_set(parsed, CURLUPART_URL, url.c_str(), CURLU_GUESS_SCHEME) == CURLUE_OK &&
        curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
        curl_url_get(parsed, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
        curl_url_get(parsed, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK &&
        startsWithWebScheme(std::string(scheme) + "://")) {
        out = WebHost{host, std::strtol(port, nullptr, 10)};
    }
    curl_free(scheme);
    curl_free(host);
    curl_free(port);
    curl_url_cleanup(parsed);
    return out;
}

// A host that is an address already, which libcurl takes without any lookup.
bool isNumericHost(const std::string& host) {
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
        return true;
    }
    unsigned char bytes[sizeof(in6_addr)];
    return ::inet_pton(AF_INET, host.c_str(), bytes) == 1;
}

// One CURLOPT_RESOLVE entry: "HOST:PORT:ADDRESS,ADDRESS", IPv6 addresses in brackets.
std::string resolveEntry(const WebHost& where, const std::vector<std::string>& addresses) {
    std::string entry = where.host + ":" + std::to_string(where.port) + ":";
    for (std::size_t i = 0; i < addresses.size(); ++i) {
        const std::string& a = addresses[i];
        entry += (i == 0 ? "" : ",") + (a.find(':') != std::string::npos ? "[" + a + "]" : a);
    }
    return entry;
}

// libcurl's global setup is process-wide, so the flag makes several clients share a single call.
void initCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

struct HttpClient::Impl {
    struct Request {
        std::uint64_t id = 0;
        CURL* easy = nullptr;
        curl_slist* resolveList = nullptr;  // the addresses handed to libcurl for this transfer
        std::string url;                    // the link of this hop (a redirect's target)
        std::optional<WebHost> waitingFor;  // the host whose addresses are awaited
        double startedMs = 0;               // when the request started
        double hopStartedMs = 0;            // when this hop started
        int redirects = 0;
        bool isDownload = false;
        fs::path target;
        fs::path temp;
        std::FILE* file = nullptr;
        std::size_t received = 0;
        std::size_t limit = 0;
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

    struct KnownName {
        std::vector<std::string> addresses;
        double atMs = 0;
    };

    Options options;
    std::unique_ptr<NameResolver> resolver;
    std::map<std::string, KnownName> names;  // the addresses of names looked up
    std::set<std::string> awaiting;          // names asked for and not answered yet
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

    double now() const { return options.nowMs ? options.nowMs() : steadyNowMs(); }

    HttpRequestId start(std::unique_ptr<Request> request, const std::string& url,
                        HttpCallback onDone, const Scope* scope) {
        request->id = nextId++;
        request->url = url;
        request->result.url = url;
        request->onDone = std::move(onDone);
        request->owner = tokenOf(scope);
        request->limit = request->isDownload ? options.maxDownloadBytes : options.maxBodyBytes;
        request->pollBytes = &pollBytes;
        request->pollBudget = options.pollByteBudget;
        request->startedMs = now();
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
                r.temp.replace_filename("." + r.target.filename().string() + ".part" +
                                        std::to_string(r.id));
                r.file = std::fopen(r.temp.c_str(), "wb");
                if (r.file == nullptr) {
                    r.temp.clear();
                    failAtOnce(r, "cannot write into " + r.target.parent_path().string());
                }
            }
        }
        if (!r.finished) {
            proceed(r);
        }
        return id;
    }

    // Starts the request's current hop: at once for a link whose host needs no lookup or whose
    // addresses are known, else once the resolver has answered (see takeNames()).
    void proceed(Request& r) {
        r.hopStartedMs = now();
        r.pausable = startsWithWebScheme(r.url);
        const std::optional<WebHost> where = webHostOf(r.url);
        if (!where || isNumericHost(where->host)) {
            transfer(r, nullptr);
            return;
        }
        if (const auto known = names.find(where->host); known != names.end()) {
            if (r.hopStartedMs - known->second.atMs < kNameKeepMs) {
                transfer(r, &*where, &known->second.addresses);
                return;
            }
            names.erase(known);
        }
        // A name asked for already is not asked again: its answer serves every request.
        if (awaiting.count(where->host) == 0) {
            if (resolver == nullptr || !resolver->lookup(where->host)) {
                failAtOnce(r, "cannot resolve " + where->host + ": too many names waiting");
                return;
            }
            awaiting.insert(where->host);
        }
        r.waitingFor = where;
    }

    // Takes the resolver's answers and starts, or fails, the requests that waited for them; a
    // request whose name took longer than the connect time limit fails.
    void takeNames() {
        if (resolver == nullptr) {
            return;
        }
        const double at = now();
        std::map<std::string, std::string> failed;
        for (auto& [name, answer] : resolver->takeAnswers()) {
            awaiting.erase(name);
            if (answer.addresses.empty()) {
                failed[name] = answer.errorText;
                names.erase(name);
            } else {
                names[name] = KnownName{std::move(answer.addresses), at};
            }
        }
        for (auto& [id, request] : requests) {
            Request& r = *request;
            if (!r.waitingFor || r.finished) {
                continue;
            }
            const WebHost where = *r.waitingFor;
            if (const auto known = names.find(where.host); known != names.end()) {
                r.waitingFor.reset();
                transfer(r, &where, &known->second.addresses);
            } else if (const auto why = failed.find(where.host); why != failed.end()) {
                r.waitingFor.reset();
                failAtOnce(r, "cannot resolve " + where.host + ": " + why->second);
            } else if (at - r.hopStartedMs >= static_cast<double>(options.connectTimeoutMs) ||
                       at - r.startedMs >= static_cast<double>(options.timeoutMs)) {
                r.waitingFor.reset();
                failAtOnce(r, "cannot resolve " + where.host + ": no answer within " +
                                  std::to_string(options.connectTimeoutMs) + " ms");
            }
        }
    }

    // Hands the hop to libcurl; with `where`, the host's addresses go with it, so libcurl looks
    // nothing up.
    void transfer(Request& r, const WebHost* where = nullptr,
                  const std::vector<std::string>* addresses = nullptr) {
        r.easy = curl_easy_init();
        if (r.easy == nullptr) {
            failAtOnce(r, "cannot create a transfer");
            return;
        }
        // The time limits count from the request's start, the time spent on redirects and on
        // looking names up included.
        const auto spent = static_cast<long>(now() - r.startedMs);
        const long total = std::max(1L, options.timeoutMs - spent);
        const long connect = std::clamp(
            options.connectTimeoutMs - static_cast<long>(now() - r.hopStartedMs), 1L, total);
        curl_easy_setopt(r.easy, CURLOPT_PRIVATE, &r);
        curl_easy_setopt(r.easy, CURLOPT_ERRORBUFFER, r.errorBuffer);
        curl_easy_setopt(r.easy, CURLOPT_NOSIGNAL, 1L);
        // Redirects are followed here (complete()), so that a new host is looked up as above.
        curl_easy_setopt(r.easy, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(r.easy, CURLOPT_PROTOCOLS_STR, options.protocols.c_str());
        curl_easy_setopt(r.easy, CURLOPT_CONNECTTIMEOUT_MS, connect);
        curl_easy_setopt(r.easy, CURLOPT_TIMEOUT_MS, total);
        curl_easy_setopt(r.easy, CURLOPT_USERAGENT, options.userAgent.c_str());
        // Replies are taken as sent: unpacking a compressed one inside a poll could expand a few
        // kilobytes into megabytes of work for one frame.
        curl_easy_setopt(r.easy, CURLOPT_HTTP_CONTENT_DECODING, 0L);
        curl_easy_setopt(r.easy, CURLOPT_BUFFERSIZE, static_cast<long>(kMaxReadBytes));
        curl_easy_setopt(r.easy, CURLOPT_WRITEFUNCTION, &Impl::onBody);
        curl_easy_setopt(r.easy, CURLOPT_WRITEDATA, &r);
        if (where != nullptr && addresses != nullptr) {
            r.resolveList = curl_slist_append(nullptr, resolveEntry(*where, *addresses).c_str());
            curl_easy_setopt(r.easy, CURLOPT_RESOLVE, r.resolveList);
        }
        const CURLcode urlCode = curl_easy_setopt(r.easy, CURLOPT_URL, r.url.c_str());
        if (urlCode != CURLE_OK) {
            releaseEasy(r);
            failAtOnce(r, curl_easy_strerror(urlCode));
            return;
        }
        const CURLMcode addCode = curl_multi_add_handle(multi, r.easy);
        if (addCode != CURLM_OK) {
            curl_easy_cleanup(r.easy);
            r.easy = nullptr;
            failAtOnce(r, curl_multi_strerror(addCode));
        }
    }

    void releaseEasy(Request& r) {
        if (r.easy != nullptr) {
            curl_multi_remove_handle(multi, r.easy);
            curl_easy_cleanup(r.easy);
            r.easy = nullptr;
        }
        if (r.resolveList != nullptr) {
            curl_slist_free_all(r.resolveList);
            r.resolveList = nullptr;
        }
    }

    // The link a finished hop redirects to, when it does: a 3xx reply with a location.
    static std::optional<std::string> redirectOf(Request& r, CURLcode code, long status) {
        if (code != CURLE_OK || status < 300 || status > 399) {
            return std::nullopt;
        }
        char* location = nullptr;
        if (curl_easy_getinfo(r.easy, CURLINFO_REDIRECT_URL, &location) != CURLE_OK ||
            location == nullptr) {
            return std::nullopt;
        }
        return std::string(location);
    }

    // Starts the hop to `next`, forgetting what the redirect's own reply brought.
    void redirect(Request& r, std::string next) {
        releaseEasy(r);
        ++r.redirects;
        r.url = std::move(next);
        r.received = 0;
        r.overLimit = false;
        r.paused = false;
        r.errorBuffer[0] = '\0';
        r.result.body.clear();
        if (r.isDownload) {
            r.file = std::freopen(r.temp.c_str(), "wb", r.file);
            if (r.file == nullptr) {
                failAtOnce(r, "cannot write into " + r.target.parent_path().string());
                return;
            }
        }
        proceed(r);
    }

    // Fills in the result of a transfer that libcurl reports as done, or follows its redirect.
    void complete(Request& r, CURLcode code) {
        long status = 0;
        curl_easy_getinfo(r.easy, CURLINFO_RESPONSE_CODE, &status);
        if (std::optional<std::string> next = redirectOf(r, code, status)) {
            r.result.status = status;
            if (!startsWithWebScheme(*next)) {
                releaseEasy(r);
                r.result.body.clear();
                failAtOnce(r, "redirected to a link that is neither http nor https");
                return;
            }
            if (r.redirects >= kMaxRedirects) {
                releaseEasy(r);
                r.result.body.clear();
                failAtOnce(r, "more than " + std::to_string(kMaxRedirects) + " redirects");
                return;
            }
            redirect(r, std::move(*next));
            return;
        }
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
            r.result.errorText = "HTTP status " + std::to_string(status);
        } else if (r.isDownload && r.received == 0) {
            r.result.isError = true;
            r.result.errorText = "empty reply";
        }
        if (r.isDownload) {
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
    impl_->resolver = std::make_unique<NameResolver>(NameResolver::Options{
        .resolve = impl_->options.resolveName ? impl_->options.resolveName : resolveWithSystem,
        .maxThreads = impl_->options.resolverThreads});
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

std::size_t HttpClient::poll(int waitMs) {
    Impl& impl = *impl_;
    if (impl.delivering != nullptr) {
        return 0;
    }
    // Requests whose owner is gone are dropped before any transfer work is done for them.
    for (auto it = impl.requests.begin(); it != impl.requests.end();) {
        auto next = std::next(it);
        if (it->second->ownerGone()) {
            impl.drop(it);
        }
        it = next;
    }

    impl.takeNames();

    impl.pollBytes = 0;
    if (impl.multi != nullptr && !impl.requests.empty()) {
        // Transfers paused by the last poll's budget go on; resuming may hand over the bytes
        // libcurl held for them at once.
        for (auto& [id, request] : impl.requests) {
            if (request->paused && request->easy != nullptr) {
                request->paused = false;
                const CURLcode code = curl_easy_pause(request->easy, CURLPAUSE_CONT);
                if (code != CURLE_OK) {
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
                impl.complete(*request, message->data.result);
            }
        }
    }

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
        if (request->cancelled || request->ownerGone() || !request->onDone) {
            continue;
        }
        request->onDone(request->result);
        ++delivered;
        if (clientAlive.expired()) {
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
