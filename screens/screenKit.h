#pragma once
// Small pieces every screen shares: the content size, image paths, the skin's bitmap font and
// colours, texts in that font, tile-backed action buttons, separator lines, sounds, scene moves
// with the usual fade, and the check that a required scene parameter is there. The services need
// no check: the boot completes their record before any screen is registered (app/appEntry.h).
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/shapes.h"
#include "res/globals.h"
#include "screens/screenContext.h"
#include "services/endOfGame.h"
#include "ui/twk_bitmapText.h"
#include "ui/twk_widget_actionButton.h"

namespace screens::kit {

// The fade every screen change of these screens uses.
inline constexpr double kFadeMs = 250;

// The smallest text size, in content units, a screen shows: at the default 480 x 720 window
// (0.75 pixels a unit) its letters are 16.5 pixels high, the least that reads at a glance.
inline constexpr double kMinimumFontSize = 22;

// A scene parameter that must be a string: its value, or std::invalid_argument naming it.
std::string requiredTextParameter(const nlohmann::json& params, const std::string& key);

// The end-of-game step over the context's statistics, game network and achievements, and the
// selected game network's all-time board.
services::endOfGame endOfGameStep(const screenContext& context);

// The actual content width and height of the configuration.
double contentWidth(const screenContext& context);
double contentHeight(const screenContext& context);

// "<skin images folder><file>" and "<shared images folder><file>".
std::string skinImage(const screenContext& context, const std::string& file);
std::string sharedImage(const screenContext& context, const std::string& file);
// The skin's default normal medium bitmap font id.
std::string mediumFontId(const screenContext& context);

// 0-255 components of a configuration colour.
std::vector<double> rgba(const res::ColorRGBA& color);
// The skin's accent colour of the default bitmap font.
std::vector<double> accentColor(const screenContext& context);

struct textOptions {
    std::string text;
    double x = 0;
    double y = 0;
    double fontSize = 24;
    bool large = false;  // the skin's large font id instead of the medium one
    std::optional<std::vector<double>> color = std::nullopt;  // none: the skin's font colour
    std::string name = "";
};
// A centred bitmap text in the skin's default font, filled from the default text options.
std::shared_ptr<ui::twk_bitmapText> makeText(const screenContext& context,
                                             const textOptions& options);

// An action button on a skin tile image with its icon centred, pressed look tinted
// (150, 150, 150, 60).
ui::twk_widget_actionButton::Options tileButton(const screenContext& context, std::string id,
                                                const std::string& tile, const std::string& icon,
                                                double size, double iconSize);

// A line of width x height of the colour (0-255), centred on (x, y).
std::shared_ptr<platform::Rect> separator(double width, double height,
                                          const std::vector<double>& color, double x, double y);

// Plays the sound when a sound controller exists.
void playSound(const screenContext& context, const std::string& soundId);
// Plays "menuTransition", the click of nearly every button.
void playMenuTransition(const screenContext& context);

// The text in capitals (ASCII letters).
std::string upper(std::string text);

// Moves to the scene with the usual fade.
void gotoScene(const screenContext& context, const std::string& scene,
               nlohmann::json params = nullptr);

}  // namespace screens::kit
