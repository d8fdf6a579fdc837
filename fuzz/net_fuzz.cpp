// The client's whole network layer under random input: the frame reader, the native game client
// (listened notifies and the native-only messages) and the game client's handlers, inside a
// session built as production builds it (settings, panels, main role, native modules).
//
// Input layout, two stages over the same bytes:
// 1. The input is a raw stream from the server: it is fed to the frame reader in chunks of
//    pseudo-random sizes (seeded by the input, so a finding replays), and every complete frame is
//    delivered as the socket layer delivers it: the native tap first, then native event 4. For a
//    quarter of the inputs (picked by the same seed) the real socket layer does it instead: the
//    bytes are written in pieces over loopback to an AsioManager, whose reads, frame reader and
//    failure on an oversized frame then run (fuzz/NetWire.h); the client's sends go out through
//    it too.
// 2. The input is cut into messages of [selector byte][3-byte length][body]: the selector picks
//    one of the ids that have a handler (or, for 0xFF, the body's first two bytes are the id), so
//    handlers see well-aimed garbage rather than ids that nothing handles. Lengths reach the
//    frame limit.
//    A selector of 0xFE is a step of the client's own instead of a message (the input chooses the
//    order of requests and answers): frames of the game scene (actor views, timers, drawing), a walk of the own
//    figure on the current map (a path search; its steps are sent and their answers are later
//    messages), the main role's walks across maps and its fights, a touch of the map, queries of
//    the actors in view, the current map's path tables built and a walk on them, a tap on an actor
//    in view (at the middle of its figure), the game scene entered afresh, queries of the actors in
//    view of a kind.
//    A selector of 0xFD is a request of the client's own, [index][arguments] (fuzz/NetRequests.h):
//    every sender, with the state it updates and checks it makes before sending. A selector of
//    0xFC is a step of the socket layer's own (a stop, sends, a burst, connects that fail, the
//    server's frames in pieces of a size; fuzz/NetWire.h), and one of 0xFB an action of the own figure (a turn, an attack, a cast, a
//    steer by touch, a step toward a tile, the idle check, the action queue). A selector of 0xFA
//    is the play world's entry, recorded once per process (fuzz/NetRequests.h): a role signed in
//    and entered, so the rest of a short input plays in that state. One of 0xF9 sets a setting
//    of the player's that handlers read ([key][value]; each input starts from the defaults).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "NetRequests.h"
#include "NetWire.h"
#include "app/session/Session.h"
#include "app/session/UserConfig.h"
#include "app/net/NetClient.h"
#include "app/services/GameWorld.h"
#include "app/services/Native.h"
#include "app/world/MainRole.h"
#include "engine/Director.h"
#include "engine/render/HeadlessRenderer.h"
#include "native/GameDefs.h"
#include "native/NetCC.h"
#include "native/SceneGame.h"
#include "native/anim/AnimationManager.h"
#include "native/ghost/GhostManager.h"
#include "native/ghost/PixesGhost.h"
#include "native/map/LogicMap.h"
#include "native/net/EventRegistry.h"
#include "native/net/Frame.h"
#include "native/net/SocketManager.h"
#include "platform/Files.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"

namespace {

// A socket layer without a server: sends are dropped, and messages are handed in by the fuzzer
// the way the real layer hands them out.
class FuzzSocket final : public native::SocketManager {
public:
    native::ByteArray& getSendByteArray() override {
        buf_.clear();
        return buf_;
    }
    void sendPacket() override {
        if (wire && wire->connected()) wire->send(buf_.data(), buf_.size());
        buf_.clear();
    }
    // A connect is told its outcome once the step that asked it has run (answerConnect): a port
    // of 1 to 65535 connects.
    void startSocketAsync(const std::string&, int port, ConnectCallback callback) override {
        pending_ = std::move(callback);
        pendingOk_ = port > 0 && port <= 65535;
    }
    void answerConnect() {
        if (ConnectCallback cb = std::exchange(pending_, nullptr)) cb(pendingOk_);
    }
    void stopSocket() override {}
    void poll() override {}
    bool isConnected() const override { return true; }

