// The daily tasks page: the day's tasks with claim and go buttons, today's points on a bar against
// 170 and five chests that open at the server's thresholds.
#include <map>
#include <string>

#include "app/manager/LayerManager.h"
#include "app/panels/growth/GrowthWidgets.h"
#include "app/panels/activity/ActivityKit.h"
#include "app/panels/daily/DailyKit.h"
#include "app/manager/Panel.h"
#include "app/services/RedDots.h"
#include "app/ui/KitFields.h"
#include "app/ui/WidgetKit.h"
#include "app/ui/Com_item.h"
#include "app/ui/Com_listView.h"
#include "app/ui/Com_progressBar.h"
#include "app/ui/MyUtil.h"
#include "engine/actions/ComposeActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "platform/Log.h"

using engine::ui::Widget;
using platform::Json;
using namespace daily;

namespace {

constexpr const char* kModule = "Panel_richang_task";
constexpr int kChests = 5;
// Marks the pulse action on a chest, so that the next draw can find and stop it without touching
// other actions.
constexpr int kPulseTag = 0x52c1;

class Panel_richang_task : public Panel {
public:
    engine::NodePtr init(const PanelEvent&) override { return LayerManager::LoadWidget("uilayout/UI_richang_task.csb"); }

    void onOpen(const PanelEvent&) override {
        kit::sendScript(kRichangScript, {{"cmd", "onOpen"}, {"src", kModule}});
        // No draw callback is given here, so these three rows keep the look of the layout until
        // the tasks arrive.
        if (auto* list = kit::find<engine::ui::ListView>(getWidget(), "list_items"))
            Com_listView::create(list, Json::array({nullptr, nullptr, nullptr}), activity::allAtOnce());
        // Chests are numbered from 1 in widget names and in the claim request, but from 0 in the
        // arrays, hence k - 1 at each array access.
        for (int k = 1; k <= kChests; ++k) {
            Widget* cell = chestCell(k);
            if (!cell) continue;
            if (Com_item* item = MyUtil::showItem(cell, placeholderChests()[size_t(k - 1)])) item->setScale(chestScale(k));
        }
        if (Widget* bg = kit::find(getWidget(), "img_barbg")) bar_ = growth::barInPlaceOf(bg, "prog_bar", "bar");
    }

    void handlePanelData(const Json& d) override {
        const std::string cmd = text(d, "cmd");
        if (cmd == "getRichangData")
            showTasks(d);
        else if (cmd == "getBXData")
            showChests(d);
    }

private:
    Widget* chestCell(int k) const { return kit::find(getWidget(), "img_award" + std::to_string(k)); }

    void showTasks(const Json& d) {
        auto* list = kit::find<engine::ui::ListView>(getWidget(), "list_items");
        if (!list) return;
        // Because one branch is a temporary, the conditional yields a copy, and the reference
        // keeps that copy alive to the end of the method. The same holds for the similar
        // references below.
        const Json& rcData = d.contains("rcData") ? d["rcData"] : Json();
        // Actions are merged into the map: a later reply overwrites a key it names and leaves the
        // others. This precedes the list because drawTask resolves its go action from the map.
        if (rcData.is_array())
            for (const auto& r : rcData)
                if (r.is_object() && r.contains("action") && r["action"].is_string())
                    actions_[text(r, "rType")] = r["action"].get<std::string>();
        // This loop only writes the log; which tasks are shown is settled by orderTasks.
        if (rcData.is_array())
            for (const auto& r : rcData)
                if (r.is_object() && taskName(text(r, "rType")).empty())
                    platform::log("{}: a task of unknown key \"{}\", left out", kModule, text(r, "rType"));
        // One list of award names serves all rows: slot k takes its name from here and its count
        // from the task's own "awards".
        awards_ = d.contains("rcAwards") && d["rcAwards"].is_array() ? d["rcAwards"] : Json::array();
        Com_listView::create(list, orderTasks(rcData), activity::allAtOnce(),
                             [this](Widget* row, const Json& task, int, Com_listView&) { drawTask(row, task); });
        list->jumpToTop();
    }

