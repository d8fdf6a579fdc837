/*
 * Runs one number dialog in two forms, chosen by useItem_. onUpdate takes the bounds, step and
 * callbacks from the request and wires the controls. The text field holds the current number: the
 * handlers read it through value(), change it and write it back through show(). Holding plus runs
 * a timer that steps from holdValue_ instead. The use-item form also follows the bag, which can
 * replace the maximum or close the dialog.
 */
#include "app/panels/framework/NumberDialog.h"

#include <cmath>

#include "app/manager/LayerManager.h"
#include "app/manager/PromptManager.h"
#include "app/services/Bag.h"
#include "app/panels/framework/DialogKit.h"
#include "app/ui/WidgetKit.h"
#include "engine/Director.h"
#include "engine/ui/Text.h"

using dialogkit::notice;
using dialogkit::shown;

namespace {
std::string tooMany(double max) { return "数量不能超过" + shown(max); }
std::string tooFew(double min) { return "数量不能少于" + shown(min); }
// Falls back to dflt when the key is missing and also when its value is not a number.
double num(const platform::Json& p, const char* k, double dflt) {
    return p.contains(k) && p[k].is_number() ? p[k].get<double>() : dflt;
}
}  // namespace

// The two forms load different layouts. OK and cancel only close the dialog here, until onUpdate
// gives them their real handlers.
engine::NodePtr NumberDialog::init(const PanelEvent&) {
    auto w = LayerManager::LoadWidget(useItem_ ? "uilayout/UI_prompt_use.csb" : "uilayout/UI_prompt_input.csb");
    if (!w) return nullptr;
    for (const char* b : {"btn_ok", "btn_cancel"})
        if (auto* btn = dialogkit::button(w.get(), b)) btn->addClickEventListener([this](engine::ui::Widget*) { closeSelf(); });
    return w;
}

engine::ui::TextField* NumberDialog::field() const { return kit::find<engine::ui::TextField>(getWidget(), "txt_input"); }

// Empty both when the field is missing and when its text is not a number, so callers can't tell
// the two apart.
std::optional<double> NumberDialog::value() const {
    auto* f = field();
    return f ? dialogkit::toNumber(f->getString()) : std::nullopt;
}

void NumberDialog::show(double v) {
    if (auto* f = field()) f->setString(shown(v));
}

void NumberDialog::closeSelf() {
    stopHold();
    if (auto* m = manager()) m->close(panelName());
}

void NumberDialog::onUpdate(const PanelEvent& event) {
    auto* w = getWidget();
    if (!w) return;
    // A hold still running from the previous request would go on stepping under the new bounds.
    stopHold();
    event_ = event;
    const platform::Json p = event.data.value("params", platform::Json::object());
    min_ = num(p, "minInput", 1);
    max_ = num(p, "maxInput", kDefaultMax);
    step_ = num(p, "stepAdd", 1);
    // A step of zero would make the fmod in onMinus and onPlusTapped return NaN.
    if (step_ <= 0) step_ = 1;
    const double start = p.contains("init") && p["init"].is_number() ? p["init"].get<double>() : min_;
    noCount_ = useItem_ && p.value("noCount", false);
    dialogkit::applyButtons(w, p);
    auto* f = field();
    if (f) {
        f->setTouchEnabled(!p.value("noInput", false) && !noCount_);
        f->setMaxLengthEnabled(true);
        f->setMaxLength(10);
        // onTyped runs first, so the caller's listener sees the field after it has been brought
        // into range.
        f->addEventListener([this](engine::ui::TextField* tf, engine::ui::TextField::EventType t) {
            if (t == engine::ui::TextField::EventType::INSERT_TEXT || t == engine::ui::TextField::EventType::DELETE_BACKWARD)
                onTyped();
            if (event_.inputListener) event_.inputListener(tf);
        });
    }
    show(start);
    if (auto* msg = kit::find<engine::ui::Text>(w, "txt_msg"))
        msg->setString(event.data.value("msg", std::string()));
    // The server's use-all offer takes no count: the number controls are hidden.
    for (const char* n : {"btn_dec", "btn_add", "img_txtbg"})
        if (auto* c = kit::find(w, n)) c->setVisible(!noCount_);
    if (auto* ok = dialogkit::button(w, "btn_ok")) ok->addClickEventListener([this](engine::ui::Widget*) { onOk(); });
    if (auto* c = dialogkit::button(w, "btn_cancel")) c->addClickEventListener([this](engine::ui::Widget*) { onCancel(); });
    if (auto* dec = dialogkit::button(w, "btn_dec")) dec->addClickEventListener([this](engine::ui::Widget*) { onMinus(); });
    if (auto* add = dialogkit::button(w, "btn_add")) {
        if (useItem_) {
            // The use-item form steps on a click, the other form on press and hold. The listener
            // kind not in use is cleared so one touch can't step twice.
            add->addTouchEventListener(nullptr);
            add->addClickEventListener([this](engine::ui::Widget*) { onPlusTapped(); });
        } else {
            add->addClickEventListener(nullptr);
            add->addTouchEventListener([this](engine::ui::Widget*, engine::ui::Widget::TouchEventType t) {
                using T = engine::ui::Widget::TouchEventType;
                if (t == T::BEGAN) onPlusPressed();
                // A cancelled touch ends the hold as well; otherwise the timer would keep counting
                // with no finger down.
                if (t == T::ENDED || t == T::CANCELED) onPlusReleased();
            });
        }
    }
    if (useItem_) {
        typeId_.reset();
        if (p.contains("mTypeID") && p["mTypeID"].is_number_integer()) typeId_ = p["mTypeID"].get<int>();
        followBag();
    }
}

