/*
 * Builds a word's definition panel as one display group and hands the caller an object that
 * controls how long it stays up. The constructor fills the group with a dark shade, a panel and
 * two texts, then attaches it to the parent, so the view is open as soon as it exists. A tap on
 * the shade or destruction of the object detaches the group. Whether the view is open is read from
 * that attachment and not from a separate flag.
 */
#include "screens/wordDefinitionLink.h"

#include "platform/runtime.h"
#include "platform/shapes.h"
#include "screens/screenKit.h"

namespace screens {

namespace {

// The caller owns this through the wordDefinitionView interface and must keep it for as long as
// the panel should show: dropping the pointer closes the panel at once.
class panelDefinitionView final : public wordDefinitionView {
  public:
    panelDefinitionView(const screenContext& context, std::shared_ptr<platform::Group> parent,
                        const nlohmann::json& entry)
        : group_(std::make_shared<platform::Group>()) {
        const double cx = context.globals.actualContentCenterX;
        const double cy = context.globals.actualContentCenterY;
        group_->name = "wordDefinitionPopover";
        auto shade = std::make_shared<platform::Rect>(
            static_cast<float>(context.globals.magicBackgroundWidth),
            static_cast<float>(context.globals.magicBackgroundHeight));
        shade->fillColor = platform::Color{0, 0, 0, 0.6f};
        shade->setAnchor(0.5f, 0.5f);
        shade->setPosition(static_cast<float>(cx), static_cast<float>(cy));
        // The handler holds a raw this, so the view must stay at one address while the shade can
        // be touched. Closing waits for the Ended phase, so pressing down alone does not close it,
        // but true is returned for every phase.
        shade->touchHandler = [this](const platform::TouchEvent& event) {
            if (event.phase == platform::TouchPhase::Ended) {
                close();
            }
            return true;
        };
        group_->insert(shade);
        // Leaves 35 units free on each side: a content width of 640 gives a panel 570 wide.
        auto panel = std::make_shared<platform::Rect>(
            static_cast<float>(context.runtime.contentWidth() - 70), 400.0f);
        panel->setAnchor(0.5f, 0.5f);
        panel->setPosition(static_cast<float>(cx), static_cast<float>(cy));
        group_->insert(panel);
        // Both fields tolerate a bad record. A null entry contains nothing, so it shows an empty
        // heading and the fallback sentence; a definition that is an empty string is shown as it
        // is.
        const std::string word = entry.contains("word") && entry["word"].is_string()
                                     ? entry["word"].get<std::string>()
                                     : std::string();
        const std::string definition =
            entry.contains("definition") && entry["definition"].is_string()
                ? entry["definition"].get<std::string>()
                : std::string("No definition available.");
        // The panel reaches 200 above the centre, so this puts the heading's centre 50 below its
        // top edge.
        group_->insert(kit::makeText(context, {.text = kit::upper(word),
                                               .x = cx,
                                               .y = cy - 150,
                                               .fontSize = 48,
                                               .color = kit::accentColor(context),
                                               .name = "definitionWord"}));
        auto body = kit::makeText(context, {.text = definition,
                                            .x = cx,
                                            .y = cy,
                                            .fontSize = 26,
                                            .color = kit::accentColor(context),
                                            .name = "definitionText"});
        // The text gets 20 units less than the panel on each side. Dividing by the font scale
        // converts the width to the text's unscaled units: 640 wide at a scale of 0.5 gives 530 /
        // 0.5 = 1060.
        body->setWrapWidth((context.runtime.contentWidth() - 110) / body->fontScale());
        group_->insert(body);
        parent->insert(group_);
    }
    // Runs close even when a tap has already detached the group.
    ~panelDefinitionView() override { close(); }
    // Also turns false when other code takes the group out of its parent.
    bool isOpen() const override { return group_->parent() != nullptr; }

  private:
    void close() { group_->removeSelf(); }
    std::shared_ptr<platform::Group> group_;
};

}  // namespace

std::unique_ptr<wordDefinitionView> openWordDefinition(const screenContext& context,
                                                       std::shared_ptr<platform::Group> parent,
                                                       const nlohmann::json& entry) {
    return std::make_unique<panelDefinitionView>(context, std::move(parent), entry);
}

}  // namespace screens
