#include "testserver/Bag.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>

#include "app/net/NetProtocol.h"
#include "platform/Log.h"
#include "testserver/script/items.h"

namespace testserver::bag {

namespace np = NetProtocol;

namespace {

constexpr int32_t kBagBegin = 0, kBagOpen = 80, kDepotBegin = 1000, kDepotEnd = 1100;
// The treasure hunt's depot (sort flag 3).
constexpr int32_t kLotteryBegin = 3000, kLotteryEnd = 3300;

// The bag's usable positions: the open ones and the slots the connection bought.
int32_t bagEnd(const Session& s) { return kBagBegin + kBagOpen + script::itemsLedger(s.number()).bagAdd; }

std::map<const GameServer*, std::shared_ptr<Bags>>& installed() {
    static std::map<const GameServer*, std::shared_ptr<Bags>> m;
    return m;
}

void refuse(Session& s, const std::string& why) {
    platform::log("testserver: session {}: {}", s.number(), why);
    s.send(state::alert(1, 0, why));
}

}  // namespace

std::optional<int32_t> wornPosition(int32_t type) {
    // Equipment of type class c is worn at -2c (the outfit pieces from 310000 included).
    if ((type >= 20000 && type < 310000) || (type >= 310000 && type < 400000)) return -2 * (type / 10000);
    return std::nullopt;
}

void Bags::give(Session& session, const std::vector<state::Item>& items) {
    bool worn = false;
    for (const auto& it : items) {
        of(session)[it.pos] = it;
        session.send(state::itemChange(it));
        worn |= it.pos < 0;
    }
    if (worn) wornChanged(session);
}

const state::Item* Bags::itemAt(const Session& session, int32_t pos) const {
    auto b = bags_.find(session.number());
    if (b == bags_.end()) return nullptr;
    auto it = b->second.find(pos);
    return it == b->second.end() ? nullptr : &it->second;
}

void Bags::put(Session& s, state::Item it, int32_t pos) {
    it.pos = pos;
    it.showFlag = 1;
    of(s)[pos] = it;
    s.send(state::itemChange(it));
}

void Bags::empty(Session& s, int32_t pos) {
    of(s).erase(pos);
    s.send(state::itemChange({.pos = pos, .type = 0, .number = 0, .showFlag = 0}));
}

std::optional<int32_t> Bags::freeBagSlot(const Session& s) const {
    for (int32_t pos = kBagBegin; pos < bagEnd(s); ++pos)
        if (!itemAt(s, pos)) return pos;
    return std::nullopt;
}

bool Bags::gain(Session& s, int32_t type, int32_t number) {
    auto slot = freeBagSlot(s);
    if (!slot) return false;
    put(s, {.type = type, .number = number}, *slot);
    return true;
}

void Bags::drop(Session& s, int32_t pos, int32_t type, int32_t number) {
    const state::Item* it = itemAt(s, pos);
    if (!it || it->type != type || number < 1 || number > it->number) return refuse(s, "没有可丢弃的物品");
    if (number == it->number) return empty(s, pos);
    state::Item left = *it;
    left.number -= number;
    put(s, left, pos);
}

void Bags::undress(Session& s, int32_t pos) {
    const state::Item* it = itemAt(s, pos);
    if (!it) return refuse(s, "没有可取下的物品");
    auto slot = freeBagSlot(s);
    if (!slot) return refuse(s, "背包已满");
    const state::Item moved = *it;
    empty(s, pos);
    put(s, moved, *slot);
    if (pos < 0) wornChanged(s);
}

void Bags::use(Session& s, int32_t pos, int32_t type, int32_t number) {
    const state::Item* it = itemAt(s, pos);
    if (!it || it->type != type || pos < kBagBegin || pos >= bagEnd(s)) return refuse(s, "没有可使用的物品");
    const state::Item used = *it;
    if (const auto slot = wornPosition(type)) {
        // A piece goes on its place; what was worn there takes the piece's bag position.
        const state::Item* worn = itemAt(s, *slot);
        const std::optional<state::Item> off = worn ? std::optional<state::Item>(*worn) : std::nullopt;
        empty(s, pos);
        put(s, used, *slot);
        if (off) put(s, *off, pos);
        wornChanged(s);
        return;
    }
    if (onUse && onUse(s, used)) return;
    const int32_t n = std::clamp(number, 1, used.number);
    if (n == used.number) return empty(s, pos);
    state::Item left = used;
    left.number -= n;
    put(s, left, pos);
}

void Bags::split(Session& s, int32_t pos, int32_t type, int32_t number) {
    const state::Item* it = itemAt(s, pos);
    if (!it || it->type != type || number < 1 || number >= it->number) return refuse(s, "拆分数量不正确");
    auto slot = freeBagSlot(s);
    if (!slot) return refuse(s, "背包已满");
    state::Item left = *it, part = *it;
    left.number -= number;
    part.number = number;
    put(s, left, pos);
    put(s, part, *slot);
}

void Bags::exchange(Session& s, int32_t from, int32_t to) {
    const state::Item* a = itemAt(s, from);
    if (!a || from == to) return refuse(s, "没有可移动的物品");
    const state::Item first = *a;
    if (const state::Item* b = itemAt(s, to)) {
        const state::Item second = *b;
        put(s, second, from);
    } else {
        empty(s, from);
    }
    put(s, first, to);
    if (from < 0 || to < 0) wornChanged(s);
}

void Bags::sort(Session& s, int32_t flag) {
    if (flag != 0 && flag != 1 && flag != 3) return refuse(s, "无法整理");
    const int32_t begin = flag == 0 ? kBagBegin : flag == 1 ? kDepotBegin : kLotteryBegin;
    const int32_t end = flag == 0 ? bagEnd(s) : flag == 1 ? kDepotEnd : kLotteryEnd;
    std::vector<state::Item> kept;
    for (const auto& [pos, it] : of(s))
        if (pos >= begin && pos < end) kept.push_back(it);
    std::stable_sort(kept.begin(), kept.end(), [](const state::Item& a, const state::Item& b) { return a.type < b.type; });
    // Only the positions whose content changes are told.
    for (size_t i = 0; i < kept.size(); ++i) {
        const int32_t to = begin + int32_t(i);
        const state::Item* was = itemAt(s, to);
        if (was && was->type == kept[i].type && was->number == kept[i].number) continue;
        put(s, kept[i], to);
    }
    for (int32_t pos = begin + int32_t(kept.size()); pos < end; ++pos)
        if (itemAt(s, pos)) empty(s, pos);
}

std::vector<state::Item> demoBag() {
    // Definitions in state::defTable(); sent without an event (no gain offers at entry).
    std::vector<state::Item> items{
        {.pos = 0, .type = 20011, .number = 1},  // a weapon to compare with the worn one
        {.pos = 1, .type = 10101, .number = 20},  // a synthesis material to split
        {.pos = 2, .type = 10102, .number = 6},   // used in batches
        {.pos = 3, .type = 10002, .number = 12},  // potions to split and use
        {.pos = 4, .type = 10305, .number = 3},   // ring fragments (the special-ring screen)
        {.pos = 5, .type = 40011, .number = 1},   // a helmet for the empty helmet place (the offer)
        {.pos = 6, .type = 10005, .number = 5},   // for the skill wheel's keys
        {.pos = -4, .type = 20021, .number = 1},  // the worn weapon
        {.pos = -6, .type = 30031, .number = 1},  // the worn clothes (the role page's doll)
        {.pos = 1000, .type = 10101, .number = 3},  // in the warehouse
        {.pos = 7, .type = 290011, .number = 1},     // fashion clothes to put on
        {.pos = 8, .type = 506003, .number = 1},     // two 60-level pieces for a 70-level merge
        {.pos = 9, .type = 506004, .number = 1},
        {.pos = 10, .type = 10009, .number = 12},    // stones for a material merge
        {.pos = -56, .type = 280011, .number = 1},   // the worn fashion weapon
        {.pos = 1500, .type = 290012, .number = 1},  // in the fashion wardrobe
        {.pos = -60, .type = 160021, .number = 1, .luck = 5},  // the worn magic weapon at boost level 5
        {.pos = 11, .type = 160032, .number = 1},  // another magic weapon (the chooser)
        {.pos = 12, .type = 10421, .number = 1},   // magic cores for the enchant slots
        {.pos = 13, .type = 10425, .number = 1},
        {.pos = 14, .type = 10431, .number = 1},
        {.pos = 15, .type = 10150, .number = 1},  // a choice gift (its use opens the server's choice list)
        {.pos = 16, .type = 10310, .number = 4},  // feathers for the wing's cultivation
    };
    for (auto& it : items) it.showFlag = -1000;
    return items;
}

std::shared_ptr<Bags> of(const GameServer& server) {
    auto it = installed().find(&server);
    return it == installed().end() ? nullptr : it->second;
}

std::shared_ptr<Bags> install(GameServer& server) {
    auto bags = std::make_shared<Bags>();
    installed()[&server] = bags;
    server.on(np::cReqDestroyItem, [bags](Session& s, Message& m) {
        const int32_t pos = m.body.readInt(), type = m.body.readInt(), number = m.body.readInt();
        if (!m.body.bad()) bags->drop(s, pos, type, number);
    });
    server.on(np::cReqUndressItem, [bags](Session& s, Message& m) {
        const int32_t pos = m.body.readInt();
        if (!m.body.bad()) bags->undress(s, pos);
    });
    server.on(np::cReqSplitItem, [bags](Session& s, Message& m) {
        const int32_t pos = m.body.readInt(), type = m.body.readInt(), number = m.body.readInt();
        if (!m.body.bad()) bags->split(s, pos, type, number);
    });
    server.on(np::cReqSortItem, [bags](Session& s, Message& m) {
        const int32_t flag = m.body.readInt();
        if (!m.body.bad()) bags->sort(s, flag);
    });
    server.on(np::cReqItemPositionExchange, [bags](Session& s, Message& m) {
        const int32_t from = m.body.readInt(), to = m.body.readInt();
        if (!m.body.bad()) bags->exchange(s, from, to);
    });
    return bags;
}

}  // namespace testserver::bag
