/*
 * Turns player actions such as fighting, shopping, trading, chatting and managing guilds or groups
 * into request messages for the server. Requests made of a bare id, one field or a run of ints go
 * through small helpers; those with mixed fields call BuildBA, write the fields in wire order and
 * end with sendMsg. The per-area state structs come from stateOf, and flags, cooldowns and tags in
 * them change before the request leaves, without waiting for a reply. Checks and lookups have to
 * finish before BuildBA, since a lookup miss can itself send a request through the same buffer.
 */
#include "platform/CheckedText.h"
#include "platform/Log.h"
#include <cmath>

#include "app/core/Const.h"
#include "app/game/game.h"
#include "app/net/NetClientCore.h"
#include "app/net/state/CharacterState.h"
#include "app/net/state/ChatState.h"
#include "app/net/state/CombatState.h"
#include "app/net/state/ItemsState.h"
#include "app/net/state/LastingState.h"
#include "app/net/state/MapState.h"
#include "app/net/state/TradeState.h"
#include "app/services/GameWorld.h"
#include "app/services/PanelFramework.h"
#include "app/util/Text.h"
#include "native/NetCC.h"

// The request senders: each checks what it must locally, updates the state that belongs to the
// request, then writes the message into the shared send buffer and sends it. A sender that sends
// another request first does so before it takes the buffer.

namespace np = NetProtocol;

namespace {
// The senders whose message is the id alone, or one field.
void sendEmpty(NetClientCore& net, uint16_t id) {
    net.BuildBA(id);
    net.sendMsg();
}
void sendInt(NetClientCore& net, uint16_t id, int v) {
    net.BuildBA(id).writeInt(v);
    net.sendMsg();
}
void sendText(NetClientCore& net, uint16_t id, std::string_view v) {
    net.BuildBA(id).writeString(v);
    net.sendMsg();
}
void sendInts(NetClientCore& net, uint16_t id, std::initializer_list<int> values) {
    // Held by reference because sendMsg takes no argument and sends the buffer BuildBA prepared;
    // fields written to a copy would not go out. The ints are written in list order, so the order
    // in each caller's braces is the wire order.
    auto& ba = net.BuildBA(id);
    for (int v : values) ba.writeInt(v);
    net.sendMsg();
}
}  // namespace

// Yields 0 when there is no main role, and also when neither the role nor the native client can
// supply an id, so callers have to treat 0 as unknown.
uint32_t NetClientCore::mainRoleId() const {
    auto* role = mainRole();
    uint32_t id = role ? role->id() : 0;
    // A main role that does not know its id yet: the native game client's own actor.
    if (id == 0 && role)
        if (native::NetCC* cc = netCC()) id = cc->mainId();
    return id;
}

// The role, if there is one, faces the new way at once, and mServerDir takes the same value before
// the request is sent. Without a main role the direction is still recorded and sent.
void NetClientCore::Turn(int dir) {
    auto& map = stateOf<MapState>(*this);
    if (auto* role = mainRole()) role->setDir(dir);
    map.mServerDir = dir;
    sendInt(*this, np::cReqTurn, dir);
}

