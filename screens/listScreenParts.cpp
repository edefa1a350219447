/*
 * Builds the frame of a list-style screen: a bar with a back button, a scroll view below it and a
 * grid of tiles in two columns. The bar and the scroll view are placed from the same `top`, so a
 * screen must pass one value to both. For a tile, buttonOptions() prepares the look, add() places
 * it and connects its events, and onEvent() lets the tile's touch filter decide whether a touch
 * counts as a release or belongs to the scroll view.
 */
#include "screens/listScreenParts.h"

#include <algorithm>
#include <stdexcept>

#include "platform/runtime.h"
#include "screens/screenKit.h"
#include "ui/twk_widget_actionButtonSwitch.h"

namespace screens::kit {

ui::twk_widget_navigationBar::Options listBarOptions(const screenContext& context,
                                                     const std::string& title, double top) {
    ui::twk_widget_navigationBar::Options options;
    options.height = kListBarHeight;
    options.backgroundColor = {255, 255, 255, 30};
    options.y = top;
    options.titleText = title;
    options.fontId = mediumFontId(context);
    options.fontSize = 48;
    options.fontColor = {255, 255, 255, 255};
    options.contentWidth = contentWidth(context);
    // These two are addresses inside the context's globals, not copies, so the globals must live
    // as long as the options are used.
    options.bitmapTextDefaults = &context.globals.defaultBitmapTextOptions;
    options.textDefaults = &context.globals.defaultTextOptions;

    ui::twk_widget_navigationBar::ButtonDescriptor back;
    back.id = "back";
    back.width = 90;
    back.defaultAppearance.backgroundImage = {.file = sharedImage(context, "white.png"),
                                              .width = 90,
                                              .height = 90,
                                              .color = std::vector<double>{255, 255, 255, 0}};
    back.defaultAppearance.iconImage = {
        .file = skinImage(context, "icon_back.png"), .width = 60, .height = 60};
    back.overAppearance.backgroundImage = {.file = sharedImage(context, "white.png"),
                                           .width = 90,
                                           .height = 90,
                                           .color = std::vector<double>{0, 0, 0, 25}};
    options.backActionButtonDescriptor = back;
    return options;
}

std::unique_ptr<ui::twk_widget_navigationBar> makeListBar(const screenContext& context, double top,
                                                          const std::string& title,
                                                          std::function<void()> onBack) {
    auto options = listBarOptions(context, title, top);
    // `onBack` must hold a function: calling an empty std::function throws std::bad_function_call,
    // and that would show only when the button is released.
    options.backButtonOnRelease =
        [onBack = std::move(onBack)](const ui::twk_widget_navigationBar::Event&) { onBack(); };
    return std::make_unique<ui::twk_widget_navigationBar>(std::move(options));
}

std::shared_ptr<platform::ScrollView> makeListScroll(const screenContext& context, double top,
                                                     double bottomMargin) {
    const double scrollTop = top + kListBarHeight;
    platform::ScrollView::Options options;
    options.width = static_cast<float>(contentWidth(context));
    // What remains under the bar and above the margin, never negative. With a content height of
    // 960, a top of 40, a bar of 90 and a margin of 50, the view starts at 130 and is 780 high.
    options.height =
        static_cast<float>(std::max(0.0, contentHeight(context) - scrollTop - bottomMargin));
    options.hideScrollBar = true;
    options.runtime = &context.runtime;
    auto view = std::make_shared<platform::ScrollView>(options);
    view->name = "scrollView";
    view->setPosition(0, static_cast<float>(scrollTop));
    return view;
}

ui::twk_widget_actionButton::Appearance tileDefaultAppearance(const screenContext& context) {
    ui::twk_widget_actionButton::Appearance look;
    look.backgroundImage.file = sharedImage(context, "transparent.png");
    return look;
}

ui::twk_widget_actionButton::Appearance tilePressedAppearance(const screenContext& context) {
    ui::twk_widget_actionButton::Appearance look;
    look.backgroundImage.file = sharedImage(context, "transparent-white-alpha-128.png");
    look.backgroundImage.color = std::vector<double>{100, 100, 100, 255};
    return look;
}

tileGrid::tileGrid(Options options) : options_(std::move(options)) {
    // Tests the member, since the parameter has been moved from. onEvent() relies on this and
    // calls onRelease without a check.
    if (options_.context == nullptr || !options_.scrollView || !options_.onRelease) {
        throw std::invalid_argument("a tile grid needs a context, a scroll view and onRelease");
    }
}

tileGrid::~tileGrid() {
    // The buttons' handlers hold a pointer to this grid, so the buttons have to be destroyed
    // before it is gone.
    clear();
}

double tileGrid::tileWidth() const {
    return contentWidth(*options_.context) / 2;
}

// Leaves parentView and onEvent unset; add() fills in both and overwrites whatever a caller put
// there.
ui::twk_widget_actionButton::Options tileGrid::buttonOptions(const std::string& id,
                                                             const std::string& icon) const {
    const screenContext& c = *options_.context;
    ui::twk_widget_actionButton::Options o;
    o.id = id;
    o.width = tileWidth();
    o.height = options_.tileHeight;
    o.defaultAppearance = tileDefaultAppearance(c);
    o.defaultAppearance.iconImage = {.file = skinImage(c, icon), .width = 80, .height = 80};
    o.overAppearance = tilePressedAppearance(c);
    o.bitmapTextDefaults = &c.globals.defaultBitmapTextOptions;
    o.textDefaults = &c.globals.defaultTextOptions;
    return o;
}

tileGrid::tile& tileGrid::add(ui::twk_widget_actionButton::Options options,
                              const std::string& groupName, bool isSwitch) {
    // The number of tiles so far decides the place, so the order of the add() calls is the layout:
    // left to right, then down. The fourth tile has k = 3, hence column 1 and row 1.
    const int k = static_cast<int>(tiles_.size());
    const int column = k % 2;
    const int row = k / 2;

    // Allocated on its own so that its address stays the same when the vector grows; the event
    // handler and the returned reference both depend on that.
    auto added = std::make_unique<tile>();
    tile* raw = added.get();
    // Copied before the options are moved into the button, because find() searches by this id.
    raw->id = options.id;
    raw->group = std::make_shared<platform::Group>();
    raw->group->name = groupName;
    // The half puts the group at the centre of its cell: with tiles 320 wide and 200 high, column
    // 1 and row 1 give (480, 300).
    raw->group->setPosition(static_cast<float>(tileWidth() * (column + 0.5)),
                            static_cast<float>(options_.tileHeight * (row + 0.5)));
    options.parentView = raw->group;
    options.onEvent = [this, raw](const ui::twk_widget_actionButton::Event& event) {
        onEvent(event, *raw);
    };
    // Both kinds are held through the same pointer and report to the same handler, so the rest of
    // the grid does not tell them apart.
    if (isSwitch) {
        raw->button = std::make_unique<ui::twk_widget_actionButtonSwitch>(std::move(options));
    } else {
        raw->button = std::make_unique<ui::twk_widget_actionButton>(std::move(options));
    }
    options_.scrollView->insert(raw->group);
    tiles_.push_back(std::move(added));
    return *raw;
}

// Returns the first match when ids repeat, and null when there is none. The pointer is valid until
// clear().
tileGrid::tile* tileGrid::find(const std::string& id) const {
    for (const auto& t : tiles_) {
        if (t->id == id) {
            return t.get();
        }
    }
    return nullptr;
}

void tileGrid::clear() {
    for (auto& t : tiles_) {
        // The button goes before the group it was given as parent, and both go before the tile
        // that its handler points to is freed. Afterwards the next add() starts again at the top
        // left.
        t->button->destroy();
        t->group->removeSelf();
    }
    tiles_.clear();
}

void tileGrid::onEvent(const ui::twk_widget_actionButton::Event& event, tile& target) {
    // The filter is given every event, not just the end of a touch, because it must see where a
    // touch began and how far it moved to tell a tap from a drag.
    if (target.touches.release(event, *target.button, *options_.scrollView)) {
        options_.onRelease(target);
    }
}

}  // namespace screens::kit
