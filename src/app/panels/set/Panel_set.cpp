/*
 * The settings screen: it shows values from UserConfig on two pages and writes each change back at
 * once. init must come before onOpen, because control() finds every widget through the reference
 * stored there. Each page is built when its tab is first shown. setConf changes the store and sets
 * the dirty flag, and saveNow writes the store out and clears it. Closing, going to the
 * background, leaving the scene and destruction all lead to that save, so a change isn't tied to
 * one way out.
 */
#include "app/panels/set/Panel_set.h"

#include <algorithm>

#include "app/core/CString.h"
#include "app/session/UserConfig.h"
#include "app/extends/NodeExtensions.h"
#include "app/services/Events.h"
#include "app/services/Exits.h"
#include "app/ui/WidgetKit.h"
#include "engine/Director.h"
#include "engine/layout/LayoutLoader.h"
#include "platform/Log.h"
#include "platform/Checked.h"

using namespace engine;
using namespace engine::ui;

namespace {
// Joins a check box of the layout to the settings key it shows and changes; bindCheckBox handles
// every pair in the same way.
struct BoxSetting {
    std::string_view box, key;
};
constexpr BoxSetting kAssistBoxes[] = {
    {"cbox_hpadd", "IsAutoDrugHp"},      {"cbox_fly", "IsAutoFlyHp"},          {"cbox_pick_yao", "AutoPickDrug"},
    {"cbox_pick_money", "AutoPickJinbi"}, {"cbox_pick_cailiao", "AutoPickCaiLiao"}, {"cbox_pick_other", "AutoPickOther"},
    {"cbox_pick_equip", "IsAutoPickEquip"}, {"cbox_yyworld", "AutoYYWorld"},    {"cbox_yyguild", "AutoYYGuild"},
    {"cbox_yyprivite", "AutoYYPrivate"}, {"cbox_yynear", "AutoYYNear"},         {"cbox_yygroup", "AutoYYGroup"},
    {"cbox_yylaba", "AutoYYHorn"},       {"cbox_fanji", "AutoFightBack"},
};
constexpr BoxSetting kDisplayBoxes[] = {
    {"cbox_mon", "ShieldMon"},     {"cbox_pet", "ShieldPet"},       {"cbox_wing", "ShieldWing"},
    {"cbox_guild", "ShieldGuild"}, {"cbox_title", "ShieldTitle"},   {"cbox_music", "ShieldMusic"},
    {"cbox_sound", "ShieldSound"}, {"cbox_friend", "RefuseFriend"}, {"cbox_trade", "RefuseTrade"},
    {"cbox_texiao", "ShieldEffect"}, {"cbox_marry", "RefuseMarry"},
};

// Only a real JSON number counts; a number stored as text is treated as if nothing were stored.
std::optional<double> number(const std::optional<platform::Json>& v) {
    if (v && v->is_number()) return v->get<double>();
    return std::nullopt;
}

// A null or non-text widget is ignored, so callers can pass the result of control() unchecked.
void setText(Widget* w, const std::string& s) {
    if (auto* t = dynamic_cast<Text*>(w)) t->setString(s);
}
}  // namespace

// The stored value is the level itself up to 80 and 10001 to 10006 for the 转 steps. Because
// stepPick moves by position and not by value, going from 80 to 10001 is a single press.
const std::array<Panel_set::PickStep, 11>& Panel_set::pickSteps() {
    static const std::array<PickStep, 11> steps{{{"不限等级", 0},
                                                 {"50级以上", 50},
                                                 {"60级以上", 60},
                                                 {"70级以上", 70},
                                                 {"80级以上", 80},
                                                 {"1转以上", 10001},
                                                 {"2转以上", 10002},
                                                 {"3转以上", 10003},
                                                 {"4转以上", 10004},
                                                 {"5转以上", 10005},
                                                 {"6转以上", 10006}}};
    return steps;
}

Panel_set::~Panel_set() {
    // Changes not yet on the device when the screen goes without a close (the app ends).
    if (var_.dirty) saveNow();
}

UserConfig* Panel_set::store() const {
    return UserConfig::current();
}

// The root is held by a weak reference, so a callback that runs after the widget is gone gets null
// here and does nothing.
Widget* Panel_set::control(std::string_view name) const {
    auto w = var_.widget.lock();
    return w ? kit::find(w.get(), panelName(), name) : nullptr;
}

NodePtr Panel_set::init(const PanelEvent&) {
    // Drops what an earlier opening left behind. The built flags and tab objects belong to the old
    // widgets, and a flag left set would keep the new page from being bound.
    var_ = Var{};
    WidgetPtr w = layout::LoadWidget("uilayout/UI_set.csb");
    if (!w) return nullptr;
    var_.widget = NodeRef(w);
    if (auto* box = control("box_action")) box->setVisible(false);
    if (auto* page = control("scroll_youhua")) page->setVisible(false);
    return w;
}

