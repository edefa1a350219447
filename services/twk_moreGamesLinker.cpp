/*
 * Builds a publisher link from a store name and the configured ids and hosts, keeps it, and later
 * hands it to the system's link opener. The constructor checks the configuration, calls linkFor
 * once and stores the result in url_; open() works from that stored value and never rebuilds it.
 * Missing configuration throws, while a store without a link merely leaves url_ empty and makes
 * open() return false.
 */
#include "services/twk_moreGamesLinker.h"

#include <stdexcept>
#include <utility>

#include "lib/tarnwickLib.h"

namespace services {

namespace {
constexpr const char* kFile = "twk_moreGamesLinker";

// Checks both halves before joining, so a missing id gives no link instead of one that ends in its
// bare prefix.
std::optional<std::string> join(const std::string& prefix, const std::string& linkId) {
    if (prefix.empty() || linkId.empty()) {
        return std::nullopt;
    }
    return prefix + linkId;
}
}  // namespace

std::optional<std::string> twk_moreGamesLinker::linkFor(const std::string& appStoreId,
                                                        const res::PublisherLinkIds& ids,
                                                        const res::PublisherStoreHosts& hosts) {
    std::optional<std::string> link;
    if (appStoreId == "iOS") {
        // The host is tested before the slash is added, because "/" alone would pass the empty
        // check in join. Host "h" with id "7" gives "h/7".
        link = hosts.iOS.empty() ? std::nullopt : join(hosts.iOS + "/", ids.iOS);
    } else if (appStoreId == "google") {
        link = join("market://search?q=pub:", ids.google);
    } else if (appStoreId == "amazon") {
        link = join("amzn://apps/android?s=", ids.amazon);
    } else if (appStoreId == "nook") {
        link = hosts.nook.empty() ? std::nullopt : join(hosts.nook + "/", ids.nook);
    } else if (appStoreId == "windowsPhone") {
        link = hosts.windowsPhone.empty()
                   ? std::nullopt
                   : join(hosts.windowsPhone + "/en-US/store/publishers?publisherId=",
                          ids.windowsPhone);
    } else {
        return std::nullopt;
    }
    // Reached by the five known stores; an unknown one has already returned without an error line.
    if (!link) {
        tarnwickLib::printError("The build gives no publisher link for store " + appStoreId, kFile,
                                "new()");
    }
    return link;
}

twk_moreGamesLinker::twk_moreGamesLinker(std::string appStoreId, Options options)
    : appStoreId_(std::move(appStoreId)), options_(std::move(options)) {
    // Must come before the linkFor call, which dereferences both optionals.
    if (!options_.linkIds || !options_.storeHosts) {
        throw std::invalid_argument("twk_moreGamesLinker needs the publisher link ids and hosts");
    }
    url_ = linkFor(appStoreId_, *options_.linkIds, *options_.storeHosts);
}

bool twk_moreGamesLinker::open() {
    if (!url_) {
        return false;
    }
    tarnwickLib::printInfo("Opening url: " + *url_, kFile, "open()");
    if (options_.links == nullptr) {
        tarnwickLib::printError("No link opener", kFile, "open()");
        return false;
    }
    if (!options_.links->openUrl(*url_)) {
        tarnwickLib::printError("Could not open " + *url_, kFile, "open()");
        return false;
    }
    return true;
}

}  // namespace services
