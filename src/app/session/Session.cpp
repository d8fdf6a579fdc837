/*
 * Builds, reloads and tears down the modules of a client run, and gives code without an owner a
 * route to the current session. The constructor makes the session current, runs the start-up steps
 * and builds a first settings store; the other modules appear with requireAll(), which has to run
 * before reload() can do anything. Both reloads move the old modules into retired_ instead of
 * destroying them, since the caller may be running inside one, and dropRetired() frees them later.
 */
#include "app/session/Session.h"

#include <algorithm>
#include <utility>

#include "app/core/Const.h"
#include "app/core/GlobalDef.h"
#include "app/core/ErrorHook.h"
#include "app/core/config.h"
#include "app/session/Live.h"
#include "app/session/SceneRequire.h"
#include "app/extends/init.h"
#include "engine/Director.h"
#include "platform/Log.h"

namespace {
// The pointer is a function-local static behind a reference, so the constructor and destructor can
// assign through the call and no start-up order between source files matters.
Session*& currentSession() {
    static Session* s = nullptr;
    return s;
}

engine::Rect visibleArea() {
    auto& d = engine::director();
    auto o = d.getVisibleOrigin();
    auto s = d.getVisibleSize();
    return {o.x, o.y, s.width, s.height};
}
}  // namespace

const char* platformName(Platform p) {
    switch (p) {
        case Platform::Android: return "android";
        case Platform::Ios: return "ios";
        default: return "windows";
    }
}

Session* Session::current() { return currentSession(); }

// ---- The routes of code that runs outside any owner ----

namespace {
// What read gives of the live session; the empty value without one.
template <typename Read>
auto ofLive(Read read) -> decltype(read(std::declval<Session&>())) {
    Session* s = Session::current();
    // The empty value is value-initialised from the reader's own return type: null for pointers,
    // false for phone(), {0, 0} for load().
    return s ? read(*s) : decltype(read(*s)){};
}
}  // namespace

namespace game {
// Without a session all callers share one standalone set that lives as long as the process. What
// is written there does not carry over into a session made later, which has its own game_.
Vars& vars() {
    if (Session* s = Session::current()) return s->gameVars();
    static Vars standalone;
    return standalone;
}
void cleanGame() {
    if (Session* s = Session::current()) cleanGame(*s);
}
void ExitToRelogin() {
    if (Session* s = Session::current()) ExitToRelogin(*s);
}
void ExitToReSelect() {
    if (Session* s = Session::current()) ExitToReSelect(*s);
}
}  // namespace game

namespace services {
Provided* liveProvided() { return ofLive([](Session& s) { return &s.provided(); }); }
}  // namespace services

namespace util::live {
NetClient* netClient() { return ofLive([](Session& s) { return s.netClient(); }); }
services::Network* network() { return ofLive([](Session& s) { return s.network(); }); }
services::MainRole* mainRole() { return ofLive([](Session& s) { return s.mainRole(); }); }
services::Avatar* mainAvatar() {
    services::MainRole* role = mainRole();
    return role ? role->getMainRole() : nullptr;
}
services::PanelFramework* panels() { return ofLive([](Session& s) { return s.layerManager(); }); }
services::Settings* settings() { return ofLive([](Session& s) { return s.userConfig(); }); }
services::Native* native() { return ofLive([](Session& s) { return s.native(); }); }
PlatformManager* platformManager() { return ofLive([](Session& s) { return s.platformManager(); }); }
bool phone() { return ofLive([](Session& s) { return s.isPhone(); }); }
Load load() { return ofLive([](Session& s) { return Load{s.serial(), s.reloadCount()}; }); }
}  // namespace util::live

Session::Session(Options options) : options_(std::move(options)) {
    // The deleter does nothing because the session is owned elsewhere; a normal one would delete
    // it a second time when self_ is reset.
    self_ = std::shared_ptr<Session>(this, [](Session*) {});
    static uint64_t serials = 0;
    // Counted up before use, so the first session gets 1 and 0 stays free to mean no session in
    // util::live::load().
    serial_ = ++serials;
    // The session becomes current before any step runs, so the loads and factories below can
    // already find it. The one it displaces is kept for the destructor to put back.
    previous_ = currentSession();
    currentSession() = this;

    step("config");
    config::load();
    step("framework");
    step("extends");
    extends::load();
    // The widget kit loader also brings the later native event handlers and the settings store.
    step("ui");
    load(options_.loads.kit);
    step("UserConfig");
    // This store sits outside live_, so settings can be read before the first full reload, while
    // the other module accessors still give null.
    userConfig_ = build("UserConfig", options_.factories.userConfig);
    step("GameEvent");
    load(options_.loads.gameEvent);
    step("UpdateManager");
    step("GlobalDef");
    GlobalDef::load();
    step("Const");
    Const::load(visibleArea());
    step("CString");
    step("util");
    step("CCGhostManager");
    step("NetCC");
    if (options_.native) options_.native->start();
    step("game");
    game_ = game::Vars{};
    step("game.initVar");
    game::initVar();
}

