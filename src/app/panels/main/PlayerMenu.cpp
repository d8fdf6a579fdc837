/*
 * Runs the action menu for another player: equipment, relations, trade, private chat, and team and
 * guild invitations. create() wires the buttons of a given box and hides it; bind() or open() then
 * sets the player's name, without which the actions do nothing. A tapped button first hides the
 * menu and then runs its action, which goes to the network client or opens a panel. PlayerMenuCopy
 * holds the switches for the differences between the places that show the menu. The box and the
 * handlers are linked to the menu by weak references, so neither side keeps the other alive.
 */
#include "app/panels/main/PlayerMenu.h"

#include "app/Const.h"
#include "app/MainRole.h"
#include "app/Session.h"
#include "app/manager/FrameworkModule.h"
#include "app/manager/LayerManager.h"
#include "app/manager/SoundManager.h"
#include "app/net/NetClient.h"
#include "app/ui/MyUtil.h"
#include "app/ui/UIRichText.h"
#include "engine/ui/Text.h"

using namespace engine;
using namespace engine::ui;
using platform::Json;

namespace {

NetClient* net() {
    Session* s = Session::current();
    return s ? s->netClient() : nullptr;
}

void prompt(const std::string& text) {
    if (NetClient* n = net()) n->alertLocalMsg(text);
}

void openPanel(const std::string& name, const Json& data = Json()) {
    LayerManager* m = LayerManager::current();
    if (!m) return;
    // Without data the panel is opened with no event at all. The casts to void give both branches
    // one type, whatever open() returns.
    data.is_null() ? (void)m->open(name) : (void)m->open(name, PanelEvent(data));
}

}  // namespace

PlayerMenuCopy PlayerMenuCopy::targetFrame() { return {}; }

PlayerMenuCopy PlayerMenuCopy::miniChat() {
    PlayerMenuCopy c;
    c.clickSound = true;
    c.refuseOwnName = true;
    c.viewFromChat = true;
    c.tradeSentPrompt = true;
    c.privateChatByOpenData = false;
    c.guildColour = "#FF0000";
    // inviteGroup() then looks the actor id up by name among the nearby players instead of using
    // the bound one.
    c.teamByActorId = false;
    return c;
}

// The two readers ask the current role on every call, so they follow a change of role, and give an
// empty text while there is none. The reference is not const, which lets a caller replace them.
PlayerMenu::Own& PlayerMenu::own() {
    static Own o{[] {
                     MainRole* m = MainRole::current();
                     return m ? m->getAttrText(Const::net_name) : std::string();
                 },
                 [] {
                     MainRole* m = MainRole::current();
                     return m ? m->getAttrText(Const::net_guild_name) : std::string();
                 }};
    return o;
}

PlayerMenu::PlayerMenu(Widget* box, PlayerMenuCopy copy)
    : box_(box ? std::static_pointer_cast<Widget>(box->self()) : nullptr), copy_(std::move(copy)) {}

std::shared_ptr<PlayerMenu> PlayerMenu::create(Widget* box, PlayerMenuCopy copy) {
    std::shared_ptr<PlayerMenu> m(new PlayerMenu(box, std::move(copy)));
    // Wiring cannot move into the constructor: weak_from_this() yields a usable pointer only once
    // a shared_ptr owns the menu.
    m->wire();
    m->hide();
    return m;
}

void PlayerMenu::wire() {
    auto box = box_.lock();
    if (!box) return;
    std::weak_ptr<PlayerMenu> weak = weak_from_this();
    auto on = [&](const char* name, std::function<void(PlayerMenu&)> fn) {
        if (auto* b = Widget::seekWidgetByName(box.get(), name))
            b->addClickEventListener([weak, fn](Widget*) {
                // The lock keeps the menu alive until the action returns; if the menu is already
                // gone, the tap does nothing.
                if (auto m = weak.lock()) {
                    m->hide();
                    fn(*m);
                }
            });
    };
    on("btn_checkequip", [](PlayerMenu& m) { m.checkEquip(); });
    on("btn_addfriend", [](PlayerMenu& m) { m.addRelation(NetClient::kRelationFriend); });
    on("btn_addenemy", [](PlayerMenu& m) { m.addRelation(NetClient::kRelationEnemy); });
    on("btn_shield", [](PlayerMenu& m) { m.addRelation(NetClient::kRelationBlocked); });
    on("btn_applytrade", [](PlayerMenu& m) { m.applyTrade(); });
    on("btn_privatechat", [](PlayerMenu& m) { m.privateChat(); });
    on("btn_invitegroup", [](PlayerMenu& m) { m.inviteGroup(); });
    on("btn_inviteguild", [](PlayerMenu& m) { m.inviteGuild(); });
    // The shared handler has already hidden the menu, so only the click sound is left to do.
    on("btn_closeop", [](PlayerMenu& m) { m.sound(); });
}

