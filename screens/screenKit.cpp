/*
 * Gives screens small helpers for reading parameters, measuring the content, building styled
 * widgets, playing sounds and changing scenes. They keep no state: each takes what it needs from
 * its arguments, mostly the context's configuration and services. The widget helpers only build
 * and return, so the caller places the result in a view.
 */
#include "screens/screenKit.h"

#include "lib/twk_soundController.h"

namespace screens::kit {

// The order of the tests matters: indexing a constant JSON object with an absent key is not
// allowed, so `contains` comes first. An empty string passes; null or a number throws.
std::string requiredTextParameter(const nlohmann::json& params, const std::string& key) {
    if (!params.is_object() || !params.contains(key) || !params[key].is_string()) {
        throw std::invalid_argument("the scene needs the text parameter " + key);
    }
    return params[key].get<std::string>();
}

// Doubling the centre assumes that the content starts at 0: a centre of 360 gives a width of 720.
double contentWidth(const screenContext& context) {
    return context.globals.actualContentCenterX * 2;
}

double contentHeight(const screenContext& context) {
    return context.globals.actualContentCenterY * 2;
}

std::string mediumFontId(const screenContext& context) {
    return context.globals.selectedSkin.bitmapFonts.defaultNormal.fontId.medium;
}

// The components keep their scale and order; only their type changes.
std::vector<double> rgba(const res::ColorRGBA& color) {
    return {static_cast<double>(color[0]), static_cast<double>(color[1]),
            static_cast<double>(color[2]), static_cast<double>(color[3])};
}

std::vector<double> accentColor(const screenContext& context) {
    return rgba(context.globals.selectedSkin.bitmapFonts.defaultNormal.accentColorRGB);
}

std::shared_ptr<ui::twk_bitmapText> makeText(const screenContext& context,
                                             const textOptions& options) {
    const res::Globals& globals = context.globals;
    const res::BitmapFontIds& ids = globals.selectedSkin.bitmapFonts.defaultNormal.fontId;
    nlohmann::json record = {
        {"text", options.text},
        {"x", options.x},
        {"y", options.y},
        {"fontSize", options.fontSize},
        {"fontId", options.large ? ids.large.value_or(ids.medium) : ids.medium}};
    // Without a colour the key is left out, not set to null, so the record makes no claim on it
    // when merged with the defaults.
    if (options.color) {
        record["fontColor"] = *options.color;
    }
    record = ui::twk_bitmapText::withDefaults(record, globals.defaultBitmapTextOptions);
    auto text =
        std::make_shared<ui::twk_bitmapText>(ui::twk_bitmapText::Options::fromRecord(record));
    text->name = options.name;
    return text;
}

// The two parts are joined as they are, with no separator added between them.
std::string skinImage(const screenContext& context, const std::string& file) {
    return context.globals.selectedSkin.paths.images + file;
}

std::string sharedImage(const screenContext& context, const std::string& file) {
    return context.globals.paths.images + file;
}

// Parent, position and release handler are left for the caller to set. The defaults are pointers
// into the configuration, which must stay alive while the options are in use.
ui::twk_widget_actionButton::Options tileButton(const screenContext& context, std::string id,
                                                const std::string& tile, const std::string& icon,
                                                double size, double iconSize) {
    ui::twk_widget_actionButton::Options o;
    o.id = std::move(id);
    o.width = size;
    o.height = size;
    o.defaultAppearance.backgroundImage = {skinImage(context, tile), size, size, std::nullopt};
    o.defaultAppearance.iconImage = {skinImage(context, icon), iconSize, iconSize};
    o.overAppearance.backgroundImage = {skinImage(context, tile), size, size,
                                        std::vector<double>{150, 150, 150, 60}};
    o.bitmapTextDefaults = &context.globals.defaultBitmapTextOptions;
    o.textDefaults = &context.globals.defaultTextOptions;
    return o;
}

// `color` needs at least three components from 0 to 255; a missing fourth means opaque. {255, 51,
// 0} becomes 1, 0.2, 0 with alpha 1. The position is that of the line's centre.
std::shared_ptr<platform::Rect> separator(double width, double height,
                                          const std::vector<double>& color, double x, double y) {
    auto line =
        std::make_shared<platform::Rect>(static_cast<float>(width), static_cast<float>(height));
    line->fillColor =
        platform::Color{static_cast<float>(color[0] / 255), static_cast<float>(color[1] / 255),
                        static_cast<float>(color[2] / 255),
                        static_cast<float>(color.size() > 3 ? color[3] / 255 : 1)};
    line->setAnchor(0.5f, 0.5f);
    line->setPosition(static_cast<float>(x), static_cast<float>(y));
    line->name = "separator";
    return line;
}

// The sound controller is dereferenced without a test, so the services must hold one before any
// screen plays a sound.
void playSound(const screenContext& context, const std::string& soundId) {
    context.services.twk_soundController->playSound(soundId);
}

void playMenuTransition(const screenContext& context) {
    playSound(context, "menuTransition");
}

// Changes only the letters a to z, so the bytes of accented UTF-8 letters pass through intact:
// "né" becomes "Né".
std::string upper(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return text;
}

// Hands over plain pointers without ownership; the services must outlive the returned object, and
// one that is absent is passed as null.
services::endOfGame endOfGameStep(const screenContext& context) {
    const services::appServices& s = context.services;
    return services::endOfGame({.statistics = s.appStatsDataVault.get(),
                                .gameNetwork = s.twk_gameNetwork.get(),
                                .achievements = s.twk_achievementHelper.get(),
                                .allTimeLeaderboardId = services::endOfGame::allTimeLeaderboardOf(
                                    context.globals.selectedGameNetwork)});
}

// Each change made through here uses the same fade and duration; `params` is moved on to the scene
// manager.
void gotoScene(const screenContext& context, const std::string& scene, nlohmann::json params) {
    context.scenes.gotoScene(scene, {platform::SceneEffect::Fade, kFadeMs, std::move(params)});
}

}  // namespace screens::kit
