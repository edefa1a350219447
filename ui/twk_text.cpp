/*
 * Builds a platform text from the widget options and keeps a requested box height across text
 * changes. The options are converted before the base is constructed, so a bad colour throws before
 * any text object exists.
 */
#include "ui/twk_text.h"

#include "lib/tarnwickLib.h"

namespace ui {
namespace {

platform::Text::Options textOptions(const twk_text::Options& o) {
    platform::Text::Options t;
    t.text = o.text;
    t.font = o.font;
    t.fontSize = static_cast<float>(o.fontSize);
    t.align = o.align;
    // Without a width, wrapWidth keeps the platform default.
    if (o.width) {
        t.wrapWidth = static_cast<float>(*o.width);
    }
    // A missing component becomes -1, which is out of range, so a two-entry fontColor raises the
    // error instead of being read past its end.
    const auto component = [&](size_t i) { return i < o.fontColor.size() ? o.fontColor[i] : -1; };
    // Throws ColorError for a component outside 0..255 (or a missing one).
    const auto rgb = tarnwickLib::convertRGB(component(0), component(1), component(2));
    t.color = platform::Color{static_cast<float>(rgb[0]), static_cast<float>(rgb[1]),
                              static_cast<float>(rgb[2]), 1};
    return t;
}

}  // namespace

twk_text::twk_text() : twk_text(Options{}) {}

twk_text::twk_text(const Options& options)
    : platform::Text(textOptions(options)), boxHeight_(options.height) {
    setPosition(static_cast<float>(options.x), static_cast<float>(options.y));
    if (boxHeight_) {
        setHeight(static_cast<float>(*boxHeight_));
    }
}

void twk_text::setFillColor(double r, double g, double b) {
    setColor(
        platform::Color{static_cast<float>(r), static_cast<float>(g), static_cast<float>(b), 1});
}

void twk_text::setText(std::string newText) {
    // The height is set again after the base call, so the box does not depend on how the base
    // sizes the new text.
    platform::Text::setText(std::move(newText));
    if (boxHeight_) {
        setHeight(static_cast<float>(*boxHeight_));
    }
}

}  // namespace ui