// The session stays current until the last line, so destructors that run here can still look it
// up. Once live_ has been moved out, though, its modules read as null.
Session::~Session() {
    // The callback holds a bare this, so a timer left pending would run on a destroyed session.
    if (dropTimer_) engine::director().scheduler().cancel(dropTimer_);
    // The screens close while the modules they reach are still live.
    if (live_ && live_->layerManager) live_->layerManager->dispose();
    if (live_) retire(std::move(live_));
    // Newest first, each set in reverse build order.
    while (!retired_.empty()) {
        auto m = std::move(retired_.back());
        retired_.pop_back();
        destroy(*m);
    }
    userConfig_.reset();
    platformManager_.reset();
    // From here on the weak handles read null; the modules are gone by then, so they could use
    // theirs up to their own end.
    self_.reset();
    if (currentSession() == this) currentSession() = previous_;
}

// Only logs the names and parks the set. Nothing is destroyed here, so pointers held further up
// the call stack stay valid until the set is dropped.
void Session::retire(std::unique_ptr<Modules> m) {
    step("~MainRole");
    step("~LayerManager");
    step("~NetClient");
    retired_.push_back(std::move(m));
}

// The panel framework has to go before the network client, because its managers are subscribed on
// that client's bus. Fields that are null, as in a set from a partial reload, are simply skipped.
void Session::destroy(Modules& m) {
    m.mainRole.reset();
    m.layerManager.reset();
    m.userConfig.reset();
    m.netClient.reset();
}

void Session::dropRetired() {
    // Cleared first, so that a reload started by one of the destructors below can schedule a drop
    // of its own.
    dropTimer_ = 0;
    while (!retired_.empty()) {
        // Each set leaves the list before it is destroyed, so code run by its destructors never
        // finds a half-destroyed set in retired_.
        auto m = std::move(retired_.back());
        retired_.pop_back();
        destroy(*m);
    }
}

template <typename T>
std::unique_ptr<T> Session::build(std::string_view name,
                                  const std::function<std::unique_ptr<T>(Session&)>& factory) {
    if (!factory) return nullptr;
    std::unique_ptr<T> module;
    // The result is assigned inside the guarded call, so a factory that throws leaves module null
    // and the steps after it still run.
    runGuarded("building " + std::string(name), [&] { module = factory(*this); });
    return module;
}

void Session::requireAll() {
    if (live_) retire(std::move(live_));
    // The settings store goes with the retired set: a caller may run inside it.
    if (!retired_.empty() && userConfig_ && !retired_.back()->userConfig)
        retired_.back()->userConfig = std::move(userConfig_);
    // With two full reloads in one frame, the second finds two sets here: it destroys the older
    // one at once and keeps the newer for the timer.
    if (retired_.size() > 1) {
        // Only the set retired just now can still be on the call stack.
        auto keep = std::move(retired_.back());
        retired_.pop_back();
        dropRetired();
        retired_.push_back(std::move(keep));
    }
    if (!retired_.empty() && !dropTimer_)
        dropTimer_ = engine::director().scheduler().nextFrame([this] { dropRetired(); });

    auto m = std::make_unique<Modules>();
    auto& f = options_.factories;
    // The empty set goes live before the loop, so a factory sees what earlier steps have built and
    // null for what comes later, never an old instance.
    live_ = std::move(m);
    // The reload list in its fixed order; steps without work in this build are named only.
    for (const SceneRequire::Step& row : SceneRequire::kOrder) {
        const std::string_view mod = row.module;
        // Logged before the work, so a full reload adds all 41 names in list order, whether or not
        // a step does anything.
        step(mod);
        if (mod == "NetClient") {
            // Later modules may reach the new network client.
            live_->netClient = build("NetClient", f.netClient);
        } else if (mod == "GlobalDef") {
            GlobalDef::load();
        } else if (mod == "Const") {
            Const::load(visibleArea());
        } else if (mod == "GameEvent") {
            load(options_.loads.gameEvent);
        } else if (mod == "UserConfig") {
            // On the first full reload the start-up store is still in place and is destroyed by
            // this assignment, after its successor has been built. On later ones it has already
            // moved to the retired set.
            userConfig_ = build("UserConfig", f.userConfig);
        } else if (mod == "extends/init") {
            extends::load();
        } else if (mod == "ui/init") {
            load(options_.loads.kit);
        } else if (mod == "manager/LayerManager") {
            live_->layerManager = build("LayerManager", f.layerManager);
        } else if (mod == "ui/UISceneGame") {
            load(options_.loads.gameScene);
        } else if (mod == "MainRole") {
            live_->mainRole = build("MainRole", f.mainRole);
            // The role is stored in live_ before initVar() runs, so anything that call reaches
            // finds the new role through the session.
            if (live_->mainRole) live_->mainRole->initVar();
        } else if (mod == "biz/effect.biz") {
            if (services::Native* n = native()) n->loadBiz(Const::BIZ_GROUP_EFFECT, std::string(mod));
        }
    }
    // Counted last: during the first full reload fullyLoaded() is still false, and
    // util::live::load() changes only when the loop is done.
    ++reloads_;
}

