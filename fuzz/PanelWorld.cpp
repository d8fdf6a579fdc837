#include "PanelWorld.h"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <utility>

#include "app/boot/MyApp.h"
#include "app/core/Const.h"
#include "app/manager/LayerManager.h"
#include "app/manager/PanelComponent.h"
#include "app/manager/TipsManager.h"
#include "app/net/NetProtocol.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "native/net/ByteArray.h"
#include "native/net/EventRegistry.h"
#include "native/net/SocketManager.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/KeyValueStore.h"
#include "testserver/GameState.h"

namespace fuzzpanel {
namespace {

constexpr int64_t kBaseMs = 1000000;
// A visit's frames: a few per step of the screen's life, not sixty a second.
constexpr double kVisitFrame = 0.1;

// A socket layer without a server: sends go to the world's hook, deliveries wait for the next poll.
class WorldSocket final : public native::SocketManager {
public:
    explicit WorldSocket(PanelWorld& world) : world_(world) {}
    native::ByteArray& getSendByteArray() override {
        buf_.clear();
        return buf_;
    }
    void sendPacket() override {
        const std::vector<uint8_t> bytes = buf_.bytes();
        buf_.clear();
        if (world_.onSend) world_.onSend(bytes);
    }
    void startSocketAsync(const std::string&, int, ConnectCallback callback) override {
        if (callback) connecting_.push_back(std::move(callback));
    }
    void stopSocket() override {}
    void poll() override {
        for (auto& cb : std::exchange(connecting_, {})) cb(true);
        std::deque<std::vector<uint8_t>> now;
        now.swap(inbox_);
        for (auto& bytes : now) {
            native::ByteArray m(std::move(bytes));
            if (tap_) {
                tap_(m);
                m.setPosition(0);
            }
            native::EventRegistry::instance().raise(native::NativeEvent::ON_MESSAGE, {int64_t{0}, &m});
        }
    }
    bool isConnected() const override { return true; }
    void deliver(std::vector<uint8_t> m) { inbox_.push_back(std::move(m)); }

private:
    PanelWorld& world_;
    native::ByteArray buf_;
    std::deque<std::vector<uint8_t>> inbox_;
    std::vector<ConnectCallback> connecting_;
};

std::vector<std::string> registryScreens() {
    return PanelRegistry::fromFile("res/config/panels.json").order;
}

}  // namespace

struct PanelWorld::Parts {
    platform::ScopedManualClock clock{kBaseMs};
    double stepped = 0;
    WorldSocket* socket = nullptr;
    std::unique_ptr<platform::FileUtils> files;
    std::unique_ptr<MyApp> app;
    engine::ScenePtr scene;
};

PanelWorld::PanelWorld() : parts_(std::make_unique<Parts>()) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    platform::setUserDefaultPath(":memory:");
    engine::director().reset();
    auto socket = std::make_unique<WorldSocket>(*this);
    parts_->socket = socket.get();
    native::SocketManager::setInstance(std::move(socket));
    const char* tmp = std::getenv("TMPDIR");
    parts_->files = std::make_unique<platform::FileUtils>();
    parts_->files->setWritablePath(std::string(tmp && *tmp ? tmp : "/tmp") + "/client_fuzz_panels/");
    MyApp::Options o;
    o.files = parts_->files.get();
    parts_->app = std::make_unique<MyApp>(std::move(o));
    parts_->app->session().requireAll();
    parts_->scene = engine::Scene::create();
    engine::director().runWithScene(parts_->scene);
    if (LayerManager* lm = LayerManager::current())
        if (engine::NodePtr root = lm->init()) parts_->scene->addChild(root, 10);
    if (TipsManager* tips = TipsManager::current()) tips->init();
    step(0.1);
    giveRoleState();
    screens_ = registryScreens();
}

// A role's state, given once, so the screens that show game state (bag, values, money, skills,
// tasks) have some: every item the test server defines, each in a bag cell, and a role's values.
void PanelWorld::giveRoleState() {
    namespace st = testserver::state;
    deliver(st::levelChange(60, 2).bytes());
    deliver(st::moneyChange(1e6, 5e5, 10000, 5000, 0, 0, 0, 0).bytes());
    deliver(st::attributeChange(std::vector<int32_t>(40, 50)).bytes());
    deliver(st::expChange(500, 1000, 0).bytes());
    deliver(st::slotAdd(0, 20, Const::ITEM_BAG_SIZE).bytes());
    int32_t pos = Const::ITEM_BAG_BEGIN;
    for (const auto& [type, def] : st::defTable()) {
        if (pos >= Const::ITEM_BAG_BEGIN + Const::ITEM_BAG_SIZE) break;
        deliver(st::itemDesp(def).bytes());
        deliver(st::itemChange({.pos = pos++, .type = type, .number = def.stackMax > 1 ? 5 : 1, .showFlag = -1000}).bytes());
    }
    for (int32_t skill : {101, 102, 103}) deliver(st::skillChange(skill, 3).bytes());
    deliver(st::taskChange(1, 1, "初出茅庐", "找村长").bytes());
    step(0.1);
}

PanelWorld::~PanelWorld() = default;

void PanelWorld::step(double seconds, double frame) {
    for (double left = seconds; left > 1e-9; left -= frame) {
        const double dt = std::min(frame, left);
        parts_->stepped += dt;
        parts_->clock->set(kBaseMs + int64_t(parts_->stepped * 1000 + 0.5));
        engine::director().step(dt);
    }
}

void PanelWorld::deliver(std::vector<uint8_t> message) { parts_->socket->deliver(std::move(message)); }

std::string PanelWorld::visit(const std::string& screen, const platform::Json& openData,
                              const platform::Json& pushData) {
    LayerManager* lm = LayerManager::current();
    if (!lm) return {};
    // Every visit starts at the same time: count-downs and the sheets' release read the clock.
    parts_->stepped = 0;
    parts_->clock->set(kBaseMs);
    std::vector<std::string> before;
    for (const std::string& s : screens_)
        if (lm->isPanelOpened(s)) before.push_back(s);
    lm->open(screen, PanelEvent(openData.is_object() ? openData : platform::Json::object()));
    // The open steps and their animation (at most 0.45 s).
    step(0.5, kVisitFrame);
    std::string module;
    if (Panel* p = lm->getPanelByName(screen)) {
        module = p->name();
        deliver(pushMessage(module, pushData.dump(-1, ' ', false, platform::Json::error_handler_t::replace)));
        step(0.2, kVisitFrame);
    }
    for (const std::string& s : screens_)
        if (lm->isPanelOpened(s) && std::find(before.begin(), before.end(), s) == before.end()) lm->close(s, true);
    // A screen that was open before (a main-screen layer) is closed and opened afresh, so what
    // this visit pushed to it does not reach the next.
    const bool wasOpen = std::find(before.begin(), before.end(), screen) != before.end();
    if (wasOpen) lm->close(screen, true);
    // Close steps, fades and the timers the screen left behind.
    step(0.6, kVisitFrame);
    if (wasOpen) {
        lm->open(screen);
        step(0.5, kVisitFrame);
    }
    return module;
}

std::vector<uint8_t> pushMessage(const std::string& type, const std::string& data) {
    native::ByteArray m;
    m.writeShort(static_cast<int16_t>(NetProtocol::cNotifyPushLuaTable));
    m.writeString(type);
    m.writeString(data);
    return m.bytes();
}

}  // namespace fuzzpanel
