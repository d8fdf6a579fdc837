/*
 * Lays pages out in a row, each as large as the view, and moves the inner container to show one of
 * them. Page i is visible when the container's x is -i times the view width; arranging, jumping,
 * turning and transferring all rely on this through pageX(). sync() refreshes the cached page list
 * from the container's children. A finger release or scrollToPage() starts an animated turn, and
 * onAutoScrollEnded() closes it and informs the listener.
 */
#include "engine/ui/PageView.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

PageView::PageView() {
    setDirection(Direction::HORIZONTAL);
    // handleRelease() decides where a drag ends, so the content must not coast on by itself.
    setInertiaScrollEnabled(false);
    setScrollBarEnabled(false);
}

std::shared_ptr<PageView> PageView::create() {
    auto v = std::make_shared<PageView>();
    v->getInnerContainer();
    return v;
}

void PageView::sync() const {
    Layout* c = findContainer();
    if (!c || c->getChildrenCount() == pages_.size()) return;
    c->sortAllChildren();
    pages_.clear();
    for (const auto& ch : c->getChildren())
        if (auto w = std::dynamic_pointer_cast<Widget>(ch)) pages_.push_back(w);
    // Pages removed behind the view's back must not leave the index past the end.
    auto* self = const_cast<PageView*>(this);
    if (self->current_ >= pages_.size()) self->current_ = pages_.empty() ? 0 : pages_.size() - 1;
}

const std::vector<WidgetPtr>& PageView::getPages() const {
    sync();
    return pages_;
}

Widget* PageView::getPage(size_t index) const {
    sync();
    return index < pages_.size() ? pages_[index].get() : nullptr;
}

void PageView::addPage(const WidgetPtr& page) { insertPage(page, SIZE_MAX); }

void PageView::insertPage(const WidgetPtr& page, size_t index) {
    if (!page) return;
    sync();
    // Only a widget already in this container can be in the list (keeps appends linear).
    for (size_t i = 0; page->getParent() == findContainer() && i < pages_.size(); ++i)
        if (pages_[i] == page) {
            // Already a page here: it moves to the new place.
            pages_.erase(pages_.begin() + long(i));
            // The page has just left the list, so a later target moves down by one to stay before
            // the same neighbour.
            if (i < index && index != SIZE_MAX) --index;
            break;
        }
    if (page->getParent()) page->removeFromParent(false);
    index = std::min(index, pages_.size());
    getInnerContainer()->addChild(page);
    pages_.insert(pages_.begin() + long(index), page);
    for (size_t i = index + 1; i < pages_.size(); ++i) pages_[i]->setLocalZOrder(pages_[i]->getLocalZOrder());
    // When a page new to the view lands at or before the current one, the index moves along: with
    // current 1, an insert at 0 makes it 2. The very first page leaves it at 0.
    if (pages_.size() > 1 && index <= current_) ++current_;
    arrangeNow();
}

void PageView::removePage(Widget* page) {
    sync();
    for (size_t i = 0; i < pages_.size(); ++i)
        if (pages_[i].get() == page) {
            removePageAtIndex(i);
            return;
        }
}

void PageView::removePageAtIndex(size_t index) {
    sync();
    if (index >= pages_.size()) return;
    WidgetPtr page = pages_[index];
    pages_.erase(pages_.begin() + long(index));
    // turnTarget_ is a plain pointer that owns nothing, so it must be dropped before the page can
    // go away.
    if (turnTarget_ == page.get()) turnTarget_ = nullptr;
    getInnerContainer()->removeChild(page);
    // Of three pages with current 2, removing page 0 gives 1, the same page; removing page 2
    // itself also gives 1, the new last page. Removing a current page that is not last keeps the
    // index, and the next page takes its place.
    if (index < current_ || current_ >= pages_.size()) current_ = current_ > 0 ? current_ - 1 : 0;
    arrangeNow();
}

void PageView::removeAllPages() {
    pages_.clear();
    turnTarget_ = nullptr;
    getInnerContainer()->removeAllChildren();
    current_ = 0;
    arrangeNow();
}

void PageView::arrangeChildren() {
    sync();
    const Size view = getContentSize();
    for (size_t i = 0; i < pages_.size(); ++i) {
        Widget& p = *pages_[i];
        p.setContentSize(view);
        p.setPosition(float(i) * view.width + p.getAnchorPoint().x * view.width, p.getAnchorPoint().y * view.height);
    }
    Layout* c = getInnerContainer();
    // Without pages the container is still one view wide.
    c->setContentSize({std::max(1.0f, float(pages_.size())) * view.width, view.height});
    // A running animation or drag owns the container's position, so the arrangement snaps to the
    // current page only when neither is active.
    if (!isAutoScrolling() && !isScrolling()) c->setPosition(pageX(current_), 0);
}

