#pragma once
// Services of the host system: alerts, links, the mail composer, leaving the app, the platform's
// name, and the share sheet, social posting popup and store rating popup.
//
// Each service is a small interface. makeDesktopNativeServices() gives the SDL2 desktop versions
// (tests have recording versions of their own). Code that uses the services takes a
// NativeServices& and never knows which it has.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/scope.h"

namespace platform {

class Runtime;

// The callback, called only while the scope (when given) has not ended; empty stays empty.
template <typename Arg>
std::function<void(Arg)> guarded(std::function<void(Arg)> callback, const Scope* scope) {
    if (!callback || scope == nullptr) {
        return callback;
    }
    return [token = scope->token(), callback = std::move(callback)](Arg value) {
        if (!token.expired()) {
            callback(value);
        }
    };
}

// --- Alerts ---------------------------------------------------------------------------------

struct AlertRequest {
    std::string title;
    std::string message;
    std::vector<std::string> buttons;  // shown in this order; an empty list shows one "OK"
    int cancelButton = 0;              // answered when the alert is dismissed or cannot be shown
};

class Alerts {
  public:
    virtual ~Alerts() = default;
    // Shows the alert; onButton receives the index of the chosen button. On the desktop the
    // message box is modal, so onButton runs before showAlert returns; other implementations may
    // call it later. Callers must not assume either. With a scope, an answer that comes after the
    // scope ended is dropped.
    void showAlert(const AlertRequest& request, std::function<void(int)> onButton,
                   const Scope* scope = nullptr) {
        show(request, guarded(std::move(onButton), scope));
    }

  protected:
    virtual void show(const AlertRequest& request, std::function<void(int)> onButton) = 0;
};

// --- Links, mail, exit, platform name -------------------------------------------------------

class LinkOpener {
  public:
    virtual ~LinkOpener() = default;
    // Asks the system to open the link; false when it could not. On the desktop true means the
    // player is given the link: the browser opens it, or, where none does, a notice shows it.
    virtual bool openUrl(const std::string& url) = 0;
};

struct MailMessage {
    std::string to;
    std::string subject;
    std::string body;
};

// mailto: link for the message. Subject and body are percent-encoded as UTF-8 (every byte other
// than A-Z a-z 0-9 - . _ ~; a space is %20), line breaks of any style become %0D%0A, empty
// fields are left out. The address keeps its '@'.
std::string mailtoUrl(const MailMessage& message);

class MailComposer {
  public:
    virtual ~MailComposer() = default;
    // Opens a composer with the message filled in; false when none could be opened. On the
    // desktop true means the player is given the address: the mail program opens, or, where
    // none does, a notice shows it.
    virtual bool compose(const MailMessage& message) = 0;
};

class AppExit {
  public:
    virtual ~AppExit() = default;
    virtual void requestExit() = 0;
};

// The platform's name from SDL_GetPlatform()'s text: "Mac OS X" is given as "macOS", a missing
// text as "Unknown"; every other name ("Linux", "Windows", "Android", "iOS", ...) unchanged.
std::string desktopPlatformName(const char* sdlPlatform);

// What a desktop opens for a link: http, https and mailto links as they are; a store's app link
// as its web store page (market://details and market://search as the Google Play pages,
// amzn://apps/android as Amazon's, itms:// and itms-apps:// as https, samsungapps://ProductDetail/
// as the Galaxy Store page); nothing for any other scheme, which no desktop can open.
std::optional<std::string> desktopLinkFor(const std::string& url);

// What the desktop hands to its link opener: the link itself when it is an https link with a
// host, or a mailto link with one address, and is made only of letters, digits and the
// characters - . _ ~ : / ? # @ & = + % , (at most 2,048 of them); nothing otherwise. No other
// scheme is ever launched, and nothing that a program could read as an option or a second word.
std::optional<std::string> launchableLink(const std::string& link);

class PlatformInfo {
  public:
    virtual ~PlatformInfo() = default;
    // "Android" on Android; otherwise the system's own name, e.g. "Linux", "Windows".
    virtual std::string platformName() const = 0;
};

// --- Sharing and rating ---------------------------------------------------------------------

struct ShareItem {
    enum class Kind { Image, Text, Url };
    Kind kind = Kind::Text;
    std::string value;  // an image's file path, the text, or the link
};

class ShareSheet {
  public:
    virtual ~ShareSheet() = default;
    virtual bool isAvailable() const = 0;
    // Shows the system share sheet with the items in order; false when it is not available.
    virtual bool show(const std::vector<ShareItem>& items) = 0;
};

struct SocialPost {
    std::string service;  // e.g. "twitter", "facebook"
    std::string message;
    std::vector<std::string> imagePaths;
    std::vector<std::string> urls;
};

class SocialPopup {
  public:
    virtual ~SocialPopup() = default;
    virtual bool isAvailable(const std::string& service) const = 0;
    // Shows the posting popup; onResult (optional) learns whether the post was sent. False when
    // the popup is not available, and then onResult is not called. With a scope, a result that
    // comes after the scope ended is dropped.
    bool show(const SocialPost& post, std::function<void(bool sent)> onResult,
              const Scope* scope = nullptr) {
        return showPopup(post, guarded(std::move(onResult), scope));
    }

