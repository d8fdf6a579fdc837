/*
 * Draws one numbered box for each kind of bonus and the total of all kinds. The kinds arrive as a
 * JSON array whose order decides the box, so entry 0 fills box_add1. Open data and later replies
 * both end in the same drawing method, while the buttons wired at opening only send requests. A
 * new count therefore appears when the server's data comes, not at the tap.
 */
#include <string>

#include "app/manager/LayerManager.h"
#include "app/panels/battle/BattleKit.h"
#include "app/panels/battle/TowerKit.h"
#include "app/panels/battle/TowerRules.h"
#include "app/manager/Panel.h"
#include "app/ui/ItemSource.h"
#include "app/ui/MyUtil.h"
#include "app/ui/WidgetKit.h"

using namespace engine;
using namespace engine::ui;
using platform::Json;
using battle::control;

// The inspire board of the tower's maps: paid tries that raise a bonus, and the bonus gained.
class Panel_guwu : public Panel {
public:
    static constexpr const char* kEntry = "map.fuben_zhenyuanta.onPanelData";

    NodePtr init(const PanelEvent&) override {
        NodePtr w = LayerManager::LoadWidget("uilayout/UI_guwu.csb");
        if (!w) return nullptr;
        const kit::Controls ctl(w.get(), panelName());
        for (const char* name : {"img_bg", "img_titlebg", "txt_addall"}) setVar(name, ctl.get(name));
        return w;
    }

    void onOpen(const PanelEvent&) override {
        // The bar is made touchable before its tap handler is set; each tap folds or unfolds the
        // body below it.
        if (Widget* bar = control(*this, "img_titlebg")) {
            bar->setTouchEnabled(true);
            battle::onTap(bar, [this] {
                if (Widget* body = control(*this, "img_bg")) body->setVisible(!body->isVisible());
            });
        }
        // The loop stops at the first missing number, so the boxes must be numbered from 1 without
        // a gap: with box_add1, box_add2 and box_add4, the last would get no handler. The lookup
        // is optional because a miss is the normal end.
        for (int k = 1; Widget* box = kit::find(control(*this, "img_bg"), "box_add" + std::to_string(k), kit::Need::Optional); ++k) {
            Widget* button = battle::child(box, "btn_guwu");
            // The handler keeps a NodeRef instead of the raw pointer and locks it at the tap, so a
            // button that is gone is skipped. The number k is captured by value and goes out as
            // mType.
            NodeRef ref(button);
            battle::onTap(button, [k, ref] {
                battle::send(kEntry, {{"cmd", "guwu"}, {"mType", k}});
                if (auto n = ref.lock()) tower::lock(n.get());
            });
        }
    }

    void onUpdate(const PanelEvent& e) override {
        if (e.data.is_object() && e.data.contains("guwuData")) show(e.data["guwuData"]);
    }

    void handlePanelData(const Json& d) override {
        if (d.is_object() && d.contains("cmd") && d["cmd"] == Json("") && d.contains("guwuData")) show(d["guwuData"]);
    }

private:
    // Kinds without a box are not shown; their bonus still counts in the total.
    void show(const Json& kinds) {
        // Anything but an array leaves the boxes and the total as they are.
        if (!kinds.is_array()) return;
        double total = 0;
        Widget* body = control(*this, "img_bg");
        for (size_t i = 0; i < kinds.size(); ++i) {
            const Json& kind = kinds[i];
            // A skipped entry still uses up its index, so the kinds after it keep their own boxes.
            if (!kind.is_object()) continue;
            const int64_t add = tower::whole(kind, "add").value_or(0), num = tower::whole(kind, "num").value_or(0);
            const int64_t most = tower::whole(kind, "maxNum").value_or(0);
            // Added before the box is looked up. Kinds with add 5, num 3 and add 2, num 4 give 15
            // + 8 = 23.
            total += double(add) * double(num);
            Widget* box = body ? kit::find(body, "box_add" + std::to_string(i + 1), kit::Need::Optional) : nullptr;
            if (!box) continue;
            battle::setText(battle::child(box, "txt_add"), tower::percent(double(add)));
            // The tries left stand before the slash and the limit after it; the colour flag turns
            // false once none are left.
            const int64_t left = tower::left(most, num);
            tower::setColoured(battle::child(box, "txt_cishu"), std::to_string(left) + "/" + std::to_string(most), left > 0);
            const Json need = MyUtil::formatNum(kind.value("needNum", Json()));
            battle::setText(battle::child(box, "txt_need"),
                            tower::shown(kind, "needType") + tower::shown(need));
            battle::setText(battle::child(box, "txt_gailv"), tower::percent(double(tower::whole(kind, "succ").value_or(0))));
        }
        // Also written for an empty array, which resets the total to zero.
        battle::setText(control(*this, "txt_addall"), tower::percent(total));
    }
};

CLIENT_REGISTER_PANEL(Panel_guwu)
