/*
 * Keeps cells just for the lines in view and moves them between lines as the list scrolls. Callers
 * give the widget its content size, then call setModel, which derives the cell size from it, then
 * reloadData, which turns an item count into lines and refills from the start. From there on the
 * scroll listener drives the work: layoutLines compares the scroll position with live_, hands
 * lines that left to recycled_, and has updateCellAtIndex and fillLine place and fill the missing
 * ones, while updateBar resizes the bar. Lines count from 0, but items and clone tags count from
 * 1.
 */
#include "app/ui/UITableView.h"

#include <algorithm>
#include <cmath>

#include "engine/Actions.h"

using namespace engine;
using namespace engine::ui;

namespace {
constexpr float kBarWidth = 13;
constexpr float kBarBgWidth = 14;
}  // namespace

// Both bar images must exist before setSliderVisible, which uses them unchecked. The reload at the
// end lays out no lines, since there is no model until setModel.
std::shared_ptr<UITableView> UITableView::create(const Options& o) {
    auto t = std::make_shared<UITableView>();
    t->direction_ = o.direction == 0 ? 0 : 1;
    t->render_ = o.updateCellFunc;
    t->listlen_ = std::max(0, o.listlen);
    t->celllen_ = std::max(1, o.celllen);
    t->listspace_ = o.listspace;
    t->cellspace_ = o.cellspace;
    // listlen counts lines here, while reloadData takes a count of items: 3 lines of 4 clones
    // start as 12 items.
    t->totalLength_ = t->listlen_ * t->celllen_;
    t->barVisible_ = o.slider;

    t->table_ = ScrollView::create();
    t->table_->setDirection(t->vertical() ? ScrollView::Direction::VERTICAL : ScrollView::Direction::HORIZONTAL);
    t->table_->setScrollBarEnabled(false);
    t->table_->setClippingEnabled(true);
    t->table_->setContentSize(t->viewSize_);
    t->addChild(t->table_);
    // The listener is stored in table_, which this widget owns, so a shared pointer in it would
    // form a cycle and neither would be freed.
    std::weak_ptr<UITableView> weak = t;
    t->table_->addEventListener([weak](ScrollView*, ScrollView::EventType) {
        if (auto self = weak.lock()) {
            self->layoutLines();
            self->updateBar();
        }
    });

    t->barBg_ = ImageView::create("img_slider_bg");
    t->barBg_->setScale9Enabled(true);
    t->barBg_->setCapInsets(Rect{{6, 6}, {2, 59}});
    t->barBg_->setAnchorPoint({0, 0});
    t->bar_ = ImageView::create(o.sliderImg.empty() ? "img_slider" : o.sliderImg);
    t->bar_->setScale9Enabled(true);
    t->bar_->setCapInsets(Rect{{6, 6}, {2, 44}});
    t->bar_->setName("list_slider");
    t->bar_->setContentSize({14, 14});
    t->bar_->setAnchorPoint({0, 0});
    if (!t->vertical()) {
        t->barBg_->setRotation(90);
        t->bar_->setRotation(90);
    }
    t->addChild(t->barBg_);
    t->addChild(t->bar_);
    t->setSliderVisible(t->barVisible_);
    t->reload();
    return t;
}

// Reads the widget's content size once, so a later resize has no effect until this is called
// again. It does not refill the list; reloadData does that. The model's anchor goes to its centre
// because fillLine computes centre positions for the clones.
UITableView& UITableView::setModel(const WidgetPtr& model) {
    model_ = model;
    setTouchEnabled(true);
    setSwallowTouches(true);
    if (model_) {
        model_->setSwallowTouches(false);
        model_->setAnchorPoint({0.5f, 0.5f});
    }
    animDone_ = false;
    viewSize_ = getContentSize();
    table_->setContentSize(viewSize_);
    Size m = model_ ? model_->getContentSize() : Size{};
    if (vertical()) {
        cellSize_ = {viewSize_.width, m.height + listspace_};
        barBg_->setContentSize({kBarBgWidth, viewSize_.height});
        barBg_->setPosition({viewSize_.width - kBarBgWidth, 0});
        bar_->setContentSize({kBarWidth, m.height});
        bar_->setPosition({viewSize_.width - kBarWidth, viewSize_.height - m.height});
    } else {
        cellSize_ = {m.width + listspace_, viewSize_.height};
        barBg_->setContentSize({kBarBgWidth, viewSize_.width});
        barBg_->setPosition({0, 0});
        bar_->setContentSize({kBarWidth, m.height});
        bar_->setPosition({0, -m.height});
    }
    return *this;
}

