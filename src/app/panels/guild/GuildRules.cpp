/*
 * Turns guild records, log texts and typed input into sort orders, labels, refusals and markup.
 * Nothing is kept between calls: the sorts work in place and the other functions return their
 * result. A refusal comes back as its notice text, and an empty optional means go ahead. Some
 * functions form chains: the codes from memberActions go to actionCaption, actionTitle and
 * actionPrompt, while sortByTime, recordLine and logLine all rest on splitFields and wholeNumber,
 * so a change to the field format touches all three.
 */
#include "app/panels/guild/GuildRules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fmt/format.h>

#include "app/core/Const.h"
#include "app/core/records/ItemDef.h"
#include "app/ui/KitFields.h"
#include "app/ui/UIRichText.h"
#include "app/util/Text.h"
#include "platform/Checked.h"

namespace guild {

namespace {

// Escapes the text but not the colour, so `colour` must be a literal from the code and not
// received data.
std::string coloured(std::string_view colour, const std::string& text) {
    return fmt::format("<font color='{}'>{}</font>", colour, UIRichText::escape(text));
}

// Accepts digits with an optional leading minus and nothing else: "-", "+5" and " 5" give no
// number.
std::optional<int64_t> wholeNumber(std::string_view text) {
    if (text.empty()) return std::nullopt;
    int64_t v = 0;
    size_t i = text[0] == '-' ? 1 : 0;
    if (i == text.size()) return std::nullopt;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        // Tested before the multiplication so that it can't overflow: the largest value let
        // through, 1,000,000,000,000, grows to at most 10,000,000,000,009, far inside 64 bits.
        if (v > 1'000'000'000'000LL) return std::nullopt;
        v = v * 10 + (text[i] - '0');
    }
    return text[0] == '-' ? -v : v;
}

// Gives empty text when the time can't be converted or the result doesn't fit the 64-byte buffer,
// for which strftime returns 0.
std::string localTime(int64_t secs, const char* fmt) {
    std::time_t t = static_cast<std::time_t>(secs);
    std::tm tm{};
    if (!localtime_r(&t, &tm)) return {};
    char buf[64];
    const size_t n = std::strftime(buf, sizeof buf, fmt, &tm);
    return std::string(buf, n);
}

// Numeric text counts as missing here, unlike in replyLevel.
std::optional<int> intField(const platform::Json& o, const char* key) {
    if (!o.is_object() || !o.contains(key)) return std::nullopt;
    const platform::Json& v = o[key];
    if (v.is_number()) return platform::checkedInt<int>(v.get<double>());
    return std::nullopt;
}

}  // namespace

// ---- window and browser ----

void sortGuilds(std::vector<NetGuild>& list) {
    // Strict comparisons give the sort the ordering it requires, and guilds equal in all three
    // keys keep their incoming order.
    std::stable_sort(list.begin(), list.end(), [](const NetGuild& a, const NetGuild& b) {
        if (a.mLevelGuild != b.mLevelGuild) return a.mLevelGuild > b.mLevelGuild;
        if (a.mMemberNumber != b.mMemberNumber) return a.mMemberNumber > b.mMemberNumber;
        return a.mName > b.mName;
    });
}

ActionText actionText(const NetGuild& g, int ownTitle, std::string_view ownGuild) {
    // A guild without a leader counts as dissolved, so this comes before the player's own
    // membership; applyAction tests in the same order.
    if (g.mLeader.empty()) return {"无法申请", 0xFF0000};
    if (ownTitle < Const::GUILD_MEMBER)
        return g.entering == 1 ? ActionText{"撤销申请", 0xFF0000} : ActionText{"申请加入", 0x36FF00};
    if (ownGuild == g.mName) return {"已经加入", 0x0000FF};
    return {"无法申请", 0xFF0000};
}

