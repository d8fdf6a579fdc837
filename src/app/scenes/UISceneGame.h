#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/Node.h"
#include "app/services/SceneTarget.h"
#include "native/SceneGame.h"
#include "platform/Json.h"

class ListenerGroup;
struct Event;
class NetClient;
class Session;
namespace native {
class EventRegistry;
class CCGhostManager;
class NetCC;
}  // namespace native

// The scene view class "MainScene": the native game scene as it is. Everything the game adds
// happens in UISceneGame's callbacks, which the native scene raises.
class MainScene final : public native::SceneGame {
public:
    using native::SceneGame::SceneGame;
    static std::shared_ptr<MainScene> create();
    std::string getDescription() const override { return "MainScene"; }
};

// The script side of the game scene: entry, the per-frame counter and frame-rate tuning, exit,
// the scene-wide reactions (socket error, SDK logout, progress bar, voice mode), and the touches,
// selection and map taps of the world. One instance per load of the client code.
class UISceneGame : public services::SceneTarget {
public:
    // The director's per-frame measure, when one is provided in the session (services::Provided):
    // seconds per frame, none: no counting, no tuning. Without one the client clock measures.
    class FrameMeasure {
    public:
        virtual ~FrameMeasure() = default;
        virtual std::optional<double> secondsPerFrame() = 0;
    };

    // Scene state, rebuilt by initVar at load, entry and exit.
    struct State {
        engine::NodeRef scene;
        engine::NodeRef destlayer;
        int ticknum = 0;
        double ticktime = 0;
        uint32_t showTargetID = 0;
        uint32_t mCurObject = 0;
        std::optional<int> ghostType;
        uint32_t selectNpc = 0;  // selectTab.npc
        uint32_t selectOth = 0;  // selectTab.oth
        std::deque<engine::NodeRef> clickAnim;
    };

    // Held weakly: the loaded instance outlives its session by a load, and reads no session then.
    explicit UISceneGame(Session& session);
    ~UISceneGame();
    UISceneGame(const UISceneGame&) = delete;
    UISceneGame& operator=(const UISceneGame&) = delete;

    // Loads the module afresh (every load of the client code): binds its native callbacks, defines
    // check_touch_pos, registers "MainScene" and makes this the live instance.
    static UISceneGame& load(Session& session, native::EventRegistry& events);
    static UISceneGame* current();
    // The alert shown when the connection to the server is lost in the game.
    static constexpr const char* kConnectionLost = "与服务器的连接已断开，请重新登录。";

    State& state() { return state_; }
    void initVar();

    // --- life cycle (native callbacks 12, 13, 14) ---
    void onEnter(engine::Node* scene);
    void onExit(engine::Node* scene);
    void onFrame();
    // The socket error, the SDK logout: back to login at once.
    void onSocketError(Event& e);
    void onPlatformLogout(Event& e);
    void onShowProgressbar(Event& e);
    void onHideProgressbar(Event& e);
    void updatePKState(Event& e);
    void onVoiceModelChange(Event& e);
    void initVoiceSetting();
    // After the session rebuilt the network client or the panel framework: the running scene
    // starts the new framework in its place and subscribes on the new bus.
    void rebind();

    // --- touches, selection and map taps ---
    bool handleGhostsTouched(engine::Vec2 screenPoint);
    void startAutoMoveToPos(engine::Vec2 screenPoint);
    void handleMapTouched(Event& e);
    void addClickAnim(engine::Vec2 mapPoint);
    void findingTouchMove(engine::Vec2 screenPoint);
    void findingTouchEnd(engine::Vec2 screenPoint);
    std::optional<engine::Vec2> get_mainrole_pixespos();
    void showUIPlayer(uint32_t actorId);
    void setCurObject(uint32_t actorId) override { state_.mCurObject = actorId; }
    uint32_t headFrameTarget() const override { return state_.showTargetID; }
    void handlePanelData(Event& e);
    void onKeyboard(Event& e);
    void selectSomeOne(int selected, engine::Node* view);

    static constexpr int kClickMarks = 3;
    static constexpr double kClickMarkSeconds = 0.5;
    static constexpr float kDragThreshold = 12;

private:
    Session* session() const { return session_.lock().get(); }
    NetClient* net() const;
    native::CCGhostManager& ghosts() const;
    native::NetCC& cc() const;
    engine::Node* destLayer() const { return state_.destlayer.lock().get(); }
    void afterEnterGame();
    void startFramework(engine::Node* scene);
    void subscribe(engine::Node* scene);
    void listenWorldTouches(engine::Node* dest);
    void freshNearNpcFlags();
    void exitToRelogin();

    std::weak_ptr<Session> session_;
    State state_;
    std::unique_ptr<ListenerGroup> subs_;
    int64_t lastFrameNs_ = -1;
};
