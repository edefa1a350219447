#include "platform/transition.h"

#include <algorithm>
#include <cmath>

#include "platform/display.h"

namespace platform {
namespace {

// How each property is read and written, in the order of Property. Writes go through the
// object's setters, so that its cached transform and bounds follow.
struct Access {
    float (*read)(const DisplayObject&);
    void (*write)(DisplayObject&, float);
};
constexpr Access kAccess[] = {
    {[](const DisplayObject& o) { return o.x(); }, [](DisplayObject& o, float v) { o.setX(v); }},
    {[](const DisplayObject& o) { return o.y(); }, [](DisplayObject& o, float v) { o.setY(v); }},
    {[](const DisplayObject& o) { return o.xScale(); },
     [](DisplayObject& o, float v) { o.setXScale(v); }},
    {[](const DisplayObject& o) { return o.yScale(); },
     [](DisplayObject& o, float v) { o.setYScale(v); }},
    {[](const DisplayObject& o) { return o.rotation(); },
     [](DisplayObject& o, float v) { o.setRotation(v); }},
    {[](const DisplayObject& o) { return o.alpha; },
     [](DisplayObject& o, float v) { o.alpha = v; }},
    {[](const DisplayObject& o) { return o.width(); },
     [](DisplayObject& o, float v) { o.setWidth(v); }},
    {[](const DisplayObject& o) { return o.height(); },
     [](DisplayObject& o, float v) { o.setHeight(v); }},
};

float read(const DisplayObject& o, Property p) {
    return kAccess[static_cast<size_t>(p)].read(o);
}

void write(DisplayObject& o, Property p, float value) {
    kAccess[static_cast<size_t>(p)].write(o, value);
}

template <typename Fn>
void forEachGiven(const TransitionOptions& o, Fn&& fn) {
    const std::pair<Property, const std::optional<float>*> all[] = {
        {Property::X, &o.x},
        {Property::Y, &o.y},
        {Property::XScale, &o.xScale},
        {Property::YScale, &o.yScale},
        {Property::Rotation, &o.rotation},
        {Property::Alpha, &o.alpha},
        {Property::Width, &o.width},
        {Property::Height, &o.height},
    };
    for (const auto& [property, value] : all) {
        if (value->has_value()) {
            fn(property, **value);
        }
    }
}

double ease(const Easing& easing, double t, double d, double b, double c) {
    return easing ? easing(t, d, b, c) : b + c * t / d;
}

}  // namespace

Transitions::Transitions(Options options) : nowMs_(options.startMs) {}

TransitionHandle Transitions::add(ScopeRef scope, Entry entry) {
    entry.startMs = nowMs_;
    return list_.add(scope, std::move(entry));
}

TransitionHandle Transitions::to(ScopeRef scope, const std::shared_ptr<DisplayObject>& target,
                                 TransitionOptions options) {
    if (!target) {
        return {};
    }
    Entry entry{};
    entry.target = target;
    entry.targetKey = target.get();
    entry.generation = target->lifetimeGeneration();
    entry.hasTarget = true;
    forEachGiven(options, [&](Property p, float v) { entry.channels.push_back({p, 0, 0, v}); });
    entry.options = std::move(options);
    return add(scope, std::move(entry));
}

TransitionHandle Transitions::from(ScopeRef scope, const std::shared_ptr<DisplayObject>& target,
                                   TransitionOptions options) {
    if (!target) {
        return {};
    }
    Entry entry{};
    entry.target = target;
    entry.targetKey = target.get();
    entry.generation = target->lifetimeGeneration();
    entry.hasTarget = true;
    entry.from = true;
    // The current values become the destination; the object jumps to the origin at once.
    forEachGiven(options, [&](Property p, float v) {
        const float current = read(*target, p);
        const float origin = options.delta ? current + v : v;
        entry.channels.push_back({p, origin, current, v});
        write(*target, p, origin);
    });
    entry.options = std::move(options);
    return add(scope, std::move(entry));
}

TransitionHandle Transitions::value(ScopeRef scope, double fromValue, double toValue,
                                    std::function<void(double)> apply, TransitionOptions options) {
    if (!apply) {
        return {};
    }
    Entry entry{};
    entry.hasTarget = false;
    entry.apply = std::move(apply);
    entry.valueFrom = fromValue;
    entry.valueTo = toValue;
    entry.options = std::move(options);
    return add(scope, std::move(entry));
}

bool Transitions::cancel(TransitionHandle handle) {
    return list_.remove(handle);
}

void Transitions::cancelAll(const DisplayObject& target) {
    list_.removeIf(
        [&](const Entry& entry) { return entry.hasTarget && entry.targetKey == &target; });
}

void Transitions::cancelAll() {
    list_.clear();
}

bool Transitions::step(CallbackList<Entry>::Item& item, double nowMs) {
    Entry& entry = item.payload;
    std::shared_ptr<DisplayObject> target;
    if (entry.hasTarget) {
        target = entry.target.lock();
        if (!target || target->lifetimeGeneration() != entry.generation) {
            return true;  // the object is gone or was taken off the stage: end quietly
        }
    }
    const double elapsed = nowMs - entry.startMs - entry.options.delayMs;
    if (elapsed < 0) {
        return false;
    }
    if (!entry.started) {
        entry.started = true;
        if (target && !entry.from) {
            for (auto& ch : entry.channels) {
                ch.start = read(*target, ch.property);
                ch.end = entry.options.delta ? ch.start + ch.given : ch.given;
            }
        }
        if (entry.options.onStart) {
            auto onStart = entry.options.onStart;
            if (target) {
                onStart(*target);
            }
            if (!item.live() || (target && target->lifetimeGeneration() != entry.generation)) {
                return true;  // cancelled by its own start callback, or taken off the stage
            }
        }
    }
    const double duration = entry.options.timeMs;
    const int iterations = entry.options.iterations;
    const bool endless = iterations <= 0;
    bool done = false;
    double t;  // time within the current iteration
    if (duration <= 0) {
        done = true;
        t = 0;
    } else if (!endless && elapsed >= duration * iterations) {
        done = true;
        t = duration;
    } else {
        t = std::fmod(elapsed, duration);
    }
    if (target) {
        for (const auto& ch : entry.channels) {
            write(*target, ch.property,
                  done ? ch.end
                       : static_cast<float>(ease(entry.options.easing, t, duration, ch.start,
                                                 static_cast<double>(ch.end) - ch.start)));
        }
    } else if (entry.apply) {
        entry.apply(done ? entry.valueTo
                         : ease(entry.options.easing, t, duration, entry.valueFrom,
                                entry.valueTo - entry.valueFrom));
    }
    if (done) {
        list_.finish(item);  // finished: a later cancel reports false
        if (!endless) {
            // Work started by the completion counts from the moment this transition ended, so the
            // time left over in this step carries over to it.
            const double saved = nowMs_;
            nowMs_ = std::min(nowMs, entry.startMs + entry.options.delayMs +
                                         std::max(0.0, duration) * std::max(1, iterations));
            if (entry.options.onComplete && target) {
                auto onComplete = std::move(entry.options.onComplete);
                onComplete(*target);
            }
            if (entry.options.onFinish) {
                auto onFinish = std::move(entry.options.onFinish);
                onFinish();
            }
            nowMs_ = saved;
        }
    }
    return done;
}

void Transitions::update(double nowMs) {
    nowMs_ = nowMs;
    // Transitions started during the walk (typically by a completion, counting from the moment it
    // ended) catch up to this step's time in the same walk, so a chain ends in the same state
    // whatever the step size. The round limit stops zero-length chains that restart themselves
    // forever.
    list_.walkIncludingAdded(
        [&](CallbackList<Entry>::Item& item) {
            if (step(item, nowMs)) {
                list_.finish(item);
            }
        },
        64);
}

}  // namespace platform
