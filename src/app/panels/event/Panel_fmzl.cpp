// The event-map entrances (one button that asks the event's script to take the player in), the
// demon-sealing road's floor teleporter and its in-map board.
#include <string>

#include "app/manager/LayerManager.h"
#include "app/panels/activity/ActivityKit.h"
#include "app/panels/activity/ActivityPage.h"
#include "app/panels/battle/BattleKit.h"
#include "app/panels/event/EventKit.h"
#include "app/panels/event/EventRules.h"
#include "app/panels/framework/ScreenControls.h"
#include "app/screen/ScreenContext.h"
#include "app/ui/Com_item.h"
#include "app/ui/Com_listView.h"
#include "app/ui/MyUtil.h"
#include "app/ui/WidgetKit.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Widget.h"
#include "platform/Log.h"

using namespace engine::ui;
using platform::Json;

namespace event {
namespace {

// Sends event-map requests from a set of small panels. A tap goes through ask, which packs an
// action id and optional extra fields into one JSON object and hands it to battle::send under a
// script name. An Entrance record supplies the layout, script, action and button for
// EntranceDialog, which binds the tap on open; the teleporter reuses that dialog and adds its own
// drawing in onUpdate. The board stands apart and binds its taps while drawing, because they carry
// values taken from the event data.
void ask(const std::string& script, const std::string& action, const Json& fields = Json::object()) {
    Json request{{"actionid", action}};
    // The extra fields are copied after the action id, so a field called actionid would replace
    // it.
    for (const auto& [k, v] : fields.items()) request[k] = v;
    battle::send(script, request);
}

// Filled by position, so the order of these members is part of the contract with EVENT_ENTRANCE
// and Teleporter. The strings are held as bare pointers and must outlive the panel, which string
// literals do.
struct Entrance {
    const char* layout;
    const char* script;
    const char* action;
    const char* button = "btn_in";
    bool click = false;     // the click sound and a 0.3 s pause without greying
    bool countKeys = false;  // the pavilion's count of item 10012
};

class EntranceDialog : public Panel {
public:
    explicit EntranceDialog(Entrance e) : e_(e) {}

    engine::NodePtr init(const PanelEvent&) override { return LayerManager::LoadWidget(std::string("uilayout/") + e_.layout + ".csb"); }

    void onOpen(const PanelEvent& ev) override {
        // The listener gets its own copy of the record, so it does not reach back into the panel
        // when the tap comes.
        const Entrance e = e_;
        Widget* b = ctl(e.button);
        if (b)
            b->addClickEventListener([e](Widget* w) {
                // The request goes out before the click test, so an entrance without the flag
                // still sends and merely skips the sound and the pause.
                ask(e.script, e.action);
                if (!e.click) return;
                battle::playClick();
                MyUtil::delayEnabled(w, 0.3, true);
            });
        if (e.countKeys) {
            auto net = ctx().net();
            // Without a net object the count falls back to 0 and is shown red; a count of 1 is
            // already enough for green.
            const int64_t n = net ? net->items().getTypeItemNum(10012) : 0;
            event::setText(ctl("txt_jznum"), std::to_string(n), n >= 1 ? kGreen : kRed);
        }
        // The virtual call lets a derived panel draw data that arrived with the opening event,
        // after the button is bound.
        onUpdate(ev);
    }

protected:
    template <class T = engine::ui::Widget>
    T* ctl(std::string_view name) const { return panels::control<T>(*this, name); }
    Entrance e_;
};

// Keeps the base onOpen, which binds btn_next in place of the default btn_in; both flags stay
// false. Updates then redraw the texts and rewards without touching the listener.
class Teleporter : public EntranceDialog {
public:
    Teleporter() : EntranceDialog({"UI_fmcsy", "npc.fmcsy.onPanelData", "reqGotoMap", "btn_next"}) {}

    void onUpdate(const PanelEvent& ev) override {
        const Json& d = ev.data;
        // An update without an object leaves the previous contents on screen.
        if (!ev.given || !d.is_object()) return;
        Widget* desc = ctl("box_taskdesp");
        battle::setText(battle::child(desc, "txt_ceng"), floorText(d.value("ceng", Json())));
        battle::setText(battle::child(desc, "txt_boss"), leaderText(d.value("mon", Json()), d.value("bossnum", Json())));
        Widget* box = ctl("box_award");
        const Json awards = d.contains("awards") && d["awards"].is_array() ? d["awards"] : Json::array();
        size_t k = 1;
        // The layout decides how many cells there are: the loop ends at the first missing number.
        // With four cells it stops at k = 5, so six awards satisfy 6 >= 5 and log four cells,
        // while four awards do not.
        for (;; ++k) {
            Widget* cell = kit::find(box, "img_award" + std::to_string(k), kit::Need::Optional);
            if (!cell) break;
            // Clearing comes before the length test, so cells past the end of a shorter list lose
            // the icons of an earlier update.
            cell->removeAllChildren();
            if (k > awards.size()) continue;
            const Json& a = awards[k - 1];
            if (Com_item* c = MyUtil::showItem(cell, a.value("name", Json())))
                if (a.contains("num")) c->setNum(a["num"]);
        }
        // A list longer than the layout's cells shows what fits.
        if (awards.size() >= k) platform::log("Panel_fmcsy: {} rewards for {} cells, the rest not shown", awards.size(), k - 1);
        battle::setText(ctl("btn_next"), activity::str(d, "title"));
    }
};

// Opening and updating share one drawing path. An opening event without data therefore binds no
// taps until an update brings an object.
class Board : public Panel {
public:
    static constexpr const char* kScript = "npc.fengmo.onPanelData";