Apply applyAction(const NetGuild& g, int ownTitle) {
    if (g.mLeader.empty()) return Apply::Dissolved;
    if (ownTitle >= Const::GUILD_MEMBER) return Apply::HaveGuild;
    return g.entering == 0 ? Apply::Join : Apply::Withdraw;
}

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so "公会A" is 3 characters
// though it takes 7 bytes.
size_t utf8Chars(std::string_view text) {
    size_t n = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// Membership is tested first, then the characters, then the length. Seven characters pass and
// eight are refused; an empty name gets the same notice as one that is too long.
std::optional<std::string> createRefusal(std::string_view name, int ownTitle) {
    if (ownTitle >= Const::GUILD_MEMBER) return "退出公会后才能创建";
    if (util::checkInvalidChar(name)) return "名称中包含非法字符";
    const size_t n = utf8Chars(name);
    if (n >= 1 && n <= kMaxGuildNameChars) return std::nullopt;
    return "公会名称不能为空，且要小于8个字！";
}

// ---- members ----

void sortMembers(std::vector<GuildMember>& list) {
    std::stable_sort(list.begin(), list.end(), [](const GuildMember& a, const GuildMember& b) {
        // Any value other than 1 counts as offline. Where the two differ, returning `ao` puts the
        // online member first.
        const bool ao = a.online == 1, bo = b.online == 1;
        if (ao != bo) return ao;
        if (a.title != b.title) return a.title > b.title;
        if (a.entertime != b.entertime) return a.entertime > b.entertime;
        return a.guildpt > b.guildpt;
    });
}

std::string offlineText(int64_t now, int64_t entertime) {
    // A device clock behind the server's gives no negative time.
    const int64_t d = std::max<int64_t>(0, now - entertime);
    const int64_t days = d / 3600 / 24;
    const int64_t hours = d / 3600;
    // Rounds a started minute up, so 1 second gives 1 minute. For 5400 seconds, hours is 1 and
    // minutes is (1800 + 59) / 60 = 30, shown as 1.5 hours. From 24 hours on, whole days alone are
    // shown.
    const int64_t minutes = (d - hours * 3600 + 59) / 60;
    // An entertime of 0 or less is no usable time and goes to the vague text at the end.
    if (entertime > 0 && (days > 0 || hours > 0 || minutes > 0)) {
        if (days > 0) return "离线" + std::to_string(days) + "天";
        if (hours > 0) return fmt::format("离线{:.1f}小时", double(hours) + double(minutes) / 60.0);
        return "离线" + std::to_string(minutes) + "分钟";
    }
    return "离线挺久了";
}

std::string titleText(int title) {
    std::string_view t = Const::GUILD_TITLE(title);
    if (t.empty()) t = Const::GUILD_TITLE(Const::GUILD_MEMBER);
    return std::string(t);
}

std::string_view actionCaption(int action) {
    switch (action) {
        case Look: return "查  看";
        case Chat: return "聊  天";
        case Expel: return "剔出公会";
        case MakeMember: return "设为会员";
        case MakeDeputy: return "设为副会长";
        case MakeLeader: return "设为会长";
        default: return {};
    }
}

// Picks the candidates by the member's title, then drops what the player may not do. The test
// relies on the title constants rising from member through deputy to leader. A deputy looking at a
// plain member keeps Look, Chat and Expel, as MakeDeputy needs the leader. A member title outside
// the three gets no actions.
std::vector<int> memberActions(int ownTitle, int memberTitle, bool self) {
    std::vector<int> all;
    if (memberTitle == Const::GUILD_MEMBER) all = {Look, Chat, Expel, MakeDeputy, MakeLeader};
    else if (memberTitle == Const::GUILD_DEPUTY) all = {Look, Chat, Expel, MakeMember, MakeLeader};
    else if (memberTitle == Const::GUILD_LEADER) all = {Look, Chat};
    std::vector<int> out;
    for (int a : all) {
        const bool free = a == Look || a == Chat;
        const int needed = a == Expel || a == MakeMember ? Const::GUILD_DEPUTY : Const::GUILD_LEADER;
        // Look and Chat are open to everyone; the other actions are also withheld on the player's
        // own row.
        if (!free && (self || ownTitle < needed)) continue;
        out.push_back(a);
    }
    return out;
}

std::optional<int> actionTitle(int action) {
    switch (action) {
        // Expulsion is expressed as a title change too, to GUILD_OUT.
        case Expel: return Const::GUILD_OUT;
        case MakeMember: return Const::GUILD_MEMBER;
        case MakeDeputy: return Const::GUILD_DEPUTY;
        case MakeLeader: return Const::GUILD_LEADER;
        default: return std::nullopt;
    }
}

// MakeMember has no text here, so a demotion to plain member goes out without a confirmation.
std::optional<std::string> actionPrompt(int action, const std::string& name) {
    switch (action) {
        case Expel: return "是否将 " + name + " 剔出公会？";
        case MakeDeputy: return "是否将 " + name + " 设为副会长？";
        case MakeLeader: return "是否将会长职务禅让给 " + name + " ？";
        default: return std::nullopt;
    }
}

// ---- overview and donation ----

std::string fundsText(int gathered, int needed) {
    // A negative figure on either side shows as "0/0". Otherwise the first number is capped: 150
    // gathered of 100 needed reads "100/100".
    if (gathered < 0 || needed < 0) return "0/0";
    return std::to_string(std::min(gathered, needed)) + "/" + std::to_string(needed);
}

DonateLeft donateLeft(int num, int maxNum) {
    // Shows what is left, not what is used: 3 of 10 gives "7/10" and may donate, while 12 of 10
    // gives "0/10" and may not.
    return {std::to_string(std::max(0, platform::subClamped(maxNum, num))) + "/" + std::to_string(maxNum), num < maxNum};
}

// ---- depot ----

int putStep(int level) {
    for (int i = 0; i < 8; ++i)
        if (kPutSteps[i].level == level) return i;
    return 0;
}

// Moves one entry along kPutSteps, so raising 80 gives 10001. Since putStep maps an unlisted level
// to the first step, raising level 0 gives 80.
StepResult stepPutLevel(int level, bool raise, bool leader) {
    if (!leader) return {std::nullopt, "会长才有权限更改存入物品的等级限制！"};
    const int step = putStep(level);
    // The limits are tested on the level itself, before the step is used, so anything at or below
    // 70 can't be lowered and anything from 10006 up can't be raised.
    if (!raise && level <= 70) return {std::nullopt, "已达设置下限！"};
    if (raise && level >= 10006) return {std::nullopt, "已达设置上限！"};
    const int next = std::clamp(step + (raise ? 1 : -1), 0, 7);
    return {kPutSteps[next].level, {}};
}

// Settings above 10000 carry a rebirth count in the remainder: 10003 reads "3转", while 70 reads
// "70级".
std::string destroyHint(int64_t setting) {
    const std::string part =
        setting > 10000 ? std::to_string(setting % 10000) + "转" : std::to_string(setting) + "级";
    return "会长和副会长可摧毁" + part + "及以下装备";
}

bool bagItemFits(const ItemDef* def, bool bound, bool equipment) {
    if (!def || def->mEquipContribute <= 0 || bound) return false;
    return !equipment || def->mNeedParam >= 70;
}

bool depotEntryFits(const ItemDef& def, bool jobOnly, int job, bool affordableOnly, int points) {
    // An item with mJob 0 is bound to no job and passes the job filter for every player.
    if (jobOnly && def.mJob != 0 && def.mJob != job) return false;
    if (affordableOnly && def.mEquipContribute > points) return false;
    return true;
}

// ---- red packets ----

std::optional<std::string> sendRefusal(int sum, int shares) {
    if (sum < 10 || sum > 20000) return "请输入元宝数量";
    if (shares < 1 || shares > 20) return "请输入红包数量";
    // Keeps at least 1 for every share. After the range checks this matters for sums of 10 to 19,
    // such as 10 split into 11.
    if (sum < shares) return "元宝数量不能小于红包个数";
    return std::nullopt;
}

// The whole text must be a number: "12.2" gives 13, "12a" gives 0. The copy is needed because
// strtod wants a terminated string, which a view doesn't promise.
int readCount(std::string_view text) {
    std::string s(text);
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    if (s.empty() || end != s.c_str() + s.size() || !std::isfinite(v)) return 0;
    const double c = std::ceil(v);
    // Clamped before the cast, because converting a double outside the range of int is undefined.
    if (c > 2e9) return 2'000'000'000;
    if (c < -2e9) return -2'000'000'000;
    return static_cast<int>(c);
}

// Hours don't wrap at a day: 3725 seconds reads 01, 02, 05, and 90000 seconds shows 25 hours.
std::string countdownText(int64_t seconds) {
    const int64_t s = std::max<int64_t>(0, seconds);
    return fmt::format("{:02}小时{:02}分钟{:02}秒", s / 3600, s / 60 % 60, s % 60);
}

// Splits the code into thousands and remainder: 100200 gives job 100 and gender 200, so (100 - 99)
// * 100 + (200 - 199) = 101 and "img_hbtx_101.png".
std::string headImage(int jobgender) {
    const int job = jobgender / 1000, gender = jobgender % 1000;
    return "img_hbtx_" + std::to_string((job - 99) * 100 + (gender - 199)) + ".png";
}

// Keeps empty fields: "a##b" gives three. Even empty text gives one field, so callers may take
// front() unchecked.
std::vector<std::string> splitFields(std::string_view text, char sep) {
    std::vector<std::string> out;
    size_t start = 0;
    while (true) {
        const size_t at = text.find(sep, start);
        out.emplace_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) break;
        start = at + 1;
    }
    return out;
}

