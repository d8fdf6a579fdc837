#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "testserver/RebirthPage.h"
#include "testserver/RoleView.h"
#include "testserver/script/maintask.h"
#include "testserver/world/World.h"

namespace testserver {

class GameServer;
class Session;

// What the living world of local play holds, read from a JSON file (tools/testserver/world/
// play.json): the start tile, the role's growth, the NPCs and the monster kinds with their spawn
// tiles.
struct LiveWorldData {
    struct Range {
        int low = 1, high = 1;
    };
    struct Npc {
        std::string name, map;
        int x = 0, y = 0, look = 0;
        std::string talk, bye;
        // A task to give and take back: its name, the offer, the hand-in text and the reward item.
        std::string task, taskDesc, taskDoneDesc, taskAward;
        // The kills the task asks for before it can be handed in: taskNum monsters named taskMon
        // (none: at once). The accepted task is the tracker's main task until it is handed in.
        std::string taskMon;
        int taskNum = 0;
        // The teleporter's direct-fly id (0: none), shown on the world map.
        int flyId = 0;
        // A line it says to those around every echoMs (a speech bubble).
        std::string echo;
        int echoMs = 15000;
        // A teleporter's places: three lists (safe places, dungeons, special places).
        struct Place {
            std::string label, note, map;
            int x = 0, y = 0;
        };
        std::vector<Place> teleport[3];
        bool teleporter() const { return !teleport[0].empty() || !teleport[1].empty() || !teleport[2].empty(); }
    };
    // Another player standing in the world, decorated (VIP, spouse, guild, camp, aura, shield).
    struct Player {
        std::string name, map, spouse, guild;
        int x = 0, y = 0, look = 0, job = 100, gender = 200, vip = 0, team = 0, aura = 0, shield = 0;
        // Talk: world-channel lines taken in turn about every chatMs to the roles around (none
        // said again within a minute), the answer to a whisper.
        std::vector<std::string> chat;
        std::string reply;
        int chatMs = 20000;
        // What another role's equipment view shows: level, power, wing stage, worn {position, type}.
        int level = 1, power = 0, wing = 0;
        std::vector<std::pair<int, int>> worn;
        // Told in the avatar change after the meet: title ("kind|picture"), guild rank (102
        // member, 200 vice leader, 1000 leader), magic-weapon stage.
        std::string title;
        int guildRank = 0, fabao = 0;
    };
    // A status every role has on entering: id, seconds, parameter.
    struct Status {
        int id = 0, seconds = 0, param = 0;
    };
    struct Drop {
        int type = 0;
        std::string name;
        int chance = 0;  // percent
    };
    struct Monster {
        std::string name, map;
        int look = 0, hp = 1, exp = 0;
        int ac = 0;  // defence: taken off every blow it gets (a blow does at least 1)
        Range hit, gold;
        int sight = 0;  // tiles within which it attacks a role unprovoked; 0: only when hit
        int moveMs = 1000, attackMs = 1000, respawnMs = 5000, leash = 6;
        // A boss: its meet carries the boss flag and each hit tells the attacker who owns the drops.
        bool boss = false;
        // What it shouts when it starts fighting a role (empty: nothing).
        std::string chat;
        std::optional<Drop> drop;
        std::vector<std::pair<int, int>> at;
    };
    // The activity task's monster raid: when the tracker's count-down ends, a pack of the monster
    // kind comes to the map at the tiles, told with the alert; when the last of them is down the
    // cleared line is told and the count-down of countdownS seconds starts again.
    struct Raid {
        std::string monster, map, alert, cleared;
        int countdownS = 300;
        std::vector<std::pair<int, int>> at;
    };
    std::optional<Raid> raid;
    std::string startMap = "novice";
    int startX = 20, startY = 12;
    std::vector<std::pair<std::string, std::string>> mapGraph;
    int hp = 100, hpPerLevel = 20, hitPerLevel = 2, reach = 2, skillReach = 8, reviveMs = 3000;
    int startGold = 0;  // the gold a new role starts with
    Range hit{10, 15};
    // A role's blow is a roll within the attack of its job (hit, and hitPerLevel more a level, with
    // what its worn equipment adds) less the target's defence. Every heavyEvery-th blow (0: none)
    // is heavyTimes as strong: its injury tells the whole blow, so the client's strike number
    // shows; the HP lost is what the monster had.
    int heavyEvery = 0;
    int heavyTimes = 2;
    std::vector<int> levelExp;  // experience of each level's step to the next
    int goldType = 19000;
    std::string goldName = "金币";
    int groundMs = 60000;
    // How long a dead monster lies before it leaves sight (its death is seen on the client).
    int corpseMs = 0;
    std::vector<Npc> npcs;
    std::vector<Monster> monsters;
    std::vector<Player> players;
    std::vector<Status> statuses;
    // The minimap picture number of each map (the same numbers as the generated art's).
    std::map<std::string, int> minimaps;
    // Where a new role of an account starts (level 1, no rebirth for accounts not listed), and
    // what that stage opens (for the reader of the file).
    struct Account {
        int level = 1, rebirth = 0, vip = 0;
        bool gm = false;  // a game master: the server opens the GM screen as the role enters
        bool playLimit = false;  // under the minors' play-time limit: told at each entry
        int companion = 0;       // the level of the war-god companion the role has (0 none)
        std::string note;
    };
    std::map<std::string, Account> accounts;

