/*
 * Runs the load that comes before play: a timer calls tick() 60 times a second, and each tick does
 * at most one load step, redraws the progress and, as the last step, sends EnterGame with the
 * names held in game::vars(). The result comes back as EVENT_RES_ENTER_GAME, and onEnterResult()
 * then waits on, offers a retry or goes back to login. stopped_ is shared by tick(), the delayed
 * retry and onExit(): once it is set, neither the timer nor a retry acts any more. chrName and
 * seedName must be filled before this scene is entered.
 */
#include <cmath>

#include "app/session/Session.h"
#include "app/game/game.h"
#include "app/net/NetClient.h"
#include "app/scenes/StartupScenes.h"
#include "engine/Director.h"
#include "engine/display/SpriteFrameCache.h"
#include "engine/ui/Text.h"
#include "platform/Log.h"

namespace scenes {

namespace {
// Counted in ticks, not seconds: at 60 ticks a second, 10000 is about 167 seconds.
constexpr int kTickLimit = 10000;
constexpr float kBarWidth = 962;
constexpr float kBarHeight = 11;
constexpr double kRetrySeconds = 5;

void addSheet(const char* name) {
    engine::SpriteFrameCache::instance().addSpriteFramesWithFile(std::string("images/") + name + ".plist");
}
}  // namespace

// Without a session or its native side the load is skipped silently, and tick() still counts the
// step as done.
void SceneLoading::loadBiz(int group, const char* file) {
    if (Session* s = session())
        if (auto* native = s->native()) native->loadBiz(group, file);
}

SceneLoading::SceneLoading(Session& session) : SceneBase("SceneLoading", session) {}

void SceneLoading::onEnter() {
    SceneBase::onEnter();
    if (ListenerGroup* l = listeners()) {
        l->addEventListener(Notify::EVENT_RES_ENTER_GAME, [this](Event& e) {
             // A missing or non-numeric result becomes -1, which onEnterResult() logs before going
             // back to login.
             onEnterResult(e.data.contains("result") && e.data["result"].is_number() ? platform::jsonInt<int>(e.data["result"]).value_or(-1) : -1);
         })
            .addEventListener(Notify::EVENT_PLATFORM_LOGOUT, [](Event&) {});
    }
    if (Session* s = session())
        if (auto* native = s->native()) native->remAllAnimate();
    if (loadLayout("uilayout/SceneLoading.csb")) {
        const engine::Size size = engine::director().getVisibleSize();
        if (auto* bg = find("seceneBg")) {
            bg->setContentSize(size);
            bg->setPosition(size.width / 2, size.height / 2);
        }
        if (auto* logo = find("img_logo")) logo->setPositionX(size.width / 2);
        for (const char* name : {"bar", "bar_light"})
            if (auto* w = find(name)) w->setVisible(false);
    }
    percentage_ = 0;
    timer_ = schedule([this](double) { tick(); }, 1.0 / 60);
}

void SceneLoading::onExit() {
    stopped_ = true;
    closeAlert();
    stopAllActions();
    if (timer_) unschedule(timer_);
    timer_ = 0;
    SceneBase::onExit();
}

std::string SceneLoading::progressText() const {
    return "加载进度：" + std::to_string(static_cast<int>(std::floor(percentage_))) + "/100";
}

void SceneLoading::tick() {
    if (stopped_) return;
    game::Vars& v = game::vars();
    if (v.chrName.empty() || v.seedName.empty()) {
        stopped_ = true;
        if (timer_) unschedule(timer_);
        // Zeroed so that onExit() does not unschedule the same timer a second time.
        timer_ = 0;
        game::ExitToRelogin();
        return;
    }
    if (++ticks_ >= kTickLimit) {
        stopped_ = true;
        game::ExitToReSelect();
        return;
    }
    // step_ keeps rising after the last step, so percentage_ can pass 100 (step 8 leaves 114.3);
    // it is cut back to 100 here before it is shown.
    percentage_ = percentage_ < 100 ? percentage_ + 1 : 100;
    if (auto* label = findAs<engine::ui::Text>("labPer")) label->setString(progressText());
    auto* bar = find("bar");
    auto* light = find("bar_light");
    if (bar) {
        bar->setVisible(true);
        bar->setContentSize({static_cast<float>(percentage_ / 100 * kBarWidth), kBarHeight});
    }
    if (light) {
        light->setVisible(true);
        light->setPosition(static_cast<float>((70 + percentage_) / 100 * kBarWidth), kBarHeight);
    }
    switch (step_) {
        case 0: addSheet("ui_main"); break;
        case 1: addSheet("ui_com"); break;
        case 2: addSheet("ui_emoj"); break;
        case 3:
            loadBiz(0, "biz/cloth.biz");
            break;
        case 4:
            loadBiz(1, "biz/weapon.biz");
            break;
        case 5:
            loadBiz(3, "biz/wing.biz");
            break;
        case 6:
            loadBiz(4, "biz/effect.biz");
            break;
        case 7:
            if (NetClient* n = net()) n->EnterGame(v.chrName, v.seedName);
            break;
        default: break;
    }
    // Sets the base for the next tick: step 1 leaves 14.3, the next tick adds 1 and the label
    // reads 15/100.
    percentage_ = static_cast<double>(step_) / 7 * 100;
    ++step_;
}

void SceneLoading::onEnterResult(int result) {
    if (result == 100) return;  // the first map entry switches to the game scene
    if (result == 103) {
        alert(
            "当前账号在线,再试一次？",
            [this] {
                // The delay can outlast the scene, so the weak reference is tested before
                // stopped_; reading a member of a destroyed scene would be invalid.
                std::weak_ptr<engine::Node> self = shared_from_this();
                later(kRetrySeconds, [this, self] {
                    if (self.expired() || stopped_) return;
                    const game::Vars& v = game::vars();
                    if (NetClient* n = net()) n->EnterGame(v.chrName, v.seedName);
                });
            },
            [] { game::ExitToRelogin(); });
        return;
    }
    platform::log("返回值:{}", result);
    game::ExitToRelogin();
}

}  // namespace scenes
