// The marriage screen and the GM command screen in the running client: the proposal form with
// the women nearby, the spouse box by the viewer's gender, and the forty commands.
#include "TeamScreensFixture.h"

#include "app/ui/ActionLink.h"
#include "app/core/Const.h"
#include "app/manager/LayerManager.h"
#include "app/panels/social/Panel_GM.h"
#include "app/panels/social/Panel_marry.h"
#include "app/ui/Com_item.h"
#include "app/ui/Com_listView.h"
#include "testserver/TeamState.h"

namespace {

using platform::Json;
using socialtest::Lines;
using engine::ui::Widget;

// The panel has two faces, chosen by the name of the spouse when it opens: without one it shows
// the proposal form, with one the spouse box. near() and shop() look only inside their own box.
class MarryScreenTest : public teamtest::TeamScreensTest {
protected:
    // Gender and spouse are set before the panel opens, since they decide what it shows. A test
    // that needs other values closes the panel first.
    Panel_marry* open(int gender, const std::string& love = "") {
        me().setNetValue(Const::net_gender, int64_t(gender));
        me().setNetValue(Const::net_love_name, love);
        panels().open("Panel_marry");
        step(0.5);
        return dynamic_cast<Panel_marry*>(panels().getPanelByName("Panel_marry"));
    }
    Widget* near(const char* name) { return Widget::seekWidgetByName(find("Panel_marry", "box_near"), name); }
    Widget* shop(const char* name) { return Widget::seekWidgetByName(find("Panel_marry", "box_shop"), name); }
    // Each tap switches the list of nearby women between shown and hidden, so the number of calls
    // matters to the test.
    void touch() {
        step(0.4);
        tap(near("box_touch"));
    }
    // Items count from 1, and the first missing one ends the loop.
    Lines rows() {
        Lines out;
        Widget* list = near("list_near");
        for (int k = 1; Widget* r = Com_listView::getItemByIndex(list, k); ++k) out.push_back(textIn(r, "txt_name"));
        return out;
    }
};

TEST_F(MarryScreenTest, AMaleProposesOnlyToAttachedWomenNearby) {
    // Only the first of these three may be offered: the second is not attached to the scene and
    // the third is a man.
    player(51, "小红", 201);
    player(52, "小绿", 201, false);
    player(53, "小明", 200);
    Panel_marry* p = open(200);
    ASSERT_TRUE(p);
    EXPECT_TRUE(shownIn("Panel_marry", "box_taskdesp"));
    EXPECT_FALSE(shownIn("Panel_marry", "box_shop"));
    EXPECT_FALSE(find("Panel_marry", "btn_in")->isBright());
    step(0.4);
    tap(find("Panel_marry", "btn_in"));
    EXPECT_EQ(reqs(), Lines{}) << "no partner picked";

    touch();
    EXPECT_TRUE(near("list_near")->isVisible());
    EXPECT_EQ(rows(), Lines{"小红"});
    touch();
    EXPECT_FALSE(near("list_near")->isVisible()) << "a second tap hides the list";
    touch();
    tapInView(Com_listView::getItemByIndex(near("list_near"), 1));
    EXPECT_FALSE(near("list_near")->isVisible());
    // The search by name starts with the given widget itself, so the label can be passed as its
    // own root.
    EXPECT_EQ(textIn(near("txt_item"), "txt_item"), "小红");
    EXPECT_TRUE(p->isChosed());
    EXPECT_TRUE(find("Panel_marry", "btn_in")->isBright());
    step(0.4);
    tap(find("Panel_marry", "btn_in"));
    EXPECT_EQ(reqs(), Lines{"MarryInvite 小红 "});
    step(1);
    EXPECT_FALSE(panels().isPanelOpened("Panel_marry"));
}

TEST_F(MarryScreenTest, NoWomanNearbyAndAFemaleRoleCannotPropose) {
    Panel_marry* p = open(200);
    ASSERT_TRUE(p);
    touch();
    // The list holds this notice as an ordinary row. Tapping it closes the list like any other row
    // but must not pick it as a partner, so the button stays dark.
    EXPECT_EQ(rows(), Lines{"附近无女性玩家"});
    tapInView(Com_listView::getItemByIndex(near("list_near"), 1));
    EXPECT_FALSE(near("list_near")->isVisible());
    EXPECT_FALSE(p->isChosed());
    EXPECT_FALSE(find("Panel_marry", "btn_in")->isBright());
    panels().close("Panel_marry");
    step(1);

    // A woman is nearby this time, so the refusal can only come from the player's own gender.
    player(51, "小红", 201);
    ASSERT_TRUE(open(201));
    notices();
    touch();
    EXPECT_EQ(notices(), Lines{"只有男性才可以发起求婚"});
    EXPECT_FALSE(near("list_near")->isVisible());
}

TEST_F(MarryScreenTest, TheSpouseBoxByTheViewersGender) {
    struct Case {
        int gender;
        std::string map, cheng, desp, shownMap;
        int weapon;
    };
    // The gender picks the wording and the weapon: 200 gets 29996 and 201 gets 29997. An empty map
    // means that the spouse is offline, and the map label then holds a single space.
    const Case cases[] = {
        {200, "比奇", "您的老婆", "正在", "比奇", 29996},
        {200, "", "您的老婆", "当前处于离线状态", " ", 29996},
        {201, "比奇", "您的老公", "正在", "比奇", 29997},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cheng + c.map);
        reqs();
        ASSERT_TRUE(open(c.gender, "爱人"));
        EXPECT_EQ(reqs(), Lines{"coupleInfo"});
        EXPECT_FALSE(shownIn("Panel_marry", "box_taskdesp"));
        EXPECT_FALSE(shownIn("Panel_marry", "btn_in"));
        EXPECT_FALSE(shownIn("Panel_marry", "box_shop")) << "shown when the answer arrives";
        // The panel asked for the couple's data on opening, and its box stays hidden until this
        // answer comes.
        deliver(testserver::team::marrySuc(c.map));
        step(0.1);
        EXPECT_TRUE(shownIn("Panel_marry", "box_shop"));
        const char* names[] = {"txt_cheng", "txt_lovename", "txt_desp", "txt_map"};
        const std::string want[] = {c.cheng, "爱人", c.desp, c.shownMap};
        float lastRight = -1e9f;
        for (size_t k = 0; k < 4; ++k) {
            Widget* t = shop(names[k]);
            EXPECT_EQ(textIn(t, names[k]), want[k]);
            // The position refers to the anchor, so the left edge lies anchor times width before
            // it: at x 100 with width 40 and anchor 0.5 it is 80.
            const float left = t->getPositionX() - t->getAnchorPoint().x * t->getContentSize().width;
            // The first label has no neighbour, so its expected value is its own distance and the
            // check always holds. The other three must start 4 units after the label before them
            // ends, within half a unit.
            EXPECT_NEAR(left - lastRight, k == 0 ? left - lastRight : 4.f, 0.5f) << names[k] << " in one row";
            lastRight = left + t->getContentSize().width;
        }
        auto* weapon = dynamic_cast<Com_item*>(shop("img_weapon")->getChildByName("weapon_cell"));
        ASSERT_TRUE(weapon);
        EXPECT_EQ(weapon->getItemID(), c.weapon);
        EXPECT_EQ(textIn(shop("txt_needgold"), "txt_needgold"), "需求元宝*3000");
        clearScriptRequests();
        step(0.4);
        tap(shop("btn_buy"));
        EXPECT_EQ(scriptsTo("npc.marry.onPanelData"), (std::vector<Json>{{{"cmd", "buyWeapon"}}}));
        step(0.4);
        tap(shop("btn_out"));
        EXPECT_EQ(reqs(), Lines{"DivorceInvite 爱人"});
        step(1);
        // The closed panel also lets the next row open a new one with its own gender.
        EXPECT_FALSE(panels().isPanelOpened("Panel_marry")) << "divorce closes without asking";
    }
}

