// Every screen, visited again and again through the real boot, the taps and the back key, leaves
// nothing behind: once back on the main menu, the display objects, scopes and registered work
// (timers, transitions, listeners, input sinks, key handlers) are as many as after the first
// visit, the pictures kept and their texture bytes stop growing, the scene manager holds the menu
// alone, and after each visit the shared particle system is stopped and the sound on (the game is
// left while paused).
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "lib/twk_soundController.h"
#include "platform/display.h"
#include "platform/keys.h"
#include "platform/particles.h"
#include "platform/picture_reserve.h"
#include "platform/renderer.h"
#include "platform/runtime.h"
#include "platform/scenes.h"
#include "platform/scope.h"
#include "tests/support/screenHarness.h"

namespace {

constexpr const char* kMenu = "scene_mainMenu";
// More than the pictures of every screen at the tour's window size.
constexpr size_t kPictureReserveBytes = size_t{128} << 20;

struct census {
    int64_t displayObjects = 0;
    int64_t scopes = 0;
    platform::Runtime::LiveWork work;
    size_t keyHandlers = 0;
    std::vector<std::string> createdScenes;
    std::vector<std::string> overlays;
    bool operator==(const census&) const = default;
};

// The pictures kept and the textures made of them.
struct pictureMemory {
    size_t kept = 0;
    size_t keptBytes = 0;
    size_t textureBytes = 0;
};

// Raises each figure of `most` to `m`'s where `m`'s is larger.
void mostOf(pictureMemory& most, const pictureMemory& m) {
    most.kept = std::max(most.kept, m.kept);
    most.keptBytes = std::max(most.keptBytes, m.keptBytes);
    most.textureBytes = std::max(most.textureBytes, m.textureBytes);
}

std::ostream& operator<<(std::ostream& out, const pictureMemory& m) {
    return out << "pictures kept " << m.kept << " (" << m.keptBytes << " bytes), texture bytes "
               << m.textureBytes;
}

std::ostream& operator<<(std::ostream& out, const census& c) {
    out << "objects " << c.displayObjects << ", scopes " << c.scopes << ", timers " << c.work.timers
        << ", transitions " << c.work.transitions << ", event listeners " << c.work.eventListeners
        << ", input sinks " << c.work.inputSinks << ", frame listeners " << c.work.frameListeners
        << ", between frames " << c.work.betweenFrames << ", key handlers " << c.keyHandlers
        << ", scenes";
    for (const std::string& name : c.createdScenes) {
        out << " " << name;
    }
    out << ", overlays " << c.overlays.size();
    return out;
}

class tour {
  public:
    tour() : h(options()) {}

    // Boots through the splash to the menu.
    bool boot() {
        // Nothing here reads pixels, and the frames are many: none is drawn.
        h.runtime().setDrawsFrames(false);
        if (!h.open("scene_splash")) {
            return false;
        }
        return waitFor(kMenu, 6000);
    }

    census count() {
        census c;
        c.displayObjects = platform::DisplayObject::liveCount();
        c.scopes = platform::Scope::liveCount();
        c.work = h.runtime().liveWork();
        c.keyHandlers = h.context().keys.liveCount();
        for (const std::string& name : h.scenes().registeredNames()) {
            if (h.scenes().getScene(name) != nullptr) {
                c.createdScenes.push_back(name);
            }
        }
        c.overlays = h.scenes().overlayNames();
        return c;
    }

    pictureMemory memory() {
        return {.kept = h.runtime().pictureReserve().size(),
                .keptBytes = h.runtime().pictureReserve().bytes(),
                .textureBytes = h.runtime().renderer().textureBytes()};
    }

