// The script answers that change the kept bag and the purse (forge, NPC sale, job change, choice
// gifts), and the kept-bag helpers under them.
#include <gtest/gtest.h>

#include <set>

#include "app/net/NetProtocol.h"
#include "testserver/Bag.h"
#include "testserver/Purse.h"
#include "testserver/script/KeptBag.h"
#include "testserver/script/ScriptRouter.h"
#include "testserver/script/fashion.h"
#include "testserver/script/forge.h"
#include "testserver/script/tips.h"
#include "app/panels/items/JobExchange.h"

namespace ts = testserver;
namespace kb = testserver::script::keptbag;
using platform::Json;
using testserver::script::Request;

namespace {

// The purse, the forge state and the fashion ledger are looked up by this number alone, not
// through the router, so what one test leaves in them would reach the next. SetUp therefore
// empties them.
constexpr int kSession = 41;
constexpr const char* kSynthesis = "newgui.PanelHecheng.handlePanelData";
constexpr const char* kForge = "newgui.PanelDuanzao.handlePanelData";

// What one request told the client, sorted by message kind. An empty list means that nothing of
// the kind was sent, which several tests rely on.
struct Answered {
    std::vector<std::string> notices;
    std::vector<std::pair<int, int>> changes;  // (position, type) told to the client
    std::vector<Json> pushes;
    std::vector<double> goldChanges;
    std::vector<std::pair<int, int>> levels;  // (level, rebirth level) told
};

// A router with the script areas on it and a bag the test owns. A test lays items into the map,
// asks an entry, and then reads both the told messages and the map itself.
class ForgeArea : public ::testing::Test {
protected:
    void SetUp() override {
        testserver::script::addScriptAreas(router);
        // The address of the fixture's map is handed out for whatever session is asked, so changes
        // the handlers make to the bag show directly in items.
        router.keptItems = [this](int) { return &items; };
        ts::purseOf(kSession) = {};
        testserver::script::forgeState(kSession) = {};
        testserver::script::fashionLedger(kSession) = {};
    }

    // Routes a request and decodes what it replies with. The reply writes into the local result by
    // reference, so the answers have to come while route() runs; one sent later would find the
    // result gone.
    Answered ask(const char* entry, const Json& data) {
        Answered a;
        Request r = Request::of(kSession, entry, data.dump());
        r.reply = [&a](const ts::Writer& w) {
            native::ByteArray b(w.bytes());
            // A message starts with its id, and its fields can only be read in the order they were
            // written. Fields a test does not need are still read, to reach those behind them.
            switch (b.readUShort()) {
                case NetProtocol::cNotifyAlert:
                    b.readInt();
                    b.readInt();
                    a.notices.push_back(b.readString());
                    break;
                case NetProtocol::cNotifyItemChange: {
                    // The position is read into a variable first because C++ leaves the order of
                    // evaluating call arguments open. Two reads inside one call could swap
                    // position and type.
                    const int pos = b.readInt();
                    a.changes.emplace_back(pos, b.readInt());
                    break;
                }
                case NetProtocol::cNotifyPushLuaTable:
                    // The push's type is read and dropped, so tests tell pushes apart by their
                    // content. Text that does not decode becomes a null Json, still counted as a
                    // push.
                    b.readString();
                    a.pushes.push_back(platform::decodeJson(b.readString()).value_or(Json()));
                    break;
                case NetProtocol::cNotifyLevelChange: {
                    const int level = b.readInt();
                    a.levels.emplace_back(level, b.readInt());
                    break;
                }
                case NetProtocol::cNotifyGameMoneyChange:
                    // Two doubles and two ints come before the gold change. The casts to void give
                    // both branches of the conditional the same type.
                    for (int k = 0; k < 4; ++k) k < 2 ? void(b.readDouble()) : void(b.readInt());
                    a.goldChanges.push_back(b.readDouble());
                    break;
                default: break;
            }
        };
        // A false result means the router did not take the entry. The message uses entry and data,
        // not the request, which has been moved from.
        EXPECT_TRUE(router.route(std::move(r))) << entry << " " << data.dump();
        return a;
    }
    int count(int type) const { return kb::count(items, type); }

    testserver::script::Router router;
    kb::Items items;
};

Json merge(const char* action, Json params) { return {{"actionid", action}, {"params", std::move(params)}}; }

}  // namespace