// A row has to stand below every module it needs, since rebuildSet() finds dependants in one pass
// from the top and reload() builds in this order.
const std::vector<Session::ModuleRow>& Session::moduleTable() {
    // The panel framework's managers subscribe on the network client's bus and read its state.
    static const std::vector<ModuleRow> rows{
        {"NetClient", {}},
        {"UserConfig", {}},
        {"LayerManager", {"NetClient"}},
        {"MainRole", {}},
    };
    return rows;
}

// For example, "NetClient" gives NetClient and LayerManager, while "MainRole" gives only itself.
std::vector<std::string_view> Session::rebuildSet(std::string_view module) {
    const auto& rows = moduleTable();
    std::vector<std::string_view> set;
    auto in = [&set](std::string_view n) { return std::find(set.begin(), set.end(), n) != set.end(); };
    for (const ModuleRow& row : rows)
        if (row.name == module) set.push_back(row.name);
    if (set.empty()) return set;
    // Rows come in build order, so one pass picks up dependants of dependants too.
    for (const ModuleRow& row : rows) {
        if (in(row.name)) continue;
        for (std::string_view need : row.needs)
            if (in(need)) {
                set.push_back(row.name);
                // One matching need is enough; going on could add the same row twice.
                break;
            }
    }
    std::vector<std::string_view> ordered;
    for (const ModuleRow& row : rows)
        if (in(row.name)) ordered.push_back(row.name);
    return ordered;
}

// Replaces modules inside the live set and leaves reloads_ alone, so instances keyed on
// util::live::load() are kept across it.
bool Session::reload(std::string_view module) {
    const std::vector<std::string_view> set = rebuildSet(module);
    if (set.empty()) {
        platform::log("session: '{}' is not a reloadable module", module);
        return false;
    }
    if (!live_) return false;
    auto has = [&set](std::string_view n) { return std::find(set.begin(), set.end(), n) != set.end(); };
    auto& f = options_.factories;
    // Holds just the modules being replaced; the other fields stay null and their modules go on
    // living in live_.
    auto old = std::make_unique<Modules>();
    // Every old instance leaves before any new one is built, so nothing new sees an old one.
    if (has("MainRole")) old->mainRole = std::move(live_->mainRole);
    if (has("LayerManager")) {
        old->layerManager = std::move(live_->layerManager);
        // Its screens and UI root leave now; the object itself goes with the retired set.
        if (old->layerManager) old->layerManager->dispose();
    }
    if (has("UserConfig")) old->userConfig = std::move(userConfig_);
    if (has("NetClient")) old->netClient = std::move(live_->netClient);
    for (std::string_view name : set) {
        if (name == "NetClient") {
            live_->netClient = build("NetClient", f.netClient);
        } else if (name == "UserConfig") {
            userConfig_ = build("UserConfig", f.userConfig);
        } else if (name == "LayerManager") {
            live_->layerManager = build("LayerManager", f.layerManager);
        } else if (name == "MainRole") {
            live_->mainRole = build("MainRole", f.mainRole);
            if (live_->mainRole) live_->mainRole->initVar();
        }
        // Logged after the build, unlike in requireAll().
        step(name);
    }
    if (has("NetClient") || has("LayerManager"))
        load(options_.loads.rebindScene);
    // The old set is held until here, so it outlives the new builds and the scene's rebinding, and
    // then waits for the next frame like any retired set.
    retired_.push_back(std::move(old));
    if (!dropTimer_) dropTimer_ = engine::director().scheduler().nextFrame([this] { dropRetired(); });
    return true;
}
