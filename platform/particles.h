#pragma once
// Particle effects: named particle types, named emitters that give birth to particles of the
// types attached to them, and a per-frame update.
//
// A particle stays where it was born (no speed) and is drawn as an Image in the emitter's group
// (the group the emitter was inserted into), just below the emitter. Its look is a function of its
// age alone, so the state at time T does not depend on how the frames fell:
//   - rotation: the start rotation (fixed or drawn from a range) + spin x age;
//   - opacity: from its start it fades in at its speed up to its maximum; from the fade-out time
//     on it falls at the fade-out speed from wherever it stood, down to 0;
//   - scale: from its start it grows at its speed (up to the maximum, when there is one); from the
//     shrink time on it falls at the shrink speed, down to 0 or, with the cycle on, down to the
//     start scale, where the grow-and-shrink cycle begins again;
//   - it is removed once its age reaches its lifetime.
// Times are ms from the particle's birth, speeds are changes per second.
//
// An attachment gives birth to particles of one type at a rate (particles per second) from the
// emitter's start + delay, for a duration: the k-th particle at start + delay + k x 1000 / rate,
// while that is before start + delay + duration. A looping emitter begins the same sequence again
// at every delay + duration; a one-shot emitter stops once every attachment has run out. Births
// missed by a late frame are made up with their own birth times (at most maxBirthsPerUpdate per
// attachment and update).
//
// Time: update(timeMs) with the runtime's frame time; setAutoUpdate(true) does it in every frame
// of the current runtime. start() reads the current runtime's frame time. Random start rotations
// come from the runtime's one generator.
//
// Lifetime: an emitter removed from its group (or whose group is removed or destroyed) stops
// quietly at the next update and lets go of its particles. The system owns its emitters; the
// groups own the particles' images, the system keeps them weakly.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/image.h"
#include "platform/particle_layers.h"
#include "platform/random.h"
#include "platform/scope.h"

namespace platform {

struct ParticleTypeOptions {
    std::string imagePath;  // as for Image (relative to the runtime's resource directory)
    float width = 0;        // content units
    float height = 0;

    // Start rotation in degrees: `rotationStart`, or uniform in [rotationStart, rotationStartMax]
    // when the maximum is given.
    float rotationStart = 0;
    std::optional<float> rotationStartMax;
    float spinDegreesPerSecond = 0;
    // Adds the emitter's rotation at birth to the start rotation.
    bool followEmitterRotation = false;

    float alphaStart = 1;
    float fadeInSpeed = 0;  // per second
    float alphaMax = 1;
    std::optional<double> fadeOutStartMs;
    float fadeOutSpeed = 0;  // per second

    float scaleStart = 1;
    float scaleInSpeed = 0;         // per second
    std::optional<float> scaleMax;  // none: no limit
    std::optional<double> scaleOutStartMs;
    float scaleOutSpeed = 0;  // per second
    // After shrinking back to the start scale the particle grows again, and so on.
    bool scaleCycle = false;

    BlendMode blendMode = BlendMode::Normal;
    double lifetimeMs = 1000;

    // Drawing many particles as one picture, with the same look (particle_layers.h), so that a
    // frame does not cost more the more particles live:
    //   - radialPicture: the picture is round and centred (a radial gradient). With normal
    //     blending, no start rotation, no spin and no following of the emitter's rotation, the
    //     particles of one emitter born at one point are drawn as one RadialParticleStack.
    //   - mergeWhenSettled: with additive blending and a scale that never changes, a particle
    //     whose opacity has reached its maximum for good (no fade-out before its end) is added
    //     into its emitter's SpinningAccumulation of the type and no longer drawn alone.
    // Either way the particles are still counted, live and die as before; stacked or merged ones
    // are drawn under the particles of the emitter drawn alone.
    bool radialPicture = false;
    //   - radialAtOwnPlaces: with radialPicture, the stack still blends each particle on its own
    //     at the whole-pixel place a picture drawn alone gets (a ring's sharp rims would move
    //     with a centre shared to the sub-pixel), in one pass over the pixels it covers.
    bool radialAtOwnPlaces = false;
    bool mergeWhenSettled = false;
};

// Opacity, scale and rotation of a particle of that type at that age (ms).
struct ParticleLook {
    float alpha = 1;
    float scale = 1;
    float rotation = 0;
};
ParticleLook particleLookAt(const ParticleTypeOptions& type, double ageMs, float rotationAtBirth);

struct EmitterOptions {
    float x = 0;
    float y = 0;
    float rotation = 0;
    bool hidden = true;  // hides the emitter's own marker
    bool loop = false;   // looping, or one-shot
};

// The emitter as a display object: a group holding only its marker (a small square, shown unless
// the emitter is hidden). Insert it into the group its particles are to be drawn in.
class ParticleEmitter : public Group {
  public:
    ParticleEmitter(std::string emitterName, const EmitterOptions& options);
    const char* kindName() const override { return "emitter"; }
    DisplayObject* marker() const { return marker_.get(); }