void PlayerMenu::bind(const std::string& name, uint32_t actorId) {
    name_ = name;
    actorId_ = actorId;
}

void PlayerMenu::open(const std::string& name) {
    if (name.empty()) return;
    bind(name);
    if (auto box = box_.lock())
        if (auto* t = dynamic_cast<Text*>(Widget::seekWidgetByName(box.get(), "txt_friendname"))) t->setString(name);
    show();
}

void PlayerMenu::show() {
    if (auto box = box_.lock()) box->setVisible(true);
}

void PlayerMenu::hide() {
    if (auto box = box_.lock()) box->setVisible(false);
}

void PlayerMenu::toggle() { isShown() ? hide() : show(); }

bool PlayerMenu::isShown() const {
    auto box = box_.lock();
    return box && box->isVisible();
}

void PlayerMenu::bindToggle(Widget* button) {
    auto box = box_.lock();
    if (!button || !box) return;
    std::weak_ptr<PlayerMenu> weak = weak_from_this();
    button->addClickEventListener([weak](Widget*) {
        if (auto m = weak.lock()) m->toggle();
    });
    WeakRef<Widget> btn(std::static_pointer_cast<Widget>(button->self()));
    // Taps are watched on the box's parent where it has one, so that places outside the box are
    // covered too.
    Node* host = box->getParent() ? box->getParent() : box.get();
    MyUtil::clickOtherPlace(host, [weak, btn](Vec2 p) {
        auto m = weak.lock();
        if (!m || !m->isShown()) return;
        auto b = btn.lock();
        auto box = m->box_.lock();
        // A tap on the button is left to its own handler. Hiding the menu here as well would work
        // against the toggle, which could then open it again. Taps inside the box belong to its
        // buttons.
        if ((b && b->hitTest(p)) || (box && box->hitTest(p))) return;
        m->hide();
    });
}

void PlayerMenu::sound() const {
    if (!copy_.clickSound) return;
    if (FrameworkModule* fw = FrameworkModule::current()) fw->sound().playClickSound();
}

// True means the player has been told and the caller must stop. Where copy_.refuseOwnName is off,
// the own name passes.
bool PlayerMenu::refusedOwn(const char* text) const {
    if (!copy_.refuseOwnName || name_ != own().name()) return false;
    prompt(text);
    return true;
}

void PlayerMenu::checkEquip() {
    if (name_.empty()) return;
    // The target frame's variant knows the actor id and sends it along. The chat variant closes
    // the chat, goes by name alone, and shows the role's own panel when the name is the player's
    // own.
    if (!copy_.viewFromChat) {
        openPanel("Panel_other_avatar", {{"avatarId", actorId_}, {"avatarName", name_}});
        return;
    }
    if (LayerManager* m = LayerManager::current()) m->close("Panel_chat", false);
    if (name_ == own().name())
        openPanel("Panel_role");
    else
        openPanel("Panel_other_avatar", {{"avatarName", name_}});
}

void PlayerMenu::addRelation(int relation) {
    NetClient* n = net();
    sound();
    if (!n || name_.empty()) return;
    const bool friendly = relation == NetClient::kRelationFriend, rival = relation == NetClient::kRelationEnemy;
    if (refusedOwn(friendly ? "不能加自己为好友" : rival ? "不能加自己为对手" : "不能屏蔽自己")) return;
    auto it = n->mFriends.find(name_);
    // A relation that already stands is not sent again. Friend and enemy say so; a repeated block
    // ends without a message. A different relation, such as friend to enemy, goes through.
    if (it != n->mFriends.end() && it->second.title == relation) {
        if (friendly) prompt("该玩家已经是您的好友");
        if (rival) prompt("该玩家已经是您的对手");
        return;
    }
    n->FriendChange(name_, relation);
    // Only the prompt gets the escaped name, as markup characters in it would be read as rich
    // text; the request above needs the name as it is.
    const std::string shown = UIRichText::escape(name_);
    prompt(friendly ? "成功添加[" + shown + "]为你的好友"
           : rival  ? "成功添加[" + shown + "]为你的对手"
                    : "您已屏蔽[" + shown + "],可在黑名单中查看");
}

