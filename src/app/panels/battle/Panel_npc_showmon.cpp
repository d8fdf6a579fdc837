/*
 * Runs a two-level choice, floor then boss, in which each new selection asks the server and the
 * reply redraws what depends on it. Opening fills both lists, the boss view and the requirement
 * line from one message. Later a refreshCeng reply redraws the bosses and the requirement, and a
 * refreshGuai reply redraws just the boss view. The stored selections double as guards: selecting
 * the row that is already stored sends nothing, which keeps the preselection of row 1 from causing
 * requests.
 */
#include "app/panels/battle/Panel_npc_showmon.h"

#include <array>
#include <string>

#include "app/core/Const.h"
#include "app/manager/LayerManager.h"
#include "app/panels/battle/BattleKit.h"
#include "app/panels/items/ItemScreens.h"
#include "app/ui/Com_listView.h"
#include "app/ui/UIRichText.h"
#include "app/ui/WidgetKit.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"

using namespace engine;
using namespace engine::ui;
using platform::Json;
using battle::control;

namespace {

// How entry is judged. Rebirth compares the role's rebirth level with the fixed needzs, Vip
// compares the VIP level with the floor number, and RebirthFloors asks for rebirth level 2f - 1 on
// floor f.
enum class Rule { Rebirth, Vip, RebirthFloors };

// One map's fixed data. The key is matched with the server's npc field, and the title is a picture
// name without its extension. Only Rule::Rebirth reads needzs. In pieces, entry 1 is the coloured
// condition and the others are plain text; the last two are used by Rule::Vip alone.
struct MapKind {
    const char* key;
    const char* title;
    Rule rule;
    int needzs;
    std::array<const char*, 5> pieces;
};

// For the Rebirth rows the level stands twice, once as needzs for the check and once in the text,
// as 2 and "2转" for xuanjing. Change both together.
constexpr MapKind kKinds[] = {
    {"cbg", "title_cbg", Rule::Rebirth, 1, {"需要: ①等级达到", "1转", " ②消耗宝阁传送卷*1", "", ""}},
    {"xuanjing", "title_xj", Rule::Rebirth, 2, {"需要: ①等级达到", "2转", " ②消耗金币100万", "", ""}},
    {"bosshome", "title_BOSSzj", Rule::Vip, 0, {"需要: VIP等级达到", "1级", "(爆率", "1.1", "倍)"}},
    {"zhuanshi", "title_zssd", Rule::RebirthFloors, 0, {"需要: ①转生等级", "1转", " ②消耗转生神殿卷*1", "", ""}},
    {"lianyu", "title_ly", Rule::Rebirth, 7, {"需要: ①转生等级", "7转", " ②消耗炼狱通行令*1", "", ""}},
};

// Returns null for an unknown key; the callers then leave the requirement line alone.
const MapKind* kindOf(const std::string& key) {
    for (const MapKind& k : kKinds)
        if (key == k.key) return &k;
    return nullptr;
}

// Green when the condition is met, red when not. The piece is escaped before it is wrapped, so its
// own characters are not read as markup.
std::string coloured(const std::string& piece, bool met) {
    return std::string("<font color='#") + (met ? "00ff00" : "ff0000") + "'>" + UIRichText::escape(piece) + "</font>";
}

// Falls back to plain digits when Const::nums has no word for the number.
std::string floorWord(long long n) {
    const std::string_view w = Const::nums(int(n));
    return w.empty() ? std::to_string(n) : std::string(w);
}

long long rebirth() { return items::roleAttr(Const::net_zslevel); }
long long vip() { return items::roleAttr(Const::net_vip); }

}  // namespace

NodePtr Panel_npc_showmon::init(const PanelEvent&) {
    NodePtr w = LayerManager::LoadWidget("uilayout/UI_npcin.csb");
    if (!w) return nullptr;
    const kit::Controls ctl(w.get(), panelName());
    if (Widget* host = ctl.get("img_con")) {
        // The 400 by 22 given here is subtracted again below to centre the line, so the sizes must
        // change together: in a host 500 wide, x is (500 - 400) / 2 = 50. Without the host, line_
        // stays null and its users check for that.
        line_ = UIRichText::create({{"width", 400}, {"height", 22}, {"fontSize", 20}, {"fontColor", "#D6BD4F"}}, host);
        line_->setName("rich_con");
        line_->setPosition({(host->getContentSize().width - 400) / 2, (host->getContentSize().height - 22) / 2});
    }
    return w;
}

