/*
 * Drives a box of action buttons aimed at one other player, with the carriers' differences held as
 * data in PlayerMenuCopy. A menu is created, which wires the buttons and hides the box, and is
 * then given a target by bind or open. A tapped button hides the box and runs its entry on the
 * bound name, id and online state. The entries fetch the session anew, turn away what does not
 * apply with a prompt or silently, and otherwise send a request or open a panel.
 */
#include "app/panels/social/PlayerMenu.h"

#include "app/core/Const.h"
#include "app/ui/WidgetKit.h"
#include "app/world/MainRole.h"
#include "app/manager/FrameworkModule.h"
#include "app/manager/LayerManager.h"
#include "app/manager/SoundManager.h"
#include "app/net/ChatMarkup.h"
#include "app/screen/ScreenContext.h"
#include "app/services/GameWorld.h"
#include "app/ui/MyUtil.h"
#include "app/ui/UIRichText.h"
#include "engine/ui/Text.h"
#include "platform/Log.h"

#include <algorithm>

using namespace engine;
using namespace engine::ui;
using platform::Json;

namespace {

// A text attribute of the own role, as the main-role service knows it ("" without one).
std::string ownText(int attrId) {
    // The empty result cannot be mistaken for a target's name, as the entries return on an empty
    // name before they compare.
    services::MainRole* role = services::mainRole();
    services::Avatar* avatar = role ? role->getMainRole() : nullptr;
    return avatar ? avatar->textAttr(attrId) : std::string();
}

void prompt(const std::string& text) {
    // Without a session the text is dropped.
    if (auto n = screen::ctx().net()) n->notices().alertLocalMsg(text);
}

void openPanel(const std::string& name, const Json& data = Json()) {
    LayerManager* m = LayerManager::current();
    if (!m) return;
    // Null data opens the panel by name alone; otherwise the data travels in a PanelEvent.
    data.is_null() ? (void)m->open(name) : (void)m->open(name, PanelEvent(data));
}

}  // namespace

// The plain defaults: eight buttons, no click sound, the own name not refused, and the team record
// looked up by actor id alone.
PlayerMenuCopy PlayerMenuCopy::targetFrame() { return {}; }

PlayerMenuCopy PlayerMenuCopy::miniChat() {
    // Built on the chat window's copy, so a change there reaches this one too, including closing
    // the chat before equipment is viewed.
    PlayerMenuCopy c = chatWindow();
    c.privateChat = PrivateChat::OpenThenSwitch;
    c.blockedNotice = false;
    c.guildColour = "#FF0000";
    return c;
}

// The family of the social screens: sounds, refuses the own name, opens the own sheet for it.
static PlayerMenuCopy family() {
    PlayerMenuCopy c;
    c.clickSound = true;
    c.refuseOwnName = true;
    c.ownSheet = true;
    c.blockedNotice = true;
    // Lets inviteGroup search the players in view by name when the carrier bound no actor id, as a
    // friend's row opened with id 0 does.
    c.teamByActorId = false;
    return c;
}

PlayerMenuCopy PlayerMenuCopy::chatWindow() {
    PlayerMenuCopy c = family();
    c.closesChat = true;
    c.tradeSentPrompt = true;
    // Relies on setPrivateChatHandler: without a handler the entry sets the chat partner and shows
    // nothing.
    c.privateChat = PrivateChat::SwitchTab;
    return c;
}

PlayerMenuCopy PlayerMenuCopy::team() {
    PlayerMenuCopy c = family();
    c.checksOnline = true;
    return c;
}

PlayerMenuCopy PlayerMenuCopy::friends() {
    PlayerMenuCopy c = family();
    c.checksOnline = true;
    return c;
}

PlayerMenuCopy PlayerMenuCopy::rankings() {
    PlayerMenuCopy c = family();
    // Replaces the default list of eight; wire passes over a button whose name is not here.
    c.items = {"btn_checkequip", "btn_addfriend", "btn_privatechat", "btn_inviteguild"};
    c.header = "txt_name";
    c.checksOnline = true;
    c.hideOnAnyTap = true;
    return c;
}

PlayerMenuCopy PlayerMenuCopy::guildMembers() {
    PlayerMenuCopy c = family();
    c.items = {"btn_checkequip", "btn_privatechat"};
    c.checksOnline = true;
    c.privateChat = PrivateChat::OpenWithTarget;
    return c;
}


