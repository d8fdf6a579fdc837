/*
 * Connects the native game scene to the client's panels, network events and world helpers. load
 * installs one current module and defines callbacks through which the native side reports entry,
 * exit, frames and selections. onEnter prepares the state, starts the panel framework and
 * subscribes to the network client's events; onExit undoes this and clears the actors. Callbacks
 * and delays look the module up when they run, so after a reload they reach the new instance.
 * World touches become steering, a selection or a map event, and onFrame adjusts the frame rate
 * target to what is measured.
 */
#include "app/manager/AssetsManager.h"
#include "app/manager/PlatformManager.h"
#include "platform/Device.h"
#include "app/manager/TipsManager.h"
#include "app/services/Events.h"
#include "app/scenes/UISceneGame.h"
#include "app/services/Exits.h"
#include "app/world/NativeHandlers.h"
#include "app/world/NamePlates.h"
#include "app/world/Adornments.h"

#include "app/core/Const.h"
#include "app/world/MainRole.h"
#include "app/session/Session.h"
#include "app/session/UserConfig.h"
#include "app/core/config.h"
#include "app/game/game.h"
#include "app/manager/FrameworkModule.h"
#include "app/net/EventBus.h"
#include "app/net/NetClient.h"
#include "app/net/Notify.h"
#include "app/services/Scenes.h"
#include "app/ui/Com_prompt.h"
#include "engine/Director.h"
#include "native/GameDefs.h"
#include "native/NetCC.h"
#include "native/ghost/GhostManager.h"
#include "native/net/EventRegistry.h"
#include "platform/Clock.h"
#include "platform/Log.h"

namespace {
// Does not own the module: the constructor sets it and the destructor clears it, while loaded()
// and retired() hold the ownership.
UISceneGame*& live() {
    static UISceneGame* g = nullptr;
    return g;
}
std::unique_ptr<UISceneGame>& loaded() {
    static std::unique_ptr<UISceneGame> g;
    return g;
}
// The instance of the previous load: a load may run inside one of its handlers (a socket error
// leads to the reload), so it is kept until the load after.
std::unique_ptr<UISceneGame>& retired() {
    static std::unique_ptr<UISceneGame> g;
    return g;
}

// The scene view registered as "MainScene": holds the native game scene, which raises the
// callbacks when it enters and leaves the stage with the view.
class MainSceneView final : public services::SceneView {
public:
    MainSceneView() : services::SceneView("MainScene") {
        scene_ = MainScene::create();
        addChild(scene_);
    }
    MainScene* scene() const { return scene_.get(); }

private:
    // Shared with the node tree, since the constructor also adds it as a child; scene() stays
    // usable as long as the view exists.
    std::shared_ptr<MainScene> scene_;
};
}  // namespace

std::shared_ptr<MainScene> MainScene::create() {
    return std::make_shared<MainScene>(native::CCGhostManager::getInstance(), native::EventRegistry::instance());
}

// Keeps a handle and not the reference, which is why the methods fetch session() anew and test it
// for null.
UISceneGame::UISceneGame(Session& session) : session_(session.handle()) {
    live() = this;
    initVar();
}

UISceneGame::~UISceneGame() {
    // By the time a retired module is destroyed a newer one is usually current, and its pointer
    // must not be cleared. After loads A, B and C, A is destroyed during the third load while
    // live() still names B.
    if (live() == this) live() = nullptr;
}

UISceneGame* UISceneGame::current() { return live(); }

services::SceneTarget* services::sceneTarget() { return UISceneGame::current(); }

