// The guild screens' rules: list orders, row texts, member actions, the offline text, funds,
// deposit steps, red-packet checks, log lines, skill checks and the level digits.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "app/core/Const.h"
#include "app/core/records/ItemDef.h"
#include "app/panels/guild/GuildRules.h"

namespace {

using platform::Json;
using Strings = std::vector<std::string>;

// Checks the guild rules as plain function calls, without a client or panels. Most tests walk a
// table of inputs with expected results, and SCOPED_TRACE names the failing case. Where a rule
// makes several checks, some cases break more than one condition at once, so the expected text
// also fixes which check comes first. Guild records for sorting and for the browser's actions are
// built here, while tests that format times run under a fixture that pins the time zone.
NetGuild guildOf(std::string name, int level, int members, std::string leader = "头领", int entering = 0) {
    NetGuild g;
    g.mName = std::move(name);
    g.mLevelGuild = level;
    g.mMemberNumber = members;
    g.mLeader = std::move(leader);
    g.entering = entering;
    return g;
}

// Pins the process to UTC, since the expected lines hold formatted local times that would shift
// with the machine's zone.
class UtcClock : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tz = std::getenv("TZ");
        // Copied into a string, because the pointer from getenv may no longer be valid after
        // setenv.
        saved_ = tz ? std::optional<std::string>(tz) : std::nullopt;
        setenv("TZ", "UTC", 1);
        // Makes the C library take over the changed TZ; the same is needed after restoring it.
        tzset();
    }
    void TearDown() override {
        // An unset variable is removed again rather than set to an empty text, which would be a
        // different state for later tests.
        if (saved_) setenv("TZ", saved_->c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> saved_;
};

TEST(GuildRules, GuildListOrderIsLevelThenMembersThenTheGreaterName) {
    // Traced: level 5 comes before 3, then "c" leads with 9 members, and "b" and "a" tie at 2 and
    // fall to the name, greater first.
    std::vector<NetGuild> list = {guildOf("甲", 3, 10), guildOf("b", 5, 2), guildOf("a", 5, 2), guildOf("c", 5, 9),
                                  guildOf("乙", 3, 10)};
    guild::sortGuilds(list);
    Strings names;
    for (const auto& g : list) names.push_back(g.mName);
    // Ties by the greater byte string: "甲" (E7 ..) before "乙" (E4 ..).
    EXPECT_EQ(names, (Strings{"c", "b", "a", "甲", "乙"}));
}

TEST(GuildRules, BrowserActionTextByPlayerAndRow) {
    struct Case {
        NetGuild g;
        int title;
        std::string own, text;
        uint32_t colour;
        guild::Apply apply;
    };
    // An empty leader means dissolved and wins even over the player's own guild. Title 101 does
    // not count as membership, so joining stays open. A member gets HaveGuild for both guilds, but
    // the text differs: "已经加入" on the own guild's row, "无法申请" on another's.
    const Case cases[] = {
        {guildOf("甲", 1, 1, ""), 0, "", "无法申请", 0xFF0000, guild::Apply::Dissolved},
        {guildOf("甲", 1, 1, "", 0), Const::GUILD_LEADER, "甲", "无法申请", 0xFF0000, guild::Apply::Dissolved},
        {guildOf("甲", 1, 1, "头", 1), 0, "", "撤销申请", 0xFF0000, guild::Apply::Withdraw},
        {guildOf("甲", 1, 1, "头", 0), 0, "", "申请加入", 0x36FF00, guild::Apply::Join},
        {guildOf("甲", 1, 1, "头", 0), 101, "", "申请加入", 0x36FF00, guild::Apply::Join},
        {guildOf("甲", 1, 1, "头", 0), Const::GUILD_MEMBER, "甲", "已经加入", 0x0000FF, guild::Apply::HaveGuild},
        {guildOf("甲", 1, 1, "头", 0), Const::GUILD_DEPUTY, "乙", "无法申请", 0xFF0000, guild::Apply::HaveGuild},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " title " + std::to_string(c.title));
        // Text and action come from separate functions, so both are checked on the same row to
        // keep what the button says in step with what it does.
        const auto a = guild::actionText(c.g, c.title, c.own);
        EXPECT_EQ(a.text, c.text);
        EXPECT_EQ(a.colour, c.colour);
        EXPECT_EQ(guild::applyAction(c.g, c.title), c.apply);
    }
}

