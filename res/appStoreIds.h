// The stores a build can target. Each id equals its key.
#pragma once

#include <array>
#include <string_view>

namespace res {

struct AppStoreIds {
    std::string_view iOS = "iOS";
    std::string_view google = "google";
    std::string_view amazon = "amazon";
    std::string_view nook = "nook";
    std::string_view androidOther = "androidOther";
    std::string_view windowsPhone = "windowsPhone";

    constexpr std::array<std::string_view, 6> all() const {
        return {iOS, google, amazon, nook, androidOther, windowsPhone};
    }
    // The stores of Android devices, where the back key leaves the app.
    constexpr bool isAndroid(std::string_view id) const {
        return id == google || id == amazon || id == nook || id == androidOther;
    }
    constexpr bool contains(std::string_view id) const {
        for (const std::string_view known : all()) {
            if (known == id) {
                return true;
            }
        }
        return false;
    }
};

inline constexpr AppStoreIds appStoreIds{};

}  // namespace res
