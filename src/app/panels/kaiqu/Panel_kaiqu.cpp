/*
 * Turns the server's list of page indices into a column of buttons and keeps the page of the
 * chosen one open. Both pushes enter through handlePanelData: the list goes to showList, the red
 * dots to freshRed. showList stores the indices and builds the rows, and choose and freshRed then
 * match row and index by position alone. A red-dot push that comes before the list finds no rows
 * and changes nothing.
 */
#include "app/panels/kaiqu/Panel_kaiqu.h"

#include <string>

#include "app/manager/LayerManager.h"
#include "app/panels/activity/ActivityKit.h"
#include "app/panels/kaiqu/KaiquPage.h"
#include "app/panels/kaiqu/KaiquRules.h"
#include "app/screen/ScreenContext.h"
#include "app/services/RedDots.h"
#include "app/ui/Com_listView.h"
#include "app/ui/MyUtil.h"
#include "app/ui/WidgetKit.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "platform/Log.h"

using namespace engine::ui;
using platform::Json;

namespace {

constexpr const char* kModule = "Panel_kaiqu";

services::RedDots* redDots() {
    return screen::ctx().redDots();
}

}  // namespace

engine::NodePtr Panel_kaiqu::init(const PanelEvent&) { return LayerManager::LoadWidget("uilayout/UI_kaiqu.csb"); }

void Panel_kaiqu::onOpen(const PanelEvent& event) {
    Json req{{"actionid", "reqKaiquList"}};
    // `tab` only travels to the server here; showList reads the row to choose from the reply's own
    // `tab`.
    if (event.has("tab")) req["tab"] = event.data["tab"];
    activity::send(std::string(kaiqu::kScript), req);
}

void Panel_kaiqu::handlePanelData(const Json& d) {
    if (!d.is_object()) {
        platform::log("{}: a push that is no record, dropped", kModule);
        return;
    }
    const std::string action = activity::str(d, "actionid");
    if (action != "resKaiquList" && action != "freshRedInfo") return;
    if (!d.contains("result") || d["result"].is_null()) return;
    if (action == "resKaiquList") {
        if (!d["result"].is_object()) {
            platform::log("{}: \"resKaiquList\" whose result is no record, dropped", kModule);
            return;
        }
        showList(d["result"]);
    } else {
        freshRed(d["result"]);
    }
}

// Cells beyond the count of `indices_` are cut off, so a position within the returned rows can be
// used on `indices_` without another range check.
std::vector<Widget*> Panel_kaiqu::getItems() const {
    auto grid = Com_listView::getWidget(kit::find(getWidget(), "list_kaiqu"));
    std::vector<Widget*> out;
    if (!grid) return out;
    for (Widget* c : grid->getItems())
        if (out.size() < indices_.size()) out.push_back(c);
    return out;
}

void Panel_kaiqu::showList(const Json& result) {
    auto* view = kit::find<ListView>(getWidget(), "list_kaiqu");
    if (!view) return;
    indices_ = kaiqu::indicesOf(kaiqu::listOf(result, "lts"));
    Json rows = Json::array();
    for (int idx : indices_) rows.push_back(idx);
    auto grid = Com_listView::create(view, rows, activity::allAtOnce(), [this](Widget* cell, const Json& entry, int i, Com_listView&) {
        auto* b = dynamic_cast<Button*>(cell);
        if (!b) return;
        const kaiqu::PageRow* page = kaiqu::pageOf(entry.is_number_integer() ? entry.get<int>() : 0);
        b->setTitleText(page ? std::string(page->title) : std::string());
        b->setBrightStyle(Widget::BrightStyle::NORMAL);
        // The list counts its entries from 1, positions here from 0: the third row gets i = 3 and
        // position 2. The click keeps the position, not the page index, because the server may
        // list one index twice.
        const int position = i - 1;
        b->addClickEventListener([this, position](Widget*) { choose(position); });
    });
    if (!grid) return;
    view->refreshView();
    // With `tab` the last row of that index (none when it is not listed), else the first row.
    const int chosen = kaiqu::chosenPosition(indices_, result.contains("tab") ? result["tab"] : Json());
    // With -1 no row lights up, and `curSelect_` and the open page stay as they were.
    if (chosen >= 0) choose(chosen);
}

void Panel_kaiqu::choose(int position) {
    const auto rows = getItems();
    if (position < 0 || position >= int(rows.size())) return;
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i]->setBrightStyle(int(i) == position ? Widget::BrightStyle::HIGHLIGHT : Widget::BrightStyle::NORMAL);
    // The highlight is set before this return because showList resets the rows to normal. A
    // repeated list that chooses the same position thus gets its highlight back without opening
    // the page again.
    if (position == curSelect_) return;
    curSelect_ = position;
    const kaiqu::PageRow* page = kaiqu::pageOf(indices_[size_t(position)]);
    LayerManager* lm = manager();
    if (page && lm) {
        const std::string chosen(page->pname);
        lm->open(chosen);
        // The other pages close whether or not they were open. An index outside the table skips
        // this branch, so it is logged while the page opened before stays, although the row
        // already counts as chosen.
        for (const auto& p : kaiqu::pages())
            if (p.pname != chosen) lm->close(std::string(p.pname), true);
    } else if (!page) {
        platform::log("{}: no page of index {}", kModule, indices_[size_t(position)]);
    }
    kaiqu::click();
    for (Widget* r : rows) MyUtil::delayEnabled(r, 0.3, true);
}

void Panel_kaiqu::freshRed(const Json& red) {
    services::RedDots* dots = redDots();
    const auto rows = getItems();
    if (!dots || rows.empty()) return;
    const auto plan = kaiqu::redDotPlan(indices_, red);
    for (size_t i = 0; i < rows.size() && i < plan.size(); ++i) {
        if (!plan[i].touch) continue;
        engine::NodeRef cell(rows[i]);
        // The old dot goes first even where a new one follows, so repeated pushes don't pile up
        // dots on a row.
        dots->removeRedNodeFrom(cell);
        if (plan[i].on) dots->addRedNodeTo(cell, "img_rednode.png", {0.98f, 0.93f}, {-8, -8});
    }
}

// The pages are panels of their own under the manager, so the menu has to close them by name. The
// current manager stands in when the panel has none.
void Panel_kaiqu::preClose() {
    LayerManager* lm = manager() ? manager() : LayerManager::current();
    if (!lm) return;
    for (const auto& p : kaiqu::pages()) lm->close(std::string(p.pname), true);
}

CLIENT_REGISTER_PANEL(Panel_kaiqu)
