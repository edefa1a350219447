#include "app/scene_splash.h"

#include "platform/text.h"

namespace app {

scene_splash::scene_splash(const screens::screenContext& context)
    : screens::screenBase({.context = &context}) {}

void scene_splash::create(const platform::SceneEvent&) {
    const res::Globals& globals = context().globals;
    addBackgroundColor(platform::Color{0.11f, 0.16f, 0.27f, 1});

    platform::Text::Options titleOptions;
    titleOptions.text = "Brisk Tile Words";
    titleOptions.fontSize = 56;
    titleOptions.font = platform::kSystemFontBold;
    titleOptions.align = platform::TextAlign::Center;
    auto title = std::make_shared<platform::Text>(titleOptions);
    title->name = "splashTitle";
    title->setPosition(static_cast<float>(globals.actualContentCenterX),
                       static_cast<float>(globals.actualContentCenterY));
    view().insert(title);
}

}  // namespace app
