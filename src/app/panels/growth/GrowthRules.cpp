/*
 * Holds stateless functions over fixed tables: skill texts searched by id, key-item icons, and
 * title kinds built on first use and indexed from 1. Reply fields are read through num and flag,
 * which turn an absent or mistyped field into 0 or false before the texts and button states are
 * built from them. Places on the key wheel come from the main screen's wheel helpers, so both
 * wheels share one geometry. The vector ownedMarks returns has the form ownedFirst takes, and the
 * indices that come back count from 1. No function depends on an earlier call.
 */
#include "app/panels/growth/GrowthRules.h"

#include <algorithm>
#include <cmath>

#include "app/panels/main/SkillWheelGestures.h"
#include "app/ui/ItemSource.h"
#include "platform/Checked.h"

namespace growth {

using platform::Json;

namespace {

constexpr const char* kMore = "增加";
constexpr const char* kHurt = "%的伤害，额外造成";
constexpr const char* kPoints = "点伤害";
constexpr const char* kBurst = "秒内额外造成";
constexpr const char* kBurstEnd = "的伤害(效果CD时间:60秒)";
constexpr const char* kDefence = "%的物理防御和魔法防御";

// The divisor scales splus to the unit printed after it: 100 for the percent rows, 1 where the
// number is shown as sent. In row 101, splus 12000 and sadd 50 put 120 and 50 between the pieces.
// Row order is free, but an id must appear once, since the lookup stops at the first match.
constexpr SkillText kSkillTexts[] = {
    {101, 100, kMore, kHurt, kPoints},
    {102, 100, kMore, kHurt, kPoints},
    {103, 100, kMore, kHurt, kPoints},
    {104, 1, "", kBurst, kBurstEnd},
    {105, 100, kMore, kHurt, kPoints},
    {106, 100, kMore, kHurt, kPoints},
    {201, 100, kMore, kHurt, kPoints},
    {202, 1, "10秒内增加物理防御", ",魔法防御", "(效果CD时间:60秒)"},
    {203, 100, kMore, kHurt, kPoints},
    {204, 100, kMore, kHurt, kPoints},
    {205, 100, "减少", "%的伤害", ""},
    {206, 100, kMore, kHurt, kPoints},
    {207, 100, kMore, kHurt, kPoints},
    {301, 100, kMore, kHurt, kPoints},
    {302, 1, "", kBurst, kBurstEnd},
    {303, 100, "降低目标", kDefence, ""},
    {304, 100, "增加自身", kDefence, ""},
    {305, 1, "每秒增加", "点生命,持续", "秒"},
    {306, 1, "", "召唤", "级宠物帮助战斗"},
    {307, 100, kMore, kHurt, kPoints},
};

constexpr int kRebirthFrom = 80;

constexpr std::pair<int, int> kKeyItemIcons[] = {
    {10001, 100294}, {10002, 100663}, {10003, 100617}, {10004, 100192}, {10005, 100872}};

// An empty value stays empty, so a left-out number leaves no empty font tag in the markup.
std::string green(const std::string& value) {
    return value.empty() ? value : "<font color='#00ff00'>" + value + "</font>";
}

// A flag of the server's data: present and neither false nor null.
bool flag(const Json& record, const char* key) {
    // The record is const, so the lookup below cannot add a missing key; the type and the key have
    // to be tested first. A number 0 or an empty string still counts as set.
    if (!record.is_object() || !record.contains(key)) return false;
    const Json& v = record[key];
    return !v.is_null() && !(v.is_boolean() && !v.get<bool>());
}

// Numbers are compared by value, so an integer 3 equals a floating 3.0. A number never equals its
// text form.
bool sameValue(const Json& a, const Json& b) {
    if (a.is_number() && b.is_number()) return a.get<double>() == b.get<double>();
    return a == b;
}

constexpr const char* kForever = "永久属性，达到目标即可享受增益";
constexpr const char* kAttack = "攻击属性：";

}  // namespace

// The pointer leads into the constant table and stays valid for the whole run.
const SkillText* skillText(int skillId) {
    for (const SkillText& t : kSkillTexts)
        if (t.id == skillId) return &t;
    return nullptr;
}

// Integer division groups the ids by hundreds: job 101 gives 101 - 99 = 2 and keeps 201 to 299.
// The test above 100 keeps out id 100 itself, which would otherwise fall to job 100. The stable
// sort leaves entries with equal ids in the order they came.
std::vector<SkillDesp> jobSkills(const std::vector<SkillDesp>& known, int job) {
    std::vector<SkillDesp> out;
    for (const SkillDesp& d : known)
        if (d.skill_id > 100 && d.skill_id / 100 == job - 99) out.push_back(d);
    std::stable_sort(out.begin(), out.end(), [](const SkillDesp& a, const SkillDesp& b) { return a.skill_id < b.skill_id; });
    return out;
}

// An infinite or NaN number also becomes 0, so the divisions and comparisons built on it stay
// finite.
double num(const Json& record, const char* key) {
    if (!record.is_object() || !record.contains(key) || !record[key].is_number()) return 0;
    const double v = record[key].get<double>();
    return std::isfinite(v) ? v : 0;
}

// The fixed pieces stay even when a value is left out: for skill 205, splus 2000 and sadd 0 give
// "减少", a green 20 and "%的伤害". Without a row the divisor is 1, and a space separates the values
// only if both are there.
std::string levelDescription(const Json& level) {
    const SkillText* row = skillText(platform::checkedInt<int>(num(level, "sd_id")));
    const double splus = num(level, "splus"), sadd = num(level, "sadd");
    const double divisor = row ? row->divisor : 1;
    const std::string first = splus == 0 ? std::string() : kit::numberText(splus / divisor);
    const std::string second = sadd == 0 ? std::string() : kit::numberText(sadd);
    if (!row) return green(first) + (first.empty() || second.empty() ? "" : " ") + green(second);
    return row->piece1 + green(first) + row->piece2 + green(second) + row->piece3;
}

std::string cooldownText(double ms) { return "技能CD: " + kit::numberText(ms / 1000) + "秒"; }

// The bound itself is still a role level: 80 shows as 80级, while 90 gives (90 - 80) / 10 = 1转. The
// division is in doubles, so 85 passes 0.5 on instead of rounding to a whole rebirth.
std::string requiredLevelText(double need) {
    if (need <= kRebirthFrom) return kit::numberText(need) + "级";
    return kit::numberText((need - kRebirthFrom) / 10) + "转";
}

// The negated test also catches a NaN need. Experience beyond the need is held at 1 and a negative
// amount at 0.
double upgradeFraction(double exp, double need) {
    if (!(need > 0)) return 1;
    return std::clamp(exp / need, 0.0, 1.0);
}

// A need of 0 fills the bar in upgradeFraction but gives false here, so a top level has a full bar
// without a glow.
bool upgradeReady(double exp, double need) { return need > 0 && exp >= need; }

std::optional<int> keyItemIcon(int typeId) {
    for (const auto& [id, icon] : kKeyItemIcons)
        if (id == typeId) return icon;
    return std::nullopt;
}

std::string keyPicture(const Json& entry) {
    if (!entry.is_number()) return {};
    const double v = entry.get<double>();
    // Written as a negation so that NaN is turned away together with 0 and negative entries.
    if (!(v > 0)) return {};
    if (v < 1000) return "skill/skill" + std::to_string(int(v)) + ".png";
    // The upper limit keeps the value within int before the cast below, as converting an
    // out-of-range double is undefined. Entry 10001 then finds icon 100294.
    if (v <= 10000 || v > 2e9) return {};
    const std::optional<int> icon = keyItemIcon(int(v));
    return icon ? "picicon/" + std::to_string(*icon) + ".png" : std::string();
}

std::optional<std::array<engine::Vec2, kKeys>> wheelPlaces(const engine::ui::Widget* box, const engine::ui::Widget* key) {
    return wheel::ringOf(box, key);
}

// Both axes must pass the distance, and strictly: from (200, 200) a release at (140, 140) turns
// on, since 190 < 200, while (150, 150) does nothing. A swipe past the last or first page ends in
// its own branch with none.
std::optional<int> swipePage(engine::Vec2 b, engine::Vec2 e, int page) {
    if (e.x + kSwipe < b.x && e.y + kSwipe < b.y) return page < kPages ? std::optional<int>(page + 1) : std::nullopt;
    if (e.x - kSwipe > b.x && e.y - kSwipe > b.y) return page > 1 ? std::optional<int>(page - 1) : std::nullopt;
    return std::nullopt;
}

// The main screen's wheel stands its slots on the same places page by page.
int keyPlace(int key, int page) { return wheel::ringPosition(key, page); }

// The path starts from the key's place on the page being left, so the page must be passed as it
// was before the turn.
std::vector<int> turnPlaces(int key, int page, bool next) { return wheel::turnPath(keyPlace(key, page), next); }

bool keyItemAllowed(int typeId, int subType) {
    return subType == 4 || subType == 5 || typeId == 10001 || typeId == 10005;
}

// The table is built once, on the first call, and lives until the program ends, so references and
// pointers into it stay valid. sIndex restarts at 1 in each kind, whereas sCode is unique across
// all three: the tenth title of the first kind has code 19. Only code 18 carries a second bonus;
// the others hold null there.
const std::vector<TitleKind>& titleKinds() {
    static const std::vector<TitleKind> kinds = {
        {"稀有称号",
         {
             {1, 1, "天下第一", "战力达到本职业第一名", "对怪物伤害加成：", "20%", nullptr, nullptr, "当有玩家战力超过时即消失"},
             {2, 2, "武林盟主", "参加武林争霸活动并获得第一名", "死亡装备掉落爆率降低：", "10%", nullptr, nullptr,
              "次日武林争霸活动开启时即消失"},
             {3, 3, "王城城主", "参加王城战并取胜的行会会长", "对玩家伤害加成：", "10%", nullptr, nullptr,
              "当王城被新的行会占领时即消失"},
             {4, 4, "至尊王者", "当前等级榜第一名", "怪物装备爆率增加：", "10%", nullptr, nullptr, "当等级被其他玩家超越时即消失"},
             {5, 5, "唯我独尊", "参加唯我独尊活动并获得奖励", "伤害减免：", "3%", nullptr, nullptr, "次日唯我独尊活动开启时即消失"},
             {6, 6, "富甲天下", "个人金币达到10亿", "魔法防御：", "20-36", nullptr, nullptr, kForever},
             {7, 7, "大善人", "行会捐献达到10000点", "物理防御：", "30-65", nullptr, nullptr, kForever},
             {8, 8, "壕气冲天", "累计充值达到10000元", "幸运：", "+1", nullptr, nullptr, kForever},
             {9, 18, "驱虫大师", "活动中击杀公共地图虫后达15只", "暴击几率：", "1%", "暴击伤害加成：", "1%", kForever},
             {10, 19, "上元小灯神", "元宵节活动中通过元宵花灯兑换", kAttack, "5-10", nullptr, nullptr, kForever},
         }},
        {"历练称号",
         {
             {1, 9, "出类拔萃", "等级达到75级,阅历达到2级", kAttack, "5-10", nullptr, nullptr, kForever},
             {2, 10, "深藏不露", "等级达到1转,阅历达到5级", kAttack, "5-10", nullptr, nullptr, kForever},
             {3, 11, "叱咤风云", "等级达到3转,阅历达到10级", kAttack, "10-30", nullptr, nullptr, kForever},
             {4, 12, "登峰造极", "等级达到5转,阅历达到15级", kAttack, "20-50", nullptr, nullptr, kForever},
             {5, 13, "盖世无双", "等级达到7转,阅历达到20级", kAttack, "40-100", nullptr, nullptr, kForever},
             {6, 14, "独步天下", "等级达到9转,阅历达到25级", kAttack, "40-150", nullptr, nullptr, kForever},
         }},
        {"成长称号",
         {
             {1, 15, "屠沙战神", "新手称号", kAttack, "5-10", nullptr, nullptr, kForever},
             {2, 16, "战神带切割", "激活战神", kAttack, "10-20", nullptr, nullptr, kForever},
             {3, 17, "BOSS爆特戒", "等级达到2转", kAttack, "15-30", nullptr, nullptr, kForever},
         }},
    };
    return kinds;
}

// The lower bound matters for 0, which would pass the size test and then index before the first
// kind.
const TitleKind* titleKind(int kind) {
    const auto& kinds = titleKinds();
    return kind >= 1 && size_t(kind) <= kinds.size() ? &kinds[size_t(kind - 1)] : nullptr;
}

std::string titleImage(int code, int job) {
    if (code != 1) return "title/img_ch" + std::to_string(code) + ".png";
    const char* suffix = job == 101 ? "fs" : job == 102 ? "ws" : "zs";
    return std::string("title/img_ch1_") + suffix + ".png";
}

// The result has exactly `count` marks whatever the reply's length: a shorter array leaves the
// rest false, a longer one is cut. Element k belongs to the title at row k + 1.
std::vector<bool> ownedMarks(const Json& result, size_t count) {
    std::vector<bool> out(count, false);
    if (!result.is_array()) return out;
    for (size_t k = 0; k < count && k < result.size(); ++k) {
        const Json& v = result[k];
        out[k] = !v.is_null() && !(v.is_boolean() && !v.get<bool>());
    }
    return out;
}

// The first pass takes the owned titles and the second the others, so each index comes out once:
// marks false, true, false give 2, 1, 3.
std::vector<int> ownedFirst(const std::vector<bool>& owned) {
    std::vector<int> out;
    for (int pass = 0; pass < 2; ++pass)
        for (size_t k = 0; k < owned.size(); ++k)
            if (owned[k] == (pass == 0)) out.push_back(int(k) + 1);
    return out;
}

// Ownership is checked first, so the codes are compared only for a title the role has. That check
// also establishes that the reply is an object before its fields are read.
TitleButtons titleButtons(const Json& reply) {
    if (!flag(reply, "alreadyHas")) return TitleButtons::BothDim;
    const Json scode = reply.value("scode", Json()), used = reply.value("used", Json());
    return sameValue(scode, used) ? TitleButtons::CanHide : TitleButtons::CanShow;
}

}  // namespace growth
