// The boot through the splash, headless on a virtual clock, over the build's real resources and a
// fresh data folder.
#include "app/scene_splash.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/bootSequence.h"
#include "app/saveFailureNotice.h"
#include "lib/tarnwickLib.h"
#include "platform/background_writer.h"
#include "platform/files.h"
#include "platform/runtime.h"
#include "platform/scenes.h"
#include "tests/support/screenHarness.h"
#include "tests/support/tempFolder.h"

namespace {

namespace fs = std::filesystem;

// Gives null once the splash has been removed, or when that name holds another type. Callers that
// poll during the move to the menu must therefore test the result each time.
app::scene_splash* splashOf(testsupport::screenHarness& h) {
    return dynamic_cast<app::scene_splash*>(h.scenes().getScene("scene_splash"));
}

// Runs frames until the main menu is the current scene and its move has finished, at most
// `limitMs`; true when it got there.
bool runUntilMenu(testsupport::screenHarness& h, double limitMs = 5000) {
    // The wait is counted in frame lengths, not read from the clock: 5000 ms is about 300 frames
    // of 16.7 ms. A requested quit ends it early, so a failed boot gives false without using up
    // the limit.
    for (double waited = 0; waited < limitMs && !h.runtime().quitRequested();
         waited += 1000.0 / 60) {
        if (h.scenes().getSceneName(platform::SceneSlot::current) == "scene_mainMenu" &&
            !h.scenes().isChanging()) {
            return true;
        }
        h.advanceFrames(1);
    }
    // The scene is looked at before each frame and not again after the last one, so a menu that
    // arrives in the final frame still counts as late.
    return false;
}

// Which services of the record exist.
std::map<std::string, bool> servicesPresent(const services::appServices& s) {
    // Existence is copied into plain flags, so the result can be compared after the harness that
    // owned the services is gone. The cross-promotion controller has no entry here; the record's
    // own missing() is what names it.
    return {{"twk_gameNetwork", s.twk_gameNetwork != nullptr},
            {"appOptionsDataVault", s.appOptionsDataVault != nullptr},
            {"appStatsDataVault", s.appStatsDataVault != nullptr},
            {"dictionaryAtlas", s.dictionaryAtlas != nullptr},
            {"twk_achievementHelper", s.twk_achievementHelper != nullptr},
            {"twk_moreGamesLinker", s.twk_moreGamesLinker != nullptr},
            {"twk_appRater", s.twk_appRater != nullptr},
            {"adsManager", s.adsManager != nullptr},
            {"twk_soundController", s.twk_soundController != nullptr},
            {"rateAppUpsellController", s.rateAppUpsellController != nullptr},
            {"particleTypes", s.particleTypes != nullptr},
            {"anagramFinder", s.anagramFinder != nullptr}};
}

// The hook notes when each step's work is done and the frame loop notes when each text appears;
// the two lists are then compared entry by entry. The expected times add up: the first text at 900
// ms, four steps of 200 ms each make 1700 ms, and the last 300 ms are waiting for the 2000 ms
// floor.
TEST(Boot, AnnouncesEachStep200MsBeforeItsWorkAndOpensTheMenuAt2000Ms) {
    std::vector<double> workAt;
    std::vector<std::string> textAtWork;
    testsupport::screenHarness::Options options;
    // The hook has to be in the options before the harness exists, so it reaches the harness
    // through this pointer. It must be set before the splash is opened, because the boot calls the
    // hook.
    testsupport::screenHarness* harness = nullptr;
    options.appScenes.afterBootStep = [&](int step) {
        workAt.push_back(harness->runtime().clock().nowMs());
        textAtWork.push_back(splashOf(*harness)->statusText());
        // The time has already been added, so the first call sees size 1 and expects step 0. This
        // proves that the steps run in order, each once.
        EXPECT_EQ(static_cast<int>(workAt.size()) - 1, step);
    };
    testsupport::screenHarness h(options);
    harness = &h;
    ASSERT_TRUE(h.open("scene_splash"));
    app::scene_splash* splash = splashOf(h);
    ASSERT_NE(splash, nullptr);
    const double shownAt = splash->shownAtMs();
    EXPECT_EQ(h.find("background")->name, "background");

    // Each text as it first appears, with its time; and when the move to the menu starts.
    std::vector<std::pair<std::string, double>> announced;
    // Stays -1 until a move is seen. The loop gives up 4000 ms after the splash was shown, so a
    // boot that never moves fails the checks below instead of hanging.
    double moveAt = -1;
    while (moveAt < 0 && h.runtime().clock().nowMs() - shownAt < 4000) {
        h.advanceFrames(1);
        // Read after the frame that set the text, so it is never earlier than the real
        // announcement. The gap to the work is thus never overstated, and the 200 ms check stays
        // strict.
        const double now = h.runtime().clock().nowMs();
        // A text stays up for many frames; comparing with the last entry records it once, at its
        // first frame. The splash is looked up anew because it may be gone.
        if (splashOf(h) && splashOf(h)->statusText() != "" &&
            (announced.empty() || announced.back().first != splashOf(h)->statusText())) {
            announced.emplace_back(splashOf(h)->statusText(), now);
        }
        if (h.scenes().isChanging()) {
            moveAt = now;
        }
    }
    // These two stop the test on a wrong count, since the loop below indexes both lists up to 3.
    ASSERT_EQ(announced.size(), 4u);
    ASSERT_EQ(workAt.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(announced[i].first, app::bootSequence::kStepTexts[i]);
        EXPECT_EQ(textAtWork[i], app::bootSequence::kStepTexts[i]);
        EXPECT_GE(workAt[i] - announced[i].second, 200) << announced[i].first;
    }
    EXPECT_GE(announced[0].second - shownAt, 900);
    // The work takes no virtual time: the floor decides, 2000 ms after the splash was shown.
    EXPECT_NEAR(*splash->loadTimeMs(), 1700, 1000.0 / 60);
    EXPECT_GE(moveAt - shownAt, 2000);
    // Frames are 16.7 ms apart, so the move may start up to two frames past the floor, before
    // 2033.3 ms.
    EXPECT_LT(moveAt - shownAt, 2000 + 2 * 1000.0 / 60);
    const auto& log = h.logLines();
    // Matching just the leading "17" leaves room for frame rounding: 1700 and 1716 both pass,
    // while 1699 does not.
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& line) {
        return line.find("Time taken to load: 17") != std::string::npos;
    }));
    // Finishing the move removes the splash, so everything read through `splash` has to come
    // before this call.
    ASSERT_TRUE(runUntilMenu(h));
    EXPECT_EQ(h.scenes().getScene("scene_splash"), nullptr);
}