  protected:
    virtual bool showPopup(const SocialPost& post, std::function<void(bool sent)> onResult) = 0;
};

class StoreRatingPopup {
  public:
    virtual ~StoreRatingPopup() = default;
    virtual bool isAvailable() const = 0;
    // Shows the store's own rating popup; false when it is not available.
    virtual bool show() = 0;
};

// --- The bundle -----------------------------------------------------------------------------

struct NativeServices {
    std::unique_ptr<Alerts> alerts;
    std::unique_ptr<LinkOpener> links;
    std::unique_ptr<MailComposer> mail;
    std::unique_ptr<AppExit> exit;
    std::unique_ptr<PlatformInfo> platform;
    std::unique_ptr<ShareSheet> share;
    std::unique_ptr<SocialPopup> social;
    std::unique_ptr<StoreRatingPopup> rating;
};

struct DesktopNativeOptions {
    // Headless runs never block on a message box or launch a browser: alerts answer their cancel
    // button at once and links report failure. Default: headless when SDL's video driver is
    // "dummy" or "offscreen" (running, or asked for through SDL_VIDEODRIVER).
    std::optional<bool> headless;
    // Called by requestExit() after the runtime was asked to quit.
    std::function<void()> onExit;
    // Where a shared picture's copy goes. None: the user's pictures folder (XDG_PICTURES_DIR,
    // else the user-dirs.dirs entry, else ~/Pictures when it exists), else `documentsDirectory`.
    std::optional<std::filesystem::path> picturesDirectory = std::nullopt;
    // The fallback folder for shared pictures (the app's documents folder).
    std::filesystem::path documentsDirectory = {};
    // Alerts drawn in the game, in this runtime's top layer, once the bitmap font `alertFontId`
    // is registered: a card with the title, the message and "OK" over the dimmed window, closed
    // (its first button) by a click or a key, or by itself after `alertShownMs`. Without them
    // (or before the font is there) alerts are the system's message boxes, which need a dialog
    // program that a desktop may lack.
    Runtime* runtime = nullptr;
    std::string alertFontId = "defaultNormal_medium";
    double alertShownMs = 6000;
    // Links and mail: the program that opens a link (found on PATH unless a path is given) and
    // its first arguments; the link is passed as one more argument, with no shell between.
    std::vector<std::string> linkOpener = {"xdg-open"};
    // Whether links are launched at all. Default: not in headless runs, which never start a
    // browser.
    std::optional<bool> launchLinks = std::nullopt;
    // How long (runtime time) the opener may run before it counts as showing the link: a browser
    // started in the foreground keeps its opener running. An opener that ends sooner with a
    // failure, or one that cannot be started, or a link that is not launched, brings the notice:
    // an alert with the link (a mail link: its address) that is also put on the clipboard.
    double linkOpenerWaitMs = 5000;
};

// The desktop's stand-in for the social posting popup: the first picture is copied into the
// pictures folder under its own name, or with "-2", "-3", ... before the extension when that
// name is taken (an earlier copy is never overwritten); the message and the links go to the
// clipboard; an alert says where the picture is, or that it could not be saved. The post counts
// as sent (the result) only when the copy was written. The user's pictures folder as the options
// above find it:
std::filesystem::path desktopPicturesDirectory(const DesktopNativeOptions& options);
// The first free name for `fileName` in `folder`.
std::filesystem::path freePicturePath(const std::filesystem::path& folder,
                                      const std::string& fileName);

NativeServices makeDesktopNativeServices(DesktopNativeOptions options = {});

}  // namespace platform