void PlayerMenu::applyTrade() {
    NetClient* n = net();
    sound();
    if (!n || name_.empty() || refusedOwn("不能跟自己交易")) return;
    // If this player has already sent an invitation, the tap accepts it instead of sending a new
    // one back.
    if (!n->mTradeInviter.empty() && name_ == n->mTradeInviter) {
        // Accepting raises the trade line again.
        n->AgreeTradeInvite(name_);
        n->DispatchEvent(Notify::EVENT_POP_ALERT, {{"params", {{"mType", "trade"}, {"data", name_}}}});
    } else {
        if (copy_.tradeSentPrompt) prompt("交易请求已发送,请稍候");
        n->TradeInvite(name_);
    }
    n->PushLuaTable("count.onClientData", Json{{"cmd", "点击交易"}}.dump());
}

void PlayerMenu::privateChat() {
    NetClient* n = net();
    if (!n || name_.empty()) return;
    // The target is set before the panel opens, so it is already in place when the panel starts
    // up.
    n->m_strPrivateChatTarget = name_;
    if (copy_.privateChatByOpenData) {
        openPanel("Panel_chat", {{"type", "private"}});
    } else {
        openPanel("Panel_chat");
        // The call names a function of the chat panel, so it has to follow the opening.
        n->DispatchEvent(Notify::EVENT_CALL_PANEL_FUNC, {{"func", "Panel_chat.privateChat"}, {"params", name_}});
    }
}

void PlayerMenu::inviteGroup() {
    NetClient* n = net();
    sound();
    if (!n || name_.empty() || refusedOwn("不能邀请自己")) return;
    const NearGroup* record = nullptr;
    uint32_t id = actorId_;
    if (!copy_.teamByActorId) {
        // An id of 0 means that nobody nearby has this name; no group record is looked up then. If
        // several match, the last one visited counts.
        id = 0;
        for (const auto& [pid, p] : n->nearPlayers)
            if (p.pname == name_) id = pid;
    }
    if (id > 0) {
        auto it = n->nearByGroupInfo.find(id);
        if (it != n->nearByGroupInfo.end()) record = &it->second;
    }
    // A role without a group asks to join the target's group if one is on record, and otherwise
    // invites. A role in a group can invite only a target with no recorded group, and only as its
    // leader.
    if (n->mGroupMembers.empty()) {
        if (record) {
            prompt("已申请入队，请等待批准");
            n->JoinGroup(record->group_id);
        } else {
            n->InviteGroup(name_);
        }
    } else if (record) {
        prompt("对方有队伍，无法组队");
    } else if (n->mCharacter.mGroupLeader != own().name()) {
        prompt("队长才能邀请组队");
    } else {
        n->InviteGroup(name_);
    }
}

// Builds the chat line with a clickable guild name, then takes out every '@'. If a colon stands
// between the '@' and the next '>', everything up to the last such colon goes too: a name that
// enters the loop as "a@x:b" leaves it as "ab", and so does "a@b".
std::string PlayerMenu::guildInvitation(const std::string& guild, const std::string& colour) {
    const std::string g = UIRichText::escape(guild);
    std::string text = "热血行会<a color='" + colour + "' href='event:guild_" + g + "'>[" + g + "]</a>高举聚义大旗，欢迎有志之士加入共创辉煌！";
    size_t at;
    size_t from = 0;
    while ((at = text.find('@', from)) != std::string::npos) {
        const size_t close = text.find('>', at);
        const size_t colon = text.rfind(':', close == std::string::npos ? std::string::npos : close);
        if (colon != std::string::npos && colon > at)
            text.erase(at, colon - at + 1);
        else
            text.erase(at, 1);
        // The search resumes at the cut, because the character that moved into this place may be
        // another '@'. Each pass removes at least one character, so the loop ends.
        from = at;
    }
    return text;
}

void PlayerMenu::inviteGuild() {
    NetClient* n = net();
    sound();
    if (!n || name_.empty()) return;
    const std::string guild = own().guild();
    if (guild.empty()) {
        prompt("你还没有行会！");
        return;
    }
    if (refusedOwn("不能邀请自己")) return;
    n->m_strPrivateChatTarget = name_;
    // The invitation travels as an ordinary private message, which is why the chat target is set
    // first, as in privateChat().
    n->PrivateChat(name_, guildInvitation(guild, copy_.guildColour));
}
