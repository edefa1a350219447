#pragma once
// Ways to draw many particles of one picture at one point as one picture, with the same look, so
// that the cost of a frame does not grow with the number of particles alive.
//
// RadialParticleStack: copies of a round, centred picture (a radial gradient) drawn upright with
// normal blending at scales s_1..s_n and opacities a_1..a_n, oldest first. At a distance r from
// the centre every copy shows its picture's radial profile at r / s_i, so the whole stack is the
// "over" operator applied n times along one radius: the stack composes the n layers at every half
// pixel of the radius, once per change, as one map of what lies below. On a software target it
// blends that map straight into the target's pixels (each pixel taking the sample nearest its
// distance to the centre); elsewhere it fills one picture of the covered pixels,
// drawn unscaled. A frame costs one pass of n layers along the radius and one pass over the
// covered pixels, instead of n stretched and blended pictures.
//
// SpinningAccumulation (spinning_accumulation.h): additive copies spinning together, summed into
// one picture.
#include <SDL_rect.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/display.h"
#include "platform/image.h"
#include "platform/radial_profile.h"
#include "platform/spinning_accumulation.h"

struct SDL_Surface;

namespace platform {

class RadialParticleStack : public DisplayObject {
  public:
    struct Layer {
        float scale = 1;
        float alpha = 1;
        bool operator==(const Layer&) const = default;
    };
    // `picture` drawn `width` content units wide at scale 1 (its height follows its pixels).
    // With `eachAtItsOwnPlace`, on a software target every copy is blended on its own, at the
    // whole-pixel rectangle the renderer gives a picture drawn alone (for pictures with sharp
    // rims, a ring, which a centre shared to the sub-pixel would visibly move); only the pixels
    // its profile covers are touched, in one pass, instead of a stretch and a blend.
    RadialParticleStack(std::shared_ptr<Picture> picture, float width,
                        bool eachAtItsOwnPlace = false);
    ~RadialParticleStack() override;

    // The copies, oldest (drawn first) first.
    void setLayers(std::vector<Layer> layers);
    const std::vector<Layer>& layers() const { return layers_; }
    // The picture last filled for drawing where the target's pixels cannot be written (null
    // before such a draw or with nothing to draw).
    const std::shared_ptr<Picture>& composed() const { return composed_; }

    const char* kindName() const override { return "particleStack"; }
    void digestLook(LookDigest& digest) const override;
    void draw(DrawContext& context, const Affine& parentToPixels, float parentAlpha) override;
    // Particles are never hit.
    DisplayObject* hitTestInParent(float, float, bool) override { return nullptr; }

  protected:
    bool localHitReach(Bounds& local) const override;

  private:
    using Sample = RadialProfile::Sample;
    // Takes the picture's profile, read once per file and run (radial_profile.h).
    void readProfile();

    std::shared_ptr<Picture> source_;
    float width_;
    std::vector<Sample> profile_;  // by distance from the centre, one per source pixel
    // The same as bytes (straight colour and opacity, as a stretched copy of the picture holds
    // them), every quarter of a source pixel.
    static constexpr int kBytesPerSourcePixel = RadialProfile::kBytesPerSourcePixel;
    std::vector<std::array<uint8_t, 4>> profileBytes_;
    std::vector<Layer> layers_;
    uint64_t version_ = 0;
    bool eachAtItsOwnPlace_ = false;
    float innerReach_ = 0;  // source pixels from the centre where the picture is transparent

    // The stack along one radius, every half pixel: each sample maps what lies below (each
    // channel d, 0..255) to add + d x keep / 256, as xRGB bytes with no carry between channels.
    struct Blend {
        uint32_t add = 0;
        uint32_t keep = 256;
    };
    void compose(double pixelScale, size_t samples);
    // Blends the stack straight into a software target's pixels, within `area`, about the centre
    // (cx, cy), cx taken to the nearest half pixel.
    void blendInto(SDL_Surface* target, const SDL_Rect& area, double cx, double cy, float alpha);
    // Blends one copy as the renderer draws it alone (whole-pixel rectangle, the picture
    // sampled at its pixel centres, SDL's blend steps), within `area`.
    void blendCopyInto(SDL_Surface* target, const SDL_Rect& area, const Affine& m,
                       const Layer& layer, float alpha);
    // Fills `composed_` for the pixels x0..x1, y0..y1 (a target that cannot be written).
    bool fillPicture(int x0, int y0, int x1, int y1, double cx, double cy);

    struct TableKey {
        uint64_t version = ~0ull;
        double pixelScale = 0;
        size_t samples = 0;
        bool operator==(const TableKey&) const = default;
    };
    TableKey tableKey_;
    std::vector<Blend> table_;  // samples + 1, the last one leaving the pixel as it is

    std::vector<uint32_t> rowIndices_;  // scratch: each pixel's sample along a row
    std::vector<uint32_t> wideTable_;   // scratch: the table as the blend loop reads it
    std::vector<uint32_t> packed_;      // scratch: a copy's profile as the pixels it adds

    // The picture drawn where the target cannot be written, and what it was filled for.
    struct PictureKey {
        uint64_t version = ~0ull;
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        double cx = 0, cy = 0, pixelScale = 0;
        bool operator==(const PictureKey&) const = default;
    };
    PictureKey pictureKey_;
    std::shared_ptr<Picture> composed_;
};

}  // namespace platform