// The gap belongs to a line's cell, so the last line of a vertical list gives it up: with a model
// 90 high and a gap of 10, cells are 100 high and the last one 90.
Size UITableView::sizeForLine(int i) const {
    Size s = cellSize_;
    if (i == listlen_ - 1 && listspace_ > 0) s.height -= listspace_;
    return s;
}

Vec2 UITableView::linePosition(int i) const {
    Size inner = table_->getInnerContainerSize();
    if (vertical()) {
        float y = inner.height - float(i + 1) * cellSize_.height;
        if (i == listlen_ - 1 && listspace_ > 0) y += listspace_;
        return {0, y};
    }
    return {float(i) * cellSize_.width, 0};
}

// Empties live_ first, so every visible line is filled again even if its index did not change. The
// container must have its new length before the jump and before layoutLines, as both the offset
// and linePosition depend on it.
void UITableView::reload() {
    for (auto& [i, cell] : live_) {
        cell->removeFromParent();
        recycled_.push_back(cell);
    }
    live_.clear();
    float len = float(listlen_) * (vertical() ? cellSize_.height : cellSize_.width);
    if (listlen_ > 0 && listspace_ > 0) len -= listspace_;
    if (vertical())
        table_->setInnerContainerSize({viewSize_.width, len});
    else
        table_->setInnerContainerSize({len, viewSize_.height});
    // Filled from the top (left).
    if (vertical())
        table_->jumpToTop();
    else
        table_->jumpToLeft();
    layoutLines();
    updateBar();
}

// Matches live_ to the lines that touch the view. Lines that stay are left alone and not rendered
// again; updateCellAtIndex refreshes one of those. The cell length along the scroll axis must be
// above zero, as it is the divisor.
void UITableView::layoutLines() {
    if (!model_ || listlen_ <= 0) {
        for (auto& [i, cell] : live_) {
            cell->removeFromParent();
            recycled_.push_back(cell);
        }
        live_.clear();
        return;
    }
    Vec2 off = table_->getInnerContainerPosition();
    Size inner = table_->getInnerContainerSize();
    int first = 0, last = 0;
    if (vertical()) {
        // Container y of the view's top and bottom edges.
        float top = inner.height - (viewSize_.height - off.y);
        // Both edges are measured down from the container's top. With a container of 490, a view
        // of 200 and off.y = -240, top is 50 and bottom 250; cells of 100 then give first = 0 and
        // last = ceil(2.5) - 1 = 2.
        float bottom = inner.height - (-off.y);
        first = int(std::floor(top / cellSize_.height));
        last = int(std::ceil(bottom / cellSize_.height)) - 1;
    } else {
        first = int(std::floor(-off.x / cellSize_.width));
        last = int(std::ceil((viewSize_.width - off.x) / cellSize_.width)) - 1;
    }
    first = std::clamp(first, 0, listlen_ - 1);
    last = std::clamp(last, 0, listlen_ - 1);
    // Lines out of range go to the pool before new ones are filled, so their cells can serve the
    // lines that scroll in.
    for (auto it = live_.begin(); it != live_.end();) {
        if (it->first < first || it->first > last) {
            it->second->removeFromParent();
            recycled_.push_back(it->second);
            it = live_.erase(it);
        } else {
            ++it;
        }
    }
    for (int i = first; i <= last; ++i)
        if (!live_.count(i)) updateCellAtIndex(i);
}

