// Taps, the attack button, the globes and the name plates in local play: the real main role, the
// real layouts and the generated art, against the test server's play world on loopback.
#include <algorithm>
#include <cmath>
#include <iterator>

#include <gtest/gtest.h>

#include "LocalPlayFixture.h"

#include "app/world/MainRole.h"
#include "app/game/game.h"
#include "app/manager/LayerManager.h"
#include "app/panels/main/Layer_minichat.h"
#include "app/panels/main/Layer_minirocker.h"
#include "app/panels/main/Layer_miniskill.h"
#include "app/ui/Com_progressBar.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/display/Sprite.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widget.h"
#include "engine/display/Texture.h"
#include "native/map/LogicMap.h"
#include "app/net/NetProtocol.h"
#include "testserver/GameServer.h"
#include "testserver/PlayScript.h"
#include "testserver/world/LiveWorld.h"
#include "testserver/world/PlayWorld.h"

namespace {

using localplay::LocalPlay;
namespace np = NetProtocol;

struct WorldTaps : LocalPlay {
    std::string folder() const override { return "world_taps"; }

    // Signs in with a new account and plays until the main screen's layers are open.
    bool enter(const char* account) {
        game::vars().mAccount = account;
        app->run();
        return play_until([&] {
            LayerManager* lm = LayerManager::current();
            return app->currentSceneName() == "MainScene" && me() && avatar() && lm && lm->isPanelOpened("miniskill") &&
                   lm->isPanelOpened("minichat") && lm->isPanelOpened("Bottom_notice");
        }, 20000);
    }
    // Where a view's body picture has pixels, in screen space (empty without a frame picture):
    // the stored region of its frame inside the sprite, mirrored with it.
    static engine::Rect drawnBody(native::PixesGhost& v) {
        engine::Node* body = v.getChildByName("body");
        auto* frame = body ? dynamic_cast<engine::Sprite*>(body->getChildByName("frame")) : nullptr;
        if (!frame || !frame->isVisible() || !frame->getSpriteFrame()) return {};
        engine::Rect r = frame->getSpriteFrame()->drawRect();
        if (frame->isFlippedX()) r.origin.x = frame->getContentSize().width - r.maxX();
        const engine::Vec2 a = frame->convertToWorldSpace(r.origin);
        const engine::Vec2 b = frame->convertToWorldSpace({r.maxX(), r.maxY()});
        return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
    }
    // A main-screen control that takes a tap at a screen point before the world does: shown,
    // enabled, touchable and swallowing, and not clipped away there.
    static bool controlAt(engine::Vec2 p, engine::Node* n = nullptr) {
        if (!n) n = LayerManager::current() ? LayerManager::current()->root() : nullptr;
        if (!n || !n->isVisible()) return false;
        auto* w = dynamic_cast<engine::ui::Widget*>(n);
        if (w && w->isTouchEnabled() && w->isEnabled() && w->isSwallowTouches() && w->hitTest(p) && !w->isClippedOut(p))
            return true;
        for (const auto& c : n->getChildren())
            if (controlAt(p, c.get())) return true;
        return false;
    }
    static void tap(engine::Vec2 p) {
        engine::director().eventDispatcher().touchBegan(0, p);
        engine::director().eventDispatcher().touchEnded(0, p);
    }
};

TEST_F(WorldTaps, AMovingMonsterTappedOnItsBodyIsSelected) {
    ASSERT_TRUE(enter("tapper"));
    native::CCGhostManager& gm = *net().ghosts();
    constexpr float kUps[] = {0.5f, 0.85f};
    const auto spot = [](const engine::Rect& body, float up) { return engine::Vec2{body.midX(), body.minY() + body.size.height * up}; };
    // A walking monster whose tapped spots show its own body: no control of the main screen and
    // no other actor drawn over them (the buttons at the right side take a tap first).
    uint32_t mob = 0;
    ASSERT_TRUE(play_until([&] {
        for (uint32_t id : cc().getNearGhost(native::GHOST_MONSTER)) {
            native::PixesGhost* v = gm.getPixesGhostByID(id);
            if (!v || !v->moving() || drawnBody(*v).size.width <= 0) continue;
            const bool clear = std::all_of(std::begin(kUps), std::end(kUps), [&](float up) {
                const engine::Vec2 p = spot(drawnBody(*v), up);
                const std::vector<uint32_t> front = gm.isTouchGhosts(p);
                return !controlAt(p) && !front.empty() && front.front() == id;
            });
            if (clear) {
                mob = id;
                return true;
            }
        }
        return false;
    }, 60000));
    // The chickens of the village are drawn taller than a placeholder box: a tap on the middle
    // of the picture and one on its upper part both select the walking monster.
    native::PixesGhost* v = gm.getPixesGhostByID(mob);
    ASSERT_TRUE(v->moving());
    const engine::Rect body = drawnBody(*v);
    ASSERT_GT(body.size.height, 60) << "a tall figure";
    for (float up : kUps) {
        net().ghosts()->selectSomeOne(0);
        MainRole::current()->_aimGhostID = 0;
        MainRole::current()->stopMoveAndFight();
        avatar()->clearAutoMove();
        ASSERT_FALSE(avatar()->autoMoving());
        // A later tap, past the joystick's double-touch gap, so each one reaches the joystick
        // layer; no frame runs, and the figure stays where it was measured.
        clock->advance(Layer_minirocker::kTouchGapMs);
        tap(spot(body, up));
        EXPECT_EQ(MainRole::current()->_aimGhostID, mob) << "tapped at " << up << " of its height";
        EXPECT_FALSE(avatar()->autoMoving()) << "no walk to the tapped ground";
    }
}

TEST_F(WorldTaps, TheGlobesShowTheRolesHpFromTheStartAndTheAttackButtonSwingsWithoutATarget) {
    ASSERT_TRUE(enter("swinger"));
    // The HP globe of the bottom bar is the role's HP over its maximum from the first frames on.
    engine::Node* bar = LayerManager::current()->getWidgetByName("minibottom");
    engine::Node* globe = engine::ui::Widget::seekWidgetByName(dynamic_cast<engine::ui::Widget*>(bar), "img_bloodbg");
    auto* hp = globe ? dynamic_cast<Com_progressBar*>(globe->getChildByName("sprite_red")) : nullptr;
    ASSERT_NE(hp, nullptr);
    ASSERT_TRUE(play_until([&] { return me()->attr(native::net_maxhp) > 0; }, 2000));
    play_until([] { return false; }, 500);
    const double want = 100.0 * double(me()->attr(native::net_hp)) / double(me()->attr(native::net_maxhp));
    EXPECT_GT(want, 0);
    EXPECT_NEAR(hp->getPercent(), want, 0.5) << "a living role's globe is not empty";
    // No target: the basic attack is cast ahead, and the role is seen to cast it. Before any
    // fight: a level-up opens functions whose flight to the bottom bar unfolds it over the skills.
    MainRole::current()->_aimGhostID = 0;
    net().ghosts()->selectSomeOne(0);
    play_until([&] { return !avatar()->autoMoving() && avatar()->PAttr(native::avatar_state) == native::STATE_IDLE; }, 3000);
    engine::Node* skills = LayerManager::current()->getWidgetByName("miniskill");
    auto* attack = engine::ui::Widget::seekWidgetByName(dynamic_cast<engine::ui::Widget*>(skills), "btn_ptgj");
    ASSERT_NE(attack, nullptr);
    ASSERT_TRUE(skills->isVisible()) << "the skill bar shows, whichever of it and the bottom bar opened first";
    const engine::Vec2 c = attack->convertToWorldSpace({attack->getContentSize().width / 2, attack->getContentSize().height / 2});
    tap(c);
    bool swung = false;
    play_until([&] {
        const int st = avatar()->state();
        swung = swung || st == native::STATE_ATTACK || st == native::STATE_MAGIC;
        return swung;
    }, 1500);
    EXPECT_TRUE(swung) << "the role casts toward the tile ahead";

    // Through a fight: a wolf (a kind that attacks on sight) placed beside the role strikes it,
    // and the globe follows every change of HP while the role fights it to its end.
    auto hurt = [&] {
        const int64_t now = me()->attr(native::net_hp);
        return now > 0 && now < me()->attr(native::net_maxhp);
    };
    auto globeAgrees = [&] {
        return std::abs(hp->getPercent() - 100.0 * double(me()->attr(native::net_hp)) / double(me()->attr(native::net_maxhp))) <= 0.5;
    };
    testserver::LiveWorld& world = *testserver::playWorldOf(play).live;
    const std::vector<uint32_t> wolf = world.spawnOnce("野狼", "novice", {{me()->x() + 1, me()->y()}});
    ASSERT_EQ(wolf.size(), 1u);
    ASSERT_TRUE(play_until(hurt, 10000)) << "the wolf struck the role";
    EXPECT_TRUE(globeAgrees()) << "struck";
    MainRole::current()->startAutoFight();
    int disagreed = 0;
    ASSERT_TRUE(play_until([&] {
        disagreed += !globeAgrees();
        return !world.alive(wolf[0]);
    }, 30000)) << "the role fights the wolf to its end";
    MainRole::current()->stopAutoFight();
    EXPECT_EQ(disagreed, 0) << "frames where the globe did not show the role's HP";
}

// A role that has not fought yet is hurt, falls and revives: the globe shows each change (the
// server's HP change of the own role reaches the globe from the first frame on).
TEST_F(WorldTaps, TheHpGlobeFollowsARoleThatNeverFought) {
    ASSERT_TRUE(enter("bystander"));
    engine::Node* bar = LayerManager::current()->getWidgetByName("minibottom");
    engine::Node* globe = engine::ui::Widget::seekWidgetByName(dynamic_cast<engine::ui::Widget*>(bar), "img_bloodbg");
    auto* hp = globe ? dynamic_cast<Com_progressBar*>(globe->getChildByName("sprite_red")) : nullptr;
    ASSERT_NE(hp, nullptr);
    play_until([] { return false; }, 300);
    const uint32_t id = me()->id();
    const int32_t max = int32_t(me()->attr(native::net_maxhp));
    ASSERT_GT(max, 0);
    auto hpChange = [&](int32_t value) {
        server.send(testserver::Writer(np::cNotifyHPMPChange).u(id).i(value).i(10).i(max).i(10).i(0).i(0).i(0));
        play_until([&] { return me()->attr(native::net_hp) == value; }, 1000);
    };
    hpChange(max / 2);
    EXPECT_NEAR(hp->getPercent(), 50, 1) << "hurt";
    server.send(testserver::Writer(np::cNotifyDie).u(id).i(0));
    ASSERT_TRUE(play_until([&] { return me()->dead(); }, 1000));
    EXPECT_NEAR(hp->getPercent(), 0, 0.1) << "fallen";
    hpChange(max);
    EXPECT_FALSE(me()->dead());
    EXPECT_NEAR(hp->getPercent(), 100, 0.1) << "revived: the globe is full again";
}

struct WorldHud : WorldTaps {
    std::string folder() const override { return "world_hud"; }

