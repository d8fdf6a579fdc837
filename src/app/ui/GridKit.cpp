/*
 * Builds the parts a grid is put together from: a prepared copy of the model cell, rows of clones
 * set side by side, and the switch for a cell's selected look. Item cells are told apart by their
 * description, while their cleaning and tips go through a shared table of replaceable functions.
 */
#include "app/ui/GridKit.h"

#include "app/ui/Com_item.h"

namespace gridkit {

using namespace engine;
using namespace engine::ui;

// One table is built on first use and handed out by reference, so a member replaced by one caller
// is what later callers get.
ItemCellOps& itemCellOps() {
    static ItemCellOps ops{[](Widget* w) {
                               if (auto* item = dynamic_cast<Com_item*>(w)) item->clean();
                           },
                           [](Widget* w) {
                               if (auto* item = dynamic_cast<Com_item*>(w)) item->showTips();
                           }};
    return ops;
}

bool isItemCell(const Node* cell) {
    if (!cell) return false;
    std::string d = cell->getDescription();
    return d == "Com_item" || d == "Com_itemById";
}

WidgetPtr copyModel(const Widget& model) {
    WidgetPtr copy = model.clone();
    copy->setVisible(true);
    copy->setAnchorPoint({0, 0});
    if (auto* mark = copy->getChildByName("img_selected")) mark->setVisible(false);
    return copy;
}

Row createOneRow(const Widget& model, int count, float gap, float offsetX) {
    Row row;
    row.node = Layout::create();
    row.node->setTouchEnabled(false);
    Size sz = model.getContentSize();
    // Three cells 100 wide with a gap of 10 give 3 * 100 + 2 * 10 = 320; offsetX moves the cells
    // but is not added to the width.
    row.node->setContentSize({count * sz.width + std::max(0, count - 1) * gap, sz.height});
    for (int j = 0; j < count; ++j) {
        WidgetPtr cell = model.clone();
        cell->setAnchorPoint({0, 0});
        cell->setPosition(offsetX + j * (sz.width + gap), 0);
        cell->setPropagateTouchEvents(true);
        cell->setSwallowTouches(false);
        row.node->addChild(cell);
        // These pointers do not own the cells, so they must not be used after a cell has been
        // freed.
        row.cells.push_back(cell.get());
    }
    return row;
}

void showSelected(Widget* cell, bool selected) {
    if (!cell) return;
    if (auto* mark = cell->getChildByName("img_selected")) mark->setVisible(selected);
    if (cell->getDescription() == "Button")
        cell->setBrightStyle(selected ? Widget::BrightStyle::HIGHLIGHT : Widget::BrightStyle::NORMAL);
}

}  // namespace gridkit
