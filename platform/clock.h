#pragma once
// Time sources. The runtime reads time only through a Clock, so tests inject a VirtualClock and
// advance it explicitly; nothing sleeps.
#include <cstdint>

namespace platform {

class Clock {
  public:
    virtual ~Clock() = default;
    // Milliseconds since the clock started (fractional).
    virtual double nowMs() const = 0;
    // Calendar time in whole seconds since the Unix epoch.
    virtual int64_t calendarSeconds() const = 0;
};

// Steady wall clock for play.
class RealClock : public Clock {
  public:
    RealClock();
    double nowMs() const override;
    int64_t calendarSeconds() const override;

  private:
    uint64_t startCounter_;
    double ticksPerMs_;
};

// A clock that moves only when told to.
class VirtualClock : public Clock {
  public:
    struct Options {
        double startMs = 0;
        int64_t calendarStartSeconds = 1'700'000'000;  // calendar time at startMs
    };
    VirtualClock() : VirtualClock(Options{}) {}
    explicit VirtualClock(Options options);

    double nowMs() const override { return nowMs_; }
    // The start calendar time plus whole elapsed seconds.
    int64_t calendarSeconds() const override;

    void advance(double ms) { nowMs_ += ms; }
    void set(double ms) { nowMs_ = ms; }

  private:
    Options options_;
    double nowMs_;
};

}  // namespace platform
