/*
 * Builds the packets that tell clients how an actor looks and answers a role's fashion choice.
 * decorationTail gathers the attributes that are set, avatarChange writes the fixed look fields
 * and hands a non-empty list to writeActorTail, and the handler from installFashionShow sends the
 * result to the role's viewers. No state is kept here.
 */
#include "testserver/world/ActorLooks.h"

#include "app/net/NetProtocol.h"
#include "native/GameDefs.h"
#include "native/NetIds.h"
#include "platform/Log.h"

namespace testserver {

Writer& writeActorTail(Writer& w, const std::vector<native::ActorTailEntry>& entries) {
    // The count goes out even when it is 0, so a caller that wants no tail at all must skip this
    // call.
    w.i(int32_t(entries.size()));
    for (const auto& e : entries) {
        w.b(e.kind).s(e.key);
        if (e.kind == native::ActorTailEntry::Text) {
            w.z(e.text);
        } else {
            w.i(e.value);
            if (e.kind == native::ActorTailEntry::Status) w.i(e.param);
        }
    }
    return w;
}

std::vector<native::ActorTailEntry> decorationTail(const World::Actor& a) {
    using E = native::ActorTailEntry;
    std::vector<E> out;
    if (!a.title.empty()) out.push_back(E::textAttr(native::net_name_pre, a.title));
    if (a.guildRank) out.push_back(E::number(native::net_guild_title, a.guildRank));
    if (a.fabao) out.push_back(E::number(native::net_fabao, a.fabao));
    return out;
}

Writer avatarChange(const World::Actor& a, const std::vector<native::ActorTailEntry>& tail) {
    Writer w(native::msg::cNotifyAvatarChange);
    w.u(a.id).i(a.look).i(World::weaponLook(a.job, a.gender)).i(0).i(0).i(0);
    // Without entries the packet ends at the look fields and carries no count.
    if (!tail.empty()) writeActorTail(w, tail);
    return w;
}

void installFashionShow(GameServer& server, World& world) {
    server.on(NetProtocol::cReqShowFashion, [&world](Session& s, Message& m) {
        const int32_t weapon = m.body.readInt(), cloth = m.body.readInt();
        const World::Actor* role = world.role(s);
        if (m.body.bad() || weapon < 0 || weapon > 1 || cloth < 0 || cloth > 1) {
            platform::log("testserver: session {}: cReqShowFashion without its two flags dropped", s.number());
            return;
        }
        if (!role) return;
        // A copy, so the packet for each viewer is built from the same values whatever happens to
        // the actor during sending.
        const World::Actor me = *role;
        world.tellViewers(me, [&](Session& to) { to.send(avatarChange(me, decorationTail(me))); });
    });
}

}  // namespace testserver
