#pragma once

// Recorders of the session services the panel framework's managers reach at call time; a test
// provides them with `session->provided().provide<I>(&recorder)`.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/core/records/ItemDef.h"
#include "app/core/records/NetItem.h"
#include "app/services/Bag.h"
#include "app/services/FunctionGate.h"
#include "app/services/GameWorld.h"
#include "app/services/Guides.h"
#include "app/services/Notices.h"
#include "app/services/ServerScript.h"

namespace fwtest {

// A gate that answers by `decide` (every function open when empty) and records what it was asked.
struct GateRecorder : services::FunctionGate {
    std::function<bool(const std::string&)> decide;
    std::vector<std::string> asked;
    bool funOpening = false;
    bool isOpen(const std::string& pName, bool) override {
        asked.push_back(pName);
        return !decide || decide(pName);
    }
    std::string whyCannotOpen(const std::string&) override { return {}; }
    bool isFunOpening() override { return funOpening; }
};

struct NoticeRecorder : services::Notices {
    std::vector<std::string> texts;
    void notice(const std::string& text) override { texts.push_back(text); }
};

struct ScriptRecorder : services::ServerScript {
    std::vector<std::pair<std::string, std::string>> sent;  // entry, JSON text
    void pushLuaTable(const std::string& entry, const std::string& json) override { sent.emplace_back(entry, json); }
};

// A main role whose avatar state the test sets; nothing is set before the role is in the world.
struct RoleRecorder : services::MainRole {
    std::optional<bool> idle;
    std::optional<std::pair<int, int>> levels;
    std::optional<Vitals> state;
    int stops = 0;
    void initVar() override {}
    services::Avatar* getMainRole() override { return nullptr; }
    std::optional<bool> avatarIdle() override { return idle; }
    std::optional<std::pair<int, int>> avatarLevels() override { return levels; }
    std::optional<Vitals> vitals() override { return state; }
    void stopMoveAndFight() override { ++stops; }
};

// A bag of recorded cells and definitions, the piece it offers for wearing, and the items used.
struct BagRecorder : services::Bag {
    std::map<int, NetItem> cells;  // by position
    std::map<int, ItemDef> defs;   // by type id
    std::optional<Offer> offer;
    std::vector<std::pair<int, int>> used;  // position, type id
    int asks = 0;                           // definition lookups that would ask the server
    int offerChecks = 0;
    int itemPos(const platform::Json& item) override {
        for (const auto& [pos, cell] : cells)
            if ((item.is_number_integer() && cell.mTypeID == item.get<int>()) ||
                (item.is_string() && defs.count(cell.mTypeID) && defs.at(cell.mTypeID).mName == item.get<std::string>()))
                return pos;
        return -1;
    }
    std::vector<const NetItem*> bagItems() override {
        std::vector<const NetItem*> out;
        for (const auto& [pos, cell] : cells) out.push_back(&cell);
        return out;
    }
    const ItemDef* itemDef(int typeId, bool ask) override {
        asks += ask;
        auto it = defs.find(typeId);
        return it == defs.end() ? nullptr : &it->second;
    }
    void useItem(int pos, int typeId) override { used.emplace_back(pos, typeId); }
    std::optional<Offer> betterEquip() override {
        ++offerChecks;
        return offer;
    }
    // `number` pieces of a type at a position.
    void put(int pos, int typeId, int number) {
        NetItem& c = cells[pos];
        c.position = pos;
        c.mTypeID = typeId;
        c.mNumber = number;
    }
};

// Guides that record what is queued; `guiding` answers whether one runs.
struct GuidesRecorder : services::Guides {
    std::vector<std::string> added;
    bool guiding = false;
    void addGuide(const std::string& name, const platform::Json&) override { added.push_back(name); }
    void removeGuide(const std::string&) override {}
    bool isGuiding(const std::string&) override { return guiding; }
    std::optional<std::string> getCurPanel() override { return std::nullopt; }
    void stopCurGuide() override {}
};

}  // namespace fwtest