std::string Panel_npc_showmon::requirement() const { return line_ ? line_->getString() : ""; }

void Panel_npc_showmon::showRequirement(const std::string& line, bool met) {
    if (line_) line_->setString(line);
    if (Widget* in = control(*this, "btn_in")) in->setBright(met);
}

void Panel_npc_showmon::onOpen(const PanelEvent& e) {
    const Json& d = e.data;
    // openKey_ keeps the key the panel was opened with and goes out with floor requests. npcsrc_
    // goes out with boss and enter requests and is replaced by each refreshCeng reply.
    openKey_ = d.is_object() ? battle::shownField(d, "npc") : "";
    const MapKind* kind = kindOf(openKey_);
    battle::setVisible(control(*this, "img_title"), kind != nullptr);
    if (kind) {
        npcsrc_ = kind->key;
        battle::setPicture(control(*this, "img_title"), std::string(kind->title) + ".png");
    }
    // Without a numeric mon_num the lists and the requirement are left alone, but the enter button
    // is still wired below.
    if (d.is_object() && battle::number(d, "mon_num")) {
        const long long floors = battle::whole(d, "mon_num");
        Json rows = Json::array();
        // At most 100 rows are built, so a mon_num of 250 gives 100; zero or less gives none.
        for (long long i = 1; i <= floors && i <= 100; ++i) rows.push_back(battle::floorTitle(int(i)));
        if (auto* list = control<ListView>(*this, "list_up")) {
            ListViewOptions o;
            o.delayRender = false;
            auto grid = Com_listView::create(list, rows, o, [](Widget* cell, const Json& title, int, Com_listView&) {
                battle::setText(cell, title.get<std::string>());
            });
            if (grid) {
                grid->addSelectListener(
                    [this](Widget*, const Json&, int i, Com_listView&) {
                        // Row 1 is selected at the end of the filling. While selectUp_ is still 1
                        // that selection stops here, since the open data already brings the bosses
                        // to show.
                        if (i == selectUp_) return;
                        selectUp_ = i;
                        // Reset before the reply comes, because showBosses then selects row 1
                        // again. With an old value left here, that selection would send a needless
                        // boss request.
                        selectLeft_ = 1;
                        battle::send(kEntry, {{"cmd", "choseCeng"}, {"npc", openKey_}, {"ceng", i}});
                    },
                    {});
                list->refreshView();
                if (!rows.empty()) grid->setSelected(1);
            }
        }
        showBosses(d);
        showBoss(d);
        if (kind) {
            const long long zs = rebirth();
            const auto& p = kind->pieces;
            std::string title = "进入一层";
            bool met = false;
            std::string line;
            switch (kind->rule) {
                case Rule::Rebirth:
                    // For lianyu needzs is 7, so rebirth level 6 gives a red condition and level 7
                    // a green one.
                    met = zs >= kind->needzs;
                    line = UIRichText::escape(p[0]) + coloured(p[1], met) + UIRichText::escape(p[2]);
                    break;
                case Rule::Vip:
                    met = vip() >= 1;
                    line = UIRichText::escape(p[0]) + coloured(p[1], met) + UIRichText::escape(std::string(p[2]) + p[3] + p[4]);
                    break;
                case Rule::RebirthFloors: {
                    met = zs >= 1;
                    line = UIRichText::escape(p[0]) + coloured(p[1], met) + UIRichText::escape(p[2]);
                    // The highest floor open to this rebirth level, the inverse of 2f - 1 in whole
                    // numbers: levels 1 and 2 give floor 1, level 3 gives floor 2, and level 0
                    // gives 0, which is titled as not yet reborn.
                    const long long floor = (zs + 1) / 2;
                    title = floor <= 0 ? "尚未转生" : "进入" + floorWord(floor) + "层";
                    break;
                }
            }
            showRequirement(line, met);
            battle::setText(control(*this, "btn_in"), title);
        }
    }
    // The handler reads npcsrc_ and selectUp_ at the tap, so it sends the floor chosen by then and
    // not the one at opening.
    battle::onTap(control(*this, "btn_in"), [this] {
        battle::send(kEntry, {{"cmd", "entermap"}, {"npc", npcsrc_}, {"ceng", selectUp_}});
    });
}

