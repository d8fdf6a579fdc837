#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/net/EventBus.h"
#include "app/net/NetProtocol.h"
#include "app/net/NetRecords.h"
#include "app/net/Notify.h"
#include "native/net/ByteArray.h"
#include "native/net/SocketManager.h"

class Session;
namespace services {
class ActorViews;
class MainRole;
class PanelFramework;
}  // namespace services
namespace native {
class NetCC;
class CCGhostManager;
}  // namespace native

// Build flags: global switches that are off unless the build turns them on.
struct NetBuildFlags {
    bool PLATFORM_TEST = false;
    bool PLATFORM_APPLE_QWRN = false;
};

class NetClientCore;

// The state of one message area (an area struct of app/net/state, or LastingState) inside the
// client that owns that core. Explicitly instantiated for each area in NetClient.cpp, so a file
// that uses it includes this header and its area's state header only.
template <class Area>
Area& stateOf(NetClientCore& net);
template <class Area>
const Area& stateOf(const NetClientCore& net);

// The core of the client's one network client: the TCP session with the game server, the handler
// table of every server message, the event bus of the whole client, the request senders, the
// notices, and the operations the message areas offer. It holds no game state: that is the
// GameState and LastingState of NetClient (NetClient.h), which is the only class built on this
// core; an operation reaches the state of its area through stateOf.
//
// Message areas: each area (login, items, map, ...) is one .cpp file that defines
// `void registerNetArea_<name>(NetClientCore&)` filling NetFunc, and one NET_AREA line in
// NetAreas.def; the NetClient constructor calls every area in that file's order. An area keeps
// its state in its own struct (app/net/state/<Area>State.h); its file includes this header and
// the state headers it reads or writes, never NetClient.h or GameState.h.
class NetClientCore : public EventBus {
public:
    // A handler reads its message (positioned after the id) in wire order: first every field it
    // needs, then, if the message is not bad, it changes state and raises events.
    using Handler = std::function<void(NetClientCore& net, native::ByteArray& msg)>;

    // Connect types, the third argument of connect.
    static constexpr int KUAFU = 1;
    static constexpr int BACK = 2;
    static constexpr int64_t kConnectGuardMs = 5000;

    // The notifies the native game client applies before their handlers run.
    static const std::array<uint16_t, 14> kNativeListenList;
    // Marks the listen list; done once when the module loads, before the client object exists.
    static void markNativeListenList(const std::function<void(uint16_t, bool)>& setNetMsgListen);

    ~NetClientCore() override;

    // --- session ---
    // Connects; while a back-off after an oversize-frame close runs, the connect waits for it.
    void connect(const std::string& host, int port, int connectType = 0);
    // Sign-ins after the server closed a session for an oversize frame back off: 1 s, 2 s, 4 s ...
    // up to kMaxBackoffSeconds. The back-off outlasts the client (each login gets a new one) and
    // starts over after a session that stayed up kBackoffResetMs.
    struct ReconnectBackoff {
        int closes = 0;
        int64_t notBeforeMs = 0;
        int64_t connectedAtMs = 0;
    };
    static ReconnectBackoff& reconnectBackoff();
    static constexpr int kMaxBackoffSeconds = 30;
    static constexpr int64_t kBackoffResetMs = 60000;
    // A failure of the socket session (native event 3, a SocketError code).
    void onSocketError(int code);
    void disconnect(bool reinit = false);
    bool connected() const { return _connected; }
    bool connectGuardActive() const;

    // --- messages ---
    void ParseMsg(native::ByteArray& msg);
    void onMessage(native::ByteArray& msg) { ParseMsg(msg); }
    // The shared send buffer, emptied, with the id written. Every sender starts here.
    native::ByteArray& BuildBA(uint16_t msgid);
    // Sends the shared send buffer.
    void sendMsg();
    void setHandler(uint16_t id, Handler handler) { NetFunc[id] = std::move(handler); }

    // Dispatches only while the main role exists when checkMainRole is set.
    void DispatchEvent(Event& event, bool checkMainRole = false);
    // Without fields the event reads as an empty object and allocates nothing for them.
    void DispatchEvent(std::string_view name);
    void DispatchEvent(std::string_view name, platform::Json fields, bool checkMainRole = false);

    // --- sign-in senders ---
    void Authenticate(int type, std::string_view session, int seed, int authId);
    void ListCharacter();
    void DeleteCharacter(std::string_view name);
    struct Result {
        bool ok = true;
        std::string text;
    };
    Result CreateCharacter(std::string_view name, int job, int gender, std::string_view youke = {});
    void EnterGame(std::string_view name, std::string_view sessionId);

