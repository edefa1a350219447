/*
 * Checks the rating prompt as a player meets it: a strip of panels above the main menu that slides
 * one way for yes and the other way for no. The fixture puts in a recording rating popup and a
 * controller with a fixed clock, and showPrompt then opens the overlay through the scene manager.
 * Tests tap buttons by name, advance the harness's time and read the outcome from the strip
 * offset, drawn pixels, recorded native calls and saved answers. The services must be in place
 * before a prompt is shown, which is why the fixture's constructor sets them up.
 */
#include "screens/scene_rateAppUpsellOverlay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/native.h"
#include "services/twk_appRater.h"
#include "services/twk_rateAppUpsellController.h"
#include "tests/screens/listScreens_fixture.h"
#include "tests/support/recordingNativeServices.h"

namespace listscreens {
namespace {

class RateOverlayTest : public listScreenTest {
  protected:
    explicit RateOverlayTest(testsupport::screenHarness::Options options = withAdsOff())
        : listScreenTest(std::move(options)) {
        auto& s = h.services();
        auto& native = h.shell().platform().native();
        // The popup must sit in native.rating before the rater is created, because the rater
        // receives a raw pointer to it while native keeps the ownership. It reports itself
        // available and records into nativeCalls, where the tests look for the rating request.
        auto popup = std::make_unique<testsupport::RecordingStoreRatingPopup>(nativeCalls);
        popup->available = true;
        native.rating = std::move(popup);
        s.twk_appRater = services::twk_appRater::create(
            {.options = h.context().globals.appRaterOptions, .ratingPopup = native.rating.get()});
        EXPECT_NE(s.twk_appRater, nullptr);
        s.rateAppUpsellController = makeController();
    }
    // Each call builds a new controller over the same Documents directory, so one controller can
    // read what another wrote. The clock returns a constant, which keeps the results independent
    // of the day the test runs.
    std::unique_ptr<services::twk_rateAppUpsellController> makeController() {
        return std::make_unique<services::twk_rateAppUpsellController>(
            services::twk_rateAppUpsellControllerOptions{
                .baseDir = h.context().files.path(platform::Directory::Documents),
                .calendarSeconds = [] { return std::int64_t{1'700'000'000}; }});
    }
    // The prompt above a screen, as the controller's hook shows it.
    screens::scene_rateAppUpsellOverlay& showPrompt(bool startOnLikeScreen) {
        // Tests with several cases call this again and again; the menu is opened only if it is not
        // already the current scene.
        if (currentName() != "scene_mainMenu") {
            EXPECT_TRUE(h.open("scene_mainMenu"));
        }
        h.scenes().showOverlay("scene_rateAppUpsellOverlay",
                               {.params = {{"startOnLikeScreen", startOnLikeScreen}}});
        h.advanceFrames(2);
        auto* overlay = dynamic_cast<screens::scene_rateAppUpsellOverlay*>(
            h.scenes().getScene("scene_rateAppUpsellOverlay"));
        EXPECT_NE(overlay, nullptr);
        return *overlay;
    }
    bool overlayOpen() { return h.scenes().getScene("scene_rateAppUpsellOverlay") != nullptr; }
    // Returns a reference to stored_, which the next call overwrites. Going through the file shows
    // that an answer was really written and not just held by the live controller.
    const services::twk_rateAppUpsellSavedData& saved() {
        // What the file holds: a fresh controller over the same file.
        stored_ = makeController()->savedData();
        return stored_;
    }
    // Where a button stands on screen.
    float screenX(const std::string& id) {
        const platform::Bounds b = h.find(id)->contentBounds();
        return (b.xMin + b.xMax) / 2;
    }

  private:
    services::twk_rateAppUpsellSavedData stored_;
};

TEST_F(RateOverlayTest, TheAnswersSlideToTheirPanelAndAreRemembered) {
    const float centre = static_cast<float>(h.context().globals.actualContentCenterX);
    struct Case {
        const char* answer;
        // Where the strip comes to rest: 720 after yes, -720 after no, with 0 being the question
        // panel.
        double offset;
        const char* then;
        bool likes, dislikes, rated;
        testsupport::NativeCall call;  // none when the service is empty
    };
    const std::string support = h.context().globals.supportEmail;
    for (const Case& c : {
             Case{"yes", 720, "later", true, false, false, {}},
             Case{"yes", 720, "rate", true, false, true, {"rating", {}}},
             Case{"no", -720, "noThanks", false, true, false, {}},
             Case{"no",
                  -720,
                  "email",
                  false,
                  true,
                  false,
                  {"mail", {support, "Brisk Tile Words App Feedback", ""}}},
         }) {
        SCOPED_TRACE(std::string(c.answer) + " then " + c.then);
        // The rows share one controller and one file. Row three expects likes and rated to be
        // false although row two left both true, so the state has to be reset and written before
        // each prompt.
        h.services().rateAppUpsellController->forceUpsell();
        h.services().rateAppUpsellController->saveDataToFile();
        nativeCalls.clear();
        // The click count runs on from row to row, so each row compares with its own start. The
        // answer and the button after it add one click each.
        const size_t before = clicks();
        screens::scene_rateAppUpsellOverlay& overlay = showPrompt(false);
        EXPECT_EQ(overlay.stripOffset(), 0);
        ASSERT_TRUE(h.tap(c.answer));
        // Catches the slide under way: the offset must be more than 100 from the start and more
        // than 100 short of the 720 at the end. The further 150 ms below bring it to rest.
        h.advanceMs(125);
        EXPECT_GT(std::abs(overlay.stripOffset()), 100);
        EXPECT_LT(std::abs(overlay.stripOffset()), 620);
        h.advanceMs(150);
        EXPECT_NEAR(overlay.stripOffset(), c.offset, 1e-3);
        // The panel's text button now stands at the right, inside the card (640 wide).
        if (std::string(c.then) == "later" || std::string(c.then) == "noThanks") {
            EXPECT_LT(h.find(c.then)->contentBounds().xMax, centre + 320);
            EXPECT_GT(h.find(c.then)->contentBounds().xMax, centre + 200);
        }
        ASSERT_TRUE(h.tap(c.then));
        h.advanceFrames(2);
        EXPECT_FALSE(overlayOpen());
        EXPECT_EQ(currentName(), "scene_mainMenu");
        EXPECT_EQ(clicks(), before + 2);
        EXPECT_EQ(saved().indicatedDoesLikeApp, c.likes);
        EXPECT_EQ(saved().indicatedDoesNotLikeApp, c.dislikes);
        EXPECT_EQ(saved().hasRatedApp, c.rated);
        if (c.call.service.empty()) {
            EXPECT_TRUE(nativeCalls.empty());
        } else {
            // Fatal on purpose, since nativeCalls[0] needs an element; it also rules out a second
            // request from the same tap.
            ASSERT_EQ(nativeCalls.size(), 1u);
            EXPECT_EQ(nativeCalls[0], c.call);
        }
    }
}

TEST_F(RateOverlayTest, EachPanelStandsOnItsOwnCard) {
    const float cx = static_cast<float>(h.context().globals.actualContentCenterX);
    const float cy = static_cast<float>(h.context().globals.actualContentCenterY);
    screens::scene_rateAppUpsellOverlay& overlay = showPrompt(false);
    // Below the answers, inside the white card; beside the card only the dimmed screen shows.
    const platform::Color card = h.pixel(cx - 280, cy + 190);
    // The channels are summed, so white gives 3 and the card must exceed 2.7. The sample lies 40
    // units inside the left edge of the 640-wide card.
    EXPECT_GT(card.r + card.g + card.b, 3 * 0.9f) << card.r << " " << card.g << " " << card.b;
    const platform::Color beside = h.pixel(cx, cy + 330);
    EXPECT_LT(beside.r + beside.g + beside.b, 3 * 0.6f);
    // The rating panel has its card too, once the strip has slid to it.
    ASSERT_TRUE(h.tap("yes"));
    h.advanceMs(300);
    ASSERT_NEAR(overlay.stripOffset(), 720, 1e-3);
    // The same spot as before, yet a different card: the strip moved 720 to the right, so the
    // question's card now begins at cx - 320 + 720 = cx + 400 and can't cover cx - 280.
    const platform::Color rating = h.pixel(cx - 280, cy + 190);
    EXPECT_GT(rating.r + rating.g + rating.b, 3 * 0.9f);
}

// Drawn at the harness's usual window size, for the pixel checks.
class RateOverlayDrawnTest : public RateOverlayTest {
  protected:
    // Replaces the default withAdsOff() options; the base constructor still installs the popup,
    // rater and controller.
    RateOverlayDrawnTest() : RateOverlayTest(withFullSurface()) {}
};

// The text buttons LATER and NO THANKS stand inside their card: every pixel along the edges of
// each one's touch area shows the card (white, or the light grey of its footer), none the
// dimmed screen beside or below it.
TEST_F(RateOverlayDrawnTest, TheTextButtonsStandInsideTheirCard) {
    struct Case {
        const char* answer;  // the answer that slides to the panel
        const char* button;
    };
    for (const Case& c : {Case{"yes", "later"}, Case{"no", "noThanks"}}) {
        SCOPED_TRACE(c.button);
        screens::scene_rateAppUpsellOverlay& overlay = showPrompt(false);
        ASSERT_TRUE(h.tap(c.answer));
        h.advanceMs(400);
        ASSERT_NE(overlay.stripOffset(), 0);
        const platform::Bounds b = h.find(c.button)->contentBounds();
        ASSERT_GT(b.width(), 20);
        // Read once, after the slide has ended, so that all samples come from the same picture and
        // match the bounds taken above.
        const testsupport::screenHarness::frame frame = h.readFrame();
        int outside = 0;
        int checked = 0;
        const auto check = [&](float x, float y) {
            const platform::Color p = frame.at(x, y);
            // The darkest channel decides, so a tinted pixel such as (1, 1, 0.5) counts as outside
            // even though its sum is high.
            outside += std::min({p.r, p.g, p.b}) < 0.85f ? 1 : 0;
            ++checked;
        };
        // Samples every second unit, one unit in from the edges. A 100 x 40 button gives 49
        // columns and 19 rows, each checked on two sides: 136 samples.
        for (float x = b.xMin + 1; x < b.xMax - 1; x += 2) {
            check(x, b.yMin + 1);
            check(x, b.yMax - 1);
        }
        for (float y = b.yMin + 1; y < b.yMax - 1; y += 2) {
            check(b.xMin + 1, y);
            check(b.xMax - 1, y);
        }
        // Without a minimum number of samples, the zero below could pass with hardly anything
        // checked.
        EXPECT_GT(checked, 100);
        EXPECT_EQ(outside, 0);
        // Closes the prompt, so the next case starts again from the question panel.
        ASSERT_TRUE(h.tap(c.button));
        h.advanceMs(400);
        EXPECT_FALSE(overlayOpen());
    }
}

TEST_F(RateOverlayTest, AfterAnEarlierYesThePromptOpensOnTheRatingPanel) {
    const float centre = static_cast<float>(h.context().globals.actualContentCenterX);
    screens::scene_rateAppUpsellOverlay& overlay = showPrompt(true);
    // No tap and no wait for a slide: the strip has to stand at the rating panel from the start.
    EXPECT_NEAR(overlay.stripOffset(), 720, 1e-3);
    EXPECT_NEAR(screenX("rate"), centre, 0.5);
    // The question's buttons are off screen, right of the view.
    EXPECT_GT(screenX("yes"), centre * 2);
}

TEST_F(RateOverlayTest, TheBackKeyAndTouchesBesideThePanelsDoNothing) {
    showPrompt(false);
    h.pressKey("back");
    h.tapAt(20, 20);
    h.advanceFrames(2);
    EXPECT_TRUE(overlayOpen());
    // An unhandled back key would make the platform quit, so the overlay must consume the key as
    // well as stay open.
    EXPECT_FALSE(h.runtime().quitRequested());
    EXPECT_EQ(currentName(), "scene_mainMenu");
    EXPECT_EQ(clicks(), 0u);
    EXPECT_FALSE(saved().indicatedDoesLikeApp || saved().indicatedDoesNotLikeApp);
}

}  // namespace
}  // namespace listscreens
