// The item actions of the tips window against the running session: texts, prompts and requests.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/session/Session.h"
#include "app/manager/CmdManager.h"
#include "app/manager/FrameworkModule.h"
#include "app/manager/LayerManager.h"
#include "app/net/NetClient.h"
#include "app/net/NetProtocol.h"
#include "app/panels/framework/NumberDialog.h"
#include "app/screen/ScreenFixture.h"
#include "app/services/ItemScreens.h"
#include "testserver/GameState.h"

namespace {

namespace np = NetProtocol;
using platform::Json;

class CmdTest : public screentest::ScreenTest {
protected:
    CmdManager& cmds() { return FrameworkModule::current()->cmds(); }

    // Delivers a definition as the server would. Actions that show an item's name or depend on its
    // limits need this first; without it dropItem opens no confirmation.
    void define(int type, const std::string& name, int color = 0, int acMax = 0, int macMax = 0, int needLevel = 0,
                int zsLevel = 0) {
        testserver::state::Def d;
        d.name = name;
        d.type = type;
        d.icon = type;
        d.stackMax = 99;
        d.color = color;
        d.acMax = acMax;
        d.macMax = macMax;
        d.needLevel = needLevel;
        d.zsLevel = zsLevel;
        deliver(testserver::state::itemDesp(d));
    }
    // Builds only the parameters of an action and does not touch the bag. A test whose action
    // depends on the bag's content must also call setBagCell with matching values.
    static Json item(int pos, int type, int number = 1) {
        return {{"position", pos}, {"mTypeID", type}, {"mNumber", number}, {"mItemFlags", 0}};
    }
    std::string promptText() const { return text("rich_msg"); }
    // Null when the number prompt is not open, so callers check it before reading the bounds.
    NumberDialog* numberDialog() { return dynamic_cast<NumberDialog*>(panels().getPanelByName("Panel_prompt_input")); }

