/*
 * Shows the account's roles three to a page and lets the player pick, delete or enter with one.
 * Every view is drawn from the role list kept by the NetClient; page_ (from 1) and selected_ (from
 * 0, over the whole list) are the scene's own position in it. EVENT_LOADCHAR_LIST triggers
 * showRoles(), which fills the slots and selects one, and enterGame() copies the selected role
 * into game::vars() for SceneLoading. With relogin_ set, the scene first connects and
 * authenticates again, and draws the roles only when the list arrives.
 */
#include "app/session/Session.h"
#include "app/session/UserConfig.h"
#include "app/game/game.h"
#include "app/net/NetClient.h"
#include "app/scenes/StartupScenes.h"
#include "app/ui/WidgetKit.h"
#include "engine/Director.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Text.h"
#include "platform/CheckedText.h"
#include "platform/Log.h"

namespace scenes {

namespace {
constexpr int kSlots = 3;

const char* jobPicture(int job) {
    switch (job) {
        case 100: return "createrole/img_zhan.png";
        case 101: return "createrole/img_fa.png";
        case 102: return "createrole/img_dao.png";
        default: return "createrole/img_wu.png";
    }
}

// Unknown jobs fall back to the same text as job 100, whereas jobPicture() gives them a picture of
// their own.
const char* jobShort(int job) {
    switch (job) {
        case 101: return "fs";
        case 102: return "ds";
        default: return "zs";
    }
}

// Points into the client's own list, not a copy, so each method fetches it again instead of
// keeping it across events. Null means there is no client; an empty list is a separate case.
const std::vector<NetChar>* roles(NetClient* n) { return n ? &n->lasting()._netChars : nullptr; }
}  // namespace

SceneSelectRole::SceneSelectRole(Session& session) : SceneBase("SceneSelectRole", session) {}

void SceneSelectRole::onEnter() {
    SceneBase::onEnter();
    if (!loadLayout("uilayout/SceneSelectRole.csb")) return;
    const engine::Size size = engine::director().getVisibleSize();
    root_->setContentSize(size);
    if (auto* bg = find("img_selectRole_bottom")) bg->setContentSize(size);
    if (auto* box = find("box_role")) box->setPositionY(size.height / 2);
    if (auto* b = find("btn_enter")) b->setPositionX(size.width / 2);
    for (int slot = 1; slot <= kSlots; ++slot) {
        if (auto* box = find("box_role_" + std::to_string(slot))) {
            box->setTouchEnabled(true);
            box->addClickEventListener([this, slot](engine::ui::Widget*) { selectSlot(slot); });
        }
    }
    onClick("btn_last", [this] { page(-1); });
    onClick("btn_next", [this] { page(1); });
    onClick("btn_del", [this] { deleteRole(); });
    onClick("btn_enter", [this] { enterGame(); });
    if (ListenerGroup* l = listeners()) {
        l->addEventListener(Notify::EVENT_LOADCHAR_LIST, [this](Event&) { showRoles(); })
            .addEventListener(Notify::EVENT_PLATFORM_LOGOUT, [](Event&) { game::ExitToRelogin(); })
            .addEventListener(Notify::EVENT_KEYBOARD_PASSED, [](Event&) {});
    }
    // The listeners above are registered first, so the list that ends the reconnect finds
    // showRoles() in place.
    if (relogin_) reconnect();
    playMusic("role");
    if (!relogin_) showRoles();
}

// Adds the listeners that carry the chain: connected, then Authenticate, then ListCharacter on
// result 100. The list event registered in onEnter() finishes it. Runs once per entry; a retry
// goes through reconnectOnly(), which would otherwise register every handler twice.
void SceneSelectRole::reconnect() {
    ListenerGroup* l = listeners();
    NetClient* n = net();
    if (!l || !n) return;
    l->addEventListener(Notify::EVENT_CONNECT_ON, [this](Event&) {
         if (NetClient* c = net())
             c->Authenticate(101, game::vars().mTicket.value_or(""), 0, 11);
     })
        .addEventListener(Notify::EVENT_AUTHENTICATE, [this](Event& e) {
            // An unreadable result gives an empty optional, which never equals 100, so it takes
            // the relogin branch like a refusal.
            const bool ok = e.data.contains("result") && platform::jsonInt<int>(e.data["result"]) == 100;
            NetClient* c = net();
            if (ok && c)
                c->ListCharacter();
            else
                game::ExitToRelogin();
        })
        // A failed connect says so and offers the way back to login, or another try.
        .addEventListener(Notify::EVENT_CONNECT_FAILED, [this](Event&) {
            alert("与服务器链接失败。", [] { game::ExitToRelogin(); }, [this] { reconnectOnly(); });
        });
    reconnectOnly();
}

void SceneSelectRole::reconnectOnly() {
    NetClient* n = net();
    if (!n) return;
    // Text that is not a number becomes 0 and is refused by the range check below, as is a port
    // above 65535. Both buttons of that alert lead to login, since another try would use the same
    // address.
    const int port = platform::textIntOr<int>(game::vars().mServerPort, 0, "server port");
    if (game::vars().mServerIP.empty() || port <= 0 || port > 65535) {
        alert("无法连接到服务器。", [] { game::ExitToRelogin(); }, [] { game::ExitToRelogin(); });
        return;
    }
    n->connect(game::vars().mServerIP, port);
}

void SceneSelectRole::showRoles() {
    const auto* list = roles(net());
    if (!list || list->empty()) {
        scenes::enter("SceneCreateRole");
        return;
    }
    const bool paging = list->size() > kSlots;
    if (auto* b = find("btn_next")) b->setVisible(paging);
    if (auto* b = find("btn_last")) b->setVisible(paging);
    // Rounds up: 3 roles make 1 page, 4 make 2.
    const int pages = static_cast<int>((list->size() + kSlots - 1) / kSlots);
    // The list can shrink between two events, for example after a deletion; without this the page
    // could lie past the end and show only empty slots.
    if (page_ > pages) page_ = pages;
    fillSlots();
    std::string last;
    if (UserConfig* conf = UserConfig::current()) {
        if (auto v = conf->getConf("LastRole"); v && v->is_string()) last = v->get<std::string>();
    }
    // Unattended runs enter with the selected role.
    if (unattended() && !entering_) {
        // The list event can come more than once; the flag keeps a second one from scheduling
        // another entry. The delay lets the selection below run before enterGame() reads
        // selected_.
        entering_ = true;
        later(0.1, [this] { enterGame(); });
    }
    for (int slot = 1; slot <= kSlots; ++slot) {
        const size_t index = static_cast<size_t>((page_ - 1) * kSlots + slot - 1);
        if (index < list->size() && !last.empty() && (*list)[index].mName == last) {
            selectSlot(slot);
            return;
        }
    }
    // None shown holds the last role: the first slot of the page.
    selectSlot(1);
}

void SceneSelectRole::fillSlots() {
    const auto* list = roles(net());
    for (int slot = 1; slot <= kSlots; ++slot) {
        auto* box = find("box_role_" + std::to_string(slot));
        if (!box) continue;
        // page_ and slot both count from 1 and the index from 0: page 2, slot 1 gives (2 - 1) * 3
        // + 1 - 1 = 3, the fourth role. An index past the end leaves r null, and the slot is drawn
        // as empty.
        const size_t index = static_cast<size_t>((page_ - 1) * kSlots + slot - 1);
        const NetChar* r = list && index < list->size() ? &(*list)[index] : nullptr;
        auto* pic = kit::find<engine::ui::ImageView>(box, "img_createRole");
        auto* name = kit::find<engine::ui::Text>(box, "lbl_name");
        auto* lv = kit::find<engine::ui::Text>(box, "lbl_lv");
        auto* extra = kit::find(box, "Image_30");
        if (pic) pic->loadTexture(r ? jobPicture(r->mJob) : "createrole/img_wu.png");
        if (name) {
            name->setVisible(r != nullptr);
            if (r) name->setString(r->mName);
        }
        if (lv) {
            lv->setVisible(r != nullptr);
            if (r) lv->setString("LV." + std::to_string(r->mLevel));
        }
        if (extra) extra->setVisible(r != nullptr);
    }
}

void SceneSelectRole::selectSlot(int slot) {
    const auto* list = roles(net());
    const size_t index = static_cast<size_t>((page_ - 1) * kSlots + slot - 1);
    // A tap on an empty slot is the way to create a new role.
    if (!list || index >= list->size()) {
        scenes::enter("SceneCreateRole");
        return;
    }
    selected_ = static_cast<int>(index);
    const NetChar& r = (*list)[index];
    const int variant = r.mGender == 201 ? 2 : 1;
    if (auto* pic = findAs<engine::ui::ImageView>("img_roleBG"))
        pic->loadTexture(std::string("createrole/img_") + jobShort(r.mJob) + std::to_string(variant) + ".png");
    for (int k = 1; k <= kSlots; ++k) {
        auto* box = find("box_role_" + std::to_string(k));
        if (auto* sel = box ? kit::find(box, "btn_select") : nullptr)
            sel->setBrightStyle(k == slot ? engine::ui::Widget::BrightStyle::HIGHLIGHT : engine::ui::Widget::BrightStyle::NORMAL);
    }
    // Two numbers per job, one per variant: job 101 with gender 201 gives 890000 + 2 + 2 = 890004.
    effect_ = 890000 + (r.mJob - 100) * 2 + variant;
}

// Moves one page and stops at both ends without wrapping; at an end nothing is redrawn.
void SceneSelectRole::page(int delta) {
    const auto* list = roles(net());
    const int pages = list ? static_cast<int>((list->size() + kSlots - 1) / kSlots) : 0;
    if (delta < 0 && page_ > 1) {
        --page_;
    } else if (delta > 0 && page_ < pages) {
        ++page_;
    } else {
        return;
    }
    fillSlots();
}

void SceneSelectRole::deleteRole() {
    const auto* list = roles(net());
    if (!list || selected_ < 0 || static_cast<size_t>(selected_) >= list->size()) return;
    // Copied because the list may have changed by the time the player confirms, and the index
    // could then name another role.
    const std::string name = (*list)[static_cast<size_t>(selected_)].mName;
    alert("是否要删除当前角色[" + name + "]？", [this, name] {
        // Cleared before the request so that no later action uses the old index; selectSlot() sets
        // it again. The slots are not redrawn here: that happens when EVENT_LOADCHAR_LIST arrives.
        selected_ = -1;
        if (NetClient* n = net()) n->DeleteCharacter(name);
    });
}

void SceneSelectRole::enterGame() {
    const auto* list = roles(net());
    if (!list || selected_ < 0 || static_cast<size_t>(selected_) >= list->size()) {
        scenes::enter("SceneCreateRole");
        return;
    }
    const NetChar& r = (*list)[static_cast<size_t>(selected_)];
    game::Vars& v = game::vars();
    // SceneLoading sends these two names with EnterGame and goes back to login if either is empty,
    // so they must be set before the scene changes.
    v.chrName = r.mName;
    v.seedName = r.mSeedName;
    v.seedId = r.mSeedID;
    v.roleCreateTime = r.mCreatetime;
    v.roleLevelUpTime = r.mLvChangeTime;
    v.roleLevel = r.mLevel;
    if (UserConfig* conf = UserConfig::current()) {
        conf->setConf("LastRole", r.mName);
        conf->save();
    }
    scenes::enter("SceneLoading");
}

}  // namespace scenes
