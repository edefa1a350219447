#pragma once
// twk_sharePopover: the modal "SHARE VIA..." panel with one button per share target (Instagram,
// Facebook, Twitter, and the system share sheet), two to a row inside a scroll area.
//
// A touch on the dimmed background that ends or is cancelled, or the back key while the popover
// is the topmost thing on screen (a back-key layer of the scene manager), closes the popover; every
// touch on the popover is consumed, so nothing below it reacts. A touch on a target that moves more
// than 10 units from where it began becomes a scroll of the area; a touch that ends on a target
// starts that target's share, and the popover stays open.
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/files.h"
#include "platform/image.h"
#include "platform/native.h"
#include "platform/runtime.h"
#include "platform/scope.h"
#include "platform/scroll_view.h"
#include "platform/shapes.h"
#include "res/globals.h"
#include "services/twk_instagramHelper.h"
#include "services/twk_socialShareHelper.h"
#include "ui/twk_bitmapText.h"
#include "ui/twk_scrollViewTouchFilter.h"
#include "ui/twk_widget_actionButton.h"

namespace platform {
class SceneManager;
}

namespace services {

class twk_sharePopover {
  public:
    struct Options {
        std::shared_ptr<platform::Group> parentView = nullptr;  // required
        std::string appStoreId = "";
        std::string message = "";
        std::function<void(bool sent)> listener = nullptr;  // the social popup's result
        std::vector<ShareImage> image = {};
        std::vector<std::string> url = {};
        // Required: the share popups, links and alerts.
        platform::NativeServices* native = nullptr;
        const platform::Files* files = nullptr;  // none: picture names passed as they are
        // Required: the configuration (skin, paths and content size).
        const res::Globals* globals = nullptr;
        // Required: the back key reaches the popover through it.
        platform::SceneManager* scenes = nullptr;
        // Fills what the labels leave out; null: defaultBitmapTextOptions of `globals`.
        const nlohmann::json* bitmapTextDefaults = nullptr;
        // Optional: with it the dimmed background also covers the bars of a window of another
        // shape than the content, and follows a resize; without it, it keeps its size.
        platform::Runtime* runtime = nullptr;
    };

    // Builds and shows the popover in parentView. A missing parentView, native, globals or
    // scenes is a programming error (std::invalid_argument).
    explicit twk_sharePopover(Options options);
    ~twk_sharePopover();
    twk_sharePopover(const twk_sharePopover&) = delete;
    twk_sharePopover& operator=(const twk_sharePopover&) = delete;

    // Removes the buttons, scroll view, title, panel, modal background and own group, in that
    // order. Harmless a second time; the destructor calls it.
    void destroy();
    bool isDestroyed() const { return view == nullptr; }

    // The popover's group; null after destroy().
    std::shared_ptr<platform::Group> view;

    // The parts, for the screen and for tests; null after destroy().
    platform::Image* modalBackground() const { return modal_.get(); }
    platform::Image* panel() const { return panel_.get(); }
    ui::twk_bitmapText* title() const { return title_.get(); }
    platform::ScrollView* scrollView() const { return scroll_.get(); }
    // In order: instagram, facebook, twitter, more.
    const std::vector<std::unique_ptr<ui::twk_widget_actionButton>>& buttons() const {
        return buttons_;
    }

  private:
    void onButtonEvent(const ui::twk_widget_actionButton::Event& event);
    void startAction(const std::string& id);

    Options options_;
    twk_socialShareHelper socialShare_;
    twk_instagramHelper instagram_;
    std::shared_ptr<platform::Image> modal_, panel_;
    std::shared_ptr<ui::twk_bitmapText> title_;
    std::shared_ptr<platform::Rect> divider_;
    std::shared_ptr<platform::ScrollView> scroll_;
    std::vector<std::unique_ptr<ui::twk_widget_actionButton>> buttons_;
    // Each button's touch, until it ends or turns into a scroll.
    std::vector<ui::twk_scrollViewTouchFilter> touches_;
    platform::Scope alive_;
};

}  // namespace services
