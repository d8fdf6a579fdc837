// The answers of the VIP, recharge, first-recharge and privilege-card screens, from a small demo
// state per connection: VIP 3 on its way to 4, the first-recharge gift ready to claim, no card
// owned and the trial of card 1 open.
#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "testserver/GameState.h"
#include "testserver/script/ScriptRouter.h"
#include "testserver/SessionRecords.h"

namespace testserver::script {

namespace {

using platform::Json;

// The VIP handlers register under this screen entry. Their answers go out under other names:
// progress to Panel_chongzhi and the full record to Panel_vip.
constexpr const char* kVip = "newgui.PanelVip.onPanelData";
constexpr const char* kShouchong = "newgui.PanelShouchong.onPanelData";
constexpr const char* kZhizun = "newgui.PanelZhizun.onPanelData";
constexpr int kLevels = 12;

struct PayDemo {
    int vip = 3;
    // The VIP experience of the connection's role, when the play world keeps it (else the demo's:
    // 120 yuan into VIP 3).
    std::optional<int64_t> exp;
    // Holds kLevels + 1 entries so that a level indexes it directly. Entry 0 stays unused, because
    // gifts start at level 1.
    std::array<bool, kLevels + 1> giftTaken{};  // by level
    int buffTimes = 0;
    int firstTier = 0;  // 0 the first recharge (claimable), 1 the further tier (not recharged yet)
    // Entry cid - 1 holds the days of card cid, and each purchase or renewal adds 30.
    std::array<int, 3> days{};
    bool trialUsed = false;
};

void notice(const Request& r, const std::string& text) {
    if (r.reply) r.reply(state::alert(1, 0, text));
}

// Gives -1 for a missing key, a value that is no integer or data that is no object, so range
// checks that start at 1 refuse such requests without a separate test.
int intField(const Request& r, const char* key) {
    return r.data.is_object() && r.data.contains(key) && r.data[key].is_number_integer() ? r.data[key].get<int>() : -1;
}

// The money of each level, in yuan.
int needOf(int level) { return level <= 0 ? 0 : level * level * 50; }

// Experience counts 100 per yuan. The demo role has (450 + 120) * 100 = 57000 of the 80000 for
// level 4, so needmoney is 230. Adding 99 before the division rounds a part of a yuan up, and the
// max keeps it at 0 once the goal is passed. At level 12 nextlv stays 12.
Json progress(const PayDemo& s) {
    const int next = std::min(s.vip + 1, kLevels);
    const int64_t have = s.exp ? *s.exp : int64_t(needOf(s.vip) + 120) * 100;
    return {{"curlv", s.vip}, {"nextlv", next}, {"curExp", have}, {"needExp", needOf(next) * 100},
            {"needmoney", std::max<int64_t>(0, (int64_t(needOf(next)) * 100 - have + 99) / 100)}};
}

// One page of the VIP screen. The desp entries carry no keys, so their order is their meaning and
// must stay as it is. The level must lie in 0 to kLevels, as it indexes giftTaken; vipRecord
// passes 1 to 12.
Json levelPage(const PayDemo& s, int level) {
    return {{"vlv", level},
            {"desp", Json::array({level, level, std::to_string(level * 2) + "%", level >= 3 ? 1 : 0, level >= 4 ? level : 0,
                                  level >= 2 ? 1 : 0, std::min(level, 5), Json::array({level, level / 2}), 1 + level / 3,
                                  60 + 10 * level, 2 + level / 2, level / 2, Json::array({2, 1 + level / 4}), level / 3})},
            {"awds", Json::array({Json::array({"强化石", 5 * level}), Json::array({"经验丹", level}),
                                  Json::array({"金创药", 10 + level})})},
            {"con", s.giftTaken[size_t(level)] ? 1 : 0}};
}

// Puts the pages beside the progress fields in one object. Pages start at level 1, so level n is
// found at index n - 1.
Json vipRecord(const PayDemo& s) {
    Json r = progress(s);
    r["dbtimes"] = s.buffTimes;
    Json pages = Json::array();
    for (int level = 1; level <= kLevels; ++level) pages.push_back(levelPage(s, level));
    r["vipinfos"] = pages;
    return r;
}

// Everything here follows firstTier: 0 gives the claimable first gift with needm 6, and any other
// value gives the further tier with needm 98 and canlq false.
Json firstRecord(const PayDemo& s) {
    Json awards = s.firstTier == 0
                      ? Json::array({{{"item", Json::array({"木剑", "木剑", "木剑"})}, {"num", 1}, {"bq", "only"}},
                                     {{"name", "强化石"}, {"num", 20}, {"bq", "rare"}},
                                     {{"name", "经验丹"}, {"num", 5}},
                                     {{"name", "金创药"}, {"num", 50}, {"bq", "nosale"}}})
                      : Json::array({{{"name", "黄金戒指碎片"}, {"num", 10}, {"bq", "rare"}}, {{"name", "强化石"}, {"num", 50}}});
    Json r{{"dang", s.firstTier}, {"src", s.firstTier == 0 ? "img_sc_show1" : "img_sc_show2"}, {"awards", awards},
           {"canlq", s.firstTier == 0}};
    r["needm"] = s.firstTier == 0 ? 6 : 98;
    return r;
}

Json cards(const PayDemo& s) {
    Json info = Json::array();
    for (int d : s.days) info.push_back({{"day", d}, {"get", s.trialUsed ? 1 : 0}});
    return {{"cmd", "fresh"}, {"vpinfo", info}, {"tiyan", 0}};
}


// The connection's demo state, its VIP level and experience those of its role when there is one.
class PayDemos {
public:
    explicit PayDemos(Router& router) : router_(router) {}
    // Reads the role anew on each access, so a level gained in play shows at the next request,
    // while claimed gifts and card days stay in the record. Without a role the demo's own values
    // remain. The clamp matters because s.vip bounds the index into giftTaken: a role at VIP 15
    // would otherwise reach past its 13 entries.
    PayDemo& operator[](int session) {
        PayDemo& s = demos_[session];
        if (const std::optional<RoleView> role = router_.roleOf(session)) {
            s.vip = std::clamp(role->vip, 0, kLevels);
            s.exp = role->vipExp;
        }
        return s;
    }

private:
    Router& router_;
    SessionRecords<PayDemo> demos_;
};

}  // namespace

void registerScriptArea_pay(Router& router) {
    // Each handler holds a copy of this pointer, so all of them work on the same records, which
    // live as long as any handler does. PayDemos keeps a reference to the router, so the router
    // must outlive them.
    auto demos = std::make_shared<PayDemos>(router);
    router.add(kVip, "reqCurVipInfo", [demos](const Request& r) {
        r.push("Panel_chongzhi", {{"cmd", "resCurVipInfo"}, {"result", progress((*demos)[r.session])}});
    });
    router.add(kVip, "reqVipInfo", [demos](const Request& r) {
        r.push("Panel_vip", {{"cmd", "resVipInfo"}, {"result", vipRecord((*demos)[r.session])}});
    });
    router.add(kVip, "reqVipLibao", [demos](const Request& r) {
        PayDemo& s = (*demos)[r.session];
        const int level = intField(r, "index");
        // At VIP 3 the gifts 1 to 3 can be claimed, each once. The range tests must come before
        // the lookup, since index comes from the client.
        if (level < 1 || level > s.vip || s.giftTaken[size_t(level)]) return notice(r, "不可领取该礼包");
        // Set before the record is pushed, so the page already shows con 1 for this level.
        s.giftTaken[size_t(level)] = true;
        notice(r, "领取成功");
        r.push("Panel_vip", {{"cmd", "resVipInfo"}, {"result", vipRecord(s)}});
    });
    router.add(kVip, "reqDuobei", [demos](const Request& r) {
        PayDemo& s = (*demos)[r.session];
        if (s.buffTimes > 0) return notice(r, "今日已领取多倍经验");
        s.buffTimes = 1;
        notice(r, "获得多倍经验BUFF");
        r.push("Panel_vip", {{"cmd", "resVipInfo"}, {"result", vipRecord(s)}});
    });
    router.add(kShouchong, "reqShouchongInfo", [demos](const Request& r) {
        r.push("Panel_shouchong", {{"actionid", "resShouchongInfo"}, {"result", firstRecord((*demos)[r.session])}});
    });
    router.add(kShouchong, "reqShouchongAward", [demos](const Request& r) {
        PayDemo& s = (*demos)[r.session];
        if (s.firstTier != 0) return notice(r, "请先充值");
        s.firstTier = 1;
        notice(r, "领取成功");
        r.push("Panel_shouchong", {{"actionid", "resShouchongInfo"}, {"result", firstRecord(s)}});
    });
    router.add(kZhizun, "fresh", [demos](const Request& r) { r.push("Panel_zhizun", cards((*demos)[r.session])); });
    router.add(kZhizun, "buyzz", [demos](const Request& r) {
        PayDemo& s = (*demos)[r.session];
        const int cid = intField(r, "cid");
        if (cid < 1 || cid > 4) return notice(r, "特权卡有误");
        // Card 4 stands for all three: with days {0, 30, 0} it leaves {30, 60, 30}, while card 2
        // alone leaves {0, 60, 0}.
        for (int i = 0; i < 3; ++i)
            if (cid == 4 || cid == i + 1) s.days[size_t(i)] += 30;
        notice(r, "购买成功");
        r.push("Panel_zhizun", cards(s));
    });
    router.add(kZhizun, "xufei", [demos](const Request& r) {
        PayDemo& s = (*demos)[r.session];
        const int cid = intField(r, "cid");
        // Card 4 is refused here, because a renewal indexes exactly one entry of days.
        if (cid < 1 || cid > 3) return notice(r, "特权卡有误");
        s.days[size_t(cid - 1)] += 30;
        notice(r, "续费成功");
        r.push("Panel_zhizun", cards(s));
    });
    router.add(kZhizun, "getaward", [demos](const Request& r) {
        PayDemo& s = (*demos)[r.session];
        const int cid = intField(r, "cid");
        if (cid < 1 || cid > 3) return notice(r, "特权卡有误");
        // A card without days gives no award, except card 1 while its trial is still open.
        if (s.days[size_t(cid - 1)] <= 0 && !(cid == 1 && !s.trialUsed)) return notice(r, "请先购买特权卡");
        // Uses up the trial only when card 1 has no days. A claim on a paid card 1 leaves the
        // trial open.
        if (cid == 1 && s.days[0] <= 0) s.trialUsed = true;
        notice(r, "领取成功");
        r.push("Panel_zhizun", cards(s));
    });
}

}  // namespace testserver::script
