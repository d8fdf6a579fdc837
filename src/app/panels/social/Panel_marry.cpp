/*
 * Shows one of two screens, chosen in onOpen by whether the own role has a spouse name. A single
 * role gets the proposal part: toggleWomen lists the women nearby, pick stores the choice in
 * txt_item and isChosed_, and btn_in sends the proposal. A married role gets the spouse part,
 * which stays hidden until the answer to coupleInfo arrives and showSpouse fills it. The chosen
 * name lives only in the text widget, so pick and the btn_in handler depend on the same txt_item.
 */
#include "app/panels/social/Panel_marry.h"

#include "app/core/Const.h"
#include "app/ui/WidgetKit.h"
#include "app/world/MainRole.h"
#include "app/manager/LayerManager.h"
#include "app/panels/main/MainTopKit.h"
#include "app/panels/social/SocialKit.h"
#include "app/screen/ScreenContext.h"
#include "app/ui/Com_item.h"
#include "app/ui/Com_listView.h"
#include "app/ui/MyUtil.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "native/NetCC.h"
#include "native/ghost/GhostManager.h"

using namespace engine;
using namespace engine::ui;
using platform::Json;

namespace {

constexpr const char* kNoWoman = "附近无女性玩家";

using socialkit::inBox;

// Gives 0 while there is no main role.
int ownGender() {
    MainRole* role = MainRole::current();
    return role ? int(role->getAttrInt(Const::net_gender)) : 0;
}

// Empty while there is no main role. The attribute can also hold "0" for a role without a spouse,
// which onOpen tests for.
std::string spouse() {
    MainRole* role = MainRole::current();
    return role ? role->getAttrText(Const::net_love_name) : std::string();
}

void show(Node* root, const char* name, bool on) {
    if (Widget* w = maintop::child(root, name)) w->setVisible(on);
}

}  // namespace

// A name is listed only if the player's avatar exists and hangs in the scene, and the player's
// ghost record says female. Avatar and ghost come from two separate managers under the same pid,
// so either can be missing for a player still in nearPlayers.
std::vector<std::string> Panel_marry::nearbyWomen(const screen::NetViews& net) {
    std::vector<std::string> out;
    const native::CCGhostManager& gm = native::CCGhostManager::getInstance();
    native::NetCC& cc = native::NetCC::getInstance();
    for (const auto& [actor, p] : net.lasting()->nearPlayers) {
        native::PixesAvatar* a = gm.getPixesAvatarByID(p.pid);
        const native::NetGhost* g = cc.getGhostByID(p.pid);
        if (a && a->getParent() && g && g->attr(Const::net_gender) == Const::GENDER_FEMALE) out.push_back(p.pname);
    }
    return out;
}

NodePtr Panel_marry::init(const PanelEvent&) {
    NodePtr root = LayerManager::LoadWidget("uilayout/UI_marry.csb");
    if (!root) return root;
    // Both parts start hidden: box_shop waits for the spouse data, and the list for a tap on
    // box_touch.
    show(root.get(), "box_shop", false);
    if (Widget* list = inBox(root.get(), "box_near", "list_near")) list->setVisible(false);
    return root;
}

void Panel_marry::onOpen(const PanelEvent&) {
    Node* root = getWidget();
    // Registered before coupleInfo is requested further down, so the answer finds its listener.
    // Events without a params object are ignored.
    listeners().addEventListener(Notify::EVENT_COUPLE_INFO, [this](Event& e) {
        if (e.data.is_object() && e.data.contains("params") && e.data["params"].is_object()) showSpouse(e.data["params"]);
    });
    if (Widget* btn = maintop::child(root, "btn_in")) {
        // This only dims the button until pick brightens it; the isChosed_ test in the handler is
        // what stops a proposal without a choice.
        btn->setBright(false);
        btn->addClickEventListener([this](Widget*) {
            auto n = ctx().net();
            if (!isChosed_ || !n) return;
            maintop::clickSound();
            auto* picked = inBox<Text>(getWidget(), "box_near", "txt_item");
            n->mail().MarryInvite(picked ? picked->getString() : std::string(), "");
            if (LayerManager* lm = maintop::layers()) lm->close(panelName());
        });
    }
    if (Widget* touch = inBox(root, "box_near", "box_touch")) {
        touch->setTouchEnabled(true);
        touch->addClickEventListener([this](Widget*) {
            maintop::clickSound();
            // Only a male role opens the list; any other gender value, including the 0 of a
            // missing role, gets the notice.
            if (ownGender() == Const::GENDER_MALE) toggleWomen();
            else if (auto n = ctx().net()) n->notices().alert(1, 1, std::string("只有男性才可以发起求婚"));
        });
    }
    // Both buttons sit in box_shop and share one click wrapper. Each handler captures its own copy
    // of fn, because the list holding the functions is gone once the loop ends.
    for (auto [name, fn] : {std::pair<const char*, std::function<void()>>{"btn_buy", [] {
                                if (auto n = screen::ctx().net())
                                    n->script().PushLuaTable("npc.marry.onPanelData", Json{{"cmd", "buyWeapon"}}.dump());
                            }},
                            {"btn_out", [this] {
                                if (auto n = ctx().net()) n->mail().DivorceInvite(spouse());
                                if (LayerManager* lm = maintop::layers()) lm->close(panelName());
                            }}})
        if (Widget* w = inBox(root, "box_shop", name))
            w->addClickEventListener([fn](Widget*) {
                maintop::clickSound();
                fn();
            });
    MainRole* role = MainRole::current();
    // Without a main role the spouse name would read as empty and the role would pass for single,
    // so the parts stay as init left them.
    if (!role || !role->getMainRole()) return;
    const std::string love = spouse();
    const bool married = !love.empty() && love != "0";
    show(root, "box_taskdesp", !married);
    show(root, "btn_in", !married);
    show(root, "box_near", !married);
    if (married) {
        // box_shop is not shown here: showSpouse does that once the spouse's data has come.
        if (auto n = ctx().net()) n->mail().coupleInfo();
    } else {
        show(root, "box_shop", false);
    }
}

