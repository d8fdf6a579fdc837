// The rules of the day calendars, gift packs, recharge tiers, spending gifts and bought packs.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "app/panels/activity/Panel_module_czlibao.h"
#include "app/panels/activity/Panel_module_day_login.h"
#include "app/panels/activity/Panel_module_daychongzhi.h"
#include "app/panels/activity/Panel_module_lihe.h"

namespace {

using namespace activity;
using platform::Json;

// Builds the list shape the ordering rules read: one object per entry holding just its claim
// state, so an entry's place in the list, counted from 1, is its day or tier number.
Json cons(const std::vector<int>& v) {
    Json out = Json::array();
    for (int c : v) out.push_back({{"con", c}});
    return out;
}

// The order is a list of 1-based day numbers, not indexes. In the first case days 1 and 2 hold 2
// and day 3 holds 1, so the list starts at 3, runs to 7 and wraps round to 1 and 2.
TEST(DayCalendarRules, RowsStartAtTheFirstUnclaimedDayAndWrap) {
    EXPECT_EQ(calendarOrder(cons({2, 2, 1, 0, 0, 0, 0})), (std::vector<int>{3, 4, 5, 6, 7, 1, 2}));
    EXPECT_EQ(calendarOrder(cons({2, 0, 2})), (std::vector<int>{2, 3, 1}));
    // A con of 3 counts as claimed just like 2. With no unclaimed day left there is nothing to
    // rotate to, and the list stays in day order.
    EXPECT_EQ(calendarOrder(cons({2, 2, 3})), (std::vector<int>{1, 2, 3})) << "all claimed: day order";
    EXPECT_TRUE(calendarOrder(Json::array()).empty());
    // A null value gives the same empty order as an empty list, so a reply without days needs no
    // special case before the call.
    EXPECT_TRUE(calendarOrder(Json()).empty());
    // Tiers: the first with con 0 leads.
    Json tiers = cons({1, 1, 0, 0});
    // Here con 1 is passed over, unlike in the day calendars where 1 is the day to start with.
    // Tiers 1 and 2 hold 1, so tier 3 leads and the first two move to the end.
    EXPECT_EQ(rechargeTierOrder(tiers), (std::vector<int>{3, 4, 1, 2}));
    EXPECT_EQ(rechargeTierOrder(cons({1, 1})), (std::vector<int>{1, 2}));
}

TEST(DayCalendarRules, RowStatesPerCalendar) {
    // The first five columns are the inputs of dayRow and the rest the expected row. Where
    // keepLayout is true the expected title is empty, which means that the row supplies no text of
    // its own.
    struct Case {
        Calendar kind;
        int day, today, con;
        bool canbl;
        std::string title;
        Look look;
        bool glow, price, keepLayout, tappable;
        DayTap tap;
    };
    const auto L = Calendar::Login, R = Calendar::Recharge, O = Calendar::Online;
    // Today is day 3 in each case, so lower days are past and higher ones are still to come. A
    // past day with con 0 can be made up in the login calendar only with canbl, in the online
    // calendar without it, and in the recharge calendar not at all. A later day stays dimmed even
    // with con 1.
    const std::vector<Case> cases{
        {L, 1, 3, 2, true, "已领取", Look::Disabled, false, false, false, false, DayTap::Claim},
        {L, 1, 3, 1, false, "领 取", Look::Bright, true, false, false, true, DayTap::Claim},
        {L, 1, 3, 0, true, "可补领", Look::Bright, true, true, false, true, DayTap::Claim},
        {L, 1, 3, 0, false, "领 取", Look::Disabled, false, false, false, false, DayTap::Claim},
        {L, 3, 3, 1, false, "领 取", Look::Bright, true, false, false, true, DayTap::Claim},
        {L, 3, 3, 0, false, "前往充值", Look::Bright, false, false, false, true, DayTap::ClaimThenRecharge},
        {L, 4, 3, 1, true, "", Look::Dimmed, false, false, true, true, DayTap::Claim},
        {R, 1, 3, 0, true, "", Look::Dimmed, false, false, true, true, DayTap::Claim},
        {R, 3, 3, 0, false, "领 取", Look::Dimmed, false, false, false, true, DayTap::Claim},
        {R, 2, 3, 3, false, "已领取", Look::Disabled, false, false, false, false, DayTap::Claim},
        {O, 1, 3, 0, false, "可补领", Look::Bright, true, true, false, true, DayTap::Claim},
        {O, 3, 3, 0, true, "领 取", Look::Dimmed, false, false, false, true, DayTap::Claim},
        {O, 5, 3, 0, true, "", Look::Dimmed, false, false, true, true, DayTap::Claim},
    };
    for (const Case& c : cases) {
        // The calendar is printed as its number. Without this trace a failure inside the loop
        // would not tell which case it came from.
        SCOPED_TRACE(std::to_string(int(c.kind)) + ": day " + std::to_string(c.day) + " con " + std::to_string(c.con));
        const DayRow r = dayRow(c.kind, c.day, c.today, c.con, c.canbl);
        EXPECT_EQ(r.title, c.title);
        EXPECT_EQ(r.look, c.look);
        EXPECT_EQ(r.glow, c.glow);
        EXPECT_EQ(r.price, c.price);
        EXPECT_EQ(r.keepLayout, c.keepLayout);
        EXPECT_EQ(r.tappable, c.tappable);
        EXPECT_EQ(r.tap, c.tap);
    }
}

TEST(DayCalendarRules, FlyGuessesTestRoomAndTheFixedMakeUpPrice) {
    // The free column is the number of free bag cells and vcoin the balance. Both are checked by
    // the client alone, to guess whether the claim will succeed before an answer arrives.
    struct Case {
        Calendar kind;
        int day, today, con, free;
        long long vcoin;
        DayGuess guess;
    };
    const auto L = Calendar::Login, R = Calendar::Recharge, O = Calendar::Online;
    // The pairs sit on both sides of each limit: 3 free cells fly and 2 do not, and a make-up also
    // needs 300, so 299 gives None. Plenty of money does not replace a missing cell, and a later
    // day never flies in these cases, whatever the bag and balance.
    const std::vector<Case> cases{
        {L, 1, 3, 1, 3, 0, DayGuess::Fly},       {L, 1, 3, 1, 2, 0, DayGuess::None},
        {L, 1, 3, 0, 3, 300, DayGuess::Fly},     {L, 1, 3, 0, 3, 299, DayGuess::None},
        {L, 1, 3, 0, 2, 5000, DayGuess::None},   {L, 3, 3, 1, 3, 0, DayGuess::Fly},
        {L, 3, 3, 0, 0, 0, DayGuess::Recharge},  {L, 4, 3, 1, 9, 9999, DayGuess::None},
        {O, 1, 3, 0, 3, 300, DayGuess::Fly},     {O, 3, 3, 0, 9, 0, DayGuess::None},
        {R, 2, 3, 1, 3, 0, DayGuess::Fly},       {R, 3, 3, 1, 3, 0, DayGuess::Fly},
        {R, 1, 3, 0, 9, 9999, DayGuess::None},   {R, 3, 3, 0, 9, 0, DayGuess::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.kind)) + ": day " + std::to_string(c.day) + " con " + std::to_string(c.con) +
                     " free " + std::to_string(c.free) + " vcoin " + std::to_string(c.vcoin));
        EXPECT_EQ(dayGuess(c.kind, c.day, c.today, c.con, c.free, c.vcoin), c.guess);
    }
}

