#pragma once

#include "app/manager/FrameworkFixture.h"
#include "app/manager/PromptManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/RichText.h"
#include "engine/ui/TextField.h"

// The framework with the shipped registry and a prompt manager whose requests and notices are
// recorded.
class DialogTest : public fwtest::FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        scene->addChild(lm->init(PanelRegistry::load()), 10);
        PromptManager::Hooks h;
        h.pushLuaTable = [this](const std::string& e, const std::string& j) { sent.push_back(e + " " + j); };
        h.notice = [this](const std::string& t) { notices.push_back(t); };
        h.bagCount = [this](int type) { return type == 777 ? bag : 0; };
        h.itemName = [](int type) -> std::optional<std::pair<std::string, int>> {
            if (type != 777) return std::nullopt;
            return std::make_pair(std::string("金创药"), 0x00ff00);
        };
        pm = std::make_unique<PromptManager>(bus.get(), lm.get(), h);
    }
    void TearDown() override {
        pm.reset();
        FrameworkTest::TearDown();
    }
    engine::Node* widget(const std::string& panel) { return lm->getWidgetByName(panel); }
    engine::ui::Widget* child(const std::string& panel, const std::string& name) {
        auto* w = dynamic_cast<engine::ui::Widget*>(widget(panel));
        return w ? engine::ui::Widget::seekWidgetByName(w, name) : nullptr;
    }
    void click(const std::string& panel, const std::string& name) {
        auto* b = child(panel, name);
        ASSERT_NE(b, nullptr) << name;
        b->doClickEventListener();
    }
    // A finger on the middle of a control, and its lift.
    void press(engine::Node* n) {
        auto s = n->getContentSize();
        engine::director().eventDispatcher().touchBegan(1, n->convertToWorldSpace({s.width / 2, s.height / 2}));
    }
    void release(engine::Node* n) {
        auto s = n->getContentSize();
        engine::director().eventDispatcher().touchEnded(1, n->convertToWorldSpace({s.width / 2, s.height / 2}));
    }
    std::string field(const std::string& panel) {
        auto* f = dynamic_cast<engine::ui::TextField*>(child(panel, "txt_input"));
        return f ? f->getString() : "<none>";
    }
    std::string boxText() {
        auto* w = dynamic_cast<engine::ui::Widget*>(widget("Panel_prompt"));
        auto* r = w ? engine::ui::Widget::seekWidgetByName(w, "rich_msg") : nullptr;
        auto* rich = dynamic_cast<engine::ui::RichText*>(r);
        return rich ? rich->getString() : "<none>";
    }

    std::unique_ptr<PromptManager> pm;
    std::vector<std::string> sent;
    std::vector<std::string> notices;
    int bag = 0;
};
