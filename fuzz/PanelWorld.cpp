#include "PanelWorld.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <set>
#include <unordered_map>
#include <utility>

#include "app/boot/MyApp.h"
#include "app/core/Const.h"
#include "app/manager/FunManager.h"
#include "app/manager/LayerManager.h"
#include "app/manager/Panel.h"
#include "app/manager/PanelComponent.h"
#include "app/net/NetProtocol.h"
#include "app/net/Notify.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Scene.h"
#include "engine/ui/TextField.h"
#include "engine/ui/Widget.h"
#include "native/GameDefs.h"
#include "native/ghost/GhostManager.h"
#include "native/ghost/PixesGhost.h"
#include "native/net/ByteArray.h"
#include "native/net/EventRegistry.h"
#include "native/net/SocketManager.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/KeyValueStore.h"
#include "testserver/Bag.h"
#include "testserver/GameServer.h"
#include "testserver/GameState.h"
#include "testserver/GuildWorld.h"
#include "testserver/script/ScriptRouter.h"
#include "testserver/script/funopen.h"
#include "testserver/script/overlays.h"
#include "testserver/world/LiveWorld.h"

namespace fuzzpanel {
namespace {

constexpr int64_t kBaseMs = 1000000;
// A visit's frames: a few per step of the screen's life, not sixty a second.
constexpr double kVisitFrame = 0.1;
// Time passing on the input's word: longer frames, and at most this much per input.
constexpr double kWaitFrame = 0.25;
constexpr double kMaxWait = 8;
// The controls an input runs at most: each tap is a few frames.
constexpr size_t kMaxControls = 48;
constexpr size_t kNoMap = SIZE_MAX;
// The actors of the maps, by kind: the test server's world data places them.
constexpr uint32_t kNpcIds = 100000, kMonsterIds = 200000, kPlayerIds = 300000;
constexpr const char* kDungeonBoard = "Miniboard_fuben";
constexpr char kEscape = '\x03';

// The test server's world data: the start tile and the NPCs, monsters and players of its maps.
const testserver::LiveWorldData& worldData() {
    static const testserver::LiveWorldData data = [] {
        std::string error;
        auto d = testserver::LiveWorldData::load("tools/testserver/world/play.json", error);
        if (!d) {
            std::fprintf(stderr, "panel world: no world data (%s)\n", error.c_str());
            std::abort();
        }
        return std::move(*d);
    }();
    return data;
}

std::string dumped(const platform::Json& v) { return v.dump(-1, ' ', false, platform::Json::error_handler_t::replace); }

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
    // The game scene the client entered (compared, never used).
    const engine::Scene* scene = nullptr;
    std::optional<Role> role;
    // The map the role stands on (kMaps) and the actors met there.
    size_t map = kNoMap;
    std::vector<uint32_t> actors;
    // The visit under way: its screen ("" between visits), open data, module name, and the
    // screens open before it.
    std::string screen, module;
    platform::Json openData;
    std::vector<std::string> before;
    // Every screen opened since the visit began (the framework's opened events), and the bus
    // that tells them.
    std::vector<std::string> opened;
    EventBus* openedOn = nullptr;
    ListenerHandle openedListener = 0;
    std::weak_ptr<void> openedLife;
    // The framework the world's scene was built with.
    LayerManager* lm = nullptr;
    // Whether an input's pushes may have changed the role or the function gate since they were
    // last given (the world's own messages and a screen's data push do not), and the gate's
    // texts as the test server sends them, by level and rebirths.
    bool pushed = true;
    std::map<std::pair<int32_t, int32_t>, std::string> gateSync;
    std::string gateLevels;
    // The screens' places in the registry's order.
    std::unordered_map<std::string, size_t> place;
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
    enterWorld();
    screens_ = registryScreens();
    for (size_t i = 0; i < screens_.size(); ++i) parts_->place.emplace(screens_[i], i);
}

// The world's scene with the screens' layers on it, and the role's state. Again whenever the
// session was left (a tap's return to the login ends every screen and runs another scene).
void PanelWorld::enterWorld() {
    // A session left while the world was entered (a delayed end an input left) is entered again.
    for (int tries = 0; tries < 3; ++tries) {
        enterOnce();
        if (inWorld()) return;
    }
    // Every later visit would enter again and again: the world itself is broken.
    std::fprintf(stderr, "panel world: the map entry did not start the game scene and its screens\n");
    std::abort();
}

void PanelWorld::enterOnce() {
    Parts& v = *parts_;
    if (!engine::director().getRunningScene()) engine::director().runWithScene(engine::Scene::create());
    // The role loaded, then its first map entered: the client enters its game scene, which starts
    // the screens' layers, as after a sign-in.
    v.map = kNoMap;
    v.actors.clear();
    giveRole(Role{});
    enterMap(0);
    step(0.2, kVisitFrame);
    v.scene = engine::director().getRunningScene();
    LayerManager* lm = LayerManager::current();
    if (lm) {
        // The old bus may have gone with the session it belonged to.
        if (v.openedOn && !v.openedLife.expired()) v.openedOn->removeEventListener(v.openedListener);
        v.openedOn = &lm->bus();
        v.openedLife = lm->bus().lifeToken();
        v.openedListener = lm->bus().addEventListener(Notify::EVENT_PANEL_OPENED, [this](Event& e) {
            const platform::Json& fields = e.data;
            if (const auto name = fields.find("pName"); name != fields.end() && name->is_string())
                parts_->opened.push_back(name->get<std::string>());
        });
    }
    step(0.1);
    giveRoleState();
    v.role.reset();
    v.lm = lm;
}

bool PanelWorld::inWorld() const {
    LayerManager* lm = LayerManager::current();
    const engine::Scene* running = engine::director().getRunningScene();
    if (!lm || lm != parts_->lm || !lm->started() || !running || running != parts_->scene || !lm->root()) return false;
    const engine::Node* n = lm->root();
    while (n && n != running) n = n->getParent();
    return n == running;
}

// A map entered as the server tells it: the entry and options, the NPCs on the minimap, then the
// actors the test server's world places there met one by one; the dungeon opens its board as the
// test server's dungeon does, and leaving it closes the board.
void PanelWorld::enterMap(size_t map) {
    namespace st = testserver::state;
    Parts& v = *parts_;
    const testserver::LiveWorldData& data = worldData();
    const std::string id = kMaps[map];
    for (uint32_t a : v.actors) deliver(st::mapBye(int32_t(a)).bytes());
    v.actors.clear();
    const bool leftDungeon = v.map != kNoMap && std::string(kMaps[v.map]) == testserver::script::kDungeonMap;
    int x = data.startX, y = data.startY;
    if (id != data.startMap)
        for (const auto& m : data.monsters)
            if (m.map == id && !m.at.empty()) x = m.at[0].first + 1, y = m.at[0].second;
    deliver(st::mapEnter(id, x, y, id).bytes());
    deliver(st::mapOption(id, 0).bytes());
    auto meet = [&](st::Meet m) {
        v.actors.push_back(uint32_t(m.id));
        deliver(st::mapMeet(m).bytes());
    };
    for (size_t i = 0; i < data.npcs.size(); ++i) {
        const auto& n = data.npcs[i];
        if (n.map != id) continue;
        deliver(st::miniNpc(id, n.name, n.x, n.y).bytes());
        meet({.id = int32_t(kNpcIds + i), .type = native::GHOST_NPC, .name = n.name, .x = n.x, .y = n.y, .cloth = n.look});
    }
    uint32_t mob = kMonsterIds;
    for (const auto& m : data.monsters) {
        if (m.map != id) continue;
        for (const auto& [mx, my] : m.at)
            meet({.id = int32_t(mob++), .type = native::GHOST_MONSTER, .name = m.name, .x = mx, .y = my, .hp = m.hp,
                  .maxHp = m.hp, .boss = m.boss, .cloth = m.look});
    }
    for (size_t i = 0; i < data.players.size(); ++i) {
        const auto& p = data.players[i];
        if (p.map != id) continue;
        meet({.id = int32_t(kPlayerIds + i), .type = native::GHOST_PLAYER, .name = p.name, .x = p.x, .y = p.y,
              .cloth = p.look, .level = p.level, .job = p.job, .guild = p.guild, .spouse = p.spouse});
    }
    if (id == testserver::script::kDungeonMap)
        deliver(pushMessage("openPanel", dumped({{"name", kDungeonBoard}, {"event", testserver::script::dungeonBoard()}})));
    else if (leftDungeon)
        deliver(pushMessage("closePanel", dumped({{"name", kDungeonBoard}})));
    v.map = map;
    step(0.2, kVisitFrame);
}

// A role's state, given once, so the screens that show game state (bag, worn equipment, values,
// money, skills, tasks) have some: the play world's starting bag with what it wears, every other
// item the test server defines in a bag cell, and a role's values.
void PanelWorld::giveRoleState() {
    namespace st = testserver::state;
    deliver(st::levelChange(60, 2).bytes());
    deliver(st::moneyChange(1e6, 5e5, 10000, 5000, 0, 0, 0, 0).bytes());
    deliver(st::attributeChange(std::vector<int32_t>(40, 50)).bytes());
    deliver(st::expChange(500, 1000, 0).bytes());
    deliver(st::slotAdd(0, 20, Const::ITEM_BAG_SIZE).bytes());
    // The play world's starting bag (what it wears, its warehouse and wardrobe), then one of every
    // other item the test server defines in the free bag cells.
    std::set<int32_t> described, taken;
    auto describe = [&](int32_t type) {
        const auto def = st::defTable().find(type);
        if (def != st::defTable().end() && described.insert(type).second) deliver(st::itemDesp(def->second).bytes());
    };
    for (const st::Item& it : testserver::bag::demoBag()) {
        describe(it.type);
        deliver(st::itemChange(it).bytes());
        taken.insert(it.pos);
    }
    int32_t pos = Const::ITEM_BAG_BEGIN;
    for (const auto& [type, def] : st::defTable()) {
        while (taken.count(pos)) ++pos;
        if (pos >= Const::ITEM_BAG_BEGIN + Const::ITEM_BAG_SIZE) break;
        if (described.count(type)) continue;
        describe(type);
        deliver(st::itemChange({.pos = pos++, .type = type, .number = def.stackMax > 1 ? 5 : 1, .showFlag = -1000}).bytes());
    }
    for (int32_t skill : {101, 102, 103}) deliver(st::skillChange(skill, 3).bytes());
    deliver(st::taskChange(1, 1, "初出茅庐", "找村长").bytes());
    step(0.1);
}

// The role of the input: its values as the server loads them (job, gender, level, VIP, guild),
// then the level, VIP and guild changes the screens read from game state.
void PanelWorld::giveRole(const Role& role) {
    namespace np = NetProtocol;
    using testserver::Writer;
    deliver(Writer(np::cNotifyCharacterLoad)
                .u(kOwnId).z("试炼者").i(role.job).i(role.gender).i(role.level).i(role.zsLevel).i(0).i(0).i(0).i(0)
                .i(1000).i(1000).i(500).i(500).i(role.vip).z(role.guild).i(role.guildTitle)
                .bytes());
    deliver(testserver::state::levelChange(role.level, role.zsLevel).bytes());
    deliver(Writer(np::cNotifyVipChange).u(kOwnId).i(role.vip).bytes());
    deliver(Writer(np::cNotifyGuildInfo).z(role.guild).i(role.guildTitle).bytes());
    parts_->role = role;
}

void PanelWorld::giveGate(const Role& role) {
    Parts& v = *parts_;
    auto [at, fresh] = v.gateSync.try_emplace({role.level, role.zsLevel});
    if (fresh) at->second = dumped(testserver::script::funOpenSync(role.level, role.zsLevel));
    if (v.gateLevels.empty()) v.gateLevels = dumped(testserver::script::funLevelData());
    deliver(pushMessage(FunManager::kPushType, at->second));
    deliver(pushMessage(FunManager::kPushType, v.gateLevels));
}

Role Role::of(const std::array<uint8_t, 4>& b) {
    static constexpr int32_t kTitles[] = {Const::GUILD_NONE, Const::GUILD_MEMBER, Const::GUILD_DEPUTY,
                                          Const::GUILD_LEADER};
    Role r;
    r.level = 1 + b[0] % 100;
    r.zsLevel = b[0] / 100;
    r.vip = b[1] % 16;
    r.job = 100 + b[2] % 3;
    r.gender = 200 + (b[2] / 3) % 2;
    r.guildTitle = kTitles[b[3] % 4];
    static const std::string guild = testserver::guild::World().guilds().front().name;
    if (r.guildTitle != Const::GUILD_NONE) r.guild = guild;
    return r;
}

std::optional<Input> Input::parse(std::string_view bytes) {
    if (bytes.size() < 2) return std::nullopt;
    Input in;
    in.screen = uint16_t(uint8_t(bytes[0]) << 8 | uint8_t(bytes[1]));
    bytes.remove_prefix(2);
    const size_t cut = bytes.find('\0');
    in.data = std::string(bytes.substr(0, cut));
    if (cut == std::string_view::npos) return in;
    bytes.remove_prefix(cut + 1);
    // Fixed places first: flags, the role, the number of controls, the controls.
    auto take = [&](size_t n) {
        const std::string_view got = bytes.substr(0, n);
        bytes.remove_prefix(got.size());
        return got;
    };
    if (const std::string_view f = take(1); !f.empty()) in.flags = uint8_t(f[0]);
    if (const std::string_view r = take(4); r.size() == 4) {
        in.role.emplace();
        for (size_t i = 0; i < 4; ++i) (*in.role)[i] = uint8_t(r[i]);
    }
    if (const std::string_view n = take(1); !n.empty()) in.controls = std::string(take(uint8_t(n[0])));
    // Then the pushes, each after a \0.
    if (!bytes.empty() && bytes[0] == '\0') bytes.remove_prefix(1);
    while (!bytes.empty()) {
        const size_t end = bytes.find('\0');
        in.pushes.emplace_back(bytes.substr(0, end));
        if (end == std::string_view::npos) break;
        bytes.remove_prefix(end + 1);
    }
    return in;
}

std::string Input::bytes() const {
    std::string out{char(screen >> 8), char(screen & 0xFF)};
    out += data;
    if (!role && controls.empty() && pushes.empty() && !flags) return out;
    out += '\0';
    out += char(flags);
    const std::array<uint8_t, 4> r = role.value_or(std::array<uint8_t, 4>{179, 0, 0, 0});
    for (uint8_t b : r) out += char(b);
    out += char(std::min<size_t>(controls.size(), 255));
    out += controls.substr(0, 255);
    for (const std::string& p : pushes) out += '\0' + p;
    return out;
}

size_t Input::map() const { return (flags >> kMapShift & kMapBits) % std::size(kMaps); }

std::string Input::alertPush(int lv, int flags, const std::string& text) {
    return std::string{kWorldPush, kAlert} + std::to_string(lv) + '\x01' + std::to_string(flags) + '\x01' + text;
}

std::string Input::rawPush(const std::vector<uint8_t>& message) {
    std::string out{kWorldPush, kRaw};
    for (uint8_t b : message) {
        if (b == 0) out += {kEscape, '\x01'};
        else if (b == uint8_t(kEscape)) out += {kEscape, '\x02'};
        else out += char(b);
    }
    return out;
}

std::string Input::tapActorPush(size_t actor) { return std::string{kWorldPush, kTapActor} + std::to_string(actor); }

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
    const std::string module = open(screen, openData);
    if (!module.empty()) push(module, dumped(pushData));
    close();
    return module;
}

