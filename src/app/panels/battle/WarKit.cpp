/*
 * Turns server records into the texts, looks and sizes that the war, escort and temple screens
 * display, and holds the few widget steps they share. Most functions are pure: they read loosely
 * typed JSON, and use an empty optional or a default where a field is missing. Texts that carry a
 * colour travel as battle::Line from costLine or doneLine to setColoured. Look sprites must first
 * be made by addSprites, after which lookSprite finds them by name and showMiniLook or
 * showWingLook makes them visible.
 */
#include "app/panels/battle/WarKit.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "app/core/CString.h"
#include "app/core/GlobalDef.h"
#include "app/panels/battle/BattleKit.h"
#include "app/ui/Com_item.h"
#include "app/ui/MyUtil.h"
#include "engine/display/Sprite.h"
#include "engine/ui/Text.h"
#include "platform/Checked.h"

using platform::Json;

namespace war {

std::optional<double> numeric(const Json& v) {
    if (v.is_number()) {
        const double d = v.get<double>();
        return std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
    }
    if (!v.is_string()) return std::nullopt;
    const std::string& s = v.get_ref<const std::string&>();
    if (s.empty()) return std::nullopt;
    double d = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), d);
    // from_chars stops at the first character it cannot use, so the end test rejects "3x". It also
    // skips no leading blank, so " 3" is refused. The finite test keeps out "inf" and "nan", which
    // it would accept.
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(d)) return std::nullopt;
    return d;
}

std::optional<double> numericField(const Json& d, const char* key) {
    if (!d.is_object() || !d.contains(key)) return std::nullopt;
    return numeric(d[key]);
}

const Json& entry(const Json& list, size_t k) {
    // The shared null lets the function return a reference for a bad index too. A found entry
    // refers into `list`, so the list must outlive the result.
    static const Json none;
    return list.is_array() && k >= 1 && k <= list.size() ? list[k - 1] : none;
}

CartLooks cartLooks(const Json& grade, int i) {
    CartLooks out;
    const std::optional<double> wing = battle::number(grade, "wing"), huti = battle::number(grade, "huti");
    // For i = 2, a wing of 3 gives 1003, and a missing one gives 1006.
    out.wing = wing ? platform::addClamped(1000, platform::checkedInt<int>(*wing)) : 1004 + i;
    out.huti = huti ? platform::checkedInt<int>(*huti) : 4 + i;
    return out;
}

void writeCartLooks(int i, const CartLooks& looks) {
    // The grade becomes part of the key, so a grade outside 1 to 4 must not create settings of its
    // own.
    if (i < 1 || i > kMaxLevel) return;
    const std::string n = std::to_string(i);
    G().set("G_DART_TYPE_PLAYER_WING" + n, double(looks.wing));
    G().set("G_DART_TYPE_PLAYER_HUTI" + n, double(looks.huti));
}

std::optional<std::string_view> redrawRefusal(int status, std::optional<double> done, std::optional<double> total,
                                              int level) {
    if (status == 1) return CString::str_yabiao_hsing;
    // Both counts must be known for this refusal; if one is missing, the test is passed over and
    // the grade decides.
    if (done && total && *done >= *total) return CString::str_yabiao_countfull;
    if (level == kMaxLevel) return CString::str_yabiao_levelfull;
    return std::nullopt;
}

battle::Line costLine(const Json& own, const Json& need) {
    // A value that is no number counts as 0 in the comparison, while the text still shows the
    // fields as they came. Own 5 of need 3 gives a green "(5/3)".
    const double o = numeric(own).value_or(0), n = numeric(need).value_or(0);
    return {"(" + battle::shown(own) + "/" + battle::shown(need) + ")", o >= n};
}

battle::Line doneLine(double done, double total) {
    // Green ends when the total is reached: 2 of 3 is green, 3 of 3 is red.
    return {battle::shown(Json(done)) + "/" + battle::shown(Json(total)), done < total};
}

int gradeOf(const Json& v) {
    const std::optional<double> n = numeric(v);
    return n ? platform::checkedInt<int>(*n) : 1;
}

std::string awardNum(const Json& grade, size_t k) {
    // Both branches yield a reference that stays valid: one into the grade, the other to the
    // static null of entry(), not to the temporary passed in.
    const Json& award = grade.is_object() && grade.contains("awards") ? entry(grade["awards"], k) : entry(Json(), 0);
    return battle::shownField(award, "num");
}

