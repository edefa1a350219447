#pragma once
// A modal panel showing one word's dictionary entry: the word as a title over a divider, then in
// a vertically scrolling column its part of speech, its definition, the definition of the word it
// refers to (looked up in the master list), its examples and the reference word's examples.
//
// It is shown at once when made, above whatever it is inserted into. A touch ending (or
// cancelled) on the dimmed background, a release of the close button, or the back key while it is
// the topmost thing on screen (a back-key layer of the scene manager) closes it; touches on
// the panel do nothing and never reach what lies below. An entry with nothing but its word (a
// word with neither definition nor base in the word list) shows the word alone; an entry missing
// only some fields lays out the rest, a missing text as an empty line.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/display.h"
#include "platform/image.h"
#include "platform/scope.h"
#include "platform/scroll_view.h"
#include "platform/shapes.h"
#include "res/globals.h"
#include "ui/twk_bitmapText.h"
#include "ui/twk_widget_actionButton.h"

namespace platform {
class Runtime;
class SceneManager;
}  // namespace platform

namespace game {

class dictionaryAtlas;

struct wordDefinitionPopoverOptions {
    // The group the popover goes into; none: it stands alone.
    std::shared_ptr<platform::Group> parentView{};
    // Required: the entry shown (word, partOfSpeech, definition, referenceWord, examples; any
    // may be missing, a missing text shows as empty).
    nlohmann::json wordEntry{};
    // Required: the configuration (skin images and fonts, shared images, content centre).
    const res::Globals* globals = nullptr;
    // Required: the word lists the reference word is looked up in.
    const game::dictionaryAtlas* atlas = nullptr;
    // Required: runs the scroll view and the deferred close.
    platform::Runtime* runtime = nullptr;
    // Required: the back key reaches the popover through it.
    // Without any of these the popover is not made (std::invalid_argument).
    platform::SceneManager* scenes = nullptr;
};

class wordDefinitionPopover {
  public:
    static constexpr double panelHeight = 522;
    static constexpr double titleBandHeight = 80;
    static constexpr double dividerHeight = 4;

    explicit wordDefinitionPopover(wordDefinitionPopoverOptions options);
    ~wordDefinitionPopover();
    wordDefinitionPopover(const wordDefinitionPopover&) = delete;
    wordDefinitionPopover& operator=(const wordDefinitionPopover&) = delete;

    // Removes every display object the popover made. Harmless a second time.
    void destroy();
    bool isDestroyed() const { return view_ == nullptr; }

    const std::shared_ptr<platform::Group>& view() const { return view_; }
    platform::ScrollView* scrollView() const { return scroll_.get(); }
    // The body texts, top to bottom (part of speech, definitions, examples).
    const std::vector<std::shared_ptr<ui::twk_bitmapText>>& bodyTexts() const { return body_; }
    const nlohmann::json& referenceWordEntry() const { return referenceEntry_; }

  private:
    std::shared_ptr<ui::twk_bitmapText> addText(const std::string& text, double x, double y,
                                                const std::vector<double>& color);
    void closeSoon();

    wordDefinitionPopoverOptions options_;
    platform::Runtime* runtime_;
    std::shared_ptr<platform::Group> view_;
    std::shared_ptr<platform::Image> modal_;
    std::shared_ptr<platform::Image> panel_;
    std::shared_ptr<ui::twk_widget_actionButton> close_;
    std::shared_ptr<platform::Group> titleGroup_;
    std::shared_ptr<ui::twk_bitmapText> title_;
    std::shared_ptr<platform::Rect> divider_;
    std::shared_ptr<platform::ScrollView> scroll_;
    std::vector<std::shared_ptr<ui::twk_bitmapText>> body_;
    std::vector<std::shared_ptr<ui::twk_bitmapText>> examples_;
    nlohmann::json referenceEntry_;
    platform::Scope scope_;
};

}  // namespace game
