#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/extends/cca.h"

// The chainable action builder: a tree of levels, each an ordered list of actions with a
// command (a compose shortcut or an easing of cca, "seq" by default) and its argument. The
// builder points at its current level; the root level is its own parent.
//
//   cca::buildAction(node)->moveTo(0.2, 10, 0).begin("rep", 4).moveBy(0.1, 5, 0).done("sineOut").run();
//
// Every shortcut of cca is a method that builds the action and appends it (a call shortcut
// without a function appends nothing). Errors go to the error hook; the builder stays usable.
class ActionBuilder : public std::enable_shared_from_this<ActionBuilder> {
public:
    using ActionPtr = engine::ActionPtr;
    using Vec2 = engine::Vec2;

    ActionBuilder(std::string cmd, cca::ComposeArg arg, engine::Node* target);

    // --- structure ---
    // Opens a nested level; an unknown command is reported and opens nothing.
    ActionBuilder& begin(std::string_view cmd, cca::ComposeArg arg = {});
    // Closes the current level: its list (wrapped into a sequence unless the command is seq or
    // spawn) is built with the command, then eased when `ease` names a registered easing; the
    // action goes to the parent level, which becomes current. built() gives the action.
    ActionBuilder& done(std::string_view ease = {}, std::optional<float> param = std::nullopt);
    ActionBuilder& build(std::string_view ease = {}, std::optional<float> param = std::nullopt) {
        return done(ease, param);
    }
    // The action of the last done().
    const ActionPtr& built() const { return built_; }
    // Closes the current level and returns its action, which the caller takes (it is not also
    // appended to the parent level).
    ActionPtr action();
    // Appends an action (nothing for nullptr).
    ActionBuilder& add(const ActionPtr& a);
    // Empties the current level.
    ActionBuilder& clear();
    // Empties the current level and fills it with copies of the other builder's current level.
    ActionBuilder& clone(const ActionBuilder& other);
    // Closes the current level and runs its action on the node, or on the target when none is
    // given (the action is taken as by action()). Returns the action; nullptr (and an error)
    // without a live node.
    ActionPtr addTo(engine::Node* node = nullptr);
    ActionPtr run(engine::Node* node = nullptr) { return addTo(node); }

    engine::Node* target() const { return target_.lock().get(); }
    size_t depth() const;
    // Actions on the current level.
    const std::vector<ActionPtr>& currentActions() const { return current_->actions; }

    // --- shortcuts ---
    ActionBuilder& show() { return add(cca::show()); }
    ActionBuilder& hide() { return add(cca::hide()); }
    ActionBuilder& toggle() { return add(cca::toggle()); }
    ActionBuilder& removeSelf() { return add(cca::removeSelf()); }
    ActionBuilder& flipX(bool f) { return add(cca::flipX(f)); }
    ActionBuilder& flipY(bool f) { return add(cca::flipY(f)); }
    ActionBuilder& place(float x, float y) { return add(cca::place(x, y)); }
    ActionBuilder& place(Vec2 p) { return add(cca::place(p)); }
    ActionBuilder& callFunc(std::function<void()> fn) { return add(cca::callFunc(std::move(fn))); }
    ActionBuilder& cb(std::function<void()> fn) { return add(cca::cb(std::move(fn))); }
    ActionBuilder& callFuncN(std::function<void(engine::Node*)> fn) { return add(cca::callFuncN(std::move(fn))); }