    // The level-1 notices the client raised: (text, flags).
    std::vector<std::pair<std::string, int>> notices;
    void SetUp() override {
        ScreenTest::SetUp();
        listeners = std::make_unique<ListenerGroup>(net());
        listeners->addEventListener(Notify::EVENT_NOTIFY_ALERT, [this](Event& e) {
            // The defaults let an alert without parameters pass through harmlessly: its level
            // reads as 0 and it is ignored. A notice without flags is stored with -1, which keeps
            // it apart from a real 0.
            const Json p = e.data.value("params", Json::object());
            if (p.value("lv", 0) == 1) notices.emplace_back(p.value("msg", std::string()), p.value("flags", -1));
        });
    }
    // The callback writes into this fixture and the group is built on net(), so the listeners go
    // before the base class takes the session down.
    void TearDown() override {
        listeners.reset();
        ScreenTest::TearDown();
    }
    std::unique_ptr<ListenerGroup> listeners;
};

TEST_F(CmdTest, ConfirmationsShowTheColouredNameAndSendOnlyOnOk) {
    define(20005, "裁决之杖", 0xff8000);
    setBagCell(4, 20005, 3);
    // The colour 0xff8000 from the definition appears as six upper-case hex digits in the prompt's
    // markup.
    const std::string name = "<font color='#FF8000'>裁决之杖</font>";
    struct Case {
        const char* action;
        Json params;
        std::string text;
        std::function<void()> check;
    };
    // dropItem ends in a native request with position, type and count, while the other three end
    // in script requests. The guild item goes to a different script entry and needs no position in
    // the own bag. The action name "destoryItem" differs in spelling from the command
    // "destroyItem" it sends, and both must stay as they are to match.
    const Case cases[] = {
        {"dropItem", item(4, 20005, 3), "是否要丢弃物品" + name + "？",
         [&] { EXPECT_EQ(sentInts(np::cReqDestroyItem, 3), (std::vector<std::vector<int32_t>>{{4, 20005, 3}})); }},
        {"destoryItem", item(4, 20005, 3), "是否要摧毁物品" + name + "？",
         [&] {
             EXPECT_EQ(scriptsTo("player.onPanelData"),
                       (std::vector<Json>{{{"cmd", "destroyItem"}, {"mPos", 4}, {"mTypeID", 20005}}}));
         }},
        {"removeCurse", item(4, 20005, 3),
         "是否使用<font color='#ff0000'>明耀圣水</font>解除诅咒物品" + name +
             "？解除诅咒后可使物品限时属性变为<font color='#00ff00'>永久属性</font>",
         [&] {
             EXPECT_EQ(scriptsTo("player.onPanelData"),
                       (std::vector<Json>{{{"cmd", "removeCurse"}, {"mPos", 4}, {"mTypeID", 20005}}}));
         }},
        {"destroyGuildItem", {{"mTypeID", 20005}, {"mPos", 7}}, "是否要摧毁物品" + name + "？",
         [&] {
             EXPECT_EQ(scriptsTo("newgui.PanelGuild.onPanelData"),
                       (std::vector<Json>{{{"cmd", "destroyGuildItem"}, {"mTypeID", 20005}, {"mPos", 7}}}));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        // The message log keeps growing over the cases, so its size is compared with this mark,
        // whereas the script requests are simply cleared.
        const size_t before = sentMessages().size();
        clearScriptRequests();
        EXPECT_TRUE(cmds().execute(c.action, c.params));
        step(0.1);
        // The prompt puts six spaces before the text as an indent.
        EXPECT_EQ(promptText(), "      " + c.text);
        EXPECT_EQ(sentMessages().size(), before) << "nothing is sent before OK";
        tap("btn_ok");
        step(0.5);
        // Runs after OK was tapped and the prompt had half a second to close, so the request it
        // looks for can only come from the confirmation.
        c.check();
        EXPECT_FALSE(panels().isPanelOpened("Panel_prompt"));
    }
    // An item whose definition has not arrived: no confirmation.
    cmds().execute("dropItem", item(5, 20999, 1));
    step(0.1);
    EXPECT_FALSE(panels().isPanelOpened("Panel_prompt"));
}

// Using an item asks for a number only when its acMax is 1 and the stack holds more than one; the
// prompt then runs from 1 to the full stack and starts at the full stack. With acMax 0 a stack of
// 7 sends a single use at once. Splitting leaves at least one behind: 5 gives a maximum of 4 and a
// start of 5 / 2 = 2, a stack of 2 allows only 1, and a stack of 1 sends nothing.
TEST_F(CmdTest, NumberPromptsHaveTheirBoundsAndStartValues) {
    define(10100, "经验丹", 0, /*acMax*/ 1);
    define(10101, "强化石", 0, /*acMax*/ 0);
    struct Case {
        const char* action;
        int type;
        int count;
        std::optional<std::array<int, 3>> minMaxInit;  // no dialog when empty
        const char* msg;
        const char* okTitle;
        uint16_t request;
        std::vector<int32_t> sent;  // fields of the request after OK (or at once without a dialog)
    };
    const Case cases[] = {
        {"bagUseItem", 10100, 7, std::array{1, 7, 7}, "请输入使用数量：", "批量使用", np::cReqBagUseItem, {6, 10100, 7}},
        {"bagUseItem", 10100, 1, std::nullopt, "", "", np::cReqBagUseItem, {6, 10100, 1}},
        {"bagUseItem", 10101, 7, std::nullopt, "", "", np::cReqBagUseItem, {6, 10101, 1}},
        {"splitItems", 10101, 5, std::array{1, 4, 2}, "请输入拆分数量：", nullptr, np::cReqSplitItem, {6, 10101, 2}},
        {"splitItems", 10101, 2, std::array{1, 1, 1}, "请输入拆分数量：", nullptr, np::cReqSplitItem, {6, 10101, 1}},
        {"splitItems", 10101, 1, std::nullopt, "", "", np::cReqSplitItem, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.action) + " of " + std::to_string(c.count));
        // Each case overwrites the same cell, so the bag and the action's parameters agree on type
        // and count.
        setBagCell(6, c.type, c.count);
        // Several cases share a request id, so only the growth since this count belongs to the
        // current case.
        const size_t before = sentInts(c.request, 3).size();
        cmds().execute(c.action, item(6, c.type, c.count));
        step(0.1);
        if (c.minMaxInit) {
            NumberDialog* d = numberDialog();
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->minimum(), (*c.minMaxInit)[0]);
            EXPECT_EQ(d->maximum(), (*c.minMaxInit)[1]);
            EXPECT_EQ(text("txt_input"), std::to_string((*c.minMaxInit)[2]));
            EXPECT_EQ(text("txt_msg"), c.msg);
            // A null title means that the button's text is not checked, which is the case for the
            // split prompts.
            if (c.okTitle) {
                EXPECT_EQ(text("btn_ok"), c.okTitle);
            }
            // Opening the prompt must not send anything yet; the request may follow only from the
            // tap on OK.
            EXPECT_EQ(sentInts(c.request, 3).size(), before);
            tap("btn_ok");
            step(0.5);
        } else {
            EXPECT_FALSE(panels().isPanelOpened("Panel_prompt_input"));
        }
        auto sent = sentInts(c.request, 3);
        // An empty list stands for "no request at all", as with a stack of 1 that cannot be split.
        if (c.sent.empty()) {
            EXPECT_EQ(sent.size(), before);
        } else {
            ASSERT_EQ(sent.size(), before + 1);
            EXPECT_EQ(sent.back(), c.sent);
        }
    }
}

// Covers both directions with one growing request log. The store starts at position 1000 with 25
// cells and the bag at 0 with 80. A move goes to the lowest free position, and a full target sends
// nothing and raises a notice instead.
TEST_F(CmdTest, DepotMovesTakeTheFirstFreeSlotOrSayTheStoreIsFull) {
    define(10101, "强化石");
    setBagCell(2, 10101, 1);
    setBagCell(1000, 10101, 1);
    cmds().execute("putToDepot", item(2, 10101));
    // Position 1000 is taken, so the item from bag position 2 goes to 1001.
    EXPECT_EQ(sentInts(np::cReqItemPositionExchange, 3).back(), (std::vector<int32_t>{2, 1001, 0}));
    for (int pos = 1000; pos < 1025; ++pos) setBagCell(pos, 10101, 1);
    cmds().execute("putToDepot", item(2, 10101));
    // Still only the first move: the full store, 1000 to 1024, stopped the second one.
    EXPECT_EQ(sentInts(np::cReqItemPositionExchange, 3).size(), 1u);
    ASSERT_FALSE(notices.empty());
    EXPECT_EQ(notices.back(), std::make_pair(std::string("仓库已满，请先整理仓库"), 0));
    // Bought warehouse slots extend the search.
    deliver(testserver::state::slotAdd(3, 0, 0));
    cmds().execute("putToDepot", item(2, 10101));
    // With three more slots the search runs past 1024 and finds 1025 free.
    EXPECT_EQ(sentInts(np::cReqItemPositionExchange, 3).back(), (std::vector<int32_t>{2, 1025, 0}));

    // The bag: positions 0 to 79, then the bought ones.
    for (int pos = 0; pos < 80; ++pos) setBagCell(pos, 10101, 1);
    notices.clear();
    cmds().execute("getFromDepot", item(1003, 10101));
    // The count of 2 is the two moves into the store; the full bag added none.
    EXPECT_EQ(sentInts(np::cReqItemPositionExchange, 3).size(), 2u);
    EXPECT_EQ(notices, (std::vector<std::pair<std::string, int>>{{"背包已满，请先整理背包", 0}}));
    cmds().execute("getFromLotteryDepot", item(1500, 10101));
    // Taking an item out of the lottery store uses its own request with just the position, so the
    // exchange log would not show a stray one. The bag is still full, and the second notice is the
    // only effect.
    EXPECT_TRUE(sentInts(np::cReqUndressItem, 1).empty());
    EXPECT_EQ(notices.size(), 2u);
    // This time the second number adds slots, and they belong to the bag: the first free position
    // after 0 to 79 is 80.
    deliver(testserver::state::slotAdd(3, 5, 0));
    cmds().execute("getFromDepot", item(1003, 10101));
    EXPECT_EQ(sentInts(np::cReqItemPositionExchange, 3).back(), (std::vector<int32_t>{1003, 80, 0}));
}

TEST_F(CmdTest, LotteryDepotTakesOneOutAndAsksForTheRedDotHalfASecondLater) {
    define(10101, "强化石");
    cmds().execute("getFromLotteryDepot", item(1500, 10101));
    EXPECT_EQ(sentInts(np::cReqUndressItem, 1), (std::vector<std::vector<int32_t>>{{1500}}));
    // The notice list shows digits in green.
    EXPECT_EQ(notices.back().first, "共提取<font color='#00FF00'>1</font>件装备");
    // The check is held back by half a second. At 0.4 seconds nothing may have been sent, and the
    // further 0.2 seconds bring the time to 0.6, past the delay.
    step(0.4);
    EXPECT_TRUE(scriptsTo("RedNodeManager").empty());
    step(0.2);
    EXPECT_EQ(scriptsTo("RedNodeManager"),
              (std::vector<Json>{{{"cmd", "checkRed"}, {"pName", "Panel_lottery"}, {"subIndex", 3}}}));
}

TEST_F(CmdTest, OpenPanelGuardsStopTheMagicWeaponAndRecyclingScreens) {
    cmds().execute("openPanel", {{"pName", "Panel_fabao"}});
    // The flags value is 1 here, unlike the 0 of the full-store notices, so the pair checks both
    // text and flags.
    EXPECT_EQ(notices, (std::vector<std::pair<std::string, int>>{{"激活法宝后开启.", 1}}));
    cmds().execute("openPanel", {{"pName", "Panel_recycle"}});
    EXPECT_EQ(notices.back(), std::make_pair(std::string("Vip<font color='#00FF00'>2</font>开启装备随身回收"), 1));
    // Below VIP level 2 the refusal does more than show a notice: it also asks the script to go to
    // the named NPC.
    EXPECT_EQ(scriptsTo("posnpc.onPanelData"), (std::vector<Json>{{{"cmd", "go"}, {"npc_name", "回收员"}}}));
    Session::current()->gameVars().viplevel = 2;
    notices.clear();
    cmds().execute("openPanel", {{"pName", "Panel_recycle"}});
    EXPECT_TRUE(notices.empty());
    // Still the one request from the refused attempt, as the list was not cleared; at level 2 the
    // guard neither warns nor sends the player to the NPC.
    EXPECT_EQ(scriptsTo("posnpc.onPanelData").size(), 1u);
    // Any other screen opens with the given event, and closes again.
    cmds().execute("openPanel", {{"pName", "Panel_set"}, {"event", Json::object()}});
    step(0.5);
    EXPECT_TRUE(panels().isPanelOpened("Panel_set"));
    cmds().execute("closePanel", {{"pName", "Panel_set"}, {"noSound", true}});
    step(1);
    EXPECT_FALSE(panels().isPanelOpened("Panel_set"));
}

// Checks how action parameters map to script fields. A nested item is flattened: "nitem" with
// position 3 and type 10430 becomes mPos 3 and mTypeID 10430. With a null index or null parameters
// nothing is sent, yet execute() still returns true, because the return value tells whether the
// action has an operation and not whether it sent something.
TEST_F(CmdTest, ScriptRequestsCarryTheirFields) {
    struct Case {
        const char* action;
        Json params;
        const char* entry;
        std::optional<Json> sent;  // nothing sent when empty
    };
    const Case cases[] = {
        {"putToGuildDepot", item(3, 10101), "newgui.PanelGuild.onPanelData", Json{{"cmd", "putToGuildDepot"}, {"mPos", 3}}},
        {"getFromGuildDepot", {{"mTypeID", 10101}, {"mPos", 12}}, "newgui.PanelGuild.onPanelData",
         Json{{"cmd", "getFromGuildDepot"}, {"mTypeID", 10101}, {"mPos", 12}}},
        {"fumoItem", {{"nitem", item(3, 10430)}, {"mIndex", 2}}, "newgui.PanelFabao.onPanelData",
         Json{{"cmd", "fumoItem"}, {"mPos", 3}, {"mTypeID", 10430}, {"mIndex", 2}}},
        {"fumoItem", {{"nitem", item(3, 10430)}, {"mIndex", nullptr}}, "newgui.PanelFabao.onPanelData", std::nullopt},
        {"choseXuyuanItem", {{"mIndex", 4}}, "newgui.PanelLottery.onPanelData", Json{{"cmd", "choseXuyuanItem"}, {"mIndex", 4}}},
        {"putToGuildDepot", nullptr, "newgui.PanelGuild.onPanelData", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.action) + " " + c.params.dump());
        clearScriptRequests();
        EXPECT_TRUE(cmds().execute(c.action, c.params));
        if (c.sent) {
            EXPECT_EQ(scriptsTo(c.entry), std::vector<Json>{*c.sent});
        } else {
            // Looks at the requests to all entries, so a request sent to the wrong script would
            // show up as well.
            EXPECT_TRUE(scriptRequests().empty());
        }
    }
}

