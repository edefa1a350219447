/*
 * Registers the bitmap fonts and fills the gaps in the shell's services record, so that a game can
 * run without the splash's steps. The order follows the dependencies: the statistics vault, the
 * dictionary atlas and the game network come before the achievement helper that points at them,
 * and the atlas before the anagram finder. The word lists are checked last, and that check alone
 * decides the result.
 */
#include "app/playServices.h"

#include "game/anagramFinder.h"
#include "game/dictionaryAtlas.h"
#include "game/particleTypes.h"
#include "lib/tarnwickLib.h"
#include "lib/twk_dataVault.h"
#include "lib/twk_soundController.h"
#include "lib/ui/twk_bitmapText.h"
#include "platform/files.h"
#include "res/res_soundDescriptors.h"
#include "services/twk_achievementHelper.h"
#include "services/twk_gameNetwork.h"

namespace app {

bool createPlayServices(appShell& shell) {
    const res::Globals& g = shell.globals();
    services::appServices& s = shell.services();
    const std::filesystem::path resources = shell.platform().runtime().resourceDir().value_or(
        platform::resolveResourceDirectory().string());
    // Unlike the services below, the fonts are registered on each call, whatever the record
    // already holds.
    ui::twk_bitmapText::registerFonts(g.bitmapFonts, g.paths.bitmapFonts, false);
    if (!s.appStatsDataVault) {
        s.appStatsDataVault = std::make_unique<lib::twk_dataVault>(lib::twk_dataVaultOptions{
            .filename = g.files.appStatsDataVault,
            .baseDir = shell.platform().files().path(platform::Directory::Documents),
            .saveOnDataUpdate = false,
            .defaultData = g.defaultAppStatsData,
            .clockMs = {}});
        // The file is read only for a vault made here; one already in the record keeps the data it
        // holds.
        s.appStatsDataVault->loadDataFromFile();
    }
    if (!s.dictionaryAtlas) {
        s.dictionaryAtlas = std::make_unique<game::dictionaryAtlas>(
            game::dictionaryAtlasOptions{.resourceDirectory = resources});
    }
    if (!s.twk_gameNetwork) {
        s.twk_gameNetwork =
            std::make_unique<services::twk_gameNetwork>(services::twk_gameNetworkOptions{
                .appStoreId = g.selectedAppStoreId,
                .gameNetworkData = g.selectedGameNetwork.is_null()
                                       ? std::optional<nlohmann::json>()
                                       : std::optional<nlohmann::json>(g.selectedGameNetwork),
                .service = nullptr,
                .alerts = nullptr});
    }
    if (!s.twk_achievementHelper) {
        s.twk_achievementHelper = std::make_unique<services::twk_achievementHelper>(
            services::twk_achievementHelperOptions{
                .appStoreId = g.selectedAppStoreId,
                .twk_gameNetworkRef = s.twk_gameNetwork.get(),
                .appStatsDataVaultRef = s.appStatsDataVault.get(),
                .achievementIds = std::nullopt,
                .dictionaryAtlasRef = s.dictionaryAtlas.get()});
    }
    if (!s.twk_soundController) {
        s.twk_soundController =
            std::make_unique<lib::twk_soundController>(lib::twk_soundControllerOptions{
                .soundDescriptors = lib::twk_soundDescriptorsFrom(res::res_soundDescriptors()),
                .isSoundEnabled = true,
                .resourceDirectory = resources,
                .player = std::make_shared<lib::twk_audioSoundPlayer>(shell.platform().audio())});
    }
    if (!s.particleTypes) {
        s.particleTypes = std::make_unique<game::particleTypes>();
    }
    if (!s.anagramFinder) {
        s.anagramFinder = std::make_unique<game::anagramFinder>(game::anagramFinderOptions{
            .dictionaryRef =
                s.dictionaryAtlas->getDictionaryReference(game::dictionaryIds::master)});
    }
    // Asked of the atlas in the record, whether it was made here or earlier. On false, the
    // services made above stay in the record, so a second call skips them and asks the same atlas
    // again.
    if (s.dictionaryAtlas->getDictionaryLength(game::dictionaryIds::wordListLength7) == 0) {
        tarnwickLib::printError("the word lists could not be loaded", "playServices",
                                "createPlayServices");
        return false;
    }
    return true;
}

}  // namespace app
