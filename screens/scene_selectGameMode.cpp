/*
 * Offers the four modes as tiles filled from the saved statistics and routes a choice either to
 * the game or to the mode's rules. The table kTiles drives both halves: create walks it to build
 * the tiles, and choose walks it again to find the option that tells whether the rules were
 * viewed. Statistics are only read here, and through storedInt, so missing or malformed records
 * still give a usable tile. The options vault is read at the moment of the choice, not when the
 * screen is built.
 */
#include "screens/scene_selectGameMode.h"

#include <algorithm>
#include <cmath>

#include "lib/tarnwickLib.h"
#include "lib/twk_dataVault.h"
#include "platform/runtime.h"
#include "screens/listScreenParts.h"
#include "screens/sceneRequests.h"
#include "screens/screenKit.h"

namespace screens {

namespace {

constexpr double kTileHeight = 280;

struct modeTile {
    const char* id;
    const char* title;
    const char* icon;
    const char* rulesOption;  // null: no rules screen from here
};
// The order here is the order in which the tiles are added. The id serves as the tile's button id,
// as the key of the mode's record in the statistics and as the mode handed to startGame, so
// changing one breaks the link to saved records.
const modeTile kTiles[] = {
    {"classic", "Classic", "icon_smiley.png", nullptr},
    {"timeTrial", "Time Trial", "icon_clock.png", "hasViewedTimeTrialRules"},
    {"lightning", "Lightning", "icon_lightning.png", "hasViewedLightningRules"},
    {"zen", "Zen", "icon_yinyang.png", "hasViewedZenRules"},
};

// A whole number from a stored record, clamped to [lo, hi]; `fallback` for anything else.
int storedInt(const nlohmann::json& record, const char* key, int lo, int hi, int fallback) {
    if (!record.is_object() || !record.contains(key) || !record[key].is_number()) {
        return fallback;
    }
    const double value = record[key].get<double>();
    if (!std::isfinite(value)) {
        return fallback;
    }
    // Clamping happens while the value is still a double, because converting a double outside the
    // range of int is undefined. With limits -1 and 3, a stored 2.7 becomes 2 and a stored 7
    // becomes 3.
    return static_cast<int>(
        std::clamp(std::floor(value), static_cast<double>(lo), static_cast<double>(hi)));
}

}  // namespace

scene_selectGameMode::scene_selectGameMode(const screenContext& context)
    : screenBase({.context = &context, .offersBackKey = true}) {}

scene_selectGameMode::~scene_selectGameMode() = default;

const std::vector<std::string>& scene_selectGameMode::modeIds() {
    // Repeats the ids of kTiles by hand; a mode added, removed or moved there must be changed here
    // too.
    static const std::vector<std::string> ids = {"classic", "timeTrial", "lightning", "zen"};
    return ids;
}

void scene_selectGameMode::create(const platform::SceneEvent&) {
    const screenContext& c = context();
    lib::twk_dataVault& stats = *c.services.appStatsDataVault;

    const double top = topOffset(0);
    addBackgroundImage(kit::skinImage(c, "background_selectGameMode.png"));
    bar_ = kit::makeListBar(c, top, "Select Game Mode", [this] { back(); });
    view().insert(bar_->view);
    scroll_ = kit::makeListScroll(c, top);
    view().insert(scroll_);

    // The contains check comes first because operator[] on this non-const record would otherwise
    // insert an empty "gameModes" entry into the statistics. The result is a copy, so nothing
    // below can alter the vault.
    const nlohmann::json modes =
        stats.data.contains("gameModes") ? stats.data["gameModes"] : nlohmann::json();
    tiles_ = std::make_unique<kit::tileGrid>(kit::tileGrid::Options{
        .context = &c,
        .scrollView = scroll_,
        .tileHeight = kTileHeight,
        .onRelease = [this](kit::tileGrid::tile& tile) { choose(*tile.button); }});
    const std::vector<double> white = {255, 255, 255, 255};
    for (const modeTile& mode : kTiles) {
        auto o = tiles_->buttonOptions(mode.id, mode.icon);
        o.iconImageYOffset = -20;
        const std::shared_ptr<platform::Group> group =
            tiles_->add(std::move(o), std::string("tile_") + mode.id).group;

        group->insert(kit::makeText(c, {.text = mode.title,
                                        .y = -100,
                                        .fontSize = 48,
                                        .color = white,
                                        .name = std::string("title_") + mode.id}));
        const nlohmann::json record =
            modes.is_object() && modes.contains(mode.id) ? modes[mode.id] : nlohmann::json();
        // A stored -1 means the row of stars is left out, and zen never has one. A mode without a
        // record falls back to 0 instead and shows three gray stars.
        const bool hasStars =
            std::string(mode.id) != "zen" && storedInt(record, "stars", -1, 3, 0) != -1;
        const int stars = std::max(0, storedInt(record, "stars", -1, 3, 0));
        if (hasStars) {
            for (int i = 1; i <= 3; ++i) {
                // With 2 stars earned, i = 1 and 2 are gold and 3 is gray. The factor (i - 2) * 42
                // puts them at -42, 0 and 42, which leaves 2 units between images 40 wide.
                auto star = std::make_shared<platform::Image>(platform::Image::Options{
                    kit::skinImage(c, i <= stars ? "star_gold.png" : "star_gray.png"), 40, 40, {}});
                star->name = std::string(i <= stars ? "starGold_" : "starGray_") + mode.id;
                star->setPosition(static_cast<float>((i - 2) * 42),
                                  static_cast<float>(0.22 * kTileHeight));
                group->insert(star);
            }
        }
        group->insert(kit::makeText(
            c, {.text = "Best: " + std::to_string(storedInt(record, "highScore", 0, 2000000000, 0)),
                .y = 0.4 * kTileHeight,
                .fontSize = 24,
                .color = white,
                .name = std::string("best_") + mode.id}));
    }
    scroll_->updateContentHeight();
}

// The tile is disabled before any scene is requested, so a second press cannot start a second
// transition.
void scene_selectGameMode::choose(ui::twk_widget_actionButton& tile) {
    const screenContext& c = context();
    const std::string modeId = tile.id;
    kit::playSound(c, "menuTransition");
    tile.setEnabled(false);
    const nlohmann::json& options = c.services.appOptionsDataVault->data;
    for (const modeTile& mode : kTiles) {
        // Modes without a rules option, such as classic, are skipped here and fall through to
        // startGame after the loop.
        if (modeId != mode.id || mode.rulesOption == nullptr) {
            continue;
        }
        // Only a stored boolean true counts as viewed. A missing option or one of another type
        // leads to the rules, so damaged options cost the player an extra page at worst.
        const bool viewed = options.contains(mode.rulesOption) &&
                            options[mode.rulesOption].is_boolean() &&
                            options[mode.rulesOption].get<bool>();
        if (!viewed) {
            kit::gotoScene(c, "scene_rules",
                           {{"ruleDescriptorId", modeId},
                            {"backTargetScene", "scene_selectGameMode"},
                            {"continueTargetScene", "scene_game"}});
            return;
        }
    }
    startGame(c, modeId);
}

void scene_selectGameMode::back() {
    kit::playSound(context(), "menuTransition");
    kit::gotoScene(context(), "scene_mainMenu");
}

bool scene_selectGameMode::onBackKeyPressed(const platform::KeyEvent&) {
    back();
    return true;
}

}  // namespace screens