TEST(GuildRules, CreateDialogChecksInOrder) {
    struct Case {
        std::string name;
        int title;
        std::optional<std::string> refusal;
    };
    // Membership is checked before the name: an empty name with the leader's title still gets the
    // request to leave first. Length counts characters, not bytes, so seven characters in 21 bytes
    // pass and eight fail. The last name is one character of four bytes, short enough but refused
    // for its content.
    const Case cases[] = {
        {"好名字", Const::GUILD_MEMBER, "退出公会后才能创建"},
        {"", Const::GUILD_LEADER, "退出公会后才能创建"},
        {"", 0, "公会名称不能为空，且要小于8个字！"},
        {"一二三四五六七", 0, std::nullopt},
        {"一二三四五六七八", 0, "公会名称不能为空，且要小于8个字！"},
        {"A", 0, std::nullopt},
        {"坏#名", 0, "名称中包含非法字符"},
        {"\xF0\x9F\x98\x80", 0, "名称中包含非法字符"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(guild::createRefusal(c.name, c.title), c.refusal);
    }
    EXPECT_EQ(guild::utf8Chars("一二三"), 3u);
}

TEST(GuildRules, MembersSortOnlineThenTitleThenEntertimeThenDonation) {
    auto m = [](std::string n, int title, int online, int enter, int pt) {
        GuildMember x;
        x.nick_name = std::move(n);
        x.title = title;
        x.online = online;
        x.entertime = enter;
        x.guildpt = pt;
        return x;
    };
    // The input is out of order on each key. The offline deputy has the earliest entertime, 1, yet
    // precedes the offline members because title counts first. The two members with entertime 200
    // are then parted by donation, 5 before 1.
    std::vector<GuildMember> list = {m("off-early", 102, 0, 100, 9), m("off-late-poor", 102, 0, 200, 1),
                                     m("off-late-rich", 102, 0, 200, 5), m("on-member", 102, 1, 0, 0),
                                     m("on-leader", 1000, 1, 0, 0), m("off-deputy", 200, 0, 1, 0)};
    guild::sortMembers(list);
    Strings names;
    for (const auto& x : list) names.push_back(x.nick_name);
    EXPECT_EQ(names, (Strings{"on-leader", "on-member", "off-deputy", "off-late-rich", "off-late-poor", "off-early"}));
}

TEST(GuildRules, OfflineTextAtEachUnitBoundary) {
    // A fixed time handed in as an argument, so the results don't depend on the clock.
    const int64_t now = 1'700'000'000;
    struct Case {
        int64_t away;  // seconds since entertime
        std::string text;
    };
    // Minutes round up, so 61 seconds are 2 minutes and 3599 are 60. From 3600 on, hours have one
    // decimal: 86399 / 3600 is 23.9997 and shows as 24.0. Days start at 86400 and drop the
    // remainder, so three days and five seconds stay 3. No time away gives the vague text.
    const Case cases[] = {
        {0, "离线挺久了"},
        {1, "离线1分钟"},
        {59, "离线1分钟"},
        {60, "离线1分钟"},
        {61, "离线2分钟"},
        {3599, "离线60分钟"},
        {3600, "离线1.0小时"},
        {2 * 3600 + 1, "离线2.0小时"},
        {2 * 3600 + 30 * 60, "离线2.5小时"},
        {24 * 3600 - 1, "离线24.0小时"},
        {24 * 3600, "离线1天"},
        {3 * 24 * 3600 + 5, "离线3天"},
        // The device clock behind the server's: no negative time.
        {-100, "离线挺久了"},
        {-7200, "离线挺久了"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.away);
        EXPECT_EQ(guild::offlineText(now, now - c.away), c.text);
    }
    // Zero means unknown. Taken as a time it would give 19675 days.
    EXPECT_EQ(guild::offlineText(now, 0), "离线挺久了") << "no entertime";
}

TEST(GuildRules, MemberActionsForEachPairOfTitles) {
    using A = std::vector<int>;
    const int M = Const::GUILD_MEMBER, D = Const::GUILD_DEPUTY, L = Const::GUILD_LEADER;
    struct Case {
        int own, member;
        bool self;
        A actions;
    };
    // The codes are 1 look, 2 chat, 3 expel, 4 make member, 5 make deputy and 6 make leader. A
    // deputy may act on another deputy, but nobody on a leader. A leader is offered only the title
    // the other lacks: 5 for a member, 4 for a deputy. Titles outside the three ranks give no
    // actions at all.
    const Case cases[] = {
        {M, M, false, {1, 2}},          {M, D, false, {1, 2}},          {M, L, false, {1, 2}},
        {D, M, false, {1, 2, 3}},       {D, D, false, {1, 2, 3, 4}},    {D, L, false, {1, 2}},
        {L, M, false, {1, 2, 3, 5, 6}}, {L, D, false, {1, 2, 3, 4, 6}}, {L, L, false, {1, 2}},
        {L, L, true, {1, 2}},           {D, D, true, {1, 2}},           {M, M, true, {1, 2}},
        {L, 0, false, {}},              {L, 101, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.own) + " on " + std::to_string(c.member) + (c.self ? " self" : ""));
        EXPECT_EQ(guild::memberActions(c.own, c.member, c.self), c.actions);
    }
    EXPECT_EQ(guild::actionTitle(guild::Expel), Const::GUILD_OUT);
    EXPECT_EQ(guild::actionTitle(guild::MakeMember), M);
    EXPECT_EQ(guild::actionTitle(guild::MakeDeputy), D);
    EXPECT_EQ(guild::actionTitle(guild::MakeLeader), L);
    // Looking changes no title, so there is no value to send.
    EXPECT_FALSE(guild::actionTitle(guild::Look));
    EXPECT_EQ(guild::actionPrompt(guild::Expel, "甲"), "是否将 甲 剔出公会？");
    EXPECT_EQ(guild::actionPrompt(guild::MakeDeputy, "甲"), "是否将 甲 设为副会长？");
    EXPECT_EQ(guild::actionPrompt(guild::MakeLeader, "甲"), "是否将会长职务禅让给 甲 ？");
    EXPECT_FALSE(guild::actionPrompt(guild::MakeMember, "甲")) << "made member without a question";
    // A title outside the known ranks falls back to the general word.
    EXPECT_EQ(guild::titleText(7), "成员");
}