// Runs in three stages: refusals that need the role, local cooldown bookkeeping, then the message.
// Without a main role the refusals are skipped and the request still goes out.
void NetClientCore::UseSkill(int skill, int x, int y, uint32_t targetId) {
    auto& combat = stateOf<CombatState>(*this);
    auto* role = mainRole();
    if (role) {
        // A skill still cooling down is dropped silently, before any timestamp is touched, so
        // repeated presses do not extend the cooldown.
        if (!role->isSkillCDOk(skill)) return;
        // A target that can be collected never receives a skill from here: the call ends whatever
        // the inner test says. The inner test only decides whether the role is told to move near,
        // which happens when the stricter query passes and checkCollect returns false.
        if (role->isAimGhostCanCollect(targetId)) {
            if (role->isAimGhostCanCollect(targetId, true) && !role->checkCollect(targetId))
                role->setMoveToNearAttack(1);
            return;
        }
    }
    // One reading of the clock serves both timestamps below, so the cast time and the skill's
    // cooldown start cannot differ.
    const int64_t now = game::getTime();
    if (role) role->setLastSkill(skill);
    // Special skills leave the general cast time alone and start only their own cooldown. With no
    // role to ask, the skill counts as an ordinary one.
    if (!role || !role->isSpecialSkill(skill)) combat.mCastSkillTime = now;
    combat.m_skillCD[skill] = now;
    // Dispatched before the buffer is taken, so a listener that sends a request of its own does
    // not disturb the half-written skill message.
    DispatchEvent(Notify::EVENT_SKILL_COOLDOWN, {{"type", skill}});
    if (role) role->checkMonKilled(targetId);
    auto& ba = BuildBA(np::cReqUseSkill);
    ba.writeInt(skill);
    ba.writeInt(x);
    ba.writeInt(y);
    ba.writeUInt(targetId);
    ba.writeInt(combat.mSkillSendTag);
    // The time is narrowed to 32 bits because the message carries it as an int.
    ba.writeInt(static_cast<int32_t>(game::getSkipTime()));
    sendMsg();
}

void NetClientCore::PickUp(int itemId, int x, int y) { sendInts(*this, np::cReqPickUp, {itemId, x, y}); }

// Two refusals come before the request. On a map listed in PKMapIds every change is refused;
// elsewhere only mode 105 is. Mode 105 therefore never leaves through this method.
void NetClientCore::ChangeAttackMode(int mode) {
    auto& lasting = stateOf<LastingState>(*this);
    auto& map = stateOf<MapState>(*this);
    for (const auto& id : lasting.PKMapIds) {
        // mMapID is optional and is tested before it is read; while it is unset, no listed map
        // matches and the loop refuses nothing.
        if (map.mNetMap.mMapID && *map.mNetMap.mMapID == id) {
            alertLocalMsg("对战战场不可以切换攻击模式");
            return;
        }
    }
    if (mode == 105) {
        alertLocalMsg("非对战地图不可切换至阵营模式");
        return;
    }
    sendInt(*this, np::cReqChangeAttackMode, mode);
}

void NetClientCore::Relive(int type) { sendInt(*this, np::cReqRelive, type); }

// Dropped while a mount request is pending or a collection is already running. m_bReqCollect is
// set before sending, so it is already in place when the reply arrives.
void NetClientCore::StartCollect(int id) {
    auto& character = stateOf<CharacterState>(*this);
    auto& trade = stateOf<TradeState>(*this);
    if (character.m_bReqMountUp || trade.m_bCollecting) return;
    trade.m_bReqCollect = true;
    sendInt(*this, np::cReqCollectStart, id);
}

void NetClientCore::DirectFly(int flyId) { sendInt(*this, np::cReqDirectFly, flyId); }

void NetClientCore::BagUseItem(int pos, int typeId, int num) {
    auto& items = stateOf<ItemsState>(*this);
    // Raised before sending so that each use carries a new number: if the tag was 4, this request
    // sends 5 and the next one 6.
    ++items.mUseItemSendTag;
    sendInts(*this, np::cReqBagUseItem, {pos, typeId, num, items.mUseItemSendTag});
}

void NetClientCore::UndressItem(int pos) { sendInt(*this, np::cReqUndressItem, pos); }
// The third int is fixed at 0; callers choose only the two positions.
void NetClientCore::ItemPositionExchange(int from, int to) { sendInts(*this, np::cReqItemPositionExchange, {from, to, 0}); }
void NetClientCore::DropItem(int pos, int typeId, int number) { sendInts(*this, np::cReqDestroyItem, {pos, typeId, number}); }
void NetClientCore::SortItem(int flag) { sendInt(*this, np::cReqSortItem, flag); }
void NetClientCore::SplitItem(int pos, int id, int num) { sendInts(*this, np::cReqSplitItem, {pos, id, num}); }
void NetClientCore::ShowFashion(int showWeapon, int showCloth) { sendInts(*this, np::cReqShowFashion, {showWeapon, showCloth}); }

