#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "engine/Action.h"

namespace engine {

enum class EaseKind {
    BackIn, BackOut, BackInOut,
    Bounce, BounceIn, BounceOut, BounceInOut,
    Elastic, ElasticIn, ElasticOut, ElasticInOut,
    ExponentialIn, ExponentialOut, ExponentialInOut,
    In, Out, InOut,
    RateAction,
    SineIn, SineOut, SineInOut,
};

// The eased time of t (0..1) for a kind. `param` is the rate of the rate kinds (In, Out,
// InOut, RateAction) and the period of the elastic kinds. Bounce and Elastic are the plain
// members of their families: they pass time through unchanged.
float easeValue(EaseKind kind, float t, float param);
// The default rate or period of a kind: 0.3 for the elastic kinds, 1.0 for the others.
float easeDefaultParam(EaseKind kind);
const char* easeName(EaseKind kind);

// An action whose time runs through an easing curve.
class EaseAction : public ActionInterval {
public:
    EaseAction(std::shared_ptr<FiniteTimeAction> inner, EaseKind kind, float param);
    // nullptr (and a console line) when the action is missing or open-ended.
    static std::shared_ptr<EaseAction> create(const ActionPtr& inner, EaseKind kind,
                                              std::optional<float> param = std::nullopt);
    void startWithTarget(Node* t) override;
    void stop() override;
    void update(double t) override;
    ActionPtr clone() const override;
    // The reversed action under the mirrored curve (in <-> out).
    ActionPtr reverse() const override;
    EaseKind kind() const { return kind_; }
    float param() const { return param_; }
    const std::shared_ptr<FiniteTimeAction>& inner() const { return inner_; }

private:
    std::shared_ptr<FiniteTimeAction> inner_;
    EaseKind kind_;
    float param_;
};

}  // namespace engine
