#include <gtest/gtest.h>

#include "NativeWorld.h"
#include "engine/Director.h"
#include "native/SceneGame.h"
#include "native/anim/AnimationManager.h"
#include "platform/Log.h"

namespace {

using namespace native;
using nativetest::World;
using Trace = std::vector<std::string>;

// A map layer moved off the origin, so hit tests must convert screen points into map pixels.
struct Layered : World {
    std::shared_ptr<engine::Node> layer = engine::Node::create();
    Layered() {
        layer->setPosition(100, 50);
        ghosts.setMapLayer(layer.get());
        enterWorld("tiny", 1, 1);
    }
    engine::Vec2 screenOf(float mapX, float mapY) const { return engine::Vec2(mapX, mapY) + layer->getPosition(); }
};

TEST(GhostView, HitTestsWithOverlappingActors) {
    Layered w;
    const LogicMap& map = *w.cc.getMap();
    // Two monsters one row apart: their figures (56 high, tiles 32 high) overlap; an NPC and a
    // player share one tile.
    w.meet(10, GHOST_MONSTER, "后", 3, 3);
    w.meet(11, GHOST_MONSTER, "前", 3, 4);
    w.meet(12, GHOST_NPC, "村长", 5, 5);
    w.meet(13, GHOST_PLAYER, "路人", 5, 5);
    float x3 = map.tileCenterX(3), feet4 = map.tileCenterY(4);
    engine::Vec2 overlap = w.screenOf(x3, feet4 + 40);  // above the front one's feet, inside both
    EXPECT_EQ(w.ghosts.isTouchGhost(overlap), 11u);
    EXPECT_EQ(w.ghosts.isTouchGhosts(overlap), (std::vector<uint32_t>{11, 10}));
    // Only the back one reaches this high.
    engine::Vec2 high = w.screenOf(x3, map.tileCenterY(3) + 50);
    EXPECT_EQ(w.ghosts.isTouchGhosts(high), std::vector<uint32_t>{10});
    // Same tile: the later arrival is drawn on top; a type filter looks past it.
    engine::Vec2 shared = w.screenOf(map.tileCenterX(5), map.tileCenterY(5) + 20);
    EXPECT_EQ(w.ghosts.isTouchGhost(shared), 13u);
    EXPECT_EQ(w.ghosts.isTouchGhost(shared, GHOST_NPC), 12u);
    EXPECT_EQ(w.ghosts.isTouchGhost(shared, GHOST_ITEM), 0u);
    // Hidden actors and empty ground are not hit; the own figure never is.
    w.ghosts.getPixesGhostByID(13)->setShowHide(false);
    EXPECT_EQ(w.ghosts.isTouchGhost(shared), 12u);
    EXPECT_EQ(w.ghosts.isTouchGhost(w.screenOf(map.tileCenterX(9), map.tileCenterY(6) + 5)), 0u);
    PixesMainAvatar* me = w.ghosts.getMainAvatar();
    EXPECT_EQ(w.ghosts.isTouchGhost(w.screenOf(me->getPositionX(), me->getPositionY() + 10)), 0u);
    // A monster that walks in front of the other moves up in the drawing order with it.
    w.apply(testserver::Writer(msg::cNotifyWalk).u(10).s(3).s(5).b(4));
    w.run(0.7);
    EXPECT_EQ(w.ghosts.isTouchGhost(w.screenOf(x3, map.tileCenterY(5) + 45)), 10u);
}

// Walks take 0.6 s a tile and runs 0.6 s for two; the figure glides at an even pace between tile
// centres under the stepped clock.
TEST(GhostView, ActorsGlideAtWalkAndRunSpeed) {
    World w;
    w.enterWorld();
    w.meet(7, GHOST_MONSTER, "鹿", 2, 3);
    const LogicMap& map = *w.cc.getMap();
    PixesGhost* v = w.ghosts.getPixesGhostByID(7);
    float x2 = map.tileCenterX(2), x3 = map.tileCenterX(3), x5 = map.tileCenterX(5);
    w.apply(testserver::Writer(msg::cNotifyWalk).u(7).s(3).s(3).b(2));
    w.run(0.3);
    EXPECT_NEAR(v->getPositionX(), (x2 + x3) / 2, 0.5);
    EXPECT_EQ(v->state(), STATE_WALK);
    w.run(0.3);
    EXPECT_FLOAT_EQ(v->getPositionX(), x3);
    EXPECT_EQ(v->state(), STATE_IDLE);
    w.apply(testserver::Writer(msg::cNotifyRun).u(7).s(5).s(3).b(2));
    w.run(0.3);
    EXPECT_NEAR(v->getPositionX(), (x3 + x5) / 2, 0.5);
    EXPECT_EQ(v->state(), STATE_RUN);
    // A new step before the glide ends starts from the tile the last one was heading for.
    w.apply(testserver::Writer(msg::cNotifyWalk).u(7).s(6).s(3).b(2));
    EXPECT_FLOAT_EQ(v->getPositionX(), x5);
    w.run(0.6);
    EXPECT_FLOAT_EQ(v->getPositionX(), map.tileCenterX(6));
}

TEST(GhostView, BloodBarFollowsHp) {
    World w;
    double placedAt = 0;
    w.events.defineCallback("set_blood_pos", [&](NativeArgs a) { placedAt = argNumber(a, 0); });
    w.enterWorld();
    w.meet(7, GHOST_MONSTER, "鹿", 3, 3, 100);
    PixesGhost* v = w.ghosts.getPixesGhostByID(7);
    ASSERT_NE(v->getBloodBar(), nullptr);
    EXPECT_GT(placedAt, 0);
    EXPECT_FLOAT_EQ(v->getBloodBar()->ratio(), 1);
    w.apply(testserver::Writer(msg::cNotifyInjury).u(7).i(25).i(-75).i(0).u(1).i(0).i(0).i(0));
    EXPECT_FLOAT_EQ(v->getBloodBar()->ratio(), 0.25f);
    w.apply(testserver::Writer(msg::cNotifyHPMPChange).u(7).i(50).i(0).i(100).i(0).i(25).i(0).i(0));
    EXPECT_FLOAT_EQ(v->getBloodBar()->ratio(), 0.5f);
    w.apply(testserver::Writer(msg::cNotifyDie).u(7).i(0));
    EXPECT_FLOAT_EQ(v->getBloodBar()->ratio(), 0);
    w.meet(9, GHOST_NPC, "村长", 5, 5);
    EXPECT_EQ(w.ghosts.getPixesGhostByID(9)->getBloodBar(), nullptr);  // NPCs have none
}

TEST(GhostView, SelectionReportsLossThenGain) {
    World w;
    w.enterWorld();
    w.meet(7, GHOST_MONSTER, "鹿", 3, 3);
    w.meet(8, GHOST_MONSTER, "狼", 4, 3);
    w.take();
    w.ghosts.selectSomeOne(7);
    w.ghosts.selectSomeOne(8);
    w.ghosts.selectSomeOne(8);  // no change, no report
    w.ghosts.selectSomeOne(0);
    w.ghosts.selectSomeOne(99);  // not in view: nothing selected
    EXPECT_EQ(w.take(), (Trace{"15:1", "15:0", "15:1", "15:0"}));
    EXPECT_EQ(w.ghosts.selectedId(), 0u);
}

TEST(GhostView, ViewsKeepScriptFieldsAndAnswerAttributes) {
    World w;
    w.enterWorld();
    w.take();
    std::vector<std::string> plates;
    w.events.defineCallback("show_player_title", [&](NativeArgs a) {
        plates.push_back(std::to_string(argInt(a, 0)) + (argNode(a, 1) ? ":plate" : ":none"));
    });
    w.meet(8, GHOST_PLAYER, "路人", 4, 3);
    PixesAvatar* v = w.ghosts.getPixesAvatarByID(8);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(w.take(), (Trace{"29:8", "5"}));
    EXPECT_EQ(plates, std::vector<std::string>{"8:plate"});
    EXPECT_EQ(plates.size(), 1u);
    v->fields()["mHp"] = 55;
    std::vector<std::pair<engine::Node*, int64_t>> actions;
    w.events.bindEvent(Callback::DO_ACTION, "doAction");
    w.events.defineCallback("doAction", [&](NativeArgs a) { actions.push_back({argNode(a, 0), argInt(a, 1)}); });
    w.apply(testserver::Writer(msg::cNotifyWalk).u(8).s(5).s(3).b(2));
    w.run(1);
    // The walk and the idle after it, each reported with the view.
    EXPECT_EQ(actions, (std::vector<std::pair<engine::Node*, int64_t>>{{v, STATE_WALK}, {v, STATE_IDLE}}));
    EXPECT_EQ(v->fields()["mHp"], 55);
    EXPECT_EQ(asText(v->NetAttr(net_name)), "路人");
    EXPECT_EQ(asInt(v->NetAttr(net_type)), GHOST_PLAYER);
    EXPECT_NE(v->getNameSprite(), nullptr);
    EXPECT_EQ(v->getSprite2(), v->getDressSprite(0));
    EXPECT_EQ(v->getSprite(), v);
    EXPECT_TRUE(v->isAttached() == (w.ghosts.mapLayer() != nullptr));
    EXPECT_EQ(w.ghosts.getPixesGhostByID(1)->getDescription(), "PixesMainAvatar");
    // The look changes with the avatar message.
    w.apply(testserver::Writer(msg::cNotifyAvatarChange).u(8).i(3002).i(5).i(0).i(7).i(0));
    EXPECT_EQ(asInt(v->NetAttr(net_cloth)), 3002);
    EXPECT_TRUE(v->weapon()->isVisible());
    EXPECT_TRUE(v->wing()->isVisible());
}

// A packed effect group with one effect of three frames.
void loadEffects() {
    AnimClip c;
    c.key = 900033u * 100u;
    c.dirs = {{{"lvup_0", 0, 0, 0}, {"lvup_1", 0, 0, 0}, {"lvup_2", 0, 0, 0}}};
    ASSERT_TRUE(AnimationManager::getInstance().loadGroupData(BIZ_GROUP_EFFECT, AnimationManager::encodeGroup({c})));
}

TEST(GhostView, EffectThatCannotLoadEndsAtOnce) {
    AnimationManager::getInstance().dropAll();
    int ended = 0;
    EXPECT_EQ(EffectNode::create(123456, 1, [&] { ++ended; }), nullptr);
    EXPECT_EQ(ended, 1);
    loadEffects();
    EXPECT_EQ(EffectNode::create(123456, 1, [&] { ++ended; }), nullptr);
    EXPECT_EQ(ended, 2);
    World w;
    w.enterWorld();
    EXPECT_EQ(w.ghosts.getMainAvatar()->addEffect("nothing", 5, 100, {30, 0}), nullptr);
    EXPECT_EQ(w.ghosts.getMainAvatar()->effect("nothing"), nullptr);
    AnimationManager::getInstance().dropAll();
}

TEST(GhostView, EffectPlaysItsLoopsThenEnds) {
    loadEffects();
    int ended = 0;
    auto once = EffectNode::create(900033, 2, [&] { ++ended; }, engine::BlendFunc::ADDITIVE, engine::Color3B::RED);
    ASSERT_NE(once, nullptr);
    EXPECT_EQ(once->blend(), engine::BlendFunc::ADDITIVE);
    EXPECT_EQ(once->getColor(), engine::Color3B::RED);
    auto parent = engine::Node::create();
    parent->addChild(once);
    for (int i = 0; i < 5; ++i) once->step(AnimationManager::kFrameSeconds);
    EXPECT_EQ(ended, 0);
    once->step(AnimationManager::kFrameSeconds);  // the sixth frame time ends the second loop
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(once->finished());
    EXPECT_EQ(once->getParent(), nullptr);
    once->step(1);
    EXPECT_EQ(ended, 1);

    World w;
    w.enterWorld();
    PixesMainAvatar* me = w.ghosts.getMainAvatar();
    ASSERT_NE(me->addEffect("avatarLevelUp", 900033, 100, {30, 0}), nullptr);
    ASSERT_NE(me->addEffect("loop", 900033, 100, {0, 0}, 0, true), nullptr);
    w.run(1);
    EXPECT_EQ(me->effect("avatarLevelUp"), nullptr);  // played once and gone
    EXPECT_NE(me->effect("loop"), nullptr);
    me->remEffect("loop");
    me->remEffect("loop");  // absent: nothing
    EXPECT_EQ(me->effect("loop"), nullptr);
    ASSERT_NE(me->addEffect("again", 900033, 100, {0, 0}, 0, true), nullptr);
    w.ghosts.remAllEffect();
    EXPECT_EQ(me->effect("again"), nullptr);
    AnimationManager::getInstance().dropAll();
}

// An effect put on any node of the running scene plays by itself with the frames of the director.
TEST(GhostView, EffectOnStageStepsItself) {
    loadEffects();
    auto& director = engine::director();
    director.reset();
    auto scene = engine::Scene::create();
    director.runWithScene(scene);
    int ended = 0;
    auto e = EffectNode::create(900033, 1, [&] { ++ended; });
    ASSERT_NE(e, nullptr);
    scene->addChild(e);
    for (int i = 0; i < 4; ++i) director.step(AnimationManager::kFrameSeconds / 2);  // two of three frames
    EXPECT_EQ(ended, 0);
    EXPECT_GE(e->framesShown(), 2);
    for (int i = 0; i < 4; ++i) director.step(AnimationManager::kFrameSeconds / 2);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(e->getParent(), nullptr);
    director.endScene();
    director.reset();
    AnimationManager::getInstance().dropAll();
}

TEST(GhostView, PackedAnimationGroupsAndPlaceholders) {
    auto& anims = AnimationManager::getInstance();
    anims.dropAll();
    AnimClip walk;
    walk.key = 3001u * 100u + STATE_WALK;
    for (int d = 0; d < 5; ++d) walk.dirs.push_back({{"w" + std::to_string(d), 1, 2, 90}});
    auto bytes = AnimationManager::encodeGroup({walk});
    ASSERT_TRUE(anims.loadGroupData(BIZ_GROUP_CLOTH, bytes));
    const AnimClip* c = anims.clip(BIZ_GROUP_CLOTH, 3001, STATE_WALK);
    ASSERT_NE(c, nullptr);
    bool mirrored = false;
    EXPECT_EQ(c->framesFor(3, mirrored)[0].image, "w3");
    EXPECT_FALSE(mirrored);
    EXPECT_EQ(c->framesFor(5, mirrored)[0].image, "w3");  // down-left mirrors down-right
    EXPECT_TRUE(mirrored);
    EXPECT_EQ(c->framesFor(7, mirrored)[0].image, "w1");
    EXPECT_EQ(anims.clip(BIZ_GROUP_CLOTH, 3001, STATE_IDLE), nullptr);
    // Broken data is refused whole and leaves the loaded group alone.
    std::string error;
    auto cut = bytes;
    cut.resize(cut.size() - 6);
    EXPECT_FALSE(anims.loadGroupData(BIZ_GROUP_CLOTH, cut, &error));
    auto flipped = bytes;
    flipped[10] ^= 1;
    EXPECT_FALSE(anims.loadGroupData(BIZ_GROUP_CLOTH, flipped, &error));
    EXPECT_EQ(error, "checksum mismatch");
    EXPECT_NE(anims.clip(BIZ_GROUP_CLOTH, 3001, STATE_WALK), nullptr);
    platform::LogCapture log;
    EXPECT_FALSE(anims.loadGroup(BIZ_GROUP_WEAPON, "no/such/group.biz"));
    EXPECT_TRUE(log.contains("no packed animation group"));
    // A walking monster of that look uses the clip; other looks draw the placeholder.
    World w;
    w.enterWorld();
    w.meet(7, GHOST_MONSTER, "鹿", 3, 3);
    w.meet(8, GHOST_PLAYER, "路人", 4, 4);
    w.apply(testserver::Writer(msg::cNotifyWalk).u(7).s(4).s(3).b(2));
    PixesGhost* deer = w.ghosts.getPixesGhostByID(7);
    ASSERT_NE(deer->getDressFrame(0), nullptr);
    EXPECT_EQ(deer->getDressFrame(0)->image, "w2");
    EXPECT_FLOAT_EQ(deer->figureHeight(), 90);
    engine::Node* picture = deer->getDressSprite(0)->getChildByName("frame");
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(picture->isVisible());
    EXPECT_FALSE(picture->isFlippedX());
    w.apply(testserver::Writer(msg::cNotifyWalk).u(7).s(3).s(4).b(5));
    EXPECT_TRUE(picture->isFlippedX());  // down-left is drawn from down-right, mirrored
    w.apply(testserver::Writer(msg::cNotifyAvatarChange).u(8).i(1).i(0).i(0).i(0).i(0));
    EXPECT_EQ(w.ghosts.getPixesGhostByID(8)->getDressFrame(0), nullptr);
    anims.dropAll();
    EXPECT_EQ(anims.clip(BIZ_GROUP_CLOTH, 3001, STATE_WALK), nullptr);
}

TEST(SceneGame, MapLayerCameraAndSceneCallbacks) {
    World w;
    auto& director = engine::director();
    director.reset();
    director.setDesignResolution({1334, 750}, {1334, 750});
    Trace scene;
    for (int id : {12, 13, 14}) {
        std::string name = "scene" + std::to_string(id);
        w.events.bindEvent(id, name);
        w.events.defineCallback(name, [&scene, id](NativeArgs a) {
            scene.push_back(std::to_string(id) + (id == 14 ? "" : (argNode(a, 0) ? ":node" : ":none")));
        });
    }
    w.enterWorld("field", 30, 20);
    auto game = std::make_shared<SceneGame>(w.ghosts, w.events);
    ASSERT_NE(game->getChildByName("map_dest"), nullptr);
    director.runWithScene(game);
    EXPECT_EQ(scene, Trace{"12:node"});
    EXPECT_EQ(w.ghosts.mapLayer(), game->mapLayer());
    EXPECT_TRUE(w.ghosts.getMainAvatar()->isAttached());
    director.step(1.0 / 60);
    director.step(1.0 / 60);
    EXPECT_EQ(scene, (Trace{"12:node", "14", "14"}));
    // The camera keeps the own figure in the middle of the screen...
    PixesMainAvatar* me = w.ghosts.getMainAvatar();
    engine::Vec2 onScreen = game->mapLayer()->convertToWorldSpace(me->getPosition());
    EXPECT_NEAR(onScreen.x, 667, 0.5);
    EXPECT_NEAR(onScreen.y, 375, 0.5);
    // ...and follows it while it walks.
    me->startAutoMoveToPos(33, 20, walk_to_pos);
    for (int i = 0; i < 120; ++i) director.step(1.0 / 60);
    onScreen = game->mapLayer()->convertToWorldSpace(me->getPosition());
    EXPECT_NEAR(onScreen.x, 667, 0.5);
    // At the map's edge the map stays put and the figure leaves the middle.
    w.apply(testserver::Writer(msg::cNotifyForceMove).u(1).s(1).s(1).b(0));
    director.step(1.0 / 60);
    EXPECT_FLOAT_EQ(game->mapLayer()->getPositionX(), 0);
    director.endScene();
    EXPECT_EQ(scene.back(), "13:node");
    EXPECT_EQ(w.ghosts.mapLayer(), nullptr);
    director.reset();
}

}  // namespace

