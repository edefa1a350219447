/*
 * Runs a tutorial as a sequence of slots, each holding the image and text of one step. `create`
 * checks the parameters, copies the descriptor, builds both bars and the step buttons, and then
 * calls `showStep` for step 1. Each later `showStep` hands the newest entry of `slots_` to `leave`
 * and appends a new one, so outgoing and incoming steps overlap on screen. A slot is dropped only
 * when both its image and its text have finished leaving. The buttons, "Skip" and the back key end
 * in `backStep`, `showStep` or `completionStep`, and `leaving_` lets only one of them change the
 * scene.
 */
#include "screens/scene_tutorial.h"

#include <algorithm>
#include <stdexcept>

#include "lib/twk_easingFunctions.h"
#include "platform/easing.h"
#include "platform/runtime.h"

namespace screens {

namespace {

// The base keeps the pointer to the context, so the context has to outlive the screen. With
// `offersBackKey` set, the base routes the back key to `onBackKeyPressed`.
screenBaseOptions tutorialBase(const screenContext& context) {
    return {.context = &context, .offersBackKey = true};
}

// Components run from 0 to 255. The navigation bar takes the list as it is, while the bottom bar's
// rectangle needs it converted by `twk_colorFrom255`.
const std::vector<double> kBarColor = {1, 104, 147, 255};
constexpr double kStepButtonWidth = 70;

}  // namespace

scene_tutorial::scene_tutorial(const screenContext& context) : screenBase(tutorialBase(context)) {}

scene_tutorial::~scene_tutorial() = default;

// All parameters are checked before anything is put into the view, so a bad call throws with no
// half-built screen behind it.
void scene_tutorial::create(const platform::SceneEvent& event) {
    const screenContext& c = context();
    const std::string id = kit::requiredTextParameter(event.params, "tutorialDescriptorId");
    backTargetScene_ = kit::requiredTextParameter(event.params, "backTargetScene");
    continueTargetScene_ = kit::requiredTextParameter(event.params, "continueTargetScene");
    const auto found = c.globals.tutorialDescriptors.find(id);
    // A descriptor without steps is refused here because `showStep(1)` reads the first step
    // unconditionally.
    if (found == c.globals.tutorialDescriptors.end() || found->second.steps.empty()) {
        throw std::invalid_argument("no tutorial descriptor with steps named " + id);
    }
    // This is a copy, so the later step changes and the completion work on the screen's own
    // descriptor.
    descriptor_ = found->second;
    currentStepIndex_ = 1;

    const double top = topOffset();
    const double width = kit::contentWidth(c);
    const double height = kit::contentHeight(c);

    addBackgroundImage(kit::skinImage(c, "background_tutorial.png"));

    ui::twk_widget_navigationBar::Options bar;
    bar.height = kit::kListBarHeight;
    bar.backgroundColor = kBarColor;
    bar.y = top;
    bar.titleText = descriptor_.titleText;
    bar.centerTitleText = true;
    bar.fontId = kit::mediumFontId(c);
    bar.fontSize = 48;
    bar.fontColor = {255, 255, 255, 255};
    bar.backButtonEnabled = false;
    bar.contentWidth = width;
    // Both defaults are passed as pointers into the context's configuration, which has to stay
    // alive while the bar uses them.
    bar.bitmapTextDefaults = &c.globals.defaultBitmapTextOptions;
    bar.textDefaults = &c.globals.defaultTextOptions;
    ui::twk_widget_navigationBar::ButtonDescriptor skip;
    skip.id = "skip";
    skip.label = "Skip";
    skip.fontId = kit::mediumFontId(c);
    skip.fontSize = kit::kMinimumFontSize;
    skip.labelYOffset = 33;
    skip.defaultAppearance.backgroundImage = {
        .file = kit::sharedImage(c, "transparent.png"), .width = 90, .height = 90};
    skip.defaultAppearance.iconImage = {
        .file = kit::skinImage(c, "icon_skip.png"), .width = 50, .height = 50, .yOffset = -9};
    skip.overAppearance.backgroundImage = {.file = kit::sharedImage(c, "white.png"),
                                           .width = 90,
                                           .height = 90,
                                           .color = std::vector<double>{0, 0, 0, 25}};
    bar.actionButtonDescriptors = {skip};
    // Capturing `this` works because the screen owns the bar through `navigationBar_`.
    bar.actionButtonOnRelease = [this](const ui::twk_widget_navigationBar::Event& e) {
        skipStep(e);
    };
    navigationBar_ = std::make_unique<ui::twk_widget_navigationBar>(std::move(bar));
    view().insert(navigationBar_->view);

    bottomBar_ = std::make_shared<platform::Rect>(static_cast<float>(width),
                                                  static_cast<float>(kBottomBarHeight));
    bottomBar_->name = "bottomBar";
    bottomBar_->fillColor = ui::twk_colorFrom255(kBarColor);
    bottomBar_->setAnchor(0, 0);
    // With the anchor at the top left corner, y is the bar's upper edge: a content height of 1000
    // puts it at 800.
    bottomBar_->setPosition(0, static_cast<float>(height - kBottomBarHeight));
    view().insert(bottomBar_);

    // The x values lie half a button's width in from each edge: for a content width of 640 they
    // are 35 and 605.
    backButton_ = makeStepButton("back", "icon_backTriangle.png", kStepButtonWidth / 2);
    forwardButton_ =
        makeStepButton("forward", "icon_forwardTriangle.png", width - kStepButtonWidth / 2);

    // The step buttons pulse for as long as the screen exists: +0.1 on both scales, swinging
    // by 0.05 around it once every 2 s.
    for (auto* button : {backButton_.get(), forwardButton_.get()}) {
        platform::TransitionOptions pulse;
        pulse.xScale = 0.1f;
        pulse.yScale = 0.1f;
        pulse.delta = true;
        pulse.timeMs = kPulseMs;
        pulse.iterations = -1;
        pulse.easing = twk_easingFunctions::sin(1, 0.05);
        c.runtime.transitions().to(scope(), button->view, pulse);
    }

    // `slots_` is still empty here, so nothing leaves and the first step simply slides in from the
    // right.
    showStep(1, Direction::forward);
}

// The `id` given here is what `onStepButton` tests to tell the two buttons apart; both share one
// release handler.
std::unique_ptr<ui::twk_widget_actionButton> scene_tutorial::makeStepButton(const std::string& id,
                                                                            const std::string& icon,
                                                                            double x) {
    const screenContext& c = context();
    ui::twk_widget_actionButton::Options o;
    o.parentView = viewPtr();
    o.id = id;
    o.x = x;
    // This is the middle line of the bottom bar, the same y that `showStep` gives the step's text.
    o.y = kit::contentHeight(c) - kBottomBarHeight / 2;
    o.width = kStepButtonWidth;
    o.height = kBottomBarHeight;
    o.defaultAppearance.backgroundImage.file = kit::sharedImage(c, "transparent.png");
    o.defaultAppearance.iconImage = {.file = kit::skinImage(c, icon), .width = 60, .height = 60};
    o.overAppearance.iconImage = {.file = kit::skinImage(c, icon),
                                  .width = 60,
                                  .height = 60,
                                  .color = std::vector<double>{150, 150, 150, 255}};
    o.bitmapTextDefaults = &c.globals.defaultBitmapTextOptions;
    o.textDefaults = &c.globals.defaultTextOptions;
    o.onRelease = [this](const ui::twk_widget_actionButton::Event& e) { onStepButton(e); };
    return std::make_unique<ui::twk_widget_actionButton>(std::move(o));
}

// `index` counts from 1 and must lie within the descriptor's steps. `currentStepIndex_` changes at
// once, not when the slides end, so a press during a slide moves on from the step just requested.
void scene_tutorial::showStep(int index, Direction direction) {
    const screenContext& c = context();
    const double width = kit::contentWidth(c);
    const double height = kit::contentHeight(c);
    const double centreX = width / 2;
    currentStepIndex_ = index;

    // The last entry is the step on show; earlier entries are already on their way out and are
    // left alone.
    if (!slots_.empty()) {
        leave(slots_.back(), direction);
    }

    // Steps are stored from 0, hence the subtraction. `at` throws for an index out of range.
    const res::TutorialStep& step = descriptor_.steps.at(static_cast<size_t>(index - 1));
    auto slot = std::make_shared<Slot>();
    slot->stepIndex = index;
    ++slotsMade_;
    const std::string prefix = "step" + std::to_string(index) + ".";

    slot->image = std::make_shared<platform::Image>(
        platform::Image::Options{kit::skinImage(c, step.image.file),
                                 static_cast<float>(step.image.width),
                                 static_cast<float>(step.image.height),
                                 {}});
    slot->image->name = prefix + "image";
    const double areaTop = topOffset() + kit::kListBarHeight;
    const double areaBottom = height - kBottomBarHeight;
    // Enters from the right going forward, from one content width beyond the centre; going
    // back from the left, from as far left of the screen's left edge (x = -(centre + width)).
    const double startX = direction == Direction::forward ? centreX + width : -(centreX + width);
    // With a width of 640 the centre is 320, so the image starts at 960 going forward and at -960
    // going back. It therefore travels 640 or 1280 units in the same time.
    slot->image->setPosition(static_cast<float>(startX),
                             static_cast<float>((areaTop + areaBottom) / 2));
    view().insert(slot->image);
    platform::TransitionOptions slide;
    // An absolute target, unlike the relative slide in `leave`: wherever the image starts, it ends
    // at the centre.
    slide.x = static_cast<float>(centreX);
    slide.timeMs = kSlideMs;
    c.runtime.transitions().to(scope(), slot->image, slide);

    ui::twk_bitmapText::Options o =
        ui::twk_bitmapText::Options::fromRecord(c.globals.defaultBitmapTextOptions);
    o.text = step.text;
    o.x = centreX;
    o.y = height - kBottomBarHeight / 2;
    o.fontSize = 28;
    // Keeps 100 units free on each side for the 70 wide step buttons: a width of 640 wraps at 440.
    o.wrapWidth = width - 200;
    o.textFlow = platform::TextFlow::Left;
    slot->text = std::make_shared<ui::twk_bitmapText>(o);
    slot->text->name = prefix + "text";
    view().insert(slot->text);
    // Offsets of the animation are in the text's own units: the content lengths are divided by
    // the text's scale.
    const double scale = slot->text->fontScale() > 0 ? slot->text->fontScale() : 1;
    ui::twk_bitmapText::InOutAnimation entrance;
    entrance.hideBefore = true;
    entrance.startAtOnce = true;
    entrance.inWait = 0;
    // The eleventh letter starts after 10 x 20 = 200 ms and lands 500 ms later, at 700 ms.
    entrance.inStagger = kLetterStaggerMs;
    entrance.inOrder = ui::twk_bitmapText::Order::leftToRight;
    // With a height of 1000 and a scale of 0.5, y is 1500 / 0.5 = 3000 text units, which is 1500
    // on screen. A scale of zero or less was replaced by 1 to keep this division valid.
    entrance.inFrom = {.xScale = 4,
                       .yScale = 4,
                       .x = 0,
                       .y = 1.5 * height / scale,
                       .alpha = 1,
                       .timeMs = kLetterFlyMs,
                       .easing = platform::easing::outQuad};
    slot->text->setInOutAnimation(context().runtime, entrance);

    slots_.push_back(std::move(slot));
}

// Starts two independent transitions, each of which clears its own half of the slot when it
// completes. The callbacks hold the slot weakly, so `slots_` decides how long it lives.
void scene_tutorial::leave(const std::shared_ptr<Slot>& slot, Direction direction) {
    const screenContext& c = context();
    const double width = kit::contentWidth(c);
    std::weak_ptr<Slot> weak = slot;
    if (slot->image) {
        platform::TransitionOptions slide;
        // The move is relative: an image caught at x = 500 on its way in, with a width of 640,
        // ends at -140 going forward.
        slide.x = static_cast<float>(direction == Direction::forward ? -width : width);
        slide.delta = true;
        slide.timeMs = kSlideMs;
        slide.onComplete = [this, weak](platform::DisplayObject& image) {
            image.removeSelf();
            if (auto held = weak.lock()) {
                held->image.reset();
                forgetIfGone(held);
            }
        };
        // The slide in may still run: the slide out replaces it.
        c.runtime.transitions().cancelAll(*slot->image);
        // Must follow `cancelAll`, which would otherwise stop this slide too, and with it the
        // callback that removes the image.
        c.runtime.transitions().to(scope(), slot->image, slide);
    }
    if (slot->text) {
        platform::TransitionOptions fade;
        fade.alpha = 0;
        fade.timeMs = kSlideMs;
        fade.onComplete = [this, weak](platform::DisplayObject&) {
            if (auto held = weak.lock()) {
                if (held->text) {
                    held->text->remove();
                    held->text.reset();
                }
                forgetIfGone(held);
            }
        };
        c.runtime.transitions().to(scope(), slot->text, fade);
    }
}

// Called from both callbacks; the first finds the other half still there and does nothing, the
// second erases the slot. The argument has to be a pointer held outside `slots_`, as `held` is,
// because the erase moves and destroys the vector's own entries.
void scene_tutorial::forgetIfGone(const std::shared_ptr<Slot>& slot) {
    if (!slot->image && !slot->text) {
        std::erase(slots_, slot);
    }
}

void scene_tutorial::onStepButton(const ui::twk_widget_actionButton::Event& event) {
    if (event.target == nullptr) {
        return;
    }
    // `backStep` plays the transition sound itself, so this branch returns before the sound below
    // would play a second time.
    if (event.target->id == "back") {
        backStep();
        return;
    }
    kit::playMenuTransition(context());
    // On step 3 of 3 the forward button finishes the tutorial; on step 2 it shows step 3.
    if (currentStepIndex_ >= static_cast<int>(descriptor_.steps.size())) {
        completionStep();
    } else {
        showStep(currentStepIndex_ + 1, Direction::forward);
    }
}

// Serves both the back button and the back key. On step 1 it leaves the screen once, however often
// it is pressed, without touching the options vault.
void scene_tutorial::backStep() {
    kit::playMenuTransition(context());
    if (currentStepIndex_ <= 1) {
        if (!leaving_) {
            leaving_ = true;
            kit::gotoScene(context(), backTargetScene_);
        }
    } else {
        showStep(currentStepIndex_ - 1, Direction::back);
    }
}

bool scene_tutorial::onBackKeyPressed(const platform::KeyEvent&) {
    backStep();
    // Reported as handled in every case, so the platform's default for the key does not run as
    // well.
    return true;
}

void scene_tutorial::skipStep(const ui::twk_widget_navigationBar::Event& event) {
    kit::playMenuTransition(context());
    if (event.target != nullptr && event.target->id == "skip") {
        completionStep();
    }
}

// The flag is set first so that a second press during the scene change neither writes nor
// navigates again. The option is updated before the save, since the file would otherwise miss it,
// and the scene changes last.
void scene_tutorial::completionStep() {
    if (leaving_) {
        return;
    }
    leaving_ = true;
    const screenContext& c = context();
    c.services.appOptionsDataVault->updateValue(
        {.key = descriptor_.updateValueOnCompletion, .value = true});
    c.services.appOptionsDataVault->saveDataToFile();
    kit::gotoScene(c, continueTargetScene_);
}

}  // namespace screens