TEST_F(ForgeArea, GivingStacksUpToTheStackSizeAndChangesNothingWhenItDoesNotFit) {
    ts::state::defTable()[77001] = {.name = "堆叠", .type = 77001, .stackMax = 10};
    Request r = Request::of(kSession, kSynthesis, "{}");
    items[0] = {.pos = 0, .type = 77001, .number = 7};
    items[1] = {.pos = 1, .type = 40011, .number = 1};
    // Of the 15, 3 bring the stack at position 0 from 7 to 10, 10 fill position 2, since another
    // type holds position 1, and the last 2 start position 3.
    EXPECT_TRUE(kb::give(r, items, 77001, 15));
    EXPECT_EQ(items[0].number, 10) << "the stack fills first";
    EXPECT_EQ(items[2].number, 10) << "then the first free position";
    EXPECT_EQ(items[3].number, 2);
    // With every further position taken, the one place left is the stack of 2 at position 3, which
    // has room for 8. Giving 9 is thus one too many, and a partial gift would show in the count.
    for (int pos = 4; pos < kb::kOpenEnd; ++pos) items[pos] = {.pos = pos, .type = 40011};
    const auto before = items;
    EXPECT_FALSE(kb::give(r, items, 77001, 9));
    EXPECT_EQ(items.size(), before.size());
    EXPECT_EQ(count(77001), 22) << "nothing given";
    // Of the 22 held, 12 go: the 10 at position 0, whose entry leaves the map, and 2 from the next
    // stack, which leaves 8 there and 2 at position 3.
    kb::take(r, items, 77001, 12);
    EXPECT_EQ(count(77001), 10);
    EXPECT_FALSE(items.count(0)) << "the lowest position empties first";
}

TEST_F(ForgeArea, EquipmentMergesTakeTheLowerPiecesFromTheBag) {
    ask(kSynthesis, {{"actionid", "reqEquipInfo"}, {"index", 110}});  // defines the lists
    ask(kSynthesis, {{"actionid", "reqEquipInfo"}, {"index", 70}});
    items[5] = {.pos = 5, .type = 506003};
    items[9] = {.pos = 9, .type = 506001};
    auto info = ask(kSynthesis, {{"actionid", "reqEquipInfo"}, {"index", 70}});
    ASSERT_EQ(info.pushes.size(), 1u);
    EXPECT_EQ(info.pushes[0]["result"]["lows"], Json::array({5, 9})) << "positions of the 60-level pieces";
    EXPECT_EQ(info.pushes[0]["result"]["highs"], Json::array({1, 0, 1, 0, 0}));

    struct Case {
        int level, row, target;
        bool made;
        const char* notice;
    } cases[] = {
        {70, 1, 507001, false, "材料不足，无法合成"},  // the first two rows need 8
        {70, 3, 507002, false, "合成数据有误"},        // not the row's target
        {70, 3, 507003, true, "合成成功"},             // two of any 60-level piece
        {70, 4, 507004, false, "材料不足，无法合成"},  // none left
    };
    // The rows share one bag, so their order matters. The two refusals must leave both 60-level
    // pieces in place for the third row to use up, and the fourth then finds nothing.
    for (const auto& c : cases) {
        auto a = ask(kSynthesis, merge("btnMergeEquip", {{"typeId", c.target}, {"hcLevel", c.level}, {"index", c.row}}));
        EXPECT_EQ(a.notices, std::vector<std::string>{c.notice}) << c.row;
        EXPECT_EQ(count(c.target), c.made ? 1 : 0) << c.row;
        // A merge that names a wrong target gets its notice alone. A merge made or refused for
        // lack of material also gets one push.
        ASSERT_EQ(a.pushes.size(), c.notice == std::string("合成数据有误") ? 0u : 1u);
    }
    EXPECT_EQ(count(506001) + count(506003), 0);

    // Above 100 only the row's own broken piece counts.
    items[20] = {.pos = 20, .type = 510001};
    // Two pieces lie in the bag, but of different rows. That would do for the 70-level merge above
    // and is refused here, until a second 510001 is added.
    items[21] = {.pos = 21, .type = 510002};
    auto refused = ask(kSynthesis, merge("btnMergeEquip", {{"typeId", 511001}, {"hcLevel", 110}, {"index", 1}}));
    EXPECT_EQ(refused.notices, std::vector<std::string>{"材料不足，无法合成"});
    items[22] = {.pos = 22, .type = 510001};
    auto made = ask(kSynthesis, merge("btnMergeEquip", {{"typeId", 511001}, {"hcLevel", 110}, {"index", 1}}));
    EXPECT_EQ(made.notices, std::vector<std::string>{"合成成功"});
    EXPECT_EQ(count(511001), 1);
    EXPECT_EQ(count(510002), 1) << "the other row's piece stays";
}

