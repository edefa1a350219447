// The screens around the game over the shared harness, with the services they use: the real ones
// over the harness's temporary folder (the cross-promotion controller on its built-in
// descriptors, without a fetch), a recording game service and link opener, a sound player that
// names every sound it plays, and plain stand-ins for the scenes other screens open (scene_game,
// scene_tutorial, ...) that only record how they were opened.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <SDL.h>

#include <nlohmann/json.hpp>

#include "app/appEntry.h"
#include "game/anagramFinder.h"
#include "game/dictionaryAtlas.h"
#include "game/gameSession.h"
#include "game/particleTypes.h"
#include "lib/twk_dataVault.h"
#include "lib/twk_soundController.h"
#include "platform/audio.h"
#include "platform/bitmap_text.h"
#include "platform/files.h"
#include "platform/keys.h"
#include "platform/native.h"
#include "platform/runtime.h"
#include "res/res_adConfigurations.h"
#include "res/res_crossPromotionDescriptors.h"
#include "res/res_soundDescriptors.h"
#include "screens/sceneRequests.h"
#include "screens/scene_gameOver.h"
#include "screens/scene_mainMenu.h"
#include "screens/scene_selectGameMode.h"
#include "screens/scene_stats.h"
#include "screens/screenBase.h"
#include "services/twk_achievementHelper.h"
#include "services/twk_appRater.h"
#include "services/twk_crossPromotionController.h"
#include "services/twk_gameNetwork.h"
#include "services/twk_gameService.h"
#include "services/twk_rateAppUpsellController.h"
#include "tests/support/fakeLinkOpener.h"
#include "tests/support/recordingAdProvider.h"
#include "tests/support/recordingGameService.h"
#include "tests/support/recordingNativeServices.h"
#include "tests/support/screenHarness.h"
#include "ui/twk_bitmapText.h"

namespace looptest {

// Names the sound file of every play.
class recordingPlayer final : public lib::twk_soundPlayer {
  public:
    // Loads through the real audio code, so a handle carries the path from which play() takes its
    // name.
    platform::SoundHandle load(const std::filesystem::path& path) override {
        return files_.load(path);
    }
    // The stem drops folder and extension: "sounds/button_push.wav" is kept as "button_push". A
    // null handle is kept as an empty name, so the play still counts in the order.
    void play(const platform::SoundHandle& sound, const platform::PlayOptions&) override {
        plays.push_back(sound ? sound->path().stem().string() : "");
    }
    // Stops leave no trace; tests can ask only what was started.
    void stop(int) override {}
    std::vector<std::string> plays;
    int count(const std::string& stem) const {
        return static_cast<int>(std::count(plays.begin(), plays.end(), stem));
    }

  private:
    // No output device is opened, so the tests need no sound hardware.
    platform::Audio files_{{.openDevice = false}};
};

// Every scene a screen here may open and that is not built yet: shows a plain background and
// keeps the parameters it was opened with.
struct openedScenes {
    std::map<std::string, nlohmann::json> params;
    std::map<std::string, std::any> requests;
    std::map<std::string, int> creates;
};

class standInScene : public screens::screenBase {
  public:
    standInScene(const screens::screenContext& context, openedScenes& opened)
        : screenBase({.context = &context}), opened_(opened) {}

  protected:
    void create(const platform::SceneEvent& event) override {
        opened_.params[name()] = event.params;
        opened_.requests[name()] = event.request;
        ++opened_.creates[name()];
        addBackgroundColor({0.2f, 0.2f, 0.2f, 1});
    }

