/*
 * Shows the player's active statuses as icons with a countdown, and a box describing the one that
 * is tapped. onOpen takes the role's status list, lets entries reduce it to what is shown, and
 * draws each entry with iconName and the time left. A tap goes to showDescription, which asks
 * describe for a title and lines and fills the box. The statuses from kSetFirst to kSetLast count
 * as one set: entries lists them once under kSetFirst, and describe adds up their attributes under
 * that same id, so the two must agree.
 */
#include "app/panels/world/Panel_buff.h"

#include <algorithm>

#include "app/manager/LayerManager.h"
#include "app/panels/tips/Panel_item_source.h"
#include "app/screen/ScreenContext.h"
#include "app/ui/Com_listView.h"
#include "app/ui/MyUtil.h"
#include "app/util/Timer.h"
#include "app/util/Widget.h"
#include "app/world/NativeHandlers.h"
#include "app/ui/WidgetKit.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "platform/Clock.h"

using namespace engine;
using namespace engine::ui;
using platform::Json;

namespace {

const std::map<int, const char*>& icons() {
    static const std::map<int, const char*> m{
        {0, "status_dun"},       {1, "status_yinshen"},   {3, "status_ylzjs"},     {4, "status_poison"},
        {5, "status_pofang"},    {6, "status_zhiliao"},   {8, "status_hhac"},      {9, "status_hhmac"},
        {25, "status_ymadd"},    {26, "status_xue"},      {27, "status_ysadd"},    {28, "status_zhiliao"},
        {29, "status_freety"},   {30, "status_guwu"},     {31, "status_huohuan"},  {32, "status_yeman"},
        {33, "status_marry"},    {40, "status_guild"},    {41, "status_official"}, {42, "status_vip"},
        {43, "status_huixue"},   {50, "status_zs"},       {51, "status_mabi"},     {52, "status_hushen"},
        {53, "status_fuhuo"},    {54, "status_hudun"},    {55, "status_fuhuo_cd"}, {56, "status_huoyue"},
        {57, "status_fabao"},    {58, "status_mohe1"},    {59, "status_mohe2"},    {60, "status_mohe3"},
        {61, "status_mohe4"},    {62, "status_mohe5"},    {68, "status_wing"},     {69, "status_blood"},
        {70, "status_huti"},     {71, "status_equip_tujian"}, {101, "status_pojun"}, {102, "status_yongsheng"},
        {103, "status_jingang"}, {104, "status_guiqi"},
    };
    return m;
}

// The built-in descriptions, for statuses the server defines nothing for.
const std::map<int, Panel_buff::Description>& builtIn() {
    using D = Panel_buff::Description;
    // A built-in description is plain text, so each line goes into the first half of the pair and
    // the second stays empty; showDescription then leaves the value column blank.
    auto two = [](const char* a, const char* b) { return std::vector<std::pair<std::string, std::string>>{{a, ""}, {b, ""}}; };
    auto one = [](const char* a) { return std::vector<std::pair<std::string, std::string>>{{a, ""}}; };
    static const std::map<int, D> m{
        {0, D{"法神盾", one("法师专属护盾技能")}},
        {1, D{"群隐术", one("道士专属隐身技能")}},
        {3, D{"幽灵战甲术", one("道士专属防御技能")}},
        {4, D{"中毒", two("遭受道士群腐术攻击,", "持续扣血")}},
        {5, D{"破防", two("遭受道士群腐术攻击,", "防御降低")}},
        {7, D{"多倍经验", two("当前打怪享受BUFF带", "来的额外经验加成")}},
        {8, D{"法神火环", two("法师释放后一定时间内", "带来额外物理防御加成")}},
        {9, D{"法神火环", two("法师释放后一定时间内", "带来额外魔法防御加成")}},
        {25, D{"战神冲撞", two("战士释放后一定时间内", "带来额外攻击伤害加成")}},
        {27, D{"隐身术加成", two("道士隐身后一定时间内", "带来额外攻击伤害加成")}},
        {28, D{"群体治疗术", one("道士专属治疗技能")}},
        {30, D{"鼓舞", two("镇元塔内获得额外攻击", "加成")}},
        {31, D{"法神火环CD", two("CD时间内不享受法神", "火环带来的防御加成")}},
        {32, D{"野蛮冲撞CD", two("CD时间内不享受野蛮", "冲撞带来的伤害加成")}},
    };
    return m;
}

// Both ends belong to the set.
bool inSet(int id) { return id >= Panel_buff::kSetFirst && id <= Panel_buff::kSetLast; }

}  // namespace

