/*
 * Asks the server for the tab list on opening, builds one list row per tab from the answer and
 * lets the chosen row open its page. showList fills rows_ and lays a Com_tab over the cells; its
 * callback is select, which finds the page name in rows_ by position. Red-dot pushes are kept in
 * red_ apart from the rows, so either may arrive first and applyRedDots joins the two. preClose
 * takes the pages down with the frame.
 */
#include "app/panels/welfare/Panel_fuli.h"

#include <string>

#include "app/manager/LayerManager.h"
#include "app/panels/activity/ActivityKit.h"
#include "app/panels/welfare/FuliRules.h"
#include "app/screen/ScreenContext.h"
#include "app/services/RedDots.h"
#include "app/ui/Com_listView.h"
#include "app/ui/Com_tab.h"
#include "app/ui/WidgetKit.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "platform/Log.h"

using namespace engine::ui;
using platform::Json;

namespace {

constexpr const char* kModule = "Panel_fuli";

services::RedDots* redDots() {
    return screen::ctx().redDots();
}

}  // namespace

Panel_fuli::Panel_fuli() = default;
Panel_fuli::~Panel_fuli() = default;

engine::NodePtr Panel_fuli::init(const PanelEvent&) { return LayerManager::LoadWidget("uilayout/UI_fuli.csb"); }

void Panel_fuli::onOpen(const PanelEvent& event) {
    Json req{{"actionid", "reqFuliListInfo"}};
    if (event.has("tab")) req["tab"] = event.data["tab"];
    activity::send(std::string(fuli::kScript), req);
}

void Panel_fuli::handlePanelData(const Json& d) {
    if (!d.is_object()) {
        platform::log("{}: a push that is no record, dropped", kModule);
        return;
    }
    const std::string action = activity::str(d, "actionid");
    if (action == "resFuliListInfo") {
        showList(d);
    } else if (action == "freshRedInfo") {
        if (!d.contains("result") || !d["result"].is_array()) {
            red_ = Json::array();
            return;
        }
        red_ = d["result"];
        applyRedDots();
    }
}

void Panel_fuli::showList(const Json& reply) {
    if (!reply.contains("result") || !reply["result"].is_object()) {
        platform::log("{}: \"resFuliListInfo\" without its result, ignored", kModule);
        return;
    }
    auto* view = kit::find<ListView>(getWidget(), "list_fuli");
    if (!view) return;
    // The old tabs were built on the previous cells and their callback indexes rows_, so they go
    // before either is rebuilt.
    tabs_.reset();
    rows_ = Json::array();
    for (const auto& r : fuli::listOf(reply["result"], "lts"))
        if (r.is_object()) rows_.push_back(r);
    // Reused rows start without the dots of the rows they replace.
    if (auto old = Com_listView::getWidget(view); old && redDots())
        for (Widget* cell : old->getItems()) redDots()->removeRedNodeFrom(engine::NodeRef(cell));
    auto grid = Com_listView::create(view, rows_, activity::allAtOnce(), [](Widget* cell, const Json& row, int, Com_listView&) {
        if (auto* b = dynamic_cast<Button*>(cell)) b->setTitleText(activity::str(row, "name"));
    });
    if (!grid) return;
    view->refreshView();
    std::vector<Widget*> cells;
    // A cell beyond the rows gets no tab, so tab n has rows_[n - 1] behind it.
    for (Widget* c : grid->getItems())
        if (cells.size() < rows_.size()) cells.push_back(c);
    // The starting tab is read beside `result` in the reply, not inside it; without one it is 1.
    const int chosen = int(fuli::integer(reply, "tab", 1));
    tabs_ = std::make_unique<Com_tab>(
        cells, [this](int index, Widget* b) { return b && select(index); }, chosen);
    applyRedDots();
}

// Positions count from 1 and rows_ from 0: tab 3 reads rows_[2]. A row without a page name opens
// nothing and gives false.
bool Panel_fuli::select(int index) {
    LayerManager* lm = manager();
    const Json& row = fuli::at(rows_, index - 1);
    const std::string page = activity::str(row, "pName");
    bool opened = false;
    if (lm && !page.empty() && lm->open(page)) {
        opened = true;
        for (const auto& p : fuli::pages())
            if (p.module != page) lm->close(std::string(p.module), true);
    }
    applyRedDots();
    return opened;
}

void Panel_fuli::applyRedDots() {
    services::RedDots* dots = redDots();
    auto grid = Com_listView::getWidget(kit::find<ListView>(getWidget(), "list_fuli"));
    if (!dots || !grid) return;
    const auto cells = grid->getItems();
    for (size_t i = 0; i < cells.size() && i < rows_.size(); ++i) {
        engine::NodeRef cell(cells[i]);
        // Removed before the test, so a repeated call neither doubles a dot nor keeps one whose
        // index has left red_.
        dots->removeRedNodeFrom(cell);
        // With red_ = [2, 5] the row whose `index` is 5 gets a dot; a row without `index` gets
        // none.
        const Json index = rows_[i].value("index", Json());
        bool on = false;
        for (const auto& v : red_) on = on || (!index.is_null() && v == index);
        if (on) dots->addRedNodeTo(cell, "img_rednode.png", {0.98f, 0.93f}, {0, 0});
    }
}

void Panel_fuli::preClose() {
    tabs_.reset();
    LayerManager* lm = manager() ? manager() : LayerManager::current();
    if (!lm) return;
    for (const auto& p : fuli::pages()) lm->close(std::string(p.module), true);
    // A listed page outside the fixed list closes with its frame too.
    for (const auto& row : rows_) {
        // Pages of the fixed list were handled above, and the frame's own name is skipped because
        // it is already closing.
        const std::string page = activity::str(row, "pName");
        if (!page.empty() && !fuli::page(page) && page != kModule) lm->close(page, true);
    }
}

CLIENT_REGISTER_PANEL(Panel_fuli)
