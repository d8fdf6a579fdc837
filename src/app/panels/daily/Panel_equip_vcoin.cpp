// The server-wide equipment bounty: per equipment level the bounties in yuanbao, claimed by the
// first player with a monster-dropped piece of the type in the bag.
#include <optional>
#include <string>

#include "app/manager/LayerManager.h"
#include "app/panels/activity/ActivityKit.h"
#include "app/panels/daily/DailyKit.h"
#include "app/manager/Panel.h"
#include "app/screen/ScreenContext.h"
#include "app/services/RedDots.h"
#include "app/ui/WidgetKit.h"
#include "app/ui/Com_item.h"
#include "app/ui/Com_listView.h"
#include "app/ui/MyUtil.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"

using engine::ui::Widget;
using platform::Json;
using namespace daily;

namespace {

// Opening the panel only sends a request; both lists are built later, when replies reach
// handlePanelData. A "getEquipList" reply draws the levels, a tap on a level requests its awards,
// and the "getAwardList" reply draws those. The bag is searched twice for an award: while its row
// is drawn, to decide the red dot, and again on the tap, to find the position to send. The chosen
// level's index lives in the panel, so the highlight can be put back after the level list is
// rebuilt.
constexpr const char* kModule = "Panel_equip_vcoin";

// The lowest bag position holding a piece that claims the bounty of that type.
std::optional<int> matchingPiece(int typeId) {
    auto n = screen::ctx().net();
    if (!n) return std::nullopt;
    const int job = activity::roleJob(), gender = activity::roleGender();
    // Positions below 0 or from this end onwards are skipped, so a fitting piece stored there
    // neither lights a dot nor can be claimed. The end grows or shrinks with mBagSlotAdd through
    // bagSearchEnd.
    const int end = bagSearchEnd(n->items()->mBagSlotAdd);
    // The first match is returned at once, so the result is the lowest position only while mItems
    // iterates in ascending order of position.
    for (const auto& [pos, item] : n->items()->mItems) {
        if (pos < 0 || pos >= end) continue;
        auto def = n->items()->mItemDesp.find(item.mTypeID);
        // An item without a known definition is still passed on, with a null definition, so
        // matchesBounty has to accept null and decide.
        const ItemDef* d = def == n->items()->mItemDesp.end() ? nullptr : &def->second;
        if (matchesBounty({pos, item.mTypeID, item.mTag}, d, typeId, job, gender)) return pos;
    }
    return std::nullopt;
}

// The old dot is removed before a new one is added, so repeated draws do not stack dots, and a
// call with false simply clears it.
void dot(Widget* w, bool on) {
    services::RedDots* dots = daily::redDots();
    if (!w || !dots) return;
    dots->removeRedNodeFrom(engine::NodeRef(w));
    if (on) dots->addRedNodeTo(engine::NodeRef(w), "img_rednode.png", {1, 1}, {-8, -8});
}

class Panel_equip_vcoin : public Panel {
public:
    engine::NodePtr init(const PanelEvent&) override { return LayerManager::LoadWidget("uilayout/UI_equip_vcoin.csb"); }

    void onOpen(const PanelEvent&) override { kit::sendScript(kVcoinScript, {{"cmd", "onOpen"}, {"src", kModule}}); }

    void handlePanelData(const Json& d) override {
        const std::string cmd = text(d, "cmd");
        if (cmd == "getEquipList")
            showLevels(d);
        else if (cmd == "getAwardList")
            showAwards(d);
    }

private:
    void showLevels(const Json& d) {
        auto* list = kit::find<engine::ui::ListView>(getWidget(), "list_equip");
        if (!list) return;
        Json levels = Json::array();
        for (int64_t lv : sortedLevels(d.contains("equipList") ? d["equipList"] : Json())) levels.push_back(lv);
        const Json red = d.contains("redInfo") ? d["redInfo"] : Json::object();
        // red is captured by value because the cells are drawn from a callback, which must not
        // depend on the reply object still being there.
        Com_listView::create(list, levels, activity::allAtOnce(), [this, red](Widget* cell, const Json& lv, int index, Com_listView&) {
            const int64_t level = lv.get<int64_t>();
            kit::setText(cell, equipLevelTitle(level));
            dot(cell, levelHasDot(red, level));
            cell->addClickEventListener([this, level, index](Widget*) {
                kit::playClickSound();
                chosen_ = index;
                markChosen();
                kit::sendScript(kVcoinScript, {{"cmd", "getAwardList"}, {"src", kModule}, {"equiplv", level}});
            });
        });
        // The rebuilt cells carry no highlight of their own, so the remembered choice is applied
        // again after the list is created.
        markChosen();
    }

    // Counts cells from 1 to match the index the list hands to its callback. With chosen_ at 2,
    // the first cell gives i = 1 and turns normal, the second gives i = 2 and is highlighted.
    // Every cell is set, which also clears the previous choice.
    void markChosen() {
        auto grid = Com_listView::getWidget(kit::find(getWidget(), "list_equip"));
        if (!grid) return;
        int i = 0;
        for (Widget* cell : grid->getItems())
            cell->setBrightStyle(++i == chosen_ ? Widget::BrightStyle::HIGHLIGHT : Widget::BrightStyle::NORMAL);
    }

    void showAwards(const Json& d) {
        auto* list = kit::find<engine::ui::ListView>(getWidget(), "list_award");
        if (!list) return;
        // The level comes from the reply and not from chosen_, so a claim names the level these
        // rows belong to even if another level has been tapped since.
        const int64_t level = integer(d, "equiplv");
        const Json rows = d.contains("awardList") && d["awardList"].is_array() ? d["awardList"] : Json::array();
        Com_listView::create(list, rows, activity::allAtOnce(), [level](Widget* row, const Json& award, int, Com_listView&) {
            if (!row || !award.is_object()) return;
            const int type = int(integer(award, "mTypeID"));
            daily::showItemNamed(kit::find(row, "img_item"), type, kit::find(row, "txt_name"));
            kit::setText(row, "txt_num", activity::str(award, "vcoin") + "元宝");
            // An empty name means nobody has claimed the bounty yet; otherwise the name itself is
            // shown as the state and the button is dulled.
            const std::string taker = text(award, "lingqu");
            Widget* state = kit::find(row, "txt_state");
            kit::setText(state, taker.empty() ? std::string("未领取") : taker);
            kit::setColour(state, taker.empty() ? 0x00FF00 : 0xEE2B0D);
            Widget* get = kit::find(row, "btn_get");
            if (!get) return;
            dot(get, taker.empty() && matchingPiece(type).has_value());
            get->setBright(taker.empty());
            // The listener is attached in both states, so a tap on a dulled button still explains
            // who took the reward.
            get->addClickEventListener([level, type, taker](Widget*) {
                kit::playClickSound();
                if (!taker.empty()) {
                    kit::notice("该奖励已经被[" + taker + "]领取过了");
                    return;
                }
                // The bag may have changed since the row was drawn, so the position is looked up
                // afresh instead of reusing the result behind the dot.
                if (auto pos = matchingPiece(type))
                    kit::sendScript(kVcoinScript, {{"cmd", "getAward"}, {"src", kModule}, {"equiplv", level}, {"mPos", *pos}, {"mTypeID", type}});
                else
                    kit::notice("您背包没有满足条件的装备，快去打BOSS吧");
            });
        });
    }

    int chosen_ = 1;
};

}  // namespace

CLIENT_REGISTER_PANEL(Panel_equip_vcoin)
