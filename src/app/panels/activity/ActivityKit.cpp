/*
 * Turns the loosely typed JSON of activity pushes into the values, row orders, reward cells and
 * button states that pages share, and sends their requests. The readers str() and num() give a
 * fallback for a wrong type, so later steps need few tests of their own. A reward passes through
 * shownRewards() and rewardItem(), where byJob() picks the entry for the role, before
 * fillRewards() makes its cell; the cells can then go to fly(). Apart from the constant target
 * table no state is kept here: role, red dots and network client are looked up when needed.
 */
#include "app/panels/activity/ActivityKit.h"

#include <algorithm>
#include <numeric>

#include "app/core/Const.h"
#include "app/manager/FrameworkModule.h"
#include "app/manager/LayerManager.h"
#include "app/screen/ScreenContext.h"
#include "app/ui/Com_item.h"
#include "app/ui/ItemSource.h"
#include "app/ui/MyUtil.h"
#include "app/ui/WidgetKit.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/ListView.h"
#include "platform/Log.h"
#include "platform/Checked.h"

using platform::Json;

namespace activity {

// Anything that is no record has no set fields, so callers may pass null.
bool isSet(const Json& o, std::string_view key) {
    if (!o.is_object()) return false;
    auto it = o.find(std::string(key));
    return it != o.end() && !it->is_null() && !(it->is_boolean() && !it->get<bool>());
}

std::string str(const Json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number()) return kit::numberText(v.get<double>());
    // Booleans, null, lists and records all end here as empty text.
    return {};
}

std::string str(const Json& o, std::string_view key) {
    if (!o.is_object()) return {};
    auto it = o.find(std::string(key));
    return it == o.end() ? std::string() : str(*it);
}

// A number sent as text, such as "5", is not converted and gives `otherwise`.
double num(const Json& o, std::string_view key, double otherwise) {
    if (!o.is_object()) return otherwise;
    auto it = o.find(std::string(key));
    return it != o.end() && it->is_number() ? it->get<double>() : otherwise;
}

