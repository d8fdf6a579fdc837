#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GrowthFixture.h"
#include "app/screen/EffectRecorder.h"
#include "app/net/EventBus.h"
#include "app/net/NetClient.h"
#include "app/net/Notify.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widget.h"
#include "testserver/script/lines.h"

// The growth lines' screen tests: the function gate opened for the screens, effects recorded (they
// keep playing until the test ends), notices collected, and the test server's state of the lines.
class LinesScreenTest : public GrowthScreenTest {
protected:
    using EffectRecorder = screentest::EffectRecorder;

    void SetUp() override {
        GrowthScreenTest::SetUp();
        effects = std::make_shared<EffectRecorder>();
        services::setKitHost(effects);
        alerts = std::make_unique<ListenerGroup>(net());
        alerts->addEventListener(Notify::EVENT_NOTIFY_ALERT, [this](Event& e) {
            // Without the markup around the numbers.
            const std::string msg = e.data.value("params", platform::Json::object()).value("msg", std::string());
            std::string plain;
            for (size_t i = 0; i < msg.size(); ++i) {
                if (msg[i] == '<') i = msg.find('>', i);
                if (i == std::string::npos) break;
                if (msg[i] != '>') plain += msg[i];
            }
            notices.push_back(plain);
        });
    }
    void TearDown() override {
        alerts.reset();
        services::setKitHost(nullptr);
        GrowthScreenTest::TearDown();
    }
    void openGate(std::initializer_list<const char*> keys) {
        platform::Json rows = platform::Json::object();
        for (const char* key : keys) rows[key] = {{"op", 1}, {"lv", 1}, {"init", 1}};
        push("FunManager", {{"cmd", "openData"}, {"data", rows}});
    }
    void open(const std::string& name, platform::Json data = nullptr) {
        clearScriptRequests();
        if (data.is_null())
            panels().open(name);
        else
            panels().open(name, PanelEvent(data));
        step(0.5);
    }
    testserver::script::LinesLedger& ledger() { return testserver::script::linesLedger(scripts(), 0); }
    // The data sent to an entry whose action (`cmd`, else `actionid`) is `action`.
    std::vector<platform::Json> sent(const std::string& entry, const std::string& action) const {
        std::vector<platform::Json> out;
        for (const platform::Json& j : scriptsTo(entry))
            if (j.value("cmd", j.value("actionid", std::string())) == action) out.push_back(j);
        return out;
    }
    // The effect ids played on a node so far, in order.
    std::vector<std::string> playedOn(const engine::Node* node) const {
        std::vector<std::string> out;
        for (const auto& p : effects->plays) {
            auto n = p.sprite.lock();
            if (n && node && (n.get() == node || n->getParent() == node)) out.push_back(p.id);
        }
        return out;
    }
    static engine::ui::Widget* child(engine::ui::Widget* row, const char* name) {
        return row ? engine::ui::Widget::seekWidgetByName(row, name) : nullptr;
    }
    static std::string textOf(engine::ui::Widget* w) {
        auto* t = dynamic_cast<engine::ui::Text*>(w);
        return t ? t->getString() : "<none>";
    }

    std::shared_ptr<EffectRecorder> effects;
    std::vector<std::string> notices;
    std::unique_ptr<ListenerGroup> alerts;
};
