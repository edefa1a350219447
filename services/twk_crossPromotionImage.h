#pragma once
// The promotion's images: an image of a descriptor record at the record's size, whose touch
// accepts the offer.
#include <functional>
#include <memory>
#include <string>

#include "platform/files.h"
#include "platform/image.h"
#include "platform/input_types.h"

namespace services {

// An image of the descriptors, resolved: `filename` inside `baseDir` (the resource directory for
// the built-in images, the documents directory for the downloaded ones).
struct twk_crossPromotionImageInfo {
    std::string remoteUrl;
    std::string filename;
    platform::Directory baseDir = platform::Directory::Resource;
    double width = 0;
    double height = 0;
};

// The image of `info`, named `name`. Every touch phase is consumed; one that ends or is
// cancelled calls onAccept. Without `readFile` the image is made at the record's size with no
// picture yet: its owner sets the picture once decoded.
std::shared_ptr<platform::Image> makeCrossPromotionImage(
    const platform::Files& files, const twk_crossPromotionImageInfo& info, std::string name,
    std::function<void(const platform::TouchEvent&)> onAccept, bool readFile = true);

}  // namespace services