std::string sideText(long long isWin, long long teamid) {
    // Above 0, isWin is compared with the team id: isWin 2 makes team 2 the winner and team 1 the
    // loser.
    if (isWin <= 0) return "战场尚未开启/结束";
    return teamid == isWin ? "胜方" : "败方";
}

std::string rankText(long long pm) { return pm <= 0 ? "未入榜" : "第" + std::to_string(pm) + "名"; }

std::string boardRank(const Json& mypm) {
    const std::optional<double> n = numeric(mypm);
    return n ? "(第" + battle::shown(Json(*n)) + "名)" : "(未入榜)";
}

std::vector<Json> boardEntries(const Json& list) {
    std::vector<Json> out;
    if (!list.is_array()) return out;
    for (const Json& e : list)
        if (e.is_object() && battle::number(e, "jf").value_or(0) > 0) out.push_back(e);
    return out;
}

std::optional<int> personLook(const Json& record, const char* key, int fallback) {
    // An id of 0 or less is treated like a missing one, and then king_name decides between the
    // fallback and no look.
    if (const std::optional<double> id = battle::number(record, key); id && *id > 0) return platform::checkedInt<int>(*id);
    return battle::shownField(record, "king_name").empty() ? std::nullopt : std::optional<int>(fallback);
}

RoyalBoxes royalBoxes(long long kingFlag, long long memberFlag) {
    // The king's box wins whatever memberFlag says. The member's box needs kingFlag to be exactly
    // 0, so other values show neither.
    if (kingFlag == 1) return {true, false};
    if (kingFlag == 0 && memberFlag == 1) return {false, true};
    return {};
}

std::optional<BarRun> worshipBar(const Json& data) {
    const std::optional<double> max = battle::number(data, "max");
    if (!max || *max <= 0) return std::nullopt;
    const double min = battle::number(data, "min").value_or(0);
    // Returning here also keeps the duration below from becoming negative.
    if (min >= *max) return BarRun{1, 0};
    // The bar advances one unit a second: min 15 of max 60 starts at 0.25 and takes 45 seconds. A
    // negative min starts at 0 and takes the full max.
    return BarRun{std::clamp(min / *max, 0.0, 1.0), *max - std::max(min, 0.0)};
}

std::optional<double> worshipCountDown(const Json& reply) {
    const std::optional<double> n = battle::number(reply, "cntDown");
    if (!n || *n <= 0) return std::nullopt;
    return *n + 1;
}

std::optional<std::string> entriesLeft(const Json& data) {
    const std::optional<double> used = battle::number(data, "rnum"), most = battle::number(data, "maxnum");
    if (!used || !most) return std::nullopt;
    // With rnum 2 and maxnum 5 the text is "3/5".
    return battle::shown(Json(*most - *used)) + "/" + battle::shown(Json(*most));
}

std::array<bool, 4> zodiacDoors(const std::vector<int>& types) {
    std::array<bool, 4> open{};
    if (types.size() < 12) return open;
    // Any remainder modulo 100 is at most 99, so the first piece always replaces this start value.
    int lowest = 100;
    for (int t : types) {
        // One empty place is enough to keep all four doors shut.
        if (t <= 0) return open;
        lowest = std::min(lowest, t % 100);
    }
    // If the lowest remainder is 2, doors 1 and 2 open and 3 and 4 stay shut.
    for (int m = 1; m <= 4; ++m) open[size_t(m - 1)] = m <= lowest;
    return open;
}

std::string bossName(const std::string& name, bool pushed) {
    std::string s = battle::stripDigits(name);
    if (!pushed) return s;
    static const std::string kHeaven = "天之";
    // The search starts over after each removal, so an occurrence formed by joining the two sides
    // is removed as well. Each pass shortens the text, so the loop ends.
    for (size_t at; (at = s.find(kHeaven)) != std::string::npos;) s.erase(at, kHeaven.size());
    return s;
}

BossState bossState(const Json& boss) {
    // The order of the tests is the priority: a boss with exist 1 is alive even when stime or
    // nocount is also set.
    if (battle::whole(boss, "exist") == 1) return BossState::Alive;
    if (battle::number(boss, "stime").value_or(0) > 0) return BossState::Waiting;
    if (battle::flagSet(boss, "nocount")) return BossState::Killed;
    return BossState::Unknown;
}