    void drawTask(Widget* row, const Json& task) {
        if (!row || !task.is_object()) return;
        const std::string key = text(task, "rType");
        kit::setText(row, "txt_cishu", std::string(taskName(key)));
        kit::setText(row, "txt_num", countText(task));
        const Json& counts = task.contains("awards") && task["awards"].is_array() ? task["awards"] : Json::array();
        // Slots are looked up by number until one is missing, so the layout decides how many there
        // are, and a failed lookup is the normal end of the loop. With three slots, two counts and
        // usable names, slots 1 and 2 are shown and slot 3 is hidden.
        for (size_t k = 1;; ++k) {
            Widget* slot = kit::find(row, "award_" + std::to_string(k), kit::Need::Optional);
            if (!slot) break;
            const Json& name = at(awards_, k - 1);
            // A slot needs both a count and a name or number for the item; with either missing it
            // is hidden rather than drawn half filled.
            const bool used = k <= counts.size() && (name.is_string() || name.is_number());
            slot->setVisible(used);
            if (!used) continue;
            if (Com_item* cell = daily::showItemNamed(kit::find(slot, "img_item"), name, kit::find(slot, "txt_name"))) {
                cell->setScale(0.45f);
                cell->setItemBgVisible(false);
            }
            kit::setText(slot, "txt_num", "x" + activity::str(counts[k - 1]));
        }
        const bool done = finished(task), got = claimed(task);
        if (auto* box = kit::find<engine::ui::Button>(row, "btn_baoxiang")) {
            // The box only displays state and takes no touches: disabled while unfinished, enabled
            // once finished, highlighted once the reward is also claimed. Claiming goes through
            // the other button.
            box->setTouchEnabled(false);
            box->setEnabled(done);
            box->setBrightStyle(done && got ? Widget::BrightStyle::HIGHLIGHT : Widget::BrightStyle::NORMAL);
        }
        auto* go = kit::find<engine::ui::Button>(row, "btn_lingqu");
        if (!go) return;
        // Removed in every state before the branches below, so only a finished, unclaimed task
        // ends up with a dot, and never with two.
        if (services::RedDots* dots = daily::redDots()) dots->removeRedNodeFrom(engine::NodeRef(go));
        go->setBright(!(done && got));
        if (done && !got) {
            go->setTitleText("领取奖励");
            if (services::RedDots* dots = daily::redDots()) dots->addRedNodeTo(engine::NodeRef(go), "img_rednode.png", {0.92f, 0.85f}, {0, 0});
            go->addClickEventListener([key](Widget*) {
                if (!MyUtil::checkCanClick()) return;
                kit::sendScript(kRichangScript, {{"cmd", "getRCAward"}, {"src", kModule}, {"rType", key}});
            });
        } else if (done) {
            go->setTitleText("已经领取");
            go->addClickEventListener([](Widget*) {
                if (MyUtil::checkCanClick()) kit::notice("该奖励已经领取过了");
            });
        } else {
            go->setTitleText("立即前往");
            // Resolved while drawing, with the VIP level and actions known at that moment; a later
            // change takes effect when the row is drawn again.
            const GoAction action = goAction(key, daily::vipLevel(), actions_);
            go->addClickEventListener([action](Widget*) {
                if (!MyUtil::checkCanClick()) return;
                // The close may end this listener: the action is copied out first.
                const GoAction run = action;
                // Closing the container also closes this page, since its preClose closes both of
                // its pages. The destination is run only after that.
                if (LayerManager* lm = daily::layers()) lm->close("Panel_richang");
                daily::run(run);
            });
        }
    }

    void showChests(const Json& d) {
        const int64_t today = integer(d, "hyToday");
        kit::setText(getWidget(), "txt_hyz_today", activity::str(d, "hyToday"));
        kit::setText(getWidget(), "txt_hyz_total", activity::str(d, "hyAll"));
        // The bar is missing if its frame was not found on opening; the point labels are filled
        // regardless.
        if (bar_) bar_->setPercent(barFraction(today));
        const Json& chests = d.contains("bxData") ? d["bxData"] : Json();
        const Json& flags = d.contains("lq") ? d["lq"] : Json();
        for (int k = 1; k <= kChests; ++k) {
            Widget* cell = chestCell(k);
            const Json& chest = at(chests, size_t(k - 1));
            if (!cell || !chest.is_object()) continue;
            const int64_t need = integer(chest, "needHy");
            const Json& lqv = at(flags, size_t(k - 1));
            const int64_t lq = kit::int64Value(lqv);
            kit::setText(getWidget(), "txt_num" + std::to_string(k), activity::str(chest, "needHy"));
            const Json awards = chest.contains("awards") ? chest["awards"] : Json();
            const Json pair = at(awards, 0);
            Com_item* item = MyUtil::showItem(cell);
            if (!item) continue;
            // The old pulse is stopped before the scale is reset, otherwise it would go on
            // changing the scale and a claimed chest would keep pulsing.
            item->stopActionByTag(kPulseTag);
            item->setScale(chestScale(k));
            const Json& what = at(pair, 0);
            const Json count = at(pair, 1);
            // A cell given a new item redraws when its definition arrives: the count goes on again then.
            if (what.is_string() || what.is_number())
                MyUtil::showItem(cell, what, [count](Com_item& c, const ItemDef&) { c.setNum(count); });
            // Set directly as well, so a chest whose entry names no item still gets its count.
            item->setNum(count);
            // With a threshold of 30 and 45 points today, the chest is reached: lq 0 makes it
            // pulse and a tap claims it, lq 1 marks it as taken and a tap gives a notice. With 20
            // points it is not reached, whatever lq says, and a tap shows the item's tips.
            const bool reached = today >= need;
            item->setBrightStyle(reached ? 0 : 1);
            MyUtil::setAlreadyGot(item, reached && lq == 1);
            if (reached && lq == 0) {
                const float s = chestScale(k);
                // One cycle takes 0.8 seconds, shrinking by 0.2 and growing back to the chest's
                // own scale, so the size does not drift over repeats.
                auto pulse = engine::RepeatForever::create(engine::Sequence::create(
                    {engine::ScaleTo::create(0.4, s - 0.2f), engine::ScaleTo::create(0.4, s)}));
                pulse->setTag(kPulseTag);
                item->runAction(pulse);
                item->setTapBehaviour([k] { kit::sendScript(kRichangScript, {{"cmd", "getBXAward"}, {"src", kModule}, {"index", k}}); });
            } else if (reached) {
                item->setTapBehaviour([] { kit::notice("该奖励已经领取过了。"); });
            } else {
                // The behaviour is stored on the item itself, so it refers to the item through a
                // NodeRef and looks it up on the tap; if the item is gone the cast gives null and
                // nothing happens.
                engine::NodeRef ref(item);
                item->setTapBehaviour([ref] {
                    if (auto* c = dynamic_cast<Com_item*>(ref.lock().get())) c->showTips();
                });
            }
        }
    }

    // Go actions by task key, kept across replies. The transparent comparator allows lookups with
    // other string types without building a std::string.
    std::map<std::string, std::string, std::less<>> actions_;
    Json awards_ = Json::array();
    std::shared_ptr<Com_progressBar> bar_;
};

}  // namespace

CLIENT_REGISTER_PANEL(Panel_richang_task)
