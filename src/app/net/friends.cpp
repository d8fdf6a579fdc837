#include "app/Const.h"
#include "app/net/NetClient.h"

// Relations (friends, enemies, blocked players) and the own guild's name and title.

namespace np = NetProtocol;
using native::ByteArray;

namespace {

void onFriendChange(NetClient& n, ByteArray& m) {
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
    auto it = n.mFriends.find(f.name);
    if (it != n.mFriends.end()) {
        if (f.title < 0)
            n.mFriends.erase(it);
        else
            it->second = f;
    } else if (f.title >= 0) {
        const bool isFriend = f.title == NetClient::kRelationFriend;
        const std::string name = f.name;
        n.mFriends[name] = std::move(f);
        if (isFriend) {
            if (n.loginEnded) n.alertLocalMsg(name + "已成为你的好友", "alert");
            n.PushLuaTable("gui.PanelAchieve.checkAchieveFirst", "friend");
        }
    }
    n.DispatchEvent(Notify::EVENT_FRIEND_FRESH);
}

void onGuildInfo(NetClient& n, ByteArray& m) {
    std::string guild = m.readString();
    const int title = m.readInt();
    if (m.bad()) return;
    // The record starts without a guild name; a title is only known once a guild was reported.
    const bool hadTitle = !n.mCharacter.mGuildName.empty() || n.mCharacter.mGuildTitle != 0;
    const int prev = n.mCharacter.mGuildTitle;
    n.mCharacter.mGuildName = std::move(guild);
    n.mCharacter.mGuildTitle = title;
    platform::Json ev = platform::Json::object();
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

bool NetClientCore::isBlocked(const std::string& name) const {
    auto& friends = stateOf<FriendsState>(*this);
    auto it = friends.mFriends.find(name);
    return it != friends.mFriends.end() && it->second.title == kRelationBlocked;
}

void registerNetArea_friends(NetClientCore& core) {
    NetClient& net = static_cast<NetClient&>(core);
    net.setHandler(np::cResFriendChange, onFriendChange);
    net.setHandler(np::cResFriendFresh, [](NetClient& n, ByteArray&) {
        n.DispatchEvent(Notify::EVENT_FRIEND_FRESH, {{"action", "fresh"}});
    });
    net.setHandler(np::cNotifyGuildInfo, onGuildInfo);
    net.setHandler(np::cNotifyGuildCondition, [](NetClient&, ByteArray& m) { (void)m.readString(); });
}
