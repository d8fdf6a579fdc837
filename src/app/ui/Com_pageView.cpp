#include "app/ui/Com_pageView.h"

#include <algorithm>

#include "app/extends/NodeExtensions.h"
#include "app/extends/cca.h"
#include "app/ui/GridKit.h"
#include "engine/ui/Layout.h"

using namespace engine;
using namespace engine::ui;
using Json = platform::Json;

namespace {
constexpr const char* kWidgetKey = "_widget";
}

std::shared_ptr<Com_pageView> Com_pageView::getWidget(Node* pv) {
    if (!pv) return nullptr;
    const std::any* a = pv->getUserObject(kWidgetKey);
    if (!a) return nullptr;
    auto* p = std::any_cast<std::shared_ptr<Com_pageView>>(a);
    return p ? *p : nullptr;
}

PageView* Com_pageView::pageView() const { return static_cast<PageView*>(_pageView.lock().get()); }

std::shared_ptr<Com_pageView> Com_pageView::create(PageView* pv, Json data, const Options& opt, Render render,
                                                   Finish finish, Preprocess preprocess) {
    if (!pv) return nullptr;
    pv->setAnchorPoint({0, 0});
    if (auto grid = getWidget(pv)) {
        pv->stopAllActions();
        grid->setRenderer(std::move(render), std::move(finish), std::move(preprocess));
        grid->setData(std::move(data));
        return grid;
    }
    auto grid = std::shared_ptr<Com_pageView>(new Com_pageView());
    pv->setUserObject(kWidgetKey, grid);
    pv->setCustomScrollThreshold(std::min(30.0f, pv->getContentSize().width / 6));
    pv->setTurnThresholdCustom(true);
    grid->_pageView = NodeRef(pv->self());
    if (opt.itemModel) {
        grid->_itemModel = gridkit::copyModel(*opt.itemModel);
        if (opt.itemModel->getParent()) opt.itemModel->removeFromParent();
    }
    grid->_opt = opt;
    grid->_pageRepeat = opt.repeatX * opt.repeatY;
    grid->setRenderer(std::move(render), std::move(finish), std::move(preprocess));
    std::weak_ptr<Com_pageView> weak = grid;
    onNodeExit(pv, [weak] {
        if (auto g = weak.lock()) g->clean();
    });
    grid->setData(std::move(data));
    pv->addEventListener([weak](PageView* w, PageView::EventType kind) {
        auto g = weak.lock();
        if (g && g->_pageChagenListener) g->_pageChagenListener(w, *g, kind);
    });
    return grid;
}

void Com_pageView::setRenderer(Render render, Finish finish, Preprocess preprocess) {
    _renderFunc = std::move(render);
    _renderFinishFunc = std::move(finish);
    _preprocessFunc = std::move(preprocess);
}

Com_pageView& Com_pageView::setData(Json data) {
    _data = data.is_array() ? std::move(data) : Json::array();
    _pageData.clear();
    for (size_t i = 0; _pageRepeat > 0 && i < _data.size(); i += size_t(_pageRepeat)) {
        Json chunk = Json::array();
        for (size_t k = i; k < std::min(_data.size(), i + size_t(_pageRepeat)); ++k) chunk.push_back(_data[k]);
        _pageData.push_back(std::move(chunk));
    }
    render();
    return *this;
}

void Com_pageView::setPageData(int page, const Json& entries) {
    if (page < 1) return;
    if (size_t(page) > _pageData.size()) _pageData.resize(size_t(page), Json::array());
    _pageData[size_t(page) - 1] = entries;
}

std::optional<int> Com_pageView::getTotalPage() const {
    return std::max(int(_pages.size()), gridkit::ceilDiv(int(_data.size()), _pageRepeat));
}

int Com_pageView::getCurrentPageIndex() const {
    PageView* pv = pageView();
    return pv ? int(pv->getCurrentPageIndex()) + 1 : 1;
}

