// The activity hub and its ranking and tier pages in the running client.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/manager/LayerManager.h"
#include "app/manager/RedNodeManager.h"
#include "app/screen/ScreenFixture.h"
#include "app/ui/Com_item.h"
#include "app/ui/Com_listView.h"
#include "app/ui/MyUtil.h"
#include "app/ui/UIRichText.h"
#include "app/ui/WidgetKit.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"

namespace {

using platform::Json;
using engine::ui::Widget;

// Both the name to open and the `src` that the hub's own list request carries.
constexpr const char* kHub = "Panel_module_activity";
// Receives the hub's list request, and also the requests of row-script pages that were opened
// without a script.
constexpr const char* kHubScript = "newgui.ActivityModule.onPanelData";

// The tests play the server: push() hands a panel an answer, and sentTo() shows what the client
// asked. The widgets are then read by control name, so a renamed control in a layout shows up
// here.
class ActivityTest : public screentest::ScreenTest {
protected:
    void openHub(const Json& args = nullptr) {
        // Without arguments the panel opens with no event at all, which is a different call from
        // opening it with an empty one.
        if (args.is_null())
            panels().open(kHub);
        else
            panels().open(kHub, PanelEvent(args));
        step(0.3);
    }
    // The default is an empty object, so the page does get an event, but one without a
    // `serverLua`.
    void openPage(const std::string& page, const Json& args = Json::object()) {
        panels().open(page, PanelEvent(args));
        step(0.3);
    }
    std::vector<Widget*> cells(const std::string& panel, const char* list) const { return shownRows(panel, list); }
    static std::string title(Widget* row, const char* name = "btn_get") {
        auto* b = dynamic_cast<engine::ui::Button*>(Widget::seekWidgetByName(row, name));
        return b ? b->getTitleText() : "<none>";
    }
    static std::string label(Widget* row, const char* name) {
        auto* t = dynamic_cast<engine::ui::Text*>(Widget::seekWidgetByName(row, name));
        return t ? t->getString() : "<none>";
    }
    // Null if the row has no such button; the tests use the result directly, so it is meant for
    // rows that have one.
    static Widget* get(Widget* row) { return Widget::seekWidgetByName(row, "btn_get"); }
    // An effect state that is not known counts as no glow.
    static bool glows(Widget* w) { return MyUtil::hasBinEffect(w).value_or(false); }
    // Returns the reward cells in list order and skips items of other types. The result is empty
    // both when the list is missing and when it holds no rewards.
    static std::vector<Com_item*> rewardCells(Widget* row) {
        auto* l = dynamic_cast<engine::ui::ListView*>(Widget::seekWidgetByName(row, "list_award"));
        std::vector<Com_item*> out;
        if (l)
            for (const auto& w : l->getItems())
                if (auto* c = dynamic_cast<Com_item*>(w.get())) out.push_back(c);
        return out;
    }
    // The requests to one script since the last clear.
    std::vector<Json> sentTo(const std::string& script) const { return scriptsTo(script); }
    // `mType` is Json because flags can be numbers or strings. A null script leaves the key out
    // altogether, which is how a row without its own script arrives.
    static Json row(int ind, const Json& mType, const std::string& page, const Json& script = nullptr) {
        Json r{{"ind", ind}, {"mType", mType}, {"actName", "活动" + std::to_string(ind)}, {"pName", page}};
        if (!script.is_null()) r["serverLua"] = script;
        return r;
    }
    // Plays the server's answer to the hub's list request. The flag is sent only when given, and
    // the short step lets the hub draw the rows.
    void list(const Json& rows, const Json& actFlag = nullptr) {
        Json reply{{"cmd", "resActList"}, {"list", rows}};
        if (!actFlag.is_null()) reply["actFlag"] = actFlag;
        push(kHub, reply);
        step(0.1);
    }
};

TEST_F(ActivityTest, TheHubPreselectsTheLastRowOfItsFlagAndSwitchesPages) {
    // Cleared before opening, because the request under test is sent by the opening itself.
    clearScriptRequests();
    openHub({{"actFlag", 7}});
    ASSERT_FALSE(sentTo(kHubScript).empty());
    EXPECT_EQ(sentTo(kHubScript).front(), (Json{{"cmd", "reqActList"}, {"src", kHub}, {"actFlag", 7}}));

    clearScriptRequests();
    // Two rows of the flag name one page with different scripts; the later one in ind order wins.
    list(Json::array({row(2, 7, "Panel_module_rank2", "s.a"), row(1, 5, "Panel_module_rankkb"),
                      row(3, 7, "Panel_module_rank2", "s.c")}),
         7);
    auto rows = cells(kHub, "list_activity");
    // In ind order the rows are the rankkb page, then rank2 with "s.a", then rank2 with "s.c".
    // Index 2 is the last row of flag 7, so the page must open with "s.c".
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(dynamic_cast<engine::ui::Button*>(rows[0])->getTitleText(), "活动1");
    EXPECT_EQ(dynamic_cast<engine::ui::Button*>(rows[2])->getTitleText(), "活动3");
    EXPECT_TRUE(panels().isPanelOpened("Panel_module_rank2"));
    // Exactly one request: an opening that ran twice would show here.
    ASSERT_EQ(sentTo("s.c").size(), 1u);
    EXPECT_EQ(sentTo("s.c")[0], (Json{{"cmd", "onOpen"}, {"src", "Panel_module_rank2"}}));

    // The other row of the same page: it closes and opens again at once with that row's script.
    engine::NodeRef before(panels().getWidgetByName("Panel_module_rank2"));
    // The reference tells whether that very widget still exists. The panel's name cannot, since it
    // is open both before and after the tap.
    ASSERT_TRUE(before.alive());
    tapInView(rows[1]);
    ASSERT_EQ(sentTo("s.a").size(), 1u);
    EXPECT_TRUE(panels().isPanelOpened("Panel_module_rank2"));
    EXPECT_FALSE(before.alive()) << "the page was closed and opened afresh";

    // The selected row again: nothing closes, the page is handed the same arguments.
    engine::NodeRef same(panels().getWidgetByName("Panel_module_rank2"));
    tapInView(rows[1]);
    EXPECT_TRUE(same.alive());
    // The requests were not cleared since the previous tap, so the one counted is still that of
    // the opening.
    EXPECT_EQ(sentTo("s.a").size(), 1u) << "an open page asks nothing again";

    // A row without a script: the row-script page talks to the hub's script.
    clearScriptRequests();
    tapInView(rows[0]);
    EXPECT_FALSE(panels().isPanelOpened("Panel_module_rank2"));
    EXPECT_TRUE(panels().isPanelOpened("Panel_module_rankkb"));
    ASSERT_FALSE(sentTo(kHubScript).empty());
    // The whole request is compared: the page names itself as `src` even though it talks to the
    // hub's script.
    EXPECT_EQ(sentTo(kHubScript).back(), (Json{{"cmd", "onOpen"}, {"src", "Panel_module_rankkb"}}));

    // An empty list shows no rows and leaves the page open; closing the hub closes it.
    list(Json::array());
    EXPECT_TRUE(cells(kHub, "list_activity").empty());
    EXPECT_TRUE(panels().isPanelOpened("Panel_module_rankkb"));
    panels().close(kHub);
    // Gives the closing time to finish before the panels are checked.
    step(0.5);
    EXPECT_FALSE(panels().isPanelOpened(kHub));
    EXPECT_FALSE(panels().isPanelOpened("Panel_module_rankkb"));
}

TEST_F(ActivityTest, RedDotsFollowTheLatestPushAndEarlyOnesAreDropped) {
    panels().open(kHub);
    // Before any list: nothing to mark, nothing kept.
    push(kHub, {{"cmd", "resListRed"}, {"redData", {{"50", 1}}}});
    // Lets the early push take full effect, so that the list arriving next would show a dot if one
    // had been kept.
    step(0.3);
    // Three kinds of flag: a number, zero and a string. The keys of `redData` are strings, so the
    // numeric flag 0 has to be matched with "0".
    list(Json::array({row(1, 50, "Panel_module_rank"), row(2, 0, "Panel_module_rank"), row(3, "x", "Panel_module_rank")}));
    auto rows = cells(kHub, "list_activity");
    ASSERT_EQ(rows.size(), 3u);
    for (Widget* r : rows) EXPECT_FALSE(dotted(r)) << "a new list carries no dots of an earlier one";

    push(kHub, {{"cmd", "resListRed"}, {"redData", {{"0", 0}, {"x", false}, {"50", nullptr}}}});
    // Null and false are no dots while 0 is one, the same rule that isSet follows.
    EXPECT_FALSE(dotted(rows[0]));
    EXPECT_TRUE(dotted(rows[1])) << "the flag 0 is a dot";
    EXPECT_FALSE(dotted(rows[2]));

    // An array names no flags. It must still clear the dot of the previous push and add none.
    push(kHub, {{"cmd", "resListRed"}, {"redData", Json::array({1})}});
    EXPECT_FALSE(dotted(rows[1])) << "each push removes the dots first";
    EXPECT_FALSE(dotted(rows[2]));
}

Json ranking(const Json& over = Json::object()) {
    // The player is at place 2 with 58 of the 40 needed, after the event and with the claim window
    // open. Row 2 and the participation row are thus claimable at once.
    Json d{{"txtName", "等级"}, {"unitName", "级"}, {"ljNum", 58}, {"minLjNum", 40}, {"myRank", 2}, {"maxRank", 10},
           {"isOpen1", false}, {"isOpen2", true}, {"lqInd", 0}, {"lqInd2", 0}, {"lingquDay", "明天"},
           {"ruleDesp", "规则"}, {"endTime", {{"year", 2026}, {"month", 3}, {"day", 8}}},
           {"items", Json::array({{{"need", 1}, {"awards", Json::array({{{"name", "强化石"}, {"num", 3}},
                                                                       {{"name", "木剑"}, {"num", 1}, {"gender", 201}},
                                                                       {{"name", "布衣"}, {"num", 1}, {"prob", 1}}})}},
                                  {{"need", 2}}, {{"need", 10}}, {{"need", 99}}})},
           {"rank1", {{"pn", "甲"}, {"v", 62}}}};
    // Replaces whole values and cannot remove a key; a test that needs one gone erases it from the
    // result.
    for (auto& [k, v] : over.items()) d[k] = v;
    return d;
}

TEST_F(ActivityTest, TheRankingPageDrawsEachAnswerAndSendsRowNumbers) {
    clearScriptRequests();
    openPage("Panel_module_rank", {{"serverLua", "act.rank"}});
    // Compares the full list of requests, so an additional one would fail as well.
    EXPECT_EQ(sentTo("act.rank"), (std::vector<Json>{{{"cmd", "onOpen"}, {"src", "Panel_module_rank"}}}));
    // These stand in before any answer. The real data below also has four rows, so only the texts
    // tell the two apart.
    EXPECT_EQ(cells("Panel_module_rank", "list_data").size(), 4u) << "four placeholder rows";
    push("Panel_module_rank", {{"cmd", "onOpen"}});
    EXPECT_EQ(cells("Panel_module_rank", "list_data").size(), 4u) << "an answer without data changes nothing";

    push("Panel_module_rank", {{"cmd", "onOpen"}, {"data", ranking()}});
    auto rows = cells("Panel_module_rank", "list_data");
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(text("txt_num_"), "当前等级");
    EXPECT_EQ(text("txt_num"), "58级 ，当前排名第 2");
    // The text is looked up as a child of its placeholder image, not by the name alone, since
    // "rich_text" is used under "img_pos2" too.
    auto* time = dynamic_cast<UIRichText*>(find("img_pos1")->getChildByName("rich_text"));
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(time->getString(), "更新后 — 2026年3月8日<font color='#FFFF00'>(注：明天可领取奖励)</font>");
    // The position depends on the measured height of the text: a height of 30 would put it at 15 -
    // 25 = -10. It has to be set after the text is.
    EXPECT_FLOAT_EQ(time->getPositionY(), time->getRealHeight() / 2 - 25);
    EXPECT_EQ(label(rows[0], "txt_desp"), "第1名");
    EXPECT_EQ(label(rows[0], "txt_desp2"), "甲 (62级)");
    // The row before it ends at place 2, so the band with need 10 starts at 3.
    EXPECT_EQ(label(rows[2], "txt_desp"), "第3-10名");
    EXPECT_EQ(label(rows[3], "txt_desp"), "等级达到40级可领");

    // Place 2 and the participation row are claimable; the others go, dimmed after the event.
    EXPECT_EQ(title(rows[1]), "领 取");
    EXPECT_TRUE(get(rows[1])->isBright());
    EXPECT_TRUE(glows(get(rows[1])));
    EXPECT_EQ(title(rows[3]), "领 取");
    EXPECT_EQ(title(rows[0]), "前 往");
    EXPECT_FALSE(get(rows[0])->isBright());
    EXPECT_FALSE(glows(get(rows[0])));

    // Rewards: the other gender's left out, the chance reward badged.
    auto rewards = rewardCells(rows[0]);
    // Of the three awards the one for gender 201 is dropped. The cell at index 1 is therefore the
    // third award, the one with `prob`, and it alone carries the badge.
    ASSERT_EQ(rewards.size(), 2u);
    EXPECT_EQ(rewards[0]->getChildByName("img_youjilv"), nullptr);
    ASSERT_NE(rewards[1]->getChildByName("img_youjilv"), nullptr);
    EXPECT_FLOAT_EQ(rewards[1]->getChildByName("img_youjilv")->getScale(), 0.7f);

    clearScriptRequests();
    // The claim sends the row's number counted from 1, so the fourth row sends 4 and not its need
    // of 99. The go request carries neither an index nor a `src`.
    tapInView(get(rows[3]));
    tapInView(get(rows[0]));
    EXPECT_EQ(sentTo("act.rank"), (std::vector<Json>{{{"cmd", "getRankAward"}, {"index", 4}, {"src", "Panel_module_rank"}},
                                                     {{"cmd", "readyGo"}}}));
    EXPECT_EQ(title(rows[3]), "领 取") << "a claim changes nothing until the server answers";

    // Claimed rows read "已领取", dimmed without glow, and still send the claim.
    push("Panel_module_rank", {{"cmd", "onOpen"}, {"data", ranking({{"lqInd", 1}, {"lqInd2", 1}})}});
    // The widgets fetched after the first answer are read again, so this holds only if the page
    // redraws its rows in place.
    EXPECT_EQ(title(rows[1]), "已领取");
    EXPECT_FALSE(get(rows[1])->isBright());
    EXPECT_FALSE(glows(get(rows[1])));
    clearScriptRequests();
    tapInView(get(rows[1]));
    // A claimed row of a ranking still sends its claim, unlike a claimed row of a tier page, which
    // sends nothing.
    EXPECT_EQ(sentTo("act.rank"), (std::vector<Json>{{{"cmd", "getRankAward"}, {"index", 2}, {"src", "Panel_module_rank"}}}));

    // While the event runs every row is a bright go.
    push("Panel_module_rank", {{"cmd", "onOpen"}, {"data", ranking({{"isOpen1", true}, {"myRank", 11}})}});
    EXPECT_EQ(text("txt_num"), "58级 ，当前排名未进前10");
    // Includes the rows that were claimed a moment ago: the running event overrides both the
    // claimed flags and the count.
    for (Widget* r : rows) {
        EXPECT_EQ(title(r), "前 往");
        EXPECT_TRUE(get(r)->isBright());
    }
}

TEST_F(ActivityTest, ARankingAnswerWithoutItemsDrawsNoRewardRows) {
    openPage("Panel_module_rank", {{"serverLua", "act.rank"}});
    Json d = ranking();
    // The key has to be missing here, not null, and an override cannot do that.
    d.erase("items");
    push("Panel_module_rank", {{"cmd", "onOpen"}, {"data", d}});
    EXPECT_EQ(text("txt_num"), "58级 ，当前排名第 2");
    // The four placeholder rows must go too, while the line with the player's own place is still
    // drawn.
    EXPECT_TRUE(cells("Panel_module_rank", "list_data").empty());
    push("Panel_module_rank", {{"cmd", "onOpen"}, {"data", ranking({{"items", "x"}})}});
    EXPECT_TRUE(cells("Panel_module_rank", "list_data").empty()) << "items that are not a list";
}

TEST_F(ActivityTest, MembersDifferInRewardsHoldersAndGoActions) {
    openPage("Panel_module_rank2", {{"serverLua", "act.r2"}});
    push("Panel_module_rank2", {{"cmd", "onOpen"}, {"data", ranking()}});
    auto rows = cells("Panel_module_rank2", "list_data");
    ASSERT_EQ(rows.size(), 4u);
    // The same data gave two cells on the other ranking page; here the reward for gender 201 is
    // shown as well.
    EXPECT_EQ(rewardCells(rows[0]).size(), 3u) << "no gender filter";
    EXPECT_EQ(label(rows[2], "txt_desp2"), "暂无") << "band rows get a holder text";
    panels().close("Panel_module_rank2");
    step(0.2);

    // The merged-server recharge ranking ignores its arguments, reads merged days and goes to
    // the recharge screen without asking the server.
    clearScriptRequests();
    openPage("Panel_hequ_chongzhi", {{"serverLua", "act.ignored"}});
    // The script in the arguments must not be used, as this page has its own target.
    EXPECT_TRUE(sentTo("act.ignored").empty());
    ASSERT_EQ(sentTo("newgui.ActivityHequ.onPanelData").size(), 1u);
    // The count of 10 is below the minimum of 40, so place 2 shows the go button that the tap
    // below needs.
    push("Panel_hequ_chongzhi", {{"cmd", "onOpen"},
                                 {"data", ranking({{"startDay", 1}, {"endDay", 7}, {"hequDay", 3}, {"ljNum", 10}})}});
    EXPECT_EQ(text("txt_time"), "合区第1天 - 合区第7天（当前合区第3天）");
    EXPECT_EQ(text("txt_leiji_num"), "10 元宝，当前排名第 2");
    rows = cells("Panel_hequ_chongzhi", "list_data");
    ASSERT_EQ(rows.size(), 4u);
    // The unit in the data is still "级"; the page replaces it with its own fixed one.
    EXPECT_EQ(label(rows[0], "txt_desp2"), "甲 (62元宝)");
    EXPECT_EQ(label(rows[3], "txt_desp"), "充值40元宝可领");
    EXPECT_EQ(title(rows[1]), "前 往") << "short of the minimum";
    // Drops the requests from the opening, so that the loop below sees only what the tap caused.
    clearScriptRequests();
    tapInView(get(rows[1]));
    EXPECT_TRUE(panels().isPanelOpened("Panel_chongzhi"));
    // The page asks nothing; only the recharge screen it opened asks for its VIP progress.
    for (const auto& r : scriptRequests())
        EXPECT_EQ(r.data, (Json{{"cmd", "reqCurVipInfo"}})) << "the go button opens a screen and asks nothing";
    panels().close("Panel_chongzhi");

    // Without a row script the hub page asks the hub's script.
    panels().close("Panel_hequ_chongzhi");
    step(0.2);
    clearScriptRequests();
    // Opened with an empty object, so no row script is given and the hub's script is asked.
    openPage("Panel_module_chongzhi");
    ASSERT_FALSE(sentTo(kHubScript).empty());
    EXPECT_EQ(sentTo(kHubScript)[0], (Json{{"cmd", "onOpen"}, {"src", "Panel_module_chongzhi"}}));

    // The magic-weapon ranking without a worn weapon.
    openPage("Panel_module_rankFabao", {{"serverLua", "act.fb"}});
    push("Panel_module_rankFabao", {{"cmd", "onOpen"}, {"data", ranking()}});
    // The worn weapon takes the place of the count in this page's header. The 58 in the data must
    // not appear in the other two texts.
    EXPECT_EQ(text("txt_num_"), "当前法宝:尚未获得法宝");
    EXPECT_EQ(text("txt_num"), "");
    EXPECT_EQ(text("txt_num2_"), "");
}

// `claimed` is the number of tiers already taken, counted from the first, and `amount` is what the
// player has reached. Tiers 100 to 500 give 1 to 5 pieces plus a reward for gender 201.
Json tiers(int claimed, int amount, bool rule = true) {
    Json items = Json::array();
    for (int need : {100, 200, 300, 400, 500})
        items.push_back({{"need", need}, {"awards", Json::array({{{"name", "强化石"}, {"num", need / 100}},
                                                                {{"name", "布衣"}, {"num", 1}, {"gender", 201}}})}});
    Json d{{"txtName", "累计充值"}, {"ljNum", amount}, {"unitName", "元宝"}, {"lqInd", claimed},
           {"endTime", {{"year", 2026}, {"month", 12}, {"day", 31}}}, {"items", items}};
    // Left out on request, because an answer without rules must behave differently from one with
    // an empty text.
    if (rule) d["ruleDesp"] = "每档限领一次";
    return d;
}

TEST_F(ActivityTest, TierPagesSinkClaimedTiersAndClaimByTierIndex) {
    ASSERT_TRUE(panels().isPanelOpened("minibottom")) << "the flights' target";
    clearScriptRequests();
    openPage("Panel_module_leijijh", {{"serverLua", "act.tier"}});
    EXPECT_EQ(cells("Panel_module_leijijh", "list_data").size(), 4u);
    // Two tiers are claimed and 300 is reached, so tier 3 can be claimed, 4 and 5 are out of
    // reach, and 1 and 2 sink to the end.
    push("Panel_module_leijijh", {{"cmd", "onOpen"}, {"data", tiers(2, 300)}});
    auto rows = cells("Panel_module_leijijh", "list_data");
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(text("txt_num"), "300元宝");
    std::vector<std::string> needs, titles;
    // The comma joins both calls into the one statement of the loop, so the two lists stay in
    // step.
    for (Widget* r : rows) needs.push_back(label(r, "txt_desp2")), titles.push_back(title(r));
    EXPECT_EQ(needs, (std::vector<std::string>{"300个", "400个", "500个", "100个", "200个"}));
    EXPECT_EQ(titles, (std::vector<std::string>{"领 取", "前 往", "前 往", "已领取", "已领取"}));
    EXPECT_EQ(label(rows[0], "txt_desp"), "累计充值");
    EXPECT_TRUE(glows(get(rows[0])));
    EXPECT_FALSE(get(rows[3])->isBright());
    EXPECT_EQ(rewardCells(rows[0]).size(), 1u) << "the female reward is not shown to a male role";

    clearScriptRequests();
    tapInView(get(rows[0]));
    // The index is the tier's own number, not the row it is drawn in: the first row sends 3.
    EXPECT_EQ(sentTo("act.tier"), (std::vector<Json>{{{"cmd", "getLeijiAward"}, {"index", 3}, {"src", "Panel_module_leijijh"}}}));
    EXPECT_TRUE(panels().isPanelOpened("Panel_fly_item")) << "the rewards fly to the bag without a bag test";
    clearScriptRequests();
    tapInView(get(rows[3]));
    EXPECT_TRUE(scriptRequests().empty()) << "a claimed tier sends nothing";
    tapInView(get(rows[1]));
    // The second row is tier 4, which needs 400 of the 300 reached, so its button goes and does
    // not claim.
    EXPECT_EQ(sentTo("act.tier"), (std::vector<Json>{{{"cmd", "readyGo"}}}));

    // A later answer without rules keeps the rules text; every state binds its own action.
    auto* rule = dynamic_cast<UIRichText*>(find("img_pos2")->getChildByName("rich_text"));
    ASSERT_NE(rule, nullptr);
    // Now three tiers are claimed and the first row shows tier 4, out of reach. The same button
    // changes from claim to go, which is why its action is tested again below.
    push("Panel_module_leijijh", {{"cmd", "onOpen"}, {"data", tiers(3, 300, false)}});
    EXPECT_EQ(rule->getString(), "每档限领一次");
    EXPECT_EQ(title(rows[0]), "前 往");
    EXPECT_FALSE(glows(get(rows[0])));
    clearScriptRequests();
    tapInView(get(rows[0]));
    EXPECT_EQ(sentTo("act.tier"), (std::vector<Json>{{{"cmd", "readyGo"}}})) << "the old claim action is gone";
}

TEST_F(ActivityTest, ServerSizedClaimedTierCountsClamp) {
    openPage("Panel_module_leijijh", {{"serverLua", "act.tier"}});
    using Texts = std::vector<std::string>;
    // With nothing claimed and with all claimed the order is the same, so only the button titles
    // tell these cases apart.
    const Texts inOrder{"100个", "200个", "300个", "400个", "500个"};
    // Nothing is claimed and 300 is reached, which makes the first three tiers claimable.
    const Texts reachable{"领 取", "领 取", "领 取", "前 往", "前 往"};
    // The round brackets matter: they make five copies of the text.
    const Texts allClaimed(5, "已领取");
    struct Case {
        Json claimed;
        Texts needs, titles;
    };
    // Values too large for the tier count clamp to all five. They include 2147483648, one more
    // than a 32-bit int holds, and 2 to the power of 63, one more than a signed 64-bit integer
    // holds. The large negative value clamps to none, and 2.9 is cut to 2 and not rounded.
    const Case cases[] = {
        {1e300, inOrder, allClaimed},
        {Json(uint64_t{1} << 63), inOrder, allClaimed},
        {2147483648LL, inOrder, allClaimed},
        {-1e300, inOrder, reachable},
        {2.9, {"300个", "400个", "500个", "100个", "200个"}, {"领 取", "前 往", "前 往", "已领取", "已领取"}},
    };
    for (const Case& c : cases) {
        Json d = tiers(0, 300);
        // Set afterwards because tiers() takes an int, which cannot carry these values.
        d["lqInd"] = c.claimed;
        push("Panel_module_leijijh", {{"cmd", "onOpen"}, {"data", d}});
        Texts needs, titles;
        for (Widget* r : cells("Panel_module_leijijh", "list_data")) needs.push_back(label(r, "txt_desp2")), titles.push_back(title(r));
        EXPECT_EQ(needs, c.needs) << c.claimed;
        EXPECT_EQ(titles, c.titles) << c.claimed;
    }
}

TEST_F(ActivityTest, TierMembersDifferInTextsAndGoActions) {
    openPage("Panel_module_day_huoyue", {{"serverLua", "act.hy"}});
    // With an amount of 0 no tier is reached, so each of the five buttons is a go.
    push("Panel_module_day_huoyue", {{"cmd", "onOpen"}, {"data", tiers(0, 0)}});
    auto rows = cells("Panel_module_day_huoyue", "list_data");
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(label(rows[0], "txt_desp2"), "100元宝");
    clearScriptRequests();
    tapInView(get(rows[0]));
    // The page stays silent here, while the go of the leijijh page sends "readyGo" to its script.
    EXPECT_TRUE(scriptRequests().empty()) << "the daily page's go opens a screen";

    openPage("Panel_module_leijixiaofei", {{"serverLua", "act.xf"}});
    push("Panel_module_leijixiaofei", {{"cmd", "onOpen"}, {"data", tiers(0, 0)}});
    EXPECT_EQ(label(cells("Panel_module_leijixiaofei", "list_data")[0], "txt_desp2"), "100元宝");

    openPage("Panel_kaiqu_module_leiji", {{"serverLua", "act.kq"}});
    push("Panel_kaiqu_module_leiji", {{"cmd", "onOpen"}, {"data", tiers(0, 0)}});
    rows = cells("Panel_kaiqu_module_leiji", "list_data");
    ASSERT_EQ(rows.size(), 5u);
    // This page puts the need in the first line, with its own unit; the other tier pages show the
    // text name there.
    EXPECT_EQ(label(rows[0], "txt_desp"), "100元");
    EXPECT_EQ(label(rows[0], "txt_desp2"), "<none>");
    EXPECT_EQ(text("txt_time"), "更新后 — 2026年12月31日");
    EXPECT_EQ(text("txt_rule"), "每档限领一次");
}

// Every tier page draws its rows from its own layout: the plain page's rows have no second
// line and ask for none; the others show the need there. No drawing is a lookup error.
TEST_F(ActivityTest, EachTierPageDrawsItsRowsWithTheControlsOfItsLayout) {
    struct Case {
        const char* page;
        const char* first;
        const char* second;
    };
    const std::vector<Case> cases{{"Panel_module_leijijh", "累计充值", "100个"},
                                  {"Panel_module_leijixiaofei", "累计充值", "100元宝"},
                                  {"Panel_module_day_huoyue", "累计充值", "100元宝"},
                                  {"Panel_module_xunbao_times", "累计充值", "100元宝"},
                                  {"Panel_kaiqu_module_leiji", "100元", "<none>"}};
    for (const Case& c : cases) {
        openPage(c.page, {{"serverLua", "act.tier"}});
        // Read after the page has opened, so that only errors from drawing the answer count.
        const size_t lookups = kit::lookupErrorCount();
        push(c.page, {{"cmd", "onOpen"}, {"data", tiers(0, 0)}});
        step(0.1);
        const auto rows = cells(c.page, "list_data");
        ASSERT_EQ(rows.size(), 5u) << c.page;
        EXPECT_EQ(label(rows[0], "txt_desp"), c.first) << c.page;
        EXPECT_EQ(label(rows[0], "txt_desp2"), c.second) << c.page;
        // On a failure the message names the last control that was not found; the check for an
        // empty list keeps back() from being called without an entry.
        EXPECT_EQ(kit::lookupErrorCount(), lookups)
            << c.page << ": " << (kit::lookupErrors().empty() ? "" : kit::lookupErrors().back());
        // Closed before the next page opens, so its rows and lookups cannot mix with those of the
        // following case.
        panels().close(c.page);
        step(0.1);
    }
}

TEST_F(ActivityTest, TheTopBarOpensTheHubWhoseRankingAndTiersClaim) {
    // No answers are pushed in this test: the pages get theirs through the running client, so each
    // tap is followed by a step that gives the reply time to arrive.
    step(0.5);
    ASSERT_TRUE(shown("btn_moduleact"));
    tap("btn_moduleact");
    step(0.5);
    ASSERT_TRUE(panels().isPanelOpened(kHub));
    // The hub was opened from the bar, and the choice falls back to the first row as no other one
    // is preselected.
    ASSERT_TRUE(panels().isPanelOpened("Panel_module_rank")) << "the first row in ind order";
    auto hubRows = cells(kHub, "list_activity");
    ASSERT_EQ(hubRows.size(), 56u) << "four rankings and tiers, seventeen wheels, shops, running rankings and tier pages, sixteen day calendars and gift packs, two login pages, seventeen event pages";
    EXPECT_TRUE(dotted(hubRows[0]));

    auto rows = cells("Panel_module_rank", "list_data");
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(title(rows[1]), "领 取");
    tapInView(get(rows[1]));
    step(0.2);
    // The ranking keeps its rows in place, so the widget from before the claim is read again.
    EXPECT_EQ(title(rows[1]), "已领取");

    tapInView(hubRows[2]);
    step(0.2);
    ASSERT_TRUE(panels().isPanelOpened("Panel_module_leijijh"));
    EXPECT_FALSE(panels().isPanelOpened("Panel_module_rank"));
    rows = cells("Panel_module_leijijh", "list_data");
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(title(rows[0]), "领 取");
    tapInView(get(rows[0]));
    step(0.2);
    // Fetched again because a claim changes the order of the tiers.
    rows = cells("Panel_module_leijijh", "list_data");
    EXPECT_EQ(title(rows[0]), "领 取") << "the next tier moved up";
    // The tier just claimed has sunk to the last row, which fits the order in which claimed tiers
    // follow the open ones.
    EXPECT_EQ(title(rows.back()), "已领取");
}

// The rows after the first four, the day pages, the login pages and the event pages (inds 80 on,
// last in ind order): a tier page on the hub's script claims the tiers its amount reached, one
// by one; a running ranking shows its reward rows.
TEST_F(ActivityTest, TheHubsLaterRowsOpenTierPagesThatClaimWhatTheirAmountReached) {
    step(0.5);
    tap("btn_moduleact");
    step(0.5);
    auto hubRows = cells(kHub, "list_activity");
    ASSERT_EQ(hubRows.size(), 56u);
    // The index counts from zero in the sorted rows. It moves whenever pages with a lower ind are
    // added to the hub's list, and the check of the opened page below catches that.
    tapInView(hubRows[39 + 9]);  // 每日活跃: today's activity 80 of the tiers 30, 60, 90, 120
    step(0.2);
    ASSERT_TRUE(panels().isPanelOpened("Panel_module_day_huoyue"));
    auto rows = cells("Panel_module_day_huoyue", "list_data");
    ASSERT_EQ(rows.size(), 4u);
    // An amount of 80 reaches the tiers 30 and 60, hence two rounds. Each claim sinks its tier, so
    // the next one to claim is in the first row again.
    for (int claim = 0; claim < 2; ++claim) {
        SCOPED_TRACE(claim);
        // Read anew in each round, since the tiers have moved after the claim before.
        rows = cells("Panel_module_day_huoyue", "list_data");
        EXPECT_EQ(title(rows[0]), "领 取");
        tapInView(get(rows[0]));
        step(0.2);
    }
    rows = cells("Panel_module_day_huoyue", "list_data");
    // After both claims the order is 90, 120, 30, 60: the first row is out of reach and the last
    // two are claimed.
    EXPECT_NE(title(rows[0]), "领 取") << "90 is not reached";
    EXPECT_EQ(title(rows[3]), "已领取");
    EXPECT_EQ(title(rows[2]), "已领取");

    tapInView(hubRows[39 + 15]);  // 充值排名, still running
    step(0.2);
    ASSERT_TRUE(panels().isPanelOpened("Panel_module_rankcz"));
    EXPECT_EQ(cells("Panel_module_rankcz", "list_data").size(), 5u);
}

}  // namespace
