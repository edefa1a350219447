#pragma once
// twk_widget_navigationBar: the band across the top of the list-style screens. A coloured
// background the width of the screen, a title, a back button at the left edge and, optionally, a
// row of action buttons at the right edge that act as plain buttons, switches or radio buttons.
// The bar only draws, lays out and dispatches; the screen places it and puts its content below.
//
// Inside the view, x is measured from the band's horizontal centre: with the default x the
// screen's left edge is at -W / 2 and its right edge at +W / 2 (W = the actual content width),
// and y from the band's top edge down.
//
// Layout: the back button is centred at (-W / 2 + width / 2, height / 2), where width is its
// descriptor's `width`. The title is vertically centred; it starts at the screen's left edge, or
// 20 units right of the back button's width when there is a back button, or is centred on the
// band with centerTitleText. The right-hand buttons stand side by side from the right edge
// inwards, `actionButtonPadding` apart and that far inside the edge, each in its own group.
//
// A right-hand button released within its hit box by the touch that last began on it (a touch
// that ends or is cancelled there) first updates its selection ("switch" flips it, "radio"
// deselects every right-hand button of the bar and selects this one), then reports the event to
// actionButtonOnRelease. A touch that began elsewhere and ends over the button does nothing. The
// handler may destroy the bar.
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/scope.h"
#include "platform/shapes.h"
#include "ui/twk_bitmapText.h"
#include "ui/twk_text.h"
#include "ui/twk_widget_actionButton.h"

namespace ui {

class twk_widget_navigationBar {
  public:
    using Event = twk_widget_actionButton::Event;
    using Handler = twk_widget_actionButton::Handler;
    using Appearance = twk_widget_actionButton::Appearance;

    static constexpr double kDefaultHeight = 90;
    static constexpr double kBackButtonLeftMargin = 0;
    static constexpr double kActionButtonRightMargin = 0;
    // The gap between the back button's width and the title.
    static constexpr double kTitleGapAfterBackButton = 20;

    // What releasing a right-hand button does to the selection before the owner hears of it:
    // nothing (plain), toggle it (onOff, a switch), or select it alone among the bar's buttons
    // (radio).
    enum class InputType { plain, onOff, radio };

    // One button of the bar: the back button or a right-hand button.
    struct ButtonDescriptor {
        std::string id = "button";
        nlohmann::json data = nullptr;
        std::optional<std::string> label = std::nullopt;
        std::optional<std::string> fontId = std::nullopt;
        double fontSize = 24;
        double iconImageXOffset = 0;
        double iconImageYOffset = 0;
        double labelXOffset = 0;
        double labelYOffset = 0;
        // Its backgroundImage.width and .height are required: they are the button's size.
        Appearance defaultAppearance = {};
        Appearance overAppearance = {};
        Appearance selectedAppearance = {};
        Appearance disabledAppearance = {};
        // Back button only, required for it: the width that places the button and the title.
        std::optional<double> width = std::nullopt;
        // Right-hand buttons only: how a release changes the button's selection.
        InputType inputType = InputType::plain;
    };

    struct Options {
        double height = kDefaultHeight;
        std::vector<double> backgroundColor = {247, 247, 247, 255};  // 0..255
        std::optional<double> x = std::nullopt;  // none: half the actual content width
        double y = 0;                            // the band's top edge
        bool useBitmapText = true;  // false: a system-font title, fontId naming the font
        std::optional<std::string> titleText = std::nullopt;  // none: no title
        bool centerTitleText = false;
        // Required with a title (the screens pass their skin's default normal medium font).
        std::optional<std::string> fontId = std::nullopt;
        double fontSize = 36;
        std::vector<double> fontColor = {0, 0, 0, 255};
        bool backButtonEnabled = true;
        // Required while backButtonEnabled, with its width.
        std::optional<ButtonDescriptor> backActionButtonDescriptor = std::nullopt;
        Handler backButtonOnRelease = nullptr;
        std::vector<ButtonDescriptor> actionButtonDescriptors = {};  // left to right
        Handler actionButtonOnRelease = nullptr;
        double actionButtonPadding = 0;
        // The actual content width W (the screens pass their configuration's). None: 640.
        std::optional<double> contentWidth = std::nullopt;
        // Fill what the buttons' labels leave out; null: no defaults.
        const nlohmann::json* bitmapTextDefaults = nullptr;
        const nlohmann::json* textDefaults = nullptr;
    };

    // One right-hand button in its own group.
    struct ActionButtonWidget {
        std::shared_ptr<platform::Group> group;
        std::unique_ptr<twk_widget_actionButton> buttonReference;
        std::string id;
        bool isScrollable = false;
        InputType inputType = InputType::plain;
        // The touch that last began on the button, until it ends or is cancelled.
        std::optional<int64_t> touchBegun;
    };

    struct CreateActionButtonOptions {
        ButtonDescriptor actionButtonDescriptor = {};
        bool isScrollable = false;
    };

    // Builds the bar; the caller inserts `view` into its screen. An enabled back button without
    // a descriptor or without its width, or a button descriptor without its default background
    // size, is a programming error (std::invalid_argument).
    explicit twk_widget_navigationBar(Options options);
    ~twk_widget_navigationBar();
    twk_widget_navigationBar(const twk_widget_navigationBar&) = delete;
    twk_widget_navigationBar& operator=(const twk_widget_navigationBar&) = delete;

    // Builds one right-hand button at (0, height / 2) in a group of its own, with the bar's
    // handler; the caller places and keeps the group.
    std::unique_ptr<ActionButtonWidget> createActionButtonDisplayGroup(
        CreateActionButtonOptions options);

    // Removes the title, the back button, the right-hand buttons and their groups, the
    // background and the view. Harmless a second time; the destructor calls it.
    void destroy();

    // "twk_widget_navigationBar".
    std::string toString() const;

    // The bar's group; null after destroy().
    std::shared_ptr<platform::Group> view;
    std::shared_ptr<platform::Rect> background;
    // The title, whichever kind it is; null without one.
    platform::DisplayObject* titleTextObject() const;
    twk_bitmapText* bitmapTitle() const { return bitmapTitle_.get(); }
    twk_text* textTitle() const { return textTitle_.get(); }
    std::unique_ptr<twk_widget_actionButton> backActionButton;
    std::vector<std::unique_ptr<ActionButtonWidget>> actionButtonWidgets;
    // The right-hand buttons' centres, in descriptor order.
    std::vector<double> actionButtonXPositions;
    double totalNonscrollableActionButtonsWidth = 0;

  private:
    twk_widget_actionButton::Options buttonOptions(const ButtonDescriptor& d) const;
    void onActionButtonEvent(const Event& event, ActionButtonWidget& owner);

    Options options_;
    double contentWidth_ = 640;
    bool destroyed_ = false;
    std::shared_ptr<twk_bitmapText> bitmapTitle_;
    std::shared_ptr<twk_text> textTitle_;
    // Ends at destroy(): a right-hand button's event that comes later does nothing.
    platform::Scope alive_;
};

std::ostream& operator<<(std::ostream& out, const twk_widget_navigationBar& bar);

}  // namespace ui
