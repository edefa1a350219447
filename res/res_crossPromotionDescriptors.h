// The built-in cross-promotion descriptors: the same shape as the document the maker's web
// service returns, so one reader handles both.
#pragma once

#include <nlohmann/json.hpp>
#include <string_view>

#include "res/buildConfig.h"

namespace res {

// The value of an image record's baseDir that stands for the app's resource directory.
inline constexpr std::string_view kResourceDirectoryName = "ResourceDirectory";

// {"version", "forceDataVaultReset", "apps": {"briskTileWords": {...}}}; the store links of the
// promoted app come from the build configuration.
nlohmann::json res_crossPromotionDescriptors(const BuildConfig& config);

}  // namespace res
