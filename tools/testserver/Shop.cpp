/*
 * Serves the shop lists and the purchases made from them. A list request creates the connection's
 * counts, pays the one-time grant and sends the goods with what was already bought; a purchase is
 * checked against the same fixed list, then changes the purse, the bag and the counts. The counts
 * belong to the handlers, while boughtToday reaches them through a weak pointer that install
 * resets. Message builders and handlers both go through demoList, so a place number means the same
 * good when shown and when bought.
 */
#include "testserver/Shop.h"

#include <map>
#include <memory>
#include <utility>

#include "app/net/NetProtocol.h"
#include "platform/Log.h"
#include "testserver/Bag.h"
#include "testserver/GameState.h"
#include "testserver/Purse.h"
#include "testserver/SessionRecords.h"

namespace testserver::shop {

namespace np = NetProtocol;

const std::vector<Good>& demoList(int shop) {
    static const std::vector<Good> lists[kShops] = {
        {{0, 10101, 10101, 1, 2000, 0},   {1, 10102, 10102, 1, 25000, 5},  {2, 10305, 10305, 1, 150000, 2},
         {3, 30001, 30001, 1, 100, 0},    {4, 30002, 30002, 1, 120, 0},    {5, 10002, 10002, 1, 500, 0},
         {6, 10005, 10005, 1, 300, 10},   {7, 10201, 10201, 1, 9999, 3},
         {8, 10310, 10310, 1, 10, 0}},
        {{0, 30001, 30001, 2, 50, 0},     {1, 30002, 30002, 2, 60, 0},     {2, 10101, 10101, 2, 1500, 20},
         {3, 10005, 10005, 2, 200, 0},    {4, 10102, 10102, 2, 12000, 2}},
        [] {
            // 1-6 warrior, 7-13 mage, 14-20 taoist: skill books and their stones.
            std::vector<Good> g;
            // Every third good is 10101, even places cost price type 2 and odd ones 3, and each
            // fourth place is limited to one. Place 8 is thus 10101 at price type 2 for 1600,
            // limit 1.
            for (int32_t i = 0; i < 20; ++i)
                g.push_back({i, i % 3 == 2 ? 10101 : 10201, i % 3 == 2 ? 10101 : 10201, i % 2 ? 3 : 2, 800 + 100 * i,
                             i % 4 == 0 ? 1 : 0});
            return g;
        }(),
    };
    // The result is a reference, so an unknown shop needs an empty list that outlives the call.
    static const std::vector<Good> none;
    return shop >= 0 && shop < kShops ? lists[shop] : none;
}

Writer listReply(int shop) { return std::move(Writer(np::cResVcoinShopList).i(npcOf(shop))); }

Writer goods(int shop, const std::vector<int32_t>& bought) {
    const std::vector<Good>& list = demoList(shop);
    Writer w(np::cResNPCShop);
    w.i(npcOf(shop)).z("").i(0).i(int32_t(list.size()));
    for (const Good& g : list) {
        // Counts may be shorter than the list: with {3} for nine goods, place 0 shows 3 and the
        // other eight show 0.
        const int32_t cur = size_t(g.pos) < bought.size() ? bought[size_t(g.pos)] : 0;
        w.i(g.pos).i(g.goodId).i(g.typeId).i(1).i(g.priceType).i(g.price).i(g.price).i(0).i(g.limit).i(cur);
    }
    return w;
}

namespace {

struct Counts {
    bool granted = false;
    std::map<int, std::vector<int32_t>> bought;  // by shop, by place
};

void notice(Session& s, const std::string& text) { s.send(state::alert(1, 0, text)); }

// The counts of the server installed last, by connection number.
std::weak_ptr<SessionRecords<Counts>>& lastCounts() {
    // Weak, so this static does not keep the counts alive; once the handlers holding them are
    // gone, boughtToday answers 0.
    static std::weak_ptr<SessionRecords<Counts>> counts;
    return counts;
}

}  // namespace

int32_t boughtToday(int session, int shop, int pos) {
    auto kept = lastCounts().lock();
    if (!kept) return 0;
    auto c = kept->find(session);
    if (c == kept->end()) return 0;
    auto b = c->second.bought.find(shop);
    // A negative place is refused before the cast to size_t, which would turn it into a huge
    // index.
    return b == c->second.bought.end() || pos < 0 || size_t(pos) >= b->second.size() ? 0 : b->second[size_t(pos)];
}

void install(GameServer& server) {
    auto counts = std::make_shared<SessionRecords<Counts>>();
    lastCounts() = counts;
    server.on(np::cReqVcoinShopList, [counts](Session& s, Message& m) {
        const int32_t shop = m.body.readInt();
        m.body.readInt();
        if (m.body.bad() || shop < 0 || shop >= kShops) {
            platform::log("testserver: session {}: shop list {} dropped", s.number(), shop);
            return;
        }
        Counts& c = (*counts)[s.number()];
        // The flag lives in the session's record, so asking for another list pays nothing more,
        // but a forgotten session starts again.
        if (!c.granted) {
            c.granted = true;
            Purse& purse = purseOf(s.number());
            purse.vcoinBind += kStartBound;
            s.send(purseChange(purse, 0, 0, kStartBound));
        }
        s.send(listReply(shop));
        s.send(goods(shop, c.bought[shop]));
    });
    server.on(np::cReqNPCBuy, [counts, &server](Session& s, Message& m) {
        const int32_t npc = int32_t(m.body.readUInt());
        m.body.readInt();  // page
        const int32_t pos = m.body.readInt(), goodId = m.body.readInt();
        m.body.readInt();  // type id
        const int32_t number = m.body.readInt();
        const int shop = npc - npcOf(0);
        const std::vector<Good>& list = demoList(shop);
        // A shop number out of range gives an empty list, so the place test refuses it too. The
        // good id must match the place, and all fields are read before bad() is asked.
        if (m.body.bad() || pos < 0 || size_t(pos) >= list.size() || list[size_t(pos)].goodId != goodId || number < 1 ||
            number > 99) {
            platform::log("testserver: session {}: purchase of {} at {} of NPC {} dropped", s.number(), goodId, pos, npc);
            return;
        }
        const Good& g = list[size_t(pos)];
        Counts& c = (*counts)[s.number()];
        std::vector<int32_t>& bought = c.bought[shop];
        if (bought.size() < list.size()) bought.resize(list.size(), 0);
        // Limit 0 means unlimited. With limit 5 and 3 bought, asking for 3 more gives 6 and is
        // refused whole, not cut to 2.
        if (g.limit > 0 && bought[size_t(pos)] + number > g.limit) return notice(s, "今日可购买次数不足");
        Purse& purse = purseOf(s.number());
        const int64_t cost = int64_t(g.price) * number;
        int32_t& balance = g.priceType == 1 ? purse.vcoin : purse.vcoinBind;
        if (balance < cost) return notice(s, g.priceType == 1 ? "元宝不足" : "绑定元宝不足，无法购买");
        auto bags = bag::of(server);
        // The items go in before anything is charged or counted, so a refusal here leaves purse
        // and counts as they were.
        if (!bags || !bags->gain(s, g.typeId, number)) return notice(s, "背包格子不足！");
        // The balance test above bounds cost by a 32-bit balance, so the narrowing loses nothing.
        balance -= int32_t(cost);
        bought[size_t(pos)] += number;
        s.send(g.priceType == 1 ? purseChange(purse, 0, -int32_t(cost)) : purseChange(purse, 0, 0, -int32_t(cost)));
        s.send(goods(shop, bought));
        notice(s, "购买成功");
    });
}

}  // namespace testserver::shop
