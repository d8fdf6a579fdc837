// Another player's equipment view in the running client: the summary and worn items arriving in
// either order, the default looks, a second opening for another name, and its closing cases.
#include "SocialFixture.h"

#include "app/core/Const.h"
#include "app/manager/LayerManager.h"
#include "app/panels/social/Panel_other_avatar.h"
#include "app/ui/Com_item.h"
#include "engine/display/Sprite.h"
#include "engine/display/Texture.h"
#include "testserver/GameState.h"

namespace {

using platform::Json;
using socialtest::Lines;
using testserver::social::Summary;

// Each test plays the server by hand: it opens the panel, reads the request it sent, then delivers
// the summary and the worn items in an order of its own choosing. No reply comes by itself, so the
// states between two messages can be checked.
class OtherAvatarTest : public socialtest::SocialTest {
protected:
    // Gives null when the panel is no longer open after 0.3 s, which is how a test sees that it
    // closed itself. A second call while the panel is open passes the new data to the same name.
    Panel_other_avatar* open(const Json& data) {
        panels().open("Panel_other_avatar", PanelEvent(data));
        step(0.3);
        return panels().isPanelOpened("Panel_other_avatar")
                   ? dynamic_cast<Panel_other_avatar*>(panels().getPanelByName("Panel_other_avatar"))
                   : nullptr;
    }
    std::string look(const char* name) {
        auto* box = find("Panel_other_avatar", "box_doll");
        auto* s = box ? dynamic_cast<engine::Sprite*>(box->getChildByName(name)) : nullptr;
        if (!s || !s->isVisible()) return "<hidden>";
        return s->getTexture() ? s->getTexture()->name() : "<none>";
    }
    // Has no null checks, so it may be called only while the panel is open.
    float clothX() {
        auto* box = find("Panel_other_avatar", "box_doll");
        return box->getChildByName("sprite_cloth")->getPositionX();
    }
    void summary(Summary s) { deliver(testserver::social::infoPlayer(s)); }
    void worn(int pos, int type) { deliver(testserver::social::infoItem(55, pos, type)); }
    // The resource, not the type, ends up in the picture path: type 30031 with resource 1030 is
    // drawn as miniavatar/cloth/1030.png.
    void defineLook(int type, const char* name, int resource) {
        testserver::state::Def d;
        d.name = name;
        d.type = type;
        d.resource = resource;
        defineItem(d);
    }
};

TEST_F(OtherAvatarTest, SummaryFirstThenTheClothesReplaceTheDefaultBody) {
    defineLook(30031, "轻型盔甲", 1030);
    ASSERT_TRUE(open({{"avatarName", "甲"}}));
    EXPECT_EQ(sent(), Lines{"InfoPlayer 甲"});
    summary({.id = 55, .name = "甲", .guild = "龙门", .gender = 200, .power = 12800, .level = 45, .wing = 3, .job = 100,
             .rebirth = 2});
    EXPECT_EQ(text("txt_roleName"), "甲");
    EXPECT_EQ(text("txt_guildName"), "行会: 龙门") << "one separator after the caption";
    EXPECT_EQ(text("txt_lv"), "2转45级");
    EXPECT_EQ(text("txt_job"), std::string(Const::gender_name(200)) + std::string(Const::job_name(100)));
    EXPECT_EQ(text("atlas_fight"), "12800");
    EXPECT_EQ(look("sprite_cloth"), "miniavatar/cloth/1000.png") << "no clothes yet: the male body";
    EXPECT_EQ(look("sprite_wing"), "miniavatar/wing/1003.png");
    EXPECT_EQ(look("sprite_weapon"), "<hidden>");
    // Position -6 holds the clothes. Their picture takes the place of the default 1000.png in the
    // same sprite.
    worn(-6, 30031);
    step(0.1);
    EXPECT_EQ(look("sprite_cloth"), "miniavatar/cloth/1030.png");
}

TEST_F(OtherAvatarTest, TheWeaponWaitsForTheSummaryAndAFemaleBodyShiftsLeft) {
    defineLook(10001, "木剑", 10001);
    ASSERT_TRUE(open({{"avatarName", "乙"}}));
    // Read before the summary, because the shift comes with the gender. Comparing against this
    // value keeps the test independent of where the layout puts the sprite.
    const float x = clothX();
    worn(-4, 10001);
    step(0.1);
    EXPECT_EQ(look("sprite_weapon"), "<hidden>") << "nothing is drawn before the summary";
    EXPECT_EQ(look("sprite_cloth"), "<hidden>");
    // Gender 201 picks the default body 1001.png, where 200 gave 1000.png. The weapon delivered
    // earlier must have been kept, as it is not sent again.
    summary({.id = 56, .name = "乙", .gender = 201, .wing = 0, .job = 101});
    step(0.1);
    EXPECT_EQ(look("sprite_weapon"), "miniavatar/weapon/10001.png") << "the same picture for either gender";
    EXPECT_EQ(look("sprite_cloth"), "miniavatar/cloth/1001.png");
    EXPECT_FLOAT_EQ(clothX(), x - Panel_other_avatar::kFemaleShift);
    EXPECT_EQ(text("txt_guildName"), "") << "no guild: the line is not written";
    // The worn cell of the weapon shows the item; an empty position's cell is hidden.
    auto* holder = find("Panel_other_avatar", "img_1");
    auto* cell = holder ? asItemCell(holder->getChildByName("Com_item")) : nullptr;
    ASSERT_TRUE(cell);
    EXPECT_TRUE(cell->isOtherPlayer());
    EXPECT_TRUE(cell->isVisible());
    // No item was delivered for this position, so its cell exists but stays invisible.
    auto* empty = asItemCell(find("Panel_other_avatar", "img_3")->getChildByName("Com_item"));
    ASSERT_TRUE(empty);
    EXPECT_FALSE(empty->isVisible());
}

TEST_F(OtherAvatarTest, OpeningAgainForAnotherNameAsksForItAndRedraws) {
    ASSERT_TRUE(open({{"avatarName", "甲"}}));
    summary({.id = 55, .name = "甲", .level = 45});
    EXPECT_EQ(text("txt_roleName"), "甲");
    // Drops the request of the first opening, so that the next check sees only what the second one
    // sends.
    sent();
    ASSERT_TRUE(open({{"avatarName", "乙"}}));
    EXPECT_EQ(sent(), Lines{"InfoPlayer 乙"});
    EXPECT_EQ(text("txt_roleName"), "");
    summary({.id = 55, .name = "甲", .level = 45});
    EXPECT_EQ(text("txt_roleName"), "") << "a late summary of the player shown before";
    summary({.id = 56, .name = "乙", .level = 9});
    EXPECT_EQ(text("txt_roleName"), "乙");
    EXPECT_EQ(text("txt_lv"), "0转9级");
    open({{"avatarName", "乙"}});
    EXPECT_EQ(sent(), Lines{}) << "the same name only brings it forward";
}

TEST_F(OtherAvatarTest, ClosingCases) {
    EXPECT_FALSE(open({{"avatarId", 3}})) << "without a name it closes at once";
    // A whole second passes, so a request sent with a delay would be caught as well.
    step(1);
    EXPECT_EQ(sent(), Lines{});
    ASSERT_TRUE(open({{"avatarName", "甲"}}));
    // The panel asked for 甲 only, so 丙 is neither the current name nor an earlier one. A late
    // answer for an earlier name is merely ignored, as the test above shows, while this one closes
    // the panel.
    summary({.id = 57, .name = "丙"});
    step(1);
    EXPECT_FALSE(panels().isPanelOpened("Panel_other_avatar")) << "a summary of a name never asked for";
}

}  // namespace