// The usual 1700 ms of steps plus the 2500 ms added here make about 4200 ms. That is past the 2000
// ms floor, so nothing is left to wait for.
TEST(Boot, ASlowBootOpensTheMenuAsSoonAsItsLastStepEnds) {
    testsupport::screenHarness::Options options;
    testsupport::screenHarness* harness = nullptr;
    // The last step "takes" 2.5 s of the clock.
    options.appScenes.afterBootStep = [&](int step) {
        // Steps count from 0, so 3 is the last of the four.
        if (step == 3) {
            harness->clock().advance(2500);
        }
    };
    testsupport::screenHarness h(options);
    harness = &h;
    ASSERT_TRUE(h.open("scene_splash"));
    app::scene_splash* splash = splashOf(h);
    // Stops in the very frame that sets the load time, and no frame runs before the check for a
    // running move below. The 5000 ms bound ends the loop if the boot never finishes.
    while (!splash->loadTimeMs() && h.runtime().getTimer() < 5000) {
        h.advanceFrames(1);
    }
    ASSERT_TRUE(splash->loadTimeMs());
    EXPECT_GT(*splash->loadTimeMs(), 4000);
    // Asked for in the frame of the last step: no wait.
    EXPECT_TRUE(h.scenes().isChanging());
    // The limit covers the move alone; the default 5000 ms would let an unwanted wait go
    // unnoticed.
    EXPECT_TRUE(runUntilMenu(h, 1000));
}