UISceneGame& UISceneGame::load(Session& session, native::EventRegistry& events) {
    // The old module moves aside before the new one is built. Assigning to loaded() directly would
    // destroy it, perhaps in the middle of its own handler.
    retired() = std::move(loaded());
    loaded() = std::make_unique<UISceneGame>(session);
    // Gives the native event numbers 12 to 15 the names under which the callbacks below are
    // defined; a number and its callback are linked only by that name.
    for (auto [id, name] : {std::pair{12, "scene_game_enter"}, {13, "scene_game_exit"}, {14, "game_scene_update"},
                            {15, "select_some_one"}})
        events.bindEvent(id, name);
    events.defineCallback("scene_game_enter", [](native::NativeArgs a) {
        if (auto* g = current()) g->onEnter(native::argNode(a, 0));
    });
    events.defineCallback("scene_game_exit", [](native::NativeArgs a) {
        if (auto* g = current()) g->onExit(native::argNode(a, 0));
    });
    events.defineCallback("game_scene_update", [](native::NativeArgs) {
        if (auto* g = current()) g->onFrame();
    });
    events.defineCallback("select_some_one", [](native::NativeArgs a) {
        if (auto* g = current()) g->selectSomeOne(int(native::argInt(a, 0)), native::argNode(a, 1));
    });
    // Replaces the plain handlers' answer: touches on actors are not tested pixel by pixel.
    events.defineCallback("check_touch_pos", [](native::NativeArgs) -> native::NativeValue { return false; });
    services::scenes().add("MainScene", [](Session&, const std::string&) -> std::shared_ptr<services::SceneView> {
        return std::make_shared<MainSceneView>();
    });
    return *loaded();
}

// Resets the per-visit state as a whole, and -1 marks that no earlier frame has been timed. The
// subscriptions are not part of it, so onExit drops them separately.
void UISceneGame::initVar() {
    state_ = State{};
    lastFrameNs_ = -1;
}

NetClient* UISceneGame::net() const {
    Session* s = session();
    return s ? s->netClient() : nullptr;
}
// Prefers the manager attached to the session's network client and falls back to the global one,
// so callers get a usable reference even without a connection. cc() works the same way.
native::CCGhostManager& UISceneGame::ghosts() const {
    NetClient* n = net();
    return n && n->ghosts() ? *n->ghosts() : native::CCGhostManager::getInstance();
}
native::NetCC& UISceneGame::cc() const {
    NetClient* n = net();
    return n && n->netCC() ? *n->netCC() : native::NetCC::getInstance();
}

void UISceneGame::exitToRelogin() {
    services::exits().exitToRelogin();
}

void UISceneGame::onEnter(engine::Node* scene) {
    // Clears what an earlier visit left, and must come before the scene and map layer are stored,
    // as it would wipe them.
    initVar();
    if (Session* s = session()) s->mainIsInGame = true;
    state_.scene = engine::NodeRef(scene);
    if (!scene) return;
    // Without this layer no world touches are heard, but the rest of the entry still goes ahead.
    if (engine::Node* dest = scene->getChildByName("map_dest")) {
        state_.destlayer = engine::NodeRef(dest);
        listenWorldTouches(dest);
    }

    startFramework(scene);
    // The item-tips host starts with the scene.
    if (TipsManager* tips = TipsManager::current()) tips->init();
    subscribe(scene);
    // Ornaments told before the scene listened (the first map's meets come with the entry).
    for (int type : {native::GHOST_PLAYER, native::GHOST_DART})
        for (uint32_t id : cc().getNearGhost(type, false)) {
            // These direct calls do the same work as the protect-body and ornament listeners in
            // subscribe, for players and darts that are already near.
            world::handle_avatar_protectbody(id);
            world::handle_avatar_ornament(id);
        }

    // On a phone on Wi-Fi the sub-package download starts.
    Session* s = session();
    // Stays null on anything but a phone, so the network type is asked for only there.
    PlatformManager* pm = s && s->isPhone() ? s->platformManager() : nullptr;
    if (pm && pm->getNetworkType() == platform::kNetworkWifi) {
        AssetsManager& am = AssetsManager::instance();
        if (!am.initialised()) am.init();
        am.update();
    }

    // The delays belong to the scene node and reach the module loaded at the time they fire.
    scene->scheduleOnce([] { if (auto* g = current()) g->afterEnterGame(); }, 1.0);
    // Set 0.2 seconds after the other delay, so the server is told of the entry before the NPC
    // flags are refreshed.
    scene->scheduleOnce([] { if (auto* g = current()) g->freshNearNpcFlags(); }, 1.2);
}

void UISceneGame::startFramework(engine::Node* scene) {
    if (LayerManager* lm = world::liveLayers()) {
        // init may give no root, and then nothing is added; otherwise the panels sit at order 10
        // in the scene.
        if (engine::NodePtr root = lm->init()) scene->addChild(root, 10);
    } else {
        platform::log("game scene: no panel framework to start");
    }
}