    // Parses the data; nothing, with the reason in error, when a field is missing or wrong.
    static std::optional<LiveWorldData> parse(const std::string& text, std::string& error);
    static std::optional<LiveWorldData> load(const std::string& file, std::string& error);
};

// The living world on top of World: monsters that wander, chase and hit back, roles whose HP
// stays lowered, deaths and revivals, gold and items on the ground, experience and levels, NPC
// talk and map names announced on arrival. Timed behaviour runs at the server's ticks on the
// platform clock, so tests step it.
class LiveWorld {
public:
    struct Progress {
        int level = 1;
        int rebirth = 0;
        int64_t exp = 0;
        int64_t gold = 0;
        int hp = 0, maxHp = 0;
        bool dead = false;
        int64_t reviveAt = 0;
        int freeRevives = 3;  // revivals in place that cost no ingots
        int blows = 0;        // blows struck, for the heavy ones
        bool metChief = false;  // the tracker's first main task is done
        int vip = 0;
        int64_t vipExp = 0;
        bool gm = false;
        bool playLimit = false;
        int companion = 0;
        int64_t playedMs = 0;   // time in the world in earlier sessions
        int64_t enteredAt = 0;  // when the role last entered
        int kills = 0;
        RebirthPage rebirthPage;
    };

    LiveWorld(GameServer& server, World& world, LiveWorldData data, uint32_t seed = std::random_device{}());
    ~LiveWorld();
    LiveWorld(const LiveWorld&) = delete;
    LiveWorld& operator=(const LiveWorld&) = delete;

    // Places NPCs and monsters and answers skills, talk and pick-ups (World::install first). The
    // world must outlive the server's handlers; so must this object.
    void install();
    // Runs what is due at the platform clock's time (the server calls it at every tick).
    void tick();

    const LiveWorldData& data() const { return data_; }
    // A role's growth, kept by role id across sessions (nullptr before it first entered).
    const Progress* progress(uint32_t roleId) const;
    // The rebirth page's state of a role, kept with its growth (nullptr before it first entered).
    RebirthPage* rebirthPage(uint32_t roleId);
    // The role as the answers that show it read it (nothing before it first entered): its growth,
    // and the attributes of its level and job with those of what it wears (the bags of the server).
    std::optional<RoleView> roleView(uint32_t roleId) const;
    // Sets the role's level and rebirth (the rebirth page's rebirth and level exchange) and tells
    // its client: the level message, HP, attributes and the gate's rows a rebirth opens. False
    // without such a role or for a level below 1 or a rebirth below 0.
    bool setGrowth(Session& s, uint32_t roleId, int level, int rebirth);
    // Tells the role's client its attributes (the role sheet's numbers), as after a change of
    // what it wears.
    // flag 1: the client shows no gain toast (the entry, a sheet refresh); 0: a gain to show.
    void sendAttributes(Session& s, uint32_t roleId, int32_t flag = 1);
    // Experience a level needs to reach the next one.
    int64_t expToNext(int level) const;
    // The death dialog's answers ("reliveback", "relivelocal") of a session's dead role: at the
    // start point or where it fell (a free revival, else the ingot price). False when the session
    // has no dead role or a revival in place is neither free nor paid.
    bool reviveOnRequest(int sessionNumber, bool inPlace);
    static constexpr int kReliveVcoin = 200;
    // Experience given by a script (a reward), with the change flag the message carries.
    void awardExp(Session& s, uint32_t roleId, int64_t exp, int32_t flag = 0) { gainExp(s, roleId, exp, flag); }
    // Told after a monster died and its killer got the experience: the killer and the monster.
    std::function<void(uint32_t by, const World::Actor& dead)> onKilled;
    // A role's level-up from `before` to `after`, after its own messages.
    std::function<void(Session& s, uint32_t roleId, int before, int after)> onLevelUp;
    // The account a role plays on ("" when not known), for the accounts' start levels.
    std::function<std::string(const World::Actor& role)> accountOf;
    // The teleporter screen's request: the place at that 1-based index of a list (0 safe places,
    // 1 dungeons, 2 special places). False for an index out of its list or a session without a
    // living role.
    bool teleportOnRequest(int sessionNumber, int list, int index);
    // Monsters of the named kind near the tiles of the map that do not come back once killed (an
    // event's); their ids, none for a kind the world does not have.
    std::vector<uint32_t> spawnOnce(const std::string& kind, const std::string& map,
                                    const std::vector<std::pair<int, int>>& at);
    bool alive(uint32_t monster) const { return mobs_.count(monster) != 0; }
    // A direct fly to the NPC of that fly id: the free tile nearest to it. False when none has it.
    bool directFly(Session& s, int flyId);

private:
    struct Mob {
        const LiveWorldData::Monster* kind = nullptr;
        std::string map;
        int spawnX = 0, spawnY = 0;
        uint32_t target = 0;  // the role it fights
        uint32_t spokeTo = 0;  // the foe it shouted at
        int64_t nextMove = 0, nextAttack = 0;
        bool once = false;  // an event's: gone for good when killed
    };
    struct Respawn {
        Mob mob;
        int64_t at = 0;
    };
    struct Ground {
        int type = 0;
        int64_t gold = 0;  // above 0: gold of that amount
        int64_t until = 0;
    };

