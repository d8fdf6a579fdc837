/*
 * Shows an array of any length through a small pool of row nodes: the rows that fit in the view
 * plus one spare. setData() counts the rows, builds the pool on its first call and jumps to a row,
 * which draws the cells; drags and the move calls all pass through moveListBy(), which shifts the
 * pool in small steps and carries a row from one end to the other when it leaves the view. Two
 * rules hold this together: itemRows runs from top to bottom, and _currentRow is the 1-based data
 * row drawn in its first entry. Heights count upward from the view's bottom edge at 0.
 */
#include "app/ui/Com_listTable.h"

#include <algorithm>
#include <cmath>

#include "app/extends/NodeExtensions.h"
#include "app/extends/cca.h"
#include "app/game/game.h"
#include "app/ui/MyUtil.h"
#include "app/util/Widget.h"
#include "engine/Director.h"
#include "engine/ui/ListView.h"
#include "platform/Log.h"

using namespace engine;
using namespace engine::ui;
using Json = platform::Json;

namespace {
constexpr const char* kWidgetKey = "_widget";
}

// The pointer form of any_cast gives null instead of throwing when the stored type differs, and an
// expired weak pointer also ends as null, so callers need a single check.
std::shared_ptr<Com_listTable> Com_listTable::getWidget(Node* ph) {
    if (!ph) return nullptr;
    const std::any* a = ph->getUserObject(kWidgetKey);
    if (!a) return nullptr;
    auto* p = std::any_cast<std::weak_ptr<Com_listTable>>(a);
    return p ? p->lock() : nullptr;
}

// A placeholder that already carries a live table gets it back with new params, start row,
// callbacks and data; the layout options and the item model in opt are then ignored. A first call
// without a model returns null.
std::shared_ptr<Com_listTable> Com_listTable::create(Node* ph, Json data, const Options& opt, Render render,
                                                     Finish finish, Preprocess preprocess) {
    if (!ph) return nullptr;
    if (auto* w = dynamic_cast<Widget*>(ph)) w->setTouchEnabled(false);
    ph->setAnchorPoint({0, 0});
    if (auto t = getWidget(ph)) {
        t->_params = opt.params;
        t->_jumpToRow = opt.jumpToRow;
        t->setRenderer(std::move(render), std::move(finish), std::move(preprocess));
        t->setData(std::move(data));
        return t;
    }
    if (!opt.itemModel) {
        platform::log("Com_listTable: no itemModel; nothing built");
        return nullptr;
    }
    auto t = std::make_shared<Com_listTable>();
    // Stored weakly so that the user object does not own the table. Ownership comes from
    // addChild() below, and removing the child ends the table's life unless a caller holds it.
    ph->setUserObject(kWidgetKey, std::weak_ptr<Com_listTable>(t));
    t->_listView = NodeRef(ph->self());
    t->_params = opt.params;
    t->_jumpToRow = opt.jumpToRow;
    t->_currentRow = 1;
    t->_repeatX = opt.repeatX;
    // At least one cell per row, because adjustRows() divides by this value.
    t->_repeatY = std::max(1, opt.repeatY);
    t->_spaceY = opt.spaceY;
    t->_hideTailItem = opt.hideTailItem;
    t->_itemModel = MyUtil::copyModel(*opt.itemModel);
    // A RichText model makes row heights depend on their content, which switches on the measuring
    // in renderOneRow() and a separate path in jumpToBottom().
    t->volatileHeight = opt.itemModel->getDescription() == "RichText";
    // The copy is already taken, so the template can leave its parent and does not stay on screen
    // beside the rows.
    if (opt.itemModel->getParent()) opt.itemModel->removeFromParent();
    t->_itemSz = t->_itemModel->getContentSize();
    // A height of zero would break the division in moveListBy() and leave the rows stacked on each
    // other.
    if (t->_itemSz.height <= 0) t->_itemSz.height = 20;
    t->_listSz = ph->getContentSize();
    t->setContentSize(t->_listSz);
    t->setClippingEnabled(true);
    t->setAnchorPoint({0, 0});
    auto layer = Node::create();
    t->addChild(layer);
    t->touchLayer = NodeRef(layer);
    // A strong pointer in the exit handler would make the table hold itself alive.
    std::weak_ptr<Com_listTable> weak = t;
    onNodeExit(t.get(), [weak] {
        if (auto s = weak.lock()) s->clean();
    });
    // Must precede setData(), which renders at once with these callbacks.
    t->setRenderer(std::move(render), std::move(finish), std::move(preprocess));
    t->setPosition(0, 0);
    ph->addChild(t, ph->getLocalZOrder());
    // Must also be settled before setData(), since the gap takes part in the row count. _spaceX is
    // the vertical gap between rows, whatever its letter suggests.
    if (opt.spaceX) t->_spaceX = *opt.spaceX;
    else t->adjustSpaces();
    t->setData(std::move(data));
    return t;
}

