// Where an item is found: the item source's ways, whose shop way opens the quick buy of the shop
// that sells the item, and the companion check of the mini map.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ScriptAnswers.h"

#include "testserver/script/ScriptRouter.h"
#include "testserver/script/shops.h"

namespace ts = testserver;
namespace sc = testserver::script;
using platform::Json;

namespace {

constexpr const char* kSource = "newgui.ItemSource.onPanelData";

using scriptanswers::Answered;
using ItemSourceWays = scriptanswers::ScriptAreas;

TEST_F(ItemSourceWays, TheShopsThatSellAnItemGiveItsQuickBuyType) {
    const struct {
        const char* item;
        std::optional<int> type;
    } cases[] = {{"羽毛", 0}, {"强化石", 0}, {"金创药", 0}, {"黄金戒指碎片", 0}, {"强效金创药", 0}, {"木剑", std::nullopt}, {"", std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(sc::quickShopOf(c.item), c.type) << c.item;
}

TEST_F(ItemSourceWays, TheFeathersSourceHasAShopWayWhoseGoButtonOpensTheQuickBuy) {
    const Answered source = ask(kSource, {{"cmd", "alert"}, {"mType", "yumao"}, {"itemName", "羽毛"}, {"itemToBuy", "羽毛"}});
    ASSERT_EQ(source.pushes.size(), 1u);
    const Json ways = source.pushes[0].second["event"]["srcs"];
    ASSERT_EQ(ways.size(), 2u);
    EXPECT_EQ(ways[1]["name"], "shop");
    EXPECT_EQ(ways[1]["desp"], "商城购买羽毛");
    // Nothing to buy: the dungeon way alone.
    EXPECT_EQ(ask(kSource, {{"cmd", "alert"}, {"mType", "needfight"}, {"itemName", ""}}).pushes[0].second["event"]["srcs"].size(), 1u);

    const Answered go = ask(kSource, {{"cmd", "btn_go"}, {"mType", "shop"}, {"itemToBuy", "羽毛"}});
    ASSERT_EQ(go.pushes.size(), 1u);
    EXPECT_EQ(go.pushes[0].first, "openPanel");
    EXPECT_EQ(go.pushes[0].second, Json({{"name", "Panel_quickshop"}, {"event", {{"itemToBuy", "羽毛"}, {"shopType", 0}}}}));
    // Other ways, an item no shop sells and an item given by number are told where they go.
    const struct {
        Json data;
        const char* notice;
    } told[] = {{{{"cmd", "btn_go"}, {"mType", "羽毛副本"}, {"itemToBuy", "羽毛"}}, "前往：羽毛副本"},
                {{{"cmd", "btn_go"}, {"mType", "shop"}, {"itemToBuy", "木剑"}}, "前往：shop"},
                {{{"cmd", "btn_go"}, {"mType", "shop"}, {"itemToBuy", 10101}}, "前往：shop"}};
    for (const auto& t : told) {
        const Answered a = ask(kSource, t.data);
        EXPECT_TRUE(a.pushes.empty()) << t.data.dump();
        EXPECT_EQ(a.notices, std::vector<std::string>{t.notice}) << t.data.dump();
    }
}

// Without a role the check tells no companion; a role's resting companion is told at rest until
// it is called out.
TEST_F(ItemSourceWays, TheCompanionCheckTellsTheRolesCompanionAtRestUntilItIsCalledOut) {
    const Answered a = ask("newgui.PanelHero.onPanelData", {{"cmd", "reqHeroInfo"}});
    ASSERT_FALSE(a.pushes.empty());
    EXPECT_EQ(a.pushes[0].second, Json({{"cmd", "resHeroInfo"}, {"state", 1}, {"herolv", 0}}));
    router.role = [](int) {
        ts::RoleView v;
        v.companion = 3;
        return std::optional<ts::RoleView>(v);
    };
    EXPECT_EQ(ask("newgui.PanelHero.onPanelData", {{"cmd", "reqHeroInfo"}}).pushes[0].second,
              Json({{"cmd", "resHeroInfo"}, {"state", 0}, {"herolv", 3}}));
    ask("newgui.PanelHero.onPanelData", {{"actionid", "genhero"}, {"curid", 1}});
    EXPECT_EQ(ask("newgui.PanelHero.onPanelData", {{"cmd", "reqHeroInfo"}}).pushes[0].second,
              Json({{"cmd", "resHeroInfo"}, {"state", 1}, {"herolv", 3}}));
}

}  // namespace
