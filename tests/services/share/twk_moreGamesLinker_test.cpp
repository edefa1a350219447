/*
 * Checks how a store id, a table of publisher ids and a table of store hosts become one "more from
 * this publisher" link, and that opening it goes through the platform's link service. A store
 * without a complete link yields an empty optional, and open then returns false without calling
 * the service. The two fixture functions supply full tables, and single tests blank out or omit
 * parts of them.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/native.h"
#include "res/globals.h"
#include "services/twk_moreGamesLinker.h"
#include "tests/support/recordingNativeServices.h"

namespace {

using services::twk_moreGamesLinker;
using testsupport::NativeCallLog;

// Ids are stored in the form they take inside a link, so Name%20Here is already percent-encoded.
// The expected links contain them unchanged, which means the linker must not encode them a second
// time.
res::PublisherLinkIds linkIds() {
    res::PublisherLinkIds ids;
    ids.iOS = "maker";
    ids.google = "Name%20Here";
    ids.amazon = "com.maker.apps";
    ids.nook = "s/maker?store=book&keyword=maker";
    ids.samsung = "maker";
    ids.windowsPhone = "Name%2BHere";
    return ids;
}

// Only the stores whose links start with a configurable host appear here; the google and amazon
// links use the fixed market: and amzn: schemes.
res::PublisherStoreHosts storeHosts() {
    return {.iOS = "https://apple.example",
            .nook = "https://nook.example",
            .windowsPhone = "https://windows.example"};
}

TEST(MoreGamesLinker, OpensTheStoresLinkOrNothing) {
    struct Case {
        std::string store;
        std::optional<std::string> url;
    };
    // For windowsPhone the host, a fixed path and the id are joined into one link. samsung expects
    // nothing although linkIds gives it an id, so having an id is not enough to get a link.
    const std::vector<Case> cases = {
        {"iOS", "https://apple.example/maker"},
        {"google", "market://search?q=pub:Name%20Here"},
        {"amazon", "amzn://apps/android?s=com.maker.apps"},
        {"nook", "https://nook.example/s/maker?store=book&keyword=maker"},
        {"windowsPhone", "https://windows.example/en-US/store/publishers?publisherId=Name%2BHere"},
        {"androidOther", std::nullopt},
        {"samsung", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.store);
        testsupport::RecordingNativeServices native;
        twk_moreGamesLinker linker(c.store, {.links = native.services.links.get(),
                                             .linkIds = linkIds(),
                                             .storeHosts = storeHosts()});
        EXPECT_EQ(linker.url(), c.url);
        EXPECT_EQ(linker.open(), c.url.has_value());
        // The optional is dereferenced only when it holds a link; otherwise the service must not
        // have been touched.
        if (c.url) {
            EXPECT_EQ(native.calls(), (NativeCallLog{{"openUrl", {*c.url}}}));
        } else {
            EXPECT_TRUE(native.calls().empty());
        }
    }
}

TEST(MoreGamesLinker, MissingIdOrHostGivesNoLinkInsteadOfABrokenOne) {
    // google loses its id, while iOS and windowsPhone keep theirs and lose their hosts. Either gap
    // must suppress the whole link, since a bare prefix or a path without a host would still look
    // like something to open.
    res::PublisherLinkIds ids = linkIds();
    ids.google = "";
    res::PublisherStoreHosts hosts = storeHosts();
    hosts.iOS = "";
    hosts.windowsPhone = "";
    for (const char* store : {"google", "iOS", "windowsPhone"}) {
        SCOPED_TRACE(store);
        testsupport::RecordingNativeServices native;
        twk_moreGamesLinker linker(
            store, {.links = native.services.links.get(), .linkIds = ids, .storeHosts = hosts});
        EXPECT_EQ(linker.url(), std::nullopt);
        EXPECT_FALSE(linker.open());
        EXPECT_TRUE(native.calls().empty());
    }
}

TEST(MoreGamesLinker, ReportsALinkTheSystemCouldNotOpen) {
    testsupport::RecordingNativeServices native;
    // Makes the link service refuse. The call is still recorded, so the test can separate a link
    // that was tried and failed from one that was never built.
    native.links.result = false;
    twk_moreGamesLinker linker(
        "amazon",
        {.links = native.services.links.get(), .linkIds = linkIds(), .storeHosts = storeHosts()});
    EXPECT_FALSE(linker.open());
    EXPECT_EQ(native.calls(),
              (NativeCallLog{{"openUrl", {"amzn://apps/android?s=com.maker.apps"}}}));
}

TEST(MoreGamesLinker, ALinkerWithoutTheLinkIdsOrHostsIsNotBuilt) {
    // Each call leaves out one table. An omitted table is rejected at construction, unlike a table
    // with an empty entry, which is accepted and gives no link.
    EXPECT_THROW(twk_moreGamesLinker("google", {.storeHosts = storeHosts()}),
                 std::invalid_argument);
    EXPECT_THROW(twk_moreGamesLinker("google", {.linkIds = linkIds()}), std::invalid_argument);
}

TEST(MoreGamesLinker, ReadsIdsAndHostsFromTheBuildConfiguration) {
    const res::Globals globals = res::makeGlobals({.selectedAppStoreId = "windowsPhone"});
    // Both values must be filled in before the comparison below means anything, because an empty
    // id or host would make linkFor return no link.
    ASSERT_FALSE(globals.moreFromPublisherLinkIds.windowsPhone.empty());
    ASSERT_FALSE(globals.moreFromPublisherStoreHosts.windowsPhone.empty());
    EXPECT_EQ(
        twk_moreGamesLinker::linkFor("windowsPhone", globals.moreFromPublisherLinkIds,
                                     globals.moreFromPublisherStoreHosts),
        globals.moreFromPublisherStoreHosts.windowsPhone +
            "/en-US/store/publishers?publisherId=" + globals.moreFromPublisherLinkIds.windowsPhone);
}

}  // namespace
