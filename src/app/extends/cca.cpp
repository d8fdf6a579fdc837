/*
 * Builds engine actions in two ways: through plain functions, and through tables that map a
 * command or easing name to a function for callers that have the name as text. buildAction checks
 * its command against the table before it makes a builder. An ActionArg holds either a finished
 * action or a builder, and the functions turn it into an action just before wrapping it. Shortcuts
 * that need an action or a node report a missing one to the error hook and give nullptr, while seq
 * and spawn leave out empty arguments silently.
 */
#include "app/extends/cca.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>

#include "app/core/ErrorHook.h"
#include "app/extends/ActionBuilder.h"

namespace cca {

using namespace engine;

namespace {

// Clamps before the cast, so the byte cannot wrap: 1.7 gives 255, -1 gives 0, and 0.5 gives 127.5,
// rounded to 128.
uint8_t fraction255(float f) { return static_cast<uint8_t>(std::lround(std::clamp(f, 0.0f, 1.0f) * 255)); }
// Keeps the sign, since a tint step can also lower a channel: -0.5 gives -128, as lround rounds
// halves away from zero.
int signed255(float f) { return static_cast<int>(std::lround(std::clamp(f, -1.0f, 1.0f) * 255)); }

// Resolve an argument once and keep the result: with a builder inside, a second resolve() would
// act on whatever level is current by then.
ActionPtr required(const ActionArg& a) {
    ActionPtr act = a.resolve();
    if (!act) errorHook("action required!!!");
    return act;
}

// The shared path of the easing functions and the easing table. An absent param is handed on as
// absent, so no default is chosen here.
ActionPtr eased(const ActionArg& a, EaseKind kind, std::optional<float> param = std::nullopt) {
    ActionPtr act = required(a);
    if (!act) return nullptr;
    return EaseAction::create(act, kind, param);
}

// Keeps the order and drops empty arguments without a report, unlike required(): action, empty,
// action gives two actions.
std::vector<ActionPtr> resolveAll(const std::vector<ActionArg>& in) {
    std::vector<ActionPtr> out;
    out.reserve(in.size());
    for (auto& a : in)
        if (auto act = a.resolve()) out.push_back(std::move(act));
    return out;
}

// The std::less<> comparator lets find() take a string_view without building a std::string first.
struct Tables {
    std::map<std::string, CommandFn, std::less<>> commands;
    std::map<std::string, EaseFn, std::less<>> eases;
};

// The unsigned char cast is needed because toupper is undefined for negative char values.
std::string upper(std::string_view s) {
    std::string u(s);
    for (auto& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

// Anything but a double counts as no number, so the calling command falls back to its own default.
std::optional<float> numberArg(const ComposeArg& arg) {
    if (auto* d = std::get_if<double>(&arg)) return static_cast<float>(*d);
    return std::nullopt;
}

// Clears first because load() runs this again on tables that are already filled.
void fill(Tables& t) {
    t.commands.clear();
    t.eases.clear();
    t.commands["seq"] = [](const std::vector<ActionPtr>& l, const ComposeArg&) -> ActionPtr { return Sequence::create(l); };
    t.commands["spawn"] = [](const std::vector<ActionPtr>& l, const ComposeArg&) -> ActionPtr { return Spawn::create(l); };
    // The other commands get their level's list as one sequence.
    auto single = [&t](const std::string& name, std::function<ActionPtr(const ActionPtr&, const ComposeArg&)> fn) {
        // The stored lambda copies fn and leaves t out: on first use t refers to a local of the
        // initialiser in tables(), which ends before any command runs.
        t.commands[name] = [fn](const std::vector<ActionPtr>& l, const ComposeArg& arg) -> ActionPtr {
            // An empty level becomes nullptr rather than an empty sequence, so that required()
            // reports it in the shortcut called by fn.
            return fn(l.empty() ? nullptr : Sequence::create(l), arg);
        };
    };
    single("repeatForever", [](const ActionPtr& a, const ComposeArg&) { return repeatForever(a); });
    single("loop", [](const ActionPtr& a, const ComposeArg&) { return loop(a); });
    single("rep", [](const ActionPtr& a, const ComposeArg& arg) {
        // The count arrives as a floating-point number and is rounded, so 2.6 repeats 3 times;
        // without a number the count is 1.
        return rep(a, static_cast<int>(std::lround(numberArg(arg).value_or(1))));
    });
    single("reverse", [](const ActionPtr& a, const ComposeArg&) { return reverse(a); });
    single("speed", [](const ActionPtr& a, const ComposeArg& arg) { return speed(a, numberArg(arg).value_or(1)); });
    auto targetedCmd = [](const ActionPtr& a, const ComposeArg& arg) -> ActionPtr {
        // An argument of another type leaves n null, and targeted() then reports the missing node.
        auto* n = std::get_if<Node*>(&arg);
        return targeted(a, n ? *n : nullptr);
    };
    single("targeted", targetedCmd);
    single("to", targetedCmd);

    struct E { const char* name; EaseKind kind; };
    // The spelling matters, as lookups are case-sensitive: backinOut has a small i here, like the
    // function of that name.
    const E eases[] = {
        {"backIn", EaseKind::BackIn}, {"backOut", EaseKind::BackOut}, {"backinOut", EaseKind::BackInOut},
        {"bounce", EaseKind::Bounce}, {"bounceIn", EaseKind::BounceIn}, {"bounceInOut", EaseKind::BounceInOut},
        {"bounceOut", EaseKind::BounceOut}, {"elastic", EaseKind::Elastic}, {"elasticIn", EaseKind::ElasticIn},
        {"elasticInOut", EaseKind::ElasticInOut}, {"elasticOut", EaseKind::ElasticOut},
        {"exponentialIn", EaseKind::ExponentialIn}, {"exponentialInOut", EaseKind::ExponentialInOut},
        {"exponentialOut", EaseKind::ExponentialOut}, {"in", EaseKind::In}, {"inOut", EaseKind::InOut},
        {"out", EaseKind::Out}, {"rateAction", EaseKind::RateAction}, {"sineIn", EaseKind::SineIn},
        {"sineInOut", EaseKind::SineInOut}, {"sineOut", EaseKind::SineOut},
    };
    for (const auto& e : eases) {
        // A copy for the lambda to capture, since the eases array is gone once fill() returns.
        EaseKind kind = e.kind;
        EaseFn fn = [kind](const ActionArg& a, std::optional<float> p) { return eased(a, kind, p); };
        // Easings are stored in upper case only, commands in both spellings. So findEase knows
        // SINEOUT, while findCommand knows sineOut and SINEOUT but not Sineout.
        t.eases[upper(e.name)] = fn;
        // Used as a command, an easing wraps the level's actions as one sequence and takes its
        // parameter from the numeric argument. An empty level gives an empty ActionArg, which
        // eased() reports.
        CommandFn cmd = [fn](const std::vector<ActionPtr>& l, const ComposeArg& arg) {
            return fn(l.empty() ? ActionArg{} : ActionArg{Sequence::create(l)}, numberArg(arg));
        };
        t.commands[e.name] = cmd;
        t.commands[upper(e.name)] = cmd;
    }
}

Tables& tables() {
    // Filled on first use, so lookups work even if load() was never called, including during
    // static initialisation of other files.
    static Tables t = [] {
        Tables x;
        fill(x);
        return x;
    }();
    return t;
}

}  // namespace

ActionPtr ActionArg::resolve() const {
    // The builder is asked now, not when the argument was made, so actions appended in between are
    // included.
    if (builder_) return builder_->action();
    return action_;
}

// Pointers obtained earlier from findEase or findCommand dangle after this call, because clear()
// destroys the map entries. Fetch them again afterwards.
void load() { fill(tables()); }

// Converts nothing itself: the caller must pass the name in upper case, or gets nullptr.
const EaseFn* findEase(std::string_view upperName) {
    auto& m = tables().eases;
    auto it = m.find(upperName);
    return it == m.end() ? nullptr : &it->second;
}

const CommandFn* findCommand(std::string_view name) {
    auto& m = tables().commands;
    auto it = m.find(name);
    return it == m.end() ? nullptr : &it->second;
}

// Such a builder has no target, so its run() needs a node passed in.
ActionBuilderPtr builder(std::string_view cmd, ComposeArg arg) { return buildAction(nullptr, cmd, std::move(arg)); }

ActionBuilderPtr buildAction(Node* target, std::string_view cmd, ComposeArg arg) {
    if (cmd.empty()) cmd = "seq";
    // An unknown command yields nullptr, so a chain written straight onto the result needs a
    // registered name.
    if (!findCommand(cmd)) {
        errorHook("cmd '" + std::string(cmd) + "' not found");
        return nullptr;
    }
    return std::make_shared<ActionBuilder>(std::string(cmd), std::move(arg), target);
}

// --- instant ---
ActionPtr show() { return Show::create(); }
ActionPtr hide() { return Hide::create(); }
ActionPtr toggle() { return ToggleVisibility::create(); }
ActionPtr removeSelf() { return RemoveSelf::create(); }
ActionPtr flipX(bool f) { return FlipX::create(f); }
ActionPtr flipY(bool f) { return FlipY::create(f); }
ActionPtr place(float x, float y) { return Place::create({x, y}); }
ActionPtr place(Vec2 p) { return Place::create(p); }
ActionPtr callFunc(std::function<void()> fn) { return CallFunc::create(std::move(fn)); }
ActionPtr cb(std::function<void()> fn) { return CallFunc::create(std::move(fn)); }
ActionPtr callFuncN(std::function<void(Node*)> fn) { return CallFuncN::create(std::move(fn)); }

// --- timed ---
ActionPtr rotateTo(double d, float a) { return RotateTo::create(d, a); }
ActionPtr rotateTo(double d, float ax, float ay) { return RotateTo::create(d, ax, ay); }
ActionPtr rotateBy(double d, float a) { return RotateBy::create(d, a); }
ActionPtr rotateBy(double d, float ax, float ay) { return RotateBy::create(d, ax, ay); }
ActionPtr moveTo(double d, float x, float y) { return MoveTo::create(d, {x, y}); }
ActionPtr moveTo(double d, Vec2 p) { return MoveTo::create(d, p); }
ActionPtr moveBy(double d, float x, float y) { return MoveBy::create(d, {x, y}); }
ActionPtr moveBy(double d, Vec2 p) { return MoveBy::create(d, p); }
ActionPtr skewTo(double d, float x, float y) { return SkewTo::create(d, x, y); }
ActionPtr skewBy(double d, float x, float y) { return SkewBy::create(d, x, y); }
ActionPtr skewTo(double d, Vec2 p) { return SkewTo::create(d, p.x, p.y); }
ActionPtr skewBy(double d, Vec2 p) { return SkewBy::create(d, p.x, p.y); }
ActionPtr jumpTo(double d, float x, float y, float h, int n) { return JumpTo::create(d, {x, y}, h, n); }
ActionPtr jumpTo(double d, Vec2 p, float h, int n) { return JumpTo::create(d, p, h, n); }
ActionPtr jumpBy(double d, float x, float y, float h, int n) { return JumpBy::create(d, {x, y}, h, n); }
ActionPtr jumpBy(double d, Vec2 p, float h, int n) { return JumpBy::create(d, p, h, n); }
ActionPtr bezierTo(double d, Vec2 c1, Vec2 c2, Vec2 e) { return BezierTo::create(d, {c1, c2, e}); }
ActionPtr bezierBy(double d, Vec2 c1, Vec2 c2, Vec2 e) { return BezierBy::create(d, {c1, c2, e}); }
ActionPtr splineTo(double d, std::vector<Vec2> p, float t) { return CardinalSplineTo::create(d, std::move(p), t); }
ActionPtr splineBy(double d, std::vector<Vec2> p, float t) { return CardinalSplineBy::create(d, std::move(p), t); }
ActionPtr romTo(double d, std::vector<Vec2> p) { return CatmullRomTo(d, std::move(p)); }
ActionPtr romBy(double d, std::vector<Vec2> p) { return CatmullRomBy(d, std::move(p)); }
ActionPtr scaleTo(double d, float s) { return ScaleTo::create(d, s); }
ActionPtr scaleTo(double d, float sx, float sy) { return ScaleTo::create(d, sx, sy); }
ActionPtr scaleBy(double d, float s) { return ScaleBy::create(d, s); }
ActionPtr scaleBy(double d, float sx, float sy) { return ScaleBy::create(d, sx, sy); }
ActionPtr blink(double d, int n) { return Blink::create(d, n); }
// The opacity is a fraction, not a byte: 0.25 gives 63.75, rounded to 64.
ActionPtr fadeTo(double d, float f) { return FadeTo::create(d, fraction255(f)); }
ActionPtr fadeIn(double d) { return FadeIn::create(d); }
ActionPtr fadeOut(double d) { return FadeOut::create(d); }
// Channels are fractions too: (1, 0.5, 0) gives (255, 128, 0), and a byte value such as 200 would
// clamp to full.
ActionPtr tintTo(double d, float r, float g, float b) {
    return TintTo::create(d, {fraction255(r), fraction255(g), fraction255(b)});
}
// Takes signed steps from -1 to 1: (-0.2, 0, 0.2) gives (-51, 0, 51).
ActionPtr tintBy(double d, float r, float g, float b) {
    return TintBy::create(d, signed255(r), signed255(g), signed255(b));
}
ActionPtr delay(double d) { return DelayTime::create(d); }
// Checks for itself, as an animation is not an ActionArg and cannot go through required().
ActionPtr animate(const AnimationPtr& a) {
    if (!a) {
        errorHook("action required!!!");
        return nullptr;
    }
    return Animate::create(a);
}
ActionPtr ani(const AnimationPtr& a) { return animate(a); }
// The value is passed on unscaled and unclamped, unlike the fractions of fadeTo and tintTo.
ActionPtr progressTo(double d, float p) { return ProgressTo::create(d, p); }
ActionPtr progressFromTo(double d, float f, float t) { return ProgressFromTo::create(d, f, t); }

// --- compose ---
ActionPtr seq(const std::vector<ActionArg>& l) { return Sequence::create(resolveAll(l)); }
ActionPtr spawn(const std::vector<ActionArg>& l) { return Spawn::create(resolveAll(l)); }
ActionPtr repeatForever(const ActionArg& a) {
    auto act = required(a);
    return act ? RepeatForever::create(act) : nullptr;
}
ActionPtr loop(const ActionArg& a) { return repeatForever(a); }
ActionPtr rep(const ActionArg& a, int times) {
    auto act = required(a);
    return act ? Repeat::create(act, times) : nullptr;
}
ActionPtr reverse(const ActionArg& a) {
    auto act = required(a);
    return act ? ReverseTime::create(act) : nullptr;
}
ActionPtr speed(const ActionArg& a, float f) {
    auto act = required(a);
    return act ? Speed::create(act, f) : nullptr;
}
// The action is resolved before the node is checked, so a call that fails for want of a node has
// still taken the action out of a builder argument.
ActionPtr targeted(const ActionArg& a, Node* n) {
    auto act = required(a);
    if (!act) return nullptr;
    if (!n) {
        errorHook("targeted: node required");
        return nullptr;
    }
    return TargetedAction::create(n, act);
}
ActionPtr to(const ActionArg& a, Node* n) { return targeted(a, n); }
ActionPtr follow(Node* n, Rect r) {
    if (!n) {
        errorHook("follow: node required");
        return nullptr;
    }
    return Follow::create(n, r);
}

// --- easings ---
ActionPtr backIn(const ActionArg& a) { return eased(a, EaseKind::BackIn); }
ActionPtr backOut(const ActionArg& a) { return eased(a, EaseKind::BackOut); }
ActionPtr backinOut(const ActionArg& a) { return eased(a, EaseKind::BackInOut); }
ActionPtr bounce(const ActionArg& a) { return eased(a, EaseKind::Bounce); }
ActionPtr bounceIn(const ActionArg& a) { return eased(a, EaseKind::BounceIn); }
ActionPtr bounceInOut(const ActionArg& a) { return eased(a, EaseKind::BounceInOut); }
ActionPtr bounceOut(const ActionArg& a) { return eased(a, EaseKind::BounceOut); }
ActionPtr elastic(const ActionArg& a, std::optional<float> p) { return eased(a, EaseKind::Elastic, p); }
ActionPtr elasticIn(const ActionArg& a, std::optional<float> p) { return eased(a, EaseKind::ElasticIn, p); }
ActionPtr elasticInOut(const ActionArg& a, std::optional<float> p) { return eased(a, EaseKind::ElasticInOut, p); }
ActionPtr elasticOut(const ActionArg& a, std::optional<float> p) { return eased(a, EaseKind::ElasticOut, p); }
ActionPtr exponentialIn(const ActionArg& a) { return eased(a, EaseKind::ExponentialIn); }
ActionPtr exponentialInOut(const ActionArg& a) { return eased(a, EaseKind::ExponentialInOut); }
ActionPtr exponentialOut(const ActionArg& a) { return eased(a, EaseKind::ExponentialOut); }
ActionPtr in(const ActionArg& a, std::optional<float> r) { return eased(a, EaseKind::In, r); }
ActionPtr inOut(const ActionArg& a, std::optional<float> r) { return eased(a, EaseKind::InOut, r); }
ActionPtr out(const ActionArg& a, std::optional<float> r) { return eased(a, EaseKind::Out, r); }
ActionPtr rateAction(const ActionArg& a, std::optional<float> r) { return eased(a, EaseKind::RateAction, r); }
ActionPtr sineIn(const ActionArg& a) { return eased(a, EaseKind::SineIn); }
ActionPtr sineInOut(const ActionArg& a) { return eased(a, EaseKind::SineInOut); }
// A new easing needs both a function here for direct calls and a row in fill() to be found by
// name.
ActionPtr sineOut(const ActionArg& a) { return eased(a, EaseKind::SineOut); }

}  // namespace cca
