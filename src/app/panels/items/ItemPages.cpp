/*
 * Turns server replies, learned skills and bag contents into plain values and texts that a screen
 * can draw directly. Reply fields go through `intOf`, which reads an absent field as 0, and
 * comparisons then decide brightness and colour flags, while most displayed numbers are formatted
 * from the raw JSON. For a job change, `skillBoxes` sums what `skillJifen` grants per skill, and
 * `oldJobPieces` sorts the bag into tiers that `firstPiece` searches. Nothing is kept between
 * calls, so results must be computed again after the data changes.
 */
#include "app/panels/items/ItemPages.h"

#include <charconv>
#include <cmath>

#include "app/core/CString.h"
#include "app/core/Const.h"
#include "app/game/ItemRules.h"
#include "app/net/NetRecords.h"
#include "app/panels/items/ItemScreens.h"
#include "app/screen/ScreenContext.h"
#include "app/ui/ItemSource.h"
#include "platform/Checked.h"

using platform::Json;

namespace itempages {

int64_t shieldValue(const std::optional<Json>& stored) {
    return stored && stored->is_number_integer() ? stored->get<int64_t>() : 0;
}

int64_t intOf(const Json& d, const char* key) {
    // The key is tested first because indexing a const JSON object with an absent key is not
    // allowed. Callers cannot tell an absent field from a real 0.
    if (!d.is_object() || !d.contains(key)) return 0;
    const Json& v = d[key];
    if (v.is_number_integer()) return v.get<int64_t>();
    if (v.is_number_float() && std::isfinite(v.get<double>())) return platform::checkedInt<int64_t>(v.get<double>());
    return 0;
}

// ---- rebirth ----

RebirthLevel rebirthLevel(const Json& d, int64_t roleLevel) {
    RebirthLevel r;
    const int64_t lvzs = intOf(d, "lvzs"), lvmax = intOf(d, "lvmax"), needExp = intOf(d, "needExp"),
                  hasExp = intOf(d, "hasExp"), needLv = intOf(d, "needLv");
    r.lvzs = int(lvzs);
    // If both fields are absent they read as 0 and 0, which counts as full.
    const bool full = lvzs == lvmax;
    if (full) {
        r.need = "转生等级已满";
    } else {
        r.need = items::shownValue(d.value("needExp", Json(0)));
        r.needLvShown = true;
        r.needLv = "需等级达到" + std::to_string(needLv) + "级";
        r.needLvMet = roleLevel >= needLv;
    }
    r.has = items::shownValue(d.value("hasExp", Json(0)));
    // Set in the full case too, so the colour of the owned experience still follows the comparison
    // with `needExp`.
    r.hasMet = hasExp >= needExp;
    // The role level is a requirement shown, not a condition of the button.
    r.rebornBright = lvzs < lvmax && hasExp >= needExp;
    return r;
}

std::string wanText(int64_t gold) { return std::to_string(gold / 10000) + std::string(CString::NumUnits.wan); }

LevelExchange levelExchange(const Json& d) {
    LevelExchange x;
    const int64_t nowLv = intOf(d, "nowLv"), maxDh = intOf(d, "maxDh"), alreadyDh = intOf(d, "alreadyDh"),
                  needGold = intOf(d, "needGold"), hasGold = intOf(d, "hasGold"), needLv = intOf(d, "needLv");
    x.lvNow = items::shownValue(d.value("nowLv", Json(0)));
    x.lvNext = items::shownValue(d.value("nxtLv", Json(0)));
    x.xiuwei = items::shownValue(d.value("getXw", Json(0)));
    x.left = std::to_string(maxDh - alreadyDh);
    x.cost = wanText(needGold);
    x.costMet = hasGold >= needGold;
    // The level test is strict: with `needLv` 80 the button stays dark at 80 and lights at 81,
    // given enough gold and exchanges left. `costMet` covers the gold alone.
    x.bright = hasGold >= needGold && maxDh > alreadyDh && nowLv > needLv;
    return x;
}

std::string buyCaption(const Json& e) {
    // An entry that cannot be used is just bought, so `hasNum` matters only after this test.
    if (intOf(e, "canUse") <= 0) return "购买";
    return intOf(e, "hasNum") > 0 ? "使用" : "购买并使用";
}

// ---- job change ----

int skillJifen(int id, int level) {
    static constexpr int kByLevel[] = {0, 1, 5, 15, 40, 75, 125, 200, 300, 425};
    // The first group ends at 106, the other two at 207 and 307. A known skill at level 1 is also
    // worth 0.
    const bool known = (id >= 101 && id <= 106) || (id >= 201 && id <= 207) || (id >= 301 && id <= 307);
    return known && level >= 1 && level <= 10 ? kByLevel[level - 1] : 0;
}

int64_t skillBoxes(const std::map<int, NetSkill>& skills, int job) {
    int64_t boxes = 0;
    for (const auto& [id, s] : skills) {
        // Job 100 owns the ids whose hundreds digit is 1, job 101 those with 2, and so on. The
        // first test drops id 100 itself, which would otherwise divide to 1.
        if (s.mTypeID <= 100 || s.mTypeID / 100 != job - 99) continue;
        // Widened to 64 bits so that adding 1999 below cannot overflow, and negative experience
        // counts as none.
        const int64_t exp = std::max(0, s.mExp);
        // Adding 1999 rounds the division up: skill 203 at level 4 with 4500 experience gives 15 +
        // 6499 / 2000 = 15 + 3 = 18. An id without a level value, such as 150, still adds its
        // experience part.
        boxes += skillJifen(s.mTypeID, s.mLevel) + (exp + 1999) / 2000;
    }
    return boxes;
}

std::string jobTitle(int code) {
    switch (code) {
        case Const::JOB_ZS: return "战士";
        case Const::JOB_FS: return "法师";
        case Const::JOB_DS: return "道士";
        case kExchangeTitle: return "装备兑换";
        default: return {};
    }
}

std::optional<std::array<int, 3>> changeChoices(int job) {
    std::vector<int> out;
    for (int j : {Const::JOB_ZS, Const::JOB_FS, Const::JOB_DS})
        if (j != job) out.push_back(j);
    out.push_back(kExchangeTitle);
    // A known job removes exactly one entry and leaves three, while an unknown one removes none
    // and leaves four. Job 101 gives 100, 102, 300.
    if (out.size() != 3) return std::nullopt;
    return std::array<int, 3>{out[0], out[1], out[2]};
}

std::string grantMarkup(int64_t points, int64_t boxes) {
    const std::string blanks = "      ";
    return "<font color='#FEE718'>转职后将会获得：</font><br/><font color='#3EE318'>" + blanks + "装备互换积分" +
           std::to_string(points) + "点<br/>" + blanks + "职业技能宝箱" + std::to_string(boxes) +
           "个</font><br/><br/><font color='#FEE718'>友情提醒：</font><font "
           "color='#FB1229'>强烈建议玩家转职之前详细了解装备兑换所需积分</font>";
}

// ---- old-job exchange ----

TierPieces oldJobPieces(const screen::NetViews& net, int perjob) {
    TierPieces out;
    if (perjob <= 0) return out;
    const int end = Const::ITEM_BAG_SIZE + net.items()->mBagSlotAdd;
    for (int pos = Const::ITEM_BAG_BEGIN; pos < end; ++pos) {
        const NetItem* it = net.items().getNetItem(pos);
        if (!it || !game::IsEquipmentSmall(it->mTypeID)) continue;
        const ItemDef* def = net.items().getItemDefByID(it->mTypeID);
        // The tier is the item's required rebirth level. It must be within 1 to `kTiers` before it
        // is used as an index, so pieces without such a requirement are left out.
        if (!def || def->mJob != perjob || def->mNeedZsLevel <= 0 || def->mNeedZsLevel > kTiers) continue;
        out[size_t(def->mNeedZsLevel - 1)].push_back({it->mTypeID, pos});
    }
    return out;
}

std::optional<BagPiece> firstPiece(const TierPieces& pieces, int tier, int typeId) {
    if (tier < 1 || tier > kTiers) return std::nullopt;
    // With duplicates, the one at the lowest bag position wins, because the tier lists were filled
    // in bag order.
    for (const BagPiece& p : pieces[size_t(tier - 1)])
        if (p.typeId == typeId) return p;
    return std::nullopt;
}

// ---- NPC sale ----

std::vector<SaleEntry> saleEntries(const Json& data) {
    std::vector<SaleEntry> out;
    if (!data.is_array()) return out;
    for (const Json& e : data) {
        if (!e.is_object() || !e.contains("item") || !e["item"].is_string()) continue;
        SaleEntry s;
        s.item = e["item"].get<std::string>();
        s.num = intOf(e, "num");
        // A missing or non-numeric price leaves the entry in the list at 0.
        if (e.contains("gold") && e["gold"].is_number()) s.gold = e["gold"].get<double>();
        out.push_back(std::move(s));
    }
    return out;
}

std::string goldText(double gold, int64_t count) {
    // The fraction is kept, unlike in `wanText`: 15000 gold times 3 shows as 4.5 units.
    return "金币" + kit::numberText(gold / 10000 * double(count)) + std::string(CString::NumUnits.wan);
}

int64_t parseCount(const std::string& text) {
    int64_t v = 0;
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, v);
    // The whole text must be consumed, so "12a", " 12", "+5", an empty field and an overflowing
    // number all give 0. A minus sign is accepted: "-5" gives -5.
    return ec == std::errc() && p == end ? v : 0;
}

}  // namespace itempages