void Com_listTable::adjustSpaces() {
    auto* lv = dynamic_cast<ListView*>(_listView.lock().get());
    _spaceX = lv ? lv->getItemsMargin() : 0;
}

void Com_listTable::setRenderer(Render render, Finish finish, Preprocess preprocess) {
    _renderFunc = std::move(render);
    _renderFinishFunc = std::move(finish);
    _preprocessFunc = std::move(preprocess);
}

// With a view 300 high, items 90 high and a gap of 10, a step is 100, so 3 rows are visible and
// the pool has 4. Ten entries at 3 per row make 4 data rows, held in _logicX.
void Com_listTable::adjustRows() {
    float step = _itemSz.height + _spaceX;
    _visibleRows = step > 0 ? int(std::ceil(_listSz.height / step)) : 1;
    _realRows = _visibleRows + 1;
    _logicX = MyUtil::ceilDiv(MyUtil::count(_data), _repeatY);
}

Com_listTable& Com_listTable::setData(Json data) {
    // Anything but an array is kept as an empty array with _hasData false, and render() then does
    // nothing. A real empty array does get rendered, which clears the cells.
    _hasData = data.is_array();
    _data = _hasData ? std::move(data) : Json::array();
    adjustRows();
    // The pool is built once, so later data of any length reuses the same row nodes.
    if (!_inited) initList();
    render();
    return *this;
}

void Com_listTable::initList() {
    float H = _itemSz.height;
    for (int i = 0; i < _realRows; ++i) {
        auto [node, cells] = MyUtil::createOneRow(_itemModel.get(), _repeatY, _spaceY, 0, true);
        Row row;
        row.node = node;
        for (const auto& c : cells) {
            if (i == _realRows - 1) c->setVisible(false);
            row.rowItems.emplace_back(c);
        }
        // In a view of 300 with height 90 and gap 10 the rows land at 210, 110, 10 and -90, the
        // last one being the spare below the view.
        node->setPosition(0, _listSz.height - H * (i + 1) - _spaceX * i);
        addChild(node);
        itemRows.push_back(std::move(row));
    }
    _inited = true;
    _scrollEnabled = true;
    if (auto l = touchLayer.lock()) registerTouchEvent(l.get());
}

void Com_listTable::render() {
    if (!_hasData) return;
    // Old indexes mean nothing for new data, so the selection is dropped, without telling the
    // listeners.
    setSelected(std::nullopt, true);
    // The start row is capped at the last row. Empty data gives 0, which equals _logicX and so
    // reaches jumpToTop() by way of jumpToBottom().
    jumpToRow(std::min(_jumpToRow.value_or(1), _logicX));
}

float Com_listTable::rowH(size_t i) const {
    auto* n = rowNode(i);
    return n ? n->getContentSize().height : _itemSz.height;
}
float Com_listTable::rowY(size_t i) const {
    auto* n = rowNode(i);
    return n ? n->getPositionY() : 0;
}
void Com_listTable::setRowY(size_t i, float y) {
    if (auto* n = rowNode(i)) n->setPositionY(y);
}

