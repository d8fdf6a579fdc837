/*
 * Declares a list widget that shows JSON data through a small set of physical rows. A caller
 * passes the placeholder, the data and up to three callbacks to create, and can later swap the
 * data or the callbacks on the same instance. The physical rows sit in itemRows, which the
 * accessors at the end of the public part expose by position. Nodes are held by weak references
 * there, so whoever reads them has to expect that a node is gone.
 */
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/ui/Layout.h"
#include "platform/Json.h"

// The kit's grid for long lists: a clipped area over a placeholder node holding only the rows
// that fit plus one, recycled while the player scrolls by touch. A rich-text model makes rows
// take the height of their text.
class Com_listTable : public engine::ui::Layout {
public:
    using Json = platform::Json;
    using Cell = engine::ui::Widget;
    using Render = std::function<void(Cell* cell, const Json& entry, int index, Com_listTable& table)>;
    using Finish = std::function<void(Com_listTable& table)>;
    using Preprocess = std::function<void(Cell* cell, int index, Com_listTable& table)>;
    using Select = std::function<void(Cell* cell, const Json& entry, int index, Com_listTable& table)>;

    struct Options {
        engine::ui::WidgetPtr itemModel;  // required
        int repeatX = 1, repeatY = 1;
        std::optional<float> spaceX;
        float spaceY = 0;
        bool hideTailItem = false;
        std::optional<int> jumpToRow;
        Json params;
    };

    // Data comes by value, so a caller can move a large array in. The callbacks default to empty
    // functions, which throw std::bad_function_call if called without a test.
    static std::shared_ptr<Com_listTable> create(engine::Node* placeholder, Json data, const Options& options,
                                                 Render render = {}, Finish finish = {}, Preprocess preprocess = {});
    static std::shared_ptr<Com_listTable> getWidget(engine::Node* placeholder);
    std::string getDescription() const override { return "Com_listTable"; }

    Com_listTable& setData(Json data);
    void setRenderer(Render render, Finish finish, Preprocess preprocess);
    void setScrollEnabled(bool v) { _scrollEnabled = v; }
    bool getScrollEnabled() const { return _scrollEnabled; }
    const Json& getExtraParams() const { return _params; }
    void render();
    Com_listTable& addSelectListener(Select select, Select unselect);
    Com_listTable& setSelected(std::optional<int> index, bool noCallbacks = false);
    // Answers nothing until _inited is set, whatever _selectedInd holds at that time.
    std::optional<int> getSelected() const { return _inited ? _selectedInd : std::nullopt; }
    Com_listTable& moveDownwards(int rows, double secondsPerRow);
    Com_listTable& moveUpwards(int rows, double secondsPerRow);
    void jumpToTop();
    void jumpToBottom();
    void jumpToRow(int r);
    void moveListBy(double d, double seconds, double steps);
    // Before _inited is set the answer is 1, the same value _currentRow starts with, so callers
    // get a row number in either case.
    int getCurrentRow() const { return _inited ? _currentRow : 1; }
    void stopMoveItems();
    void checkMoveBackToTop();
    void checkMoveBackToBottom();
    float offTheTop() const;
    float offTheBottom() const;
    void reset();

    // Physical rows in display order, top first.
    struct Row {
        // Weak, like rowItems: a Row does not keep its nodes alive, and lock() gives null once a
        // node is destroyed.
        engine::WeakRef<engine::ui::Layout> node;
        std::vector<engine::WeakRef<Cell>> rowItems;
        bool _hasData = false;
    };
    const std::vector<Row>& rows() const { return itemRows; }
    // The position i counts from 0 in display order and is not a data row number. Null means
    // either a position past the end or a row whose node is gone. The strong reference taken by
    // lock() ends with the call, so the raw pointer lasts only while something else owns the node.
    engine::ui::Layout* rowNode(size_t i) const { return i < itemRows.size() ? itemRows[i].node.lock().get() : nullptr; }
    int visibleRows() const { return _visibleRows; }
    int realRows() const { return _realRows; }
    int logicRows() const { return _logicX; }
    bool isMoving() const { return _isMoving; }
    // Raised whenever the rows move; lowered when a touch begins.
    bool hasMoved() const { return _moved; }

    // Differs from kBounceTag, so actions carrying one tag can be stopped without touching those
    // with the other.
    static constexpr int kMoveTag = 0x7ab1;
    static constexpr int kBounceTag = 0x7ab2;

private:
    void adjustSpaces();
    void adjustRows();
    void initList();
    void renderOneRow(Row& row, int r, int placement);
    void checkSelected(Cell* cell, int index, bool noCallbacks);
    void checkMoveItems(float m);
    void moveTopRowToBottom();
    void moveBottomRowToTop();
    void registerTouchEvent(engine::Node* carrier);
    void placeFromTop(size_t count);
    void placeBottomAligned(size_t m);
    float rowH(size_t i) const;
    float rowY(size_t i) const;
    void setRowY(size_t i, float y);
    float dataHeight() const;
    void moveRows(float dy);
    void clean();

    engine::NodeRef _listView;
    std::optional<int> _jumpToRow;
    Json _params;
    int _currentRow = 1;
    int _repeatX = 1, _repeatY = 1;
    int _logicX = 0;
    float _spaceX = 0, _spaceY = 0;
    bool _hideTailItem = false;
    engine::ui::WidgetPtr _itemModel;
    engine::Size _itemSz, _listSz;
    bool volatileHeight = false;
    int _visibleRows = 0, _realRows = 0;
    std::vector<Row> itemRows;
    bool _inited = false, _scrollEnabled = false;
    Json _data;
    // Belongs to the whole table; Row::_hasData is a separate flag for one physical row.
    bool _hasData = false;
    std::optional<int> _selectedInd;
    Select _funcDoSelect, _funcUnselect;
    Render _renderFunc;
    Finish _renderFinishFunc;
    Preprocess _preprocessFunc;
    int touchType = 0;
    engine::Vec2 beginPos, beginPos2;
    int64_t beginTime = 0;
    bool _isMoving = false;
    bool _moved = false;
    engine::NodeRef touchLayer;
};