// The return value and the callback go together: an action without an operation gives false and
// leaves the count at 0, whether its name is "fenjieMohe" or wholly unknown.
TEST_F(CmdTest, TheCallbackRunsOnlyForAnActionWithAnOperation) {
    int called = 0;
    auto cb = [&] { ++called; };
    EXPECT_FALSE(cmds().execute("fenjieMohe", Json::object(), cb));
    EXPECT_FALSE(cmds().execute("noSuchAction", Json::object(), cb));
    EXPECT_EQ(called, 0);
    EXPECT_TRUE(cmds().execute("undressItem", item(-4, 20005), cb));
    EXPECT_EQ(called, 1);
    // The negative position reaches the request unchanged, with no bag cell or definition set up
    // for it.
    EXPECT_EQ(sentInts(np::cReqUndressItem, 1), (std::vector<std::vector<int32_t>>{{-4}}));
}

TEST_F(CmdTest, OtherScreensTakeTheChatLinkTheTradeOfferAndTheMagicWeaponTab) {
    // One object stands in for three screens and writes their calls into a single list, so the
    // order across them can be compared as well as the arguments.
    struct Screens : services::ChatItemInput, services::TradeOffer, services::MagicWeaponTabs {
        std::vector<std::string> calls;
        void addEquipToMsg(int pos) override { calls.push_back("chat " + std::to_string(pos)); }
        void addItems(int pos) override { calls.push_back("trade " + std::to_string(pos)); }
        bool selectTab(int tab) override {
            calls.push_back("fabao " + std::to_string(tab));
            return true;
        }
    } screens;
    auto& provided = Session::current()->provided();
    auto chat = provided.provide<services::ChatItemInput>(&screens);
    auto trade = provided.provide<services::TradeOffer>(&screens);
    auto fabao = provided.provide<services::MagicWeaponTabs>(&screens);
    const auto& calls = screens.calls;
    cmds().execute("sendChat", item(8, 10101));
    // No trade under way: nothing is offered.
    cmds().execute("tradeItem", item(8, 10101));
    // Has two effects: tab 1 is selected through the provided service, and the item at position 9
    // is used once, seen as the final 1 in the request.
    cmds().execute("changeFabao", item(9, 10460));
    // "trade 8" does not appear although a trade service is provided, so the guard looks at the
    // trade itself and not at whether a screen is there to take the offer.
    EXPECT_EQ(calls, (std::vector<std::string>{"chat 8", "fabao 1"}));
    EXPECT_EQ(sentInts(np::cReqBagUseItem, 3).back(), (std::vector<int32_t>{9, 10460, 1}));
}