// Draws data row r, counted from 1, into a pool row. Placement 0 leaves the position to the
// caller, 1 hangs the row under its predecessor and 2 sets it on top of its successor. The row
// must already sit at its final place in itemRows, because the neighbours are found by index.
void Com_listTable::renderOneRow(Row& row, int r, int placement) {
    auto node = row.node.lock();
    if (!node) return;
    node->setTag(r);
    if (!_renderFunc) return;
    // Worked out anew on each draw; dataHeight() and offTheBottom() rely on it to skip rows past
    // the end of the data.
    row._hasData = false;
    for (int k = 1; k <= _repeatY; ++k) {
        Cell* cell = size_t(k) <= row.rowItems.size() ? row.rowItems[size_t(k) - 1].lock().get() : nullptr;
        if (!cell) continue;
        // With 3 cells per row, row 2 begins at index 4. Indexes count from 1, hence the minus one
        // when reading _data.
        int index = (r - 1) * _repeatY + k;
        if (r >= 1 && index <= int(_data.size())) {
            row._hasData = true;
            std::weak_ptr<Com_listTable> weak = std::static_pointer_cast<Com_listTable>(shared_from_this());
            MyUtil::bindGridCell(cell, index, [weak](int tag) {
                auto t = weak.lock();
                if (!t) return false;
                t->setSelected(tag);
                return true;
            });
            _renderFunc(cell, _data[size_t(index) - 1], index, *this);
            // Height can be measured only after the render callback has filled the cell. A cell of
            // 43.5 in a row of 20 makes the row 44, and the cell moves up by 24 to keep its
            // distance from the row's top.
            if (volatileHeight && _repeatY == 1) {
                float ch = cell->getContentSize().height;
                float oldH = node->getContentSize().height;
                if (ch != oldH) {
                    float newH = std::ceil(std::max(ch, _itemSz.height));
                    node->setContentSize({node->getContentSize().width, newH});
                    cell->setPositionY(cell->getPositionY() + newH - oldH);
                }
            }
            // A recycled cell may still show the mark of its former entry, so the mark is set
            // again, without callbacks.
            checkSelected(cell, index, true);
        } else {
            MyUtil::cleanGridCell(cell);
            if (_hideTailItem) cell->setVisible(false);
        }
    }
    auto at = std::find_if(itemRows.begin(), itemRows.end(), [&](const Row& x) { return x.node == row.node; });
    size_t i = size_t(at - itemRows.begin());
    // Read after drawing, since the height may just have changed.
    float h = node->getContentSize().height;
    if (placement == 1) {
        if (i > 0) node->setPositionY(rowY(i - 1) - h - _spaceX);
        else node->setPositionY(_listSz.height - h);
    } else if (placement == 2 && i + 1 < itemRows.size()) {
        node->setPositionY(rowY(i + 1) + rowH(i + 1) + _spaceX);
    }
}

void Com_listTable::placeFromTop(size_t count) {
    float y = _listSz.height;
    for (size_t i = 0; i < count && i < itemRows.size(); ++i) {
        y -= rowH(i);
        setRowY(i, y);
        y -= _spaceX;
    }
}

// Puts row m - 1 on the view's bottom edge and stacks the others upward. The early return matters
// because m - 1 would wrap around for an unsigned zero.
void Com_listTable::placeBottomAligned(size_t m) {
    if (m == 0) return;
    setRowY(m - 1, 0);
    for (size_t i = m - 1; i-- > 0;) setRowY(i, rowY(i + 1) + rowH(i + 1) + _spaceX);
}

// Stops both the table's own move and the pull-back running on single rows; otherwise a leftover
// action would go on shifting rows after they were placed anew.
void Com_listTable::stopMoveItems() {
    stopActionByTag(kMoveTag);
    for (auto& r : itemRows)
        if (auto n = r.node.lock()) n->stopAllActions();
}

