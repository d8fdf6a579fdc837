#pragma once

#include <optional>

#include "app/panels/main/MainTopKit.h"
#include "app/ui/Com_item.h"
#include "app/ui/WidgetKit.h"

#include "engine/ui/Widget.h"

// What the team, trade and marriage screens share.
namespace socialkit {

// A control of type T by name inside a named box of the screen, or null.
template <class T = engine::ui::Widget>
T* inBox(engine::Node* root, const char* box, const char* name) {
    engine::ui::Widget* b = maintop::child(root, box);
    return b ? kit::find<T>(b, name) : nullptr;
}

// Puts the cell of an item type (with its count) in the middle of an item place, in place of
// what was there.
inline Com_item* putItemCell(engine::Node* place, int typeId, std::optional<int> count = std::nullopt) {
    if (!place) return nullptr;
    place->removeAllChildren();
    auto cell = Com_itemById::create(typeId);
    if (count) cell->setNum(*count);
    // The cell stands on its lower-left corner.
    const engine::Size in = place->getContentSize(), own = cell->getContentSize();
    cell->setPosition({(in.width - own.width) / 2, (in.height - own.height) / 2});
    place->addChild(cell);
    return cell.get();
}

}  // namespace socialkit
