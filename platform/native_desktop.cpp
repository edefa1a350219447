// Desktop (SDL2) versions of the native services.
#include <SDL.h>

#include <cstring>
#include <utility>

#include "platform/native.h"

namespace platform {
namespace {

bool isHeadlessDriver(const char* driver) {
    return driver != nullptr && (std::strcmp(driver, "dummy") == 0 ||
                                 std::strcmp(driver, "offscreen") == 0);
}

class HeadlessFlag {
public:
    explicit HeadlessFlag(std::optional<bool> forced) : forced_(forced) {}
    bool operator()() const {
        if (forced_) {
            return *forced_;
        }
        if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
            return isHeadlessDriver(SDL_GetCurrentVideoDriver());
        }
        return isHeadlessDriver(SDL_getenv("SDL_VIDEODRIVER"));
    }

private:
    std::optional<bool> forced_;
};

class DesktopAlerts : public Alerts {
public:
    explicit DesktopAlerts(HeadlessFlag headless) : headless_(headless) {}

    void showAlert(const AlertRequest& request, std::function<void(int)> onButton) override {
        std::vector<std::string> labels = request.buttons;
        if (labels.empty()) {
            labels.push_back("OK");
        }
        const int count = static_cast<int>(labels.size());
        const int cancel = (request.cancelButton >= 0 && request.cancelButton < count)
                               ? request.cancelButton
                               : 0;
        int chosen = cancel;
        if (headless_()) {
            SDL_Log("native: alert \"%s\" answered \"%s\" (headless)", request.title.c_str(),
                    labels[static_cast<std::size_t>(cancel)].c_str());
        } else {
            std::vector<SDL_MessageBoxButtonData> buttons(labels.size());
            for (int i = 0; i < count; ++i) {
                Uint32 flags = 0;
                if (i == 0) {
                    flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
                }
                if (i == cancel) {
                    flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
                }
                buttons[static_cast<std::size_t>(i)] = {flags, i,
                                                        labels[static_cast<std::size_t>(i)].c_str()};
            }
            const SDL_MessageBoxData data{SDL_MESSAGEBOX_INFORMATION,
                                          nullptr,
                                          request.title.c_str(),
                                          request.message.c_str(),
                                          count,
                                          buttons.data(),
                                          nullptr};
            int pressed = -1;
            if (SDL_ShowMessageBox(&data, &pressed) != 0) {
                SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "native: cannot show alert \"%s\": %s",
                             request.title.c_str(), SDL_GetError());
            } else if (pressed >= 0 && pressed < count) {
                chosen = pressed;
            }
        }
        if (onButton) {
            onButton(chosen);
        }
    }

private:
    HeadlessFlag headless_;
};

class DesktopLinkOpener : public LinkOpener {
public:
    explicit DesktopLinkOpener(HeadlessFlag headless) : headless_(headless) {}

    bool openUrl(const std::string& url) override {
        if (url.empty()) {
            SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "native: openUrl with an empty link");
            return false;
        }
        if (headless_()) {
            SDL_Log("native: not opening %s (headless)", url.c_str());
            return false;
        }
        if (SDL_OpenURL(url.c_str()) != 0) {
            SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "native: cannot open %s: %s", url.c_str(),
                         SDL_GetError());
            return false;
        }
        return true;
    }

private:
    HeadlessFlag headless_;
};

// The desktop has no composer of its own: the mail program registered for mailto: links is it.
class DesktopMailComposer : public MailComposer {
public:
    explicit DesktopMailComposer(HeadlessFlag headless) : links_(headless) {}
    bool compose(const MailMessage& message) override { return links_.openUrl(mailtoUrl(message)); }

private:
    DesktopLinkOpener links_;
};

class DesktopAppExit : public AppExit {
public:
    explicit DesktopAppExit(std::function<void()> onExit) : onExit_(std::move(onExit)) {}
    void requestExit() override {
        SDL_Log("native: exit requested");
        if (SDL_WasInit(SDL_INIT_EVENTS) != 0) {
            SDL_Event event{};
            event.type = SDL_QUIT;
            if (SDL_PushEvent(&event) < 0) {
                SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "native: cannot post quit: %s",
                             SDL_GetError());
            }
        }
        if (onExit_) {
            onExit_();
        }
    }

private:
    std::function<void()> onExit_;
};

class DesktopPlatformInfo : public PlatformInfo {
public:
    std::string platformName() const override { return SDL_GetPlatform(); }
};

constexpr const char* kNotAvailable = "not available on this platform";

class DesktopShareSheet : public ShareSheet {
public:
    bool isAvailable() const override { return false; }
    bool show(const std::vector<ShareItem>&) override {
        SDL_Log("native: share sheet %s", kNotAvailable);
        return false;
    }
};

class DesktopSocialPopup : public SocialPopup {
public:
    bool isAvailable(const std::string&) const override { return false; }
    bool show(const SocialPost& post, std::function<void(bool)>) override {
        SDL_Log("native: social popup for \"%s\" %s", post.service.c_str(), kNotAvailable);
        return false;
    }
};

class DesktopStoreRatingPopup : public StoreRatingPopup {
public:
    bool isAvailable() const override { return false; }
    bool show() override {
        SDL_Log("native: store rating popup %s", kNotAvailable);
        return false;
    }
};

}  // namespace

NativeServices makeDesktopNativeServices(DesktopNativeOptions options) {
    const HeadlessFlag headless(options.headless);
    NativeServices s;
    s.alerts = std::make_unique<DesktopAlerts>(headless);
    s.links = std::make_unique<DesktopLinkOpener>(headless);
    s.mail = std::make_unique<DesktopMailComposer>(headless);
    s.exit = std::make_unique<DesktopAppExit>(std::move(options.onExit));
    s.platform = std::make_unique<DesktopPlatformInfo>();
    s.share = std::make_unique<DesktopShareSheet>();
    s.social = std::make_unique<DesktopSocialPopup>();
    s.rating = std::make_unique<DesktopStoreRatingPopup>();
    return s;
}

}  // namespace platform