// The box is held weakly, so the menu does not keep its carrier's widgets alive. Each use locks it
// first, and a null or destroyed box turns showing and hiding into no-ops.
PlayerMenu::PlayerMenu(Widget* box, PlayerMenuCopy copy)
    : box_(box ? std::static_pointer_cast<Widget>(box->self()) : nullptr), copy_(std::move(copy)) {}

std::shared_ptr<PlayerMenu> PlayerMenu::create(Widget* box, PlayerMenuCopy copy) {
    std::shared_ptr<PlayerMenu> m(new PlayerMenu(box, std::move(copy)));
    // Wiring has to wait until the shared pointer exists: inside the constructor weak_from_this
    // would be empty and the buttons would do nothing.
    m->wire();
    m->hide();
    return m;
}

void PlayerMenu::wire() {
    auto box = box_.lock();
    if (!box) return;
    // The click handlers hold the menu weakly. Once its owner lets go of it, a tap on a button
    // that is still there has no effect.
    std::weak_ptr<PlayerMenu> weak = weak_from_this();
    const auto& items = copy_.items;
    auto on = [&](const char* name, std::function<void(PlayerMenu&)> fn) {
        // The close button is wired whether or not the carrier's item list names it.
        const bool close = std::string_view(name) == "btn_closeop";
        if (!close && std::find(items.begin(), items.end(), name) == items.end()) return;
        // Some menus have no close button of their own.
        if (auto* b = kit::find(box.get(), name, close ? kit::Need::Optional : kit::Need::Required))

            b->addClickEventListener([weak, fn](Widget*) {
                // The locked pointer keeps the menu alive until the entry returns, even if the
                // entry closes the carrier that owns it. Hiding comes first, so the box is gone
                // before a panel or prompt appears.
                if (auto m = weak.lock()) {
                    m->hide();
                    fn(*m);
                }
            });
    };
    on("btn_checkequip", [](PlayerMenu& m) { m.checkEquip(); });
    on("btn_addfriend", [](PlayerMenu& m) { m.addRelation(screen::FriendsView::kRelationFriend); });
    on("btn_addenemy", [](PlayerMenu& m) { m.addRelation(screen::FriendsView::kRelationEnemy); });
    on("btn_shield", [](PlayerMenu& m) { m.addRelation(screen::FriendsView::kRelationBlocked); });
    on("btn_applytrade", [](PlayerMenu& m) { m.applyTrade(); });
    on("btn_privatechat", [](PlayerMenu& m) { m.privateChat(); });
    on("btn_invitegroup", [](PlayerMenu& m) { m.inviteGroup(); });
    on("btn_inviteguild", [](PlayerMenu& m) { m.inviteGuild(); });
    on("btn_closeop", [](PlayerMenu& m) { m.sound(); });
    if (copy_.hideOnAnyTap) {
        // The tap area is the box's parent, or the box itself when it has none.
        Node* host = box->getParent() ? box->getParent() : box.get();
        MyUtil::clickOtherPlace(host, [weak](Vec2) {
            if (auto m = weak.lock()) m->hide();
        });
    }
}

void PlayerMenu::bind(const std::string& name, uint32_t actorId, std::optional<bool> online) {
    // All three values are replaced together: a call with the name alone resets the id to 0 and
    // the online state to unknown, so nothing of the previous target remains.
    name_ = name;
    actorId_ = actorId;
    online_ = online;
}

void PlayerMenu::open(const std::string& name, uint32_t actorId, std::optional<bool> online) {
    // An empty name leaves the earlier target and the box's visibility as they were.
    if (name.empty()) return;
    bind(name, actorId, online);
    if (auto box = box_.lock())
        if (auto* t = kit::find<Text>(box.get(), copy_.header)) t->setString(name);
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
    // A destroyed box counts as hidden.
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
    Node* host = box->getParent() ? box->getParent() : box.get();
    MyUtil::clickOtherPlace(host, [weak, btn](Vec2 p) {
        auto m = weak.lock();
        if (!m || !m->isShown()) return;
        auto b = btn.lock();
        auto box = m->box_.lock();
        // Taps on the box are left to its buttons. A tap on the toggle button is left to its click
        // handler; hiding here as well would make that handler open the menu again.
        if ((b && b->hitTest(p)) || (box && box->hitTest(p))) return;
        m->hide();
    });
}

