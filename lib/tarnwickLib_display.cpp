// Display helpers over the platform's scene graph: outlined text and fill effects.
#include <algorithm>
#include <cmath>
#include <map>

#include "lib/tarnwickLib.h"
#include "platform/display.h"
#include "platform/image.h"
#include "platform/renderer.h"
#include "platform/text.h"

namespace lib::tarnwickLib {

namespace {

// Builds outlined text from offset copies and gives display objects a fill effect, with the
// Gaussian blur worked out on pixel data. applyEffect records the effect in one table keyed by
// object address, and fillEffectOf reads it back from there. For a blur on an image, applyEffect
// also runs the picture's pixels through applyGaussianBlur, shows the result and keeps the earlier
// picture in the table entry. The blur turns its options into two kernels, then makes one pass
// along rows and one along columns.
constexpr const char* kFile = "tarnwickLib.cpp";

platform::Color toPlatformColor(const Color255& color) {
    const auto c = convertRGBA(color[0], color[1], color[2], color[3]);
    return {static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2]),
            static_cast<float>(c[3])};
}

std::shared_ptr<platform::Text> textCopy(const std::string& text, const std::string& font,
                                         double fontSize, platform::Color color, float x, float y) {
    auto copy = std::make_shared<platform::Text>(platform::Text::Options{
        .text = text,
        .font = font,
        .fontSize = static_cast<float>(fontSize),
        .color = color,
        .align = platform::TextAlign::Center,
        .wrapWidth = std::nullopt,
    });
    // With the anchor in the middle, x and y place the text's centre, so outline and fill copies
    // share one reference point.
    copy->setAnchor(0.5f, 0.5f);
    copy->setPosition(x, y);
    return copy;
}

// Effects by object. The weak reference tells a live object from a new one that happens to
// reuse a destroyed object's address; expired entries are dropped on every change.
struct EffectEntry {
    std::weak_ptr<const platform::DisplayObject> owner;
    FillEffect effect;
    // For an image under a blur: the picture it had before, shown again when the effect goes.
    std::shared_ptr<platform::Picture> unblurred;
};

std::map<const platform::DisplayObject*, EffectEntry>& effects() {
    static std::map<const platform::DisplayObject*, EffectEntry> table;
    return table;
}

// Has to run before a lookup that goes by address alone: afterwards, an entry found under an
// address belongs to the object living there now.
void dropExpiredEffects() {
    std::erase_if(effects(), [](const auto& entry) { return entry.second.owner.expired(); });
}

// Returns an odd number of weights that sum to 1, or an empty list, which blurPass takes as no
// blur in that direction. With no options set, 8 taps become 9, sigma is 4.5 and the radius is 4.
std::vector<double> gaussianKernel(const BlurPass& pass) {
    int taps = pass.blurSize.value_or(8);
    if (taps < 2) {
        return {};
    }
    if (taps % 2 == 0) {
        ++taps;
    }
    const double sigma = pass.sigma.value_or(taps / 2.0);
    // The negated test also catches a NaN sigma, which a plain "sigma <= 0" would let through.
    if (!(sigma > 0)) {
        return {};
    }
    const int radius = taps / 2;
    std::vector<double> weights(static_cast<std::size_t>(taps));
    double total = 0;
    for (int i = -radius; i <= radius; ++i) {
        const double w = std::exp(-(i * i) / (2 * sigma * sigma));
        weights[static_cast<std::size_t>(i + radius)] = w;
        total += w;
    }
    // Dividing by the total keeps an area of one flat colour at the same brightness.
    for (double& w : weights) {
        w /= total;
    }
    return weights;
}

// One pass along rows (dx = 1) or columns (dx = 0) over premultiplied channels.
void blurPass(std::vector<double>& channels, int width, int height, bool alongRows,
              const std::vector<double>& kernel) {
    if (kernel.empty()) {
        return;
    }
    const int radius = static_cast<int>(kernel.size() / 2);
    // Results go to a second buffer because later pixels still need the unblurred values of their
    // neighbours.
    std::vector<double> out(channels.size());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            double sum[4] = {0, 0, 0, 0};
            for (int k = -radius; k <= radius; ++k) {
                // Past the border the edge pixel is repeated, so the full kernel weight is still
                // used: at x = 1 with k = -4, column -3 becomes column 0.
                const int sx = alongRows ? std::clamp(x + k, 0, width - 1) : x;
                const int sy = alongRows ? y : std::clamp(y + k, 0, height - 1);
                const double w = kernel[static_cast<std::size_t>(k + radius)];
                const std::size_t at = (static_cast<std::size_t>(sy) * width + sx) * 4;
                for (int c = 0; c < 4; ++c) {
                    sum[c] += w * channels[at + c];
                }
            }
            const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 4;
            for (int c = 0; c < 4; ++c) {
                out[at + c] = sum[c];
            }
        }
    }
    channels.swap(out);
}

}  // namespace

