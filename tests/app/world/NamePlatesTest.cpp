// Name plates, ground labels, countdowns, strike numbers and speech bubbles over the native views.
#include "WorldFixture.h"

#include "app/core/Const.h"
#include "app/net/ChatMarkup.h"
#include "app/services/ActorViews.h"
#include "app/world/NamePlates.h"
#include "engine/Scene.h"
#include "engine/display/Label.h"
#include "engine/display/Sprite.h"
#include "native/GameDefs.h"
#include "native/GuiTextTyper.h"
#include "native/NameBounds.h"
#include "native/map/LogicMap.h"
#include "native/net/ByteArray.h"
#include "testserver/GameState.h"

namespace {

using engine::Color3B;

// Drops the alpha so that colours compare as plain RGB. The node must be an engine::Label.
Color3B textColor(engine::Node* n) {
    auto c = dynamic_cast<engine::Label*>(n)->getTextColor();
    return {c.r, c.g, c.b};
}
std::string text(engine::Node* n) { return dynamic_cast<engine::Label*>(n)->getString(); }

TEST(NamePlateRules, CountdownTexts) {
    const std::string relive(Const::str_relive), second(Const::str_second);
    // Below 5 seconds the text only says that revival is near; 5 and 9 show padded seconds.
    // Minutes appear at 75 (1 * 60 + 15, so 01:15), and hours from the exact hour: 3600 gives
    // 01:00:00.
    struct {
        int64_t t;
        std::string want;
    } cases[] = {{4, std::string(Const::str_soon_relive)}, {0, std::string(Const::str_soon_relive)},
                 {5, "05" + second + relive},  {9, "09" + second + relive},
                 {75, "01:15" + relive},        {3661, "01:01:01" + relive},
                 {3600, "01:00:00" + relive}};
    for (auto& c : cases) EXPECT_EQ(world::reliveTimeText(c.t), c.want) << c.t;
}

TEST(NamePlateRules, PkColours) {
    const Color3B white{255, 255, 255}, red{255, 0, 0}, grey{166, 166, 166};
    // From 500 the name is red, and from 100 to 499 grey. The state matters only when the value is
    // not positive: 99 with state 1 stays white, but 0 with state 1 turns grey.
    struct {
        int64_t value, state;
        Color3B want;
    } cases[] = {{500, 0, red}, {499, 0, grey}, {100, 0, grey}, {99, 1, white}, {0, 1, grey}, {0, 0, white}, {-5, 2, grey}};
    for (auto& c : cases) EXPECT_EQ(world::pkNameColor(c.value, c.state), c.want) << c.value << "/" << c.state;
}

TEST(NamePlateRules, GuildTexts) {
    const Color3B label{89, 165, 239}, candidate{255, 204, 204};
    // Rank 101 yields no text, even when the guild is the candidate. Ranks 1000 and 200 add a
    // suffix, and 102 shows the bare name. A guild equal to king gets a prefix; if it equals cand
    // as well, both the prefix and the colour change.
    struct {
        std::string guild;
        int64_t rank;
        std::string cand, king, want;
        Color3B color;
    } cases[] = {
        {"龙门", 101, "", "", "", label},
        {"龙门", 1000, "", "", "龙门.会长", label},
        {"龙门", 200, "", "", "龙门.副会长", label},
        {"龙门", 102, "", "", "龙门", label},
        {"龙门", 102, "", "龙门", "[王城]龙门", label},
        {"龙门", 1000, "龙门", "龙门", "[皇宫]龙门.会长", candidate},
        {"龙门", 101, "龙门", "", "", label},
    };
    for (auto& c : cases) {
        auto g = world::guildLabelText(c.guild, c.rank, c.cand, c.king);
        EXPECT_EQ(g.text, c.want) << c.rank;
        EXPECT_EQ(g.color, c.color) << c.rank;
    }
}

TEST(NamePlateRules, RowsSpouseAndStrikeAndItems) {
    // The arguments say whether there is a spouse row and a guild row. Each of them takes 20, the
    // first title sits 40 above the rows in use, and the second 60 above the first. With both rows
    // that makes 2 * 20 + 40 = 80, then 140.
    auto all = world::plateRows(true, true);
    EXPECT_EQ(std::vector<float>({all.marry, all.guild, all.title1, all.title2}), std::vector<float>({20, 40, 80, 140}));
    auto guild = world::plateRows(false, true);
    EXPECT_EQ(std::vector<float>({guild.guild, guild.title1, guild.title2}), std::vector<float>({20, 60, 120}));
    auto titles = world::plateRows(false, false);
    EXPECT_EQ(std::vector<float>({titles.title1, titles.title2}), std::vector<float>({40, 100}));

    // The suffix follows the player's own gender: 200 is shown as husband and 201 as wife of the
    // named spouse. Both an empty name and the text "0" mean no spouse.
    EXPECT_EQ(world::marryLabelText("小红", 200), "小红的老公");
    EXPECT_EQ(world::marryLabelText("小明", 201), "小明的老婆");
    EXPECT_EQ(world::marryLabelText("0", 200), "");
    EXPECT_EQ(world::marryLabelText("", 200), "");

    GlobalDef::load();
    // Damage is negative, so a strike is an amount at or below -30000. A positive amount of any
    // size here is no strike.
    EXPECT_FALSE(world::isStrike(-29999));
    EXPECT_TRUE(world::isStrike(-30000));
    EXPECT_FALSE(world::isStrike(40000));  // a heal

    EXPECT_TRUE(world::isPlainGroundItem("金币"));
    EXPECT_FALSE(world::isPlainGroundItem("屠龙"));
    // The pillar is chosen by the item's colour, and 0 stands for no pillar.
    EXPECT_EQ(world::pillarEffect(0xFFA500), 900061);
    EXPECT_EQ(world::pillarEffect(0xFF0000), 900062);
    EXPECT_EQ(world::pillarEffect(0x00FF00), 0);
}

TEST(NamePlateRules, BubbleSizeByLength) {
    // Typing takes 50 ms per character, not per byte: these five characters are 15 bytes in UTF-8
    // yet need 250 ms, and thirty letters need 1500.
    auto five = world::bubbleSize("一二三四五");
    EXPECT_EQ(five.width, 140);
    // The bubble on screen is 10 taller than the height returned here. The same five characters
    // give a node 40 high in BubbleTypesOneAtATimeAndLeaves.
    EXPECT_EQ(five.height + 10, 40);
    EXPECT_EQ(five.typeMs, 250);
    EXPECT_EQ(five.lifeMs, 2000);
    auto thirty = world::bubbleSize(std::string(30, 'a'));
    EXPECT_EQ(thirty.width, 230);
    EXPECT_EQ(thirty.height + 10, 91);
    EXPECT_EQ(thirty.typeMs, 1500);
    EXPECT_EQ(thirty.lifeMs, 3000);
    auto one = world::bubbleSize("a");
    EXPECT_EQ(one.width, 30);  // at least 30
    EXPECT_EQ(one.height, 30);
}

// Runs the map layer on top of the base fixture and keeps it, because strike numbers are added to
// that layer and not to the actor's view.
struct NamePlatesTest : worldtest::Fixture {
    void SetUp() override {
        Fixture::SetUp();
        layer = runMapLayer();
    }
    // Some tests switch these globals on. Resetting them here also covers a test that a failed
    // ASSERT ends early, so the values don't reach the next one.
    void TearDown() override {
        G().set(GKey::G_AttackCamp, 0.0);
        G().set(std::string_view("G_ShieldTitle"), 0.0);
        Fixture::TearDown();
    }
    native::NetGhost& player(uint32_t id, std::string name = "阿强") {
        native::NetGhost& g = put(id, native::GHOST_PLAYER, 5, 5, name);
        return g;
    }
    // The actor must already have a view, so call this only after put() or a meet message.
    engine::Node* plate(uint32_t id) { return ghosts().getPixesGhostByID(id)->getNameSprite(); }
    // A failed ASSERT leaves only this helper, not the test that called it.
    void redraw(uint32_t id) { ASSERT_TRUE(world::show_player_title(id, plate(id))); }
    engine::NodePtr layer;
};

TEST_F(NamePlatesTest, PlateRowsForSpouseGuildAndTitles) {
    auto& g = player(7);
    g.setNetValue(native::net_love_name, std::string("小红"));
    g.setNetValue(native::net_gender, int64_t(200));
    g.setNetValue(native::net_guild_name, std::string("龙门"));
    g.setNetValue(native::net_guild_title, int64_t(1000));
    // The field reads "kind|picture" and carries one title at a time. Two titles therefore need
    // two redraws, and the first sprite survives the second.
    g.setNetValue(native::net_name_pre, std::string("1|null"));
    redraw(7);
    g.setNetValue(native::net_name_pre, std::string("2|title_b.png"));
    redraw(7);
    engine::Node* p = plate(7);
    ASSERT_TRUE(p->getChildByName("mMarryLabel"));
    EXPECT_EQ(text(p->getChildByName("mMarryLabel")), "小红的老公");
    EXPECT_EQ(textColor(p->getChildByName("mMarryLabel")), (Color3B{255, 0, 128}));
    EXPECT_EQ(text(p->getChildByName("mGuildLabel")), "龙门.会长");
    // Kind 1 "null" made an empty, visible sprite; kind 2 a second one.
    ASSERT_TRUE(p->getChildByName("mTitleSprite1"));
    ASSERT_TRUE(p->getChildByName("mTitleSprite2"));
    // Spouse and guild are both present, so the titles start at 80, as plateRows(true, true)
    // gives.
    EXPECT_EQ(p->getChildByName("mMarryLabel")->getPositionY(), 20);
    EXPECT_EQ(p->getChildByName("mGuildLabel")->getPositionY(), 40);
    EXPECT_EQ(p->getChildByName("mTitleSprite1")->getPositionY(), 80);
    EXPECT_EQ(p->getChildByName("mTitleSprite2")->getPositionY(), 140);
    // With a blood bar: the bar at the head of the figure worn, the plate 20 above it.
    const float head = ghosts().getPixesGhostByID(7)->figureHeight();
    EXPECT_EQ(ghosts().getPixesGhostByID(7)->getBloodBar()->getPositionY(), head);
    EXPECT_EQ(p->getPositionY(), head + 20);
    // "2|null" hides the second title; a text without "|" hides the first and keeps the second.
    g.setNetValue(native::net_name_pre, std::string("2|null"));
    redraw(7);
    EXPECT_FALSE(p->getChildByName("mTitleSprite2")->isVisible());
    g.setNetValue(native::net_name_pre, std::string("2|title_b.png"));
    redraw(7);
    g.setNetValue(native::net_name_pre, std::string("plain"));
    redraw(7);
    EXPECT_FALSE(p->getChildByName("mTitleSprite1")->isVisible());
    EXPECT_TRUE(p->getChildByName("mTitleSprite2")->isVisible());
}

// Another player whose name, spouse and guild are 300,000-byte texts: the plate shows each as long
// as a name may be, cut at a character boundary.
TEST_F(NamePlatesTest, HugeNamesShowAsLongAsANameMayBe) {
    // The character takes 3 bytes in UTF-8, so a cut at an arbitrary byte could split one.
    std::string huge;
    while (huge.size() < 300000) huge += "名";
    testserver::state::Meet meet;
    meet.id = 8;
    meet.type = native::GHOST_PLAYER;
    meet.name = meet.spouse = meet.guild = huge;
    meet.x = meet.y = 5;
    native::ByteArray message(testserver::state::mapMeet(meet).bytes());  // cNotifyMeet
    // The native client handles the message first, then the position goes back to 0 so that the
    // app's parser reads the same bytes from the start.
    cc().handleMessage(message);
    message.setPosition(0);
    net().ParseMsg(message);
    ASSERT_TRUE(ghosts().getPixesGhostByID(8));
    ASSERT_TRUE(cc().getGhostByID(8));
    auto& g = *cc().getGhostByID(8);
    // Gender 200 and rank 1000 make the spouse and guild labels carry their suffixes, so the cut
    // is checked on names with text after them.
    g.setNetValue(native::net_gender, int64_t(200));
    g.setNetValue(native::net_guild_title, int64_t(1000));
    redraw(8);
    engine::Node* p = plate(8);
    const std::string head = huge.substr(0, 63);  // 21 whole characters of 3 bytes
    for (const char* label : {"mNameLabel", "mMarryLabel", "mGuildLabel"}) {
        SCOPED_TRACE(label);
        ASSERT_TRUE(p->getChildByName(label));
        const std::string shown = text(p->getChildByName(label));
        // The allowance of 12 bytes covers the longer suffix, which is three characters of 3
        // bytes.
        EXPECT_LE(shown.size(), native::kMaxShownNameBytes + 12);  // with "的老公" or ".会长"
        EXPECT_EQ(shown.substr(0, head.size()), head);
        // 0xE5 is the first byte of the repeated character. Finding it right after the 63 bytes
        // would mean that a further one, whole or in part, had slipped in.
        EXPECT_NE(shown.substr(head.size(), 1), "\xE5");  // no cut character
    }
    EXPECT_EQ(text(p->getChildByName("mNameLabel")), head);
    // What the player says over the head is a chat line at most.
    services::ActorViews* views = services::actorViews();
    ASSERT_TRUE(views);
    ASSERT_TRUE(views->addTalkBubble(8, std::string(1000000, 'A')));
    engine::Node* bubble = ghosts().getPixesGhostByID(8)->getChildByName("img_bubble");
    ASSERT_TRUE(bubble);
    // A million letters give the same height as a text of kMaxLineBytes, so the text is cut before
    // the bubble is measured.
    EXPECT_EQ(bubble->getContentSize().height,
              world::bubbleSize(std::string(ChatMarkup::kMaxLineBytes, 'A')).height + 10);
}

// Rank 101 empties the guild label but leaves it visible, and its row still counts. The title
// therefore stands at 20 + 40 = 60 and not at 40.
TEST_F(NamePlatesTest, FemaleRowsAndEmptyGuildLabelKeepsItsRow) {
    auto& g = player(8);
    g.setNetValue(native::net_gender, int64_t(201));
    g.setNetValue(native::net_guild_name, std::string("龙门"));
    g.setNetValue(native::net_guild_title, int64_t(101));
    g.setNetValue(native::net_name_pre, std::string("1|null"));
    redraw(8);
    engine::Node* p = plate(8);
    const float head = ghosts().getPixesGhostByID(8)->figureHeight();
    EXPECT_EQ(ghosts().getPixesGhostByID(8)->getBloodBar()->getPositionY(), head);
    EXPECT_EQ(p->getPositionY(), head + 20);
    EXPECT_TRUE(p->getChildByName("mGuildLabel")->isVisible());
    EXPECT_EQ(text(p->getChildByName("mGuildLabel")), "");
    EXPECT_EQ(p->getChildByName("mTitleSprite1")->getPositionY(), 60);
}

TEST_F(NamePlatesTest, NameColoursAndGuildMode) {
    // The role needs a guild of its own, since guild mode compares it with the other player's.
    auto& me = put(1, native::GHOST_THIS, 4, 4, "我");
    me.setNetValue(native::net_guild_name, std::string("龙门"));
    auto& g = player(9);
    g.setNetValue(native::net_pkvalue, int64_t(500));
    redraw(9);
    EXPECT_EQ(textColor(plate(9)->getChildByName("mNameLabel")), (Color3B{255, 0, 0}));
    // Guild mode: the same guild paints the guild label blue; PK 100 keeps the PK colour.
    net().state().mAttackMode = Const::ATTACK_MODE_TYPE_GUILD;
    // PK 100 is grey under the PK rule, and that wins over guild mode for the name. The guild
    // label has its own colour and still turns blue.
    g.setNetValue(native::net_pkvalue, int64_t(100));
    g.setNetValue(native::net_guild_name, std::string("龙门"));
    g.setNetValue(native::net_guild_title, int64_t(102));
    redraw(9);
    EXPECT_EQ(textColor(plate(9)->getChildByName("mNameLabel")), (Color3B{166, 166, 166}));
    EXPECT_EQ(textColor(plate(9)->getChildByName("mGuildLabel")), (Color3B{0, 0, 255}));
    // With PK 0 the PK colour no longer applies, so guild mode decides the name's colour: green
    // for a player of another guild.
    g.setNetValue(native::net_pkvalue, int64_t(0));
    g.setNetValue(native::net_guild_name, std::string("虎穴"));
    redraw(9);
    EXPECT_EQ(textColor(plate(9)->getChildByName("mNameLabel")), (Color3B{0, 255, 0}));
    // A camp battle paints names itself.
    net().state().mAttackMode = Const::ATTACK_MODE_TYPE_PEACE;
    G().set(GKey::G_AttackCamp, 1.0);
    // PK 600 would be red by the PK rule. Green shows that the camp battle is considered first.
    g.setNetValue(native::net_pkvalue, int64_t(600));
    redraw(9);
    EXPECT_EQ(textColor(plate(9)->getChildByName("mNameLabel")), (Color3B{0, 255, 0}));
}

// The title sprites are drawn once before the switch goes on, so the redraw has to hide a sprite
// that already exists. The role's own title is exempt.
TEST_F(NamePlatesTest, ShieldTitleHidesOnlyOthersTitles) {
    auto& me = put(1, native::GHOST_THIS, 4, 4, "我");
    me.setNetValue(native::net_name_pre, std::string("1|title_a.png"));
    auto& g = player(9);
    g.setNetValue(native::net_name_pre, std::string("1|title_a.png"));
    redraw(1);
    redraw(9);
    G().set(std::string_view("G_ShieldTitle"), 1.0);
    redraw(1);
    redraw(9);
    EXPECT_TRUE(plate(1)->getChildByName("mTitleSprite1")->isVisible());
    EXPECT_FALSE(plate(9)->getChildByName("mTitleSprite1")->isVisible());
}

TEST_F(NamePlatesTest, MaskedAndSwitchTwoMaps) {
    cc().setMap(std::make_unique<native::LogicMap>("mask", 20, 20, 48, 32));
    native::LogicMap& map = *cc().getMap();
    auto& g = player(9, "阿强");
    g.setNetValue(native::net_guild_name, std::string("龙门"));
    g.setNetValue(native::net_guild_title, int64_t(102));
    g.setNetValue(native::net_love_name, std::string("小红"));
    g.setNetValue(native::net_name_pre, std::string("1|title_a.png"));
    g.setNetValue(native::net_name_pro, std::string("[持令人]"));
    // Draws the complete plate first. Without this pass there would be no guild label or title for
    // the switch to hide.
    redraw(9);
    // Switch 1 masks the player: the name gives way to the net_name_pro text, and the guild and
    // title disappear.
    map.setSwitch(native::map_nointeract, 1);
    redraw(9);
    engine::Node* p = plate(9);
    EXPECT_EQ(text(p->getChildByName("mNameLabel")), "[持令人]");
    EXPECT_EQ(textColor(p->getChildByName("mNameLabel")), (Color3B{255, 0, 0}));
    EXPECT_FALSE(p->getChildByName("mGuildLabel")->isVisible());
    EXPECT_FALSE(p->getChildByName("mTitleSprite1")->isVisible());
    EXPECT_TRUE(p->getChildByName("mMarryLabel")->isVisible());  // stays
    // The colour of a masked name depends on the text: the previous one is red, this one yellow.
    g.setNetValue(native::net_name_pro, std::string("蒙面人"));
    redraw(9);
    EXPECT_EQ(textColor(p->getChildByName("mNameLabel")), (Color3B{255, 255, 0}));
    // Switch 2: only the guild label goes, and the titles move down a row.
    map.setSwitch(native::map_nointeract, 0);
    redraw(9);
    // Back at switch 0 the spouse and guild rows both count again: 20 + 20 + 40.
    EXPECT_EQ(p->getChildByName("mTitleSprite1")->getPositionY(), 80);
    map.setSwitch(native::map_nointeract, 2);
    redraw(9);
    EXPECT_FALSE(p->getChildByName("mGuildLabel")->isVisible());
    EXPECT_TRUE(p->getChildByName("mTitleSprite1")->isVisible());
    EXPECT_EQ(p->getChildByName("mTitleSprite1")->getPositionY(), 60);  // spouse at 20, no guild row
    // The map reference points into the object replaced here and must not be used after this line.
    cc().setMap(nullptr);
}

// An id without an actor answers false and adds no children to the node. That false is what
// redraw() asserts against.
TEST_F(NamePlatesTest, UnknownActorLeavesThePlate) {
    auto n = engine::Node::create();
    EXPECT_FALSE(world::show_player_title(4242, n.get()));
    EXPECT_TRUE(n->getChildren().empty());
}

TEST_F(NamePlatesTest, StrikeNumberOneOnTheMap) {
    GlobalDef::load();
    put(20, native::GHOST_MONSTER, 5, 5, "鹿");
    put(21, native::GHOST_MONSTER, 6, 6, "狼");
    // The arguments are the amount, the actor's id and the figure's height. This amount is one
    // short of a strike, so no label appears.
    registry().raise(40, {int64_t(-29999), int64_t(20), 100.0});
    EXPECT_FALSE(layer->getChildByName("_sp_shunzhan_"));
    registry().raise(40, {int64_t(-30000), int64_t(20), 100.0});
    auto* first = dynamic_cast<engine::Label*>(layer->getChildByName("_sp_shunzhan_"));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->getString(), "b-30000");
    auto* v = ghosts().getPixesGhostByID(20);
    // The number starts 40 above the given height: 100 + 40.
    EXPECT_EQ(first->getPositionY(), v->getPositionY() + 140);
    EXPECT_EQ(first->getScaleX(), 0.4f);
    registry().raise(40, {int64_t(-45000), int64_t(21), 0.0});  // height 0 counts as 200: capped at 250
    int count = 0;
    // Counts by name over the whole layer. The strike on actor 21 removed the label above actor
    // 20, so the first pointer must not be used from here on.
    for (auto& c : layer->getChildren()) count += c->getName() == "_sp_shunzhan_";
    EXPECT_EQ(count, 1);
    auto* second = dynamic_cast<engine::Label*>(layer->getChildByName("_sp_shunzhan_"));
    EXPECT_EQ(second->getString(), "b-45000");
    // The default height of 200 plus 40 makes 240, just under the cap of 250.
    EXPECT_EQ(second->getPositionY(), ghosts().getPixesGhostByID(21)->getPositionY() + 240);
    step(0.5);
    // The label begins at scale 0.4 and has reached full size after half a second. Two seconds
    // later it has removed itself.
    EXPECT_EQ(second->getScaleX(), 1.0f);
    step(2.0);
    EXPECT_FALSE(layer->getChildByName("_sp_shunzhan_"));
}

