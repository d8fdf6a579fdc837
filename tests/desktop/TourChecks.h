#pragma once

// What the screen tour measures on one open screen: its frames, labels and titles from the node
// tree, and placeholder art and leftovers from the saved frames.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Screenshot.h"
#include "engine/Director.h"
#include "engine/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "engine/ui/PageView.h"
#include "engine/ui/RichText.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"

namespace desktoptest::tour {

// The framework's frame behind a screen is a copy of this layout's root.
inline constexpr const char* kFrameName = "UI_background";

inline bool shown(const engine::Node& n) {
    for (const engine::Node* p = &n; p; p = p->getParent())
        if (!p->isVisible()) return false;
    return true;
}

inline void walk(engine::Node& n, const std::function<void(engine::Node&)>& fn) {
    fn(n);
    for (const auto& c : n.getChildren()) walk(*c, fn);
}

inline engine::Rect visibleRect() {
    const engine::Size v = engine::director().getVisibleSize();
    return {0, 0, v.width, v.height};
}

inline bool inside(const engine::Rect& inner, const engine::Rect& outer, float slack = 2) {
    return inner.minX() >= outer.minX() - slack && inner.maxX() <= outer.maxX() + slack &&
           inner.minY() >= outer.minY() - slack && inner.maxY() <= outer.maxY() + slack;
}

inline std::string str(const engine::Rect& r) {
    auto i = [](float v) { return std::to_string(int(std::lround(v))); };
    return "(" + i(r.minX()) + "," + i(r.minY()) + " " + i(r.size.width) + "x" + i(r.size.height) + ")";
}

// The names from the screen's root down to a node ("UI_bag/box_vcoin/txt_money").
inline std::string pathOf(const engine::Node& n, const engine::Node* root) {
    std::string path = n.getName().empty() ? "<" + n.getDescription() + ">" : n.getName();
    for (const engine::Node* p = n.getParent(); p && &n != root; p = p->getParent()) {
        path = (p->getName().empty() ? "<" + p->getDescription() + ">" : p->getName()) + "/" + path;
        if (p == root) break;
    }
    return path;
}

inline std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A node that paints a panel's ground: a container with a solid or picture background, or a
// picture named as a background or panel.
inline bool paintsGround(engine::Node& n) {
    if (n.getContentSize().width < 1 || n.getContentSize().height < 1 || n.getName() == "panel_shade") return false;
    if (auto* l = dynamic_cast<engine::ui::Layout*>(&n)) {
        if (dynamic_cast<engine::ui::ScrollView*>(&n) || dynamic_cast<engine::ui::PageView*>(&n)) return false;
        return (l->getBackgroundColorType() == engine::ui::Layout::BackgroundColorType::SOLID &&
                l->getBackgroundColorOpacity() >= 100) ||
               !l->getBackgroundImage().name().empty();
    }
    if (auto* img = dynamic_cast<engine::ui::ImageView*>(&n)) {
        const std::string name = lower(img->getPicture().name());
        return name.find("bg") != std::string::npos || name.find("panel") != std::string::npos ||
               name.find("frame") != std::string::npos;
    }
    return false;
}

struct Frame {
    engine::Node* node = nullptr;
    engine::Rect rect;
    std::string path;
};

// Whether a node lies inside a list, scroll view or page view (its rows scroll; they are no frames).
inline bool inScroller(const engine::Node& n, const engine::Node* root) {
    for (const engine::Node* p = n.getParent(); p && p != root; p = p->getParent())
        if (dynamic_cast<const engine::ui::ScrollView*>(p) || dynamic_cast<const engine::ui::PageView*>(p)) return true;
    return false;
}

inline bool coincide(const engine::Rect& a, const engine::Rect& b, float slack = 4) {
    return std::abs(a.minX() - b.minX()) <= slack && std::abs(a.maxX() - b.maxX()) <= slack &&
           std::abs(a.minY() - b.minY()) <= slack && std::abs(a.maxY() - b.maxY()) <= slack;
}

// The frames of a screen: the framework's frame, the screen's root when it paints its own
// ground, and any painted ground outside the lists about as large as the larger of those (three
// quarters on both axes) that does not coincide with it. A screen drawn right has one. A screen
// with neither (a page drawn into its hub, an overlay) has none.
inline std::vector<Frame> framesOf(engine::Node& root) {
    std::vector<Frame> all;
    walk(root, [&](engine::Node& n) {
        if (!shown(n) || inScroller(n, &root)) return;
        const bool framework = n.getName() == kFrameName && n.getParent() == &root;
        if (framework || paintsGround(n)) all.push_back({&n, worldRect(n), pathOf(n, &root)});
    });
    const Frame* main = nullptr;
    for (const Frame& f : all)
        if ((f.node == &root || f.node->getName() == kFrameName) &&
            (!main || f.rect.size.width * f.rect.size.height > main->rect.size.width * main->rect.size.height))
            main = &f;
    if (!main) return {};
    std::vector<Frame> frames{*main};
    for (const Frame& f : all)
        if (&f != main && f.rect.size.width >= 0.75f * main->rect.size.width &&
            f.rect.size.height >= 0.75f * main->rect.size.height && !coincide(f.rect, main->rect))
            frames.push_back(f);
    return frames;
}

// The box a text is drawn in: its nearest ancestor container that paints a ground and does not
// clip (a clipping container cuts a longer text off by design, a scrolling notice). Item slots
// and icons (under 100 points a side) carry captions below them and are no boxes.
inline engine::Node* boxOf(engine::Node& n, engine::Node* root) {
    for (engine::Node* p = n.getParent(); p; p = p->getParent()) {
        auto* w = dynamic_cast<engine::ui::Widget*>(p);
        if (w && w->isClippingEnabled()) return nullptr;
        if (dynamic_cast<engine::ui::Layout*>(p) && paintsGround(*p))
            return p->getContentSize().width >= 100 && p->getContentSize().height >= 100 ? p : nullptr;
        if (p == root) break;
    }
    return nullptr;
}

// The parts of a framed screen (its root's shown children with a size, but for the framework's
// frame and side tabs) that reach more than 8 points out of its frame.
inline std::vector<std::string> outsideFrame(engine::Node& root, const engine::Rect& frame) {
    std::vector<std::string> out;
    for (const auto& c : root.getChildren()) {
        // Side tabs hang on the frame's edge.
        if (!shown(*c) || c->getName() == kFrameName || c->getName() == "panel_shade" || c->getName().starts_with("tab_"))
            continue;
        const engine::Rect r = worldRect(*c);
        if (r.size.width >= 1 && r.size.height >= 1 && !inside(r, frame, 8))
            out.push_back(pathOf(*c, &root) + " " + str(r) + " reaches out of the frame " + str(frame));
    }
    return out;
}

// Whether a list or page cuts the node's centre away (a row scrolled out of view).
inline bool scrolledAway(engine::Node& n) {
    auto* w = dynamic_cast<engine::ui::Widget*>(&n);
    const engine::Rect r = worldRect(n);
    return w && w->isClippedOut({r.midX(), r.midY()});
}

// Labels whose text does not fit: a text larger than its set text area, a button title wider or
// taller than its button, a label or rich text reaching out of the box that holds it.
inline std::vector<std::string> overflowingLabels(engine::Node& root) {
    std::vector<std::string> out;
    walk(root, [&](engine::Node& n) {
        if (!shown(n) || scrolledAway(n)) return;
        if (auto* b = dynamic_cast<engine::ui::Button*>(&n); b && !b->getTitleText().empty()) {
            const engine::Size t = b->getTitleBlock().textSize(), s = b->getContentSize();
            if (t.width > s.width + 1 || t.height > s.height + 1)
                out.push_back("the title \"" + b->getTitleText() + "\" of " + pathOf(n, &root) + " is " +
                              std::to_string(int(t.width)) + "x" + std::to_string(int(t.height)) + " in a " +
                              std::to_string(int(s.width)) + "x" + std::to_string(int(s.height)) + " button");
        }
        auto* t = dynamic_cast<engine::ui::Text*>(&n);
        auto* rich = dynamic_cast<engine::ui::RichText*>(&n);
        if (!(t && !t->getString().empty()) && !(rich && !rich->getString().empty())) return;
        const std::string text = t ? t->getString() : rich->getString();
        if (t) {
            const engine::Size area = t->getTextAreaSize(), need = t->getTextBlock().textSize();
            if (area.height > 0 && (need.height > area.height + 1 || (area.width > 0 && need.width > area.width + 1))) {
                out.push_back("the text \"" + text + "\" of " + pathOf(n, &root) + " needs " +
                              std::to_string(int(need.width)) + "x" + std::to_string(int(need.height)) +
                              " in its box of " + std::to_string(int(area.width)) + "x" +
                              std::to_string(int(area.height)));
                return;
            }
        }
        engine::Node* box = boxOf(n, &root);
        if (!box) return;
        const engine::Rect r = worldRect(n), b = worldRect(*box);
        if (r.size.width >= 1 && !inside(r, b))
            out.push_back("the text \"" + text + "\" of " + pathOf(n, &root) + " " + str(r) + " reaches out of " +
                          pathOf(*box, &root) + " " + str(b));
    });
    return out;
}

// Shown texts of one parent that lie over each other: two labels whose boxes share more than a
// fifth of the smaller one (rows scrolled away left out; cards stacked on purpose hold their
// texts in boxes of their own).
inline std::vector<std::string> overlappingTexts(engine::Node& root) {
    std::vector<std::pair<engine::Node*, engine::Rect>> texts;
    walk(root, [&](engine::Node& n) {
        auto* t = dynamic_cast<engine::ui::Text*>(&n);
        if (t && !t->getString().empty() && shown(n) && !scrolledAway(n)) texts.emplace_back(&n, worldRect(n));
    });
    std::vector<std::string> out;
    for (size_t i = 0; i < texts.size(); ++i)
        for (size_t j = i + 1; j < texts.size(); ++j) {
            const engine::Rect &a = texts[i].second, &b = texts[j].second;
            const float w = std::min(a.maxX(), b.maxX()) - std::max(a.minX(), b.minX());
            const float h = std::min(a.maxY(), b.maxY()) - std::max(a.minY(), b.minY());
            const float smaller = std::min(a.size.width * a.size.height, b.size.width * b.size.height);
            if (texts[i].first->getParent() == texts[j].first->getParent() && w > 0 && h > 0 && smaller > 0 &&
                w * h > 0.2f * smaller)
                out.push_back("the texts \"" + dynamic_cast<engine::ui::Text*>(texts[i].first)->getString() + "\" of " +
                              pathOf(*texts[i].first, &root) + " and \"" +
                              dynamic_cast<engine::ui::Text*>(texts[j].first)->getString() + "\" of " +
                              pathOf(*texts[j].first, &root) + " lie over each other " + str(a) + " " + str(b));
        }
    return out;
}

// Titles the layout names that show nothing: an empty "txt_title" or "lab_title", and a title
// ribbon ("img_title_bg") or a tab ("tab_..", "btn_tab..") with no text over it. A screen whose
// title is a picture ("img_title", "sp_title": the title's words painted) holds its ribbon with
// that picture once one is loaded.
inline std::vector<std::string> emptyTitles(engine::Node& root) {
    std::vector<std::string> out;
    std::vector<engine::Rect> texts;
    walk(root, [&](engine::Node& n) {
        if (!shown(n)) return;
        if (auto* t = dynamic_cast<engine::ui::Text*>(&n); t && !t->getString().empty()) texts.push_back(worldRect(n));
        if (auto* b = dynamic_cast<engine::ui::Button*>(&n); b && !b->getTitleText().empty()) texts.push_back(worldRect(n));
        if (auto* i = dynamic_cast<engine::ui::ImageView*>(&n);
            i && (n.getName() == "img_title" || n.getName() == "sp_title") && !i->getPicture().empty() &&
            !i->getPicture().isPlaceholder())
            texts.push_back(worldRect(n));
    });
    walk(root, [&](engine::Node& n) {
        if (!shown(n)) return;
        const std::string& name = n.getName();
        if (auto* t = dynamic_cast<engine::ui::Text*>(&n); t && (name == "txt_title" || name == "lab_title") &&
                                                            t->getString().empty())
            out.push_back("the title " + pathOf(n, &root) + " is empty");
        const bool tab = dynamic_cast<engine::ui::Button*>(&n) && (name.starts_with("tab_") || name.starts_with("btn_tab"));
        if ((name == "img_title_bg" && dynamic_cast<engine::ui::ImageView*>(&n)) || tab) {
            const engine::Rect ribbon = worldRect(n);
            bool held = false;
            for (const engine::Rect& r : texts)
                held = held || (r.midX() >= ribbon.minX() && r.midX() <= ribbon.maxX() && r.midY() >= ribbon.minY() &&
                                r.midY() <= ribbon.maxY());
            if (!held) out.push_back((tab ? "the tab " : "the title ribbon ") + pathOf(n, &root) + " holds no text");
        }
    });
    return out;
}

// Whether a pixel is one of the placeholder picture's dark magenta checks: that colour with the
// checks' dark grey 8 pixels beside it (purple art has the colour, not the pattern).
inline bool placeholderCheck(const Shot& s, int x, int y) {
    auto is = [&](int px, int py, int r, int g, int b) {
        if (px < 0 || py < 0 || px >= s.png->w || py >= s.png->h) return false;
        const uint32_t c = s.rgb(px, py);
        return std::abs(int(c >> 16) - r) <= 3 && std::abs(int((c >> 8) & 255) - g) <= 3 && std::abs(int(c & 255) - b) <= 3;
    };
    return is(x, y, 120, 0, 120) && (is(x + 8, y, 40, 40, 40) || is(x - 8, y, 40, 40, 40));
}

// Placeholder pixels of a rectangle of `shot` that were not there in `before` already.
inline int newPlaceholderPixels(const Shot& shot, const Shot& before, const engine::Rect& r) {
    const int x0 = std::max(0, int(r.minX())), x1 = std::min(shot.png->w, int(r.maxX()));
    const int y0 = std::max(0, shot.png->h - int(r.maxY())), y1 = std::min(shot.png->h, shot.png->h - int(r.minY()));
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += placeholderCheck(shot, x, y) && !placeholderCheck(before, x, y);
    return n;
}

inline int colourDistance(uint32_t p, uint32_t q) {
    return std::abs(int(p >> 16) - int(q >> 16)) + std::abs(int((p >> 8) & 255) - int((q >> 8) & 255)) +
           std::abs(int(p & 255) - int(q & 255));
}

// Of the pixels of a rectangle that the open screen changed (against the frame before it), the
// share that still look as they did while it was open: what it left on screen. The world behind
// may move meanwhile; moved ground looks like neither.
inline double leftoverShare(const Shot& before, const Shot& open, const Shot& after, const engine::Rect& r) {
    const int x0 = std::max(0, int(r.minX())), x1 = std::min(open.png->w, int(r.maxX()));
    const int y0 = std::max(0, open.png->h - int(r.maxY())), y1 = std::min(open.png->h, open.png->h - int(r.minY()));
    int changed = 0, kept = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint32_t o = open.rgb(x, y);
            if (colourDistance(o, before.rgb(x, y)) <= 60) continue;
            ++changed;
            kept += colourDistance(o, after.rgb(x, y)) <= 24;
        }
    return changed ? double(kept) / changed : 0;
}

}  // namespace desktoptest::tour
