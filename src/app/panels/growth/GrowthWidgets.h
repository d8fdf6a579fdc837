#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/ui/Com_listView.h"
#include "app/ui/Com_progressBar.h"
#include "app/ui/MyUtil.h"
#include "app/ui/WidgetKit.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widget.h"

// Widget conveniences of the growth screens.
namespace growth {

// Sets a label's text; anything else is left alone.
inline void setLabel(engine::ui::Widget* w, const std::string& s) {
    if (auto* t = dynamic_cast<engine::ui::Text*>(w)) t->setString(s);
}

// Sets a label's text and colour.
inline void setLabel(engine::ui::Widget* w, const std::string& s, const engine::Color3B& colour) {
    if (auto* t = dynamic_cast<engine::ui::Text*>(w)) {
        t->setString(s);
        t->setTextColor(colour);
    }
}

inline void show(engine::ui::Widget* w, bool on) {
    if (w) w->setVisible(on);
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

// One line of a label list: the label, its value (in a colour when given) and an optional mark.
struct LabelRow {
    std::string label, value;
    std::optional<engine::Color3B> colour;
    std::string mark;
};
// Fills a list with label rows: the label, value and mark controls of each cell set side by side.
inline void fillLabelList(engine::ui::Widget* list, const std::vector<LabelRow>& rows, const ListViewOptions& options,
                          const char* labelName, const char* valueName, const char* markName = nullptr) {
    auto* lv = dynamic_cast<engine::ui::ListView*>(list);
    if (!lv) return;
    platform::Json data = platform::Json::array();
    for (size_t k = 0; k < rows.size(); ++k) data.push_back(k);
    Com_listView::create(lv, data, options, [rows, labelName, valueName, markName](engine::ui::Widget* cell, const platform::Json& k, int, Com_listView&) {
        const LabelRow& r = rows[k.get<size_t>()];
        engine::ui::Widget* label = kit::find(cell, labelName);
        engine::ui::Widget* value = kit::find(cell, valueName);
        engine::ui::Widget* mark = markName ? kit::find(cell, markName) : nullptr;
        setLabel(label, r.label);
        setLabel(value, r.value);
        if (r.colour) setLabel(value, r.value, *r.colour);
        std::vector<engine::Node*> line{label, value};
        if (mark) {
            setLabel(mark, r.mark);
            line.push_back(mark);
        }
        MyUtil::arrangeInRow(line);
    });
    lv->refreshView();
}

// A progress bar in the place and with the picture of a layout image, which it replaces.
inline std::shared_ptr<Com_progressBar> barInPlaceOf(engine::ui::Widget* root, const char* imageName, const char* barName) {
    auto* sprite = kit::find<engine::ui::ImageView>(root, imageName);
    engine::Node* track = sprite ? sprite->getParent() : nullptr;
    if (!sprite || !track) return nullptr;
    const engine::Vec2 at{sprite->getPositionX() - sprite->getContentSize().width * sprite->getAnchorPoint().x,
                          sprite->getPositionY() - track->getContentSize().height / 2};
    auto bar = Com_progressBar::create(sprite->getPicture().name(), track, at);
    bar->setName(barName);
    bar->setPercent(0);
    sprite->removeFromParent();
    return bar;
}

}  // namespace growth