TEST_F(NamePlatesTest, BubbleTypesOneAtATimeAndLeaves) {
    put(30, native::GHOST_NPC, 5, 5, "老兵");
    services::ActorViews* views = services::actorViews();
    ASSERT_TRUE(views);
    // An unknown actor gets no bubble, and the caller learns of it through false.
    EXPECT_FALSE(views->addTalkBubble(4242, "无人"));
    ASSERT_TRUE(views->addTalkBubble(30, "一二三四五"));
    auto* v = ghosts().getPixesGhostByID(30);
    engine::Node* bubble = v->getChildByName("img_bubble");
    ASSERT_TRUE(bubble);
    EXPECT_EQ(bubble->getContentSize().width, 140);
    EXPECT_EQ(bubble->getContentSize().height, 40);
    EXPECT_FALSE(views->addTalkBubble(30, "第二句"));  // one per actor
    auto* typer = dynamic_cast<native::GuiTextTyper*>(bubble->getChildByName("typer"));
    ASSERT_TRUE(typer);
    EXPECT_EQ(typer->shownChars(), 0u);
    // At 50 ms per character, 0.15 s falls in the middle of the text. After 0.30 s the 250 ms that
    // five characters need have passed.
    step(0.15);
    EXPECT_GT(typer->shownChars(), 0u);
    EXPECT_LT(typer->shownChars(), 5u);
    step(0.15);
    EXPECT_EQ(typer->shown(), "一二三四五");
    // This brings the total to 2.1 s, beyond the bubble's life of 2000 ms. Only once it is gone
    // does the actor accept another text.
    step(1.8);
    EXPECT_FALSE(v->getChildByName("img_bubble"));
    EXPECT_TRUE(views->addTalkBubble(30, "又来"));
}