    // --- login area ---
    // The end of the login road, run on a map entry: while the game scene is not running, the
    // entry into the game view is reported and the scene "MainScene" entered. The map area calls
    // it from its map-enter handler.
    void enterGameView();
    static constexpr double kSessionClosedDelay = 3.0;  // seconds
    // True while the return to login after a server close is pending.
    bool reloginPending() const { return sessionClosedTimer_.pending(); }

    // --- server-script channel ---
    // A request to a server script: the entry ("newgui.PanelWing.onPanelData", "RedNodeManager")
    // and its payload, normally the JSON text of an object with `cmd`.
    void PushLuaTable(std::string_view entry, std::string_view payload);
    // The argument of a "click" action link, to the server's script.
    void ServerScript(std::string_view text);
    // The two answers to an EVENT_PANEL_ON_ALERT record (the fields of the "alert" push):
    // confirm sends {actionid, param, args = num} to `path`, cancel {actionid = cancelid, param}.
    void ServerAlertConfirm(const platform::Json& alert, int num);
    void ServerAlertCancel(const platform::Json& alert);
    // Handles one push of the server-script channel: a type and its JSON text.
    void handlePushLuaTable(const std::string& type, std::string_view text);
    // Writes the local trade record of a role (Base64 of its JSON text under "tradeRecord" + name);
    // without a name, of the current role while the main role exists. Empties the trade item lists.
    void storeTradeRecord(std::optional<std::string> name = std::nullopt);

    // --- request senders (senders.cpp) ---
    void Turn(int dir);
    void UseSkill(int skill, int x, int y, uint32_t targetId);
    void PickUp(int itemId, int x = 0, int y = 0);
    void ChangeAttackMode(int mode);
    void Relive(int type);
    void StartCollect(int id);
    void DirectFly(int flyId);
    void BagUseItem(int pos, int typeId, int num = 1);
    void UndressItem(int pos);
    void ItemPositionExchange(int from, int to);
    void DropItem(int pos, int typeId, int number);
    void SortItem(int flag);
    void SplitItem(int pos, int id, int num);
    void ShowFashion(int showWeapon, int showCloth);
    void GetItemDesp(std::optional<int> typeId, std::optional<std::string_view> name);
    void VcoinShopList(int shopId, int flags);
    void NpcBuy(int id, int num);
    // Buys that good of that shop list (the record a screen drew); false when the bag check refused.
    bool NpcBuy(const ShopNpc& shop, const ShopGood& good, int num);
    void NpcBuy2(int page, int pos, std::string_view itemName, int num);
    void TradeAddItem(int pos, int typeId, int price, int flag);
    void TradeInvite(std::string_view name);
    void AgreeTradeInvite(std::string_view inviter);
    void TradeSubmit();
    void TradeAddVcoin(int num);
    void CloseTrade();
    void FriendChange(std::string_view name, int title);
    void InfoPlayer(const std::string& name);
    void CheckPlayerEquip(const std::string& name);
    void ListGuild(int tag);
    void GetGuildInfo(std::string_view name, int flags);
    void SetGuildInfo(std::string_view name, std::string_view desp, std::string_view notice);
    void CreateGuild(std::string_view name, int flags);
    void JoinGuild(std::string_view name, int flags);
    void ListGuildMember(std::string_view name, int listType);
    void ChangeGuildMemberTitle(std::string_view guild, std::string_view member, int dir);
    void LeaveGuild(std::string_view name);
    void RequestGuildNotices(std::string_view guild, int kind);
    void RequestMyGuildGift();
    void GuildReperotry();
    void CreateGroup(int flags);
    void LeaveGroup();
    void InviteGroup(std::string_view name);
    void JoinGroup(int groupId);
    void AgreeInviteGroup(std::string_view name, int id);
    void AgreeJoinGroup(std::string_view name);
    // Chat: false (and a notice) when the text is refused.
    bool NormalChat(std::string_view msg, std::string_view url = {}, int len = 0);
    bool MapChat(std::string_view msg, std::string_view url = {}, int len = 0);
    bool WorldChat(std::string_view msg, std::string_view url = {}, int len = 0);
    bool GuildChat(std::string_view msg, std::string_view url = {}, int len = 0);
    bool GroupChat(std::string_view msg, std::string_view url = {}, int len = 0);
    bool HornChat(std::string_view msg, std::string_view url = {}, int len = 0);
    bool PrivateChat(std::string_view target, std::string_view msg, std::string_view url = {}, int len = 0);
    void NpcTalk(uint32_t npcId, std::string_view param);
    void getMails();
    void readMail(std::string_view mailId);
    void getMailAward(std::string_view mailId);
    void deleteMail(std::string_view mailId);
    void MarryInvite(std::string_view femaleName, std::string_view desp);
    void DivorceInvite(std::string_view name);
    void MarryAgreeOrNot(int agree, std::string_view maleName, std::string_view maleDesp, std::string_view femaleName,
                         std::string_view femaleDesp);
    void DivorceAgreeOrNot(int agree);
    void coupleInfo();
    void GetChartInfo(int chartType, int page);
    void UpdateTicket();
    void KuafuAuth(const KuafuInfo& info);
    void SocketConnectClosed(int stype);
    void CountDownFinish();
    void FriendFresh();
    void NPCSell(int npcId, int pos, int typeId, int number, int flag);
    void TradeSubItem(int pos, int typeId);
    void TradeBuyItem(std::string_view name, int pos, int typeId, int lock, int flag);
    void AddBagSlot();
    void AddDepotSlot();
    void PlayerTalk(int seed, std::string_view param);
    void ItemTalk(int itemId, int seed, std::string_view param);
    void UpgradeEquip(int posEquip, int posSteel, int posAdd, int payType);
    void MergeSteel(int pos1, int pos2, int pos3, int posAdd, int payType);
    void EquipExchangeUpgrade(int posFrom, int posTo, int posAdd, int payType);
    void EquipReRandAdd(int posEquip, int posAdd);
    void VcoinShopBuy(int id, int num);
    void GroupKickMember(std::string_view name);
    void GroupSetLeader(std::string_view name);
    void TradeAddGameMoney(int num);
    void DestoryItem(int pos, int id);
    void NpcShop(uint32_t npcId, int page);
    void SaveShortcut();
    void ChangeMount();
    void freshHPMP();