    // As the asio layer delivers a complete message: the tap, then event 4 at the id.
    void deliver(const uint8_t* body, size_t size) {
        incoming_.assign(body, size);
        if (tap_) {
            tap_(incoming_);
            incoming_.setPosition(0);
        }
        native::EventRegistry::instance().raise(native::NativeEvent::ON_MESSAGE, {int64_t{0}, &incoming_});
        if (tally && size >= 2) {
            Reads& r = (*tally)[static_cast<uint16_t>(body[0] << 8 | body[1])];
            ++r.got;
            if (!incoming_.bad()) ++r.whole;
        }
    }

    void runTap(native::ByteArray& message) {
        if (tap_) tap_(message);
    }

    fuzznet::Wire* wire = nullptr;

    // Per message id: messages delivered, and those the game layer read without running short.
    struct Reads {
        uint64_t got = 0, whole = 0;
    };
    std::map<uint16_t, Reads>* tally = nullptr;

private:
    native::ByteArray buf_;
    native::ByteArray incoming_;
    ConnectCallback pending_;
    bool pendingOk_ = false;
};

struct Harness;
Harness& harness();

struct Harness {
    FuzzSocket* socket = nullptr;
    std::unique_ptr<Session> session;
    std::vector<uint16_t> ids;  // the ids that have a handler
    engine::HeadlessRenderer renderer;
    engine::ScenePtr scene;
    std::unique_ptr<fuzznet::Wire> wire;

    // The play world's entry (a role signed in, created and entered, the entry screen's script
    // asked), recorded once before the session is built: a step 0xFA delivers it, so a short
    // input starts in the entered world.
    std::vector<std::vector<uint8_t>> playEntry;

    Harness() {
        // No sound device; settings in memory and files in a scratch folder.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        {
            platform::LogCapture quiet;
            playEntry = fuzznet::recordPlay("res").entry;
        }
        if (playEntry.empty()) platform::log("fuzz: the play world did not answer; step 0xFA delivers nothing");
        platform::setUserDefaultPath(":memory:");
        const char* tmp = std::getenv("TMPDIR");
        platform::fileUtils().setWritablePath(std::string(tmp && *tmp ? tmp : "/tmp") + "/client_fuzz/");
        auto owned = std::make_unique<FuzzSocket>();
        socket = owned.get();
        native::SocketManager::setInstance(std::move(owned));
        wire = std::make_unique<fuzznet::Wire>(native::EventRegistry::instance(),
                                               [s = socket](native::ByteArray& m) { s->runTap(m); });
        socket->wire = wire.get();
        Session::Options options;  // production factories and native modules
        session = std::make_unique<Session>(std::move(options));
        session->requireAll();
        // Frames are drawn, without recording, so the actors' figures, names and plates are laid
        // out as on screen.
        engine::director().setRenderer(&renderer);
        // The handler table is the same for every client.
        for (const auto& [id, handler] : session->netClient()->NetFunc) ids.push_back(id);
        std::sort(ids.begin(), ids.end());
        if (const char* path = std::getenv("FUZZ_HANDLER_REPORT"); path && *path) {
            reportPath = path;
            socket->tally = &tally;
            std::atexit([] { harness().writeReport(); });
        }
    }

    // The actors' and effects' animations, as the loading scene reads them before the game.
    // False when they were all there.
    bool loadAnimations() {
        services::Native* nat = session->native();
        bool loaded = false;
        for (const auto& [group, file] : kAnimations)
            if (nat && !native::AnimationManager::getInstance().hasGroup(group)) loaded = nat->loadBiz(group, file) || loaded;
        return loaded;
    }
    static constexpr std::pair<int, const char*> kAnimations[] = {
        {0, "biz/cloth.biz"}, {1, "biz/weapon.biz"}, {3, "biz/wing.biz"}, {4, "biz/effect.biz"}};

    // A game scene entered afresh, as every return to the game makes it: the game client binds
    // its main screen to the entry.
    void enterGameScene() {
        native::CCGhostManager* ghosts = session->native() ? session->native()->ghosts() : nullptr;
        if (!ghosts) return;
        scene = std::make_shared<native::SceneGame>(*ghosts, native::EventRegistry::instance());
        engine::director().replaceScene(scene);
    }

    // FUZZ_HANDLER_REPORT=FILE: at exit, one line per id that has a handler:
    // "0xID messages whole-reads" (scripts/fuzz_handlers.py turns it into a table).
    std::string reportPath;
    std::map<uint16_t, FuzzSocket::Reads> tally;
    void writeReport() {
        std::string out;
        for (uint16_t id : ids) {
            const FuzzSocket::Reads& r = tally[id];
            char line[64];
            std::snprintf(line, sizeof line, "0x%04X %llu %llu\n", id, static_cast<unsigned long long>(r.got),
                          static_cast<unsigned long long>(r.whole));
            out += line;
        }
        platform::writeFile(reportPath, out);
    }
};

