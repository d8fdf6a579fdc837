/*
 * Decides which game functions are open to the player and announces newly opened functions and
 * skills one after another. Pushes from the bus reach handlePush, which updates funcData_ or
 * levelData_ or adds shows to queue_. checkShowFunOpen takes one entry at a time off the queue
 * and, after a delay, openShow opens its splash panel; once the queue is empty and no guide is
 * running it raises the next-guide event. isOpen and whyCannotOpen answer from the same tables.
 * pendingTimer_ marks the gap between leaving the queue and opening.
 */
#include "app/manager/FunManager.h"

#include "app/manager/SoundManager.h"
#include "app/services/GameWorld.h"
#include "app/services/Guides.h"
#include "app/services/Notices.h"
#include "app/manager/LiveInstance.h"

#include "app/manager/LayerManager.h"
#include "app/net/Notify.h"
#include "engine/Director.h"
#include "platform/Log.h"

#include <cmath>
#include <limits>

namespace {

constexpr const char* kFunOpen = "Panel_fun_open";
constexpr const char* kSkillOpen = "Panel_skill_open";
constexpr const char* kFlyItem = "Panel_fly_item";
// A required level above this base encodes a rebirth requirement: the part over the base is the
// rebirth count, and kRebirthLevel becomes the plain level needed.
constexpr int kRebirthBase = 10000;
constexpr int kRebirthLevel = 80;

// Function rows: key, name, flyTo, icon, mGuide.
struct FuncRowDef {
    const char* key;
    const char* name;
    const char* flyTo;
    const char* icon;
    const char* mGuide;
};
// The key is what isOpen and the "openData" push look up. A key not listed here can still arrive
// by push, but then has no flyTo, icon or mGuide.
constexpr FuncRowDef kFuncRows[] = {
    {"Panel_skill", "技能系统", "", "", ""},
    {"Panel_wing", "翅膀功能", "btn_wing", "", ""},
    {"Panel_qianghua", "强化功能", "btn_qh", "icon-qianghua01.png", "qianghua"},
    {"Panel_blood", "血石系统", "btn_duanzao", "icon-xueshi01.png", "xueshi"},
    {"Panel_hero", "战神系统", "btn_huwei", "", ""},
    {"Panel_boss", "Boss系统", "btn_boss", "", ""},
    {"Panel_dun", "护盾系统", "btn_duanzao", "icon-shengdun01.png", "shengdun"},
    {"Panel_zhizun", "至尊特权", "btn_zzun", "", ""},
    {"Panel_jifenshop", "积分商城", "btn_jfshop", "", ""},
    {"Panel_huti", "护体系统", "btn_huti", "", ""},
    {"Panel_reborn", "转生系统", "btn_role", "icon-zhuans01.png", ""},
    {"Panel_richang", "日常阅历", "", "", ""},
    {"Panel_tumo", "屠魔记", "", "", ""},
    {"Panel_group", "组队系统", "", "", ""},
    {"Panel_lottery", "寻宝功能", "", "", ""},
    {"Panel_guild", "公会系统", "", "", ""},
    {"Panel_expbottle", "经验葫芦", "", "", ""},
    {"Tab_jinsheng", "装备晋升", "", "", ""},
    {"Panel_tujian", "装备图鉴", "", "", ""},
    {"Panel_activity", "每日活动", "", "", ""},
    {"Panel_hecheng", "装备合成", "", "", ""},
    {"Panel_rank", "排行榜", "", "", ""},
    {"Panel_tumo_lt", "炼体功能", "", "", ""},
    {"Panel_xiangqian", "镶嵌功能", "", "", ""},
    {"Panel_tejie", "特戒系统", "", "", ""},
    {"Tab_shenzhuang", "神装合成", "", "", ""},
    {"Panel_kaiqu", "开区活动", "", "", ""},
    {"Panel_fuli_lixian", "离线经验", "", "", ""},
    {"Panel_fuli_huoyue", "七日活跃", "", "", ""},
    {"Panel_fuli_caishen", "财神驾到", "", "", ""},
    {"Panel_fuli_guildgift", "公会礼包", "", "", ""},
    {"Panel_fuli_fifteen", "十五日登录", "", "", ""},
    {"Panel_fuli_boss", "全民BOSS", "", "", ""},
    {"Panel_fuli_shacheng", "首次拿沙", "", "", ""},
    {"Panel_fuli_qiandao", "每日签到", "", "", ""},
    {"Panel_fuli_shouji", "收集物资", "", "", ""},
    {"Panel_fuli_online", "在线奖励", "", "", ""},
    {"Panel_wing_shenyou", "翅膀神佑", "", "", ""},
};

// Skill rows: job, skill id, slot under "mini_skill".
struct SkillRowDef {
    int job;
    int skill;
    // Becomes the second element of the show's flyTo path, after "mini_skill".
    const char* slot;
};
constexpr SkillRowDef kSkillRows[] = {
    {100, 101, "image_ptgj"}, {100, 102, "image_ptgj"}, {100, 103, "image1"},     {100, 104, "image2"},
    {100, 105, "image3"},     {100, 106, "image4"},     {101, 201, "image1"},     {101, 202, "image_ptgj"},
    {101, 203, "image2"},     {101, 204, "image_ptgj"}, {101, 205, "image3"},     {101, 206, "image4"},
    {101, 207, "image_ptgj"}, {102, 301, "image1"},     {102, 302, "image_ptgj"}, {102, 303, "image2"},
    {102, 304, "image_ptgj"}, {102, 305, "image3"},     {102, 306, "image4"},     {102, 307, "image_ptgj"},
};

// An integer field: a whole number (or a boolean, or a text of digits); nothing otherwise.
std::optional<int> intField(const platform::Json& obj, const char* key) {
    if (!obj.is_object() || !obj.contains(key)) return std::nullopt;
    const platform::Json& v = obj[key];
    if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
    if (v.is_number_integer()) {
        const auto n = v.get<int64_t>();
        // Checked on the 64-bit value, since narrowing first would turn a value that is too large
        // into a wrong small one.
        if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) return std::nullopt;
        return int(n);
    }
    if (v.is_number_float()) {
        const double d = v.get<double>();
        // 3.0 gives 3, while 3.5, infinity and NaN give nothing. The range test comes before the
        // cast because converting an out-of-range double to int is undefined.
        if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > std::numeric_limits<int>::max())
            return std::nullopt;
        return int(d);
    }
    if (v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        // Nine digits at most, so the largest text, 999999999, fits an int and std::stoi cannot
        // throw. Signs and spaces are refused by the loop below, so "-5" gives nothing.
        if (s.empty() || s.size() > 9) return std::nullopt;
        for (char c : s)
            if (c < '0' || c > '9') return std::nullopt;
        return std::stoi(s);
    }
    return std::nullopt;
}

