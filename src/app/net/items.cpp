/*
 * Turns item packets into held items, item definitions with their bonuses, and slot tables, and
 * raises events for the changes. Definitions and bonuses may arrive in either order:
 * onPlusDespGroup parks a bonus without a definition in pendingPlusDefs_, and storeItemDef
 * attaches it later. Positions are the shared key, with equipment at negative numbers and the bag
 * and warehouse in ranges set by Const. Packet data is checked for a bad buffer before it reaches
 * the state.
 */
#include <algorithm>
#include "platform/Log.h"
#include "app/core/Const.h"
#include "app/game/game.h"
#include "app/net/NetClientCore.h"
#include "app/core/records/NetItemWire.h"
#include "app/net/state/ItemsState.h"
#include "app/net/state/LastingState.h"
#include "app/services/GameWorld.h"
#include "engine/Director.h"

// Item records and item definitions: the item change notice, definitions, bonus definitions,
// slot enhancements and the slot extension.

namespace np = NetProtocol;
using native::ByteArray;

namespace {

// Equipment positions of the wire slots 1 to 10 of a slot-enhancement record.
constexpr int kPosOfSlot[10] = {-4, -8, -12, -10, -18, -6, -14, -13, -11, -20};

}  // namespace

// Reads one item in wire order. The show flag sits in the middle of the record but is not part of
// the item, so it comes back through the reference. The caller must test m.bad() before using
// either.
NetItem readNetItem(ByteArray& m, int32_t& showFlag) {
    NetItem it;
    it.position = m.readInt();
    it.mTypeID = m.readInt();
    it.mDuraMax = m.readInt();
    it.mDuration = m.readInt();
    it.mItemFlags = m.readInt();
    it.mNumber = m.readInt();
    // This field and mProtect are shorts; reading either as an int would shift everything behind
    // it.
    it.mLuck = m.readShort();
    showFlag = m.readInt();
    it.mProtect = m.readShort();
    it.mSellPrice = m.readInt();
    it.mCreateTime = m.readInt();
    it.mZLevel = m.readInt();
    it.mLock = m.readInt();
    m.readString(it.mFrom);
    m.readString(it.mPlayer);
    m.readString(it.mTag);
    // The level is not in the packet, so each item read here starts at 1.
    it.mLevel = 1;
    return it;
}