void PageView::setCurrentPageIndex(size_t index) {
    if (needsArrange()) arrangeNow();
    sync();
    if (pages_.empty()) return;
    stopAutoScroll();
    turning_ = false;
    current_ = std::min(index, pages_.size() - 1);
    getInnerContainer()->setPosition(pageX(current_), 0);
}

// current_ changes at once, so getCurrentPageIndex() names the target while the animation still
// runs. An index past the end goes to the last page.
void PageView::scrollToPage(size_t index, double seconds) {
    if (needsArrange()) arrangeNow();
    sync();
    if (pages_.empty()) return;
    current_ = std::min(index, pages_.size() - 1);
    // The turn is recorded before the scroll starts, so an end reported from within that call
    // would find it.
    turning_ = true;
    turnTarget_ = pages_[current_].get();
    scrollToPosition({pageX(current_), 0}, seconds);
}

// Picks the page a drag ends on. With a view 300 wide, current page 1 and the default threshold of
// 150, the container rests at -300: let go at -460 the offset is 160 and page 2 follows, at -440
// it is 140 and page 1 returns. A return also runs through scrollToPage() and so counts as a turn.
void PageView::handleRelease(Vec2 world) {
    // Read before the base class handles the release, as that may end the scrolling state.
    bool dragged = isScrolling();
    ScrollView::handleRelease(world);
    if (!dragged) return;
    sync();
    if (pages_.empty()) return;
    stopAutoScroll();
    // How far the content has left the current page: positive when dragged towards the next.
    float offset = pageX(current_) - getInnerContainerPosition().x;
    float t = getCustomScrollThreshold();
    size_t target = current_;
    // A drag of the threshold itself turns the page.
    if (offset >= t && current_ + 1 < pages_.size()) target = current_ + 1;
    else if (offset <= -t && current_ > 0) target = current_ - 1;
    scrollToPage(target);
}

void PageView::onAutoScrollEnded() {
    if (!turning_) return;
    // The turn is closed before the listener runs, so the listener may start a new one without
    // having it wiped here.
    turning_ = false;
    turnTarget_ = nullptr;
    if (pageListener_) {
        auto keep = pageListener_;
        keep(this, EventType::TURNING);
    }
}

// Here `to` is the final index, with no correction for the removal: A B C D from 0 to 2 becomes B
// C A D. If B was current, the index goes from 1 to 0 and the shift is one view width to the
// right, which cancels B's own move to the left.
void PageView::transferPage(size_t from, size_t to) {
    if (needsArrange()) arrangeNow();
    sync();
    if (from >= pages_.size() || to >= pages_.size() || from == to) return;
    Widget* shown = pages_[current_].get();
    WidgetPtr moving = pages_[from];
    pages_.erase(pages_.begin() + long(from));
    pages_.insert(pages_.begin() + long(to), moving);
    // Keep the drawing order equal to the page order (clones rebuild from it).
    for (auto& p : pages_) p->setLocalZOrder(p->getLocalZOrder());
    size_t newCurrent = current_;
    for (size_t i = 0; i < pages_.size(); ++i)
        if (pages_[i].get() == shown) newCurrent = i;
    // Every page moves to its new slot; the container moves by the shown page's shift, so nothing
    // on screen moves. A running turn keeps heading for the same page.
    const float w = getContentSize().width;
    float shift = (float(current_) - float(newCurrent)) * w;
    for (size_t i = 0; i < pages_.size(); ++i) {
        Widget& p = *pages_[i];
        p.setPosition(float(i) * w + p.getAnchorPoint().x * w, p.getAnchorPoint().y * getContentSize().height);
    }
    Layout* c = getInnerContainer();
    c->setPosition(c->getPositionX() + shift, c->getPositionY());
    // The stored scroll position takes the same shift as the container, or the two would disagree
    // by whole pages.
    rawPos_.x += shift;
    current_ = newCurrent;
    if (isAutoScrolling()) {
        // The start of the animation shifts too, and its end is worked out afresh from the target
        // page's new index.
        autoFrom_.x += shift;
        size_t targetIndex = current_;
        for (size_t i = 0; i < pages_.size(); ++i)
            if (pages_[i].get() == turnTarget_) targetIndex = i;
        if (turnTarget_) current_ = targetIndex;
        autoTo_ = {pageX(targetIndex), 0};
    }
}

void PageView::setCustomScrollThreshold(float distance) {
    threshold_ = distance;
    useCustomThreshold_ = true;
}

float PageView::getCustomScrollThreshold() const {
    // The default is computed on each call, so it follows a change of the view width.
    return useCustomThreshold_ ? threshold_ : getContentSize().width / 2;
}

WidgetPtr PageView::makeEmptyCopy() const { return std::make_shared<PageView>(); }

// The listener and a running turn are not copied here; pages come in through sync().
void PageView::copyKindState(const Widget& from) {
    ScrollView::copyKindState(from);
    const auto& o = static_cast<const PageView&>(from);
    current_ = o.current_;
    threshold_ = o.threshold_;
    useCustomThreshold_ = o.useCustomThreshold_;
}

}  // namespace engine::ui
