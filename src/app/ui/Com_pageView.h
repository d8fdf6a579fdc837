#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "app/ui/PagedGrid.h"
#include "engine/ui/PageView.h"
#include "platform/Json.h"

// Pages of cells in the engine's page widget: `repeatX` rows of `repeatY` cells per page, one
// physical page per page of data, page 1 drawn at once and the rest 0.01 s later.
class Com_pageView : public PagedGrid<Com_pageView> {
public:
    struct Options : PagedGridOptions {
        bool keepFirstPage = true;
        bool delayRender = true;
    };

    // First call builds the grid on the page widget; later calls rebind its callbacks and data.
    static std::shared_ptr<Com_pageView> create(engine::ui::PageView* pageView, Json data, const Options& options,
                                                Render render = {}, Finish finish = {}, Preprocess preprocess = {});

    std::vector<Cell*> getItems(std::optional<int> page = std::nullopt) const;
    std::optional<int> getTotalPage() const { return totalPages(int(_pages.size())); }
    int getCurrentPageIndex() const;
    Com_pageView& setData(Json data);
    void render();
    void updateCurrentPage();
    void scrollToPage(int index0);
    void scrollToPrevPage();
    void scrollToNextPage();
    void jumpToPage(int page);
    void renderPage(int page);
    void renderItem(Cell* cell, int page, int row, int col) { drawCell(cell, page, row, col, _opt.repeatY, false); }
    void adjustView();
    Com_pageView& setSelected(std::optional<int> index, bool noCallbacks = false);
    void clean();

    int pageCount() const { return int(_pages.size()); }
    int dataPages() const { return PagedGrid::dataPages(); }
    engine::ui::PageView* pageView() const { return PagedGrid::pageView(); }

private:
    struct Page {
        engine::WeakRef<engine::ui::Widget> node;
        std::vector<engine::WeakRef<Cell>> cells;  // row by row
    };
    Page createPage();
    Cell* cellAt(const Page& p, size_t i) const { return i < p.cells.size() ? p.cells[i].lock().get() : nullptr; }
    std::vector<Cell*> allCells() const;

    Options _opt;
    std::vector<Page> _pages;
};