// Boots once with ads and once without, then compares the two sets of flags name by name.
TEST(Boot, CreatesEveryServiceAndWithoutAdsEverythingButTheAdsManager) {
    std::map<bool, std::map<std::string, bool>> present;
    for (const bool ads : {true, false}) {
        testsupport::screenHarness::Options options;
        options.isAdEnabled = ads;
        testsupport::screenHarness h(options);
        ASSERT_TRUE(h.open("scene_splash"));
        ASSERT_TRUE(runUntilMenu(h)) << "ads " << ads;
        present[ads] = servicesPresent(h.services());
        // Holds without ads too: an ads manager that is absent because ads are off does not count
        // as missing.
        EXPECT_EQ(h.services().missing(), std::vector<std::string>{}) << "ads " << ads;
        // The banner band is up exactly when ads are.
        EXPECT_EQ(h.find("adBanner") != nullptr, ads);
        // Checks that the band is really drawn, not just present as an object: with ads the blue
        // at this point must be below 0.4, without them it must be at least 0.4.
        EXPECT_EQ(h.pixel(320, 50).b < 0.4, ads) << "ads " << ads;
    }
    for (const auto& [name, exists] : present[true]) {
        EXPECT_TRUE(exists) << name;
        // For "adsManager" the right side is false, so it must be absent; for every other name it
        // is true, so the service must exist.
        EXPECT_EQ(present[false][name], name != "adsManager") << name;
    }
}

// The program's own registration (not the harness's, which registers the screens at once for
// tests that fill the services themselves): only the splash until the boot has filled the whole
// record; a record left incomplete fails the boot, naming what is missing, and makes no screen.
TEST(Boot, TheScreensAreRegisteredOnlyOverTheCompleteRecord) {
    struct Case {
        const char* label;
        // Done to the record after the last step's work.
        std::function<void(services::appServices&)> spoil;
        // Null means the boot must reach the menu. Otherwise this is the whole message, expected
        // both from the shell and on the splash.
        const char* failure;
    };
    const Case cases[] = {
        {"complete", [](services::appServices&) {}, nullptr},
        {"no particle types", [](services::appServices& s) { s.particleTypes.reset(); },
         "The boot left out the particle types."},
        {"no vaults",
         [](services::appServices& s) {
             // Reset in the opposite order to the one in the message, which shows that the message
             // does not follow the order of the resets.
             s.twk_crossPromotionController.reset();
             s.appOptionsDataVault.reset();
         },
         "The boot left out the options vault, the cross-promotion controller."},
    };
    for (const Case& c : cases) {
        testsupport::screenHarness::Options options;
        // An empty registration keeps the harness from adding the screens itself. The program's
        // own registration follows once the shell exists, and both must be done before the splash
        // is opened.
        options.registerScenes = [](const screens::screenContext&) {};
        testsupport::screenHarness h(options);
        app::registerAppScenes(h.shell(), {.afterBootStep = [&](int step) {
                                   // After the last step the record is full, so whatever is taken
                                   // out here is exactly what the boot must find missing.
                                   if (step == 3) {
                                       c.spoil(h.services());
                                   }
                               }});
        EXPECT_EQ(h.scenes().registeredNames(), std::vector<std::string>{"scene_splash"})
            << c.label;
        ASSERT_TRUE(h.open("scene_splash")) << c.label;
        if (c.failure == nullptr) {
            ASSERT_TRUE(runUntilMenu(h)) << c.label;
            EXPECT_TRUE(h.services().missing().empty()) << c.label;
            for (const char* screen : {"scene_game", "scene_gameOver", "scene_settings",
                                       "scene_rateAppUpsellOverlay", "scene_tutorial"}) {
                EXPECT_TRUE(h.scenes().isRegistered(screen)) << c.label << ": " << screen;
            }
            continue;
        }
        // A good boot leaves the splash about 2000 ms after it is shown, so still being there
        // after 3000 ms means it stopped, not that it is slow.
        h.advanceMs(3000);
        EXPECT_EQ(h.shell().bootFailure(), c.failure) << c.label;
        EXPECT_EQ(splashOf(h)->statusText(), c.failure) << c.label;
        EXPECT_EQ(h.scenes().getSceneName(platform::SceneSlot::current), "scene_splash") << c.label;
        EXPECT_EQ(h.scenes().registeredNames(), std::vector<std::string>{"scene_splash"})
            << c.label;
    }
}

