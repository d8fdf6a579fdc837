/*
 * Decodes the trade, shop, ranking, inspection and collect messages, stores what later calls need
 * and raises events for the interface. Handlers that store or forward message data check for a bad
 * read first, so a cut message changes nothing. A face-to-face trade builds up over several
 * messages: items gather in two maps, one per side, while money and partner go to the trade info
 * and record. The info message with result 1 then turns them into an entry of the local record
 * through tradeRecordText.
 */
#include <ctime>

#include "app/services/WallClock.h"
#include "app/services/Settings.h"
#include "app/core/Const.h"
#include "app/game/game.h"
#include "app/net/NetClientCore.h"
#include "app/net/state/ItemsState.h"
#include "app/net/state/TradeState.h"
#include "app/services/GameWorld.h"
#include "native/NetCC.h"

// Face-to-face trade and its local record, shop pages, ranking pages, inspected players, and
// the collect bar, monster information and escort cart notices.

namespace np = NetProtocol;
using native::ByteArray;
using platform::Json;

namespace {

Json itemJson(const NetItem& it) {
    return Json{{"position", it.position}, {"mTypeID", it.mTypeID},   {"mDuraMax", it.mDuraMax},
                {"mDuration", it.mDuration}, {"mItemFlags", it.mItemFlags}, {"mLevel", it.mLevel},
                {"mNumber", it.mNumber},   {"mAddAC", it.mAddAC},     {"mAddMAC", it.mAddMAC},
                {"mAddDC", it.mAddDC},     {"mAddMC", it.mAddMC},     {"mAddSC", it.mAddSC},
                {"mUpdAC", it.mUpdAC},     {"mUpdMAC", it.mUpdMAC},   {"mUpdDC", it.mUpdDC},
                {"mUpdMC", it.mUpdMC},     {"mUpdSC", it.mUpdSC},     {"mLuck", it.mLuck},
                {"mProtect", it.mProtect}, {"mAddHp", it.mAddHp},     {"mAddMp", it.mAddMp},
                {"mCreateTime", it.mCreateTime}, {"mSellPrice", it.mSellPrice}, {"mZLevel", it.mZLevel},
                {"mLock", it.mLock},       {"mFrom", it.mFrom},       {"mPlayer", it.mPlayer}};
}

// The inviter is stored even when trading is refused. Setting 0 shows the popup; another value
// answers the inviter with a private chat line instead.
void onTradeInvite(NetClientCore& n, ByteArray& m) {
    auto& trade = stateOf<TradeState>(n);
    std::string inviter = m.readString();
    if (m.bad()) return;
    trade.mTradeInviter = inviter;
    if (services::settingInt("RefuseTrade") == 0)
        n.DispatchEvent(Notify::EVENT_POP_ALERT, {{"params", {{"mType", "trade"}, {"data", inviter}}}});
    else
        n.PrivateChat(inviter, "我已关闭交易，请不要再烦我！");
}

void onTradeInfo(NetClientCore& n, ByteArray& m) {
    auto& trade = stateOf<TradeState>(n);
    TradeInfo t;
    t.mTradeGameMoney = m.readInt();
    t.mTradeVcoin = m.readInt();
    t.mTradeSubmit = m.readInt();
    t.mTradeTarget = m.readString();
    t.mTradeDesGameMoney = m.readInt();
    t.mTradeDesVcoin = m.readInt();
    t.mTradeDesSubmit = m.readInt();
    t.mTradeDesLevel = m.readInt();
    t.mTradeResult = m.readInt();
    if (m.bad()) return;
    trade.mTradeInfo = t;
    // mTradeInfo mirrors the latest message, while the record takes only positive amounts and a
    // non-empty partner. If one message brings 50 and the final one brings 0 with result 1, the
    // record still holds 50 for the text built below.
    if (t.mTradeVcoin > 0) trade.mTradeRecord.mTradeVcoin = t.mTradeVcoin;
    if (t.mTradeDesVcoin > 0) trade.mTradeRecord.mTradeDesVcoin = t.mTradeDesVcoin;
    if (!t.mTradeTarget.empty()) trade.mTradeRecord.mTradeTarget = t.mTradeTarget;
    // Runs after the record update because the text is built from the record and the item maps.
    // New entries go to the front, so the newest comes first; an empty text adds none.
    if (t.mTradeResult == 1) {
        const int64_t now = services::wallSeconds();
        std::string text = n.tradeRecordText(now);
        if (!text.empty()) trade.mTradeLocalRecord.insert(trade.mTradeLocalRecord.begin(), Json(std::move(text)));
        trade.mTradeInviter.clear();
    }
    // A named partner calls for an open panel, an empty one for a closed panel. The event is sent
    // only when the panel is in the other state, so repeated messages do not open it again.
    const bool open = game::vars().panelTradeOpen;
    if (!t.mTradeTarget.empty() && !open)
        n.DispatchEvent(Notify::EVENT_OPEN_PANEL, {{"str", "Panel_trade"}});
    else if (t.mTradeTarget.empty() && open)
        n.DispatchEvent(Notify::EVENT_CLOSE_PANEL, {{"str", "Panel_trade"}});
    n.DispatchEvent(Notify::EVENT_TRADE_MONEYCHANGE, {{"str", "Panel_trade"}});
}

// Items arrive one per message. Side 100 is the own offer and side 101 the other player's; the
// position decides between face-to-face trade and chat trade.
void onTradeItem(NetClientCore& n, ByteArray& m) {
    auto& items = stateOf<ItemsState>(n);
    auto& trade = stateOf<TradeState>(n);
    const int side = m.readInt();
    NetItem it;
    it.position = m.readInt();
    it.mTypeID = m.readInt();
    it.mDuraMax = m.readInt();
    it.mDuration = m.readInt();
    it.mItemFlags = m.readInt();
    it.mLevel = m.readInt();
    it.mNumber = m.readInt();
    // The list follows the order of the message, so reordering it would put values in the wrong
    // fields. The integer after it is read and dropped to keep the later fields in step.
    for (int16_t* f : {&it.mAddAC, &it.mAddMAC, &it.mAddDC, &it.mAddMC, &it.mAddSC, &it.mUpdAC, &it.mUpdMAC,
                       &it.mUpdDC, &it.mUpdMC, &it.mUpdSC, &it.mLuck})
        *f = m.readShort();
    (void)m.readInt();
    it.mProtect = m.readShort();
    it.mAddHp = m.readShort();
    it.mAddMp = m.readShort();
    it.mCreateTime = m.readInt();
    it.mSellPrice = m.readInt();
    it.mZLevel = m.readInt();
    it.mLock = m.readInt();
    it.mFrom = m.readString();
    it.mPlayer = m.readString();
    if (m.bad()) return;
    const int pos = it.position;
    // The limit grows with the bag: with 5 added slots it is ITEM_BAG_SIZE + 5. A later message
    // for the same side and position overwrites the item.
    if (pos < Const::ITEM_BAG_SIZE + items.mBagSlotAdd) {
        if (side == 100) trade.mThisTradeItems[pos] = it;
        if (side == 101) trade.mDesTradeItems[pos] = it;
        n.DispatchEvent(Notify::EVENT_TRADE_ITEMCHANGE, {{"mType", "faceTrade"}});
    } else if (pos >= 4000 && pos < 4010) {
        // Covers positions 4000 to 4009; 4010 gets neither storage nor event. Nothing is stored
        // here: side 101 carries the whole item in the event, while other sides only signal a
        // change.
        if (side == 101)
            n.DispatchEvent(Notify::EVENT_TRADE_ITEMCHANGE, {{"mType", "showItemDef"}, {"nItem", itemJson(it)}});
        else
            n.DispatchEvent(Notify::EVENT_TRADE_ITEMCHANGE, {{"mType", "chatTrade"}});
    }
}

// Remembers the NPC id that onNpcShop compares with; it starts as -1. No event is raised.
void onVcoinShopList(NetClientCore& n, ByteArray& m) {
    auto& trade = stateOf<TradeState>(n);
    const int id = m.readInt();
    if (m.bad()) return;
    trade.mVcoinShopNpcID = id;
    trade.mShopNpc.srcid = uint32_t(id);
}

void onNpcShop(NetClientCore& n, ByteArray& m) {
    auto& trade = stateOf<TradeState>(n);
    ShopNpc shop;
    shop.srcid = uint32_t(m.readInt());
    shop.msg = m.readString();
    shop.page = m.readInt();
    const int count = m.readCount(40);
    std::vector<ShopGood> goods;
    for (int i = 0; i < count && !m.bad(); ++i) {
        ShopGood g;
        for (int* f : {&g.pos, &g.good_id, &g.type_id, &g.number, &g.price_type, &g.price, &g.oldprice, &g.good_tag,
                       &g.limit_num, &g.cur_num})
            *f = m.readInt();
        goods.push_back(g);
    }
    if (m.bad()) return;
    shop.num = count;
    trade.mShopNpc = shop;
    trade.mShopItemInfo = goods;
    // Keeps the first page of this one shop apart from mShopItemInfo, which each shop reply
    // replaces. With stored id 700, page 0 from NPC 700 fills the empty list; page 1, another NPC,
    // or a repeat once goods are held leaves it alone.
    if (trade.mVcoinShopItem.empty() && int(shop.srcid) == trade.mVcoinShopNpcID && shop.page == 0) trade.mVcoinShopItem = goods;
    n.DispatchEvent(Notify::EVENT_NET_NPC_SHOP);
}

Json chartJson(const ChartEntry& e) {
    return Json{{"name", e.name}, {"param", e.param}, {"guild", e.guild}, {"title", e.title},
                {"job", e.job},   {"lv", e.lv},       {"state", e.state}, {"zslv", e.zslv}};
}

// The store is keyed by ranking type alone, so another page of the same type replaces the page
// held.
void onChart(NetClientCore& n, ByteArray& m) {
    auto& trade = stateOf<TradeState>(n);
    const int type = m.readInt();
    const int page = m.readInt();
    const int count = m.readCount(29);
    ChartPage p;
    for (int i = 0; i < count && !m.bad(); ++i) {
        ChartEntry e;
        e.name = m.readString();
        e.param = m.readInt();
        e.guild = m.readString();
        e.title = m.readString();
        e.job = m.readInt();
        e.lv = m.readInt();
        e.state = m.readByte();
        e.zslv = m.readInt();
        p.rows.push_back(std::move(e));
    }
    if (m.bad()) return;
    const std::string& own = game::vars().chrName;
    Json rows = Json::array();
    for (size_t i = 0; i < p.rows.size(); ++i) {
        // Ranks count from 1 within the rows of this message: the own name at index 2 gives 3.
        if (p.rows[i].name == own) p.chartRank = int(i) + 1;
        rows.push_back(chartJson(p.rows[i]));
    }
    trade.mChartData[type] = std::move(p);
    Json ev{{"chartType", type}, {"page", page}, {"num", count}, {"chartData", std::move(rows)}};
    // Read back from the map because p was moved into it. The key is left out when the player is
    // not in the rows.
    if (trade.mChartData[type].chartRank) ev["chartRank"] = *trade.mChartData[type].chartRank;
    n.DispatchEvent(Notify::EVENT_REQCHART_LIST, std::move(ev));
}

Json playerJson(const PlayerInfo& p) {
    return Json{{"player_id", p.player_id}, {"name", p.name},       {"loverName", p.loverName},
                {"guild", p.guild},         {"coutry", p.coutry},   {"gender", p.gender},
                {"fightpoint", p.fightpoint}, {"level", p.level},   {"vipLv", p.vipLv},
                {"mountJie", p.mountJie},   {"mountXing", p.mountXing}, {"wingLv", p.wingLv},
                {"job", p.job},             {"zslv", p.zslv},       {"ccloth", p.ccloth},
                {"cweapon", p.cweapon}};
}

void onInfoPlayer(NetClientCore& n, ByteArray& m) {
    auto& trade = stateOf<TradeState>(n);
    PlayerInfo p;
    p.player_id = m.readInt();
    p.name = m.readString();
    p.loverName = m.readString();
    p.guild = m.readString();
    p.coutry = m.readString();
    p.gender = m.readInt();
    p.fightpoint = m.readInt();
    p.level = m.readInt();
    p.vipLv = m.readInt();
    // Two values share one integer: 305 gives mountJie 3 and mountXing 5.
    const int mount = m.readInt();
    p.mountJie = mount / 100;
    p.mountXing = mount % 100;
    p.wingLv = m.readInt();
    p.job = m.readInt();
    p.zslv = m.readInt();
    p.ccloth = m.readInt();
    p.cweapon = m.readInt();
    if (m.bad()) return;
    // Only a player who already has an entry is updated; this handler adds none. For others the
    // event still goes out, with pInfo left as a default Json.
    auto it = trade.m_PlayerEquip.find(p.name);
    Json info;
    if (it != trade.m_PlayerEquip.end()) {
        it->second = p;
        info = playerJson(p);
    }
    n.DispatchEvent(Notify::EVENT_PLAYER_INFO, {{"pInfo", std::move(info)}});
}

// The field order differs from onTradeItem: mZLevel comes right after mLevel, the shorts run on
// through mAddMp without a gap, and no price or lock is read.
void onInfoItem(NetClientCore& n, ByteArray& m) {
    auto& trade = stateOf<TradeState>(n);
    (void)m.readUInt();
    NetItem it;
    it.position = m.readInt();
    it.mTypeID = m.readInt();
    it.mDuraMax = m.readInt();
    it.mDuration = m.readInt();
    it.mItemFlags = m.readInt();
    it.mLevel = m.readInt();
    it.mZLevel = m.readInt();
    it.mNumber = m.readInt();
    for (int16_t* f : {&it.mAddAC, &it.mAddMAC, &it.mAddDC, &it.mAddMC, &it.mAddSC, &it.mUpdAC, &it.mUpdMAC,
                       &it.mUpdDC, &it.mUpdMC, &it.mUpdSC, &it.mLuck, &it.mProtect, &it.mAddHp, &it.mAddMp})
        *f = m.readShort();
    it.mCreateTime = m.readInt();
    it.mFrom = m.readString();
    it.mPlayer = m.readString();
    if (m.bad()) return;
    const int pos = it.position;
    // Erasing first lets a type id of 0 or less empty the slot, while a positive one refills it.
    // The event names the position in either case.
    trade.mOthersItems.erase(pos);
    if (it.mTypeID > 0) trade.mOthersItems[pos] = std::move(it);
    n.DispatchEvent(Notify::EVENT_OTHER_ITEM_CHANGE, {{"pos", pos}});
}

// Starts the collect bar, then turns the main role towards its target. The event is dispatched
// before the flags change, so a listener running during the dispatch sees their old values.
void onProgressBar(NetClientCore& n, ByteArray& m) {
    auto& trade = stateOf<TradeState>(n);
    const int time = m.readInt();
    const std::string info = m.readString();
    if (m.bad()) return;
    n.DispatchEvent(Notify::EVENT_START_PROGRESS, {{"time", time}, {"info", info}});
    trade.m_bCollecting = true;
    trade.m_bReqCollect = false;
    services::MainRole* role = n.mainRole();
    native::NetCC* cc = n.netCC();
    // From here on an early return only skips the turn; the event is out and the flags are set.
    if (!role || !cc) return;
    const uint32_t aim = role->aimGhostID();
    if (!aim || !role->isAimGhostCanCollect(aim)) return;
    native::NetGhost* me = cc->getMainGhost();
    native::NetGhost* target = cc->getGhostByID(aim);
    if (!me || !target) return;
    const int dir = game::getLogicDirection(engine::Vec2(float(me->x()), float(me->y())),
                                            engine::Vec2(float(target->x()), float(target->y())));
    if (dir != me->dir()) n.Turn(dir);
}

void onMonAttackInfo(NetClientCore& n, ByteArray& m) {
    const int id = m.readInt();
    const int des = m.readInt();
    const int attacker = m.readInt();
    const std::string drops = m.readString();
    if (m.bad()) return;
    n.DispatchEvent(Notify::EVENT_MONSTER_ATTACK_INFO,
                    {{"mId", id}, {"mAttackDes", des}, {"mMyAttacker", attacker}, {"mDropItems", drops}});
}

void onChargeDart(NetClientCore& n, ByteArray& m) {
    const int count = m.readCount(40);
    Json list = Json::array();
    for (int i = 0; i < count && !m.bad(); ++i) {
        Json e = Json::object();
        e["charName"] = m.readString();
        // The keys stand in message order, between the two names, so their order must not change.
        for (const char* k : {"icon", "remainTime", "duration", "fightForce", "stolenTimes", "totalAwards",
                              "remainAward", "state"})
            e[k] = m.readInt();
        e["robName"] = m.readString();
        list.push_back(std::move(e));
    }
    if (m.bad()) return;
    n.DispatchEvent(Notify::EVENT_PUSH_DART_DATA, {{"data", std::move(list)}});
}

// "name*count" of each item whose definition is held, then the premium amount.
std::vector<std::string> entries(const NetClientCore& n, const std::map<int, NetItem>& items, int vcoin) {
    auto& itemsState = stateOf<ItemsState>(n);
    std::vector<std::string> out;
    // Items whose type has no definition are left out of the text. The map runs in position order;
    // three of an item named A become A*3.
    for (const auto& [pos, it] : items) {
        auto def = itemsState.mItemDesp.find(it.mTypeID);
        if (def != itemsState.mItemDesp.end()) out.push_back(def->second.mName + "*" + std::to_string(it.mNumber));
    }
    if (vcoin > 0) out.push_back(std::to_string(vcoin) + "元宝");
    return out;
}

// The separator goes before every part but the first: A and B give A、B.
std::string joined(const std::vector<std::string>& v) {
    std::string out;
    for (size_t i = 0; i < v.size(); ++i) out += (i ? "、" : "") + v[i];
    return out;
}

}  // namespace

