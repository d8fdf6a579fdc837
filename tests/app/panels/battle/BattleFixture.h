#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/net/EventBus.h"
#include "app/net/NetClient.h"
#include "app/net/Notify.h"
#include "app/screen/PlainText.h"
#include "app/screen/ScreenFixture.h"
#include "app/manager/LayerManager.h"
#include "app/ui/Com_listView.h"
#include "app/ui/ItemSource.h"
#include "app/core/Const.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "testserver/script/battle.h"
#include "app/ui/TestItemSource.h"

// The boss and dungeon screens' tests: the screen-test fixture with the function gate open, the
// notices of level 1 and the requests of one server-script entry.
class BattleScreenTest : public screentest::ScreenTest {
protected:
    // The base set-up comes first, because the listener group is built on net() and the rows go
    // out through push.
    void SetUp() override {
        ScreenTest::SetUp();
        alerts = std::make_unique<ListenerGroup>(net());
        alerts->addEventListener(Notify::EVENT_NOTIFY_ALERT, [this](Event& e) {
            const platform::Json p = e.data.value("params", platform::Json::object());
            // A notice without "lv" counts as level 0 and is dropped too.
            if (p.value("lv", 0) != 1) return;
            // Markup is stripped, so tests compare the plain wording.
            notices.push_back(screentest::withoutMarkup(p.value("msg", std::string())));
        });
        platform::Json rows = platform::Json::object();
        for (const char* key : {"Panel_boss", "Panel_fuben"}) rows[key] = {{"op", 1}, {"lv", 1}, {"init", 1}};
        push("FunManager", {{"cmd", "openData"}, {"data", rows}});
    }
    // The listeners are released before the base fixture is torn down, since they were registered
    // on its net().
    void TearDown() override {
        setItemSource(nullptr);
        alerts.reset();
        ScreenTest::TearDown();
    }
    // The own role's number attributes by id (0 for the others).
    void roleAttrs(std::map<int, int64_t> attrs) {
        // The lambda holds its own copy of the map, so it stays valid after this call returns.
        testkit::useAttrs([attrs](int id) -> int64_t {
            const auto it = attrs.find(id);
            return it == attrs.end() ? 0 : it->second;
        });
    }
    testserver::script::BattleLedger& ledger() { return testserver::script::battleLedger(scripts(), 0); }
    // The payloads sent to an entry, in order.
    std::vector<std::string> sentTo(std::string_view entry) const {
        std::vector<std::string> out;
        for (const auto& r : scriptRequests())
            if (r.entry == entry) out.push_back(r.payload);
        return out;
    }
    std::string labelOf(std::string_view panel, std::string_view name) const {
        auto* t = dynamic_cast<engine::ui::Text*>(find(panel, name));
        return t ? t->getString() : "<none>";
    }
    std::string titleOf(engine::ui::Widget* w) const {
        auto* b = dynamic_cast<engine::ui::Button*>(w);
        return b ? b->getTitleText() : "<none>";
    }
    // The cells of a list's grid.
    std::vector<engine::ui::Widget*> cells(std::string_view panel, std::string_view list) const {
        auto g = Com_listView::getWidget(find(panel, list));
        return g ? g->getItems() : std::vector<engine::ui::Widget*>{};
    }
    // A control inside a box of a panel.
    engine::ui::Widget* inBox(std::string_view panel, std::string_view box, const std::string& name) const {
        // Searches below the box only: several boxes of one panel hold a control named "btn_go".
        return engine::ui::Widget::seekWidgetByName(find(panel, box), name);
    }
    std::string textIn(std::string_view panel, std::string_view box, const std::string& name) const {
        auto* t = dynamic_cast<engine::ui::Text*>(inBox(panel, box, name));
        return t ? t->getString() : "<none>";
    }

    std::unique_ptr<ListenerGroup> alerts;
    // Grows over the whole test; a test that wants the notices of one tap clears it first.
    std::vector<std::string> notices;
};
