/*
 * Prepares a client and a test server for the three item screens and gives tests short calls to
 * drive and read them. SetUp resets the server's forge state, installs the effect recorder and the
 * alert listener, then pushes the gate rows. A test sets a role, opens a panel, pushes replies in
 * the server's shape and reads back rows, colours and sent scripts. The role has to be set before
 * the tab or panel that depends on it is opened. TearDown drops the listener before the shared
 * hosts and the base screen go.
 */
#pragma once

// The synthesis, enhancement and gem inlay screens in the running client: the function gate open,
// the server's gem store empty, the lower-middle notices and the effects played recorded.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/core/CString.h"
#include "app/core/Const.h"
#include "app/manager/LayerManager.h"
#include "app/net/NetClient.h"
#include "app/net/Notify.h"
#include "app/panels/items/Panel_hecheng.h"
#include "app/panels/items/Panel_qianghua.h"
#include "app/panels/items/Panel_xiangqian.h"
#include "app/screen/EffectRecorder.h"
#include "app/screen/PlainText.h"
#include "app/screen/ScreenFixture.h"
#include "app/services/KitHost.h"
#include "app/ui/Com_item.h"
#include "app/ui/Com_listView.h"
#include "app/ui/ItemSource.h"
#include "testserver/Purse.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "testserver/GameState.h"
#include "testserver/script/forge.h"
#include "app/ui/TestItemSource.h"

namespace forgetest {

using platform::Json;
using engine::ui::Widget;
inline constexpr const char* kSynthesis = "newgui.PanelHecheng.handlePanelData";
inline constexpr const char* kForge = "newgui.PanelDuanzao.handlePanelData";

using screentest::EffectRecorder;

class ForgeScreens : public screentest::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // The server's gem store stays out of the way unless a test asks for it.
        testserver::script::forgeState(0) = {};
        testserver::purseOf(0).gold = 100000000;  // enhancements are paid in gold
        // These two lines must follow the reset above, which would otherwise overwrite them.
        testserver::script::forgeState(0).seeded = true;
        testserver::script::forgeState(0).gems.clear();
        effects = std::make_shared<EffectRecorder>();
        services::setKitHost(effects);
        role({{Const::net_zslevel, 0}, {Const::net_job, 100}});
        alerts = std::make_unique<ListenerGroup>(net());
        // The lambda holds this and writes to notices, so the listener group must not outlive the
        // fixture.
        alerts->addEventListener(Notify::EVENT_NOTIFY_ALERT, [this](Event& e) {
            const Json p = e.data.value("params", Json::object());
            notices.push_back(screentest::withoutMarkup(p.value("msg", std::string())));
        });
        // The function gate opens the three screens.
        Json rows = Json::object();
        for (const char* key : {"Panel_hecheng", "Panel_qianghua", "Panel_xiangqian"}) rows[key] = {{"op", 1}, {"lv", 1}, {"init", 1}};
        push("FunManager", {{"cmd", "openData"}, {"data", rows}});
    }
    void TearDown() override {
        alerts.reset();
        setItemSource(nullptr);
        services::setKitHost(nullptr);
        ScreenTest::TearDown();
    }
    // Replaces the whole attribute source: an id missing from the map reads as 0, not as its
    // earlier value.
    void role(std::map<int, int64_t> attrs) {
        testkit::useAttrs([attrs](int id) -> int64_t {
            auto it = attrs.find(id);
            return it == attrs.end() ? 0 : it->second;
        });
    }
    void rebirth(int zs) { role({{Const::net_zslevel, zs}, {Const::net_job, 100}}); }
    // A null data opens the panel without an event. The half second afterwards lets the opening
    // and the first replies run before the test looks.
    void open(const std::string& name, Json data = nullptr) {
        if (data.is_null())
            panels().open(name);
        else
            panels().open(name, PanelEvent(data));
        step(0.5);
    }
    // Keeps the order of sending, so index 0 is the oldest match since the last clear.
    std::vector<Json> requests(const char* entry, const std::string& action) const {
        std::vector<Json> out;
        for (const Json& j : scriptsTo(entry))
            if (j.value("actionid", std::string()) == action) out.push_back(j);
        return out;
    }
    // A missing list gives an empty vector, so check the size before indexing.
    std::vector<Widget*> rows(const char* list) {
        auto grid = Com_listView::getWidget(find(list));
        return grid ? grid->getItems() : std::vector<Widget*>{};
    }
    // Scrolls a list to its last rows.
    void bottom(const char* list) {
        if (auto* l = dynamic_cast<engine::ui::ListView*>(find(list))) l->jumpToBottom();
        step(0.05);
    }
    static std::string rowText(Widget* row, const char* name) {
        auto* t = dynamic_cast<engine::ui::Text*>(Widget::seekWidgetByName(row, name));
        return t ? t->getString() : "<none>";
    }
    // The odd colour {1, 2, 3} stands for a missing widget and equals none of the colours the
    // tests expect.
    static engine::Color3B rowColour(Widget* row, const char* name) {
        auto* t = dynamic_cast<engine::ui::Text*>(Widget::seekWidgetByName(row, name));
        return t ? t->getTextColor() : engine::Color3B{1, 2, 3};
    }
    static bool rowShown(Widget* row, const char* name) {
        Widget* w = Widget::seekWidgetByName(row, name);
        return w && w->isVisible();
    }
    // The sub tabs share names such as tab_4 with the main tabs, so the search has to start at the
    // box.
    Widget* subTab(const char* box, int k) {
        return Widget::seekWidgetByName(find("Panel_hecheng", box), "tab_" + std::to_string(k));
    }
    void define(int type, const std::string& name, int colour = 0) {
        deliver(testserver::state::itemDesp({.name = name, .type = type, .stackMax = 99, .icon = 7, .color = colour}));
    }
    template <class P>
    P* screen(const char* name) {
        return dynamic_cast<P*>(panels().getPanelByName(name));
    }
    void pushUpAttr(const Json& params) { push("Panel_qianghua", {{"actionid", "showUpAttr"}, {"params", params}}); }
    // An enhancement reply: levels of the fourteen cells, the current cell and the promotion level.
    static Json upAttr(std::vector<int> levels, int cell, int promotion, Json next = {{"hp", 20}}) {
        return Json::array({{{"hp", 10}}, next, levels, cell, 5, 10009, Json::array({1, 2, 3, 4, 5, 6, 7}), promotion});
    }
    static inline const engine::Color3B green{0, 255, 0}, red{255, 0, 0};

    std::shared_ptr<EffectRecorder> effects;
    std::vector<std::string> notices;
    std::unique_ptr<ListenerGroup> alerts;
};

}  // namespace forgetest
