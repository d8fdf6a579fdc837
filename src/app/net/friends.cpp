/*
 * Keeps the relations and the own guild's name and title as the server reports them, and tells
 * listeners what changed. Relations are held in a map by player name, where title gives the kind
 * of relation and a negative title removes the entry; isBlocked answers from that same map, which
 * the chat relies on to drop lines. For the guild, the old title is compared with the new one to
 * tell whether the player created, entered or left it.
 */
#include "app/core/Const.h"
#include "app/net/NetClientCore.h"
#include "app/net/state/CharacterState.h"
#include "app/net/state/FriendsState.h"
#include "app/net/state/LoginState.h"

// Relations (friends, enemies, blocked players) and the own guild's name and title.

namespace np = NetProtocol;
using native::ByteArray;

namespace {

void onFriendChange(NetClientCore& n, ByteArray& m) {
    auto& friends = stateOf<FriendsState>(n);
    auto& login = stateOf<LoginState>(n);
    NetFriend f;
    f.name = m.readString();
    f.title = m.readInt();
    f.online_state = m.readInt();
    f.job = m.readInt();
    f.gender = m.readInt();
    f.level = m.readInt();
    f.power = m.readInt();
    f.guild_name = m.readString();
    if (m.bad()) return;
    auto it = friends.mFriends.find(f.name);
    if (it != friends.mFriends.end()) {
        // A negative title for a name that is not in the map adds nothing, though the refresh
        // event is still sent.
        if (f.title < 0)
            friends.mFriends.erase(it);
        else
            it->second = f;
    } else if (f.title >= 0) {
        const bool isFriend = f.title == NetClientCore::kRelationFriend;
        // Copied because f, and its name with it, is moved into the map on the next line.
        const std::string name = f.name;
        friends.mFriends[name] = std::move(f);
        if (isFriend) {
            // Friends that arrive before loginEnded is set are added without a message; the
            // achievement check runs for them all the same. Neither happens when an entry already
            // in the map turns into a friend.
            if (login.loginEnded) n.alertLocalMsg(name + "已成为你的好友", "alert");
            n.PushLuaTable("gui.PanelAchieve.checkAchieveFirst", "friend");
        }
    }
    n.DispatchEvent(Notify::EVENT_FRIEND_FRESH);
}

void onGuildInfo(NetClientCore& n, ByteArray& m) {
    auto& character = stateOf<CharacterState>(n);
    std::string guild = m.readString();
    const int title = m.readInt();
    if (m.bad()) return;
    // The record starts without a guild name; a title is only known once a guild was reported.
    const bool hadTitle = !character.mCharacter.mGuildName.empty() || character.mCharacter.mGuildTitle != 0;
    // Read before the record is overwritten, as the comparison below needs the title held until
    // now.
    const int prev = character.mCharacter.mGuildTitle;
    character.mCharacter.mGuildName = std::move(guild);
    character.mCharacter.mGuildTitle = title;
    platform::Json ev = platform::Json::object();
    // Coming from no guild, or from a title below GUILD_MEMBER, the new title decides between
    // create and enter. A change between two titles that are both at least GUILD_MEMBER sends the
    // event without mType.
    if (!hadTitle || prev < Const::GUILD_MEMBER) {
        if (title == Const::GUILD_LEADER)
            ev["mType"] = "create";
        else if (title == Const::GUILD_MEMBER)
            ev["mType"] = "enter";
    } else if (title < Const::GUILD_MEMBER) {
        ev["mType"] = "quit";
    }
    n.DispatchEvent(Notify::EVENT_GUILD_MSG, std::move(ev));
}

}  // namespace

// Names must match exactly, and one without an entry counts as not blocked.
bool NetClientCore::isBlocked(const std::string& name) const {
    auto& friends = stateOf<FriendsState>(*this);
    auto it = friends.mFriends.find(name);
    return it != friends.mFriends.end() && it->second.title == kRelationBlocked;
}

void registerNetArea_friends(NetClientCore& net) {
    net.setHandler(np::cResFriendChange, onFriendChange);
    // Needs nothing from the packet; the added action tells this refresh from the one sent by
    // onFriendChange.
    net.setHandler(np::cResFriendFresh, [](NetClientCore& n, ByteArray&) {
        n.DispatchEvent(Notify::EVENT_FRIEND_FRESH, {{"action", "fresh"}});
    });
    net.setHandler(np::cNotifyGuildInfo, onGuildInfo);
    net.setHandler(np::cNotifyGuildCondition, [](NetClientCore&, ByteArray& m) { (void)m.readString(); });
}