std::string NetClientCore::tradeRecordText(int64_t nowSec) {
    auto& trade = stateOf<TradeState>(*this);
    const auto loss = entries(*this, trade.mThisTradeItems, trade.mTradeRecord.mTradeVcoin);
    const auto gain = entries(*this, trade.mDesTradeItems, trade.mTradeRecord.mTradeDesVcoin);
    if (loss.empty() && gain.empty()) return {};
    std::time_t t = std::time_t(nowSec);
    std::tm tm{};
    // localtime_r fills the caller's tm instead of a shared one. The format below gives 16
    // characters for a four-digit year, which with the terminator fits the 32 bytes.
    localtime_r(&t, &tm);
    char date[32];
    std::strftime(date, sizeof date, "%Y-%m-%d %H:%M", &tm);
    std::string text = std::string("<font color='#00FF00'>") + date + "</font><br/>对象:<font color='#FF0000'>" +
                       trade.mTradeRecord.mTradeTarget + "</font><br/>";
    if (!loss.empty()) text += "失去:" + joined(loss) + "<br/>";
    if (!gain.empty()) text += "获得:" + joined(gain) + "<br/>";
    return text;
}

void registerNetArea_trade(NetClientCore& net) {
    net.setHandler(np::cNotifyTradeInvite, onTradeInvite);
    net.setHandler(np::cNotifyTradeInfo, onTradeInfo);
    net.setHandler(np::cNotifyTradeItemChange, onTradeItem);
    net.setHandler(np::cResVcoinShopList, onVcoinShopList);
    net.setHandler(np::cResNPCShop, onNpcShop);
    net.setHandler(np::cNotifyItemPanelFresh, [](NetClientCore&, ByteArray& m) { (void)m.readInt(); });
    net.setHandler(np::cResGetChartInfo, onChart);
    net.setHandler(np::cResInfoPlayer, onInfoPlayer);
    net.setHandler(np::cNotifyInfoItemChange, onInfoItem);
    net.setHandler(np::cNotifyShowProgressBar, onProgressBar);
    // Leaves m_bReqCollect as it is; onProgressBar clears that flag.
    net.setHandler(np::cNotifyCollectBreak, [](NetClientCore& n, ByteArray&) {
        auto& trade = stateOf<TradeState>(n);
        n.DispatchEvent(Notify::EVENT_STOP_PROGRESS);
        trade.m_bCollecting = false;
    });
    net.setHandler(np::cNotifyMonAttackInfo, onMonAttackInfo);
    net.setHandler(np::cNotifyListChargeDart, onChargeDart);
}
