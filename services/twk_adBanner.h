#pragma once
// What a screen asks of the ads manager to lay itself out below the banner: the banner's height
// in content units while one is shown. The ads manager implements it; tests hand a fake.
#include <optional>

namespace services {

class twk_adBanner {
  public:
    virtual ~twk_adBanner() = default;
    // The banner's height, or none when no banner is shown or its height is not known.
    virtual std::optional<double> getAdHeight() const = 0;
};

}  // namespace services
