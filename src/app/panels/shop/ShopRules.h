#pragma once

// The purchase rules every shop of this folder shares, without widgets: the limit label, the
// local checks in each shop's order, the count dialog's maximum and the small text rules of the
// discount lists and the server-opening discount shop.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Geometry.h"
#include "platform/Json.h"

namespace shop {

inline constexpr int kMaxCount = 99;

// One good as a buy tap sees it: the player's balance of the good's currency, one unit's price,
// the limit (0 or below: none) and the purchases made against it.
struct Offer {
    double balance = 0;
    double price = 0;
    int limit = 0;
    int used = 0;
    std::string currency;  // the currency's name where a refusal names it
};

enum class Check { Limit, Money };
enum class Refusal { None, Limit, Money };

// How one shop checks a tap and bounds its count dialog.
struct Rule {
    std::vector<Check> order;           // the local checks of a tap, in order
    std::optional<int> cap = kMaxCount;  // the most one dialog allows; none for no cap
    bool balanceWithLimit = true;       // the balance also bounds a limited good
    bool balanceWithoutLimit = true;    // the balance bounds a good without a limit
    bool capWithLimit = true;           // the cap also bounds a limited good
    std::string_view limitText;         // the notice of a used-up limit
    std::string (*moneyText)(const Offer&) = nullptr;  // the notice of a short balance
    bool recharge = false;              // a short balance leads to the recharge flow (with the price)
};

// The rules of the shops.
extern const Rule kModuleShop;     // activity shop page
extern const Rule kXiaofeiShop;    // spending-points shop
extern const Rule kZkShop;         // discount shop
extern const Rule kJifenBase;      // points shop, tab 1
extern const Rule kJifenWar;       // points shop, tab 2
extern const Rule kQuickShop;      // quick-buy dialog (its money check comes after the dialog)
extern const Rule kQixiShop;       // festival points shop
extern const Rule kHalloweenShop;  // Halloween shop
extern const Rule kFmShop;         // demon-sealing shop

// The limit is set and used up.
bool limitUsedUp(const Offer& o);
// The balance does not pay one unit. A price of 0 or below is always paid.
bool moneyShort(const Offer& o);
// The first check of the rule's order that the offer fails.
Refusal refusal(const Rule& rule, const Offer& o);
// The most the count dialog allows (0 or below refuses every count). A price of 0 or below binds
// no money: the maximum is then the cap or the remaining limit, and 99 where there is neither.
int dialogMax(const Rule& rule, const Offer& o);
// The notice of a refusal ("" for none); the recharge flow's is its own notice, "元宝不足" and
// the price.
std::string refusalText(const Rule& rule, Refusal r, const Offer& o);
// A price as shown: whole numbers without a decimal point.
std::string priceText(double price);

// "限购: used/limit", green below the limit and red at it.
struct LimitLabel {
    bool shown = false;
    std::string text;
    engine::Color3B colour;
};
LimitLabel limitLabel(int used, int limit);

// A field read as a whole number: a number (truncated) or a text of digits; `otherwise` else.
int intOf(const platform::Json& o, std::string_view key, int otherwise = 0);

// The screen a quick-buy type (0 to 4) links to, with its opening record; "" for another type.
std::pair<std::string, platform::Json> quickShopLink(int shopType);

// ---- the refreshable discount list ----
// The currency name of `mType` ("vcoin", "bcoin", "gold"); "" for any other.
std::string currencyName(std::string_view mType);
// The seconds of the refresh countdown, none when no countdown shows.
std::optional<double> refreshLeft(const platform::Json& data);
// The purchases of a row (index from 1) in the `buyLimits` text; none when the row is absent. A
// text that does not decode, or is not a record, counts as none; a count that is no number as 0.
std::optional<int> boughtOf(const platform::Json& buyLimits, int index);

// ---- the server-opening discount shop ----
// `txt_kaiqu`, `txt_myceng` and `txt_qmceng` of a server day and merged day.
struct WindowTexts {
    std::string day, window, refresh;
};
WindowTexts windowTexts(int svrday, int mergeday);

}  // namespace shop