TEST_F(ForgeArea, MaterialMergesMakeOneOrAsManyAsTheBagAllows) {
    items[3] = {.pos = 3, .type = 10009, .number = 12};
    // A single merge takes 5 stones whatever more the bag holds: 12 leave 7.
    auto one = ask(kSynthesis, merge("btnMergeMet", {{"typeId", 10010}, {"lower_num", 12}, {"index", 1}, {"hctype", "single"}}));
    EXPECT_EQ(one.notices, std::vector<std::string>{"合成成功"});
    EXPECT_EQ(count(10009), 7);
    EXPECT_EQ(count(10010), 1);
    items[4] = {.pos = 4, .type = 10009, .number = 8};
    // The 7 left and the 8 added make 15, enough for three merges of 5. With the stone made
    // before, that gives 4.
    auto all = ask(kSynthesis, merge("btnMergeMet", {{"typeId", 10010}, {"lower_num", 15}, {"index", 1}, {"hctype", "mul"}}));
    EXPECT_EQ(all.notices, std::vector<std::string>{"合成成功"});
    EXPECT_EQ(count(10009), 0);
    EXPECT_EQ(count(10010), 4) << "one stack of the made stones";
    auto none = ask(kSynthesis, merge("btnMergeMet", {{"typeId", 10010}, {"lower_num", 0}, {"index", 1}, {"hctype", "mul"}}));
    EXPECT_EQ(none.notices, std::vector<std::string>{"材料不足，无法合成"});
    auto wrong = ask(kSynthesis, merge("btnMergeMet", {{"typeId", 10011}, {"index", 2}, {"hctype", "single"}}));
    EXPECT_EQ(wrong.notices, std::vector<std::string>{"合成数据有误"}) << "not a row of that category";
    EXPECT_EQ(count(10010), 4);
}

TEST_F(ForgeArea, AnEnhancementIsPaidInGoldOrRefused) {
    ask(kForge, {{"actionid", "reqCurAttr"}});
    // SetUp left the purse empty, so gold is what is missing. Neither the level nor the 30 stones
    // may move on a refusal.
    auto refused = ask(kForge, {{"actionid", "btnQiangHua"}});
    EXPECT_EQ(refused.notices, std::vector<std::string>{"金币不足"});
    EXPECT_EQ(testserver::script::forgeState(kSession).levels[0], 0);
    EXPECT_EQ(testserver::script::forgeState(kSession).stones, 30) << "no stones spent";

    // 120000 covers two enhancements at 50000 and leaves 20000, too little for a third. The
    // refused third must leave that rest as it is.
    ts::purseOf(kSession).gold = 120000;
    auto paid = ask(kForge, {{"actionid", "btnQiangHua"}});
    EXPECT_EQ(paid.notices, std::vector<std::string>{"强化成功"});
    EXPECT_EQ(paid.goldChanges, std::vector<double>{-50000.0}) << "the needGood of level 1";
    EXPECT_EQ(ts::purseOf(kSession).gold, 70000);
    // The next cell costs the same (level 0 to 1); the one after that, too little gold is left.
    EXPECT_EQ(ask(kForge, {{"actionid", "btnQiangHua"}}).notices, std::vector<std::string>{"强化成功"});
    EXPECT_EQ(ask(kForge, {{"actionid", "btnQiangHua"}}).notices, std::vector<std::string>{"金币不足"});
    EXPECT_EQ(ts::purseOf(kSession).gold, 20000);
}

