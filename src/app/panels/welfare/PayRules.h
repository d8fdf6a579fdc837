#pragma once

// The rules of the recharge, VIP, first-recharge, privilege-card and yuanbao-shop screens that
// need no widget: tiers and their texts, the privilege lines, button states, card states, the
// shop's job slice, prices, limits and refusals.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/net/NetRecords.h"
#include "engine/Geometry.h"
#include "platform/Json.h"

namespace pay {

// ---- recharge ----
struct Tier {
    int price;    // yuan
    int yuanbao;  // 100 per yuan
};
const std::array<Tier, 6>& tiers();
// "6¥(600元宝)"
std::string tierTitle(const Tier& t);
// "600元宝"
std::string goodsName(const Tier& t);
// The console line of the desktop build, where nothing is paid.
std::string desktopPayLine(const Tier& t);
inline constexpr std::string_view kPaidNotice = "恭喜充值成功！";
inline constexpr int kPaidNoticeLevel = 1111;
// A tier's buy button takes no new tap for this long, so a double tap starts one payment.
inline constexpr double kBuyPause = 1.0;

// The fill of a progress bar: cur / need within 0..1; a goal of 0 or less is a full bar.
double barFraction(double cur, double need);

// ---- VIP ----
inline constexpr int kPrivilegeLines = 14;
// Fills a line format: "%d" and "%s" take the next value (a number in decimal, a text as it is,
// anything else "0"), "%%" is a percent sign. Values are never read as formats.
std::string fillFormat(std::string_view format, const std::vector<platform::Json>& values);
// The privilege text of a level page (page from 1) from its `desp` list: line 5 first when shown,
// then 2, 3, 4, 6, 7 ... 14, each shown line followed by "<br/>". A line whose value is missing
// or malformed (a pair that is not two values) is left out.
std::string privilegeText(const platform::Json& desp, int page);

// The page the view opens at on the first record: the own level's page, page 1 at VIP 0, never
// past the last page.
int firstPage(int curlv, int pages);

enum class Gift { Locked, Claimable, Claimed };
// The gift button of page `page` (from 1): locked above the own level, else by `con`.
Gift giftState(int page, int curlv, const platform::Json& con);

// ---- first recharge ----
struct JobShow {
    int job;
    int fight;
    std::string_view skill;  // without ".png"
};
// The first tier's row of a job code; null for any other code.
const JobShow* firstTierJob(int job);
// The corner image of an award's `bq` tag; "" for none or an unknown tag (no corner then).
std::string tagImage(const platform::Json& bq);
// The claimed cells fly when the bag has a free slot for every award.
bool claimFlies(int awards, int freeSlots);

// ---- privilege cards ----
enum class Card { Trial, NotOwned, Owned };
// The state of card cid (1 to 3) from its record and the reply's trial flag.
Card cardState(int cid, const platform::Json& card, bool trialSet);
// The days text of a shown owned box: "当前体验会员" or "剩余" + day + "天".
std::string cardDaysText(Card state, const platform::Json& card);

// ---- yuanbao shop ----
inline constexpr int kShopRows = 3, kShopCols = 2, kShopPerPage = kShopRows * kShopCols;
inline constexpr int kShopMaxCount = 99;
// The positions (from 0) of the goods a tab shows out of a list of `count`: all of them, except
// on tab 3 the job's slice (1-6 warrior and any other job, 7-13 mage, 14-20 taoist, from 1).
std::vector<int> shownGoods(int tab, int job, int count);
// Pages of the shop's grid for n goods (at least 1).
int shopPages(int goods);
// Whether drawing a list of `tab` jumps to page 1: the tab drawn before was another one.
bool jumpsToFirstPage(std::optional<int> lastDrawnTab, int tab);
// "9999", "2.5万", "2万", "1.2345万"
std::string shortPrice(int price);
// The short price with "元宝" (type 1) or "绑定元宝" (types 2 and 3).
std::string priceText(int price, int priceType);
// The money picture of a tab.
std::string moneyImage(int tab);

struct LimitLabel {
    bool shown = false;
    std::string text;
    engine::Color3B colour;
};
LimitLabel limitLabel(const ShopGood& g);

enum class Refusal { None, Yuanbao, BoundYuanbao, Limit };
// The first check a buy tap fails, in order: yuanbao, bound yuanbao, the day's limit.
Refusal refusal(const ShopGood& g, int vcoin, int vcoinBind);
// The most the quantity dialog offers.
int dialogMax(const ShopGood& g);

}  // namespace pay