void Com_listTable::jumpToTop() {
    stopMoveItems();
    _isMoving = false;
    for (int i = 0; i < _realRows && size_t(i) < itemRows.size(); ++i) renderOneRow(itemRows[size_t(i)], i + 1, 0);
    placeFromTop(itemRows.size());
    _currentRow = 1;
}

// Adds the gap from the second row on, so three rows of 90 with gaps of 10 give 290.
float Com_listTable::dataHeight() const {
    float c = 0;
    int n = 0;
    for (size_t i = 0; i < itemRows.size(); ++i) {
        if (!itemRows[i]._hasData) continue;
        c += rowH(i) + (n++ ? _spaceX : 0);
    }
    return c;
}

void Com_listTable::jumpToBottom() {
    stopMoveItems();
    _isMoving = false;
    int L = _logicX, V = _visibleRows, P = _realRows;
    if (!volatileHeight) {
        // Too few rows to fill the view: they rest at the top instead.
        if (L < V) return jumpToTop();
        if (L == V) {
            for (int i = 0; i < V; ++i) renderOneRow(itemRows[size_t(i)], i + 1, 0);
            placeBottomAligned(size_t(V));
            _currentRow = 1;
            renderOneRow(itemRows[size_t(P) - 1], V + 1, 1);
            return;
        }
        // With 10 data rows and 3 visible, the pool of 4 shows rows 7 to 10. Row 7 lies above the
        // view and becomes _currentRow.
        for (int i = 0; i < P; ++i) renderOneRow(itemRows[size_t(i)], L - P + 1 + i, 0);
        placeBottomAligned(size_t(P));
        _currentRow = L - V;
        return;
    }
    // Rows of varying height are drawn first and stacked afterwards, from the bottom up. Pool rows
    // without data take no room, so the last row with data ends on the bottom edge; if the content
    // is shorter than the view, it is laid out from the top again.
    _currentRow = L >= P ? L - V : 1;
    for (int i = 0; i < P; ++i) renderOneRow(itemRows[size_t(i)], _currentRow + i, 0);
    setRowY(size_t(P) - 1, 0);
    for (size_t i = size_t(P) - 1; i-- > 0;) {
        if (itemRows[i + 1]._hasData) setRowY(i, rowY(i + 1) + rowH(i + 1) + _spaceX);
        else setRowY(i, 0);
    }
    if (dataHeight() < _listSz.height) placeFromTop(itemRows.size());
}

// Brings row r to the bottom edge of the view, or as near as the ends of the list allow. The test
// against the last row comes first, so it also handles empty data, where both values are 0.
void Com_listTable::jumpToRow(int r) {
    if (!_inited) return;
    stopMoveItems();
    _isMoving = false;
    int L = _logicX, V = _visibleRows, P = _realRows;
    if (r == L) return jumpToBottom();
    if (L < V || r < V) return jumpToTop();
    // No row exists above the first one, so the spare goes below the view here and not above it as
    // in the general case.
    if (r == V) {
        for (int i = 0; i < V; ++i) renderOneRow(itemRows[size_t(i)], i + 1, 0);
        placeBottomAligned(size_t(V));
        _currentRow = 1;
        for (int k = V + 1; k <= P; ++k) renderOneRow(itemRows[size_t(k) - 1], k, 1);
        return;
    }
    if (r > L) return jumpToBottom();
    if (volatileHeight) return;
    // For r = 6 with 3 visible rows the pool holds rows 3 to 6, and row 3 waits above the view.
    for (int i = 0; i < P; ++i) renderOneRow(itemRows[size_t(i)], r - P + 1 + i, 0);
    placeBottomAligned(size_t(P));
    _currentRow = r - V;
}

void Com_listTable::moveRows(float dy) {
    for (size_t i = 0; i < itemRows.size(); ++i) setRowY(i, rowY(i) + dy);
    _moved = true;
}

