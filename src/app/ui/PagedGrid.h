#pragma once

#include <algorithm>
#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/extends/NodeExtensions.h"
#include "app/extends/cca.h"
#include "app/ui/MyUtil.h"
#include "engine/ui/Layout.h"
#include "engine/ui/PageView.h"
#include "platform/Json.h"

// The options both page grids take.
struct PagedGridOptions {
    engine::ui::WidgetPtr itemModel;
    int repeatX = 0, repeatY = 0;
    float spaceX = 0, spaceY = 0;
    engine::Vec2 offset{0, 0};
    std::optional<double> fadeIn;  // seconds; 0.15 stands for "true"
    bool hideTailItem = false;
    bool noBackToFront = false;
};

// The page bookkeeping the page grids share (Com_pageView, Com_pageViewLarge): the grid kept on
// its page widget, the data cut into pages of `repeatX` rows of `repeatY` cells, the callbacks,
// drawing one cell, building one page and the selection. `Self` is the grid; its callbacks get it.
template <class Self>
class PagedGrid : public std::enable_shared_from_this<Self> {
public:
    using Json = platform::Json;
    using Cell = engine::ui::Widget;
    using Render = std::function<void(Cell* cell, const Json& entry, int index, Self& grid)>;
    using Finish = std::function<void(Self& grid)>;
    using Preprocess = std::function<void(Cell* cell, int index, Self& grid)>;
    using Select = std::function<void(Cell* cell, const Json& entry, int index)>;
    // Called with the page widget and its event after a turn, or with the widget null after a
    // jump of the grid.
    using PageChange = std::function<void(engine::ui::PageView* widget, Self& grid,
                                          std::optional<engine::ui::PageView::EventType> kind)>;

    // The grid kept on that page widget, or null.
    static std::shared_ptr<Self> getWidget(engine::Node* pageView) {
        if (!pageView) return nullptr;
        const std::any* a = pageView->getUserObject(kWidgetKey);
        if (!a) return nullptr;
        auto* p = std::any_cast<std::shared_ptr<Self>>(a);
        return p ? *p : nullptr;
    }

    void setRenderer(Render render, Finish finish, Preprocess preprocess) {
        _renderFunc = std::move(render);
        _renderFinishFunc = std::move(finish);
        _preprocessFunc = std::move(preprocess);
    }
    void setPageData(int page, const Json& entries) {
        if (page < 1) return;
        if (size_t(page) > _pageData.size()) _pageData.resize(size_t(page), Json::array());
        _pageData[size_t(page) - 1] = entries;
    }
    Self& addPageChangeListener(PageChange listener) {
        _pageChagenListener = std::move(listener);
        return self();
    }
    Self& addSelectListener(Select select, Select unselect) {
        _funcDoSelect = std::move(select);
        _funcUnselect = std::move(unselect);
        return self();
    }
    bool isRendering() const { return _isRendering; }
    std::optional<int> getSelected() const { return _selectedInd; }
    // The selection marks of every cell, and the select or unselect callback of each.
    void checkSelected(Cell* cell, int index, bool noCallbacks) {
        const bool sel = _selectedInd && *_selectedInd == index;
        MyUtil::showSelected(cell, sel);
        if (noCallbacks) return;
        Json entry = index >= 1 && size_t(index) <= _data.size() ? _data[size_t(index) - 1] : Json();
        if (sel && _funcDoSelect) _funcDoSelect(cell, entry, index);
        if (!sel && _funcUnselect) _funcUnselect(cell, entry, index);
    }
    // Forgets the selection and the data; the page widget no longer knows the grid.
    void reset() {
        _selectedInd.reset();
        _data = Json::array();
        _pageData.clear();
        if (auto pv = _pageView.lock()) pv->removeUserObject(kWidgetKey);
    }

protected:
    static constexpr const char* kWidgetKey = "_widget";

    // The grid already kept on the widget (its running actions stopped), or null.
    static std::shared_ptr<Self> existing(engine::ui::PageView* pv) {
        pv->setAnchorPoint({0, 0});
        auto grid = getWidget(pv);
        if (grid) pv->stopAllActions();
        return grid;
    }
    // A new grid kept on the widget: the model copied (and taken off its parent), the turn
    // threshold set, and the grid cleaned when the widget leaves the scene.
    static void attach(const std::shared_ptr<Self>& grid, engine::ui::PageView* pv, const PagedGridOptions& opt) {
        pv->setUserObject(kWidgetKey, grid);
        pv->setCustomScrollThreshold(std::min(30.0f, pv->getContentSize().width / 6));
        pv->setTurnThresholdCustom(true);
        grid->_pageView = engine::NodeRef(pv->self());
        if (opt.itemModel) {
            grid->_itemModel = MyUtil::copyModel(*opt.itemModel);
            if (opt.itemModel->getParent()) opt.itemModel->removeFromParent();
        }
        grid->_pageRepeat = opt.repeatX * opt.repeatY;
        std::weak_ptr<Self> weak = grid;
        onNodeExit(pv, [weak] {
            if (auto g = weak.lock()) g->clean();
        });
    }

