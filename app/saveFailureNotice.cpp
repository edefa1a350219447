/*
 * Polls for a failed save on frame events and answers one with a red band and a line of white
 * text. The frame listener passes the file name it takes to show(), which builds the band and sets
 * the timer that calls hide(). The band pointer is the state they share: while it is set, the
 * listener asks for no further failure.
 */
#include "app/saveFailureNotice.h"

#include <stdexcept>
#include <utility>

#include "lib/tarnwickLib.h"
#include "platform/bitmap_font.h"
#include "platform/bitmap_text.h"
#include "platform/shapes.h"

namespace app {

namespace {

constexpr float kBandHeight = 72;
constexpr float kTextSize = 26;

}  // namespace

saveFailureNotice::saveFailureNotice(saveFailureNoticeOptions options)
    : options_(std::move(options)) {
    if (!options_.runtime || !options_.failures) {
        throw std::invalid_argument("saveFailureNotice needs a runtime and the save failures");
    }
    options_.runtime->addFrameListener(scope_, [this](const platform::FrameEvent&) {
        // The font test also protects show(), which reads the size of the font it finds without
        // checking for null.
        if (band_ || !platform::BitmapFonts::find(options_.fontId)) {
            return;
        }
        if (const auto filename = options_.failures->takeFirstUnannounced()) {
            show(*filename);
        }
    });
}

saveFailureNotice::~saveFailureNotice() {
    hide();
}

void saveFailureNotice::show(const std::string& filename) {
    tarnwickLib::printError("Could not save " + filename + "; the player was told", "appShell",
                            "saveFailureNotice");
    platform::Runtime& runtime = *options_.runtime;
    const float width = static_cast<float>(runtime.contentWidth());
    // The band sits on the lower edge: a content height of 480 puts its top at 408.
    const float top = static_cast<float>(runtime.contentHeight()) - kBandHeight;
    band_ = std::make_shared<platform::Group>();
    band_->name = kObjectName;
    auto ground = std::make_shared<platform::Rect>(width, kBandHeight);
    ground->fillColor = {0.55f, 0.08f, 0.08f, 0.92f};
    ground->setAnchor(0, 0);
    ground->setPosition(0, top);
    band_->insert(ground);
    const auto font = platform::BitmapFonts::find(options_.fontId);
    platform::BitmapText::Options textOptions;
    textOptions.fontId = options_.fontId;
    textOptions.text = kText;
    textOptions.color = {1, 1, 1, 1};
    auto text = std::make_shared<platform::BitmapText>(textOptions);
    // Scales the font from its own size to 26 units; a font of size 52 is drawn at 0.5.
    const float scale = kTextSize / static_cast<float>(font->size());
    text->setScale(scale, scale);
    text->setPosition(width / 2, top + kBandHeight / 2);
    band_->insert(text);
    runtime.topLayer().insert(band_);
    runtime.timers().after(scope_, options_.durationMs, [this] { hide(); });
}

void saveFailureNotice::hide() {
    if (band_) {
        band_->removeSelf();
        band_.reset();
    }
}

}  // namespace app