  private:
    std::shared_ptr<DisplayObject> marker_;
};

class ParticleSystem {
  public:
    struct Options {
        bool autoUpdate = false;
        size_t maxBirthsPerUpdate = 1000;
    };
    ParticleSystem() : ParticleSystem(Options{}) {}
    explicit ParticleSystem(Options options);
    ~ParticleSystem();
    ParticleSystem(const ParticleSystem&) = delete;
    ParticleSystem& operator=(const ParticleSystem&) = delete;

    // The process-wide system the game's screens share.
    static ParticleSystem& shared();

    // Registers (or replaces) a type; its picture is read when it is first attached and shared
    // by its particles while it stays registered. Living particles keep the options they were
    // born with.
    void registerType(const std::string& typeName, ParticleTypeOptions options);
    bool hasType(const std::string& typeName) const;

    // A new emitter, stopped; null (with a log line) when the name is taken.
    std::shared_ptr<ParticleEmitter> createEmitter(const std::string& emitterName,
                                                   EmitterOptions options = {});
    ParticleEmitter* emitter(const std::string& emitterName) const;
    // Attaches a registered type; false (with a log line) for an unknown emitter or type, or a
    // rate that is not positive.
    bool attach(const std::string& emitterName, const std::string& typeName, double perSecond,
                double durationMs, double delayMs = 0);
    // Starts (or restarts) emission at the current frame time; false for an unknown emitter or
    // one that is in no group.
    bool start(const std::string& emitterName);
    // Stops emission; living particles live on.
    bool stop(const std::string& emitterName);
    bool isEmitting(const std::string& emitterName) const;
    // Stops the emitter, removes it and its particles.
    bool deleteEmitter(const std::string& emitterName);
    // Removes every particle and emitter and forgets every type.
    void clear();

    // Births, looks and deaths at that time (ms, the runtime's frame time).
    void update(double timeMs);
    // Calls update() from every frame of the current runtime while on.
    void setAutoUpdate(bool on);
    bool autoUpdate() const { return autoUpdate_; }

    size_t particleCount() const { return particles_.size(); }
    size_t particleCount(const std::string& emitterName) const;
    size_t emitterCount() const { return emitters_.size(); }
    // Of those, the ones drawn as images of their own (the others are stacked or merged).
    size_t drawnAloneCount() const;

  private:
    struct Type {
        ParticleTypeOptions options;
        bool stacked = false;  // drawn in a RadialParticleStack
        bool merges = false;   // merged into a SpinningAccumulation once settled
        double settledMs = 0;  // the age from which a merging particle's look stays
        float settledAlpha = 1;
        // The picture and size of the first particle's image, shared by the later ones.
        mutable bool loaded = false;
        mutable std::shared_ptr<Picture> picture;
        mutable float width = 0, height = 0;
    };
    // Reads the type's picture and size once, shared by its particles.
    static void loadPicture(const Type& type);
    struct Attachment {
        std::shared_ptr<const Type> type;
        double perSecond;
        double durationMs;
        double delayMs;
        uint64_t born;  // in the current cycle
        int64_t cycle;
    };
    // The stacks and accumulations of an emitter, one per type and point of birth.
    struct Layered {
        const Type* type;
        float x, y;
        std::shared_ptr<RadialParticleStack> stack;
        std::unique_ptr<SpinningAccumulation> accumulation;
        std::vector<RadialParticleStack::Layer> layers;  // collected by update()
        size_t alive = 0;                                // counted by update()
        DisplayObject* view() const {
            return stack ? static_cast<DisplayObject*>(stack.get())
                         : static_cast<DisplayObject*>(accumulation->image().get());
        }
    };
    struct EmitterState {
        std::shared_ptr<ParticleEmitter> view;
        std::vector<std::unique_ptr<Layered>> layered;
        EmitterOptions options;
        std::vector<Attachment> attachments;
        bool emitting = false;
        bool placed = false;  // started, and in the group it was started in
        double startMs = 0;
        uint32_t generation = 0;
    };
    struct Particle {
        std::weak_ptr<Image> image;  // drawn alone; empty when layered
        std::shared_ptr<const Type> type;
        EmitterState* emitter;
        double birthMs;
        float rotationAtBirth;
        Layered* layered = nullptr;  // stacked, or merged once settled
        bool merged = false;
        float x = 0, y = 0;
    };

    double now() const;
    float randomUnit();
    void emit(EmitterState& emitter, double nowMs);
    void birth(EmitterState& emitter, const std::shared_ptr<const Type>& type, double birthMs,
               double nowMs);
    void dropParticles(const EmitterState* emitter);
    Layered* layeredFor(EmitterState& emitter, const Type& type, float x, float y);
    // The angle of a merged particle relative to its accumulation's rotation.
    static float mergedAngle(const Particle& p);

    Options options_;
    std::map<std::string, std::shared_ptr<const Type>> types_;
    std::map<std::string, std::unique_ptr<EmitterState>> emitters_;
    std::vector<Particle> particles_;
    bool autoUpdate_ = false;
    std::unique_ptr<Scope> frameScope_;
    double lastUpdateMs_ = 0;
    Random fallbackRandom_;
};

}  // namespace platform
