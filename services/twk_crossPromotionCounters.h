#pragma once
// twk_crossPromotionCounters: the promotion's counters in a data vault, and the rule that says
// when the interstitial is due.
//
// The vault holds {"installTime": seconds} and, per promoted app id, {"hasAcceptedOffer",
// "lastUpsellTime", "numberOfRequests"}. The stored file is outside input: a record or field of
// the wrong kind starts over from fresh values; counters saturate instead of wrapping. Every
// change is saved at once.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "lib/twk_dataVault.h"

namespace services {

struct twk_crossPromotionCountersOptions {
    // The vault's file, inside baseDir (required).
    std::string filename = "crossPromotionDataVault.json";
    std::filesystem::path baseDir = {};
    // The vault's defaults; an installTime that is missing or not a whole number is taken as the
    // current calendar time.
    nlohmann::json defaultData = nlohmann::json::object();
    // Calendar time in whole seconds (required).
    std::function<std::int64_t()> calendarSeconds = nullptr;
};

class twk_crossPromotionCounters {
  public:
    explicit twk_crossPromotionCounters(twk_crossPromotionCountersOptions options);

    // Adds fresh counters for the app record's promoted id unless a record is there; saved.
    void add(const nlohmann::json& app);
    // Forgets everything: new counters from the defaults (not from the file).
    void reset();
    // Writes the vault.
    void save();

    bool hasAcceptedOffer(const nlohmann::json& app) const;
    // Records the acceptance and saves.
    void accept(const nlohmann::json& app);
    // Counts a request and tells whether the app record's rules grant the interstitial now.
    bool request(const nlohmann::json& app);

    const nlohmann::json& data() const { return vault_->data; }

  private:
    nlohmann::json& countersOf(const nlohmann::json& app);
    std::unique_ptr<lib::twk_dataVault> newVault() const;

    twk_crossPromotionCountersOptions options_;
    std::unique_ptr<lib::twk_dataVault> vault_;
};

}  // namespace services
