/*
 * Shows paged data through a window of at most three page widgets. setData splits the data and
 * calls render, which draws the opening pages, the jump target or the page already current.
 * jumpToPage draws the visible page at once and its neighbours 0.1 s later. When the widget
 * reports a turn, onTurn moves _curPageIndex and, away from both ends of the data, carries the far
 * page round to the other side and redraws it. _pages must keep the widget's own page order, and
 * _prePage holds the physical index that the next turn is compared with.
 */
#include "app/ui/Com_pageViewLarge.h"

#include <algorithm>

#include "app/extends/cca.h"

using namespace engine;
using namespace engine::ui;
using Json = platform::Json;

std::shared_ptr<Com_pageViewLarge> Com_pageViewLarge::create(PageView* pv, Json data, const Options& opt,
                                                             Render render, Finish finish, Preprocess preprocess) {
    if (!pv) return nullptr;
    // A widget that already has a grid keeps it: the jump target, callbacks and data are replaced,
    // the other options of this call are ignored, and no second turn listener is added.
    if (auto grid = existing(pv)) {
        grid->_jumpToPage = opt.jumpToPage;
        grid->setRenderer(std::move(render), std::move(finish), std::move(preprocess));
        grid->setData(std::move(data));
        return grid;
    }
    auto grid = std::shared_ptr<Com_pageViewLarge>(new Com_pageViewLarge());
    attach(grid, pv, opt);
    // The jump target, options and current page must be in place before setData, which draws at
    // once and reads them.
    grid->_jumpToPage = opt.jumpToPage;
    grid->_opt = opt;
    grid->_curPageIndex = 1;
    grid->setRenderer(std::move(render), std::move(finish), std::move(preprocess));
    grid->setData(std::move(data));
    // The widget holds the listener, so a strong reference in it would keep the grid alive for as
    // long as the widget.
    std::weak_ptr<Com_pageViewLarge> weak = grid;
    pv->addEventListener([weak](PageView* w, PageView::EventType kind) {
        if (auto g = weak.lock()) g->onTurn(w, kind);
    });
    return grid;
}

Com_pageViewLarge& Com_pageViewLarge::setData(Json data) {
    splitData(std::move(data));
    render();
    return *this;
}

void Com_pageViewLarge::render() {
    setSelected(std::nullopt, true);
    _isRendering = true;
    PageView* pv = pageView();
    if (!pv) return;
    // Slot 1 is drawn even without data, so an empty grid still gets one page and its finish
    // callback.
    if (dataPages() == 0) {
        renderPage(1, 1, true);
        adjustView();
    }
    if (_jumpToPage) {
        // A jump is a drawing too: a later call without the option stays on the page shown
        // instead of drawing pages 1 to 3 under a view that shows another page.
        _firstRender = true;
        jumpToPage(*_jumpToPage);
    } else if (!_firstRender) {
        // Page 1 appears at once, pages 2 and 3 after 0.2 s. With two pages of data the call for
        // page 3 returns early in renderPage.
        renderPage(1, 1, true);
        std::weak_ptr<Com_pageViewLarge> weak = weak_from_this();
        pv->runAction(cca::seq({cca::delay(0.2), cca::callFunc([weak] {
                                    auto g = weak.lock();
                                    if (!g) return;
                                    g->renderPage(2, 2, true);
                                    g->renderPage(3, 3, true);
                                })}));
        _firstRender = true;
    } else {
        // New data keeps the reader's place. jumpToPage clamps it, so page 7 becomes page 4 when
        // only four pages remain.
        jumpToPage(_curPageIndex);
    }
}

Com_pageViewLarge::Page Com_pageViewLarge::createPage() {
    BuiltPage built = buildPage(_opt, false);
    return Page{std::move(built.node), std::move(built.cells)};
}

// Rebuilds in place the pages whose node is gone or has left its parent, then appends until there
// are m. It does not remove surplus pages; adjustView does that.
void Com_pageViewLarge::ensurePages(int m) {
    for (size_t i = 0; i < _pages.size(); ++i)
        if (!_pages[i].node || !_pages[i].node->getParent()) _pages[i] = createPage();
    while (int(_pages.size()) < m) _pages.push_back(createPage());
}

