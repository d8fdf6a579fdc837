/*
 * Shows experience, a progress bar and a count-down, each driven by server data. Open data moves
 * the experience number and the bar, while the count-down comes as a separate reply to a request
 * sent at every opening. The bar is built at loading and is then reached through a weak reference.
 */
#include <memory>
#include <string>

#include "app/manager/LayerManager.h"
#include "app/panels/battle/BattleKit.h"
#include "app/panels/battle/WarKit.h"
#include "app/manager/Panel.h"
#include "app/panels/growth/GrowthWidgets.h"
#include "app/ui/Com_progressBar.h"
#include "app/ui/MyUtil.h"
#include "app/util/Timer.h"
#include "app/ui/WidgetKit.h"
#include "engine/ui/Text.h"
#include "platform/Checked.h"

using namespace engine;
using namespace engine::ui;
using platform::Json;
using battle::control;

// The worship of the royal city's lord: the experience gained, a bar over the server's span and
// the count-down to the end.
class Panel_mobai : public Panel {
public:
    static constexpr const char* kEntry = "npc.wczb.onPanelData";

    NodePtr init(const PanelEvent&) override {
        NodePtr w = LayerManager::LoadWidget("uilayout/UI_mobai.csb");
        if (!w) return nullptr;
        const kit::Controls ctl(w.get(), panelName());
        // The new bar stands in for the sp_exp node. If none could be made, bar_ stays empty and
        // onUpdate leaves the bar out.
        bar_ = growth::barInPlaceOf(dynamic_cast<Widget*>(w.get()), "sp_exp", "bar_exp");
        // The raised local order draws both time texts over siblings of a lower order.
        for (const char* name : {"txt_time", "txt_time_"})
            if (Widget* t = ctl.get(name)) t->setLocalZOrder(10);
        return w;
    }

    void onOpen(const PanelEvent&) override {
        battle::onTap(control(*this, "btn_mobai"), [] {
            battle::send(kEntry, {{"actionid", "reqMobaiAward"}});
            battle::playClick();
        });
        // The answer arrives in handlePanelData as resCntDown.
        battle::send(kEntry, {{"actionid", "reqCntDown"}, {"src", "Panel_mobai"}});
    }

    void onUpdate(const PanelEvent& e) override {
        const Json& d = e.data;
        if (!d.is_object()) return;
        if (auto* num = control<Text>(*this, "txt_num"); num && d.contains("exp")) {
            // The label's own text serves as the starting value, so no earlier total is stored. A
            // label showing 1200 that receives 1500 runs from 1200 to 1500; a text without a
            // number, or 0, is replaced at once.
            const auto shown = war::numeric(Json(num->getString()));
            const long long from = shown ? platform::checkedInt<long long>(*shown) : 0;
            if (from == 0) num->setString(battle::shown(d["exp"]));
            else MyUtil::runNumber(num, Json(from), d["exp"]);
        }
        const std::optional<war::BarRun> run = war::worshipBar(d);
        if (const auto bar = bar_.lock(); bar && run) {
            // A run from an earlier update is stopped first, or it would go on moving the bar away
            // from the new start. With no seconds left the bar rests at the start value.
            bar->stopAllActions();
            bar->setPercent(run->start);
            if (run->seconds > 0) bar->runPercentTo(run->seconds, 100);
        }
    }

    void handlePanelData(const Json& d) override {
        if (!d.is_object() || d.value("actionid", std::string()) != "resCntDown") return;
        const std::optional<double> from = war::worshipCountDown(d);
        // Without a usable time the label keeps its text.
        if (!from) return;
        MyUtil::showCountDown(control<Text>(*this, "txt_time"), *from,
                              [](double s) { return util::formatTimer(s, 4); });
    }

private:
    std::weak_ptr<Com_progressBar> bar_;
};

CLIENT_REGISTER_PANEL(Panel_mobai)
