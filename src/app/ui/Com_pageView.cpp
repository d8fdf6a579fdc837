/*
 * Shows data as pages of cells inside an engine PageView. setData splits the data and renders it,
 * and renderPage builds a page when it is first needed, fills its cells and, at the last page,
 * lets adjustView trim what is left over. Pages count from 1 in this class, apart from
 * scrollToPage, while the PageView itself counts from 0. Later pages may be drawn after a short
 * delay, so for a moment the view can hold fewer pages than the data has.
 */
#include "app/ui/Com_pageView.h"

#include <algorithm>

#include "app/extends/cca.h"

using namespace engine;
using namespace engine::ui;
using Json = platform::Json;

std::shared_ptr<Com_pageView> Com_pageView::create(PageView* pv, Json data, const Options& opt, Render render,
                                                   Finish finish, Preprocess preprocess) {
    if (!pv) return nullptr;
    // On a view that already has a grid, opt is not read; just the callbacks and the data are
    // replaced.
    if (auto grid = existing(pv)) {
        grid->setRenderer(std::move(render), std::move(finish), std::move(preprocess));
        grid->setData(std::move(data));
        return grid;
    }
    auto grid = std::shared_ptr<Com_pageView>(new Com_pageView());
    attach(grid, pv, opt);
    grid->_opt = opt;
    // The callbacks have to be set before setData, which renders straight away.
    grid->setRenderer(std::move(render), std::move(finish), std::move(preprocess));
    grid->setData(std::move(data));
    std::weak_ptr<Com_pageView> weak = grid;
    // Added once per grid and after the first render call, so page events raised during that call
    // do not reach the listener. The weak reference keeps the view's listener from owning the
    // grid.
    pv->addEventListener([weak](PageView* w, PageView::EventType kind) {
        auto g = weak.lock();
        if (g && g->_pageChagenListener) g->_pageChagenListener(w, *g, kind);
    });
    return grid;
}

Com_pageView& Com_pageView::setData(Json data) {
    splitData(std::move(data));
    render();
    return *this;
}

int Com_pageView::getCurrentPageIndex() const {
    PageView* pv = pageView();
    return pv ? int(pv->getCurrentPageIndex()) + 1 : 1;
}

void Com_pageView::render() {
    setSelected(std::nullopt, true);
    PageView* pv = pageView();
    if (!pv) return;
    // Cancels the delayed drawing of an earlier render, which would otherwise still run with an
    // outdated page count. It stops other actions running on the view as well.
    pv->stopAllActions();
    _isRendering = true;
    int last = dataPages();
    // Without data, page 1 still goes through renderPage, so the finish callback runs for an empty
    // grid too.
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
    BuiltPage built = buildPage(_opt, true);
    Page page;
    page.cells = std::move(built.cells);
    if (built.node) page.node = built.node;
    return page;
}

// Draws one page and, at the last one, finishes the render. Pages therefore have to be drawn in
// ascending order, or the finish callback would run while earlier pages are still old.
void Com_pageView::renderPage(int p) {
    PageView* pv = pageView();
    if (!pv || p < 1) return;
    int last = dataPages();
    if (p == 1) {
        if (!_opt.noBackToFront) {
            // With noBackToFront the player stays on the current page unless it has vanished: on
            // page 5 with only 3 pages left, the index becomes 2, the third page.
            if (pv->getPageCount() > 0) pv->setCurrentPageIndex(0);
        } else if (int(pv->getCurrentPageIndex()) + 1 > last && pv->getPageCount() > 0) {
            pv->setCurrentPageIndex(size_t(std::max(last, 1) - 1));
        }
    }
    if (p <= last || p == 1) {
        while (int(_pages.size()) < p) _pages.emplace_back();
        Page& page = _pages[size_t(p) - 1];
        // Covers both a page never built and one whose node has been destroyed meanwhile.
        if (!page.node.alive()) page = createPage();
        // Cells lie row by row in one vector: with repeatY = 4, row 2 and column 3 give position 4
        // + 2 = 6.
        for (int r = 1; r <= _opt.repeatX; ++r)
            for (int c = 1; c <= _opt.repeatY; ++c)
                renderItem(cellAt(page, size_t((r - 1) * _opt.repeatY + c - 1)), p, r, c);
        // Repeated because on a first render the view had no page yet when the same step was tried
        // above.
        if (p == 1 && !_opt.noBackToFront && pv->getPageCount() > 0) pv->setCurrentPageIndex(0);
        if (p == last || last == 0) {
            adjustView();
            if (_renderFinishFunc) _renderFinishFunc(*this);
        }
        _isRendering = false;
    }
}

void Com_pageView::adjustView() {
    PageView* pv = pageView();
    if (!pv) return;
    int last = dataPages();
    // With keepFirstPage the loop ends at page 2, so page 1 survives even when there is no data.
    int stop = _opt.keepFirstPage ? 2 : 1;
    for (int p = int(_pages.size()); p >= stop; --p) {
        if (p <= last) break;
        if (auto n = _pages[size_t(p) - 1].node.lock()) pv->removePage(n.get());
        // Going from the last page down keeps the positions of the pages still to be checked
        // valid.
        _pages.erase(_pages.begin() + (p - 1));
    }
    if (_opt.hideTailItem && !_pages.empty()) {
        const Page& page = _pages.back();
        int p = int(_pages.size());
        // Only the last page can be partly filled. With 6 entries on a page of 8 cells, positions
        // 6 and 7 are hidden; a page kept without data has 0 entries and hides all its cells.
        size_t have = size_t(p) <= _pageData.size() ? _pageData[size_t(p) - 1].size() : 0;
        for (size_t i = have; i < page.cells.size(); ++i)
            if (Cell* c = cellAt(page, i)) c->setVisible(false);
    }
}

void Com_pageView::updateCurrentPage() { renderPage(getCurrentPageIndex()); }

// Takes an index from 0, unlike jumpToPage, and treats a negative one as the first page.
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

// Refuses a page that has data but is not in the view yet, as can happen before the delayed pages
// are drawn. The listener gets a null view and no event kind here, so it has to cope with both.
void Com_pageView::jumpToPage(int p) {
    PageView* pv = pageView();
    if (!pv || p < 1 || p > dataPages() || size_t(p) > pv->getPageCount()) return;
    pv->setCurrentPageIndex(size_t(p) - 1);
    if (_pageChagenListener) _pageChagenListener(nullptr, *this, std::nullopt);
}

// A missing or out-of-range page number answers the cells of all pages, not an empty list.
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

Com_pageView& Com_pageView::setSelected(std::optional<int> index, bool noCallbacks) {
    selectAmong(allCells(), index, noCallbacks);
    return *this;
}

void Com_pageView::clean() {
    // Holds the grid until release() has returned, in case that call gives up the last other
    // reference.
    auto keep = shared_from_this();
    release();
}
