/*
 * Bends the time of an action: easeValue() maps a fraction to another one, and EaseAction feeds
 * the result to the action it wraps. The total duration stays that of the inner action; only the
 * pace within it changes. Back and elastic curves leave the range 0..1 and run backwards for a
 * while, so the inner action must accept such values. Starting and stopping are passed straight
 * on.
 */
#include "engine/actions/EaseActions.h"

#include <cmath>
#include <numbers>

#include "platform/Log.h"

namespace engine {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// Sets how far the Back curves swing out: BackIn at t = 0.5 gives about -0.088.
constexpr float kBack = 1.70158f;

// Four parabolas of equal steepness, the later ones shifted to their own centre and raised. Since
// 7.5625 is 2.75 squared, neighbours meet at exactly 1: the second arc is 0.25 + 0.75 at both of
// its edges. Changing one constant alone would make the curve jump.
float bounceOut(float t) {
    if (t < 1 / 2.75f) return 7.5625f * t * t;
    if (t < 2 / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

// The Out curve turned round in both time and value, so the small bounces come first.
float bounceIn(float t) { return 1 - bounceOut(1 - t); }

float elasticIn(float t, float p) {
    // The formula gives only nearly 0 at the start, so the ends are passed through as they are. In
    // between, p is a divisor and must not be 0.
    if (t <= 0 || t >= 1) return t;
    // A quarter period of shift puts the sine at its peak at t = 1, so the curve arrives at 1.
    float s = p / 4;
    t -= 1;
    return -std::pow(2.0f, 10 * t) * std::sin((t - s) * 2 * kPi / p);
}

// Shoots past 1 early and settles: with p = 0.3 and t = 0.15 the result is about 1.35.
float elasticOut(float t, float p) {
    if (t <= 0 || t >= 1) return t;
    float s = p / 4;
    return std::pow(2.0f, -10 * t) * std::sin((t - s) * 2 * kPi / p) + 1;
}

}  // namespace

float easeValue(EaseKind kind, float t, float p) {
    switch (kind) {
        case EaseKind::BackIn: return t * t * ((kBack + 1) * t - kBack);
        case EaseKind::BackOut: {
            float u = t - 1;
            return u * u * ((kBack + 1) * u + kBack) + 1;
        }
        case EaseKind::BackInOut: {
            // Each half is drawn at half height, and the larger factor makes up for that: t = 0.25
            // still gives about -0.1.
            float s = kBack * 1.525f;
            float u = t * 2;
            if (u < 1) return u * u * ((s + 1) * u - s) / 2;
            // Moves the second half to -1..0, so it ends at exactly 1.
            u -= 2;
            return u * u * ((s + 1) * u + s) / 2 + 1;
        }
        case EaseKind::Bounce: return t;
        case EaseKind::BounceIn: return bounceIn(t);
        case EaseKind::BounceOut: return bounceOut(t);
        case EaseKind::BounceInOut:
            // The halves meet at 0.5: the In curve ends there and the Out curve starts there.
            return t < 0.5f ? bounceIn(t * 2) / 2 : bounceOut(t * 2 - 1) / 2 + 0.5f;
        case EaseKind::Elastic: return t;
        case EaseKind::ElasticIn: return elasticIn(t, p);
        case EaseKind::ElasticOut: return elasticOut(t, p);
        case EaseKind::ElasticInOut:
            if (t <= 0 || t >= 1) return t;
            return t < 0.5f ? elasticIn(t * 2, p) / 2 : elasticOut(t * 2 - 1, p) / 2 + 0.5f;
        // The power is still about 0.001 at t = 0, so the start is pinned to 0; ExponentialOut
        // pins its end for the same reason.
        case EaseKind::ExponentialIn: return t <= 0 ? 0 : std::pow(2.0f, 10 * (t - 1));
        case EaseKind::ExponentialOut: return t >= 1 ? 1 : 1 - std::pow(2.0f, -10 * t);
        case EaseKind::ExponentialInOut:
            if (t <= 0 || t >= 1) return t;
            return t < 0.5f ? std::pow(2.0f, 10 * (2 * t - 1)) / 2 : (2 - std::pow(2.0f, -10 * (2 * t - 1))) / 2;
        case EaseKind::In:
        // With p = 2, t = 0.5 gives 0.25 here and about 0.71 for Out, which takes the root
        // instead; p = 1 leaves time unchanged. A fractional p needs t at or above 0, as std::pow
        // gives NaN for a negative base.
        case EaseKind::RateAction: return std::pow(t, p);
        case EaseKind::Out: return std::pow(t, 1 / p);
        // Two power curves joined at 0.5: with p = 2, t = 0.25 gives 0.125 and t = 0.75 gives
        // 0.875.
        case EaseKind::InOut: {
            float u = t * 2;
            if (u < 1) return std::pow(u, p) / 2;
            return 1 - std::pow(2 - u, p) / 2;
        }
        case EaseKind::SineIn: return 1 - std::cos(t * kPi / 2);
        case EaseKind::SineOut: return std::sin(t * kPi / 2);
        case EaseKind::SineInOut: return -(std::cos(kPi * t) - 1) / 2;
    }
    // Reached just for a value outside the enum; time then passes unchanged.
    return t;
}

float easeDefaultParam(EaseKind kind) {
    switch (kind) {
        case EaseKind::Elastic:
        case EaseKind::ElasticIn:
        case EaseKind::ElasticOut:
        case EaseKind::ElasticInOut: return 0.3f;
        // A rate of 1 makes the power kinds linear; the remaining kinds ignore the parameter.
        default: return 1.0f;
    }
}

const char* easeName(EaseKind kind) {
    switch (kind) {
        case EaseKind::BackIn: return "EaseBackIn";
        case EaseKind::BackOut: return "EaseBackOut";
        case EaseKind::BackInOut: return "EaseBackInOut";
        case EaseKind::Bounce: return "EaseBounce";
        case EaseKind::BounceIn: return "EaseBounceIn";
        case EaseKind::BounceOut: return "EaseBounceOut";
        case EaseKind::BounceInOut: return "EaseBounceInOut";
        case EaseKind::Elastic: return "EaseElastic";
        case EaseKind::ElasticIn: return "EaseElasticIn";
        case EaseKind::ElasticOut: return "EaseElasticOut";
        case EaseKind::ElasticInOut: return "EaseElasticInOut";
        case EaseKind::ExponentialIn: return "EaseExponentialIn";
        case EaseKind::ExponentialOut: return "EaseExponentialOut";
        case EaseKind::ExponentialInOut: return "EaseExponentialInOut";
        case EaseKind::In: return "EaseIn";
        case EaseKind::Out: return "EaseOut";
        case EaseKind::InOut: return "EaseInOut";
        case EaseKind::RateAction: return "EaseRateAction";
        case EaseKind::SineIn: return "EaseSineIn";
        case EaseKind::SineOut: return "EaseSineOut";
        case EaseKind::SineInOut: return "EaseSineInOut";
    }
    return "Ease";
}

EaseAction::EaseAction(std::shared_ptr<FiniteTimeAction> inner, EaseKind kind, float param)
    : inner_(std::move(inner)), kind_(kind), param_(param) {
    duration_ = inner_->getDuration();
}

std::shared_ptr<EaseAction> EaseAction::create(const ActionPtr& inner, EaseKind kind, std::optional<float> param) {
    auto f = std::dynamic_pointer_cast<FiniteTimeAction>(inner);
    if (!f) {
        platform::log("action: {} needs a timed action", easeName(kind));
        return nullptr;
    }
    return std::make_shared<EaseAction>(std::move(f), kind, param.value_or(easeDefaultParam(kind)));
}

void EaseAction::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    inner_->startWithTarget(t);
}

void EaseAction::stop() {
    inner_->stop();
    ActionInterval::stop();
}

void EaseAction::update(double t) {
    // The end skips the curve, so rounding cannot leave the inner action short of 1, the value at
    // which Sequence, Spawn and Repeat finish their last child. Before the end, a curve above 1
    // can finish them early, and they resume when it falls back.
    if (target_) inner_->update(t >= 1 ? 1.0f : easeValue(kind_, t, param_));
}

ActionPtr EaseAction::clone() const {
    return std::make_shared<EaseAction>(std::static_pointer_cast<FiniteTimeAction>(inner_->clone()), kind_, param_);
}

ActionPtr EaseAction::reverse() const {
    auto r = std::dynamic_pointer_cast<FiniteTimeAction>(inner_->reverse());
    // A reverse() called from a Sequence, Spawn or Repeat turns this nullptr into a delay.
    if (!r) return nullptr;
    EaseKind m = kind_;
    // Played backwards, a slow start becomes a slow end, so In and Out kinds change places. InOut
    // kinds, RateAction and the plain kinds keep their curve, and the parameter is carried over
    // unchanged.
    switch (kind_) {
        case EaseKind::BackIn: m = EaseKind::BackOut; break;
        case EaseKind::BackOut: m = EaseKind::BackIn; break;
        case EaseKind::BounceIn: m = EaseKind::BounceOut; break;
        case EaseKind::BounceOut: m = EaseKind::BounceIn; break;
        case EaseKind::ElasticIn: m = EaseKind::ElasticOut; break;
        case EaseKind::ElasticOut: m = EaseKind::ElasticIn; break;
        case EaseKind::ExponentialIn: m = EaseKind::ExponentialOut; break;
        case EaseKind::ExponentialOut: m = EaseKind::ExponentialIn; break;
        case EaseKind::SineIn: m = EaseKind::SineOut; break;
        case EaseKind::SineOut: m = EaseKind::SineIn; break;
        case EaseKind::In: m = EaseKind::Out; break;
        case EaseKind::Out: m = EaseKind::In; break;
        default: break;
    }
    return std::make_shared<EaseAction>(std::move(r), m, param_);
}

}  // namespace engine
