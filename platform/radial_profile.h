#pragma once
// The radial profile of a round, centred picture (a radial gradient): its colour and opacity by
// distance from the centre, averaged over every pixel of the picture. A particle stack
// (particle_layers.h) draws its copies from it alone, never from the picture's pixels.
//
// Reading a profile walks every pixel of the picture, and a picture read from a file has released
// its pixels once its texture was made, so reading it then would decode the file again on the
// frame that needs it. Profiles of files are therefore kept once read, for the whole run (a few
// kilobytes each), and a screen reached after a pause reads them while the pause decodes its
// pictures ahead, on the decoder's thread (pictures_ahead.h): no frame reads or decodes them.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct SDL_Surface;

namespace platform {

struct Picture;

struct RadialProfile {
    struct Sample {
        float r = 0, g = 0, b = 0, a = 0;  // premultiplied, 0..1
    };
    // By distance from the centre, one per source pixel; the last one is transparent.
    std::vector<Sample> samples;
    // The same as bytes (straight colour and opacity, as a stretched copy of the picture holds
    // them), every 1 / kBytesPerSourcePixel of a source pixel.
    static constexpr int kBytesPerSourcePixel = 4;
    std::vector<std::array<uint8_t, 4>> bytes;
    // Source pixels from the centre within which the picture is transparent.
    float innerReach = 0;

    // The profile of RGBA32 pixels.
    static RadialProfile read(const SDL_Surface& pixels);
    // Interpolated between the samples around `radius` (source pixels); transparent beyond.
    Sample at(float radius) const;
};

// The profiles of picture files read during the run, by file and its state when it was read (a
// file written again since is read again).
class RadialProfiles {
  public:
    struct Options {};
    explicit RadialProfiles(Options options = {});
    RadialProfiles(const RadialProfiles&) = delete;
    RadialProfiles& operator=(const RadialProfiles&) = delete;

    // The process-wide profiles the particle stacks share.
    static RadialProfiles& shared();

    // The picture's profile: the one kept for its file, else read from its pixels now (decoding
    // them again when they were released) and kept when the picture has a file and its pixels
    // were read from it now (pixels held from before may be of an older content). Null for a
    // picture without pixels.
    std::shared_ptr<const RadialProfile> of(const Picture& picture);
    // Has the profile of a picture being decoded ahead read on the thread that decodes it, as soon
    // as its pixels are there, and kept. True when it is kept already or will be; false when the
    // picture's pixels are not being decoded ahead (held, released, or never asked for): of()
    // then reads them when asked.
    bool readAhead(Picture& picture);
    // Profiles kept.
    size_t size() const;
    // Forgets every profile kept (a benchmark that measures a first visit).
    void clear();

  private:
    struct Store;
    // Shared with the reads still to run on decoder threads.
    std::shared_ptr<Store> store_;
};

}  // namespace platform