void sortByTime(std::vector<std::string>& texts) {
    if (texts.size() < 2) return;
    auto key = [](const std::string& t) { return wholeNumber(splitFields(t).front()); };
    std::stable_sort(texts.begin(), texts.end(), [&](const std::string& a, const std::string& b) {
        const auto ka = key(a), kb = key(b);
        if (ka && kb) return *ka > *kb;
        // Puts a numbered text before one without a number. Two texts without a number compare as
        // equal and keep their order.
        return ka.has_value() && !kb.has_value();
    });
}

// The fields are time, player, kind and amount. With another field count, for example when a name
// contains "#", the whole text is shown escaped rather than split wrongly.
std::string recordLine(const std::string& text) {
    const auto f = splitFields(text);
    if (f.size() != 4) return UIRichText::escape(text);
    const auto t = wholeNumber(f[0]);
    const std::string time = t ? localTime(*t, "%Y/%m/%d %H:%M:%S") + " " : "";
    return UIRichText::escape(time) + coloured("#53FFF6", f[1]) + (f[2] == "putGift" ? "发了" : "抢到") +
           coloured("#1AE835", f[3]) + "元宝";
}

// The field count picks the form: 2 is time and message, 3 adds a player, 5 is time, player, kind
// and two values. Other counts show the raw text, and a first field that is no number leaves the
// time out.
std::string logLine(const std::string& text) {
    const auto f = splitFields(text);
    if (f.size() != 2 && f.size() != 3 && f.size() != 5) return UIRichText::escape(text);
    const auto t = wholeNumber(f[0]);
    std::string out = t ? UIRichText::escape(localTime(*t, "%Y年%m月%d日  %H:%M:%S  ")) : "";
    if (f.size() == 2) return out + UIRichText::escape(f[1]);
    out += "玩家 " + coloured("#53FFF6", f[1] + " ");
    if (f.size() == 3) return out + UIRichText::escape(f[2]);
    const std::string& kind = f[2];
    if (kind == "putEquip")
        return out + "存入装备 " + coloured("#FFAF25", f[3]) + " 获得 " + coloured("#1AE835", f[4]) + " 点仓库积分";
    // The stored order is the same as for putEquip, item then points, but the sentence names the
    // points first.
    if (kind == "getEquip")
        return out + "消耗 " + coloured("#1AE835", f[4]) + " 点仓库积分兑换装备 " + coloured("#FFAF25", f[3]);
    if (kind == "donatejinbi")
        return out + "捐献 " + coloured("#1AE835", f[3]) + " 金币，获得 " + coloured("#FFAF25", f[4]) + "公会贡献";
    if (kind == "donatevcoin")
        return out + "捐献 " + coloured("#1AE835", f[3]) + " 元宝，获得 " + coloured("#FFAF25", f[4]) + "公会贡献";
    // An unknown kind still shows the time and the player.
    return out;
}

