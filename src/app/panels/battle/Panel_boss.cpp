/*
 * Fills the boss screen from server replies and sends the player's choices back. A tab change goes
 * through selectTab, which asks for that tab; the "open" reply then fills the list and the
 * details, while a "fresh" reply, asked for by a row choice, updates the details alone. Tab 3 asks
 * nothing for a row, since its rows and the kept "open" reply already hold what showRealm needs.
 * Go buttons are wired ahead of any reply and decide at tap time from wildAlive_, personalAlive_,
 * realmArmed_ and realmGo_, so replies mostly just change those flags and the brightness.
 */
#include "app/panels/battle/Panel_boss.h"

#include <string>

#include "app/manager/LayerManager.h"
#include "app/panels/battle/BattleKit.h"
#include "app/ui/Com_listView.h"
#include "app/ui/MyUtil.h"
#include "app/ui/WidgetKit.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"

using namespace engine;
using namespace engine::ui;
using platform::Json;
using battle::control;

namespace {

constexpr const char* kNotRefreshed = "当前BOSS尚未刷新";

// Looks the box up first because names such as btn_go, txt_lv and txt_remt occur in both
// box_person and box_mijing; a search by name alone would be ambiguous.
Widget* in(const Panel& p, const char* box, const char* name) { return battle::child(battle::control(p, box), name); }

}  // namespace

NodePtr Panel_boss::init(const PanelEvent&) {
    NodePtr w = LayerManager::LoadWidget("uilayout/UI_boss.csb");
    if (!w) return nullptr;
    const kit::Controls ctl(w.get(), panelName());
    // The realm box stays hidden until selectTab shows it for tab 3.
    battle::setVisible(ctl.get("box_mijing"), false);
    setVar("btn_go", battle::child(ctl.get("box_person"), "btn_go"));
    setVar("list_action", ctl.get("list_action"));
    return w;
}

void Panel_boss::onOpen(const PanelEvent& e) {
    int tab = 1;
    // Only a whole JSON number from 1 to 3 picks the tab: 2 opens the wild bosses, while 7, 2.5 or
    // the string "2" all fall back to tab 1.
    if (e.data.is_object() && e.data.contains("tab") && e.data["tab"].is_number_integer()) tab = e.data["tab"].get<int>();
    if (tab < 1 || tab > 3) tab = 1;
    // Until a reply says otherwise every go button is dim and only gives its notice.
    battle::setVisible(control(*this, "txt_pftime"), true);
    for (int i = 1; i <= 3; ++i) {
        Widget* b = in(*this, "box_wild", ("btn_go" + std::to_string(i)).c_str());
        if (b) b->setBright(false);
        // Button i answers to wildAlive_[i - 1]. The flag is read at the tap, so showWildButtons
        // can change it later without wiring the button again.
        battle::onTap(b, [this, i] {
            if (!wildAlive_[size_t(i - 1)]) return battle::notice(kNotRefreshed);
            sendWithParams("gowild", {{"goto", i}});
            if (LayerManager* m = manager()) m->close(panelName());
        });
    }
    armPersonal(false);
    Widget* realm = in(*this, "box_mijing", "btn_go");
    if (realm) realm->setBright(false);
    // Three outcomes: nothing at all while no boss with keys is shown, the request when realmGo_
    // is Go, otherwise a notice naming what is lacking. Here "index" sits beside "actionid", not
    // inside "params" as in sendWithParams.
    battle::onTap(realm, [this] {
        if (!realmArmed_) return;
        if (realmGo_ == battle::RealmGo::Go) return battle::send(kEntry, {{"actionid", "gomijing"}, {"index", select_}});
        battle::notice(realmGo_ == battle::RealmGo::NoKeys ? "所需密钥不足" : "可进入次数不足");
    });
    tabs_ = std::make_unique<Com_tab>(getWidget(), [this](int index, Widget*) { return selectTab(index); }, tab);
}

// Every request built here carries the current tab and boss, and extra is laid over them, so an
// equal key in extra wins. On tab 2 with boss 4, a tap on the third wild button sends params {tab:
// 2, index: 4, goto: 3}.
void Panel_boss::sendWithParams(const char* action, const Json& extra) {
    Json params{{"tab", tab_}, {"index", select_}};
    for (auto it = extra.begin(); it != extra.end(); ++it) params[it.key()] = it.value();
    battle::send(kEntry, {{"actionid", action}, {"params", params}});
}

