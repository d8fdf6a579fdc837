/*
 * Runs the populated play world: it places NPCs, monsters and demo players, and drives fights,
 * drops, levels, deaths and travel. install fills the world and sets the hooks and packet
 * handlers, after which requests and the tick do the work. A role's lasting values live in
 * progress_, keyed by role id, and its World::Actor carries a copy for others to see, so code that
 * changes HP or level must update both. Monsters split the same way: mobs_ holds behaviour and
 * timers, the actor holds position and HP.
 */
#include "testserver/world/LiveWorld.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "app/net/NetProtocol.h"
#include "native/GameDefs.h"
#include "platform/Clock.h"
#include "platform/Json.h"
#include "platform/Log.h"
#include "testserver/GameServer.h"
#include "testserver/Bag.h"
#include "testserver/GameState.h"
#include "testserver/Purse.h"
#include "testserver/SignIn.h"
#include "testserver/script/funopen.h"
#include "testserver/script/maintask.h"
#include "testserver/world/ActorLooks.h"
#include "testserver/world/DataReader.h"
#include "testserver/world/WorldFight.h"

namespace testserver {

namespace np = NetProtocol;

namespace {

// The top-middle notice list (the thousands digit of an alert level).
constexpr int kTopNotice = 1000;

Writer pushLua(std::string_view type, const platform::Json& data) {
    // The chained calls end in a reference to the temporary Writer, so it is moved into the result
    // before the temporary dies.
    return std::move(Writer(np::cNotifyPushLuaTable).z(type).z(data.dump()));
}
constexpr int kLowerNotice = 1;

// Distance in steps when a diagonal step counts as one: from (3,4) to (6,5) it is 3. A distance of
// 1 or less means the same tile or one of its eight neighbours.
int cheb(int ax, int ay, int bx, int by) { return std::max(std::abs(ax - bx), std::abs(ay - by)); }

}  // namespace

LiveWorld::LiveWorld(GameServer& server, World& world, LiveWorldData data, uint32_t seed)
    : server_(server), world_(world), data_(std::move(data)), rng_(seed) {}

LiveWorld::~LiveWorld() = default;

// Looks up without creating a record, unlike progress_[id]. Null means the role was never
// prepared, and the callers here treat that as not dead.
const LiveWorld::Progress* LiveWorld::progress(uint32_t roleId) const {
    auto it = progress_.find(roleId);
    return it == progress_.end() ? nullptr : &it->second;
}

RebirthPage* LiveWorld::rebirthPage(uint32_t roleId) {
    auto it = progress_.find(roleId);
    return it == progress_.end() ? nullptr : &it->second.rebirthPage;
}

// With a table of {100, 200}, level 1 needs 100 and level 2 needs 200. Level 3 is past the table
// and needs 200 + 100 = 300, level 4 needs 300 + 150 = 450. Without a table the need is 100 times
// the level.
int64_t LiveWorld::expToNext(int level) const {
    if (data_.levelExp.empty()) return 100LL * level;
    const size_t i = std::min(size_t(std::max(level, 1) - 1), data_.levelExp.size() - 1);
    // Past the table each level asks half as much again as the last step.
    int64_t need = data_.levelExp[i];
    for (size_t k = data_.levelExp.size(); k < size_t(level); ++k) need += need / 2;
    return need;
}

// Both ends can come up, and low must not exceed high. The generator is shared by all random
// choices here, so adding or moving a draw changes every later result for a given seed.
int LiveWorld::roll(LiveWorldData::Range r) { return std::uniform_int_distribution<int>(r.low, r.high)(rng_); }

// Used for first placement and for respawns, so the fields left over from a previous life are
// reset here. The actor may stand beside the spawn tile when that is taken, while spawnX and
// spawnY keep the original tile as the centre for wandering and the leash.
uint32_t LiveWorld::spawn(Mob mob) {
    const auto [x, y] = world_.freeTileNear(mob.map, mob.spawnX, mob.spawnY);
    const uint32_t id = nextId_++;
    mob.target = 0;
    // A random first delay keeps monsters spawned together from all stepping at the same moment.
    mob.nextMove = platform::nowMs() + std::uniform_int_distribution<int>(0, mob.kind->moveMs)(rng_);
    mob.nextAttack = 0;
    // The record keeps a pointer to its kind inside data_.monsters, so that list must not change
    // while monsters or pending respawns exist.
    mobs_[id] = mob;
    world_.addActor(World::Actor{.id = id, .type = native::GHOST_MONSTER, .name = mob.kind->name, .map = mob.map, .x = x,
                                 .y = y, .dir = 4, .hp = mob.kind->hp, .maxHp = mob.kind->hp, .look = mob.kind->look,
                                 .boss = mob.kind->boss});
    return id;
}

// The ids come back in the order of the tiles. An unknown kind gives an empty list, and the once
// mark makes kill skip the respawn.
std::vector<uint32_t> LiveWorld::spawnOnce(const std::string& kind, const std::string& map,
                                           const std::vector<std::pair<int, int>>& at) {
    std::vector<uint32_t> ids;
    for (const auto& k : data_.monsters)
        if (k.name == kind)
            for (const auto& [x, y] : at) ids.push_back(spawn(Mob{.kind = &k, .map = map, .spawnX = x, .spawnY = y, .once = true}));
    return ids;
}

// Meant to be called once, before roles enter. The hooks and handlers capture this object, so it
// has to outlive their use by the world and the server.
void LiveWorld::install() {
    uint32_t npcId = 100001;
    for (const auto& n : data_.npcs) {
        // npcs_ points into data_.npcs, and the ids follow the order of that list from 100001 on.
        npcs_[npcId] = &n;
        world_.addActor(World::Actor{.id = npcId++, .type = native::GHOST_NPC, .name = n.name, .map = n.map, .x = n.x,
                                     .y = n.y, .look = n.look});
    }
    for (const auto& kind : data_.monsters)
        for (const auto& [x, y] : kind.at) spawn(Mob{.kind = &kind, .map = kind.map, .spawnX = x, .spawnY = y});
    uint32_t playerId = 200001;
    for (const auto& p : data_.players) {
        World::Actor a{.id = playerId++, .type = native::GHOST_PLAYER, .name = p.name, .map = p.map, .x = p.x, .y = p.y,
                       .look = p.look ? p.look : World::bodyLook(p.job, p.gender), .job = p.job};
        a.spouse = p.spouse;
        a.guild = p.guild;
        a.vip = p.vip;
        a.gender = p.gender;
        a.team = p.team;
        a.aura = uint32_t(std::max(0, p.aura));
        a.shield = uint32_t(std::max(0, p.shield));
        a.title = p.title;
        a.guildRank = p.guildRank;
        a.fabao = p.fabao;
        world_.addActor(std::move(a));
    }
    world_.miniMapIds = data_.minimaps;

    world_.onPrepareRole = [this](World::Actor& role) {
        // The record outlives the session: a role that comes back finds its level, experience and
        // gold, and the start values below apply only to a new one.
        auto [it, fresh] = progress_.try_emplace(role.id);
        Progress& p = it->second;
        if (fresh) {
            if (accountOf) {
                auto a = data_.accounts.find(accountOf(role));
                if (a != data_.accounts.end()) {
                    p.level = a->second.level;
                    p.rebirth = a->second.rebirth;
                    p.vip = a->second.vip;
                    p.gm = a->second.gm;
                    p.playLimit = a->second.playLimit;
                    p.companion = a->second.companion;
                }
            }
            // Must follow the account lookup, because the level counts. With 100 base HP and 20
            // per level, a role starting at level 5 gets 100 + 20 * 4 = 180.
            p.maxHp = data_.hp + data_.hpPerLevel * (p.level - 1);
            p.hp = p.maxHp;
            p.gold = data_.startGold;
        }
        // A role that left while dead comes back alive.
        if (p.dead || p.hp <= 0) {
            p.dead = false;
            p.hp = p.maxHp;
        }
        role.hp = p.hp;
        role.maxHp = p.maxHp;
        role.level = p.level;
        role.rebirth = p.rebirth;
        role.vip = p.vip;
    };
    world_.onEnter = [this](Session& s) {
        if (!data_.mapGraph.empty()) sendMapGraph(s, data_.mapGraph);
        if (const World::Actor* me = world_.role(s)) {
            sendStatus(s, me->id);
            // NPC tasks begin anew on each entry, while level and gold in the same role's record
            // stay.
            startTasksOver(me->id);
            // The role's statuses ride on its own avatar change.
            std::vector<native::ActorTailEntry> statuses;
            for (const auto& st : data_.statuses)
                statuses.push_back(native::ActorTailEntry::status(st.id, st.seconds, st.param));
            if (!statuses.empty()) s.send(avatarChange(*me, statuses));
            // The function gate's full sync: every row's state without shows.
            sendScriptPush(s, "FunManager", platform::encodeJson(script::funOpenSync(progress_[me->id].level, progress_[me->id].rebirth)));
            sendScriptPush(s, "FunManager", platform::encodeJson(script::funLevelData()));
            // The preview of the next function to open.
            const platform::Json preview = script::yugaoPreview(progress_[me->id].level);
            if (!preview.is_null()) sendScriptPush(s, "openPanel", platform::encodeJson(preview));
            // The minors' play-time limit: level 1, the seconds played before this entry, the limit id 1.
            Progress& p = progress_[me->id];
            // Starts the clock that onRoleLeft stops; until then playedMs holds only earlier
            // visits, for example 90500 ms sent as 90 seconds.
            p.enteredAt = platform::nowMs();
            if (p.playLimit) s.send(Writer(np::cNotifyChinaLimitLv).i(1).i(int32_t(p.playedMs / 1000)).i(1));
            // A game master's screen, opened by the server.
            if (progress_[me->id].gm) sendScriptPush(s, "openPanel", platform::encodeJson(platform::Json{{"name", "Panel_GM"}}));
        }
    };
    world_.onMapEntered = [this](Session& s, const World::Actor& role) {
        const native::LogicMap* m = world_.map(role.map);
        s.send(state::alert(kTopNotice, 0, "进入" + (m && !m->name().empty() ? m->name() : role.map)));
        // The mini map's area label: the start map is the safe area.
        const platform::Json area{{"name", "minimap"},
                                  {"actions", {{"var", "txt_area"},
                                               {"does", platform::Json::array({platform::Json::array(
                                                            {"setString", role.map == data_.startMap ? "安全区" : "危险区"})})}}}};
        s.send(Writer(np::cNotifyPushLuaTable).z("setPanelData").z(area.dump()));
        // The world map's NPCs of this map.
        for (const auto& [id, n] : npcs_)
            if (n->map == role.map)
                s.send(Writer(np::cNotifyMapMiniNpc).z(n->map).z(n->name).z(n->name).i(n->x).i(n->y).i(n->flyId).i(0).i(1));
    };
    world_.onRoleLeft = [this](uint32_t roleId) {
        // The exchange sets enteredAt to 0, so a second call without a new entry adds no time
        // twice.
        if (auto it = progress_.find(roleId); it != progress_.end() && it->second.enteredAt)
            it->second.playedMs += platform::nowMs() - std::exchange(it->second.enteredAt, 0);
        // Monsters let go of the role at once, so none goes on chasing it if it returns before
        // their next turn.
        for (auto& [id, mob] : mobs_)
            if (mob.target == roleId) mob.target = 0;
    };
    world_.onAttack = [this](Session& s, World::Actor& me, uint32_t target) { hit(s, me, target, data_.reach); };

    server_.on(np::cReqUseSkill, [this](Session& s, Message& m) {
        const int32_t skill = m.body.readInt();
        const int32_t x = m.body.readInt();
        const int32_t y = m.body.readInt();
        const uint32_t target = m.body.readUInt();
        // One check after all four reads is enough, as nothing has been acted on yet.
        if (m.body.bad()) {
            platform::log("testserver: session {}: malformed skill request dropped", s.number());
            return;
        }
        s.send(Writer(np::cResUseSkill).i(0).i(skill));
        const World::Actor* me = world_.role(s);
        if (!me) return;
        // role gives read-only access, while hit needs the changeable actor, so it is looked up
        // again by id.
        World::Actor& caster = *world_.findActor(me->id);
        // Everyone in sight sees the cast, the caster too (a cast at a tile hits nobody).
        world_.tellViewers(caster, [&](Session& to) {
            to.send(Writer(np::cNotifyUseSkill).u(caster.id).i(skill).u(target).s(x).s(y).i(0).i(0));
        });
        // A cast on an object of the world that is not fought (the dungeon's ore) is a strike on it.
        if (target && !mobs_.count(target) && world_.actor(target)) {
            if (world_.onAttack) world_.onAttack(s, caster, target);
            return;
        }
        hit(s, caster, target, data_.skillReach);
    });

    server_.on(np::cReqNPCTalk, [this](Session& s, Message& m) {
        const uint32_t npc = m.body.readUInt();
        const std::string choice = m.body.readString();
        const World::Actor* me = world_.role(s);
        const World::Actor* a = world_.actor(npc);
        auto it = npcs_.find(npc);
        // The NPC must be known here and stand on the role's map, so an id from another map gets
        // no answer.
        if (m.body.bad() || !me || !a || it == npcs_.end() || a->map != me->map) return;
        const auto& n = *it->second;
        auto answer = [&](const std::string& body) { s.send(Writer(np::cResNPCTalk).u(npc).i(0).i(0).z(n.name).z(body)); };
        if (n.teleporter() && choice == "100") {
            // The teleporter opens its screen with the three lists.
            platform::Json result = platform::Json::object();
            const char* keys[3] = {"maps", "mapd", "mapp"};
            for (int k = 0; k < 3; ++k) {
                result[keys[k]] = platform::Json::array();
                for (const auto& p : n.teleport[k]) result[keys[k]].push_back({{"map", p.label}, {"desp", p.note}});
            }
            s.send(pushLua("openPanel", {{"name", "Panel_chuan"}, {"event", {{"result", result}}}}));
            return;
        }
        // Tasks come before small talk. When taskTalk returns false, possibly after accepting or
        // closing a task, the ordinary line below is still sent.
        if (taskTalk(s, me->id, npc, n, choice)) return;
        // The bye line answers any choice but "100"; an NPC without one repeats its talk line.
        const std::string& text = choice == "100" || n.bye.empty() ? n.talk : n.bye;
        answer(n.name + "：" + text);
        chiefTalk(s, me->id, n);
    });

    server_.on(np::cReqDirectFly, [this](Session& s, Message& m) {
        const int32_t flyId = m.body.readInt();
        if (m.body.bad()) {
            platform::log("testserver: session {}: malformed direct fly dropped", s.number());
            return;
        }
        if (!directFly(s, flyId)) platform::log("testserver: session {}: no NPC of fly id {}", s.number(), flyId);
    });

    server_.on(np::cReqPickUp, [this](Session& s, Message& m) {
        const uint32_t item = uint32_t(m.body.readInt());
        if (m.body.bad()) return;
        pickUp(s, item);
    });

    server_.onTick([this] { tick(); });
}

// Sends level, experience, HP, attributes and purse from the role's record. The session's purse is
// filled from that record here, so this has to run on entry before anything is spent or picked up.
void LiveWorld::sendStatus(Session& s, uint32_t roleId) {
    const Progress& p = progress_[roleId];
    s.send(state::levelChange(p.level, p.rebirth, 0));
    s.send(state::expChange(double(p.exp), double(expToNext(p.level)), 0, 1));
    s.send(state::hpmpChange(roleId, p.hp, 50, p.maxHp, 50));
    sendAttributes(s, roleId);
    Purse& purse = purseOf(s.number());
    purse.gold = p.gold;
    s.send(purseChange(purse));
}

// Shared by plain attacks and skills, which differ only in reach. An unknown target, one on
// another map, one already dead or a dead attacker is ignored silently; only too great a distance
// is told to the player.
void LiveWorld::hit(Session& s, World::Actor& me, uint32_t target, int reach) {
    auto mit = mobs_.find(target);
    World::Actor* mon = world_.findActor(target);
    Progress& p = progress_[me.id];
    if (mit == mobs_.end() || !mon || mon->map != me.map || mon->hp <= 0 || p.dead) return;
    if (cheb(me.x, me.y, mon->x, mon->y) > reach) {
        s.send(state::alert(kLowerNotice, 0, "距离太远"));
        return;
    }
    Mob& struck = mit->second;
    // Armour is taken off the roll, but a blow does at least 1. A roll of 8 against ac 10 still
    // takes 1 HP.
    int blow = std::max(1, roll(attackOf(me.id)) - struck.kind->ac);
    // With heavyEvery 3 the third, sixth and ninth blows are multiplied. The count belongs to the
    // role and runs on across targets; 0 turns heavy blows off and leaves it unchanged.
    if (data_.heavyEvery > 0 && ++p.blows % data_.heavyEvery == 0) blow *= data_.heavyTimes;
    // HP stops at 0, but viewers see the full blow: 12 against a monster with 5 HP left takes 5
    // and is shown as 12.
    const int dmg = std::min(mon->hp, blow);
    mon->hp -= dmg;
    // The monster fights back.
    Mob& mob = struck;
    // A monster already fighting keeps its target. A newly provoked one waits at least half an
    // attack interval before its first strike.
    if (!mob.target) {
        mob.target = me.id;
        mob.nextAttack = std::max(mob.nextAttack, platform::nowMs() + mob.kind->attackMs / 2);
    }
    // A copy, because kill may remove the actor at once and onKilled still needs it afterwards.
    const World::Actor hurt = *mon;
    world_.tellViewers(hurt, [&](Session& to) { to.send(state::injury(hurt.id, hurt.hp, -blow, me.id)); });
    // A boss tells its attacker who owns the drops (the last to hit) and what it may drop.
    if (mob.kind->boss) {
        std::string drops = std::to_string(data_.goldType);
        if (mob.kind->drop) drops = std::to_string(mob.kind->drop->type) + "_" + drops;
        s.send(Writer(np::cNotifyMonAttackInfo).i(int32_t(hurt.id)).i(0).i(int32_t(me.id)).z(drops));
    }
    if (hurt.hp > 0) return;
    const int exp = mob.kind->exp;
    const std::string kind = mob.kind->name;
    kill(target, mob, me.id);  // ends the monster's record: mob is not used after this
    ++p.kills;
    countTaskKill(s, me.id, kind);
    gainExp(s, me.id, exp);
    if (onKilled) onKilled(me.id, hurt);
}

// The record is taken by value because the entry in mobs_ is erased halfway through and the drops
// still need it. The actor must still exist when this is called.
void LiveWorld::kill(uint32_t id, Mob mob, uint32_t by) {
    const World::Actor dead = *world_.actor(id);
    world_.tellViewers(dead, [&](Session& to) { to.send(state::die(id)); });
    const int64_t now = platform::nowMs();
    // The timer runs from the moment of death, independent of how long the corpse lies.
    if (!mob.once) respawns_.push_back({mob, now + mob.kind->respawnMs});
    mobs_.erase(id);
    // The corpse stays as an actor with 0 HP until tick clears it. With its mobs_ entry gone, it
    // can be neither hit nor take a turn.
    if (data_.corpseMs > 0) corpses_[id] = now + data_.corpseMs;
    else world_.removeActor(id);
    (void)by;
    auto place = [&](int type, const std::string& name, int64_t gold) {
        const auto [x, y] = world_.freeTileNear(dead.map, dead.x, dead.y);
        const uint32_t itemId = nextId_++;
        // gold above 0 marks a heap of money and 0 an item, which is how pickUp tells them apart.
        // Ids come from the same counter as monsters, so the two never share one.
        ground_[itemId] = Ground{type, gold, now + data_.groundMs};
        world_.addActor(World::Actor{.id = itemId, .type = native::GHOST_ITEM, .name = name, .map = dead.map, .x = x, .y = y,
                                     .look = type});
    };
    if (const int gold = roll(mob.kind->gold); gold > 0) place(data_.goldType, data_.goldName, gold);
    // A chance of 30 drops on rolls 1 to 30, 0 never drops and 100 always does.
    if (mob.kind->drop && std::uniform_int_distribution<int>(1, 100)(rng_) <= mob.kind->drop->chance)
        place(mob.kind->drop->type, mob.kind->drop->name, 0);
}

// Nothing is sent for zero or negative experience. The experience packet goes out once, after all
// level steps, with the remainder and the need of the final level.
void LiveWorld::gainExp(Session& s, uint32_t roleId, int64_t exp, int32_t flag) {
    if (exp <= 0) return;
    Progress& p = progress_[roleId];
    p.exp += exp;
    const int before = p.level;
    bool up = false;
    // One gain can pass several levels. With a table of {100, 200}, 350 points from level 1 leave
    // 250 at level 2, then 50 at level 3, which needs 300. Each need must be above 0 for the loop
    // to end.
    while (p.exp >= expToNext(p.level)) {
        p.exp -= expToNext(p.level);
        ++p.level;
        p.maxHp += data_.hpPerLevel;
        up = true;
    }
    s.send(state::expChange(double(p.exp), double(expToNext(p.level)), int32_t(exp), flag));
    if (!up) return;
    // A new level also heals fully, and the actor gets the same values so that others see them.
    p.hp = p.maxHp;
    if (World::Actor* me = world_.findActor(roleId)) {
        me->level = p.level;
        me->hp = p.hp;
        me->maxHp = p.maxHp;
    }
    s.send(state::levelChange(p.level, p.rebirth, int32_t(platform::nowMs() / 1000)));
    s.send(state::hpmpChange(roleId, p.hp, 50, p.maxHp, 50));
    // The level's gains, shown to the player.
    sendAttributes(s, roleId, 0);
    s.send(state::alert(kTopNotice, 0, "恭喜你升到" + std::to_string(p.level) + "级"));
    platform::log("testserver: session {}: reached level {}", s.number(), p.level);
    // Functions and skills of the role's job that open at the levels passed.
    const World::Actor* role = world_.actor(roleId);
    const int job = role ? role->job : 100;
    // Every level passed is announced, not just the last: going from 3 to 5 handles 4 and 5.
    for (int lv = before + 1; lv <= p.level; ++lv) {
        const platform::Json opened = script::funOpenAt(lv);
        if (!opened.is_null()) sendScriptPush(s, "FunManager", platform::encodeJson(opened));
        const platform::Json skill = script::skillOpenAt(lv, job);
        if (!skill.is_null()) sendScriptPush(s, "FunManager", platform::encodeJson(skill));
        const platform::Json guide = script::guideOpenedAt(lv);
        if (!guide.is_null()) sendScriptPush(s, "guide", platform::encodeJson(guide));
        // A previewed function opened: the widget turns to the next one.
        if (!opened.is_null() && opened.contains("data")) {
            // Asks for the level reached, not the one being announced, so after a jump the preview
            // does not show something already open.
            const platform::Json next = script::yugaoPreview(p.level);
            if (!next.is_null()) sendScriptPush(s, "openPanel", platform::encodeJson(next));
            else s.send(pushLua("closePanel", {{"name", "Panel_yugao"}}));
        }
    }
    if (onLevelUp) onLevelUp(s, roleId, before, p.level);
}

void LiveWorld::pickUp(Session& s, uint32_t item) {
    const World::Actor* me = world_.role(s);
    const World::Actor* a = world_.actor(item);
    auto it = ground_.find(item);
    if (!me || !a || it == ground_.end() || a->map != me->map) return;
    // The item may lie under the role or on one of the eight tiles around it.
    if (cheb(me->x, me->y, a->x, a->y) > 1) {
        s.send(state::alert(kLowerNotice, 0, "距离太远，无法拾取"));
        return;
    }
    Progress& p = progress_[me->id];
    // Entry and name are copied first, since erasing the entry and removing the actor end what it
    // and a point to.
    const Ground g = it->second;
    const std::string name = a->name;
    std::shared_ptr<bag::Bags> bags = bag::of(server_);
    if (!bags) bags = bag::install(server_);
    // Items go where the bag has room, beside what it holds (the first free position).
    if (g.gold <= 0 && !bags->gain(s, g.type, 1)) {
        s.send(state::alert(kLowerNotice, 0, "背包已满"));
        return;
    }
    ground_.erase(it);
    world_.removeActor(item);
    if (g.gold > 0) {
        // The purse is the one record while connected: script answers spend from it too.
        Purse& purse = purseOf(s.number());
        purse.gold += g.gold;
        // The record is brought level with the purse, so the gold survives the session and
        // sendStatus can load it next time.
        p.gold = purse.gold;
        s.send(purseChange(purse, double(g.gold)));
        s.send(state::alert(kLowerNotice, 0, "获得" + name + std::to_string(g.gold)));
        return;
    }
    s.send(state::alert(kLowerNotice, 0, "获得" + name));
}

// A monster with a role to fight closes in and strikes; one without wanders near its spawn tile
// and picks a fight with a role in sight when it is aggressive.
void LiveWorld::mobTurn(uint32_t id, Mob& mob, int64_t now) {
    World::Actor* self = world_.findActor(id);
    if (!self || self->hp <= 0) return;
    World::Actor* role = mob.target ? world_.findActor(mob.target) : nullptr;
    if (role) {
        const Progress* p = progress(role->id);
        // The chase is measured from the spawn tile to the role, not from the monster. With leash
        // 8 it gives up once the role is more than 16 tiles from there.
        if (role->map != mob.map || (p && p->dead) || cheb(role->x, role->y, mob.spawnX, mob.spawnY) > mob.kind->leash * 2) {
            mob.target = 0;
            role = nullptr;
        }
    }
    // Sight 0 makes a monster peaceful: it fights only after hit has set its target. Otherwise the
    // first fitting role in the list is taken, which need not be the nearest.
    if (!role && mob.kind->sight > 0) {
        for (const auto& [rid, a] : world_.actors()) {
            const Progress* p = progress(rid);
            // Roles of sessions only: the world's demo players are not fought.
            if (a.type == native::GHOST_PLAYER && a.session && a.map == mob.map && (!p || !p->dead) &&
                cheb(a.x, a.y, self->x, self->y) <= mob.kind->sight) {
                mob.target = rid;
                role = world_.findActor(rid);
                break;
            }
        }
    }
    // A monster beside its foe stays put, even while waiting for its next strike. Attack and move
    // timers are separate, so a fresh step does not delay a blow.
    if (role && cheb(role->x, role->y, self->x, self->y) <= 1) {
        if (now >= mob.nextAttack) {
            mob.nextAttack = now + mob.kind->attackMs;
            strike(id, mob, *role);
        }
        return;
    }
    if (now < mob.nextMove) return;
    // With moveMs 600 the next step comes 600 to 900 ms later. The time is used up even when the
    // step turns out to be blocked.
    mob.nextMove = now + mob.kind->moveMs + std::uniform_int_distribution<int>(0, mob.kind->moveMs / 2)(rng_);
    int dir;
    if (role) {
        dir = World::directionTo(self->x, self->y, role->x, role->y);
    } else if (cheb(self->x, self->y, mob.spawnX, mob.spawnY) >= mob.kind->leash) {
        dir = World::directionTo(self->x, self->y, mob.spawnX, mob.spawnY);
    } else {
        // Idle monsters stand still half of the time.
        dir = std::uniform_int_distribution<int>(-7, 7)(rng_);
    }
    if (dir < 0) return;
    if (!world_.moveActor(id, dir, false) && role) {
        // Round an obstacle by the neighbouring directions.
        if (!world_.moveActor(id, (dir + 1) & 7, false)) world_.moveActor(id, (dir + 7) & 7, false);
    }
}

void LiveWorld::strike(uint32_t mobId, Mob& mob, World::Actor& role) {
    Progress& p = progress_[role.id];
    if (p.dead) return;
    World::Actor* self = world_.findActor(mobId);
    if (self) {
        // directionTo can be negative when there is no direction to give; the packet and the actor
        // need one from 0 to 7.
        self->dir = std::max(0, World::directionTo(self->x, self->y, role.x, role.y));
        const World::Actor attacker = *self;
        world_.tellViewers(attacker, [&](Session& to) {
            to.send(Writer(np::cNotifyAttack).u(attacker.id).b(attacker.dir).u(role.id));
        });
    }
    // spokeTo remembers the last foe addressed, so the shout comes once per foe and not with each
    // blow.
    if (self && !mob.kind->chat.empty() && mob.spokeTo != role.id) {
        // A shout when it starts on a foe: a bubble over the monster.
        mob.spokeTo = role.id;
        const uint32_t speaker = self->id;
        world_.tellViewers(*self, [&](Session& to) {
            to.send(Writer(np::cNotifyMonsterChat).i(int32_t(speaker)).z(mob.kind->chat));
        });
    }
    // Limited to the HP left, so the role stops at exactly 0. The record and the actor are then
    // set to the same value.
    const int dmg = std::min(p.hp, roll(mob.kind->hit));
    p.hp -= dmg;
    role.hp = p.hp;
    const World::Actor hurt = role;
    world_.tellViewers(hurt, [&](Session& to) { to.send(state::injury(hurt.id, hurt.hp, -dmg, mobId)); });
    if (p.hp > 0) return;
    p.dead = true;
    // tick revives the role at this time unless a request does so earlier. Other monsters after
    // the role drop it on their next turn, when they see it is dead.
    p.reviveAt = platform::nowMs() + data_.reviveMs;
    mob.target = 0;
    world_.tellViewers(hurt, [&](Session& to) { to.send(state::die(hurt.id)); });
    if (Session* s = world_.sessionOfRole(role.id)) {
        s->send(state::alert(kTopNotice, 0, "你被" + mob.kind->name + "击败了"));
        // The death dialog: revive at home or in place; the timed revival stays as the fallback.
        s->send(pushLua("openPanel", {{"name", "Panel_relive"}}));
        // The first push opens the panel and this one fills it. freeTimes is the same counter
        // reviveOnRequest takes from.
        s->send(pushLua("Panel_relive", {{"cmd", "reliveopen"},
                                         {"extend", {{"freeTimes", p.freeRevives}, {"needVcoin", kReliveVcoin},
                                                     {"enemy", mob.kind->name}, {"vip", 0}}}}));
        platform::log("testserver: session {}: {} was killed by {}", s->number(), role.name, mob.kind->name);
    }
}

// Finds the session's role, then a teleporter on its map, and moves the role to the chosen place.
// False means nothing was moved: the role is dead or absent, the map has no teleporter, or the
// choice does not exist.
bool LiveWorld::teleportOnRequest(int sessionNumber, int list, int index) {
    for (const auto& [id, a] : world_.actors()) {
        if (a.session != sessionNumber || a.type != native::GHOST_PLAYER) continue;
        Session* s = world_.sessionOfRole(id);
        const Progress* p = progress(id);
        if (!s || (p && p->dead) || list < 0 || list > 2) return false;
        const auto npc = std::find_if(npcs_.begin(), npcs_.end(), [&](const auto& e) {
            const World::Actor* at = world_.actor(e.first);
            return at && at->map == a.map && e.second->teleporter();
        });
        if (npc == npcs_.end()) return false;
        const auto& places = npc->second->teleport[list];
        // index counts from 1, so with three places 1 to 3 are valid and 3 means places[2]. It is
        // tested against 1 first, so the subtraction cannot go below 0. The place's map must also
        // be loaded.
        if (index < 1 || size_t(index) > places.size() || !world_.map(places[size_t(index - 1)].map)) return false;
        const auto& place = places[size_t(index - 1)];
        const auto [x, y] = world_.freeTileNear(place.map, place.x, place.y);
        world_.changeMap(*s, place.map, x, y);
        return true;
    }
    return false;
}

bool LiveWorld::directFly(Session& s, int flyId) {
    const World::Actor* me = world_.role(s);
    const Progress* p = me ? progress(me->id) : nullptr;
    // Ids of 0 or below are refused before the search, so NPCs left at flyId 0 cannot be reached
    // this way.
    if (!me || flyId <= 0 || (p && p->dead)) return false;
    for (const auto& [id, n] : npcs_) {
        if (n->flyId != flyId) continue;
        // Aims at the tile next to the NPC, one further in y, or a free one near that.
        const auto [x, y] = world_.freeTileNear(n->map, n->x, n->y + 1);
        world_.changeMap(s, n->map, x, y);
        return true;
    }
    return false;
}

// Reviving in place costs one free revival, going to the start tile costs none. When none is left
// the role stays dead and the timed revival still applies.
bool LiveWorld::reviveOnRequest(int sessionNumber, bool inPlace) {
    for (auto& [id, p] : progress_) {
        Session* s = world_.sessionOfRole(id);
        if (!s || s->number() != sessionNumber || !p.dead) continue;
        if (inPlace) {
            if (p.freeRevives > 0) {
                --p.freeRevives;
            } else {
                platform::log("testserver: session {}: no free revival left", sessionNumber);
                return false;
            }
        }
        revive(id, inPlace);
        return true;
    }
    return false;
}

// The record is restored even if the role has no session or actor; the packets and the move need
// both.
void LiveWorld::revive(uint32_t roleId, bool inPlace) {
    Progress& p = progress_[roleId];
    p.dead = false;
    p.hp = p.maxHp;
    Session* s = world_.sessionOfRole(roleId);
    World::Actor* me = world_.findActor(roleId);
    if (!s || !me) return;
    me->hp = p.hp;
    s->send(pushLua("closePanel", {{"name", "Panel_relive"}}));
    // Back to the start tile (or where it fell), then the HP that lifts the dead role up again.
    const auto [x, y] = inPlace ? std::pair{me->x, me->y} : world_.freeTileNear(data_.startMap, data_.startX, data_.startY);
    // The map name is passed as a copy, as changeMap works on the actor that holds the original.
    world_.changeMap(*s, inPlace ? std::string(me->map) : data_.startMap, x, y);
    world_.tellViewers(*me, [&](Session& to) { to.send(state::hpmpChange(roleId, p.hp, 50, p.maxHp, 50, p.maxHp)); });
}

void LiveWorld::tick() {
    const int64_t now = platform::nowMs();
    // Neither mobTurn nor strike adds or erases monsters, which this loop depends on. Respawns
    // therefore wait until it has finished.
    for (auto& [id, mob] : mobs_) mobTurn(id, mob, now);
    for (size_t i = 0; i < respawns_.size();) {
        if (respawns_[i].at <= now) {
            // Copied before the erase destroys the entry. The index stays, because the next entry
            // moves into this place.
            Mob mob = respawns_[i].mob;
            respawns_.erase(respawns_.begin() + long(i));
            spawn(mob);
        } else {
            ++i;
        }
    }
    for (auto& [id, p] : progress_)
        if (p.dead && p.reviveAt <= now && world_.actor(id)) revive(id);
    // NPCs with a line say it to the roles around now and then.
    for (const auto& [id, n] : npcs_) {
        if (n->echo.empty()) continue;
        int64_t& at = echoAt_[id];
        // 0 means not scheduled yet, so an NPC first speaks one full interval after the first
        // tick.
        if (at == 0) at = now + n->echoMs;
        if (now < at) continue;
        at = now + n->echoMs;
        if (const World::Actor* a = world_.actor(id))
            world_.tellViewers(*a, [&](Session& to) { to.send(pushLua("npc_echo", {{"id", id}, {"talk_str", n->echo}})); });
    }
    for (auto it = corpses_.begin(); it != corpses_.end();) {
        if (it->second <= now) {
            world_.removeActor(it->first);
            // erase returns the next entry, so the loop advances only when nothing was removed.
            it = corpses_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = ground_.begin(); it != ground_.end();) {
        if (it->second.until <= now) {
            // The actor and its ground_ entry go together; pickUp needs both to hand anything
            // over.
            world_.removeActor(it->first);
            it = ground_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace testserver