// Both values have to be present, otherwise nothing is sent. A name that is present but empty
// still counts as given.
void NetClientCore::GetItemDesp(std::optional<int> typeId, std::optional<std::string_view> name) {
    if (!typeId || !name) return;
    auto& ba = BuildBA(np::cReqGetItemDesp);
    ba.writeInt(*typeId);
    ba.writeString(*name);
    sendMsg();
}

void NetClientCore::VcoinShopList(int shopId, int flags) { sendInts(*this, np::cReqVcoinShopList, {shopId, flags}); }

// Room for num pieces of the type: the definition must be known (a miss asks the server for it)
// and the free bag slots must hold ceil(num / mStackMax) stacks.
bool NetClientCore::npcBuyRoomOk(int typeId, int num) {
    // This lookup may send a request on a miss, which is why callers run the whole check before
    // they call BuildBA for the purchase.
    const ItemDef* def = getItemDefByID(typeId);
    if (!def) {
        // The definition is on its way; the bag is not what stops the purchase.
        platform::log("shop: definition of item {} not known yet; purchase not sent", typeId);
        return false;
    }
    // A stack size of zero or less is read as 1, which also keeps the division below from dividing
    // by zero.
    const int stack = def->mStackMax > 0 ? def->mStackMax : 1;
    // Integer rounding up: 25 pieces in stacks of 10 give (25 + 9) / 10 = 3 slots, and 20 pieces
    // give 29 / 10 = 2. A count of zero or less needs no slot. Partly filled stacks already in the
    // bag are not taken into account.
    const int need = num <= 0 ? 0 : (num + stack - 1) / stack;
    if (getLeftBagNum() < need) {
        alertLocalMsg("背包格子不足！");
        return false;
    }
    return true;
}

namespace {
// Returns the first entry with this good_id, or null. The pointer leads into the caller's vector,
// so it holds only until that vector changes; the callers copy the good before going on.
const ShopGood* findGood(const std::vector<ShopGood>& goods, int goodId) {
    for (const auto& g : goods)
        if (g.good_id == goodId) return &g;
    return nullptr;
}
}  // namespace

// Buys from the shop list currently held in TradeState. An id that is not in the list ends the
// call without a message.
void NetClientCore::NpcBuy(int id, int num) {
    auto& trade = stateOf<TradeState>(*this);
    const ShopGood* found = findGood(trade.mShopItemInfo, id);
    if (!found) return;
    // The good and the shop NPC are both copied, so the purchase below works on fixed values even
    // if the state changes while room is being checked.
    const ShopGood good = *found;
    NpcBuy(ShopNpc(trade.mShopNpc), good, num);
}

// True means the request was sent, not that the server granted the purchase. False means the item
// definition is unknown or the bag lacks room, and npcBuyRoomOk has already logged or shown the
// reason.
bool NetClientCore::NpcBuy(const ShopNpc& shop, const ShopGood& good, int num) {
    if (!npcBuyRoomOk(good.type_id, num)) return false;
    auto& ba = BuildBA(np::cReqNPCBuy);
    ba.writeUInt(shop.srcid);
    ba.writeInt(shop.page);
    ba.writeInt(good.pos);
    ba.writeInt(good.good_id);
    ba.writeInt(good.type_id);
    ba.writeInt(num);
    sendMsg();
    return true;
}

