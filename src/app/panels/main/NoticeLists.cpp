/*
 * Turns queued texts into short-lived rows on the main screen, by three different rules for when
 * the next text may appear. add() puts a text in the waiting queue and calls the list's step
 * method, showNext() or rollNext(), which either returns because there is no room yet or takes the
 * front text, builds a node and starts its timed actions. Those actions end in callbacks that
 * remove the row or call the step again, so a queue empties without further calls from outside.
 * The parent widget owns the row nodes; the lists keep only weak references to them. A list must
 * itself be held by a shared_ptr before its first add(), because the step calls
 * shared_from_this().
 */
#include "app/panels/main/NoticeLists.h"

#include <algorithm>

#include "app/services/Provided.h"
#include "app/services/TextMetrics.h"
#include "app/ui/UIRichText.h"
#include "engine/Actions.h"

using namespace engine;
using namespace engine::ui;

namespace notices {

namespace {

// Banner::texts() finds its nodes by this name, so makeText() must go on setting it.
constexpr const char* kTextName = "txt_notice";
// Tolerance in px for the banner's position tests: a MoveBy can end a rounding error away from its
// exact target, and without the slack a callback at that point could decide that the text has not
// arrived yet.
constexpr float kEps = 0.01f;

// Runs fn when the list still lives.
template <class T>
std::function<void()> whileAlive(const std::shared_ptr<T>& self, std::function<void(T&)> fn) {
    // The callback holds the list weakly. A row's action can outlive its list, for example after a
    // panel has reset its pointer, and then the callback does nothing.
    std::weak_ptr<T> weak = self;
    return [weak, fn = std::move(fn)] {
        if (auto s = weak.lock()) fn(*s);
    };
}

}  // namespace

Size measure(const std::string& markup, float fontSize) {
    if (auto* metrics = services::live<services::TextMetrics>()) return metrics->measure(markup, fontSize);
    // The fallback builds a throwaway block with the same width and outline colour as makeText(),
    // so that the measured text does not wrap where the shown one would not.
    auto block = UIRichText::create({{"width", 2000}, {"fontSize", fontSize}, {"outline", "#20130B"}, {"outlineSize", 1}});
    block->setString(markup);
    return {block->getRealWidth(), block->getRealHeight()};
}

bool isStarred(const std::string& text) {
    static const std::string star = "★";
    // Two stars are required in length, so a lone "★" does not count as both the first and the
    // last character.
    return text.size() >= 2 * star.size() && text.compare(0, star.size(), star) == 0 &&
           text.compare(text.size() - star.size(), star.size(), star) == 0;
}

RisingStyle lowerMiddleStyle() { return {1, 40, true, 1.4, 3.4, 0.1, 18, 2, true}; }
RisingStyle lowerLeftStyle() { return {4, 30, false, 1.4, 1.4, 0.25, 17, 1, false}; }

// A starred text ignores fontSize and is drawn at 20 in yellow with a green outline. Callers that
// measure a starred text must therefore measure it at 20 too, as RisingList::showNext() does.
NodePtr makeText(const std::string& text, float fontSize, bool starred, int starredOutline) {
    platform::Json p = {{"width", 2000},
                        {"fontSize", starred ? 20.0f : fontSize},
                        {"fontColor", starred ? "#FFFF00" : "#FFFFFF"},
                        {"outline", starred ? "#007800" : "#20130B"},
                        {"outlineSize", starred ? starredOutline : 1},
                        {"ignoreSize", true}};
    auto t = UIRichText::create(p);
    t->setName(kTextName);
    t->setString(text);
    return t;
}

// ---- rising lists ----

RisingList::RisingList(Widget* area, WidgetPtr model, RisingStyle style)
    : area_(area ? std::static_pointer_cast<Widget>(area->shared_from_this()) : nullptr), model_(std::move(model)), style_(style) {}

std::vector<Widget*> RisingList::rows() const {
    std::vector<Widget*> out;
    for (const auto& r : rows_)
        if (auto n = r.node.lock()) out.push_back(static_cast<Widget*>(n.get()));
    return out;
}

// Counts equal texts among both the waiting ones and the rows on screen, a fading row included,
// and returns false when the limit is reached. With limit 1 a text is refused while its twin waits
// or shows; with limit 4 the fifth equal one is refused.
bool RisingList::add(const std::string& text) {
    int equal = 0;
    for (const auto& w : waiting_)
        if (equal < style_.equalLimit && w == text) ++equal;
    for (const auto& r : rows_)
        if (equal < style_.equalLimit && r.text == text) ++equal;
    if (equal >= style_.equalLimit) return false;
    waiting_.push_back(text);
    showNext();
    return true;
}

// Returns null when there is no model to clone. The row is as wide as its text, plus 30 px when
// centred, and is anchored at its bottom middle, so showNext() can place it by the area's centre
// line.
WidgetPtr RisingList::makeRow(const std::string& text, Size textSize) const {
    const bool starred = isStarred(text);
    WidgetPtr row = model_ ? model_->clone() : WidgetPtr();
    if (!row) return row;
    row->setVisible(true);
    // Without cascading, the FadeOut on the row would leave the label inside it fully opaque.
    row->setCascadeOpacityEnabled(true);
    const float h = model_->getContentSize().height;
    auto label = makeText(text, style_.fontSize, starred, style_.starredOutline);
    if (style_.centreRow) {
        // Example for a plain text 20 high in a row 30 high: the label's top is at 15 + 10 + 3 =
        // 28, and at 32 when starred. In the other style the top is at 4 + 20 = 24, so the text's
        // lower edge stays 4 px above the row's bottom.
        row->setContentSize({textSize.width + 30, h});
        // The block's lines stand down from its top edge.
        label->setPosition({15, h / 2 + textSize.height / 2 + (starred ? 7.0f : 3.0f)});
    } else {
        row->setContentSize({textSize.width, h});
        label->setPosition({0, 4 + textSize.height});
    }
    label->setAnchorPoint({0, 1});
    row->addChild(label);
    row->setAnchorPoint({0.5f, 0});
    return row;
}

// Starts at most one row per call. It waits while three rows are listed or one is still rising;
// the end of a rise and the removal of a row both call it again. With nothing waiting and no rows
// left it empties and hides the area.
void RisingList::showNext() {
    auto area = area_.lock();
    if (!area) return;
    if (waiting_.empty()) {
        if (rows_.empty()) {
            area->removeAllChildren();
            area->setVisible(false);
        }
        return;
    }
    if (rows_.size() >= static_cast<size_t>(kMaxRows)) return;
    // A new row enters at y 0, so the previous one has to finish its rise first, or the two would
    // overlap.
    for (const auto& r : rows_)
        if (r.rising) return;
    const std::string text = waiting_.front();
    waiting_.pop_front();
    const bool starred = isStarred(text);
    const Size size = measure(text, starred ? 20.0f : style_.fontSize);
    WidgetPtr row = makeRow(text, size);
    if (!row) return;
    const float R = style_.rise;
    const float D = style_.olderByModel ? model_->getContentSize().height + 2 : size.height;
    // Older rows move up by D so that they stop together with the new one.
    for (const auto& r : rows_) {
        // The shift runs at the new row's speed, R / kRiseTime, after a pause that makes both end
        // together. With R = 40 and D = 28 the pause is 0.066 s and the move 0.154 s, 0.22 s in
        // all. When D exceeds R the pause is 0 and the shift ends later than the rise.
        auto n = r.node.lock();
        if (!n) continue;
        const double wait = std::max(0.0, (R - D) / R * kRiseTime);
        n->runAction(Sequence::create({DelayTime::create(wait), MoveBy::create(D / R * kRiseTime, {0, D})}));
    }
    row->setPosition({area->getContentSize().width / 2, 0});
    area->addChild(row);
    area->setVisible(true);
    rows_.push_back({text, row, true});
    Node* raw = row.get();
    auto self = shared_from_this();
    // The rise and the stay-and-fade run as two parallel sequences on the row. The raw pointer is
    // used to recognise the row, and it is valid in the callback because the action runs on that
    // very node.
    row->runAction(Sequence::create({MoveBy::create(kRiseTime, {0, R}), CallFunc::create(whileAlive<RisingList>(self, [raw](RisingList& l) {
                                         for (auto& r : l.rows_)
                                             if (r.node.lock().get() == raw) r.rising = false;
                                         l.showNext();
                                     }))}));
    // The stay counts from the end of the rise: a plain lower-middle text starts to fade after
    // 0.22 + 1.4 = 1.62 s and is removed 0.1 s later.
    const double stay = starred ? style_.starredStay : style_.stay;
    row->runAction(Sequence::create({DelayTime::create(kRiseTime + stay), FadeOut::create(style_.fade),
                                     CallFunc::create(whileAlive<RisingList>(self, [raw](RisingList& l) {
                                         l.removeRow(raw);
                                         l.showNext();
                                     }))}));
}

// Also drops entries whose node has already gone, so they do not use up one of the three places.
void RisingList::removeRow(Node* node) {
    rows_.erase(std::remove_if(rows_.begin(), rows_.end(), [node](const Row& r) { return r.node.lock().get() == node || !r.node; }),
                rows_.end());
    if (node) {
        // This runs inside the node's own action, and the area may hold the last reference. The
        // extra one keeps the node alive until the removal is done.
        NodePtr keep = node->self();
        node->removeFromParent();
    }
}

// ---- top list ----

TopList::TopList(Widget* area, WidgetPtr model)
    : area_(area ? std::static_pointer_cast<Widget>(area->shared_from_this()) : nullptr), model_(std::move(model)) {}

std::vector<Widget*> TopList::rows() const {
    std::vector<Widget*> out;
    for (const auto& r : rows_)
        if (auto n = r.lock()) out.push_back(static_cast<Widget*>(n.get()));
    return out;
}

void TopList::add(const std::string& text) {
    waiting_.push_back(text);
    showNext();
}

// Unlike the rising list this one never makes a text wait for a place: when three rows stand, the
// oldest is removed at once, whatever is left of its stay.
void TopList::showNext() {
    auto area = area_.lock();
    if (!area || !model_) return;
    // Dead references go first, so the row count is true and the front entry taken below still has
    // a node.
    rows_.erase(std::remove_if(rows_.begin(), rows_.end(), [](const NodeRef& r) { return !r; }), rows_.end());
    if (waiting_.empty()) {
        if (rows_.empty()) {
            area->removeAllChildren();
            area->setVisible(false);
        }
        return;
    }
    if (rows_.size() >= static_cast<size_t>(kMaxRows)) removeRow(rows_.front().lock().get());
    const std::string text = waiting_.front();
    waiting_.pop_front();
    const Size size = measure(text, kFontSize);
    WidgetPtr row = model_->clone();
    row->setVisible(true);
    row->setCascadeOpacityEnabled(true);
    row->setContentSize({size.width, model_->getContentSize().height});
    row->setAnchorPoint({0.5f, 0});
    auto label = makeText(text, kFontSize, false, 1);
    label->setAnchorPoint({0, 1});
    label->setPosition({0, 4 + size.height});
    row->addChild(label);
    area->addChild(row);
    area->setVisible(true);
    rows_.push_back(row);
    // Newest at 0, the one before at 26, the oldest at 52.
    const float cx = area->getContentSize().width / 2;
    for (size_t i = 0; i < rows_.size(); ++i)
        if (auto n = rows_[i].lock()) n->setPosition({cx, kSlotGap * static_cast<float>(rows_.size() - 1 - i)});
    Node* raw = row.get();
    row->runAction(Sequence::create({DelayTime::create(kStay), FadeOut::create(kFade),
                                     CallFunc::create(whileAlive<TopList>(shared_from_this(), [raw](TopList& l) {
                                         l.removeRow(raw);
                                         l.showNext();
                                     }))}));
}

void TopList::removeRow(Node* node) {
    rows_.erase(std::remove_if(rows_.begin(), rows_.end(), [node](const NodeRef& r) { return !r || r.lock().get() == node; }),
                rows_.end());
    if (node) {
        NodePtr keep = node->self();
        // A row pushed out early still has its stay and fade running; stopping them keeps the end
        // callback from firing for a row that has left the list.
        node->stopAllActions();
        node->removeFromParent();
    }
}

// ---- banner ----

Banner::Banner(Widget* box) : box_(box ? std::static_pointer_cast<Widget>(box->shared_from_this()) : nullptr) {}

std::vector<Node*> Banner::texts() const {
    std::vector<Node*> out;
    if (auto box = box_.lock())
        for (const auto& c : box->getChildren())
            if (c->getName() == kTextName) out.push_back(c.get());
    return out;
}

void Banner::add(const std::string& text) {
    waiting_.push_back(text);
    rollNext();
}

// Called on add(), when a text's right end reaches the middle, and when a text has left the box.
// The position tests decide what each call may do, so calls at other moments do no harm to the
// order.
void Banner::rollNext() {
    auto box = box_.lock();
    if (!box) return;
    const float W = box->getContentSize().width;
    auto cur = current_.lock();
    if (waiting_.empty()) {
        // The box is hidden only when the latest text has left it. If an older text leaves while a
        // newer one still scrolls, current_ is the newer one and the box stays visible.
        if (!cur || cur->getPosition().x <= -currentWidth_ + kEps) {
            current_.reset();
            box->setVisible(false);
        }
        return;
    }
    if (cur && cur->getPosition().x > W / 2 - currentWidth_ + kEps) return;
    const std::string text = waiting_.front();
    waiting_.pop_front();
    const Size size = measure(text, kFontSize);
    auto label = makeText(text, kFontSize, false, 1);
    label->setContentSize(size);
    // The block's lines stand down from its top edge: its lower-left corner sits at (W, 5.5).
    label->setAnchorPoint({0, 0});
    label->setPosition({W, kBaseY});
    box->addChild(label);
    box->setVisible(true);
    current_ = label;
    currentWidth_ = size.width;
    // The first leg takes the text from x = W to W/2 - width, where its right end is at the
    // middle. For W = 600 and a text 200 wide that is 500 px in about 8.3 s; the second leg of 300
    // px takes 5 s and ends at x = -200, just out of the box.
    const float first = W / 2 + size.width;
    Node* raw = label.get();
    auto self = shared_from_this();
    label->runAction(Sequence::create({MoveBy::create(first / kSpeed, {-first, 0}),
                                       CallFunc::create(whileAlive<Banner>(self, [](Banner& b) { b.rollNext(); })),
                                       MoveBy::create((W / 2) / kSpeed, {-W / 2, 0}),
                                       CallFunc::create(whileAlive<Banner>(self, [raw](Banner& b) {
                                           NodePtr keep = raw->self();
                                           raw->removeFromParent();
                                           b.rollNext();
                                       }))}));
}

}  // namespace notices