class GmScreenTest : public teamtest::TeamScreensTest {};

TEST_F(GmScreenTest, FortyCommandsEachSendItsNumberOncePerLock) {
    push("openPanel", {{"name", "Panel_GM"}});
    step(0.5);
    Widget* list = find("Panel_GM", "list_command");
    ASSERT_TRUE(list);
    // Gives null past the last item too, which is how the count of exactly forty is checked.
    auto button = [list](int k) { return dynamic_cast<engine::ui::Button*>(Com_listView::getItemByIndex(list, k)); };
    ASSERT_TRUE(button(40));
    EXPECT_EQ(button(41), nullptr);
    EXPECT_EQ(button(1)->getTitleText(), "技能一键提升");
    EXPECT_EQ(button(5)->getTitleText(), "给点元宝花花");
    EXPECT_EQ(button(40)->getTitleText(), "关闭福利送宝");
    clearScriptRequests();
    tapInView(button(5));  // lays the list out and taps
    tap(button(5));
    EXPECT_EQ(scriptsTo("gm.gm.onPanelData"), (std::vector<Json>{{{"cmd", 5}}})) << "a second tap within 0.3 s";
    // World coordinates, so that buttons can be compared whichever parent they lie in. A larger y
    // is higher up.
    auto worldY = [&](int k) { return button(k)->convertToWorldSpace({0, 0}).y; };
    EXPECT_NEAR(worldY(1), worldY(4), 0.5f) << "four a row";
    EXPECT_GT(worldY(1), worldY(5) + 40) << "the fifth starts the second row";
    // After 0.3 s the lock is over and the same button sends again.
    step(0.3);
    tap(button(5));
    tapInView(button(40));
    // The first 5 is the one checked above: scriptsTo() does not empty its record, so the list
    // covers everything since the clear.
    EXPECT_EQ(scriptsTo("gm.gm.onPanelData"), (std::vector<Json>{{{"cmd", 5}}, {{"cmd", 5}}, {{"cmd", 40}}}));
}

TEST_F(GmScreenTest, ALinkInALineNeverOpensIt) {
    util::clickAction("open_{&qtpName&qt:&qtPanel_GM&qt}");
    step(0.5);
    EXPECT_FALSE(panels().isPanelOpened("Panel_GM"));
    // Same form as the link before, with only the panel's name changed, so the first one failed
    // because of the panel and not because of how the link is written.
    util::clickAction("open_{&qtpName&qt:&qtPanel_mail&qt}");
    step(0.5);
    EXPECT_TRUE(panels().isPanelOpened("Panel_mail")) << "other screens still open from links";
}

}  // namespace
