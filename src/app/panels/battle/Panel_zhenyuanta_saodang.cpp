/*
 * Shows what sweeping the tower's passed floors pays and how many sweeps remain, and sends the
 * request to sweep. init stores the layout's controls under the names that control() looks up
 * later, onOpen wires the button, and show rewrites just the parts whose fields an update carries.
 * A tap closes the dialog straight after sending, so it waits for no reply.
 */
#include <string>

#include "app/manager/LayerManager.h"
#include "app/panels/battle/BattleKit.h"
#include "app/panels/battle/TowerKit.h"
#include "app/panels/battle/TowerRules.h"
#include "app/manager/Panel.h"
#include "app/ui/Com_item.h"
#include "app/ui/Com_listView.h"
#include "app/ui/MyUtil.h"
#include "app/ui/WidgetKit.h"
#include "engine/ui/ListView.h"

using namespace engine;
using namespace engine::ui;
using platform::Json;
using battle::control;

// The tower's sweep dialog: what a sweep of the passed floors yields and the sweeps left.
class Panel_zhenyuanta_saodang : public Panel {
public:
    static constexpr const char* kEntry = "map.fuben_zhenyuanta.onPanelData";

    NodePtr init(const PanelEvent&) override {
        NodePtr w = LayerManager::LoadWidget("uilayout/UI_zhenyuanta_saodang.csb");
        if (!w) return nullptr;
        const kit::Controls ctl(w.get(), panelName());
        for (const char* name : {"list_saodang", "btn_saodang", "txt_cishu", "txt_ceng"})
            setVar(name, ctl.get(name));
        return w;
    }

    void onOpen(const PanelEvent&) override {
        battle::onTap(control(*this, "btn_saodang"), [this] {
            battle::send(kEntry, {{"cmd", "saoDang"}});
            tower::lock(control(*this, "btn_saodang"));
            // Closing stays last, so the handler uses nothing of the panel once the dialog may be
            // gone.
            if (LayerManager* m = manager()) m->close("Panel_zhenyuanta_saodang");
        });
    }

    void onUpdate(const PanelEvent& e) override {
        if (e.given && e.data.is_object()) show(e.data);
    }

private:
    void show(const Json& d) {
        // Names pair with awards by position. Without an awardItems array these two defaults
        // serve, so awards [120, 3000] read "护体精元 x 120" and "金币 x 3000".
        const Json items = d.contains("awardItems") && d["awardItems"].is_array()
                               ? d["awardItems"]
                               : Json::array({{{"name", "护体精元"}}, {{"name", "金币"}}});
        if (d.contains("maxCeng")) battle::setText(control(*this, "txt_ceng"), tower::shown(d, "maxCeng"));
        if (d.contains("awards") && d["awards"].is_array() && !d["awards"].empty())
            if (auto* list = control<ListView>(*this, "list_saodang")) {
                // The index counts rows from 1, hence the minus 1 below. items is captured by
                // copy, so building a row does not depend on the locals of show().
                Com_listView::create(list, d["awards"], {}, [items](Widget* row, const Json& amount, int index, Com_listView&) {
                    const Json name = tower::itemName(items, size_t(index - 1));
                    if (Widget* holder = battle::child(row, "img_item")) {
                        if (Com_item* cell = MyUtil::showItem(holder, name)) {
                            cell->setScale(0.7f);
                            cell->setItemBgVisible(false);
                            cell->set_touch_enabled(false);
                        }
                    }
                    battle::setText(battle::child(row, "txt_item"), tower::shown(name) + " x " + tower::shown(amount));
                });
                list->refreshView();
            }
        // Both counts are needed; if either is not a number, the old count and button look stay.
        // With 5 allowed and 2 used the text is a green 3 and the button is bright; with 5 used it
        // is a red 0 and the button is dim.
        const std::optional<int64_t> allowed = tower::whole(d, "maxSaodang"), used = tower::whole(d, "alreadySaodang");
        if (!allowed || !used) return;
        const int64_t left = tower::left(*allowed, *used);
        tower::setColoured(battle::child(control(*this, "txt_cishu"), "txt_num"), std::to_string(left), left > 0);
        if (Widget* b = control(*this, "btn_saodang")) b->setBright(*used < *allowed);
    }
};

CLIENT_REGISTER_PANEL(Panel_zhenyuanta_saodang)
