#include "screens/scene_tutorial.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/image.h"
#include "platform/renderer.h"
#include "tests/screens/listScreens_fixture.h"
#include "ui/twk_bitmapText.h"

namespace listscreens {
namespace {

class TutorialTest : public listScreenTest {
  protected:
    explicit TutorialTest(testsupport::screenHarness::Options options = withAdsOff())
        : listScreenTest(std::move(options)) {}
    screens::scene_tutorial& openTutorial(const std::string& back = "scene_mainMenu",
                                          const std::string& next = "scene_selectGameMode") {
        EXPECT_TRUE(h.open("scene_tutorial", {{"tutorialDescriptorId", "classic"},
                                              {"backTargetScene", back},
                                              {"continueTargetScene", next}}));
        auto* tutorial = dynamic_cast<screens::scene_tutorial*>(h.current());
        EXPECT_NE(tutorial, nullptr);
        return *tutorial;
    }
    double centreX() const { return h.context().globals.actualContentCenterX; }
    double width() const { return centreX() * 2; }
    float imageX(int step) {
        platform::DisplayObject* image = h.find("step" + std::to_string(step) + ".image");
        return image == nullptr ? -99999.0f : image->x();
    }
    bool viewed() { return storedOption("hasViewedClassicTutorial") == true; }
};

// Each step draws its picture (screenshots of the game, mostly the light game background)
// where the step's image is: the screen's average colour over the image's inner part is the
// picture's, not the tutorial's background or an empty placeholder.
// Drawn on the program's own window size, since the pixels are read.
class TutorialPictureTest : public TutorialTest {
  protected:
    TutorialPictureTest() : TutorialTest(withFullSurface()) {}
};

TEST_F(TutorialPictureTest, EachStepDrawsItsPicture) {
    openTutorial();
    h.advanceMs(300);
    for (int step = 1; step <= 5; ++step) {
        SCOPED_TRACE(step);
        auto* image =
            dynamic_cast<platform::Image*>(h.find("step" + std::to_string(step) + ".image"));
        ASSERT_NE(image, nullptr);
        ASSERT_TRUE(image->picture());
        const platform::Pixels file = image->picture()->pixels();
        ASSERT_GT(file.width, 0);
        const platform::Bounds b = image->contentBounds();
        double drawn[3] = {0, 0, 0}, expected[3] = {0, 0, 0};
        int samples = 0;
        // A grid over the middle 80%, away from the rounded corners.
        for (int i = 0; i < 10; ++i) {
            for (int j = 0; j < 10; ++j) {
                const double u = 0.1 + 0.8 * (i + 0.5) / 10, v = 0.1 + 0.8 * (j + 0.5) / 10;
                const platform::Color c =
                    h.pixel(static_cast<float>(b.xMin + u * (b.xMax - b.xMin)),
                            static_cast<float>(b.yMin + v * (b.yMax - b.yMin)));
                const platform::Color f =
                    file.at(static_cast<int>(u * file.width), static_cast<int>(v * file.height));
                drawn[0] += c.r, drawn[1] += c.g, drawn[2] += c.b;
                expected[0] += f.r, expected[1] += f.g, expected[2] += f.b;
                ++samples;
            }
        }
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(drawn[c] / samples, expected[c] / samples, 0.06) << "channel " << c;
        }
        // The pictures are light; the tutorial's background behind them is a rich blue.
        EXPECT_GT(expected[0] / samples, 0.6);
        if (step < 5) {
            ASSERT_TRUE(h.tap("forward"));
            h.advanceMs(300);
        }
    }
}

TEST_F(TutorialTest, BackingOutOfTheFirstStepLeavesItUnviewed) {
    openTutorial();
    h.pressKey("back");
    settle();
    EXPECT_EQ(currentName(), "scene_mainMenu");
    EXPECT_FALSE(viewed());
    EXPECT_EQ(clicks(), 1u);
}

TEST_F(TutorialTest, SkippingOnAnyStepOrFinishingTheLastMarksItViewedAndContinues) {
    struct Case {
        int forwards;  // presses of forward first
        const char* then;
    };
    for (const Case& c : {Case{0, "skip"}, Case{2, "skip"}, Case{5, nullptr}}) {
        SCOPED_TRACE(c.forwards);
        h.services().appOptionsDataVault->updateValue(
            {.key = "hasViewedClassicTutorial", .value = false});
        h.services().appOptionsDataVault->saveDataToFile();
        openTutorial("scene_help", "scene_game");
        for (int i = 0; i < c.forwards; ++i) {
            EXPECT_FALSE(viewed());
            ASSERT_TRUE(h.tap("forward"));
            h.advanceMs(300);
        }
        if (c.then != nullptr) {
            ASSERT_TRUE(h.tap(c.then));
        }
        settle();
        EXPECT_EQ(currentName(), "scene_game");
        EXPECT_TRUE(viewed());
        h.scenes().removeScene("scene_tutorial");
        h.advanceFrames(1);
    }
}

TEST_F(TutorialTest, StepsSlideInFromTheSideTheyComeFromAndTheOldOneSlidesAway) {
    screens::scene_tutorial& tutorial = openTutorial();
    h.advanceMs(300);
    EXPECT_EQ(tutorial.currentStepIndex(), 1);
    EXPECT_NEAR(imageX(1), centreX(), 0.01);

    ASSERT_TRUE(h.tap("forward"));
    EXPECT_EQ(tutorial.currentStepIndex(), 2);
    h.advanceMs(125);
    // About halfway (to a frame or two): the new image is half a width to the right, the old one
    // half a width to the left.
    EXPECT_NEAR(imageX(2), centreX() + width() / 2, 30);
    EXPECT_NEAR(imageX(1), centreX() - width() / 2, 30);
    h.advanceMs(150);
    EXPECT_NEAR(imageX(2), centreX(), 0.01);
    EXPECT_EQ(h.find("step1.image"), nullptr);
    EXPECT_EQ(h.find("step1.text"), nullptr);
    EXPECT_EQ(tutorial.shownSlotCount(), 1u);

    // Back: the earlier step comes in from the left, from x = -(centre + width), the current
    // one leaves to the right.
    ASSERT_TRUE(h.tap("back"));
    EXPECT_EQ(tutorial.currentStepIndex(), 1);
    EXPECT_NEAR(imageX(1), -(centreX() + width()), 0.1 * width());  // one frame in
    h.advanceMs(125);
    // Halfway, to a frame (twice as far to go, so twice the units a frame).
    EXPECT_NEAR(imageX(1), (-(centreX() + width()) + centreX()) / 2, 2 * 30);
    EXPECT_NEAR(imageX(2), centreX() + width() / 2, 30);
    h.advanceMs(150);
    EXPECT_NEAR(imageX(1), centreX(), 0.01);
    EXPECT_EQ(h.find("step2.image"), nullptr);
    EXPECT_EQ(currentName(), "scene_tutorial");
}

TEST_F(TutorialTest, QuickForwardPressesEachSlideAndEveryLeavingImageIsRemoved) {
    screens::scene_tutorial& tutorial = openTutorial();
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(h.tap("forward"));
    }
    EXPECT_EQ(tutorial.currentStepIndex(), 5);
    EXPECT_EQ(tutorial.slotsMade(), 5);
    EXPECT_GT(tutorial.shownSlotCount(), 1u);
    h.advanceMs(300);
    EXPECT_EQ(tutorial.shownSlotCount(), 1u);
    for (int step = 1; step <= 4; ++step) {
        EXPECT_EQ(h.find("step" + std::to_string(step) + ".image"), nullptr) << step;
    }
    EXPECT_NEAR(imageX(5), centreX(), 0.01);
    EXPECT_FALSE(viewed());
}

