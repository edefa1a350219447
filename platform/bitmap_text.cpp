/*
 * Decodes UTF-8 text, lays it out in a bitmap font and draws each character as a region of the
 * font's atlas. layout() keeps the codes that have glyphs, wraps and measures the lines, then
 * builds one Group with one BitmapGlyphImage for each character. The constructor and the setters
 * for text, wrapping and spacing rerun it from scratch, so holders taken from characters_ earlier
 * no longer belong to the text. setColor() instead updates the existing images.
 */
#include "platform/bitmap_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/bitmap_font.h"
#include "platform/draw_context.h"
#include "platform/image.h"
#include "platform/log.h"

namespace platform {

// A broken sequence yields U+FFFD for its first byte and decoding resumes at the next byte, so the
// loop always advances. For C3 A9 the lead byte gives 3, and the second makes it (3 << 6) | 0x29 =
// 0xE9.
std::vector<uint32_t> decodeUtf8(const std::string& text) {
    std::vector<uint32_t> out;
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        const unsigned char b = s[i];
        size_t extra = 0;
        uint32_t code = b;
        if (b >= 0x80) {
            if ((b >> 5) == 0x6) {
                extra = 1, code = b & 0x1Fu;
            } else if ((b >> 4) == 0xE) {
                extra = 2, code = b & 0x0Fu;
            } else if ((b >> 3) == 0x1E) {
                extra = 3, code = b & 0x07u;
            } else {
                extra = n;  // a stray continuation byte or an invalid lead byte
            }
        }
        // i + extra is the index of the sequence's last byte, so one cut off by the end of the
        // text is rejected before it is read. A bad lead byte, with extra set to n, fails here
        // too.
        bool ok = i + extra < n;
        for (size_t k = 1; ok && k <= extra; ++k) {
            ok = (s[i + k] & 0xC0) == 0x80;
            code = (code << 6) | (s[i + k] & 0x3Fu);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(code);
        i += extra + 1;
    }
    return out;
}

BitmapGlyphImage::BitmapGlyphImage(std::shared_ptr<Picture> atlas, int sx, int sy, int sw, int sh)
    : atlas_(std::move(atlas)), sourceX_(sx), sourceY_(sy), sourceW_(sw), sourceH_(sh) {
    setWidth(static_cast<float>(sw));
    setHeight(static_cast<float>(sh));
    hitWithinOwnRect_ = true;
}

void BitmapGlyphImage::digestLook(LookDigest& digest) const {
    DisplayObject::digestLook(digest);
    digest.add(static_cast<const void*>(atlas_.get()));
    digest.add((static_cast<uint64_t>(sourceX_) << 32) | static_cast<uint32_t>(sourceY_));
    digest.add((static_cast<uint64_t>(sourceW_) << 32) | static_cast<uint32_t>(sourceH_));
}

void BitmapGlyphImage::draw(DrawContext& context, const Affine& parentToPixels, float parentAlpha) {
    const float alphaHere = parentAlpha * alpha;
    if (!isVisible || alphaHere <= 0.0f || !atlas_ || sourceW_ <= 0 || sourceH_ <= 0) {
        return;
    }
    // The tint's own alpha is not used here: opacity comes from alpha, which is why layout() and
    // setColor() copy color.a into it.
    context.drawPictureRegion(localTransform().then(parentToPixels), localRect(), atlas_,
                              SDL_Rect{sourceX_, sourceY_, sourceW_, sourceH_},
                              Color{tint.r, tint.g, tint.b, alphaHere}, blendMode, periodicSize_);
}

BitmapText::BitmapText(Options options) : options_(std::move(options)) {
    setAnchorX(options_.anchorX);
    setAnchorY(options_.anchorY);
    hitWithinOwnRect_ = true;
    // Looked up only here, so a font registered under this id later does not reach this text.
    font_ = BitmapFonts::find(options_.fontId);
    if (!font_) {
        logError("BitmapText: no bitmap font is registered as '" + options_.fontId +
                 "'; the text draws nothing");
    }
    layout();
}

void BitmapText::setText(std::string text) {
    options_.text = std::move(text);
    layout();
}

void BitmapText::setColor(Color color) {
    options_.color = color;
    for (const Character& c : characters_) {
        c.glyph->tint = color;
        c.glyph->alpha = color.a;
    }
}

void BitmapText::setWrapWidth(std::optional<float> wrapWidth) {
    options_.wrapWidth = wrapWidth;
    layout();
}

void BitmapText::setSpacing(float charSpacing, float lineSpacing) {
    options_.charSpacing = charSpacing;
    options_.lineSpacing = lineSpacing;
    layout();
}

void BitmapText::layout() {
    clear();
    characters_.clear();
    lineWidths_.clear();
    if (!font_) {
        setWidth(options_.fixedWidth.value_or(0));
        setHeight(options_.fixedHeight.value_or(0));
        return;
    }
    const BitmapFont& font = *font_;
    const float spacing = options_.charSpacing;

    // Break the text into lines of glyphs; characters without a glyph are left out.
    std::vector<std::vector<uint32_t>> lines(1);
    std::vector<uint32_t> missing;
    // The list starts with one line, so an empty text still takes one line's height. Dropping the
    // carriage return makes CR LF count as a single break.
    for (uint32_t code : decodeUtf8(options_.text)) {
        if (code == '\n') {
            lines.emplace_back();
        } else if (code == '\r') {
            continue;
        } else if (font.glyph(code)) {
            lines.back().push_back(code);
        } else if (std::find(missing.begin(), missing.end(), code) == missing.end()) {
            missing.push_back(code);
        }
    }
    if (!missing.empty()) {
        std::string codes;
        for (uint32_t code : missing) {
            char buffer[16];
            std::snprintf(buffer, sizeof buffer, "%sU+%04X", codes.empty() ? "" : ", ", code);
            codes += buffer;
        }
        logError("BitmapText: font '" + options_.fontId + "' has no glyph for " + codes +
                 "; left out of \"" + options_.text + "\"");
    }

    // Spacing and kerning go between characters, not after the last: three advances of 10 with
    // spacing 2 and no kerning give 34. The placement loop below must add up the same way, or
    // centred and right-aligned lines shift.
    const auto measure = [&](const std::vector<uint32_t>& line) {
        float w = 0;
        for (size_t i = 0; i < line.size(); ++i) {
            if (i > 0) {
                w += spacing + static_cast<float>(font.kerning(line[i - 1], line[i]));
            }
            w += static_cast<float>(font.glyph(line[i])->xadvance);
        }
        return w;
    };
    const auto trimSpaces = [](std::vector<uint32_t>& line) {
        while (!line.empty() && line.back() == ' ') {
            line.pop_back();
        }
    };

    std::vector<std::vector<uint32_t>> wrapped;
    for (auto& paragraph : lines) {
        if (!options_.wrapWidth) {
            wrapped.push_back(std::move(paragraph));
            continue;
        }
        const float wrap = *options_.wrapWidth;
        std::vector<uint32_t> line;
        for (uint32_t code : paragraph) {
            line.push_back(code);
            // A space never triggers a break, and a lone character stays even when wider than the
            // wrap width. With advances of 10, no spacing or kerning and a wrap of 45, the d of
            // "ab cd" makes 50, so "ab" ends the line and "cd" starts the next.
            if (code == ' ' || line.size() == 1 || measure(line) <= wrap) {
                continue;
            }
            // Too wide: break after the last space, or else before this character.
            const auto space = std::find(line.rbegin(), line.rend(), ' ');
            std::vector<uint32_t> rest;
            if (space != line.rend()) {
                // base() of a reverse iterator points one past the element found, so the space
                // stays on the old line and is trimmed there.
                const auto cut = space.base();  // just after the space
                rest.assign(cut, line.end());
                line.erase(cut, line.end());
            } else {
                rest.push_back(code);
                line.pop_back();
            }
            trimSpaces(line);
            // A line of nothing but spaces is dropped here instead of leaving a blank line.
            if (!line.empty()) {
                wrapped.push_back(std::move(line));
            }
            line = std::move(rest);
        }
        // The last piece is pushed even when empty, which keeps blank lines. Its trailing spaces
        // are not trimmed and count in its width.
        wrapped.push_back(std::move(line));
    }

    float blockW = 0;
    for (const auto& line : wrapped) {
        lineWidths_.push_back(measure(line));
        blockW = std::max(blockW, lineWidths_.back());
    }
    const float lineHeight = static_cast<float>(font.lineHeight());
    const float n = static_cast<float>(wrapped.size());
    setWidth(options_.fixedWidth.value_or(blockW));
    // Two lines of height 20 with lineSpacing 4 give 44. With anchorY 0.5 the top is then -22, and
    // the second line starts at 2.
    setHeight(options_.fixedHeight.value_or(n * lineHeight + (n - 1) * options_.lineSpacing));
    const float left = -anchorX() * width(), top = -anchorY() * height();

    for (size_t l = 0; l < wrapped.size(); ++l) {
        const auto& line = wrapped[l];
        float pen = 0;
        switch (options_.flow) {
            case TextFlow::Left:
                break;
            case TextFlow::Center:
                // In a width of 100 a line of 60 starts at 20. A line wider than a fixed width
                // gets a negative pen and overhangs both sides equally.
                pen = (width() - lineWidths_[l]) / 2;
                break;
            case TextFlow::Right:
                pen = width() - lineWidths_[l];
                break;
        }
        const float lineTop = top + static_cast<float>(l) * (lineHeight + options_.lineSpacing);
        for (size_t i = 0; i < line.size(); ++i) {
            const BitmapGlyph& g = *font.glyph(line[i]);
            if (i > 0) {
                pen += spacing + static_cast<float>(font.kerning(line[i - 1], line[i]));
            }
            auto image =
                std::make_shared<BitmapGlyphImage>(font.atlas(), g.x, g.y, g.width, g.height);
            image->tint = options_.color;
            image->alpha = options_.color.a;
            auto holder = std::make_shared<Group>();
            // The holder sits at the middle of the glyph's image: pen 30, xoffset 2 and width 9
            // put it 36.5 from the left edge. Dividing by 2.0f keeps the half pixel.
            holder->setPosition(left + pen + static_cast<float>(g.xoffset) + g.width / 2.0f,
                                lineTop + static_cast<float>(g.yoffset) + g.height / 2.0f);
            holder->insert(image);
            insert(holder);
            characters_.push_back(
                Character{line[i], static_cast<int>(l), holder->x(), holder->y(), holder, image});
            pen += static_cast<float>(g.xadvance);
        }
    }
}

Bounds BitmapText::contentBounds() const {
    return DisplayObject::contentBounds();
}

DisplayObject* BitmapText::hitTestInParent(float parentX, float parentY, bool hiddenAbove) {
    return DisplayObject::hitTestInParent(parentX, parentY, hiddenAbove);
}

void BitmapText::digestLook(LookDigest& digest) const {
    Group::digestLook(digest);
    // draw() depends on showOrigin, so the digest has to include it.
    digest.add(static_cast<uint64_t>(options_.showOrigin));
}

void BitmapText::draw(DrawContext& context, const Affine& parentToPixels, float parentAlpha) {
    Group::draw(context, parentToPixels, parentAlpha);
    if (options_.showOrigin && isVisible && parentAlpha * alpha > 0) {
        // A marker four pixels across, whatever the text's scale.
        const Affine toPixels = localTransform().then(parentToPixels);
        // The root of the determinant is the average scale: a = d = 2 with b = c = 0 gives 2, so
        // half is 1 local unit, or 2 pixels. A transform collapsed to nothing gives half 0 instead
        // of a division by zero.
        const double scale =
            std::sqrt(std::fabs(toPixels.a * toPixels.d - toPixels.b * toPixels.c));
        const float half = scale > 0 ? static_cast<float>(2 / scale) : 0;
        context.fillRect(toPixels, Bounds{-half, -half, half, half}, Color{1, 0, 0, 1},
                         BlendMode::Normal);
    }
}

}  // namespace platform