void Com_pageView::render() {
    setSelected(std::nullopt, true);
    PageView* pv = pageView();
    if (!pv) return;
    pv->stopAllActions();
    _isRendering = true;
    int last = dataPages();
    if (last == 0) {
        renderPage(1);
        adjustView();
        return;
    }
    if (_opt.delayRender) {
        renderPage(1);
        if (last > 1) {
            std::weak_ptr<Com_pageView> weak = weak_from_this();
            pv->runAction(cca::seq({cca::delay(0.01), cca::callFunc([weak, last] {
                                        auto g = weak.lock();
                                        if (!g) return;
                                        for (int p = 2; p <= last; ++p) g->renderPage(p);
                                    })}));
        }
    } else {
        for (int p = 1; p <= last; ++p) renderPage(p);
    }
}

Com_pageView::Page Com_pageView::createPage() {
    Page page;
    PageView* pv = pageView();
    if (!pv || !_itemModel) return page;
    auto node = Layout::create();
    node->setAnchorPoint({0, 0});
    node->setContentSize(pv->getContentSize());
    float H = _itemModel->getContentSize().height;
    for (int i = 0; i < _opt.repeatX; ++i) {
        auto row = gridkit::createOneRow(*_itemModel, _opt.repeatY, _opt.spaceY, _opt.offset.x);
        row.node->setPosition(0, pv->getContentSize().height - H * (i + 1) - _opt.spaceX * i - _opt.offset.y);
        for (Cell* c : row.cells) {
            if (auto* mark = c->getChildByName("img_selected")) mark->setVisible(false);
            page.cells.emplace_back(std::static_pointer_cast<Cell>(c->self()));
        }
        if (_opt.fadeIn) {
            row.node->setCascadeOpacityEnabled(true);
            for (Cell* c : row.cells) c->setCascadeOpacityEnabled(true);
            row.node->setOpacity(0);
            row.node->runAction(cca::fadeIn(*_opt.fadeIn));
        }
        node->addChild(row.node);
    }
    pv->addPage(node);
    page.node = node;
    return page;
}

void Com_pageView::renderPage(int p) {
    PageView* pv = pageView();
    if (!pv || p < 1) return;
    int last = dataPages();
    if (p == 1) {
        if (!_opt.noBackToFront) {
            if (pv->getPageCount() > 0) pv->setCurrentPageIndex(0);
        } else if (int(pv->getCurrentPageIndex()) + 1 > last && pv->getPageCount() > 0) {
            pv->setCurrentPageIndex(size_t(std::max(last, 1) - 1));
        }
    }
    if (p <= last || p == 1) {
        while (int(_pages.size()) < p) _pages.emplace_back();
        Page& page = _pages[size_t(p) - 1];
        if (!page.node.alive()) page = createPage();
        for (int r = 1; r <= _opt.repeatX; ++r)
            for (int c = 1; c <= _opt.repeatY; ++c)
                renderItem(cellAt(page, size_t((r - 1) * _opt.repeatY + c - 1)), p, r, c);
        if (p == 1 && !_opt.noBackToFront && pv->getPageCount() > 0) pv->setCurrentPageIndex(0);
        if (p == last || last == 0) {
            adjustView();
            if (_renderFinishFunc) _renderFinishFunc(*this);
        }
        _isRendering = false;
    }
}

void Com_pageView::renderItem(Cell* cell, int p, int r, int c) {
    if (!cell) return;
    int pos = (r - 1) * _opt.repeatY + c;
    int index = (p - 1) * _pageRepeat + pos;
    if (_preprocessFunc) _preprocessFunc(cell, index, *this);
    const Json* chunk = size_t(p) <= _pageData.size() ? &_pageData[size_t(p) - 1] : nullptr;
    if (chunk && size_t(pos) <= chunk->size()) {
        cell->setTag(index);
        cell->setVisible(true);
        std::weak_ptr<Com_pageView> weak = weak_from_this();
        bool item = gridkit::isItemCell(cell);
        cell->addClickEventListener([weak, item](Widget* w) {
            auto g = weak.lock();
            if (!g) return;
            g->setSelected(w->getTag());
            if (item && gridkit::itemCellOps().showTips) gridkit::itemCellOps().showTips(w);
        });
        Json copy = (*chunk)[size_t(pos) - 1];
        if (_renderFunc) _renderFunc(cell, copy, index, *this);
    } else if (gridkit::isItemCell(cell) && gridkit::itemCellOps().clean) {
        gridkit::itemCellOps().clean(cell);
    }
}

