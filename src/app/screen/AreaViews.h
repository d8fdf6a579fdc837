#pragma once

#include <utility>

#include "app/net/NetClientCore.h"
#include "app/net/state/CharacterState.h"
#include "app/net/state/ChatState.h"
#include "app/net/state/CombatState.h"
#include "app/net/state/FriendsState.h"
#include "app/net/state/GuildState.h"
#include "app/net/state/ItemsState.h"
#include "app/net/state/LastingState.h"
#include "app/net/state/LoginState.h"
#include "app/net/state/MailState.h"
#include "app/net/state/MapState.h"
#include "app/net/state/NoticeState.h"
#include "app/net/state/ScriptState.h"
#include "app/net/state/TeamState.h"
#include "app/net/state/TradeState.h"

namespace screen {

// One message area of the live network client as a screen sees it: the area's state, read-only
// (`view->mField` or `view.state()`), and the requests of that area. A view is a handle of the
// client it was taken from; a screen takes it when it needs it and keeps none across frames.
template <class State>
class AreaView {
public:
    explicit AreaView(NetClientCore& net) : net_(&net) {}
    const State& state() const { return stateOf<State>(*net_); }
    const State* operator->() const { return &state(); }

protected:
    NetClientCore& net() const { return *net_; }
    State& mutableState() const { return stateOf<State>(*net_); }

private:
    NetClientCore* net_;
};

// A call of the network client offered by a view, with the client's own parameters and defaults.
#define SCREEN_VIEW_CALL(name)                                   \
    template <class... A>                                        \
    decltype(auto) name(A&&... a) const {                        \
        return net().name(std::forward<A>(a)...);                \
    }

class LoginView : public AreaView<LoginState> {
public:
    using AreaView::AreaView;
    bool connected() const { return net().connected(); }
    bool reloginPending() const { return net().reloginPending(); }
    SCREEN_VIEW_CALL(Authenticate)
    SCREEN_VIEW_CALL(ListCharacter)
    SCREEN_VIEW_CALL(DeleteCharacter)
    SCREEN_VIEW_CALL(CreateCharacter)
    SCREEN_VIEW_CALL(EnterGame)
    SCREEN_VIEW_CALL(UpdateTicket)
    SCREEN_VIEW_CALL(SocketConnectClosed)
    SCREEN_VIEW_CALL(getServerParam)
};

// The server-script channel.
class ScriptView : public AreaView<ScriptState> {
public:
    using AreaView::AreaView;
    SCREEN_VIEW_CALL(PushLuaTable)
    SCREEN_VIEW_CALL(ServerScript)
    SCREEN_VIEW_CALL(ServerAlertConfirm)
    SCREEN_VIEW_CALL(ServerAlertCancel)
};

// The bag, the worn items and the item definitions.
class ItemsView : public AreaView<ItemsState> {
public:
    using AreaView::AreaView;
    SCREEN_VIEW_CALL(BagUseItem)
    SCREEN_VIEW_CALL(UndressItem)
    SCREEN_VIEW_CALL(ItemPositionExchange)
    SCREEN_VIEW_CALL(DropItem)
    SCREEN_VIEW_CALL(SortItem)
    SCREEN_VIEW_CALL(SplitItem)
    SCREEN_VIEW_CALL(ShowFashion)
    SCREEN_VIEW_CALL(GetItemDesp)
    SCREEN_VIEW_CALL(AddBagSlot)
    SCREEN_VIEW_CALL(AddDepotSlot)
    SCREEN_VIEW_CALL(UpgradeEquip)
    SCREEN_VIEW_CALL(MergeSteel)
    SCREEN_VIEW_CALL(EquipExchangeUpgrade)
    SCREEN_VIEW_CALL(EquipReRandAdd)
    SCREEN_VIEW_CALL(DestoryItem)
    SCREEN_VIEW_CALL(PickUp)
    SCREEN_VIEW_CALL(ItemTalk)
    SCREEN_VIEW_CALL(getNetItem)
    SCREEN_VIEW_CALL(getQiangHuaItem)
    SCREEN_VIEW_CALL(getItemPosByType)
    SCREEN_VIEW_CALL(getNetItemById)
    SCREEN_VIEW_CALL(getTypeItemNum)
    SCREEN_VIEW_CALL(getGemNumByType)
    SCREEN_VIEW_CALL(getBagCount)
    SCREEN_VIEW_CALL(isBagFull)
    SCREEN_VIEW_CALL(isPosInBag)
    SCREEN_VIEW_CALL(getLeftBagNum)
    SCREEN_VIEW_CALL(checkBagFull)
    // The cached definition, or null after asking the server for it.
    SCREEN_VIEW_CALL(getItemDefByID)
    SCREEN_VIEW_CALL(getItemDefByName)
    SCREEN_VIEW_CALL(getItemDef)
};

// The own role: attributes, attack mode, short cuts, mount.
class CharacterView : public AreaView<CharacterState> {
public:
    using AreaView::AreaView;
    SCREEN_VIEW_CALL(Turn)
    SCREEN_VIEW_CALL(ChangeAttackMode)
    SCREEN_VIEW_CALL(Relive)
    SCREEN_VIEW_CALL(ChangeMount)
    SCREEN_VIEW_CALL(freshHPMP)
    SCREEN_VIEW_CALL(SaveShortcut)
    SCREEN_VIEW_CALL(getNetAttr)
    uint32_t mainRoleId() const { return net().mainRoleId(); }
    bool mainRoleExists() const { return net().mainRoleExists(); }
    // The collect overlay ends a mount request and a dig when it closes.
    void endMountAndDig() const {
        mutableState().m_bReqMountUp = false;
        mutableState().m_IsWaBao = false;
    }
};

// The map, its links and NPCs.
class MapView : public AreaView<MapState> {
public:
    using AreaView::AreaView;
    SCREEN_VIEW_CALL(DirectFly)
    SCREEN_VIEW_CALL(StartCollect)
    SCREEN_VIEW_CALL(NpcShop)
};

// Skills, states and the task list.
class CombatView : public AreaView<CombatState> {
public:
    using AreaView::AreaView;
    SCREEN_VIEW_CALL(UseSkill)
    SCREEN_VIEW_CALL(CountDownFinish)
    // The task tracker keeps the task list it shows: a task record replaces the one of its id.
    void setTask(int id, NetTask task) const { mutableState().mTasks[id] = std::move(task); }
    void eraseTask(int id) const { mutableState().mTasks.erase(id); }
};

class FriendsView : public AreaView<FriendsState> {
public:
    using AreaView::AreaView;
    static constexpr int kRelationBlocked = NetClientCore::kRelationBlocked;
    static constexpr int kRelationFriend = NetClientCore::kRelationFriend;
    static constexpr int kRelationEnemy = NetClientCore::kRelationEnemy;
    SCREEN_VIEW_CALL(isBlocked)
    SCREEN_VIEW_CALL(FriendChange)
    SCREEN_VIEW_CALL(FriendFresh)
    SCREEN_VIEW_CALL(InfoPlayer)
    SCREEN_VIEW_CALL(CheckPlayerEquip)
};

// Chat channels and talks with NPCs, players and items.
class ChatView : public AreaView<ChatState> {
public:
    using AreaView::AreaView;
    SCREEN_VIEW_CALL(NormalChat)
    SCREEN_VIEW_CALL(MapChat)
    SCREEN_VIEW_CALL(WorldChat)
    SCREEN_VIEW_CALL(GuildChat)
    SCREEN_VIEW_CALL(GroupChat)
    SCREEN_VIEW_CALL(HornChat)
    SCREEN_VIEW_CALL(PrivateChat)
    SCREEN_VIEW_CALL(NpcTalk)
    SCREEN_VIEW_CALL(PlayerTalk)
    // The player the private channel talks to (the chat screen and the player menu choose it).
    void setPrivateChatTarget(std::string name) const { mutableState().m_strPrivateChatTarget = std::move(name); }
};

class TeamView : public AreaView<TeamState> {
public:
    using AreaView::AreaView;
    SCREEN_VIEW_CALL(CreateGroup)
    SCREEN_VIEW_CALL(LeaveGroup)
    SCREEN_VIEW_CALL(InviteGroup)
    SCREEN_VIEW_CALL(JoinGroup)
    SCREEN_VIEW_CALL(AgreeInviteGroup)
    SCREEN_VIEW_CALL(AgreeJoinGroup)
    SCREEN_VIEW_CALL(GroupKickMember)
    SCREEN_VIEW_CALL(GroupSetLeader)
};

class GuildView : public AreaView<GuildState> {
public:
    using AreaView::AreaView;
    SCREEN_VIEW_CALL(ListGuild)
    SCREEN_VIEW_CALL(GetGuildInfo)
    SCREEN_VIEW_CALL(SetGuildInfo)
    SCREEN_VIEW_CALL(CreateGuild)
    SCREEN_VIEW_CALL(JoinGuild)
    SCREEN_VIEW_CALL(ListGuildMember)
    SCREEN_VIEW_CALL(ChangeGuildMemberTitle)
    SCREEN_VIEW_CALL(LeaveGuild)
    SCREEN_VIEW_CALL(RequestGuildNotices)
    SCREEN_VIEW_CALL(RequestMyGuildGift)
    SCREEN_VIEW_CALL(GuildReperotry)
    SCREEN_VIEW_CALL(getGuildByName)
    SCREEN_VIEW_CALL(removeGuildGift)
    SCREEN_VIEW_CALL(pruneGuildGifts)
    const NetGuild* findGuild(std::string_view name) const { return net().findGuild(name); }
    // The guild screens keep the guild list and the own guild's members in the order they show
    // them, and find a row by its index into that list.
    void orderGuildList(void (*sort)(std::vector<NetGuild>&)) const { sort(mutableState().mGuildList); }
    void orderMembers(std::string_view guild, void (*sort)(std::vector<GuildMember>&)) const {
        if (NetGuild* g = net().findGuild(guild)) sort(g->mRealMembers);
    }
    void orderNotices(int kind, void (*sort)(std::vector<std::string>&)) const { sort(mutableState().GuildNotices[kind]); }
    // The guild's notices of one kind (2 the log, 1 the red-packet record); empty before any came.
    const std::vector<std::string>& notices(int kind) const {
        static const std::vector<std::string> none;
        auto it = state().GuildNotices.find(kind);
        return it == state().GuildNotices.end() ? none : it->second;
    }
};

// Trades, shops, rankings and the collect state.
class TradeView : public AreaView<TradeState> {
public:
    using AreaView::AreaView;
    SCREEN_VIEW_CALL(TradeAddItem)
    SCREEN_VIEW_CALL(TradeInvite)
    SCREEN_VIEW_CALL(AgreeTradeInvite)
    SCREEN_VIEW_CALL(TradeSubmit)
    SCREEN_VIEW_CALL(TradeAddVcoin)
    SCREEN_VIEW_CALL(TradeAddGameMoney)
    SCREEN_VIEW_CALL(TradeSubItem)
    SCREEN_VIEW_CALL(TradeBuyItem)
    SCREEN_VIEW_CALL(CloseTrade)
    SCREEN_VIEW_CALL(VcoinShopList)
    SCREEN_VIEW_CALL(VcoinShopBuy)
    SCREEN_VIEW_CALL(NpcBuy)
    SCREEN_VIEW_CALL(NpcBuy2)
    SCREEN_VIEW_CALL(NPCSell)
    SCREEN_VIEW_CALL(GetChartInfo)
    SCREEN_VIEW_CALL(storeTradeRecord)
    SCREEN_VIEW_CALL(tradeRecordText)
    // The collect overlay: a collect starts (the request is answered) and ends.
    void setCollecting(bool on) const {
        mutableState().m_bCollecting = on;
        if (on) mutableState().m_bReqCollect = false;
    }
};

// Mail, marriage and the enhancement values of the worn items.
class MailView : public AreaView<MailState> {
public:
    using AreaView::AreaView;
    SCREEN_VIEW_CALL(getMails)
    SCREEN_VIEW_CALL(readMail)
    SCREEN_VIEW_CALL(getMailAward)
    SCREEN_VIEW_CALL(deleteMail)
    SCREEN_VIEW_CALL(MarryInvite)
    SCREEN_VIEW_CALL(DivorceInvite)
    SCREEN_VIEW_CALL(MarryAgreeOrNot)
    SCREEN_VIEW_CALL(DivorceAgreeOrNot)
    SCREEN_VIEW_CALL(coupleInfo)
    // The mail screen marks a mail opened when it shows it (its place in the lasting mail list).
    void markOpened(size_t index) const {
        auto& mails = stateOf<LastingState>(net()).mails;
        if (index < mails.size()) mails[index].isOpen = 1;
    }
};

// The notice queues and the notices a screen raises.
class NoticeView : public AreaView<NoticeState> {
public:
    using AreaView::AreaView;
    SCREEN_VIEW_CALL(alert)
    SCREEN_VIEW_CALL(alertLocalMsg)
    SCREEN_VIEW_CALL(dispatchChangeAlertMsg)
    static NetClientCore::AlertPlaces alertPlaces(int lv) { return NetClientCore::alertPlaces(lv); }
};

// What outlives a login: the own actor id, nearby players and teams, mails, guild gifts.
class LastingView : public AreaView<LastingState> {
public:
    using AreaView::AreaView;
};

#undef SCREEN_VIEW_CALL

// The areas of the live network client. Empty (false) without one; `->` and `*` reach the areas
// the same way on a handle and on a reference, so a helper can take `const NetViews&`.
class NetViews {
public:
    NetViews() = default;
    explicit NetViews(NetClientCore* net) : net_(net) {}
    explicit operator bool() const { return net_ != nullptr; }
    const NetViews* operator->() const { return this; }
    const NetViews& operator*() const { return *this; }

