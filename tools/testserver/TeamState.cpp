/*
 * Answers the client's team, ranking, mail, trade and couple requests without a real world behind
 * them. One Kept object, shared by the handlers that need state, holds the teams, mailboxes and
 * trades under the session number, so one connection's records stay apart from another's. Handlers
 * with a body read its fields in wire order and check bad() before they use them. Most then change
 * the session's record and send the resulting state back. The role's name, level and power come
 * through the callbacks in Players.
 */
#include "testserver/TeamState.h"

#include <algorithm>
#include <map>
#include <memory>

#include "app/net/NetProtocol.h"
#include "testserver/SocialState.h"
#include "testserver/SessionRecords.h"

namespace testserver::team {

namespace np = NetProtocol;

// The row count goes ahead of the rows, and the order of the chained calls is the wire order. The
// empty text between guild and job holds a field's place, so dropping it would shift the rest of
// the row.
Writer chartInfo(int32_t type, const std::vector<ChartRow>& rows, int32_t page) {
    Writer w(np::cResGetChartInfo);
    w.i(type).i(page).i(int32_t(rows.size()));
    for (const ChartRow& r : rows) w.z(r.name).i(r.param).z(r.guild).z("").i(r.job).i(r.lv).b(r.state).i(r.zslv);
    return w;
}

// The map is the fifth of six fields; the others are fixed placeholders. The chained calls yield a
// reference to the temporary Writer, so std::move lets it be moved out instead of copied.
Writer marrySuc(const std::string& loverMap) {
    return std::move(Writer(np::cNotifyMarrySuc).i(0).i(0).z("").z("").z(loverMap).z(""));
}

namespace {

// What one session has: its team, its mailbox, its trade with the demo player.
struct Kept {
    struct Box {
        // Tells a box not yet set up from one whose mails were all deleted; without it the demo
        // mails would come back after the last delete.
        bool filled = false;
        std::vector<social::Mail> mails;
    };
    struct Trade {
        // Gates the later steps: adding an item or vcoin, submitting and closing do nothing unless
        // an invitation has set it.
        bool running = false;
        int32_t vcoin = 0;
        bool submitted = false;
    };
    Players players;
    // An empty list means no team.
    std::map<int, std::vector<std::string>> teams;  // members, leader first
    SessionRecords<Box> boxes;
    SessionRecords<Trade> trades;
};

// Without a callback or a name the session number makes one, so unnamed sessions still differ:
// session 7 becomes 玩家7.
std::string nameOf(Kept& k, Session& s) {
    std::string n = k.players.nameOf ? k.players.nameOf(s) : std::string();
    return n.empty() ? "玩家" + std::to_string(s.number()) : n;
}

// An unset callback counts as no role, because calling an empty std::function would throw.
std::optional<RoleView> roleOf(Kept& k, Session& s) { return k.players.roleOf ? k.players.roleOf(s) : std::nullopt; }

// A member's team row: the own role's from its record, the demo player's, anyone else's at level 1.
social::Member memberRow(Kept& k, Session& s, const std::string& name) {
    // Checked first, so the demo name gets the demo row even if the session's own role bears it.
    if (name == k.players.demoName) return k.players.demo;
    social::Member m{.name = name, .level = 1, .job = 100, .gender = 200};
    // The record counts only when its name is the one asked for; this keeps the session's level
    // and power off another member's row.
    if (const std::optional<RoleView> me = roleOf(k, s); me && me->name == name) {
        m.level = me->level;
        m.job = me->job;
        m.gender = me->gender;
        m.power = me->power;
    }
    return m;
}

// The group number is 100 plus the session number, so session 7 has group 107. An empty list sends
// 0 with empty texts, and the emptiness checks also keep front() from being called on it.
void sendTeam(Kept& k, Session& s) {
    const auto& members = k.teams[s.number()];
    std::vector<social::Member> list;
    for (const auto& m : members) list.push_back(memberRow(k, s, m));
    s.send(social::groupInfoChange(members.empty() ? 0 : 100 + s.number(), members.empty() ? "" : "队伍",
                                   members.empty() ? "" : members.front(), list));
}

// Fills the box on first use, whichever mail request comes first. The reference points into the
// stored record, so callers change the mails in place.
Kept::Box& boxOf(Kept& k, Session& s) {
    Kept::Box& b = k.boxes[s.number()];
    if (!b.filled && k.players.demoMail) {
        b.mails = {{"mail1", "系统通知", 0, 0, {}}, {"mail2", "新手礼包", 0, 0, {{10002, 2}}}};
    }
    b.filled = true;
    return b;
}

}  // namespace

void install(GameServer& server, Players players) {
    auto kept = std::make_shared<Kept>();
    kept->players = std::move(players);
    // Team: creating, applying and inviting make a team of the player (and the demo player, who
    // accepts every invitation); leaving ends it.
    server.on(np::cReqCreateGroup, [kept](Session& s, Message&) {
        auto& t = kept->teams[s.number()];
        // Only a session without a team gets a new one, with itself as leader; a repeated request
        // just sends the present team again.
        if (t.empty()) t.push_back(nameOf(*kept, s));
        sendTeam(*kept, s);
    });
    server.on(np::cReqLeaveGroup, [kept](Session& s, Message&) {
        kept->teams[s.number()].clear();
        sendTeam(*kept, s);
    });
    server.on(np::cReqInviteGroup, [kept](Session& s, Message& m) {
        const std::string name = m.body.readString();
        if (m.body.bad()) return;
        auto& t = kept->teams[s.number()];
        if (t.empty()) t.push_back(nameOf(*kept, s));
        // Only the demo player joins, and only once. Inviting another name still makes the
        // player's own team and sends it.
        if (name == kept->players.demoName && std::find(t.begin(), t.end(), name) == t.end()) t.push_back(name);
        sendTeam(*kept, s);
    });
    server.on(np::cReqJoinGroup, [kept](Session& s, Message& m) {
        (void)m.body.readInt();
        if (m.body.bad()) return;
        // Replaces the team the session had. The demo player comes first and so leads it; the
        // number in the request is read but not used.
        kept->teams[s.number()] = {kept->players.demoName, nameOf(*kept, s)};
        sendTeam(*kept, s);
    });
    // The four boards: the player first on the level board, the demo player on the warriors'.
    server.on(np::cReqGetChartInfo, [kept](Session& s, Message& m) {
        const int32_t type = m.body.readInt();
        if (m.body.bad()) return;
        const std::string me = nameOf(*kept, s);
        const std::optional<RoleView> role = roleOf(*kept, s);
        const social::Member own = memberRow(*kept, s, me), demo = kept->players.demo;
        const int32_t rebirth = role ? role->rebirth : 0;
        std::vector<ChartRow> rows;
        // The six filler rows run from level 47 (勇士3) down to 42 (勇士8). The player's final place
        // depends on the sort: level 60 comes out ahead of them, level 1 without a rebirth behind.
        if (type == 100) {
            rows = {{me, 0, "", own.job, own.level, 1, rebirth}, {demo.name, 0, "龙城", demo.job, demo.level, 1, 0}};
            for (int i = 3; i <= 8; ++i) rows.push_back({"勇士" + std::to_string(i), 0, "", 101, 50 - i, 0, 0});
            std::stable_sort(rows.begin(), rows.end(), [](const ChartRow& a, const ChartRow& b) {
                // Rebirth outranks level: rebirth 1 at level 10 stands above rebirth 0 at level
                // 47. On a full tie the stable sort keeps the insertion order, player before demo
                // player.
                return a.zslv != b.zslv ? a.zslv > b.zslv : a.lv > b.lv;
            });
        } else if (type >= 106 && type <= 108) {
            // A board of each job's power.
            const int32_t job = type - 6;
            // Types 106 to 108 stand for jobs 100 to 102. The fillers have 17000, 14000, 11000,
            // 8000 and 5000 power, so the demo player's default 12800 sorts into third place among
            // them.
            for (int i = 1; i <= 5; ++i) rows.push_back({"高手" + std::to_string(type) + "_" + std::to_string(i),
                                                         20000 - i * 3000, i % 2 ? "龙城" : "", job, 40 - i, 1, 0});
            if (demo.job == job) rows.push_back({demo.name, demo.power, "龙城", demo.job, demo.level, 1, 0});
            // Needs a real role record, since memberRow's fallback of job 100 would otherwise put
            // a player without a role on that job's board.
            if (role && own.job == job) rows.push_back({me, own.power, "", own.job, own.level, 1, rebirth});
            std::stable_sort(rows.begin(), rows.end(), [](const ChartRow& a, const ChartRow& b) { return a.param > b.param; });
        }
        // An unknown type still gets an answer, a board with no rows.
        s.send(chartInfo(type, rows));
    });
    // Mail: a box of two mails per session; reading marks, claiming takes, deleting removes.
    server.on(np::cReqGetMails, [kept](Session& s, Message&) { s.send(social::mails(boxOf(*kept, s).mails)); });
    // Gives a pointer into the session's mail list, or null for an unknown seed. It holds only
    // until the list changes, so the handlers use it at once and don't keep it.
    auto mail = [kept](Session& s, const std::string& seed) -> social::Mail* {
        for (auto& m : boxOf(*kept, s).mails)
            if (m.seed == seed) return &m;
        return nullptr;
    };
    server.on(np::cReqOpenMail, [mail](Session& s, Message& m) {
        const std::string seed = m.body.readString();
        if (social::Mail* x = m.body.bad() ? nullptr : mail(s, seed)) x->isOpen = 1;
    });
    server.on(np::cReqReceiveMailItems, [kept, mail](Session& s, Message& m) {
        const std::string seed = m.body.readString();
        social::Mail* x = m.body.bad() ? nullptr : mail(s, seed);
        // A mail can be claimed once; an unknown seed or a second claim gets no reply.
        if (!x || x->isReceive) return;
        x->isReceive = 1;
        s.send(Writer(np::cNotifyMailReceiveSuccess).i(1));
    });
    server.on(np::cReqDeleteMail, [kept](Session& s, Message& m) {
        (void)m.body.readInt();
        const std::string seed = m.body.readString();
        if (m.body.bad()) return;
        auto& list = boxOf(*kept, s).mails;
        // remove_if only moves the kept mails forward, and erase then cuts off the tail. An
        // unknown seed removes nothing, and the list is sent all the same.
        list.erase(std::remove_if(list.begin(), list.end(), [&](const social::Mail& x) { return x.seed == seed; }),
                   list.end());
        s.send(social::mails(list));
    });
    // Trade with the demo player: he accepts, offers his item, confirms after the player's
    // confirm, and the trade completes.
    server.on(np::cReqTradeInvite, [kept](Session& s, Message& m) {
        const std::string name = m.body.readString();
        if (m.body.bad() || name != kept->players.demoName) return;
        // Overwrites the whole record, so a new invitation also restarts a trade in progress and
        // drops its vcoin.
        kept->trades[s.number()] = {true, 0, false};
        s.send(social::tradeInfo(0, name, 0, 0));
        if (kept->players.demoItem) s.send(social::tradeItem(101, 0, kept->players.demoItem, 1));
        s.send(social::tradeInfo(0, name, 50, 0));
    });
    server.on(np::cReqTradeAddItem, [kept](Session& s, Message& m) {
        const int32_t pos = m.body.readInt();
        const int32_t type = m.body.readInt();
        if (m.body.bad() || !kept->trades[s.number()].running) return;
        // Echoes the item back with 100 as first argument, where the demo player's item has 101.
        // The item is not stored.
        s.send(social::tradeItem(100, pos, type, 1));
    });
    server.on(np::cReqTradeAddVcoin, [kept](Session& s, Message& m) {
        const int32_t n = m.body.readInt();
        if (m.body.bad() || !kept->trades[s.number()].running) return;
        // Only remembered here; the amount goes out with the submit.
        kept->trades[s.number()].vcoin = n;
    });
    server.on(np::cReqTradeSubmit, [kept](Session& s, Message&) {
        Kept::Trade& t = kept->trades[s.number()];
        if (!t.running) return;
        // Cleared before the replies, so a second submit finds no trade. The two messages differ
        // only in their last field, 0 and then 1.
        t.running = false;
        s.send(Writer(np::cNotifyTradeInfo).i(0).i(t.vcoin).i(1).z(kept->players.demoName).i(0).i(50).i(1).i(30).i(0));
        s.send(Writer(np::cNotifyTradeInfo).i(0).i(t.vcoin).i(1).z(kept->players.demoName).i(0).i(50).i(1).i(30).i(1));
    });
    server.on(np::cReqCloseTrade, [kept](Session& s, Message&) {
        Kept::Trade& t = kept->trades[s.number()];
        if (!t.running) return;
        // Reached only while a trade runs, so closing after a completed trade sends nothing.
        t.running = false;
        s.send(social::tradeInfo(0, "", 0, 0));
    });
    // The couple information: the spouse stands in the village.
    server.on(np::cReqCoupleInfo, [](Session& s, Message&) { s.send(marrySuc("新手村")); });
}

}  // namespace testserver::team
