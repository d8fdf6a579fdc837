/*
 * Shows the player's own figures and switches the attack mode. onOpen subscribes to the change
 * events, wires the buttons and draws the first state; later events redraw single parts. A menu
 * choice only sends a request: menu_ changes when the attack-mode event comes back, and drawModes
 * then draws from it. shownPower_ holds the power last shown, so that a change can run from it.
 * Panel_fcm, opened from the play-time button, writes the online time.
 */
#include "app/panels/main/Layer_miniself.h"

#include "app/world/MainRole.h"
#include "app/game/game.h"
#include "app/manager/LayerManager.h"
#include "app/panels/main/MainTopKit.h"
#include "app/screen/ScreenContext.h"
#include "app/ui/MyUtil.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Text.h"

using namespace engine;
using namespace engine::ui;
using platform::Json;

namespace {

// Zero stands for a missing role or avatar too, so the level then reads 0 and the play-time checks
// see no limit.
int64_t ownAttr(int attr) {
    MainRole* role = MainRole::current();
    return role && role->mainAvatar() ? role->getAttrInt(attr) : 0;
}

// Without toggle, a panel that is already open is passed to open again.
void openOrToggle(const char* name, bool toggle) {
    LayerManager* lm = maintop::layers();
    if (!lm) return;
    if (toggle && lm->isPanelOpened(name)) lm->close(name);
    else lm->open(name);
}

}  // namespace

NodePtr Layer_miniself::init(const PanelEvent&) {
    NodePtr root = LayerManager::LoadWidget("uilayout/UI_main_miniself.csb");
    if (!root) return root;
    return root;
}

void Layer_miniself::onOpen(const PanelEvent&) {
    Node* root = getWidget();
    listeners().addEventListener(Notify::EVENT_ATTRIBUTE_CHANGE, [this](Event&) {
        const int64_t power = game::GetFightPoint();
        // Other attributes raise this event as well; an unchanged power must not start the number
        // running again.
        if (power == shownPower_) return;
        if (auto* figure = maintop::childAs<Text>(getWidget(), "atlas_fight"))
            MyUtil::runNumber(figure, Json(shownPower_), Json(power));
        // Stored after runNumber, which needs the old value as its start, and stored even when the
        // figure is missing.
        shownPower_ = power;
    });
    listeners().addEventListener(Notify::EVENT_LEVEL_CHANGE, [this](Event&) {
        maintop::setText(getWidget(), "txt_lv", std::to_string(ownAttr(native::net_level)));
    });
    listeners().addEventListener(Notify::EVENT_ATTACKMODE_CHANGE, [this](Event& e) { onAttackModeChange(e.data); });
    listeners().addEventListener(Notify::EVENT_CHINA_LIMIT, [this](Event&) { checkPlayTime(); });
    const std::string pic = maintop::portraitOf(int(ownAttr(native::net_job)), int(ownAttr(native::net_gender)));
    if (auto* head = maintop::childAs<Button>(root, "btn_head")) {
        // Without a portrait for the job and gender the button keeps the layout's picture.
        if (!pic.empty()) head->loadTextureNormalAny(pic + ".png");
        head->setScale(0.93f);
        head->addClickEventListener([](Widget*) { openOrToggle("Panel_role", false); });
    }
    if (Widget* vip = maintop::child(root, "btn_vip"))
        vip->addClickEventListener([](Widget*) { openOrToggle("Panel_vip", false); });
    if (Widget* buff = maintop::child(root, "btn_buff"))
        buff->addClickEventListener([](Widget*) { openOrToggle("Panel_buff", true); });
    if (Widget* fcm = maintop::child(root, "btn_fcm")) {
        // Hidden first; checkPlayTime further down shows it again when the limit applies, so that
        // call has to stay behind this one.
        fcm->setVisible(false);
        fcm->addClickEventListener([](Widget*) { openOrToggle("Panel_fcm", false); });
    }
    if (Widget* mode = maintop::child(root, "btn_mode"))
        mode->addClickEventListener([this](Widget*) {
            maintop::clickSound();
            Node* menu = maintop::child(getWidget(), "box_modes");
            showMenu(!(menu && menu->isVisible()));
        });
    // The button and the background of an entry both choose it. The index is captured by value,
    // because the handler runs long after the loop.
    for (int i = 1; i <= 3; ++i)
        for (const std::string& name : {"btn_mode" + std::to_string(i), "img_bg" + std::to_string(i)})
            if (Widget* w = maintop::child(root, name)) {
                w->setTouchEnabled(true);
                w->addClickEventListener([this, i](Widget*) { choose(i); });
            }
    // Opening starts from the default menu, and the texts are drawn from it before the menu is
    // hidden.
    menu_ = maintop::ModeMenu{};
    drawModes();
    showMenu(false);
    // A touch that no control takes hides the menu; the catcher never swallows it.
    MyUtil::clickOtherPlace(root, [this](Vec2) {
        if (Node* menu = maintop::child(getWidget(), "box_modes"); menu && menu->isVisible()) showMenu(false);
    });
    checkPlayTime();
    // Sets the starting value for the attribute listener; the first figure is written at once
    // instead of running up from 0.
    shownPower_ = game::GetFightPoint();
    maintop::setText(root, "atlas_fight", std::to_string(shownPower_));
    maintop::setText(root, "txt_lv", std::to_string(ownAttr(native::net_level)));
}

