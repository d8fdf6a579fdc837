/*
 * Answers the escort screens and the war and board dialogs around them, mostly with fixed sample
 * data. The escort itself has state: a ledger per connection, kept in the router, holds the grade,
 * the runs done, the refresh tokens and the cart's id. Requests that only read or refresh the
 * ledger are registered without a world, while installEscort adds those that put a cart into the
 * world or take it out. A run goes from status 0 to 1 on start and back to 0 on a claim, which
 * also resets the grade.
 */
#include "testserver/script/escort.h"

#include <string>

#include "native/GameDefs.h"
#include "platform/Log.h"
#include "testserver/GameState.h"
#include "testserver/world/World.h"

namespace testserver::script {

namespace {

using platform::Json;

void notice(const Request& r, const std::string& text) {
    if (r.reply) r.reply(state::alert(1, 0, text));
}

Json award(int num) { return {{"num", num}}; }

// One entry per cart grade, 1 to 4, with amounts and looks derived from the grade. Grade 2 gives
// awards of 40000 and 10000, cloth 21004, wp 11004, huti 6 and wing 2; grade 1 has no wing field.
Json grades() {
    const char* const names[] = {"白银镖车", "黄金镖车", "翡翠镖车", "至尊镖车"};
    Json info = Json::array();
    for (int g = 1; g <= 4; ++g) {
        Json grade{{"name", names[g - 1]}, {"awards", Json::array({award(20000 * g), award(5000 * g)})},
                   {"cloth", 21002 + g}, {"wp", 11002 + g}, {"huti", 4 + g}};
        if (g >= 2) grade["wing"] = g;
        info.push_back(grade);
    }
    return info;
}

// The rows show three different states: one boss present, one with a time and one marked nocount.
// They share one link, a string that carries its request as JSON text, hence the raw literal.
Json bossList() {
    const std::string go = R"(cue_{"cue":"npc.tianshen.onPanelData","data":{"actionid":"gotoBoss"}})";
    return Json::array({{{"name", "天之魔王1"}, {"exist", 1}, {"goto", go}},
                        {{"name", "天之妖王2"}, {"stime", 3700}, {"goto", go}},
                        {{"name", "天之鬼王3"}, {"nocount", 1}, {"goto", go}}});
}

// Matches the actor type as well as the session, so another kind of actor with the same session
// number is not taken for the role. Gives null when the session has no player in the world, which
// the caller must check.
const World::Actor* roleOfSession(const World& w, int session) {
    for (const auto& [id, a] : w.actors())
        if (a.session == session && a.type == native::GHOST_PLAYER) return &a;
    return nullptr;
}

void addEscort(Router& router) {
    Router* self = &router;
    router.add(kEscortEntry, "reqMain", [self](const Request& r) { r.push("Panel_yabiao", escortMain(escortLedger(*self, r.session))); });
    router.add(kEscortEntry, "reqRefresh", [self](const Request& r) {
        EscortLedger& l = escortLedger(*self, r.session);
        // The grade can change only before setting out, below the top grade and while runs remain.
        // With the starting 2 tokens at 1 each, two refreshes lift grade 1 to 3 and the third is
        // refused for lack of tokens.
        if (l.status == 1 || l.level >= 4 || l.done >= l.total) return notice(r, "无法刷新镖车");
        if (l.own < l.need) return notice(r, "刷新令不足");
        l.own -= l.need;
        ++l.level;
        // The new grade is sent first and the full main data after it, so the token count on the
        // screen follows too.
        r.push("Panel_yabiao", {{"cmd", "resRefresh"}, {"data", {{"curLv", l.level}}}});
        r.push("Panel_yabiao", escortMain(l));
    });
    // Only shows the reward and leaves the ledger alone; the claim commands end the run. The gold
    // is 5000 times the grade, the same as the second award in grades().
    router.add(kEscortEntry, "reqNextMain", [self](const Request& r) {
        const EscortLedger& l = escortLedger(*self, r.session);
        r.push("Panel_yabiao_next",
               {{"cmd", "resNextMain"},
                {"data", {{"npc", "镖局掌柜"}, {"task", "护送镖车"}, {"desp", "一路辛苦，这是你应得的报酬。"},
                          {"award", Json::array({{{"name", "金币"}, {"num", 5000 * l.level}}, {{"name", "金创药"}, {"num", 2}}})},
                          {"mul", 2}, {"left", l.total - l.done}}}});
    });
    router.add("npc.smbattle.onPanelData", "reqShowAward", [](const Request& r) {
        r.push("Panel_smzc", {{"actionid", "resInfo"}, {"isWin", 1}, {"teamid", 1}, {"pm", 3}, {"goal", 120}});
    });
    router.add("npc.smbattle.onPanelData", "", [](const Request& r) { notice(r, "神魔战场尚未开启"); });
    router.add("newgui.PanelSczb.onPanelData", "reqKingInfo", [](const Request& r) {
        r.push("Panel_shacheng",
               {{"cmd", "resKingInfo"},
                {"result", {{"guild", "龙门"},
                            {"czinfo", {{"king_name", "龙城少主"}, {"king_cloth", 21008}, {"king_weapon", 11008}, {"king_wing", 3}}},
                            {"fczinfo1", {{"king_name", "紫霞"}}},
                            {"fczinfo2", {{"king_name", ""}}}}}});
    });
    router.add("newgui.PanelSczb.onPanelData", "gotoSc", [](const Request& r) { notice(r, "沙城争霸尚未开启"); });
    router.add("npc.wczb.onPanelData", "reqCntDown", [](const Request& r) {
        r.push("Panel_mobai", {{"actionid", "resCntDown"}, {"cntDown", 600}});
    });
    router.add("npc.wczb.onPanelData", "", [](const Request& r) { notice(r, "奖励已领取"); });
    // The envoy's links: {actionid "reqOpen", panel}.
    router.add(kWarDemoEntry, "reqOpen", [](const Request& r) {
        const std::string panel = r.data.is_object() ? r.data.value("panel", std::string()) : "";
        // A discarded sample means the panel is unknown. It must be refused before the null test
        // below, because discarded is not null and would otherwise be sent as the event.
        if (panel.empty() || warSample(panel).is_discarded()) return notice(r, "没有这个活动");
        Json open{{"name", panel}};
        if (const Json sample = warSample(panel); !sample.is_null()) open["event"] = sample;
        r.push("openPanel", open);
    });
}

}  // namespace

// The one place that names the ledger's key, so the handlers here and in installEscort work on the
// same record. It returns a reference: callers change the ledger in place.
EscortLedger& escortLedger(Router& router, int session) {
    return router.keptFor<EscortLedger>("escort", session);
}

Json escortMain(const EscortLedger& l) {
    return {{"cmd", "resMain"},
            {"data", {{"info", grades()}, {"curStatus", l.status}, {"curLv", l.level}, {"itemOwn", l.own},
                      {"itemNeed", l.need}, {"refresh", "消耗刷新令"}, {"done", l.done}, {"total", l.total}, {"isDouble", 1}}}};
}

// Has three outcomes: data for a screen that needs some, null for a known screen that opens
// without, and discarded for an unknown name. A new screen must be added here before the envoy's
// links can open it.
Json warSample(const std::string& panel) {
    if (panel == "Panel_yabiao" || panel == "Panel_yabiao_next" || panel == "Panel_smzc" || panel == "Panel_shacheng" ||
        panel == "Panel_wlzb" || panel == "Panel_swlx" || panel == "Panel_huanjing" || panel == "Panel_wwdz" ||
        panel == "Panel_tianshen" || panel == "Panel_zhuanshensd" || panel == "Panel_sxts" || panel == "Panel_wcshop")
        return nullptr;
    if (panel == "Panel_baoshi") return {{"rnum", 1}, {"maxnum", 3}};
    if (panel == "Panel_smzc_board")
        return {{"zhenying", "神族"}, {"zgoal", 320}, {"ogoal", 280}, {"pergoal", 45}, {"mypm", 3},
                {"tabpm", Json::array({{{"name", "龙城少主"}, {"jf", 80}}, {{"name", "紫霞"}, {"jf", 60}},
                                       {{"name", "刀客"}, {"jf", 45}}, {{"name", "路人"}, {"jf", 0}}})}};
    if (panel == "Panel_wczb")
        return {{"guild", "龙门"}, {"king_name", "龙城少主"}, {"kingFlag", 0}, {"memberFlag", 1},
                {"kingawards", Json::array({{{"id", 10001}, {"amount", 1}}})},
                {"memberawards", Json::array({{{"id", 30001}, {"amount", 20}}, {{"id", 30002}, {"amount", 20}}})},
                {"mobaiawards", Json::array({{{"id", 30001}, {"amount", 5}}})}};
    if (panel == "Panel_mobai") return {{"exp", 12000}, {"min", 30}, {"max", 120}};
    if (panel == "Panel_tianshenboard") return {{"boss", bossList()}};
    return Json::value_t::discarded;
}

// The handlers keep plain pointers to the world and the router, so both must outlive them.
void installEscort(Router& router, World& world) {
    World* w = &world;
    Router* self = &router;
    // Serves both starting and continuing. The role is looked up before the ledger changes, so a
    // request without one does not use up a run.
    auto start = [w, self](const Request& r) {
        EscortLedger& l = escortLedger(*self, r.session);
        const World::Actor* role = roleOfSession(*w, r.session);
        if (!role) {
            platform::log("testserver: session {}: '{}' without a role", r.session, r.action);
            return;
        }
        // Counts a run only when none is under way; continuing with status 1 leaves done alone.
        if (l.status == 0) ++l.done;
        l.status = 1;
        // If the ledger has a cart but the world no longer does, a new one is placed instead.
        if (l.cart && w->actor(l.cart)) return notice(r, "镖车就在你身边");
        const auto [x, y] = w->freeTileNear(role->map, role->x + 2, role->y);
        // Ids of their own, above those the living world hands out.
        l.cart = 800000000u + uint32_t(r.session) * 100u + uint32_t(l.done % 100);
        w->addActor(World::Actor{.id = l.cart, .type = native::GHOST_DART, .name = role->name + "的镖车", .map = role->map,
                                 .x = x, .y = y, .level = l.level, .look = cartLook(l.level)});
        notice(r, "押镖开始，请将镖车护送到镖局掌柜处");
    };
    router.add(kEscortEntry, "startEscort", start);
    router.add(kEscortEntry, "continueEscort", start);
    // Makes the two claim handlers, which differ only in whether the escort screen is opened again
    // afterwards.
    auto claim = [w, self](bool next) {
        return [w, self, next](const Request& r) {
            EscortLedger& l = escortLedger(*self, r.session);
            if (l.status != 1) return notice(r, "没有正在护送的镖车");
            // The cart has to leave the world before its id is cleared, since the ledger is what
            // remembers it. An id of 0 means no cart.
            if (l.cart) w->removeActor(l.cart);
            l.cart = 0;
            l.status = 0;
            l.level = 1;
            notice(r, "领取了护送奖励");
            // Offers another run only while some are left: after the third of 3 the screen stays
            // closed.
            if (next && l.done < l.total) r.push("openPanel", {{"name", "Panel_yabiao"}});
        };
    };
    router.add(kEscortEntry, "reqNextLingqu", claim(false));
    router.add(kEscortEntry, "reqNextNext", claim(true));
}

void registerScriptArea_escort(Router& router) { addEscort(router); }

}  // namespace testserver::script
