/*
 * Runs the whole client in one process for a test: it swaps in a socket layer that records what is
 * sent and answers script requests from a local router, then builds the real application object on
 * top of it. Requests go from sendPacket through the router into an inbox, and poll hands that
 * inbox to the client, so a reply is seen at a later poll. The helpers that play the server queue
 * a message and run one frame, and the touch helpers dispatch an event and do the same. The
 * remaining helpers read results back from the recorded requests or from the node tree.
 */
#include "ScreenFixture.h"

#include <unistd.h>

#include <vector>

#include "../SteppedFrames.h"

#include "app/manager/RedNodeManager.h"
#include "app/manager/TipsManager.h"
#include "app/ui/Com_listView.h"
#include "app/ui/MyUtil.h"
#include "app/boot/MyApp.h"
#include "app/session/Session.h"
#include "app/session/UserConfig.h"
#include "app/core/config.h"
#include "app/manager/LayerManager.h"
#include "app/net/NetClient.h"
#include "app/net/NetProtocol.h"
#include "engine/Director.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextField.h"
#include "native/net/EventRegistry.h"
#include "platform/KeyValueStore.h"
#include "testserver/GameState.h"

namespace screentest {

using engine::ui::Widget;

// --- socket ---

ScreenSocket::ScreenSocket() { testserver::script::addScriptAreas(router); }

// One buffer serves all outgoing messages, and it is emptied here, so a message must be written
// and sent before the next one is started.
native::ByteArray& ScreenSocket::getSendByteArray() {
    buffer_.clear();
    return buffer_;
}

// The bytes are recorded before the id is looked at, so `sent` holds every kind of request while
// the router sees script requests only. `m` works on its own copy, which lets buffer_ be cleared
// before a script area runs.
void ScreenSocket::sendPacket() {
    sent.push_back(buffer_.bytes());
    native::ByteArray m(buffer_.bytes());
    buffer_.clear();
    if (m.readUShort() != NetProtocol::cReqPushLuaTable) return;
    std::string entry = m.readString();
    std::string payload = m.readString();
    // A request cut short stays in `sent` but never reaches the router.
    if (m.bad()) return;
    auto request = testserver::script::Request::of(0, std::move(entry), std::move(payload));
    // The reply is queued, not raised, so the client is not re-entered while it is still sending.
    // The lambda holds `this` and must not be called once the socket is gone.
    request.reply = [this](const testserver::Writer& w) { deliver(w.bytes()); };
    router.route(std::move(request));
}

// Host and port are ignored. The callback waits for the next poll, and isConnected() does not
// change before then.
void ScreenSocket::startSocketAsync(const std::string&, int, ConnectCallback callback) {
    connecting_.push_back(std::move(callback));
}

void ScreenSocket::poll() {
    // The list is emptied before the loop, so a callback that starts another connection adds to a
    // fresh list and is answered at the next poll. The flag is set first, so the callback already
    // sees a connected socket.
    for (auto& cb : std::exchange(connecting_, {})) {
        connected_ = true;
        if (cb) cb(true);
    }
    // Messages delivered while these are handled wait for the next poll, as on the wire.
    std::deque<std::vector<uint8_t>> now;
    now.swap(inbox_);
    for (auto& bytes : now) {
        native::ByteArray m(std::move(bytes));
        if (tap_) tap_(m);
        // The event carries a pointer to the local `m`, valid only while the handlers run.
        native::EventRegistry::instance().raise(native::NativeEvent::ON_MESSAGE, {int64_t{0}, &m});
    }
}

// --- fixture ---

void ScreenTest::SetUp() {
    // step() passes the same 1000000 start value; change both together.
    clock = std::make_unique<platform::ScopedManualClock>(1000000);
    engine::director().reset();
    // Removed before the application is built, so a value left by an earlier run does not reach
    // this test.
    platform::userDefault().remove(std::string(UserConfig::kDeviceKey));
    auto socket = std::make_unique<ScreenSocket>();
    // The raw pointer is taken before ownership moves to the socket manager; the fixture uses it
    // until TearDown.
    socket_ = socket.get();
    previousSocket_ = native::SocketManager::setInstance(std::move(socket));
    // The process id keeps test processes running side by side out of each other's files.
    dir_ = std::filesystem::temp_directory_path() / ("screen_" + std::to_string(::getpid()));
    files_ = std::make_unique<platform::FileUtils>();
    files_->setWritablePath(dir_.string() + "/");
    MyApp::Options o;
    // The application gets a bare pointer, so files_ has to outlive app_.
    o.files = files_.get();
    app_ = std::make_unique<MyApp>(std::move(o));
    app_->session().requireAll();
    scene = engine::Scene::create();
    engine::director().runWithScene(scene);
    ASSERT_NE(LayerManager::current(), nullptr) << "the session has a panel framework";
    if (engine::NodePtr root = LayerManager::current()->init()) scene->addChild(root, 10);
    // The game scene starts the item tips host right after the panel manager.
    if (TipsManager* tips = TipsManager::current()) tips->init();
    frame();
}

void ScreenTest::TearDown() {
    // The application goes first, while the socket, files and clock it was built on still exist.
    app_.reset();
    engine::director().reset();
    // This drops the fake socket, which leaves socket_ dangling until it is nulled on the next
    // line.
    native::SocketManager::setInstance(std::move(previousSocket_));
    socket_ = nullptr;
    platform::userDefault().remove(std::string(UserConfig::kDeviceKey));
    config::load();
    clock.reset();
    std::error_code ec;
    // The error_code form reports a failure through `ec`, so a cleanup problem does not throw out
    // of the teardown.
    std::filesystem::remove_all(dir_, ec);
}

// Throws because a function returning a reference cannot use ASSERT. Not to be called after
// endApp(), when app_ is null.
NetClient& ScreenTest::net() {
    NetClient* n = app_->session().netClient();
    if (!n) throw std::runtime_error("the session has no network client");
    return *n;
}

LayerManager& ScreenTest::panels() {
    LayerManager* lm = LayerManager::current();
    if (!lm) throw std::runtime_error("the session has no panel framework");
    return *lm;
}

UserConfig& ScreenTest::settings() {
    UserConfig* c = UserConfig::current();
    if (!c) throw std::runtime_error("the session has no settings store");
    return *c;
}

void ScreenTest::step(double seconds) { testframes::step(*clock, 1000000, stepped_, seconds); }

void ScreenTest::frame() { engine::director().step(0); }

std::vector<ScriptRequest> ScreenTest::scriptRequests() const {
    std::vector<ScriptRequest> out;
    for (const auto& r : socket_->router.requests()) out.push_back({r.entry, r.data, r.payload});
    return out;
}

std::vector<platform::Json> ScreenTest::scriptsTo(std::string_view entry) const {
    std::vector<platform::Json> out;
    for (const auto& r : socket_->router.requests())
        if (r.entry == entry) out.push_back(r.data);
    return out;
}

std::vector<std::vector<int32_t>> ScreenTest::sentInts(uint16_t id, size_t fields) const {
    std::vector<std::vector<int32_t>> out;
    for (const auto& m : sentMessages()) {
        native::ByteArray b(m);
        // Reading the id also moves past it, so the ints start right behind it: an id followed by
        // 3 and 9001, asked for 2 fields, gives {3, 9001}.
        if (b.readUShort() != id) continue;
        std::vector<int32_t> v;
        for (size_t i = 0; i < fields; ++i) v.push_back(b.readInt());
        out.push_back(v);
    }
    return out;
}

void ScreenTest::push(std::string_view type, const platform::Json& data) {
    deliver(testserver::Writer(NetProtocol::cNotifyPushLuaTable).z(type).z(data.dump()));
}

// The frame's poll hands the message over. If handling it makes the client send a script request,
// the answer waits for another poll.
void ScreenTest::deliver(const testserver::Writer& message) {
    socket_->deliver(message.bytes());
    frame();
}

void ScreenTest::setAttributes(const std::vector<int32_t>& attrs40) {
    deliver(testserver::state::attributeChange(attrs40));
}

void ScreenTest::setLevel(int level, int zsLevel) { deliver(testserver::state::levelChange(level, zsLevel)); }

void ScreenTest::setMoney(double gold, double goldBind, int vcoin, int vcoinBind) {
    deliver(testserver::state::moneyChange(gold, goldBind, vcoin, vcoinBind, 0, 0, 0, 0));
}

void ScreenTest::defineItem(int typeId, const std::string& name, int stackMax) {
    testserver::state::Def d;
    d.name = name;
    d.type = typeId;
    d.stackMax = stackMax;
    // The type id doubles as the icon id; fields not set here keep the defaults of Def.
    d.icon = typeId;
    deliver(testserver::state::itemDesp(d));
}

void ScreenTest::setBagCell(int pos, int typeId, int number) {
    testserver::state::Item it;
    it.pos = pos;
    it.type = typeId;
    it.number = number;
    deliver(testserver::state::itemChange(it));
}

void ScreenTest::defineItem(const testserver::state::Def& def) { deliver(testserver::state::itemDesp(def)); }

// Written straight to the settings store: no message is queued and no frame runs.
void ScreenTest::setSetting(std::string_view key, const platform::Json& value) { settings().setConf(key, value); }

namespace {

// Breadth first, the later children of a node first: a shallower control wins, and at one depth
// the one added later (a panel opened later, drawn above).
Widget* seek(engine::Node* root, std::string_view name) {
    std::deque<engine::Node*> queue{root};
    while (!queue.empty()) {
        engine::Node* n = queue.front();
        queue.pop_front();
        // A null root is queued unchecked and dropped here, so the search simply ends with null.
        if (!n) continue;
        if (auto* w = dynamic_cast<Widget*>(n); w && w->getName() == name) return w;
        const auto& children = n->getChildren();
        // With children A and then B of the same name, B is queued first and returned.
        for (auto it = children.rbegin(); it != children.rend(); ++it) queue.push_back(it->get());
    }
    return nullptr;
}

}  // namespace

Widget* ScreenTest::find(std::string_view panel, std::string_view name) const {
    LayerManager* lm = LayerManager::current();
    engine::Node* root = lm ? lm->getWidgetByName(std::string(panel)) : nullptr;
    return root ? seek(root, name) : nullptr;
}

Widget* ScreenTest::find(std::string_view name) const {
    return seek(scene.get(), name);
}

// The touch is dispatched by position, not handed to the control, and no frame runs between its
// two phases.
void ScreenTest::tap(Widget* w) {
    ASSERT_NE(w, nullptr) << "no control to tap";
    const engine::Size sz = w->getContentSize();
    const engine::Vec2 c = w->convertToWorldSpace({sz.width / 2, sz.height / 2});
    engine::director().eventDispatcher().touchBegan(0, c);
    engine::director().eventDispatcher().touchEnded(0, c);
    frame();
}

void ScreenTest::tapInView(Widget* w) {
    step(0.4);
    std::vector<engine::Node*> chain;
    // `chain` holds the nodes already climbed, so at each list the item found in it is the row
    // containing the control. For a button in row 7, the list jumps to item 7. Inner lists are
    // moved before outer ones.
    for (engine::Node* n = w; n; n = n->getParent()) {
        if (auto* lv = dynamic_cast<engine::ui::ListView*>(n))
            for (size_t i = 0; i < lv->getItems().size(); ++i)
                for (engine::Node* c : chain)
                    if (lv->getItems()[i].get() == c) lv->jumpToItem(i, {0.5f, 0.5f}, {0.5f, 0.5f});
        chain.push_back(n);
    }
    tap(w);
    step(0.1);
}

engine::Vec2 ScreenTest::centre(const Widget* w) const {
    // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a value;
    // hence the separate null check.
    EXPECT_NE(w, nullptr) << "no control to find the centre of";
    if (!w) return {};
    const engine::Size sz = w->getContentSize();
    return w->convertToWorldSpace({sz.width / 2, sz.height / 2});
}

engine::Vec2 ScreenTest::centre(std::string_view name) const {
    Widget* w = find(name);
    EXPECT_NE(w, nullptr) << "no control named " << name;
    return centre(w);
}

void ScreenTest::press(engine::Vec2 at) {
    // All touch helpers use touch id 0, so a tap must not be mixed into a press that is still
    // held.
    engine::director().eventDispatcher().touchBegan(0, at);
    frame();
}

void ScreenTest::moveTo(engine::Vec2 at) {
    engine::director().eventDispatcher().touchMoved(0, at);
    frame();
}

void ScreenTest::release(engine::Vec2 at) {
    engine::director().eventDispatcher().touchEnded(0, at);
    frame();
}

void ScreenTest::drag(engine::Vec2 from, engine::Vec2 to, int moves) {
    press(from);
    // From x 0 to 100 with 4 moves, the touch passes 25, 50, 75 and 100. With 0 moves the loop is
    // skipped and the touch is released at `to` directly.
    for (int k = 1; k <= moves; ++k) {
        const float f = float(k) / float(moves);
        moveTo({from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f});
    }
    release(to);
}

void ScreenTest::tap(std::string_view name) {
    Widget* w = find(name);
    ASSERT_NE(w, nullptr) << "no control named " << name;
    tap(w);
}

std::string ScreenTest::text(std::string_view name) const {
    Widget* w = find(name);
    if (auto* t = dynamic_cast<engine::ui::Text*>(w)) return t->getString();
    if (auto* f = dynamic_cast<engine::ui::TextField*>(w)) return f->getString();
    if (auto* b = dynamic_cast<engine::ui::Button*>(w)) return b->getTitleText();
    if (auto* r = dynamic_cast<engine::ui::RichText*>(w)) return r->getString();
    // A missing control casts to null each time and ends here, so it can be told from a control
    // with empty text.
    return "<none>";
}

engine::Color3B ScreenTest::colour(std::string_view name) const {
    Widget* w = find(name);
    if (!w) return {0, 0, 0};
    const engine::Color3B tint = w->getDisplayedColor();
    auto* t = dynamic_cast<engine::ui::Text*>(w);
    if (!t) return tint;
    const engine::Color3B c = t->getTextColor();
    // Scales one channel by the other: 200 under a tint of 128 gives 25600 / 255 = 100, and a tint
    // of 255 changes nothing. The product is computed as int, so it does not wrap at 8 bits.
    auto mix = [](uint8_t a, uint8_t b) { return uint8_t(a * b / 255); };
    return {mix(c.r, tint.r), mix(c.g, tint.g), mix(c.b, tint.b)};
}

bool ScreenTest::shown(std::string_view name) const {
    const engine::Node* n = find(name);
    if (!n || !n->isRunning()) return false;
    for (; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

bool ScreenTest::bright(std::string_view name) const {
    Widget* w = find(name);
    return w && w->isBright();
}

bool ScreenTest::highlighted(std::string_view name) const {
    Widget* w = find(name);
    return w && w->getBrightStyle() == Widget::BrightStyle::HIGHLIGHT;
}

std::vector<Widget*> ScreenTest::shownRows(std::string_view panel, std::string_view list) const {
    std::vector<Widget*> out;
    auto grid = Com_listView::getWidget(find(panel, list));
    if (!grid) return out;
    for (Widget* c : grid->getItems())
        if (c && c->isVisible()) out.push_back(c);
    return out;
}

Widget* ScreenTest::in(Widget* root, std::string_view name) {
    return root ? Widget::seekWidgetByName(root, name) : nullptr;
}

std::string ScreenTest::title(Widget* w) {
    auto* b = dynamic_cast<engine::ui::Button*>(w);
    return b ? b->getTitleText() : "<none>";
}

std::string ScreenTest::label(Widget* root, std::string_view name) {
    auto* t = dynamic_cast<engine::ui::Text*>(in(root, name));
    return t ? t->getString() : "<none>";
}

// When hasBinEffect gives no answer, that counts as no glow.
bool ScreenTest::glows(Widget* w) { return w && MyUtil::hasBinEffect(w).value_or(false); }
// Tests only that the dot child exists; a hidden one counts too.
bool ScreenTest::dotted(Widget* w) { return w && w->getChildByName(RedNodeManager::kDotName); }
bool ScreenTest::lit(Widget* w) { return w && w->getBrightStyle() == Widget::BrightStyle::HIGHLIGHT; }

}  // namespace screentest
