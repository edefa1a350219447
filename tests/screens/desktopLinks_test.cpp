// The buttons that hand the player a link or an address on the desktop (rate, more games, contact
// us), over the desktop's own link opener and mail composer launching a stand-in opener program:
// one that takes the link, one that fails as xdg-open does without a browser, and none at all.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/native.h"
#include "screens/scene_rateAppUpsellOverlay.h"
#include "services/twk_rateAppUpsellController.h"
#include "tests/screens/listScreens_fixture.h"
#include "tests/screens/loopWorld.h"
#include "tests/support/fakeLinkOpener.h"

namespace {

enum class Opener { takesTheLink, findsNoBrowser, missing };

const char* nameOf(Opener o) {
    switch (o) {
        case Opener::takesTheLink:
            return "an opener that takes the link";
        case Opener::findsNoBrowser:
            return "an opener that finds no browser";
        case Opener::missing:
            return "no opener";
    }
    return "";
}

std::string clipboard() {
    char* text = SDL_GetClipboardText();
    std::string out = text != nullptr ? text : "";
    SDL_free(text);
    return out;
}

// After the tap: lets a started opener end and the game notice it.
void letTheOpenerEnd(testsupport::screenHarness& h, Opener o) {
    if (o != Opener::missing) {
        ASSERT_TRUE(testsupport::waitForAChildToEnd());
    }
    h.advanceMs(300);
}

// The notice, when one is up: drawn (its card white beside the text) in the top layer, with
// `shown` in its message and on the clipboard.
void expectNotice(testsupport::screenHarness& h, bool expected, const std::string& shown) {
    const platform::DisplayObject* alert = h.find("inGameAlert");
    ASSERT_EQ(alert != nullptr, expected);
    if (!expected) {
        return;
    }
    EXPECT_EQ(alert->parent(), &h.runtime().topLayer());
    const auto* message = dynamic_cast<const platform::BitmapText*>(h.find("inGameAlertMessage"));
    ASSERT_NE(message, nullptr);
    EXPECT_NE(message->text().find(shown), std::string::npos) << message->text();
    EXPECT_EQ(clipboard(), shown);
    const platform::Bounds card = h.find("inGameAlertCard")->contentBounds();
    const platform::Color beside = h.pixel(card.xMin + 8, (card.yMin + card.yMax) / 2);
    EXPECT_GT(std::min({beside.r, beside.g, beside.b}), 0.95f);
    // A click anywhere closes it.
    h.tapAt(20, 20);
    h.advanceFrames(1);
    EXPECT_EQ(h.find("inGameAlert"), nullptr);
}

TEST(DesktopLinks, RateHandsThePlayerTheLandingPageOrItsLinkAndOnlyThenCountsAsRated) {
    for (const Opener o : {Opener::takesTheLink, Opener::findsNoBrowser, Opener::missing}) {
        for (const bool fromThePrompt : {false, true}) {
            SCOPED_TRACE(std::string(nameOf(o)) + (fromThePrompt ? ", the prompt" : ", the menu"));
            testsupport::fakeLinkOpener opener(o == Opener::takesTheLink ? 0 : 3);
            SDL_SetClipboardText("");
            looptest::world w(
                {.windowWidth = 320,
                 .windowHeight = 480,
                 .linkOpener = o == Opener::missing ? opener.missingProgram() : opener.program()});
            testsupport::screenHarness& h = w.harness;
            screens::registerScreen<screens::scene_rateAppUpsellOverlay>(
                h.context(), "scene_rateAppUpsellOverlay");
            ASSERT_TRUE(h.open("scene_mainMenu"));
            if (fromThePrompt) {
                h.scenes().showOverlay("scene_rateAppUpsellOverlay",
                                       {.params = {{"startOnLikeScreen", true}}});
                h.advanceFrames(2);
            }
            // The prompt's RATE, or the menu's star (below the prompt, of the same name).
            auto* root = dynamic_cast<platform::Group*>(
                h.find(fromThePrompt ? "scene_rateAppUpsellOverlay" : "scene_mainMenu"));
            ASSERT_NE(root, nullptr);
            const platform::DisplayObject* rate = root->findByName("rate");
            ASSERT_NE(rate, nullptr);
            const platform::Bounds b = rate->contentBounds();
            h.tapAt((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
            letTheOpenerEnd(h, o);
            const std::string page = h.context().globals.urls.appLandingPage;
            EXPECT_EQ(opener.arguments(), o == Opener::missing ? std::vector<std::string>{}
                                                               : std::vector<std::string>{page});
            expectNotice(h, o != Opener::takesTheLink, page);
            EXPECT_TRUE(h.services().rateAppUpsellController->savedData().hasRatedApp);
            EXPECT_EQ(h.scenes().getScene("scene_rateAppUpsellOverlay"), nullptr);
        }
    }
}

class DesktopSettingsLinks : public listscreens::listScreenTest {};

TEST_F(DesktopSettingsLinks, MoreGamesAndContactUsShowTheLinkOrTheAddressWhereNothingOpensThem) {
    const res::Globals& g = h.context().globals;
    struct Case {
        const char* item;
        std::string launched;  // what the opener is handed
        std::string shown;     // what the notice shows
    };
    const Case cases[] = {
        {"moreGames", "https://play.google.com/store/search?q=pub:Example%20Publisher",
         "https://play.google.com/store/search?q=pub:Example%20Publisher"},
        {"contactUs", "mailto:" + g.supportEmail + "?subject=Brisk%20Tile%20Words%20App%20Feedback",
         g.supportEmail},
    };
    ASSERT_EQ(g.selectedAppStoreId, "google");
    for (const Opener o : {Opener::takesTheLink, Opener::findsNoBrowser, Opener::missing}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(nameOf(o)) + ", " + c.item);
            testsupport::fakeLinkOpener opener(o == Opener::takesTheLink ? 0 : 3);
            useDesktopLinks(o == Opener::missing ? opener.missingProgram() : opener.program());
            SDL_SetClipboardText("");
            ASSERT_TRUE(h.open("scene_settings", {{"backSceneName", "scene_mainMenu"}}));
            ASSERT_TRUE(h.tap(c.item));
            letTheOpenerEnd(h, o);
            EXPECT_EQ(opener.arguments(), o == Opener::missing
                                              ? std::vector<std::string>{}
                                              : std::vector<std::string>{c.launched});
            expectNotice(h, o != Opener::takesTheLink, c.shown);
        }
    }
}

// In a landscape window the notice dims the bars beside the content too, not only the content.
TEST_F(DesktopSettingsLinks, TheNoticeDimsTheWholeWindow) {
    testsupport::fakeLinkOpener opener(3);
    useDesktopLinks(opener.missingProgram());
    ASSERT_TRUE(h.open("scene_settings", {{"backSceneName", "scene_mainMenu"}}));
    h.resizeWindow(480, 300);
    const platform::Pixels before = h.windowPixels();
    ASSERT_TRUE(h.tap("moreGames"));
    h.advanceFrames(2);
    ASSERT_NE(h.find("inGameAlert"), nullptr);
    const platform::Pixels after = h.windowPixels();
    for (const int x : {4, before.width - 5}) {
        SCOPED_TRACE(x);
        const platform::Color was = before.at(x, before.height / 2);
        const platform::Color is = after.at(x, after.height / 2);
        EXPECT_LT(is.r + is.g + is.b, 0.6f * (was.r + was.g + was.b));
    }
}

}  // namespace
