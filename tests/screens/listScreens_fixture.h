// The list-style screens under test: the harness with the services they use, real where a player
// meets them (the options vault over the temporary folder, the sound controller with the real
// effect files) and recording where the store or the host system would answer (the sounds heard,
// links and mails asked for). The menu, mode selection and game screens they open are empty
// stand-ins.
#pragma once

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "lib/twk_dataVault.h"
#include "lib/twk_soundController.h"
#include "platform/files.h"
#include "platform/native.h"
#include "platform/runtime.h"
#include "platform/scenes.h"
#include "res/res_soundDescriptors.h"
#include "screens/screenBase.h"
#include "screens/screenContext.h"
#include "services/twk_moreGamesLinker.h"
#include "tests/support/fakeLinkOpener.h"
#include "tests/support/recordingNativeServices.h"
#include "tests/support/recordingSoundPlayer.h"
#include "tests/support/screenHarness.h"
#include "ui/twk_bitmapText.h"

namespace listscreens {

using testsupport::recordingSoundPlayer;

// A scene the screens open that is not built here: an empty screen on the screen base, as the
// program's screens are.
class standInScene : public screens::screenBase {
  public:
    explicit standInScene(const screens::screenContext& context)
        : screenBase({.context = &context}) {}
};

inline const char* kClick = "button_push.wav";

class listScreenTest : public ::testing::Test {
  protected:
    explicit listScreenTest(testsupport::screenHarness::Options options = withAdsOff())
        : h(options) {
        const auto& globals = h.context().globals;
        EXPECT_TRUE(ui::twk_bitmapText::registerFonts(globals.bitmapFonts,
                                                      globals.paths.bitmapFonts, false));
        // The screens around these are not under test here: empty stand-ins replace them.
        for (const char* name : {"scene_mainMenu", "scene_selectGameMode", "scene_game"}) {
            h.scenes().registerScene(
                name, [this] { return std::make_unique<standInScene>(h.context()); });
        }
        auto& s = h.services();
        s.appOptionsDataVault = makeOptionsVault();
        player = std::make_shared<recordingSoundPlayer>();
        std::vector<lib::twk_soundDescriptor> sounds =
            lib::twk_soundDescriptorsFrom(res::res_soundDescriptors(globals.paths.sounds));
        s.twk_soundController =
            std::make_unique<lib::twk_soundController>(lib::twk_soundControllerOptions{
                .soundDescriptors = sounds, .resourceDirectory = resourceDir(), .player = player});
        auto& native = h.shell().platform().native();
        native.links = std::make_unique<testsupport::RecordingLinkOpener>(nativeCalls);
        native.mail = std::make_unique<testsupport::RecordingMailComposer>(nativeCalls);
        makeMoreGamesLinker();
    }

    // The desktop's link opener and mail composer instead of the recording ones, launching
    // `opener`, with alerts drawn in the game.
    void useDesktopLinks(const std::filesystem::path& opener) {
        testsupport::useDesktopLinks(h.shell().platform().native(), h.runtime(), opener);
        makeMoreGamesLinker();
    }
    void makeMoreGamesLinker() {
        const auto& globals = h.context().globals;
        h.services().twk_moreGamesLinker = std::make_unique<services::twk_moreGamesLinker>(
            globals.selectedAppStoreId, services::twk_moreGamesLinker::Options{
                                            .links = h.shell().platform().native().links.get(),
                                            .linkIds = globals.moreFromPublisherLinkIds,
                                            .storeHosts = globals.moreFromPublisherStoreHosts});
    }

    static testsupport::screenHarness::Options withAdsOff() {
        testsupport::screenHarness::Options options;
        options.isAdEnabled = false;
        // Most tests here read no pixels: a small surface keeps every frame cheap.
        options.windowWidth = 160;
        options.windowHeight = 240;
        return options;
    }
    // For a test that reads pixels: the harness's usual window size.
    static testsupport::screenHarness::Options withFullSurface() {
        testsupport::screenHarness::Options options = withAdsOff();
        options.windowWidth = testsupport::screenHarness::Options{}.windowWidth;
        options.windowHeight = testsupport::screenHarness::Options{}.windowHeight;
        return options;
    }

    static std::string resourceDir() {
        const char* dir = std::getenv("BTW_RESOURCE_DIR");
        return dir != nullptr ? dir : ".";
    }

    // The options vault as the program keeps it: the configuration's defaults, the file in the
    // documents folder of this run.
    std::unique_ptr<lib::twk_dataVault> makeOptionsVault() {
        const auto& globals = h.context().globals;
        auto vault = std::make_unique<lib::twk_dataVault>(lib::twk_dataVaultOptions{
            .filename = globals.files.appOptionsDataVault,
            .baseDir = h.context().files.path(platform::Directory::Documents),
            .defaultData = globals.defaultAppOptionsData});
        vault->loadDataFromFile();
        return vault;
    }

    // The option as it stands in the file on disk (a fresh vault over the same file).
    nlohmann::json storedOption(const std::string& key) {
        auto fresh = makeOptionsVault();
        return fresh->data.value(key, nlohmann::json());
    }

    size_t clicks() const { return std::count(player->plays.begin(), player->plays.end(), kClick); }

    std::string currentName() { return h.scenes().getSceneName(platform::SceneSlot::current); }

    // Runs frames until no scene change is under way (at most two seconds).
    void settle() {
        for (int i = 0; i < 120 && h.scenes().isChanging(); ++i) {
            h.advanceFrames(1);
        }
        h.advanceFrames(1);
    }

    // A finger put down on the named object, moved by (dx, dy) in steps, and lifted there.
    void drag(const std::string& name, float dx, float dy) {
        platform::DisplayObject* object = h.find(name);
        ASSERT_NE(object, nullptr) << name;
        const platform::Bounds b = object->contentBounds();
        const float x = (b.xMin + b.xMax) / 2;
        const float y = (b.yMin + b.yMax) / 2;
        const int steps = 6;
        finger(SDL_FINGERDOWN, x, y);
        h.advanceFrames(1);
        for (int i = 1; i <= steps; ++i) {
            finger(SDL_FINGERMOTION, x + dx * i / steps, y + dy * i / steps);
            h.advanceFrames(1);
        }
        finger(SDL_FINGERUP, x + dx, y + dy);
        h.advanceFrames(1);
    }

    void finger(uint32_t type, float x, float y) {
        SDL_Event event{};
        event.type = type;
        event.tfinger.touchId = 0x4c495354;
        event.tfinger.fingerId = 2;
        event.tfinger.x = static_cast<float>(x / h.runtime().contentWidth());
        event.tfinger.y = static_cast<float>(y / h.runtime().contentHeight());
        event.tfinger.pressure = 1;
        h.runtime().pushEvent(event);
    }

    testsupport::screenHarness h;
    std::shared_ptr<recordingSoundPlayer> player;
    testsupport::NativeCallLog nativeCalls;
};

}  // namespace listscreens
