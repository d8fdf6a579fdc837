/*
 * Draws two percentage widgets: a bar that reveals part of its picture, and a slider whose
 * percentage follows a finger. Both clamp the percentage to 0 to 100 and turn it into a width only
 * when drawing, so a resize needs no further update. The slider's touch callbacks pass through
 * follow(), which changes the value, and emit(), which tells the listener.
 */
#include "engine/ui/LoadingBar.h"

#include <algorithm>

namespace engine::ui {

std::shared_ptr<LoadingBar> LoadingBar::create() { return std::make_shared<LoadingBar>(); }

// A bar made this way starts at the given percentage, 0 by default, whereas the plain create()
// leaves it at the full 100.
std::shared_ptr<LoadingBar> LoadingBar::create(const std::string& name, float percent) {
    auto b = create();
    b->loadTexture(name);
    b->setPercent(percent);
    return b;
}

void LoadingBar::loadTexture(const std::string& name, TextureResType type) {
    if (name.empty()) picture_.clear();
    else picture_.load(name, type);
    // The widget's content size comes from the picture, so this has to follow the load or clear.
    adaptSizeToContent();
}

void LoadingBar::loadTextureAny(const std::string& name) {
    if (name.empty()) picture_.clear();
    else picture_.loadAny(name);
    adaptSizeToContent();
}

void LoadingBar::setPercent(float percent) { percent_ = std::clamp(percent, 0.0f, 100.0f); }

// With a width of 200 and 25 percent, w is 50: LEFT covers x from 0 to 50, the other direction x
// from 150 to 200.
Rect LoadingBar::filledRect() const {
    const Size& s = getContentSize();
    float w = s.width * percent_ / 100;
    if (direction_ == Direction::LEFT) return Rect(0, 0, w, s.height);
    return Rect(s.width - w, 0, w, s.height);
}

void LoadingBar::draw(Renderer& r, const AffineTransform& world) {
    Rect f = filledRect();
    if (f.size.width <= 0) return;
    r.pushClip(world, f);
    // The picture is drawn over the full widget and cut by the clip, so progress uncovers it
    // instead of squeezing it.
    picture_.draw(r, world, Rect(0, 0, getContentSize().width, getContentSize().height),
                  lookStyle(*this, currentLook() == Look::DISABLED));
    r.popClip();
}

WidgetPtr LoadingBar::makeEmptyCopy() const { return LoadingBar::create(); }

void LoadingBar::copyKindState(const Widget& from) {
    const auto& o = static_cast<const LoadingBar&>(from);
    picture_ = o.picture_;
    direction_ = o.direction_;
    percent_ = o.percent_;
}

Slider::Slider() { setTouchEnabled(true); }

std::shared_ptr<Slider> Slider::create() { return std::make_shared<Slider>(); }

void Slider::loadBarTexture(const std::string& name, TextureResType type) {
    if (name.empty()) bar_.clear();
    else bar_.load(name, type);
    adaptSizeToContent();
}

// Leaves the widget size alone, since contentAdaptSize() looks at the bar picture only.
void Slider::loadProgressBarTexture(const std::string& name, TextureResType type) {
    if (name.empty()) progress_.clear();
    else progress_.load(name, type);
}

// An empty name clears that picture, so passing just the normal one also drops earlier pressed and
// disabled pictures.
void Slider::loadBallTextures(const std::string& normal, const std::string& pressed,
                                  const std::string& disabled, TextureResType type) {
    auto load = [type](Picture& p, const std::string& n) {
        if (n.empty()) p.clear();
        else p.load(n, type);
    };
    load(ball_, normal);
    load(ballPressed_, pressed);
    load(ballDisabled_, disabled);
}

void Slider::setPercent(float percent) { percent_ = std::clamp(percent, 0.0f, 100.0f); }

void Slider::emit(EventType t) {
    if (listener_) {
        // Calling a copy lets the listener replace or clear listener_ while it is running.
        auto keep = listener_;
        keep(this, t);
    }
}

// Maps the touch to a share of the width: on a bar 200 wide, local x 50 gives 25 and x 260 is cut
// from 130 to 100. The listener hears only real changes, and a bar without width is left alone to
// avoid dividing by zero.
void Slider::follow(Vec2 world) {
    float w = getContentSize().width;
    if (w <= 0) return;
    float p = std::clamp(convertToNodeSpace(world).x / w * 100, 0.0f, 100.0f);
    if (p == percent_) return;
    percent_ = p;
    emit(EventType::PERCENT_CHANGED);
}

void Slider::onPressed(Vec2 world) {
    // BALL_DOWN goes out before the value moves, so the listener can still read the old
    // percentage.
    emit(EventType::BALL_DOWN);
    follow(world);
}

// The ball follows the finger also outside the bar, so a drag is not lost at the edges.
void Slider::onDragged(Vec2 world) {
    if (!touchTakenOver()) follow(world);
}

void Slider::onReleased(Vec2, bool inside) { emit(inside ? EventType::BALL_UP : EventType::BALL_CANCELED); }

void Slider::draw(Renderer& r, const AffineTransform& world) {
    const Size& s = getContentSize();
    Look look = currentLook();
    bool disabled = look == Look::DISABLED;
    DrawStyle st = lookStyle(*this, disabled, look == Look::DIMMED ? 0.6f : 1.0f);
    bar_.draw(r, world, Rect(0, 0, s.width, s.height), st);
    float x = s.width * percent_ / 100;
    if (x > 0 && !progress_.empty()) {
        r.pushClip(world, Rect(0, 0, x, s.height));
        progress_.draw(r, world, Rect(0, 0, s.width, s.height), st);
        r.popClip();
    }
    const Picture* ball = &ball_;
    // A state without its own picture falls back to the normal ball.
    if (disabled && !ballDisabled_.empty()) ball = &ballDisabled_;
    else if (look == Look::PRESSED && !ballPressed_.empty()) ball = &ballPressed_;
    Size bs = ball->naturalSize();
    // The ball keeps its natural size and is centred on the end of the progress, so at 0 and 100
    // half of it reaches past the bar.
    ball->draw(r, world, Rect(x - bs.width / 2, (s.height - bs.height) / 2, bs.width, bs.height), st);
}

WidgetPtr Slider::makeEmptyCopy() const { return Slider::create(); }

// The listener is not copied, so a clone needs its own.
void Slider::copyKindState(const Widget& from) {
    const auto& o = static_cast<const Slider&>(from);
    bar_ = o.bar_;
    progress_ = o.progress_;
    ball_ = o.ball_;
    ballPressed_ = o.ballPressed_;
    ballDisabled_ = o.ballDisabled_;
    percent_ = o.percent_;
}

}  // namespace engine::ui
