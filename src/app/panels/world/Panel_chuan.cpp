/*
 * Turns an opening event's JSON into three lists of destination buttons and reports a tap back to
 * the server. onOpen picks out the arrays and calls fill for each list; entryTitle makes the
 * button text, and the click handler sends the list's action name with the entry's index to
 * kScript.
 */
#include "app/panels/world/Panel_chuan.h"

#include "app/manager/LayerManager.h"
#include "app/panels/tips/Panel_item_source.h"
#include "app/screen/ScreenContext.h"
#include "app/ui/Com_listView.h"
#include "app/world/NativeHandlers.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"

using namespace engine;
using namespace engine::ui;
using platform::Json;

NodePtr Panel_chuan::init(const PanelEvent&) { return LayerManager::LoadWidget("uilayout/UI_chuan.csb"); }

// A map "A" with a desp "B" gives "A·B"; an empty or non-string desp adds nothing, and an entry
// that is not an object gives an empty title.
std::string Panel_chuan::entryTitle(const Json& e) {
    if (!e.is_object()) return {};
    std::string title = e.contains("map") && e["map"].is_string() ? e["map"].get<std::string>() : "";
    if (e.contains("desp") && e["desp"].is_string() && !e["desp"].get<std::string>().empty())
        title += "·" + e["desp"].get<std::string>();
    return title;
}

void Panel_chuan::onOpen(const PanelEvent& event) {
    if (!event.given || !event.data.is_object()) return;
    const Json result = event.data.contains("result") && event.data["result"].is_object() ? event.data["result"] : Json::object();
    // A missing key or one that is not an array gives an empty array, so fill still runs for that
    // list.
    auto listOf = [&](const char* key) { return result.contains(key) && result[key].is_array() ? result[key] : Json::array(); };
    fill("list_safe", listOf("maps"), 2, "reqGotoMaps");
    fill("list_digong", listOf("mapd"), 5, "reqGotoMapd");
    fill("list_teshu", listOf("mapp"), 2, "reqGotoMapp");
}

void Panel_chuan::fill(const char* name, const Json& entries, int minRows, const char* action) {
    auto* list = tips::control<ListView>(*this, name);
    if (!list) return;
    ListViewOptions o;
    o.repeatY = 3;
    o.repeatX = minRows;
    o.spaceX = 3;
    o.spaceY = 17;
    // The click handlers keep their own copy of the action, so they don't depend on the caller's
    // pointer.
    const std::string act = action;
    Com_listView::create(list, entries, o, [act](Widget* cell, const Json& e, int index, Com_listView&) {
        auto* b = dynamic_cast<Button*>(cell);
        if (!b) return;
        b->setTitleText(entryTitle(e));
        b->addClickEventListener([act, index](Widget*) {
            // The connection is looked up at the tap; without one nothing is sent.
            if (auto n = screen::ctx().net()) n->script().PushLuaTable(kScript, Json{{"actionid", act}, {"index", index}}.dump());
        });
    });
}

CLIENT_REGISTER_PANEL(Panel_chuan)