    ActionBuilder& rotateTo(double d, float a) { return add(cca::rotateTo(d, a)); }
    ActionBuilder& rotateTo(double d, float ax, float ay) { return add(cca::rotateTo(d, ax, ay)); }
    ActionBuilder& rotateBy(double d, float a) { return add(cca::rotateBy(d, a)); }
    ActionBuilder& rotateBy(double d, float ax, float ay) { return add(cca::rotateBy(d, ax, ay)); }
    // A missing x is the target's x; a missing y (with x given) the target's y.
    ActionBuilder& moveTo(double d, std::optional<float> x = std::nullopt, std::optional<float> y = std::nullopt);
    ActionBuilder& moveTo(double d, Vec2 p) { return add(cca::moveTo(d, p)); }
    ActionBuilder& moveBy(double d, float x, float y) { return add(cca::moveBy(d, x, y)); }
    ActionBuilder& moveBy(double d, Vec2 p) { return add(cca::moveBy(d, p)); }
    ActionBuilder& skewTo(double d, float x, float y) { return add(cca::skewTo(d, x, y)); }
    ActionBuilder& skewBy(double d, float x, float y) { return add(cca::skewBy(d, x, y)); }
    ActionBuilder& skewTo(double d, Vec2 p) { return add(cca::skewTo(d, p)); }
    ActionBuilder& skewBy(double d, Vec2 p) { return add(cca::skewBy(d, p)); }
    ActionBuilder& jumpTo(double d, float x, float y, float h, int n) { return add(cca::jumpTo(d, x, y, h, n)); }
    ActionBuilder& jumpTo(double d, Vec2 p, float h, int n) { return add(cca::jumpTo(d, p, h, n)); }
    ActionBuilder& jumpBy(double d, float x, float y, float h, int n) { return add(cca::jumpBy(d, x, y, h, n)); }
    ActionBuilder& jumpBy(double d, Vec2 p, float h, int n) { return add(cca::jumpBy(d, p, h, n)); }
    ActionBuilder& bezierTo(double d, Vec2 c1, Vec2 c2, Vec2 e) { return add(cca::bezierTo(d, c1, c2, e)); }
    ActionBuilder& bezierBy(double d, Vec2 c1, Vec2 c2, Vec2 e) { return add(cca::bezierBy(d, c1, c2, e)); }
    ActionBuilder& splineTo(double d, std::vector<Vec2> p, float t) { return add(cca::splineTo(d, std::move(p), t)); }
    ActionBuilder& splineBy(double d, std::vector<Vec2> p, float t) { return add(cca::splineBy(d, std::move(p), t)); }
    ActionBuilder& romTo(double d, std::vector<Vec2> p) { return add(cca::romTo(d, std::move(p))); }
    ActionBuilder& romBy(double d, std::vector<Vec2> p) { return add(cca::romBy(d, std::move(p))); }
    ActionBuilder& scaleTo(double d, float s) { return add(cca::scaleTo(d, s)); }
    ActionBuilder& scaleTo(double d, float sx, float sy) { return add(cca::scaleTo(d, sx, sy)); }
    ActionBuilder& scaleBy(double d, float s) { return add(cca::scaleBy(d, s)); }
    ActionBuilder& scaleBy(double d, float sx, float sy) { return add(cca::scaleBy(d, sx, sy)); }
    ActionBuilder& blink(double d, int n) { return add(cca::blink(d, n)); }
    ActionBuilder& fadeTo(double d, float f) { return add(cca::fadeTo(d, f)); }
    ActionBuilder& fadeIn(double d) { return add(cca::fadeIn(d)); }
    ActionBuilder& fadeOut(double d) { return add(cca::fadeOut(d)); }
    ActionBuilder& tintTo(double d, float r, float g, float b) { return add(cca::tintTo(d, r, g, b)); }
    ActionBuilder& tintBy(double d, float r, float g, float b) { return add(cca::tintBy(d, r, g, b)); }
    ActionBuilder& delay(double d) { return add(cca::delay(d)); }
    ActionBuilder& animate(const engine::AnimationPtr& a) { return add(cca::animate(a)); }
    ActionBuilder& ani(const engine::AnimationPtr& a) { return add(cca::ani(a)); }
    ActionBuilder& progressTo(double d, float p) { return add(cca::progressTo(d, p)); }
    ActionBuilder& progressFromTo(double d, float f, float t) { return add(cca::progressFromTo(d, f, t)); }

