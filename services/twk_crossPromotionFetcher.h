#pragma once
// twk_crossPromotionFetcher: fetches the remote cross-promotion document and hands on only one
// that passed every check.
//
// A reply is refused, with a log line, when it failed (transport, a status outside 2xx, an
// empty body, no answer within timeoutMs), is larger than maxBytes, nests deeper than maxDepth
// (after the host's analytics comment is stripped), is not JSON, or fails
// twk_crossPromotionDescriptors::check. The fetch runs under the fetcher's own scope: starting
// again drops the one under way, and nothing is delivered after the fetcher is gone.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/http.h"
#include "platform/scope.h"
#include "platform/timers.h"

namespace services {

struct twk_crossPromotionFetcherOptions {
    // Required.
    platform::HttpClient* http = nullptr;
    // Bounds the fetch's time. None: only the HTTP client's own transfer timeout does.
    platform::Timers* timers = nullptr;
    std::string url = "";
    // The app whose record is checked.
    std::string appId = "";
    std::size_t maxBytes = 1u << 20;
    std::size_t maxDepth = 16;
    double timeoutMs = 20'000;
    // Called with a checked document, between frames (required).
    std::function<void(nlohmann::json)> onDocument = nullptr;
};

class twk_crossPromotionFetcher {
  public:
    explicit twk_crossPromotionFetcher(twk_crossPromotionFetcherOptions options);
    twk_crossPromotionFetcher(const twk_crossPromotionFetcher&) = delete;
    twk_crossPromotionFetcher& operator=(const twk_crossPromotionFetcher&) = delete;

    // Starts a fetch; one already under way is dropped. False (with a log line) without a url.
    bool start();
    // Drops the fetch under way; may be called more than once.
    void cancel();

  private:
    void onReply(const platform::HttpResult& result);

    twk_crossPromotionFetcherOptions options_;
    std::unique_ptr<platform::Scope> fetch_;
    platform::TimerHandle timer_{};
    platform::HttpRequestId id_{};
};

}  // namespace services
