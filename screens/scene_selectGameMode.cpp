#include "screens/scene_selectGameMode.h"

#include <cmath>

#include "lib/tarnwickLib.h"
#include "lib/twk_dataVault.h"
#include "platform/runtime.h"
#include "screens/listScreenParts.h"
#include "screens/screenKit.h"

namespace screens {

namespace {

constexpr double kTileHeight = 280;
constexpr double kScrollSlop = 10;
const char* kScreen = "scene_selectGameMode";

struct modeTile {
    const char* id;
    const char* title;
    const char* icon;
    const char* rulesOption;  // null: no rules screen from here
};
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
    return static_cast<int>(
        std::clamp(std::floor(value), static_cast<double>(lo), static_cast<double>(hi)));
}

}  // namespace

scene_selectGameMode::scene_selectGameMode(const screenContext& context)
    : screenBase({.context = &context, .offersBackKey = true}) {}

scene_selectGameMode::~scene_selectGameMode() {
    clearAll();
}

const std::vector<std::string>& scene_selectGameMode::modeIds() {
    static const std::vector<std::string> ids = {"classic", "timeTrial", "lightning", "zen"};
    return ids;
}

void scene_selectGameMode::create(const platform::SceneEvent&) {
    const screenContext& c = context();
    lib::twk_dataVault& stats =
        kit::require(c.services.appStatsDataVault.get(), "the statistics vault", kScreen);
    kit::require(c.services.appOptionsDataVault.get(), "the options vault", kScreen);
    kit::require(c.services.twk_gameNetwork.get(), "the game network", kScreen);
    kit::require(c.services.twk_soundController.get(), "the sound controller", kScreen);

    const double top = topOffset(0);
    addBackgroundImage(kit::skinImage(c, "background_selectGameMode.png"));
    bar_ = kit::makeListBar(c, top, "Select Game Mode", [this] { back(); });
    view().insert(bar_->view);
    scroll_ = kit::makeListScroll(c, top);
    view().insert(scroll_);

    const nlohmann::json modes =
        stats.data.contains("gameModes") ? stats.data["gameModes"] : nlohmann::json();
    const double tileWidth = c.runtime.contentWidth() / 2;
    const std::vector<double> white = {255, 255, 255, 255};
    for (size_t k = 0; k < std::size(kTiles); ++k) {
        const modeTile& spec = kTiles[k];
        const double col = static_cast<double>(k % 2);
        const double row = static_cast<double>(k / 2);
        auto group = std::make_shared<platform::Group>();
        group->name = std::string("tile_") + spec.id;
        group->setPosition(static_cast<float>(tileWidth * (col + 0.5)),
                           static_cast<float>(kTileHeight * (row + 0.5)));
        scroll_->insert(group);
        tileGroups_.push_back(group);

        ui::twk_widget_actionButton::Options o;
        o.parentView = group;
        o.id = spec.id;
        o.width = tileWidth;
        o.height = kTileHeight;
        o.defaultAppearance.backgroundImage = {kit::sharedImage(c, "transparent.png"), tileWidth,
                                               kTileHeight, std::nullopt};
        o.defaultAppearance.iconImage = {kit::skinImage(c, spec.icon), 80, 80};
        o.overAppearance.backgroundImage = {kit::sharedImage(c, "transparent-white-alpha-128.png"),
                                            tileWidth, kTileHeight,
                                            std::vector<double>{100, 100, 100, 255}};
        o.iconImageYOffset = -20;
        o.bitmapTextDefaults = &c.globals.defaultBitmapTextOptions;
        o.textDefaults = &c.globals.defaultTextOptions;
        o.onEvent = [this](const ui::twk_widget_actionButton::Event& e) { onTileEvent(e); };
        tiles_.push_back(std::make_unique<ui::twk_widget_actionButton>(o));
        pressed_.push_back(0);

        group->insert(kit::makeText(c, {.text = spec.title,
                                        .y = -100,
                                        .fontSize = 48,
                                        .color = white,
                                        .name = std::string("title_") + spec.id}));
        const nlohmann::json record =
            modes.is_object() && modes.contains(spec.id) ? modes[spec.id] : nlohmann::json();
        const bool hasStars =
            std::string(spec.id) != "zen" && storedInt(record, "stars", -1, 3, 0) != -1;
        const int stars = std::max(0, storedInt(record, "stars", -1, 3, 0));
        if (hasStars) {
            for (int i = 1; i <= 3; ++i) {
                auto star = std::make_shared<platform::Image>(platform::Image::Options{
                    kit::skinImage(c, i <= stars ? "star_gold.png" : "star_gray.png"), 40, 40, {}});
                star->name = std::string(i <= stars ? "starGold_" : "starGray_") + spec.id;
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
                .name = std::string("best_") + spec.id}));
    }
    scroll_->updateContentHeight();
}