void Panel_npc_showmon::showBosses(const Json& d) {
    auto* list = control<ListView>(*this, "list_left");
    const Json names = d.value("list_mon_left", Json::array());
    if (!list || !names.is_array()) return;
    const Json alive = d.value("list_mon_exist", Json());
    Json rows = Json::array();
    for (size_t j = 0; j < names.size(); ++j) {
        // Names and alive marks are paired by index. A boss counts as alive only with a number
        // above 0 at its place; a short list, a missing one or another type means dead.
        const bool up = alive.is_array() && j < alive.size() && alive[j].is_number() && alive[j].get<double>() > 0;
        rows.push_back({{"name", battle::shown(names[j])}, {"alive", up}});
    }
    ListViewOptions o;
    o.delayRender = false;
    auto grid = Com_listView::create(list, rows, o, [](Widget* cell, const Json& row, int, Com_listView&) {
        battle::setText(cell, row["name"].get<std::string>());
        battle::setPicture(kit::find(cell, "img_fresh"),
                           row["alive"].get<bool>() ? "img_bossys.png" : "img_bossws.png");
    });
    if (!grid) return;
    grid->addSelectListener(
        [this](Widget*, const Json&, int j, Com_listView&) {
            // Stops the preselection of row 1 and repeated taps on the same boss from asking
            // again.
            if (j == selectLeft_) return;
            selectLeft_ = j;
            battle::send(kEntry, {{"cmd", "choseBoss"}, {"npc", npcsrc_}, {"ceng", selectUp_}, {"guai", j}});
        },
        {});
    list->refreshView();
    if (!rows.empty()) grid->setSelected(1);
}

// Each field is drawn only if present, so a partial message keeps the other parts of the view.
void Panel_npc_showmon::showBoss(const Json& d) {
    if (d.contains("mon_pic")) battle::showLook(control(*this, "sprite_mon"), d["mon_pic"], false);
    if (d.contains("mon_desp")) battle::setText(control(*this, "txt_drop"), battle::shownField(d, "mon_desp"));
    if (d.contains("mon_drop")) battle::showDrops(control(*this, "list_drop"), d["mon_drop"], 3, 2);
}

void Panel_npc_showmon::handlePanelData(const Json& d) {
    if (!d.is_object() || !d.contains("result") || !d["result"].is_object()) return;
    const std::string cmd = battle::shownField(d, "cmd");
    const Json& result = d["result"];
    if (cmd == "refreshGuai") return showBoss(result);
    if (cmd != "refreshCeng") return;
    // Stored before showBosses runs, since the listener set there sends npcsrc_ with each boss
    // request, and the kind below is looked up by it too.
    npcsrc_ = battle::shownField(result, "npc");
    showBosses(result);
    showBoss(result);
    const MapKind* kind = kindOf(npcsrc_);
    if (!kind) return;
    const int f = selectUp_;
    // Here the floor number is itself the VIP level needed: floor 3 asks for VIP 3, and the drop
    // rate shown is that of floor 3.
    if (kind->rule == Rule::Vip) {
        const bool met = vip() >= f;
        showRequirement(UIRichText::escape("需要: VIP等级达到") + coloured(std::to_string(f) + "级", met) +
                            UIRichText::escape("(爆率" + battle::dropRate(f) + "倍)"),
                        met);
        battle::setText(control(*this, "btn_in"), "进入" + floorWord(f) + "层");
    } else if (kind->rule == Rule::RebirthFloors) {
        // Floor 3 asks for rebirth level 2 * 3 - 1 = 5. Maps under Rule::Rebirth have the same
        // condition on each floor, so their line from the opening stays.
        const int m = 2 * f - 1;
        const bool met = rebirth() >= m;
        showRequirement(UIRichText::escape(kind->pieces[0]) + coloured(std::to_string(m) + "转", met) +
                            UIRichText::escape(kind->pieces[2]),
                        met);
    }
}

CLIENT_REGISTER_PANEL(Panel_npc_showmon)