TEST_F(TutorialTest, TheTextAppearsLetterByLetterFromBelowAndComesToRest) {
    openTutorial();
    auto* text = dynamic_cast<ui::twk_bitmapText*>(h.find("step1.text"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), h.context().globals.tutorialDescriptors.at("classic").steps[0].text);
    const size_t n = text->numCharacters();
    ASSERT_GT(n, 20u);
    // The harness drew a frame or two since the start: the first letters are on their way, the
    // last ones are still hidden.
    h.advanceMs(100);
    EXPECT_TRUE(text->character(0).isVisible);
    EXPECT_FALSE(text->character(n - 1).isVisible);
    EXPECT_GT(text->character(0).xScale(), 1.0f);
    h.advanceMs(20.0 * static_cast<double>(n) + 500);
    for (size_t i = 0; i < n; ++i) {
        EXPECT_TRUE(text->character(i).isVisible) << i;
        EXPECT_NEAR(text->character(i).xScale(), 1.0f, 1e-4) << i;
        EXPECT_NEAR(text->character(i).y(), text->characters()[i].restY, 1e-3) << i;
    }
    // Centred on the bottom bar, within the room between the step buttons.
    const platform::Bounds b = text->contentBounds();
    EXPECT_NEAR((b.xMin + b.xMax) / 2, centreX(), 0.5);
    EXPECT_NEAR((b.yMin + b.yMax) / 2, centreX() * 3 - 100, 0.5);
    EXPECT_LE(b.xMax - b.xMin, width() - 200 + 0.5);
}

TEST_F(TutorialTest, TheStepButtonsPulseForAsLongAsTheScreenExists) {
    openTutorial();
    platform::DisplayObject* forward = h.find("forward");
    ASSERT_NE(forward, nullptr);
    float low = 10, high = 0;
    for (int i = 0; i < 240; ++i) {  // two cycles
        h.advanceFrames(1);
        low = std::min(low, forward->xScale());
        high = std::max(high, forward->xScale());
        EXPECT_FLOAT_EQ(forward->xScale(), forward->yScale());
    }
    EXPECT_NEAR(low, 1.05f, 0.01);
    EXPECT_NEAR(high, 1.15f, 0.01);
}

}  // namespace
}  // namespace listscreens
