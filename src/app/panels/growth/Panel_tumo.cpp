/*
 * Asks the script for data when a page opens and draws the replies: one page lists monsters with
 * their kill counts and an upgrade button, the other shows the refining level with the present and
 * next bonuses. Requests pass through send(), which marks them with the page's name, and
 * handlePanelData drops replies whose cmd is not the page's own. Upgrade clicks change no figures
 * themselves; the numbers on screen move when a new reply is drawn. A kill record reply can also
 * reach up to the window and uncover its second tab.
 */
#include "app/panels/growth/Panel_tumo.h"

#include "app/manager/LayerManager.h"
#include "app/panels/growth/LineRules.h"
#include "app/panels/growth/LineWidgets.h"
#include "app/panels/items/ItemScreens.h"
#include "app/ui/Com_listView.h"
#include "app/ui/MyUtil.h"
#include "app/ui/WidgetKit.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"

using namespace engine;
using namespace engine::ui;
using platform::Json;

namespace {

// Works on a copy, so the caller's request stays as it was. It must be an object, since src is
// added by key. Both pages share the window's entry point, and src tells them apart.
void send(const char* src, const Json& request) {
    Json r = request;
    r["src"] = src;
    items::sendScript(Panel_tumo::kEntry, r);
}

}  // namespace

// ---- the window ----

Panel_tumo::Panel_tumo() : TabWindow("uilayout/UI_tumo.csb", {"Panel_tumo_tmj", "Panel_tumo_lt"}) {}

NodePtr Panel_tumo::init(const PanelEvent& event) {
    NodePtr w = TabWindow::init(event);
    // The tab exists once the base class has built the window, so it can't be hidden any earlier.
    // A window that failed to load is passed on as null.
    if (w)
        if (Node* tab = w->getChildByName("tab_2")) tab->setVisible(false);
    return w;
}

void Panel_tumo::setTab2Visble(bool shown) {
    // Has no effect while the window has no widget; the wish is not remembered for later.
    if (Node* w = getWidget())
        if (Node* tab = w->getChildByName("tab_2")) tab->setVisible(shown);
}

// ---- kill record ----

NodePtr Panel_tumo_tmj::init(const PanelEvent&) { return LayerManager::LoadWidget("uilayout/UI_tumo_tmj.csb"); }

void Panel_tumo_tmj::onOpen(const PanelEvent&) {
    send("Panel_tumo_tmj", {{"actionid", "freshtm"}});
    // Three placeholder rows, as the model row draws them, until the data arrives.
    if (auto* list = items::control<ListView>(*this, "list_tumos")) {
        ListViewOptions o;
        o.delayRender = false;
        Com_listView::create(list, Json::array({nullptr, nullptr, nullptr}), o);
        list->refreshView();
    }
}

void Panel_tumo_tmj::handlePanelData(const Json& d) {
    if (d.is_object() && lines::shown(d.value("cmd", Json())) == "freshtm") show(d);
}

void Panel_tumo_tmj::show(const Json& d) {
    const Json lvdata = d.value("lvdata", Json());
    // Puts the entries and level data together into rows that already carry the needed count and
    // whether an upgrade is ready.
    const std::vector<lines::TumoRow> rows = lines::tumoRows(d.value("tmdata", Json()), lvdata);
    // The page doesn't own the window, so it looks it up by name and does without if it isn't
    // there. A reply without the flag leaves the tab as it is and doesn't hide it again.
    if (lines::flag(d, "ltflag"))
        if (auto* window = dynamic_cast<Panel_tumo*>(manager() ? manager()->getPanelByName("Panel_tumo") : nullptr))
            window->setTab2Visble(true);
    auto* list = items::control<ListView>(*this, "list_tumos");
    if (!list) return;
    // Rebuilt along with the list data, so that rowIds_[k] belongs to row k. When the list control
    // is missing, the earlier ids stay.
    rowIds_.clear();
    Json data = Json::array();
    for (size_t k = 0; k < rows.size(); ++k) {
        // The list is given row numbers, not the entries; the callback uses them to look into
        // rows.
        data.push_back(int(k));
        rowIds_.push_back(rows[k].id);
    }
    ListViewOptions o;
    o.delayRender = false;
    // rows and lvdata are captured by value because the list may draw a row after show() has
    // returned and its locals are gone.
    Com_listView::create(list, data, o, [this, rows, lvdata](Widget* row, const Json& at, int, Com_listView&) {
        if (!at.is_number_integer()) return;
        const lines::TumoRow& r = rows[at.get<size_t>()];
        const Json& e = r.entry;
        Text* killed = kit::find<Text>(row, "txt_killed");
        lines::setText(killed, lines::shown(e.value("now", Json(0))));
        // Reaching the count is enough: with 50 needed, 50 kills are green and 49 are red.
        if (killed)
            killed->setTextColor(lines::num(e, "now") >= r.needed ? Color3B{0, 255, 0} : Color3B{255, 0, 0});
        lines::setText(kit::find(row, "txt_name"), lines::shown(e.value("name", Json())));
        const int level = lines::intOf(e, "level");
        lines::setText(kit::find(row, "txt_level"), "LV." + std::to_string(level));
        lines::setText(kit::find(row, "txt_needitem"), "升级需击杀:各地图" + lines::shown(e.value("name", Json())));
        lines::setText(kit::find(row, "txt_neednum"), "/" + std::to_string(r.needed) + "次");
        // Comes after the three texts are set, since their widths decide where the next one
        // starts.
        MyUtil::arrangeInRow({kit::find(row, "txt_needitem"), killed, kit::find(row, "txt_neednum")});
        Widget* up = kit::find(row, "btn_up");
        // Taken off before the state is judged, so a row drawn again neither keeps an outdated dot
        // nor gains a second one.
        lines::removeRedDot(up);
        if (up && r.ready) {
            up->setBright(true);
            lines::addRedDot(up, {-2, -10});
            // The first ready row drawn gives the guide its button; later ones find the variable
            // taken.
            if (!varNode("guideBtn")) setVar("guideBtn", up);
        } else if (up && level >= lines::kTumoMaxLevel) {
            up->setBright(false);
        }
        lines::setText(kit::find(row, "txt_attr2"), lines::tumoBonus(lvdata, level));
        if (e.contains("head"))
            if (auto* head = kit::find<Layout>(row, "img_head"))
                head->setBackgroundImage("monhead/" + lines::shown(e["head"]) + ".png");

        if (up)
            up->addClickEventListener([id = r.id](Widget*) {
                items::playClick();
                send("Panel_tumo_tmj", {{"actionid", "uptumo"}, {"curid", id}});
            });
    });
    list->refreshView();
}

