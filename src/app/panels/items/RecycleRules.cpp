/*
 * Decides which bag items the recycling screen preselects and what recycling them brings in.
 * isShouldSelected joins the item's own recycle values, the filter groups and the comparison with
 * the worn piece. Equipment is judged by the Job and Level groups, anything else by the Material
 * group in both tests. Preview adds up the rewards item by item for previewRows to rank, and
 * RecycleList holds the listed positions.
 */
#include "app/panels/items/RecycleRules.h"

#include <algorithm>

#include "app/game/ItemRules.h"
#include "app/core/records/ItemDef.h"

namespace recycle {

Filters defaultFilters() {
    Filters f{
        {"职业筛选", Kind::Job, {{"战士", true, true, 100}, {"法师", true, true, 101}, {"道士", true, true, 102}}},
        {"等级筛选", Kind::Level, {{"低于人物", true, true}, {"等于人物", true, true}, {"高于人物", false, false}}},
        {"杂项", Kind::Material, {{kFabaoMohe, false, false}, {kOtherMaterial, true, true}}},
    };
    // The default column alone decides the starting state, whatever the selected column of the
    // table says.
    restoreDefaults(f);
    return f;
}

void selectAll(Filters& filters) {
    for (auto& g : filters)
        for (auto& s : g.items) s.selected = true;
}

void restoreDefaults(Filters& filters) {
    for (auto& g : filters)
        for (auto& s : g.items) s.selected = s.def;
}

bool isRecyclable(const ItemDef& def) {
    return def.mItemHuishouExp > 0 || def.mItemHuishouMoney > 0 || def.mItemHuishouVcoin > 0;
}

namespace {

bool isEquipment(int typeId) { return game::IsEquipmentSmall(typeId); }

// The material group decides for anything that is not equipment.
bool materialOk(const Filters& filters, const Candidate& item) {
    for (const auto& g : filters) {
        if (g.kind != Kind::Material) continue;
        for (const auto& s : g.items) {
            if (!s.selected) continue;
            if (s.name == kFabaoMohe && item.magic) return true;
            if (s.name == kOtherMaterial && !item.magic) return true;
        }
    }
    return false;
}

}  // namespace

bool isJobOk(const Filters& filters, const Candidate& item) {
    if (!isEquipment(item.typeId)) return materialOk(filters, item);
    for (const auto& g : filters) {
        if (g.kind != Kind::Job) continue;
        // Job 0 fits any job that is switched on, but with all three off even such a piece is
        // refused. A piece for job 101 needs the sub-item with that id.
        for (const auto& s : g.items)
            if (s.selected && (item.job == 0 || item.job == s.jobId)) return true;
    }
    return false;
}

bool isLevelOk(const Filters& filters, const Candidate& item, const Role& role) {
    if (!isEquipment(item.typeId)) return materialOk(filters, item);
    int64_t mine = 0, theirs = 0;
    // A rebirth requirement replaces the level requirement. With needZsLevel 2, needLevel 80 and a
    // role of rebirth level 3, 2 is compared with 3 and the 80 is ignored. Despite its name,
    // `mine` is the item's requirement and `theirs` the role's value.
    if (item.needZsLevel > 0) {
        mine = item.needZsLevel;
        theirs = role.zsLevel;
    } else if (item.needLevel > 0) {
        mine = item.needLevel;
        theirs = role.level;
    } else {
        return false;  // neither requirement: never preselected
    }
    // The entries stand in the order of the Level sub-items in defaultFilters: below, equal,
    // above. Reordering one without the other would apply the wrong test.
    const bool pass[3] = {mine < theirs, mine == theirs, mine > theirs};
    for (const auto& g : filters) {
        if (g.kind != Kind::Level) continue;
        for (size_t i = 0; i < g.items.size() && i < 3; ++i)
            if (g.items[i].selected && pass[i]) return true;
    }
    return false;
}

bool isShouldSelected(const Filters& filters, const Candidate& item, const Role& role) {
    return item.recyclable && isJobOk(filters, item) && isLevelOk(filters, item, role) && !item.betterThanWorn;
}

// The half is rounded down: 1 gives 0, 7 gives 3 and 20 gives 10, while 21 falls outside the range
// and gives 0.
int boostBonus(int luck) { return luck >= 1 && luck <= 20 ? luck / 2 : 0; }

void Preview::add(const ItemDef& def, bool fabao, bool mohe, int luck) {
    // For magic items the same definition fields feed other totals: the exp value counts as
    // essence and the money value as experience. Their vcoin value is not added.
    if (fabao || mohe) {
        essence += def.mItemHuishouExp + (fabao ? boostBonus(luck) : 0);
        exp += def.mItemHuishouMoney;
        return;
    }
    points += def.mItemHuishouExp;
    gold += def.mItemHuishouMoney;
    vcoinBind += def.mItemHuishouVcoin;
}

std::vector<PreviewRow> previewRows(const Preview& p) {
    std::vector<PreviewRow> rows{{"元素精华:", p.essence},
                                 {"装备积分:", p.points},
                                 {"绑定元宝:", p.vcoinBind},
                                 {"金    币:", p.gold},
                                 {"经    验:", p.exp}};
    std::stable_sort(rows.begin(), rows.end(), [](const PreviewRow& a, const PreviewRow& b) { return a.amount > b.amount; });
    return rows;
}

bool RecycleList::add(int pos, int typeId) {
    // Refusing a repeat keeps one entry per position, so the type stored at the first listing
    // stays.
    if (contains(pos)) return false;
    items_.push_back({pos, typeId});
    return true;
}

bool RecycleList::remove(int pos) {
    const auto before = items_.size();
    std::erase_if(items_, [pos](const Listed& l) { return l.pos == pos; });
    return items_.size() != before;
}

bool RecycleList::contains(int pos) const {
    return std::any_of(items_.begin(), items_.end(), [pos](const Listed& l) { return l.pos == pos; });
}

std::vector<int> RecycleList::positions() const {
    std::vector<int> out;
    out.reserve(items_.size());
    for (const Listed& l : items_) out.push_back(l.pos);
    return out;
}

}  // namespace recycle
