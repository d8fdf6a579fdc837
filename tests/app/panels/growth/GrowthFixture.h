#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/core/Const.h"
#include "app/screen/ScreenFixture.h"
#include "app/manager/LayerManager.h"
#include "app/ui/ItemSource.h"
#include "engine/ui/Text.h"
#include "app/ui/TestItemSource.h"

// The growth screens' tests: the screen-test fixture with the own role's job set and the payloads
// sent to one server-script entry.
class GrowthScreenTest : public screentest::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        setJob(100);
    }
    void TearDown() override {
        setItemSource(nullptr);
        ScreenTest::TearDown();
    }
    void setJob(int job) {
        testkit::useAttrs([job](int id) -> int64_t { return id == Const::net_job ? job : 0; });
    }
    // Opens a page of the role sheet the way the player reaches it.
    void openRoleTab(int tab) {
        clearScriptRequests();
        panels().open("Panel_role", PanelEvent(platform::Json{{"tab", tab}}));
        step(0.5);
    }
    // A label's text in one panel's tree ("<none>" without such a label).
    std::string labelOf(std::string_view panel, std::string_view name) const {
        auto* t = dynamic_cast<engine::ui::Text*>(find(panel, name));
        return t ? t->getString() : "<none>";
    }
    // The payloads sent to an entry, as sent; with a command, only the requests of that `cmd`.
    std::vector<std::string> sentTo(const std::string& entry, const std::string& cmd = "") const {
        std::vector<std::string> out;
        for (const auto& r : scriptRequests())
            if (r.entry == entry && (cmd.empty() || (r.data.is_object() && r.data.value("cmd", std::string()) == cmd)))
                out.push_back(r.payload);
        return out;
    }
};