std::shared_ptr<platform::Group> newStrokeText(const std::string& text, const std::string& font,
                                               double fontSize, const Color255& fillColor,
                                               int strokeWidth, const Color255& strokeColor) {
    const platform::Color fill = toPlatformColor(fillColor);
    const platform::Color stroke = toPlatformColor(strokeColor);
    auto group = std::make_shared<platform::Group>();
    // A negative width counts as 0 and leaves just the fill copy. Width 1 gives a 3 by 3 grid
    // without its centre, so 8 outline copies; width 2 gives 24, so the number of text objects
    // grows with the square of the width.
    const int w = std::max(strokeWidth, 0);
    for (int dx = -w; dx <= w; ++dx) {
        for (int dy = -w; dy <= w; ++dy) {
            if (dx != 0 || dy != 0) {
                group->insert(textCopy(text, font, fontSize, stroke, static_cast<float>(dx),
                                       static_cast<float>(dy)));
            }
        }
    }
    group->insert(textCopy(text, font, fontSize, fill, 0, 0));
    return group;
}

void applyEffect(platform::DisplayObject& object, const std::optional<FillEffect>& effect) {
    dropExpiredEffects();
    auto* image = dynamic_cast<platform::Image*>(&object);
    // An image shows its own picture again before any new effect is worked out from it.
    std::shared_ptr<platform::Picture> unblurred;
    if (const auto it = effects().find(&object); it != effects().end()) {
        // Taken out before the erase below, which destroys the entry and its reference to the
        // picture. Restoring first also means a second blur starts from the original and does not
        // add to the first.
        unblurred = std::move(it->second.unblurred);
        if (image && unblurred) {
            image->setPicture(unblurred);
        }
        effects().erase(it);
    }
    if (!effect) {
        return;
    }
    // An object no shared pointer owns yields an empty weak reference, and its entry would count
    // as expired at once. By this point the previous effect has already been removed.
    std::weak_ptr<const platform::DisplayObject> owner = object.weak_from_this();
    if (owner.expired()) {
        printError("the display object is not held by a shared pointer", kFile, "applyEffect()");
        return;
    }
    // For an effect other than the Gaussian blur just the name is recorded; its options stay at
    // their defaults.
    FillEffect stored{.name = effect->name, .options = {}};
    std::shared_ptr<platform::Picture> keep;
    if (effect->name == kGaussianBlurEffect) {
        stored.options = effect->options;
        // The scene graph's fill effect: an image is drawn from a blurred copy of its picture.
        if (image && image->picture()) {
            platform::Pixels pixels = image->picture()->pixels();
            applyGaussianBlur(pixels, stored.options);
            // If no picture comes back, the image keeps the one it has and nothing is stored for
            // restoring, but the effect is still recorded.
            if (auto blurred = platform::Picture::fromPixels(pixels)) {
                keep = image->picture();
                image->setPicture(std::move(blurred));
            }
        }
    }
    effects()[&object] = {
        .owner = std::move(owner), .effect = std::move(stored), .unblurred = std::move(keep)};
}

std::optional<FillEffect> fillEffectOf(const platform::DisplayObject& object) {
    const auto it = effects().find(&object);
    // Reading does not clear out stale entries, so an expired owner has to be treated as no effect
    // here.
    if (it == effects().end() || it->second.owner.expired()) {
        return std::nullopt;
    }
    return it->second.effect;
}

void applyGaussianBlur(platform::Pixels& pixels, const FillEffectOptions& options) {
    const int width = pixels.width;
    const int height = pixels.height;
    // A buffer too short for its stated size is left unchanged. The cast comes first so that the
    // product is not computed in int.
    if (width <= 0 || height <= 0 ||
        pixels.rgba.size() < static_cast<std::size_t>(width) * height * 4) {
        return;
    }
    const auto horizontal = gaussianKernel(options.horizontal.value_or(BlurPass{}));
    const auto vertical = gaussianKernel(options.vertical.value_or(BlurPass{}));
    std::vector<double> channels(static_cast<std::size_t>(width) * height * 4);
    for (std::size_t i = 0; i < channels.size(); i += 4) {
        // Colour is weighted by alpha so that the hidden colour of transparent pixels does not
        // bleed into visible ones: 200 at alpha 128 becomes about 100.4.
        const double alpha = pixels.rgba[i + 3] / 255.0;
        for (std::size_t c = 0; c < 3; ++c) {
            channels[i + c] = pixels.rgba[i + c] * alpha;
        }
        channels[i + 3] = pixels.rgba[i + 3];
    }
    blurPass(channels, width, height, true, horizontal);
    blurPass(channels, width, height, false, vertical);
    for (std::size_t i = 0; i < channels.size(); i += 4) {
        const double alpha = channels[i + 3];
        for (std::size_t c = 0; c < 3; ++c) {
            // Undoes the weighting with the blurred alpha, so 100.4 at alpha 128 returns to 200.
            // Zero alpha gives colour 0 and avoids a division by zero.
            const double straight = alpha > 0 ? channels[i + c] * 255.0 / alpha : 0;
            pixels.rgba[i + c] = static_cast<uint8_t>(std::clamp(std::lround(straight), 0L, 255L));
        }
        pixels.rgba[i + 3] = static_cast<uint8_t>(std::clamp(std::lround(alpha), 0L, 255L));
    }
}

}  // namespace lib::tarnwickLib
