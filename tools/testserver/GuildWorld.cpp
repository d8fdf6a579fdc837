/*
 * Keeps a handful of guilds in memory and answers guild requests from them. The handlers
 * registered by install read a request, look up the guild by name and the connection's Place by
 * session number, then change both and send packets built by the writer functions. Joining takes
 * two steps: the request stores a start time in Place.applied and an applicant row in the guild,
 * and a later tick turns these into membership. Guild rows are matched by role name while Place is
 * keyed by session, so a change of membership has to update both sides.
 */
#include "testserver/GuildWorld.h"

#include <algorithm>
#include <ctime>

#include "app/net/NetProtocol.h"
#include "platform/Clock.h"
#include "testserver/GameState.h"
#include "testserver/SocialState.h"

namespace testserver::guild {

namespace np = NetProtocol;

namespace {

// Titles are compared by size as well as by equality: at least 102 means belonging to a guild,
// above 102 means having a say over other members. A Place starts at 0, which is below kMember and
// so counts as no guild.
constexpr int32_t kLeader = 1000, kDeputy = 200, kMember = 102, kOut = 1;
// A fixed moment instead of the current time, so the demo rows and log entries carry the same
// times on every run.
constexpr int32_t kEpoch = 1'766'000'000;  // a day of the demo's log and members

double seconds() { return double(platform::nowMs()) / 1000.0; }

// Fills a row from a few inputs and derives the rest: level 82 gives fight 82 * 300 = 24600, 9000
// points give a daily 900, and 3 hours away puts entertime 10800 seconds before kEpoch. Gender
// keeps the default of the struct.
Member member(std::string name, int32_t title, int32_t online, int32_t job, int32_t level, int32_t pt, int32_t hoursAway) {
    Member m;
    m.name = std::move(name);
    m.title = title;
    m.online = online;
    m.job = job;
    m.level = level;
    m.fight = level * 300;
    m.guildpt = pt;
    m.dailyspt = pt / 10;
    m.entertime = kEpoch - hoursAway * 3600;
    return m;
}

}  // namespace

Writer listBegin() { return Writer(np::cNotifyListGuildBegin); }
Writer listEnd() { return Writer(np::cNotifyListGuildEnd); }

// One row of the guild list, sent between listBegin and listEnd. The value entering is 1 when the
// asking player has an application pending there, else 0. The level is written twice because the
// row has two places for it.
Writer listItem(const Guild& g, int32_t entering) {
    Writer w(np::cNotifyListGuildItem);
    w.z(g.name).i(int32_t(g.members.size())).z("").i(g.level).i(entering).z(g.leader).i(g.level).i(g.exp).i(g.maxMembers);
    return w;
}

// The member count is taken from the vector at the time of sending, so it follows joins and leaves
// without a counter of its own.
Writer guildInfo(const Guild& g) {
    Writer w(np::cResGetGuildInfo);
    w.z(g.name).i(int32_t(g.members.size())).z("").z(g.notice).z(g.leader).i(g.level).i(g.exp).z("");
    w.i(g.needExp).i(g.maxMembers).i(g.pt);
    return w;
}

// Type 100 picks the applicants and every other value the members. The type is written back ahead
// of the rows, so the receiver can tell which of the two lists it got.
Writer memberList(const Guild& g, int32_t type) {
    const auto& list = type == 100 ? g.applicants : g.members;
    Writer w(np::cResListGuildMember);
    w.z(g.name).i(type).i(int32_t(list.size()));
    for (const Member& m : list)
        w.z(m.name).s(m.title).s(m.online).s(m.gender).s(m.job).s(m.level).i(m.fight).i(m.guildpt).i(m.entertime).i(m.dailyspt);
    return w;
}

Writer notices(int32_t type, const std::vector<std::string>& texts) {
    Writer w(np::cNotifyGuildNotices);
    w.i(type).i(int32_t(texts.size()));
    for (const auto& t : texts) w.z(t);
    return w;
}

// A single text, with the type after it, whereas notices puts the type first and then a count.
Writer notice(int32_t type, const std::string& text) { return std::move(Writer(np::cNotifyGuildNotice).z(text).i(type)); }

Writer depotList(const std::vector<std::pair<int32_t, int32_t>>& items) {
    Writer w(np::cResListGuildItem);
    w.i(int32_t(items.size()));
    for (auto [pos, type] : items) w.i(pos).i(type);
    return w;
}

// Tells a client which guild its role is in. An empty name with title 0 says that it is in none,
// as after leaving.
Writer ownGuild(const std::string& name, int32_t title) { return std::move(Writer(np::cNotifyGuildInfo).z(name).i(title)); }

World::World() {
    Guild a;
    a.name = "龙腾四海";
    a.leader = "龙城少主";
    a.level = 12;
    a.exp = 1200;
    a.needExp = 3000;
    a.pt = 800;
    a.notice = "每晚八点公会BOSS，全员集合！";
    a.members = {member("龙城少主", kLeader, 1, 100, 82, 9000, 1), member("云中鹤", kDeputy, 1, 101, 75, 4200, 3),
                 member("落花", kMember, 0, 102, 66, 1500, 30), member("小石头", kMember, 0, 100, 61, 300, 2)};
    a.applicants = {member("路人甲", 0, 1, 100, 55, 0, 0), member("路人乙", 0, 1, 101, 58, 0, 0)};
    a.depot = {{0, 1}, {1, 2}, {2, 3}};
    // Each entry is one string with fields split by "#": time in seconds, name, then what happened
    // and its values. The strings are sent as they are by the notices request.
    a.log = {std::to_string(kEpoch - 7200) + "#龙城少主#创建了公会",
             std::to_string(kEpoch - 3600) + "#云中鹤#加入了公会",
             std::to_string(kEpoch - 600) + "#云中鹤#donatejinbi#100000#10",
             std::to_string(kEpoch - 300) + "#落花#putEquip#屠龙刀#50"};
    a.gifts = {std::to_string(kEpoch - 500) + "#龙城少主#putGift#200", std::to_string(kEpoch - 400) + "#云中鹤#getGift#40"};
    Guild b;
    b.name = "逍遥阁";
    b.leader = "云游客";
    b.level = 5;
    b.needExp = 1500;
    b.members = {member("云游客", kLeader, 1, 101, 70, 2000, 1), member("清风", kMember, 1, 102, 62, 200, 5)};
    Guild c;
    c.name = "散人联盟";
    c.leader = "独行侠";
    c.level = 5;
    // needExp is not set here, so this guild keeps the struct's default of 1000.
    c.members = {member("独行侠", kLeader, 0, 102, 64, 500, 48), member("孤影", kMember, 1, 100, 60, 100, 6)};
    guilds_ = {std::move(a), std::move(b), std::move(c)};
}

// Starts from a default row of job 100, level 60 and fight 18000, then overwrites job, level,
// gender and power when roleOf knows the role. Guild points start at 0 either way. The name comes
// from nameOf, and the handlers later find the row by that same name.
Member World::own(int session, int32_t title) const {
    Member m = member(nameOf ? nameOf(session) : "我", title, 1, 100, 60, 0, 0);
    if (const std::optional<RoleView> role = roleOf ? roleOf(session) : std::nullopt) {
        m.job = role->job;
        m.level = role->level;
        m.gender = role->gender;
        m.fight = role->power;
    }
    return m;
}

// Compares names exactly and returns null when none matches. The pointer refers into the guilds_
// vector, so adding a guild can invalidate it; use it before any push_back there.
Guild* World::find(const std::string& name) {
    for (auto& g : guilds_)
        if (g.name == name) return &g;
    return nullptr;
}

// Ends the applications that are due. With acceptAfter at 1.5, one made at second 10.0 still waits
// at 11.4 and is accepted by a tick at 11.6.
void World::tick() {
    const double now = seconds();
    for (auto& [session, place] : places_) {
        for (auto it = place.applied.begin(); it != place.applied.end();) {
            Guild* g = find(it->first);
            // Erasing inside the loop needs the iterator handled by hand: a waiting entry steps
            // forward here, a finished one takes the iterator that erase returns.
            if (now - it->second < acceptAfter) {
                ++it;
                continue;
            }
            // Accepted: the player joins and the wait ends.
            const std::string me = nameOf ? nameOf(session) : "我";
            // An application only takes effect if its guild exists and the player has no guild
            // yet. When several are due in one tick, the first in name order sets the title to
            // kMember and the others are dropped without joining.
            if (g && place.title < kMember) {
                std::erase_if(g->applicants, [&](const Member& m) { return m.name == me; });
                g->members.push_back(own(session, kMember));
                place.guild = g->name;
                place.title = kMember;
                // Nobody is asking at this point, so the packet goes to the session remembered by
                // the join request, and only while that is still open.
                if (place.session && place.session->open()) place.session->send(ownGuild(g->name, kMember));
            }
            it = place.applied.erase(it);
        }
    }
}

// The request handlers hold the world weakly and stay silent when it is gone; the tick handler at
// the end holds the owning pointer. The caller may set nameOf and roleOf on the returned world
// afterwards, since they are looked up at each use.
std::shared_ptr<World> install(GameServer& server) {
    auto world = std::make_shared<World>();
    std::weak_ptr<World> weak = world;
    auto nameOf = [weak](Session& s) {
        auto w = weak.lock();
        return w && w->nameOf ? w->nameOf(s.number()) : std::string("我");
    };
    // Sends the whole list as one sequence of begin, a row per guild, and end. The join and leave
    // handlers reuse it so the client sees the changed entering flags at once.
    auto sendList = [weak](Session& s) {
        auto w = weak.lock();
        if (!w) return;
        World::Place& p = w->placeOf(s.number());
        s.send(listBegin());
        for (const Guild& g : w->guilds()) s.send(listItem(g, p.applied.count(g.name) ? 1 : 0));
        s.send(listEnd());
    };
    server.on(np::cReqListGuild, [sendList](Session& s, Message& m) {
        // The number goes unused, but it has to be readable before the list is sent.
        m.body.readInt();
        if (!m.body.bad()) sendList(s);
    });
    server.on(np::cReqGetGuildInfo, [weak](Session& s, Message& m) {
        const std::string name = m.body.readString();
        auto w = weak.lock();
        if (m.body.bad() || !w) return;
        if (Guild* g = w->find(name)) s.send(guildInfo(*g));
    });
    server.on(np::cReqCreateGuild, [weak, nameOf](Session& s, Message& m) {
        const std::string name = m.body.readString();
        auto w = weak.lock();
        if (m.body.bad() || !w) return;
        World::Place& p = w->placeOf(s.number());
        // An empty name is refused here, which lets an empty Place.guild stand for no guild:
        // find("") then matches nothing a player created.
        if (name.empty() || w->find(name) || p.title >= kMember) {
            s.send(state::alert(1, 0, "无法创建公会"));
            return;
        }
        Guild g;
        g.name = name;
        g.leader = nameOf(s);
        g.members = {w->own(s.number(), kLeader)};
        w->guilds().push_back(std::move(g));
        p.guild = name;
        p.title = kLeader;
        // Founding a guild withdraws the pending applications, so the list stops marking them and
        // tick has nothing left to accept.
        p.applied.clear();
        s.send(ownGuild(name, kLeader));
    });
    server.on(np::cReqJoinGuild, [weak, nameOf, sendList](Session& s, Message& m) {
        const std::string name = m.body.readString();
        auto w = weak.lock();
        if (m.body.bad() || !w) return;
        Guild* g = w->find(name);
        World::Place& p = w->placeOf(s.number());
        if (!g || p.title >= kMember) return;
        // Asking again for the same guild overwrites the time and so restarts the wait.
        p.applied[name] = seconds();
        p.session = &s;
        g->applicants.push_back(w->own(s.number(), 0));
        sendList(s);
    });
    server.on(np::cReqLeaveGuild, [weak, nameOf, sendList](Session& s, Message& m) {
        const std::string name = m.body.readString();
        auto w = weak.lock();
        if (m.body.bad() || !w) return;
        World::Place& p = w->placeOf(s.number());
        Guild* g = w->find(name);
        const std::string me = nameOf(s);
        // One request serves two cases. If an application was pending, erase returns 1 and the
        // applicant row is withdrawn; otherwise the player leaves the guild, provided it is the
        // one they are in.
        if (p.applied.erase(name)) {
            if (g) std::erase_if(g->applicants, [&](const Member& x) { return x.name == me; });
        } else if (p.guild == name && g) {
            std::erase_if(g->members, [&](const Member& x) { return x.name == me; });
            p.guild.clear();
            p.title = 0;
            s.send(ownGuild("", 0));
        }
        // The list is sent in every case, even if nothing was pending and no guild was left.
        sendList(s);
    });
    server.on(np::cReqListGuildMember, [weak](Session& s, Message& m) {
        const std::string name = m.body.readString();
        const int32_t type = m.body.readInt();
        auto w = weak.lock();
        if (m.body.bad() || !w) return;
        if (Guild* g = w->find(name)) s.send(memberList(*g, type));
    });
    server.on(np::cReqChangeGuildMemberTitle, [weak](Session& s, Message& m) {
        const std::string name = m.body.readString();
        const std::string who = m.body.readString();
        const int32_t title = m.body.readInt();
        auto w = weak.lock();
        if (m.body.bad() || !w) return;
        Guild* g = w->find(name);
        const World::Place& p = w->placeOf(s.number());
        // The sender must be in the named guild and rank above kMember, so 200 and 1000 pass and
        // 102 does not. Otherwise the request is dropped without an answer.
        if (!g || p.guild != name || p.title <= kMember) return;
        auto applicant = std::find_if(g->applicants.begin(), g->applicants.end(), [&](const Member& x) { return x.name == who; });
        // Applicants are looked up before members. For them kMember means acceptance, and any
        // other title removes the application.
        if (applicant != g->applicants.end()) {
            // The row is copied first because erase destroys the element the iterator points at.
            Member joined = *applicant;
            g->applicants.erase(applicant);
            if (title == kMember) {
                joined.title = kMember;
                g->members.push_back(joined);
            }
            return;
        }
        auto it = std::find_if(g->members.begin(), g->members.end(), [&](const Member& x) { return x.name == who; });
        if (it == g->members.end()) return;
        // kOut removes the member. Of the other values only the known titles are applied, and
        // kLeader only if the sender is a leader; anything else leaves the title unchanged.
        if (title == kOut) g->members.erase(it);
        else if (title == kMember || title == kDeputy || (title == kLeader && p.title == kLeader)) it->title = title;
    });
    server.on(np::cReqSetGuildInfo, [weak](Session& s, Message& m) {
        const std::string name = m.body.readString();
        // Read and discarded, to get to the text that follows it in the body.
        m.body.readString();
        const std::string text = m.body.readString();
        auto w = weak.lock();
        if (m.body.bad() || !w) return;
        Guild* g = w->find(name);
        if (g && w->placeOf(s.number()).title == kLeader && w->placeOf(s.number()).guild == name) g->notice = text;
    });
    server.on(np::cReqGuildNotices, [weak](Session& s, Message& m) {
        const std::string name = m.body.readString();
        const int32_t kind = m.body.readInt();
        auto w = weak.lock();
        if (m.body.bad() || !w) return;
        Guild* g = w->find(name);
        if (!g) return;
        // Kind 1 gets the gift records and every other kind the log. The kind is echoed in front.
        s.send(notices(kind, kind == 1 ? g->gifts : g->log));
    });
    server.on(np::cReqListGuildItem, [weak](Session& s, Message&) {
        auto w = weak.lock();
        if (!w) return;
        const World::Place& p = w->placeOf(s.number());
        Guild* g = w->find(p.guild);
        // A player without a guild still gets an answer, an empty list.
        s.send(depotList(g ? g->depot : std::vector<std::pair<int32_t, int32_t>>{}));
    });
    // The packets of the own guild that still live: one from the leader.
    server.on(np::cReqGuildGift, [weak](Session& s, Message&) {
        auto w = weak.lock();
        if (!w) return;
        const World::Place& p = w->placeOf(s.number());
        Guild* g = w->find(p.guild);
        if (!g) return;
        // The gift is built afresh for each request, in the name of the guild's leader and dated
        // one minute before the present.
        social::Gift gift;
        gift.giver = g->leader;
        gift.now = int32_t(std::time(nullptr));
        gift.date = gift.now - 60;
        // Job and gender share one number, the job in the thousands: 100 and 200 give 100200.
        gift.jobGender = 100 * 1000 + 200;
        s.send(social::giftGuildInfo(gift));
    });
    // The server's ticks keep the world for its life.
    server.onTick([world] { world->tick(); });
    return world;
}

}  // namespace testserver::guild
