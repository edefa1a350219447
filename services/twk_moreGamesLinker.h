#pragma once
// twk_moreGamesLinker: opens the store's list of every app of the maker, in the store app where
// the store has a link scheme of its own (google, amazon), else on the store's web site (iOS,
// nook, windowsPhone). The link is built once, from the publisher link ids and store hosts of
// the build configuration; the ids come encoded as each store wants them and are appended
// unchanged. Other stores, and a store whose id or host the build left empty, have no link.
#include <optional>
#include <string>

#include "platform/native.h"
#include "res/globals.h"

namespace services {

class twk_moreGamesLinker {
  public:
    struct Options {
        // Required for open(): the system's link opener.
        platform::LinkOpener* links = nullptr;
        // Required: moreFromPublisherLinkIds and moreFromPublisherStoreHosts of the
        // configuration. A linker built without them throws std::invalid_argument.
        std::optional<res::PublisherLinkIds> linkIds = std::nullopt;
        std::optional<res::PublisherStoreHosts> storeHosts = std::nullopt;
    };

    twk_moreGamesLinker(std::string appStoreId, Options options);

    // The link of a store; none for a store without one.
    static std::optional<std::string> linkFor(const std::string& appStoreId,
                                              const res::PublisherLinkIds& linkIds,
                                              const res::PublisherStoreHosts& storeHosts);

    // Logs "Opening url: " with the link and asks the system to open it. Without a link it does
    // nothing. True when the system opened the link.
    bool open();

    const std::string& appStoreId() const { return appStoreId_; }
    const std::optional<std::string>& url() const { return url_; }

  private:
    std::string appStoreId_;
    Options options_;
    std::optional<std::string> url_;
};

}  // namespace services