// Buys by item name rather than from the shop list. The name has to resolve to a known definition
// first, because both the room check and the message need its type id.
void NetClientCore::NpcBuy2(int page, int pos, std::string_view itemName, int num) {
    auto& trade = stateOf<TradeState>(*this);
    const ItemDef* def = getItemDef(platform::Json(std::string(itemName)));
    if (!def) {
        platform::log("shop: definition of item \"{}\" not known yet; purchase not sent", itemName);
        return;
    }
    // Taken out as a plain value, so the definition pointer is not used again after npcBuyRoomOk
    // does its own lookup.
    const int typeId = def->mTypeID;
    if (!npcBuyRoomOk(typeId, num)) return;
    auto& ba = BuildBA(np::cReqNPCBuy);
    ba.writeUInt(trade.mShopNpc.srcid);
    ba.writeInt(page);
    ba.writeInt(pos);
    // The message has the same six fields as in NpcBuy. No good id is known on this path, so the
    // type id fills that place as well as its own.
    ba.writeInt(typeId);
    ba.writeInt(typeId);
    ba.writeInt(num);
    sendMsg();
}

void NetClientCore::TradeAddItem(int pos, int typeId, int price, int flag) {
    sendInts(*this, np::cReqTradeAddItem, {pos, typeId, price, flag});
}
void NetClientCore::TradeInvite(std::string_view name) { sendText(*this, np::cReqTradeInvite, name); }
void NetClientCore::AgreeTradeInvite(std::string_view inviter) { sendText(*this, np::cReqAgreeTradeInvite, inviter); }
void NetClientCore::TradeSubmit() { sendEmpty(*this, np::cReqTradeSubmit); }
void NetClientCore::TradeAddVcoin(int num) { sendInt(*this, np::cReqTradeAddVcoin, num); }

// Wipes both sides' trade data locally and then tells the server, so the local trade is over
// whether or not a reply comes.
void NetClientCore::CloseTrade() {
    auto& trade = stateOf<TradeState>(*this);
    // Has to be a copy taken before the clear: the name is the one field the closing message
    // carries.
    const std::string partner = trade.mTradeInviter;
    trade.mTradeInviter.clear();
    trade.mThisChangeItems.clear();
    trade.mDesChangeItems.clear();
    trade.mThisTradeItems.clear();
    trade.mDesTradeItems.clear();
    trade.mTradeInfo = TradeInfo{};
    trade.mTradeRecord = TradeRecord{};
    sendText(*this, np::cReqCloseTrade, partner);
}

void NetClientCore::FriendChange(std::string_view name, int title) {
    auto& ba = BuildBA(np::cReqFriendChange);
    ba.writeString(name);
    ba.writeInt(title);
    sendMsg();
}

// Creates or empties this player's equipment entry before asking, so equipment from an earlier
// look is gone while the reply is on its way.
void NetClientCore::InfoPlayer(const std::string& name) {
    auto& trade = stateOf<TradeState>(*this);
    trade.m_PlayerEquip[name] = {};
    trade.other_avatar_save = "loaded";
    sendText(*this, np::cReqInfoPlayer, name);
}

void NetClientCore::CheckPlayerEquip(const std::string& name) {
    auto& trade = stateOf<TradeState>(*this);
    // Cleared here and not in InfoPlayer, so a plain InfoPlayer call leaves mOthersItems as it
    // was.
    trade.mOthersItems.clear();
    InfoPlayer(name);
}

void NetClientCore::ListGuild(int tag) { sendInt(*this, np::cReqListGuild, tag); }

void NetClientCore::GetGuildInfo(std::string_view name, int flags) {
    auto& ba = BuildBA(np::cReqGetGuildInfo);
    ba.writeString(name);
    ba.writeInt(flags);
    sendMsg();
}

// The three texts are checked in order and the first bad one ends the call, so at most one prompt
// appears and nothing is sent in part.
void NetClientCore::SetGuildInfo(std::string_view name, std::string_view desp, std::string_view notice) {
    // Falls back to the log when no panel framework exists, so the reason for the refusal is not
    // lost.
    auto refuse = [this](const char* text) {
        if (auto* p = panels()) p->showPrompt(text);
        else platform::log("prompt: {}", text);
    };
    if (util::checkInvalidChar(name)) return refuse("名称中包含非法字符");
    if (util::checkInvalidChar(desp)) return refuse("文字中包含非法字符");
    // The notice is checked with the extra flag set, as chat text is, while the name and
    // description use the default check.
    if (util::checkInvalidChar(notice, true)) return refuse("文字中包含非法字符");
    auto& ba = BuildBA(np::cReqSetGuildInfo);
    ba.writeString(name);
    ba.writeString(desp);
    ba.writeString(notice);
    sendMsg();
}

