#pragma once
// Decides when to ask the player whether they like the app, from a small data file that
// survives restarts.
//
// A request is counted unless the player has rated the app or answered no. The prompt is shown
// once enough time has passed since the first start and since the previous prompt, and enough
// requests were counted since that prompt; showing it resets the count.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "lib/twk_dataVault.h"
#include "res/globals.h"

namespace services {

struct twk_rateAppUpsellControllerOptions {
    std::string dataFilename = "appRateUpsellControllerData.json";
    std::int64_t amountOfTimeBeforeFirstUpsell = 172800;  // seconds after the first start
    std::int64_t minimumTimeBetweenUpsells = 1800;        // seconds
    int minimumNumberOfRequestsBetweenUpsells = 20;
    // Folder of the data file; the documents directory when absent.
    std::optional<std::filesystem::path> baseDir{};
    // Calendar time in whole seconds; the running platform's (the system's without one) when
    // absent.
    std::function<std::int64_t()> calendarSeconds{};
    // Shows the prompt; `startOnLikeScreen` opens it on the rating invitation. Nothing is shown
    // when absent.
    std::function<void(bool startOnLikeScreen)> showOverlay{};
    // Saves written off the UI thread (lib::twk_dataVaultOptions::saveInBackground): a request is
    // counted while the game over is built, which must not wait on the disk.
    bool saveInBackground = false;
};

// The options with the configuration's file name and timing; the folder, the clock, the prompt
// and the background saving are the caller's to set.
twk_rateAppUpsellControllerOptions rateAppUpsellControllerOptionsFrom(
    const res::RateAppUpsellControllerOptions& configured);

struct twk_rateAppUpsellSavedData {
    std::int64_t installTime = 0;
    std::int64_t lastUpsellTime = 0;
    int numberOfRequests = 0;
    bool indicatedDoesNotLikeApp = false;
    bool indicatedDoesLikeApp = false;
    bool hasRatedApp = false;
    bool operator==(const twk_rateAppUpsellSavedData&) const = default;
};

class twk_rateAppUpsellController {
  public:
    explicit twk_rateAppUpsellController(twk_rateAppUpsellControllerOptions options = {});

    // Counts a request and shows the prompt when the rules allow; true when it was shown.
    bool requestUpsell();
    // Resets the saved data in memory (not on disk) and shows the prompt on the question.
    void forceUpsell();

    void setDoesLikeApp(bool flag);
    void setDoesNotLikeApp(bool flag);
    void setHasRatedApp(bool flag);

    // Lays the file over the data: a field the file lacks, or holds as another type, keeps its
    // value. A missing or unreadable file is replaced by the data now held.
    void loadDataFromFile();
    bool saveDataToFile();

    const twk_rateAppUpsellSavedData& savedData() const { return savedData_; }
    void destroy() {}

  private:
    std::int64_t now() const;
    twk_rateAppUpsellSavedData initialData() const;

    twk_rateAppUpsellControllerOptions options_;
    twk_rateAppUpsellSavedData savedData_{};
    lib::twk_dataVault vault_;
};

}  // namespace services