// The files are compared as parsed JSON, so key order and spacing do not matter. For the rating
// file just its existence is checked.
TEST(Boot, AFirstStartWritesTheOptionsAndStatisticsWithTheirDefaults) {
    testsupport::screenHarness h;
    ASSERT_TRUE(h.open("scene_splash"));
    ASSERT_TRUE(runUntilMenu(h));
    EXPECT_EQ(nlohmann::json::parse(readWholeFile(h.documents() / "appOptionsDataVault.json")),
              h.globals().defaultAppOptionsData);
    EXPECT_EQ(nlohmann::json::parse(readWholeFile(h.documents() / "appStatsDataVault.json")),
              h.globals().defaultAppStatsData);
    EXPECT_TRUE(fs::exists(h.documents() / "rateAppUpsellControllerData.json"));
}

TEST(Boot, HostileStoredFilesReachTheMenuWithTheDefaultsAndAreKept) {
    // Well-formed JSON, but nested 100000 arrays deep; a reader that calls itself for each level
    // could run out of stack.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    // The cases range from no content to valid JSON of the wrong shape, such as a bare 42. The
    // binary one gives its length, 6, because its leading zero byte would otherwise end the string
    // at once.
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"truncated", "{\"isSoundEnabled\": fal"},
        {"binary", std::string("\x00\xff\xfe\x01{\x80", 6)},
        {"not a record", "42"},
        {"deeply nested", "{\"a\":" + deep + "}"},
    };
    const char* files[] = {"appOptionsDataVault.json", "appStatsDataVault.json",
                           "rateAppUpsellControllerData.json"};
    for (const auto& [what, content] : cases) {
        testsupport::screenHarness::Options options;
        for (const char* file : files) {
            // All three files are spoiled with the same content in one start, so no vault can lean
            // on a good neighbour.
            options.storedDocuments.emplace_back(file, content);
        }
        testsupport::screenHarness h(options);
        ASSERT_TRUE(h.open("scene_splash"));
        ASSERT_TRUE(runUntilMenu(h)) << what;
        services::appServices& s = h.services();
        for (const auto& [key, value] : h.globals().defaultAppOptionsData.items()) {
            // A key that is absent reads as null and so differs from its default. The lookup also
            // throws if the data is not an object, so this checks the shape of the record too.
            EXPECT_EQ(s.appOptionsDataVault->data.value(key, nlohmann::json()), value)
                << what << ": " << key;
        }
        EXPECT_EQ(s.appStatsDataVault->data.value("allTimeScore", nlohmann::json()), 0) << what;
        EXPECT_FALSE(s.rateAppUpsellController->savedData().hasRatedApp) << what;
        for (const char* file : {"appOptionsDataVault.json", "appStatsDataVault.json"}) {
            // The bad content must survive unchanged beside the new file, under the same name with
            // ".corrupt" added.
            EXPECT_EQ(readWholeFile(h.documents() / (std::string(file) + ".corrupt")), content)
                << what << ": " << file;
        }
    }
}