    // One visit of every screen from the menu and back to it; false (with a failure naming the
    // step) when a step did not end where it should.
    bool roundTrip() {
        const std::pair<const char*, std::function<bool()>> steps[] = {
            {"tutorial", [this] { return visit("play", "scene_tutorial"); }},
            {"settings", [this] { return visit("settings", "scene_settings"); }},
            {"statistics", [this] { return visit("stats", "scene_stats"); }},
            {"help", [this] { return visit("help", "scene_help"); }},
            {"modes and rules", [this] { return modeAndRules(); }},
            {"leaderboards", [this] { return serviceView("leaderboards", "localLeaderboards"); }},
            {"achievements", [this] { return serviceView("achievements", "localAchievements"); }},
            {"game", [this] { return pausedGame(); }},
            {"game over", [this] { return gameOver(); }},
            {"rating prompt", [this] { return ratingPrompt(); }},
            {"full-screen ad", [this] { return fullScreenAd(); }},
            {"offer", [this] { return visit("test_6", "scene_interstitialCrossPromotion"); }},
            {"definition", [this] { return definition(); }},
        };
        for (const auto& [name, step] : steps) {
            if (!step()) {
                ADD_FAILURE() << "the visit of the " << name << " ended on "
                              << h.scenes().getSceneName(platform::SceneSlot::current);
                return false;
            }
            // What the screens share outside their own scenes is as the menu found it: the
            // particle system stopped and empty, the sound on.
            const platform::ParticleSystem& particles = platform::ParticleSystem::shared();
            if (particles.autoUpdate() || particles.emitterCount() != 0 ||
                particles.particleCount() != 0 ||
                !h.services().twk_soundController->isSoundEnabled()) {
                ADD_FAILURE() << "the " << name << " left behind: particles "
                              << (particles.autoUpdate() ? "running, " : "stopped, ")
                              << particles.emitterCount() << " emitters, "
                              << particles.particleCount() << " particles; sound "
                              << (h.services().twk_soundController->isSoundEnabled() ? "on"
                                                                                     : "off");
                return false;
            }
        }
        return true;
    }

    testsupport::screenHarness h;

