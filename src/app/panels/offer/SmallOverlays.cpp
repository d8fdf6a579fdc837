/*
 * Three small panels steered by the data of their events. The mask and the countdown do their work
 * in onUpdate, so a further event can change a panel that is already open, while the choice list
 * is built once in onOpen. The mask and the countdown close themselves by name through the layer
 * manager; the choice list leaves its panel open after a click and only sends the choice to the
 * server script.
 */
#include "app/panels/offer/SmallOverlays.h"

#include "app/manager/LayerManager.h"
#include "app/screen/ScreenContext.h"
#include "app/ui/Com_listView.h"
#include "app/ui/MyUtil.h"
#include "app/ui/WidgetKit.h"
#include "app/util/Timer.h"
#include "engine/Director.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widget.h"
#include "platform/Log.h"

using engine::ui::Widget;
using platform::Json;

namespace {

// Texts are returned as they are, since dump would put quotes around them. Null gives an empty
// text, and other values their JSON form.
std::string asText(const Json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number_integer()) return std::to_string(v.get<int64_t>());
    return v.is_null() ? std::string() : v.dump();
}

}  // namespace

// --- mask ---

engine::NodePtr Panel_mask::init(const PanelEvent&) { return LayerManager::LoadWidget("uilayout/UI_mask.csb"); }

void Panel_mask::onUpdate(const PanelEvent& event) {
    // An event without a numeric delayCloseTime leaves a timer that is already running as it is.
    if (!event.has("delayCloseTime") || !event.data["delayCloseTime"].is_number()) return;
    engine::Node* root = getWidget();
    if (!root) return;
    // The newest event decides the time: with 3 s sent at the start and 3 s again after 2 s, the
    // mask closes at 5 s and not at 3 s.
    if (closeTimer_) root->unschedule(closeTimer_);
    LayerManager* lm = manager();
    closeTimer_ = root->scheduleOnce([lm, me = panelName()] {
        if (lm) lm->close(me, true);
    }, event.data["delayCloseTime"].get<double>());
}

// --- choice list ---

engine::NodePtr Panel_confirm::init(const PanelEvent&) { return LayerManager::LoadWidget("uilayout/UI_confirm.csb"); }

void Panel_confirm::onOpen(const PanelEvent& event) {
    auto* list = kit::find<engine::ui::ListView>(getWidget(), "list_item");
    if (!list) return;
    // Anything but an array is treated as an empty list.
    const Json items = event.data.is_object() && event.data.contains("items") && event.data["items"].is_array()
                           ? event.data["items"]
                           : Json::array();
    const std::string cmd = event.data.is_object() ? event.data.value("cmd", std::string()) : std::string();
    list->setItemsMargin(kRowGap);
    Com_listView::create(list, items, {}, [cmd](Widget* row, const Json& item, int index, Com_listView&) {
        MyUtil::showItem(kit::find(row, "img_item"), item);
        if (auto* t = kit::find<engine::ui::Text>(row, "txt_item")) t->setString(asText(item));
        if (auto* get = kit::find(row, "btn_get"))
            get->addClickEventListener([cmd, index](Widget*) {
                // The connection is fetched at the click and not when the row is built, so a click
                // without one sends nothing.
                auto net = screen::ctx().net();
                if (net) net->script().PushLuaTable(kEntry, Json{{"cmd", cmd}, {"index", index}}.dump());
            });
    });
}

// --- countdown ---

engine::NodePtr Panel_countdown::init(const PanelEvent&) { return LayerManager::LoadWidget("uilayout/UI_countdown.csb"); }

void Panel_countdown::onUpdate(const PanelEvent& event) {
    LayerManager* lm = manager();
    const std::string me = panelName();
    if (!event.given || !event.data.is_object() || event.data.empty()) {
        // An event without data means the countdown is over. The close is put off to the
        // scheduler, so the panel isn't closed from inside its own update, and only the name is
        // captured.
        engine::director().scheduler().scheduleOnce([me] {
            if (LayerManager* live = LayerManager::current()) live->close(me, true);
        }, 0);
        return;
    }
    const Json& e = event.data;
    // Each field is optional; one that is missing leaves that part of the panel as an earlier
    // event set it.
    if (e.contains("desp"))
        if (auto* d = kit::find<engine::ui::Text>(getWidget(), "txt_desp")) d->setString(asText(e["desp"]));
    if (e.contains("countdown") && e["countdown"].is_number()) {
        // A type that is missing or not a whole number selects kDefaultFormat.
        const int format = e.contains("type") && e["type"].is_number_integer() ? e["type"].get<int>() : kDefaultFormat;
        auto* label = kit::find<engine::ui::Text>(getWidget(), "txt_countdown");
        MyUtil::showCountDown(label, e["countdown"].get<double>(),
                              [format](double left) { return util::formatTimer(left, format); },
                              [lm, me] {
                                  if (lm) lm->close(me, true);
                              });
    }
    if (e.contains("align") && e["align"].is_object())
        if (engine::Node* root = getWidget()) {
            const Json& a = e["align"];
            // The anchor is used only as a pair of numbers. Anchor, x and y are applied
            // independently, so an event may move the panel along one axis alone.
            if (a.contains("anchor") && a["anchor"].is_array() && a["anchor"].size() == 2 && a["anchor"][0].is_number() &&
                a["anchor"][1].is_number())
                root->setAnchorPoint({a["anchor"][0].get<float>(), a["anchor"][1].get<float>()});
            if (a.contains("x") && a["x"].is_number()) root->setPositionX(a["x"].get<float>());
            if (a.contains("y") && a["y"].is_number()) root->setPositionY(a["y"].get<float>());
        }
}

CLIENT_REGISTER_PANEL(Panel_mask)
CLIENT_REGISTER_PANEL(Panel_countdown)
CLIENT_REGISTER_PANEL(Panel_confirm)
