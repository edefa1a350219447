#include "screens/scene_settings.h"

#include <cmath>

#include "lib/ui/twk_widget_actionButtonSwitch.h"
#include "platform/runtime.h"

namespace screens {

namespace {

screenBaseOptions settingsBase(const screenContext& context) {
    requiredService(context.services.appOptionsDataVault, "appOptionsDataVault");
    requiredService(context.services.twk_soundController, "twk_soundController");
    requiredService(context.services.twk_moreGamesLinker, "twk_moreGamesLinker");
    return {.context = &context, .offersBackKey = true};
}

const std::vector<double> kSelectedGrey = {200, 200, 200, 255};

}  // namespace

scene_settings::scene_settings(const screenContext& context) : screenBase(settingsBase(context)) {}

scene_settings::~scene_settings() {
    tearDown();
}

void scene_settings::create(const platform::SceneEvent& event) {
    backSceneName_ = requiredTextParameter(event.params, "backSceneName");
    const screenContext& c = context();
    const double top = topOffset();

    addBackgroundImage(skinImage(c, "background_settings.png"));

    auto barOptions = listNavigationBarOptions(c, "Settings", top);
    barOptions.backButtonOnRelease = [this](const ui::twk_widget_navigationBar::Event&) {
        backStep();
    };
    navigationBar_ = std::make_unique<ui::twk_widget_navigationBar>(std::move(barOptions));
    view().insert(navigationBar_->view);

    scrollView_ =
        makeListScrollView(c, top + kListBarHeight, contentHeight(c) - top - kListBarHeight);
    view().insert(scrollView_);

    addItem("sound", "Sound", "icon_unmute.png", true);
    addItem("moreGames", "More Games", "icon_gameController.png", false);
    addItem("contactUs", "Contact Us", "icon_email.png", false);

    // Selected while sound is off.
    const nlohmann::json& options = c.services.appOptionsDataVault->data;
    const bool soundOn = !options.is_object() || !options.contains("isSoundEnabled") ||
                         !options["isSoundEnabled"].is_boolean() ||
                         options["isSoundEnabled"].get<bool>();
    items_.front()->button->setIsSelected(!soundOn);
}

ui::twk_widget_actionButton* scene_settings::item(const std::string& id) const {
    for (const auto& item : items_) {
        if (item->id == id) {
            return item->button.get();
        }
    }
    return nullptr;
}

void scene_settings::addItem(const std::string& id, const std::string& label,
                             const std::string& icon, bool isSwitch) {
    const screenContext& c = context();
    const double cellWidth = contentWidth(c) / 2;
    const int k = static_cast<int>(items_.size());
    const int column = k % 2;
    const int row = k / 2;

    auto item = std::make_unique<Item>();
    item->id = id;
    item->group = std::make_shared<platform::Group>();
    item->group->name = id + ".cell";
    item->group->setPosition(static_cast<float>(cellWidth * (column + 0.5)),
                             static_cast<float>(kCellHeight * (row + 0.5)));

    ui::twk_widget_actionButton::Options o;
    o.parentView = item->group;
    o.id = id;
    o.width = cellWidth;
    o.height = kCellHeight;
    o.label = label;
    o.fontId = mediumFontId(c);
    o.fontSize = 32;
    o.labelYOffset = 50;
    o.iconImageYOffset = -24;
    o.defaultAppearance = tileDefaultAppearance(c);
    o.defaultAppearance.iconImage = {.file = skinImage(c, icon), .width = 80, .height = 80};
    o.overAppearance = tilePressedAppearance(c);
    if (isSwitch) {
        o.selectedAppearance.iconImage = {.file = skinImage(c, "icon_mute.png"),
                                          .width = 80,
                                          .height = 80,
                                          .color = kSelectedGrey};
        o.selectedAppearance.labelColor = kSelectedGrey;
    }
    o.bitmapTextDefaults = &c.globals.defaultBitmapTextOptions;
    o.textDefaults = &c.globals.defaultTextOptions;
    Item* raw = item.get();
    o.onEvent = [this, raw](const ui::twk_widget_actionButton::Event& event) {
        onItemEvent(event, *raw);
    };
    if (isSwitch) {
        item->button = std::make_unique<ui::twk_widget_actionButtonSwitch>(std::move(o));
    } else {
        item->button = std::make_unique<ui::twk_widget_actionButton>(std::move(o));
    }
    scrollView_->insert(item->group);
    items_.push_back(std::move(item));
}

void scene_settings::onItemEvent(const ui::twk_widget_actionButton::Event& event, Item& item) {
    if (!item.touches.release(event, *item.button, *scrollView_)) {
        return;
    }
    const screenContext& c = context();
    if (item.button->objectType == "twk_widget_actionButtonSwitch") {
        item.button->toggleIsSelected();
    }
    if (item.id == "sound") {
        const bool enabled = !item.button->getIsSelected();
        c.services.appOptionsDataVault->updateValue({.key = "isSoundEnabled", .value = enabled});
        c.services.twk_soundController->setSoundEnabled(enabled);
        // Heard only when sound has just been turned on.
        playMenuTransition(c);
    } else if (item.id == "moreGames") {
        playMenuTransition(c);
        c.services.twk_moreGamesLinker->open();
    } else if (item.id == "contactUs") {
        playMenuTransition(c);
        sendFeedbackMail(c);
    }
}

void scene_settings::backStep() {
    playMenuTransition(context());
    openWithFade(context(), backSceneName_);
}

bool scene_settings::onBackKeyPressed(const platform::KeyEvent&) {
    backStep();
    return true;
}

void scene_settings::hide(const platform::SceneEvent& event) {
    // As soon as the screen starts to leave, so nothing that happens during the fade loses it.
    if (event.phase == platform::ScenePhase::Will) {
        context().services.appOptionsDataVault->saveDataToFile();
    }
}

void scene_settings::destroy(const platform::SceneEvent&) {
    tearDown();
}

void scene_settings::tearDown() {
    if (navigationBar_) {
        navigationBar_->destroy();
        navigationBar_.reset();
    }
    for (auto& item : items_) {
        item->button->destroy();
        item->group->removeSelf();
    }
    items_.clear();
    if (scrollView_) {
        scrollView_->removeSelf();
        scrollView_.reset();
    }
}

}  // namespace screens
