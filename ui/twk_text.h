#pragma once
// twk_text: a text in a system font, for the widgets asked not to use a bitmap font.
//
// Without a width the text is a single line sized to its text; with one it wraps inside a box of
// that width (and of the given height, when one is given). The fill colour is the first three
// components of fontColor / 255; each must lie within 0..255 (a programming error otherwise,
// raised as tarnwickLib::ColorError); alpha is ignored.
#include <optional>
#include <string>
#include <vector>

#include "platform/text.h"

namespace ui {

class twk_text : public platform::Text {
  public:
    struct Options {
        std::string text = "ENTER TEXT HERE";
        double x = 0;
        double y = 0;
        std::optional<double> width = std::nullopt;
        std::optional<double> height = std::nullopt;
        std::string font = platform::kSystemFont;  // a .ttf path
        double fontSize = 24;
        std::vector<double> fontColor = {255, 255, 255};
        platform::TextAlign align = platform::TextAlign::Center;
    };

    twk_text();
    explicit twk_text(const Options& options);

    // The fill colour, fractions 0..1.
    void setFillColor(double r, double g, double b);
    // Shows another text, keeping the box's height when one was given.
    void setText(std::string text);

  private:
    std::optional<double> boxHeight_;
};

}  // namespace ui