std::string PanelWorld::play(const Input& input) {
    if (screens_.empty()) return {};
    const std::string& screen = screens_[input.screen % screens_.size()];
    const platform::Json value = platform::Json::parse(input.data, nullptr, false);
    const Role role = input.role ? Role::of(*input.role) : Role{};
    // A text that is not JSON opens the screen with no data and pushes nothing.
    const bool json = !value.is_discarded();
    const std::string module = open(screen, json ? value : platform::Json::object(), role, input.map());
    if (!module.empty() && json && !(input.flags & Input::kOpenOnly)) push(module, dumped(value));
    size_t next = 0;
    double waited = 0;
    for (size_t i = 0; i < input.controls.size() && i < kMaxControls; ++i) {
        const uint8_t c = uint8_t(input.controls[i]);
        if (c <= Input::kTapLast) {
            if (const auto all = touchable(); !all.empty()) tap(all[c % all.size()]);
        } else if (c <= Input::kDragLast) {
            if (++i >= input.controls.size()) break;
            if (const auto all = touchable(); !all.empty())
                drag(all[uint8_t(input.controls[i]) % all.size()], c & 7, c & 8 ? 300.f : 80.f);
        } else if (c <= Input::kWaitLast) {
            const double s = std::min(0.5 * (c - Input::kWaitFirst + 1), kMaxWait - waited);
            if (s > 0) wait(s), waited += s;
        } else if (c <= Input::kTypeLast) {
            if (next < input.pushes.size()) type(input.pushes[next++]);
        } else if (c <= Input::kPushLast) {
            if (next >= input.pushes.size()) continue;
            pushText(input.pushes[next++]);
        } else {
            reopen();
        }
    }
    close();
    return module;
}

