#pragma once
// The game screen on the screen harness, with the services it needs made over the harness's temp
// folder: small word lists written there, the statistics vault, a sound controller that records
// what it plays, the particle catalogue, the anagram finder, a game network over a recording
// game service and the achievement helper. Stand-ins take the names of the main menu and the
// full-screen ad screen so the game can leave for them.
#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/appEntry.h"
#include "game/anagramFinder.h"
#include "game/boardController.h"
#include "game/dictionaryAtlas.h"
#include "game/particleTypes.h"
#include "lib/tarnwickLib.h"
#include "lib/twk_dataVault.h"
#include "lib/twk_soundController.h"
#include "platform/ads.h"
#include "platform/audio.h"
#include "platform/runtime.h"
#include "platform/scenes.h"
#include "res/res_soundDescriptors.h"
#include "screens/scene_game.h"
#include "screens/scene_gameOver.h"
#include "services/adsManager.h"
#include "services/twk_achievementHelper.h"
#include "services/twk_gameNetwork.h"
#include "services/twk_gameService.h"
#include "tests/support/recordingAdProvider.h"
#include "tests/support/recordingGameService.h"
#include "tests/support/recordingSoundPlayer.h"
#include "tests/support/screenHarness.h"
#include "ui/twk_bitmapText.h"

namespace gametest {

using testsupport::recordingSoundPlayer;

// The real ads manager over a recording ad provider.
struct recordingAds {
    std::shared_ptr<testsupport::RecordingAdProvider> provider =
        std::make_shared<testsupport::RecordingAdProvider>();
    // Not owned: open() points it at the manager held by the services, and it is null before that.
    services::adsManager* manager = nullptr;
    // Interstitials the screen asked to preload.
    int preloads() const {
        // rfind with position 0 can match only at the start, which makes it a prefix test: "load
        // interstitial" counts, "show load " does not.
        return static_cast<int>(
            std::count_if(provider->calls.begin(), provider->calls.end(),
                          [](const std::string& call) { return call.rfind("load ", 0) == 0; }));
    }
};

class plainScene final : public screens::screenBase {
  public:
    explicit plainScene(const screens::screenContext& c) : screenBase({.context = &c}) {}
    nlohmann::json params;
    std::any request;

  protected:
    void create(const platform::SceneEvent& event) override {
        params = event.params;
        request = event.request;
    }
};

// Anagram sets: GRANITE/INGRATE, PARSLEY/PLAYERS/REPLAYS; MUSICAL stands alone.
inline const char* kMaster =
    "{\"word\":\"granite\",\"partOfSpeech\":\"noun\",\"definition\":\"a hard rock\"}\n"
    "{\"word\":\"ingrate\",\"partOfSpeech\":\"noun\",\"definition\":\"an ungrateful person\"}\n"
    "{\"word\":\"musical\",\"partOfSpeech\":\"adjective\",\"definition\":\"of music\"}\n"
    "{\"word\":\"parsley\",\"partOfSpeech\":\"noun\",\"definition\":\"a herb\"}\n"
    "{\"word\":\"players\",\"partOfSpeech\":\"noun\",\"definition\":\"those who play\"}\n"
    "{\"word\":\"replays\",\"partOfSpeech\":\"noun\",\"definition\":\"games played again\"}\n";
// One word from each anagram set. GRANITE has INGRATE as another answer and PLAYERS has PARSLEY
// and REPLAYS, while MUSICAL has none, so both outcomes of otherAnagram() can occur.
inline const char* kList7 =
    "{\"word\":\"granite\"}\n{\"word\":\"musical\"}\n{\"word\":\"players\"}\n";

class GameScreenTest : public ::testing::Test {
  protected:
    struct Setup {
        std::string mode = "classic";
        bool skipCountdown = true;
        std::string master = kMaster;
        std::string list7 = kList7;
        nlohmann::json stats = nullptr;  // laid over the default statistics
        std::string appStoreId = "google";
        bool adsEnabled = false;
        // False: an interstitial was asked for just before the game, so none is due at its end.
        bool interstitialDue = false;
        // The drawing surface in pixels. Nothing reads pixels by default: a small surface keeps
        // every frame's drawing cheap.
        int windowWidth = 160;
        int windowHeight = 240;
    };

    void TearDown() override {
        lastSession_.reset();
        h.reset();
    }

    // The assertion sits in a void function because a fatal one cannot be used where a value is
    // returned. It leaves only start(), so the test body goes on unless it checks for a fatal
    // failure itself.
    void start(const Setup& setup) { ASSERT_TRUE(open(setup)); }