void Panel_set::setConf(std::string_view key, const platform::Json& value) {
    UserConfig* s = store();
    // Without a store the value is dropped and dirty stays unset, as there would be nothing to
    // write.
    if (!s) {
        platform::log("Panel_set: no settings store; {} not stored", key);
        return;
    }
    s->setConf(key, value);
    var_.dirty = true;
}

void Panel_set::saveNow() {
    if (UserConfig* s = store()) s->save();
    // Clearing the flag keeps the later exit hooks and the destructor from writing the same
    // changes again.
    var_.dirty = false;
}

void Panel_set::potionUpdate() {
    // The event carries no values, so callers must store the new setting before they send it.
    if (EventBus* b = bus()) b->dispatchEvent(std::string(services::events::EVENT_POTION_SETTINGS), platform::Json::object());
}

void Panel_set::onOpen(const PanelEvent&) {
    auto root = var_.widget.lock();
    if (!root) return;
    auto* rootW = static_cast<Widget*>(root.get());

    std::vector<Widget*> pageButtons{rootW->getChildWidgetByName("tab_1"), rootW->getChildWidgetByName("tab_2")};
    // The tabs are looked for among the root's direct children first, and only then in the whole
    // layout.
    if (!pageButtons[0]) pageButtons[0] = control("tab_1");
    if (!pageButtons[1]) pageButtons[1] = control("tab_2");
    pageButtons.erase(std::remove(pageButtons.begin(), pageButtons.end(), nullptr), pageButtons.end());
    var_.pageTabs = std::make_unique<Com_tab>(pageButtons, [this](int index, Widget*) {
        // The page is bound at its first showing only; a second build would add the listeners to
        // the same controls again.
        if (index == 1 && !var_.assistBuilt) buildAssistPage();
        if (index == 2 && !var_.displayBuilt) buildDisplayPage();
        if (auto* p = control("scroll_fuzhu")) p->setVisible(index == 1);
        if (auto* p = control("scroll_youhua")) p->setVisible(index == 2);
        return true;
    });

    // The action is handed to the prompt manager together with the question. Without a manager the
    // question is only logged and the action is not run, so an exit doesn't happen unasked.
    auto prompt = [](std::string_view text, std::function<void()> ok) {
        if (services::Prompts* p = services::prompts()) return p->ask(std::string(text), std::move(ok));
        platform::log("Panel_set: no prompt manager; \"{}\" not asked", text);
    };
    if (auto* b = control("btn_fhdl"))
        b->addClickEventListener([prompt](Widget*) {
            prompt(kReloginText, [] {
                services::exits().exitToRelogin();
            });
        });
    if (auto* b = control("btn_xzjs"))
        b->addClickEventListener([prompt](Widget*) {
            prompt(kReSelectText, [] {
                services::exits().exitToReSelect();
            });
        });

    // A touch that ends outside the choice button and the choice box closes the box.
    if (auto* opt = control("btn_fly_opt")) {
        auto l = TouchListener::create();
        // The listener keeps a weak reference to the button and locks it for each touch, so it
        // doesn't keep the button alive.
        NodeRef optRef(opt->self());
        auto boxRef = [this] { return control("box_action"); };
        // Every touch is accepted at its start; whether the box closes is decided where the touch
        // ends.
        l->onTouchBegan = [](const Touch&) { return true; };
        l->onTouchEnded = guarded([optRef, boxRef](const Touch& t) {
            auto o = optRef.lock();
            Widget* box = boxRef();
            if (!o || !box || !box->isVisible()) return;
            // The button is left out because its own click toggles the box: closing it here as
            // well would let that click open it again.
            if (static_cast<Widget*>(o.get())->hitTest(t.location) || box->hitTest(t.location)) return;
            box->setVisible(false);
        });
        director().eventDispatcher().addTouchListenerWithSceneGraphPriority(l, opt);
    }

    // Escape-item choice: nothing selected at first.
    if (auto* box = control("box_action")) {
        var_.itemTabs = std::make_unique<Com_tab>(
            box,
            [this](int index, Widget*) {
                // The second entry selects SuiJiShi and any other HuiChengShi. The name itself is
                // stored, which is why buildAssistPage can show the value without translating it.
                std::string_view item = index == 2 ? CString::SuiJiShi : CString::HuiChengShi;
                setText(control("txt_item"), std::string(item));
                setConf("FlyItem", std::string(item));
                if (auto* b = control("box_action")) b->setVisible(false);
                return true;
            },
            0);
    }

    // The app may end while in the background: the changes go to the device first.
    listeners().addEventListener("EVENT_APP_DID_ENTER_BACKGROUND", [this](Event&) {
        if (var_.dirty) saveNow();
    });
    // Every way out of the world removes the screen with the scene: unsaved changes are written.
    onNodeExit(root.get(), guarded([this] {
        if (var_.dirty) saveNow();
    }));
}

// Saves without looking at dirty; the hooks that run afterwards then find nothing left to write.
void Panel_set::onClose() { saveNow(); }

