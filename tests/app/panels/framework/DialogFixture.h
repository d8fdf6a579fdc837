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
        // The bag holds its pieces of 金创药 (777) at position 3.
        ItemDef& d = bagState.defs[777];
        d.mName = "金创药";
        d.mColor = 0x00ff00;
        setBag(0);
        tokens.push_back(session->provided().provide<services::Bag>(&bagState));
        tokens.push_back(session->provided().provide<services::ServerScript>(&script));
        tokens.push_back(session->provided().provide<services::Notices>(&noticeRecorder));
        pm = std::make_unique<PromptManager>(bus.get(), lm.get());
    }
    // The prompt manager was given raw pointers to `bus` and `lm`, so it goes first, while the
    // base fixture still holds them.
    void TearDown() override {
        pm.reset();
        tokens.clear();
        FrameworkTest::TearDown();
    }
    engine::Node* widget(const std::string& panel) { return lm->getWidgetByName(panel); }
    // Null when the panel is not open or its root is not a widget.
    engine::ui::Widget* child(const std::string& panel, const std::string& name) {
        auto* w = dynamic_cast<engine::ui::Widget*>(widget(panel));
        return w ? engine::ui::Widget::seekWidgetByName(w, name) : nullptr;
    }
    // Runs the click listener directly, with no touch involved. A failed assertion here leaves
    // only this helper, so the calling test carries on.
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
    // Uses the same touch id, 1, as `press`, so the two make one gesture.
    void release(engine::Node* n) {
        auto s = n->getContentSize();
        engine::director().eventDispatcher().touchEnded(1, n->convertToWorldSpace({s.width / 2, s.height / 2}));
    }
    // Gives a marker text when the control is missing, so a comparison fails readably where a null
    // pointer would crash.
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

    void setBag(int pieces) { bagState.put(3, 777, pieces); }

    std::unique_ptr<PromptManager> pm;
    fwtest::BagRecorder bagState;
    // The server-script requests as "entry json" lines.
    std::vector<std::string> sent;
    // Holds a reference to `sent`, which has to be declared above it.
    struct LineScript : services::ServerScript {
        std::vector<std::string>& out;
        explicit LineScript(std::vector<std::string>& o) : out(o) {}
        void pushLuaTable(const std::string& entry, const std::string& json) override { out.push_back(entry + " " + json); }
    } script{sent};
    fwtest::NoticeRecorder noticeRecorder;
    std::vector<services::Provided::Token> tokens;
    std::vector<std::string>& notices = noticeRecorder.texts;
};
