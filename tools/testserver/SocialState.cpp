/*
 * Builds the social messages and answers the chat and relation requests of a connection. The
 * builders write their fields strictly in order, filling places that no parameter covers with
 * constants, so adding or dropping one write shifts all that follow. The handlers keep no state:
 * they read a request, drop it silently if it is malformed, and send back what was asked. A
 * private line is also passed to the callback in Talk, which the caller of install owns.
 */
#include "testserver/SocialState.h"

#include "app/net/NetProtocol.h"

namespace testserver::social {

namespace np = NetProtocol;

Writer friendChange(const std::string& name, int32_t relation, int32_t online) {
    return std::move(Writer(np::cResFriendChange).z(name).i(relation).i(online).i(1).i(1).i(30).i(1000).z(""));
}

Writer chatNotify(uint16_t id, uint32_t senderId, const std::string& name, const std::string& text) {
    Writer w(id);
    // On any other channel senderId is ignored and the message starts with the name. A world line
    // is the longest form: id, name, text, empty string and two zero shorts.
    const bool withId = id == np::cNotifyMapChat || id == np::cNotifyPrivateChat || id == np::cNotifyWorldChat ||
                        id == np::cNotifyHornChat;
    if (withId) w.u(senderId);
    w.z(name).z(text).z("").s(0);
    if (id == np::cNotifyWorldChat) w.s(0);
    return w;
}

Writer chatEcho(uint16_t id, const std::string& text, const std::string& partner) {
    Writer w(id);
    // The partner goes before the text, the same order the private chat handler writes. Unlike the
    // handlers, this builder always leaves the string after the text empty and the length 0.
    if (id == np::cResPrivateChat) w.z(partner);
    w.z(text).z("").s(0);
    return w;
}

Writer groupInfoChange(int32_t groupId, const std::string& groupName, const std::string& leader,
                       const std::vector<Member>& members, int32_t pickMode) {
    Writer w(np::cNotifyGroupInfoChange);
    // The pick mode is written second although it is the last parameter. The member count precedes
    // the members, so an empty team ends with 0.
    w.i(groupId).i(pickMode).z(groupName).z(leader).i(int32_t(members.size()));
    for (const auto& m : members) w.z(m.name).i(m.level).i(m.job).i(m.gender).i(m.power);
    return w;
}

Writer giftGuildInfo(const Gift& g) {
    Writer w(np::cNotifyGiftGuildInfo);
    w.z(g.giver).i(g.date).i(g.shares).i(g.total).i(g.left).i(g.sharesLeft).i(g.now).i(g.lifetime).i(g.picked);
    // The count comes from the takers, but the shares left are sent as given; the caller keeps the
    // two in step.
    w.i(g.jobGender).i(int32_t(g.takers.size()));
    for (const auto& t : g.takers) w.z(t);
    return w;
}

Writer tradeInfo(int32_t vcoin, const std::string& partner, int32_t desVcoin, int32_t result) {
    return std::move(Writer(np::cNotifyTradeInfo).i(0).i(vcoin).i(0).z(partner).i(0).i(desVcoin).i(0).i(30).i(result));
}

Writer tradeItem(int32_t side, int32_t pos, int32_t typeId, int32_t number) {
    Writer w(np::cNotifyTradeItemChange);
    w.i(side).i(pos).i(typeId).i(0).i(0).i(0).i(1).i(number);
    for (int k = 0; k < 11; ++k) w.s(0);
    w.i(0).s(0).s(0).s(0).i(0).i(0).i(0).i(0).z("").z("");
    return w;
}

Writer mails(const std::vector<Mail>& box) {
    Writer w(np::cResGetMails);
    w.i(int32_t(box.size()));
    for (const auto& m : box) {
        // Each mail carries its own item count, so a mail without items writes 0 and the next mail
        // follows at once.
        w.z(m.seed).z(m.title).z("").i(1700000000).i(m.isOpen).i(m.isReceive).i(int32_t(m.items.size()));
        for (auto [id, count] : m.items) w.i(id).i(count);
    }
    return w;
}

Writer infoPlayer(const Summary& p) {
    Writer w(np::cResInfoPlayer);
    w.i(p.id).z(p.name).z("").z(p.guild).z("").i(p.gender).i(p.power).i(p.level).i(p.vip).i(0).i(p.wing).i(p.job);
    w.i(p.rebirth).i(0).i(0);
    return w;
}

Writer infoItem(uint32_t owner, int32_t pos, int32_t typeId) {
    Writer w(np::cNotifyInfoItemChange);
    w.u(owner).i(pos).i(typeId).i(100).i(100).i(0).i(0).i(0).i(1);
    // Fourteen shorts here against eleven in tradeItem: the two item layouts differ and cannot
    // share one loop.
    for (int k = 0; k < 14; ++k) w.s(0);
    w.i(0).z("").z("");
    return w;
}

std::shared_ptr<Talk> install(GameServer& server) {
    auto talk = std::make_shared<Talk>();
    // Chat: the sender gets the echo of its line, the text passed on unchanged.
    for (auto [req, res] : {std::pair{np::cReqMapChat, np::cResMapChat}, {np::cReqGuildChat, np::cResGuildChat},
                            {np::cReqGroupChat, np::cResGroupChat}, {np::cReqNormalChat, np::cResNormalChat},
                            {np::cReqWorldChat, np::cResWorldChat}, {np::cReqHornChat, np::cResHornChat}}) {
        // Copied for the lambda, which runs long after the loop's own variables are gone.
        const uint16_t answer = res;
        server.on(req, [answer](Session& s, Message& m) {
            const std::string text = m.body.readString();
            const std::string url = m.body.readString();
            const int len = m.body.readShort();
            if (m.body.bad()) return;
            s.send(Writer(answer).z(text).z(url).s(len));
        });
    }
    // The handler does not keep Talk alive. If the caller drops the returned pointer, private
    // lines are still echoed but no longer reach the callback.
    std::weak_ptr<Talk> weak = talk;
    server.on(np::cReqPrivateChat, [weak](Session& s, Message& m) {
        const std::string target = m.body.readString();
        const std::string text = m.body.readString();
        const std::string url = m.body.readString();
        const int len = m.body.readShort();
        if (m.body.bad()) return;
        s.send(Writer(np::cResPrivateChat).z(target).z(text).z(url).s(len));
        // The echo is sent first, so a reply from the callback arrives after the sender's own
        // line. The callback may be unset, and calling an empty std::function would throw.
        if (auto t = weak.lock(); t && t->privateLine) t->privateLine(s, target, text);
    });
    server.on(np::cReqFriendFresh, [](Session& s, Message&) { s.send(Writer(np::cResFriendFresh)); });
    // Relations: the change is confirmed as asked (an online player of no guild).
    server.on(np::cReqFriendChange, [](Session& s, Message& m) {
        const std::string name = m.body.readString();
        const int32_t title = m.body.readInt();
        if (m.body.bad()) return;
        // Nothing is stored, so repeating a request gives the same confirmation; online is left at
        // its default of 1.
        s.send(friendChange(name, title));
    });
    return talk;
}

}  // namespace testserver::social