bool Panel_boss::selectTab(int tab) {
    if (tab < 1 || tab > 3) return false;
    tab_ = tab;
    battle::setVisible(control(*this, "box_wild"), tab == 2);
    battle::setVisible(control(*this, "box_person"), tab == 1);
    battle::setVisible(control(*this, "box_mijing"), tab == 3);
    Widget* refresh = control(*this, "txt_pftime");
    battle::setVisible(refresh, tab == 1);
    // The personal count-down belongs to tab 1: another tab stops it.
    if (tab != 1 && refresh) refresh->stopAllActions();
    // The request names index 1 whatever boss was selected before, which is why showList can set
    // detailsOf_ to 1 when the reply arrives.
    battle::send(kEntry, {{"actionid", "open"}, {"params", {{"tab", tab}, {"index", 1}}}});
    return true;
}

void Panel_boss::handlePanelData(const Json& d) {
    if (!d.is_object() || !d.contains("cmd") || !d["cmd"].is_string()) return;
    const std::string cmd = d["cmd"].get<std::string>();
    if (cmd == "open") {
        // Kept before showList runs, because choosing a row on tab 3 leads to showRealm, which
        // reads lastOpen_. A "fresh" reply leaves it as it is.
        lastOpen_ = d;
        showList(d);
        showDetails(d);
    } else if (cmd == "fresh") {
        showDetails(d);
    }
}

void Panel_boss::showList(const Json& reply) {
    rows_ = battle::bossRows(reply.value("boss", Json()), tab_);
    // Without a findex, or with a null one, the previous selection stays.
    if (reply.contains("findex") && !reply["findex"].is_null()) select_ = reply["findex"];
    detailsOf_ = 1;
    auto* list = control<ListView>(*this, "list_action");
    if (!list) return;
    Json data = Json::array();
    for (const Json& r : rows_) data.push_back(r);
    ListViewOptions o;
    o.delayRender = false;
    // The row builder holds its own copy of the reply, so drawing a cell doesn't depend on how
    // long the caller's object lives. A badge or mark without a picture is hidden, not left with
    // an old image.
    auto grid = Com_listView::create(list, data, o, [reply](Widget* cell, const Json& entry, int, Com_listView&) {
        battle::setText(cell, battle::shownField(entry, "name"));
        Widget* badge = kit::find(cell, "img_zhizun");
        const std::optional<std::string> vp = battle::badgePicture(entry, reply);
        battle::setVisible(badge, vp.has_value());
        if (vp) battle::setPicture(badge, *vp);
        Widget* alive = kit::find(cell, "img_fresh");
        const std::optional<std::string> mark = battle::alivePicture(entry);
        battle::setVisible(alive, mark.has_value());
        if (mark) battle::setPicture(alive, *mark);
    });
    if (!grid) return;
    // The listener is in place before row 1 is selected below. Rows count from 1, so an empty list
    // has nothing to select.
    grid->addSelectListener([this](Widget*, const Json&, int index, Com_listView&) { selectRow(index); }, {});
    list->refreshView();
    list->jumpToTop();
    if (!rows_.empty()) grid->setSelected(1);
}

// Row numbers start at 1, so row 1 is rows_[0]. Numbers outside rows_ are dropped before the click
// sound.
void Panel_boss::selectRow(int row) {
    if (row < 1 || size_t(row) > rows_.size()) return;
    battle::playClick();
    const Json& entry = rows_[size_t(row - 1)];
    select_ = entry.value("id", Json());
    if (tab_ == 3) return showRealm(entry);
    // Boss 1's details come with the "open" reply; once another boss's were shown it is asked too.
    const bool isOne = select_.is_number() && select_.get<double>() == 1;
    // After an "open" reply detailsOf_ is 1, so choosing boss 1 sends nothing. Choosing boss 4
    // asks and sets detailsOf_ to 4; going back to boss 1 then asks as well, since the details on
    // screen are no longer its own.
    if (isOne && detailsOf_ == Json(1)) return;
    detailsOf_ = select_;
    sendWithParams("fresh");
}

// Each part is written only if the reply carries it, so a partial reply leaves the other widgets
// as they were. rtime is read from the reply itself and works even without an info object.
void Panel_boss::showDetails(const Json& reply) {
    if (reply.contains("info") && reply["info"].is_object()) {
        const Json& info = reply["info"];
        battle::setText(control(*this, "txt_name"), battle::stripDigits(battle::shownField(info, "name")));
        if (info.contains("cloth")) battle::showLook(control(*this, "spriteBoss"), info["cloth"]);
        showWildButtons(info, reply);
        if (info.contains("item")) battle::showDrops(control(*this, "list_items"), info["item"]);
        if (const std::optional<battle::Line> line = battle::requirementLine(info, reply))
            battle::setLine(in(*this, "box_person", "txt_lv"), *line);
        if (info.contains("limit") && !info["limit"].is_null())
            battle::setLine(in(*this, "box_person", "txt_remt"), battle::countLine(reply.value("hasjz", Json()), info["limit"]));
    }
    if (const std::optional<double> rtime = battle::number(reply, "rtime")) showRefresh(*rtime);
}

