/*
 * Computes what the event pages and dialogs show: states, counts, percentages, countdowns and
 * texts, from server JSON and plain numbers. No widget is touched, and the countdown functions
 * take the current time as an argument instead of reading the clock. Some functions build on
 * others: refreshLeft on secondsUntil, refreshText on clockText, and allStones on stone.
 */
#include "app/panels/event/EventRules.h"

#include <cmath>
#include <cstdio>
#include <ctime>

#include "app/core/records/NetItem.h"
#include "app/panels/activity/ActivityKit.h"
#include "platform/Checked.h"

using platform::Json;

namespace event {

std::function<int64_t()>& deviceClock() {
    // One shared static handed out by reference, so assigning to it changes the clock for every
    // later deviceNow call. An emptied function falls back to the system time.
    static std::function<int64_t()> clock = [] { return int64_t(std::time(nullptr)); };
    return clock;
}

int64_t deviceNow() { return deviceClock() ? deviceClock()() : int64_t(std::time(nullptr)); }

int64_t booksNeeded(double svrBooks, double base) {
    // Written as negated comparisons so that NaN also gives 0. With 130 books and a base of 100
    // the next milestone is 200, so 70 are needed.
    if (!(base > 0) || !(svrBooks > 0)) return 0;
    const double next = std::ceil(svrBooks / base) * base;
    return platform::checkedInt<int64_t>(std::round(next - svrBooks));
}

RankClaim rankClaim(const std::string& player, const std::string& claimMark) {
    // The claim mark is tested first and wins even when no player is named.
    if (!claimMark.empty()) return RankClaim::Claimed;
    return player.empty() ? RankClaim::NotHanded : RankClaim::Claimable;
}

bool birthItemCounts(const NetItem& item, const Json& needId, double start, double end) {
    // The id may arrive as a number or as text; text that is not numeric becomes 0.
    const double need = needId.is_number() ? needId.get<double>() : std::atof(activity::str(needId).c_str());
    return item.mTypeID == need && item.mCreateTime >= start && item.mCreateTime <= end && item.mTag == "mondrop";
}

bool setComplete(const Json& zis) {
    // Anything that is not a list counts as an empty set, hence complete.
    if (!zis.is_array()) return true;
    for (const Json& z : zis)
        if (!(activity::num(z, "num") > 0)) return false;
    return true;
}

std::vector<int> shownGoods(const Json& goods, int gender) {
    std::vector<int> out;
    if (!goods.is_array()) return out;
    for (size_t i = 0; i < goods.size(); ++i) {
        const Json& g = goods[i];
        // Goods with no gender, or a null one, are shown to everyone. If only the second of three
        // is for the other gender, the result is 1 and 3.
        if (g.is_object() && g.contains("gender") && !g["gender"].is_null() && activity::num(g, "gender") != gender) continue;
        out.push_back(int(i + 1));
    }
    return out;
}

int treePicture(const Json& growDatas, double grow) {
    int picture = 0;
    if (!growDatas.is_array()) return 0;
    for (size_t k = 0; k < growDatas.size(); ++k)
        if (growDatas[k].is_number() && grow >= growDatas[k].get<double>()) picture = int(k + 1);
    return picture;
}

float growPercent(double grow, double bigTree) {
    if (!(bigTree > 0)) return 100.f;
    const double p = grow / bigTree * 100.0;
    return float(p < 0 ? 0 : p > 100 ? 100 : p);
}

int64_t secondsUntil(double from, double span, int64_t now) {
    // Server numbers: any size and NaN give a count within int64_t.
    const double left = from + span - double(now);
    // Part seconds round up, so 0 appears only once the moment has come. NaN fails the comparison
    // and also gives 0.
    return left > 0 ? platform::checkedInt<int64_t>(std::ceil(left)) : 0;
}

namespace {
std::string two(int64_t v) {
    char b[24];
    std::snprintf(b, sizeof b, "%02lld", (long long)v);
    return b;
}
}  // namespace

std::string hmsText(int64_t s) {
    if (s < 0) s = 0;
    // 90061 seconds give 25时01分01秒.
    return two(s / 3600) + "时" + two(s / 60 % 60) + "分" + two(s % 60) + "秒";
}

WaterPrice waterPrice(double doneToday, const Json& prices) {
    WaterPrice p;
    const size_t limit = prices.is_array() ? prices.size() : 0;
    if (!(doneToday < double(limit))) return p;
    p.left = true;
    const double next = doneToday + 1;
    // The price belongs to the next watering: with three prices and two done, the third is used.
    // With three done, none is left.
    if (next >= 1 && next <= double(limit) && prices[size_t(next) - 1].is_number()) p.price = prices[size_t(next) - 1].get<double>();
    return p;
}

DayRow dayRow(double days, double claimedRows, double need, int index) {
    // Tested before the claimed rows, so a row whose days are not reached is NotDue whatever was
    // claimed.
    if (days < need) return DayRow::NotDue;
    return index <= claimedRows ? DayRow::Claimed : DayRow::Claimable;
}

Draw drawState(const Json& d) {
    // Too few kills outranks a draw already marked as done.
    if (activity::num(d, "jisha") < activity::num(d, "needJisha")) return Draw::TooFew;
    return activity::isSet(d, "haslq") ? Draw::Done : Draw::Open;
}

Json stone(const Json& items, int k) {
    // k is checked against 1 before the unsigned conversion, where k - 1 would otherwise wrap
    // round.
    if (!items.is_array() || k < 1 || size_t(k) > items.size() || !items[size_t(k - 1)].is_object()) return nullptr;
    return items[size_t(k - 1)];
}

bool allStones(const Json& items) {
    for (int k = 1; k <= kStones; ++k) {
        const Json s = stone(items, k);
        if (s.is_null() || !(activity::num(s, "num") > 0)) return false;
    }
    return true;
}

// With `fresh` at 1000 and now at 15000, 1000 + 14400 - 15000 leaves 400 seconds.
int64_t refreshLeft(double fresh, int64_t now) { return fresh > 0 ? secondsUntil(fresh, double(kRefreshSpan), now) : 0; }

std::string clockText(int64_t s) {
    if (s < 0) s = 0;
    const int64_t d = s / 86400, h = s / 3600 % 24, m = s / 60 % 60, sec = s % 60;
    // 90061 seconds give 01:01:01:01, while 59 seconds give 00:59.
    if (d > 0) return two(d) + ":" + two(h) + ":" + two(m) + ":" + two(sec);
    if (h > 0) return two(h) + ":" + two(m) + ":" + two(sec);
    return two(m) + ":" + two(sec);
}

std::string refreshText(int64_t s) { return s > 0 ? clockText(s) + "后刷新" : "已刷新"; }

int64_t triesLeft(double used, double max) { return max > used ? int64_t(max - used) : 0; }

Json rebateFigure(const Json& d, int gender) {
    if (d.contains("gfl") && activity::num(d, "gfl") > 0 && gender == 201) return d["gfl"];
    return d.contains("fl") ? d["fl"] : Json(0);
}

std::string periodText(const Json& start, const Json& end) {
    auto date = [](const Json& t) {
        return activity::str(t, "year") + "年" + activity::str(t, "month") + "月" + activity::str(t, "day") + "日";
    };
    return date(start) + "-" + date(end);
}

bool doorClosed(const Json& flag) {
    if (flag.is_number()) return flag.get<double>() == 1;
    if (flag.is_string()) {
        const std::string& s = flag.get_ref<const std::string&>();
        char* endp = nullptr;
        const double v = std::strtod(s.c_str(), &endp);
        // The whole text must be a number: "1" and "1.0" close the door, "1x" and an empty text do
        // not.
        return endp != s.c_str() && *endp == '\0' && v == 1;
    }
    return false;
}

int claimTier(const Json& flag) {
    const double f = flag.is_number() ? flag.get<double>() : 0;
    // Only whole numbers pass, so 2.5 gives 0, and so does numeric text, unlike in doorClosed.
    return f >= 1 && f <= 6 && f == std::floor(f) ? int(f) : 0;
}

std::string floorText(const Json& ceng) { return "第" + activity::str(ceng) + "层"; }

std::string leaderText(const Json& mon, const Json& alive) {
    // A count that is missing or not a number reads as destroyed.
    return activity::str(mon) + (alive.is_number() && alive.get<double>() > 0 ? "(未消灭)" : "(已消灭)");
}

std::string boardFloorText(const Json& floor) { return activity::str(floor) + "/7层"; }

bool leaderAlive(const Json& num) { return num.is_number() && num.get<double>() > 0; }

}  // namespace event
