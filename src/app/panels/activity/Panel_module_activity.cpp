/*
 * Shows the hub's list of activities and opens the page of the chosen row. Opening asks the hub's
 * script for the list; the reply is sorted into `rows_`, drawn as a grid and given a preselected
 * row, and select() then opens that row's page with its script as an argument. Red-dot pushes are
 * matched to cells by position, so `rows_` and the grid must keep the same order. Closing the hub
 * also closes the pages listed or opened through it.
 */
#include "app/panels/activity/Panel_module_activity.h"

#include "app/manager/FrameworkModule.h"
#include "app/manager/LayerManager.h"
#include "app/panels/activity/ActivityKit.h"
#include "app/screen/ScreenContext.h"
#include "app/services/RedDots.h"
#include "app/ui/Com_listView.h"
#include "app/util/Widget.h"
#include "app/ui/WidgetKit.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "platform/Log.h"

using namespace engine::ui;
using platform::Json;

namespace {

constexpr const char* kModule = "Panel_module_activity";

ListView* rowList(const Panel& p) { return kit::find<ListView>(p.getWidget(), "list_activity"); }

services::RedDots* redDots() {
    return screen::ctx().redDots();
}

// The flag of a row's type in the server's red-dot data: an object keyed by type, or a list
// whose entry k - 1 stands for the numeric type k.
bool hasRedFlag(const Json& redData, const Json& mType) {
    const Json* v = nullptr;
    if (redData.is_object()) {
        // Object keys are text, so a numeric type 5 is looked up as "5". A type with no text form
        // gives an empty key and no flag.
        const std::string key = activity::str(mType);
        if (auto it = redData.find(key); !key.empty() && it != redData.end()) v = &*it;
    } else if (redData.is_array() && mType.is_number_integer()) {
        const int64_t k = mType.get<int64_t>();
        // Type 1 reads entry 0; a type below 1 or beyond the list has no flag.
        if (k >= 1 && k <= int64_t(redData.size())) v = &redData[size_t(k - 1)];
    }
    // The same rule as isSet(): 0 and empty text still count as a flag.
    return v && !v->is_null() && !(v->is_boolean() && !v->get<bool>());
}

}  // namespace

engine::NodePtr Panel_module_activity::init(const PanelEvent&) {
    return LayerManager::LoadWidget("uilayout/UI_module_activity.csb");
}

void Panel_module_activity::onOpen(const PanelEvent& event) {
    Json req{{"cmd", "reqActList"}, {"src", kModule}};
    // The flag is sent only when the opener gave one; the preselection later uses the flag in the
    // reply, not this one.
    if (event.has("actFlag")) {
        actFlag_ = event.data["actFlag"];
        req["actFlag"] = actFlag_;
    }
    activity::send(std::string(activity::kHubScript), req);
}

void Panel_module_activity::handlePanelData(const Json& d) {
    if (!d.is_object()) {
        platform::log("{}: a push that is no record, dropped", kModule);
        return;
    }
    const std::string cmd = activity::str(d, "cmd");
    if (cmd == "resActList")
        showList(d);
    else if (cmd == "resListRed")
        showRedDots(d.value("redData", Json()));
}

void Panel_module_activity::showList(const Json& reply) {
    // A reply without a list changes nothing: the old rows, their dots and the open page stay.
    if (!reply.contains("list") || !reply["list"].is_array()) return;
    // Kept in sorted order because the preselection, the red dots and the closing of pages all
    // work from these rows.
    rows_ = activity::sortedRows(reply["list"]);
    const int chosen = activity::preselect(rows_, reply.value("actFlag", Json()));
    ListView* view = rowList(*this);
    if (!view) return;
    // Rows are reused: a new list starts without the dots of the rows it replaces.
    if (auto old = Com_listView::getWidget(view); old && redDots())
        for (Widget* cell : old->getItems()) redDots()->removeRedNodeFrom(engine::NodeRef(cell));
    auto grid = Com_listView::create(view, rows_, activity::allAtOnce(), [](Widget* cell, const Json& row, int, Com_listView&) {
        if (auto* b = dynamic_cast<Button*>(cell)) b->setTitleText(activity::str(row, "actName"));
    });
    if (!grid) return;
    view->refreshView();
    // Added before the preselection below, so the listener is in place when that row is selected.
    grid->addSelectListener([this](Widget*, const Json& row, int, Com_listView&) { select(row); }, {});
    // preselect() counts from 0 and the grid from 1, so the first row is 0 + 1 = 1. For an empty
    // list the result is -1 and nothing is selected.
    if (chosen >= 0) grid->setSelected(chosen + 1);
    if (reply.contains("titlePic") && reply["titlePic"].is_string())
        if (Widget* title = kit::find(getWidget(), "sp_title"))
            util::loadTexture(engine::NodeRef(title), reply["titlePic"].get<std::string>());
}

void Panel_module_activity::select(const Json& row) {
    LayerManager* lm = manager();
    if (!lm || !row.is_object()) return;
    const Json ind = row.value("ind", Json());
    // Must run before the new page opens, since that page is in the list too and would be closed
    // again. Choosing a row with the same `ind` skips the closing.
    if (ind != selInd_) closeListedPages();
    selInd_ = ind;
    const std::string page = activity::str(row, "pName");
    if (!page.empty()) {
        Json args = Json::object();
        // The opened page reads this in targetOf(); when it is left out, a page that follows its
        // row falls back to the hub's script.
        if (row.contains("serverLua") && !row["serverLua"].is_null()) args["serverLua"] = row["serverLua"];
        // Remembered because a later list may no longer name this page, and onClose() still has to
        // close it.
        opened_.insert(page);
        lm->open(page, PanelEvent(args));
    }
    if (FrameworkModule* fw = FrameworkModule::current()) fw->sound().playClickSound();
}

void Panel_module_activity::showRedDots(const Json& redData) {
    services::RedDots* dots = redDots();
    auto grid = Com_listView::getWidget(rowList(*this));
    if (!dots || !grid) return;
    const auto cells = grid->getItems();
    // Stops at the shorter of the two, so a grid and a row list of different lengths cannot be
    // read past their ends.
    for (size_t i = 0; i < cells.size() && i < rows_.size(); ++i) {
        engine::NodeRef cell(cells[i]);
        // The old dot goes first in either case: a flag that was cleared loses its dot, and
        // repeated pushes do not pile up several on one cell.
        dots->removeRedNodeFrom(cell);
        if (hasRedFlag(redData, rows_[i].value("mType", Json())))
            dots->addRedNodeTo(cell, "img_rednode.png", {0.98f, 0.93f}, {-8, -8});
    }
}

// Covers every page named by the current list, whether or not it was opened from here; rows
// without `pName` are skipped.
void Panel_module_activity::closeListedPages() {
    LayerManager* lm = manager();
    if (!lm) return;
    for (const auto& row : rows_) {
        const std::string page = activity::str(row, "pName");
        if (!page.empty()) lm->close(page, true);
    }
}

void Panel_module_activity::onClose() {
    // The pages of every list shown while open: a later empty list leaves earlier pages open.
    LayerManager* lm = LayerManager::current();
    if (!lm) return;
    closeListedPages();
    // Adds the pages opened from earlier lists. A page that is also in the current list gets a
    // second close call.
    for (const auto& page : opened_) lm->close(page, true);
}

CLIENT_REGISTER_PANEL(Panel_module_activity)
