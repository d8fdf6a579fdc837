#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/ui/Layout.h"
#include "engine/ui/Widget.h"
#include "platform/Json.h"

// Pieces the kit's grids share: the model copy, rows of cells, cell kinds and selection marks.
namespace gridkit {

// The item cell's own operations: emptying a cell and its tap behaviour (tips or the double-tap
// rule). Tests may replace them; empty members do nothing.
struct ItemCellOps {
    std::function<void(engine::ui::Widget*)> clean;
    std::function<void(engine::ui::Widget*)> showTips;
};
ItemCellOps& itemCellOps();

bool isItemCell(const engine::Node* cell);

// The grid's copy of the model: visible, anchor (0, 0), its "img_selected" hidden.
engine::ui::WidgetPtr copyModel(const engine::ui::Widget& model);

// A row that takes no touches: `count` clones of the model at x = offsetX + j * (W + gap), y = 0.
struct Row {
    std::shared_ptr<engine::ui::Layout> node;
    std::vector<engine::ui::Widget*> cells;
};
Row createOneRow(const engine::ui::Widget& model, int count, float gap, float offsetX = 0);

// Shows one cell's selection state: "img_selected" exactly on the selected cell and a button's
// pressed look.
void showSelected(engine::ui::Widget* cell, bool selected);

// Number of entries of a data array (0 for anything else).
inline int count(const platform::Json& data) { return data.is_array() ? int(data.size()) : 0; }
inline int ceilDiv(int a, int b) { return b > 0 ? (a + b - 1) / b : 0; }

}  // namespace gridkit