// A missing key, a value that is not text and an object of the wrong kind all give an empty
// string, so callers need no checks of their own.
std::string textField(const platform::Json& obj, const char* key) {
    if (!obj.is_object() || !obj.contains(key) || !obj[key].is_string()) return {};
    return obj[key].get<std::string>();
}

}  // namespace

FunManager::FunManager(EventBus* bus, LayerManager* panels, SoundManager* sound)
    : bus_(bus), panels_(panels), sound_(sound), funcData_(startFuncData()) {
    LiveInstances<FunManager>::add(this);
    init();
}

FunManager::~FunManager() {
    dispose();
    LiveInstances<FunManager>::remove(this);
}

FunManager* FunManager::current() { return LiveInstances<FunManager>::current(); }

// Each entry starts closed with needed level 0, so a listed function stays shut until an
// "openData" push opens it.
std::map<std::string, FuncEntry> FunManager::startFuncData() {
    std::map<std::string, FuncEntry> out;
    for (const FuncRowDef& r : kFuncRows) out[r.key] = FuncEntry{r.name, 0, 0, r.flyTo, r.icon, r.mGuide};
    return out;
}

const std::map<int, std::map<int, SkillOpenEntry>>& FunManager::skillData() {
    static const auto table = [] {
        std::map<int, std::map<int, SkillOpenEntry>> t;
        // Job 100 with skill 103 gives slot "image1" and icon "skill103".
        for (const SkillRowDef& r : kSkillRows) t[r.job][r.skill] = SkillOpenEntry{r.slot, "skill" + std::to_string(r.skill)};
        return t;
    }();
    return table;
}

// Clears earlier registrations first, so it can be called again. Either the panel manager or the
// bus may be null; that half of the setup is then left out.
void FunManager::init() {
    dispose();
    if (panels_) panels_->registerPanelFunc(kCheckShowFunc, [this](const platform::Json&) { checkShowFunOpen(); });
    if (!bus_) return;
    listeners_ = std::make_unique<ListenerGroup>(*bus_);
    listeners_->addEventListener(Notify::EVENT_PUSH_PANEL_DATA, [this](Event& e) {
        if (textField(e.data, "type") != kPushType) return;
        handlePush(e.data.contains("data") ? e.data["data"] : platform::Json());
    });
}

// The panel function, the listener and the timer all capture this, so each must be gone before the
// object is. The queue and the tables are kept.
void FunManager::dispose() {
    if (panels_) panels_->unregisterPanelFunc(kCheckShowFunc);
    listeners_.reset();
    if (pendingTimer_) engine::director().scheduler().cancel(pendingTimer_);
    pendingTimer_ = 0;
}

