#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "app/ui/PagedGrid.h"
#include "engine/ui/PageView.h"
#include "platform/Json.h"

// The page view for data of many pages: at most three physical pages, a page moved from one end
// to the other (transferPage) and drawn with the next logical page as the player turns.
class Com_pageViewLarge : public PagedGrid<Com_pageViewLarge> {
public:
    struct Options : PagedGridOptions {
        std::optional<int> jumpToPage;
    };

    static std::shared_ptr<Com_pageViewLarge> create(engine::ui::PageView* pageView, Json data, const Options& options,
                                                     Render render = {}, Finish finish = {}, Preprocess preprocess = {});

    std::vector<Cell*> getItems() const;
    std::optional<int> getTotalPage() const { return totalPages(int(_pages.size())); }
    int getCurrentPageIndex() const { return _curPageIndex; }
    Com_pageViewLarge& setData(Json data);
    void render();
    void updateCurrentPage();
    void scrollToPage(int index0);
    bool scrollToPrevPage();
    bool scrollToNextPage();
    Com_pageViewLarge& jumpToPage(int page);
    void renderPage(int physical, int logical, bool finish);
    void renderItem(Cell* cell, int logical, int row, int col) { drawCell(cell, logical, row, col, _opt.repeatY, true); }
    void adjustView();
    Com_pageViewLarge& setSelected(std::optional<int> index, bool noCallbacks = false);
    void clean();

    // The logical page each physical page shows, in the widget's order.
    std::vector<int> shownPages() const;
    int physicalPages() const { return int(_pages.size()); }
    int prePage() const { return _prePage; }

private:
    struct Page {
        engine::ui::WidgetPtr node;
        std::vector<engine::WeakRef<Cell>> cells;
    };
    Page createPage();
    void ensurePages(int m);
    void showSelection();
    void onTurn(engine::ui::PageView* w, engine::ui::PageView::EventType kind);

    Options _opt;
    std::optional<int> _jumpToPage;
    int _curPageIndex = 1;
    std::vector<Page> _pages;
    int _prePage = 0;
    bool _firstRender = false;
    bool _scrolling = false;
};
