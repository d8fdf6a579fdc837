// Reading the living world's data (tools/testserver/world/play.json).
#include <fstream>
#include <sstream>

#include "platform/Json.h"
#include "testserver/world/DataReader.h"
#include "testserver/world/LiveWorld.h"

namespace testserver {

// Turns the JSON text into a LiveWorldData section by section, with ok carried from one to the
// next: once a section fails, the later ones are skipped, so the first reason stays in error.
// Fields are read into a local d that starts with the struct's defaults, so what the text leaves
// out keeps them. A failure anywhere returns nothing, never a half-filled world. load wraps this
// for files and puts the file name before the reason.
std::optional<LiveWorldData> LiveWorldData::parse(const std::string& text, std::string& error) {
    error.clear();
    auto doc = platform::decodeJson(text, &error);
    if (!doc) return std::nullopt;
    if (!doc->is_object()) {
        error = "the world is not a JSON object";
        return std::nullopt;
    }
    const platform::Json& j = *doc;
    LiveWorldData d;
    bool ok = true;
    // Without a start object the role starts at the struct's own tile, "novice" 20, 12.
    if (isObject(j, "start")) {
        Reader r{j["start"], "start", error};
        ok = r.text("map", d.startMap, true) && r.integer("x", d.startX, true) && r.integer("y", d.startY, true);
    }
    if (ok && isArray(j, "mapGraph")) {
        for (const auto& e : j["mapGraph"]) {
            // The size and both types are tested before the strings are taken below, since the
            // conversion needs real strings. One bad pair rejects the whole world.
            if (!e.is_array() || e.size() != 2 || !e[0].is_string() || !e[1].is_string()) {
                error = "mapGraph: an entry is not [from, to]";
                return std::nullopt;
            }
            d.mapGraph.emplace_back(e[0].get<std::string>(), e[1].get<std::string>());
        }
    }
    if (ok && isObject(j, "player")) {
        Reader r{j["player"], "player", error};
        ok = r.integer("hp", d.hp) && r.integer("hpPerLevel", d.hpPerLevel) && r.range("hit", d.hit) &&
             r.integer("hitPerLevel", d.hitPerLevel) && r.integer("reach", d.reach) &&
             r.integer("skillReach", d.skillReach) && r.integer("reviveMs", d.reviveMs) &&
             r.integer("heavyEvery", d.heavyEvery) && r.integer("heavyTimes", d.heavyTimes) &&
             r.integer("gold", d.startGold);
        if (ok && r.has("levelExp")) {
            const auto& v = j["player"]["levelExp"];
            if (!v.is_array()) ok = r.fail("\"levelExp\" is not a list");
            // ok is part of the loop condition, so a "levelExp" that is no list is never walked
            // and the first bad value ends the reading. With [100, 0, 300] the 100 is stored, the
            // 0 fails and 300 is not looked at.
            for (size_t i = 0; ok && i < v.size(); ++i) {
                if (!v[i].is_number_integer() || v[i].get<int>() <= 0) ok = r.fail("\"levelExp\" holds a value below 1");
                else d.levelExp.push_back(v[i].get<int>());
            }
        }
        // These limits are tested after the reads, so they hold for defaults and given values
        // alike. heavyTimes may be 1, which makes a heavy blow as strong as a plain one.
        if (ok && d.hp <= 0) ok = r.fail("\"hp\" is below 1");
        if (ok && d.heavyTimes < 1) ok = r.fail("\"heavyTimes\" is below 1");
        if (ok && d.startGold < 0) ok = r.fail("\"gold\" is below 0");
    }
    if (ok && isObject(j, "gold")) {
        Reader r{j["gold"], "gold", error};
        ok = r.integer("type", d.goldType) && r.text("name", d.goldName);
    }
    if (ok) {
        // These two times stand at the top level of the document, so the reader takes the root
        // itself; "world" is only the name it reports under.
        Reader r{j, "world", error};
        ok = r.integer("groundMs", d.groundMs) && r.integer("corpseMs", d.corpseMs);
    }
    // The lambda handles one entry and returns false to reject it. An NPC joins d.npcs only after
    // all its checks, and the ok in front keeps a failed earlier section from being overwritten by
    // an error here.
    ok = ok && eachEntry(j, "npcs", "npc", error, [&](Reader& r) {
        Npc n;
        if (!(r.text("name", n.name, true) && r.text("map", n.map, true) && r.integer("x", n.x, true) &&
              r.integer("y", n.y, true) && r.integer("look", n.look) && r.text("talk", n.talk, true) && r.text("bye", n.bye) &&
              r.text("task", n.task) && r.text("taskDesc", n.taskDesc) && r.text("taskDoneDesc", n.taskDoneDesc) &&
              r.text("taskAward", n.taskAward) && r.text("taskMon", n.taskMon) && r.integer("taskNum", n.taskNum) &&
              r.integer("flyId", n.flyId) && r.text("echo", n.echo) &&
              r.integer("echoMs", n.echoMs)))
            return false;
        // Tested even for an NPC without an echo line; the default of 15000 passes.
        if (n.echoMs <= 0) return r.fail("\"echoMs\" is below 1");
        if (isObject(r.obj, "teleport")) {
            // The order of the keys fixes the index in Npc::teleport: 0 safe places, 1 dungeons, 2
            // special places. teleportOnRequest takes the same list numbers, so swapping keys here
            // would send roles to places of another list.
            const char* keys[3] = {"maps", "mapd", "mapp"};
            for (int k = 0; k < 3; ++k) {
                // A list left out stays empty; with all three empty the NPC is no teleporter.
                if (!r.obj["teleport"].contains(keys[k])) continue;
                const auto& list = r.obj["teleport"][keys[k]];
                if (!list.is_array()) return r.fail(std::string("teleport \"") + keys[k] + "\" is not a list");
                for (size_t i = 0; i < list.size(); ++i) {
                    // Errors count places from 1, as teleportOnRequest does: the second entry of
                    // "mapd" is reported as "teleport mapd 2". The reader is made before the
                    // object test so that this failure carries the place too.
                    Reader pr{list[i], r.where + " teleport " + keys[k] + " " + std::to_string(i + 1), error};
                    Npc::Place p;
                    if (!list[i].is_object()) return pr.fail("not an object");
                    // The key "map" is the label shown, not the destination: the map to go to is
                    // under "to".
                    if (!(pr.text("map", p.label, true) && pr.text("desp", p.note) && pr.text("to", p.map, true) &&
                          pr.integer("x", p.x, true) && pr.integer("y", p.y, true)))
                        return false;
                    n.teleport[k].push_back(std::move(p));
                }
            }
        }
        d.npcs.push_back(std::move(n));
        return true;
    });
    ok = ok && eachEntry(j, "monsters", "monster", error, [&](Reader& r) {
        Monster m;
        if (!(r.text("name", m.name, true) && r.text("map", m.map, true) && r.integer("look", m.look) &&
              r.integer("hp", m.hp, true) && r.integer("ac", m.ac) && r.range("hit", m.hit) && r.integer("exp", m.exp) &&
              r.range("gold", m.gold) &&
              r.integer("sight", m.sight) && r.integer("moveMs", m.moveMs) && r.integer("attackMs", m.attackMs) &&
              r.integer("respawnMs", m.respawnMs) && r.integer("leash", m.leash) && r.text("chat", m.chat)))
            return false;
        if (m.hp <= 0) return r.fail("\"hp\" is below 1");
        // The defence is subtracted from a blow, so a negative one would make blows stronger.
        if (m.ac < 0) return r.fail("\"ac\" is below 0");
        if (r.obj.contains("boss")) {
            if (!r.obj["boss"].is_boolean()) return r.fail("\"boss\" is not true or false");
            m.boss = r.obj["boss"].get<bool>();
        }
        // respawnMs may be 0, while the other two must be at least 1.
        if (m.moveMs <= 0 || m.attackMs <= 0 || m.respawnMs < 0) return r.fail("a time is below 1 ms");
        if (isObject(r.obj, "drop")) {
            Reader dr{r.obj["drop"], r.where + " drop", error};
            Drop drop;
            if (!(dr.integer("type", drop.type, true) && dr.text("name", drop.name, true) &&
                  dr.integer("chance", drop.chance, true)))
                return false;
            m.drop = drop;
        }
        // The isArray test comes first, so the list is looked up only when it is there. Every kind
        // needs a tile of its own, even one that a raid brings to other tiles.
        if (!isArray(r.obj, "at") || r.obj["at"].empty()) return r.fail("\"at\" lists no tile");
        for (const auto& t : r.obj["at"]) {
            if (!t.is_array() || t.size() != 2 || !t[0].is_number_integer() || !t[1].is_number_integer())
                return r.fail("\"at\" holds an entry that is not [x, y]");
            m.at.emplace_back(t[0].get<int>(), t[1].get<int>());
        }
        d.monsters.push_back(std::move(m));
        return true;
    });
    ok = ok && eachEntry(j, "players", "player", error, [&](Reader& r) {
        Player p;
        if (!(r.text("name", p.name, true) && r.text("map", p.map, true) && r.integer("x", p.x, true) &&
              r.integer("y", p.y, true) && r.integer("look", p.look) && r.integer("job", p.job) &&
              r.integer("gender", p.gender) && r.integer("vip", p.vip) && r.text("spouse", p.spouse) &&
              r.text("guild", p.guild) && r.integer("team", p.team) && r.integer("aura", p.aura) &&
              r.integer("shield", p.shield) && r.lines("chat", p.chat) && r.text("reply", p.reply) &&
              r.integer("chatMs", p.chatMs) && r.integer("level", p.level) && r.integer("power", p.power) &&
              r.integer("wing", p.wing) && r.text("title", p.title) && r.integer("guildRank", p.guildRank) &&
              r.integer("fabao", p.fabao)))
            return false;
        if (p.chatMs <= 0) return r.fail("\"chatMs\" is below 1");
        // Asking for the key first tells a missing list, which leaves the player wearing nothing,
        // from a value of the wrong type, which is an error.
        if (r.has("worn")) {
            if (!isArray(r.obj, "worn")) return r.fail("\"worn\" is not a list");
            for (const auto& t : r.obj["worn"]) {
                if (!t.is_array() || t.size() != 2 || !t[0].is_number_integer() || !t[1].is_number_integer())
                    return r.fail("a \"worn\" entry is not [position, type]");
                p.worn.emplace_back(t[0].get<int>(), t[1].get<int>());
            }
        }
        d.players.push_back(std::move(p));
        return true;
    });
    ok = ok && eachEntry(j, "statuses", "status", error, [&](Reader& r) {
        Status st;
        if (!(r.integer("id", st.id, true) && r.integer("seconds", st.seconds, true) && r.integer("param", st.param, true)))
            return false;
        if (st.id < 0 || st.id > 32767) return r.fail("\"id\" is not a status id");
        // The struct's default of 0 seconds would fail here, so a status has to state its
        // duration.
        if (st.seconds <= 0) return r.fail("\"seconds\" is below 1");
        d.statuses.push_back(st);
        return true;
    });
    // An object of names to whole numbers within [low, high]; false with the reason otherwise.
    auto namedNumbers = [&](const char* key, int low, int high, const std::string& what, std::map<std::string, int>& out) {
        // A missing key counts as success and leaves out untouched.
        if (!j.contains(key)) return true;
        if (!j[key].is_object()) {
            error = std::string("world: \"") + key + "\" is not an object";
            return false;
        }
        for (const auto& [name, n] : j[key].items()) {
            // Both bounds are allowed values. For "minimaps" with 0 to 99999, a map "a" with
            // 100000 gives: minimaps: "a" is not a picture number.
            if (!n.is_number_integer() || n.get<int>() < low || n.get<int>() > high) {
                error = std::string(key) + ": \"" + name + "\" is not " + what;
                return false;
            }
            out[name] = n.get<int>();
        }
        return true;
    };
    // Returns at once because the result is not stored in ok; names already copied go away with d.
    if (ok && !namedNumbers("minimaps", 0, 99999, "a picture number", d.minimaps)) return std::nullopt;
    // Accounts by name: each an object with its start level and rebirth.
    auto readAccount = [&](const std::string& name, const platform::Json& v) {
        Reader r{v, "account " + name, error};
        Account a;
        if (!v.is_object()) return r.fail("not an object");
        if (!(r.integer("level", a.level, true) && r.integer("rebirth", a.rebirth) && r.integer("vip", a.vip) && r.flag("gm", a.gm) &&
              r.flag("playLimit", a.playLimit) && r.integer("companion", a.companion) && r.text("note", a.note)))
            return false;
        // The limits are inclusive: level 1000 passes, 1001 rejects the whole world, not just this
        // account.
        if (a.level < 1 || a.level > 1000) return r.fail("\"level\" is not from 1 to 1000");
        if (a.rebirth < 0 || a.rebirth > 20) return r.fail("\"rebirth\" is not from 0 to 20");
        if (a.vip < 0 || a.vip > 15) return r.fail("\"vip\" is not from 0 to 15");
        if (a.companion < 0 || a.companion > 100) return r.fail("\"companion\" is not from 0 to 100");
        d.accounts[name] = a;
        return true;
    };
    if (ok && j.contains("accounts")) {
        if (!j["accounts"].is_object()) {
            error = "world: \"accounts\" is not an object";
            return std::nullopt;
        }
        for (const auto& [name, v] : j["accounts"].items())
            if (!readAccount(name, v)) return std::nullopt;
    }
    // Read last, so d.monsters is already filled when parseRaid gets d.
    if (ok && isObject(j, "raid")) ok = parseRaid(Reader{j["raid"], "raid", error}, d);
    // The common exit for sections that only cleared ok; the reason is already in error.
    if (!ok) return std::nullopt;
    return d;
}

std::optional<LiveWorldData> LiveWorldData::load(const std::string& file, std::string& error) {
    // Binary mode hands the bytes to parse as they are, without line-end translation.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file + ": cannot be read";
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    auto d = parse(text.str(), error);
    // parse clears error at its start, so the text here is its own reason. With "play.json" and an
    // array at the top, the caller gets "play.json: the world is not a JSON object".
    if (!d) error = file + ": " + error;
    return d;
}

}  // namespace testserver