// pp is the physical slot, 1 to 3, and lp the logical page to draw in it.
void Com_pageViewLarge::renderPage(int pp, int lp, bool finish) {
    PageView* pv = pageView();
    if (!pv || pp < 1 || pp > 3) return;
    int D = dataPages();
    if (lp == 1) {
        if (!_opt.noBackToFront) {
            if (_curPageIndex == 1) {
                if (pv->getPageCount() > 0) pv->setCurrentPageIndex(0);
                _prePage = 0;
            }
        } else if (D > 0 && _curPageIndex > D && pv->getPageCount() > 0) {
            pv->setCurrentPageIndex(pv->getPageCount() - 1);
            _curPageIndex = D;
            _prePage = int(pv->getPageCount()) - 1;
        }
    }
    if (!(lp >= 1 && lp <= D) && pp != 1) return;
    if (size_t(pp) > _pages.size() || !_pages[size_t(pp) - 1].node) {
        // Pages can only be appended, so slot 3 with one page built first needs slot 2 filled.
        if (size_t(pp) > _pages.size() + 1) ensurePages(pp - 1);
        if (size_t(pp) > _pages.size()) _pages.push_back(createPage());
        else _pages[size_t(pp) - 1] = createPage();
    }
    if (pp == 1 && lp == 1 && !_opt.noBackToFront && _curPageIndex == 1) pv->setCurrentPageIndex(0);
    Page& page = _pages[size_t(pp) - 1];
    for (int r = 1; r <= _opt.repeatX; ++r)
        for (int c = 1; c <= _opt.repeatY; ++c) {
            // Cells lie row by row: with repeatY 4, row 2 and column 3 give index 6.
            size_t i = size_t((r - 1) * _opt.repeatY + c - 1);
            renderItem(i < page.cells.size() ? page.cells[i].lock().get() : nullptr, lp, r, c);
        }
    // The tag records which logical page the slot shows; shownPages reads it back.
    if (page.node) page.node->setTag(lp);
    if (lp == D) adjustView();
    _isRendering = false;
    // On the first drawing of five pages, the calls for pages 1 and 2 stay silent and the one for
    // page 3 reports the finish.
    if (finish && _renderFinishFunc && (lp >= 3 || lp == D || D == 0)) _renderFinishFunc(*this);
}

void Com_pageViewLarge::adjustView() {
    PageView* pv = pageView();
    if (!pv) return;
    int D = dataPages();
    // Goes from the end and stops at the first slot the data still fills. Slot 1 is kept even
    // without data.
    for (int p = int(_pages.size()); p >= 2; --p) {
        if (p <= D) break;
        if (_pages[size_t(p) - 1].node) pv->removePage(_pages[size_t(p) - 1].node.get());
        _pages.erase(_pages.begin() + (p - 1));
    }
    if (_opt.hideTailItem && !_pages.empty()) {
        const Page& page = _pages.back();
        // A last page with 4 items and 6 cells hides the cells at index 4 and 5.
        size_t have = D >= 1 ? _pageData[size_t(D) - 1].size() : 0;
        for (size_t i = have; i < page.cells.size(); ++i)
            if (auto c = page.cells[i].lock()) c->setVisible(false);
    }
}

void Com_pageViewLarge::showSelection() {
    for (Cell* c : getItems()) checkSelected(c, c->getTag(), true);
}

Com_pageViewLarge& Com_pageViewLarge::jumpToPage(int p) {
    PageView* pv = pageView();
    if (!pv || p < 1) return *this;
    int D = dataPages();
    p = D > 0 ? std::min(p, D) : 1;
    // M is the number of slots in use: 3 for ten data pages, 2 for two data pages when no third
    // slot exists.
    int M = std::min(3, std::max(int(_pages.size()), D));
    std::weak_ptr<Com_pageViewLarge> weak = weak_from_this();
    if (p == 1) {
        if (pv->getPageCount() > 0) pv->setCurrentPageIndex(0);
        _prePage = 0;
        _curPageIndex = 1;
        renderPage(1, 1, false);
        // Drops the delayed drawing of an earlier jump or first render, which would otherwise put
        // the wrong neighbours around this page.
        pv->stopAllActions();
        pv->runAction(cca::seq({cca::delay(0.1), cca::callFunc([weak, M] {
                                    if (auto g = weak.lock())
                                        for (int i = 2; i <= M; ++i) g->renderPage(i, i, false);
                                })}));
    } else if (p == D) {
        ensurePages(M);
        pv->setCurrentPageIndex(_pages.size() - 1);
        _prePage = std::min(int(_pages.size()) - 1, 2);
        _curPageIndex = D;
        // With D = 10 and M = 3, slot 3 shows page 10 now, and the delayed loop gives slot 2 page
        // 9 and slot 1 page 8.
        renderPage(M, D, false);
        pv->stopAllActions();
        pv->runAction(cca::seq({cca::delay(0.1), cca::callFunc([weak, M, D] {
                                    if (auto g = weak.lock())
                                        for (int i = M - 1; i >= 1; --i) g->renderPage(i, D - M + i, false);
                                })}));
    } else {
        // A page that is neither first nor last means at least three data pages, so M is 3 here
        // and the target sits in slot 2 between its neighbours.
        ensurePages(M);
        pv->setCurrentPageIndex(1);
        _prePage = 1;
        _curPageIndex = p;
        renderPage(2, p, false);
        pv->stopAllActions();
        pv->runAction(cca::seq({cca::delay(0.1), cca::callFunc([weak, p] {
                                    if (auto g = weak.lock()) {
                                        g->renderPage(1, p - 1, false);
                                        g->renderPage(3, p + 1, false);
                                    }
                                })}));
    }
    showSelection();
    // The null widget and missing event kind let the listener tell a jump from a turn.
    if (_pageChagenListener) _pageChagenListener(nullptr, *this, std::nullopt);
    return *this;
}

