#pragma once
// The shared services of one run, typed, in the order the boot creates them. The app owns the
// record (after its platform, before the platform goes); the screens reach it through their
// context, and hand each lower-layer module the collaborators it needs through its options.
//
// Members are declared in creation order, so they are destroyed in the reverse order: a service
// never outlives one it was handed (the achievement helper its game network and statistics
// vault, the anagram finder the dictionary atlas). The boot creates every member before any screen
// is registered, so screens use them without checking; the ads manager alone may stay empty (ads
// off, or no ad configuration for the store).
#include <memory>
#include <string>
#include <vector>

#include "game/anagramFinder.h"
#include "game/dictionaryAtlas.h"
#include "game/particleTypes.h"
#include "lib/twk_dataVault.h"
#include "lib/twk_soundController.h"
#include "services/adsManager.h"
#include "services/twk_achievementHelper.h"
#include "services/twk_appRater.h"
#include "services/twk_crossPromotionController.h"
#include "services/twk_gameNetwork.h"
#include "services/twk_moreGamesLinker.h"
#include "services/twk_rateAppUpsellController.h"

namespace services {

struct appServices {
    std::unique_ptr<services::twk_gameNetwork> twk_gameNetwork;
    std::unique_ptr<lib::twk_dataVault> appOptionsDataVault;
    std::unique_ptr<lib::twk_dataVault> appStatsDataVault;
    std::unique_ptr<game::dictionaryAtlas> dictionaryAtlas;
    std::unique_ptr<services::twk_achievementHelper> twk_achievementHelper;
    std::unique_ptr<services::twk_moreGamesLinker> twk_moreGamesLinker;
    std::unique_ptr<services::twk_appRater> twk_appRater;
    // Only when ads are enabled.
    std::unique_ptr<services::adsManager> adsManager;
    std::unique_ptr<lib::twk_soundController> twk_soundController;
    std::unique_ptr<services::twk_rateAppUpsellController> rateAppUpsellController;
    std::unique_ptr<game::particleTypes> particleTypes;
    std::unique_ptr<game::anagramFinder> anagramFinder;
    std::unique_ptr<services::twk_crossPromotionController> twk_crossPromotionController;

    // The names of the members that are still empty, the ads manager aside, in member order:
    // none once the boot is complete.
    std::vector<std::string> missing() const {
        std::vector<std::string> names;
        const auto check = [&names](const auto& member, const char* name) {
            if (!member) {
                names.emplace_back(name);
            }
        };
        check(twk_gameNetwork, "the game network");
        check(appOptionsDataVault, "the options vault");
        check(appStatsDataVault, "the statistics vault");
        check(dictionaryAtlas, "the dictionary atlas");
        check(twk_achievementHelper, "the achievement helper");
        check(twk_moreGamesLinker, "the more-games linker");
        check(twk_appRater, "the app rater");
        check(twk_soundController, "the sound controller");
        check(rateAppUpsellController, "the rating controller");
        check(particleTypes, "the particle types");
        check(anagramFinder, "the anagram finder");
        check(twk_crossPromotionController, "the cross-promotion controller");
        return names;
    }

    appServices() = default;
    appServices(const appServices&) = delete;
    appServices& operator=(const appServices&) = delete;
};

}  // namespace services
