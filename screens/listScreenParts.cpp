#include "screens/listScreenParts.h"

#include "platform/runtime.h"
#include "screens/screenKit.h"

namespace screens::kit {

std::unique_ptr<ui::twk_widget_navigationBar> makeListBar(const screenContext& context, double top,
                                                          const std::string& title,
                                                          std::function<void()> onBack) {
    const res::Globals& g = context.globals;
    ui::twk_widget_navigationBar::ButtonDescriptor back;
    back.id = "back";
    back.width = 90;
    back.defaultAppearance.backgroundImage = {sharedImage(context, "white.png"), 90, 90,
                                              std::vector<double>{255, 255, 255, 0}};
    back.defaultAppearance.iconImage = {skinImage(context, "icon_back.png"), 60, 60};
    back.overAppearance.backgroundImage = {sharedImage(context, "white.png"), 90, 90,
                                           std::vector<double>{0, 0, 0, 25}};
    ui::twk_widget_navigationBar::Options o;
    o.height = 90;
    o.backgroundColor = {255, 255, 255, 30};
    o.y = top;
    o.titleText = title;
    o.fontId = g.selectedSkin.bitmapFonts.defaultNormal.fontId.medium;
    o.fontSize = 48;
    o.fontColor = {255, 255, 255, 255};
    o.backActionButtonDescriptor = back;
    o.backButtonOnRelease =
        [onBack = std::move(onBack)](const ui::twk_widget_navigationBar::Event&) { onBack(); };
    o.contentWidth = context.runtime.contentWidth();
    o.bitmapTextDefaults = &g.defaultBitmapTextOptions;
    o.textDefaults = &g.defaultTextOptions;
    return std::make_unique<ui::twk_widget_navigationBar>(o);
}

std::shared_ptr<platform::ScrollView> makeListScroll(const screenContext& context, double top) {
    platform::ScrollView::Options o;
    o.width = static_cast<float>(context.runtime.contentWidth());
    o.height = static_cast<float>(context.runtime.contentHeight() - top - 90);
    o.hideScrollBar = true;
    o.runtime = &context.runtime;
    auto scroll = std::make_shared<platform::ScrollView>(o);
    scroll->setPosition(0, static_cast<float>(top + 90));
    scroll->name = "scrollView";
    return scroll;
}

}  // namespace screens::kit
