#include "app/manager/LayerManager.h"
#include "app/panels/battle/BattleKit.h"
#include "app/manager/Panel.h"
#include "app/ui/Com_listView.h"
#include "app/ui/WidgetKit.h"
#include "engine/ui/ListView.h"

using namespace engine;
using namespace engine::ui;
using platform::Json;

// The boss-list NPC: the bosses with their alive or dead state and one button to the map.
class Panel_lycsy : public Panel {
public:
    NodePtr init(const PanelEvent&) override { return LayerManager::LoadWidget("uilayout/UI_lycsy.csb"); }

    void onOpen(const PanelEvent&) override {
        battle::onTap(battle::control(*this, "btn_next"),
                      [] { battle::send("npc.lycsy.onPanelData", {{"actionid", "reqGotoMap"}}); });
    }

    // The server's open data, at opening and at every open while open, redraws the list.
    void onUpdate(const PanelEvent& e) override {
        auto* list = battle::control<ListView>(*this, "list_boss");
        if (!list || !e.data.is_array()) return;
        ListViewOptions o;
        o.delayRender = false;
        Com_listView::create(list, e.data, o, [](Widget* row, const Json& boss, int, Com_listView&) {
            battle::setText(kit::find(row, "txt_name"), battle::shownField(boss, "monname"));
            battle::setText(kit::find(row, "txt_existed"), battle::whole(boss, "exist") == 1 ? "已刷新" : "死亡");
        });
        list->refreshView();
    }
};

CLIENT_REGISTER_PANEL(Panel_lycsy)