void UISceneGame::subscribe(engine::Node* scene) {
    // The old group goes first, so old and new listeners never exist side by side and handle an
    // event twice. It also means that without a network client no stale subscriptions remain.
    subs_.reset();
    NetClient* n = net();
    if (!n) return;
    subs_ = std::make_unique<ListenerGroup>(*n, scene);
    // Turns a member function into a listener. It captures this, so the listeners must not outlive
    // the module; owning the group through subs_ ties the two together.
    auto bind = [this](void (UISceneGame::*fn)(Event&)) { return [this, fn](Event& e) { (this->*fn)(e); }; };
    subs_->addEventListener(Notify::EVENT_ATTACKMODE_CHANGE, bind(&UISceneGame::updatePKState))
        .addEventListener(Notify::EVENT_MAP_TOUCHED, bind(&UISceneGame::handleMapTouched))
        .addEventListener(Notify::EVENT_PUSH_PANEL_DATA, bind(&UISceneGame::handlePanelData))
        .addEventListener(Notify::EVENT_KEYBOARD_PASSED, bind(&UISceneGame::onKeyboard))
        .addEventListener(Notify::EVENT_SOCKET_ERROR, bind(&UISceneGame::onSocketError))
        .addEventListener(Notify::EVENT_START_PROGRESS, bind(&UISceneGame::onShowProgressbar))
        .addEventListener(Notify::EVENT_STOP_PROGRESS, bind(&UISceneGame::onHideProgressbar))
        .addEventListener(Notify::EVENT_VOICE_MODEL_CHANGE, bind(&UISceneGame::onVoiceModelChange))
        .addEventListener(Notify::EVENT_PLATFORM_LOGOUT, bind(&UISceneGame::onPlatformLogout))
        .addEventListener(services::events::EVENT_VOICE_SETTING, [this](Event&) { initVoiceSetting(); })
        .addEventListener(Notify::EVENT_FRESH_NPC_FLAG, [](Event& e) { world::freshNpcFlags(e.data); })
        .addEventListener(Notify::EVENT_NOTIFY_GETITEMDESP, [](Event& e) {
            if (e.data.is_object() && e.data.contains("type_id") && e.data["type_id"].is_number_integer())
                world::refreshGroundItems(e.data["type_id"].get<int64_t>());
        })
        .addEventListener(Notify::EVENT_AVATAR_CHANGE, [](Event& e) {
            // Goes through the registry by name, so whichever callback is defined under that name
            // answers, unlike the direct call for EVENT_PROTECT_BODY below.
            native::EventRegistry::instance().call("handle_avatar_protectbody", {int64_t(e.data.value("srcid", 0))});
        })
        .addEventListener(services::events::EVENT_PROTECT_BODY, [](Event& e) {
            if (e.data.is_object()) world::handle_avatar_protectbody(e.data.value("srcid", 0u));
        })
        .addEventListener(services::events::EVENT_AVATAR_ORNAMENT, [](Event& e) {
            if (e.data.is_object()) world::handle_avatar_ornament(e.data.value("srcid", 0u));
        })
        .addEventListener(services::events::EVENT_SHOW_PLAYER_VIP, [](Event& e) {
            if (e.data.is_object() && e.data.contains("srcid") && e.data["srcid"].is_number_integer())
                world::show_player_vip(e.data["srcid"].get<uint32_t>());
        });
}

void UISceneGame::rebind() {
    engine::NodePtr scene = state_.scene.lock();
    // Between onExit and the next onEnter there is no stored scene, and then nothing is bound.
    if (!scene || !scene->isRunning()) return;
    LayerManager* lm = world::liveLayers();
    // A framework that already runs is left alone; starting it again would run its init and add a
    // root a second time. The subscriptions are renewed in either case.
    if (!lm || !lm->started()) startFramework(scene.get());
    subscribe(scene.get());
}

