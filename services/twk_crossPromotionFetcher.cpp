/*
 * Downloads the remote document under a time limit and passes it to onDocument once it has
 * survived every test. start opens a scope that holds both the request and its timer, so replacing
 * or resetting that scope drops the two together. onReply then works from the cheapest test to the
 * dearest: transport, size, depth, JSON, content. A refusal is logged and ends there; the handler
 * is not told and no retry follows.
 */
#include "services/twk_crossPromotionFetcher.h"

#include <stdexcept>
#include <utility>

#include "lib/tarnwickLib.h"
#include "lib/twk_tableSerializer.h"
#include "services/twk_crossPromotionDescriptors.h"

namespace services {

namespace {

constexpr const char* kFile = "twk_crossPromotionController";
constexpr const char* kMethod = "retrieveAndProcessRemoteDescriptors";

}  // namespace

twk_crossPromotionFetcher::twk_crossPromotionFetcher(twk_crossPromotionFetcherOptions options)
    : options_(std::move(options)) {
    // Timers may be absent, but both of these are used later without a test.
    if (!options_.http || !options_.onDocument) {
        throw std::invalid_argument(
            "twk_crossPromotionFetcher needs an HTTP client and a document handler");
    }
}

bool twk_crossPromotionFetcher::start() {
    if (options_.url.empty()) {
        tarnwickLib::printInfo("No cross promotion descriptors link; nothing is fetched", kFile,
                               kMethod);
        return false;
    }
    // A new scope drops the fetch (and its timer) under way.
    fetch_ = std::make_unique<platform::Scope>();
    // The callbacks capture `this`, so they may not outlive the fetcher. The scope it owns sees to
    // that, and copying is deleted for the same reason.
    id_ = options_.http->get(
        options_.url, [this](const platform::HttpResult& result) { onReply(result); },
        fetch_.get());
    if (options_.timers) {
        timer_ = options_.timers->after(*fetch_, options_.timeoutMs, [this] {
            // The failure is logged only when cancel() reports that it stopped something, so a
            // request already finished adds no false error.
            if (options_.http->cancel(id_)) {
                tarnwickLib::printError("Network error!", kFile, kMethod);
                tarnwickLib::printInfo("No reply within " + std::to_string(options_.timeoutMs) +
                                           " ms from " + options_.url,
                                       kFile, kMethod);
            }
        });
    }
    return true;
}

void twk_crossPromotionFetcher::cancel() {
    // Resetting an empty pointer does nothing, which makes repeated calls harmless.
    fetch_.reset();
}

void twk_crossPromotionFetcher::onReply(const platform::HttpResult& result) {
    // Comes before the early returns below, so a refused reply also stops the timer.
    if (options_.timers) {
        options_.timers->cancel(timer_);
    }
    if (result.isError || result.body.empty()) {
        tarnwickLib::printError("Network error!", kFile, kMethod);
        tarnwickLib::printInfo(
            result.url + ": " + (result.isError ? result.errorText : "empty reply"), kFile,
            kMethod);
        return;
    }
    // Applies to the body as received, so a host's comment counts towards the limit.
    if (result.body.size() > options_.maxBytes) {
        tarnwickLib::printError(
            "Remote cross promotion descriptors refused: " + std::to_string(result.body.size()) +
                " bytes, more than " + std::to_string(options_.maxBytes),
            kFile, kMethod);
        return;
    }
    // Must come before the parse: text after the closing brace would make the JSON invalid.
    const std::string text = twk_crossPromotionDescriptors::stripHostAnalytics(result.body);
    if (twk_tableSerializer::nestedDeeperThan(text, options_.maxDepth)) {
        tarnwickLib::printError("Remote cross promotion descriptors refused: nested deeper than " +
                                    std::to_string(options_.maxDepth) + " levels",
                                kFile, kMethod);
        return;
    }
    // Exceptions are off, so bad input gives a discarded value, tested next.
    nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
    if (document.is_discarded()) {
        tarnwickLib::printError("Decoding json response failed! Aborting.", kFile, kMethod);
        return;
    }
    // Passing true demands http or https image links, as loadStored does, so a document accepted
    // here passes the same content rules when read back.
    if (std::string why = twk_crossPromotionDescriptors::check(document, options_.appId, true);
        !why.empty()) {
        tarnwickLib::printError("Remote cross promotion descriptors refused: " + why, kFile,
                                kMethod);
        return;
    }
    // The document may still lack a record for this app, since check() allows that; the handler
    // has to ask appOf before using one.
    options_.onDocument(std::move(document));
}

}  // namespace services