void UITableView::fillLine(Widget* cell, int i, bool fresh) {
    Size m = model_->getContentSize();
    Size cs = sizeForLine(i);
    auto* box = dynamic_cast<Widget*>(cell->getChildByName("_widget"));
    // A recycled cell still has its box and clones, so the model is cloned just once per cell and
    // later fills only change the clones' data.
    if (!box) {
        auto w = Widget::create();
        w->setName("_widget");
        w->setContentSize(cellSize_);
        for (int k = 1; k <= celllen_; ++k) {
            auto c = model_->clone();
            c->setTag(k);
            if (vertical())
                c->setPosition({m.width / 2 + float(k - 1) * (cellspace_ + m.width), cs.height / 2 + listspace_ / 2});
            else
                c->setPosition({m.width / 2 + listspace_ / 2, m.height / 2 + float(k - 1) * (cellspace_ + m.height)});
            w->addChild(c);
        }
        cell->addChild(w);
        box = w.get();
        fresh = true;
    }
    // Set on each fill, because a recycled cell may move between the last line and another. In a
    // vertical list linePosition raises the last cell by the gap, and this lowers the box by as
    // much.
    box->setPosition({0, (i == listlen_ - 1 && listspace_ > 0) ? -listspace_ : 0.0f});
    for (int k = 1; k <= celllen_; ++k) {
        auto* c = dynamic_cast<Widget*>(box->getChildByTag(k));
        if (!c) continue;
        int index = i * celllen_ + k;
        c->userData()["tag"] = index;
        c->setVisible(index <= totalLength_);
        if (index > totalLength_ || !render_) continue;
        // The render call runs as an action on the clone. The weak pointer keeps the pending
        // action from holding the clone alive, and the copied function stays valid if reloadData
        // replaces render_ meanwhile.
        std::weak_ptr<Node> weak = c->shared_from_this();
        Render render = render_;
        c->runAction(CallFunc::create([weak, render] {
            if (auto n = weak.lock()) {
                auto* w = static_cast<Widget*>(n.get());
                render(w);
                // Comes after render so that it overrides whatever render set.
                w->setSwallowTouches(false);
            }
        }));
    }
    if (!fresh || animDone_) return;
    bool inside = vertical() ? viewSize_.height > float(i) * cellSize_.height
                             : viewSize_.width > float(i) * cellSize_.width;
    if (!inside) {
        animDone_ = true;
        return;
    }
    Vec2 home = box->getPosition();
    box->setPosition(vertical() ? Vec2{home.x + viewSize_.width, home.y} : Vec2{home.x, home.y - m.height});
    // Seconds, proportional to the cell's size: a vertical cell 1024 wide takes 0.5 s, after a
    // delay of 0.1 s per line index.
    double move = vertical() ? cellSize_.width / 2048.0 : cellSize_.height / 1024.0;
    box->runAction(Sequence::create({DelayTime::create(i * 0.1), MoveTo::create(move, home)}));
}

void UITableView::updateBar() {
    if (!barVisible_) return;
    bool v = vertical();
    float cellLen = v ? cellSize_.height : cellSize_.width;
    float content = float(listlen_) * cellLen;
    float view = v ? viewSize_.height : viewSize_.width;
    Vec2 o = table_->getInnerContainerPosition();
    float offset = v ? o.y : o.x;
    // Pulling the list past either end makes max larger than the content, which shortens the bar.
    float max = content;
    if (content < view)
        max = view;
    else if (offset > 0)
        max = offset + content;
    else if (view - offset > content)
        max = view - offset;
    max = std::max(max, view);
    if (max <= 0) return;
    // A view of 200 over a content of 1000 gives a bar of 40. At the top of a vertical list the
    // offset is -800, percent is 0.2 and the bar sits at 160, its upper end at 200; at the bottom
    // percent is 1 and it sits at 0. Pulled to -900, max is 1100 and the first branch of end keeps
    // the shorter bar's upper end at 200.
    float length = view * view / max;
    bar_->setContentSize({kBarWidth, length});
    float percent = (content + offset) / max;
    float maxPercent = content > 0 ? (content - view) / content : 0;
    float end = percent < 1 - maxPercent ? view * (1 - view / max) : (1 - std::min(percent, 1.0f)) * view;
    if (v)
        bar_->setPositionY(end);
    else
        bar_->setPositionX(end);
}

