#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "testserver/GameServer.h"

// The game-state messages of the test server: builders in wire order for items, definitions,
// character values, maps, actors, combat, skills, buffs and tasks (docs/protocol.md), and the
// answers the play script gives to the matching requests.
namespace testserver::state {

struct Item {
    int32_t pos = 0;
    int32_t type = 0;
    int32_t number = 1;
    int32_t flags = 0;
    int32_t showFlag = 1;  // 0 removed, above 0 gained, -1000 no event
    std::string tag = "";
    int16_t luck = 0;  // mLuck (a magic weapon's boost level)
    int32_t createTime = 0;  // mCreateTime
};
Writer itemChange(const Item& item);

struct Def {
    std::string name = "";
    int32_t type = 0;
    int32_t stackMax = 1;
    int32_t icon = 0;
    int32_t resource = 0;
    int32_t color = 0;      // 0xRRGGBB
    int32_t needLevel = 0;  // mNeedParam
    int32_t zsLevel = 0;    // mNeedZsLevel
    int32_t acMax = 0;      // mACMax (1: batch use)
    int32_t macMax = 0;     // mMACMax (synthesis tab of materials)
    int32_t mac = 0;        // mMAC (not equipment: the count from which the client offers its use)
    int32_t subType = 0;    // SubType (above 0: usable)
    int32_t job = 0;        // mJob (equipment of one job)
    std::map<int, int32_t> more = {};  // any other of the 74 numbers, by its place (0 the type id)
};
// The 74 numbers are 0 except type id, icon, colour, required levels, mACMax, mMAC, mMACMax, SubType,
// resource id, job, the largest stack and those of `more`.
Writer itemDesp(const Def& def);
// Bonus definitions: each entry is its 37 numbers (id, item type, then 35 values).
Writer itemPlusGroup(const std::vector<std::vector<int32_t>>& entries);
// (wire slot, level) pairs; the other five fields are 0.
Writer positionAttrs(int32_t actorId, const std::vector<std::pair<int32_t, int32_t>>& slots);
Writer slotAdd(int32_t depotExtra, int32_t bagExtra, int32_t bagMax);

// 40 attributes in wire order and the popup flag.
Writer attributeChange(const std::vector<int32_t>& attrs40, int32_t flag = 0);
Writer expChange(double cur, double max, int32_t change, int32_t flag = 0);
Writer levelChange(int32_t level, int32_t zsLevel, int32_t upTime = 0);
Writer hpmpChange(uint32_t id, int32_t hp, int32_t mp, int32_t maxHp, int32_t maxMp, int32_t hpChange = 0,
                  int32_t mpChange = 0);
Writer moneyChange(double gold, double goldBind, int32_t vcoin, int32_t vcoinBind, double goldChange,
                   int32_t vcoinChange, double goldBindChange, int32_t vcoinBindChange);
Writer loadShortcut(const std::vector<std::vector<int32_t>>& slots);

Writer mapEnter(const std::string& mapId, int32_t x, int32_t y, const std::string& name);
Writer mapOption(const std::string& mapId, int kind, int noHero = 0);
struct Meet {
    int32_t id = 0;
    int type = 502;
    std::string name = "";
    int x = 0, y = 0;
    int32_t hp = 100, maxHp = 100;
    bool boss = false;
    int32_t cloth = 0;
    int32_t level = 1;
    int32_t job = 100;
    std::string guild = "";
    std::string spouse = "";
    int32_t footEffect = 0;
};
Writer mapMeet(const Meet& meet);
Writer mapBye(int32_t id);
Writer mapConn(const std::string& mapId, const std::string& toMap, int32_t x, int32_t y);
Writer miniNpc(const std::string& mapId, const std::string& name, int32_t x, int32_t y);
Writer walk(uint32_t id, int x, int y, int dir);

Writer injury(uint32_t id, int32_t hp, int32_t change, uint32_t attacker);
Writer die(uint32_t id);
Writer skillChange(int32_t skill, int32_t level);
// A skill description (id, name; the other fields 0).
// range: tiles from which the skill reaches its target (0: the client's own rule).
Writer skillDesp(int32_t skill, const std::string& name, int32_t range = 0);
Writer taskChange(int32_t taskId, int16_t state, const std::string& name, const std::string& desp);
Writer alert(int32_t lv, int32_t flags, const std::string& text);
// The gathering bar of that many seconds with its text, and its breaking off.
Writer progressBar(int32_t seconds, const std::string& text);
Writer collectBreak();

// The definitions the server knows, by type id.
std::map<int32_t, Def>& defTable();

// Answers: item definitions by id or name, the attack-mode change, skill use (cast; left out
// with answerSkills false, where a world answers skills) and the bag's use request (one piece used).
void install(GameServer& server, bool answerSkills = true);

}  // namespace testserver::state