void UISceneGame::listenWorldTouches(engine::Node* dest) {
    // The world's own touches, for when no screen above it (the joystick layer) claims them: a
    // short tap selects or walks, a drag steers the main avatar toward the finger.
    auto l = engine::TouchListener::create();
    l->setSwallowTouches(true);
    // One flag shared by the three closures, so it lives as long as the listener and tells a tap
    // from a drag at the end of the touch.
    auto dragging = std::make_shared<bool>(false);
    l->onTouchBegan = [dragging](const engine::Touch&) {
        *dragging = false;
        return current() != nullptr;
    };
    l->onTouchMoved = [dragging](const engine::Touch& t) {
        UISceneGame* g = current();
        if (!g) return;
        // The distance counts from where the touch began, so many small moves add up. Once
        // dragging is set the threshold is no longer tested, and a finger returning to its start
        // keeps steering.
        if (!*dragging && (t.location - t.start).length() < kDragThreshold) return;
        *dragging = true;
        g->findingTouchMove(t.location);
    };
    l->onTouchEnded = [dragging](const engine::Touch& t) {
        UISceneGame* g = current();
        if (!g) return;
        if (*dragging) {
            const engine::Size v = engine::director().getVisibleSize();
            // A drag ends with the middle of the screen, (568, 320) on 1136 x 640, and not with
            // the finger's last position. The return keeps it from also counting as a tap.
            g->findingTouchEnd(engine::Vec2{v.width / 2, v.height / 2});
            return;
        }
        // Actors have the first claim on a tap. Only when none takes it does the map event go out,
        // which subscribe routes to handleMapTouched.
        if (g->handleGhostsTouched(t.location)) return;
        if (NetClient* n = g->net())
            n->DispatchEvent(Notify::EVENT_MAP_TOUCHED, platform::Json{{"pos", {{"x", t.location.x}, {"y", t.location.y}}}});
    };
    engine::director().eventDispatcher().addTouchListenerWithSceneGraphPriority(l, dest);
}

void UISceneGame::afterEnterGame() {
    NetClient* n = net();
    if (!n) return;
    Session* s = session();
    platform::Json body{{"cmd", "afterEnterGame"}, {"platform", platformName(s ? s->platform() : Platform::Desktop)}};
    n->PushLuaTable("player.onPanelData", body.dump());
    for (const NetMail& m : n->lasting().mails) {
        // Only a mail both opened and received is passed over. With the first mail done, the
        // second opened but not received and the third unopened, the second raises the dot and the
        // alert, and the break keeps the third from raising them again.
        if (m.isOpen && m.isReceive) continue;
        n->DispatchEvent(services::events::EVENT_RED_DOT, platform::Json{{"id", 53}, {"show", true}});
        n->DispatchEvent(Notify::EVENT_POP_ALERT, platform::Json{{"params", {{"mType", "mail"}}}});
        break;
    }
}

void UISceneGame::freshNearNpcFlags() {
    NetClient* n = net();
    if (!n) return;
    // Sends one event per NPC and not a direct call, so the listener in subscribe does the refresh
    // and other listeners can take part.
    for (uint32_t id : cc().getNearGhost(native::GHOST_NPC))
        n->DispatchEvent(Notify::EVENT_FRESH_NPC_FLAG, platform::Json{{"srcid", id}});
}

void UISceneGame::onFrame() {
    std::optional<double> spf;
    if (FrameMeasure* m = services::live<FrameMeasure>()) {
        spf = m->secondsPerFrame();
    } else {
        // The frame's length on the client clock, finer than whole milliseconds; the first frame
        // counts as one frame interval.
        const int64_t now = platform::nowNs();
        // The time stamp moves on with each call that gets here, even when the frame is not
        // counted below, so a pause in counting does not turn into one long frame.
        spf = lastFrameNs_ < 0 ? engine::director().getAnimationInterval() : double(now - lastFrameNs_) / 1e9;
        lastFrameNs_ = now;
    }
    if (!spf) return;
    Session* s = session();
    // Frames outside the game neither advance ClockTick nor enter the measurement.
    if (!s || !s->mainIsInGame) return;
    ++game::vars().ClockTick;
    // The end of a window resets only the frame count; the summed time is cleared here, when the
    // next window begins.
    if (state_.ticknum == 0) state_.ticktime = 0;
    ++state_.ticknum;
    state_.ticktime += *spf;
    if (state_.ticknum < 60) return;
    // Sixty frames in 1.25 seconds measure 48. A target of 60 is at least 50.25 and drops to 59, a
    // target of 47 rises to 48, and 48 to 50 stay as they are. The gap between the two tests keeps
    // the target from swinging, and each window moves it by one at most.
    const double measured = state_.ticktime > 0 ? state_.ticknum / state_.ticktime : 0;
    const int target = config::vars().CONFIG_FPS;
    if (target >= measured + 2.25) config::set_fps(target - 1);
    else if (target < measured) config::set_fps(target + 1);
    state_.ticknum = 0;
}