const std::vector<PageTarget>& pageTargets() {
    using K = TargetKind;
    // Built on the first call and kept, so the string views and references handed out stay valid.
    // In targetOf() a Row entry acts just like a module without an entry.
    static const std::vector<PageTarget> table{
        // The row's script.
        {"Panel_kaiqu_module_leiji", K::Row, ""},
        {"Panel_kaiqu_module_zhuanpan", K::Row, ""},
        {"Panel_module_chongzhi", K::Row, ""},
        {"Panel_module_day_huoyue", K::Row, ""},
        {"Panel_module_leijijh", K::Row, ""},
        {"Panel_module_leijixiaofei", K::Row, ""},
        {"Panel_module_qirilibao", K::Row, ""},
        {"Panel_module_rank", K::Row, ""},
        {"Panel_module_rank2", K::Row, ""},
        {"Panel_module_rankFabao", K::Row, ""},
        {"Panel_module_rankcz", K::Row, ""},
        {"Panel_module_rankhy", K::Row, ""},
        {"Panel_module_rankkb", K::Row, ""},
        {"Panel_module_rankxf", K::Row, ""},
        {"Panel_module_tehuilibao", K::Row, ""},
        {"Panel_module_xfsongli", K::Row, ""},
        {"Panel_module_xiaofei", K::Row, ""},
        {"Panel_module_xunbao_times", K::Row, ""},
        {"Panel_module_zhuanpan", K::Row, ""},
        {"Panel_module_zongyunta", K::Row, ""},
        // A script of its own.
        {"Panel_kaiqu_module_zhekou", K::Own, "activity.ModuleZhekou.onPanelData"},
        {"Panel_module_bagua", K::Own, "activity.ModuleBagua.onPanelData"},
        {"Panel_module_birthdh", K::Own, "activity.BirthDuihuan.onPanelData"},
        {"Panel_module_boss", K::Own, "activity.ModuleBoss.onPanelData"},
        {"Panel_module_czlibao", K::Own, "activity.ModuleCzlibao.onPanelData"},
        {"Panel_module_czlibao_mul", K::Own, "activity.ModuleCzlibaoMul.onPanelData"},
        {"Panel_module_czlibao_sec", K::Own, "activity.ModuleCzlibao_Sec.onPanelData"},
        {"Panel_module_day_login", K::Own, "activity.DayLogin.onPanelData"},
        {"Panel_module_daychongzhi", K::Own, "activity.DayChongzhi.onPanelData"},
        {"Panel_module_daycz", K::Own, "activity.ModuleDaycz.onPanelData"},
        {"Panel_module_fanli", K::Own, "activity.ModuleFanli.onPanelData"},
        {"Panel_module_halloween", K::Own, "activity.Halloween.onPanelData"},
        {"Panel_module_hylibao", K::Own, "activity.ModuleHylibao.onPanelData"},
        {"Panel_module_jizi", K::Own, "activity.ModuleJizi.onPanelData"},
        {"Panel_module_killboss", K::Own, "activity.ModuleKillBoss.onPanelData"},
        {"Panel_module_lihe", K::Own, "activity.ModuleLihe.onPanelData"},
        {"Panel_module_login", K::Own, "activity.ModuleLogin.onPanelData"},
        {"Panel_module_login_libao", K::Own, "activity.LoginLibao.onPanelData"},
        {"Panel_module_newtitle", K::Own, "activity.ModuleNewtitle.onPanelData"},
        {"Panel_module_online", K::Own, "activity.ModuleOnline.onPanelData"},
        {"Panel_module_ontime", K::Own, "activity.ModuleOntime.onPanelData"},
        {"Panel_module_plant", K::Own, "activity.PlantTree.onPanelData"},
        {"Panel_module_shop", K::Own, "activity.ModuleShop.onPanelData"},
        {"Panel_module_smlibao", K::Own, "activity.ShenmiLibao.onPanelData"},
        {"Panel_module_taozhuang", K::Own, "activity.Taozhuang.onPanelData"},
        {"Panel_module_xiaofei_shop", K::Own, "activity.XiaofeiShop.onPanelData"},
        {"Panel_module_zkshop", K::Own, "activity.ZhekouShop.onPanelData"},
        // The merged-server recharge ranking, opened by its menu without arguments.
        {"Panel_hequ_chongzhi", K::Own, "newgui.ActivityHequ.onPanelData"},
        // Always the hub's script.
        {"Panel_module_book", K::Hub, ""},
        {"Panel_module_day_online", K::Hub, ""},
        {"Panel_module_drop", K::Hub, ""},
        {"Panel_module_duihuan", K::Hub, ""},
        {"Panel_module_huoyue", K::Hub, ""},
        {"Panel_module_lottery", K::Hub, ""},
        {"Panel_module_xunbao", K::Hub, ""},
        {"Panel_module_yugao", K::Hub, ""},
    };
    return table;
}

std::string targetOf(std::string_view module, const Json& openArgs) {
    const auto& table = pageTargets();
    auto it = std::find_if(table.begin(), table.end(), [&](const PageTarget& t) { return t.module == module; });
    // The table wins over the arguments: Panel_module_boss keeps its own script even when
    // `serverLua` names another, while Panel_module_rank takes `serverLua`. A `serverLua` that is
    // absent, empty or no text falls through to the hub's script.
    if (it != table.end() && it->kind == TargetKind::Own) return std::string(it->script);
    if (it != table.end() && it->kind == TargetKind::Hub) return std::string(kHubScript);
    if (openArgs.is_object() && openArgs.contains("serverLua") && openArgs["serverLua"].is_string() &&
        !openArgs["serverLua"].get<std::string>().empty())
        return openArgs["serverLua"].get<std::string>();
    return std::string(kHubScript);
}

std::string endDateText(const Json& date) {
    // Only the record itself is tested; a missing year, month or day leaves a gap in the text.
    if (!date.is_object()) return {};
    return "更新后 — " + str(date, "year") + "年" + str(date, "month") + "月" + str(date, "day") + "日";
}

std::string mergedDayText(const Json& d) {
    return "合区第" + str(d, "startDay") + "天 - 合区第" + str(d, "endDay") + "天（当前合区第" + str(d, "hequDay") + "天）";
}