void Com_pageViewLarge::updateCurrentPage() {
    PageView* pv = pageView();
    if (!pv) return;
    renderPage(int(pv->getCurrentPageIndex()) + 1, _curPageIndex, false);
    showSelection();
}

void Com_pageViewLarge::onTurn(PageView* pv, PageView::EventType kind) {
    int D = dataPages();
    if (_curPageIndex >= 1 && _curPageIndex <= D) {
        int w = int(pv->getCurrentPageIndex());
        int last = int(_pages.size()) - 1;
        if (w > _prePage) {
            if (_curPageIndex < D) {
                ++_curPageIndex;
                // Going from page 2 to 3 of 10, slots 1, 2, 3 become 2, 3, 1 and the last is
                // redrawn as page 4. On reaching page 2 or D nothing moves, as the window already
                // holds the pages needed.
                if (2 < _curPageIndex && _curPageIndex < D && last >= 2) {
                    pv->transferPage(0, size_t(last));
                    // Repeats the widget's move on _pages; without it the two orders would differ
                    // and renderPage would draw into the wrong slot.
                    std::rotate(_pages.begin(), _pages.begin() + 1, _pages.end());
                    updateCurrentPage();
                    renderPage(3, _curPageIndex + 1, false);
                }
                _prePage = int(pv->getCurrentPageIndex());
            }
        } else if (w < _prePage) {
            if (_curPageIndex > 1) {
                --_curPageIndex;
                // The mirror case: going from page 5 to 4 of 10, the last slot moves to the front
                // and is redrawn as page 3.
                if (2 <= _curPageIndex && _curPageIndex < D - 1 && last >= 2) {
                    pv->transferPage(size_t(last), 0);
                    std::rotate(_pages.rbegin(), _pages.rbegin() + 1, _pages.rend());
                    pv->setCurrentPageIndex(1);
                    updateCurrentPage();
                    renderPage(1, _curPageIndex - 1, false);
                }
                _prePage = int(pv->getCurrentPageIndex());
            } else {
                _prePage = 0;
            }
        }
        showSelection();
    }
    if (_pageChagenListener) _pageChagenListener(pv, *this, kind);
    // Only a turn event clears this flag, which lets scrollToPage accept the next request.
    _scrolling = false;
}

// index0 is a physical slot from 0, not a logical page. Requests are dropped while an earlier
// scroll is still running.
void Com_pageViewLarge::scrollToPage(int index0) {
    PageView* pv = pageView();
    if (!pv || _scrolling) return;
    if (index0 < 0 || index0 > int(_pages.size()) - 1) return;
    _scrolling = true;
    pv->scrollToPage(size_t(index0));
}

bool Com_pageViewLarge::scrollToPrevPage() {
    PageView* pv = pageView();
    if (!pv || _curPageIndex <= 1) return false;
    scrollToPage(int(pv->getCurrentPageIndex()) - 1);
    // True means that an earlier page exists, even if scrollToPage ignored the request.
    return true;
}

bool Com_pageViewLarge::scrollToNextPage() {
    PageView* pv = pageView();
    if (!pv || _curPageIndex >= *getTotalPage()) return false;
    scrollToPage(int(pv->getCurrentPageIndex()) + 1);
    return true;
}

std::vector<Com_pageViewLarge::Cell*> Com_pageViewLarge::getItems() const {
    std::vector<Cell*> out;
    for (const auto& p : _pages)
        for (const auto& c : p.cells)
            if (auto* cell = c.lock().get()) out.push_back(cell);
    return out;
}

std::vector<int> Com_pageViewLarge::shownPages() const {
    std::vector<int> out;
    PageView* pv = pageView();
    if (!pv) return out;
    for (const auto& page : pv->getPages()) out.push_back(page->getTag());
    return out;
}

Com_pageViewLarge& Com_pageViewLarge::setSelected(std::optional<int> index, bool noCallbacks) {
    selectAmong(getItems(), index, noCallbacks);
    return *this;
}

void Com_pageViewLarge::clean() {
    // Holds the grid until _pages is cleared, in case release gives up the last other reference to
    // it.
    auto keep = shared_from_this();
    release();
    _pages.clear();
}