// ---- body refining ----

NodePtr Panel_tumo_lt::init(const PanelEvent&) {
    NodePtr w = LayerManager::LoadWidget("uilayout/UI_tumo_lt.csb");
    if (auto* root = dynamic_cast<Widget*>(w.get()))
        if (Widget* b = kit::find(root, panelName(), "btn_upliant"))
            b->addClickEventListener([](Widget*) {
                send("Panel_tumo_lt", {{"actionid", "uplianti"}});
                items::playClick();
            });
    return w;
}

void Panel_tumo_lt::onOpen(const PanelEvent&) { send("Panel_tumo_lt", {{"actionid", "freshlt"}}); }

void Panel_tumo_lt::handlePanelData(const Json& d) {
    if (!d.is_object() || lines::shown(d.value("cmd", Json())) != "freshlt") return;
    auto c = [this](const std::string& name) { return items::control(*this, name); };
    // Builds a range from a key and the same key with a 2 added: dc 3 and dc2 8 become "3-8".
    auto pair = [](const Json& data, const std::string& low) {
        return lines::shown(data.value(low, Json())) + "-" + lines::shown(data.value(low + "2", Json()));
    };
    // Both halves must be in the reply, otherwise the old text stays; the other blocks here
    // likewise leave their controls alone when their data is missing.
    if (d.contains("ltlv") && d.contains("maxlv")) lines::setText(c("txt_lt_lv"), lines::shown(d["ltlv"]) + "/" + lines::shown(d["maxlv"]));
    if (d.contains("ltexp") && d.contains("needexp"))
        lines::setText(c("txt_lt_tmz"), lines::shown(d["ltexp"]) + "/" + lines::shown(d["needexp"]));
    // The same names serve as data keys and as the start of control names: dc fills dc_cur and
    // dc_next.
    static const char* kKeys[] = {"dc", "mc", "sc", "ac", "mac"};
    if (d.contains("curdata") && d["curdata"].is_object()) {
        const Json& cur = d["curdata"];
        for (const char* k : kKeys) lines::setText(c(std::string(k) + "_cur"), pair(cur, k));
        lines::setText(c("hp_cur"), lines::shown(cur.value("hp", Json())));
        lines::setText(c("atlas_fight"), lines::shown(cur.value("dc", Json())));
    }
    if (d.contains("nextdata") && d["nextdata"].is_object()) {
        const Json& next = d["nextdata"];
        // A next level whose dc is not above 0 counts as no next level, and all the next fields
        // then show the full-level text. With dc 5 and dc2 9 the field reads "(5-9↑)".
        const bool top = !(lines::num(next, "dc") > 0);
        for (const char* k : kKeys) lines::setText(c(std::string(k) + "_next"), top ? "(已满级)" : "(" + pair(next, k) + "↑)");
        lines::setText(c("hp_next"), top ? "(已满级)" : "(" + lines::shown(next.value("hp", Json())) + "↑)");
    }
}

CLIENT_REGISTER_PANEL(Panel_tumo)
CLIENT_REGISTER_PANEL(Panel_tumo_tmj)
CLIENT_REGISTER_PANEL(Panel_tumo_lt)