namespace {

ItemDef readItemDef(ByteArray& m) {
    ItemDef d;
    d.mName = m.readString();
    d.mDesp = m.readString();
    // The order of this table is the wire format: the loop below fills the targets one after
    // another. Swapping two entries swaps their values without any error.
    int32_t* fields[] = {
        &d.mTypeID, &d.mIconID, &d.mPrice, &d.mWeight, &d.mLastTime, &d.mDurationMax, &d.mNeedType,
        &d.mNeedParam, &d.mNeedReinLv, &d.mColor, &d.mNotips, &d.mResourceID, &d.mAC, &d.mACMax,
        &d.mMAC, &d.mMACMax, &d.mDC, &d.mDCMax, &d.mMC, &d.mMCMax, &d.mSC, &d.mSCMax,
        &d.mLuck, &d.mCurse, &d.mAccuracy, &d.mDodge, &d.mAntiMagic, &d.mAntiPoison, &d.mHpRecover,
        &d.mMpRecover, &d.mPoisonRecover, &d.SubType, &d.HPChange, &d.MPChange, &d.ZipType, &d.ZipNumber,
        &d.mMabiProb, &d.mMabiDura, &d.mDixiaoPres, &d.mFuyuanCd, &d.mFuyuanPres, &d.mHpMax, &d.mMpMax,
        &d.mHpMaxPres, &d.mMpMaxPres, &d.mNeedZsLevel, &d.mEquipLevel, &d.mEquipComp, &d.mEquipContribute,
        &d.mShowDest, &d.mAddPower, &d.mJob, &d.mGender, &d.mBaoji, &d.mDrop_luck, &d.mStackMax,
        &d.mAddFight, &d.mXishouProb, &d.mXishouPres, &d.mFantanProb, &d.mFantanPres, &d.mBaojiProb,
        &d.mBaojiPres, &d.mXixueProb, &d.mXixuePres, &d.mRandAC, &d.mRandMAC, &d.mRandDC, &d.mRandMC,
        &d.mRandSC, &d.mItemBg, &d.mItemHuishouExp, &d.mItemHuishouMoney, &d.mItemHuishouVcoin,
    };
    // Catches an entry added or lost by accident, but not a changed order.
    static_assert(sizeof(fields) / sizeof(fields[0]) == 74);
    for (int32_t* f : fields) *f = m.readInt();
    return d;
}

ItemPlusDef readPlusDef(ByteArray& m) {
    // Guarantees that the struct is exactly 37 ints (148 bytes) without padding, which the indexed
    // fill below depends on. Member order is not covered by the check and must match the wire.
    static_assert(sizeof(ItemPlusDef) == 37 * sizeof(int32_t));
    ItemPlusDef p;
    // The record is 37 int32 in wire order and nothing else.
    auto* f = reinterpret_cast<int32_t*>(&p);
    for (int i = 0; i < 37; ++i) f[i] = m.readInt();
    return p;
}

// Files a bonus under its definition. Ids above 40000 go to mPlusB, 40000 and below to mPlusA. A
// bonus equal to one already in the list is skipped, so a group sent twice does not double up.
void attachPlus(ItemDef& def, const ItemPlusDef& plus) {
    auto& list = plus.mItemPlusDef > 40000 ? def.mPlusB : def.mPlusA;
    for (const auto& e : list)
        if (e == plus) return;
    list.push_back(plus);
}

// Applies one change to the held items, restarts the delayed bag check, then tells listeners
// unless the flag asks for silence.
void onItemChange(NetClientCore& net, ByteArray& m) {
    auto& items = stateOf<ItemsState>(net);
    int32_t showFlag = 0;
    NetItem item = readNetItem(m, showFlag);
    if (m.bad()) return;
    const int pos = item.position;
    const int newType = item.mTypeID;
    // Decides between storing and removing. Type 0 at position 5 empties position 5; a positive
    // type at position -4 is stored; at -999 or below nothing is stored whatever the type.
    const bool kept = newType > 0 && pos > -999;
    std::optional<int> oldType;
    // A record already held is replaced in place.
    if (auto it = items.mItems.find(pos); it != items.mItems.end()) {
        // Must be taken before the record is overwritten or erased. If the position held nothing,
        // oldType stays unset and the event has no such key.
        oldType = it->second.mTypeID;
        if (kept)
            it->second = std::move(item);
        else
            items.mItems.erase(it);
    } else if (kept) {
        items.mItems.emplace(pos, std::move(item));
    }

    // One bag-full check 0.25 s after the last change of a burst.
    auto& sched = engine::director().scheduler();
    // Cancelling the earlier timer merges a burst: changes at 0.0, 0.1 and 0.2 s lead to a single
    // check at about 0.45 s.
    if (net.bagFullTimer_) sched.cancel(net.bagFullTimer_);
    // The timer can fire after the client is gone. The callback tests this token before it touches
    // self, which is a plain pointer and keeps nothing alive.
    std::weak_ptr<void> alive = net.lifeToken();
    NetClientCore* self = &net;
    net.bagFullTimer_ = sched.scheduleOnce(
        [alive, self] {
            if (alive.expired()) return;
            // Forgets the timer that has just run, so the next change does not try to cancel it.
            self->bagFullTimer_ = 0;
            game::vars().bagFullFlag = self->isBagFull();
        },
        NetClientCore::kBagFullCheckDelay);

    // This value suppresses only the event; the item and the bag check above are already handled.
    if (showFlag == -1000) return;
    platform::Json ev{{"pos", pos}, {"newType", newType}, {"showFlag", showFlag}};
    if (oldType) ev["oldType"] = *oldType;
    net.DispatchEvent(Notify::EVENT_ITEM_CHANGE, std::move(ev));
}

void onItemDesp(NetClientCore& net, ByteArray& m) {
    ItemDef def = readItemDef(m);
    if (m.bad()) return;
    // Copied out because def is moved in the next call. Storing comes before the event so that a
    // listener can look the definition up.
    const int typeId = def.mTypeID;
    net.storeItemDef(std::move(def));
    net.DispatchEvent(Notify::EVENT_NOTIFY_GETITEMDESP, {{"type_id", typeId}});
}

// Reads the whole group first, then attaches each bonus to its definition or leaves it waiting.
void onPlusDespGroup(NetClientCore& net, ByteArray& m) {
    auto& items = stateOf<ItemsState>(net);
    const int32_t count = m.readCount(37 * 4);
    std::vector<ItemPlusDef> list;
    list.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) list.push_back(readPlusDef(m));
    if (m.bad()) return;
    for (const auto& plus : list) {
        if (const ItemDef* found = net.getItemDefByID(plus.mItemTypeID)) {
            // The lookup returns a const pointer, so the entry is reached again through the map to
            // modify it.
            attachPlus(items.mItemDesp[found->mTypeID], plus);
        } else {
            // Kept until the definition arrives (the lookup has asked for it).
            auto& pending = items.pendingPlusDefs_[plus.mItemTypeID];
            bool dup = false;
            for (const auto& e : pending) dup = dup || e == plus;
            if (!dup) pending.push_back(plus);
        }
    }
}