// Each failed check shows a notice and leaves the dialog open. The bounds are tested before
// flooring, so with a maximum of 10 the text "10.5" is refused, although it would floor to 10. The
// callback gets the floored number and runs before the dialog closes.
void NumberDialog::onOk() {
    auto v = value();
    if (!v) return notice("请输入正确的数量");
    if (*v > max_) return notice(tooMany(max_));
    if (*v < min_) return notice(tooFew(min_));
    auto fn = event_.okFun;
    const double n = std::floor(*v);
    if (fn) fn(n);
    closeSelf();
}

void NumberDialog::onCancel() {
    auto fn = event_.cancelFun;
    // Cancel hands over the field's number without range checks or flooring, or nothing when the
    // text is not a number.
    const auto v = value();
    if (fn) fn(v);
    closeSelf();
}

void NumberDialog::onMinus() {
    double v = value().value_or(0) - step_;
    // Drops to a multiple of the step: with step 10, 25 becomes 15 and then 10. With minimum 1, 10
    // becomes 0, which is below the bound, so 1 is shown with a notice.
    v = v - std::fmod(v, step_);
    if (v < min_) {
        v = min_;
        notice(tooFew(min_));
    }
    show(v);
}

// The first step happens at once and the timer adds the rest. A step past the maximum is refused
// rather than cut: with maximum 10 and step 3, a 9 stays 9, a notice appears and no timer starts.
void NumberDialog::onPlusPressed() {
    stopHold();
    const double v = value().value_or(0) + step_;
    if (v > max_) {
        notice(tooMany(max_));
        return;
    }
    show(v);
    holdValue_ = v;
    auto* w = getWidget();
    auto& sched = engine::director().scheduler();
    // holdTimer_ first holds the id of the delay and then that of the repeat, so stopHold cancels
    // whichever is pending.
    holdTimer_ = sched.scheduleOnce(
        [this, w] {
            holdTimer_ = engine::director().scheduler().scheduleRepeat(
                [this](double) {
                    if (holdValue_ > max_) {
                        notice(tooMany(max_));
                        stopHold();
                        return;
                    }
                    // Shown before it is raised, so the first tick repeats the number the press
                    // set: from 1 with step 1 the press shows 2, the first tick 2 and the second
                    // 3.
                    show(holdValue_);
                    holdValue_ += step_;
                },
                kHoldGap, w);
        },
        kHoldDelay, w);
}

void NumberDialog::onPlusReleased() {
    stopHold();
    // Read from the field, since holdValue_ can already be one step ahead of what is shown.
    double v = value().value_or(0);
    if (v > max_) {
        v = max_;
        notice(tooMany(max_));
    }
    show(v);
}

void NumberDialog::onPlusTapped() {
    double v = value().value_or(0) + step_;
    // Rounds down to a multiple of the step, so with step 10 a 1 becomes 11 and then 10. Unlike a
    // press in the other form, a tap past the maximum lands on it: 10 with maximum 15 gives 15 and
    // a notice.
    v = v - std::fmod(v, step_);
    if (v > max_) {
        v = max_;
        notice(tooMany(max_));
    }
    show(v);
}

// Corrects the field on each edit. Text that is not a number, an emptied field included, becomes
// the minimum, and with bounds 1 to 50 a typed "75" turns into "50".
void NumberDialog::onTyped() {
    auto v = value();
    if (!v)
        show(min_);
    else
        show(std::clamp(std::floor(*v), min_, max_));
}

// An id of 0 means no timer, so this can be called whether or not a hold is running.
void NumberDialog::stopHold() {
    if (holdTimer_) engine::director().scheduler().cancel(holdTimer_);
    holdTimer_ = 0;
}

void NumberDialog::followBag() {
    auto* pm = PromptManager::current();
    auto* w = getWidget();
    if (!typeId_ || !pm || !w) return;
    const int type = *typeId_;
    if (auto name = PromptManager::itemName(type))
        if (auto* t = kit::find<engine::ui::Text>(w, "txt_name")) {
            t->setString(name->first);
            // The colour is packed with its first component in the high byte: 0xFF8000 gives 255,
            // 128 and 0.
            t->setColor({uint8_t(name->second >> 16), uint8_t(name->second >> 8), uint8_t(name->second)});
        }
    if (!services::bag()) return;
    // With showIt false this only checks whether any are left, so a number being typed stays as it
    // is. With true the count becomes the new maximum and also replaces the number in the field.
    auto recount = [this, type](bool showIt) {
        if (!PromptManager::current() || !services::bag()) return;
        const int n = PromptManager::bagCount(type);
        if (n <= 0) return closeSelf();
        if (showIt) {
            max_ = n;
            show(n);
        }
    };
    // A watcher closes the dialog once the bag holds none of its item.
    engine::director().scheduler().scheduleRepeat([recount](double) { recount(false); }, 0.4, w);
    listeners().addEventListener("EVENT_ITEM_CHANGE", [type, recount](Event& e) {
        const int pos = e.data.value("pos", -1);
        if (pos < 0 || pos >= 120) return;
        // A slot's new type decides, or its old type when the new one is 0, so a slot that has
        // just been emptied still triggers a recount.
        const int nt = e.data.value("newType", 0), ot = e.data.value("oldType", 0);
        if ((nt ? nt : ot) != type) return;
        recount(true);
    });
}

class Panel_prompt_input : public NumberDialog {
public:
    Panel_prompt_input() : NumberDialog(false) {}
};
class Panel_prompt_use : public NumberDialog {
public:
    Panel_prompt_use() : NumberDialog(true) {}
};

CLIENT_REGISTER_PANEL(Panel_prompt_input)
CLIENT_REGISTER_PANEL(Panel_prompt_use)