// Only the name is checked; a bad one is reported through the panel, or the log without one, and
// no request is sent.
void NetClientCore::CreateGuild(std::string_view name, int flags) {
    if (util::checkInvalidChar(name)) {
        if (auto* p = panels()) p->showPrompt("名称中包含非法字符");
        else platform::log("prompt: 名称中包含非法字符");
        return;
    }
    auto& ba = BuildBA(np::cReqCreateGuild);
    ba.writeString(name);
    ba.writeInt(flags);
    sendMsg();
}

void NetClientCore::JoinGuild(std::string_view name, int flags) {
    auto& ba = BuildBA(np::cReqJoinGuild);
    ba.writeString(name);
    ba.writeInt(flags);
    sendMsg();
}

void NetClientCore::ListGuildMember(std::string_view name, int listType) {
    auto& ba = BuildBA(np::cReqListGuildMember);
    ba.writeString(name);
    ba.writeInt(listType);
    sendMsg();
}

void NetClientCore::ChangeGuildMemberTitle(std::string_view guild, std::string_view member, int dir) {
    auto& ba = BuildBA(np::cReqChangeGuildMemberTitle);
    ba.writeString(guild);
    ba.writeString(member);
    ba.writeInt(dir);
    sendMsg();
}

void NetClientCore::LeaveGuild(std::string_view name) {
    auto& character = stateOf<CharacterState>(*this);
    // Lowered at once rather than on the reply, and held at zero so the counter cannot go negative
    // here.
    if (character.mCharacter.num_enter > 0) --character.mCharacter.num_enter;
    sendText(*this, np::cReqLeaveGuild, name);
}

void NetClientCore::RequestGuildNotices(std::string_view guild, int kind) {
    auto& ba = BuildBA(np::cReqGuildNotices);
    ba.writeString(guild);
    ba.writeInt(kind);
    sendMsg();
}

void NetClientCore::RequestMyGuildGift() { sendEmpty(*this, np::cReqGuildGift); }
void NetClientCore::GuildReperotry() { sendEmpty(*this, np::cReqListGuildItem); }
void NetClientCore::CreateGroup(int flags) { sendInt(*this, np::cReqCreateGroup, flags); }
void NetClientCore::LeaveGroup() { sendEmpty(*this, np::cReqLeaveGroup); }

// Makes sure a group has been requested before inviting. With an empty group id two messages
// leave, create and then invite, without waiting between them; with id "37" only the invite does.
void NetClientCore::InviteGroup(std::string_view name) {
    auto& character = stateOf<CharacterState>(*this);
    const std::string& gid = character.mCharacter.mGroupID;
    const int groupId = gid.empty() ? 0 : platform::textIntOr<int>(gid, 0, "group id");
    if (groupId == 0) CreateGroup(0);
    sendText(*this, np::cReqInviteGroup, name);
}

void NetClientCore::JoinGroup(int groupId) { sendInt(*this, np::cReqJoinGroup, groupId); }

void NetClientCore::AgreeInviteGroup(std::string_view name, int id) {
    auto& ba = BuildBA(np::cReqAgreeInviteGroup);
    ba.writeString(name);
    ba.writeInt(id);
    sendMsg();
}

void NetClientCore::AgreeJoinGroup(std::string_view name) { sendText(*this, np::cReqAgreeJoinGroup, name); }

