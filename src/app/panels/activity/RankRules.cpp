/*
 * Turns a server push into the texts and button states of the ranking pages, without touching a
 * widget. The row builder first settles what all rows share, namely the phase, the unit and the
 * claimable band, then walks the items once, carrying the last place of the previous row forward.
 * The items must therefore arrive in rising order of `need`. The remaining functions word the
 * player's own standing and weapon, and the core total is read from the current role instead of
 * the push.
 */
#include "app/panels/activity/RankRules.h"

#include <array>
#include <string_view>

#include "app/world/MainRole.h"
#include "app/core/records/NetItem.h"
#include "app/panels/activity/ActivityKit.h"
#include "app/ui/ItemSource.h"

using platform::Json;

namespace activity {

namespace {

// A flag of the server: true, or a number other than 0.
bool truthy(const Json& o, const char* key) {
    // A missing key, a null and a text all count as false, so a flag sent as "1" in quotes does
    // not set it.
    if (!o.is_object() || !o.contains(key)) return false;
    const Json& v = o[key];
    if (v.is_boolean()) return v.get<bool>();
    if (v.is_number()) return v.get<double>() != 0;
    return false;
}

// `found` tells the caller whether the place is taken, since an empty result alone could also be a
// holder without a name. A holder A with 300 and the unit 级 gives "A (300级)".
std::string holderText(const Json& data, int n, const std::string& unit, const RankStyle& style, bool& found) {
    const std::string key = "rank" + std::to_string(n);
    found = data.contains(key) && data[key].is_object();
    if (!found) return {};
    const Json& h = data[key];
    if (style.holderNameOnly) return str(h, "pn");
    return str(h, "pn") + " (" + str(h, "v") + unit + ")";
}

}  // namespace

std::vector<RankRowView> rankRows(const Json& data, const RankStyle& style) {
    std::vector<RankRowView> rows;
    const Json items = data.is_object() && data.contains("items") && data["items"].is_array() ? data["items"] : Json::array();
    const double maxRank = num(data, "maxRank"), myRank = num(data, "myRank");
    const bool running = truthy(data, "isOpen1");
    // Claims need three things at once: the ranking has stopped, the claim period is on, and the
    // own amount reaches the minimum.
    const bool claimPhase = !running && truthy(data, "isOpen2") && num(data, "ljNum") >= num(data, "minLjNum");
    const std::string unit = style.useUnitName ? str(data, "unitName") : style.fixedUnit;
    const int count = int(items.size());
    // The band claim: the first row whose last place reaches the own place.
    int bandRow = 0;
    // With `need` values 1, 3 and 10 and an own place of 5, row 3 is chosen. If nothing fits,
    // `bandRow` stays 0, which matches no row.
    if (style.bandClaim && claimPhase && myRank > 0)
        for (int n = 1; n <= count && !bandRow; ++n)
            if (num(items[size_t(n - 1)], "need") >= myRank) bandRow = n;
    double prevNeed = 0;
    for (int n = 1; n <= count; ++n) {
        const Json& item = items[size_t(n - 1)];
        const double need = num(item, "need");
        RankRowView v;
        // A row covers several places when its `need` is not the one right after the previous
        // row's. For 1, 2, 5 the third row is a gap and reads "第3-5名". The first row is never a
        // gap.
        const bool gap = n > 1 && need != prevNeed + 1;
        const bool single = !gap;
        // A gap ending beyond `maxRank` is the participation row, worded by the required amount
        // instead of by places. With `maxRank` 10, a row of 999 after 10 qualifies, while 11 after
        // 10 is no gap and stays a place.
        if (gap && need > maxRank) {
            if (style.participationFixed)
                v.band = style.participationPrefix;
            else if (!style.participationPrefix.empty())
                v.band = style.participationPrefix + str(data, "minLjNum") + style.participationSuffix;
            else
                v.band = str(data, "txtName") + "达到" + str(data, "minLjNum") + unit + "可领";
        } else if (gap) {
            v.band = "第" + kit::numberText(prevNeed + 1) + "-" + kit::numberText(need) + "名";
        } else {
            v.band = "第" + kit::numberText(need) + "名";
        }
        bool found = false;
        if (style.holder == RankStyle::Holder::Numbered) {
            if (n <= maxRank) {
                v.holder = holderText(data, n, unit, style, found);
                if (!found) v.holder = "暂无";
            }
        } else if (single && n <= maxRank) {
            // Rows covering several places keep an empty holder in these styles. Only the `Place`
            // style adds the amount needed to enter the list, and only if the item has `needNum`.
            v.holder = holderText(data, n, unit, style, found);
            if (!found)
                v.holder = style.holder == RankStyle::Holder::Place && isSet(item, "needNum")
                               ? "暂无(" + str(data, "txtName") + str(item, "needNum") + unit + "可上榜)"
                               : "暂无";
        }
        // The go button is the fallback for each row; the claim rules below replace it where they
        // apply.
        const bool dimmedGo = !running;
        v.button = dimmedGo ? RankButton::GoDimmed : RankButton::Go;
        if (style.bandClaim) {
            if (n == bandRow) v.button = num(data, "lqInd") != 0 ? RankButton::Claimed : RankButton::Claim;
        } else if (claimPhase) {
            // Two rows can be claimable together, each with its own flag. For 1, 2, 3, 999 and an
            // own place of 2, row 2 follows `lqInd` and the last row follows `lqInd2`.
            if (myRank == need)
                v.button = num(data, "lqInd") == 0 ? RankButton::Claim : RankButton::Claimed;
            else if (n == count)
                v.button = num(data, "lqInd2") == 0 ? RankButton::Claim : RankButton::Claimed;
        }
        rows.push_back(std::move(v));
        prevNeed = need;
    }
    return rows;
}

std::string rankLine(const Json& data, const std::string& suffix) {
    const std::string head = str(data, "ljNum") + suffix;
    // With `maxRank` 50, place 50 is shown as a number and place 51 as "未进前50".
    if (num(data, "myRank") <= num(data, "maxRank")) return head + "当前排名第 " + str(data, "myRank");
    return head + "当前排名未进前" + str(data, "maxRank");
}

std::string fabaoText(const NetItem* weapon) {
    if (!weapon) return "尚未获得法宝";
    static constexpr std::array<std::string_view, 2> names{"七宝琉璃塔", "青樽"};
    static constexpr std::array<std::string_view, 5> grades{"人级", "地级", "天级", "大神级", "创世神级"};
    // The last two digits of the type carry the grade and the name: an ending of 32 gives name 2
    // and grade 3, "青樽(天级)".
    const int k = weapon->mTypeID % 100;
    const int nameIndex = k % 10, gradeIndex = k / 10;
    const bool nameKnown = nameIndex >= 1 && nameIndex <= int(names.size());
    const bool gradeKnown = gradeIndex >= 1 && gradeIndex <= int(grades.size());
    std::string name;
    if (nameKnown) {
        name = std::string(names[size_t(nameIndex - 1)]);
    } else if (const ItemDef* def = kit::itemDefById(weapon->mTypeID)) {
        name = def->mName;
    }
    // An unknown name digit falls back to the item definition's name, or to empty text without
    // one; the grade is added only when both digits are known.
    if (!nameKnown || !gradeKnown) return name;
    return name + "(" + std::string(grades[size_t(gradeIndex - 1)]) + ")";
}

int fabaoCoreTotal() {
    MainRole* role = MainRole::current();
    if (!role) return 0;
    int total = 0;
    for (int id = 58; id <= 62; ++id)
        if (auto it = role->statusList().find(id); it != role->statusList().end()) total += it->second.param % 10;
    return total;
}

}  // namespace activity
