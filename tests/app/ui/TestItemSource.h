#pragma once

#include <functional>
#include <memory>

#include "app/ui/ItemSource.h"

// An item source for tests: the role's attributes and the looked-at player's items from the
// test's functions, everything else as the default source reads it.
namespace testkit {

struct ItemSourceOf : ItemSource {
    std::function<int64_t(int attrId)> attrs;
    std::function<const NetItem*(int pos)> others;
    int64_t ownAttr(int attrId) override { return attrs ? attrs(attrId) : ItemSource::ownAttr(attrId); }
    const NetItem* otherItem(int pos) override { return others ? others(pos) : ItemSource::otherItem(pos); }
};

// Installs a source whose role attributes come from `attrs`.
inline void useAttrs(std::function<int64_t(int attrId)> attrs) {
    auto s = std::make_shared<ItemSourceOf>();
    s->attrs = std::move(attrs);
    setItemSource(std::move(s));
}

}  // namespace testkit
