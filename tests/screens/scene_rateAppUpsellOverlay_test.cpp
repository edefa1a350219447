/*
 * Drives the rating prompt as an overlay above the main menu and checks its sliding panels, its
 * drawing and what each answer leaves behind. The fixture adds a recording rating popup, an app
 * rater that uses it and an upsell controller that saves to a file. A test shows the prompt, taps
 * an answer, advances time while the strip slides and then taps a button on the panel it reaches.
 * Results come from the strip offset, the recorded native calls, the click count and the saved
 * file. The popup must be installed before the rater is created, since the rater is given a raw
 * pointer to it.
 */
#include "screens/scene_rateAppUpsellOverlay.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/native.h"
#include "services/twk_appRater.h"
#include "services/twk_rateAppUpsellController.h"
#include "tests/screens/listScreens_fixture.h"

namespace listscreens {
namespace {

class RateOverlayTest : public listScreenTest {
  protected:
    RateOverlayTest() {
        auto& s = h.services();
        auto& native = h.shell().platform().native();
        auto popup = std::make_unique<platform::RecordingStoreRatingPopup>(nativeCalls);
        popup->available = true;
        native.rating = std::move(popup);
        s.twk_appRater = services::twk_appRater::create(
            {.options = h.context().globals.appRaterOptions, .ratingPopup = native.rating.get()});
        // EXPECT rather than ASSERT, because the fatal assertions contain a return that a
        // constructor does not allow. showPrompt() has the same limit, since it returns a value.
        EXPECT_NE(s.twk_appRater, nullptr);
        s.rateAppUpsellController = makeController();
    }
    // Each controller made here works in the same documents directory, which lets saved() read
    // what another one wrote. The fixed clock keeps results independent of the day of the run.
    std::unique_ptr<services::twk_rateAppUpsellController> makeController() {
        return std::make_unique<services::twk_rateAppUpsellController>(
            services::twk_rateAppUpsellControllerOptions{
                .baseDir = h.context().files.path(platform::Directory::Documents),
                .calendarSeconds = [] { return std::int64_t{1'700'000'000}; }});
    }
    // The prompt above a screen, as the controller's hook shows it.
    screens::scene_rateAppUpsellOverlay& showPrompt(bool startOnLikeScreen) {
        // The menu is opened only if it is not already current, so a test can show the prompt
        // several times in a row.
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
    // The fresh controller dies at the end of the statement, so its data is copied into stored_.
    // The returned reference shows the values of the latest call only.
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
    const float right = centre * 2;
    // One row is a path through the prompt: the first answer, the strip offset it leads to, the
    // button tapped there, and the flags and native call expected afterwards. A positive offset
    // moves the strip to the right, so the rating panel lies left of the question and the feedback
    // panel right of it.
    struct Case {
        const char* answer;
        double offset;
        const char* then;
        bool likes, dislikes, rated;
        platform::NativeCall call;  // none when the service is empty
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
        // The rows share one controller and one file, so each begins by forcing the upsell and
        // saving that state. The "no" rows expect the like flag, true after the "yes" rows, to
        // read false.
        h.services().rateAppUpsellController->forceUpsell();
        h.services().rateAppUpsellController->saveDataToFile();
        nativeCalls.clear();
        // The click count is not reset between rows, so it is compared with this starting value:
        // two taps, two clicks.
        const size_t before = clicks();
        screens::scene_rateAppUpsellOverlay& overlay = showPrompt(false);
        EXPECT_EQ(overlay.stripOffset(), 0);
        ASSERT_TRUE(h.tap(c.answer));
        h.advanceMs(125);
        // At 125 ms the strip must be more than 100 units from both ends of its 720-unit path,
        // which proves that it slides and does not jump. By 275 ms it must have arrived.
        EXPECT_GT(std::abs(overlay.stripOffset()), 100);
        EXPECT_LT(std::abs(overlay.stripOffset()), 620);
        h.advanceMs(150);
        EXPECT_NEAR(overlay.stripOffset(), c.offset, 1e-3);
        // The panel's text button now ends on the screen's right edge.
        if (std::string(c.then) == "later" || std::string(c.then) == "noThanks") {
            EXPECT_NEAR(h.find(c.then)->contentBounds().xMax, right, 0.5);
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
            // The size is asserted first because the next line indexes the list.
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
    // The three channels add up to 3 for pure white, so the card must average above 0.9 and the
    // dimmed area below 0.6.
    EXPECT_GT(card.r + card.g + card.b, 3 * 0.9f) << card.r << " " << card.g << " " << card.b;
    const platform::Color beside = h.pixel(cx, cy + 330);
    EXPECT_LT(beside.r + beside.g + beside.b, 3 * 0.6f);
    // The rating panel has its card too, once the strip has slid to it.
    ASSERT_TRUE(h.tap("yes"));
    h.advanceMs(300);
    ASSERT_NEAR(overlay.stripOffset(), 720, 1e-3);
    // The same screen point as before: with the strip moved by 720, it now lies on the other
    // panel's card.
    const platform::Color rating = h.pixel(cx - 280, cy + 190);
    EXPECT_GT(rating.r + rating.g + rating.b, 3 * 0.9f);
}

TEST_F(RateOverlayTest, AfterAnEarlierYesThePromptOpensOnTheRatingPanel) {
    const float centre = static_cast<float>(h.context().globals.actualContentCenterX);
    screens::scene_rateAppUpsellOverlay& overlay = showPrompt(true);
    // Only the two frames inside showPrompt() have passed, too few for a slide, so the prompt must
    // start at this offset.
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
    EXPECT_FALSE(h.runtime().quitRequested());
    EXPECT_EQ(currentName(), "scene_mainMenu");
    EXPECT_EQ(clicks(), 0u);
    // Read from the file, so neither the key nor the touch may have been stored as an answer.
    EXPECT_FALSE(saved().indicatedDoesLikeApp || saved().indicatedDoesNotLikeApp);
}

}  // namespace
}  // namespace listscreens