    int roll(LiveWorldData::Range r);
    // The role's attributes and the attack range of its job among them (RoleSheet.cpp).
    std::vector<int32_t> attributesOf(uint32_t roleId) const;
    LiveWorldData::Range attackOf(uint32_t roleId) const;
    uint32_t spawn(Mob mob);
    void hit(Session& s, World::Actor& me, uint32_t target, int reach);
    // Takes the monster's record by value: it is erased here.
    void kill(uint32_t id, Mob mob, uint32_t by);
    // The tasks of NPCs (LiveTasks.cpp). A talk with a task NPC: offered, then handed in once its
    // kills are made; the dialogue's answer moves it on, and the tracker follows it as the main
    // task. False when the NPC answers with its plain lines.
    bool taskTalk(Session& s, uint32_t roleId, uint32_t npc, const LiveWorldData::Npc& n, const std::string& choice);
    // Talking to the village chief completes the tracker's demo main task, once per entry.
    void chiefTalk(Session& s, uint32_t roleId, const LiveWorldData::Npc& n);
    static void showEffect(Session& s, const char* effect);
    // A kill counted toward the role's accepted tasks.
    void countTaskKill(Session& s, uint32_t roleId, const std::string& kind);
    // The tracker's demo starts over at each entry (scene "afterEnterGame"): so do the role's
    // task talks.
    void startTasksOver(uint32_t roleId);
    static script::NpcTask npcTask(const LiveWorldData::Npc& n);
    void gainExp(Session& s, uint32_t roleId, int64_t exp, int32_t flag = 0);
    void pickUp(Session& s, uint32_t item);
    void mobTurn(uint32_t id, Mob& mob, int64_t now);
    void strike(uint32_t mobId, Mob& mob, World::Actor& role);
    void revive(uint32_t roleId, bool inPlace = false);
    void sendStatus(Session& s, uint32_t roleId);

    GameServer& server_;
    World& world_;
    LiveWorldData data_;
    std::mt19937 rng_;
    uint32_t nextId_ = 300001;
    std::map<uint32_t, Mob> mobs_;
    std::vector<Respawn> respawns_;
    std::map<uint32_t, Ground> ground_;
    std::map<uint32_t, Progress> progress_;
    std::map<uint32_t, const LiveWorldData::Npc*> npcs_;
    std::map<uint32_t, int64_t> echoAt_;
    std::map<uint32_t, int64_t> corpses_;  // dead monsters still in sight, until
    // Task steps by role and NPC: 1 accepted, 2 handed in.
    std::map<std::pair<uint32_t, uint32_t>, int> taskSteps_;
    // Kills toward an accepted task, by role and task NPC.
    std::map<std::pair<uint32_t, uint32_t>, int> taskKills_;
};

}  // namespace testserver
