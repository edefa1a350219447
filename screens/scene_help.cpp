/*
 * Fills a scrolling grid with four tiles and turns a release on one of them into a change of
 * scene. The bar, scroll view and grid are built first, then each mode is added under an id that
 * later decides which scene opens and which parameter it receives. The bar's button and the back
 * key share one way out.
 */
#include "screens/scene_help.h"

#include <optional>

#include "screens/screenKit.h"

namespace screens {

namespace {

screenBaseOptions helpBase(const screenContext& context) {
    return {.context = &context, .offersBackKey = true};
}

}  // namespace

scene_help::scene_help(const screenContext& context) : screenBase(helpBase(context)) {}

scene_help::~scene_help() = default;

void scene_help::create(const platform::SceneEvent&) {
    const screenContext& c = context();
    const double top = topOffset();

    addBackgroundImage(kit::skinImage(c, "background_help.png"));
    navigationBar_ = kit::makeListBar(c, top, "Help", [this] { backStep(); });
    view().insert(navigationBar_->view);
    scrollView_ = kit::makeListScroll(c, top);
    view().insert(scrollView_);
    // The grid has to exist before the first addTile call, which asks it for button options and
    // the tile width. Its release callback leads every tile to open, which tells them apart by id.
    tiles_ = std::make_unique<kit::tileGrid>(
        kit::tileGrid::Options{.context = &c,
                               .scrollView = scrollView_,
                               .tileHeight = kTileHeight,
                               .onRelease = [this](kit::tileGrid::tile& tile) { open(tile); }});

    addTile("classic", "Classic", "icon_smiley.png");
    addTile("timeTrial", "Time Trial", "icon_clock.png");
    addTile("lightning", "Lightning", "icon_lightning.png");
    addTile("zen", "Zen", "icon_yinyang.png");
}

void scene_help::addTile(const std::string& modeId, const std::string& title,
                         const std::string& icon) {
    const screenContext& c = context();
    // The mode id given here is what open later compares and passes on as tile.id, so it must
    // match the id of the rules or tutorial to be shown, not the title.
    auto o = tiles_->buttonOptions(modeId, icon);
    o.iconImageYOffset = 20;
    kit::tileGrid::tile& tile = tiles_->add(std::move(o), modeId + ".tile");

    // The texts go into the button's view as drawn parts: seen above the tile, never hit, so a
    // touch on a text still reaches the tile.
    const auto addText = [&](const std::string& part, const std::string& text, double size,
                             double y, std::optional<double> wrapWidth) {
        ui::twk_bitmapText::Options t;
        t.text = text;
        t.fontId = kit::mediumFontId(c);
        t.fontSize = size;
        t.fontColor = std::vector<double>{255, 255, 255, 255};
        t.y = y;
        t.wrapWidth = wrapWidth;
        auto label = std::make_shared<ui::twk_bitmapText>(t);
        label->name = modeId + "." + part;
        tile.button->view->insert(label);
        tile.button->view->addDrawnPart(label.get());
        // The label is moved last because the lines above still use it. addDrawnPart received a
        // bare pointer, and the share kept in texts_ holds the label alive as long as the screen
        // keeps its list.
        texts_.push_back(std::move(label));
    };
    addText("title", title, 48, -100, std::nullopt);
    addText("subtitle", "Mode", 26, -60, std::nullopt);
    // 0.35 * 280 puts this text at y 98, nearly mirroring the title at -100. It alone gets a wrap
    // width, 6 units less than the tile, so a longer text breaks into lines within the tile.
    addText("description", "Learn more", 24, 0.35 * kTileHeight, tiles_->tileWidth() - 6);
}

void scene_help::open(kit::tileGrid::tile& tile) {
    const screenContext& c = context();
    kit::playMenuTransition(c);
    tile.button->setEnabled(false);
    const nlohmann::json targets = {{"backTargetScene", "scene_help"},
                                    {"continueTargetScene", "scene_help"}};
    // Just "classic" has its own branch; any other id goes to the rules scene as it stands, for
    // example "zen" as ruleDescriptorId "zen". A new tile therefore needs rules under its id.
    if (tile.id == "classic") {
        nlohmann::json params = targets;
        params["tutorialDescriptorId"] = "classic";
        kit::gotoScene(c, "scene_tutorial", std::move(params));
    } else {
        nlohmann::json params = targets;
        params["ruleDescriptorId"] = tile.id;
        kit::gotoScene(c, "scene_rules", std::move(params));
    }
}

void scene_help::backStep() {
    kit::playMenuTransition(context());
    kit::gotoScene(context(), "scene_mainMenu");
}

bool scene_help::onBackKeyPressed(const platform::KeyEvent&) {
    backStep();
    return true;
}

}  // namespace screens