TEST_F(NamePlatesTest, CountdownAndBloodCallbacks) {
    auto label = engine::Label::create();
    // The cast hands the label over as a plain Node pointer, the same type the other callback gets
    // for its bar.
    registry().call("set_relive_time", {int64_t(75), static_cast<engine::Node*>(label.get())});
    EXPECT_EQ(label->getString(), "01:15" + std::string(Const::str_relive));
    auto bar = engine::Node::create();
    // A height of 300 is brought down to 150, while 90 is used as it is.
    registry().call("set_blood_pos", {300.0, bar.get()});
    EXPECT_EQ(bar->getPositionY(), 150);
    registry().call("set_blood_pos", {90.0, bar.get()});
    EXPECT_EQ(bar->getPositionY(), 90);
}

TEST_F(NamePlatesTest, GroundItemsShowTheirNamePictureAndColour) {
    // Enters a definition under both its type id and its name, so that either lookup finds it.
    auto def = [&](int type, const std::string& name, int color, int icon) {
        ItemDef d;
        d.mTypeID = type;
        d.mName = name;
        d.mColor = color;
        d.mIconID = icon;
        net().state().mItemDesp[type] = d;
        net().state().mItemDespNames[name] = type;
    };
    def(19000, "金币", 0, 45);
    // The native layer first writes the record's name into the label; the sword's definition
    // comes later and its arrival names the label.
    auto& sword = put(90, native::GHOST_ITEM, 6, 6, "木剑");
    // The type is set after put() has already made the view, hence the explicit updateName() that
    // follows.
    sword.setNetValue(native::net_itemtype, int64_t(10001));
    ghosts().getPixesGhostByID(90)->updateName();
    // The type has no definition yet, so there is no picture to show.
    EXPECT_FALSE(ghosts().getPixesGhostByID(90)->getChildByName("mItemIcon"));
    def(10001, "木剑", 0x00ff00, 11);
    // The definition alone changes nothing on the ground; this call redraws the items of that type
    // which are already lying there.
    world::refreshGroundItems(10001);
    auto& gold = put(91, native::GHOST_ITEM, 7, 6, "金币");
    gold.setNetValue(native::net_itemtype, int64_t(19000));
    // The gold's definition was entered before the item was placed, so one updateName() is enough
    // and no refresh is needed.
    ghosts().getPixesGhostByID(91)->updateName();
    native::PixesGhost* v = ghosts().getPixesGhostByID(90);
    auto* label = dynamic_cast<engine::Label*>(v->getNameSprite()->getChildByName("mNameLabel"));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->getString(), "木剑");
    // The label takes the definition's colour: 0x00ff00 splits into 0, 255, 0.
    EXPECT_EQ(textColor(label), (Color3B{0, 255, 0}));
    // The item's picture stands in place of the plain box, once.
    ASSERT_TRUE(v->getChildByName("mItemIcon"));
    EXPECT_FALSE(v->getDressSprite(0)->isVisible());
    // Names are updated repeatedly, so a further call must reuse the picture and not stack a
    // second one.
    v->updateName();
    int icons = 0;
    for (auto& c : v->getChildren()) icons += c->getName() == "mItemIcon";
    EXPECT_EQ(icons, 1);
    // Gold has no label (the record's name goes) but its picture.
    native::PixesGhost* g = ghosts().getPixesGhostByID(91);
    EXPECT_EQ(dynamic_cast<engine::Label*>(g->getNameSprite()->getChildByName("mNameLabel"))->getString(), "");
    EXPECT_TRUE(g->getChildByName("mItemIcon"));
}

}  // namespace
