/*
 * Binds a JSON array to the cells of an engine list and redraws them when the data changes. create
 * finds or builds the grid of a container, setData stores the array and calls render, and render
 * goes through drawUpTo and renderItem before adjustItems drops surplus rows. _drawn marks how far
 * the cells are filled and _last where they end; a timer closes the distance between them while a
 * long list scrolls. The container owns the grid, so delayed actions and tap handlers hold it
 * weakly and look it up again when they run.
 */
#include "app/ui/Com_listView.h"

#include <cmath>

#include "app/extends/NodeExtensions.h"
#include "app/game/game.h"
#include "app/ui/Com_item.h"
#include "app/ui/MyUtil.h"
#include "app/util/Widget.h"
#include "engine/Actions.h"

namespace ui = engine::ui;

namespace {
constexpr const char* kGridKey = "_widget";
constexpr const char* kModelKey = "_itemModel";
constexpr const char* kHookKey = "_hasNodeEventListener";
constexpr int kTagSecondBatch = 9301;

}  // namespace

// The pointer form of any_cast gives null on a type mismatch instead of throwing, so a missing
// key, a foreign value and a grid already destroyed all end in null.
Com_listView::Ptr Com_listView::getWidget(engine::Node* container) {
    if (!container) return nullptr;
    const std::any* a = container->getUserObject(kGridKey);
    if (!a) return nullptr;
    auto* weak = std::any_cast<std::weak_ptr<Com_listView>>(a);
    return weak ? weak->lock() : nullptr;
}

// Draws as far as the index first, because in a long list the row may not have been created yet.
// An index past the end draws all that is left and is then looked up like any other.
ui::Widget* Com_listView::getItemByIndex(engine::Node* container, int index) {
    auto g = getWidget(container);
    if (!g) return nullptr;
    g->drawUpTo(index);
    return g->cellAt(index);
}

Com_listView::Ptr Com_listView::create(ui::ListView* container, const platform::Json& data, const Options& o,
                                       Render render, Finish finish, Preprocess preprocess) {
    if (!container) return nullptr;
    if (auto g = getWidget(container)) {
        g->refreshView();
        g->_params = o.params;
        g->setRenderer(std::move(render), std::move(finish), std::move(preprocess));
        g->setData(data);
        return g;
    }
    auto g = std::make_shared<Com_listView>();
    // The container keeps its grid alive; the grid points back without owning.
    container->setUserObject("_gridOwner", g);
    container->setUserObject(kGridKey, std::weak_ptr<Com_listView>(g));
    // Guide steps count the grid's cells, not the container's rows.
    container->setUserObject(kKitItemsKey, KitItemsOfNode([](engine::Node* n) {
                                 std::vector<engine::Node*> out;
                                 if (auto grid = getWidget(n))
                                     for (auto* c : grid->getItems()) out.push_back(c);
                                 return out;
                             }));
    g->_listView = container;
    g->_listRef = engine::NodeRef(container);
    g->_params = o.params;
    // Both counts are at least 1: _repeatY divides cell counts in several places below, and
    // _repeatX is the number of rows built up front.
    g->_repeatX = std::max(1, o.repeatX.value_or(1));
    g->_repeatY = std::max(1, o.repeatY.value_or(1));
    g->_spaceX = o.spaceX.value_or(container->getItemsMargin());
    g->_spaceY = o.spaceY.value_or(0);
    g->_delayRender = o.delayRender.value_or(true);
    g->_hideTailItem = o.hideTailItem.value_or(true);
    g->_checkClickGap = o.checkClickGap.value_or(250);
    if (o.scrollbar) container->setScrollBarEnabled(*o.scrollbar);
    ui::Widget* model = o.itemModel;
    // The first item serves as the model only while no model is stored on the container. Once one
    // is stored, item 0 may be a row built by the grid rather than a template.
    if (!model && container->getItemCount() > 0 && !container->getUserObject(kModelKey)) model = container->getItem(0);
    // The order matters. setItemModel empties the list, so it has to come before initList adds
    // rows, and those rows are cloned from the model. The callbacks must be in place before
    // setData, which renders at once.
    g->setItemModel(model);
    g->setRenderer(std::move(render), std::move(finish), std::move(preprocess));
    g->initList();
    g->setData(data);
    // One exit hook per container is enough, even if a grid is reset and another one created,
    // since the hook fetches whichever grid is attached when the node exits.
    if (!container->getUserObject(kHookKey)) {
        std::weak_ptr<Com_listView> weak = g;
        engine::NodeRef ref(container);
        ::onNodeExit(container, [ref] {
            if (auto n = ref.lock())
                if (auto grid = getWidget(n.get())) grid->clean();
        });
        container->setUserObject(kHookKey, true);
    }
    return g;
}