// A stored 10002 comes out as level 80 and rebirth 2, a stored 45 as level 45 and rebirth 0. A
// name in funcData_ wins over the same name in levelData_, and an unknown name needs 0. The
// player's own levels stay unset while there is no main role or it has no levels to give.
FunManager::NeedLv FunManager::getNeedLv(const std::string& pName) {
    int n = 0;
    if (auto f = funcData_.find(pName); f != funcData_.end())
        n = f->second.needLv;
    else if (auto l = levelData_.find(pName); l != levelData_.end())
        n = l->second.needLv;
    NeedLv out;
    if (n > kRebirthBase) {
        out.needLv = kRebirthLevel;
        out.needZsLv = n % kRebirthBase;
    } else {
        out.needLv = n;
        out.needZsLv = 0;
    }
    if (services::MainRole* role = services::mainRole()) {
        if (auto levels = role->avatarLevels()) {
            out.myLv = levels->first;
            out.myZsLv = levels->second;
        }
    }
    return out;
}

bool FunManager::isLevelOk(const std::string& pName) {
    const NeedLv n = getNeedLv(pName);
    // Counts as reached when a level is unknown, so a missing main role does not block anything
    // here. These tests ask whether a value is present, not whether it is zero.
    if (!n.needLv || !n.needZsLv || !n.myLv || !n.myZsLv) return true;
    return *n.myLv >= *n.needLv && *n.myZsLv >= *n.needZsLv;
}

// A function in funcData_ is judged by its pushed open flag alone, whatever the player's level;
// other names are judged by level, so a name in neither table is open. With noAlert the refusal is
// silent, otherwise the reason is shown, or logged when there is no notice service, and the click
// sound plays.
bool FunManager::isOpen(const std::string& pName, bool noAlert) {
    auto f = funcData_.find(pName);
    const bool open = f != funcData_.end() ? f->second.isOpen > 0 : isLevelOk(pName);
    if (open) return true;
    if (!noAlert) {
        const std::string why = whyCannotOpen(pName);
        if (services::Notices* n = services::notices())
            n->notice(why);
        else
            platform::log("FunManager: {} refused: {}", pName, why);
        if (sound_) sound_->playClickSound();
    }
    return false;
}

std::string FunManager::whyCannotOpen(const std::string& pName) {
    std::string name;
    if (auto f = funcData_.find(pName); f != funcData_.end())
        name = f->second.name;
    else if (auto l = levelData_.find(pName); l != levelData_.end())
        name = l->second.name;
    const NeedLv n = getNeedLv(pName);
    const std::string tail = "<font color='#39a3eb'>【" + name + "】</font>";
    // Rebirth is checked before level, so a player short of both is told about the rebirth. With 2
    // needed and 0 reached, the text names 2. When neither is short, as for a function closed by
    // its flag, the general "not open yet" text is returned.
    if (n.myZsLv && n.needZsLv && *n.myZsLv < *n.needZsLv)
        return "达到<font color='#FFC61A'>" + std::to_string(*n.needZsLv) + "</font>转后开启" + tail;
    if (n.myLv && n.needLv && *n.myLv < *n.needLv)
        return "达到<font color='#FFC61A'>" + std::to_string(*n.needLv) + "</font>级后开启" + tail;
    return "功能暂未开启";
}

// Counts the flying item too, unlike isFunOpening: the next splash waits for the flight to finish,
// but the flight alone does not make isFunOpening true.
bool FunManager::overlayOpen() {
    return panels_ && (panels_->isPanelOpened(kFunOpen) || panels_->isPanelOpened(kSkillOpen) ||
                       panels_->isPanelOpened(kFlyItem));
}

bool FunManager::isFunOpening() {
    // The pending show counts: between taking an entry off the queue and its splash opening no
    // second splash and no guide may start.
    if (!queue_.empty() || pendingTimer_) return true;
    return panels_ && (panels_->isPanelOpened(kFunOpen) || panels_->isPanelOpened(kSkillOpen));
}

void FunManager::handlePush(const platform::Json& d) {
    if (!d.is_object()) {
        platform::log("FunManager: push dropped: not an object");
        return;
    }
    const std::string cmd = textField(d, "cmd");
    // A push without "data" becomes null, which the setters below drop without a log line. An
    // unknown cmd is ignored.
    const platform::Json data = d.contains("data") ? d["data"] : platform::Json();
    if (cmd == "openData")
        setOpenData(data);
    else if (cmd == "levelData")
        setLevelData(data);
    else if (cmd == "openSkill")
        setOpenSkill(data);
}