void Panel_boss::showWildButtons(const Json& info, const Json& reply) {
    if (info.contains("position") && info["position"].is_array()) {
        const Json& pos = info["position"];
        const size_t n = pos.size();
        // One to three positions name the buttons and hide the rest: two positions label buttons 1
        // and 2 and hide button 3. An empty or longer array changes none of them.
        if (n >= 1 && n <= 3)
            for (size_t i = 0; i < 3; ++i) {
                Widget* b = in(*this, "box_wild", ("btn_go" + std::to_string(i + 1)).c_str());
                battle::setVisible(b, i < n);
                if (i < n) battle::setText(b, battle::shownField(pos[i], "mname"));
            }
    }
    if (!reply.contains("btn") || !reply["btn"].is_array()) return;
    const Json& btn = reply["btn"];
    for (size_t i = 0; i < 3; ++i) {
        // Only a numeric 0 or a missing entry means the boss is away; an entry of another type
        // counts as alive. With btn = [1, 0] the flags become true, false, false.
        const bool alive = i < btn.size() && !(btn[i].is_number() && btn[i].get<double>() == 0);
        wildAlive_[i] = alive;
        if (Widget* b = in(*this, "box_wild", ("btn_go" + std::to_string(i + 1)).c_str())) b->setBright(alive);
    }
}

void Panel_boss::showRefresh(double seconds) {
    auto* line = control<Text>(*this, "txt_pftime");
    // A count still running from an earlier reply would go on writing over the text set below.
    if (line) line->stopAllActions();
    if (seconds <= 0) {
        battle::setText(line, battle::refreshText(0));
        return armPersonal(true);
    }
    // Lowers the flag and wires the button now. That handler reads the shared flag at each tap, so
    // the end of the count needs only to raise it and brighten the button.
    armPersonal(false);
    // The boss that comes back at 0 can be gone for at once. The count may outlive the screen
    // object by a frame of its close: it holds only the flag and the button.
    NodeRef go(in(*this, "box_person", "btn_go"));
    MyUtil::showCountDown(line, seconds, [](double left) { return battle::refreshText(left); },
                          [alive = personalAlive_, go] {
                              *alive = true;
                              if (auto b = go.lock()) static_cast<Widget*>(b.get())->setBright(true);
                          });
}

// Writes through the shared pointer instead of replacing it, because a running count-down holds
// the same bool. A dim button keeps its handler too, so that a tap gives the notice.
void Panel_boss::armPersonal(bool alive) {
    *personalAlive_ = alive;
    Widget* go = in(*this, "box_person", "btn_go");
    if (!go) return;
    go->setBright(alive);
    battle::onTap(go, [this] {
        if (!*personalAlive_) return battle::notice(kNotRefreshed);
        sendWithParams("goperson");
    });
}

void Panel_boss::showRealm(const Json& entry) {
    battle::setText(control(*this, "txt_name"), battle::shownField(entry, "showname"));
    if (entry.contains("cloth")) battle::showLook(control(*this, "spriteBoss"), entry["cloth"]);
    if (entry.contains("item")) battle::showDrops(control(*this, "list_items"), entry["item"]);
    // The box is worked out from the chosen row together with the last "open" reply, so it needs
    // no request of its own.
    const battle::RealmBox box = battle::realmBox(entry, lastOpen_);
    Widget* level = in(*this, "box_mijing", "txt_lv");
    battle::setVisible(level, box.level.has_value());
    if (box.level) battle::setLine(level, *box.level);
    // A boss without keys leaves nothing of the boss before: its lines hide and the button dims.
    for (const char* name : {"txt_need", "txt_remt", "txt_remin"}) battle::setVisible(in(*this, "box_mijing", name), box.hasKeys);
    realmArmed_ = box.hasKeys;
    realmGo_ = box.go;
    if (box.hasKeys) {
        battle::setText(in(*this, "box_mijing", "txt_need"), box.need);
        Widget* keys = in(*this, "box_mijing", "txt_remt");
        if (box.keysColoured) battle::setLine(keys, box.keys);
        else battle::setText(keys, box.keys.text);
        battle::setLine(in(*this, "box_mijing", "txt_remin"), box.entries);
    }
    // Bright only when the entry would be sent. With keys configured but a condition unmet the
    // button is dim, yet its tap still tells the player which one.
    if (Widget* go = in(*this, "box_mijing", "btn_go")) go->setBright(box.hasKeys && box.go == battle::RealmGo::Go);
    battle::setText(in(*this, "box_mijing", "txt_desp"), battle::shownField(entry, "info"));
}

CLIENT_REGISTER_PANEL(Panel_boss)