    // --- client-side queries and notices (notices.cpp) ---
    // The places of a notice level: each decimal digit equal to 1 picks one (units lower-middle
    // list, tens chat line, hundreds lower-left list, thousands top-middle list, ten-thousands
    // top banner). The main screen's notice lists read a level through this.
    struct AlertPlaces {
        bool lowerMiddle = false, chat = false, lowerLeft = false, topMiddle = false, banner = false;
    };
    static AlertPlaces alertPlaces(int lv);
    void alert(std::optional<int> lv, int flags, std::optional<std::string> msg);
    void alertLocalMsg(const std::string& msg, const std::string& kind = "alert",
                       std::optional<platform::Json> param = std::nullopt, bool firstInQueue = false);
    void dispatchChangeAlertMsg(std::string_view gain, std::string_view loss, double change);
    const NetItem* getNetItem(int pos) const;
    const QiangHuaEquip* getQiangHuaItem(int pos) const;
    int getItemPosByType(const platform::Json& typeId);
    std::optional<int> getNetItemById(int typeId) const;
    int64_t getTypeItemNum(const platform::Json& typeId);
    int64_t getGemNumByType(int typeId) const;
    int getBagCount() const;
    bool isBagFull() const;
    bool isPosInBag(int pos) const;
    int getLeftBagNum() const;
    void checkBagFull(int pos = 0);
    // The cached definition, or null after asking the server for it (one request per key in
    // flight; a request unanswered for kDefRequestRetryMs may be sent again).
    const ItemDef* getItemDefByID(const platform::Json& typeId);
    const ItemDef* getItemDefByName(std::optional<std::string_view> name);
    const ItemDef* getItemDef(const platform::Json& nameOrId);
    std::string getServerParam(int index) const;
    const NetGuild* getGuildByName(std::string_view name) const;
    void setNetAttr(uint32_t srcid, std::optional<int> k, int64_t v);
    int64_t getNetAttr(uint32_t srcid, int k) const;
    void clearNetAttr(uint32_t srcid);
    std::optional<std::pair<int, int>> checkTaskState(int taskId) const;
    void stopWaBao();
    void onChangeTroopModel(int model, bool isLeader);
    void setExtendState(const std::string& name, int state);
    // One line into the chat history (the last 250 are kept); lines of blocked players are
    // dropped; raises EVENT_CHAT_MSG for a kept line.
    void addToMsgHistory(NetChat chat);

