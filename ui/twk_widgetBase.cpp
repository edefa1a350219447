/*
 * Keeps the view, touch area and state that a widget is built on. buildView() comes first, then
 * insertIntoParent(); teardown runs through beginDestroy(), which silences touches, and
 * destroyView(), which releases the objects. Position and visibility calls do nothing without a
 * view, and positions then read as 0.
 */
#include "ui/twk_widgetBase.h"

#include <utility>

namespace ui {

twk_widgetBase::twk_widgetBase(std::string widgetId, nlohmann::json widgetData)
    : id(std::move(widgetId)), data(std::move(widgetData)) {}

twk_widgetBase::~twk_widgetBase() = default;

void twk_widgetBase::buildView(double x, double y, double width, double height) {
    view = std::make_shared<twk_widgetView>();
    view->setPosition(static_cast<float>(x), static_cast<float>(y));
    // Named after the id, so that scripts and scene dumps find the button ("tap-object play").
    view->name = id;
    view->isKeyboardFocusable = true;
    hitBox_ = std::make_shared<platform::Rect>(
        static_cast<float>(width), static_cast<float>(height), platform::Color{0, 0, 0, 0});
    hitBox_->name = id.empty() ? "hitBox" : id + ".hitBox";
    // The handler captures a raw this, so the token is tested first: once the scope is cancelled,
    // the handler returns false without touching the widget.
    const platform::ScopeToken alive = touch_.alive.token();
    hitBox_->touchHandler = [this, alive](const platform::TouchEvent& event) {
        return !alive.expired() && handleTouch(event);
    };
    view->insert(hitBox_);
    view->setHitBox(hitBox_.get());
}

void twk_widgetBase::insertIntoParent(std::shared_ptr<platform::Group> parent) {
    if (parent) {
        parent_ = std::move(parent);
        parent_->insert(view);
    }
}

// True only on the first call, so a caller can skip teardown that has already begun.
bool twk_widgetBase::beginDestroy() {
    if (destroyed_) {
        return false;
    }
    destroyed_ = true;
    touch_.alive.cancelAll();
    touch_.isFocus = false;
    return true;
}

void twk_widgetBase::destroyView() {
    if (view) {
        // The handler goes first, since another owner of the rectangle could keep it alive after
        // this widget lets go. A second call finds no view and skips this block.
        hitBox_->touchHandler = nullptr;
        view->removeSelf();
        view.reset();
    }
    hitBox_.reset();
    parent_.reset();
}

// The state is stored and the appearance call made even without a view.
void twk_widgetBase::setEnabled(bool enabled) {
    touch_.isEnabled = enabled;
    if (view) {
        view->setTakesTouches(enabled);
    }
    if (enabled) {
        setToDefaultAppearance();
    } else {
        setToDisabledAppearance();
    }
}

void twk_widgetBase::setIsSelected(bool selected) {
    isSelected_ = selected;
    if (selected) {
        setToSelectedAppearance();
    } else {
        setToNotSelectedAppearance();
    }
}

bool twk_widgetBase::toggleIsSelected() {
    setIsSelected(!isSelected_);
    return isSelected_;
}

double twk_widgetBase::x() const {
    return view ? view->x() : 0;
}

double twk_widgetBase::y() const {
    return view ? view->y() : 0;
}

// Goes through setPosition() with the other coordinate read back from the view.
void twk_widgetBase::setX(double newX) {
    setPosition(newX, y());
}

void twk_widgetBase::setY(double newY) {
    setPosition(x(), newY);
}

void twk_widgetBase::setPosition(double newX, double newY) {
    if (view) {
        view->setPosition(static_cast<float>(newX), static_cast<float>(newY));
    }
}

void twk_widgetBase::setVisibility(bool visible) {
    if (view) {
        // Only the alpha changes: the view stays in its group, and the enabled state is left as it
        // was.
        view->alpha = visible ? 1.0f : 0.0f;
    }
}

}  // namespace ui
