#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/ui/Com_pageView.h"
#include "engine/ui/PageView.h"
#include "platform/Json.h"

// The page view for data of many pages: at most three physical pages, a page moved from one end
// to the other (transferPage) and drawn with the next logical page as the player turns.
class Com_pageViewLarge : public std::enable_shared_from_this<Com_pageViewLarge> {
public:
    using Json = platform::Json;
    using Cell = engine::ui::Widget;
    using Render = std::function<void(Cell* cell, const Json& entry, int index, Com_pageViewLarge& grid)>;
    using Finish = std::function<void(Com_pageViewLarge& grid)>;
    using Preprocess = std::function<void(Cell* cell, int index, Com_pageViewLarge& grid)>;
    using Select = std::function<void(Cell* cell, const Json& entry, int index)>;
    using PageChange = std::function<void(engine::ui::PageView* widget, Com_pageViewLarge& grid,
                                          std::optional<engine::ui::PageView::EventType> kind)>;

    struct Options {
        engine::ui::WidgetPtr itemModel;
        int repeatX = 0, repeatY = 0;
        float spaceX = 0, spaceY = 0;
        engine::Vec2 offset{0, 0};
        std::optional<double> fadeIn;
        bool hideTailItem = false;
        bool noBackToFront = false;
        std::optional<int> jumpToPage;
    };

    static std::shared_ptr<Com_pageViewLarge> create(engine::ui::PageView* pageView, Json data, const Options& options,
                                                     Render render = {}, Finish finish = {}, Preprocess preprocess = {});
    static std::shared_ptr<Com_pageViewLarge> getWidget(engine::Node* pageView);

    std::vector<Cell*> getItems() const;
    std::optional<int> getTotalPage() const;
    int getCurrentPageIndex() const { return _curPageIndex; }
    Com_pageViewLarge& setData(Json data);
    void setPageData(int page, const Json& entries);
    void setRenderer(Render render, Finish finish, Preprocess preprocess);
    Com_pageViewLarge& addPageChangeListener(PageChange listener);
    void render();
    void updateCurrentPage();
    void scrollToPage(int index0);
    bool scrollToPrevPage();
    bool scrollToNextPage();
    Com_pageViewLarge& jumpToPage(int page);
    void renderPage(int physical, int logical, bool finish);
    void renderItem(Cell* cell, int logical, int row, int col);
    void adjustView();
    bool isRendering() const { return _isRendering; }
    Com_pageViewLarge& addSelectListener(Select select, Select unselect);
    Com_pageViewLarge& setSelected(std::optional<int> index, bool noCallbacks = false);
    std::optional<int> getSelected() const { return _selectedInd; }
    void reset();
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
    engine::ui::PageView* pageView() const;
    Page createPage();
    int dataPages() const { return int(_pageData.size()); }
    void ensurePages(int m);
    void showSelection();
    void onTurn(engine::ui::PageView* w, engine::ui::PageView::EventType kind);
    void checkSelected(Cell* cell, int index, bool noCallbacks);

    engine::WeakRef<engine::Node> _pageView;
    engine::ui::WidgetPtr _itemModel;
    Options _opt;
    int _pageRepeat = 0;
    std::optional<int> _jumpToPage;
    int _curPageIndex = 1;
    std::vector<Page> _pages;
    int _prePage = 0;
    bool _firstRender = false;
    bool _scrolling = false;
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
