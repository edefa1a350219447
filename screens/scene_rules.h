#pragma once
// scene_rules: one game mode's objective and rules, from its rule descriptor, under a bar titled
// with the descriptor's title, above a bottom bar that is one "CONTINUE" button.
//
// Parameters (all required): ruleDescriptorId (timeTrial, lightning or zen), backTargetScene
// (the back button and the back key), continueTargetScene ("CONTINUE"). "CONTINUE" sets the
// descriptor's option to true in the options vault, saves the vault and opens the continue
// target; it is disabled at once, so a second press during the fade does nothing. Leaving by
// back leaves the option as it was.
//
// The body scrolls between the two bars: the heading "Objective", the objective, the heading
// "Rules" and each rule in order, left-aligned and wrapped to the content width.
#include <memory>
#include <string>
#include <vector>

#include "platform/scroll_view.h"
#include "platform/shapes.h"
#include "res/res_ruleDescriptors.h"
#include "screens/listScreenParts.h"
#include "screens/screenBase.h"
#include "screens/screenKit.h"
#include "ui/twk_bitmapText.h"
#include "ui/twk_widget_actionButton.h"
#include "ui/twk_widget_navigationBar.h"

namespace screens {

class scene_rules : public screenBase {
  public:
    // Needs the options vault and the sound controller of the services (std::invalid_argument
    // naming the one missing).
    explicit scene_rules(const screenContext& context);
    ~scene_rules() override;

    static constexpr double kBottomBarHeight = 100;

    // The body texts, top-down (headings and paragraphs), for whoever checks the layout.
    const std::vector<std::shared_ptr<ui::twk_bitmapText>>& bodyTexts() const { return body_; }
    platform::ScrollView* scrollView() const { return scrollView_.get(); }

  protected:
    void create(const platform::SceneEvent& event) override;
    bool onBackKeyPressed(const platform::KeyEvent&) override;

  private:
    // Adds a body text at `offset`; returns its height.
    double addBodyText(const std::string& name, const std::string& text, bool heading,
                       double offset);
    void backStep();
    void continueStep(const ui::twk_widget_actionButton::Event& event);

    res::RuleDescriptor descriptor_;
    std::string backTargetScene_;
    std::string continueTargetScene_;
    std::string modeId_;  // the descriptor's id: the mode a continue into scene_game plays
    std::unique_ptr<ui::twk_widget_navigationBar> navigationBar_;
    std::shared_ptr<platform::Rect> bottomBar_;
    std::unique_ptr<ui::twk_widget_actionButton> continueButton_;
    std::shared_ptr<platform::ScrollView> scrollView_;
    std::vector<std::shared_ptr<ui::twk_bitmapText>> body_;
};

}  // namespace screens
