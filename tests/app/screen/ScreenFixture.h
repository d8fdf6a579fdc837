#pragma once

// The fixture of the screen tests: the client as it runs (application object, production session
// with its real network client, panel framework, settings store and main role) on a running scene
// under the stepped clock, over a socket layer that answers the client's server-script requests
// through the test server's script areas in-process.
//
//   TEST_F(ScreenTest, ...) {
//       setSetting("AutoDrugHp", 45);
//       push("openPanel", {{"name", "Panel_set"}});      // a server push, handled at once
//       step(0.5);                                        // frames of the stepped clock
//       EXPECT_EQ(text("txt_drug"), "45%");
//       tap("btn_hpadd");                                 // a touch at the control's centre
//       EXPECT_EQ(scriptRequests().back().entry, ...);    // what the screens asked the server
//   }
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/boot/MyApp.h"
#include "engine/Geometry.h"
#include "engine/Scene.h"
#include "engine/ui/Widget.h"
#include "native/net/SocketManager.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Json.h"
#include "testserver/GameServer.h"
#include "testserver/GameState.h"
#include "testserver/script/ScriptRouter.h"

class LayerManager;
class NetClient;
class UserConfig;

namespace screentest {

// The socket layer under the screens. Every request is recorded; a server-script request goes
// through the script areas of the test server, whose replies, like every message given to
// deliver(), reach the client at the next poll the way the real socket layer hands them over (the
// native tap first, then native event 4).
class ScreenSocket final : public native::SocketManager {
public:
    ScreenSocket();
    native::ByteArray& getSendByteArray() override;
    void sendPacket() override;
    void startSocketAsync(const std::string& host, int port, ConnectCallback callback) override;
    void stopSocket() override { connected_ = false; }
    void poll() override;
    bool isConnected() const override { return connected_; }

    void deliver(std::vector<uint8_t> message) { inbox_.push_back(std::move(message)); }

    testserver::script::Router router;
    std::vector<std::vector<uint8_t>> sent;

private:
    native::ByteArray buffer_;
    std::deque<std::vector<uint8_t>> inbox_;
    std::vector<ConnectCallback> connecting_;
    bool connected_ = false;
};

// One server-script request the client sent.
struct ScriptRequest {
    std::string entry;
    platform::Json data;  // the payload decoded; null when it is not a JSON text
    std::string payload;
};

class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // --- the session ---
    MyApp& app() { return *app_; }
    // Ends the application and its session before the test's end (the fake socket stays).
    void endApp() { app_.reset(); }
    NetClient& net();
    LayerManager& panels();
    UserConfig& settings();

    // --- time: frames of at most 1/60 s of the stepped clock; each polls the socket ---
    void step(double seconds);
    // One frame of no time: what was delivered is handled, timers due now run.
    void frame();

    // --- the server side ---
    // The server-script requests sent so far, in order.
    std::vector<ScriptRequest> scriptRequests() const;
    // The decoded data of the requests to one entry, in order.
    std::vector<platform::Json> scriptsTo(std::string_view entry) const;
    void clearScriptRequests() { socket_->router.clearRequests(); }
    // The script answers; a test adds the ones its screen needs.
    testserver::script::Router& scripts() { return socket_->router; }
    // A server-script push (cNotifyPushLuaTable), handled at once.
    void push(std::string_view type, const platform::Json& data);
    // Any server message, handled at once.
    void deliver(const testserver::Writer& message);
    // Every request the client sent, whole (id first).
    const std::vector<std::vector<uint8_t>>& sentMessages() const { return socket_->sent; }
    // The first `fields` int fields of every request of this id, in order.
    std::vector<std::vector<int32_t>> sentInts(uint16_t id, size_t fields) const;

    // --- the own role, bag and settings, through the server's messages ---
    // The 40 attributes of the attribute notice, in wire order (missing ones 0).
    void setAttributes(const std::vector<int32_t>& attrs40);
    void setLevel(int level, int zsLevel = 0);
    void setMoney(double gold, double goldBind, int vcoin, int vcoinBind);
    // An item definition, then the bag cell (position, type, count).
    void defineItem(int typeId, const std::string& name, int stackMax = 1);
    void setBagCell(int pos, int typeId, int number = 1);
    // A definition with every field the test gives (sub type, icon, colour, ...).
    void defineItem(const testserver::state::Def& def);
    void setSetting(std::string_view key, const platform::Json& value);

    // --- controls: searched by name through the running scene, breadth first: the shallowest match
    // wins, and at one depth the later child (a panel opened later, drawn above) ---
    engine::ui::Widget* find(std::string_view name) const;
    // Searched only in that panel's tree.
    engine::ui::Widget* find(std::string_view panel, std::string_view name) const;
    // A touch at the control's centre: began and ended there (a test failure when it is missing).
    void tap(std::string_view name);
    void tap(engine::ui::Widget* control);
    // After the tap guards (0.4 s), scrolls every list above the control so that its row is in
    // view, taps it and steps 0.1 s.
    void tapInView(engine::ui::Widget* control);
    // The centre of a control in world space (a test failure and (0, 0) when it is missing).
    engine::Vec2 centre(std::string_view name) const;
    engine::Vec2 centre(const engine::ui::Widget* control) const;
    // One touch in its phases at world points, each handled at once (a frame of no time after it);
    // moveTo and release act on the touch of the last press.
    void press(engine::Vec2 at);
    void moveTo(engine::Vec2 at);
    void release(engine::Vec2 at);
    // A drag: press at `from`, `moves` moves on the straight line to `to`, release there.
    void drag(engine::Vec2 from, engine::Vec2 to, int moves = 4);
    // The text of a label, text field, rich text (its markup) or button title ("<none>" without
    // such a control).
    std::string text(std::string_view name) const;
    // The colour it is drawn in: a label's text colour tinted by its displayed node colour, the
    // displayed colour of anything else (black without such a control).
    engine::Color3B colour(std::string_view name) const;
    // Shown: the control and every node above it visible, and the control on the running scene.
    bool shown(std::string_view name) const;
    // Bright: not greyed out (setBright); highlighted: the pressed look (a selected tab).
    bool bright(std::string_view name) const;
    bool highlighted(std::string_view name) const;

    // --- rows and their controls ---
    // The shown rows of that panel's list (a Com_listView grid), in order; none without the list.
    std::vector<engine::ui::Widget*> shownRows(std::string_view panel, std::string_view list) const;
    // A control inside a row or box, by name (null for a null root).
    static engine::ui::Widget* in(engine::ui::Widget* root, std::string_view name);
    // A button's title, a label's text inside a root ("<none>" without such a control).
    static std::string title(engine::ui::Widget* w);
    static std::string label(engine::ui::Widget* root, std::string_view name);
    // Marks a screen puts on a control: a glow, a red dot, the highlighted (selected) look.
    static bool glows(engine::ui::Widget* w);
    static bool dotted(engine::ui::Widget* w);
    static bool lit(engine::ui::Widget* w);

    std::unique_ptr<platform::ScopedManualClock> clock;
    engine::ScenePtr scene;

private:
    ScreenSocket* socket_ = nullptr;
    std::unique_ptr<native::SocketManager> previousSocket_;
    std::filesystem::path dir_;
    std::unique_ptr<platform::FileUtils> files_;
    std::unique_ptr<MyApp> app_;
    double stepped_ = 0;
};

}  // namespace screentest