void scene_selectGameMode::onTileEvent(const ui::twk_widget_actionButton::Event& event) {
    size_t index = 0;
    while (index < tiles_.size() && tiles_[index].get() != event.target) {
        ++index;
    }
    if (index == tiles_.size()) {
        return;
    }
    ui::twk_widget_actionButton& tile = *tiles_[index];
    int64_t& pressed = pressed_[index];
    switch (event.phase) {
        case platform::TouchPhase::Began:
            pressed = event.id;
            break;
        case platform::TouchPhase::Moved:
            // A drag hands the touch to the scroll view, which scrolls; the tile does not act.
            if (pressed == event.id && (std::fabs(event.x - event.xStart) > kScrollSlop ||
                                        std::fabs(event.y - event.yStart) > kScrollSlop)) {
                pressed = 0;
                tile.setToDefaultAppearance();
                scroll_->takeFocus({event.phase, event.x, event.y, event.xStart, event.yStart,
                                    event.id, tile.hitBox(), event.timeMs});
            }
            break;
        case platform::TouchPhase::Ended: {
            const bool wasPressed = pressed == event.id;
            pressed = 0;
            if (wasPressed && ui::twk_widget_actionButton::isWithinBounds(tile.hitBox(), event)) {
                choose(tile);
            }
            break;
        }
        case platform::TouchPhase::Cancelled:
            pressed = 0;
            break;
    }
}

void scene_selectGameMode::choose(ui::twk_widget_actionButton& tile) {
    const screenContext& c = context();
    const std::string modeId = tile.id;
    kit::playSound(c, "menuTransition");
    tile.setEnabled(false);
    c.state.selectedGameModeId = modeId;
    tarnwickLib::printInfo("selectedGameModeId=" + modeId, kScreen, "choose");
    c.state.selectedLeaderboardId = c.services.twk_gameNetwork->getLeaderboardId({modeId});
    tarnwickLib::printInfo("selectedLeaderboardId=" + c.state.selectedLeaderboardId.value_or(""),
                           kScreen, "choose");
    const nlohmann::json& options = c.services.appOptionsDataVault->data;
    for (const modeTile& spec : kTiles) {
        if (modeId != spec.id || spec.rulesOption == nullptr) {
            continue;
        }
        const bool viewed = options.contains(spec.rulesOption) &&
                            options[spec.rulesOption].is_boolean() &&
                            options[spec.rulesOption].get<bool>();
        if (!viewed) {
            kit::gotoScene(c, "scene_rules",
                           {{"ruleDescriptorId", modeId},
                            {"backTargetScene", "scene_selectGameMode"},
                            {"continueTargetScene", "scene_game"}});
            return;
        }
    }
    kit::gotoScene(c, "scene_game");
}

void scene_selectGameMode::back() {
    kit::playSound(context(), "menuTransition");
    kit::gotoScene(context(), "scene_mainMenu");
}

bool scene_selectGameMode::onBackKeyPressed(const platform::KeyEvent&) {
    back();
    return true;
}

void scene_selectGameMode::clearAll() {
    if (bar_) {
        bar_->destroy();
        bar_.reset();
    }
    tiles_.clear();
    for (auto& group : tileGroups_) {
        group->removeSelf();
    }
    tileGroups_.clear();
    if (scroll_) {
        scroll_->removeSelf();
        scroll_.reset();
    }
}

void scene_selectGameMode::destroy(const platform::SceneEvent&) {
    clearAll();
}

}  // namespace screens
