/*
 * Asks the server for a list of categories and for the ways of the chosen category, and draws each
 * list when its answer arrives. Requests leave as JSON over the script channel; answers enter
 * through handlePanelData, where cmd picks the list to rebuild. A tap on a category moves the
 * highlight at once, while the ways stay as they were until the server replies. Category indices
 * count from 1, both on screen and in the requests.
 */
#include "app/panels/tips/Panel_bianqiang.h"

#include <string>

#include "app/manager/LayerManager.h"
#include "app/manager/FrameworkModule.h"
#include "app/panels/tips/Panel_item_source.h"
#include "app/screen/ScreenContext.h"
#include "app/ui/Com_listView.h"
#include "app/ui/MyUtil.h"
#include "app/ui/WidgetKit.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "platform/Clock.h"
#include "platform/Log.h"

using namespace engine;
using namespace engine::ui;
using platform::Json;

namespace {

// With no network client the request is dropped, so callers need no check of their own.
void sendBianqiang(const Json& req) {
    auto net = screen::ctx().net();
    if (net) net->script().PushLuaTable("newgui.PanelBianqiang.onPanelData", req.dump());
}

}  // namespace

NodePtr Panel_bianqiang::init(const PanelEvent&) { return LayerManager::LoadWidget("uilayout/UI_bianqiang.csb"); }

void Panel_bianqiang::onOpen(const PanelEvent& event) {
    const Json& e = event.data;
    // A missing or non-integer tab leaves tab_ at its starting value of 1.
    if (e.is_object() && e.contains("tab") && e["tab"].is_number_integer()) tab_ = e["tab"].get<int>();
    // The lists start empty: their first rows are the models of the rows to come.
    for (const char* name : {"list_types", "list_bq"})
        if (auto* list = kit::find<ListView>(getWidget(), name)) Com_listView::create(list, Json::array());
    // The pushes of type "Panel_bianqiang" arrive through handlePanelData while the widget lives.
    sendBianqiang({{"cmd", "getTypes"}, {"src", "Panel_bianqiang"}, {"tab", tab_}});
}

void Panel_bianqiang::handlePanelData(const Json& d) {
    if (!d.is_object()) return;
    const std::string cmd = d.value("cmd", std::string());
    if (cmd == "getTypes" && d.contains("mTypes") && d["mTypes"].is_array())
        showTypes(d["mTypes"]);
    else if (cmd == "getSrcs" && d.contains("srcs") && d["srcs"].is_array())
        showWays(d["srcs"]);
}

void Panel_bianqiang::showTypes(const Json& titles) {
    auto* list = kit::find<ListView>(getWidget(), "list_types");
    if (!list) return;
    const int pressed = tab_;
    Com_listView::create(list, titles, {}, [this, pressed](Widget* cell, const Json& title, int index, Com_listView&) {
        auto* b = dynamic_cast<Button*>(cell);
        if (!b) return;
        b->setTitleText(title.is_string() ? title.get<std::string>() : std::string());
        b->setBrightStyle(index == pressed ? Widget::BrightStyle::HIGHLIGHT : Widget::BrightStyle::NORMAL);
        b->addClickEventListener([this, index](Widget*) { choose(index); });
    });
}

// lastChoice_ is -1 until the first tap, which therefore passes the gap test. After a tap accepted
// at 1000 ms, one at 1200 is dropped and one at 1250 is taken; a dropped tap does not restart the
// gap.
void Panel_bianqiang::choose(int index) {
    const int64_t now = platform::clock().nowMs();
    if (lastChoice_ >= 0 && now - lastChoice_ < kChooseGapMs) return;
    lastChoice_ = now;
    auto* list = control("list_types");
    auto grid = list ? Com_listView::getWidget(list) : nullptr;
    if (!grid) return;
    auto cells = grid->getItems();
    // The vector counts from 0 and index from 1, so index 2 lights cells[1].
    for (size_t i = 0; i < cells.size(); ++i)
        if (cells[i])
            cells[i]->setBrightStyle(static_cast<int>(i) + 1 == index ? Widget::BrightStyle::HIGHLIGHT : Widget::BrightStyle::NORMAL);
    sendBianqiang({{"cmd", "getSrcs"}, {"src", "Panel_bianqiang"}, {"index", index}});
    if (index >= 1 && static_cast<size_t>(index) <= cells.size() && cells[index - 1])
        MyUtil::delayEnabled(cells[index - 1], 0.3, true);
    if (FrameworkModule* fw = FrameworkModule::current()) fw->sound().playClickSound();
}

void Panel_bianqiang::showWays(const Json& ways) {
    auto* list = kit::find<ListView>(getWidget(), "list_bq");
    if (!list) return;
    // The row callbacks hold the manager and the panel's name instead of this, so a go button
    // closes the panel by key without touching its fields.
    LayerManager* m = manager();
    const std::string key = panelName();
    Com_listView::create(list, ways, {}, [m, key](Widget* row, const Json& way, int, Com_listView&) {
        if (!row || !way.is_object()) return;
        if (auto* t = kit::find<Text>(row, "txt_desp"))
            t->setString("[" + way.value("desp", std::string()) + "]");
        // A star that is absent, not a number or not convertible counts as 0 and greys all five
        // images. With star 3, images 1 to 3 keep their colour and 4 and 5 go grey.
        const int star = way.contains("star") && way["star"].is_number() ? platform::jsonInt<int>(way["star"]).value_or(0) : 0;
        for (int i = 1; i <= kStars; ++i)
            if (auto* s = kit::find<ImageView>(row, "img_star" + std::to_string(i)))
                s->setGrey(i > star);
        if (auto* go = kit::find<Button>(row, "btn_go")) {
            // Kept as Json so the server gets its own value back in whatever type it sent; a
            // missing name becomes null.
            const Json name = way.value("name", Json());
            go->addClickEventListener([m, key, name](Widget*) {
                tips::sendSourceGo(name, nullptr);
                m->close(key);
            });
        }
    });
    list->jumpToTop();
}

CLIENT_REGISTER_PANEL(Panel_bianqiang)