    ActionBuilder& seq(const std::vector<cca::ActionArg>& l) { return add(cca::seq(l)); }
    ActionBuilder& spawn(const std::vector<cca::ActionArg>& l) { return add(cca::spawn(l)); }
    ActionBuilder& repeatForever(const cca::ActionArg& a) { return add(cca::repeatForever(a)); }
    ActionBuilder& loop(const cca::ActionArg& a) { return add(cca::loop(a)); }
    ActionBuilder& rep(const cca::ActionArg& a, int n) { return add(cca::rep(a, n)); }
    ActionBuilder& reverse(const cca::ActionArg& a) { return add(cca::reverse(a)); }
    ActionBuilder& speed(const cca::ActionArg& a, float f) { return add(cca::speed(a, f)); }
    ActionBuilder& targeted(const cca::ActionArg& a, engine::Node* n) { return add(cca::targeted(a, n)); }
    ActionBuilder& to(const cca::ActionArg& a, engine::Node* n) { return add(cca::to(a, n)); }
    ActionBuilder& follow(engine::Node* n, engine::Rect r = {}) { return add(cca::follow(n, r)); }

    ActionBuilder& backIn(const cca::ActionArg& a) { return add(cca::backIn(a)); }
    ActionBuilder& backOut(const cca::ActionArg& a) { return add(cca::backOut(a)); }
    ActionBuilder& backinOut(const cca::ActionArg& a) { return add(cca::backinOut(a)); }
    ActionBuilder& bounce(const cca::ActionArg& a) { return add(cca::bounce(a)); }
    ActionBuilder& bounceIn(const cca::ActionArg& a) { return add(cca::bounceIn(a)); }
    ActionBuilder& bounceInOut(const cca::ActionArg& a) { return add(cca::bounceInOut(a)); }
    ActionBuilder& bounceOut(const cca::ActionArg& a) { return add(cca::bounceOut(a)); }
    ActionBuilder& elastic(const cca::ActionArg& a, std::optional<float> p = std::nullopt) { return add(cca::elastic(a, p)); }
    ActionBuilder& elasticIn(const cca::ActionArg& a, std::optional<float> p = std::nullopt) { return add(cca::elasticIn(a, p)); }
    ActionBuilder& elasticInOut(const cca::ActionArg& a, std::optional<float> p = std::nullopt) {
        return add(cca::elasticInOut(a, p));
    }
    ActionBuilder& elasticOut(const cca::ActionArg& a, std::optional<float> p = std::nullopt) { return add(cca::elasticOut(a, p)); }
    ActionBuilder& exponentialIn(const cca::ActionArg& a) { return add(cca::exponentialIn(a)); }
    ActionBuilder& exponentialInOut(const cca::ActionArg& a) { return add(cca::exponentialInOut(a)); }
    ActionBuilder& exponentialOut(const cca::ActionArg& a) { return add(cca::exponentialOut(a)); }
    ActionBuilder& in(const cca::ActionArg& a, std::optional<float> r = std::nullopt) { return add(cca::in(a, r)); }
    ActionBuilder& inOut(const cca::ActionArg& a, std::optional<float> r = std::nullopt) { return add(cca::inOut(a, r)); }
    ActionBuilder& out(const cca::ActionArg& a, std::optional<float> r = std::nullopt) { return add(cca::out(a, r)); }
    ActionBuilder& rateAction(const cca::ActionArg& a, std::optional<float> r = std::nullopt) { return add(cca::rateAction(a, r)); }
    ActionBuilder& sineIn(const cca::ActionArg& a) { return add(cca::sineIn(a)); }
    ActionBuilder& sineInOut(const cca::ActionArg& a) { return add(cca::sineInOut(a)); }
    ActionBuilder& sineOut(const cca::ActionArg& a) { return add(cca::sineOut(a)); }

private:
    struct Level {
        std::vector<ActionPtr> actions;
        std::string cmd;
        cca::ComposeArg arg;
        Level* parent = nullptr;
    };
    std::vector<std::unique_ptr<Level>> levels_;
    Level* current_ = nullptr;
    engine::NodeRef target_;
    ActionPtr built_;
};
