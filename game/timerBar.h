#pragma once
// The game time left as a horizontal bar, full at the mode's start time and emptying from the
// right, with a small sparkling flare riding on the right end of its coloured part.
//
// The bar keeps no clock: it shows what it was last given. It is measured in units from 0 (empty)
// to 100 (full). Its flare is the particle emitter "TIMERBAR_EMITTER", so only one bar can exist
// at a time; a second bar works without a flare of its own.

#include <memory>
#include <optional>
#include <string>

#include "platform/display.h"
#include "platform/image.h"
#include "platform/particles.h"
#include "platform/scope.h"

namespace platform {
class Runtime;
}

namespace game {

class particleTypes;

struct timerBarOptions {
    // The group the bar inserts itself into (none: the bar stands alone).
    std::shared_ptr<platform::Group> parentView{};
    float left = 10;
    // Vertical centre; half the runtime's content height when absent.
    std::optional<float> y{};
    float width = 620;
    float height = 50;
    double startTimeInSeconds = 60;  // must be positive (60 otherwise, with a log line)
    // Folder of "timerBarBackground.png" and "timerBar.png"; the designer skin's when absent.
    std::optional<std::string> imageFolder{};
    // Required: the catalogue holding the flare type (the app's particleTypes service). The bar
    // refuses to be built without one (std::invalid_argument).
    const particleTypes* catalogue = nullptr;
    // The particle system the flare lives in; the shared one when null.
    platform::ParticleSystem* particleSystem = nullptr;
    // Required: the runtime whose content area places the bar and whose transitions fade it in.
    // The bar refuses to be built without one (std::invalid_argument).
    platform::Runtime* runtime = nullptr;
};

class timerBar {
  public:
    static constexpr const char* timerBarEmitterName = "TIMERBAR_EMITTER";

    // Builds the bar fully transparent and full, and starts the flare.
    explicit timerBar(timerBarOptions options);
    ~timerBar();
    timerBar(const timerBar&) = delete;
    timerBar& operator=(const timerBar&) = delete;

    // Fades the bar in to opacity 1 over 1000 ms.
    void doCreateAnima();
    // Shows that many seconds left.
    void updateTime(double secondsLeft);
    // Grows the fill by the seconds added (the points are not used).
    void addBonusTimeForScore(double pointsAdded, double secondsAdded);
    // Sets the fill, clamped to 0..100 units.
    void setBarUnits(double units);
    void setVisible(bool visible);
    // Stops and deletes the flare, then removes the bar's display objects. May be called twice.
    void destroy();

    const std::shared_ptr<platform::Group>& view() const { return view_; }
    double barUnits() const { return barUnits_; }
    double barUnitsToSecondsRatio() const { return barUnitsToSecondsRatio_; }
    double pixelsToBarUnitsRatio() const { return pixelsToBarUnitsRatio_; }
    const std::shared_ptr<platform::Container>& clipView() const { return clip_; }
    const std::shared_ptr<platform::Group>& emitterView() const { return emitterGroup_; }

  private:
    void startFlare(const timerBarOptions& options);

    platform::Runtime& runtime_;
    platform::ParticleSystem* particles_;
    std::shared_ptr<platform::Group> view_;
    std::shared_ptr<platform::Image> background_;
    std::shared_ptr<platform::Container> clip_;
    std::shared_ptr<platform::Image> bar_;
    std::shared_ptr<platform::Group> emitterGroup_;
    std::weak_ptr<platform::ParticleEmitter> emitter_;
    double barUnitsToSecondsRatio_ = 0;
    double pixelsToBarUnitsRatio_ = 0;
    double barUnits_ = 100;
    platform::Scope scope_;
};

}  // namespace game
