/*
 * Keeps a list of widgets in step with the children of the inner container and lays them out in a
 * column or a row. Calls that read or edit single items first run sync(), which rebuilds the
 * cached list when its length differs from the container's child count. Edits then change list and
 * container together and request an arrangement. arrangeChildren() turns the list into positions,
 * and itemTarget() reads those positions back to find where the container must stand for a jump or
 * a scroll.
 */
#include "engine/ui/ListView.h"

#include <algorithm>

namespace engine::ui {

ListView::ListView() = default;

std::shared_ptr<ListView> ListView::create() {
    auto v = std::make_shared<ListView>();
    v->getInnerContainer();
    return v;
}

// A clone receives its items as container children after it was made: adopt them in their
// drawing order, which is the item order (inserts keep the two orders equal).
void ListView::sync() const {
    Layout* c = findContainer();
    // Equal counts are taken to mean the list is current, so code that adds or removes a child
    // must change both sides.
    if (!c || c->getChildrenCount() == items_.size()) return;
    c->sortAllChildren();
    items_.clear();
    // Children that are not widgets are passed over and never become items.
    for (const auto& ch : c->getChildren())
        if (auto w = std::dynamic_pointer_cast<Widget>(ch)) items_.push_back(w);
}

const std::vector<WidgetPtr>& ListView::getItems() const {
    sync();
    return items_;
}

void ListView::pushBackCustomItem(const WidgetPtr& item) { insertCustomItem(item, SIZE_MAX); }

void ListView::insertCustomItem(const WidgetPtr& item, size_t index) {
    if (!item) return;
    sync();
    // Only a widget already in this container can be in the list (keeps appends linear).
    for (size_t i = 0; item->getParent() == findContainer() && i < items_.size(); ++i)
        if (items_[i] == item) {
            // Already an item here: it moves to the new place.
            items_.erase(items_.begin() + long(i));
            // Erasing the item shifted the later ones down by one. Moving A to index 2 in A B C D
            // leaves B C D, so the index becomes 1 and A still lands just before C. SIZE_MAX stays
            // as it is and is cut to the list size below.
            if (i < index && index != SIZE_MAX) --index;
            break;
        }
    if (item->getParent()) item->removeFromParent(false);
    index = std::min(index, items_.size());
    Layout* c = getInnerContainer();
    c->addChild(item);
    items_.insert(items_.begin() + long(index), item);
    // Items after the new one draw after it, so that the drawing order stays the item order.
    for (size_t i = index + 1; i < items_.size(); ++i) items_[i]->setLocalZOrder(items_[i]->getLocalZOrder());
    requestArrange();
}

void ListView::removeItem(size_t index) {
    sync();
    if (index >= items_.size()) return;
    // This copy keeps the widget alive after the list drops its own reference, so that
    // removeChild() still gets a valid item.
    WidgetPtr item = items_[index];
    items_.erase(items_.begin() + long(index));
    getInnerContainer()->removeChild(item);
    requestArrange();
}

void ListView::removeLastItem() {
    sync();
    if (!items_.empty()) removeItem(items_.size() - 1);
}

void ListView::removeAllItems() {
    items_.clear();
    getInnerContainer()->removeAllChildren();
    requestArrange();
}

Widget* ListView::getItem(size_t index) const {
    sync();
    return index < items_.size() ? items_[index].get() : nullptr;
}

int ListView::getIndex(const Widget* item) const {
    sync();
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].get() == item) return int(i);
    return -1;
}

void ListView::setItemsMargin(float gap) {
    gap_ = gap;
    requestArrange();
}

void ListView::setGravity(Gravity g) {
    gravity_ = g;
    requestArrange();
}