std::string PanelWorld::open(const std::string& screen, const platform::Json& openData, const Role& role,
                             size_t map) {
    Parts& v = *parts_;
    v.screen.clear();
    if (map >= std::size(kMaps)) map = 0;
    // What an earlier input left running (a session's end after a delay) may leave the session
    // while the visit is made ready: then the world is entered again and made ready anew.
    for (int tries = 0; tries < 2; ++tries) {
        if (!inWorld()) enterWorld();
        // Every visit starts at the same time: count-downs and the sheets' release read the clock.
        v.stepped = 0;
        v.clock->set(kBaseMs);
        // The role and the function gate as the server sends them at entry for the role's level,
        // again after an input that pushed: a push may have changed either, and a screen the gate
        // holds shut would open for no input after.
        const bool regive = v.pushed || !v.role || !(*v.role == role);
        if (regive) giveRole(role);
        if (v.map != map) enterMap(map);
        if (regive) giveGate(role);
        v.pushed = false;
        step(kVisitFrame, kVisitFrame);
        if (inWorld()) break;
    }
    LayerManager* lm = LayerManager::current();
    if (!lm || !inWorld()) return {};
    v.screen = screen;
    v.openData = openData.is_object() ? openData : platform::Json::object();
    v.before.clear();
    for (const std::string& s : screens_)
        if (lm->isPanelOpened(s)) v.before.push_back(s);
    v.opened.clear();
    lm->open(screen, PanelEvent(v.openData));
    // The open steps and their animation (at most 0.45 s).
    step(0.5, kVisitFrame);
    v.module.clear();
    if (!inWorld()) return v.module;
    if (Panel* p = LayerManager::current()->getPanelByName(screen)) v.module = p->name();
    return v.module;
}