TEST_F(ForgeArea, TheNpcBuysWhatTheBagHolds) {
    items[2] = {.pos = 2, .type = 10101, .number = 20};  // "强化石", bought at 25000 each
    // Finds the shop's list among the pushes by its panel name. Without one it gives a null Json,
    // so the comparison fails instead of reading something else.
    auto listed = [](const Answered& a) {
        for (const Json& p : a.pushes)
            if (p.value("name", "") == "Panel_huishou") return p["event"]["item_data"];
        return Json();
    };
    auto open = ask("npc.huishou.onPanelData", {{"actionid", "reqOpen"}});
    EXPECT_EQ(listed(open), Json::array({{{"item", "强化石"}, {"num", 20}, {"gold", 25000}}}))
        << "only goods the bag holds, by the bag's count";
    // Both ask for 21. For the potion the kind itself is refused, whatever the number, while the
    // stone is bought but 21 is one more than the bag holds.
    const char* refusals[][2] = {{"魔法药", "该道具不可回收"}, {"强化石", "回收数量有误"}};
    for (const auto& [item, why] : refusals) {
        auto a = ask("npc.huishou.onPanelData", {{"actionid", "reqHuishou"}, {"item", item}, {"num", 21}});
        EXPECT_EQ(a.notices, std::vector<std::string>{why}) << item;
    }
    EXPECT_EQ(count(10101), 20);
    auto sold = ask("npc.huishou.onPanelData", {{"actionid", "reqHuishou"}, {"item", "强化石"}, {"num", 5}});
    EXPECT_EQ(count(10101), 15);
    // 5 stones at 25000 make 125000, told as one gain and added to a purse that started empty.
    EXPECT_EQ(sold.goldChanges, std::vector<double>{125000.0});
    EXPECT_EQ(ts::purseOf(kSession).gold, 125000);
    EXPECT_EQ(listed(sold)[0]["num"], 15);
}

TEST_F(ForgeArea, AJobChangeTellsTheWorldAndTheExchangeTakesThePieceFromItsPosition) {
    std::vector<std::pair<int, int>> changed;
    // The test stands in for the world here. The change is merely recorded, and roleJob goes on
    // answering 100 because nothing carries the new job back to it.
    router.changeRoleJob = [&](int session, int job) { changed.emplace_back(session, job); };
    router.roleJob = [](int) { return 100; };
    ask("npc.changejob.onPanelData", {{"cmd", "reqChange"}, {"index", 101}});
    EXPECT_EQ(changed, (std::vector<std::pair<int, int>>{{kSession, 101}}));
    testserver::script::fashionLedger(kSession).jifen = 1000;

    const itempages::ExchangeRow* row = itempages::exchangeRow(1, 1);
    ASSERT_NE(row, nullptr);
    // The row names the warrior's piece, and pieceOf turns it into the one for a job and gender.
    // The two types differ in the job alone, 100 against 101.
    const int old = itempages::pieceOf(row->warriorId, 100, 200), now = itempages::pieceOf(row->warriorId, 101, 200);
    const Json trade{{"cmd", "resDuihuan"}, {"mTab", 1}, {"mIndex", 1}, {"typeId", old}, {"pos", 6}};
    // The bag is still empty, so the piece the request names is not at position 6. The check has
    // to come before the points are taken.
    auto refused = ask("npc.changejob.onPanelData", trade);
    EXPECT_EQ(refused.notices, std::vector<std::string>{"背包中没有该装备"});
    EXPECT_EQ(testserver::script::fashionLedger(kSession).jifen, 1000) << "no points spent";
    items[6] = {.pos = 6, .type = old};
    auto traded = ask("npc.changejob.onPanelData", trade);
    EXPECT_EQ(traded.notices, std::vector<std::string>{"兑换成功"});
    // The new piece replaces the old one in its own position, told as a single change. Nothing is
    // taken out and laid elsewhere.
    EXPECT_EQ(items[6].type, now);
    EXPECT_EQ(traded.changes, (std::vector<std::pair<int, int>>{{6, now}}));
    EXPECT_EQ(testserver::script::fashionLedger(kSession).jifen, 1000 - row->points);
}

TEST_F(ForgeArea, ARebirthTellsTheRolesOwnLevel) {
    testserver::script::FashionLedger& ledger = testserver::script::fashionLedger(kSession);
    ledger.lvzs = 0;
    ledger.level = 66;
    ledger.exp = 100000;
    // Without a role record the page's demo level goes out with the new rebirth.
    auto demo = ask("newgui.PanelReborn.onPanelData", {{"cmd", "reborn"}});
    EXPECT_EQ(demo.levels, (std::vector<std::pair<int, int>>{{66, 1}}));
    // With one, the rebirth goes to the role's record at the role's own level (its record tells
    // the client), and a level-70 role of rebirth 1 needs the level of rebirth 2 (65).
    std::vector<std::pair<int, int>> grown;
    // The level 70 differs from the ledger's 66 on purpose, so the assertions show which of the
    // two the rebirth used.
    router.role = [](int) {
        testserver::RoleView v;
        v.level = 70;
        v.rebirth = 1;
        return std::optional<testserver::RoleView>(v);
    };
    // Returning true says that the record took the growth. The script then sends no level message
    // of its own, which the empty levels list checks.
    router.setRoleGrowth = [&](int, int level, int rebirth) {
        grown.emplace_back(level, rebirth);
        return true;
    };
    auto a = ask("newgui.PanelReborn.onPanelData", {{"cmd", "reborn"}});
    EXPECT_TRUE(a.levels.empty()) << "the record tells the level";
    EXPECT_EQ(grown, (std::vector<std::pair<int, int>>{{70, 2}})) << "not the rebirth page's demo level";
}