// A resource folder like the build's whose word lists are as the test says: "missing",
// "directory" (a folder in the file's place) or "empty".
struct brokenResources {
    // Its own folder: the harness's temporary folder takes the test's name.
    struct {
        // The process id keeps test programs running side by side apart. Within one process every
        // instance has the same path, so two must never be alive together.
        fs::path path =
            fs::temp_directory_path() / ("btw-brokenResources-" + std::to_string(::getpid()));
    } folder;
    // The destructor deletes the folder, so a copy would remove it while the other object still
    // used it.
    brokenResources(const brokenResources&) = delete;
    brokenResources& operator=(const brokenResources&) = delete;
    ~brokenResources() {
        std::error_code ignored;
        // Links are removed without being followed, so the build's real resources stay. The error
        // code form keeps the destructor from throwing.
        fs::remove_all(folder.path, ignored);
    }
    // Links to everything in the real assets except the one list, then puts the wanted fault in
    // its place. "missing" matches neither branch at the end, so the list is simply not there.
    brokenResources(const std::string& listName, const std::string& how) {
        // Clears what an earlier run with the same process id may have left, which would make the
        // links below fail.
        fs::remove_all(folder.path);
        const char* root = std::getenv("BTW_RESOURCE_DIR");
        const fs::path real = fs::path(root ? root : ".") / "assets";
        fs::create_directories(folder.path / "assets" / "data");
        for (const auto& entry : fs::directory_iterator(real)) {
            // The data folder is made for real and filled link by link. Linking it whole would put
            // the faulty list into the build's own folder.
            if (entry.path().filename() != "data") {
                fs::create_directory_symlink(entry.path(),
                                             folder.path / "assets" / entry.path().filename());
            }
        }
        for (const auto& entry : fs::directory_iterator(real / "data")) {
            if (entry.path().filename() != listName) {
                fs::create_symlink(entry.path(),
                                   folder.path / "assets" / "data" / entry.path().filename());
            }
        }
        const fs::path list = folder.path / "assets" / "data" / listName;
        if (how == "directory") {
            fs::create_directory(list);
        } else if (how == "empty") {
            // Opening the file for writing is enough to create it with zero bytes.
            std::ofstream(list, std::ios::binary).flush();
        }
    }
};

// Each fault is tried with the log on and off, because the player's message and the exit code must
// not depend on logging.
TEST(Boot, AWordListThatCannotBeReadStopsTheBootWithAOneLineMessage) {
    struct Case {
        const char* list;
        const char* how;
        const char* message;
    };
    const Case cases[] = {
        {"masterDictionary.txt", "missing",
         "The word list assets/data/masterDictionary.txt is missing."},
        {"wordListLength7.txt", "directory",
         "The word list assets/data/wordListLength7.txt cannot be read."},
        {"masterDictionary.txt", "empty",
         "The word list assets/data/masterDictionary.txt cannot be read."},
    };
    for (const Case& c : cases) {
        for (const bool logging : {true, false}) {
            // Declared before the harness and so destroyed after it: the folder outlives
            // everything that may read from it.
            brokenResources resources(c.list, c.how);
            testsupport::screenHarness::Options options;
            options.resourceDir = resources.folder.path;
            testsupport::screenHarness h(options);
            tarnwickLib::setLoggingEnabled(logging);
            ASSERT_TRUE(h.open("scene_splash"));
            h.advanceMs(3000);
            const std::string label =
                std::string(c.how) + " " + c.list + ", log " + (logging ? "on" : "off");
            app::scene_splash* splash = splashOf(h);
            ASSERT_NE(splash, nullptr) << label;
            EXPECT_EQ(splash->statusText(), c.message) << label;
            EXPECT_EQ(h.shell().bootFailure(), c.message) << label;
            // Headless, the run ends at once, with a failure.
            EXPECT_TRUE(h.runtime().quitRequested()) << label;
            EXPECT_EQ(h.runtime().exitCode(), 1) << label;
            EXPECT_EQ(h.scenes().getSceneName(platform::SceneSlot::current), "scene_splash")
                << label;
            // The load time is set by a boot that completes, so it must still be empty here.
            EXPECT_FALSE(splash->loadTimeMs()) << label;
            const auto& log = h.logLines();
            // Exactly one line holds the whole message, which also shows that it is neither
            // repeated nor split. With the log off there must be none.
            EXPECT_EQ(std::count_if(log.begin(), log.end(),
                                    [&](const std::string& line) {
                                        return line.find(c.message) != std::string::npos;
                                    }),
                      logging ? 1 : 0)
                << label;
            // The line fits the screen.
            const platform::Bounds bounds = h.find("splashStatus")->contentBounds();
            EXPECT_GE(bounds.xMin, 0) << label;
            EXPECT_LE(bounds.xMax, h.runtime().contentWidth()) << label;
        }
    }
}