// Measures first, then places. With a view 100 high, items of 30 and 40 and a gap of 10, the total
// is 80 and the inner height 100; the cursor starts at 100, the first item's bottom edge is at 70
// and the second's at 20. A direction other than HORIZONTAL is treated as a column.
void ListView::arrangeChildren() {
    sync();
    const Size view = getContentSize();
    const bool vertical = getDirection() != Direction::HORIZONTAL;
    float total = 0;
    for (size_t i = 0; i < items_.size(); ++i) {
        const Widget& it = *items_[i];
        const Size& s = it.getContentSize();
        total += vertical ? s.height * it.getScaleY() : s.width * it.getScaleX();
        if (i > 0) total += gap_;
    }
    // The content is at least as long as the view, so a short column still begins at the top edge.
    Size inner = vertical ? Size{view.width, std::max(total, view.height)}
                          : Size{std::max(total, view.width), view.height};
    setInnerContainerSize(inner);
    inner = getInnerContainerSize();
    // Node space has y pointing up: a column starts at the top and counts down, a row starts at 0
    // and counts up.
    float cursor = vertical ? inner.height : 0;
    for (auto& item : items_) {
        const Size s{item->getContentSize().width * item->getScaleX(),
                     item->getContentSize().height * item->getScaleY()};
        const Vec2 a = item->getAnchorPoint();
        float x = 0, y = 0;
        if (vertical) {
            cursor -= s.height;
            y = cursor;
            switch (gravity_) {
                case Gravity::RIGHT: x = inner.width - s.width; break;
                case Gravity::CENTER_HORIZONTAL: x = (inner.width - s.width) / 2; break;
                default: x = 0; break;
            }
            cursor -= gap_;
        } else {
            x = cursor;
            switch (gravity_) {
                case Gravity::TOP: y = inner.height - s.height; break;
                case Gravity::BOTTOM: y = 0; break;
                default: y = (inner.height - s.height) / 2; break;
            }
            cursor += s.width + gap_;
        }
        // x and y are the item's bottom-left corner, while a position refers to the anchor point,
        // so the scaled anchor offset is added.
        item->setPosition(x + a.x * s.width, y + a.y * s.height);
    }
}

// Solves container position + point in item = point in view. With a view height of 100, both
// fractions 0.5 and an item 40 high whose bottom is at 200, the point is 220 and y becomes 50 -
// 220 = -170 before clamping. An index without an item gives the current position.
Vec2 ListView::itemTarget(size_t index, Vec2 ratio, Vec2 anchor) {
    // The item positions read below are only valid after a pending arrangement has run.
    if (needsArrange()) arrangeNow();
    Vec2 pos = getInnerContainerPosition();
    Widget* item = getItem(index);
    if (!item) return pos;
    const Size s{item->getContentSize().width * item->getScaleX(), item->getContentSize().height * item->getScaleY()};
    Vec2 bottomLeft = item->getPosition() - Vec2(item->getAnchorPoint().x * s.width, item->getAnchorPoint().y * s.height);
    Vec2 point = bottomLeft + Vec2(anchor.x * s.width, anchor.y * s.height);
    const Size& view = getContentSize();
    if (getDirection() != Direction::HORIZONTAL) pos.y = ratio.y * view.height - point.y;
    if (getDirection() != Direction::VERTICAL) pos.x = ratio.x * view.width - point.x;
    return clampPosition(pos);
}

void ListView::jumpToItem(size_t index, Vec2 ratio, Vec2 anchor) {
    stopAutoScroll();
    setInnerContainerPosition(itemTarget(index, ratio, anchor));
}

void ListView::scrollToItem(size_t index, Vec2 ratio, Vec2 anchor, double seconds) {
    scrollToPosition(itemTarget(index, ratio, anchor), seconds);
}

WidgetPtr ListView::makeEmptyCopy() const { return std::make_shared<ListView>(); }

// Items are not copied here; sync() picks them up from the container. The cast needs `from` to be
// a ListView.
void ListView::copyKindState(const Widget& from) {
    ScrollView::copyKindState(from);
    const auto& o = static_cast<const ListView&>(from);
    gap_ = o.gap_;
    gravity_ = o.gravity_;
}

}  // namespace engine::ui
