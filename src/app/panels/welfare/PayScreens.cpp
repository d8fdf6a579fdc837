/*
 * Shared widget work for the payment screens: loading a layout, writing labels and pictures,
 * showing VIP progress, filling item boxes and moving to another screen. The helpers accept a
 * missing or differently typed control and then do nothing, so a panel can pass lookup results
 * straight in. They hold no state of their own; what lasts between calls sits in the widget tree,
 * such as the progress bar that replaces its picture.
 */
#include "app/panels/welfare/PayScreens.h"

#include <algorithm>

#include "app/manager/LayerManager.h"
#include "app/screen/ScreenContext.h"
#include "app/services/RedDots.h"
#include "app/ui/Com_item.h"
#include "app/ui/MyUtil.h"
#include "engine/ui/ScrollView.h"
#include "app/panels/main/MainKit.h"
#include "app/panels/welfare/PayRules.h"
#include "app/ui/Com_progressBar.h"
#include "app/ui/WidgetKit.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Text.h"

using namespace engine::ui;
using platform::Json;

namespace pay {

namespace {
double field(const Json& o, const char* key) {
    return o.is_object() && o.contains(key) && o[key].is_number() ? o[key].get<double>() : 0;
}
std::string shown(const Json& o, const char* key) {
    return items::shownValue(o.is_object() && o.contains(key) ? o[key] : Json());
}
}  // namespace

engine::NodePtr loadWithModel(const std::string& layout) {
    engine::NodePtr w = LayerManager::LoadWidget(layout);
    // The load may fail, in which case there is no model to hide and the caller receives null.
    if (auto* model = w ? kit::find(w.get(), "item_model") : nullptr) model->setVisible(false);
    return w;
}

void setText(Widget* label, const std::string& text) {
    if (auto* t = dynamic_cast<Text*>(label)) t->setString(text);
}

void setImage(Widget* image, const std::string& name) {
    if (auto* i = dynamic_cast<ImageView*>(image)) i->loadTextureAny(name);
}

// Uses the kind of the child "sprite" as its memory: an ImageView means the bar has not been made
// yet, otherwise the bar is expected under that same name. Renaming either one would break later
// updates. The label is written even when no bar is found.
void showProgress(const Panel& panel, const std::string& track, const std::string& label, const Json& r) {
    Widget* box = find(panel, track);
    // The picture "sprite" until its first showing puts the bar in its place.
    Widget* fill = box ? kit::find(box, "sprite", kit::Need::Optional) : nullptr;
    std::shared_ptr<Com_progressBar> bar;
    if (dynamic_cast<ImageView*>(fill))
        bar = mainkit::barInPlaceOf(fill, "horizontal");
    else if (box)
        bar = std::dynamic_pointer_cast<Com_progressBar>(box->getChildByName("sprite") ? box->getChildByName("sprite")->self() : nullptr);
    // A missing field counts as 0, so a record without `needExp` fills the bar.
    if (bar) bar->setPercent(barFraction(field(r, "curExp"), field(r, "needExp")));
    setText(find(panel, label), shown(r, "curExp") + "/" + shown(r, "needExp"));
}

namespace {
services::RedDots* dots() {
    return screen::ctx().redDots();
}
}  // namespace

void removeGlow(engine::Node* control) {
    if (!control) return;
    // A glow may come from the red-dot service or from MyUtil directly, so both are asked to take
    // it off. Without the service only the second step runs.
    if (services::RedDots* d = dots()) d->removeBinEffectFrom(engine::NodeRef(control));
    MyUtil::removeBinEffectFrom(control);
}

void oneTimeDotOff(int id) {
    if (services::RedDots* d = dots()) d->setOneTimeRedNode(id, false);
}

// The returned pointers do not own the cells; the box does, and the next fill removes them. An
// entry for which no cell can be made leaves its place empty, so the result may be shorter than
// the entries and its positions need not match theirs.
std::vector<Com_item*> fillItemGrid(Widget* box, const std::vector<std::pair<Json, Json>>& entries, int columns, int minRows) {
    std::vector<Com_item*> cells;
    auto* view = dynamic_cast<ScrollView*>(box);
    if (!view || columns <= 0) return cells;
    view->removeAllChildren();
    // Five entries in two columns need (5 + 1) / 2 = 3 rows. A box 200 high with minRows 2 has
    // rows of 100 and an inner height of 300, so it scrolls.
    const int rows = std::max(minRows, (int(entries.size()) + columns - 1) / columns);
    const engine::Size size = view->getContentSize();
    const float cw = size.width / float(columns);
    const float ch = minRows > 0 ? size.height / float(minRows) : size.height;
    view->setInnerContainerSize({size.width, ch * float(rows)});
    for (size_t i = 0; i < entries.size(); ++i) {
        auto cell = Com_itemById::create(entries[i].first);
        if (!cell) continue;
        if (!entries[i].second.is_null()) cell->setNum(entries[i].second);
        const int r = int(i) / columns, c = int(i) % columns;
        const engine::Size own = cell->getContentSize();
        // Heights count from the bottom, hence the reversed row: of three rows, row 0 sits at 200
        // and row 2 at 0. The halved remainders centre the cell in its place.
        cell->setPosition({cw * float(c) + (cw - own.width) / 2, ch * float(rows - r - 1) + (ch - own.height) / 2});
        view->addChild(cell);
        cells.push_back(cell.get());
    }
    view->jumpToTop();
    return cells;
}

void switchTo(Panel& panel, const std::string& screen, const std::string& from) {
    LayerManager* m = LayerManager::current();
    if (!m) return;
    // The name is copied before the other screen opens, so the closing step no longer needs the
    // panel object.
    const std::string self = panel.panelName();
    m->open(screen, PanelEvent(Json{{"openedFrom", from}}));
    m->close(self);
}

}  // namespace pay