// Built once and never torn down: the session must outlive nothing else at exit.
Harness& harness() {
    static Harness* h = new Harness;
    return *h;
}

// A small deterministic generator for chunk sizes.
uint64_t mix(uint64_t& state) {
    state += 0x9E3779B97F4A7C15ull;
    uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

using fuzznet::StepReader;

// An action of the own figure, [kind][arguments]: 0 a turn, 1 an attack on an actor, 2 a cast,
// 3 a steer by touch to a map point and its end, 4 one step toward a tile, 5 the idle check,
// 6 the next action, 7 the queue emptied.
void runAction(native::PixesMainAvatar& me, const uint8_t* p, size_t n) {
    StepReader in{p, n};
    switch (in.byte() % 8) {
        case 0: me.turn(in.byte() % 8); break;
        case 1: {
            const int dir = in.byte() % 8;
            me.attack(dir, static_cast<uint32_t>(in.int32()));
            break;
        }
        case 2: me.castMagic(in.byte() % 8); break;
        case 3: {
            const engine::Vec2 at{float(in.int16()), float(in.int16())};
            me.findingTouchMove(at);
            if (in.byte() & 1) me.findingTouchEnd(at);
            break;
        }
        case 4: {
            const int x = in.int16();
            me.autoMoveOneStep({x, in.int16()});
            break;
        }
        case 5: me.setIdleCheck(in.byte() & 1); break;
        case 6: me.nextAction(); break;
        default: me.remAllAction(); break;
    }
}

// The player's settings the handlers read: a friend's request agreed, a team's invitation agreed
// or refused, trades and marriages refused. A step 0xF9 sets one, [key][value]; every input
// starts from their defaults.
constexpr const char* kHandlerSettings[] = {"autoAgreeFriend", "autoAgreeGroup", "refuseGroup", "RefuseTrade",
                                            "RefuseMarry"};

void setHandlerSetting(const uint8_t* p, size_t n) {
    StepReader in{p, n};
    const char* key = kHandlerSettings[in.byte() % std::size(kHandlerSettings)];
    if (UserConfig* conf = UserConfig::current()) conf->setConf(key, in.byte() % 3);
}

void resetHandlerSettings() {
    UserConfig* conf = UserConfig::current();
    if (!conf) return;
    for (const char* key : kHandlerSettings) {
        const platform::Json value = UserConfig::defaults().value(key, platform::Json());
        if (conf->getConf(key) != value) conf->setConf(key, value);
    }
}

// A touch of the map at a point (world space): the touched actor of the type (0 any) is
// selected, else the front-most one there.
void touch(native::CCGhostManager& ghosts, engine::Vec2 point, int type) {
    const auto hits = ghosts.isTouchGhosts(point, type);
    ghosts.selectSomeOne(hits.empty() ? ghosts.isTouchGhost(point) : hits.front());
}

// One step of the client's own between messages: [kind][arguments].
void runStep(Harness& h, const uint8_t* p, size_t n) {
    StepReader in{p, n};
    services::Native* nat = h.session->native();
    native::CCGhostManager* ghosts = nat ? nat->ghosts() : nullptr;
    native::NetCC* cc = nat ? nat->netCC() : nullptr;
    services::MainRole* role = h.session->mainRole();
    // Kinds 0 to 5 (any other byte modulo 6), 6: a tap on an actor in view, 7: the game scene
    // entered afresh, 8: queries of the actors in view of a kind.
    const uint8_t kind = in.byte();
    switch (kind >= 6 && kind <= 8 ? kind : kind % 6) {
        case 0: {  // frames: count, then length in 1/240 s
            const int frames = 1 + in.byte() % 64;
            const double dt = (1 + in.byte()) / 240.0;
            // The game scene's frame updates the actors; the scene may have become the main one.
            for (int i = 0; i < frames; ++i) engine::director().step(dt);
            break;
        }
        case 1: {  // the own figure walks to a tile: x, y, kind
            const int x = in.int16(), y = in.int16(), kind = in.byte() % 8;
            if (native::PixesMainAvatar* me = ghosts ? ghosts->getMainAvatar() : nullptr) me->startAutoMoveToPos(x, y, kind);
            break;
        }
        case 2: {  // the main role: a walk to a tile of a map (x, y, kind, map id), a fight, or a cast
            if (!role) break;
            const int what = in.byte() % 5;
            if (what == 0) {
                const int x = in.int16(), y = in.int16(), kind = in.byte();
                role->startAutoMoveToMap(in.rest(), x, y, kind);
            } else if (what == 1) {
                role->startAutoFight();
            } else if (what == 2) {
                role->stopMoveAndFight();
            } else if (what == 4) {
                // A cast on an actor by id: next to it, an attack; else a walk to a place in reach.
                if (auto* own = dynamic_cast<MainRole*>(role)) own->startAutoCastSkill(static_cast<uint32_t>(in.int32()));
            } else {
                role->checkAutoMove();
                role->handleAttacked(static_cast<uint32_t>(in.int16()) & 0xFFFF);
            }
            break;
        }
        case 3: {  // a touch of the map at a point, the touched actor selected
            if (!ghosts) break;
            const engine::Vec2 point{float(in.int16()), float(in.int16())};
            touch(*ghosts, point, in.byte() % 4);
            break;
        }
        case 6: {  // a tap at the middle of the figure of the actor [index] picks (in their order of meeting), [type]
            if (!ghosts || !cc || !ghosts->mapLayer()) break;
            const std::vector<uint32_t> met = cc->getNearGhost(0, false);
            if (met.empty()) break;
            native::PixesGhost* view = ghosts->getPixesGhostByID(met[in.byte() % met.size()]);
            if (!view) break;
            const engine::Rect r = view->hitRect();
            const engine::Vec2 point = ghosts->mapLayer()->convertToWorldSpace({r.midX(), r.midY()});
            touch(*ghosts, point, in.byte() % 4);
            break;
        }
        case 7:  // the game scene left for a new one, as every return to the game makes it
            h.enterGameScene();
            break;
        case 5: {  // the current map's path tables built (a map of at most 64 x 64 tiles), then a walk on them
            // [mode][x][y][kind]: mode bit 0 builds them afresh here, else a build is started where
            // the map has none (in the background on a larger map) and awaited.
            native::LogicMap* map = cc ? cc->getMap() : nullptr;
            // Every shipped map fits; a build on a larger open ground cost a tenth of a second an
            // input and most of the target's time (the path tests and benchmarks build large ones).
            if (!map || int64_t{map->LogicWidth()} * map->LogicHeight() > 64 * 64) break;
            if (in.byte() & 1) {
                map->buildPathTables();
            } else {
                map->pathFinder();
                map->waitForPathTables();
            }
            const int x = in.int16(), y = in.int16(), kind = in.byte() % 8;
            if (native::PixesMainAvatar* me = ghosts ? ghosts->getMainAvatar() : nullptr) me->startAutoMoveToPos(x, y, kind);
            break;
        }
        case 8: {  // the actors in view of a kind ([kind]: any, or one of the actors' types), [alive]:
                   // the nearest, those around a tile ([x][y][range]) and on it
            if (!cc) break;
            constexpr int kTypes[] = {0, native::GHOST_NPC, native::GHOST_PLAYER, native::GHOST_MONSTER, native::GHOST_ITEM,
                                      native::GHOST_SLAVE, native::GHOST_NEUTRAL, native::GHOST_ROBOT, native::GHOST_DART,
                                      native::GHOST_MINERAL, native::GHOST_MONNPC, native::GHOST_THIS};
            const int type = kTypes[in.byte() % std::size(kTypes)];
            const bool alive = in.byte() & 1;
            cc->getNearestGhost(type, alive);
            const int x = in.int16(), y = in.int16();
            cc->getGhostsAroundPos(x, y, type, in.byte() % 32);
            cc->getGhostAtPos(x, y, type);
            break;
        }
        default: {  // the actors in view: nearest of a type, by name, around a tile
            if (!cc) break;
            const int type = in.byte();
            cc->getNearestGhost(type, type & 1);
            const int x = in.int16(), y = in.int16();
            cc->getGhostsAroundPos(x, y, type >> 1, in.byte() % 32);
            cc->findGhostByName(in.rest());
            break;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Harness& h = harness();
    platform::LogCapture quiet;
    // A fresh network client, panel framework and main role per input, and fresh native state,
    // as every login gets them: state never carries over between inputs. Reloading the client
    // rebuilds the framework after it (it holds the client's bus), so none keeps the retired
    // client; the rest of the session is built once per process.
    for (const char* module : {"NetClient", "MainRole"}) h.session->reload(module);
    // The reconnect back-off outlives a client (it is the process's): an oversize frame of one
    // input must not hold back the next one's connects.
    NetClientCore::reconnectBackoff() = {};
    resetHandlerSettings();
    if (auto* native = h.session->native()) {
        native->initClient();
        // The game scene holds the actors' views, as the world shows them. It is made once (the
        // main screen binds to a scene's entry, which is most of a login's cost); a scene an input
        // entered (the main scene) leaves before the next. An input that went back to the login
        // (a session the server closed) dropped the animations and the main screen: they come
        // back as a return to the game brings them (the loading scene's animations, a game scene
        // entered afresh), else every later input ran without them.
        if (h.loadAnimations() || !h.scene) h.enterGameScene();
        if (h.scene && engine::director().getRunningScene() != h.scene.get()) engine::director().replaceScene(h.scene);
    }

    uint64_t seed = size;
    for (size_t i = 0; i < std::min<size_t>(size, 16); ++i) seed = seed * 131 + data[i];
    // Mostly small pieces (a frame split across reads), now and then a large one.
    const auto piece = [&seed] {
        const uint64_t r = mix(seed);
        return size_t((r & 3) == 0 ? 1 + (r >> 8) % 4096 : 1 + (r >> 8) % 16);
    };
    // The client's sends go out over the wire, which every input starts connected (again after
    // a session the last input ended).
    const bool wired = h.wire->connect();
    if (uint64_t pick = seed; wired && mix(pick) % 4 == 0) {
        // Larger pieces over the wire: each is a write and a poll. A frame over the limit ends the
        // session; the messages and steps below reach a new one.
        h.wire->stream(data, size, [&] { return piece() * 16; });
        h.wire->connect();
    } else {
        native::FrameReader reader;
        const uint8_t* body;
        size_t bodySize;
        for (size_t at = 0; at < size && !reader.failed();) {
            const size_t n = std::min(piece(), size - at);
            reader.feed(data + at, n);
            at += n;
            while (reader.next(body, bodySize)) h.socket->deliver(body, bodySize);
        }
    }

    size_t at = 0;
    std::vector<uint8_t> bytes;
    while (at + 4 <= size) {
        const uint8_t selector = data[at];
        const size_t want = (size_t{data[at + 1]} << 16) | (size_t{data[at + 2]} << 8) | data[at + 3];
        const size_t len = std::min({want, size - at - 4, native::kMaxFrameBody - 2});
        const uint8_t* p = data + at + 4;
        at += 4 + len;
        if (selector == 0xFE) {
            runStep(h, p, len);
            continue;
        }
        if (selector == 0xF9) {
            setHandlerSetting(p, len);
            continue;
        }
        if (selector == 0xFA) {
            for (const auto& body : h.playEntry) h.socket->deliver(body.data(), body.size());
            continue;
        }
        if (selector == 0xFB) {
            services::Native* nat = h.session->native();
            native::CCGhostManager* ghosts = nat ? nat->ghosts() : nullptr;
            if (native::PixesMainAvatar* me = ghosts ? ghosts->getMainAvatar() : nullptr) runAction(*me, p, len);
            continue;
        }
        if (selector == 0xFC) {
            h.wire->step(p, len);
            continue;
        }
        if (selector == 0xFD) {
            StepReader in{p, len};
            if (NetClient* net = h.session->netClient()) fuzznet::sendRequest(*net, in);
            h.socket->answerConnect();
            continue;
        }
        bytes.clear();
        if (selector != 0xFF && !h.ids.empty()) {
            const uint16_t id = h.ids[selector % h.ids.size()];
            bytes.push_back(static_cast<uint8_t>(id >> 8));
            bytes.push_back(static_cast<uint8_t>(id));
        }
        bytes.insert(bytes.end(), p, p + len);
        h.socket->deliver(bytes.data(), bytes.size());
    }
    // Timers the handlers started run as the frame loop would run them, without waiting; what the
    // client sent over the wire goes out.
    engine::director().scheduler().update(60.0);
    h.wire->poll();
    return 0;
}