void onPositionAttrs(NetClientCore& net, ByteArray& m) {
    auto& lasting = stateOf<LastingState>(net);
    const uint32_t srcId = static_cast<uint32_t>(m.readInt());
    const int count = m.readShort();
    // Each entry is seven ints, 28 bytes, so a count of 3 needs 84 bytes left. The negative test
    // has to come first, because the cast would turn -1 into a huge number.
    if (count < 0 || static_cast<size_t>(count) * 28 > m.remaining()) {
        m.markBad();
        return;
    }
    std::map<int, PosAttr> table;
    for (int i = 0; i < count; ++i) {
        PosAttr a;
        a.pos = m.readInt();
        a.level = m.readInt();
        a.jshen = m.readInt();
        a.stone1 = m.readInt();
        a.stone2 = m.readInt();
        a.stone3 = m.readInt();
        a.stone4 = m.readInt();
        // Keeps the array index below within 0 to 9. The skip comes after all seven reads, so the
        // next entry still starts at the right byte.
        if (a.pos < 1 || a.pos > 10) continue;
        // Wire slot 1 lands at position -4 and slot 10 at -20. If a slot is repeated, the last
        // entry wins.
        table[kPosOfSlot[a.pos - 1]] = a;
    }
    if (m.bad()) return;
    // Keys are equipment positions as text, while the inner pos stays the wire slot: slot 2
    // appears under "-8" with pos 2.
    platform::Json pAttrs = platform::Json::object();
    for (const auto& [pos, a] : table)
        pAttrs[std::to_string(pos)] = {{"pos", a.pos}, {"level", a.level}, {"jshen", a.jshen}, {"stone1", a.stone1},
                                       {"stone2", a.stone2}, {"stone3", a.stone3}, {"stone4", a.stone4}};
    // An id of 0 never counts as the own role, even while mainRoleId() is still 0. For others only
    // the latest table is held.
    if (srcId == net.mainRoleId() && srcId != 0) lasting.posAttrs = table;
    else lasting.otherPosData = OtherPosData{srcId, table};
    net.DispatchEvent(Notify::EVENT_POSITION_ATTR, {{"srcId", srcId}, {"pAttrs", std::move(pAttrs)}});
}

// The extras the bag (positions up to ITEM_BAG_END) and the warehouse (up to ITEM_DEPOT_END) can
// take: every loop over the open bag or warehouse runs to their ends, and a count below 0 shuts
// slots, at most all of them (the open part is never less than empty).
constexpr int kMostBagAdd = Const::ITEM_BAG_END - Const::ITEM_BAG_SIZE;
// The extra 1 is there because ITEM_DEPOT_END is itself a valid position, while ITEM_BAG_END is
// one past the last. With a begin of 1000, a size of 50 and an end of 1099, for instance, 50 could
// be added.
constexpr int kMostDepotAdd = Const::ITEM_DEPOT_END + 1 - Const::ITEM_DEPOT_BEGIN - Const::ITEM_DEPOT_SIZE;

