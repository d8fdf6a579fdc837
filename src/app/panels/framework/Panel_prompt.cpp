// The message box: OK and cancel, an optional countdown, and the server's actions.
#include <algorithm>
#include <memory>

#include "app/manager/LayerManager.h"
#include "app/panels/framework/DialogKit.h"
#include "app/ui/KitFields.h"
#include "app/ui/WidgetKit.h"
#include "app/util/LifeToken.h"
#include "engine/Director.h"
#include "engine/ui/RichText.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "platform/Checked.h"

// onUpdate fills the box from the request and starts the countdown if there is one. A button or
// the countdown's end then runs the request's actions and closes the box. Closing asks the prompt
// manager for the next queued prompt.
class Panel_prompt : public Panel {
public:
    engine::NodePtr init(const PanelEvent& event) override {
        // The size is chosen only here, so a later update of an open box keeps its layout.
        auto w = LayerManager::LoadWidget(event.data.value("big", false) ? "uilayout/UI_prompt_big.csb"
                                                                         : "uilayout/UI_prompt.csb");
        if (!w) return nullptr;
        // Until onUpdate fills it, both buttons just close the box.
        for (const char* b : {"btn_ok", "btn_cancel"})
            if (auto* btn = dialogkit::button(w.get(), b)) btn->addClickEventListener([this](engine::ui::Widget*) { closeSelf(); });
        return w;
    }

    void onUpdate(const PanelEvent& event) override {
        auto* w = getWidget();
        if (!w) return;
        const platform::Json params = event.data.value("params", platform::Json::object());
        dialogkit::applyButtons(w, params);
        showMessage(event.data.value("msg", std::string()));
        auto* ok = dialogkit::button(w, "btn_ok");
        auto* cancel = dialogkit::button(w, "btn_cancel");
        // Copied into the click handlers, so each runs with the request it was set up for.
        PanelEvent ev = event;
        // An action may end the session and every screen with it, this box too: it closes itself
        // only while it still lives.
        const util::LifeToken::Watch life = life_.watch();
        if (ok)
            ok->addClickEventListener([this, ev, params, life](engine::ui::Widget*) {
                // OK works in a fixed order: open the named panel, send the server action, run the
                // callbacks, then close. okFun gets 0 because this box has no number to give.
                if (params.value("cmd", std::string()) == "open" && params.contains("pName") && params["pName"].is_string())
                    manager()->open(params["pName"].get<std::string>(), PanelEvent{});
                if (params.contains("actionData")) dialogkit::sendAction(params["actionData"]);
                if (ev.okFun) ev.okFun(0);
                if (ev.onOk) ev.onOk();
                if (!life.expired()) closeSelf();
            });
        if (cancel)
            cancel->addClickEventListener([this, ev, params, life](engine::ui::Widget*) {
                if (params.contains("cancelData")) dialogkit::sendAction(params["cancelData"]);
                // Passes no value, since there is no field to read.
                if (ev.cancelFun) ev.cancelFun(std::nullopt);
                if (ev.onCancel) ev.onCancel();
                if (!life.expired()) closeSelf();
            });
        startCountDown(params);
    }

    void onClose() override {
        // The next queued prompt, through the framework's call event.
        if (auto* m = manager()) m->bus().dispatchEvent("EVENT_CALL_PANEL_FUNC", {{"func", "PromptManager.checkNextPrompt"}});
    }

private:
    void closeSelf() {
        if (auto* m = manager()) m->close(panelName());
    }

    void showMessage(const std::string& msg) {
        auto* scroll = kit::find<engine::ui::ScrollView>(getWidget(), "scroll_txt");
        if (!scroll) return;
        const auto view = scroll->getContentSize();
        // The text node is made once and reused by later updates; the scroll view owns it and
        // rich_ only refers to it.
        if (!rich_) {
            auto rich = engine::ui::RichText::create();
            rich->setName("rich_msg");
            rich->setFontSize(19);
            rich->setFontColor({0xFA, 0xE9, 0xC4});
            // Anchored at its top left corner, so its position marks the top of the text and
            // longer messages grow downwards.
            rich->setAnchorPoint({0, 1});
            scroll->addChild(rich);
            rich_ = rich;
        }
        auto rich = rich_.lock();
        // Width and text are set before getRealHeight is read, because the wrapped height depends
        // on both.
        rich->setBoxSize({view.width - 20, 0});
        rich->setString("      " + msg);
        // The inner area is at least as tall as the view, which keeps a short message at the top:
        // with a view of 200 and text of 150, h is 200 and the text starts at 170.
        const float h = std::max(view.height, rich->getRealHeight());
        scroll->setInnerContainerSize({view.width, h});
        rich->setPosition(10, h - 30);
    }

    void startCountDown(const platform::Json& params) {
        engine::Node* w = getWidget();
        auto* tip = kit::find<engine::ui::Text>(w, "txt_tip");
        // The old countdown goes first, even when the new request has none; otherwise it would
        // still close the box and send its action.
        if (countTimer_) engine::director().scheduler().cancel(countTimer_);
        countTimer_ = 0;
        // Both the number and the text are needed; with either missing or of the wrong type, no
        // countdown runs.
        if (!tip || !params.contains("countDown") || !params["countDown"].is_number() ||
            !params.contains("countDownText") || !params["countDownText"].is_string())
            return;
        left_ = kit::intValue(params["countDown"]);
        format_ = params["countDownText"].get<std::string>();
        tip->setVisible(true);
        tip->setString(fill(left_));
        engine::NodeRef tref(tip);
        const platform::Json action = params.value("actionData", platform::Json());
        countTimer_ = engine::director().scheduler().scheduleRepeat(
            [this, tref, action](double) {
                auto t = tref.lock();
                if (!t) return;
                // A countDown of 3 shows 3 at once, then 2 and 1, and ends on the third tick with
                // 0.
                left_ = platform::subClamped(left_, 1);
                if (left_ <= 0) {
                    // Cancelled and cleared before the action is sent, so the countdown can't fire
                    // a second time.
                    engine::director().scheduler().cancel(countTimer_);
                    countTimer_ = 0;
                    static_cast<engine::ui::Text*>(t.get())->setString(fill(0));
                    // Running out sends the same actionData as OK, but runs none of the request's
                    // OK or cancel callbacks.
                    if (!action.is_null()) dialogkit::sendAction(action);
                    closeSelf();
                    return;
                }
                static_cast<engine::ui::Text*>(t.get())->setString(fill(left_));
            },
            1.0, w);
    }

    // Tries the placeholders in order and replaces the first occurrence of the first kind found:
    // "Wait %d s" with 5 gives "Wait 5 s". Without a placeholder the number goes at the end. The
    // text is not used as a printf format, so other percent signs stay as they are.
    std::string fill(int n) const {
        std::string out = format_;
        for (const char* ph : {"%d", "%s", "{}"}) {
            auto at = out.find(ph);
            if (at != std::string::npos) return out.replace(at, std::string(ph).size(), std::to_string(n));
        }
        return out + std::to_string(n);
    }

    engine::WeakRef<engine::ui::RichText> rich_;
    // Lives as long as the box.
    util::LifeToken life_;
    uint64_t countTimer_ = 0;
    int left_ = 0;
    std::string format_;
};

CLIENT_REGISTER_PANEL(Panel_prompt)
