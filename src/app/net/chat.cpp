/*
 * Turns chat and talk packets into stored lines and UI events, and gives the rest of the client
 * its chat helpers. registerNetArea_chat binds one shared reader to the rows of a table, so the
 * channels differ in data rather than in code, while talk packets and the end of a walk have
 * handlers of their own. A chat line runs from readChat through SeparateVipAndMsg to
 * addToMsgHistory, which trims it, stores it in ChatState and raises EVENT_CHAT_MSG. Each handler
 * reads its fields first and tests m.bad() before it changes anything, so a bad packet leaves the
 * state as it was.
 */
#include <cctype>

#include "app/core/CString.h"
#include "app/core/Const.h"
#include "app/game/game.h"
#include "app/net/NetClientCore.h"
#include "app/net/state/ChatState.h"
#include "app/services/ActorViews.h"
#include "app/services/GameWorld.h"
#include "app/net/ChatMarkup.h"
#include "native/NameBounds.h"
#include "native/NetCC.h"
#include "platform/Checked.h"

// Chat on the seven channels, the history of chat lines, and the talk shown outside the chat:
// NPC, item and player dialogues, monster speech and the arrival of an automatic walk.

namespace np = NetProtocol;
using native::ByteArray;

namespace {

// Tells which names the packet carries and where they end up. Own and OwnPrefixed read no name:
// the first puts the player's name in m_strName, the second puts it in front of the text and
// leaves m_strName unset. Partner reads the other side's name and adds the player's as m_MyName.
// SenderWithId reads an id ahead of the sender's name.
enum class Names { Own, Partner, OwnPrefixed, Sender, SenderWithId };

struct ChatKind {
    uint16_t id;
    std::string_view label;
    Names names;
    // Set when one more short follows the duration; it is read and dropped.
    bool trailingFlag = false;
};

const std::string& ownName() { return game::vars().chrName; }

// The reads follow the order of the fields in the packet, and k decides which of the optional ones
// are there. Moving a read, or skipping one whose value is unused, would shift all that come after
// it.
void readChat(NetClientCore& n, ByteArray& m, const ChatKind& k) {
    auto& chat = stateOf<ChatState>(n);
    NetChat line;
    std::string partner;
    if (k.names == Names::SenderWithId) line.m_uSrcId = m.readUInt();
    if (k.names == Names::Sender || k.names == Names::SenderWithId) line.m_strName = m.readString();
    if (k.names == Names::Partner) partner = m.readString();
    const std::string text = m.readString();
    line.httpPath = m.readString();
    line.duration = m.readShort();
    if (k.trailingFlag) (void)m.readShort();
    if (m.bad()) return;

    auto split = NetClientCore::SeparateVipAndMsg(text);
    line.m_vip = split.vip;
    // A missing head digit becomes 0 here, while m_vip stays optional and is left out of the event
    // when unset.
    line.headId = split.head.value_or(0);
    line.m_strMsg = std::move(split.msg);
    line.m_strType = std::string(k.label);
    switch (k.names) {
        case Names::Own: line.m_strName = ownName(); break;
        case Names::Partner:
            line.m_strName = partner;
            line.m_MyName = ownName();
            break;
        // The name goes in only after the split: in front of the raw text it would move the "||"
        // mark away from the fixed place where SeparateVipAndMsg looks for it.
        case Names::OwnPrefixed: line.m_strMsg = ownName() + ":" + line.m_strMsg; break;
        case Names::Sender:
        case Names::SenderWithId:
            // Leaving here also skips the private target and the alert below. addToMsgHistory
            // returns nothing, so its own block test could not tell this method to stop.
            if (n.isBlocked(*line.m_strName)) return;
            break;
    }
    const bool privateIn = k.id == np::cNotifyPrivateChat;
    // Copied before the line is moved away. It is also the uncut name, since addToMsgHistory
    // shortens only its own copy, so the private target keeps the name as it arrived.
    const std::string sender = line.m_strName.value_or("");
    // A blocked sender has been turned away above, so an incoming private line is always kept.
    n.addToMsgHistory(std::move(line));
    if (privateIn) {
        chat.m_strPrivateChatTarget = sender;
        n.DispatchEvent(Notify::EVENT_POP_ALERT, {{"params", {{"mType", "chat"}, {"data", "private"}}}});
    }
}

// In the cRes rows the speaker is the player, so the own name is filled in; in the cNotify rows
// the packet names the sender. The handlers keep references to these rows, so the table must live
// as long as they do.
const ChatKind kChats[] = {
    {np::cResMapChat, CString::str_chat_shout, Names::Own},
    {np::cNotifyMapChat, CString::str_chat_shout, Names::SenderWithId},
    {np::cResPrivateChat, CString::str_chat_private, Names::Partner},
    {np::cNotifyPrivateChat, CString::str_chat_private, Names::SenderWithId},
    {np::cResGuildChat, CString::str_chat_guild, Names::Own},
    {np::cNotifyGuildChat, CString::str_chat_guild, Names::Sender},
    {np::cResGroupChat, CString::str_chat_group, Names::Own},
    {np::cNotifyGroupChat, CString::str_chat_group, Names::Sender},
    {np::cResNormalChat, CString::str_chat_common, Names::OwnPrefixed},
    {np::cNotifyNoramlChat, CString::str_chat_common, Names::Sender},
    {np::cResWorldChat, CString::str_chat_world, Names::Own},
    {np::cNotifyWorldChat, CString::str_chat_world, Names::SenderWithId, true},
    {np::cResHornChat, CString::str_chat_horn, Names::OwnPrefixed},
    {np::cNotifyHornChat, CString::str_chat_horn, Names::SenderWithId},
};

// An empty body still updates the talk id, but it opens no panel and leaves the previous text in
// place.
void onNpcTalk(NetClientCore& n, ByteArray& m) {
    auto& chat = stateOf<ChatState>(n);
    const uint32_t npc = m.readUInt();
    (void)m.readInt();
    (void)m.readInt();
    (void)m.readString();
    std::string body = m.readString();
    if (m.bad()) return;
    chat.m_nNpcTalkId = int(npc);
    if (body.empty()) return;
    chat.m_strNpcTalkMsg = std::move(body);
    n.DispatchEvent(Notify::EVENT_OPEN_PANEL, {{"str", "Panel_npctalk"}});
}

// Shares m_nNpcTalkId and m_strNpcTalkMsg with the NPC and player talks, so the latest talk of the
// three replaces the one before. Unlike an NPC talk, it opens its panel even when the body is
// empty.
void onItemTalk(NetClientCore& n, ByteArray& m) {
    auto& chat = stateOf<ChatState>(n);
    const int item = m.readInt();
    const int talk = m.readInt();
    (void)m.readString();
    std::string body = m.readString();
    if (m.bad()) return;
    chat.m_nItemTalkId = item;
    chat.m_nNpcTalkId = talk;
    chat.m_strNpcTalkMsg = std::move(body);
    n.DispatchEvent(Notify::EVENT_OPEN_PANEL, {{"str", "Panel_itemtalk"}});
}

void onPlayerTalk(NetClientCore& n, ByteArray& m) {
    auto& chat = stateOf<ChatState>(n);
    const int talk = m.readInt();
    std::string body = m.readString();
    if (m.bad()) return;
    chat.m_nNpcTalkId = talk;
    chat.m_strNpcTalkMsg = std::move(body);
    n.DispatchEvent(Notify::EVENT_OPEN_PANEL, {{"str", "Panel_playertalk"}});
}

void onMonsterChat(NetClientCore&, ByteArray& m) {
    const int id = m.readInt();
    const std::string text = m.readString();
    if (m.bad()) return;
    services::ActorViews* views = services::actorViews();
    if (views) views->addTalkBubble(uint32_t(id), text);
}

// Automatic movement and fighting are stopped first, whatever the target is. An empty or unknown
// target therefore leaves the role idle; a monster, or the word tested below, starts the fight
// again.
void onGotoEnd(NetClientCore& n, ByteArray& m) {
    const std::string target = m.readString();
    if (m.bad()) return;
    services::MainRole* role = n.mainRole();
    if (!role || !role->getMainRole()) return;
    role->clearAutoMove();
    role->stopAutoFight();
    if (target.empty()) return;
    // Tested before the ghost lookup, so this word is always taken as a command and not as a
    // ghost's name.
    if (target == "autofightstart") {
        role->setTargetNPCName("");
        role->startAutoFight();
        return;
    }
    native::NetCC* cc = n.netCC();
    native::NetGhost* ghost = cc ? cc->findGhostByName(target) : nullptr;
    if (!ghost) return;
    if (ghost->type() == Const::GHOST_NPC) {
        // The talk starts only if this NPC is still the one the role or its task is after;
        // otherwise the arrival has no further effect.
        if (target == role->targetNPCName() || target == role->taskTarget()) n.NpcTalk(ghost->id(), "100");
    } else if (ghost->type() == Const::GHOST_MONSTER) {
        role->setTargetNPCName("");
        role->startAutoFight();
    }
}

}  // namespace

