/*
 * Turns a data push into a paged grid of goods, and a tap on a cell into a purchase. Opening
 * builds the grid from the layout's controls and then asks the script for data; the "onOpen" push
 * that follows is stored, drawn as a header and handed to the grid, which calls back to fill its
 * cells. The derived shop supplies layout, script, cell texts and purchase through virtual
 * methods, while the order of steps is fixed here. A cell is filled in two stages: the item at
 * once, its texts and buy action when the definition is known.
 */
#include "app/panels/shop/PagedShop.h"

#include "app/manager/LayerManager.h"
#include "app/panels/activity/ActivityKit.h"
#include "app/ui/WidgetKit.h"
#include "app/ui/Com_item.h"
#include "engine/ui/Widget.h"
#include "platform/Log.h"

using engine::ui::Widget;
using platform::Json;

engine::NodePtr PagedShop::init(const PanelEvent&) {
    auto w = LayerManager::LoadWidget("uilayout/" + layoutName() + ".csb");
    if (auto* root = dynamic_cast<Widget*>(w.get()))
        if (Widget* model = kit::find(root, panelName(), "item_model")) model->setVisible(false);
    return w;
}

void PagedShop::onOpen(const PanelEvent&) {
    // The grid gets its page, cell model and page label before the request goes out, because the
    // reply is drawn into it.
    grid_.build(control("page_item"), control("item_model"), control("txt_page"), rows(), cols());
    send({{"cmd", "onOpen"}});
}

void PagedShop::handlePanelData(const Json& d) {
    if (!d.is_object()) {
        platform::log("{}: a push that is no record, dropped", name());
        return;
    }
    if (activity::str(d, "cmd") != "onOpen") return;
    // Missing or null data is passed over quietly and leaves the last drawing on screen; data of
    // another type is logged below.
    if (!d.contains("data") || d["data"].is_null()) return;
    if (!d["data"].is_object()) {
        platform::log("{}: \"onOpen\" data that is no record, dropped", name());
        return;
    }
    draw(d["data"]);
}

Json PagedShop::goodsOf(const Json& data) const {
    return data.contains("goods") && data["goods"].is_array() ? data["goods"] : Json::array();
}

void PagedShop::send(Json request) const {
    // The request is a copy, so adding `src` leaves the caller's record alone; a `src` already in
    // it is overwritten.
    request["src"] = name();
    activity::send(script(), request);
}

void PagedShop::setText(const std::string& n, const std::string& text) const { shop::setText(control(n), text); }

void PagedShop::draw(const Json& data) {
    // Stored before the header is drawn, so a derived drawHeader that reads data() sees the new
    // record and not the previous one.
    data_ = data;
    drawHeader(data);
    grid_.show(goodsOf(data), [this](Widget* cell, const Json& good, int position) { showCell(cell, good, position); });
}

void PagedShop::showCell(Widget* cell, const Json& good, int position) {
    if (!cell) return;
    // Until the definition is known the cell shows the item only and its button does nothing.
    Widget* buy = shop::child(cell, "btn_buy");
    shop::onTap(buy, nullptr);
    shop::showLimit(cell, 0, 0);
    engine::NodeRef cellRef(cell);
    shop::showGood(shop::child(cell, "img_item"), good.value("good", Json()), good.value("num", Json()),
                   [this, cellRef, good, position](Com_item& item, const ItemDef& def) {
                       auto* live = dynamic_cast<Widget*>(cellRef.lock().get());
                       if (!live) return;
                       drawCell(live, good, def);
                       Widget* button = shop::child(live, "btn_buy");
                       engine::NodeRef icon(&item);
                       engine::NodeRef buttonRef(button);
                       // The tap comes after this callback has returned, so it keeps its own copy
                       // of the definition rather than the reference.
                       const ItemDef shown = def;
                       shop::onTap(button, [this, good, position, shown, icon, buttonRef] {
                           // The purchase is made at the tap, not when the cell is drawn. Icon and
                           // owner are set after purchaseOf returns and replace whatever it put
                           // there.
                           shop::Purchase p = purchaseOf(good, position, shown, dynamic_cast<Widget*>(buttonRef.lock().get()));
                           p.icon = icon;
                           p.owner = life_.watch();
                           shop::buy(p);
                       });
                   });
}

std::string shownField(const Json& o, const char* key) { return activity::str(o, key); }
