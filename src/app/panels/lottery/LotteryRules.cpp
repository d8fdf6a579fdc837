/*
 * Turns server JSON and arrow angles into the values, texts and orders that the lottery screens
 * show. The functions keep no changing state: the tables are built once and then only read. For a
 * draw, costsOf and moneyOf read the reply and drawSent weighs their results. Log entries pass
 * through logEntries or ownLogEntries into a row builder that splits them at '#', and a spin goes
 * from an arrow angle through sectorsTo into a list of turns.
 */
#include "app/panels/lottery/LotteryRules.h"

#include <algorithm>
#include <cmath>

#include "app/panels/activity/ActivityKit.h"
#include "app/ui/UIRichText.h"
#include "app/util/Timer.h"
#include "app/util/Json.h"
#include "app/util/Text.h"

using platform::Json;

namespace lottery {

const std::vector<ShowRow>& showItems() {
    // Built on the first call and kept, so the returned reference stays valid. The six plain rows
    // leave gender and job at 0; three sets of nine pieces follow, 6 + 3 * 9 = 33.
    static const std::vector<ShowRow> rows = [] {
        std::vector<ShowRow> r{{"经验券(大)"},        {"经验葫芦(终级)"},   {"四倍宝典(2小时)"},
                               {"转生经验丹(大)"},    {"BOSS召唤令(大)"},   {"护体神丹(高级)"}};
        struct Piece {
            const char* tail;
            int job, gender;
        };
        static const Piece pieces[] = {{"战甲(男)", 100, 200}, {"战甲(女)", 100, 201}, {"法袍(男)", 101, 200},
                                       {"法袍(女)", 101, 201}, {"道衣(男)", 102, 200}, {"道衣(女)", 102, 201},
                                       {"战刃", 100, 0},       {"法杖", 101, 0},       {"道剑", 102, 0}};
        // Piece holds job before gender while ShowRow takes gender before job, so the two change
        // places here.
        for (const char* block : {"鬼煞", "龙鳞", "天启"})
            for (const Piece& p : pieces) r.push_back({std::string(block) + p.tail, p.gender, p.job});
        return r;
    }();
    return rows;
}

std::vector<std::string> defaultShowRows(int job, int gender) {
    std::vector<std::string> out;
    for (const ShowRow& r : showItems()) {
        // A row with a gender needs both gender and job to match; one without needs only the job,
        // or nothing when the job is 0. Job 100 with gender 200 gets six plain rows, three armours
        // and three blades.
        const bool shown = r.gender ? (r.gender == gender && r.job == job) : (!r.job || r.job == job);
        if (shown) out.push_back(r.name);
    }
    return out;
}

std::optional<std::vector<Cost>> costsOf(const Json& needs) {
    // Entries past the third are ignored, but one bad entry among the first three drops the whole
    // list, so callers get exactly three costs or none.
    if (!needs.is_array() || needs.size() < 3) return std::nullopt;
    std::vector<Cost> out;
    for (size_t i = 0; i < 3; ++i) {
        if (!needs[i].is_object()) return std::nullopt;
        out.push_back({activity::num(needs[i], "vcoin"), activity::num(needs[i], "yaoshi")});
    }
    return out;
}

std::optional<Money> moneyOf(const Json& r) {
    if (!r.is_object()) return std::nullopt;
    using activity::num;
    return Money{num(r, "vcoin"),         num(r, "yaoshi"), num(r, "jifen"),
                 num(r, "freeCountDown"), num(r, "freeNum"), num(r, "freeMax")};
}

namespace {
std::string shown(double v) { return activity::str(Json(v)); }
}  // namespace

std::string costText(const Cost& c) { return "需" + shown(c.vcoin) + "元宝\n或" + shown(c.yaoshi) + "把宝藏钥匙"; }

std::string drawTitle(const Cost& c) { return "寻宝" + shown(c.yaoshi) + "次"; }

bool drawSent(int kind, const std::vector<Cost>& costs, const Money& m) {
    if (kind == 1 && m.freeAvailable()) return true;
    // With unknown costs or a kind outside 1 to 3 nothing can be checked here, so the request is
    // let through.
    if (costs.size() < 3 || kind < 1 || kind > 3) return true;
    const Cost& c = costs[size_t(kind - 1)];
    if (m.yaoshi >= c.yaoshi) return true;
    // With single and ten-draw prices of 200 and 2000 yuanbao and 4 of 10 keys held, the keys
    // count for 800, so 1200 yuanbao are enough.
    return m.vcoin >= c.vcoin - m.yaoshi * costs[0].vcoin;
}

std::string countdownText(double seconds) { return util::formatTimer(seconds, 8) + "后免费"; }

std::vector<std::string> splitHash(const std::string& entry) { return util::split(entry, "#").value_or(std::vector<std::string>{}); }

namespace {

// The item link, a blank and the icon; names are escaped before they become markup.
std::string itemPart(const std::string& item, int icon) {
    const std::string e = UIRichText::escape(item);
    const std::string size = std::to_string(icon);
    return "<a href='tips_" + e + "'>" + e + " </a><img w='" + size + "' h='" + size + "' lua='item_" + e + "'/>";
}

// A null count leaves out the amount. Name and count are escaped here and the item in itemPart,
// because the whole row is markup.
std::string huntRow(const std::string& name, const std::string& item, const std::string* count) {
    std::string row = "[<font color='#F2DCB3'>" + UIRichText::escape(name) + "</font>] 通过寻宝获得：<br/>" + itemPart(item, 25);
    if (count) row += " <font color='#00FF00'> x" + UIRichText::escape(*count) + "</font>";
    return row;
}

}  // namespace

std::string ownLogRow(const std::string& entry, const std::string& roleName) {
    const auto p = splitHash(entry);
    if (p.size() == 1) return huntRow(roleName, p[0], nullptr);
    if (p.size() == 2) return huntRow(roleName, p[0], &p[1]);
    return {};
}

std::string serverLogRow(const std::string& entry) {
    const auto p = splitHash(entry);
    if (p.size() == 3) return huntRow(p[1], p[2], nullptr);
    if (p.size() == 4) return huntRow(p[1], p[2], &p[3]);
    return {};
}

std::string wheelLogRow(const std::string& line, std::string_view wording) {
    const auto p = splitHash(line);
    // Missing parts become empty text, so a short line still yields a row, unlike in the two
    // builders above.
    const std::string name = p.size() > 1 ? p[1] : std::string();
    const std::string item = p.size() > 2 ? p[2] : std::string();
    const std::string count = p.size() > 3 && !p[3].empty() ? p[3] : std::string("1");
    return "[<font color='#6DE1EE'>" + UIRichText::escape(name) + "</font>" + std::string(wording) + "<br/>" +
           itemPart(item, 27) + " <font color='#00FF00'> x" + UIRichText::escape(count) + "</font>";
}

std::vector<std::string> logEntries(const Json& logs) {
    std::vector<std::string> out;
    if (!logs.is_array()) return out;
    // A non-text entry keeps its place as an empty string, so the result is as long as the list.
    for (const Json& e : logs) out.push_back(e.is_string() ? e.get<std::string>() : std::string());
    return out;
}

std::vector<std::string> ownLogEntries(const Json& logs) {
    if (logs.is_array()) return logEntries(logs);
    if (!logs.is_string() || logs.get<std::string>().empty()) return {};
    const auto decoded = util::decode(logs.get<std::string>());
    return decoded ? logEntries(*decoded) : std::vector<std::string>{};
}

double chestBarValue(double d) {
    if (d <= 0) return 0;
    // Each segment starts at the value where the one before it ended: 35, 140, 260, 380. 20 draws
    // give 35 + 105 * 10 / 20 = 87.5, and the last slope reaches the 550 cap at 625 draws.
    if (d <= 10) return 35 * d / 10;
    if (d <= 30) return 35 + 105 * (d - 10) / 20;
    if (d <= 100) return 140 + 120 * (d - 30) / 70;
    if (d <= 200) return 260 + 120 * (d - 100) / 100;
    return std::min(kChestBarFull, 380 + 120 * (d - 200) / 300);
}

std::vector<int> chestOrder(const Json& lingqu, int chests) {
    auto claimed = [&lingqu](int i) {
        // Chest i reads entry i - 1; a missing list or entry counts as unclaimed.
        if (!lingqu.is_array() || size_t(i - 1) >= lingqu.size()) return false;
        return flagSet(lingqu[size_t(i - 1)]);
    };
    return activity::partitioned(chests, [&](int i) { return !claimed(i); });
}

std::string chestTips(const Json& awards) {
    std::string t = "每日寻宝宝箱，次日将清零<br/>";
    if (awards.is_array())
        for (const Json& a : awards)
            if (a.is_array() && a.size() >= 2)
                t += UIRichText::escape(activity::str(a[0])) + " x " + activity::str(a[1]) + "<br/>";
    return t;
}

bool flagSet(const Json& v) {
    if (v.is_boolean()) return v.get<bool>();
    if (v.is_number()) return v.get<double>() != 0;
    if (v.is_string()) {
        const std::string s = v.get<std::string>();
        char* end = nullptr;
        const double d = std::strtod(s.c_str(), &end);
        // The whole text must parse as a number, so "1" is set while "1x" and "0" are not.
        return !s.empty() && end && *end == '\0' && d != 0;
    }
    return false;
}

double snapped(double angle) {
    double a = std::fmod(angle, 360.0);
    // fmod keeps the sign, so -30 becomes 330 here and snaps to 315 instead of -45.
    if (a < 0) a += 360;
    return std::floor(a / 45) * 45;
}

int sectorsTo(double angle, int rInd) {
    const int s = int(snapped(angle) / 45);
    // Cell 1 lies at angle 0, hence the + 7, which is - 1 modulo 8. From 100 degrees s is 2, and
    // cell 5 is (5 - 2 + 7) % 8 = 2 sectors away.
    return ((rInd - s + 7) % 8 + 8) % 8;
}

std::vector<Turn> spinChain(double angle, int rInd) {
    std::vector<Turn> chain{shortTurn(angle, rInd)};
    // These laps add up to 2160 degrees, six full circles in 4.4 seconds, so the first turn alone
    // decides where the arrow stops. Edits must keep the sum a multiple of 360.
    static const Turn laps[] = {{180, 0.2}, {180, 0.1}, {360, 0.2}, {360, 0.3}, {360, 0.4}, {180, 0.3}, {180, 0.4},
                                {90, 0.3},  {90, 0.4},  {45, 0.3},  {45, 0.4},  {45, 0.5},  {45, 0.6}};
    chain.insert(chain.end(), std::begin(laps), std::end(laps));
    return chain;
}

Turn shortTurn(double angle, int rInd) {
    const int d = sectorsTo(angle, rInd);
    return {d * 45.0, d * 0.05};
}

}  // namespace lottery
