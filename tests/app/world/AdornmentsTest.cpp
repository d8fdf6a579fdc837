// NPC name pictures and task flags, magic weapons, auras and shields on actor views, the camp
// labels of the camp battle map, and the scene's answers to actors entering and leaving view.
#include "WorldFixture.h"

#include "app/core/Const.h"
#include "app/core/GlobalDef.h"
#include "app/manager/FrameworkModule.h"
#include "app/manager/LayerManager.h"
#include "app/world/Adornments.h"
#include "engine/Scene.h"
#include "engine/display/Label.h"
#include "native/GameDefs.h"
#include "native/anim/AnimationManager.h"

namespace {

using engine::Color3B;

// The last digit of the state decides which name is compared: 2 looks at the accepter and 4 at the
// doner. So 12 and 2 mean the same here, as do 24 and 4.
TEST(AdornmentRules, FlagByUnitsDigitOneAtMostHandInFirst) {
    auto task = [](int state, std::string accepter, std::string doner) {
        NetTask t;
        t.mState = state;
        t.mInfo = {{"accepter", accepter}, {"doner", doner}};
        return t;
    };
    std::map<int, NetTask> tasks;
    tasks[5] = task(12, "老村长", "铁匠");  // units digit 2: can be accepted from 老村长
    EXPECT_EQ(world::npcFlagFor(tasks, "老村长")->effect, 900055);
    EXPECT_EQ(world::npcFlagFor(tasks, "老村长")->scale, 1);
    EXPECT_FALSE(world::npcFlagFor(tasks, "铁匠")) << "state 2 does not flag the doner";
    // Key 9 sorts after 5, so a walk in key order meets the hand-in second and must let it replace
    // the flag already found.
    tasks[9] = task(24, "药师", "老村长");  // units digit 4: hand in to 老村长
    auto both = world::npcFlagFor(tasks, "老村长");
    ASSERT_TRUE(both);
    EXPECT_EQ(both->effect, 900056) << "the hand-in wins over a task to give";
    EXPECT_FLOAT_EQ(both->scale, 0.8f);
    tasks[3] = task(3, "铁匠", "");  // units digit 3: nothing
    tasks[4] = NetTask{};            // no description: skipped
    tasks[4].mState = 2;
    EXPECT_FALSE(world::npcFlagFor(tasks, "铁匠"));
    // Task 3 carries an empty doner, yet an empty name must not be matched with it.
    EXPECT_FALSE(world::npcFlagFor(tasks, ""));
}

TEST(AdornmentRules, EffectIdsScalesAndOffsetsByStage) {
    // The effect id is the stage written after the digits 88020, not a sum: stage 6 gives 880206,
    // but stage 10 gives 8802010. Only stage 5 among these rows has its own offset.
    struct {
        int64_t stage;
        int effect;
        float scale;
        engine::Vec2 offset;
    } fabao[] = {{1, 880201, 50, {120, 70}},  {2, 880202, 30, {120, 70}},   {4, 880204, 27, {120, 70}},
                 {5, 880205, 34, {136, 63}},  {6, 880206, 100, {120, 70}}, {10, 8802010, 100, {120, 70}},
                 {15, 8802015, 100, {120, 70}}};
    for (auto& c : fabao) {
        auto l = world::fabaoLook(c.stage);
        ASSERT_TRUE(l) << c.stage;
        EXPECT_EQ(l->effect, c.effect) << c.stage;
        EXPECT_EQ(l->scale, c.scale) << c.stage;
        EXPECT_EQ(l->offset.x, c.offset.x) << c.stage;
        EXPECT_EQ(l->offset.y, c.offset.y) << c.stage;
    }
    // Stages run from 1 to 15; either side of that there is no look at all, so callers must test
    // the result.
    EXPECT_FALSE(world::fabaoLook(16));
    EXPECT_FALSE(world::fabaoLook(0));
    // Aura ids go up in twos: 880000 + 2 * 3 = 880006.
    EXPECT_EQ(world::hutiEffect(3), 880006);
    EXPECT_EQ(world::hutiScale(1), 50);
    EXPECT_EQ(world::hutiScale(10), 65);
    EXPECT_EQ(world::hutiScale(13), 100) << "past the table: natural size";
    // Shield ids go up in ones: 861012 + 4 = 861016.
    EXPECT_EQ(world::shieldEffect(4), 861016);
    EXPECT_EQ(world::shieldScale(20), 100);
    // The offset grows with this setting. At 10000 it is -23, or -18 when the argument is true, so
    // 20000 doubles them to -46 and -36.
    G().set(std::string_view("G_AVATAR_PLAYER_SCALE"), 20000.0);
    EXPECT_EQ(world::hutiOffsetY(false), -46);
    EXPECT_EQ(world::hutiOffsetY(true), -36);
    // The setting outlives this test, so the usual value is put back for the ones that follow.
    G().set(std::string_view("G_AVATAR_PLAYER_SCALE"), 10000.0);
    EXPECT_EQ(world::campLabel(1).prefix, "<神族>");
    EXPECT_EQ(world::campLabel(1).color, (Color3B{255, 0, 0}));
    EXPECT_EQ(world::campLabel(2).prefix, "<魔族>");
    EXPECT_EQ(world::campLabel(2).color, (Color3B{0, 0, 255}));
    // A team outside the two camps gets no prefix and falls back to red.
    EXPECT_EQ(world::campLabel(3).prefix, "");
    EXPECT_EQ(world::campLabel(3).color, (Color3B{255, 0, 0}));
}

// Runs a map layer with effect clips loaded, so that the handlers under test create real effect
// nodes. The tests put actors in view, set their values, call a handler or raise a callback, and
// then look up the effect by its name on the view.
struct AdornmentsTest : worldtest::Fixture {
    void SetUp() override {
        Fixture::SetUp();
        layer = runMapLayer();
        // Effects of one frame for every id the decorations use.
        std::vector<native::AnimClip> clips;
        auto clip = [&](uint32_t id) {
            native::AnimClip c;
            // The clip key is the effect id with two more decimal digits, zero here. The largest,
            // 880201200, still fits in 32 bits.
            c.key = id * 100u;
            c.dirs = {{{"fx_0", 0, 0, 0}}};
            clips.push_back(c);
        };
        // An effect id used by a new test has to be added to this list to have a clip.
        for (uint32_t id : {900055u, 900056u, 880201u, 880205u, 8802012u, 880006u, 880010u, 880012u, 880022u, 861013u, 861015u})
            clip(id);
        ASSERT_TRUE(native::AnimationManager::getInstance().loadGroupData(native::BIZ_GROUP_EFFECT,
                                                                           native::AnimationManager::encodeGroup(clips)));
    }
    // The wing switch and the loaded clips live outside the fixture, so both are reset here,
    // before the base class takes the world down.
    void TearDown() override {
        G().set(GKey::G_ShieldWing, 0.0);
        native::AnimationManager::getInstance().dropAll();
        Fixture::TearDown();
    }
    // The lookup result is dereferenced unchecked, so the actor must have been put in view before.
    native::PixesGhost& view(uint32_t id) { return *ghosts().getPixesGhostByID(id); }
    // Returns 0 when the view has no effect of that name, which is how the tests assert that a
    // decoration is absent.
    int effectId(uint32_t id, const char* name) {
        auto* fx = dynamic_cast<native::EffectNode*>(view(id).effect(name));
        return fx ? fx->effectId() : 0;
    }
    // Writing to an id already in use changes that task in place, which is how a test moves a task
    // on to its next state.
    void task(int id, int state, std::string accepter, std::string doner) {
        NetTask& t = net().state().mTasks[id];
        t.mTaskID = id;
        t.mState = state;
        t.mInfo = {{"accepter", accepter}, {"doner", doner}};
    }
    engine::NodePtr layer;
};

TEST_F(AdornmentsTest, NpcNamePictureOnceAndFlagFollowsTasks) {
    auto& npc = put(30, native::GHOST_NPC, 6, 6, "老村长");
    npc.setNetValue(native::net_img_name, std::string("laocunzhang"));
    task(1000, 2, "老村长", "");
    world::freshNpcFlags({{"srcid", 30}});
    // The same NPC is refreshed twice, by id and then by name, which would show up as a second
    // picture if the first were not found again.
    world::freshNpcFlags({{"srcname", "老村长"}});
    int images = 0;
    // The children are counted because a lookup by name returns a single node and would hide a
    // duplicate.
    for (auto& c : view(30).getNameSprite()->getChildren()) images += c->getName() == "mNameImage";
    EXPECT_EQ(images, 1);
    EXPECT_FLOAT_EQ(view(30).getNameSprite()->getChildByName("mNameImage")->getScale(), 0.8f);
    // The placeholder body is no loaded body: the flag comes a second later.
    EXPECT_EQ(effectId(30, "npcTaskFlag"), 0);
    // The step is slightly longer than the one second delay, so the pending placing is sure to
    // run.
    step(1.05);
    EXPECT_EQ(effectId(30, "npcTaskFlag"), 900055);
    // The task is ready to hand in elsewhere; then one to hand in here.
    task(1000, 24, "老村长", "铁匠");
    world::freshNpcFlags({{"srcid", 30}});
    step(1.05);
    // State 24 looks at the doner, who is someone else; that this NPC is the accepter no longer
    // counts.
    EXPECT_EQ(effectId(30, "npcTaskFlag"), 0) << "no task for this NPC: the flag goes";
    task(1001, 4, "", "老村长");
    task(1002, 12, "老村长", "");
    world::freshNpcFlags({{"srcid", 30}});
    step(1.05);
    // Tasks 1001 and 1002 both concern this NPC, one to hand in and one to accept, and the hand-in
    // is shown.
    EXPECT_EQ(effectId(30, "npcTaskFlag"), 900056);
    EXPECT_FLOAT_EQ(view(30).effect("npcTaskFlag")->getScale(), 0.8f);
    int flags = 0;
    for (auto& c : view(30).getChildren()) flags += c->getName() == "npcTaskFlag";
    EXPECT_EQ(flags, 1);
    // Not an NPC, or no id nor name: nothing.
    put(31, native::GHOST_MONSTER, 7, 7, "鹿");
    task(1003, 2, "鹿", "");
    // The task names this actor, so only its kind, a monster, keeps the flag away.
    world::freshNpcFlags({{"srcid", 31}});
    world::freshNpcFlags(platform::Json::object());
    step(1.05);
    EXPECT_EQ(effectId(31, "npcTaskFlag"), 0);
}

TEST_F(AdornmentsTest, DepartedNpcGetsNoDeferredFlag) {
    put(30, native::GHOST_NPC, 6, 6, "老村长");
    task(1000, 2, "老村长", "");
    world::freshNpcFlags({{"srcid", 30}});
    // The record and the view both go while the placing is pending, so the delayed step has to
    // look the actor up again by id and not hold on to the old view.
    cc().remAllNetGhost();
    ghosts().remAllPixesGhost();
    step(1.05);  // the delayed placing finds nobody and adds nothing
    put(30, native::GHOST_NPC, 6, 6, "老村长");
    // The newcomer reuses id 30 but arrives after the delay has run out, and no refresh was asked
    // for it.
    step(0.1);
    EXPECT_EQ(effectId(30, "npcTaskFlag"), 0);
}

TEST_F(AdornmentsTest, MagicWeaponFloatsAndKeepsItsStageZero) {
    auto& p = put(40, native::GHOST_PLAYER, 5, 5, "阿强");
    p.setNetValue(native::net_fabao, int64_t(5));
    world::handle_avatar_protectbody(40);
    ASSERT_EQ(effectId(40, "fbEffect"), 880205);
    engine::Node* fx = view(40).effect("fbEffect");
    // Looks give the scale in percent, so the 34 of stage 5 becomes 0.34 on the node.
    EXPECT_FLOAT_EQ(fx->getScaleX(), 0.34f);
    EXPECT_EQ(fx->getPositionX(), 136);
    // The negative order draws the weapon behind the body.
    EXPECT_EQ(fx->getLocalZOrder(), -100);
    // Read before any step, this is the resting height that the float is measured against.
    const float y0 = fx->getPositionY();
    step(0.1);
    EXPECT_FLOAT_EQ(fx->getPositionY(), y0) << "the float starts after 0.15 s";
    step(0.5);
    EXPECT_GT(fx->getPositionY(), y0);
    // Stage 0 leaves the shown weapon; stage 12 replaces it; 16 removes it.
    p.setNetValue(native::net_fabao, int64_t(0));
    world::handle_avatar_protectbody(40);
    EXPECT_EQ(effectId(40, "fbEffect"), 880205);
    p.setNetValue(native::net_fabao, int64_t(12));
    world::handle_avatar_protectbody(40);
    EXPECT_EQ(effectId(40, "fbEffect"), 8802012);
    p.setNetValue(native::net_fabao, int64_t(16));
    world::handle_avatar_protectbody(40);
    // Stage 16 has no look, and unlike stage 0 that takes the shown weapon away.
    EXPECT_EQ(view(40).effect("fbEffect"), nullptr);
}

TEST_F(AdornmentsTest, DecorationsStayUntilRemoved) {
    auto& p = put(42, native::GHOST_PLAYER, 5, 5, "阿强");
    p.setNetValue(native::net_fabao, int64_t(1));
    // The aura and shield values are set through the network client by actor id, while the weapon
    // stage is set on the actor's own record.
    net().setNetAttr(42, Const::net_huti, 3);
    net().setNetAttr(42, Const::net_dun, 1);
    world::handle_avatar_protectbody(42);
    // Two handlers share the work: the one above places the magic weapon, this one the aura and
    // the shield.
    world::handle_avatar_ornament(42);
    put(30, native::GHOST_NPC, 6, 6, "老村长");
    task(1000, 2, "老村长", "");
    world::freshNpcFlags({{"srcid", 30}});
    step(1.05);
    // Many plays of their one-frame clips later, every decoration is still there.
    for (int k = 0; k < 300; ++k) ghosts().update(1.0 / 60);
    EXPECT_EQ(effectId(42, "fbEffect"), 880201);
    EXPECT_EQ(effectId(42, "htEffect"), 880006);
    EXPECT_EQ(effectId(42, "sdEffect"), 861013);
    EXPECT_EQ(effectId(30, "npcTaskFlag"), 900055);
}

TEST_F(AdornmentsTest, ShieldWingHidesOnlyOthersAuraAndShield) {
    // At this value the aura offsets below are the plain -23 and -18, without scaling.
    G().set(std::string_view("G_AVATAR_PLAYER_SCALE"), 10000.0);
    put(1, native::GHOST_THIS, 4, 4, "我");
    auto& other = put(41, native::GHOST_PLAYER, 6, 6, "阿美");
    // This value selects the -18 offset for the wearer; actor 1 is not given it here and gets -23.
    other.setNetValue(native::net_gender, int64_t(201));
    for (uint32_t id : {1u, 41u}) {
        net().setNetAttr(id, Const::net_huti, 3);
        net().setNetAttr(id, Const::net_dun, 1);
        world::handle_avatar_ornament(id);
    }
    EXPECT_EQ(effectId(41, "htEffect"), 880006);
    EXPECT_EQ(effectId(41, "sdEffect"), 861013);
    EXPECT_EQ(view(41).effect("htEffect")->getLocalZOrder(), -10);
    // The female offset follows the actor who wears the aura, not the viewer (a male here).
    EXPECT_EQ(view(41).effect("htEffect")->getPositionY(), -18);
    EXPECT_EQ(view(1).effect("htEffect")->getPositionY(), -23);
    EXPECT_EQ(view(41).effect("sdEffect")->getPosition(), (engine::Vec2{35, -10}));
    G().set(GKey::G_ShieldWing, 1.0);
    world::handle_avatar_ornament(41);
    // The player's own actor is refreshed under the same switch, to show that it is exempt and not
    // merely left untouched.
    world::handle_avatar_ornament(1);
    EXPECT_EQ(view(41).effect("htEffect"), nullptr);
    EXPECT_EQ(view(41).effect("sdEffect"), nullptr);
    EXPECT_EQ(effectId(1, "htEffect"), 880006);
    EXPECT_EQ(effectId(1, "sdEffect"), 861013);
    G().set(GKey::G_ShieldWing, 0.0);
    world::handle_avatar_ornament(41);
    EXPECT_EQ(effectId(41, "htEffect"), 880006);
    net().setNetAttr(41, Const::net_dun, 3);
    // The handler is reached by its registered name this time, and the new shield value replaces
    // the effect: 861012 + 3 = 861015.
    registry().call("handle_avatar_ornament", {int64_t(41)});
    EXPECT_EQ(effectId(41, "sdEffect"), 861015);
}

TEST_F(AdornmentsTest, CampLabelsOnTheCampMap) {
    // The camp prefixes depend on this map id; the last case below repeats team 1 on another map
    // and keeps the bare name.
    net().state().mNetMap.mMapID = "smzc";
    struct {
        uint32_t id;
        int64_t team;
        std::string want;
        Color3B color;
    } cases[] = {{61, 1, "<神族>甲", {255, 0, 0}}, {62, 2, "<魔族>乙", {0, 0, 255}}, {63, 7, "丙", {255, 0, 0}}};
    for (auto& c : cases) {
        // The actor's own name is what follows the last >, or the whole text when there is none,
        // as in the third case. The search is by byte, and > cannot occur inside a multi-byte
        // UTF-8 character.
        auto& g = put(c.id, native::GHOST_PLAYER, 5, 5, c.want.substr(c.want.rfind('>') == std::string::npos ? 0 : c.want.rfind('>') + 1));
        g.setNetValue(native::net_teamid, c.team);
        world::after_add_net_ghost(c.id);
        auto* label = dynamic_cast<engine::Label*>(view(c.id).getNameSprite()->getChildByName("mNameLabel"));
        ASSERT_TRUE(label);
        EXPECT_EQ(label->getString(), c.want);
        auto col = label->getTextColor();
        // Only red, green and blue are compared; team 7 belongs to neither camp and stays red.
        EXPECT_EQ((Color3B{col.r, col.g, col.b}), c.color) << c.want;
    }
    net().state().mNetMap.mMapID = "v001";
    auto& g = put(64, native::GHOST_PLAYER, 5, 5, "丁");
    g.setNetValue(native::net_teamid, int64_t(1));
    world::after_add_net_ghost(64);
    EXPECT_EQ(dynamic_cast<engine::Label*>(view(64).getNameSprite()->getChildByName("mNameLabel"))->getString(), "丁");
}

TEST_F(AdornmentsTest, DepartingTargetClosesTheHeadFrameAndClearsAimAndSelection) {
    put(1, native::GHOST_THIS, 4, 4, "我");
    put(70, native::GHOST_MONSTER, 6, 6, "鹿");
    put(71, native::GHOST_MONSTER, 7, 7, "狼");
    // The target is held in four separate places: the head frame, the scene's current object, the
    // role's aim and the selection. The departure has to reach the aim and the selection, not just
    // the frame.
    scene().state().showTargetID = 70;
    scene().setCurObject(70);
    role()._aimGhostID = 70;
    ghosts().selectSomeOne(70);
    // Another actor leaving changes nothing.
    world::ghost_map_bye(71);
    // The short step lets deferred work run, so that a late clearing would be noticed as well.
    step(0.05);
    EXPECT_EQ(role()._aimGhostID, 70u);
    EXPECT_EQ(ghosts().selectedId(), 70u);
    // The target leaves: the record goes after the callback.
    world::ghost_map_bye(70);
    EXPECT_EQ(role()._aimGhostID, 0u);
    cc().removeGhost(70);
    // The aim is cleared inside the callback, but the selection is checked here only after a step,
    // when the record is already gone.
    step(0.05);
    EXPECT_EQ(ghosts().selectedId(), 0u);
    // A dying aimed target that is also the frame's: the aim and the selection go at once.
    put(72, native::GHOST_MONSTER, 8, 8, "虎");
    scene().state().showTargetID = 72;
    role()._aimGhostID = 72;
    ghosts().selectSomeOne(72);
    // The record stays in place and is only marked dead, which is enough for the callback to treat
    // the target as gone.
    cc().getGhostByID(72)->setNetValue(native::net_dead, int64_t(1));
    world::ghost_map_bye(72);
    EXPECT_EQ(role()._aimGhostID, 0u);
    // No step lies between the callback and this check, so the clearing cannot be a deferred one.
    EXPECT_EQ(ghosts().selectedId(), 0u);
    // A living known target keeps its frame.
    put(73, native::GHOST_MONSTER, 9, 9, "熊");
    scene().state().showTargetID = 73;
    ghosts().selectSomeOne(73);
    // The record is neither removed nor dead, so even after the step the selection must survive.
    world::ghost_map_bye(73);
    step(0.05);
    EXPECT_EQ(ghosts().selectedId(), 73u);
}

TEST_F(AdornmentsTest, MeetShowsBossesAndDecoratesThroughTheBoundCallbacks) {
    auto& boss = put(80, native::GHOST_MONSTER, 6, 6, "鹿王");
    boss.setNetValue(native::net_isboss, int64_t(1));
    // Hidden first, so that being visible afterwards can only come from the meet callback.
    view(80).setVisible(false);
    registry().raise(native::Callback::MAP_MEET, {int64_t(80)});
    EXPECT_TRUE(view(80).isVisible());
    auto& p = put(81, native::GHOST_PLAYER, 5, 5, "阿强");
    p.setNetValue(native::net_fabao, int64_t(1));
    net().setNetAttr(81, Const::net_huti, 3);
    registry().raise(native::Callback::PROTECT_BODY, {int64_t(81)});
    EXPECT_EQ(effectId(81, "fbEffect"), 880201);
    EXPECT_EQ(effectId(81, "htEffect"), 0) << "callback 38 is the magic weapon only";
    // The same actor gets its aura only now, since this callback also handles the ornaments.
    registry().raise(native::Callback::AFTER_ADD_NET_GHOST, {int64_t(81)});
    EXPECT_EQ(effectId(81, "htEffect"), 880006);
}

// An escort cart is drawn like a player: its body look, and the aura and wing of its level from
// the settings the escort screen writes (the defaults before it has shown any grade).
TEST_F(AdornmentsTest, EscortCartsWearTheAuraAndWingOfTheirLevel) {
    // Loads the default settings, which the first cart relies on; the same call at the end undoes
    // the changes made in between.
    GlobalDef::load();
    put(1, native::GHOST_THIS, 4, 4, "我");
    // Level and cloth are set before the view is created and the meet callback raised, because the
    // look is built from them. Each level has its own cloth, such as 7002 for level 2, so the body
    // look can be told apart.
    auto cart = [this](uint32_t id, int level) {
        native::NetGhost& g = cc().putGhost(id, native::GHOST_DART);
        g.setNetValue(native::net_id, int64_t(id));
        g.setNetValue(native::net_level, int64_t(level));
        g.setNetValue(native::net_cloth, int64_t(7000 + level));
        ghosts().onGhostAdded(g);
        registry().raise(native::Callback::MAP_MEET, {int64_t(id)});
    };
    cart(90, 2);
    auto* v = ghosts().getPixesAvatarByID(90);
    ASSERT_NE(v, nullptr) << "a cart has body parts";
    // Without a grade shown yet, level 2 uses aura 6: 880000 + 2 * 6 = 880012.
    EXPECT_EQ(effectId(90, "htEffect"), 880012);
    EXPECT_EQ(v->wing()->lookId(), 1006);
    EXPECT_TRUE(v->wing()->isVisible());
    EXPECT_EQ(dynamic_cast<native::FigureNode*>(v->getDressSprite(0))->lookId(), 7002);
    // Grade looks from the escort screen; a wing setting without a grade draws none.
    G().set(std::string_view("G_DART_TYPE_PLAYER_HUTI3"), 11.0);
    // The bare 1000 carries no grade, in contrast to the 1006 the first cart wears, so the wing is
    // hidden while the aura is still drawn.
    G().set(std::string_view("G_DART_TYPE_PLAYER_WING3"), 1000.0);
    cart(91, 3);
    // The setting that ends in the cart's level is used, and its aura 11 gives 880000 + 2 * 11 =
    // 880022.
    EXPECT_EQ(effectId(91, "htEffect"), 880022);
    EXPECT_FALSE(ghosts().getPixesAvatarByID(91)->wing()->isVisible());
    // Aura 0 and a level without settings: no aura; carts undecorated while the switch is off.
    G().set(std::string_view("G_DART_TYPE_PLAYER_HUTI1"), 0.0);
    cart(92, 1);
    cart(93, 7);
    EXPECT_EQ(effectId(92, "htEffect"), 0);
    EXPECT_EQ(effectId(93, "htEffect"), 0);
    G().set(GKey::G_DART_TYPE_PLAYER, 0.0);
    // Level 2 had both aura and wing on the first cart, so only the switch can explain their
    // absence here.
    cart(94, 2);
    EXPECT_EQ(effectId(94, "htEffect"), 0);
    EXPECT_FALSE(ghosts().getPixesAvatarByID(94)->wing()->isVisible());
    GlobalDef::load();
}

TEST_F(AdornmentsTest, SceneEntryDecoratesPlayersAlreadyInView) {
    // The first map's meets and ornaments arrive before the game scene listens.
    put(1, native::GHOST_THIS, 4, 4, "我");
    put(45, native::GHOST_PLAYER, 6, 6, "阿强");
    // The values are stored without calling a handler or raising a callback, so the effects found
    // below must come from entering the scene.
    net().setNetAttr(45, Const::net_huti, 3);
    net().setNetAttr(45, Const::net_dun, 1);
    auto view = enterGameScene();
    ASSERT_TRUE(view);
    EXPECT_EQ(effectId(45, "htEffect"), 880006);
    EXPECT_EQ(effectId(45, "sdEffect"), 861013);
}

}  // namespace
