#pragma once
// twk_crossPromotionDownloads: the cross-promotion's folder in the documents directory, with
// the remote document accepted last and the images of each version.
//
//   cross_promotion/res_crossPromotionRemoteDescriptors.json  the remote document accepted last
//   cross_promotion/<version folder>/<filename>               its images
//
// The stored document is checked as a fresh one is: one that fails the checks, or that has no
// record for the app, is removed with every image so that the next start fetches afresh.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/files.h"
#include "platform/http.h"
#include "ui/twk_imageCache.h"

namespace services {

struct twk_crossPromotionDownloadsOptions {
    // Required.
    const platform::Files* files = nullptr;
    // Downloads go through it; without one, missing images stay missing.
    platform::HttpClient* http = nullptr;
    // Checks the downloaded pictures off the frame; none: on it.
    platform::PictureDecoder* decoder = nullptr;
    // The app whose record the stored document must hold.
    std::string appId = "";
    // Limits on the stored document.
    std::size_t maxBytes = 1u << 20;
    std::size_t maxDepth = 16;
};

class twk_crossPromotionDownloads {
  public:
    static constexpr const char* kFolder = "cross_promotion";
    // The largest picture a record of that many content units may hold, in pixels: twice it
    // (the high-density picture), at most 4,096.
    static long maxPixels(double contentUnits);

    explicit twk_crossPromotionDownloads(twk_crossPromotionDownloadsOptions options);

    // Makes the folder, then reads the stored document: null when there is none; null too,
    // with a log line and the folder emptied, when it is refused or promotes nothing here.
    nlohmann::json loadStored() const;
    // Stores the document (kept out of the device's backup); false when it could not be saved.
    bool save(const nlohmann::json& descriptors) const;
    // A cache of the document's three images in its version's folder; their downloads start at
    // once. onItemCached (optional) runs after each image that arrives.
    std::unique_ptr<ui::twk_imageCache> makeCache(const nlohmann::json& descriptors,
                                                  std::function<void()> onItemCached) const;
    // Removes every other version's folder (and any stray entry), keeping the stored document.
    void keepOnly(const nlohmann::json& descriptors) const;
    // Removes everything inside the folder.
    void clear() const;

  private:
    twk_crossPromotionDownloadsOptions options_;
};

}  // namespace services
