#pragma once

// The welfare centre's rules without widgets: the page table, row orders, list positions,
// amounts and texts, the button states of the rows and the gift-code checks. docs/welfare.md.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Geometry.h"
#include "platform/Json.h"

namespace fuli {

// The centre's script: every page's requests and claims go there with `actionid`.
inline constexpr std::string_view kScript = "newgui.PanelFuli.onPanelData";

// One page of the centre's fixed list.
struct PageInfo {
    std::string_view module;
    std::string_view layout;     // "UI_fuli_..." without folder or extension
    std::string_view resultKey;  // empty: the page asks nothing and draws nothing
    // Controls inside the page's boxes that red dots name: fields of the page's state.
    std::vector<std::string_view> fields = {};
};
const std::vector<PageInfo>& pages();
const PageInfo* page(std::string_view module);

// ---- values ----
// An integer field (a whole number or a numeric text), else `otherwise`.
long long integer(const platform::Json& o, std::string_view key, long long otherwise = 0);
// A list field, else an empty list.
platform::Json listOf(const platform::Json& o, std::string_view key);
// Entry `index` (from 0) of a list, else null.
platform::Json at(const platform::Json& list, long long index);

// ---- scrolled lists ----
// The first visible row (from 0) that shows row `pos` (from 1) first, never past the row that
// shows the last `visible` rows and never before the first.
int jumpIndex(int pos, int rows, int visible);
// The arrows' counter after one step (+1 right, -1 left): 0 to rows - visible.
int stepCounter(int counter, int delta, int rows, int visible);

// ---- sign-in and fifteen days ----
// The tiers' positions (from 1) rotated so the first one whose `con` is 0 comes first.
std::vector<int> signInOrder(const platform::Json& tiers);
// The preselected day: the first of `lqtabs`, else `ljdays`.
int fifteenPreselect(const platform::Json& record);

// ---- online and offline ----
// The bar of a gift of `times` minutes with `oltime` seconds to wait, 0 to 1; a gift that needs
// no time is full.
double onlineFraction(double times, double oltime);
struct OnlineRow {
    bool stamp = false;      // img_ylq
    bool countdown = false;  // txt_left
    std::string flag;        // txt_lqflag; empty: hidden
    engine::Color3B flagColour{0, 0, 0};
};
OnlineRow onlineRow(long long con, double oltime);
bool onlineClaimable(const platform::Json& row);

// An offline amount: floor(amount / 10000) + "万" above 99999, else the number.
std::string offlineAmount(double amount);
struct OfflineView {
    std::string fightMissing, map, desp, nextMap, nextDesp, curHead, nextHead;
    std::string amounts[4];  // txt_exp, txt_max, txt_nextexp, txt_nextmax
    bool claimable = false;
};
OfflineView offlineView(const platform::Json& record);

// ---- blessing ----
// The accumulated amount: above 100000 the exact quotient by 10000 + "万" (decimals as needed).
std::string blessingAmount(const platform::Json& leiji);

// ---- seven-day activity ----
// The rows' positions (from 1): unclaimed first, then claimed, each in server order.
std::vector<int> huoyueOrder(const platform::Json& rows);
enum class DayState { Claimed, Expired, Claim, Go };
DayState dayState(const platform::Json& row, long long loginday, long long hy7d, long long lastDays);
// "七日累计活跃值：" and the like: the numeral of n followed by the text.
std::string numeralText(long long n, std::string_view text);

// ---- boss ----
// The tier (from 1) of the record, else null.
platform::Json bossTier(const platform::Json& record, int tier);
// Whether monster `index` (from 0) of the tier is killed; a missing `moncon` entry is not.
bool monsterKilled(const platform::Json& tier, size_t index);
bool bossClaimable(const platform::Json& tier);

// ---- supplies ----
enum class HandIn { Possible, Done, Closed };
HandIn handIn(const platform::Json& record);
// An RRGGBB text as a colour; white when it is no colour.
engine::Color3B hexColour(const platform::Json& text);

// ---- gift code ----
// The text without white space at both ends.
std::string trimmed(std::string_view text);
// The position (from 1) of the first code equal to `code`, else 0.
int codeIndex(const platform::Json& codes, const std::string& code);
// The platform id sent with a code: the bridge's, else "888".
std::string platformId(std::optional<int> bridgeId);
// The prompt text of a web answer: the answer as plain text, or the failure text; nothing for
// an empty success.
std::optional<std::string> giftAnswer(int status, const std::string& body);

}  // namespace fuli