// Moves the rows by d over about T seconds in n steps; a positive d moves them up, toward later
// data. checkMoveItems() recycles at most one row per step, so the step count is raised until a
// step is shorter than an item: 270 over items of 90 needs at least 9 steps of 30.
void Com_listTable::moveListBy(double d, double T, double n) {
    stopMoveItems();
    _isMoving = true;
    double s = std::max(1.0, std::floor(std::abs(d) / _itemSz.height) * 3);
    if (s > n) n = s;
    double step = d / n;
    double pause = std::max(T / n, 0.001);
    int reps = int(std::floor(n));
    if (reps < 1) reps = 1;
    // Shared, so that the running total survives copies of the callback.
    auto covered = std::make_shared<double>(0);
    std::weak_ptr<Com_listTable> weak = std::static_pointer_cast<Com_listTable>(shared_from_this());
    auto stepFn = cca::callFunc([weak, covered, step, d] {
        auto t = weak.lock();
        if (!t || !t->_isMoving) return;
        if (std::abs(*covered) >= std::abs(d) - 1e-9) return;
        double st = step;
        // Trims the last step so that the total does not pass d.
        if (std::abs(*covered + st) > std::abs(d)) st = d - *covered;
        *covered += st;
        t->moveRows(float(st));
        t->checkMoveItems(float(st));
        // Stopping the action also cancels endFn, so its closing work is repeated here.
        if (t->offTheTop() > 0 || t->offTheBottom() > 0) {
            t->stopActionByTag(kMoveTag);
            t->_isMoving = false;
            t->checkMoveBackToTop();
            t->checkMoveBackToBottom();
        }
    });
    auto endFn = cca::callFunc([weak] {
        auto t = weak.lock();
        if (!t) return;
        t->_isMoving = false;
        t->checkMoveBackToTop();
        t->checkMoveBackToBottom();
    });
    auto act = cca::seq({cca::sineOut(cca::rep(cca::seq({stepFn, cca::delay(pause)}), reps)), endFn});
    act->setTag(kMoveTag);
    runAction(act);
}

Com_listTable& Com_listTable::moveDownwards(int rows, double secondsPerRow) {
    // No finger is involved, yet the pull-back checks run only in state 3, the state of a released
    // touch.
    touchType = 3;
    moveListBy(-rows * (_itemSz.height + _spaceX), rows * secondsPerRow, 2);
    return *this;
}

Com_listTable& Com_listTable::moveUpwards(int rows, double secondsPerRow) {
    touchType = 3;
    moveListBy(rows * (_itemSz.height + _spaceX), rows * secondsPerRow, 2);
    return *this;
}

// Recycles one row once it has left the view. Moving up, the first row goes when its lower edge
// passes the view's top and later data remains. Moving down, the last row comes to the front when
// the first row's upper edge sinks below the top: with a view of 300, rows of 90 and a gap of 10,
// that is when the second row drops under 110.
void Com_listTable::checkMoveItems(float m) {
    if (itemRows.size() < 2) return;
    int P = _realRows, L = _logicX;
    if (m > 0 && rowY(0) > _listSz.height) {
        int last = _currentRow + P - 1;
        if (last < L || (last == L && P == L)) moveTopRowToBottom();
    } else if (m < 0 && rowY(1) < _listSz.height - rowH(0) - rowH(1) - _spaceX && _currentRow > 1) {
        moveBottomRowToTop();
    }
}

void Com_listTable::moveTopRowToBottom() {
    Row r = itemRows.front();
    itemRows.erase(itemRows.begin());
    itemRows.push_back(r);
    // Order and counter are updated before drawing, as the draw depends on both. With a pool of 4,
    // going from row 1 to row 2 draws row 5 at the end.
    ++_currentRow;
    renderOneRow(itemRows.back(), _currentRow + _realRows - 1, 1);
}

void Com_listTable::moveBottomRowToTop() {
    // When all rows fit in the view there is nothing earlier to bring in.
    if (_logicX <= _visibleRows) return;
    Row r = itemRows.back();
    itemRows.pop_back();
    itemRows.insert(itemRows.begin(), r);
    --_currentRow;
    renderOneRow(itemRows.front(), _currentRow, 2);
}

