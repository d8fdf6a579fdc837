// The guild screens' server scripts: guild attributes, donations, the depot's points and deposit
// level, red packets, guild skills and the guild boss.
#include <algorithm>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "testserver/GameState.h"
#include "testserver/GuildWorld.h"
#include "testserver/SocialState.h"
#include "testserver/script/ScriptRouter.h"
#include "testserver/SessionRecords.h"

namespace testserver::script {

namespace {

using platform::Json;

// The three entry names are the keys under which the handlers below are registered; a request
// reaches a handler by its entry together with its action.
constexpr const char* kGuild = "newgui.PanelGuild.onPanelData";
constexpr const char* kSkill = "newgui.PanelGuildSkill.onPanelData";
constexpr const char* kBoss = "newgui.PanelGuildBoss.onPanelData";

// The gain is linear: per is the value of one level, so a skill at lv gives per * lv in total and
// one more per at the next level.
struct Skill {
    std::string icon, name, attr;
    int lv = 0, maxLv = 5, per = 100;
};

// What one connection's scripts keep.
struct GuildScript {
    // putLv is the depot's deposit level that changeGuildPutLv replaces, and jifen is the points
    // figure sent beside it. donations counts up to maxDonations.
    int donations = 0, maxDonations = 3, jifen = 120, putLv = 70, contribution = 800;
    std::vector<Skill> skills = {{"skill101", "公会之力", "attack", 1, 5, 20},
                                 {"skill102", "公会之盾", "defense", 0, 5, 15},
                                 {"skill103", "公会之魂", "maxhp", 5, 5, 300}};
};

// One object of this type is kept by the router under "guild"; the records inside it are looked up
// by session, so the donations of one connection do not count against another.
struct Scripts {
    SessionRecords<GuildScript> bySession;
};

// Gives absent when the data is no object, the key is missing or the value is no number. A
// fractional number is accepted and cut to its whole part, so 2.7 reads as 2.
int intField(const Request& r, const char* key, int absent = -1) {
    return r.data.is_object() && r.data.contains(key) && r.data[key].is_number() ? r.data[key].get<int>() : absent;
}

void notice(const Request& r, const std::string& text) {
    if (r.reply) r.reply(state::alert(1, 0, text));
}

// The values are sent as text and grow in proportion to the level: level 3 gives "600", "36" and
// "24". Calling it with level + 1 therefore yields the preview of the next level.
Json attrsOf(int level) {
    return {{"maxhp", std::to_string(level * 200)}, {"attack", std::to_string(level * 12)}, {"defense", std::to_string(level * 8)}};
}

// Builds both halves of the skill page in one pass, so the list and the totals keep the same
// order. From the starting state the totals are "20", "0" and "1500".
Json skillsReply(const GuildScript& s) {
    Json list = Json::array(), total = Json::array();
    for (size_t i = 0; i < s.skills.size(); ++i) {
        const Skill& k = s.skills[i];
        // Costs are those of the next level. The first skill at level 1 needs 200 needgx and guild
        // level 2; the second at level 0 needs 100 and guild level 6, because each later skill
        // starts five guild levels higher.
        list.push_back({{"icon", k.icon},
                        {"name", k.name},
                        {"lv", k.lv},
                        {"maxLv", k.maxLv},
                        {"needgx", 100 * (k.lv + 1)},
                        {"needglv", int(i) * 5 + k.lv + 1},
                        {"attr_next", {{"desp", k.attr}, {"value", "+" + std::to_string(k.per)}}}});
        total.push_back({{"desp", k.attr}, {"value", std::to_string(k.per * k.lv)}});
    }
    return {{"cmd", "guildSkills"}, {"skills", list}, {"attr_total", total}};
}

}  // namespace

void registerScriptArea_guild(Router& router) {
    Router* rt = &router;
    // Wraps a handler so that it receives its connection's GuildScript. The state is looked up at
    // each request rather than at registration, when no session is known yet.
    auto answer = [rt](const char* entry, const char* action, std::function<void(const Request&, GuildScript&)> fn) {
        rt->add(entry, action, [rt, fn](const Request& r) { fn(r, rt->kept<Scripts>("guild").bySession[r.session]); });
    };
    answer(kGuild, "getGuildAttr", [](const Request& r, GuildScript&) {
        // A missing level counts as 1, and zero or a negative one is raised to 1, so attrsOf gets
        // no level below 1.
        const int lv = std::max(1, intField(r, "guildLv", 1));
        r.push("Panel_guild_info", {{"cmd", "getGuildAttr"}, {"nowAttr", attrsOf(lv)}, {"nextAttr", attrsOf(lv + 1)}});
    });
    answer(kGuild, "getDonateNum", [](const Request& r, GuildScript& s) {
        r.push("Panel_donate", {{"cmd", "getDonateNum"}, {"num", s.donations}, {"maxNum", s.maxDonations}});
    });
    answer(kGuild, "guildDonate", [](const Request& r, GuildScript& s) {
        // The limit is tested before the count rises, so donations stops at maxDonations: with 3
        // allowed, the fourth request gets the notice and no page update.
        if (s.donations >= s.maxDonations) {
            notice(r, "今日捐献次数已用完");
            return;
        }
        ++s.donations;
        // An ind of 2 adds 100; another value, or a missing one, adds 10.
        s.contribution += intField(r, "ind", 1) == 2 ? 100 : 10;
        notice(r, "捐献成功");
        // Two panels depend on a donation: the first push refreshes the count on the donation
        // panel, the second tells the guild panel that it happened.
        r.push("Panel_donate", {{"cmd", "getDonateNum"}, {"num", s.donations}, {"maxNum", s.maxDonations}});
        r.push("Panel_guild_info", {{"cmd", "guildDonate"}});
    });
    answer(kGuild, "onOpen", [](const Request& r, GuildScript& s) {
        r.push("Panel_guild_depot", {{"cmd", "onOpen"}, {"jifen", s.jifen}, {"putLv", s.putLv}});
    });
    answer(kGuild, "changeGuildPutLv", [](const Request& r, GuildScript& s) {
        const int lv = intField(r, "putLv");
        // A missing field reads as -1, so this test also keeps the old level when the request
        // names none.
        if (lv > 0) s.putLv = lv;
    });
    answer(kGuild, "faHongBao", [rt](const Request& r, GuildScript&) {
        const int sum = intField(r, "vcoin"), shares = intField(r, "num");
        // Missing fields read as -1 and fail here too. The last test leaves at least one unit for
        // each share: 10 in 10 shares passes, 10 in 11 is refused.
        if (sum < 10 || shares < 1 || sum < shares) {
            notice(r, "红包参数有误");
            return;
        }
        social::Gift g;
        g.giver = rt->kept<guild::RoleNames>("guild.names").of(r.session);
        g.now = int32_t(std::time(nullptr));
        g.date = g.now;
        // A new packet starts untouched, so what is left equals what was put in, for the shares
        // and for the sum.
        g.shares = g.sharesLeft = shares;
        g.total = g.left = sum;
        g.picked = 1;  // the sender takes no share of his own packet
        notice(r, "红包已发出");
        if (r.reply) r.reply(social::giftGuildInfo(g));
    });
    answer(kGuild, "qiangHongBao", [rt](const Request& r, GuildScript&) {
        // The packet is rebuilt from what the client sends back, as none is stored when one is
        // sent out. Without a giftInfo object the value is null and the request gets no answer.
        const Json gift = r.data.is_object() ? r.data.value("giftInfo", Json()) : Json();
        if (!gift.is_object()) return;
        social::Gift g;
        g.giver = gift.value("gname", std::string());
        g.date = gift.value("gdate", 0);
        g.shares = gift.value("gnumber", 1);
        g.total = gift.value("gtotal", 0);
        // One share and 10 units leave the packet: 3 shares with 50 left become 2 with 40. Both
        // stop at 0, so 4 units left give 0 and not -6.
        g.sharesLeft = std::max(0, gift.value("grnumber", 1) - 1);
        g.left = std::max(0, gift.value("gremain", 0) - 10);
        g.now = gift.value("nowdate", 0);
        g.lifetime = gift.value("lifetime", 3600);
        g.picked = 1;
        g.jobGender = gift.value("jobgender", 100200);
        // The taker is written as name, underscore and amount; the 10 must agree with the amount
        // taken from g.left and named in the notice.
        g.takers = {rt->kept<guild::RoleNames>("guild.names").of(r.session) + "_10"};
        notice(r, "抢到10元宝");
        if (r.reply) r.reply(social::giftGuildInfo(g));
    });
    answer(kSkill, "guildSkills", [](const Request& r, GuildScript& s) { r.push("Panel_guild_skill", skillsReply(s)); });
    answer(kSkill, "upSkill", [](const Request& r, GuildScript& s) {
        const int id = intField(r, "skillId");
        // skillId counts from 1. The test for values below 1 comes first, since a negative id cast
        // to size_t would become huge; a refused id gets no answer.
        if (id < 1 || size_t(id) > s.skills.size()) return;
        Skill& k = s.skills[size_t(id) - 1];
        // The level stops at maxLv, so the third skill, which starts at 5 of 5, stays there.
        if (k.lv < k.maxLv) ++k.lv;
        notice(r, "升级成功");
        r.push("Panel_guild_skill", skillsReply(s));
    });
    answer(kBoss, "guildActivityBoss", [](const Request& r, GuildScript&) {
        r.push("Panel_guild_activity",
               {{"cmd", "guildActivityBoss"}, {"guildLv", 12}, {"head", "3001.png"}, {"start", false}, {"timestr", "每晚20:00-21:00"}});
    });
    answer(kBoss, "guildBossEnter", [](const Request& r, GuildScript&) { notice(r, "公会BOSS尚未开启"); });
    answer(kBoss, "guildBossView", [](const Request& r, GuildScript&) {
        r.push("Panel_guild_boss_desp", {{"cmd", "guildBossView"},
                                         {"guildLv", 12},
                                         {"Boss", Json::array({{{"name", "赤月魔王"}, {"cloth", 3001}, {"item", Json::array({1, 2, 3})}},
                                                               {{"name", "九幽鬼王"}, {"cloth", 3002}, {"item", Json::array({2, 4})}}})}});
    });
}

}  // namespace testserver::script
