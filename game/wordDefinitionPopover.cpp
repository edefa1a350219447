/*
 * Builds the whole panel in the constructor and takes it apart in destroy. The constructor checks
 * the options, then puts the dimmed image, panel, title band, scroll area and close button under
 * one group, filling the scroll area through addText while a running y marks the next free
 * position. Touch, button and back key all end in closeSoon, which defers destroy to between
 * frames. The deferred close and the back-key layer are registered with scope_, which destroy
 * cancels before it releases anything.
 */
#include "game/wordDefinitionPopover.h"

#include <cctype>
#include <stdexcept>

#include "game/dictionaryAtlas.h"
#include "platform/runtime.h"
#include "platform/scenes.h"
#include "platform/touch.h"

namespace game {

namespace {

// Called from the initialiser list and reads options_, so options_ must stay declared before
// runtime_ in the class: members are initialised in that order. Throwing here keeps the
// constructor body from dereferencing a null pointer.
platform::Runtime* requireAll(const wordDefinitionPopoverOptions& options) {
    if (options.runtime == nullptr || options.scenes == nullptr || options.globals == nullptr ||
        options.atlas == nullptr) {
        throw std::invalid_argument(
            "the definition popover needs the configuration, the word lists, a runtime and the "
            "scene manager");
    }
    return options.runtime;
}

// The contains test must precede the indexing, because [] with a missing key is undefined on a
// const json object. A null entry, a missing key or a non-string value gives an empty string, so
// callers test only for emptiness.
std::string text(const nlohmann::json& entry, const char* key) {
    if (entry.is_object() && entry.contains(key) && entry[key].is_string()) {
        return entry[key].get<std::string>();
    }
    return "";
}

// Elements that are not strings are dropped one by one. A null entry, such as referenceEntry_ when
// no lookup succeeded, gives an empty list.
std::vector<std::string> examples(const nlohmann::json& entry) {
    std::vector<std::string> out;
    if (entry.is_object() && entry.contains("examples") && entry["examples"].is_array()) {
        for (const auto& e : entry["examples"]) {
            if (e.is_string()) {
                out.push_back(e.get<std::string>());
            }
        }
    }
    return out;
}

// The first character raised when it is a lower-case letter, in straight double quotes.
std::string quoted(std::string example) {
    if (!example.empty() && example[0] >= 'a' && example[0] <= 'z') {
        example[0] = static_cast<char>(example[0] - 'a' + 'A');
    }
    return "\"" + example + "\"";
}

std::vector<double> rgba(const res::ColorRGBA& c) {
    return {static_cast<double>(c[0]), static_cast<double>(c[1]), static_cast<double>(c[2]),
            static_cast<double>(c[3])};
}

}  // namespace

wordDefinitionPopover::wordDefinitionPopover(wordDefinitionPopoverOptions options)
    : options_(std::move(options)), runtime_(requireAll(options_)) {
    const res::Globals& g = *options_.globals;
    const float cx = static_cast<float>(g.actualContentCenterX);
    const float cy = static_cast<float>(g.actualContentCenterY);
    // Leaves 45 at each side: with a centre of (320, 480) the panel is 2 * 320 - 90 = 550 wide,
    // from x 45 to 595, and its top is at 480 - 522 / 2 = 219.
    const double panelWidth = 2 * g.actualContentCenterX - 90;
    const double panelLeft = cx - panelWidth / 2;
    const double panelTop = cy - panelHeight / 2;
    const std::string& skinImages = g.selectedSkin.paths.images;
    const std::vector<double> accent =
        rgba(g.selectedSkin.bitmapFonts.defaultNormal.accentColorRGB);

    view_ = std::make_shared<platform::Group>();
    view_->name = "wordDefinitionPopover";
    if (options_.parentView) {
        options_.parentView->insert(view_);
    }

    // The dimmed background: a touch ending or cancelled on it closes; it takes every touch.
    modal_ = std::make_shared<platform::Image>(
        platform::Image::Options{skinImages + "popoverModalBackground.png",
                                 static_cast<float>(g.magicBackgroundWidth),
                                 static_cast<float>(g.magicBackgroundHeight),
                                 {}});
    modal_->setAnchor(0.5f, 0.5f);
    modal_->setPosition(cx, cy);
    modal_->alpha = 0.6f;
    modal_->name = "popoverBackground";
    if (runtime_) {
        runtime_->coverWindow(scope_, modal_, static_cast<float>(g.magicBackgroundWidth),
                              static_cast<float>(g.magicBackgroundHeight));
    }
    modal_->touchHandler = [this](const platform::TouchEvent& e) {
        if (e.phase == platform::TouchPhase::Ended || e.phase == platform::TouchPhase::Cancelled) {
            closeSoon();
        }
        return true;
    };
    view_->insert(modal_);

    // The panel, which takes every touch and does nothing with it.
    panel_ =
        std::make_shared<platform::Image>(platform::Image::Options{g.paths.images + "white.png",
                                                                   static_cast<float>(panelWidth),
                                                                   static_cast<float>(panelHeight),
                                                                   {}});
    panel_->setAnchor(0.5f, 0.5f);
    panel_->setPosition(cx, cy);
    panel_->name = "popoverPanel";
    // Without this handler a touch ending on the panel could pass through to modal_ and close the
    // popover.
    panel_->touchHandler = [](const platform::TouchEvent&) { return true; };
    view_->insert(panel_);

    // The title band: the word in capitals, and the divider at the band's bottom.
    titleGroup_ = std::make_shared<platform::Group>();
    titleGroup_->setPosition(cx, static_cast<float>(panelTop + titleBandHeight / 2));
    view_->insert(titleGroup_);
    ui::twk_bitmapText::Options t =
        ui::twk_bitmapText::Options::fromRecord(g.defaultBitmapTextOptions);
    std::string word = text(options_.wordEntry, "word");
    for (char& c : word) {
        // The cast matters: toupper is undefined for negative values other than EOF, which bytes
        // above 127 become where char is signed.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    t.text = word;
    t.fontId = g.selectedSkin.bitmapFonts.defaultNormal.fontId.medium;
    t.fontSize = 42;
    t.fontColor = accent;
    t.textFlow = platform::TextFlow::Left;
    t.originX = ui::twk_bitmapText::OriginX::left;
    t.originY = ui::twk_bitmapText::OriginY::center;
    // Measured from the group's middle: for a 550 wide panel, -275 + 20 = -255, which lines the
    // title up with the scroll area, 20 inside the panel's left edge.
    t.x = -panelWidth / 2 + 20;
    t.y = 0;
    title_ = std::make_shared<ui::twk_bitmapText>(t);
    title_->name = "popoverTitle";
    titleGroup_->insert(title_);
    divider_ = std::make_shared<platform::Rect>(static_cast<float>(panelWidth),
                                                static_cast<float>(dividerHeight));
    divider_->fillColor = platform::Color{1 / 255.0f, 104 / 255.0f, 147 / 255.0f, 1};
    divider_->setAnchor(0.5f, 0.5f);
    divider_->setPosition(0, static_cast<float>(titleBandHeight / 2));
    divider_->name = "popoverDivider";
    titleGroup_->insert(divider_);

    // The scroll area.
    platform::ScrollView::Options so;
    so.width = static_cast<float>(panelWidth - 40);
    // What remains under the title band with a gap of 10 above and below: 522 - 80 - 4 - 20 = 418.
    // With the panel's top at 219 the area runs from 313 to 731, and the panel ends at 741.
    so.height = static_cast<float>(panelHeight - titleBandHeight - dividerHeight - 10 - 10);
    so.hideScrollBar = true;
    so.runtime = runtime_;
    scroll_ = std::make_shared<platform::ScrollView>(so);
    scroll_->setPosition(static_cast<float>(panelLeft + 20),
                         static_cast<float>(panelTop + titleBandHeight + dividerHeight + 10));
    scroll_->name = "popoverScroll";
    view_->insert(scroll_);

    // The body, top-down.
    // An entry with nothing but its word (no part of speech, definition, reference or
    // examples) shows the word alone; otherwise every line is laid out, a missing text empty.
    const std::string partOfSpeech = text(options_.wordEntry, "partOfSpeech");
    const bool hasBody = !partOfSpeech.empty() || !text(options_.wordEntry, "definition").empty() ||
                         !text(options_.wordEntry, "referenceWord").empty() ||
                         !examples(options_.wordEntry).empty();
    // The top of the next text inside the scroll area, advanced by each measured height because
    // wrapping makes heights vary. With heights 40, 80 and 40, the part of speech sits at 0, the
    // definition at 60, the reference definition at 60 + 80 + 20 = 160 and the first example at
    // 240; without a reference definition the examples start at 180.
    double y = 0;
    if (hasBody) {
        auto pos = addText(partOfSpeech, 0, y, accent);
        y += pos->contentBounds().height() + 20;
        auto definition = addText(text(options_.wordEntry, "definition"), 20, y, accent);
        const std::string reference = text(options_.wordEntry, "referenceWord");
        bool referenceShown = false;
        if (!reference.empty()) {
            const auto found = options_.atlas->getWordEntry(dictionaryIds::master, reference);
            if (found) {
                // Kept even if its definition turns out empty, since its examples are still
                // appended below.
                referenceEntry_ = *found;
                const std::string referenceDefinition = text(referenceEntry_, "definition");
                if (!referenceDefinition.empty()) {
                    y += definition->contentBounds().height() + 20;
                    auto second = addText(referenceDefinition, 20, y, accent);
                    y += second->contentBounds().height() + 40;
                    referenceShown = true;
                }
            }
        }
        // The gap of 40 before the examples must be added exactly once: after the reference
        // definition if one was shown, otherwise here, whether the reference word was absent, not
        // found or without a definition.
        if (!referenceShown) {
            y += definition->contentBounds().height() + 40;
        }
        const std::vector<double> grey = {150, 150, 150, 255};
        std::vector<std::string> all = examples(options_.wordEntry);
        for (const std::string& e : examples(referenceEntry_)) {
            all.push_back(e);
        }
        for (const std::string& e : all) {
            auto example = addText(quoted(e), 20, y, grey);
            examples_.push_back(example);
            y += example->contentBounds().height() + 20;
        }
    }
    scroll_->updateContentHeight();

    // The close button, above the panel and the body.
    ui::twk_widget_actionButton::Options c;
    // Goes into view_ and not scroll_, so the button stays at the panel's top-right corner while
    // the body scrolls.
    c.parentView = view_;
    c.id = "close";
    c.x = panelLeft + panelWidth;
    c.y = panelTop;
    c.width = 60;
    c.height = 60;
    c.bitmapTextDefaults = &g.defaultBitmapTextOptions;
    c.textDefaults = &g.defaultTextOptions;
    c.defaultAppearance.backgroundImage.file = skinImages + "letterTile_red.png";
    c.defaultAppearance.iconImage = {.file = skinImages + "icon_x.png",
                                     .width = 30,
                                     .height = 30,
                                     .color = std::nullopt,
                                     .xOffset = 0,
                                     .yOffset = 0};
    // Calling destroy directly would release close_, the object this callback belongs to, while it
    // is still running.
    c.onRelease = [this](const ui::twk_widget_actionButton::Event&) { closeSoon(); };
    close_ = std::make_shared<ui::twk_widget_actionButton>(std::move(c));

    // The back key closes it first, before anything opened earlier.
    options_.scenes->addBackKeyLayer(scope_, view_->name, [this](const platform::KeyEvent&) {
        closeSoon();
        return true;
    });
}

wordDefinitionPopover::~wordDefinitionPopover() {
    destroy();
}

// Needs scroll_ to exist. The origin is the text's top left, so a caller can add the returned
// label's height to y to place the next one.
std::shared_ptr<ui::twk_bitmapText> wordDefinitionPopover::addText(
    const std::string& body, double x, double y, const std::vector<double>& color) {
    const res::Globals& g = *options_.globals;
    ui::twk_bitmapText::Options t =
        ui::twk_bitmapText::Options::fromRecord(g.defaultBitmapTextOptions);
    t.text = body;
    t.fontId = g.selectedSkin.bitmapFonts.defaultNormal.fontId.medium;
    t.fontSize = 32;
    t.fontColor = color;
    t.textFlow = platform::TextFlow::Left;
    t.originX = ui::twk_bitmapText::OriginX::left;
    t.originY = ui::twk_bitmapText::OriginY::top;
    // This is 80 less than the panel's width: for 550 it is 470, so a text at x 20 in the 510 wide
    // scroll area ends by 490 and keeps 20 free on both sides.
    t.wrapWidth = 2 * g.actualContentCenterX - 90 - 80;
    t.x = x;
    t.y = y;
    auto label = std::make_shared<ui::twk_bitmapText>(t);
    label->name = "popoverBody";
    scroll_->insert(label);
    body_.push_back(label);
    return label;
}

void wordDefinitionPopover::closeSoon() {
    // After the touch that closes it has been dispatched: its objects go between frames.
    runtime_->runBetweenFrames(scope_, [this] { destroy(); });
}

void wordDefinitionPopover::destroy() {
    // A null view_ marks the popover as destroyed, so it is reset last, and a second call, such as
    // the destructor's after a close, stops here.
    if (!view_) {
        return;
    }
    scope_.cancelAll();
    if (scroll_) {
        // The labels in examples_ are in body_ too, so this loop covers both lists.
        for (auto& body : body_) {
            body->remove();
        }
        body_.clear();
        examples_.clear();
        scroll_->removeSelf();
        scroll_.reset();
    }
    if (close_) {
        close_->destroy();
        close_.reset();
    }
    if (title_) {
        title_->remove();
        title_.reset();
    }
    divider_.reset();
    if (titleGroup_) {
        titleGroup_->removeSelf();
        titleGroup_.reset();
    }
    if (panel_) {
        panel_->removeSelf();
        panel_.reset();
    }
    if (modal_) {
        modal_->removeSelf();
        modal_.reset();
    }
    view_->removeSelf();
    view_.reset();
}

}  // namespace game
