/*
 * Checks how particles look and when they are born and die, on a virtual clock. The look at a
 * given age is computed by a plain function and tested on its own. The other tests drive a
 * ParticleSystem in one order: register a type, create an emitter, insert it into a group, attach
 * the type, then start. After that, time reaches the system either through the runtime's frames,
 * once automatic updating is on, or through update, which takes an absolute time in milliseconds
 * rather than a step. Births fall on a fixed schedule, which makes exact counts possible.
 */
#include "platform/particles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "effects_fixture.h"
#include "game/particleTypes.h"

namespace {

using effects_test::Headless;
using platform::ParticleSystem;
using platform::ParticleTypeOptions;

// Built on first use and kept until the program ends, so the references handed out by typeOf and
// by the tests stay valid.
const game::particleTypes& catalogue() {
    static const game::particleTypes types;
    return types;
}

// The key must exist in the catalogue: the result of find is dereferenced without a check.
const ParticleTypeOptions& typeOf(const char* key) {
    return catalogue().find(key)->options;
}

// A plain, long-lived type for counting births.
ParticleTypeOptions counted(double lifetimeMs = 100000) {
    // Starts from a real catalogue entry, then drops the random start angle. With the default
    // lifetime of 100 s nothing dies during a test, so the number of living particles equals the
    // number born.
    ParticleTypeOptions o = typeOf("timerBarFlare");
    o.rotationStartMax.reset();
    o.lifetimeMs = lifetimeMs;
    return o;
}

// Each row gives a type, an age and the expected opacity and scale. The circular flare grows by
// 0.8 a second from 1, so at 250 ms its scale is 1.2. The ring grows by 0.5 a second from 0.01, so
// at 1500 ms it is 0.76.
TEST(ParticleLook, OpacityScaleAndSpinFollowTheAge) {
    ParticleTypeOptions shrinking;
    // Shrinking from 1 at 1 a second from 500 ms would give -0.1 at 1600 ms. The expected 0 shows
    // that the scale is held at zero instead of turning negative and mirroring the image.
    shrinking.scaleOutStartMs = 500;
    shrinking.scaleOutSpeed = 1;
    ParticleTypeOptions capped;
    capped.scaleInSpeed = 1;
    capped.scaleMax = 2;
    struct Case {
        const char* what;
        ParticleTypeOptions type;
        double ageMs;
        float alpha, scale;
    };
    // Growth takes 2000 ms and shrinking by 1.6 at 1.5 a second takes about 1066.7 ms, so a cycle
    // lasts about 3066.7 ms. One millisecond before its end the scale is still 0.0015 above 1, and
    // 1000 ms after it the flare is at 1.8 again.
    const double cycleMs = 2000 + (2.6 - 1) / 1.5 * 1000;  // grow to 2.6, shrink back to 1
    const Case cases[] = {
        {"circular flare fades in", typeOf("circularFlare"), 250, 0.25f, 1.2f},
        {"circular flare holds its maximum", typeOf("circularFlare"), 1000, 0.5f, 1.8f},
        {"circular flare shrinks from 2000 ms", typeOf("circularFlare"), 2500, 0.5f, 1.85f},
        {"circular flare back at its start scale", typeOf("circularFlare"), cycleMs - 1, 0.5f,
         1.0015f},
        {"circular flare grows again", typeOf("circularFlare"), cycleMs + 1000, 0.5f, 1.8f},
        {"ring at full opacity", typeOf("ring"), 1500, 1, 0.76f},
        {"ring fades out from 2000 ms", typeOf("ring"), 2500, 0.5f, 1.26f},
        {"ring faded out, still growing", typeOf("ring"), 5000, 0, 2.51f},
        {"star flare fades in to 0.5", typeOf("gameOverStarFlare"), 60000, 0.5f, 1},
        {"bar flare holds 0.3", typeOf("timerBarFlare"), 900, 0.3f, 1},
        {"bar flare fades out from 1000 ms", typeOf("timerBarFlare"), 1200, 0.1f, 1},
        {"bar flare gone to 0", typeOf("timerBarFlare"), 1900, 0, 1},
        {"shrinks to nothing without the cycle", shrinking, 1600, 1, 0},
        {"grows up to its maximum", capped, 5000, 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const platform::ParticleLook look = platform::particleLookAt(c.type, c.ageMs, 0);
        EXPECT_NEAR(look.alpha, c.alpha, 1e-4);
        EXPECT_NEAR(look.scale, c.scale, 1e-4);
    }
    // The last argument is the starting angle: 10 degrees plus 30 a second for 1.5 s gives 55.
    EXPECT_NEAR(platform::particleLookAt(typeOf("timerBarFlare"), 1500, 10).rotation, 55, 1e-4);
    EXPECT_FLOAT_EQ(platform::particleLookAt(typeOf("ring"), 1500, 0).rotation, 0);
}

// A looping emitter repeats its delay as well as its duration. With a 250 ms delay a cycle lasts
// 1250 ms, so births come at 250, 750, 1500 and 2000 ms, four by 2100 ms. Without the delay they
// come every 500 ms from 0, five by then.
TEST(Particles, BirthsFollowRateDelayDurationAndLoop) {
    struct Case {
        const char* what;
        bool loop;
        double delayMs;
        double atMs;
        size_t born;
        bool emitting;
    };
    // 2 per second for 1000 ms: births at delay + 0 and delay + 500 in each cycle.
    const Case cases[] = {
        {"one-shot, first half", false, 0, 300, 1, true},
        {"one-shot, runs out", false, 0, 3000, 2, false},
        {"one-shot after a delay, none yet", false, 250, 200, 0, true},
        {"one-shot after a delay", false, 250, 3000, 2, false},
        {"looping", true, 0, 2100, 5, true},
        {"looping with a delay between cycles", true, 250, 2100, 4, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Headless h;
        ParticleSystem system;
        system.registerType("T", counted());
        h.layer->insert(system.createEmitter("E", {.loop = c.loop}));
        ASSERT_TRUE(system.attach("E", "T", 2, 1000, c.delayMs));
        ASSERT_TRUE(system.start("E"));
        system.setAutoUpdate(true);
        h.runtime.advanceMs(c.atMs);
        EXPECT_EQ(system.particleCount("E"), c.born);
        EXPECT_EQ(system.isEmitting("E"), c.emitting);
    }
}

// At 0.6 a second births are 1666.7 ms apart, and a 5000 ms window holds exactly three intervals.
// The next cycle's first ring therefore comes one interval after the last one, with no gap or
// double birth where the loop joins.
TEST(Particles, TheRingComesAboutEveryOneAndTwoThirdSecondsAcrossItsLoop) {
    Headless h;
    ParticleSystem system;
    const game::particleTypeEntry& ring = *catalogue().find("ring");
    platform::ParticleTypeOptions drawnAlone = ring.options;
    drawnAlone.radialPicture = false;  // each ring an image of its own, so births can be seen
    system.registerType(ring.name, drawnAlone);
    h.layer->insert(system.createEmitter("highScoreEmitter2", {.loop = true}));
    system.attach("highScoreEmitter2", ring.name, 0.6, 5000, 0);
    system.start("highScoreEmitter2");
    system.setAutoUpdate(true);

    std::vector<double> births;
    size_t mostAlive = 0;
    for (int frame = 0; frame < 60 * 16; ++frame) {
        h.runtime.advanceFrames(1);
        mostAlive = std::max(mostAlive, system.particleCount());
        for (const auto& child : h.layer->children()) {
            // The name serves as a mark, so an image is recorded only in the first frame it
            // appears in. The emitter is also a child of the layer and is passed over by its kind.
            if (child->kindName() == std::string("image") && child->name != "seen") {
                child->name = "seen";
                births.push_back(h.runtime.getTimer());
            }
        }
    }
    ASSERT_GE(births.size(), 9u);
    for (size_t i = 1; i < births.size(); ++i) {
        // A birth is noticed at the end of a frame, up to one frame late, so two neighbouring
        // births can seem closer or further apart by at most that much.
        EXPECT_NEAR(births[i] - births[i - 1], 1000 / 0.6, platform::Runtime::kFrameMs + 1e-6) << i;
    }
    // 6000 ms each: never more than four rings at once.
    EXPECT_LE(mostAlive, 4u);
    // A lifetime of 6000 ms spans 3.6 birth intervals, so three rings overlap once the third is
    // born.
    EXPECT_GE(mostAlive, 3u);
}

TEST(Particles, ParticlesAreImagesInTheEmittersGroupAndDieAtTheirLifetime) {
    Headless h;
    ParticleSystem system;
    const game::particleTypeEntry& flare = *catalogue().find("timerBarFlare");
    system.registerType(flare.name, flare.options);
    auto emitter = system.createEmitter("E", {.x = 30, .y = 40, .hidden = false});
    h.layer->insert(emitter);
    EXPECT_TRUE(emitter->marker()->isVisible);
    // The window ends before the second birth would be due at 1000 ms, which leaves a single
    // particle whose age equals the clock.
    system.attach("E", flare.name, 1, 500);  // one particle
    system.start("E");
    system.setAutoUpdate(true);
    h.runtime.advanceMs(400);

    ASSERT_EQ(h.layer->numChildren(), 2u);
    EXPECT_EQ(h.layer->child(1), emitter.get());  // drawn above its particles
    auto* image = dynamic_cast<platform::Image*>(h.layer->child(0));
    ASSERT_NE(image, nullptr);
    EXPECT_FALSE(image->isPlaceholder());
    EXPECT_FLOAT_EQ(image->x(), 30);
    EXPECT_FLOAT_EQ(image->y(), 40);
    EXPECT_FLOAT_EQ(image->width(), 64);
    EXPECT_EQ(image->blendMode, platform::BlendMode::Additive);
    EXPECT_NEAR(image->alpha, 0.3f, 1e-4);
    EXPECT_GE(image->rotation(), 11.9f);  // random start in 0..360, 30 degrees/s for ~0.4 s
    EXPECT_LT(image->rotation(), 372);

    h.runtime.advanceMs(1580);  // 1980 ms old
    EXPECT_EQ(system.particleCount(), 1u);
    // Now 2020 ms old. Together with the check at 1980 ms this pins the lifetime to within 40 ms.
    h.runtime.advanceMs(40);
    EXPECT_EQ(system.particleCount(), 0u);
    EXPECT_EQ(h.layer->numChildren(), 1u);
}

// The same seed must give the same angles in the same order, and another seed different ones. This
// holds only while start angles are drawn from the runtime's generator and not from a global one.
TEST(Particles, StartRotationsComeFromTheRuntimesSeededGenerator) {
    const auto rotations = [](uint32_t seed) {
        Headless h(seed);
        ParticleSystem system;
        ParticleTypeOptions o = counted();
        o.rotationStartMax = 360;
        // Without spin, the angle read back is the random start itself, whatever the particle's
        // age.
        o.spinDegreesPerSecond = 0;
        system.registerType("T", o);
        h.layer->insert(system.createEmitter("E"));
        system.attach("E", "T", 10, 1000);
        system.start("E");
        // A single update produces all ten births, due at 0, 100 and so on up to 900 ms.
        system.update(1000);
        std::vector<float> out;
        for (const auto& child : h.layer->children()) {
            if (child->kindName() == std::string("image")) {
                out.push_back(child->rotation());
            }
        }
        return out;
    };
    const std::vector<float> a = rotations(7);
    ASSERT_EQ(a.size(), 10u);
    EXPECT_EQ(a, rotations(7));
    EXPECT_NE(a, rotations(8));
    for (float r : a) {
        EXPECT_GE(r, 0);
        EXPECT_LT(r, 360);
    }
}

// Compares 2001 small updates with one jump to the same time. Particles must be placed by when
// they were due, not by when the update ran. If a late update gave its births the current time,
// the jumped rings would all be small and freshly faded in.
TEST(Particles, OneLateFrameEndsWhereManyFramesEnd) {
    const auto finalLooks = [](bool oneStep) {
        Headless h;
        ParticleSystem system;
        const game::particleTypeEntry& ring = *catalogue().find("ring");
        system.registerType(ring.name, ring.options);
        h.layer->insert(system.createEmitter("E", {.loop = true}));
        system.attach("E", ring.name, 0.6, 5000, 0);
        system.start("E");
        if (oneStep) {
            system.update(20000);
        } else {
            // The end is included, so the last step lands on the same 20000 ms as the single jump.
            for (double t = 0; t <= 20000; t += 10) {
                system.update(t);
            }
        }
        std::vector<float> looks;
        for (const auto& child : h.layer->children()) {
            looks.push_back(child->xScale());
            looks.push_back(child->alpha);
        }
        return looks;
    };
    const std::vector<float> stepped = finalLooks(false);
    const std::vector<float> jumped = finalLooks(true);
    ASSERT_EQ(stepped.size(), jumped.size());
    for (size_t i = 0; i < stepped.size(); ++i) {
        EXPECT_NEAR(stepped[i], jumped[i], 1e-4) << i;
    }
}

// One birth is due each millisecond from 0 to 49. At 30 ms 31 are due but the cap lets 10 through.
// At 40 ms the 10 due since then are born, and the 21 dropped earlier are not made up.
TEST(Particles, ALateFrameMakesUpAtMostItsShareOfBirths) {
    for (const bool loop : {false, true}) {
        SCOPED_TRACE(loop ? "looping" : "one-shot");
        Headless h;
        ParticleSystem system({.autoUpdate = false, .maxBirthsPerUpdate = 10});
        system.registerType("T", counted());
        h.layer->insert(system.createEmitter("E", {.loop = loop}));
        system.attach("E", "T", 1000, 50);  // 50 due per cycle
        system.start("E");
        system.update(30);
        EXPECT_EQ(system.particleCount(), 10u);
        system.update(40);  // the dropped ones stay dropped: only those born after 30 ms
        EXPECT_EQ(system.particleCount(), 20u);
        // Nine births remain in the first window, from 41 to 49 ms. The one-shot emitter stops
        // there at 29, while the looping one has later cycles to draw from and reaches the cap
        // with one more.
        system.update(1000);
        // One-shot: the last 9 of its one window; looping: the same 9, then the cap again.
        EXPECT_EQ(system.particleCount(), loop ? 30u : 29u);
    }
}

TEST(Particles, AutomaticUpdateOffFreezesAndClearRemovesEverything) {
    Headless h;
    ParticleSystem system;
    system.registerType("T", counted());
    h.layer->insert(system.createEmitter("E", {.loop = true}));
    system.attach("E", "T", 2, 1000);
    system.start("E");
    system.setAutoUpdate(true);
    h.runtime.advanceMs(300);
    ASSERT_EQ(system.particleCount(), 1u);
    // The particle lies below the emitter, so it is child 0. At 300 ms its opacity is compared
    // again after the pause to show that its look is frozen too, not just the count.
    const float alpha = h.layer->child(0)->alpha;

    system.setAutoUpdate(false);
    h.runtime.advanceMs(2000);
    EXPECT_EQ(system.particleCount(), 1u);
    EXPECT_FLOAT_EQ(h.layer->child(0)->alpha, alpha);

    // Clearing takes emitters out of their group along with their particles, and forgets the
    // registered types, so a type has to be registered again before it can be attached.
    system.clear();
    EXPECT_EQ(h.layer->numChildren(), 0u);
    EXPECT_EQ(system.particleCount(), 0u);
    EXPECT_EQ(system.emitterCount(), 0u);
    EXPECT_FALSE(system.hasType("T"));
    EXPECT_NE(system.createEmitter("E"), nullptr);   // the name is free again
    EXPECT_FALSE(system.attach("E", "T", 1, 1000));  // the type is gone
}

// With a lifetime of 1000 ms, the particles born at 0 and 500 ms are both alive at 600 ms.
TEST(Particles, StopKeepsLivingParticlesDeleteRemovesThem) {
    Headless h;
    ParticleSystem system;
    system.registerType("T", counted(1000));
    h.layer->insert(system.createEmitter("E", {.loop = true}));
    system.attach("E", "T", 2, 1000);
    system.start("E");
    system.setAutoUpdate(true);
    h.runtime.advanceMs(600);
    ASSERT_EQ(system.particleCount(), 2u);
    system.stop("E");
    h.runtime.advanceMs(300);
    EXPECT_EQ(system.particleCount(), 2u);  // no births, nobody dead yet
    // At 1900 ms both have outlived their 1000 ms. Had the loop gone on, those born at 1000 and
    // 1500 ms would still be counted, so zero also proves that births ended.
    h.runtime.advanceMs(1000);
    EXPECT_EQ(system.particleCount(), 0u);  // lived out

    // A stopped emitter keeps its attached type, and its schedule begins afresh with a birth at
    // once.
    system.start("E");
    h.runtime.advanceMs(100);
    EXPECT_EQ(system.particleCount(), 1u);
    EXPECT_TRUE(system.deleteEmitter("E"));
    EXPECT_EQ(h.layer->numChildren(), 0u);
    EXPECT_EQ(system.particleCount(), 0u);
    EXPECT_FALSE(system.deleteEmitter("E"));
}

// Covers a group that is taken off the stage but still held here, and one whose last owner lets
// go. In both cases the system has to notice during its own updates, since nobody calls stop.
TEST(Particles, AnEmitterWhoseGroupGoesStopsQuietly) {
    for (const bool destroyGroup : {false, true}) {
        SCOPED_TRACE(destroyGroup ? "group destroyed" : "group removed");
        Headless h;
        ParticleSystem system;
        system.registerType("T", counted());
        auto group = std::make_shared<platform::Group>();
        h.layer->insert(group);
        group->insert(system.createEmitter("E", {.loop = true}));
        system.attach("E", "T", 10, 1000);
        system.start("E");
        system.setAutoUpdate(true);
        h.runtime.advanceMs(500);
        ASSERT_GT(system.particleCount(), 0u);

        group->removeSelf();
        if (destroyGroup) {
            group.reset();
        }
        h.runtime.advanceMs(500);
        EXPECT_FALSE(system.isEmitting("E"));
        EXPECT_EQ(system.particleCount(), 0u);
        if (group) {
            EXPECT_EQ(group->numChildren(), 1u);  // only the emitter is left
            h.layer->insert(group);               // coming back does not restart it
            h.runtime.advanceMs(500);
            EXPECT_EQ(system.particleCount(), 0u);
        }
        // The emitter's name stays registered even when its group is gone, so it still has to be
        // deleted to free it.
        EXPECT_TRUE(system.deleteEmitter("E"));
    }
}

// Refusals are reported by the return value: null for a name already taken, false for an unknown
// emitter or type, for a rate of zero, and for starting outside a group.
TEST(Particles, RefusesUnknownNamesAndTakenNames) {
    Headless h;
    ParticleSystem system;
    system.registerType("T", counted());
    auto emitter = system.createEmitter("E");
    EXPECT_EQ(system.createEmitter("E"), nullptr);
    EXPECT_FALSE(system.attach("E", "nope", 1, 1000));
    EXPECT_FALSE(system.attach("nope", "T", 1, 1000));
    EXPECT_FALSE(system.attach("E", "T", 0, 1000));
    EXPECT_FALSE(system.start("E"));  // in no group: nowhere to draw
    h.layer->insert(emitter);
    // Every attach above was refused, so an emitter may start with no type at all. Being in a
    // group is what made the difference.
    EXPECT_TRUE(system.start("E"));
}

}  // namespace