// Shared gate for the chat senders. It shows the reason itself, so callers only pass the false on.
// The limit counts bytes, not characters: in UTF-8 a common Chinese character takes three, so 511
// bytes hold 170 of them. A message of exactly maxBytes passes.
bool NetClientCore::chatAllowed(std::string_view msg, size_t maxBytes) {
    if (msg.size() > maxBytes) {
        alertLocalMsg(std::string(Const::str_msg_too_long));
        return false;
    }
    if (util::checkInvalidChar(msg, true)) {
        alertLocalMsg("请不要发送非法字符");
        return false;
    }
    return true;
}

// Common path of the public channels; they differ only in message id, and the horn in its shorter
// limit of 256 bytes. False means nothing was sent, so the caller can keep the typed text.
bool NetClientCore::sendChat(uint16_t id, std::string_view msg, std::string_view url, int len) {
    if (!chatAllowed(msg, id == np::cReqHornChat ? 256 : 511)) return false;
    auto& ba = BuildBA(id);
    ba.writeString(msg);
    ba.writeString(url);
    // Written as the caller passed it, in a 16-bit field; it is not worked out from msg here.
    ba.writeShort(len);
    sendMsg();
    return true;
}

bool NetClientCore::NormalChat(std::string_view m, std::string_view u, int l) { return sendChat(np::cReqNormalChat, m, u, l); }
bool NetClientCore::MapChat(std::string_view m, std::string_view u, int l) { return sendChat(np::cReqMapChat, m, u, l); }
bool NetClientCore::WorldChat(std::string_view m, std::string_view u, int l) { return sendChat(np::cReqWorldChat, m, u, l); }
bool NetClientCore::GuildChat(std::string_view m, std::string_view u, int l) { return sendChat(np::cReqGuildChat, m, u, l); }
bool NetClientCore::GroupChat(std::string_view m, std::string_view u, int l) { return sendChat(np::cReqGroupChat, m, u, l); }
bool NetClientCore::HornChat(std::string_view m, std::string_view u, int l) { return sendChat(np::cReqHornChat, m, u, l); }

// Does not go through sendChat because the target name has to come before the message text. The
// limit and the character check are the same as for ordinary chat.
bool NetClientCore::PrivateChat(std::string_view target, std::string_view msg, std::string_view url, int len) {
    if (!chatAllowed(msg, 511)) return false;
    auto& ba = BuildBA(np::cReqPrivateChat);
    ba.writeString(target);
    ba.writeString(msg);
    ba.writeString(url);
    ba.writeShort(len);
    sendMsg();
    return true;
}

void NetClientCore::NpcTalk(uint32_t npcId, std::string_view param) {
    auto& chat = stateOf<ChatState>(*this);
    // The previous talk is dropped before asking, so an old id or text cannot be taken for the
    // answer to this request.
    chat.m_nNpcTalkId = 0;
    chat.m_strNpcTalkMsg.clear();
    auto& ba = BuildBA(np::cReqNPCTalk);
    ba.writeUInt(npcId);
    ba.writeString(param);
    sendMsg();
}

void NetClientCore::getMails() { sendEmpty(*this, np::cReqGetMails); }
void NetClientCore::readMail(std::string_view mailId) { sendText(*this, np::cReqOpenMail, mailId); }
void NetClientCore::getMailAward(std::string_view mailId) { sendText(*this, np::cReqReceiveMailItems, mailId); }

void NetClientCore::deleteMail(std::string_view mailId) {
    auto& ba = BuildBA(np::cReqDeleteMail);
    // The leading int is fixed at 1, and each call sends a single mail id after it.
    ba.writeInt(1);
    ba.writeString(mailId);
    sendMsg();
}

void NetClientCore::MarryInvite(std::string_view femaleName, std::string_view desp) {
    auto& ba = BuildBA(np::cReqMarryInvite);
    ba.writeString(femaleName);
    ba.writeString(desp);
    sendMsg();
}

void NetClientCore::DivorceInvite(std::string_view name) { sendText(*this, np::cReqDivorceInvite, name); }

