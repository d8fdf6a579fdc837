#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/Actions.h"
#include "engine/Node.h"

class ActionBuilder;
using ActionBuilderPtr = std::shared_ptr<ActionBuilder>;

// Short constructors of the engine's actions; every animation of the client is built with them.
// Durations are in seconds. Errors ("action required!!!", "cmd '...' not found") go to the
// error hook (console line with call trace, crash report) and the constructor returns nullptr;
// nothing throws.
namespace cca {

using engine::ActionPtr;
using engine::Vec2;

// An action, or a builder whose current level is closed and whose built action is used.
class ActionArg {
public:
    ActionArg() = default;
    ActionArg(std::nullptr_t) {}  // NOLINT: a missing action
    template <typename T, typename = std::enable_if_t<std::is_base_of_v<engine::Action, T>>>
    ActionArg(const std::shared_ptr<T>& a) : action_(a) {}  // NOLINT
    ActionArg(const ActionBuilderPtr& b) : builder_(b.get()) {}  // NOLINT
    ActionArg(ActionBuilder& b) : builder_(&b) {}  // NOLINT
    // The action; a builder is closed first. nullptr when none.
    ActionPtr resolve() const;

private:
    ActionPtr action_;
    ActionBuilder* builder_ = nullptr;
};

// The argument of a builder level's command: a count (rep), a factor (speed), a rate or period
// (easings), a node (targeted), a rectangle (follow).
using ComposeArg = std::variant<std::monostate, double, engine::Node*, engine::Rect>;

// --- instant ---
ActionPtr show();
ActionPtr hide();
ActionPtr toggle();
ActionPtr removeSelf();
ActionPtr flipX(bool flag);
ActionPtr flipY(bool flag);
ActionPtr place(float x, float y);
ActionPtr place(Vec2 p);
// nullptr ("false") when no function is given.
ActionPtr callFunc(std::function<void()> fn);
ActionPtr cb(std::function<void()> fn);
ActionPtr callFuncN(std::function<void(engine::Node*)> fn);

// --- timed ---
ActionPtr rotateTo(double d, float angle);
ActionPtr rotateTo(double d, float angleX, float angleY);
ActionPtr rotateBy(double d, float angle);
ActionPtr rotateBy(double d, float angleX, float angleY);
ActionPtr moveTo(double d, float x, float y);
ActionPtr moveTo(double d, Vec2 p);
ActionPtr moveBy(double d, float x, float y);
ActionPtr moveBy(double d, Vec2 p);
ActionPtr skewTo(double d, float x, float y);
ActionPtr skewBy(double d, float x, float y);
ActionPtr skewTo(double d, Vec2 p);
ActionPtr skewBy(double d, Vec2 p);
ActionPtr jumpTo(double d, float x, float y, float height, int jumps);
ActionPtr jumpTo(double d, Vec2 p, float height, int jumps);
ActionPtr jumpBy(double d, float x, float y, float height, int jumps);
ActionPtr jumpBy(double d, Vec2 p, float height, int jumps);
ActionPtr bezierTo(double d, Vec2 control1, Vec2 control2, Vec2 end);
ActionPtr bezierBy(double d, Vec2 control1, Vec2 control2, Vec2 end);
ActionPtr splineTo(double d, std::vector<Vec2> points, float tension);
ActionPtr splineBy(double d, std::vector<Vec2> points, float tension);
ActionPtr romTo(double d, std::vector<Vec2> points);
ActionPtr romBy(double d, std::vector<Vec2> points);
ActionPtr scaleTo(double d, float s);
ActionPtr scaleTo(double d, float sx, float sy);
ActionPtr scaleBy(double d, float s);
ActionPtr scaleBy(double d, float sx, float sy);
ActionPtr blink(double d, int count);
// Opacity as a fraction 0..1 (times 255).
ActionPtr fadeTo(double d, float fraction);
ActionPtr fadeIn(double d);
ActionPtr fadeOut(double d);
// Colour components as fractions (times 255); tintBy's may be negative.
ActionPtr tintTo(double d, float r, float g, float b);
ActionPtr tintBy(double d, float r, float g, float b);
ActionPtr delay(double d);
ActionPtr animate(const engine::AnimationPtr& animation);
ActionPtr ani(const engine::AnimationPtr& animation);
ActionPtr progressTo(double d, float percent);
ActionPtr progressFromTo(double d, float from, float to);

// --- compose and control ---
ActionPtr seq(const std::vector<ActionArg>& actions);
ActionPtr spawn(const std::vector<ActionArg>& actions);
ActionPtr repeatForever(const ActionArg& action);
ActionPtr loop(const ActionArg& action);
ActionPtr rep(const ActionArg& action, int times);
ActionPtr reverse(const ActionArg& action);
ActionPtr speed(const ActionArg& action, float factor);
ActionPtr targeted(const ActionArg& action, engine::Node* node);
ActionPtr to(const ActionArg& action, engine::Node* node);
ActionPtr follow(engine::Node* node, engine::Rect rect = {});

// --- easings (rate 1.0 or period 0.3 by default) ---
ActionPtr backIn(const ActionArg& a);
ActionPtr backOut(const ActionArg& a);
ActionPtr backinOut(const ActionArg& a);
ActionPtr bounce(const ActionArg& a);
ActionPtr bounceIn(const ActionArg& a);
ActionPtr bounceInOut(const ActionArg& a);
ActionPtr bounceOut(const ActionArg& a);
ActionPtr elastic(const ActionArg& a, std::optional<float> period = std::nullopt);
ActionPtr elasticIn(const ActionArg& a, std::optional<float> period = std::nullopt);
ActionPtr elasticInOut(const ActionArg& a, std::optional<float> period = std::nullopt);
ActionPtr elasticOut(const ActionArg& a, std::optional<float> period = std::nullopt);
ActionPtr exponentialIn(const ActionArg& a);
ActionPtr exponentialInOut(const ActionArg& a);
ActionPtr exponentialOut(const ActionArg& a);
ActionPtr in(const ActionArg& a, std::optional<float> rate = std::nullopt);
ActionPtr inOut(const ActionArg& a, std::optional<float> rate = std::nullopt);
ActionPtr out(const ActionArg& a, std::optional<float> rate = std::nullopt);
ActionPtr rateAction(const ActionArg& a, std::optional<float> rate = std::nullopt);
ActionPtr sineIn(const ActionArg& a);
ActionPtr sineInOut(const ActionArg& a);
ActionPtr sineOut(const ActionArg& a);

// The easing registered under a name in capitals ("SINEOUT"), as the builder finds it.
using EaseFn = std::function<ActionPtr(const ActionArg&, std::optional<float>)>;
const EaseFn* findEase(std::string_view upperName);

// A builder level's command by name: the compose shortcuts and the easings.
using CommandFn = std::function<ActionPtr(const std::vector<ActionPtr>& list, const ComposeArg& arg)>;
const CommandFn* findCommand(std::string_view name);

// A new builder whose current level has the command (seq when empty); nullptr with
// "cmd '...' not found" for an unknown command.
ActionBuilderPtr builder(std::string_view cmd = "seq", ComposeArg arg = {});
// The same with the node as the builder's target.
ActionBuilderPtr buildAction(engine::Node* target, std::string_view cmd = "seq", ComposeArg arg = {});

// Rebuilds the tables; the extension loader calls it on every load.
void load();

}  // namespace cca
