#pragma once

// The rules of the event pages and the event-map dialogs, without widgets.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Json.h"

struct NetItem;

namespace event {

// The device clock in Unix seconds (the countdowns measure against it); tests replace it.
std::function<int64_t()>& deviceClock();
int64_t deviceNow();

// ---- hand-ins ----
// Books still needed for the next server milestone: ceil(svr / base) * base - svr; 0 at a multiple,
// for no books and for a base of 0 or below.
int64_t booksNeeded(double svrBooks, double base);
// The three states of a hand-in rank's claim button.
enum class RankClaim { Claimed, Claimable, NotHanded };
RankClaim rankClaim(const std::string& player, const std::string& claimMark);

// ---- exchanges ----
// Whether a bag item is the birthday exchange's: the type, created inside [start, end], dropped
// by a monster ("mondrop").
bool birthItemCounts(const NetItem& item, const platform::Json& needId, double start, double end);
// A collected set is complete when each of its characters is held (an empty set is complete).
bool setComplete(const platform::Json& zis);
// The goods a role of that gender sees, as positions (from 1) in the unfiltered list.
std::vector<int> shownGoods(const platform::Json& goods, int gender);

// ---- tree planting ----
// The highest position (from 1) whose threshold the growth reaches; 0 for none.
int treePicture(const platform::Json& growDatas, double grow);
// The bar in percent (0 to 100); full for a full-grown target of 0 or below.
float growPercent(double grow, double bigTree);
// Seconds from now until `from` + `span`, never below 0.
int64_t secondsUntil(double from, double span, int64_t now);
// "HH时MM分SS秒", hours not wrapped at 24.
std::string hmsText(int64_t seconds);
// The yuanbao watering: whether one is left today and its price (0 when the list has no entry).
struct WaterPrice {
    bool left = false;
    double price = 0;
};
WaterPrice waterPrice(double doneToday, const platform::Json& prices);

// ---- boss kills ----
enum class DayRow { Claimable, Claimed, NotDue };
// Row `index` (from 1) of the cumulative rewards.
DayRow dayRow(double days, double claimedRows, double need, int index);
enum class Draw { Open, Done, TooFew };
// The daily draw: `haslq` set (0 included) means drawn.
Draw drawState(const platform::Json& data);

// ---- eight-trigram stones ----
struct StoneBoss {
    std::string_view boss;
    uint32_t colour;
};
inline constexpr int kStones = 8;
inline constexpr std::array<StoneBoss, kStones> kStoneBosses{{{"沃谷教主", 0xFF0000},
                                                              {"白猪妖", 0xFF7F00},
                                                              {"驽玛教主", 0xFFFF00},
                                                              {"晓月恶魔", 0x00FF00},
                                                              {"魔龙教主", 0x00FFFF},
                                                              {"火龙神", 0x0000FF},
                                                              {"雪域魔王", 0x7F00FF},
                                                              {"九尾妖狐", 0xFF007F}}};
inline constexpr int64_t kRefreshSpan = 4 * 60 * 60;
// Stone k (1 to 8) of `items`: null when the list holds no such entry.
platform::Json stone(const platform::Json& items, int k);
// Every one of the eight stones held (a missing entry counts as not held).
bool allStones(const platform::Json& items);
// Seconds to the refresh after `fresh` (0 when `fresh` is 0 or below, never below 0).
int64_t refreshLeft(double fresh, int64_t now);
// DD:HH:MM:SS from a day on, HH:MM:SS from an hour on, else MM:SS.
std::string clockText(int64_t seconds);
// "… 后刷新" while seconds are left, else "已刷新".
std::string refreshText(int64_t seconds);

// ---- tower entry ----
int64_t triesLeft(double used, double max);

// ---- information pages ----
// The rebate figure: `gfl` for a female role when it is above 0, else `fl`.
platform::Json rebateFigure(const platform::Json& data, int gender);
// "2019年10月1日-2019年10月7日".
std::string periodText(const platform::Json& start, const platform::Json& end);

// ---- event-map dialogs ----
// A door flag, number or numeric text, that is 1 closes the door.
bool doorClosed(const platform::Json& flag);
// The claim button (1 to 6) of a reward reply's tier; 0 for none.
int claimTier(const platform::Json& flag);
// The floor teleporter's lines.
std::string floorText(const platform::Json& ceng);
std::string leaderText(const platform::Json& mon, const platform::Json& alive);
// The board's floor out of seven and the leader's state.
std::string boardFloorText(const platform::Json& floor);
bool leaderAlive(const platform::Json& num);

}  // namespace event