TEST(DayCalendarRules, AmountsAndTheTotalReward) {
    // The units differ by calendar: days are shown as they come, recharge arrives in hundredths
    // and online time in seconds. Both divisions drop the rest, so 9999 gives 99 and 3725 / 60
    // gives 62.
    EXPECT_EQ(calendarAmount(Calendar::Login, {{"allcon", 3}}), "3 天");
    EXPECT_EQ(calendarAmount(Calendar::Recharge, {{"cz", 9999}}), "99 元");
    EXPECT_EQ(calendarAmount(Calendar::Online, {{"onlineToday", 3725}}), "62 分钟");
    // The count has to equal the number of days. More than that, as in 8 of 7, is refused just
    // like too few.
    EXPECT_TRUE(totalClaimable(7, 7));
    EXPECT_FALSE(totalClaimable(6, 7));
    EXPECT_FALSE(totalClaimable(8, 7));
}

// A fixed time zone for the duration of a test.
class ZoneTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tz = std::getenv("TZ");
        // Kept apart from the text because an unset variable and one set to empty text are
        // different states, and saved_ is empty in both.
        had_ = tz != nullptr;
        // The text is copied since a later setenv may invalidate the pointer that getenv returned.
        saved_ = tz ? tz : "";
    }
    void use(const char* zone) {
        setenv("TZ", zone, 1);
        // Makes the C library read the changed variable again, so that local time conversions
        // follow the new zone.
        tzset();
    }
    void TearDown() override {
        if (had_)
            setenv("TZ", saved_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    // Gives the Unix time of a UTC date at midnight, moved on by whole hours. The tests use the
    // hours to reach local midnight in a zone behind UTC.
    static int64_t utc(int y, unsigned m, unsigned d, int hours = 0) {
        using namespace std::chrono;
        return sys_seconds{sys_days{year(y) / month(m) / day(d)}}.time_since_epoch().count() + hours * 3600;
    }
    static std::vector<std::string> texts(int64_t start, int rows) {
        std::vector<std::string> out;
        for (MonthDay d : rowDates(start, rows)) out.push_back(monthDayText(d));
        return out;
    }

private:
    std::string saved_;
    bool had_ = false;
};

// A start is an instant and its date is read in the local zone. In the last case 03:00 UTC on 1
// October is 23:00 on 30 September at four hours behind UTC, so the rows start in September.
TEST_F(ZoneTest, SpendingGiftDatesCrossAMonthEndAndDaylightSavingChanges) {
    use("UTC0");
    EXPECT_EQ(texts(utc(2026, 9, 30), 4), (std::vector<std::string>{"9月30日", "10月1日", "10月2日", "10月3日"}));
    EXPECT_EQ(texts(utc(2026, 12, 31), 2), (std::vector<std::string>{"12月31日", "1月1日"}));
    EXPECT_TRUE(rowDates(utc(2026, 9, 30), 0).empty());

    // Local midnight of 1 November, the day the clocks go back an hour: that day has 25 hours,
    // so adding 24 hours would land on 23:00 of the same day.
    use("EST5EDT,M3.2.0,M11.1.0");
    // Summer time is still in force at this moment and the zone is four hours behind UTC, so 04:00
    // UTC is local midnight. In March, before the change, the distance is five hours.
    const int64_t nov1 = utc(2026, 11, 1, 4);
    EXPECT_EQ(texts(nov1, 3), (std::vector<std::string>{"11月1日", "11月2日", "11月3日"}));
    // 8 March has 23 hours; a start at local midnight before it stays on whole days too.
    const int64_t mar7 = utc(2026, 3, 7, 5);
    EXPECT_EQ(texts(mar7, 3), (std::vector<std::string>{"3月7日", "3月8日", "3月9日"}));
    // A start late in the local day keeps its local date.
    EXPECT_EQ(texts(utc(2026, 10, 1, 3), 2), (std::vector<std::string>{"9月30日", "10月1日"}));
}

TEST(SpendingGiftRules, ClaimFlagsAreKeyedByDayText) {
    // The three values cover a claim, an explicit 0 and a 1 sent as text. Day 1 has no key at all
    // and counts as unclaimed.
    const Json lq{{"2", 1}, {"3", 0}, {"4", "1"}};
    EXPECT_FALSE(claimedOn(lq, 1));
    EXPECT_TRUE(claimedOn(lq, 2));
    EXPECT_FALSE(claimedOn(lq, 3));
    EXPECT_FALSE(claimedOn(lq, 4)) << "only the value 1 marks a claim";
    EXPECT_FALSE(claimedOn(Json::array({1, 1, 1}), 2)) << "a list is no table of day texts";
    EXPECT_FALSE(claimedOn(Json(), 2));

    struct Case {
        bool claimed;
        int day;
        bool reached;
        std::string title;
        bool bright, glow;
    };
    // Today is 3 in the call below. A claim outranks everything else, then a past day is missed
    // even if its goal was reached. A later day is bright like today but does not glow.
    for (const Case& c : std::vector<Case>{{true, 3, true, "已领取", false, false},
                                           {false, 2, true, "已错过", false, false},
                                           {false, 3, true, "领  取", true, true},
                                           {false, 3, false, "领  取", true, false},
                                           {false, 4, true, "领  取", true, false}}) {
        const GiftDay g = giftDay(c.claimed, c.day, 3, c.reached);
        EXPECT_EQ(g.title, c.title) << c.day;
        EXPECT_EQ(g.bright, c.bright) << c.day;
        EXPECT_EQ(g.glow, c.glow) << c.day;
    }
}

TEST(GiftRules, SumsProgressAndCounts) {
    EXPECT_EQ(wholeYuan(9999), 99);
    EXPECT_EQ(wholeYuan(10000), 100);
    EXPECT_EQ(wholeYuan(0), 0);
    // The sum is one day, one hour, one minute and one second. The day part appears only from
    // 86400 seconds on, so 86399 starts with the hours.
    EXPECT_EQ(timedGiftCount(86400 + 3600 + 61), "01天01时01分01秒");
    EXPECT_EQ(timedGiftCount(59), "00时00分59秒");
    EXPECT_EQ(timedGiftCount(86399), "23时59分59秒");

    EXPECT_EQ(packState(600, 600, false), PackState::Claim) << "the goal itself counts as reached";
    EXPECT_EQ(packState(600, 600, true), PackState::Claimed);
    EXPECT_EQ(packState(599, 600, false), PackState::Short);
    // The sum is checked before the claimed flag: below the goal the pack is Short even when the
    // flag is set.
    EXPECT_EQ(packState(599, 600, true), PackState::Short);

    // The openings already made are taken off the spending: 250 - 2 * 100 leaves 50. With three
    // openings the result would be -50 and is held at 0.
    EXPECT_EQ(chestProgress(250, 2, 100), 50);
    EXPECT_EQ(chestProgress(250, 3, 100), 0) << "never below 0";
    EXPECT_EQ(restOpenings(7, 3), 4);
    EXPECT_EQ(restOpenings(7, 7), 0);
    // More openings than the limit leave 0 and not a negative rest.
    EXPECT_EQ(restOpenings(7, 9), 0);
    EXPECT_EQ(kMysteryDates.front(), "9月30日");
    EXPECT_EQ(kMysteryDates.back(), "10月7日");
}

}  // namespace
