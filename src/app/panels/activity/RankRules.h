#pragma once

// The rules of the ranking pages without widgets: each reward row's band and holder texts and its
// button, and the own-value lines.
#include <string>
#include <vector>

#include "platform/Json.h"

struct NetItem;

namespace activity {

// The ways the ranking pages differ.
struct RankStyle {
    enum class Holder {
        Place,     // single-place rows up to maxRank; "暂无(…可上榜)" with needNum
        PlaceBare, // single-place rows; "暂无" alone
        Numbered,  // every row numbered up to maxRank; "暂无" alone; empty above
    };
    Holder holder = Holder::Place;
    // The value after a holder's number: the page's unitName, or a fixed unit.
    bool useUnitName = true;
    std::string fixedUnit;
    bool holderNameOnly = false;  // the holder text is the name alone
    // The participation row's text; empty: txtName + "达到" + minLjNum + unitName + "可领".
    std::string participationPrefix, participationSuffix;
    bool participationFixed = false;  // the participation text is participationPrefix alone
    // The claim rule: the row of the own place and the last row, or the first row whose band
    // reaches the own place.
    bool bandClaim = false;
    bool filterGender = true;
};

enum class RankButton { Claim, Claimed, Go, GoDimmed };

struct RankRowView {
    std::string band;
    std::string holder;
    RankButton button = RankButton::Go;
};

// The row texts and buttons of a `RankPageData`, one per entry of `items`, in order.
std::vector<RankRowView> rankRows(const platform::Json& data, const RankStyle& style);
// ljNum, the suffix, then "当前排名第 " and the place, or "当前排名未进前" and maxRank.
std::string rankLine(const platform::Json& data, const std::string& suffix);

// The worn magic weapon's text: "尚未获得法宝" without one; name and grade from the weapon's type
// id, the name alone (the item's own name when its index is outside the table) when either
// index is outside its table.
std::string fabaoText(const NetItem* weapon);
// The sum of status level mod 10 over the statuses 58 to 62.
int fabaoCoreTotal();

}  // namespace activity