// Measures the empty space above the first row. With earlier rows still to come the answer is 0,
// because recycling will fill that space.
float Com_listTable::offTheTop() const {
    if (itemRows.empty()) return 0;
    if (_logicX > _visibleRows && _currentRow > 1) return 0;
    float gap = _listSz.height - (rowY(0) + rowH(0));
    return gap > 0 ? gap : 0;
}

float Com_listTable::offTheBottom() const {
    if (itemRows.empty()) return 0;
    int L = _logicX, P = _realRows;
    if (_currentRow + P - 1 < L && L >= P) return 0;
    float C = dataHeight();
    float v = 0;
    // Content that fills the view is measured by how far its last row has risen above the bottom
    // edge. Shorter content belongs at the top, so there the measure is how far its first row
    // sticks out above the view: an upper edge at 320 in a view of 300 gives 20.
    if (C >= _listSz.height) {
        for (size_t i = itemRows.size(); i-- > 0;)
            if (itemRows[i]._hasData) {
                v = rowY(i);
                break;
            }
    } else {
        for (size_t i = 0; i < itemRows.size(); ++i)
            if (itemRows[i]._hasData) {
                v = rowY(i) + rowH(i) - _listSz.height;
                break;
            }
    }
    return v > 0 ? v : 0;
}

void Com_listTable::checkMoveBackToTop() {
    // Holds back while a move runs or a finger is down, so an overrun stays visible during a drag
    // and is undone after release.
    if (_isMoving || touchType != 3) return;
    float off = offTheTop();
    if (off <= 0) return;
    for (auto& r : itemRows)
        if (auto n = r.node.lock()) {
            n->stopAllActions();
            n->runAction(cca::moveBy(0.1, 0, off));
        }
}

void Com_listTable::checkMoveBackToBottom() {
    if (_isMoving || touchType != 3) return;
    float off = offTheBottom();
    if (off <= 0) return;
    for (auto& r : itemRows)
        if (auto n = r.node.lock()) {
            // The same offset goes to each row, which keeps the gaps between them intact.
            n->stopAllActions();
            n->runAction(cca::moveBy(0.1, 0, -off));
        }
}