// Id 7 has no row in the icon table: its picture depends on param, so 20000 gives status_exp_2.
// Other params of id 7 and ids without a row share the fallback picture buff71.
std::string Panel_buff::iconName(int id, int param) {
    if (id == 7) {
        if (param == 10000) return "status_exp_1";
        if (param == 20000) return "status_exp_2";
        if (param == 30000) return "status_exp_3";
        return "buff71";
    }
    auto it = icons().find(id);
    return it == icons().end() ? "buff71" : it->second;
}

std::vector<Panel_buff::Entry> Panel_buff::entries(const std::map<int, RoleStatus>& statuses) {
    std::vector<Entry> out;
    bool setListed = false;
    // The map is ordered by id: the set's lowest id comes first and lends its time values.
    for (const auto& [id, s] : statuses) {
        // A status whose param is 0 or less is not shown, and it cannot represent the set either.
        if (s.param <= 0) continue;
        if (inSet(id)) {
            if (setListed) continue;
            setListed = true;
            // The entry carries the id kSetFirst even when the status found has a higher one. If
            // only the third and fifth ids of the set are active, the list gets one entry with id
            // kSetFirst and the third's param and times.
            out.push_back({kSetFirst, s});
        } else {
            out.push_back({id, s});
        }
    }
    std::stable_sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.id < b.id; });
    return out;
}

std::vector<std::pair<std::string, std::string>> Panel_buff::attrLines(const StatusDesp& d) {
    std::vector<std::pair<std::string, std::string>> out;
    auto range = [&](const char* name, int lo, int hi) {
        // The low bound decides alone: 5 and 10 give "5-10", while a low bound of 0 drops the line
        // whatever the high one is.
        if (lo > 0) out.emplace_back(name, std::to_string(lo) + "-" + std::to_string(hi));
    };
    range("物理防御:", d.mAC, d.mACmax);
    range("魔法防御:", d.mMAC, d.mMACmax);
    range("物理攻击:", d.mDC, d.mDCmax);
    range("魔法攻击:", d.mMC, d.mMCmax);
    range("道术攻击:", d.mSC, d.mSCmax);
    if (d.mHPmax > 0) out.emplace_back("血量上限:", std::to_string(d.mHPmax));
    return out;
}

// Looks in a fixed order: the ids with a text of their own, then the set, then the server's
// definitions, then the built-in texts. Nothing is returned when no source knows the id or when a
// definition found has no attribute to show; such a definition does not fall back to the built-in
// text.
std::optional<Panel_buff::Description> Panel_buff::describe(int id, const std::map<int, RoleStatus>& statuses,
                                                             const std::map<int, StatusDesp>& defs) {
    auto status = statuses.find(id);
    // The status may have ended between drawing the list and the tap; param is then 0 and the
    // lookups go on with that.
    const int param = status == statuses.end() ? 0 : status->second.param;
    // For this id param is itself the amount to show, so no definition is looked up.
    if (id == 26) return Description{"磨血石", {{"当前血池:", std::to_string(param)}}};
    if (id == 29) return Description{"黄金特权免费体验", {{"攻击加成:", "115-186"}}};
    if (id == 43) return Description{"神佑回血", {{"每秒回血：", std::to_string(param)}}};
    if (id == kSetFirst) {
        StatusDesp sum;
        bool any = false;
        for (const auto& [sid, s] : statuses) {
            if (!inSet(sid)) continue;
            // Definitions are keyed by id times 1000 plus param: id 8 with param 12 is found under
            // 8012. Members of the set without a definition add nothing.
            auto d = defs.find(sid * 1000 + s.param);
            if (d == defs.end()) continue;
            any = true;
            const StatusDesp& x = d->second;
            // Each pair joins the address of a field in the sum with the member's value. Low and
            // high bounds are added separately, so 5-10 and 3-6 together show 8-16. An attribute
            // added to StatusDesp has to be entered here and in attrLines to appear for the set.
            for (auto [to, from] : {std::pair{&sum.mAC, x.mAC}, {&sum.mACmax, x.mACmax}, {&sum.mMAC, x.mMAC},
                                    {&sum.mMACmax, x.mMACmax}, {&sum.mDC, x.mDC}, {&sum.mDCmax, x.mDCmax},
                                    {&sum.mMC, x.mMC}, {&sum.mMCmax, x.mMCmax}, {&sum.mSC, x.mSC},
                                    {&sum.mSCmax, x.mSCmax}, {&sum.mHPmax, x.mHPmax}})
                *to += from;
        }
        auto lines = any ? attrLines(sum) : decltype(attrLines(sum)){};
        if (lines.empty()) return std::nullopt;
        return Description{"图鉴套装", lines};
    }
    if (auto d = defs.find(id * 1000 + param); d != defs.end()) {
        auto lines = attrLines(d->second);
        if (lines.empty()) return std::nullopt;
        return Description{d->second.mName, lines};
    }
    if (auto b = builtIn().find(id); b != builtIn().end()) return b->second;
    return std::nullopt;
}

