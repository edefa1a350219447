/*
 * Checks the bar that shows the time left as a clipped image with a flare at its end. The fill is
 * held in units from 0 to 100, and seconds are turned into units by a ratio of 100 to the start
 * time. That one value sets both the clip's width and the flare's place. The bar owns a named
 * emitter in a particle system that may be shared, so many checks concern who may remove it and
 * when its name is free again.
 */
#include "game/timerBar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "effects_fixture.h"
#include "game/particleTypes.h"

namespace {

using effects_test::Headless;
using game::timerBar;
using game::timerBarOptions;

// The options hold plain pointers to these members, so a bar must not outlive the fixture; bars
// local to a test body are gone before it. The runtime is declared first and so is destroyed last,
// after the particle system.
struct BarFixture : ::testing::Test {
    Headless h;
    platform::ParticleSystem particles;
    const game::particleTypes catalogue;

    timerBarOptions options(double startTimeInSeconds = 80) {
        timerBarOptions o;
        o.catalogue = &catalogue;
        o.parentView = h.layer;
        o.left = 70;
        o.y = 910;
        o.width = 500;
        o.height = 30;
        o.startTimeInSeconds = startTimeInSeconds;
        o.particleSystem = &particles;
        o.runtime = &h.runtime;
        return o;
    }
};

TEST_F(BarFixture, BuildsHiddenAndFullWithItsFlareRunning) {
    timerBar bar(options());
    ASSERT_EQ(h.layer->numChildren(), 1u);
    const auto& view = bar.view();
    EXPECT_EQ(h.layer->child(0), view.get());
    EXPECT_FLOAT_EQ(view->x(), 70);
    EXPECT_FLOAT_EQ(view->y(), 910);
    EXPECT_FLOAT_EQ(view->alpha, 0);
    EXPECT_DOUBLE_EQ(bar.barUnits(), 100);
    // 100 units over 80 s gives 1.25 units a second. The flare sits 2 to the left of the fill's
    // end, hence 498 for a width of 500.
    EXPECT_DOUBLE_EQ(bar.barUnitsToSecondsRatio(), 1.25);
    EXPECT_FLOAT_EQ(bar.clipView()->width(), 500);
    EXPECT_FLOAT_EQ(bar.emitterView()->x(), 498);

    // Background, clipped bar, flare group, in that order; both images from the skin.
    ASSERT_EQ(view->numChildren(), 3u);
    auto* background = dynamic_cast<platform::Image*>(view->child(0));
    ASSERT_NE(background, nullptr);
    EXPECT_FALSE(background->isPlaceholder());
    EXPECT_EQ(view->child(1), bar.clipView().get());
    auto* colour = dynamic_cast<platform::Image*>(bar.clipView()->child(0));
    ASSERT_NE(colour, nullptr);
    EXPECT_FALSE(colour->isPlaceholder());
    EXPECT_EQ(view->child(2), bar.emitterView().get());

    platform::ParticleEmitter* emitter = particles.emitter("TIMERBAR_EMITTER");
    ASSERT_NE(emitter, nullptr);
    EXPECT_EQ(emitter->parent(), bar.emitterView().get());
    EXPECT_FALSE(emitter->marker()->isVisible);
    EXPECT_TRUE(particles.isEmitting("TIMERBAR_EMITTER"));
    EXPECT_TRUE(particles.hasType("PARTICLE_TIMER_BAR_FLARE"));

    // Flares sparkle at the end of the bar, one a second, each for two seconds.
    particles.setAutoUpdate(true);
    h.runtime.advanceMs(5500);
    // Of the flares born at 0 to 5000 ms, only those from 4000 and 5000 ms are still within their
    // two seconds. The group's third child is the emitter.
    EXPECT_EQ(particles.particleCount("TIMERBAR_EMITTER"), 2u);
    EXPECT_EQ(bar.emitterView()->numChildren(), 3u);
}

// The bar is built at opacity 0 and stays there until the fade is started. Once it has ended,
// visibility switches between 0 and 1 with no fade.
TEST_F(BarFixture, FadesInOverOneSecond) {
    timerBar bar(options());
    bar.doCreateAnima();
    h.runtime.advanceMs(500);
    EXPECT_NEAR(bar.view()->alpha, 0.5f, 0.02f);
    h.runtime.advanceMs(600);
    EXPECT_FLOAT_EQ(bar.view()->alpha, 1);
    bar.setVisible(false);
    EXPECT_FLOAT_EQ(bar.view()->alpha, 0);
    bar.setVisible(true);
    EXPECT_FLOAT_EQ(bar.view()->alpha, 1);
}

// Out-of-range times are held to 0 and 100 units, and a value that is not a number counts as
// empty. With 20 s left of 80 the fill is 25 units, so the clip is 125 wide and the flare is at
// 123.
TEST_F(BarFixture, TimeLeftSetsTheFillAndTheFlaresPlace) {
    struct Case {
        const char* what;
        double startTime, secondsLeft;
        double units;
    };
    const Case cases[] = {
        {"above the start time: full", 80, 95, 100},
        {"negative time: empty", 80, -3, 0},
        {"80 s start, 20 s left: a quarter", 80, 20, 25},
        {"120 s start, 30 s left", 120, 30, 25},
        {"out of time", 20, 0, 0},
        {"not a number: empty", 80, std::nan(""), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each bar is destroyed at the end of its pass, which frees the emitter's name for the
        // next one.
        timerBar bar(options(c.startTime));
        bar.updateTime(c.secondsLeft);
        EXPECT_NEAR(bar.barUnits(), c.units, 1e-9);
        EXPECT_NEAR(bar.clipView()->width(), c.units * 5, 1e-4);
        EXPECT_NEAR(bar.emitterView()->x(), c.units * 5 - 2, 1e-4);
    }
}

TEST_F(BarFixture, BonusTimeGrowsTheFillUpToFull) {
    timerBar lightning(options(20));
    // Starting from 20 s, a second is worth 5 units: 3 s make 15, and 17 s more add 85, which
    // lands exactly on full.
    lightning.updateTime(3);
    EXPECT_DOUBLE_EQ(lightning.barUnits(), 15);
    lightning.addBonusTimeForScore(2, 17);  // refilled to 20 s
    EXPECT_DOUBLE_EQ(lightning.barUnits(), 100);
    EXPECT_FLOAT_EQ(lightning.emitterView()->x(), 498);
    // Both bars use the same emitter name in the same system, so the first has to give it up
    // before the second is built.
    lightning.destroy();

    timerBar classic(options(80));
    classic.updateTime(40);
    classic.addBonusTimeForScore(1, 20);
    EXPECT_DOUBLE_EQ(classic.barUnits(), 75);
    // 40 s are worth 50 units here, and 75 plus 50 is cut to 100.
    classic.addBonusTimeForScore(1, 40);  // never past full
    EXPECT_DOUBLE_EQ(classic.barUnits(), 100);
    classic.setBarUnits(-10);
    EXPECT_DOUBLE_EQ(classic.barUnits(), 0);
}

TEST_F(BarFixture, DestroyRemovesEverythingAndMayBeCalledTwice) {
    particles.setAutoUpdate(true);
    auto bar = std::make_unique<timerBar>(options());
    bar->doCreateAnima();
    h.runtime.advanceMs(1500);
    ASSERT_GT(particles.particleCount(), 0u);
    // A weak pointer does not keep the view alive, so it can show that after destroy neither the
    // bar nor its fade still holds it.
    std::weak_ptr<platform::Group> view = bar->view();

    bar->destroy();
    EXPECT_EQ(h.layer->numChildren(), 0u);
    EXPECT_EQ(particles.emitter("TIMERBAR_EMITTER"), nullptr);
    EXPECT_EQ(particles.particleCount(), 0u);
    EXPECT_TRUE(view.expired());
    bar->destroy();
    bar->updateTime(10);  // after destroy: nothing to show, nothing breaks
    // The destructor runs on a bar already destroyed twice, and the time that follows would expose
    // a callback left behind.
    bar.reset();
    h.runtime.advanceMs(1500);
    EXPECT_EQ(particles.emitterCount(), 0u);
}

// The second bar creates an emitter under the name the first one used. The first must therefore
// check that the emitter is still its own before deleting it; going by name alone would take the
// second bar's flare away.
TEST_F(BarFixture, AnOldBarLeavesTheNextBarsFlareAlone) {
    timerBar first(options());
    particles.clear();  // the screen was left, taking every emitter with it
    timerBar second(options());
    ASSERT_NE(particles.emitter("TIMERBAR_EMITTER"), nullptr);
    first.destroy();
    EXPECT_NE(particles.emitter("TIMERBAR_EMITTER"), nullptr);
    EXPECT_EQ(particles.emitter("TIMERBAR_EMITTER")->parent(), second.emitterView().get());
    EXPECT_TRUE(particles.isEmitting("TIMERBAR_EMITTER"));
}

TEST(TimerBarDefaults, TheSharedSystemAndTheSkinsImages) {
    Headless h;
    const game::particleTypes catalogue;
    {
        // Only the required options are given, so the values below are the defaults: a start time
        // of 60 s, and the shared particle system instead of one of the test's own.
        timerBar bar({.parentView = h.layer, .catalogue = &catalogue, .runtime = &h.runtime});
        EXPECT_FLOAT_EQ(bar.view()->x(), 10);
        EXPECT_FLOAT_EQ(bar.view()->y(), 480);
        EXPECT_FLOAT_EQ(bar.clipView()->width(), 620);
        EXPECT_FLOAT_EQ(bar.clipView()->height(), 50);
        EXPECT_DOUBLE_EQ(bar.barUnitsToSecondsRatio(), 100.0 / 60);
        EXPECT_NE(platform::ParticleSystem::shared().emitter("TIMERBAR_EMITTER"), nullptr);
    }
    EXPECT_EQ(platform::ParticleSystem::shared().emitter("TIMERBAR_EMITTER"), nullptr);
    // The shared system lives on after this test, so whatever the bar registered in it is dropped
    // here.
    platform::ParticleSystem::shared().clear();
}

// Each case removes one required option from an otherwise valid set. The constructor must throw
// without leaving a view in the layer or an emitter in the system, because no destructor runs for
// an object whose constructor threw.
TEST_F(BarFixture, ABarWithoutItsParticleCatalogueOrItsRuntimeIsNotBuilt) {
    const std::pair<const char*, void (*)(timerBarOptions&)> cases[] = {
        {"no catalogue", [](timerBarOptions& o) { o.catalogue = nullptr; }},
        {"no runtime", [](timerBarOptions& o) { o.runtime = nullptr; }},
    };
    for (const auto& [name, leaveOut] : cases) {
        SCOPED_TRACE(name);
        timerBarOptions o = options();
        leaveOut(o);
        EXPECT_THROW(timerBar{o}, std::invalid_argument);
        EXPECT_EQ(h.layer->numChildren(), 0u);
        EXPECT_EQ(particles.emitter("TIMERBAR_EMITTER"), nullptr);
    }
}

}  // namespace