void Com_listTable::registerTouchEvent(Node* carrier) {
    auto l = TouchListener::create();
    // Touches are passed on, so the cells under the finger can still react to taps.
    l->setSwallowTouches(false);
    std::weak_ptr<Com_listTable> weak = std::static_pointer_cast<Com_listTable>(shared_from_this());
    l->onTouchBegan = [weak](const Touch& t) {
        auto s = weak.lock();
        if (!s || !s->_scrollEnabled) return false;
        s->touchType = 1;
        if (!util::hitTest(NodeRef(s), t.location)) return false;
        s->_moved = false;
        // beginPos follows the finger during a drag, while beginPos2 keeps the starting point for
        // judging the whole gesture on release.
        s->beginPos = s->beginPos2 = t.location;
        s->beginTime = game::getTime();
        return true;
    };
    l->onTouchMoved = [weak](const Touch& t) {
        auto s = weak.lock();
        // Leaving beginPos alone here means that travel during a running move is not lost but
        // counted in the next event. The same holds for shifts under 2.
        if (!s || s->_isMoving) return;
        s->touchType = 2;
        float d = t.location.y - s->beginPos.y;
        float top = s->offTheTop(), bottom = s->offTheBottom();
        if (std::abs(d) < 2) return;
        s->beginPos = t.location;
        float H = s->_itemSz.height;
        // One drag event moves at most one item height, less any overrun already there: with items
        // of 90 and 60 overrun, 30 remain.
        if (d > 0) d = bottom > 0 ? std::min(d, H - bottom) : std::min(d, H);
        else d = top > 0 ? std::max(d, top - H) : std::max(d, -H);
        if (d != 0) s->moveListBy(d, 0.001, 2);
    };
    l->onTouchEnded = [weak](const Touch& t) {
        auto s = weak.lock();
        if (!s) return;
        s->touchType = 3;
        float d = t.location.y - s->beginPos.y;
        float d2 = t.location.y - s->beginPos2.y;
        if (std::abs(d) < 2 && std::abs(d2) < 2) {
            s->checkMoveBackToTop();
            s->checkMoveBackToBottom();
            return;
        }
        // For a quick swipe, the last small shift says little, so the full travel is used if both
        // point the same way.
        if (game::getTime() - s->beginTime < 200 && d2 != 0 && (d == 0 || (d > 0) == (d2 > 0))) d = d2;
        if ((d < 0 && s->offTheTop() == 0) || (d > 0 && s->offTheBottom() == 0)) {
            double a = std::abs(d), sign = d < 0 ? -1 : 1, H = s->_itemSz.height;
            if (a < 5) {
                s->moveListBy(d, 0.001, 2);
            } else if (a < 70) {
                // A swipe of 40 gives f = 2, so with items of 90 the list runs 180 in 0.12 seconds
                // and 16 steps.
                double f = a / 60 * 3;
                s->moveListBy(sign * std::max(a, H * f), std::max(0.1, 0.06 * f), std::max(10.0, 8 * f));
            } else {
                // Longer swipes scale with the length of the data but are capped at one view of
                // rows, unless the finger itself went further. A swipe of 150 in a view of 300
                // with 10 rows gives 2 rows.
                double p = std::clamp(a / s->_listSz.height, 0.1, 0.2);
                double m = std::min(p * s->_logicX, double(s->_visibleRows));
                s->moveListBy(sign * std::max(a, H * m), 0.3, 30);
            }
        } else {
            s->checkMoveBackToTop();
            s->checkMoveBackToBottom();
        }
    };
    director().eventDispatcher().addTouchListenerWithSceneGraphPriority(l, carrier);
}

Com_listTable& Com_listTable::addSelectListener(Select select, Select unselect) {
    _funcDoSelect = std::move(select);
    _funcUnselect = std::move(unselect);
    return *this;
}

// With callbacks on, the unselect listener runs for each pooled cell that is not selected, not
// just for the one that lost the selection. An index outside the data hands over a null entry.
void Com_listTable::checkSelected(Cell* cell, int index, bool noCallbacks) {
    bool sel = _selectedInd && *_selectedInd == index;
    MyUtil::showSelected(cell, sel);
    if (noCallbacks) return;
    Json entry = index >= 1 && size_t(index) <= _data.size() ? _data[size_t(index) - 1] : Json();
    if (sel && _funcDoSelect) _funcDoSelect(cell, entry, index, *this);
    if (!sel && _funcUnselect) _funcUnselect(cell, entry, index, *this);
}

// Touches just the cells now in the pool and reads their data index from the tag. Entries outside
// it get their mark when renderOneRow() draws them.
Com_listTable& Com_listTable::setSelected(std::optional<int> index, bool noCallbacks) {
    if (!_inited) return *this;
    _selectedInd = index;
    for (auto& r : itemRows)
        for (auto& c : r.rowItems)
            if (auto* cell = c.lock().get()) checkSelected(cell, cell->getTag(), noCallbacks);
    return *this;
}

void Com_listTable::reset() {
    _selectedInd.reset();
    _data = Json::array();
    _hasData = false;
    auto ph = _listView.lock();
    if (!ph) return;
    // Frees the placeholder, so that a later create() builds a new table on it.
    ph->removeUserObject(kWidgetKey);
    // Removing the children may drop the last owner of this table, so this pointer keeps it alive
    // until the method returns.
    auto keep = shared_from_this();
    ph->removeAllChildren();
}

// Runs when the table leaves the scene, which reset() can trigger as well, so it must cope with
// data that is already empty.
void Com_listTable::clean() {
    _listView.reset();
    _data = Json::array();
    _itemModel.reset();
}
