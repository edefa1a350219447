#pragma once
// Text drawn with a registered bitmap font (bitmap_font.h), one display object per character.
//
// The text is laid out at the font's native size in font units (pixels of the atlas); scale the
// object to draw it at another size. Lines come from line breaks in the text and, with a wrap
// width, from breaking at spaces (a word wider than the wrap width is broken between
// characters). The block is the widest line wide (or the fixed width) and as high as its lines
// (or the fixed height); the anchor says which point of the block lies at the object's position
// (0, 0: top left; 0.5, 0.5: centre), and the flow aligns each line within the block.
//
// Every drawn character is a Group (character()) at the centre of its glyph at rest, holding the
// glyph's image (glyph()) at its own origin. The two levels can be animated independently by
// transitions or by hand: for instance an entrance on the characters and a wobble on the glyphs.
// Changing the text, its wrap width or its spacing lays it out afresh with new characters, which
// ends the transitions of the old ones. Characters the font has no glyph for are left out, with
// a log line.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/display.h"

namespace platform {

class BitmapFont;
struct Picture;

enum class TextFlow { Left, Center, Right };

// One glyph's image: a rectangle of the atlas drawn over the object's own rectangle.
class BitmapGlyphImage : public DisplayObject {
  public:
    BitmapGlyphImage(std::shared_ptr<Picture> atlas, int sourceX, int sourceY, int sourceW,
                     int sourceH);
    const char* kindName() const override { return "glyph"; }
    void digestLook(LookDigest& digest) const override;
    void draw(DrawContext& context, const Affine& parentToPixels, float parentAlpha) override;
    // Whether its drawn size comes back every cycle of an animation (a wobble of its scale): the
    // renderer then keeps copies of the sizes it comes back to (draw_context.h).
    void setPeriodicSize(bool periodic) { periodicSize_ = periodic; }
    bool periodicSize() const { return periodicSize_; }
    const std::shared_ptr<Picture>& atlas() const { return atlas_; }

  private:
    std::shared_ptr<Picture> atlas_;
    int sourceX_, sourceY_, sourceW_, sourceH_;
    bool periodicSize_ = false;
};

class BitmapText : public Group {
  public:
    struct Options {
        std::string fontId;  // a font registered with BitmapFonts
        std::string text;    // UTF-8
        TextFlow flow = TextFlow::Center;
        float anchorX = 0.5f;  // which point of the block lies at the position
        float anchorY = 0.5f;
        std::optional<float> wrapWidth;  // font units
        std::optional<float> fixedWidth, fixedHeight;
        float charSpacing = 0;    // added between two characters of a line, font units
        float lineSpacing = 0;    // added between two lines, font units
        Color color;              // tints every glyph; its alpha is the glyphs' opacity
        bool showOrigin = false;  // draws a marker at the position
    };

    struct Character {
        uint32_t code;
        int line;
        float restX, restY;  // the character's place at rest, local units
        std::shared_ptr<Group> holder;
        std::shared_ptr<BitmapGlyphImage> glyph;
    };

    explicit BitmapText(Options options);

    const std::shared_ptr<BitmapFont>& font() const { return font_; }
    const Options& options() const { return options_; }
    const std::string& text() const { return options_.text; }
    void setText(std::string text);
    void setColor(Color color);
    void setWrapWidth(std::optional<float> width);
    void setSpacing(float charSpacing, float lineSpacing);

    size_t numCharacters() const { return characters_.size(); }
    const std::vector<Character>& characters() const { return characters_; }
    Group& character(size_t index) const { return *characters_.at(index).holder; }
    BitmapGlyphImage& glyph(size_t index) const { return *characters_.at(index).glyph; }
    size_t numLines() const { return lineWidths_.size(); }
    // Width of a line in font units: the advances of its characters with spacing and kerning.
    float lineWidth(size_t line) const { return lineWidths_.at(line); }

    const char* kindName() const override { return "bitmapText"; }
    void digestLook(LookDigest& digest) const override;
    // The block's rectangle, not the glyphs': a text is laid out, hit and measured as a whole.
    Bounds contentBounds() const override;
    DisplayObject* hitTestInParent(float parentX, float parentY, bool hiddenAbove) override;
    void draw(DrawContext& context, const Affine& parentToPixels, float parentAlpha) override;

  private:
    void layout();
    Options options_;
    std::shared_ptr<BitmapFont> font_;
    std::vector<Character> characters_;
    std::vector<float> lineWidths_;
};

// Code points of UTF-8 text; a malformed byte gives U+FFFD.
std::vector<uint32_t> decodeUtf8(const std::string& text);

}  // namespace platform