    LoginView login() const { return LoginView(*net_); }
    ScriptView script() const { return ScriptView(*net_); }
    ItemsView items() const { return ItemsView(*net_); }
    CharacterView character() const { return CharacterView(*net_); }
    MapView map() const { return MapView(*net_); }
    CombatView combat() const { return CombatView(*net_); }
    FriendsView friends() const { return FriendsView(*net_); }
    ChatView chat() const { return ChatView(*net_); }
    TeamView team() const { return TeamView(*net_); }
    GuildView guild() const { return GuildView(*net_); }
    TradeView trade() const { return TradeView(*net_); }
    MailView mail() const { return MailView(*net_); }
    NoticeView notices() const { return NoticeView(*net_); }
    LastingView lasting() const { return LastingView(*net_); }

    // The client's event bus: what a screen raises for others and listens to.
    EventBus& bus() const { return *net_; }
    void DispatchEvent(std::string_view name) const { net_->DispatchEvent(name); }
    void DispatchEvent(std::string_view name, platform::Json fields, bool checkMainRole = false) const {
        net_->DispatchEvent(name, std::move(fields), checkMainRole);
    }
    native::NetCC* netCC() const { return net_->netCC(); }
    native::CCGhostManager* ghosts() const { return net_->ghosts(); }

private:
    NetClientCore* net_ = nullptr;
};

}  // namespace screen