void PlayerMenu::sound() const {
    if (!copy_.clickSound) return;
    if (FrameworkModule* fw = FrameworkModule::current()) fw->sound().playClickSound();
}

bool PlayerMenu::refusedOwn(const char* text) const {
    // True is returned only after the prompt was given, so callers just stop. A copy that does not
    // refuse the own name lets it through to the request.
    if (!copy_.refuseOwnName || name_ != ownText(Const::net_name)) return false;
    prompt(text);
    return true;
}

void PlayerMenu::checkEquip() {
    if (name_.empty()) return;
    // Only a known offline state stops the entry: an unset optional is not equal to false, so a
    // target bound without an online state passes.
    if (copy_.checksOnline && online_ == false) {
        prompt("玩家不在线，无法查看");
        return;
    }
    // This variant passes the actor id along with the name and makes no exception for the own
    // name.
    if (!copy_.ownSheet) {
        openPanel("Panel_other_avatar", {{"avatarId", actorId_}, {"avatarName", name_}});
        return;
    }
    if (copy_.closesChat)
        if (LayerManager* m = LayerManager::current()) m->close("Panel_chat", false);
    if (name_ == ownText(Const::net_name))
        openPanel("Panel_role");
    else
        openPanel("Panel_other_avatar", {{"avatarName", name_}});
}

void PlayerMenu::addRelation(int relation) {
    auto n = screen::ctx().net();
    sound();
    if (!n || name_.empty()) return;
    const bool friendly = relation == screen::FriendsView::kRelationFriend, rival = relation == screen::FriendsView::kRelationEnemy;
    // A relation that is neither friend nor rival is treated as blocking, here and in the prompts
    // below.
    if (refusedOwn(friendly ? "不能加自己为好友" : rival ? "不能加自己为对手" : "不能屏蔽自己")) return;
    auto it = n->friends()->mFriends.find(name_);
    // Only the same relation ends here. A friend (100) picked as rival (50) goes on and is sent as
    // a change.
    if (it != n->friends()->mFriends.end() && it->second.title == relation) {
        if (friendly) prompt("该玩家已经是您的好友");
        if (rival) prompt("该玩家已经是您的对手");
        // Without blockedNotice the repeated block ends silently; no request is sent either way.
        if (!friendly && !rival && copy_.blockedNotice) prompt("该玩家已在您的黑名单中");
        return;
    }
    n->friends().FriendChange(name_, relation);
    // The server answers the change; until then the notice says only that it was asked for.
    const std::string shown = UIRichText::escape(name_);
    // The prompt carries the escaped name, so markup characters in it are not read as rich text;
    // the request above took the name as it is.
    prompt(friendly ? "已发送添加[" + shown + "]为好友的请求"
           : rival  ? "已发送添加[" + shown + "]为对手的请求"
                    : "已发送屏蔽[" + shown + "]的请求,可在黑名单中查看");
}

void PlayerMenu::applyTrade() {
    auto n = screen::ctx().net();
    sound();
    if (!n || name_.empty() || refusedOwn("不能跟自己交易")) return;
    // If the target has already invited the own player, the same button accepts that invitation
    // instead of sending a new one.
    if (!n->trade()->mTradeInviter.empty() && name_ == n->trade()->mTradeInviter) {
        // Accepting raises the trade line again.
        n->trade().AgreeTradeInvite(name_);
        n->DispatchEvent(Notify::EVENT_POP_ALERT, {{"params", {{"mType", "trade"}, {"data", name_}}}});
    } else {
        if (copy_.tradeSentPrompt) prompt("交易请求已发送,请稍候");
        n->trade().TradeInvite(name_);
    }
    // Reported for an acceptance as well as for an invitation, but not after the early returns
    // above.
    n->script().PushLuaTable("count.onClientData", Json{{"cmd", "点击交易"}}.dump());
}