void FunManager::setOpenData(const platform::Json& data) {
    if (data.is_null()) return;
    if (!data.is_object()) {
        platform::log("FunManager: \"openData\" dropped: data is not an object");
        return;
    }
    for (auto it = data.begin(); it != data.end(); ++it) {
        const std::string& key = it.key();
        const platform::Json& v = it.value();
        if (!v.is_object()) {
            platform::log("FunManager: \"openData\" row '{}' dropped: not an object", key);
            continue;
        }
        // Absent or unreadable numbers count as 0, so a row without "op" closes its function and
        // one without "lv" removes its level requirement.
        const int op = intField(v, "op").value_or(0);
        const int lv = intField(v, "lv").value_or(0);
        const bool initRow = intField(v, "init").value_or(0) == 1;
        auto f = funcData_.find(key);
        if (f == funcData_.end()) {
            // A key seen for the first time is just recorded, with no show even if op is 1. A
            // known key keeps its name, as only its flag and level are updated below.
            funcData_[key] = FuncEntry{textField(v, "name"), op, lv, "", "", ""};
            continue;
        }
        FuncEntry& row = f->second;
        // Must be worked out before the flag is overwritten. Going from 0 to 1 announces the
        // function; a repeated 1 does not, and neither does a row with init 1, which only sets the
        // state.
        const bool opensNow = row.isOpen == 0 && op == 1 && !initRow;
        row.isOpen = op;
        row.needLv = lv;
        if (!opensNow) continue;
        if (row.shows())
            queue_.push_back({{"key", key}, {"name", row.name}, {"flyTo", row.flyTo}, {"icon", row.icon},
                              {"mGuide", row.mGuide}});
        else if (!row.mGuide.empty()) {
            if (services::Guides* g = services::guides())
                g->addGuide(row.mGuide, platform::Json::object());
            else
                platform::log("FunManager: no guides to start '{}'", row.mGuide);
        }
    }
    // Called once after all rows, and even when none was queued, so an idle push can still lead to
    // the next-guide event.
    checkShowFunOpen();
}

// Rows are merged by key: one that arrives replaces its old entry whole, and those not mentioned
// stay.
void FunManager::setLevelData(const platform::Json& data) {
    if (!data.is_object()) {
        if (!data.is_null()) platform::log("FunManager: \"levelData\" dropped: data is not an object");
        return;
    }
    for (auto it = data.begin(); it != data.end(); ++it) {
        if (!it.value().is_object()) {
            platform::log("FunManager: \"levelData\" row '{}' dropped: not an object", it.key());
            continue;
        }
        levelData_[it.key()] = LevelRow{intField(it.value(), "needLv").value_or(0), textField(it.value(), "name")};
    }
}

// A job or skill that is missing, unreadable or not in skillData is dropped without a log line.
// The player's own job is not compared here.
void FunManager::setOpenSkill(const platform::Json& data) {
    const auto job = intField(data, "job");
    const auto skill = intField(data, "skill");
    if (!job || !skill) return;
    const auto& table = skillData();
    auto j = table.find(*job);
    if (j == table.end()) return;
    auto s = j->second.find(*skill);
    if (s == j->second.end()) return;
    // The name "skill" is what makes openShow choose the skill splash, so the two must change
    // together.
    queue_.push_back({{"name", "skill"},
                      {"flyTo", platform::Json::array({"mini_skill", s->second.slot})},
                      {"icon", s->second.icon},
                      {"job", *job},
                      {"skill", *skill}});
    checkShowFunOpen();
}

void FunManager::checkShowFunOpen() {
    // One show at a time: while a timer is pending or an overlay is open the queue is left alone,
    // and this has to be called again later, which the registered kCheckShowFunc panel function
    // allows.
    if (pendingTimer_ || overlayOpen()) return;
    if (!queue_.empty()) {
        platform::Json entry = std::move(queue_.front());
        queue_.pop_front();
        // The entry has already left the queue, so until this fires the timer id is the only sign
        // that a show is coming.
        pendingTimer_ = engine::director().scheduler().scheduleOnce(
            [this, entry = std::move(entry)]() mutable {
                // Cleared before openShow, which calls checkShowFunOpen again when the panel fails
                // to open; with the id still set that call would return at once and the queue
                // would stall.
                pendingTimer_ = 0;
                openShow(std::move(entry));
            },
            kShowDelay);
        return;
    }
    // A running guide is not interrupted: the next-guide event is held back while one is active.
    if (services::Guides* g = services::guides(); g && g->isGuiding(std::string())) return;
    if (bus_) bus_->dispatchEvent(Notify::EVENT_NEXT_GUIDE);
}

void FunManager::openShow(platform::Json entry) {
    const char* panel = textField(entry, "name") == "skill" ? kSkillOpen : kFunOpen;
    if (panels_ && panels_->open(panel, PanelEvent(entry))) return;
    // A splash that cannot open shows nothing; the queue goes on, so later shows and the guides
    // are not held up by it.
    platform::log("FunManager: {} did not open; show of '{}' skipped", panel, textField(entry, "icon"));
    // The next entry is put on a new timer and not opened from here, so a row of failing splashes
    // does not nest calls. If the queue is empty, this moves on to the guides.
    checkShowFunOpen();
}