    engine::NodePtr init(const PanelEvent&) override { return LayerManager::LoadWidget("uilayout/UI_fmzl_board.csb"); }
    void onOpen(const PanelEvent& ev) override { onUpdate(ev); }

    void onUpdate(const PanelEvent& ev) override {
        const Json& d = ev.data;
        if (!ev.given || !d.is_object()) return;
        const Json floor = d.value("txt_ceng", Json());
        // Anything but an object becomes an empty one, so the value lookups below fall back to
        // their defaults.
        const Json info = d.contains("mon_info") && d["mon_info"].is_object() ? d["mon_info"] : Json::object();
        // The tap below captures this value by copy, as the exit tap does with floor, so neither
        // refers to the event after this call returns.
        const Json leader = info.value("name", Json(""));
        battle::setText(ctl("txt_ceng"), boardFloorText(floor));
        battle::setText(ctl("txt_boss"), activity::str(leader));
        const bool alive = leaderAlive(info.value("num", Json()));
        // One flag picks both text and colour so that they cannot disagree. The tap on the box is
        // bound either way.
        event::setText(ctl("txt_live"), alive ? "(前往)" : "(已击杀)", alive ? kGreen : kRed);
        if (Widget* boss = ctl("box_boss")) {
            // The box is fetched as a plain Widget, so touch is switched on before its tap is
            // bound.
            boss->setTouchEnabled(true);
            onTap(boss, [leader] { ask(kScript, "reqFindMon", {{"mon", leader}}); });
        }
        onTap(ctl("btn_exit"), [floor] { ask(kScript, "reqFindNpc", {{"ceng", floor}}); });
        if (auto* l = ctl<ListView>("list_award")) {
            const Json awards = d.contains("awards") && d["awards"].is_array() ? d["awards"] : Json::array();
            Com_listView::create(l, awards, activity::allAtOnce(), [](Widget* row, const Json& a, int, Com_listView&) {
                if (Widget* bg = kit::find(row, "img_itembg")) {
                    // Emptying the background first keeps icons from piling up if the row is
                    // filled more than once.
                    bg->removeAllChildren();
                    if (Com_item* c = MyUtil::showItem(bg, a.value("name", Json()))) {
                        c->setScale(0.4f);
                        c->clearBg();
                        c->set_touch_enabled(false);
                    }
                }
                // Name and count are joined with a star: a name X with num 3 reads X*3.
                setRowText(row, "txt_item", activity::str(a, "name") + "*" + activity::str(a, "num"));
            });
            l->refreshView();
        }
    }

private:
    template <class T = engine::ui::Widget>
    T* ctl(std::string_view name) const { return panels::control<T>(*this, name); }
};

}  // namespace
}  // namespace event

// The variadic arguments land between the braces of Entrance, so trailing members can be left out
// and keep their defaults.
#define EVENT_ENTRANCE(Cls, ...)                                                 \
    class Cls : public event::EntranceDialog {                                   \
    public:                                                                      \
        Cls() : event::EntranceDialog(event::Entrance{__VA_ARGS__}) {}           \
    };                                                                           \
    CLIENT_REGISTER_PANEL(Cls)

// Three values suffice for a plain entrance. Panel_cbg has to spell out btn_in, although it is the
// default, because the two flags come after it.
EVENT_ENTRANCE(Panel_fmzl, "UI_fmzl", "npc.fengmo.onPanelData", "reqGotoMap")
EVENT_ENTRANCE(Panel_flsb, "UI_flsb", "npc.songbao.onPanelData", "reqGotoMap")
EVENT_ENTRANCE(Panel_fkwk, "UI_fkwk", "npc.wakuang.onPanelData", "GotoMap")
EVENT_ENTRANCE(Panel_cbg, "UI_cbg", "npc.cbg.onPanelData", "reqGotoMap", "btn_in", true, true)
class Panel_fmcsy : public event::Teleporter {};
// The macro takes a class name without a namespace, which the empty shell above provides for the
// teleporter.
CLIENT_REGISTER_PANEL(Panel_fmcsy)
class Panel_fmzl_board : public event::Board {};
CLIENT_REGISTER_PANEL(Panel_fmzl_board)