void Com_pageView::adjustView() {
    PageView* pv = pageView();
    if (!pv) return;
    int last = dataPages();
    int stop = _opt.keepFirstPage ? 2 : 1;
    for (int p = int(_pages.size()); p >= stop; --p) {
        if (p <= last) break;
        if (auto n = _pages[size_t(p) - 1].node.lock()) pv->removePage(n.get());
        _pages.erase(_pages.begin() + (p - 1));
    }
    if (_opt.hideTailItem && !_pages.empty()) {
        const Page& page = _pages.back();
        int p = int(_pages.size());
        size_t have = size_t(p) <= _pageData.size() ? _pageData[size_t(p) - 1].size() : 0;
        for (size_t i = have; i < page.cells.size(); ++i)
            if (Cell* c = cellAt(page, i)) c->setVisible(false);
    }
}

void Com_pageView::updateCurrentPage() { renderPage(getCurrentPageIndex()); }

void Com_pageView::scrollToPage(int index0) {
    if (PageView* pv = pageView()) pv->scrollToPage(size_t(std::max(0, index0)));
}

void Com_pageView::scrollToPrevPage() {
    PageView* pv = pageView();
    if (pv && pv->getCurrentPageIndex() > 0) pv->scrollToPage(pv->getCurrentPageIndex() - 1);
}

void Com_pageView::scrollToNextPage() {
    PageView* pv = pageView();
    if (pv && int(pv->getCurrentPageIndex()) < *getTotalPage() - 1) pv->scrollToPage(pv->getCurrentPageIndex() + 1);
}

void Com_pageView::jumpToPage(int p) {
    PageView* pv = pageView();
    if (!pv || p < 1 || p > dataPages() || size_t(p) > pv->getPageCount()) return;
    pv->setCurrentPageIndex(size_t(p) - 1);
    if (_pageChagenListener) _pageChagenListener(nullptr, *this, std::nullopt);
}

Com_pageView& Com_pageView::addPageChangeListener(PageChange listener) {
    _pageChagenListener = std::move(listener);
    return *this;
}

std::vector<Com_pageView::Cell*> Com_pageView::getItems(std::optional<int> page) const {
    std::vector<Cell*> out;
    if (page && *page >= 1 && size_t(*page) <= _pages.size()) {
        for (size_t i = 0; i < _pages[size_t(*page) - 1].cells.size(); ++i)
            if (Cell* c = cellAt(_pages[size_t(*page) - 1], i)) out.push_back(c);
        return out;
    }
    return allCells();
}

std::vector<Com_pageView::Cell*> Com_pageView::allCells() const {
    std::vector<Cell*> out;
    for (const auto& p : _pages)
        for (size_t i = 0; i < p.cells.size(); ++i)
            if (Cell* c = cellAt(p, i)) out.push_back(c);
    return out;
}

Com_pageView& Com_pageView::addSelectListener(Select select, Select unselect) {
    _funcDoSelect = std::move(select);
    _funcUnselect = std::move(unselect);
    return *this;
}

void Com_pageView::checkSelected(Cell* cell, int index, bool noCallbacks) {
    bool sel = _selectedInd && *_selectedInd == index;
    gridkit::showSelected(cell, sel);
    if (noCallbacks) return;
    Json entry = index >= 1 && size_t(index) <= _data.size() ? _data[size_t(index) - 1] : Json();
    if (sel && _funcDoSelect) _funcDoSelect(cell, entry, index);
    if (!sel && _funcUnselect) _funcUnselect(cell, entry, index);
}

Com_pageView& Com_pageView::setSelected(std::optional<int> index, bool noCallbacks) {
    _selectedInd = index;
    for (Cell* c : allCells()) checkSelected(c, c->getTag(), noCallbacks);
    return *this;
}

void Com_pageView::reset() {
    _selectedInd.reset();
    _data = Json::array();
    _pageData.clear();
    if (auto pv = _pageView.lock()) pv->removeUserObject(kWidgetKey);
}

void Com_pageView::clean() {
    auto keep = shared_from_this();
    if (auto pv = _pageView.lock()) pv->removeUserObject(kWidgetKey);
    _pageView.reset();
    _data = Json::array();
    _pageData.clear();
    _itemModel.reset();
}
