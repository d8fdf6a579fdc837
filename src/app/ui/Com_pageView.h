#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/ui/PageView.h"
#include "platform/Json.h"

// Pages of cells in the engine's page widget: `repeatX` rows of `repeatY` cells per page, one
// physical page per page of data, page 1 drawn at once and the rest 0.01 s later.
class Com_pageView : public std::enable_shared_from_this<Com_pageView> {
public:
    using Json = platform::Json;
    using Cell = engine::ui::Widget;
    using Render = std::function<void(Cell* cell, const Json& entry, int index, Com_pageView& grid)>;
    using Finish = std::function<void(Com_pageView& grid)>;
    using Preprocess = std::function<void(Cell* cell, int index, Com_pageView& grid)>;
    using Select = std::function<void(Cell* cell, const Json& entry, int index)>;
    // Called with the page widget and its event after a turn, or with the widget null after a
    // jump of the grid.
    using PageChange = std::function<void(engine::ui::PageView* widget, Com_pageView& grid,
                                          std::optional<engine::ui::PageView::EventType> kind)>;

    struct Options {
        engine::ui::WidgetPtr itemModel;
        int repeatX = 0, repeatY = 0;
        float spaceX = 0, spaceY = 0;
        engine::Vec2 offset{0, 0};
        std::optional<double> fadeIn;  // seconds; 0.15 stands for "true"
        bool hideTailItem = false;
        bool keepFirstPage = true;
        bool noBackToFront = false;
        bool delayRender = true;
    };

    // First call builds the grid on the page widget; later calls rebind its callbacks and data.
    static std::shared_ptr<Com_pageView> create(engine::ui::PageView* pageView, Json data, const Options& options,
                                                Render render = {}, Finish finish = {}, Preprocess preprocess = {});
    static std::shared_ptr<Com_pageView> getWidget(engine::Node* pageView);

    std::vector<Cell*> getItems(std::optional<int> page = std::nullopt) const;
    std::optional<int> getTotalPage() const;
    int getCurrentPageIndex() const;
    Com_pageView& setData(Json data);
    void setPageData(int page, const Json& entries);
    void setRenderer(Render render, Finish finish, Preprocess preprocess);
    void render();
    void updateCurrentPage();
    void scrollToPage(int index0);
    void scrollToPrevPage();
    void scrollToNextPage();
    void jumpToPage(int page);
    void renderPage(int page);
    void renderItem(Cell* cell, int page, int row, int col);
    void adjustView();
    Com_pageView& addPageChangeListener(PageChange listener);
    bool isRendering() const { return _isRendering; }
    Com_pageView& addSelectListener(Select select, Select unselect);
    void checkSelected(Cell* cell, int index, bool noCallbacks);
    Com_pageView& setSelected(std::optional<int> index, bool noCallbacks = false);
    std::optional<int> getSelected() const { return _selectedInd; }
    void reset();
    void clean();

    int pageCount() const { return int(_pages.size()); }
    int dataPages() const { return int(_pageData.size()); }
    engine::ui::PageView* pageView() const;

private:
    struct Page {
        engine::WeakRef<engine::ui::Widget> node;
        std::vector<engine::WeakRef<Cell>> cells;  // row by row
    };
    Page createPage();
    Cell* cellAt(const Page& p, size_t i) const { return i < p.cells.size() ? p.cells[i].lock().get() : nullptr; }
    std::vector<Cell*> allCells() const;

    engine::WeakRef<engine::Node> _pageView;
    engine::ui::WidgetPtr _itemModel;
    Options _opt;
    int _pageRepeat = 0;
    std::vector<Page> _pages;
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
