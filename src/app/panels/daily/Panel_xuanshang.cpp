// The bounty dialog: kill a named leader on a named map, a limited number of times, with a paid
// change of target.
#include <string>

#include "app/manager/LayerManager.h"
#include "app/manager/PromptManager.h"
#include "app/panels/activity/ActivityKit.h"
#include "app/panels/daily/DailyKit.h"
#include "app/manager/Panel.h"
#include "app/ui/WidgetKit.h"
#include "app/ui/MyUtil.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"

using engine::ui::Widget;
using platform::Json;
using namespace daily;

namespace {

// The dialog requests its data on opening and is filled by the reply that carries the same
// "onOpen" command; replies with other commands are ignored. The reply also sets the price and
// currency for changing the target. Both are kept in the panel because they are needed later, when
// the player taps the change button and the prompt is worded. Neither button alters the dialog's
// contents itself: both lead to a request.
constexpr const char* kModule = "Panel_xuanshang";

class Panel_xuanshang : public Panel {
public:
    engine::NodePtr init(const PanelEvent&) override { return LayerManager::LoadWidget("uilayout/UI_xuanshang.csb"); }

    void onOpen(const PanelEvent&) override {
        kit::sendScript(kBountyScript, {{"cmd", "onOpen"}, {"src", kModule}});
        engine::Node* root = getWidget();
        if (Widget* task = kit::find(root, "btn_task"))
            task->addClickEventListener([this](Widget* b) {
                // The button is disabled and the request sent before the panel is closed, because
                // closing may destroy the button and this listener with it.
                MyUtil::delayEnabled(b, 0.3, true);
                kit::sendScript(kBountyScript, {{"cmd", "taskChange"}, {"src", kModule}});
                if (LayerManager* lm = manager()) lm->close(panelName());
            });
        if (Widget* fresh = kit::find(root, "btn_freshboss"))
            fresh->addClickEventListener([this](Widget* b) {
                MyUtil::delayEnabled(b, 0.3, true);
                PromptManager* pm = PromptManager::current();
                if (!pm) return;
                // The wording is built on the tap, so it quotes the price from the latest reply.
                // The request is sent only from the prompt's callback, not by the tap itself.
                pm->showPrompt("是否花费<font color='#00FF00'>" + need_ + "</font>" + currency_ + "来更换目标首领？",
                               [](double) { kit::sendScript(kBountyScript, {{"cmd", "freshboss"}, {"src", kModule}}); });
            });
    }

    void handlePanelData(const Json& d) override {
        if (text(d, "cmd") == "onOpen") show(d);
    }

private:
    void show(const Json& d) {
        engine::Node* root = getWidget();
        activity::fillRewards(kit::find<engine::ui::ListView>(root, "list_award"), d.contains("awards") ? d["awards"] : Json::array(),
                              {.filterGender = false});
        const BountyView v = bountyView(d);
        Widget* left = kit::find(root, "txt_left");
        kit::setText(left, std::to_string(v.left));
        kit::setColour(left, v.leftColour);
        if (auto* task = kit::find<engine::ui::Button>(root, "btn_task")) {
            // An empty title leaves the caption already on the button.
            if (!v.title.empty()) task->setTitleText(v.title);
            kit::setUsable(task, v.touchable);
        }
        // An empty optional leaves the button's visibility unchanged; only an explicit value shows
        // or hides it.
        if (v.freshBoss) kit::setVisible(root, "btn_freshboss", *v.freshBoss);
        kit::setText(root, "txt_map", text(d, "map"));
        kit::setText(root, "txt_boss", text(d, "boss"));
        std::vector<engine::Node*> row;
        // The map and boss names are set before this, so the row is arranged with their final
        // widths. Widgets not found are left out, and the others close up in the order given here.
        for (const char* n : {"txt_goto", "txt_map", "txt_kill", "txt_boss"})
            if (Widget* w = kit::find(root, n)) {
                w->setVisible(true);
                row.push_back(w);
            }
        MyUtil::arrangeInRow(row);
        const Json need = d.contains("freshNeed") && d["freshNeed"].is_object() ? d["freshNeed"] : Json::object();
        // Name and number fall back separately. With no "freshNeed" at all the button reads
        // "(500绑定元宝)"; with only a number of 300 it reads "(300绑定元宝)".
        currency_ = need.contains("name") ? text(need, "name") : std::string("绑定元宝");
        need_ = need.contains("num") ? text(need, "num") : std::string("500");
        if (Widget* fresh = kit::find(root, "btn_freshboss")) kit::setText(fresh, "txt_need", "(" + need_ + currency_ + ")");
    }

    // Starting values, so a tap before the first reply still produces a complete prompt.
    std::string currency_ = "绑定元宝", need_ = "500";
};

}  // namespace

CLIENT_REGISTER_PANEL(Panel_xuanshang)
