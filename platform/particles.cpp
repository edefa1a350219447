/*
 * Turns particle types and emitters into pictures in the emitters' groups. update() drives it: it
 * stops emitters that left their group, lets the emitting ones give birth, walks the particle list
 * once to set looks, merge or retire particles, and last refreshes the shared stacks and
 * accumulations. The look comes from particleLookAt(), a pure function of age, so late births join
 * in the right state. Particles hold raw pointers to their EmitterState and Layered, so they must
 * be erased before either of those goes. A type must be attached, and the emitter inserted into a
 * group, before start() leads to births.
 */
#include "platform/particles.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/log.h"
#include "platform/runtime.h"
#include "platform/shapes.h"

namespace platform {

namespace {

// Births this close to the end of their window count as at the end (1000 / rate rounds).
constexpr double kEmitSlackMs = 1e-6;
constexpr float kMarkerSize = 8;

// Compaction step: moves p down to *kept (a weak_ptr must not be moved onto itself).
template <class T, class It>
void keep(T& p, It& kept) {
    // Until the first particle is dropped, kept and p are the same element. After that kept lags
    // behind, so a move never overwrites a particle still to be visited.
    if (&*kept != &p) {
        *kept = std::move(p);
    }
    ++kept;
}

// Value after `ms` of steady change, capped at `limit`. From 0.2 at 0.5 per second with limit 1,
// it is 0.7 after 1000 ms and stays at 1 from 1600 ms on.
float rising(float start, float perSecond, std::optional<float> limit, double ms) {
    const float value = start + static_cast<float>(perSecond * ms / 1000.0);
    if (limit && start < *limit) {
        return std::min(value, *limit);
    }
    // A limit at or below the start freezes the value at the start, whatever the speed; without a
    // limit it runs on unbounded.
    return limit ? start : value;
}

}  // namespace

ParticleLook particleLookAt(const ParticleTypeOptions& type, double ageMs, float rotationAtBirth) {
    ParticleLook look;
    look.rotation =
        rotationAtBirth + static_cast<float>(type.spinDegreesPerSecond * ageMs / 1000.0);

    // Opacity.
    const auto fadeIn = [&](double ms) {
        return rising(type.alphaStart, type.fadeInSpeed, type.alphaMax, ms);
    };
    // The fade begins from the level the rise had reached at that moment, so there is no jump.
    // Rising from 0 at 1 per second, with a fade of 2 per second from 500 ms, the opacity at 600
    // ms is 0.5 - 0.2 = 0.3.
    if (type.fadeOutStartMs && ageMs >= *type.fadeOutStartMs) {
        const double start = *type.fadeOutStartMs;
        look.alpha =
            fadeIn(start) - static_cast<float>(type.fadeOutSpeed * (ageMs - start) / 1000.0);
    } else {
        look.alpha = fadeIn(ageMs);
    }
    // The clamp comes last, so a fade that starts above 1 shows as 1 until the unclamped value
    // drops below it.
    look.alpha = std::clamp(look.alpha, 0.0f, 1.0f);

    // Scale.
    const auto grow = [&](double ms) {
        return rising(type.scaleStart, type.scaleInSpeed, type.scaleMax, ms);
    };
    if (!type.scaleOutStartMs) {
        look.scale = grow(ageMs);
    } else {
        // A negative shrink time means shrinking from birth.
        const double shrinkAt = std::max(0.0, *type.scaleOutStartMs);
        const float peak = grow(shrinkAt);
        double t = ageMs;
        // A cycle needs a real drop at a real speed: this keeps the division below from dividing
        // by zero and makes the period passed to fmod positive.
        const bool cycles = type.scaleCycle && type.scaleOutSpeed > 0 && peak > type.scaleStart;
        if (cycles) {
            // Growing from 1 at 1 per second until 500 ms gives a peak of 1.5; shrinking at 0.5
            // per second takes 1000 ms, so the period is 1500 ms. At age 1700 ms, t is 200 and the
            // scale 1.2.
            const double shrinkMs = (peak - type.scaleStart) / type.scaleOutSpeed * 1000.0;
            t = std::fmod(ageMs, shrinkAt + shrinkMs);
        }
        if (t < shrinkAt) {
            look.scale = grow(t);
        } else {
            const float floor = cycles ? type.scaleStart : 0.0f;
            look.scale = std::max(
                floor, peak - static_cast<float>(type.scaleOutSpeed * (t - shrinkAt) / 1000.0));
        }
    }
    look.scale = std::max(look.scale, 0.0f);
    return look;
}

// `hidden` affects the marker alone: particles are siblings of the emitter in its parent group,
// not its children, so they still show.
ParticleEmitter::ParticleEmitter(std::string emitterName, const EmitterOptions& options) {
    name = std::move(emitterName);
    setX(options.x);
    setY(options.y);
    setRotation(options.rotation);
    auto marker = std::make_shared<Rect>(kMarkerSize, kMarkerSize, Color{1, 0, 0, 1});
    marker->isVisible = !options.hidden;
    marker_ = marker;
    insert(marker);
}

ParticleSystem::ParticleSystem(Options options) : options_(options) {
    if (options_.autoUpdate) {
        setAutoUpdate(true);
    }
}

// The groups own the images and may outlive the system, so its pictures are taken out of them
// here.
ParticleSystem::~ParticleSystem() {
    clear();
}

// Built on the first call with default options, so it does not update itself until
// setAutoUpdate(true) is called.
ParticleSystem& ParticleSystem::shared() {
    static ParticleSystem system;
    return system;
}

// Works on a const Type because the loaded fields are mutable. `loaded` is set even if the picture
// comes back null, so the read is not repeated for each birth.
void ParticleSystem::loadPicture(const Type& type) {
    if (type.loaded) {
        return;
    }
    const ParticleTypeOptions& o = type.options;
    const Image first(Image::Options{o.imagePath, o.width, o.height, {}});
    type.loaded = true;
    type.picture = first.picture();
    type.width = first.width();
    type.height = first.height();
}

// Replacing a name puts a new Type in the map. Existing attachments and particles share the old
// one, so an emitter goes on producing the old look until the new type is attached to it.
void ParticleSystem::registerType(const std::string& typeName, ParticleTypeOptions options) {
    auto type = std::make_shared<Type>();
    const ParticleTypeOptions& o = options;
    // A stack layer carries a scale and an opacity and nothing else, so any rotation or other
    // blend mode rules stacking out.
    type->stacked = o.radialPicture && o.blendMode == BlendMode::Normal && o.rotationStart == 0 &&
                    !o.rotationStartMax && o.spinDegreesPerSecond == 0 && !o.followEmitterRotation;
    // An accumulation is one image with one scale, so its particles must keep their start scale
    // for life.
    const bool constantScale = o.scaleInSpeed == 0 && !o.scaleOutStartMs;
    // A fade-out set at or after the end of life never shows, so it does not prevent merging.
    const bool fadesOut = o.fadeOutStartMs && *o.fadeOutStartMs < o.lifetimeMs;
    type->merges = !type->stacked && o.mergeWhenSettled && o.blendMode == BlendMode::Additive &&
                   constantScale && !fadesOut;
    // From 0 to 1 at 2 per second gives 500.001 ms. With no rise to wait for, settledMs stays 0
    // and a particle can merge in its first update.
    if (o.alphaStart < o.alphaMax && o.fadeInSpeed > 0) {
        // A thousandth of a millisecond past the rise, so rounding cannot leave it just short.
        type->settledMs = (o.alphaMax - o.alphaStart) / o.fadeInSpeed * 1000.0 + 1e-3;
    }
    type->settledAlpha = particleLookAt(o, type->settledMs, 0).alpha;
    // `o` refers to `options`, so the move has to follow the last read through `o`.
    type->options = std::move(options);
    types_[typeName] = std::move(type);
}

bool ParticleSystem::hasType(const std::string& typeName) const {
    return types_.contains(typeName);
}

std::shared_ptr<ParticleEmitter> ParticleSystem::createEmitter(const std::string& emitterName,
                                                               EmitterOptions options) {
    if (emitters_.contains(emitterName)) {
        logError("Particles: an emitter named '" + emitterName + "' exists already");
        return nullptr;
    }
    auto state = std::make_unique<EmitterState>();
    state->view = std::make_shared<ParticleEmitter>(emitterName, options);
    state->options = options;
    auto view = state->view;
    emitters_.emplace(emitterName, std::move(state));
    return view;
}

// The pointer is borrowed: the system's own hold on the emitter ends with deleteEmitter() or
// clear().
ParticleEmitter* ParticleSystem::emitter(const std::string& emitterName) const {
    const auto it = emitters_.find(emitterName);
    return it == emitters_.end() ? nullptr : it->second->view.get();
}

bool ParticleSystem::attach(const std::string& emitterName, const std::string& typeName,
                            double perSecond, double durationMs, double delayMs) {
    const auto e = emitters_.find(emitterName);
    const auto t = types_.find(typeName);
    // Written as a negation so that NaN is refused too; emit() divides by this rate.
    if (e == emitters_.end() || t == types_.end() || !(perSecond > 0)) {
        logError("Particles: cannot attach type '" + typeName + "' to emitter '" + emitterName +
                 "'");
        return false;
    }
    // The picture is read when the type is first attached (a screen usually does it while it is
    // built), so with the runtime's decoder its pixels are decoded before the first particle is
    // drawn; a type registered but never attached reads nothing.
    loadPicture(*t->second);
    // Counting starts from the emitter's start, not from now: attached to a running emitter, the
    // births so far whose particles would still be alive are made up at the next update.
    e->second->attachments.push_back(
        Attachment{t->second, perSecond, std::max(0.0, durationMs), std::max(0.0, delayMs), 0, 0});
    return true;
}

// Restarting resets the birth counters but leaves particles of the earlier run alive. An emitter
// with no attachments stops again at its next update.
bool ParticleSystem::start(const std::string& emitterName) {
    const auto it = emitters_.find(emitterName);
    if (it == emitters_.end() || !it->second->view->parent()) {
        logError("Particles: cannot start emitter '" + emitterName + "'");
        return false;
    }
    EmitterState& e = *it->second;
    e.emitting = true;
    // From here on update() watches the parent and the generation noted below, and drops the
    // particles when either shows that the emitter lost its place.
    e.placed = true;
    e.startMs = now();
    e.generation = e.view->lifetimeGeneration();
    for (auto& a : e.attachments) {
        a.born = 0;
        a.cycle = 0;
    }
    return true;
}

bool ParticleSystem::stop(const std::string& emitterName) {
    const auto it = emitters_.find(emitterName);
    if (it == emitters_.end()) {
        return false;
    }
    // `placed` stays set, so the remaining particles are still dropped if the emitter later leaves
    // its group.
    it->second->emitting = false;
    return true;
}

bool ParticleSystem::isEmitting(const std::string& emitterName) const {
    const auto it = emitters_.find(emitterName);
    return it != emitters_.end() && it->second->emitting;
}

bool ParticleSystem::deleteEmitter(const std::string& emitterName) {
    const auto it = emitters_.find(emitterName);
    if (it == emitters_.end()) {
        return false;
    }
    // Must come before the erase: the particles point to this state.
    dropParticles(it->second.get());
    it->second->view->removeSelf();
    emitters_.erase(it);
    return true;
}

void ParticleSystem::clear() {
    dropParticles(nullptr);
    for (auto& [name, e] : emitters_) {
        e->view->removeSelf();
    }
    emitters_.clear();
    types_.clear();
}

void ParticleSystem::setAutoUpdate(bool on) {
    autoUpdate_ = on;
    // Dropping the old scope first keeps a second call with true from leaving two listeners that
    // both update.
    frameScope_.reset();
    if (!on) {
        return;
    }
    Runtime* rt = Runtime::current();
    if (!rt) {
        logError("Particles: no runtime to update from");
        return;
    }
    frameScope_ = std::make_unique<Scope>();
    rt->addFrameListener(*frameScope_, [this](const FrameEvent& frame) { update(frame.timeMs); });
}

size_t ParticleSystem::drawnAloneCount() const {
    return static_cast<size_t>(std::count_if(particles_.begin(), particles_.end(),
                                             [](const Particle& p) { return !p.layered; }));
}

size_t ParticleSystem::particleCount(const std::string& emitterName) const {
    const auto it = emitters_.find(emitterName);
    if (it == emitters_.end()) {
        return 0;
    }
    return static_cast<size_t>(
        std::count_if(particles_.begin(), particles_.end(),
                      [&](const Particle& p) { return p.emitter == it->second.get(); }));
}

// Without a runtime, time stands at the last update() call, or 0 before the first.
double ParticleSystem::now() const {
    const Runtime* rt = Runtime::current();
    return rt ? rt->getTimer() : lastUpdateMs_;
}

float ParticleSystem::randomUnit() {
    Runtime* rt = Runtime::current();
    return static_cast<float>(rt ? rt->random().unit() : fallbackRandom_.unit());
}

void ParticleSystem::update(double timeMs) {
    lastUpdateMs_ = timeMs;
    for (auto& [name, e] : emitters_) {
        // Removed from its group, or its group removed or destroyed: stop without a word.
        if (e->placed && (!e->view->parent() || e->view->lifetimeGeneration() != e->generation)) {
            e->emitting = false;
            e->placed = false;
            dropParticles(e.get());
            continue;
        }
        if (e->emitting) {
            emit(*e, timeMs);
        }
        // Reset after the births and before the particle pass, which collects layers and counts
        // afresh; a count left from the last frame would keep an empty stack alive.
        for (auto& l : e->layered) {
            l->layers.clear();
            l->alive = 0;
        }
    }

    // Survivors are packed towards the front in their existing order, which is also the order in
    // which a stack receives its layers.
    auto kept = particles_.begin();
    for (auto& p : particles_) {
        const double age = timeMs - p.birthMs;
        if (p.layered) {
            if (!p.layered->view()->parent()) {
                continue;  // its group was emptied under it
            }
            if (age >= p.type->options.lifetimeMs) {
                // mergedAngle() depends on birth values alone, so it returns the same angle that
                // was added and the removal matches it. A stacked particle needs no such step, as
                // its layer is simply not collected again.
                if (p.merged) {
                    p.layered->accumulation->remove(mergedAngle(p));
                }
                continue;
            }
            if (p.layered->stack) {
                const ParticleLook look = particleLookAt(p.type->options, age, p.rotationAtBirth);
                p.layered->layers.push_back({look.scale, look.alpha});
            }
            ++p.layered->alive;
            keep(p, kept);
            continue;
        }
        // The group owns the image. If the image is gone or was taken out of its group, the
        // particle is forgotten.
        const std::shared_ptr<Image> image = p.image.lock();
        if (!image || !image->parent()) {
            continue;
        }
        if (age >= p.type->options.lifetimeMs) {
            image->removeSelf();
            continue;
        }
        if (p.type->merges && age >= p.type->settledMs) {
            // Its look stays as it is now, up to the common spin: drawn in the accumulation.
            Layered* l = layeredFor(*p.emitter, *p.type, p.x, p.y);
            // Taken out of the group in the same update that adds it to the accumulation, so it is
            // not drawn twice.
            image->removeSelf();
            p.image.reset();
            p.layered = l;
            p.merged = true;
            l->accumulation->add(mergedAngle(p));
            // Without this count, an accumulation created just now would be removed at the end of
            // this same update.
            ++l->alive;
            keep(p, kept);
            continue;
        }
        const ParticleLook look = particleLookAt(p.type->options, age, p.rotationAtBirth);
        image->alpha = look.alpha;
        image->setScale(look.scale, look.scale);
        image->setRotation(look.rotation);
        keep(p, kept);
    }
    // The dead go before the Layered objects below are erased, so no particle is left pointing to
    // one.
    particles_.erase(kept, particles_.end());

    for (auto& [name, e] : emitters_) {
        for (auto& l : e->layered) {
            if (l->stack) {
                l->stack->setLayers(l->layers);
                continue;
            }
            // The accumulation turns by the spin since time 0, while each particle's own offset is
            // inside the picture. fmod runs in double before the cast, so precision does not fade
            // as time grows.
            const double spin = l->type->options.spinDegreesPerSecond;
            l->accumulation->image()->setRotation(
                static_cast<float>(std::fmod(spin * timeMs / 1000.0, 360.0)));
        }
        // Stacks and accumulations whose particles are all gone.
        std::erase_if(e->layered, [](const std::unique_ptr<Layered>& l) {
            if (l->alive > 0) {
                return false;
            }
            // The group shares ownership of the view, so erasing the Layered alone would leave the
            // view on screen.
            l->view()->removeSelf();
            return true;
        });
    }
}

// The rotation at time t is start + spin x (t - birth), which splits into spin x t, shared by all,
// and this constant. Starting at 30 degrees, spinning 90 per second, born at 2000 ms, the offset
// is -150; at 3000 ms the image stands at 270 and the particle at 120, which is 30 + 90.
float ParticleSystem::mergedAngle(const Particle& p) {
    const double spin = p.type->options.spinDegreesPerSecond;
    return static_cast<float>(std::fmod(p.rotationAtBirth - spin * p.birthMs / 1000.0, 360.0));
}

// Finds or makes the shared picture for exactly this type object and birth point. An emitter that
// moves therefore gets a new one for its next births, while the old one stays until its particles
// are gone.
ParticleSystem::Layered* ParticleSystem::layeredFor(EmitterState& e, const Type& type, float x,
                                                    float y) {
    for (auto& l : e.layered) {
        if (l->type == &type && l->x == x && l->y == y) {
            return l.get();
        }
    }
    auto l = std::make_unique<Layered>();
    l->type = &type;
    l->x = x;
    l->y = y;
    std::shared_ptr<DisplayObject> view;
    if (type.stacked) {
        l->stack = std::make_shared<RadialParticleStack>(type.picture, type.width,
                                                         type.options.radialAtOwnPlaces);
        view = l->stack;
    } else {
        l->accumulation = std::make_unique<SpinningAccumulation>(type.picture, type.width,
                                                                 type.height, type.settledAlpha);
        const float scale = type.options.scaleStart;
        l->accumulation->image()->setScale(scale, scale);
        view = l->accumulation->image();
    }
    view->setX(x);
    view->setY(y);
    if (Group* group = e.view->parent()) {
        const int below = group->indexOf(*e.view);
        // Inserting at the emitter's own index puts the view directly below it. The max keeps a
        // negative index from becoming a huge size_t.
        group->insert(static_cast<size_t>(std::max(below, 0)), view);
    }
    e.layered.push_back(std::move(l));
    // The vector holds unique_ptrs, so this address stays valid for the particles when the vector
    // grows.
    return e.layered.back().get();
}

void ParticleSystem::emit(EmitterState& e, double nowMs) {
    bool running = false;
    for (auto& a : e.attachments) {
        const double intervalMs = 1000.0 / a.perSecond;
        const double cycleMs = a.delayMs + a.durationMs;
        const bool loops = e.options.loop && cycleMs > 0;
        const double lifetimeMs = a.type->options.lifetimeMs;
        // Such an attachment does not count as running, so an emitter with no others stops.
        if (a.durationMs <= 0) {
            continue;  // never gives birth
        }
        // Cycles that ended before any of their particles could still be alive are skipped.
        if (loops) {
            // With start 0, cycles of 1000 ms, a lifetime of 500 ms and now 10000, firstAlive is
            // 8500 and the count jumps to cycle 8. The skip is cautious by a cycle; the step
            // inside the loop drops the remaining dead births.
            const double firstAlive = nowMs - lifetimeMs - cycleMs;
            if (firstAlive > e.startMs + static_cast<double>(a.cycle) * cycleMs) {
                const auto skip =
                    static_cast<int64_t>(std::floor((firstAlive - e.startMs) / cycleMs));
                if (skip > a.cycle) {
                    a.cycle = skip;
                    a.born = 0;
                }
            }
        }
        size_t births = 0;
        bool finished = false;
        while (true) {
            const double windowStart =
                e.startMs + static_cast<double>(a.cycle) * cycleMs + a.delayMs;
            const double windowEnd = windowStart + a.durationMs;
            // Births whose particles would already be dead are not made.
            const double firstAlive = nowMs - lifetimeMs;
            // With births every 100 ms from 0, a lifetime of 300 ms and now 1050, firstAlive is
            // 750, so `born` jumps to 8, the birth at 800. Births skipped here do not use up the
            // cap.
            if (windowStart + static_cast<double>(a.born) * intervalMs < firstAlive) {
                a.born = static_cast<uint64_t>(std::ceil((firstAlive - windowStart) / intervalMs));
            }
            const double at = windowStart + static_cast<double>(a.born) * intervalMs;
            // At 3 per second for 1000 ms the interval is 333.33..., and the fourth birth would
            // fall at about 1000. The slack counts it as the end, so rounding cannot add it.
            if (at >= windowEnd - kEmitSlackMs) {
                if (loops) {
                    // The next cycle is entered once this window has passed. Since cycleMs is
                    // positive, each step moves the window forward and the loop ends.
                    if (windowEnd > nowMs) {
                        break;
                    }
                    ++a.cycle;
                    a.born = 0;
                    continue;
                }
                // A one-shot attachment runs until its window closes, not until its last birth: at
                // 1 per second for 1000 ms, the single birth is at 0 but the emitter still counts
                // as emitting until 1000.
                finished = windowEnd <= nowMs;
                break;
            }
            if (at > nowMs) {
                break;
            }
            if (births == options_.maxBirthsPerUpdate) {
                // Too many due at once: the rest of them, up to now, are dropped.
                if (loops) {
                    a.cycle = std::max(
                        a.cycle, static_cast<int64_t>(std::floor((nowMs - e.startMs) / cycleMs)));
                }
                const double from = e.startMs + static_cast<double>(a.cycle) * cycleMs + a.delayMs;
                // The first birth after now: every 10 ms from 0, at 1055 this gives 106, due at
                // 1060. The loop then ends without another birth, as what follows lies in the
                // future or past the window.
                a.born = nowMs < from
                             ? 0
                             : static_cast<uint64_t>(std::floor((nowMs - from) / intervalMs)) + 1;
                continue;
            }
            birth(e, a.type, at, nowMs);
            ++births;
            ++a.born;
        }
        running = running || !finished;
    }
    e.emitting = running;
}

void ParticleSystem::birth(EmitterState& e, const std::shared_ptr<const Type>& type, double birthMs,
                           double nowMs) {
    // Not null here: update() lets a started emitter emit after checking that it still has a
    // parent.
    Group* group = e.view->parent();
    const ParticleTypeOptions& o = type->options;
    loadPicture(*type);
    float rotationAtBirth = o.rotationStart;
    // A random number is drawn only for a type with a range, so other types leave the generator's
    // sequence untouched.
    if (o.rotationStartMax) {
        rotationAtBirth += (*o.rotationStartMax - o.rotationStart) * randomUnit();
    }
    if (o.followEmitterRotation) {
        rotationAtBirth += e.view->rotation();
    }
    // Read at the time of the update, so births made up late appear where the emitter is now, not
    // where it was at birthMs.
    const float x = e.view->x(), y = e.view->y();
    // A stacked type whose picture is null falls through to an ordinary image.
    if (type->stacked && type->picture) {
        Layered* l = layeredFor(e, *type, x, y);
        particles_.push_back(Particle{{}, type, &e, birthMs, rotationAtBirth, l, false, x, y});
        return;
    }
    auto image = std::make_shared<Image>(type->picture, type->width, type->height);
    image->setX(x);
    image->setY(y);
    image->blendMode = o.blendMode;
    const ParticleLook look = particleLookAt(o, nowMs - birthMs, rotationAtBirth);
    image->alpha = look.alpha;
    image->setScale(look.scale, look.scale);
    image->setRotation(look.rotation);
    const int below = group->indexOf(*e.view);
    group->insert(static_cast<size_t>(std::max(below, 0)), image);
    particles_.push_back(Particle{image, type, &e, birthMs, rotationAtBirth, nullptr, false, x, y});
}

// Null means the particles of all emitters. The emitters and their attachments stay, so an emitter
// can be started again.
void ParticleSystem::dropParticles(const EmitterState* emitter) {
    auto kept = particles_.begin();
    for (auto& p : particles_) {
        if (emitter && p.emitter != emitter) {
            keep(p, kept);
            continue;
        }
        if (auto image = p.image.lock()) {
            image->removeSelf();
        }
    }
    // Erased before the Layered objects are cleared below, because particles point to them.
    particles_.erase(kept, particles_.end());
    for (auto& [name, e] : emitters_) {
        if (emitter && e.get() != emitter) {
            continue;
        }
        for (auto& l : e->layered) {
            l->view()->removeSelf();
        }
        e->layered.clear();
    }
}

}  // namespace platform
