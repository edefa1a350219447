#include "screens/scene_settings.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <stdexcept>

#include "platform/events.h"
#include "platform/scope.h"
#include "tests/screens/listScreens_fixture.h"
#include "tests/support/recordingNativeServices.h"
#include "ui/twk_widget_actionButton.h"

namespace listscreens {
namespace {

class SettingsTest : public listScreenTest {
  protected:
    void openSettings() {
        ASSERT_TRUE(h.open("scene_settings", {{"backSceneName", "scene_mainMenu"}}));
    }
    screens::scene_settings& settings() {
        auto* scene = dynamic_cast<screens::scene_settings*>(h.current());
        EXPECT_NE(scene, nullptr);
        return *scene;
    }
    bool soundSelected() { return settings().item("sound")->getIsSelected(); }
    bool muteIconShown() {
        platform::Image* mute =
            settings().item("sound")->iconImage(ui::twk_widget_actionButton::selectedLook);
        return mute != nullptr && mute->isVisible;
    }
};

TEST_F(SettingsTest, TheSoundSwitchActsAtOnceAndReachesTheFileWhenTheScreenIsLeft) {
    openSettings();
    ASSERT_FALSE(soundSelected());
    EXPECT_FALSE(muteIconShown());

    // Off: silent, live in the controller and the vault, not yet in the file.
    ASSERT_TRUE(h.tap("sound"));
    EXPECT_TRUE(soundSelected());
    EXPECT_TRUE(muteIconShown());
    EXPECT_FALSE(h.services().twk_soundController->isSoundEnabled());
    EXPECT_EQ(h.services().appOptionsDataVault->data["isSoundEnabled"], false);
    EXPECT_EQ(clicks(), 0u);
    EXPECT_NE(storedOption("isSoundEnabled"), false);

    // Leaving by the back key writes it.
    h.pressKey("back");
    settle();
    EXPECT_EQ(currentName(), "scene_mainMenu");
    EXPECT_EQ(storedOption("isSoundEnabled"), false);

    // The next start reads the file: the switch opens selected; turning sound on is heard.
    h.services().appOptionsDataVault = makeOptionsVault();
    openSettings();
    EXPECT_TRUE(soundSelected());
    EXPECT_TRUE(muteIconShown());
    ASSERT_TRUE(h.tap("sound"));
    EXPECT_FALSE(soundSelected());
    EXPECT_TRUE(h.services().twk_soundController->isSoundEnabled());
    EXPECT_EQ(clicks(), 1u);

    // The back button leaves as well, with the click, and saves.
    ASSERT_TRUE(h.tap("back"));
    settle();
    EXPECT_EQ(currentName(), "scene_mainMenu");
    EXPECT_EQ(storedOption("isSoundEnabled"), true);
    EXPECT_EQ(clicks(), 2u);
}

TEST_F(SettingsTest, ADragThatBeginsOnAnItemScrollsAndTogglesNothing) {
    openSettings();
    // Well inside the 200-high cell: without the hand-over the lift would release the switch.
    drag("sound", 0, -60);
    settle();
    EXPECT_FALSE(soundSelected());
    EXPECT_EQ(h.services().appOptionsDataVault->data["isSoundEnabled"], true);
    // A short wobble is still a tap.
    drag("sound", 4, -6);
    EXPECT_TRUE(soundSelected());
    EXPECT_TRUE(nativeCalls.empty());
}

TEST_F(SettingsTest, MoreGamesOpensTheStoreListAndContactUsAMailToSupport) {
    openSettings();
    ASSERT_TRUE(h.tap("moreGames"));
    ASSERT_EQ(nativeCalls.size(), 1u);
    EXPECT_EQ(nativeCalls[0].service, "openUrl");
    EXPECT_EQ(nativeCalls[0].args,
              std::vector<std::string>{*h.services().twk_moreGamesLinker->url()});

    ASSERT_TRUE(h.tap("contactUs"));
    ASSERT_EQ(nativeCalls.size(), 2u);
    const std::string support = h.context().globals.supportEmail;
    ASSERT_FALSE(support.empty());
    EXPECT_EQ(nativeCalls[1],
              (testsupport::NativeCall{"mail", {support, "Brisk Tile Words App Feedback", ""}}));
    EXPECT_EQ(clicks(), 2u);
    // The desktop's composer is the mailto: link of the same message.
    EXPECT_EQ(platform::mailtoUrl({support, "Brisk Tile Words App Feedback", ""}),
              "mailto:" + support + "?subject=Brisk%20Tile%20Words%20App%20Feedback");
}

class WindowsPhoneSettingsTest : public listScreenTest {
  protected:
    WindowsPhoneSettingsTest() : listScreenTest(windowsPhone()) {}
    static testsupport::screenHarness::Options windowsPhone() {
        auto options = withAdsOff();
        options.selectedAppStoreId = "windowsPhone";
        return options;
    }
};

TEST_F(WindowsPhoneSettingsTest, ContactUsAsksTheNativeHostInsteadOfAComposer) {
    // On this store the mail goes to the native host as an event; on the desktop the host's
    // stand-in answers it with the platform's composer, once.
    ASSERT_TRUE(h.open("scene_settings", {{"backSceneName", "scene_mainMenu"}}));
    ASSERT_TRUE(h.tap("contactUs"));
    ASSERT_EQ(nativeCalls.size(), 1u);
    const auto& log = h.logLines();
    EXPECT_TRUE(std::none_of(log.begin(), log.end(), [](const std::string& line) {
        return line.find("No mail composer") != std::string::npos;
    }));
}

TEST_F(SettingsTest, TheItemsStandInTwoColumnsUnderTheBar) {
    openSettings();
    const double cell = h.context().globals.actualContentCenterX;  // half the width
    struct Case {
        const char* id;
        double x, y;  // centre on screen
    };
    for (const Case& c : {Case{"sound", cell / 2, 90 + 100}, Case{"moreGames", cell * 1.5, 190},
                          Case{"contactUs", cell / 2, 90 + 300}}) {
        SCOPED_TRACE(c.id);
        const platform::Bounds b = settings().item(c.id)->hitBox()->contentBounds();
        EXPECT_NEAR((b.xMin + b.xMax) / 2, c.x, 0.01);
        EXPECT_NEAR((b.yMin + b.yMax) / 2, c.y, 0.01);
        EXPECT_NEAR(b.xMax - b.xMin, cell, 0.01);
        EXPECT_NEAR(b.yMax - b.yMin, 200, 0.01);
    }
}

}  // namespace
}  // namespace listscreens