void Panel_set::bindCheckBox(std::string_view boxName, std::string_view key, bool drugUpdate) {
    auto* box = kit::find<CheckBox>(getWidget(), boxName);
    if (!box) return;
    UserConfig* s = store();
    auto v = s ? number(s->getConf(key)) : std::nullopt;
    // Only the number 1 ticks the box. A missing value, a text or a JSON true leaves it unticked.
    box->setSelected(v && *v == 1);
    // The listener outlives this call, so it needs its own copy of the key and not a view of the
    // caller's text.
    std::string k(key);
    box->addEventListener(guarded([this, k, drugUpdate](CheckBox* cb, CheckBox::EventType) {
        setConf(k, cb->isSelected() ? 1 : 0);
        // Sent after setConf, so that whoever receives the event reads the new value.
        if (drugUpdate) potionUpdate();
    }));
}

// Moves a stored percentage by delta and keeps it within 0 to 100. With nothing stored, a fallback
// of 60 and a delta of -5 give 55; a stored 98 with a delta of 5 would be 103 and becomes 100.
void Panel_set::stepPercent(std::string_view key, int fallback, int delta, std::string_view label, bool drugUpdate) {
    UserConfig* s = store();
    double cur = fallback;
    if (s)
        if (auto v = number(s->getConf(key))) cur = *v;
    // The stored number may be anything, so the conversion and the sum go through the checked
    // helpers before the final clamp.
    int next = std::clamp(platform::addClamped(platform::checkedInt<int>(cur), delta), 0, 100);
    setText(control(label), std::to_string(next) + "%");
    setConf(key, next);
    if (drugUpdate) potionUpdate();
}

void Panel_set::stepPick(int delta) {
    UserConfig* s = store();
    double cur = 0;
    if (s)
        if (auto v = number(s->getConf("AutoPickEquip"))) cur = *v;
    const auto& steps = pickSteps();
    // A stored value that matches no step counts as the first one, so with 55 stored a press on
    // plus selects 50.
    int at = 0;
    for (size_t i = 0; i < steps.size(); ++i)
        if (steps[i].value == cur) at = int(i);
    // Stops at both ends without wrapping. From 80 at position 4, plus gives position 5 and stores
    // 10001; at position 10 plus changes nothing.
    at = std::clamp(at + delta, 0, int(steps.size()) - 1);
    setText(control("txt_pick"), std::string(steps[size_t(at)].label));
    setConf("AutoPickEquip", steps[size_t(at)].value);
}

void Panel_set::buildAssistPage() {
    var_.assistBuilt = true;
    UserConfig* s = store();
    // Gives a stored value as text for the labels; a missing store, a missing value or another
    // type gives an empty text.
    auto shown = [s](std::string_view key) -> std::string {
        if (!s) return "";
        auto v = s->getConf(key);
        if (!v) return "";
        if (v->is_number_integer()) return std::to_string(v->get<int64_t>());
        if (v->is_number()) return std::to_string(platform::checkedInt<int64_t>(v->get<double>()));
        if (v->is_string()) return v->get<std::string>();
        return "";
    };
    setText(control("txt_drug"), shown("AutoDrugHp") + "%");
    setText(control("txt_fly"), shown("AutoFlyHp") + "%");
    setText(control("txt_item"), shown("FlyItem"));
    // Of these boxes only IsAutoDrugHp sends the potion event when it changes.
    for (const auto& b : kAssistBoxes) bindCheckBox(b.box, b.key, b.key == "IsAutoDrugHp");

    // Binds a click by control name and skips a name the layout doesn't have.
    auto click = [this](std::string_view name, std::function<void()> fn) {
        if (auto* b = control(name)) b->addClickEventListener(guarded([fn](Widget*) { fn(); }));
    };
    // The two drug buttons also send the potion event; the fly buttons only store their value. The
    // fallbacks are 60 and 30.
    click("btn_hpsub", [this] { stepPercent("AutoDrugHp", 60, -5, "txt_drug", true); });
    click("btn_hpadd", [this] { stepPercent("AutoDrugHp", 60, 5, "txt_drug", true); });
    click("btn_flysub", [this] { stepPercent("AutoFlyHp", 30, -5, "txt_fly", false); });
    click("btn_flyadd", [this] { stepPercent("AutoFlyHp", 30, 5, "txt_fly", false); });
    click("btn_fly_opt", [this] {
        // The same button opens and closes the choice box, which the touch listener in onOpen
        // relies on.
        if (auto* box = control("box_action")) box->setVisible(!box->isVisible());
    });
    // The label changes only when the stored value equals one of the steps; otherwise the layout's
    // own text stays.
    if (s)
        if (auto v = number(s->getConf("AutoPickEquip")))
            for (const auto& step : pickSteps())
                if (step.value == *v) setText(control("txt_pick"), std::string(step.label));
    click("btn_pickeqsub", [this] { stepPick(-1); });
    click("btn_pickeqadd", [this] { stepPick(1); });
}

void Panel_set::buildDisplayPage() {
    var_.displayBuilt = true;
    // None of the display settings concerns potions, so no potion event is sent for them.
    for (const auto& b : kDisplayBoxes) bindCheckBox(b.box, b.key, false);
}

CLIENT_REGISTER_PANEL(Panel_set)