NodePtr Panel_buff::init(const PanelEvent&) { return LayerManager::LoadWidget("uilayout/UI_buff.csb"); }

void Panel_buff::onOpen(const PanelEvent&) {
    Widget* box = tips::control(*this, "box_tips");
    if (box) box->setVisible(false);
    auto* list = tips::control<ListView>(*this, "list_buff");
    if (!list) return;
    // A tap on the list itself closes the description, while a tap on one of its cells opens one.
    list->addClickEventListener([this](Widget*) {
        if (Widget* b = tips::control(*this, "box_tips")) b->setVisible(false);
    });
    MainRole* role = MainRole::current();
    // Without a role the list is still created, with no rows.
    const auto shown = role ? entries(role->statusList()) : std::vector<Entry>{};
    Json data = Json::array();
    // The arrival time is on the client clock, as the role keeps it.
    const int64_t now = platform::nowMs() / 1000;
    for (const Entry& e : shown)
        data.push_back({{"id", e.id}, {"param", e.status.param}, {"left", e.status.dura + e.status.curtime - now}});
    ListViewOptions o;
    o.repeatY = 4;
    o.spaceX = 4;
    o.spaceY = 6;
    Com_listView::create(list, data, o, [this](Widget* cell, const Json& e, int, Com_listView&) {
        if (!cell || !e.is_object()) return;
        const int id = e.value("id", 0);
        if (auto* img = kit::find<ImageView>(cell, "img_buff"))
            util::loadTexture(NodeRef(img), "buff/" + iconName(id, e.value("param", 0)) + ".png");
        // A status past its end but still in the role's list would have a negative rest, so the
        // countdown starts at 0 at the lowest.
        if (auto* t = kit::find<Text>(cell, "txt_count"))
            MyUtil::showCountDown(t, double(std::max<int64_t>(0, e.value("left", int64_t(0)))),
                                  [](double s) { return util::formatTimer(s, 2); });
        cell->setTouchEnabled(true);
        // Only the id is captured. The description is worked out at the tap from the role's
        // statuses at that moment, not from the rows drawn on opening.
        cell->addClickEventListener([this, id](Widget*) { showDescription(id); });
    });
}

void Panel_buff::showDescription(int id) {
    MainRole* role = MainRole::current();
    auto net = ctx().net();
    if (!role || !net) return;
    // Worked out before any control is touched: without a description the box keeps its text and
    // visibility.
    const auto d = describe(id, role->statusList(), net->combat()->mStatusDesp);
    Widget* box = tips::control(*this, "box_tips");
    if (!d || !box) return;
    if (auto* t = tips::control<Text>(*this, "txt_buffname")) t->setString(d->title);
    if (auto* list = tips::control<ListView>(*this, "list_tips")) {
        Json rows = Json::array();
        for (const auto& [type, value] : d->lines) rows.push_back({{"type", type}, {"value", value}});
        Com_listView::create(list, rows, {}, [](Widget* row, const Json& r, int, Com_listView&) {
            if (auto* t = kit::find<Text>(row, "txt_type")) t->setString(r.value("type", ""));
            if (auto* t = kit::find<Text>(row, "txt_value")) t->setString(r.value("value", ""));
        });
    }
    // Shown last, once title and lines are in place.
    box->setVisible(true);
}

CLIENT_REGISTER_PANEL(Panel_buff)
