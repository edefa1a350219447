#include "app/scene_splash.h"

#include "platform/runtime.h"
#include "platform/shapes.h"
#include "platform/text.h"

namespace app {

void scene_splash::create(const platform::SceneEvent&) {
    platform::Runtime* runtime = platform::Runtime::current();
    const float width = runtime ? static_cast<float>(runtime->contentWidth()) : 640.0f;
    const float height = runtime ? static_cast<float>(runtime->contentHeight()) : 960.0f;

    auto background =
        std::make_shared<platform::Rect>(width, height, platform::Color{0.11f, 0.16f, 0.27f, 1});
    background->setAnchor(0, 0);
    background->name = "splashBackground";
    view().insert(background);

    platform::Text::Options titleOptions;
    titleOptions.text = "Brisk Tile Words";
    titleOptions.fontSize = 56;
    titleOptions.font = platform::kSystemFontBold;
    titleOptions.align = platform::TextAlign::Center;
    auto title = std::make_shared<platform::Text>(titleOptions);
    title->name = "splashTitle";
    title->setPosition(width / 2, height / 2);
    view().insert(title);
}

}  // namespace app
