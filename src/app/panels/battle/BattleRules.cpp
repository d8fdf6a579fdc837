/*
 * Turns server JSON into ready texts, picture names and button states, so that a panel has only to
 * place the result. The small readers come first: they answer a missing or wrongly typed field
 * with none, a default or an empty string instead of an exception, and the later rules build on
 * that. Where several conditions could apply, they are tested in a fixed order and the first match
 * decides what is shown. Nothing is stored between calls.
 */
#include "app/panels/battle/BattleRules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/core/Const.h"
#include "app/panels/main/MainTopRules.h"
#include "app/util/Timer.h"
#include "platform/Checked.h"

using platform::Json;

namespace battle {

bool flagSet(const Json& d, const char* key) {
    if (!d.is_object() || !d.contains(key)) return false;
    const Json& v = d[key];
    return !v.is_null() && !(v.is_boolean() && !v.get<bool>());
}

std::optional<double> number(const Json& d, const char* key) {
    if (!d.is_object() || !d.contains(key) || !d[key].is_number()) return std::nullopt;
    return d[key].get<double>();
}

long long whole(const Json& d, const char* key, long long otherwise) {
    const std::optional<double> n = number(d, key);
    // Infinity and NaN have no whole value, so they give `otherwise` too.
    return n && std::isfinite(*n) ? platform::checkedInt<long long>(*n) : otherwise;
}

std::string shown(const Json& v) {
    if (v.is_string()) return v.get<std::string>();
    // Integers skip the double path below, which would round or switch to an exponent beyond 15
    // digits.
    if (v.is_number_integer()) return std::to_string(v.get<long long>());
    if (v.is_number()) {
        const double d = v.get<double>();
        if (!std::isfinite(d)) return "";
        char buf[32];
        // Fifteen significant digits hide binary rounding noise, and `%g` drops trailing zeros:
        // 0.1 + 0.2 shows as "0.3" and 5.0 as "5".
        std::snprintf(buf, sizeof buf, "%.15g", d);
        return buf;
    }
    return "";
}

std::string shownField(const Json& d, const char* key) { return d.is_object() && d.contains(key) ? shown(d[key]) : ""; }

std::string stripDigits(const std::string& s) {
    std::string out;
    // Working byte by byte is fine for UTF-8 text: the bytes of a multi-byte character lie outside
    // '0' to '9' and are kept.
    for (char c : s)
        if (c < '0' || c > '9') out.push_back(c);
    return out;
}

std::vector<Json> bossRows(const Json& boss, int tab) {
    std::vector<Json> rows;
    if (!boss.is_array()) return rows;
    for (const Json& e : boss)
        if (e.is_object()) rows.push_back(e);
    if (tab == 2)
        std::stable_sort(rows.begin(), rows.end(), [](const Json& a, const Json& b) {
            const double fa = number(a, "fstate").value_or(0), fb = number(b, "fstate").value_or(0);
            if (fa != fb) return fa > fb;
            return number(a, "id").value_or(0) < number(b, "id").value_or(0);
        });
    return rows;
}

std::optional<std::string> badgePicture(const Json& entry, const Json& reply) {
    static const char* const states[] = {"hjstate", "zsstate", "zzstate"};
    static const char* const pictures[] = {"img_bosshj", "img_bosszs", "img_bosszz"};
    const long long vp = whole(entry, "needvp");
    if (vp < 1 || vp > 3) return std::nullopt;
    // Both tables share the index `needvp` - 1. With `needvp` 2 the flag is `zsstate`: set gives
    // "img_bosszs.png", unset "img_bosszs2.png".
    return std::string(pictures[vp - 1]) + (flagSet(reply, states[vp - 1]) ? ".png" : "2.png");
}

std::optional<std::string> alivePicture(const Json& entry) {
    if (!entry.is_object() || !entry.contains("fstate") || entry["fstate"].is_null()) return std::nullopt;
    return number(entry, "fstate").value_or(0) == 0 ? "img_bossws.png" : "img_bossys.png";
}

namespace {

// Present and at least `need`.
bool reaches(const Json& d, const char* key, double need) {
    const std::optional<double> have = number(d, key);
    return have && *have >= need;
}

}  // namespace

std::optional<Line> requirementLine(const Json& info, const Json& reply) {
    if (!number(info, "needlv") || !number(info, "needzs")) return std::nullopt;
    static const char* const texts[] = {"激活名扬黄金特权", "激活璀璨钻石特权", "激活荣誉至尊特权"};
    static const char* const states[] = {"hjstate", "zsstate", "zzstate"};
    const long long vp = whole(info, "needvp");
    if (vp >= 1 && vp <= 3) return Line{texts[vp - 1], flagSet(reply, states[vp - 1])};
    const double zs = *number(info, "needzs"), lv = *number(info, "needlv");
    // One condition is shown, the privilege before the rebirth count before the level. With
    // `needvp` 0, `needzs` 2, `needlv` 80 and `pzslv` 1 the line is a red "转生达到2转", and the level
    // is not mentioned.
    if (zs > 0) return Line{"转生达到" + shown(info["needzs"]) + "转", reaches(reply, "pzslv", zs)};
    if (lv > 0) return Line{shown(info["needlv"]) + "级", reaches(reply, "plevel", lv)};
    return std::nullopt;
}

Line countLine(const Json& have, const Json& need) {
    // Both sides must be JSON numbers to turn green; the text "5" against 3 still shows "5/3", but
    // red.
    const bool ok = have.is_number() && need.is_number() && have.get<double>() >= need.get<double>();
    return Line{shown(have) + "/" + shown(need), ok};
}

std::string refreshText(double secondsLeft) {
    if (secondsLeft <= 0) return "(已刷新)";
    return "(" + util::formatTimer(secondsLeft, 10) + " 后刷新)";
}

RealmBox realmBox(const Json& entry, const Json& reply) {
    RealmBox box;
    if (const std::optional<double> zs = number(entry, "needzs"); zs && *zs > 0)
        box.level = Line{"转生达到" + shown(entry["needzs"]) + "转", reaches(reply, "pzslv", *zs)};
    if (!entry.is_object() || !entry.contains("needjz") || entry["needjz"].is_null()) return box;
    box.hasKeys = true;
    box.need = "需要" + shownField(entry, "needitem") + ":";
    box.keys = countLine(entry.value("hasjz", Json()), entry["needjz"]);
    const double hasjr = number(entry, "hasjr").value_or(0);
    const std::optional<double> limit = number(entry, "limit");
    // A missing `limit` counts as no entries left.
    const bool entriesLeft = limit && hasjr < *limit;
    box.entries = Line{shownField(entry, "hasjr") + "/" + shownField(entry, "limit"), entriesLeft};
    // Used-up entries outrank the keys: 5 keys of 3 needed with 3 of 3 entries used gives
    // `NoEntries`, while 1 of 3 used gives `Go`.
    if (!entriesLeft) {
        box.keysColoured = false;
        box.go = RealmGo::NoEntries;
    } else {
        box.go = box.keys.green ? RealmGo::Go : RealmGo::NoKeys;
    }
    return box;
}

std::string dropRate(int floor) {
    if (floor < 1) return "1.1";
    // Counted in whole tenths to avoid floating-point rounding. Floor 7 gives 11 + 6 / 3 = 13,
    // shown as "1.3"; floor 28 gives 20, shown as "2.0".
    const int tenths = 11 + (floor - 1) / 3;
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

std::string floorTitle(int floor) {
    const std::string_view word = Const::nums(floor);
    return "第" + (word.empty() ? std::to_string(floor) : std::string(word)) + "层";
}

DungeonView dungeonView(const Json& fb, long long level, long long zsLevel) {
    const long long zslv = whole(fb, "zslv"), needlv = whole(fb, "needlv"), sdlv = whole(fb, "sdlv");
    if (zslv > 0 && zsLevel < zslv) return {false, false, "需求:转世" + shownField(fb, "zslv") + "转"};
    // The level counts just for dungeons without a rebirth requirement: with `zslv` 2 and `needlv`
    // 80, a player of rebirth 2 and level 50 passes both tests.
    if (zslv <= 0 && level < needlv) return {false, false, "需求:" + shownField(fb, "needlv") + "级"};
    // From here on the player may enter, so the button stays bright and the line tells what
    // sweeping still lacks.
    if (zsLevel < sdlv) return {false, true, shownField(fb, "sdlv") + "转开启扫荡"};
    if (whole(fb, "fcon") == 0) return {false, true, "通关后开启扫荡"};
    return {true, true, shownField(fb, "fbdouble") + "元宝"};
}

// With `fbmax` 3 and `fbnum` 5 the difference of -2 becomes 0; a missing field counts as 0.
long long entriesLeft(const Json& fb) { return std::max<long long>(0, platform::subClamped64(whole(fb, "fbmax"), whole(fb, "fbnum"))); }

std::string rewardCount(double n) {
    std::string unit;
    // The bounds themselves keep the smaller unit: 10000 stays "10000", 25000 becomes "2.5万",
    // 100000000 is "10000万" and 250000000 is "2.5亿".
    if (n > 10000) {
        n /= 10000;
        unit = "万";
        if (n > 10000) {
            n /= 10000;
            unit = "亿";
        }
    }
    return shown(Json(n)) + unit;
}

const char* teamTitle(int code) {
    switch (code) {
        case kCreate: return "创建队伍";
        case kLeave: return "退出队伍";
        case kEnter: return "进入副本";
        case kJoin: return "加入队伍";
        default: return "";
    }
}

TeamView teamView(bool inTeam, bool teamsNearby) {
    // The player's own team is tested first, so teams nearby change nothing for a member. The
    // first two values are `TeamCode` numbers, which `teamTitle` turns into button titles.
    if (inTeam) return {kLeave, kEnter, false, true, true};
    if (teamsNearby) return {kCreate, kJoin, false, true, false};
    return {kCreate, kEnter, true, false, false};
}

std::string headPicture(int job, int gender) { return maintop::portraitFile(job, gender); }

std::string difficultyPicture(int difficulty) {
    static const char* const pictures[] = {"img_nandu.png", "img_putong.png", "img_kunnan.png"};
    return difficulty >= 1 && difficulty <= 3 ? pictures[difficulty - 1] : "";
}

}  // namespace battle
