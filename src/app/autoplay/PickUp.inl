#pragma once
// Ground-item pick-up (part of AutoPlay.h).
#include "app/game/ItemRules.h"

namespace autoplay {

namespace detail {
inline bool isGem(int64_t t) { return t >= 12001 && t <= 12052; }
inline bool isGold(int64_t t) { return t == 19000; }
inline bool pickOn(GKey k, bool all) { return all || G().num(k) > 0; }
}  // namespace detail

template <class R>
const std::map<uint32_t, PickRecord>& AutoPlay<R>::pickList(int cls) const {
    switch (cls) {
        case PICK_EQUIP: return _euqips;
        case PICK_MATERIAL: return _materials;
        case PICK_MEDICINE: return _medicines;
        case PICK_GOLD: return _golds;
        default: return _items;
    }
}

template <class R>
void AutoPlay<R>::addNeedPickItem(uint32_t id, bool all) {
    native::NetCC* c = cc();
    native::NetGhost* g = c ? c->getGhostByID(id) : nullptr;
    if (!g) return;
    int64_t owner = g->attr(native::net_item_owner);
    if (owner != 0 && owner != int64_t(r.mID)) return;
    PickRecord rec{int(g->attr(native::net_itemtype)), g->x(), g->y(), g->name()};
    const int64_t t = rec.typeId;
    bool filed = false;
    auto file = [&](std::map<uint32_t, PickRecord>& list) {
        list[id] = rec;
        filed = true;
    };
    if (detail::isGem(t)) {
        if (detail::pickOn(GKey::G_AutoPickCaiLiao, all)) file(_materials);
    } else if (!game::vars().bagFullFlag) {
        if (game::IsEquipment(t) && detail::pickOn(GKey::G_IsAutoPickEquip, all)) {
            const int rule = all ? 0 : int(G().num(GKey::G_AutoPickEquip));
            const int L = rule < 10000 ? rule : 80;
            const int Rb = rule > 10000 ? rule - 10000 : 0;
            NetClient* n = net();
            const ItemDef* def = n ? n->getItemDefByID(platform::Json(t)) : nullptr;
            const int64_t level = g ? (c->getMainGhost() ? c->getMainGhost()->attr(native::net_level) : 0) : 0;
            if (def && (level < 50 || def->mNeedParam >= level || (def->mNeedParam >= L && def->mNeedReinLv >= Rb)))
                file(_euqips);
        } else if (game::isMaterials(t) && detail::pickOn(GKey::G_AutoPickCaiLiao, all)) {
            file(_materials);
        } else if (game::isMedicine(t) && detail::pickOn(GKey::G_AutoPickDrug, all)) {
            file(_medicines);
        }
    }
    if (detail::isGold(t) && detail::pickOn(GKey::G_AutoPickJinbi, all)) file(_golds);
    if (filed) _items[id] = rec;
}

template <class R>
void AutoPlay<R>::getNearestItem(bool all) {
    native::NetCC* c = cc();
    if (!c || !r.refreshSnapshot()) return;
    for (uint32_t id : c->getGhostsAroundPos(r.mX, r.mY, native::GHOST_ITEM, 10)) addNeedPickItem(id, all);
}

template <class R>
void AutoPlay<R>::remNeedPickItemById(uint32_t id) {
    _items.erase(id);
    _euqips.erase(id);
    _materials.erase(id);
    _medicines.erase(id);
    _golds.erase(id);
}

template <class R>
void AutoPlay<R>::cleanNeedPickItems() {
    _items.clear();
    _euqips.clear();
    _materials.clear();
    _medicines.clear();
    _golds.clear();
    r._targetItemId.reset();
    r._autoPickItem = false;
    r._move2Pick = false;
}

template <class R>
void AutoPlay<R>::clearPickLists() {
    _items.clear();
    _euqips.clear();
    _materials.clear();
    _medicines.clear();
    _golds.clear();
}

template <class R>
void AutoPlay<R>::remNeedPickItemsButGold() {
    for (auto& list : {&_euqips, &_medicines})
        for (auto& [id, rec] : *list) _items.erase(id);
    _euqips.clear();
    _medicines.clear();
    for (auto it = _materials.begin(); it != _materials.end();) {
        if (detail::isGem(it->second.typeId)) {
            ++it;
        } else {
            _items.erase(it->first);
            it = _materials.erase(it);
        }
    }
}

template <class R>
std::optional<uint32_t> AutoPlay<R>::nearestIn(const std::map<uint32_t, PickRecord>& list) {
    if (list.empty()) return std::nullopt;
    r.refreshSnapshot();
    std::optional<uint32_t> best;
    int bestD = 0;
    for (const auto& [id, rec] : list) {
        int d = std::abs(rec.x - r.mX) + std::abs(rec.y - r.mY);
        if (!best || d < bestD) {
            best = id;
            bestD = d;
        }
    }
    return best;
}

template <class R>
uint32_t AutoPlay<R>::getNeedPickItemId(bool all) {
    if (game::vars().bagFullFlag) remNeedPickItemsButGold();
    std::optional<uint32_t> id;
    if (!id && detail::pickOn(GKey::G_IsAutoPickEquip, all)) id = nearestIn(_euqips);
    if (!id && detail::pickOn(GKey::G_AutoPickCaiLiao, all)) id = nearestIn(_materials);
    if (!id && detail::pickOn(GKey::G_AutoPickDrug, all)) id = nearestIn(_medicines);
    if (!id && detail::pickOn(GKey::G_AutoPickJinbi, all)) id = nearestIn(_golds);
    return id.value_or(0);
}

template <class R>
void AutoPlay<R>::sendPickUp(uint32_t id) {
    if (NetClient* n = net()) n->PickUp(int(id));
}

template <class R>
bool AutoPlay<R>::autoPickUpItem(bool all) {
    if (!all && G().num(GKey::G_IsAutoPickEquip) <= 0 && G().num(GKey::G_AutoPickCaiLiao) <= 0 &&
        G().num(GKey::G_AutoPickDrug) <= 0 && G().num(GKey::G_AutoPickJinbi) <= 0) {
        cleanNeedPickItems();
        return false;
    }
    if (!r._targetItemId) {
        if (_items.empty()) {
            _euqips.clear();
            _materials.clear();
            _medicines.clear();
            _golds.clear();
            getNearestItem(all);
            if (_items.empty()) {
                r._autoPickItem = false;
                r._move2Pick = false;
                return false;
            }
        }
        r._targetItemId = getNeedPickItemId(all);
    }
    if (!r._targetItemId || *r._targetItemId == 0) {
        r._targetItemId.reset();
        return false;
    }
    native::NetCC* c = cc();
    auto typeOf = [&](uint32_t id) -> int64_t {
        auto it = _items.find(id);
        if (it != _items.end()) return it->second.typeId;
        native::NetGhost* g = c ? c->getGhostByID(id) : nullptr;
        return g ? g->attr(native::net_itemtype) : 0;
    };
    if (game::vars().bagFullFlag) {
        int64_t t = typeOf(*r._targetItemId);
        if (!detail::isGold(t) && !detail::isGem(t)) {
            remNeedPickItemsButGold();
            uint32_t next = getNeedPickItemId(all);
            if (next) r._targetItemId = next;
            else {
                r._targetItemId.reset();
                return false;
            }
        }
    }
    const uint32_t id = *r._targetItemId;
    native::NetGhost* g = c ? c->getGhostByID(id) : nullptr;
    auto clearTarget = [&] {
        _moving2pick = false;
        r._targetItemId.reset();
        r._targetItemX.reset();
        r._targetItemY.reset();
    };
    if (!g) {
        clearTarget();
        remNeedPickItemById(id);
        return false;
    }
    native::PixesMainAvatar* me = r.refreshSnapshot();
    const int d = std::abs(g->x() - r.mX) + std::abs(g->y() - r.mY);
    if (d == 0) {
        remNeedPickItemById(id);
        sendPickUp(id);
        clearTarget();
        return true;
    }
    if (r._targetItemX && r._targetItemY && *r._targetItemX == g->x() && *r._targetItemY == g->y()) {
        // The walk toward the drop runs: the request waits for its end, the drop stays filed.
        if (me && me->autoMoving()) return true;
        sendPickUp(id);
        remNeedPickItemById(id);
        clearTarget();
        return true;
    }
    if (!_moving2pick) {
        _moving2pick = true;
        r._targetItemX = g->x();
        r._targetItemY = g->y();
        if (me) me->startAutoMoveToPos(g->x(), g->y());
    }
    return true;
}

template <class R>
void AutoPlay<R>::pickUpItem(bool all) {
    if (r._pickItemAndStop) return;
    r._autoPickItem = true;
    r._pickItemAndStop = true;
    if (!autoPickUpItem(all)) {
        if (NetClient* n = net()) n->alert(1, 0, std::string("暂无物品需要拾取"));
        r._autoPickItem = false;
        r._pickItemAndStop = false;
        stopMoveAndFight();
    }
}

}  // namespace autoplay