std::vector<Json> freshRows(const Json& boss) {
    std::vector<Json> out;
    if (!boss.is_array()) return out;
    // One pass for each state puts the alive bosses first and keeps the list's order within each
    // group. An entry has a single state, so it cannot appear twice; killed and unknown ones are
    // left out.
    for (BossState want : {BossState::Alive, BossState::Waiting})
        for (const Json& e : boss)
            if (e.is_object() && bossState(e) == want) out.push_back(e);
    return out;
}

std::optional<BoardFit> boardFit(int n, float fullBackground, float topHeight, float topY, float rowHeight) {
    if (n < 0 || n >= 8) return std::nullopt;
    BoardFit fit;
    // The part below the top grows by an eighth per row. With a full height of 500 and a top of
    // 100, 4 rows give 200 + 100 + 2 = 302.
    fit.background = (fullBackground - topHeight) * float(n) / 8.f + topHeight + 2.f;
    fit.list = rowHeight * float(n);
    // The list is placed downward from topY: with topY 450 and 4 rows of 40, y is 450 - 160 + 5 =
    // 295.
    fit.listY = topY - fit.list + 5.f;
    return fit;
}

void addSprites(engine::Node* holder, std::initializer_list<const char*> names) {
    if (!holder) return;
    const engine::Vec2 centre{holder->getContentSize().width / 2, holder->getContentSize().height / 2};
    int z = 0;
    for (const char* name : names) {
        auto s = engine::Sprite::create();
        s->setName(name);
        s->setPosition(centre);
        s->setVisible(false);
        // The rising z draws later names in front. Each call adds a new set, so call it once for a
        // holder.
        holder->addChild(s, z++);
    }
}

void showMiniLook(engine::Node* sprite, const char* folder, int id) {
    auto* s = dynamic_cast<engine::Sprite*>(sprite);
    if (!s) return;
    // A running action could go on changing the sprite after the new picture is set.
    s->stopAllActions();
    s->setTexture(std::string("miniavatar/") + folder + "/" + std::to_string(id) + ".png");
    s->setVisible(true);
}

void showAwardPlaces(engine::Node* box, const Json& awards) {
    if (!awards.is_array()) return;
    for (size_t k = 1; k <= awards.size(); ++k) {
        engine::Node* place = battle::child(box, "img_item" + std::to_string(k));
        // The first missing place ends the loop, so places must be numbered from 1 without gaps.
        // Awards beyond them are not shown.
        if (!place) break;
        const Json& award = awards[k - 1];
        Com_item* cell = MyUtil::showItem(place, award.is_object() ? award.value("id", Json()) : Json());
        if (cell && award.is_object() && award.contains("amount")) cell->setNum(award["amount"], true);
    }
}

engine::Node* lookSprite(engine::Node* holder, const char* name) {
    return holder ? holder->getChildByName(name) : nullptr;
}

void showWingLook(engine::Node* sprite, int stage, float scale) {
    if (!sprite) return;
    MyUtil::BinClothOptions o;
    o.scale = scale;
    // addSprites creates the sprites hidden, so the wing must be made visible here.
    sprite->setVisible(true);
    MyUtil::showWing(sprite, stage, o);
}

engine::Vec2 centreOf(const engine::Node& node) {
    const engine::Size size = node.getContentSize();
    const engine::Vec2 anchor = node.getAnchorPoint();
    // The anchor's distance from the middle is scaled and added to the position. A 100 by 40 node
    // at (10, 10) with anchor (0, 0) and scale 1 has its centre at (60, 30).
    return node.getPosition() + engine::Vec2{size.width * (0.5f - anchor.x) * node.getScaleX(),
                                             size.height * (0.5f - anchor.y) * node.getScaleY()};
}

void setColoured(engine::Node* label, const battle::Line& line) {
    auto* t = dynamic_cast<engine::ui::Text*>(label);
    if (!t) return;
    t->setString(line.text);
    t->setTextColor(line.green ? engine::Color3B{0x4F, 0xFF, 0x11} : engine::Color3B{0xFF, 0, 0});
}

}  // namespace war
