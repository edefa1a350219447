#pragma once
// The work of the boot, in its order, over the platform's real parts: what the splash runs before
// its four steps (the game network, the bitmap fonts) and the four steps themselves (saved data,
// the dictionary, the achievements, the rest). Every service goes into the services record in the
// order of its members, so they go in the reverse order at the end of the run.
//
// The splash announces each step before calling it (scene_splash.h); a benchmark calls the same
// steps back to back.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "lib/twk_saveFailures.h"
#include "platform/ads.h"
#include "res/globals.h"
#include "services/appServices.h"

namespace platform {
class Audio;
class Files;
class HttpClient;
class PictureDecoder;
class Runtime;
class SceneManager;
struct NativeServices;
}  // namespace platform

namespace app {

struct bootSequenceOptions {
    // Required: the platform pieces the services use, the configuration (read only) and the
    // record the services go into.
    platform::Runtime* runtime = nullptr;
    platform::Files* files = nullptr;
    platform::Audio* audio = nullptr;
    platform::NativeServices* native = nullptr;
    // The one HTTP client (the cross-promotion controller's fetch and downloads).
    platform::HttpClient* http = nullptr;
    // Decodes the downloaded promotion pictures off the frame; none: they are decoded on it.
    platform::PictureDecoder* decoder = nullptr;
    platform::SceneManager* scenes = nullptr;
    const res::Globals* globals = nullptr;
    services::appServices* services = nullptr;
    // Required: makes the skin the stored options name the configuration's selected skin (the
    // configuration's owner, the app shell, does the write; nothing else writes it).
    std::function<void(const res::Skin&)> selectSkin{};
    // Makes the ad plug-in when ads are enabled; default: the desktop's visible stand-in.
    std::function<std::shared_ptr<platform::AdProvider>()> makeAdProvider{};
    // Told of every failed save of the options and statistics vaults (the player's progress);
    // none: the failures are only logged.
    lib::twk_saveFailures* saveFailures = nullptr;
};

// How the rating controller's prompt reaches the screen: scene_rateAppUpsellOverlay as a modal
// overlay with a 250 ms fade (the controller outlives the boot, so it reaches the scene manager,
// not the boot). Logs and shows nothing when that scene is not registered.
void showRatingOverlay(platform::SceneManager& scenes, bool startOnLikeScreen);

class bootSequence {
  public:
    // The status text of each step, in order.
    static constexpr const char* kStepTexts[4] = {"Loading saved data...",
                                                  "Loading master dictionary...",
                                                  "Loading achievements...", "Loading assets..."};

    // Throws std::invalid_argument when a required piece is missing.
    explicit bootSequence(bootSequenceOptions options);

    // Before the steps: the game network of the selected store over the desktop's local game
    // service (scores and achievements in its own file of the documents folder), then the
    // bitmap fonts.
    void startServices();
    // Step 1: the options vault (stored values win), the skin it names, the statistics vault.
    void loadSavedData();
    // Step 2: the dictionary atlas over both word lists. False when a list is missing,
    // unreadable or empty; failure() then says which, in one line.
    bool loadDictionary();
    // Step 3: the achievement helper, evaluated once from the stored statistics.
    void loadAchievements();
    // Step 4: more-games linker, app rater, ads manager (ads enabled), sound controller, rating
    // controller, particle types, anagram finder, the cross-promotion controller (its remote
    // descriptors asked for, answered after the boot), and the run-time state emptied.
    void loadAssets();
    // Runs a step by its index (0 to 3); false when it failed.
    bool runStep(int index);

    const std::optional<std::string>& failure() const { return failure_; }

  private:
    std::shared_ptr<services::twk_gameService> makeGameService() const;
    std::function<void(const std::string&)> saveFailureHook() const;
    void createCrossPromotion();

    bootSequenceOptions options_;
    std::optional<std::string> failure_;
};

}  // namespace app
