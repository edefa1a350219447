#include "services/twk_crossPromotionImage.h"

#include <utility>

namespace services {

std::shared_ptr<platform::Image> makeCrossPromotionImage(
    const platform::Files& files, const twk_crossPromotionImageInfo& info, std::string name,
    std::function<void(const platform::TouchEvent&)> onAccept, bool readFile) {
    platform::Image::Options image;
    image.path = files.pathFor(info.filename, info.baseDir).string();
    image.width = static_cast<float>(info.width);
    image.height = static_cast<float>(info.height);
    auto out = readFile ? std::make_shared<platform::Image>(image)
                        : std::make_shared<platform::Image>(nullptr, image.width, image.height);
    out->name = std::move(name);
    out->isKeyboardFocusable = true;
    // Only what is drawn takes the touch: a corner picture, transparent elsewhere, leaves what
    // lies beside its card (the menu's title) untouched.
    if (out->picture()) {
        out->hitArea = platform::opaqueArea(*out->picture());
    }
    out->touchHandler = [onAccept = std::move(onAccept)](const platform::TouchEvent& event) {
        if ((event.phase == platform::TouchPhase::Ended ||
             event.phase == platform::TouchPhase::Cancelled) &&
            onAccept) {
            onAccept(event);
        }
        return true;
    };
    return out;
}

}  // namespace services
