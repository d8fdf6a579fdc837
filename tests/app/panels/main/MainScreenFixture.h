#pragma once

// The main-screen layers as the game screen opens them (the screen-test fixture), with the own
// role in view and the guide, joystick-scene and event recorders the layer tests share.
#include <string>
#include <vector>

#include "../../screen/ScreenFixture.h"
#include "app/core/GlobalDef.h"
#include "app/world/MainRole.h"
#include "app/manager/LayerManager.h"
#include "app/net/NetClient.h"
#include "app/panels/main/Layer_minibottom.h"
#include "app/panels/main/Layer_minirocker.h"
#include "app/panels/main/Layer_miniskill.h"
#include "app/panels/main/Layer_rightcenter.h"
#include "app/services/Guides.h"
#include "app/services/MainScreen.h"
#include "app/session/Session.h"
#include "native/NetCC.h"
#include "native/ghost/GhostManager.h"
#include "native/ghost/PixesGhost.h"

namespace mainscreen {

class MainScreenTest : public screentest::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        guideToken = Session::current()->provided().provide<services::Guides>(&guides);
    }
    void TearDown() override {
        guideToken.reset();
        native::CCGhostManager::getInstance().remAllPixesGhost();
        native::NetCC::getInstance().remAllNetGhost();
        G().loadDefaults();
        ScreenTest::TearDown();
    }

    template <class T>
    T& layer(const std::string& key) {
        auto* p = dynamic_cast<T*>(panels().getPanelByName(key));
        if (!p) throw std::runtime_error("layer " + key + " is not open");
        return *p;
    }
    Layer_minibottom& bar() { return layer<Layer_minibottom>("minibottom"); }
    Layer_miniskill& wheel() { return layer<Layer_miniskill>("miniskill"); }
    Layer_rightcenter& rc() { return layer<Layer_rightcenter>("rightcenter"); }
    Layer_minirocker& rocker() { return layer<Layer_minirocker>("minirocker"); }
    MainRole& role() { return *MainRole::current(); }

    // An actor record with its view (the own role is GHOST_THIS).
    native::NetGhost& put(uint32_t id, int type, int x = 5, int y = 5) {
        native::NetGhost& g = native::NetCC::getInstance().putGhost(id, type);
        g.setNetValue(native::net_id, int64_t(id));
        g.setNetValue(native::net_x, int64_t(x));
        g.setNetValue(native::net_y, int64_t(y));
        g.setNetValue(native::net_hp, int64_t(100));
        g.setNetValue(native::net_maxhp, int64_t(100));
        native::CCGhostManager::getInstance().onGhostAdded(g);
        return g;
    }
    native::NetGhost& putMe(int job = 100, int level = 20) {
        native::NetGhost& me = put(7, native::GHOST_THIS);
        me.setNetValue(native::net_job, int64_t(job));
        me.setNetValue(native::net_level, int64_t(level));
        role().refreshSnapshot();
        return me;
    }
    // Records the events of these names on the network client's bus.
    void listen(std::initializer_list<std::string> names) {
        for (const auto& n : names)
            net().addEventListener(n, [this](Event& e) { events.emplace_back(e.name, e.data); });
    }
    int count(const std::string& name) const {
        int n = 0;
        for (const auto& [k, d] : events) n += k == name;
        return n;
    }
    // Skills the client cast, in order (EVENT_SKILL_COOLDOWN of each cast request).
    std::vector<int> casts() const {
        std::vector<int> out;
        for (const auto& [k, d] : events)
            if (k == "EVENT_SKILL_COOLDOWN") out.push_back(d.value("type", 0));
        return out;
    }
    // A push of slot values to the wheel.
    void slots(const platform::Json& ids) { push("miniskill", {{"actionid", "resSkillInfo"}, {"mSkillIds", ids}}); }

    // The session's guides while a test runs: `guide` says whether one runs.
    struct Guides : services::Guides {
        bool& running;
        explicit Guides(bool& r) : running(r) {}
        void addGuide(const std::string&, const platform::Json&) override {}
        void removeGuide(const std::string&) override {}
        bool isGuiding(const std::string& name) override { return running && name.empty(); }
        std::optional<std::string> getCurPanel() override { return std::nullopt; }
        void stopCurGuide() override {}
    };
    bool guide = false;
    Guides guides{guide};
    services::Provided::Token guideToken;
    std::vector<std::pair<std::string, platform::Json>> events;
};

}  // namespace mainscreen
