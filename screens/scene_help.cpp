#include "screens/scene_help.h"

namespace screens {

namespace {

screenBaseOptions helpBase(const screenContext& context) {
    requiredService(context.services.twk_soundController, "twk_soundController");
    return {.context = &context, .offersBackKey = true};
}

}  // namespace

scene_help::scene_help(const screenContext& context) : screenBase(helpBase(context)) {}

scene_help::~scene_help() {
    tearDown();
}

void scene_help::create(const platform::SceneEvent&) {
    const screenContext& c = context();
    const double top = topOffset();

    addBackgroundImage(skinImage(c, "background_help.png"));

    auto barOptions = listNavigationBarOptions(c, "Help", top);
    barOptions.backButtonOnRelease = [this](const ui::twk_widget_navigationBar::Event&) {
        backStep();
    };
    navigationBar_ = std::make_unique<ui::twk_widget_navigationBar>(std::move(barOptions));
    view().insert(navigationBar_->view);

    scrollView_ =
        makeListScrollView(c, top + kListBarHeight, contentHeight(c) - top - kListBarHeight);
    view().insert(scrollView_);

    addTile("classic", "Classic", "icon_smiley.png");
    addTile("timeTrial", "Time Trial", "icon_clock.png");
    addTile("lightning", "Lightning", "icon_lightning.png");
    addTile("zen", "Zen", "icon_yinyang.png");
}

void scene_help::addTile(const std::string& modeId, const std::string& title,
                         const std::string& icon) {
    const screenContext& c = context();
    const double tileWidth = contentWidth(c) / 2;
    const int k = static_cast<int>(tiles_.size());
    const int column = k % 2;
    const int row = k / 2;

    auto tile = std::make_unique<Tile>();
    tile->modeId = modeId;
    tile->group = std::make_shared<platform::Group>();
    tile->group->name = modeId + ".tile";
    tile->group->setPosition(static_cast<float>(tileWidth * (column + 0.5)),
                             static_cast<float>(kTileHeight * (row + 0.5)));

    ui::twk_widget_actionButton::Options o;
    o.parentView = tile->group;
    o.id = modeId;
    o.width = tileWidth;
    o.height = kTileHeight;
    o.iconImageYOffset = 20;
    o.defaultAppearance = tileDefaultAppearance(c);
    o.defaultAppearance.iconImage = {.file = skinImage(c, icon), .width = 80, .height = 80};
    o.overAppearance = tilePressedAppearance(c);
    o.bitmapTextDefaults = &c.globals.defaultBitmapTextOptions;
    o.textDefaults = &c.globals.defaultTextOptions;
    Tile* raw = tile.get();
    o.onEvent = [this, raw](const ui::twk_widget_actionButton::Event& event) {
        onTileEvent(event, *raw);
    };
    tile->button = std::make_unique<ui::twk_widget_actionButton>(std::move(o));

    // The texts go into the button's view as drawn parts: seen above the tile, never hit, so a
    // touch on a text still reaches the tile.
    const auto addText = [&](const std::string& part, const std::string& text, double size,
                             double y, std::optional<double> wrapWidth) {
        ui::twk_bitmapText::Options t;
        t.text = text;
        t.fontId = mediumFontId(c);
        t.fontSize = size;
        t.fontColor = std::vector<double>{255, 255, 255, 255};
        t.y = y;
        t.wrapWidth = wrapWidth;
        auto label = std::make_shared<ui::twk_bitmapText>(t);
        label->name = modeId + "." + part;
        tile->button->view->insert(label);
        tile->button->view->addDrawnPart(label.get());
        tile->texts.push_back(std::move(label));
    };
    addText("title", title, 48, -100, std::nullopt);
    addText("subtitle", "Mode", 26, -60, std::nullopt);
    addText("description", "Learn more", 24, 0.35 * kTileHeight, tileWidth - 6);

    scrollView_->insert(tile->group);
    tiles_.push_back(std::move(tile));
}

void scene_help::onTileEvent(const ui::twk_widget_actionButton::Event& event, Tile& tile) {
    if (!tile.touches.release(event, *tile.button, *scrollView_)) {
        return;
    }
    const screenContext& c = context();
    playMenuTransition(c);
    tile.button->setEnabled(false);
    const nlohmann::json targets = {{"backTargetScene", "scene_help"},
                                    {"continueTargetScene", "scene_help"}};
    if (tile.modeId == "classic") {
        nlohmann::json params = targets;
        params["tutorialDescriptorId"] = "classic";
        openWithFade(c, "scene_tutorial", std::move(params));
    } else {
        nlohmann::json params = targets;
        params["ruleDescriptorId"] = tile.modeId;
        openWithFade(c, "scene_rules", std::move(params));
    }
}

void scene_help::backStep() {
    playMenuTransition(context());
    openWithFade(context(), "scene_mainMenu");
}

bool scene_help::onBackKeyPressed(const platform::KeyEvent&) {
    backStep();
    return true;
}

void scene_help::destroy(const platform::SceneEvent&) {
    tearDown();
}

void scene_help::tearDown() {
    if (navigationBar_) {
        navigationBar_->destroy();
        navigationBar_.reset();
    }
    for (auto& tile : tiles_) {
        for (auto& text : tile->texts) {
            text->remove();
        }
        tile->button->destroy();
        tile->group->removeSelf();
    }
    tiles_.clear();
    if (scrollView_) {
        scrollView_->removeSelf();
        scrollView_.reset();
    }
}

}  // namespace screens
