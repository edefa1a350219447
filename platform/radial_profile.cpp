/*
 * Averages a picture's pixels by distance from its centre into a line of samples, and remembers
 * the result per source file. RadialProfiles first looks in its store, which serves a profile only
 * while the file's time and size still match. Otherwise of() reads the pixels at once, while
 * readAhead() leaves a callback that fills the same store when they are decoded. A mutex guards
 * the store because that callback may run on another thread.
 */
#include "platform/radial_profile.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/image.h"

namespace platform {

RadialProfile RadialProfile::read(const SDL_Surface& surface) {
    RadialProfile out;
    const int w = surface.w, h = surface.h;
    if (w <= 0 || h <= 0 || !surface.pixels) {
        return out;
    }
    const double cx = w / 2.0, cy = h / 2.0;
    // A pixel centre lies nearer than the corner, so its bin and the next one always exist. For 4
    // x 4 the corner is at 2.83, giving 5 bins, while the farthest centre, at 2.12, touches bins 2
    // and 3.
    const size_t bins = static_cast<size_t>(std::ceil(std::hypot(cx, cy))) + 2;
    std::vector<double> sums(bins * 4, 0.0), weights(bins, 0.0);
    for (int y = 0; y < h; ++y) {
        const auto* row = static_cast<const uint8_t*>(surface.pixels) +
                          static_cast<size_t>(surface.pitch) * static_cast<size_t>(y);
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = row + static_cast<size_t>(x) * 4;
            const double radius = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            const auto bin = static_cast<size_t>(radius);
            const double upper = radius - static_cast<double>(bin);
            const double a = p[3] / 255.0;
            // Colours are weighted by alpha before averaging, so the hidden colour of transparent
            // pixels does not tint the result. The pixels must be four bytes each, in R, G, B, A
            // order.
            const double values[4] = {p[0] / 255.0 * a, p[1] / 255.0 * a, p[2] / 255.0 * a, a};
            for (size_t i = 0; i < 4; ++i) {
                // Each pixel is shared between its two nearest bins: radius 2.12 gives 0.88 to bin
                // 2 and 0.12 to bin 3.
                sums[bin * 4 + i] += values[i] * (1 - upper);
                sums[(bin + 1) * 4 + i] += values[i] * upper;
            }
            weights[bin] += 1 - upper;
            weights[bin + 1] += upper;
        }
    }
    std::vector<Sample>& samples = out.samples;
    samples.assign(bins, Sample{});
    size_t reach = 0;
    for (size_t bin = 0; bin < bins; ++bin) {
        // A bin that no pixel touched keeps its default sample, which also avoids dividing by
        // zero.
        if (weights[bin] <= 0) {
            continue;
        }
        Sample& s = samples[bin];
        s.r = static_cast<float>(sums[bin * 4] / weights[bin]);
        s.g = static_cast<float>(sums[bin * 4 + 1] / weights[bin]);
        s.b = static_cast<float>(sums[bin * 4 + 2] / weights[bin]);
        s.a = static_cast<float>(sums[bin * 4 + 3] / weights[bin]);
        if (s.a > 0) {
            reach = bin + 1;
        }
    }
    samples.resize(reach + 1);  // ends with a transparent sample
    // With the first covered sample at 5, interpolation turns visible just past 4, so innerReach
    // is 4. A covered centre gives 0.
    size_t hole = 0;
    while (hole < samples.size() && samples[hole].a <= 0) {
        ++hole;
    }
    // Interpolated samples reach a bin short of the first covered one.
    out.innerReach = static_cast<float>(std::max<size_t>(hole, 1) - 1);
    out.bytes.assign(samples.size() * kBytesPerSourcePixel, {0, 0, 0, 0});
    for (size_t i = 0; i < out.bytes.size(); ++i) {
        const Sample s = out.at(static_cast<float>(i) / kBytesPerSourcePixel);
        // Skipped entries stay all zero; the division below needs a positive alpha.
        if (s.a <= 0) {
            continue;
        }
        const auto byte = [](float v) {
            return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
        };
        // Undoes the alpha weighting: a red of 0.25 at alpha 0.5 is stored as 128, with alpha 128.
        out.bytes[i] = {byte(s.r / s.a), byte(s.g / s.a), byte(s.b / s.a), byte(s.a)};
    }
    return out;
}