UITableView& UITableView::reloadData(const Json& total, Render render, std::optional<float> barX, const Json& animate) {
    if (!total.is_number() || !render) return *this;
    totalLength_ = std::max(0, platform::jsonInt<int>(total).value_or(0));
    // Rounds up, so a partly filled line counts: 10 items at 4 a line make 3 lines.
    listlen_ = (totalLength_ + celllen_ - 1) / celllen_;
    if (animate.is_boolean()) animDone_ = !animate.get<bool>();
    if (totalLength_ == 0) setSliderVisible(false);
    if (barX) {
        bar_->setPositionX(viewSize_.width + *barX);
        if (vertical()) barBg_->setPositionX(viewSize_.width + *barX);
    }
    render_ = std::move(render);
    reload();
    return *this;
}

Widget* UITableView::getModelByIndex(int index) const {
    if (index < 1 || index > totalLength_) return nullptr;
    auto* cell = cellAtIndex((index - 1) / celllen_);
    if (!cell) return nullptr;
    auto* box = cell->getChildByName("_widget");
    return box ? dynamic_cast<Widget*>(box->getChildByTag((index - 1) % celllen_ + 1)) : nullptr;
}

UITableView& UITableView::autoMoveToIndex(int line) {
    int lines = (totalLength_ + celllen_ - 1) / celllen_;
    line = std::clamp(line, 1, std::max(1, lines));
    float target = std::min(0.0f, viewSize_.height - float(lines - line + 1) * cellSize_.height + listspace_);
    return setContentOffsetInDuration({0, target}, 0.2);
}

UITableView& UITableView::setSliderVisible(bool v) {
    barVisible_ = v;
    bar_->setVisible(v);
    barBg_->setVisible(v);
    if (v) updateBar();
    return *this;
}

Widget* UITableView::cellAtIndex(int i) const {
    auto it = live_.find(i);
    return it == live_.end() ? nullptr : it->second.get();
}

UITableView& UITableView::insertCellAtIndex(int i) {
    if (i < 0 || i > listlen_) return *this;
    ++listlen_;
    totalLength_ = std::max(totalLength_, 0);
    reload();
    return *this;
}

UITableView& UITableView::removeCellAtIndex(int i) {
    if (i < 0 || i >= listlen_) return *this;
    --listlen_;
    reload();
    return *this;
}

// Serves both layoutLines, for a line that has no cell yet, and callers that want a live line
// rendered again. A live line keeps its cell; otherwise a pooled cell is taken before a new one is
// made.
UITableView& UITableView::updateCellAtIndex(int i) {
    if (!model_ || i < 0 || i >= listlen_) return *this;
    WidgetPtr cell;
    bool fresh = false;
    if (auto it = live_.find(i); it != live_.end()) {
        cell = it->second;
    } else if (!recycled_.empty()) {
        cell = recycled_.front();
        recycled_.pop_front();
    } else {
        cell = Widget::create();
        fresh = true;
    }
    cell->setContentSize(sizeForLine(i));
    cell->setPosition(linePosition(i));
    // Pooled cells were taken off their parent, while a live one is still attached and must not be
    // added twice.
    if (!cell->getParent()) table_->addChild(cell);
    live_[i] = cell;
    fillLine(cell.get(), i, fresh);
    return *this;
}

UITableView& UITableView::setContentOffset(Vec2 offset, bool animated) {
    if (animated)
        table_->scrollToPosition(offset, 0.15, false);
    else
        table_->setInnerContainerPosition(offset);
    // Fills the lines at the new position at once, so after a jump without animation cellAtIndex
    // already finds them.
    layoutLines();
    updateBar();
    return *this;
}

UITableView& UITableView::setContentOffsetInDuration(Vec2 offset, double seconds) {
    table_->scrollToPosition(offset, seconds, false);
    return *this;
}

Vec2 UITableView::getContentOffset() const { return table_->getInnerContainerPosition(); }

UITableView& UITableView::setClippingToBounds(bool v) {
    table_->setClippingEnabled(v);
    return *this;
}

UITableView& UITableView::setBounceEnabled(bool v) {
    table_->setBounceEnabled(v);
    return *this;
}

Layout* UITableView::getContainer() const { return table_->getInnerContainer(); }

// Without the model no line can be filled, so a list that is shown again needs setModel and
// reloadData first.
void UITableView::onExit() {
    model_.reset();
    Widget::onExit();
}