// A cell that no longer exists leaves a null in its place, so that position k - 1 still belongs to
// cell k. Callers have to test each pointer.
std::vector<ui::Widget*> Com_listView::getItems() const {
    std::vector<ui::Widget*> out;
    for (auto& r : _itemCells) {
        auto n = r.lock();
        out.push_back(dynamic_cast<ui::Widget*>(n.get()));
    }
    return out;
}

ui::Widget* Com_listView::cellAt(int k) const {
    if (k < 1 || k > static_cast<int>(_itemCells.size())) return nullptr;
    auto n = _itemCells[k - 1].lock();
    return dynamic_cast<ui::Widget*>(n.get());
}

// Without a model the clone stored on the container is used again, which lets a grid be rebuilt
// after reset. If there is none either, _itemModel stays empty and createOneRow builds nothing.
Com_listView& Com_listView::setItemModel(ui::Widget* model) {
    if (!_listView) return *this;
    if (!model) {
        if (const std::any* a = _listView->getUserObject(kModelKey)) {
            if (auto* p = std::any_cast<ui::WidgetPtr>(a)) {
                _itemModel = *p;
                _itemSz = _itemModel->getContentSize();
                return *this;
            }
        }
    }
    _itemModel.reset();
    if (!model) return *this;
    // The grid works on a clone because the given widget may itself be an item of the list, which
    // is emptied below.
    _itemModel = MyUtil::cloneWidget(model);
    _itemModel->setVisible(true);
    if (auto* mark = _itemModel->getChildByName("img_selected")) mark->setVisible(false);
    _itemSz = _itemModel->getContentSize();
    _listView->setUserObject(kModelKey, _itemModel);
    // A model that is the list's first item leaves with removeAllItems; one that has another
    // parent is detached by hand.
    bool first = _listView->getItemCount() > 0 && _listView->getItem(0) == model;
    if (!first && model->getParent()) model->removeFromParent();
    _listView->removeAllItems();
    return *this;
}

Com_listView& Com_listView::setData(const platform::Json& data) {
    // Anything but an array is stored as null, so the is_array tests further down are enough to
    // detect missing data.
    _data = data.is_array() ? data : platform::Json();
    render();
    return *this;
}

Com_listView& Com_listView::setRenderer(Render r, Finish f, Preprocess p) {
    _renderFunc = std::move(r);
    _renderFinishFunc = std::move(f);
    _preprocessFunc = std::move(p);
    return *this;
}

// Builds only the minimum of _repeatX rows, once; renderItem adds further rows when it meets an
// index without a cell.
void Com_listView::initList() {
    if (_inited || !_listView) return;
    _listView->setItemsMargin(_spaceX);
    for (int i = 0; i < _repeatX; ++i) createOneRow(i);
    _inited = true;
}

// The row number i counts from 0, while cells count from 1: with 3 cells per row, i = 2 gives base
// 6 and holds cells 7 to 9. The new row is appended to the list whatever i is, so rows have to be
// created in ascending order for _rows[i] to match its place on screen.
std::vector<ui::Widget*> Com_listView::createOneRow(int i) {
    std::vector<ui::Widget*> out;
    if (!_itemModel || !_listView) return out;
    auto [row, cells] = MyUtil::createOneRow(_itemModel.get(), _repeatY, _spaceY);
    size_t base = static_cast<size_t>(i) * _repeatY;
    if (_itemCells.size() < base + _repeatY) _itemCells.resize(base + _repeatY);
    for (int j = 0; j < _repeatY; ++j) {
        _itemCells[base + j] = engine::NodeRef(cells[j]);
        out.push_back(cells[j].get());
    }
    _listView->pushBackCustomItem(row);
    if (static_cast<int>(_rows.size()) <= i) _rows.resize(i + 1);
    _rows[i] = engine::NodeRef(row);
    return out;
}

