// The numeric keypad: digits typed into a text control of the calling screen.
#include <cmath>

#include "app/manager/LayerManager.h"
#include "app/panels/framework/DialogKit.h"
#include "app/ui/WidgetKit.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextField.h"

namespace {
// Handles both label kinds. Any other node, or null, fails both casts and is left alone.
void setText(engine::Node* n, const std::string& s) {
    if (auto* t = dynamic_cast<engine::ui::Text*>(n)) t->setString(s);
    else if (auto* f = dynamic_cast<engine::ui::TextField*>(n)) f->setString(s);
}
std::string getText(engine::Node* n) {
    if (auto* t = dynamic_cast<engine::ui::Text*>(n)) return t->getString();
    if (auto* f = dynamic_cast<engine::ui::TextField*>(n)) return f->getString();
    // An empty string for null or another kind of node, which current() then reads as 0.
    return {};
}
}  // namespace

// The keypad keeps its number only as text in txt_input: each key reads it back, changes it and
// writes it again. The caller's control is written only when OK accepts the number.
class Panel_mini_computer : public Panel {
public:
    engine::NodePtr init(const PanelEvent&) override { return LayerManager::LoadWidget("uilayout/UI_mini_computer.csb"); }

    void onUpdate(const PanelEvent& event) override {
        auto* w = getWidget();
        if (!w) return;
        // With no target there is nowhere to put the result, so the keypad closes at once.
        if (!event.target) {
            manager()->close(panelName());
            return;
        }
        event_ = event;
        auto num = [&](const char* k, double d) {
            return event.data.contains(k) && event.data[k].is_number() ? event.data[k].get<double>() : d;
        };
        min_ = num("min", 1);
        // The maximum is raised to the minimum if it is lower: a request with only min 5 gets max
        // 5, not the default 1.
        max_ = std::max(num("max", 1), min_);
        if (event.has("init") && event.data["init"].is_number()) setText(input(), dialogkit::shown(event.data["init"].get<double>()));
        for (int d = 0; d <= 9; ++d)
            if (auto* b = dialogkit::button(w, "btn_" + std::to_string(d)))
                b->addClickEventListener([this, d](engine::ui::Widget*) { digit(d); });
        if (auto* b = dialogkit::button(w, "btn_max"))
            b->addClickEventListener([this](engine::ui::Widget*) { setText(input(), dialogkit::shown(max_)); });
        if (auto* b = dialogkit::button(w, "btn_delete"))
            b->addClickEventListener([this](engine::ui::Widget*) {
                double n = current();
                // Drops the last digit: 123 gives 12.3 and then 12, and 7 gives 0.
                if (n != 0) n = std::floor(n / 10);
                setText(input(), dialogkit::shown(n));
            });
        if (auto* b = dialogkit::button(w, "btn_ok")) b->addClickEventListener([this](engine::ui::Widget*) { ok(); });
    }

private:
    engine::Node* input() const { return kit::find(getWidget(), "txt_input"); }
    double current() const { return dialogkit::toNumber(getText(input())).value_or(0); }
    void digit(int d) {
        // Shifts the number left and appends the digit: 12 and then 5 gives 125. With a maximum of
        // 100 that becomes 100, with a notice.
        double n = current() * 10 + d;
        if (n > max_) {
            n = max_;
            dialogkit::notice("数量不能大于" + dialogkit::shown(max_));
        }
        const std::string s = dialogkit::shown(n);
        // Matters only when max_ permits more than 12 characters; the key is then ignored and the
        // field keeps its number.
        if (s.size() > 12) {
            dialogkit::notice("输入数据有错误");
            return;
        }
        setText(input(), s);
    }
    void ok() {
        const double n = current();
        if (n < min_) {
            dialogkit::notice("数量不能小于" + dialogkit::shown(min_));
            return;
        }
        // The target is held weakly, so if the calling screen has gone the write is skipped and
        // the callback still runs.
        if (auto t = event_.target.lock()) setText(t.get(), dialogkit::shown(n));
        // The callback, key and manager are copied out first, so the close after the callback
        // needs nothing from this object.
        auto fn = event_.okFun;
        const std::string key = panelName();
        LayerManager* m = manager();
        if (fn) fn(n);
        m->close(key);
    }

    PanelEvent event_;
    double min_ = 1;
    double max_ = 1;
};

CLIENT_REGISTER_PANEL(Panel_mini_computer)
