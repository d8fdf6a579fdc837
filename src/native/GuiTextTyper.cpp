/*
 * Types a text out by elapsed time: create() lays out the whole text to fix the node's size, then
 * blanks the label and schedules advance(). Each advance() turns the time so far into a character
 * count, and showPrefix() cuts the stored text to it, until all characters show.
 */
#include "native/GuiTextTyper.h"

#include <algorithm>
#include <cmath>

#include "engine/Director.h"
#include "engine/display/Label.h"
#include "engine/display/Utf8.h"

namespace native {

namespace {
size_t countChars(std::string_view s) {
    size_t n = 0;
    for (size_t pos = 0; pos < s.size(); ++n) engine::utf8::next(s, pos);
    return n;
}
// Steps with the same decoder as countChars, so a cut never splits a multi-byte character and both
// agree on the count.
std::string prefix(std::string_view s, size_t chars) {
    size_t pos = 0;
    for (size_t i = 0; i < chars && pos < s.size(); ++i) engine::utf8::next(s, pos);
    return std::string(s.substr(0, pos));
}
}  // namespace

std::shared_ptr<GuiTextTyper> GuiTextTyper::create(const std::string& text, float width, float fontSize,
                                                   engine::Color3B color, double durationMs) {
    std::shared_ptr<GuiTextTyper> t(new GuiTextTyper());
    t->text_ = text;
    t->totalChars_ = countChars(text);
    t->durationMs_ = std::max(0.0, durationMs);
    // The full text fixes the box; the shown prefix is laid out in the same width.
    t->label_ = engine::Label::createWithSystemFont(text, "", fontSize);
    t->label_->setMaxLineWidth(width);
    t->label_->setTextColor(engine::Color4B(color.r, color.g, color.b, 255));
    t->label_->setAnchorPoint({0, 0});
    // Must be read before showPrefix() shortens the label, or the box would shrink with it.
    t->setContentSize(t->label_->getContentSize());
    t->addChild(t->label_);
    t->showPrefix(t->durationMs_ <= 0 ? t->totalChars_ : 0);
    // The callback holds a weak reference, so the schedule alone doesn't keep the node alive.
    engine::NodeRef self(t.get());
    engine::director().scheduler().scheduleRepeat(
        [self](double dt) {
            if (auto n = std::static_pointer_cast<GuiTextTyper>(self.lock())) n->advance(dt);
        },
        0, t.get());
    return t;
}

const std::string& GuiTextTyper::shown() const { return label_->getString(); }

void GuiTextTyper::showPrefix(size_t chars) {
    // A late frame can overshoot: 10 characters over 1000 ms give 12 at 1200 ms, cut here to 10,
    // which makes finished() true.
    shownChars_ = std::min(chars, totalChars_);
    label_->setString(prefix(text_, shownChars_));
}

void GuiTextTyper::advance(double dt) {
    if (finished()) return;
    elapsedMs_ += dt * 1000;
    const double per = durationMs_ / double(std::max<size_t>(totalChars_, 1));
    // The small addend keeps a summed time just under a boundary, such as 2.9999999999 characters,
    // from showing one too few.
    const size_t chars = durationMs_ <= 0 ? totalChars_ : size_t(std::floor(elapsedMs_ / per + 1e-9));
    if (chars != shownChars_) showPrefix(chars);
}

}  // namespace native