void NetClientCore::MarryAgreeOrNot(int agree, std::string_view maleName, std::string_view maleDesp,
                                std::string_view femaleName, std::string_view femaleDesp) {
    auto& ba = BuildBA(np::cReqAgreeOrNotMarryInvite);
    ba.writeInt(agree);
    ba.writeString(maleName);
    ba.writeString(maleDesp);
    ba.writeString(femaleName);
    ba.writeString(femaleDesp);
    sendMsg();
}

void NetClientCore::DivorceAgreeOrNot(int agree) { sendInt(*this, np::cReqAgreeOrNotDivorceInvite, agree); }
void NetClientCore::coupleInfo() { sendEmpty(*this, np::cReqCoupleInfo); }
void NetClientCore::GetChartInfo(int chartType, int page) { sendInts(*this, np::cReqGetChartInfo, {chartType, page}); }
void NetClientCore::UpdateTicket() { sendEmpty(*this, np::cReqUpdateTicket); }

// The field order is the protocol: eight strings, the ticket seed as the only int, then three more
// strings. The port fields travel as text. The loops walk pointers so that the strings are not
// copied into the lists.
void NetClientCore::KuafuAuth(const KuafuInfo& k) {
    auto& ba = BuildBA(np::cReqKuafuAuth);
    for (const std::string* t : {&k.ticket, &k.loginid, &k.charname, &k.kuafuip, &k.kuafuport, &k.localip, &k.localport,
                                 &k.kuafuparam})
        ba.writeString(*t);
    ba.writeInt(k.ticketseed);
    for (const std::string* t : {&k.localPTID, &k.localServerID, &k.localArea}) ba.writeString(*t);
    sendMsg();
}

void NetClientCore::SocketConnectClosed(int stype) { sendInt(*this, np::cReqSocketConnectClosed, stype); }
void NetClientCore::CountDownFinish() { sendEmpty(*this, np::cCountDownFinish); }
void NetClientCore::FriendFresh() { sendEmpty(*this, np::cReqFriendFresh); }

void NetClientCore::NPCSell(int npcId, int pos, int typeId, int number, int flag) {
    sendInts(*this, np::cReqNPCSell, {npcId, pos, typeId, number, flag});
}

// Uses the same message as adding an item, told apart by flag 2, with the price fixed at 0.
void NetClientCore::TradeSubItem(int pos, int typeId) { TradeAddItem(pos, typeId, 0, 2); }

void NetClientCore::TradeBuyItem(std::string_view name, int pos, int typeId, int lock, int flag) {
    auto& ba = BuildBA(np::cReqTradeBuyItem);
    ba.writeString(name);
    ba.writeInt(pos);
    ba.writeInt(typeId);
    ba.writeInt(lock);
    ba.writeInt(flag);
    sendMsg();
}

void NetClientCore::AddBagSlot() { sendEmpty(*this, np::cReqAddBagSlot); }
void NetClientCore::AddDepotSlot() { sendEmpty(*this, np::cReqAddDepotSlot); }

void NetClientCore::PlayerTalk(int seed, std::string_view param) {
    auto& ba = BuildBA(np::cReqPlayerTalk);
    ba.writeInt(seed);
    ba.writeString(param);
    sendMsg();
}

void NetClientCore::ItemTalk(int itemId, int seed, std::string_view param) {
    auto& ba = BuildBA(np::cReqItemTalk);
    ba.writeInt(itemId);
    ba.writeInt(seed);
    ba.writeString(param);
    sendMsg();
}

void NetClientCore::UpgradeEquip(int posEquip, int posSteel, int posAdd, int payType) {
    auto& items = stateOf<ItemsState>(*this);
    // Reset before sending, so a flag left from an earlier upgrade is not read as belonging to
    // this one.
    items.m_upgradeFlag = false;
    sendInts(*this, np::cReqUpgradeEquip, {posEquip, posSteel, posAdd, payType});
}

