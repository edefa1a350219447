#pragma once
// twk_widgetBase: what every button of the toolkit shares, held once. The identity (id, data),
// the view with its transparent hit box, the enabled and selected states, the position and the
// visibility. The position lives on the view alone: x() and y() read it, the setters move it.
//
// A kind derives from it, builds its parts into the view between buildView() and
// insertIntoParent(), gives its five looks and its touch handling, and tears its parts down in
// destroy() before calling destroyView().
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/display.h"
#include "platform/input_types.h"
#include "platform/shapes.h"
#include "ui/twk_widgetTouch.h"

namespace ui {

class twk_widgetBase {
  public:
    virtual ~twk_widgetBase();
    twk_widgetBase(const twk_widgetBase&) = delete;
    twk_widgetBase& operator=(const twk_widgetBase&) = delete;

    virtual void setToDefaultAppearance() = 0;
    virtual void setToOverAppearance() = 0;
    virtual void setToDisabledAppearance() = 0;
    virtual void setToSelectedAppearance() = 0;
    virtual void setToNotSelectedAppearance() = 0;

    // The default look (true) or the disabled look (false). A disabled button neither reacts to
    // touches nor swallows them.
    void setEnabled(bool enabled);
    bool getIsEnabled() const { return touch_.isEnabled; }
    void setIsSelected(bool selected);
    // Flips the selection; returns the new value.
    bool toggleIsSelected();
    bool getIsSelected() const { return isSelected_; }
    // True while the button tracks a touch.
    bool getIsFocus() const { return touch_.isFocus; }

    // The centre in the parent: the view's position (0 after destroy()).
    double x() const;
    double y() const;
    void setX(double x);
    void setY(double y);
    void setPosition(double x, double y);
    // Opacity 1 or 0; at 0 the button takes no touches.
    void setVisibility(bool visible);

    // True when the event's point lies within the object's screen bounds, edges included; also
    // true without an object. Takes the platform's event or a button's.
    template <class TouchEventLike>
    static bool isWithinBounds(const platform::DisplayObject* object, const TouchEventLike& event) {
        return twk_isWithinBounds(object, event.x, event.y);
    }

    std::string id;
    nlohmann::json data;
    // The button's group; null after destroy().
    std::shared_ptr<twk_widgetView> view;

    // The part that takes the touches; null after destroy().
    platform::Rect* hitBox() const { return hitBox_.get(); }

  protected:
    twk_widgetBase(std::string id, nlohmann::json data);

    // Makes the view at (x, y) and puts the hit box (width x height, fully transparent) into it,
    // its touches going to handleTouch() while the button lives.
    void buildView(double x, double y, double width, double height);
    // Inserts the view into the parent and keeps the parent; nothing for a null one.
    void insertIntoParent(std::shared_ptr<platform::Group> parent);
    // The start of destroy(): false when the button was destroyed already. Ends a touch handler
    // that runs now, and every later event of a held touch.
    bool beginDestroy();
    // The end of destroy(): removes the view with the hit box and forgets the parent.
    void destroyView();

    virtual bool handleTouch(const platform::TouchEvent& event) = 0;

    twk_buttonTouchState touch_;
    std::shared_ptr<platform::Rect> hitBox_;

  private:
    bool isSelected_ = false;
    bool destroyed_ = false;
    std::shared_ptr<platform::Group> parent_;
};

}  // namespace ui
