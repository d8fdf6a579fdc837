// The timed tasks: a short series of tasks against a countdown, each with progress and reward,
// and the total reward of the series. The server decides what every tap means.
#include <string>

#include "app/manager/LayerManager.h"
#include "app/panels/activity/ActivityKit.h"
#include "app/panels/daily/DailyKit.h"
#include "app/manager/Panel.h"
#include "app/ui/WidgetKit.h"
#include "app/ui/Com_item.h"
#include "app/ui/MyUtil.h"
#include "app/util/Timer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "platform/Log.h"

using engine::ui::Widget;
using platform::Json;
using namespace daily;

namespace {

// Opening the panel requests the series, and each "resTTInfo" reply redraws all of it: rows,
// countdown and total reward. The rows are fixed widgets in the layout, found by a number suffix
// starting at 1, and that same number is sent when a row is tapped. Since the same widgets are
// drawn again and again, underlines, effects and listeners from the previous draw are removed or
// replaced each time. This name is how an earlier underline is found again.
constexpr const char* kUnderline = "__underline";

// index is the row number counted from 1, not the position in the reply's array.
void sendTask(int index) { kit::sendScript(kTimedScript, {{"cmd", "reqTaskInfo"}, {"index", index}}); }

// A line under a label, in the label's colour.
void underline(Widget* label, bool on, uint32_t rgb) {
    if (!label) return;
    // The old line goes before on is checked, so a call with false clears the underline and
    // repeated calls do not stack lines.
    if (engine::Node* old = label->getChildByName(kUnderline)) old->removeFromParent();
    if (!on) return;
    auto line = engine::ui::Layout::create();
    line->setName(kUnderline);
    line->setBackgroundColorType(engine::ui::Layout::BackgroundColorType::SOLID);
    // Splits the packed colour into its bytes: 0x00FF00 gives red 0, green 255, blue 0.
    line->setBackgroundColor({uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)});
    // The line takes the label's width at this moment, so the text must be set before the
    // underline is drawn, as show does.
    line->setContentSize({label->getContentSize().width, 2});
    line->setPosition({0, 0});
    label->addChild(line);
}

// Switching off also replaces the listener with an empty one, so no tap from an earlier state
// stays attached. The explicit std::function gives the lambda and nullptr a common type.
void bindTap(Widget* w, bool on, int index) {
    if (!w) return;
    w->setTouchEnabled(on);
    w->addClickEventListener(on ? std::function<void(Widget*)>([index](Widget*) { sendTask(index); }) : nullptr);
}

class Panel_timedtask : public Panel {
public:
    engine::NodePtr init(const PanelEvent&) override {
        engine::NodePtr root = LayerManager::LoadWidget("uilayout/UI_timedtask.csb");
        setVarsByName(root.get(), {"btn_total"});  // the total reward's red dot ends here
        return root;
    }

    void onOpen(const PanelEvent&) override {
        kit::sendScript(kTimedScript, {{"cmd", "onOpen"}});
        if (Widget* total = kit::find(getWidget(), "btn_total"))
            total->addClickEventListener([](Widget* b) {
                kit::sendScript(kTimedScript, {{"cmd", "reqTotalAward"}});
                kit::playClickSound();
                MyUtil::delayEnabled(b, 0.3, true);
            });
    }

    void handlePanelData(const Json& d) override {
        // These replies are recognised by "actionid", unlike the "cmd" used by the other daily
        // pages.
        if (text(d, "actionid") != "resTTInfo") return;
        if (!d.contains("result") || !d["result"].is_object()) {
            platform::log("Panel_timedtask: \"resTTInfo\" without its result, dropped");
            return;
        }
        show(d["result"]);
    }

private:
    void show(const Json& r) {
        engine::Node* root = getWidget();
        kit::setVisible(root, "txt_info", timedInfoShown(integer(r, "curTask")));
        const Json& tasks = r.contains("info") && r["info"].is_array() ? r["info"] : Json::array();
        // Array element 0 belongs to the widgets numbered 1, and so on.
        for (size_t i = 0; i < tasks.size(); ++i) {
            const int k = int(i) + 1;
            const std::string n = std::to_string(k);
            Widget* desp = kit::find(root, "task_desp_" + n, kit::Need::Optional);
            Widget* cell = kit::find(root, "img_award_" + n, kit::Need::Optional);
            Widget* time = kit::find(root, "task_time_" + n, kit::Need::Optional);
            // A task needs all three widgets. If one is absent the task is logged and skipped, and
            // the following tasks are still drawn under their own numbers.
            if (!desp || !cell || !time) {
                platform::log("Panel_timedtask: task {} has no row, left out", k);
                continue;
            }
            const Json& task = tasks[i];
            kit::setText(desp, text(task, "desp"));
            // The description and the touch box accept taps in every state; the time label does so
            // only when timedProgress says it is touchable.
            bindTap(desp, true, k);
            bindTap(kit::find(root, "box_touch" + n), true, k);
            const TimedProgress p = timedProgress(task);
            // Removed before the check, so a task that no longer needs the effect loses it and one
            // that still does gets a single copy.
            MyUtil::removeBinEffectFrom(cell);
            if (p.effect) {
                MyUtil::BinEffectOptions o;
                o.offset = engine::Vec2{11, 1};
                MyUtil::showBinEffect("900051", cell, o);
            }
            kit::setText(time, p.text);
            kit::setColour(time, p.colour);
            // Follows the text and colour above, because the line copies the label's width and
            // uses the same colour.
            underline(time, p.underline, p.colour);
            bindTap(time, p.touchable, k);
            kit::setVisible(root, "img_ylq_" + n, p.claimedMark);
            // A task without an award goes through the same calls with null values, so the cell is
            // not simply left with the reward of the previous reply.
            const Json award = task.contains("award") ? task["award"] : Json::object();
            if (Com_item* item = MyUtil::showItem(cell, award.contains("item") ? award["item"] : Json())) {
                item->setNum(award.contains("num") ? award["num"] : Json());
                item->setItemBgVisible(false);
            }
        }
        auto* count = kit::find<engine::ui::Text>(root, "txt_count");
        // A missing or negative count must not start the countdown below zero, so it is clamped:
        // -5 becomes 0.
        MyUtil::showCountDown(count, double(std::max<int64_t>(0, integer(r, "count"))),
                              [](double s) { return util::formatTimer(s, 9); });
        const Json total = r.contains("ttaward") ? r["ttaward"] : Json::object();
        if (Com_item* item = MyUtil::showItem(kit::find(root, "img_total"), total.contains("item") ? total["item"] : Json()))
            item->setNum(total.contains("num") ? total["num"] : Json());
    }
};

}  // namespace

CLIENT_REGISTER_PANEL(Panel_timedtask)