TEST(Boot, LeavingOrGoingToTheBackgroundSavesTheVaultsWithUnsavedChanges) {
    for (const Uint32 type :
         {static_cast<Uint32>(SDL_APP_WILLENTERBACKGROUND),
          static_cast<Uint32>(SDL_APP_TERMINATING), static_cast<Uint32>(SDL_QUIT)}) {
        // Each event gets its own app, since one of them may end the run.
        testsupport::screenHarness h;
        ASSERT_TRUE(h.open("scene_splash"));
        ASSERT_TRUE(runUntilMenu(h));
        const fs::path options = h.documents() / "appOptionsDataVault.json";
        const fs::path stats = h.documents() / "appStatsDataVault.json";
        const std::string statsBefore = readWholeFile(stats);
        // Writing to the data directly is enough to make the vault count as changed; no save is
        // asked for here.
        h.services().appOptionsDataVault->data["isSoundEnabled"] = false;
        EXPECT_TRUE(h.services().appOptionsDataVault->hasUnsavedChanges());
        EXPECT_FALSE(h.services().appStatsDataVault->hasUnsavedChanges());
        // An artificial old time marks the file: any later write would replace it, even one with
        // identical content.
        fs::last_write_time(stats, fs::file_time_type{});
        SDL_Event event{};
        event.type = type;
        h.runtime().pushEvent(event);
        // One frame handles the event, and the file is read straight after it. The save must be
        // complete by then, not left waiting in a queue.
        h.runtime().stepFrame();
        EXPECT_EQ(nlohmann::json::parse(readWholeFile(options))["isSoundEnabled"], false) << type;
        EXPECT_FALSE(h.services().appOptionsDataVault->hasUnsavedChanges()) << type;
        // A vault without changes is not written again.
        EXPECT_EQ(fs::last_write_time(stats), fs::file_time_type{}) << type;
        EXPECT_EQ(readWholeFile(stats), statsBefore);
    }
}

// No save is called here: the inner block ends, the shell is destroyed, and the file must then
// hold the data. The temporary folder is declared outside the block so that it outlives the shell.
TEST(Boot, TheShellSavesUnsavedChangesBeforeItTearsDown) {
    TempFolder data;
    {
        app::appShell::Options options;
        options.platform.headless = true;
        options.platform.dataDir = data.path;
        app::appShell shell(options);
        auto vault = std::make_unique<lib::twk_dataVault>(lib::twk_dataVaultOptions{
            .filename = "appStatsDataVault.json",
            .baseDir = shell.platform().files().path(platform::Directory::Documents)});
        vault->data = {{"allTimeScore", 12}};
        // The shell has not booted and this is the one service the test puts in, so the save at
        // the end must cope with a mostly empty record.
        shell.services().appStatsDataVault = std::move(vault);
    }
    EXPECT_EQ(
        nlohmann::json::parse(readWholeFile(data.path / "documents" / "appStatsDataVault.json")),
        (nlohmann::json{{"allTimeScore", 12}}));
}

