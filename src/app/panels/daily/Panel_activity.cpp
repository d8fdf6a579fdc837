// The daily activity calendar: the server's timed activities with times, levels and states, and
// for the chosen one its rewards, place, explanation and, while it can be entered, a go button.
#include <string>

#include "app/manager/LayerManager.h"
#include "app/panels/activity/ActivityKit.h"
#include "app/panels/daily/DailyKit.h"
#include "app/manager/Panel.h"
#include "app/services/RedDots.h"
#include "app/ui/WidgetKit.h"
#include "app/ui/Com_listView.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/ListView.h"
#include "platform/Log.h"

using engine::ui::Widget;
using platform::Json;
using namespace daily;

namespace {

// onOpen asks for the calendar, handlePanelData stores and lists the reply, and choose fills the
// detail side from the stored rows. The go button acts on whatever choose selected last.
class Panel_activity : public Panel {
public:
    engine::NodePtr init(const PanelEvent&) override {
        engine::NodePtr root = LayerManager::LoadWidget("uilayout/UI_activity.csb");
        setVarsByName(root.get(), {"btn_go"});  // the daily activities' red dot ends here
        return root;
    }

    void onOpen(const PanelEvent&) override {
        kit::sendScript(kActivityScript, {{"actionid", "reqActInfo"}});
        // Six null entries lay out placeholder rows until the reply arrives; they have no row
        // callback, so they cannot be chosen.
        if (auto* list = kit::find<engine::ui::ListView>(getWidget(), "list_act"))
            Com_listView::create(list, Json::array({nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}), activity::allAtOnce());
        // Hidden until choose finds the selected activity in openAct_; before the first reply
        // there is no activity to go to.
        kit::setVisible(getWidget(), "btn_go", false);
        if (Widget* go = kit::find(getWidget(), "btn_go"))
            go->addClickEventListener([this](Widget*) {
                // sx_ is read at the tap, not when the listener is bound, so one listener serves
                // every selection.
                kit::sendScript(kActivityScript, gotoActivity(int(sx_)));
                if (LayerManager* lm = manager()) lm->close(panelName());
            });
        if (services::RedDots* dots = daily::redDots()) dots->setOneTimeRedNode(42, false);
    }

    void handlePanelData(const Json& d) override {
        if (text(d, "actionid") != "resActInfo") return;
        if (!d.contains("result") || !d["result"].is_object()) {
            platform::log("Panel_activity: \"resActInfo\" without its result, dropped");
            return;
        }
        const Json& r = d["result"];
        // A missing or malformed list becomes an empty array, which means nothing can be entered.
        // It is stored before choose runs below, because choose tests against it.
        openAct_ = r.contains("openAct") && r["openAct"].is_array() ? r["openAct"] : Json::array();
        // Keeps the reordered list, not the server's, so that a row's index in the list view also
        // finds its record in rows_.
        rows_ = calendarOrder(r.contains("infos") ? r["infos"] : Json());
        auto* list = kit::find<engine::ui::ListView>(getWidget(), "list_act");
        if (!list) return;
        Com_listView::create(list, rows_, activity::allAtOnce(), [this](Widget* row, const Json& act, int index, Com_listView&) {
            if (!row || !act.is_object()) return;
            kit::setText(row, "txt_name", text(act, "name"));
            kit::setText(row, "txt_time", text(act, "time"));
            kit::setText(row, "txt_level", text(act, "lv"));
            if (auto* pic = kit::find<engine::ui::ImageView>(row, "img_isopen")) {
                const std::string name = statePicture(act.contains("oflg") ? act["oflg"] : Json());
                // A state without a picture hides the image, so the row does not show a picture
                // that belongs to no known state.
                pic->setVisible(!name.empty());
                if (!name.empty()) pic->loadTexture(name);
            }
            row->setTouchEnabled(true);
            // The index counts from 1, as choose expects. Capturing the number instead of the
            // record makes the tap read the current rows_.
            row->addClickEventListener([this, index](Widget*) { choose(index); });
        });
        if (!rows_.empty()) choose(1);
    }

private:
    void choose(int index) {
        // Converts to a position from 0. An index outside the rows gives null from at, and the
        // details shown stay as they are.
        const Json& act = at(rows_, size_t(index - 1));
        if (!act.is_object()) return;
        engine::Node* root = getWidget();
        sx_ = integer(act, "sx");
        const std::string name = text(act, "name");
        const ActivityInfo* info = activityInfo(name);
        Json rewards = Json::array();
        // fillRewards gets records, so each table entry, name or id, is wrapped as {"name": r}. An
        // activity missing from the table gets an empty reward list and an empty explanation.
        if (info)
            for (const auto& r : info->rewards) rewards.push_back({{"name", r}});
        activity::fillRewards(kit::find<engine::ui::ListView>(root, "list_award"), rewards, {.filterGender = false});
        kit::setText(root, "txt_desp_name", name);
        const std::string npc = text(act, "npc");
        // An activity without an NPC shows its map instead, so the caption and the value below
        // must test the same field.
        kit::setText(root, "txt_npc_map", npc.empty() ? "活动地图" : "活动NPC");
        kit::setText(root, "txt_desp_npc", npc.empty() ? text(act, "map") : npc);
        kit::setText(root, "txt_desp_time", text(act, "time"));
        kit::setText(root, "txt_desp_lv", text(act, "lv") + "级以上");
        kit::setText(root, "txt_info", info ? std::string(info->desp) : std::string());
        // Uses the sx_ set above: with open activities [3, 5], choosing sx 5 shows the button and
        // sx 4 hides it.
        kit::setVisible(root, "btn_go", canEnter(openAct_, sx_));
        kit::playClickSound();
    }

    Json rows_ = Json::array();
    Json openAct_ = Json::array();
    // The chosen activity's id as the server sent it; 0 until the first choice, or when the record
    // has none.
    int64_t sx_ = 0;
};

}  // namespace

CLIENT_REGISTER_PANEL(Panel_activity)
