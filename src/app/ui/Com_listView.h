#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "platform/Json.h"

// A list or paged grid of the kit stores, under kKitItemsKey of its view node, a KitItemsOfNode
// that answers its cells (a paged grid: those of the page shown), for the panel framework's node
// paths.
using KitItemsOfNode = std::function<std::vector<engine::Node*>(engine::Node*)>;
inline constexpr const char* kKitItemsKey = "__kitItems";

// Options of the first call; an absent one takes its default.
struct ListViewOptions {
    engine::ui::Widget* itemModel = nullptr;
    std::optional<int> repeatX, repeatY;
    std::optional<float> spaceX, spaceY;
    std::optional<bool> delayRender, hideTailItem;
    // Milliseconds between accepted taps on plain cells; 0 turns the gap off.
    std::optional<int64_t> checkClickGap;
    std::optional<bool> scrollbar;
    platform::Json params;  // null: absent
};

// Row moves of moveRowsAfter.
struct ListMoveOptions {
    double fadeTime = 0.3, moveTime = 0.4;
    int moveRows = 1;
};

// The data-driven list of the widget kit. One call with (container, data, options, render,
// finish, preprocess) builds the grid on an engine list from a layout; a later call on the same
// container rebinds that grid (new callbacks, extra parameters and data) and redraws it, the
// first call's other options staying in force. Cells are numbered row by row from 1:
// repeatX counts rows (a minimum here), repeatY cells per row, spaceX is the gap between rows
// and spaceY the gap between the cells of a row. A list of up to kWholeList cells is drawn whole;
// a longer one as far as it is seen: kWholeList cells (or the view and one more view's worth)
// first, more as it scrolls, and up to a cell asked for by index.
class Com_listView : public std::enable_shared_from_this<Com_listView> {
public:
    using Ptr = std::shared_ptr<Com_listView>;
    using Render = std::function<void(engine::ui::Widget* cell, const platform::Json& entry, int index, Com_listView& grid)>;
    using Finish = std::function<void(Com_listView& grid)>;
    using Preprocess = std::function<void(engine::ui::Widget* cell, int index, Com_listView& grid)>;
    using SelectListener = Render;

    using Options = ListViewOptions;
    static constexpr int kWholeList = 200;

    // Builds or rebinds the grid of the container; null without a container.
    static Ptr create(engine::ui::ListView* container, const platform::Json& data, const Options& options = {},
                      Render render = {}, Finish finish = {}, Preprocess preprocess = {});
    // The grid attached to the container, or null.
    static Ptr getWidget(engine::Node* container);
    // The cell of an index (from 1) of the container's grid; what guide lookups use.
    static engine::ui::Widget* getItemByIndex(engine::Node* container, int index);

    std::vector<engine::ui::Widget*> getItems() const;
    Com_listView& setItemModel(engine::ui::Widget* model);
    Com_listView& setData(const platform::Json& data);
    const platform::Json& getExtraParams() const { return _params; }
    Com_listView& setRenderer(Render render, Finish finish, Preprocess preprocess);
    void initList();
    std::vector<engine::ui::Widget*> createOneRow(int i);
    Com_listView& render();
    void renderItem(int k);
    void adjustItems();
    Com_listView& addSelectListener(SelectListener select, SelectListener unselect);
    void checkSelected(engine::ui::Widget* cell, int index, bool noCallbacks);
    Com_listView& setSelected(std::optional<int> index, bool noCallbacks = false);
    std::optional<int> getSelected() const;
    using MoveOptions = ListMoveOptions;
    void moveRowsAfter(int n, MoveOptions options = {}, std::function<void()> done = {});
    void jumpToPercent(float p);
    void refreshView();
    void reset();
    void clean();

    engine::ui::ListView* container() const { return _listView; }
    size_t rowCount() const { return _rows.size(); }
    const platform::Json& data() const { return _data; }

private:
    engine::ui::Widget* cellAt(int k) const;
    // Draws the cells up to k (with the tail cells of the last row); the selection is applied to
    // the new cells when reselect is set.
    void drawUpTo(int k, bool reselect = true);
    // The cells the view shows and one view further, counted from the first.
    int seenCells() const;
    // Draws what scrolls into view, frame by frame, until the whole list is drawn.
    void followScroll();
    void stopFollowing();

    engine::ui::ListView* _listView = nullptr;
    engine::NodeRef _listRef;
    platform::Json _params;
    int _repeatX = 1, _repeatY = 1;
    float _spaceX = 0, _spaceY = 0;
    bool _delayRender = true, _hideTailItem = true;
    int64_t _checkClickGap = 250;
    int64_t _lastClickTime = 0;
    std::vector<engine::NodeRef> _rows;
    std::vector<engine::NodeRef> _itemCells;  // index k at k - 1
    engine::ui::WidgetPtr _itemModel;
    engine::Size _itemSz;
    Render _renderFunc;
    Finish _renderFinishFunc;
    Preprocess _preprocessFunc;
    bool _inited = false;
    platform::Json _data;  // null: no data
    std::optional<int> _selectedInd;
    SelectListener _funcDoSelect, _funcUnselect;
    bool _needForceDoLayout = false;
    int _drawn = 0;  // cells drawn, from the first
    int _last = 0;   // the last cell of the data's rows
    uint64_t _followTimer = 0;
};
