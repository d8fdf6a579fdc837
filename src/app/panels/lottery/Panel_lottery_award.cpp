// The treasure hunt's daily chests: a bar of draws made today with a button per chest, and a row
// per chest (unclaimed first) whose claim fades the row, moves the rows below up and then asks.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/game/game.h"
#include "app/manager/LayerManager.h"
#include "app/manager/TipsManager.h"
#include "app/panels/activity/ActivityKit.h"
#include "app/manager/Panel.h"
#include "app/panels/framework/ScreenControls.h"
#include "app/panels/lottery/LotteryKit.h"
#include "app/panels/lottery/LotteryRules.h"
#include "app/screen/ScreenContext.h"
#include "app/services/RedDots.h"
#include "app/ui/Com_item.h"
#include "app/ui/Com_listView.h"
#include "app/ui/KitSound.h"
#include "app/ui/WidgetKit.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/Text.h"
#include "platform/Log.h"

using namespace engine::ui;
using platform::Json;

namespace {

// One chest of the last server reply. The index is what a claim sends back, while the position in
// chests_ is index - 1; claimed is copied from the reply's lingqu list at that same position.
struct Chest {
    int index = 0;  // in the server's list, from 1
    double times = 0;
    Json awards;
    bool claimed = false;
};

}  // namespace

class Panel_lottery_award : public Panel {
public:
    engine::NodePtr init(const PanelEvent&) override { return LayerManager::LoadWidget("uilayout/UI_lottery_award.csb"); }

    // Puts four empty rows up so the list has content while the request is under way. The reply
    // arrives in handlePanelData, which creates the list again with the real chests.
    void onOpen(const PanelEvent&) override {
        if (auto* rows = ctl<ListView>("list_award")) {
            Json empty = Json::array();
            for (int i = 0; i < 4; ++i) empty.push_back(Json::object());
            Com_listView::create(rows, empty, activity::allAtOnce(), [](Widget* row, const Json&, int, Com_listView&) {
                row->setOpacity(255);
            });
            rows->refreshView();
        }
        lottery::send("Panel_lottery_award", "getLeijiAwardItems");
    }

    void handlePanelData(const Json& d) override {
        if (!d.is_object() || activity::str(d, "cmd") != "getLeijiAwardItems") return;
        if (!d.contains("items") || !d["items"].is_array()) {
            platform::log("Panel_lottery_award: a chest list without items, dropped");
            return;
        }
        // A fresh list replaces the old state as a whole, so a claim that was being played out no
        // longer blocks the next one.
        claiming_ = false;
        draws_ = activity::num(d, "xbTimes");
        chests_.clear();
        const Json& items = d["items"];
        // lingqu runs parallel to items: flag 0 belongs to chest 1. A missing or shorter list
        // leaves the remaining chests unclaimed.
        const Json lingqu = d.value("lingqu", Json::array());
        for (size_t i = 0; i < items.size(); ++i) {
            Chest c;
            c.index = int(i) + 1;
            // An entry that is not an object still takes its place with no awards. Skipping it
            // would shift the later chests against lingqu and against the index sent with a claim.
            c.times = items[i].is_object() ? activity::num(items[i], "times") : 0;
            c.awards = items[i].is_object() ? items[i].value("awards", Json::array()) : Json::array();
            c.claimed = lingqu.is_array() && i < lingqu.size() && lottery::flagSet(lingqu[i]);
            chests_.push_back(c);
        }
        // The bar buttons look into claimTaps_ when tapped, not when drawn, so they can be set up
        // before drawRows refills that map.
        drawBar();
        drawRows(lingqu);
    }

    bool claiming() const { return claiming_; }

private:
    template <class T = engine::ui::Widget>
    T* ctl(std::string_view name) const { return panels::control<T>(*this, name); }
    // An exact match counts: 50 draws reach a chest that asks for 50.
    bool reached(const Chest& c) const { return draws_ >= c.times; }

    void drawBar() {
        if (auto* bar = ctl<LoadingBar>("prog_bar"))
            bar->setPercent(float(lottery::chestBarValue(draws_) / lottery::kChestBarFull * 100));
        // Widgets are numbered from 1, so chests_[0] uses txt_num1 and btn_1. A chest without a
        // button in the layout keeps its number text and skips the rest.
        for (size_t k = 0; k < chests_.size(); ++k) {
            const Chest& c = chests_[k];
            lottery::setText(ctl("txt_num" + std::to_string(k + 1)), activity::str(Json(c.times)));
            auto* b = ctl<Button>("btn_" + std::to_string(k + 1));
            if (!b) continue;
            b->setBright(reached(c));
            b->setBrightStyle((reached(c) && c.claimed) ? Widget::BrightStyle::HIGHLIGHT : Widget::BrightStyle::NORMAL);
            // The listener gets copies of what it needs. A reference to c would dangle after the
            // next reply clears chests_.
            const int index = c.index;
            const std::string tips = lottery::chestTips(c.awards);
            // Decided at drawing time; the next chest list draws the bar again and sets a listener
            // with the new state.
            const bool claimTap = reached(c) && !c.claimed;
            b->addClickEventListener([this, index, tips, claimTap](Widget* w) {
                if (claimTap) {
                    if (auto* bb = dynamic_cast<Button*>(w)) bb->setBrightStyle(Widget::BrightStyle::HIGHLIGHT);
                    // Runs the closure that drawRow stored for this chest, so a tap here and a tap
                    // on the row's button go through the same checks and the same animation. The
                    // lookup covers a chest whose row supplied no closure.
                    if (claimTaps_.count(index)) claimTaps_[index]();
                    return;
                }
                if (TipsManager* t = TipsManager::current()) t->showDesp("每日寻宝宝箱", tips, 101);
            });
        }
    }

