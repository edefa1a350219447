#pragma once
// System-font text drawn with SDL_ttf. Sizes are in content units; the glyphs are rendered at the
// screen's pixel density. width and height follow the text's measured size; with a wrap width the
// text breaks into lines no wider than it and width is the wrap width.
#include <memory>
#include <optional>
#include <string>

#include "platform/display.h"

namespace platform {

struct Picture;

enum class TextAlign { Left, Center, Right };

inline constexpr const char* kSystemFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline constexpr const char* kSystemFontBold =
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

class Text : public DisplayObject {
  public:
    struct Options {
        std::string text;
        std::string font = kSystemFont;  // a .ttf path
        float fontSize = 24;             // content units
        Color color;                     // white
        TextAlign align = TextAlign::Left;
        std::optional<float> wrapWidth;  // content units
    };
    explicit Text(Options options);
    ~Text() override;

    const std::string& text() const { return options_.text; }
    void setText(std::string text);
    float fontSize() const { return options_.fontSize; }
    void setFontSize(float size);
    const Color& color() const { return options_.color; }
    void setColor(Color color) { options_.color = color; }
    const Options& options() const { return options_; }

    const char* kindName() const override { return "text"; }
    void digestLook(LookDigest& digest) const override;
    void draw(DrawContext& context, const Affine& parentToPixels, float parentAlpha) override;

  private:
    void measure();
    std::shared_ptr<Picture> renderAt(int pixelSize) const;
    Options options_;
    std::shared_ptr<Picture> rendered_;  // glyphs at renderedPixelSize_
    int renderedPixelSize_ = 0;
};

}  // namespace platform
