/*
 * Builds the shared services in an order where each one finds what it needs already in the
 * services record. startServices makes the game network and registers the fonts, and it has to
 * precede step 2, which passes that network on. runStep then does one part per call: saved data
 * and skin, word lists, achievements, and the remaining services. Later steps hand out raw
 * pointers to objects made by earlier ones, so the steps must run in index order and those objects
 * must stay in the record. A word list that cannot be used stops the boot with its reason in
 * failure_.
 */
#include "app/bootSequence.h"

#include <filesystem>
#include <stdexcept>

#include "lib/tarnwickLib.h"
#include "platform/audio.h"
#include "platform/files.h"
#include "platform/native.h"
#include "platform/particles.h"
#include "platform/runtime.h"
#include "platform/scenes.h"
#include "res/res_adConfigurations.h"
#include "res/res_soundDescriptors.h"
#include "services/desktopAdProvider.h"
#include "services/twk_localGameService.h"
#include "ui/twk_bitmapText.h"

namespace app {

namespace {

constexpr const char* kFile = "bootSequence";
constexpr const char* kRatingOverlayScene = "scene_rateAppUpsellOverlay";

// Turns a null piece into an exception that names it: a null files pointer gives "the boot needs
// the files".
template <class T>
T* required(T* piece, const char* what) {
    if (piece == nullptr) {
        throw std::invalid_argument(std::string("the boot needs ") + what);
    }
    return piece;
}

}  // namespace

// The overlay's scene is registered with the other screens, after the boot has completed. A prompt
// asked for before that finds no scene and is dropped with a log line, not kept for later.
void showRatingOverlay(platform::SceneManager& scenes, bool startOnLikeScreen) {
    if (!scenes.isRegistered(kRatingOverlayScene)) {
        tarnwickLib::printInfo(
            std::string("No ") + kRatingOverlayScene + " to show; the rating prompt is skipped",
            kFile, "showRatingOverlay()");
        return;
    }
    // The fade of 250 ms lasts about 15 frames at 60 frames per second. The flag travels as a JSON
    // parameter, so the overlay has to read it under this same key.
    scenes.showOverlay(kRatingOverlayScene,
                       {.effect = platform::SceneEffect::Fade,
                        .timeMs = 250,
                        .params = nlohmann::json{{"startOnLikeScreen", startOnLikeScreen}},
                        .isModal = true});
}

// Checks the pieces up front, so that the steps can dereference them without a test. The decoder
// and saveFailures are not checked here: a null saveFailures means that no hook is installed, and
// the decoder is passed on as it is.
bootSequence::bootSequence(bootSequenceOptions options) : options_(std::move(options)) {
    required(options_.runtime, "a runtime");
    required(options_.files, "the files");
    required(options_.audio, "the audio");
    required(options_.native, "the native services");
    required(options_.http, "the HTTP client");
    required(options_.scenes, "a scene manager");
    required(options_.globals, "the configuration");
    required(options_.services, "a services record");
    if (!options_.selectSkin) {
        throw std::invalid_argument("the boot needs the way to select the skin");
    }
    if (!options_.makeAdProvider) {
        platform::Runtime* runtime = options_.runtime;
        // Captures the pointer to the configuration, not the font id. The skin is therefore read
        // when the provider is made in step 3, after step 0 has selected the stored one.
        options_.makeAdProvider = [runtime, globals = options_.globals] {
            const res::Skin& skin = globals->selectedSkin;
            return std::make_shared<services::desktopAdProvider>(services::desktopAdProviderOptions{
                .runtime = runtime, .fontId = skin.bitmapFonts.defaultNormal.fontId.medium});
        };
    }
}

std::shared_ptr<services::twk_gameService> bootSequence::makeGameService() const {
    // On the desktop the store's game service is the local one: a local player, and the scores
    // and achievements in a file of its own beside the other vaults.
    const res::Globals& globals = *options_.globals;
    // Network data that is not a JSON object is passed as nullopt, so the service gets either an
    // object or nothing.
    return services::makeDesktopGameService(
        {.runtime = options_.runtime,
         .scenes = options_.scenes,
         .gameNetworkData = globals.selectedGameNetwork.is_object()
                                ? std::optional<nlohmann::json>(globals.selectedGameNetwork)
                                : std::nullopt,
         .baseDir = options_.files->path(platform::Directory::Documents),
         .saveInBackground = true,
         .fontId = globals.selectedSkin.bitmapFonts.defaultNormal.fontId.medium});
}

// Runs apart from runStep. The network made here is read again in loadAchievements, which takes
// its raw pointer from the record.
void bootSequence::startServices() {
    const res::Globals& globals = *options_.globals;
    options_.services->twk_gameNetwork = std::make_unique<services::twk_gameNetwork>(
        services::twk_gameNetworkOptions{.appStoreId = globals.selectedAppStoreId,
                                         .gameNetworkData = globals.selectedGameNetwork,
                                         .service = makeGameService(),
                                         .alerts = options_.native->alerts.get()});
    const std::filesystem::path fonts =
        options_.files->path(platform::Directory::Resource) / globals.paths.bitmapFonts;
    // The folder is passed as a string with a closing slash, ready to have file names appended.
    ui::twk_bitmapText::registerFonts(globals.bitmapFonts, fonts.string() + "/",
                                      tarnwickLib::isLoggingEnabled());
}

namespace {

// The options file holds a few switches and ids (well under 1 KiB).
constexpr std::uintmax_t kMaxOptionsFileBytes = 64 * 1024;
// The statistics file grows by one entry per distinct word made, about 200 KB at most; twenty
// times that still reads within a boot step, and a larger file is no file play wrote.
constexpr std::uintmax_t kMaxStatsFileBytes = 4u << 20;

}  // namespace

// The hook captures the failure record itself and not this object, so a vault may report after the
// boot sequence is gone. The failure record must outlive the vaults. Without one the hook is an
// empty function.
std::function<void(const std::string&)> bootSequence::saveFailureHook() const {
    lib::twk_saveFailures* failures = options_.saveFailures;
    if (!failures) {
        return {};
    }
    return [failures](const std::string& filename) { failures->report(filename); };
}

// The options come first because they name the skin, and later steps read the selected skin's font
// and image folder. The statistics must be loaded here too, since step 2 computes achievement
// progress from them.
void bootSequence::loadSavedData() {
    const res::Globals& globals = *options_.globals;
    services::appServices& record = *options_.services;
    const std::filesystem::path documents = options_.files->path(platform::Directory::Documents);
    record.appOptionsDataVault = std::make_unique<lib::twk_dataVault>(
        lib::twk_dataVaultOptions{.filename = globals.files.appOptionsDataVault,
                                  .baseDir = documents,
                                  .saveOnDataUpdate = false,
                                  .saveInBackground = true,
                                  .defaultData = globals.defaultAppOptionsData,
                                  .maxFileBytes = kMaxOptionsFileBytes,
                                  .onSaveFailed = saveFailureHook()});
    // The defaults were handed over at construction, and this flag lets what the file holds win
    // over them.
    record.appOptionsDataVault->loadDataFromFile({.oldDataOverwritesNewData = true});

    // The stored skin id is outside input: only a skin that exists is chosen.
    const nlohmann::json& skinId =
        record.appOptionsDataVault->data.is_object()
            ? record.appOptionsDataVault->data.value("selectedSkinId", nlohmann::json(nullptr))
            : nlohmann::json(nullptr);
    // The id was fetched as plain JSON, so a value of the wrong type does not throw. A missing id,
    // the number 7 or a name not in the table all end up as end(), and the current skin stays.
    auto skin =
        skinId.is_string() ? globals.skins.find(skinId.get<std::string>()) : globals.skins.end();
    if (skin != globals.skins.end()) {
        options_.selectSkin(skin->second);
    } else {
        tarnwickLib::printError(
            "The stored skin is unknown; keeping \"" + globals.selectedSkin.id + "\"", kFile,
            "loadSavedData()");
    }

    // Set up like the options vault but with a larger limit: 4u << 20 is 4,194,304 bytes, against
    // 65,536 for the options.
    record.appStatsDataVault = std::make_unique<lib::twk_dataVault>(
        lib::twk_dataVaultOptions{.filename = globals.files.appStatsDataVault,
                                  .baseDir = documents,
                                  .saveOnDataUpdate = false,
                                  .saveInBackground = true,
                                  .defaultData = globals.defaultAppStatsData,
                                  .maxFileBytes = kMaxStatsFileBytes,
                                  .onSaveFailed = saveFailureHook()});
    record.appStatsDataVault->loadDataFromFile({.oldDataOverwritesNewData = true});
}

// Puts the atlas into the record only when both lists hold words. On failure the local atlas is
// dropped, the record stays as it was, and failure_ holds the text to show.
bool bootSequence::loadDictionary() {
    const game::dictionaryAtlasOptions atlasOptions{
        .resourceDirectory = options_.files->path(platform::Directory::Resource),
        .dataPath = options_.globals->paths.data};
    auto atlas = std::make_unique<game::dictionaryAtlas>(atlasOptions);
    // The entries point at the file names inside atlasOptions, so that object has to stay alive
    // and unchanged through the loop.
    const std::pair<std::string_view, const std::string*> lists[] = {
        {game::dictionaryIds::wordListLength7, &atlasOptions.wordListLength7FileName},
        {game::dictionaryIds::master, &atlasOptions.masterFileName}};
    for (const auto& [id, fileName] : lists) {
        const game::WordList* list = atlas->getDictionaryReference(id);
        // A list that holds words is never the one reported, even if the atlas says it is not
        // loaded. The loop moves on, so the message names a list that is null or empty.
        if (atlas->isLoaded() && list != nullptr && list->size() > 0) {
            continue;
        }
        // The two parts are joined without a separator, so dataPath has to end with its own slash.
        const std::string relative = atlasOptions.dataPath + *fileName;
        if (list == nullptr || list->size() == 0) {
            std::error_code error;
            // The error_code form does not throw; a failed lookup counts as not existing. An empty
            // master list whose file is present gives "cannot be read.", and an absent file gives
            // "is missing."
            const bool exists =
                std::filesystem::exists(atlasOptions.resourceDirectory / relative, error);
            failure_ = "The word list " + relative + (exists ? " cannot be read." : " is missing.");
            return false;
        }
    }
    options_.services->dictionaryAtlas = std::move(atlas);
    return true;
}

// Needs startServices and steps 0 and 1 first: the helper is given bare pointers to the network,
// the statistics vault and the atlas, all owned by the record.
void bootSequence::loadAchievements() {
    const res::Globals& globals = *options_.globals;
    services::appServices& record = *options_.services;
    std::optional<nlohmann::json> achievementIds;
    // The key is tested first because operator[] on a const JSON object must not be used with a
    // missing key. Without the key the ids stay nullopt.
    if (globals.selectedGameNetwork.is_object() &&
        globals.selectedGameNetwork.contains("achievementIds")) {
        achievementIds = globals.selectedGameNetwork["achievementIds"];
    }
    record.twk_achievementHelper =
        std::make_unique<services::twk_achievementHelper>(services::twk_achievementHelperOptions{
            .appStoreId = globals.selectedAppStoreId,
            .twk_gameNetworkRef = record.twk_gameNetwork.get(),
            .appStatsDataVaultRef = record.appStatsDataVault.get(),
            .achievementIds = std::move(achievementIds),
            .dictionaryAtlasRef = record.dictionaryAtlas.get()});
    // Brings the progress up to date once per boot, from the statistics loaded in step 0.
    record.twk_achievementHelper->updateAchievementProgressAll();
}

// Dereferences the options vault and the dictionary atlas without a null test, so steps 0 and 1
// must have succeeded.
void bootSequence::loadAssets() {
    const res::Globals& globals = *options_.globals;
    services::appServices& record = *options_.services;
    platform::NativeServices& native = *options_.native;
    const std::filesystem::path resources = options_.files->path(platform::Directory::Resource);
    const std::filesystem::path documents = options_.files->path(platform::Directory::Documents);

    record.twk_moreGamesLinker = std::make_unique<services::twk_moreGamesLinker>(
        globals.selectedAppStoreId,
        services::twk_moreGamesLinker::Options{.links = native.links.get(),
                                               .linkIds = globals.moreFromPublisherLinkIds,
                                               .storeHosts = globals.moreFromPublisherStoreHosts});
    // Where the platform has no store rating popup (the desktop), the landing page stands in.
    record.twk_appRater =
        services::twk_appRater::create({.options = globals.appRaterOptions,
                                        .ratingPopup = native.rating.get(),
                                        .events = &options_.runtime->events(),
                                        .landingPage = globals.urls.appLandingPage,
                                        .links = native.links.get()});

    // With ads switched off, or with no entry for the store, adsManager is not set here and the
    // boot still goes on.
    if (globals.isAdEnabled) {
        const auto configurations = res::res_adConfigurations(globals.buildConfig);
        const auto configuration = configurations.find(globals.selectedAppStoreId);
        if (configuration == configurations.end()) {
            tarnwickLib::printInfo("No ad configuration for the store " +
                                       globals.selectedAppStoreId + "; no ads in this run",
                                   kFile, "loadAssets()");
        } else {
            services::adsManagerOptions ads = services::adsManagerOptionsOver(*options_.runtime);
            ads.adConfiguration = configuration->second;
            ads.isAdTestMode = globals.isAdTestMode;
            // A banner provider named "native" needs no plug-in, so makeAdProvider is not called
            // for it.
            if (configuration->second.bannerAd.providerName != "native") {
                ads.adProvider = options_.makeAdProvider();
            }
            record.adsManager = services::adsManager::create(std::move(ads));
        }
    }

    const nlohmann::json& optionsData = record.appOptionsDataVault->data;
    // Read as plain JSON for the same reason as the skin id. A missing value counts as true, and
    // so does a file whose top level is not an object.
    const nlohmann::json soundEnabled =
        optionsData.is_object() ? optionsData.value("isSoundEnabled", nlohmann::json(true))
                                : nlohmann::json(true);
    // Only a stored false turns the sound off. A string such as "off" is not a boolean, so the
    // first half of the isSoundEnabled test is true and get<bool>, which would throw on it, is not
    // reached.
    record.twk_soundController =
        std::make_unique<lib::twk_soundController>(lib::twk_soundControllerOptions{
            .soundDescriptors =
                lib::twk_soundDescriptorsFrom(res::res_soundDescriptors(globals.paths.sounds)),
            .isSoundEnabled = !soundEnabled.is_boolean() || soundEnabled.get<bool>(),
            .resourceDirectory = resources,
            .player = std::make_shared<lib::twk_audioSoundPlayer>(*options_.audio)});

    services::twk_rateAppUpsellControllerOptions rating =
        services::rateAppUpsellControllerOptionsFrom(globals.rateAppUpsellControllerOptions);
    rating.baseDir = documents;
    // This callback and the next hold bare pointers to the runtime and the scene manager, so both
    // must outlive the controller.
    rating.calendarSeconds = [runtime = options_.runtime] { return runtime->calendarSeconds(); };
    rating.showOverlay = [scenes = options_.scenes](bool startOnLikeScreen) {
        showRatingOverlay(*scenes, startOnLikeScreen);
    };
    rating.saveInBackground = true;
    record.rateAppUpsellController =
        std::make_unique<services::twk_rateAppUpsellController>(std::move(rating));

    // The particle package is the platform's shared system; its types are registered by the
    // screens that use them, from the catalogue.
    platform::ParticleSystem::shared();
    // The image folder is taken from the skin selected in step 0; a skin chosen after this point
    // does not reach this object through here.
    record.particleTypes = std::make_unique<game::particleTypes>(
        game::particleTypesOptions{.imageFolder = globals.selectedSkin.paths.images});
    // The finder gets a pointer to the list inside the atlas, so the atlas must outlive it. Step 1
    // has already refused a null or empty master list.
    record.anagramFinder = std::make_unique<game::anagramFinder>(game::anagramFinderOptions{
        .dictionaryRef =
            record.dictionaryAtlas->getDictionaryReference(game::dictionaryIds::master)});

    // The tutorial descriptors are the fixed table already in the configuration.
    createCrossPromotion();
}

// Fills the options in two parts: what the configuration determines, then the platform's pieces as
// pointers, which must stay valid while the controller exists.
void bootSequence::createCrossPromotion() {
    const res::Globals& globals = *options_.globals;
    platform::Runtime* runtime = options_.runtime;
    auto& controller = options_.services->twk_crossPromotionController;
    services::twk_crossPromotionControllerOptions promotion =
        services::crossPromotionControllerOptionsFrom(globals);
    // No host configured: no endpoint, so nothing is fetched.
    if (!globals.buildConfig.crossPromotionHost.empty()) {
        promotion.crossPromotionDescriptorsDataUrl = globals.urls.apiCrossPromotionDescriptorsData;
    }
    promotion.files = options_.files;
    promotion.http = options_.http;
    promotion.links = options_.native->links.get();
    promotion.decoder = options_.decoder;
    promotion.timers = &runtime->timers();
    promotion.calendarSeconds = [runtime] { return runtime->calendarSeconds(); };
    // Assigned through the reference to the record's slot, so the controller is already in the
    // record when its request starts.
    controller = std::make_unique<services::twk_crossPromotionController>(std::move(promotion));
    // The reply arrives between later frames; until then (and when it fails) the built-in or
    // stored descriptors are in use, so the menu never waits for it.
    controller->retrieveAndProcessRemoteDescriptors();
}

// Does one step per call, which lets the caller draw between them. False comes from a failed word
// list or from an index outside 0 to 3; in the second case failure_ is not touched. After a false
// the caller must not go on, since step 3 uses the atlas that step 1 stores.
bool bootSequence::runStep(int index) {
    switch (index) {
        case 0:
            loadSavedData();
            return true;
        case 1:
            return loadDictionary();
        case 2:
            loadAchievements();
            return true;
        case 3:
            loadAssets();
            return true;
        default:
            return false;
    }
}

}  // namespace app