// Entries that are no records are left out, so a position in the result may differ from the one in
// the push. A row without a numeric `ind` counts as 0 and sorts before the positive ones.
Json sortedRows(const Json& rows) {
    Json out = Json::array();
    if (!rows.is_array()) return out;
    std::vector<Json> v;
    for (const auto& r : rows)
        if (r.is_object()) v.push_back(r);
    std::stable_sort(v.begin(), v.end(), [](const Json& a, const Json& b) { return num(a, "ind") < num(b, "ind"); });
    for (auto& r : v) out.push_back(std::move(r));
    return out;
}

int preselect(const Json& sorted, const Json& actFlag) {
    if (!sorted.is_array() || sorted.empty()) return -1;
    int found = 0;
    // The loop runs on after a match, which makes the last one win: types 3, 5, 5 with flag 5 give
    // position 2. No match leaves 0, the first row.
    if (!actFlag.is_null())
        for (size_t i = 0; i < sorted.size(); ++i)
            if (sorted[i].is_object() && sorted[i].contains("mType") && sorted[i]["mType"] == actFlag) found = int(i);
    return found;
}

ListViewOptions allAtOnce() {
    ListViewOptions o;
    // With delayed rendering off, the cells can be used right after the list is created.
    o.delayRender = false;
    return o;
}

std::vector<int> rotated(int n, int first) {
    std::vector<int> out;
    if (n <= 0) return out;
    if (first < 1 || first > n) first = 1;
    // Positions count from 1, so the step goes down to 0 for the modulo and back up: n = 5 and
    // first = 4 give 4, 5, 1, 2, 3.
    for (int k = 0; k < n; ++k) out.push_back((first - 1 + k) % n + 1);
    return out;
}

std::vector<int> partitioned(int n, const std::function<bool(int)>& front) {
    // A negative count is raised to 0, as it would otherwise turn into a huge vector size.
    std::vector<int> out(std::max(0, n));
    std::iota(out.begin(), out.end(), 1);
    // The stable form is what keeps both parts ascending; a plain partition could shuffle them.
    std::stable_partition(out.begin(), out.end(), front);
    return out;
}

// Five tiers with two claimed give 3, 4, 5, 1, 2. With none or all of them claimed one part is
// empty and the order is plain 1..n.
std::vector<int> tierOrder(int tiers, int claimed) {
    return partitioned(tiers, [claimed](int i) { return i > claimed; });
}

Json byJob(const Json& item, int job, int gender) {
    if (!item.is_array()) return item;
    // Stays -1 for a list of any other length, which then gives null rather than the list.
    int i = -1;
    if (item.size() == 3) i = job - 100;
    // The first three entries belong to gender 200 and the next three to 201: job 102 with gender
    // 201 gives 2 + 1 * 3 = 5, the last entry. A job or gender that leads outside the list gives
    // null.
    if (item.size() == 6) i = job - 100 + (gender - 200) * 3;
    if (i < 0 || i >= int(item.size())) return nullptr;
    return item[size_t(i)];
}

Json rewardItem(const Json& reward, int job, int gender) {
    if (!reward.is_object()) return nullptr;
    for (const char* key : {"name", "item", "good"})
        if (reward.contains(key) && !reward[key].is_null()) return byJob(reward[key], job, gender);
    return nullptr;
}

Json shownRewards(const Json& awards, bool filterGender, int gender) {
    Json out = Json::array();
    if (!awards.is_array()) return out;
    for (const auto& a : awards) {
        if (!a.is_object()) continue;
        // A `gender` that is no number does not filter, so such a reward is shown to both.
        if (filterGender && a.contains("gender") && a["gender"].is_number() && platform::checkedInt<int>(a["gender"].get<double>()) != gender) continue;
        out.push_back(a);
    }
    return out;
}

int roleJob() {
    const int64_t j = kit::ownAttr(Const::net_job);
    // Any value outside 100..102 becomes 100, which keeps the index in byJob() within its list.
    return j >= 100 && j <= 102 ? int(j) : 100;
}

int roleGender() {
    const int64_t g = kit::ownAttr(Const::net_gender);
    return g == Const::SEX_FEMALE ? Const::SEX_FEMALE : Const::SEX_MALE;
}

