/*
 * Turns game state into message bodies and answers a few client requests with them. Each builder
 * starts a Writer with its message id, appends fields in wire order and returns it by value;
 * nothing is sent until a caller hands it to a session. The field order and widths are the
 * contract with the client, so a constant 0 or empty string still holds its place. install()
 * registers the request handlers on a server, and they reply through the same builders. The item
 * definitions live in one table shared by the whole process and read at request time.
 */
#include "testserver/GameState.h"

#include "app/net/NetProtocol.h"
#include "platform/Log.h"
#include "testserver/Bag.h"

namespace testserver::state {

namespace np = NetProtocol;

// luck and the zero after showFlag are shorts, the other numbers ints, so changing one width
// shifts everything behind it. The tag is the last of the three strings.
Writer itemChange(const Item& it) {
    Writer w(np::cNotifyItemChange);
    w.i(it.pos).i(it.type).i(0).i(0).i(it.flags).i(it.number).s(it.luck).i(it.showFlag).s(0).i(0).i(it.createTime).i(0).i(0);
    w.z("").z("").z(it.tag);
    return w;
}

Writer itemDesp(const Def& d) {
    Writer w(np::cNotifyItemDesp);
    w.z(d.name).z("");
    // Writes all 74 places in order, since the numbers carry no keys and the client can tell them
    // apart only by position. For type 30001 place 0 is 30001, place 1 is its icon 6, place 55 its
    // stack of 20, and places with no value stay 0.
    for (int i = 0; i < 74; ++i) {
        int32_t v = 0;
        if (i == 0) v = d.type;
        else if (i == 1) v = d.icon;
        else if (i == 7) v = d.needLevel;
        else if (i == 9) v = d.color;
        else if (i == 11) v = d.resource;
        else if (i == 13) v = d.acMax;
        else if (i == 14) v = d.mac;
        else if (i == 15) v = d.macMax;
        else if (i == 31) v = d.subType;
        else if (i == 45) v = d.zsLevel;
        else if (i == 51) v = d.job;
        else if (i == 55) v = d.stackMax;
        // `more` is looked up last, so it wins over the named fields: 160032 leaves mac and macMax
        // at 0 but sends 8 and 16 at places 14 and 15. A key outside 0 to 73 is not sent.
        if (auto m = d.more.find(i); m != d.more.end()) v = m->second;
        w.i(v);
    }
    return w;
}

// The count goes first, then exactly 37 numbers per entry. A shorter entry is filled with zeros
// and a longer one cut, so one odd entry can't shift those after it.
Writer itemPlusGroup(const std::vector<std::vector<int32_t>>& entries) {
    Writer w(np::cNotifyItemPlusDespGroup);
    w.i(int32_t(entries.size()));
    for (const auto& e : entries)
        for (size_t i = 0; i < 37; ++i) w.i(i < e.size() ? e[i] : 0);
    return w;
}

// The count is a short here, unlike the int counts of itemPlusGroup and loadShortcut. Each pair
// takes seven ints, five of them zero.
Writer positionAttrs(int32_t actorId, const std::vector<std::pair<int32_t, int32_t>>& slots) {
    Writer w(np::cNotifyPositionAttrs);
    w.i(actorId).s(int(slots.size()));
    for (auto [slot, level] : slots) w.i(slot).i(level).i(0).i(0).i(0).i(0).i(0);
    return w;
}

Writer slotAdd(int32_t depotExtra, int32_t bagExtra, int32_t bagMax) {
    // The chained setters return a reference to the temporary Writer. std::move lets the result
    // take over its buffer before the temporary dies at the end of the statement; without it the
    // bytes would be copied. The other one-line builders do the same.
    return std::move(Writer(np::cNotifySlotAdd).i(depotExtra).i(bagExtra).i(bagMax));
}

Writer attributeChange(const std::vector<int32_t>& attrs, int32_t flag) {
    Writer w(np::cNotifyAttributeChange);
    // Exactly 40 values go out whatever the vector's size, which keeps the flag at a fixed place
    // behind them.
    for (size_t i = 0; i < 40; ++i) w.i(i < attrs.size() ? attrs[i] : 0);
    w.i(flag);
    return w;
}

// The totals are doubles but the change is an int, so a gain beyond the int32 range can't be told
// in one message.
Writer expChange(double cur, double max, int32_t change, int32_t flag) {
    return std::move(Writer(np::cNotifyExpChange).d(cur).d(max).i(change).i(flag));
}

Writer levelChange(int32_t level, int32_t zsLevel, int32_t upTime) {
    return std::move(Writer(np::cNotifyLevelChange).i(level).i(zsLevel).i(upTime).i(0));
}

// Both current values come before both maxima. All are plain ints, so swapped arguments compile
// without a word.
Writer hpmpChange(uint32_t id, int32_t hp, int32_t mp, int32_t maxHp, int32_t maxMp, int32_t hpChange,
                  int32_t mpChange) {
    return std::move(Writer(np::cNotifyHPMPChange).u(id).i(hp).i(mp).i(maxHp).i(maxMp).i(hpChange).i(mpChange).i(0));
}

// The changes are not in the order of the totals: totals run gold, goldBind, vcoin, vcoinBind,
// while changes run gold, vcoin, goldBind, vcoinBind.
Writer moneyChange(double gold, double goldBind, int32_t vcoin, int32_t vcoinBind, double goldChange,
                   int32_t vcoinChange, double goldBindChange, int32_t vcoinBindChange) {
    return std::move(Writer(np::cNotifyGameMoneyChange)
                         .d(gold).d(goldBind).i(vcoin).i(vcoinBind).d(goldChange).i(vcoinChange)
                         .d(goldBindChange).i(vcoinBindChange));
}

Writer loadShortcut(const std::vector<std::vector<int32_t>>& slots) {
    Writer w(np::cNotLoadShortcut);
    w.i(int32_t(slots.size()));
    // Three numbers per slot, with the same filling and cutting as in itemPlusGroup.
    for (const auto& s : slots)
        for (size_t i = 0; i < 3; ++i) w.i(i < s.size() ? s[i] : 0);
    return w;
}

// The map id is written twice, around two constants. Coordinates are ints here, but shorts in
// mapMeet and walk.
Writer mapEnter(const std::string& mapId, int32_t x, int32_t y, const std::string& name) {
    return std::move(Writer(np::cNotifyMapEnter).z(mapId).i(x).i(y).i(4).i(1).z(mapId).z("0").z(name).i(0).i(0).i(0));
}

Writer mapOption(const std::string& mapId, int kind, int noHero) {
    Writer w(np::cNotifyMapOption);
    w.z(mapId);
    // Nine zero bytes hold the places before kind and noHero.
    for (int i = 0; i < 9; ++i) w.b(0);
    w.b(kind).b(noHero);
    return w;
}

Writer mapMeet(const Meet& m) {
    Writer w(np::cNotifyMapMeet);
    w.i(m.id).s(m.type).z(m.name).z(m.spouse).z(m.guild);
    w.i(m.level).i(m.job).i(m.cloth).i(100).i(0).i(0).i(0);
    // Position and direction use the widths of walk, two shorts and a byte. A boss is sent as 2,
    // not 1, in the last byte of this row.
    w.s(m.x).s(m.y).b(4).i(m.hp).i(m.maxHp).b(0).b(m.boss ? 2 : 0);
    w.i(0).i(0).b(0).i(0).i(0).i(0).i(0).i(m.footEffect).i(200).z("");
    return w;
}

Writer mapBye(int32_t id) { return std::move(Writer(np::cNotifyMapBye).i(id)); }

// The target map's id fills both strings after the source map, so it also stands where miniNpc
// repeats its name.
Writer mapConn(const std::string& mapId, const std::string& toMap, int32_t x, int32_t y) {
    return std::move(Writer(np::cNotifyMapConn).z(mapId).z(toMap).z(toMap).i(x).i(y).i(1).i(1).i(1));
}

Writer miniNpc(const std::string& mapId, const std::string& name, int32_t x, int32_t y) {
    return std::move(Writer(np::cNotifyMapMiniNpc).z(mapId).z(name).z(name).i(x).i(y).i(0).i(0).i(0));
}

Writer walk(uint32_t id, int x, int y, int dir) { return std::move(Writer(np::cNotifyWalk).u(id).s(x).s(y).b(dir)); }

// hp and change are sent as given. Nothing is computed from the other, so the caller must keep
// them consistent.
Writer injury(uint32_t id, int32_t hp, int32_t change, uint32_t attacker) {
    return std::move(Writer(np::cNotifyInjury).u(id).i(hp).i(change).i(0).u(attacker).i(0).i(0).i(0));
}

Writer die(uint32_t id) { return std::move(Writer(np::cNotifyDie).u(id).i(0)); }

Writer progressBar(int32_t seconds, const std::string& text) {
    return std::move(Writer(np::cNotifyShowProgressBar).i(seconds).z(text));
}

// The id is the whole body.
Writer collectBreak() { return Writer(np::cNotifyCollectBreak); }

Writer skillChange(int32_t skill, int32_t level) {
    return std::move(Writer(np::cNotifySkillChange).i(skill).i(level).i(0).i(0));
}

Writer skillDesp(int32_t skill, const std::string& name, int32_t range) {
    Writer w(np::cNotifySkillDesp);
    w.i(skill).z(name).z("");
    // Of the 15 numbers only the one at index 7 carries a value; the range must stay there.
    for (int k = 0; k < 15; ++k) w.i(k == 7 ? range : 0);
    return w;
}

Writer taskChange(int32_t taskId, int16_t state, const std::string& name, const std::string& desp) {
    return std::move(Writer(np::cNotifyTaskChange).i(taskId).i(0).s(state).s(0).s(0).s(0).i(0).z(name).z(desp));
}

Writer alert(int32_t lv, int32_t flags, const std::string& text) {
    return std::move(Writer(np::cNotifyAlert).i(lv).i(flags).z(text));
}

// Built on the first call and returned by mutable reference, so an entry added later is seen by
// the next request. The key must equal the entry's type: lookups go by key, but the client is told
// the type. Designated fields must follow Def's declaration order or the table won't compile. By
// the icon rule, icon 61 gives class 6 and quality 5, icon 11 class 0 and quality 1.
std::map<int32_t, Def>& defTable() {
    // Icon ids pick the generated picture's class and quality (id mod 11, id / 11 mod 6).
    static std::map<int32_t, Def> table{
        // The drops of local play, coloured on the ground (the sword's orange brings a pillar). A
        // worn item's resource is a look the generated art draws on the doll (the sword 1000).
        {10001, {.name = "木剑", .type = 10001, .icon = 11, .resource = 1000, .color = 0xffa500}},
        {20001, {"布衣", 20001, 1, 1, 20001}},
        {30001, {.name = "金创药", .type = 30001, .stackMax = 20, .icon = 6, .color = 0x00ff00}},
        {30002, {.name = "魔法药", .type = 30002, .stackMax = 20, .icon = 17, .color = 0x3a9bff}},
        {19000, {.name = "金币", .type = 19000, .stackMax = 1, .icon = 61}},
        // The demo bag's items (tools/testserver/Bag.cpp).
        // The weapons' attack (DC, places 16 and 17) and the armour's defence (AC, 12 and 13) add to
        // the wearer's sheet.
        {20011, {.name = "青铜剑", .type = 20011, .icon = 22, .resource = 1020, .color = 0x00ff00, .needLevel = 60,
                 .more = {{16, 10}, {17, 22}}}},
        {20021, {.name = "铁剑", .type = 20021, .icon = 11, .resource = 1010, .color = 0xffffff, .needLevel = 30,
                 .more = {{16, 6}, {17, 14}}}},
        {30031, {.name = "轻型盔甲", .type = 30031, .icon = 12, .resource = 1030, .color = 0xffffff, .needLevel = 1,
                 .acMax = 8, .more = {{12, 3}}}},
        {10002, {.name = "强效金创药", .type = 10002, .stackMax = 20, .icon = 28, .subType = 1}},
        {10101, {.name = "强化石", .type = 10101, .stackMax = 99, .icon = 18, .color = 0x3a9bff, .macMax = 5}},
        {10102, {.name = "经验丹", .type = 10102, .stackMax = 99, .icon = 39, .color = 0xff00ff, .acMax = 1, .subType = 1}},
        // A choice gift of the demo bag (used, the server offers its choices) and the gold pouch it
        // offers, whose use the client offers as soon as one is in the bag.
        {10150, {.name = "自选礼包", .type = 10150, .stackMax = 1, .icon = 38, .color = 0xff00ff, .subType = 1}},
        {10151, {.name = "金币袋", .type = 10151, .stackMax = 20, .icon = 61, .color = 0xffa500, .mac = 1, .subType = 1}},
        // The wing's cultivation feathers (the yuanbao shop sells them).
        {10310, {.name = "羽毛", .type = 10310, .stackMax = 99, .icon = 19, .color = 0x3a9bff}},
        {10305, {.name = "黄金戒指碎片", .type = 10305, .stackMax = 99, .icon = 36, .color = 0xffa500, .macMax = 1}},
        // The skill book of the skills screen and an item for the wheel's keys.
        {10201, {.name = "技能书", .type = 10201, .stackMax = 99, .icon = 40, .color = 0x3a9bff}},
        {10005, {.name = "随机传送石", .type = 10005, .stackMax = 20, .icon = 30}},
        {40011, {.name = "青铜头盔", .type = 40011, .icon = 8, .color = 0x00ff00, .needLevel = 1, .acMax = 4}},
        // Fashion pieces of the demo bag, the worn fashion weapon and the wardrobe.
        {290011, {.name = "霓裳羽衣", .type = 290011, .icon = 45, .resource = 1040, .color = 0xff00ff}},
        {290012, {.name = "紫霞仙衣", .type = 290012, .icon = 34, .resource = 1040, .color = 0xffa500}},
        {280011, {.name = "龙吟时装剑", .type = 280011, .icon = 44, .resource = 1050, .color = 0xff00ff}},
        // Magic weapons (sub type 15; the last two digits are grade and series) and magic cores (code = type mod 100).
        {160021, {.name = "地阶法宝", .type = 160021, .icon = 43, .color = 0x3a9bff, .subType = 15,
                  .more = {{16, 10}, {17, 20}, {18, 10}, {19, 20}, {20, 10}, {21, 20}, {12, 5}, {13, 9}, {41, 150}, {53, 150}}}},
        {160032, {.name = "天阶青珠", .type = 160032, .icon = 42, .color = 0xff00ff, .subType = 15,
                  .more = {{16, 30}, {17, 60}, {18, 30}, {19, 60}, {20, 30}, {21, 60}, {14, 8}, {15, 16}, {54, 300}}}},
        {10421, {.name = "初级攻击魔核", .type = 10421, .stackMax = 1, .icon = 31, .color = 0x00ff00, .subType = 21}},
        {10425, {.name = "高级攻击魔核", .type = 10425, .stackMax = 1, .icon = 20, .color = 0xff00ff, .subType = 21}},
        {10431, {.name = "初级防御魔核", .type = 10431, .stackMax = 1, .icon = 9, .color = 0x00ff00, .subType = 22}},
        // The server-opening event's login boxes and the fund's yuanbao cell.
        {10146, {.name = "七日登录礼盒", .type = 10146, .stackMax = 1, .icon = 38, .color = 0x00ff00}},
        {10147, {.name = "七日登录宝箱", .type = 10147, .stackMax = 1, .icon = 38, .color = 0x3a9bff}},
        {10148, {.name = "七日登录豪礼", .type = 10148, .stackMax = 1, .icon = 38, .color = 0xff00ff}},
        {19008, {.name = "元宝", .type = 19008, .stackMax = 1, .icon = 47, .color = 0xffa500}},
        // The treasure hunt's show items and prizes (a warrior's rows).
        {10601, {.name = "经验券(大)", .type = 10601, .stackMax = 99, .icon = 39, .color = 0x00ff00}},
        {10602, {.name = "经验葫芦(终级)", .type = 10602, .stackMax = 99, .icon = 38, .color = 0xff00ff}},
        {10603, {.name = "四倍宝典(2小时)", .type = 10603, .stackMax = 99, .icon = 40, .color = 0x3a9bff}},
        {10604, {.name = "转生经验丹(大)", .type = 10604, .stackMax = 99, .icon = 28, .color = 0xffa500}},
        {10605, {.name = "BOSS召唤令(大)", .type = 10605, .stackMax = 99, .icon = 30, .color = 0xff00ff}},
        {10606, {.name = "护体神丹(高级)", .type = 10606, .stackMax = 99, .icon = 17, .color = 0x3a9bff}},
        {30611, {.name = "鬼煞战甲(男)", .type = 30611, .icon = 12, .color = 0x3a9bff, .needLevel = 1}},
        {20611, {.name = "鬼煞战刃", .type = 20611, .icon = 11, .color = 0x3a9bff, .needLevel = 1}},
        {30621, {.name = "龙鳞战甲(男)", .type = 30621, .icon = 23, .color = 0xff00ff, .needLevel = 1}},
        {20621, {.name = "龙鳞战刃", .type = 20621, .icon = 22, .color = 0xff00ff, .needLevel = 1}},
        {30631, {.name = "天启战甲(男)", .type = 30631, .icon = 56, .color = 0xffa500, .needLevel = 1}},
        {20631, {.name = "天启战刃", .type = 20631, .icon = 55, .color = 0xffa500, .needLevel = 1}},
    };
    return table;
}

// Installing twice on one server replaces the handlers and reports each id as a duplicate. With
// answerSkills false the skill id stays free, so a world can register its own handler without such
// a report.
void install(GameServer& server, bool answerSkills) {
    server.on(np::cReqGetItemDesp, [](Session& s, Message& m) {
        const int32_t id = m.body.readInt();
        const std::string name = m.body.readString();
        // A request that can't be read in full gets no answer; the other handlers here follow the
        // same rule.
        if (m.body.bad()) return;
        // An id of -1 means search by name; with any other id the name is ignored. The map runs in
        // ascending type order, so if two definitions shared a name the lower type id would
        // answer.
        for (const auto& [type, def] : defTable()) {
            if (type == id || (id == -1 && def.name == name)) {
                s.send(itemDesp(def));
                return;
            }
        }
        // The client asks for every piece of a rich text (by name, or by number for a number):
        // the unknown ones are told once a session.
        if (s.firstTime(id == -1 ? "item name" : "item id"))
            platform::log("testserver: session {}: no item definition for {} \"{}\"; other unknown {} are not said "
                          "again this session",
                          s.number(), id, name, id == -1 ? "names" : "ids");
    });
    server.on(np::cReqChangeAttackMode, [](Session& s, Message& m) {
        const int32_t mode = m.body.readInt();
        if (m.body.bad()) return;
        // Echoes the requested mode followed by 0. No mode is refused and none is remembered here.
        s.send(Writer(np::cResChangeAttackMode).i(mode).i(0));
    });
    if (answerSkills)
        server.on(np::cReqUseSkill, [](Session& s, Message& m) {
            const int32_t skill = m.body.readInt();
            if (m.body.bad()) return;
            // The 0 comes before the skill id, the reverse of the attack-mode reply. No level,
            // target or cost is checked.
            s.send(Writer(np::cResUseSkill).i(0).i(skill));
        });
    // Captures the server because the bags are looked up at each request, not at install. The
    // reference stays valid since the server itself owns the handler.
    server.on(np::cReqBagUseItem, [&server](Session& s, Message& m) {
        const int32_t pos = m.body.readInt();
        const int32_t type = m.body.readInt();
        const int32_t number = m.body.readInt();
        if (m.body.bad()) return;
        // With kept bags the use follows them; without, using an item empties its position.
        if (auto bags = bag::of(server)) return bags->use(s, pos, type, number);
        // Type, number, flags and showFlag are all 0, and showFlag 0 marks a removal. The
        // requested type and number play no part: using 1 of a stack of 20 at position 5 clears
        // position 5.
        s.send(itemChange({pos, 0, 0, 0, 0, ""}));
    });
}

}  // namespace testserver::state