void PlayerMenu::privateChat() {
    auto n = screen::ctx().net();
    if (!n || name_.empty()) return;
    using P = PlayerMenuCopy::PrivateChat;
    // Leaves before the partner is set below, because here the panel receives the target in its
    // opening data.
    if (copy_.privateChat == P::OpenWithTarget) {
        openPanel("Panel_chat", {{"type", "private"}, {"target", name_}});
        return;
    }
    // Set before a panel opens or the handler runs, so both find the partner in place.
    n->chat().setPrivateChatTarget(name_);
    switch (copy_.privateChat) {
        case P::OpenWithType: openPanel("Panel_chat", {{"type", "private"}}); break;
        case P::OpenThenSwitch:
            openPanel("Panel_chat");
            // The call is addressed to the chat panel, so it has to follow the opening.
            n->DispatchEvent(Notify::EVENT_CALL_PANEL_FUNC, {{"func", "Panel_chat.privateChat"}, {"params", name_}});
            break;
        case P::SwitchTab:
            if (privateHandler_) privateHandler_(name_);
            break;
        case P::OpenWithTarget: break;
    }
}

void PlayerMenu::inviteGroup() {
    auto n = screen::ctx().net();
    sound();
    if (!n || name_.empty() || refusedOwn("不能邀请自己")) return;
    const NearGroup* record = nullptr;
    uint32_t id = actorId_;
    // A bound id takes precedence; the search by name runs only for id 0 and where the copy allows
    // it.
    if (!copy_.teamByActorId && id == 0) {
        for (const auto& [pid, p] : n->lasting()->nearPlayers)
            if (p.pname == name_) id = pid;
    }
    if (id > 0) {
        auto it = n->lasting()->nearByGroupInfo.find(id);
        // Without a record, for instance for a player out of view, the target is handled as having
        // no team.
        if (it != n->lasting()->nearByGroupInfo.end()) record = &it->second;
    }
    // With no own team, a target in a team is asked to let the own player join and one without is
    // invited. With an own team, a target that has one is turned down first, and only then is it
    // checked that the own player leads.
    if (n->team()->mGroupMembers.empty()) {
        if (record) {
            prompt("已申请入队，请等待批准");
            n->team().JoinGroup(record->group_id);
        } else {
            n->team().InviteGroup(name_);
        }
    } else if (record) {
        prompt("对方有队伍，无法组队");
    } else if (n->character()->mCharacter.mGroupLeader != ownText(Const::net_name)) {
        prompt("队长才能邀请组队");
    } else {
        n->team().InviteGroup(name_);
    }
}

std::string PlayerMenu::stripAtStretches(std::string text) {
    size_t at;
    size_t from = 0;
    while ((at = text.find('@', from)) != std::string::npos) {
        const size_t close = text.find('>', at);
        const size_t colon = text.rfind(':', close == std::string::npos ? std::string::npos : close);
        // The backward search can also meet a colon in front of the "@", which must not count. In
        // "a@bob:hi>c" the "@" is at 1 and the colon at 5, so five characters go and "ahi>c"
        // remains. The search then resumes at the same index, where the following text has moved
        // up.
        if (colon != std::string::npos && colon > at) {
            text.erase(at, colon - at + 1);
            from = at;
        } else {
            from = at + 1;
        }
    }
    return text;
}

std::string PlayerMenu::guildInvitation(const std::string& guild, const std::string& colour) {
    // Escaped once for both places, the link's event and the visible text. A guild X gives a link
    // to event:guild_X shown as [X].
    const std::string g = UIRichText::escape(guild);
    return stripAtStretches("热血行会<a color='" + colour + "' href='event:guild_" + g + "'>[" + g +
                            "]</a>高举聚义大旗，欢迎有志之士加入共创辉煌！");
}

void PlayerMenu::inviteGuild() {
    auto n = screen::ctx().net();
    sound();
    if (!n || name_.empty()) return;
    const std::string guild = ownText(Const::net_guild_name);
    // Checked before the own name, so a player without a guild gets this prompt even when the
    // target is the own name.
    if (guild.empty()) {
        prompt("你还没有行会！");
        return;
    }
    if (refusedOwn("不能邀请自己")) return;
    // A name that fails this check is only logged: no prompt appears and nothing is sent.
    if (!ChatMarkup::isGuildName(guild)) {
        platform::log("player menu: the guild name \"{}\" cannot go into an invitation", guild);
        return;
    }
    // The invitation travels as a private message, so the target also becomes the current private
    // chat partner.
    n->chat().setPrivateChatTarget(name_);
    n->chat().PrivateChat(name_, guildInvitation(guild, copy_.guildColour));
}