  private:
    openedScenes& opened_;
};

// The list is built on the first call and lives until the program ends, so the returned reference
// stays valid.
inline const std::vector<std::string>& standInNames() {
    static const std::vector<std::string> names = {"scene_game",
                                                   "scene_tutorial",
                                                   "scene_rules",
                                                   "scene_settings",
                                                   "scene_help",
                                                   "scene_interstitialAd",
                                                   "scene_interstitialCrossPromotion"};
    return names;
}

struct worldOptions {
    std::string store = "google";
    bool enableTestMenu = false;
    // Written as the statistics file before the services start; null: none.
    nlohmann::json statsFile = nullptr;
    nlohmann::json optionsFile = nullptr;
    // Ads on, with an ads manager over a recording provider whose banner is `bannerHeight` tall
    // (stores without an ad configuration get no manager).
    bool ads = false;
    double bannerHeight = 100;
    // The drawing surface in pixels. Nothing here reads the screen's pixels: a small surface keeps
    // every frame cheap; a benchmark asks for a phone-sized one.
    int windowWidth = 160;
    int windowHeight = 240;
    // The vaults save in the background, as the program's do (a benchmark of the screens).
    bool saveInBackground = false;
    // The desktop's link opener and mail composer launching this program, with alerts drawn in
    // the game; none: a recording link opener.
    std::optional<std::filesystem::path> linkOpener = std::nullopt;
};

class world {
  public:
    explicit world(worldOptions options = {})
        : opened(std::make_shared<openedScenes>()), harness(harnessOptions(options, opened)) {
        const res::Globals& g = harness.context().globals;
        EXPECT_TRUE(ui::twk_bitmapText::registerFonts(g.bitmapFonts, g.paths.bitmapFonts, false));
        platform::Files& files = harness.context().files;
        const auto documents = files.path(platform::Directory::Documents);
        if (!options.statsFile.is_null()) {
            std::ofstream(documents / g.files.appStatsDataVault) << options.statsFile.dump();
        }
        if (!options.optionsFile.is_null()) {
            std::ofstream(documents / g.files.appOptionsDataVault) << options.optionsFile.dump();
        }
        services::appServices& s = harness.services();
        platform::NativeServices& native = harness.shell().platform().native();
        if (options.linkOpener) {
            testsupport::useDesktopLinks(native, harness.runtime(), *options.linkOpener);
        } else {
            native.links = std::make_unique<testsupport::RecordingLinkOpener>(nativeCalls);
        }
        auto vault = [&](const std::string& name, const nlohmann::json& defaults) {
            auto v = std::make_unique<lib::twk_dataVault>(
                lib::twk_dataVaultOptions{.filename = name,
                                          .baseDir = documents,
                                          .saveInBackground = options.saveInBackground,
                                          .defaultData = defaults});
            v->loadDataFromFile();
            return v;
        };
        s.appOptionsDataVault = vault(g.files.appOptionsDataVault, g.defaultAppOptionsData);
        s.appStatsDataVault = vault(g.files.appStatsDataVault, g.defaultAppStatsData);
        s.twk_soundController =
            std::make_unique<lib::twk_soundController>(lib::twk_soundControllerOptions{
                .soundDescriptors = lib::twk_soundDescriptorsFrom(res::res_soundDescriptors()),
                .resourceDirectory = files.path(platform::Directory::Resource),
                .player = player});
        s.rateAppUpsellController = std::make_unique<services::twk_rateAppUpsellController>(
            services::twk_rateAppUpsellControllerOptions{
                .baseDir = documents,
                .showOverlay = [this](bool) { ++ratingPrompts; },
                .saveInBackground = options.saveInBackground});
        if (options.ads && res::res_adConfigurations(g.buildConfig).count(options.store) != 0) {
            adProvider = std::make_shared<testsupport::RecordingAdProvider>();
            adProvider->height = options.bannerHeight;
            s.adsManager = harness.makeAdsManager(adProvider);
        }
        // The rest as the harness makes them: the real services, and the game network over its
        // recording game service, signed in.
        harness.completeServices();
        gameService = harness.gameService();
    }

    // A game of the mode with that score and its puzzle entry `entry`, which has run for 60 s,
    // as the game-over screen is handed it.
    std::shared_ptr<game::gameSession> finishGame(const std::string& mode, double score,
                                                  nlohmann::json entry) {
        const res::Globals& g = harness.context().globals;
        auto data = std::make_shared<game::gameSession>(
            game::gameSessionOptions{.gameModeId = mode,
                                     .gameModes = &g.gameModes,
                                     .atlas = harness.services().dictionaryAtlas.get(),
                                     .startingScore = score,
                                     .firstPuzzleEntry = std::move(entry)});
        data->advance(60000);
        lastGame = screens::gameOverRequest{
            .session = data,
            .game = {
                .modeId = mode,
                .leaderboardId = harness.services().twk_gameNetwork->getLeaderboardId({mode})}};
        return data;
    }
    // Opens the game over for the game finished last.
    bool openGameOver(bool forceNewHighScore = false) {
        screens::gameOverRequest request = lastGame;
        request.forceNewHighScore = forceNewHighScore;
        return harness.open("scene_gameOver", nullptr, request);
    }
    // What the stand-in game screen was last opened with, or null.
    const screens::gameRequest* gameRequested() const {
        const auto found = opened->requests.find("scene_game");
        return found == opened->requests.end()
                   ? nullptr
                   : std::any_cast<screens::gameRequest>(&found->second);
    }
    // The master dictionary's entry of the word.
    nlohmann::json entryOf(const std::string& word) {
        auto entry = harness.services().dictionaryAtlas->getWordEntry("master", word);
        return entry ? *entry : nlohmann::json{{"word", word}};
    }

