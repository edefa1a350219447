#pragma once
// SpinningAccumulation: copies of a picture drawn with additive blending at one constant opacity
// and scale, each at its own start angle and all spinning at one speed. Additive blending with
// clamping gives the same pixels summed first and clamped once, so each copy is added once into an
// accumulation (turned by its own angle) and the accumulation is drawn turned by the common spin.
// The only difference to drawing each copy is the resampling of the turned accumulation.
//
// The sum holds whole numbers (each copy adds, per pixel, the bytes SDL's additive blend would),
// so taking a copy out subtracts exactly what adding it added: the sum is then what adding the
// others alone gives, without adding them all again.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/image.h"

namespace platform {

class SpinningAccumulation {
  public:
    // Copies of `picture` drawn width x height units at opacity `alpha` (additive blending).
    SpinningAccumulation(std::shared_ptr<Picture> picture, float width, float height, float alpha);
    ~SpinningAccumulation();
    SpinningAccumulation(const SpinningAccumulation&) = delete;
    SpinningAccumulation& operator=(const SpinningAccumulation&) = delete;

    // The image to insert where the copies are drawn; its rotation is the common spin.
    const std::shared_ptr<Image>& image() const { return image_; }
    // Adds a copy turned by `degrees` relative to the image's own rotation.
    void add(float degrees);
    // Takes out a copy added at `degrees`.
    void remove(float degrees);
    size_t count() const { return count_; }
    // The picture drawn (the clamped sum), for checks.
    const std::shared_ptr<Picture>& picture() const { return picture_; }

  private:
    // Adds (sign 1) or subtracts (-1) one copy's bytes.
    void addInto(float degrees, int sign);
    void publish();

    std::shared_ptr<Picture> source_;
    float alpha_;
    int size_ = 0;              // the accumulation is size_ x size_ pixels
    std::vector<int32_t> sum_;  // rgb per pixel, 0..255 and beyond
    std::shared_ptr<Picture> picture_;
    std::shared_ptr<Image> image_;
    size_t count_ = 0;
};

}  // namespace platform