// Splits an optional five-character prefix from the text: one head digit, two vip digits and "||".
// "315||hi" gives head 3, vip 15 and the message "hi". Text without the mark at that place is kept
// whole, with head and vip 0.
NetClientCore::VipAndMsg NetClientCore::SeparateVipAndMsg(std::string_view text) {
    VipAndMsg out;
    if (text.size() >= 5 && text.substr(3, 2) == "||") {
        // isdigit is undefined for negative values, which the bytes of UTF-8 text can be where
        // char is signed; hence the cast.
        auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
        if (digit(text[0])) out.head = text[0] - '0';
        // Head and vip are tested apart, and the prefix is cut off either way: "x07||hi" sets vip
        // to 7, leaves head untouched and still gives "hi".
        if (digit(text[1]) && digit(text[2])) out.vip = (text[1] - '0') * 10 + (text[2] - '0');
        out.msg = std::string(text.substr(5));
    } else {
        out.vip = 0;
        out.head = 0;
        out.msg = std::string(text);
    }
    return out;
}

void NetClientCore::addToMsgHistory(NetChat chat) {
    auto& chatState = stateOf<ChatState>(*this);
    // Lines are kept and shown as long as the chat lets them be.
    for (std::optional<std::string>* name : {&chat.m_strName, &chat.m_MyName})
        if (*name) platform::cutUtf8(**name, native::kMaxShownNameBytes);
    platform::cutUtf8(chat.m_strMsg, ChatMarkup::kMaxLineBytes);
    // The player's own name is exempt from the block test. Lines without m_strName, such as the
    // OwnPrefixed ones, pass as well.
    if (chat.m_strName && *chat.m_strName != game::vars().chrName && isBlocked(*chat.m_strName)) return;
    chatState.mChatHistroy.push_back(std::move(chat));
    while (chatState.mChatHistroy.size() > kChatHistoryMax) chatState.mChatHistroy.pop_front();
    // Built from the stored line because chat has been moved from. Trimming takes lines from the
    // front, so the new one is still at the back.
    platform::Json line{{"m_uSrcId", chatState.mChatHistroy.back().m_uSrcId},
                        {"m_strMsg", chatState.mChatHistroy.back().m_strMsg},
                        {"headId", chatState.mChatHistroy.back().headId},
                        {"m_strType", chatState.mChatHistroy.back().m_strType},
                        {"httpPath", chatState.mChatHistroy.back().httpPath},
                        {"duration", chatState.mChatHistroy.back().duration}};
    const NetChat& c = chatState.mChatHistroy.back();
    // Unset names and vip are left out of the JSON rather than sent as null, so a listener has to
    // check that the key exists.
    if (c.m_strName) line["m_strName"] = *c.m_strName;
    if (c.m_MyName) line["m_MyName"] = *c.m_MyName;
    if (c.m_vip) line["m_vip"] = *c.m_vip;
    DispatchEvent(Notify::EVENT_CHAT_MSG, {{"msg", std::move(line)}});
}