TEST(Boot, TheRatingPromptOpensItsOverlayAboveTheMenu) {
    testsupport::screenHarness h;
    ASSERT_TRUE(h.open("scene_splash"));
    ASSERT_TRUE(runUntilMenu(h));
    h.services().rateAppUpsellController->forceUpsell();
    h.advanceMs(300);
    // The prompt takes the overlay slot, so the menu stays the current scene beneath it.
    EXPECT_EQ(h.scenes().getSceneName(platform::SceneSlot::topOverlay),
              "scene_rateAppUpsellOverlay");
    EXPECT_EQ(h.scenes().getSceneName(platform::SceneSlot::current), "scene_mainMenu");
}

TEST(SceneSplash, OffersNoBackKeyWhileBooting) {
    testsupport::screenHarness h;
    ASSERT_TRUE(h.open("scene_splash"));
    // With no handler on the scene, the back key falls through to the runtime, which asks to quit.
    EXPECT_FALSE(h.current()->onBackKey);
    h.pressKey("back");
    EXPECT_TRUE(h.runtime().quitRequested());
}

TEST(SceneSplash, ShownItRemovesTheScenesLeftBehind) {
    testsupport::screenHarness h;
    // A bare scene under a name of the test's own, so its removal can be the splash's doing and
    // not that of any screen logic.
    h.scenes().registerScene("scene_before", [] { return std::make_unique<platform::Scene>(); });
    ASSERT_TRUE(h.open("scene_before"));
    ASSERT_TRUE(h.open("scene_splash"));
    EXPECT_EQ(h.scenes().getScene("scene_before"), nullptr);
}

}  // namespace

// A save that fails (here: a folder stands where the statistics file goes, which no rename can
// replace, superuser or not) tells the player once per run, in the game, and play goes on.
TEST(Boot, AFailedSaveIsShownToThePlayerOncePerRun) {
    testsupport::screenHarness h;
    ASSERT_TRUE(h.open("scene_splash"));
    ASSERT_TRUE(runUntilMenu(h));
    EXPECT_EQ(h.find(app::saveFailureNotice::kObjectName), nullptr);

    const auto stats = h.dataFolder() / "documents" / h.globals().files.appStatsDataVault;
    // The boot has already written this file, and a folder cannot be created where a file stands.
    // The inner folder keeps the new one from being empty, so it cannot be replaced or simply
    // removed.
    std::filesystem::remove(stats);
    std::filesystem::create_directories(stats / "in-the-way");
    lib::twk_dataVault& vault = *h.services().appStatsDataVault;
    vault.data["allTimeScore"] = 12;
    // Whichever thread writes it (the progress vaults save off the frame).
    vault.saveDataToFile();
    // Waits for the background write to end, so the failure is already known when the next frame
    // looks for something to show.
    platform::BackgroundWriter::shared().flush();
    h.advanceFrames(1);
    const platform::DisplayObject* notice = h.find(app::saveFailureNotice::kObjectName);
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isVisible);
    EXPECT_EQ(h.shell().saveFailures().count(), 1u);

    // It goes after a while; the menu is still there and still answers.
    h.advanceMs(6000);
    // The notice has been taken away by now, so the pointer found earlier must not be used from
    // here on.
    EXPECT_EQ(h.find(app::saveFailureNotice::kObjectName), nullptr);
    EXPECT_EQ(h.scenes().getSceneName(platform::SceneSlot::current), "scene_mainMenu");
    // Later failures are counted, never announced again.
    vault.saveDataToFile();
    platform::BackgroundWriter::shared().flush();
    h.advanceFrames(2);
    EXPECT_EQ(h.find(app::saveFailureNotice::kObjectName), nullptr);
    EXPECT_EQ(h.shell().saveFailures().count(), 2u);
    // Clears the way before the harness is destroyed, so a save made while tearing down does not
    // run into the folder again.
    std::filesystem::remove_all(stats);
}
