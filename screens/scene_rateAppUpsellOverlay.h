#pragma once
// scene_rateAppUpsellOverlay: the modal prompt that asks the player whether they like the app,
// then invites a player who does to rate it and a player who does not to write to support.
//
// A dimmed full-screen layer (opacity 0.6) takes every touch. Above it a strip three design
// widths wide holds three panels 720 units apart: the question in the middle, the rating
// invitation on the left, the feedback invitation on the right. Parameter startOnLikeScreen
// (boolean, default false) starts with the strip moved 720 units right, the rating panel in view.
//
// Buttons, each with the click (the round ones action buttons, LATER and NO THANKS text buttons
// on a transparent image): yes (remembered, slides to the rating panel in 250 ms), no
// (remembered, slides to the feedback panel), rate (remembered, opens the store's rating page,
// closes), email (a message to support, closes), later and noThanks (close). The back key is
// taken and does nothing while the overlay is open.
#include <memory>
#include <string>
#include <vector>

#include "platform/display.h"
#include "screens/screenBase.h"
#include "screens/screenKit.h"
#include "ui/twk_bitmapText.h"
#include "ui/twk_widget_actionButton.h"
#include "ui/twk_widget_button.h"

namespace screens {

class scene_rateAppUpsellOverlay : public screenBase {
  public:
    // Needs the rating controller, the app rater and the sound controller of the services
    // (std::invalid_argument naming the one missing).
    explicit scene_rateAppUpsellOverlay(const screenContext& context);
    ~scene_rateAppUpsellOverlay() override;

    static constexpr double kPanelSpacing = 720;
    static constexpr double kSlideMs = 250;

    // The strip's horizontal offset from the screen centre: 0 on the question, +720 on the
    // rating panel, -720 on the feedback panel.
    double stripOffset() const;

  protected:
    void create(const platform::SceneEvent& event) override;
    bool onBackKeyPressed(const platform::KeyEvent&) override { return true; }

  private:
    void addText(const std::string& name, const std::string& text, double size,
                 std::vector<double> color, double x, double y, bool topAligned = false,
                 std::optional<double> wrapWidth = std::nullopt);
    void addRoundButton(const std::string& id, const std::string& tile, const std::string& icon,
                        const std::string& caption, std::vector<double> captionColor, double x,
                        double y);
    void addTextButton(const std::string& id, const std::string& label, double width, double x,
                       double y);
    void onRelease(std::string id);
    void slideStrip(double by);
    void close();

    std::shared_ptr<platform::Group> strip_;
    std::vector<std::shared_ptr<ui::twk_bitmapText>> texts_;
    std::vector<std::unique_ptr<ui::twk_widget_actionButton>> buttons_;
    std::vector<std::unique_ptr<ui::twk_widget_button>> textButtons_;
    bool closing_ = false;
};

}  // namespace screens