// Choosing oneself does nothing. The target is stored before the event, so whoever handles it can
// already read it from ChatState.
void NetClientCore::privateChatTo(const std::string& name) {
    auto& chat = stateOf<ChatState>(*this);
    if (name == game::vars().chrName) return;
    chat.m_strPrivateChatTarget = name;
    DispatchEvent(Notify::EVENT_OPEN_PANEL, {{"str", "Panel_chat"}, {"type", "private"}, {"target", name}, {"tab", 3}});
}

// With ten or more entries, the oldest unlocked one among the first ten makes room for the new
// message. If entries 0 and 1 are locked, entry 2 goes; locked entries are never removed here.
void NetClientCore::addToMsgMemory(const std::string& message) {
    auto& chat = stateOf<ChatState>(*this);
    if (chat.mChatMemory.size() >= 10) {
        for (size_t i = 0; i < 10; ++i) {
            if (!chat.mChatMemory[i].locked) {
                chat.mChatMemory.erase(chat.mChatMemory.begin() + long(i));
                break;
            }
        }
    }
    chat.mChatMemory.push_back({false, message});
}

void NetClientCore::saveNetVoiceMsg(const platform::Json& params) {
    DispatchEvent(Notify::EVENT_VOICE_HANDLE_MSG, {{"params", params}});
}

void registerNetArea_chat(NetClientCore& net) {
    // The lambda captures the table row itself, not the loop variable, so the reference stays
    // valid after the loop ends.
    for (const ChatKind& k : kChats)
        net.setHandler(k.id, [&k](NetClientCore& n, ByteArray& m) { readChat(n, m, k); });
    net.setHandler(np::cResNPCTalk, onNpcTalk);
    net.setHandler(np::cNotifyItemTalk, onItemTalk);
    net.setHandler(np::cNotifyPlayerTalk, onPlayerTalk);
    net.setHandler(np::cNotifyMonsterChat, onMonsterChat);
    net.setHandler(np::cNotifyGotoEndNotify, onGotoEnd);
}
