#include "screens/scene_mainMenu.h"

#include "platform/keys.h"
#include "platform/native.h"
#include "platform/runtime.h"
#include "platform/text.h"

namespace screens {

scene_mainMenu::scene_mainMenu(const screenContext& context)
    : screenBase({.context = &context, .offersBackKey = true}) {}

void scene_mainMenu::create(const platform::SceneEvent&) {
    const res::Globals& globals = context().globals;
    addBackgroundImage(globals.selectedSkin.paths.images + "background_mainMenu.png");
    if (globals.isAdEnabled && context().services.adsManager) {
        context().services.adsManager->showAd("banner", {.x = 0, .y = 0});
    }
    platform::Text::Options titleOptions;
    titleOptions.text = globals.appName;
    titleOptions.fontSize = 56;
    titleOptions.font = platform::kSystemFontBold;
    titleOptions.align = platform::TextAlign::Center;
    auto title = std::make_shared<platform::Text>(titleOptions);
    title->name = "mainMenuTitle";
    title->setPosition(static_cast<float>(globals.actualContentCenterX),
                       static_cast<float>(topOffset(0) + 200));
    view().insert(title);
}

bool scene_mainMenu::onBackKeyPressed(const platform::KeyEvent&) {
    // The desktop's back key leaves, as Android's does; a pending cross-promotion offer would be
    // shown first once that service exists.
    if (context().native.exit) {
        context().native.exit->requestExit();
    } else {
        context().runtime.quit(0);
    }
    return true;
}

}  // namespace screens
