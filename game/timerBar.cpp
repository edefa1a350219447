/*
 * Turns seconds left into a picture: the constructor fixes two ratios, seconds to units and units
 * to pixels, and later changes go through setBarUnits, which resizes a clipping container around a
 * full-width image and moves the flare's group to the new edge. The display objects hang under one
 * group that starts transparent, so doCreateAnima or setVisible must run before the bar is seen.
 */
#include "game/timerBar.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "game/particleTypes.h"
#include "lib/tarnwickLib.h"
#include "platform/runtime.h"

namespace game {

namespace {

constexpr double kFullUnits = 100;
constexpr float kFlareInset = 2;

// Called from the initialiser list because runtime_ is a reference and must be bound there, so the
// null check has to come before the dereference.
platform::Runtime& barRuntime(platform::Runtime* given) {
    if (given == nullptr) {
        throw std::invalid_argument("timerBar needs its runtime");
    }
    return *given;
}

}  // namespace

timerBar::timerBar(timerBarOptions options)
    : runtime_(barRuntime(options.runtime)),
      particles_(options.particleSystem ? options.particleSystem
                                        : &platform::ParticleSystem::shared()) {
    if (options.catalogue == nullptr) {
        throw std::invalid_argument("timerBar needs its particle catalogue");
    }
    // The negated comparison catches NaN along with zero and negatives; the value is a divisor
    // just below.
    if (!(options.startTimeInSeconds > 0)) {
        tarnwickLib::printError("start time must be positive, using 60 s", "timerBar", "new");
        options.startTimeInSeconds = 60;
    }
    // With the defaults, a second is 100 / 60 = 1.67 units and a unit is 620 / 100 = 6.2 pixels.
    barUnitsToSecondsRatio_ = kFullUnits / options.startTimeInSeconds;
    pixelsToBarUnitsRatio_ = options.width / kFullUnits;
    const std::string folder =
        options.imageFolder ? *options.imageFolder : defaultSkinImageFolder();

    view_ = std::make_shared<platform::Group>();
    view_->name = "timerBar";
    view_->setPosition(options.left,
                       options.y ? *options.y : static_cast<float>(runtime_.contentHeight() / 2));
    view_->alpha = 0;

    background_ = std::make_shared<platform::Image>(platform::Image::Options{
        folder + "timerBarBackground.png", options.width, options.height, {}});
    background_->name = "timerBarBackground";
    background_->setAnchor(0, 0.5f);
    view_->insert(background_);

    clip_ = std::make_shared<platform::Container>(options.width, options.height);
    clip_->setAnchor(0, 0.5f);
    view_->insert(clip_);

    // The image keeps its full width; anchored left-centre like its clip, it is cut off from the
    // right rather than squeezed when the clip narrows.
    bar_ = std::make_shared<platform::Image>(
        platform::Image::Options{folder + "timerBar.png", options.width, options.height, {}});
    bar_->setAnchor(0, 0.5f);
    clip_->insert(bar_);

    emitterGroup_ = std::make_shared<platform::Group>();
    emitterGroup_->setPosition(options.width - kFlareInset, 0);
    view_->insert(emitterGroup_);

    if (options.parentView) {
        options.parentView->insert(view_);
    }
    startFlare(options);
}

timerBar::~timerBar() {
    destroy();
}

void timerBar::startFlare(const timerBarOptions& options) {
    const particleTypeEntry* flare = options.catalogue->find("timerBarFlare");
    if (!flare) {
        return;
    }
    particles_->registerType(flare->name, flare->options);
    auto emitter = particles_->createEmitter(
        timerBarEmitterName, {.x = 0, .y = 0, .rotation = 0, .hidden = true, .loop = true});
    if (!emitter) {
        tarnwickLib::printError("another timer bar holds the flare", "timerBar", "new");
        return;
    }
    emitterGroup_->insert(emitter);
    particles_->attach(timerBarEmitterName, flare->name, 1, 999999, 0);
    particles_->start(timerBarEmitterName);
    // Set only once the emitter is ours, so a bar without a flare leaves this empty and destroy
    // skips the particle calls.
    emitter_ = emitter;
}

void timerBar::doCreateAnima() {
    if (!view_) {
        return;
    }
    platform::TransitionOptions o;
    o.alpha = 1;
    o.timeMs = 1000;
    runtime_.transitions().to(scope_, view_, o);
}

void timerBar::updateTime(double secondsLeft) {
    setBarUnits(secondsLeft * barUnitsToSecondsRatio_);
}

void timerBar::addBonusTimeForScore(double /*pointsAdded*/, double secondsAdded) {
    setBarUnits(barUnits_ + secondsAdded * barUnitsToSecondsRatio_);
}

// NaN is tested first because clamp would pass it through. For a 60 s, 620 wide bar, 30 s give 50
// units, a clip 310 wide and the flare at x 308; a bonus of 12 s at 90 units makes 110, kept as
// 100.
void timerBar::setBarUnits(double units) {
    barUnits_ = std::isnan(units) ? 0 : std::clamp(units, 0.0, kFullUnits);
    if (!clip_) {
        return;
    }
    clip_->setWidth(static_cast<float>(barUnits_ * pixelsToBarUnitsRatio_));
    emitterGroup_->setX(clip_->width() - kFlareInset);
}

void timerBar::setVisible(bool visible) {
    if (view_) {
        view_->alpha = visible ? 1.0f : 0.0f;
    }
}

void timerBar::destroy() {
    scope_.cancelAll();
    // Only our own emitter: a later bar may hold the name by now.
    if (auto emitter = emitter_.lock();
        emitter && particles_->emitter(timerBarEmitterName) == emitter.get()) {
        particles_->stop(timerBarEmitterName);
        particles_->deleteEmitter(timerBarEmitterName);
    }
    emitter_.reset();
    if (emitterGroup_) {
        emitterGroup_->removeSelf();
    }
    if (clip_) {
        clip_->removeSelf();
    }
    if (view_) {
        view_->removeSelf();
    }
    background_.reset();
    bar_.reset();
    emitterGroup_.reset();
    clip_.reset();
    view_.reset();
}

}  // namespace game
