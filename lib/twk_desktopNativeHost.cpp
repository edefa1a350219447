/*
 * Turns each host request into one handler, registered on the application-wide events under
 * scope_, and answers it with the JSON value the handler returns. Directory requests pass through
 * resolve(), which maps baseDirId with directoryOf() and asks the files service for a full path
 * before the disk is touched. Ad requests work on flags the handlers share: preloading sets one,
 * and a start consumes it and reports the outcome through emitAdEvent().
 */
#include "lib/twk_desktopNativeHost.h"

#include "lib/tarnwickLib.h"

namespace lib {

namespace names = twk_nativeHostEventNames;
using nlohmann::json;

namespace {

constexpr const char* kFile = "twk_desktopNativeHost";

// A missing key, a value that is not a string and a payload that is not an object give the same
// empty string, so callers test for one case.
std::string textField(const json& payload, const char* key) {
    if (!payload.is_object()) {
        return {};
    }
    const auto it = payload.find(key);
    return it != payload.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

// The match is exact. An empty id, which is what textField() gives for a missing baseDirId,
// matches nothing and yields nullopt.
std::optional<platform::Directory> twk_desktopNativeHost::directoryOf(const std::string& id) {
    if (id == twk_baseDirIds::documents) {
        return platform::Directory::Documents;
    }
    if (id == twk_baseDirIds::caches) {
        return platform::Directory::Caches;
    }
    if (id == twk_baseDirIds::temporary) {
        return platform::Directory::Temporary;
    }
    return std::nullopt;
}

twk_desktopNativeHost::twk_desktopNativeHost(twk_desktopNativeHostOptions options)
    : options_(std::move(options)) {
    // Without events the host still exists, but no handler is registered, so its flags keep their
    // initial values.
    if (options_.events == nullptr) {
        tarnwickLib::printError("No events to listen on", kFile, "new()");
        return;
    }
    // The handlers capture `this`, so they are registered under the host's own scope_ and must not
    // outlive it. Deleted copying keeps the captured pointer the right one.
    auto listen = [this](const char* name, std::function<json(const json&)> handler) {
        options_.events->addListener(scope_, name, std::move(handler));
    };
    listen(names::createDirectory, [this](const json& p) { return createDirectory(p); });
    listen(names::deleteDirectory, [this](const json& p) { return deleteDirectory(p); });
    listen(names::sendMail, [this](const json& p) { return sendMail(p); });
    listen(names::rateApp, [this](const json&) { return rateApp(); });
    listen(names::startBannerAds, [this](const json&) {
        bannerShown_ = true;
        return json(true);
    });
    listen(names::stopBannerAds, [this](const json&) {
        bannerShown_ = false;
        return json(true);
    });
    // Preloading succeeds at once. Asking twice before a start still leaves one ad ready, since
    // this is a flag and not a count.
    listen(names::preloadInterstitialAd, [this](const json&) {
        interstitialPreloaded_ = true;
        return json(true);
    });
    listen(names::isInterstitialAdPreloaded,
           [this](const json&) { return json(interstitialPreloaded_); });
    listen(names::startInterstitialAd, [this](const json&) { return startInterstitialAd(); });
    // The preloaded flag is left alone, so an ad preloaded while another was showing can still be
    // started.
    listen(names::stopInterstitialAd, [this](const json&) {
        interstitialShown_ = false;
        return json(true);
    });
    listen(names::getBannerAdHeight,
           [this](const json&) { return json(options_.bannerAdHeightInPixels); });
}

std::filesystem::path twk_desktopNativeHost::resolve(const json& payload,
                                                     const std::string& name) const {
    const std::string id = textField(payload, "baseDirId");
    const std::optional<platform::Directory> dir = directoryOf(id);
    // The null check here also serves the callers: a path that is not empty proves options_.files
    // is set, so they use it unchecked.
    if (!dir || options_.files == nullptr) {
        tarnwickLib::printError("No directory for baseDirId '" + id + "'", kFile, "resolve()");
        return {};
    }
    return options_.files->pathFor(name, *dir);
}

json twk_desktopNativeHost::createDirectory(const json& payload) {
    const std::string parent = textField(payload, "parentPath");
    const std::string leaf = textField(payload, "newDirectory");
    if (leaf.empty()) {
        return false;
    }
    // With parentPath "a" and newDirectory "b" the name is "a/b"; without a parentPath it is just
    // "b".
    const std::filesystem::path path =
        resolve(payload, parent.empty() ? leaf : parent + "/" + leaf);
    return !path.empty() && options_.files->createDirectoryAt(path);
}

json twk_desktopNativeHost::deleteDirectory(const json& payload) {
    const std::string name = textField(payload, "directory");
    const std::filesystem::path path = resolve(payload, name);
    // An empty name is refused whatever path resolve() gave for it, so a request without
    // "directory" removes nothing.
    if (path.empty() || name.empty()) {
        return false;
    }
    // contains() must come first, because operator[] on a const object requires the key to exist.
    // Only the JSON boolean true counts; the string "true" selects the removal of an empty
    // directory.
    const bool contentsOnly =
        payload.contains("deleteContentsOnly") && payload["deleteContentsOnly"] == true;
    return contentsOnly ? options_.files->removeFilesInAt(path)
                        : options_.files->removeEmptyDirectoryAt(path);
}

json twk_desktopNativeHost::sendMail(const json& payload) {
    // When native is set it decides alone: a null composer there fails the request and does not
    // fall back to options_.mail.
    platform::MailComposer* mail = options_.native ? options_.native->mail.get() : options_.mail;
    if (mail == nullptr) {
        tarnwickLib::printError("No mail composer", kFile, "sendMail()");
        return false;
    }
    return mail->compose({.to = textField(payload, "to"),
                          .subject = textField(payload, "subject"),
                          .body = textField(payload, "body")});
}

json twk_desktopNativeHost::rateApp() {
    platform::LinkOpener* links = options_.native ? options_.native->links.get() : options_.links;
    if (links == nullptr || !options_.rateAppUrl) {
        tarnwickLib::printInfo("No store to rate the app in on the desktop", kFile, "rateApp()");
        return false;
    }
    return links->openUrl(*options_.rateAppUrl);
}

// Each start uses up one preload. Preload, start, start answers true for the first start, then
// false with a "failed" event for the second.
json twk_desktopNativeHost::startInterstitialAd() {
    if (!interstitialPreloaded_) {
        emitAdEvent(true, "failed", "No interstitial has been preloaded");
        return false;
    }
    // Both flags change before the event goes out, because without defer the listeners run inside
    // emitAdEvent() and may query the host.
    interstitialPreloaded_ = false;
    interstitialShown_ = true;
    emitAdEvent(false, "shown", "Stand-in interstitial shown");
    return true;
}

void twk_desktopNativeHost::emitAdEvent(bool isError, const std::string& phase,
                                        const std::string& response) {
    platform::Events* events = options_.events;
    const json payload = {{"isError", isError}, {"phase", phase}, {"response", response}};
    // The event may be delivered after the host is gone; it carries only its payload and the
    // events object, which outlives every host.
    auto deliver = [events, payload] { events->dispatch(names::interstitialAdListener, payload); };
    // Without defer the listeners hear the event before the request that caused it has returned
    // its answer.
    if (options_.defer) {
        options_.defer(deliver);
    } else {
        deliver();
    }
}

}  // namespace lib
