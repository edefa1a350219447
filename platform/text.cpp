/*
 * Turns a string into a glyph picture through SDL_ttf and draws it, aligned and tinted, inside the
 * object's rectangle. Construction and changes to text or size go through measure(), which renders
 * at the current density and derives width and height from the pixels. draw() reuses that picture
 * and renders again only when its target needs another pixel size. Both rely on renderAt() and on
 * a font cache shared by all Text objects, and rendered_ and renderedPixelSize_ have to change
 * together.
 */
#include "platform/text.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cmath>
#include <map>

#include "platform/draw_context.h"
#include "platform/image.h"
#include "platform/log.h"
#include "platform/runtime.h"

namespace platform {
namespace {

// Lets the cache's unique_ptr release a font through SDL_ttf instead of delete.
struct FontCloser {
    void operator()(TTF_Font* font) const { TTF_CloseFont(font); }
};

// Open fonts by file and pixel size. SDL_ttf stays initialised for the life of the process.
TTF_Font* openFont(const std::string& file, int pixelSize) {
    // Entries are never evicted, so the returned pointer is borrowed and callers must not close
    // it.
    static std::map<std::pair<std::string, int>, std::unique_ptr<TTF_Font, FontCloser>> fonts;
    auto key = std::make_pair(file, pixelSize);
    if (auto it = fonts.find(key); it != fonts.end()) {
        return it->second.get();
    }
    if (!TTF_WasInit() && TTF_Init() != 0) {
        logError(std::string("Text: cannot start SDL_ttf: ") + TTF_GetError());
        return nullptr;
    }
    // A failure is not cached: each later request for the same key tries to open the file again
    // and logs again.
    TTF_Font* font = TTF_OpenFont(file.c_str(), pixelSize);
    if (!font) {
        logError("Text: cannot open font '" + file + "': " + TTF_GetError());
        return nullptr;
    }
    fonts.emplace(key, font);
    return font;
}

int wrappedAlign(TextAlign align) {
    switch (align) {
        case TextAlign::Center:
            return TTF_WRAPPED_ALIGN_CENTER;
        case TextAlign::Right:
            return TTF_WRAPPED_ALIGN_RIGHT;
        case TextAlign::Left:
            break;
    }
    // Left shares this return with values outside the enum.
    return TTF_WRAPPED_ALIGN_LEFT;
}

double currentDensity() {
    Runtime* rt = Runtime::current();
    // Without a runtime one content unit counts as one pixel, so text can still be measured.
    return rt ? rt->pixelsPerContentUnit() : 1.0;
}

}  // namespace

Text::Text(Options options) : options_(std::move(options)) {
    hitWithinOwnRect_ = true;
    measure();
}

Text::~Text() = default;

void Text::setText(std::string text) {
    if (text == options_.text) {
        return;
    }
    options_.text = std::move(text);
    measure();
    markLookChanged();
}

void Text::setFontSize(float size) {
    if (size == options_.fontSize) {
        return;
    }
    options_.fontSize = size;
    measure();
}

// The glyphs in white (colour and tint are applied when drawing) at a pixel size, or null when
// there is nothing to draw or the font cannot be used.
std::shared_ptr<Picture> Text::renderAt(int pixelSize) const {
    if (options_.text.empty()) {
        return nullptr;
    }
    TTF_Font* font = openFont(options_.font, pixelSize);
    if (!font) {
        return nullptr;
    }
    const SDL_Color white{255, 255, 255, 255};
    SDL_Surface* surface = nullptr;
    if (options_.wrapWidth) {
        // The font is shared through the cache, so another Text may have left its own alignment on
        // it; set it before each wrapped render.
        TTF_SetFontWrappedAlign(font, wrappedAlign(options_.align));
        const double pixelsPerUnit = pixelSize / static_cast<double>(options_.fontSize);
        // Wrap width in pixels: font size 24 rendered at 36 gives 1.5 pixels per unit, so 200
        // units become 300. The minimum of 1 matters because SDL_ttf takes 0 to mean breaking at
        // newlines only.
        const auto wrapPixels =
            static_cast<Uint32>(std::max(1L, std::lround(*options_.wrapWidth * pixelsPerUnit)));
        surface = TTF_RenderUTF8_Blended_Wrapped(font, options_.text.c_str(), white, wrapPixels);
    } else {
        surface = TTF_RenderUTF8_Blended(font, options_.text.c_str(), white);
    }
    if (!surface) {
        logError("Text: cannot render '" + options_.text + "': " + TTF_GetError());
        return nullptr;
    }
    return std::make_shared<Picture>(surface);
}

// Renders at the current screen density and sets width and height from the result.
void Text::measure() {
    renderedPixelSize_ =
        std::max(1, static_cast<int>(std::lround(options_.fontSize * currentDensity())));
    rendered_ = renderAt(renderedPixelSize_);
    // Uses the rounded pixel size rather than the density, so rounding does not distort the
    // layout: size 10 at density 1.25 renders at 13 pixels, and a picture 26 pixels high measures
    // 26 * 10 / 13 = 20 units.
    const float unitsPerPixel = options_.fontSize / static_cast<float>(renderedPixelSize_);
    float pixelH = 0;
    if (rendered_) {
        pixelH = static_cast<float>(rendered_->pixelHeight());
    } else if (TTF_Font* font = openFont(options_.font, renderedPixelSize_)) {
        pixelH = static_cast<float>(TTF_FontHeight(font));  // an empty text keeps a line's height
    }
    const float pixelW = rendered_ ? static_cast<float>(rendered_->pixelWidth()) : 0.0f;
    // With a wrap width this holds even for an empty text or a failed render; without one, both
    // give width 0.
    setWidth(options_.wrapWidth ? *options_.wrapWidth : pixelW * unitsPerPixel);
    setHeight(pixelH * unitsPerPixel);
}

// Digests what the glyphs are made from, not their pixels. setColor() only stores its value, so a
// new colour shows up here without a new render.
void Text::digestLook(LookDigest& digest) const {
    DisplayObject::digestLook(digest);
    digest.add(std::string_view(options_.text));
    digest.add(std::string_view(options_.font));
    digest.add(options_.fontSize);
    digest.add(static_cast<uint64_t>(options_.align));
    digest.add(options_.color.r);
    digest.add(options_.color.g);
    digest.add(options_.color.b);
    digest.add(options_.color.a);
}

void Text::draw(DrawContext& context, const Affine& parentToPixels, float parentAlpha) {
    const float alphaHere = parentAlpha * alpha;
    if (!isVisible || alphaHere <= 0.0f || options_.text.empty()) {
        return;
    }
    const int wanted = std::max(
        1, static_cast<int>(std::lround(options_.fontSize * context.pixelsPerContentUnit())));
    // The size is stored before the render is known to work, so a failed render is not repeated on
    // every draw at the same density.
    if (wanted != renderedPixelSize_) {
        // Sharp glyphs at this target's density; the measured size stays what layout saw.
        renderedPixelSize_ = wanted;
        rendered_ = renderAt(wanted);
    }
    if (!rendered_) {
        return;
    }
    const float unitsPerPixel = options_.fontSize / static_cast<float>(renderedPixelSize_);
    const float picW = rendered_->pixelWidth() * unitsPerPixel;
    const float picH = rendered_->pixelHeight() * unitsPerPixel;
    Bounds r = localRect();
    // Shifts the picture by the room left in the rectangle: with width 200 and a picture 80 wide,
    // Center adds 60 and Right adds 120.
    float left = r.xMin;
    if (options_.align == TextAlign::Center) {
        left += (r.width() - picW) / 2;
    } else if (options_.align == TextAlign::Right) {
        left += r.width() - picW;
    }
    const Bounds glyphs{left, r.yMin, left + picW, r.yMin + picH};
    const Color c = options_.color;
    context.drawPicture(localTransform().then(parentToPixels), glyphs, rendered_,
                        Color{c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * alphaHere},
                        blendMode);
}

}  // namespace platform