namespace {

TEST(GhostView, CastsPlaySkillEffectsOnTheMapAndDeathStopsTheWalk) {
    loadEffects();
    World w;
    auto layer = engine::Node::create();
    w.ghosts.setMapLayer(layer.get());
    w.enterWorld();
    w.meet(8, GHOST_PLAYER, "法师", 4, 4);
    w.meet(7, GHOST_MONSTER, "鹿", 4, 2);
    std::vector<int64_t> casts;
    w.events.bindEvent(Callback::CAST_SKILL, "cast_skill_effect");
    w.events.defineCallback("cast_skill_effect", [&](NativeArgs a) {
        casts = {argInt(a, 0), argInt(a, 1), argInt(a, 2)};
    });
    w.apply(testserver::Writer(msg::cNotifyUseSkill).u(8).i(201).u(7).s(0).s(0).i(900033).i(1002));
    EXPECT_EQ(casts, (std::vector<int64_t>{8, 201, 1002}));
    EXPECT_EQ(w.ghosts.getPixesGhostByID(8)->state(), STATE_MAGIC);
    EXPECT_EQ(w.ghosts.getPixesGhostByID(8)->dir(), 0);  // faces the target, up
    auto skillCount = [&] {
        int n = 0;
        for (const auto& c : layer->getChildren()) n += c->getName().rfind("skill_", 0) == 0 ? 1 : 0;
        return n;
    };
    EXPECT_EQ(skillCount(), 1);
    w.apply(testserver::Writer(msg::cNotifyUseSkill).u(8).i(201).u(0).s(5).s(5).i(900033).i(0));
    EXPECT_EQ(skillCount(), 2);
    w.ghosts.remAllSkill();
    EXPECT_EQ(skillCount(), 0);
    w.apply(testserver::Writer(msg::cNotifyUseSkill).u(8).i(201).u(7).s(0).s(0).i(900033).i(0));
    w.run(0.5);  // one pass of three frames, then gone
    EXPECT_EQ(skillCount(), 0);

    // The own role dies mid-walk: the walk and the queue end; HP back means revived.
    PixesMainAvatar* me = w.ghosts.getMainAvatar();
    ASSERT_TRUE(me->startAutoMoveToPos(5, 5, walk_to_pos));
    me->attack(2, 7);
    w.apply(testserver::Writer(msg::cNotifyDie).u(1).i(0));
    EXPECT_FALSE(me->autoMoving());
    EXPECT_EQ(me->queuedActions(), 0u);
    EXPECT_TRUE(w.cc.getMainGhost()->dead());
    w.apply(testserver::Writer(msg::cNotifyHPMPChange).u(1).i(50).i(10).i(100).i(50).i(50).i(0).i(0));
    EXPECT_FALSE(w.cc.getMainGhost()->dead());
    AnimationManager::getInstance().dropAll();
}

}  // namespace