    void drawRows(const Json& lingqu) {
        auto* rows = ctl<ListView>("list_award");
        if (!rows) return;
        Json shown = Json::array();
        // chestOrder yields chest numbers from 1, not the chests themselves, so the list data is
        // just numbers in display order.
        for (int i : lottery::chestOrder(lingqu, int(chests_.size()))) shown.push_back(i);
        // The old closures hold row positions and a grid from the previous drawing. They are
        // dropped before drawRow adds those for the new order.
        claimTaps_.clear();
        Com_listView::create(rows, shown, activity::allAtOnce(), [this](Widget* row, const Json& e, int pos, Com_listView& grid) {
            // The number turns back into a position here: entry 3 draws chests_[2], whatever row
            // it lands on.
            drawRow(row, chests_[size_t(e.get<int>() - 1)], pos, grid);
        });
        rows->refreshView();
    }

    void drawRow(Widget* row, const Chest& c, int pos, Com_listView& grid) {
        // A claim fades its row, so full opacity is restored before the row shows a chest again.
        row->setOpacity(255);
        lottery::setText(row, "txt_cishu", "累计寻宝" + activity::str(Json(c.times)) + "次");
        // The count is capped at the chest's goal: with 70 draws, a chest for 50 counts 50 of 50,
        // and one for 100 counts 70 of 100.
        lottery::setText(row, "txt_num", activity::str(Json(std::min(draws_, c.times))) + "/" + activity::str(Json(c.times)));
        if (auto* icon = kit::find<Button>(row, "btn_baoxiang")) {
            icon->setTouchEnabled(false);
            icon->setBright(reached(c));
            icon->setBrightStyle((c.claimed) ? Widget::BrightStyle::HIGHLIGHT : Widget::BrightStyle::NORMAL);
        }
        for (size_t k = 0; k < 4; ++k) {
            Widget* box = kit::find(row, "award_" + std::to_string(k + 1), kit::Need::Optional);
            if (!box) continue;
            // An award is an array of at least two values, item name then count. A slot without
            // such an entry is hidden, so a chest with two awards shows two of the four boxes.
            const bool has = c.awards.is_array() && k < c.awards.size() && c.awards[k].is_array() && c.awards[k].size() >= 2;
            box->setVisible(has);
            if (!has) continue;
            const Json& a = c.awards[k];
            if (Com_itemById* cell = lottery::cellOn(lottery::find(box, "img_item"), a[0])) {
                cell->setScale(0.45f);
                cell->setItemBgVisible(false);
            }
            lottery::setText(box, "txt_name", activity::str(a[0]));
            lottery::setText(box, "txt_num", "x" + activity::str(a[1]));
        }
        auto* b = kit::find<Button>(row, "btn_lingqu");
        if (!b) return;
        // Any dot from an earlier drawing goes first; the branch for a claimable chest below adds
        // a new one.
        if (services::RedDots* dots = lottery::redDots()) dots->removeRedNodeFrom(engine::NodeRef(b));
        b->setTouchEnabled(true);
        const int index = c.index;
        // The claim closure lives in claimTaps_ as well as in the button, so it holds the grid
        // weakly and gives up if the grid is gone.
        std::weak_ptr<Com_listView> weak = grid.weak_from_this();
        if (reached(c) && !c.claimed) {
            if (services::RedDots* dots = lottery::redDots()) dots->addRedNodeTo(engine::NodeRef(b), "img_rednode.png", {0.98f, 0.93f}, {-8, -8});
            b->setTitleText("领取奖励");
            b->setBright(true);
            // Shared by the row button and the bar button. The request is not sent at the tap but
            // in the callback of moveRowsAfter, and claiming_ spans that interval so that a second
            // tap on this or another chest is ignored.
            auto claim = [this, index, pos, weak] {
                if (claiming_) return;
                kit::playClickSound();
                // Tested before claiming_ is set, so a refusal leaves the panel ready for another
                // try.
                if (game::vars().bagFullFlag) {
                    activity::notice("背包已满，请先整理背包");
                    return;
                }
                auto g = weak.lock();
                if (!g) return;
                claiming_ = true;
                g->moveRowsAfter(pos, {}, [this, index] {
                    lottery::send("Panel_lottery_award", "getLeijiAward", {{"index", index}});
                    claiming_ = false;
                });
            };
            claimTaps_[index] = claim;
            b->addClickEventListener([claim](Widget*) { claim(); });
        } else if (c.claimed) {
            b->setTitleText("已经领取");
            b->setBright(false);
            // The dulled button stays touchable so that a tap can explain why there is nothing to
            // claim.
            b->addClickEventListener([](Widget*) {
                activity::notice("该奖励已经领取过了");
                kit::playClickSound();
            });
        } else {
            b->setTitleText("继续寻宝");
            b->setBright(true);
            b->addClickEventListener([this](Widget*) {
                // Closing is ignored during a claim, because its request goes out only once the
                // rows have moved.
                if (claiming_) return;
                kit::playClickSound();
                if (manager()) manager()->close(panelName());
            });
        }
    }

    std::vector<Chest> chests_;
    // Keyed by Chest::index. Only chests that are reached, unclaimed and drawn with a claim button
    // have an entry.
    std::map<int, std::function<void()>> claimTaps_;
    double draws_ = 0;
    bool claiming_ = false;
};

CLIENT_REGISTER_PANEL(Panel_lottery_award)