Com_listView& Com_listView::render() {
    // The old selection is cleared silently, as its index refers to the previous data.
    setSelected(std::nullopt, true);
    if (!_listView) return *this;
    // A second batch or timer left from the previous render would go on drawing with limits worked
    // out for the old data.
    _listView->stopActionByTag(kTagSecondBatch);
    stopFollowing();
    _drawn = 0;
    int n = _data.is_array() ? static_cast<int>(_data.size()) : 0;
    // Rounds up to whole rows and never below the minimum grid. With 7 entries, 3 cells per row
    // and _repeatX = 2 this is max(6, 9) = 9, so cells 8 and 9 are blanks; with no entries it is
    // 6.
    _last = std::max(_repeatX * _repeatY, static_cast<int>(std::ceil(double(n) / _repeatY)) * _repeatY);
    // A long list is drawn as far as it is seen, never whole in one frame.
    const int batch = _last <= kWholeList ? _last : std::max(kWholeList, seenCells());
    if (_delayRender) {
        if (!_data.is_array()) return *this;
        float rowH = _itemSz.height + _spaceX;
        // Counts the rows that fit the view height, rounded up: height 450 and a row step of 100
        // give 5 rows. If the step is not positive, all entries count as visible.
        int visible = rowH > 0 ? static_cast<int>(std::ceil(_listView->getContentSize().height / rowH)) * _repeatY : n;
        int first = std::min(visible, n);
        drawUpTo(first, false);
        // The visible cells appear first and the rest follows after a short delay. Trimming and
        // the finish callback wait for that second part, so the callback runs once per render,
        // after the whole batch is drawn.
        if (first < batch) {
            std::weak_ptr<Com_listView> weak = weak_from_this();
            auto seq = engine::Sequence::create({engine::DelayTime::create(0.01), engine::CallFunc::create([weak, first, batch] {
                                                     auto g = weak.lock();
                                                     if (!g) return;
                                                     g->drawUpTo(batch, false);
                                                     g->adjustItems();
                                                     if (g->_renderFinishFunc) g->_renderFinishFunc(*g);
                                                     // A selection made between the two parts could not
                                                     // mark a cell beyond the first one, so it is applied
                                                     // again here.
                                                     if (g->_selectedInd && *g->_selectedInd > first)
                                                         g->setSelected(*g->_selectedInd);
                                                     g->followScroll();
                                                 })});
            seq->setTag(kTagSecondBatch);
            _listView->runAction(seq);
        } else {
            adjustItems();
            if (_renderFinishFunc) _renderFinishFunc(*this);
            followScroll();
        }
        return *this;
    }
    if (_data.is_array()) {
        drawUpTo(batch, false);
        adjustItems();
    }
    if (_renderFinishFunc) _renderFinishFunc(*this);
    followScroll();
    return *this;
}

// Fills only the cells after _drawn, so asking again for a smaller k costs nothing and leaves
// drawn cells alone. With 3 cells per row, k = 4 draws up to cell 6, unless _last comes earlier.
void Com_listView::drawUpTo(int k, bool reselect) {
    if (!_data.is_array() || !_listView) return;
    const int from = _drawn;
    // Whole rows: a row never shows cells of the model beside drawn ones.
    const int to = std::min(static_cast<int>(std::ceil(double(k) / _repeatY)) * _repeatY, _last);
    if (to <= from) return;
    for (int i = from + 1; i <= to; ++i) renderItem(i);
    _drawn = to;
    // Applied only if the selected cell is among the new ones; otherwise scrolling would call the
    // select listeners again for no reason.
    if (reselect && _selectedInd && *_selectedInd > from && *_selectedInd <= to) setSelected(*_selectedInd);
}

// Without a list, or with a step that is not positive, no depth can be worked out and the whole
// list counts as seen.
int Com_listView::seenCells() const {
    if (!_listView) return _last;
    const engine::Size view = _listView->getContentSize();
    const engine::Size inner = _listView->getInnerContainerSize();
    const engine::Vec2 pos = _listView->getInnerContainerPosition();
    const bool across = _listView->getDirection() == ui::ScrollView::Direction::HORIZONTAL;
    const float step = (across ? _itemSz.width : _itemSz.height) + _spaceX;
    if (step <= 0) return _last;
    // How deep the view reaches from the first row, and one view further.
    const float depth = across ? -pos.x + 2 * view.width : pos.y + inner.height + view.height;
    // Example for a vertical list at its top: view height 400, inner height 5000 and position
    // -4600 give a depth of 800. With a step of 100 and 3 cells per row that is 8 rows, or 24
    // cells. Scrolling on by 1000 raises the depth to 1800.
    const double rows = std::ceil(std::max(0.0f, depth) / step);
    return static_cast<int>(std::min<double>(_last, rows * _repeatY));
}