    // The text of the bitmap text of that name, or "<none>".
    std::string textOf(const std::string& name) const {
        const auto* text = dynamic_cast<const platform::BitmapText*>(harness.find(name));
        return text ? text->text() : "<none>";
    }
    // The links handed to the system, in order.
    std::vector<std::string> openedLinks() const {
        std::vector<std::string> links;
        for (const testsupport::NativeCall& call : nativeCalls) {
            if (!call.args.empty()) {
                links.push_back(call.args[0]);
            }
        }
        return links;
    }
    bool logged(const std::string& text) const {
        return std::any_of(harness.logLines().begin(), harness.logLines().end(),
                           [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }
    // The game service's calls, without its connection checks.
    std::vector<std::string> serviceCalls() const {
        std::vector<std::string> calls;
        for (const std::string& command : gameService->commands()) {
            if (command != "request:isConnected") {
                calls.push_back(command);
            }
        }
        return calls;
    }
    std::string current() { return harness.scenes().getSceneName(platform::SceneSlot::current); }
    // Two presses of the key within one frame, before any scene change asked for can happen.
    void pressKeyTwiceInOneFrame(const std::string& keyName) {
        SDL_Event event{};
        event.key.keysym.sym = platform::KeyDispatcher::keyCode(keyName).value_or(SDLK_UNKNOWN);
        for (int i = 0; i < 2; ++i) {
            event.key.state = SDL_PRESSED;
            event.type = SDL_KEYDOWN;
            harness.runtime().pushEvent(event);
            event.key.state = SDL_RELEASED;
            event.type = SDL_KEYUP;
            harness.runtime().pushEvent(event);
        }
        harness.runtime().advanceFrames(1);
    }
    // Runs until the scene change asked for has finished.
    void settle() { harness.advanceMs(400); }

    std::shared_ptr<openedScenes> opened;
    screens::gameOverRequest lastGame;
    testsupport::recordingGameService* gameService = nullptr;
    std::shared_ptr<recordingPlayer> player = std::make_shared<recordingPlayer>();
    int ratingPrompts = 0;
    testsupport::NativeCallLog nativeCalls;
    // The ad provider under the ads manager, with ads on (worldOptions::ads).
    std::shared_ptr<testsupport::RecordingAdProvider> adProvider;
    testsupport::screenHarness harness;

  private:
    static testsupport::screenHarness::Options harnessOptions(
        const worldOptions& options, const std::shared_ptr<openedScenes>& opened) {
        testsupport::screenHarness::Options o;
        o.selectedAppStoreId = options.store;
        o.isAdEnabled = options.ads;
        o.enableTestMenu = options.enableTestMenu;
        o.windowWidth = options.windowWidth;
        o.windowHeight = options.windowHeight;
        o.registerScenes = [opened](const screens::screenContext& context) {
            // The four screens under test; every other scene they open is a stand-in.
            screens::registerScreen<screens::scene_gameOver>(context, "scene_gameOver");
            screens::registerScreen<screens::scene_mainMenu>(context, "scene_mainMenu");
            screens::registerScreen<screens::scene_selectGameMode>(context, "scene_selectGameMode");
            screens::registerScreen<screens::scene_stats>(context, "scene_stats");
            for (const std::string& name : standInNames()) {
                if (!context.scenes.isRegistered(name)) {
                    screens::registerScreen(context, name,
                                            [opened](const screens::screenContext& c) {
                                                return std::make_unique<standInScene>(c, *opened);
                                            });
                }
            }
        };
        return o;
    }
};

}  // namespace looptest