void Layer_miniself::showMenu(bool show) {
    if (Node* menu = maintop::child(getWidget(), "box_modes")) menu->setVisible(show);
}

// Copies menu_ into the widgets and changes no state. A mode number that attackMode does not know
// leaves the texts as they are. Widget names count from 1 and entries from 0, so btn_mode2 shows
// entries[1].
void Layer_miniself::drawModes() {
    Node* root = getWidget();
    if (const maintop::AttackMode* m = maintop::attackMode(menu_.button))
        if (auto* b = maintop::childAs<Button>(root, "btn_mode")) b->setTitleText(std::string(m->mainTitle));
    for (int i = 1; i <= 3; ++i) {
        const maintop::AttackMode* m = maintop::attackMode(menu_.entries[i - 1]);
        if (!m) continue;
        if (auto* b = maintop::childAs<Button>(root, "btn_mode" + std::to_string(i)))
            b->setTitleText(std::string(m->menuTitle));
        maintop::setText(root, "txt_mode" + std::to_string(i), std::string(m->description));
    }
}

// Expects 1 to 3. The highlight moves at once, but the menu stays open and the main title stays
// old until onAttackModeChange gets the answer.
void Layer_miniself::choose(int entry) {
    maintop::clickSound();
    for (int i = 1; i <= 3; ++i)
        if (auto* bg = maintop::child(getWidget(), "img_bg" + std::to_string(i)))
            bg->setBrightStyle(i == entry ? Widget::BrightStyle::HIGHLIGHT : Widget::BrightStyle::NORMAL);
    const int mode = menu_.entries[entry - 1];
    // An entry without a known mode is highlighted but sends nothing.
    if (!maintop::attackMode(mode)) return;
    if (auto n = ctx().net()) n->character().ChangeAttackMode(mode);
}

// The event tells only whether the change was forced; the mode itself is read from the character
// data. The menu closes even when there is no connection to read from.
void Layer_miniself::onAttackModeChange(const Json& event) {
    showMenu(false);
    auto n = ctx().net();
    if (!n) return;
    const bool forced = event.is_object() && event.value("modeForce", 0) == 1;
    menu_ = maintop::answerMode(menu_, n->character()->mAttackMode, forced);
    drawModes();
}

// Can only show the button: a limit that falls back to 0 leaves it visible until the panel opens
// again.
void Layer_miniself::checkPlayTime() {
    if (ownAttr(native::net_china_lv) > 0)
        if (Widget* fcm = maintop::child(getWidget(), "btn_fcm")) fcm->setVisible(true);
}

NodePtr Panel_fcm::init(const PanelEvent&) {
    NodePtr root = LayerManager::LoadWidget("uilayout/UI_fcm.csb");
    return root;
}

void Panel_fcm::onOpen(const PanelEvent&) {
    listeners().addEventListener(Notify::EVENT_CHINA_LIMIT, [this](Event&) { showOnline(); });
    // The event reports later changes only, so the present time is drawn here.
    showOnline();
}

void Panel_fcm::showOnline() {
    // Without a limit the layout's own text stays.
    if (ownAttr(native::net_china_lv) <= 0) return;
    maintop::setText(getWidget(), "txt_fcm4", maintop::playTimeText(ownAttr(native::net_china_online)));
}

CLIENT_REGISTER_PANEL(Layer_miniself)
CLIENT_REGISTER_PANEL(Panel_fcm)
