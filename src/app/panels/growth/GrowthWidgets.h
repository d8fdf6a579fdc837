#pragma once

#include <string>

#include "app/ui/Com_listView.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widget.h"

// Widget conveniences of the growth screens.
namespace growth {

// Sets a label's text; anything else is left alone.
inline void setLabel(engine::ui::Widget* w, const std::string& s) {
    if (auto* t = dynamic_cast<engine::ui::Text*>(w)) t->setString(s);
}

// A grid drawn at once: at least `rows` rows of `perRow` cells, `rowGap` between rows and `cellGap`
// between the cells of a row.
inline ListViewOptions gridOptions(int rows, int perRow, float rowGap, float cellGap, bool hideTail) {
    ListViewOptions o;
    o.repeatX = rows;
    o.repeatY = perRow;
    o.spaceX = rowGap;
    o.spaceY = cellGap;
    o.delayRender = false;
    o.hideTailItem = hideTail;
    return o;
}

}  // namespace growth