void UISceneGame::onExit(engine::Node*) {
    game::vars().downLoading = false;
    AssetsManager::instance().setAllowDown(false);
    if (MainRole* role = MainRole::current()) role->initVar();
    if (Session* s = session()) s->mainIsInGame = false;
    // Unsubscribing comes before the actors are removed, so events raised by the removal do not
    // reach this module's handlers.
    subs_.reset();
    initVar();
    native::CCGhostManager& gm = ghosts();
    gm.remAllSkill();
    gm.remAllEffect();
    gm.remAllPixesGhost();
    cc().remAllNetGhost();
    // Comes last, when the skills, effects and actors cleared above no longer hold on to resources
    // that could be released.
    if (Session* s = session(); s && s->native()) s->native()->releaseUnused(false);
}

// A lost connection says so in the alert box; either button leads back to login. Without a box
// to show, back to login at once.
void UISceneGame::onSocketError(Event& e) {
    platform::log("game scene: the connection to the server is lost ({})", e.data.value("code", 0));
    engine::Scene* running = engine::director().getRunningScene();
    // Looks the module up when the button is pressed, since a reload may have replaced the one
    // that opened the box; with no module left the game-wide function does the same job.
    auto back = [] {
        if (UISceneGame* g = current()) g->exitToRelogin();
        else game::ExitToRelogin();
    };
    Com_prompt::alert(running, kConnectionLost, back, back);
    // A box without a parent is not on any scene and could not be answered, so it counts as no
    // box.
    if (!Com_prompt::box() || !Com_prompt::box()->getParent()) exitToRelogin();
}
void UISceneGame::onPlatformLogout(Event&) { exitToRelogin(); }

void UISceneGame::onShowProgressbar(Event& e) {
    // The event may leave out either value: the time then falls back to 10 and the info to an
    // empty text.
    if (LayerManager* lm = world::liveLayers())
        lm->open("Panel_caijiprogress",
                 PanelEvent(platform::Json{{"mCollectTime", e.data.value("time", platform::Json(10))}, {"info", e.data.value("info", platform::Json(""))}}));
}

void UISceneGame::onHideProgressbar(Event&) {
    if (LayerManager* lm = world::liveLayers()) lm->close("Panel_caijiprogress");
}

void UISceneGame::updatePKState(Event&) { ghosts().updatePlayerName(); }

void UISceneGame::initVoiceSetting() {
    // Reads the voice settings; no voice room is joined or left.
    if (UserConfig* conf = UserConfig::current()) {
        (void)conf->getConf("VoiceModel");
        (void)conf->getConf("MicOnOrOff");
        (void)conf->getConf("SpkOnOrOff");
    }
}

void UISceneGame::onVoiceModelChange(Event& e) {
    NetClient* n = net();
    if (!n) return;
    initVoiceSetting();
    std::string mode;
    if (UserConfig* conf = UserConfig::current())
        if (auto v = conf->getConf("VoiceModel"); v && v->is_string()) mode = v->get<std::string>();
    // The two branches give a temporary copy, which the const reference keeps alive to the end of
    // the function; a missing key becomes null and so counts as not the leader.
    const platform::Json& leader = e.data.contains("isLeader") ? e.data["isLeader"] : platform::Json();
    // Takes true or any non-zero number, so 1 is the leader, while a string such as "1" is not.
    const bool isLeader = leader.is_boolean() ? leader.get<bool>() : (leader.is_number() && leader.get<double>() != 0);
    std::string text;
    if (isLeader) text = Const::str_you;
    else if (mode == "guild") text = Const::str_guild_leader;
    std::string model;
    // The model may arrive as a number or a string; dump turns 2 into "2", so one set of
    // comparisons serves both.
    if (e.data.contains("model")) model = e.data["model"].is_string() ? e.data["model"].get<std::string>() : e.data["model"].dump();
    // Model "2" needs the stored mode to choose its wording, guild or group. Being leader in guild
    // mode with model 2 gives str_you followed by str_change_voice_model2; other combinations add
    // no ending.
    if (model == "0") text += Const::str_change_voice_model1;
    else if (model == "2" && mode == "guild") text += Const::str_change_voice_model2;
    else if (model == "2" && mode == "group") text += Const::str_change_voice_model3;
    NetChat chat;
    chat.m_strType = std::string(Const::str_chat_system);
    chat.m_uSrcId = 0;
    chat.m_strMsg = text;
    n->addToMsgHistory(std::move(chat));
}
