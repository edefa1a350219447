/*
 * Runs the app's shell headless on a virtual clock, so that a test can open scenes, send input,
 * step frames and read the picture. The constructor prepares the data folder and the log capture,
 * then builds the shell, registers scenes and connects the key routing. open() fills the service
 * slots that are still empty, requests the scene and steps frames until the change is over. Taps,
 * keys and resizes are queued as SDL events and followed by one frame, which gives the program a
 * chance to handle them. The log sink points into the harness, so the destructor has to remove it.
 */
#include "tests/support/screenHarness.h"

#include <SDL.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <string>

#include "app/appEntry.h"
#include "app/bootSequence.h"
#include "game/anagramFinder.h"
#include "game/dictionaryAtlas.h"
#include "game/particleTypes.h"
#include "lib/tarnwickLib.h"
#include "lib/twk_dataVault.h"
#include "lib/twk_soundController.h"
#include "platform/audio.h"
#include "platform/display.h"
#include "platform/files.h"
#include "platform/keys.h"
#include "platform/native.h"
#include "platform/renderer.h"
#include "platform/runtime.h"
#include "platform/scenes.h"
#include "res/res_adConfigurations.h"
#include "res/res_soundDescriptors.h"
#include "tests/support/nameResolvers.h"

namespace testsupport {

namespace {

constexpr int64_t kTouchDevice = 0x48524e53;  // "HRNS"
// A move that fades takes its time plus a frame or two; give up well after any real one.
constexpr int kMaxFramesPerMove = 600;
// The one scene the program runs over an incomplete services record: its boot fills it.
constexpr const char* kBootScene = "scene_splash";

// A file's path with its size and time of writing; empty when it cannot be read.
std::string fileStamp(const std::filesystem::path& file) {
    // The error_code overloads report failure without throwing. An error from either call gives an
    // empty stamp, which wordLists() takes as a reason neither to look in its store nor to add to
    // it.
    std::error_code ec;
    const auto modified = std::filesystem::last_write_time(file, ec);
    const std::uintmax_t size = ec ? 0 : std::filesystem::file_size(file, ec);
    if (ec) {
        return {};
    }
    return file.string() + "@" + std::to_string(modified.time_since_epoch().count()) + "/" +
           std::to_string(size);
}

// The word lists, loaded once per test process and copied for every harness: a copy is what a
// load of its own would give, without decoding the same files again. Only a load of both lists
// that logged nothing is kept (a test of a faulty list sees its messages every time), under the
// files' sizes and times, so a list written since is loaded again.
std::unique_ptr<game::dictionaryAtlas> wordLists(const game::dictionaryAtlasOptions& options,
                                                 const std::vector<std::string>& logLines) {
    const std::filesystem::path folder = options.resourceDirectory / options.dataPath;
    const std::string master = fileStamp(folder / options.masterFileName);
    const std::string list7 = fileStamp(folder / options.wordListLength7FileName);
    static std::map<std::string, std::unique_ptr<const game::dictionaryAtlas>> loaded;
    // Each stamp contains the file's full path, so the same lists in another resource folder get
    // an entry of their own. A rewritten file makes a new key, and the old entry stays until the
    // process ends.
    const std::string key = master + "|" + list7;
    if (!master.empty() && !list7.empty()) {
        if (const auto it = loaded.find(key); it != loaded.end()) {
            return std::make_unique<game::dictionaryAtlas>(*it->second);
        }
    }
    // The count shows whether the load logged anything. This works because the harness's
    // constructor has already turned logging on and sent the lines to this same list.
    const size_t linesBefore = logLines.size();
    auto made = std::make_unique<game::dictionaryAtlas>(options);
    if (!master.empty() && !list7.empty() && made->isLoaded() && logLines.size() == linesBefore) {
        // The map gets a separate copy and the caller keeps the atlas just made, so no harness
        // owns the stored one.
        loaded[key] = std::make_unique<const game::dictionaryAtlas>(*made);
    }
    return made;
}

}  // namespace

screenHarness::screenHarness() : screenHarness(Options{}) {}

screenHarness::screenHarness(Options options) : clock_(std::make_shared<platform::VirtualClock>()) {
    // A folder named by the test is used as it is and folder_ stays empty; otherwise the harness
    // makes its own and keeps it in folder_.
    if (options.dataFolder) {
        dataFolder_ = *options.dataFolder;
    } else {
        folder_.emplace();
        dataFolder_ = folder_->path;
    }
    // Read before logging is switched on, so the destructor can put the caller's setting back.
    wasLogging_ = tarnwickLib::isLoggingEnabled();
    // In place before the shell is built, so lines logged while it starts are caught too.
    tarnwickLib::setLogSink([this](std::string_view line) { logLines_.emplace_back(line); });
    tarnwickLib::setLoggingEnabled(true);

    app::appShell::Options shellOptions;
    shellOptions.platform.headless = true;
    shellOptions.platform.clock = clock_;
    shellOptions.platform.seed = options.seed;
    shellOptions.platform.windowWidth = options.windowWidth;
    shellOptions.platform.windowHeight = options.windowHeight;
    shellOptions.platform.pictureReserveBytes = options.pictureReserveBytes;
    shellOptions.platform.dataDir = dataFolder_;
    shellOptions.platform.resourceDir = options.resourceDir;
    shellOptions.platform.http.resolveName =
        options.resolveName ? std::move(options.resolveName) : namesFromTable();
    shellOptions.selectedAppStoreId = options.selectedAppStoreId;
    shellOptions.isAdEnabled = options.isAdEnabled;
    shellOptions.buildConfigFile = options.buildConfigFile;
    shellOptions.makeAdProvider = options.makeAdProvider;
    // Written before the shell is built, so code that reads documents during start-up finds them.
    // Only the "documents" folder itself is created, so a name with a subfolder would have no
    // folder to go into. Binary mode keeps the bytes exactly as given, and each temporary stream
    // is closed at the end of its statement.
    if (!options.storedDocuments.empty()) {
        std::filesystem::create_directories(dataFolder_ / "documents");
        for (const auto& [name, content] : options.storedDocuments) {
            std::ofstream(dataFolder_ / "documents" / name, std::ios::binary) << content;
        }
    }
    shellOptions.enableTestMenu = options.enableTestMenu;
    shell_ = std::make_unique<app::appShell>(std::move(shellOptions));

    // A test's own registration replaces both steps of the other branch: neither the app's scenes
    // nor its screens are added unless the test does so itself.
    if (options.registerScenes) {
        options.registerScenes(shell_->context());
    } else {
        // The program registers its screens once the boot has filled the services; here a
        // test fills them itself before it opens a screen, so they are registered at once.
        app::registerAppScenes(*shell_, options.appScenes);
        app::registerAppScreens(shell_->context());
    }
    // The program's own key routing, so a screen's back key is reached as in a real run.
    router_ = std::make_unique<app::backKeyRouter>(
        app::backKeyRouter::Options{.sceneManager = &scenes(), .log = {}});
    // The handler holds a plain pointer to the router. It stays valid while the shell lives,
    // because the destructor resets shell_ in its body, before router_ is destroyed as a member.
    shell_->platform().keys().addHandler(scope_,
                                         [router = router_.get()](const platform::KeyEvent& event) {
                                             return router->onKeyEvent(event);
                                         });
}

screenHarness::~screenHarness() {
    // The shell goes first, while the sink is still set, so lines logged during its shutdown still
    // reach logLines_. The sink must be gone before the members are, since it captures `this`.
    shell_.reset();
    tarnwickLib::setLoggingEnabled(wasLogging_);
    tarnwickLib::setLogSink({});
}

// Fills only the slots that are empty, so a test can put in its own service before the first
// open(), and later calls keep what is there. The order matters: the achievement helper takes raw
// pointers to the game network, the stats vault and the dictionary, and the anagram finder takes a
// reference from the dictionary. Replacing one of those afterwards would leave its users with the
// old object.
void screenHarness::completeServices() {
    services::appServices& s = shell_->services();
    const res::Globals& g = shell_->globals();
    app::appPlatform& platform = shell_->platform();
    platform::NativeServices& native = platform.native();
    const std::filesystem::path resources = platform.files().path(platform::Directory::Resource);
    const std::filesystem::path docs = documents();
    if (!s.twk_gameNetwork) {
        gameService_ = std::make_shared<recordingGameService>();
        // Makes "isConnected" and "isReady" answer true from the start; a test that needs a
        // signed-out service sets this back. gameService_ is assigned only in this branch, so it
        // is not the service behind a network the test supplied.
        gameService_->connected = true;
        s.twk_gameNetwork = std::make_unique<services::twk_gameNetwork>(
            services::twk_gameNetworkOptions{.appStoreId = g.selectedAppStoreId,
                                             .gameNetworkData = g.selectedGameNetwork,
                                             .service = gameService_,
                                             .alerts = native.alerts.get()});
    }
    // Captures docs by reference, which is fine only because the lambda is not kept beyond this
    // function. Each vault loads its file as soon as it is made, so a test's stored data has to be
    // on disk before the first open().
    const auto vault = [&docs](const std::string& name, const nlohmann::json& defaults) {
        auto made = std::make_unique<lib::twk_dataVault>(lib::twk_dataVaultOptions{
            .filename = name, .baseDir = docs, .saveOnDataUpdate = false, .defaultData = defaults});
        made->loadDataFromFile({.oldDataOverwritesNewData = true});
        return made;
    };
    if (!s.appOptionsDataVault) {
        s.appOptionsDataVault = vault(g.files.appOptionsDataVault, g.defaultAppOptionsData);
    }
    if (!s.appStatsDataVault) {
        s.appStatsDataVault = vault(g.files.appStatsDataVault, g.defaultAppStatsData);
    }
    if (!s.dictionaryAtlas) {
        s.dictionaryAtlas = wordLists(
            game::dictionaryAtlasOptions{.resourceDirectory = resources, .dataPath = g.paths.data},
            logLines_);
    }
    if (!s.twk_achievementHelper) {
        // The presence check has to come first: g is const, and the const operator[] of
        // nlohmann::json has undefined behaviour for a missing key. Without the ids the helper
        // gets nullopt.
        const bool hasIds =
            g.selectedGameNetwork.is_object() && g.selectedGameNetwork.contains("achievementIds");
        s.twk_achievementHelper = std::make_unique<services::twk_achievementHelper>(
            services::twk_achievementHelperOptions{
                .appStoreId = g.selectedAppStoreId,
                .twk_gameNetworkRef = s.twk_gameNetwork.get(),
                .appStatsDataVaultRef = s.appStatsDataVault.get(),
                .achievementIds =
                    hasIds ? std::optional<nlohmann::json>(g.selectedGameNetwork["achievementIds"])
                           : std::nullopt,
                .dictionaryAtlasRef = s.dictionaryAtlas.get()});
    }
    if (!s.twk_moreGamesLinker) {
        s.twk_moreGamesLinker = std::make_unique<services::twk_moreGamesLinker>(
            g.selectedAppStoreId,
            services::twk_moreGamesLinker::Options{.links = native.links.get(),
                                                   .linkIds = g.moreFromPublisherLinkIds,
                                                   .storeHosts = g.moreFromPublisherStoreHosts});
    }
    if (!s.twk_appRater) {
        s.twk_appRater = services::twk_appRater::create({.options = g.appRaterOptions,
                                                         .ratingPopup = native.rating.get(),
                                                         .events = &runtime().events(),
                                                         .landingPage = g.urls.appLandingPage,
                                                         .links = native.links.get()});
    }
    // This controller plays through the platform's own audio. A test that checks which sounds were
    // played has to install one over a recording player before opening a scene.
    if (!s.twk_soundController) {
        s.twk_soundController =
            std::make_unique<lib::twk_soundController>(lib::twk_soundControllerOptions{
                .soundDescriptors =
                    lib::twk_soundDescriptorsFrom(res::res_soundDescriptors(g.paths.sounds)),
                .resourceDirectory = resources,
                .player = std::make_shared<lib::twk_audioSoundPlayer>(platform.audio())});
    }
    if (!s.rateAppUpsellController) {
        services::twk_rateAppUpsellControllerOptions rating =
            services::rateAppUpsellControllerOptionsFrom(g.rateAppUpsellControllerOptions);
        rating.baseDir = docs;
        // On the right of the capture, runtime() is the harness's method; inside the lambda,
        // runtime is a reference to its result. The lambda therefore needs no `this`, but must not
        // be called once the runtime is gone.
        rating.calendarSeconds = [&runtime = runtime()] { return runtime.calendarSeconds(); };
        rating.showOverlay = [&scenes = scenes()](bool startOnLikeScreen) {
            app::showRatingOverlay(scenes, startOnLikeScreen);
        };
        s.rateAppUpsellController =
            std::make_unique<services::twk_rateAppUpsellController>(std::move(rating));
    }
    if (!s.particleTypes) {
        s.particleTypes = std::make_unique<game::particleTypes>(
            game::particleTypesOptions{.imageFolder = g.selectedSkin.paths.images});
    }
    if (!s.anagramFinder) {
        // Needs s.dictionaryAtlas, which by now was either supplied by the test or loaded above.
        s.anagramFinder = std::make_unique<game::anagramFinder>(game::anagramFinderOptions{
            .dictionaryRef =
                s.dictionaryAtlas->getDictionaryReference(game::dictionaryIds::master)});
    }
    if (!s.twk_crossPromotionController) {
        services::twk_crossPromotionControllerOptions promotion =
            services::crossPromotionControllerOptionsFrom(g);
        promotion.files = &platform.files();
        promotion.http = &platform.http();
        promotion.links = native.links.get();
        promotion.timers = &runtime().timers();
        promotion.calendarSeconds = [&runtime = runtime()] { return runtime.calendarSeconds(); };
        s.twk_crossPromotionController =
            std::make_unique<services::twk_crossPromotionController>(std::move(promotion));
    }
}

// Returns true only if the named scene is the current one and no change is running. A refused
// request returns false before any frame is run, though the services have been filled by then. A
// scene that moves on to another one during these frames also gives false.
bool screenHarness::open(const std::string& sceneName, nlohmann::json params, std::any request) {
    if (sceneName != kBootScene) {
        completeServices();
    }
    if (!scenes().gotoScene(sceneName, {.effect = platform::SceneEffect::None,
                                        .timeMs = 0,
                                        .params = std::move(params),
                                        .request = std::move(request)})) {
        return false;
    }
    // The frame == 0 test runs at least one frame even if isChanging() is still false right after
    // the request. A change that never ends stops the loop after 600 frames, and the final check
    // then reports false.
    for (int frame = 0; frame < kMaxFramesPerMove && (frame == 0 || scenes().isChanging());
         ++frame) {
        runtime().advanceFrames(1);
    }
    // Changes are applied after a frame is drawn: one more frame shows the scene.
    runtime().advanceFrames(1);
    return scenes().getSceneName(platform::SceneSlot::current) == sceneName &&
           !scenes().isChanging();
}

std::filesystem::path screenHarness::documents() const {
    return shell_->platform().files().path(platform::Directory::Documents);
}

// Builds an ads manager over the harness's runtime and hands it to the test; it is not stored in
// the services. The configuration is looked up with at(), so a store id without an entry throws.
// The provider is shared, so a test that keeps its own pointer can still emit events and read the
// recorded calls.
std::unique_ptr<services::adsManager> screenHarness::makeAdsManager(
    std::shared_ptr<platform::AdProvider> provider) {
    const res::Globals& globals = shell_->globals();
    services::adsManagerOptions options = services::adsManagerOptionsOver(runtime());
    options.adConfiguration =
        res::res_adConfigurations(globals.buildConfig).at(globals.selectedAppStoreId);
    options.adProvider = std::move(provider);
    return services::adsManager::create(std::move(options));
}

platform::Scene* screenHarness::current() const {
    platform::SceneManager& manager = shell_->platform().scenes();
    return manager.getScene(manager.getSceneName(platform::SceneSlot::current));
}

platform::DisplayObject* screenHarness::find(const std::string& objectName) const {
    return shell_->platform().runtime().stage().findByName(objectName);
}

// Taps the middle of the object's bounds: xMin 10 and xMax 50 give x = 30. The touch goes in by
// position, not to the object itself, so true means that the object was found, not that it
// reacted.
bool screenHarness::tap(const std::string& objectName) {
    platform::DisplayObject* object = find(objectName);
    if (object == nullptr) {
        return false;
    }
    const platform::Bounds bounds = object->contentBounds();
    tapAt((bounds.xMin + bounds.xMax) / 2, (bounds.yMin + bounds.yMax) / 2);
    return true;
}

void screenHarness::tapAt(float x, float y) {
    SDL_Event event{};
    event.tfinger.touchId = kTouchDevice;
    event.tfinger.fingerId = 1;
    const platform::Letterbox& box = runtime().letterbox();
    // SDL gives finger positions as fractions of the window, so content coordinates are shifted by
    // the letterbox origin and divided by the visible size. With originX 20 and visibleWidth 360,
    // x = 160 becomes (160 + 20) / 360 = 0.5.
    event.tfinger.x = static_cast<float>((x + box.originX) / box.visibleWidth);
    event.tfinger.y = static_cast<float>((y + box.originY) / box.visibleHeight);
    event.tfinger.pressure = 1;
    event.type = SDL_FINGERDOWN;
    runtime().pushEvent(event);
    // The lift reuses the touch and finger ids of the press, so the two belong to one touch. Both
    // are queued before the next frame, so no virtual time passes between them and this cannot
    // stand for a long press.
    event.type = SDL_FINGERUP;
    runtime().pushEvent(event);
    runtime().advanceFrames(1);
}

void screenHarness::pressKey(const std::string& keyName) {
    SDL_Event event{};
    // A name that keyCode() does not know is still sent, as SDLK_UNKNOWN, so a misspelt key raises
    // no error here.
    event.key.keysym.sym = platform::KeyDispatcher::keyCode(keyName).value_or(SDLK_UNKNOWN);
    event.key.state = SDL_PRESSED;
    event.type = SDL_KEYDOWN;
    runtime().pushEvent(event);
    event.key.state = SDL_RELEASED;
    event.type = SDL_KEYUP;
    runtime().pushEvent(event);
    runtime().advanceFrames(1);
}

void screenHarness::advanceFrames(int frames) {
    runtime().advanceFrames(frames);
}

void screenHarness::advanceMs(double ms) {
    runtime().advanceMs(ms);
}

// Runs all but the last frame's worth of time with drawing off, then the rest with drawing as it
// was, which saves rendering pictures nobody reads. For ms = 1000 the first part is 1000 -
// kFrameMs and the second exactly kFrameMs.
void screenHarness::advanceMsDrawingLast(double ms) {
    // Time carries over between calls: the two below run the frames one call of `ms` would.
    const double undrawn = ms - platform::Runtime::kFrameMs;
    if (undrawn > 0) {
        const bool draws = runtime().drawsFrames();
        runtime().setDrawsFrames(false);
        runtime().advanceMs(undrawn);
        // Puts back the earlier setting instead of forcing true, so a test that turned drawing off
        // gets no drawn frame at the end either.
        runtime().setDrawsFrames(draws);
    }
    // When ms is no longer than one frame, undrawn is zero or negative; max() turns it into 0 and
    // the whole of ms runs here.
    runtime().advanceMs(ms - std::max(undrawn, 0.0));
}

platform::Pixels screenHarness::windowPixels() const {
    return shell_->platform().runtime().renderer().readPixels();
}

// Only reports a new size through the event and runs one frame; it makes no call to resize a
// window.
void screenHarness::resizeWindow(int width, int height) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    event.window.data1 = width;
    event.window.data2 = height;
    runtime().pushEvent(event);
    runtime().advanceFrames(1);
}

platform::Color screenHarness::pixel(float x, float y) const {
    const platform::Renderer& renderer = shell_->platform().runtime().renderer();
    const double scale = renderer.pixelsPerContentUnit();
    const platform::Letterbox& box = renderer.letterbox();
    // Goes from content units to window pixels: with originX 20 and a scale of 2, x = 10 reads
    // column (10 + 20) * 2 = 60. The casts drop the fraction, so 60.9 also reads column 60.
    return renderer.readPixels().at(static_cast<int>((x + box.originX) * scale),
                                    static_cast<int>((y + box.originY) * scale));
}

// Reads the window once and pairs the picture with the scale and origin in force at that moment.
// Prefer it for checking many points, since pixel() reads the whole window again for each one.
screenHarness::frame screenHarness::readFrame() const {
    const platform::Renderer& renderer = shell_->platform().runtime().renderer();
    return frame(renderer.readPixels(), renderer.pixelsPerContentUnit(),
                 renderer.letterbox().originX, renderer.letterbox().originY);
}

}  // namespace testsupport