    Self& self() { return static_cast<Self&>(*this); }
    engine::ui::PageView* pageView() const { return static_cast<engine::ui::PageView*>(_pageView.lock().get()); }
    int dataPages() const { return int(_pageData.size()); }
    int totalPages(int physical) const { return std::max(physical, MyUtil::ceilDiv(int(_data.size()), _pageRepeat)); }

    // The data (an array, else nothing) cut into pages of _pageRepeat entries.
    void splitData(Json data) {
        _data = data.is_array() ? std::move(data) : Json::array();
        _pageData.clear();
        for (size_t i = 0; _pageRepeat > 0 && i < _data.size(); i += size_t(_pageRepeat)) {
            Json chunk = Json::array();
            for (size_t k = i; k < std::min(_data.size(), i + size_t(_pageRepeat)); ++k) chunk.push_back(_data[k]);
            _pageData.push_back(std::move(chunk));
        }
    }

    // One page of rows of model clones, added to the page widget. With a fade-in each row (and,
    // with fadeCells, each cell) cascades its opacity.
    struct BuiltPage {
        std::shared_ptr<engine::ui::Layout> node;
        std::vector<engine::WeakRef<Cell>> cells;  // row by row
    };
    BuiltPage buildPage(const PagedGridOptions& opt, bool fadeCells) {
        BuiltPage page;
        engine::ui::PageView* pv = pageView();
        if (!pv || !_itemModel) return page;
        auto node = engine::ui::Layout::create();
        node->setAnchorPoint({0, 0});
        node->setContentSize(pv->getContentSize());
        const float H = _itemModel->getContentSize().height;
        for (int i = 0; i < opt.repeatX; ++i) {
            auto [row, cells] = MyUtil::createOneRow(_itemModel.get(), opt.repeatY, opt.spaceY, opt.offset.x, true);
            row->setPosition(0, pv->getContentSize().height - H * (i + 1) - opt.spaceX * i - opt.offset.y);
            for (const auto& c : cells) {
                if (auto* mark = c->getChildByName("img_selected")) mark->setVisible(false);
                page.cells.emplace_back(c);
            }
            if (opt.fadeIn) {
                row->setCascadeOpacityEnabled(true);
                if (fadeCells)
                    for (const auto& c : cells) c->setCascadeOpacityEnabled(true);
                row->setOpacity(0);
                row->runAction(cca::fadeIn(*opt.fadeIn));
            }
            node->addChild(row);
        }
        pv->addPage(node);
        page.node = node;
        return page;
    }

    // Draws the cell at row r, column c of data page p: a cell with an entry is tagged with its
    // index, shown (with enableTouch also made touchable) and selectable, then rendered; a cell
    // without one is emptied when it is an item cell. The preprocess callback sees every cell first.
    void drawCell(Cell* cell, int p, int r, int c, int repeatY, bool enableTouch) {
        if (!cell) return;
        const int pos = (r - 1) * repeatY + c;
        const int index = (p - 1) * _pageRepeat + pos;
        if (_preprocessFunc) _preprocessFunc(cell, index, self());
        const Json* chunk = p >= 1 && size_t(p) <= _pageData.size() ? &_pageData[size_t(p) - 1] : nullptr;
        if (chunk && size_t(pos) <= chunk->size()) {
            if (enableTouch) cell->setTouchEnabled(true);
            std::weak_ptr<Self> weak = this->weak_from_this();
            MyUtil::bindGridCell(cell, index, [weak](int tag) {
                auto g = weak.lock();
                if (!g) return false;
                g->setSelected(tag);
                return true;
            });
            Json copy = (*chunk)[size_t(pos) - 1];
            if (_renderFunc) _renderFunc(cell, copy, index, self());
        } else {
            MyUtil::cleanGridCell(cell);
        }
    }

    void selectAmong(const std::vector<Cell*>& cells, std::optional<int> index, bool noCallbacks) {
        _selectedInd = index;
        for (Cell* c : cells) checkSelected(c, c->getTag(), noCallbacks);
    }

    // Lets go of the page widget, the data and the model.
    void release() {
        if (auto pv = _pageView.lock()) pv->removeUserObject(kWidgetKey);
        _pageView.reset();
        _data = Json::array();
        _pageData.clear();
        _itemModel.reset();
    }

    engine::WeakRef<engine::Node> _pageView;
    engine::ui::WidgetPtr _itemModel;
    int _pageRepeat = 0;
    std::vector<Json> _pageData;
    Json _data = Json::array();
    bool _isRendering = false;
    PageChange _pageChagenListener;
    std::optional<int> _selectedInd;
    Select _funcDoSelect, _funcUnselect;
    Render _renderFunc;
    Finish _renderFinishFunc;
    Preprocess _preprocessFunc;
};