    bool open(const Setup& setup) {
        lastSession_.reset();
        h.reset();  // one runtime at a time
        h = std::make_unique<testsupport::screenHarness>(testsupport::screenHarness::Options{
            .registerScenes =
                [](const screens::screenContext& c) {
                    screens::registerScreen(c, "scene_game", [](const screens::screenContext& g) {
                        return std::make_unique<screens::scene_game>(
                            screens::scene_gameOptions{.context = &g});
                    });
                    screens::registerScreen<screens::scene_gameOver>(c, "scene_gameOver");
                    for (const char* name : {"scene_mainMenu", "scene_interstitialAd"}) {
                        screens::registerScreen<plainScene>(c, name);
                    }
                },
            .selectedAppStoreId = setup.appStoreId,
            .isAdEnabled = setup.adsEnabled,
            .seed = 7,
            .windowWidth = setup.windowWidth,
            .windowHeight = setup.windowHeight});
        const res::Globals& globals = h->context().globals;
        if (!ui::twk_bitmapText::registerFonts(globals.bitmapFonts, globals.paths.bitmapFonts,
                                               false)) {
            return false;
        }
        const std::filesystem::path data = h->dataFolder() / "lists" / "assets" / "data";
        std::filesystem::create_directories(data);
        std::ofstream(data / "masterDictionary.txt", std::ios::binary) << setup.master;
        std::ofstream(data / "wordListLength7.txt", std::ios::binary) << setup.list7;

        services::appServices& s = h->services();
        s.appStatsDataVault = std::make_unique<lib::twk_dataVault>(
            lib::twk_dataVaultOptions{.filename = globals.files.appStatsDataVault,
                                      .baseDir = h->dataFolder(),
                                      .saveOnDataUpdate = false,
                                      .defaultData = globals.defaultAppStatsData,
                                      .clockMs = {}});
        s.appStatsDataVault->loadDataFromFile();
        if (!setup.stats.is_null()) {
            s.appStatsDataVault->data.merge_patch(setup.stats);
        }
        s.dictionaryAtlas = std::make_unique<game::dictionaryAtlas>(
            game::dictionaryAtlasOptions{.resourceDirectory = h->dataFolder() / "lists"});
        sounds = std::make_shared<recordingSoundPlayer>();
        s.twk_soundController =
            std::make_unique<lib::twk_soundController>(lib::twk_soundControllerOptions{
                .soundDescriptors = lib::twk_soundDescriptorsFrom(res::res_soundDescriptors()),
                .isSoundEnabled = true,
                .resourceDirectory = std::nullopt,
                .player = sounds});
        ads = std::make_unique<recordingAds>();
        s.adsManager = h->makeAdsManager(ads->provider);
        ads->manager = s.adsManager.get();
        if (!setup.interstitialDue) {
            ads->manager->showAd("interstitial");
        }
        // The rest as the harness makes them (the anagram finder over this atlas), with the game
        // network over its recording game service, signed in.
        h->completeServices();
        gameService = h->gameService();

        return h->open("scene_game", nullptr,
                       screens::gameRequest{.modeId = setup.mode,
                                            .leaderboardId = "board_" + setup.mode,
                                            .skipCountdown = setup.skipCountdown});
    }

    screens::scene_game& game() {
        auto* scene = dynamic_cast<screens::scene_game*>(h->scenes().getScene("scene_game"));
        EXPECT_NE(scene, nullptr);
        return *scene;
    }
    // The session of the game screen, or once the screen is gone the last one it had.
    game::gameSession& record() {
        auto* scene = dynamic_cast<screens::scene_game*>(h->scenes().getScene("scene_game"));
        if (scene != nullptr && scene->session()) {
            lastSession_ = scene->session();
        }
        EXPECT_NE(lastSession_, nullptr);
        return *lastSession_;
    }
    std::string puzzle() { return record().wordEntry().value("word", std::string()); }
    std::string current() { return h->scenes().getSceneName(platform::SceneSlot::current); }
    // Waits for a move between scenes to finish.
    void settle() { h->advanceMs(400); }

    // Types the word on the keyboard and waits for the verdict.
    void spell(const std::string& word) {
        for (char c : word) {
            h->pressKey(std::string(1, static_cast<char>(std::tolower(c))));
        }
        h->advanceMs(200 + game::boardController::fullRowHoldMs);
    }
    // Another word of the puzzle's letters from the master list (none when it has none).
    std::string otherAnagram() {
        for (const std::string& w :
             h->services().anagramFinder->findAllWords(puzzle(), static_cast<int>(7))) {
            std::string upper = w;
            for (char& c : upper) {
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            }
            std::string p = puzzle();
            for (char& c : p) {
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            }
            if (upper != p) {
                return upper;
            }
        }
        return "";
    }
    // The sound ids played so far, in order.
    std::vector<std::string> soundIds() {
        std::vector<std::string> ids;
        for (const std::string& file : sounds->plays) {
            for (const auto& [id, loaded] : h->services().twk_soundController->sounds()) {
                if (loaded.sound && loaded.sound->path().filename().string() == file) {
                    ids.push_back(id);
                    break;
                }
            }
        }
        return ids;
    }
    bool played(const std::string& id) {
        const auto ids = soundIds();
        return std::find(ids.begin(), ids.end(), id) != ids.end();
    }
    // The statistics as saved on disk.
    nlohmann::json savedStats() {
        std::ifstream in(h->dataFolder() / h->context().globals.files.appStatsDataVault);
        if (!in) {
            return nlohmann::json::object();
        }
        return nlohmann::json::parse(in, nullptr, false);
    }
    int savedGames(const std::string& mode) {
        const nlohmann::json stats = savedStats();
        const nlohmann::json::json_pointer p("/gameModes/" + mode + "/totalGamesPlayed");
        return stats.contains(p) ? stats[p].get<int>() : 0;
    }

    std::unique_ptr<testsupport::screenHarness> h;
    std::shared_ptr<recordingSoundPlayer> sounds;
    testsupport::recordingGameService* gameService = nullptr;
    std::unique_ptr<recordingAds> ads;

  private:
    std::shared_ptr<game::gameSession> lastSession_;
};

}  // namespace gametest
