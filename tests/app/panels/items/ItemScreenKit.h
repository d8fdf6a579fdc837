#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/manager/LayerManager.h"
#include "app/net/EventBus.h"
#include "app/net/NetClient.h"
#include "app/net/Notify.h"
#include "app/screen/ScreenFixture.h"
#include "app/ui/ItemSource.h"
#include "engine/ui/TextField.h"
#include "testserver/GameState.h"
#include "app/ui/TestItemSource.h"

// What the item screens' tests share: opening a screen, item definitions, the own role's
// attributes and the lower-middle notices given.
namespace itemtest {

class ItemScreenTest : public screentest::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        alerts_ = std::make_unique<ListenerGroup>(net());
        alerts_->addEventListener(Notify::EVENT_NOTIFY_ALERT, [this](Event& e) {
            const platform::Json p = e.data.value("params", platform::Json::object());
            if (p.value("lv", 0) == 1) notices.push_back(p.value("msg", std::string()));
        });
    }
    void TearDown() override {
        alerts_.reset();
        setItemSource(nullptr);
        ScreenTest::TearDown();
    }

    // Opens a screen (with its opening data) and lets it settle.
    void open(const std::string& name, platform::Json data = nullptr) {
        if (data.is_null())
            panels().open(name);
        else
            panels().open(name, PanelEvent(data));
        step(0.5);
    }
    // An item definition from the server (its icon the type id unless given).
    void define(testserver::state::Def d) {
        if (d.icon == 0) d.icon = d.type;
        deliver(testserver::state::itemDesp(d));
    }
    // The own role's attributes as the main role reports them (any other 0).
    void role(std::map<int, int64_t> attrs) {
        testkit::useAttrs([attrs = std::move(attrs)](int id) -> int64_t {
            auto it = attrs.find(id);
            return it == attrs.end() ? 0 : it->second;
        });
    }

    // Types a count into the open number dialog and confirms it.
    void confirmCount(const std::string& count) {
        auto* f = dynamic_cast<engine::ui::TextField*>(find("Panel_prompt_input", "txt_input"));
        ASSERT_NE(f, nullptr);
        f->setString(count);
        tap(find("Panel_prompt_input", "btn_ok"));
        step(0.1);
    }
    // The notices as read: without the markup the notice lists add around numbers.
    std::vector<std::string> plainNotices() const {
        std::vector<std::string> out;
        for (const std::string& n : notices) {
            std::string t;
            bool tag = false;
            for (char c : n) {
                if (c == '<') tag = true;
                if (!tag) t += c;
                if (c == '>') tag = false;
            }
            out.push_back(t);
        }
        return out;
    }

    std::vector<std::string> notices;  // the level-1 notices given, in order

private:
    std::unique_ptr<ListenerGroup> alerts_;
};

}  // namespace itemtest