RadialProfile::Sample RadialProfile::at(float radius) const {
    // Written as a negation so that NaN is rejected too.
    if (!(radius >= 0) || samples.empty()) {
        return {};
    }
    const auto bin = static_cast<size_t>(radius);
    // From the last sample outwards there is no neighbour to blend with, so the default sample is
    // returned.
    if (bin + 1 >= samples.size()) {
        return {};
    }
    const float t = radius - static_cast<float>(bin);
    const Sample& a = samples[bin];
    const Sample& b = samples[bin + 1];
    return Sample{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
                  a.a + (b.a - a.a) * t};
}

namespace {

// A file's state, so a profile read of an older content is not served for a newer one.
struct FileState {
    std::filesystem::file_time_type modified;
    std::uintmax_t size = 0;
    bool operator==(const FileState&) const = default;
};

// Returns false instead of throwing when either query fails, for example on a missing file; state
// is then not to be used.
bool stateOf(const std::string& file, FileState& state) {
    std::error_code ec;
    state.modified = std::filesystem::last_write_time(file, ec);
    if (!ec) {
        state.size = std::filesystem::file_size(file, ec);
    }
    return !ec;
}

}  // namespace

// Owned through a shared pointer, so a pending readAhead() callback can still write here after its
// RadialProfiles is gone. The disk is queried before the mutex is taken, so no thread holds the
// lock during file access.
struct RadialProfiles::Store {
    struct Kept {
        FileState state;
        std::shared_ptr<const RadialProfile> profile;
    };
    std::mutex mutex;
    std::unordered_map<std::string, Kept> kept;

    std::shared_ptr<const RadialProfile> find(const std::string& file) {
        FileState now;
        if (!stateOf(file, now)) {
            return nullptr;
        }
        std::lock_guard lock(mutex);
        const auto it = kept.find(file);
        // An outdated entry is left in place and still counts in size() until keep() overwrites it
        // or clear() runs.
        return it != kept.end() && it->second.state == now ? it->second.profile : nullptr;
    }
    // The file's state is read after its pixels were: a file written in between is read again
    // next time, never served stale.
    void keep(const std::string& file, std::shared_ptr<const RadialProfile> profile) {
        FileState now;
        if (!stateOf(file, now)) {
            return;
        }
        std::lock_guard lock(mutex);
        kept[file] = Kept{now, std::move(profile)};
    }
};

RadialProfiles::RadialProfiles(Options) : store_(std::make_shared<Store>()) {}

RadialProfiles& RadialProfiles::shared() {
    static RadialProfiles profiles;
    return profiles;
}

std::shared_ptr<const RadialProfile> RadialProfiles::of(const Picture& picture) {
    const std::string& file = picture.sourceFile();
    if (!file.empty()) {
        if (auto kept = store_->find(file)) {
            return kept;
        }
    }
    // Pixels the picture holds already may be of an older content of its file: their profile is
    // the picture's, not the file's, and is not kept.
    const bool readNow = !picture.holdsPixels();
    // holdsPixels() has to be asked before this call, which may itself bring the pixels in.
    SDL_Surface* surface = picture.surface();
    if (!surface) {
        return nullptr;
    }
    // SDL requires the lock before direct pixel access on some surfaces, such as RLE-encoded ones.
    SDL_LockSurface(surface);
    auto profile = std::make_shared<const RadialProfile>(RadialProfile::read(*surface));
    SDL_UnlockSurface(surface);
    if (!file.empty() && readNow) {
        store_->keep(file, profile);
    }
    return profile;
}

// True when a current profile is already stored, else whatever readWhenDecoded() answers. A
// picture without a file is turned down because the path is the store's key.
bool RadialProfiles::readAhead(Picture& picture) {
    const std::string& file = picture.sourceFile();
    if (file.empty()) {
        return false;
    }
    if (store_->find(file)) {
        return true;
    }
    // The lambda copies the store pointer and the path, so it does not depend on this object or on
    // the picture's own string.
    return picture.readWhenDecoded([store = store_, file](const SDL_Surface& pixels) {
        store->keep(file, std::make_shared<const RadialProfile>(RadialProfile::read(pixels)));
    });
}

size_t RadialProfiles::size() const {
    std::lock_guard lock(store_->mutex);
    return store_->kept.size();
}

// Profiles already handed out stay valid through their shared pointers, and a callback still
// pending can add its entry afterwards.
void RadialProfiles::clear() {
    std::lock_guard lock(store_->mutex);
    store_->kept.clear();
}

}  // namespace platform