// ---- skills ----

bool skillAtTop(const platform::Json& skill) {
    // A skill lacking either number is not treated as finished.
    const auto lv = intField(skill, "lv"), maxLv = intField(skill, "maxLv");
    return lv && maxLv && *lv >= *maxLv;
}

bool skillGuildLevelReached(const platform::Json& skill, const NetGuild* g) {
    const auto need = intField(skill, "needglv");
    return g && need && g->mLevelGuild >= *need;
}

// A missing field or guild means no dot, so incomplete data never advertises an upgrade.
bool skillUsable(const platform::Json& skill, const NetGuild* g) {
    const auto need = intField(skill, "needgx");
    return !skillAtTop(skill) && skillGuildLevelReached(skill, g) && g && need && g->mGuildPt >= *need;
}

std::optional<std::string> skillRefusal(const platform::Json& skill, const NetGuild* g) {
    if (skillAtTop(skill)) return "该技能已经满级！";
    if (!skillGuildLevelReached(skill, g)) {
        // The requirement is read again because it may be text, which intField ignores; text is
        // shown as received, and other types leave the number out.
        const platform::Json* need = skill.is_object() && skill.contains("needglv") ? &skill["needglv"] : nullptr;
        std::string n = need && need->is_number() ? std::to_string(kit::intValue(*need))
                        : need && need->is_string() ? need->get<std::string>()
                                                    : std::string();
        return "需求公会" + n + "级";
    }
    const auto need = intField(skill, "needgx");
    // No guild has already been refused by the level check above.
    if (g && need && g->mGuildPt < *need) return "贡献不足" + std::to_string(*need);
    return std::nullopt;
}

// ---- activities ----

int replyLevel(const platform::Json& v) {
    if (v.is_number()) return platform::checkedInt<int>(v.get<double>());
    // The clamp makes the cast to int fit: "12" gives 12, and text that is no whole number falls
    // through to 1.
    if (v.is_string())
        if (auto n = wholeNumber(v.get<std::string>())) return static_cast<int>(std::clamp<int64_t>(*n, -1000000, 1000000));
    return 1;
}

// Level 23 gives the pictures for 3 and 2, level 7 has no tens picture, and a negative level is
// drawn as 0. Just the last two digits are used, so 123 looks like 23.
LevelImages levelImages(int level) {
    const int lv = std::max(0, level);
    LevelImages out{"guild_boss_lv" + std::to_string(lv % 10) + ".png", std::nullopt};
    // The tens digit is drawn for every level from 10 on, not only for the teens.
    if (lv >= 10) out.tens = "guild_boss_lv" + std::to_string(lv / 10 % 10) + ".png";
    return out;
}

}  // namespace guild