bool PanelWorld::screenOpen() const {
    LayerManager* lm = LayerManager::current();
    return lm && !parts_->screen.empty() && lm->isPanelOpened(parts_->screen);
}

void PanelWorld::reopen() {
    LayerManager* lm = LayerManager::current();
    if (!lm || parts_->screen.empty() || screenOpen()) return;
    lm->open(parts_->screen, PanelEvent(parts_->openData));
    step(0.5, kVisitFrame);
}

namespace {

bool shown(const engine::Node* n) {
    for (; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

void touchables(engine::Node* n, std::vector<engine::ui::Widget*>& out) {
    if (!n->isVisible()) return;
    if (auto* w = engine::ui::as<engine::ui::Widget>(n)) {
        const engine::Size size = w->getContentSize();
        if (w->isTouchEnabled() && w->isEnabled() && size.width > 0 && size.height > 0) out.push_back(w);
    }
    for (const engine::NodePtr& child : n->getChildren()) touchables(child.get(), out);
}

}  // namespace

// What the visit opened: its screen (also when it was open before) and every screen opened since.
std::vector<engine::ui::Widget*> PanelWorld::touchable() const {
    std::vector<engine::ui::Widget*> out;
    LayerManager* lm = LayerManager::current();
    const Parts& v = *parts_;
    if (!lm || v.screen.empty()) return out;
    std::vector<std::string> names{v.screen};
    for (const std::string& s : v.opened)
        if (std::find(names.begin(), names.end(), s) == names.end() &&
            std::find(v.before.begin(), v.before.end(), s) == v.before.end())
            names.push_back(s);
    for (const std::string& s : names)
        if (Panel* p = lm->getPanelByName(s))
            if (engine::Node* root = p->getWidget(); root && shown(root)) touchables(root, out);
    return out;
}

size_t PanelWorld::controls() const { return touchable().size(); }

void PanelWorld::tap(size_t i) {
    const std::vector<engine::ui::Widget*> all = touchable();
    if (i < all.size()) tap(all[i]);
}

void PanelWorld::tap(engine::ui::Widget* w) {
    const engine::Size size = w->getContentSize();
    const engine::Vec2 at = w->convertToWorldSpace({size.width / 2, size.height / 2});
    engine::director().eventDispatcher().touchBegan(0, at);
    engine::director().eventDispatcher().touchEnded(0, at);
    step(0.2, kVisitFrame);
}

std::string PanelWorld::kind(size_t i) const {
    const std::vector<engine::ui::Widget*> all = touchable();
    return i < all.size() ? all[i]->getDescription() : std::string();
}

void PanelWorld::drag(engine::ui::Widget* w, int direction, float length) {
    const engine::Size size = w->getContentSize();
    const engine::Vec2 from = w->convertToWorldSpace({size.width / 2, size.height / 2});
    const double turn = 3.14159265358979 / 4 * direction;
    const engine::Vec2 by{float(std::cos(turn)) * length, float(std::sin(turn)) * length};
    engine::EventDispatcher& touches = engine::director().eventDispatcher();
    touches.touchBegan(0, from);
    for (int k = 1; k <= 4; ++k) {
        touches.touchMoved(0, {from.x + by.x * float(k) / 4, from.y + by.y * float(k) / 4});
        step(kVisitFrame, kVisitFrame);
    }
    touches.touchEnded(0, {from.x + by.x, from.y + by.y});
    step(0.2, kVisitFrame);
}

namespace {

engine::ui::TextField* editing(engine::Node* n) {
    if (auto* field = engine::ui::as<engine::ui::TextField>(n); field && field->isAttached()) return field;
    for (const engine::NodePtr& child : n->getChildren())
        if (engine::ui::TextField* found = editing(child.get())) return found;
    return nullptr;
}

}  // namespace

bool PanelWorld::type(const std::string& text) {
    engine::Scene* scene = engine::director().getRunningScene();
    engine::ui::TextField* field = scene ? editing(scene) : nullptr;
    if (!field) return false;
    field->insertText(text);
    step(kVisitFrame, kVisitFrame);
    return true;
}

void PanelWorld::push(const std::string& type, const std::string& text) {
    const std::string& t = type.empty() ? parts_->module : type;
    if (t.empty()) return;
    if (t != parts_->module) parts_->pushed = true;
    deliver(pushMessage(t, text));
    step(0.2, kVisitFrame);
}

namespace {

// A number of a world push: its leading digits (and sign), 0 without any, kept within int32_t.
int32_t decimal(std::string_view text) {
    int64_t v = 0;
    const bool minus = !text.empty() && text[0] == '-';
    for (size_t i = minus ? 1 : 0; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        v = std::min<int64_t>(v * 10 + (text[i] - '0'), INT32_MAX);
    return int32_t(minus ? -v : v);
}

}  // namespace

void PanelWorld::pushText(const std::string& p) {
    if (!(p.size() >= 2 && p[0] == Input::kWorldPush && p[1] == Input::kTapActor)) parts_->pushed = true;
    if (p.size() < 2 || p[0] != Input::kWorldPush) {
        const size_t cut = p.find('\x01');
        if (cut == std::string::npos) push({}, p);
        else push(p.substr(0, cut), p.substr(cut + 1));
        return;
    }
    const std::string_view body = std::string_view(p).substr(2);
    switch (p[1]) {
        case Input::kAlert: {
            const size_t a = body.find('\x01'), b = a == std::string_view::npos ? a : body.find('\x01', a + 1);
            if (b == std::string_view::npos) return;
            deliver(testserver::state::alert(decimal(body.substr(0, a)), decimal(body.substr(a + 1, b - a - 1)),
                                             std::string(body.substr(b + 1)))
                        .bytes());
            break;
        }
        case Input::kRaw: {
            std::vector<uint8_t> m;
            for (size_t i = 0; i < body.size(); ++i) {
                if (body[i] == kEscape && i + 1 < body.size() && (body[i + 1] == '\x01' || body[i + 1] == '\x02'))
                    m.push_back(body[++i] == '\x01' ? 0 : uint8_t(kEscape));
                else
                    m.push_back(uint8_t(body[i]));
            }
            if (m.size() < 2) return;
            deliver(std::move(m));
            break;
        }
        case Input::kTapActor:
            tapActor(size_t(decimal(body)));
            return;
        default: return;
    }
    step(0.2, kVisitFrame);
}

const std::vector<uint32_t>& PanelWorld::actors() const { return parts_->actors; }

void PanelWorld::tapActor(size_t i) {
    const std::vector<uint32_t>& all = parts_->actors;
    if (all.empty()) return;
    native::CCGhostManager& ghosts = native::CCGhostManager::getInstance();
    native::PixesGhost* view = ghosts.getPixesGhostByID(all[i % all.size()]);
    engine::Node* layer = ghosts.mapLayer();
    if (!view || !layer) return;
    const engine::Rect r = view->hitRect();
    const engine::Vec2 at = layer->convertToWorldSpace({r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2});
    engine::director().eventDispatcher().touchBegan(0, at);
    engine::director().eventDispatcher().touchEnded(0, at);
    step(0.2, kVisitFrame);
}

void PanelWorld::wait(double seconds) { step(seconds, kWaitFrame); }

void PanelWorld::close() {
    Parts& v = *parts_;
    if (v.screen.empty()) return;
    closeScreens();
    // What the visit kept goes with it, so an input frees what it made (libFuzzer runs an input
    // again to look for a leak when it did not).
    v.screen.clear();
    v.openData = platform::Json();
    v.before.clear();
    v.opened.clear();
}

void PanelWorld::closeScreens() {
    Parts& v = *parts_;
    if (!inWorld()) {
        // The visit left the session: what it opened ended with it.
        enterWorld();
        v.screen.clear();
        return;
    }
    LayerManager* lm = LayerManager::current();
    const std::vector<std::string>& before = v.before;
    auto wasOpen = [&](const std::string& s) { return std::find(before.begin(), before.end(), s) != before.end(); };
    // What the visit opened: its screen and every screen the framework told opened since (a
    // screen opens only through it), closed in the registry's order.
    auto closeOpened = [&](size_t from) {
        std::vector<bool> opened(screens_.size());
        if (const auto at = v.place.find(v.screen); from == 0 && at != v.place.end()) opened[at->second] = true;
        for (size_t i = from; i < v.opened.size(); ++i)
            if (const auto at = v.place.find(v.opened[i]); at != v.place.end()) opened[at->second] = true;
        bool closed = false;
        for (size_t i = 0; i < screens_.size(); ++i)
            if (opened[i] && !wasOpen(screens_[i]) && lm->isPanelOpened(screens_[i]))
                lm->close(screens_[i], true), closed = true;
        return closed;
    };
    closeOpened(0);
    // A screen that was open before (a main-screen layer) is closed and opened afresh, so what
    // this visit pushed to it does not reach the next; one a tap closed is opened again.
    if (wasOpen(v.screen)) lm->close(v.screen, true);
    // Close steps, fades and the timers the screen left behind; a screen they opened (or one whose
    // open steps were still to run) is closed too.
    for (int round = 0; round < 2; ++round) {
        const size_t told = v.opened.size();
        step(0.6, kVisitFrame);
        if (!inWorld()) {
            enterWorld();
            v.screen.clear();
            return;
        }
        if (round == 1 || !closeOpened(told)) break;
    }
    bool reopened = false;
    for (const std::string& s : before)
        if (!lm->isPanelOpened(s)) lm->open(s), reopened = true;
    if (reopened) step(0.5, kVisitFrame);
    v.screen.clear();
}

std::vector<uint8_t> pushMessage(const std::string& type, const std::string& data) {
    native::ByteArray m;
    m.writeShort(static_cast<int16_t>(NetProtocol::cNotifyPushLuaTable));
    m.writeString(type);
    m.writeString(data);
    return m.bytes();
}

}  // namespace fuzzpanel
