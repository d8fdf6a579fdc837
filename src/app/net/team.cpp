/*
 * Decodes the server's team messages, updates the own team and the nearby groups, and raises
 * events for the interface. Each handler reads its message into locals and returns on a bad read
 * before touching state, so a cut message changes nothing. The info change message replaces the
 * member list and sets its order; the state message carries no names and refreshes that list by
 * position. Invitations and join requests store nothing: two settings refuse or accept them,
 * otherwise a popup asks the player.
 */
#include <algorithm>

#include "app/services/Settings.h"
#include "app/services/Events.h"
#include "app/core/Const.h"
#include "app/game/game.h"
#include "app/net/NetClientCore.h"
#include "app/net/state/CharacterState.h"
#include "app/net/state/LastingState.h"
#include "app/net/state/TeamState.h"
#include "app/services/GameWorld.h"
#include "native/NetCC.h"

// The own team, nearby players' teams, team invitations and join requests.

namespace np = NetProtocol;
using native::ByteArray;

namespace {

void notice(NetClientCore& n, const std::string& text) { n.alertLocalMsg(text, "alert"); }

// Compares the new member list with the stored one by name to work out who joined or left. The
// previous leader and members are overwritten only after that comparison, since the notices depend
// on them.
void onGroupInfoChange(NetClientCore& n, ByteArray& m) {
    auto& character = stateOf<CharacterState>(n);
    auto& lasting = stateOf<LastingState>(n);
    auto& team = stateOf<TeamState>(n);
    const int groupId = m.readInt();
    const int pickMode = m.readInt();
    std::string groupName = m.readString();
    std::string leader = m.readString();
    const int count = m.readCount(20);
    std::vector<GroupMember> read;
    for (int i = 0; i < count && !m.bad(); ++i) {
        GroupMember g;
        g.name = m.readString();
        g.level = m.readInt();
        g.job = m.readInt();
        g.gender = m.readInt();
        g.power = m.readInt();
        read.push_back(std::move(g));
    }
    if (m.bad()) return;

    NetCharacter& me = character.mCharacter;
    me.mGroupID = std::to_string(groupId);
    me.mGroupPickMode = pickMode;
    me.mGroupName = std::move(groupName);
    // The flag lives in LastingState, so this branch belongs to the first good message of the
    // client object, not of each login. That message fills the list without join or leave notices.
    if (!lasting.isFirstGetGroupInfoChange) {
        lasting.isFirstGetGroupInfoChange = true;
        n.PushLuaTable("gui.PanelAchieve.checkAchieveFirst", "group");
    }
    const bool quiet = *lasting.isFirstGetGroupInfoChange;
    const std::string& own = game::vars().chrName;
    const bool onMap = n.mainRoleExists();
    bool justJoined = false;
    // Must run before mGroupLeader is overwritten below. When it fires, justJoined holds back the
    // line per member, so one notice stands for the whole list.
    if (onMap && !leader.empty() && leader != own && leader != me.mGroupLeader && !quiet) {
        notice(n, "您成功加入[" + leader + "]的队伍");
        justJoined = true;
    }
    me.mGroupLeader = std::move(leader);

    const std::vector<GroupMember> old = team.mGroupMembers;
    auto findOld = [&old](const std::string& name) {
        return std::find_if(old.begin(), old.end(), [&](const GroupMember& g) { return g.name == name; });
    };
    // An empty list after a filled one gives this single notice; the count check further down
    // keeps the old members from being reported one by one as well.
    if (count == 0 && !old.empty() && !quiet) notice(n, "您已离开队伍");
    // Built in the server's order, which onGroupState relies on. With old members A and B and a
    // new list of A and C, A keeps its old record, C is announced and added, and B is reported as
    // gone.
    std::vector<GroupMember> fresh;
    for (GroupMember& g : read) {
        auto it = findOld(g.name);
        if (it != old.end()) {
            // The live values stay until the next team state message refreshes them.
            fresh.push_back(*it);
            continue;
        }
        if (!justJoined && !quiet) notice(n, g.name + "加入了队伍");
        fresh.push_back(std::move(g));
    }
    // Every old member missing from the new list has left, also when another took its place.
    if (count != 0 && !quiet) {
        for (const GroupMember& o : old) {
            bool stays = std::any_of(fresh.begin(), fresh.end(), [&](const GroupMember& g) { return g.name == o.name; });
            if (!stays) notice(n, o.name + "离开了队伍");
        }
    }
    team.mGroupMembers = std::move(fresh);
    lasting.isFirstGetGroupInfoChange = false;
    n.DispatchEvent(services::events::EVENT_VOICE_SETTING);
    n.DispatchEvent(Notify::EVENT_GROUP_LIST_CHANGED, {{"type", np::cNotifyGroupInfoChange}});
}

void onGroupState(NetClientCore& n, ByteArray& m) {
    auto& character = stateOf<CharacterState>(n);
    auto& team = stateOf<TeamState>(n);
    const int groupId = m.readInt();
    const int count = m.readCount(32);
    std::vector<GroupMember> read;
    for (int i = 0; i < count && !m.bad(); ++i) {
        GroupMember g;
        g.state = m.readInt();
        g.hp = m.readInt();
        g.mp = m.readInt();
        g.job = m.readInt();
        g.level = m.readInt();
        g.power = m.readInt();
        g.locateMap = m.readString();
        g.gender = m.readInt();
        read.push_back(std::move(g));
    }
    if (m.bad()) return;
    character.mCharacter.mGroupID = std::to_string(groupId);
    // Rows pair with members by index because they carry no name. The shorter side ends the loop:
    // three rows for two members update two, and two rows for three members leave the third as it
    // was.
    for (size_t i = 0; i < read.size() && i < team.mGroupMembers.size(); ++i) {
        GroupMember& g = team.mGroupMembers[i];
        const GroupMember& r = read[i];
        g.state = r.state;
        g.hp = r.hp;
        g.mp = r.mp;
        g.job = r.job;
        g.level = r.level;
        g.power = r.power;
        g.locateMap = r.locateMap;
        g.gender = r.gender;
    }
    n.DispatchEvent(Notify::EVENT_GROUP_LIST_CHANGED, {{"type", np::cNotifyGroupState}});
}

void onGroupInfo(NetClientCore& n, ByteArray& m) {
    auto& lasting = stateOf<LastingState>(n);
    const uint32_t actor = uint32_t(m.readInt());
    NearGroup g;
    g.group_id = m.readInt();
    g.group_name = m.readString();
    g.group_leader = m.readString();
    g.group_lv = m.readInt();
    g.group_job = m.readInt();
    g.group_gender = m.readInt();
    g.group_fight = m.readInt();
    if (m.bad()) return;
    // Group id 0 removes the actor's entry, another id adds or replaces it; the event goes out in
    // both cases.
    if (g.group_id == 0)
        lasting.nearByGroupInfo.erase(actor);
    else
        lasting.nearByGroupInfo[actor] = std::move(g);
    n.DispatchEvent(Notify::EVENT_GROUP_LIST_CHANGED, {{"type", np::cNotifyGroupInfo}});
}

// The notice record of an invitation or a join request, from the player's actor record.
std::optional<platform::Json> askRecord(NetClientCore& n, const std::string& name) {
    // Without a connection object or an actor of that name the result is empty, and the callers
    // then drop the request without a popup.
    native::NetCC* cc = n.netCC();
    native::NetGhost* g = cc ? cc->findGhostByName(name) : nullptr;
    if (!g) return std::nullopt;
    return platform::Json{{"name", name},
                          {"job", g->attr(Const::net_job)},
                          {"level", g->attr(Const::net_level)},
                          {"power", g->attr(Const::net_fight_point)},
                          {"gender", g->attr(Const::net_gender)},
                          {"state", g->attr(Const::net_state)}};
}

int setting(NetClientCore&, const char* key) { return services::settingInt(key); }

// Refusing is tested first, so it wins when both settings are 1. Automatic agreement uses only the
// message's own values and so does not need the leader's actor, while the popup does.
void onInvite(NetClientCore& n, ByteArray& m) {
    const std::string leader = m.readString();
    const int groupId = m.readInt();
    if (m.bad()) return;
    if (setting(n, "refuseGroup") == 1) return;
    if (setting(n, "autoAgreeGroup") == 1) {
        n.AgreeInviteGroup(leader, groupId);
        return;
    }
    auto rec = askRecord(n, leader);
    if (!rec) return;
    (*rec)["group_id"] = groupId;
    (*rec)["msgType"] = "invite";
    n.DispatchEvent(Notify::EVENT_POP_ALERT, {{"params", {{"mType", "group"}, {"data", std::move(*rec)}}}});
}

// Decides as onInvite does, but the answer needs only the applicant's name, so no group id goes
// into the record. The msgType value tells the two popups apart.
void onJoinRequest(NetClientCore& n, ByteArray& m) {
    const std::string applicant = m.readString();
    if (m.bad()) return;
    if (setting(n, "refuseGroup") == 1) return;
    if (setting(n, "autoAgreeGroup") == 1) {
        n.AgreeJoinGroup(applicant);
        return;
    }
    auto rec = askRecord(n, applicant);
    if (!rec) return;
    (*rec)["msgType"] = "apply";
    n.DispatchEvent(Notify::EVENT_POP_ALERT, {{"params", {{"mType", "group"}, {"data", std::move(*rec)}}}});
}

}  // namespace

void registerNetArea_team(NetClientCore& net) {
    net.setHandler(np::cNotifyGroupInfoChange, onGroupInfoChange);
    net.setHandler(np::cNotifyGroupState, onGroupState);
    net.setHandler(np::cNotifyGroupInfo, onGroupInfo);
    net.setHandler(np::cNotifyInviteGroupToMember, onInvite);
    net.setHandler(np::cNotifyJoinGroupToLeader, onJoinRequest);
}
