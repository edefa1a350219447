#pragma once
// scene_tutorial: a tutorial's steps, one at a time, each an image and a text, with back and
// forward buttons in the bottom bar and "Skip" at the right end of the top bar.
//
// Parameters (all required): tutorialDescriptorId (a key of the configuration's tutorial
// descriptors), backTargetScene (opened when the player backs out of the first step) and
// continueTargetScene (opened when the tutorial is finished or skipped). Finishing the last step
// or skipping sets the descriptor's option to true in the options vault and saves it; backing
// out leaves it as it was.
//
// Moving to another step: the image on screen slides out by one content width in 250 ms (left
// going forward, right going back) and is removed when its slide ends, its text fades out in
// 250 ms and is deleted; the new image slides in from the other side to the middle of the area
// between the bars in 250 ms, and the new text appears letter by letter (20 ms apart, each flying
// in for 500 ms from four times its size and from 1.5 content heights below). Both step buttons
// pulse as long as the screen exists.
#include <memory>
#include <string>
#include <vector>

#include "platform/image.h"
#include "platform/shapes.h"
#include "res/res_tutorialDescriptors.h"
#include "screens/listScreenParts.h"
#include "screens/screenBase.h"
#include "screens/screenKit.h"
#include "ui/twk_bitmapText.h"
#include "ui/twk_widget_actionButton.h"
#include "ui/twk_widget_navigationBar.h"

namespace screens {

class scene_tutorial : public screenBase {
  public:
    // Needs the options vault and the sound controller of the services (std::invalid_argument
    // naming the one missing).
    explicit scene_tutorial(const screenContext& context);
    ~scene_tutorial() override;

    static constexpr double kBottomBarHeight = 200;
    static constexpr double kSlideMs = 250;
    static constexpr double kLetterStaggerMs = 20;
    static constexpr double kLetterFlyMs = 500;
    static constexpr double kPulseMs = 2000;

    // The step on show, from 1.
    int currentStepIndex() const { return currentStepIndex_; }
    // Slots still on screen (the current one and those still leaving), and slots made so far.
    size_t shownSlotCount() const { return slots_.size(); }
    int slotsMade() const { return slotsMade_; }

  protected:
    void create(const platform::SceneEvent& event) override;
    bool onBackKeyPressed(const platform::KeyEvent&) override;

  private:
    struct Slot {
        int stepIndex = 0;
        std::shared_ptr<platform::Image> image;
        std::shared_ptr<ui::twk_bitmapText> text;
    };
    enum class Direction { forward, back };

    std::unique_ptr<ui::twk_widget_actionButton> makeStepButton(const std::string& id,
                                                                const std::string& icon, double x);
    void showStep(int index, Direction direction);
    void leave(const std::shared_ptr<Slot>& slot, Direction direction);
    void forgetIfGone(const std::shared_ptr<Slot>& slot);
    void onStepButton(const ui::twk_widget_actionButton::Event& event);
    void backStep();
    void skipStep(const ui::twk_widget_navigationBar::Event& event);
    void completionStep();

    res::TutorialDescriptor descriptor_;
    std::string backTargetScene_;
    std::string continueTargetScene_;
    int currentStepIndex_ = 1;
    int slotsMade_ = 0;
    bool leaving_ = false;
    std::unique_ptr<ui::twk_widget_navigationBar> navigationBar_;
    std::shared_ptr<platform::Rect> bottomBar_;
    std::unique_ptr<ui::twk_widget_actionButton> backButton_;
    std::unique_ptr<ui::twk_widget_actionButton> forwardButton_;
    std::vector<std::shared_ptr<Slot>> slots_;
};

}  // namespace screens