// Each tap flips the list, and the rows are built only on opening, so they show who is nearby at
// that moment.
void Panel_marry::toggleWomen() {
    auto* list = inBox<ListView>(getWidget(), "box_near", "list_near");
    auto n = ctx().net();
    if (!list || !n) return;
    list->setVisible(!list->isVisible());
    if (!list->isVisible()) return;
    Json rows = Json::array();
    for (const std::string& w : nearbyWomen(*n)) rows.push_back(w);
    const bool none = rows.empty();
    // With nobody nearby the list holds one row with the notice. Tapping it just closes the list;
    // it must not reach pick, or the notice would be sent as the name in the proposal.
    if (none) rows.push_back(kNoWoman);
    Com_listView::Options o;
    o.hideTailItem = true;
    o.delayRender = false;
    Com_listView::create(list, rows, o, [this, none](Widget* row, const Json& name, int, Com_listView&) {
        if (!row || !name.is_string()) return;
        const std::string n = name.get<std::string>();
        if (auto* t = kit::find<Text>(row, "txt_name")) t->setString(n);
        row->setTouchEnabled(true);
        row->addClickEventListener([this, none, n](Widget*) {
            maintop::clickSound();
            if (none) {
                if (Widget* l = inBox(getWidget(), "box_near", "list_near")) l->setVisible(false);
                return;
            }
            pick(n);
        });
    });
}

// Sets the flag, the text and the button look together; the proposal needs the first two.
void Panel_marry::pick(const std::string& name) {
    Node* root = getWidget();
    if (Widget* l = inBox(root, "box_near", "list_near")) l->setVisible(false);
    isChosed_ = true;
    if (auto* t = inBox<Text>(root, "box_near", "txt_item")) t->setString(name);
    if (Widget* btn = maintop::child(root, "btn_in")) btn->setBright(true);
}

// The spouse's map name doubles as the online sign: an empty or missing one gives the offline text
// and a single space in txt_map, any other gives "正在" followed by the map.
void Panel_marry::showSpouse(const Json& params) {
    Node* root = getWidget();
    show(root, "box_shop", true);
    const bool male = ownGender() == Const::GENDER_MALE;
    const std::string map = params.value("mLoverMapName", std::string());
    const std::pair<const char*, std::string> row[] = {
        {"txt_cheng", male ? "您的老婆" : "您的老公"},
        {"txt_lovename", spouse()},
        {"txt_desp", map.empty() ? "当前处于离线状态" : "正在"},
        {"txt_map", map.empty() ? std::string(" ") : map},
    };
    std::vector<Node*> texts;
    for (const auto& [name, value] : row)
        if (auto* t = inBox<Text>(root, "box_shop", name)) {
            t->setString(value);
            texts.push_back(t);
        }
    // Laid out after the strings are set; widgets the layout lacks were left out of the list
    // above.
    MyUtil::arrangeInRow(texts, 4);
    // The role's own gender picks the weapon: 29996 for a male role, 29997 otherwise. The price
    // line below reads "需求元宝*3000".
    if (Com_item* cell = socialkit::putItemCell(inBox(root, "box_shop", "img_weapon"), male ? kMaleWeapon : kFemaleWeapon))
        cell->setName("weapon_cell");
    if (auto* t = inBox<Text>(root, "box_shop", "txt_needgold")) t->setString("需求元宝*" + std::to_string(kWeaponGold));
}

CLIENT_REGISTER_PANEL(Panel_marry)
