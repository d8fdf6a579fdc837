#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "native/map/LogicMap.h"

namespace testserver {

class GameServer;
class Session;
struct Message;

// The live map of the test server: roles enter maps, actors meet and leave each other's sight,
// walks and runs are checked with the client's own step rule, and exits change the map.
//
// One role per session. Other actors (NPCs, monsters, items) are placed by the script or test and
// can be walked about with moveActor.
class World {
public:
    static constexpr int kSight = 12;  // tiles on the longer axis

    struct Actor {
        uint32_t id = 0;
        int type = 0;
        std::string name;
        std::string map;
        int x = 0, y = 0, dir = 4;
        int hp = 100, maxHp = 100;
        int level = 1;
        int rebirth = 0;  // a role's rebirth level, in its character record and meets
        int look = 0;
        int job = 100;
        int session = 0;  // the role of that session; 0 for actors of the world
        bool boss = false;  // a monster with the boss flag
        // A decorated player: spouse and guild labels, VIP badge, gender (0: by type), camp team,
        // aura and shield stages (told after its meet).
        std::string spouse = {}, guild = {};
        int vip = 0, gender = 0, team = 0;
        uint32_t aura = 0, shield = 0;
        // Told after its meet in the avatar change's actor tail: title ("kind|picture"), guild
        // rank, magic-weapon stage (empty or 0: not told).
        std::string title = {};
        int guildRank = 0, fabao = 0;
    };

    explicit World(GameServer& server, std::string mapDir);
    ~World();

    // Answers walk, run, turn and attack requests; a role whose session ends leaves at once.
    void install();
    // Roles whose session has closed leave the world (those who saw them hear them leave).
    void sweepClosed();

    // Puts the session's role on a map: character record, map entry, options, exits, and a meet
    // for every actor in sight (and of the role to those who see it).
    // The role wears the body look and weapon of its job and gender (bodyLook, weaponLook).
    void enterGame(Session& session, uint32_t roleId, const std::string& name, const std::string& map, int x, int y,
                   int job = 100, int gender = 200);
    // Looks of the generated figures: clothes 2000 + job * 10 + gender, weapons 1000 + job (5000
    // more for a female role); job 0 to 2 and gender 0 or 1, from either numbering (100.., 200..
    // or 1.., 1..).
    static int bodyLook(int job, int gender);
    static int weaponLook(int job, int gender);
    // A job change of the session's role: its character record again with the new job and look,
    // and the new look to those who see it; false without a role.
    bool changeJob(Session& session, int job);
    // Told after a role entered the game (extra start-up messages of the world).
    std::function<void(Session&)> onEnter;
    // Told before a role is first placed (its HP, level and look may be set here).
    std::function<void(Actor& role)> onPrepareRole;
    // Told after an attack request was answered (the attacker faces its target).
    std::function<void(Session&, Actor& attacker, uint32_t target)> onAttack;
    // Told after a role arrived on a map (entering the game, an exit, a teleport).
    std::function<void(Session&, const Actor& role)> onMapEntered;
    // The minimap picture number of each map (its map entry carries it; 0 for a map not listed).
    std::map<std::string, int> miniMapIds;
    // Told after a role left the world (its session ended).
    std::function<void(uint32_t roleId)> onRoleLeft;
    // Moves a role to another map (an exit, or a teleport).
    void changeMap(Session& session, const std::string& map, int x, int y);
    // Adds an actor of the world; those who see its tile meet it.
    void addActor(Actor actor);
    void removeActor(uint32_t id);
    // Walks (one tile) or runs (two) an actor of the world; false when the rule refuses the step.
    bool moveActor(uint32_t id, int dir, bool run);

    const Actor* actor(uint32_t id) const;
    const std::map<uint32_t, Actor>& actors() const { return actors_; }
    // The session of a role (nullptr when it is not a role or its session has ended).
    Session* sessionOfRole(uint32_t id) const;
    // The free tile nearest to x, y on the map (walkable, no actor on it); x, y when none is found.
    std::pair<int, int> freeTileNear(const std::string& map, int x, int y);
    // The direction of the step from a tile toward another (-1 when they are the same).
    static int directionTo(int fromX, int fromY, int toX, int toY);
    // For the answers kept in other files (combat, talk, pick-up).
    Actor* findActor(uint32_t id);
    // Sends to every role that has met the actor, and to the actor's own session when it is a role.
    void tellViewers(const Actor& about, const std::function<void(Session&)>& send);
    void sendCharacterLoad(Session& session, const Actor& me, int job, int gender);
    const Actor* role(const Session& session) const;
    // Whether the role has been told of the other actor (and not of its leaving since).
    bool hasMet(uint32_t roleId, uint32_t other) const;
    // The map (loaded on first use); nullptr when the map has no file.
    const native::LogicMap* map(const std::string& id);

private:
    void onStep(Session& s, Message& m, bool run);
    bool sees(const Actor& viewer, const Actor& other) const;
    void sendMeet(Session& to, const Actor& a);
    void sendBye(Session& to, uint32_t id);
    void refreshSight(Actor& moved, int kind);
    Session* sessionOf(const Actor& a) const;
    bool stepAllowed(const Actor& a, int dir, int tiles, int& toX, int& toY);

    GameServer& server_;
    std::string mapDir_;
    std::map<std::string, std::unique_ptr<native::LogicMap>> maps_;
    std::map<uint32_t, Actor> actors_;
    std::map<int, uint32_t> roleOfSession_;
    std::map<int, Session*> sessions_;  // sessions live as long as the server
    std::map<uint32_t, std::set<uint32_t>> seen_;  // role id -> ids it has met
};

}  // namespace testserver
