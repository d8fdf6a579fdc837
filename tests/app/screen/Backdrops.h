#pragma once

// What a screen's window is drawn of, read from the node tree in the order the renderer visits it:
// the backdrops (containers that fill their rectangle with a colour or a picture), the labels and
// the buttons, each with its world rectangle; and whether something drawn later covers a place.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Text.h"

namespace screentest {

struct Drawn {
    enum class Kind { Backdrop, Label, Button };
    const engine::Node* node = nullptr;
    Kind kind = Kind::Backdrop;
    engine::Rect rect;
    bool opaque = false;  // a backdrop that hides what lies under it
    size_t order = 0;     // place in the drawing order
};

inline engine::Rect worldRectOf(const engine::Node& n) {
    engine::Vec2 a = n.convertToWorldSpace({0, 0});
    engine::Vec2 b = n.convertToWorldSpace({n.getContentSize().width, n.getContentSize().height});
    return engine::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

inline bool contains(const engine::Rect& outer, const engine::Rect& inner, float slack = 0.5f) {
    return inner.minX() >= outer.minX() - slack && inner.maxX() <= outer.maxX() + slack &&
           inner.minY() >= outer.minY() - slack && inner.maxY() <= outer.maxY() + slack;
}

// The visible nodes under `root` as the renderer draws them: children below z 0 first, then the
// node itself, then the others, each group by z order and then by the order they were added.
inline void collectDrawn(const engine::Node& root, std::vector<Drawn>& out) {
    if (!root.isVisible()) return;
    std::vector<const engine::Node*> kids;
    for (const auto& c : root.getChildren()) kids.push_back(c.get());
    std::stable_sort(kids.begin(), kids.end(),
                     [](const engine::Node* a, const engine::Node* b) { return a->getLocalZOrder() < b->getLocalZOrder(); });
    size_t i = 0;
    for (; i < kids.size() && kids[i]->getLocalZOrder() < 0; ++i) collectDrawn(*kids[i], out);
    const engine::Rect r = worldRectOf(root);
    const bool shown = root.getDisplayedOpacity() > 0 && r.size.width > 0 && r.size.height > 0;
    if (auto* l = dynamic_cast<const engine::ui::Layout*>(&root); l && shown) {
        const bool solid = l->getBackgroundColorType() == engine::ui::Layout::BackgroundColorType::SOLID &&
                           l->getBackgroundColorOpacity() > 0;
        if (solid || !l->getBackgroundImage().empty()) {
            const bool opaque = solid && l->getBackgroundColorOpacity() == 255 && root.getDisplayedOpacity() == 255;
            out.push_back({&root, Drawn::Kind::Backdrop, r, opaque, out.size()});
        }
    } else if ((dynamic_cast<const engine::ui::Text*>(&root) || dynamic_cast<const engine::ui::RichText*>(&root)) && shown) {
        out.push_back({&root, Drawn::Kind::Label, r, false, out.size()});
    } else if (dynamic_cast<const engine::ui::Button*>(&root) && shown) {
        out.push_back({&root, Drawn::Kind::Button, r, false, out.size()});
    }
    for (; i < kids.size(); ++i) collectDrawn(*kids[i], out);
}

inline std::vector<Drawn> drawnUnder(const engine::Node& root) {
    std::vector<Drawn> out;
    collectDrawn(root, out);
    return out;
}

// Whether an opaque backdrop drawn after the entry at `order` hides the whole of `r`.
inline bool hiddenAfter(const std::vector<Drawn>& all, size_t order, const engine::Rect& r) {
    return std::any_of(all.begin(), all.end(), [&](const Drawn& d) {
        return d.order > order && d.kind == Drawn::Kind::Backdrop && d.opaque && contains(d.rect, r);
    });
}

// Whether a backdrop of any kind drawn after the entry at `order` lies over the centre of `r`.
inline bool overdrawnAfter(const std::vector<Drawn>& all, size_t order, const engine::Rect& r) {
    const engine::Vec2 c(r.midX(), r.midY());
    return std::any_of(all.begin(), all.end(), [&](const Drawn& d) {
        return d.order > order && d.kind == Drawn::Kind::Backdrop && d.rect.containsPoint(c);
    });
}

}  // namespace screentest