void onSlotAdd(NetClientCore& net, ByteArray& m) {
    auto& items = stateOf<ItemsState>(net);
    const int depotIn = m.readInt();
    const int bagIn = m.readInt();
    const int bagMax = m.readInt();
    if (m.bad()) return;
    const int depot = std::clamp(depotIn, -Const::ITEM_DEPOT_SIZE, kMostDepotAdd);
    const int bag = std::clamp(bagIn, -Const::ITEM_BAG_SIZE, kMostBagAdd);
    if (depot != depotIn || bag != bagIn)
        platform::log("items: slot extension of {} bag and {} warehouse slots beyond the bag or warehouse, kept at {} and {}",
                      bagIn, depotIn, bag, depot);
    // The old counts are saved before being overwritten, since they mark where the newly opened
    // slots begin.
    const int oldBag = items.mBagSlotAdd;
    const int oldDepot = items.mDepotSlotAdd;
    items.mDepotSlotAdd = depot;
    items.mBagSlotAdd = bag;
    items.mBagMaxSlot = bagMax;
    // Every newly added position is redrawn, however many were added at once. The counts come
    // from the wire: only positions inside the bag and warehouse ranges are refreshed.
    auto refresh = [&net](int64_t firstSlot, int oldAdded, int added, int64_t endExcluded) {
        // With firstSlot 100, oldAdded 5 and added 8, positions 105 to 107 are redrawn. A negative
        // old count starts at firstSlot.
        const int64_t from = firstSlot + std::max(oldAdded, 0);
        const int64_t to = std::min<int64_t>(firstSlot + int64_t{added}, endExcluded);
        for (int64_t p = from; p < to; ++p)
            net.DispatchEvent(Notify::EVENT_ITEM_CHANGE, {{"pos", static_cast<int>(p)}});
    };
    if (bag > oldBag) refresh(Const::ITEM_BAG_BEGIN + Const::ITEM_BAG_SIZE, oldBag, bag, Const::ITEM_BAG_END);
    if (depot > oldDepot)
        refresh(Const::ITEM_DEPOT_BEGIN + Const::ITEM_DEPOT_SIZE, oldDepot, depot, Const::ITEM_DEPOT_END + 1);
    // Sent once even if both grew. A shrink updates the counts without an event.
    if (bag > oldBag || depot > oldDepot) net.DispatchEvent(Notify::EVENT_SOLT_CHANGE);
}

}  // namespace

// Stores a definition, replacing one with the same id, and settles what was waiting for it: the
// open requests by id and by name, and the parked bonuses.
void NetClientCore::storeItemDef(ItemDef def) {
    auto& items = stateOf<ItemsState>(*this);
    const int typeId = def.mTypeID;
    items.defRequestsById_.erase(typeId);
    items.defRequestsByName_.erase(def.mName);
    def.mPlusA.clear();
    def.mPlusB.clear();
    // The name index and typeId have to be taken before def is moved on the next line.
    items.mItemDespNames[def.mName] = typeId;
    ItemDef& stored = items.mItemDesp[typeId] = std::move(def);
    if (auto it = items.pendingPlusDefs_.find(typeId); it != items.pendingPlusDefs_.end()) {
        for (const auto& plus : it->second) attachPlus(stored, plus);
        // Erased after attaching, so the parked bonuses are used only once.
        items.pendingPlusDefs_.erase(it);
    }
}

void registerNetArea_items(NetClientCore& net) {
    net.setHandler(np::cNotifyItemChange, onItemChange);
    net.setHandler(np::cNotifyItemDesp, onItemDesp);
    net.setHandler(np::cNotifyItemPlusDespGroup, onPlusDespGroup);
    net.setHandler(np::cNotifyPositionAttrs, onPositionAttrs);
    net.setHandler(np::cNotifySlotAdd, onSlotAdd);
}