// The returned pointers do not own the cells: filling the same list again removes those cells
// first, so use the pointers before that. Awards that are no list still clear the view.
std::vector<Com_item*> fillRewards(engine::ui::ListView* list, const Json& awards, RewardOptions options) {
    std::vector<Com_item*> cells;
    if (!list) return cells;
    list->removeAllItems();
    const int job = roleJob(), gender = roleGender();
    for (const auto& a : shownRewards(awards, options.filterGender, gender)) {
        const Json item = rewardItem(a, job, gender);
        // A reward whose item did not resolve, for example null from byJob(), gets no cell, so
        // there may be fewer cells than rewards.
        if (!item.is_string() && !item.is_number()) continue;
        auto cell = Com_itemById::create(item);
        if (!cell) continue;
        // Without `num` the cell keeps the count it was created with.
        if (a.contains("num")) cell->setNum(a["num"]);
        if (a.contains("prob") && !a["prob"].is_null()) {
            auto badge = engine::ui::ImageView::create("incrementalpic/img_youjilv.png");
            badge->setName("img_youjilv");
            badge->setScale(0.7f);
            badge->setPosition({34, 40});
            cell->addChild(badge, 5);
        }
        list->pushBackCustomItem(cell);
        cells.push_back(cell.get());
    }
    list->refreshView();
    return cells;
}

std::vector<Com_item*> cellsOf(engine::ui::ListView* list) {
    std::vector<Com_item*> cells;
    if (!list) return cells;
    for (const auto& w : list->getItems())
        if (auto* c = dynamic_cast<Com_item*>(w.get())) cells.push_back(c);
    return cells;
}

void drawButton(engine::ui::Button* b, const ButtonDraw& d) {
    if (!b) return;
    services::RedDots* dots = screen::ctx().redDots();
    engine::NodeRef ref(b);
    // Old glows go before the new one is shown, since removing them later would take the new one
    // away as well. Without this step a redraw could leave a glow that no longer applies.
    if (dots) dots->removeBinEffectFrom(ref);
    MyUtil::removeBinEffectFrom(b);
    b->setTitleText(d.title);
    b->setEnabled(d.look != Look::Disabled);
    // A tap pause still running keeps the button untouchable until it ends; a drawing that
    // disables the button ends the pause, which would otherwise enable it again.
    const bool paused = b->getActionByTag(MyUtil::kTagDelayEnabled) != nullptr;
    if (paused && d.look == Look::Disabled) b->stopActionByTag(MyUtil::kTagDelayEnabled);
    // Dimmed differs from Disabled here: a dimmed button is drawn without brightness but still
    // takes taps, so its action can for instance explain why nothing can be claimed.
    b->setTouchEnabled(d.look != Look::Disabled && !paused);
    b->setBright(d.look == Look::Bright);
    if (!d.glow.empty() && dots) dots->showBinEffect(ref, d.glow, {});
    // Copied because the listener outlives `d`, which is often a temporary of the caller.
    auto tap = d.onTap;
    const double lock = d.lock;
    b->addClickEventListener([tap, lock](engine::ui::Widget* w) {
        if (!tap) return;
        // The pause begins before the action runs, so a redraw made by the action already finds it
        // and keeps the button untouchable. A button without an action returns earlier and never
        // starts a pause.
        if (lock > 0) MyUtil::delayEnabled(w, lock, true);
        tap(w);
    });
}

bool send(const std::string& script, const Json& request) { return kit::sendScript(script, request); }

bool sendAction(const std::string& script, const std::string& actionid, Json fields) {
    Json request{{"actionid", actionid}};
    if (fields.is_object())
        for (auto& [k, v] : fields.items()) request[k] = std::move(v);
    return send(script, request);
}

void openScreen(const std::string& name) {
    if (LayerManager* lm = LayerManager::current()) lm->open(name);
}

bool expectFlight(bool claimable, int freeCells) {
    if (!claimable) return false;
    // Without a bag test the network client is not needed. Otherwise a missing client counts as no
    // room, and with 3 cells asked for and 2 left the answer is false.
    if (freeCells <= 0) return true;
    auto net = screen::ctx().net();
    return net && net->items().getLeftBagNum() >= freeCells;
}

void fly(const std::vector<Com_item*>& cells) {
    // An empty list of cells starts no flight.
    if (!cells.empty()) MyUtil::flyItemsToBag(cells);
}

void notice(const std::string& text) { kit::notice(text); }

}  // namespace activity
