// Taps, the attack button, the globes and the name plates in local play: the real main role, the
// real layouts and the generated art, against the test server's play world on loopback.
#include <gtest/gtest.h>

#include "LocalPlayFixture.h"

#include "app/MainRole.h"
#include "app/game/game.h"
#include "app/manager/LayerManager.h"
#include "app/panels/main/Layer_miniskill.h"
#include "app/ui/Com_progressBar.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/display/Sprite.h"
#include "engine/ui/Widget.h"
#include "native/map/LogicMap.h"

namespace {

using localplay::LocalPlay;

struct WorldTaps : LocalPlay {
    std::string folder() const override { return "world_taps"; }

    bool enter(const char* account) {
        game::vars().mAccount = account;
        app->run();
        return play_until([&] {
            return app->currentSceneName() == "MainScene" && me() && avatar() && LayerManager::current() &&
                   LayerManager::current()->isPanelOpened("miniskill");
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
    static void tap(engine::Vec2 p) {
        engine::director().eventDispatcher().touchBegan(0, p);
        engine::director().eventDispatcher().touchEnded(0, p);
    }
};

TEST_F(WorldTaps, AMovingMonsterTappedOnItsBodyIsSelected) {
    ASSERT_TRUE(enter("tapper"));
    native::CCGhostManager& gm = *net().ghosts();
    uint32_t mob = 0;
    ASSERT_TRUE(play_until([&] {
        for (uint32_t id : cc().getNearGhost(native::GHOST_MONSTER))
            if (native::PixesGhost* v = gm.getPixesGhostByID(id); v && v->moving() && drawnBody(*v).size.width > 0) {
                mob = id;
                return true;
            }
        return false;
    }, 60000));
    // The chickens of the village are drawn taller than a placeholder box: a tap on the middle
    // of the picture and one on its upper part both select the walking monster.
    native::PixesGhost* v = gm.getPixesGhostByID(mob);
    ASSERT_TRUE(v->moving());
    const engine::Rect body = drawnBody(*v);
    ASSERT_GT(body.size.height, 60) << "a tall figure";
    for (float up : {0.5f, 0.85f}) {
        net().ghosts()->selectSomeOne(0);
        MainRole::current()->_aimGhostID = 0;
        MainRole::current()->stopMoveAndFight();
        avatar()->clearAutoMove();
        ASSERT_FALSE(avatar()->autoMoving());
        tap({body.midX(), body.minY() + body.size.height * up});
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
    // Through the fights of the field: the globe follows every change of HP.
    MainRole::current()->startAutoFight();
    ASSERT_TRUE(play_until([&] {
        const int64_t now = me()->attr(native::net_hp);
        return now > 0 && now < me()->attr(native::net_maxhp);
    }, 60000));
    MainRole::current()->stopAutoFight();
    EXPECT_NEAR(hp->getPercent(), 100.0 * double(me()->attr(native::net_hp)) / double(me()->attr(native::net_maxhp)), 0.5);

    // No target: the basic attack is cast ahead, and the role is seen to cast it.
    MainRole::current()->_aimGhostID = 0;
    net().ghosts()->selectSomeOne(0);
    play_until([&] { return !avatar()->autoMoving() && avatar()->PAttr(native::avatar_state) == native::STATE_IDLE; }, 3000);
    engine::Node* skills = LayerManager::current()->getWidgetByName("miniskill");
    auto* attack = engine::ui::Widget::seekWidgetByName(dynamic_cast<engine::ui::Widget*>(skills), "btn_ptgj");
    ASSERT_NE(attack, nullptr);
    const engine::Vec2 c = attack->convertToWorldSpace({attack->getContentSize().width / 2, attack->getContentSize().height / 2});
    tap(c);
    bool swung = false;
    play_until([&] {
        const int st = avatar()->state();
        swung = swung || st == native::STATE_ATTACK || st == native::STATE_MAGIC;
        return swung;
    }, 1500);
    EXPECT_TRUE(swung) << "the role casts toward the tile ahead";
}

}  // namespace
