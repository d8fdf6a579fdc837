// The protective aura and the HP and defence lines in the running client under the stepped clock,
// answered by the test server's lines area.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LinesFixture.h"
#include "app/panels/growth/Panel_blood.h"
#include "app/panels/growth/Panel_huti.h"
#include "engine/ui/ListView.h"
#include "testserver/GameState.h"

using engine::ui::Widget;
using platform::Json;

namespace {

// Taps, server replies and pushed data drive the aura, HP and defence panels, and the checks read
// back button titles, brightness, star cells, effects and the requests sent. Tests that depend on
// server state fill the ledger before opening a panel, because the opening request is answered
// from it. After that, state reaches a panel either through a tap followed by step(), which gives
// the server's answer time to arrive, or through push(), which delivers a hand-built reply. Checks
// placed between a tap and its step() therefore see the button before the answer.
constexpr const char* kHuti = "newgui.PanelHuti.onPanelData";

class StarLines : public LinesScreenTest {
protected:
    // Overriding SetUp replaces the base version, so it has to be called explicitly, and before
    // openGate, which works on the client set up there.
    void SetUp() override {
        LinesScreenTest::SetUp();
        openGate({"Panel_huti", "Panel_blood", "Panel_dun"});
    }
    // Builds an aura reply. nxtJie is jie + 1 even at the top stage, so the panel has to recognise
    // the top from its maximum. A null need leaves the key out instead of sending null, which the
    // tests use for a reply without a cost. The entries of extra land beside lvInfo and are
    // written last, so they replace equal keys.
    static Json hutiData(int jie, int star, Json need, Json extra = Json::object()) {
        Json d{{"cmd", "getHutiData"}, {"lvInfo", {{"curJie", jie}, {"curStar", star}, {"nxtJie", jie + 1}, {"lvuped", 0}}}};
        if (!need.is_null()) d["need"] = need;
        for (auto& [k, v] : extra.items()) d[k] = v;
        return d;
    }
    // Counts the cells whose img_light is visible. A missing list also gives 0, so a check for
    // unlit stars needs starCells beside it to prove that the cells exist. Each cell must contain
    // an img_light, as the result of child() is used without a test.
    int litStars(const char* panel) {
        auto* list = dynamic_cast<engine::ui::ListView*>(find(panel, "list_star"));
        int lit = 0;
        for (size_t i = 0; list && i < list->getItemCount(); ++i) lit += child(list->getItem(i), "img_light")->isVisible() ? 1 : 0;
        return lit;
    }
    size_t starCells(const char* panel) {
        auto* list = dynamic_cast<engine::ui::ListView*>(find(panel, "list_star"));
        return list ? list->getItemCount() : 0;
    }
};

// Activation costs no stones: the ledger starts with 3 and the label still reads 3 at stage 1. The
// first star then takes 2, leaving 3 - 2 = 1, which is below the 2 needed for the next.
TEST_F(StarLines, AuraActivatesThenAddsStarsWithTheServer) {
    ledger().hutiStones = 3;
    defineItem(5001, "护体石");
    open("Panel_huti");
    ASSERT_TRUE(panels().isPanelOpened("Panel_huti"));
    EXPECT_EQ(sent(kHuti, "onOpen").size(), 1u);
    EXPECT_EQ(starCells("Panel_huti"), 10u);
    // Stage 0: lit, one blank (the cost box is in the reply), and a tap activates without a lock.
    EXPECT_EQ(text("btn_shengxing"), "激 活");
    EXPECT_TRUE(bright("btn_shengxing"));
    tap("btn_shengxing");
    // Comparing the whole vector proves that exactly one request went out and that it carries no
    // further fields.
    EXPECT_EQ(sent(kHuti, "jihuo"), std::vector<Json>{Json({{"cmd", "jihuo"}, {"src", "Panel_huti"}})});
    EXPECT_TRUE(find("Panel_huti", "btn_shengxing")->isTouchEnabled());
    step(0.5);
    // Stage 1, 0 stars, 3 stones of 2 needed.
    EXPECT_EQ(text("btn_shengxing"), "升 星");
    EXPECT_TRUE(bright("btn_shengxing"));
    EXPECT_EQ(text("txt_has"), "3");
    EXPECT_EQ(text("txt_need"), "/2");
    EXPECT_EQ(text("txt_item"), "护体石");
    // playedOn lists the effects in playing order, so back() is the one now showing, whatever
    // stage 0 played before it.
    EXPECT_EQ(playedOn(find("Panel_huti", "sprite1")).back(), "880002");
    EXPECT_FLOAT_EQ(find("Panel_huti", "sprite1")->getScale(), 0.8f);
    EXPECT_EQ(playedOn(find("Panel_huti", "sprite2")).back(), "880004");
    EXPECT_FLOAT_EQ(find("Panel_huti", "sprite2")->getScale(), 1.3f);
    tap("btn_shengxing");
    EXPECT_EQ(sent(kHuti, "shengxing").size(), 1u);
    EXPECT_FALSE(find("Panel_huti", "btn_shengxing")->isTouchEnabled()) << "locked for 0.3 s";
    // Half a second outlasts the 0.3 s lock and also lets the reply in, so the unlocked button and
    // the new star can be checked together.
    step(0.5);
    EXPECT_TRUE(find("Panel_huti", "btn_shengxing")->isTouchEnabled());
    EXPECT_EQ(litStars("Panel_huti"), 1);
    EXPECT_EQ(ledger().huti.star, 1);
    // The star-up effect on the lit star; 1 stone left of 2 dims the button.
    auto* list = dynamic_cast<engine::ui::ListView*>(find("Panel_huti", "list_star"));
    // Items count from 0, so the first star is item 0; the check on item 1 proves that the effect
    // is not put on the unlit neighbour.
    EXPECT_NE(list->getItem(0)->getChildByName("__effect900008"), nullptr);
    EXPECT_EQ(list->getItem(1)->getChildByName("__effect900008"), nullptr);
    EXPECT_EQ(text("btn_shengxing"), "升 星");
    EXPECT_FALSE(bright("btn_shengxing"));
}

TEST_F(StarLines, AuraButtonAtTenStarsAndAtTheTop) {
    open("Panel_huti");
    // None of the 2 stones is owned, yet the button is bright at ten stars below the top:
    // advancing a stage does not depend on the stones, and the cost box is hidden.
    const Json need{{"name", "护体石"}, {"num", 2}, {"has", 0}};
    // No maxStar: 10 stars a stage stay; below the top it advances.
    push("Panel_huti", hutiData(4, 10, need));
    EXPECT_EQ(text("btn_shengxing"), "进 阶");
    EXPECT_TRUE(bright("btn_shengxing"));
    EXPECT_FALSE(shown("box_need"));
    EXPECT_EQ(litStars("Panel_huti"), 10);

    // With no maxJie in the reply the top is stage 12, so 12 with 10 stars is full and a tap gives
    // only a notice.
    push("Panel_huti", hutiData(12, 10, need));
    EXPECT_EQ(text("btn_shengxing"), "已满级");
    EXPECT_FALSE(bright("btn_shengxing"));
    clearScriptRequests();
    tap("btn_shengxing");
    EXPECT_TRUE(sent(kHuti, "shengxing").empty());
    // ASSERT stops the test here if no notice came, since back() on an empty vector is undefined.
    ASSERT_FALSE(notices.empty());
    EXPECT_EQ(notices.back(), "护体已满级");
    step(0.5);

    // The server raises the top: stage 13 draws both effects at scale 1; a reply without `need`
    // keeps the title and brightness but renews the tap, which now sends.
    push("Panel_huti", hutiData(13, 10, nullptr, {{"maxJie", 15}}));
    EXPECT_FLOAT_EQ(find("Panel_huti", "sprite1")->getScale(), 1.f);
    EXPECT_EQ(playedOn(find("Panel_huti", "sprite1")).back(), "880026");
    EXPECT_FLOAT_EQ(find("Panel_huti", "sprite2")->getScale(), 1.f);
    EXPECT_EQ(text("btn_shengxing"), "已满级");
    clearScriptRequests();
    // The title still says full, left from the stage 12 reply, but 13 is below the new top of 15.
    // Only the request shows that the tap action was replaced.
    tap("btn_shengxing");
    EXPECT_EQ(sent(kHuti, "shengxing").size(), 1u);
}

TEST_F(StarLines, AuraMaximaResetAtEveryOpenAndItemGainsAskAgain) {
    open("Panel_huti");
    push("Panel_huti", hutiData(3, 2, nullptr, {{"maxJie", 20}, {"maxStar", 5}}));
    auto* aura = dynamic_cast<Panel_huti*>(panels().getPanelByName("Panel_huti"));
    EXPECT_EQ(aura->maxJie(), 20);
    EXPECT_EQ(aura->maxStar(), 5);
    clearScriptRequests();
    // The first change puts an item in slot 3 and the second empties the same slot. Both are
    // delivered before the step, so a count of one means that just one of them asked.
    deliver(testserver::state::itemChange({.pos = 3, .type = 5001, .number = 1, .showFlag = 1}));
    deliver(testserver::state::itemChange({.pos = 3, .type = 0, .number = 0, .showFlag = 0}));
    step(0.1);
    EXPECT_EQ(sent(kHuti, "onOpen").size(), 1u) << "a gain asks again, a removal does not";
    panels().close("Panel_huti", true);
    step(1);
    open("Panel_huti");
    // The panel is looked up again because the earlier pointer belongs to the opening that was
    // closed. The values 20 and 5 must not survive into this one.
    aura = dynamic_cast<Panel_huti*>(panels().getPanelByName("Panel_huti"));
    EXPECT_EQ(aura->maxJie(), 12);
    EXPECT_EQ(aura->maxStar(), 10);
}

TEST_F(StarLines, HpAndDefenceLinesAtStageZeroTenStarsAndTheTop) {
    struct Member {
        const char* panel;
        const char* entry;
        const char* reply;
        // With maxJie 14, stage 12 is still below the top for Panel_dun, which offers the next
        // stage, while Panel_blood already reports full at 12.
        const char* full;  // the title at stage 12 with 10 stars when the reply says maxJie 14
    };
    for (const Member& m : {Member{"Panel_blood", "newgui.PanelBlood.onPanelData", "resBloodData", "已满级"},
                            Member{"Panel_dun", "newgui.PanelDun.onPanelData", "resDunData", "进 阶"}}) {
        SCOPED_TRACE(m.panel);
        open(m.panel);
        EXPECT_EQ(starCells(m.panel), 10u);
        // needExp stays at 100, so an exp of 40 must read "40/100". The lambda captures the loop's
        // member by reference and serves only the current panel.
        auto reply = [&](int jie, int xing, int exp) {
            push(m.panel, {{"actionid", m.reply},
                           {"params", {{"curJie", jie}, {"nextJie", jie + 1}, {"curXing", xing}, {"curExp", exp}, {"needExp", 100}, {"maxJie", 14},
                                       {"curHp", 500}, {"nextHp", 600}, {"curHpres", 1550}, {"nextHpres", 300},
                                       {"curAttr", {1, 2, 3, 4}}, {"nextAttr", {5, 6, 7, 8}}}}});
        };
        reply(0, 0, 0);
        EXPECT_EQ(text("btn_jinjie"), "激 活");
        EXPECT_TRUE(bright("btn_jinjie"));
        EXPECT_EQ(playedOn(find(m.panel, "sprite1")).back(), std::string(m.panel) == "Panel_blood" ? "871000" : "861000");
        reply(3, 4, 40);
        EXPECT_EQ(text("btn_jinjie"), "升 星");
        EXPECT_FALSE(bright("btn_jinjie"));
        EXPECT_EQ(text("txt_progress"), "40/100");
        // Ten stars turn the button to advancing, and it is bright although the experience is 0.
        reply(3, 10, 0);
        EXPECT_EQ(text("btn_jinjie"), "进 阶");
        EXPECT_TRUE(bright("btn_jinjie"));
        reply(12, 10, 0);
        EXPECT_EQ(text("btn_jinjie"), m.full);
        EXPECT_TRUE(bright("btn_jinjie"));
        EXPECT_EQ(shown("txt_progress"), std::string(m.full) != "已满级");
        // Every state sends: the server decides.
        clearScriptRequests();
        tap("btn_jinjie");
        EXPECT_EQ(sent(m.entry, "btnJinjie"), std::vector<Json>{Json({{"cmd", "btnJinjie"}})});
        EXPECT_FALSE(find(m.panel, "btn_jinjie")->isTouchEnabled()) << "locked for 0.3 s";
        step(0.5);
        // Clearing after the tap leaves only what closing sends. Both panels report their close to
        // the PanelDuanzao entry, not to their own.
        clearScriptRequests();
        panels().close(m.panel);
        step(1);
        EXPECT_EQ(sent("newgui.PanelDuanzao.handlePanelData", "btnClose"),
                  std::vector<Json>{Json({{"actionid", "btnClose"}, {"params", Json::object()}})});
    }
}

TEST_F(StarLines, HpLineValuesAndStarUpFromTheServer) {
    // Stage 1 with 9 stars and 50 experience, set before opening so that the first reply already
    // carries it. One tap then takes the star count from 9 to 10.
    ledger().blood = {1, 9, 50};
    open("Panel_blood");
    EXPECT_EQ(sent("newgui.PanelBlood.onPanelData", "reqBloodAttr").size(), 1u);
    EXPECT_EQ(text("txt_hp"), "380");
    EXPECT_EQ(text("txt_hp_pres"), "0.95%");
    EXPECT_EQ(text("txt_nexthp_pres"), "1%");
    tap("btn_jinjie");
    step(0.5);
    // Half a star more fills the bar: the tenth star with its effect, moved by (-3, -2).
    EXPECT_EQ(ledger().blood.star, 10);
    EXPECT_EQ(litStars("Panel_blood"), 10);
    auto* list = dynamic_cast<engine::ui::ListView*>(find("Panel_blood", "list_star"));
    // The full list is compared, so the effect must have played once on the tenth cell (index 9)
    // and not at all on the ninth.
    EXPECT_EQ(playedOn(list->getItem(9)), std::vector<std::string>{"900008"});
    EXPECT_EQ(playedOn(list->getItem(8)), std::vector<std::string>{});
    EXPECT_EQ(text("btn_jinjie"), "进 阶");
    push("Panel_dun", {{"actionid", "resDunData"}, {"params", {{"curJie", 1}}}});  // another screen's push changes nothing here
    EXPECT_EQ(text("btn_jinjie"), "进 阶");
}

TEST_F(StarLines, DefenceLineShowsItsRanges) {
    ledger().dun = {2, 3, 0};
    open("Panel_dun");
    // Each range is printed as low-high. One star further the first goes from 23-46 to 24-48, its
    // upper end rising by 2, while the second goes from 23-28 to 24-29, both ends rising by 1.
    EXPECT_EQ(text("txt_ac"), "23-46");
    EXPECT_EQ(text("txt_mac"), "23-28");
    EXPECT_EQ(text("txt_nextac"), "24-48");
    EXPECT_EQ(text("txt_nextmac"), "24-29");
    EXPECT_EQ(litStars("Panel_dun"), 3);
}

}  // namespace
