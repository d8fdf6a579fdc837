/*
 * Supplies the UI tests with a running scene, a clock they step by hand, in-memory item data and a
 * host that records requests instead of carrying them out. The kit finds the host and the item
 * source through global setters, which SetUp fills before a test creates its widgets and TearDown
 * clears again. A test fills the maps, sends events over the bus and calls advance to let timers
 * and frames run, then looks at the widgets or at the host's records.
 */
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/net/EventBus.h"
#include "app/services/KitHost.h"
#include "app/ui/Com_item.h"
#include "app/ui/ItemSource.h"
#include "app/ui/MyUtil.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "platform/Clock.h"

// Records what the kit asks of the panel framework.
class UiKitRecordingHost : public services::KitHost {
public:
    // Stores the bare address, which does not keep the cell alive; count or compare the entries
    // rather than use a cell that may be gone.
    void showTips(Com_item& cell) override { tips.push_back(&cell); }
    void closeTips() override { ++closes; }
    bool runCommand(const std::string& cmd, const platform::Json& params) override {
        commands.push_back({cmd, params});
        return true;
    }
    void flyItem(const services::ItemFlight& f) override { flights.push_back(f); }
    engine::Node* getTargetNode(const std::string& panel, const std::string& node) override {
        // Knows one node, the bag button. Until a test sets bag, even that one is null, as for a
        // panel that is not open.
        return panel == "minibottom" && node == "btn_bag" ? bag : nullptr;
    }
    bool playBinAnimate(engine::Node& sprite, int group, const std::string& id, int, int loop, bool, bool,
                        std::function<void()> end) override {
        plays.push_back({&sprite, group, id, loop});
        // The end callback is kept, not run, so a test decides when the animation is over. It is
        // stored even when canPlay is false, which keeps ends and plays in step: ends[i] belongs
        // to plays[i].
        ends.push_back(std::move(end));
        return canPlay;
    }
    struct Play {
        engine::Node* sprite;
        int group;
        std::string id;
        int loop;
    };
    std::vector<Play> plays;
    std::vector<std::function<void()>> ends;
    bool canPlay = true;
    std::vector<Com_item*> tips;
    int closes = 0;
    std::vector<std::pair<std::string, platform::Json>> commands;
    std::vector<services::ItemFlight> flights;
    engine::Node* bag = nullptr;
};

// A running scene, the stepped clock, item records and definitions of the test's own, and a
// recording host.
class UiKitTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::director().reset();
        scene = engine::Scene::create();
        engine::director().runWithScene(scene);
        // A new host for each test, so its records start empty.
        host = std::make_shared<UiKitRecordingHost>();
        services::setKitHost(host);
        // Click times are kept outside the fixture while each test's clock starts again at 100000,
        // so a leftover time could swallow the first tap.
        MyUtil::resetClickTimes();
        setItemSource(std::make_shared<Source>(*this));
    }
    // Items, definitions, attributes and the bus of the test.
    struct Source : ItemSource {
        explicit Source(UiKitTest& t) : t(t) {}
        const NetItem* netItem(int pos) override {
            auto it = t.items.find(pos);
            return it == t.items.end() ? nullptr : &it->second;
        }
        const NetItem* otherItem(int pos) override {
            auto it = t.others.find(pos);
            return it == t.others.end() ? nullptr : &it->second;
        }
        const ItemDef* itemDefById(int id) override {
            // Counts lookups by id, found or not, so that a test can tell a fresh lookup from a
            // remembered result. Lookups by name are not counted.
            ++t.defLookups;
            auto it = t.defs.find(id);
            return it == t.defs.end() ? nullptr : &it->second;
        }
        const ItemDef* itemDefByName(const std::string& name) override {
            for (auto& [id, d] : t.defs)
                if (d.mName == name) return &d;
            return nullptr;
        }
        EventBus* bus() override { return &t.bus; }
        int64_t ownAttr(int id) override {
            auto it = t.attrs.find(id);
            return it == t.attrs.end() ? 0 : it->second;
        }
        UiKitTest& t;
    };
    void TearDown() override {
        // The scene goes first, while the item source, bus and host can still answer widgets that
        // are being destroyed. The source refers to this fixture, so it must be unset before the
        // fixture goes.
        scene.reset();
        engine::director().reset();
        setItemSource(nullptr);
        services::setKitHost(nullptr);
    }
    // Advances the clock and the frame by ms milliseconds, in frames of at most 10 ms.
    void advance(int64_t ms) {
        // 25 ms become frames of 10, 10 and 5 ms. The clock moves before the step, so code run in
        // a frame already sees the new time; step takes seconds, hence the division. Zero runs no
        // frame.
        while (ms > 0) {
            int64_t d = std::min<int64_t>(ms, 10);
            clock->advance(d);
            engine::director().step(d / 1000.0);
            ms -= d;
        }
    }
    ItemDef& def(int id, const std::string& name, int color = 0xffffff) {
        ItemDef d;
        d.mTypeID = id;
        d.mName = name;
        d.mIconID = id;
        d.mColor = color;
        // Returns the entry in the map, not the local copy, so callers can set further fields on
        // it. An entry with the same id is replaced, and no event is sent.
        return defs[id] = d;
    }
    NetItem& item(int pos, int typeId, int number = 1) {
        NetItem n;
        n.position = pos;
        n.mTypeID = typeId;
        n.mNumber = number;
        return items[pos] = n;
    }
    void itemChanged(int pos) { bus.dispatchEvent("EVENT_ITEM_CHANGE", {{"pos", pos}}); }
    void defArrived(int id) { bus.dispatchEvent("EVENT_NOTIFY_GETITEMDESP", {{"type_id", id}}); }

    // Declared first and so destroyed last: the manual time stays in place while the other members
    // are taken down.
    platform::ScopedManualClock clock{100000};
    engine::ScenePtr scene;
    std::shared_ptr<UiKitRecordingHost> host;
    EventBus bus;
    std::map<int, NetItem> items, others;
    std::map<int, ItemDef> defs;
    std::map<int, int64_t> attrs;
    int defLookups = 0;
};