TEST(DemoBag, EveryItemHasItsOwnPosition) {
    std::set<int> positions;
    // insert() reports false in second for a value already in the set, so the first repeated
    // position fails with its number.
    for (const auto& it : ts::bag::demoBag()) EXPECT_TRUE(positions.insert(it.pos).second) << "position " << it.pos;
}

// A choice gift: its list comes only with a gift used, a choice out of range keeps it open, the
// choice takes the gift and gives the item once; the gold pouch's use-all pays its gold.
TEST_F(ForgeArea, AChoiceGiftGivesTheChoiceOnceAndThePouchPaysItsGold) {
    constexpr const char* kChoice = "item.panel.onPanelData";
    const Json choose{{"cmd", "choiceGift"}, {"index", 1}};
    EXPECT_EQ(ask(kChoice, choose).notices, std::vector<std::string>{"没有可选择的礼包"}) << "no gift used";
    // offerChoice answers null for an item that has no choices, so the caller has no dialog to
    // open.
    EXPECT_TRUE(testserver::script::offerChoice(router, kSession, 10101).is_null()) << "a stone is no gift";
    items[15] = {.pos = 15, .type = 10150, .number = 1};
    // Offering does not use up the gift: it stays in the bag until a valid choice is made, so the
    // wrong choices below cost nothing.
    const Json open = testserver::script::offerChoice(router, kSession, 10150);
    EXPECT_EQ(open, Json({{"name", "Panel_confirm"}, {"event", {{"items", {"金币袋", "强化石", "经验丹"}}, {"cmd", "choiceGift"}}}}));
    // Choices count from 1 and the list holds three, so 0 and 4 are the first values outside on
    // either side.
    for (int index : {0, 4}) {
        const Answered a = ask(kChoice, {{"cmd", "choiceGift"}, {"index", index}});
        EXPECT_EQ(a.notices, std::vector<std::string>{"选择有误"}) << index;
        EXPECT_TRUE(a.pushes.empty()) << "the list stays open";
    }
    // The same request that was refused at the start now succeeds, because an offer stands.
    // Success ends the offer, so repeating it is refused again below.
    const Answered chosen = ask(kChoice, choose);
    EXPECT_EQ(chosen.notices, std::vector<std::string>{"获得金币袋*1"});
    EXPECT_EQ(chosen.pushes, std::vector<Json>{Json({{"name", "Panel_confirm"}})});
    EXPECT_EQ(count(10150), 0);
    EXPECT_EQ(count(10151), 1);
    EXPECT_EQ(ask(kChoice, choose).notices, std::vector<std::string>{"没有可选择的礼包"}) << "one choice a gift";
    // The gift gone before the choice: nothing given.
    testserver::script::offerChoice(router, kSession, 10150);
    // The offer was made although no such gift lies in the bag any more. The bag is looked at
    // again when the choice arrives, and that is what stops the item from being given.
    EXPECT_EQ(ask(kChoice, choose).notices, std::vector<std::string>{"礼包已不在背包中"});
    EXPECT_EQ(count(10151), 1);

    // With the pouch gained by the choice the bag now holds two of them. Use-all empties both, and
    // the 20000 is their sum, told in one notice and one gold change.
    items[20] = {.pos = 20, .type = 10151, .number = 1};
    const Answered used = ask("player.onPanelData", {{"cmd", "useAllItem"}, {"mTypeID", 10151}, {"mBagType", 1}});
    EXPECT_EQ(used.notices, std::vector<std::string>{"获得金币20000"});
    EXPECT_EQ(used.goldChanges, std::vector<double>{20000});
    EXPECT_EQ(ts::purseOf(kSession).gold, 20000);
    EXPECT_EQ(count(10151), 0);
    // With no pouch left the request is refused with a notice rather than paying nothing silently.
    EXPECT_EQ(ask("player.onPanelData", {{"cmd", "useAllItem"}, {"mTypeID", 10151}}).notices,
              std::vector<std::string>{"没有可使用的物品"});
}