  private:
    static testsupport::screenHarness::Options options() {
        testsupport::screenHarness::Options o;
        o.selectedAppStoreId = "google";
        o.isAdEnabled = true;
        o.enableTestMenu = true;
        o.windowWidth = 160;
        o.windowHeight = 240;
        // Every picture file decoded once and kept: the trips then cost the screens' own work,
        // not the same files' decoding a hundred times; what is kept must stop growing.
        o.pictureReserveBytes = kPictureReserveBytes;
        return o;
    }
    // Runs frames until `scene` is on show and still, at most `ms`; then lets its entrance end.
    bool waitFor(const std::string& scene, double ms) {
        for (double waited = 0; waited < ms; waited += platform::Runtime::kFrameMs) {
            if (h.scenes().getSceneName(platform::SceneSlot::current) == scene &&
                !h.scenes().isChanging()) {
                h.advanceMs(400);
                return h.scenes().getSceneName(platform::SceneSlot::current) == scene;
            }
            h.advanceFrames(1);
        }
        ADD_FAILURE() << "never reached " << scene << "; on "
                      << h.scenes().getSceneName(platform::SceneSlot::current);
        return false;
    }
    bool tap(const std::string& name) {
        if (!h.tap(name)) {
            ADD_FAILURE() << "nothing named " << name << " on "
                          << h.scenes().getSceneName(platform::SceneSlot::current);
            return false;
        }
        return true;
    }
    // Back keys until the menu is on show (the game over may pass through the offer first).
    bool backToMenu() {
        for (int press = 0; press < 3; ++press) {
            h.pressKey("back");
            h.advanceMs(400);
            if (h.scenes().getSceneName(platform::SceneSlot::current) == kMenu) {
                return waitFor(kMenu, 1000);
            }
        }
        ADD_FAILURE() << "the back key did not lead to the menu from "
                      << h.scenes().getSceneName(platform::SceneSlot::current);
        return false;
    }
    bool visit(const std::string& button, const std::string& scene) {
        return tap(button) && waitFor(scene, 1000) && backToMenu();
    }
    bool pausedGame() {
        // Paused by a focus loss in play: the back key resumes, the next one leaves.
        if (!tap("test_1") || !waitFor("scene_game", 1000)) {
            return false;
        }
        h.advanceMs(1000);
        SDL_Event focus{};
        focus.type = SDL_WINDOWEVENT;
        focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
        h.runtime().pushEvent(focus);
        h.advanceFrames(1);
        const bool paused = h.find("pausePanel") != nullptr;
        EXPECT_TRUE(paused);
        return paused && backToMenu();
    }
    bool modeAndRules() {
        // The first choice of a timed mode shows its rules; their back key returns to the modes.
        return h.open("scene_selectGameMode") && waitFor("scene_selectGameMode", 500) &&
               tap("tile_lightning") && waitFor("scene_rules", 1000) &&
               (h.pressKey("back"), waitFor("scene_selectGameMode", 1000)) && backToMenu();
    }
    // The local game service's view in the top layer, named `view`.
    bool serviceView(const std::string& button, const std::string& view) {
        if (!tap(button)) {
            return false;
        }
        h.advanceMs(100);
        const bool open = h.find(view) != nullptr;
        h.pressKey("back");
        h.advanceMs(100);
        EXPECT_TRUE(open) << view;
        EXPECT_EQ(h.find(view), nullptr) << view << " stays open";
        return open && h.scenes().getSceneName(platform::SceneSlot::current) == kMenu;
    }
    bool gameOver() {
        // Its definition popover first closes with the back key, then the screen goes.
        return tap("test_3") && waitFor("scene_gameOver", 1500) &&
               (h.advanceMs(600), tap("definition")) &&
               (h.advanceMs(100), h.pressKey("back"), h.advanceMs(100),
                h.scenes().getSceneName(platform::SceneSlot::current) == "scene_gameOver") &&
               backToMenu();
    }
    bool ratingPrompt() {
        if (!tap("test_4")) {
            return false;
        }
        h.advanceMs(600);
        const bool shown =
            !h.scenes().overlayNames().empty() && tap("no") && (h.advanceMs(800), tap("noThanks"));
        h.advanceMs(800);
        EXPECT_TRUE(shown);
        return shown && h.scenes().overlayNames().empty();
    }
    bool fullScreenAd() {
        // The waiting screen shows the stand-in's interstitial and moves on; a tap closes it.
        if (!tap("test_5")) {
            return false;
        }
        for (int frame = 0; frame < 300 && h.find("adInterstitial") == nullptr; ++frame) {
            h.advanceFrames(1);
        }
        const bool shown = h.find("adInterstitial") != nullptr;
        h.tapAt(320, 480);
        EXPECT_TRUE(shown);
        return shown && waitFor(kMenu, 1000) && h.find("adInterstitial") == nullptr;
    }
    bool definition() {
        if (!tap("test_7")) {
            return false;
        }
        h.advanceMs(100);
        const bool open = h.find("wordDefinitionPopover") != nullptr;
        h.pressKey("back");
        h.advanceMs(100);
        EXPECT_TRUE(open);
        EXPECT_EQ(h.find("wordDefinitionPopover"), nullptr);
        return open && h.scenes().getSceneName(platform::SceneSlot::current) == kMenu;
    }
};

TEST(ScreenTeardown, AHundredRoundTripsThroughEveryScreenLeaveNothingBehind) {
    tour t;
    ASSERT_TRUE(t.boot());
    // The first trip fills what is made once per run (fonts, caches, the services' own work).
    ASSERT_TRUE(t.roundTrip());
    const census baseline = t.count();
    EXPECT_EQ(baseline.createdScenes, std::vector<std::string>{kMenu});
    EXPECT_TRUE(baseline.overlays.empty());
    // The pictures kept and their textures settle from the second trip on (a picture first read
    // while it was not being decoded ahead gets its texture when a later visit asks for it ahead).
    // How far the decoder's thread got before a visit drew decides whether a picture is kept or
    // has its texture at one moment, so single trips differ on a busy machine; what must not
    // happen is growth: no trip of the second half holds more than the most of the first half.
    pictureMemory firstHalf;
    pictureMemory secondHalf;
    for (int trip = 2; trip <= 100; ++trip) {
        ASSERT_TRUE(t.roundTrip()) << "trip " << trip;
        if (trip == 2 || trip == 100) {
            EXPECT_EQ(t.count(), baseline) << "after trip " << trip;
        }
        mostOf(trip <= 50 ? firstHalf : secondHalf, t.memory());
    }
    EXPECT_GT(firstHalf.kept, 0u);
    EXPECT_LE(secondHalf.kept, firstHalf.kept) << secondHalf << " against " << firstHalf;
    EXPECT_LE(secondHalf.keptBytes, firstHalf.keptBytes) << secondHalf << " against " << firstHalf;
    EXPECT_LE(secondHalf.textureBytes, firstHalf.textureBytes)
        << secondHalf << " against " << firstHalf;
}

}  // namespace
