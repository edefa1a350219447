/*
 * Lays out a band with a title, a back button and a row of right-hand buttons, and turns the touch
 * events of that row into selection changes and release reports. The constructor checks the
 * options first, then builds the parts into one group whose origin is the middle of the band's top
 * edge. The back button reports straight to its owner's handler, while the right-hand buttons send
 * their events through onActionButtonEvent. That path depends on alive_, which destroy() cancels
 * before it removes the parts.
 */
#include "ui/twk_widget_navigationBar.h"

#include <stdexcept>
#include <utility>

namespace ui {
namespace {

// The button's size is its default background's.
void requireSize(const twk_widget_navigationBar::ButtonDescriptor& d) {
    const auto& b = d.defaultAppearance.backgroundImage;
    if (!b.width || !b.height) {
        throw std::invalid_argument("twk_widget_navigationBar: button \"" + d.id +
                                    "\" needs the width and height of its default background");
    }
}

}  // namespace

twk_widget_navigationBar::twk_widget_navigationBar(Options options) : options_(std::move(options)) {
    contentWidth_ = options_.contentWidth.value_or(640.0);
    // The option checks run before the first display object is made, so a rejected bar leaves
    // nothing behind on the display.
    if (options_.titleText && !options_.fontId) {
        throw std::invalid_argument("twk_widget_navigationBar: a title needs its fontId");
    }
    // The back button is enabled by default, so options without a back descriptor throw unless the
    // caller turns it off. Its descriptor needs two widths: its own `width` places the button and
    // the title, and the default background's sizes the button.
    if (options_.backButtonEnabled) {
        if (!options_.backActionButtonDescriptor || !options_.backActionButtonDescriptor->width) {
            throw std::invalid_argument(
                "twk_widget_navigationBar: an enabled back button needs "
                "backActionButtonDescriptor with its width");
        }
        requireSize(*options_.backActionButtonDescriptor);
    }
    for (const ButtonDescriptor& d : options_.actionButtonDescriptors) {
        requireSize(d);
    }

    const double w = contentWidth_, height = options_.height;
    // With w = 640 the left edge is at -320; the view itself is placed at x = 320 by default,
    // which puts that edge at 0 in the parent.
    const double leftEdge = -w / 2;
    view = std::make_shared<platform::Group>();
    view->name = "navigationBar";
    view->setPosition(static_cast<float>(options_.x.value_or(w / 2)),
                      static_cast<float>(options_.y));

    // The band.
    background = std::make_shared<platform::Rect>(static_cast<float>(w), static_cast<float>(height),
                                                  twk_colorFrom255(options_.backgroundColor));
    background->name = "background";
    // Anchors the band at the middle of its top edge, so its local x runs from -w / 2 to w / 2 and
    // its y starts at 0.
    background->setAnchor(0.5f, 0);
    view->insert(background);

    // The title.
    if (options_.titleText) {
        // With w = 640 and a back button 100 wide, an uncentred title starts at -320 + 100 + 20 =
        // -200; without a back button it starts at -320.
        double titleX = leftEdge;
        if (options_.centerTitleText) {
            titleX = 0;
        } else if (options_.backButtonEnabled) {
            titleX =
                leftEdge + *options_.backActionButtonDescriptor->width + kTitleGapAfterBackButton;
        }
        if (options_.useBitmapText) {
            twk_bitmapText::Options t;
            t.text = *options_.titleText;
            t.x = titleX;
            t.y = height / 2;
            t.fontId = options_.fontId.value_or("");
            t.fontSize = options_.fontSize;
            t.fontColor = options_.fontColor;
            t.textFlow = platform::TextFlow::Left;
            // titleX is the title's centre or its left edge depending on centerTitleText, so the
            // origin has to change along with it. The system-font branch does the same with its
            // anchor.
            t.originX = options_.centerTitleText ? twk_bitmapText::OriginX::center
                                                 : twk_bitmapText::OriginX::left;
            t.originY = twk_bitmapText::OriginY::center;
            bitmapTitle_ = std::make_shared<twk_bitmapText>(t);
            view->insert(bitmapTitle_);
        } else {
            twk_text::Options t;
            t.text = *options_.titleText;
            t.x = titleX;
            t.y = height / 2;
            if (options_.fontId) {
                t.font = *options_.fontId;
            }
            t.fontSize = options_.fontSize;
            t.fontColor = options_.fontColor;
            t.align = platform::TextAlign::Left;
            textTitle_ = std::make_shared<twk_text>(t);
            textTitle_->setAnchor(options_.centerTitleText ? 0.5f : 0.0f, 0.5f);
            view->insert(textTitle_);
        }
        // One of the two branches has just created a title, so the pointer is not null here.
        titleTextObject()->name = "title";
    }

    // The back button.
    if (options_.backButtonEnabled) {
        const ButtonDescriptor& d = *options_.backActionButtonDescriptor;
        auto o = buttonOptions(d);
        o.parentView = view;
        // With w = 640 and a width of 100 the centre is -320 + 0 + 50 = -270.
        o.x = leftEdge + kBackButtonLeftMargin + *d.width / 2;
        o.y = height / 2;
        o.onRelease = options_.backButtonOnRelease;
        backActionButton = std::make_unique<twk_widget_actionButton>(std::move(o));
    }

    // The right-hand buttons, placed from the right edge inwards.
    const auto& descriptors = options_.actionButtonDescriptors;
    const size_t n = descriptors.size();
    const double p = options_.actionButtonPadding;
    const auto widthOf = [&](size_t i) {
        return *descriptors[i].defaultAppearance.backgroundImage.width;
    };
    actionButtonXPositions.assign(n, 0);
    // Counts one padding on each side of every button: two buttons 60 wide with padding 10 give 3
    // * 10 + 120 = 150. With no buttons a single padding remains.
    totalNonscrollableActionButtonsWidth = static_cast<double>(n + 1) * p;
    // Runs from the last button to the first because each centre is derived from its right-hand
    // neighbour's. With w = 640, widths of 60 and padding 10, the last centre is 320 - 0 - 10 - 30
    // = 280 and the one before it 280 - 30 - 10 - 30 = 210. The condition tests i before
    // decrementing it, so the unsigned index stays in range and an empty row skips the body.
    for (size_t i = n; i-- > 0;) {
        actionButtonXPositions[i] =
            i + 1 == n ? w / 2 - kActionButtonRightMargin - p - widthOf(i) / 2
                       : actionButtonXPositions[i + 1] - widthOf(i + 1) / 2 - p - widthOf(i) / 2;
        totalNonscrollableActionButtonsWidth += widthOf(i);
    }
    for (size_t i = 0; i < n; ++i) {
        auto widget = createActionButtonDisplayGroup({.actionButtonDescriptor = descriptors[i]});
        // The group carries only the x position; the button inside it already sits at half the
        // bar's height.
        widget->group->setPosition(static_cast<float>(actionButtonXPositions[i]), 0);
        view->insert(widget->group);
        actionButtonWidgets.push_back(std::move(widget));
    }
}

twk_widget_navigationBar::~twk_widget_navigationBar() {
    destroy();
}

// Copies what both kinds of button share. Parent, position and handlers are left for the caller to
// set, and the descriptor's own `width` is not used: the size comes from the default background.
twk_widget_actionButton::Options twk_widget_navigationBar::buttonOptions(
    const ButtonDescriptor& d) const {
    twk_widget_actionButton::Options o;
    o.id = d.id;
    o.data = d.data;
    o.label = d.label;
    o.fontId = d.fontId;
    o.fontSize = d.fontSize;
    o.iconImageXOffset = d.iconImageXOffset;
    o.iconImageYOffset = d.iconImageYOffset;
    o.labelXOffset = d.labelXOffset;
    o.labelYOffset = d.labelYOffset;
    o.defaultAppearance = d.defaultAppearance;
    o.overAppearance = d.overAppearance;
    o.selectedAppearance = d.selectedAppearance;
    o.disabledAppearance = d.disabledAppearance;
    o.width = d.defaultAppearance.backgroundImage.width;
    o.height = d.defaultAppearance.backgroundImage.height;
    o.bitmapTextDefaults = options_.bitmapTextDefaults;
    o.textDefaults = options_.textDefaults;
    return o;
}

std::unique_ptr<twk_widget_navigationBar::ActionButtonWidget>
twk_widget_navigationBar::createActionButtonDisplayGroup(CreateActionButtonOptions options) {
    // Checked here as well because this method is public and can receive a descriptor the
    // constructor has not seen.
    requireSize(options.actionButtonDescriptor);
    const ButtonDescriptor& d = options.actionButtonDescriptor;
    auto widget = std::make_unique<ActionButtonWidget>();
    widget->group = std::make_shared<platform::Group>();
    widget->group->name = d.id;
    widget->id = d.id;
    widget->isScrollable = options.isScrollable;
    widget->inputType = d.inputType;

    auto o = buttonOptions(d);
    o.parentView = widget->group;
    o.x = 0;
    o.y = options_.height / 2;
    // The handler holds a plain `this`, so it tests the token before it touches the bar.
    const platform::ScopeToken alive = alive_.token();
    // The widget owns the button, so the handler never outlives it.
    ActionButtonWidget* owner = widget.get();
    // Only onEvent is set, without onPress or onRelease, because those would keep the button from
    // reporting every event here.
    o.onEvent = [this, alive, owner](const Event& event) {
        if (!alive.expired()) {
            onActionButtonEvent(event, *owner);
        }
    };
    widget->buttonReference = std::make_unique<twk_widget_actionButton>(std::move(o));
    return widget;
}

void twk_widget_navigationBar::onActionButtonEvent(const Event& event, ActionButtonWidget& owner) {
    using platform::TouchPhase;
    if (event.phase == TouchPhase::Began) {
        // A newer touch replaces the one remembered before, whose end is then ignored.
        owner.touchBegun = event.id;
        return;
    }
    if (event.phase != TouchPhase::Ended && event.phase != TouchPhase::Cancelled) {
        return;
    }
    // Only the end of the touch that began on the button releases it.
    if (owner.touchBegun != event.id) {
        return;
    }
    // Forgotten before the bounds test, so a touch that ends outside the button is finished too,
    // and a second end with the same id no longer matches.
    owner.touchBegun.reset();
    twk_widget_actionButton* button = event.target;
    if (button == nullptr || !twk_isWithinBounds(button->hitBox(), event.x, event.y)) {
        return;
    }
    if (owner.inputType == InputType::onOff) {
        button->toggleIsSelected();
    } else if (owner.inputType == InputType::radio) {
        // Deselects the pressed button along with the rest and selects it again below, so tapping
        // the selected radio button leaves it selected. The loop covers only actionButtonWidgets:
        // a button the caller made with createActionButtonDisplayGroup and keeps elsewhere is not
        // deselected by it.
        for (const auto& widget : actionButtonWidgets) {
            widget->buttonReference->setIsSelected(false);
        }
        button->setIsSelected(true);
    }
    if (options_.actionButtonOnRelease) {
        // A copy: the handler may destroy the bar.
        const Handler handler = options_.actionButtonOnRelease;
        // Nothing after this call may use the bar or the button, since the handler may have
        // destroyed them.
        handler(event);
    }
}

platform::DisplayObject* twk_widget_navigationBar::titleTextObject() const {
    if (bitmapTitle_) {
        return bitmapTitle_.get();
    }
    return textTitle_.get();
}

void twk_widget_navigationBar::destroy() {
    if (destroyed_) {
        return;
    }
    // Set before any part is taken down, so a nested call returns at once.
    destroyed_ = true;
    // Expires the tokens held by the right-hand buttons' handlers before their buttons go away.
    alive_.cancelAll();
    if (bitmapTitle_) {
        bitmapTitle_->remove();
        bitmapTitle_.reset();
    }
    if (textTitle_) {
        textTitle_->removeSelf();
        textTitle_.reset();
    }
    // The button objects are taken apart but not released: backActionButton and the entries of
    // actionButtonWidgets stay non-null until the bar itself is deleted.
    if (backActionButton) {
        backActionButton->destroy();
    }
    for (const auto& widget : actionButtonWidgets) {
        widget->buttonReference->destroy();
        widget->group->removeSelf();
    }
    if (background) {
        background->removeSelf();
        background.reset();
    }
    // The group goes last, after the parts inside it have been removed.
    if (view) {
        view->removeSelf();
        view.reset();
    }
}

std::string twk_widget_navigationBar::toString() const {
    return "twk_widget_navigationBar";
}

std::ostream& operator<<(std::ostream& out, const twk_widget_navigationBar& bar) {
    return out << bar.toString();
}

}  // namespace ui