// Needs no running client, since synthesisTab() works from the type and the definition alone. An
// empty optional means that no tab fits and nothing should be opened.
TEST(CmdSynthesisTab, EveryBranchLeadsToItsTab) {
    using Tab = CmdManager::SynthesisTab;
    struct Case {
        int type;
        int needLevel, zsLevel, macMax;
        const char* name;
        std::optional<Tab> tab;
    };
    // For divine pieces the sub-tab is half the rebirth level minus 1: level 8 gives 8 / 2 - 1 =
    // 3. For illusion pieces it is the last digit plus 1, so 310003 gives 4. For other equipment a
    // rebirth level wins over the plain level: level 70 alone leads to tab 1, but with rebirth
    // level 3 to tab 2. For the material 10300, macMax 305 leads to tab 3, sub-tab 5, while 10301
    // with macMax 7 leads to tab 5, sub-tab 7.
    const Case cases[] = {
        // Extra armour pieces: t mod 10 below 5, sub-tab t mod 10 + 1.
        {110000, 0, 0, 0, "护肩", Tab{"Panel_hecheng", 6, 1}},
        {110004, 0, 0, 0, "护肩", Tab{"Panel_hecheng", 6, 5}},
        {110005, 0, 0, 0, "护肩", std::nullopt},
        // Divine pieces by rebirth level; 11 and 12 open nothing.
        {21001, 0, 4, 0, "神剑", Tab{"Panel_hecheng", 3, 1}},
        {21001, 0, 6, 0, "神剑", Tab{"Panel_hecheng", 3, 2}},
        {21001, 0, 8, 0, "神剑", Tab{"Panel_hecheng", 3, 3}},
        {21001, 0, 10, 0, "神剑", Tab{"Panel_hecheng", 3, 4}},
        {21001, 0, 11, 0, "神剑", std::nullopt},
        // Zodiac pieces: sub-tab t mod 10, 0 to 3.
        {160010, 0, 0, 0, "生肖", Tab{"Panel_hecheng", 7, 0}},
        {160002, 0, 0, 0, "生肖", Tab{"Panel_hecheng", 7, 2}},
        {160004, 0, 0, 0, "生肖", std::nullopt},
        // Illusion pieces.
        {310003, 0, 0, 0, "幻装", Tab{"Panel_hecheng", 8, 4}},
        {310005, 0, 0, 0, "幻装", std::nullopt},
        // Other equipment: by level from 60, else by rebirth level.
        {20005, 60, 0, 0, "剑", Tab{"Panel_hecheng", 1, 1}},
        {20005, 70, 0, 0, "剑", Tab{"Panel_hecheng", 1, 2}},
        {20005, 80, 0, 0, "剑", Tab{"Panel_hecheng", 1, 3}},
        {20005, 50, 0, 0, "剑", std::nullopt},
        {20005, 70, 3, 0, "剑", Tab{"Panel_hecheng", 2, 1}},
        {20005, 0, 7, 0, "剑", Tab{"Panel_hecheng", 2, 3}},
        {20005, 0, 12, 0, "剑", std::nullopt},
        // Materials.
        {10305, 0, 0, 5, "黄金戒指碎片", Tab{"Panel_tejie", 0, 0}},
        {10300, 0, 0, 305, "材料", Tab{"Panel_hecheng", 3, 5}},
        {12003, 0, 0, 5, "宝石", std::nullopt},
        {10301, 0, 0, 7, "材料", Tab{"Panel_hecheng", 5, 7}},
        {10302, 0, 0, 0, "材料", std::nullopt},
        {10003, 0, 0, 5, "药", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + c.name + " lv " + std::to_string(c.needLevel) + " zs " +
                     std::to_string(c.zsLevel));
        ItemDef def;
        def.mTypeID = c.type;
        def.mName = c.name;
        // The required level sits in mNeedParam, apart from the rebirth level in mNeedZsLevel;
        // swapping the two would send equipment to the wrong tab.
        def.mNeedParam = c.needLevel;
        def.mNeedZsLevel = c.zsLevel;
        def.mMACMax = c.macMax;
        // Compares whole optionals, so a case without a tab fails if any tab comes back, and the
        // others must match in panel, tab and sub-tab.
        EXPECT_EQ(CmdManager::synthesisTab(c.type, def), c.tab);
    }
}

}  // namespace