TEST(GuildRules, FundsAndDonationsLeft) {
    EXPECT_EQ(guild::fundsText(1200, 1000), "1000/1000");
    EXPECT_EQ(guild::fundsText(300, 1000), "300/1000");
    EXPECT_EQ(guild::fundsText(0, 0), "0/0");
    // A negative on either side blanks both numbers instead of showing one of them.
    EXPECT_EQ(guild::fundsText(-1, 1000), "0/0");
    EXPECT_EQ(guild::fundsText(5, -1), "0/0");
    struct Case {
        int num, maxNum;
        std::string text;
        bool green;
    };
    // 5 used of 3 must stop at 0 left.
    for (const Case& c : {Case{0, 3, "3/3", true}, Case{2, 3, "1/3", true}, Case{3, 3, "0/3", false},
                          Case{5, 3, "0/3", false}}) {
        const auto d = guild::donateLeft(c.num, c.maxNum);
        EXPECT_EQ(d.text, c.text);
        EXPECT_EQ(d.canDonate, c.green);
    }
}

TEST(GuildRules, DepositStepsAtBothEndsAndForTheLeaderOnly) {
    struct Case {
        int level;
        bool raise, leader;
        std::optional<int> next;
        std::string notice;
    };
    // The steps run 70, 80, then 10001 to 10006, so raising from 80 jumps to 10001. A refused step
    // has no level and says why; an allowed one has an empty notice. In the last case 80 could be
    // raised, so the refusal comes from the missing leadership alone.
    const Case cases[] = {
        {70, false, true, std::nullopt, "已达设置下限！"},
        {70, true, true, 80, ""},
        {75, true, true, 80, ""},  // no step: counts as the first
        {80, true, true, 10001, ""},
        {80, false, true, 70, ""},
        {10005, true, true, 10006, ""},
        {10006, true, true, std::nullopt, "已达设置上限！"},
        {10006, false, true, 10005, ""},
        {80, true, false, std::nullopt, "会长才有权限更改存入物品的等级限制！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        const auto r = guild::stepPutLevel(c.level, c.raise, c.leader);
        EXPECT_EQ(r.level, c.next);
        EXPECT_EQ(r.notice, c.notice);
    }
    // putStep gives an index into kPutSteps, and a level between steps gives the first entry. From
    // 10001 on the text shows the level less 10000, so 10003 reads "3转".
    EXPECT_EQ(guild::kPutSteps[guild::putStep(75)].text, "70级以上");
    EXPECT_EQ(guild::kPutSteps[guild::putStep(10003)].text, "3转以上");
    EXPECT_EQ(guild::destroyHint(80), "会长和副会长可摧毁80级及以下装备");
    EXPECT_EQ(guild::destroyHint(10002), "会长和副会长可摧毁2转及以下装备");
}

TEST(GuildRules, DepotFilters) {
    ItemDef d;
    // After the definition the arguments are bound and equipment. Points of 30 and a need of
    // exactly 70 pass; later lines change one value at a time.
    d.mEquipContribute = 30;
    d.mNeedParam = 70;
    EXPECT_TRUE(guild::bagItemFits(&d, false, true));
    EXPECT_FALSE(guild::bagItemFits(&d, true, true)) << "bound";
    EXPECT_FALSE(guild::bagItemFits(nullptr, false, false)) << "no definition";
    d.mNeedParam = 60;
    EXPECT_FALSE(guild::bagItemFits(&d, false, true)) << "equipment below 70";
    EXPECT_TRUE(guild::bagItemFits(&d, false, false)) << "no equipment at any level";
    d.mEquipContribute = 0;
    EXPECT_FALSE(guild::bagItemFits(&d, false, false)) << "no depot points";

    ItemDef e;
    // The first flag limits the depot to the given job, the second to what the given points can
    // pay. With both off, neither the other job, 100, nor the 0 points matter.
    e.mJob = 101;
    e.mEquipContribute = 50;
    EXPECT_TRUE(guild::depotEntryFits(e, false, 100, false, 0));
    EXPECT_FALSE(guild::depotEntryFits(e, true, 100, false, 0));
    // Exactly enough points pass, one less does not.
    EXPECT_TRUE(guild::depotEntryFits(e, true, 101, true, 50));
    EXPECT_FALSE(guild::depotEntryFits(e, true, 101, true, 49));
    e.mJob = 0;
    EXPECT_TRUE(guild::depotEntryFits(e, true, 100, false, 0)) << "for every job";
}

TEST(GuildRules, RedPacketSendChecksInOrder) {
    struct Case {
        std::string sum, shares;
        std::optional<std::string> refusal;
    };
    // The untouched input text is no number and fails as a sum. The sum must be 10 to 20000, then
    // the shares 1 to 20, and last there must be at least one per share. "10" with "21" breaks
    // both later rules and gets the complaint about the shares.
    const Case cases[] = {
        {"点击输入", "点击输入", "请输入元宝数量"},
        {"9", "5", "请输入元宝数量"},
        {"20001", "5", "请输入元宝数量"},
        {"10", "0", "请输入红包数量"},
        {"10", "21", "请输入红包数量"},
        {"10", "11", "元宝数量不能小于红包个数"},
        {"10", "10", std::nullopt},
        {"15", "16", "元宝数量不能小于红包个数"},
        {"9.2", "3", std::nullopt},  // up to the next whole number: 10
        {"20000", "20", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sum + " / " + c.shares);
        EXPECT_EQ(guild::sendRefusal(guild::readCount(c.sum), guild::readCount(c.shares)), c.refusal);
    }
    EXPECT_EQ(guild::countdownText(90), "00小时01分钟30秒");
    // Hours run on past 24 instead of turning into days.
    EXPECT_EQ(guild::countdownText(25 * 3600 + 61), "25小时01分钟01秒");
    EXPECT_EQ(guild::countdownText(-3), "00小时00分钟00秒");
    // The first digit is the thousands less 99, the last two the remainder less 199: 101201 gives
    // 2 and 02, so 202.
    EXPECT_EQ(guild::headImage(100200), "img_hbtx_101.png");
    EXPECT_EQ(guild::headImage(101201), "img_hbtx_202.png");
    EXPECT_EQ(guild::headImage(102200), "img_hbtx_301.png");
}

TEST_F(UtcClock, RecordsAndLogLinesNewestFirstByFieldCount) {
    // Two texts have no leading time. They go to the end and keep their order.
    std::vector<std::string> texts = {"x#没有时间", "100#甲#putGift#5", "纯文本", "300#乙#getGift#7"};
    guild::sortByTime(texts);
    EXPECT_EQ(texts, (Strings{"300#乙#getGift#7", "100#甲#putGift#5", "x#没有时间", "纯文本"}));
    EXPECT_EQ(guild::recordLine("0#甲#putGift#200"),
              "1970/01/01 00:00:00 <font color='#53FFF6'>甲</font>发了<font color='#1AE835'>200</font>元宝");
    EXPECT_EQ(guild::recordLine("0#乙#getGift#40"),
              "1970/01/01 00:00:00 <font color='#53FFF6'>乙</font>抢到<font color='#1AE835'>40</font>元宝");
    // A text with too few fields is returned as it is.
    EXPECT_EQ(guild::recordLine("没有字段"), "没有字段");

    // 86400 seconds are one day after the epoch, hence January 2nd. The trailing blanks are part
    // of the prefix.
    const std::string t = "1970年01月02日  00:00:00  ";
    struct Case {
        std::string text, line;
    };
    // The number of fields chooses the form: two are time and text, three add a player, five name
    // an action with two values. Four fit no form and come back unchanged. putEquip names the item
    // before the points, getEquip the other way round. An unknown action leaves just the player.
    // Names are escaped, so "<b>" in one shows as text and not as markup.
    const Case cases[] = {
        {"86400#公会升到了3级", t + "公会升到了3级"},
        {"86400#甲#加入了公会", t + "玩家 <font color='#53FFF6'>甲 </font>加入了公会"},
        {"86400#甲#putEquip#屠龙刀#50", t + "玩家 <font color='#53FFF6'>甲 </font>存入装备 <font color='#FFAF25'>屠龙刀</font> 获得 "
                                          "<font color='#1AE835'>50</font> 点仓库积分"},
        {"86400#甲#getEquip#屠龙刀#50", t + "玩家 <font color='#53FFF6'>甲 </font>消耗 <font color='#1AE835'>50</font> "
                                          "点仓库积分兑换装备 <font color='#FFAF25'>屠龙刀</font>"},
        {"86400#甲#donatejinbi#1000#10", t + "玩家 <font color='#53FFF6'>甲 </font>捐献 <font color='#1AE835'>1000</font> "
                                           "金币，获得 <font color='#FFAF25'>10</font>公会贡献"},
        {"86400#甲#donatevcoin#100#100", t + "玩家 <font color='#53FFF6'>甲 </font>捐献 <font color='#1AE835'>100</font> "
                                           "元宝，获得 <font color='#FFAF25'>100</font>公会贡献"},
        {"86400#甲#other#a#b", t + "玩家 <font color='#53FFF6'>甲 </font>"},
        {"86400#a#b#c", "86400#a#b#c"},
        {"孤零零", "孤零零"},
        {"86400#<b>坏</b>#加入", t + "玩家 <font color='#53FFF6'>&lt;b&gt;坏&lt;/b&gt; </font>加入"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(guild::logLine(c.text), c.line);
    }
}

TEST(GuildRules, SkillChecksInOrder) {
    NetGuild g;
    g.mLevelGuild = 2;
    g.mGuildPt = 400;
    struct Case {
        Json skill;
        std::optional<std::string> refusal;
        bool usable;
    };
    // The first skill fails all three checks, but full level is the one reported. A missing
    // "needglv" counts as unmet and leaves the number out of the text. A cost of 400 against 400
    // points is enough. The last skill is not refused, yet without a cost it isn't marked usable
    // either.
    const Case cases[] = {
        {{{"lv", 5}, {"maxLv", 5}, {"needglv", 9}, {"needgx", 9999}}, "该技能已经满级！", false},
        {{{"lv", 1}, {"maxLv", 5}, {"needglv", 3}, {"needgx", 9999}}, "需求公会3级", false},
        {{{"lv", 1}, {"maxLv", 5}, {"needgx", 100}}, "需求公会级", false},
        {{{"lv", 1}, {"maxLv", 5}, {"needglv", 2}, {"needgx", 500}}, "贡献不足500", false},
        {{{"lv", 1}, {"maxLv", 5}, {"needglv", 2}, {"needgx", 400}}, std::nullopt, true},
        {{{"lv", 1}, {"needglv", 1}}, std::nullopt, false},  // no cost known: sent, no dot
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.skill.dump());
        EXPECT_EQ(guild::skillRefusal(c.skill, &g), c.refusal);
        EXPECT_EQ(guild::skillUsable(c.skill, &g), c.usable);
    }
    EXPECT_EQ(guild::skillRefusal({{"lv", 1}, {"maxLv", 5}, {"needglv", 1}}, nullptr), "需求公会1级") << "no guild record";
}

TEST(GuildRules, GuildLevelDigitImages) {
    struct Case {
        Json level;
        std::string ones;
        std::optional<std::string> tens;
    };
    // A level can come as a number or as digits in a text; null or unreadable text counts as 1. 37
    // splits into 7 and 3. Below ten there is no tens image, while 10 and 20 must keep their zero.
    const Case cases[] = {
        {7, "guild_boss_lv7.png", std::nullopt},
        {"12", "guild_boss_lv2.png", "guild_boss_lv1.png"},
        {10, "guild_boss_lv0.png", "guild_boss_lv1.png"},
        {20, "guild_boss_lv0.png", "guild_boss_lv2.png"},
        {37, "guild_boss_lv7.png", "guild_boss_lv3.png"},
        {Json(), "guild_boss_lv1.png", std::nullopt},
        {"x", "guild_boss_lv1.png", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level.dump());
        const auto img = guild::levelImages(guild::replyLevel(c.level));
        EXPECT_EQ(img.ones, c.ones);
        EXPECT_EQ(img.tens, c.tens);
    }
}

}  // namespace