void NetClientCore::MergeSteel(int pos1, int pos2, int pos3, int posAdd, int payType) {
    sendInts(*this, np::cReqMergeSteel, {pos1, pos2, pos3, posAdd, payType});
}

void NetClientCore::EquipExchangeUpgrade(int posFrom, int posTo, int posAdd, int payType) {
    sendInts(*this, np::cReqEquipExchangeUpgrade, {posFrom, posTo, posAdd, payType});
}

void NetClientCore::EquipReRandAdd(int posEquip, int posAdd) { sendInts(*this, np::cReqEquipReRandAdd, {posEquip, posAdd}); }

void NetClientCore::VcoinShopBuy(int id, int num) {
    auto& trade = stateOf<TradeState>(*this);
    // Without a loaded list or a valid NPC id, the list is requested and this purchase is dropped;
    // it is not retried, so the caller has to ask again. The test also rules out negative ids
    // before the unsigned cast below.
    if (trade.mVcoinShopItem.empty() || trade.mVcoinShopNpcID < 0) {
        VcoinShopList(0, 0);
        return;
    }
    const ShopGood* good = findGood(trade.mShopItemInfo, id);
    if (!good) return;
    // Copied so that the fields written below no longer depend on the list entry.
    const ShopGood g = *good;
    auto& ba = BuildBA(np::cReqNPCBuy);
    ba.writeUInt(static_cast<uint32_t>(trade.mVcoinShopNpcID));
    // The page is fixed at 0; the other fields follow the same order as in NpcBuy.
    ba.writeInt(0);
    ba.writeInt(g.pos);
    ba.writeInt(g.good_id);
    ba.writeInt(g.type_id);
    ba.writeInt(num);
    sendMsg();
}

void NetClientCore::GroupKickMember(std::string_view name) { sendText(*this, np::cReqGroupKickMember, name); }
void NetClientCore::GroupSetLeader(std::string_view name) { sendText(*this, np::cReqGroupSetLeader, name); }
void NetClientCore::TradeAddGameMoney(int num) { sendInt(*this, np::cReqTradeAddGameMoney, num); }
void NetClientCore::DestoryItem(int pos, int id) { sendInts(*this, np::cReqDestoryItem, {pos, id}); }

void NetClientCore::NpcShop(uint32_t npcId, int page) {
    auto& ba = BuildBA(np::cReqNPCShop);
    ba.writeUInt(npcId);
    ba.writeInt(page);
    sendMsg();
}

// Sends the whole bar in one message: a count, then three ints for each filled slot. Slots 1 to 16
// are walked in order, and entries outside that range are ignored.
void NetClientCore::SaveShortcut() {
    auto& character = stateOf<CharacterState>(*this);
    // Collected first because the count precedes the entries on the wire. The pointers lead into
    // mShortCut, which must not change until the message is written.
    std::vector<const ShortCut*> slots;
    for (int slot = 1; slot <= 16; ++slot) {
        auto it = character.mShortCut.find(slot);
        // A slot with param 0 counts as empty. If slots 1 and 3 are filled and slot 2 has param 0,
        // the message is the count 2 followed by six ints. Using find keeps missing slots from
        // being added to the map.
        if (it != character.mShortCut.end() && it->second.param != 0) slots.push_back(&it->second);
    }
    auto& ba = BuildBA(np::cReqSaveShortcut);
    ba.writeInt(static_cast<int32_t>(slots.size()));
    for (const ShortCut* s : slots) {
        ba.writeInt(s->cut_id);
        ba.writeInt(s->type);
        ba.writeInt(s->param);
    }
    sendMsg();
}

void NetClientCore::ChangeMount() {
    auto& character = stateOf<CharacterState>(*this);
    // Ignored while a mount request is pending; the same flag also holds back StartCollect. It is
    // only read here, not set.
    if (character.m_bReqMountUp) return;
    sendEmpty(*this, np::cReqChangeMount);
}

void NetClientCore::freshHPMP() { sendEmpty(*this, np::cReqFreshHPMP); }