    // --- friends, chat and talk (friends.cpp, chat.cpp) ---
    // The relation value of a blocked player, in every test of a block.
    static constexpr int kRelationBlocked = 20;
    static constexpr int kRelationFriend = 100;
    static constexpr int kRelationEnemy = 50;
    bool isBlocked(const std::string& name) const;
    struct VipAndMsg {
        std::optional<int> vip;
        std::string msg;
        std::optional<int> head;
    };
    // Splits the chat wire prefix (head digit, two VIP digits, "||") off a text.
    static VipAndMsg SeparateVipAndMsg(std::string_view text);
    static constexpr size_t kChatHistoryMax = 250;
    // Opens the chat window on the private tab with that partner (not with the own name).
    void privateChatTo(const std::string& name);
    void addToMsgMemory(const std::string& message);
    void saveNetVoiceMsg(const platform::Json& params);

    // --- guild (guild.cpp) ---
    NetGuild* findGuild(std::string_view name);
    // Removes the packet of that giver and time (the screens call it when they send the take
    // request) and recomputes red dot 64.
    void removeGuildGift(const std::string& gname, int gdate);
    // Drops every packet that can no longer be taken at the server time `nowSec` and
    // recomputes red dot 64.
    void pruneGuildGifts(int nowSec);

    // --- trade (trade.cpp) ---
    // The record text of a completed trade at local time `nowSec` (empty without entries).
    std::string tradeRecordText(int64_t nowSec);
    static constexpr int64_t kDefRequestRetryMs = 3000;
    static constexpr double kBagFullCheckDelay = 0.25;

    // The session that owns this client: its module sets it when it builds the client. A client
    // of none (a test's own) reaches no session.
    void attachSession(Session& session) { session_ = &session; }
    Session* session() const { return session_; }

    // The neighbours in the client's session, a provider first (services::Provided), else the
    // session's own module (null when not loaded).
    services::MainRole* mainRole() const;
    services::PanelFramework* panels() const;
    native::NetCC* netCC() const;
    native::CCGhostManager* ghosts() const;
    // Whether the main role has its avatar.
    bool mainRoleExists() const;
    // In a session whose network client is this one (or that has none).
    bool isSessionClient() const;
    // The main role's actor id (the native game client's own actor while the main role does not
    // tell it), 0 when the main role is not loaded.
    uint32_t mainRoleId() const;

    // Reports a failed handler or listener to the error hook (the console without a session).
    void reportError(const std::string& where, const std::string& what);
    // Sets a key of the client's key-value store and flushes the store; false (nothing written)
    // without a session.
    bool storeAndFlush(const std::string& key, const std::string& value);

    native::SocketManager& socket() { return socket_; }
    NetBuildFlags flags;

    // The handler table: message id to handler.
    std::unordered_map<uint16_t, Handler> NetFunc;

    bool _connected = false;

protected:
    // Only NetClient builds a core: stateOf relies on it.
    explicit NetClientCore(native::SocketManager& socket);

private:
    Session* session_ = nullptr;
    void onConnectResult(bool ok, int connectType);
    // Chat checks and the message of every chat sender.
    bool chatAllowed(std::string_view msg, size_t maxBytes);
    bool sendChat(uint16_t id, std::string_view msg, std::string_view url, int len);
    bool npcBuyRoomOk(int typeId, int num);
    // Definition requests in flight, by key, with the time they were sent.
    bool defRequestDue(std::map<int, int64_t>& inFlight, int key);

public:
    // The pending bag-full check of the items area (a scheduler timer, not reset with the state).
    uint64_t bagFullTimer_ = 0;
    // Stores a definition under its type id and name and attaches the bonus definitions kept for it.
    void storeItemDef(ItemDef def);

private:

    // A one-shot timer of the engine's global scheduler, ended with its owner.
    class OneShot {
    public:
        OneShot() = default;
        ~OneShot() { cancel(); }
        OneShot(const OneShot&) = delete;
        OneShot& operator=(const OneShot&) = delete;
        bool pending() const;
        void start(double seconds, std::function<void()> fn);
        void cancel();

    private:
        uint64_t id_ = 0;
    };
    friend void registerNetArea_login(NetClientCore& net);
    void onSessionClosed(native::ByteArray& msg);
    OneShot sessionClosedTimer_;
    OneShot backoffTimer_;
    void connectNow(const std::string& host, int port, int connectType);

    native::SocketManager& socket_;
    std::optional<int64_t> guardStart_;
    uint64_t attempt_ = 0;
};