// A nonzero _followTimer means a timer is already running, and a fully drawn list needs none.
void Com_listView::followScroll() {
    if (!_listView || _followTimer || _drawn >= _last) return;
    std::weak_ptr<Com_listView> weak = weak_from_this();
    _followTimer = _listView->schedule(
        [weak](double) {
            auto g = weak.lock();
            if (!g || !g->_listView) return;
            const int before = g->_drawn;
            g->drawUpTo(g->seenCells());
            if (g->_drawn != before) g->adjustItems();
            // The timer ends itself once there is nothing left to draw.
            if (g->_drawn >= g->_last) g->stopFollowing();
        },
        0);
}

void Com_listView::stopFollowing() {
    if (_followTimer && _listView) _listView->unschedule(_followTimer);
    // Back to 0, or followScroll would take the old id for a running timer and never start
    // another.
    _followTimer = 0;
}

void Com_listView::renderItem(int k) {
    const platform::Json* entry = nullptr;
    if (_data.is_array() && k >= 1 && k <= static_cast<int>(_data.size())) entry = &_data[k - 1];
    ui::Widget* cell = cellAt(k);
    if (!cell) {
        // Finds the row of the missing cell, counted from 0: k = 7 with 3 cells per row gives 3 -
        // 1 = 2.
        createOneRow(static_cast<int>(std::ceil(double(k) / _repeatY)) - 1);
        cell = cellAt(k);
        if (!cell) return;
    }
    Com_item* item = asItemCell(cell);
    if (entry) {
        // The tag carries the index: the tap handlers and setSelected read it back to learn which
        // entry a cell shows.
        cell->setTag(k);
        cell->setVisible(true);
        std::weak_ptr<Com_listView> weak = weak_from_this();
        engine::NodeRef ref(cell);
        if (item) {
            // The cell is selected before its own click handler runs, so that handler already sees
            // the new selection. The tap gap below does not apply to these cells.
            item->setTapBehaviour([weak, ref] {
                auto g = weak.lock();
                auto n = ref.lock();
                auto* c = asItemCell(n.get());
                if (!g || !c) return;
                g->setSelected(c->getTag());
                c->clickHandler();
            });
        } else {
            cell->setTouchEnabled(true);
            cell->addClickEventListener([weak](ui::Widget* w) {
                auto g = weak.lock();
                if (!g) return;
                int64_t now = game::getTime();
                // With a gap of 250, a tap 249 after the last accepted one is dropped and one at
                // 250 passes. Dropped taps do not renew _lastClickTime, so steady tapping still
                // gets through.
                if (g->_checkClickGap > 0 && now - g->_lastClickTime < g->_checkClickGap) return;
                g->_lastClickTime = now;
                g->setSelected(w->getTag());
            });
        }
        if (_renderFunc) _renderFunc(cell, *entry, k, *this);
    } else {
        // A cell without an entry fills up the last row or the minimum grid. With _hideTailItem
        // off it stays visible as an empty slot.
        if (item) item->clean();
        if (_hideTailItem) cell->setVisible(false);
    }
}

// Removes rows from the end until the data just fits, but keeps at least _repeatX. With 7 entries,
// 3 cells per row and 5 rows left from a longer list, 3 rows are needed, so 2 rows and 6 cells go.
// The list items, _rows and _itemCells shrink together to keep their positions matched.
void Com_listView::adjustItems() {
    if (!_data.is_array() || !_listView) return;
    int needed = std::max(_repeatX, static_cast<int>(std::ceil(double(_data.size()) / _repeatY)));
    while (static_cast<int>(_rows.size()) > needed) {
        if (_listView->getItemCount() > 0) _listView->removeLastItem();
        _rows.pop_back();
        for (int j = 0; j < _repeatY && !_itemCells.empty(); ++j) _itemCells.pop_back();
    }
}

Com_listView& Com_listView::addSelectListener(SelectListener select, SelectListener unselect) {
    _funcDoSelect = std::move(select);
    _funcUnselect = std::move(unselect);
    return *this;
}

