/*
 * Lets the player switch sound, open the list of other apps or write a message, all through one
 * grid whose releases arrive in onItemReleased. create must build the grid before it calls
 * addItem, and it sets the switch from the options vault only once the items exist. A toggle
 * changes the vault in memory, and hide writes it to the file as the screen begins to leave,
 * whichever way it is left.
 */
#include "screens/scene_settings.h"

#include "lib/twk_dataVault.h"
#include "lib/twk_soundController.h"
#include "screens/feedbackMail.h"
#include "screens/screenKit.h"
#include "services/twk_moreGamesLinker.h"
#include "ui/twk_widget_actionButtonSwitch.h"

namespace screens {

namespace {

screenBaseOptions settingsBase(const screenContext& context) {
    return {.context = &context, .offersBackKey = true};
}

const std::vector<double> kSelectedGrey = {200, 200, 200, 255};

}  // namespace

scene_settings::scene_settings(const screenContext& context) : screenBase(settingsBase(context)) {}

scene_settings::~scene_settings() = default;

// The required scene name is read first, so a request without it fails before any part of the
// screen is built.
void scene_settings::create(const platform::SceneEvent& event) {
    backSceneName_ = kit::requiredTextParameter(event.params, "backSceneName");
    const screenContext& c = context();
    const double top = topOffset();

    addBackgroundImage(kit::skinImage(c, "background_settings.png"));
    navigationBar_ = kit::makeListBar(c, top, "Settings", [this] { backStep(); });
    view().insert(navigationBar_->view);
    scrollView_ = kit::makeListScroll(c, top);
    view().insert(scrollView_);
    items_ = std::make_unique<kit::tileGrid>(kit::tileGrid::Options{
        .context = &c,
        .scrollView = scrollView_,
        .tileHeight = kCellHeight,
        .onRelease = [this](kit::tileGrid::tile& item) { onItemReleased(item); }});

    addItem("sound", "Sound", "icon_unmute.png", true);
    addItem("moreGames", "More Games", "icon_gameController.png", false);
    addItem("contactUs", "Contact Us", "icon_email.png", false);

    // Selected while sound is off.
    const nlohmann::json& options = c.services.appOptionsDataVault->data;
    // Sound counts as on unless the vault holds a boolean false. A missing option, one of another
    // type or options that are not an object therefore leave the switch unselected.
    const bool soundOn = !options.is_object() || !options.contains("isSoundEnabled") ||
                         !options["isSoundEnabled"].is_boolean() ||
                         options["isSoundEnabled"].get<bool>();
    item("sound")->setIsSelected(!soundOn);
}

// The grid is tested first because items_ stays null until create has run.
ui::twk_widget_actionButton* scene_settings::item(const std::string& id) const {
    kit::tileGrid::tile* found = items_ ? items_->find(id) : nullptr;
    return found ? found->button.get() : nullptr;
}

void scene_settings::addItem(const std::string& id, const std::string& label,
                             const std::string& icon, bool isSwitch) {
    const screenContext& c = context();
    auto o = items_->buttonOptions(id, icon);
    o.label = label;
    o.fontId = kit::mediumFontId(c);
    o.fontSize = 32;
    o.labelYOffset = 50;
    o.iconImageYOffset = -24;
    // Only a switch gets a selected look: the muted icon replaces the normal one, and icon and
    // label turn the same grey. The same flag goes to add, which must produce a switch button for
    // onItemReleased to recognise.
    if (isSwitch) {
        o.selectedAppearance.iconImage = {.file = kit::skinImage(c, "icon_mute.png"),
                                          .width = 80,
                                          .height = 80,
                                          .color = kSelectedGrey};
        o.selectedAppearance.labelColor = kSelectedGrey;
    }
    items_->add(std::move(o), id + ".cell", isSwitch);
}

void scene_settings::onItemReleased(kit::tileGrid::tile& item) {
    const screenContext& c = context();
    // A switch does not flip itself on release, so it is toggled here, before the branches read
    // its state. Plain buttons fail the cast and keep their state.
    if (dynamic_cast<ui::twk_widget_actionButtonSwitch*>(item.button.get()) != nullptr) {
        item.button->toggleIsSelected();
    }
    if (item.id == "sound") {
        // Selected means muted, hence the negation. A press while sound is on selects the button,
        // so enabled becomes false, and that value goes both to the vault and to the sound
        // controller.
        const bool enabled = !item.button->getIsSelected();
        c.services.appOptionsDataVault->updateValue({.key = "isSoundEnabled", .value = enabled});
        c.services.twk_soundController->setSoundEnabled(enabled);
        // Heard only when sound has just been turned on.
        kit::playMenuTransition(c);
    } else if (item.id == "moreGames") {
        kit::playMenuTransition(c);
        c.services.twk_moreGamesLinker->open();
    } else if (item.id == "contactUs") {
        kit::playMenuTransition(c);
        kit::sendFeedbackMail(c);
    }
}

void scene_settings::backStep() {
    kit::playMenuTransition(context());
    kit::gotoScene(context(), backSceneName_);
}

bool scene_settings::onBackKeyPressed(const platform::KeyEvent&) {
    backStep();
    return true;
}

void scene_settings::hide(const platform::SceneEvent& event) {
    // As soon as the screen starts to leave, so nothing that happens during the fade loses it.
    if (event.phase == platform::ScenePhase::Will) {
        // The phase test makes this run once per departure, at its start, and not again when the
        // fade has finished.
        context().services.appOptionsDataVault->saveDataToFile();
    }
}

}  // namespace screens