    engine::ui::Widget* control(const std::string& panel, const std::string& name) {
        engine::Node* root = LayerManager::current()->getWidgetByName(panel);
        return engine::ui::Widget::seekWidgetByName(dynamic_cast<engine::ui::Widget*>(root), name);
    }
    static engine::Rect onScreen(engine::Node& n) {
        const engine::Size s = n.getContentSize();
        const engine::Vec2 a = n.convertToWorldSpace({0, 0}), b = n.convertToWorldSpace({s.width, s.height});
        return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
    }
    static bool overlap(const engine::Rect& a, const engine::Rect& b) {
        return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY();
    }
};

// The parts of the main screen that show at once keep apart: the mini chat clear of the globes,
// of the lower-left list and its alert box and of the lower-middle list (where pick-up texts
// rise); the target frame clear of the function preview.
TEST_F(WorldHud, TheMiniChatNoticesTargetFrameAndPreviewKeepApart) {
    ASSERT_TRUE(enter("spacer"));
    LayerManager& lm = *LayerManager::current();
    native::NetGhost* lord = nullptr;
    ASSERT_TRUE(play_until([&] { return (lord = cc().findGhostByName("龙城少主")) != nullptr; }, 5000));
    lm.open("Panel_ghosthead", PanelEvent(platform::Json{{"type", "player"}, {"avatarId", lord->id()}}));
    lm.open("Panel_yugao", PanelEvent(platform::Json{{"ygData", {{"icon", "uiimage/yugao_icon_null.png"}}},
                                                    {"needZsLv", 0}, {"myZsLv", 0}, {"needLv", 30}, {"myLv", 1}}));
    play_until([&] { return lm.isPanelVisible("Panel_ghosthead") && lm.isPanelVisible("Panel_yugao"); }, 2000);
    const struct {
        const char *panelA, *nodeA, *panelB, *nodeB;
    } apart[] = {
        {"minichat", "box_chat", "minibottom", "img_bloodbg"},
        {"minichat", "box_chat", "minibottom", "img_left"},
        {"minichat", "box_chat", "Bottom_notice", "list_notice"},
        {"minichat", "box_chat", "Bottom_notice", "box_alert"},
        {"minichat", "box_chat", "Center_notice", "list_notice"},
        {"Panel_ghosthead", "img_headbg", "Panel_yugao", "img_bg"},
    };
    for (const auto& c : apart) {
        engine::ui::Widget* a = control(c.panelA, c.nodeA);
        engine::ui::Widget* b = control(c.panelB, c.nodeB);
        ASSERT_TRUE(a && b) << c.panelA << "." << c.nodeA << " / " << c.panelB << "." << c.nodeB;
        const engine::Rect ra = onScreen(*a), rb = onScreen(*b);
        EXPECT_FALSE(overlap(ra, rb)) << c.panelA << "." << c.nodeA << " (" << ra.minX() << "," << ra.minY() << " "
                                      << ra.size.width << "x" << ra.size.height << ") lies over " << c.panelB << "."
                                      << c.nodeB << " (" << rb.minX() << "," << rb.minY() << " " << rb.size.width << "x"
                                      << rb.size.height << ")";
    }
    // The chat's player menu opens clear of the globes and of the task tracker above them.
    Layer_minichat::live()->openOperate("龙城少主");
    engine::ui::Widget* menu = control("minichat", "box_operate");
    ASSERT_TRUE(menu && menu->isVisible());
    const engine::Rect menuRect = onScreen(*menu);
    EXPECT_FALSE(overlap(menuRect, onScreen(*control("minibottom", "img_bloodbg"))));
    EXPECT_FALSE(overlap(menuRect, onScreen(*lm.getWidgetByName("minitask"))));
    EXPECT_TRUE(menuRect.minX() >= 0 && menuRect.maxY() <= engine::director().getVisibleSize().height);
    // The chat's list stays inside its box.
    const engine::Rect box = onScreen(*control("minichat", "box_chat"));
    const engine::Rect list = onScreen(*control("minichat", "list_chat"));
    EXPECT_TRUE(box.containsPoint(list.origin) && box.containsPoint({list.maxX(), list.maxY()}));
    // Everything on the screen.
    const engine::Size screen = engine::director().getVisibleSize();
    for (const char* p : {"minichat", "Panel_yugao", "Panel_ghosthead"}) {
        const engine::Rect r = onScreen(*lm.getWidgetByName(p));
        EXPECT_TRUE(r.minX() >= 0 && r.minY() >= 0 && r.maxX() <= screen.width && r.maxY() <= screen.height) << p;
    }
}

// The demo player's plate sits on his head (the bar at the height of the look he wears, his
// name just above), and his equipment shows the sword he wears and one separator after the
// guild caption.
TEST_F(WorldHud, TheDemoPlayersPlateSitsOnHisHeadAndHisEquipmentShowsHisSword) {
    ASSERT_TRUE(enter("viewer"));
    native::NetGhost* lord = nullptr;
    ASSERT_TRUE(play_until([&] {
        lord = cc().findGhostByName("龙城少主");
        return lord && lord->attr(native::net_guild_title) == 1000;
    }, 5000));
    native::PixesGhost* v = net().ghosts()->getPixesGhostByID(lord->id());
    ASSERT_NE(v, nullptr);
    ASSERT_GT(v->figureHeight(), 0);
    EXPECT_EQ(v->getBloodBar()->getPositionY(), v->figureHeight());
    auto* frame = dynamic_cast<engine::Sprite*>(v->getChildByName("body")->getChildByName("frame"));
    ASSERT_TRUE(frame && frame->getSpriteFrame());
    const engine::Rect drawn = frame->getSpriteFrame()->drawRect();
    const float headTop = frame->convertToWorldSpace({0, drawn.maxY()}).y;
    engine::Node* name = v->getNameSprite()->getChildByName("mNameLabel");
    ASSERT_NE(name, nullptr);
    const float nameBottom = onScreen(*name).minY();
    EXPECT_GE(nameBottom, headTop) << "the name clears the head";
    EXPECT_LE(nameBottom - headTop, 30) << "and sits just above it";

    LayerManager::current()->open("Panel_other_avatar", PanelEvent(platform::Json{{"avatarName", "龙城少主"}}));
    engine::Sprite* weapon = nullptr;
    ASSERT_TRUE(play_until([&] {
        engine::ui::Widget* doll = control("Panel_other_avatar", "box_doll");
        weapon = doll ? dynamic_cast<engine::Sprite*>(doll->getChildByName("sprite_weapon")) : nullptr;
        return weapon && weapon->isVisible() && weapon->getTexture();
    }, 3000));
    EXPECT_FALSE(weapon->getTexture()->isPlaceholder()) << weapon->getTexture()->name() << ": drawn by the art generator";
    auto* guild = dynamic_cast<engine::ui::Text*>(control("Panel_other_avatar", "txt_guildName"));
    ASSERT_NE(guild, nullptr);
    EXPECT_EQ(guild->getString(), "行会: 龙门");
}

}  // namespace