void Com_listView::checkSelected(ui::Widget* cell, int index, bool noCallbacks) {
    if (!cell) return;
    bool sel = _selectedInd && index == *_selectedInd;
    if (auto* mark = cell->getChildByName("img_selected")) mark->setVisible(sel);
    if (cell->getDescription() == "Button")
        cell->setBrightStyle(sel ? ui::Widget::BrightStyle::HIGHLIGHT : ui::Widget::BrightStyle::NORMAL);
    if (noCallbacks) return;
    platform::Json entry;
    if (_data.is_array() && index >= 1 && index <= static_cast<int>(_data.size())) entry = _data[index - 1];
    // A listener may reset the grid and so release the container's reference to it; this one keeps
    // the object alive until the call returns.
    auto keep = shared_from_this();
    if (sel) {
        if (_funcDoSelect) _funcDoSelect(cell, entry, index, *this);
    } else if (_funcUnselect) {
        // Runs for each cell that is not selected, not only for the one that just lost the
        // selection.
        _funcUnselect(cell, entry, index, *this);
    }
}

// Goes through all existing cells and lets each compare its tag with the index. An index whose
// cell is not drawn yet is remembered, and drawUpTo marks the cell when it gets there. Before
// initList the call has no effect.
Com_listView& Com_listView::setSelected(std::optional<int> index, bool noCallbacks) {
    if (!_inited) return *this;
    _selectedInd = index;
    for (auto* c : getItems())
        if (c) checkSelected(c, c->getTag(), noCallbacks);
    return *this;
}

std::optional<int> Com_listView::getSelected() const {
    if (!_inited) return std::nullopt;
    return _selectedInd;
}

// Fades out row n, counted from 1, then shifts the rows behind it by whole row steps to close the
// gap. The data and _rows stay as they are; the change is only visual until the next refreshView.
void Com_listView::moveRowsAfter(int n, MoveOptions o, std::function<void()> done) {
    if (n < 1 || n > static_cast<int>(_rows.size())) return;
    _needForceDoLayout = true;
    auto row = _rows[n - 1].lock();
    if (!row) return;
    // Lets the fade of the row reach the widgets inside it.
    util::setCascadeOpacityEnabled(row.get(), true);
    // Since _rows counts from 0, begin() + n is the first row behind row n.
    std::vector<engine::NodeRef> after(_rows.begin() + n, _rows.end());
    float gap = _listView ? _listView->getItemsMargin() : 0;
    auto onFaded = engine::CallFunc::create([after, gap, o, done] {
        if (after.empty()) {
            if (done) done();
            return;
        }
        for (size_t i = 0; i < after.size(); ++i) {
            auto r = after[i].lock();
            if (!r) continue;
            // A row 90 high with a gap of 10 moves by 100 for each step in moveRows.
            float dy = (r->getContentSize().height + gap) * o.moveRows;
            auto mv = engine::MoveBy::create(o.moveTime, {0, dy});
            // The done callback hangs on the last row's move, so it runs once and not per row. If
            // no rows follow, it runs right after the fade.
            if (i + 1 == after.size() && done)
                r->runAction(engine::Sequence::create({mv, engine::CallFunc::create(done)}));
            else
                r->runAction(mv);
        }
    });
    row->runAction(engine::Sequence::create({engine::FadeOut::create(o.fadeTime), onFaded}));
}

// Takes p as a share from 0 to 1, while the engine list expects percent. The top can be reached
// without drawing more cells.
void Com_listView::jumpToPercent(float p) {
    if (!_listView) return;
    // A share of the whole list needs the whole list.
    if (p > 0) drawUpTo(_last);
    _listView->jumpToPercentVertical(p * 100);
}

// Undoes moveRowsAfter: the layout is redone only if rows were shifted, and faded rows become
// opaque again, as they are reused for the next data.
void Com_listView::refreshView() {
    if (_needForceDoLayout && _listView) {
        _listView->refreshView();
        _needForceDoLayout = false;
    }
    for (auto& r : _rows)
        if (auto n = r.lock()) n->setOpacity(255);
}

void Com_listView::reset() {
    stopFollowing();
    _drawn = 0;
    _selectedInd.reset();
    _data = platform::Json();
    if (!_listView) return;
    // Removing "_gridOwner" below may drop the last reference to this grid; keep holds it until
    // the function returns. The model stored under kModelKey stays on the container, so a later
    // create can do without one.
    auto keep = shared_from_this();
    _listView->removeUserObject(kGridKey);
    _listView->removeAllItems();
    _rows.clear();
    _itemCells.clear();
    _listView->removeUserObject("_gridOwner");
}

// Called when the container's node exits. With _listView null, the drawing methods return early
// from then on.
void Com_listView::clean() {
    stopFollowing();
    _data = platform::Json();
    _itemModel.reset();
    _listView = nullptr;
}
